// The text format reader: header and point lines, settings and material
// records, grids, placement of merged drawings and the modes of a read.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "core/olddims.h"
#include "files/ascii_fixture.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

constexpr const char* kExtents3D = "0 0 10 10 0 0 0\n";

// One entity record after a 3-D extents line.
std::string Drawing(const std::string& records) { return std::string(kExtents3D) + records; }

Entity OnlyEntity(const CHALVDoc& doc) {
  const std::vector<Entity> all = Entities(doc);
  EXPECT_EQ(all.size(), 1u);
  return all.empty() ? Entity{} : all.front();
}

}  // namespace

TEST(AsciiReadHeader, FieldsByTheirCount) {
  const struct {
    const char* header;
    int lineType;
    ColorRef color;
    int solid, group, smooth;
  } cases[] = {
      // Six numbers: line type and standard colour 15; no ids; smooth.
      {"1 2 1 0 0 15", 0, StandardColor(15), 0, 0, 1},
      // Five numbers: line type and colour packed, type = field / 32.
      {"1 2 1 0 70", 2, StandardColor(6), 0, 0, 1},
      {"1 2 1 0 0", -1, StandardColor(32), 0, 0, 1},
      // Twelve numbers: the colour from red, green and blue.
      {"1 2 1 0 3 5 7 0 9 10 20 30", 3, 0x021E140A, 7, 9, 1},
      // Negative ids count as none; the smooth flag of field 14.
      {"1 2 1 0 3 5 -7 0 -9 10 20 30 0 0", 3, 0x021E140A, 0, 0, 0},
  };
  for (const auto& c : cases) {
    NativeEnv env;
    ASSERT_EQ(Open(env.doc, Drawing(std::string(c.header) + "\n0 0 0\n1 1 0\n")), AsciiReadStatus::kComplete)
        << c.header;
    const Entity e = OnlyEntity(env.doc);
    EXPECT_EQ(e.record.entityType, kEntVector) << c.header;
    EXPECT_EQ(e.record.lineType, c.lineType) << c.header;
    EXPECT_EQ(static_cast<ColorRef>(e.record.color), c.color) << c.header;
    EXPECT_EQ(e.record.solid, c.solid) << c.header;
    EXPECT_EQ(e.record.group, c.group) << c.header;
    EXPECT_EQ(e.record.smooth, c.smooth) << c.header;
  }
}

TEST(AsciiReadHeader, MaterialWithoutItsFieldIsTheLayersFromTheBase) {
  // Record 25 sets the materials from the base on: the entity of layer 5
  // takes base + 5.
  std::string records = "25 6 0 0 0 0\n";
  for (int i = 0; i < 6; ++i) records += "0." + std::to_string(i + 1) + " 1 3 0.6\n";
  const std::string entity = "21 5 0 0 0 0\n1 2 1 0 0 1 0 0 0 0 0 0\n0 0 0\n1 1 0\n";
  NativeEnv env;
  KeepMaterials(env.doc, 1);
  ASSERT_EQ(Open(env.doc, Drawing(records + entity)), AsciiReadStatus::kComplete);
  const Entity e = OnlyEntity(env.doc);
  EXPECT_EQ(env.doc.GetMaterialAmbient(e.record.material), 60);
  // Without materials of the file the index lies beyond the table: 0.
  NativeEnv bare;
  KeepMaterials(bare.doc, 3);
  ASSERT_EQ(Open(bare.doc, Drawing(entity)), AsciiReadStatus::kComplete);
  EXPECT_EQ(OnlyEntity(bare.doc).record.material, 0);
}

TEST(AsciiReadPoints, LinesAndFlags) {
  NativeEnv env;
  ASSERT_EQ(Open(env.doc, Drawing("1 3 1 0 0 1\n1,2\n; a comment between points\n\n3 4 5 4\nx y\n6 7 8\n")),
            AsciiReadStatus::kComplete);
  const Entity e = OnlyEntity(env.doc);
  ASSERT_EQ(e.points.size(), 3u);
  EXPECT_EQ(e.points[0].x, 1.0);
  EXPECT_EQ(e.points[0].y, 2.0);
  EXPECT_EQ(e.points[0].z, 0.0);
  EXPECT_EQ(e.points[1].flag, 4);
  EXPECT_EQ(e.points[2].z, 8.0);
}

