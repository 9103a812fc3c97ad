/*
 * Checks how CHALVDoc stores entities: the record, its range of points, the two extents points
 * behind that range, and its string. The first tests add entities and read them back; the next
 * ones edit points, recompute extents and measure whole drawings with layers, attributes and
 * selection taken into account. The last group makes allocations fail and compares snapshots taken
 * before and after. Much of the arithmetic rests on one layout rule: an entity with n points takes
 * n + 2 places in the point table, its minimum and maximum coming last.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "frame/curvework.h"
#include "core/entitytypes.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::AppWithSettings;
using doctest::kArialSuffix;
using doctest::Points;
using doctest::Pt;
using doctest::Same;

// Minimum and maximum of an independent expansion by the curve generators.
struct Box {
  PointRecord min, max;
};
// Starts from an inverted box, so the first point sets both corners; an empty list would leave it
// inverted.
Box BoxOf(const std::vector<PointRecord>& pts) {
  Box b{Pt(1e30, 1e30, 1e30), Pt(-1e30, -1e30, -1e30)};
  for (const PointRecord& p : pts) {
    b.min.x = std::min(b.min.x, p.x), b.min.y = std::min(b.min.y, p.y), b.min.z = std::min(b.min.z, p.z);
    b.max.x = std::max(b.max.x, p.x), b.max.y = std::max(b.max.y, p.y), b.max.z = std::max(b.max.z, p.z);
  }
  return b;
}
// Runs a curve generator the way it works in place: the defining points go to the front of a
// buffer of full work size, fn overwrites them with the polyline and changes n, and the buffer is
// cut to the new count. The full size is needed because the generators are told a count but no
// limit here.
std::vector<PointRecord> Expanded(const std::vector<PointRecord>& def, const std::function<void(PointRecord*, int&)>& fn) {
  std::vector<PointRecord> buf(PointWorkBuffer::kCapacity);
  std::copy(def.begin(), def.end(), buf.begin());
  int n = static_cast<int>(def.size());
  fn(buf.data(), n);
  buf.resize(static_cast<std::size_t>(n));
  return buf;
}

// One entity of each type code with its defining points, its text and the
// extents its geometry must give.
struct TypeCase {
  unsigned type;
  std::vector<PointRecord> points;
  std::string text;
  Box box;
  // Can differ from points.size(): a plane given three points is stored with four, and a grid
  // header without points stores the number of its rows.
  std::uint16_t storedPoints;  // pointCount as stored
};

std::vector<TypeCase> EveryType() {
  const std::vector<PointRecord> two = {Pt(1, 2, 3), Pt(4, -5, 6)};
  const Box twoBox{Pt(1, -5, 3), Pt(4, 2, 6)};
  const std::vector<PointRecord> curve = {Pt(0, 0), Pt(10, 10), Pt(20, 0), Pt(30, 10)};
  const std::vector<PointRecord> bezier = {Pt(0, 0), Pt(0, 10), Pt(10, 10), Pt(10, 0)};
  const std::vector<PointRecord> chain = {Pt(0, 0), Pt(0, 10), Pt(10, 10), Pt(10, 0), Pt(10, -10),
                                          Pt(20, -10), Pt(20, 0)};
  const std::vector<PointRecord> arc = {Pt(0, 0), Pt(10, 0), Pt(6, 4), Pt(-6, 4)};
  const std::vector<PointRecord> frame = {Pt(0, 0), Pt(10, 0), Pt(0, 5), Pt(0, 0, 7)};
  // Several boxes are not simply the bounds of the listed points. The ellipse has a half axis of
  // 10 and passes through (6, 4), so 36/100 + 16/b² = 1 gives b = 5. The circle about (1, 2) has
  // radius 10 and reaches from (-9, -8) to (11, 12). The hatch's third point and the arrow's last
  // two lie far outside on purpose, as they must not count. The symbol's box spans its three edge
  // vectors together, which gives (10, 5, 7).
  std::vector<TypeCase> cases = {
      {kEntVector, two, "", twoBox, 2},
      {kEntEllipse, {Pt(0, 0), Pt(10, 0), Pt(6, 4)}, "", {Pt(-10, -5), Pt(10, 5)}, 3},
      {kEntText3D, two, "Note", twoBox, 2},
      {kEntCurve, curve, "", BoxOf(Expanded(curve, [](PointRecord* b, int& n) { ExpandSplineCurve(b, n, nullptr, 200); })), 4},
      {kEntEllipseArc5, arc, "", BoxOf(Expanded(arc, [](PointRecord* b, int& n) { ExpandEllipse(5, b, n, 18); })), 4},
      {kEntEllipseArc, arc, "", BoxOf(Expanded(arc, [](PointRecord* b, int& n) { ExpandEllipse(7, b, n, 18); })), 4},
      {kEntBezier, bezier, "", BoxOf(Expanded(bezier, [](PointRecord* b, int& n) { ExpandBezierPoints(b, n, 36); })), 4},
      {kEntBezierCurve, chain, "", BoxOf(Expanded(chain, [](PointRecord* b, int& n) { ExpandBezierChain(b, n, 36); })), 7},
      {kEntText2D, two, "Label", twoBox, 2},
      {kEntAttribute, two, "Attr", twoBox, 2},
      {kEntCircleArc, {Pt(1, 2, 5), Pt(11, 2, 5)}, "", {Pt(-9, -8, 5), Pt(11, 12, 5)}, 2},
      {kEntHatch, {Pt(0, 0), Pt(4, 4), Pt(100, 100)}, "7 1.5", {Pt(0, 0), Pt(4, 4)}, 3},
      {kEntTextArc, two, "Arc text", twoBox, 2},
      {kEntArrow, {Pt(0, 0), Pt(2, 3), Pt(50, 50), Pt(-50, -50)}, "", {Pt(0, 0), Pt(2, 3)}, 4},
      {kEntSymbol, frame, "door.hvs", {Pt(0, 0, 0), Pt(10, 5, 7)}, 4},
      {kEntPlane, {Pt(0, 0), Pt(3, 0), Pt(0, 3)}, "", {Pt(0, 0), Pt(3, 3)}, 4},
      {kEntGridHeader, {}, "", {}, 2},
      {kEntGridRow, {Pt(0, 0), Pt(1, 0)}, "", {Pt(0, 0), Pt(1, 0)}, 2},
      {kEntGridRow, {Pt(0, 1), Pt(1, 1)}, "", {Pt(0, 1), Pt(1, 1)}, 2},
      {kEntPointMark, {Pt(5, 5, 5), Pt(6, 6, 6), Pt(7, 7, 7)}, "", {Pt(5, 5, 5), Pt(7, 7, 7)}, 3},
      {kEntBitmap, two, "photo.bmp", twoBox, 2},
      {kEntStringBearing, two, "payload", twoBox, 2},
  };
  for (unsigned t = kEntDimFirst; t <= kEntDimLast; ++t) cases.push_back({t, two, "(+(((", twoBox, 2});
  return cases;
}

void ExpectNear(const PointRecord& a, const PointRecord& b, const char* what) {
  EXPECT_NEAR(a.x, b.x, 1e-9) << what;
  EXPECT_NEAR(a.y, b.y, 1e-9) << what;
  EXPECT_NEAR(a.z, b.z, 1e-9) << what;
}

TEST(AddEntityEveryType, RecordsPointRangesAndExtents) {
  AppWithSettings fixture;
  CHALVDoc doc;
  doc.m_nLayer = 7;
  doc.m_bFilledWideLine = true;
  const std::vector<TypeCase> cases = EveryType();
  for (const TypeCase& c : cases) {
    Points pts(static_cast<std::int32_t>(c.points.size()));
    std::copy(c.points.begin(), c.points.end(), pts.buffer.begin());
    // For a grid header the count is a number of rows, not of points, so it is set by hand to the
    // two rows that come next in the list.
    if (c.type == kEntGridHeader) pts.count = 2;  // rows that follow
    ASSERT_TRUE(doc.AddEntity(c.type, pts.data(), pts.count, c.text, 0)) << c.type;
  }
  ASSERT_EQ(doc.GetEntityCount(), static_cast<std::int32_t>(cases.size()));

  // Follows the expected start of the next point range. The vector has 2 points and takes places 0
  // to 3, so the ellipse starts at 4; with its 3 points it takes 5 places, and the next entity
  // starts at 9.
  std::int32_t nextPoint = 0;
  std::int32_t serial = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const TypeCase& c = cases[i];
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    const auto e = static_cast<std::int32_t>(i);
    EntityRecord r;
    doc.GetEntityRecord(e, r);
    EXPECT_EQ(r.entityType, c.type);
    EXPECT_EQ(r.pointCount, c.storedPoints);
    EXPECT_EQ(r.color, 0x02123456);
    EXPECT_FLOAT_EQ(r.lineThickness, 3.0f);
    EXPECT_FLOAT_EQ(r.lineScale, 24.0f);
    EXPECT_EQ(r.lineType, 5);
    EXPECT_EQ(r.layer, 7);
    EXPECT_EQ(r.filled, 1);
    EXPECT_EQ(r.material, doc.m_wMaterial);
    EXPECT_EQ(r.workValue, -1);
    EXPECT_EQ(r.mark, 0);
    // Serial: every entity but a grid row advances the counter.
    if (c.type == kEntGridRow) {
      // A grid row takes the counter's current value without moving it on. The header here gets
      // serial 16, both rows get 17, and the point mark after them gets 17 as well before the
      // counter goes to 18.
      EXPECT_EQ(r.serial, serial);
    } else {
      EXPECT_EQ(r.serial, serial++);
    }
    // A header owns no points and has no extents, so it is left before nextPoint is moved on.
    if (c.type == kEntGridHeader) {
      EXPECT_EQ(r.firstPoint, -1);
      PointRecord mn, mx;
      EXPECT_EQ(doc.GetEntityExtents(e, mn, mx), 0);
      continue;
    }
    EXPECT_EQ(r.firstPoint, nextPoint) << "point ranges follow each other without gaps";
    nextPoint += r.pointCount + 2;
    PointRecord mn, mx;
    ASSERT_EQ(doc.GetEntityExtents(e, mn, mx), 1);
    ExpectNear(mn, c.box.min, "minimum");
    ExpectNear(mx, c.box.max, "maximum");
    EXPECT_EQ(mn.w, 0.0);
    EXPECT_EQ(mx.flag, 0);

    std::string text;
    doc.GetEntityTextCString(e, text);
    // Three outcomes are told apart: types without a string keep id 0, text types get the font
    // suffix added, and the other string types keep their string as given.
    if (!EntityTypeHasString(static_cast<int>(c.type))) {
      EXPECT_EQ(r.stringId, 0);
    } else if (EntityTypeHasText(static_cast<int>(c.type))) {
      EXPECT_EQ(text, c.text + kArialSuffix) << "text types carry the current font";
    } else {
      EXPECT_EQ(text, c.text);
    }
  }
  // The table's point count includes the extents points, so it equals the start of the range that
  // would come next.
  EXPECT_EQ(doc.GetPointCount(), nextPoint);
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  for (int layer = 0; layer < kLayerCount; ++layer) {
    EXPECT_EQ((doc.GetLayerStatus(layer) & kLayerHasEntities) != 0, layer == 7) << layer;
  }
}

TEST(AddEntityRules, PlaneRingIsStoredClosedOnce) {
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntPlane, Points{Pt(0, 0), Pt(1, 0), Pt(1, 1)}));
  ASSERT_TRUE(Add(doc, kEntPlane, Points{Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 0)}));
  EXPECT_EQ(doc.GetEntityPointCount(0), 4);
  PointRecord last;
  doc.GetEntityPoint(0, 3, last);
  EXPECT_TRUE(Same(last, Pt(0, 0)));
  EXPECT_EQ(doc.GetEntityPointCount(1), 4) << "a closed ring is stored as given";
  // The first plane takes 4 stored points and 2 extents points, so the second starts at 6.
  EXPECT_EQ(doc.GetEntityFirstPoint(1), 6);
}

TEST(AddEntityRules, PointFlagsAndWAreClearedAsAsked) {
  CHALVDoc doc;
  Points pts{Pt(0, 0, 0, 9, 3), Pt(1, 1, 1, 9, 1)};
  ASSERT_TRUE(doc.AddEntity(kEntVector, pts.data(), pts.count, "", 0));
  Points cleared{Pt(0, 0, 0, 9, 3), Pt(1, 1, 1, 9, 1)};
  // The last argument decides about the flags: 0 keeps the flag 3 of the first point, 1 clears it.
  ASSERT_TRUE(doc.AddEntity(kEntVector, cleared.data(), cleared.count, "", 1));
  PointRecord p;
  doc.GetEntityPoint(0, 0, p);
  EXPECT_TRUE(Same(p, Pt(0, 0, 0, 0, 3))) << "w always 0, flag kept";
  doc.GetEntityPoint(1, 0, p);
  EXPECT_TRUE(Same(p, Pt(0, 0, 0, 0, 0)));
}

TEST(AddEntityRules, WithoutApplicationTheDocumentSettingsServe) {
  // A precondition: an application still present from another test would supply its own settings
  // and font.
  ASSERT_EQ(HalvApp(), nullptr);
  CHALVDoc doc;
  doc.m_crColor = 0x02000099;
  ASSERT_TRUE(Add(doc, kEntText2D, Points{Pt(0, 0)}, "plain"));
  EXPECT_EQ(doc.GetEntityColor(0), 0x02000099);
  std::string text;
  doc.GetEntityTextCString(0, text);
  EXPECT_EQ(text, "plain") << "no current font to append";
}

TEST(AddEntityRules, EmptyTextOfAStringTypeTakesNoStringId) {
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntHatch, Points{Pt(0, 0), Pt(1, 1)}, ""));
  EXPECT_EQ(doc.GetEntityStringId(0), 0);
  // An empty string must not use up room in the pool either, so the last used byte stays where a
  // new pool has it.
  EXPECT_EQ(doc.Strings().GetLastUsedByte(), TextPool::kInitialLastUsed);
}

TEST(AddEntityRules, TexturedSurfacesKeepTheirTextureName) {
  CHALVDoc doc;
  EntityRecord r{};
  r.entityType = kEntPlane;
  // The texture bytes decide whether the name is kept: the same name is stored with a first byte
  // of 1 and dropped once that byte is 0 again.
  r.texture.bytes[0] = 1;
  char name[260] = "wood.bmp";
  PointRecord ring[4] = {Pt(0, 0), Pt(1, 0), Pt(1, 1), Pt(0, 0)};
  ASSERT_TRUE(doc.AppendEntityWithPoints(r, name, ring, 4, 0, 0));
  r.texture.bytes[0] = 0;
  ASSERT_TRUE(doc.AppendEntityWithPoints(r, name, ring, 4, 0, 0));
  std::string text;
  doc.GetEntityTextCString(0, text);
  EXPECT_EQ(text, "wood.bmp");
  EXPECT_EQ(doc.GetEntityStringId(1), 0) << "an untextured plane keeps no string";
}

TEST(AddEntityRules, TheFontSuffixGoesOntoACopyNotIntoTheCallersBuffer) {
  AppWithSettings fixture;
  CHALVDoc doc;
  // A buffer of just its text's size, as a dimension's text piece hands
  // over: the suffix does not fit into it.
  const std::string note = "12.50";
  std::vector<char> buffer(note.begin(), note.end());
  // The terminator fills the last byte, so writing even one more character into this buffer would
  // run past its end.
  buffer.push_back('\0');
  EntityRecord r{};
  r.entityType = kEntText3D;
  PointRecord corners[4] = {Pt(0, 0), Pt(5, 0), Pt(5, 1), Pt(0, 1)};
  ASSERT_TRUE(doc.AppendEntityWithPoints(r, buffer.data(), corners, 4, 0, 1));
  EXPECT_EQ(std::string(buffer.data()), note) << "the caller's text is left as it was";
  std::string text;
  doc.GetEntityTextCString(0, text);
  EXPECT_EQ(text, note + kArialSuffix);
}

// ---- Whole-entity fetch --------------------------------------------------------------

TEST(AddEntityFetch, GetEntityCopiesRecordPointsAndCutsTheText) {
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(1, 1), Pt(2, 2)}, "twelve chars"));
  ASSERT_TRUE(Add(doc, kEntGridHeader, Points(3)));
  EntityRecord r;
  PointRecord pts[4] = {};
  char text[32] = "untouched";
  // The length works both ways: it goes in as the number of characters wanted and comes out as the
  // number copied. The terminator is written beyond it, so a length of 5 needs 6 bytes.
  std::int32_t length = 5;
  doc.GetEntity(0, r, pts, text, &length);
  EXPECT_EQ(r.entityType, kEntStringBearing);
  EXPECT_TRUE(Same(pts[1], Pt(2, 2)));
  // The slot after the two defining points would show the stored minimum if the extents were
  // copied along.
  EXPECT_TRUE(Same(pts[2], PointRecord{})) << "only the defining points";
  EXPECT_EQ(length, 5);
  EXPECT_STREQ(text, "twelv");

  length = 100;
  doc.GetEntity(0, r, pts, text, &length);
  EXPECT_EQ(length, 12);
  EXPECT_STREQ(text, "twelve chars");

  std::strcpy(text, "untouched");
  length = 7;
  doc.GetEntity(1, r, pts, text, &length);
  EXPECT_EQ(r.entityType, kEntGridHeader);
  EXPECT_STREQ(text, "untouched") << "a grid header leaves text and length";
  EXPECT_EQ(length, 7);

  ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
  length = 7;
  doc.GetEntity(2, r, pts, text, &length);
  // A line has no string, so unlike the grid header it sets the length to 0 and empties the text.
  EXPECT_EQ(length, 0);
  EXPECT_STREQ(text, "");
}

// ---- Extents recomputation ------------------------------------------------------------

TEST(ExtentsUpdate, RewriteFollowsEditedPointsAndCircleUsesItsPolyline) {
  testsupport::ScopedApp app;  // the curve expansion borrows the frame's work blocks
  CHALVDoc doc;
  ASSERT_TRUE(Add(doc, kEntCircleArc, Points{Pt(0, 0), Pt(10, 0)}));
  ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
  PointRecord mn, mx;
  doc.GetEntityExtents(0, mn, mx);
  EXPECT_NEAR(mn.y, -10, 1e-9) << "the polyline, not the two definition points";
  const PointRecord moved = Pt(20, 0);
  // Index 1 is the circle's second point, so the radius grows from 10 to 20. The next call then
  // works out the extents again for that one entity from its polyline.
  ASSERT_TRUE(doc.PutPoints(&moved, 1, 1, 0));
  ASSERT_TRUE(doc.UpdateEntityExtents(0, 1));
  doc.GetEntityExtents(0, mn, mx);
  EXPECT_NEAR(mx.x, 20, 1e-9);
  EXPECT_NEAR(mn.y, -20, 1e-9);
  EXPECT_EQ(doc.GetEntityFirstPoint(1), 4) << "rewriting does not move anything";
  // Two entities of 2 points with 2 extents points each make 8, the same as before the edit.
  EXPECT_EQ(doc.GetPointCount(), 8);
}

TEST(ExtentsUpdate, LargeUnexpandedEntitiesGetTheirWholeExtents) {
  CHALVDoc doc;
  std::vector<PointRecord> many(6000, Pt(0, 0));
  // The one point that differs is the last, so a scan that stops early would report a maximum of
  // zero.
  many[5999] = Pt(99, 98, 97);
  EntityRecord r{};
  r.entityType = kEntVector;
  ASSERT_TRUE(doc.AppendEntityWithPoints(r, nullptr, many.data(), 6000, 0, 0));
  PointRecord mn, mx;
  doc.GetEntityExtents(0, mn, mx);
  EXPECT_TRUE(Same(mx, Pt(99, 98, 97))) << "points past the work buffer's 5000 count too";
}

// ---- Drawing bounds and projected extents ---------------------------------------------

TEST(ExtentsDrawing, BoundsCountVisibleLayersAndSelection) {
  CHALVDoc doc;
  ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
  doc.m_nLayer = 3;
  ASSERT_TRUE(AddLine(doc, 10, 10, 20, 20));
  ASSERT_TRUE(Add(doc, kEntAttribute, Points{Pt(-50, -50)}, "a"));
  PointRecord b[2];
  // The three numbers ask, in this order, for selected entities only, for no padding of a flat
  // drawing, and for hidden layers and attributes to be counted too.
  doc.GetDrawingBounds(b, 0, 0, 0);
  EXPECT_TRUE(Same(b[0], Pt(0, 0, 0)) && Same(b[1], Pt(20, 20, 0.01))) << "attribute hidden, flat z padded";
  doc.GetDrawingBounds(b, 0, 1, 0);
  EXPECT_EQ(b[1].z, 0.0) << "no padding";
  doc.m_bShowAttribute = true;
  doc.GetDrawingBounds(b, 0, 0, 0);
  EXPECT_EQ(b[0].x, -50);
  // The status is set without the visible bit, which hides layer 3. The attribute was added on
  // that layer as well, and the last argument of 1 below brings both back.
  doc.SetLayerStatus(3, kLayerEditable);  // layer 3 hidden
  doc.m_bShowAttribute = false;
  doc.GetDrawingBounds(b, 0, 0, 0);
  EXPECT_TRUE(Same(b[1], Pt(1, 1, 0.01)));
  doc.GetDrawingBounds(b, 0, 0, 1);
  EXPECT_EQ(b[0].x, -50) << "all layers, attributes too";

  doc.SetEntityFlags(1, kMarkSelected);
  doc.GetDrawingBounds(b, 1, 1, 0);
  // When nothing counts, the result is a small box with its maximum at 0.01, even with padding
  // turned off.
  EXPECT_TRUE(Same(b[1], Pt(0.01, 0.01, 0.01))) << "selected, but on a hidden layer";
  doc.SetLayerStatus(3, kLayerStatusAfterReset);
  doc.GetDrawingBounds(b, 1, 1, 0);
  EXPECT_TRUE(Same(b[0], Pt(10, 10, 0)) && Same(b[1], Pt(20, 20, 0))) << "selected only";
  doc.SetEntityFlags(1, 0);
  doc.GetDrawingBounds(b, 1, 1, 0);
  EXPECT_TRUE(Same(b[1], Pt(0.01, 0.01, 0.01))) << "nothing counted gives the empty bounds";

  doc.m_wRunningCommand = kCmdCopy;
  doc.SetEntityFlags(0, kMarkSelected);
  doc.GetDrawingBounds(b, 0, 1, 1);
  // The first argument is 0 here, yet the unselected line up to (20, 20) is left out, because the
  // running copy command restricts the bounds by itself.
  EXPECT_TRUE(Same(b[1], Pt(1, 1, 0))) << "while copying only the selection counts";
}

// A large drawing is measured in parts on workers (as many as the machine
// gives, up to four); the bounds are those of one walk in entity order, also
// where a part starts with a box that is not a number (one walk takes no
// notice of it, while a part that started with it would keep it and lose
// the boxes after it), and the shown layers' bounds come from the same walk.
TEST(ExtentsDrawing, ALargeDrawingMeasuredInPartsHasTheBoundsOfOneWalk) {
  constexpr int kEntities = 60000;
  constexpr int kHiddenLayer = 7;
  const double nan = std::nan("");
  // The first entity of a part for two, three or four parts, each followed by
  // a line reaching out of the drawing on a side of its own.
  const struct {
    int at;
    PointRecord from, to;
  } farLines[] = {{15000, Pt(-700, 5), Pt(0, 5)},
                  {20000, Pt(5, -800), Pt(5, 0)},
                  {30000, Pt(5, 5), Pt(900, 5)},
                  {40000, Pt(5, 5), Pt(5, 950)},
                  {45000, Pt(5, 5, 0), Pt(6, 6, 300)}};
  CHALVDoc doc;
  for (int i = 0; i < kEntities; ++i) {
    const auto far = std::find_if(std::begin(farLines), std::end(farLines), [i](const auto& f) { return f.at == i; });
    if (far != std::end(farLines)) {
      // Stored extents that are not numbers (a damaged file can bring them).
      ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
      const PointRecord unordered[2] = {Pt(nan, nan, nan), Pt(nan, nan, nan)};
      // The offset of 2 skips the line's own points and lands on its stored minimum and maximum,
      // so the bad values sit in the extents while the definition stays valid.
      ASSERT_TRUE(doc.PutPoints(unordered, 2, doc.GetEntityFirstPoint(doc.GetEntityCount() - 1) + 2, 0));
      ASSERT_TRUE(Add(doc, kEntVector, Points{far->from, far->to}));
      // Two entities were added in this pass, so the index moves on by one more; otherwise later
      // entities would not sit at the positions named in farLines.
      i += 1;
      continue;
    }
    // The ordinary lines stay within 0 to 100 in x and 0 to 38 in y, at z = 0, so a bound beyond
    // that must come from one of the far lines.
    ASSERT_TRUE(AddLine(doc, i % 100, i % 37, i % 100 + 1, i % 37 + 2));
  }
  // Out of the shown bounds: a line on a hidden layer, a hidden attribute.
  doc.m_nLayer = kHiddenLayer;
  ASSERT_TRUE(AddLine(doc, -5000, -5000, 5000, 5000));
  doc.SetLayerStatus(kHiddenLayer, kLayerEditable);
  // Back on the visible layer 0, the attribute is left out of the shown bounds because it is an
  // attribute, not because of its layer.
  doc.m_nLayer = 0;
  ASSERT_TRUE(Add(doc, kEntAttribute, Points{Pt(3000, 3000, -3000)}, "a"));

  PointRecord all[2], shown[2], shownAlone[2];
  // One call fills both results: `all` counts hidden layers and attributes, and `shown` must match
  // what a separate call for the visible part returns below.
  doc.GetDrawingBounds(all, 0, 1, 1, shown);
  EXPECT_TRUE(Same(all[0], Pt(-5000, -5000, -3000)) && Same(all[1], Pt(5000, 5000, 300))) << "every layer";
  EXPECT_TRUE(Same(shown[0], Pt(-700, -800, 0)) && Same(shown[1], Pt(900, 950, 300))) << "the shown layers";
  doc.GetDrawingBounds(shownAlone, 0, 1, 0);
  EXPECT_TRUE(Same(shownAlone[0], shown[0]) && Same(shownAlone[1], shown[1]));
  // The walk must give back the locks it takes on both tables, whatever number of workers took
  // part.
  EXPECT_EQ(doc.Entities().OutstandingLocks(), 0u);
  EXPECT_EQ(doc.Points().OutstandingLocks(), 0u);
}

TEST(ExtentsDrawing, ProjectedExtentsPadAndWiden) {
  CHALVDoc doc;
  // A plan view that passes the coordinates through unchanged, so the expected extents can be read
  // off the line's own points.
  const CHALVDoc::ViewProjection plan = [](const PointRecord& p, double* v) {
    v[0] = p.x;
    v[1] = p.y;
    v[2] = p.z;
  };
  double rect[4] = {};
  doc.ComputeViewExtents(plan, rect, 0, 0);
  EXPECT_EQ(rect[2], 0.01) << "an empty drawing";
  ASSERT_TRUE(AddLine(doc, 5, 0, 5, 10));  // vertical in the view
  doc.ComputeViewExtents(plan, rect, 0, 0);
  // Both ends have x = 5, so the width of 0 is first widened to 1 and then padded by 2 on each
  // side, giving 5. The height of 10 needs no widening and becomes 14.
  EXPECT_EQ(rect[2] - rect[0], 5.0) << "1 for the equal x, 2 on each side";
  EXPECT_EQ(rect[3] - rect[1], 14.0);
  double mn[3], mx[3];
  doc.ComputeDrawingExtents(plan, mn, mx, 0, 0);
  EXPECT_EQ(mn[2], 0.0);
  EXPECT_EQ(mx[2], 1.0) << "depth widened by 1, never padded";
  doc.ComputeDrawingExtents(nullptr, mn, mx, 0, 0);
  EXPECT_EQ(mx[0], 0.01) << "no view";
}

// ---- Failures leave nothing behind ------------------------------------------------------

// Everything the tests compare before and after a refused add.
struct StoreSnapshot {
  // Copies the whole point table, extents points included, along with the serial counter and the
  // pool's last used byte, so a leftover from a half finished add shows up even if no entity
  // refers to it.
  explicit StoreSnapshot(const CHALVDoc& doc)
      : entities(doc.GetEntityCount()), points(doc.GetPointCount()), serial(doc.GetSerialCounter()),
        lastUsed(doc.Strings().GetLastUsedByte()) {
    records.resize(static_cast<std::size_t>(entities));
    for (std::int32_t i = 0; i < entities; ++i) doc.GetEntityRecord(i, records[static_cast<std::size_t>(i)]);
    stored.resize(static_cast<std::size_t>(points));
    doc.GetPoints(stored.data(), points, 0);
  }
  // The counts are compared first; once they agree, the arrays have equal lengths and can be
  // compared index by index.
  bool operator==(const StoreSnapshot& o) const {
    if (entities != o.entities || points != o.points || serial != o.serial || lastUsed != o.lastUsed) return false;
    for (std::size_t i = 0; i < records.size(); ++i) {
      if (!Same(records[i], o.records[i])) return false;
    }
    for (std::size_t i = 0; i < stored.size(); ++i) {
      if (!Same(stored[i], o.stored[i])) return false;
    }
    return true;
  }
  std::int32_t entities, points, serial, lastUsed;
  std::vector<EntityRecord> records;
  std::vector<PointRecord> stored;
};

TEST(AddEntityFailure, EveryAllocationFailureLeavesTheStoreAsBefore) {
  // A text entity whose text needs the pool to grow and whose maximum
  // extents point needs a new point block: the n-th allocation fails, for
  // every n.
  for (int succeed = 0; succeed < 2; ++succeed) {
    SCOPED_TRACE(succeed);
    AppWithSettings fixture;
    CHALVDoc doc;
    // Pool: leave less room than a 254-character string needs.
    for (std::int32_t room; (room = doc.Strings().GetPoolCapacity() - doc.Strings().GetLastUsedByte() - 1) > 250;) {
      // Fills the pool in strings of at most 200 characters and shortens the last ones to room -
      // 250, which is at least 1 inside the loop. With 400 bytes left, for example, it adds 150
      // characters.
      ASSERT_TRUE(Add(doc, kEntStringBearing, Points{Pt(0, 0)}, std::string(std::min(200, room - 250), 'b')));
    }
    // Points: leave three free records, so that only the maximum needs a block.
    Points filler(5000 - 2);
    while (doc.GetPointCount() + 5000 < PointTable::kPerBlock) ASSERT_TRUE(Add(doc, kEntVector, filler));
    // The filler entity also takes two extents places, so its size is the free room less 5: with
    // 100 places free it has 95 points, uses 97 and leaves 3.
    std::vector<PointRecord> pad(static_cast<std::size_t>(PointTable::kPerBlock - doc.GetPointCount() - 5),
                                 Pt(0, 0));
    EntityRecord r{};
    r.entityType = kEntVector;
    ASSERT_TRUE(doc.AppendEntityWithPoints(r, nullptr, pad.data(), static_cast<std::int32_t>(pad.size()), 0, 0));
    ASSERT_EQ(PointTable::kPerBlock - doc.GetPointCount(), 3);
    ASSERT_EQ(doc.GetStoreStatus(), 0);
    const StoreSnapshot before(doc);
    {
      // Lets `succeed` allocations through and makes the next two fail. The new entity's two
      // points and its minimum fit into the three free places, so the maximum asks for a new block
      // and the 250-character text for a larger pool.
      platform::ScopedAllocFailure fail(succeed, 2);
      EXPECT_EQ(Add(doc, kEntText2D, Points{Pt(1, 1), Pt(2, 2)}, std::string(250, 'c')), 0);
      EXPECT_EQ(fail.failures(), 2);
    }
    EXPECT_TRUE(StoreSnapshot(doc) == before) << "no orphaned points, no unnamed string";
    EXPECT_EQ(doc.GetStoreStatus(), kStoreOutOfMemory);
    // The failing allocator is gone by now, so this small line is refused because of the status
    // bit, not for lack of memory.
    EXPECT_EQ(AddLine(doc, 0, 0, 1, 1), 0) << "the bit stays set until reset";
    EXPECT_TRUE(StoreSnapshot(doc) == before);
  }
}

TEST(AddEntityFailure, RefusedRecordTakesBackThePointsJustAppended) {
  CHALVDoc doc;
  // Grid headers take no points, so they fill the entity block while the point table stays nearly
  // empty. The line then takes the last place, and the next entity needs a new block.
  for (int i = 0; i < EntityTable::kPerBlock - 1; ++i) ASSERT_TRUE(Add(doc, kEntGridHeader, Points(0)));
  ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
  const StoreSnapshot before(doc);
  EntityRecord r{};
  r.entityType = kEntVector;
  PointRecord pts[2] = {Pt(5, 5), Pt(6, 6)};
  {
    platform::ScopedAllocFailure fail(0, 2);  // the points fit; the entity block does not
    EXPECT_EQ(doc.AppendEntityWithPoints(r, nullptr, pts, 2, 0, 0), 0);
  }
  EXPECT_EQ(doc.GetStoreStatus(), kStoreOutOfMemory);
  // The points are appended before the record is refused, so the count must have been taken back
  // to match the snapshot.
  EXPECT_TRUE(StoreSnapshot(doc) == before) << "no unreferenced points at the end of the table";
}

}  // namespace
