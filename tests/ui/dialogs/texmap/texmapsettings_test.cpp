// The Texture Mapping dialog's settings without its window: the 16 bytes
// it writes for each kind of mapping, what it reads back from them, the
// limits of its stretching fields, the texture axis from two points and the
// preview's turns and mirrors, which must be those of the texture lookup.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/image.h"
#include "render/texmap.h"
#include "ui/dialogs/texmap/texmapsettings.h"

namespace {

using texmap::TexMapSettings;

std::array<int, 16> Bytes(const TextureDescriptor& d) {
  std::array<int, 16> b{};
  for (int i = 0; i < 16; ++i) b[static_cast<std::size_t>(i)] = d.bytes[i];
  return b;
}

TexMapSettings With(int mapping, int kind) {
  TexMapSettings s;
  s.mapping = mapping;
  s.kind = kind;
  return s;
}

struct ByteCase {
  const char* name;
  TexMapSettings settings;
  std::array<int, 16> bytes;
};

TEST(TexMapDescriptor, TheDialogWritesEachMappingByteForByte) {
  std::vector<ByteCase> cases;
  {  // The default spherical mapping: axis (0, -1, 0), one tile each way.
    cases.push_back({"spherical", With(0, 0), {0x80, 1, 1, 0, 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}});
  }
  {  // 100 degrees are 8 steps of 12; the axis with its signs.
    TexMapSettings s = With(3, 48);
    s.angle = 100;
    s.axisX = 0x12345678;
    s.axisY = 0x9ABCDEF0;
    s.axisSigns = 5;
    cases.push_back({"cylinder at 100 degrees", s,
                     {0x80, 1, 1, 48, 8 << 3 | 5, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0, 0, 0, 0}});
  }
  {  // A full turn is 30 steps.
    TexMapSettings s = With(2, 35);
    s.angle = 360;
    cases.push_back(
        {"box right, full turn", s, {0x80, 1, 1, 35, 30 << 3 | 2, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}});
  }
  {  // Tiles, mirrors and turns in byte 0; seamless only with tiling.
    TexMapSettings s = With(1, 17);
    s.tile = true;
    s.seamless = true;
    s.tilesAcross = 3;
    s.tilesDown = 255;
    s.mirrorHorizontally = true;
    s.quarterTurns = 3;
    cases.push_back({"grid and plane, seamless tiles", s, {0xF6, 3, 255, 17, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  }
  {
    TexMapSettings s = With(1, 16);
    s.seamless = true;  // without tiling it is not written
    s.mirrorVertically = true;
    s.quarterTurns = 1;
    cases.push_back({"grid only, seamless without tiles", s, {0x8A, 1, 1, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  }
  {  // Stretching: the scale x 640 and the ratio x 500, byte 15's flag.
    TexMapSettings s = With(4, 64);
    s.customise = true;
    s.imageScale = 0.5f;
    s.aspectRatio = 2.5f;
    cases.push_back({"plane warp stretched", s, {0x80, 0x01, 0x40, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x04, 0xE2, 0x80}});
  }
  {  // The boundary corners only with Set Boundary and four picked corners.
    TexMapSettings s = With(4, 64);
    s.setBoundary = true;
    s.cornersSet = true;
    s.corners = {1, 0x0203, 3, 0x0405};
    cases.push_back({"plane warp with corners", s, {0x81, 1, 1, 64, 0, 1, 2, 3, 0, 3, 4, 5, 0, 0, 0, 0}});
    s.cornersSet = false;
    cases.push_back({"plane warp, boundary not picked", s, {0x80, 1, 1, 64, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  }
  {  // The turned rectangle: the turn in 2-degree steps.
    TexMapSettings s = With(4, 65);
    s.angle = 90;
    cases.push_back({"cut off at 90 degrees", s, {0x80, 1, 1, 65, 45, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
    s.angle = 500;  // past a full turn: held at 360
    cases.push_back({"cut off past a turn", s, {0x80, 1, 1, 65, 180, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}});
  }
  for (const ByteCase& c : cases) EXPECT_EQ(Bytes(texmap::BuildDescriptor(c.settings)), c.bytes) << c.name;
}

TEST(TexMapDescriptor, WhatTheDialogReadsBackIsWhatItWrote) {
  struct Case {
    const char* name;
    TexMapSettings written;
    int angleBack;
  };
  TexMapSettings sphere = With(0, 0);
  sphere.angle = 100;  // read back in whole steps
  sphere.axisX = 7;
  sphere.axisY = 4000000000u;
  sphere.axisSigns = 6;
  sphere.tile = true;
  sphere.seamless = true;
  sphere.tilesAcross = 4;
  sphere.tilesDown = 9;
  TexMapSettings full = With(2, 37);
  full.angle = 360;
  TexMapSettings cut = With(4, 65);
  cut.angle = 134;
  cut.customise = true;
  cut.imageScale = 2.0f;
  cut.aspectRatio = 0.5f;
  cut.quarterTurns = 2;
  cut.mirrorVertically = true;
  TexMapSettings warp = With(4, 64);
  warp.setBoundary = true;
  warp.cornersSet = true;
  warp.corners = {0, 4, 8, 12};
  for (const Case& c : {Case{"sphere", sphere, 96}, Case{"box back", full, 360}, Case{"cut off", cut, 134},
                        Case{"warp", warp, 0}}) {
    TexMapSettings back;
    texmap::ReadDescriptor(texmap::BuildDescriptor(c.written), back);
    const TexMapSettings& w = c.written;
    EXPECT_EQ(back.kind, w.kind) << c.name;
    EXPECT_EQ(back.mapping, w.kind >> 4) << c.name;
    EXPECT_EQ(back.angle, c.angleBack) << c.name;
    EXPECT_EQ(back.tile, w.tile) << c.name;
    EXPECT_EQ(back.seamless, w.seamless) << c.name;
    EXPECT_EQ(back.customise, w.customise) << c.name;
    EXPECT_EQ(back.quarterTurns, w.quarterTurns) << c.name;
    EXPECT_EQ(back.mirrorVertically, w.mirrorVertically) << c.name;
    if (w.customise) {
      EXPECT_FLOAT_EQ(back.imageScale, w.imageScale) << c.name;
      EXPECT_FLOAT_EQ(back.aspectRatio, w.aspectRatio) << c.name;
      EXPECT_EQ(back.seamlessStretch, w.seamless) << c.name;
    } else {
      EXPECT_EQ(back.tilesAcross, w.tilesAcross) << c.name;
      EXPECT_EQ(back.tilesDown, w.tilesDown) << c.name;
      EXPECT_EQ(back.seamlessTile, w.seamless) << c.name;
    }
    if (w.kind == 0) {
      EXPECT_EQ(back.axisX, w.axisX);
      EXPECT_EQ(back.axisY, w.axisY);
      EXPECT_EQ(back.axisSigns, w.axisSigns);
    }
    // Applying again keeps the corners the texture was applied with.
    if (w.kind == 64) {
      EXPECT_TRUE(back.cornersSet);
      EXPECT_EQ(back.corners, w.corners);
      EXPECT_EQ(Bytes(texmap::BuildDescriptor(back)), Bytes(texmap::BuildDescriptor(w)));
    }
  }
  // The renderer reads the same bytes the same way.
  const render::TextureFields f = render::DecodeTextureDescriptor(texmap::BuildDescriptor(cut));
  EXPECT_EQ(f.kind, 65);
  EXPECT_NEAR(f.angle, 134 * 3.1415926535898 / 180.0, 1e-9);
  EXPECT_TRUE(f.tileBySize);
  EXPECT_NEAR(f.textureScale, 2.0, 1e-9);
  EXPECT_NEAR(f.aspect, 0.5, 1e-9);
  // Damaged bytes with no tiles read as the one tile they map as.
  TextureDescriptor zero{};
  zero.bytes[0] = 0x80;
  TexMapSettings back;
  texmap::ReadDescriptor(zero, back);
  EXPECT_EQ(back.tilesAcross, 1);
  EXPECT_EQ(back.tilesDown, 1);
}

TEST(TexMapDescriptor, SameSettingsCompareBytesZeroThreeAndFifteen) {
  TextureDescriptor a = texmap::BuildDescriptor(With(0, 0)), b = a;
  b.bytes[4] = 0x55;  // another axis: still the same settings
  b.bytes[1] = 9;
  EXPECT_TRUE(texmap::SameTextureSettings(a, b));
  for (const int byte : {0, 3, 15}) {
    TextureDescriptor c = a;
    c.bytes[byte] ^= 0x40;
    EXPECT_FALSE(texmap::SameTextureSettings(a, c)) << byte;
  }
}

TEST(TexMapLimits, TheStretchingFieldsKeepTheirRanges) {
  struct Case {
    float value, other;
    int width;
    float scale, ratio;  // expected by ClampImageScale and ClampAspectRatio
  };
  // Image scale: 0.005 for a 100-pixel image with ratio 1 is raised to
  // 1/100 + 0.00001; 200 is lowered to 100; a ratio of 5 raises the floor.
  EXPECT_FLOAT_EQ(texmap::ClampImageScale(0.005f, 1.0f, 100), 1.0f / 100 + 0.00001f);
  EXPECT_FLOAT_EQ(texmap::ClampImageScale(200.0f, 1.0f, 100), 100.0f);
  EXPECT_FLOAT_EQ(texmap::ClampImageScale(0.001f, 1.0f, 2000), 0.0016f);
  EXPECT_FLOAT_EQ(texmap::ClampImageScale(0.02f, 5.0f, 100), 5.0f / 100 + 0.00001f);
  EXPECT_FLOAT_EQ(texmap::ClampImageScale(1.5f, 1.0f, 100), 1.5f);
  // Aspect ratio: at most width x scale (a little below) and 100, at least 0.002.
  EXPECT_FLOAT_EQ(texmap::ClampAspectRatio(50.0f, 0.1f, 100), 100 * 0.1f - 0.00001f);
  EXPECT_FLOAT_EQ(texmap::ClampAspectRatio(500.0f, 10.0f, 100), 100.0f);
  EXPECT_FLOAT_EQ(texmap::ClampAspectRatio(0.0001f, 1.0f, 100), 0.002f);
  EXPECT_FLOAT_EQ(texmap::ClampAspectRatio(1.25f, 1.0f, 100), 1.25f);
  // No image yet (width 0) counts as one pixel, not a division by zero.
  EXPECT_FLOAT_EQ(texmap::ClampImageScale(0.5f, 1.0f, 0), 1.00001f);
}

TEST(TexMapAxis, TwoPointsGiveTheTextureAxis) {
  struct Case {
    const char* name;
    PointRecord p, q;
    bool taken;
    std::uint32_t x, y;
    std::uint8_t signs;
  };
  const auto at = [](double x, double y, double z, double w = 1.0) { return PointRecord{x, y, z, w, 0}; };
  const Case cases[] = {
      {"along x", at(0, 0, 0), at(5, 0, 0), true, 4294967295u, 0, 0},
      {"down y", at(0, 3, 0), at(0, 1, 0), true, 0, 4294967295u, 2},
      {"oblique, backwards", at(3, 4, 1), at(0, 0, 1), true, static_cast<std::uint32_t>(0.6 * 4294967295.0),
       static_cast<std::uint32_t>(0.8 * 4294967295.0), 3},
      {"along -z", at(0, 0, 2), at(0, 0, 0), true, 0, 0, 4},
      {"homogeneous", at(2, 0, 0, 2), at(6, 0, 0, 2), true, 4294967295u, 0, 0},
      {"the same point", at(1, 1, 1), at(1, 1, 1.001), false, 11, 22, 7},
      {"w near 0", at(0, 0, 0, 0), at(5, 0, 0), false, 11, 22, 7},
  };
  for (const Case& c : cases) {
    TexMapSettings s;
    s.axisX = 11, s.axisY = 22, s.axisSigns = 7;
    EXPECT_EQ(texmap::DirectionFromPoints(c.p, c.q, s), c.taken) << c.name;
    EXPECT_EQ(s.axisX, c.x) << c.name;
    EXPECT_EQ(s.axisY, c.y) << c.name;
    EXPECT_EQ(s.axisSigns, c.signs) << c.name;
  }
}

// A 3 x 2 image of six colours: the preview turned and mirrored shows each
// corner of the picture where the texture lookup puts it on a surface.
TEST(TexMapPreview, ThePreviewTurnsAndMirrorsAsTheTextureMaps) {
  platform::Image source(3, 2);
  std::uint32_t colour = 0xFF000001;
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) source.SetPixel(x, y, colour++);
  class Source : public render::TextureImage {
   public:
    explicit Source(const platform::Image& i) : i_(i) {}
    int Width() const override { return i_.Width(); }
    int Height() const override { return i_.Height(); }
    std::uint32_t Pixel(int c, int r) const override { return i_.Pixel(c, r); }

   private:
    const platform::Image& i_;
  } texture(source);
  for (int turns = 0; turns < 4; ++turns)
    for (int mirror = 0; mirror < 4; ++mirror) {
      const bool h = mirror & 1, v = mirror & 2;
      const platform::Image shown = texmap::ArrangePreview(source, turns, h, v);
      ASSERT_EQ(shown.Width(), turns % 2 ? 2 : 3);
      ASSERT_EQ(shown.Height(), turns % 2 ? 3 : 2);
      render::TextureFields f;
      f.quarterTurns = turns;
      f.mirrorAcross = h;
      f.mirrorDown = v;
      const render::TextureMapper mapper(f);
      const int right = shown.Width() - 1, bottom = shown.Height() - 1;
      EXPECT_EQ(shown.Pixel(0, 0), mapper.Texel(texture, 0.01, 0.01)) << turns << " " << mirror;
      EXPECT_EQ(shown.Pixel(right, 0), mapper.Texel(texture, 0.99, 0.01)) << turns << " " << mirror;
      EXPECT_EQ(shown.Pixel(0, bottom), mapper.Texel(texture, 0.01, 0.99)) << turns << " " << mirror;
      EXPECT_EQ(shown.Pixel(right, bottom), mapper.Texel(texture, 0.99, 0.99)) << turns << " " << mirror;
    }
  // Turned once, the top-left pixel goes to the top right.
  EXPECT_EQ(texmap::ArrangePreview(source, 1, false, false).Pixel(1, 0), source.Pixel(0, 0));
}

}  // namespace
