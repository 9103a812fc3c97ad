// Erase as far as Cut needs it: the selected entities are deleted.

#include "commands/edit/cmdexec.h"
#include "core/records.h"

void CHALVCmdExec::EraseSelection() {
  if (!m_pDocument->HasSelection()) return;
  m_pDocument->DrawSelectionHandles(2);
  m_pDocument->DeleteMarkedEntities(kMarkSelected, 1);
  m_pDocument->RebuildSelectionList();
  m_handles.count = 0;
}
