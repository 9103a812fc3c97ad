// Whole old binary drawings read into a document: the header, the colours,
// the sticky header fields, settings and layer records, materials, the
// conversions of old entity kinds and the grids.

#include <gtest/gtest.h>

#include <cmath>

#include "app/halvapp.h"
#include "document/doctypes.h"
#include "oldbinary_fixture.h"

using namespace oldbinfixture;

namespace {

constexpr std::int32_t kBlack = 0x02000000;
constexpr std::int32_t kWhite = 0x02FFFFFF;
// A drawing command: a read under it adds the drawing and draws it.
constexpr std::uint16_t kAnyOtherCommand = 10025;

TEST(OldBinaryHeader, KindsVersionsAndRealSizes) {
  struct Case {
    std::int16_t kind, version, realSize;
    int dimensions;  // 0: refused
  };
  const Case cases[] = {
      {1000, 4, 4, 2}, {1099, 9, 8, 2}, {1100, 4, 4, 3}, {1199, 6, 8, 3},
      {999, 4, 8, 0},  {1200, 4, 8, 0}, {1000, 3, 8, 0},  // not this format, or too old
      {1100, 5, 6, 0}, {1100, 5, 16, 0},                  // reals neither singles nor doubles
  };
  for (const Case& c : cases) {
    Builder b;
    b.Header(c.kind, c.version, c.realSize).End();
    MemoryTagSource in(b.bytes);
    oldbinary::FileHeader header;
    const bool ok = CHALVRetrieveBinary::ReadFileHeader(in, header);
    EXPECT_EQ(ok ? header.dimensions : 0, c.dimensions) << c.kind << " " << c.version << " " << c.realSize;
  }
}

TEST(OldBinaryHeader, OnlyExtendedFilesCarryTheDrawingModeRecord) {
  // Version 6 with doubles: the record follows the header and says 2-D.
  Builder ext;
  ext.Header(1100, 6, 8).Head(1402, 1).End();
  MemoryTagSource in(ext.bytes);
  oldbinary::FileHeader header;
  ASSERT_TRUE(CHALVRetrieveBinary::ReadFileHeader(in, header));
  EXPECT_TRUE(header.extended);
  EXPECT_TRUE(header.drawing2D);

  // Version 5 with doubles and version 6 with singles have none: the first
  // record head follows at once.
  for (const std::int16_t realSize : {std::int16_t{8}, std::int16_t{4}}) {
    Builder plain;
    plain.Header(1100, realSize == 8 ? 5 : 6, realSize).End();
    MemoryTagSource src(plain.bytes);
    ASSERT_TRUE(CHALVRetrieveBinary::ReadFileHeader(src, header));
    EXPECT_FALSE(header.extended);
    EXPECT_FALSE(header.drawing2D);
  }
}

TEST(OldBinaryColors, IndicesDirectColoursAndThePaper) {
  struct Case {
    int word;
    std::int32_t paper;
    std::int32_t expected;
  };
  const Case cases[] = {
      {-1, kBlack, kWhite},            // white on black
      {-1, kWhite, kBlack},            // never white on white
      {-10, kWhite, 0x020000FF},       // red
      {-10, 0x020000FF, kWhite},       // red on red paper
      {-13, 0x0200FFFF, kBlack},       // yellow on yellow
      {-20, kWhite, 0x01000014},       // palette index 20
      {-80, kWhite, 0x01000010},       // 80 mod 64
  };
  for (const Case& c : cases) EXPECT_EQ(MapOldDrawingColor(c.word, c.paper), c.expected) << c.word;
  const std::int16_t direct[3] = {255, 128, 0};
  EXPECT_EQ(MapOldDrawingColor(direct, kWhite), 0x020080FF);
}

class OldBinaryRead : public OldBinaryTest {};

TEST_F(OldBinaryRead, TwoDimSinglesConvertTextsAndOldDimensions) {
  ASSERT_EQ(Read(doc, Fixture("two_d_singles.hw2")), OldBinaryReadStatus::kComplete);
  EXPECT_FALSE(doc.IsModified());
  ASSERT_EQ(doc.GetEntityCount(), 5);

  const EntityRecord line = Entity(doc, 0);
  EXPECT_EQ(line.entityType, kEntVector);
  EXPECT_EQ(line.color, 0x020080FF);
  EXPECT_FLOAT_EQ(line.lineThickness, 0.5f);
  EXPECT_FLOAT_EQ(line.lineScale, 2.0f);
  EXPECT_EQ(line.lineType, 3);

  // A 2-D text: type 13, the box completed, its direction as scale.
  const EntityRecord text = Entity(doc, 1);
  EXPECT_EQ(text.entityType, kEntText2D);
  const std::vector<PointRecord> box = Points(doc, 1);
  ASSERT_EQ(box.size(), 4u);
  EXPECT_DOUBLE_EQ(box[3].x, 20.0);
  EXPECT_DOUBLE_EQ(box[3].y, 40.0);
  EXPECT_NEAR(text.lineScale, 45.0f, 1e-4);
  EXPECT_EQ(text.lineType, 0);
  EXPECT_EQ(Text(doc, 1).substr(0, 6), std::string("Hello") + '\x14') << "the current font is joined";

  // Old linear and angular dimensions rebuilt.
  const EntityRecord linear = Entity(doc, 2);
  EXPECT_EQ(linear.entityType, 75);
  EXPECT_EQ(Points(doc, 2).size(), 12u);
  std::string settings = Text(doc, 2);
  ASSERT_GE(settings.size(), 19u);
  EXPECT_EQ(settings.substr(0, 19), "+))()))+,()(+000050") << "a fresh settings text";
  EXPECT_EQ(Entity(doc, 3).entityType, 74);
  EXPECT_EQ(Text(doc, 3).substr(0, 12), "*)(+)+000050");
  // A stored linear dimension of a file of singles: the arrow type raised,
  // the text format lowered, and character 7 holds the value 0.
  EXPECT_EQ(Entity(doc, 4).entityType, 75);
  EXPECT_EQ(Text(doc, 4).substr(0, 19), "+*(()))(,()(+000050");

  // Settings: a text format of 3 is stored less one in a file of singles,
  // 1.5707963 radians become 90 degrees, 2.6 picks the print unit 2.54.
  EXPECT_EQ(doc.m_nDimensionType, 2);
  EXPECT_NEAR(doc.m_dTextAngle, 90.0, 1e-5);
  EXPECT_NEAR(env.app.app.m_dDefTextAngle, 90.0, 1e-5);
  EXPECT_DOUBLE_EQ(env.app.app.m_dPrintUnit, 2.54);
}

TEST_F(OldBinaryRead, ThreeDimDoublesStickyFieldsLayersAndMaterials) {
  const std::uint16_t before = doc.Materials().GetCount();
  ASSERT_EQ(Read(doc, Fixture("three_d_doubles.hw3")), OldBinaryReadStatus::kComplete);
  ASSERT_EQ(doc.GetEntityCount(), 4);

  // The unnamed material of the file is named after its new index.
  const std::uint16_t unnamed = doc.FindMaterial("MAT" + std::to_string(before));
  EXPECT_NE(unnamed, MaterialTable::kNone);
  const std::uint16_t brass = doc.FindMaterial("Brass");
  ASSERT_NE(brass, MaterialTable::kNone);

  // Layers: the current layer, the two status values, three names of which
  // the payload holds two.
  EXPECT_EQ(doc.m_nLayer, 3);
  EXPECT_EQ(doc.GetLayerStatus(0), kLayerVisible | kLayerEditable);
  EXPECT_EQ(doc.GetLayerStatus(1), kLayerVisible);
  EXPECT_EQ(doc.GetLayerName(0), "Walls");
  EXPECT_EQ(doc.GetLayerName(1), "Doors");
  EXPECT_EQ(doc.GetLayerName(2), "");

  const EntityRecord first = Entity(doc, 0);
  EXPECT_EQ(first.layer, 3);
  EXPECT_EQ(first.color, kBlack) << "white on white paper is drawn black";
  EXPECT_FLOAT_EQ(first.lineThickness, 0.25f);
  EXPECT_FLOAT_EQ(first.lineScale, 3.0f);
  EXPECT_EQ(first.lineType, 1);
  EXPECT_EQ(first.material, brass);
  EXPECT_EQ(first.smooth, 0);

  // Two-word headers: only the colour changes.
  for (const std::int32_t i : {1, 2}) {
    const EntityRecord r = Entity(doc, i);
    EXPECT_FLOAT_EQ(r.lineThickness, 0.25f) << i;
    EXPECT_FLOAT_EQ(r.lineScale, 3.0f) << i;
    EXPECT_EQ(r.lineType, 1) << i;
    EXPECT_EQ(r.material, brass) << i;
    EXPECT_EQ(r.smooth, 0) << i;
  }
  EXPECT_EQ(Entity(doc, 1).color, 0x01000014);
  EXPECT_EQ(Entity(doc, 2).color, 0x01000010);

  // Layer 0 returns to the document's current layer; the arc's end lies on
  // its circle.
  const EntityRecord arc = Entity(doc, 3);
  EXPECT_EQ(arc.layer, 3);
  const std::vector<PointRecord> p = Points(doc, 3);
  ASSERT_EQ(p.size(), 4u);
  EXPECT_NEAR(std::hypot(p[2].x - p[0].x, p[2].y - p[0].y, p[2].z - p[0].z), 10.0, 1e-9);
}

TEST_F(OldBinaryRead, SinglesShortHeadersKeepTheirScaleAndSettingsMaterials) {
  ASSERT_EQ(Read(doc, Fixture("sticky_singles.hw3")), OldBinaryReadStatus::kComplete);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  const std::uint16_t zincite = doc.FindMaterial("Zincite");
  ASSERT_NE(zincite, MaterialTable::kNone);
  EXPECT_EQ(doc.GetMaterialAmbient(zincite), 30);

  const EntityRecord first = Entity(doc, 0);
  EXPECT_FLOAT_EQ(first.lineThickness, 1.5f);
  EXPECT_FLOAT_EQ(first.lineScale, 4.0f);
  EXPECT_EQ(first.material, zincite);
  EXPECT_EQ(first.smooth, 0);
  EXPECT_EQ(first.solid, 7);
  EXPECT_EQ(first.group, 8);

  // Nine words: a new thickness, the scale kept.
  const EntityRecord second = Entity(doc, 1);
  EXPECT_FLOAT_EQ(second.lineThickness, 2.5f);
  EXPECT_FLOAT_EQ(second.lineScale, 4.0f);
  EXPECT_EQ(second.material, zincite);
  // One word: everything kept.
  EXPECT_FLOAT_EQ(Entity(doc, 2).lineThickness, 2.5f);
}

TEST_F(OldBinaryRead, ExtendedFilesKeepPointFlagsTexturesAndDropUnfinishedGrids) {
  // The unfinished grid makes the file damaged: what was read stays.
  ASSERT_EQ(Read(doc, Fixture("extended_3d.hw3")), OldBinaryReadStatus::kIncomplete);
  EXPECT_TRUE(doc.IsModified());
  ASSERT_EQ(doc.GetEntityCount(), 5);

  const EntityRecord plane = Entity(doc, 0);
  EXPECT_EQ(plane.entityType, kEntPlane);
  EXPECT_EQ(Text(doc, 0), "wood.bmp");
  EXPECT_EQ(plane.texture.bytes[0], 1);
  EXPECT_EQ(plane.texture.bytes[1], 7);
  EXPECT_EQ(plane.texture.bytes[3], 9);
  const std::vector<PointRecord> p = Points(doc, 0);
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[0].flag, 1);
  EXPECT_EQ(p[1].flag, 0);
  EXPECT_EQ(p[2].flag, 1);

