#include "automation/host/appdocumentgroups.h"

namespace automation {

std::unique_ptr<DocumentSettings> MakeAppDocumentSettings(CHALVApp&, CHALVDoc&, ObjectRegistry*) { return nullptr; }

}  // namespace automation
