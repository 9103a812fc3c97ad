// The main frame's side of the Time Line: it keeps at most one, made for the
// drawing in animation mode.

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "ui/dialogs/animation/timelinedialog.h"
#include "view/zoom.h"

void CMainFrame::TimeLineDialogDeleter::operator()(CTimeLineDialog* dialog) const { delete dialog; }

// Without the application object the method returns before anything is dropped, so an existing
// dialog stays as it was.
void CMainFrame::CreateTimeLineDialog(CHALVDoc* doc) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  // The old dialog is destroyed before the new one is built, so two never exist together, even
  // when the same drawing asks twice.
  m_pTimeLineDialog.reset();
  CTimeLineDialog::Links links;
  links.postFrameCommand = [this](std::uint16_t id) { PostFrameCommand(id, 0); };
  links.regenerateAll = [](CHALVDoc& drawing) {
    CHALVZoom zoom(&drawing);
    zoom.RegenerateAll();
  };
  m_pTimeLineDialog.reset(new CTimeLineDialog(app->m_messageLoop, doc, std::move(links), Window()));
}

bool CMainFrame::TimeLineShown() const { return m_pTimeLineDialog && m_pTimeLineDialog->IsVisible(); }

void CMainFrame::RepaintTimeLine() {
  if (TimeLineShown()) m_pTimeLineDialog->RepaintRows();
}

// A dialog made for another drawing is left alone; the pointers are only compared, so doc is not
// read here.
void CMainFrame::ForgetTimeLineOf(const CHALVDoc* doc) {
  if (m_pTimeLineDialog && m_pTimeLineDialog->Document() == doc) m_pTimeLineDialog.reset();
}
