// The whole native round trip: a drawing holding every entity type,
// materials, layers, lights, pictures (embedded data and a linked file),
// a symbol (its own drawing file, written first) and an animation template
// is saved as a compound file and opened into a fresh document, then the two
// documents are compared record by record. Merging a saved drawing onto one,
// two and three target points places it as the target frame says.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <QBuffer>
#include <QImage>

#include "document/animkeys.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "document/readhost.h"
#include "files/nativeread.h"
#include "files/tagstream.h"
#include "nativefixture.h"
#include "platform/storage/compoundfile.h"
#include "platform/memory/memory.h"
#include "platform/draw/rasterimage.h"
#include "support/tempdir.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using nativefixture::AddEntityOf;
using nativefixture::NativeEnv;
using nativefixture::Pt;

// An image as BMP file bytes; indexed images are written with their palette
// (8 bits per pixel), so they come back pixel for pixel.
Bytes BmpBytes(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, "BMP"));
  return Bytes(data.begin(), data.end());
}

QImage IndexedPicture(int w, int h) {
  QImage image(w, h, QImage::Format_Indexed8);
  image.setColorCount(4);
  image.setColor(0, qRgb(200, 30, 30));
  image.setColor(1, qRgb(30, 200, 30));
  image.setColor(2, qRgb(30, 30, 200));
  image.setColor(3, qRgb(240, 240, 40));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, static_cast<uint>((x / 3 + y / 2) % 4));
  return image;
}

