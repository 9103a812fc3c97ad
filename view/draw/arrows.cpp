/*
 * Draws arrows and point marks, or in explode mode hands their lines and circles to an entity
 * adder. An arrow's shaft goes first; then the head's plane is found from saved shaft points, the
 * head is laid out in that plane round the tip, rotated back to world coordinates and drawn as a
 * polyline, circle or filled polygon. Point marks are laid out in view space instead and taken
 * back to world coordinates. The caller's point array serves as scratch space throughout, so
 * values needed later are read before it is reused.
 */
#include "view/draw/arrows.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/linestyle.h"
#include "view/halvview.h"

namespace {

// Length back from the tip and half width of a triangular head, in sizes.
struct HeadProportions {
  double length;
  double halfWidth;
};

constexpr HeadProportions kArrowProportions{1.0, 0.2};
constexpr HeadProportions kSlenderProportions{1.5, 0.15};
// The half width over the length is the tangent of 30 degrees, which gives the 60 degrees between
// the two edges.
constexpr HeadProportions kWideProportions{1.0, 0.57735};
constexpr double kTickTurn = 3.1415926535898 / 4.0;

bool IsFilledStyle(int style) {
  return style == kArrowDot || style == kArrowFilled || style == kArrowSlenderFilled || style == kArrowWideFilled;
}

// Explode mode draws the outline of a filled head.
int OutlineTwin(int style) {
  switch (style) {
    case kArrowDot: return kArrowCircle;
    case kArrowFilled: return kArrowOutline;
    case kArrowSlenderFilled: return kArrowSlenderOutline;
    case kArrowWideFilled: return kArrowWideOutline;
    default: return style;
  }
}

HeadProportions ProportionsOf(int style) {
  switch (style) {
    case kArrowSlenderFilled:
    case kArrowSlenderOutline: return kSlenderProportions;
    case kArrowWideOpen:
    case kArrowWideFilled:
    case kArrowWideOutline: return kWideProportions;
    default: return kArrowProportions;
  }
}

// The head's frame in plane coordinates: the tip and the unit direction.
struct HeadFrame {
  PointRecord tip;
  double ux;
  double uy;
  PlaneRotation rotation;
};

// Positive `across` lies a quarter turn counter-clockwise from the direction. With the tip at (10,
// 0) and direction (1, 0), along -2 and across 0.4 give (8, 0.4). Copying the tip first keeps its
// remaining fields, z among them.
PointRecord AtPlane(const HeadFrame& f, double along, double across) {
  PointRecord p = f.tip;
  p.x = f.tip.x + along * f.ux - across * f.uy;
  p.y = f.tip.y + along * f.uy + across * f.ux;
  return p;
}

// Writes the points of a polyline or polygon head into out; their number.
int BuildHeadOutline(int style, const HeadFrame& f, double size, PointRecord* out) {
  if (style == kArrowTick) {
    const double c = std::cos(kTickTurn), s = std::sin(kTickTurn);
    // The direction is turned by 45 degrees and scaled to half the size; going that far to both
    // sides of the tip makes the tick as long as the size.
    const double dx = (f.ux * c - f.uy * s) * size / 2.0;
    const double dy = (f.ux * s + f.uy * c) * size / 2.0;
    out[0] = f.tip;
    out[0].x -= dx;
    out[0].y -= dy;
    out[1] = f.tip;
    out[1].x += dx;
    out[1].y += dy;
    return 2;
  }
  const HeadProportions p = ProportionsOf(style);
  // For a plain triangle of size 2 the two barbs lie 2 behind the tip and 0.4 to either side.
  out[0] = AtPlane(f, -p.length * size, p.halfWidth * size);
  out[1] = f.tip;
  out[2] = AtPlane(f, -p.length * size, -p.halfWidth * size);
  // Only the closed outlines repeat their first point. Open heads stay open, and filled ones go to
  // Polygon, which joins the last point to the first itself.
  if (style == kArrowOutline || style == kArrowSlenderOutline || style == kArrowWideOutline) {
    out[3] = out[0];
    return 4;
  }
  return 3;
}

// The circle definition round the tip: centre, a point along plane x, the
// same point again, a point along plane y.
void BuildTipCircle(const HeadFrame& f, double radius, PointRecord* out) {
  out[0] = f.tip;
  out[1] = f.tip;
  out[1].x += radius;
  out[2] = out[1];
  out[3] = f.tip;
  out[3].y += radius;
}

// Projects the polygon and fills it into the target and, when one is
// registered, the back buffer (shifted by the drawing origin). No clipping.
void FillHeadPolygon(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count) {
  std::vector<platform::IntPoint> polygon(static_cast<std::size_t>(count));
  view->WorldToClientArray(points, polygon.data(), count);
  dc->Polygon(polygon.data(), count);
  const EntityDrawState* state = context.state;
  if (!state || !state->backBufferDC) return;
  // The points are shifted in place, so this has to come after the polygon is drawn into the
  // target.
  for (auto& p : polygon) {
    p.x -= state->originX;
    p.y -= state->originY;
  }
  state->backBufferDC->Polygon(polygon.data(), count);
}

// Finds the head's plane from the saved frame points (second-last shaft
// point or first, tip, third-last); false when there is none.
bool FindHeadFrame(const PointRecord* frame, int frameCount, HeadFrame& out) {
  PlaneRotation r{};
  bool found = PolygonPlaneRotation(frame, frameCount, &r, 1) != 0;
  // When the three points give no plane, the shaft's last segment alone is tried; it sits in the
  // first two places.
  if (!found && frameCount > 2) found = PolygonPlaneRotation(frame, 2, &r, 1) != 0;
  if (!found) return false;
  PointRecord pts[2] = {frame[0], frame[1]};
  RotatePointsToPlane(pts, 2, r, 1, 0.0);
  const double dx = pts[1].x - pts[0].x;
  const double dy = pts[1].y - pts[0].y;
  const double length = std::hypot(dx, dy);
  out.tip = pts[1];
  // A segment from (0, 0) to (3, 4) has length 5 and gives (0.6, 0.8). A segment without length
  // falls back to the plane's x direction, which avoids dividing by zero.
  out.ux = length > 0.0 ? dx / length : 1.0;
  out.uy = length > 0.0 ? dy / length : 0.0;
  out.rotation = r;
  return true;
}

// Draws or adds the head of a style in 1 .. 12 (6 has none).
void DrawHead(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, ExplodeEntityAdder& adder,
              int style, const HeadFrame& f, double size, PointRecord* buffer) {
  if (style == kArrowShaftOnly) return;
  if (style == kArrowCircle || style == kArrowDot) {
    BuildTipCircle(f, size / 4.0, buffer);
    // The circle was built in plane coordinates, while the adder and the drawers take world
    // points.
    RotatePointsFromPlane(buffer, 4, f.rotation, 1, 0.0);
    if (!dc) {
      adder.AddCircle(buffer[0], buffer[1], buffer[3]);
    } else if (style == kArrowCircle) {
      DrawCircleEntity(context, dc, view, buffer, 4, kArrowCircleSteps);
    } else {
      int count = 4;
      // The arc is expanded in place and `count` grows with it, so the buffer needs room for far
      // more than the four defining points.
      ExpandArc(buffer, count, kArrowDotSteps);
      FillHeadPolygon(context, dc, view, buffer, count);
    }
    return;
  }
  const int count = BuildHeadOutline(style, f, size, buffer);
  RotatePointsFromPlane(buffer, count, f.rotation, 1, 0.0);
  // Filled styles do not reach the adder, because DrawArrowHead has already swapped them for
  // outlines; a filled triangle has just three points here and would be added as an open line.
  if (!dc)
    adder.AddVector(buffer, count);
  else if (IsFilledStyle(style))
    FillHeadPolygon(context, dc, view, buffer, count);
  else
    DrawPolyline(context, dc, view, buffer, count, 0);
}

// A point in view space taken back to world coordinates.
PointRecord ViewOffsetToWorld(const CHALVView& view, const PointRecord& v, double dx, double dy) {
  // Only view x and y are moved and the depth stays, so shapes built this way face the viewer
  // whatever the view's direction.
  PointRecord p = v;
  p.x += dx;
  p.y += dy;
  PointRecord world = p;
  view.ViewToWorldArray(&p, &world, 1);
  return world;
}

}  // namespace

