#include "automation/documentinput.h"

#include <algorithm>

#include "automation/documentmembers.h"

namespace automation {

void AddInputMembers(DocumentTableBuilder& table) {
  table.Method("SetPoint", {{"x", "d"}, {"y", "d"}, {"z", "d"}, {"result", "n", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>& a, const Caller&) {
                 return Changing(host, [&] {
                   return host.SetPoint(std::get<double>(a[0]), std::get<double>(a[1]), std::get<double>(a[2]));
                 });
               });
  table.Method("SetPoints", {{"count", "n"}, {"xs", "ad"}, {"ys", "ad"}, {"zs", "ad"}, {"entered", "n", true}},
               [](DocumentObject& object, DocumentHost&, std::vector<Value>& a, const Caller&) {
                 return Reply::Of({object.SetPoints(a)});
               });
  table.Method("GetPointSetNum", {{"count", "n", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.EnteredPointCount()});
               });
  table.Method("IsAnythingSelected", {{"selected", "b", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.IsAnythingSelected()});
               });
  table.Method("GetSelectedEntitiesNo", {{"count", "i", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.SelectedCount()});
               });
  table.Method("ClearSelection", {{"result", "n", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Changing(host, [&] { return host.ClearSelection(); });
               });
}

std::int16_t DocumentObject::SetPoints(std::vector<Value>& arguments) {
  const std::int16_t count = std::get<std::int16_t>(arguments[0]);
  const auto& xs = std::get<std::vector<double>>(arguments[1]);
  const auto& ys = std::get<std::vector<double>>(arguments[2]);
  const auto& zs = std::get<std::vector<double>>(arguments[3]);
  // Every point is there before the first goes in: a short array enters
  // none (not the points before the gap).
  if (count < 1 || static_cast<std::size_t>(count) > std::min({xs.size(), ys.size(), zs.size()})) return 0;
  if (!host_.TakesChanges()) return 0;
  for (std::int16_t i = 0; i < count; ++i) {
    const auto at = static_cast<std::size_t>(i);
    host_.SetPoint(xs[at], ys[at], zs[at]);
  }
  return count;
}

}  // namespace automation
