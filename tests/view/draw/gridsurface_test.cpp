// Grid surfaces drawn as meshes: rows joined into runs, rungs between rows,
// the two hidden-edge bits, clipping, extra targets, a header that claims
// more rows than follow it, and the dispatch from the per-entity drawer.

#include "view/draw/gridsurface.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/clip.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

#include "view/planviewfixture.h"

namespace {

using platform::IntPoint;
using testsupport::Pt;

// Segments drawn by the polylines of a context (a repeated joint is not a
// segment).
int Segments(const platform::RecordingDC& dc) {
  int n = 0;
  for (const platform::DcCall& c : dc.CallsNamed("Polyline"))
    for (std::size_t i = 0; i + 1 < c.points.size(); ++i) n += c.points[i] == c.points[i + 1] ? 0 : 1;
  return n;
}

class GridSurfaceTest : public PlanViewDrawTest {
 protected:

  // Adds a header and rows of the given points (flags as given); the
  // header's index.
  int AddGrid(const std::vector<std::vector<PointRecord>>& rows, int claimedRows = -1) {
    const int header = doc.GetEntityCount();
    EXPECT_EQ(doc.AddEntity(kEntGridHeader, buffer.data(),
                            claimedRows < 0 ? static_cast<int>(rows.size()) : claimedRows, {}, 0),
              1);
    for (const std::vector<PointRecord>& row : rows) {
      for (std::size_t i = 0; i < row.size(); ++i) buffer[static_cast<int>(i)] = row[i];
      EXPECT_EQ(doc.AddEntity(kEntGridRow, buffer.data(), static_cast<int>(row.size()), {}, 0), 1);
    }
    return header;
  }

  // A grid of rows x columns points 20 units apart, every point with `flag`.
  static std::vector<std::vector<PointRecord>> Mesh(int rows, int columns, std::uint8_t flag = 0) {
    std::vector<std::vector<PointRecord>> mesh(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) mesh[static_cast<std::size_t>(r)].push_back(Pt(-60 + 20.0 * c, -40 + 20.0 * r, 0, 0, flag));
    return mesh;
  }

  void ClipToClient() { state->clipBox = DrawClipBox{-1.0, -1.0, 641.0, 481.0}; }