int DrawArrow(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count,
              int style) {
  if (!points || count < 4) return 0;
  double dx = 0.0, dy = 0.0, dz = 0.0, size = 0.0;
  PointDelta3D(points[count - 2], points[count - 1], &dx, &dy, &dz, &size);
  // A head that is too small drops only the head: the shaft is still drawn and counts as success.
  if (size < kMinArrowHeadSize) style = kArrowNone;
  // The last two points carry only the size and are not part of the shaft. Of 5 points, 3 form the
  // shaft and the distance between the other 2 is the size.
  return DrawArrowHead(context, dc, view, points, count - 2, style, size);
}

int DrawArrowHead(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                  int shaftCount, int style, double size) {
  if (!view || !points || shaftCount < 2) return 0;
  CHALVDoc* doc = view->GetDocument();
  if (!dc && !doc) return 0;

  // The frame points are kept aside: drawing the shaft may rewrite the
  // caller's points (projection, wide-line scratch, the store's expansion).
  PointRecord frame[3];
  int frameCount = 2;
  if (shaftCount == 2) {
    frame[0] = points[0];
    frame[1] = points[1];
  } else {
    // The last segment comes first, so the step from frame[0] to frame[1] is the head's direction
    // for short and long shafts alike; the third point only helps to fix the plane. A shaft of 4
    // points gives points 2, 3 and 1.
    frame[0] = points[shaftCount - 2];
    frame[1] = points[shaftCount - 1];
    frame[2] = points[shaftCount - 3];
    frameCount = 3;
  }
  // The entity count before anything is added marks where this arrow's entities begin, so the loop
  // at the end changes the line type of those and leaves earlier ones alone.
  const int firstAdded = doc ? doc->GetEntityCount() : 0;
  ExplodeEntityAdder adder(doc);

  if (dc) {
    DrawPolyline(context, dc, view, points, shaftCount, 0);
  } else {
    adder.AddVector(points, shaftCount);
    style = OutlineTwin(style);
  }

  int result = 1;
  // A style outside 1 to 12, such as 0 for no head, leaves the shaft alone and still returns 1.
  if (style >= kArrowOpen && style <= kArrowWideOutline && style != kArrowShaftOnly) {
    HeadFrame head{};
    if (FindHeadFrame(frame, frameCount, head))
      DrawHead(context, dc, view, adder, style, head, size, points);
    else
      result = 0;
  }
  if (!dc) {
    for (int i = firstAdded; i < doc->GetEntityCount(); ++i) doc->SetEntityLineType(i, 0);
  }
  return result;
}

