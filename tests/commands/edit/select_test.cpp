// Selection by click and by box: what a window, a crossing and a 3-D box
// take, groups, solids and grid surfaces taken whole, the filter, layers,
// Shift, point selection and the animation mode's drawn places.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "document/dispatchfixture.h"
#include "document/selectionfilter.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kCmdPick = 10157;
constexpr std::uint16_t kCmdBox = 10158;
constexpr std::uint16_t kCmdBoxForAutomation = 10418;
constexpr std::int32_t kWindow = 0;
constexpr std::int32_t kShift = 4;
constexpr std::int32_t kCrossing = 8;
constexpr int kPointMarked = 1;

class SelectTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    app().m_n2DSelect = 1;
    app().m_nPointSelect = 0;
  }
  void TearDown() override {
    doc.m_entityMatrices.Free();
    DispatchFixture::TearDown();
  }

  void Pick(PointRecord at, std::int32_t flags) {
    Enter(kCmdPick, {at});
    ASSERT_EQ(doc.DispatchCommand(kCmdPick, flags), 1);
  }
  void Box(PointRecord a, PointRecord b, std::int32_t flags, std::uint16_t command = kCmdBox) {
    Enter(command, {a, b});
    ASSERT_EQ(doc.DispatchCommand(command, flags), 1);
  }
  bool Selected(std::int32_t e) const { return (doc.GetEntityFlags(e) & kMarkSelected) != 0; }
  std::set<std::int32_t> SelectedSet() const {
    std::set<std::int32_t> out;
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (Selected(e)) out.insert(e);
    return out;
  }
  // Entity flag bytes other than the selection's own two bits.
  bool WorkingMarksLeft() const {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityFlags(e) & 0x10) return true;
    return false;
  }
  std::int32_t AddCircle(double cx, double cy, double r) {
    return Add(kEntCircleArc, {Pt(cx, cy), Pt(cx + r, cy), Pt(cx + r, cy)});
  }
  // A grid surface of `rows` rows of two points at y = 0, 10, ...; the
  // header's index.
  std::int32_t AddGrid(double x0, double x1, int rows) {
    const std::int32_t header = Add(kEntGridHeader, std::vector<PointRecord>(static_cast<std::size_t>(rows)));
    for (int i = 0; i < rows; ++i) Add(kEntGridRow, {Pt(x0, 10.0 * i), Pt(x1, 10.0 * i)});
    return header;
  }
  void FilterTypes(std::vector<std::int32_t> types) {
    doc.m_selectionFilter.on = true;
    doc.m_selectionFilter.kindSwitch[kFilterByType] = 1;
    ASSERT_TRUE(SetSelectionFilterList(doc, kFilterListTypes, types.data(), static_cast<std::int32_t>(types.size())));
  }
  void MoveInAnimation(std::int32_t e, double dx, double dy, double dz) {
    doc.m_bAnimationMode = true;
    const double m[16] = {1, 0, 0, dx, 0, 1, 0, dy, 0, 0, 1, dz, 0, 0, 0, 1};
    ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
    doc.m_entityMatrices.SetLast(e, m);
  }
  // World corners whose projection in the view is the view rectangle.
  PointRecord WorldAtView(double vx, double vy) {
    PointRecord out;
    view.ViewToWorldOnPlane(PointRecord{vx, vy, 0.0, 1.0, 0}, out);
    return out;
  }
};