QImage TruePicture(int w, int h) {
  QImage image(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixel(x, y, qRgb(x * 8, y * 8, 128));
  return image;
}

Bytes ContentsOf(const std::string& path) {
  platform::CompoundFile file = platform::CompoundFile::Open(path);
  platform::Stream s = file.Root().OpenStream("Contents");
  Bytes out(static_cast<std::size_t>(s.Size()));
  s.Read(out.data(), out.size());
  return out;
}

EntityRecord RecordOf(const CHALVDoc& doc, std::int32_t i) {
  EntityRecord r{};
  doc.GetEntityRecord(i, r);
  return r;
}

std::vector<PointRecord> PointsOf(const CHALVDoc& doc, std::int32_t i) {
  std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
  std::int32_t n = 0;
  doc.GetEntityPoints(i, pts.data(), n);
  pts.resize(static_cast<std::size_t>(n));
  return pts;
}

std::string MaterialName(const CHALVDoc& doc, std::uint16_t index) {
  char name[32] = {};
  doc.GetMaterialName(index, name);
  return name;
}

// A keyframe at `frame` moving the given entities.
void AddKeyframe(AnimationKeys& keys, std::int32_t frame, std::vector<std::int32_t> entities) {
  keys.frames.emplace_back();
  Keyframe& f = keys.frames.back();
  f.frame = frame;
  ASSERT_TRUE(f.AllocateKeys(static_cast<std::int32_t>(entities.size())));
  platform::MemLockGuard<std::int32_t> k(f.keys.Handle());
  platform::MemLockGuard<double> m(f.matrices.Handle());
  platform::MemLockGuard<AnimationTransform> t(f.transforms.Handle());
  for (std::size_t i = 0; i < entities.size(); ++i) {
    k[i] = entities[i];
    m.get()[16 * i + 3] = 5.0 * (frame + 1);
    t[i].scale = 1.5 + frame;
  }
  std::strcpy(f.view.name, "Key view");
  f.view.scale = 3.0;
  f.view.lights[0].on = 1;
  f.view.lights[0].intensity = 0.5f;
}

// One document with a view window in its container.
struct Drawing {
  Drawing() {
    view.SetClientSize(400, 300);
    view.InitialiseViewParameters();
    container.Views().windows.push_back(ViewWindow{&view, {0, 0, 400, 300}, 0});
  }
  explicit Drawing(CHALVDoc& d) : doc(d) {
    view.SetDocument(&doc);
    view.SetClientSize(400, 300);
    view.InitialiseViewParameters();
    container.Views().windows.push_back(ViewWindow{&view, {0, 0, 400, 300}, 0});
  }
  CHALVDoc own;
  CHALVDoc& doc = own;
  CHALVView view{&doc};
  CompoundDocument container{doc};
};

class RoundTripTest : public ::testing::Test {
 protected:
  RoundTripTest() {
    *GetEntityDrawState() = EntityDrawState{};
    env.app.app.m_searchPaths[0].push_back({dir.path(), dir.path(), 0});
    env.app.app.m_searchPaths[1].push_back({dir.path(), dir.path(), 0});
  }

  // The symbol's own drawing file: two lines and a circle.
  std::string WriteSymbolFile() {
    CHALVDoc symbol;
    symbol.ResetDocument();
    nativefixture::KeepMaterials(symbol, 1);
    nativefixture::AddLine(symbol, 0, 0, 10, 0);
    nativefixture::AddLine(symbol, 10, 0, 10, 10);
    AddEntityOf(symbol, kEntCircleArc, {Pt(5, 5), Pt(8, 5)});
    Drawing file(symbol);
    const std::string path = dir.File("CHAIR.HV");
    EXPECT_EQ(file.container.SaveDocument(path, {}), 1);
    return path;
  }

  // Everything the stream carries, in document a.
  void BuildSource(CHALVDoc& doc, AnimationKeys& keys) {
    nativefixture::BuildEveryEntityDrawing(doc);
    const std::string symbolPath = WriteSymbolFile();
    ASSERT_EQ(doc.AcquireSymbol("CHAIR.HV", symbolPath, 0), 1);
    // Embedded pictures (storage byte 1): one of 8 bits per pixel, one true
    // colour; and one linked picture file (storage byte 2).
    const Bytes indexed = BmpBytes(IndexedPicture(12, 9));
    ASSERT_EQ(doc.AddPictureFromData(indexed.data(), indexed.size(), "PHOTO.BMP"), 1);
    PictureRecord photo;
    ASSERT_EQ(doc.GetPicture("PHOTO.BMP", photo), 1);
    ASSERT_LE(photo.image->SourceBitsPerPixel(), 8);
    const Bytes truecolour = BmpBytes(TruePicture(16, 10));
    ASSERT_EQ(doc.AddPictureFromData(truecolour.data(), truecolour.size(), "COLOUR.BMP"), 1);
    const std::string linkedPath = dir.File("LINKED.BMP");
    ASSERT_TRUE(IndexedPicture(6, 4).save(QString::fromStdString(linkedPath), "BMP"));
    ASSERT_EQ(doc.AcquirePicture("LINKED.BMP", linkedPath, 0), 1);

    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      if (doc.GetEntityType(i) == kEntBitmap || doc.GetEntityType(i) == kEntSymbol) doc.SetEntityLineType(i, 1);
    }
    const std::int32_t colour = AddEntityOf(doc, kEntBitmap, {Pt(50, 0), Pt(90, 30)}, "COLOUR.BMP");
    doc.SetEntityLineType(colour, 1);
    const std::int32_t linked = AddEntityOf(doc, kEntBitmap, {Pt(0, 40), Pt(30, 60)}, "LINKED.BMP");
    doc.SetEntityLineType(linked, 2);

    MaterialRecord lacquer{};
    lacquer.ambient = 11;
    lacquer.diffuse = 22;
    lacquer.contrast = 33;
    lacquer.specular = 44;
    lacquer.textureScale = 5;
    lacquer.textureType = 2;
    lacquer.red = 10;
    lacquer.green = 120;
    lacquer.blue = 230;
    lacquer.byte9 = 6;
    lacquer.byte10 = 8;
    std::strcpy(lacquer.name, "Grid lacquer");
    ASSERT_EQ(doc.AddMaterial(lacquer), 1);
    doc.SetEntityMaterial(linked, static_cast<std::uint16_t>(doc.Materials().GetCount() - 1));

    AddKeyframe(keys, 0, {0, 3});
    AddKeyframe(keys, 12, {3});
    doc.m_animation.lastFrame = 24;
  }

  NativeEnv env;
  testsupport::TempDir dir;
};

void ExpectSamePoints(const std::vector<PointRecord>& a, const std::vector<PointRecord>& b) {
  ASSERT_EQ(a.size(), b.size());
  for (std::size_t k = 0; k < a.size(); ++k) {
    SCOPED_TRACE("point " + std::to_string(k));
    EXPECT_DOUBLE_EQ(a[k].x, b[k].x);
    EXPECT_DOUBLE_EQ(a[k].y, b[k].y);
    EXPECT_DOUBLE_EQ(a[k].z, b[k].z);
    EXPECT_EQ(+a[k].flag, +b[k].flag);
  }
}

