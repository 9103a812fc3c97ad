// Chamfer dimensions while their points are entered (a point on the
// chamfer line, the leader's points, the last at the text): the preview,
// the stored layout, the settings string and the new entity. The layout is
// shared with the point moves, which rebuild it from the line and leader.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/pick.h"

namespace {

constexpr double kRepeatReach = 0.001;     // a repeated click at the leader's end
constexpr double kStraightLegs = 0.05;     // radians: legs this close get no shoulder
constexpr double kLeastLastLeg = 1e-10;
constexpr int kTextAndLine = 4;            // the line's two ends and the two text points

enum class Leg { kVertical, kHorizontal, kOblique };

PointRecord Plus(const PointRecord& p, double x, double y) {
  PointRecord r = p;
  r.x += x;
  r.y += y;
  return r;
}

double LegAngle(const PointRecord& from, const PointRecord& to) {
  return VectorAngle(to.x - from.x, to.y - from.y, nullptr);
}

Leg ClassOf(double dx, double dy) { return dx == 0.0 ? Leg::kVertical : dy == 0.0 ? Leg::kHorizontal : Leg::kOblique; }

}  // namespace

int CHVDim::LayOutChamfer(platform::DeviceContext* dc, std::vector<PointRecord> leader, const PointRecord& a,
                          const PointRecord& b, const std::string& value, bool rebuild, const PointRecord* keptText,
                          const TextMeasure& measure, const PlaneRotation& rotation, int draw,
                          std::vector<PointRecord>& out) {
  const int k = static_cast<int>(leader.size());
  if (k < 2) return 0;
  const double h = m_dTextHeight;
  // The leader starts on the middle of the line, its first leg square to it.
  PointRecord middle = a;
  middle.x = (a.x + b.x) / 2.0;
  middle.y = (a.y + b.y) / 2.0;
  leader[0] = middle;
  if (a.x != b.x || a.y != b.y) {
    double fx = 0.0, fy = 0.0;
    ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, leader[1].x, leader[1].y, &fx, &fy);
    leader[1].x += middle.x - fx;
    leader[1].y += middle.y - fy;
  }
  // A shoulder makes the last leg horizontal or vertical, unless it goes on
  // nearly straight from the leg before.
  PointRecord& end = leader[static_cast<std::size_t>(k - 1)];
  PointRecord& knee = leader[static_cast<std::size_t>(k - 2)];
  Leg leg = ClassOf(end.x - knee.x, end.y - knee.y);
  if (k >= 3) {
    const PointRecord& before = leader[static_cast<std::size_t>(k - 3)];
    double turn = std::fabs(LegAngle(knee, end) - LegAngle(before, knee));
    turn = std::min(turn, 2.0 * kHalfTurn - turn);  // across the zero direction too
    if (turn >= kStraightLegs) {
      const bool flat = std::fabs(end.y - knee.y) <= std::fabs(end.x - knee.x);
      double x = 0.0, y = 0.0;
      const int met = flat ? IntersectLines2D(before.x, before.y, knee.x, knee.y, end.x, end.y, end.x + 1.0, end.y,
                                              &x, &y, 0)
                           : IntersectLines2D(before.x, before.y, knee.x, knee.y, end.x, end.y, end.x, end.y + 1.0,
                                              &x, &y, 0);
      if (met != -1) {
        knee.x = x;
        knee.y = y;
        if (flat) knee.y = end.y;
        else knee.x = end.x;
        leg = flat ? Leg::kHorizontal : Leg::kVertical;
      }
    }
  }
  const MeasuredText text = measure(value);
  const double dx = end.x - knee.x, dy = end.y - knee.y;
  const double length = std::hypot(dx, dy);
  if (length < kLeastLastLeg) return 0;
  const double ex = dx / length, ey = dy / length;
  const double qx = -ey, qy = ex;
  const int orientation = ((m_nTextOrientation % 8) + 8) % 8;
  const int o = orientation % 4;
  const bool alongLeg = o == 0 || (o == 2 && leg == Leg::kHorizontal) || (o == 3 && leg == Leg::kVertical);
  const bool acrossLeg = o == 1 || (o == 2 && leg == Leg::kVertical) || (o == 3 && leg == Leg::kHorizontal);
  const int location = m_nTextLocation;
  const bool above = location == 1;
  const double run = text.width + text.stackWidth;

  // A point move finds the text's length already under it: only a last leg
  // that became too short is brought up to it from its knee.
  if (rebuild && location != 0) {
    const double nx = ey, ny = -ex;
    double vx = 0.0, vy = 0.0;
    if (alongLeg) {
      vx = run * ex;
      vy = run * ey;
    } else if (acrossLeg) {
      vx = h * ex;
      vy = h * ey;
    } else if (above ? dy > 0.0 : dy < 0.0) {
      vx = h / 2.0 * ex;
      vy = h / 2.0 * ey;
    } else {
      const double sign = (above ? (dx <= 0.0) : (dx > 0.0)) ? 1.0 : -1.0;
      vx = sign * h / 2.0 * nx;
      vy = sign * h / 2.0 * ny;
    }
    const PointRecord s = Plus(end, -vx, -vy);
    const PointRecord& lineFrom = k >= 3 ? leader[static_cast<std::size_t>(k - 3)] : a;
    const PointRecord& lineTo = k >= 3 ? knee : b;
    if (CompareSidesOfLine(lineFrom.x, lineFrom.y, lineTo.x, lineTo.y, s.x, s.y, end.x, end.y) == 1) {
      end.x = knee.x + vx;
      end.y = knee.y + vy;
    }
  }

  // The text's base B, top T and alignment from the end of the leader.
  const PointRecord e = end;
  PointRecord base = e, top = e;
  int alignment = 0;
  const bool forward = ex > 0.0 || (ex == 0.0 && ey > 0.0);
  const auto mirrored = [](int al) { return al == 0 ? 2 : al == 2 ? 0 : al; };
  if (location == 0) {
    if (alongLeg) {
      base = Plus(e, ex * h / 2.0 - qx * h / 2.0, ey * h / 2.0 - qy * h / 2.0);
      top = Plus(e, ex * h / 2.0 + qx * h / 2.0, ey * h / 2.0 + qy * h / 2.0);
      alignment = 0;
      if (!forward) {
        std::swap(base, top);
        alignment = 2;
      }
    } else if (acrossLeg) {
      base = Plus(e, ex * h / 2.0, ey * h / 2.0);
      top = Plus(base, ex * h, ey * h);
      alignment = 1;
      if ((ey == 0.0 && ex > 0.0) || ey < 0.0) std::swap(base, top);
    } else if (o == 2) {
      base = Plus(e, ex * h / 2.0, ey * h / 2.0 - h / 2.0);
      top = Plus(base, 0.0, h);
      alignment = ex <= 0.0 ? 2 : 0;
    } else {
      base = Plus(e, ex * h / 2.0 + h / 2.0, ey * h / 2.0);
      top = Plus(base, -h, 0.0);
      alignment = ey <= 0.0 ? 2 : 0;
    }
  } else if (alongLeg || acrossLeg) {
    // The preview lengthens the leader under the text; a rebuild's stored
    // leg already carries that length.
    const double stretch = rebuild ? 0.0 : (alongLeg ? run : h);
    end = Plus(e, ex * stretch, ey * stretch);
    const PointRecord& ep = end;
    if (alongLeg) {
      const double side = (above == forward) ? 1.0 : -1.0;
      if (above) {
        base = Plus(ep, side * qx * h / 2.0, side * qy * h / 2.0);
        top = Plus(base, side * qx * h, side * qy * h);
      } else {
        top = Plus(ep, side * qx * h / 2.0, side * qy * h / 2.0);
        base = Plus(top, side * qx * h, side * qy * h);
      }
      alignment = forward ? 2 : 0;
    } else {
      const int quadrant = (ex > 0.0 && ey > 0.0) ? 0 : (ex > 0.0) ? 1 : (ex < 0.0 && ey >= 0.0) ? 2 : 3;
      // Which of B and T lies half a height off the end, and on which side.
      const double side = (quadrant == 0 || quadrant == 1) == above ? 1.0 : -1.0;
      const PointRecord off = Plus(ep, side * qx * h / 2.0, side * qy * h / 2.0);
      if (quadrant == 0 || quadrant == 2) {
        top = off;
        base = Plus(top, -ex * h, -ey * h);
      } else {
        base = off;
        top = Plus(base, -ex * h, -ey * h);
      }
      static constexpr int kAbove[4] = {2, 0, 0, 2};
      static constexpr int kBelow[4] = {0, 2, 2, 0};
      alignment = above ? kAbove[quadrant] : kBelow[quadrant];
    }
  } else {
    // Horizontal or vertical text on an oblique last leg: the end is not
    // moved; a rebuild takes the end itself as the anchor.
    PointRecord anchor = e;
    if (!rebuild) {
      if (above ? ey > 0.0 : ey < 0.0) anchor = Plus(e, ex * h / 2.0, ey * h / 2.0);
      else {
        const double sign = (above ? ex <= 0.0 : ex > 0.0) ? -1.0 : 1.0;
        anchor = Plus(e, sign * qx * h / 2.0, sign * qy * h / 2.0);
      }
    }
    if (o == 2) {
      if (above) {
        base = anchor;
        top = Plus(base, 0.0, h);
      } else {
        top = anchor;
        base = Plus(top, 0.0, -h);
      }
      alignment = ex <= 0.0 ? 2 : 0;
    } else {
      if (ex <= 0.0) {
        base = anchor;
        top = Plus(base, -h, 0.0);
      } else {
        top = anchor;
        base = Plus(top, h, 0.0);
      }
      alignment = above ? 0 : 2;
    }
  }
  if (!draw && orientation > 3) {
    std::swap(base, top);
    alignment = mirrored(alignment);
  }
  if (keptText) {
    base = keptText[0];
    top = keptText[1];
  }
  m_nTextAlignment = alignment;
  m_nPointCount = k + kTextAndLine;

  if (!draw) {
    out.clear();
    out.reserve(static_cast<std::size_t>(k + kTextAndLine));
    out.push_back(a);
    out.push_back(b);
    for (int i = k - 1; i >= 0; --i) out.push_back(leader[static_cast<std::size_t>(i)]);
    out.push_back(base);
    out.push_back(top);
    return 1;
  }
  if (!dc || !m_pView) return 1;
  const auto toWorld = [&rotation](PointRecord* pts, int n) { RotatePointsFromPlane(pts, n, rotation, 1, 0.0); };
  std::vector<PointRecord> line = leader;
  toWorld(line.data(), k);
  DrawPolyline(dc, m_pView, line.data(), k, 0);
  DrawTextFrame(dc, base, top, text.width, text.stackWidth, toWorld);
  return 1;
}

