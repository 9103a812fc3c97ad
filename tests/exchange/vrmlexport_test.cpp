// The VRML 1.0 and 2.0 exports: header, lights, materials, line and face
// sets, texts, anchors and the selection, the key-frame animation's
// interpolators, with every file read by view3dscene's tovrmlx3d where it
// is installed (it exits 0 on errors: its standard error must stay empty).
// The drawing, its marks and its light table are left as they were.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/inifile.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "exchange/export.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "view/symbolfixture.h"

namespace {

// Draws a few entities into a fresh document, exports it as VRML 1.0 or 2.0 and searches the
// resulting text for exact fragments, spacing and digits included. The fixture's Vrml1 and Vrml2
// do the export, read the file back and, where tovrmlx3d is installed, also demand that it has
// nothing to complain about. Settings that shape the output, such as the coordinate system, the
// selection option and the ini values, are changed before the export they should affect. Several
// tests then look at the document again, because an export may add pieces of its own while it runs
// but has to leave entities, flags and lights as it found them.
PointRecord P(double x, double y, double z = 0) { return PointRecord{x, y, z, 0, 0}; }

// The shell's command -v exits with 0 only if the tool is on the path. Without it the peer check
// is skipped and the text comparisons still run.
bool HaveTovrmlx3d() { return std::system("command -v tovrmlx3d >/dev/null 2>&1") == 0; }

// tovrmlx3d's complaints about a file ("" when it reads it cleanly).
std::string PeerComplaints(const std::string& path) {
  // The order of the redirections matters: standard error is first sent to the pipe, and only then
  // is standard output thrown away. The other way round both would go to /dev/null and each file
  // would seem to read without complaint.
  const std::string command = "timeout 120 tovrmlx3d '" + path + "' 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  // A failure to start the tool is returned as text, so it fails the comparison with "" and cannot
  // pass for a file without complaints.
  if (!pipe) return "could not run tovrmlx3d";
  std::string out;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Fixture with a new application, temporary directory and document for each test. It starts
// right-handed with a drawing unit of 1, the state that the expected numbers assume; a test for a
// left-hand system sets m_nCoordSystem to -1 itself.
class VrmlExportTest : public ::testing::Test {
 protected:
  VrmlExportTest() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    scoped.app.m_nCoordSystem = 1;
  }
  // Returns the index of the new entity, which is the last in the document. Keyframes and the
  // Entity_ names in the file use this same index. The points must fit into a PointWorkBuffer, as
  // the copy does not check their number.
  std::int32_t Add(unsigned type, std::vector<PointRecord> points, std::int32_t color = 0x020000FF,
                   const std::string& text = {}) {
    PointWorkBuffer buffer;
    std::copy(points.begin(), points.end(), buffer.data());
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, color);
    return doc.GetEntityCount() - 1;
  }
  // Leaves the file's place in path and returns its text. A second call with the same name
  // overwrites the first file, so tests that compare two exports either keep the returned string
  // or pass names of their own.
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
  // The search goes on one character after each hit, so overlapping matches count too: "AA" occurs
  // twice in "AAA".
  static int Occurrences(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  }

  // A keyframe holding the entities with their matrices.
  void AddKeyframe(std::int32_t frame, const std::vector<std::pair<std::int32_t, std::vector<double>>>& keys) {
    // The reference into the frames is used only until this helper returns; a later emplace_back
    // may move the elements.
    Keyframe& k = doc.m_animationKeys.frames.emplace_back();
    k.frame = frame;
    ASSERT_TRUE(k.AllocateKeys(static_cast<std::int32_t>(keys.size())));
    const KeySlots slots(k);
    for (std::size_t i = 0; i < keys.size(); ++i) {
      slots.Key(static_cast<int>(i)) = keys[i].first;
      CopyMatrix4(keys[i].second.data(), slots.Matrix(static_cast<int>(i)));
    }
  }
  static std::vector<double> Moved(double x, double y, double z) {
    std::vector<double> m(16);
    TranslationMatrix4(Vector3{x, y, z}, m.data());
    return m;
  }
  static std::vector<double> Turned(double ax, double ay, double az, double angle) {
    std::vector<double> m(16);
    TurnMatrix(ax, ay, az, angle, m.data());
    return m;
  }