void ExpectSameEntities(const CHALVDoc& a, const CHALVDoc& b) {
  ASSERT_EQ(a.GetEntityCount(), b.GetEntityCount());
  for (std::int32_t i = 0; i < a.GetEntityCount(); ++i) {
    SCOPED_TRACE("entity " + std::to_string(i));
    const EntityRecord ra = RecordOf(a, i), rb = RecordOf(b, i);
    EXPECT_EQ(+ra.entityType, +rb.entityType);
    EXPECT_EQ(+ra.pointCount, +rb.pointCount);
    EXPECT_EQ(+ra.color, +rb.color);
    EXPECT_EQ(+ra.lineType, +rb.lineType);
    EXPECT_EQ(+ra.layer, +rb.layer);
    EXPECT_FLOAT_EQ(+ra.lineScale, +rb.lineScale);
    EXPECT_FLOAT_EQ(+ra.lineThickness, +rb.lineThickness);
    EXPECT_EQ(+ra.smooth, +rb.smooth);
    EXPECT_EQ(+ra.filled, +rb.filled);
    EXPECT_EQ(std::memcmp(&ra.texture, &rb.texture, sizeof ra.texture), 0);
    EXPECT_EQ(MaterialName(a, ra.material), MaterialName(b, rb.material));
    // Group and solid ids stay grouped alike (one id per stored id).
    EXPECT_EQ(ra.group != 0, rb.group != 0);
    EXPECT_EQ(ra.solid != 0, rb.solid != 0);
    std::string ta, tb;
    a.GetEntityTextCString(i, ta);
    b.GetEntityTextCString(i, tb);
    EXPECT_EQ(ta, tb);
    ExpectSamePoints(PointsOf(a, i), PointsOf(b, i));
  }
}

// The lights that are on, in table order (the stream stores only those).
std::vector<LightRecord> LightsOn(const CHALVDoc& doc) {
  std::vector<LightRecord> on;
  for (int l = 0; l < kDocLightCount; ++l) {
    LightRecord light{};
    if (doc.GetLight(l, light) && light.on) on.push_back(light);
  }
  return on;
}

void ExpectSameTables(const CHALVDoc& a, const CHALVDoc& b) {
  // Every material of the drawing is in the opened document. One whose name
  // a fresh document already has takes that one (materials are matched by
  // name); the others come back field for field.
  CHALVDoc fresh;
  fresh.ResetDocument();
  for (std::uint16_t m = 0; m < a.Materials().GetCount(); ++m) {
    MaterialRecord ma{}, mb{};
    a.GetMaterial(m, ma);
    const std::string name = MaterialName(a, m);
    SCOPED_TRACE("material " + name);
    const std::uint16_t found = b.FindMaterial(name);
    ASSERT_LT(found, b.Materials().GetCount());
    if (fresh.FindMaterial(name) < fresh.Materials().GetCount()) continue;
    b.GetMaterial(found, mb);
    EXPECT_EQ(std::memcmp(&ma, &mb, offsetof(MaterialRecord, name)), 0);
  }
  // Layer names, and of the status the visible and editable bits (the
  // others are the session's own).
  for (int layer = 0; layer < 256; ++layer) {
    SCOPED_TRACE("layer " + std::to_string(layer));
    EXPECT_EQ(a.GetLayerName(layer), b.GetLayerName(layer));
    constexpr int kKept = kLayerVisible | kLayerEditable;
    EXPECT_EQ(a.GetLayerStatus(layer) & kKept, b.GetLayerStatus(layer) & kKept);
  }
  EXPECT_EQ(a.m_nLayer, b.m_nLayer);
  const std::vector<LightRecord> la = LightsOn(a), lb = LightsOn(b);
  ASSERT_EQ(la.size(), lb.size());
  for (std::size_t l = 0; l < la.size(); ++l) {
    SCOPED_TRACE("light " + std::to_string(l));
    EXPECT_FLOAT_EQ(la[l].horizontalAngle, lb[l].horizontalAngle);
    EXPECT_FLOAT_EQ(la[l].verticalAngle, lb[l].verticalAngle);
    EXPECT_FLOAT_EQ(la[l].intensity, lb[l].intensity);
  }
  EXPECT_DOUBLE_EQ(a.m_dDrawingUnit, b.m_dDrawingUnit);
  EXPECT_EQ(a.m_n2DDrawing, b.m_n2DDrawing);
}

