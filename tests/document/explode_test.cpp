/*
 * Explodes curves, grids, planes, hatches, arrows and point marks and compares the appended pieces
 * with the expander functions or with known coordinates. ExplodeEntities finds its document
 * through the frame's active child, which the fixture sets and clears, while
 * ExplodeDocumentEntities is handed the document. Sources keep their indexes and pieces go to the
 * end of the store, so tests note the entity count before a walk and read from there. The walk at
 * most flags a converted source with kMarkWork; deleting it is a separate call.
 */
#include "document/explode.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/curvework.h"
#include "document/docfixture.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"
#include "support/tempdir.h"
#include "core/entitytypes.h"
#include "frame/mainframe.h"
#include <cstdio>

namespace {

using doctest::Add;
using doctest::Points;
using doctest::Pt;

// Style given to every source so that copies can be told from the current
// settings the store hands a new entity.
constexpr std::int32_t kSourceColor = 0x02010203;
// Line type, scale and thickness must also differ from the plain 0, 1 and 0 that Vector Convert
// writes, or a copied style could not be told from a reset one.
constexpr std::int8_t kSourceLineType = 3;
constexpr float kSourceScale = 7.5f;
constexpr float kSourceThickness = 2.25f;
constexpr std::int16_t kSourceGroup = 41;
constexpr std::int16_t kSourceSolid = 17;

// Callers hand this on as c_str() without a length, so a type byte of 0 would end the list early.
std::string Filter(std::initializer_list<unsigned char> types) { return std::string(types.begin(), types.end()); }

// GetEntityPoints is given no buffer size, so the vector starts at the full work-buffer capacity
// and is cut to the returned count afterwards.
std::vector<PointRecord> StoredPoints(const CHALVDoc& doc, std::int32_t entity) {
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  std::int32_t count = 0;
  doc.GetEntityPoints(entity, pts.data(), count);
  pts.resize(static_cast<std::size_t>(count));
  return pts;
}

// A snapshot by value: comparing one from before a walk with one from after it shows any change to
// the source records.
std::vector<EntityRecord> AllRecords(const CHALVDoc& doc) {
  std::vector<EntityRecord> out(static_cast<std::size_t>(doc.GetEntityCount()));
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) doc.GetEntityRecord(i, out[static_cast<std::size_t>(i)]);
  return out;
}

// Compares x, y and z but not the point flags. A wrong count ends only this helper, since a fatal
// assertion returns from the function it is in; the calling test goes on.
void ExpectSamePositions(const std::vector<PointRecord>& got, const PointRecord* want, int count) {
  ASSERT_EQ(static_cast<int>(got.size()), count);
  for (int i = 0; i < count; ++i) {
    EXPECT_NEAR(got[static_cast<std::size_t>(i)].x, want[i].x, 1e-9) << i;
    EXPECT_NEAR(got[static_cast<std::size_t>(i)].y, want[i].y, 1e-9) << i;
    EXPECT_NEAR(got[static_cast<std::size_t>(i)].z, want[i].z, 1e-9) << i;
  }
}

class ExplodeTest : public ::testing::Test {
 protected:
  ExplodeTest() {
    // ExplodeEntities takes no document argument, so without this link the walks would find
    // nothing to work on.
    app.app.frame.SetActiveChildDocument(&doc);
    doc.m_nLayer = 9;  // new entities go to the document's current layer
  }
  // Runs before the members are destroyed, so the frame never holds a pointer to a document that
  // is gone.
  ~ExplodeTest() override { app.app.frame.SetActiveChildDocument(nullptr); }

  // Adds an entity and gives it the source style; returns its index.
  std::int32_t AddSource(unsigned type, Points pts, std::uint8_t layer = 1) {
    EXPECT_TRUE(Add(doc, type, pts));
    const std::int32_t e = doc.GetEntityCount() - 1;
    EntityRecord r;
    // PutEntityRecord takes a whole record, so the stored one is read first and only the style
    // fields are replaced; its type and the rest go back as they were.
    doc.GetEntityRecord(e, r);
    r.color = kSourceColor;
    r.lineType = kSourceLineType;
    r.lineScale = kSourceScale;
    r.lineThickness = kSourceThickness;
    r.group = kSourceGroup;
    r.solid = kSourceSolid;
    r.layer = layer;
    EXPECT_TRUE(doc.PutEntityRecord(e, r));
    return e;
  }

