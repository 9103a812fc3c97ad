#include "automation/documentwindows.h"

#include "automation/documentmembers.h"

namespace automation {

void AddWindowMembers(DocumentTableBuilder&) {}

}  // namespace automation
