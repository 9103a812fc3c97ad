// The clipboard's immediate commands: Copy and Cut.

#include "commands/edit/cmdexec.h"
#include "document/dispatchcall.h"
#include "document/doctypes.h"

namespace {
constexpr std::uint16_t kCmdCut = 57635;
}  // namespace

namespace dispatchcases {

int CopySelection(DispatchCall& call) { return CHALVCmdExec(&call.doc).CopyToClipboard(); }

int CutSelection(DispatchCall& call) {
  if (!call.doc.HasSelection()) return 1;
  CHALVCmdExec executor(&call.doc);
  // The copy writes as Copy; a selection that did not reach the clipboard
  // is not erased.
  if (!executor.CopyToClipboard()) return 0;
  call.doc.m_wRunningCommand = kCmdCut;
  executor.EraseSelection();
  return 1;
}

}  // namespace dispatchcases
