// Dispatch cases with steps of their own: view commands routed to the view
// code with the entered points, the drawing origin, the display grid and
// its centre, and the selection by pick.

#include <gtest/gtest.h>

#include <cstring>

#include "app/coresettings.h"
#include "dispatchfixture.h"
#include "document/workpoints.h"
#include "view/zoom.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kOrigin = 10127;
constexpr std::uint16_t kSelectByPick = 10157;
constexpr std::uint16_t kDisplayGrid = 10333;
constexpr std::uint16_t kSetGridCentre = 10334;
constexpr std::int32_t kShift = 4;

using DispatchCasesTest = DispatchFixture;

bool SameView(const ViewParameters& a, const ViewParameters& b) {
  return a.viewZoom == b.viewZoom && a.panOffset[0] == b.panOffset[0] && a.panOffset[1] == b.panOffset[1] &&
         std::memcmp(a.viewVRP, b.viewVRP, sizeof a.viewVRP) == 0 &&
         std::memcmp(a.viewPRP, b.viewPRP, sizeof a.viewPRP) == 0;
}

// Each view command reaches the view code with the entered points: the
// view ends as a twin view does after the same direct call.
TEST_F(DispatchCasesTest, ViewCommandsActOnTheActiveViewWithTheEnteredPoints) {
  AddLine(-100, -50, 100, 50);
  struct Case {
    std::uint16_t id;
    std::vector<PointRecord> points;
    void (*direct)(CHALVZoom&, CHALVView&, const std::vector<PointRecord>&);
  };
  const Case cases[] = {
      {kCmdZoomIn, {Pt(10, 10)},
       [](CHALVZoom& z, CHALVView& v, const auto& p) { z.Zoom(v, kCmdZoomIn, p.data(), 1); }},
      {kCmdPan, {Pt(0, 0), Pt(30, -20)}, [](CHALVZoom& z, CHALVView& v, const auto& p) { z.Pan(v, p[0], p[1]); }},
      {kCmdZoomWindow, {Pt(-20, -20), Pt(40, 10)},
       [](CHALVZoom& z, CHALVView& v, const auto& p) { z.ZoomWindow(v, p[0], p[1]); }},
      {kCmdFitWindow, {}, [](CHALVZoom& z, CHALVView& v, const auto&) { z.FitToWindow(v, 1); }},
      {kCmdScrollStepLeft, {}, [](CHALVZoom& z, CHALVView& v, const auto&) { z.ScrollViewStep(v, kCmdScrollStepLeft); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    CHALVView twin(&doc);
    twin.SetClientSize(640, 480);
    twin.InitialiseViewParameters();
    view.InitialiseViewParameters();
    ASSERT_TRUE(SameView(view.currentView, twin.currentView));
    ASSERT_EQ(doc.PushCommandEntry(c.id, 0), 1);
    for (const PointRecord& p : c.points) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    EXPECT_EQ(doc.DispatchCommand(c.id, 0), 1);
    {
      CHALVZoom zoom(&doc);
      std::vector<PointRecord> points = c.points;
      points.resize(2, Pt(0, 0));
      c.direct(zoom, twin, points);
    }
    EXPECT_TRUE(SameView(view.currentView, twin.currentView));
    EXPECT_FALSE(doc.m_bBusy) << "the guard gives the busy flag back";
  }
  EXPECT_EQ(FailureBoxes(), 0);
}

// The work buffer is not zeroed as a whole: Pan and Zoom Window with
// fewer points than they take read zeros for the missing ones, never the
// points of the command before.
TEST_F(DispatchCasesTest, TwoPointViewCommandsReadZerosForMissingPoints) {
  AddLine(-100, -50, 100, 50);
  using Direct = void (*)(CHALVZoom&, CHALVView&, const PointRecord&, const PointRecord&);
  struct Case {
    std::uint16_t id;
    Direct direct;
  };
  const Case cases[] = {
      {kCmdPan, [](CHALVZoom& z, CHALVView& v, const PointRecord& a, const PointRecord& b) { z.Pan(v, a, b); }},
      {kCmdZoomWindow,
       [](CHALVZoom& z, CHALVView& v, const PointRecord& a, const PointRecord& b) { z.ZoomWindow(v, a, b); }},
  };
  const PointRecord first = Pt(5, 5);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    // A command with many points first leaves them in the freed buffer.
    std::vector<PointRecord> many(kWorkPointsZeroed, Pt(30, -20));
    Enter(c.id, {});
    doc.SetCommandPoints(many.data(), static_cast<std::int32_t>(many.size()));
    doc.DispatchCommand(c.id, 0);

    CHALVView twin(&doc);
    twin.SetClientSize(640, 480);
    twin.InitialiseViewParameters();
    view.InitialiseViewParameters();
    Enter(c.id, {first});
    PointRecord entered{};
    doc.GetCommandPoint(entered, 0);
    EXPECT_EQ(doc.DispatchCommand(c.id, 0), 1);
    {
      CHALVZoom zoom(&doc);
      c.direct(zoom, twin, entered, Pt(0, 0));
    }
    EXPECT_TRUE(SameView(view.currentView, twin.currentView));
  }
}

// The drawing origin moves to the entered point; the shift from the first
// origin is kept from the first move only.
TEST_F(DispatchCasesTest, OriginKeepsTheFirstShift) {
  doc.m_n2DDrawing = 0;  // entered points keep their z
  doc.SetOrigin(1, 2, 3);
  Enter(kOrigin, {Pt(11, 22, 33)});
  ASSERT_EQ(doc.DispatchCommand(kOrigin, 0), 1);
  Enter(kOrigin, {Pt(-5, -5, -5)});
  ASSERT_EQ(doc.DispatchCommand(kOrigin, 0), 1);
  EXPECT_EQ(doc.GetOrigin()[0], -5.0);
  EXPECT_EQ(doc.GetOrigin()[2], -5.0);
  EXPECT_EQ(doc.m_engine.referencePoint[0], 10.0);
  EXPECT_EQ(doc.m_engine.referencePoint[1], 20.0);
  EXPECT_EQ(doc.m_engine.referencePoint[2], 30.0);
}

// Display Grid toggles the switch; Set Grid Center moves the centre and
// files it in the settings.
TEST_F(DispatchCasesTest, DisplayGridAndItsCentre) {
  doc.m_bShowGrid = false;
  EXPECT_EQ(doc.DispatchCommand(kDisplayGrid, 0), 1);
  EXPECT_TRUE(doc.m_bShowGrid);
  EXPECT_EQ(doc.DispatchCommand(kDisplayGrid, 0), 1);
  EXPECT_FALSE(doc.m_bShowGrid);

  doc.m_n2DDrawing = 0;
  Enter(kSetGridCentre, {Pt(1.5, -2, 4)});
  ASSERT_EQ(doc.DispatchCommand(kSetGridCentre, 0), 1);
  EXPECT_EQ(doc.m_displayGridCenter.x, 1.5);
  EXPECT_EQ(doc.m_displayGridCenter.y, -2.0);
  double x = 0, y = 0, z = 0;
  ASSERT_EQ(std::sscanf(ReadIniString("Grid Options", "DisplayGridCenter").c_str(), "%lf %lf %lf", &x, &y, &z), 3);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, -2.0);
  EXPECT_EQ(z, 4.0);
}

