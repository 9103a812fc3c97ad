// Quick (Flat) shading: every face gets one darkness from its face normal
// (ambient and diffuse light only) and its visible pixels are filled run by
// run: with solid brushes on the window and in the target on screen, into
// the band image when printing. The brush path's item buffer keeps the
// darkness of the first face drawn at each pixel, so that on the first
// pixel of a span a shared edge stays with the brighter face.

#include <algorithm>
#include <cmath>

#include "core/plane.h"
#include "render/saturate.h"
#include "render/shade.h"

namespace render {

namespace {

// Taken off a span's depth before the test against the depth buffer, so that small differences do
// not make a face fail against its own stored depth.
constexpr double kBias = 0.001;

}  // namespace

// Takes the same amount off all three channels, in proportion to the largest one, and stops at
// zero. With channels 200, 100 and 50 and a darkness times table entry of 0.25, t is 50 and the
// result is 150, 50 and 0. The two clamps keep the table index and the darkness in range whatever
// the caller passes.
std::int32_t CHALVShade::FlatPixelColour(std::int32_t colour, int darknessIndex, int darkness) const {
  int v[3] = {colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF};
  const int m = std::max({v[0], v[1], v[2]});
  darknessIndex = std::clamp(darknessIndex, 0, kMaxDarknessIndex);
  darkness = std::clamp(darkness, 0, 255);
  const float t = static_cast<float>(darkness) * intensity.entry[static_cast<std::size_t>(darknessIndex)] *
                  static_cast<float>(m);
  for (int& c : v) c = static_cast<float>(c) >= t ? Trunc(static_cast<float>(c) - t) : 0;
  const auto rgb = static_cast<std::uint32_t>(v[0]) | (static_cast<std::uint32_t>(v[1]) << 8) |
                   (static_cast<std::uint32_t>(v[2]) << 16);
  return static_cast<std::int32_t>(printing ? rgb : rgb | 0x02000000u);
}

// Fills the pixels x1 to x2 of row y, both ends included; an empty run (x2 < x1) draws nothing.
// The printing branch ignores the colour argument and works from currentColour and darkness
// instead.
void CHALVShade::DrawFlatRun(platform::DeviceContext& dc, int x1, int x2, int y, std::int32_t colour, int darkness) {
  if (x2 < x1) return;
  if (printing) {
    std::uint8_t* first = PixelAt(x1, y);
    if (!first) return;
    // One face has one darkness, so only the first pixel is computed and its three bytes are
    // copied along the rest of the run.
    colourer.ColourPixel(currentColour, terms_.darknessIndex, darkness, 1, kColourDirect, x1, y, first);
    for (int x = x1 + 1; x <= x2; ++x)
      if (std::uint8_t* p = PixelAt(x, y)) std::copy(first, first + 3, p);
    return;
  }
  auto c = static_cast<platform::ColorRef>(colour);
  if (colourMode == kColourDirect || settings_.fixedPalette) c &= ~0x02000000u;
  const platform::Brush brush{platform::kBrushSolid, c};
  // The rectangle's right and bottom edges are exclusive, hence the + 1: a run from 5 to 9 is
  // passed as 5 to 10.
  dc.FillRect(platform::IntRect{x1, y, x2 + 1, y + 1}, brush);
  // The target has its own coordinates, which start at origin. When it is the same context as dc
  // the run is already drawn and must not be filled twice.
  if (targets_.target && targets_.target != &dc)
    targets_.target->FillRect(
        platform::IntRect{x1 - origin.x, y - origin.y, x2 + 1 - origin.x, y + 1 - origin.y}, brush);
}

// Scan converts one polygon: the edge table yields pairs of crossings for each row, and each
// pair's pixels are depth tested and gathered into runs for DrawFlatRun. It reads p[0] at once, so
// n must be at least 1, and it expects terms_ and currentColour to be set already.
void CHALVShade::FlatShadePolygon(platform::DeviceContext& dc, const PointRecord* p, int n, int darkness,
                                  bool recordSinglePixels) {
  const RenderRect& r = renderRect;
  double ymin = p[0].y, ymax = p[0].y, xmin = p[0].x, xmax = p[0].x;
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, p[i].y);
    ymax = std::max(ymax, p[i].y);
    xmin = std::min(xmin, p[i].x);
    xmax = std::max(xmax, p[i].x);
  }
  if (ymin > r.bottom || ymax < r.top || xmin > r.right || xmax < r.left) return;
  ymin = std::max(ymin, static_cast<double>(r.top));
  ymax = std::min(ymax, static_cast<double>(r.bottom));
  if (!edges_.BuildEdgeTable(p, n)) {
    OutOfMemory();
    return;
  }
  const std::int32_t colour = FlatPixelColour(currentColour, terms_.darknessIndex, darkness);
  const bool screen = !printing && item.IsValid();
  // Rows are rounded to the nearest: a ymin of 10.4 starts at row 10, one of 10.5 at row 11.
  const int y0 = Trunc(ymin + 0.5);
  int y1 = Trunc(ymax + 0.5);
  if (y1 >= r.bottom) y1 = r.bottom - 1;
  edges_.BeginActiveEdges(p, n, y0, nullptr, false);
  for (int y = y0; y <= y1; ++y) {
    const int count = edges_.ActiveCount();
    for (int i = 0; i + 1 < count; i += 2) {
      const ActiveEdge& L = edges_.Active(i);
      const ActiveEdge& R = edges_.Active(i + 1);
      int xl = Trunc(L.x);
      int xr = Trunc(R.x);
      if (!(xl <= r.right && xr >= r.left)) continue;
      // A span within one pixel is handled apart because L.x and R.x may be equal, and the slope
      // below divides by their difference. The smaller of the two depths is used.
      if (xl == xr) {
        if (xl < r.left || xl > r.right) continue;
        const double z = std::min(L.depth, R.depth) - kBias;
        if (!(z <= static_cast<double>(DepthAt(xl, y)))) continue;
        DrawFlatRun(dc, xl, xl, y, colour, darkness);
        if (screen && recordSinglePixels && BrushItemAt(xl, y) == kNoFace) BrushItemAt(xl, y) = darkness;
        continue;
      }
      const double s = (R.depth - L.depth) / (R.x - L.x);
      if (xl < r.left) xl = r.left;
      if (xr >= r.right) xr = r.right - 1;
      // The depth starts one pixel left of xl because the loop adds s before it tests. With L.x
      // 10.4, depth 5 and s 0.5, the test at x = 10 sees 4.8 less the bias. Using the clipped xl
      // also carries the depth across any part cut off at the left.
      double z = (xl - 1 - L.x) * s + L.depth - kBias;
      int runStart = 0;
      bool inRun = false;
      for (int x = xl; x <= xr; ++x) {
        z += s;
        // Written as a negated comparison so that a depth that is not a number counts as hidden.
        if (!(z <= static_cast<double>(DepthAt(x, y)))) {
          if (inRun) DrawFlatRun(dc, runStart, x - 1, y, colour, darkness);
          inRun = false;
          continue;
        }
        if (!inRun) {
          // A lower recorded darkness means a brighter face, so with 40 recorded and 90 here the
          // run begins one pixel later. The distance test limits this to spans that begin at their
          // real edge, not at one moved far in by clipping.
          const bool brighterFirst = screen && x == xl && BrushItemAt(x, y) < darkness && std::fabs(L.x - xl) <= 1.0;
          if (!brighterFirst) {
            inRun = true;
            runStart = x;
          }
        }
        if (screen && BrushItemAt(x, y) == kNoFace) BrushItemAt(x, y) = darkness;
      }
      if (inRun) DrawFlatRun(dc, runStart, xr, y, colour, darkness);
    }
    if (y < y1) edges_.NextActiveEdges(p, n, y + 1, nullptr, false);
  }
}