TEST(AsciiReadPoints, FlatTextBecomesA2DTextWithItsAngle) {
  NativeEnv env;
  ASSERT_EQ(Open(env.doc, Drawing("3 3 1 0 0 1\n0 0\n10 10\n0 5\nHello\n")), AsciiReadStatus::kComplete);
  const Entity e = OnlyEntity(env.doc);
  EXPECT_EQ(e.record.entityType, kEntText2D);
  EXPECT_EQ(e.points.size(), 4u);
  EXPECT_FLOAT_EQ(e.record.lineScale, 45.0f);
  EXPECT_EQ(e.text.substr(0, 5), "Hello");
  // The current font is appended as the text's font part.
  EXPECT_NE(e.text.find(kTextFontSuffixMarker), std::string::npos);
}

TEST(AsciiReadText, DimensionCharactersAndAutomaticTextPosition) {
  NativeEnv env;
  std::string records = "75 12 1 0 0 1\n";
  for (int i = 0; i < 12; ++i) records += std::to_string(i) + " 0 0\n";
  records += "KAB12.Xrest\n";
  ASSERT_EQ(Open(env.doc, Drawing(records)), AsciiReadStatus::kComplete);
  EXPECT_EQ(OnlyEntity(env.doc).text.substr(0, 11), "KBA12.(rest");
}

TEST(AsciiReadText, OverLongLineIsCutAndItsRestDropped) {
  NativeEnv env;
  // The rest of a long text would read as a vector record were it taken as
  // the next line.
  const std::string text = std::string(300, 'a') + " 1 2 1 0 0 1";
  ASSERT_EQ(Open(env.doc, Drawing("15 3 1 0 0 1\n0 0 0\n1 0 0\n0 1 0\n" + text + "\n")), AsciiReadStatus::kComplete);
  const Entity e = OnlyEntity(env.doc);
  const std::string kept = e.text.substr(0, e.text.find(kTextFontSuffixMarker));
  EXPECT_GT(kept.size(), 200u);
  EXPECT_EQ(kept.find_first_not_of('a'), std::string::npos);
}

TEST(AsciiReadSettings, Record42ByDataLines) {
  NativeEnv env;
  // A blank line in place of line 3 does not count: the snap grid is read
  // from the next one. The lights go to lights 1 to 8.
  const std::string record =
      "42 21 0 0 0 0\n2.5\n4, 1\n\n0.5\n3\n0.25\n1.5707963\n0.5\n25.4\n1\n1\n2\nSIMPLEX2.VFN\n"
      "0.1 0.2 0.3 0.4\n0.5 0.6 0.7 0.8\n1 1 1 1\n1 1 1 1\n1 0 1 0 1 0 1 0\n0.9 0.9 0.9 0.9\n0.8 0.8 0.8 0.8\n; comment\n";
  ASSERT_EQ(Open(env.doc, Drawing(record)), AsciiReadStatus::kComplete);
  CHALVDoc& d = env.doc;
  EXPECT_EQ(d.m_dDrawingUnit, 2.5);
  EXPECT_EQ(d.m_dLCursorStepSize, 4.0);
  EXPECT_EQ(d.m_dSCursorStepSize, 1.0);
  EXPECT_EQ(d.m_dSnapGridSpacing, 0.5);
  EXPECT_EQ(d.m_nDimPrecision, 3);
  EXPECT_NEAR(d.m_dTextAngle, 90.0, 1e-5);
  EXPECT_TRUE(d.m_bShowAttribute);
  EXPECT_TRUE(d.m_bShowSnapGrid);
  EXPECT_EQ(d.m_nDimensionType, 1);
  LightRecord l6{};
  d.GetLight(5, l6);
  EXPECT_FLOAT_EQ(l6.horizontalAngle, 0.6f);
  EXPECT_EQ(l6.on, 0);
  EXPECT_FLOAT_EQ(l6.intensity, 0.8f);
}

TEST(AsciiReadMaterials, Record50LineValues) {
  NativeEnv env;
  KeepMaterials(env.doc, 1);
  ASSERT_EQ(Open(env.doc, Drawing("50 1 0 0 0 0\n0.5 1 3 0.6 0.2 1\n")), AsciiReadStatus::kComplete);
  ASSERT_EQ(env.doc.Materials().GetCount(), 2);
  MaterialRecord m{};
  env.doc.GetMaterial(1, m);
  EXPECT_EQ(m.ambient, 50);
  EXPECT_EQ(m.diffuse, 100);
  EXPECT_EQ(m.contrast, 0);
  EXPECT_EQ(m.specular, 12);
  EXPECT_EQ(m.textureScale, 20);
  EXPECT_EQ(m.textureType, 1);
  EXPECT_STREQ(m.name, "MAT1");
}