// A window takes what lies wholly inside; a crossing box also what it
// touches; the new selection's handle is the box centre, and an empty box
// empties the selection and the handles.
TEST_F(SelectTest, WindowAndCrossingBoxesTakeWhatTheyShould) {
  const std::int32_t inside = AddLine(-10, -10, 10, 10);
  const std::int32_t cut = AddLine(0, 0, 100, 0);
  const std::int32_t apart = AddLine(200, 200, 300, 200);
  const std::int32_t ring = AddCircle(0, 0, 40);  // its extents overlap the box, its outline does not
  struct Case {
    const char* name;
    std::int32_t flags;
    bool twoD;
    std::set<std::int32_t> want;
  };
  const Case cases[] = {
      {"window", kWindow, true, {inside}},
      {"crossing", kCrossing, true, {inside, cut}},
      {"3-D box asks for the whole entity", kCrossing, false, {inside}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().m_n2DSelect = c.twoD ? 1 : 0;
    doc.ClearSelection(0);
    Box(Pt(-20, -20), Pt(20, 20), c.flags);
    EXPECT_EQ(SelectedSet(), c.want);
    ASSERT_EQ(doc.Handles().count, 1);
    EXPECT_DOUBLE_EQ(doc.Handles().points[0].x, 0.0);
    EXPECT_DOUBLE_EQ(doc.Handles().points[0].y, 0.0);
  }
  EXPECT_FALSE(Selected(apart));
  EXPECT_FALSE(Selected(ring));
  Box(Pt(500, 500), Pt(600, 600), kCrossing);
  EXPECT_FALSE(doc.HasSelection());
  EXPECT_EQ(doc.Handles().count, 0);
  EXPECT_FALSE(WorkingMarksLeft());
}

// A group or solid goes whole or not at all: a window that cuts it takes
// none of it, a crossing box touching one member takes every member, the
// 3-D box wants all of it inside.
TEST_F(SelectTest, GroupsAndSolidsAreTakenWhole) {
  struct Case {
    const char* name;
    bool solid;
    std::int32_t flags;
    bool twoD;
    bool taken;
  };
  const Case cases[] = {
      {"window cuts a group", false, kWindow, true, false},
      {"crossing touches a group member", false, kCrossing, true, true},
      {"3-D box cuts a group", false, kCrossing, false, false},
      {"window cuts a solid", true, kWindow, true, false},
      {"crossing touches a solid member", true, kCrossing, true, true},
      {"3-D box cuts a solid", true, kWindow, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t near = AddLine(-10, 0, 10, 0);
    const std::int32_t far = AddLine(100, 100, 150, 100);
    const std::int32_t loose = AddLine(-5, 5, 5, 5);
    for (std::int32_t e : {near, far}) {
      if (c.solid) doc.SetEntitySolid(e, 3);
      else doc.SetEntityGroup(e, 3);
    }
    app().m_n2DSelect = c.twoD ? 1 : 0;
    Box(Pt(-20, -20), Pt(20, 20), c.flags);
    EXPECT_EQ(Selected(near), c.taken);
    EXPECT_EQ(Selected(far), c.taken);
    EXPECT_TRUE(Selected(loose));
    EXPECT_FALSE(WorkingMarksLeft());
  }
  // A box around the whole group takes it.
  for (const bool twoD : {true, false}) {
    app().m_n2DSelect = twoD ? 1 : 0;
    doc.ClearSelection(0);
    Box(Pt(-20, -20), Pt(200, 200), kWindow);
    EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{0, 1, 2})) << twoD;
  }
}

// A click on any row of a grid surface selects the header and every row;
// boxes take the grid by its rows.
TEST_F(SelectTest, GridSurfacesAreSelectedWhole) {
  const std::int32_t header = AddGrid(-30, 30, 3);
  const std::set<std::int32_t> grid{header, header + 1, header + 2, header + 3};
  const std::int32_t other = AddLine(-30, -50, 30, -50);
  Pick(Pt(0, 10), 0);
  EXPECT_EQ(SelectedSet(), grid);

  struct Case {
    const char* name;
    PointRecord a, b;
    std::int32_t flags;
    bool twoD;
    std::set<std::int32_t> want;
  };
  const Case cases[] = {
      {"window around the grid", Pt(-40, -5), Pt(40, 25), kWindow, true, grid},
      {"window cutting the grid", Pt(-40, -5), Pt(40, 15), kWindow, true, {}},
      {"crossing over one row", Pt(-5, 15), Pt(5, 25), kCrossing, true, grid},
      {"3-D box around the grid", Pt(-40, -5), Pt(40, 25), kWindow, false, grid},
      {"3-D box cutting the grid", Pt(-40, -5), Pt(20, 25), kWindow, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    app().m_n2DSelect = c.twoD ? 1 : 0;
    Box(c.a, c.b, c.flags);
    EXPECT_EQ(SelectedSet(), c.want);
  }
  EXPECT_FALSE(Selected(other));
}

// With only the filter's type list on, boxes and clicks take only the
// listed types; every dimension kind counts as 75.
TEST_F(SelectTest, FilterByTypeRestrictsBoxesAndClicks) {
  const std::int32_t line = AddLine(-10, 0, 10, 0);
  const std::int32_t circle = AddCircle(0, 0, 5);
  const std::int32_t dimension = Add(76, {Pt(-8, -8), Pt(8, -8), Pt(0, -12)}, "dim");
  FilterTypes({kEntVector, 75});
  app().m_n2DSelect = 0;
  Box(Pt(-20, -20), Pt(20, 20), kWindow);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{line, dimension}));

  app().m_n2DSelect = 1;
  Pick(Pt(-9, 0), 0);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{line}));
  // The circle under the click is not listed: nothing is taken, and
  // without Shift the old selection goes.
  Pick(Pt(0, 5), 0);
  EXPECT_FALSE(doc.HasSelection());
  EXPECT_FALSE(Selected(circle));
}

