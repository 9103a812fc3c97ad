// The DXF toolkit: telling the forms apart, the tables and walks, damaged
// files, the writer's records and the data file of defaults.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dwg/dxfdrawing.h"
#include "platform/dwg/dxfgroups.h"
#include "support/dxfverdict.h"
#include "support/tempdir.h"

namespace {

using platform::DxfEntityData;
using platform::DxfEntityHeader;
using platform::DxfHandle;
using platform::DxfTable;
using platform::DxfTableRecord;
using platform::DxfToolkit;

// The two defaults that tests look for: a new drawing must show $LTSCALE as 2, and the LAYER lines
// feed the layer that DefaultLayer() hands out.
constexpr char kDefaults[] = "$LTSCALE = 2\nLAYER.name = 0\nLAYER.color = 7\n";

// gtest builds a new fixture for each test, so every test starts with its own temporary folder and
// its own initialised toolkit, and no error state or file carries over from another test.
class DxfToolkitTest : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so the bodies may take the toolkit
  // as ready. The file adinit.dat stays in the folder, and FailedSaveLeavesTheOldFile counts on
  // finding it there.
  void SetUp() override { ASSERT_TRUE(toolkit.Initialise(temp.Write("adinit.dat", kDefaults))); }

  // Walks one named list, a block or a space, and gathers the kind of each entity in file order. A
  // list that isn't found gives the same empty vector as a list with no entities, so a comparison
  // with an empty vector can't tell the two apart.
  std::vector<std::string> Kinds(const DxfHandle& d, const char* list) {
    std::vector<std::string> kinds;
    auto walk = d->EntityList(list);
    if (!walk) return kinds;
    DxfEntityHeader h;
    DxfEntityData e;
    while (walk->Next(h, e)) kinds.push_back(h.kind);
    return kinds;
  }

  // Members are destroyed in reverse order, so the toolkit goes before the folder that holds its
  // data file.
  testsupport::TempDir temp;
  DxfToolkit toolkit;
};

// One small drawing with something in every section: the layer WALLS, the block DOOR with its base
// point at 1, 2, 0, and three entities. It runs to 142 lines, a code line and a value line for
// each group. Changing its length or its last groups also changes the cut and the line number that
// DamagedFilesGiveTheLineAndNoDrawing expects.
const std::string kSmall =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$PDMODE\n70\n34\n9\n$EXTMAX\n10\n200\n20\n100\n30\n0\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nWALLS\n70\n0\n62\n1\n6\nDASHED\n0\nENDTAB\n"
    "0\nENDSEC\n"
    "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nDOOR\n70\n0\n10\n1\n20\n2\n30\n0\n0\nLINE\n8\n0\n10\n0\n20\n0\n30\n0\n"
    "11\n1\n21\n0\n31\n0\n0\nENDBLK\n8\n0\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nWALLS\n62\n3\n10\n1.5\n20\n2\n30\n0\n11\n3\n21\n4\n31\n0\n"
    "0\nLWPOLYLINE\n8\n0\n90\n2\n70\n1\n10\n0\n20\n0\n42\n1\n10\n5\n20\n0\n"
    "0\nCIRCLE\n8\n0\n67\n1\n10\n0\n20\n0\n30\n0\n40\n2\n0\nENDSEC\n0\nEOF\n";

}  // namespace

// Opens kSmall from memory and follows each section to where its values come out: header
// variables, table records found by name, the block's entities and the two spaces.
TEST_F(DxfToolkitTest, ReadsHeaderTablesBlocksAndSpaces) {
  DxfHandle d = toolkit.OpenDrawingBytes(kSmall);
  ASSERT_TRUE(d) << toolkit.LastErrorText();
  EXPECT_EQ(d->Header().acadVer, "AC1009");
  EXPECT_EQ(d->Header().pdMode, 34);
  EXPECT_EQ(d->Header().extMax.x, 200.0);
  ASSERT_EQ(d->RecordCount(DxfTable::kLayer), 1);
  // Asked for in small letters although the file says WALLS: the lookup by name must ignore case.
  const DxfTableRecord* walls = d->FindByName(DxfTable::kLayer, "walls");
  ASSERT_TRUE(walls);
  EXPECT_EQ(walls->color, 1);
  EXPECT_EQ(walls->lineType, "DASHED");
  const DxfTableRecord* door = d->FindByName(DxfTable::kBlockRecord, "DOOR");
  ASSERT_TRUE(door);
  // The base point comes from the BLOCK entity's own groups 10, 20 and 30, so y is the 2 of its
  // group 20.
  EXPECT_EQ(door->basePoint.y, 2.0);
  // A block's list opens with the BLOCK entity itself, and ENDBLK is not handed out. A test that
  // wants the first drawn entity of a block has to step over one.
  EXPECT_EQ(Kinds(d, "DOOR"), (std::vector<std::string>{"BLOCK", "LINE"}));
  // The light polyline stands for a POLYLINE with its vertices; the circle
  // lies in paper space.
  EXPECT_EQ(Kinds(d, "*MODEL_SPACE"), (std::vector<std::string>{"LINE", "POLYLINE", "VERTEX", "VERTEX", "SEQEND"}));
  EXPECT_EQ(Kinds(d, "*PAPER_SPACE"), (std::vector<std::string>{"CIRCLE"}));

  auto walk = d->EntityList("*MODEL_SPACE");
  DxfEntityHeader h;
  DxfEntityData e;
  ASSERT_TRUE(walk->Next(h, e));
  EXPECT_EQ(h.layer, "WALLS");
  EXPECT_EQ(h.color, 3);
  // Groups 10, 20 and 30 fill point[0], and 11, 21 and 31 fill point[1]. So x 1.5 is the LINE's
  // group 10 and y 4 is its group 21.
  EXPECT_EQ(e.point[0].x, 1.5);
  EXPECT_EQ(e.point[1].y, 4.0);
  ASSERT_TRUE(walk->Next(h, e));
  // The POLYLINE made from the light polyline takes over its flags: group 70 was 1, and bit 1 is
  // the one tested.
  EXPECT_EQ(e.Integer(70) & 1, 1);  // closed
  ASSERT_TRUE(walk->Next(h, e));
  // In the file the group 42 stands after the first 10 and 20 pair and before the second, so its
  // value belongs to the first vertex.
  EXPECT_EQ(e.Real(42), 1.0);  // the first vertex's bulge
  // A walk starts again from the top.
  walk->Rewind();
  ASSERT_TRUE(walk->Next(h, e));
  EXPECT_EQ(h.kind, "LINE");
}

