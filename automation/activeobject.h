#pragma once
// Which running copy's drawing a client gets as the active document: the
// copy the user worked in last. The copies queue for one name on the
// session bus ("Halvorine.Document"); the newest to push is its owner, the
// others wait below it in the order they pushed, and the bus hands the name
// to the next in line when its owner releases it or ends (a crash frees it
// too). Only the owner serves its remembered drawing at
// /Halvorine/ActiveDocument. Every change of owner reaches every copy,
// which then looks whether it is on top.

#include <functional>
#include <string>

#include "platform/bus/bus.h"

namespace automation {

class AutomationObject;

inline constexpr char kActiveDocumentName[] = "Halvorine.Document";

// The copies' shared order, kept by the bus's owner queue of the name.
class ActiveObjectStack {
 public:
  ActiveObjectStack(platform::bus::SessionBus& bus, std::string name);
  // Puts this copy on top (pushes it, from wherever it stood); false when
  // the bus refused.
  bool Push();
  // Takes this copy out of the order.
  void Remove();
  bool IsTop() const;
  // Told whenever the owner of the name changes.
  void WatchChanges(std::function<void()> changed);

 private:
  platform::bus::SessionBus& bus_;
  std::string name_;
};

class ActiveObjectRegistrar {
 public:
  // `publish` serves the given drawing at /Halvorine/ActiveDocument, or
  // nothing there for null.
  ActiveObjectRegistrar(ActiveObjectStack& stack, std::function<void(AutomationObject*)> publish);
  ~ActiveObjectRegistrar();

  // A view of the drawing became the active view.
  void Register(AutomationObject* document);
  // The drawing goes away.
  void Revoke(AutomationObject* document);
  // The main window became the active window of the desktop, or stopped being it.
  void OnAppActivate();
  void OnAppDeactivate();
  // The owner of the name changed (another copy, or this one).
  void OnBroadcast();

  bool Registered() const { return registered_; }
  AutomationObject* Remembered() const { return object_; }

 private:
  void Publish(AutomationObject* document);

  ActiveObjectStack& stack_;
  std::function<void(AutomationObject*)> publish_;
  bool registered_ = false;
  AutomationObject* object_ = nullptr;
};

}  // namespace automation
