// Child frames, tool tips and keeping windows on the screen.
#include "frame/childframe.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>

#include "platform/window/messages.h"
#include "support/widgetapp.h"

namespace {

TEST(ChildFrameClampTest, WindowsMoveBackOntoTheScreen) {
  const platform::Rect screen{0, 0, 1024, 768};
  struct Case {
    int width, height, x, y, wantX, wantY;
  };
  const Case cases[] = {
      {300, 200, 900, 100, 600, 100},   // one step left
      {300, 200, 1500, 100, 600, 100},  // 1200, 900, 600
      {1100, 200, 50, 10, 0, 10},       // wider than the screen
      {300, 200, 100, 700, 100, 500},   // one step up
      {300, 200, 10, 10, 10, 10},       // already on the screen
      {0, 0, 2000, 2000, 2000, 2000},   // no size: left alone (no endless loop)
  };
  for (const Case& c : cases) {
    int x = c.x, y = c.y;
    ClampToScreen(c.width, c.height, x, y, screen);
    EXPECT_EQ(x, c.wantX) << c.width << " at " << c.x;
    EXPECT_EQ(y, c.wantY) << c.height << " at " << c.y;
  }
}

TEST(ChildFrameToolTipTest, FileButtonsShowTheirFileTitle) {
  const std::map<unsigned, std::string> strings{
      {10025, "Line\nDraw a line"}, {20003, "Run\nRun a macro"}, {10043, "Merge\nMerge a drawing"},
      {10500, "No tip"}};
  const auto lookup = [&](unsigned id) -> std::optional<std::string> {
    auto it = strings.find(id);
    return it == strings.end() ? std::nullopt : std::optional<std::string>(it->second);
  };
  const auto overFile = []() -> std::optional<std::string> { return std::string("/macros/Gears.Set.tqm"); };
  const auto overNothing = []() -> std::optional<std::string> { return std::nullopt; };

  // A custom toolbox's file tool shows the whole path; the others its title.
  EXPECT_EQ(ToolTipText(20003, overFile, lookup), "/macros/Gears.Set.tqm");
  EXPECT_EQ(ToolTipText(10043, overFile, lookup), "Gears.Set");
  EXPECT_EQ(ToolTipText(20003, overNothing, lookup), "Run a macro");
  EXPECT_EQ(ToolTipText(10025, overFile, lookup), "Draw a line");  // not a file command
  EXPECT_EQ(ToolTipText(0, overFile, lookup), "");              // separator... asks no file
  EXPECT_EQ(ToolTipText(10500, overNothing, lookup), "No tip");    // a name alone is the tip
  EXPECT_EQ(ToolTipText(4711, overNothing, lookup), "");

  const auto longFile = []() -> std::optional<std::string> {
    std::string name(70, 'a');
    name += "ęęęęęęęę";  // two bytes each: the cut must not split one
    return "/x/" + name + ".tqm";
  };
  const std::string tip = ToolTipText(26500, longFile, lookup);
  EXPECT_LE(tip.size(), kToolTipMax);
  EXPECT_EQ(tip.size(), 80u);
  EXPECT_EQ(tip.substr(70), "ęęęęę");
  const std::string whole = ToolTipText(20003, longFile, lookup);
  EXPECT_LE(whole.size(), kToolTipMax);
  EXPECT_EQ(whole.substr(0, 3), "...");
  EXPECT_EQ(whole.substr(whole.size() - 4), ".tqm");
}

class Frameless : public platform::MessageTarget {
 public:
  explicit Frameless(platform::MessageLoop& loop) : MessageTarget(loop) {}
  platform::LResult WindowProc(platform::MsgId, platform::WParam, platform::LParam) override { return 0; }
};

TEST(ChildFrameTest, RulersToggleMovesReportAndCloseDestroys) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  Frameless mainTarget(loop);
  platform::FrameWindow frame(loop, mainTarget.Handle());
  frame.Show();
  CHALVFrame first(loop), second(loop);
  first.Create(frame, "Rysunek1 : 1");
  second.Create(frame, "Rysunek1 : 2");
  ASSERT_NE(first.Window(), nullptr);
  EXPECT_EQ(frame.Children().size(), 2u);
  ASSERT_NE(first.HorizontalRuler(), nullptr);
  EXPECT_EQ(first.HorizontalRuler()->Id(), kHorizontalRulerId);
  EXPECT_EQ(first.VerticalRuler()->Id(), kVerticalRulerId);
  EXPECT_FALSE(first.HorizontalRuler()->IsVisible());