// A walk hands each entity out in the same header and data: an entity
// with no groups of its own must read as default-made ones, not keep what
// the entity before it set.
TEST_F(DxfToolkitTest, AnEntityKeepsNothingOfTheOneBefore) {
  // The SPLINE carries values for the shared header fields and for points, reals, integers, angles
  // and texts, nearly all unlike the defaults. The LINE after it has no groups at all, so whatever
  // it shows beyond a default can only be left over from the SPLINE.
  const std::string text =
      "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n70\n0\n10\n0\n20\n0\n30\n0\n"
      "0\nSPLINE\n5\n1A\n8\nWALLS\n6\nDASHED\n62\n3\n39\n2\n48\n4\n67\n1\n210\n0\n220\n1\n230\n0\n"
      "1\nT\n2\nN\n7\nS\n90\n5\n10\n1\n20\n2\n30\n3\n12\n4\n16\n5\n38\n6\n44\n7\n40\n8\n41\n9\n"
      "50\n10\n51\n11\n70\n12\n79\n13\n11\n1\n21\n2\n31\n3\n"
      "0\nLINE\n0\nENDBLK\n0\nENDSEC\n0\nEOF\n";
  DxfHandle d = toolkit.OpenDrawingBytes(text);
  ASSERT_TRUE(d) << toolkit.LastErrorText();
  auto walk = d->EntityList("B");
  ASSERT_TRUE(walk);
  DxfEntityHeader h;
  DxfEntityData e;
  // The same h and e go into each call. With a new pair for each entity the test would prove
  // nothing.
  ASSERT_TRUE(walk->Next(h, e));  // BLOCK
  ASSERT_TRUE(walk->Next(h, e));
  ASSERT_EQ(h.kind, "SPLINE");
  // Handles are hexadecimal text: the group 5 value 1A reads as 26.
  EXPECT_EQ(h.handle, 0x1Au);
  // The last digit of the code picks the point: group 16 sets the x of point[6]. These checks
  // prove that the SPLINE did fill the fields, without which the comparisons further down would
  // pass for no reason.
  EXPECT_EQ(e.point[6].x, 5.0);
  EXPECT_EQ(e.longPoints.size(), 1u);
  EXPECT_EQ(e.longReals.size(), 2u);
  EXPECT_EQ(e.Integer(79), 13);
  ASSERT_TRUE(walk->Next(h, e));
  ASSERT_EQ(h.kind, "LINE");
  // Default-made objects serve as the yardstick, so a field whose default is not zero is still
  // compared with the right value.
  const DxfEntityHeader dh;
  const DxfEntityData dd;
  EXPECT_EQ(h.handle, dh.handle);
  EXPECT_EQ(h.layer, dh.layer);
  EXPECT_EQ(h.lineType, dh.lineType);
  EXPECT_EQ(h.color, dh.color);
  EXPECT_EQ(h.thickness, dh.thickness);
  EXPECT_EQ(h.extrusion.y, dh.extrusion.y);
  EXPECT_EQ(h.extrusion.z, dh.extrusion.z);
  EXPECT_EQ(h.lineTypeScale, dh.lineTypeScale);
  EXPECT_EQ(h.paperSpace, dh.paperSpace);
  // Every slot is looked at, not just the ones the SPLINE set, since a partial reset could miss
  // the higher ones such as point[6].
  for (int i = 0; i < DxfEntityData::kPoints; ++i) {
    EXPECT_EQ(e.point[i].x, 0.0) << i;
    EXPECT_EQ(e.point[i].y, 0.0) << i;
    EXPECT_EQ(e.point[i].z, 0.0) << i;
  }
  // Covers the codes 38 to 49 one by one. The SPLINE set 38, 40, 41 and 44 among them, and in the
  // next loop 70 and 79, the two ends of that range.
  for (int code = 38; code <= 49; ++code) EXPECT_EQ(e.Real(code), 0.0) << code;
  for (int code = 70; code <= 79; ++code) EXPECT_EQ(e.Integer(code), 0) << code;
  EXPECT_EQ(e.angle[0], 0.0);
  EXPECT_EQ(e.angle[1], 0.0);
  EXPECT_EQ(e.count90, dd.count90);
  EXPECT_EQ(e.text, dd.text);
  EXPECT_EQ(e.name, dd.name);
  EXPECT_EQ(e.style, dd.style);
  // The growing lists must be emptied too. If they were only appended to, the LINE would still
  // show the one point and two reals counted above.
  EXPECT_TRUE(e.longPoints.empty());
  EXPECT_TRUE(e.longReals.empty());
}

