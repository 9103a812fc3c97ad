// A drawing's window, bar and menu members through a client on a private
// bus: the bar switches post their toggles once, the ruler and the
// expanded Info box only where they apply, the view names, the window and
// the menus, everything that changes refused while the program takes no
// changes, and a client's locks undone when it leaves the bus.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "automation/documentobject.h"
#include "automation/documentwindows.h"
#include "automation/objectregistry.h"
#include "platform/bus/bus.h"
#include "busfixture.h"

namespace {

using automation::ClientHolds;
using automation::DocumentObject;
using automation::DocumentWindows;
using platform::bus::Caller;
using platform::bus::ObjectPath;
using platform::bus::Reply;
using platform::bus::SessionBus;
using platform::bus::Value;

constexpr char kDocumentInterface[] = "Halvorine.Document";
// Comes back as the int16 result of an ordinary reply, so a refused Hide or Show does not fail the
// call itself.
constexpr std::int16_t kRefused = -1;
constexpr std::int16_t kNotNow = 60;
constexpr std::int32_t kMacroDriving = 1;

// The program's side: bars shown by their toggles, which act as soon as
// they are posted (as the frame's handler does when the post arrives).
class FakeWindows : public DocumentWindows {
 public:
  bool MainWindowVisible() override { return visible; }
  // Logs even a call that changes nothing, so an empty log shows that the window was not asked at
  // all, not just that it stayed as it was.
  void ShowMainWindow(bool show) override {
    visible = show;
    said.push_back(show ? "show" : "hide");
  }
  // Leaves another word than ShowMainWindow although both end with a visible window, so the log
  // tells which way it was shown.
  void BringForward() override {
    visible = true;
    said.push_back("forward");
  }
  void EnableMenuBar(bool enable, std::int32_t mode) override {
    menuEnabled = enable;
    driveMode = mode;
  }
  bool BarVisible(std::uint16_t toggle) override { return shownBars.count(toggle) > 0; }
  bool StatusBarSwitch() override { return statusBar; }
  // Logs the command first, then flips the state it stands for. Three commands have flags of their
  // own; any other counts as a bar's toggle: erase returns 0 while the bar is absent, so the first
  // post inserts it and the second removes it. Acting at once matters, since the next setter call
  // is compared with the new state.
  void PostFrameCommand(std::uint16_t command) override {
    posted.push_back(command);
    if (command == automation::kCmdToggleStatusBar) statusBar = !statusBar;
    else if (command == automation::kCmdToggleRuler) ruler = !ruler;
    else if (command == automation::kCmdExpandInfoBox) expanded = !expanded;
    else if (!shownBars.erase(command)) shownBars.insert(command);
  }
  bool ActiveDrawingIs2D() override { return twoD; }
  bool ActiveDrawingServesContainer() override { return servesContainer; }
  bool RulerVisible() override { return ruler; }
  bool ScrollBarsOn() override { return scrollBars; }
  void ToggleScrollBars() override {
    scrollBars = !scrollBars;
    ++scrollToggles;
  }
  bool ExpandedInfoBoxVisible() override { return expanded; }
  std::vector<View> Views() override { return views; }
  // Takes a position in the list, not a view number, and marks the number found there: index 1 of
  // the default views marks 2. A position past the end makes at() throw.
  void RenameView(std::size_t index, const std::string& name) override {
    views.at(index).name = name;
    marked.insert(views.at(index).number);
  }
  // Because result starts at 7, a 0 from a member that reports it shows that this ran first.
  void ClearResult() override { result = 0; }
  std::int16_t Result() override { return result; }
  void PrepareForClient() override { said.push_back("prepare"); }

