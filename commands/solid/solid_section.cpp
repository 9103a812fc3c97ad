// Section Cutoff (10312) and Section Delete (10313): the line-like entities
// split where they cross the faces of an axis-aligned box (Section Delete
// then removes what lies inside), and every solid and loose face reaching
// into the box cut by a box solid, one pass and one fresh box each.

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "commands/create/cmdsave.h"
#include "commands/solid/solid.h"
#include "commands/solid/solidcommands.h"
#include "commands/solid/solidhost.h"
#include "core/box.h"
#include "core/curves.h"
#include "core/pathgeometry.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "view/pick/intersect.h"

namespace {

// Works on the document in two stages, lines first and faces after. SectionCut sorts the corners
// and calls CutLinesAtSectionBox, which replaces each crossed line by its pieces and, for Section
// Delete, drops the lines within. Then it adds a marker entity, parks what lies clear of the box,
// and gives each solid id with a face near the box one SolidBoolean pass, for which
// SelectFacesInBox chooses the faces. Flag bits and solid ids in the document carry the state
// between the steps, so the parked ids and the selection have to be put back at the end.
constexpr std::uint16_t kCmdArrow = 10018;
constexpr unsigned kEntSectionMarker = 255;
constexpr int kLastSolidId = 10239;
constexpr double kFlatWiden = 0.001;     // a flat box for the solids
constexpr double kFlatLineWiden = 1e-6;  // a flat box for the lines
constexpr double kSameCrossing = 1e-9;
constexpr double kPiLiteral = 3.1415926535898;
constexpr double kQuarterTurnLiteral = 1.5707963267949;
constexpr double kTwoDDepth = 100.0;
// Holds the user's selection during the passes, when kMarkSelected is needed to name the faces for
// each boolean.
constexpr int kMarkInside = 0x40;

// x1, y1, z1 is the low corner and x2, y2, z2 the high one. The bounds are inclusive, so a point
// on the surface counts as held.
struct Box {
  double x1, y1, z1, x2, y2, z2;
  bool Holds(const PointRecord& p) const {
    return p.x >= x1 && p.x <= x2 && p.y >= y1 && p.y <= y2 && p.z >= z1 && p.z <= z2;
  }
};

bool IsSectionLineType(unsigned t) {
  return t == kEntVector || t == kEntCurve || t == kEntBezier || t == kEntBezierCurve || t == kEntCircleArc ||
         t == kEntArrow;
}

}  // namespace

// ---- A polygon against the box ------------------------------------------------------------------

int CHALVSolid::PolygonMayTouchBox(double x1, double x2, double y1, double y2, double z1, double z2) const {
  // Outcodes of at most 64 kinds: a pair sharing no bit may cross the box.
  bool seen[64] = {};
  // Each vertex gets a bit for every side it lies beyond: 0x01 and 0x02 for y, 0x04 and 0x08 for
  // x, 0x10 and 0x20 for z. Code 0 is a vertex in the box or on its surface, which settles the
  // matter.
  for (std::int32_t i = 1; i <= m_workCount; ++i) {
    const double x = m_work.x[i], y = m_work.y[i], z = m_work.z[i];
    int code = 0;
    if (y > y2) code |= 0x01;
    else if (y < y1) code |= 0x02;
    if (x > x2) code |= 0x04;
    else if (x < x1) code |= 0x08;
    if (z > z2) code |= 0x10;
    else if (z < z1) code |= 0x20;
    if (code == 0) return 1;
    seen[code] = true;
  }
  // Codes 0x04 and 0x08, beyond either end of x, share nothing and give 1, while 0x04 and 0x05 are
  // both beyond x2. The 1 means no more than a maybe: 0x08 with 0x01 gives it too, though the line
  // between them may pass outside the corner. Vertices are paired whether or not they are
  // neighbours.
  for (int a = 1; a < 64; ++a) {
    if (!seen[a]) continue;
    for (int b = a + 1; b < 64; ++b)
      if (seen[b] && (a & b) == 0) return 1;
  }
  return 0;
}

