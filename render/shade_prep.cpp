// Scene preparation: the lights' vectors, the surfaces' shade colours, the
// links between the smooth surfaces of a solid, and the normals at the
// corners of a face averaged over its neighbours within the smoothing
// angle.

#include <algorithm>
#include <cmath>

#include "core/plane.h"
#include "render/saturate.h"
#include "render/shade.h"

namespace render {

namespace {

// Used in two ways: as the per-axis limit when corners are matched, and as the margin added round
// a bounding box, so the coarse box test does not turn away corners the exact test would accept.
constexpr double kShared = 0.1;  // corners this close on every axis are one
// Shortest summed normal that is still divided by its length; anything below falls back to the
// face normal.
constexpr double kTiny = 0.00001;

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// Fails for fewer than three points, when PolygonNormal returns zero, or when a component is not
// finite. Callers rely on this to keep a NaN out of the sums at the corners.
bool FaceNormal(const PointRecord* points, int count, double* n) {
  if (count < 3) return false;
  return PolygonNormal(points, count, &n[0], &n[1], &n[2], 1) != 0 && std::isfinite(n[0]) && std::isfinite(n[1]) &&
         std::isfinite(n[2]);
}

}  // namespace

int CHALVShade::PrepareLights() { return render::PrepareLights(scene_.lights); }

// Works in percent of full intensity, scaling the three channels by common factors so that the hue
// stays put. Returns 1 if at least one surface was coloured, otherwise 0.
int CHALVShade::PrepareSurfaceColours(bool printer) {
  int result = 0;
  for (SceneEntity& e : scene_.entities) {
    if (!IsSurfaceType(e.type) || !Visible(e) || !PrintSelected(e, printer)) continue;
    result = 1;
    float c[3] = {static_cast<float>(e.colour & 0xFF) * 100.0f / 255.0f,
                  static_cast<float>((e.colour >> 8) & 0xFF) * 100.0f / 255.0f,
                  static_cast<float>((e.colour >> 16) & 0xFF) * 100.0f / 255.0f};
    float m = std::max({c[0], c[1], c[2]});
    // Black has no ratio between channels to scale and would make the divisions below divide by
    // zero, so it starts as a 10 percent grey.
    if (m == 0.0f) c[0] = c[1] = c[2] = m = 10.0f;
    // Brightens by a quarter but stops the largest channel at 100: a maximum of 60 becomes 75,
    // while a maximum of 90 is scaled by 100/90 instead of reaching 112.5.
    const float f = 1.25f * m > 100.0f ? 100.0f / m : 1.25f;
    for (float& v : c) v *= f;
    m *= f;
    const RenderMaterial material = ClampedMaterial(scene_.Material(e.material));
    // The material's brightness acts as a floor for the largest channel. With a maximum of 50 and
    // a brightness of 80, t is 1.6 and lifts it to 80; a factor below 1 is raised to 1, so this
    // step does not darken.
    float t = static_cast<float>(material.brightness) / m;
    if (t < 1.0f) t = 1.0f;
    int channel[3];
    for (int k = 0; k < 3; ++k) channel[k] = Trunc(c[k] * t / 100.0f * 255.0f) & 0xFF;
    e.shadeColour = static_cast<std::int32_t>(0x02000000u | static_cast<std::uint32_t>(channel[0]) |
                                              (static_cast<std::uint32_t>(channel[1]) << 8) |
                                              (static_cast<std::uint32_t>(channel[2]) << 16));
  }
  return result;
}

// Must run before FindNeighbourSurfaces, which adds to the counts already stored and takes -1 to
// mean that no neighbour is known. Stale links would otherwise be counted twice.
void CHALVShade::ResetNeighbourLinks() {
  for (SceneEntity& e : scene_.entities) {
    if (!IsSurfaceType(e.type) || !Visible(e)) continue;
    e.neighbourStart = -1;
    e.neighbourCount = 0;
  }
}

// Reads points[0] unconditionally, so at least one point is needed. The last point is left out
// because an outline is handled as closed, its last point repeating the first. The result stays in
// box_ until the next call, and PointsInBoundingBox tests against whichever box was set last.
void CHALVShade::SetBoundingBox(const PointRecord* points, int count) {
  box_[0] = box_[1] = points[0].x;
  box_[2] = box_[3] = points[0].y;
  box_[4] = box_[5] = points[0].z;
  for (int i = 1; i <= count - 2; ++i) {
    box_[0] = std::min(box_[0], points[i].x);
    box_[1] = std::max(box_[1], points[i].x);
    box_[2] = std::min(box_[2], points[i].y);
    box_[3] = std::max(box_[3], points[i].y);
    box_[4] = std::min(box_[4], points[i].z);
    box_[5] = std::max(box_[5], points[i].z);
  }
  for (int k = 0; k < 6; k += 2) {
    box_[k] -= kShared;
    box_[k + 1] += kShared;
  }
}

// A coarse test that stops at the first point inside box_, edges included. It looks at points
// only: two outlines whose edges cross without a point in the box do not count as touching.
int CHALVShade::PointsInBoundingBox(const PointRecord* points, int count) const {
  for (int i = 0; i <= count - 2; ++i) {
    const PointRecord& p = points[i];
    if (box_[0] <= p.x && p.x <= box_[1] && box_[2] <= p.y && p.y <= box_[3] && box_[4] <= p.z && p.z <= box_[5])
      return 1;
  }
  return 0;
}

// Returns the index into the references, not into the points, so a caller can resume at the result
// plus one and find further shared corners. The references are searched up to referenceCount,
// while the last of the points is skipped as the closing one.
int CHALVShade::FindSharedVertex(const PointRecord* points, int count, const PointRecord* references,
                                 int referenceCount, int start) {
  for (int k = start; k < referenceCount; ++k)
    for (int j = 0; j <= count - 2; ++j)
      if (std::fabs(points[j].x - references[k].x) < kShared && std::fabs(points[j].y - references[k].y) < kShared &&
          std::fabs(points[j].z - references[k].z) < kShared)
        return k;
  return -1;
}

// The range is taken from the y of the view points, which PrintShaded compares with the rows of a
// band. An entity without points leaves the range inverted, 1e30 to -1e30, so its maximum lies
// above any band.
void CHALVShade::GetEntityDepthRange(std::int32_t entity, double* minimum, double* maximum) const {
  *minimum = 1e30;
  *maximum = -1e30;
  const auto range = [&](std::int32_t i) {
    const SceneEntity& e = scene_.Entity(i);
    const PointRecord* p = scene_.ViewPoints(i);
    if (!p) return;
    for (std::int32_t k = 0; k < e.pointCount; ++k) {
      *minimum = std::min(*minimum, p[k].y);
      *maximum = std::max(*maximum, p[k].y);
    }
  };
  if (scene_.Entity(entity).type == kTypeGridHeader) {
    // A grid header is measured through its rows, which are the entities directly after it.
    const std::int32_t rows = scene_.GridRows(entity);
    for (std::int32_t r = 1; r <= rows; ++r) range(entity + r);
  } else {
    range(entity);
  }
}

// ---- Neighbour links --------------------------------------------------------------

bool CHALVShade::TakesPart(std::int32_t i, int range) const {
  const SceneEntity& e = scene_.Entity(i);
  // Grid rows are refused here, so a grid takes part once, through its header.
  if (e.type != kTypePlane && e.type != kTypeGridHeader) return false;
  if (!Visible(e) || !e.drawable || e.smooth == 0) return false;
  // Range 2 narrows the work to the surfaces marked as selected.
  return range != 2 || (e.mark & kMarkSelectedBit);
}

namespace {

// The points of a grid's first and last rows and first and last columns.
bool GridBorderLists(const RenderScene& scene, std::int32_t header, WorkArray<PointRecord>* lists) {
  // Fills lists in the order first row, last row, first column, last column. False means that
  // memory ran out; a grid without rows succeeds with four empty lists.
  const std::int32_t rows = scene.GridRows(header);
  for (int k = 0; k < 4; ++k) lists[k].Clear();
  if (rows < 1) return true;
  const auto row = [&](std::int32_t r, WorkArray<PointRecord>& out) {
    const SceneEntity& e = scene.Entity(header + r);
    const PointRecord* p = scene.ViewPoints(header + r);
    // Room is reserved first because the results of the PushBack calls are not checked.
    if (!out.Reserve(static_cast<std::size_t>(std::max(e.pointCount, 0)))) return false;
    for (std::int32_t k = 0; p && k < e.pointCount; ++k) out.PushBack(p[k]);
    return true;
  };
  if (!row(1, lists[0]) || !row(rows, lists[1])) return false;
  if (!lists[2].Reserve(static_cast<std::size_t>(rows)) || !lists[3].Reserve(static_cast<std::size_t>(rows))) return false;
  for (std::int32_t r = 1; r <= rows; ++r) {
    const SceneEntity& e = scene.Entity(header + r);
    const PointRecord* p = scene.ViewPoints(header + r);
    // A row without points is left out of both column lists, so they stay equally long but can be
    // shorter than the row count.
    if (!p || e.pointCount < 1) continue;
    lists[2].PushBack(p[0]);
    lists[3].PushBack(p[e.pointCount - 1]);
  }
  return true;
}

}  // namespace

// Visits each pair once, with i below j, and records the link on both sides. If 3, 5 and 9 all
// touch one another, 3 ends with start 5 and count 2, while 5 and 9 end with start 3 and count 2.
// Returns 0 both for a cancel and for lack of memory; the caller tells them apart by outOfMemory_.
int CHALVShade::FindNeighbourSurfaces(int range) {
  const std::int32_t n = scene_.Count();
  // Separate from regions_, which holds the borders of grid i for the whole inner loop and must
  // not be overwritten by those of grid j.
  WorkArray<PointRecord> other[4];
  PointRecord cell[5];
  // The start and count of i are kept in the locals s and c and written back at the end of its
  // turn; those of j go straight to the entity, where j picks them up when its own turn comes.
  const auto link = [&](std::int32_t i, std::int32_t j, std::int32_t& s, std::int32_t& c) {
    if (s == -1 || j < s) s = j;
    ++c;
    SceneEntity& e = scene_.Entity(j);
    if (e.neighbourStart == -1 || e.neighbourStart > i) e.neighbourStart = i;
    ++e.neighbourCount;
  };
  // Gives the last index belonging to j, so that adding one steps over a grid's rows.
  const auto afterRows = [&](std::int32_t j) {
    return scene_.Entity(j).type == kTypeGridHeader ? j + scene_.GridRows(j) : j;
  };
  for (std::int32_t i = 0; i < n; ++i) {
    if (!host_.PumpMessages()) return 0;
    if (printing) host_.ShowPrintProgress(i + 1, n, 0, 10);
    else host_.ShowProgress(i + 1, n, 0, 10);
    if (!TakesPart(i, range)) continue;
    SceneEntity& e = scene_.Entity(i);
    std::int32_t s = e.neighbourStart;
    std::int32_t c = e.neighbourCount;
    // A grid outside any solid is linked to itself. Without a start, ComputeVertexNormals would
    // return flat normals and the grid's own cells would not blend.
    if (e.type == kTypeGridHeader && e.solid == 0) {
      s = i;
      c = 1;
    } else if (e.type == kTypeGridHeader) {
      if (!GridBorderLists(scene_, i, regions_)) {
        OutOfMemory();
        return 0;
      }
      bool found = false;
      const std::int32_t rows = scene_.GridRows(i);
      const std::int32_t columns = scene_.GridColumns(i);
      for (std::int32_t j = i + rows + 1; j < n; j = afterRows(j) + 1) {
        if (!TakesPart(j, range) || scene_.Entity(j).solid != e.solid) continue;
        bool touches = false;
        if (scene_.Entity(j).type == kTypeGridHeader) {
          if (!GridBorderLists(scene_, j, other)) {
            OutOfMemory();
            return 0;
          }
          for (std::int32_t r = 1; r < rows && !touches; ++r)
            for (int col = 0; col <= columns - 2 && !touches; ++col) {
              // Only the outer ring of cells is tested. With 5 rows and 4 columns the cells run
              // over r 1 to 4 and col 0 to 2, and just r 2 and 3 at col 1 are skipped.
              const bool border = r == 1 || r == rows - 1 || col == 0 || col == columns - 2;
              if (!border) continue;
              const int count = scene_.GridCellPolygon(i + r, col, cell);
              // SetBoundingBox needs a first point, so empty cells must be passed over before it.
              if (count < 2) continue;
              SetBoundingBox(cell, count);
              for (int k = 0; k < 4 && !touches; ++k)
                touches = PointsInBoundingBox(other[k].data(), static_cast<int>(other[k].size())) != 0;
            }
        } else {
          // Here the plane gives the box and the border points of grid i, collected before the
          // loop, are tested against it.
          SetBoundingBox(scene_.ViewPoints(j), scene_.Entity(j).pointCount);
          for (int k = 0; k < 4 && !touches; ++k)
            touches = PointsInBoundingBox(regions_[k].data(), static_cast<int>(regions_[k].size())) != 0;
        }
        if (touches) {
          link(i, j, s, c);
          found = true;
        }
      }
      // The grid again becomes its own start, so that its cells are still smoothed among
      // themselves.
      if (!found) {
        s = i;
        c = 1;
      }
    } else if (e.solid != 0) {
      // Only later surfaces are searched: earlier ones have already added their links to this
      // plane through link.
      for (std::int32_t j = i + 1; j < n; j = afterRows(j) + 1) {
        if (!TakesPart(j, range) || scene_.Entity(j).solid != e.solid) continue;
        // The box is set again for each j: a grid's lists are measured against it.
        SetBoundingBox(scene_.ViewPoints(i), e.pointCount);
        bool touches = false;
        if (scene_.Entity(j).type == kTypeGridHeader) {
          if (!GridBorderLists(scene_, j, other)) {
            OutOfMemory();
            return 0;
          }
          for (int k = 0; k < 4 && !touches; ++k)
            touches = PointsInBoundingBox(other[k].data(), static_cast<int>(other[k].size())) != 0;
        } else {
          touches = PointsInBoundingBox(scene_.ViewPoints(j), scene_.Entity(j).pointCount) != 0;
        }
        if (touches) link(i, j, s, c);
      }
    }
    // With nothing linked the start stays -1, which ComputeVertexNormals reads as a flat surface.
    if (s != -1) {
      e.neighbourStart = s;
      e.neighbourCount = c;
    }
  }
  return 1;
}

// ---- Vertex normals ------------------------------------------------------------------

int CHALVShade::ComputeVertexNormals(std::int32_t entity, WorkArray<Attribute3>& normals,
                                     WorkArray<PointRecord>& points, int* count, std::int32_t rowEntity, int column,
                                     double* faceNormal) {
  // Produces one normal per outline point, for a plane or for one cell of a grid. Planes add
  // accepted neighbour normals straight into the result; grid cells first gather candidates per
  // corner and choose among them afterwards. Returns 0 for a degenerate outline or when memory
  // runs out.
  const SceneEntity& e = scene_.Entity(entity);
  // The angle is in radians and is compared through its cosine, so a larger dot product means a
  // smaller angle. At 0.5 the limit is about 0.878: faces 0.3 apart (0.955) blend, faces 0.7 apart
  // (0.765) keep their edge.
  const double cosLimit = std::cos(settings_.smoothingAngle);
  const std::int32_t start = e.smooth == 1 ? e.neighbourStart : -1;
  const bool grid = e.type == kTypeGridHeader;
  const std::int32_t rows = grid ? scene_.GridRows(entity) : 0;
  const int columns = grid ? scene_.GridColumns(entity) : 0;
  bool border = false;
  int n = 0;
  if (grid) {
    if (!points.Resize(5)) return OutOfMemory(), 0;
    n = scene_.GridCellPolygon(rowEntity, column, points.data());
    // Border cells can meet other surfaces or the opposite edge of their own grid, so they get a
    // wider search below.
    border = rowEntity == entity + 1 || rowEntity == entity + rows - 1 || column == 0 || column == columns - 2;
  } else {
    n = e.pointCount;
    if (!points.Resize(static_cast<std::size_t>(std::max(n, 0)))) return OutOfMemory(), 0;
    const PointRecord* p = scene_.ViewPoints(entity);
    if (!p) return 0;
    std::copy(p, p + n, points.data());
  }
  double face[3];
  if (n < 3 || !FaceNormal(points.data(), n, face)) return 0;
  if (faceNormal) std::copy(face, face + 3, faceNormal);
  *count = n;
  if (grid && n - 1 > 4) return 0;
  if (!normals.Resize(static_cast<std::size_t>(n))) return OutOfMemory(), 0;
  // The face normal is the starting value everywhere, which is already the answer for a flat
  // surface. The closing point keeps it, since the loops below stop at n - 1.
  for (int i = 0; i < n; ++i) std::copy(face, face + 3, normals[static_cast<std::size_t>(i)].v);
  if (start == -1) return 1;

  const int corners = n - 1;
  if (grid)
    for (int i = 0; i < corners; ++i) {
      // The cell's own normal must be the first entry of each list: the choice below measures the
      // others against it and starts its loops at 1. PointRecord serves here merely as a holder
      // for three components.
      corners_[i].list.Clear();
      if (!corners_[i].list.PushBack(PointRecord{face[0], face[1], face[2], 0.0, 0})) return OutOfMemory(), 0;
    }
  if (!references_.Resize(static_cast<std::size_t>(n))) return OutOfMemory(), 0;
  std::copy(points.data(), points.data() + n, references_.data());
  // The box must stay that of this outline during the whole search, because share tests every
  // candidate against it.
  SetBoundingBox(references_.data(), n);

  // The candidate's outline goes through its normal to the shared corners.
  bool memoryFailed = false;
  // Returns whether the candidate reached the box, even if it shares no corner or its normal is
  // refused. The links were counted by a box test too, so the count of remaining neighbours has to
  // follow the same measure.
  const auto share = [&](const PointRecord* cand, int candCount) {
    if (!PointsInBoundingBox(cand, candCount)) return false;
    int m = FindSharedVertex(cand, candCount, references_.data(), corners, 0);
    double other[3];
    if (m < 0 || !FaceNormal(cand, candCount, other)) return true;
    // A plane decides at once against its own normal. A grid cell defers the decision, since a
    // refused normal may still join through an accepted one.
    if (!grid && Dot(face, other) <= cosLimit) return true;
    // One candidate can share several corners; along a common edge it adds its normal to both
    // ends.
    while (m >= 0) {
      if (grid) {
        if (!corners_[m].list.PushBack(PointRecord{other[0], other[1], other[2], 0.0, 0})) memoryFailed = true;
      } else {
        for (int k = 0; k < 3; ++k) normals[static_cast<std::size_t>(m)].v[k] += other[k];
      }
      m = FindSharedVertex(cand, candCount, references_.data(), corners, m + 1);
    }
    return true;
  };

  std::int32_t k0 = start;
  // A grid has to reach its own cells even if its first linked neighbour comes later in the scene.
  if (grid && entity < k0) k0 = entity;
  std::int32_t remaining = e.neighbourCount;
  bool previousTouched = false;
  PointRecord cell[5];
  const std::int32_t total = scene_.Count();
  for (std::int32_t k = k0; k < total; ++k) {
    const SceneEntity& c = scene_.Entity(k);
    if (settings_.previewMode && !(c.mark & kMarkPreviewBit)) continue;
    // Ends the walk once the linked neighbours have been met, sparing the rest of the scene. For a
    // plane with count 2, the first touch leaves 1 and the second leaves 0, which breaks the loop.
    if (previousTouched) {
      --remaining;
      if (remaining < 1) break;
    }
    previousTouched = false;
    if (!(k >= start || k == entity) || !Visible(c) || !c.drawable || !PrintSelected(c, printing)) continue;
    if (c.type != kTypePlane && c.type != kTypeGridHeader) continue;
    if (!grid && k == entity) continue;
    // An inner cell has neighbours only within its own grid.
    if (grid && !(k == entity || border)) continue;
    // Surfaces of solid 0 belong to no common body and blend with nothing but themselves.
    if (e.solid == 0 ? k != entity : c.solid != e.solid) continue;
    bool touched = false;
    if (c.type == kTypeGridHeader) {
      const std::int32_t cRows = scene_.GridRows(k);
      const int cColumns = scene_.GridColumns(k);
      if (k == entity) {
        // The rows before, at and after the cell's row (wrapping round),
        // each once; the three columns about the cell unless it is a
        // border cell.
        const std::int32_t cellRow = rowEntity - entity;
        // With 5 rows the cell rows are 1 to 4, so row 1 picks 4, 1 and 2. With 3 rows, row 1
        // picks 2, 1 and 2; the repeat is dropped, as it would add the same normals twice.
        std::int32_t pick[3] = {cellRow - 1 < 1 ? rows - 1 : cellRow - 1, cellRow,
                                cellRow + 1 > rows - 1 ? 1 : cellRow + 1};
        std::int32_t taken[3];
        int takenCount = 0;
        for (std::int32_t r : pick)
          if (std::find(taken, taken + takenCount, r) == taken + takenCount) taken[takenCount++] = r;
        for (int a = 1; a < takenCount; ++a)
          for (int b = a; b > 0 && taken[b - 1] > taken[b]; --b) std::swap(taken[b - 1], taken[b]);
        int colPick[3] = {column - 1 < 0 ? columns - 2 : column - 1, column, column + 1 > columns - 2 ? 0 : column + 1};
        for (int t = 0; t < takenCount; ++t) {
          for (int col = 0; col <= columns - 2; ++col) {
            if (!border && col != colPick[0] && col != colPick[1] && col != colPick[2]) continue;
            // The cell's own normal is already in the lists as their first entry.
            if (taken[t] == cellRow && col == column) continue;
            const int cc = scene_.GridCellPolygon(entity + taken[t], col, cell);
            if (cc >= 2 && share(cell, cc)) touched = true;
          }
        }
      } else {
        for (std::int32_t r = 1; r < cRows; ++r)
          for (int col = 0; col <= cColumns - 2; ++col) {
            if (!(r == 1 || r == cRows - 1 || col == 0 || col == cColumns - 2)) continue;
            const int cc = scene_.GridCellPolygon(k + r, col, cell);
            if (cc >= 2 && share(cell, cc)) touched = true;
          }
      }
    } else {
      touched = share(scene_.ViewPoints(k), c.pointCount);
    }
    // The lambda can only note a failed PushBack, so the failure is acted on here, after each
    // entity.
    if (memoryFailed) return OutOfMemory(), 0;
    previousTouched = touched;
  }

  if (grid) {
    for (int i = 0; i < corners; ++i) {
      const WorkArray<PointRecord>& list = corners_[i].list;
      const double first[3] = {list[0].x, list[0].y, list[0].z};
      double sum[3] = {first[0], first[1], first[2]};
      const std::size_t size = list.size();
      if (!accepted_.Resize(size)) return OutOfMemory(), 0;
      // First pass: accept the normals within the angle of the cell's own. The marks then stay
      // fixed, so joining reaches one step and no further. With a limit of 30 degrees and normals
      // at 25, 50 and 75 degrees from the cell's own, 25 is accepted, 50 joins through 25, and 75
      // stays out because 50 was not marked.
      for (std::size_t j = 1; j < size; ++j) {
        const double v[3] = {list[j].x, list[j].y, list[j].z};
        accepted_[j] = Dot(v, first) > cosLimit ? 1 : 0;
        if (accepted_[j]) for (int q = 0; q < 3; ++q) sum[q] += v[q];
      }
      // One pass: a rejected normal near an accepted one joins too.
      for (std::size_t j = 1; j < size; ++j) {
        if (accepted_[j]) continue;
        const double v[3] = {list[j].x, list[j].y, list[j].z};
        for (std::size_t a = 1; a < size; ++a) {
          if (!accepted_[a]) continue;
          const double w[3] = {list[a].x, list[a].y, list[a].z};
          if (Dot(v, w) > cosLimit) {
            for (int q = 0; q < 3; ++q) sum[q] += v[q];
            break;
          }
        }
      }
      std::copy(sum, sum + 3, normals[static_cast<std::size_t>(i)].v);
    }
  }
  for (int i = 0; i < corners; ++i) {
    double* v = normals[static_cast<std::size_t>(i)].v;
    const double length = std::sqrt(Dot(v, v));
    // Normals that cancel each other leave a sum too short to give a direction; the corner then
    // takes the face normal. A NaN length fails the comparison as well and ends there too.
    if (length > 0.0 && length >= kTiny) {
      for (int q = 0; q < 3; ++q) v[q] /= length;
    } else {
      std::copy(face, face + 3, v);
    }
  }
  // The candidates went through their own buffers: the outline stands.
  return 1;
}

}  // namespace render
