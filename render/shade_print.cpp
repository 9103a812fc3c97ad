// The printer driver: the page's drawing shaded, or its hidden lines
// removed, in horizontal bands whose depth buffer holds at most 2097152
// floats; each shaded band goes to the printer as one 24-bit image at its
// place on the page.

#include <algorithm>
#include <cmath>

#include "render/saturate.h"
#include "render/shade.h"

namespace render {

// Picks the tallest band whose depth buffer fits the limit. For a width of 5000 and 7000 rows,
// 2097152 / 5000 gives 419 rows and 17 bands, the last one shorter. An empty box returns the
// PrintBands as constructed.
PrintBands PrintBandLayout(const platform::IntRect& box, bool hidden) {
  PrintBands b;
  const std::int64_t width = static_cast<std::int64_t>(box.right) - box.left + 1;
  const std::int64_t rows = static_cast<std::int64_t>(box.bottom) - box.top + 1;
  if (width <= 0 || rows <= 0) return b;
  std::int64_t h = kBandDepthElements / width;
  // Hidden-line bands carry one extra row above and one below, and PrintShaded allocates h + 2
  // rows for them. Taking 2 off here keeps that total within the limit.
  if (hidden) h -= 2;
  // A page wider than the whole limit still gets bands of one row, so the division below cannot be
  // by zero.
  if (h < 1) h = 1;
  if (rows < h) h = rows;
  b.height = static_cast<int>(h);
  b.count = static_cast<int>((rows + h - 1) / h);
  return b;
}

// Keeps a line visible on the paper. Devices with fewer than three colours get 0; a colour that
// the device would render as the paper colour is swapped for the paper's inverse, so paper of 255,
// 255, 240 gives 0, 0, 15.
platform::ColorRef PrintLineColour(const platform::DeviceContext& dc, std::int32_t colour, platform::ColorRef paper) {
  if (dc.GetDeviceCaps().colourCount < 3) return 0;
  const auto c = static_cast<platform::ColorRef>(colour);
  if ((dc.GetNearestColor(c) & 0xFFFFFFu) != (paper & 0xFFFFFFu)) return c;
  return 0x02000000u | static_cast<platform::ColorRef>(255 - (paper & 0xFF)) |
         (static_cast<platform::ColorRef>(255 - ((paper >> 8) & 0xFF)) << 8) |
         (static_cast<platform::ColorRef>(255 - ((paper >> 16) & 0xFF)) << 16);
}

// Finds the drawing's extents, clips them to the page, given as left, top, right, bottom, and then
// runs a full depth pass and a drawing pass for each band. Returns 0 for a failure; a cancel, or
// nothing to print, counts as 1.
int CHALVShade::PrintShaded(platform::DeviceContext& dc, const double* page) {
  targets_.dc = &dc;
  targets_.target = nullptr;
  targets_.targetBitmap = nullptr;
  printerDevice_ = true;
  const bool hidden = IsHiddenLineMode(mode_);
  // Only shaded bands are sent through StretchDIBits; hidden lines are drawn with pens and do not
  // need it.
  if (!hidden && !dc.GetDeviceCaps().stretchDib) {
    host_.Message(kMsgNoRasterOperation);
    return 0;
  }
  // An empty drawing prints an empty page.
  if (scene_.Count() == 0) return 1;
  gouraud = settings_.shadeMethod == 1;
  displayLines = settings_.printLines;
  if (scene_.Count() < 2 && hidden) return 1;
  if (!ProjectScene()) {
    OutOfMemory();
    return 0;
  }

  // The drawing's extents on the page.
  bool any = false;
  double minX = 0, maxX = 0, minY = 0, maxY = 0;
  for (std::int32_t i = 0; i < scene_.Count(); ++i) {
    const SceneEntity& e = scene_.Entity(i);
    if (!Visible(e) || !e.drawable) continue;
    // Grids are measured by their rows here, not their headers, and line-like entities count only
    // if they will be printed.
    if (!(e.type == kTypePlane || e.type == kTypeGridRow || (displayLines && IsLineLikeType(e.type)))) continue;
    const PointRecord* p = scene_.ViewPoints(i);
    for (std::int32_t k = 0; p && k < e.pointCount; ++k) {
      if (!any) {
        minX = maxX = p[k].x;
        minY = maxY = p[k].y;
        any = true;
      }
      minX = std::min(minX, p[k].x);
      maxX = std::max(maxX, p[k].x);
      minY = std::min(minY, p[k].y);
      maxY = std::max(maxY, p[k].y);
    }
  }
  if (!any) return 1;
  double box[4] = {static_cast<double>(Trunc(minX + 0.5)), static_cast<double>(Trunc(minY + 0.5)),
                   static_cast<double>(Trunc(maxX + 0.5)), static_cast<double>(Trunc(maxY + 0.5))};
  if (box[2] < page[0] || box[0] > page[2] || box[3] < page[1] || box[1] > page[3]) return 1;
  box[0] = std::max(box[0], page[0]);
  box[1] = std::max(box[1], page[1]);
  box[2] = std::min(box[2], page[2]);
  box[3] = std::min(box[3], page[3]);
  const platform::IntRect area{Trunc(box[0] + 0.5), Trunc(box[1] + 0.5), Trunc(box[2] + 0.5), Trunc(box[3] + 0.5)};
  const PrintBands bands = PrintBandLayout(area, hidden);
  if (bands.count == 0) return 1;
  const int h = bands.height;
  const int width = area.right - area.left + 1;

  if (!hidden) {
    intensityDivisor = kPrintIntensityDivisor;
    if (!PrepareLights()) return 0;
    PrepareSurfaceColours(true);
    PrepareDeviceColours(dc);
    printing = true;
    colourer.printing = true;
    intensity.Fill(intensityDivisor);
    // Done even when linking is switched off, so that links left from an earlier run cannot smooth
    // this one.
    ResetNeighbourLinks();
    if (settings_.smoothingLinks && !FindNeighbourSurfaces(1)) return outOfMemory_ ? 0 : 1;
  } else {
    printing = dc.GetDeviceCaps().colourCount < 3;
  }
  if (!depth.Allocate(width, hidden ? h + 2 : h)) {
    OutOfMemory(kMsgNoDepthBuffer);
    return 0;
  }
  if (host_.HasOptionBox()) host_.FocusCancel();
  // The mark holds across the bands of one run, so one left from a previous run would hide a
  // surface from the whole page.
  for (SceneEntity& e : scene_.entities) e.runMarks &= static_cast<std::uint8_t>(~kRunAboveBands);
  if (!hidden) {
    if (!image.Allocate(area.right - area.left, h)) {
      OutOfMemory(kMsgNoBitmapBuffer);
      return 0;
    }
  } else if (!item.Allocate(width + 2, h + 4)) {
    OutOfMemory();
    return 0;
  }
  // Anti-aliasing stays off for printing.
  settings_.antiAliasing = false;
  const platform::ColorRef paper = settings_.paperColour;
  const std::int32_t n = scene_.Count();
  int result = 1;
  LinePens pens(dc, nullptr);
  DeviceLineSink sink(dc, nullptr, origin);
  // With h 100 and a top of 0, shaded bands cover 0 to 99 and 100 to 199, while hidden-line bands
  // cover -1 to 100 and 99 to 200. The overlap gives lines at a band's edge depth values on both
  // sides.
  int t = hidden ? area.top - 1 : area.top;
  for (int band = 0; band < bands.count && result == 1; ++band, t += h) {
    int b = hidden ? t + h + 1 : t + h - 1;
    b = std::min(b, area.bottom + 1);
    // The band's buffers start at its own top left corner, so the origin moves with each band and
    // the sink must be told.
    origin = platform::IntPoint{area.left, t};
    sink.SetOrigin(origin);
    depth.Fill(kNoDepth);
    renderRect = RenderRect{area.left, area.right, t, b};
    colourer.left = renderRect.left;
    colourer.right = renderRect.right;
    colourer.top = renderRect.top;
    colourer.bottom = renderRect.bottom;
    if (hidden) {
      hiddenLinePass = true;
      item.Fill(-1);
      faceKey = n - 1;
      dc.FillRect(platform::IntRect{area.left, t, area.right + 1, b + 1}, platform::SolidBrush(paper));
    }
    for (std::int32_t i = 0; i < n && !outOfMemory_; ++i) {
      SceneEntity& e = scene_.Entity(i);
      // This mark is valid for one band only and is decided anew, unlike kRunAboveBands.
      e.runMarks &= static_cast<std::uint8_t>(~kRunNotInBand);
      if (!Visible(e) || (e.type != kTypePlane && e.type != kTypeGridHeader) || (e.runMarks & kRunAboveBands))
        continue;
      double top = 0, bottom = 0;
      GetEntityDepthRange(i, &top, &bottom);
      // Bands move down the page, so a surface ending above this one cannot appear in a later one
      // and is dropped for good. One starting below is skipped just for now.
      if (bottom < t) {
        e.runMarks |= kRunNotInBand | kRunAboveBands;
      } else if (top > b) {
        e.runMarks |= kRunNotInBand;
      } else if (e.type == kTypePlane) {
        DepthPassPlane(true, i);
      } else {
        DepthPassGrid(true, i);
      }
    }
    // Drawing starts only after the depth pass has covered all surfaces; a partial depth buffer
    // would let hidden parts show.
    if (outOfMemory_) {
      result = 0;
      break;
    }
    const auto skip = [&](const SceneEntity& e) {
      return !Visible(e) || !PrintSelected(e, true) || (e.runMarks & (kRunNotInBand | kRunAboveBands));
    };
    // The first 10 percent belong to FindNeighbourSurfaces and the bands share the other 90. With
    // 4 bands, band 2 starts at 55 and spans 22.
    const int startPercent = 10 + (90 * band) / bands.count;
    const int spanPercent = 90 / bands.count;
    if (!hidden) {
      // The depth pass took the bottom row as inclusive; for shading the bottom is one past it.
      // The next band sets it afresh.
      renderRect.bottom = b + 1;
      colourer.bottom = renderRect.bottom;
      // The last band can be shorter than the height allocated.
      image.Resize(b - t + 1);
      image.Fill(0xFFFFFF);
      for (SceneEntity& e : scene_.entities) e.runMarks &= static_cast<std::uint8_t>(~kRunTextureGroup);
      for (std::int32_t i = 0; i < n; ++i) {
        if (!host_.PumpMessages()) {
          // Leaves only the loop over surfaces: the band is still sent as far as it was shaded,
          // and the value 2 then stops the loop over bands.
          result = 2;
          break;
        }
        host_.ShowPrintProgress(i, n, startPercent, spanPercent);
        const SceneEntity& e = scene_.Entity(i);
        if ((e.runMarks & kRunTextureGroup) || skip(e)) continue;
        if (e.type != kTypePlane && e.type != kTypeGridHeader) continue;
        ShadeSurface(dc, i);
        if (outOfMemory_) break;
      }
      if (outOfMemory_) {
        result = 0;
        break;
      }
      dc.StretchDIBits(area.left, t, image.Width(), image.Height(), 0, 0, image.Width(), image.Height(), image.Bits(),
                       image.ByteCount(), image.Header(), platform::kSrcCopy);
      // Lines go on after the image, which would otherwise cover them.
      if (displayLines) {
        for (std::int32_t i = 0; i < n; ++i) {
          const SceneEntity& e = scene_.Entity(i);
          if (!IsLineLikeType(e.type) || !Visible(e) || !PrintSelected(e, true)) continue;
          pens.Use(static_cast<platform::ColorRef>(e.colour));
          DrawLineHidden(sink, i);
        }
      }
    } else {
      ++faceKey;
      for (std::int32_t i = n - 1; i >= 0; --i) {
        if (!host_.PumpMessages()) {
          result = 2;
          break;
        }
        host_.ShowPrintProgress(n - i, n, startPercent, spanPercent);
        const SceneEntity& e = scene_.Entity(i);
        const bool surface = e.type == kTypePlane || e.type == kTypeGridHeader;
        if (!surface && !(displayLines && IsLineLikeType(e.type))) continue;
        if (skip(e)) continue;
        pens.Use(PrintLineColour(dc, e.colour, paper));
        if (e.type == kTypePlane) DrawPlaneOutline(sink, i);
        else if (e.type == kTypeGridHeader) DrawGridCellOutlines(sink, i);
        else DrawLineHidden(sink, i);
      }
    }
  }
  // Reached by every way out of the band loop, including a cancel and a failure inside it.
  item.Free();
  image.Free();
  depth.Free();
  // A cancel keeps what was sent.
  return result == 0 ? 0 : 1;
}

}  // namespace render
