#pragma once
// Sending drawings by mail (10422 the active drawing, 10423 every open
// drawing): each drawing is written as a complete native file into a folder
// of its own among the user's temporary files, under the drawing's own file
// name, and handed to the desktop's mail program with "xdg-email --attach"
// (started directly, no shell). The files are removed once xdg-email has
// ended; its failure, or its absence, is told to the user.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/messages.h"

class CHALVApp;
class CHALVDoc;

// The name a drawing is attached under: the file part of its path; without
// a path "doc.hv" when it is sent alone, else "Doc<n>.hv" with n counting
// the drawings without a path (unnamed is that count, raised here).
std::string MailAttachmentName(const CHALVDoc& doc, bool sentAlone, int& unnamed);

class MailSender : public platform::MessageTarget {
 public:
  static constexpr std::uint16_t kCmdSendDocument = 10422;
  static constexpr std::uint16_t kCmdSendAllDocuments = 10423;
  // The mail program, looked for in the folders of PATH.
  static constexpr const char* kMailProgram = "xdg-email";

  MailSender(CHALVApp& app, platform::MessageLoop& loop);
  // Removes the files of hand-offs still running.
  ~MailSender() override;

  // Writes the drawings and hands them off; false when nothing was handed
  // off (the user has been told why).
  bool Send(const std::vector<CHALVDoc*>& documents, bool sentAlone);
  // Hand-offs whose mail program has not ended yet.
  std::size_t Pending() const { return pending_.size(); }
  // Looks whether the mail programs ended: removes their files, tells of a
  // failure.
  void Poll();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  struct HandOff {
    int processId = 0;
    std::vector<std::string> folders;
  };
  void Fail(int error);
  CHALVApp& app_;
  std::vector<HandOff> pending_;
  bool timerOn_ = false;
};

// The text of a failed send.
std::string MailFailureText(int error);