// Layers: nothing on a hidden or locked layer is taken, nor off the current
// layer without multilayer editing; a group with a locked member is not
// taken by a click, which still clears the old selection.
TEST_F(SelectTest, LayersRestrictWhatIsTaken) {
  constexpr int kHidden = 4;
  constexpr int kLocked = 5;
  constexpr int kOther = 6;
  doc.SetLayerStatus(kHidden, kLayerEditable);
  doc.SetLayerStatus(kLocked, kLayerVisible);
  doc.SetLayerStatus(kOther, kLayerVisible | kLayerEditable);
  const std::int32_t hidden = AddLine(-10, 0, 10, 0);
  const std::int32_t locked = AddLine(-10, 2, 10, 2);
  const std::int32_t other = AddLine(-10, 4, 10, 4);
  const std::int32_t current = AddLine(-10, 6, 10, 6);
  doc.SetEntityLayer(hidden, kHidden);
  doc.SetEntityLayer(locked, kLocked);
  doc.SetEntityLayer(other, kOther);
  Box(Pt(-20, -20), Pt(20, 20), kWindow);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{other, current}));
  doc.m_bMultipleLayer = false;
  Box(Pt(-20, -20), Pt(20, 20), kWindow);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{current}));
  doc.m_bMultipleLayer = true;

  const std::int32_t member = AddLine(-10, 30, 10, 30);
  doc.SetEntityGroup(member, 2);
  doc.SetEntityGroup(locked, 2);
  Select({current});
  Pick(Pt(0, 30), 0);
  EXPECT_FALSE(doc.HasSelection()) << "the group cannot be had and the old selection is cleared";
  Box(Pt(-20, -20), Pt(20, 40), kWindow);
  EXPECT_FALSE(Selected(member));
  EXPECT_FALSE(Selected(locked));
}

// Shift adds: a box toggles what it takes and keeps the rest, a click on a
// selected entity deselects only it.
TEST_F(SelectTest, ShiftToggles) {
  const std::int32_t a = AddLine(-10, 0, 10, 0);
  const std::int32_t b = AddLine(-10, 5, 10, 5);
  const std::int32_t outside = AddLine(100, 0, 120, 0);
  Select({a, outside});
  for (const bool twoD : {true, false}) {
    SCOPED_TRACE(twoD);
    app().m_n2DSelect = twoD ? 1 : 0;
    Box(Pt(-20, -20), Pt(20, 20), kShift);
    EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{b, outside}));
    Box(Pt(-20, -20), Pt(20, 20), kShift);
    EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{a, outside}));
  }
  Pick(Pt(110, 0), kShift);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{a}));
  EXPECT_EQ(doc.GetSelectionListCount(), 1);
}

