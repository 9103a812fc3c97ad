/*
 * Adds the drawing object's members for helper objects, entities by index, selection and view
 * windows to its member table. A call reaches a lambda, which Served supplies with the host's
 * DocumentEntities; ServedChange also turns the call away while the drawing takes no changes. No
 * state is kept here: entity work goes straight to that interface, and new helper objects go to
 * the registry, where the client reaches them by path.
 */
#include "automation/documententities.h"

#include <memory>

#include "automation/autoentity.h"
#include "automation/autopoint.h"
#include "automation/documentmembers.h"

namespace automation {

namespace {

// A new helper object of the caller's: its path, or the error when the
// caller holds the most objects already.
Reply NewHelper(DocumentObject& object, std::unique_ptr<AutomationObject> helper, const Caller& caller) {
  // The registry takes ownership under the caller's unique bus name. An empty path means that the
  // helper was not added, and nothing is left to clean up here.
  const std::string path = object.Registry().AddHelper(std::move(helper), caller.uniqueName);
  if (path.empty())
    return Reply::Error(platform::bus::kErrorLimitsExceeded, "The client holds the most objects it may hold.");
  return Reply::Of({ObjectPath{path}});
}

// A member of this group: its work with the program's side, or the error
// when the host serves none.
template <typename Work>
MemberWork Served(Work work) {
  // The entities side is asked for at each call and handed on as a reference, so the work itself
  // needs no null test.
  return [work](DocumentObject& object, DocumentHost& host, std::vector<Value>& a, const Caller& caller) -> Reply {
    DocumentEntities* entities = host.Entities();
    if (!entities) return GroupNotServed();
    return work(object, host, *entities, a, caller);
  };
}

// A member without a result that changes something: refused at once while
// the program takes no changes.
template <typename Change>
MemberWork ServedChange(Change change) {
  // Built on Served, so a host without this group gives that error first, busy or not.
  return Served([change](DocumentObject&, DocumentHost& host, DocumentEntities& entities, std::vector<Value>& a,
                         const Caller&) -> Reply {
    if (!host.TakesChanges()) return RefusedWhileBusy();
    change(entities, a);
    return Reply::Of({});
  });
}

// The member's signature must have an "i" at this position, and an "n" for ShortAt: std::get
// throws on another type.
std::int32_t LongAt(const std::vector<Value>& a, std::size_t at) { return std::get<std::int32_t>(a[at]); }
std::int16_t ShortAt(const std::vector<Value>& a, std::size_t at) { return std::get<std::int16_t>(a[at]); }

void AddFactories(DocumentTableBuilder& table) {
  // Each call makes a fresh object for the caller, who owns it.
  table.Method("AutoPoint", {{"point", "o", true}},
               [](DocumentObject& object, DocumentHost&, std::vector<Value>&, const Caller& caller) {
                 return NewHelper(object, std::make_unique<CAutoPoint>(), caller);
               });
  table.Method("AutoValue", {{"value", "o", true}},
               [](DocumentObject& object, DocumentHost&, std::vector<Value>&, const Caller& caller) {
                 return NewHelper(object, std::make_unique<CAutoValue>(), caller);
               });
  table.Method("AutoParameter", {{"parameter", "o", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller& caller) {
                 return host.NewAutoParameter(caller);
               });
  // An index that names no entity gives an empty object.
  table.Method("AutoEntity", {{"index", "i"}, {"entity", "o", true}},
               Served([](DocumentObject& object, DocumentHost&, DocumentEntities& entities, std::vector<Value>& a,
                         const Caller& caller) {
                 auto entity = std::make_unique<CAutoEntity>(object.Registry());
                 // Filled before it is registered, so the client gets no path to an entity object
                 // that is still blank.
                 entity->Fill(entities, LongAt(a, 0), object.Registry().PathOf(&object));
                 return NewHelper(object, std::move(entity), caller);
               }));
}

void AddEntityAccess(DocumentTableBuilder& table) {
  table.Method("Entity", {{"number", "i"}, {"result", "n", true}},
               Served([](DocumentObject&, DocumentHost&, DocumentEntities& entities, std::vector<Value>& a,
                         const Caller&) {
                 entities.ClearResult();
                 entities.SetCurrentEntityNumber(LongAt(a, 0));
                 return Reply::Of({std::int16_t{0}});
               }));
  table.Method("GetEntityCount", {{"count", "i", true}},
               [](DocumentObject&, DocumentHost& host, std::vector<Value>&, const Caller&) {
                 return Reply::Of({host.EntityCount()});
               });
  // Refills the header of a client's entity object; its ID, Document and
  // text stay, so its writes still reach the entity it was made for.
  table.Method("GetEntity", {{"index", "i"}, {"entity", "o"}, {"result", "n", true}},
               Served([](DocumentObject& object, DocumentHost&, DocumentEntities& entities, std::vector<Value>& a,
                         const Caller&) {
                 // Cleared first, so that the word returned at the end belongs to this call and
                 // not to an earlier one.
                 entities.ClearResult();
                 EntityHeader header;
                 // A wrong index returns before the client's object is looked up, so that object
                 // keeps its old header.
                 if (!entities.ReadHeader(LongAt(a, 0), header)) return Reply::Of({kResultFailed});
                 // A path that names no entity object is passed over without an error, and the
                 // result word is returned as usual.
                 if (CAutoEntity* entity = object.Registry().FindAs<CAutoEntity>(std::get<ObjectPath>(a[1])))
                   entity->TakeHeader(header);
                 return Reply::Of({entities.ResultWord()});
               }));
  table.Method("GetSelect", {{"n", "i"}, {"index", "i", true}},
               Served([](DocumentObject&, DocumentHost&, DocumentEntities& entities, std::vector<Value>& a,
                         const Caller&) {
                 const std::int32_t n = LongAt(a, 0);
                 // n counts from 0, so 0 asks for the first selected entity. A negative n is not
                 // passed on and gets the same -1 as a place past the end.
                 return Reply::Of({n < 0 ? std::int32_t{-1} : entities.SelectedAt(n)});
               }));
  table.Method("SelectLastEntity", {{"result", "n", true}},
               Served([](DocumentObject&, DocumentHost& host, DocumentEntities& entities, std::vector<Value>&,
                         const Caller&) {
                 // Clearing, selecting and reading the word run as one piece of work; read outside
                 // it, the word could belong to something else.
                 return Changing(host, [&] {
                   entities.ClearResult();
                   entities.SelectLastEntity();
                   return entities.ResultWord();
                 });
               }));
  table.Method("SelectEntity", {{"index", "i"}, {"add", "n"}},
               ServedChange([](DocumentEntities& entities, std::vector<Value>& a) {
                 // The add argument is a short, and anything but 0 counts as true. A negative
                 // index is passed on, since it means deselecting everything and is no error.
                 entities.SelectEntity(LongAt(a, 0), ShortAt(a, 1) != 0);
               }));
}

void AddViewWindows(DocumentTableBuilder& table) {
  table.Method("GetTotalViews", {{"count", "n", true}},
               Served([](DocumentObject&, DocumentHost&, DocumentEntities& entities, std::vector<Value>&,
                         const Caller&) { return Reply::Of({entities.ViewCount()}); }));
  table.Method("GetActiveView", {{"number", "n", true}},
               Served([](DocumentObject&, DocumentHost&, DocumentEntities& entities, std::vector<Value>&,
                         const Caller&) { return Reply::Of({entities.ActiveViewNumber()}); }));
  table.Method("SetActiveView", {{"number", "n"}}, ServedChange([](DocumentEntities& entities, std::vector<Value>& a) {
                 entities.ActivateView(ShortAt(a, 0));
               }));
  table.Method("CloseView", {{"number", "n"}}, ServedChange([](DocumentEntities& entities, std::vector<Value>& a) {
                 entities.CloseView(ShortAt(a, 0));
               }));
  const std::pair<const char*, ViewCommand> commands[] = {
      {"MinimizeView", ViewCommand::kMinimize},
      {"MaximizeView", ViewCommand::kMaximize},
      {"RestoreView", ViewCommand::kRestore},
  };
  // The three members differ only in name and command. Each lambda takes its own copy of the
  // command, because the loop and its local array are gone by the time a client calls.
  for (const auto& [name, command] : commands)
    table.Method(name, {{"number", "n"}},
                 ServedChange([view = command](DocumentEntities& entities, std::vector<Value>& a) {
                   entities.CommandView(ShortAt(a, 0), view);
                 }));
}

}  // namespace

void AddEntityMembers(DocumentTableBuilder& table) {
  AddFactories(table);
  AddEntityAccess(table);
  AddViewWindows(table);
}

}  // namespace automation
