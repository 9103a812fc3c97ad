/*
 * Paints editing marks over a drawing: small squares on the points of one entity, and lines along
 * those edges of planes and grids whose flags are set. The squares are projected together and
 * painted straight into the given device context. The edges go through the clipped line drawer,
 * which takes its targets, origin and clip box from the shared EntityDrawState, so these are set
 * up before the entities are walked and put back afterwards. Erasing is the same drawing done in
 * the paper colour.
 */
#include "view/draw/markers.h"

#include <algorithm>
#include <vector>

#include "core/pointbuffer.h"
#include "core/saturate.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"
#include "view/draw/drawcontext.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

// Puts the drawing state's targets, origin and clip box back at the end.
class DrawStateScope {
 public:
  // The whole state is copied, but the destructor puts back only the five fields listed there.
  // Changes to other fields outlive the scope, so a function that alters more of them must extend
  // that list.
  explicit DrawStateScope(EntityDrawState* state) : state_(state), saved_(state ? *state : EntityDrawState{}) {}
  ~DrawStateScope() {
    if (!state_) return;
    state_->backBufferDC = saved_.backBufferDC;
    state_->secondTargetDC = saved_.secondTargetDC;
    state_->originX = saved_.originX;
    state_->originY = saved_.originY;
    state_->clipBox = saved_.clipBox;
  }
  DrawStateScope(const DrawStateScope&) = delete;
  DrawStateScope& operator=(const DrawStateScope&) = delete;

 private:
  EntityDrawState* state_;
  EntityDrawState saved_;
};

// The area the marks may be drawn in, one pixel wider on each side.
DrawClipBox HiddenEdgeClipBox(platform::DeviceContext* dc, const CHALVView& view) {
  DrawClipBox box;
  // While strips are being redrawn into the back buffer, the box is the whole buffer at its
  // origin, not the clip region of the window.
  if (view.backBufferContext && view.redrawStrips) {
    box.minX = view.backBufferOrigin.x;
    box.minY = view.backBufferOrigin.y;
    box.maxX = view.backBufferOrigin.x + view.backBufferSize[0];
    box.maxY = view.backBufferOrigin.y + view.backBufferSize[1];
  } else {
    platform::IntRect clip;
    // Only a simple region supplies its rectangle. With any other result the box keeps its default
    // limits, which are still widened below.
    if (dc->GetClipBox(&clip) == platform::kSimpleRegion) {
      box.minX = clip.left;
      box.minY = clip.top;
      box.maxX = clip.right;
      box.maxY = clip.bottom;
    }
  }
  box.minX -= 1.0;
  box.minY -= 1.0;
  box.maxX += 1.0;
  box.maxY += 1.0;
  return box;
}

int DrawEdge(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, const PointRecord& a,
             const PointRecord& b) {
  // The drawer projects its points in place. Working on a copy keeps the caller's points in world
  // coordinates, and they are needed again as the start of the next edge or as the end of a rung.
  PointRecord edge[2] = {a, b};
  DrawProjectedPolyline(context, dc, view, edge, 2, 0, 0);
  // Counts the edge as handed to the drawer, whether or not clipping leaves any of it visible.
  return 1;
}

// Segments along a grid row that start at a point with flag bit 0.
int DrawRowEdges(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, const PointRecord* row,
                 int count) {
  int drawn = 0;
  // The last point starts no segment, so its flag is not looked at.
  for (int i = 0; i + 1 < count; ++i)
    if (row[i].flag & 1) drawn += DrawEdge(context, dc, view, row[i], row[i + 1]);
  return drawn;
}

int DrawPlaneEdges(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, const CHALVDoc& doc,
                   int entity, PointRecord* points) {
  std::int32_t count = 0;
  doc.GetEntityPoints(entity, points, count, PointWorkBuffer::kCapacity);
  int drawn = 0;
  // Here the flag must equal 1, whereas grid rows test single bits. A plane point with flag 3
  // marks no edge.
  for (int i = 0; i + 1 < count; ++i)
    if (points[i].flag == 1) drawn += DrawEdge(context, dc, view, points[i], points[i + 1]);
  return drawn;
}

int DrawGridEdges(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, const CHALVDoc& doc,
                  int header, PointRecord* previous, PointRecord* current) {
  // The rows follow their header directly, so the stated count is held to the entities that are
  // left. With 15 entities and the header at index 10, at most 4 rows are read.
  const int rows = std::min(doc.GetEntityPointCount(header), doc.GetEntityCount() - 1 - header);
  if (rows < 1) return 0;
  std::int32_t previousCount = 0;
  doc.GetEntityPoints(header + 1, previous, previousCount, PointWorkBuffer::kCapacity);
  // The first row has no row before it, so it gets only its own edges. The loop starts at the
  // second.
  int drawn = DrawRowEdges(context, dc, view, previous, previousCount);
  for (int j = 2; j <= rows; ++j) {
    std::int32_t count = 0;
    doc.GetEntityPoints(header + j, current, count, PointWorkBuffer::kCapacity);
    drawn += DrawRowEdges(context, dc, view, current, count);
    // Rungs join points of equal index, so with rows of different lengths the surplus points get
    // none. The flag that counts is the one on the later row's point.
    for (int i = 0; i < std::min(count, previousCount); ++i)
      if (current[i].flag & 2) drawn += DrawEdge(context, dc, view, previous[i], current[i]);
    // This row becomes the previous one only after its rungs are drawn. The two buffers must be
    // distinct, or each rung would join a point to itself.
    std::copy(current, current + count, previous);
    previousCount = count;
  }
  return drawn;
}

}  // namespace