  // Members are built in this order and destroyed in reverse, so the document comes after the
  // application and is gone before it.
  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
  std::string path;
};

TEST_F(VrmlExportTest, AnEmptyDrawingHasTheHeaderAndTheFirstLightOnly) {
  LightRecord before{};
  ASSERT_TRUE(doc.GetLight(0, before));
  // The first light is switched off and set to intensity 0, yet the file has to show it with 0.6:
  // the export writes it lit without storing that in the table, as the check of the light after
  // the export confirms.
  before.on = 0;
  before.intensity = 0.0f;
  doc.SetLight(0, before);
  const std::string text = Vrml1();
  // rfind with position 0 can match only at the very start, so this tests how the file begins.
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
  // In VRML 1.0 a transform acts on the nodes that follow it. The mirror therefore has to come
  // before the lights, or they would keep their unmirrored direction.
  scoped.app.m_nCoordSystem = -1;
  const std::string text = Vrml1();
  const std::size_t mirror = text.find("MatrixTransform { \n matrix 1.00000 0.00000 0.00000 0.00000\n"
                                       "0.00000 1.00000 0.00000 0.00000\n0.00000 0.00000 -1.00000 0.00000\n");
  ASSERT_NE(mirror, std::string::npos) << text;
  EXPECT_LT(mirror, text.find("DirectionalLight"));
}

TEST_F(VrmlExportTest, LinesAndPlanesBecomeLineAndFaceSets) {
  std::vector<PointRecord> line;
  // Ten points are one more than a row of the index list takes: 0 to 8 fill the first row and 9
  // goes on the next.
  for (int i = 0; i < 10; ++i) line.push_back(P(i, i % 2));
  Add(kEntVector, line, 0x02000000);
  Add(kEntPlane, {P(0, 0, 1), P(4, 0, 1), P(4, 4, 1), P(0, 4, 1), P(0, 0, 1)});
  const std::string text = Vrml1();
  EXPECT_NE(text.find("Material  { \n diffuseColor 0.5020 0.5020 0.5020\n}\n"), std::string::npos)
      << "black is written grey";
  EXPECT_NE(text.find("IndexedLineSet {\n coordIndex[0,1,2,3,4,5,6,7,8,\n9,]\n}\n"), std::string::npos) << text;
  EXPECT_NE(text.find("Coordinate3 { \n point [0.00000 0.00000 1.00000,\n4.00000 0.00000 1.00000,\n"), std::string::npos);
  // The plane's fifth point repeats its first, so indices 1 to 4 name each corner once and index 0
  // is left out. The second set runs through the same corners backwards, which gives the face for
  // the other side.
  EXPECT_NE(text.find("IndexedFaceSet {\n coordIndex[1,2,3,4,-1,]\n}\nIndexedFaceSet {\n coordIndex[4,3,2,1,-1,]\n}\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find(" ambientColor "), std::string::npos);
  // With DoublePlane at 0 the reversed set is dropped and one face set remains.
  WriteIniInt(CurrentIniTarget(), "Vrml Setting", "DoublePlane", 0);
  const std::string once = Vrml1();
  EXPECT_EQ(Occurrences(once, "IndexedFaceSet"), 1);
}

TEST_F(VrmlExportTest, GridCellsWithCoincidingCornersAreTriangles) {
  PointWorkBuffer buffer;
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, buffer.data(), 2, std::string(), 0), 1);
  Add(kEntGridRow, {P(0, 0), P(1, 0), P(2, 0)});
  // The points are numbered through both rows, 0 to 2 and 3 to 5. Points 3 and 4 coincide, so the
  // first cell, with corners 0, 1, 4 and 3, shrinks to the triangle 0, 1, 4, while the second
  // keeps its four corners 1, 2, 5, 4.
  Add(kEntGridRow, {P(0, 1), P(0, 1), P(2, 1)});
  WriteIniInt(CurrentIniTarget(), "Vrml Setting", "DoublePlane", 0);
  const std::string text = Vrml1();
  EXPECT_NE(text.find("coordIndex[0,1,4,-1, \n1,2,5,4,-1, \n]\n}\n"), std::string::npos) << text;
}