// After a rename the old name must still lead to the block, because entities that refer to it keep
// the old text. BlockNameOf maps old to new, while the table itself answers to the new name.
TEST_F(DxfToolkitTest, RenamedBlocksAreFoundByTheirReferences) {
  DxfHandle d = toolkit.OpenDrawingBytes(kSmall);
  ASSERT_TRUE(d);
  ASSERT_TRUE(d->RenameBlockRecord("DOOR", "DOORHV(0)"));
  EXPECT_EQ(d->BlockNameOf("DOOR"), "DOORHV(0)");
  EXPECT_TRUE(d->FindByName(DxfTable::kBlockRecord, "DOORHV(0)"));
}

TEST_F(DxfToolkitTest, DamagedFilesGiveTheLineAndNoDrawing) {
  struct Case {
    const char* what;
    std::string text;
    const char* message;
  };
  const std::string entities = "0\nSECTION\n2\nENTITIES\n";
  const std::vector<Case> cases = {
      {"cut before EOF", kSmall.substr(0, kSmall.size() - 8), "line 141: the file ends early"},
      {"cut after a code", entities + "0\nLINE\n10\n", "line 7: group 10 has no value"},
      {"bad group code", entities + "x1\n0\n", "line 5: bad group code"},
      {"unknown group code", entities + "1500\nA\n", "line 5: unknown group code 1500"},
      {"bad number", entities + "0\nLINE\n10\n1.5.3\n", "line 8: bad number"},
      {"not finite", entities + "0\nLINE\n10\n1e999\n", "line 8: bad number"},
      {"nan", entities + "0\nLINE\n20\nnan\n", "line 8: bad number"},
      {"bad integer", entities + "0\nLINE\n62\n1.5\n", "line 8: bad integer"},
      {"no section", "0\nLINE\n0\nEOF\n", "line 1: SECTION expected"},
      {"unclosed block", "0\nSECTION\n2\nBLOCKS\n0\nBLOCK\n2\nB\n0\nENDSEC\n0\nEOF\n", "ENDBLK expected"},
      {"empty", "", "line 1: the file ends early"},
  };
  // One toolkit runs through all the cases, so each failed open must also replace the error text
  // of the one before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(toolkit.OpenDrawingBytes(c.text));
    EXPECT_EQ(toolkit.LastError(), platform::DxfError::kInvalidFile);
    // The message is searched for in two parts, the fixed opening and the detail, so the test
    // doesn't depend on the words between or after them.
    EXPECT_NE(toolkit.LastErrorText().find("not a valid DXF file ("), std::string::npos) << toolkit.LastErrorText();
    EXPECT_NE(toolkit.LastErrorText().find(c.message), std::string::npos) << toolkit.LastErrorText();
  }
}

