// Same As's attribute set: what a template of each kind gives the selected
// entities of each kind, the strings it replaces, and where it stops.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "dimtext/hvdim.h"
#include "dispatchfixture.h"

namespace dispatchtest {
namespace {

constexpr std::int32_t kRed = 0x020000FF;
constexpr int kTemplateLayer = 7;
constexpr int kDashed = 3;
constexpr std::uint16_t kSteel = 5;
// A font part other than the one the application gives new texts.
const std::string kCourierSuffix = std::string("\x14") + "4000000049Courier New";

class SameAsTest : public DispatchFixture {
 protected:
  // Makes e the template: its record is taken as the attribute set.
  void UseTemplate(std::int32_t e) {
    doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    ASSERT_EQ(doc.TakeFirstSelectedAttributes(), 1);
    ASSERT_EQ(doc.m_nAttributeEntity, e);
    doc.SetEntityFlags(e, 0);
    doc.RebuildSelectionList();
  }
  void StyleTemplate(std::int32_t e) {
    doc.SetEntityColor(e, kRed);
    doc.SetEntityLayer(e, kTemplateLayer);
    doc.SetEntityLineType(e, kDashed);
    doc.SetEntityThickness(e, 4.0);
    doc.SetEntityLineScale(e, 2.5);
    doc.SetEntityFilled(e, 1);
  }
  PointRecord Point(std::int32_t e, int n) const {
    PointRecord p{};
    doc.GetEntityPoint(e, n, p);
    return p;
  }
  std::string Text(std::int32_t e) const {
    std::string s;
    doc.GetEntityTextCString(e, s);
    return s;
  }
  // Ids that hold a string: replacing a string must not add one.
  int StringsInUse() const {
    int n = 0;
    for (std::int32_t id = 1; id < doc.Strings().GetIdCapacity(); ++id)
      if (doc.Strings().GetStringOffset(id) != 0) ++n;
    return n;
  }
  std::int32_t Apply(int* saved = nullptr, int* code = nullptr) { return doc.ApplyStyleToSelection(saved, code); }
};

TEST_F(SameAsTest, NothingSelectedDoesNothing) {
  EXPECT_EQ(doc.TakeFirstSelectedAttributes(), 0);
  const std::int32_t line = AddLine(0, 0, 10, 0);
  UseTemplate(line);
  int saved = -1;
  EXPECT_EQ(Apply(&saved), 0);
  EXPECT_EQ(saved, 0);
  EXPECT_EQ(doc.UndoTables().entityCount, 0);
}

// A line template: lines take layer, colour, line type, thickness, scale
// and fill; texts only layer and colour; bitmaps stay as they are.
TEST_F(SameAsTest, LineTemplateGivesLineStyleToLinesOnly) {
  const std::int32_t templ = AddLine(0, 0, 10, 0);
  StyleTemplate(templ);
  const std::int32_t line = AddLine(0, 20, 10, 20);
  const std::int32_t text = Add(kEntText2D, {Pt(0, 40), Pt(20, 40), Pt(20, 50), Pt(0, 50)}, "A");
  const std::int32_t bitmap = Add(kEntBitmap, {Pt(0, 60), Pt(20, 60), Pt(20, 70), Pt(0, 70)}, "pic.bmp");
  const std::int32_t textType = doc.GetEntityLineType(text);
  EntityRecord bitmapBefore{};
  doc.GetEntityRecord(bitmap, bitmapBefore);
  UseTemplate(templ);
  Select({line, text, bitmap});
  int saved = 0;
  EXPECT_EQ(Apply(&saved), 1);
  EXPECT_EQ(saved, 1);

  EXPECT_EQ(doc.GetEntityColor(line), kRed);
  EXPECT_EQ(doc.GetEntityLayer(line), kTemplateLayer);
  EXPECT_EQ(doc.GetEntityLineType(line), kDashed);
  EXPECT_EQ(doc.GetEntityThickness(line), 4.0);
  EXPECT_EQ(doc.GetEntityLineScale(line), 2.5);
  EntityRecord r{};
  doc.GetEntityRecord(line, r);
  EXPECT_EQ(r.filled, 1);

  EXPECT_EQ(doc.GetEntityColor(text), kRed);
  EXPECT_EQ(doc.GetEntityLayer(text), kTemplateLayer);
  EXPECT_EQ(doc.GetEntityLineType(text), textType);

  EntityRecord bitmapAfter{};
  doc.GetEntityRecord(bitmap, bitmapAfter);
  EXPECT_EQ(bitmapAfter.color, bitmapBefore.color);
  EXPECT_EQ(bitmapAfter.layer, bitmapBefore.layer);
}

// A text template of another size and font: a type-13 text keeps its first
// point and takes the template's size and font; a text along an arc takes
// only the font. The strings replaced are given back to the pool.
TEST_F(SameAsTest, TextTemplateGivesSizeAndFont) {
  const std::int32_t templ = Add(kEntText2D, {Pt(0, 0), Pt(20, 0), Pt(20, 10), Pt(0, 10)}, "Big");
  ASSERT_TRUE(doc.PutString("Big" + kCourierSuffix, doc.GetEntityStringId(templ)));
  const std::int32_t small = Add(kEntText2D, {Pt(100, 0), Pt(110, 0), Pt(110, 5), Pt(100, 5)}, "small");
  const std::int32_t arc = Add(kEntTextArc, {Pt(200, 0), Pt(210, 0), Pt(200, 10)}, "arc");
  const std::vector<PointRecord> arcBefore = {Point(arc, 0), Point(arc, 1), Point(arc, 2)};
  const int strings = StringsInUse();
  UseTemplate(templ);
  Select({small, arc});
  ASSERT_EQ(Apply(), 1);

  EXPECT_EQ(Text(small), "small" + kCourierSuffix);
  EXPECT_EQ(Text(arc), "arc" + kCourierSuffix);
  EXPECT_EQ(StringsInUse(), strings) << "the replaced strings are freed";

  const PointRecord p0 = Point(small, 0);
  const PointRecord p2 = Point(small, 2);
  EXPECT_EQ(p0.x, 100.0);
  EXPECT_EQ(p0.y, 0.0);
  EXPECT_DOUBLE_EQ(p2.x, 120.0);
  EXPECT_DOUBLE_EQ(p2.y, 10.0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Point(arc, i).x, arcBefore[static_cast<std::size_t>(i)].x);
    EXPECT_EQ(Point(arc, i).y, arcBefore[static_cast<std::size_t>(i)].y);
  }
}

// A 3-D text whose points span no plane ends the operation there with the
// plane routine's code; what came before keeps its change under the saved
// undo step (the dispatch rolls it back).
TEST_F(SameAsTest, TextWithoutPlaneStopsTheOperation) {
  const std::int32_t templ = Add(kEntText2D, {Pt(0, 0), Pt(20, 0), Pt(20, 10), Pt(0, 10)}, "T");
  doc.SetEntityColor(templ, kRed);
  const std::int32_t before = Add(kEntText2D, {Pt(100, 0), Pt(110, 0), Pt(110, 5), Pt(100, 5)}, "b");
  const std::int32_t flat = Add(kEntText3D, {Pt(300, 0), Pt(310, 0), Pt(320, 0), Pt(330, 0)}, "flat");
  UseTemplate(templ);
  Select({before, flat});
  int saved = 0;
  int code = 0;
  EXPECT_EQ(Apply(&saved, &code), 0);
  EXPECT_EQ(saved, 1);
  EXPECT_NE(code, 0);
  EXPECT_EQ(doc.GetEntityColor(before), kRed);
}

// A hatch template drawn at 45 degrees turns a selected hatch's direction to
// 45 degrees without moving its boundary; a template without a direction
// leaves the hatch's own.
TEST_F(SameAsTest, HatchTemplateGivesItsDirection) {
  struct Case {
    const char* name;
    PointRecord templateLast;
    double expectedAngle;
  };
  const double entityAngle = 0.0;  // the selected hatch points along +x
  const Case cases[] = {
      {"45 degrees", Pt(3, 3), std::numbers::pi / 4},
      {"downwards", Pt(0, -2), 3 * std::numbers::pi / 2},
      {"no direction", Pt(0, 0), entityAngle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t templ =
        Add(kEntHatch, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), c.templateLast}, "ANSI31");
    doc.SetEntityLineScale(templ, 3.0);
    const std::int32_t hatch =
        Add(kEntHatch, {Pt(100, 0), Pt(120, 0), Pt(120, 20), Pt(100, 20), Pt(101, 0)}, "SOLID");
    const int strings = StringsInUse();
    const int n = doc.GetEntityPointCount(hatch);
    std::vector<PointRecord> boundary;
    for (int i = 0; i < n - 1; ++i) boundary.push_back(Point(hatch, i));
    UseTemplate(templ);
    Select({hatch});
    ASSERT_EQ(Apply(), 1);

    EXPECT_EQ(Text(hatch), "ANSI31");
    EXPECT_EQ(StringsInUse(), strings);
    EXPECT_EQ(doc.GetEntityLineScale(hatch), 3.0);
    for (int i = 0; i < n - 1; ++i) {
      EXPECT_EQ(Point(hatch, i).x, boundary[static_cast<std::size_t>(i)].x);
      EXPECT_EQ(Point(hatch, i).y, boundary[static_cast<std::size_t>(i)].y);
    }
    const PointRecord first = Point(hatch, 0);
    const PointRecord last = Point(hatch, n - 1);
    EXPECT_NEAR(std::hypot(last.x - first.x, last.y - first.y), 1.0, 1e-12);
    EXPECT_NEAR(last.x - first.x, std::cos(c.expectedAngle), 1e-12);
    EXPECT_NEAR(last.y - first.y, std::sin(c.expectedAngle), 1e-12);
  }
}