// `out` needs room for PointWorkBuffer::kCapacity points, because that is the limit given to the
// fetch, even when fewer are reported back.
int CollectMarkerPoints(const CHALVDoc& doc, int entityIndex, PointRecord* out) {
  if (!out || entityIndex < 0 || entityIndex >= doc.GetEntityCount()) return 0;
  const unsigned type = doc.GetEntityType(entityIndex);
  if (type == kEntGridHeader || type == kEntText2D || type == kEntBitmap) return 0;
  std::int32_t count = 0;
  doc.GetEntityPoints(entityIndex, out, count, PointWorkBuffer::kCapacity);
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    // Circles and ellipses show at most their first three points, whatever else is stored with
    // them.
    case kEntCircleArc: return std::min(count, 3);
    case kEntArrow:
    // The last two stored points get no marker. The lower bound keeps a shorter entity from giving
    // a negative count.
    case kEntPointMark: return std::max(count - 2, 0);
    default: return count;
  }
}

int DrawEntityPointMarkers(platform::DeviceContext* dc, CHALVView* view, int entityIndex, int mode) {
  if (!dc || !view || !view->GetDocument()) return 0;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return 0;
  PointRecord* points = buffer.data();
  const int count = CollectMarkerPoints(*view->GetDocument(), entityIndex, points);
  if (count <= 0) return 0;

  // Selected points carry a non-zero w; the projection below resets it.
  std::vector<bool> selected(static_cast<std::size_t>(count));
  // This has to happen before the projection, which overwrites the array in place and with it the
  // w values that tell which points are selected.
  for (int i = 0; i < count; ++i) selected[static_cast<std::size_t>(i)] = points[i].w != 0.0;
  view->WorldToViewArray(points, points, count, false);

  const DrawContext context = ProgramDrawContext();
  const auto paper = static_cast<platform::ColorRef>(context.paperColor);
  const auto marker = static_cast<platform::ColorRef>(context.selectPointColor);
  platform::DCStateGuard guard(dc);
  // The outline alone separates drawing from erasing: erased squares have both outline and filling
  // in the paper colour.
  guard.SelectPen(platform::SolidPen(mode == kMarkersErase ? paper : marker));
  const platform::Brush paperBrush = platform::SolidBrush(paper);
  const platform::Brush markerBrush = platform::SolidBrush(marker);
  // Paper is the filling in every mode but selection, where the loop below picks the brush for
  // each point.
  guard.SelectBrush(paperBrush);

  platform::IntRect client{0, 0, view->clientWidth, view->clientHeight};
  dc->DPtoLP(&client);
  int drawn = 0;
  for (int i = 0; i < count; ++i) {
    const double x = points[i].x;
    const double y = points[i].y;
    // The test looks only at the point itself. A square whose centre lies just outside the client
    // area is left out whole, although part of it would show.
    if (x < client.left || x > client.right || y < client.top || y > client.bottom) continue;
    if (mode == kMarkersSelection)
      dc->SelectBrush(selected[static_cast<std::size_t>(i)] ? markerBrush : paperBrush);
    // For a point at x = 100 the square runs from 98 to 103, and likewise in y. The size is fixed
    // in logical units and does not grow with the view's scale. Saturation keeps huge coordinates
    // within the range of int.
    dc->Rectangle(SaturateToInt32(x - 2.0), SaturateToInt32(y - 2.0), SaturateToInt32(x + 3.0),
                  SaturateToInt32(y + 3.0));
    ++drawn;
  }
  return drawn;
}

int DrawHiddenEdgeMarksInView(platform::DeviceContext* dc, CHALVView* view, int erase) {
  if (!dc || !view || !view->GetDocument()) return 0;
  const CHALVDoc& doc = *view->GetDocument();
  PointWorkBuffer previous;
  PointWorkBuffer current;
  // Both buffers are required up front, even if the document turns out to hold only planes, which
  // use just one.
  if (!previous.IsValid() || !current.IsValid()) return 0;

  const DrawContext context = ProgramDrawContext();
  const platform::Pen pen =
      platform::SolidPen(erase ? static_cast<platform::ColorRef>(context.paperColor) : kHiddenEdgeMarkColor);
  platform::DCStateGuard windowPen(dc);
  windowPen.SelectPen(pen);
  platform::DeviceContext* back = view->backBufferContext;
  platform::DCStateGuard backPen(back);
  backPen.SelectPen(pen);

  EntityDrawState* state = context.state;
  // Must be constructed before the fields below are changed, since it takes its copy at this
  // point.
  DrawStateScope restore(state);
  if (state) {
    state->backBufferDC = back;
    // Any second target set by earlier drawing is switched off, so the marks reach only the given
    // context and the back buffer.
    state->secondTargetDC = nullptr;
    state->originX = back ? view->backBufferOrigin.x : 0;
    state->originY = back ? view->backBufferOrigin.y : 0;
    state->clipBox = HiddenEdgeClipBox(dc, *view);
  }

  int drawn = 0;
  for (int e = 0; e < doc.GetEntityCount(); ++e) {
    const unsigned type = doc.GetEntityType(e);
    // Grid rows are passed over here and reached through their header, so the header's layer and
    // flags decide for the whole surface.
    if (type != kEntPlane && type != kEntGridHeader) continue;
    if (!(doc.GetLayerStatus(doc.GetEntityLayer(e)) & kLayerVisible)) continue;
    if (doc.GetEntityFlags(e) & kMarkNeverDrawn) continue;
    if (type == kEntPlane)
      drawn += DrawPlaneEdges(context, dc, view, doc, e, current.data());
    else
      drawn += DrawGridEdges(context, dc, view, doc, e, previous.data(), current.data());
  }
  return drawn;
}
