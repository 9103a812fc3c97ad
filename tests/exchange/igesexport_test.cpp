// The IGES export: the sections and their numbering, the directory fields
// and parameter lines of each entity kind, long data going on in further
// lines, the units named in the Global section, the selection-only
// setting, and what a failure or a cancel leaves.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "tests/exchange/igesfile.h"

namespace {

// Builds small drawings in memory, exports them as IGES and compares the written text almost
// column by column. Points made with P go through Add into the fixture's document. Export then
// writes a file in the temp folder, remembers its path for the tests that look for it in the
// output, and returns the sections as igestest::Parse splits them. The print unit and the
// selected-only switch live in the app object, so a test sets them there before it calls Export.
PointRecord P(double x, double y, double z = 0) { return PointRecord{x, y, z, 0, 0}; }

class IgesExportTest : public ::testing::Test {
 protected:
  // With a drawing unit of 1.0 the file's coordinates equal those given to Add; the circle test
  // sets 2.0 and finds them halved.
  IgesExportTest() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
  }
  // The points are copied to the start of a work buffer, which must have room for them. A new
  // entity goes to the end, so its index is the count less one.
  std::int32_t Add(unsigned type, std::vector<PointRecord> points, const std::string& text = std::string()) {
    PointWorkBuffer buffer;
    std::copy(points.begin(), points.end(), buffer.data());
    EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
    return doc.GetEntityCount() - 1;
  }
  // Failures here are EXPECTs, so the test goes on with whatever Parse had read by then; assert
  // the sizes of the result before indexing into it.
  igestest::File Export(const std::string& name = "out.igs") {
    CHVExport e(&doc);
    path = dir.File(name);
    EXPECT_EQ(e.ExportIgesFile(path), 1) << e.LastError();
    igestest::File f = igestest::Parse(testsupport::ReadFile(path));
    EXPECT_EQ(f.error, "");
    return f;
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
  std::string path;
};

TEST_F(IgesExportTest, AnEmptyDrawingHasItsHeaderAndTerminateOnly) {
  const igestest::File f = Export();
  ASSERT_EQ(f.start.size(), 2u);
  ASSERT_EQ(f.global.size(), 3u);
  EXPECT_TRUE(f.directoryLines.empty());
  EXPECT_TRUE(f.parameterLines.empty());
  EXPECT_EQ(f.start[0].substr(0, 17), "HALVORINE DRAWING");
  EXPECT_EQ(f.start[1].substr(0, path.size()), path);
  // A count takes its section letter and seven columns, so the four of them fill 32 columns.
  EXPECT_EQ(f.terminate.substr(0, 32), "S      2G      3D      0P      0");
  EXPECT_EQ(f.terminate.substr(72), "T      1");
  // The two leading commas leave both delimiters at their defaults, comma and semicolon. The
  // comparison needs the path to end on the first line: 14 columns come before its count, so a
  // path with a two-digit length may have at most 54 characters.
  const std::string g1 = ",,9HHALVORINE," + std::to_string(path.size()) + "H" + path + ",";
  EXPECT_EQ(f.global[0].substr(0, g1.size()), g1);
  EXPECT_EQ(f.global[1].substr(0, 49), "4HVELK,1H3,16,8,24,8,56,1H ,1.0,1,4HINCH,1,1.0,13");
  EXPECT_EQ(f.global[2].substr(0, 22), "0.00001,1.0E5,1H ,1H ;");
}

TEST_F(IgesExportTest, TheGlobalSectionNamesThePrintUnitWithItsFlag) {
  struct Row {
    // The factor is how many of the unit make one inch, 25.4 for millimetres, and the number
    // before the name is the IGES unit flag.
    double factor;
    const char* text;
  } rows[] = {{1.0, "1,4HINCH,"}, {0.0254, "6,5HMETER,"}, {2.54, "10,10HCENTIMETER,"}, {25.4, "2,10HMILLIMETER,"}};
  for (const Row& r : rows) {
    scoped.app.m_dPrintUnit = r.factor;
    const igestest::File f = Export();
    ASSERT_EQ(f.global.size(), 3u);
    EXPECT_NE(f.global[1].find(std::string("1.0,") + r.text), std::string::npos) << f.global[1];
  }
}

TEST_F(IgesExportTest, AVectorBecomesOneLineEntityPerSegment) {
  const std::int32_t v = Add(kEntVector, {P(0, 0), P(10, 0), P(10, 5, 2)});
  doc.SetEntityColor(v, 0x020000FF);
  doc.SetEntityLayer(v, 7);
  doc.SetEntityLineType(v, 2);
  const igestest::File f = Export();
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.directoryLines.size(), 4u);
  EXPECT_EQ(f.parameterLines.size(), 4u);
  const igestest::Entry& a = f.entries[0];
  EXPECT_EQ(a.fields[0], 110);
  EXPECT_EQ(a.fields[1], 1);
  EXPECT_EQ(f.entries[1].fields[1], 3);
  EXPECT_EQ(a.fields[2], 1) << "structure";
  EXPECT_EQ(a.fields[3], 3) << "line font: line type + 1";
  EXPECT_EQ(a.fields[4], 7) << "level";
  // Indices from 10 up come from the entry's second directory line, so 12 is its third column and
  // 13 its fourth.
  EXPECT_EQ(a.fields[12], 2) << "red";
  EXPECT_EQ(a.fields[13], 2) << "parameter lines";
  EXPECT_EQ(a.status, "000000  ");
  EXPECT_EQ(a.parameters, "110,0.0,0.0,0.0,10.0,0.0,0.0;");
  EXPECT_EQ(f.entries[1].parameters, "110,10.0,0.0,0.0,10.0,5.0,2.0;");
  EXPECT_EQ(f.parameterLines[0].substr(0, 64), "110,0.0,0.0,0.0," + std::string(48, ' '));
  EXPECT_EQ(f.parameterLines[0].substr(64), "       1P      1");
  EXPECT_EQ(f.terminate.substr(0, 32), "S      2G      3D      4P      4");
}