TEST_F(DxfToolkitTest, NumbersPassedOverAreJudgedAsNumbersRead) {
  // The open only checks the numbers of the entities it passes over; the
  // header's it reads. Both must take and refuse the same texts.
  const auto header = [](const std::string& v) {
    return "0\nSECTION\n2\nHEADER\n9\n$LTSCALE\n40\n" + v + "\n0\nENDSEC\n0\nEOF\n";
  };
  const auto entity = [](const std::string& v) {
    return "0\nSECTION\n2\nENTITIES\n0\nLINE\n10\n" + v + "\n0\nENDSEC\n0\nEOF\n";
  };
  // kEither is for numbers too small for a double, such as 1e-400. Whether they are taken is left
  // open, but the two paths must still agree.
  enum Verdict { kTaken, kRefused, kEither };
  struct Case {
    std::string text;
    Verdict verdict;
  };
  // The long texts probe the range without an exponent: 1 and 250 zeros is 1e250 and fits a
  // double, 1 and 320 zeros is beyond the largest, about 1.8e308. A point, 280 zeros and a 1 is
  // 1e-281, still well inside.
  const std::vector<Case> cases = {
      {"2.5", kTaken}, {"-.5", kTaken}, {"5.", kTaken}, {"+3", kTaken}, {" 7\t", kTaken}, {"1E-300", kTaken},
      {"1e308", kTaken}, {"-1.5e+99", kTaken}, {"1e100", kTaken}, {"1" + std::string(250, '0'), kTaken},
      {"0." + std::string(280, '0') + "1", kTaken}, {"1e309", kRefused}, {"1" + std::string(320, '0'), kRefused},
      {"1e", kRefused}, {"1e+", kRefused}, {".", kRefused}, {"-", kRefused}, {"", kRefused}, {"1.5.3", kRefused},
      {"0x10", kRefused}, {"inf", kRefused}, {"nan", kRefused}, {"1,5", kRefused}, {"1e-400", kEither},
      {"0." + std::string(400, '0') + "1", kEither},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.text + "\"");
    const bool read = static_cast<bool>(toolkit.OpenDrawingBytes(header(c.text)));
    // The entity goes second on purpose: the error text looked at below is that of the latest
    // open.
    const bool passed = static_cast<bool>(toolkit.OpenDrawingBytes(entity(c.text)));
    EXPECT_EQ(passed, read);
    if (!passed) {
      EXPECT_NE(toolkit.LastErrorText().find("line 8: bad number"), std::string::npos) << toolkit.LastErrorText();
    }
    if (c.verdict != kEither) {
      EXPECT_EQ(read, c.verdict == kTaken);
    }
  }
}

TEST_F(DxfToolkitTest, IntegersPassedOverAreJudgedAsIntegersRead) {
  // As the reals above: the header's $PDMODE is read, an entity's colour
  // only passed over; both take and refuse the same texts.
  const auto header = [](const std::string& v) {
    return "0\nSECTION\n2\nHEADER\n9\n$PDMODE\n70\n" + v + "\n0\nENDSEC\n0\nEOF\n";
  };
  const auto entity = [](const std::string& v) {
    return "0\nSECTION\n2\nENTITIES\n0\nLINE\n62\n" + v + "\n0\nENDSEC\n0\nEOF\n";
  };
  // No verdict is listed here, only agreement between the two paths is asked for. The last text
  // has twenty digits and goes past the largest 64-bit integer, 9223372036854775807.
  for (const std::string text : {"3", "  -12", "+5", " 7 ", "\t4", "1.0", "-2.", "7\r", "1.5", "", "-", "12a",
                                 "0x1", " ", "99999999999999999999"}) {
    SCOPED_TRACE("\"" + text + "\"");
    const bool read = static_cast<bool>(toolkit.OpenDrawingBytes(header(text)));
    const bool passed = static_cast<bool>(toolkit.OpenDrawingBytes(entity(text)));
    EXPECT_EQ(passed, read);
    if (!passed) {
      EXPECT_NE(toolkit.LastErrorText().find("line 8: bad integer"), std::string::npos) << toolkit.LastErrorText();
    }
  }
  // A group 67 of 1 in any form puts its entity in paper space.
  for (const std::string flag : {"1", "  1", "+1", "1.0", "0", "2"}) {
    SCOPED_TRACE("\"" + flag + "\"");
    DxfHandle d = toolkit.OpenDrawingBytes("0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n67\n" + flag +
                                           "\n10\n1\n0\nENDSEC\n0\nEOF\n");
    ASSERT_TRUE(d) << toolkit.LastErrorText();
    const bool paper = flag == "1" || flag == "  1" || flag == "+1" || flag == "1.0";
    // Both lists are checked, so an entity that turned up in both spaces, or in neither, would
    // fail as well.
    EXPECT_EQ(Kinds(d, "*PAPER_SPACE"), paper ? std::vector<std::string>{"LINE"} : std::vector<std::string>{});
    EXPECT_EQ(Kinds(d, "*MODEL_SPACE"), paper ? std::vector<std::string>{} : std::vector<std::string>{"LINE"});
  }
}