  // A grid header with the given rows (one point list each).
  std::int32_t AddGrid(const std::vector<std::vector<PointRecord>>& rows) {
    // The header is given as many points as there are rows, and the row entities must follow it
    // directly: row r of a grid is entity header + 1 + r. Only the header gets the source style,
    // so a styled piece has taken it from there.
    const std::int32_t header = AddSource(kEntGridHeader, Points(static_cast<std::int32_t>(rows.size())));
    for (const auto& row : rows) {
      Points pts(static_cast<std::int32_t>(row.size()));
      for (std::size_t i = 0; i < row.size(); ++i) pts.buffer[i] = row[i];
      EXPECT_TRUE(Add(doc, kEntGridRow, pts));
    }
    return header;
  }

  // Columns are 10 apart in x, rows 5 apart in y, and z is row plus column, so every point is
  // distinct: row 1, column 2 is (20, 5, 3).
  static std::vector<std::vector<PointRecord>> Grid(int rows, int columns) {
    std::vector<std::vector<PointRecord>> g(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r)
      for (int c = 0; c < columns; ++c) g[static_cast<std::size_t>(r)].push_back(Pt(c * 10.0, r * 5.0, r + c, 0, 3));
    return g;
  }

  void Explode(std::initializer_list<unsigned char> types, int flags = 0, std::uint16_t command = 0) {
    const std::string filter = Filter(types);
    ExplodeEntities(filter.c_str(), flags, command);
  }

  // Declared before doc, so the application exists when the document is built and is still there
  // when the document is destroyed.
  doctest::AppWithSettings app;
  CHALVDoc doc;
};

// ---- curves become one polyline each ---------------------------------------------

TEST_F(ExplodeTest, EachCurvedTypeBecomesOneVectorOfItsExpansion) {
  struct Case {
    unsigned type;
    std::vector<PointRecord> pts;
  } cases[] = {
      {kEntCircleArc, {Pt(1, 2, 5), Pt(11, 2, 5)}},
      {kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(0, 10)}},
      {kEntEllipse, {Pt(0, 0), Pt(10, 0), Pt(6, 4)}},
      {kEntEllipseArc, {Pt(0, 0), Pt(30, 0), Pt(0, 10), Pt(10, 0)}},
      {kEntEllipseArc5, {Pt(0, 0), Pt(30, 0), Pt(0, 10), Pt(10, 0)}},
      {kEntCurve, {Pt(0, 0), Pt(10, 5), Pt(20, -5), Pt(30, 0)}},
      {kEntBezier, {Pt(0, 0), Pt(10, 20), Pt(30, 20), Pt(40, 0)}},
      {kEntBezierCurve, {Pt(0, 0), Pt(10, 20), Pt(30, 20), Pt(40, 0), Pt(50, -20), Pt(70, -20), Pt(80, 0)}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.type);
    doc.ResetDocument();
    // Set again after the reset so that the layer check below does not depend on the value a reset
    // leaves; the source itself is on layer 1.
    doc.m_nLayer = 9;
    Points src(static_cast<std::int32_t>(k.pts.size()));
    for (std::size_t i = 0; i < k.pts.size(); ++i) src.buffer[i] = k.pts[i];
    const std::int32_t source = AddSource(k.type, src);
    const EntityRecord before = AllRecords(doc)[0];

    // What the expander makes of the same points.
    Points want(static_cast<std::int32_t>(k.pts.size()));
    // The expanders work in place: the buffer holds the defining points going in and the polyline
    // coming out, and count is changed along with it.
    for (std::size_t i = 0; i < k.pts.size(); ++i) want.buffer[i] = k.pts[i];
    int count = want.count;
    // The numeric arguments must produce the same points as the walk's own calls, because the
    // results are compared point by point.
    switch (k.type) {
      case kEntCircleArc: ExpandArc(want.data(), count, 18); break;
      case kEntCurve: ExpandSplineCurve(want.data(), count, nullptr, 200); break;
      case kEntBezier: ASSERT_TRUE(ExpandBezierPoints(want.data(), count, 36)); break;
      case kEntBezierCurve: ASSERT_TRUE(ExpandBezierChain(want.data(), count, 36)); break;
      default: ASSERT_TRUE(ExpandEllipse(static_cast<int>(k.type), want.data(), count, 18)); break;
    }
    // Guards the comparison: if an expander handed back its input, the test would pass without any
    // curve having been expanded.
    ASSERT_GT(count, static_cast<int>(k.pts.size()));

    Explode({static_cast<unsigned char>(k.type)});
    ASSERT_EQ(doc.GetEntityCount(), 2);
    EntityRecord v;
    doc.GetEntityRecord(1, v);
    EXPECT_EQ(v.entityType, kEntVector);
    EXPECT_EQ(v.color, kSourceColor);
    EXPECT_EQ(v.lineType, kSourceLineType);
    EXPECT_EQ(v.lineScale, kSourceScale);
    EXPECT_EQ(v.lineThickness, kSourceThickness);
    EXPECT_EQ(v.layer, 9) << "the current layer, not the source's";
    EXPECT_NE(v.group, kSourceGroup) << "a curve's group is not copied";
    const auto got = StoredPoints(doc, 1);
    ExpectSamePositions(got, want.data(), count);
    for (const PointRecord& p : got) EXPECT_EQ(p.flag, 0);
    EXPECT_TRUE(doctest::Same(AllRecords(doc)[static_cast<std::size_t>(source)], before)) << "the source stays";
  }
}

