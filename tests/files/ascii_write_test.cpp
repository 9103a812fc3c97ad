// The text format writer: golden files of the forms it writes and the rules
// of its records.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "files/ascii_fixture.h"
#include "view/halvview.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

// EntityLines aside, SaveSelectionWritesItsHandles stores this number in m_wRunningCommand; it is
// what that test relies on to have the document's handle points written.
constexpr std::uint16_t kCmdSaveSelection = 10186;

std::string GoldenPath(const std::string& name) { return std::string(HALV_TEST_DATA_DIR) + "/ascii/" + name; }

// Compares the text with the stored file byte for byte. With HALV_UPDATE_GOLDEN set to exactly "1"
// it replaces the file and returns before any comparison, so a run in that mode accepts whatever
// was written; any other value still compares. A missing golden file ends only this function, and
// the calling loop goes on to its next case.
void ExpectGolden(const std::string& text, const std::string& name) {
  const std::string path = GoldenPath(name);
  const char* update = std::getenv("HALV_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    // Binary mode here and in the read below keeps the \r\n line ends as they are; text mode would
    // translate them on Windows.
    std::ofstream(path, std::ios::binary) << text;
    return;
  }
  std::ifstream file(path, std::ios::binary);
  ASSERT_TRUE(file) << "missing golden file " << path;
  // The extra parentheses around the first iterator keep this from being parsed as a function
  // declaration.
  const std::string golden((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, golden) << name;
}

// A small drawing with something of each kind of record: a named layer, a
// material of its own, a light, a line on layer 3, a text, a dimension and
// a plane with an edge flag.
void BuildSmallDrawing(CHALVDoc& doc) {
  KeepMaterials(doc, 1);
  MaterialRecord brass{};
  brass.ambient = 30;
  brass.diffuse = 70;
  brass.contrast = 5;
  brass.specular = 90;
  brass.textureScale = 2;
  brass.textureType = 3;
  brass.red = 200;
  brass.green = 160;
  brass.blue = 40;
  std::strcpy(brass.name, "Brass");
  doc.AddMaterial(brass);
  doc.SetLayerName(3, "Walls");
  // 0.5, 0.25 and 0.75 are exact in binary, so the golden text does not depend on rounding a
  // float.
  doc.SetLight(1, MakeLight(true, 0.5f, 0.25f, 0.75f));
  // The coordinates mix a negative fraction, whole numbers and a positive fraction, so one line
  // shows several number forms. The index returned is what the setters below address.
  const std::int32_t line = AddLine(doc, -1.5, 2, 100, 50.25);
  doc.SetEntityLayer(line, 3);
  doc.SetEntityColor(line, 0x020000FF);
  doc.SetEntityGroup(line, 3);
  AddEntityOf(doc, kEntText3D, {Pt(0, 0), Pt(20, 0), Pt(20, 5), Pt(0, 5)}, "Text in space");
  AddEntityOf(doc, 75, {Pt(0, 0), Pt(100, 0), Pt(0, 10), Pt(100, 10), Pt(0, 12), Pt(100, 12), Pt(50, 12),
                        Pt(0, 0), Pt(0, 0), Pt(0, 0), Pt(50, 12), Pt(50, 15)},
              "KBA settings");
  const std::int32_t plane =
      AddEntityOf(doc, kEntPlane, {Pt(0, 0, 5, 1), Pt(10, 0, 5), Pt(10, 10, 5), Pt(0, 10, 5)});
  doc.SetEntityMaterial(plane, 1);
  doc.SetEntitySolid(plane, 4);
}

// One row for each combination of the two switches, with the golden file that belongs to it.
struct GoldenCase {
  const char* file;
  bool saveParam;
  bool saveDouble;
};

}  // namespace

