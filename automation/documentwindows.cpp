/*
 * Fills the drawing object's member table with its window, menu, bar-switch and view-name members.
 * A call passes through OnWindows, which fetches the host's DocumentWindows at that moment, and
 * then runs the member's own small handler on it. Reads answer directly, while changes go through
 * Changing, ChangingQuietly or a test of TakesChanges first. The menu lock and the hidden window
 * are also tracked as holds in the object registry, which the members share, so code that locks,
 * unlocks or shows must keep the hold in step with the window.
 */
#include "automation/documentwindows.h"

#include <utility>

#include "automation/applicationobject.h"
#include "automation/clientholds.h"
#include "automation/documentmembers.h"
#include "platform/system/textconvert.h"

namespace automation {

namespace {

using Hold = ClientHolds::Hold;

// One row serves as both getter and setter, since the visibility is looked up by the same toggle
// command that the setter posts. The status bar, ruler, scroll bars and extended info box are
// added apart in AddBarMembers, because their state is read elsewhere or their setter has a
// further condition.
constexpr BarSwitch kPlainBarSwitches[] = {
    {"IsToolbarOn", "SetToolbarOn", kCmdToggleToolbar},
    {"IsMainToolboxOn", "SetMainToolboxOn", kCmdToggleMainToolbox},
    {"IsSnapToolboxOn", "SetSnapToolboxOn", kCmdToggleSnapToolbox},
    {"IsCoordinateBarOn", "SetCoordinateBarOn", kCmdToggleCoordinateBar},
    {"IsViewToolboxOn", "SetViewToolboxOn", kCmdToggleViewToolbox},
    {"IsColorToolboxOn", "SetColorToolboxOn", kCmdToggleColorToolbox},
    {"IsMaterialToolboxOn", "SetMaterialToolboxOn", kCmdToggleMaterialToolbox},
    {"IsLineStyleToolboxOn", "SetLineStyleToolboxOn", kCmdToggleLineStyleBox},
    {"IsInfoBoxOn", "SetInfoBoxOn", kCmdToggleInfoBox},
};

// The refusal for members without a status of their own; BringToTop answers kStatusNotNow instead.
Reply Busy() {
  return Reply::Error(kErrorBusy, "The program takes no changes now (a box is open or commands are locked).");
}

// The work of a member on the program's side of this group; the group's
// members answer with an error where the host serves none.
using WindowsWork = std::function<Reply(DocumentObject&, DocumentHost&, DocumentWindows&, std::vector<Value>&,
                                        const Caller&)>;
MemberWork OnWindows(WindowsWork work) {
  return [work = std::move(work)](DocumentObject& object, DocumentHost& host, std::vector<Value>& a,
                                  const Caller& caller) {
    // Asked on each call, because the host arrives with the call and not when the table is built.
    // The null test comes before the dereference, so the handlers can take the windows by
    // reference.
    DocumentWindows* windows = host.Windows();
    if (!windows) return GroupNotServed();
    return work(object, host, *windows, a, caller);
  };
}

// A member that changes something and gives no value: an error while the
// program takes no changes.
template <typename Change>
Reply ChangingQuietly(const DocumentHost& host, Change change) {
  // Tested before the change runs, so a refused call leaves everything as it was. The change runs
  // before this returns, which lets callers pass lambdas that capture their arguments by
  // reference.
  if (!host.TakesChanges()) return Busy();
  change();
  return Reply::Of({});
}

// Used by both the Visible put and Hide, so both treat the hold alike. The shared routine gets the
// caller's unique name, the wish and the visibility as it stands before the change, and reaches
// the window only through the callback.
void ShowMainWindow(DocumentObject& object, DocumentWindows& windows, bool show, const Caller& caller) {
  ShowMainWindowFor(object.Registry().Holds(), caller.uniqueName, show, windows.MainWindowVisible(),
                    [&windows](bool shown) { windows.ShowMainWindow(shown); });
}

// ShowWindow: the window comes forward shown, so no client keeps it hidden.
void BringForward(DocumentObject& object, DocumentWindows& windows) {
  // GiveBack takes no client name, so the hold ends whichever client calls.
  object.Registry().Holds().GiveBack(Hold::kWindowHidden);
  windows.BringForward();
}

void AddWindowAndMenuMembers(DocumentTableBuilder& table) {
  table.Property("Visible", "b", true,
                 OnWindows([](DocumentObject& object, DocumentHost& host, DocumentWindows& windows,
                              std::vector<Value>& a, const Caller& caller) {
                   // No argument means a read, which is answered even while the program takes no
                   // changes; a put brings the new value in a[0].
                   if (a.empty()) return Reply::Of({windows.MainWindowVisible()});
                   return ChangingQuietly(host, [&] { ShowMainWindow(object, windows, std::get<bool>(a[0]), caller); });
                 }));
  // A put has no lasting effect: read-only.
  table.Property("Application", "o", false,
                 [](DocumentObject& object, DocumentHost&, std::vector<Value>&, const Caller&) {
                   // The path is given only when something is registered there; otherwise the
                   // reply holds an empty path. As this member does not go through OnWindows, it
                   // also answers where the host has no window group.
                   const bool served = !object.Registry().InterfacesAt(kApplicationPath).empty();
                   return Reply::Of({served ? ObjectPath{kApplicationPath} : ObjectPath{}});
                 });
  table.Method("ShowWindow", {},
               OnWindows([](DocumentObject& object, DocumentHost& host, DocumentWindows& windows,
                            std::vector<Value>&, const Caller&) {
                 return ChangingQuietly(host, [&] { BringForward(object, windows); });
               }));
  // Show's argument carries no meaning.
  table.Method("Show", {{"show", "b"}, {"result", "n", true}},
               OnWindows([](DocumentObject& object, DocumentHost& host, DocumentWindows& windows,
                            std::vector<Value>&, const Caller&) {
                 return Changing(host, [&] {
                   // Cleared first, so that the result word read below comes from this call and
                   // not from an earlier one.
                   windows.ClearResult();
                   BringForward(object, windows);
                   return windows.Result();
                 });
               }));
  table.Method("Hide", {{"result", "n", true}},
               OnWindows([](DocumentObject& object, DocumentHost& host, DocumentWindows& windows,
                            std::vector<Value>&, const Caller& caller) {
                 return Changing(host, [&] {
                   windows.ClearResult();
                   ShowMainWindow(object, windows, false, caller);
                   return windows.Result();
                 });
               }));
  table.Method("BringToTop", {{"status", "n", true}},
               OnWindows([](DocumentObject& object, DocumentHost& host, DocumentWindows& windows,
                            std::vector<Value>&, const Caller&) {
                 // A refusal is a normal reply with a status here, not an error, so a client that
                 // checks only for errors will not notice it.
                 if (!host.TakesChanges()) return Reply::Of({kStatusNotNow});
                 windows.ClearResult();
                 BringForward(object, windows);
                 return Reply::Of({kStatusDone});
               }));
  table.Method("DisableMenu", {{"result", "n", true}},
               OnWindows([](DocumentObject& object, DocumentHost& host, DocumentWindows& windows,
                            std::vector<Value>&, const Caller& caller) {
                 return Changing(host, [&] {
                   windows.ClearResult();
                   windows.EnableMenuBar(false, kDriveAutomationLocked);
                   // Taken under the caller's unique name, so the lock is tied to the client that
                   // asked for it. EnableMenu gives the same hold back.
                   object.Registry().Holds().Take(Hold::kMenusLocked, caller.uniqueName);
                   return windows.Result();
                 });
               }));
  table.Method("EnableMenu", {{"result", "n", true}},
               OnWindows([](DocumentObject& object, DocumentHost& host, DocumentWindows& windows,
                            std::vector<Value>&, const Caller&) {
                 return Changing(host, [&] {
                   windows.ClearResult();
                   // The 0 replaces the whole drive mode, which ends the kDriveAutomationLocked
                   // value (2) set by DisableMenu.
                   windows.EnableMenuBar(true, 0);
                   object.Registry().Holds().GiveBack(Hold::kMenusLocked);
                   return windows.Result();
                 });
               }));
  table.Method("InitializeHALV", {{"text", "s"}, {"result", "n", true}},
               OnWindows([](DocumentObject&, DocumentHost& host, DocumentWindows& windows, std::vector<Value>&,
                            const Caller&) {
                 return Changing(host, [&] {
                   windows.ClearResult();
                   // The client's text argument is accepted but not read. PrepareForClient expects
                   // the result word to be cleared already, so it must stay after ClearResult.
                   windows.PrepareForClient();
                   return windows.Result();
                 });
               }));
}

// A switch's getter and setter: the setter posts the toggle once, only when
// the wish differs from what the getter sees.
void AddSwitch(DocumentTableBuilder& table, std::string_view getter, std::string_view setter,
               std::function<bool(DocumentWindows&)> isOn, std::function<void(DocumentWindows&, DocumentHost&, bool)> set) {
  // The functions are captured by copy, because the handlers run after AddSwitch has returned and
  // its parameters are gone.
  table.Method(std::string(getter), {{"on", "b", true}},
               OnWindows([isOn](DocumentObject&, DocumentHost&, DocumentWindows& windows, std::vector<Value>&,
                                const Caller&) { return Reply::Of({isOn(windows)}); }));
  table.Method(std::string(setter), {{"on", "b"}},
               OnWindows([set](DocumentObject&, DocumentHost& host, DocumentWindows& windows, std::vector<Value>& a,
                               const Caller&) {
                 return ChangingQuietly(host, [&] { set(windows, host, std::get<bool>(a[0])); });
               }));
}

// The ruler counts as on only when all three hold, so a ruler window that is visible still reads
// as off in a drawing served to a container.
bool IsRulerOn(DocumentWindows& windows) {
  return windows.ActiveDrawingIs2D() && !windows.ActiveDrawingServesContainer() && windows.RulerVisible();
}

void AddBarMembers(DocumentTableBuilder& table) {
  for (const BarSwitch& bar : kPlainBarSwitches) {
    // Copied out of the row so that the handlers keep the number itself and no reference to the
    // loop variable.
    const std::uint16_t toggle = bar.toggle;
    AddSwitch(
        table, bar.getter, bar.setter, [toggle](DocumentWindows& w) { return w.BarVisible(toggle); },
        [toggle](DocumentWindows& w, DocumentHost&, bool on) {
          // The command flips the bar, so it must not be posted blindly: with the bar visible, a
          // put of TRUE posts nothing and a put of FALSE posts one toggle. Posting on TRUE as well
          // would hide the bar.
          if (on != w.BarVisible(toggle)) w.PostFrameCommand(toggle);
        });
  }
  AddSwitch(
      table, "IsStatusBarOn", "SetStatusBarOn", [](DocumentWindows& w) { return w.StatusBarSwitch(); },
      [](DocumentWindows& w, DocumentHost&, bool on) {
        // Compared with the same switch the getter reads, not with the visibility of the bar's
        // window.
        if (on != w.StatusBarSwitch()) w.PostFrameCommand(kCmdToggleStatusBar);
      });
  AddSwitch(table, "IsRulerOn", "SetRulerOn", IsRulerOn, [](DocumentWindows& w, DocumentHost&, bool on) {
    // Without a 2-D drawing IsRulerOn is false, so without the first test a put of TRUE would post
    // the toggle there.
    if (w.ActiveDrawingIs2D() && on != IsRulerOn(w)) w.PostFrameCommand(kCmdToggleRuler);
  });
  AddSwitch(
      table, "IsScrollBarOn", "SetScrollBarOn", [](DocumentWindows& w) { return w.ScrollBarsOn(); },
      [](DocumentWindows& w, DocumentHost&, bool on) {
        // Goes to the active child view and not through PostFrameCommand like the other switches.
        if (on != w.ScrollBarsOn()) w.ToggleScrollBars();
      });
  AddSwitch(
      table, "IsExtendedInfoBoxOn", "SetExtendedInfoBoxOn",
      [](DocumentWindows& w) { return w.ExpandedInfoBoxVisible(); },
      [](DocumentWindows& w, DocumentHost& host, bool on) {
        // With nothing selected the put is dropped silently: the client gets the same empty reply
        // as after a change.
        if (host.IsAnythingSelected() && on != w.ExpandedInfoBoxVisible()) w.PostFrameCommand(kCmdExpandInfoBox);
      });
}

// The view numbered n (with one view: n = 1 is that view); -1 for none.
int ViewNumbered(const std::vector<DocumentWindows::View>& views, std::int16_t n) {
  if (views.size() == 1) return n == 1 ? 0 : -1;
  // Gives the place in the list, not the number. With views numbered 1 and 3, n = 3 gives 1 and n
  // = 2 gives -1; an empty list also ends at -1. On duplicate numbers the first view wins.
  for (std::size_t i = 0; i < views.size(); ++i)
    if (views[i].number == n) return static_cast<int>(i);
  return -1;
}

void AddViewNameMembers(DocumentTableBuilder& table) {
  table.Method("GetViewName", {{"view", "n"}, {"name", "s", true}},
               OnWindows([](DocumentObject&, DocumentHost&, DocumentWindows& windows, std::vector<Value>& a,
                            const Caller&) {
                 const std::vector<DocumentWindows::View> views = windows.Views();
                 const int at = ViewNumbered(views, std::get<std::int16_t>(a[0]));
                 // An unknown view number gives an empty name, not an error.
                 return Reply::Of({at < 0 ? std::string() : views[static_cast<std::size_t>(at)].name});
               }));
  table.Method("SetViewName", {{"view", "n"}, {"name", "s"}, {"result", "n", true}},
               OnWindows([](DocumentObject&, DocumentHost& host, DocumentWindows& windows, std::vector<Value>& a,
                            const Caller&) {
                 // The return type is spelled out because the bare 0 and 1 would make it int,
                 // while the member's result is a 16-bit "n". Here 0 means no such view and 1
                 // means renamed; the result word is not used.
                 return Changing(host, [&]() -> std::int16_t {
                   const int at = ViewNumbered(windows.Views(), std::get<std::int16_t>(a[0]));
                   if (at < 0) return 0;
                   const std::string& name = std::get<std::string>(a[1]);
                   // The place found in Views() is valid for RenameView only while the order of
                   // the views stays the same, so nothing may come between the two. The limit
                   // counts bytes: 254 ASCII letters followed by a two-byte character make 256
                   // bytes, and the cut falls at 254 so as not to split that character.
                   windows.RenameView(static_cast<std::size_t>(at),
                                      name.substr(0, platform::Utf8PrefixLength(name, kMaxViewNameBytes)));
                   return 1;
                 });
               }));
  table.Method("GetViewIndex", {{"name", "s"}, {"view", "n", true}},
               OnWindows([](DocumentObject&, DocumentHost&, DocumentWindows& windows, std::vector<Value>& a,
                            const Caller&) {
                 const std::vector<DocumentWindows::View> views = windows.Views();
                 const std::string& name = std::get<std::string>(a[0]);
                 // A miss is reported in two ways: 0 with no view or one view, -1 with several.
                 // With "A" as 1 and "B" as 2, "B" gives 2 and "C" gives -1; with "A" alone, "C"
                 // gives 0.
                 std::int16_t number = views.empty() ? 0 : -1;
                 if (views.size() == 1) {
                   number = views[0].name == name ? static_cast<std::int16_t>(views[0].number) : 0;
                 } else {
                   for (const DocumentWindows::View& view : views)
                     if (view.name == name) {
                       number = static_cast<std::int16_t>(view.number);
                       // The first view in the document's order wins when two share a name.
                       break;
                     }
                 }
                 return Reply::Of({number});
               }));
}

}  // namespace

// The span points at a constant table of static lifetime, so callers may keep it.
std::span<const BarSwitch> PlainBarSwitches() { return kPlainBarSwitches; }

// The handlers added here capture no host or window, so the table can be filled before either
// exists.
void AddWindowMembers(DocumentTableBuilder& table) {
  AddWindowAndMenuMembers(table);
  AddBarMembers(table);
  AddViewNameMembers(table);
}

}  // namespace automation
