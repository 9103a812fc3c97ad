// The IGES import: our export read back, one entry of each converted type
// from files written apart from the program (fixtures/make_iges_fixtures.py),
// the Global section's delimiters, damaged files ending with their line,
// long point lists in pieces, the kinds it does not convert named, and a
// cancel that leaves the drawing as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/igesreader.h"
#include "exchange/igeswriter.h"
#include "exchange/textout.h"
#include "exchange/import.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "tests/exchange/foreignfixtures.h"

namespace {

// Feeds IGES data to the importer and checks the entities that appear in the document. The data
// comes from three places: the program's own export of a second document, fixture files, and texts
// put together here line by line for sizes no fixture needs to hold. Import runs a file through
// CHVImport and keeps its messages, and All copies the resulting entities out for comparison. The
// last test leaves the document aside and questions the IgesFile parser directly.
PointRecord P(double x, double y, double z = 0) { return PointRecord{x, y, z, 0, 0}; }

struct Entity {
  EntityRecord record;
  std::vector<PointRecord> points;
  std::string text;
};

// Two documents are kept apart so that a drawing exported from source is read back into doc, which
// starts without it.
class IgesImportTest : public ::testing::Test {
 protected:
  IgesImportTest() {
    for (CHALVDoc* d : {&source, &doc}) {
      d->ResetDocument();
      d->m_dDrawingUnit = 1.0;
    }
  }
  std::int32_t Add(CHALVDoc& d, unsigned type, std::vector<PointRecord> points, const std::string& text = {}) {
    PointWorkBuffer buffer;
    std::copy(points.begin(), points.end(), buffer.data());
    EXPECT_EQ(d.AddEntity(type, buffer.data(), static_cast<int>(points.size()), text, 0), 1);
    return d.GetEntityCount() - 1;
  }
  // The importer lives just for this call, so its error and its list of unconverted types are
  // copied to the fixture before it goes. The scale is taken from doc at the time of the call; set
  // the drawing unit first.
  int Import(const std::string& path) {
    CHVImport import(&doc);
    import.unitScale = doc.m_dDrawingUnit;
    const int result = import.ImportIgesFile(path);
    error = import.LastError();
    notImported = import.notImportedText;
    return result;
  }
  std::vector<Entity> All() const {
    std::vector<Entity> out;
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      Entity e;
      doc.GetEntityRecord(i, e.record);
      e.points.resize(e.record.pointCount);
      // A grid header's point count is a number of rows and not of stored points, so no range is
      // read for it.
      if (e.record.entityType != kEntGridHeader && e.record.pointCount > 0)
        doc.GetEntityPointRange(i, 0, e.record.pointCount, e.points.data());
      doc.GetEntityTextCString(i, e.text);
      // The stored text may carry a font suffix after a marker; it is cut off so that tests
      // compare the wording alone.
      if (const std::size_t cut = e.text.find(kTextFontSuffixMarker); cut != std::string::npos) e.text.resize(cut);
      out.push_back(std::move(e));
    }
    return out;
  }
  static void Near(const PointRecord& a, const PointRecord& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc source;
  CHALVDoc doc;
  std::string error, notImported;
};

TEST_F(IgesImportTest, OurExportReadsBackWithinAMillionthOfAMicron) {
  // A unit other than 1 makes both directions of the scaling count: 40.5 is written as 10.125 and
  // multiplied by 4 again on the way in.
  source.m_dDrawingUnit = 4.0;
  doc.m_dDrawingUnit = 4.0;
  const std::int32_t line = Add(source, kEntVector, {P(1.25, -3, 7), P(40.5, 12.125, -2)});
  source.SetEntityColor(line, 0x020000FF);
  source.SetEntityLayer(line, 5);
  // The fourth point gives an axis direction and its distance from the centre is not written, so
  // the checks below compare the first three points.
  Add(source, kEntCircleArc, {P(10, 20, 3), P(16, 20, 3), P(16, 20, 3), P(10, 30, 3)});
  Add(source, kEntCircleArc, {P(0, 0, 0), P(5, 0, 0), P(0, 5, 0), P(0, 5, 0)});
  Add(source, kEntText3D, {P(2, 3, 0), P(42, 3, 0), P(2, 11, 0), P(42, 11, 0)}, "Plan 1:50");
  Add(source, kEntPlane, {P(0, 0, 1), P(5, 0, 1), P(5, 5, 2), P(0, 5, 2), P(0, 0, 1)});
  CHVExport exporter(&source);
  const std::string path = dir.File("round.igs");
  ASSERT_EQ(exporter.ExportIgesFile(path), 1);
  ASSERT_EQ(Import(path), 1) << error;
  EXPECT_EQ(notImported, "");
  const std::vector<Entity> got = All();
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].record.entityType, kEntVector);
  Near(got[0].points[0], P(1.25, -3, 7));
  Near(got[0].points[1], P(40.5, 12.125, -2));
  EXPECT_EQ(got[0].record.color, 0x020000FF);
  EXPECT_EQ(got[0].record.layer, 6) << "a level L comes back as layer L + 1";
  EXPECT_EQ(got[1].record.entityType, kEntCircleArc);
  Near(got[1].points[0], P(10, 20, 3));
  Near(got[1].points[1], P(16, 20, 3));
  Near(got[1].points[2], P(16, 20, 3));
  EXPECT_EQ(got[2].record.entityType, kEntCircleArc);
  Near(got[2].points[0], P(0, 0, 0));
  Near(got[2].points[1], P(5, 0, 0));
  Near(got[2].points[2], P(0, 5, 0));
  EXPECT_EQ(got[3].record.entityType, kEntText3D);
  EXPECT_EQ(got[3].text, "Plan 1:50");
  ASSERT_EQ(got[3].points.size(), 4u);
  Near(got[3].points[0], P(2, 3, 0));
  Near(got[3].points[1], P(42, 3, 0));
  Near(got[3].points[2], P(2, 11, 0));
  Near(got[3].points[3], P(42, 11, 0));
  EXPECT_EQ(got[4].record.entityType, kEntPlane);
  ASSERT_EQ(got[4].points.size(), 5u);
  Near(got[4].points[2], P(5, 5, 2));
}

