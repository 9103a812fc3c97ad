// The snap grid (rounding, the one-step advance of short moves, the
// residual of moves that stay on the cursor's grid point) and the vertex
// snap.

#include <gtest/gtest.h>

#include "../viewcmd_fixture.h"
#include "core/entitytypes.h"
#include "document/doctypes.h"
#include "view/pick/snapgrid.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

constexpr double kSpacing = 10.0;

// A 3-D drawing (so that z is snapped too) with a grid of 10 and the small
// cursor step s.
struct GridDrawing {
  explicit GridDrawing(double smallStep = 2.0) : d(false) {
    d.doc.m_dSnapGridSpacing = kSpacing;
    d.doc.m_dSCursorStepSize = smallStep;
    d.doc.SetCurrentCommand(10025, 0, 0);
    PointRecord none{};
    SnapToGrid(nullptr, none);  // the residual starts empty
  }
  ~GridDrawing() {
    PointRecord none{};
    SnapToGrid(nullptr, none);
  }
  CHALVView& view() { return d.view(); }
  Drawing d;
};

TEST(SnapGrid, RoundsOntoTheGridAroundItsCentre) {
  struct Case {
    PointRecord centre, cursor, point, expected;
  };
  const Case cases[] = {
      {P(0, 0), P(0, 0), P(14, -16, 26), P(10, -20, 30)},
      {P(0, 0), P(0, 0), P(15, 25, -15), P(20, 30, -10)},  // halves round up
      {P(3, 4, 0), P(3, 4, 0), P(16, 12, 0), P(13, 14, 0)},
      // A short move along one axis goes one step from the cursor.
      {P(0, 0), P(0, 0), P(2, 0, 0), P(10, 0, 0)},
      {P(0, 0), P(0, 0), P(-2, 0, 0), P(-10, 0, 0)},
      {P(0, 0), P(20, 10, 0), P(20, 12, 0), P(20, 20, 0)},
  };
  for (const Case& c : cases) {
    GridDrawing g;
    g.d.doc.m_displayGridCenter = c.centre;
    g.view().cursorPoint = c.cursor;
    PointRecord p = c.point;
    EXPECT_EQ(SnapToGrid(&g.view(), p), 1);
    EXPECT_DOUBLE_EQ(p.x, c.expected.x) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_DOUBLE_EQ(p.y, c.expected.y) << c.point.x << "," << c.point.y << "," << c.point.z;
    EXPECT_DOUBLE_EQ(p.z, c.expected.z) << c.point.x << "," << c.point.y << "," << c.point.z;
  }
}

TEST(SnapGrid, ShortMovesAlongZCollectInTheResidual) {
  GridDrawing g;
  g.view().cursorPoint = P(0, 0, 0);
  // Along z a move must be longer than d: 2 stays on the cursor's point.
  PointRecord p = P(0, 0, 2);
  SnapToGrid(&g.view(), p);
  EXPECT_EQ(p.z, 0.0);
  // The next 2 adds to it: 4 is beyond d = 2, so the point goes one step.
  p = P(0, 0, 2);
  SnapToGrid(&g.view(), p);
  EXPECT_EQ(p.z, 10.0) << "the held-back 2 and this 2 leave the cursor's point";
  // Leaving the grid point empties the residual.
  g.view().cursorPoint = p;
  PointRecord q = P(0, 0, 10);
  SnapToGrid(&g.view(), q);
  EXPECT_EQ(q.z, 10.0);
}

TEST(SnapGrid, SelectionModesAndAMissingViewOrGrid) {
  GridDrawing g;
  for (const std::uint16_t mode : {kCmdSelect2D, kCmdSelect3D}) {
    g.d.doc.SetCurrentCommand(mode, 0, 0);
    PointRecord p = P(14, 16);
    EXPECT_EQ(SnapToGrid(&g.view(), p), 0) << mode;
    EXPECT_EQ(p.x, 14.0) << mode;
  }
  g.d.doc.SetCurrentCommand(10025, 0, 0);
  g.d.doc.m_dSnapGridSpacing = 0.0;
  PointRecord p = P(14, 16);
  EXPECT_EQ(SnapToGrid(&g.view(), p), 0) << "a grid without spacing has no points";
  EXPECT_EQ(p.x, 14.0);
  EXPECT_EQ(SnapToGrid(nullptr, p), 1) << "no view: the residual is emptied";
}

TEST(NearestVertex, TakesTheNearestVertexOfEntitiesPointsAndHandles) {
  Drawing d;
  PointRecord p = P(1, 1);
  EXPECT_EQ(SnapToNearestPoint(&d.view(), p), 0) << "an empty drawing has no vertex";
  EXPECT_EQ(p.x, 1.0);

  d.AddLine(P(0, 0), P(100, 0));
  p = P(90, 30);
  ASSERT_EQ(SnapToNearestPoint(&d.view(), p), 1);
  EXPECT_EQ(p.x, 100.0);
  EXPECT_EQ(p.y, 0.0);

  // An entered point of the running command, nearer still.
  d.doc.SetCurrentCommand(10025, 0, 0);
  d.doc.AddCommandPoint(P(80, 35));
  p = P(90, 30);
  ASSERT_EQ(SnapToNearestPoint(&d.view(), p), 1);
  EXPECT_EQ(p.x, 80.0);

  // A handle of the selection, nearer again.
  d.doc.OrEntityFlags(0, kMarkSelected);
  d.doc.RebuildSelectionList();
  d.doc.Handles().count = 1;
  d.doc.Handles().points[0] = P(91, 31);
  p = P(90, 30);
  ASSERT_EQ(SnapToNearestPoint(&d.view(), p), 1);
  EXPECT_EQ(p.x, 91.0);
  EXPECT_EQ(p.y, 31.0);
}

TEST(NearestVertex, EntitiesOnHiddenLayersHaveNoVertices) {
  Drawing d;
  d.AddLine(P(0, 0), P(100, 0));
  EntityRecord r;
  d.doc.GetEntityRecord(0, r);
  d.doc.SetLayerStatus(r.layer, 0);
  PointRecord p = P(90, 30);
  EXPECT_EQ(SnapToNearestPoint(&d.view(), p), 0);
  EXPECT_EQ(p.x, 90.0);
}

}  // namespace