  // The complete grid stays; the line after the unfinished one stays.
  EXPECT_EQ(Entity(doc, 1).entityType, kEntGridHeader);
  EXPECT_EQ(Entity(doc, 1).pointCount, 2);
  EXPECT_EQ(Entity(doc, 2).entityType, kEntGridRow);
  EXPECT_EQ(Entity(doc, 3).entityType, kEntGridRow);
  EXPECT_EQ(Entity(doc, 2).color, Entity(doc, 1).color) << "rows take the header's colour";
  EXPECT_EQ(Entity(doc, 4).entityType, kEntVector);
  EXPECT_DOUBLE_EQ(Points(doc, 4)[1].z, 3.0);
}

TEST_F(OldBinaryRead, OpeningATwoDimFileSwitchesTheMode) {
  doc.m_n2DDrawing = 0;
  ASSERT_EQ(Read(doc, Fixture("two_d_singles.hw2")), OldBinaryReadStatus::kComplete);
  EXPECT_EQ(doc.m_n2DDrawing, 1);
  EXPECT_EQ(env.app.app.m_nStartAs2D, 1);
}

TEST_F(OldBinaryRead, AddModeAppliesOnlyMaterialSettings) {
  const double angle = doc.m_dTextAngle;
  ASSERT_EQ(Read(doc, Fixture("two_d_singles.hw2"), kAnyOtherCommand), OldBinaryReadStatus::kComplete);
  EXPECT_EQ(doc.GetEntityCount(), 5);
  EXPECT_EQ(doc.m_dTextAngle, angle);
  EXPECT_TRUE(doc.IsModified()) << "entities were added";
}

}  // namespace
