// The engine's results against OpenSCAD's exact ones (CGAL on the same two
// outward-oriented polyhedra), and against FreeCAD's when its command line
// is installed: volume and surface area of each union, difference and
// intersection of a table of pairs.

#include <gtest/gtest.h>

#include <future>

#include "peers.h"
#include "robustpairs.h"
#include "support/tempdir.h"

namespace solidtest {
namespace {

// These values are used both as m_operation and as indexes into the name tables in Ours, so the
// order of those tables must follow them.
constexpr int kAdd = 1, kSubtract = 0, kIntersect = 2;
constexpr double kOpenScadTolerance = 1e-6;
constexpr double kFreeCadTolerance = 1e-5;
constexpr std::size_t kParallelRuns = 4;

// One pair under one operation: the operands as they were before it, the two peers' words for it,
// and our result. Volume and area stay 0 when the result has no faces.
struct PeerCase {
  std::string name;
  const char* scad;
  const char* freecad;
  std::vector<std::vector<V3>> a, b;
  double volume = 0.0, area = 0.0;  // ours
};

class PeerTest : public SolidFixture {
 protected:
  // Our result of the operation on the pair, and both operands outward.
  PeerCase Ours(const Pair& p, int operation) {
    static const char* const kScad[] = {"difference", "union", "intersection"};
    static const char* const kFreeCad[] = {"cut", "fuse", "common"};
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    const std::int16_t a = p.a(doc, settings.app.app);
    const std::int16_t b = p.b(doc, settings.app.app);
    // The operands' faces are read before RunBoolean, which changes these same solids in the
    // document.
    PeerCase c{p.name, kScad[operation], kFreeCad[operation], SolidMesh(SolidPolygons(doc, a)).OutwardFaces(),
               SolidMesh(SolidPolygons(doc, b)).OutwardFaces()};
    CHALVSolid solid(&doc, &host);
    solid.m_operation = operation;
    // An EXPECT, since gtest's ASSERT macros cannot be used in a function that returns a value; a
    // failure is recorded and the case is still built.
    EXPECT_EQ(solid.RunBoolean(a, b, 0), 0) << p.name;
    std::vector<std::vector<V3>> faces = SolidPolygons(doc, a);
    // Union and intersection may leave faces under b's id, so both ids are gathered. After a
    // difference, what is left under b is no part of the result.
    if (operation != kSubtract)
      for (auto& f : SolidPolygons(doc, b)) faces.push_back(f);
    if (!faces.empty()) {
      SolidMesh mesh(faces);
      c.volume = mesh.Volume();
      c.area = mesh.Area();
    }
    return c;
  }
  std::vector<PeerCase> Cases() {
    // Compared whole with the names MakePairs gives, so a pair renamed there must be renamed here
    // too. Each match yields three cases, one per operation.
    const char* const wanted[] = {"general boxes 0", "general boxes 1", "coplanar boxes 0", "coplanar boxes 1",
                                  "touching faces 0", "touching edge 0",  "nested boxes",     "boxes apart",
                                  "prism and box 0",  "two prisms 1",     "two spheres",      "sphere and box"};
    std::vector<PeerCase> cases;
    for (const Pair& p : MakePairs()) {
      if (std::find(std::begin(wanted), std::end(wanted), p.name) == std::end(wanted)) continue;
      for (int op : {kAdd, kSubtract, kIntersect}) cases.push_back(Ours(p, op));
    }
    return cases;
  }
};

void ExpectNearRelative(double got, double want, double tolerance, const std::string& what) {
  // The scale never drops below 1, so small values are compared absolutely: at 1e-6 a volume of
  // 200 may differ by 2e-4, one of 0.01 by 1e-6.
  const double scale = std::max(std::fabs(want), 1.0);
  EXPECT_NEAR(got, want, tolerance * scale) << what;
}

TEST_F(PeerTest, OpenScadAgreesOnVolumeAndArea) {
  if (!HasProgram("openscad")) GTEST_SKIP() << "openscad is not installed (scripts/install-deps.sh brings it)";
  // All our results are computed before the first peer starts, one after another, because they
  // share the fixture's document.
  const std::vector<PeerCase> cases = Cases();
  testsupport::TempDir dir;
  std::vector<std::string> outputs;
  std::vector<std::future<int>> runs;
  for (std::size_t k = 0; k < cases.size(); ++k) {
    // The case number in the file names keeps runs that overlap from writing to each other's
    // files.
    const std::string scene = dir.Write("case" + std::to_string(k) + ".scad", ScadScene(cases[k].scad, cases[k].a, cases[k].b));
    outputs.push_back(dir.File("case" + std::to_string(k) + ".nef3"));
    const std::string command = "openscad -o '" + outputs.back() + "' '" + scene + "' >/dev/null 2>&1";
    // Before run k starts, run k - 4 must have ended: run 4 waits for run 0, run 5 for run 1. So
    // at most four are active at once.
    if (runs.size() >= kParallelRuns) runs[runs.size() - kParallelRuns].wait();
    // The command is captured by copy because the local string is gone before the thread may have
    // used it. The async policy makes the run start now rather than at get().
    runs.push_back(std::async(std::launch::async, [command] { return std::system(command.c_str()); }));
  }
  for (std::size_t k = 0; k < cases.size(); ++k) {
    const PeerCase& c = cases[k];
    const std::string what = c.name + " " + c.scad;
    // Blocks until this run has ended, so its output file is complete before it is read.
    const int status = runs[k].get();
    // An exact comparison works because an empty result leaves the initial 0.0 untouched.
    if (c.volume == 0.0) {
      // An empty result: OpenSCAD refuses to export an empty object.
      EXPECT_TRUE(status != 0 || ReadNef3(outputs[k]).volume == 0.0) << what;
      continue;
    }
    EXPECT_EQ(status, 0) << what;
    const PeerMeasure peer = ReadNef3(outputs[k]);
    EXPECT_TRUE(peer.read) << what;
    ExpectNearRelative(c.volume, peer.volume, kOpenScadTolerance, what + " volume");
    ExpectNearRelative(c.area, peer.area, kOpenScadTolerance, what + " area");
  }
}

// FreeCAD (OCCT) is too large a package to install for the tests: the case
// runs where its command line is present.
TEST_F(PeerTest, FreeCadAgreesOnVolumeAndArea) {
  if (!HasProgram("freecadcmd")) GTEST_SKIP() << "freecadcmd is not installed: FreeCAD is not a test dependency";
  const std::vector<PeerCase> cases = Cases();
  testsupport::TempDir dir;
  std::ostringstream script;
  // Seventeen significant digits carry a double through text unchanged.
  script.precision(17);
  // The script defines a helper that turns a list of faces into a Part solid. Each polygon repeats
  // its first point at the end to close the wire.
  script << "import Part\nout = open('" << dir.File("results.txt") << "', 'w')\n"
         << "def solid(faces):\n"
         << "    shell = Part.Shell([Part.Face(Part.makePolygon([tuple(p) for p in f] + [tuple(f[0])])) for f in faces])\n"
         << "    return Part.Solid(shell)\n";
  // Commas after the last element are valid in Python lists, so no separator logic is needed.
  const auto list = [&](const std::vector<std::vector<V3>>& faces) {
    script << "[";
    for (const auto& f : faces) {
      script << "[";
      for (const V3& p : f) script << "(" << p.x << "," << p.y << "," << p.z << "),";
      script << "],";
    }
    script << "]";
  };
  // Each case appends one line, volume then area, in the order of cases; the reading loop below
  // relies on that order.
  for (const PeerCase& c : cases) {
    script << "r = solid(";
    list(c.a);
    script << ")." << c.freecad << "(solid(";
    list(c.b);
    script << "))\nout.write('%.17g %.17g\\n' % (r.Volume, r.Area))\n";
  }
  script << "out.close()\n";
  const std::string path = dir.Write("peer.py", script.str());
  ASSERT_EQ(std::system(("freecadcmd '" + path + "' >/dev/null 2>&1").c_str()), 0);
  std::ifstream results(dir.File("results.txt"));
  for (const PeerCase& c : cases) {
    double volume = 0.0, area = 0.0;
    // Stops at the first line that cannot be read, as the numbers after it could no longer be
    // matched to their cases.
    ASSERT_TRUE(results >> volume >> area) << c.name;
    ExpectNearRelative(c.volume, volume, kFreeCadTolerance, c.name + " " + c.freecad + " volume");
    ExpectNearRelative(c.area, area, kFreeCadTolerance, c.name + " " + c.freecad + " area");
  }
}

}  // namespace
}  // namespace solidtest
