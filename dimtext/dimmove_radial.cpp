// Dragging a defining point of a stored diameter or radius dimension: the
// move works out the centre, a point on the circle, the leader and the
// arrangement its entry would have built it from, applies the drag to them
// and lays the whole dimension out again.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimmovematch.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

namespace {

constexpr int kRadialLeastPoints = 12;
constexpr int kLeaderSlot = 8;
constexpr double kOnCentre = 0.001;
constexpr std::uint16_t kArrangementTypes[4] = {0, 10446, 10448, 10445};

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

bool Near(const PointRecord& a, const PointRecord& b) {
  return std::fabs(a.x - b.x) <= kOnCentre && std::fabs(a.y - b.y) <= kOnCentre;
}

PointRecord Middle(const PointRecord& a, const PointRecord& b) {
  PointRecord m = a;
  m.x = (a.x + b.x) / 2.0;
  m.y = (a.y + b.y) / 2.0;
  return m;
}

}  // namespace

int CHVDim::RebuildDiameter(platform::DeviceContext* dc, const std::vector<PointRecord>& list, const PointRecord& c,
                            const PointRecord& r, int arrangement, const PlaneRotation& rotation, int preview,
                            std::vector<PointRecord>& out) {
  if (arrangement < 1 || arrangement > 3) return 0;
  return LayOutRadial(dc, list, c, Distance2(r, c), kArrangementTypes[arrangement], true, true,
                      StoredMeasure(m_dTextHeight, m_dToleranceSize), rotation, preview, out);
}

int CHVDim::RebuildRadius(platform::DeviceContext* dc, const std::vector<PointRecord>& list, const PointRecord& c,
                          const PointRecord& r, int arrangement, const PlaneRotation& rotation, int preview,
                          std::vector<PointRecord>& out) {
  if (arrangement < 1 || arrangement > 3) return 0;
  return LayOutRadial(dc, list, c, Distance2(r, c), kArrangementTypes[arrangement], false, true,
                      StoredMeasure(m_dTextHeight, m_dToleranceSize), rotation, preview, out);
}

