#pragma once
// What the tests that check drawing against a definition share: a clip
// region of rectangles, set on a device context as its clip calls build it
// and asked of a pixel, and noise to draw on, so that a pixel written twice
// in XOR mode or outside the clip shows.

#include <vector>

#include "platform/draw/dc.h"
#include "platform/draw/image.h"

namespace rasterchecks {

struct ClipSetup {
  const char* name;
  std::vector<platform::IntRect> intersect;  // applied first, in order
  std::vector<platform::IntRect> exclude;

  void ApplyTo(platform::DeviceContext& dc) const {
    for (const platform::IntRect& r : intersect) dc.IntersectClipRect(r.left, r.top, r.right, r.bottom);
    for (const platform::IntRect& r : exclude) dc.ExcludeClipRect(r.left, r.top, r.right, r.bottom);
  }
  bool Contains(int x, int y) const {
    for (const platform::IntRect& r : intersect)
      if (!r.Contains(x, y)) return false;
    for (const platform::IntRect& r : exclude)
      if (r.Contains(x, y)) return false;
    return true;
  }
};

// Opaque pixels of a fixed pseudo-random colour sequence from `seed`.
inline void FillNoise(platform::Image& img, unsigned seed) {
  for (int y = 0; y < img.Height(); ++y) {
    auto* line = img.Row(y);
    for (int x = 0; x < img.Width(); ++x) {
      seed = seed * 1103515245u + 12345u;
      line[x] = 0xFF000000u | (seed >> 8);
    }
  }
}

}  // namespace rasterchecks