// The ruler switch of the active view is toggled and filed as the setting.
TEST_F(DispatchCasesTest, RulerTogglesTheActiveViewsSwitch) {
  constexpr std::uint16_t kRuler = 10650;
  view.rulersShown = 0;
  for (const int expected : {1, 0}) {
    ASSERT_EQ(doc.DispatchCommand(kRuler, 0), 1);
    EXPECT_EQ(view.rulersShown, expected);
    EXPECT_EQ(app().m_nRulerShow, expected);
    EXPECT_EQ(ReadIniInt("Ruler", "Show", -1), expected);
  }
}

// Set View and Walk-Through end through the dispatch: no tool dialog waits
// for a pick afterwards.
TEST_F(DispatchCasesTest, ViewerCommandsClearTheDialogPick) {
  for (const std::uint16_t id : {std::uint16_t{10301}, std::uint16_t{10657}}) {
    app().m_wDialogPickCommand = 10707;
    EXPECT_EQ(doc.DispatchCommand(id, 0), 1) << id;
    EXPECT_EQ(app().m_wDialogPickCommand, 0) << id;
  }
}

class PickSelectionTest : public DispatchFixture {
 protected:
  void Pick(PointRecord at, std::int32_t flags) {
    Enter(kSelectByPick, {at});
    ASSERT_EQ(doc.DispatchCommand(kSelectByPick, flags), 1);
  }
  bool Selected(std::int32_t e) const { return (doc.GetEntityFlags(e) & kMarkSelected) != 0; }
};

// A click selects the entity under it alone, with the click as the handle;
// with Shift a selected entity is deselected and the rest stay.
TEST_F(PickSelectionTest, ClickSelectsAndShiftToggles) {
  const std::int32_t a = AddLine(-50, 0, 50, 0);
  const std::int32_t b = AddLine(-50, 100, 50, 100);
  Select({b});
  Pick(Pt(0, 0), 0);
  EXPECT_TRUE(Selected(a));
  EXPECT_FALSE(Selected(b));
  EXPECT_EQ(doc.Handles().count, 1);
  Pick(Pt(0, 100), kShift);
  EXPECT_TRUE(Selected(a));
  EXPECT_TRUE(Selected(b));
  Pick(Pt(0, 0), kShift);
  EXPECT_FALSE(Selected(a));
  EXPECT_TRUE(Selected(b));
  // A click on nothing clears the selection and its handles.
  Pick(Pt(0, -200), 0);
  EXPECT_FALSE(doc.HasSelection());
  EXPECT_EQ(doc.Handles().count, 0);
}

// A group is selected whole, and not at all while one member lies on a
// layer that is not editable.
TEST_F(PickSelectionTest, GroupsAreSelectedWhole) {
  const std::int32_t a = AddLine(-50, 0, 50, 0);
  const std::int32_t b = AddLine(-50, 100, 50, 100);
  const std::int32_t other = AddLine(-50, 200, 50, 200);
  doc.SetEntityGroup(a, 2);
  doc.SetEntityGroup(b, 2);
  Pick(Pt(0, 0), 0);
  EXPECT_TRUE(Selected(a));
  EXPECT_TRUE(Selected(b));

  Select({other});
  doc.SetEntityLayer(b, 9);
  doc.SetLayerStatus(9, kLayerVisible);
  Pick(Pt(0, 0), 0);
  EXPECT_FALSE(Selected(a));
  EXPECT_FALSE(Selected(b));
  EXPECT_FALSE(Selected(other)) << "without Shift the old selection is cleared";
}

}  // namespace
}  // namespace dispatchtest