TEST(AsciiWriteGolden, ThreeDimensionalForms) {
  const GoldenCase cases[] = {
      {"small_full.hv3", true, true},
      {"small_short_settings.hv3", false, true},
      {"small_older_readers.hv3", true, false},
      {"small_short_older.hv3", false, false},
  };
  for (const GoldenCase& c : cases) {
    // A fresh document and view for each case, so nothing one write leaves behind can reach the
    // next file.
    NativeEnv env;
    BuildSmallDrawing(env.doc);
    NativeSaveSwitches switches = PlainSwitches();
    switches.saveParam = c.saveParam;
    switches.saveDouble = c.saveDouble;
    CHALVView view(&env.doc);
    // A fixed client size keeps everything derived from the view the same from run to run.
    view.SetClientSize(400, 300);
    view.InitialiseViewParameters();
    ExpectGolden(Write(env.doc, switches, &view), c.file);
  }
}

// Texts would bring the outlines of the fonts of the machine; the
// projection's golden drawing has none.
void BuildProjectionDrawing(CHALVDoc& doc) {
  KeepMaterials(doc, 1);
  doc.SetLayerName(3, "Walls");
  doc.SetEntityLayer(AddLine(doc, -1.5, 2, 100, 50.25), 3);
  // The arc lies at height 7 and the plane at height 5, so the projection has differing depths to
  // deal with.
  AddEntityOf(doc, kEntCircleArc, {Pt(10, 10, 7), Pt(20, 10, 7)});
  AddEntityOf(doc, kEntPlane, {Pt(0, 0, 5, 1), Pt(10, 0, 5), Pt(10, 10, 5), Pt(0, 10, 5)});
}

TEST(AsciiWriteGolden, ProjectionIntoTheView) {
  // Both passes compare with the same file, which is how the test shows that saveParam makes no
  // difference here. In update mode the second pass overwrites the first, so a difference would
  // show only in a later comparing run.
  for (const bool saveParam : {true, false}) {
    NativeEnv env;
    BuildProjectionDrawing(env.doc);
    CHALVView view(&env.doc);
    view.SetClientSize(400, 300);
    view.InitialiseViewParameters();
    NativeSaveSwitches switches = PlainSwitches();
    switches.saveParam = saveParam;
    // A projection always writes the short settings record.
    ExpectGolden(Write(env.doc, switches, &view, true), "small_projection.hv2");
  }
}

TEST(AsciiWrite, ProjectionWritesPiecesAndRemovesThemAgain) {
  NativeEnv env;
  BuildSmallDrawing(env.doc);
  // Taken before the write, because the projection puts its pieces into this same document while
  // it works.
  const std::vector<Entity> before = Entities(env.doc);
  CHALVView view(&env.doc);
  view.SetClientSize(400, 300);
  view.InitialiseViewParameters();
  const std::string text = Write(env.doc, PlainSwitches(), &view, true);
  // The dimension and the text are written as their pieces only.
  EXPECT_EQ(text.find("\r\n75 "), std::string::npos);
  EXPECT_EQ(text.find("Text in space"), std::string::npos);
  const std::vector<Entity> after = Entities(env.doc);
  // This must stop the test on a mismatch, since the loops below use one index for both lists.
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(Describe(after[i]), Describe(before[i])) << i;
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].record.mark, before[i].record.mark) << i;
}

// Without a view there is nothing to project into, and the fixture's Write reports the refusal as
// the text "<failed>".
TEST(AsciiWrite, ProjectionNeedsAView) {
  NativeEnv env;
  AddLine(env.doc, 0, 0, 1, 1);
  EXPECT_EQ(Write(env.doc, PlainSwitches(), nullptr, true), "<failed>");
}

