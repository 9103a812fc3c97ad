// The VRML 1.0 export: header, lights, materials, line and face sets,
// texts, anchors and the selection, with every file read by view3dscene's
// tovrmlx3d where it is installed (it exits 0 on errors: its standard
// error must stay empty). The drawing and its light table are left as they
// were.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/inifile.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

PointRecord P(double x, double y, double z = 0) { return PointRecord{x, y, z, 0, 0}; }

bool HaveTovrmlx3d() { return std::system("command -v tovrmlx3d >/dev/null 2>&1") == 0; }

// tovrmlx3d's complaints about a file ("" when it reads it cleanly).
std::string PeerComplaints(const std::string& path) {
  const std::string command = "timeout 120 tovrmlx3d '" + path + "' 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "could not run tovrmlx3d";
  std::string out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class VrmlExportTest : public ::testing::Test {
 protected:
  VrmlExportTest() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    scoped.app.m_nCoordSystem = 1;
  }
  std::int32_t Add(unsigned type, std::vector<PointRecord> points, std::int32_t color = 0x020000FF,
                   const std::string& text = {}) {
    PointWorkBuffer buffer;
    std::copy(points.begin(), points.end(), buffer.data());
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, color);
    return doc.GetEntityCount() - 1;
  }
  std::string Vrml2(const std::string& name = "out2.wrl") {
    CHVExport e(&doc);
    path = dir.File(name);
    EXPECT_EQ(e.ExportVrml2File(path), 1) << e.LastError();
    const std::string text = testsupport::ReadFile(path);
    if (HaveTovrmlx3d()) {
      EXPECT_EQ(PeerComplaints(path), "") << text;
    }
    return text;
  }
  std::string Vrml1(const std::string& name = "out.wrl") {
    CHVExport e(&doc);
    path = dir.File(name);
    EXPECT_EQ(e.ExportVrml1File(path), 1) << e.LastError();
    const std::string text = testsupport::ReadFile(path);
    if (HaveTovrmlx3d()) {
      EXPECT_EQ(PeerComplaints(path), "") << text;
    }
    return text;
  }
  static int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
  std::string path;
};

TEST_F(VrmlExportTest, AnEmptyDrawingHasTheHeaderAndTheFirstLightOnly) {
  LightRecord before{};
  ASSERT_TRUE(doc.GetLight(0, before));
  before.on = 0;
  before.intensity = 0.0f;
  doc.SetLight(0, before);
  const std::string text = Vrml1();
  EXPECT_EQ(text.rfind("#VRML V1.0 ascii\nDEF Title Info {\n\t string \"", 0), 0u);
  EXPECT_EQ(Occurrences(text, "DirectionalLight {"), 1);
  EXPECT_NE(text.find("intensity \t 0.60000\n"), std::string::npos);
  const std::string end = "}\nShapeHints {\n shapeType UNKNOWN_SHAPE_TYPE\n}\n";
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
  EXPECT_EQ(text.find("MatrixTransform"), std::string::npos) << "a right-hand system needs no mirror";
  LightRecord after{};
  doc.GetLight(0, after);
  EXPECT_EQ(after.on, 0) << "the light table is the drawing's, not the file's";
  EXPECT_EQ(after.intensity, 0.0f);
  EXPECT_FALSE(doc.IsModified());
}

TEST_F(VrmlExportTest, ALeftHandSystemMirrorsZBeforeTheLights) {
  scoped.app.m_nCoordSystem = -1;
  const std::string text = Vrml1();
  const std::size_t mirror = text.find("MatrixTransform { \n matrix 1.00000 0.00000 0.00000 0.00000\n"
                                       "0.00000 1.00000 0.00000 0.00000\n0.00000 0.00000 -1.00000 0.00000\n");
  ASSERT_NE(mirror, std::string::npos) << text;
  EXPECT_LT(mirror, text.find("DirectionalLight"));
}

TEST_F(VrmlExportTest, LinesAndPlanesBecomeLineAndFaceSets) {
  std::vector<PointRecord> line;
  for (int i = 0; i < 10; ++i) line.push_back(P(i, i % 2));
  Add(kEntVector, line, 0x02000000);
  Add(kEntPlane, {P(0, 0, 1), P(4, 0, 1), P(4, 4, 1), P(0, 4, 1), P(0, 0, 1)});
  const std::string text = Vrml1();
  EXPECT_NE(text.find("Material  { \n diffuseColor 0.5020 0.5020 0.5020\n}\n"), std::string::npos)
      << "black is written grey";
  EXPECT_NE(text.find("IndexedLineSet {\n coordIndex[0,1,2,3,4,5,6,7,8,\n9,]\n}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Coordinate3 { \n point [0.00000 0.00000 1.00000,\n4.00000 0.00000 1.00000,\n"), std::string::npos);
  EXPECT_NE(text.find("IndexedFaceSet {\n coordIndex[1,2,3,4,-1,]\n}\nIndexedFaceSet {\n coordIndex[4,3,2,1,-1,]\n}\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" ambientColor "), std::string::npos);
  WriteIniInt(CurrentIniTarget(), "Vrml Setting", "DoublePlane", 0);
  const std::string once = Vrml1();
  EXPECT_EQ(Occurrences(once, "IndexedFaceSet"), 1);
}

TEST_F(VrmlExportTest, GridCellsWithCoincidingCornersAreTriangles) {
  PointWorkBuffer buffer;
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, buffer.data(), 2, std::string(), 0), 1);
  Add(kEntGridRow, {P(0, 0), P(1, 0), P(2, 0)});
  Add(kEntGridRow, {P(0, 1), P(0, 1), P(2, 1)});
  WriteIniInt(CurrentIniTarget(), "Vrml Setting", "DoublePlane", 0);
  const std::string text = Vrml1();
  EXPECT_NE(text.find("coordIndex[0,1,4,-1, \n1,2,5,4,-1, \n]\n}\n"), std::string::npos) << text;
}

