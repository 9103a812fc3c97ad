#include "platform/draw/dcraster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace platform::raster {

namespace {

constexpr std::uint32_t kRgbMask = 0x00FFFFFFu;
constexpr std::uint32_t kAlphaOpaque = 0xFF000000u;

std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
  // b > 0
  std::int64_t q = a / b;
  if ((a % b != 0) && (a < 0)) --q;
  return q;
}

std::int64_t CeilDiv(std::int64_t a, std::int64_t b) { return -FloorDiv(-a, b); }

// The clip rectangles' common bounds.
IntRect ClipBounds(const Target& target) {
  IntRect box{0, 0, 0, 0};
  bool first = true;
  for (const IntRect& r : *target.clip) {
    if (r.IsEmpty()) continue;
    if (first) {
      box = r;
      first = false;
    } else {
      box.left = std::min(box.left, r.left);
      box.top = std::min(box.top, r.top);
      box.right = std::max(box.right, r.right);
      box.bottom = std::max(box.bottom, r.bottom);
    }
  }
  return box;
}

}  // namespace

std::uint32_t ApplyRop2(int rop, std::uint32_t p, std::uint32_t d) {
  std::uint32_t r = d;
  switch (rop) {
    case kR2Black: r = 0; break;
    case kR2NotMergePen: r = ~(p | d); break;
    case kR2MaskNotPen: r = ~p & d; break;
    case kR2NotCopyPen: r = ~p; break;
    case kR2MaskPenNot: r = p & ~d; break;
    case kR2Not: r = ~d; break;
    case kR2XorPen: r = p ^ d; break;
    case kR2NotMaskPen: r = ~(p & d); break;
    case kR2MaskPen: r = p & d; break;
    case kR2NotXorPen: r = ~(p ^ d); break;
    case kR2Nop: r = d; break;
    case kR2MergeNotPen: r = ~p | d; break;
    case kR2CopyPen: r = p; break;
    case kR2MergePenNot: r = p | ~d; break;
    case kR2MergePen: r = p | d; break;
    case kR2White: r = 0xFFFFFFFFu; break;
    default: break;
  }
  return r & kRgbMask;
}

std::uint32_t ApplyRop3(std::uint32_t rop, std::uint32_t pat, std::uint32_t src, std::uint32_t dst) {
  const std::uint32_t index = (rop >> 16) & 0xFF;
  // Each bit k of the index byte is the result for pattern bit (k & 4),
  // source bit (k & 2) and destination bit (k & 1).
  std::uint32_t r = 0;
  for (int k = 0; k < 8; ++k) {
    if (((index >> k) & 1u) == 0) continue;
    r |= ((k & 4) ? pat : ~pat) & ((k & 2) ? src : ~src) & ((k & 1) ? dst : ~dst);
  }
  return r & kRgbMask;
}

void PaintSpan(const Target& target, int y, int x0, int x1) {
  if (x1 <= x0 || target.image == nullptr) return;
  for (const IntRect& r : *target.clip) {
    if (y < r.top || y >= r.bottom) continue;
    const int a = std::max(x0, r.left);
    const int b = std::min(x1, r.right);
    if (a >= b) continue;
    auto* line = target.image->Row(y);
    if (target.rop == kR2CopyPen) {
      std::fill(line + a, line + b, kAlphaOpaque | target.rgb);
    } else {
      for (int x = a; x < b; ++x) line[x] = kAlphaOpaque | ApplyRop2(target.rop, target.rgb, line[x] & kRgbMask);
    }
  }
}

void PaintPixel(const Target& target, int x, int y) { PaintSpan(target, y, x, x + 1); }

void SpanSet::Add(int y, int x0, int x1) {
  if (x1 > x0) rows_[y].emplace_back(x0, x1);
}

void SpanSet::Paint(const Target& target) const {
  for (const auto& [y, spans] : rows_) {
    std::vector<std::pair<int, int>> sorted = spans;
    std::sort(sorted.begin(), sorted.end());
    // Merge overlapping spans so that each pixel is written once.
    int curA = sorted.front().first;
    int curB = sorted.front().second;
    for (std::size_t i = 1; i < sorted.size(); ++i) {
      if (sorted[i].first <= curB) {
        curB = std::max(curB, sorted[i].second);
      } else {
        PaintSpan(target, y, curA, curB);
        curA = sorted[i].first;
        curB = sorted[i].second;
      }
    }
    PaintSpan(target, y, curA, curB);
  }
}

