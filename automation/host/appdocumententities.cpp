#include "automation/host/appdocumentgroups.h"

namespace automation {

std::unique_ptr<DocumentEntities> MakeAppDocumentEntities(CHALVApp&, CHALVDoc&, ObjectRegistry*) { return nullptr; }

}  // namespace automation
