/*
 * Finds the parts of each line that no face covers and hands them to the output piece by piece.
 * RemoveHiddenLines projects the scene, collects planes and grid cells as faces, sorts them into a
 * grid of cells over x and y, then sends each entity's lines through ProcessSegment. There
 * CandidateFaces picks the faces near a segment, ClipByFace finds which stretches one face hides,
 * and SubtractHiddenIntervals cuts these out of visible_. The lists visible_, crossings_ and
 * candidates_ are shared working state that the next segment overwrites. Smaller z is nearer to
 * the viewer.
 */
#include "render/hide.h"

#include <algorithm>
#include <cmath>

#include "core/plane.h"

namespace render {

namespace {

// Segments at most this long in x and in y are never hidden.
constexpr double kShortSegment = 0.5;
// A face's box must be entered by more than this.
constexpr double kBoxMargin = 0.075;
// An end within this of the face's plane in depth lies on it.
constexpr double kPlaneMargin = 0.5;
// Reach of the lengthened segment along its 2-D axis, to either side of zero.
constexpr double kFarLine = 5000000.0;
constexpr int kMaxIndexCells = 256;

double Coord(const PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Whether the segment p-q crosses the far line properly.
bool CrossesFarLine(const PointRecord& p, const PointRecord& q, const double* far, int* result) {
  double x = 0, y = 0;
  *result = IntersectLines2D(p.x, p.y, q.x, q.y, far[0], far[1], far[2], far[3], &x, &y, 0);
  return *result == 1;
}

}  // namespace

// Hidden layers and undrawable entities are out in either case; selectionOnly further narrows the
// rest to marked ones. The answer decides both which entities hide others and which are drawn.
bool HideOutput::TakesPart(std::int32_t, const SceneEntity& e) const {
  if (!e.layerVisible || !e.drawable) return false;
  return !selectionOnly || (e.mark & kMarkSelectedBit) != 0;
}

CHALVHide::CHALVHide(RenderScene& scene, const ViewMapping& mapping, RenderHost& host, HideOutput& output,
                     const HideOptions& options)
    : scene_(scene), mapping_(mapping), host_(host), output_(output), options_(options) {}

// Ties go to x, then y. Unless both points coincide, the coordinate on this axis differs between
// them, so it can order the points along the segment.
int CHALVHide::DominantAxis(const PointRecord& a, const PointRecord& b) {
  const double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y), dz = std::fabs(a.z - b.z);
  if (dx >= dy && dx >= dz) return 0;
  if (dy >= dx && dy >= dz) return 1;
  return 2;
}

// ---- Faces and their index ---------------------------------------------------------------

bool CHALVHide::AddFace(std::int32_t owner, const PointRecord* ring, int n) {
  // Three points of a closed ring are only two different ones and enclose nothing. This counts as
  // success, without a face being stored.
  if (n <= 3) return true;
  Face f{};
  f.owner = owner;
  f.count = n;
  f.ring = static_cast<std::int32_t>(rings_.size());
  // The ring shifted for the crossing tests: the point before the first
  // stands in front of it, the one after the closing point behind it.
  if (!rings_.Reserve(rings_.size() + static_cast<std::size_t>(n) + 2)) return false;
  // A triangle A B C A is stored as C A B C A B, so the crossing loop can look one point back and
  // one ahead without wrapping. The face keeps an index, not a pointer, because rings_ may move
  // when it grows.
  rings_.PushBack(ring[n - 2]);
  for (int k = 0; k < n; ++k) rings_.PushBack(ring[k]);
  rings_.PushBack(ring[1]);
  f.xmin = f.ymin = f.zmin = 1e300;
  f.xmax = f.ymax = -1e300;
  for (int k = 0; k < n - 1; ++k) {
    f.xmin = std::min(f.xmin, ring[k].x);
    f.xmax = std::max(f.xmax, ring[k].x);
    f.ymin = std::min(f.ymin, ring[k].y);
    f.ymax = std::max(f.ymax, ring[k].y);
    f.zmin = std::min(f.zmin, ring[k].z);
  }
  // The plane from points 0, 1, 2, else 0, k, k + 1, turned towards +z.
  int found = PlaneNormalFrom3Points(ring[0], ring[1], ring[2], &f.nx, &f.ny, &f.nz, 1);
  // Later triples are tried when the first three points give no normal, as when they lie on one
  // line. The loop ends at the last point before the closing one.
  for (int k = 2; found != 0 && k < n - 2; ++k)
    found = PlaneNormalFrom3Points(ring[0], ring[k], ring[k + 1], &f.nx, &f.ny, &f.nz, 1);
  // The depth of the plane at a point is found by dividing by nz, so a face seen edge-on is marked
  // here and later hides nothing.
  f.usable = found == 0 && std::fabs(f.nz) >= 1e-9;
  f.d = f.nx * ring[0].x + f.ny * ring[0].y + f.nz * ring[0].z;
  return faces_.PushBack(f);
}

// Needs the projected view points. A false result means that a list could not grow.
bool CHALVHide::PrepareFaces() {
  faces_.Clear();
  rings_.Clear();
  for (std::int32_t f = 0; f < scene_.Count(); ++f) {
    const SceneEntity& e = scene_.Entity(f);
    if (e.type != kTypePlane && e.type != kTypeGridHeader) continue;
    if (!output_.TakesPart(f, e) || !e.drawable) continue;
    if (e.type == kTypePlane) {
      if (e.firstPoint < 0 || !AddFace(f, scene_.ViewPoints(f), e.pointCount)) {
        if (e.firstPoint < 0) continue;
        return false;
      }
      continue;
    }
    const std::int32_t rows = scene_.GridRows(f);
    const int columns = scene_.GridColumns(f);
    PointRecord cell[5];
    // The row entities stand directly behind their header, at f + 1 to f + rows. Cells lie between
    // neighbouring rows and columns, so both loops stop one short: 4 rows of 3 points give 6
    // cells. Every cell is owned by the header.
    for (std::int32_t r = f + 1; r < f + rows; ++r)
      for (int c = 0; c + 1 < columns; ++c) {
        const int n = scene_.GridCellPolygon(r, c, cell);
        if (n > 0 && !AddFace(f, cell, n)) return false;
      }
  }
  return BuildIndex();
}

// Lists in each cell the faces whose box touches it, all in one array: the faces of cell c stand
// at cellStart_[c] up to, but not including, cellStart_[c + 1]. A width of 0 tells CandidateFaces
// that there are no faces.
bool CHALVHide::BuildIndex() {
  const std::size_t n = faces_.size();
  gridW_ = gridH_ = 0;
  if (n == 0) return true;
  double x0 = 1e300, x1 = -1e300, y0 = 1e300, y1 = -1e300;
  for (const Face& f : faces_) {
    x0 = std::min(x0, f.xmin);
    x1 = std::max(x1, f.xmax);
    y0 = std::min(y0, f.ymin);
    y1 = std::max(y1, f.ymax);
  }
  // About two faces per cell along each axis.
  const int side = std::clamp(static_cast<int>(std::sqrt(static_cast<double>(n))), 1, kMaxIndexCells);
  // 400 faces give 20 by 20 cells, while 100000 would give 316 a side and are held at 256.
  gridW_ = gridH_ = side;
  gridX0_ = x0;
  gridY0_ = y0;
  // The lower limit keeps the division in cellOf away from zero when all faces share one x or y.
  cellW_ = std::max((x1 - x0) / side, 1e-6);
  cellH_ = std::max((y1 - y0) / side, 1e-6);
  // The largest coordinate would fall just past the last cell; clamping brings it back into it.
  const auto cellOf = [](double v, double origin, double size, int count) {
    const double c = std::floor((v - origin) / size);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(count - 1)));
  };
  const std::size_t cells = static_cast<std::size_t>(gridW_) * static_cast<std::size_t>(gridH_);
  if (!cellStart_.Resize(cells + 1)) return false;
  std::fill(cellStart_.begin(), cellStart_.end(), 0);
  // Two passes: each cell's count (at its successor's slot), then its faces.
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1) {
      // Counts 2, 0, 3 stand as 0, 2, 0, 3 and become the starts 0, 2, 2, 5; the final entry is
      // the total length.
      for (std::size_t c = 0; c < cells; ++c) cellStart_[c + 1] += cellStart_[c];
      if (!cellFaces_.Resize(static_cast<std::size_t>(cellStart_[cells]))) return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
      const Face& f = faces_[i];
      const int cx0 = cellOf(f.xmin, gridX0_, cellW_, gridW_), cx1 = cellOf(f.xmax, gridX0_, cellW_, gridW_);
      const int cy0 = cellOf(f.ymin, gridY0_, cellH_, gridH_), cy1 = cellOf(f.ymax, gridY0_, cellH_, gridH_);
      for (int cy = cy0; cy <= cy1; ++cy)
        for (int cx = cx0; cx <= cx1; ++cx) {
          const std::size_t c =
              static_cast<std::size_t>(cy) * static_cast<std::size_t>(gridW_) + static_cast<std::size_t>(cx);
          if (pass == 0) {
            ++cellStart_[c + 1];
          } else {
            // The start doubles as the write position. In the example above the starts end up as
            // 2, 2, 5, 5, and the shift below restores 0, 2, 2, 5.
            cellFaces_[static_cast<std::size_t>(cellStart_[c]++)] = static_cast<std::int32_t>(i);
          }
        }
    }
  }
  // The second pass moved every start to its cell's end: back by one cell.
  for (std::size_t c = cells; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
  cellStart_[0] = 0;
  if (!faceStamp_.Resize(n)) return false;
  std::fill(faceStamp_.begin(), faceStamp_.end(), 0u);
  stamp_ = 0;
  return true;
}

