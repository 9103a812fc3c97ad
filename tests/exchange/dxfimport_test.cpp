// DWG and DXF import into a drawing: the fixtures written by the ezdxf
// script, damaged files, blocks and inserts, and the rollback of a failure.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "exchange/dxfimport.h"
#include "exchange/import.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

namespace {

// The folder of this test folder's sources and the repository's root.
const std::filesystem::path kTestFolder = std::filesystem::path(HALV_TEST_DATA_DIR).parent_path();
const std::string kFixtures = (kTestFolder / "fixtures").string() + "/";
const std::string kDataFile = (kTestFolder.parent_path().parent_path() / "resources/files/adinit.dat").string();
constexpr double kTolerance = 1e-9;

std::int32_t AciToColorForTest(int number) { return AciToColor(number); }

class DxfImportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scoped.app.m_nCoordSystem = 1;  // z as it stands
    doc.m_dDrawingUnit = 1.0;
    scoped.app.m_defaultFont.faceName = "Liberation Sans";
  }

  int Import(const std::string& path) {
    CHVImport import(&doc);
    const int result = import.ImportDwgDxfFile(path, kDataFile);
    lastError = import.LastError();
    return result;
  }
  int ImportText(const std::string& text) {
    const std::string path = temp.File("drawing.dxf");
    std::ofstream(path, std::ios::binary) << text;
    return Import(path);
  }
  // The drawing's one entity before an import, selected.
  void AddSelectedLine() {
    std::vector<PointRecord> buffer(CHALVDoc::kCommandMaxPoints);
    buffer[0] = PointRecord{0, 0, 0, 0, 0};
    buffer[1] = PointRecord{1, 1, 0, 0, 0};
    ASSERT_EQ(doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 1), 1);
    doc.SetEntityFlags(0, kMarkSelected);
  }
  std::map<int, int> CountsByType() const {
    std::map<int, int> counts;
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) ++counts[static_cast<int>(doc.GetEntityType(i))];
    return counts;
  }
  std::vector<PointRecord> Points(std::int32_t entity) const {
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    doc.GetEntityPoints(entity, pts.data(), n);
    pts.resize(static_cast<std::size_t>(n));
    return pts;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir temp;
  CHALVDoc doc;
  std::string lastError;
};

