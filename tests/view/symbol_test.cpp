// Symbol inserts: the three-point transform, the placement of a definition
// on its insert points, the reading of the entity stream (damaged blocks
// included), drawing with nesting and colours, and the measured box.

#include "view/draw/symbol.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/symbolfixture.h"

#include "view/planviewfixture.h"

namespace {

using symboltest::BlockBuilder;
using symboltest::InsertPoints;
using symboltest::P;
using symboltest::Record;

// Follows symbols from the bytes of a definition block to drawn lines and measured boxes.
// BlockBuilder assembles a definition and registers it with the document under a file name.
// NextSymbolRecord reads its entries one by one, and BuildSymbolPlacement turns reference and
// insert points into a scale and a turn. DrawSymbol and AccumulateSymbolExtents get just a name
// and the points of an insert, so the definition has to be registered first. An insert has four
// leading points ahead of its insert points, which is why the counts passed are 4 plus the number
// of insert points.
constexpr double kTol = 1e-6;

void ExpectNear(const PointRecord& got, const PointRecord& want, const std::string& what, double tol = kTol) {
  EXPECT_NEAR(got.x, want.x, tol) << what;
  EXPECT_NEAR(got.y, want.y, tol) << what;
  EXPECT_NEAR(got.z, want.z, tol) << what;
}

// ---- Three-point transform ---------------------------------------------------------------

TEST(SymbolThreePointTransform, MapsTheSourceFrameOntoOneTwoOrThreeTargets) {
  struct Case {
    const char* name;
    std::vector<PointRecord> source;
    std::vector<PointRecord> target;
    int wantCount;
    std::vector<PointRecord> want;
  };
  const std::vector<PointRecord> frame = {P(0, 0), P(10, 0), P(0, 10)};
  // A lacking third target is made up at a right angle to the first two. In the two-target case
  // the target axis runs 20 along +y, so the third image lies 20 to its left: (5 - 20, 5) = (-15,
  // 5). The close targets are 0.087 apart, just under the limit of 0.1.
  const Case cases[] = {
      {"one target moves the frame", frame, {P(5, 5, 1)}, 3, {P(5, 5, 1), P(15, 5, 1), P(5, 15, 1)}},
      {"targets closer than 0.1 count as one", frame, {P(5, 5), P(5.05, 5.05, 0.05)}, 3,
       {P(5, 5), P(15, 5), P(5, 15)}},
      {"one source point moves only it", {P(2, 2)}, {P(7, 3)}, 1, {P(7, 3)}},
      {"two targets scale and turn", {P(0, 0), P(10, 0)}, {P(5, 5), P(5, 25)}, 3,
       {P(5, 5), P(5, 25), P(-15, 5)}},
      {"three targets tilt into their plane", frame, {P(1, 1, 1), P(1, 11, 1), P(1, 1, 11)}, 3,
       {P(1, 1, 1), P(1, 11, 1), P(1, 1, 11)}},
  };
  for (const Case& c : cases) {
    // The transform works in place and can return more targets than it was given, so both arrays
    // have room for three points.
    PointRecord s[3] = {};
    PointRecord t[3] = {};
    std::copy(c.source.begin(), c.source.end(), s);
    std::copy(c.target.begin(), c.target.end(), t);
    int ns = static_cast<int>(c.source.size());
    int nt = static_cast<int>(c.target.size());
    BuildThreePointTransform(s, ns, t, nt, false);
    // An ASSERT, because the loop below uses nt as the bound for reading the expected points.
    ASSERT_EQ(nt, c.wantCount) << c.name;
    for (int i = 0; i < nt; ++i) ExpectNear(t[i], c.want[static_cast<std::size_t>(i)], c.name);
  }
}

TEST(SymbolThreePointTransform, KeepingTheOriginalScaleOnlyTurns) {
  PointRecord s[3] = {P(0, 0), P(10, 0), P(0, 10)};
  // The third entry is just room for a result, since nt is 2. The target axis is 40 long and the
  // source axis 10; with the original scale kept, the second image lands at 10 along it.
  PointRecord t[3] = {P(0, 0), P(0, 40), P(0, 0)};
  int ns = 3, nt = 2;
  BuildThreePointTransform(s, ns, t, nt, true);
  ASSERT_EQ(nt, 3);
  ExpectNear(t[1], P(0, 10), "second image keeps the length 10");
  ExpectNear(t[2], P(-10, 0), "third image");
}

// ---- Placement ---------------------------------------------------------------------------

class SymbolPlacementTest : public ::testing::Test {
 protected:
  void SetUp() override {
    doc.ResetDocument();
    // Gives the unit ratio a known numerator for the test with one reference point.
    doc.m_dDrawingUnit = 8.0;
  }
  SymbolPlacement Place(const BlockBuilder& block, std::vector<PointRecord> inserts) {
    block.Register(doc, "place.hvd");
    SymbolRecord symbol;
    EXPECT_EQ(doc.FindSymbol("place.hvd", symbol), 1);
    SymbolPlacement p{};
    EXPECT_EQ(BuildSymbolPlacement(doc, symbol, inserts.data(), static_cast<int>(inserts.size()), p), 1);
    // Frees the name, so that the next call in the same test can register a different block under
    // it.
    doc.RemoveSymbol("place.hvd");
    return p;
  }
  // PlaceSymbolPoint changes its argument; taking the point by value lets the tests pass literals
  // and get the result back.
  static PointRecord Placed(const SymbolPlacement& p, PointRecord q) {
    PlaceSymbolPoint(p, q);
    return q;
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
};

TEST_F(SymbolPlacementTest, OneInsertPointMovesTheFirstReferencePointThereUnscaled) {
  // The block's unit of 4 against the document's 8 would double a symbol with one reference point.
  // With three reference points and one insert point the units play no part and the scale stays 1.
  const BlockBuilder block({P(2, 3), P(12, 3), P(12, 13)}, 4.0);
  const SymbolPlacement p = Place(block, {P(100, 50, 7)});
  EXPECT_DOUBLE_EQ(p.scale, 1.0);
  ExpectNear(Placed(p, P(2, 3)), P(100, 50, 7), "first reference point");
  ExpectNear(Placed(p, P(12, 13)), P(110, 60, 7), "another point moves with it");
}

TEST_F(SymbolPlacementTest, TwoInsertPointsScaleAndTurnTheReferenceFrame) {
  // Reference points 10 apart along +x, insert points 20 apart along +y.
  const BlockBuilder block({P(0, 0), P(10, 0), P(10, 10)});
  const SymbolPlacement p = Place(block, {P(5, 5), P(5, 25)});
  EXPECT_NEAR(p.scale, 2.0, kTol);
  ExpectNear(Placed(p, P(0, 0)), P(5, 5), "first reference point");
  ExpectNear(Placed(p, P(10, 0)), P(5, 25), "second reference point");
  // Scaled by 2, (10, 10) becomes (20, 20); a quarter turn to the left gives (-20, 20), and adding
  // the insert point (5, 5) gives (-15, 25).
  ExpectNear(Placed(p, P(10, 10)), P(-15, 25), "a point beside the frame");
}

TEST_F(SymbolPlacementTest, OneReferencePointScalesByTheRatioOfTheUnits) {
  struct Case {
    const char* name;
    double unit;
    double wantScale;
  };
  const Case cases[] = {
      {"document unit 8 over symbol unit 4", 4.0, 2.0},
      {"symbol file without a unit keeps its size", 0.0, 1.0},
  };
  for (const Case& c : cases) {
    const SymbolPlacement p = Place(BlockBuilder({P(1, 1)}, c.unit), {P(50, 50)});
    EXPECT_NEAR(p.scale, c.wantScale, kTol) << c.name;
    // The point lies 1 to the right of the reference point, so its distance from the insert point
    // is the scale itself: 8 / 4 = 2 puts it at (52, 50). A unit of 0 cannot be divided by, and
    // the scale is then 1.
    ExpectNear(Placed(p, P(2, 1)), P(50 + c.wantScale, 50), c.name);
  }
}

TEST_F(SymbolPlacementTest, ThreeInsertPointsTiltTheSymbolIntoTheirPlane) {
  const BlockBuilder block({P(0, 0), P(10, 0), P(0, 10)});
  // The third insert point lies on the z axis, so the symbol's y direction becomes world z and (5,
  // 5) lands at (5, 0, 5).
  const SymbolPlacement p = Place(block, {P(0, 0, 0), P(10, 0, 0), P(0, 0, 10)});
  ExpectNear(Placed(p, P(10, 0)), P(10, 0, 0), "second reference point");
  ExpectNear(Placed(p, P(0, 10)), P(0, 0, 10), "third reference point");
  ExpectNear(Placed(p, P(5, 5)), P(5, 0, 5), "a point inside");
}

// ---- The entity stream -------------------------------------------------------------------

TEST(SymbolStream, ReadsEveryEntryAndStopsBehindTheClosingRecord) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(1, 1)}, "");
  b.Add(Record(kEntText3D), {P(0, 0), P(1, 0), P(0, 1), P(1, 1)}, "abc");
  const std::vector<std::uint8_t> bytes = b.Bytes();
  SymbolStreamCursor cursor{bytes};
  EntityRecord r;
  std::string text;
  std::vector<PointRecord> pts(5000);
  int n = -1;
  ASSERT_EQ(NextSymbolRecord(cursor, nullptr, r, text, pts, n), kSymbolStreamEntry);
  EXPECT_EQ(r.entityType, kEntVector);
  EXPECT_EQ(n, 2);
  ExpectNear(pts[1], P(1, 1), "points copied");
  // An empty array asks for no points: the text and the point count are still delivered and the
  // entry counts as read. An array that is merely too short gives kSymbolStreamTooLarge instead.
  ASSERT_EQ(NextSymbolRecord(cursor, nullptr, r, text, {}, n), kSymbolStreamEntry);
  EXPECT_EQ(text, "abc");
  EXPECT_EQ(n, 4);
  EXPECT_EQ(NextSymbolRecord(cursor, nullptr, r, text, pts, n), kSymbolStreamEnd);
  // The cursor stops directly behind the closing record, which here is the end of the block.
  EXPECT_EQ(cursor.offset, bytes.size());
}

