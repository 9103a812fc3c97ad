// Digitizer tracing and drops on a view: the tracing command opens its
// context, two corner presses calibrate the tablet against the visible part
// of the drawing and later packets are replayed as the view's own mouse
// messages; a dropped drawing file starts Merge, anything else is told.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "document/halvdoc_commandmap.h"
#include "document/tabletcmds.h"
#include "platform/window/drop.h"
#include "platform/system/stringtable.h"
#include "platform/window/tablet.h"
#include "support/tempdir.h"
#include "clickfixture.h"

namespace {

using clicktest::ClickDrawing;
using viewcmdtest::P;

constexpr std::uint16_t kCmdLine = 10025;
// Button numbers count from 0. Without a user setting, button 0 replays as the left mouse button
// and button 1 as the right, which is why the tests calibrate and enter points with the first.
constexpr std::uint16_t kPuckFirst = 0;
constexpr std::uint16_t kPuckSecond = 1;
const std::vector<std::string> kOneTablet = {"Stand-in puck"};
// Compared with the whole text of the box that the menu path shows. The direct path is checked by
// message id instead, because Services() collects ids and opens no box.
constexpr char kNoContextText[] = "Could not open digitizer context. WinTab services not available.";

// The window the context posts to; its packets go to the view's window
// procedure (the views here have no window of their own).
class PacketWindow : public platform::MessageTarget {
 public:
  PacketWindow(platform::MessageLoop& loop, CHALVView& view) : MessageTarget(loop), view_(view) {}
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    return view_.WindowProc(message, wParam, lParam);
  }

 private:
  // Held by reference: the view belongs to the fixture's ClickDrawing, so that has to be built
  // before this window and outlive it.
  CHALVView& view_;
};

// The application's engine, as the frame hands it to the handlers.
class Engine final : public DocCommandEngine {
 public:
  explicit Engine(CHALVApp& app) : app_(app) {}
  int Start(CHALVDoc& doc, std::uint16_t id, std::uint16_t flags) override {
    // Recorded before the application is asked, so a start counts here whatever StartCommand
    // returns.
    starts.push_back(id);
    return app_.StartCommand(&doc, id, flags);
  }
  void Execute(CHALVDoc& doc, std::uint16_t id, std::uint16_t flags) override { doc.ExecuteCommand(id, flags, 0, nullptr); }
  void Feedback(CHALVDoc& doc, std::uint16_t id) override { doc.RefreshCommandFeedback(id); }
  bool InputLocked() const override { return false; }
  void Beep() override {}
  std::vector<std::uint16_t> starts;

 private:
  CHALVApp& app_;
};

class TracingTest : public ::testing::Test {
 protected:
  // Called on the class and not on a view, so what it resets does not belong to this test's view.
  // Doing it for each test keeps one test's tablet input from reaching the next.
  TracingTest() { CHALVView::ResetTabletInput(); }

  // Built anew for each Choose. A test that wants other button actions sets buttons first, since
  // this is where they are handed over.
  TabletCommandServices Services() {
    TabletCommandServices s;
    s.loop = &c.app().m_messageLoop;
    s.window = window.Handle();
    s.buttons = buttons;
    s.showMessage = [this](unsigned id) { messages.push_back(id); };
    return s;
  }
  // The command acts as a switch: it begins a calibration when tracing is off, begins it again
  // while calibrating, and turns tracing off while tracing. True means only that the command was
  // handled; it is also returned when no context could be opened.
  void Choose() { ASSERT_TRUE(RunTabletCommand(c.doc(), kCmdDigitizerTracingMode, engine, Services())); }
  // Valid only while the document has a context. After a Choose that turns tracing off the pointer
  // is null, so tests check or restart before calling this.
  platform::TabletContext& Context() { return *c.doc().m_tabletContext; }

