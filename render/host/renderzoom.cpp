// The view commands that ask how to shade or hide before the render runs.

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "render/host/renderoptions.h"
#include "view/zoom.h"

namespace {

// Whether the command shows its dialog: always, except for an automation
// client that asked for none.
bool DialogShown(const CHALVDoc& doc) { return doc.GetStartFlag4000() == 0 || doc.m_bDialogsAllowed; }

}  // namespace

// The render itself is not started here: 1 means its command was left in m_wFollowUpCommand, 0
// that the user cancelled or that there is no document or application. Without a dialog the stored
// choice is used as it is.
int CHALVZoom::Shade(renderhost::RenderOptionPrompter& ask) {
  CHALVApp* app = HalvApp();
  if (!m_pDocument || !app) return 0;
  renderhost::ShadingChoice choice = renderhost::ShadingChoiceOf(*app);
  bool ok = true;
  if (DialogShown(*m_pDocument)) {
    // The modal scope ends with this block, before the views are updated.
    const ModalScope modal(app->m_pMainWnd);
    ok = ask.AskShadingOptions(choice);
  }
  if (ok) renderhost::StoreShadingChoice(*app, choice);
  UpdateAllViewsNow();
  // Cancel returns before m_wFollowUpCommand is written and after the store was skipped, so both
  // keep what they held.
  if (!ok) {
    m_pDocument->m_engine.quietFailure = true;
    return 0;
  }
  app->m_wFollowUpCommand = renderhost::ShadingCommandFor(choice);
  if (m_pDocument->GetStartFlag4000() != 0) {
    m_pDocument->m_bBusy = true;
    m_bSavedBusy = true;
  }
  return 1;
}

// Takes the same steps as Shade with the hide choice, so a change to the order of steps in one
// belongs in the other.
int CHALVZoom::HideLines(renderhost::RenderOptionPrompter& ask) {
  CHALVApp* app = HalvApp();
  if (!m_pDocument || !app) return 0;
  renderhost::HideChoice choice = renderhost::HideChoiceOf(*app);
  bool ok = true;
  if (DialogShown(*m_pDocument)) {
    const ModalScope modal(app->m_pMainWnd);
    ok = ask.AskHideOptions(choice);
  }
  if (ok) renderhost::StoreHideChoice(*app, choice);
  UpdateAllViewsNow();
  if (!ok) {
    m_pDocument->m_engine.quietFailure = true;
    return 0;
  }
  app->m_wFollowUpCommand = renderhost::HideCommandFor(choice);
  if (m_pDocument->GetStartFlag4000() != 0) {
    m_pDocument->m_bBusy = true;
    m_bSavedBusy = true;
  }
  return 1;
}