namespace {

// Rejects polygons without a usable normal, so that no infinite or undefined component reaches the
// light sum and its conversion to an integer.
bool OrientedNormal(const PointRecord* p, int n, double* normal) {
  if (n < 3) return false;
  if (!PolygonNormal(p, n, &normal[0], &normal[1], &normal[2], 1)) return false;
  return std::isfinite(normal[0]) && std::isfinite(normal[1]) && std::isfinite(normal[2]);
}

}  // namespace

void CHALVShade::FlatShadePlane(platform::DeviceContext& dc, std::int32_t entity) {
  const SceneEntity& e = scene_.Entity(entity);
  if (!e.drawable || e.pointCount < 3) return;
  const PointRecord* p = scene_.ViewPoints(entity);
  double normal[3];
  if (!p || !OrientedNormal(p, e.pointCount, normal)) return;
  // Must come before the intensity and the fill: both read terms_, the fill for its darkness
  // index.
  terms_ = DeriveMaterialTerms(scene_.Material(e.material));
  const int darkness = Trunc(Darkness(Intensity(scene_.lights, terms_, normal)));
  FlatShadePolygon(dc, p, e.pointCount, darkness, true);
}

// Shades each cell with its own normal, while the material terms are derived once for the whole
// grid. With 4 rows and 5 columns, r runs from 1 to 3 and c from 0 to 3, which gives 12 cells.
void CHALVShade::FlatShadeGrid(platform::DeviceContext& dc, std::int32_t header) {
  const SceneEntity& e = scene_.Entity(header);
  if (!e.drawable) return;
  terms_ = DeriveMaterialTerms(scene_.Material(e.material));
  const std::int32_t rows = scene_.GridRows(header);
  const int columns = scene_.GridColumns(header);
  PointRecord cell[5];
  for (std::int32_t r = 1; r <= rows - 1; ++r)
    for (int c = 0; c <= columns - 2; ++c) {
      const int n = scene_.GridCellPolygon(header + r, c, cell);
      double normal[3];
      if (n < 4 || !OrientedNormal(cell, n, normal)) continue;
      const int darkness = Trunc(Darkness(Intensity(scene_.lights, terms_, normal)));
      FlatShadePolygon(dc, cell, n, darkness, false);
      // FlatShadePolygon returns nothing, so a failed edge table shows only in this flag.
      if (outOfMemory_) return;
    }
}

}  // namespace render