// Collects every face whose cells the segment may pass, each once. The list may hold faces that
// miss the segment, which ClipByFace rejects. False means the list could not grow.
bool CHALVHide::CandidateFaces(const PointRecord& a, const PointRecord& b) {
  candidates_.Clear();
  if (gridW_ == 0) return true;
  // A new stamp value forgets the faces seen for the last segment without clearing the array. When
  // the counter wraps to 0, old stamps could match again, so they are cleared and counting
  // restarts at 1.
  if (++stamp_ == 0) {
    std::fill(faceStamp_.begin(), faceStamp_.end(), 0u);
    stamp_ = 1;
  }
  const double sx0 = std::min(a.x, b.x), sx1 = std::max(a.x, b.x);
  const double sy0 = std::min(a.y, b.y), sy1 = std::max(a.y, b.y);
  const double gx1 = gridX0_ + cellW_ * gridW_, gy1 = gridY0_ + cellH_ * gridH_;
  // Without this test, clamping would assign a segment outside the grid to its border cells.
  if (sx1 < gridX0_ || sx0 > gx1 || sy1 < gridY0_ || sy0 > gy1) return true;
  const auto cellOf = [](double v, double origin, double size, int count) {
    const double c = std::floor((v - origin) / size);
    return static_cast<int>(std::clamp(c, 0.0, static_cast<double>(count - 1)));
  };
  const int cy0 = cellOf(sy0, gridY0_, cellH_, gridH_), cy1 = cellOf(sy1, gridY0_, cellH_, gridH_);
  for (int cy = cy0; cy <= cy1; ++cy) {
    // The segment's x extent within this row of cells (a cell's width of
    // slack either side keeps the test conservative).
    double lx = sx0, hx = sx1;
    // A segment level in y stays in one row of cells and would divide by zero here, so it keeps
    // its full x extent.
    if (sy1 > sy0) {
      const double yl = std::max(sy0, gridY0_ + cellH_ * cy), yh = std::min(sy1, gridY0_ + cellH_ * (cy + 1));
      const double xa = a.x + (b.x - a.x) * (yl - a.y) / (b.y - a.y);
      const double xb = a.x + (b.x - a.x) * (yh - a.y) / (b.y - a.y);
      lx = std::max(sx0, std::min(xa, xb) - cellW_);
      hx = std::min(sx1, std::max(xa, xb) + cellW_);
    }
    const int cx0 = cellOf(lx, gridX0_, cellW_, gridW_), cx1 = cellOf(hx, gridX0_, cellW_, gridW_);
    for (int cx = cx0; cx <= cx1; ++cx) {
      const std::size_t c = static_cast<std::size_t>(cy) * static_cast<std::size_t>(gridW_) + static_cast<std::size_t>(cx);
      for (std::int32_t k = cellStart_[c]; k < cellStart_[c + 1]; ++k) {
        const std::int32_t f = cellFaces_[static_cast<std::size_t>(k)];
        if (faceStamp_[static_cast<std::size_t>(f)] == stamp_) continue;
        faceStamp_[static_cast<std::size_t>(f)] = stamp_;
        if (!candidates_.PushBack(f)) return false;
      }
    }
  }
  // Brings the faces back into the order in which they were stored, whatever way the cells were
  // walked.
  std::sort(candidates_.begin(), candidates_.end());
  return true;
}

