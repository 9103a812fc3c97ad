// Other programs read what the 3-D exports write, and the IGES import
// reads what they write: OpenCASCADE's occt-draw reads each IGES export
// (its shapes and their box are ours) and wrote the box, cylinder and
// spline fixtures that the import reads. A missing tool skips its test and
// says so.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cmath>
#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "tests/exchange/foreignfixtures.h"

namespace {

// Runs an outside CAD tool through the shell and holds the IGES code against it in both
// directions. One test builds entities in the fixture's document, exports them and lets occt-draw
// count the edges and measure the box. The other imports stored IGES files and compares the
// extents of the resulting points with known boxes, resetting the document for each file.
// RunCommand serves both the tool lookup and the scripts, so a missing tool ends in a skip while a
// failing script shows its output.
struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error
};

// Exit codes lie between 0 and 255, so the status of -1 is distinct: the pipe could not be opened,
// or the child did not exit by itself, for example when a signal ended it.
ToolRun RunCommand(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  // The output is read to its end before the pipe is closed; closing earlier could end a child
  // that is still writing and lose its real exit code.
  const int status = pclose(pipe);
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

bool Have(const std::string& tool) { return RunCommand("command -v " + tool + " >/dev/null").status == 0; }

// GTEST_SKIP returns from the function it stands in, so this has to be used in the test body
// itself and not in a helper.
#define REQUIRE_TOOL(tool)                                                                  \
  do {                                                                                      \
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)"; \
  } while (0)

PointRecord P(double x, double y, double z = 0) { return PointRecord{x, y, z, 0, 0}; }

class Peers3d : public ::testing::Test {
 protected:
  Peers3d() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
  }
  void Add(unsigned type, std::vector<PointRecord> points, const std::string& text = {}) {
    PointWorkBuffer buffer;
    std::copy(points.begin(), points.end(), buffer.data());
    ASSERT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
  }
  // occt-draw on a script; its output.
  std::string Draw(const std::string& script) {
    const std::string path = dir.Write("run.tcl", "pload MODELING DATAEXCHANGE\n" + script + "\nexit\n");
    // After 120 seconds timeout ends the tool with status 124, which fails the check below instead
    // of hanging the test run.
    const ToolRun run = RunCommand("cd " + dir.path() + " && timeout 120 occt-draw -b -f " + path);
    EXPECT_EQ(run.status, 0) << run.output;
    return run.output;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
};

TEST_F(Peers3d, OpenCascadeReadsOurIgesWithOurShapesAndBox) {
  REQUIRE_TOOL("occt-draw");
  Add(kEntVector, {P(0, 0, 0), P(30, 0, 0), P(30, 20, 5)});
  Add(kEntCircleArc, {P(10, 10, 2), P(14, 10, 2), P(14, 10, 2), P(10, 20, 2)});
  // A quarter circle of radius 5 about (-5, 0). Run the short way from (0, 0) to (-5, 5) it
  // reaches x = -5, the low edge of the expected box; the long way round would reach x = -10.
  Add(kEntCircleArc, {P(-5, 0, 0), P(0, 0, 0), P(-5, 5, 0), P(-5, 5, 0)});
  Add(kEntPlane, {P(0, 0, -4), P(8, 0, -4), P(8, 8, -4), P(0, 8, -4), P(0, 0, -4)});
  // The text reaches y = 34 while the expected box ends at 20, so a text that came back as
  // geometry would show.
  Add(kEntText3D, {P(2, 30, 0), P(22, 30, 0), P(2, 34, 0), P(22, 34, 0)}, "NOTE");
  CHVExport exporter(&doc);
  const std::string path = dir.File("ours.igs");
  ASSERT_EQ(exporter.ExportIgesFile(path), 1);
  const std::string out = Draw("igesread " + path + " r *\nputs \"EDGES [llength [explode r e]]\"\nputs \"BOX [bounding r]\"");
  // Two lines, two arcs, the plane's outline of four: eight edges.
  EXPECT_NE(out.find("EDGES 8"), std::string::npos) << out;
  const std::regex box(R"(BOX (\S+) (\S+) (\S+) (\S+) (\S+) (\S+))");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, box)) << out;
  // The file names inches; the reader gives millimetres.
  const double want[6] = {-5, 0, -4, 30, 20, 5};
  // The division turns millimetres back into inches: 762 / 25.4 gives the 30 of the first line's
  // end.
  for (int i = 0; i < 6; ++i) EXPECT_NEAR(std::stod(m[i + 1]) / 25.4, want[i], 1e-4) << i << "\n" << out;
}

TEST_F(Peers3d, OurImportReadsOpenCascadesBoxCylinderAndSpline) {
  struct Row {
    const char* file;
    const char* message;
    double box[6];
  } rows[] = {{"occt_box.igs", "Not imported: type 142 (6), 144 (6)", {0, 0, 0, 10, 20, 30}},
              {"occt_cylinder.igs", "Not imported: type 142 (3), 144 (3)", {-5, -5, 0, 5, 5, 12}},
              {"occt_spline.igs", "Not imported: type 126 (1)", {0, 0, 0, 0, 0, 0}}};
  for (const Row& r : rows) {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    CHVImport import(&doc);
    ASSERT_EQ(import.ImportIgesFile(foreignfixtures::Fixture(r.file)), 1) << r.file << ": " << import.LastError();
    EXPECT_EQ(import.notImportedText, r.message) << r.file;
    // The extents start inside out, so the first point sets both the low and the high corner.
    double lo[3] = {1e30, 1e30, 1e30}, hi[3] = {-1e30, -1e30, -1e30};
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      EntityRecord e;
      doc.GetEntityRecord(i, e);
      if (e.entityType == kEntGridHeader || e.pointCount == 0) continue;
      std::vector<PointRecord> p(e.pointCount);
      doc.GetEntityPointRange(i, 0, e.pointCount, p.data());
      if (e.entityType == kEntCircleArc) p.resize(1);  // the centre only: the box below is of the ends
      for (const PointRecord& q : p) {
        const double c[3] = {q.x, q.y, q.z};
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], c[k]);
          hi[k] = std::max(hi[k], c[k]);
        }
      }
    }
    // Without entities the extents are still inside out and can't be compared; that is accepted
    // just for a row whose box is all zeros, here the spline.
    if (doc.GetEntityCount() == 0) {
      EXPECT_EQ(r.box[3], 0.0) << r.file << " made nothing";
      continue;
    }
    for (int k = 0; k < 3; ++k) {
      EXPECT_NEAR(lo[k], r.box[k], 1e-6) << r.file << " " << k;
      EXPECT_NEAR(hi[k], r.box[3 + k], 1e-6) << r.file << " " << k;
    }
  }
}

}  // namespace
