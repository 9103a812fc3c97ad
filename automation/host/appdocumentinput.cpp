#include "automation/host/appdocumentgroups.h"

namespace automation {

std::unique_ptr<DocumentInput> MakeAppDocumentInput(CHALVApp&, CHALVDoc&, ObjectRegistry*) { return nullptr; }

}  // namespace automation