  // A puck event at a tablet point, delivered as its packet message.
  void Puck(std::uint16_t button, std::uint16_t change, std::int32_t x, std::int32_t y) {
    ASSERT_NE(c.doc().m_tabletContext, nullptr);
    // PostRaw stores the packet and announces it in the message loop. The peek below takes out
    // just that kind of message, leaving others queued, and dispatching it runs PacketWindow and
    // then the view's OnTabletPacket handling, the same route as in use.
    Context().PostRaw(platform::kCursorPuck, platform::MakeTabletButtons(button, change), x, y);
    platform::Message m;
    ASSERT_TRUE(c.app().m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kTabletPacketMessage,
                                                  platform::kTabletPacketMessage));
    c.app().m_messageLoop.DispatchMessage(m);
  }
  void Press(std::int32_t x, std::int32_t y, std::uint16_t button = kPuckFirst) {
    Puck(button, platform::kButtonPressed, x, y);
  }
  void Click(std::int32_t x, std::int32_t y, std::uint16_t button = kPuckFirst) {
    Press(x, y, button);
    Puck(button, platform::kButtonReleased, x, y);
  }
  // Needs tracing to be off or still calibrating on entry; from the tracing state Choose would
  // close the context and the first Press would fail its null check. The releases between the
  // presses must not count as corners.
  void Calibrate() {
    Choose();
    Press(100, 100);
    Puck(kPuckFirst, platform::kButtonReleased, 100, 100);
    Press(500, 400);
    Puck(kPuckFirst, platform::kButtonReleased, 500, 400);
  }
  // The world point under a client point of the view.
  PointRecord WorldAt(int x, int y) {
    PointRecord w{};
    // ClientToWorldAtDepth takes logical coordinates, so the client point is moved by the logical
    // rectangle's left and top first. Without that the expected points would be off by the scroll
    // position.
    const platform::IntRect logical = c.view().LogicalClientRect();
    c.view().ClientToWorldAtDepth(platform::IntPoint{x + logical.left, y + logical.top}, w);
    return w;
  }
  // World width of one pixel, used both as the expected tablet scale and as the tolerance for
  // points that went through whole pixels.
  double Pixel() { return std::abs(WorldAt(1, 0).x - WorldAt(0, 0).x); }

  // The order of these members matters. The tablet must be present before a context can be opened
  // and stays until the drawing is gone; window and engine take references into c, so they come
  // after it and are destroyed before it.
  platform::TabletDevicesScope tablet{kOneTablet};
  ClickDrawing c;
  PacketWindow window{c.app().m_messageLoop, c.view()};
  Engine engine{c.app()};
  platform::TabletButtonActions buttons;
  std::vector<unsigned> messages;
};

TEST_F(TracingTest, TheCommandOpensTheTracingContextForTheViewAndClosesItAgain) {
  // Set to something other than the default so that the check further down can tell that the
  // user's setting reached the document.
  buttons.actions[platform::kCursorPuck][1] = platform::kActionLeftClick;
  Choose();
  EXPECT_EQ(engine.starts, (std::vector<std::uint16_t>{kCmdDigitizerTracingMode}));
  EXPECT_EQ(c.doc().m_nTabletState, kTabletCalibrating);
  ASSERT_NE(c.doc().m_tabletContext, nullptr);
  const platform::TabletContextRecord& r = Context().Get();
  EXPECT_EQ(r.name, "CAD Trace");
  EXPECT_EQ(r.options, 4u);
  EXPECT_EQ(r.messageBase, 0x7FF0u);
  EXPECT_EQ(r.packetData, 480u);
  EXPECT_EQ(r.packetMode, 64u);
  EXPECT_EQ(r.moveMask, 480u);
  // Presses and releases are reported for the same buttons; a press without its release would
  // leave a replayed mouse button down.
  EXPECT_EQ(r.buttonUpMask, r.buttonDownMask);
  EXPECT_EQ(Context().Target(), window.Handle());
  EXPECT_EQ(c.doc().m_tabletButtons.Action(platform::kCursorPuck, 1), platform::kActionLeftClick);
  EXPECT_TRUE(messages.empty());

  // Chosen again while calibrating: the calibration starts over in a new context.
  const platform::TabletContextHandle first = Context().Handle();
  Choose();
  EXPECT_EQ(c.doc().m_nTabletState, kTabletCalibrating);
  ASSERT_NE(c.doc().m_tabletContext, nullptr);
  EXPECT_NE(Context().Handle(), first);
  // The old handle no longer resolves, so the first context was really closed and not just
  // replaced in the document.
  EXPECT_EQ(platform::FindTabletContext(first), nullptr);

  // Chosen while tracing: off, and the context is closed.
  c.doc().m_nTabletState = kTabletTracing;
  const platform::TabletContextHandle second = Context().Handle();
  Choose();
  EXPECT_EQ(c.doc().m_nTabletState, kTabletOff);
  EXPECT_EQ(c.doc().m_tabletContext, nullptr);
  EXPECT_EQ(platform::FindTabletContext(second), nullptr);
  EXPECT_EQ(engine.starts.size(), 3u) << "each choice starts the command";
}