TEST_F(IgesImportTest, EachTypeOfTheForeignFileBecomesItsEntities) {
  ASSERT_EQ(Import(foreignfixtures::Fixture("types.igs")), 1) << error;
  // The number in brackets counts the entries left out. Type 106 is listed although the long point
  // list below, also a 106, is imported, so the type number alone does not decide.
  EXPECT_EQ(notImported, "Not imported: type 106 (1), 126 (2), 144 (1)");
  const std::vector<Entity> e = All();
  std::size_t at = 0;
  // Walks the entities in drawing order, so the calls below must keep the order of the import.
  // Grid rows are stepped over because they follow their header. The static empty entity gives the
  // returned reference something to refer to when the list runs out.
  const auto next = [&](unsigned type) -> const Entity& {
    static const Entity kNone{};
    while (at < e.size() && e[at].record.entityType == kEntGridRow) ++at;
    if (at >= e.size()) {
      ADD_FAILURE() << "no entity for type " << type;
      return kNone;
    }
    EXPECT_EQ(e[at].record.entityType, type) << "entity " << at;
    return e[at++];
  };
  const Entity& circle = next(kEntCircleArc);
  EXPECT_EQ(circle.record.color, 0x020000FF) << "colour number 2 is red";
  EXPECT_EQ(circle.record.layer, 4);
  ASSERT_GE(circle.points.size(), 3u);
  // Start and end coincide on a full circle.
  Near(circle.points[1], circle.points[2]);
  const Entity& arc = next(kEntCircleArc);
  Near(arc.points[0], P(10, 0, 1));
  Near(arc.points[1], P(12, 0, 1));
  const Entity& composite = next(kEntVector);
  ASSERT_GE(composite.points.size(), 3u) << "the line and the arc meet: one Vector";
  Near(composite.points.front(), P(0, 20, 0));
  // The end of the arc gets a wider tolerance than the 1e-9 used elsewhere.
  Near(composite.points.back(), P(15, 25, 0), 1e-6);
  next(kEntEllipseArc5);
  const Entity& polyline = next(kEntVector);
  ASSERT_EQ(polyline.points.size(), 3u);
  Near(polyline.points[2], P(2, 0, 2));
  const Entity& plane = next(kEntPlane);
  ASSERT_EQ(plane.points.size(), 4u);
  Near(plane.points[0], P(0, 0, 5));
  const Entity& exponents = next(kEntVector);
  Near(exponents.points[0], P(150, -25, 0));
  Near(exponents.points[1], P(3, 0.025, 0));
  next(kEntCurve);
  const Entity& point = next(kEntVector);
  // A blank level reads as 0 and so gives layer 1, by the same rule of level + 1.
  EXPECT_EQ(point.record.layer, 1) << "a blank level";
  EXPECT_EQ(point.record.color, 0x02000000) << "a blank colour";
  const Entity& ruled = next(kEntGridHeader);
  EXPECT_EQ(ruled.record.pointCount, 2);
  const Entity& revolved = next(kEntGridHeader);
  EXPECT_EQ(revolved.record.pointCount, 2) << "a straight generatrix: two rows";
  // The index already stands just past the header, on the first row of the revolved grid; the
  // following call then skips the rows.
  EXPECT_EQ(e[at].record.pointCount, 13) << "of 13 points over a half turn";
  const Entity& tabulated = next(kEntGridHeader);
  EXPECT_EQ(tabulated.record.pointCount, 2);
  const Entity& turned = next(kEntVector);
  Near(turned.points[0], P(100, 1, 0));
  Near(turned.points[1], P(100, 2, 0));
  const Entity& first = next(kEntText3D);
  const Entity& second = next(kEntText3D);
  EXPECT_EQ(first.text, "FIRST");
  EXPECT_EQ(second.text, "SECOND");
  EXPECT_EQ(second.record.layer, 3);
  // The low byte is red, as in 0x020000FF above, so this value is blue.
  EXPECT_EQ(second.record.color, 0x02FF0000);
  Near(first.points[1], P(10, 30, 0));
  const Entity& leader = next(kEntVector);
  EXPECT_EQ(leader.points.size(), 3u);
  const Entity& head = next(kEntVector);
  EXPECT_EQ(head.points.size(), 4u) << "a closed arrowhead";
  Near(head.points[1], P(10, 40, 0));
  // The subfigure: its own line and its inner instance's, at twice the size.
  const Entity& own = next(kEntVector);
  Near(own.points[0], P(50, 50, 0));
  Near(own.points[1], P(52, 50, 0));
  const Entity& nested = next(kEntVector);
  Near(nested.points[0], P(50, 52, 0));
  Near(nested.points[1], P(52, 52, 0));
  // The array: three columns, two rows.
  for (int r = 0; r < 2; ++r) {
    // Columns run fastest: the last copy, r = 1 and c = 2, starts at 64, 5.
    for (int c = 0; c < 3; ++c) {
      const Entity& copy = next(kEntVector);
      Near(copy.points[0], P(60 + 2 * c, 5 * r, 0));
    }
  }
  // Reaching the end exactly shows that no entity came in beyond those asked for.
  EXPECT_EQ(at, e.size()) << "the members of subfigures are drawn where instances place them only";
}

