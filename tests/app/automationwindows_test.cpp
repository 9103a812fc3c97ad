// A client's window, bar and menu members on the running program (its
// windows offscreen, a private bus daemon): a bar switch shows and hides
// the bar itself, a view is renamed, and a client that locked the menus
// and hid the window leaves the program usable and visible again.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/materialbar.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/bus/bus.h"
#include "platform/window/controlbars.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "programonbus.h"
#include "support/pumpuntil.h"
#include "view/halvview.h"

namespace {

using platform::bus::Reply;
using platform::bus::SessionBus;
using platform::bus::Value;

// Acts as an automation client of the running program and checks each answer against the frame,
// view and document objects living in the same process. Method calls go out through CallBy on a
// chosen bus connection, and Result unwraps the reply. Some changes reach the window through
// posted messages, so those tests pump events until the state turns, while changes made during the
// call itself are checked straight after it. SetUp has to succeed before a test body may use the
// frame or window pointers.
constexpr char kApp[] = "Halvorine.Application";
constexpr char kDocumentInterface[] = "Halvorine.Document";
// Value of m_nUILock while a client has the menus disabled; it is back at 0 once that client has
// left.
constexpr std::int32_t kAutomationLocked = 2;

using testsupport::PumpUntil;

class AutomationWindowsTest : public startuptest::ProgramOnBus {
 protected:
  void SetUp() override {
    ProgramOnBus::SetUp();
    // The base may have stopped early, and then there may be no main window to read, so both
    // pointers stay null.
    if (SetUpStopped()) return;
    frame = app->m_pMainWnd;
    window = frame->Window();
    ASSERT_NE(window, nullptr);
  }
  // The connection is a parameter so that a test can call as the fixture's client or as a second
  // one that later leaves.
  Reply CallBy(SessionBus& by, const std::string& member, const std::vector<Value>& arguments = {}) {
    return by.Call(kApp, document, kDocumentInterface, member, arguments);
  }
  // T must be the exact type in the reply, such as std::int16_t rather than int, because std::get
  // does not convert. A failed call is reported with its message and gives T{}, so the test goes
  // on with 0, false or an empty string.
  template <typename T>
  T Result(const Reply& reply) {
    EXPECT_FALSE(reply.Failed()) << reply.errorMessage;
    return reply.Failed() ? T{} : std::get<T>(reply.values.at(0));
  }
  // A bar counts only if the docks both hold it and show it; a null bar or a frame without docks
  // reads as not docked.
  bool Docked(const platform::ControlBarWindow* bar) const {
    return bar && frame->Docks() && frame->Docks()->Holds(*bar) && frame->Docks()->IsVisible(*bar);
  }
  // One disabled popup is enough for false, and a menu bar without popups also gives false, so an
  // empty menu cannot pass as enabled.
  bool MenusEnabled() const {
    for (int position = 0; position < window->PopupCount(); ++position)
      if (!window->IsPopupEnabled(position)) return false;
    return window->PopupCount() > 0;
  }

  CMainFrame* frame = nullptr;
  platform::FrameWindow* window = nullptr;
};

TEST_F(AutomationWindowsTest, ABarSwitchShowsAndHidesTheBarItself) {
  struct Case {
    const char* getter;
    const char* setter;
    const platform::ControlBarWindow* bar;
  };
  const std::vector<Case> cases = {
      {"IsToolbarOn", "SetToolbarOn", frame->m_pMainToolBar},
      {"IsMaterialToolboxOn", "SetMaterialToolboxOn", frame->m_pMaterialToolbox},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.bar, nullptr) << c.setter;
    // The starting state is read, not assumed, so the round trip works whether the bar begins
    // shown or hidden.
    const bool before = Docked(c.bar);
    EXPECT_EQ(Result<bool>(CallBy(*client, c.getter)), before) << c.getter;
    ASSERT_FALSE(CallBy(*client, c.setter, {!before}).Failed());
    // The toggle is posted: the bar changes once the frame has run it.
    ASSERT_TRUE(PumpUntil([&] { return Docked(c.bar) != before; })) << c.setter;
    EXPECT_EQ(Result<bool>(CallBy(*client, c.getter)), !before) << c.getter;
    ASSERT_FALSE(CallBy(*client, c.setter, {!before}).Failed());
    // There is no change to wait for here, so a fixed number of turns gives a wrongly posted
    // toggle the chance to run and flip the bar back.
    for (int turn = 0; turn < 20; ++turn) platform::ProcessPendingEvents();
    EXPECT_EQ(Docked(c.bar), !before) << c.setter << ": a wish that holds posts nothing";
    ASSERT_FALSE(CallBy(*client, c.setter, {before}).Failed());
    ASSERT_TRUE(PumpUntil([&] { return Docked(c.bar) == before; })) << c.setter;
  }
}