// The 3-D box of two corners at one depth along the view's axis still takes
// what lies in that plane.
TEST_F(SelectTest, FlatThreeDBoxSelectsItsPlane) {
  doc.m_n2DDrawing = 0;  // entered points keep their depth
  app().m_n2DSelect = 0;
  const std::int32_t inPlane = Add(kEntVector, {Pt(-10, 0, 5), Pt(10, 0, 5)});
  const std::int32_t above = Add(kEntVector, {Pt(-10, 0, 6), Pt(10, 0, 6)});
  const std::int32_t across = Add(kEntVector, {Pt(5, -10, -10), Pt(5, 10, 10)});
  Box(Pt(-20, -20, 5), Pt(20, 20, 5), kWindow);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{inPlane}));
  EXPECT_FALSE(Selected(above));
  // Looking along x the box is flat in x.
  double* normal = view.currentView.viewNormal;
  normal[0] = 1.0;
  normal[1] = 0.0;
  normal[2] = 0.0;
  Box(Pt(5, -20, -20), Pt(5, 20, 20), kWindow);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{across}));
}

// In a view along no axis the 3-D box takes what the drawn window holds,
// as a window even when Ctrl asks for crossing; so do window boxes with
// "2DSelect" on in a turned parallel view.
TEST_F(SelectTest, ObliqueViewThreeDBoxUsesTheDrawnWindow) {
  doc.m_n2DDrawing = 0;
  const std::int32_t whole = Add(kEntVector, {Pt(0, 0, 0), Pt(10, 10, 10)});
  const std::int32_t cut = Add(kEntVector, {Pt(5, 5, 5), Pt(200, 0, 0)});
  const std::int32_t far = Add(kEntVector, {Pt(500, 500, 0), Pt(510, 500, 0)});
  const std::int32_t deep = Add(kEntVector, {Pt(300, 300, 0), Pt(300, 300, 100)});
  struct Case {
    const char* name;
    std::int32_t projection;  // 0 perspective
    int twoDSelect;
    std::int32_t flags;
  };
  const Case cases[] = {
      {"perspective, 3-D box", 0, 0, kCrossing},
      {"parallel, 3-D box", 1, 0, kCrossing},
      {"parallel, window", 1, 1, kWindow},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view.InitialiseViewParameters();
    view.currentView.viewProj = c.projection;
    view.BuildViewTransform();
    app().m_n2DSelect = c.twoDSelect;
    PointRecord va;
    PointRecord vb;
    view.WorldToView(Pt(0, 0, 0), va);
    view.WorldToView(Pt(10, 10, 10), vb);
    const double left = std::min(va.x, vb.x) - 1, right = std::max(va.x, vb.x) + 1;
    const double bottom = std::min(va.y, vb.y) - 1, top = std::max(va.y, vb.y) + 1;
    Box(WorldAtView(left, bottom), WorldAtView(right, top), c.flags);
    EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{whole}));
    // A window around the middle of a line along the depth does not hold it.
    view.WorldToView(Pt(300, 300, 45), va);
    view.WorldToView(Pt(300, 300, 55), vb);
    Box(WorldAtView(std::min(va.x, vb.x) - 1, std::min(va.y, vb.y) - 1),
        WorldAtView(std::max(va.x, vb.x) + 1, std::max(va.y, vb.y) + 1), c.flags);
    EXPECT_FALSE(Selected(deep));
  }
  EXPECT_FALSE(Selected(cut));
  EXPECT_FALSE(Selected(far));
}

// In animation mode boxes see each entity where its matrix puts it.
TEST_F(SelectTest, AnimationModeBoxesUseTheDrawnPlace) {
  const std::int32_t moved = AddLine(-10, 0, 10, 0);
  MoveInAnimation(moved, 100, 0, 0);
  for (const bool twoD : {true, false}) {
    SCOPED_TRACE(twoD);
    app().m_n2DSelect = twoD ? 1 : 0;
    Box(Pt(-20, -20), Pt(20, 20), kWindow);
    EXPECT_FALSE(Selected(moved));
    Box(Pt(80, -20), Pt(120, 20), kWindow);
    EXPECT_TRUE(Selected(moved));
  }
}