// ---- The clip of one segment by one face ---------------------------------------------------

int CHALVHide::ClipSegmentByFace(const PointRecord* ring, int count, const PointRecord& a, const PointRecord& b,
                                 WorkArray<PointRecord>& crossings, int* w) {
  *w = 0;
  // The prepared faces are replaced by this single one while the cell index stays as it was, so
  // this must not be called in the middle of a run.
  faces_.Clear();
  rings_.Clear();
  if (!AddFace(0, ring, count) || faces_.empty()) return kClipNone;
  const int result = ClipByFace(faces_[0], a, b, w);
  crossings.Clear();
  for (int k = 0; k < *w; ++k) crossings.PushBack(crossings_[static_cast<std::size_t>(k)]);
  return result;
}

// Leaves in crossings_ the segment's ends with the outline's crossings between them, and returns
// which stretches are hidden: kClipEven those starting at entries 0, 2, 4, kClipOdd those starting
// at 1, 3, 5, kClipWhole everything. The parity sums below count on kClipOdd being 1 and kClipEven
// being 2.
int CHALVHide::ClipByFace(const Face& f, const PointRecord& a, const PointRecord& b, int* w) {
  *w = 0;
  // The 2-D axis of the segment and its line far out both ways.
  const double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
  int axis = 0;
  double slope = 0, far[4];
  // Taking the longer direction keeps the slope between -1 and 1 and the divisor above half a
  // unit.
  if (dx > kShortSegment && dx >= dy) {
    axis = 0;
    slope = (a.y - b.y) / (a.x - b.x);
    far[0] = -kFarLine;
    far[1] = a.y + slope * (-kFarLine - a.x);
    far[2] = kFarLine;
    far[3] = a.y + slope * (kFarLine - a.x);
  } else if (dy > kShortSegment) {
    axis = 1;
    slope = (a.x - b.x) / (a.y - b.y);
    far[0] = a.x + slope * (-kFarLine - a.y);
    far[1] = -kFarLine;
    far[2] = a.x + slope * (kFarLine - a.y);
    far[3] = kFarLine;
  } else {
    return kClipNone;
  }
  // S is the end with the smaller coordinate on the axis, E the other. The sort and the direction
  // of the half-unit step below rely on this.
  const PointRecord& s = Coord(b, axis) < Coord(a, axis) ? b : a;
  const PointRecord& e = &s == &a ? b : a;

  // Both ends beyond the same side of the box rule out an overlap. The margin also drops a segment
  // that merely runs along the box's border.
  if ((s.x <= f.xmin + kBoxMargin && e.x <= f.xmin + kBoxMargin) ||
      (s.x >= f.xmax - kBoxMargin && e.x >= f.xmax - kBoxMargin) ||
      (s.y <= f.ymin + kBoxMargin && e.y <= f.ymin + kBoxMargin) ||
      (s.y >= f.ymax - kBoxMargin && e.y >= f.ymax - kBoxMargin))
    return kClipNone;
  // The face starts no nearer than the segment's farthest end, so it cannot cover any of it.
  if (f.zmin >= std::max(s.z, e.z)) return kClipNone;
  if (!f.usable) return kClipNone;

  // Gives 1 for a point in front of the plane, -1 behind it and 0 on it. With the plane at depth
  // 10, a point at depth 12 gives -2 and so -1.
  const auto side = [&f](const PointRecord& p) {
    const double diff = (f.d - f.nx * p.x - f.ny * p.y) / f.nz - p.z;
    return diff > kPlaneMargin ? 1 : diff < -kPlaneMargin ? -1 : 0;
  };
  const int sS = side(s), sF = side(e);
  // Something can be hidden only if at least one end lies behind the plane.
  if (sS != -1 && sF != -1) return kClipNone;

  // q[k] is outline[k - 1], with q[0] and q[n + 1] the two extra points. The pointers hold because
  // rings_ does not grow during the clip.
  PointRecord* q = &rings_[static_cast<std::size_t>(f.ring)];
  PointRecord* outline = q + 1;  // the closed ring itself
  const int n = f.count;
  crossings_.Clear();
  if (!crossings_.PushBack(s)) return kClipNone;
  const auto append = [this](double x, double y) {
    // The depth is filled in once all crossings are sorted.
    crossings_.PushBack(PointRecord{x, y, 0.0, 0.0, 0});
  };

  // h1 to h2 is the stretch behind the plane: the whole segment, unless it pierces the plane.
  PointRecord h1 = s, h2 = e;
  if ((sS == -1 && sF == 1) || (sS == 1 && sF == -1)) {
    // Where the segment pierces the face's plane.
    const double ds = f.nx * s.x + f.ny * s.y + f.nz * s.z - f.d;
    const double de = f.nx * e.x + f.ny * e.y + f.nz * e.z - f.d;
    // The ends lie on opposite sides, so ds and de differ in sign and the divisor is not zero: 3
    // and -1 give t = 0.75.
    const double t = ds / (ds - de);
    const PointRecord x{s.x + (e.x - s.x) * t, s.y + (e.y - s.y) * t, s.z + (e.z - s.z) * t, 0.0, 0};
    const int inside = PointInPolygon2D(outline, n, x.x, x.y);
    h2 = sS == -1 ? s : e;
    h1 = x;
    if (inside >= 1) {
      // Inside the outline, hiding begins or ends at the plane itself, so this point counts as a
      // crossing.
      append(x.x, x.y);
    } else if (inside == 0) {
      // On the outline: the hidden part starts half a unit inside.
      const double step = sS == 1 ? kShortSegment : -kShortSegment;
      // The step leads towards the end behind the plane: up the axis when S is in front, down it
      // otherwise. The search for crossings then starts from the moved point.
      if (axis == 0) {
        h1.x = x.x + step;
        h1.y = x.y + slope * step;
      } else {
        h1.y = x.y + step;
        h1.x = x.x + slope * step;
      }
      if (PointInPolygon2D(outline, n, h1.x, h1.y) == 1) append(x.x, x.y);
    }
  }

  // The outline's crossings with the hidden part.
  for (int k = 2; k <= n; ++k) {
    double cx = 0, cy = 0;
    const int r = IntersectLines2D(q[k - 1].x, q[k - 1].y, q[k].x, q[k].y, h1.x, h1.y, h2.x, h2.y, &cx, &cy, 1);
    if (r == 1) {
      append(cx, cy);
    } else if (r > 0 && (r & 2)) {
      // Through the vertex: one crossing when the outline crosses the line there.
      int chord = 0;
      bool crosses = CrossesFarLine(q[k - 2], q[k], far, &chord);
      // If the line also touches an end of that chord, the neighbour cannot tell the side, so the
      // point one further back is used.
      if (!crosses && chord > 1 && (chord & 6)) {
        int back = k - 3;
        // For k = 2 in a ring of four corners (n = 5), back goes from -1 to 3. q[3] is the third
        // corner, the one before q[0], which is the fourth.
        if (back < 0) back += n - 1;
        crosses = CrossesFarLine(q[back], q[k], far, &chord);
      }
      if (crosses) append(q[k - 1].x, q[k - 1].y);
    } else if (r < -1) {
      // Along the line: the next edge's start counts only when the outline
      // goes on to the other side.
      int chord = 0;
      // Skipping the next edge keeps its start from counting. If the outline does change sides,
      // that edge is tested as usual and finds the crossing by looking one point further back.
      if (!CrossesFarLine(q[k - 2], q[k + 1], far, &chord)) ++k;
    }
  }

  // Sorted between S and F along the 2-D axis, depths interpolated.
  std::size_t count = crossings_.size();
  // With no crossing found, the segment is a single stretch from S to E.
  if (count < 2) {
    crossings_.Clear();
    crossings_.PushBack(s);
    crossings_.PushBack(e);
  } else {
    // Entry 0 is S and stays in place; E is added after the sort.
    for (std::size_t i = 1; i < count; ++i) {
      std::size_t m = i;
      for (std::size_t j = i + 1; j < count; ++j)
        if (Coord(crossings_[j], axis) < Coord(crossings_[m], axis)) m = j;
      std::swap(crossings_[i], crossings_[m]);
    }
    const double sc = Coord(s, axis), fc = Coord(e, axis);
    for (std::size_t i = 1; i < count; ++i) {
      PointRecord& p = crossings_[i];
      // From depth 10 at x = 0 to depth 30 at x = 10, a crossing at x = 4 gets 18. The depths
      // matter because the visible pieces may be ordered by z.
      p.z = (Coord(p, axis) - sc) * (s.z - e.z) / (sc - fc) + s.z;
    }
    crossings_[0] = s;
    if (!crossings_.PushBack(e)) return kClipNone;
  }
  PointRecord* o = crossings_.data();
  const int wc = static_cast<int>(crossings_.size());
  *w = wc;

  int result = kClipNone;
  // S in front of the plane makes the first stretch visible, so the hidden ones start at entry 1.
  if (sS == 1) {
    result = kClipOdd;
  } else if (sF == 1) {
    // E in front makes the last stretch visible. With 3 entries that leaves stretch 0 hidden,
    // which is kClipEven; with 4 it is stretch 1, kClipOdd.
    result = wc % 2 + 1;
  } else {
    // With neither end in front, the plane does not settle the parity, so points within the
    // stretches are tested against the outline.
    const auto mid = [&](int i, int j, double f2) {
      return PointInPolygon2D(outline, n, o[i].x + (o[j].x - o[i].x) * f2, o[i].y + (o[j].y - o[i].y) * f2);
    };
    const double first = std::fabs(Coord(o[1], axis) - Coord(o[0], axis));
    const double last = std::fabs(Coord(o[wc - 1], axis) - Coord(o[wc - 2], axis));
    // The search starts from the longer of the two outer stretches. A midpoint lying on the
    // outline decides nothing and passes the question to the next stretch.
    if (first >= last) {
      for (int k = 0; k + 1 < wc && result == kClipNone; ++k) {
        const int in = mid(k, k + 1, 0.5);
        // Stretch 1 inside gives 1, kClipOdd. Found outside, it gives 2, since hidden and visible
        // stretches alternate.
        if (in == 1) result = (k + 1) % 2 + 1;
        if (in == -1) result = k % 2 + 1;
      }
      if (result == kClipNone) {
        // When every midpoint lies on the outline, a point a tenth of the way in is tried once.
        const int in = mid(0, 1, 0.1);
        result = in == 1 ? kClipEven : in == -1 ? kClipOdd : kClipNone;
      }
    } else {
      for (int k = wc - 1; k >= 1 && result == kClipNone; --k) {
        const int in = mid(k - 1, k, 0.5);
        if (in == 1) result = k % 2 + 1;
        if (in == -1) result = (k + 1) % 2 + 1;
      }
      if (result == kClipNone) {
        const int in = mid(wc - 1, wc - 2, 0.1);
        result = in == 1 ? (wc + 1) % 2 + 1 : in == -1 ? wc % 2 + 1 : kClipNone;
      }
    }
  }
  // Two entries are a single stretch, so hiding the even ones hides it all.
  if (result == kClipEven && wc < 3) result = kClipWhole;
  return result;
}