// A template that belongs to a solid gives its material to the selected
// surfaces and solid members, whatever its own kind; other entities keep
// theirs.
TEST_F(SameAsTest, SolidTemplateGivesItsMaterial) {
  const std::int32_t templ = AddLine(0, 0, 10, 0);
  doc.SetEntitySolid(templ, 3);
  doc.SetEntityMaterial(templ, kSteel);
  const std::int32_t plane = Add(kEntPlane, {Pt(0, 20), Pt(10, 20), Pt(10, 30)});
  const std::int32_t member = AddLine(0, 40, 10, 40);
  doc.SetEntitySolid(member, 4);
  const std::int32_t free = AddLine(0, 60, 10, 60);
  const std::uint16_t freeMaterial = doc.GetEntityMaterial(free);
  ASSERT_NE(freeMaterial, kSteel);
  UseTemplate(templ);
  Select({plane, member, free});
  ASSERT_EQ(Apply(), 1);
  EXPECT_EQ(doc.GetEntityMaterial(plane), kSteel);
  EXPECT_EQ(doc.GetEntityMaterial(member), kSteel);
  EXPECT_EQ(doc.GetEntityMaterial(free), freeMaterial);
}

// Same As saves the selected entities as one undo step: undo brings the
// old attributes back; what it made joins the step.
TEST_F(SameAsTest, OneUndoStepCoversTheChange) {
  const std::int32_t templ = AddLine(0, 0, 10, 0);
  StyleTemplate(templ);
  const std::int32_t line = AddLine(0, 20, 10, 20);
  doc.ClearUndoHistory();
  const auto before = Take();
  UseTemplate(templ);
  Select({line});
  ASSERT_EQ(Apply(), 1);
  EXPECT_EQ(GetUndoMark(doc, doc.GetEntityCount() - 1), 1);
  doc.Undo(true);
  EXPECT_EQ(Take(), before);
}