// A small ASCII file of entities only (the form R12 writers make).
std::string EntitiesFile(const std::string& entities) {
  return "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

TEST_F(DxfImportTest, FixturesOfEveryFormImportTheSameKinds) {
  // The same drawing in four forms; the later releases write LWPOLYLINE,
  // ELLIPSE, MTEXT and SPLINE as well.
  struct Case {
    const char* file;
    bool later;
  };
  for (const Case& c : {Case{"r12.dxf", false}, Case{"r2000.dxf", true}, Case{"r2018.dxf", true},
                        Case{"r2000_binary.dxf", true}}) {
    SCOPED_TRACE(c.file);
    CHALVDoc fresh;
    CHVImport import(&fresh);
    ASSERT_EQ(import.ImportDwgDxfFile(kFixtures + c.file, kDataFile), 1) << import.LastError();
    std::map<int, int> counts;
    for (std::int32_t i = 0; i < fresh.GetEntityCount(); ++i) {
      ++counts[static_cast<int>(fresh.GetEntityType(i))];
      // No temporary kinds and no work marks are left.
      EXPECT_NE(fresh.GetEntityType(i), 101u);
      EXPECT_NE(fresh.GetEntityType(i), 103u);
      EXPECT_EQ(fresh.GetEntityFlags(i), 0);
    }
    EXPECT_EQ(counts[kEntPointMark], 1);
    EXPECT_EQ(counts[kEntText3D], c.later ? 3 : 1);  // the TEXT and two MTEXT lines
    // Circle and arc, and the polyline's half-circle bulge is wide: an outline.
    EXPECT_EQ(counts[kEntCircleArc], 2);
    // Vectors: a LINE, the BOX pieces (2 inserts of TWOBOX x 2 BOX x 2 lines
    // = 4, the 2x3 array x 2 = 12) and the polyline's straight run.
    EXPECT_GE(counts[kEntVector], 1 + 4 + 12);
    EXPECT_EQ(counts[kEntGridHeader], c.later ? 2 : 2);  // the mesh and the wide bend
    EXPECT_GE(counts[kEntPlane], 4);  // thick LINE, SOLID, 3DFACE, polyface
    if (c.later) {
      EXPECT_EQ(counts[kEntEllipse], 1);
      EXPECT_EQ(counts[kEntCurve], 1);
    }
  }
}

namespace {

// A LINE of the given layer and ends.
std::string Line(const std::string& layer, double x0, double y0, double x1, double y1) {
  std::ostringstream s;
  s << "0\nLINE\n8\n" << layer << "\n10\n" << x0 << "\n20\n" << y0 << "\n30\n0\n11\n" << x1 << "\n21\n" << y1
    << "\n31\n0\n";
  return s.str();
}

// A BLOCK definition of the given entities.
std::string Block(const std::string& name, int flags, const std::string& entities) {
  return "0\nBLOCK\n8\n0\n2\n" + name + "\n70\n" + std::to_string(flags) + "\n10\n0\n20\n0\n30\n0\n" + entities +
         "0\nENDBLK\n8\n0\n";
}

std::string Insert(const std::string& name, double x, double y, const std::string& more = {}) {
  std::ostringstream s;
  s << "0\nINSERT\n8\n0\n2\n" << name << "\n10\n" << x << "\n20\n" << y << "\n30\n0\n" << more;
  return s.str();
}

std::string WithBlocks(const std::string& blocks, const std::string& entities) {
  return "0\nSECTION\n2\nBLOCKS\n" + blocks + "0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" + entities +
         "0\nENDSEC\n0\nEOF\n";
}

}  // namespace

TEST_F(DxfImportTest, LinesKeepTheirPointsLayersAndColours) {
  ASSERT_EQ(ImportText("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n"
                       "0\nLAYER\n2\nA_LAYER_NAME_OF_20CH\n70\n0\n62\n1\n6\nDASHED\n"
                       "0\nLAYER\n2\nA_LAYER_NAME_OF_20CHX\n70\n0\n62\n3\n6\nCONTINUOUS\n"
                       "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n" +
                       Line("A_LAYER_NAME_OF_20CH", 1.25, 2, 3, 4) +
                       "0\nLINE\n8\nA_LAYER_NAME_OF_20CHX\n62\n5\n10\n0\n20\n0\n30\n7.5\n11\n1\n21\n1\n31\n0\n"
                       "0\nENDSEC\n0\nEOF\n"),
            1)
      << lastError;
  ASSERT_EQ(doc.GetEntityCount(), 2);
  // Names keep 20 characters: the two layers stay apart only as far as the
  // drawing's names go (the 21st character is cut).
  EXPECT_EQ(doc.GetLayerName(1), "A_LAYER_NAME_OF_20CH");
  EXPECT_EQ(doc.GetEntityLayer(0), 1);
  EXPECT_EQ(doc.GetEntityColor(0), AciToColorForTest(1));
  EXPECT_EQ(doc.GetEntityLineType(0), 1);  // DASHED
  EXPECT_EQ(doc.GetEntityColor(1), AciToColorForTest(5));
  const std::vector<PointRecord> first = Points(0);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_NEAR(first[0].x, 1.25, kTolerance);
  EXPECT_NEAR(first[1].y, 4.0, kTolerance);
  EXPECT_NEAR(Points(1)[0].z, 7.5, kTolerance);
}

TEST_F(DxfImportTest, CoordSystemMinusOneNegatesZ) {
  scoped.app.m_nCoordSystem = -1;
  ASSERT_EQ(ImportText(EntitiesFile("0\nLINE\n8\n0\n10\n0\n20\n0\n30\n2\n11\n1\n21\n0\n31\n-3\n")), 1);
  EXPECT_NEAR(Points(0)[0].z, -2.0, kTolerance);
  EXPECT_NEAR(Points(0)[1].z, 3.0, kTolerance);
}

TEST_F(DxfImportTest, SolidCornersAndThickLines) {
  ASSERT_EQ(ImportText(EntitiesFile(
                "0\nSOLID\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n0\n22\n1\n13\n1\n23\n1\n"
                "0\nTRACE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n0\n12\n1\n22\n1\n13\n0\n23\n1\n"
                "0\nLINE\n8\n0\n39\n2\n10\n0\n20\n0\n30\n0\n11\n4\n21\n0\n31\n0\n")),
            1)
      << lastError;
  ASSERT_EQ(doc.GetEntityCount(), 3);
  // A SOLID's corners A B C D become A B D C A; a TRACE keeps its order.
  const std::vector<PointRecord> solid = Points(0);
  ASSERT_EQ(solid.size(), 5u);
  EXPECT_EQ(solid[2].x, 1.0);
  EXPECT_EQ(solid[2].y, 1.0);
  EXPECT_EQ(solid[3].x, 0.0);
  const std::vector<PointRecord> trace = Points(1);
  EXPECT_EQ(trace[2].x, 1.0);
  EXPECT_EQ(trace[3].x, 0.0);
  // The thick LINE stands 2 units up its extrusion as a closed plane.
  EXPECT_EQ(doc.GetEntityType(2), static_cast<unsigned>(kEntPlane));
  const std::vector<PointRecord> wall = Points(2);
  ASSERT_EQ(wall.size(), 5u);
  EXPECT_NEAR(wall[2].z, 2.0, kTolerance);
  EXPECT_NEAR(wall[3].z, 2.0, kTolerance);
  EXPECT_EQ(wall[4].x, wall[0].x);
}

TEST_F(DxfImportTest, BulgedPolylinesAndLongOnes) {
  // A closed square of four vertices, each with bulge 1: four half circles.
  std::string square = "0\nPOLYLINE\n8\n0\n66\n1\n70\n1\n";
  for (auto [x, y] : {std::pair{0, 0}, std::pair{2, 0}, std::pair{2, 2}, std::pair{0, 2}})
    square += "0\nVERTEX\n8\n0\n10\n" + std::to_string(x) + "\n20\n" + std::to_string(y) + "\n42\n1\n";
  square += "0\nSEQEND\n8\n0\n";
  ASSERT_EQ(ImportText(EntitiesFile(square)), 1) << lastError;
  EXPECT_EQ(CountsByType(), (std::map<int, int>{{kEntCircleArc, 4}}));

  // Long ones: every 5000 points collected are written as a Vector, and the
  // next one starts at the last of them. The split had come one point early
  // (Vectors of 4999).
  const struct {
    int vertices;
    std::vector<std::int32_t> vectors;  // their point counts
  } cases[] = {{5000, {5000}}, {5001, {5000, 2}}, {6000, {5000, 1001}}, {9999, {5000, 5000}}, {10000, {5000, 5000, 2}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.vertices);
    CHALVDoc second;
    std::string longLine = "0\nLWPOLYLINE\n8\n0\n90\n" + std::to_string(c.vertices) + "\n70\n0\n";
    for (int i = 0; i < c.vertices; ++i) longLine += "10\n" + std::to_string(i) + "\n20\n0\n";
    const std::string path = temp.Write("long.dxf", EntitiesFile(longLine));
    CHVImport import(&second);
    ASSERT_EQ(import.ImportDwgDxfFile(path, kDataFile), 1) << import.LastError();
    ASSERT_EQ(second.GetEntityCount(), static_cast<std::int32_t>(c.vectors.size()));
    double next = 0.0;  // the x the next Vector starts at
    double unit = 0.0;   // the drawing's length of one file unit
    for (std::int32_t e = 0; e < second.GetEntityCount(); ++e) {
      std::vector<PointRecord> p(PointWorkBuffer::kCapacity);
      std::int32_t n = 0;
      second.GetEntityPoints(e, p.data(), n);
      EXPECT_EQ(n, c.vectors[static_cast<std::size_t>(e)]) << "Vector " << e;
      ASSERT_GT(n, 1);
      if (e == 0) unit = p[1].x;
      EXPECT_EQ(p[0].x, next) << "Vector " << e << " starts where the one before ended";
      next = p[static_cast<std::size_t>(n - 1)].x;
    }
    EXPECT_DOUBLE_EQ(next, (c.vertices - 1) * unit) << "the last vertex is kept";
  }
}

TEST_F(DxfImportTest, InsertArraysStepAlongTheInsertedFrame) {
  const std::string array = "70\n2\n71\n3\n44\n5\n45\n7\n50\n90\n";
  ASSERT_EQ(ImportText(WithBlocks(Block("B", 0, Line("0", 0, 0, 1, 0)), Insert("B", 10, 20, array))), 1) << lastError;
  ASSERT_EQ(doc.GetEntityCount(), 6);
  std::vector<std::pair<double, double>> starts;
  for (std::int32_t i = 0; i < 6; ++i) {
    const std::vector<PointRecord> p = Points(i);
    starts.emplace_back(p[0].x, p[0].y);
    // Each copy is turned by the insert's 90 degrees.
    EXPECT_NEAR(p[1].x - p[0].x, 0.0, kTolerance);
    EXPECT_NEAR(p[1].y - p[0].y, 1.0, kTolerance);
  }
  // Columns 5 apart in x and rows 7 apart in y, whatever the rotation.
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 2; ++c) {
      const auto want = std::pair{10.0 + 5.0 * c, 20.0 + 7.0 * r};
      EXPECT_NE(std::find_if(starts.begin(), starts.end(),
                             [&](const auto& s) {
                               return std::fabs(s.first - want.first) < 1e-9 && std::fabs(s.second - want.second) < 1e-9;
                             }),
                starts.end())
          << want.first << " " << want.second;
    }
}