TEST_F(TracingTest, WithoutATabletTheMenuCommandSaysSoAndStaysOff) {
  // Takes the place of the fixture's one tablet while it lives. The scope named one, further down,
  // brings a tablet back so that the missing window is then the only reason for failure.
  const platform::TabletDevicesScope none({});
  // Through the frame, as the menu reaches it: the view has no window either.
  ASSERT_TRUE(c.map.HandleCommand(kCmdDigitizerTracingMode, platform::kOriginMenu));
  ASSERT_EQ(c.boxes.boxes.size(), 1u);
  EXPECT_EQ(c.boxes.boxes[0].text, kNoContextText);
  EXPECT_EQ(c.doc().m_nTabletState, kTabletOff);
  EXPECT_EQ(c.doc().m_tabletContext, nullptr);

  // A tablet but no window to post to is no context either.
  const platform::TabletDevicesScope one(kOneTablet);
  TabletCommandServices s = Services();
  s.window = platform::kNoWindow;
  ASSERT_TRUE(RunTabletCommand(c.doc(), kCmdDigitizerTracingMode, engine, s));
  // Exactly one id: the earlier menu attempt went through the frame's own services and so left
  // nothing in this list.
  EXPECT_EQ(messages, (std::vector<unsigned>{kMsgNoDigitizerContext}));
  EXPECT_EQ(c.doc().m_nTabletState, kTabletOff);
}

TEST_F(TracingTest, TwoCornerPressesCalibrateThenPacketsReplayAsClicksAtTheirWorldPoints) {
  Calibrate();
  EXPECT_EQ(c.doc().m_nTabletState, kTabletTracing);
  EXPECT_NE(c.doc().m_wRunningCommand, kCmdDigitizerTracingMode) << "the calibration step ended";
  const platform::TabletContextRecord& r = Context().Get();
  // Input: from (100,100) to (500,400) is 500-100 = 400 wide and 400-100 = 300 high. Output: at a
  // height of 400 pixels the same shape is 400*400/300 = 533.3 wide, kept as 533.
  EXPECT_EQ((std::vector<int>{r.input.originX, r.input.originY, r.input.extentX, r.input.extentY}),
            (std::vector<int>{100, 100, 400, 300}));
  // The output keeps the input's shape at the view's height (400 pixels).
  EXPECT_EQ((std::vector<int>{r.output.originX, r.output.originY, r.output.extentX, r.output.extentY}),
            (std::vector<int>{0, 0, 533, 400}));
  // The first corner is the bottom left of the view, one unit a pixel.
  const PointRecord bottomLeft = WorldAt(0, 400);
  EXPECT_NEAR(c.doc().m_tabletOrigin.x, bottomLeft.x, 1e-9);
  EXPECT_NEAR(c.doc().m_tabletOrigin.y, bottomLeft.y, 1e-9);
  EXPECT_NEAR(c.doc().m_tabletScale, Pixel(), 1e-9);

  // Tracing: the puck's clicks enter the points it is over.
  c.Start(kCmdLine);
  // Tablet y grows upwards and client y downwards. For (300,250): x is (300-100)*533/400 = 266.5,
  // so 266; y is (250-100)*400/300 = 200 above the bottom, so 400-200 = 200. For (400,175): x is
  // 399.75, so 399; y is 100 above the bottom, so 300.
  struct Case {
    std::int32_t tabletX, tabletY;
    int clientX, clientY;
  } cases[] = {{300, 250, 266, 200}, {400, 175, 399, 300}};
  std::vector<PointRecord> expected;
  for (const Case& k : cases) {
    Click(k.tabletX, k.tabletY);
    expected.push_back(WorldAt(k.clientX, k.clientY));
    const std::vector<PointRecord> entered = c.Entered();
    // One more point per click: the release that follows the press must not enter a second one.
    ASSERT_EQ(entered.size(), expected.size());
    EXPECT_NEAR(entered.back().x, expected.back().x, Pixel());
    EXPECT_NEAR(entered.back().y, expected.back().y, Pixel());
  }
}