TEST_F(VrmlExportTest, TextsKeepTheirCodesAndEscapeWhatEndsAString) {
  // One string for four cases: the degree sign becomes the code %%d, quotes and the backslash get
  // a backslash in front, and the control character 1 disappears. The width of 30 is the distance
  // between the first two points.
  Add(kEntText3D, {P(0, 0), P(30, 0), P(0, 5), P(30, 5)}, 0x020000FF, std::string("45\xB0 \"q\" a\\b\x01"));
  const std::string text = Vrml1();
  EXPECT_NE(text.find("AsciiText  { \n string \"45%%d \\\"q\\\" a\\\\b\"\n width 30.00000\n}\n"), std::string::npos)
      << text;
  // The text box is 5 high and the font size comes out as 7.7, which is 1.54 times that.
  EXPECT_NE(text.find("FontStyle  { \n size 7.70000\n}\n"), std::string::npos);
  EXPECT_NE(text.find("Separator {\n"), std::string::npos);
}

TEST_F(VrmlExportTest, AnchoredEntitiesGoInsideTheirAnchorWhateverTheSelection) {
  const std::int32_t a = Add(kEntVector, {P(0, 0), P(1, 0)});
  const std::int32_t b = Add(kEntVector, {P(0, 2), P(1, 2)});
  Add(kEntVector, {P(0, 4), P(1, 4)});
  // Group 5 ties the first line to the anchor pushed below. That line is not selected, the second
  // is selected but in no group, and the third is neither, so each shows one rule. Their y values
  // 0, 2 and 4 identify them in the file.
  doc.SetEntityGroup(a, 5);
  doc.m_vrmlAnchors.push_back({"http://example.org/a\"b", "the first", 0, 5});
  doc.SetEntityFlags(b, kMarkSelected);
  scoped.app.m_exchange.exportSelectedOnly = true;
  const std::string text = Vrml1();
  scoped.app.m_exchange.exportSelectedOnly = false;
  const std::size_t anchor = text.find("WWWAnchor {\n  name \"http://example.org/a\\\"b\" \n description \"the first\" \n");
  ASSERT_NE(anchor, std::string::npos) << text;
  const std::size_t end = text.find("} #end of WWWAnchor");
  // The anchored line must lie between the opening of the anchor and its closing comment, and the
  // selected one after it.
  EXPECT_LT(anchor, text.find("0.00000 0.00000 0.00000"));
  EXPECT_LT(text.find("0.00000 0.00000 0.00000"), end);
  EXPECT_GT(text.find("0.00000 2.00000 0.00000"), end);
  EXPECT_EQ(text.find("0.00000 4.00000 0.00000"), std::string::npos) << "not selected";
}

TEST_F(VrmlExportTest, ACancelLeavesTheOldFile) {
  // Progress is not polled for each entity, so the drawing needs enough of them for a third poll
  // to happen.
  for (int i = 0; i < 3000; ++i) Add(kEntVector, {P(i, 0), P(i, 1)});
  const std::string old = dir.Write("old.wrl", "the old world");
  CHVExport e(&doc);
  int polls = 0;
  // The first two polls let the export run and the third stops it. An export that is stopped
  // returns 0 and must not have touched the file already there.
  e.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(e.ExportVrml1File(old), 0);
  EXPECT_EQ(testsupport::ReadFile(old), "the old world");
  EXPECT_EQ(doc.GetEntityCount(), 3000);
}

