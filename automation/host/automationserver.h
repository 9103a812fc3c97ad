#pragma once
// The program's automation server: started with the program when the user's
// session bus can be had (otherwise automation is off and traced), it
// queues for "Halvorine.Application", serves the objects at /Halvorine, and
// keeps the active drawing across running copies.
//
// The application tells it when a drawing goes, a view becomes active and
// the main window is activated or left.

#include <functional>
#include <map>
#include <memory>
#include <string>

class CHALVApp;
class CHALVDoc;

namespace automation {

class AutomationObject;

class AutomationServer {
 public:
  // The name every running copy queues for; the first answers.
  static constexpr char kApplicationName[] = "Halvorine.Application";

  // Null (and the reason) when there is no usable session bus.
  static std::unique_ptr<AutomationServer> Start(CHALVApp& app, std::string* whyNot);
  ~AutomationServer();

  void DocumentGoing(CHALVDoc* doc);
  void ViewActivated(CHALVDoc* doc);
  void AppActivated(bool active);
  // The user pressed a mouse button in the main window: this copy comes
  // on top of the copies' order unless it is there already.
  void UserPressed();
  // Told when the bus goes (a run started for automation then ends).
  void OnBusGone(std::function<void()> gone);

  // The drawing's object (made when first asked for); null for none.
  AutomationObject* ObjectFor(CHALVDoc* doc);
  CHALVDoc* DocumentOf(const AutomationObject* object) const;

  struct Impl;

 private:
  explicit AutomationServer(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace automation