// Point selection marks the markable points inside the box (w 1.0), clears
// the rest without Shift and keeps them with it, never moving a point.
TEST_F(SelectTest, PointSelectionMarksOnlyTheMarks) {
  app().m_nPointSelect = 1;
  const std::int32_t line = Add(kEntVector, {Pt(0, 0), Pt(50, 0), Pt(100, 0)});
  const std::int32_t circle = AddCircle(0, 50, 10);
  const std::int32_t unselected = AddLine(0, 0, 10, 0);
  Select({line, circle});
  std::vector<PointRecord> before(3);
  std::int32_t n = 0;
  doc.GetEntityPoints(line, before.data(), n);

  auto marks = [&](std::int32_t e) {
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    std::int32_t count = 0;
    doc.GetEntityPoints(e, pts.data(), count);
    std::vector<int> out;
    for (std::int32_t i = 0; i < count; ++i) out.push_back(pts[static_cast<std::size_t>(i)].w == 1.0 ? 1 : 0);
    return out;
  };
  for (const bool twoD : {true, false}) {
    SCOPED_TRACE(twoD);
    app().m_n2DSelect = twoD ? 1 : 0;
    Box(Pt(-5, -5), Pt(5, 5), kWindow);
    EXPECT_EQ(marks(line), (std::vector<int>{kPointMarked, 0, 0}));
    Box(Pt(95, -5), Pt(105, 5), kShift);
    EXPECT_EQ(marks(line), (std::vector<int>{kPointMarked, 0, kPointMarked}));
    Box(Pt(45, -5), Pt(55, 5), kWindow);
    EXPECT_EQ(marks(line), (std::vector<int>{0, kPointMarked, 0}));
  }
  EXPECT_EQ(marks(unselected), (std::vector<int>{0, 0}));
  std::vector<PointRecord> after(3);
  doc.GetEntityPoints(line, after.data(), n);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(after[static_cast<std::size_t>(i)].x, before[static_cast<std::size_t>(i)].x);
    EXPECT_EQ(after[static_cast<std::size_t>(i)].y, before[static_cast<std::size_t>(i)].y);
  }
  // Only a circle's first three points take marks.
  Box(Pt(-100, -100), Pt(200, 200), kWindow);
  const std::vector<int> circleMarks = marks(circle);
  ASSERT_GE(circleMarks.size(), 3u);
  for (std::size_t i = 0; i < circleMarks.size(); ++i) EXPECT_EQ(circleMarks[i], i < 3 ? 1 : 0) << i;
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{line, circle})) << "point selection keeps the selection";
}

// In animation mode points are marked where they are drawn, and stay where
// they are stored.
TEST_F(SelectTest, PointSelectionInAnimationModeUsesTheDrawnPoints) {
  app().m_nPointSelect = 1;
  const std::int32_t line = AddLine(0, 0, 50, 0);
  Select({line});
  MoveInAnimation(line, 0, 100, 0);
  Box(Pt(-5, 95), Pt(5, 105), kWindow);
  PointRecord first{};
  PointRecord second{};
  doc.GetEntityPoint(line, 0, first);
  doc.GetEntityPoint(line, 1, second);
  EXPECT_EQ(first.w, 1.0);
  EXPECT_EQ(second.w, 0.0);
  EXPECT_EQ(first.y, 0.0);
}

// Automation's select modes 1, 2 and 3 are Shift, Ctrl and both.
TEST_F(SelectTest, AutomationBoxTakesTheSelectModeAsFlags) {
  const std::int32_t cut = AddLine(0, 0, 100, 0);
  const std::int32_t kept = AddLine(200, 0, 300, 0);
  Select({kept});
  app().m_automation.selectMode = 2;
  Box(Pt(-20, -20), Pt(20, 20), 0, kCmdBoxForAutomation);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{cut}));
  doc.ClearSelection(0);
  Select({kept});
  app().m_automation.selectMode = 3;
  Box(Pt(-20, -20), Pt(20, 20), 0, kCmdBoxForAutomation);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{cut, kept}));
}