TEST(SymbolStream, PlacementScalesThePenOfCurvesButNotOfTexts) {
  struct Case {
    const char* name;
    unsigned type;
    float scaleIn;
    float wantThickness;
    float wantScale;
  };
  // The scale factor is 2. Curves get both pen values doubled, texts neither, and a hatch only its
  // pattern scale. The attribute's 0 is replaced by 1 rather than multiplied.
  const Case cases[] = {
      {"vector", kEntVector, 3.0f, 3.0f, 6.0f},
      {"circle", kEntCircleArc, 3.0f, 3.0f, 6.0f},
      {"text keeps both", kEntText3D, 3.0f, 1.5f, 3.0f},
      {"hatch pattern scale grows", kEntHatch, 3.0f, 1.5f, 6.0f},
      {"attribute of scale 0 gets 1", kEntAttribute, 0.0f, 1.5f, 1.0f},
  };
  SymbolPlacement twice{};
  twice.scale = 2.0;
  // The zeroed placement has no turn, but its cosine must be 1 or the points would collapse. With
  // neutral plane rotations the placement then only doubles: (3, 4) becomes (6, 8).
  twice.cosTurn = 1.0;
  twice.source = twice.target = PlaneRotation{1.0, 0.0, 1.0, 0.0};
  for (const Case& c : cases) {
    EntityRecord in = Record(c.type);
    in.lineThickness = 1.5f;
    in.lineScale = c.scaleIn;
    BlockBuilder b({P(0, 0)});
    b.Add(in, {P(1, 2), P(3, 4)});
    const std::vector<std::uint8_t> bytes = b.Bytes();
    SymbolStreamCursor cursor{bytes};
    EntityRecord r;
    std::string text;
    std::vector<PointRecord> pts(5000);
    int n = 0;
    ASSERT_EQ(NextSymbolRecord(cursor, &twice, r, text, pts, n), kSymbolStreamEntry) << c.name;
    EXPECT_FLOAT_EQ(r.lineThickness, c.wantThickness) << c.name;
    EXPECT_FLOAT_EQ(r.lineScale, c.wantScale) << c.name;
    ExpectNear(pts[1], P(6, 8), c.name);
  }
}

