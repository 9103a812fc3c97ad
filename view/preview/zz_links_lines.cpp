// Link stand-in for the resize feedback's computation while its owner's
// file is not merged: the new definition points only (no drawing, so a
// call with the draw flag does nothing and returns 0).

#include <cmath>

#include "document/drawall.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace platform {
class DeviceContext;
}

// Works in view coordinates: the entity's box is projected, the dragged handle moves its corners,
// and the result goes back to world coordinates. On 1, points[0] to points[3] are overwritten, so
// the caller must supply room for four records; each return of 0 comes before points is written.
int DrawResizeFeedback(platform::DeviceContext* /*dc*/, CHALVView* view, PointRecord* points, int drawFlag) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !points || drawFlag) return 0;
  DragEditBlock& edit = doc->m_dragPick.edit;
  const std::int32_t e = edit.entity;
  // Handles 0 to 3 are the box corners; 4 to 7 are the sides 0-1, 1-2, 2-3 and 3-0.
  if (e < 0 || e >= doc->GetEntityCount() || edit.index < 0 || edit.index > 7) return 0;
  EntityRecord r{};
  doc->GetEntityRecord(e, r);
  if (r.entityType != kEntText2D && r.entityType != kEntAttribute && r.entityType != kEntBitmap) return 0;
  PointRecord c{};
  view->WorldToView(points[0], c);
  PointRecord box[8]{};
  doc->GetTextBoxPoints(view, e, box);
  // The slots are refilled from the entity on every call, so the drag is measured from its present
  // box and does not build up between calls.
  view->WorldToViewArray(box, edit.slot, 8, false);
  PointRecord p[5] = {edit.slot[0], edit.slot[1], edit.slot[2], edit.slot[3], {}};
  const PointRecord h = edit.slot[edit.index];
  const double dx = c.x - h.x, dy = c.y - h.y;
  const int k = edit.index;
  if (r.entityType == kEntBitmap) {
    // A bitmap's sides move along the view's axes. Dragging corner 0 by (5, 3) puts it on the
    // cursor, gives corner 1 the 3 in y and corner 3 the 5 in x, and leaves corner 2 fixed.
    if (k == 4) p[0].y += dy, p[1].y += dy;
    if (k == 6) p[2].y += dy, p[3].y += dy;
    if (k == 5) p[1].x += dx, p[2].x += dx;
    if (k == 7) p[0].x += dx, p[3].x += dx;
    if (k == 0) p[0] = c, p[1].y += dy, p[3].x += dx;
    if (k == 1) p[1] = c, p[0].y += dy, p[2].x += dx;
    if (k == 2) p[2] = c, p[1].x += dx, p[3].y += dy;
    if (k == 3) p[3] = c, p[0].x += dx, p[2].y += dy;
  } else {
    const double ux = p[0].x - p[3].x, uy = p[0].y - p[3].y, wx = p[0].x - p[1].x, wy = p[0].y - p[1].y;
    const double eLen = std::hypot(ux, uy), bLen = std::hypot(wx, wy);
    // A side without length gives no direction to move along.
    if (!(eLen > 0.0) || !(bLen > 0.0)) return 0;
    // The drag is projected on each side as a share of that side's length. With u = (0, 10) and a
    // drag of (4, 5), cu is 50 / 100 = 0.5, so byU moves a corner by (0, 5) and a turned text
    // keeps its angle.
    const double cu = (ux * dx + uy * dy) / (eLen * eLen);
    const double aw = (wx * dx + wy * dy) / (bLen * bLen);
    const auto byU = [&](PointRecord& q) { q.x += ux * cu, q.y += uy * cu; };
    const auto byW = [&](PointRecord& q) { q.x += wx * aw, q.y += wy * aw; };
    if (k == 4) byU(p[0]), byU(p[1]);
    if (k == 6) byU(p[2]), byU(p[3]);
    if (k == 5) byW(p[1]), byW(p[2]);
    if (k == 7) byW(p[3]), byW(p[0]);
    if (k == 0) byU(p[1]), byW(p[3]), p[0] = c;
    if (k == 1) byU(p[0]), byW(p[2]), p[1] = c;
    if (k == 2) byW(p[1]), byU(p[3]), p[2] = c;
    if (k == 3) byW(p[0]), byU(p[2]), p[3] = c;
  }
  p[4] = p[0];
  const double width = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const double height = std::hypot(p[3].x - p[0].x, p[3].y - p[0].y);
  PointRecord world[5]{};
  view->ViewToWorldArray(p, world, 5);
  if (r.entityType == kEntBitmap) {
    // Taking the bounds again puts the corners back in order when a handle was dragged past the
    // opposite side.
    double lo[2] = {1e300, 1e300}, hi[2] = {-1e300, -1e300};
    for (int i = 0; i < 4; ++i) {
      PointRecord v{};
      view->WorldToView(world[i], v);
      lo[0] = std::fmin(lo[0], v.x), lo[1] = std::fmin(lo[1], v.y);
      hi[0] = std::fmax(hi[0], v.x), hi[1] = std::fmax(hi[1], v.y);
    }
    const double corners[4][2] = {{lo[0], hi[1]}, {hi[0], hi[1]}, {hi[0], lo[1]}, {lo[0], lo[1]}};
    for (int i = 0; i < 4; ++i) {
      PointRecord v = c;
      v.x = corners[i][0];
      v.y = corners[i][1];
      view->ViewToWorldOnPlane(v, points[i]);
    }
    return 1;
  }
  doc->GetPoints(points, 4, r.firstPoint);
  PointRecord anchor = world[0];
  // The text is anchored at corner 1 for line type 2, midway between corners 0 and 1 for type 1,
  // and at corner 0 otherwise.
  if (r.lineType == 2) {
    anchor = world[1];
  } else if (r.lineType == 1) {
    anchor = points[0];
    anchor.x = (world[0].x + world[1].x) / 2.0;
    anchor.y = (world[0].y + world[1].y) / 2.0;
    anchor.z = (world[0].z + world[1].z) / 2.0;
  }
  // The text result is laid out unturned from the anchor. Point 3 is the diagonal one here,
  // whereas in the view box it is corner 2.
  for (int i = 0; i < 4; ++i) points[i] = anchor;
  points[1].x += width;
  points[2].y += height;
  points[3].x = points[1].x;
  points[3].y = points[2].y;
  return 1;
}
