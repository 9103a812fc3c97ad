// The executor of the immediate edit commands: undo and redo.

#include "commands/edit/cmdexec.h"

CHALVCmdExec::CHALVCmdExec(CHALVDoc* document) : m_pDocument(document), m_handles(document->Handles()) {}

void CHALVCmdExec::Undo(int fillRedo) {
  if (m_pDocument->HasSelection()) m_pDocument->DrawSelectionHandles(2);
  m_pDocument->Undo(fillRedo != 0);
  FollowSelection();
}

void CHALVCmdExec::Redo() {
  if (m_pDocument->HasSelection()) m_pDocument->DrawSelectionHandles(2);
  m_pDocument->Redo();
  FollowSelection();
}

void CHALVCmdExec::FollowSelection() {
  m_pDocument->RebuildSelectionList();
  if (!m_pDocument->HasSelection()) {
    m_handles.count = 0;
    return;
  }
  if (m_handles.count == 0) {
    PointRecord bounds[2]{};
    m_pDocument->GetDrawingBounds(bounds, 1, 0, 1);
    const PointRecord centre{(bounds[0].x + bounds[1].x) / 2.0, (bounds[0].y + bounds[1].y) / 2.0,
                             (bounds[0].z + bounds[1].z) / 2.0, 0.0, 0};
    m_pDocument->SetHandlePoints(&centre, 1);
  }
  m_pDocument->DrawSelectionHandles(1);
}
