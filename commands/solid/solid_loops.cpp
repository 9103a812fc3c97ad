// The intersection lines of a run turned into loops: their small gaps
// closed and dangling ones removed, the lines of one face's plane chained,
// faces cut along each chain, and the open side of a slice closed with cap
// faces. Progress is flashed in the active view.

#include <algorithm>
#include <cmath>
#include <vector>

#include "commands/solid/solid.h"
#include "commands/solid/solidhost.h"
#include "document/halvdoc.h"

namespace {

// JoinIntersectionLines compares this with the straight distance in space, while ChainLinesInFace
// compares it axis by axis through Near.
constexpr double kJoined = 0.0001;   // ends this near are joined already
constexpr double kLongestGap = 5.0;  // the greatest gap closed
constexpr double kInPlane = 0.07;    // a line lies in a face's plane; chain ends meet
// The two values are bits of one state a line: 1 and 2 add up to 3, a line with both ends joined,
// which is passed over.
constexpr std::int32_t kStartJoined = 1;
constexpr std::int32_t kEndJoined = 2;

double Distance(const double* a, const double* b) {
  double dx = 0.0, dy = 0.0, dz = 0.0, d = 0.0;
  Delta3D(a[0], a[1], a[2], b[0], b[1], b[2], &dx, &dy, &dz, &d);
  return d;
}

// Tests a box and not a sphere: with a tolerance of 0.07 two points may lie about 0.12 apart along
// the diagonal and still pass.
bool Near(const double* a, const double* b, double tolerance) {
  return std::fabs(a[0] - b[0]) <= tolerance && std::fabs(a[1] - b[1]) <= tolerance &&
         std::fabs(a[2] - b[2]) <= tolerance;
}

// The greatest difference along one axis, the same measure as Near, so that of two ends that both
// pass Near the closer one can be chosen.
double Gap(const double* a, const double* b) {
  return std::max({std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]), std::fabs(a[2] - b[2])});
}

}  // namespace

// A line with bit 0x01 in its mark does not count. ToggleLineFlags relies on this to take lines
// out of the search for a while without deleting them.
bool CHALVSolid::IsIntersectionLine(std::int32_t entity) const {
  EntityRecord r{};
  m_pDocument->GetEntityRecord(entity, r);
  return r.entityType == kEntVector && r.solid == kSolidLineMarker && (r.mark & 0x81) != 0x81 &&
         (r.mark & 0x01) == 0 && r.pointCount >= 2;
}

// Reads the first two points only, so a line with more points is treated as its first segment.
// IsIntersectionLine has to accept the entity first, as it checks that two points exist.
void CHALVSolid::LineEnds(std::int32_t entity, double* start, double* end) const {
  PointRecord ends[2]{};
  m_pDocument->GetEntityPointRange(entity, 0, 2, ends);
  start[0] = ends[0].x;
  start[1] = ends[0].y;
  start[2] = ends[0].z;
  end[0] = ends[1].x;
  end[1] = ends[1].y;
  end[2] = ends[1].z;
}

// Polylines are counted from 1 here: slot 0 is a filler and the count of 2 covers slots 1 and 2.
void CHALVSolid::FlashLine(const double* a, const double* b, std::int32_t color) {
  double xs[3] = {0.0, a[0], b[0]}, ys[3] = {0.0, a[1], b[1]}, zs[3] = {0.0, a[2], b[2]};
  m_pHost->FlashPolyline(xs, ys, zs, 2, color);
}

