#pragma once
// The objects the program serves to automation clients, by path:
//
//   /Halvorine/Application        the application object
//   /Halvorine/Document/N         a drawing's object, while the drawing is open
//   /Halvorine/ActiveDocument     the active drawing's object, while this copy
//                                 holds the active-document name
//   /Halvorine/Object/N           helper objects (points, values, command
//                                 parameters, entities), each its maker's
//
// N is never used twice in a run, so a freed path stays unknown. A helper
// object is freed by its maker's Release (interface "Halvorine.Object") or
// when the maker's connection leaves the bus; one client holds at most
// kHelpersPerClient of them.

#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "automation/clientholds.h"
#include "platform/bus/bus.h"

namespace automation {

using platform::bus::Access;
using platform::bus::Caller;
using platform::bus::Interface;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::Value;

inline constexpr char kRootPath[] = "/Halvorine";
inline constexpr char kApplicationPath[] = "/Halvorine/Application";
inline constexpr char kActiveDocumentPath[] = "/Halvorine/ActiveDocument";
inline constexpr char kObjectInterfaceName[] = "Halvorine.Object";
// The longest file name a client may hand in (a longer one would name
// another file if it were cut).
inline constexpr std::size_t kMaxFileNameBytes = 4095;

// One object a client calls: its interface and its members.
class AutomationObject {
 public:
  virtual ~AutomationObject() = default;
  virtual const Interface& DispatchInterface() const = 0;
  virtual Reply Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) = 0;
};

// The interface every helper object has besides its own.
const Interface& ObjectInterface();

class ObjectRegistry : public platform::bus::ObjectTree {
 public:
  static constexpr std::size_t kHelpersPerClient = 100000;

  ObjectRegistry();
  ~ObjectRegistry() override;

  void SetApplication(AutomationObject* application);
  // A drawing's object (owned by the drawing's side) and its path.
  std::string AddDocument(AutomationObject& document);
  void RemoveDocument(const AutomationObject& document);
  // What /Halvorine/ActiveDocument serves; null: nothing there.
  void SetActiveDocument(AutomationObject* document);
  AutomationObject* ActiveDocument() const { return active_; }

  // Takes a helper object made for the client `owner` and gives its path;
  // "" when the client holds the most helpers already (the object is freed).
  std::string AddHelper(std::unique_ptr<AutomationObject> object, const std::string& owner);
  // Frees the helper at `path` when `caller` made it: false otherwise.
  bool Release(const std::string& path, const std::string& caller);
  // Frees every helper the client made and undoes what it held.
  void ClientGone(const std::string& owner);
  // What clients hold of the program (the menus, the window's visibility).
  ClientHolds& Holds() { return holds_; }
  std::size_t HelperCount(const std::string& owner) const;

  // The document or helper object at a path a client handed in: null for
  // none ("/"), a freed path or one never used.
  AutomationObject* Find(const ObjectPath& path) const;
  template <typename T>
  T* FindAs(const ObjectPath& path) const {
    return dynamic_cast<T*>(Find(path));
  }
  // The path of a served object ("/" for null or an object not served).
  ObjectPath PathOf(const AutomationObject* object) const;

  // ObjectTree
  std::vector<const Interface*> InterfacesAt(const std::string& path) override;
  std::vector<std::string> ChildrenOf(const std::string& path) override;
  Reply Invoke(const std::string& path, const Interface& interface, int index, Access access,
               std::vector<Value>& arguments, const Caller& caller) override;
  void ReadProperties(const std::string& path, const Interface& interface, const std::vector<int>& indices,
                      const Caller& caller, const PropertyTaker& take) override;

 private:
  class RunningScope;
  struct Helper {
    std::unique_ptr<AutomationObject> object;
    std::string owner;
  };
  AutomationObject* At(const std::string& path) const;
  // Takes a helper off its path; it is deleted at once unless one of its
  // members is running (a nested wait), then when that member returns.
  void Free(std::map<std::string, Helper>::iterator helper);

  AutomationObject* application_ = nullptr;
  AutomationObject* active_ = nullptr;
  std::map<std::string, AutomationObject*> documents_;
  std::map<std::string, Helper> helpers_;
  std::map<std::string, std::size_t> helpersByOwner_;
  unsigned long long lastDocument_ = 0;
  unsigned long long lastHelper_ = 0;
  std::map<const AutomationObject*, int> running_;  // members running, by object
  std::vector<std::unique_ptr<AutomationObject>> freedWhileRunning_;
  ClientHolds holds_;
};

}  // namespace automation