TEST(AsciiReadMaterials, OlderRecordMakesNoRemapEntries) {
  NativeEnv env;
  KeepMaterials(env.doc, 3);
  ASSERT_EQ(Open(env.doc, Drawing("25 1 0 0 0 0\n0.5 1 3 0.6 0.2 1\n1 2 1 0 0 1 0 0 0 0 0 0 2 1\n0 0 0\n1 1 0\n")),
            AsciiReadStatus::kComplete);
  EXPECT_EQ(OnlyEntity(env.doc).record.material, 0);
}

TEST(AsciiReadGrid, UnfinishedGridIsDroppedAndTheVectorKept) {
  NativeEnv env;
  const std::string records =
      "32 3 1 0 0 1\n33 2 1 0 0 1\n0 0 0\n1 0 0\n33 2 1 0 0 1\n0 1 0\n1 1 0\n1 2 1 0 0 1\n0 0 0\n5 5 0\n";
  EXPECT_EQ(Open(env.doc, Drawing(records)), AsciiReadStatus::kIncomplete);
  EXPECT_EQ(OnlyEntity(env.doc).record.entityType, kEntVector);
  EXPECT_TRUE(env.doc.IsModified());
}

TEST(AsciiReadLayout, LeadingLinesAndExtentsLine) {
  const struct {
    const char* text;
    AsciiReadStatus status;
    int is2D;
  } cases[] = {
      {"1 2 3\n1 2 1 0 0 1\n0 0 0\n1 1 0\n", AsciiReadStatus::kNotDrawing, -1},
      {"\n x\nhalvorine ascii drawing\n0 0 10 10\n", AsciiReadStatus::kComplete, 1},
      {"0 0 10 10 0 0\n", AsciiReadStatus::kComplete, 1},
      {"0 0 10 10 0 0 0 Halvorine 3D Ver. 5.0\n", AsciiReadStatus::kComplete, 0},
      {"", AsciiReadStatus::kNotDrawing, -1},
  };
  for (const auto& c : cases) {
    NativeEnv env;
    env.doc.m_n2DDrawing = 0;
    EXPECT_EQ(Open(env.doc, c.text), c.status) << c.text;
    if (c.is2D >= 0) {
      EXPECT_EQ(env.doc.m_n2DDrawing, c.is2D) << c.text;
    }
    EXPECT_EQ(env.doc.GetEntityCount(), 0) << c.text;
  }
}

TEST(AsciiReadModes, InsertLeavesTheEntitiesSelectedMergeDoesNot) {
  const std::string text = Drawing("1 2 1 0 0 1\n0 0 0\n10 0 0\n");
  for (const std::uint16_t command : {kCmdMerge, kCmdInsertWithHandles}) {
    NativeEnv env;
    ASSERT_EQ(ReadWith(env.doc, command, text, {Pt(100, 100)}), AsciiReadStatus::kComplete);
    EXPECT_EQ((OnlyEntity(env.doc).record.mark & kMarkSelected) != 0, command == kCmdInsertWithHandles);
  }
}

TEST(AsciiReadMerge, PlacedAtOneTwoAndThreePoints) {
  // Extents (0, 0) to (10, 10); the vector runs along the lower edge.
  const std::string text = Drawing("1 2 1 0 0 1\n0 0 0\n10 0 0\n");
  const struct {
    std::vector<PointRecord> targets;
    PointRecord start, end;
  } cases[] = {
      // One point: moved, unchanged size.
      {{Pt(100, 50)}, Pt(100, 50), Pt(110, 50)},
      // Two: scaled by the distances and turned by the directions.
      {{Pt(0, 0), Pt(0, 20)}, Pt(0, 0), Pt(0, 20)},
      // Three: the third fixes the plane; the drawing stands up in x-z.
      {{Pt(0, 0), Pt(5, 0), Pt(5, 0, 5)}, Pt(0, 0), Pt(5, 0)},
  };
  for (const auto& c : cases) {
    NativeEnv env;
    ASSERT_EQ(ReadWith(env.doc, kCmdMerge, text, c.targets), AsciiReadStatus::kComplete);
    const Entity e = OnlyEntity(env.doc);
    ASSERT_EQ(e.points.size(), 2u);
    EXPECT_NEAR(e.points[0].x, c.start.x, 1e-9);
    EXPECT_NEAR(e.points[0].y, c.start.y, 1e-9);
    EXPECT_NEAR(e.points[1].x, c.end.x, 1e-9);
    EXPECT_NEAR(e.points[1].y, c.end.y, 1e-9);
    EXPECT_NEAR(e.points[1].z, c.end.z, 1e-9);
  }
}