void ExpectSameCaches(const CHALVDoc& a, const CHALVDoc& b) {
  EXPECT_EQ(a.Pictures().Size(), b.Pictures().Size());
  for (const char* name : {"PHOTO.BMP", "COLOUR.BMP", "LINKED.BMP"}) {
    SCOPED_TRACE(name);
    PictureRecord pa, pb;
    ASSERT_EQ(a.GetPicture(name, pa), 1);
    ASSERT_EQ(b.GetPicture(name, pb), 1);
    ASSERT_TRUE(pa.image && pb.image);
    EXPECT_EQ(pa.image->Width(), pb.image->Width());
    EXPECT_EQ(pa.image->Height(), pb.image->Height());
    // Pictures of up to 8 bits per pixel travel as BMP and come back exactly;
    // true colour ones travel as JPEG and keep their size.
    if (pa.image->SourceBitsPerPixel() <= 8) {
      EXPECT_EQ(pa.image->Image(), pb.image->Image());
    }
  }
  EXPECT_EQ(a.Symbols().Size(), b.Symbols().Size());
  const SymbolDefinitionBytes* sa = a.Symbols().Definition("CHAIR.HV");
  const SymbolDefinitionBytes* sb = b.Symbols().Definition("chair.hv");
  ASSERT_NE(sa, nullptr);
  ASSERT_NE(sb, nullptr);
  EXPECT_EQ(*sa, *sb);
}

void ExpectSameKeys(const AnimationKeys& a, const AnimationKeys& b) {
  ASSERT_EQ(a.frames.size(), b.frames.size());
  for (std::size_t i = 0; i < a.frames.size(); ++i) {
    SCOPED_TRACE("keyframe " + std::to_string(i));
    const Keyframe& fa = a.frames[i];
    const Keyframe& fb = b.frames[i];
    EXPECT_EQ(fa.frame, fb.frame);
    ASSERT_EQ(fa.keyCount, fb.keyCount);
    platform::MemLockGuard<std::int32_t> ka(fa.keys.Handle()), kb(fb.keys.Handle());
    platform::MemLockGuard<double> ma(fa.matrices.Handle()), mb(fb.matrices.Handle());
    platform::MemLockGuard<AnimationTransform> ta(fa.transforms.Handle()), tb(fb.transforms.Handle());
    for (int k = 0; k < fa.keyCount; ++k) {
      EXPECT_EQ(ka[k], kb[k]);
      for (int e = 0; e < 12; ++e) EXPECT_DOUBLE_EQ(ma.get()[16 * k + e], mb.get()[16 * k + e]);
      EXPECT_DOUBLE_EQ(ta[k].scale, tb[k].scale);
    }
    EXPECT_STREQ(fa.view.name, fb.view.name);
    EXPECT_DOUBLE_EQ(fa.view.scale, fb.view.scale);
    EXPECT_EQ(fa.view.lights[0].on != 0, fb.view.lights[0].on != 0);
    EXPECT_FLOAT_EQ(fa.view.lights[0].intensity, fb.view.lights[0].intensity);
  }
}

TEST_F(RoundTripTest, EverythingTheDrawingHoldsComesBackRecordByRecord) {
  AnimationKeys keys;
  BuildSource(env.doc, keys);
  ASSERT_GT(env.doc.Symbols().Size(), 0u);
  Drawing source(env.doc);
  ASSERT_EQ(source.container.StoreAnimationTemplate("Walk", keys), 1);
  const std::string path = dir.File("everything.hv");
  ASSERT_EQ(source.container.SaveDocument(path, {}), 1);
  EXPECT_EQ(source.container.LastStatus(), ContainerStatus::kOk);

  // The symbol and the embedded pictures must come from the drawing itself.
  std::filesystem::remove(dir.File("CHAIR.HV"));

  Drawing opened;
  opened.doc.ResetDocument();
  ASSERT_EQ(opened.container.OpenDocument(path), 1);
  EXPECT_EQ(opened.container.LastStatus(), ContainerStatus::kOk);
  EXPECT_FALSE(opened.doc.IsModified());

  ExpectSameEntities(env.doc, opened.doc);
  ExpectSameTables(env.doc, opened.doc);
  ExpectSameCaches(env.doc, opened.doc);

  AnimationKeys back;
  ASSERT_EQ(opened.container.ApplyAnimationTemplate("Walk", back, {}), 1);
  EXPECT_EQ(opened.doc.m_animation.lastFrame, 24);
  ExpectSameKeys(keys, back);
}