TEST_F(DxfToolkitTest, BinaryFormsOfBothCodeWidthsRead) {
  // The same LINE as one-byte codes (R12) and as two-byte codes (later).
  const auto binary = [](bool twoByte) {
    // Builds the file byte by byte behind the sentinel that marks the binary form. The two results
    // differ only in the width of the group codes.
    std::string b(platform::kDxfBinarySentinel);
    const auto code = [&](int c) {
      if (twoByte) {
        // Low byte first: code 62 becomes 3E 00, or just 3E in the one-byte form.
        b.push_back(static_cast<char>(c & 0xFF));
        b.push_back(static_cast<char>(c >> 8));
      } else {
        b.push_back(static_cast<char>(c));
      }
    };
    const auto text = [&](int c, const char* s) {
      code(c);
      b += s;
      // The += stops at the end of the C string, so the zero byte that ends a string value has to
      // be added by hand.
      b.push_back('\0');
    };
    const auto real = [&](int c, double v) {
      code(c);
      // The eight bytes go in as they lie in memory, which is the file's order only on a
      // little-endian machine.
      b.append(reinterpret_cast<const char*>(&v), 8);
    };
    text(0, "SECTION");
    text(2, "ENTITIES");
    text(0, "LINE");
    text(8, "L1");
    code(62);
    // The colour is a 16-bit value with the low byte first, 05 00, in both forms. Only codes
    // change width, not values.
    b.push_back(5);
    b.push_back(0);
    real(10, 1.25);
    real(20, -2.0);
    real(11, 7.0);
    text(0, "ENDSEC");
    text(0, "EOF");
    return b;
  };
  // The width is not passed to the open, so the reader has to find it out from the bytes after the
  // sentinel.
  for (bool twoByte : {false, true}) {
    SCOPED_TRACE(twoByte);
    DxfHandle d = toolkit.OpenDrawingBytes(binary(twoByte));
    ASSERT_TRUE(d) << toolkit.LastErrorText();
    auto walk = d->EntityList("*MODEL_SPACE");
    DxfEntityHeader h;
    DxfEntityData e;
    ASSERT_TRUE(walk->Next(h, e));
    EXPECT_EQ(h.kind, "LINE");
    EXPECT_EQ(h.layer, "L1");
    EXPECT_EQ(h.color, 5);
    EXPECT_EQ(e.point[0].x, 1.25);
    EXPECT_EQ(e.point[0].y, -2.0);
    EXPECT_EQ(e.point[1].x, 7.0);
    // Cut anywhere inside, the file is refused.
    const std::string whole = binary(twoByte);
    // Steps of seven bytes sample the cuts instead of trying each one, and since a real takes
    // eight, they fall at changing places within the values. The bound leaves out the whole file,
    // which must open.
    for (std::size_t cut = platform::kDxfBinarySentinel.size() + 1; cut < whole.size(); cut += 7)
      EXPECT_FALSE(toolkit.OpenDrawingBytes(whole.substr(0, cut))) << cut;
  }
}

TEST_F(DxfToolkitTest, DwgFilesGoThroughTheCodec) {
  // The first six bytes alone mark this as a DWG. The error is then kDwgFailed and not
  // kInvalidFile, which shows that the DXF reader never judged it.
  EXPECT_FALSE(toolkit.OpenDrawingBytes(std::string("AC1015") + std::string(100, '\0')));
  EXPECT_EQ(toolkit.LastError(), platform::DxfError::kDwgFailed);
  EXPECT_EQ(toolkit.LastErrorText(), "this DWG release can't be read: save it as DXF");
}

TEST_F(DxfToolkitTest, WrittenDrawingReadsBackEqual) {
  DxfHandle d = toolkit.NewDrawing();
  ASSERT_TRUE(d);
  EXPECT_EQ(d->Header().ltScale, 2.0);  // from the data file
  DxfTableRecord lt;
  lt.name = "DASHED";
  lt.pattern = {0.5, -0.25};
  // The pattern's length is the sum of its dashes and gaps without sign: 0.5 + 0.25.
  lt.patternLength = 0.75;
  ASSERT_TRUE(d->AddRecord(DxfTable::kLineType, lt));
  EXPECT_FALSE(d->AddRecord(DxfTable::kLineType, lt)) << "a taken name";
  DxfTableRecord layer = toolkit.DefaultLayer();
  // Cleared so that the new record does not bring along the handle of the default layer it was
  // copied from.
  layer.handle = 0;
  layer.name = "3 WALLS";
  layer.color = 250;
  ASSERT_TRUE(d->AddRecord(DxfTable::kLayer, layer));
  DxfEntityHeader h;
  h.kind = "LINE";
  h.layer = "3 WALLS";
  h.lineType = "DASHED";
  h.color = 12;
  DxfEntityData e;
  // Values that a fixed number of decimals would spoil: 1/3 has no finite decimal form, 1e-12
  // would round to zero, and 123456789.125 needs twelve digits.
  e.point[0] = {0.1, 1.0 / 3.0, -2.5};
  e.point[1] = {1e-12, 123456789.125, 0.0};
  ASSERT_TRUE(d->AddEntity(h, e));
  h.layer = "NO SUCH LAYER";
  EXPECT_FALSE(d->AddEntity(h, e));
  // The good layer is put back first, so the refusal that follows can only be due to the kind.
  h.layer = "3 WALLS";
  h.kind = "SPLINE";
  EXPECT_FALSE(d->AddEntity(h, e)) << "a kind the writer does not write";

  const std::string path = temp.File("out.dxf");
  ASSERT_TRUE(toolkit.SaveDrawing(d, path, DxfToolkit::SaveAs::kDxf)) << toolkit.LastErrorText();
  DxfHandle back = toolkit.OpenDrawing(path);
  ASSERT_TRUE(back) << toolkit.LastErrorText();
  EXPECT_EQ(back->Header().acadVer, "AC1012");
  const DxfTableRecord* readLayer = back->FindByName(DxfTable::kLayer, "3 WALLS");
  ASSERT_TRUE(readLayer);
  EXPECT_EQ(readLayer->color, 250);
  const DxfTableRecord* readType = back->FindByName(DxfTable::kLineType, "DASHED");
  ASSERT_TRUE(readType);
  EXPECT_EQ(readType->pattern, lt.pattern);
  auto walk = back->EntityList("*MODEL_SPACE");
  DxfEntityHeader rh;
  DxfEntityData re;
  // Without this flag a file that lost its LINE would pass, as the checks in the loop would never
  // run.
  bool found = false;
  while (walk->Next(rh, re)) {
    if (rh.kind != "LINE") continue;
    found = true;
    EXPECT_EQ(rh.lineType, "DASHED");
    EXPECT_EQ(rh.color, 12);
    // Shortest round-trip numbers: exactly equal.
    EXPECT_EQ(re.point[0].y, 1.0 / 3.0);
    EXPECT_EQ(re.point[1].x, 1e-12);
    EXPECT_EQ(re.point[1].y, 123456789.125);
  }
  EXPECT_TRUE(found);
}