TEST(SymbolStream, DamagedBlocksEndTheWalkInsideTheirBytes) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(1, 1)});
  const std::vector<std::uint8_t> good = b.Bytes();
  const std::size_t entry = symbolblock::kRecordsOffset;
  // Behind the record comes the text with its closing zero. The text is empty here and takes one
  // byte, so the point count starts one byte after the record.
  const std::size_t countAt = entry + sizeof(EntityRecord) + 1;
  struct Damage {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  std::vector<Damage> damages;
  {
    std::vector<std::uint8_t> d = good;
    // The count is stored low byte first, so FF 00 reads as 255.
    d[countAt] = 0xFF;  // 255 points, far past the block
    d[countAt + 1] = 0x00;
    damages.push_back({"point count past the block", d});
  }
  {
    std::vector<std::uint8_t> d(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(entry + 40));
    damages.push_back({"record cut short", d});
  }
  {
    std::vector<std::uint8_t> d(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(entry + sizeof(EntityRecord)));
    d.push_back('x');  // a text without its zero
    damages.push_back({"text without end", d});
  }
  for (const Damage& d : damages) {
    SymbolStreamCursor cursor{d.bytes};
    EntityRecord r;
    std::string text;
    std::vector<PointRecord> pts(5000);
    int n = 0;
    // Damage gives the same result as a regular end, so a walk simply stops there. Validate is
    // what tells a damaged block from a good one.
    EXPECT_EQ(NextSymbolRecord(cursor, nullptr, r, text, pts, n), kSymbolStreamEnd) << d.name;
    EXPECT_LE(cursor.offset, d.bytes.size()) << d.name;
    EXPECT_FALSE(symbolblock::Validate(d.bytes)) << d.name;
  }
}