TEST_F(RoundTripTest, AnOpenedDrawingSavesAndOpensAgainUnchanged) {
  AnimationKeys keys;
  BuildSource(env.doc, keys);
  Drawing source(env.doc);
  const std::string first = dir.File("first.hv");
  ASSERT_EQ(source.container.SaveDocument(first, {}), 1);

  Drawing opened;
  opened.doc.ResetDocument();
  ASSERT_EQ(opened.container.OpenDocument(first), 1);
  const std::string second = dir.File("second.hv");
  ASSERT_EQ(opened.container.SaveDocument(second, {}), 1);
  // What was read writes the same drawing again.
  Drawing reopened;
  reopened.doc.ResetDocument();
  ASSERT_EQ(reopened.container.OpenDocument(second), 1);
  ExpectSameEntities(opened.doc, reopened.doc);
  ExpectSameTables(opened.doc, reopened.doc);
}

// ---- Merging onto target points --------------------------------------------------------

class MergeTest : public RoundTripTest {
 protected:
  // A drawing of two lines saved as a file; its Contents stream and the
  // extents corners stored in it.
  Bytes SavedDrawing(InsertPreviewBlock& preview) {
    CHALVDoc drawing;
    drawing.ResetDocument();
    nativefixture::KeepMaterials(drawing, 1);
    nativefixture::AddLine(drawing, 10, 20, 50, 20);
    nativefixture::AddLine(drawing, 10, 20, 10, 40);
    Drawing file(drawing);
    const std::string path = dir.File("merged.hv");
    EXPECT_EQ(file.container.SaveDocument(path, {}), 1);
    Bytes contents = ContentsOf(path);
    CHALVDoc probe;
    probe.ResetDocument();
    CRetrieveBinary reader(probe);
    MemoryTagSource in(contents);
    EXPECT_TRUE(reader.ReadDrawingExtents(in, preview));
    return contents;
  }

  NativeReadStatus Merge(CHALVDoc& into, const Bytes& contents, std::vector<PointRecord> targets) {
    into.m_wRunningCommand = kCmdMerge;
    DocumentReadHost host;
    CRetrieveBinary reader(into, &host);
    MemoryTagSource in(contents);
    return reader.ReadDrawing(in, targets.data(), static_cast<int>(targets.size()));
  }
};

TEST_F(MergeTest, OneTwoAndThreeTargetPointsPlaceTheDrawingOnTheirFrame) {
  InsertPreviewBlock preview;
  const Bytes contents = SavedDrawing(preview);
  const PointRecord lower = preview.lower;
  const double width = preview.upper.x - preview.lower.x;
  ASSERT_GT(width, 0.0);

  // Where a source point (relative to the lower extents corner) lands.
  struct Case {
    const char* name;
    std::vector<PointRecord> targets;
    // Images of the source x and y directions (scaled), from the first target.
    double xAxis[3];
    double yAxis[3];
  };
  const double s2 = 20.0 / width;  // two targets 20 apart
  const double s3 = 30.0 / width;
  const std::vector<Case> cases = {
      {"one point: moved, unscaled", {Pt(100, 100, 5)}, {1, 0, 0}, {0, 1, 0}},
      {"two points: turned a quarter and scaled by their span", {Pt(100, 100), Pt(100, 120)}, {0, s2, 0}, {-s2, 0, 0}},
      {"three points: stood up into their plane",
       {Pt(0, 0, 0), Pt(30, 0, 0), Pt(30, 0, 10)},
       {s3, 0, 0},
       {0, 0, s3}},
  };
  // The source lines, relative to the lower corner.
  const double source[4][2] = {{10 - lower.x, 20 - lower.y}, {50 - lower.x, 20 - lower.y},
                               {10 - lower.x, 20 - lower.y}, {10 - lower.x, 40 - lower.y}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHALVDoc into;
    into.ResetDocument();
    ASSERT_EQ(Merge(into, contents, c.targets), NativeReadStatus::kComplete);
    ASSERT_EQ(into.GetEntityCount(), 2);
    const PointRecord& t0 = c.targets[0];
    for (int e = 0; e < 2; ++e) {
      const std::vector<PointRecord> pts = PointsOf(into, e);
      ASSERT_EQ(pts.size(), 2u);
      for (int k = 0; k < 2; ++k) {
        const double* s = source[2 * e + k];
        EXPECT_NEAR(pts[static_cast<std::size_t>(k)].x, t0.x + s[0] * c.xAxis[0] + s[1] * c.yAxis[0], 1e-6);
        EXPECT_NEAR(pts[static_cast<std::size_t>(k)].y, t0.y + s[0] * c.xAxis[1] + s[1] * c.yAxis[1], 1e-6);
        EXPECT_NEAR(pts[static_cast<std::size_t>(k)].z, t0.z + s[0] * c.xAxis[2] + s[1] * c.yAxis[2], 1e-6);
      }
    }
  }
}

}  // namespace
