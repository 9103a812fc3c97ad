// Textures a drawing names (and the drawing's lights, as the Light Source
// page stores them): a plane's picture file is loaded for the run as
// named or beside the drawing, once for every plane that names it; a name
// that is missing, a folder or not a picture leaves the plane untextured,
// and the drawing is left as it was.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/draw/rasterimage.h"
#include "platform/image/imagesave.h"
#include "render/host/scenefromdrawing.h"
#include "render/texmap.h"
#include "renderfixture.h"

namespace renderhosttest {
namespace {

// A 2 x 2 24-bit BMP: red, green on top; blue, yellow below.
void WriteQuarters(const std::filesystem::path& path) {
  std::vector<std::uint8_t> b(70, 0);
  const auto put32 = [&b](int at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, 70);
  put32(10, 54);
  put32(14, 40);
  put32(18, 2);
  put32(22, 2);
  b[26] = 1;
  b[28] = 24;
  put32(34, 16);
  // Bottom row first, blue green red a pixel, rows padded to 8 bytes.
  const std::uint8_t rows[2][6] = {{255, 0, 0, 0, 255, 255}, {0, 0, 255, 0, 255, 0}};
  for (int r = 0; r < 2; ++r)
    for (int k = 0; k < 6; ++k) b[static_cast<std::size_t>(54 + 8 * r + k)] = rows[r][k];
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

class TextureFiles : public RenderCommandTest {
 protected:
  void SetUp() override {
    RenderCommandTest::SetUp();
    dir = std::filesystem::temp_directory_path() / ("halv_texture_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "folder.bmp");
    WriteQuarters(dir / "quarters.bmp");
    std::ofstream(dir / "text.bmp") << "not a picture";
  }
  void TearDown() override {
    std::filesystem::remove_all(dir);
    RenderCommandTest::TearDown();
  }

  // A textured plane naming the file.
  std::int32_t AddTexturedPlane(const std::string& name, double z) {
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    const PointRecord corners[5] = {P(-50, -50, z), P(50, -50, z), P(50, 50, z), P(-50, 50, z), P(-50, -50, z)};
    for (int i = 0; i < 5; ++i) b[static_cast<std::size_t>(i)] = corners[i];
    EXPECT_EQ(doc.AddEntity(kEntPlane, b.data(), 5, "", 0), 1);
    const std::int32_t index = doc.GetEntityCount() - 1;
    EntityRecord r;
    doc.GetEntityRecord(index, r);
    render::TextureFields f;
    f.textured = true;
    f.kind = render::kTexGridAndPlane;
    r.texture = render::EncodeTextureDescriptor(f);
    r.stringId = doc.AddString(name);
    EXPECT_NE(r.stringId, 0);
    EXPECT_EQ(doc.PutEntityRecord(index, r), 1);
    return index;
  }

  std::filesystem::path dir;
};

TEST_F(TextureFiles, APlaneTakesItsPictureAsNamedOrBesideTheDrawing) {
  doc.SetPathName((dir / "drawing.hv3").string());
  const std::int32_t named = AddTexturedPlane((dir / "quarters.bmp").string(), 0);
  const std::int32_t beside = AddTexturedPlane("elsewhere/quarters.bmp", 10);
  const std::int32_t again = AddTexturedPlane((dir / "quarters.bmp").string(), 20);
  const Untouched before = Take();
  render::RenderScene scene;
  ASSERT_TRUE(renderhost::TakeSceneFromDrawing(doc, &view, scene));
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.IsModified(), before.modified);
  ASSERT_EQ(scene.textures.size(), 2u);
  EXPECT_EQ(scene.Entity(named).textureImage, 0);
  EXPECT_EQ(scene.Entity(beside).textureImage, 1);
  EXPECT_EQ(scene.Entity(again).textureImage, 0);
  const render::TextureImage& t = *scene.textures[0];
  ASSERT_EQ(t.Width(), 2);
  ASSERT_EQ(t.Height(), 2);
  // As the lookups read it: 0x00bbggrr, the top row first.
  EXPECT_EQ(t.Pixel(0, 0), 0x0000FFu);
  EXPECT_EQ(t.Pixel(1, 0), 0x00FF00u);
  EXPECT_EQ(t.Pixel(0, 1), 0xFF0000u);
  EXPECT_EQ(t.Pixel(1, 1), 0x00FFFFu);
}

TEST_F(TextureFiles, ShadeShowsTheTexelsOfTheDrawingsPlane) {
  doc.SetPathName((dir / "drawing.hv3").string());
  AddTexturedPlane("quarters.bmp", 0);
  scoped.app.m_nShadeMethod = 1;
  for (CHALVApp::RenderOptions* o : {&scoped.app.m_shadeOptions, &scoped.app.m_hideOptions}) o->text = o->dimension = o->arrow = 0;
  scoped.frame.RouteCommand(10014, platform::kOriginMenu);
  platform::Bitmap shown;
  ASSERT_TRUE(view.GrabClientImage(shown));
  int hues[4] = {0, 0, 0, 0};  // red, green, blue, yellow
  for (int y = 0; y < shown.Height(); ++y)
    for (int x = 0; x < shown.Width(); ++x) {
      const std::uint32_t c = shown.Image().Pixel(x, y) & 0xFFFFFFu;
      const int r = static_cast<int>(c >> 16), g = static_cast<int>((c >> 8) & 0xFF), b = static_cast<int>(c & 0xFF);
      if (r > 60 && g > 60 && b < std::min(r, g) / 3) ++hues[3];
      else if (r > 60 && g < r / 3 && b < r / 3) ++hues[0];
      else if (g > 60 && r < g / 3 && b < g / 3) ++hues[1];
      else if (b > 60 && r < b / 3 && g < b / 3) ++hues[2];
    }
  for (int h = 0; h < 4; ++h) EXPECT_GT(hues[h], 200) << "hue " << h;
}

TEST_F(TextureFiles, WhatDoesNotLoadLeavesThePlaneUntextured) {
  doc.SetPathName((dir / "drawing.hv3").string());
  std::vector<std::int32_t> planes;
  planes.push_back(AddTexturedPlane((dir / "missing.bmp").string(), 0));
  planes.push_back(AddTexturedPlane((dir / "folder.bmp").string(), 5));
  planes.push_back(AddTexturedPlane((dir / "text.bmp").string(), 10));
  const std::string fifo = (dir / "fifo.bmp").string();
  if (::mkfifo(fifo.c_str(), 0600) == 0) planes.push_back(AddTexturedPlane(fifo, 15));
  render::RenderScene scene;
  ASSERT_TRUE(renderhost::TakeSceneFromDrawing(doc, &view, scene));
  EXPECT_TRUE(scene.textures.empty());
  for (std::int32_t p : planes) {
    EXPECT_EQ(scene.Entity(p).textureImage, -1);
    EXPECT_TRUE(scene.Entity(p).hasTextureName);
  }
}

// A 16 x 16 picture in the quarters' colours, eight pixels a quarter (a
// JPEG keeps a block of one colour near enough).
platform::Image QuartersImage() {
  platform::Image image(16, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      image.SetPixel(x, y, y < 8 ? (x < 8 ? 0xFFFF0000u : 0xFF00FF00u) : (x < 8 ? 0xFF0000FFu : 0xFFFFFF00u));
  return image;
}

// An uncompressed 24-bit TGA (version 2) of the image, the top row first.
void WriteTga(const std::filesystem::path& path, const platform::Image& image) {
  std::vector<std::uint8_t> b(18, 0);
  b[2] = 2;
  b[12] = static_cast<std::uint8_t>(image.Width()), b[14] = static_cast<std::uint8_t>(image.Height());
  b[16] = 24, b[17] = 0x20;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t c = image.Pixel(x, y);
      b.push_back(static_cast<std::uint8_t>(c)), b.push_back(static_cast<std::uint8_t>(c >> 8));
      b.push_back(static_cast<std::uint8_t>(c >> 16));
    }
  // The version 2 footer: no extension or developer area, the signature.
  b.insert(b.end(), 8, 0);
  for (const char ch : std::string("TRUEVISION-XFILE.")) b.push_back(static_cast<std::uint8_t>(ch));
  b.push_back(0);
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// A Photo CD pack of a plain grey Base image (the format has no writer
// here).
void WritePhotoCd(const std::filesystem::path& path) {
  constexpr std::size_t kBaseAt = 96 * 2048, kRowPairs = 256, kRowPairBytes = 2304;
  std::vector<std::uint8_t> b(kBaseAt + kRowPairs * kRowPairBytes, 0);
  std::copy_n("PCD_IPI", 7, b.begin() + 2048);
  for (std::size_t pair = 0; pair < kRowPairs; ++pair) {
    std::uint8_t* rows = b.data() + kBaseAt + pair * kRowPairBytes;
    std::fill_n(rows, 2 * 768, 128);                // luma
    std::fill_n(rows + 2 * 768, 384, 156);          // chroma zero points
    std::fill_n(rows + 2 * 768 + 384, 384, 137);
  }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Whether the picture's four quarters show the quarters' colours (within
// what a JPEG changes).
bool ShowsQuarters(const render::TextureImage& t) {
  const auto near = [](std::uint32_t c, std::uint32_t want) {
    for (int k = 0; k < 3; ++k) {
      const int a = static_cast<int>((c >> (8 * k)) & 0xFF), w = static_cast<int>((want >> (8 * k)) & 0xFF);
      if (std::abs(a - w) > 48) return false;
    }
    return true;
  };
  return t.Width() == 16 && t.Height() == 16 && near(t.Pixel(3, 3), 0x0000FF) && near(t.Pixel(12, 3), 0x00FF00) &&
         near(t.Pixel(3, 12), 0xFF0000) && near(t.Pixel(12, 12), 0x00FFFF);
}

// The formats: JPEG, Targa, PCX, Photoshop and PICT pictures as the
// platform writes them and a Photo CD pack are textures; a file no reader
// takes leaves its plane untextured.
TEST_F(TextureFiles, PicturesOfEveryReadFormatAreTexturesAndAnUnreadFileIsNot) {
  const platform::Image quarters = QuartersImage();
  ASSERT_TRUE(platform::ImageSave(platform::RasterImage(quarters), (dir / "quarters.jpg").string(), platform::ImageFileFormat::kJpeg));
  WriteTga(dir / "quarters.tga", quarters);
  for (const auto& [code, name] : {std::pair{platform::kImagePcx, "quarters.pcx"}, std::pair{platform::kImagePsd, "quarters.psd"},
                                   std::pair{platform::kImagePict, "quarters.pct"}})
    ASSERT_TRUE(platform::ImageSaveFile((dir / name).string(), quarters, code, 2));
  WritePhotoCd(dir / "grey.pcd");
  std::ofstream(dir / "noise.pcx", std::ios::binary) << "\x0a\x05\x01\x08 not a picture";
  doc.SetPathName((dir / "drawing.hv3").string());
  const char* const shown[] = {"quarters.jpg", "quarters.tga", "quarters.pcx", "quarters.psd", "quarters.pct"};
  std::vector<std::int32_t> planes;
  for (const char* name : shown) planes.push_back(AddTexturedPlane(name, 5 * static_cast<int>(planes.size())));
  const std::int32_t pcd = AddTexturedPlane("grey.pcd", 30);
  const std::int32_t noise = AddTexturedPlane("noise.pcx", 35);
  render::RenderScene scene;
  ASSERT_TRUE(renderhost::TakeSceneFromDrawing(doc, &view, scene));
  ASSERT_EQ(scene.textures.size(), std::size(shown) + 1);
  for (std::size_t i = 0; i < planes.size(); ++i) {
    SCOPED_TRACE(shown[i]);
    const int texture = scene.Entity(planes[i]).textureImage;
    ASSERT_GE(texture, 0);
    EXPECT_TRUE(ShowsQuarters(*scene.textures[static_cast<std::size_t>(texture)]));
  }
  const int grey = scene.Entity(pcd).textureImage;
  ASSERT_GE(grey, 0);
  EXPECT_EQ(scene.textures[static_cast<std::size_t>(grey)]->Width(), 768);
  EXPECT_EQ(scene.Entity(noise).textureImage, -1);
  EXPECT_TRUE(scene.Entity(noise).hasTextureName);
}

}  // namespace
}  // namespace renderhosttest

namespace renderhosttest {
namespace {

class LightIntensity : public RenderCommandTest {};

// The drawing's lights as the Light Source page stores them reach the
// render. The diffuse and specular terms are means weighted by the lights'
// intensities: one light alone shades alike at any intensity, and a
// dimmer first light gives the second one more of the say.
TEST_F(LightIntensity, TheLightsIntensitiesWeighTheirShares) {
  AddTwoPlanesAtAnEdge();
  AddSphere();
  scoped.app.m_nShadeMethod = 1;
  for (CHALVApp::RenderOptions* o : {&scoped.app.m_shadeOptions, &scoped.app.m_hideOptions}) o->text = o->dimension = o->arrow = 0;
  const auto shade = [this](float first, bool second) {
    for (int n = 0; n < 8; ++n) {
      LightRecord l{};
      doc.GetLight(n, l);
      l.on = n == 0 || (n == 1 && second);
      l.intensity = n == 0 ? first : 1.0f;
      if (n == 1) l.horizontalAngle = 1.2f, l.verticalAngle = -0.6f;
      doc.SetLight(n, l);
    }
    // The lights changed: the picture kept from the last Shade is stale.
    doc.m_nShadedImageValid = 0;
    scoped.frame.RouteCommand(10014, platform::kOriginMenu);
    platform::Bitmap shown;
    EXPECT_TRUE(view.GrabClientImage(shown));
    return shown;
  };
  const auto differing = [](const platform::Bitmap& a, const platform::Bitmap& b) {
    int n = 0;
    for (int y = 0; y < a.Height(); ++y)
      for (int x = 0; x < a.Width(); ++x) n += (a.Image().Pixel(x, y) & 0xFFFFFFu) != (b.Image().Pixel(x, y) & 0xFFFFFFu);
    return n;
  };
  EXPECT_EQ(differing(shade(1.0f, false), shade(0.3f, false)), 0) << "one light alone";
  EXPECT_GT(differing(shade(1.0f, true), shade(0.3f, true)), 500) << "two lights";
}

}  // namespace
}  // namespace renderhosttest