int CHVDim::PreviewChamfer(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  if (count < 2 || !points) return 0;
  std::vector<PointRecord> line;
  std::int32_t segment = 0;
  if (!PickDimensioned(points[0], kPickVectors | kPickPlanes, kEntVector, kEntPlane, line, segment)) return 0;
  const std::size_t n = line.size();
  const std::size_t at = segment >= 0 && static_cast<std::size_t>(segment) < n ? static_cast<std::size_t>(segment) : 0;
  PointRecord s0 = line[at];
  PointRecord s1 = line[(at + 1) % n];
  PlaneRotation rotation{};
  const PointRecord trio[3] = {s0, s1, points[1]};
  if (!PolygonPlaneRotation(trio, 3, &rotation, 1)) return 0;
  std::vector<PointRecord> leader(points, points + count);
  leader.insert(leader.begin(), s1);
  leader.insert(leader.begin(), s0);
  RotatePointsToPlane(leader.data(), static_cast<int>(leader.size()), rotation, -1, 0.0);
  s0 = leader[0];
  s1 = leader[1];
  leader.erase(leader.begin(), leader.begin() + 2);

  // The stored dimension shows the line's extent along its plane's first
  // axis; the preview shows the same.
  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  std::string value;
  FormatLength(std::fabs(s1.x - s0.x) / unit, m_nTextFormat, m_nPrecision, value);

  // Repeated clicks at the leader's end count once.
  std::size_t kept = leader.size();
  for (std::size_t i = leader.size() - 1; i >= 1; --i) {
    if (std::fabs(leader[i].x - leader[i - 1].x) >= kRepeatReach ||
        std::fabs(leader[i].y - leader[i - 1].y) >= kRepeatReach) {
      kept = i + 1;
      break;
    }
  }
  leader.resize(kept);
  if (leader.size() < 2) return 0;

  std::vector<PointRecord> layout;
  if (!LayOutChamfer(dc, leader, s0, s1, value, false, nullptr, PreviewMeasure(), rotation, draw, layout)) return 0;
  if (!draw) {
    RotatePointsFromPlane(layout.data(), static_cast<int>(layout.size()), rotation, 1, 0.0);
    std::copy(layout.begin(), layout.end(), points);
  }
  return 1;
}

int CHVDim::EncodeChamfer(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out) {
  if (!PreviewChamfer(dc, points, count, 0)) return 0;
  out = EncodeMiddleSettings(SettingValues(), DimFieldSet::kNoExtension, m_szPlusMinus);
  return 1;
}

void CHVDim::CreateChamfer(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 2 || !m_pDoc) return;
  m_nEmitEntities = 1;
  std::string encoded;
  if (!EncodeChamfer(dc, points, count, encoded)) return;
  count = m_nPointCount;
  AddDimension(encoded, points, count, [this](PointRecord* p, int n) { RenderChamfer(nullptr, p, n); });
}