// ---- The visible pieces --------------------------------------------------------------------

void CHALVHide::SetVisiblePieces(const PointRecord& a, const PointRecord& b) {
  visible_.Clear();
  visible_.PushBack(a);
  visible_.PushBack(b);
}

void CHALVHide::SubtractHiddenInterval(PointRecord lo, PointRecord hi, int axis) {
  // The crossings are sorted along the 2-D axis, and can run downwards when the pieces are ordered
  // by another one.
  if (Coord(hi, axis) < Coord(lo, axis)) std::swap(lo, hi);
  const double l = Coord(lo, axis), h = Coord(hi, axis);
  const int count = static_cast<int>(visible_.size());
  int a = -1, b = -1;
  for (int i = 0; i < count; ++i)
    if (Coord(visible_[static_cast<std::size_t>(i)], axis) >= l) {
      a = i;
      break;
    }
  for (int i = count - 1; i >= 0; --i)
    if (Coord(visible_[static_cast<std::size_t>(i)], axis) <= h) {
      b = i;
      break;
    }
  if (a < 0 || b < 0) return;
  // No piece end lies within the interval. For the piece 0 to 10 and the interval 3 to 5, a is 1
  // and b is 0, and the split gives 0, 3, 5, 10.
  if (b == a - 1) {
    if (a % 2 == 0) return;  // in a gap
    // Inside the piece (a - 1, a): split it.
    if (!visible_.Resize(static_cast<std::size_t>(count) + 2)) return;
    // Moving from the back keeps entries from being overwritten before they are copied.
    for (int i = count - 1; i >= a; --i) visible_[static_cast<std::size_t>(i) + 2] = visible_[static_cast<std::size_t>(i)];
    visible_[static_cast<std::size_t>(a)] = lo;
    visible_[static_cast<std::size_t>(a) + 1] = hi;
    return;
  }
  // An odd a ends a piece that reaches into the interval, so it is cut at lo. An even a starts a
  // piece within the interval, so it must go too, and a steps back to the last entry kept; b
  // mirrors this.
  if (a % 2 == 1) {
    visible_[static_cast<std::size_t>(a)] = lo;
  } else {
    --a;
  }
  if (b % 2 == 0) {
    visible_[static_cast<std::size_t>(b)] = hi;
  } else {
    ++b;
  }
  // Entries strictly between a and b go. Taking 5 to 25 from 0, 10, 12, 14, 20, 30 gives a = 1 and
  // b = 4, and leaves 0, 5, 25, 30. If nothing remains, a is -1 and b is count, which empties the
  // list.
  const int removed = b - a - 1;
  if (removed <= 0) return;
  for (int i = b; i < count; ++i) visible_[static_cast<std::size_t>(i - removed)] = visible_[static_cast<std::size_t>(i)];
  visible_.Resize(static_cast<std::size_t>(count - removed));
}

