// The executor of the immediate edit commands: undo and redo.

#include "commands/edit/cmdexec.h"

#include "app/halvapp.h"
#include "commands/edit/editredraw.h"
#include "document/undostore.h"

namespace {

// The views follow the entities an undo or a redo moves: erased while
// they are still in the drawing, drawn once they are back.
class ViewsFollowUndo final : public UndoObserver {
 public:
  explicit ViewsFollowUndo(EditRedrawPass& pass) : pass_(pass) {}
  void Leaving(std::int32_t entity) override { pass_.Erase(entity); }
  void Returned(std::int32_t first, std::int32_t end) override {
    for (std::int32_t e = first; e < end; ++e) pass_.Draw(e);
  }

 private:
  EditRedrawPass& pass_;
};

// The handles the executor works on: the drawing's; without a drawing (the
// options sheet and the bars' refresh run so) an empty set that no such run
// touches.
CHALVDoc::SelectionHandles& HandlesOf(CHALVDoc* document) {
  static CHALVDoc::SelectionHandles none;
  return document ? document->Handles() : none;
}

}  // namespace

CHALVCmdExec::CHALVCmdExec(CHALVDoc* document) : m_pDocument(document), m_handles(HandlesOf(document)) {}

void CHALVCmdExec::Undo(int fillRedo) {
  m_pDocument->DrawSelectionHandles(2);
  {
    EditRedrawPass pass(*m_pDocument, ShadingModeSetting());
    ViewsFollowUndo views(pass);
    ::Undo(*m_pDocument, fillRedo != 0, &views);
    pass.Finish();
  }
  FollowSelection();
}

void CHALVCmdExec::Redo() {
  m_pDocument->DrawSelectionHandles(2);
  {
    EditRedrawPass pass(*m_pDocument, ShadingModeSetting());
    ViewsFollowUndo views(pass);
    ::Redo(*m_pDocument, &views);
    pass.Finish();
  }
  FollowSelection();
}

void CHALVCmdExec::FollowSelection() {
  m_pDocument->RebuildSelectionList();
  if (!m_pDocument->HasSelection()) {
    m_pDocument->SetHandlePoints(nullptr, 0);
    return;
  }
  if (m_handles.count == 0) SetHandleAtSelectionCentre();
  m_pDocument->DrawSelectionHandles(1);
}

void CHALVCmdExec::SetHandleAtSelectionCentre() {
  PointRecord bounds[2]{};
  m_pDocument->GetDrawingBounds(bounds, 1, 1, 0);
  const PointRecord centre{(bounds[0].x + bounds[1].x) / 2.0, (bounds[0].y + bounds[1].y) / 2.0,
                           (bounds[0].z + bounds[1].z) / 2.0, 0.0, 0};
  m_pDocument->SetHandlePoints(&centre, 1);
}