// Sets kMarkSelected on the faces of one solid id, below index limit, that the box concerns, and
// returns whether anything is selected. box holds the low corner in 0 to 2 and the high one in 3
// to 5. With selectedEntitiesOnly, the caller must have moved the selection to kMarkInside
// beforehand.
bool CHALVSolid::SelectFacesInBox(std::int32_t limit, std::int16_t solid, const double* box) {
  CHALVDoc& doc = *m_pDocument;
  const bool selectedOnly = m_pHost->Settings().selectedEntitiesOnly;
  if (selectedOnly) {
    // Just this one bit goes, because candidate reads kMarkInside afterwards.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      doc.SetEntityFlags(e, doc.GetEntityFlags(e) & ~kMarkSelected);
  } else {
    doc.ClearSelection(0);
  }
  const auto candidate = [&](std::int32_t e) {
    const unsigned t = doc.GetEntityType(e);
    if (t != kEntPlane && t != kEntGridHeader) return false;
    if (!Usable(e) || doc.GetEntitySolid(e) != solid) return false;
    return !selectedOnly || (doc.GetEntityFlags(e) & kMarkInside) != 0;
  };
  const auto selectFace = [&](std::int32_t e) {
    // A grid is a header followed by its rows, as many as the header's point count, and they are
    // selected together.
    std::int32_t last = e;
    if (doc.GetEntityType(e) == kEntGridHeader) last = std::min(e + doc.GetEntityPointCount(e), doc.GetEntityCount() - 1);
    for (std::int32_t k = e; k <= last; ++k) doc.SetEntityFlags(k, doc.GetEntityFlags(k) | kMarkSelected);
  };
  const auto touches = [&](std::int32_t e) {
    if (doc.GetEntityType(e) == kEntPlane) {
      std::int32_t n = 0;
      if (!LoadEntityPolygon(e, m_work, n)) return false;
      m_workCount = n;
      return PolygonMayTouchBox(box[0], box[3], box[1], box[4], box[2], box[5]) != 0;
    }
    const std::int32_t last = std::min(e + doc.GetEntityPointCount(e), doc.GetEntityCount() - 1);
    const int perRow = last > e ? doc.GetEntityPointCount(e + 1) : 0;
    // A cell lies between row and row + 1, so the last row starts none. One cell that may touch
    // the box is enough for the grid.
    for (std::int32_t row = e + 1; row < last; ++row)
      for (int c = 0; c + 1 < perRow; ++c) {
        std::int32_t n = 0;
        LoadGridCell(m_work, n, row, c);
        m_workCount = n;
        if (PolygonMayTouchBox(box[0], box[3], box[1], box[4], box[2], box[5])) return true;
      }
    return false;
  };
  bool hit = false;
  for (std::int32_t e = 0; e < limit && e < doc.GetEntityCount(); ++e) {
    if (!candidate(e) || !touches(e)) continue;
    // Loose faces, with id 0, are chosen one by one; for a solid, the first face that may touch
    // the box ends the search.
    if (solid == 0) {
      selectFace(e);
      continue;
    }
    hit = true;
    break;
  }
  // One hit brings in the solid's other candidate faces as well, even those clear of the box, so
  // the boolean gets the body as a whole.
  if (hit) {
    for (std::int32_t e = 0; e < limit && e < doc.GetEntityCount(); ++e)
      if (candidate(e)) selectFace(e);
  }
  doc.RebuildSelectionList();
  return doc.HasSelection() != 0;
}

// ---- The line-like entities ------------------------------------------------------------------