TEST(SymbolStream, AnEntryLargerThanThePointArrayIsPassedOver) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), std::vector<PointRecord>(10, P(1, 1)));
  b.Add(Record(kEntVector), {P(0, 0), P(2, 2)});
  const std::vector<std::uint8_t> bytes = b.Bytes();
  SymbolStreamCursor cursor{bytes};
  EntityRecord r;
  std::string text;
  std::vector<PointRecord> small(4, P(9, 9));
  int n = 0;
  // The entry has 10 points and the array room for 4. Nothing is copied, not even the part that
  // would fit, yet the cursor moves on so that the next call finds the second entry.
  EXPECT_EQ(NextSymbolRecord(cursor, nullptr, r, text, small, n), kSymbolStreamTooLarge);
  ExpectNear(small[3], P(9, 9), "array left untouched");
  ASSERT_EQ(NextSymbolRecord(cursor, nullptr, r, text, small, n), kSymbolStreamEntry);
  ExpectNear(small[1], P(2, 2), "the next entry");
}

// ---- Drawing -----------------------------------------------------------------------------

class SymbolDrawTest : public PlanViewDrawTest {
 protected:
  // InsertPoints puts four leading points before the given ones, hence the 4 in the count passed
  // on.
  int Draw(std::string_view name, std::vector<PointRecord> inserts, int flags = 0, int erase = 0) {
    const std::vector<PointRecord> pts = InsertPoints(inserts);
    return DrawSymbol(doc, &view, &dc, pts.data(), 4 + static_cast<int>(inserts.size()), name, flags, erase,
                      nullptr, kPenIntoDC);
  }
  platform::RecordingDC dc{640, 480};
};