TEST_F(IgesImportTest, TheGlobalSectionsDelimitersAreHonoured) {
  ASSERT_EQ(Import(foreignfixtures::Fixture("delims.igs")), 1) << error;
  const std::vector<Entity> e = All();
  ASSERT_EQ(e.size(), 2u);
  Near(e[0].points[1], P(3, 4, 0));
  // The text itself holds a comma and a semicolon, so a string has to be taken by its character
  // count and not by looking for the next delimiter.
  EXPECT_EQ(e[1].text, "A,B;");
}

TEST_F(IgesImportTest, ADamagedFileEndsWithItsLineAndAddsNothing) {
  struct Row {
    const char* file;
    int line;
    const char* message;
  } rows[] = {{"pointer.igs", 4, "not a valid IGES file"},   {"token.igs", 8, "not a valid IGES file"},
              {"hollerith.igs", 9, "not a valid IGES file"}, {"range.igs", 9, "out of range"},
              {"backpointer.igs", 9, "not a valid IGES file"}, {"short.igs", 6, "not a valid IGES file"}};
  // One entity is there beforehand, so the count of 1 after a failed import shows both that
  // nothing was added and that nothing was lost. The document is shared by the rows, so a leftover
  // would also show in the next one.
  Add(doc, kEntVector, {P(0, 0), P(1, 1)});
  for (const Row& r : rows) {
    const std::string path = foreignfixtures::Fixture(std::string("damaged/") + r.file);
    EXPECT_EQ(Import(path), 0) << r.file;
    EXPECT_NE(error.find(r.message), std::string::npos) << r.file << ": " << error;
    EXPECT_NE(error.find("line " + std::to_string(r.line)), std::string::npos) << r.file << ": " << error;
    EXPECT_EQ(doc.GetEntityCount(), 1) << r.file;
  }
}

