/*
 * Drives CHVText and the explode step against a real document and checks the entities they append,
 * mostly by the extents of their points. A test notes the entity count, lets the engine render
 * with a null first argument, and AddedSince then reads back what was appended from that count on.
 * Expected outlines are worked out apart from the engine by ExpectedInk, which takes glyph metrics
 * straight from the font cache. The fixture holds the application, document and view of a test and
 * sets the default font first, because text without a font part of its own picks that font up.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/primitives.h"
#include "dimtext/hvtext.h"
#include "dimtext/textexplode.h"
#include "platform/draw/glyphoutline.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

// The byte 0x14 separates the text from its font part. The literal is split after it because a hex
// escape takes in every hex digit that follows, so joined to 4000 it would no longer be that one
// byte.
const std::string kSansPart = std::string("\x14") + "4000000034Liberation Sans";

// Both corners start inverted, so the first point added sets minimum and maximum at once. Without
// points the minimum stays above the maximum, so confirm that something was added before reading
// the extents.
struct Extents {
  double minX = 1e30, minY = 1e30, minZ = 1e30, maxX = -1e30, maxY = -1e30, maxZ = -1e30;
  void Add(const PointRecord& p) {
    minX = std::min(minX, p.x), minY = std::min(minY, p.y), minZ = std::min(minZ, p.z);
    maxX = std::max(maxX, p.x), maxY = std::max(maxY, p.y), maxZ = std::max(maxZ, p.z);
  }
};

// The entities added after `from`, with the extents of their points.
struct Added {
  std::vector<EntityRecord> records;
  std::vector<std::vector<PointRecord>> points;
  Extents extents;
};

// New entities go to the end of the table, so the indexes from `from` to the current count are the
// ones just added; take that count before rendering. records[i] and points[i] belong to the same
// entity.
Added AddedSince(const CHALVDoc& doc, std::int32_t from) {
  Added added;
  for (std::int32_t e = from; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    std::vector<PointRecord> pts(r.pointCount);
    if (r.pointCount > 0) doc.GetPoints(pts.data(), r.pointCount, r.firstPoint);
    for (const PointRecord& p : pts) added.extents.Add(p);
    added.records.push_back(r);
    added.points.push_back(std::move(pts));
  }
  return added;
}

// For text the alignment code travels in lineType. The fields not set here stay zero, lineScale
// included, so a test that needs a value there sets it afterwards.
EntityRecord TextHeader(std::uint8_t type, std::int8_t alignment = 0) {
  EntityRecord r{};
  r.entityType = type;
  r.color = 0x02000000;
  r.lineType = alignment;
  r.firstPoint = -1;
  return r;
}

// Where the outlines of a text must end when its advance is fitted into a
// base line of `length`: the ink's right end and top, from the font itself.
struct InkBox {
  double left = 0.0;
  double right = 0.0;
  double top = 0.0;
  double capitalH = 0.0;
};

// Walks the text like a pen: the advance sums the widths so far, and a glyph's ink begins originX
// past the pen and is blackBoxX wide. The sums are scaled at the end, so an advance of 1000 fitted
// into a length of 10 multiplies them by 0.01. The text must not be empty, since the scale divides
// by the advance.
InkBox ExpectedInk(const std::string& text, double length) {
  platform::GlyphFaceCache cache;
  platform::GlyphFontSpec spec;
  spec.faceName = "Liberation Sans";
  const platform::GlyphFont font = cache.CreateFont(spec);
  double advance = 0.0, lastRight = 0.0, top = 0.0, left = 0.0;
  for (unsigned char c : text) {
    const auto m = font.Metrics(c);
    if (advance == 0.0) left = m->originX;
    lastRight = advance + m->originX + m->blackBoxX;
    top = std::max(top, m->originY);
    advance += m->advanceX;
  }
  const double xScale = length / advance;
  return InkBox{left * xScale, lastRight * xScale, top * xScale, font.Metrics('H')->blackBoxY * xScale};
}

PointRecord Pt(double x = 0.0, double y = 0.0, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

class TextEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // These values have to match what kSansPart spells out, because the test for text without a
    // font part expects exactly that suffix. Change them together.
    app.app.m_defaultFont.faceName = "Liberation Sans";
    app.app.m_defaultFont.weight = 400;
    app.app.m_defaultFont.pitchAndFamily = 34;
    doc.ResetDocument();
  }
  // Outline text as the explode path makes it: render flag 4 (vector form).
  Added Vectors(const std::string& text, const EntityRecord& header, std::vector<PointRecord> pts) {
    const std::int32_t before = doc.GetEntityCount();
    CHVText engine(&doc, &view, text, &header);
    // The array has room for eight points, but the engine is told of `given` entered ones, which
    // the test must set before the call. With text present, count comes back as 4, the corners of
    // the box, even if one or two points went in.
    pts.resize(8);
    int count = static_cast<int>(given);
    engine.RenderText(nullptr, pts.data(), count, kTextRenderVector, 0);
    if (!engine.Text().empty()) {
      EXPECT_EQ(count, 4);
    }
    return AddedSince(doc, before);
  }
  std::size_t given = 0;
  testsupport::ScopedApp app;
  CHALVDoc doc;
  // Members are built in the order they are declared, so doc exists before view takes its address.
  CHALVView view{&doc};
};

// ---- the font part --------------------------------------------------------

TEST_F(TextEngineTest, FontPartIsReadIntoTheFontDescription) {
  struct Case {
    std::string part;
    int weight;
    int bold;
    int italic;
    int charSet;
    std::string face;
  };
  // The rows pin down the edges: weight 700 reads as bold while 701 does not, a 1 right after the
  // weight digits sets italic, and one trailing newline is dropped from the face, so \r\n leaves
  // the \r in the name.
  const Case cases[] = {
      {"7000000034Liberation Sans", 700, 1, 0, 0, "Liberation Sans"},
      {"7010000034Liberation Sans", 701, 0, 0, 0, "Liberation Sans"},
      {"6001000034Liberation Serif", 600, 0, 1, 0, "Liberation Serif"},
      {"4000300034Liberation Sans", 400, 0, 0, 44, "Liberation Sans"},
      {"4000000034Liberation Sans\r\n", 400, 0, 0, 0, "Liberation Sans\r"},
      {"4000000034Liberation Sans\n", 400, 0, 0, 0, "Liberation Sans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.part);
    CHVText engine(&doc, &view, "Hi\x14" + c.part, nullptr);
    EXPECT_EQ(engine.Text(), "Hi");
    EXPECT_EQ(engine.FullText(), "Hi\x14" + c.part);
    EXPECT_EQ(engine.LogFont().weight, c.weight);
    EXPECT_EQ(engine.Bold(), c.bold);
    EXPECT_EQ(engine.Italic(), c.italic);
    EXPECT_EQ(engine.LogFont().charSet, c.charSet);
    EXPECT_EQ(engine.FaceName(), c.face);
    EXPECT_EQ(engine.LogFont().height, -1000);
    EXPECT_EQ(engine.LogFont().outPrecision, 7);
    EXPECT_EQ(engine.LogFont().clipPrecision, 0x30);
  }
}

TEST_F(TextEngineTest, TextWithoutFontPartTakesTheCurrentFont) {
  CHVText engine(&doc, &view, "Plain", nullptr);
  EXPECT_EQ(engine.Text(), "Plain");
  EXPECT_EQ(engine.FullText(), "Plain" + kSansPart);
  EXPECT_EQ(engine.FaceName(), "Liberation Sans");
  EXPECT_TRUE(engine.HasFont());
}

TEST_F(TextEngineTest, AttributeTakesItsHeightAndRetargetingKeepsTheAngle) {
  app.app.m_dDefTextAngle = 30.0;
  EntityRecord attribute = TextHeader(kEntAttribute, 2);
  attribute.lineScale = 5.5f;
  CHVText engine(&doc, &view, "A" + kSansPart, &attribute);
  EXPECT_DOUBLE_EQ(engine.TextHeight(), 5.5);
  EXPECT_NEAR(engine.Angle(), 30.0 * 3.1415926535898 / 180.0, 1e-12);
  // This header has lineScale 0, so a height that is still 5.5 afterwards shows that SetTextEntity
  // swaps text and font but keeps height and angle.
  EntityRecord other = TextHeader(kEntText3D);
  engine.SetTextEntity("Other\x14" "7000000034Liberation Serif", other);
  EXPECT_EQ(engine.Text(), "Other");
  EXPECT_EQ(engine.Bold(), 1);
  EXPECT_DOUBLE_EQ(engine.TextHeight(), 5.5);
  EXPECT_NEAR(engine.Angle(), 30.0 * 3.1415926535898 / 180.0, 1e-12);
}

// ---- outline text in store mode -------------------------------------------

TEST_F(TextEngineTest, OutlineTextOfABFillsItsBoxForEachAlignment) {
  struct Case {
    std::int8_t alignment;
    double left;
    double right;
  };
  // The two entered points give a base line of length 10, and the alignment slides it along its
  // own direction: 0 starts at the first point, 1 centres on it (-5 to 5), 2 ends at it (-10 to
  // 0).
  for (const Case& c : {Case{0, 0.0, 10.0}, Case{1, -5.0, 5.0}, Case{2, -10.0, 0.0}}) {
    SCOPED_TRACE(c.alignment);
    given = 2;
    const Added added = Vectors("AB" + kSansPart, TextHeader(kEntText3D, c.alignment), {Pt(0, 0), Pt(10, 0)});
    ASSERT_GE(added.records.size(), 3u);  // A's two contours, B's three
    const int group = added.records.front().group & 0x3FFF;
    EXPECT_NE(group, 0);
    for (std::size_t i = 0; i < added.records.size(); ++i) {
      const EntityRecord& r = added.records[i];
      EXPECT_EQ(r.entityType, kEntVector);
      EXPECT_EQ(r.lineThickness, 0.0f);
      EXPECT_EQ(r.lineType, 0);
      EXPECT_EQ(r.group & 0x3FFF, group);
      EXPECT_EQ(r.stringId, 0);
      const auto& pts = added.points[i];
      EXPECT_EQ(pts.front().x, pts.back().x);  // closed contours
      EXPECT_EQ(pts.front().y, pts.back().y);
    }
    // The box: the base line as entered, the height that of a capital H at
    // the scale that fits the text's advance into it.
    const Extents& e = added.extents;
    const InkBox ink = ExpectedInk("AB", 10.0);
    EXPECT_NEAR(e.minX, c.left + ink.left, 1e-3);
    // The advance is fitted to 10, not the ink, so the right edge is counted from the left end of
    // the box; the last glyph's side bearing lies between the ink and the end of the box.
    EXPECT_NEAR(e.maxX, c.left + ink.right, 1e-3);
    EXPECT_NEAR(e.minY, 0.0, 1e-3);
    EXPECT_NEAR(e.maxY, ink.top, 1e-3);
    EXPECT_GT(e.maxY, 5.0);
    EXPECT_NEAR(e.minZ, 0.0, 1e-9);
    EXPECT_NEAR(e.maxZ, 0.0, 1e-9);
  }
}

TEST_F(TextEngineTest, OneEnteredPointUsesTextSizeAndAngle) {
  app.app.m_dDefTextSize = 4.0;
  app.app.m_dDefTextAngle = 90.0;
  // A single point gives no length to fit, so the text size sets the scale: capitals 4 high,
  // rising towards -x from x = 5, put the left edge at about 1.
  given = 1;
  const Added added = Vectors("AB" + kSansPart, TextHeader(kEntText3D), {Pt(5, 5)});
  ASSERT_FALSE(added.records.empty());
  const Extents& e = added.extents;
  // The base line runs up from the point; the text rises to its left (-x),
  // as high as the text size.
  EXPECT_NEAR(e.minY, 5.0, 0.3);
  EXPECT_GT(e.maxY, 5.0 + 4.0);
  EXPECT_NEAR(e.maxX, 5.0, 0.05);
  EXPECT_NEAR(e.minX, 5.0 - 4.0, 0.1);
}

TEST_F(TextEngineTest, StoredBoxInATiltedPlaneKeepsTheOutlinesInThatPlane) {
  given = 4;
  // Base along x, top start and top end up the plane y = z.
  const Added added =
      Vectors("AB" + kSansPart, TextHeader(kEntText3D), {Pt(0, 0, 0), Pt(10, 0, 0), Pt(0, 3, 3), Pt(10, 3, 3)});
  ASSERT_FALSE(added.records.empty());
  for (const auto& pts : added.points) {
    for (const PointRecord& p : pts) EXPECT_NEAR(p.y, p.z, 1e-9);
  }
  const Extents& e = added.extents;
  const InkBox ink = ExpectedInk("AB", 10.0);
  EXPECT_NEAR(e.minX, ink.left, 1e-3);
  EXPECT_NEAR(e.maxX, ink.right, 1e-3);
  EXPECT_NEAR(e.minY, 0.0, 1e-3);
  // In its own plane the box is 3 * sqrt(2) high, but y sees 3 of that, so the expected top is 3
  // times the ink's height relative to a capital H. The width is fitted by the advance instead, so
  // the two directions have separate scales.
  EXPECT_NEAR(e.maxY, 3.0 * ink.top / ink.capitalH, 1e-3);  // the box's top is the capital height
}

TEST_F(TextEngineTest, StoreWithoutVectorFormAddsOneTextEntity) {
  const std::int32_t before = doc.GetEntityCount();
  EntityRecord header = TextHeader(kEntText3D, 1);
  CHVText engine(&doc, &view, "AB", &header);
  std::vector<PointRecord> pts{Pt(0, 0), Pt(10, 0), Pt(), Pt(), Pt()};
  int count = 2;
  engine.RenderText(nullptr, pts.data(), count, kTextRenderStore, 0);
  const Added added = AddedSince(doc, before);
  ASSERT_EQ(added.records.size(), 1u);
  EXPECT_EQ(added.records[0].entityType, kEntText3D);
  // The stored corners already carry the shift for alignment 1, so the entity itself goes back to
  // alignment 0.
  EXPECT_EQ(added.records[0].lineType, 0);
  ASSERT_EQ(added.points[0].size(), 4u);
  EXPECT_NEAR(added.points[0][0].x, -5.0, 1e-9);  // centred on the entered point
  EXPECT_NEAR(added.points[0][1].x, 5.0, 1e-9);
  std::string stored;
  doc.GetEntityTextCString(before, stored);
  EXPECT_EQ(stored, "AB" + kSansPart);
  // The caller's points come back as the closed outline of the box.
  EXPECT_EQ(count, 4);
  // The closing point is written to pts[4] although count says 4, so the caller's array needs a
  // fifth slot.
  EXPECT_NEAR(pts[4].x, pts[0].x, 1e-12);
  EXPECT_NEAR(pts[1].y, pts[2].y, 1e-12);
}

TEST_F(TextEngineTest, EmptyTextOrCollinearBoxAddsNothing) {
  given = 2;
  EXPECT_TRUE(Vectors("", TextHeader(kEntText3D), {Pt(0, 0), Pt(10, 0)}).records.empty());
  EXPECT_TRUE(Vectors(kSansPart, TextHeader(kEntText3D), {Pt(0, 0), Pt(10, 0)}).records.empty());
  // Four points on one line leave the box without a height direction, so there is no plane to set
  // the glyphs in.
  given = 4;
  EXPECT_TRUE(
      Vectors("AB" + kSansPart, TextHeader(kEntText3D), {Pt(0, 0), Pt(10, 0), Pt(20, 0), Pt(30, 0)}).records.empty());
}

TEST_F(TextEngineTest, MissingFaceIsSubstitutedUnlessSubstitutionIsOff) {
  const std::string missing = std::string("AB\x14") + "4000000034No Such Face";
  given = 2;
  EXPECT_FALSE(Vectors(missing, TextHeader(kEntText3D), {Pt(0, 0), Pt(10, 0)}).records.empty());

  const std::int32_t before = doc.GetEntityCount();
  EntityRecord header = TextHeader(kEntText3D);
  CHVText engine(&doc, &view, missing, &header);
  engine.SetFontSubstitution(false);
  EXPECT_FALSE(engine.HasFont());
  std::vector<PointRecord> pts{Pt(0, 0), Pt(10, 0), Pt(), Pt(), Pt()};
  int count = 2;
  engine.RenderText(nullptr, pts.data(), count, kTextRenderVector, 0);
  EXPECT_EQ(doc.GetEntityCount(), before);
}

TEST_F(TextEngineTest, LongTextIsCutAndStillLaidOut) {
  const std::string text(260, 'W');
  EntityRecord header = TextHeader(kEntText3D);
  CHVText engine(&doc, &view, text, &header);
  // The cut has to shorten the text and not the font part; the separator found below shows that
  // the stored string still carries its font.
  EXPECT_LE(engine.FullText().size(), kStoredTextMax);
  EXPECT_NE(engine.FullText().find('\x14'), std::string::npos);
  const std::int32_t before = doc.GetEntityCount();
  std::vector<PointRecord> pts{Pt(0, 0), Pt(100, 0), Pt(), Pt(), Pt()};
  int count = 2;
  engine.RenderText(nullptr, pts.data(), count, kTextRenderVector, 0);
  const Added added = AddedSince(doc, before);
  EXPECT_EQ(added.records.size(), engine.Text().size());  // one contour per W
  EXPECT_NEAR(added.extents.maxX, 100.0, 0.5);
}

// ---- text along an arc ----------------------------------------------------

TEST_F(TextEngineTest, ArcTextGlyphsStandInsideOrOutsideTheCircleByDirection) {
  struct Case {
    bool clockwise;
  };
  for (const Case& c : {Case{false}, Case{true}}) {
    SCOPED_TRACE(c.clockwise);
    EntityRecord header = TextHeader(kEntTextArc);
    header.lineScale = 1.0f;
    const double r = 20.0;
    // The two cases differ in the fourth point alone. At (20, 0) it repeats the second point and
    // the text runs counter-clockwise; at (-20, 0) it repeats the third and the text runs
    // clockwise.
    std::vector<PointRecord> pts{Pt(0, 0), Pt(r, 0), Pt(-r, 0), c.clockwise ? Pt(-r, 0) : Pt(r, 0),
                                 Pt(-r, 0), Pt(r, r), Pt(r / 2, 0)};
    const std::int32_t before = doc.GetEntityCount();
    CHVText engine(&doc, &view, "TEXT ALONG AN ARC" + kSansPart, &header);
    engine.RenderArcText(nullptr, pts.data(), 7, kTextRenderVector);
    const Added added = AddedSince(doc, before);
    ASSERT_GE(added.records.size(), 4u);
    double nearest = 1e30, farthest = 0.0;
    for (const auto& ring : added.points) {
      for (const PointRecord& p : ring) {
        const double d = std::hypot(p.x, p.y);
        nearest = std::min(nearest, d);
        farthest = std::max(farthest, d);
        EXPECT_GT(p.y, -1.0);  // along the upper half circle
      }
    }
    // Clockwise text stands on the outside of the circle: nothing comes nearer to the centre than
    // 19.7 and the tops pass 22. Counter-clockwise text turns its tops inward, so nothing lies
    // beyond 20.3 and the tops come inside 18.
    if (c.clockwise) {
      EXPECT_GT(nearest, r - 0.3);
      EXPECT_GT(farthest, r + 2.0);
    } else {
      EXPECT_LT(farthest, r + 0.3);
      EXPECT_LT(nearest, r - 2.0);
    }
    EXPECT_EQ(added.records[0].entityType, kEntVector);
  }
}

TEST_F(TextEngineTest, ReversedArcTextMirrorsEveryGlyph) {
  // An L on a counter-clockwise arc from +x: its stem top (the point nearest
  // the centre) comes first along the arc; mirrored, it comes last.
  for (const std::int8_t alignment : {std::int8_t{0}, std::int8_t{100}}) {
    SCOPED_TRACE(static_cast<int>(alignment));
    EntityRecord header = TextHeader(kEntTextArc, alignment);
    header.lineScale = 1.0f;
    std::vector<PointRecord> pts{Pt(0, 0), Pt(20, 0), Pt(-20, 0), Pt(20, 0), Pt(-20, 0), Pt(20, 20), Pt(10, 0)};
    const std::int32_t before = doc.GetEntityCount();
    CHVText engine(&doc, &view, "LLLLLLLL" + kSansPart, &header);
    engine.RenderArcText(nullptr, pts.data(), 7, kTextRenderVector);
    const Added added = AddedSince(doc, before);
    ASSERT_EQ(added.records.size(), 8u);  // the first is looked at
    double nearest = 1e30, stemAngle = 0.0, sum = 0.0;
    for (const PointRecord& p : added.points[0]) {
      // The angle grows along this arc, so an angle below the ring's mean lies earlier in the
      // direction of the text and one above it lies later.
      const double a = std::atan2(p.y, p.x);
      sum += a;
      if (std::hypot(p.x, p.y) < nearest) nearest = std::hypot(p.x, p.y), stemAngle = a;
    }
    const double mean = sum / static_cast<double>(added.points[0].size());
    if (alignment == 100) {
      EXPECT_GT(stemAngle, mean);
    } else {
      EXPECT_LT(stemAngle, mean);
    }
  }
}

// ---- the explode step -----------------------------------------------------

TEST_F(TextEngineTest, ExplodeStepTurnsEachTextTypeIntoOutlines) {
  struct Case {
    unsigned type;
    std::vector<PointRecord> points;
    float lineScale;
  };
  // In the 2D row lineScale is the angle in degrees, 90 for a quarter turn.
  const Case cases[] = {
      {kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(0, 3), Pt(10, 3)}, 1.0f},
      {kEntText2D, {Pt(0, 0), Pt(10, 0), Pt(0, 3), Pt(10, 3)}, 90.0f},
      {kEntTextArc, {Pt(0, 0), Pt(20, 0), Pt(0, 20), Pt(20, 0), Pt(0, 0), Pt(20, 20), Pt(10, 0)}, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    EntityRecord copy = TextHeader(static_cast<std::uint8_t>(c.type));
    copy.lineScale = c.lineScale;
    std::vector<PointRecord> pts = c.points;
    pts.resize(8);
    // A 2D text is given by its unturned box, so the corners are turned first and the copy is
    // relabelled as 3D text. The original type still reaches RenderTextForExplode as an argument
    // of its own.
    if (c.type == kEntText2D) {
      TextBaseToCorners(pts.data(), copy);
      copy.entityType = kEntText3D;
    }
    const std::int32_t before = doc.GetEntityCount();
    RenderTextForExplode(doc, view, copy, c.type, pts.data(), static_cast<int>(c.points.size()),
                         "AB" + kSansPart);
    const Added added = AddedSince(doc, before);
    ASSERT_GE(added.records.size(), 3u);
    for (const EntityRecord& r : added.records) EXPECT_EQ(r.entityType, kEntVector);
    if (c.type == kEntText2D) {  // turned a quarter: the text runs up the y axis
      EXPECT_NEAR(added.extents.minY, 0.0, 0.3);
      // The turn sends (10, 0) to (0, 10) and (0, 3) to (-3, 0), so the ink width is checked on y
      // here and the height of 3 on negative x.
      EXPECT_NEAR(added.extents.maxY, ExpectedInk("AB", 10.0).right, 1e-3);
      EXPECT_NEAR(added.extents.maxX, 0.0, 0.05);
      EXPECT_NEAR(added.extents.minX, -3.0, 0.1);
    }
  }
}

}  // namespace