TEST_F(TracingTest, EqualCalibrationCornersAreRefused) {
  struct Case {
    const char* what;
    // Against a first corner at (100,100) these give a rectangle with no width, no height or
    // neither, from which no scale can be worked out.
    std::int32_t x, y;
  } cases[] = {{"same x", 100, 300}, {"same y", 300, 100}, {"same point", 100, 100}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Choose();
    // A copy, not a reference, because the refused press is checked against the values from before
    // it.
    const platform::TabletContextRecord before = Context().Get();
    Press(100, 100);
    Press(k.x, k.y);
    EXPECT_EQ(c.doc().m_nTabletState, kTabletCalibrating);
    EXPECT_EQ(c.doc().m_wRunningCommand, kCmdDigitizerTracingMode);
    EXPECT_EQ(Context().Get().input.extentX, before.input.extentX);
    EXPECT_EQ(Context().Get().output.extentY, before.output.extentY);
    // The first corner stays: a sound second one completes the rectangle.
    Press(400, 300);
    ASSERT_EQ(c.doc().m_nTabletState, kTabletTracing);
    const platform::TabletRect in = Context().Get().input;
    EXPECT_EQ((std::vector<int>{in.originX, in.originY, in.extentX, in.extentY}), (std::vector<int>{100, 100, 300, 200}));
    EXPECT_TRUE(std::isfinite(c.doc().m_tabletScale));
    // Without this the next round's Choose would find tracing on and close the context instead of
    // beginning a calibration.
    Choose();  // off again
  }
}

TEST_F(TracingTest, AFirstCornerOfAnEarlierCalibrationDoesNotCount) {
  Choose();
  Press(100, 100);
  Choose();  // begun again: a new context
  // If the corner pressed before the restart were still remembered, this press would complete a
  // rectangle and the state would already be tracing. The press after it also shows that the
  // second corner may lie below and left of the first.
  Press(500, 400);
  EXPECT_EQ(c.doc().m_nTabletState, kTabletCalibrating) << "one corner of this calibration so far";
  Press(100, 100);
  EXPECT_EQ(c.doc().m_nTabletState, kTabletTracing);
}

TEST_F(TracingTest, OnlyPressesAreCornersAndPacketsOfAnotherContextAreIgnored) {
  Choose();
  // Had the move or the release been taken as the first corner, the press at (100,100) would have
  // been the second and the check below would find tracing on.
  Puck(kPuckFirst, platform::kButtonNoChange, 10, 10);
  Puck(kPuckFirst, platform::kButtonReleased, 20, 20);
  Press(100, 100);
  Puck(kPuckFirst, platform::kButtonNoChange, 300, 300);
  EXPECT_EQ(c.doc().m_nTabletState, kTabletCalibrating);
  // A packet announced with another handle is not the document's.
  const std::uint32_t serial = Context().PostRaw(platform::kCursorPuck,
                                                 platform::MakeTabletButtons(0, platform::kButtonPressed), 500, 400);
  // Both calls return 0, so only the state tells them apart. The refused call must also leave the
  // packet readable, because the same serial is used again with the right handle.
  EXPECT_EQ(c.view().OnTabletPacket(serial, Context().Handle() + 1000), 0);
  EXPECT_EQ(c.doc().m_nTabletState, kTabletCalibrating);
  EXPECT_EQ(c.view().OnTabletPacket(serial, Context().Handle()), 0);
  EXPECT_EQ(c.doc().m_nTabletState, kTabletTracing);
}

