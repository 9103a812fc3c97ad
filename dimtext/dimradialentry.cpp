// Diameter and radius dimensions while their points are entered (a point on
// the circle, the leader's points, the last at the text): the previews, the
// stored layout, the settings string and the new entity. The layout is
// shared with the point moves, which rebuild it from a centre, a radius and
// a leader.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "core/curves.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/pick.h"

namespace {

// Turns a picked circle or arc and the points entered after it into a diameter or radius
// dimension. Both previews share one path: the circle is picked at the first point, everything is
// rotated into its plane, and LayOutRadial either draws the pieces or returns the stored points,
// which are rotated back over the caller's array. The stored order is the one RenderRadial reads:
// two arrow pairs, the measured pair, a line, the leader, then text base and top. Creation depends
// on a layout run with draw 0, because that run sets the m_nPointCount that CreateRadial reads.
constexpr std::uint16_t kFullDiameter = 10445;   // through the centre, heads on the circle
constexpr std::uint16_t kArrowsOutside = 10446;
constexpr std::uint16_t kOneArrow = 10448;
constexpr std::uint16_t kOnTheLine = 10486;      // text on the line like a linear dimension
constexpr double kOnSegment = 0.001;
constexpr double kSquareLeg = 0.05;              // a knee further off its line squares the last leg
constexpr double kCentreNudge = 0.001;
constexpr double kSameEnd = 0.0001;
constexpr int kLeaderSlot = 8;
constexpr int kOnTheLinePoints = 12;

bool SameXY(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y; }

PointRecord Plus(const PointRecord& p, double x, double y) {
  PointRecord r = p;
  r.x += x;
  r.y += y;
  return r;
}

// Swaps 0 and 2. An alignment of 1 would come out as 0, so callers keep it away from here.
int Exchanged(int alignment) { return alignment == 0 ? 2 : 0; }

}  // namespace

// Returns 2 at the first end, 1 on the segment, 0 beside it, -1 outside its box, and -27 for a
// segment too short to have a direction, where offset stays unwritten. The offset is taken along x
// or y, not square to the line; dividing by the larger difference keeps the slope at 1 or less.
// For (0,0) to (10,5) and the point (4,3) the line is at y = 2, so the offset is 1 and the result
// 0.
int CHVDim::PointOnSegment(double x1, double y1, double x2, double y2, double px, double py, double* offset) {
  constexpr double t = kOnSegment;
  double value = 0.0;
  if (std::fabs(x1 - px) < t && std::fabs(y1 - py) < t) {
    if (offset) *offset = 0.0;
    return 2;
  }
  if (px > std::max(x1, x2) + t || px < std::min(x1, x2) - t || py > std::max(y1, y2) + t ||
      py < std::min(y1, y2) - t) {
    if (offset) *offset = 100000.0;
    return -1;
  }
  if (std::fabs(x1 - x2) > t && std::fabs(y1 - y2) <= std::fabs(x1 - x2)) {
    value = std::fabs(y2 + (px - x2) * (y1 - y2) / (x1 - x2) - py);
  } else if (std::fabs(y1 - y2) <= t) {
    return -27;
  } else {
    value = std::fabs(x2 + (py - y2) * (x1 - x2) / (y1 - y2) - px);
  }
  if (offset) *offset = value;
  return value < t ? 1 : 0;
}