TEST(AsciiReadMerge, ThirdPointTurnsThePlane) {
  NativeEnv env;
  const std::string text = Drawing("1 2 1 0 0 1\n0 0 0\n0 10 0\n");
  ASSERT_EQ(ReadWith(env.doc, kCmdMerge, text, {Pt(0, 0), Pt(10, 0), Pt(10, 0, 10)}), AsciiReadStatus::kComplete);
  const Entity e = OnlyEntity(env.doc);
  // The drawing's y axis goes up the z axis.
  EXPECT_NEAR(e.points[1].z, 10.0, 1e-9);
  EXPECT_NEAR(e.points[1].y, 0.0, 1e-9);
}

TEST(AsciiReadMerge, HandlePointsAreTheSourceFrame) {
  NativeEnv env;
  const std::string text = Drawing("0 1 0 0 0 0\n5 5 0\n1 2 1 0 0 1\n5 5 0\n6 5 0\n");
  ASSERT_EQ(ReadWith(env.doc, kCmdMerge, text, {Pt(100, 100)}), AsciiReadStatus::kComplete);
  const Entity e = OnlyEntity(env.doc);
  EXPECT_NEAR(e.points[0].x, 100.0, 1e-9);
  EXPECT_NEAR(e.points[1].x, 101.0, 1e-9);
}

// Every settings record states the unit of the coordinates: a merge at one
// point keeps the file's geometry at its size in the document's units
// whether the file wrote the short record or the full one.
TEST(AsciiReadMerge, UnitScaleOfEitherSettingsRecord) {
  NativeEnv source;
  KeepMaterials(source.doc, 1);
  source.doc.m_dDrawingUnit = 2.0;
  AddLine(source.doc, 0, 0, 10, 0);
  for (const bool saveParam : {true, false}) {
    NativeSaveSwitches switches = PlainSwitches();
    switches.saveParam = saveParam;
    NativeEnv env;
    env.doc.m_dDrawingUnit = 1.0;
    ASSERT_EQ(ReadWith(env.doc, kCmdMerge, Write(source.doc, switches), {Pt(0, 0)}), AsciiReadStatus::kComplete);
    const Entity e = OnlyEntity(env.doc);
    EXPECT_NEAR(e.points[1].x, 5.0, 1e-9) << saveParam;
  }
}

TEST(AsciiReadModes, OpenClearsTheModifiedFlagOnlyForAWholeRead) {
  const struct {
    const char* text;
    AsciiReadStatus status;
  } cases[] = {
      {"1 2 1 0 0 1\n0 0 0\n1 1 0\n", AsciiReadStatus::kComplete},
      // The file ends inside the record.
      {"1 3 1 0 0 1\n0 0 0\n1 1 0\n", AsciiReadStatus::kIncomplete},
      // A count far beyond the file.
      {"23 2000000000 0 0 0 0\nA\n", AsciiReadStatus::kIncomplete},
  };
  for (const auto& c : cases) {
    NativeEnv env;
    env.doc.SetModifiedFlag(true);
    EXPECT_EQ(Open(env.doc, Drawing(c.text)), c.status) << c.text;
    EXPECT_EQ(env.doc.IsModified(), c.status != AsciiReadStatus::kComplete) << c.text;
  }
}

TEST(AsciiReadModes, PointsBeyondTheWorkArraysAreReadAndDropped) {
  NativeEnv env;
  std::string records = "1 6000 1 0 0 1\n";
  for (int i = 0; i < 6000; ++i) records += std::to_string(i) + " 0 0\n";
  records += "1 2 1 0 0 1\n0 0 0\n1 1 0\n";
  ASSERT_EQ(Open(env.doc, Drawing(records)), AsciiReadStatus::kComplete);
  const std::vector<Entity> all = Entities(env.doc);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].points.size(), static_cast<std::size_t>(ascii::kMaxPoints));
  EXPECT_EQ(all[1].points.size(), 2u);
}

