// The DXF export: what a drawing's entities become, read back by our own
// reader and audited by ezdxf where it is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/import.h"
#include "platform/dwg/dxfdrawing.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

// The two paths below are built from this one, so it has to stay above them: objects of one file
// are initialised in the order they are defined.
const std::filesystem::path kTestFolder = std::filesystem::path(HALV_TEST_DATA_DIR).parent_path();
const std::string kDataFile = (kTestFolder.parent_path().parent_path() / "resources/files/adinit.dat").string();
const std::string kTemplateFile = (kTestFolder.parent_path().parent_path() / "resources/files/adinit.dwg").string();
constexpr double kTolerance = 1e-9;
constexpr int kWallsLayer = 3;

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

struct Written {
  std::string kind;
  platform::DxfEntityHeader header;
  platform::DxfEntityData data;
};

class DxfExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // With this setting and a drawing unit of 1 the coordinates reach the file unchanged, so most
    // tests can compare the numbers directly.
    scoped.app.m_nCoordSystem = 1;
    doc.m_dDrawingUnit = 1.0;
    scoped.app.m_defaultFont.faceName = "Liberation Sans";
    doc.SetLayerName(kWallsLayer, "WALLS");
    // Takes over the status of layer 0, so that the layer is treated like the default one.
    doc.SetLayerStatus(kWallsLayer, doc.GetLayerStatus(0));
  }

  // Puts the entity on the walls layer and returns its index. The points are copied into a buffer
  // of kCommandMaxPoints without a check, so a test must not pass more than that.
  std::int32_t Add(unsigned type, std::vector<PointRecord> points, const std::string& text = {}) {
    std::vector<PointRecord> buffer(CHALVDoc::kCommandMaxPoints);
    std::copy(points.begin(), points.end(), buffer.begin());
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<std::int32_t>(points.size()), text, 1), 1);
    const std::int32_t index = doc.GetEntityCount() - 1;
    doc.SetEntityLayer(index, kWallsLayer);
    return index;
  }

  // Exports and reads the file back: entities of model space, layers.
  std::vector<Written> ExportAndRead(const std::string& path) {
    CHVExport exporter(&doc);
    // EXPECT and not ASSERT: a fatal assertion needs a function returning void. A failed export
    // therefore goes on to the read, and the missing drawing ends the function below.
    EXPECT_EQ(exporter.ExportDwgDxfFile(path, false, kDataFile, kTemplateFile), 1) << exporter.LastError();
    warnings = exporter.Warnings();
    platform::DxfToolkit toolkit;
    EXPECT_TRUE(toolkit.Initialise(kDataFile));
    // Kept in the fixture, so that a test can look into the tables of the drawing after the
    // entities have been returned.
    back = toolkit.OpenDrawing(path);
    EXPECT_TRUE(back) << toolkit.LastErrorText();
    std::vector<Written> out;
    if (!back) return out;
    auto walk = back->EntityList("*MODEL_SPACE");
    Written w;
    while (walk->Next(w.header, w.data)) {
      // The walk also hands out the block's own record, which is no entity of the drawing.
      if (w.header.kind == "BLOCK") continue;
      w.kind = w.header.kind;
      out.push_back(w);
    }
    return out;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir temp;
  CHALVDoc doc;
  platform::DxfHandle back;
  std::vector<std::string> warnings;
};

// A kind that was not written has no entry, so counts.at() throws for it and the test fails
// instead of reading a 0.
std::map<std::string, int> Counts(const std::vector<Written>& written) {
  std::map<std::string, int> counts;
  for (const Written& w : written) ++counts[w.kind];
  return counts;
}

}  // namespace

