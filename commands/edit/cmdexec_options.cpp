// The options sheet command and the bars brought in line after it.
#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/options/materialpreview.h"
#include "ui/options/optionssheet.h"
#include "view/draw/displaygrid.h"

namespace {

// The display grid drawn with the NOT-XOR pen: a second drawing takes it
// out again.
constexpr int kGridToggle = 0;

}  // namespace

void CHALVCmdExec::ShowOptionsSheet() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  if (!app || !frame) return;
  CHALVDoc* doc = m_pDocument;
  const bool gridTakenOut = doc && doc->m_bShowGrid;
  if (gridTakenOut) DrawGridInAllViews(doc, kGridToggle);
  const bool toolTipsBefore = frame->m_bShowToolTips;
  frame->m_nToolbarButtonSize = app->m_nButtonSize;
  frame->m_nToolbarButtonColor = app->m_nColorButtons;
  const std::int32_t entitiesBefore = doc ? doc->GetEntityCount() : 0;
  const std::int32_t pointsBefore = doc ? doc->GetPointCount() : 0;
  const bool modifiedBefore = doc && doc->IsModified();

  const OptionsSheetRun run = RunOptionsSheet(*app, *frame);

  // Entities a page added for the time of the sheet (previews) go, and
  // their coming and going leaves the drawing's modified state as it was.
  // Only those past the drawing's own: a drawing may carry the mark itself.
  if (doc && doc->GetEntityCount() > entitiesBefore) {
    RemovePreviewEntities(*doc, entitiesBefore, pointsBefore);
    doc->SetModifiedFlag(modifiedBefore);
  }
  // A page that drew the views again drew the grid as it is now; otherwise
  // the grid taken out comes back.
  if (gridTakenOut && !run.viewsRedrawn && doc->m_bShowGrid) DrawGridInAllViews(doc, kGridToggle);
  RefreshAfterMacroSettings(toolTipsBefore);
  RefreshBars();
}

void CHALVCmdExec::RefreshAfterMacroSettings(bool toolTipsBefore) {
  CMainFrame* frame = AppMainFrame();
  if (!frame || toolTipsBefore == frame->m_bShowToolTips) return;
  // The bars ask the frame's switch for every tip they show; the toolboxes
  // built from now on take it too.
  frame->m_barShown.toolTips = frame->m_bShowToolTips;
}

void CHALVCmdExec::RefreshBars() {
  if (CMainFrame* frame = AppMainFrame())
    frame->RefreshBarLook(frame->m_nToolbarButtonSize != 0, frame->m_nToolbarButtonColor != 0);
}
