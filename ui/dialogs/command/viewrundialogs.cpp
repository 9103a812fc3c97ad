/*
 * Ends a viewer run from one of two boxes, either keeping the changed views or putting them back.
 * SaveViewStates copies each view's state into the view's own viewRunBackup and clears
 * viewRunChanged; at the end that flag decides which views are noted as changed (Set View, OK) or
 * restored (the other three endings). The backup is used without a check, so it has to be taken
 * before a view's flag is set. Both boxes report through the closed flags in m_viewRun, then hand
 * the focus back and post Enter or Escape.
 */
#include "ui/dialogs/command/viewrundialogs.h"

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "ui/dialogs/command/optionfields.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kSetViewTemplate = 8088;
constexpr std::uint16_t kWalkThroughTemplate = 8252;
constexpr int kMoveTargetCheck = 3729;
constexpr int kRunAviCheck = 3728;
constexpr std::uint16_t kCmdEnter = 10073;
constexpr std::uint16_t kCmdEscape = 10070;
constexpr std::uint16_t kCmdRunWalkThrough = 10659;
constexpr std::int32_t kViewsBeingRestored = 7;
constexpr std::int32_t kViewsDrawnNormally = 1;

CHALVDoc* CurrentDocument(CHALVDoc* given) {
  if (given) return given;
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

CMainFrame* MainFrame() {
  CHALVApp* app = HalvApp();
  return app ? app->m_pMainWnd : nullptr;
}

}  // namespace

// ---- Saving and restoring the views ------------------------------------------------------

void CSetViewDialog::SaveViewStates(CHALVDoc* doc) {
  if (!doc) return;
  for (CHALVView* view : doc->Views()) {
    // Clearing the flag together with the copy gives it its meaning: once set again, the view may
    // differ from this backup.
    view->viewRunChanged = false;
    CHALVView::ViewRunBackup& backup = view->viewRunBackup;
    backup.view = view->currentView;
    backup.projectionIndex = view->projectionIndex;
    backup.viewOrigin[0] = view->viewOrigin[0];
    backup.viewOrigin[1] = view->viewOrigin[1];
    backup.viewerDistance = view->viewerDistance;
  }
}

void CWalkThroughDialog::RestoreViewStates(CHALVDoc* doc) {
  if (!doc) return;
  CMainFrame* frame = MainFrame();
  doc->SetCommandFeedback(false);
  doc->m_viewRun.drawingState = kViewsBeingRestored;
  // An old cancel request would suppress the redraws below, so only one raised during this loop
  // counts.
  if (frame) frame->m_nBreak = 0;
  for (CHALVView* view : doc->Views()) {
    if (!view->viewRunChanged) continue;
    // Dropped before restoring, so a second call finds this view settled and leaves it alone.
    view->viewRunChanged = false;
    const CHALVView::ViewRunBackup& backup = view->viewRunBackup;
    view->currentView = backup.view;
    view->projectionIndex = backup.projectionIndex;
    view->viewOrigin[0] = backup.viewOrigin[0];
    view->viewOrigin[1] = backup.viewOrigin[1];
    view->viewerDistance = backup.viewerDistance;
    // The combo and the transform depend on the fields above, so they are refreshed after those
    // are back.
    view->SyncProjectionCombo();
    view->BuildViewTransform();
    // A cancel request leaves the repaint to the view's next paint.
    if (!frame || frame->m_nBreak == 0) view->RedrawView();
  }
  if (frame) frame->m_nBreak = 0;
  doc->m_viewRun.drawingState = kViewsDrawnNormally;
  doc->SetCommandFeedback(true);
}

// ---- Set View ------------------------------------------------------------------------------

CSetViewDialog::CSetViewDialog(CMainFrame* parent) : CCommandOptionDialog(kSetViewTemplate, parent) {}

int CSetViewDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  if (CHALVDoc* doc = CurrentDocument(document)) doc->m_viewRun.setViewClosed = false;
  FocusMainFrame();
  return 0;
}

void CSetViewDialog::OnOK() {
  CHALVDoc* doc = CurrentDocument(document);
  if (doc) {
    for (CHALVView* view : doc->Views()) {
      if (!view->viewRunChanged) continue;
      view->viewRunChanged = false;
      view->NoteViewChanged(0);
    }
    doc->m_viewRun.setViewClosed = true;
  }
  FocusActiveView();
  PostCommand(kCmdEnter);
}

void CSetViewDialog::OnCancel() {
  CHALVDoc* doc = CurrentDocument(document);
  // With no document this returns at once, and the command is still posted below.
  CWalkThroughDialog::RestoreViewStates(doc);
  if (doc) doc->m_viewRun.setViewClosed = true;
  FocusActiveView();
  PostCommand(kCmdEscape);
}

// ---- Walk-Through ---------------------------------------------------------------------------

CWalkThroughDialog::CWalkThroughDialog(CMainFrame* parent) : CCommandOptionDialog(kWalkThroughTemplate, parent) {
  check[1] = true;
}

bool CWalkThroughDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kMoveTargetCheck, check[0]);
  ExchangeCheck(Window(), save, kRunAviCheck, check[1]);
  return true;
}

int CWalkThroughDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  if (CHALVDoc* doc = CurrentDocument(document)) doc->m_viewRun.walkThroughClosed = false;
  FocusMainFrame();
  return 0;
}

void CWalkThroughDialog::OnOK() {
  CHALVDoc* doc = CurrentDocument(document);
  // The walk-through is recorded; the views go back to where they were.
  RestoreViewStates(doc);
  if (doc) doc->m_viewRun.walkThroughClosed = true;
  FocusActiveView();
  PostCommand(kCmdEnter);
  const platform::Dialog* window = Window();
  // OnOK does not read the controls back into check[], so the button itself is asked; the member,
  // true from the constructor, answers only when there is no window.
  const bool runAvi = window ? window->IsDlgButtonChecked(kRunAviCheck) : check[1];
  // Posted after Enter, so this request comes behind the command that ends the input.
  if (runAvi) PostCommand(kCmdRunWalkThrough);
}

void CWalkThroughDialog::OnCancel() {
  CHALVDoc* doc = CurrentDocument(document);
  RestoreViewStates(doc);
  if (doc) doc->m_viewRun.walkThroughClosed = true;
  FocusActiveView();
  PostCommand(kCmdEscape);
}
