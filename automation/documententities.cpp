#include "automation/documententities.h"

#include "automation/documentmembers.h"

namespace automation {

void AddEntityMembers(DocumentTableBuilder& table) {
  // Each read makes a fresh object for the caller.
  table.Property("AutoParameter", "o", false,
                 [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller& caller) {
                   return host.NewAutoParameter(caller);
                 });
  table.Method("GetEntityCount", {{"count", "i", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.EntityCount()});
               });
}

}  // namespace automation
