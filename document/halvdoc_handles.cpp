// The selection markers: the handle points of the selection (circle, dot,
// plus and cross) and, while point selection is on, the point markers of
// every selected entity. Drawn in copy mode; erasing draws the same shapes
// in the paper colour.

#include <algorithm>
#include <memory>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "view/draw/drawcontext.h"
#include "view/draw/markers.h"
#include "view/halvview.h"

namespace {

constexpr int kEraseMode = 2;
// Half sizes of the handle shapes in pixels (the right and bottom edges of
// an ellipse's box are one past it).
constexpr int kCircleHalf = 5;
constexpr int kDotHalf = 3;
constexpr int kArmLength = 8;

struct MarkerColours {
  platform::ColorRef marker;
  platform::ColorRef paper;
};

MarkerColours ColoursFor(int mode) {
  const DrawContext context = ProgramDrawContext();
  const auto paper = static_cast<platform::ColorRef>(context.paperColor);
  const auto marker = static_cast<platform::ColorRef>(context.selectPointColor);
  return {mode == kEraseMode ? paper : marker, paper};
}

bool PointSelectOn() {
  const CHALVApp* app = HalvApp();
  return app && app->m_nPointSelect != 0;
}

void Segment(platform::DeviceContext* dc, int x0, int y0, int x1, int y1) {
  dc->MoveTo(x0, y0);
  dc->LineTo(x1, y1);
}

// The handle markers of the selection in one view; the pen and the paper
// brush are selected by the caller.
void DrawHandleMarkers(platform::DeviceContext* dc, const CHALVView& view, const CHALVDoc::SelectionHandles& handles,
                       const MarkerColours& colours) {
  platform::IntRect client{0, 0, view.clientWidth, view.clientHeight};
  dc->DPtoLP(&client);
  const int count = std::clamp(handles.count, 0, static_cast<int>(std::size(handles.points)));
  for (int i = 0; i < count; ++i) {
    PointRecord p{};
    view.WorldToViewRaw(handles.points[i], p);
    if (p.x < client.left || p.x > client.right || p.y < client.top || p.y > client.bottom) continue;
    const int x = ClientTruncate(p.x);
    const int y = ClientTruncate(p.y);
    dc->Ellipse(x - kCircleHalf, y - kCircleHalf, x + kCircleHalf + 1, y + kCircleHalf + 1);
    if (i == 0) {
      const platform::Brush paper = dc->SelectBrush(platform::SolidBrush(colours.marker));
      dc->Ellipse(x - kDotHalf, y - kDotHalf, x + kDotHalf + 1, y + kDotHalf + 1);
      dc->SelectBrush(paper);
    } else if (i == 1) {
      Segment(dc, x, y - kArmLength, x, y + kArmLength + 1);
      Segment(dc, x - kArmLength, y, x + kArmLength + 1, y);
    } else if (i == 2) {
      Segment(dc, x - kArmLength, y - kArmLength, x + kArmLength + 1, y + kArmLength + 1);
      Segment(dc, x + kArmLength, y - kArmLength, x - kArmLength - 1, y + kArmLength + 1);
    }
  }
}

// Calls fn(index) for each selected entity but grid headers, in order.
template <typename Fn>
void ForEachSelectedMarkedEntity(const CHALVDoc& doc, Fn&& fn) {
  const std::int32_t count = std::min(doc.GetEntityCount(), doc.GetEntityCapacity());
  for (std::int32_t i = 0; i < count; ++i) {
    if ((doc.GetEntityFlags(i) & kMarkSelected) && doc.GetEntityType(i) != kEntGridHeader) fn(i);
  }
}

}  // namespace

void CHALVDoc::DrawSelectionHandlesInView(CHALVView* view, platform::DeviceContext* dc, int mode) {
  if (!view || !dc || !HasSelection()) return;
  const MarkerColours colours = ColoursFor(mode);
  {
    platform::DCStateGuard guard(dc);
    guard.SelectPen(platform::SolidPen(colours.marker, 1));
    guard.SelectBrush(platform::SolidBrush(colours.paper));
    dc->ResetClipRegion();
    DrawHandleMarkers(dc, *view, m_handles, colours);
  }
  if (PointSelectOn()) ForEachSelectedMarkedEntity(*this, [&](std::int32_t i) { DrawEntityPointMarkers(dc, view, i, mode); });
}

int CHALVDoc::DrawSelectionHandles(int mode) {
  if (!HasSelection()) return 0;
  const MarkerColours colours = ColoursFor(mode);
  // Straight into the windows (not the back buffers): a repaint draws them
  // again through the in-view form.
  auto drawInEveryView = [&](auto&& draw) {
    for (CHALVView* view : m_views) {
      std::unique_ptr<platform::MemoryDC> dc = view->GetWindowDC();
      if (!dc) continue;
      dc->ResetClipRegion();
      draw(*view, dc.get());
      view->ReleaseWindowDC(std::move(dc));
    }
  };
  if (PointSelectOn()) {
    ForEachSelectedMarkedEntity(*this, [&](std::int32_t i) {
      drawInEveryView([&](CHALVView& view, platform::DeviceContext* dc) { DrawEntityPointMarkers(dc, &view, i, mode); });
    });
  }
  drawInEveryView([&](CHALVView& view, platform::DeviceContext* dc) {
    platform::DCStateGuard guard(dc);
    guard.SelectPen(platform::SolidPen(colours.marker, 1));
    guard.SelectBrush(platform::SolidBrush(colours.paper));
    DrawHandleMarkers(dc, view, m_handles, colours);
  });
  return 1;
}
