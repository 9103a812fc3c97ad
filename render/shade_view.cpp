// The screen driver: the whole view, or a section of it, shaded through the
// output image (Gouraud and Phong) or with brushes (Quick), the line-like
// entities after it when the "Line" setting is on; and the shading of the
// selected surfaces over the ordinary drawing.

#include <algorithm>

#include "render/saturate.h"
#include "render/shade.h"

namespace render {

namespace {

// The widest render rectangle, in pixels, that gets error diffusion: a width of exactly 2000 still
// does, 2001 falls to random dither.
constexpr int kErrorDiffusionWidth = 2000;

}  // namespace

// Fills the state the later steps read, so it must come first. A false return happens before
// BeginProgress, which is why the callers may return at once without EndProgress.
bool CHALVShade::StartRun(platform::DeviceContext& dc, const double* rect) {
  printerDevice_ = dc.IsPrinting();
  intensityDivisor = printerDevice_ ? kPrintIntensityDivisor : kScreenIntensityDivisor;
  if (!ProjectScene()) {
    OutOfMemory();
    return false;
  }
  if (!PrepareLights() || !PrepareSurfaceColours(false)) return false;
  PrepareDeviceColours(dc);
  origin = targets_.origin;
  // A screen run leaves this flag as it stood and opens the progress display, which both callers
  // must close again at their end.
  if (printerDevice_) printing = true;
  else host_.BeginProgress();
  intensity.Fill(intensityDivisor);
  // Adding 0.5 before Trunc takes a positive coordinate to its nearest pixel, 10.6 to 11. Both
  // ends of the result belong to the rectangle, so widths elsewhere add 1.
  renderRect = RenderRect{Trunc(rect[0] + 0.5), Trunc(rect[2] + 0.5), Trunc(rect[1] + 0.5), Trunc(rect[3] + 0.5)};
  colourer.printing = printing;
  colourer.left = renderRect.left;
  colourer.right = renderRect.right;
  colourer.top = renderRect.top;
  colourer.bottom = renderRect.bottom;
  return true;
}

// Covers all visible planes and grids, selected or not. It stops once memory fails, and the
// callers test outOfMemory_ directly after it.
void CHALVShade::DepthPassAll(bool printer) {
  for (std::int32_t i = 0; i < scene_.Count() && !outOfMemory_; ++i) {
    const SceneEntity& e = scene_.Entity(i);
    if (!Visible(e)) continue;
    if (e.type == kTypePlane) DepthPassPlane(printer, i);
    else if (e.type == kTypeGridHeader) DepthPassGrid(printer, i);
  }
}

// Needs renderRect, so it runs after StartRun. It fails only when the error rows cannot be had;
// other colour modes pass through unchanged.
bool CHALVShade::PrepareDither() {
  if (colourMode == kColourPaletteDevice) {
    const int width = renderRect.right - renderRect.left + 1;
    if (width <= kErrorDiffusionWidth) {
      if (!errorRows.Resize(2 * static_cast<std::size_t>(width))) return false;
      // Both rows share one buffer: at width 640 the second begins at element 640 of 1280. A later
      // Resize would leave these pointers stale, so they are set again with it.
      colourer.currentErrors = errorRows.data();
      colourer.nextErrors = errorRows.data() + width;
      colourMode = kColourErrorDiffusion;
    } else {
      colourMode = kColourRandomDither;
    }
  }
  if (!printing && colourMode == kColourRandomDither) noise.Fill(random_);
  if (!printing && colourMode == kColourErrorDiffusion) shares.Fill();
  return true;
}

// Whatever is not a grid header is taken for a plane, so callers must filter the entity types
// first.
void CHALVShade::ShadeSurface(platform::DeviceContext& dc, std::int32_t i) {
  const SceneEntity& e = scene_.Entity(i);
  currentColour = e.shadeColour;
  const bool grid = e.type == kTypeGridHeader;
  if (IsBrushMode(mode_)) {
    if (grid) FlatShadeGrid(dc, i);
    else FlatShadePlane(dc, i);
  } else {
    if (grid) ShadeGrid(printerDevice_, i);
    else ShadePlane(printerDevice_, i);
  }
}

void CHALVShade::ShowImage(platform::DeviceContext& dc) {
  if (!targets_.targetBitmap || !targets_.target) return;
  image.WriteTo(*targets_.targetBitmap);
  const platform::IntRect& c = targets_.client;
  // The source corner is the client corner less the origin: with client left 30 and origin 10,
  // reading starts at column 20 of the target.
  dc.BitBlt(c.left, c.top, image.Width(), image.Height(), targets_.target, c.left - origin.x, c.top - origin.y,
            platform::kSrcCopy);
}

void CHALVShade::DrawDisplayLines(platform::DeviceContext& dc, bool printSelectedOnly) {
  if (!displayLines) return;
  // When printing, pens and sink get no second target, so the lines go to dc alone.
  LinePens pens(dc, printerDevice_ ? nullptr : targets_.target);
  DeviceLineSink sink(dc, printerDevice_ ? nullptr : targets_.target, origin);
  for (std::int32_t i = 0; i < scene_.Count(); ++i) {
    if (!host_.PumpMessages()) break;
    const SceneEntity& e = scene_.Entity(i);
    if (!Visible(e) || !IsLineLikeType(e.type)) continue;
    if (printSelectedOnly && !PrintSelected(e, true)) continue;
    pens.Use(static_cast<platform::ColorRef>(e.colour));
    DrawLineHidden(sink, i);
  }
}

// Returns 0 only when StartRun fails. A run cut short by Escape, a closing host or lack of memory
// still ends the progress display and returns 1.
int CHALVShade::ShadeView(platform::DeviceContext& dc, const double* rect) {
  displayLines = settings_.shadeLines;
  if (!StartRun(dc, rect)) return 0;
  const std::int32_t n = scene_.Count();
  DepthPassAll(printerDevice_);
  ResetNeighbourLinks();
  bool stopped = outOfMemory_;
  if (!stopped && settings_.smoothingLinks && !FindNeighbourSurfaces(1)) stopped = true;
  if (!stopped && !IsBrushMode(mode_)) {
    platform::Bitmap* bitmap = targets_.targetBitmap;
    // The image takes the size of the whole bitmap, not of renderRect. The tests run in order, so
    // the dither tables are prepared only once the image exists.
    if (!bitmap || !image.Allocate(bitmap->Width(), bitmap->Height()) || !PrepareDither()) {
      OutOfMemory(kMsgNoBitmapBuffer);
    } else {
      // Starting from the bitmap's present pixels lets everything no surface covers come through
      // unchanged when the image is written back.
      image.ReadFrom(*bitmap);
      // A mark left over from an earlier run would make the loop below skip its surface.
      for (SceneEntity& e : scene_.entities) e.runMarks &= static_cast<std::uint8_t>(~kRunTextureGroup);
      for (std::int32_t i = 0; i < n && !outOfMemory_; ++i) {
        // Leaving the loop still reaches ShowImage, so the surfaces finished so far appear.
        if (!host_.PumpMessages() || host_.TakeEscape()) break;
        host_.ShowProgress(i, n, 10, 90);
        const SceneEntity& e = scene_.Entity(i);
        if (e.runMarks & kRunTextureGroup) continue;
        if (e.type != kTypePlane && e.type != kTypeGridHeader) continue;
        if (!Visible(e)) continue;
        ShadeSurface(dc, i);
      }
      ShowImage(dc);
      image.Free();
    }
  } else if (!stopped) {
    // Both ends count: columns 0 to 799 need a width of 800. This path draws on dc directly and
    // has no image to show at the end.
    if (!item.Allocate(renderRect.right - renderRect.left + 1, renderRect.bottom - renderRect.top + 1)) {
      OutOfMemory();
    } else {
      item.Fill(kNoFace);
      for (std::int32_t i = 0; i < n && !outOfMemory_; ++i) {
        if (!host_.PumpMessages() || host_.TakeEscape()) break;
        host_.ShowProgress(i, n, 10, 90);
        const SceneEntity& e = scene_.Entity(i);
        if ((e.type != kTypePlane && e.type != kTypeGridHeader) || !Visible(e)) continue;
        ShadeSurface(dc, i);
      }
      item.Free();
    }
  }
  // Lines come after the surfaces, and also after an interrupted loop; only a memory failure drops
  // them.
  if (!outOfMemory_) DrawDisplayLines(dc, false);
  if (!printerDevice_) host_.EndProgress();
  return 1;
}

// The depth pass takes in unselected surfaces too, while the shading loop below is limited to
// entities with the selected bit.
int CHALVShade::ShadeSelection(platform::DeviceContext& dc, const double* rect) {
  displayLines = settings_.shadeLines;
  if (!StartRun(dc, rect)) return 0;
  const std::int32_t n = scene_.Count();
  host_.DrawUnselectedEntities(dc);
  DepthPassAll(printerDevice_);
  ResetNeighbourLinks();
  bool stopped = outOfMemory_;
  if (!stopped && settings_.smoothingLinks && !FindNeighbourSurfaces(2)) stopped = true;
  if (!stopped) {
    platform::Bitmap* bitmap = targets_.targetBitmap;
    if (!bitmap || !image.Allocate(bitmap->Width(), bitmap->Height()) || !PrepareDither()) {
      OutOfMemory(kMsgNoBitmapBuffer);
    } else {
      image.ReadFrom(*bitmap);
      for (SceneEntity& e : scene_.entities) e.runMarks &= static_cast<std::uint8_t>(~kRunTextureGroup);
      // ShadeSurface chooses its path by mode_, so the image mode is forced for the loop and
      // restored after it. The loop is left by break alone; a return in between would keep the
      // forced mode.
      const std::uint16_t mode = mode_;
      mode_ = kModeShade;  // always the image path
      for (std::int32_t i = 0; i < n && !outOfMemory_; ++i) {
        if (!host_.PumpMessages()) break;
        host_.ShowProgress(i, n, 10, 90);
        const SceneEntity& e = scene_.Entity(i);
        if (e.runMarks & kRunTextureGroup) continue;
        if (!(e.mark & kMarkSelectedBit)) continue;
        if ((e.type != kTypePlane && e.type != kTypeGridHeader) || !Visible(e)) continue;
        ShadeSurface(dc, i);
      }
      mode_ = mode;
      ShowImage(dc);
      image.Free();
    }
  }
  if (!printerDevice_) host_.EndProgress();
  return 1;
}

}  // namespace render