// Visits the lines in order. For each open end it first looks for a touching end, then for the
// nearest end within kLongestGap, and moves one of the two onto the other. A line with an end that
// finds neither is marked for deletion. A range of a single line is left alone. On return last may
// be lower than before, so callers must use the new value.
void CHALVSolid::JoinIntersectionLines(std::int32_t& first, std::int32_t& last) {
  CHALVDoc& doc = *m_pDocument;
  // One state a line: the table holds kMostLines, and more lines are left
  // as they were recorded.
  if (first == last || last < first || last - first + 1 > kMostLines) return;
  const SolidSettings settings = m_pHost->Settings();
  const std::int32_t lines = last - first + 1;
  const auto state = [&](std::int32_t e) -> std::int32_t& { return m_lineEndStates[e - first]; };
  // The lines' ends, kept here as they are moved, and whether each is still
  // an intersection line.
  struct Line {
    bool alive = false;
    double ends[2][3]{};
  };
  std::vector<Line> line(static_cast<std::size_t>(lines));
  for (std::int32_t e = first; e <= last; ++e) {
    Line& l = line[static_cast<std::size_t>(e - first)];
    l.alive = IsIntersectionLine(e);
    if (l.alive) LineEnds(e, l.ends[0], l.ends[1]);
  }
  const auto at = [&](std::int32_t e) -> Line& { return line[static_cast<std::size_t>(e - first)]; };
  // The document and the kept ends change together. Later distances are taken from the kept ends,
  // so a move written to the document alone would be missed by the rest of the loop.
  const auto move = [&](std::int32_t e, int end, const double* to) {
    PutDocumentPoint(doc.GetEntityFirstPoint(e) + end, to[0], to[1], to[2]);
    std::copy(to, to + 3, at(e).ends[end]);
  };
  bool deleted = false;
  std::fill(m_lineEndStates, m_lineEndStates + lines, 0);
  for (std::int32_t m = first; m <= last; ++m) {
    if (!at(m).alive || state(m) == (kStartJoined | kEndJoined)) continue;
    double (&ends)[2][3] = at(m).ends;
    if (!deleted && state(m) == 0) FlashLine(ends[0], ends[1], settings.backgroundColor);
    struct Candidate {
      std::int32_t line = -1;
      int end = 0;  // 0 its start, 1 its end
      // The search starts from the limit and takes only smaller distances: a gap of 4.9 becomes a
      // candidate, one of exactly 5.0 does not.
      double distance = kLongestGap;
    } candidates[2];
    for (std::int32_t k = first; k <= last; ++k) {
      if (k == m || !at(k).alive) continue;
      const double (&p)[2][3] = at(k).ends;
      for (int mine = 0; mine < 2; ++mine) {
        const std::int32_t bit = mine == 0 ? kStartJoined : kEndJoined;
        // The bit can be set by an earlier line k of this same loop, after which the end needs no
        // further search.
        if (state(m) & bit) continue;
        for (int theirs = 0; theirs < 2; ++theirs) {
          const double d = Distance(ends[mine], p[theirs]);
          // The bit is set on both lines, so that line k does not treat this end as open on its
          // own turn.
          if (d < kJoined) {
            state(k) |= theirs == 0 ? kStartJoined : kEndJoined;
            state(m) |= bit;
            break;
          }
          if (d < candidates[mine].distance) candidates[mine] = Candidate{k, theirs, d};
        }
      }
    }
    bool startOver = false;
    for (int mine = 0; mine < 2; ++mine) {
      const std::int32_t bit = mine == 0 ? kStartJoined : kEndJoined;
      if (state(m) & bit) continue;
      const Candidate& c = candidates[mine];
      // Nothing lies within reach of this end, so the line cannot be part of a loop. Its other end
      // is not looked at any more, as the whole line goes.
      if (c.line < 0) {
        MarkForDelete(m);
        at(m).alive = false;
        deleted = true;
        const std::int32_t other = mine == 0 ? kEndJoined : kStartJoined;
        if (state(m) & other) {
          // Its partner's end dangles now: every line is looked at again.
          std::fill(m_lineEndStates, m_lineEndStates + lines, 0);
          // Each new start follows the loss of one line, and a lost line is never made alive
          // again, so the number of restarts is limited by the number of lines.
          startOver = true;
        }
        break;
      }
      const double (&theirs)[2][3] = at(c.line).ends;
      FlashLine(theirs[0], theirs[1], settings.backgroundColor);
      const double mineLength = Distance(ends[0], ends[1]);
      const double theirLength = Distance(theirs[0], theirs[1]);
      const std::int32_t theirBit = c.end == 0 ? kStartJoined : kEndJoined;
      // The longer line gives way, as the same shift turns it less: with 2 for this line and 8 for
      // the other, the other's end moves here. If that end is already joined it must stay, or the
      // joint would open, and this line's end moves instead.
      if (theirLength >= mineLength && (state(c.line) & theirBit) == 0) {
        const double to[3] = {ends[mine][0], ends[mine][1], ends[mine][2]};
        move(c.line, c.end, to);
        state(c.line) |= theirBit;
      } else {
        const double to[3] = {theirs[c.end][0], theirs[c.end][1], theirs[c.end][2]};
        move(m, mine, to);
      }
      // When this line moved to a free end, the other line's bit is still unset. It gets set on
      // that line's own turn, where the distance is then 0.
      state(m) |= bit;
    }
    // The loop's increment follows, so the next line looked at is first.
    if (startOver) m = first - 1;
  }
  if (deleted) {
    DeleteMarked();
    // The list may be shorter after the deletion, so last is limited to the new count and walked
    // back to a vector with the line marker. If none is left it ends at first - 1, an empty range.
    std::int32_t top = std::min(last, doc.GetEntityCount() - 1);
    while (top >= first && !(doc.GetEntityType(top) == kEntVector && doc.GetEntitySolid(top) == kSolidLineMarker))
      --top;
    last = top;
  }
}