TEST_F(IgesExportTest, ADashedPairVectorWritesEveryOtherSegment) {
  const std::int32_t v = Add(kEntVector, {P(0, 0), P(1, 0), P(2, 0), P(3, 0), P(4, 0)});
  // Line type -1 takes the points in pairs: 0-1 and 2-3 are drawn, the gap 1-2 is not, and point 4
  // has no partner. The font is again line type + 1, here 0.
  doc.SetEntityLineType(v, -1);
  const igestest::File f = Export();
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.entries[0].parameters, "110,0.0,0.0,0.0,1.0,0.0,0.0;");
  EXPECT_EQ(f.entries[1].parameters, "110,2.0,0.0,0.0,3.0,0.0,0.0;");
  EXPECT_EQ(f.entries[0].fields[3], 0);
}

TEST_F(IgesExportTest, ACircleIsAnArcOnItsMatrix) {
  doc.m_dDrawingUnit = 2.0;
  // Centre, start, end and a point giving the direction of the second axis; equal start and end
  // make a full circle.
  Add(kEntCircleArc, {P(10, 20, 4), P(16, 20, 4), P(16, 20, 4), P(10, 30, 4)});
  const igestest::File f = Export();
  ASSERT_EQ(f.entries.size(), 2u);
  const igestest::Entry& m = f.entries[0];
  const igestest::Entry& c = f.entries[1];
  EXPECT_EQ(m.fields[0], 124);
  EXPECT_EQ(m.status, "00000000");
  EXPECT_EQ(m.fields[13], 3);
  const std::vector<double> matrix = igestest::Numbers(m.parameters);
  // After the type number come three rows of a rotation and its shift. The shift is the centre
  // over the drawing unit, 10, 20, 4 becoming 5, 10, 2. The fourth point lies 10 from the centre,
  // yet its axis is written with length 1.
  const double want[] = {124, 1, 0, 0, 5, 0, 1, 0, 10, 0, 0, 1, 2};
  ASSERT_EQ(matrix.size(), std::size(want));
  for (std::size_t i = 0; i < matrix.size(); ++i) EXPECT_EQ(matrix[i], want[i]) << i;
  EXPECT_EQ(c.fields[0], 100);
  EXPECT_EQ(c.fields[1], 4);
  EXPECT_EQ(c.fields[6], 1) << "the matrix's directory line";
  // The arc is written about the origin of its matrix: the radius is (16 - 10) / 2 = 3.
  EXPECT_EQ(c.parameters, "100,0.0,0.0,0.0,3.0,0.0,3.0,0.0;");
}

TEST_F(IgesExportTest, NotesGoOnInFurtherLinesAsTheyGrow) {
  // Two lines precede the string, which starts on a line of its own. With 60 characters, count, H,
  // text and semicolon make exactly 64 columns; with 61 they make 65 and need a second line; 150
  // make 155 and need three.
  struct Row {
    std::size_t length;
    int lines;
  } rows[] = {{60, 3}, {61, 4}, {99, 4}, {150, 5}};
  for (const Row& r : rows) {
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    // A text without blanks matters, because Parse trims the end of a line before joining it to
    // the next.
    const std::string text(r.length, 'k');
    Add(kEntText3D, {P(0, 0), P(40, 0), P(0, 8), P(40, 8)}, text);
    const igestest::File f = Export();
    ASSERT_EQ(f.entries.size(), 2u) << r.length;
    const igestest::Entry& note = f.entries[1];
    EXPECT_EQ(note.fields[0], 212);
    EXPECT_EQ(note.fields[6], 1);
    EXPECT_EQ(note.fields[13], r.lines) << r.length;
    const std::string hollerith = std::to_string(r.length) + "H" + text + ";";
    EXPECT_NE(note.parameters.find(hollerith), std::string::npos) << r.length;
    const std::string head = "212,1," + std::to_string(r.length) + ",40.0,8.0,0,1.5707963";
    EXPECT_EQ(note.parameters.substr(0, head.size()), head);
  }
}

