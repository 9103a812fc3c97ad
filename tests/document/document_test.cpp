/*
 * Checks the state of a CHALVDoc right after construction and after ResetDocument, and how its
 * layer, palette, material and string operations change it. Built without an application, the
 * document falls back on its own defaults; with a ScopedApp alive it copies the application's
 * settings while it is constructed, so those have to be set first. Counts of live memory blocks
 * show that old tables are freed and that a failed allocation leaves nothing behind. Entities come
 * in through the Add and AddLine helpers, whose result is 0 when nothing was added.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Points;
using doctest::Pt;

// A material's index is its position in this list, so General is 10 and Ruby is 18. Entities refer
// to their material by that index, so moving a name changes what a stored number means.
const char* const kBuiltInNames[] = {"Aluminum", "Army",    "Black",  "Brass", "Brick",  "Cherry",   "Chrome",
                                     "Cobalt",   "Concrete", "CrystalB", "General", "Gold", "Leaves", "Marble",
                                     "Oak",      "Pearl",   "Roof",   "RoyalB", "Ruby",   "Steel",    "Turq",
                                     "Walnut",   "White"};

TEST(DocReset, TablesLayersAndMaterials) {
  CHALVDoc doc;
  EXPECT_EQ(doc.GetEntityCapacity(), 4096);
  EXPECT_EQ(doc.GetPointCapacity(), 16384);
  EXPECT_EQ(doc.Strings().GetIdCapacity(), 1024);
  EXPECT_EQ(doc.Strings().GetPoolCapacity(), 20480);
  EXPECT_EQ(doc.Strings().GetLastUsedByte(), 1);
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  EXPECT_FALSE(doc.IsModified()) << "the built-in materials do not count as a change";
  EXPECT_EQ(platform::MemSize(doc.CommandStackBlock()), 331148u);
  EXPECT_EQ(platform::MemSize(doc.GroupIdBlock()), 1280u);
  EXPECT_EQ(platform::MemSize(doc.SolidIdBlock()), 1280u);
  EXPECT_EQ(platform::MemSize(doc.SelectionListBlock()), 804u);
  EXPECT_EQ(platform::MemSize(doc.PickListBlock()), 724u);
  EXPECT_EQ(platform::MemSize(doc.PathStringBlock()), 780u);
  EXPECT_EQ(doc.UndoTables().entities.Capacity(), 4096);
  EXPECT_EQ(doc.RedoTables().points.Capacity(), 16384);
  EXPECT_EQ(doc.RedoTables().text.GetIdCapacity(), 1024);

  ASSERT_EQ(doc.Materials().GetCount(), 23);
  for (std::uint16_t i = 0; i < 23; ++i) {
    EXPECT_EQ(doc.Materials().GetMaterialName(i), kBuiltInNames[i]);
    EXPECT_EQ(doc.GetMaterialLibraryFlag(i), 0xFF);
  }
  EXPECT_EQ(doc.m_wMaterial, 10) << "General";
  EXPECT_EQ(doc.GetMaterialColor(18), 0x020000FF) << "Ruby";
  platform::MemoryListBox combo;
  // The result is the index of the current material, 10 for General, not the number of items
  // filled in, which is 23.
  EXPECT_EQ(doc.FillMaterialCombo(combo), 10);
  EXPECT_EQ(combo.items.size(), 23u);

  // 14 is binary 1110. Bit 0 tells that a layer holds entities, so it is clear throughout a new
  // drawing.
  for (int layer = 0; layer < kLayerCount; ++layer) {
    ASSERT_EQ(doc.GetLayerStatus(layer), 14) << layer;
    ASSERT_EQ(doc.GetLayerName(layer), "") << layer;
  }
  EXPECT_EQ(doc.m_nLayer, 1);
  EXPECT_TRUE(doc.m_bMultipleLayer);
  EXPECT_EQ(doc.m_dDrawingUnit, 8.0);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdSelect3D) << "no application: 3-D selection";

  DefaultViewBlock view;
  ASSERT_TRUE(doc.GetDefaultView(view));
  EXPECT_EQ(view.inUse, 0);
  EXPECT_EQ(view.zoom, 1.0);
  EXPECT_EQ(view.viewerDistance, 8000.0);
  EXPECT_DOUBLE_EQ(view.angles[0], 0.26179938779915);
  EXPECT_DOUBLE_EQ(view.angles[1], -0.3490658503988667);
  EXPECT_EQ(view.projectionReference[2], -8000.0);
  EXPECT_EQ(view.depths[0], 800.0);
  EXPECT_EQ(view.depths[1], 8.0);
}

TEST(DocReset, SettingsComeFromTheApplication) {
  testsupport::ScopedApp fixture;
  CHALVApp& app = fixture.app;
  // Lengths are divided by the drawing unit of 8 when the document takes them over: 4 / 8 = 0.5
  // for the thickness, 20 / 8 = 2.5 for the line scale, 40 / 8 = 5 and 16 / 8 = 2 for the grids.
  app.m_fLineBold = 4.0f;
  app.m_fLineScale = 20.0f;
  app.m_crCurrentColor = 0x02010203;
  app.m_nStartAs2D = 1;
  app.m_n2DSelect = 1;
  app.m_dDisplayGridSize = 40.0;
  app.m_dSnapGridSize = 16.0;
  app.m_nGeographicAngle = 1;
  app.m_dimStyle.m_text[0].m_nPrecision = 4;
  app.m_dimStyle.m_text[1].m_nPrecision = 2;
  app.m_crPaperColor = 0x02FFFFFE;
  app.m_crTextColor = 0x02000077;
  app.m_byAttrLayer = 9;
  app.m_nShowAttribute = 1;
  // Values unlike the defaults, because building a document also writes back to the application:
  // the factors return to 1 and the index to 0.
  app.m_varyingScales.factors.fill(3.0f);
  app.m_varyingScales.index = 5;
  // Light 2 on, as the application's light table holds it.
  LightRecord light{};
  light.on = 1;
  light.intensity = 0.75f;
  {
    // The inner scope releases the lock on the light table before the document is constructed and
    // reads it.
    platform::MemLockGuard<LightRecord> lights(app.m_hLightTable.get());
    ASSERT_TRUE(lights);
    lights[2] = light;
  }
  CHALVDoc doc;
  EXPECT_DOUBLE_EQ(doc.m_dLineThickness, 0.5) << "per drawing unit";
  EXPECT_DOUBLE_EQ(doc.m_dLineScale, 2.5);
  EXPECT_EQ(doc.m_crColor, 0x02010203);
  EXPECT_TRUE(doc.m_bDraftingMode);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdSelect2D);
  EXPECT_DOUBLE_EQ(doc.m_dGridSize, 5.0);
  EXPECT_DOUBLE_EQ(doc.m_dSnapGridSize, 2.0);
  EXPECT_EQ(doc.m_dDisplayGridSize, 40.0) << "the display grid keeps the application's value";
  EXPECT_FALSE(doc.m_bMathematicalAngle);
  EXPECT_FALSE(doc.m_bShowGrid);
  EXPECT_EQ(doc.m_nDimPrecision, 4);
  EXPECT_EQ(doc.m_nAngDimPrecision, 2);
  EXPECT_EQ(doc.m_crBackgroundColor, 0x02FFFFFE);
  EXPECT_EQ(doc.m_kindDefaults[kDefaultsText].color, 0x02000077);
  EXPECT_EQ(doc.m_autoKindDefaults[kDefaultsAttr].layer, 9);
  EXPECT_TRUE(doc.m_bShowAttribute);
  EXPECT_EQ(app.m_varyingScales.factors[199], 1.0f);
  EXPECT_EQ(app.m_varyingScales.index, 0);
  LightRecord back{};
  ASSERT_TRUE(doc.GetLight(2, back));
  EXPECT_EQ(std::memcmp(&back, &light, sizeof light), 0);
  EXPECT_FALSE(doc.GetLight(8, back));
}

TEST(DocReset, ResetClearsAFilledDrawing) {
  CHALVDoc doc;
  // Gives the reset something to clear in several places: an entity with its string, a layer name,
  // a status bit and the current layer.
  ASSERT_TRUE(Add(doc, kEntText2D, Points{Pt(0, 0)}, "x"));
  doc.SetLayerName(4, "a very long layer name indeed");
  doc.SetStoreStatusBits(kStoreTableFull);
  doc.m_nLayer = 9;
  // Counted after the drawing is filled. An equal count after the reset means that the new tables
  // replaced the old ones block for block.
  const std::size_t blocks = platform::MemLiveBlocks();
  doc.ResetDocument();
  EXPECT_EQ(platform::MemLiveBlocks(), blocks) << "the old tables are freed";
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_EQ(doc.GetStoreStatus(), 0);
  EXPECT_EQ(doc.GetLayerName(4), "");
  EXPECT_EQ(doc.m_nLayer, 1);
  EXPECT_EQ(doc.Strings().GetLastUsedByte(), 1);
  EXPECT_TRUE(AddLine(doc, 0, 0, 1, 1));
}

TEST(DocReset, AnyMissingBlockLeavesNoTablesAndFailsSafely) {
  const std::size_t before = platform::MemLiveBlocks();
  std::size_t allocations = 0;
  {
    // The blocks a complete document keeps alive are counted first; that number sets how many runs
    // the loop below makes.
    CHALVDoc doc;
    allocations = platform::MemLiveBlocks() - before;
  }
  ASSERT_GT(allocations, 20u);
  EXPECT_EQ(platform::MemLiveBlocks(), before) << "the destructor frees every block";
  for (std::size_t n = 0; n < allocations; ++n) {
    SCOPED_TRACE(n);
    // Each run lets a different allocation fail, so the constructor has to give up at every stage
    // of its work. The calls that follow must cope with a document that has no tables: they return
    // 0 or do nothing.
    platform::ScopedAllocFailure fail(static_cast<int>(n), 1);
    CHALVDoc doc;
    EXPECT_EQ(doc.GetEntityCapacity(), 0);
    EXPECT_EQ(platform::MemLiveBlocks(), before) << "nothing half-made stays";
    EXPECT_EQ(AddLine(doc, 0, 0, 1, 1), 0);
    EXPECT_EQ(Add(doc, kEntGridHeader, Points(0)), 0);
    EXPECT_EQ(doc.AddString("x"), 0);
    EXPECT_EQ(doc.GetEntityCount(), 0);
    EXPECT_EQ(doc.GetLayerStatus(3), 0);
    doc.SetLayerStatus(3, 1);
    EXPECT_EQ(doc.UpdateLayerUsage(), 0);
    EXPECT_EQ(doc.DeleteMarkedEntities(kMarkWork, 1) == 0 || doc.GetEntityCount() == 0, true);
  }
  EXPECT_EQ(platform::MemLiveBlocks(), before);
}

TEST(DocLayers, StatusNamesAndUsage) {
  CHALVDoc doc;
  doc.SetLayerStatus(5, 0x1FF);
  EXPECT_EQ(doc.GetLayerStatus(5), 0xFF) << "the low byte is stored";
  // The name is cut to 20 characters, which ends it in the middle of "over".
  doc.SetLayerName(5, "walls and windows over twenty");
  EXPECT_EQ(doc.GetLayerName(5), "walls and windows ov");
  EXPECT_EQ(doc.GetLayerName(6), "");
  EXPECT_EQ(doc.GetLayerStatus(300), 0);

  ASSERT_EQ(doc.UpdateLayerUsage(), 1);
  EXPECT_EQ(doc.GetLayerStatus(5), 0xFE) << "an empty drawing clears bit 0 and keeps the rest";
  doc.m_nLayer = 200;
  ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
  EXPECT_EQ(doc.GetLayerStatus(200), 15) << "adding sets the has-entities bit";
  // Moving the line leaves the usage bits to the recount: UpdateLayerUsage then takes layer 200
  // from 15 to 14 and layer 17 from 14 to 15.
  doc.SetEntityLayer(0, 17);
  ASSERT_EQ(doc.UpdateLayerUsage(), 1);
  EXPECT_EQ(doc.GetLayerStatus(200), 14);
  EXPECT_EQ(doc.GetLayerStatus(17), 15);
}

TEST(DocPalette, FixedPaletteIgnoresGivenColours) {
  CHALVDoc doc;
  EXPECT_TRUE(doc.IsPaletteMade());
  EXPECT_TRUE(doc.IsFixedPalette());
  const std::uint8_t rgb[6] = {10, 20, 30, 40, 50, 60};
  // The second argument is the last index, not a count, so 1 covers the two colours in rgb. While
  // the palette is fixed they are ignored and entry 1 keeps its base value instead of 40.
  doc.BuildPalette(rgb, 1);
  EXPECT_EQ(doc.PaletteEntry(1)[0], 0);
  doc.SetFixedPalette(false);
  doc.BuildPalette(rgb, 0);
  EXPECT_EQ(doc.PaletteEntry(0)[0], 0) << "a last index of 0 keeps the base table";
  doc.BuildPalette(rgb, 1);
  EXPECT_EQ(doc.PaletteEntry(1)[2], 60);
  // Entry 2 lies past the last given index and keeps its base colour.
  EXPECT_EQ(doc.PaletteEntry(2)[0], 0);
}

TEST(DocMaterials, DeletingAMaterialRebindsEntitiesEvenAfterAStoreFailure) {
  CHALVDoc doc;
  // A new line takes the document's current material, so the four entities get 3, 4, 9 and 2.
  for (std::uint16_t m : {3, 4, 9, 2}) {
    doc.m_wMaterial = m;
    ASSERT_TRUE(AddLine(doc, 0, 0, 1, 1));
  }
  // The failure bit is set beforehand to show that it does not keep the entities from being
  // rebound.
  doc.SetStoreStatusBits(kStoreOutOfMemory);
  doc.SetModifiedFlag(false);
  ASSERT_EQ(doc.DeleteMaterial(3), 1);
  EXPECT_TRUE(doc.IsModified());
  // With material 3 gone, the indices above it drop by one and General moves from 10 to 9. The
  // entity that used 3 falls back to General, 4 becomes 3, 9 becomes 8, and 2 stays as it is.
  const std::uint16_t general = doc.FindMaterial("General");
  EXPECT_EQ(general, 9);
  const std::uint16_t expected[] = {general, 3, 8, 2};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(doc.GetEntityMaterial(i), expected[i]) << i;
}

TEST(DocStrings, ForwardsSetTheModifiedFlag) {
  CHALVDoc doc;
  // Ids start at 1, which leaves 0 free to report a failed add.
  const std::int32_t id = doc.AddString("abc");
  EXPECT_EQ(id, 1);
  EXPECT_TRUE(doc.IsModified());
  char buf[8] = {};
  EXPECT_EQ(doc.GetStringChars(buf, id, 0), 3);
  doc.SetModifiedFlag(false);
  EXPECT_EQ(doc.DeleteString(id), 1);
  EXPECT_TRUE(doc.IsModified());
  doc.SetModifiedFlag(false);
  // The id is already gone, so the second delete returns 0 and must leave the modified flag clear.
  EXPECT_EQ(doc.DeleteString(id), 0);
  EXPECT_FALSE(doc.IsModified());
}

}  // namespace