TEST_F(SymbolDrawTest, ASymbolThatIsNotCachedDrawsNothing) {
  EXPECT_EQ(Draw("missing.hvd", {P(0, 0)}), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

TEST_F(SymbolDrawTest, ASymbolInsideItselfIsDrawnSevenLevelsDeep) {
  // Each level draws one line and inserts the same file again, 20 units on.
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(5, 0)});
  b.Add(Record(kEntSymbol), {P(0, 0), P(1, 0), P(0, 1), P(0, 0, 1), P(20, 0)}, "self.hvd");
  // Registered, inserted and drawn under three spellings of the name, so the lookup must ignore
  // case for the nesting to happen at all.
  b.Register(doc, "SELF.HVD");
  EXPECT_EQ(Draw("Self.hvd", {P(0, 0)}), 1);
  // One line per level makes the number of polylines the number of levels. Reaching the limit ends
  // the nesting quietly, and the outer call still returns 1.
  EXPECT_EQ(dc.CountOf("Polyline"), kSymbolMaxDepth);
  EXPECT_EQ(state->symbolMarker, 0) << "the marker is put back after the walk";
}

TEST_F(SymbolDrawTest, NestingThroughAnotherFileCountsTowardsTheSameDepth) {
  BlockBuilder a({P(0, 0)});
  a.Add(Record(kEntVector), {P(0, 0), P(5, 0)});
  a.Add(Record(kEntSymbol), {P(0, 0), P(1, 0), P(0, 1), P(0, 0, 1), P(0, 10)}, "b.hvd");
  a.Register(doc, "a.hvd");
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntSymbol), {P(0, 0), P(1, 0), P(0, 1), P(0, 0, 1), P(0, 10)}, "a.hvd");
  b.Register(doc, "b.hvd");
  EXPECT_EQ(Draw("a.hvd", {P(0, 0)}), 1);
  // Only a.hvd contains a line, while b.hvd just inserts a.hvd again, so this counts how often
  // a.hvd was drawn.
  EXPECT_EQ(dc.CountOf("Polyline"), kSymbolMaxDepth);
}

TEST_F(SymbolDrawTest, EntriesTakeTheSelectionPaperOrInverseColour) {
  struct Case {
    const char* name;
    std::int32_t own;
    int flags;
    int erase;
    platform::ColorRef want;
  };
  // The last row has the selection flag and the erase flag set together: erasing wins, otherwise
  // the selection colour would stay on the paper.
  const Case cases[] = {
      {"own colour", 0x020000FF, 0, 0, 0x020000FF},
      {"paper-coloured entity in the inverse", 0x02FFFFFF, 0, 0, 0x02000000},
      {"selected", 0x020000FF, 1, 0, 0x02C800C8},
      {"erased in the paper colour", 0x020000FF, 1, 1, 0x02FFFFFF},
  };
  for (const Case& c : cases) {
    BlockBuilder b({P(0, 0)});
    b.Add(Record(kEntVector, c.own), {P(0, 0), P(50, 50)});
    b.Register(doc, "colour.hvd");
    // Drops the calls of the case before, so that lines[0] belongs to the current one.
    dc.Clear();
    Draw("colour.hvd", {P(10, 10)}, c.flags, c.erase);
    const auto lines = dc.CallsNamed("Polyline");
    ASSERT_FALSE(lines.empty()) << c.name;
    // Only the low 24 bits hold the colour proper; the top byte of the stored value is left out of
    // the comparison.
    EXPECT_EQ(lines[0].pen.color & 0xFFFFFFu, c.want & 0xFFFFFFu) << c.name;
    doc.RemoveSymbol("colour.hvd");
  }
}

