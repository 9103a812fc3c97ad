// Sweep and the three hatch commands from the menu in real (offscreen)
// windows: the command opens its option box, the clicks sent to the view's
// window reach its builder, and the drawing gains what the builder makes.

#include <gtest/gtest.h>

#include <cstdint>

#include "app/commandids.h"
#include "document/completionbuilders.h"
#include "document/docfixture.h"
#include "filecmdfixture.h"
#include "platform/window/application.h"
#include "platform/window/messages.h"
#include "ui/dialogs/command/registration.h"
#include "ui/dialogs/command/sweephatchdialogs.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kFileNew = 57600;
constexpr std::uint16_t kCmdHatch = 10540;
constexpr std::uint16_t kCmdHatchLine = 10541;
constexpr std::uint16_t kCmdHatchFill = 10542;
constexpr std::int32_t kAxisZ = 2;

class SweepHatchRoad : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    DrawingWindowsFixture::SetUp();
    if (IsSkipped()) return;
    // The builders and boxes as start-up registers them.
    RegisterCommandOptionDialogs();
    RegisterSolidsCompletion();
    RegisterHatchCompletion();
    Command(kFileNew);
    Pump();
    view = frame().GetActiveChildView();
    ASSERT_NE(view, nullptr);
    doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
  }
  // The pointer moves there, the button goes down and up.
  void Click(int x, int y) {
    app().m_messageLoop.SendMessage(view->ViewHandle(), platform::kWmMouseMove, 0, platform::MakeLParam(x, y));
    app().m_messageLoop.SendMessage(view->ViewHandle(), platform::kWmLButtonDown, platform::kMkLButton,
                                    platform::MakeLParam(x, y));
    app().m_messageLoop.SendMessage(view->ViewHandle(), platform::kWmLButtonUp, 0, platform::MakeLParam(x, y));
    Pump();
  }
  // The world point a click at a client position enters.
  PointRecord Entered(int x, int y) const {
    const platform::IntRect logical = view->LogicalClientRect();
    PointRecord world;
    view->ClientToWorldOnPlane(platform::IntPoint{x + logical.left, y + logical.top}, world);
    return world;
  }
  // A rectangle of four separate lines between two client positions.
  void AddRectangle(int x0, int y0, int x1, int y1) {
    const PointRecord a = Entered(x0, y0), b = Entered(x1, y1);
    doctest::AddLine(*doc, a.x, a.y, b.x, a.y);
    doctest::AddLine(*doc, b.x, a.y, b.x, b.y);
    doctest::AddLine(*doc, b.x, b.y, a.x, b.y);
    doctest::AddLine(*doc, a.x, b.y, a.x, a.y);
  }
  template <typename Box>
  bool BoxIs() const {
    return dynamic_cast<Box*>(doc->m_engine.optionBoxes[0]) != nullptr;
  }

  // Offscreen no window becomes active: the input is made live.
  platform::ApplicationActiveOverride live{true};
  CHALVView* view = nullptr;
  CHALVDoc* doc = nullptr;
};

TEST_F(SweepHatchRoad, HatchFillFromTheMenuHatchesTheRectangleClickedInside) {
  AddRectangle(40, 30, 160, 110);
  const std::int32_t before = doc->GetEntityCount();
  Command(kCmdHatchFill, platform::kOriginMenu);
  ASSERT_EQ(doc->m_wRunningCommand, kCmdHatchFill);
  EXPECT_TRUE(BoxIs<CHatchDialog>());
  Click(100, 70);
  EXPECT_EQ(doc->GetEntityCount(), before + 1);
}

TEST_F(SweepHatchRoad, HatchLineFromTheMenuHatchesThePickedLine) {
  const PointRecord a = Entered(40, 30), b = Entered(160, 110);
  doctest::AddLine(*doc, a.x, a.y, b.x, b.y);
  const std::int32_t before = doc->GetEntityCount();
  Command(kCmdHatchLine, platform::kOriginMenu);
  ASSERT_EQ(doc->m_wRunningCommand, kCmdHatchLine);
  EXPECT_TRUE(BoxIs<CHatchDialog>());
  Click(100, 70);
  Command(kCmdEnter);
  Pump();
  EXPECT_EQ(doc->GetEntityCount(), before + 1);
}

TEST_F(SweepHatchRoad, HatchFromTheMenuOpensItsBox) {
  Command(kCmdHatch, platform::kOriginMenu);
  ASSERT_EQ(doc->m_wRunningCommand, kCmdHatch);
  EXPECT_TRUE(BoxIs<CHatchDialog>());
  Click(40, 30);
  EXPECT_EQ(doc->m_nEnteredPoints, 1);
}

// Three clicks make the outline. The offscreen window system activates
// every window it shows, the box too, some time after the start: the first
// click into the view then only brings the keyboard back.
TEST_F(SweepHatchRoad, HatchFromTheMenuHatchesTheClickedOutline) {
  const std::int32_t before = doc->GetEntityCount();
  Command(kCmdHatch, platform::kOriginMenu);
  Pump();
  Click(10, 10);
  ASSERT_EQ(doc->m_nEnteredPoints, 0);
  Click(40, 30);
  Click(150, 45);
  Click(100, 110);
  EXPECT_EQ(doc->m_nEnteredPoints, 3);
  Command(kCmdEnter);
  Pump();
  EXPECT_EQ(doc->GetEntityCount(), before + 1);
}

TEST_F(SweepHatchRoad, SweepFromTheMenuSweepsTheSelectionAboutZ) {
  doc->m_n2DDrawing = 0;
  app().m_inputSettings.sweepAxis = kAxisZ;
  const PointRecord a = Entered(120, 30), b = Entered(160, 110);
  doctest::AddLine(*doc, a.x, a.y, b.x, b.y);
  for (std::int32_t e = 0; e < doc->GetEntityCount(); ++e) doc->SetEntityFlags(e, kMarkSelected);
  doc->RebuildSelectionList();
  const std::int32_t before = doc->GetEntityCount();
  Command(kCmdSweep, platform::kOriginMenu);
  ASSERT_EQ(doc->m_wRunningCommand, kCmdSweep);
  EXPECT_TRUE(BoxIs<CSweepDialog>());
  // A fixed axis takes its one point: the sweep is built at once.
  Click(60, 70);
  EXPECT_GT(doc->GetEntityCount(), before);
}

}  // namespace