// ---- which entities take part --------------------------------------------------

TEST_F(ExplodeTest, FilterAndFlagsChooseTheSources) {
  // The conditions add up: the type must be named, the selection and save-layer flags each narrow
  // the choice further, and the layer must be visible unless hidden layers are allowed. The last
  // row shows that a save mark alone does not make up for a hidden layer.
  struct Case {
    const char* name;
    std::string filter;
    int flags;
    bool selected;
    int layerStatus;
    int wantVectors;
  } cases[] = {
      {"empty filter", "", 0, true, kLayerStatusAfterReset, 0},
      {"type not named", Filter({kEntVector, kEntGridRow, kEntEllipse}), 0, true, kLayerStatusAfterReset, 0},
      {"named", Filter({kEntEllipse, kEntCircleArc}), 0, false, kLayerStatusAfterReset, 1},
      {"selected only, not selected", Filter({kEntCircleArc}), kExplodeSelectedOnly, false, kLayerStatusAfterReset, 0},
      {"selected only, selected", Filter({kEntCircleArc}), kExplodeSelectedOnly, true, kLayerStatusAfterReset, 1},
      {"save layer only, unmarked", Filter({kEntCircleArc}), kExplodeSaveLayerOnly, false, kLayerStatusAfterReset, 0},
      {"save layer only, marked", Filter({kEntCircleArc}), kExplodeSaveLayerOnly, false,
       kLayerStatusAfterReset | kLayerSaveMark, 1},
      {"hidden layer", Filter({kEntCircleArc}), 0, false, kLayerEditable, 0},
      {"hidden layer allowed", Filter({kEntCircleArc}), kExplodeHiddenLayers, false, kLayerEditable, 1},
      {"hidden save layer", Filter({kEntCircleArc}), kExplodeSaveLayerOnly, false, kLayerSaveMark, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    doc.ResetDocument();
    // The source goes on layer 4 because that is the layer whose status each case sets.
    AddSource(kEntCircleArc, Points{Pt(0, 0), Pt(5, 0)}, 4);
    if (k.selected) doc.SetEntityFlags(0, kMarkSelected);
    doc.SetLayerStatus(4, k.layerStatus);
    ExplodeEntities(k.filter.c_str(), k.flags, 0);
    // The source always remains, so the count is 1 plus the one vector of a converted circle, or 1
    // when it was passed over.
    EXPECT_EQ(doc.GetEntityCount(), 1 + k.wantVectors);
  }
}

TEST_F(ExplodeTest, MarksConvertedSourcesOnlyWhenAsked) {
  AddSource(kEntCircleArc, Points{Pt(0, 0), Pt(5, 0)});
  AddSource(kEntPlane, Points{Pt(0, 0), Pt(5, 0), Pt(5, 5)});
  AddSource(kEntVector, Points{Pt(0, 0), Pt(5, 0)});
  AddGrid(Grid(2, 2));
  // Gives one source a flag that is already set, so the comparison also catches a walk that clears
  // flags, not just one that adds them.
  doc.SetEntityFlags(2, kMarkSelected);
  const auto before = AllRecords(doc);
  const std::string all = Filter({kEntCircleArc, kEntPlane, kEntVector, kEntGridHeader, kEntGridRow});

  ExplodeEntities(all.c_str(), 0, 0);
  const auto after = AllRecords(doc);
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(doctest::Same(before[i], after[i])) << "no flag byte changes without marking: " << i;

  doc.ResetDocument();
  AddSource(kEntCircleArc, Points{Pt(0, 0), Pt(5, 0)});   // 0
  AddSource(kEntPlane, Points{Pt(0, 0), Pt(5, 0), Pt(5, 5)});  // 1
  AddSource(kEntVector, Points{Pt(0, 0), Pt(5, 0)});      // 2
  const std::int32_t header = AddGrid(Grid(2, 3));        // 3, rows 4 and 5
  // The filter names all five types, so whatever stays unmarked was refused by the conversion
  // rules and not by the filter.
  ExplodeEntities(all.c_str(), kExplodeMarkSources, 0);
  EXPECT_EQ(doc.GetEntityFlags(0), kMarkWork);
  EXPECT_EQ(doc.GetEntityFlags(1), 0) << "a plane converts only under Vector Convert";
  EXPECT_EQ(doc.GetEntityFlags(2), 0) << "a vector is simple already";
  // The rows carry the mark along with the header; otherwise deleting marked sources would leave
  // rows without a header.
  for (std::int32_t e = header; e <= header + 2; ++e) EXPECT_EQ(doc.GetEntityFlags(e), kMarkWork) << e;
  // Six sources, one vector from the circle, and two planes from the grid: 2 rows of 3 points
  // enclose 1 x 2 cells.
  ASSERT_EQ(doc.GetEntityCount(), 6 + 1 + 2);

  // What the callers do next: delete the marked sources, keep their pieces.
  doc.DeleteMarkedEntities(kMarkWork, 0);
  // The circle, the grid header and its two rows go, which leaves 2 of the 6 sources and all 3
  // pieces.
  ASSERT_EQ(doc.GetEntityCount(), 2 + 1 + 2);
  // Deleting keeps the order: first the untouched plane and vector, then the circle's vector and
  // the two cells.
  const unsigned want[] = {kEntPlane, kEntVector, kEntVector, kEntPlane, kEntPlane};
  for (std::int32_t e = 0; e < 5; ++e) EXPECT_EQ(doc.GetEntityType(e), want[e]) << e;
}

// ---- grids ----------------------------------------------------------------------

TEST_F(ExplodeTest, GridBecomesOnePlanePerCell) {
  const auto g = Grid(3, 4);
  const std::int32_t header = AddGrid(g);
  const std::int32_t end = doc.GetEntityCount();
  Explode({kEntGridHeader, kEntGridRow});
  // Cells lie between neighbouring points, so 3 rows of 4 points make 2 x 3 = 6 planes.
  ASSERT_EQ(doc.GetEntityCount(), end + 2 * 3);
  std::int32_t e = end;
  // e runs along with the cells, which fixes the order of the output: all cells of one row pair
  // from left to right, then the next pair.
  for (int r = 0; r + 1 < 3; ++r) {
    for (int c = 0; c + 1 < 4; ++c, ++e) {
      SCOPED_TRACE(testing::Message() << "cell " << r << "," << c);
      EntityRecord p;
      doc.GetEntityRecord(e, p);
      EXPECT_EQ(p.entityType, kEntPlane);
      EXPECT_EQ(p.color, kSourceColor);
      EXPECT_EQ(p.lineType, kSourceLineType);
      EXPECT_EQ(p.lineScale, kSourceScale);
      EXPECT_EQ(p.lineThickness, kSourceThickness);
      EXPECT_EQ(p.group, kSourceGroup);
      EXPECT_EQ(p.solid, kSourceSolid);
      Points want(0);
      // A cell is addressed by the entity of its lower-numbered row and its column, hence header +
      // 1 + r.
      doc.GetGridCellPolygon(want.data(), want.count, header + 1 + r, c);
      ExpectSamePositions(StoredPoints(doc, e), want.data(), want.count);
      const auto got = StoredPoints(doc, e);
      // Four corners and the closing point; index 2 is the corner opposite the start, on the next
      // row and the next column. For cell 0,0 that is (10, 5).
      ASSERT_EQ(got.size(), 5u);
      EXPECT_EQ(got[2].x, g[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(c + 1)].x);
      EXPECT_EQ(got[2].y, g[static_cast<std::size_t>(r + 1)][static_cast<std::size_t>(c + 1)].y);
    }
  }
}

TEST_F(ExplodeTest, VectorConvertTurnsAGridIntoRowAndColumnVectors) {
  const auto g = Grid(3, 4);
  const std::int32_t header = AddGrid(g);
  const std::int32_t end = doc.GetEntityCount();
  // Only the header is named in the filter; the rows are still read and marked as part of it.
  Explode({kEntGridHeader}, kExplodeMarkSources, kCmdVectorConvert);
  // One vector for each of the 3 rows and one for each of the 4 columns.
  ASSERT_EQ(doc.GetEntityCount(), end + 3 + 4);
  for (std::int32_t e = end; e < end + 7; ++e) {
    SCOPED_TRACE(e);
    EntityRecord v;
    doc.GetEntityRecord(e, v);
    EXPECT_EQ(v.entityType, kEntVector);
    EXPECT_EQ(v.color, kSourceColor);
    EXPECT_EQ(v.group, kSourceGroup);
    // Colour and group come from the source, but the line style is reset to plain, unlike the
    // planes of a normal explode, which keep it.
    EXPECT_EQ(v.lineType, 0);
    EXPECT_EQ(v.lineScale, 1.0f);
    EXPECT_EQ(v.lineThickness, 0.0f);
    const auto got = StoredPoints(doc, e);
    // Row vectors come first with 4 points each, then column vectors with 3 points each.
    const bool row = e < end + 3;
    ASSERT_EQ(got.size(), row ? 4u : 3u);
    for (std::size_t i = 0; i < got.size(); ++i) {
      // For a column vector the roles swap: i is the row and e - end - 3 the column. The sixth
      // vector, e = end + 5, is column 2 and runs through x = 20 on all three rows.
      const PointRecord& want =
          row ? g[static_cast<std::size_t>(e - end)][i] : g[i][static_cast<std::size_t>(e - end - 3)];
      EXPECT_EQ(got[i].x, want.x);
      EXPECT_EQ(got[i].y, want.y);
      EXPECT_EQ(got[i].z, want.z);
    }
  }
  for (std::int32_t e = header; e <= header + 3; ++e) EXPECT_EQ(doc.GetEntityFlags(e), kMarkWork) << e;
}

TEST_F(ExplodeTest, UnevenGridRowsLimitTheCellsToTheShortestRow) {
  auto g = Grid(3, 4);
  g[2].pop_back();  // the last row holds 3 points only
  AddGrid(g);
  AddSource(kEntVector, Points{Pt(500, 500), Pt(600, 600)});  // points a long cell would reach
  const std::int32_t end = doc.GetEntityCount();
  Explode({kEntGridHeader});
  // The shortest row has 3 points and so allows 2 columns; with 2 row pairs that makes 4 cells,
  // and the fourth point of the longer rows is left out.
  ASSERT_EQ(doc.GetEntityCount(), end + 2 * 2);
  // Grid points reach x = 30 at most and the line stored behind the grid starts at 500, so the
  // limit of 100 shows whether a cell read past the last row.
  for (std::int32_t e = end; e < doc.GetEntityCount(); ++e)
    for (const PointRecord& p : StoredPoints(doc, e)) EXPECT_LT(p.x, 100.0) << e;
}

// ---- planes ------------------------------------------------------------------

TEST_F(ExplodeTest, PlaneBecomesAClosedVectorOnlyUnderVectorConvert) {
  AddSource(kEntPlane, Points{Pt(0, 0, 1), Pt(5, 0, 1), Pt(5, 5, 1)});
  const auto stored = StoredPoints(doc, 0);
  ASSERT_EQ(stored.size(), 4u) << "stored closed";

  // The command id alone decides here: the same source, filter and flags convert nothing under
  // Selection Explode and one vector under Vector Convert.
  Explode({kEntPlane}, kExplodeMarkSources, kCmdSelectionExplode);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityFlags(0), 0);

  Explode({kEntPlane}, kExplodeMarkSources, kCmdVectorConvert);
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EntityRecord v;
  doc.GetEntityRecord(1, v);
  EXPECT_EQ(v.entityType, kEntVector);
  EXPECT_EQ(v.color, kSourceColor);
  EXPECT_EQ(v.group, kSourceGroup);
  EXPECT_EQ(v.lineType, 0);
  EXPECT_EQ(v.lineScale, 1.0f);
  EXPECT_EQ(v.lineThickness, 0.0f);
  // The stored points already end on the first one, so copying them as they are gives a closed
  // vector without adding a point.
  ExpectSamePositions(StoredPoints(doc, 1), stored.data(), 4);
  EXPECT_EQ(doc.GetEntityFlags(0), kMarkWork);
}