// The ruler goes through the drawing's own command, the scroll bars
// through the view's handler at once.
TEST_F(AutomationWindowsTest, TheRulerAndTheScrollBarsOfTheActiveViewFollowTheirSwitches) {
  CHALVView* view = frame->GetActiveChildView();
  ASSERT_NE(view, nullptr);
  ASSERT_NE(frame->GetActiveChildDocument()->m_n2DDrawing, 0);
  const CRulerBar* ruler = view->ParentFrame()->HorizontalRuler();
  ASSERT_NE(ruler, nullptr);
  const bool rulerBefore = ruler->IsVisible();
  EXPECT_EQ(Result<bool>(CallBy(*client, "IsRulerOn")), rulerBefore);
  ASSERT_FALSE(CallBy(*client, "SetRulerOn", {!rulerBefore}).Failed());
  ASSERT_TRUE(PumpUntil([&] { return ruler->IsVisible() != rulerBefore; }));
  EXPECT_EQ(Result<bool>(CallBy(*client, "IsRulerOn")), !rulerBefore);

  const bool barsBefore = view->scrollBarsShown != 0;
  EXPECT_EQ(Result<bool>(CallBy(*client, "IsScrollBarOn")), barsBefore);
  ASSERT_FALSE(CallBy(*client, "SetScrollBarOn", {!barsBefore}).Failed());
  EXPECT_EQ(view->scrollBarsShown != 0, !barsBefore);
  // Setting the same value again must leave the bars as they are; a handler that merely toggled
  // would undo the first call.
  ASSERT_FALSE(CallBy(*client, "SetScrollBarOn", {!barsBefore}).Failed());
  EXPECT_EQ(view->scrollBarsShown != 0, !barsBefore);

  // A client prepared for: the drawings are held for it.
  EXPECT_EQ(Result<std::int16_t>(CallBy(*client, "InitializeHALV", {std::string()})), 0);
  EXPECT_TRUE(app->m_automation.hold);
}

TEST_F(AutomationWindowsTest, TheDrawingsViewIsNamedByItsNumber) {
  CHALVDoc* doc = frame->GetActiveChildDocument();
  ASSERT_NE(doc, nullptr);
  // With a single view, number 1 in the calls below can only mean the front view.
  ASSERT_EQ(doc->Views().size(), 1u);
  CHALVView* view = doc->Views().front();
  EXPECT_EQ(view->windowNumber, 1);
  EXPECT_EQ(Result<std::string>(CallBy(*client, "GetViewName", {std::int16_t{1}})), view->viewName);
  EXPECT_EQ(Result<std::int16_t>(CallBy(*client, "SetViewName", {std::int16_t{1}, std::string("plan")})), 1);
  EXPECT_EQ(view->viewName, "plan");
  EXPECT_TRUE(doc->IsNamedView(view->windowNumber));
  EXPECT_EQ(Result<std::int16_t>(CallBy(*client, "GetViewIndex", {std::string("plan")})), 1);
  // A name that no view carries answers 0, which is distinct from the number 1 of the only view.
  EXPECT_EQ(Result<std::int16_t>(CallBy(*client, "GetViewIndex", {std::string("elsewhere")})), 0);
}

TEST_F(AutomationWindowsTest, AClientThatLockedAndHidTheProgramLeavesItUsableAndVisible) {
  // The window has to be visible first, or the later check that Hide worked would prove nothing.
  window->Show();
  ASSERT_TRUE(MenusEnabled());
  std::string whyNot;
  // A second connection does the locking, so it can be dropped while the fixture's client stays
  // connected for the last check.
  auto leaving = SessionBus::ConnectTo(daemon.Address(), &whyNot);
  ASSERT_TRUE(leaving) << whyNot;
  ASSERT_EQ(Result<std::int16_t>(CallBy(*leaving, "DisableMenu")), 0);
  EXPECT_FALSE(MenusEnabled());
  EXPECT_EQ(app->m_nUILock, kAutomationLocked);
  // The user's menu commands are refused meanwhile: the item cannot be
  // reached, and a command of the menu's origin is blocked.
  const std::vector<std::uint16_t> commands = window->PopupCommands(0);
  ASSERT_FALSE(commands.empty());
  EXPECT_FALSE(window->ChooseMenuItem(commands.front()));
  constexpr std::uint16_t kLineCommand = 10025;
  // No real menu click happens, so the origin is set by hand before asking whether the command is
  // blocked.
  frame->m_routing.inputOrigin = platform::kOriginMenu;
  EXPECT_NE(app->IsCommandBlocked(kLineCommand, 0, nullptr), 0);
  ASSERT_EQ(Result<std::int16_t>(CallBy(*leaving, "Hide")), 0);
  EXPECT_FALSE(window->IsVisible());

  // Nothing calls for the menus or the window to come back: the disconnect alone must bring that
  // about, and it arrives through pumped events.
  leaving->Disconnect();
  EXPECT_TRUE(PumpUntil([&] { return window->IsVisible() && MenusEnabled(); }));
  EXPECT_EQ(app->m_nUILock, 0);
  // Set again after the pumping, so this check asks the same question as the one made under the
  // lock.
  frame->m_routing.inputOrigin = platform::kOriginMenu;
  EXPECT_EQ(app->IsCommandBlocked(kLineCommand, 0, nullptr), 0);
  // The one that stays reads the window shown again.
  EXPECT_TRUE(Result<bool>(client->GetProperty(kApp, document, kDocumentInterface, "Visible")));
}

}  // namespace