// Works in plane coordinates throughout, and takes the list by value because points are dropped
// and moved in it. With draw set it draws and leaves out untouched; otherwise it fills out.
// Success in either mode sets m_nPointCount.
int CHVDim::LayOutRadial(platform::DeviceContext* dc, std::vector<PointRecord> list, const PointRecord& c, double r,
                         std::uint16_t type, bool diameter, bool rebuild, const TextMeasure& measure,
                         const PlaneRotation& rotation, int draw, std::vector<PointRecord>& out) {
  if (type != kFullDiameter && type != kArrowsOutside && type != kOneArrow && type != kOnTheLine) return 0;
  if (list.size() < 2 || !(r > 0.0)) return 0;
  list[0] = c;
  // Repeats of the last point count once.
  int n = static_cast<int>(list.size());
  int differing = -1;
  for (int i = n - 2; i >= 0 && differing < 0; --i) {
    if (!SameXY(list[static_cast<std::size_t>(i)], list[static_cast<std::size_t>(n - 1)])) differing = i;
  }
  if (differing < 0) return 0;
  // The entry that differs and one copy of the last point remain: c, A, B, B, B gives differing =
  // 1 and n = 3, which leaves c, A, B.
  n = differing + 2;
  list.resize(static_cast<std::size_t>(n));
  const auto at = [&list](int i) -> PointRecord& { return list[static_cast<std::size_t>(i)]; };
  // A knee off the line of its two neighbours squares the last leg.
  if (n >= 3 && type != kArrowsOutside && type != kOnTheLine) {
    double offset = 0.0;
    const int on = PointOnSegment(at(n - 3).x, at(n - 3).y, at(n - 1).x, at(n - 1).y, at(n - 2).x, at(n - 2).y,
                                  &offset);
    // A knee outside the box of its neighbours reports an offset of 100000 and so is squared too.
    // The knee moves, never the last point: with the centre at (0,0), a knee at (10,4) and the end
    // at (12,9), dy = 5 outweighs dx = 2, so the knee goes to (12,4) and the last leg stands
    // upright.
    if (on != -27 && offset > kSquareLeg) {
      const double dx = at(n - 1).x - at(n - 2).x, dy = at(n - 1).y - at(n - 2).y;
      if (std::fabs(dy) >= std::fabs(dx)) at(n - 2).x = at(n - 1).x;
      else at(n - 2).y = at(n - 1).y;
    }
  }
  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  std::string value;
  FormatLength((diameter ? 2.0 * r : r) / unit, m_nTextFormat, m_nPrecision, value);
  PointRecord& w1 = at(1);
  // A leader point on the centre would make d zero and the unit vector undefined; the nudge gives
  // it the +x direction.
  if (SameXY(w1, c)) w1.x += kCentreNudge;
  const double d = std::hypot(w1.x - c.x, w1.y - c.y);
  const double ux = (w1.x - c.x) / d, uy = (w1.y - c.y) / d;
  // The other arrangements need the leader point outside the circle, since their arrows and
  // leaders run between it and the near point.
  if (d <= r && type != kOnTheLine) return 0;
  const MeasuredText text = measure(value);
  const double h = m_dTextHeight;
  const double tw = text.width, tt = text.stackWidth;
  const auto toWorld = [&rotation](PointRecord* pts, int count) {
    RotatePointsFromPlane(pts, count, rotation, 1, 0.0);
  };
  const auto line = [&](const PointRecord& a, const PointRecord& b) {
    if (!dc || !m_pView || SameXY(a, b)) return;
    PointRecord seg[2] = {a, b};
    toWorld(seg, 2);
    DrawPolyline(dc, m_pView, seg, 2, 0);
  };

  if (type == kOnTheLine) {
    // The line through the centre carries the text as a linear line does.
    const std::int32_t keptPosition = m_nDimLinePosition;
    // The position setting is forced to 0 just for PlaceDimensionLine and put back before the
    // result is tested, so the failing return leaves it as it was.
    m_nDimLinePosition = 0;
    std::vector<PointRecord> s(kOnTheLinePoints, c);
    const double a = VectorAngle(w1.x - c.x, w1.y - c.y, nullptr);
    const PointRecord onCircle = Plus(c, r * std::cos(a), r * std::sin(a));
    s[6] = diameter ? onCircle : c;
    s[7] = diameter ? Plus(c, -r * std::cos(a), -r * std::sin(a)) : onCircle;
    const int placed = PlaceDimensionLine(s.data(), h, tw + tt);
    m_nDimLinePosition = keptPosition;
    if (!placed) return 0;
    m_nPointCount = kOnTheLinePoints;
    if (draw) {
      line(s[6], s[7]);
      line(s[8], s[9]);
      if (dc && m_pView) DrawTextFrame(dc, s[10], s[11], tw, tt, toWorld);
      return 1;
    }
    // The slots are reordered from a copy because sources such as 7 and 9 are read again after
    // they have been overwritten.
    const std::vector<PointRecord> p = s;
    const auto slot = [&p](int i) { return p[static_cast<std::size_t>(i)]; };
    if (diameter) {
      s[0] = slot(6), s[1] = slot(7), s[2] = slot(8), s[3] = slot(9);
      s[4] = slot(7), s[5] = slot(9), s[6] = s[7] = slot(7), s[8] = s[9] = slot(9);
    } else if (std::fabs(slot(7).x - c.x) >= kSameEnd || std::fabs(slot(7).y - c.y) >= kSameEnd) {
      // The half that ends on the circle gets the arrow. Here slot 7 is away from the centre, so 6
      // to 7 is the arrow, the equal pair 2 and 3 suppresses the second one, and slots 8 and 9
      // stay as a plain leader line.
      s[0] = slot(6), s[1] = slot(7), s[2] = s[3] = slot(9);
      s[4] = slot(7), s[5] = slot(9), s[6] = s[7] = slot(7);
    } else {
      // Slot 7 lies on the centre, so the arrow moves to 8 to 9 and the untouched slots 6 and 7
      // remain the plain line.
      s[0] = s[1] = slot(7), s[2] = slot(8), s[3] = slot(9);
      s[4] = slot(7), s[5] = slot(9), s[8] = s[9] = slot(9);
    }
    out = s;
    return 1;
  }

  // Slots 0 to 7 and the leader by the arrangement.
  const PointRecord near = Plus(c, r * ux, r * uy);
  const PointRecord far = Plus(c, -r * ux, -r * uy);
  std::vector<PointRecord> s(kLeaderSlot);
  std::vector<PointRecord> leader;
  // A single leader point is stored twice. This keeps the layout at the 12 points RenderRadial
  // requires (8 slots, 2 leader points, 2 text points), and gives text beside the leg a second
  // entry to lengthen.
  const auto enteredLeader = [&] {
    if (n >= 3) {
      for (int i = 1; i < n; ++i) leader.push_back(at(i));
    } else {
      leader = {w1, w1};
    }
  };
  // The text's anchor and the direction of its leg.
  PointRecord anchor = w1;
  double legX = ux, legY = uy;
  bool lastSegment = true;  // the leg is the leader's last segment
  if (diameter) {
    if (type == kFullDiameter) {
      // Both arrows start at the centre and together cover the diameter, so slots 6 and 7 coincide
      // and draw nothing.
      s = {c, far, c, near, far, near, c, c};
      leader.push_back(near);
      for (int i = 1; i < n; ++i) leader.push_back(at(i));
    } else if (type == kArrowsOutside) {
      // The first arrow's tail stands three text heights beyond the circle: with h = 2 and r = 5
      // it is 11 from the centre. The second tail is the entered point, and the leader carries the
      // line across the circle.
      s = {Plus(c, -(3.0 * h + r) * ux, -(3.0 * h + r) * uy), far, w1, near, far, near, far, far};
      leader = {far, near};
      lastSegment = false;
    } else {
      // The measured pair runs from the near point to the far one, so that
      // a point move knows this one-arrow diameter from a radius.
      s = {near, near, w1, near, near, far, near, near};
      enteredLeader();
      lastSegment = n >= 3;
      legX = w1.x - c.x;
      legY = w1.y - c.y;
    }
  } else {
    if (type == kFullDiameter) {
      s = {c, c, w1, near, c, near, c, near};
      enteredLeader();
    } else if (type == kArrowsOutside) {
      s = {c, c, c, near, c, near, c, c};
      leader = {near, w1};
      lastSegment = false;
    } else {
      s = {near, near, w1, near, c, near, near, near};
      enteredLeader();
    }
    if (type != kArrowsOutside) {
      lastSegment = n >= 3;
      legX = w1.x - c.x;
      legY = w1.y - c.y;
    }
  }
  if (lastSegment) {
    const PointRecord& last = leader.back();
    const PointRecord& before = leader[leader.size() - 2];
    anchor = last;
    legX = last.x - before.x;
    legY = last.y - before.y;
  }
  s.insert(s.end(), leader.begin(), leader.end());
  const int k = static_cast<int>(s.size());
  if (draw) {
    line(s[0], s[1]);
    line(s[2], s[3]);
    if (!diameter && type == kFullDiameter) line(s[6], s[7]);
    for (int i = kLeaderSlot; i + 1 < k; ++i) line(s[static_cast<std::size_t>(i)], s[static_cast<std::size_t>(i + 1)]);
  }

  // The text at the leader's end.
  double len = std::hypot(legX, legY);
  if (!(len > 0.0)) return 0;
  // The double remainder brings negative values into 0 to 7 as well: -3 becomes 5. The remainder
  // by 4 below is the form, and 4 or more means that form turned over.
  int o = ((m_nTextOrientation % 8) + 8) % 8;
  // On an upright or level leg the fixed forms 2 and 3 coincide with the forms that follow the
  // leg, so they are replaced: 2 becomes 1 and 3 becomes 0 when upright, 2 becomes 0 and 3 becomes
  // 1 when level. The branches below can therefore leave out dy = 0 for form 2.
  if (legX == 0.0) {
    if (o == 2 || o == 6) o -= 1;
    else if (o == 3 || o == 7) o -= 3;
  } else if (legY == 0.0) {
    if (o == 2 || o == 6) o -= 2;
    else if (o == 3 || o == 7) o -= 2;
  }
  m_nTextOrientation = o;
  const int form = o % 4;
  PointRecord base = anchor, top = anchor;
  int alignment = 0;
  if (m_nTextLocation == 0) {
    const double ex = legX / len, ey = legY / len;
    const bool reversed = legX < 0.0 || (legX == 0.0 && legY < 0.0);
    // The text starts half a height past the leader's end. With h = 2 and a leg ending at (10,0)
    // along +x, this is (11,0), and form 0 runs from base (11,-1) to top (11,1), centred on the
    // leg.
    const PointRecord sp = Plus(anchor, h / 2.0 * ex, h / 2.0 * ey);
    if (form == 0) {
      base = Plus(sp, h / 2.0 * ey, -h / 2.0 * ex);
      top = Plus(sp, -h / 2.0 * ey, h / 2.0 * ex);
      if (reversed) {
        std::swap(base, top);
        alignment = 2;
      }
    } else if (form == 1) {
      base = sp;
      top = Plus(sp, h * ex, h * ey);
      alignment = 1;
    } else if (form == 2) {
      base = sp;
      top = Plus(sp, 0.0, h);
    } else {
      base = Plus(sp, h, 0.0);
      top = sp;
    }
  } else {
    // The leg the text lies along: from its start to its end slot.
    int endSlot = k - 1;
    PointRecord start = s[static_cast<std::size_t>(k - 2)];
    int previous = k - 3;  // the leg before it, when the leader has one
    if (diameter && type == kArrowsOutside) {
      endSlot = 2;
      start = s[3];
      previous = -1;
    } else if (n < 3 && (!diameter || type == kOneArrow)) {
      // With one leader point both leader entries are equal and give no direction, so the leg is
      // measured from the centre, which slot 4 holds for a radius.
      start = diameter ? c : s[4];
      previous = -1;
    }
    if (previous < kLeaderSlot) previous = -1;
    // This reference points into s, so nothing may be appended until the block ends; base and top
    // are pushed after it.
    PointRecord& endPoint = s[static_cast<std::size_t>(endSlot)];
    const double dx = endPoint.x - start.x, dy = endPoint.y - start.y;
    const double l = std::hypot(dx, dy);
    if (!(l > 0.0)) return 0;
    const double ex = dx / l, ey = dy / l;
    const double nlx = -ey, nly = ex;  // left normal; the right one is its opposite
    const bool reversed = dx < 0.0 || (dx == 0.0 && dy < 0.0);
    // Room the text needs along the leg: its full width when it reads along it, one height when it
    // stands across it, none for the fixed forms.
    const double stretch = form == 0 ? tw + tt : form == 1 ? h : 0.0;
    PointRecord e = endPoint;
    if (rebuild) {
      // The stored leg already carries the text's length; one that became
      // too short is brought up to it from its start.
      const PointRecord sTest = Plus(endPoint, -stretch * ex, -stretch * ey);
      bool reset = false;
      if (previous < 0) {
        reset = PointOnSegment(start.x, start.y, endPoint.x, endPoint.y, sTest.x, sTest.y, nullptr) != 1;
      } else {
        const PointRecord& p0 = s[static_cast<std::size_t>(previous)];
        const PointRecord& p1 = s[static_cast<std::size_t>(previous + 1)];
        reset = CompareSidesOfLine(p0.x, p0.y, p1.x, p1.y, sTest.x, sTest.y, endPoint.x, endPoint.y) == 1;
      }
      if (reset && stretch > 0.0) endPoint = Plus(start, stretch * ex, stretch * ey);
      e = Plus(endPoint, -stretch * ex, -stretch * ey);
    } else if (stretch > 0.0) {
      endPoint = Plus(e, stretch * ex, stretch * ey);
      if (draw) line(e, endPoint);
    }
    const bool above = m_nTextLocation == 1;
    // Left of the leg above it, right of it below; a reversed leg turns both.
    const double side = (above != reversed) ? 1.0 : -1.0;
    const PointRecord ap = Plus(e, side * h / 2.0 * nlx, side * h / 2.0 * nly);
    const int first = reversed ? 0 : 2;
    if (form == 0) {
      alignment = reversed ? 2 : 0;
      if (above) {
        base = ap;
        top = Plus(ap, side * h * nlx, side * h * nly);
      } else {
        base = Plus(ap, side * h * nlx, side * h * nly);
        top = ap;
      }
    } else if (form == 1) {
      // The text reads across the leg, and its alignment makes it run away from the leg on the
      // chosen side. Where its height would point down, or along +x on a level leg, the box is
      // swapped to stay readable and the alignment exchanged with it, or the text would cross the
      // leg.
      alignment = first;
      if (above) {
        base = ap;
        top = Plus(ap, h * ex, h * ey);
        if (dy < 0.0 || (dy == 0.0 && dx > 0.0)) {
          std::swap(base, top);
          alignment = Exchanged(alignment);
        }
      } else {
        base = Plus(ap, h * ex, h * ey);
        top = ap;
        if (dy > 0.0 || (dy == 0.0 && dx < 0.0)) {
          std::swap(base, top);
          alignment = Exchanged(alignment);
        }
      }
    } else if (form == 2) {
      alignment = first;
      if (above) {
        base = ap;
        top = Plus(ap, 0.0, h);
        if (dy < 0.0) alignment = Exchanged(alignment);
      } else {
        base = Plus(ap, 0.0, -h);
        top = ap;
        if (dy > 0.0) alignment = Exchanged(alignment);
      }
    } else {
      alignment = first;
      if (above) {
        base = ap;
        top = Plus(ap, -h, 0.0);
      } else {
        base = Plus(ap, -h, 0.0);
        top = ap;
      }
    }
  }
  // Turning the text over needs both changes: swapped ends alone would make it run out of the
  // other side of its box.
  if (!draw && o >= 4) {
    std::swap(base, top);
    if (alignment != 1) alignment = Exchanged(alignment);
  }
  m_nTextAlignment = alignment;
  s.push_back(base);
  s.push_back(top);
  m_nPointCount = k + 2;
  if (draw) {
    if (dc && m_pView) DrawTextFrame(dc, base, top, tw, tt, toWorld);
    return 1;
  }
  out = s;
  return 1;
}

