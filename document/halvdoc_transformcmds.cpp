// Selection Move and Selection Duplicate and their forms that place the
// selection at a new location: the start of the command and the feedback
// its points are entered with.

#include <algorithm>
#include <memory>

#include "app/commandids.h"
#include "core/scopedvalue.h"
#include "document/drawall.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/transformcmds.h"
#include "platform/draw/bitmap.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdSelectionMove = 10169;
// The selection's extents are widened by this much to the left and top.
constexpr double kExtentsMargin = 1.01;

// The outline: the drag box from the selection's stored bounds.
void BuildSelectionOutline(CHALVDoc& doc) {
  PointRecord bounds[2]{};
  doc.GetDrawingBounds(bounds, 1, 1, 0);
  doc.LoadDragBoxFromBounds(bounds[0], bounds[1]);
}

// Where a view's picture goes: the extents' rectangle clipped to the client
// area (logical units), empty when the selection misses it.
ViewDragImage PictureRectangle(const double* min, const double* max, const platform::IntRect& client) {
  ViewDragImage r;
  r.x = ClientTruncate(min[0] - kExtentsMargin);
  r.y = ClientTruncate(min[1] - kExtentsMargin);
  r.width = ClientTruncate(max[0] - min[0]) + 1;
  r.height = ClientTruncate(max[1] - min[1]) + 1;
  if (client.right < r.x || client.bottom < r.y) {
    r.x = client.right;
    r.y = client.bottom;
    r.width = r.height = 0;
  } else if (r.x + r.width < client.left || r.y + r.height < client.top) {
    r.x = client.left;
    r.y = client.top;
    r.width = r.height = 0;
  } else {
    // Cut at the left and top edges, keeping the right and bottom ends.
    if (r.x < client.left) {
      r.width -= client.left - r.x;
      r.x = client.left;
    }
    if (r.y < client.top) {
      r.height -= client.top - r.y;
      r.y = client.top;
    }
    if (r.x + r.width > client.right) r.width = client.right - r.x;
    if (r.y + r.height > client.bottom) r.height = client.bottom - r.y;
    r.width = std::max(r.width, 0);
    r.height = std::max(r.height, 0);
  }
  return r;
}

void TakeViewPicture(CHALVDoc& doc, CHALVView& view) {
  std::unique_ptr<platform::MemoryDC> dc = view.GetWindowDC();
  if (!dc) return;
  double min[3] = {0.0, 0.0, 0.0};
  double max[3] = {0.0, 0.0, 0.0};
  doc.ComputeDrawingExtents(view, min, max, 1, 0);
  view.dragImage.bitmap.reset();
  platform::IntRect client{0, 0, view.clientWidth, view.clientHeight};
  dc->DPtoLP(&client);
  ViewDragImage picture = PictureRectangle(min, max, client);
  if (picture.width > 0 && picture.height > 0) {
    picture.bitmap = platform::Bitmap::CreateCompatibleBitmap(dc.get(), picture.width, picture.height);
    if (picture.bitmap && view.backBufferBitmap && !view.backBufferBitmap->IsNull()) {
      platform::IntRect bufferRect;
      platform::IntPoint origin;
      view.GetBackBufferRect(bufferRect, &origin);
      platform::MemoryDC back(dc.get());
      back.SelectBitmap(view.backBufferBitmap);
      platform::MemoryDC into(dc.get());
      into.SelectBitmap(picture.bitmap.get());
      into.BitBlt(0, 0, picture.width, picture.height, &back, picture.x - origin.x, picture.y - origin.y,
                  platform::kSrcCopy);
      into.SelectBitmap(nullptr);
      back.SelectBitmap(nullptr);
    }
  }
  view.dragImage = std::move(picture);
  view.ReleaseWindowDC(std::move(dc));
}

// Selection Move: started as 10170 when the selection has handle points.
void OnSelectionMove(CHALVDoc& doc, DocCommandEngine& engine) {
  if (!doc.HasSelection()) return;
  const std::uint16_t started = doc.Handles().count > 0 ? kCmdSelectionMoveByHandles : kCmdSelectionMove;
  if (!engine.Start(doc, started, kStartEndRunning)) return;
  if (!doc.m_bAnimationMode && (doc.Handles().count > 1 || doc.GetDragFeedbackMode() != 0))
    BuildSelectionOutline(doc);
  else
    TakeSelectionPictures(doc);
  engine.Feedback(doc, kCmdSelectionMove);
}

