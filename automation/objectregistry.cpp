/*
 * Keeps the path tables through which automation calls reach the program's objects. A call
 * resolves its path to an object, marks that object as running and passes the member on to it;
 * Release alone is answered here. The application and the drawings' objects are held as plain
 * pointers, while helpers are owned here and counted per client. The table of running objects ties
 * calling and freeing together: a helper freed during its own call is parked until that call
 * returns.
 */
#include "automation/objectregistry.h"

#include <algorithm>

namespace automation {

namespace {

constexpr char kDocumentFolder[] = "/Halvorine/Document";
constexpr char kObjectFolder[] = "/Halvorine/Object";

Interface MakeObjectInterface() {
  Interface i;
  i.name = kObjectInterfaceName;
  i.members.push_back(platform::bus::MethodMember("Release"));
  return i;
}

std::string LastPart(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

// Built once, so its address identifies it: Invoke and ReadProperties compare addresses, not
// names.
const Interface& ObjectInterface() {
  static const Interface kInterface = MakeObjectInterface();
  return kInterface;
}

ObjectRegistry::ObjectRegistry() = default;
ObjectRegistry::~ObjectRegistry() = default;

void ObjectRegistry::SetApplication(AutomationObject* application) { application_ = application; }

std::string ObjectRegistry::AddDocument(AutomationObject& document) {
  // Counting up before use makes the first path /Halvorine/Document/1; removal never lowers the
  // counter.
  const std::string path = std::string(kDocumentFolder) + "/" + std::to_string(++lastDocument_);
  documents_[path] = &document;
  return path;
}

void ObjectRegistry::RemoveDocument(const AutomationObject& document) {
  for (auto it = documents_.begin(); it != documents_.end();) {
    if (it->second == &document) it = documents_.erase(it);
    else ++it;
  }
  // The active pointer is separate from the table, so it must be cleared too or the active path
  // would lead to a removed object.
  if (active_ == &document) active_ = nullptr;
}

void ObjectRegistry::SetActiveDocument(AutomationObject* document) { active_ = document; }

std::string ObjectRegistry::AddHelper(std::unique_ptr<AutomationObject> object, const std::string& owner) {
  // A new client's count starts at zero here. At the limit the count stays as it is, and the
  // refused object dies with the parameter.
  std::size_t& held = helpersByOwner_[owner];
  if (held >= kHelpersPerClient) return std::string();
  ++held;
  const std::string path = std::string(kObjectFolder) + "/" + std::to_string(++lastHelper_);
  helpers_[path] = Helper{std::move(object), owner};
  return path;
}

void ObjectRegistry::Free(std::map<std::string, Helper>::iterator helper) {
  auto held = helpersByOwner_.find(helper->second.owner);
  if (held != helpersByOwner_.end() && --held->second == 0) helpersByOwner_.erase(held);
  // The object is taken out before its entry is erased, as erasing would delete it even while one
  // of its members runs. If it isn't running, it is deleted when this function returns, with the
  // tables already up to date.
  std::unique_ptr<AutomationObject> object = std::move(helper->second.object);
  helpers_.erase(helper);
  if (running_.count(object.get())) freedWhileRunning_.push_back(std::move(object));
}

bool ObjectRegistry::Release(const std::string& path, const std::string& caller) {
  const auto helper = helpers_.find(path);
  // An unknown path and another client's helper give the same false.
  if (helper == helpers_.end() || helper->second.owner != caller) return false;
  Free(helper);
  return true;
}

void ObjectRegistry::ClientGone(const std::string& owner) {
  for (auto it = helpers_.begin(); it != helpers_.end();) {
    // Free erases the entry, which invalidates its iterator, so the next one is fetched first.
    const auto next = std::next(it);
    if (it->second.owner == owner) Free(it);
    it = next;
  }
  holds_.ClientGone(owner);
}

std::size_t ObjectRegistry::HelperCount(const std::string& owner) const {
  const auto held = helpersByOwner_.find(owner);
  return held == helpersByOwner_.end() ? 0 : held->second;
}

AutomationObject* ObjectRegistry::At(const std::string& path) const {
  if (path == kApplicationPath) return application_;
  if (path == kActiveDocumentPath) return active_;
  if (const auto document = documents_.find(path); document != documents_.end()) return document->second;
  if (const auto helper = helpers_.find(path); helper != helpers_.end()) return helper->second.object.get();
  return nullptr;
}

// Unlike At, this gives null for the application's path.
AutomationObject* ObjectRegistry::Find(const ObjectPath& path) const {
  if (const auto document = documents_.find(path.path); document != documents_.end()) return document->second;
  if (const auto helper = helpers_.find(path.path); helper != helpers_.end()) return helper->second.object.get();
  if (path.path == kActiveDocumentPath) return active_;
  return nullptr;
}

// The active drawing gets its numbered path, which keeps meaning the same drawing when another
// becomes active.
ObjectPath ObjectRegistry::PathOf(const AutomationObject* object) const {
  if (!object) return ObjectPath{};
  if (object == application_) return ObjectPath{kApplicationPath};
  for (const auto& [path, document] : documents_)
    if (document == object) return ObjectPath{path};
  for (const auto& [path, helper] : helpers_)
    if (helper.object.get() == object) return ObjectPath{path};
  return ObjectPath{};
}

std::vector<const Interface*> ObjectRegistry::InterfacesAt(const std::string& path) {
  AutomationObject* object = At(path);
  if (!object) return {};
  if (helpers_.count(path)) return {&object->DispatchInterface(), &ObjectInterface()};
  return {&object->DispatchInterface()};
}

// The folders are listed only while they hold something. Entries come in the map's text order, so
// "10" precedes "2".
std::vector<std::string> ObjectRegistry::ChildrenOf(const std::string& path) {
  std::vector<std::string> children;
  auto lastParts = [&children](const auto& table) {
    for (const auto& entry : table) children.push_back(LastPart(entry.first));
  };
  if (path == kRootPath) {
    if (application_) children.push_back(LastPart(kApplicationPath));
    if (active_) children.push_back(LastPart(kActiveDocumentPath));
    if (!documents_.empty()) children.push_back(LastPart(kDocumentFolder));
    if (!helpers_.empty()) children.push_back(LastPart(kObjectFolder));
  } else if (path == kDocumentFolder) {
    lastParts(documents_);
  } else if (path == kObjectFolder) {
    lastParts(helpers_);
  }
  return children;
}

// An object stays alive while members of it run, even if it is freed
// meanwhile (a member waiting in a nested loop while its client lets go).
class ObjectRegistry::RunningScope {
 public:
  RunningScope(ObjectRegistry& registry, AutomationObject* object) : registry_(registry), object_(object) {
    ++registry_.running_[object_];
  }
  ~RunningScope() {
    // Calls on one object can nest: with two running, the inner one's end leaves 1 and deletes
    // nothing, and only the outer one's end drops a parked helper.
    if (--registry_.running_[object_] != 0) return;
    registry_.running_.erase(object_);
    auto& freed = registry_.freedWhileRunning_;
    freed.erase(std::remove_if(freed.begin(), freed.end(), [this](const auto& f) { return f.get() == object_; }),
                freed.end());
  }
  RunningScope(const RunningScope&) = delete;
  RunningScope& operator=(const RunningScope&) = delete;

 private:
  ObjectRegistry& registry_;
  AutomationObject* object_;
};

Reply ObjectRegistry::Invoke(const std::string& path, const Interface& interface, int index, Access access,
                             std::vector<Value>& arguments, const Caller& caller) {
  // Handled before the object is looked up or marked as running, so a release made outside the
  // helper's own members deletes it at once.
  if (&interface == &ObjectInterface()) {
    if (!Release(path, caller.uniqueName))
      return Reply::Error(platform::bus::kErrorAccessDenied, "Only the client that made an object releases it.");
    return Reply::Of({});
  }
  AutomationObject* object = At(path);
  if (!object) return Reply::Error(platform::bus::kErrorUnknownObject, "No object at " + path);
  // The scope ends after the reply has been built, so a helper freed during the call is deleted
  // only then.
  const RunningScope running(*this, object);
  return object->Invoke(index, access, arguments, caller);
}

void ObjectRegistry::ReadProperties(const std::string& path, const Interface& interface,
                                    const std::vector<int>& indices, const Caller& caller, const PropertyTaker& take) {
  if (&interface == &ObjectInterface()) return;  // it has no properties
  // The object is found once for all of them.
  AutomationObject* object = At(path);
  if (!object) return;
  // One scope spans the whole loop, so a helper released during one read is still there for the
  // next.
  const RunningScope running(*this, object);
  std::vector<Value> none;
  for (const int index : indices) {
    Reply reply = object->Invoke(index, Access::kGet, none, caller);
    // A property that fails, or doesn't give exactly one value, is left out and the rest are still
    // read.
    if (!reply.Failed() && reply.values.size() == 1) take(index, reply.values.front());
  }
}

}  // namespace automation