// Expects the face's polygon in m_work, from slot 1 on, and builds one chain in document
// coordinates. The lines it uses are marked for deletion, so a caller that wants to keep them must
// clear the marks. The result is 0, kSolidNoAnswer without a plane or a line in it, or the status
// of a failed EnsureCapacity. m_planeRotation is borrowed and put back on each way out.
int CHALVSolid::ChainLinesInFace(const SolidXYZ& chain, std::int32_t& count, std::int32_t first, std::int32_t last) {
  const PlaneRotation savedRotation = m_planeRotation;
  count = 0;
  if (!ComputeFacePlane(m_planeRotation, 1)) {
    m_planeRotation = savedRotation;
    return m_status = kSolidNoAnswer;
  }
  const PlaneRotation frame = m_planeRotation;
  // In the plane's own frame the face has one height, so its first point is enough to compare the
  // lines with.
  double z0 = m_work.z[1];
  {
    double x = m_work.x[1], y = m_work.y[1];
    RotateXYZToPlane(&x, &y, &z0, frame);
  }
  // The lines of this plane, found once; a pass takes those that join.
  m_chainCandidates.clear();
  for (std::int32_t e = first; e <= last; ++e) {
    if (!IsIntersectionLine(e)) continue;
    double a[3], b[3];
    LineEnds(e, a, b);
    double ra[3] = {a[0], a[1], a[2]}, rb[3] = {b[0], b[1], b[2]};
    RotateXYZToPlane(&ra[0], &ra[1], &ra[2], frame);
    RotateXYZToPlane(&rb[0], &rb[1], &rb[2], frame);
    if (std::fabs(ra[2] - z0) <= kInPlane && std::fabs(rb[2] - z0) <= kInPlane && std::fabs(ra[2] - rb[2]) <= kInPlane)
      m_chainCandidates.push_back(e);
  }
  // Ends that meet exactly (joined ends lie within 0.0001) are taken
  // before ends within the tolerance, so that a line shorter than the
  // tolerance is not passed over.
  bool added = true;
  bool loose = false;
  while (added) {
    added = false;
    const double reach = loose ? kInPlane : kJoined;
    // Taken by reference, because a line that has been used is overwritten with -1 and skipped in
    // later passes.
    for (std::int32_t& e : m_chainCandidates) {
      if (e < 0) continue;
      double s[3], t[3];
      LineEnds(e, s, t);
      if (!EnsureCapacity(count + 3)) {
        m_planeRotation = savedRotation;
        return m_status;  // 11, message shown
      }
      const auto put = [&](std::int32_t at, const double* p) {
        chain.x[at] = p[0];
        chain.y[at] = p[1];
        chain.z[at] = p[2];
      };
      // For an empty chain these two hold nothing of use. They are not read then, as the first
      // candidate simply starts the chain.
      const double lastP[3] = {chain.x[count], chain.y[count], chain.z[count]};
      const double firstP[3] = {chain.x[1], chain.y[1], chain.z[1]};
      if (count == 0) {
        put(1, s);
        put(2, t);
        count = 2;
      } else if (Near(lastP, s, reach) || Near(lastP, t, reach)) {
        // A line shorter than the tolerance has both ends near the chain's
        // end: the nearer one joins it.
        put(++count, Gap(lastP, s) <= Gap(lastP, t) ? t : s);
      } else if (Near(firstP, s, reach) || Near(firstP, t, reach)) {
        // The points move up one slot within the same arrays, from the last one down, so that none
        // is overwritten before it is moved. That frees slot 1 for the new first point.
        CopyXYZBackward(chain, chain, count, 1);
        put(1, Gap(firstP, s) <= Gap(firstP, t) ? t : s);
        ++count;
      } else {
        continue;
      }
      MarkForDelete(e);
      e = -1;
      added = true;
      if (loose) break;  // exact ends again first
    }
    // The passes alternate: an exact pass that adds nothing is followed by one with the reach of
    // 0.07. If that adds a line, exact passes resume; if not, added stays false and the chain is
    // complete.
    if (added) {
      loose = false;
    } else if (!loose) {
      loose = true;
      added = true;
    }
  }
  m_planeRotation = savedRotation;
  if (count == 0) return m_status = kSolidNoAnswer;
  const double firstP[3] = {chain.x[1], chain.y[1], chain.z[1]};
  const double lastP[3] = {chain.x[count], chain.y[count], chain.z[count]};
  // The last point is made equal to the first to the last bit, because BuildCapFaces recognises a
  // closed chain by plain equality.
  if (Near(firstP, lastP, kInPlane)) {
    chain.x[count] = chain.x[1];
    chain.y[count] = chain.y[1];
    chain.z[count] = chain.z[1];
  }
  return m_status = 0;
}