int DrawPointMark(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                  int count, int style) {
  if (!view || !points || count < 3) return 0;
  CHALVDoc* doc = view->GetDocument();
  if (!dc && !doc) return 0;
  double dx = 0.0, dy = 0.0, dz = 0.0, z = 0.0;
  // The size is read at once because points[1] and points[2] are overwritten further down.
  PointDelta3D(points[1], points[2], &dx, &dy, &dz, &z);

  // Half the mark's size in pixels where it stands.
  PointRecord v{};
  view->WorldToView(points[0], v);
  const PointRecord w0 = ViewOffsetToWorld(*view, v, 0.0, 0.0);
  const PointRecord w1 = ViewOffsetToWorld(*view, v, z, 0.0);
  double d = 0.0;
  PointDelta3D(w0, w1, &dx, &dy, &dz, &d);
  // d is the world length covered by z view units, so z / d converts world to view units, and h is
  // half the mark's size in view units. With z = 10 and d = 5, h is 10, a is 5 and b is 3: the
  // cross reaches 5 pixels from the centre and the square 3. A d of 0 shrinks the whole mark to
  // its centre.
  const double h = d > 0.0 ? z * z / (2.0 * d) : 0.0;
  const double a = std::floor(h / 2.0 + 0.5);
  const double b = std::floor(0.3 * h + 0.5);

  ExplodeEntityAdder adder(doc);
  auto line = [&](int n) {
    if (dc)
      DrawPolyline(context, dc, view, points, n, 0);
    else
      adder.AddVector(points, n);
  };
  // From here on the points are scratch. Each shape is computed from v, since this first write
  // already replaces the marked point and drawing may change the others.
  points[0] = ViewOffsetToWorld(*view, v, -a, 0.0);
  points[1] = ViewOffsetToWorld(*view, v, a, 0.0);
  line(2);
  points[0] = ViewOffsetToWorld(*view, v, 0.0, a);
  points[1] = ViewOffsetToWorld(*view, v, 0.0, -a);
  line(2);

  if (style == kMarkCrossSquare || style == kMarkCrossSquareCircle) {
    // The first corner is repeated at the end to close the square, which is why the caller's
    // buffer needs room for 5 points.
    const double corners[5][2] = {{-b, -b}, {b, -b}, {b, b}, {-b, b}, {-b, -b}};
    for (int i = 0; i < 5; ++i) points[i] = ViewOffsetToWorld(*view, v, corners[i][0], corners[i][1]);
    line(5);
  }
  if (style == kMarkCrossCircle || style == kMarkCrossSquareCircle) {
    const PointRecord onCircle = ViewOffsetToWorld(*view, v, b, 0.0);
    const PointRecord planePoint = ViewOffsetToWorld(*view, v, 0.0, b);
    if (!dc) {
      adder.AddCircle(w0, onCircle, planePoint);
    } else {
      // The circle expands in place: it gets a full work buffer of its own.
      PointWorkBuffer circle;
      // Without a valid work buffer the circle is left out; the cross and square are already drawn
      // and the result is still 1.
      if (circle.IsValid()) {
        circle[0] = w0;
        circle[1] = onCircle;
        circle[2] = onCircle;
        circle[3] = planePoint;
        DrawCircleEntity(context, dc, view, circle.data(), 4, kArrowCircleSteps);
      }
    }
  }
  return 1;
}

int DrawArrow(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int style) {
  return DrawArrow(ProgramDrawContext(), dc, view, points, count, style);
}

int DrawPointMark(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int style) {
  return DrawPointMark(ProgramDrawContext(), dc, view, points, count, style);
}
