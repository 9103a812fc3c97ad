// The entry of a whole render: the background, the depth buffer of the
// render rectangle, and the driver the mode and the range pick.

#include "render/saturate.h"
#include "render/shade.h"

namespace render {

// Clears the background, then owns the depth buffer round the chosen driver: allocated and filled
// before it, freed after it. Returns 0 at once for an empty scene or a missing device context,
// otherwise mostly the driver's result.
int CHALVShade::Render(const RenderTargets& targets, const double* section, int range) {
  targets_ = targets;
  if (scene_.Count() == 0 || !targets.dc) return 0;
  gouraud = settings_.shadeMethod == 1;
  const bool hidden = IsHiddenLineMode(mode_);
  if (scene_.Count() < 2 && hidden) {
    host_.RedrawView();
    return 1;
  }
  platform::DeviceContext& dc = *targets.dc;
  const platform::Brush paper = platform::SolidBrush(settings_.paperColour);
  double rect[4];
  platform::IntRect box{};
  if (section) {
    if (hidden) sectionFlag = true;
    box = platform::IntRect{Trunc(section[0] + 0.5), Trunc(section[1] + 0.5), Trunc(section[2] + 0.5),
                            Trunc(section[3] + 0.5)};
    for (int k = 0; k < 4; ++k) rect[k] = section[k];
    dc.FillRect(box, paper);
    if (targets.target) {
      // The second target has its own origin, so the box is shifted into its coordinates: a left
      // of 100 with an origin of 80 fills from 20.
      const platform::IntPoint& o = targets.origin;
      targets.target->FillRect(platform::IntRect{box.left - o.x, box.top - o.y, box.right - o.x, box.bottom - o.y},
                               paper);
    }
    // Widened by one on each side only after the fills, so the extra border gets depth values but
    // the picture around the section is not erased.
    if (hidden) {
      box = platform::IntRect{box.left - 1, box.top - 1, box.right + 1, box.bottom + 1};
      rect[0] -= 1.0, rect[1] -= 1.0, rect[2] += 1.0, rect[3] += 1.0;
    }
  } else {
    box = targets.client;
    dc.FillRect(box, paper);
    if (targets.target && targets.targetBitmap)
      targets.target->FillRect(
          platform::IntRect{0, 0, targets.targetBitmap->Width(), targets.targetBitmap->Height()}, paper);
    rect[0] = box.left, rect[1] = box.top, rect[2] = box.right, rect[3] = box.bottom;
  }
  // The rectangle is inclusive on every side.
  const int width = Trunc(rect[2] + 0.5) - Trunc(rect[0] + 0.5) + 1;
  // Both ends are rounded before subtracting: 10.2 to 19.6 becomes 10 to 20, which is 11 rows.
  const int height = Trunc(rect[3] + 0.5) - Trunc(rect[1] + 0.5) + 1;
  if (width <= 0 || height <= 0) return 1;
  if (!depth.Allocate(width, height)) {
    OutOfMemory();
    return 1;
  }
  if (host_.HasOptionBox()) host_.FocusCancel();
  // Must precede the driver, since the buffer has to start with no surface recorded.
  depth.Fill(kNoDepth);
  int result = 0;
  // Hidden-line mode takes precedence over the range, so range 2 picks ShadeSelection only in the
  // shaded modes.
  if (hidden) result = RenderHiddenLines(dc, rect);
  else if (range == 2) result = ShadeSelection(dc, rect);
  else result = ShadeView(dc, rect);
  depth.Free();
  return result;
}

}  // namespace render