TEST_F(VrmlExportTest, Vrml2OfAnEmptyDrawingHasItsFixedLightsAndTheFirstLight) {
  const std::string text = Vrml2();
  EXPECT_EQ(text.rfind("#VRML V2.0 utf8\n#  WorldInfo {\n", 0), 0u);
  // Eight lights are fixed and the ninth is the first of the drawing's light table.
  EXPECT_EQ(Occurrences(text, "  DirectionalLight {\n"), 9);
  EXPECT_NE(text.find("    direction        -1.000 1.000 -1.000\n"), std::string::npos);
  // An empty drawing has nothing to place and nothing that moves, so neither a Transform nor a
  // TimeSensor may appear.
  EXPECT_EQ(text.find("Transform"), std::string::npos);
  EXPECT_EQ(text.find("TimeSensor"), std::string::npos);
}

TEST_F(VrmlExportTest, Vrml2LinesAndPlanesAreShapesOfTheirOwn) {
  Add(kEntVector, {P(0, 0), P(25.4, 0), P(25.4, 10, 3)});
  Add(kEntPlane, {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)}, 0x02000000);
  const std::int32_t kept = Add(kEntVector, {P(5, 5), P(6, 6)});
  doc.SetEntityFlags(kept, kMarkSelected);
  const std::string text = Vrml2();
  // Unlike the VRML 1.0 file, this one holds a tenth of the drawing's values: 25.4, 10 and 3
  // become 2.54, 1 and 0.3.
  EXPECT_NE(text.find("              2.54000 0.00000 0.00000,\n              2.54000 1.00000 0.30000\n"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("          coordIndex [\n             0, 1, 2]\n"), std::string::npos);
  EXPECT_NE(text.find("          ccw FALSE\n"), std::string::npos);
  // The closing fifth point is dropped here, so the plane's indices run from 0 to 3.
  EXPECT_NE(text.find("          coordIndex [\n             0, 1, 2, 3]\n"), std::string::npos);
  EXPECT_NE(text.find("diffuseColor 0.502 0.502 0.502"), std::string::npos);
  EXPECT_EQ(doc.GetEntityFlags(kept), kMarkSelected) << "marks and selection stay as they were";
  EXPECT_EQ(doc.GetEntityFlags(0), 0);
  // No mirror matrix is used in this format: the sign of z is turned in each point, so 0.3 becomes
  // -0.3.
  scoped.app.m_nCoordSystem = -1;
  EXPECT_NE(Vrml2().find("2.54000 1.00000 -0.30000\n"), std::string::npos) << "a left-hand system turns z over";
}

TEST_F(VrmlExportTest, Vrml2WritesATextAsItsLinesInOneNamedTransform) {
  Add(kEntVector, {P(0, 0), P(1, 0)});
  Add(kEntText3D, {P(0, 0), P(40, 0), P(0, 8), P(40, 8)}, 0x020000FF, "HI");
  const std::string text = Vrml2();
  ASSERT_EQ(Occurrences(text, "  DEF Entity_1 Transform {\n"), 1) << text;
  // This pattern has two spaces before Transform and so does not match the named line, where only
  // one stands between the name and the word. It counts the transforms of the plain line and of
  // the text's strokes.
  EXPECT_GT(Occurrences(text, "  Transform {\n"), 2);
  EXPECT_EQ(text.find("AsciiText"), std::string::npos);
  // The text is taken apart into temporary entities during the export, which have to be removed
  // again.
  EXPECT_EQ(doc.GetEntityCount(), 2) << "the pieces are gone again";
}

