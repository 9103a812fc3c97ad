#include "automation/host/appdocumentgroups.h"

namespace automation {

std::unique_ptr<DocumentWindows> MakeAppDocumentWindows(CHALVApp&, CHALVDoc&, ObjectRegistry*) { return nullptr; }

}  // namespace automation
