/*
 * Writes each drawing to a temporary folder of its own, starts the mail program with all the files
 * attached, and clears the folders away once that program has ended. Send does the writing and
 * starting, then files the process id and folders in pending_. A single timer brings control back
 * through WindowProc to Poll, which checks each entry of pending_. The folders must outlive Send
 * because the mail program is still running when it returns.
 */
#include "ui/dialogs/tools/mailsend.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/storage/tempfile.h"
#include "platform/system/process.h"
#include "platform/system/stringtable.h"

namespace {

constexpr unsigned kMsgNoMailProgram = 64274;  // "The Send DLL cannot be loaded. ..."
constexpr unsigned kMsgSendFailed = 64276;     // "Failed to send the documents. Error: %d"
constexpr unsigned kTimerId = 1;
constexpr unsigned kPollMilliseconds = 200;
// The send-all list holds this many drawings.
constexpr std::size_t kMaxDocuments = 100;

void RemoveFolder(const std::string& folder) {
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
}

}  // namespace

// The part after the last slash or backslash is taken. A path that is empty or ends in a separator
// gives no name and falls through to the made-up ones. The count is raised before use, so starting
// from 0 the first such drawing is "Doc1.hv".
std::string MailAttachmentName(const CHALVDoc& doc, bool sentAlone, int& unnamed) {
  const std::string& path = doc.GetPathName();
  const std::size_t at = path.find_last_of("/\\");
  const std::string name = at == std::string::npos ? path : path.substr(at + 1);
  if (!name.empty()) return name;
  if (sentAlone) return "doc.hv";
  return "Doc" + std::to_string(++unnamed) + ".hv";
}

std::string MailFailureText(int error) {
  const std::string format = platform::ResString(kMsgSendFailed, "Failed to send the documents. Error: %d");
  char text[256];
  // A resource text without "%d" is replaced by the bare number, so the error code is still shown.
  // Text beyond 255 characters is cut off.
  std::snprintf(text, sizeof text, format.find("%d") != std::string::npos ? format.c_str() : "%d", error);
  return text;
}

MailSender::MailSender(CHALVApp& app, platform::MessageLoop& loop) : platform::MessageTarget(loop), app_(app) {}

MailSender::~MailSender() {
  for (const HandOff& h : pending_)
    for (const std::string& folder : h.folders) RemoveFolder(folder);
}

void MailSender::Fail(int error) {
  ModalScope modal(app_.m_pMainWnd);
  app_.ShowMessageBox(MailFailureText(error));
}

bool MailSender::Send(const std::vector<CHALVDoc*>& documents, bool sentAlone) {
  if (documents.empty()) return false;
  const std::string program = platform::FindProgramInPath(kMailProgram);
  if (program.empty()) {
    ModalScope modal(app_.m_pMainWnd);
    app_.ShowMessageBox(platform::ResString(
        kMsgNoMailProgram, "The Send DLL cannot be loaded. Check your Mail installation"));
    return false;
  }
  HandOff handOff;
  platform::ProgramStartRequest request;
  request.path = program;
  request.pathFromOutside = false;
  int unnamed = 0;
  // With more than kMaxDocuments the loop is never entered, and the call ends in the common
  // failure branch below.
  bool written = documents.size() <= kMaxDocuments;
  for (std::size_t i = 0; written && i < documents.size(); ++i) {
    CHALVDoc& doc = *documents[i];
    const std::string folder = platform::CreateUserTemporaryFolder("_HV");
    if (folder.empty()) {
      written = false;
      break;
    }
    // Recorded before the save, so that a failed save still has its folder removed below.
    handOff.folders.push_back(folder);
    const std::string file = folder + "/" + MailAttachmentName(doc, sentAlone, unnamed);
    // The whole drawing, as it is.
    doc.m_save.switches.output2D = false;
    doc.m_save.switches.selectionOnly = false;
    written = doc.SaveCompoundFile(file) != 0;
    request.arguments.push_back("--attach");
    request.arguments.push_back(file);
  }
  int processId = 0;
  if (written && platform::StartWatchedProgram(request, &processId) == platform::ProgramStartResult::kStarted) {
    handOff.processId = processId;
    pending_.push_back(std::move(handOff));
    // One timer serves all hand-offs, so it is set only if it isn't already running.
    if (!timerOn_ && Loop()) timerOn_ = Loop()->SetTimer(Handle(), kTimerId, kPollMilliseconds);
    return true;
  }
  // Reached when a folder, a save or the program start failed. No process was started, so nothing
  // else will remove these folders.
  for (const std::string& folder : handOff.folders) RemoveFolder(folder);
  Fail(0);
  return false;
}

void MailSender::Poll() {
  // The index advances only past entries still running. After an erase the next entry has moved
  // into position i.
  for (std::size_t i = 0; i < pending_.size();) {
    int status = 0;
    if (!platform::ProgramHasEnded(pending_[i].processId, &status)) {
      ++i;
      continue;
    }
    // The entry leaves pending_ before Fail shows its box, so a Poll entered meanwhile can't
    // handle it twice.
    const HandOff ended = std::move(pending_[i]);
    pending_.erase(pending_.begin() + static_cast<std::ptrdiff_t>(i));
    for (const std::string& folder : ended.folders) RemoveFolder(folder);
    if (status != 0) Fail(status);
  }
  // Clearing timerOn_ lets the next Send set the timer again.
  if (pending_.empty() && timerOn_ && Loop()) {
    Loop()->KillTimer(Handle(), kTimerId);
    timerOn_ = false;
  }
}

platform::LResult MailSender::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) {
  if (message == platform::kWmTimer && wParam == kTimerId) Poll();
  return 0;
}