  bool visible = true;
  bool menuEnabled = true;
  std::int32_t driveMode = 0;
  std::set<std::uint16_t> shownBars;
  bool statusBar = true;
  bool twoD = true;
  bool servesContainer = false;
  bool ruler = false;
  bool scrollBars = true;
  int scrollToggles = 0;
  bool expanded = false;
  std::vector<View> views{{1, "main"}, {2, "front"}, {3, "top"}};
  std::set<std::int32_t> marked;
  std::int16_t result = 7;  // what an earlier member left
  std::vector<std::uint16_t> posted;
  std::vector<std::string> said;
};

// Has no members to call. It is only registered as a client's helper, so that its removal shows
// when the registry has dealt with that client's departure.
class Marker : public automation::AutomationObject {
 public:
  const platform::bus::Interface& DispatchInterface() const override {
    static const platform::bus::Interface kInterface{"Halvorine.AutoValue", {}};
    return kInterface;
  }
  Reply Invoke(int, platform::bus::Access, std::vector<Value>&, const Caller&) override { return Reply::Of({}); }
};

class WindowsHost : public automation::DocumentHost {
 public:
  bool TakesChanges() const override { return takesChanges; }
  std::int16_t RunAutomationCommand(std::uint16_t, automation::CommandParameters*) override { return 0; }
  std::unique_ptr<automation::CommandParameters> MakeParameters() override { return nullptr; }
  std::uint16_t CommandIdFromName(const std::string&) override { return 0; }
  Reply NewAutoParameter(const Caller&) override { return Reply::Of({ObjectPath{}}); }
  std::int16_t SetPoint(double, double, double) override { return 0; }
  std::int16_t EnteredPointCount() override { return 0; }
  std::int32_t EntityCount() override { return 0; }
  bool IsModified() override { return false; }
  bool IsAnythingSelected() override { return selected; }
  std::int32_t SelectedCount() override { return selected ? 1 : 0; }
  std::int16_t ClearSelection() override { return 0; }
  DocumentWindows* Windows() override { return &windows; }

  bool takesChanges = true;
  bool selected = false;
  FakeWindows windows;
};

class DocumentWindowsTest : public automationtest::ServerAndClient {
 protected:
  void SetUp() override {
    ServerAndClient::SetUp();
    // A skip or a fatal failure in the base's SetUp only returns from that function, so without
    // this check the lines below would go on with a server that may not be there.
    if (IsSkipped() || HasFatalFailure()) return;
    documentPath = registry.AddDocument(document);
    // The undo also sets the mode back to 0, so a departed client leaves neither a disabled menu
    // bar nor its lock mode behind. Both undos and the departure handler are in place before
    // Serve.
    registry.Holds().SetUndo(ClientHolds::Hold::kMenusLocked, [this] { host.windows.EnableMenuBar(true, 0); });
    registry.Holds().SetUndo(ClientHolds::Hold::kWindowHidden, [this] { host.windows.ShowMainWindow(true); });
    server->OnCallerGone([this](const std::string& name) { registry.ClientGone(name); });
    Serve();
  }
  Reply Call(const std::string& member, const std::vector<Value>& arguments = {}) {
    return CallBy(*client, member, arguments);
  }
  // Takes the connection as an argument because a hold belongs to the client that called; the last
  // two tests act as more than one client.
  Reply CallBy(SessionBus& by, const std::string& member, const std::vector<Value>& arguments = {}) {
    return by.Call(server->UniqueName(), documentPath, kDocumentInterface, member, arguments);
  }
  // A failed reply is recorded without stopping the test and yields T{}, so a later comparison may
  // fail as well. T must be the exact type the value holds, as std::get throws for another.
  template <typename T>
  T Result(const Reply& reply) {
    EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
    return reply.Failed() ? T{} : std::get<T>(reply.values.at(0));
  }
  bool IsOn(const std::string& getter) { return Result<bool>(Call(getter)); }