TEST_F(DxfToolkitTest, SavedFileIsTheWrittenTextThroughManyWrites) {
  // Megabytes of entities: the save hands its text to the file in pieces.
  constexpr int kLines = 30000;
  DxfHandle d = toolkit.NewDrawing();
  DxfEntityHeader h;
  h.kind = "LINE";
  DxfEntityData e;
  for (int i = 0; i < kLines; ++i) {
    // The i + 1 keeps the first division off zero, and the mix of short and long fractions makes
    // the entities differ in length, so the pieces of the save end at varying places within them.
    e.point[0] = {i * 0.1, 1.0 / (i + 1), 0.0};
    e.point[1] = {i * 0.3, -2.5, 1e-9 * i};
    ASSERT_TRUE(d->AddEntity(h, e));
  }
  const std::string text = d->WriteDxfText();
  // Guards what the test rests on: 4u << 20 is 4194304 bytes, about 140 for each of the 30000
  // lines. Should the writer grow terser, this fails and kLines has to go up.
  ASSERT_GT(text.size(), 4u << 20);
  const std::string path = temp.File("many.dxf");
  ASSERT_TRUE(toolkit.SaveDrawing(d, path, DxfToolkit::SaveAs::kDxf)) << toolkit.LastErrorText();
  // The text was made before the save, so this also demands that writing twice gives the same
  // bytes. A plain == keeps gtest from printing megabytes on a mismatch.
  EXPECT_TRUE(testsupport::ReadFile(path) == text);
  DxfHandle back = toolkit.OpenDrawing(path);
  ASSERT_TRUE(back) << toolkit.LastErrorText();
  const std::vector<std::string> kinds = Kinds(back, "*MODEL_SPACE");
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), "LINE"), kLines);
}

TEST_F(DxfToolkitTest, FailedSaveLeavesTheOldFile) {
  // The file that must survive: the DWG save further down is aimed at this very path.
  const std::string path = temp.Write("old.dxf", "old contents");
  DxfHandle d = toolkit.NewDrawing();
  // A target in a folder that does not exist cannot be written.
  EXPECT_FALSE(toolkit.SaveDrawing(d, temp.File("missing/x.dxf"), DxfToolkit::SaveAs::kDxf));
  EXPECT_EQ(toolkit.LastError(), platform::DxfError::kWriteFailed);
  // A text longer than a DWG file holds fails the DWG: nothing lands under
  // the name.
  DxfEntityHeader text;
  text.kind = "TEXT";
  DxfEntityData longText;
  longText.text = std::string(70000, 'a');
  // The drawing takes the long text without complaint, so the failure arises only during the save,
  // when an existing target is already at stake.
  ASSERT_TRUE(d->AddEntity(text, longText));
  EXPECT_FALSE(toolkit.SaveDrawing(d, path, DxfToolkit::SaveAs::kDwg));
  EXPECT_EQ(testsupport::ReadFile(path), "old contents");
  // Nothing half-written is left beside it either.
  std::vector<std::string> names;
  // Lists the whole folder, so a leftover under any name shows up, as would a folder "missing"
  // made by the first save.
  for (const auto& entry : std::filesystem::directory_iterator(temp.path())) names.push_back(entry.path().filename());
  // A directory iterator promises no order, so the names are sorted before the comparison.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"adinit.dat", "old.dxf"}));
}