TEST(AsciiWrite, EmptyDrawingWritesHeaderAndSettingsOnly) {
  NativeEnv env;
  KeepMaterials(env.doc, 1);
  const std::string text = Write(env.doc, PlainSwitches());
  EXPECT_NE(text.find("42 20 0 0 0 0\r\n"), std::string::npos);
  EXPECT_NE(text.find("50 1 0 0 0 0\r\n"), std::string::npos);
  // The leading \r\n ties the match to the start of a line; "23 " alone could also be the end of a
  // coordinate such as 123.
  EXPECT_EQ(text.find("\r\n23 "), std::string::npos);
  // The second number of a handle record is its count, as "0 2" before two points shows in
  // SaveSelectionWritesItsHandles. Counts 1 to 3 are ruled out here.
  for (const char* handles : {"\r\n0 1 0 0 0 0\r\n", "\r\n0 2 0 0 0 0\r\n", "\r\n0 3 0 0 0 0\r\n"}) {
    EXPECT_EQ(text.find(handles), std::string::npos);
  }
  EXPECT_EQ(text.find("\r\n21 "), std::string::npos);
}

TEST(AsciiWrite, LayerSwitchOnlyWhereTheLayerChanges) {
  NativeEnv env;
  KeepMaterials(env.doc, 1);
  // Layers 3, 3, 0 in drawing order: "21 3" comes before the first line, nothing before the
  // second, and "21 0" before the third.
  env.doc.SetEntityLayer(AddLine(env.doc, 0, 0, 1, 1), 3);
  env.doc.SetEntityLayer(AddLine(env.doc, 0, 0, 2, 2), 3);
  env.doc.SetEntityLayer(AddLine(env.doc, 0, 0, 3, 3), 0);
  const std::string text = Write(env.doc, PlainSwitches());
  const std::size_t first = text.find("21 3 0 0 0 0\r\n");
  ASSERT_NE(first, std::string::npos);
  // Searching from first + 1 skips the record already found, so only a repeated switch would
  // match.
  EXPECT_EQ(text.find("21 3 0 0 0 0\r\n", first + 1), std::string::npos);
  EXPECT_NE(text.find("21 0 0 0 0 0\r\n", first), std::string::npos);
}

TEST(AsciiWrite, SelectionOnlyWithNothingSelectedWritesNoEntity) {
  NativeEnv env;
  AddLine(env.doc, 0, 0, 1, 1);
  env.doc.ClearSelection(0);
  NativeSaveSwitches switches = PlainSwitches();
  switches.selectionOnly = true;
  const std::string text = Write(env.doc, switches);
  // Shows that the write succeeded; otherwise the missing entity below would prove nothing, as
  // "<failed>" holds none either.
  EXPECT_NE(text.find("42 20 0 0 0 0"), std::string::npos);
  // An entity's head starts with its type and its point count, so "1 2 " is the two-point line.
  EXPECT_EQ(text.find("\r\n1 2 "), std::string::npos);
}

TEST(AsciiWrite, SaveSelectionWritesItsHandles) {
  NativeEnv env;
  AddLine(env.doc, 0, 0, 1, 1);
  const PointRecord handles[2] = {Pt(1, 2, 3), Pt(4, 5, 6)};
  env.doc.SetHandlePoints(handles, 2);
  env.doc.m_wRunningCommand = kCmdSaveSelection;
  const std::string text = Write(env.doc, PlainSwitches());
  EXPECT_NE(text.find("0 2 0 0 0 0\r\n1 2 3\r\n4 5 6\r\n"), std::string::npos);
}

TEST(AsciiWrite, DrawingOfA2DDocumentKeepsAllCoordinates) {
  NativeEnv env;
  // The 2D flag changes the header text, yet the height 4 must still be written with the points.
  env.doc.m_n2DDrawing = 1;
  AddEntityOf(env.doc, kEntVector, {Pt(0, 0, 4), Pt(1, 1, 4)});
  const std::string text = Write(env.doc, PlainSwitches());
  EXPECT_NE(text.find(" Halvorine 3D Ver. 9.0 in 2D Mode\r\n"), std::string::npos);
  EXPECT_NE(text.find("\r\n1 1 4\r\n"), std::string::npos);
}

