#pragma once
// The command-entry strip: "Command:" with a drop-down list of the lines
// typed before (newest first). Enter takes the line and makes it the
// newest of the history; Enter on an empty line and Esc take nothing.

#include <cstddef>
#include <string>
#include <vector>

#include "platform/dialogs/dialog.h"

// The history of typed lines, oldest first, at most kMaxLines: a line equal
// to one kept (case-insensitively) moves to the newest place with its new
// spelling; a new line is appended, the oldest dropped when it is full.
void AddToCommandHistory(std::vector<std::string>& history, const std::string& line);

class CCommandEntryDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8018;
  static constexpr int kCommandCombo = 3647;
  static constexpr std::size_t kMaxLineChars = 259;
  static constexpr std::size_t kMaxLines = 20;
  // The combo box ends this many pixels before the strip's right edge.
  static constexpr int kRightMargin = 4;
  // The message of a line that is too long ("%1" the most characters).
  static constexpr unsigned kTooLongMessage = 61715;

  // A strip over the history (oldest first), which Enter updates.
  CCommandEntryDialog(platform::MessageLoop& loop, std::vector<std::string>& history,
                      const platform::FrameWindow* owner = nullptr);

  // The typed line (empty after construction; the newest line once shown).
  std::string line;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
  void OnOK();

 private:
  std::vector<std::string>& history_;
};
