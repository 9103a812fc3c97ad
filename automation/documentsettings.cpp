#include "automation/documentsettings.h"

#include "automation/documentmembers.h"

namespace automation {

void AddSettingMembers(DocumentTableBuilder& table) {
  table.Method("IsDrawingChanged", {{"changed", "b", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.IsModified()});
               });
}

}  // namespace automation
