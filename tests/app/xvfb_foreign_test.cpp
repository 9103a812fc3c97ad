// Foreign 2-D formats on the built program under a real X server: File >
// Import... with typed names of an HPGL plot, an XYZ point file (its options
// box accepted with Return) and a metafile adds what the readers add without
// windows, and the drawing saved after them holds exactly those entities.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/records.h"
#include "document/halvdoc.h"
#include "exchange/import.h"
#include "support/appfixture.h"
#include "xvfbdriven.h"

namespace {

namespace fs = std::filesystem;

using xvfbtest::kFileMenu;
using xvfbtest::SavedEntity;

const fs::path kForeign = fs::path(HALV_TEST_DATA_DIR).parent_path().parent_path() / "exchange" / "fixtures" / "foreign";
constexpr double kTolerance = 1e-6;

// "I&mportuj..." with the file's name typed into its dialog.
std::vector<std::string> ImportSteps(const std::string& path) {
  return {kFileMenu, "key:m", "wait:1", "type:" + path, "key:Return", "wait:2"};
}

class XvfbForeign : public xvfbtest::XvfbDriven {};

TEST_F(XvfbForeign, PlotPointsAndMetafileImportAsTheReadersAddThem) {
  const std::string plot = (kForeign / "lines.plt").string();
  const std::string metafile = (kForeign / "shapes.wmf").string();
  const std::string points = sandbox_.root.File("run.xyz");
  std::ofstream(points) << "0 0 0\n40 0 5\n40 30 10\n";

  std::vector<std::string> steps{"focus", "wait:1"};
  for (const std::string& s : ImportSteps(plot)) steps.push_back(s);
  for (const std::string& s : ImportSteps(points)) steps.push_back(s);
  // The options box of the point file: its first choice (one line through
  // each run) and OK.
  steps.insert(steps.end(), {"key:Return", "wait:2"});
  for (const std::string& s : ImportSteps(metafile)) steps.push_back(s);
  double drawingUnit = 0.0;
  const auto [run, saved] = RunAndRead(steps, &drawingUnit);
  ASSERT_FALSE(saved.empty()) << "the drawing was not saved";
  ASSERT_GT(drawingUnit, 0.0);

  // The same three imports without windows, in the drawing unit of the
  // saved drawing.
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  doc.m_dDrawingUnit = drawingUnit;
  std::int32_t afterPlot = 0, afterPoints = 0;
  {
    CHVImport import(&doc);
    ASSERT_EQ(import.ImportHpglFile(plot), 1) << import.LastError();
    afterPlot = doc.GetEntityCount();
    ASSERT_EQ(import.ImportXyzFile(points, CHVImport::kXyzVectors, 1.0), 1) << import.LastError();
    afterPoints = doc.GetEntityCount();
    ASSERT_EQ(import.ImportWmfFile(metafile), 1) << import.LastError();
  }
  ASSERT_GT(afterPlot, 0);
  ASSERT_EQ(afterPoints, afterPlot + 1);
  ASSERT_GT(doc.GetEntityCount(), afterPoints) << "the metafile added nothing";
  ASSERT_EQ(static_cast<std::int32_t>(saved.size()), doc.GetEntityCount());
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord record;
    doc.GetEntityRecord(i, record);
    EXPECT_EQ(saved[i].type, record.entityType) << "entity " << i;
    std::vector<PointRecord> pts(record.pointCount + 2u);
    std::int32_t n = 0;
    doc.GetEntityPoints(i, pts.data(), n, static_cast<std::int32_t>(pts.size()));
    ASSERT_EQ(static_cast<std::int32_t>(saved[i].points.size()), n) << "entity " << i;
    for (std::int32_t k = 0; k < n; ++k) {
      EXPECT_NEAR(saved[i].points[k].x, pts[k].x, kTolerance) << "entity " << i << " point " << k;
      EXPECT_NEAR(saved[i].points[k].y, pts[k].y, kTolerance) << "entity " << i << " point " << k;
      EXPECT_NEAR(saved[i].points[k].z, pts[k].z, kTolerance) << "entity " << i << " point " << k;
    }
  }
  // The point file's run: one line through its three points.
  const SavedEntity& line = saved[afterPlot];
  ASSERT_EQ(line.points.size(), 3u);
  EXPECT_NEAR(line.points[2].x, 40 * drawingUnit, kTolerance);
  EXPECT_NEAR(line.points[2].z, 10 * drawingUnit, kTolerance);
}

}  // namespace