// ---- one pass ------------------------------------------------------------------

TEST_F(ExplodeTest, WalkNeverVisitsItsOwnOutput) {
  // Cells of a grid are planes; a walk naming planes and grids under plain
  // explode converts the grid, and the planes it made stay as they are.
  AddGrid(Grid(2, 2));
  AddSource(kEntCircleArc, Points{Pt(0, 0), Pt(5, 0)});
  const std::int32_t end = doc.GetEntityCount();
  Explode({kEntGridHeader, kEntPlane, kEntCircleArc, kEntVector});
  // One plane for the single cell of the 2 x 2 grid and one vector for the circle.
  EXPECT_EQ(doc.GetEntityCount(), end + 2);
  // A second walk converts the sources again, not the pieces.
  Explode({kEntGridHeader, kEntPlane, kEntCircleArc, kEntVector});
  EXPECT_EQ(doc.GetEntityCount(), end + 4);
}

// ---- failures ------------------------------------------------------------------

TEST_F(ExplodeTest, RefusedAddsLeaveTheStoreAndTheSourcesAlone) {
  AddSource(kEntCircleArc, Points{Pt(0, 0), Pt(5, 0)});
  AddGrid(Grid(2, 3));
  AddSource(kEntEllipse, Points{Pt(0, 0), Pt(10, 0), Pt(6, 4)});
  const auto before = AllRecords(doc);
  const std::int32_t points = doc.GetPointCount();
  // Has to follow the adds above, since from here on the store refuses new entities, and so every
  // piece the walk tries to add.
  doc.SetStoreStatusBits(kStoreTableFull);
  Explode({kEntCircleArc, kEntGridHeader, kEntEllipse}, kExplodeMarkSources);
  EXPECT_EQ(doc.GetEntityCount(), static_cast<std::int32_t>(before.size()));
  // A refused piece must not leave its points behind either, so the point count is checked apart
  // from the entity count.
  EXPECT_EQ(doc.GetPointCount(), points);
  const auto after = AllRecords(doc);
  for (std::size_t i = 0; i < before.size(); ++i)
    EXPECT_TRUE(doctest::Same(before[i], after[i])) << "a refused source is not marked for deletion: " << i;
}