TEST_F(DxfToolkitTest, DataFileErrorsNameTheLine) {
  struct Case {
    const char* text;
    const char* message;
  };
  for (const Case& c : {Case{"$LTSCALE = x\n", "line 1: bad value of $LTSCALE"},
                        Case{"# comment\n\nnonsense\n", "line 3: name = value expected"},
                        Case{"$EXTMIN = 1 2\n", "line 1: bad value of $EXTMIN"},
                        Case{"COLOR = 5\n", "line 1: bad value of COLOR"}}) {
    SCOPED_TRACE(c.text);
    // A new toolkit for each case: the fixture's one already holds good defaults, and NewDrawing
    // could succeed from those.
    DxfToolkit t;
    EXPECT_FALSE(t.Initialise(temp.Write("bad.dat", c.text)));
    EXPECT_NE(t.LastErrorText().find(c.message), std::string::npos) << t.LastErrorText();
    EXPECT_FALSE(t.NewDrawing());
  }
  DxfToolkit missing;
  EXPECT_FALSE(missing.Initialise(temp.File("none.dat")));
  // A file that can't be opened has an error code of its own, apart from the bad contents above.
  EXPECT_EQ(missing.LastError(), platform::DxfError::kOpenFailed);
}

// Code and integer lines in the usual form and in every other form the
// reader takes give the same groups, lines and failures.
TEST(DxfGroupReader, CodeAndIntegerLinesOfEveryFormReadAlike) {
  struct Case {
    std::string text;  // one group: its code line and value line
    int code;
    std::int64_t value;
    long line;
    const char* failure;  // empty when the group reads
  };
  const std::vector<Case> cases = {
      {" 62\n     256\n", 62, 256, 1, ""},
      {"62\r\n-1\r\n", 62, -1, 1, ""},
      {"\n  \t\r\n 62\n7\n", 62, 7, 3, ""},
      {"\t62\n7\n", 62, 7, 1, ""},
      {"+62\n7\n", 62, 7, 1, ""},
      {"62  \n 7 \n", 62, 7, 1, ""},
      {"62\r\r\n7\r\r\n", 62, 7, 1, ""},
      {"0062\n+7\n", 62, 7, 1, ""},
      {"00062\n-0\n", 62, 0, 1, ""},
      {"160\n999999999999999999\n", 160, 999999999999999999, 1, ""},
      {"160\n-9223372036854775807\n", 160, -9223372036854775807, 1, ""},
      {"62\n1.0\n", 62, 1, 1, ""},
      {"62\n", 0, 0, 0, "line 1: group 62 has no value"},
      {"62", 0, 0, 0, "line 1: group 62 has no value"},
      {"1500\n7\n", 0, 0, 0, "line 1: unknown group code 1500"},
      {"9999\n7\n", 0, 0, 0, "line 1: unknown group code 9999"},
      {"-1\n7\n", 0, 0, 0, "line 1: unknown group code -1"},
      {"6 2\n7\n", 0, 0, 0, "line 1: bad group code"},
      {"62\n-\n", 0, 0, 0, "line 2: bad integer"},
      {"62\n \n", 0, 0, 0, "line 2: bad integer"},
      {"160\n99999999999999999999\n", 0, 0, 0, "line 2: bad integer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The form is given outright, so only the reading of groups is under test and not the telling
    // apart of forms.
    platform::DxfGroupReader reader(c.text, platform::DxfForm::kAscii);
    platform::DxfGroup g;
    if (*c.failure) {
      try {
        reader.Next(g);
        // Reached only if Next returned without throwing, which for these cases is the failure.
        ADD_FAILURE() << "read as code " << g.code;
      } catch (const platform::DxfFormatError& e) {
        EXPECT_NE(std::string(e.what()).find(c.failure), std::string::npos) << e.what();
      }
      continue;
    }
    ASSERT_TRUE(reader.Next(g));
    EXPECT_EQ(g.code, c.code);
    EXPECT_EQ(g.integer, c.value);
    EXPECT_EQ(g.line, c.line);
    // At the end of the bytes Next returns false and doesn't throw. Asking for an EOF group is not
    // the reader's own rule, as these texts have none.
    EXPECT_FALSE(reader.Next(g)) << "nothing follows the group";
  }
}

namespace {

// An entity's bytes: its group 0, a string group of `lead` bytes that
// moves the group under test across the reader's chunks, perhaps a group
// of the same code line with a zero before it (the pass keeps what it
// judged of code lines), the group, and either the next entity at once or
// after `trail` groups of a layer.
std::string EntityAround(std::string_view codeLine, std::string_view value, std::size_t lead, int trail,
                         bool codeSeen = false) {
  // A lead of 0 still leaves the string group in place with an empty value, so the number of lines
  // stays the same for every lead and only the byte offsets move.
  std::string bytes = "  0\nLINE\n  1\n" + std::string(lead, 'x') + "\n";
  // Here the code line comes twice. If it is a bad one, the failure already falls on this first
  // group, and both ways of reading must name that line.
  if (codeSeen) bytes.append(codeLine).append("\n0\n");
  bytes.append(codeLine).append("\n").append(value).append("\n");
  for (int i = 0; i < trail; ++i) bytes += "  8\nWALLS\n";
  return bytes + "  0\nEOF\n";
}

}  // namespace

// Passing over an entity's groups (as the open does for entities it only
// checks, and as the check ahead of a drawing's limit does) takes and
// refuses exactly what reading them takes and refuses, with the same line,
// for every type of value, wherever the group lies among the bytes read
// at a time and near the end of the bytes.
TEST(DxfGroupReader, AGroupPassedOverIsJudgedAsWhenRead) {
  // Codes of every type of value: real, 16-, 32- and 64-bit integer, flag,
  // string, handle and binary, with codes of four digits too.
  const std::vector<std::string> codes = {" 10", "1010", " 62", " 67", " 90", "1071", "160", "290", "  1", "  5", "310"};
  // Each value is tried with each code, so what is good for one type is bad for another: 1F suits
  // a handle but not a real. The text with a zero byte needs its length given, or it would end at
  // the 1.
  const std::vector<std::string> values = {
      "", " ", "\t", "0", "1", "-1", "+1", "-0", "00012", "1.", ".5", "-.5", "+.5", ".", "-", "+", "--1", "1-",
      "1.5.3", "1e", "1e+", "1e5", "1E+05", "-1.5e-99", "1e308", "1e309", "1e-400", "1e1000", "inf", "-inf", "INF",
      "nan", "NaN", "infinity", " 1", "1 ", "\t1", "1\t", " -12", "- 1", "1 2", "1\r", "\r", "1,5", "0x10", "abc",
      std::string("1\0", 2), "2.5", "1.0", "-2.", "3.0e0", "12345678901234", "123456789012345", "1234567890123456",
      "999999999999999999", "9999999999999999999", "-9223372036854775808", "99999999999999999999",
      "0.123456789012345", "2999.12345678901", "1" + std::string(250, '0'), "1" + std::string(320, '0'),
      "0." + std::string(400, '0') + "1", std::string(40, ' ') + "7", "AcDbEntity", "1F"};
  // Each step moves the group by a single byte. With two trails and with the code seen before or
  // not, that makes 64 x 2 x 2 = 256 layouts for each pair of code and value.
  constexpr std::size_t kLeads = 64;  // every place against the reader's stretches of line feeds
  constexpr int kTrail = 8;           // groups enough that the group is read far from the end
  for (const std::string& code : codes) {
    for (const std::string& value : values) {
      for (std::size_t lead = 0; lead < kLeads; ++lead) {
        for (const int trail : {0, kTrail}) {
          for (const bool codeSeen : {false, true}) {
            const std::string bytes = EntityAround(code, value, lead, trail, codeSeen);
            // Reading in full sets the standard, and passing over is measured against it. No
            // verdicts are listed, so a mistake shared by both would not show here. The tables of
            // fixed verdicts in the other tests cover that side.
            const testsupport::DxfVerdict read = testsupport::ReadEntityGroups(bytes);
            const testsupport::DxfVerdict passed = testsupport::PassEntityGroups(bytes);
            // An ASSERT and not an EXPECT: one broken rule would otherwise be reported for
            // hundreds of layouts.
            ASSERT_EQ(passed, read) << "code \"" << code << "\", value \"" << value << "\", lead " << lead
                                    << ", trail " << trail << (codeSeen ? ", code seen" : "") << ": passed over "
                                    << testsupport::Describe(passed) << ", read " << testsupport::Describe(read);
          }
        }
      }
    }
  }
  // Code lines of every form, and a value line too long to be one.
  const std::vector<std::string> codeLines = {"10", "010", "0010", "00010", " 10\r", "  0\r", "1071", "9999", "999\r",
                                              "\t10", "+10", "10 ", "1 0", " 1 ", "  -", "-10\r", "1\r\r",
                                              std::string(4, '\0'), std::string(3, '\0'), "\n",
                                              "", "-10", "10000", " 9999", "1500", "  67", std::string(14, ' ') + "10",
                                              std::string(15, ' ') + "10"};
  // One byte over the limit, the shortest line that is too long.
  const std::string overlong(platform::kDxfMaxLineBytes + 1, 'y');
  for (std::size_t lead = 0; lead < kLeads; ++lead) {
    for (const int trail : {0, kTrail}) {
      for (const std::string& codeLine : codeLines) {
        for (const bool codeSeen : {false, true}) {
          const std::string bytes = EntityAround(codeLine, "1.5", lead, trail, codeSeen);
          ASSERT_EQ(testsupport::PassEntityGroups(bytes), testsupport::ReadEntityGroups(bytes))
              << "code line \"" << codeLine << "\", lead " << lead << ", trail " << trail
              << (codeSeen ? ", code seen" : "");
        }
      }
      // Only the leads 0, 16, 32 and 48 get the overlong line, because each text carries a full
      // kDxfMaxLineBytes and more, and both ways of reading have to go through it.
      if (lead % 16 == 0) {
        const std::string bytes = EntityAround("  1", overlong, lead, trail);
        EXPECT_EQ(testsupport::PassEntityGroups(bytes), testsupport::ReadEntityGroups(bytes)) << "lead " << lead;
      }
    }
  }
}
