// One-pixel lines against their definition: step i along the major axis
// sets the pixel whose minor offset is i * minor / major rounded to nearest
// (halves away from the start), the end point left out, only inside the
// clip region. Lines of every slope, partly and wholly outside the surface,
// through one-piece and holed clip regions, in copy and XOR mode.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "rasterchecks.h"

namespace {

using namespace platform;

constexpr int kSize = 96;
constexpr ColorRef kPen = 0x3366CC;

using rasterchecks::ClipSetup;

// The expected image: every pixel of the definition inside `inside`.
template <typename Inside>
void ReferenceLine(platform::Image& img, IntPoint a, IntPoint b, bool xorMode, std::uint32_t rgb, Inside inside) {
  const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
  const std::int64_t d = xMajor ? std::llabs(dy) : std::llabs(dx);
  const int sMajor = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int sMinor = (xMajor ? dy : dx) > 0 ? 1 : -1;
  for (std::int64_t i = 0; i < n; ++i) {
    const std::int64_t m = (2 * i * d + n) / (2 * n);
    const std::int64_t major = (xMajor ? a.x : a.y) + i * sMajor;
    const std::int64_t minor = (xMajor ? a.y : a.x) + m * sMinor;
    const int x = static_cast<int>(xMajor ? major : minor);
    const int y = static_cast<int>(xMajor ? minor : major);
    if (x < 0 || y < 0 || x >= img.Width() || y >= img.Height() || !inside(x, y)) continue;
    auto* p = img.Row(y) + x;
    *p = 0xFF000000u | (xorMode ? ((*p ^ rgb) & 0xFFFFFFu) : rgb);
  }
}

TEST(ThinLine, MatchesDefinitionForEverySlopeClipAndMode) {
  const std::vector<ClipSetup> clips = {
      {"whole surface", {}, {}},
      {"one rectangle", {{10, 7, 70, 81}}, {}},
      {"holed", {{5, 5, 90, 90}}, {{20, 30, 60, 50}}},
      {"two holes", {}, {{0, 0, 40, 40}, {50, 45, 96, 60}}},
  };
  std::vector<std::pair<IntPoint, IntPoint>> lines;
  unsigned seed = 7;
  auto next = [&seed](int lo, int hi) {
    seed = seed * 1664525u + 1013904223u;
    return lo + static_cast<int>((seed >> 8) % static_cast<unsigned>(hi - lo));
  };
  for (int k = 0; k < 300; ++k) lines.push_back({{next(-40, 136), next(-40, 136)}, {next(-40, 136), next(-40, 136)}});
  // Exact diagonals, axis lines, halves of the rounding and far-away ends.
  lines.push_back({{0, 0}, {95, 95}});
  lines.push_back({{95, 3}, {3, 95}});
  lines.push_back({{-5, 40}, {200, 40}});
  lines.push_back({{40, 200}, {40, -5}});
  lines.push_back({{10, 10}, {20, 11}});
  lines.push_back({{20, 11}, {10, 10}});
  lines.push_back({{-1000000, -999990}, {1000000, 1000040}});
  lines.push_back({{50, 50}, {50, 50}});

  for (const ClipSetup& clip : clips) {
    for (const bool xorMode : {false, true}) {
      platform::Image expected(kSize, kSize);
      rasterchecks::FillNoise(expected, 99);
      platform::Image actualImage = expected;
      ImageDC dc(&actualImage);
      clip.ApplyTo(dc);
      dc.SelectPen(SolidPen(kPen));
      dc.SetROP2(xorMode ? kR2XorPen : kR2CopyPen);
      auto inside = [&](int x, int y) { return clip.Contains(x, y); };
      for (const auto& [a, b] : lines) {
        const IntPoint pts[2] = {a, b};
        dc.Polyline(pts, 2);
        ReferenceLine(expected, a, b, xorMode, ColorRefToRgb32(kPen), inside);
      }
      int wrong = 0;
      for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) wrong += expected.Pixel(x, y) != actualImage.Pixel(x, y);
      EXPECT_EQ(wrong, 0) << clip.name << (xorMode ? ", XOR" : ", copy");
    }
  }
}

// A borrowed image that shrank after the clip region was narrowed: the
// line stays inside the image instead of writing past its rows.
TEST(ThinLine, StaysInsideAnImageSmallerThanItsClipRegion) {
  platform::Image image(64, 64);
  image.Fill(0xFFFFFFFFu);
  ImageDC dc(&image);
  dc.IntersectClipRect(0, 0, 64, 64);
  image = platform::Image(16, 16);
  image.Fill(0xFFFFFFFFu);
  dc.SelectPen(SolidPen(0));
  const IntPoint pts[2] = {{0, 0}, {63, 63}};
  dc.Polyline(pts, 2);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(image.Pixel(i, i) & 0xFFFFFFu, 0u) << i;
}

}  // namespace