TEST_F(VrmlExportTest, Vrml2NestedPiecesAreWrittenOnce) {
  Add(kEntText3D, {P(0, 0), P(40, 0), P(0, 8), P(40, 8)}, 0x020000FF, "HI");
  // The text alone gives the expected number of line sets. The same text inside a symbol must give
  // exactly as many; more would mean that pieces of the inner text were also written at the outer
  // level.
  const int textLines = Occurrences(Vrml2("text.wrl"), "IndexedLineSet");
  ASSERT_GT(textLines, 0);
  // Starts from an empty document, so that the second export holds the symbol alone and its counts
  // can be compared.
  doc.ResetDocument();
  symboltest::BlockBuilder block({symboltest::P(0, 0), symboltest::P(10, 0)});
  block.Add(symboltest::Record(kEntText3D), {P(0, 0), P(40, 0), P(0, 8), P(40, 8)}, "HI");
  block.Register(doc, "word.hvd");
  std::vector<PointRecord> insert = symboltest::InsertPoints({P(0, 0), P(10, 0)});
  ASSERT_EQ(doc.AddEntity(kEntSymbol, insert.data(), 6, "word.hvd", 0), 1);
  const std::string text = Vrml2("symbol.wrl");
  EXPECT_EQ(Occurrences(text, "IndexedLineSet"), textLines) << text;
  // Both levels get a named transform, the symbol itself and the text taken out of it, while their
  // strokes are unnamed.
  EXPECT_EQ(Occurrences(text, "  DEF Entity_"), 2) << "the symbol and its text";
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

TEST_F(VrmlExportTest, Vrml2KeyframesWithoutAMovingEntityWriteNoAnimation) {
  Add(kEntVector, {P(0, 0), P(1, 0)});
  Add(kEntVector, {P(0, 1), P(1, 1)});
  // Each line is held by one keyframe only and so has no second pose. Keyframes alone are not
  // enough for a TimeSensor; both lines are written as still ones in unnamed transforms.
  AddKeyframe(0, {{0, Moved(0, 0, 0)}});
  AddKeyframe(10, {{1, Moved(5, 0, 0)}});
  const std::string text = Vrml2();
  EXPECT_EQ(text.find("TimeSensor"), std::string::npos);
  EXPECT_EQ(text.find("Interpolator"), std::string::npos);
  EXPECT_EQ(Occurrences(text, "  Transform {\n"), 2);
}

// A still line, and a line, a plane, a hatch and a symbol that the
// keyframes move: the moving ones come after the still one, in their pose
// at the first keyframe, each with its interpolators and routes.
TEST_F(VrmlExportTest, Vrml2MovingEntitiesGetInterpolatorsFedByOneTimeSensor) {
  const std::string hatchFile = dir.Write("HVHATCH.SYS", "LINES0\n1,0\n0, 0,0, 0,2\n");
  // The hatch below refers to its pattern by name, so the table has to be loaded before the export
  // divides the hatch into lines.
  scoped.frame.m_patternTables.LoadHatchFile(hatchFile);
  const std::int32_t still = Add(kEntVector, {P(0, 50), P(1, 50)});
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(10, 0)});
  const std::int32_t plane = Add(kEntPlane, {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)});
  PointWorkBuffer square;
  const PointRecord corners[5] = {P(0, 0), P(10, 0), P(10, 10), P(0, 10), P(0, 0)};
  std::copy(corners, corners + 5, square.data());
  ASSERT_EQ(doc.AddEntity(kEntHatch, square.data(), 5, "LINES0", 1), 1);
  const std::int32_t hatch = doc.GetEntityCount() - 1;
  symboltest::BlockBuilder block({symboltest::P(0, 0), symboltest::P(10, 0)});
  block.Add(symboltest::Record(kEntVector), {P(0, 0), P(10, 0)});
  block.Add(symboltest::Record(kEntVector), {P(0, 0), P(0, 10)});
  block.Register(doc, "corner.hvd");
  std::vector<PointRecord> insert = symboltest::InsertPoints({P(0, 0), P(10, 0)});
  ASSERT_EQ(doc.AddEntity(kEntSymbol, insert.data(), 6, "corner.hvd", 0), 1);
  const std::int32_t symbol = doc.GetEntityCount() - 1;
  // Only the still line is marked, so the end of the test can tell a kept selection from one that
  // was cleared or spread to the moving entities.
  doc.SetEntityFlags(still, kMarkSelected);
  const std::int32_t count = doc.GetEntityCount();

  constexpr double kQuarter = 1.5707963267948966;
  const std::vector<std::int32_t> moving = {line, plane, hatch, symbol};
  std::vector<std::pair<std::int32_t, std::vector<double>>> first, last;
  for (std::int32_t e : moving) {
    first.push_back({e, Moved(10, 0, 0)});
    std::vector<double> turned = Turned(0, 0, 1, kQuarter);
    // Element 3 is the x translation: the last pose turns by a quarter about the origin and then
    // moves by 10, while the first pose only moves by 10.
    turned[3] = 10.0;
    last.push_back({e, turned});
  }
  AddKeyframe(0, first);
  AddKeyframe(20, last);

  const std::string text = Vrml2();
  // The keyframes lie at 0 and 20, and 20 frames at 20 a second give a cycle of 1 second. One
  // sensor serves all four moving entities.
  EXPECT_EQ(Occurrences(text, "DEF TimeSource TimeSensor {\n        loop TRUE\n        cycleInterval 1.000\n"), 1)
      << text;
  const std::size_t sensor = text.find("TimeSource TimeSensor");
  EXPECT_LT(text.find("              0.00000 5.00000 0.00000,\n"), sensor) << "the still line first";
  for (std::int32_t e : moving) {
    const std::string n = std::to_string(e);
    SCOPED_TRACE(n);
    const std::size_t at = text.find("  DEF Entity_" + n + " Transform {\n");
    ASSERT_NE(at, std::string::npos);
    EXPECT_GT(at, sensor);
    // Going from the first pose to the last means taking off the move by 10, turning, and moving
    // by 10 again. Turning (-10, 0, 0) by a quarter gives (0, -10, 0), plus (10, 0, 0) is (10,
    // -10, 0), and a tenth of that is (1, -1, 0).
    EXPECT_NE(text.find("      DEF Position_" + n + " PositionInterpolator {\n        key [\n"
                        "          0.000, 1.000,           ]\n        keyValue [\n"
                        "          0.000000 0.000000 0.000000,\n          1.000000 -1.000000 0.000000,\n"
                        "          ]\n        }\n\n"),
              std::string::npos)
        << "the turn is about the origin: the translation takes the first pose's (10, 0, 0) with it";
    // The rest key has angle 0, so its axis along x is only a placeholder; the second key is the
    // quarter turn about z.
    EXPECT_NE(text.find("      DEF Rotation_" + n + " OrientationInterpolator {\n        key [\n"
                        "          0.000, 1.000,           ]\n        keyValue [\n"
                        "          1.000000 0.000000 0.000000 0.000000,\n"
                        "          0.000000 0.000000 1.000000 1.570796,\n"),
              std::string::npos);
    EXPECT_NE(text.find("      DEF Scale_" + n + " PositionInterpolator {\n"), std::string::npos);
    // Each entity's own node must be closed before its routes. The three lines from the sensor
    // drive the interpolators, and the other three pass their values on to the fields of the
    // transform.
    const std::string routes = "      ]\n    }\n"
                               "  ROUTE TimeSource.fraction_changed TO Position_" + n + ".set_fraction\n"
                               "  ROUTE TimeSource.fraction_changed TO Rotation_" + n + ".set_fraction\n"
                               "  ROUTE TimeSource.fraction_changed TO Scale_" + n + ".set_fraction\n"
                               "  ROUTE Position_" + n + ".value_changed TO Entity_" + n + ".translation\n"
                               "  ROUTE Rotation_" + n + ".value_changed TO Entity_" + n + ".rotation\n"
                               "  ROUTE Scale_" + n + ".value_changed TO Entity_" + n + ".scale\n";
    EXPECT_EQ(Occurrences(text, routes), 1);
  }
  // The points are stored in the first pose, because the keys start from there: x from 0 to 10,
  // moved by 10, is 10 to 20 and is written as 1 to 2.
  EXPECT_NE(text.find("              1.00000 0.00000 0.00000,\n              2.00000 0.00000 0.00000\n"),
            std::string::npos)
      << "the line in its first pose, moved by 10";
  EXPECT_EQ(doc.GetEntityCount(), count) << "the pieces are gone";
  EXPECT_EQ(doc.GetEntityFlags(still), kMarkSelected) << "marks and selection stay as they were";
  for (std::int32_t e : moving) EXPECT_EQ(doc.GetEntityFlags(e), 0) << e;
}