// The move of the selection to a new location: pictures only, for a
// one-handle selection under picture feedback or in animation mode.
void OnMoveSelectionDrag(CHALVDoc& doc, DocCommandEngine& engine) {
  if (!doc.HasSelection()) return;
  if (!engine.Start(doc, kCmdMoveSelectionDrag, kStartEndRunning)) return;
  const bool animation = doc.m_bAnimationMode;
  if ((doc.GetDragFeedbackMode() == 0 || animation) && (doc.Handles().count == 1 || animation)) {
    doc.m_dragPick.box.handleCount = 0;
    TakeSelectionPictures(doc);
  }
  engine.Feedback(doc, kCmdMoveSelectionDrag);
}

// Selection Duplicate: started as 10168 when the selection has handle
// points; the outline or the pictures, taken as the drawing draws into
// the back buffer.
void OnSelectionDuplicate(CHALVDoc& doc, DocCommandEngine& engine) {
  if (!doc.HasSelection()) return;
  const std::uint16_t started = doc.Handles().count > 0 ? kCmdSelectionCopyByHandles : kCmdSelectionDuplicate;
  if (!engine.Start(doc, started, kStartEndRunning)) return;
  if (!doc.m_bAnimationMode && (doc.Handles().count > 1 || doc.GetDragFeedbackMode() != 0))
    BuildSelectionOutline(doc);
  else
    TakeSelectionPictures(doc, PictureSwitch::kBackBufferDrawing);
  engine.Feedback(doc, kCmdSelectionDuplicate);
}

// The copy of the selection to a new location: where the duplicate would
// show the outline it shows nothing, otherwise the pictures.
void OnCopySelectionDrag(CHALVDoc& doc, DocCommandEngine& engine) {
  if (!doc.HasSelection()) return;
  if (!engine.Start(doc, kCmdCopySelectionDrag, kStartEndRunning)) return;
  if (doc.m_bAnimationMode || (doc.Handles().count <= 1 && doc.GetDragFeedbackMode() == 0))
    TakeSelectionPictures(doc, PictureSwitch::kBackBufferDrawing);
  engine.Feedback(doc, kCmdCopySelectionDrag);
}

// Circular Array and Array: the drag box holds the selection's bounds and
// its first handle point as they are (not relative), for the previews.
void OnArrayCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (!doc.HasSelection()) return;
  doc.m_nCommandDialogShown = 1;
  if (!engine.Start(doc, id, kStartEndRunning)) return;
  PointRecord bounds[2]{};
  doc.GetDrawingBounds(bounds, 1, 1, 0);
  DragBoxBlock& box = doc.m_dragPick.box;
  box.minimum = bounds[0];
  box.maximum = bounds[1];
  box.handles[0] = doc.Handles().points[0];
  engine.Feedback(doc, id);
}

}  // namespace

void CHALVDoc::LoadDragBoxFromBounds(const PointRecord& minimum, const PointRecord& maximum) {
  DragBoxBlock& box = m_dragPick.box;
  box.minimum = minimum;
  box.minimum.x = box.minimum.y = box.minimum.z = 0.0;
  box.maximum = maximum;
  box.maximum.x = maximum.x - minimum.x;
  box.maximum.y = maximum.y - minimum.y;
  box.maximum.z = maximum.z - minimum.z;
  box.handleCount = std::clamp(m_handles.count, 0, 3);
  for (int k = 0; k < 3; ++k) {
    box.handles[k] = m_handles.points[k];
    box.handles[k].x -= minimum.x;
    box.handles[k].y -= minimum.y;
    box.handles[k].z -= minimum.z;
  }
}

void TakeSelectionPictures(CHALVDoc& doc, PictureSwitch on) {
  doc.m_dragPick.edit.slot[1] = doc.m_dragPick.edit.slot[0];
  const bool animation = on == PictureSwitch::kAnimationMode;
  const ScopedValue<bool> animationMode(doc.m_bAnimationMode, animation ? true : doc.m_bAnimationMode);
  const ScopedValue<std::int32_t> backBuffer(doc.m_nBackBufferDrawing, animation ? doc.m_nBackBufferDrawing : 1);
  for (CHALVView* view : doc.Views())
    if (view) TakeViewPicture(doc, *view);
}

bool RunSelectionTransformCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  switch (id) {
    case kCmdSelectionMove:
    case kCmdSelectionMoveByHandles: OnSelectionMove(doc, engine); return true;
    case kCmdMoveSelectionDrag: OnMoveSelectionDrag(doc, engine); return true;
    case kCmdSelectionDuplicate:
    case kCmdSelectionCopyByHandles: OnSelectionDuplicate(doc, engine); return true;
    case kCmdCopySelectionDrag: OnCopySelectionDrag(doc, engine); return true;
    case kCmdCircularArray:
    case kCmdArray: OnArrayCommand(doc, id, engine); return true;
    default: return false;
  }
}