TEST_F(TracingTest, PuckButtonsActAsTheUserSettingsSay) {
  // Button 1 by default is the right button (no vertex near: no point);
  // set to a left click it enters the point; a drag action does nothing.
  struct Case {
    const char* what;
    std::uint8_t action;
    std::size_t entered;
  } cases[] = {{"default", platform::kActionDefault, 0},
               {"left click", platform::kActionLeftClick, 1},
               {"left drag", platform::kActionLeftDrag, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Must come before Calibrate, whose Choose passes the actions on. The corners are pressed with
    // the first button, so the action under test does not affect the calibration.
    buttons.actions[platform::kCursorPuck][kPuckSecond] = k.action;
    Calibrate();
    c.Start(kCmdLine);
    Click(300, 250, kPuckSecond);
    // The counts 0, 1, 0 also rely on Start beginning a line with no points left from the round
    // before.
    EXPECT_EQ(c.Entered().size(), k.entered);
    Choose();  // off
  }
}

// Needs no tablet or window, as the mapping is a static function. With the default action the
// button number decides: 0 and 2 are left, 1, 3 and 5 right. A set action overrides that, so
// button 1 with a left click gives left messages. A plain move ignores the action, and a
// double-click press yields its whole down, up, double-click sequence at once.
TEST(TabletReplay, EachButtonChangeAndActionGivesItsMouseMessages) {
  using namespace platform;
  using Messages = std::vector<MsgId>;
  struct Case {
    std::uint16_t change;
    std::uint8_t action;
    std::uint16_t button;
    Messages want;
  } cases[] = {
      {kButtonNoChange, kActionRightClick, 1, {kWmMouseMove}},
      {kButtonPressed, kActionDefault, 0, {kWmLButtonDown}},
      {kButtonPressed, kActionDefault, 2, {kWmLButtonDown}},
      {kButtonPressed, kActionDefault, 1, {kWmRButtonDown}},
      {kButtonPressed, kActionDefault, 3, {kWmRButtonDown}},
      {kButtonReleased, kActionDefault, 2, {kWmLButtonUp}},
      {kButtonReleased, kActionDefault, 5, {kWmRButtonUp}},
      {kButtonPressed, kActionLeftClick, 1, {kWmLButtonDown}},
      {kButtonPressed, kActionLeftDoubleClick, 1, {kWmLButtonDown, kWmLButtonUp, kWmLButtonDblClk}},
      {kButtonPressed, kActionRightClick, 0, {kWmRButtonDown}},
      {kButtonPressed, kActionRightDoubleClick, 0, {kWmRButtonDown, kWmRButtonUp, kWmRButtonDblClk}},
      {kButtonPressed, kActionMiddleClick, 0, {kWmMButtonDown}},
      {kButtonPressed, kActionMiddleDoubleClick, 0, {kWmMButtonDown, kWmMButtonUp, kWmMButtonDblClk}},
      {kButtonReleased, kActionLeftClick, 0, {kWmLButtonUp}},
      {kButtonReleased, kActionLeftDoubleClick, 0, {}},
      {kButtonReleased, kActionRightClick, 0, {kWmRButtonUp}},
      {kButtonReleased, kActionRightDoubleClick, 0, {kWmRButtonUp}},
      {kButtonReleased, kActionMiddleClick, 0, {kWmMButtonUp}},
      {kButtonReleased, kActionMiddleDoubleClick, 0, {}},
      // Drags and unknown actions give no button messages.
      {kButtonPressed, kActionLeftDrag, 0, {}},
      {kButtonPressed, kActionRightDrag, 0, {}},
      {kButtonPressed, kActionMiddleDrag, 0, {}},
      {kButtonReleased, kActionMiddleDrag, 0, {}},
      {kButtonPressed, 42, 0, {}},
  };
  // The action is cast to int for the message because a std::uint8_t would be streamed as a
  // character.
  for (const Case& k : cases)
    EXPECT_EQ(CHALVView::TabletReplayMessages(k.change, k.action, k.button), k.want)
        << k.change << " " << int(k.action) << " " << k.button;
}

// ---- Drops ---------------------------------------------------------------------------------

class DropTest : public ::testing::Test {
 protected:
  DropTest() {
    // Gives the scroll area a known size, so that points such as (10,10) lie inside it and
    // (500,10) lies beyond it.
    c.view().currentView.scrollState.totalSize[0] = 400;
    c.view().currentView.scrollState.totalSize[1] = 400;
  }
  // A drawing file with one line.
  std::string SaveDrawing(const std::string& name) {
    // A document of its own, so that making the file neither adds to the drawing under test nor
    // changes its running command.
    CHALVDoc other;
    other.ResetDocument();
    PointWorkBuffer buffer;
    buffer[0] = P(0, 0);
    buffer[1] = P(10, 10);
    // EXPECT and not ASSERT, since a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_EQ(other.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0), 1);
    const std::string path = dir.File(name);
    EXPECT_EQ(other.OnSaveDocument(path.c_str()), 1);
    return path;
  }
  static platform::DropData Text(const std::string& text) { return platform::DropData{true, text}; }
  // The WM_COMMANDs posted to the main frame (id and origin).
  std::vector<std::pair<std::uint16_t, std::uint16_t>> Posted() {
    std::vector<std::pair<std::uint16_t, std::uint16_t>> out;
    platform::Message m;
    // Takes the commands out of the queue, so a second call returns only what was posted in
    // between. Other kinds of message stay queued.
    while (c.app().m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand))
      out.emplace_back(platform::CommandIdOf(m.wParam), platform::CommandOriginOf(m.wParam));
    return out;
  }

  ClickDrawing c;
  testsupport::TempDir dir;
};