ThinLines::ThinLines(const Target& target) : target_(target) {
  const IntRect box = ClipBounds(target);
  if (box.IsEmpty() || target.image == nullptr || target.image->IsNull()) return;
  Image& image = *target.image;
  box_ = box;
  bounds_ = IntRect{std::max(box.left, 0), std::max(box.top, 0), std::min(box.right, image.Width()),
                    std::min(box.bottom, image.Height())};
  bits_ = image.Bits();
  stride_ = static_cast<std::int64_t>(image.Stride());
  oneRect_ = target.clip->size() == 1;
  copy_ = target.rop == kR2CopyPen;
  pixel_ = kAlphaOpaque | target.rgb;
  drawable_ = true;
}

void ThinLines::Draw(IntPoint a, IntPoint b) const {
  if (!drawable_) return;
  const std::int64_t dx = static_cast<std::int64_t>(b.x) - a.x;
  const std::int64_t dy = static_cast<std::int64_t>(b.y) - a.y;
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const std::int64_t n = xMajor ? std::llabs(dx) : std::llabs(dy);
  if (n == 0) return;
  const std::int64_t minorDelta = xMajor ? std::llabs(dy) : std::llabs(dx);
  const int majorStep = (xMajor ? dx : dy) > 0 ? 1 : -1;
  const int minorStep = (xMajor ? dy : dx) > 0 ? 1 : -1;
  const std::int64_t majorStart = xMajor ? a.x : a.y;
  const std::int64_t minorStart = xMajor ? a.y : a.x;

  // Only the steps whose major coordinate can lie inside the clip bounds
  // within the image (no pixel outside them is painted).
  const std::int64_t lo = xMajor ? bounds_.left : bounds_.top;
  const std::int64_t hi = (xMajor ? bounds_.right : bounds_.bottom) - 1;
  std::int64_t iFirst = 0;
  std::int64_t iLast = n - 1;
  if (majorStep > 0) {
    iFirst = std::max<std::int64_t>(iFirst, lo - majorStart);
    iLast = std::min<std::int64_t>(iLast, hi - majorStart);
  } else {
    iFirst = std::max<std::int64_t>(iFirst, majorStart - hi);
    iLast = std::min<std::int64_t>(iLast, majorStart - lo);
  }
  if (iFirst > iLast) return;

  // The minor offset of step i is i * minorDelta / n rounded to nearest,
  // halves away from the start point: (2 i minorDelta + n) / 2n, kept as a
  // running quotient and remainder (2 minorDelta <= 2n, so one carry). A
  // line that starts inside needs no division: n / 2n is 0 remainder n.
  const std::int64_t twoN = 2 * n;
  const std::int64_t twoDelta = 2 * minorDelta;
  std::int64_t q = 0;
  std::int64_t rem = n;
  if (iFirst != 0) {
    const std::int64_t start = 2 * iFirst * minorDelta + n;
    q = start / twoN;
    rem = start % twoN;
  }
  std::int64_t major = majorStart + iFirst * majorStep;

  // The minor coordinate runs from the start's to the end's: when the
  // bounds of a one-piece clip region hold both, they hold every pixel of
  // the steps drawn, which are then written without a test each.
  const std::int64_t minorLo = xMajor ? bounds_.top : bounds_.left;
  const std::int64_t minorHi = (xMajor ? bounds_.bottom : bounds_.right) - 1;
  const std::int64_t minorEnd = xMajor ? b.y : b.x;
  if (oneRect_ && std::min(minorStart, minorEnd) >= minorLo && std::max(minorStart, minorEnd) <= minorHi) {
    const std::int64_t minorFirst = minorStart + q * minorStep;
    const std::int64_t x = xMajor ? major : minorFirst;
    const std::int64_t y = xMajor ? minorFirst : major;
    std::uint32_t* p = bits_ + y * stride_ + x;
    const std::int64_t majorStride = xMajor ? majorStep : majorStep * stride_;
    const std::int64_t minorStride = xMajor ? minorStep * stride_ : minorStep;
    std::int64_t left = iLast - iFirst + 1;
    if (copy_ && xMajor) {
      // Runs of one row: the steps up to the next carry of the minor offset.
      while (left > 0) {
        const std::int64_t run = twoDelta == 0 ? left : std::min(left, (twoN - rem + twoDelta - 1) / twoDelta);
        if (majorStep > 0)
          std::fill(p, p + run, pixel_);
        else
          std::fill(p - run + 1, p + 1, pixel_);
        p += run * majorStep;
        left -= run;
        rem += run * twoDelta;
        if (rem >= twoN) {
          rem -= twoN;
          p += minorStride;
        }
      }
      return;
    }
    for (; left > 0; --left) {
      *p = copy_ ? pixel_ : kAlphaOpaque | ApplyRop2(target_.rop, target_.rgb, *p & kRgbMask);
      p += majorStride;
      rem += twoDelta;
      if (rem >= twoN) {
        rem -= twoN;
        p += minorStride;
      }
    }
    return;
  }

  // Otherwise each pixel is tested against the bounds and the rectangles.
  auto put = [&](std::int64_t x, std::int64_t y) {
    if (x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom) return;
    if (!oneRect_) {
      bool inside = false;
      for (const IntRect& r : *target_.clip) inside = inside || r.Contains(static_cast<int>(x), static_cast<int>(y));
      if (!inside) return;
    }
    std::uint32_t* p = bits_ + y * stride_ + x;
    *p = copy_ ? pixel_ : kAlphaOpaque | ApplyRop2(target_.rop, target_.rgb, *p & kRgbMask);
  };

  for (std::int64_t i = iFirst; i <= iLast; ++i) {
    const std::int64_t minor = minorStart + q * minorStep;
    if (xMajor)
      put(major, minor);
    else
      put(minor, major);
    major += majorStep;
    rem += twoDelta;
    if (rem >= twoN) {
      rem -= twoN;
      ++q;
    }
  }
}

