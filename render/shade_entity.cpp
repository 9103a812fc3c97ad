// Single entities against a view's stored depth buffers, as the views draw
// them in shading mode and the animation draws the selection: the buffers'
// fill by the depth pass, surfaces shaded into an image of their own
// rectangle and laid over the view's picture (white transparent), and
// lines walked pixel by pixel against the stored depths, each visible
// stretch drawn as one line.

#include <algorithm>
#include <cmath>

#include "render/saturate.h"
#include "render/shade.h"

namespace render {

namespace {

constexpr double kFlat = 0.00001;
constexpr double kExact = 0.0001;
// Depth taken off a line before the test, so that a line lying in its own surface is not hidden by
// it. The outline helpers use this value for both walks; kSteepBias serves only the steep walk's
// own depths.
constexpr double kShallowBias = 0.05;
constexpr double kSteepBias = 0.001;

int Nearest(double v) { return Trunc(v + 0.5); }

}  // namespace

PixelRect ImageBufferRect(double minX, double minY, double maxX, double maxY) {
  return PixelRect{Trunc(minX - 1.01), Trunc(minY - 1.01), Trunc(maxX + 1.01), Trunc(maxY + 1.01)};
}

// ---- The buffers ---------------------------------------------------------------------------

bool CHALVShade::FillZBuffer(DepthBuffer& buffer, const PixelRect& rect, int selection) {
  if (rect.Width() <= 0 || rect.Height() <= 0) {
    buffer.Free();
    return true;
  }
  // A buffer of the same size is kept (played frames fill it again and
  // again); another size is made anew.
  DepthBuffer own;
  if (buffer.IsValid() && buffer.Width() == rect.Width() && buffer.Height() == rect.Height()) own.Swap(buffer);
  // Freed before anything can fail, so each failing return below leaves the caller an empty
  // buffer.
  buffer.Free();
  if (!ProjectScene()) return false;
  if (!own.IsValid() && !own.Allocate(rect.Width(), rect.Height())) return false;
  own.Fill(kNoDepth);
  // The depth pass writes to the members depth and renderRect, so the buffer is lent to the run
  // for the fill and swapped back afterwards.
  depth.Swap(own);
  const RenderRect kept = renderRect;
  const bool hidden = hiddenLinePass;
  renderRect = RenderRect{rect.left, rect.right, rect.top, rect.bottom};
  // With the flag off the pass writes depths only and does not touch the item buffer.
  hiddenLinePass = false;
  for (std::int32_t k = 0; k < scene_.Count() && !outOfMemory_; ++k) {
    const SceneEntity& e = scene_.Entity(k);
    if (!Visible(e)) continue;
    const bool selected = (e.mark & kMarkSelectedBit) != 0;
    // A selection of 0 takes every visible surface, 1 leaves out the selected ones, and 2 takes
    // only those.
    if ((selection == 1 && selected) || (selection == 2 && !selected)) continue;
    if (e.type == kTypePlane) DepthPassPlane(false, k);
    if (e.type == kTypeGridHeader) DepthPassGrid(false, k);
  }
  renderRect = kept;
  hiddenLinePass = hidden;
  depth.Swap(own);
  if (outOfMemory_) return false;
  buffer.Swap(own);
  return true;
}

bool CHALVShade::FillBackgroundZBuffer(ViewDepthBuffers& buffers, const PixelRect& client, bool leaveOutSelection) {
  buffers.backgroundLeft = client.left;
  buffers.backgroundTop = client.top;
  return FillZBuffer(buffers.background, client, leaveOutSelection ? 1 : 0);
}

bool CHALVShade::FillImageZBuffer(ViewDepthBuffers& buffers, const PixelRect& rect) {
  buffers.imageLeft = rect.left;
  buffers.imageTop = rect.top;
  return FillZBuffer(buffers.image, rect, 2);
}

// ---- The frame of a single entity ----------------------------------------------------------

bool CHALVShade::BeginEntityDrawing(const platform::DeviceContext& device) {
  // Cleared first: after a failed start DrawSurfaceEntityShaded finds the flag false and draws
  // nothing.
  entityReady_ = false;
  if (!ProjectScene()) return false;
  if (!PrepareLights() || !PrepareSurfaceColours(false)) return false;
  PrepareDeviceColours(device);
  intensityDivisor = kScreenIntensityDivisor;
  intensity.Fill(intensityDivisor);
  gouraud = settings_.shadeMethod != 2;
  ResetNeighbourLinks();
  // The links of the whole scene, found once for every entity drawn.
  if (settings_.shadeMethod != 0 && settings_.smoothingLinks && !FindNeighbourSurfaces(1)) return false;
  entityReady_ = true;
  return true;
}

// Takes the view's image rectangle in an animation that has one, else the extent of the entity's
// points, which for a grid are gathered from its rows. *rect is written only on success.
bool CHALVShade::EntityRect(const ViewDepthBuffers& buffers, std::int32_t entity, bool animation,
                            PixelRect* rect) const {
  if (!buffers.HasBackground() || entity < 0 || entity >= scene_.Count()) return false;
  const SceneEntity& e = scene_.Entity(entity);
  if (!e.drawable) return false;
  PixelRect r;
  if (animation && buffers.HasImage()) {
    r = buffers.ImageRect();
  } else {
    // Inverted limits: an entity without points leaves x0 above x1 and is turned away below.
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    const auto take = [&](std::int32_t k) {
      const SceneEntity& owner = scene_.Entity(k);
      const PointRecord* p = scene_.ViewPoints(k);
      for (std::int32_t i = 0; p && i < owner.pointCount; ++i) {
        x0 = std::min(x0, p[i].x), x1 = std::max(x1, p[i].x);
        y0 = std::min(y0, p[i].y), y1 = std::max(y1, p[i].y);
      }
    };
    if (e.type == kTypeGridHeader) {
      for (std::int32_t row = 1; row <= scene_.GridRows(entity); ++row) take(entity + row);
    } else {
      take(entity);
    }
    if (x0 > x1) return false;
    r = PixelRect{Trunc(x0), Trunc(y0), Trunc(x1), Trunc(y1)};
  }
  const PixelRect b = buffers.BackgroundRect();
  if (r.right < b.left || r.left > b.right || r.bottom < b.top || r.top > b.bottom) return false;
  r.left = std::max(r.left, b.left);
  r.top = std::max(r.top, b.top);
  r.right = std::min(r.right, b.right);
  r.bottom = std::min(r.bottom, b.bottom);
  *rect = r;
  return true;
}

// Shades the entity into a white image of its own rectangle, then copies the pixels that are not
// white. BeginEntityDrawing must have succeeded first, or nothing is drawn. True also covers the
// cases with nothing to draw.
bool CHALVShade::DrawSurfaceEntityShaded(EntityTarget& target, const ViewDepthBuffers& buffers, std::int32_t entity,
                                         bool animation) {
  target.drawn = PixelRect{};
  if (!entityReady_ || (!target.picture && !target.dc)) return true;
  const SceneEntity& e = scene_.Entity(entity);
  if ((e.type != kTypePlane && e.type != kTypeGridHeader) || !Visible(e)) return true;
  PixelRect rect;
  if (!EntityRect(buffers, entity, animation, &rect)) return true;
  renderRect = RenderRect{rect.left, rect.right, rect.top, rect.bottom};
  origin = platform::IntPoint{rect.left, rect.top};
  colourer.printing = false;
  colourer.left = rect.left;
  colourer.right = rect.right;
  colourer.top = rect.top;
  colourer.bottom = rect.bottom;
  if (!image.Allocate(rect.Width(), rect.Height()) || !PrepareDither()) {
    image.Free();
    OutOfMemory(kMsgNoBitmapBuffer);
    return false;
  }
  image.Fill(0xFFFFFF);
  // Nothing is captured: the image starts white, its transparent colour.
  firstPixel = false;
  background[0] = background[1] = background[2] = 255;
  // From here TestDepth reads the view's stored depths instead of the run's own buffer. The
  // pointer leads to the caller's buffers, so it is cleared once shading is done.
  viewDepth_ = &buffers;
  animation_ = animation;
  currentColour = e.shadeColour;
  if (e.type == kTypePlane) ShadePlane(false, entity);
  else ShadeGrid(false, entity);
  viewDepth_ = nullptr;

  // The image over the picture (or the device): every pixel but white.
  platform::Image* picture = target.picture;
  bool any = false;
  PixelRect drawn{rect.right, rect.bottom, rect.left, rect.top};
  for (int y = 0; y < rect.Height(); ++y) {
    const int py = rect.top + y - target.origin.y;
    if (picture && (py < 0 || py >= picture->Height())) continue;
    for (int x = 0; x < rect.Width(); ++x) {
      const std::uint8_t* p = image.PixelAt(x, y);
      if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
      const int px = rect.left + x - target.origin.x;
      if (picture) {
        if (px < 0 || px >= picture->Width()) continue;
        // The image holds blue, green, red: bytes 10, 20, 30 become 0x1E140A, with the opaque bits
        // added.
        picture->SetPixel(px, py, platform::kOpaquePixel | static_cast<std::uint32_t>(p[2]) << 16 |
                                      static_cast<std::uint32_t>(p[1]) << 8 | p[0]);
      } else {
        target.dc->SetPixelV(px, py, platform::Rgb(p[2], p[1], p[0]));
      }
      any = true;
      drawn.left = std::min(drawn.left, rect.left + x), drawn.right = std::max(drawn.right, rect.left + x);
      drawn.top = std::min(drawn.top, rect.top + y), drawn.bottom = std::max(drawn.bottom, rect.top + y);
    }
  }
  if (any) target.drawn = drawn;
  image.Free();
  return !outOfMemory_;
}

// ---- Depth-tested lines --------------------------------------------------------------------

int CHALVShade::RowRunDepth(const PointRecord* p, int n, int i, int y, int x, double* depth) const {
  // Gives the depth at column x on edge i, which runs along row y. Neighbouring points on the same
  // row belong to one run, so d and e walk outwards to the first points off the row, and the depth
  // is interpolated between the run's two ends. In a rectangle of 5 points with edge 0 on the row,
  // d stops at 2 and e at 3, so the ends are points 1 and 4. The result is 0 when a walk comes
  // back round to the edge.
  if (n < 2) return 0;
  int d = i + 2 >= n ? 0 : i + 2;
  while (std::fabs(p[d].y - y) <= kFlat) {
    d = d + 1 >= n ? 0 : d + 1;
    if (d == i) return 0;
  }
  int e = i - 1 < 0 ? n - 1 : i - 1;
  while (std::fabs(p[e].y - y) <= kFlat) {
    e = e - 1 < 0 ? n - 1 : e - 1;
    if (e == i + 1) return 0;
  }
  const PointRecord& q = p[e + 1 >= n ? 0 : e + 1];
  const PointRecord& r = p[d == 0 ? n - 1 : d - 1];
  const double w = r.x - q.x;
  *depth = (std::fabs(w) > kFlat ? q.z + (x - q.x) * (r.z - q.z) / w : std::max(q.z, r.z)) - kShallowBias;
  return 1;
}

namespace {

// x and depth of edge j of the outline at position v along y.
void EdgeAt(const PointRecord* p, int j, double v, double* x, double* z) {
  const PointRecord& a = p[j];
  const PointRecord& b = p[j + 1];
  // Both callers list only edges at least kFlat high, so the divisor is not zero. A v beyond the
  // edge's ends extends its line, which the row trials in OutlineDepthAtColumn can ask for.
  const double f = (v - a.y) / (b.y - a.y);
  *x = a.x + (b.x - a.x) * f;
  *z = a.z + (b.z - a.z) * f;
}

}  // namespace

// For an outline point at column x and fractional height *yy, finds a whole row where the face
// covers that column and gives the depth there; *yy becomes that row. The result is 0 when no row
// fits, and the caller then skips the pixel.
int CHALVShade::OutlineDepthAtColumn(const PointRecord* p, int n, double* yy, int x, double* depth) {
  // The crossings of the position, sorted by x.
  crossingList_.Clear();
  for (int j = 0; j + 1 < n; ++j) {
    if (std::fabs(p[j].y - p[j + 1].y) < kFlat) continue;
    const double lo = std::min(p[j].y, p[j + 1].y), hi = std::max(p[j].y, p[j + 1].y);
    // The lower end counts and the upper does not, so a corner shared by edges from 2 to 5 and
    // from 5 to 9 gives one crossing at 5.
    if (*yy < lo || *yy >= hi) continue;
    Crossing c{};
    c.edge = j;
    EdgeAt(p, j, *yy, &c.x, &c.z);
    if (!crossingList_.PushBack(c)) return 0;
    for (std::size_t k = crossingList_.size() - 1; k > 0 && crossingList_[k - 1].x > crossingList_[k].x; --k)
      std::swap(crossingList_[k - 1], crossingList_[k]);
  }
  const int count = static_cast<int>(crossingList_.size());
  if (count >= n) return 0;
  int k = 0;
  for (; k + 1 < count; k += 2)
    if (std::fabs(crossingList_[static_cast<std::size_t>(k)].x - x) <= kFlat ||
        std::fabs(crossingList_[static_cast<std::size_t>(k) + 1].x - x) <= kFlat)
      break;
  if (k + 1 >= count) return 0;
  const int m = crossingList_[static_cast<std::size_t>(k)].edge, o = crossingList_[static_cast<std::size_t>(k) + 1].edge;
  // The truncated, nearest and next rows: 7.3 tries 7, 7, 8 and 7.6 tries 7, 8, 9, unless the
  // render rectangle cuts them.
  const int rows[3] = {std::max(Trunc(*yy), renderRect.top), std::min(Nearest(*yy), renderRect.bottom),
                       std::min(Trunc(*yy + 1.5), renderRect.bottom)};
  for (const int v : rows) {
    double xm, zm, xo, zo;
    EdgeAt(p, m, v, &xm, &zm);
    EdgeAt(p, o, v, &xo, &zo);
    // The column has to lie between the same two edges on the tried row; otherwise the depth would
    // come from outside the face.
    if (!(xm <= x && x <= xo)) continue;
    *depth = (std::fabs(xo - xm) > kFlat ? zm + (x - xm) * (zo - zm) / (xo - xm) : std::max(zm, zo)) - kShallowBias;
    *yy = v;
    return 1;
  }
  return 0;
}

// The counterpart for steep edges: the row is already whole, and *xx is moved to a whole column
// near the crossing.
int CHALVShade::OutlineDepthAtRow(const PointRecord* p, int n, int y, double* xx, double* depth) {
  crossingList_.Clear();
  for (int j = 0; j + 1 < n; ++j) {
    if (std::fabs(p[j].y - p[j + 1].y) < kFlat) continue;
    const double lo = std::min(p[j].y, p[j + 1].y), hi = std::max(p[j].y, p[j + 1].y);
    if (y < lo || y >= hi) continue;
    Crossing c{};
    c.edge = j;
    EdgeAt(p, j, y, &c.x, &c.z);
    if (!crossingList_.PushBack(c)) return 0;
    for (std::size_t k = crossingList_.size() - 1; k > 0 && crossingList_[k - 1].x > crossingList_[k].x; --k)
      std::swap(crossingList_[k - 1], crossingList_[k]);
  }
  const int count = static_cast<int>(crossingList_.size());
  if (count >= n) return 0;
  int k = 0;
  for (; k + 1 < count; k += 2)
    if (std::fabs(crossingList_[static_cast<std::size_t>(k)].x - *xx) <= kFlat ||
        std::fabs(crossingList_[static_cast<std::size_t>(k) + 1].x - *xx) <= kFlat)
      break;
  if (k + 1 >= count) return 0;
  const Crossing& a = crossingList_[static_cast<std::size_t>(k)];
  const Crossing& b = crossingList_[static_cast<std::size_t>(k) + 1];
  if (b.x - a.x < 0.5) return 0;
  int c = Nearest(*xx);
  // Looks for a column inside the span: from 4.4 to 9 at 4.4, the nearest, 4, is outside, so 5 is
  // taken. At a right end of 8.6 both tries give 9 and fail, which leaves 8.
  if (!(c >= a.x && c <= b.x)) c = Trunc(*xx + 1) >= a.x && Trunc(*xx + 1) <= b.x ? Trunc(*xx + 1) : Trunc(*xx);
  c = std::clamp(c, renderRect.left, renderRect.right);
  *xx = c;
  *depth = (b.x - a.x > kFlat ? a.z + (c - a.x) * (b.z - a.z) / (b.x - a.x) : std::max(a.z, b.z)) - kShallowBias;
  return 1;
}

// One segment P-Q walked along its major axis against the stored depths;
// `outline` (n points) gives the depths off the exact pixels of an outline
// edge, null for a line entity (whose points are whole already).
void CHALVShade::DrawDepthSegment(const PointRecord& P, const PointRecord& Q, const PointRecord* outline, int n,
                                  int edge, bool curve) {
  const RenderRect& r = renderRect;
  if ((P.y > r.bottom && Q.y > r.bottom) || (P.y < r.top && Q.y < r.top) || (P.x > r.right && Q.x > r.right) ||
      (P.x < r.left && Q.x < r.left))
    return;
  double dx = Q.x - P.x, dy = Q.y - P.y;
  if (curve) {
    dx = Trunc(dx), dy = Trunc(dy);
    if (dx == 0 && dy == 0) return;
  } else if (std::fabs(dx) < kFlat && std::fabs(dy) < kFlat) {
    return;
  }
  const platform::IntPoint o = lineOrigin_;
  bool open = false;
  int sx = 0, sy = 0;
  const auto visible = [&](int x, int y, double z) { return z <= static_cast<double>(TestDepth(x, y)); };
  const auto openAt = [&](int x, int y) {
    open = true;
    sx = x, sy = y;
    lineDc_->MoveTo(sx - o.x, sy - o.y);
  };
  // (hx, hy) decides whether the stretch is long enough, and (ex, ey) is where the line goes. A
  // stretch opened at column 5 and closed at 6 on the same row is dropped.
  const auto closeTo = [&](int hx, int hy, int ex, int ey) {
    if (std::abs(hx - sx) > 1 || std::abs(hy - sy) > 1) lineDc_->LineTo(ex - o.x, ey - o.y);
    open = false;
  };

  const bool horizontal = !curve && std::fabs(dy) < kFlat;
  // The walk follows the axis with the larger whole extent. Ties go to the steep walk, so 7.9 by
  // 7.2 (7 and 7) steps along y.
  const bool shallow = horizontal || std::abs(Trunc(dx)) > std::abs(Trunc(dy));
  if (shallow) {
    const double s = horizontal ? 0.0 : dy / dx, t = horizontal ? 0.0 : (Q.z - P.z) / dx;
    int a = Nearest(P.x), b = Nearest(Q.x);
    const PointRecord* from = &P;
    int first = a, last = b;
    if (curve) {
      if (a > b) {
        std::swap(a, b);
        from = &Q;
      }
      first = a, last = b;
    } else if (a < b) {
      // An outline edge is walked only over whole columns between its ends: 3.4 to 8.6 first
      // rounds to 3 and 9, then draws in to 4 and 8.
      if (a < P.x) ++a;
      if (b > Q.x) --b;
      first = std::max(a, r.left), last = std::min(b, r.right);
    } else {
      if (a > P.x) --a;
      if (b < Q.x) ++b;
      first = std::max(b, r.left), last = std::min(a, r.right);
      from = &Q;
    }
    if (curve) {
      first = std::max(first, r.left);
      last = std::min(last, r.right);
    }
    const int row = Nearest(P.y);
    // One step before the first column, because the loop adds the step before using it. Here first
    // is already cut to the rectangle, so a clipped line keeps its place.
    double y = from->y + (first - 1 - from->x) * s;
    double z = from->z + (first - 1 - from->x) * t - kShallowBias;
    int x = first;
    for (; x <= last; ++x) {
      int pr = row;
      double depthValue = 0;
      int testRow = row;
      if (horizontal) {
        // A pixel without a depth is passed over without closing an open stretch, so the line runs
        // on across it.
        if (RowRunDepth(outline, n, edge, row, x, &depthValue) == 0) continue;
      } else {
        y += s;
        z += t;
        pr = Nearest(y);
        // The row moves one way only: before the rectangle it may still enter, but beyond the far
        // side it cannot return, so the walk ends.
        if (s > 0 ? pr < r.top : pr > r.bottom) continue;
        if (s > 0 ? pr > r.bottom : pr < r.top) break;
        depthValue = z;
        testRow = pr;
        // The stored depths belong to whole pixels, so away from them the face's depth at a nearby
        // whole row is compared instead of the depth on the edge.
        if (outline && std::fabs(y - pr) > kExact) {
          double yy = y;
          if (OutlineDepthAtColumn(outline, n, &yy, x, &depthValue) == 0) continue;
          testRow = Trunc(yy);
        }
      }
      const bool seen = visible(x, testRow, depthValue);
      if (seen && !open) {
        // A stretch visible from the first column starts at the edge's rounded corner, not at the
        // first walked pixel, so that edges meet there.
        if (x == first && outline) openAt(Nearest(from->x), Nearest(from->y));
        else openAt(x, pr);
      } else if (!seen && open) {
        // Here x is the first hidden column and the line goes to one beyond it; after the loop x
        // already stands past the last tested column.
        closeTo(x, pr, x + 1, horizontal ? row : Nearest(y + s));
      }
    }
    if (open) closeTo(x, horizontal ? row : Nearest(y + s), x, horizontal ? row : Nearest(y + s));
    return;
  }
  // Steep: the same along y.
  const double s = dx / dy, t = (Q.z - P.z) / dy;
  int a = Nearest(P.y), b = Nearest(Q.y);
  const PointRecord* from = &P;
  int first = a, last = b;
  if (curve) {
    if (a > b) {
      std::swap(a, b);
      from = &Q;
    }
    first = std::max(a, r.top), last = std::min(b, r.bottom);
  } else if (a < b) {
    if (a < P.y) ++a;
    if (b > Q.y) --b;
    first = std::max(a, r.top), last = std::min(b, r.bottom);
  } else {
    if (a > P.y) --a;
    if (b < Q.y) ++b;
    first = std::max(b, r.top), last = std::min(a, r.bottom);
    from = &Q;
  }
  double x = from->x + (first - 1 - from->y) * s;
  // The steep walk also starts one step early, here along y, and its row range is already cut to
  // the rectangle.
  double z = from->z + (first - 1 - from->y) * t - kSteepBias;
  int y = first;
  for (; y <= last; ++y) {
    x += s;
    z += t;
    const int c = Nearest(x);
    if (s >= 0 ? c < r.left : c > r.right) continue;
    if (s >= 0 ? c > r.right : c < r.left) break;
    double depthValue = z;
    int testColumn = c;
    if (outline && std::fabs(x - c) > kExact) {
      double xx = x;
      if (OutlineDepthAtRow(outline, n, y, &xx, &depthValue) == 0) continue;
      testColumn = Trunc(xx + 0.05);
    }
    const bool seen = visible(testColumn, y, depthValue);
    if (seen && !open) {
      if (y == first && outline) openAt(Nearest(from->x), Nearest(from->y));
      else openAt(c, y);
    } else if (!seen && open) {
      closeTo(c, y, Nearest(x + s), y + 1);
    }
  }
  if (open) closeTo(Nearest(x + s), y, Nearest(x + s), y);
}

void CHALVShade::DrawOutlineWithDepth(const PointRecord* p, int n) {
  if (n < 3) return;
  for (int i = 0; i + 1 < n; ++i) {
    if (p[i].flag & 1) continue;
    DrawDepthSegment(p[i], p[i + 1], p, n, i, false);
  }
}

// Needs no BeginEntityDrawing, since it projects the scene itself and uses no shade colours.
// Planes and grid cells go through DrawOutlineWithDepth, line types straight to DrawDepthSegment
// without an outline.
void CHALVShade::DrawLineEntityWithDepth(EntityTarget& target, const ViewDepthBuffers& buffers, std::int32_t entity,
                                         bool animation) {
  target.drawn = PixelRect{};
  if (!target.dc || !ProjectScene()) return;
  const SceneEntity& e = scene_.Entity(entity);
  if (!Visible(e)) return;
  PixelRect rect;
  if (!EntityRect(buffers, entity, animation, &rect)) return;
  renderRect = RenderRect{rect.left, rect.right, rect.top, rect.bottom};
  viewDepth_ = &buffers;
  animation_ = animation;
  lineDc_ = target.dc;
  lineOrigin_ = target.origin;
  // A line that would vanish into the paper is drawn in the paper's inverse.
  const platform::ColorRef paper = settings_.paperColour & 0xFFFFFFu;
  platform::ColorRef colour = static_cast<platform::ColorRef>(e.colour);
  // Compared as the device shows them, so two different colours that land on the same device
  // colour count as equal. White paper, 0xFFFFFF, gives black.
  if (target.dc->GetNearestColor(colour & 0xFFFFFFu) == target.dc->GetNearestColor(paper))
    colour = platform::kPaletteRelative | (paper ^ 0xFFFFFFu);
  const platform::Pen old = target.dc->SelectPen(platform::SolidPen(colour, 1));
  if (e.type == kTypePlane) {
    DrawOutlineWithDepth(scene_.ViewPoints(entity), e.pointCount);
  } else if (e.type == kTypeGridHeader) {
    const std::int32_t rows = scene_.GridRows(entity);
    const int columns = scene_.GridColumns(entity);
    for (std::int32_t row = entity + 2; row <= entity + rows; ++row) {
      const PointRecord* prev = scene_.ViewPoints(row - 1);
      const PointRecord* cur = scene_.ViewPoints(row);
      for (int c = 0; c + 1 < columns; ++c) {
        if (!scene_.RowHasPoint(row - 1, c + 1) || !scene_.RowHasPoint(row, c + 1)) continue;
        // The cell starts at the current row, unlike in DepthPassGrid, so the same flag bits land
        // on other corners. An edge shared by two cells is taken up once for each.
        PointRecord q[5] = {cur[c], prev[c], prev[c + 1], cur[c + 1], cur[c]};
        q[0].flag = (cur[c].flag >> 1) & 1;
        q[1].flag = prev[c].flag & 1;
        q[2].flag = (cur[c + 1].flag >> 1) & 1;
        q[3].flag = cur[c].flag & 1;
        q[4].flag = q[0].flag;
        DrawOutlineWithDepth(q, 5);
      }
    }
  } else if (IsLineLikeType(e.type) && e.pointCount >= 2) {
    // Without memory for the copy the line is not drawn, and no message is shown.
    if (linePoints_.Resize(static_cast<std::size_t>(e.pointCount))) {
      const PointRecord* p = scene_.ViewPoints(entity);
      for (std::int32_t i = 0; i < e.pointCount; ++i) {
        PointRecord q = p[i];
        // Rounded first, so that successive segments share the same pixel at their joint; z stays
        // as it was.
        q.x = Nearest(q.x);
        q.y = Nearest(q.y);
        linePoints_[static_cast<std::size_t>(i)] = q;
      }
      for (std::int32_t i = 0; i + 1 < e.pointCount; ++i)
        DrawDepthSegment(linePoints_[static_cast<std::size_t>(i)], linePoints_[static_cast<std::size_t>(i) + 1],
                         nullptr, 0, 0, true);
    }
  }
  target.dc->SelectPen(old);
  viewDepth_ = nullptr;
  lineDc_ = nullptr;
  // The whole rectangle is reported, even when every pixel was hidden.
  target.drawn = rect;
}

}  // namespace render