TEST_F(DropTest, ADroppedDrawingFileStartsMergeWithItsPathAsSpelt) {
  const std::string path = SaveDrawing("Deck Plan Ü.Hv");
  // Throws away commands posted during set-up; the comparison at the end wants exactly one.
  Posted();
  EXPECT_TRUE(c.view().OnDrop(Text(path), platform::kDropEffectMove, platform::IntPoint{20, 30}));
  EXPECT_TRUE(c.boxes.boxes.empty());
  EXPECT_EQ(c.doc().m_wRunningCommand, kCmdMerge);
  std::string text;
  c.doc().GetCommandText(text);
  EXPECT_EQ(text, path) << "not upper-cased";
  const std::vector<std::pair<std::uint16_t, std::uint16_t>> want = {{kCmdMerge, platform::kOriginFile}};
  EXPECT_EQ(Posted(), want);
}

TEST_F(DropTest, ATextLongerThanAPathIsCutToItsFirst259Characters) {
  // The 1 is for the separator after the folder. The name is filled so that folder, name and the
  // three characters of ".hv" make 259: with a folder part of 20 that is 236 letters. The check
  // that follows keeps the unsigned subtraction from wrapping round.
  const std::size_t folder = dir.path().size() + 1;
  ASSERT_LT(folder + 10, 259u);
  const std::string path = SaveDrawing(std::string(259 - folder - 3, 'd') + ".hv");
  ASSERT_EQ(path.size(), 259u);
  // Only a cut at exactly 259 gives the name of the file that exists; one character more would end
  // in an x and find nothing.
  const std::string text = path + std::string(300 - path.size(), 'x');
  EXPECT_TRUE(c.view().OnDrop(Text(text), platform::kDropEffectCopy, platform::IntPoint{}));
  EXPECT_TRUE(c.boxes.boxes.empty());
  std::string given;
  c.doc().GetCommandText(given);
  EXPECT_EQ(given, path);
}

