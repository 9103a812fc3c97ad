// Outline text: the text box from the entered or stored points, the bilinear
// map of the glyphs into it, the glyph-outline walk that creates the outline
// polylines, and the store path of screen text.
#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "dimtext/hvtext.h"
#include "view/halvview.h"

namespace {

// LayoutScreenText sets an angle at or above this value to zero, so a full turn is kept as 0.
constexpr double kFullTurnValue = 6.2831853071796;

double Distance2D(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

double Distance3D(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
}

// Box order base start, base end, top start, top end into the closed
// outline base start, top start, top end, base end, base start.
void ReorderToClosedOutline(PointRecord* p) {
  // All four corners are copied first because the slots are overwritten in a new order. The array
  // needs room for five points, since p[4] receives the closing one.
  const PointRecord b0 = p[0], b1 = p[1], t0 = p[2], t1 = p[3];
  p[0] = b0;
  p[1] = t0;
  p[2] = t1;
  p[3] = b1;
  p[4] = b0;
}

// Works in place and undoes RotateToPlane for the same rotation. LayoutOutlineText tracks with
// inPlane which of the two frames its points are in.
void RotateFromPlane(PointRecord* p, int count, const PlaneRotation& r) {
  for (int i = 0; i < count; ++i) RotatePointFromPlane(&p[i], r);
}

void RotateToPlane(PointRecord* p, int count, const PlaneRotation& r) {
  for (int i = 0; i < count; ++i) RotatePointToPlane(&p[i], r);
}

// Alignment on the base line p0-p1 (plane frame, all three coordinates).
void AlignBaseLine(PointRecord* p, int alignment) {
  // The entered point p[0] becomes the middle of the line, whose length and direction stay. With x
  // values 10 and 30, p[1] becomes 20 and p[0] becomes 2 * 10 - 20 = 0, so the line runs from 0 to
  // 20 around 10.
  if (alignment == 1) {
    p[1].x = (p[0].x + p[1].x) / 2;
    p[1].y = (p[0].y + p[1].y) / 2;
    p[1].z = (p[0].z + p[1].z) / 2;
    p[0].x = 2 * p[0].x - p[1].x;
    p[0].y = 2 * p[0].y - p[1].y;
    p[0].z = 2 * p[0].z - p[1].z;
  } else if (alignment == 2) {
    // Here the entered point becomes the end of the line. With x values 10 and 30, p[1] becomes 10
    // and p[0] becomes 20 - 30 = -10. The old end is saved because p[1] is overwritten before p[0]
    // is worked out.
    const PointRecord old = p[1];
    p[1] = p[0];
    p[0].x = 2 * p[0].x - old.x;
    p[0].y = 2 * p[0].y - old.y;
    p[0].z = 2 * p[0].z - old.z;
  }
}

// True when a stored box lists its top corners the other way round (top end
// above the base start, as a box given corner by corner round its edge
// has them): its sides then cross, and the glyph map would pinch the whole
// text into the crossing point. Compared in the text plane.
bool TopCornersCrossed(const PointRecord* p, const PlaneRotation& r) {
  // The test turns a copy into the plane, so the caller's box stays in world coordinates.
  PointRecord q[4] = {p[0], p[1], p[2], p[3]};
  RotateToPlane(q, 4, r);
  double x = 0.0, y = 0.0;
  // 1: the sides base start-top start and base end-top end cross inside both.
  return IntersectLines2D(q[0].x, q[0].y, q[2].x, q[2].y, q[1].x, q[1].y, q[3].x, q[3].y, &x, &y, 0) == 1;
}

}  // namespace

// Solves t = a*x + b*y + c*x*y + d separately for x and y, from a source rectangle listed round
// its edge (base start, base end, top end, top start) and a target in the same order. The map
// holds a, b, c, d for x in slots 0 to 3 and for y in 4 to 7. A source area under 0.00001 returns
// 0 and leaves the map untouched.
int CHVText::FitBilinearMap(const PointRecord* s, const PointRecord* t, double* map) {
  const double area = (s[1].x - s[0].x) * (s[3].y - s[0].y);
  if (std::fabs(area) < 0.00001) return 0;
  for (int axis = 0; axis < 2; ++axis) {
    auto tv = [&](int i) { return axis == 0 ? t[i].x : t[i].y; };
    // The alternating sum is zero for a parallelogram, which leaves a plain linear map. For a
    // source 10 wide and 5 high at the origin and target x values 0, 20, 15, 5, c is -10 / 50 =
    // -0.2, then b = 1, a = 2 and d = 0; the top end gives 20 + 5 - 10 = 15 again.
    const double c = (tv(0) - tv(1) + tv(2) - tv(3)) / area;
    const double b = (tv(3) - tv(0) - c * (s[3].x * s[3].y - s[0].x * s[0].y)) / (s[3].y - s[0].y);
    const double a = (tv(2) - tv(0) - c * (s[2].x * s[2].y - s[0].x * s[0].y) - b * (s[2].y - s[0].y)) /
                     (s[2].x - s[0].x);
    const double d = tv(0) - a * s[0].x - b * s[0].y - c * s[0].x * s[0].y;
    double* out = map + axis * 4;
    out[0] = a;
    out[1] = b;
    out[2] = c;
    out[3] = d;
  }
  return 1;
}

// Turns one to four points into a four-corner box in the order base start, base end, top start,
// top end. A return of 0 means the box is in the text plane and the glyphs are to follow, 1 means
// nothing is left to do, and -1 means failure. The array needs five slots, because the closed
// outline writes p[4].
int CHVText::LayoutOutlineText(platform::DeviceContext* dc, PointRecord* p, int& count, int alignment) {
  const Measure m = MeasureText(m_font);
  const double advance = m.totalAdvance > 0 ? m.totalAdvance : 20.0;
  const double capitalH = m.capitalH > 0 ? m.capitalH : 20.0;
  // World units per font unit for the entered height. The substitute measure of 20 keeps this
  // division and the one by advance defined when the font gives no size.
  const double scale = m_height / capitalH;
  const double ca = std::cos(m_angle), sa = std::sin(m_angle);
  // A single point gets a base line of natural length along m_angle. With advance 50, capital
  // height 10 and m_height 5, the scale is 0.5 and the line is 25 long.
  if (count == 1) {
    p[1] = p[0];
    p[1].x = p[0].x + ca * advance * scale;
    p[1].y = p[0].y + sa * advance * scale;
    count = 2;
  }
  m_width = Distance3D(p[0], p[1]);
  // Coinciding base points give no direction, so the line is rebuilt along m_angle with its
  // natural length. With fewer than three points it is centred on the entered point, otherwise it
  // ends there. The count then becomes 2, which drops a third point.
  if (count < 4 && m_width <= 0.001) {
    m_width = advance * scale;
    if (count < 3) {
      p[0].x -= ca * m_width / 2;
      p[0].y -= sa * m_width / 2;
    } else {
      p[1].x = p[0].x;
      p[1].y = p[0].y;
      p[0].x -= ca * m_width;
      p[0].y -= sa * m_width;
    }
    p[1].x = p[0].x + ca * m_width;
    p[1].y = p[0].y + sa * m_width;
    m_width = Distance3D(p[0], p[1]);
    count = 2;
  }
  // From here the size follows the base line and not m_height. A base line of 100 over an advance
  // of 50 gives 2, so capitals 10 units high become 20 high.
  m_xScale = m_width / advance;

  bool inPlane = false;
  if (count <= 2) {
    p[2] = p[0];
    // The plane needs a third point off the base line. It is placed along y, unless the line
    // itself runs along y; then x is used, since three points on one line define no plane.
    if (std::fabs(p[0].x - p[1].x) > 0.001 || std::fabs(p[0].z - p[1].z) > 0.001) {
      p[2].y += capitalH * m_xScale;
    } else {
      p[2].x += capitalH * m_xScale;
    }
    if (!PolygonPlaneRotation(p, 3, &m_planeRotation, 1)) return -1;
    // Two points are enough here, because p[2] was a helper for the plane and is built anew below.
    RotateToPlane(p, 2, m_planeRotation);
    inPlane = true;
    // Direction and length are taken before the alignment, which shifts the line along itself and
    // changes neither.
    const double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y, d = std::hypot(dx, dy);
    if (d <= 0.0) return -1;
    AlignBaseLine(p, alignment);
    const double s = capitalH * m_xScale / d;
    p[2] = p[0];
    // (-dy, dx) is the direction to the left of the base line. For dx = 3, dy = 4 and a text
    // height of 10, d is 5 and s is 2, so the offset is (-8, 6), which is 10 long.
    p[2].x = p[0].x - dy * s;
    p[2].y = p[0].y + dx * s;
    p[3] = p[1];
    p[3].x = p[1].x - dy * s;
    p[3].y = p[1].y + dx * s;
    count = 4;
  } else if (count == 3) {
    if (!PolygonPlaneRotation(p, 3, &m_planeRotation, 1)) return -1;
    RotateToPlane(p, 3, m_planeRotation);
    inPlane = true;
    const double dx0 = p[1].x - p[0].x, dy0 = p[1].y - p[0].y, d = std::hypot(dx0, dy0);
    if (d <= 0.0) return -1;
    AlignBaseLine(p, alignment);
    const double dx = dx0, dy = dy0;
    // This factor serves the fallback below, for a third point that gives no usable height.
    const double s = 1.2 * capitalH * m_xScale / d;
    // The third point's height above the base line, and the unit normal on
    // its left side.
    const double baseAngle = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
    // The fourth element starts one unit above the base start and is left out of the first turn,
    // which covers three points. The turn back covers all four, so it alone ends up rotated by the
    // base angle and becomes the unit normal.
    PointRecord turned[4] = {p[0], p[1], p[2], p[0]};
    turned[3].y += 1.0;
    RotatePoints2D(turned, 3, -baseAngle, p[0].x, p[0].y);
    const double h = turned[2].y - turned[0].y;
    RotatePoints2D(turned, 4, baseAngle, p[0].x, p[0].y);
    const double ux = turned[3].x - p[0].x, uy = turned[3].y - p[0].y;
    p[3] = p[1];
    p[2] = p[0];
    // A third point on the base line or to its right gives a height below 0.001. The natural
    // height is then used, so the box rises to the left in either case.
    if (h >= 0.001) {
      p[2].x = p[0].x + ux * h;
      p[2].y = p[0].y + uy * h;
      p[3].x = p[1].x + ux * h;
      p[3].y = p[1].y + uy * h;
    } else {
      p[2].x = p[0].x - dy * s;
      p[2].y = p[0].y + dx * s;
      p[3].x = p[1].x - dy * s;
      p[3].y = p[1].y + dx * s;
    }
    p[3].z = p[0].z;
    count = 4;
  } else {
    if (!PolygonPlaneRotation(p, 4, &m_planeRotation, 1)) return -1;
    // Four points stay in world coordinates here, so inPlane remains false. The swap makes p[2]
    // stand above p[0], the order the glyph map and the stored box rely on.
    if (TopCornersCrossed(p, m_planeRotation)) std::swap(p[2], p[3]);
  }

  // Text that is not in vector form is stored as one entity with its box in world coordinates,
  // hence the turn back first. Clearing m_storeMode afterwards keeps a further layout from storing
  // it a second time.
  if (m_vectorForm == 0 && m_storeMode && m_header.entityType != 0) {
    if (inPlane) RotateFromPlane(p, 4, m_planeRotation);
    inPlane = false;
    m_header.lineType = 0;
    m_header.entityType = kEntText3D;
    AppendFontSuffix();
    std::vector<char> text(m_fullText.begin(), m_fullText.end());
    text.push_back('\0');
    if (!m_pDocument || !m_pDocument->AppendEntityWithPoints(m_header, text.data(), p, 4, 0, 1)) return -1;
    m_storeMode = 0;
  }
  // Vector-form creation goes on to the glyphs; without drawing, the box
  // comes back as a closed outline.
  if (m_vectorForm && m_storeMode) {
    if (!inPlane) RotateToPlane(p, 4, m_planeRotation);
    // The pen starts at the base start, given in plane coordinates like the box that
    // DrawGlyphOutlines receives.
    m_originX = p[0].x;
    m_originY = p[0].y;
    return 0;
  }
  if (inPlane) RotateFromPlane(p, 4, m_planeRotation);
  if (!m_drawMode || !dc) {
    ReorderToClosedOutline(p);
    return 1;
  }
  // Texts too small to read are drawn as their box.
  if (m_pView) {
    PointRecord baseStart{}, topStart{}, baseEnd{};
    m_pView->WorldToView(p[0], baseStart);
    m_pView->WorldToView(p[2], topStart);
    m_pView->WorldToView(p[1], baseEnd);
    const double screenHeight = Distance2D(baseStart, topStart);
    // The length is in bytes and counts as at least 1, so an empty text does not divide by zero.
    const double perCharacter = Distance2D(baseStart, baseEnd) / static_cast<double>(std::max<std::size_t>(m_text.size(), 1));
    // One measure above two pixels is enough to draw glyphs. Ten bytes over 12 pixels make 1.2
    // each, so with a height of 1.5 the box is drawn. Written as a negation, the test also picks
    // the box when both values are not numbers.
    if (!(screenHeight > 2.0 || perCharacter > 2.0)) {
      PointRecord outline[5] = {p[0], p[1], p[3], p[2], p[0]};
      DrawWorldPolyline(dc, outline, 5);
      return 1;
    }
  }
  // The box was in world coordinates for the size test and goes back to the plane, as a return of
  // 0 promises.
  RotateToPlane(p, 4, m_planeRotation);
  m_originX = p[0].x;
  m_originY = p[0].y;
  return 0;
}

// Resets the one walk kept in the object, so a reference from an earlier call sees the reset too.
// The piece, world and fractions buffers are left alone, because their users size them before
// reading.
CHVText::GlyphWalk& CHVText::BeginWalk() {
  GlyphWalk& walk = m_walk;
  walk.map = GlyphPlaneMap{};
  walk.depth = 0.0;
  walk.steps = 12;
  walk.create = false;
  walk.draw = false;
  walk.dc = nullptr;
  walk.ForgetContours();
  return walk;
}

// Ends the running polyline in one of three ways: as a stored entity when creating, as a further
// contour for PaintContours when just drawing, or dropped when neither applies. An empty run
// succeeds without effect; false means the document refused the entity.
bool CHVText::FlushPolyline(GlyphWalk& walk) const {
  std::vector<platform::GlyphPoint>& points = walk.contourPoints;
  const std::size_t start = walk.runStart;
  if (points.size() == start) return true;
  bool ok = true;
  if (!walk.create) {
    if (walk.draw) {
      // The running polyline stays where it is as the glyph's next contour.
      walk.contourCounts.push_back(static_cast<int>(points.size() - start));
      walk.runStart = points.size();
      return true;
    }
  } else if (m_pDocument) {
    // The created polyline lies in the world.
    std::vector<PointRecord>& world = walk.world;
    world.resize(points.size() - start);
    for (std::size_t i = 0; i < world.size(); ++i) {
      world[i] = PointRecord{points[start + i].x, points[start + i].y, walk.depth, 0.0, 0};
    }
    RotatePointsFromPlane(world.data(), static_cast<int>(world.size()), m_planeRotation, 1, 0.0);
    if (walk.draw && walk.dc) {
      // The draw call gets its own copy, so nothing it does to the points can reach the polyline
      // stored below.
      std::vector<PointRecord> drawn = world;
      DrawWorldPolyline(walk.dc, drawn.data(), static_cast<int>(drawn.size()));
    }
    EntityRecord record = m_header;
    record.entityType = kEntVector;
    record.lineThickness = 0.0f;
    record.lineType = 0;
    char noText[1] = {'\0'};
    ok = m_pDocument->AppendEntityWithPoints(record, noText, world.data(), static_cast<std::int32_t>(world.size()),
                                             0, 1) != 0;
  }
  // Cuts the finished run off the tail and leaves the contours before runStart in place.
  points.resize(start);
  return ok;
}

// Cuts each curve of the glyph into a piece of points and joins the pieces into running polylines.
// The last run is still open on return, so the caller has to call FlushPolyline.
bool CHVText::WalkOutline(GlyphWalk& walk, const platform::GlyphOutline& outline) const {
  using platform::GlyphPoint;
  // Pieces and the running polyline stay in the plane, at the walk's depth;
  // they join where their ends meet in the world.
  // Equal plane points are equal world points, unless the depth is not a
  // number (no world point equals another then); distinct plane points can
  // still round to one world point.
  auto same = [&](const GlyphPoint& a, const GlyphPoint& b) {
    if (a.x == b.x && a.y == b.y && !std::isnan(walk.depth)) return true;
    PointRecord wa{a.x, a.y, walk.depth, 0.0, 0}, wb{b.x, b.y, walk.depth, 0.0, 0};
    RotatePointFromPlane(&wa, m_planeRotation);
    RotatePointFromPlane(&wb, m_planeRotation);
    return wa.x == wb.x && wa.y == wb.y && wa.z == wb.z;
  };
  // The running polyline is the tail of the contour points from runStart.
  std::vector<GlyphPoint>& r = walk.contourPoints;
  // A shared end point is added once, hence the + 1. The run's end is tried before its start, so
  // with run A B C a piece C A closes it to A B C A. A piece D A, given run A B C, reverses the
  // run and yields C B A D. A piece touching neither end flushes the run and begins a new one.
  auto join = [&](std::vector<GlyphPoint>& piece) {
    const auto runBegin = r.begin() + static_cast<std::ptrdiff_t>(walk.runStart);
    if (runBegin == r.end()) {
      r.insert(r.end(), piece.begin(), piece.end());
    } else if (same(piece.front(), r.back())) {
      r.insert(r.end(), piece.begin() + 1, piece.end());
    } else if (same(piece.back(), r.back())) {
      r.insert(r.end(), piece.rbegin() + 1, piece.rend());
    } else if (same(piece.front(), *runBegin)) {
      std::reverse(runBegin, r.end());
      r.insert(r.end(), piece.begin() + 1, piece.end());
    } else if (same(piece.back(), *runBegin)) {
      std::reverse(runBegin, r.end());
      r.insert(r.end(), piece.rbegin() + 1, piece.rend());
    } else {
      if (!FlushPolyline(walk)) return false;
      r.insert(r.end(), piece.begin(), piece.end());
    }
    return true;
  };
  const int n = walk.steps;
  // The curve parameters j / n of the inner points, worked out once.
  std::vector<double>& fractions = walk.fractions;
  fractions.resize(static_cast<std::size_t>(std::max(n, 1)));
  for (int j = 1; j < n; ++j) fractions[static_cast<std::size_t>(j)] = static_cast<double>(j) / n;
  for (const platform::GlyphPolygon& polygon : outline.polygons) {
    GlyphPoint a = walk.map(polygon.start);
    const GlyphPoint start = a;
    for (std::size_t ri = 0; ri < polygon.curves.size(); ++ri) {
      const platform::GlyphCurve& curve = polygon.curves[ri];
      const bool ends = ri + 1 == polygon.curves.size();
      const int k = static_cast<int>(curve.points.size());
      // Counts from 1; an index past the last point yields the polygon's start, which closes the
      // last curve.
      auto pointAt = [&](int l) { return l > k ? start : walk.map(curve.points[static_cast<std::size_t>(l - 1)]); };
      // Each point before the last is a control point, and two neighbouring controls have an
      // implied curve point halfway between them. Three points p1, p2, p3 thus make two arcs: one
      // to the middle of p1 and p2, then one with control p2 to p3.
      if (curve.type == platform::GlyphCurveType::kQSpline) {
        const int bigK = ends ? k + 1 : k;
        int l = 1;
        while (l <= bigK) {
          const GlyphPoint b = pointAt(l);
          ++l;
          GlyphPoint c = pointAt(l);
          if (l == bigK) {
            ++l;
          } else {
            c.x = (b.x + c.x) / 2;
            c.y = (b.y + c.y) / 2;
          }
          std::vector<GlyphPoint>& piece = walk.piece;
          piece.resize(static_cast<std::size_t>(std::max(n, 1)) + 1);
          piece[0] = a;
          for (int j = 1; j < n; ++j) {
            // This is the quadratic Bezier curve in powers of t. With a = 0, b = 6, c = 0 and t =
            // 1/3 it gives 4 - 12/9, about 2.67.
            const double t = fractions[static_cast<std::size_t>(j)];
            piece[static_cast<std::size_t>(j)] = GlyphPoint{a.x + (2 * b.x - 2 * a.x) * t + (a.x - 2 * b.x + c.x) * t * t,
                                                            a.y + (2 * b.y - 2 * a.y) * t + (a.y - 2 * b.y + c.y) * t * t};
          }
          // The end point is copied and not computed, because join compares ends exactly and a
          // rounding difference would break the polyline.
          piece[static_cast<std::size_t>(std::max(n, 1))] = c;
          a = c;
          if (!join(piece)) return false;
        }
      } else {
        std::vector<GlyphPoint>& piece = walk.piece;
        piece.clear();
        piece.push_back(a);
        for (int l = 1; l <= k; ++l) piece.push_back(pointAt(l));
        if (ends) piece.push_back(start);
        a = piece.back();
        // A piece of one point has no line to add.
        if (piece.size() >= 2 && !join(piece)) return false;
      }
    }
  }
  return true;
}

// Expects the box in the text plane with m_originX and m_originY at its base start, as
// LayoutOutlineText leaves them when it returns 0. The pen advances in font units, and the
// bilinear map carries those positions into the box.
void CHVText::DrawGlyphOutlines(platform::DeviceContext* dc, PointRecord* box, int count, std::int32_t colour,
                                int alignment) {
  (void)colour;
  if (!m_font.IsValid()) return;
  const Measure m = MeasureText(m_font);
  if (m.totalAdvance <= 0.0 || m.capitalH <= 0.0) return;
  double map[8] = {};
  auto fit = [&]() {
    const double x0 = box[0].x, y0 = box[0].y;
    PointRecord source[4] = {};
    source[0].x = x0;
    source[0].y = y0;
    source[1].x = x0 + m.totalAdvance;
    source[1].y = y0;
    source[2].x = x0 + m.totalAdvance;
    source[2].y = y0 + m.capitalH;
    source[3].x = x0;
    source[3].y = y0 + m.capitalH;
    // The box lists its top start before its top end, while the map wants corners round the edge,
    // so the last two change places.
    const PointRecord destination[4] = {box[0], box[1], box[3], box[2]};
    return FitBilinearMap(source, destination, map);
  };
  m_xScale = Distance2D(box[0], box[1]) / m.totalAdvance;
  if (!fit()) {
    int again = (std::fabs(box[0].x - box[1].x) > 0.0001 || std::fabs(box[0].y - box[1].y) > 0.0001) ? 2 : 1;
    // LayoutOutlineText takes world points, so the base points leave the plane before it is
    // called.
    if (count >= 2 && again == 2) RotateFromPlane(box, 2, m_planeRotation);
    if (again == 1) RotateFromPlane(box, 1, m_planeRotation);
    if (LayoutOutlineText(dc, box, again, alignment) != 0 || !fit()) return;
  }
  GlyphWalk& walk = BeginWalk();
  walk.depth = box[0].z;
  walk.create = m_vectorForm && m_storeMode;
  walk.draw = m_drawMode && dc;
  walk.dc = dc;
  // The step count sets the points per arc: 4 when creating, 13 on screen and 25 when printing.
  // Printing comes last and overrides the other two.
  walk.steps = walk.create ? 3 : 12;
  if (dc && dc->IsPrinting()) walk.steps = 24;
  // Filled on the screen while the document fills texts, unless the text is
  // taller than 1500 pixels; printers fill by the same switch.
  bool fill = m_pDocument && m_pDocument->m_bFillText;
  if (fill && !(dc && dc->IsPrinting()) && m_pView) {
    fill = Distance2D(box[0], box[2]) < m_pView->PixelsToWorld(1500.0, &box[0]);
  }
  std::copy(map, map + 8, walk.map.coefficients);
  walk.map.penX = m_originX;
  walk.map.penY = m_originY;
  for (std::uint32_t code : CharacterCodes(m_text)) {
    const platform::GlyphOutline* outline = m_font.CachedOutline(code);
    // A code without an outline draws nothing and does not move the pen.
    if (!outline) continue;
    // Flushing after each glyph keeps one glyph's lines from joining the next. A failed store ends
    // the text here.
    if (!WalkOutline(walk, *outline) || !FlushPolyline(walk)) break;
    // When creating, FlushPolyline has already drawn the polylines, so no contours are left to
    // paint.
    if (walk.draw && !walk.create) PaintContours(dc, walk, fill);
    walk.map.penX += outline->metrics.advanceX;
  }
  m_originX = walk.map.penX;
}

// Builds the box of screen text from one, two or four points and leaves it in view coordinates,
// closed by p[4], when there is a view. Returns 0 when the text is to be drawn, 1 when not, and -1
// when storing fails.
int CHVText::LayoutScreenText(platform::DeviceContext* dc, PointRecord* p, int& count, int alignment) {
  int n = count > 4 ? 4 : count;
  if (n == 1 && m_header.entityType == kEntAttribute && m_storeMode == 0) {
    if (m_header.lineScale == 0.0f && HalvApp()) m_header.lineScale = static_cast<float>(HalvApp()->m_dDefTextSize);
    m_height = static_cast<double>(m_header.lineScale);
    m_angle = 0.0;
    m_width = 0.0;
  }
  // World directions of one pixel right, one pixel up, and of a screen
  // direction, at p0 (the world axes without a view).
  auto screenDirection = [&](double sx, double sy) {
    PointRecord dir{sx, sy, 0.0, 0.0, 0};
    if (m_pView) {
      PointRecord v{};
      m_pView->WorldToView(p[0], v);
      // View y grows downward, so moving up subtracts.
      const double moved[3] = {v.x + sx, v.y - sy, v.z};
      double world[3] = {};
      m_pView->ViewToWorld(moved, world);
      dir.x = world[0] - p[0].x;
      dir.y = world[1] - p[0].y;
      dir.z = world[2] - p[0].z;
    }
    const double len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    if (len > 0) {
      dir.x /= len;
      dir.y /= len;
      dir.z /= len;
    }
    return dir;
  };
  // The second point gives just the direction as seen in the view. Raw points (0, 0) and (10, -10)
  // give dx = 10 and dy = 10, an angle of 45 degrees.
  if (n == 2) {
    double dx = p[1].x - p[0].x, dy = p[1].y - p[0].y;
    if (m_pView) {
      PointRecord raw[2] = {p[0], p[1]};
      PointRecord out[2] = {};
      m_pView->WorldToViewRawArray(raw, out, 2);
      dx = out[1].x - out[0].x;
      dy = out[0].y - out[1].y;
    }
    m_angle = VectorAngle(dx, dy, nullptr);
    if (m_angle >= kFullTurnValue) m_angle = 0.0;
    n = 1;
  }
  if (n == 4) {
    // A stored box holds the base end in p[1] and the top start in p[2], with the angle in degrees
    // in lineScale; the store code at the end writes the same layout.
    m_height = Distance3D(p[0], p[2]);
    m_width = Distance3D(p[0], p[1]);
    m_angle = static_cast<double>(m_header.lineScale) * 3.1415926535898 / 180.0;
  }
  const double bytes = static_cast<double>(m_text.size());
  double rounded = std::floor(bytes * m_height + 0.5);
  if (m_font.IsValid()) {
    const Measure m = MeasureText(m_font);
    const double scale = m.capitalH > 0 ? m_height / m.capitalH : 0.0;
    rounded = std::ceil(m.totalAdvance * scale);
  }
  // Text placed by a point takes its natural width, while a stored box keeps its own. A stored
  // width of 30 over a natural 20 stretches the text by 1.5.
  if (n < 3 || m_width == 0.0) m_width = rounded;
  m_xScale = rounded != 0.0 ? m_width / rounded : 0.0;

  auto offset = [](const PointRecord& base, const PointRecord& dir, double length) {
    PointRecord r = base;
    r.x += dir.x * length;
    r.y += dir.y * length;
    r.z += dir.z * length;
    return r;
  };
  const double ca = std::cos(m_angle), sa = std::sin(m_angle);
  if (alignment == 1 || alignment == 2) {
    // The start moves against the reading direction before the corners are built, so the entered
    // point ends up in the middle or at the end.
    const PointRecord back = screenDirection(-ca, -sa);
    p[0] = offset(p[0], back, alignment == 1 ? m_width / 2 : m_width);
  }
  const PointRecord along = screenDirection(ca, sa);
  const PointRecord up = screenDirection(-sa, ca);
  p[3] = offset(p[0], along, m_width);
  p[2] = offset(p[3], up, m_height);
  p[1] = offset(p[0], up, m_height);
  // World corners are saved because the next step overwrites p with view coordinates, and the
  // stored anchor needs the world ones.
  const PointRecord world[4] = {p[0], p[1], p[2], p[3]};
  count = 4;
  if (m_pView) m_pView->WorldToViewArray(p, p, 4, false);

  p[4] = p[0];
  if (m_storeMode == 0 || m_header.entityType == 0) return m_drawMode && dc ? 0 : 1;
  m_header.lineType = static_cast<std::int8_t>(alignment);
  // Undoes the alignment shift: the anchor is again the point that was entered.
  PointRecord anchor = world[0];
  if (alignment == 2) {
    anchor = world[3];
  } else if (alignment == 1) {
    anchor.x = (world[0].x + world[3].x) / 2;
    anchor.y = (world[0].y + world[3].y) / 2;
    anchor.z = (world[0].z + world[3].z) / 2;
  }
  PointRecord stored[4] = {anchor, anchor, anchor, anchor};
  int storedCount = 1;
  if (m_header.entityType == kEntAttribute) {
    m_header.lineScale = static_cast<float>(m_height);
  } else {
    // The stored box is not rotated; its sides carry width and height, and the angle goes into
    // lineScale. An attribute stores one point and uses lineScale for its height.
    stored[1].x += m_width;
    stored[2].y += m_height;
    stored[3].x += m_width;
    stored[3].y += m_height;
    storedCount = 4;
    m_header.lineScale = static_cast<float>(m_angle * 180.0 / 3.1415926535898);
  }
  AppendFontSuffix();
  std::vector<char> text(m_fullText.begin(), m_fullText.end());
  text.push_back('\0');
  if (!m_pDocument || !m_pDocument->AppendEntityWithPoints(m_header, text.data(), stored, storedCount, 0, 1)) {
    return -1;
  }
  if (m_header.entityType == kEntAttribute && !m_pDocument->m_bShowAttribute) return 1;
  return m_drawMode && dc ? 0 : 1;
}
