// A drawing of every type the text format carries, with materials, layer
// names, lights, handles and a working plane: written, read back equal
// record by record, and written again byte for byte the same.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/ascii_fixture.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

// Keeps what a read hands over outside the document's tables and gives it
// to the next write.
class KeptState : public NativeReadHost, public NativeSaveSources {
 public:
  void StoreDrawingHandles(CHALVDoc&, const PointRecord* points, int count) override {
    handles.assign(points, points + count);
  }
  void StoreWorkingPlane(CHALVDoc&, const NativeWorkingPlane& p) override { plane = p; }
  std::vector<PointRecord> StoredHandles() const override { return handles; }
  NativeWorkingPlane WorkingPlane() const override { return plane; }

  std::vector<PointRecord> handles;
  NativeWorkingPlane plane;
};

// Every entity type, on layers 1 and 2, with values the format keeps whole
// (four decimals). Linked files carry line type 2 as every read gives them
// (a link still to be resolved), and the dimension's text has its text
// position automatic, as every read of a linear dimension sets it.
void BuildRoundTripDrawing(CHALVDoc& doc) {
  BuildEveryEntityDrawing(doc);
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    if (r.entityType == kEntSymbol || r.entityType == kEntBitmap) doc.SetEntityLineType(i, 2);
    if (r.entityType == 75) doc.PutString("KBA12.(settings", r.stringId);
  }
  const std::int32_t text2D = 8;
  doc.SetEntityLineScale(text2D, 30.0);
}

// The text as the format keeps it: up to its font part.
std::string WithoutFont(const std::string& text) { return text.substr(0, text.find(kTextFontSuffixMarker)); }

}  // namespace

TEST(AsciiRoundTrip, EveryTypeComesBackAndIsWrittenAgainTheSame) {
  NativeEnv source;
  BuildRoundTripDrawing(source.doc);
  KeptState kept;
  kept.handles = {Pt(1, 2, 3), Pt(11, 2, 3), Pt(11, 12, 3)};
  kept.plane.set = true;
  kept.plane.origin = Pt(5, 6, 7);
  kept.plane.rotation = PlaneRotation{0.6, 0.8, 1.0, 0.0};
  const std::string first = Write(source.doc, PlainSwitches(), nullptr, false, &kept);

  NativeEnv target;
  KeepMaterials(target.doc, 1);
  KeptState read;
  ASSERT_EQ(Open(target.doc, first, &read), AsciiReadStatus::kComplete);
  EXPECT_FALSE(target.doc.IsModified());

  const std::vector<Entity> was = Entities(source.doc);
  const std::vector<Entity> now = Entities(target.doc);
  ASSERT_EQ(now.size(), was.size());
  for (std::size_t i = 0; i < was.size(); ++i) {
    Entity expected = was[i];
    EntityRecord& r = expected.record;
    // What the format does not keep: the filled switch (the document's),
    // textures, and the font part of texts (the current font is taken).
    r.filled = 0;
    expected.text = WithoutFont(expected.text);
    Entity got = now[i];
    got.text = WithoutFont(got.text);
    // Materials come back under the document's own indices.
    got.record.material = r.material;
    EXPECT_EQ(Describe(got), Describe(expected)) << "entity " << i;
    MaterialRecord a{}, b{};
    source.doc.GetMaterial(was[i].record.material, a);
    target.doc.GetMaterial(now[i].record.material, b);
    EXPECT_EQ(std::memcmp(&a, &b, 11), 0) << "material of entity " << i;
  }
  for (int layer : {1, 2}) EXPECT_EQ(target.doc.GetLayerName(layer), source.doc.GetLayerName(layer));
  for (int i = 0; i < kDocLightCount; ++i) {
    LightRecord a{}, b{};
    source.doc.GetLight(i, a);
    target.doc.GetLight(i, b);
    EXPECT_EQ(a.on, b.on) << i;
    EXPECT_FLOAT_EQ(a.horizontalAngle, b.horizontalAngle) << i;
    EXPECT_FLOAT_EQ(a.verticalAngle, b.verticalAngle) << i;
    EXPECT_FLOAT_EQ(a.intensity, b.intensity) << i;
  }
  ASSERT_EQ(read.handles.size(), 3u);
  EXPECT_EQ(read.handles[2].y, 12.0);
  EXPECT_TRUE(read.plane.set);
  EXPECT_EQ(read.plane.rotation.sinA, 0.8);

  EXPECT_EQ(Write(target.doc, PlainSwitches(), nullptr, false, &read), first);
}

TEST(AsciiRoundTrip, ShortSettingsAndOlderMaterialsKeepTheirValues) {
  NativeEnv source;
  KeepMaterials(source.doc, 1);
  MaterialRecord shiny{};
  shiny.ambient = 40;
  shiny.diffuse = 60;
  shiny.contrast = 10;
  shiny.specular = 80;
  source.doc.AddMaterial(shiny);
  source.doc.m_dDrawingUnit = 2.5;
  AddLine(source.doc, 0, 0, 10, 10);
  for (const bool saveParam : {true, false}) {
    NativeSaveSwitches switches = PlainSwitches();
    switches.saveParam = saveParam;
    switches.saveDouble = false;
    NativeEnv target;
    KeepMaterials(target.doc, 2);
    ASSERT_EQ(Open(target.doc, Write(source.doc, switches)), AsciiReadStatus::kComplete);
    EXPECT_EQ(target.doc.m_dDrawingUnit, 2.5);
    if (saveParam) {
      // Record 25 sets the materials from the base index on; the specular
      // value comes back as it was written.
      bool found = false;
      for (std::uint16_t i = 0; i < target.doc.Materials().GetCount(); ++i) {
        MaterialRecord m{};
        target.doc.GetMaterial(i, m);
        found = found || (m.ambient == 40 && m.diffuse == 60 && m.contrast == 10 && m.specular == 80);
      }
      EXPECT_TRUE(found);
    }
  }
}
