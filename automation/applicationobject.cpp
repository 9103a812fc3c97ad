/*
 * Answers bus calls on the application object. Invoke gets a member's index in the table built
 * here, looks up its name, and passes it to Property or Method, which pick the action by comparing
 * names. Whatever concerns the running program goes to the ApplicationHost, drawings are turned
 * into object paths and back by the ObjectRegistry, and a few values live only in the object
 * itself. Changes are refused while the host takes none; reads are still answered.
 */
#include "automation/applicationobject.h"

#include <initializer_list>
#include <utility>

namespace automation {

namespace {

using platform::bus::Argument;
using platform::bus::Member;
using platform::bus::MemberKind;

// Both ends are included, so this makes 14 properties, all backed by the single dummy_ field.
constexpr int kFirstDummy = 17;
constexpr int kLastDummy = 30;

Member Property(std::string name, std::string type, bool writable) {
  return platform::bus::PropertyMember(std::move(name), std::move(type), writable);
}

Member Method(std::string name, std::vector<Argument> arguments = {}) {
  return platform::bus::MethodMember(std::move(name), std::move(arguments));
}

// The order of the list is the dispatch order, because Invoke uses the index straight into it. A
// name here must also match a branch in Property or Method, or the member answers with an
// unknown-member error.
Interface MakeApplicationInterface() {
  Interface i;
  i.name = "Halvorine.Application";
  // Properties whose put has no lasting effect are read-only.
  i.members = {Property("Application", "o", false), Property("Visible", "b", true), Property("Top", "n", true),
               Property("Left", "n", true),          Property("Width", "n", true),   Property("Height", "n", true),
               Property("UserControl", "b", true),   Property("FullName", "s", true), Property("Name", "s", true),
               Property("Path", "s", true),          Property("ActiveDocument", "o", true),
               Property("ErrorCode", "n", true),     Property("PointSelectMode", "b", true),
               Property("SelectMode", "n", true),    Property("ProgramVersion", "s", true),
               Property("OperationMode", "n", false)};
  // Sixteen properties stand before these, so Dummy17 gets index 16, Dummy30 index 29, and the
  // first method, BringToTop, index 30. Inserting a member anywhere shifts the index of those
  // after it.
  for (int n = kFirstDummy; n <= kLastDummy; ++n) i.members.push_back(Property("Dummy" + std::to_string(n), "n", true));
  // An argument marked true is a result: it comes back in the reply, and Method never looks for it
  // among the incoming arguments.
  for (Member m : {Method("BringToTop"), Method("Quit"), Method("ShowWindow", {{"show", "n"}}),
                   Method("Open", {{"fileName", "s"}}), Method("New"),
                   Method("InitializeHALV", {{"text", "s"}, {"result", "b", true}}), Method("Minimize"),
                   Method("Maximize"), Method("Restore"), Method("SaveSettings"),
                   Method("GetTotalDocuments", {{"count", "n", true}}),
                   Method("CloseDocument", {{"document", "o"}, {"saveChanges", "b"}, {"fileName", "s"}}),
                   Method("GetDocument", {{"n", "n"}, {"document", "o", true}})})
    i.members.push_back(std::move(m));
  return i;
}

// Members that only read.
bool OnlyReads(const std::string& name) { return name == "GetTotalDocuments" || name == "GetDocument"; }

// Returned before an argument is read or the host is asked to do anything, so a refused call
// leaves no trace.
Reply Busy() { return Reply::Error(kErrorBusy, "The program takes no changes now (a box is open or commands are locked)."); }

// FullName is the program file; Path its folder, Name the file's own name.
void SplitProgramFile(const std::string& file, std::string* fullName, std::string* name, std::string* path) {
  *fullName = file;
  // "/opt/app/prog" gives the path "/opt/app" and the name "prog"; the slash itself goes to
  // neither.
  const std::size_t slash = file.rfind('/');
  if (slash == std::string::npos) {
    *name = *path = file;
    return;
  }
  *path = file.substr(0, slash);
  *name = file.substr(slash + 1);
}

}  // namespace

// The three names are taken once, here. Later gets answer from these copies, which a client may
// overwrite. Host and registry are kept by reference and must outlive the object.
CHVAPP::CHVAPP(ApplicationHost& host, ObjectRegistry& registry) : host_(host), registry_(registry) {
  SplitProgramFile(host_.ProgramFile(), &fullName_, &name_, &path_);
  host_.SetErrorCode(0);
}

const Interface& ApplicationInterface() {
  // Built on the first call and kept until the program ends, so references to it and its members
  // stay valid.
  static const Interface kInterface = MakeApplicationInterface();
  return kInterface;
}

const Interface& CHVAPP::DispatchInterface() const { return ApplicationInterface(); }

// The index must lie within the table, and the arguments must have the types the table declares:
// the std::get calls further down throw on another type.
Reply CHVAPP::Invoke(int index, Access access, std::vector<Value>& arguments, const Caller& caller) {
  const Member& member = DispatchInterface().members[static_cast<std::size_t>(index)];
  if (member.kind == MemberKind::kProperty) return Property(member.name, access, arguments, caller);
  return Method(member.name, arguments, caller);
}

void CHVAPP::ShowMainWindow(bool show, const Caller& caller) {
  ShowMainWindowFor(registry_.Holds(), caller.uniqueName, show, host_.MainWindowVisible(),
                    [this](bool shown) { host_.ShowMainWindow(shown); });
}

Reply CHVAPP::Property(const std::string& name, Access access, std::vector<Value>& arguments, const Caller& caller) {
  const bool put = access == Access::kSet;
  // Covers puts of values that only this object stores, too; gets pass even while a box is open.
  if (put && !host_.TakesChanges()) return Busy();
  // These read the argument only when called, and only put branches call them, since a get need
  // not bring one.
  auto shortValue = [&] { return std::get<std::int16_t>(arguments[0]); };
  auto boolValue = [&] { return std::get<bool>(arguments[0]); };
  // With the window at left 100, top 50, size 800 by 600, a put of Left 20 moves it to 20, 50 with
  // the size unchanged. Only stored_.left becomes 20; the other stored sides keep their values.
  auto moved = [&](int ApplicationHost::WindowRect::*field) {
    // The window's own place and size, with the one edge or side given.
    ApplicationHost::WindowRect rect = host_.MainWindowRect();
    rect.*field = shortValue();
    stored_.*field = shortValue();
    host_.MoveMainWindow(rect);
    return Reply::Of({});
  };

  if (name == "Application") return Reply::Of({ObjectPath{kApplicationPath}});
  if (name == "Visible") {
    if (!put) return Reply::Of({host_.MainWindowVisible()});
    ShowMainWindow(boolValue(), caller);
    return Reply::Of({});
  }
  // A get gives what a client last put, 0 before the first put, and not where the window really
  // is.
  if (name == "Top") return put ? moved(&ApplicationHost::WindowRect::top) : Reply::Of({std::int16_t(stored_.top)});
  if (name == "Left") return put ? moved(&ApplicationHost::WindowRect::left) : Reply::Of({std::int16_t(stored_.left)});
  if (name == "Width")
    return put ? moved(&ApplicationHost::WindowRect::width) : Reply::Of({std::int16_t(stored_.width)});
  if (name == "Height")
    return put ? moved(&ApplicationHost::WindowRect::height) : Reply::Of({std::int16_t(stored_.height)});
  // The field's own type selects the alternative read from the argument, so it must be the one the
  // table declares: bool for "b", std::string for "s", std::int16_t for "n".
  auto stored = [&](auto& field) {
    if (put) field = std::get<std::decay_t<decltype(field)>>(arguments[0]);
    return put ? Reply::Of({}) : Reply::Of({field});
  };
  if (name == "UserControl") return stored(userControl_);
  // FullName, Name and Path are independent once set: a put of one does not recompute the others.
  if (name == "FullName") return stored(fullName_);
  if (name == "Name") return stored(name_);
  if (name == "Path") return stored(path_);
  if (name == "ProgramVersion") return stored(programVersion_);
  // Matches the prefix only, so after a put of 5 to Dummy17, Dummy30 reads 5 as well.
  if (name.rfind("Dummy", 0) == 0) return stored(dummy_);
  if (name == "ErrorCode") {
    if (put) host_.SetErrorCode(shortValue());
    return put ? Reply::Of({}) : Reply::Of({host_.GetErrorCode()});
  }
  if (name == "ActiveDocument") {
    if (!put) return Reply::Of({registry_.PathOf(host_.ActiveDocument())});
    // Anything but a drawing's object does nothing.
    host_.ActivateDocument(registry_.Find(std::get<ObjectPath>(arguments[0])));
    return Reply::Of({});
  }
  if (name == "PointSelectMode") {
    if (!put) return Reply::Of({host_.PointSelectMode()});
    // Setting the value it already has is skipped, which spares the redraw of the selection
    // markers.
    if (boolValue() != host_.PointSelectMode()) host_.SetPointSelectMode(boolValue());
    return Reply::Of({});
  }
  if (name == "SelectMode") {
    const std::int16_t current = host_.SelectMode2D() ? 2 : 3;
    if (!put) return Reply::Of({current});
    // Only 2 and 3 are modes; anything else leaves the mode as it is.
    const std::int16_t wanted = shortValue();
    // In mode 3 a put of 2 calls SetSelectMode2D(true). A put of 3 or 5 runs no command and still
    // gets an empty reply.
    if ((wanted == 2 || wanted == 3) && wanted != current) host_.SetSelectMode2D(wanted == 2);
    return Reply::Of({});
  }
  if (name == "OperationMode") return Reply::Of({static_cast<std::int16_t>(host_.OperationMode())});
  // The name comes from the table, so this is reached when a property listed there has no branch
  // above.
  return Reply::Error(platform::bus::kErrorUnknownProperty, "No property " + name);
}

Reply CHVAPP::Method(const std::string& name, std::vector<Value>& arguments, const Caller& caller) {
  // GetTotalDocuments and GetDocument are still answered while busy; the other methods are
  // refused, InitializeHALV included.
  if (!OnlyReads(name) && !host_.TakesChanges()) return Busy();
  if (name == "BringToTop") {
    host_.BringMainWindowToTop();
  } else if (name == "Quit") {
    host_.CloseMainWindow();
  } else if (name == "ShowWindow") {
    ShowMainWindow(std::get<std::int16_t>(arguments[0]) != 0, caller);
  } else if (name == "Open") {
    const std::string& file = std::get<std::string>(arguments[0]);
    // The limit counts bytes, not characters, and a name of exactly the limit passes. The check
    // comes before the host call, so nothing is opened for a refused name.
    if (file.size() > kMaxFileNameBytes)
      return Reply::Error(platform::bus::kErrorInvalidArgs, "A file name of more than 4095 bytes is not taken.");
    host_.OpenDrawing(file);
  } else if (name == "New") {
    host_.NewDrawing();
  } else if (name == "InitializeHALV") {
    // The text argument is not used; the result is true whenever the call gets past the busy
    // check.
    host_.RestoreWindowPlacement();
    return Reply::Of({true});
  } else if (name == "Minimize" || name == "Maximize" || name == "Restore") {
    host_.MainWindowCommand(name == "Minimize"   ? ApplicationHost::WindowCommand::kMinimize
                            : name == "Maximize" ? ApplicationHost::WindowCommand::kMaximize
                                                 : ApplicationHost::WindowCommand::kRestore);
  } else if (name == "SaveSettings") {
    host_.SaveSettings(kSavedSettingGroups);
  } else if (name == "GetTotalDocuments") {
    return Reply::Of({static_cast<std::int16_t>(host_.DocumentCount())});
  } else if (name == "CloseDocument") {
    const std::string& file = std::get<std::string>(arguments[2]);
    // Checked even when saveChanges is false, before the drawing is looked up.
    if (file.size() > kMaxFileNameBytes)
      return Reply::Error(platform::bus::kErrorInvalidArgs, "A file name of more than 4095 bytes is not taken.");
    host_.CloseDocument(registry_.Find(std::get<ObjectPath>(arguments[0])), std::get<bool>(arguments[1]), file);
  } else if (name == "GetDocument") {
    const std::int16_t n = std::get<std::int16_t>(arguments[0]);
    // Numbers start at 1. Zero and negative ones become null without asking the host, which itself
    // gives null past its count.
    return Reply::Of({registry_.PathOf(n >= 1 ? host_.Document(n) : nullptr)});
  } else {
    return Reply::Error(platform::bus::kErrorUnknownMethod, "No method " + name);
  }
  // Methods without a result end here with an empty reply.
  return Reply::Of({});
}

}  // namespace automation