  PointWorkBuffer buffer;
};

TEST_F(GridSurfaceTest, SegmentsAlongAndAcrossWithHiddenEdgesLeftOut) {
  struct Case {
    const char* name;
    int rows, columns;
    // (row, column, flag) overrides.
    std::vector<std::array<int, 3>> flags;
    int segments;
    int polylines;
  };
  const std::vector<Case> cases = {
      {"one row", 1, 4, {}, 3, 1},
      {"two rows", 2, 4, {}, 3 + 3 + 4, 1 + 1 + 4},
      {"three rows", 3, 3, {}, 2 * 3 + 3 * 2, 3 + 3},
      {"hidden along breaks the row into two runs", 2, 4, {{0, 1, kGridHideAlong}}, 2 + 3 + 4, 2 + 1 + 4},
      {"hidden along at the last point has no segment to hide", 1, 4, {{0, 3, kGridHideAlong}}, 3, 1},
      {"hidden across leaves out one rung", 2, 4, {{1, 2, kGridHideAcross}}, 3 + 3 + 3, 1 + 1 + 3},
      {"hidden across on the first row hides nothing", 2, 4, {{0, 2, kGridHideAcross}}, 3 + 3 + 4, 1 + 1 + 4},
      {"both bits on one point", 2, 4, {{1, 0, kGridHideAlong | kGridHideAcross}}, 3 + 2 + 3, 1 + 1 + 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    auto mesh = Mesh(c.rows, c.columns);
    for (const auto& f : c.flags)
      mesh[static_cast<std::size_t>(f[0])][static_cast<std::size_t>(f[1])].flag = static_cast<std::uint8_t>(f[2]);
    const int header = AddGrid(mesh);
    ClipToClient();
    platform::RecordingDC dc;
    const int drawn = DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, c.rows, buffer.data());
    EXPECT_EQ(Segments(dc), c.segments);
    EXPECT_EQ(dc.CountOf("Polyline"), c.polylines);
    EXPECT_EQ(drawn, c.polylines);
  }
}

// The pixels a mesh's rungs paint when each is drawn alone, as one line from
// the earlier row to the later, are those the surface drawer paints, with
// every pen: a solid thin pen (whose rungs the drawer may join), a dashed and
// a wide one, and in not-exclusive-or so that a pixel painted twice shows.
TEST_F(GridSurfaceTest, RungsPaintThePixelsTheyPaintDrawnOneByOne) {
  constexpr platform::ColorRef kInk = 0x00204080;
  // Skewed rows of unequal length, so that rungs run slanted and a short
  // row breaks the longer columns; some rungs and row segments hidden.
  std::vector<std::vector<PointRecord>> rows;
  const int lengths[] = {6, 6, 4, 6, 6};
  for (int r = 0; r < 5; ++r) {
    std::vector<PointRecord> row;
    for (int c = 0; c < lengths[r]; ++c) row.push_back(Pt(-150 + 47.3 * c + 11.0 * r * r, -120 + 53.7 * r + 9.0 * c, 0));
    rows.push_back(row);
  }
  rows[1][2].flag = kGridHideAcross;
  rows[3][0].flag = kGridHideAcross | kGridHideAlong;
  rows[4][5].flag = kGridHideAcross;
  const struct {
    const char* name;
    platform::Pen pen;
  } cases[] = {
      {"solid thin pen", platform::SolidPen(kInk, 1)},
      {"dashed pen", platform::DashedPen(kInk)},
      {"wide pen", platform::SolidPen(kInk, 3)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const int header = AddGrid(rows);
    ClipToClient();
    auto prepare = [&](platform::ImageDC& dc) {
      dc.SetROP2(platform::kR2NotXorPen);
      dc.SelectPen(c.pen);
    };
    platform::ImageDC drawn(640, 480);
    prepare(drawn);
    DrawGridSurface(ProgramDrawContext(), &drawn, &view, header + 1, static_cast<int>(rows.size()), buffer.data());

    platform::ImageDC expected(640, 480);
    prepare(expected);
    for (std::size_t r = 0; r < rows.size(); ++r) {
      std::vector<PointRecord> along = rows[r];
      for (PointRecord& p : along) p.flag = (p.flag & kGridHideAlong) ? 1 : 0;
      DrawProjectedPolyline(ProgramDrawContext(), &expected, &view, along.data(), static_cast<int>(along.size()), 1, 0);
      if (r == 0) continue;
      for (std::size_t k = 0; k < std::min(rows[r - 1].size(), rows[r].size()); ++k) {
        if (rows[r][k].flag & kGridHideAcross) continue;
        PointRecord rung[2] = {rows[r - 1][k], rows[r][k]};
        rung[0].flag = rung[1].flag = 0;
        DrawProjectedPolyline(ProgramDrawContext(), &expected, &view, rung, 2, 0, 0);
      }
    }
    EXPECT_TRUE(drawn.Image() == expected.Image());
    EXPECT_FALSE(drawn.Image() == platform::ImageDC(640, 480).Image());
  }
}

TEST_F(GridSurfaceTest, EveryPointHiddenBothWaysDrawsNothing) {
  const int header = AddGrid(Mesh(3, 5, kGridHideAlong | kGridHideAcross));
  ClipToClient();
  platform::RecordingDC dc;
  EXPECT_EQ(DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, 3, buffer.data()), 0);
  EXPECT_TRUE(dc.CallsNamed("Polyline").empty());
}

TEST_F(GridSurfaceTest, RungsJoinTheSamePointsOfConsecutiveRows) {
  const int header = AddGrid(Mesh(2, 3));
  ClipToClient();
  platform::RecordingDC dc;
  DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, 2, nullptr);
  const auto lines = dc.CallsNamed("Polyline");
  ASSERT_EQ(lines.size(), 2u + 3u);
  // Client points of the two rows, from the rows' own polylines.
  const auto& row0 = lines[0].points;
  const auto& row1 = lines[1].points;
  ASSERT_EQ(row0.size(), 4u);  // two segments, the joint stored twice
  const IntPoint first0 = row0.front(), first1 = row1.front();
  EXPECT_EQ(lines[2].points, (std::vector<IntPoint>{first0, first1}));
  const IntPoint last0 = row0.back(), last1 = row1.back();
  EXPECT_EQ(lines[4].points, (std::vector<IntPoint>{last0, last1}));
  // Rows lie 20 units apart in y: the rungs are vertical on screen.
  EXPECT_EQ(first0.x, first1.x);
  EXPECT_NE(first0.y, first1.y);
}

TEST_F(GridSurfaceTest, SegmentsOutsideTheClipBoxAreLeftOut) {
  // A grid reaching far to the right of the client area.
  std::vector<std::vector<PointRecord>> rows(2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 4; ++c) rows[static_cast<std::size_t>(r)].push_back(Pt(-100 + 400.0 * c, 20.0 * r));
  const int header = AddGrid(rows);
  ClipToClient();
  platform::RecordingDC dc;
  DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, 2, buffer.data());
  // Along each row: the first segment in, the second cut at the box, the
  // third wholly outside; across: only the first two rungs are inside.
  EXPECT_EQ(Segments(dc), 2 + 2 + 2);
  for (const platform::DcCall& c : dc.CallsNamed("Polyline"))
    for (const IntPoint& p : c.points) EXPECT_LE(p.x, 641);
}