// The measure a dimension takes from its template: the last defining point
// moves along the line from the point before it; coinciding ends stay.
TEST(SetMeasuredLength, MovesTheLastPointAlongItsLine) {
  struct Case {
    PointRecord from;
    PointRecord to;
    double length;
    PointRecord expected;
  };
  const Case cases[] = {
      {Pt(1, 1, 5), Pt(4, 5, 7), 10.0, Pt(7, 9, 7)},
      {Pt(0, 0), Pt(0, -2), 0.5, Pt(0, -0.5)},
      {Pt(2, 2), Pt(2, 2, 3), 4.0, Pt(2, 2, 3)},
  };
  for (const Case& c : cases) {
    EntityRecord record{};
    record.entityType = 75;
    record.pointCount = 3;
    CHVDim dim(nullptr, nullptr, std::string(), &record);
    PointRecord points[3] = {Pt(-9, -9), c.from, c.to};
    dim.SetMeasuredLength(points, c.length);
    EXPECT_DOUBLE_EQ(points[2].x, c.expected.x);
    EXPECT_DOUBLE_EQ(points[2].y, c.expected.y);
    EXPECT_EQ(points[2].z, c.expected.z);
    EXPECT_EQ(points[0].x, -9.0);
  }
}

}  // namespace
}  // namespace dispatchtest