TEST_F(ExplodeTest, NoWorkBufferOrNoDocumentDoesNothing) {
  AddSource(kEntCircleArc, Points{Pt(0, 0), Pt(5, 0)});
  {
    // The inner braces limit the failing allocations to this one walk; the calls after them need
    // memory again.
    platform::ScopedAllocFailure fail;
    Explode({kEntCircleArc}, kExplodeMarkSources);
    // Proves that the walk really asked for memory and was refused; otherwise an unchanged store
    // would say nothing about this case.
    EXPECT_GT(fail.failures(), 0);
  }
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityFlags(0), 0);

  app.app.frame.SetActiveChildDocument(nullptr);
  Explode({kEntCircleArc}, kExplodeMarkSources);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  // No document is active at this point either, so the call has neither a filter nor a document
  // and must simply return.
  ExplodeEntities(nullptr, 0, 0);

  // The same walk handed the document directly works without a frame,
  // except for the spline, which would give back its control points.
  AddSource(kEntCurve, Points{Pt(0, 0), Pt(10, 5), Pt(20, -5), Pt(30, 0)});
  // With no main window the spline cannot be expanded. Its control points would pass for a result,
  // so the walk has to skip the curve and leave it unmarked, or a caller would delete it.
  app.app.app.m_pMainWnd = nullptr;
  ExplodeDocumentEntities(doc, Filter({kEntCircleArc, kEntCurve}).c_str(), kExplodeMarkSources, 0);
  // Put back before the checks, since a failing ASSERT_EQ leaves the test at once and the teardown
  // should find the frame in place.
  app.app.app.m_pMainWnd = &app.app.frame;
  // The circle, the curve and the circle's vector; the curve added nothing.
  ASSERT_EQ(doc.GetEntityCount(), 3);
  EXPECT_EQ(doc.GetEntityType(2), kEntVector);
  EXPECT_EQ(doc.GetEntityFlags(1), 0) << "the curve is not marked";
}