TEST_F(GridSurfaceTest, PreviewRenderingDrawsWithoutClipping) {
  std::vector<std::vector<PointRecord>> rows(1);
  for (int c = 0; c < 4; ++c) rows[0].push_back(Pt(-100 + 400.0 * c, 0));
  const int header = AddGrid(rows);
  ClipToClient();
  doc.m_nPreviewRendering = 1;
  platform::RecordingDC dc;
  DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, 1, buffer.data());
  EXPECT_EQ(Segments(dc), 3);
}

TEST_F(GridSurfaceTest, MirrorTargetsGetTheSameLinesShiftedByTheOrigin) {
  const int header = AddGrid(Mesh(2, 3));
  ClipToClient();
  platform::RecordingDC backBuffer;
  platform::RecordingDC second;
  state->backBufferDC = &backBuffer;
  state->secondTargetDC = &second;
  state->originX = 100;
  state->originY = -50;
  platform::RecordingDC dc;
  DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, 2, buffer.data());
  const auto direct = dc.CallsNamed("Polyline");
  const auto mirrored = backBuffer.CallsNamed("Polyline");
  ASSERT_EQ(direct.size(), 2u + 3u);
  ASSERT_EQ(mirrored.size(), direct.size());
  EXPECT_EQ(second.CallsNamed("Polyline").size(), direct.size());
  for (std::size_t i = 0; i < direct.size(); ++i) {
    ASSERT_EQ(mirrored[i].points.size(), direct[i].points.size());
    for (std::size_t k = 0; k < direct[i].points.size(); ++k)
      EXPECT_EQ(mirrored[i].points[k], (IntPoint{direct[i].points[k].x - 100, direct[i].points[k].y + 50}));
  }
}

TEST_F(GridSurfaceTest, HeaderClaimingMoreRowsStopsAtTheFirstEntityThatIsNoRow) {
  const int header = AddGrid(Mesh(2, 3), /*claimedRows=*/5);
  buffer[0] = Pt(-200, 100);
  buffer[1] = Pt(200, 100);
  ASSERT_EQ(doc.AddEntity(kEntVector, buffer.data(), 2, {}, 0), 1);
  ClipToClient();
  platform::RecordingDC dc;
  DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, 5, buffer.data());
  EXPECT_EQ(Segments(dc), 2 + 2 + 3);  // the line is not drawn as a row
  // Rows past the end of the table draw nothing either.
  platform::RecordingDC past;
  EXPECT_EQ(DrawGridSurface(ProgramDrawContext(), &past, &view, doc.GetEntityCount(), 3, buffer.data()), 0);
  EXPECT_TRUE(past.Calls().empty());
}

TEST_F(GridSurfaceTest, RowsLongerThanTheWorkBufferAreDrawnWhole) {
  // Two rows of 6000 points each, written straight into the tables.
  constexpr int kColumns = 6000;
  std::vector<std::vector<PointRecord>> rows(2);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < kColumns; ++c) rows[static_cast<std::size_t>(r)].push_back(Pt(-290 + 0.09 * c, 30.0 * r));
  EntityRecord headerRecord{};
  headerRecord.entityType = kEntGridHeader;
  headerRecord.color = 0x02000000;
  ASSERT_EQ(doc.AppendEntityWithPoints(headerRecord, nullptr, buffer.data(), 2, 0, 0), 1);
  const int header = doc.GetEntityCount() - 1;
  for (auto& row : rows) {
    EntityRecord rowRecord{};
    rowRecord.entityType = kEntGridRow;
    rowRecord.color = 0x02000000;
    ASSERT_EQ(doc.AppendEntityWithPoints(rowRecord, nullptr, row.data(), kColumns, 0, 0), 1);
  }
  ASSERT_EQ(doc.GetEntityPointCount(header + 1), kColumns);
  ClipToClient();
  platform::RecordingDC dc;
  DrawGridSurface(ProgramDrawContext(), &dc, &view, header + 1, 2, buffer.data());
  // Two rows of one run each and a rung per column.
  EXPECT_EQ(dc.CountOf("Polyline"), 2 + kColumns);
}