TEST_F(IgesExportTest, ALongPathGoesOnInTheStartAndGlobalSections) {
  const std::string name = std::string(120, 'n') + ".igs";
  const igestest::File f = Export(name);
  EXPECT_GT(f.start.size(), 2u);
  EXPECT_GT(f.global.size(), 3u);
  std::string joined;
  // Columns past 72 hold the section letter and number, which would otherwise cut into the joined
  // path.
  for (const std::string& g : f.global) joined += g.substr(0, 72);
  EXPECT_NE(joined.find(std::to_string(path.size()) + "H" + path.substr(0, 20)), std::string::npos);
  const std::string counts = "S" + std::string(7 - std::to_string(f.start.size()).size(), ' ') +
                             std::to_string(f.start.size()) + "G";
  EXPECT_EQ(f.terminate.substr(0, 9), counts);
}

TEST_F(IgesExportTest, PlanesAndGridCellsAreCopiousData) {
  Add(kEntPlane, {P(0, 0), P(5, 0), P(5, 5), P(0, 0)});
  PointWorkBuffer buffer;
  ASSERT_EQ(doc.AddEntity(kEntGridHeader, buffer.data(), 0, std::string(), 0), 1);
  const std::int32_t header = doc.GetEntityCount() - 1;
  for (int row = 0; row < 3; ++row) {
    std::vector<PointRecord> pts;
    for (int c = 0; c < 4; ++c) pts.push_back(P(c, row, row));
    Add(kEntGridRow, pts);
  }
  EntityRecord h;
  doc.GetEntityRecord(header, h);
  // A grid header's point count is its number of rows, set here once the three rows have been
  // added after it.
  h.pointCount = 3;
  doc.PutEntityRecord(header, h);
  const igestest::File f = Export();
  // One plane, and (3 - 1) * (4 - 1) = 6 cells of the grid.
  ASSERT_EQ(f.Count(106), 1 + 6);
  EXPECT_EQ(f.entries[0].parameters, "106,2,4,0.0,0.0,0.0,5.0,0.0,0.0,5.0,5.0,0.0,0.0,0.0,0.0;");
  EXPECT_EQ(f.entries[0].fields[14], 63);
  EXPECT_EQ(f.entries[0].fields[13], 4);
  // A cell runs around its four corners and repeats the first, hence 5 points.
  EXPECT_EQ(f.entries[1].parameters, "106,2,5,0.0,0.0,0.0,1.0,0.0,0.0,1.0,1.0,1.0,0.0,1.0,1.0,0.0,0.0,0.0;");
}

TEST_F(IgesExportTest, SelectedOnlyKeepsTheNumberingWhole) {
  const std::int32_t a = Add(kEntVector, {P(0, 0), P(1, 0)});
  Add(kEntVector, {P(0, 1), P(1, 1)});
  const std::int32_t c = Add(kEntVector, {P(0, 2), P(1, 2)});
  doc.SetEntityFlags(a, kMarkSelected);
  doc.SetEntityFlags(c, kMarkSelected);
  scoped.app.m_exchange.exportSelectedOnly = true;
  const igestest::File f = Export();
  scoped.app.m_exchange.exportSelectedOnly = false;
  ASSERT_EQ(f.entries.size(), 2u);
  EXPECT_EQ(f.entries[1].fields[1], 3);
  EXPECT_EQ(f.entries[1].parameters, "110,0.0,2.0,0.0,1.0,2.0,0.0;");
}

TEST_F(IgesExportTest, ACancelOrAFailureLeavesTheOldFile) {
  for (int i = 0; i < 3000; ++i) Add(kEntVector, {P(i, 0), P(i, 1)});
  const std::string old = dir.Write("old.igs", "the old file");
  CHVExport e(&doc);
  int polls = 0;
  // The break is reported from the third poll on, so the drawing must be large enough for the
  // export to poll that often.
  e.progress.breakCheck = [&] { return ++polls > 2; };
  EXPECT_EQ(e.ExportIgesFile(old), 0);
  EXPECT_EQ(testsupport::ReadFile(old), "the old file");
  EXPECT_EQ(doc.GetEntityCount(), 3000);
  CHVExport missing(&doc);
  EXPECT_EQ(missing.ExportIgesFile(dir.File("no/such/folder/x.igs")), 0);
  EXPECT_FALSE(missing.LastError().empty());
}

}  // namespace