// The excluded types are never taken by a box.
TEST_F(SelectTest, ExcludedTypesAreLeftOutOfBoxes) {
  const std::int32_t line = AddLine(-10, 0, 10, 0);
  AddCircle(0, 0, 5);
  app().m_nExcludeBoxTypes = 1;
  app().m_strExcludedBoxTypes = std::string(1, static_cast<char>(kEntCircleArc));
  Box(Pt(-20, -20), Pt(20, 20), kWindow);
  EXPECT_EQ(SelectedSet(), (std::set<std::int32_t>{line}));
  app().m_nExcludeBoxTypes = 0;
}

// With "2DSelect" on a click moves the entered point onto the entity, and
// that point becomes the handle.
TEST_F(SelectTest, ClickSnapsTheEnteredPointOntoTheEntity) {
  AddLine(-50, 0, 50, 0);
  Pick(Pt(10, 3), 0);
  ASSERT_TRUE(doc.HasSelection());
  ASSERT_EQ(doc.Handles().count, 1);
  EXPECT_NEAR(doc.Handles().points[0].y, 0.0, 1e-9);
  EXPECT_NEAR(doc.Handles().points[0].x, 10.0, 1e-9);
}

// A dimension crosses a box where its drawn pieces do, not where the line
// through its defining points would; the pieces leave no trace.
TEST_F(SelectTest, CrossingBoxTestsADimensionByItsPieces) {
  app().m_dimStyle.m_dDimTextSize = 1.0;
  doc.m_dDrawingUnit = 1.0;
  const std::string settings = std::string("+,((((((((((,000050\x05" "C\x07" "100") + "\x14" "400000000034Arial";
  // From (0, 0) to (10, 5), the dimension line and text at y = 20.
  const std::int32_t dimension =
      Add(75, {Pt(0, 0), Pt(10, 5), Pt(0, 1), Pt(0, 20.5), Pt(10, 6), Pt(10, 20.5), Pt(3.5, 20), Pt(0, 20),
               Pt(6.5, 20), Pt(10, 20), Pt(5, 19.5), Pt(5, 20.5)},
          settings);
  const std::int32_t entities = doc.GetEntityCount();
  const std::int32_t points = doc.GetPointCount();
  const std::int32_t strings = doc.Strings().GetLastUsedByte();
  struct Case {
    const char* name;
    PointRecord a, b;
    bool taken;
  };
  const Case cases[] = {
      {"over the dimension line", Pt(4, 19), Pt(6, 21), true},
      {"over an extension line", Pt(-1, 8), Pt(1, 10), true},
      {"between the pieces, on the line of the defining points", Pt(4, 12), Pt(6, 14.5), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ClearSelection(0);
    doc.SetModifiedFlag(false);
    PointRecord corners[2] = {c.a, c.b};
    CHALVCmdExec(&doc).SelectInBox(corners, 2, kCrossing);
    EXPECT_EQ(Selected(dimension), c.taken);
    EXPECT_EQ(doc.GetEntityCount(), entities);
    EXPECT_EQ(doc.GetPointCount(), points);
    EXPECT_EQ(doc.Strings().GetLastUsedByte(), strings);
    EXPECT_FALSE(doc.IsModified());
  }
}

TEST(SegmentCrossesRectTest, Cases) {
  const double rect[4] = {0, 0, 10, 10};  // left, bottom, right, top
  struct Case {
    const char* name;
    double segment[4];
    bool want;
  };
  const Case cases[] = {
      {"end inside", {5, 5, 50, 50}, true},
      {"through left and right", {-5, 5, 15, 5}, true},
      {"through bottom and top", {5, -5, 5, 15}, true},
      {"diagonal across a corner", {-2, 5, 5, -2}, true},
      {"wholly outside", {20, 20, 30, 30}, false},
      {"passes beside", {-5, 12, 15, 12}, false},
      {"end on the left edge only", {0, 5, -5, 5}, false},
      {"end on the bottom edge counts", {5, 0, 5, -5}, true},
      {"end on the top edge does not", {5, 10, 5, 15}, false},
      {"along the top edge", {-5, 10, 15, 10}, false},
      {"along the bottom edge", {-5, 0, 15, 0}, true},
      {"too short to be tested on the edges", {-0.004, 5, 0.0, 5.002}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(SegmentCrossesRect(c.segment, rect), c.want) << c.name;
}

}  // namespace
}  // namespace dispatchtest