TEST_F(GridSurfaceTest, PerEntityDrawerDrawsTheWholeSurfaceFromTheHeaderOrARow) {
  const int header = AddGrid(Mesh(3, 4));
  doc.SetEntityColor(header, 0x020000C0);
  doc.SetEntityLineType(header, 3);
  doc.SetEntityThickness(header, 9.0);
  const int expected = 3 * 3 + 2 * 4;

  platform::RecordingDC fromHeader;
  DrawEntity(&fromHeader, &view, header, 0, 0, nullptr);
  EXPECT_EQ(Segments(fromHeader), expected);
  EXPECT_EQ(state->color, 0x020000C0);
  EXPECT_EQ(state->lineWidth, 0.0);  // drawn thin and solid

  platform::RecordingDC fromRow;
  DrawEntity(&fromRow, &view, header + 2, /*gridRow=*/1, 0, nullptr);
  EXPECT_EQ(Segments(fromRow), expected);
  EXPECT_EQ(state->color, 0x020000C0);  // the header's colour, not the row's

  platform::RecordingDC rowAlone;
  DrawEntity(&rowAlone, &view, header + 2, 0, 0, nullptr);
  EXPECT_TRUE(rowAlone.CallsNamed("Polyline").empty());
}

TEST_F(GridSurfaceTest, RowWithoutAHeaderDrawsNothingEvenWithTheRowFlag) {
  for (int i = 0; i < 3; ++i) buffer[i] = Pt(-40 + 40.0 * i, 0);
  ASSERT_EQ(doc.AddEntity(kEntGridRow, buffer.data(), 3, {}, 0), 1);
  platform::RecordingDC dc;
  EXPECT_EQ(DrawEntity(&dc, &view, doc.GetEntityCount() - 1, 1, 0, nullptr), 0);
  EXPECT_TRUE(dc.CallsNamed("Polyline").empty());

  // A stray row after another grid and a line does not stand for that grid.
  AddGrid(Mesh(2, 3));
  buffer[0] = Pt(-200, 100);
  buffer[1] = Pt(200, 100);
  ASSERT_EQ(doc.AddEntity(kEntVector, buffer.data(), 2, {}, 0), 1);
  for (int i = 0; i < 3; ++i) buffer[i] = Pt(-40 + 40.0 * i, 60);
  ASSERT_EQ(doc.AddEntity(kEntGridRow, buffer.data(), 3, {}, 0), 1);
  platform::RecordingDC stray;
  DrawEntity(&stray, &view, doc.GetEntityCount() - 1, 1, 0, nullptr);
  EXPECT_TRUE(stray.CallsNamed("Polyline").empty());
}

TEST_F(GridSurfaceTest, SelectedHeaderDrawsInTheSelectionColour) {
  const int header = AddGrid(Mesh(2, 2));
  doc.SetEntityFlags(header, kMarkSelected);
  platform::RecordingDC dc;
  DrawEntity(&dc, &view, header + 1, 1, 0, nullptr);
  EXPECT_EQ(state->color, 0x02C800C8);
  DrawEntity(&dc, &view, header, 0, /*erase=*/1, nullptr);
  EXPECT_EQ(state->color, 0x02FFFFFF);
}

// In the animation mode the whole surface moves by its header's matrix,
// drawn from the header as from any of its rows.
TEST_F(GridSurfaceTest, TheAnimationMovesTheSurfaceByItsHeadersMatrix) {
  const int header = AddGrid(Mesh(2, 3));
  ClipToClient();
  const auto draw = [&](int entity) {
    platform::RecordingDC dc;
    DrawEntity(&dc, &view, entity, 1, 0, &buffer);
    return dc.CallsNamed("Polyline");
  };
  const auto still = draw(header);
  ASSERT_FALSE(still.empty());
  double m[16];
  TranslationMatrix4(Vector3{40.0, 0.0, 0.0}, m);
  ASSERT_TRUE(doc.m_entityMatrices.AddSlot());
  doc.m_entityMatrices.SetLast(header, m);
  EXPECT_EQ(draw(header).front().points, still.front().points) << "outside the animation mode";
  doc.m_bAnimationMode = true;
  PointRecord a{}, b{};
  view.WorldToView(Pt(0, 0), a);
  view.WorldToView(Pt(40, 0), b);
  const int shift = static_cast<int>(std::lround(b.x - a.x));
  ASSERT_GT(shift, 0);
  for (const int entity : {header, header + 2}) {
    const auto moved = draw(entity);
    ASSERT_EQ(moved.size(), still.size());
    for (std::size_t c = 0; c < still.size(); ++c) {
      ASSERT_EQ(moved[c].points.size(), still[c].points.size());
      for (std::size_t i = 0; i < still[c].points.size(); ++i) {
        EXPECT_NEAR(moved[c].points[i].x, still[c].points[i].x + shift, 1) << entity;
        EXPECT_EQ(moved[c].points[i].y, still[c].points[i].y) << entity;
      }
    }
  }
}

}  // namespace
