// The depth pass: every visible plane and grid cell is scan-converted once
// into the depth buffer, which keeps the nearest depth of each pixel. In the
// hidden-line modes the pass also writes the item buffer: the face nearest
// at each pixel (a plane's entity index, a grid cell's key), and -3 in a
// band along each edge marked hidden, so that no outline is traced there.

#include <algorithm>
#include <cmath>

#include "render/saturate.h"
#include "render/shade.h"

namespace render {

namespace {

// Slack for writing items: a face less than this far behind the stored depth still claims the
// pixel, which also absorbs small rounding to float.
constexpr double kBias = 0.001;
constexpr double kFlat = 0.00001;

// The band of a marked edge on one scanline.
int BandWidth(const PointRecord* points, const ActiveEdge& edge, int start, int y, int xl, int xr, bool left) {
  const PointRecord& a = points[start];
  const PointRecord& b = points[start + 1];
  // The band widens with the edge's step: 3.4 gives 3 + 1 = 4 pixels. A flat edge's step is not
  // used and counts as 1, which gives 2.
  double slope = std::fabs(a.y - b.y) < kFlat ? 1.0 : edge.xStep;
  int w = std::abs(Trunc(slope)) + 1;
  if (w < 2) w = 2;
  if (left) {
    // Keeps the band short of the other end: xl 10, xr 12 and w 3 give 1. With xr 11 it becomes 0,
    // and the caller's strict comparison then bands nothing.
    if (static_cast<double>(xl) + w >= xr) w = xr - xl - 1;
  } else {
    if (xl >= static_cast<double>(xr) - w) w = xr - xl - 1;
  }
  if (std::fabs(y - a.y) <= 0.5 || std::fabs(y - b.y) <= 0.5) w = 1;
  return w;
}

}  // namespace

// Fills the outline row by row between pairs of edge crossings. Bit 0 of point i's flag marks the
// edge from i to i + 1, so the last point has to repeat the first. With `marks` false the depth is
// still written, but no item.
void CHALVShade::DepthPassPolygon(bool printer, std::int32_t entity, std::int32_t header, const PointRecord* p, int n,
                                  bool hidden, bool marks, bool grid, std::int32_t cellKey) {
  (void)printer;
  if (n < 2) return;
  const RenderRect& r = renderRect;
  double minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  if (hidden && grid) {
    maxX += 1.0;
    maxY += 1.0;
  }
  for (int i = 1; i < n; ++i) {
    if (hidden) {
      if (p[i].x < minX) minX = Trunc(p[i].x);
      if (p[i].x > maxX) maxX = Trunc(p[i].x + 1.0);
      if (p[i].y < minY) minY = Trunc(p[i].y);
      if (p[i].y > maxY) maxY = Trunc(p[i].y + 1.0);
    } else {
      minX = std::min(minX, p[i].x);
      maxX = std::max(maxX, p[i].x);
      minY = std::min(minY, p[i].y);
      maxY = std::max(maxY, p[i].y);
    }
  }
  if (r.bottom < minY || r.top > maxY || r.right < minX || r.left > maxX) return;
  minY = std::max(minY, static_cast<double>(r.top));
  maxY = std::min(maxY, static_cast<double>(r.bottom));
  if (!edges_.BuildEdgeTable(p, n)) {
    OutOfMemory();
    return;
  }
  const int y0 = Trunc(minY + 0.5);
  const int y1 = Trunc(maxY + 0.5);
  // Marked edges that run along a row have no crossings to band: the rows
  // within one pixel of them are banded instead.
  flatBands_.Clear();
  if (hidden && marks)
    for (int i = 0; i + 1 < n; ++i)
      if ((p[i].flag & 1) && std::fabs(p[i].y - p[i + 1].y) < kFlat &&
          !flatBands_.PushBack(FlatBand{std::min(p[i].x, p[i + 1].x), std::max(p[i].x, p[i + 1].x), p[i].y})) {
        OutOfMemory();
        return;
      }
  const auto inFlatBand = [&](int x, int y) {
    for (const FlatBand& b : flatBands_)
      if (std::fabs(y - b.y) <= 1.0 && x >= b.x0 - 1.0 && x <= b.x1 + 1.0) return true;
    return false;
  };
  edges_.BeginActiveEdges(p, n, y0, nullptr, false);
  const std::int32_t faceValue = grid ? cellKey : entity;
  for (int y = y0; y <= y1; ++y) {
    if (y >= r.top && y <= r.bottom) {
      float* row = depth.Row(y - r.top);
      const int count = edges_.ActiveCount();
      for (int i = 0; i + 1 < count; i += 2) {
        const ActiveEdge& L = edges_.Active(i);
        const ActiveEdge& R = edges_.Active(i + 1);
        int xl = Trunc(L.x);
        int xr = Trunc(R.x);
        if (!(xl <= r.right && xr >= r.left)) continue;
        const int startL = edges_.TableStart(L.edge);
        const int startR = edges_.TableStart(R.edge);
        const bool hiddenL = hidden && (p[startL].flag & 1);
        const bool hiddenR = hidden && (p[startR].flag & 1);
        // Both crossings fall in one column: a single pixel with the nearer depth, set to -3 only
        // if both edges are marked or a flat band covers it.
        if (xl == xr) {
          const double z = std::min(L.depth, R.depth);
          float& stored = row[xl - r.left];
          if (z < stored) stored = static_cast<float>(z);
          if (hidden && marks && stored > z - kBias)
            HiddenItemAt(xl, y) = (hiddenL && hiddenR) || inFlatBand(xl, y) ? -3 : faceValue;
          continue;
        }
        // The first pixel is the one at or right of the crossing: 3.2 starts at 4, 3.0 at 3. That
        // can pass the right border, hence the second test.
        if (xl != L.x) xl = Trunc(L.x + 1.0);
        if (!(xl <= r.right && xr >= r.left)) continue;
        const double s = (R.depth - L.depth) / (R.x - L.x);
        xl = std::max(xl, r.left);
        xr = std::min(xr, r.right);
        // Starts one pixel early because the loop adds s first. It is worked out after the clamp,
        // so a span cut at the left border begins at its true depth.
        double z = (xl - 1 - L.x) * s + L.depth;
        int wl = 0, wr = 0;
        if (hiddenL) wl = BandWidth(p, L, startL, y, xl, xr, true);
        if (hiddenR) wr = BandWidth(p, R, startR, y, xl, xr, false);
        for (int x = xl; x <= xr; ++x) {
          z += s;
          double zPixel = z;
          if (hidden && grid && x == xl && std::fabs(xl - L.x) <= 1.0) zPixel = L.depth;
          float& stored = row[x - r.left];
          if (zPixel < stored) stored = static_cast<float>(zPixel);
          if (!(hidden && marks && stored > zPixel - kBias)) continue;
          const bool band = (hiddenL && std::fabs(x - L.x) < wl) || (hiddenR && std::fabs(x - R.x) < wr) ||
                            (!flatBands_.empty() && inFlatBand(x, y));
          std::int32_t& cell = HiddenItemAt(x, y);
          // In a grid's band, -3 goes only onto a pixel still holding -1; another value is
          // replaced by the header's index, so the result depends on the order of the cells.
          if (!band) cell = faceValue;
          else if (!grid) cell = -3;
          else cell = cell == -1 ? -3 : header;
        }
      }
    }
    if (y < y1) edges_.NextActiveEdges(p, n, y + 1, nullptr, false);
  }
}

// In a selection-only print an unselected plane still fills the depth buffer, and so hides what is
// behind it, but it leaves no items.
void CHALVShade::DepthPassPlane(bool printer, std::int32_t entity) {
  const SceneEntity& e = scene_.Entity(entity);
  if (!e.drawable || e.pointCount < 2) return;
  DepthPassPolygon(printer, entity, entity, scene_.ViewPoints(entity), e.pointCount, hiddenLinePass,
                   PrintSelected(e, printer), false, 0);
}

void CHALVShade::DepthPassGrid(bool printer, std::int32_t header) {
  if (!scene_.Entity(header).drawable) return;
  const std::int32_t rows = scene_.GridRows(header);
  const int n = scene_.GridColumns(header);
  for (std::int32_t r = 2; r <= rows; ++r) {
    const std::int32_t row = header + r;
    const bool marks = PrintSelected(scene_.Entity(row), printer);
    const PointRecord* p = scene_.ViewPoints(row - 1);
    const PointRecord* q = scene_.ViewPoints(row);
    for (int c = 0; c <= n - 2; ++c) {
      // Counted before the test below, so a skipped cell uses up its key as well and the keys of
      // later cells do not shift.
      if (marks) ++faceKey;
      if (!scene_.RowHasPoint(row - 1, c + 1) || !scene_.RowHasPoint(row, c + 1)) continue;
      PointRecord cell[5] = {p[c], p[c + 1], q[c + 1], q[c], p[c]};
      // Bit 0 of a grid point marks the edge to the next column, bit 1 the edge to the previous
      // row. Each is moved to bit 0 of the corner where that edge starts on the way round the
      // cell.
      cell[0].flag = p[c].flag & 1;
      cell[1].flag = (q[c + 1].flag >> 1) & 1;
      cell[2].flag = q[c].flag & 1;
      cell[3].flag = (q[c].flag >> 1) & 1;
      cell[4].flag = cell[0].flag;
      DepthPassPolygon(printer, header, header, cell, 5, hiddenLinePass, marks, true, faceKey);
      if (outOfMemory_) return;
    }
  }
}

}  // namespace render