// Returns 0 once nothing of the segment is visible. The step of 2 passes over the visible
// stretches between the hidden ones.
int CHALVHide::SubtractHiddenIntervals(const PointRecord* o, int w, int first, int axis) {
  for (int k = first; k + 1 < w; k += 2) SubtractHiddenInterval(o[k], o[k + 1], axis);
  return visible_.empty() ? 0 : 1;
}

// A fully hidden segment is a success without output. False means that a list could not grow or
// the output refused a piece, and it ends the run.
bool CHALVHide::ProcessSegment(PointRecord a, PointRecord b, std::int32_t e) {
  const int axis = DominantAxis(a, b);
  // visible_ must start in rising order on this axis.
  if (Coord(b, axis) < Coord(a, axis)) std::swap(a, b);
  SetVisiblePieces(a, b);
  if (!CandidateFaces(a, b)) return false;
  for (const std::int32_t index : candidates_) {
    const Face& f = faces_[static_cast<std::size_t>(index)];
    // A plane's own edges are never hidden by it; a grid's cells hide its own lines.
    if (f.owner == e && scene_.Entity(e).type == kTypePlane) continue;
    int w = 0;
    const int result = ClipByFace(f, a, b, &w);
    if (result == kClipNone) continue;
    if (w < 2 || result == kClipWhole) return true;
    if (!SubtractHiddenIntervals(crossings_.data(), w, result == kClipEven ? 0 : 1, axis)) return true;
    // Later faces need to clip only the span from the first to the last visible point. The
    // candidates stay valid, as that span lies within the original segment.
    a = visible_[0];
    b = visible_[visible_.size() - 1];
  }
  for (std::size_t k = 0; k + 1 < visible_.size(); k += 2) {
    if (!output_.Piece(e, visible_[k], visible_[k + 1])) {
      outputFailed_ = true;
      return false;
    }
  }
  return true;
}

