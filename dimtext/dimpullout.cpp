// Pullout and balloon: a leader with its head at the first entered point
// and the current text at its end, plain or in a circle. Neither is stored
// as a dimension: creation adds an arrow, the balloon's circle and a text as
// plain entities.
#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/halvview.h"

namespace {

constexpr double kGeneratedOffset = 10.0;   // view units of a made-up third point
constexpr double kSameDirection = 0.05;     // radians between legs that stay as entered
constexpr double kBalloonMargin = 0.5;      // text heights left beside a balloon's text
constexpr int kCircleSteps = 18;
constexpr std::size_t kPieceTextLimit = 254;  // a text piece with its font part
constexpr std::int32_t kMsgTextTooLong = 64996;

enum LegKind { kOblique = 0, kVertical = 1, kHorizontal = 2 };

struct Vec {
  double x = 0.0;
  double y = 0.0;
};

PointRecord Plus(const PointRecord& p, Vec v, double k) {
  PointRecord r = p;
  r.x += v.x * k;
  r.y += v.y * k;
  return r;
}

// Slides bp along the line a-bp until the leg bp-e is vertical or
// horizontal (the direction nearer to the entered leg first); the kind of
// the last leg.
int SquareLastLeg(const PointRecord& a, PointRecord& bp, const PointRecord& e) {
  const double dx = e.x - bp.x;
  const double dy = e.y - bp.y;
  const bool horizontalFirst = std::fabs(dy) <= std::fabs(dx);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const bool horizontal = (attempt == 0) == horizontalFirst;
    double x = 0.0, y = 0.0;
    const int met = horizontal ? IntersectLines2D(a.x, a.y, bp.x, bp.y, e.x, e.y, e.x + 1.0, e.y, &x, &y, 1)
                               : IntersectLines2D(a.x, a.y, bp.x, bp.y, e.x, e.y, e.x, e.y + 1.0, &x, &y, 1);
    const int kind = horizontal ? kHorizontal : kVertical;
    if (met < 0) return kind;  // the lines do not meet: nothing moves
    const bool onRay = (bp.x - a.x) * (x - a.x) >= 0.0 && (bp.y - a.y) * (y - a.y) >= 0.0;
    if (onRay || attempt == 1) {
      if (horizontal) {
        bp.x = x;
        bp.y = e.y;
      } else {
        bp.x = e.x;
        bp.y = y;
      }
      return kind;
    }
  }
  return kOblique;
}

}  // namespace

int CHVDim::PreviewPullout(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  return PulloutOrBalloon(dc, points, count, draw, false);
}

int CHVDim::PreviewBalloon(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  return PulloutOrBalloon(dc, points, count, draw, true);
}