TEST_F(VrmlExportTest, TextsKeepTheirCodesAndEscapeWhatEndsAString) {
  Add(kEntText3D, {P(0, 0), P(30, 0), P(0, 5), P(30, 5)}, 0x020000FF, std::string("45\xB0 \"q\" a\\b\x01"));
  const std::string text = Vrml1();
  EXPECT_NE(text.find("AsciiText  { \n string \"45%%d \\\"q\\\" a\\\\b\"\n width 30.00000\n}\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("FontStyle  { \n size 7.70000\n}\n"), std::string::npos);
  EXPECT_NE(text.find("Separator {\n"), std::string::npos);
}

TEST_F(VrmlExportTest, AnchoredEntitiesGoInsideTheirAnchorWhateverTheSelection) {
  const std::int32_t a = Add(kEntVector, {P(0, 0), P(1, 0)});
  const std::int32_t b = Add(kEntVector, {P(0, 2), P(1, 2)});
  Add(kEntVector, {P(0, 4), P(1, 4)});
  doc.SetEntityGroup(a, 5);
  doc.m_vrmlAnchors.push_back({"http://example.org/a\"b", "the first", 0, 5});
  doc.SetEntityFlags(b, kMarkSelected);
  scoped.app.m_exchange.exportSelectedOnly = true;
  const std::string text = Vrml1();
  scoped.app.m_exchange.exportSelectedOnly = false;
  const std::size_t anchor = text.find("WWWAnchor {\n  name \"http://example.org/a\\\"b\" \n description \"the first\" \n");
  ASSERT_NE(anchor, std::string::npos) << text;
  const std::size_t end = text.find("} #end of WWWAnchor");
  EXPECT_LT(anchor, text.find("0.00000 0.00000 0.00000"));
  EXPECT_LT(text.find("0.00000 0.00000 0.00000"), end);
  EXPECT_GT(text.find("0.00000 2.00000 0.00000"), end);
  EXPECT_EQ(text.find("0.00000 4.00000 0.00000"), std::string::npos) << "not selected";
}

TEST_F(VrmlExportTest, ACancelLeavesTheOldFile) {
  for (int i = 0; i < 3000; ++i) Add(kEntVector, {P(i, 0), P(i, 1)});
  const std::string old = dir.Write("old.wrl", "the old world");
  CHVExport e(&doc);
  int polls = 0;
  e.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(e.ExportVrml1File(old), 0);
  EXPECT_EQ(testsupport::ReadFile(old), "the old world");
  EXPECT_EQ(doc.GetEntityCount(), 3000);
}

TEST_F(VrmlExportTest, Vrml2OfAnEmptyDrawingHasItsFixedLightsAndTheFirstLight) {
  const std::string text = Vrml2();
  EXPECT_EQ(text.rfind("#VRML V2.0 utf8\n#  WorldInfo {\n", 0), 0u);
  EXPECT_EQ(Occurrences(text, "  DirectionalLight {\n"), 9);
  EXPECT_NE(text.find("    direction        -1.000 1.000 -1.000\n"), std::string::npos);
  EXPECT_EQ(text.find("Transform"), std::string::npos);
  EXPECT_EQ(text.find("TimeSensor"), std::string::npos);
}

TEST_F(VrmlExportTest, Vrml2LinesAndPlanesAreShapesOfTheirOwn) {
  Add(kEntVector, {P(0, 0), P(25.4, 0), P(25.4, 10, 3)});
  Add(kEntPlane, {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)}, 0x02000000);
  const std::int32_t kept = Add(kEntVector, {P(5, 5), P(6, 6)});
  doc.SetEntityFlags(kept, kMarkSelected);
  const std::string text = Vrml2();
  EXPECT_NE(text.find("              2.54000 0.00000 0.00000,\n              2.54000 1.00000 0.30000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("          coordIndex [\n             0, 1, 2]\n"), std::string::npos);
  EXPECT_NE(text.find("          ccw FALSE\n"), std::string::npos);
  EXPECT_NE(text.find("          coordIndex [\n             0, 1, 2, 3]\n"), std::string::npos);
  EXPECT_NE(text.find("diffuseColor 0.502 0.502 0.502"), std::string::npos);
  EXPECT_EQ(doc.GetEntityFlags(kept), kMarkSelected) << "marks and selection stay as they were";
  EXPECT_EQ(doc.GetEntityFlags(0), 0);
  scoped.app.m_nCoordSystem = -1;
  EXPECT_NE(Vrml2().find("2.54000 1.00000 -0.30000\n"), std::string::npos) << "a left-hand system turns z over";
}

TEST_F(VrmlExportTest, Vrml2WritesATextAsItsLinesInOneNamedTransform) {
  Add(kEntVector, {P(0, 0), P(1, 0)});
  Add(kEntText3D, {P(0, 0), P(40, 0), P(0, 8), P(40, 8)}, 0x020000FF, "HI");
  const std::string text = Vrml2();
  ASSERT_EQ(Occurrences(text, "  DEF Entity_1 Transform {\n"), 1) << text;
  EXPECT_GT(Occurrences(text, "  Transform {\n"), 2);
  EXPECT_EQ(text.find("AsciiText"), std::string::npos);
  EXPECT_EQ(doc.GetEntityCount(), 2) << "the pieces are gone again";
}
}  // namespace