// With draw 0 the layout replaces the entered points in place and is usually longer than they are:
// the array needs room for 12 points, and for up to count + 10 with longer leaders.
int CHVDim::PreviewRadial(platform::DeviceContext* dc, PointRecord* points, int count, int draw, bool diameter) {
  if (count < 2 || !points) return 0;
  std::vector<PointRecord> circle;
  std::int32_t segment = 0;
  if (!PickDimensioned(points[0], kPickCircles, kEntCircleArc, kEntCircleArc, circle, segment)) return 0;
  // The plane of the circle; one of two points (a full circle) or a half
  // circle takes it from its completed definition.
  PlaneRotation rotation{};
  const int own = static_cast<int>(circle.size());
  if (own < 3 || !PolygonPlaneRotation(circle.data(), own, &rotation, 1)) {
    std::vector<PointRecord> definition = circle;
    definition.resize(std::max<std::size_t>(definition.size(), 4));
    int n = std::min(own, 4);
    if (!CompleteArcDefinition(definition.data(), n, rotation)) return 0;
  }
  // The centre and a point of the circle are rotated together with the entered points, so that
  // radius and leader are measured in one plane.
  std::vector<PointRecord> all(circle.begin(), circle.begin() + 2);
  all.insert(all.end(), points, points + count);
  RotatePointsToPlane(all.data(), static_cast<int>(all.size()), rotation, -1, 0.0);
  const PointRecord c = all[0];
  const double r = std::hypot(all[1].x - c.x, all[1].y - c.y);
  const std::vector<PointRecord> list(all.begin() + 2, all.end());
  std::vector<PointRecord> layout;
  if (!LayOutRadial(dc, list, c, r, m_wAlignmentType, diameter, false, PreviewMeasure(), rotation, draw, layout))
    return 0;
  if (!draw) {
    RotatePointsFromPlane(layout.data(), static_cast<int>(layout.size()), rotation, 1, 0.0);
    std::copy(layout.begin(), layout.end(), points);
  }
  return 1;
}

int CHVDim::PreviewDiameter(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  return PreviewRadial(dc, points, count, draw, true);
}

int CHVDim::PreviewRadius(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  return PreviewRadial(dc, points, count, draw, false);
}

int CHVDim::EncodeRadial(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out) {
  const int made = m_wCommand == kCmdDimDiameter ? PreviewDiameter(dc, points, count, 0)
                                                 : PreviewRadius(dc, points, count, 0);
  if (!made) return 0;
  out = EncodeMiddleSettings(SettingValues(), DimFieldSet::kNoExtension, m_szPlusMinus);
  return 1;
}

// m_nEmitEntities must be set before rendering, because RenderRadial is called with a null device
// context and returns at once otherwise. On a failed layout count keeps its old value.
void CHVDim::CreateRadial(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 2 || !m_pDoc) return;
  m_nEmitEntities = 1;
  std::string encoded;
  if (!EncodeRadial(dc, points, count, encoded)) return;
  count = m_nPointCount;
  AddDimension(encoded, points, count, [this](PointRecord* p, int n) { RenderRadial(nullptr, p, n); });
}
