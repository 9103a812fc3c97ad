// The previews of Set View and Walk-Through: the whole drawing drawn again
// through the view's back buffer, the selection in its own colours; Set
// View adds an orientation grid and two axes at the middle of the view,
// Walk-Through records the step in the view's path.

#include <cmath>
#include <cstdint>
#include <memory>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/plane.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/feedback.h"
#include "view/halvview.h"
#include "view/preview/previews.h"

namespace {

// Selected entities carry the working mark instead of their selected bit
// for the length of the scope, so they are drawn as any other entity: the
// flag byte + 7 turns bit 0 into bit 3, - 7 turns it back.
constexpr int kHideSelectedStep = kMarkSkipDraw - kMarkSelected;

class SelectionHidden {
 public:
  explicit SelectionHidden(CHALVDoc& doc) : doc_(doc) {
    doc_.ClearSelection(kMarkSkipDraw);
    for (std::int32_t e = 0; e < doc_.GetEntityCount(); ++e) {
      const int flags = doc_.GetEntityFlags(e);
      if (flags & kMarkSelected) doc_.SetEntityFlags(e, flags + kHideSelectedStep);
    }
  }
  ~SelectionHidden() {
    for (std::int32_t e = 0; e < doc_.GetEntityCount(); ++e) {
      const int flags = doc_.GetEntityFlags(e);
      if (flags & kMarkSkipDraw) doc_.SetEntityFlags(e, flags - kHideSelectedStep);
    }
  }
  SelectionHidden(const SelectionHidden&) = delete;
  SelectionHidden& operator=(const SelectionHidden&) = delete;

 private:
  CHALVDoc& doc_;
};

// The back buffer as the view's drawing target for the length of the
// scope: a memory context on the buffer's bitmap, filled with paper, lent
// to the view as its back-buffer context. Without a buffer the drawing
// goes straight to the window's context.
class BackBufferDrawing {
 public:
  BackBufferDrawing(platform::DeviceContext* dc, CHALVView& view)
      : view_(view), saved_(view.backBufferContext) {
    dc->ResetClipRegion();
    view_.GetBackBufferRect(rect_, &origin_);
    if (view_.backBufferOn && view_.backBufferBitmap && !view_.backBufferBitmap->IsNull()) {
      memory_ = std::make_unique<platform::MemoryDC>(dc);
      memory_->SelectBitmap(view_.backBufferBitmap);
      view_.backBufferContext = memory_.get();
    } else {
      origin_ = {0, 0};
    }
  }
  ~BackBufferDrawing() {
    view_.backBufferContext = saved_;
    if (memory_) memory_->SelectBitmap(nullptr);
  }
  BackBufferDrawing(const BackBufferDrawing&) = delete;
  BackBufferDrawing& operator=(const BackBufferDrawing&) = delete;

  // Where the pieces drawn here go: the buffer, or the window's context.
  platform::DeviceContext* Target(platform::DeviceContext* dc) const { return memory_ ? memory_.get() : dc; }
  bool Buffered() const { return memory_ != nullptr; }
  const platform::IntRect& Rect() const { return rect_; }
  platform::IntPoint Origin() const { return origin_; }
  // The client rectangle copied from the buffer into the window.
  void CopyToWindow(platform::DeviceContext* dc, const platform::IntRect& client) const {
    if (!memory_) return;
    dc->BitBlt(client.left, client.top, client.Width(), client.Height(), memory_.get(), client.left - origin_.x,
               client.top - origin_.y, platform::kSrcCopy);
  }

 private:
  CHALVView& view_;
  platform::DeviceContext* saved_;
  std::unique_ptr<platform::MemoryDC> memory_;
  platform::IntRect rect_{};
  platform::IntPoint origin_{0, 0};
};

// Set View's grid spans four units each way; the axes are 1.5 long.
constexpr int kGridHalfLines = 4;
constexpr double kAxisLength = 1.5;
constexpr double kHeadBack = 1.2;
constexpr double kHeadWidth = 0.15;
constexpr int kUnitsPerClientWidth = 8;
// Slots of the work list: the world points of a piece, their view points,
// and the centre.
constexpr int kWorldSlot = 0;
constexpr int kViewSlot = 5;
constexpr int kCentreSlot = 20;
constexpr int kPieceMax = 3;

// Draws the world points held in the list's first slots as one polyline
// into the target, in the target's pixels.
void DrawPiece(platform::DeviceContext* target, const CHALVView& view, PointRecord* list, int count,
               platform::IntPoint origin) {
  view.WorldToViewArray(list + kWorldSlot, list + kViewSlot, count, false);
  platform::IntPoint pixels[kPieceMax];
  for (int i = 0; i < count; ++i) {
    pixels[i].x = static_cast<int>(list[kViewSlot + i].x + 0.5) - origin.x;
    pixels[i].y = static_cast<int>(list[kViewSlot + i].y + 0.5) - origin.y;
  }
  target->Polyline(pixels, count);
}

PointRecord Offset(const PointRecord& c, double dx, double dy, double dz) {
  PointRecord p = c;
  p.x += dx;
  p.y += dy;
  p.z += dz;
  return p;
}

// The display grid and every entity in its own colour, into the window
// and the view's back buffer.
void DrawDrawing(platform::DeviceContext* dc, CHALVView& view, CHALVDoc& doc) {
  doc.DrawUnselectedEntities(dc, &view, 0, 0, nullptr);
}

}  // namespace

void DrawSetViewPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points) return;
  CHALVApp* app = HalvApp();
  BackBufferDrawing buffer(dc, *view);
  platform::DeviceContext* target = buffer.Target(dc);
  if (buffer.Buffered()) {
    view->FillBackBuffer(target);
  } else {
    view->FillBackground(dc, view->LogicalClientRect());
  }
  {
    const SelectionHidden hidden(*doc);
    if (doc->GetEntityCount() > 0) {
      // Flat lines: the preview must keep up with the drag.
      const std::int32_t shading = app ? app->m_nShadingMode : 0;
      if (app) app->m_nShadingMode = 0;
      DrawDrawing(dc, *view, *doc);
      if (app) app->m_nShadingMode = shading;
    }

    platform::DCStateGuard pens(target);
    const platform::Pen grid = platform::SolidPen(feedback::SettingRgb(app ? app->m_crRubberColor : 0x0200C800));
    const platform::Pen yAxis = platform::SolidPen(feedback::SettingRgb(app ? app->m_cr3dCursorYColor : 0x020000FF));
    const platform::Pen xAxis = platform::SolidPen(feedback::SettingRgb(app ? app->m_cr3dCursorXColor : 0x02000000));
    pens.SelectPen(grid);

    // The centre of the client area at depth 0, and the unit: an eighth of
    // the client width there.
    const platform::IntRect client = view->LogicalClientRect();
    const double middle[3] = {static_cast<double>((client.left + client.right) / 2),
                              static_cast<double>((client.top + client.bottom) / 2), 0.0};
    const double aside[3] = {middle[0] + static_cast<double>((client.right - client.left) / kUnitsPerClientWidth),
                             middle[1], 0.0};
    double centre[3] = {};
    double right[3] = {};
    view->ViewToWorld(middle, centre);
    view->ViewToWorld(aside, right);
    PointRecord& c = points[kCentreSlot];
    c = PointRecord{};
    c.x = centre[0];
    c.y = centre[1];
    c.z = centre[2];
    PointRecord other = c;
    other.x = right[0];
    other.y = right[1];
    other.z = right[2];
    double dx = 0.0, dy = 0.0, dz = 0.0, u = 0.0;
    PointDelta3D(c, other, &dx, &dy, &dz, &u);

    const platform::IntPoint origin = buffer.Origin();
    auto segment = [&](const PointRecord& a, const PointRecord& b) {
      points[kWorldSlot] = a;
      points[kWorldSlot + 1] = b;
      DrawPiece(target, *view, points, 2, origin);
    };
    auto three = [&](const PointRecord& a, const PointRecord& b, const PointRecord& d) {
      points[kWorldSlot] = a;
      points[kWorldSlot + 1] = b;
      points[kWorldSlot + 2] = d;
      DrawPiece(target, *view, points, 3, origin);
    };
    const PointRecord centrePoint = c;
    const double reach = kGridHalfLines * u;
    // The grid lies in the XZ plane through the centre.
    for (int j = -kGridHalfLines; j <= kGridHalfLines; ++j) {
      segment(Offset(centrePoint, j * u, 0, reach), Offset(centrePoint, j * u, 0, -reach));
      segment(Offset(centrePoint, reach, 0, j * u), Offset(centrePoint, -reach, 0, j * u));
    }
    pens.SelectPen(yAxis);
    segment(centrePoint, Offset(centrePoint, 0, kAxisLength * u, 0));
    three(Offset(centrePoint, -kHeadWidth * u, kHeadBack * u, 0), Offset(centrePoint, 0, kAxisLength * u, 0),
          Offset(centrePoint, kHeadWidth * u, kHeadBack * u, 0));
    three(Offset(centrePoint, 0, 1.6 * u, 0), Offset(centrePoint, 0, 1.8 * u, 0),
          Offset(centrePoint, -0.06 * u, 1.92 * u, 0));
    segment(Offset(centrePoint, 0, 1.8 * u, 0), Offset(centrePoint, 0.06 * u, 1.92 * u, 0));
    pens.SelectPen(xAxis);
    segment(centrePoint, Offset(centrePoint, kAxisLength * u, 0, 0));
    three(Offset(centrePoint, kHeadBack * u, 0, -kHeadWidth * u), Offset(centrePoint, kAxisLength * u, 0, 0),
          Offset(centrePoint, kHeadBack * u, 0, kHeadWidth * u));
    segment(Offset(centrePoint, 1.6 * u, 0, 0.08 * u), Offset(centrePoint, 1.8 * u, 0, -0.08 * u));
    segment(Offset(centrePoint, 1.6 * u, 0, -0.08 * u), Offset(centrePoint, 1.8 * u, 0, 0.08 * u));
  }
  buffer.CopyToWindow(dc, view->LogicalClientRect());
}

void DrawWalkThroughPreview(platform::DeviceContext* dc, CHALVView* view, [[maybe_unused]] const PointRecord& cursorPoint) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || doc->GetEntityCount() <= 0) return;
  BackBufferDrawing buffer(dc, *view);
  if (buffer.Buffered()) {
    view->FillBackground(buffer.Target(dc), buffer.Rect());
  } else {
    view->FillBackground(dc, view->LogicalClientRect());
  }
  {
    const SelectionHidden hidden(*doc);
    // Each preview is one position of the recorded path.
    view->AddWalkThroughPoint();
    DrawDrawing(dc, *view, *doc);
    buffer.CopyToWindow(dc, view->LogicalClientRect());
    if (CHALVApp* app = HalvApp()) app->SetCommandCursor(kCmdWalkThrough);
  }
}