TEST_F(DxfExportTest, EntitiesBecomeTheWrittenKindsOnNumberedLayers) {
  // Three points make two segments, and each is written as a LINE of its own.
  Add(kEntVector, {P(0, 0), P(10, 0), P(10, 5)});
  // Centre, start, end and a point that fixes the plane. Start and end are the same, which makes
  // it a full CIRCLE of radius 23 - 20 = 3.
  std::vector<PointRecord> circle = {P(20, 0), P(23, 0), P(23, 0), P(20, 3)};
  Add(kEntCircleArc, circle);
  // The fifth point closes the outline; the square is cut into two triangles, hence two 3DFACE
  // entities.
  Add(kEntPlane, {P(0, 10), P(4, 10), P(4, 14), P(0, 14), P(0, 10)});
  // The corners of the text box: its height is 22 - 20 = 2. The byte 0xB0 is the degree sign,
  // which DXF writes as %%d.
  Add(kEntText3D, {P(0, 20), P(8, 20), P(0, 22), P(8, 22)}, "45\xB0");
  const std::vector<Written> written = ExportAndRead(temp.File("out.dxf"));
  const std::map<std::string, int> counts = Counts(written);
  EXPECT_EQ(counts.at("LINE"), 2);
  EXPECT_EQ(counts.at("CIRCLE"), 1);
  EXPECT_EQ(counts.at("3DFACE"), 2);
  EXPECT_EQ(counts.at("TEXT"), 1);
  for (const Written& w : written) EXPECT_EQ(w.header.layer, "3 WALLS") << w.kind;
  // Only the used layer is written besides "0", in black's number 250.
  const platform::DxfTableRecord* layer = back->FindByName(platform::DxfTable::kLayer, "3 WALLS");
  ASSERT_TRUE(layer);
  EXPECT_EQ(layer->color, 250);
  EXPECT_EQ(back->RecordCount(platform::DxfTable::kLayer), 2);
  for (const Written& w : written) {
    // Picks the second segment by its start at x = 10; the first one starts at 0.
    if (w.kind == "LINE" && w.data.point[0].x == 10.0) {
      EXPECT_NEAR(w.data.point[1].y, 5.0, kTolerance);
    }
    if (w.kind == "CIRCLE") {
      EXPECT_NEAR(w.data.point[0].x, 20.0, kTolerance);
      // Group 40 is the radius of a circle and, further down, the height of a text.
      EXPECT_NEAR(w.data.Real(40), 3.0, kTolerance);
    }
    if (w.kind == "TEXT") {
      EXPECT_EQ(w.data.text, "45%%d");
      EXPECT_NEAR(w.data.Real(40), 2.0, kTolerance);
      // In group 72 the value 5 means fitted between two points, so the text keeps the width of
      // its box.
      EXPECT_EQ(w.data.Integer(72), 5);
    }
  }
  // The exported pieces of the drawing are gone again.
  EXPECT_EQ(doc.GetEntityCount(), 4);
}

TEST_F(DxfExportTest, UnitScaleAndTheSignOfZ) {
  // The file holds the coordinates divided by the unit: x 2 becomes 1, y 8 becomes 4 and z 5
  // becomes 2.5. Under the setting -1 the z is written with its sign turned.
  doc.m_dDrawingUnit = 2.0;
  Add(kEntVector, {P(2, 4, 5), P(6, 8, 5)});
  struct Case {
    int coordSystem;
    double z;
  };
  for (const Case& c : {Case{1, 2.5}, Case{-1, -2.5}}) {
    SCOPED_TRACE(c.coordSystem);
    scoped.app.m_nCoordSystem = c.coordSystem;
    const std::vector<Written> written = ExportAndRead(temp.File("scaled.dxf"));
    ASSERT_EQ(written.size(), 1u);
    EXPECT_NEAR(written[0].data.point[0].x, 1.0, kTolerance);
    EXPECT_NEAR(written[0].data.point[1].y, 4.0, kTolerance);
    EXPECT_NEAR(written[0].data.point[0].z, c.z, kTolerance);
    // The import takes it back to where it was, under either setting.
    CHALVDoc again;
    // The import multiplies by the unit of the drawing it fills, so this has to be the same 2.0.
    // The coordinate setting still has the value of the case, which turns the sign of z back.
    again.m_dDrawingUnit = 2.0;
    CHVImport import(&again);
    ASSERT_EQ(import.ImportDwgDxfFile(temp.File("scaled.dxf"), kDataFile), 1) << import.LastError();
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    again.GetEntityPoints(0, pts.data(), n);
    ASSERT_EQ(n, 2);
    EXPECT_NEAR(pts[0].x, 2.0, kTolerance);
    EXPECT_NEAR(pts[0].z, 5.0, kTolerance);
    EXPECT_NEAR(pts[1].y, 8.0, kTolerance);
  }
}

