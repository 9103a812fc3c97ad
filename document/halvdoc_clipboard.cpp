// Copy and Cut: the drawing's handlers, which run the command at once.

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"

namespace {

constexpr std::uint16_t kCmdCut = 57635;

// Starts the command (ending the running one) and, when it is taken, runs
// it through the dispatch at once.
void StartAndRunAtOnce(CHALVDoc& doc, std::uint16_t command) {
  CHALVApp* app = HalvApp();
  if (!app || app->StartCommand(&doc, command, kStartEndRunning) == 0) return;
  doc.ExecuteCommand(command, kFinishImmediate, 0, nullptr);
}

}  // namespace

void CHALVDoc::OnEditCopy() { StartAndRunAtOnce(*this, kCmdCopy); }

void CHALVDoc::OnEditCut() { StartAndRunAtOnce(*this, kCmdCut); }