namespace {

// An older linear dimension (8 points) and an older angular one (9 points:
// vertex, two leg points, four further points, two size points).
const char kOldLinear[] = "18 8 1 0 0 1\n0 0 0\n10 0 0\n0 5 0\n10 5 0\n0 6 0\n10 6 0\n0 0 0\n3 0 0\n";
const char kOldAngular[] =
    "19 9 1 0 0 1\n0 0 0\n10 0 0\n0 10 0\n8 8 0\n9 9 0\n7 7 0\n6 6 0\n0 0 0\n16 0 0\n";
// The same angle whose first three points lie on one line: no plane.
const char kOldAngularFlat[] =
    "19 9 1 0 0 1\n0 0 0\n10 0 0\n20 0 0\n8 8 0\n9 9 0\n7 7 0\n6 6 0\n0 0 0\n16 0 0\n";

}  // namespace

TEST(AsciiReadOldDimensions, WholeReadRebuildsBothForms) {
  const struct {
    const char* record;
    int type;  // 0: nothing is kept
    int points;
    std::string settings;
  } cases[] = {
      {kOldLinear, kEntDimFirst + 1, kRebuiltLinearDimensionPoints, OldLinearDimensionSettings()},
      {kOldAngular, kEntDimFirst, kOldAngularDimensionPoints, OldAngularDimensionSettings()},
      {kOldAngularFlat, 0, 0, ""},
      // Too few points to describe a dimension.
      {"18 3 1 0 0 1\n0 0 0\n1 0 0\n1 1 0\n", 0, 0, ""},
  };
  for (const auto& c : cases) {
    NativeEnv env;
    Open(env.doc, Drawing(c.record));
    const std::vector<Entity> all = Entities(env.doc);
    if (c.type == 0) {
      EXPECT_TRUE(all.empty()) << c.record;
      continue;
    }
    ASSERT_EQ(all.size(), 1u) << c.record;
    EXPECT_EQ(all[0].record.entityType, c.type);
    ASSERT_EQ(all[0].points.size(), static_cast<std::size_t>(c.points));
    EXPECT_EQ(all[0].text.substr(0, c.settings.size()), c.settings);
    for (const PointRecord& p : all[0].points) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
  }
}

TEST(AsciiReadOldDimensions, MergedDimensionIsRebuiltWhereItIsPlaced) {
  // One target point moves the drawing's lower corner there: the rebuilt
  // points are the placed ones.
  NativeEnv env;
  ASSERT_EQ(ReadWith(env.doc, kCmdMerge, Drawing(kOldLinear), {PointRecord{100, 200, 0, 0, 0}}),
            AsciiReadStatus::kComplete);
  NativeEnv plain;
  Open(plain.doc, Drawing(kOldLinear));
  const Entity placed = OnlyEntity(env.doc), opened = OnlyEntity(plain.doc);
  ASSERT_EQ(placed.points.size(), opened.points.size());
  for (std::size_t i = 0; i < placed.points.size(); ++i) {
    EXPECT_NEAR(placed.points[i].x - opened.points[i].x, 100.0, 1e-9) << i;
    EXPECT_NEAR(placed.points[i].y - opened.points[i].y, 200.0, 1e-9) << i;
  }
}

namespace {

// Records the window steps of a read.
struct RecordingOpenHost : OldBinaryOpenHost {
  bool tiled = true;  // what the side file reports
  int restores = 0, fits = 0, switches = 0;
  std::string path;
  PointRecord lower{}, upper{};
  void SwitchDrawingMode(CHALVDoc& doc, bool to2D) override {
    ++switches;
    OldBinaryOpenHost::SwitchDrawingMode(doc, to2D);
  }
  bool RestoreWindowLayout(CHALVDoc&, const std::string& p, bool) override {
    ++restores;
    path = p;
    return tiled;
  }
  void FitBoxInAllViews(CHALVDoc&, const PointRecord& lo, const PointRecord& up) override {
    ++fits;
    lower = lo;
    upper = up;
  }
};

}  // namespace