// ---- the finishing step of engine output ------------------------------------------

TEST_F(ExplodeTest, FinishGivesPiecesTheSourceColourAndGroupAndPlainLines) {
  Add(doc, kEntVector, Points{Pt(0, 0), Pt(1, 1)});  // before the range: untouched
  // The finishing step works from this index to the end of the store, so it is taken after the
  // entity that must stay untouched and before the pieces.
  const std::int32_t first = doc.GetEntityCount();
  Add(doc, kEntVector, Points{Pt(0, 0), Pt(1, 1)});
  Add(doc, kEntPlane, Points{Pt(0, 0), Pt(1, 0), Pt(1, 1)});
  const auto before = AllRecords(doc);
  // Built by hand and never stored: the step needs only its values. The line type is set to 3 so
  // that copying it by mistake would show in the check for 0.
  EntityRecord source{};
  source.color = kSourceColor;
  source.group = kSourceGroup;
  source.lineType = kSourceLineType;
  FinishExplodedEntities(doc, first, source);
  const auto after = AllRecords(doc);
  EXPECT_TRUE(doctest::Same(before[0], after[0]));
  for (std::size_t i = 1; i < 3; ++i) {
    EXPECT_EQ(after[i].color, kSourceColor);
    EXPECT_EQ(after[i].group, kSourceGroup);
    // Unlike the group, the solid id is not taken from the source.
    EXPECT_EQ(after[i].solid, before[i].solid);
  }
  EXPECT_EQ(after[1].lineType, 0);
  EXPECT_EQ(after[1].lineScale, 1.0f);
  EXPECT_EQ(after[1].lineThickness, 0.0f);
  // A plane is not line-like: its style stays.
  EXPECT_EQ(after[2].lineType, before[2].lineType);
  EXPECT_EQ(after[2].lineScale, before[2].lineScale);
  EXPECT_EQ(after[2].lineThickness, before[2].lineThickness);
  // Without this the plane checks would prove little, since a line type that was 0 from the start
  // looks the same whether kept or reset.
  EXPECT_NE(before[2].lineType, 0) << "the fixture's current line type is not 0";
}

