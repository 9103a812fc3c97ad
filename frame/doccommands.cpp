#include "frame/doccommands.h"

#include "document/halvdoc.h"

namespace {

constexpr std::uint16_t kCmdSave = 10019;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdSaveSelection = 10186;
constexpr std::uint16_t kCmdSaveLayer = 10330;

bool IsSaveCommand(std::uint16_t id) {
  return id == kCmdSave || id == kCmdSaveAs || id == kCmdSaveSelection || id == kCmdSaveLayer;
}

// Whether the drawing lets the command run now.
bool MayRun(const CHALVDoc& doc, std::uint16_t id) {
  switch (id) {
    case kCmdSave:
      return doc.CanFileSave();
    case kCmdSaveAs:
      return doc.CanFileSaveAs();
    case kCmdSaveSelection:
      return doc.CanSaveSelection();
    default:
      return true;  // Save Layer always runs
  }
}

}  // namespace

DocumentCommandHandler::DocumentCommandHandler(CMainFrame& frame) : m_frame(frame) { m_frame.AddCommandHandler(this); }

DocumentCommandHandler::~DocumentCommandHandler() { m_frame.RemoveCommandHandler(this); }

bool DocumentCommandHandler::HandleCommand(std::uint16_t commandId, std::uint16_t) {
  if (!IsSaveCommand(commandId)) return false;
  CHALVDoc* doc = m_frame.GetActiveChildDocument();
  if (!doc) return false;
  switch (commandId) {
    case kCmdSave:
      doc->OnFileSave();
      break;
    case kCmdSaveAs:
      doc->OnFileSaveAs();
      break;
    case kCmdSaveSelection:
      doc->OnSaveSelection();
      break;
    default:
      doc->OnSaveLayer();
      break;
  }
  return true;
}

bool DocumentCommandHandler::UpdateCommand(CommandUpdateState& state) {
  if (!IsSaveCommand(state.id)) return false;
  const CHALVDoc* doc = m_frame.GetActiveChildDocument();
  state.Enable(doc && MayRun(*doc, state.id));
  return true;
}