TEST_F(DxfImportTest, AnonymousNestedAndSelfReachingBlocks) {
  // Anonymous blocks still found by their inserts; an insert of a block in
  // itself is cut; 40 levels of nesting stop at 30.
  std::string blocks = Block("*U1", 1, Line("0", 0, 0, 1, 0)) + Block("*U2", 1, Line("0", 0, 0, 2, 0)) +
                       Block("SELF", 0, Line("0", 0, 0, 3, 0) + Insert("SELF", 1, 1));
  for (int level = 0; level < 40; ++level) {
    const std::string inner = level == 0 ? Line("0", 0, 0, 4, 0) : Insert("N" + std::to_string(level - 1), 0, 1);
    blocks += Block("N" + std::to_string(level), 0, inner + Line("0", 0, 0, 5, 0));
  }
  ASSERT_EQ(ImportText(WithBlocks(blocks, Insert("*U1", 0, 0) + Insert("*U2", 0, 0) + Insert("SELF", 0, 0) +
                                              Insert("N39", 0, 0))),
            1)
      << lastError;
  // *U1, *U2, SELF once, and the 30 levels of N39 down to N10 with its
  // own line each (the level below is not reached).
  EXPECT_EQ(doc.GetEntityCount(), 1 + 1 + 1 + 30);
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) EXPECT_EQ(doc.GetEntityType(i), static_cast<unsigned>(kEntVector));
}