int CHVDim::MoveRadialPoint(platform::DeviceContext* dc, PointRecord* p, PointRecord oldPos, PointRecord newPos,
                            int preview, int& count, std::string& text) {
  const int n = count;
  if (n < kRadialLeastPoints) return 0;
  const std::vector<PointRecord> before(p, p + n);
  // Of two points within reach the later one is grabbed.
  const int m = MatchDimensionPoint(p, n, oldPos, true);
  ReadMovedTextSettings(Distance3(p[n - 2], p[n - 1]));

  PlaneRotation rotation{};
  if (!IntoMovePlane(p, n, rotation, oldPos, newPos)) return 0;
  const auto refuse = [&] {
    std::copy(before.begin(), before.end(), p);
    return 0;
  };
  // The text of a radial dimension cannot be dragged.
  if (SameXY(oldPos, newPos) || m >= n - 2) return refuse();
  // A text laid on the line (no arrangement of the rebuilds) keeps its
  // points: a first arrow without the second, or a leader of no length
  // ending on the measured pair.
  const bool twoArrows = !SameXY(p[0], p[1]);
  if ((twoArrows && SameXY(p[2], p[3])) || (n == kRadialLeastPoints && SameXY(p[8], p[9]) && SameXY(p[9], p[5])))
    return refuse();
  const auto exactly = [&](int i) { return SameXY(p[i], oldPos); };
  const auto leaderFrom = [&](int first, const PointRecord& centre) {
    std::vector<PointRecord> list = {centre};
    for (int i = first; i <= n - 3; ++i) list.push_back(p[i]);
    return list;
  };
  std::vector<PointRecord> out;
  int made = 0;

  if (twoArrows) {
    const PointRecord c = Middle(p[4], p[5]);
    const double r = Distance2(p[4], p[5]) / 2.0;
    PointRecord onCircle = p[5];
    const int arrangement = Distance2(p[2], c) < r ? 3 : 1;
    std::vector<PointRecord> list;
    if (arrangement == 1) {
      PointRecord w1 = newPos;
      if (m == 0) {
        w1 = p[2];
        w1.x -= newPos.x - p[0].x;
        w1.y -= newPos.y - p[0].y;
      } else if (exactly(1) || m == 2) {
        w1 = newPos;
      } else if (exactly(3)) {
        w1 = OnRay(c, newPos, Distance2(newPos, c) + Distance2(p[3], p[2]));
        onCircle = newPos;
      } else {
        return refuse();
      }
      list = {c, w1};
    } else {
      if (m < kLeaderSlot) return refuse();
      TakePlace(p[m], newPos);
      list = leaderFrom(kLeaderSlot + 1, c);
    }
    made = RebuildDiameter(dc, list, c, onCircle, arrangement, rotation, preview, out);
  } else if (SameXY(p[4], p[3]) && !SameXY(p[4], p[5])) {
    // A one-arrow diameter: its measured pair runs from the near circle
    // point (the head) to the far one; it turns about its own centre.
    const PointRecord c = Middle(p[4], p[5]);
    PointRecord onCircle = p[4];
    if (m >= kLeaderSlot) {
      TakePlace(p[m], newPos);
    } else {
      // The far point drags the near one to the other side of the centre.
      PointRecord to = newPos;
      if (exactly(5)) {
        to.x = 2.0 * c.x - newPos.x;
        to.y = 2.0 * c.y - newPos.y;
      }
      const double dx = to.x - p[m].x, dy = to.y - p[m].y;
      const double arrow = Distance2(onCircle, p[kLeaderSlot]);
      p[kLeaderSlot] = OnRay(c, to, Distance2(to, c) + arrow);
      for (int i = kLeaderSlot + 1; i <= n - 3; ++i) {
        p[i].x += dx;
        p[i].y += dy;
      }
      if (exactly(4) || exactly(5)) onCircle = to;
    }
    made = RebuildDiameter(dc, leaderFrom(kLeaderSlot, c), c, onCircle, 2, rotation, preview, out);
  } else {
    PointRecord c = p[4];
    const int arrangement = Near(p[2], p[4]) ? 1 : Near(p[6], p[4]) ? 3 : 2;
    std::vector<PointRecord> list;
    PointRecord onCircle = p[5];
    if (arrangement == 1) {
      PointRecord w1 = newPos;
      if (exactly(9)) {
        w1 = newPos;
      } else if (exactly(8)) {
        w1 = OnRay(c, newPos, Distance2(newPos, c) + Distance2(p[9], p[8]));
        onCircle = newPos;
      } else {
        return refuse();
      }
      list = {c, w1};
    } else {
      if (exactly(4)) {
        TakePlace(p[4], newPos);
        c = p[4];
      } else if (m < kLeaderSlot) {
        const double dx = newPos.x - p[m].x, dy = newPos.y - p[m].y;
        p[kLeaderSlot] = OnRay(c, newPos, Distance2(newPos, c) + Distance2(p[5], p[kLeaderSlot]));
        for (int i = kLeaderSlot + 1; i <= n - 3; ++i) {
          p[i].x += dx;
          p[i].y += dy;
        }
        if (exactly(5) || m == 7) TakePlace(p[5], newPos);
        else TakePlace(p[m], newPos);
      } else {
        TakePlace(p[m], newPos);
      }
      onCircle = p[5];
      list = leaderFrom(kLeaderSlot, c);
    }
    made = RebuildRadius(dc, list, c, onCircle, arrangement, rotation, preview, out);
  }
  if (!made) return refuse();
  if (preview) return 1;
  RotatePointsFromPlane(out.data(), static_cast<int>(out.size()), rotation, 1, 0.0);
  std::copy(out.begin(), out.end(), p);
  count = static_cast<int>(out.size());
  text = TextWithAlignmentLetter();
  return 1;
}