TEST(AsciiReadWindows, OpenRestoresTheSideFileAndFitsOnlyViewsTiledAfresh) {
  const std::string drawing = "1 2 3 4 5 6 7\n1 2 1 0 0 1\n0 0 0\n1 1 0\n";
  const std::string path = "/drawings/plan.hv3";
  const struct {
    std::uint16_t command;
    bool tiled;
    int restores, fits;
  } cases[] = {
      {nativeread::kCmdFileOpen, true, 1, 1},
      {nativeread::kCmdFileOpen, false, 1, 0},  // the side file placed the windows
      {kCmdMerge, true, 0, 0},                  // a merge keeps the windows
  };
  for (const auto& c : cases) {
    NativeEnv env;
    env.doc.SetPathString(0, path);
    RecordingOpenHost windows;
    windows.tiled = c.tiled;
    const std::uint16_t saved = env.doc.m_wRunningCommand;
    env.doc.m_wRunningCommand = c.command;
    ascii::AsciiMemorySource in(drawing);
    std::vector<PointRecord> targets{PointRecord{}};
    CHALVRetrieveAscii reader(env.doc, nullptr, &windows);
    const bool merge = c.command == kCmdMerge;
    EXPECT_EQ(reader.ReadDrawing(in, merge ? targets.data() : nullptr, merge ? 1 : 0), AsciiReadStatus::kComplete);
    env.doc.m_wRunningCommand = saved;
    EXPECT_EQ(windows.restores, c.restores) << c.command;
    EXPECT_EQ(windows.fits, c.fits) << c.command;
    if (c.restores > 0) {
      EXPECT_EQ(windows.path, path);
    }
    if (c.fits > 0) {
      // Lower corner (1, 2, 6); upper (1 + 3, 2 + 4, 6 + 7).
      EXPECT_EQ(windows.lower.x, 1.0);
      EXPECT_EQ(windows.lower.z, 6.0);
      EXPECT_EQ(windows.upper.y, 6.0);
      EXPECT_EQ(windows.upper.z, 13.0);
    }
  }
}

// The fitted box of an opened drawing: a 3-D file's runs in z as its
// extents line says, a 2-D file's (4 to 6 numbers) from 0 to 1.
TEST(AsciiReadWindows, TheFittedBoxOfA2DFileIsOneDeep) {
  const struct {
    const char* extents;
    double lowerZ, upperZ;
  } cases[] = {
      {"1 2 3 4 5 6 7", 6.0, 13.0},
      {"1 2 3 4", 0.0, 1.0},
      {"1 2 3 4 5 6", 0.0, 1.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.extents);
    NativeEnv env;
    env.doc.SetPathString(0, "/drawings/plan.hv3");
    RecordingOpenHost windows;
    windows.tiled = true;
    const std::uint16_t saved = env.doc.m_wRunningCommand;
    env.doc.m_wRunningCommand = nativeread::kCmdFileOpen;
    const std::string drawing = std::string(c.extents) + "\n1 2 1 0 0 1\n0 0 0\n1 1 0\n";
    ascii::AsciiMemorySource in(drawing);
    EXPECT_EQ(CHALVRetrieveAscii(env.doc, nullptr, &windows).ReadDrawing(in, nullptr, 0), AsciiReadStatus::kComplete);
    env.doc.m_wRunningCommand = saved;
    ASSERT_EQ(windows.fits, 1);
    EXPECT_EQ(windows.lower.z, c.lowerZ);
    EXPECT_EQ(windows.upper.z, c.upperZ);
    EXPECT_EQ(windows.upper.x, 4.0);
    EXPECT_EQ(windows.upper.y, 6.0);
  }
}

TEST(AsciiReadWindows, OpenOfA2DDrawingSwitchesTheMode) {
  NativeEnv env;
  env.doc.m_n2DDrawing = 0;
  RecordingOpenHost windows;
  const std::uint16_t saved = env.doc.m_wRunningCommand;
  env.doc.m_wRunningCommand = nativeread::kCmdFileOpen;
  ascii::AsciiMemorySource in("0 0 10 10\n1 2 1 0 0 1\n0 0\n1 1\n");
  EXPECT_EQ(CHALVRetrieveAscii(env.doc, nullptr, &windows).ReadDrawing(in, nullptr, 0), AsciiReadStatus::kComplete);
  env.doc.m_wRunningCommand = saved;
  EXPECT_EQ(windows.switches, 1);
  EXPECT_EQ(env.doc.m_n2DDrawing, 1);
}