TEST_F(DxfImportTest, TextsWithCodesAndMtextLines) {
  ASSERT_EQ(ImportText(EntitiesFile("0\nTEXT\n8\n0\n10\n1\n20\n2\n30\n0\n40\n2.5\n1\n%%c25\n"
                                    "0\nMTEXT\n8\n0\n10\n0\n20\n10\n30\n0\n40\n2\n71\n7\n1\nAAA\\PBBB\n"
                                    "0\nTEXT\n8\n0\n10\n0\n20\n0\n30\n0\n40\n1\n1\n\n")),
            1)
      << lastError;
  ASSERT_EQ(doc.GetEntityCount(), 3);  // the empty TEXT adds nothing
  std::string text;
  doc.GetEntityTextCString(0, text);
  EXPECT_EQ(text.substr(0, 3), "\xD8" "25");
  const std::vector<PointRecord> box = Points(0);
  ASSERT_EQ(box.size(), 4u);
  EXPECT_NEAR(box[0].x, 1.0, kTolerance);
  EXPECT_NEAR(box[2].y - box[0].y, 2.5, kTolerance);
  EXPECT_GT(box[1].x, box[0].x);
  // Two paragraphs at height 2: insertion points 2.8 apart.
  EXPECT_NEAR(Points(1)[0].y - Points(2)[0].y, 2.8, kTolerance);
  doc.GetEntityTextCString(2, text);
  EXPECT_EQ(text.substr(0, 3), "BBB");
}