// ---- text frame -----------------------------------------------------------------

// ---- hatches, arrows and point marks are drawn into entities ---------------------

TEST_F(ExplodeTest, HatchArrowAndPointMarkBecomeTheirDrawnStrokes) {
  testsupport::TempDir dir;
  {
    std::FILE* f = std::fopen(dir.File("HVHATCH.SYS").c_str(), "w");
    ASSERT_NE(f, nullptr);
    // The last value of the pattern line, 2, is the spacing that the end of the test measures.
    std::fputs("LINES0\n1,0\n0, 0,0, 0,2\n", f);
    // Closed before loading, so the buffered text has reached the file by the time LoadHatchFile
    // reads it.
    std::fclose(f);
  }
  app.app.frame.m_patternTables.LoadHatchFile(dir.File("HVHATCH.SYS"));
  // A 10 x 10 square hatched with horizontal lines 2 apart.
  Points square(5);
  const double corners[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
  for (int i = 0; i < 5; ++i) square.buffer[i] = Pt(corners[i][0], corners[i][1], 0);
  // A hatch carries its pattern name, which AddSource cannot pass, so the entity is added directly
  // and its colour, scale and group are set by hand.
  ASSERT_TRUE(doc.AddEntity(kEntHatch, square.buffer.data(), 5, "LINES0", 1));
  const std::int32_t hatch = doc.GetEntityCount() - 1;
  EntityRecord r;
  doc.GetEntityRecord(hatch, r);
  r.color = kSourceColor;
  // Scale 1 instead of kSourceScale, so that the strokes keep the pattern's own spacing of 2.
  r.lineScale = 1.0f;
  r.group = kSourceGroup;
  doc.PutEntityRecord(hatch, r);
  const std::int32_t arrow = AddSource(kEntArrow, Points{Pt(0, 20, 0), Pt(30, 20, 0), Pt(0, 0, 0), Pt(3, 0, 0)});
  const std::int32_t mark = AddSource(kEntPointMark, Points{Pt(50, 50, 0), Pt(0, 0, 0), Pt(2, 0, 0)});
  for (std::int32_t e : {arrow, mark}) {
    // AddSource gave both the same line type, but for these two it selects the shape to be drawn,
    // so it is set for each.
    doc.GetEntityRecord(e, r);
    r.lineType = e == arrow ? 8 : 3;  // closed triangle head; cross and circle
    doc.PutEntityRecord(e, r);
  }
  const std::int32_t before = doc.GetEntityCount();

  Explode({kEntHatch, kEntArrow, kEntPointMark}, kExplodeMarkSources);

  ASSERT_GT(doc.GetEntityCount(), before);
  // Gathers the heights of the hatch strokes only. The arrow lies at y = 20 and the mark around
  // (50, 50), outside the range 0.5 to 9.5, which also leaves out the square's edges at 0 and 10;
  // the length above 9 keeps just the full-width strokes.
  std::vector<double> hatchYs;
  for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) {
    EntityRecord piece;
    doc.GetEntityRecord(e, piece);
    EXPECT_EQ(piece.color, kSourceColor) << e;
    EXPECT_EQ(piece.group, kSourceGroup) << e;
    // The plain line type is required of line-like pieces only, in keeping with the finishing
    // step, which leaves the style of a plane as it is.
    if (IsCurveEntityType(piece.entityType)) {
      EXPECT_EQ(piece.lineType, 0) << e;
    }
    const auto pts = StoredPoints(doc, e);
    ASSERT_GE(pts.size(), 1u);
    // Horizontal strokes inside the square are the hatch's.
    if (pts.size() == 2 && std::fabs(pts[0].y - pts[1].y) < 1e-6 && pts[0].y > 0.5 && pts[0].y < 9.5 &&
        std::fabs(pts[0].x - pts[1].x) > 9.0)
      hatchYs.push_back(pts[0].y);
  }
  // Lines across the whole square, 2 apart (where the family starts depends
  // on the pattern origin).
  ASSERT_GE(hatchYs.size(), 4u);
  // Sorted because nothing here fixes the order in which the strokes are added, and the spacing is
  // measured between neighbours.
  std::sort(hatchYs.begin(), hatchYs.end());
  for (std::size_t i = 1; i < hatchYs.size(); ++i) EXPECT_NEAR(hatchYs[i] - hatchYs[i - 1], 2.0, 1e-6);
  for (std::int32_t e : {hatch, arrow, mark})
    EXPECT_EQ(doc.GetEntityFlags(e) & kMarkWork, kMarkWork) << (e == hatch ? "hatch" : e == arrow ? "arrow" : "mark");
}

}  // namespace