// The bit is flipped and not set, so a second call over the same range restores what the first
// changed, whatever the marks were. Nothing may alter the bit in between.
void CHALVSolid::ToggleLineFlags(std::int32_t first, std::int32_t last) {
  CHALVDoc& doc = *m_pDocument;
  for (std::int32_t e = std::max(first, 0); e <= last && e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if (r.entityType != kEntVector || r.solid != kSolidLineMarker) continue;
    doc.SetEntityFlags(e, r.mark ^ 0x01);
  }
}

// Expects the loop in m_faceCopy, which stays unchanged from cut to cut. m_path is filled from it
// anew each time, as the path that CutFaceByPath works with.
int CHALVSolid::CutFaceByLoop(std::int32_t face, std::int32_t loopCount) {
  CHALVDoc& doc = *m_pDocument;
  const SolidSettings settings = m_pHost->Settings();
  std::int32_t n = 0;
  if (!LoadEntityPolygon(face, m_work, n)) return m_status;
  m_workCount = n;
  SavePolygon();
  if (!EnsureCapacity(loopCount + 2)) return m_status;
  CopyXYZ(m_faceCopy, m_path, loopCount);
  // m_work holds the loop only while it is flashed. The face's polygon, saved above, has to be
  // back before the cut.
  m_workCount = CopyXYZ(m_faceCopy, m_work, loopCount);
  m_pHost->FlashPolyline(m_work.x, m_work.y, m_work.z, m_workCount, settings.handleColor);
  m_pHost->FlashPolyline(m_work.x, m_work.y, m_work.z, m_workCount, settings.backgroundColor);
  RestorePolygon();
  m_pHost->FlashPolyline(m_work.x, m_work.y, m_work.z, m_workCount, settings.rubberBandColor);
  m_pHost->FlashPolyline(m_work.x, m_work.y, m_work.z, m_workCount, settings.backgroundColor);
  EntityRecord r{};
  doc.GetEntityRecord(face, r);
  m_attributes.material = r.material;
  return CutFaceByPath(loopCount, r.color, r.solid, r.layer);
}