int CHALVSolid::CutLinesAtSectionBox(double x1, double y1, double z1, double x2, double y2, double z2, int& degenerate,
                                     int& flatAxis) {
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  // Two or three equal axes leave a line or a point, which has no faces to cross, so the segment
  // from lineA to lineB is met directly. One equal axis makes a flat box, named by flatAxis as 1,
  // 2 or 3; for a degenerate box flatAxis keeps the caller's value.
  const int equalAxes = (x1 == x2) + (y1 == y2) + (z1 == z2);
  degenerate = equalAxes >= 2 ? 1 : 0;
  if (!degenerate) flatAxis = x1 == x2 ? 1 : y1 == y2 ? 2 : z1 == z2 ? 3 : 0;
  Box box{x1, y1, z1, x2, y2, z2};
  if (!degenerate) {
    // Gives the narrow sides an area: a box flat at x = 5 runs from 4.999999 to 5.000001. The
    // arguments x1 to z2 stay as they were.
    if (flatAxis == 1) box.x1 -= kFlatLineWiden, box.x2 += kFlatLineWiden;
    if (flatAxis == 2) box.y1 -= kFlatLineWiden, box.y2 += kFlatLineWiden;
    if (flatAxis == 3) box.z1 -= kFlatLineWiden, box.z2 += kFlatLineWiden;
  }
  // The six faces, each a rectangle of four corners.
  std::array<std::array<PointRecord, 4>, 6> faces{};
  {
    const double xs[2] = {box.x1, box.x2}, ys[2] = {box.y1, box.y2}, zs[2] = {box.z1, box.z2};
    for (int k = 0; k < 2; ++k) {
      faces[static_cast<std::size_t>(k)] = {PointRecord{xs[k], ys[0], zs[0], 0, 0}, PointRecord{xs[k], ys[1], zs[0], 0, 0},
                                             PointRecord{xs[k], ys[1], zs[1], 0, 0}, PointRecord{xs[k], ys[0], zs[1], 0, 0}};
      faces[static_cast<std::size_t>(2 + k)] = {
          PointRecord{xs[0], ys[k], zs[0], 0, 0}, PointRecord{xs[1], ys[k], zs[0], 0, 0},
          PointRecord{xs[1], ys[k], zs[1], 0, 0}, PointRecord{xs[0], ys[k], zs[1], 0, 0}};
      faces[static_cast<std::size_t>(4 + k)] = {
          PointRecord{xs[0], ys[0], zs[k], 0, 0}, PointRecord{xs[1], ys[0], zs[k], 0, 0},
          PointRecord{xs[1], ys[1], zs[k], 0, 0}, PointRecord{xs[0], ys[1], zs[k], 0, 0}};
    }
  }
  const PointRecord lineA{x1, y1, z1, 0, 0}, lineB{x2, y2, z2, 0, 0};
  const bool selectedOnly = host.Settings().selectedEntitiesOnly;
  doc.ClearSelection(kMarkSkipDraw);
  // Pieces are appended from this index on, so the loop does not meet its own output.
  const std::int32_t starting = doc.GetEntityCount();
  PointWorkBuffer a(PointWorkBuffer::Fill::kUnfilled), piece(PointWorkBuffer::Fill::kUnfilled);
  bool failed = false;

  for (std::int32_t i = 0; i < starting && !failed; ++i) {
    const unsigned t = doc.GetEntityType(i);
    if (t == kEntGridHeader) {
      // Jumps to the last row of the grid, and the loop's own step then leaves it.
      i += doc.GetEntityPointCount(i);
      continue;
    }
    if (!IsSectionLineType(t) || !Usable(i)) continue;
    if (selectedOnly && !(doc.GetEntityFlags(i) & kMarkSelected)) continue;
    if (!a.IsValid() || !piece.IsValid()) return 0;
    EntityRecord source{};
    doc.GetEntityRecord(i, source);
    int n = 0;
    doc.GetEntityPoints(i, a.data(), n, PointWorkBuffer::kCapacity - 1);
    LinePieceArc arc{};
    const bool isArc = t == kEntCircleArc && n >= 4;
    // Centre, plane point and radius have to be taken now, since expanding the arc replaces its
    // defining points in a.
    if (isArc) {
      arc.centre = a[0];
      arc.planePoint = a[3];
      arc.radius = std::sqrt(SquaredDistance3D(a[0], a[1]));
    }
    if (t == kEntArrow) {
      // The last two points are kept out of the path that is cut. In their place, the final piece
      // is added through Arrow.
      n = std::max(0, n - 2);
    } else if (t == kEntBezierCurve) {
      // Segment by segment with the step count the chain's length allows.
      const int steps = std::min(36, n > 0 ? 2 * 5000 / n : 36);
      // A chain of 400 points gets 10000 / 400 = 25 steps, and one of 277 points or fewer the full
      // 36, which holds the expanded length down.
      ExpandBezierChain(host.Curves(), a.data(), n, steps);
    } else {
      ExpandCurved(t, a.data(), n, host.Curves(), false);
    }
    if (n < 2) continue;

    // Pieces are built as runs: runStartPoint, then the points from a[runStart + 1] on. With P0 to
    // P3 and a crossing C between P1 and P2, the first run is P0, P1, C; runStart is then 1,
    // runStartPoint is C, and the tail is C, P2, P3.
    std::int32_t runStart = 0;
    PointRecord runStartPoint = a[0];
    bool crossed = false;
    // Adds one piece and returns false when that fails. AddLinePiece works from m_work, counted
    // from 1, while an arrow's tail is handed over in piece.
    const auto emit = [&](const PointRecord* pts, std::int32_t count, bool arrowTail) {
      if (count < 1) return true;
      const std::int32_t before = doc.GetEntityCount();
      int added = 0;
      if (arrowTail) {
        for (std::int32_t k = 0; k < count; ++k) piece[k] = pts[k];
        CHALVCmdSave save(&doc);
        added = save.Arrow(kCmdArrow, piece.data(), count) == 1 && doc.GetEntityCount() > before;
      } else {
        m_workCount = count;
        if (!EnsureCapacity(count + 1)) return false;
        for (std::int32_t k = 0; k < count; ++k) {
          m_work.x[k + 1] = pts[k].x;
          m_work.y[k + 1] = pts[k].y;
          m_work.z[k + 1] = pts[k].z;
        }
        added = AddLinePiece(source, isArc ? &arc : nullptr);
      }
      if (!added) return false;
      // The new piece is taken to be the last entity and gets the look and group of its source.
      // The mark is copied without kMarkSkipDraw, the bit by which DeleteMarked later picks the
      // crossed sources.
      const std::int32_t e = doc.GetEntityCount() - 1;
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      r.color = source.color;
      r.lineThickness = source.lineThickness;
      r.lineScale = source.lineScale;
      r.group = source.group;
      r.lineType = source.lineType;
      r.layer = source.layer;
      r.mark = static_cast<std::uint8_t>(source.mark & ~kMarkSkipDraw);
      r.material = source.material;
      r.smooth = source.smooth;
      if (arrowTail) r.undoMark = 1;
      doc.PutEntityRecord(e, r);
      return true;
    };
    const auto emitRun = [&](std::int32_t j, const PointRecord& end) {
      // From the run's start point through points runStart+1 .. j and end.
      std::int32_t m = 0;
      piece[m++] = runStartPoint;
      for (std::int32_t k = runStart + 1; k <= j; ++k) piece[m++] = a[k];
      piece[m++] = end;
      std::vector<PointRecord> copy(piece.data(), piece.data() + m);
      return emit(copy.data(), m, false);
    };
    for (std::int32_t j = 0; j + 1 < n && !failed; ++j) {
      PointRecord found[2]{};
      int crossings = 0;
      if (!degenerate) {
        // A straight segment meets the surface of a box in two points at most, so the search ends
        // there. Where it passes through an edge or corner, two faces can report the same point; a
        // second find within 1e-9 on each axis is dropped.
        for (const auto& f : faces) {
          if (crossings >= 2) break;
          PointRecord corners[5] = {f[0], f[1], f[2], f[3], f[0]};
          double out[3] = {0, 0, 0};
          if (IntersectSegmentPolygon(corners, 4, a[j], a[j + 1], out, 1, 1, 1) < 0) continue;
          const PointRecord c{out[0], out[1], out[2], 0.0, 0};
          if (crossings == 1 && std::fabs(c.x - found[0].x) <= kSameCrossing && std::fabs(c.y - found[0].y) <= kSameCrossing &&
              std::fabs(c.z - found[0].z) <= kSameCrossing)
            continue;
          found[crossings++] = c;
        }
      } else {
        PointRecord s1 = a[j], s2 = a[j + 1], l1 = lineA, l2 = lineB, c{};
        int kind = -1;
        if (ClassifySegmentIntersection(doc, s1, s2, l1, l2, c, kind) && kind >= 0) {
          const double len[3] = {std::fabs(a[j + 1].x - a[j].x), std::fabs(a[j + 1].y - a[j].y),
                                 std::fabs(a[j + 1].z - a[j].z)};
          const double p[3] = {c.x, c.y, c.z};
          const double s[3] = {a[j].x, a[j].y, a[j].z}, e[3] = {a[j + 1].x, a[j + 1].y, a[j + 1].z};
          bool within = true;
          // The point must lie between the segment's ends on each axis. For x from 0 to 10, c.x =
          // 4 is 4 and 6 away from them and passes, while 12 is 12 away from 0 and fails.
          for (int k = 0; k < 3; ++k)
            if (std::fabs(p[k] - s[k]) > len[k] || std::fabs(p[k] - e[k]) > len[k]) within = false;
          if (within) found[crossings++] = c;
        }
      }
      if (crossings == 0) continue;
      crossed = true;
      if (crossings == 1) {
        if (!emitRun(j, found[0])) failed = true;
        runStart = j;
        runStartPoint = found[0];
        continue;
      }
      // Two crossings split the segment in three: the run up to the nearer one, the stretch
      // between them, and the start of the next run at the farther one. The faces are tried in a
      // fixed order, not along the segment, so the distance from a[j] decides which is nearer.
      const double d0 = SquaredDistance3D(a[j], found[0]), d1 = SquaredDistance3D(a[j], found[1]);
      const int nearIndex = d0 < d1 ? 0 : 1;
      const PointRecord nearC = found[nearIndex], farC = found[1 - nearIndex];
      if (!emitRun(j, nearC)) failed = true;
      PointRecord inside[2] = {found[0], found[1]};
      // An arc's inner piece has to run from near to far, along the arc; the ends of a straight
      // one may stand in either order.
      if (isArc) {
        inside[0] = nearC;
        inside[1] = farC;
      }
      if (!failed && !emit(inside, 2, false)) failed = true;
      runStart = j;
      runStartPoint = farC;
    }
    if (!crossed || failed) continue;
    // The tail: from the run's start point through the remaining points.
    std::vector<PointRecord> tail;
    tail.push_back(runStartPoint);
    for (std::int32_t k = runStart + 1; k < n; ++k) tail.push_back(a[k]);
    if (!emit(tail.data(), static_cast<std::int32_t>(tail.size()), t == kEntArrow)) failed = true;
    // Replaces the flags as a whole, which is why the drawing loop below can compare for equality.
    // The source itself stays until its pieces are in the document.
    doc.SetEntityFlags(i, kMarkSkipDraw);
  }
  // A piece that could not be added fails the command: its source stays.
  if (failed) {
    m_status = kSolidAddFailed;
    return 1;
  }
  for (std::int32_t e = 0; e < starting; ++e)
    if (doc.GetEntityFlags(e) == kMarkSkipDraw) host.DrawEntity(e, true);
  for (std::int32_t e = starting; e < doc.GetEntityCount(); ++e) host.DrawEntity(e, false);
  DeleteMarked(kMarkSkipDraw);

  if (doc.m_wRunningCommand == solidcmd::kSectionDelete) {
    // From here on the box counts as it was passed in, without the widening.
    const Box inside{x1, y1, z1, x2, y2, z2};
    PointWorkBuffer pts(PointWorkBuffer::Fill::kUnfilled);
    if (!pts.IsValid()) return 0;
    // The ends of a cut line lie on the box surface, where Holds may also answer yes, so line-like
    // entities are judged by the points between their ends. Text and hatches go when all their
    // tested points are held.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const unsigned t = doc.GetEntityType(e);
      const bool text = t == kEntText3D || t == kEntText2D || t == kEntHatch;
      if (!(IsSectionLineType(t) || text) || !Usable(e)) continue;
      if (selectedOnly && !(doc.GetEntityFlags(e) & kMarkSelected)) continue;
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      int m = 0;
      doc.GetEntityPoints(e, pts.data(), m, PointWorkBuffer::kCapacity - 1);
      if (t == kEntArrow) m -= 2;
      if (t == kEntHatch) m -= 1;
      if (t == kEntText2D && m >= 3) {
        const double w = std::sqrt(SquaredDistance3D(pts[0], pts[1]));
        const double h = std::sqrt(SquaredDistance3D(pts[0], pts[2]));
        // The text's rectangle is rebuilt from its width, height and angle, with lineScale read in
        // degrees. lineType moves it back along the baseline, by half the width for 1 and the full
        // width for 2: with w = 10 and angle 0, type 1 shifts the corners by -5 in x.
        const double angle = r.lineScale * kPiLiteral / 180.0;
        PointRecord p0 = pts[0];
        PointRecord p1{p0.x + w * std::cos(angle), p0.y + w * std::sin(angle), p0.z, 0, 0};
        PointRecord p2{p0.x + h * std::cos(angle + kQuarterTurnLiteral), p0.y + h * std::sin(angle + kQuarterTurnLiteral),
                       p0.z, 0, 0};
        PointRecord p3{p1.x + p2.x - p0.x, p1.y + p2.y - p0.y, p0.z, 0, 0};
        double shift = r.lineType == 2 ? 1.0 : r.lineType == 1 ? 0.5 : 0.0;
        PointRecord q[4] = {p0, p1, p2, p3};
        for (auto& p : q) {
          p.x -= shift * w * std::cos(angle);
          p.y -= shift * w * std::sin(angle);
        }
        for (int k = 0; k < 4; ++k) pts[k] = q[k];
        m = 4;
      } else if (t == kEntCircleArc && m >= 3) {
        // Equal points 1 and 2 mean an arc that closes on itself, and its centre is tested.
        // Otherwise the arc is expanded and its middle point goes to pts[1], the one place the
        // test looks at when m is 3.
        if (pts[1].x == pts[2].x && pts[1].y == pts[2].y && pts[1].z == pts[2].z) {
          pts[1] = pts[0];
        } else {
          int k = m;
          ExpandArc(pts.data(), k, 18);
          if (k == 2) {
            pts[1] = PointRecord{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2, (pts[0].z + pts[1].z) / 2, 0, 0};
          } else if (k > 2) {
            const PointRecord middle = pts[k / 2], last = pts[k - 1];
            pts[1] = middle;
            pts[2] = last;
          }
        }
        m = 3;
      } else if (m == 2) {
        // Two points have none between them, so the midpoint is put in: a line from (0, 0, 0) to
        // (4, 0, 0) is judged at (2, 0, 0).
        pts[2] = pts[1];
        pts[1] = PointRecord{(pts[0].x + pts[2].x) / 2, (pts[0].y + pts[2].y) / 2, (pts[0].z + pts[2].z) / 2, 0, 0};
        m = 3;
      }
      if (m < 1) continue;
      bool in = false;
      if (text) {
        in = true;
        for (int k = 0; k < m; ++k) in = in && inside.Holds(pts[k]);
      } else {
        for (int k = 1; k <= m - 2 && !in; ++k) in = inside.Holds(pts[k]);
      }
      if (in) {
        doc.SetEntityFlags(e, kMarkSkipDraw);
        host.DrawEntity(e, true);
      }
    }
    DeleteMarked(kMarkSkipDraw);
  }
  m_status = 0;
  return 1;
}