TEST_F(VrmlExportTest, Vrml2KeysOfALeftHandSystemAreMirroredAsItsPoints) {
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(0, 10)});
  AddKeyframe(0, {{line, Moved(0, 0, 0)}});
  std::vector<double> lifted = Turned(1, 0, 0, 1.5707963267948966);
  // Element 11 is the z translation, so the line is turned about x and lifted by 20, which is
  // written as 2.
  lifted[11] = 20.0;
  AddKeyframe(10, {{line, lifted}});
  const std::string right = Vrml2("right.wrl");
  EXPECT_NE(right.find("          0.000000 0.000000 0.000000,\n          0.000000 0.000000 2.000000,\n"),
            std::string::npos)
      << right;
  EXPECT_NE(right.find("          1.000000 0.000000 0.000000 1.570796,\n"), std::string::npos);
  scoped.app.m_nCoordSystem = -1;
  const std::string left = Vrml2("left.wrl");
  EXPECT_NE(left.find("          0.000000 0.000000 0.000000,\n          0.000000 0.000000 -2.000000,\n"),
            std::string::npos)
      << left;
  // Mirroring z turns the direction of a rotation about x around. The angle stays positive and the
  // axis becomes -x; a turn about z would stay as it is.
  EXPECT_NE(left.find("          -1.000000 0.000000 0.000000 1.570796,\n"), std::string::npos)
      << "y onto z turns y onto -z in the mirrored file";
}