TEST_F(DxfImportTest, DamagedFilesChangeNothing) {
  // A drawing with an entity and a selection before the import.
  ASSERT_NO_FATAL_FAILURE(AddSelectedLine());
  const std::string layerName = doc.GetLayerName(1);
  const std::string good = EntitiesFile(Line("NEWLAYER", 0, 0, 1, 0) + Line("NEWLAYER", 0, 0, 2, 0));
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"cut file", good.substr(0, good.size() - 12), "not a valid DXF file (line"},
      {"bad value", EntitiesFile(Line("NEWLAYER", 0, 0, 1, 0) + "0\nLINE\n10\nx\n"), "bad number"},
      {"coordinate too large after scaling", EntitiesFile(Line("NEWLAYER", 0, 0, 1, 0) + Line("NEWLAYER", 0, 0, 1e308, 0)),
       "Entity 2 (Vector) has a point beyond ±1e15"},
      // Beyond the coordinates the drawing holds (before, it was taken and
      // the drawing saved from it opened empty).
      {"coordinate beyond the range", EntitiesFile(Line("NEWLAYER", 0, 0, 1, 0) + Line("NEWLAYER", 1e200, 0, 1, 0)),
       "Entity 2 (Vector) has a point beyond ±1e15"},
      {"binary cut", std::string("AutoCAD Binary DXF\r\n\x1a\0", 22) + std::string("\0\0SECTION", 9), "not a valid DXF file"},
      // Told from its first bytes, before the rest is read.
      {"zeros", std::string(100000, '\0'), "not a valid DXF file (line 1: bad group code)"},
  };
  doc.m_dDrawingUnit = 10.0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ImportText(c.text), 0);
    EXPECT_NE(lastError.find(c.message), std::string::npos) << lastError;
    EXPECT_EQ(doc.GetEntityCount(), 1);
    EXPECT_EQ(doc.GetEntityFlags(0), kMarkSelected);
    EXPECT_EQ(doc.GetLayerName(1), layerName);
  }
  // A file that does not exist, and a missing data file.
  CHVImport import(&doc);
  EXPECT_EQ(import.ImportDwgDxfFile(temp.File("none.dxf"), kDataFile), 0);
  EXPECT_FALSE(import.LastError().empty());
  EXPECT_EQ(import.ImportDwgDxfFile(kFixtures + "r12.dxf", temp.File("adinit.dat")), 0);
  EXPECT_EQ(import.LastError(), "Error opening file " + temp.File("adinit.dat") + ".\nCheck the path and try it again.");
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

TEST_F(DxfImportTest, AnImportThatAddsNothingKeepsTheLayerNames) {
  doc.SetLayerName(1, "MINE");
  ASSERT_EQ(ImportText("0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nTHEIRS\n70\n0\n62\n1\n"
                       "0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n0\nENDSEC\n0\nEOF\n"),
            1)
      << lastError;
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_EQ(doc.GetLayerName(1), "MINE");
}

TEST_F(DxfImportTest, CancelLeavesTheDrawingAsItWas) {
  CHVImport import(&doc);
  import.cancelRequested = true;
  EXPECT_EQ(import.ImportDwgDxfFile(kFixtures + "r2000.dxf", kDataFile), 0);
  EXPECT_TRUE(import.LastError().empty());
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_EQ(doc.GetLayerName(1), CHALVDoc().GetLayerName(1));
}