void DrawThinLine(const Target& target, IntPoint a, IntPoint b) { ThinLines(target).Draw(a, b); }

namespace {

// x interval [lo, hi] where coef * x + c lies in [minV, maxV], for the row.
bool LinearRange(double coef, double c, double minV, double maxV, double* lo, double* hi) {
  if (coef == 0.0) {
    if (c < minV || c > maxV) return false;
    *lo = -1e300;
    *hi = 1e300;
    return true;
  }
  double a = (minV - c) / coef;
  double b = (maxV - c) / coef;
  if (a > b) std::swap(a, b);
  *lo = a;
  *hi = b;
  return true;
}

}  // namespace

void AddWideSegment(SpanSet* spans, IntPoint a, IntPoint b, int width, int rowMin, int rowMax) {
  const double r = width / 2.0;
  const double eps = 1e-9;
  const double ax = a.x, ay = a.y, bx = b.x, by = b.y;
  const double dx = bx - ax, dy = by - ay;
  const double len2 = dx * dx + dy * dy;
  const double len = std::sqrt(len2);
  const int yTop = std::max<int>(rowMin, static_cast<int>(std::floor(std::min(ay, by) - r)));
  const int yBottom = std::min<int>(rowMax - 1, static_cast<int>(std::ceil(std::max(ay, by) + r)));
  for (int y = yTop; y <= yBottom; ++y) {
    double lo = 1e300, hi = -1e300;
    // The end discs.
    for (const auto& [cx, cy] : {std::pair{ax, ay}, std::pair{bx, by}}) {
      const double h2 = r * r - (y - cy) * (y - cy);
      if (h2 < -eps) continue;
      const double h = std::sqrt(std::max(0.0, h2));
      lo = std::min(lo, cx - h);
      hi = std::max(hi, cx + h);
    }
    // The band between them.
    if (len2 > 0.0) {
      double l1, h1, l2, h2;
      const double ry = y - ay;
      // Distance across: (x - ax) * dy - ry * dx within +-r * len.
      const bool across = LinearRange(dy, -ax * dy - ry * dx, -r * len, r * len, &l1, &h1);
      // Position along: (x - ax) * dx + ry * dy within [0, len2].
      const bool along = LinearRange(dx, -ax * dx + ry * dy, 0.0, len2, &l2, &h2);
      if (across && along) {
        const double l = std::max(l1, l2), h = std::min(h1, h2);
        if (l <= h) {
          lo = std::min(lo, l);
          hi = std::max(hi, h);
        }
      }
    }
    if (lo > hi) continue;
    const int x0 = static_cast<int>(std::ceil(lo - eps));
    const int x1 = static_cast<int>(std::floor(hi + eps)) + 1;
    spans->Add(y, x0, x1);
  }
}