  // Declared before document, which is built from it; members are destroyed in reverse order, so
  // the host outlives the object that calls it.
  WindowsHost host;
  DocumentObject document{host, registry};
  std::string documentPath;
};

TEST_F(DocumentWindowsTest, EveryBarSwitchPostsItsToggleOnceAndOnlyWhenTheWishDiffers) {
  struct Case {
    std::string getter, setter;
    std::uint16_t toggle;
  };
  std::vector<Case> cases;
  for (const automation::BarSwitch& bar : automation::PlainBarSwitches())
    cases.push_back({std::string(bar.getter), std::string(bar.setter), bar.toggle});
  // Keeps the loop below from passing on an empty or shortened table; a new plain bar switch has
  // to be counted here too.
  EXPECT_EQ(cases.size(), 9u);
  for (const Case& c : cases) {
    host.windows.posted.clear();
    // A missing bar counts as hidden: off does nothing, on posts once.
    EXPECT_FALSE(IsOn(c.getter)) << c.getter;
    ASSERT_FALSE(Call(c.setter, {false}).Failed()) << c.setter;
    EXPECT_TRUE(host.windows.posted.empty()) << c.setter;
    ASSERT_FALSE(Call(c.setter, {true}).Failed());
    // The repeat must post nothing: the fake has already shown the bar, so wish and state agree
    // and posted still holds one toggle.
    ASSERT_FALSE(Call(c.setter, {true}).Failed());
    EXPECT_EQ(host.windows.posted, std::vector<std::uint16_t>{c.toggle}) << c.setter;
    EXPECT_TRUE(IsOn(c.getter)) << c.getter;
    ASSERT_FALSE(Call(c.setter, {false}).Failed());
    EXPECT_EQ(host.windows.posted, (std::vector<std::uint16_t>{c.toggle, c.toggle})) << c.setter;
  }

  // The status bar goes by the frame's own switch.
  host.windows.posted.clear();
  EXPECT_TRUE(IsOn("IsStatusBarOn"));
  // The bar starts on, so only one of these three calls differs from the state: true matches, the
  // first false posts, the second false matches again.
  ASSERT_FALSE(Call("SetStatusBarOn", {true}).Failed());
  ASSERT_FALSE(Call("SetStatusBarOn", {false}).Failed());
  ASSERT_FALSE(Call("SetStatusBarOn", {false}).Failed());
  EXPECT_EQ(host.windows.posted, std::vector<std::uint16_t>{automation::kCmdToggleStatusBar});
  EXPECT_FALSE(IsOn("IsStatusBarOn"));

  // A view's scroll bars are toggled at once, not posted.
  host.windows.posted.clear();
  ASSERT_FALSE(Call("SetScrollBarOn", {true}).Failed());
  ASSERT_FALSE(Call("SetScrollBarOn", {false}).Failed());
  ASSERT_FALSE(Call("SetScrollBarOn", {false}).Failed());
  EXPECT_EQ(host.windows.scrollToggles, 1);
  EXPECT_FALSE(IsOn("IsScrollBarOn"));
  EXPECT_TRUE(host.windows.posted.empty());
}

TEST_F(DocumentWindowsTest, TheRulerIsA2DDrawingsAndTheExpandedInfoBoxNeedsASelection) {
  // A 3-D drawing has no ruler: it reads off and is never toggled.
  host.windows.twoD = false;
  // The flag is set on purpose, so the off reading below can come only from the drawing being 3-D.
  host.windows.ruler = true;
  EXPECT_FALSE(IsOn("IsRulerOn"));
  ASSERT_FALSE(Call("SetRulerOn", {true}).Failed());
  ASSERT_FALSE(Call("SetRulerOn", {false}).Failed());
  EXPECT_TRUE(host.windows.posted.empty());
  // A drawing served to a container reads off too.
  host.windows.twoD = true;
  host.windows.servesContainer = true;
  EXPECT_FALSE(IsOn("IsRulerOn"));
  host.windows.servesContainer = false;
  EXPECT_TRUE(IsOn("IsRulerOn"));
  ASSERT_FALSE(Call("SetRulerOn", {false}).Failed());
  ASSERT_FALSE(Call("SetRulerOn", {false}).Failed());
  EXPECT_EQ(host.windows.posted, std::vector<std::uint16_t>{automation::kCmdToggleRuler});
  EXPECT_FALSE(IsOn("IsRulerOn"));

  host.windows.posted.clear();
  ASSERT_FALSE(Call("SetExtendedInfoBoxOn", {true}).Failed());
  EXPECT_TRUE(host.windows.posted.empty());  // nothing selected
  host.selected = true;
  ASSERT_FALSE(Call("SetExtendedInfoBoxOn", {true}).Failed());
  ASSERT_FALSE(Call("SetExtendedInfoBoxOn", {true}).Failed());
  EXPECT_EQ(host.windows.posted, std::vector<std::uint16_t>{automation::kCmdExpandInfoBox});
  EXPECT_TRUE(IsOn("IsExtendedInfoBoxOn"));
}

TEST_F(DocumentWindowsTest, ViewsAreNamedAndFoundByTheirNumbers) {
  // The number is what the client passes, which need not be a view's own number; the single-view
  // rows use 5 to keep the two apart.
  struct Case {
    const char* what;
    std::vector<DocumentWindows::View> views;
    std::int16_t number;
    const char* nameBefore;
    std::int16_t renamed;    // SetViewName's result
    std::int16_t indexOfNew;  // GetViewIndex of the new name afterwards
    std::int16_t indexOfNone;
  };
  // A lone view answers to 1 whatever its own number, so in the third row 1 renames view 5 and the
  // lookup then gives 5. An unknown name gives -1 among several views, but 0 with one view or
  // none.
  const std::vector<Case> cases = {
      {"three views, the second", {{1, "main"}, {2, "front"}, {3, "top"}}, 2, "front", 1, 2, -1},
      {"three views, no such number", {{1, "main"}, {2, "front"}, {3, "top"}}, 4, "", 0, -1, -1},
      {"one view answers to 1", {{5, "main"}}, 1, "main", 1, 5, 0},
      {"one view and another number", {{5, "main"}}, 2, "", 0, 0, 0},
      {"no views", {}, 1, "", 0, 0, 0},
  };
  for (const Case& c : cases) {
    host.windows.views = c.views;
    host.windows.marked.clear();
    EXPECT_EQ(Result<std::string>(Call("GetViewName", {c.number})), c.nameBefore) << c.what;
    EXPECT_EQ(Result<std::int16_t>(Call("SetViewName", {c.number, std::string("plan")})), c.renamed) << c.what;
    EXPECT_EQ(Result<std::int16_t>(Call("GetViewIndex", {std::string("plan")})), c.indexOfNew) << c.what;
    EXPECT_EQ(Result<std::int16_t>(Call("GetViewIndex", {std::string("nowhere")})), c.indexOfNone) << c.what;
    EXPECT_EQ(host.windows.marked.size(), c.renamed ? 1u : 0u) << c.what;
    if (c.renamed) EXPECT_EQ(Result<std::string>(Call("GetViewName", {c.number})), "plan") << c.what;
  }
  // Only the view named changes; the marks follow the view's own number.
  host.windows.views = {{1, "main"}, {2, "front"}, {3, "top"}};
  host.windows.marked.clear();
  ASSERT_EQ(Result<std::int16_t>(Call("SetViewName", {std::int16_t{2}, std::string("elevation")})), 1);
  EXPECT_EQ(host.windows.views[0].name, "main");
  EXPECT_EQ(host.windows.views[1].name, "elevation");
  EXPECT_EQ(host.windows.views[2].name, "top");
  EXPECT_EQ(host.windows.marked, std::set<std::int32_t>{2});
  // A long name is cut between two characters.
  std::string longName(automation::kMaxViewNameBytes - 1, 'a');
  // Each added character takes two UTF-8 bytes, so the first one straddles the limit: it would end
  // at kMaxViewNameBytes + 1. It has to be dropped whole, which leaves kMaxViewNameBytes - 1 bytes
  // and no half character at the end.
  longName += "\xc3\xa9\xc3\xa9";
  ASSERT_EQ(Result<std::int16_t>(Call("SetViewName", {std::int16_t{3}, longName})), 1);
  EXPECT_EQ(host.windows.views[2].name, std::string(automation::kMaxViewNameBytes - 1, 'a'));
}

TEST_F(DocumentWindowsTest, TheWindowAndTheMenusFollowTheClient) {
  EXPECT_TRUE(Result<bool>(client->GetProperty(server->UniqueName(), documentPath, kDocumentInterface, "Visible")));
  // A put equal to the window's state does nothing.
  ASSERT_FALSE(client->SetProperty(server->UniqueName(), documentPath, kDocumentInterface, "Visible", true).Failed());
  EXPECT_TRUE(host.windows.said.empty());
  ASSERT_FALSE(client->SetProperty(server->UniqueName(), documentPath, kDocumentInterface, "Visible", false).Failed());
  EXPECT_FALSE(host.windows.visible);
  ASSERT_FALSE(Call("ShowWindow").Failed());
  EXPECT_TRUE(host.windows.visible);
  EXPECT_EQ(Result<std::int16_t>(Call("Hide")), 0);  // the result word cleared
  EXPECT_FALSE(host.windows.visible);
  // Show brings the window forward even when given false; the argument does not hide it, as the
  // fourth log entry below confirms.
  EXPECT_EQ(Result<std::int16_t>(Call("Show", {false})), 0);
  EXPECT_EQ(Result<std::int16_t>(Call("BringToTop")), 0);
  // In order: Visible put to false, ShowWindow, Hide, Show, BringToTop. The put of true at the
  // start left no entry.
  EXPECT_EQ(host.windows.said, (std::vector<std::string>{"hide", "forward", "hide", "forward", "forward"}));

  // The menus lock for automation and unlock, the macro bit with them.
  host.windows.driveMode = kMacroDriving;
  EXPECT_EQ(Result<std::int16_t>(Call("DisableMenu")), 0);
  EXPECT_FALSE(host.windows.menuEnabled);
  EXPECT_EQ(host.windows.driveMode, automation::kDriveAutomationLocked);
  EXPECT_EQ(Result<std::int16_t>(Call("EnableMenu")), 0);
  EXPECT_TRUE(host.windows.menuEnabled);
  EXPECT_EQ(host.windows.driveMode, 0);

  EXPECT_EQ(Result<std::int16_t>(Call("InitializeHALV", {std::string("anything")})), 0);
  EXPECT_EQ(host.windows.said.back(), "prepare");
  // The drawing names the application object while one is served.
  EXPECT_EQ(Result<ObjectPath>(client->GetProperty(server->UniqueName(), documentPath, kDocumentInterface,
                                                   "Application")),
            ObjectPath{});
}

TEST_F(DocumentWindowsTest, WhatChangesIsRefusedWhileTheProgramTakesNoChangesAndReadsAreServed) {
  host.takesChanges = false;
  // Without a selection the Info box setter would post nothing anyway, so one is made to be sure
  // that the refusal is what stops it.
  host.selected = true;
  for (const char* member : {"Hide", "Show", "DisableMenu", "EnableMenu", "InitializeHALV", "SetViewName"}) {
    // Each member gets arguments that fit it, so that -1 means the refusal and not a complaint
    // about the call.
    std::vector<Value> arguments;
    if (std::string(member) == "Show") arguments = {true};
    if (std::string(member) == "InitializeHALV") arguments = {std::string()};
    if (std::string(member) == "SetViewName") arguments = {std::int16_t{1}, std::string("x")};
    EXPECT_EQ(Result<std::int16_t>(Call(member, arguments)), kRefused) << member;
  }
  EXPECT_EQ(Result<std::int16_t>(Call("BringToTop")), kNotNow);
  // ShowWindow, the Visible put and the bar setters report the refusal as a failed call instead of
  // a result number.
  EXPECT_TRUE(Call("ShowWindow").Failed());
  EXPECT_TRUE(client->SetProperty(server->UniqueName(), documentPath, kDocumentInterface, "Visible", false).Failed());
  for (const automation::BarSwitch& bar : automation::PlainBarSwitches())
    EXPECT_TRUE(Call(std::string(bar.setter), {true}).Failed()) << bar.setter;
  // The ruler is already off here, so false would change nothing, yet the call must fail all the
  // same: the refusal does not depend on the wish differing from the state.
  for (const char* setter : {"SetStatusBarOn", "SetRulerOn", "SetScrollBarOn", "SetExtendedInfoBoxOn"})
    EXPECT_TRUE(Call(setter, {false}).Failed()) << setter;
  EXPECT_TRUE(host.windows.posted.empty());
  EXPECT_TRUE(host.windows.said.empty());
  EXPECT_EQ(host.windows.scrollToggles, 0);
  EXPECT_TRUE(host.windows.menuEnabled);
  EXPECT_TRUE(host.windows.visible);
  EXPECT_TRUE(host.windows.marked.empty());
  // Reads go on.
  EXPECT_TRUE(IsOn("IsStatusBarOn"));
  EXPECT_EQ(Result<std::string>(Call("GetViewName", {std::int16_t{2}})), "front");
  EXPECT_EQ(Result<std::int16_t>(Call("GetViewIndex", {std::string("top")})), 3);
}

TEST_F(DocumentWindowsTest, AClientThatLeavesGivesBackTheMenusAndTheWindow) {
  std::string whyNot;
  auto leaving = SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(leaving) << whyNot;
  ASSERT_EQ(Result<std::int16_t>(CallBy(*leaving, "DisableMenu")), 0);
  ASSERT_EQ(Result<std::int16_t>(CallBy(*leaving, "Hide")), 0);
  ASSERT_FALSE(host.windows.menuEnabled);
  ASSERT_FALSE(host.windows.visible);
  // Another client that only reads keeps nothing when it goes.
  EXPECT_FALSE(IsOn("IsToolbarOn"));
  leaving->Disconnect();
  // The departure reaches the server over the bus, so the undo comes some time after Disconnect
  // and has to be pumped for.
  EXPECT_TRUE(automationtest::PumpUntil([&] { return host.windows.menuEnabled && host.windows.visible; }));
  EXPECT_EQ(host.windows.driveMode, 0);
  EXPECT_TRUE(registry.Holds().Holder(ClientHolds::Hold::kMenusLocked).empty());
}

TEST_F(DocumentWindowsTest, AHoldGivenBackOrTakenOverIsNotUndoneByTheClientThatLeaves) {
  std::string whyNot;
  auto first = SessionBus::ConnectTo(daemon.Address(), &whyNot);
  auto second = SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(first && second) << whyNot;
  // The first hides the window and locks the menus; the second shows the
  // window again and locks the menus itself.
  ASSERT_EQ(Result<std::int16_t>(CallBy(*first, "Hide")), 0);
  ASSERT_EQ(Result<std::int16_t>(CallBy(*first, "DisableMenu")), 0);
  // Showing the window ends the first client's hold on it. The DisableMenu and Hide that follow
  // make the second the holder of both, although the menus were locked already.
  ASSERT_FALSE(CallBy(*second, "ShowWindow").Failed());
  ASSERT_EQ(Result<std::int16_t>(CallBy(*second, "DisableMenu")), 0);
  ASSERT_EQ(Result<std::int16_t>(CallBy(*second, "Hide")), 0);
  // A helper object of the first tells when its leaving has been handled.
  registry.AddHelper(std::make_unique<Marker>(), first->UniqueName());
  first->Disconnect();
  // An undo that must not happen cannot be waited for, so the test waits for the helper to go and
  // only then looks at the menus and the window.
  ASSERT_TRUE(automationtest::PumpUntil([&] { return registry.HelperCount(first->UniqueName()) == 0; }));
  // The second's holds stand until it goes too.
  EXPECT_FALSE(host.windows.menuEnabled);
  EXPECT_FALSE(host.windows.visible);
  second->Disconnect();
  // Both undos run now, which shows that the holds had passed to the second client and were not
  // lost with the first.
  EXPECT_TRUE(automationtest::PumpUntil([&] { return host.windows.menuEnabled && host.windows.visible; }));
}

}  // namespace