TEST_F(DxfExportTest, SelectedOnlyWritesTheSelection) {
  const std::int32_t first = Add(kEntVector, {P(0, 0), P(1, 0)});
  Add(kEntVector, {P(0, 5), P(1, 5)});
  doc.SetEntityFlags(first, kMarkSelected);
  scoped.app.m_exchange.exportSelectedOnly = true;
  const std::vector<Written> written = ExportAndRead(temp.File("selected.dxf"));
  ASSERT_EQ(written.size(), 1u);
  // The two lines differ in y, 0 and 5, so this tells that the selected one was written.
  EXPECT_EQ(written[0].data.point[0].y, 0.0);
}

// The setting outlives the selection: without one the drawing is written
// whole rather than as an empty file.
TEST_F(DxfExportTest, SelectedOnlyWithoutASelectionWritesTheWholeDrawing) {
  Add(kEntVector, {P(0, 0), P(1, 0)});
  Add(kEntVector, {P(0, 5), P(1, 5)});
  scoped.app.m_exchange.exportSelectedOnly = true;
  EXPECT_EQ(ExportAndRead(temp.File("whole.dxf")).size(), 2u);
}

TEST_F(DxfExportTest, FailureLeavesTheOldFile) {
  Add(kEntVector, {P(0, 0), P(1, 0)});
  const std::string path = temp.Write("keep.dxf", "the old drawing");
  CHVExport exporter(&doc);
  // No data file: nothing is written.
  EXPECT_EQ(exporter.ExportDwgDxfFile(path, false, temp.File("none.dat"), kTemplateFile), 0);
  // The message has to name the file that could not be read.
  EXPECT_NE(exporter.LastError().find("none.dat"), std::string::npos);
  // The DWG form fails the same way, and after both attempts the text already at that path is
  // untouched.
  EXPECT_EQ(exporter.ExportDwgDxfFile(path, true, temp.File("none.dat"), kTemplateFile), 0);
  EXPECT_EQ(testsupport::ReadFile(path), "the old drawing");
  // A failed export must not leave pieces of its own in the drawing.
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

TEST_F(DxfExportTest, EzdxfAuditIsClean) {
  if (std::system("/usr/bin/python3 -c 'import ezdxf' >/dev/null 2>&1") != 0)
    GTEST_SKIP() << "ezdxf is not installed (Debian package python3-ezdxf): the audit is skipped";
  Add(kEntVector, {P(0, 0), P(10, 0), P(10, 5)});
  // Half a circle: from (23, 0) to (17, 0) around (20, 0), with (20, 3) on its upper side.
  Add(kEntCircleArc, {P(20, 0), P(23, 0), P(17, 0), P(20, 3)});
  Add(kEntCircleArc, {P(30, 0), P(33, 0), P(33, 0), P(30, 3)});
  // An L-shaped outline of six corners. It is not convex, so it can't be split by simply joining
  // all corners to the first one without care for the notch.
  Add(kEntPlane, {P(0, 10), P(2, 10), P(2, 11), P(1, 11), P(1, 12), P(0, 12), P(0, 10)});
  Add(kEntText3D, {P(0, 20), P(8, 20), P(0, 22), P(8, 22)}, "Text");
  const std::string path = temp.File("audit.dxf");
  ExportAndRead(path);
  // The script ends with 1 for errors and also for whatever ezdxf had to repair on reading, so a
  // file that is merely repairable does not pass.
  const std::string script = temp.Write("audit.py",
                                        "import sys, ezdxf\n"
                                        "doc = ezdxf.readfile(sys.argv[1])\n"
                                        "a = doc.audit()\n"
                                        "for e in a.errors: print('error', e.code, e.message)\n"
                                        "for e in a.fixes: print('fix', e.code, e.message)\n"
                                        "sys.exit(1 if a.errors or a.fixes else 0)\n");
  const std::string log = temp.File("audit.log");
  // Both output streams go to the log, whose text is shown when the audit fails.
  const int rc = std::system(("/usr/bin/python3 '" + script + "' '" + path + "' > '" + log + "' 2>&1").c_str());
  EXPECT_EQ(rc, 0) << testsupport::ReadFile(log);
}

TEST_F(DxfExportTest, TemplateBesideTheProgramIsTheWritersAndCarriesTheLineTypes) {
  // The checked-in template is what the writer makes from the line styles
  // (HALV_UPDATE_GOLDEN=1 writes it again).
  const std::string made = MakeTemplateDrawingText(kDataFile);
  ASSERT_FALSE(made.empty());
  // When updating, the file is written before the comparison below, which then reads back the new
  // text. The temporary stream is closed at the end of its statement, so the whole text is on disk
  // by then.
  if (const char* update = std::getenv("HALV_UPDATE_GOLDEN"); update && std::string(update) == "1")
    std::ofstream(kTemplateFile, std::ios::binary) << made;
  EXPECT_EQ(testsupport::ReadFile(kTemplateFile), made) << "run with HALV_UPDATE_GOLDEN=1 to write it again";
  Add(kEntVector, {P(0, 0), P(1, 0)});
  const std::string path = temp.File("types.dxf");
  ExportAndRead(path);
  // ExportAndRead has stored the export's warnings; with the template found there must be none.
  EXPECT_TRUE(warnings.empty());
  for (std::string_view name : TemplateLineTypeNames())
    EXPECT_TRUE(back->FindByName(platform::DxfTable::kLineType, name)) << name;
  const platform::DxfTableRecord* dashed = back->FindByName(platform::DxfTable::kLineType, "DASHED");
  ASSERT_TRUE(dashed);
  // The name alone is not enough: a DASHED without a pattern would be drawn as a solid line.
  EXPECT_FALSE(dashed->pattern.empty());
  // Without the template the export goes on and says why.
  CHVExport exporter(&doc);
  // A missing template costs the export one warning, while a missing data file makes it fail.
  EXPECT_EQ(exporter.ExportDwgDxfFile(path, false, kDataFile, temp.File("none.dwg")), 1);
  EXPECT_EQ(exporter.Warnings().size(), 1u);
}

namespace {

// Everything a walk gives of an entity, as text, for comparing two reads.
std::string Describe(Written w) {
  // The DXF export leaves out what a DWG record always carries: a text's
  // default style and width factor.
  if (w.kind == "TEXT") {
    // The record is taken by value, so these adjustments touch a copy and the caller's entity
    // stays as read.
    if (w.data.style.empty()) w.data.style = "STANDARD";
    // The array starts at group 38, so group 41, the width factor, lies at index 3.
    if (w.data.real[41 - 38] == 0.0) w.data.real[41 - 38] = 1.0;
  }
  // The DWG export writes arcs of the plan about +z, the DXF export those
  // turning clockwise about -z: the same arc either way.
  const bool arc = w.kind == "ARC" || w.kind == "CIRCLE";
  // Just an extrusion of exactly (0, 0, -1) is turned over. Seen from below the x axis runs the
  // other way, so x and z of the centre change their sign while y stays.
  if (arc && w.header.extrusion.x == 0.0 && w.header.extrusion.y == 0.0 && w.header.extrusion.z == -1.0) {
    w.header.extrusion.z = 1.0;
    w.data.point[0].x = -w.data.point[0].x;
    w.data.point[0].z = 0.0 - w.data.point[0].z;  // no negative zero
    // Mirroring swaps start and end: 0 to 90 degrees about -z becomes 90 to 180 about +z. The
    // exchange stores the new end, 180 - 0, and hands back the old end for the new start, 180 -
    // 90, so no value is lost on the way.
    if (w.kind == "ARC") w.data.angle[0] = 180.0 - std::exchange(w.data.angle[1], 180.0 - w.data.angle[0]);
  }
  // Brings angles into the range from 0 up to 360, so that equal directions give equal text: -90
  // becomes 270 and 360 becomes 0.
  if (arc)
    for (double& a : w.data.angle) a = std::fmod(a + 720.0, 360.0);
  std::ostringstream out;
  // 17 digits tell any two doubles apart, so other entities must match exactly. Arcs get 12,
  // because the arithmetic on their angles and centres may change the last digits.
  out.precision(arc ? 12 : 17);
  out << w.kind << " layer=" << w.header.layer << " ltype=" << w.header.lineType << " color=" << w.header.color
      << " thick=" << w.header.thickness << " ltscale=" << w.header.lineTypeScale << " text=" << w.data.text
      << " name=" << w.data.name << " style=" << w.data.style;
  for (const platform::DxfPoint& p : w.data.point) out << " (" << p.x << "," << p.y << "," << p.z << ")";
  for (double r : w.data.real) out << " " << r;
  for (double a : w.data.angle) out << " " << a;
  for (int i : w.data.integer) out << " " << i;
  return out.str();
}

}  // namespace

// The DWG export is the DXF export in the other form: read back, both give
// the same entities and tables, and the DWG passes the structural checker.
TEST_F(DxfExportTest, DwgExportReadsBackAsTheDxfExport) {
  Add(kEntVector, {P(0, 0, 1), P(10, 0, 2), P(10, 5, 3)});
  Add(kEntCircleArc, {P(20, 0), P(23, 0), P(23, 0), P(20, 3)});
  Add(kEntCircleArc, {P(30, 0), P(33, 0), P(27, 0), P(30, 3)});
  Add(kEntPlane, {P(0, 10), P(2, 10), P(2, 11), P(1, 11), P(1, 12), P(0, 12), P(0, 10)});
  Add(kEntText3D, {P(0, 20), P(8, 20), P(0, 22), P(8, 22)}, "45\xB0 text");
  const std::int32_t onZero = Add(kEntVector, {P(-1, -1), P(-2, -3)});
  // Add has put the line on the walls layer; moved to layer 0, it makes the comparison cover both
  // layers.
  doc.SetEntityLayer(onZero, 0);

  const std::string dxfPath = temp.File("same.dxf");
  const std::string dwgPath = temp.File("same.dwg");
  const std::vector<Written> fromDxf = ExportAndRead(dxfPath);
  // Holds on to the DXF drawing, whose tables and header are compared with those of the DWG
  // further down.
  const platform::DxfHandle dxfBack = back;
  CHVExport exporter(&doc);
  ASSERT_EQ(exporter.ExportDwgDxfFile(dwgPath, true, kDataFile, kTemplateFile), 1) << exporter.LastError();
  platform::DxfToolkit toolkit;
  ASSERT_TRUE(toolkit.Initialise(kDataFile));
  const platform::DxfHandle dwgBack = toolkit.OpenDrawing(dwgPath);
  ASSERT_TRUE(dwgBack) << toolkit.LastErrorText();
  std::vector<Written> fromDwg;
  auto walk = dwgBack->EntityList("*MODEL_SPACE");
  ASSERT_TRUE(walk);
  Written w;
  while (walk->Next(w.header, w.data)) {
    if (w.header.kind == "BLOCK") continue;
    w.kind = w.header.kind;
    fromDwg.push_back(w);
  }
  // The loop ends on an error just as it does at the end of the list, so the error text is asked
  // for separately.
  EXPECT_TRUE(walk->Error().empty()) << walk->Error();
  ASSERT_EQ(fromDwg.size(), fromDxf.size());
  // Lines, circle, arc and text make six, so more than six means that faces of the plane were
  // written too. It also keeps two empty lists from passing as equal.
  EXPECT_GT(fromDxf.size(), 6u);
  // Compared by position: both forms have to write the entities in the same order.
  for (std::size_t i = 0; i < fromDxf.size(); ++i) EXPECT_EQ(Describe(fromDwg[i]), Describe(fromDxf[i])) << i;

  // The tables the export writes: layers with their colours and line types,
  // and the line types with their patterns.
  for (platform::DxfTable table : {platform::DxfTable::kLayer, platform::DxfTable::kLineType}) {
    // With equal counts and each DXF record found by name in the DWG, neither table has an entry
    // the other lacks.
    EXPECT_EQ(dwgBack->RecordCount(table), dxfBack->RecordCount(table));
    // NextRecord goes on from where the table was last read, so the walk is set back to the start
    // first.
    dxfBack->Rewind(table);
    platform::DxfTableRecord want;
    while (dxfBack->NextRecord(table, want)) {
      const platform::DxfTableRecord* got = dwgBack->FindByName(table, want.name);
      ASSERT_TRUE(got) << want.name;
      EXPECT_EQ(got->color, want.color) << want.name;
      EXPECT_EQ(got->lineType, want.lineType) << want.name;
      EXPECT_EQ(got->pattern, want.pattern) << want.name;
      EXPECT_EQ(got->patternLength, want.patternLength) << want.name;
    }
  }
  const platform::DxfHeader& a = dwgBack->Header();
  const platform::DxfHeader& b = dxfBack->Header();
  for (auto [got, want] : {std::pair{a.extMin, b.extMin}, std::pair{a.extMax, b.extMax}}) {
    EXPECT_EQ(got.x, want.x);
    EXPECT_EQ(got.y, want.y);
    EXPECT_EQ(got.z, want.z);
  }
  // Equal extents would prove little if both were still zero; the drawing reaches well above y =
  // 0.
  EXPECT_NE(b.extMax.y, 0.0);
  EXPECT_EQ(a.ltScale, b.ltScale);
  EXPECT_EQ(a.pdMode, b.pdMode);
  EXPECT_EQ(a.pdSize, b.pdSize);
  EXPECT_EQ(a.tileMode, b.tileMode);
  EXPECT_EQ(a.plineGen, b.plineGen);

  // The comparisons above have been made by now, so without python3 just the structural check is
  // left out.
  if (std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") != 0) GTEST_SKIP() << "python3 is not installed";
  const std::string checker = (kTestFolder.parent_path() / "platform/dwg/dwgcheck.py").string();
  const std::string log = temp.File("check.log");
  const int rc = std::system(("/usr/bin/python3 '" + checker + "' '" + dwgPath + "' > '" + log + "' 2>&1").c_str());
  EXPECT_EQ(rc, 0) << testsupport::ReadFile(log);
}

TEST_F(DxfExportTest, AnAttributeBecomesAnAttdefOfItsTag) {
  const std::int32_t attribute = Add(kEntAttribute, {P(3, 4)}, "A B%C");
  doc.Entities().Access(attribute, [](EntityRecord& record) { record.lineScale = 2.0f; });  // its height
  const std::vector<Written> written = ExportAndRead(temp.File("attribute.dxf"));
  ASSERT_EQ(written.size(), 1u);
  EXPECT_EQ(written[0].kind, "ATTDEF");
  // A tag may not hold spaces, so the blank and the percent sign become underscores. The text
  // keeps the attribute's name as it was entered.
  EXPECT_EQ(written[0].data.name, "A_B_C");
  EXPECT_EQ(written[0].data.text, "A B%C");
  EXPECT_NEAR(written[0].data.point[0].x, 3.0, kTolerance);
  EXPECT_NEAR(written[0].data.point[0].y, 4.0, kTolerance);
  EXPECT_NEAR(written[0].data.Real(40), 2.0, kTolerance);
}

namespace {

// Entities of every kind the export writes as itself, arcs of each sense
// and quadrant among them.
void AddEveryWrittenKind(CHALVDoc& doc) {
  std::vector<PointRecord> buffer(CHALVDoc::kCommandMaxPoints);
  const auto add = [&](unsigned type, std::vector<PointRecord> points, const std::string& text = {}) {
    // The buffer is shared by all calls, so points of a longer entity may remain behind those of a
    // shorter one; the count passed on keeps them out.
    std::copy(points.begin(), points.end(), buffer.begin());
    ASSERT_EQ(doc.AddEntity(type, buffer.data(), static_cast<std::int32_t>(points.size()), text, 1), 1);
  };
  // Two points and not more, because a longer polyline would come back as several lines and the
  // entity counts would differ.
  add(kEntVector, {P(0, 0, 1), P(10, 0, 2)});
  add(kEntCircleArc, {P(20, 0), P(23, 0), P(23, 0), P(20, 3)});
  // Arcs counter-clockwise from start to end: a quarter, three quarters,
  // one across the x axis and one below.
  add(kEntCircleArc, {P(30, 0), P(33, 0), P(30, 3), P(32, 2)});
  // Starts at 90 degrees and ends at 0, so counter-clockwise it sweeps 270 degrees. Taken the
  // other way round it would be the missing quarter, which is how a wrong sense shows up. The
  // fourth point lies on the swept side.
  add(kEntCircleArc, {P(40, 0), P(40, 3), P(43, 0), P(38, -2)});
  // From -90 to 90 degrees through (52, 0), where the angle passes zero and the end is numerically
  // below a start written as 270.
  add(kEntCircleArc, {P(50, 0), P(50, -2), P(50, 2), P(52, 0)});
  add(kEntCircleArc, {P(60, 0), P(58, 0), P(62, 0), P(60, -2)});
  // A closed triangle fits into a single face, so it comes back as one entity.
  add(kEntPlane, {P(0, 10), P(4, 10), P(4, 14), P(0, 10)});
  add(kEntText3D, {P(0, 20), P(8, 20), P(0, 22), P(8, 22)}, "45\xB0 text");
}

}  // namespace

TEST_F(DxfExportTest, ExportedDrawingsComeBackAsTheyWereWithEveryArcTheSameWayRound) {
  AddEveryWrittenKind(doc);
  const std::int32_t count = doc.GetEntityCount();
  for (bool dwg : {false, true}) {
    SCOPED_TRACE(dwg ? "DWG" : "DXF");
    const std::string path = temp.File(dwg ? "round.dwg" : "round.dxf");
    CHVExport exporter(&doc);
    ASSERT_EQ(exporter.ExportDwgDxfFile(path, dwg, kDataFile, kTemplateFile), 1) << exporter.LastError();
    CHALVDoc back;
    // Has to match the unit of the exported drawing, or the coordinates would come back scaled.
    back.m_dDrawingUnit = 1.0;
    CHVImport import(&back);
    ASSERT_EQ(import.ImportDwgDxfFile(path, kDataFile), 1) << import.LastError();
    // The loop below pairs entities by index, which makes sense when both drawings hold the same
    // number.
    ASSERT_EQ(back.GetEntityCount(), count);
    for (std::int32_t i = 0; i < count; ++i) {
      SCOPED_TRACE(i);
      ASSERT_EQ(back.GetEntityType(i), doc.GetEntityType(i));
      std::vector<PointRecord> want(CHALVDoc::kCommandMaxPoints), got(CHALVDoc::kCommandMaxPoints);
      std::int32_t wantCount = 0, gotCount = 0;
      doc.GetEntityPoints(i, want.data(), wantCount);
      back.GetEntityPoints(i, got.data(), gotCount);
      // An arc's plane point is its own choice; centre, start and end are
      // the arc.
      const std::int32_t compared = doc.GetEntityType(i) == kEntCircleArc ? 3 : wantCount;
      // The points up to `compared` are read from both buffers, so the imported entity must have
      // at least that many.
      ASSERT_GE(gotCount, compared);
      for (std::int32_t k = 0; k < compared; ++k) {
        EXPECT_NEAR(got[static_cast<std::size_t>(k)].x, want[static_cast<std::size_t>(k)].x, kTolerance) << k;
        EXPECT_NEAR(got[static_cast<std::size_t>(k)].y, want[static_cast<std::size_t>(k)].y, kTolerance) << k;
        EXPECT_NEAR(got[static_cast<std::size_t>(k)].z, want[static_cast<std::size_t>(k)].z, kTolerance) << k;
      }
      std::string wantText, gotText;
      doc.GetEntityTextCString(i, wantText);
      back.GetEntityTextCString(i, gotText);
      // Just the part before the character 0x14 is compared. Where there is none, find gives npos
      // and substr takes the whole text.
      EXPECT_EQ(gotText.substr(0, gotText.find('\x14')), wantText.substr(0, wantText.find('\x14')));
    }
  }
}
