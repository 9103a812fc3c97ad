// The XYZ point import: the line reader, the runs of points and how each
// mode turns them into entities, the unit scale, and what a bad or
// cancelled file leaves (nothing).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "exchange/foreignfixtures.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

constexpr double kTolerance = 1e-9;

class XyzImportTest : public ::testing::Test {
 protected:
  // One drawing unit a unit of the file (the scale has a test of its own).
  void SetUp() override { doc.m_dDrawingUnit = 1.0; }
  std::vector<PointRecord> Points(std::int32_t entity) const {
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  int Import(const std::string& text, int mode, double size = 1.0) {
    CHVImport import(&doc);
    return import.ImportXyzFile(dir.Write("points.xyz", text), mode, size);
  }
  static void ExpectAt(const PointRecord& p, double x, double y, double z, const std::string& what) {
    EXPECT_NEAR(p.x, x, kTolerance) << what;
    EXPECT_NEAR(p.y, y, kTolerance) << what;
    EXPECT_NEAR(p.z, z, kTolerance) << what;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
};

TEST(ParseXyzLine, FieldsNumbersAndTheirLimits) {
  struct Case {
    const char* line;
    bool finite;
    int count;
    double x, y, z;
  };
  const Case cases[] = {
      {"1.5 2", true, 2, 1.5, 2, 0},
      {"1,2;3:4", true, 4, 1, 2, 3},
      {"", true, 0, 0, 0, 0},
      {" \t\r\f,;:", true, 0, 0, 0, 0},
      {"abc 2", true, 2, 0, 2, 0},       // a field that is no number reads as 0
      {"+3 -4 5e1", true, 3, 3, -4, 50},  // a plus sign as "%lf" takes it
      {"12abc 7", true, 2, 12, 7, 0},     // the number at a field's start
      {"1e-400 2", true, 2, 0, 2, 0},     // too small: as good as 0
      {"1e400 2", false, 2, 0, 2, 0},     // too large: infinite
      {"1 nan", false, 2, 1, 0, 0},
      {"1 2 3 inf", true, 4, 1, 2, 3},  // only the first three are read
  };
  for (const Case& c : cases) {
    PointRecord p{};
    int count = -1;
    EXPECT_EQ(CHVImport::ParseXyzLine(c.line, p, count), c.finite) << c.line;
    EXPECT_EQ(count, c.count) << c.line;
    if (!c.finite) continue;
    EXPECT_DOUBLE_EQ(p.x, c.x) << c.line;
    EXPECT_DOUBLE_EQ(p.y, c.y) << c.line;
    EXPECT_DOUBLE_EQ(p.z, c.z) << c.line;
  }
  // A line of any length.
  PointRecord p{};
  int count = 0;
  EXPECT_TRUE(CHVImport::ParseXyzLine(std::string(100000, ' ') + "7 8", p, count));
  EXPECT_EQ(count, 2);
  EXPECT_EQ(p.y, 8.0);
}

TEST_F(XyzImportTest, EmptyLinesSplitRunsAndCommentsDoNot) {
  CHVImport import(&doc);
  ASSERT_EQ(import.ImportXyzFile(foreignfixtures::Fixture("blocks.xyz"), CHVImport::kXyzVectors, 1.0), 1) << import.LastError();
  ASSERT_EQ(doc.GetEntityCount(), 2);
  EXPECT_EQ(doc.GetEntityType(0), kEntVector);
  const std::vector<PointRecord> first = Points(0), second = Points(1);
  ASSERT_EQ(first.size(), 3u);
  ExpectAt(first[2], 10, 10, 2, "the point after the comment");
  ASSERT_EQ(second.size(), 2u);
  ExpectAt(second[0], 20, 0, 0, "the first point after the empty line");
  ExpectAt(second[1], 30, 5, 0, "two numbers: z is 0");

  // The same runs as one Curve each.
  CHALVDoc curves;
  curves.m_dDrawingUnit = 1.0;
  CHVImport again(&curves);
  ASSERT_EQ(again.ImportXyzFile(foreignfixtures::Fixture("blocks.xyz"), CHVImport::kXyzCurve, 1.0), 1);
  ASSERT_EQ(curves.GetEntityCount(), 2);
  EXPECT_EQ(curves.GetEntityType(1), kEntCurve);
}

TEST_F(XyzImportTest, LongRunsGoOnFromTheLastPointOfTheRunBefore) {
  std::string text;
  constexpr int kPoints = 12000;
  for (int i = 0; i < kPoints; ++i) text += std::to_string(i) + " " + std::to_string(i % 7) + "\n";
  ASSERT_EQ(Import(text, CHVImport::kXyzVectors), 1);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  const std::vector<std::size_t> sizes = {Points(0).size(), Points(1).size(), Points(2).size()};
  // Runs as long as an entity of the drawing can be: 5000 points.
  EXPECT_EQ(sizes, (std::vector<std::size_t>{5000, 5000, 2002}));
  for (std::int32_t e = 1; e < 3; ++e) {
    const PointRecord last = Points(e - 1).back(), first = Points(e).front();
    ExpectAt(first, last.x, last.y, last.z, "run " + std::to_string(e));
  }
  ExpectAt(Points(2).back(), kPoints - 1, (kPoints - 1) % 7, 0, "the file's last point");
}

TEST_F(XyzImportTest, MarksAndCirclesTakeHalfTheSizeAndTheUnitScale) {
  doc.m_dDrawingUnit = 10.0;
  ASSERT_EQ(Import("0 0 0\n1 2 3\n", CHVImport::kXyzMarks, 2.0), 1);
  ASSERT_EQ(doc.GetEntityCount(), 4);
  std::vector<PointRecord> v = Points(0);
  ASSERT_EQ(v.size(), 2u);
  ExpectAt(v[0], 0, -10, 0, "the upright stroke starts below");
  ExpectAt(v[1], 0, 10, 0, "and ends above");
  v = Points(1);
  ExpectAt(v[0], -10, 0, 0, "the level stroke starts left");
  ExpectAt(v[1], 10, 0, 0, "and ends right");
  ExpectAt(Points(2)[0], 10, 10, 30, "the second point, scaled");

  CHALVDoc circles;
  circles.m_dDrawingUnit = 1.0;
  CHVImport import(&circles);
  ASSERT_EQ(import.ImportXyzFile(dir.Write("c.xyz", "5 5 1\n"), CHVImport::kXyzCircles, 2.0), 1);
  ASSERT_EQ(circles.GetEntityCount(), 1);
  EXPECT_EQ(circles.GetEntityType(0), kEntCircleArc);
  std::vector<PointRecord> c(CHALVDoc::kCommandMaxPoints);
  std::int32_t n = 0;
  circles.GetEntityPoints(0, c.data(), n);
  // The circle's definition: centre, the point at half the size (start and
  // end alike, a whole turn) and a point of its plane.
  ASSERT_EQ(n, 4);
  ExpectAt(c[0], 5, 5, 1, "centre");
  ExpectAt(c[1], 5, 6, 1, "the point above the centre");
  ExpectAt(c[2], 5, 6, 1, "the end, where it started");
  // The plane point lies a quarter turn on, counter-clockwise: the circle
  // faces up as the drawing's other circles do.
  ExpectAt(c[3], 4, 5, 1, "the plane point");
}

TEST_F(XyzImportTest, ABadNumberOrACancelLeavesNothing) {
  // Entities from before stay; the import's own go again.
  PointRecord old[2] = {{0, 0, 0, 0, 0}, {1, 1, 0, 0, 0}};
  ASSERT_EQ(doc.AddEntity(kEntVector, old, 2, std::string(), 1), 1);
  doc.SetModifiedFlag(false);
  {
    std::string text;
    for (int i = 0; i < 6000; ++i) text += std::to_string(i) + " 0\n";
    text += "\n1 1e999\n";
    CHVImport import(&doc);
    EXPECT_EQ(import.ImportXyzFile(dir.Write("bad.xyz", text), CHVImport::kXyzVectors, 1.0), 0);
    EXPECT_NE(import.LastError().find("line 6002"), std::string::npos) << "[" << import.LastError() << "]";
  }
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_FALSE(doc.IsModified());

  std::string text;
  for (int i = 0; i < 5000; ++i) text += std::to_string(i) + " 0\n\n";
  CHVImport import(&doc);
  int polls = 0;
  import.progress.breakCheck = [&] { return ++polls == 4; };
  EXPECT_EQ(import.ImportXyzFile(dir.Write("long.xyz", text), CHVImport::kXyzMarks, 1.0), 0);
  EXPECT_TRUE(import.progress.Cancelled());
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetPointCount(), 4) << "the old entity's two points and two extents";
}

}  // namespace