// The clean-up of entity lines: whole numbers lose ".0000", a zero before a
// blank loses its sign, a last field keeps it; only whole fields change (a
// shortest-form number holds ".0000" or "-0" inside it).
TEST(AsciiWrite, EntityLinesAreCleanedUp) {
  // In "-0.0000 1.0000 -0.0000" the decimals go first, leaving "-0 1 -0"; then the first zero,
  // with a blank after it, loses its sign and the last keeps it. "-0.5000" stays whole because its
  // decimals are not all zeros.
  const struct {
    const char* written;
    const char* cleaned;
  } cases[] = {
      {"12.0000 -3.5000 0.0000", "12 -3.5000 0"},
      {"-0.0000 1.0000 -0.0000", "0 1 -0"},
      {"+0.0000 2.2500 +0.0000", "0 2.2500 +0"},
      {"-10.0000 -0.5000 100.0000", "-10 -0.5000 100"},
      {"1.00005 2e-05 -7.00001", "1.00005 2e-05 -7.00001"},
      {"-0 5e-05 -0", "0 5e-05 -0"},
  };
  for (const auto& c : cases) {
    // CleanEntityLine edits the string in place, so it needs a copy of the literal.
    std::string line = c.written;
    ascii::CleanEntityLine(line);
    EXPECT_EQ(line, c.cleaned) << c.written;
  }
}

TEST(AsciiWrite, DimensionTextIsShiftedAndCutAtTheFontPart) {
  NativeEnv env;
  const std::string stored = std::string("KBA rest") + kTextFontSuffixMarker + "0400Arial";
  AddEntityOf(env.doc, 75, {Pt(0, 0), Pt(100, 0), Pt(0, 10), Pt(100, 10), Pt(0, 12), Pt(100, 12), Pt(50, 12),
                            Pt(0, 0), Pt(0, 0), Pt(0, 0), Pt(50, 12), Pt(50, 15)},
              stored);
  const std::string text = Write(env.doc, PlainSwitches());
  // "KBA" is stored and "KAB" written. The \r\n right after "rest" shows that the marker and the
  // font part behind it are gone.
  EXPECT_NE(text.find("\r\nKAB rest\r\n"), std::string::npos);
}

TEST(AsciiWrite, OlderReadersGetConvertedEntities) {
  NativeEnv env;
  // Counting from 0, points 7, 8 and 9 have their own index as x, so the expected text shows which
  // were picked: 7 and 9 are written and 8 is dropped.
  AddEntityOf(env.doc, 75, {Pt(0, 0), Pt(100, 0), Pt(0, 10), Pt(100, 10), Pt(0, 12), Pt(100, 12), Pt(50, 12),
                            Pt(7, 0), Pt(8, 0), Pt(9, 0), Pt(50, 12), Pt(50, 15)},
              "KBA");
  AddEntityOf(env.doc, kEntBitmap, {Pt(0, 0), Pt(40, 0), Pt(40, 30), Pt(0, 30)}, "PHOTO.BMP");
  NativeSaveSwitches switches = PlainSwitches();
  // With saveDouble off, both entities are replaced by simpler ones: the dimension by an
  // eight-point type 18 and the bitmap by a five-point type 1 that repeats its first corner.
  switches.saveDouble = false;
  const std::string text = Write(env.doc, switches);
  // Points 7, 9, 2, 3, 4, 5, the origin and (3, 0, 0), no text line.
  EXPECT_NE(text.find("\r\n18 8 1 0 0 1 0 1 0 0 0 0 0 1\r\n7 0 0\r\n9 0 0\r\n0 10 0\r\n100 10 0\r\n0 12 0\r\n"
                      "100 12 0\r\n0 0 0\r\n3 0 0\r\n1 5 "),
            std::string::npos);
  // The bitmap as its closed outline.
  EXPECT_NE(text.find("\r\n1 5 1 0 0 1 0 1 0 0 0 0 0 1\r\n0 0 0\r\n40 0 0\r\n40 30 0\r\n0 30 0\r\n0 0 0\r\n"),
            std::string::npos);
  // The outline carries no text, so the bitmap's file name must not appear anywhere in the output.
  EXPECT_EQ(text.find("PHOTO.BMP"), std::string::npos);
}