// ---- The run -------------------------------------------------------------------------------

bool CHALVHide::ProcessPolyline(const PointRecord* points, int count, std::int32_t e) {
  for (int k = 0; k + 1 < count; ++k)
    if (!ProcessSegment(points[k], points[k + 1], e)) return false;
  return true;
}

// False stops the run on a failure. A stop through the host returns true and sets broken instead,
// which ends the caller's loop.
bool CHALVHide::ProcessEntity(std::int32_t i, int total, bool* broken) {
  const SceneEntity& e = scene_.Entity(i);
  if (e.type == kTypeGridHeader) {
    const std::int32_t rows = scene_.GridRows(i);
    const int columns = scene_.GridColumns(i);
    // The header's rows and columns together advance the progress by its number of rows: 10 rows
    // and 30 columns make 40 steps of 0.25.
    const double step = rows + columns > 0 ? static_cast<double>(rows) / (rows + columns) : 0.0;
    int steps = 0;
    const auto check = [&]() {
      if (options_.device && !host_.PumpMessages()) {
        *broken = true;
        return false;
      }
      const int done = i + static_cast<int>(step * ++steps);
      if (options_.printing) {
        host_.ShowPrintProgress(done, total - 1, 0, 100);
      } else {
        host_.ShowProgress(done, total - 1, 0, 100);
      }
      return true;
    };
    for (std::int32_t r = i + 1; r <= i + rows; ++r) {
      if (!check()) return true;
      const SceneEntity& row = scene_.Entity(r);
      // The lines are passed on under the header's index, the owner of the cells, and not the
      // row's.
      if (row.firstPoint >= 0 && !ProcessPolyline(scene_.ViewPoints(r), row.pointCount, i)) return false;
    }
    for (int c = 0; c < columns; ++c) {
      if (!check()) return true;
      // The column's line is gathered from the rows that have a point there; points on either side
      // of a gap are joined directly.
      work_.Clear();
      for (std::int32_t r = i + 1; r <= i + rows; ++r)
        if (scene_.RowHasPoint(r, c) && !work_.PushBack(scene_.ViewPoints(r)[c])) return false;
      if (!ProcessPolyline(work_.data(), static_cast<int>(work_.size()), i)) return false;
    }
    return true;
  }
  if (e.firstPoint < 0) return true;
  int count = e.pointCount;
  if (e.type == kTypeArrow) count -= 2;  // its shaft alone
  // A count below 2, which an arrow's reduced count can reach, draws nothing.
  return ProcessPolyline(scene_.ViewPoints(i), count, i);
}