TEST_F(VrmlExportTest, Vrml2ThroughItsCommandTakesTheFileFromTheCommandText) {
  constexpr std::uint16_t kAnimationExportVrml = 10642;
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(10, 0)});
  AddKeyframe(0, {{line, Moved(0, 0, 0)}});
  AddKeyframe(40, {{line, Moved(0, 30, 0)}});
  // The name has no extension, and the command must add .WRL to it, which is why the file is read
  // back under that name.
  const std::string name = dir.File("Plan");
  doc.SetCommandText(name);
  EXPECT_EQ(doc.DispatchCommand(kAnimationExportVrml, 0), 1);
  const std::string text = testsupport::ReadFile(name + ".WRL");
  // Frames 0 to 40 at 20 a second give 2 seconds, and the move by 30 is written as 3.
  EXPECT_NE(text.find("        cycleInterval 2.000\n"), std::string::npos) << text;
  EXPECT_NE(text.find("          0.000000 3.000000 0.000000,\n"), std::string::npos);
  if (HaveTovrmlx3d()) {
    EXPECT_EQ(PeerComplaints(name + ".WRL"), "");
  }
}

TEST_F(VrmlExportTest, Vrml2ACancelAmongTheMovingEntitiesLeavesTheOldFile) {
  constexpr int kLines = 3000;
  std::vector<std::pair<std::int32_t, std::vector<double>>> first, last;
  for (int i = 0; i < kLines; ++i) {
    const std::int32_t e = Add(kEntVector, {P(i, 0), P(i, 1)});
    // Each line has a key in both keyframes with different poses, so all of them count as moving.
    first.push_back({e, Moved(0, 0, 0)});
    last.push_back({e, Moved(0, 5, 0)});
  }
  AddKeyframe(0, first);
  AddKeyframe(10, last);
  const std::string old = dir.Write("old.wrl", "the old world");
  CHVExport e(&doc);
  // The still pass has nothing to write: the polls past its share come
  // from the moving entities.
  const int stillPolls = kLines / static_cast<int>(ExchangeProgress::kCallsPerClock);
  int polls = 0;
  // The threshold lies two polls beyond the share of the still pass, which goes over the lines
  // without writing them, so the stop falls among the moving entities.
  e.progress.breakCheck = [&] { return ++polls > stillPolls + 2; };
  EXPECT_EQ(e.ExportVrml2File(old), 0);
  // Shows that the export really got that far: a return of 0 alone could also come from an earlier
  // failure.
  EXPECT_GT(polls, stillPolls + 2);
  EXPECT_EQ(testsupport::ReadFile(old), "the old world");
  EXPECT_EQ(doc.GetEntityCount(), kLines);
}

}  // namespace
