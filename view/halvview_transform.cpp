// The view transform: the world-to-view matrix built from the viewing
// parameters, every transform between world, view and client coordinates,
// the cursor plane, the viewer orbit and the previous view and snapshot.

#include <algorithm>
#include <cmath>
#include <utility>

#include "app/halvapp.h"
#include "core/homogeneous.h"
#include "core/plane.h"
#include "core/saturate.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/viewprojection.h"

namespace {

// Turns the viewing parameters into a world-to-view matrix and its inverse, and maps points,
// arrays and boxes through them. BuildViewTransform must run after a change of angles, target,
// viewer or zoom, because it also refreshes the origin depth, cursor axes and depth scale that the
// point transforms read. World points go out through Project and come back through Unproject; pan
// and print offsets stay outside the matrix, so panning needs no rebuild. SetViewerPosition,
// RotateViewer and SetViewerDistance change parameters and leave the rebuild to their caller,
// while RestoreViewSnapshot does it itself.
constexpr double kMaxViewerDistance = 1e10;
constexpr double kOrbitStep = 0.08726646259971667;  // 5 degrees

double Length3(const double* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

// The new matrix is multiplied on the right, so it acts on a point before everything already in m.
// Scale works the same way.
void Translate(double* m, double x, double y, double z) {
  Matrix4 t;
  TranslationMatrix4(Vector3{x, y, z}, t);
  MultiplyMatrix4(m, t);
}

void Scale(double* m, double x, double y, double z) {
  Matrix4 s;
  ScaleMatrix4(Vector3{x, y, z}, s);
  MultiplyMatrix4(m, s);
}

PointRecord MakePoint(double x, double y, double z) { return PointRecord{x, y, z, 1.0, 0}; }

// The two world coordinates that lie in the cursor plane of the axis.
void PlaneCoordinates(int axis, int& first, int& second) {
  switch (axis) {
    case 0:
      first = 1, second = 2;
      break;
    case 1:
      first = 0, second = 2;
      break;
    default:
      first = 0, second = 1;
      break;
  }
}

double Coordinate(const double* p, int axis) { return p[axis]; }

// Signed axis code (1 x, 2 y, 3 z) of the larger in-plane difference. Ties
// go to z against x or y, and to x against y.
std::int32_t DominantAxis(int planeAxis, const double* difference) {
  int first = 0, second = 0;
  PlaneCoordinates(planeAxis, first, second);
  const double a = difference[first];
  const double b = difference[second];
  bool takeFirst = false;
  if (second == 2) {
    takeFirst = std::fabs(a) > std::fabs(b);  // z wins ties
  } else {
    takeFirst = std::fabs(a) >= std::fabs(b);  // x wins ties against y
  }
  const int axis = takeFirst ? first : second;
  const double value = takeFirst ? a : b;
  const std::int32_t code = axis + 1;
  // The sign tells which way the axis runs. For plane axis 2 and difference (3, -8, 0) y is larger
  // and negative, which gives -2. A zero difference counts as negative.
  return value > 0.0 ? code : -code;
}

}  // namespace

std::int32_t ClientTruncate(double value) { return SaturateToInt32(value); }

// ---- Building the matrix -----------------------------------------------------

void CHALVView::ComputeViewVectors() {
  // The normal and the up vector are derived from the X and Y angles, so values written to them
  // directly last until the next call. The Z angle is missing here because BuildViewTransform
  // applies it as a roll of the finished picture.
  ViewParameters& v = currentView;
  Matrix4 rx, ry;
  RotationXMatrix4(v.viewXAngle, rx);
  RotationYMatrix4(v.viewYAngle, ry);
  Matrix4 m;
  CopyMatrix4(ry, m);
  MultiplyMatrix4(m, rx);  // about X first, then about Y
  Vector4 n{0.0, 0.0, 1.0, 1.0};
  Vector4 up{0.0, 1.0, 0.0, 1.0};
  TransformVector4(m, n, &n);
  TransformVector4(m, up, &up);
  v.viewNormal[0] = n.x, v.viewNormal[1] = n.y, v.viewNormal[2] = n.z, v.viewNormal[3] = n.w;
  v.viewUp[0] = up.x, v.viewUp[1] = up.y, v.viewUp[2] = up.z, v.viewUp[3] = up.w;
  UpdateViewBarValues();
}

// The rows are the view's right, up and normal directions in world terms. Up is rebuilt from the
// other two, so the stored vector need not be exactly perpendicular, but it must not be parallel
// to the normal. Normal (0, 0, 1) with up (0, 1, 0) gives the identity.
void CHALVView::ReferenceRotation(double* m) const {
  const ViewParameters& v = currentView;
  Vector3 n{v.viewNormal[0], v.viewNormal[1], v.viewNormal[2]};
  NormalizeVector(n, &n);
  const Vector3 up{v.viewUp[0], v.viewUp[1], v.viewUp[2]};
  Vector3 u{};
  CrossProduct(up, n, &u);
  NormalizeVector(u, &u);
  Vector3 w{};
  CrossProduct(n, u, &w);
  SetMatrix4(u.x, u.y, u.z, 0.0, w.x, w.y, w.z, 0.0, n.x, n.y, n.z, 0.0, 0.0, 0.0, 0.0, 1.0, m);
}

void CHALVView::ReferenceMatrix(double* m) const {
  ReferenceRotation(m);
  // The target is moved to zero before the rotation, so reference coordinates are measured from
  // viewVRP along the view's own axes.
  Translate(m, -currentView.viewVRP[0], -currentView.viewVRP[1], -currentView.viewVRP[2]);
}

int CHALVView::BuildViewTransform() {
  // In these cases the former matrices stay in use and the caller still gets 1. The building flag
  // is cleared by hand at the end, so a return added in between would block later builds.
  if (!viewInitialised || m_reentry.building || transformFrozen) return 1;
  m_reentry.building = true;
  ComputeViewVectors();
  ViewParameters& v = currentView;
  // The steps below alter the viewer and the zoom as working values; both are put back once the
  // projection is in the matrix.
  double savedPRP[4] = {v.viewPRP[0], v.viewPRP[1], v.viewPRP[2], v.viewPRP[3]};
  const double savedZoom = v.viewZoom;

  // A very distant viewer is pulled back for the matrix only.
  double d = Length3(v.viewPRP);
  if (d > kMaxViewerDistance) {
    // In perspective the width is the viewer's z over the zoom, so dividing both by k keeps the
    // picture's size. Distance 4e10 with zoom 8 has k = 4 and becomes 1e10 with zoom 2.
    const double k = d / kMaxViewerDistance;
    for (int i = 0; i < 3; ++i) v.viewPRP[i] /= k;
    v.viewZoom /= k;
    d = kMaxViewerDistance;
  }
  // With the viewer at reference z of -d, this puts the front plane one unit ahead of it: -999 for
  // a distance of 1000. The parallel case replaces the value below.
  double front = 1.0 - d;
  // Unlike the viewer and the zoom, this change is not undone at the end: the current view stays
  // in perspective.
  if (forcePerspective) v.viewProj = 0;
  double width = 0.0;
  if (v.viewProj != 0) {
    width = 4000.0;
    front = -1000000.0;
  } else {
    v.viewZoom *= 0.5;
    width = std::fabs(v.viewPRP[2] / 2.0);
  }
  // In parallel projection the x scale comes to 2000 * 2 / (4000 / zoom), which is the zoom
  // itself, so zoom 2 shows a world unit as two view units. In perspective it is 4000 * zoom /
  // |viewPRP z| at the target's depth.
  width /= v.viewZoom;

  double* m = worldToView;
  IdentityMatrix4(m);
  // The product is written from the screen end towards the world. A point therefore meets the
  // steps in reverse: target to zero, rotation, projection, scale, roll and last the shift to
  // viewOrigin.
  Translate(m, viewOrigin[0], viewOrigin[1], 0.0);
  Matrix4 rz;
  RotationZMatrix4(v.viewZAngle, rz);
  MultiplyMatrix4(m, rz);
  // The minus sign turns y over, since view y grows downwards while the view's up direction is
  // positive.
  Scale(m, 2000.0, -pixelAspect * 2000.0, 1.0);

  const double back = v.viewBack;
  if (v.viewProj == 0) {
    const double zp = -v.viewPRP[2];
    const double s = 2.0 * zp / ((zp + back) * width);
    const double zmin = -(zp + front) / (zp + back);
    Matrix4 p;
    // The last row makes w grow with the distance from the viewer, which gives the perspective
    // division. After it the front plane has depth 0 and the back plane -1.
    SetMatrix4(1.0, 0.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0 / (1.0 + zmin), -zmin / (1.0 + zmin), 0.0,
               0.0, -1.0, 0.0, p);
    MultiplyMatrix4(m, p);
    Scale(m, s, s, -1.0 / (zp + back));
    Translate(m, -v.viewPRP[0], -v.viewPRP[1], -v.viewPRP[2]);
  } else {
    // Together with the shift by -front this also gives depth 0 at the front plane and -1 at the
    // back plane, so later code can treat both projections alike.
    Scale(m, 2.0 / width, 2.0 / width, 1.0 / (front - back));
    Translate(m, 0.0, 0.0, -front);
  }
  Matrix4 r;
  ReferenceRotation(r);
  MultiplyMatrix4(m, r);

  for (int i = 0; i < 4; ++i) v.viewPRP[i] = savedPRP[i];
  v.viewZoom = savedZoom;

  // Multiplied last and so applied first. The viewer's shift above sits on the other side of the
  // rotation because viewPRP is in reference coordinates and viewVRP in world coordinates.
  Translate(m, -v.viewVRP[0], -v.viewVRP[1], -v.viewVRP[2]);
  // The inverse has to follow the last change to the matrix; the steps below already use both
  // directions.
  InvertMatrix4(worldToView, viewToWorld);

  PointRecord origin = MakePoint(0.0, 0.0, 0.0);
  WorldToViewRaw(origin, origin);
  // The depth that ClientToWorldAtDepth and ViewPointToWorldAtDepth give to positions that have
  // none of their own.
  originDepth = origin.z;

  cursorPlaneAxis = CursorPlaneAxisFor(v.viewNormal);

  // ComputeCursorAxes goes through WorldToView and ViewToWorld before the real scale is known.
  // With 1.0 the two undo each other, which a zero scale from a degenerate earlier view would
  // prevent.
  depthScale = 1.0;
  depthOffset = 1.0;
  ComputeCursorAxes();
  ComputeDepthScale();
  const int result = PrepareZBufferDisplay();
  m_reentry.building = false;
  return result;
}

std::int32_t CHALVView::CursorPlaneAxisFor(const double* normal) {
  std::int32_t axis = 0;
  double value = normal[0];
  // The axis with the largest absolute component wins, and a tie goes to the later one: (1, 1, 0)
  // gives 1.
  if (std::fabs(value) <= std::fabs(normal[1])) axis = 1, value = normal[1];
  if (std::fabs(value) <= std::fabs(normal[2])) axis = 2;
  return axis;
}

void CHALVView::ComputeCursorAxes() {
  if (cursorPlaneAxis < 0) return;
  PointRecord o = MakePoint(0.0, 0.0, 0.0);
  // The starting point is the world origin, so the points that come back from the shifted view
  // positions are themselves the differences DominantAxis needs. With zero angles, down is -2, up
  // 2, right 1 and left -1.
  WorldToView(o, o);
  double down[3], right[3];
  const double downView[3] = {o.x, o.y + 10.0, o.z};
  const double rightView[3] = {o.x + 10.0, o.y, o.z};
  ViewToWorld(downView, down);
  ViewToWorld(rightView, right);
  cursorDownAxis = DominantAxis(cursorPlaneAxis, down);
  cursorUpAxis = -cursorDownAxis;
  cursorRightAxis = DominantAxis(cursorPlaneAxis, right);
  cursorLeftAxis = -cursorRightAxis;
}

void CHALVView::ComputeDepthScale() {
  const int axis = cursorPlaneAxis < 0 ? 2 : cursorPlaneAxis;
  PointRecord a{}, b{};
  const double rawA[3] = {0.0, 0.0, 0.0};
  const double rawB[3] = {100.0, 100.0, 0.0};
  ViewToWorldRaw(rawA, a);
  ViewToWorldRaw(rawB, b);
  int first = 0, second = 0;
  PlaneCoordinates(axis, first, second);
  const double pa[3] = {a.x, a.y, a.z};
  const double pb[3] = {b.x, b.y, b.z};
  // Both lengths have a floor of 0.001, so neither division by them can meet zero.
  const double viewLength = std::max(std::sqrt(100.0 * 100.0 * 2.0), 0.001);
  const double df = pb[first] - pa[first];
  const double ds = pb[second] - pa[second];
  const double worldLength = std::max(std::sqrt(df * df + ds * ds), 0.001);
  // World length per view unit within the cursor plane. At parallel zoom 2, a view diagonal of
  // 141.42 covers 70.71 in the world, a ratio of 0.5.
  const double ratio = worldLength / viewLength;

  PointRecord target = MakePoint(currentView.viewVRP[0], currentView.viewVRP[1], currentView.viewVRP[2]);
  // The raw transforms are used in this method because the depth scale they leave out is what is
  // being computed.
  WorldToViewRaw(target, target);
  const double step[3] = {target.x, target.y, target.z + 1.0};
  PointRecord e{};
  ViewToWorldRaw(step, e);
  const double pe[3] = {e.x, e.y, e.z};
  const double depthStep = std::fabs(Coordinate(pe, axis) - currentView.viewVRP[axis]);
  // View units per unit of raw depth, so that view z is measured like view x and y. A raw step of
  // 1 that covers 1000 world units at a ratio of 0.5 gives 2000.
  depthScale = depthStep / ratio;
  // Makes view z zero at the target.
  depthOffset = target.z;
}

// ---- Single points -------------------------------------------------------------

void CHALVView::Project(const PointRecord& world, double* h4) const {
  PointRecord p = world;
  p.w = 1.0;
  Vector4 h{};
  TransformPointH(worldToView, p, &h);
  const double raw[4] = {h.x, h.y, h.z, h.w};
  HomogeneousToView(raw, h4);
  // Depth follows the same rule as x and y: divided by w in perspective, taken as it is in
  // parallel projection. The undivided w is passed on in the fourth element.
  h4[2] = Divides(h.w) ? h.z / h.w : h.z;
  h4[3] = h.w;
}

// A w of zero belongs to a point level with the viewer and has no finite image, so its coordinates
// stay undivided.
bool CHALVView::Divides(double w) const { return currentView.viewProj == 0 && w != 1.0 && w != 0.0; }

void CHALVView::HomogeneousToView(const double* h4, double* outXY) const {
  viewprojection::HomogeneousToView(*this, h4, outXY);
}

void CHALVView::Unproject(double x, double y, double rawDepth, double* out3) const {
  // The matrix knows nothing of the offsets, so they are added before the inverse is applied.
  // rawDepth is the matrix's own depth; a view z has to pass through ViewDepthToRaw first.
  Vector4 h{x + printOffset[0] + currentView.panOffset[0], y + printOffset[1] + currentView.panOffset[1], rawDepth,
            1.0};
  TransformVector4(viewToWorld, h, &h);
  if (h.w != 0.0) {
    h.x /= h.w;
    h.y /= h.w;
    h.z /= h.w;
  }
  out3[0] = h.x, out3[1] = h.y, out3[2] = h.z;
}

double CHALVView::ViewDepthToRaw(double viewDepth) const {
  // A zero scale (degenerate view) keeps every depth at the offset.
  if (depthScale == 0.0) return depthOffset;
  // Undoes the depth step of WorldToView. With scale 2000 and offset -0.4, raw -0.5 is view z 200,
  // and -200 / 2000 - 0.4 is -0.5 again.
  return -viewDepth / depthScale + depthOffset;
}

int CHALVView::ProjectHomogeneous(PointRecord& world, double* out4) const {
  // Writes to the caller's point. The result is the plain matrix product, without division, pan or
  // print offset.
  world.w = 1.0;
  Vector4 h{};
  TransformPointH(worldToView, world, &h);
  out4[0] = h.x, out4[1] = h.y, out4[2] = h.z, out4[3] = h.w;
  return 1;
}

void CHALVView::WorldToView(const PointRecord& world, PointRecord& out) const {
  double h[4];
  Project(world, h);
  // The input is read completely before out is written, so both may be the same object, as in
  // ComputeCursorAxes.
  const std::uint8_t flag = world.flag;
  out.x = h[0];
  out.y = h[1];
  out.z = -(h[2] - depthOffset) * depthScale;
  out.w = 1.0;
  out.flag = flag;
}

void CHALVView::WorldToViewRaw(const PointRecord& world, PointRecord& out) const {
  double h[4];
  Project(world, h);
  const std::uint8_t flag = world.flag;
  out.x = h[0];
  out.y = h[1];
  out.z = h[2];
  out.w = 1.0;
  out.flag = flag;
}

void CHALVView::ViewToWorld(const double* view3, double* out3) const {
  Unproject(view3[0], view3[1], ViewDepthToRaw(view3[2]), out3);
}

void CHALVView::ViewToWorldRaw(const double* viewRaw3, PointRecord& out) const {
  double w[3];
  Unproject(viewRaw3[0], viewRaw3[1], viewRaw3[2], w);
  // The flag of out is left as the caller had it.
  out.x = w[0], out.y = w[1], out.z = w[2], out.w = 1.0;
}

void CHALVView::WorldToClient(const PointRecord& world, platform::IntPoint& out) const {
  double h[4];
  Project(world, h);
  // These are positions within LogicalClientRect; the scroll position has to be subtracted to get
  // a pixel of the window.
  out.x = ClientTruncate(h[0]);
  out.y = ClientTruncate(h[1]);
}

void CHALVView::ClientToWorldAtDepth(platform::IntPoint client, PointRecord& out) const {
  double w[3];
  // The result lies on the plane parallel to the screen through the world origin. In a tilted view
  // that differs from the cursor plane, which ClientToWorldOnPlane serves.
  Unproject(static_cast<double>(client.x), static_cast<double>(client.y), originDepth, w);
  out.x = w[0], out.y = w[1], out.z = w[2], out.w = 1.0;
}

void CHALVView::ViewPointToWorldAtDepth(const PointRecord& view, PointRecord& out) const {
  double w[3];
  Unproject(view.x, view.y, originDepth, w);
  out.x = w[0], out.y = w[1], out.z = w[2], out.w = 1.0;
}

void CHALVView::ClientToWorldOnPlane(platform::IntPoint client, PointRecord& out) const {
  PointRecord view = MakePoint(static_cast<double>(client.x), static_cast<double>(client.y), 0.0);
  ViewToWorldOnPlane(view, out);
}

void CHALVView::ViewToWorldOnPlane(const PointRecord& view, PointRecord& out) const {
  double result[3];
  // Without a cursor plane the origin's depth decides, as in ViewPointToWorldAtDepth.
  if (cursorPlaneAxis < 0 || cursorPlaneAxis > 2) {
    Unproject(view.x, view.y, originDepth, result);
  } else {
    const int a = cursorPlaneAxis;
    const double c = cursorPlaneLevel;
    double pa[3], pb[3];
    // Depths 0 and -1 are the front and back planes, so the two points fix the line of sight,
    // which is then cut with the plane where coordinate a equals cursorPlaneLevel.
    Unproject(view.x, view.y, 0.0, pa);
    Unproject(view.x, view.y, -1.0, pb);
    double* lo = pa;
    double* hi = pb;
    if (pa[a] == pb[a]) {
      // Line of sight parallel to the plane.
      for (int i = 0; i < 3; ++i) result[i] = pa[i];
    } else {
      if (lo[a] > hi[a]) std::swap(lo, hi);
      if (c == lo[a]) {
        for (int i = 0; i < 3; ++i) result[i] = lo[i];
      } else if (c == hi[a]) {
        for (int i = 0; i < 3; ++i) result[i] = hi[i];
      } else {
        // With ends at -10 and 30 and a level of 0, t is 0.25. It is not limited to 0 to 1, so a
        // level beyond the two points is reached by extending the line.
        const double t = (c - lo[a]) / (hi[a] - lo[a]);
        for (int i = 0; i < 3; ++i) result[i] = lo[i] + (hi[i] - lo[i]) * t;
        // Removes the rounding of the interpolation, so the point lies exactly on the plane.
        result[a] = c;
      }
    }
  }
  out.x = result[0], out.y = result[1], out.z = result[2], out.w = 1.0;
}

// ---- Arrays -------------------------------------------------------------------------

int CHALVView::WorldToClientArray(PointRecord* points, platform::IntPoint* out, int count) const {
  // WorldToClient point by point, the projection inline.
  for (int i = 0; i < count; ++i) {
    PointRecord& p = points[i];
    // Changes the caller's array. The rest has to stay in step with Project, or single points and
    // arrays would land on different pixels.
    p.w = 1.0;
    Vector4 h;
    homogeneous::Transform(worldToView, p.x, p.y, p.z, p.w, &h);
    const double raw[4] = {h.x, h.y, h.z, h.w};
    double xy[2];
    viewprojection::HomogeneousToView(*this, raw, xy);
    out[i].x = ClientTruncate(xy[0]);
    out[i].y = ClientTruncate(xy[1]);
  }
  return 1;
}

int CHALVView::WorldToViewRawArray(PointRecord* points, PointRecord* out, int count) const {
  for (int i = 0; i < count; ++i) {
    points[i].w = 1.0;
    WorldToViewRaw(points[i], out[i]);
  }
  return 1;
}

int CHALVView::WorldToViewArray(PointRecord* points, PointRecord* out, int count, bool markFlag) const {
  for (int i = 0; i < count; ++i) {
    // Read before w is overwritten. With markFlag the output w reports whether the input w was
    // exactly 1, so it is then a mark and not a coordinate.
    const bool wasOne = points[i].w == 1.0;
    points[i].w = 1.0;
    WorldToView(points[i], out[i]);
    if (markFlag) out[i].w = wasOne ? 1.0 : 0.0;
  }
  return 1;
}

int CHALVView::ViewToWorldArray(const PointRecord* points, PointRecord* out, int count) const {
  for (int i = 0; i < count; ++i) {
    const double view[3] = {points[i].x, points[i].y, points[i].z};
    double world[3];
    ViewToWorld(view, world);
    // Just the coordinates are written; w and flag of the output keep their values.
    out[i].x = world[0], out[i].y = world[1], out[i].z = world[2];
  }
  return 1;
}

// ---- Boxes ------------------------------------------------------------------------

namespace {
// Calls fn with each of the eight corners of the box.
template <typename Fn>
void ForEachCorner(const PointRecord& a, const PointRecord& b, Fn&& fn) {
  for (int i = 0; i < 8; ++i) {
    // The three bits of i pick the side per axis: i = 5 is binary 101 and takes b.x, a.y and b.z.
    fn(MakePoint((i & 1) ? b.x : a.x, (i & 2) ? b.y : a.y, (i & 4) ? b.z : a.z));
  }
}
}  // namespace

void CHALVView::BoxToClientRect(const PointRecord& minCorner, const PointRecord& maxCorner,
                                platform::IntRect& out) const {
  bool first = true;
  ForEachCorner(minCorner, maxCorner, [&](const PointRecord& corner) {
    platform::IntPoint c;
    WorldToClient(corner, c);
    // The first corner sets all four sides, so the caller need not initialise out. The other
    // corners are needed because a rotated view can put the extremes at corners other than the two
    // given.
    if (first) {
      out = platform::IntRect{c.x, c.y, c.x, c.y};
      first = false;
      return;
    }
    out.left = std::min(out.left, c.x);
    out.top = std::min(out.top, c.y);
    out.right = std::max(out.right, c.x);
    out.bottom = std::max(out.bottom, c.y);
  });
}

void CHALVView::BoxToViewRect(const PointRecord& minCorner, const PointRecord& maxCorner, double* out4) const {
  bool first = true;
  ForEachCorner(minCorner, maxCorner, [&](const PointRecord& corner) {
    PointRecord v{};
    // Same method as BoxToClientRect, but the fractions are kept.
    WorldToViewRaw(corner, v);
    if (first) {
      out4[0] = out4[2] = v.x;
      out4[1] = out4[3] = v.y;
      first = false;
      return;
    }
    out4[0] = std::min(out4[0], v.x);
    out4[1] = std::min(out4[1], v.y);
    out4[2] = std::max(out4[2], v.x);
    out4[3] = std::max(out4[3], v.y);
  });
}

void CHALVView::RectToViewRect(const platform::IntRect& rect, double* out4) {
  out4[0] = rect.left;
  out4[1] = rect.top;
  out4[2] = rect.right;
  out4[3] = rect.bottom;
}

int CHALVView::CompareLengthToViewOffset(PointRecord point, double length, double viewXOffset) const {
  PointRecord v{};
  WorldToView(point, v);
  // The point is shifted sideways at its own depth, taken back to the world, and the distance
  // between the two is compared with length. At two view units per world unit an offset of 10 is 5
  // long, so length 3 gives -1, 5 gives 0 and 8 gives 1.
  const double moved[3] = {v.x + viewXOffset, v.y, v.z};
  double w[3];
  ViewToWorld(moved, w);
  PointRecord back = MakePoint(w[0], w[1], w[2]);
  double dx = 0.0, dy = 0.0, dz = 0.0, distance = 0.0;
  PointDelta3D(point, back, &dx, &dy, &dz, &distance);
  if (distance > length) return -1;
  if (distance == length) return 0;
  return 1;
}

// ---- Reference coordinates and the viewer ---------------------------------------

void CHALVView::WorldToReference(const PointRecord& world, PointRecord& out) const {
  Matrix4 m;
  // Built from the current normal, up vector and target and not from worldToView, so
  // ComputeViewVectors must have run after a change of angles, but a full rebuild is not needed.
  ReferenceMatrix(m);
  PointRecord p = world;
  p.w = 1.0;
  Vector4 h{};
  TransformPointH(m, p, &h);
  out.x = h.x, out.y = h.y, out.z = h.z, out.w = 1.0, out.flag = p.flag;
}

void CHALVView::ReferenceToWorld(const PointRecord& reference, PointRecord& out) const {
  Matrix4 m, inverse;
  ReferenceMatrix(m);
  InvertMatrix4(m, inverse);
  PointRecord p = reference;
  p.w = 1.0;
  Vector4 h{};
  TransformPointH(inverse, p, &h);
  out.x = h.x, out.y = h.y, out.z = h.z, out.w = 1.0, out.flag = p.flag;
}

void CHALVView::SetViewerPosition(const PointRecord& eye) {
  ViewParameters& v = currentView;
  const double dx = eye.x - v.viewVRP[0];
  const double dy = eye.y - v.viewVRP[1];
  double dz = eye.z - v.viewVRP[2];
  const CHALVApp* app = HalvApp();
  // Without an application object the coordinate system counts as -1, and the z difference is
  // reversed.
  if ((app ? app->m_nCoordSystem : -1) == -1) dz = -dz;
  // An eye straight above, below or at the target has no heading, and 0 is used. An eye at (100,
  // 0, 0) from the target gives a Y angle of -90 degrees and an X angle of 0.
  v.viewYAngle = (dx == 0.0 && dz == 0.0) ? 0.0 : -std::atan2(dx, dz);
  const double h = std::sqrt(dx * dx + dz * dz);
  v.viewXAngle = dy != 0.0 ? std::atan2(dy, h) : 0.0;
  v.viewZAngle = 0.0;
  // Must come before WorldToReference, whose axes are taken from the new normal and up vector.
  ComputeViewVectors();
  PointRecord reference{};
  WorldToReference(eye, reference);
  v.viewPRP[0] = reference.x, v.viewPRP[1] = reference.y, v.viewPRP[2] = reference.z;
  SyncProjectionCombo();
}

void CHALVView::RotateViewer(int direction) {
  ViewParameters& v = currentView;
  PointRecord eye{};
  const PointRecord prp = MakePoint(v.viewPRP[0], v.viewPRP[1], v.viewPRP[2]);
  // The eye's world position is taken while the old axes still hold; it is the fixed point of the
  // turn.
  ReferenceToWorld(prp, eye);

  double angleX = 0.0, angleY = 0.0;
  switch (direction) {
    case 1: angleX = kOrbitStep; break;
    case 2: angleX = -kOrbitStep; break;
    case 3: angleY = kOrbitStep; break;
    case 4: angleY = -kOrbitStep; break;
    default: return;
  }
  Matrix4 m, r;
  // The product moves the eye to zero, turns about X and then Y, and moves back, so the target
  // swings around a viewer who stays in place.
  TranslationMatrix4(Vector3{eye.x, eye.y, eye.z}, m);
  RotationYMatrix4(angleY, r);
  MultiplyMatrix4(m, r);
  RotationXMatrix4(angleX, r);
  MultiplyMatrix4(m, r);
  Translate(m, -eye.x, -eye.y, -eye.z);
  PointRecord target = MakePoint(v.viewVRP[0], v.viewVRP[1], v.viewVRP[2]);
  Vector4 h{};
  TransformPointH(m, target, &h);
  v.viewVRP[0] = h.x, v.viewVRP[1] = h.y, v.viewVRP[2] = h.z;

  v.viewXAngle += angleX;
  v.viewYAngle += angleY;
  ComputeViewVectors();
  PointRecord reference{};
  // Target and axes have both changed, so the unmoved eye gets new reference coordinates. Keeping
  // the old viewPRP would shift the viewer.
  WorldToReference(eye, reference);
  v.viewPRP[0] = reference.x, v.viewPRP[1] = reference.y, v.viewPRP[2] = reference.z;
}

void CHALVView::ScaleViewerVector(double distance) {
  const double current = Length3(currentView.viewPRP);
  // A viewer at the target has no direction to scale along.
  if (current == 0.0) return;
  // The direction is kept and the length changed: (0, 0, -1000) with distance 500 has f = 0.5 and
  // becomes (0, 0, -500).
  const double f = distance / current;
  for (int i = 0; i < 3; ++i) currentView.viewPRP[i] *= f;
  viewerDistance = distance;
}

void CHALVView::SetViewerDistance(double distance) {
  // Read before ScaleViewerVector changes it, because the zoom below needs the old length.
  const double current = Length3(currentView.viewPRP);
  if (current == 0.0) return;
  ScaleViewerVector(distance);
  // The perspective scale at the target depends on zoom over distance, so both change together:
  // from 1000 to 500, zoom 2 becomes 1 and the target keeps its size.
  if (currentView.viewProj == 0) currentView.viewZoom *= distance / current;
}

// ---- Previous view and snapshot ------------------------------------------------

bool CHALVView::DocumentServesContainer() const {
  return m_pDocument != nullptr && m_pDocument->m_pServerItem != nullptr;
}

int CHALVView::NoteViewChanged(std::int32_t fromSnapshot) {
  // Changes made before the view is initialised leave no history entry. The return value tells
  // whether the document was marked as modified.
  if (viewInitialised == 1) PushViewHistory(fromSnapshot);
  if (!DocumentServesContainer()) return 0;
  m_pDocument->SetModifiedFlag(true);
  return 1;
}

void CHALVView::SavePreviousView() {
  previousView = currentView;
  if (DocumentServesContainer()) m_pDocument->SetModifiedFlag(true);
}

void CHALVView::SwapWithPreviousView() {
  // The matrices still belong to the set that was swapped out until BuildViewTransform runs.
  std::swap(currentView, previousView);
  // The scroll sizes and positions of the restored set are applied to the
  // window's scroll bars by the window layer.
}

void CHALVView::SaveViewSnapshot() {
  viewSnapshot = currentView;
  viewSnapshotPresent = true;
}

void CHALVView::RestoreViewSnapshot() {
  if (!viewSnapshotPresent) return;
  // A snapshot serves for one restore; a second call does nothing until SaveViewSnapshot runs
  // again.
  viewSnapshotPresent = false;
  currentView = viewSnapshot;
  SyncProjectionCombo();
  BuildViewTransform();
  // Depths stored for the view before the restore do not match the rebuilt matrix.
  if (m_pDocument) m_pDocument->SetBackgroundZBufferValid(false);
}