// Returns 0 only when the preparation fails. A stopped run still returns 1, and a refused piece
// shows in outputFailed_.
int CHALVHide::RemoveHiddenLines() {
  outputFailed_ = false;
  // The order matters: the faces are built from the view points that Project computes.
  if (!scene_.Project(mapping_) || !PrepareFaces() || !visible_.Reserve(64) || !crossings_.Reserve(64)) return 0;
  if (!options_.printing) host_.BeginProgress();
  const std::int32_t count = scene_.Count();
  bool broken = false;
  for (std::int32_t i = 0; i < count && !broken; ++i) {
    if (options_.device && !host_.PumpMessages()) break;
    if (options_.printing) {
      host_.ShowPrintProgress(i, count - 1, 0, 100);
    } else {
      host_.ShowProgress(i, count - 1, 0, 100);
    }
    const SceneEntity& e = scene_.Entity(i);
    if (!output_.TakesPart(i, e)) continue;
    if (!IsLineLikeType(e.type) && e.type != kTypePlane && e.type != kTypeGridHeader && e.type != kTypeArrow)
      continue;
    output_.BeginEntity(i);
    const bool ok = ProcessEntity(i, count, &broken);
    // Called even after a failure, so each BeginEntity has its EndEntity.
    output_.EndEntity(i);
    if (!ok) break;
  }
  if (!options_.printing) host_.EndProgress();
  faces_.Release();
  rings_.Release();
  cellStart_.Release();
  cellFaces_.Release();
  return 1;
}

}  // namespace render
