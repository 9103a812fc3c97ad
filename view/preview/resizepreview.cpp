// The Resize drag of a box (its outline, and the new definition points the
// command stores) and the rubber band of Move Point(s).

#include "view/preview/resizepreview.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "commands/edit/selectedentities.h"
#include "core/pointbuffer.h"
#include "dimtext/dimmove.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "document/pointmoves.h"
#include "view/draw/clip.h"
#include "view/draw/drawentity.h"
#include "view/halvview.h"

namespace {

// A text arc keeps its definition in seven points.
constexpr int kArcTextPoints = 7;

constexpr int kBoxPoints = 8;
constexpr int kCorners = 4;
// Characters of an entity's text the single-point preview reads.
constexpr std::int32_t kPreviewTextChars = 80;
// The one dimension kind whose marked points move with the others.
constexpr unsigned kRadiusProgressiveDimension = 78;

struct Vec2 {
  double x;
  double y;
};
Vec2 Minus(const PointRecord& a, const PointRecord& b) { return {a.x - b.x, a.y - b.y}; }
double Dot(const Vec2& a, const Vec2& b) { return a.x * b.x + a.y * b.y; }
double Length(const Vec2& v) { return std::hypot(v.x, v.y); }
void Shift(PointRecord& p, const Vec2& v, double by) {
  p.x += v.x * by;
  p.y += v.y * by;
}
bool Finite(const PointRecord& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// An image box stays parallel to the view's axes: the dragged corner takes
// the cursor, its two sides follow it, an edge handle moves its edge.
void DragImageBox(PointRecord* p, int handle, const PointRecord& cursor, const PointRecord& dragged) {
  const double dx = cursor.x - dragged.x;
  const double dy = cursor.y - dragged.y;
  const auto take = [&](PointRecord& corner) {
    corner.x = cursor.x;
    corner.y = cursor.y;
  };
  switch (handle) {
    case 4: p[0].y += dy; p[1].y += dy; break;
    case 6: p[2].y += dy; p[3].y += dy; break;
    case 5: p[1].x += dx; p[2].x += dx; break;
    case 7: p[0].x += dx; p[3].x += dx; break;
    case 0: take(p[0]); p[1].y += dy; p[3].x += dx; break;
    case 1: take(p[1]); p[0].y += dy; p[2].x += dx; break;
    case 2: take(p[2]); p[1].x += dx; p[3].y += dy; break;
    case 3: take(p[3]); p[0].x += dx; p[2].y += dy; break;
    default: break;
  }
}

// A text box may be turned in the view: a handle moves only by the part of
// the drag along the box's height (u, from P3 to P0) or width (w, from P1 to
// P0). false when a side has no length: there is no direction to scale along.
bool DragTurnedBox(PointRecord* p, int handle, const PointRecord& cursor, const PointRecord& dragged) {
  const Vec2 u = Minus(p[0], p[3]);
  const Vec2 w = Minus(p[0], p[1]);
  const double e = Length(u);
  const double b = Length(w);
  if (!(e > 0.0) || !(b > 0.0) || !std::isfinite(e) || !std::isfinite(b)) return false;
  const Vec2 delta = Minus(cursor, dragged);
  // The drag's share along the height and along the width.
  const double alongHeight = Dot(u, delta) / e / e;
  const double alongWidth = Dot(w, delta) / b / b;
  const auto take = [&](PointRecord& corner) {
    corner.x = cursor.x;
    corner.y = cursor.y;
  };
  switch (handle) {
    case 4: Shift(p[0], u, alongHeight); Shift(p[1], u, alongHeight); break;
    case 6: Shift(p[2], u, alongHeight); Shift(p[3], u, alongHeight); break;
    case 5: Shift(p[1], w, alongWidth); Shift(p[2], w, alongWidth); break;
    case 7: Shift(p[3], w, alongWidth); Shift(p[0], w, alongWidth); break;
    case 0: Shift(p[1], u, alongHeight); Shift(p[3], w, alongWidth); take(p[0]); break;
    case 1: Shift(p[0], u, alongHeight); Shift(p[2], w, alongWidth); take(p[1]); break;
    case 2: Shift(p[1], w, alongWidth); Shift(p[3], u, alongHeight); take(p[2]); break;
    case 3: Shift(p[0], w, alongWidth); Shift(p[2], u, alongHeight); take(p[3]); break;
    default: break;
  }
  return true;
}

// A hatch is drawn without its closing point, an arrow without its head,
// a grid row as a plain polyline.
void AsPreviewPolyline(EntityRecord& record) {
  switch (record.entityType) {
    case kEntGridRow:
      record.entityType = kEntVector;
      break;
    case kEntHatch:
      record.entityType = kEntVector;
      record.pointCount = static_cast<std::uint16_t>(std::max(record.pointCount - 1, 0));
      break;
    case kEntArrow:
      record.entityType = kEntVector;
      record.pointCount = static_cast<std::uint16_t>(std::max(record.pointCount - 2, 0));
      break;
    default:
      break;
  }
}

void DrawRecord(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, EntityRecord& record) {
  if (record.pointCount == 0) return;
  DrawEntityRecord(dc, view, nullptr, points, record, std::string_view(), 0, 0, -1);
}

// Every marked point of every selected entity moved by the same offset.
void PreviewMarkedPoints(platform::DeviceContext* dc, CHALVView* view, CHALVDoc& doc, PointRecord* work,
                         const PointRecord& grabbed, const PointRecord& target) {
  const double dx = target.x - grabbed.x, dy = target.y - grabbed.y, dz = target.z - grabbed.z;
  for (std::int32_t e : SelectedEntities(doc)) {
    const unsigned type = doc.GetEntityType(e);
    if (type == kEntGridHeader || type == kEntBitmap || type == kEntText2D) continue;
    if (doc.GetEntityPointCount(e) > PointWorkBuffer::kCapacity) continue;
    std::int32_t n = 0;
    doc.GetEntityPoints(e, work, n, PointWorkBuffer::kCapacity);
    const bool keepsPoints = IsDimensionType(type) && type != kRadiusProgressiveDimension;
    bool affected = false;
    for (std::int32_t i = 0; i < n; ++i) {
      if (!IsMarkedPoint(work[i])) continue;
      affected = true;
      if (keepsPoints) continue;
      work[i].x += dx;
      work[i].y += dy;
      work[i].z += dz;
    }
    if (!affected) continue;
    EntityRecord record{};
    doc.GetEntityRecord(e, record);
    AsPreviewPolyline(record);
    DrawRecord(dc, view, work, record);
  }
}

// Only the grabbed point moves (a 2-D text or an image whole).
void PreviewGrabbedPoint(platform::DeviceContext* dc, CHALVView* view, CHALVDoc& doc, PointRecord* work,
                         std::int32_t entity, int k, const PointRecord& target) {
  EntityRecord record{};
  std::int32_t length = kPreviewTextChars;
  char text[kPreviewTextChars + 1] = {};
  doc.GetEntityRecord(entity, record);
  if (record.pointCount > PointWorkBuffer::kCapacity) return;
  doc.GetEntity(entity, record, work, text, &length);
  text[std::clamp<std::int32_t>(length, 0, kPreviewTextChars)] = '\0';
  const unsigned type = record.entityType;
  if (type == kEntTextArc) {
    // The text engine moves the point and draws the arc's band.
    if (record.pointCount < kArcTextPoints || k < 0 || k >= kArcTextPoints) return;
    std::string full;
    doc.GetEntityTextCString(entity, full);
    CHVText engine(&doc, view, full, &record);
    engine.MoveArcTextPoint(dc, work, work[k], target, 1);
    return;
  }
  if (IsDimensionType(type)) {
    // The dimension as its engine re-lays it out with the point at the cursor.
    if (k >= 0 && k < record.pointCount) MoveDimensionPoint(doc, view, entity, work[k], target, dc, 1);
    return;
  }
  if (type == kEntText2D || type == kEntBitmap) {
    if (k < 0 || k >= kBoxPoints) return;
    doc.GetTextBoxPoints(view, entity, work);
    const double dx = target.x - work[k].x, dy = target.y - work[k].y, dz = target.z - work[k].z;
    work[kCorners] = work[0];
    for (int i = 0; i <= kCorners; ++i) {
      work[i].x += dx;
      work[i].y += dy;
      work[i].z += dz;
    }
    record.entityType = kEntVector;
    record.pointCount = kCorners + 1;
    text[0] = '\0';
  } else {
    const int n = record.pointCount;
    if (k < 0 || k >= n) return;
    AsPreviewPolyline(record);
    if (type == kEntHatch) text[0] = '\0';
    if (type == kEntEllipse || type == kEntEllipseArc) record.pointCount = std::min<std::uint16_t>(record.pointCount, 3);
    const PointRecord grabbed = work[k];
    for (int i = 0; i < record.pointCount; ++i) {
      if (work[i].x == grabbed.x && work[i].y == grabbed.y && work[i].z == grabbed.z) {
        work[i].x = target.x;
        work[i].y = target.y;
        work[i].z = target.z;
      }
    }
    // The ellipse as the command will rebuild it.
    if (type == kEntEllipse || type == kEntEllipseArc) {
      record.pointCount = static_cast<std::uint16_t>(n);
      if (!RebuildMovedEllipse(type, work, n)) return;
    }
  }
  if (text[0] != '\0') return;
  DrawRecord(dc, view, work, record);
}

}  // namespace

int DrawResizeFeedback(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int drawFlag) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !points || (drawFlag && !dc)) return 0;
  DragEditBlock& block = doc->m_dragPick.edit;
  const std::int32_t entity = block.entity;
  const int handle = block.index;
  if (entity < 0 || entity >= doc->GetEntityCount() || handle < 0 || handle >= kBoxPoints) return 0;
  EntityRecord record{};
  doc->GetEntityRecord(entity, record);
  const unsigned type = record.entityType;
  if (type != kEntText2D && type != kEntAttribute && type != kEntBitmap) return 0;

  PointRecord cursor{};
  view->WorldToView(points[0], cursor);
  PointRecord box[kBoxPoints];
  doc->GetTextBoxPoints(view, entity, box);
  PointRecord boxInView[kBoxPoints];
  view->WorldToViewArray(box, boxInView, kBoxPoints, false);
  std::copy(boxInView, boxInView + kBoxPoints, block.slot);

  PointRecord p[kCorners + 1];
  std::copy(boxInView, boxInView + kCorners, p);
  const PointRecord dragged = boxInView[handle];
  if (type == kEntBitmap) {
    DragImageBox(p, handle, cursor, dragged);
  } else if (!DragTurnedBox(p, handle, cursor, dragged)) {
    return 0;
  }
  p[kCorners] = p[0];
  const double width = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const double height = std::hypot(p[3].x - p[0].x, p[3].y - p[0].y);
  PointRecord world[kCorners + 1];
  std::copy(box, box + kCorners, world);
  world[kCorners] = box[0];
  view->ViewToWorldArray(p, world, kCorners + 1);
  if (!std::all_of(world, world + kCorners + 1, Finite) || !std::isfinite(width) || !std::isfinite(height)) return 0;

  if (drawFlag) {
    DrawPolyline(dc, view, world, kCorners + 1, 0);
    return 1;
  }

  PointRecord out[kCorners];
  if (type == kEntBitmap) {
    // The new corners' view box, from its upper left corner round, on the
    // cursor work plane.
    double minX = HUGE_VAL, minY = HUGE_VAL, maxX = -HUGE_VAL, maxY = -HUGE_VAL;
    for (int i = 0; i < kCorners; ++i) {
      PointRecord v{};
      view->WorldToView(world[i], v);
      minX = std::min(minX, v.x);
      maxX = std::max(maxX, v.x);
      minY = std::min(minY, v.y);
      maxY = std::max(maxY, v.y);
    }
    const double corners[kCorners][2] = {{minX, maxY}, {maxX, maxY}, {maxX, minY}, {minX, minY}};
    for (int i = 0; i < kCorners; ++i) {
      PointRecord v = cursor;
      v.x = corners[i][0];
      v.y = corners[i][1];
      out[i] = points[0];
      view->ViewToWorldOnPlane(v, out[i]);
      out[i].w = 0.0;
      out[i].flag = 0;
    }
  } else {
    doc->GetPoints(out, kCorners, record.firstPoint);
    // The anchor by the text's direction byte: the right end, the middle or
    // the left end of the new lower edge. Its w and flag are the first
    // stored point's.
    PointRecord anchor = out[0];
    const PointRecord& from = record.lineType == 2 ? world[1] : world[0];
    anchor.x = from.x;
    anchor.y = from.y;
    anchor.z = from.z;
    if (record.lineType == 1) {
      anchor.x = (world[0].x + world[1].x) / 2.0;
      anchor.y = (world[0].y + world[1].y) / 2.0;
      anchor.z = (world[0].z + world[1].z) / 2.0;
    }
    for (PointRecord& o : out) o = anchor;
    out[1].x += width;
    out[2].y += height;
    out[3].x = out[1].x;
    out[3].y = out[2].y;
  }
  if (!std::all_of(out, out + kCorners, Finite)) return 0;
  std::copy(out, out + kCorners, points);
  return 1;
}

void DrawMovePointsPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* work, PointRecord cursor) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !work) return;
  const DragEditBlock& grabbed = doc->m_dragPick.edit;
  if (grabbed.entity < 0 || grabbed.entity >= doc->GetEntityCount()) return;
  if (IsGrabbedPointMarked(*doc)) {
    PointRecord point{};
    doc->GetEntityPoint(grabbed.entity, grabbed.index, point);
    PreviewMarkedPoints(dc, view, *doc, work, point, cursor);
    return;
  }
  PreviewGrabbedPoint(dc, view, *doc, work, grabbed.entity, grabbed.index, cursor);
}