TEST_F(DropTest, AnythingButADrawingFileIsToldAndChangesNothing) {
  const std::string notes = dir.Write("notes.txt", "not a drawing");
  const std::string folder = dir.File("Plans");
  std::filesystem::create_directory(folder);
  const std::string missing = dir.File("gone.hv");
  struct Case {
    const char* what;
    platform::DropData data;
    const char* told;  // empty: refused without a word
    std::string named;
  } cases[] = {
      {"a text file", Text(notes), "is not a drawing file", notes},
      {"a folder", Text(folder), "is a folder", folder},
      {"a missing file", Text(missing), "was not found", missing},
      {"an empty text", Text(""), "names no file", ""},
      {"no text", platform::DropData{}, "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // The box list keeps growing over the rounds, so it is emptied for the count of one below to
    // hold.
    c.boxes.boxes.clear();
    const std::uint16_t running = c.doc().m_wRunningCommand;
    EXPECT_FALSE(c.view().OnDrop(k.data, platform::kDropEffectMove, platform::IntPoint{5, 5}));
    EXPECT_EQ(c.doc().m_wRunningCommand, running);
    EXPECT_TRUE(Posted().empty());
    if (*k.told == '\0') {
      EXPECT_TRUE(c.boxes.boxes.empty());
      continue;
    }
    ASSERT_EQ(c.boxes.boxes.size(), 1u);
    EXPECT_NE(c.boxes.boxes[0].text.find(k.told), std::string::npos) << c.boxes.boxes[0].text;
    // For the empty text the name is empty too and is found in any string, so there the check on
    // the told text is what counts.
    EXPECT_NE(c.boxes.boxes[0].text.find(k.named), std::string::npos);
    EXPECT_NE(c.boxes.boxes[0].text.find("Only a drawing file can be dropped"), std::string::npos);
  }
}

TEST_F(DropTest, TheEffectFollowsTheKeysAndEveryWayOutEndsTheRectangle) {
  using namespace platform;
  // The x values differ so that the failure message can name the case by its point. The last case
  // holds Ctrl, which would give a copy inside the area, to show that the position outweighs the
  // keys.
  struct Case {
    WParam keys;
    IntPoint at;
    int effect;
  } cases[] = {
      {0, {10, 10}, kDropEffectMove},
      {kMkControl, {11, 10}, kDropEffectCopy},
      {kMkAlt, {12, 10}, kDropEffectMove},
      {kMkShift, {13, 10}, kDropEffectMove},
      {kMkControl | kMkShift, {14, 10}, kDropEffectLink},
      {kMkControl, {500, 10}, kDropEffectNone},  // beyond the scroll area
  };
  const DropData data = DropTest::Text("/some/where.hv");
  EXPECT_EQ(c.view().OnDragEnter(data, 0, IntPoint{9, 9}), kDropEffectMove);
  for (const Case& k : cases) {
    EXPECT_EQ(c.view().OnDragOver(data, k.keys, k.at), k.effect) << k.at.x;
    EXPECT_EQ(c.view().prevDropEffect, k.effect);
  }
  // The last case left no effect, which would make the check after leaving meaningless. Moving
  // back inside sets a link effect first, so the reset can be seen.
  EXPECT_EQ(c.view().OnDragOver(data, kMkControl | kMkShift, IntPoint{3, 3}), kDropEffectLink);
  c.view().OnDragLeave();
  EXPECT_EQ(c.view().prevDropEffect, 0);
  EXPECT_EQ(c.view().OnDragEnter(data, 0, IntPoint{4, 4}), kDropEffectMove);
  // The drop is refused because its text names no file, yet the remembered effect must be cleared
  // just as after a successful one.
  EXPECT_FALSE(c.view().OnDrop(DropTest::Text(""), kDropEffectMove, IntPoint{4, 4}));
  EXPECT_EQ(c.view().prevDropEffect, 0) << "the drop ends the drag too";
}

}  // namespace