// The plane of face selects the lines, and the one chain found in it is then cut into the faces
// from firstFace to lastFace. Finding no chain is not a failure: it is reported as
// kSolidSingleCrossing, and m_failed is set only when room ran out.
void CHALVSolid::SplitFacesAlongLoops(std::int32_t face, std::int32_t firstFace, std::int32_t lastFace,
                                      std::int32_t firstLine, std::int32_t lastLine) {
  CHALVDoc& doc = *m_pDocument;
  std::int32_t n = 0;
  if (!LoadEntityPolygon(face, m_work, n)) {
    m_failed = 1;
    return;
  }
  m_workCount = n;
  SavePolygon();
  std::int32_t chained = 0;
  if (ChainLinesInFace(m_path, chained, firstLine, lastLine) != 0) {
    if (m_status == kSolidNoRoom) m_failed = 1;
    m_status = kSolidSingleCrossing;
    return;
  }
  if (!EnsureCapacity(chained + 2)) {
    m_failed = 1;
    return;
  }
  CopyXYZ(m_path, m_faceCopy, chained);
  ToggleLineFlags(firstLine, lastLine);
  // Must run on every way out after the first toggle, or the lines would keep their flipped marks.
  const auto done = [&] {
    ToggleLineFlags(firstLine, lastLine);
    m_recordSeams = 0;
  };
  for (std::int32_t j = firstFace; j <= lastFace && j < doc.GetEntityCount(); ++j) {
    const auto id = static_cast<std::uint16_t>(doc.GetEntitySolid(j));
    if (id >= 0xFFF4) continue;  // the markers -12 to -1
    const std::int32_t countBefore = doc.GetEntityCount();
    const int status = CutFaceByLoop(j, chained);
    if (status == kSolidAddFailed || status == kSolidNoRoom || status == kSolidNoRoomQuiet) {
      m_failed = 1;
      done();
      return;
    }
    // The raised id can also end the matter for this face: -14 and -13 become -12 and -11, which
    // the marker test above passes over.
    if (status == kSolidChanged || status == kSolidInnerLoop) SetSolidId(j, static_cast<std::int16_t>(doc.GetEntitySolid(j) + 2));
    if (status == kSolidInnerLoop) {
      // The pieces of a cut through a hole are cut along the loop again.
      const std::int32_t piecesFirst = m_lastPiecesFirst;
      // The end is fixed before the pieces are cut, so pieces added by this second round are not
      // cut once more.
      const std::int32_t piecesEnd = doc.GetEntityCount();
      (void)countBefore;
      for (std::int32_t p = piecesFirst; p < piecesEnd; ++p) {
        const int again = CutFaceByLoop(p, chained);
        if (again == kSolidAddFailed || again == kSolidNoRoom || again == kSolidNoRoomQuiet) {
          m_failed = 1;
          done();
          return;
        }
        if (again == kSolidChanged) SetSolidId(p, static_cast<std::int16_t>(doc.GetEntitySolid(p) + 2));
      }
    }
  }
  done();
}

// Takes one chain after another from the cutting plane until none is left. This works because
// ChainLinesInFace marks the lines it used, and the loop ends only if marked lines no longer pass
// IsIntersectionLine. An open chain yields no face, but its lines are used up as well.
void CHALVSolid::BuildCapFaces(std::int32_t& count, std::int32_t firstLine, std::int32_t lastLine, std::int32_t color,
                               std::int32_t layer) {
  CHALVDoc& doc = *m_pDocument;
  count = 0;
  LoadCuttingPlane();
  SavePolygon();
  SetAttributes(color, layer, kSolidBMeets, m_attributes.material, m_attributes.smooth, m_attributes.group);
  for (;;) {
    std::int32_t chained = 0;
    const int status = ChainLinesInFace(m_path, chained, firstLine, lastLine);
    if (status == kSolidNoRoom) {
      m_failed = 1;
      RestoreAttributes();
      return;
    }
    if (status != 0) break;
    if (m_path.x[chained] == m_path.x[1] && m_path.y[chained] == m_path.y[1] && m_path.z[chained] == m_path.z[1]) {
      // The chain starts at slot 1, while the entity takes its points from the first address
      // given, hence the + 1.
      if (!AddSolidEntity(kEntPlane, m_path.x + 1, m_path.y + 1, m_path.z + 1, chained)) {
        m_status = kSolidAddFailed;
        m_failed = 1;
        RestoreAttributes();
        return;
      }
      ++count;
      m_pHost->FlashPolyline(m_path.x, m_path.y, m_path.z, chained, color);
    }
    // The next chain search works out its plane from m_work, so the cutting plane has to be in
    // place again.
    RestorePolygon();
  }
  // Clears the marks left by the chaining, so that the lines that formed the caps are not deleted
  // with the next marked entities.
  for (std::int32_t e = std::max(firstLine, 0); e <= lastLine && e < doc.GetEntityCount(); ++e)
    if (doc.GetEntityType(e) == kEntVector && doc.GetEntitySolid(e) == kSolidLineMarker) doc.SetEntityFlags(e, 0);
  RestoreAttributes();
}