TEST_F(DxfImportTest, InsertsThatMultiplyPastTheLimitStopAsAFullDrawing) {
  // Every level inserts the one below twice: 2^25 copies of the line.
  std::string blocks = Block("L0", 0, Line("0", 0, 0, 1, 0));
  for (int level = 1; level <= 25; ++level) {
    const std::string below = "L" + std::to_string(level - 1);
    blocks += Block("L" + std::to_string(level), 0, Insert(below, 0, 0) + Insert(below, 1, 0));
  }
  const std::string path = temp.Write("many.dxf", WithBlocks(blocks, Insert("L25", 0, 0)));
  CHVImport import(&doc);
  import.maxEntities = 10000;
  EXPECT_EQ(import.ImportDwgDxfFile(path, kDataFile), 0);
  EXPECT_EQ(import.LastError(), "The drawing is full: no more entities can be added.");
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

// The entity over the drawing's room ends the import with the store's
// message, the rest of the file unread: a damaged tail after it is never
// met, and nothing is kept. Within the room the same tail is the reader's
// error.
TEST_F(DxfImportTest, AnImportPastTheRoomStopsAtTheFirstEntityOverWithoutReadingTheRest) {
  constexpr int kRoom = 1000;
  std::string lines;
  for (int i = 0; i <= kRoom; ++i) lines += Line("0", i, 0, i, 1);
  const std::string damagedTail = "0\nLINE\n10\n";
  const struct {
    const char* what;
    std::string text;
    const char* error;
  } cases[] = {
      {"past the room", "0\nSECTION\n2\nENTITIES\n" + lines + damagedTail, "The drawing is full: no more entities can be added."},
      {"within the room", "0\nSECTION\n2\nENTITIES\n" + Line("0", 0, 0, 1, 1) + damagedTail, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CHALVDoc fresh;
    CHVImport import(&fresh);
    import.maxEntities = kRoom;
    EXPECT_EQ(import.ImportDwgDxfFile(temp.Write("room.dxf", c.text), kDataFile), 0);
    if (c.error) {
      EXPECT_EQ(import.LastError(), c.error);
    } else {
      EXPECT_TRUE(import.LastError().starts_with("not a valid DXF file")) << import.LastError();
    }
    EXPECT_EQ(fresh.GetEntityCount(), 0);
  }
}

namespace {

constexpr std::uint16_t kCmdImportDxf = 10332;

// 641 x 640 copies of one line: more than the 409,600 entities the
// drawing's table holds, fewer than the import's own limit.
constexpr int kFullArrayColumns = 641;
constexpr int kFullArrayRows = 640;
static_assert(kFullArrayColumns * kFullArrayRows > 409'600);

std::string ArrayPastTheEntityTable() {
  const std::string array = "70\n" + std::to_string(kFullArrayColumns) + "\n71\n" + std::to_string(kFullArrayRows) +
                            "\n44\n2\n45\n2\n";
  return WithBlocks(Block("B", 0, Line("NEWLAYER", 0, 0, 1, 0)), Insert("B", 0, 0, array));
}

}  // namespace

TEST_F(DxfImportTest, AnInsertArrayPastTheDrawingsEntityTableSaysSoAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(AddSelectedLine());
  const std::string layerName = doc.GetLayerName(1);
  const std::string path = temp.Write("array.dxf", ArrayPastTheEntityTable());
  CHVImport import(&doc);
  ASSERT_GT(import.maxEntities, kFullArrayColumns * kFullArrayRows);
  EXPECT_EQ(import.ImportDwgDxfFile(path, kDataFile), 0);
  EXPECT_EQ(import.LastError(), "The drawing is full: no more entities can be added.");
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityFlags(0), kMarkSelected);
  EXPECT_EQ(doc.GetLayerName(1), layerName);
}

// The same from the Import DXF command: the user reads the drawing-full
// message once, and the command ends without a second failure message.
TEST_F(DxfImportTest, ADrawingFullImportFromTheCommandShowsTheMessageAndChangesNothing) {
  ASSERT_NO_FATAL_FAILURE(AddSelectedLine());
  const std::string layerName = doc.GetLayerName(1);
  scoped.app.m_strProgramFolder = std::filesystem::path(kDataFile).parent_path().string();
  doc.SetCommandText(temp.Write("array.dxf", ArrayPastTheEntityTable()));
  testsupport::RecordingMessageBox messages;
  CHVImport import(&doc);
  EXPECT_EQ(import.ImportDwgDxf(kCmdImportDxf), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "The drawing is full: no more entities can be added.");
  EXPECT_TRUE(doc.m_engine.quietFailure);
  EXPECT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(doc.GetEntityFlags(0), kMarkSelected);
  EXPECT_EQ(doc.GetLayerName(1), layerName);
}

namespace {

// What an import leaves: its answer and message, and every entity and
// layer name of the drawing.
struct ImportOutcome {
  int result = 0;
  std::string error;
  std::string notImported;
  std::vector<std::string> entities;
  std::vector<std::string> layers;
  bool operator==(const ImportOutcome&) const = default;
};

void PrintTo(const ImportOutcome& o, std::ostream* os) {
  *os << o.result << " \"" << o.error << "\" \"" << o.notImported << "\" " << o.entities.size() << " entities";
  for (const std::string& e : o.entities) *os << "\n  " << e;
}

constexpr int kComparedLayers = 16;

}  // namespace

// The import that reads the file once (checking the entities as it converts
// them) ends as the one whose open checks the whole file first: the same
// drawing, or the same message and the drawing as it was before.
TEST_F(DxfImportTest, ReadingOnceEndsAsCheckingFirstDoes) {
  const auto importWith = [&](const std::string& path, bool once, std::int64_t maxEntities) {
    CHALVDoc target;
    target.m_dDrawingUnit = 1.0;
    std::vector<PointRecord> buffer(CHALVDoc::kCommandMaxPoints);
    buffer[1] = PointRecord{1, 1, 0, 0, 0};
    EXPECT_EQ(target.AddEntity(kEntVector, buffer.data(), 2, std::string(), 1), 1);
    CHVImport import(&target);
    import.checkDxfInWalk = once;
    import.maxEntities = maxEntities;
    ImportOutcome out;
    out.result = import.ImportDwgDxfFile(path, kDataFile);
    out.error = import.LastError();
    out.notImported = import.notImportedText;
    for (std::int32_t i = 0; i < target.GetEntityCount(); ++i) {
      std::ostringstream s;
      s << target.GetEntityType(i) << ' ' << target.GetEntityLayer(i) << ' ' << target.GetEntityColor(i) << ' '
        << target.GetEntityLineType(i) << ' ' << target.GetEntityFlags(i);
      std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
      std::int32_t n = 0;
      target.GetEntityPoints(i, pts.data(), n);
      for (std::int32_t k = 0; k < n; ++k) s << ' ' << pts[k].x << ',' << pts[k].y << ',' << pts[k].z;
      out.entities.push_back(s.str());
    }
    for (int layer = 0; layer < kComparedLayers; ++layer) out.layers.push_back(target.GetLayerName(layer));
    return out;
  };
  const std::string tables =
      "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n0\nLAYER\n2\nWALLS\n70\n0\n62\n3\n6\nDASHED\n"
      "0\nENDTAB\n0\nENDSEC\n";
  const std::string blocks = "0\nSECTION\n2\nBLOCKS\n" + Block("B", 0, Line("WALLS", 0, 0, 1, 0)) + "0\nENDSEC\n";
  const std::string entities = Line("WALLS", 0, 0, 1, 0) + Insert("B", 5, 5) +
                               "0\nLWPOLYLINE\n8\nWALLS\n90\n3\n70\n1\n"
                               "10\n0\n20\n0\n10\n4\n20\n0\n42\n1\n10\n4\n20\n4\n" +
                               "0\nCIRCLE\n8\n0\n10\n2\n20\n2\n30\n0\n40\n1.5\n0\nHATCH\n8\n0\n" +
                               Line("0", 3, 3, 4, 4);
  const std::string section = "0\nSECTION\n2\nENTITIES\n" + entities + "0\nENDSEC\n";
  const std::string objects = "0\nSECTION\n2\nOBJECTS\n0\nDICTIONARY\n5\nC\n0\nENDSEC\n";
  const std::string whole = tables + blocks + section + objects + "0\nEOF\n";
  const std::string paperLine = "0\nLINE\n8\n0\n67\n1\n10\n9\n20\n9\n30\n0\n11\n8\n21\n8\n31\n0\n";
  const std::string beyondRange = Line("0", 1e200, 0, 1, 0);
  constexpr std::int64_t kNoLimit = 8'000'000;
  constexpr std::int64_t kRoomForTwo = 2;
  // Lines far past a room of kRoomForMany, one out of range after the
  // walk has judged the file: the walk checks ahead to the room.
  constexpr std::int64_t kRoomForMany = 5000;
  // A file past the room says so, whatever an entity before the one over
  // it would have met.
  constexpr char kFull[] = "The drawing is full: no more entities can be added.";
  std::string manyLines;
  for (int i = 0; i < 4 * kRoomForMany; ++i) manyLines += i == 4500 ? beyondRange : Line("0", i, 0, i, 1);
  const struct {
    const char* what;
    std::string text;
    std::int64_t maxEntities;
    int imported = 0;
    const char* error = nullptr;  // the message, where it is the point of the case
  } cases[] = {
      {"whole", whole, kNoLimit, 1},
      {"damaged entity",
       tables + blocks + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nLINE\n10\nx\n0\nENDSEC\n0\nEOF\n", kNoLimit},
      {"damage after the entities", tables + blocks + section + "0\nSECTION\n2\nOBJECTS\n70\nA\n0\nENDSEC\n0\nEOF\n",
       kNoLimit},
      {"no section after the entities", tables + blocks + section + "0\nLINE\n0\nEOF\n", kNoLimit},
      {"no end of file", tables + blocks + section + objects, kNoLimit},
      {"entities without their end", tables + blocks + "0\nSECTION\n2\nENTITIES\n" + entities + "0\nEOF\n", kNoLimit},
      {"group that is no entity", EntitiesFile("8\n0\n" + Line("0", 0, 0, 1, 1)), kNoLimit},
      {"paper space entities", tables + blocks + "0\nSECTION\n2\nENTITIES\n" + entities + paperLine +
                                   "0\nENDSEC\n0\nEOF\n", kNoLimit, 1},
      {"paper space and damage", EntitiesFile(paperLine + Line("0", 0, 0, 1, 1) + "0\nLINE\n10\nx\n"), kNoLimit},
      {"blocks after the entities", section + blocks + "0\nEOF\n", kNoLimit, 1},
      {"tables after the entities", section + tables + "0\nEOF\n", kNoLimit, 1},
      {"header after the entities", section + "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n2\n0\nENDSEC\n0\nEOF\n",
       kNoLimit, 1},
      {"two entity sections", section + section + "0\nEOF\n", kNoLimit, 1},
      {"refused entity, damage after it", EntitiesFile(beyondRange + Line("0", 0, 0, 1, 1) + "0\nLINE\n10\nx\n"),
       kNoLimit},
      {"refused entity, whole file", EntitiesFile(Line("0", 0, 0, 1, 1) + beyondRange), kNoLimit},
      {"past the room, damaged tail", EntitiesFile(Line("0", 0, 0, 1, 1) + Line("0", 1, 0, 1, 1) +
                                                   Line("0", 2, 0, 1, 1) + "0\nLINE\n10\nx\n"),
       kRoomForTwo},
      {"past the room, a refused entity before it",
       EntitiesFile(beyondRange + Line("0", 0, 0, 1, 1) + Line("0", 1, 0, 1, 1) + Line("0", 2, 0, 1, 1)), kRoomForTwo, 0,
       kFull},
      {"far past the room, a refused entity within it", EntitiesFile(manyLines + "0\nLINE\n10\nx\n"), kRoomForMany, 0,
       kFull},
      {"full from a polyline, damaged tail",
       EntitiesFile("0\nLWPOLYLINE\n8\n0\n90\n4\n10\n0\n20\n0\n42\n1\n10\n1\n20\n0\n42\n1\n"
                    "10\n2\n20\n0\n10\n3\n20\n0\n" +
                    std::string("0\nLINE\n10\nx\n")),
       kRoomForTwo},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = temp.Write("once.dxf", c.text);
    const ImportOutcome checkingFirst = importWith(path, false, c.maxEntities);
    const ImportOutcome once = importWith(path, true, c.maxEntities);
    EXPECT_EQ(once, checkingFirst);
    EXPECT_EQ(checkingFirst.result, c.imported) << checkingFirst.error;
    if (c.error) {
      EXPECT_EQ(checkingFirst.error, c.error);
    }
  }
  // The whole file cut anywhere: every cut ends the same way both ways.
  for (std::size_t cut = 0; cut < whole.size(); cut += 3) {
    SCOPED_TRACE("cut at " + std::to_string(cut));
    const std::string path = temp.Write("cut.dxf", whole.substr(0, cut));
    const ImportOutcome checkingFirst = importWith(path, false, kNoLimit);
    ASSERT_EQ(importWith(path, true, kNoLimit), checkingFirst);
  }
}