  loop.SendMessage(first.Handle(), platform::kWmCommand, platform::MakeCommandWParam(kHorizontalRulerId, 0), 0);
  EXPECT_TRUE(first.HorizontalRuler()->IsVisible());
  EXPECT_FALSE(first.VerticalRuler()->IsVisible());
  loop.SendMessage(first.Handle(), platform::kWmCommand, platform::MakeCommandWParam(kHorizontalRulerId, 0), 0);
  EXPECT_FALSE(first.HorizontalRuler()->IsVisible());

  int moves = 0;
  first.m_onMoved = [&] { ++moves; };
  first.Window()->Move(20, 30, 300, 200);
  platform::ProcessPendingEvents();
  platform::Message m;
  while (loop.PeekMessage(m, platform::kPmRemove)) loop.DispatchMessage(m);
  EXPECT_GE(moves, 1);

  bool allow = false;
  first.m_canClose = [&] { return allow; };
  loop.SendMessage(first.Handle(), platform::kWmClose, 0, 0);
  EXPECT_EQ(frame.Children().size(), 2u);
  allow = true;
  loop.SendMessage(first.Handle(), platform::kWmClose, 0, 0);
  EXPECT_EQ(first.Window(), nullptr);
  EXPECT_EQ(frame.Children().size(), 1u);
  EXPECT_EQ(frame.ActiveChild(), second.Window());
}

// At exit the main frame's window goes before the drawings' child frames
// (they close with their drawings later): the child frames let go of their
// windows and rulers then, and are destroyed afterwards without touching
// the frame that is gone.
TEST(ChildFrameTest, AChildFrameOutlivesTheFrameWindowItsWindowWasIn) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  Frameless mainTarget(loop);
  auto frame = std::make_unique<platform::FrameWindow>(loop, mainTarget.Handle());
  frame->Show();
  auto first = std::make_unique<CHALVFrame>(loop);
  CHALVFrame second(loop);
  first->Create(*frame, "Drawing1 : 1");
  second.Create(*frame, "Drawing1 : 2");
  loop.SendMessage(second.Handle(), platform::kWmCommand, platform::MakeCommandWParam(kVerticalRulerId, 0), 0);
  ASSERT_TRUE(second.VerticalRuler()->IsVisible());

  frame.reset();
  EXPECT_EQ(first->Window(), nullptr);
  EXPECT_EQ(second.Window(), nullptr);
  EXPECT_EQ(second.HorizontalRuler(), nullptr) << "the rulers went before the child took their widgets";
  first.reset();
  loop.SendMessage(second.Handle(), platform::kWmClose, 0, 0);
  EXPECT_EQ(second.Window(), nullptr);
}

// Shown rulers take their thickness: the horizontal one along the top over
// the corner, the vertical one down the left; the drawing keeps the rest.
TEST(ChildFrameTest, ShownRulersLieAlongTheTopAndTheLeft) {
  HALV_REQUIRE_WIDGETS();
  constexpr int kWidth = 400, kHeight = 300;
  platform::MessageLoop loop;
  Frameless mainTarget(loop);
  platform::FrameWindow frame(loop, mainTarget.Handle());
  frame.Show();
  CHALVFrame child(loop);
  child.Create(frame, "Rysunek1 : 1");
  child.Window()->Move(0, 0, kWidth, kHeight);
  for (std::uint16_t id : {kHorizontalRulerId, kVerticalRulerId})
    loop.SendMessage(child.Handle(), platform::kWmCommand, platform::MakeCommandWParam(id, 0), 0);
  platform::ProcessPendingEvents();
  const CRulerBar& across = *child.HorizontalRuler();
  const CRulerBar& down = *child.VerticalRuler();
  EXPECT_EQ(across.ClientHeight(), CRulerBar::kThickness);
  EXPECT_EQ(down.ClientWidth(), CRulerBar::kThickness);
  EXPECT_GT(down.ClientHeight(), kHeight / 2);
  const platform::ScreenPoint acrossAt = across.ClientToScreen(0, 0);
  const platform::ScreenPoint downAt = down.ClientToScreen(0, 0);
  EXPECT_EQ(acrossAt.x, downAt.x) << "the horizontal ruler starts over the corner";
  EXPECT_EQ(acrossAt.y + CRulerBar::kThickness, downAt.y);
  EXPECT_EQ(across.ClientWidth(), down.ClientWidth() + child.Window()->ClientRect().Width());
  const platform::Rect body = child.Window()->ClientRect();
  EXPECT_GT(body.Width(), kWidth / 2);
  EXPECT_GT(body.Height(), kHeight / 2);
}

}  // namespace