TEST_F(SymbolDrawTest, GridRowsAreJoinedToThePreviousRow) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntGridHeader), {}, "", 2);
  b.Add(Record(kEntGridRow), {P(0, 0), P(10, 0), P(20, 0)});
  b.Add(Record(kEntGridRow), {P(0, 10), P(10, 10), P(20, 10)});
  b.Register(doc, "grid.hvd");
  EXPECT_EQ(Draw("grid.hvd", {P(0, 0)}), 1);
  // The first row alone, then three rungs and the second row.
  EXPECT_EQ(dc.CountOf("Polyline"), 1 + 3 + 1);
}

TEST_F(SymbolDrawTest, TheEntityDrawerDrawsAStoredInsert) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(40, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(0, 40)});
  b.Register(doc, "stored.hvd");
  std::vector<PointRecord> pts = InsertPoints({P(30, 30)});
  ASSERT_EQ(doc.AddEntity(kEntSymbol, pts.data(), 5, "stored.hvd", 0), 1);
  // The insert was added last, so its index is the entity count less one. Two vectors in the
  // definition give two polylines.
  EXPECT_EQ(DrawEntity(&dc, &view, doc.GetEntityCount() - 1, 0, 0, nullptr), 1);
  EXPECT_EQ(dc.CountOf("Polyline"), 2);
}

TEST_F(SymbolDrawTest, ADamagedDefinitionIsRefusedByTheCache) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(40, 0)});
  std::vector<std::uint8_t> bytes = b.Bytes();
  // This is the low byte of the point count, behind the record and the single byte of its empty
  // text. The vector now claims 255 points, more than the block has.
  bytes[symbolblock::kRecordsOffset + sizeof(EntityRecord) + 1] = 0xFF;
  // The block is turned down here already, so the drawing below behaves as it does for a name that
  // was not registered.
  BlockBuilder::RegisterBytes(doc, bytes, "damaged.hvd");
  EXPECT_EQ(Draw("damaged.hvd", {P(0, 0)}), 0);
  EXPECT_EQ(dc.CountOf("Polyline"), 0);
}

// ---- Extents -----------------------------------------------------------------------------

class SymbolExtentsTest : public ::testing::Test {
 protected:
  void SetUp() override { doc.ResetDocument(); }
  testsupport::ScopedApp app;
  CHALVDoc doc;
  // The box starts inside out, so the first point measured replaces both limits. Values still at
  // 1e30 afterwards mean that nothing was measured.
  PointRecord min = P(1e30, 1e30, 1e30);
  PointRecord max = P(-1e30, -1e30, -1e30);
  PointRecord corners[4] = {};
};

TEST_F(SymbolExtentsTest, ThePlacedContentsGrowTheBox) {
  BlockBuilder b({P(0, 0)});
  b.Add(Record(kEntVector), {P(0, 0), P(10, 5)});
  // An entry without points must leave the box unaffected.
  b.Add(Record(kEntGridHeader), {}, "", 1);
  b.Register(doc, "box.hvd");
  const std::vector<PointRecord> pts = InsertPoints({P(100, 100, 2)});
  AccumulateSymbolExtents(doc, pts.data(), 5, Record(kEntSymbol), "box.hvd", min, max, corners);
  ExpectNear(min, P(100, 100, 2), "minimum");
  ExpectNear(max, P(110, 105, 2), "maximum");
  ExpectNear(corners[0], P(100, 100, 2), "origin corner");
  ExpectNear(corners[1], P(110, 100, 2), "x neighbour");
  ExpectNear(corners[2], P(100, 105, 2), "y neighbour");
  // The contents are flat, so the box has no depth and its z neighbour coincides with the origin
  // corner.
  ExpectNear(corners[3], P(100, 100, 2), "z neighbour");
}

