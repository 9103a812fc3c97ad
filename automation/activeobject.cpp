#include "automation/activeobject.h"

#include <utility>

namespace automation {

using platform::bus::NameRequest;

ActiveObjectStack::ActiveObjectStack(platform::bus::SessionBus& bus, std::string name)
    : bus_(bus), name_(std::move(name)) {}

bool ActiveObjectStack::Push() {
  // Allow replacement and replace: the newest copy takes the name and the
  // one it replaces waits in the queue below it.
  const NameRequest answer =
      bus_.RequestName(name_, platform::bus::kNameAllowReplacement | platform::bus::kNameReplaceExisting);
  return answer == NameRequest::kPrimaryOwner || answer == NameRequest::kAlreadyOwner ||
         answer == NameRequest::kInQueue;
}

void ActiveObjectStack::Remove() { bus_.ReleaseName(name_); }

bool ActiveObjectStack::IsTop() const { return bus_.IsPrimaryOwner(name_); }

void ActiveObjectStack::WatchChanges(std::function<void()> changed) { bus_.WatchName(name_, std::move(changed)); }

ActiveObjectRegistrar::ActiveObjectRegistrar(ActiveObjectStack& stack, std::function<void(AutomationObject*)> publish)
    : stack_(stack), publish_(std::move(publish)) {}

ActiveObjectRegistrar::~ActiveObjectRegistrar() { Revoke(object_); }

void ActiveObjectRegistrar::Publish(AutomationObject* document) {
  if (publish_) publish_(document);
}

void ActiveObjectRegistrar::Register(AutomationObject* document) {
  if (registered_) Publish(nullptr);
  object_ = document;
  registered_ = false;
  if (stack_.Push() && document) {
    Publish(document);
    registered_ = true;
  }
}

void ActiveObjectRegistrar::Revoke(AutomationObject* document) {
  if (!document || document != object_) return;
  if (registered_) {
    Publish(nullptr);
    registered_ = false;
    object_ = nullptr;
    // Leaving the order hands the name to the next copy, which the bus tells.
    stack_.Remove();
    return;
  }
  // Never registered later: the drawing is going.
  object_ = nullptr;
}

void ActiveObjectRegistrar::OnAppActivate() { stack_.Push(); }

// Nothing changes in the order when a copy loses the desktop's focus; the
// next copy the user activates pushes itself.
void ActiveObjectRegistrar::OnAppDeactivate() {}

void ActiveObjectRegistrar::OnBroadcast() {
  if (stack_.IsTop()) {
    if (!registered_ && object_) {
      Publish(object_);
      registered_ = true;
    }
    return;
  }
  if (registered_) {
    Publish(nullptr);
    registered_ = false;
  }
}

}  // namespace automation