// ---- The command ---------------------------------------------------------------------------------

int CHALVSolid::SectionCut(std::uint16_t commandId, const PointRecord* points, std::int32_t count) {
  // Returns 1 when done, and 0 after an earlier failure, with too few points, when a line piece
  // could not be added or when a boolean failed.
  if (m_failed || count < 2) return 0;
  CHALVDoc& doc = *m_pDocument;
  SolidHost& host = *m_pHost;
  const SolidSettings settings = host.Settings();
  const bool selectedOnly = settings.selectedEntitiesOnly;
  const bool cutoff = commandId != solidcmd::kSectionDelete;
  if (doc.HasSelection()) doc.DrawSelectionHandles(2);
  // Sorting allows any two opposite corners to be entered. The result has the low corner in 0 to 2
  // and the high one in 3 to 5, the layout SelectFacesInBox expects.
  double box[6] = {std::min(points[0].x, points[1].x), std::min(points[0].y, points[1].y),
                   std::min(points[0].z, points[1].z), std::max(points[0].x, points[1].x),
                   std::max(points[0].y, points[1].y), std::max(points[0].z, points[1].z)};
  if (doc.m_n2DDrawing) {
    // In a 2D drawing the depth comes from the drawing's bounds, with 100 added on each side: one
    // that lies at z = 0 gets a box from -100 to 100.
    PointRecord bounds[2]{};
    doc.GetDrawingBounds(bounds, 0, 0, 0);
    box[2] = std::min(bounds[0].z, bounds[1].z) - kTwoDDepth;
    box[5] = std::max(bounds[0].z, bounds[1].z) + kTwoDDepth;
  }
  int degenerate = 0, flatAxis = 0;
  CutLinesAtSectionBox(box[0], box[1], box[2], box[3], box[4], box[5], degenerate, flatAxis);
  // The failure has to be read from m_status, as the return value is 1 in that case too.
  if (m_status == kSolidAddFailed) {
    host.SetFailedMessage(kInsufficientMemory);
    return 0;
  }
  // Every return from here on goes through this, so that the handles match the selection that is
  // left.
  const auto finish = [&](bool ok) {
    doc.RebuildSelectionList();
    if (doc.HasSelection()) {
      if (doc.Handles().count == 0) doc.Handles().count = 1;
      doc.DrawSelectionHandles(1);
    } else {
      doc.SetHandlePoints(nullptr, 0);
    }
    return ok ? 1 : 0;
  };
  // A line or a point has no volume to cut solids with, so the work ends with the lines.
  if (degenerate) return finish(true);
  if (flatAxis >= 1 && flatAxis <= 3) {
    // A box solid needs thickness: flat at y = 5, flatAxis is 2, box[1] becomes 4.999 and box[4]
    // becomes 5.001.
    box[flatAxis - 1] -= kFlatWiden;
    box[flatAxis + 2] += kFlatWiden;
  }
  // The marker: everything below it was there before the passes.
  {
    const double xs[2] = {box[0], box[3]}, ys[2] = {box[1], box[4]}, zs[2] = {box[2], box[5]};
    if (!AddSolidEntity(kEntSectionMarker, xs, ys, zs, 2)) return finish(true);
  }
  SolidWaitScope wait(host);
  const bool twoDSelect = settings.twoDSelectMode;
  host.Set2DSelectMode(false);

  // What the box cannot reach is parked.
  std::vector<std::int16_t> parkedWords;
  // Hides an entity from the passes by swapping its solid id for kParkedSolidId. The id waits in
  // workWord, whose former value goes to parkedWords. That list does not say which entity a word
  // belongs to, so parking and restoring must meet the entities in the same order.
  const auto park = [&](std::int32_t e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.solid == kParkedSolidId) return;
    parkedWords.push_back(r.workWord);
    r.workWord = r.solid;
    r.solid = kParkedSolidId;
    doc.PutEntityRecord(e, r);
  };
  {
    // The comparisons are strict, so what just touches the box is not parked.
    const auto misses = [&](const PointRecord& lo, const PointRecord& hi) {
      return lo.x > box[3] || lo.y > box[4] || lo.z > box[5] || hi.x < box[0] || hi.y < box[1] || hi.z < box[2];
    };
    // The reach of each solid, taken once.
    std::vector<std::array<PointRecord, 2>> reach(10241);
    std::vector<bool> has(10241, false);
    const auto gridReach = [&](std::int32_t header, PointRecord& lo, PointRecord& hi) {
      // The box starts inside out, so that the extents of the first row replace both corners. A
      // grid whose rows have no extents then counts as missed.
      lo = PointRecord{1e300, 1e300, 1e300, 0, 0};
      hi = PointRecord{-1e300, -1e300, -1e300, 0, 0};
      const std::int32_t last = std::min(header + doc.GetEntityPointCount(header), doc.GetEntityCount() - 1);
      for (std::int32_t r = header + 1; r <= last; ++r) {
        PointRecord l{}, h{};
        if (doc.GetEntityExtents(r, l, h)) WidenBox(lo, hi, l, h);
      }
    };
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const std::int16_t s = doc.GetEntitySolid(e);
      const unsigned t = doc.GetEntityType(e);
      // The table covers the ids 1 to 10240. Rows are passed over because gridReach takes them in
      // through their header.
      if (s <= 0 || s > 10240 || t == kEntGridRow || t == kEntSectionMarker) continue;
      PointRecord l{}, h{};
      if (t == kEntGridHeader)
        gridReach(e, l, h);
      else if (!doc.GetEntityExtents(e, l, h))
        continue;
      auto& rb = reach[static_cast<std::size_t>(s)];
      if (!has[static_cast<std::size_t>(s)]) {
        rb = {l, h};
        has[static_cast<std::size_t>(s)] = true;
      } else {
        WidenBox(rb[0], rb[1], l, h);
      }
    }
    // Which solids the box misses (decided once per solid), then one pass
    // in drawing order parks them and the loose faces it misses: the
    // parked words come back in that order.
    std::vector<bool> parkSolid(static_cast<std::size_t>(kParkedSolidId), false);
    std::vector<std::int16_t> parkOther;  // ids outside the table
    const auto parks = [&](std::int16_t s) {
      if (s > 0 && s < kParkedSolidId) return static_cast<bool>(parkSolid[static_cast<std::size_t>(s)]);
      return std::find(parkOther.begin(), parkOther.end(), s) != parkOther.end();
    };
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const unsigned t = doc.GetEntityType(e);
      if (t == kEntSectionMarker || t == kEntGridRow) continue;
      const std::int16_t s = doc.GetEntitySolid(e);
      if (s == 0 || s == kParkedSolidId || parks(s)) continue;
      PointRecord l{}, h{};
      // A solid with a known reach is judged as a whole, so one face near the box keeps the entire
      // solid unparked.
      if (s > 0 && s <= 10240 && has[static_cast<std::size_t>(s)]) {
        l = reach[static_cast<std::size_t>(s)][0];
        h = reach[static_cast<std::size_t>(s)][1];
      } else if (t == kEntGridHeader) {
        gridReach(e, l, h);
      } else if (!doc.GetEntityExtents(e, l, h)) {
        continue;
      }
      if (!misses(l, h)) continue;
      if (s > 0 && s < kParkedSolidId)
        parkSolid[static_cast<std::size_t>(s)] = true;
      else
        parkOther.push_back(s);
    }
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
      const unsigned t = doc.GetEntityType(e);
      if (t == kEntSectionMarker) continue;
      const std::int16_t s = doc.GetEntitySolid(e);
      if (s == kParkedSolidId) continue;
      // Entities of a solid are parked by id, grid rows included. Loose ones are tested singly,
      // and a loose grid is parked together with its rows, after which e stands on the last of
      // them.
      if (s != 0) {
        if (parks(s)) park(e);
        continue;
      }
      if (t == kEntGridRow) continue;
      PointRecord l{}, h{};
      if (t == kEntGridHeader) {
        gridReach(e, l, h);
      } else if (!doc.GetEntityExtents(e, l, h)) {
        continue;
      }
      if (!misses(l, h)) continue;
      if (t == kEntGridHeader) {
        const std::int32_t last = std::min(e + doc.GetEntityPointCount(e), doc.GetEntityCount() - 1);
        for (std::int32_t k = e; k <= last; ++k) park(k);
        e = last;
      } else {
        park(e);
      }
    }
  }
  // The ids have changed, so the faces cached by FacesOf must be built anew.
  ++m_solidEpoch;

  std::int32_t candidate = 0;
  bool commandFailed = false;
  std::int16_t lastBox = 0;
  // Each pass treats one candidate. The number is kept between passes and goes up, so no id is
  // treated twice. A pass that finds no candidate ends the loop: with three solids to cut and no
  // failure, four boxes are made.
  for (;;) {
    std::int32_t marker = -1;
    // The marker is looked up in each pass, since deleting entities shifts its index.
    for (std::int32_t e = doc.GetEntityCount() - 1; e >= 0; --e)
      if (doc.GetEntityType(e) == kEntSectionMarker) {
        marker = e;
        break;
      }
    if (marker < 0) break;
    const std::int32_t before = doc.GetEntityCount();
    PointWorkBuffer corners;
    if (!corners.IsValid()) break;
    corners[0] = PointRecord{box[0], box[1], box[2], 0, 0};
    corners[1] = PointRecord{box[3], box[4], box[5], 0, 0};
    CHALVCmdSave save(&doc);
    const int made = save.Box(corners.data(), 2);
    // The id is read from the last entity and stays 0 when nothing was added. What a failed
    // attempt left behind is removed before the loop ends.
    const std::int16_t boxId = made && doc.GetEntityCount() > before ? doc.GetEntitySolid(doc.GetEntityCount() - 1) : 0;
    if (boxId == 0) {
      for (std::int32_t e = before; e < doc.GetEntityCount(); ++e) doc.SetEntityFlags(e, 0x81);
      DeleteMarked();
      break;
    }
    // The box ids handed out: every one but the last is freed at the end.
    if (lastBox != 0 && lastBox != boxId && cutoff) m_sectionBoxes.push_back(lastBox);
    lastBox = boxId;
    // The selection moves to kMarkInside before SelectFacesInBox clears and sets kMarkSelected for
    // its own choice.
    if (selectedOnly)
      for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
        if (doc.GetEntityFlags(e) & kMarkSelected) doc.SetEntityFlags(e, kMarkInside);
    // The ids with a face below the marker: no other can have faces in the box.
    std::vector<bool> hasFace(static_cast<std::size_t>(kLastSolidId) + 1, false);
    // Gathered afresh in each pass, because the boolean before may have changed the faces.
    for (std::int32_t e = 0; e < marker; ++e) {
      const std::int16_t s = doc.GetEntitySolid(e);
      if (s < 0 || s > kLastSolidId) continue;
      const unsigned t = doc.GetEntityType(e);
      if (t == kEntPlane || t == kEntGridHeader) hasFace[static_cast<std::size_t>(s)] = true;
    }
    bool ran = false;
    while (candidate <= kLastSolidId) {
      // The fresh box is not its own target, and id 0, the loose faces, does not have to be
      // registered as a solid.
      if (candidate == boxId || !hasFace[static_cast<std::size_t>(candidate)] ||
          (candidate != 0 && !doc.IsSolidIdUsed(candidate))) {
        ++candidate;
        continue;
      }
      if (!SelectFacesInBox(marker, static_cast<std::int16_t>(candidate), box)) {
        // The attempt has altered the selection even though no face was found, so it is restored
        // here as well as after a boolean.
        doc.RestoreSelection(1);
        ++candidate;
        continue;
      }
      std::uint16_t operation = solidcmd::kSectionSubtract;
      // Section Cutoff uses the same operation for solids and loose faces, while Section Delete
      // has one for each.
      if (!cutoff) operation = candidate > 0 ? solidcmd::kSolidSubtract : solidcmd::kSubtractFromSelection;
      if (candidate > 0) {
        // Before the two are combined, the box takes the colour of the solid's first usable entity
        // that is not a grid header.
        for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
          if (doc.GetEntitySolid(e) != candidate || !Usable(e) || doc.GetEntityType(e) == kEntGridHeader) continue;
          const std::int32_t color = doc.GetEntityColor(e);
          for (std::int32_t k = 0; k < doc.GetEntityCount(); ++k)
            if (doc.GetEntitySolid(k) == boxId) doc.SetEntityColor(k, color);
          break;
        }
      }
      // The ids go to copies of the entered points: the recorder reads them.
      PointRecord first = points[0], second = points[1];
      first.x = candidate;
      second.x = boxId;
      if (!SolidBoolean(operation, first, second, 1)) commandFailed = true;
      doc.RestoreSelection(1);
      ++candidate;
      ran = true;
      break;
    }
    // What is left of this box goes before the next pass makes its own. Section Delete gives the
    // id back at once; Section Cutoff holds on to its ids until the end, since entities may still
    // carry them.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntitySolid(e) == boxId && Usable(e)) doc.SetEntityFlags(e, 0x81);
    DeleteMarked();
    if (!cutoff) doc.FreeSolidId(boxId, 1);
    if (!ran || commandFailed) break;
  }

  // Tidying up.
  if (selectedOnly) {
    // The way back from kMarkInside to kMarkSelected, which replaces the flags as a whole.
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (Usable(e) && (doc.GetEntityFlags(e) & kMarkInside)) doc.SetEntityFlags(e, kMarkSelected);
    doc.ClearSelection(kMarkInside);
  }
  // Undoes park in the same entity order. workWord is read as the id before its own former value
  // returns to it; the other way round, the id would be lost.
  std::size_t next = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.solid != kParkedSolidId) continue;
    r.solid = r.workWord;
    if (next < parkedWords.size()) r.workWord = parkedWords[next++];
    doc.PutEntityRecord(e, r);
  }
  // The restored ids make the cached faces out of date once more.
  ++m_solidEpoch;
  for (std::int32_t e = doc.GetEntityCount() - 1; e >= 0; --e)
    if (doc.GetEntityType(e) == kEntSectionMarker) {
      doc.SetEntityFlags(e, 0x81);
      DeleteMarked();
      break;
    }
  host.Set2DSelectMode(twoDSelect);
  // Entities for which IsMarkedInsideBox holds may stem from different passes and so from
  // different boxes; giving them the last box's id brings them under one solid. An earlier box id
  // is freed unless some entity still carries it.
  if (cutoff && lastBox != 0) {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (IsMarkedInsideBox(e)) SetSolidId(e, lastBox);
    doc.UseSolidId(lastBox);
    for (std::int16_t id : m_sectionBoxes)
      if (id != lastBox) {
        bool carried = false;
        for (std::int32_t e = 0; e < doc.GetEntityCount() && !carried; ++e) carried = doc.GetEntitySolid(e) == id;
        if (!carried) doc.FreeSolidId(id, 0);
      }
  }
  // The saved undo markers are the undo store's again.
  RestoreInsideMarks();
  // A failed boolean also passes through the tidying above, so the parked ids are back and the
  // marker is gone before 0 is returned.
  if (commandFailed) {
    finish(false);
    return 0;
  }
  return finish(true);
}
