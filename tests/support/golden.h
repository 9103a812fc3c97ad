#pragma once
// Compares an image with a golden PNG under the test data folder's
// "golden/" (HALV_UPDATE_GOLDEN=1 writes the image there instead). A
// differing image is saved beside the test's temporary files for a look.

#include <gtest/gtest.h>

#include "platform/draw/dc.h"
#include "platform/draw/image.h"

#include <cstdlib>
#include <string>

namespace testsupport {

inline bool UpdateGolden() {
  const char* v = std::getenv("HALV_UPDATE_GOLDEN");
  return v && std::string(v) == "1";
}

inline std::string GoldenPath(const std::string& name) { return std::string(HALV_TEST_DATA_DIR) + "/golden/" + name; }

// The share of pixels (colour only) in which two images differ; 1 when
// their sizes differ.
inline double DifferingPixelShare(const platform::Image& a, const platform::Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height() || a.Width() == 0 || a.Height() == 0) return 1.0;
  int differing = 0;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if ((a.Pixel(x, y) & 0xFFFFFFu) != (b.Pixel(x, y) & 0xFFFFFFu)) ++differing;
  return static_cast<double>(differing) / (static_cast<double>(a.Width()) * a.Height());
}

// The part of a window dump that shows the drawing: of the bands of rows
// whose longest run of paper (white) or ink (black) pixels is at least
// `minimum` wide, the tallest (a ruler's white strip above the view is a
// shorter band), and the columns that run covers in all its rows.
inline platform::IntRect ViewArea(const platform::Image& shot, int minimum) {
  platform::IntRect best{};
  int top = -1, bottom = -1, left = 0, right = shot.Width();
  const auto endBand = [&] {
    if (top >= 0 && right > left && bottom + 1 - top > best.Height())
      best = platform::IntRect{left, top, right, bottom + 1};
    top = -1, bottom = -1, left = 0, right = shot.Width();
  };
  for (int y = 0; y < shot.Height(); ++y) {
    int bestStart = 0, bestLength = 0, start = 0;
    for (int x = 0; x <= shot.Width(); ++x) {
      const std::uint32_t c = x < shot.Width() ? (shot.Pixel(x, y) & 0xFFFFFFu) : 0x123456u;
      if (c == 0xFFFFFFu || c == 0u) continue;
      if (x - start > bestLength) bestStart = start, bestLength = x - start;
      start = x + 1;
    }
    if (bestLength < minimum) {
      endBand();
      continue;
    }
    if (top < 0) top = y;
    bottom = y;
    left = std::max(left, bestStart);
    right = std::min(right, bestStart + bestLength);
  }
  endBand();
  return best;
}

// DifferingPixelShare of the same part of two shots (say, the drawing
// without the rulers, whose mark follows the pointer).
inline double DifferingPixelShareIn(const platform::Image& a, const platform::Image& b, const platform::IntRect& area) {
  return DifferingPixelShare(a.Copy(area.left, area.top, area.Width(), area.Height()),
                             b.Copy(area.left, area.top, area.Width(), area.Height()));
}

// `tolerance`: the fraction of pixels that may differ (screens of a real
// window system may shift a little).
inline void CompareWithGolden(const platform::Image& image, const std::string& name, double tolerance = 0.0) {
  ASSERT_FALSE(image.IsNull()) << name << ": nothing was drawn";
  const std::string path = GoldenPath(name);
  if (UpdateGolden()) {
    ASSERT_TRUE(platform::ImageSavePng(image, path)) << path;
    return;
  }
  platform::Image golden;
  ASSERT_TRUE(platform::ImageLoadPng(path, golden)) << "missing " << path << " (run with HALV_UPDATE_GOLDEN=1)";
  ASSERT_EQ(golden.Width(), image.Width()) << name;
  ASSERT_EQ(golden.Height(), image.Height()) << name;
  const double share = DifferingPixelShare(image, golden);
  if (share > tolerance) {
    const std::string actual = ::testing::TempDir() + "actual_" + name;
    platform::ImageSavePng(image, actual);
    ADD_FAILURE() << share * image.Width() * image.Height() << " pixels differ from " << path
                  << "; this build's image: " << actual;
  }
}

}  // namespace testsupport
