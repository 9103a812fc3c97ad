#pragma once
// The depth buffers a view keeps for drawing entities one at a time: the
// background buffer over the client area (the surfaces that stay where they
// are: in shading mode every visible surface, in the animation drawing
// modes the unselected ones) and the image buffer over the selection's
// screen rectangle (the selected surfaces the animation moves). Element
// (r, c) of either stands for client pixel (left + c, top + r); 1e30 means
// no surface. They are filled by CHALVShade::FillBackgroundZBuffer and
// FillImageZBuffer and only read by the single-entity drawers.

#include <utility>

#include "render/buffers.h"

namespace render {

// A rectangle of client pixels, every side inclusive.
struct PixelRect {
  int left = 0, top = 0, right = -1, bottom = -1;
  int Width() const { return right - left + 1; }
  int Height() const { return bottom - top + 1; }
};

struct ViewDepthBuffers {
  DepthBuffer background;
  int backgroundLeft = 0, backgroundTop = 0;
  DepthBuffer image;
  int imageLeft = 0, imageTop = 0;

  bool HasBackground() const { return background.IsValid(); }
  bool HasImage() const { return image.IsValid(); }
  void Free() {
    background.Free();
    image.Free();
  }
  void Swap(ViewDepthBuffers& other) {
    background.Swap(other.background);
    std::swap(backgroundLeft, other.backgroundLeft);
    std::swap(backgroundTop, other.backgroundTop);
    image.Swap(other.image);
    std::swap(imageLeft, other.imageLeft);
    std::swap(imageTop, other.imageTop);
  }
  // The background buffer's rectangle in client pixels (inclusive).
  PixelRect BackgroundRect() const {
    return {backgroundLeft, backgroundTop, backgroundLeft + background.Width() - 1,
            backgroundTop + background.Height() - 1};
  }
  PixelRect ImageRect() const {
    return {imageLeft, imageTop, imageLeft + image.Width() - 1, imageTop + image.Height() - 1};
  }
  // The depth a pixel drawn at client (x, y) is tested against: the
  // background's, and with the animation flag the nearer of it and the
  // image buffer's. No surface (1e30) outside a buffer.
  float StoredDepth(int x, int y, bool animation) const {
    float d = kNoDepth;
    const int bx = x - backgroundLeft, by = y - backgroundTop;
    if (background.IsValid() && bx >= 0 && by >= 0 && bx < background.Width() && by < background.Height())
      d = background.Row(by)[bx];
    if (animation && image.IsValid()) {
      const int ix = x - imageLeft, iy = y - imageTop;
      if (ix >= 0 && iy >= 0 && ix < image.Width() && iy < image.Height() && image.Row(iy)[ix] < d)
        d = image.Row(iy)[ix];
    }
    return d;
  }
};

// The image buffer's rectangle (inclusive) from the selection's projected
// extents: each side widened by 1.01 and truncated towards zero.
PixelRect ImageBufferRect(double minX, double minY, double maxX, double maxY);

}  // namespace render
