// Typed command entry: the strip's line runs through the typed command line.

#include <string>

#include "app/halvapp.h"
#include "app/typedcmd.h"
#include "document/commandentry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"

namespace {

constexpr std::uint16_t kCmdCommandEntry = 10159;

}  // namespace

// The result says whether the id was taken, not whether a line ran, so a cancelled or empty prompt
// still returns true.
bool RunCommandEntryCommand(CHALVDoc& doc, std::uint16_t id, CommandLinePrompter* prompter) {
  if (id != kCmdCommandEntry) return false;
  CHALVApp* app = HalvApp();
  std::string line;
  bool confirmed = false;
  {
    // This block closes the scope before the line runs, so the typed command executes outside it.
    ModalScope modal(app ? app->m_pMainWnd : nullptr);
    confirmed = (prompter ? *prompter : ProgramCommandLinePrompter()).AskCommandLine(doc, line);
  }
  if (!confirmed || line.empty()) return true;
  // Overlong input is cut to the limit, not refused.
  if (line.size() > CHVCmd::kMaxLineChars) line.resize(CHVCmd::kMaxLineChars);
  CHVCmd(&doc).ExecuteLine(line);
  return true;
}