TEST_F(SymbolExtentsTest, AnUncachedSymbolLeavesTheBoxAlone) {
  const std::vector<PointRecord> pts = InsertPoints({P(100, 100)});
  AccumulateSymbolExtents(doc, pts.data(), 5, Record(kEntSymbol), "none.hvd", min, max, corners);
  EXPECT_EQ(min.x, 1e30);
  EXPECT_EQ(max.x, -1e30);
}

TEST_F(SymbolExtentsTest, ThreeInsertPointsInATiltedPlaneMeasureInThatPlane) {
  BlockBuilder b({P(0, 0), P(10, 0), P(0, 10)});
  b.Add(Record(kEntVector), {P(0, 0), P(10, 10)});
  b.Register(doc, "tilted.hvd");
  const std::vector<PointRecord> pts = InsertPoints({P(0, 0, 0), P(10, 0, 0), P(0, 0, 10)});
  // Four leading points and three insert points make 7. The corners follow the symbol's own axes,
  // so its y neighbour is (0, 0, 10), while minimum and maximum are taken along the world axes.
  AccumulateSymbolExtents(doc, pts.data(), 7, Record(kEntSymbol), "tilted.hvd", min, max, corners);
  ExpectNear(corners[0], P(0, 0, 0), "origin corner");
  ExpectNear(corners[1], P(10, 0, 0), "along the symbol's x");
  ExpectNear(corners[2], P(0, 0, 10), "along the symbol's y");
  ExpectNear(min, P(0, 0, 0), "world minimum");
  ExpectNear(max, P(10, 0, 10), "world maximum");
}

TEST(SymbolGrowExtents, HatchesAndArrowsLeaveOutTheirLastPoints) {
  struct Case {
    const char* name;
    unsigned type;
    int wantCount;
    double wantMaxX;
  };
  // The points lie 10 apart along x, so the largest x tells which were measured: three points
  // reach 20 and two reach 10.
  const Case cases[] = {
      {"vector: every point", kEntVector, 4, 30},
      {"hatch: not its last", kEntHatch, 3, 20},
      {"arrow: not its last two", kEntArrow, 2, 10},
  };
  for (const Case& c : cases) {
    PointWorkBuffer buffer;
    const PointRecord pts[4] = {P(0, 0), P(10, 0), P(20, 0), P(30, 0)};
    std::copy(pts, pts + 4, buffer.data());
    // Passed in and changed: afterwards it holds the number of points that were measured.
    int n = 4;
    PointRecord lo = P(1e30, 1e30, 1e30), hi = P(-1e30, -1e30, -1e30);
    GrowExtentsByEntity(c.type, buffer.data(), n, lo, hi);
    EXPECT_EQ(n, c.wantCount) << c.name;
    EXPECT_EQ(hi.x, c.wantMaxX) << c.name;
  }
}

TEST(SymbolGrowExtents, ACircleIsMeasuredByItsCurve) {
  PointWorkBuffer buffer;
  buffer[0] = P(0, 0);   // centre
  buffer[1] = P(10, 0);  // a point on the circle
  int n = 2;
  PointRecord lo = P(1e30, 1e30, 1e30), hi = P(-1e30, -1e30, -1e30);
  GrowExtentsByEntity(kEntCircleArc, buffer.data(), n, lo, hi);
  // The two defining points are replaced in the buffer by points along the curve, so the buffer
  // needs far more room than the entity itself.
  EXPECT_GT(n, 30);
  EXPECT_NEAR(lo.x, -10, 1e-6);
  // A curve point lies exactly opposite the given one, so the x limit is sharp. The topmost and
  // lowest spots may fall between two curve points: with 30 steps that loses at most 10 * (1 - cos
  // 6°) = 0.055, well within 0.2.
  EXPECT_NEAR(lo.y, -10, 0.2);
  EXPECT_NEAR(hi.y, 10, 0.2);
}

}  // namespace
