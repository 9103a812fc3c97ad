// What the DXF import made of the kinds it once dropped, on a file ezdxf
// wrote (fixtures/make_dxf_gap_fixtures.py): MLINEs justified at their top
// or bottom get their parallel copy on the side of their other edge, with
// their layer, colour and line type; ATTRIBs become Attribute entities;
// HATCH and LEADER are named as not imported.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "support/appfixture.h"
#include "tests/exchange/foreignfixtures.h"

namespace {

const std::string kDataFile =
    (foreignfixtures::kTestFolder.parent_path().parent_path() / "resources/files/adinit.dat").string();

class DxfGapsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scoped.app.m_nCoordSystem = 1;
    scoped.app.m_defaultFont.faceName = "Liberation Sans";
    doc.m_dDrawingUnit = 1.0;
    CHVImport import(&doc);
    ASSERT_EQ(import.ImportDwgDxfFile(foreignfixtures::Fixture("gaps.dxf"), kDataFile), 1) << import.LastError();
    notImported = import.notImportedText;
  }
  std::vector<PointRecord> Points(std::int32_t entity) const {
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }
  // The Vectors whose first point has this y, with their points.
  std::vector<std::int32_t> VectorsFrom(double x, double y) const {
    std::vector<std::int32_t> out;
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      if (doc.GetEntityType(i) != kEntVector && doc.GetEntityType(i) != kEntCurve) continue;
      const std::vector<PointRecord> p = Points(i);
      for (const PointRecord& q : p)
        if (std::fabs(q.x - x) < 1e-6 && std::fabs(q.y - y) < 1e-6) {
          out.push_back(i);
          break;
        }
    }
    return out;
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  std::string notImported;
};

TEST_F(DxfGapsTest, TopAndBottomMultiLinesGetTheirCopyOnTheOtherSide) {
  struct Row {
    double y;
    double copyY;  // where the copy's first point lies, 0 for none
  } rows[] = {{0, -2}, {20, 0}, {40, 42}};
  for (const Row& r : rows) {
    EXPECT_EQ(VectorsFrom(0, r.y).size(), 1u) << r.y;
    const std::vector<std::int32_t> copies = r.copyY == 0 ? std::vector<std::int32_t>{} : VectorsFrom(0, r.copyY);
    if (r.copyY == 0) {
      EXPECT_TRUE(VectorsFrom(0, 18).empty() && VectorsFrom(0, 22).empty()) << "a zero-justified line has no copy";
      continue;
    }
    ASSERT_EQ(copies.size(), 1u) << "the copy of the line at " << r.y;
    const std::int32_t line = VectorsFrom(0, r.y).front();
    const std::int32_t copy = copies.front();
    EXPECT_EQ(doc.GetEntityLayer(copy), doc.GetEntityLayer(line));
    EXPECT_EQ(doc.GetEntityColor(copy), doc.GetEntityColor(line));
    EXPECT_EQ(doc.GetEntityLineType(copy), doc.GetEntityLineType(line));
    // Parallel all along at the scale's distance.
    const std::vector<PointRecord> p = Points(copy);
    ASSERT_EQ(p.size(), 3u);
    for (const PointRecord& q : p) {
      // Two units off the first leg (y) or the second (x = 30).
      EXPECT_NEAR(std::min(std::fabs(std::fabs(q.y - r.y) - 2), std::fabs(std::fabs(q.x - 30) - 2)), 0, 1e-6)
          << "copy point " << q.x << " " << q.y;
    }
  }
}

TEST_F(DxfGapsTest, AttributesAreAttributeEntitiesAtTheirHeight) {
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    if (doc.GetEntityType(i) != kEntAttribute) continue;
    std::string t;
    doc.GetEntityTextCString(i, t);
    if (const std::size_t cut = t.find(kTextFontSuffixMarker); cut != std::string::npos) t.resize(cut);
    texts.push_back(t);
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    EXPECT_FLOAT_EQ(r.lineScale, 2.5f) << t;
    const std::vector<PointRecord> p = Points(i);
    ASSERT_FALSE(p.empty());
    EXPECT_NEAR(p[0].x, 100, 1e-9);
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"Pump", "P-7"}));
  EXPECT_DOUBLE_EQ(scoped.app.m_dTextSize, 2.5) << "the height stays the current text height";
}

TEST_F(DxfGapsTest, KindsWithoutAConversionAreNamed) {
  EXPECT_EQ(notImported, "Not imported: HATCH 1, LEADER 1");
}

}  // namespace