// A copious data entry of n points as a file of its own.
std::string CopiousFile(int n) {
  // n must be at least 1, since the last point's z carries the closing semicolon. The flag 2 after
  // the type announces x, y, z triples, which goes with form 12 in the directory entry.
  IgesParameters p;
  p.Raw("106,2,");
  p.Int(n, ',');
  for (int i = 0; i < n; ++i) {
    p.Real(i, ',');
    p.Real(i % 7, ',');
    p.Real(0.0, i + 1 == n ? ';' : ',');
  }
  // One blank Start line opens the file. There is no Global or Terminate line, and the import is
  // expected to succeed without them.
  std::string text = std::string(72, ' ') + "S      1\n";
  std::vector<std::string> lines;
  // Parameter data may fill 64 columns; the next 8 name the directory line the data belongs to.
  p.Pack(64, [&](std::string_view s) { lines.emplace_back(s); });
  const auto field = [](long v) {
    std::string s;
    AppendIntRight(s, v, 8);
    return s;
  };
  text += field(106) + field(1) + field(0) + field(1) + field(0) + field(0) + field(0) + field(0) + "00000000D      1\n";
  // The count of parameter lines goes into the directory, which precedes them in the file, so the
  // parameters had to be packed first.
  text += field(106) + field(0) + field(0) + field(static_cast<long>(lines.size())) + field(12) +
          std::string(32, ' ') + "D      2\n";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string l(lines[i]);
    l.resize(64, ' ');
    l += field(1) + "P" + std::string(7 - std::to_string(i + 1).size(), ' ') + std::to_string(i + 1) + "\n";
    text += l;
  }
  return text;
}

TEST_F(IgesImportTest, LongPointListsGoInPiecesThatShareTheirEnds) {
  CHVImport import(&doc);
  // The unit scale is left at its default here, and the last point is expected back with the
  // coordinates it was written with.
  ASSERT_EQ(import.ImportIgesBytes(CopiousFile(12000), "long.igs"), 1) << import.LastError();
  const std::vector<Entity> e = All();
  ASSERT_EQ(e.size(), 3u);
  constexpr std::size_t kPiece = kMaxEntityPoints;
  EXPECT_EQ(e[0].points.size(), kPiece);
  EXPECT_EQ(e[1].points.size(), kPiece);
  // A later piece begins with the last point of the one before, so three pieces hold 12002 points
  // in all. Were the limit 5000, they would have 5000, 5000 and 2002. The count of 12000 gives
  // three pieces for limits from 4001 to 6000; a limit outside that range needs another count.
  EXPECT_EQ(e[2].points.size(), 12000u - 2 * (kPiece - 1));
  Near(e[1].points.front(), e[0].points.back());
  Near(e[2].points.front(), e[1].points.back());
  Near(e[2].points.back(), P(11999, 11999 % 7, 0));
}