int CHVDim::PulloutOrBalloon(platform::DeviceContext* dc, PointRecord* points, int count, int draw, bool balloon) {
  const std::string text = m_szText;
  if ((!draw && text.empty()) || count < 2 || !points) return 0;
  if (!draw) {
    // The text piece keeps the whole text with its font part, or is not
    // made (the font reader would have shortened a text without one).
    CHALVApp* app = HalvApp();
    std::string whole = app ? app->m_staged.currentText : text;
    whole.resize(std::min(whole.find(kDimFontMarker), whole.size()));
    const std::size_t fontPart = WithFontTag(" ").size() - 1;
    if (whole.size() + fontPart > kPieceTextLimit) {
      if (app) app->ShowMessageBox(kMsgTextTooLong);
      return 0;
    }
  }
  // A point beside b that spans a plane with a and b: up or to the right
  // on the screen.
  const auto besides = [this](const PointRecord& a, const PointRecord& b) {
    PointRecord third = b;
    if (m_pView) {
      PointRecord v0{}, v1{};
      m_pView->WorldToView(a, v0);
      m_pView->WorldToView(b, v1);
      if (std::fabs(v1.x - v0.x) >= std::fabs(v1.y - v0.y)) v1.y += kGeneratedOffset;
      else v1.x += kGeneratedOffset;
      m_pView->ViewPointToWorldAtDepth(v1, third);
    }
    return third;
  };
  std::vector<PointRecord> p(points, points + count);
  if (count == 2) p.push_back(besides(p[0], p[1]));
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(p.data(), balloon ? static_cast<int>(p.size()) : 3, &rot, 1)) {
    // A straight leader (or one with repeated points) spans no plane of its
    // own: the view gives it one as it does a two-point leader.
    const auto other = std::find_if(p.begin() + 1, p.end(), [&](const PointRecord& q) {
      return q.x != p[0].x || q.y != p[0].y || q.z != p[0].z;
    });
    if (other == p.end()) return 0;
    const PointRecord span[3] = {p[0], *other, besides(p[0], *other)};
    if (!PolygonPlaneRotation(span, 3, &rot, 1)) return 0;
  }
  RotatePointsToPlane(p.data(), static_cast<int>(p.size()), rot, -1, 0.0);
  p.resize(static_cast<std::size_t>(count));
  const double z0 = p.front().z;

  // Repeated points count once.
  std::vector<PointRecord> leader;
  for (const PointRecord& q : p) {
    if (leader.empty() || q.x != leader.back().x || q.y != leader.back().y) leader.push_back(q);
  }
  if (leader.size() < 2) return 0;
  for (PointRecord& q : leader) q.z = z0;
  const std::size_t m = leader.size();
  const double h = m_dTextHeight;
  const double arrowSize = m_dArrowSize * h;
  double dx = 0.0, dy = 0.0, length = 0.0;
  Vec u, nL, nR;
  const auto lastLeg = [&]() {
    dx = leader[m - 1].x - leader[m - 2].x;
    dy = leader[m - 1].y - leader[m - 2].y;
    length = std::hypot(dx, dy);
    u = {dx / length, dy / length};
    nL = {-dy / length, dx / length};
    nR = {dy / length, -dx / length};
  };
  lastLeg();
  PointRecord& e = leader[m - 1];
  PointRecord b{}, t{};
  int alignment = 0;

  if (!balloon) {
    int kind = kOblique;
    const bool straight =
        m == 2 || std::fabs(VectorAngle(dx, dy, nullptr) -
                            VectorAngle(leader[m - 2].x - leader[m - 3].x, leader[m - 2].y - leader[m - 3].y,
                                        nullptr)) < kSameDirection;
    if (straight) {
      kind = dx == 0.0 ? kVertical : dy == 0.0 ? kHorizontal : kOblique;
    } else {
      kind = SquareLastLeg(leader[m - 3], leader[m - 2], e);
      lastLeg();
    }
    const int orientation = m_nTextOrientation;
    const bool horizontalText = orientation == 2 || orientation == 6;
    const bool verticalText = orientation == 3 || orientation == 7;
    const bool alongRule = orientation == 0 || orientation == 4 || (horizontalText && kind == kHorizontal) ||
                           (verticalText && kind == kVertical);
    const bool acrossRule = orientation == 1 || orientation == 5 || (horizontalText && kind == kVertical) ||
                            (verticalText && kind == kHorizontal);
    const bool forward = dx > 0.0 || (dx == 0.0 && dy > 0.0);
    const int location = m_nTextLocation == 1 || m_nTextLocation == 2 ? m_nTextLocation : 0;
    const double tw = location == 0 ? 0.0 : MeasureText(text, h);
    const Vec up{0.0, 1.0};
    const Vec right{1.0, 0.0};
    if (location == 0) {
      const PointRecord s = Plus(e, u, h / 2.0);
      if (alongRule) {
        b = Plus(s, nR, h / 2.0);
        t = Plus(s, nL, h / 2.0);
        alignment = 0;
        if (!forward) {
          alignment = 2;
          std::swap(b, t);
        }
      } else if (acrossRule) {
        b = s;
        t = Plus(s, u, h);
        alignment = 1;
        if (dy < 0.0 || (dy == 0.0 && dx > 0.0)) std::swap(b, t);
      } else if (horizontalText) {
        b = Plus(s, up, -h / 2.0);
        t = Plus(s, up, h / 2.0);
        alignment = dx <= 0.0 ? 2 : 0;
      } else {
        b = Plus(s, right, h / 2.0);
        t = Plus(s, right, -h / 2.0);
        alignment = dy <= 0.0 ? 2 : 0;
      }
    } else {
      // Location 1 lays the text above the last leg, 2 below it (the mirror).
      const bool above = location == 1;
      const Vec& toText = above ? nL : nR;
      const Vec& away = above ? nR : nL;
      if (alongRule) {
        e = Plus(e, u, tw);
        if (forward) {
          PointRecord near = Plus(e, toText, h / 2.0);
          PointRecord far = Plus(near, toText, h);
          b = above ? near : far;
          t = above ? far : near;
          alignment = 2;
        } else {
          PointRecord near = Plus(e, away, h / 2.0);
          PointRecord far = Plus(near, away, h);
          b = above ? near : far;
          t = above ? far : near;
          alignment = 0;
        }
      } else if (acrossRule) {
        e = Plus(e, u, h);
        // By the signs of the leg: the anchor beside the lengthened end, the
        // text read across the leg.
        const bool first = dx > 0.0 && dy <= 0.0;
        const bool second = !first && dx < 0.0 && dy >= 0.0;
        const bool third = !first && !second && dx > 0.0 && dy > 0.0;
        if (first || second || third) {
          const bool baseFirst = first;
          const Vec& side = (first || third) ? toText : away;
          if (baseFirst) {
            b = Plus(e, side, h / 2.0);
            t = Plus(b, u, -h);
          } else {
            t = Plus(e, side, h / 2.0);
            b = Plus(t, u, -h);
          }
        } else {
          b = Plus(e, away, h / 2.0);
          t = Plus(b, u, -h);
        }
        alignment = (first || second) ? 0 : 2;
        if (!above) alignment = 2 - alignment;
      } else if (horizontalText) {
        alignment = dx <= 0.0 ? 2 : 0;
        if (above) {
          b = dy > 0.0 ? Plus(e, u, h / 2.0) : Plus(e, dx <= 0.0 ? nR : nL, h / 2.0);
          t = Plus(b, up, h);
        } else {
          t = dy < 0.0 ? Plus(e, u, h / 2.0) : Plus(e, dx <= 0.0 ? nL : nR, h / 2.0);
          b = Plus(t, up, -h);
        }
      } else {
        alignment = above ? 0 : 2;
        const bool towardsLeg = above ? dy <= 0.0 : dy >= 0.0;
        if (towardsLeg) {
          if (dx <= 0.0) {
            b = Plus(e, above ? nR : nL, h / 2.0);
            t = Plus(b, right, -h);
          } else {
            t = Plus(e, above ? nL : nR, h / 2.0);
            b = Plus(t, right, h);
          }
        } else if (dx <= 0.0) {
          b = Plus(e, u, h / 2.0);
          t = Plus(b, right, -h);
        } else {
          t = Plus(e, u, h / 2.0);
          b = Plus(t, right, h);
        }
      }
    }
  }

  PointRecord centre{};
  double textHeight = h;
  if (balloon) {
    const double radius = m_dBalloonValue * h / 2.0;
    centre = e;
    const double a = VectorAngle(dx, dy, nullptr);
    e.x = centre.x - radius * std::cos(a);
    e.y = centre.y - radius * std::sin(a);
    alignment = 1;
    // A text wider than the balloon gets smaller to fit.
    const double room = (m_dBalloonValue - kBalloonMargin) * h;
    const double tw = MeasureText(text, h);
    if (tw > room) textHeight = room * h / tw;
    b = Plus(centre, Vec{0.0, 1.0}, -textHeight / 2.0);
    t = Plus(centre, Vec{0.0, 1.0}, textHeight / 2.0);
  }

  if (draw) {
    if (!dc || !m_pView) return 1;
    std::vector<PointRecord> line = leader;
    RotatePointsFromPlane(line.data(), static_cast<int>(m), rot, 0, z0);
    DrawPolyline(dc, m_pView, line.data(), static_cast<int>(m), 0);
    if (balloon) PieceArc(dc, centre, e, e, kCircleSteps, rot);
    PointRecord box[5] = {b, t};
    BuildTextBox(box, 2, text, alignment + 8, &rot, &z0);
    RotatePointsFromPlane(box, 5, rot, 0, z0);
    DrawPolyline(dc, m_pView, box, 5, 0);
    return 1;
  }
  if (!balloon && m_nTextOrientation >= 4 && m_nTextOrientation <= 7) {
    std::swap(b, t);
    if (alignment != 1) alignment = 2 - alignment;
  }
  // The leader as one arrow with its head at the first entered point.
  std::vector<PointRecord> arrow(leader.rbegin(), leader.rend());
  PointRecord size0 = leader.front();
  size0.x = size0.y = 0.0;
  PointRecord size1 = size0;
  size1.y = arrowSize;
  arrow.push_back(size0);
  arrow.push_back(size1);
  if (!PieceArrow(dc, arrow.data(), static_cast<int>(arrow.size()), rot)) return 0;
  if (balloon && !PieceArc(dc, centre, e, e, kCircleSteps, rot)) return 0;
  return PieceText(dc, b, t, text, alignment, rot);
}

void CHVDim::CreatePullout(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 2 || !points || !m_pDoc) return;
  m_nEmitEntities = 1;
  m_record.lineThickness = 0.0f;
  PreviewPullout(dc, points, count, 0);
}

void CHVDim::CreateBalloon(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 2 || !points || !m_pDoc) return;
  m_nEmitEntities = 1;
  m_record.lineThickness = 0.0f;
  m_record.lineType = 0;
  PreviewBalloon(dc, points, count, 0);
}