void FillPolygons(const Target& target, const IntPoint* points, const int* counts, int polygonCount,
                  int fillMode) {
  struct Edge {
    std::int64_t x0, y0, x1, y1;
    int dir;  // +1 downwards as given, -1 upwards
  };
  // Kept from call to call: a text fills one polygon per glyph.
  thread_local std::vector<Edge> edges;
  thread_local std::vector<std::size_t> active;
  thread_local std::vector<std::pair<std::int64_t, int>> crossings;
  edges.clear();
  std::int64_t top = INT64_MAX, bottom = INT64_MIN;
  const IntPoint* p = points;
  for (int k = 0; k < polygonCount; ++k) {
    const int n = counts[k];
    for (int i = 0; i < n && n >= 2; ++i) {
      IntPoint u = p[i];
      IntPoint v = p[(i + 1) % n];
      if (u.y == v.y) continue;
      int dir = 1;
      if (u.y > v.y) {
        std::swap(u, v);
        dir = -1;
      }
      edges.push_back(Edge{u.x, u.y, v.x, v.y, dir});
      top = std::min<std::int64_t>(top, u.y);
      bottom = std::max<std::int64_t>(bottom, v.y);
    }
    p += std::max(n, 0);
  }
  if (edges.empty()) return;
  const IntRect box = ClipBounds(target);
  if (box.IsEmpty()) return;
  const std::int64_t rowFirst = std::max<std::int64_t>(top, box.top);
  const std::int64_t rowEnd = std::min<std::int64_t>(bottom, box.bottom);
  if (rowFirst >= rowEnd) return;
  // An edge crosses the centres of the rows [y0, y1): the edges are taken
  // in as the rows reach their tops and dropped past their bottoms. The
  // crossings of a row are sorted, so the order of the active edges does
  // not matter.
  std::sort(edges.begin(), edges.end(), [](const Edge& a, const Edge& b) { return a.y0 < b.y0; });
  active.clear();
  std::size_t next = 0;
  for (std::int64_t row = rowFirst; row < rowEnd; ++row) {
    for (; next < edges.size() && edges[next].y0 <= row; ++next)
      if (edges[next].y1 > row) active.push_back(next);
    crossings.clear();
    const std::int64_t yc2 = 2 * row + 1;  // twice the pixel centre's y
    std::size_t kept = 0;
    for (const std::size_t index : active) {
      const Edge& e = edges[index];
      if (e.y1 <= row) continue;
      active[kept++] = index;
      const std::int64_t ddy = e.y1 - e.y0;
      const std::int64_t num = 2 * e.x0 * ddy + (yc2 - 2 * e.y0) * (e.x1 - e.x0);
      const std::int64_t den = 2 * ddy;  // crossing x = num / den
      // First pixel whose centre is at or right of the crossing.
      crossings.emplace_back(CeilDiv(2 * num - den, 2 * den), e.dir);
    }
    active.resize(kept);
    std::sort(crossings.begin(), crossings.end());
    int winding = 0;
    for (std::size_t i = 0; i < crossings.size(); ++i) {
      winding += crossings[i].second;
      const bool inside = fillMode == kWinding ? winding != 0 : (i % 2) == 0;
      if (inside && i + 1 < crossings.size()) {
        const std::int64_t x0 = std::max<std::int64_t>(crossings[i].first, box.left);
        const std::int64_t x1 = std::min<std::int64_t>(crossings[i + 1].first, box.right);
        if (x0 < x1) PaintSpan(target, static_cast<int>(row), static_cast<int>(x0), static_cast<int>(x1));
      }
    }
  }
}

}  // namespace platform::raster