// n line entries.
std::string LinesFile(int n) {
  std::string text = std::string(72, ' ') + "S      1\n";
  // The parameter lines are gathered apart because they follow the whole directory, while one pass
  // over i makes both.
  std::string parameters;
  const auto number = [](long v, int width) {
    std::string s;
    AppendIntRight(s, v, width);
    return s;
  };
  for (int i = 0; i < n; ++i) {
    const long de = 2L * i + 1;
    text += number(110, 8) + number(i + 1, 8) + number(0, 8) + number(1, 8) + std::string(32, ' ') + "00000000D" +
            number(de, 7) + "\n";
    text += number(110, 8) + number(0, 8) + number(0, 8) + number(1, 8) + std::string(40, ' ') + "D" +
            number(de + 1, 7) + "\n";
    std::string p = "110," + std::to_string(i) + ".0,0.0,0.0," + std::to_string(i) + ".0,1.0,0.0;";
    p.resize(64, ' ');
    parameters += p + number(de, 8) + "P" + number(i + 1, 7) + "\n";
  }
  return text + parameters;
}

TEST_F(IgesImportTest, ACancelAddsNothing) {
  CHVImport import(&doc);
  int polls = 0;
  import.progress.breakCheck = [&] { return ++polls > 1; };
  // The first poll lets the import go on and the second stops it, so 5000 lines have to be enough
  // for two polls. Cancelled then tells this 0 from that of a damaged file.
  EXPECT_EQ(import.ImportIgesBytes(LinesFile(5000), "many.igs"), 0);
  EXPECT_TRUE(import.progress.Cancelled());
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

TEST_F(IgesImportTest, AnEmptyFileAddsNothingAndSucceeds) {
  CHVImport import(&doc);
  // A result of 1 means that nothing went wrong, not that something was added.
  EXPECT_EQ(import.ImportIgesBytes("", "empty.igs"), 1);
  EXPECT_EQ(import.ImportIgesBytes(std::string(72, ' ') + "S      1\n", "start.igs"), 1);
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

// Directory fields as writers align them, and some no writer should make:
// right-aligned digits are read at once, the rest by their characters.
TEST(IgesReaderFields, DirectoryFieldsReadWhateverTheirAlignment) {
  // The value may stand anywhere in the eight columns and may have a sign. A blank between digits,
  // a letter, a decimal point, a tab or a lone sign makes the whole field 0; it is not cut down to
  // the digits that can be read, so 12a is 0 and not 12.
  struct Row {
    const char* field;
    int value;
  } rows[] = {{"       7", 7},  {"7       ", 7},   {"  -3    ", -3}, {"      +5", 5},         {"        ", 0},
              {"   1 2  ", 0},  {"99999999", 99999999}, {"  12a   ", 0}, {"00000042", 42},  {"-       ", 0},
              {"     1.5", 0},  {"\t      3", 0}};
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string("[") + r.field + "]");
    const std::string field(r.field);
    // A row of another width would shift the columns behind it and spoil the whole line.
    ASSERT_EQ(field.size(), 8u);
    std::string text = std::string(72, ' ') + "S      1\n";
    // The level (field 5) and the colour (field 13) carry the row's text.
    text += "     110       1       0       0" + field + "       0       0       000000000D      1\n";
    text += "     110       0" + field + "       1       0" + std::string(32, ' ') + "D      2\n";
    std::string parameters = "110,0.,0.,0.,1.,1.,0.;";
    parameters.resize(64, ' ');
    text += parameters + "       1P      1\n";
    text += "S      1G      0D      2P      1" + std::string(40, ' ') + "T      1\n";
    IgesFile file;
    // A field that cannot be read does not fail the parse; it counts as 0.
    ASSERT_TRUE(file.Parse(text)) << file.error;
    ASSERT_EQ(file.entries.size(), 1u);
    // This is the level as it stands in the file; the step to layer + 1 belongs to the import.
    EXPECT_EQ(file.entries[0].Level(), r.value);
    EXPECT_EQ(file.entries[0].Color(), r.value);
    EXPECT_EQ(file.entries[0].Type(), 110);
    // The type number is counted along with the six coordinates.
    EXPECT_EQ(file.entries[0].count, 7u);
  }
}

}  // namespace
