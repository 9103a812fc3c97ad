/*
 * Exercises the option box of a running command in its two forms, a floating box whose place is
 * kept in the settings and a strip laid over the main toolbar. The fixture loads and shows a
 * frame, gives it a document with a command under way and a view, and puts the box into the
 * document's first option slot. Most tests then create the box, click its buttons or move a
 * window, let the queued events through and compare rectangles, flags and the stored place. The
 * arithmetic that pulls a box back onto the screen is tested alone, without a window.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/mainframe.h"
#include "frame/toolbarbase.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/framemenubar.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kPlainTemplate = 7999;  // one field, OK and Cancel
constexpr std::uint16_t kStripTemplate = 8006;  // a one-line strip without a caption
constexpr std::uint16_t kCmdEscape = 10070;
constexpr std::uint16_t kRunningCommand = 10068;
// A strip over the toolbar lies this much lower and wider on each side.
constexpr int kOverhang = 2;

// A box of the base alone; its exchange tries the readout meanwhile.
class PlainBox : public CCommandOptionDialog {
 public:
  PlainBox() : CCommandOptionDialog(kPlainTemplate) {}
  // Starts at -1 so that a readout that was never tried cannot pass for the expected 0.
  int readoutDuringExchange = -1;
  bool flagDuringExchange = false;

 protected:
  // Called from within UpdateData, the one moment when the application's exchange flag is up. The
  // readout is tried from here because afterwards the flag is down again.
  bool DoDataExchange(bool) override {
    CHALVApp* app = HalvApp();
    flagDuringExchange = app->m_bOptionExchangeInProgress;
    readoutDuringExchange = app->ReadCommandOptions(app->GetCurrentDocument(), kRunningCommand, nullptr, nullptr,
                                                    kInputStageQuery, nullptr, nullptr);
    return true;
  }
};

// The WM_COMMANDs a window is sent.
class CommandRecorder : public platform::MessageTarget {
 public:
  explicit CommandRecorder(platform::MessageLoop& loop) : MessageTarget(loop) {}
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) override {
    if (message == platform::kWmCommand) sent.push_back(platform::CommandIdOf(wParam));
    return 0;
  }
  std::vector<std::uint16_t> sent;
};

class CommandOptionDialogTest : public ::testing::Test {
 protected:
  CommandOptionDialogTest() : view(&doc) {}
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    frame().SetUserStoreFile(scoped.settingsDir.path() + "/user.ini");
    ASSERT_TRUE(frame().LoadFrame());
    frame().Window()->Show();
    doc.ResetDocument();
    // The same id that PlainBox passes to the readout.
    doc.StartCommandEntry(kRunningCommand, 0);
    doc.AddView(&view);
    frame().SetActiveChildDocument(&doc);
    frame().SetActiveChildView(&view);
    doc.m_engine.optionBoxes[0] = &box;
  }
  // box and view are declared after doc and the frame and so are destroyed before them; the slot
  // and the frame's pointers are cleared while both still exist.
  void TearDown() override {
    doc.m_engine.optionBoxes[0] = nullptr;
    frame().SetActiveChildView(nullptr);
    frame().SetActiveChildDocument(nullptr);
  }
  CMainFrame& frame() { return scoped.frame; }
  // The form has to be chosen before Create. A new box starts as a strip, which the tests that
  // call Create directly rely on.
  bool CreateFloating() {
    box.stripForm = false;
    return box.Create(kPlainTemplate);
  }
  static int StoredLeft() { return ReadIniInt(kCommandDialogSection, kCommandDialogLeftKey, kUnset); }
  static int StoredTop() { return ReadIniInt(kCommandDialogSection, kCommandDialogTopKey, kUnset); }
  static void Store(int left, int top) {
    WriteIniInt(kCommandDialogSection, kCommandDialogLeftKey, left);
    WriteIniInt(kCommandDialogSection, kCommandDialogTopKey, top);
  }
  // Stands for a missing key. No test expects this place, so an unwritten value cannot match by
  // chance.
  static constexpr int kUnset = -12345;

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  CHALVView view;
  PlainBox box;
};

// For a box 300 wide, -500 puts the right edge at -200, so left becomes 0, while -250 leaves 50
// pixels showing and is kept. On the other side 1019 is too close to 1024 and becomes 1024 - 300 =
// 724, but 1014 stays. Downwards 758 becomes 768 - 100 = 668, and 748 stays.
TEST(FloatingBoxPlaceTest, APlaceOffTheScreenIsPulledBack) {
  constexpr int kScreenWidth = 1024;
  constexpr int kScreenHeight = 768;
  constexpr int kWidth = 300;
  constexpr int kHeight = 100;
  struct Case {
    FloatingBoxPlace stored;
    FloatingBoxPlace placed;
  } cases[] = {
      {{-500, 50}, {0, 50}},                                     // right edge left of 20 px
      {{-250, 50}, {-250, 50}},                                  // 50 px still show
      {{kScreenWidth - 5, 50}, {kScreenWidth - kWidth, 50}},     // left edge 5 px from the right
      {{kScreenWidth - 10, 50}, {kScreenWidth - 10, 50}},        // 10 px from the right still counts
      {{100, -30}, {100, 0}},                                    // above the top
      {{100, kScreenHeight - 10}, {100, kScreenHeight - kHeight}},  // below the bottom
      {{100, kScreenHeight - 20}, {100, kScreenHeight - 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.stored.left << "," << c.stored.top);
    const FloatingBoxPlace placed = KeepFloatingBoxOnScreen(c.stored, kWidth, kHeight, kScreenWidth, kScreenHeight);
    EXPECT_EQ(placed.left, c.placed.left);
    EXPECT_EQ(placed.top, c.placed.top);
  }
}

TEST_F(CommandOptionDialogTest, AFloatingBoxReopensWhereItWasAndStaysOnTheScreen) {
  const platform::Rect screen = platform::ScreenRect();
  struct Case {
    int storedLeft;
    bool keepsLeft;
  } cases[] = {{120, true}, {-500, false}, {screen.right - 5, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.storedLeft);
    Store(c.storedLeft, 90);
    // The box is not destroyed between rounds, so Create also has to work on a box that already
    // has a window.
    ASSERT_TRUE(CreateFloating());
    const platform::Rect placed = box.Window()->WindowRect();
    // The window's frame is not known before it first shows: the client
    // width stands for the window's.
    const int width = box.Window()->ClientWidth();
    const int expectedLeft = c.keepsLeft ? c.storedLeft : c.storedLeft < 0 ? 0 : screen.Width() - width;
    EXPECT_EQ(placed.left, expectedLeft);
    EXPECT_EQ(placed.top, 90);
    EXPECT_EQ(box.rememberedLeft, expectedLeft);
    // The corrected place is written back too, so the settings do not keep the one off the screen.
    EXPECT_EQ(StoredLeft(), expectedLeft);
    EXPECT_EQ(StoredTop(), 90);
    EXPECT_TRUE(box.Window()->IsVisible());
  }
}

// Without a stored place the box opens at the client area's left edge just
// below the menu bar, so no menu title is covered.
TEST_F(CommandOptionDialogTest, WithoutAStoredPlaceTheBoxOpensBelowTheFramesMenuBar) {
  ASSERT_TRUE(CreateFloating());
  const int menuBar = platform::MenuBarHeight(*frame().Window());
  EXPECT_GT(menuBar, 0);
  // The menu bar's height serves as the client y coordinate. The stored values checked below show
  // that Create writes the place at once, without the box being moved.
  const platform::ScreenPoint origin = frame().Window()->ClientToScreen(0, menuBar);
  EXPECT_EQ(box.Window()->WindowRect().left, origin.x);
  EXPECT_EQ(StoredLeft(), origin.x);
  EXPECT_EQ(StoredTop(), origin.y);
}

// The strip lies over the main toolbar, 2 pixels lower and 2 wider on each
// side of the frame's whole width (the toolbar's row, past the toolboxes at
// the sides) and as high as the bar; with the toolbar hidden it spans the
// top of the drawing area at its own height.
TEST_F(CommandOptionDialogTest, TheStripLiesOverTheToolbarOrAtTheTopOfTheDrawingArea) {
  ASSERT_NE(frame().m_pMainToolBar, nullptr) << "the frame makes its toolbar with its window";
  const CHVToolBar& bar = *frame().m_pMainToolBar;
  for (const bool toolbarShown : {true, false}) {
    SCOPED_TRACE(toolbarShown);
    // A marker for the floating place, which would change if the strip stored its own.
    Store(7, 7);
    frame().m_barShown.toolBar = toolbarShown;
    frame().m_pMainToolBar->Show(toolbarShown);
    // The bar's state and the layout have to be settled before Create, as the strip is placed by
    // the toolbar or by the drawing area.
    frame().Window()->RecalcLayout();
    ASSERT_TRUE(box.Create(kStripTemplate));
    const platform::Rect client = frame().Window()->MdiClientRect();
    const platform::ScreenPoint origin = frame().Window()->ClientToScreen(client.left, client.top);
    const platform::Rect placed = box.Window()->WindowRect();
    if (toolbarShown) {
      const platform::ScreenPoint barTop = bar.ClientToScreen(0, 0);
      const platform::Rect whole = frame().Window()->ClientRect();
      const platform::ScreenPoint frameOrigin = frame().Window()->ClientToScreen(whole.left, whole.top);
      EXPECT_EQ(placed.left, frameOrigin.x - kOverhang);
      EXPECT_EQ(placed.top, barTop.y + kOverhang);
      // A frame 800 wide gives a strip of 800 + 2 * 2 = 804 that starts 2 pixels left of the
      // frame.
      EXPECT_EQ(placed.Width(), whole.Width() + 2 * kOverhang);
      EXPECT_EQ(placed.Height(), bar.ClientHeight());
      EXPECT_LT(placed.top, origin.y) << "above the drawing area";
    } else {
      EXPECT_EQ(placed.left, origin.x);
      EXPECT_EQ(placed.top, origin.y);
      EXPECT_EQ(placed.Width(), client.Width());
    }
    EXPECT_TRUE(box.Window()->IsVisible());
    // The strip leaves the floating place alone.
    EXPECT_EQ(StoredLeft(), 7);
    box.DestroyWindow();
  }
  frame().m_barShown.toolBar = true;
}

TEST_F(CommandOptionDialogTest, TheStripFollowsTheFrame) {
  ASSERT_TRUE(box.Create(kStripTemplate));
  platform::WindowPlacement placement = frame().Window()->GetPlacement();
  // Left and right move together, so the frame shifts by 40 at the same width and loses 30 in
  // height. The strip was created before this and has to go along.
  placement.normal.left += 40;
  placement.normal.right += 40;
  placement.normal.bottom -= 30;
  frame().Window()->SetPlacement(placement);
  // The frame's move and size messages come through the queue.
  platform::ProcessPendingEvents();
  platform::Message m;
  // The guard ends the drain after 100 messages, so messages that keep bringing new ones cannot
  // hang the test.
  for (int guard = 0; guard < 100 && scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
    scoped.app.m_messageLoop.DispatchMessage(m);
  const platform::Rect whole = frame().Window()->ClientRect();
  const platform::ScreenPoint origin = frame().Window()->ClientToScreen(whole.left, whole.top);
  // Over the toolbar: 2 pixels wider on each side of the frame's width.
  EXPECT_EQ(box.Window()->WindowRect().left, origin.x - kOverhang);
  EXPECT_EQ(box.Window()->WindowRect().Width(), whole.Width() + 2 * kOverhang);
}

TEST_F(CommandOptionDialogTest, TheFloatingFormShowsAsTheCommandEntrySays) {
  // A value of 0 in the command entry keeps the floating box hidden: Create succeeds and the
  // window exists, but it is not shown.
  doc.SetCommandStackValue(0);
  ASSERT_TRUE(CreateFloating());
  EXPECT_TRUE(box.hasWindow);
  EXPECT_FALSE(box.windowShown);
  EXPECT_FALSE(box.Window()->IsVisible());
  // The strip always shows.
  box.stripForm = true;
  ASSERT_TRUE(box.Create(kPlainTemplate));
  EXPECT_TRUE(box.Window()->IsVisible());
}

TEST_F(CommandOptionDialogTest, AMissingTemplateFailsTheCreation) {
  constexpr std::uint16_t kNoSuchTemplate = 1;
  // A failed Create must leave nothing half made: no window, and hasWindow still false.
  EXPECT_FALSE(box.Create(kNoSuchTemplate));
  EXPECT_FALSE(box.hasWindow);
  EXPECT_EQ(box.Window(), nullptr);
}

TEST_F(CommandOptionDialogTest, EnterGivesTheKeyboardToTheViewAndKeepsTheBox) {
  for (const bool strip : {true, false}) {
    SCOPED_TRACE(strip);
    box.stripForm = strip;
    ASSERT_TRUE(box.Create(kPlainTemplate));
    // Marks the view as being without the keyboard; the OK button has to bring this back to 0 in
    // both forms.
    view.lostFocus = 1;
    ASSERT_TRUE(box.Window()->ClickButton(platform::kIdOkButton));
    EXPECT_EQ(view.lostFocus, 0);
    EXPECT_TRUE(box.Window()->IsVisible());
  }
}

TEST_F(CommandOptionDialogTest, EscEndsTheCommandFromTheStripAndOnlyHidesAFloatingBox) {
  CommandRecorder mainWindow(scoped.app.m_messageLoop);
  // Points the box's command at the recorder, so Esc can be observed without ending the document's
  // command.
  box.SetCommandWindow(&scoped.app.m_messageLoop, mainWindow.Handle());
  // The command is queued, so that it may destroy the box.
  const auto dispatchQueued = [this] {
    platform::Message m;
    for (int guard = 0; guard < 100 && scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      scoped.app.m_messageLoop.DispatchMessage(m);
  };
  ASSERT_TRUE(box.Create(kPlainTemplate));
  ASSERT_TRUE(box.Window()->ClickButton(platform::kIdCancelButton));
  // Nothing has arrived yet, which proves that the command is posted and not sent from inside the
  // click.
  EXPECT_TRUE(mainWindow.sent.empty());
  dispatchQueued();
  EXPECT_EQ(mainWindow.sent, std::vector<std::uint16_t>{kCmdEscape});

  mainWindow.sent.clear();
  ASSERT_TRUE(CreateFloating());
  ASSERT_TRUE(box.Window()->ClickButton(platform::kIdCancelButton));
  // Drained here as well, or a command still waiting in the queue would go unnoticed by the check
  // below.
  dispatchQueued();
  EXPECT_TRUE(mainWindow.sent.empty());
  EXPECT_FALSE(box.Window()->IsVisible());
  EXPECT_FALSE(box.windowShown);
  EXPECT_TRUE(box.hasWindow);
}

TEST_F(CommandOptionDialogTest, OnlyAShownFloatingBoxWritesWhereItWasMoved) {
  constexpr int kMarker = 3;
  struct Case {
    bool strip;
    bool shown;
    bool writes;
  } cases[] = {{false, true, true}, {false, false, false}, {true, true, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strip << c.shown);
    box.stripForm = c.strip;
    ASSERT_TRUE(box.Create(kPlainTemplate));
    box.ShowWindow(c.shown);
    platform::ProcessPendingEvents();
    // Stored only after the events of creating and showing are through, so that a late move
    // message from them cannot overwrite the markers. What changes afterwards comes from the move
    // to 210, 160.
    Store(kMarker, kMarker);
    box.Window()->MoveWindow(210, 160);
    platform::ProcessPendingEvents();
    EXPECT_EQ(StoredLeft(), c.writes ? 210 : kMarker);
    EXPECT_EQ(StoredTop(), c.writes ? 160 : kMarker);
  }
}

TEST_F(CommandOptionDialogTest, TheReadoutWaitsWhileTheBoxExchanges) {
  // Runs PlainBox's exchange, which notes the flag and the readout's answer. The flag has to be
  // down again once the call returns.
  EXPECT_TRUE(box.UpdateData(true));
  EXPECT_TRUE(box.flagDuringExchange);
  EXPECT_EQ(box.readoutDuringExchange, 0);
  EXPECT_FALSE(scoped.app.m_bOptionExchangeInProgress);
}

}  // namespace
