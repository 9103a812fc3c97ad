// Auto Trace Bitmap on the document: the source entity's picture as it lies
// on the screen, the colours picked from it, and the trace into polylines
// and curves of one group in one undo step (the tracing itself is
// core/autotrace).

#include <cmath>
#include <optional>
#include <string>

#include "app/halvapp.h"
#include "core/autotrace.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/mainframe.h"
#include "frame/userbreak.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/tools/autotracedialog.h"
#include "view/halvview.h"

namespace {

constexpr unsigned kMsgNoMemory = 64208;
constexpr std::string_view kMsgNoMemoryText = "Not enough memory - command aborted.";
constexpr unsigned kMsgNothingToTrace = 64238;
constexpr std::string_view kMsgNothingToTraceText =
    "Nothing to Trace. Change the Color and/or Tolerance Values and try again.";
// A polyline takes at most this many points of a work buffer; a longer
// chain goes on in the next one from the last point.
constexpr int kPolylinePiece = PointWorkBuffer::kCapacity - 2;

void Report(unsigned id, std::string_view fallback) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  CMainFrame* frame = AppMainFrame();
  const std::int32_t modal = frame ? frame->m_nModal : 0;
  if (frame) frame->m_nModal = 1;
  app->ShowMessageBox(platform::ResString(id, fallback));
  if (frame) frame->m_nModal = modal;
}

// Makes the traced entities in the document: client pixels to world points
// at the view's depth, one group, drawn at once.
class DocumentTraceSink : public core::TraceSink {
 public:
  DocumentTraceSink(CHALVDoc& doc, CHALVView& view, std::int16_t group) : doc_(doc), view_(view), group_(group) {}

  bool AddPolyline(std::span<const core::TracePoint> vertices) override {
    bool ok = true;
    for (std::size_t from = 0; from + 1 < vertices.size(); from += kPolylinePiece - 1) {
      const std::size_t n = std::min<std::size_t>(kPolylinePiece, vertices.size() - from);
      ok = Add(kEntVector, vertices.subspan(from, n)) && ok;
      if (n < kPolylinePiece) break;
    }
    return ok;
  }
  bool AddCurve(std::span<const core::TracePoint> points) override { return Add(kEntCurve, points); }
  bool UserBreak() override { return PollUserBreak(1) != 0; }

 private:
  bool Add(unsigned type, std::span<const core::TracePoint> points) {
    if (!buffer_.IsValid() || points.size() > static_cast<std::size_t>(kPolylinePiece)) return false;
    for (std::size_t i = 0; i < points.size(); ++i) {
      PointRecord& p = buffer_[static_cast<int>(i)];
      p = PointRecord{};
      view_.ClientToWorldAtDepth({points[i].x, points[i].y}, p);
    }
    if (!doc_.AddEntity(type, buffer_.data(), static_cast<std::int32_t>(points.size()), std::string(), 1)) return false;
    const std::int32_t index = doc_.GetEntityCount() - 1;
    doc_.SetEntityGroup(index, group_);
    view_.RedrawEntityInViews(index, 0);
    return true;
  }

  CHALVDoc& doc_;
  CHALVView& view_;
  std::int16_t group_;
  PointWorkBuffer buffer_{PointWorkBuffer::Fill::kUnfilled};
};

}  // namespace

bool CHALVDoc::TracePictureOnScreen(std::vector<std::uint32_t>& pixels, int& width, int& height, int& left,
                                    int& top) {
  if (m_trace.source < 0 || m_trace.source >= GetEntityCount()) return false;
  EntityRecord record;
  GetEntityRecord(m_trace.source, record);
  if (record.entityType != kEntBitmap || record.pointCount < 3) return false;
  CHALVView* view = ActiveDrawingView();
  if (!view) return false;
  PointRecord corners[4];
  GetEntityPointRange(m_trace.source, 0, 3, corners);
  PointRecord a, c;
  view->WorldToViewRaw(corners[0], a);
  view->WorldToViewRaw(corners[2], c);
  width = static_cast<int>(std::fabs(c.x - a.x + 0.5));
  height = static_cast<int>(std::fabs(c.y - a.y + 0.5));
  left = static_cast<int>(std::min(a.x, c.x) + 0.5);
  top = static_cast<int>(std::min(a.y, c.y) + 0.5);
  if (width <= 0 || height <= 0 || !platform::RasterImage::IsAcceptableSize(width, height)) return false;
  // The cached picture first (an embedded one whose file is gone still
  // traces), else the file itself.
  std::string name;
  GetEntityTextCString(m_trace.source, name);
  PictureRecord cached;
  std::shared_ptr<const platform::RasterImage> image;
  if (GetPicture(name, cached) && cached.image && !cached.image->IsNull()) {
    image = cached.image;
  } else {
    auto loaded = std::make_shared<platform::RasterImage>();
    if (!platform::ImageLoadFile(*loaded, name) || loaded->IsNull()) return false;
    image = loaded;
  }
  const platform::Image& source = image->Image();
  const core::TracePicture picture{source.Width(), source.Height(),
                                   std::span<const std::uint32_t>(source.Bits(), source.ByteCount() / 4)};
  pixels = core::ResampleNearest(picture, width, height);
  return !pixels.empty();
}

void CHALVDoc::PickTraceColours(double fx, double fy) {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0, left = 0, top = 0;
  if (!TracePictureOnScreen(pixels, width, height, left, top)) return;
  const core::TracePicture picture{width, height, pixels};
  m_traceColours = core::PickTraceColours(picture, fx, fy, m_trace.colourSampleSize);
}

int CHALVDoc::AutoTraceBitmap() {
  // The dialog first; its Trace button comes back here while it is shown.
  if (!ShownAutoTraceDialog() && OpenAutoTraceDialog(*this)) return 1;
  return TraceBitmapEntity();
}

int CHALVDoc::TraceBitmapEntity() {
  if (m_trace.source < 0) {
    platform::MessageBeep();
    return 0;
  }
  if (m_trace.source >= GetEntityCount() || GetEntityType(m_trace.source) != kEntBitmap) return 0;
  CHALVView* view = ActiveDrawingView();
  if (!view) return 0;
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0, left = 0, top = 0;
  if (!TracePictureOnScreen(pixels, width, height, left, top)) {
    if (width <= 0 || height <= 0) return 0;
    // A picture that does not load leaves nothing of the colour to trace.
    Report(kMsgNothingToTrace, kMsgNothingToTraceText);
    return 1;
  }
  const core::TracePicture picture{width, height, pixels};
  std::vector<std::uint8_t> grid = core::BuildTraceGrid(picture, m_traceColours);
  core::KeepOutlineCells(grid, width, height);
  std::vector<core::TraceChain> chains;
  if (!core::TraceChains(grid, width, height, left, top, &chains, [] { return PollUserBreak(1) != 0; })) {
    Report(kMsgNoMemory, kMsgNoMemoryText);
    return 1;
  }
  grid = {};
  if (chains.empty()) {
    Report(kMsgNothingToTrace, kMsgNothingToTraceText);
    return 1;
  }
  const int group = GetFreeGroupId();
  UseGroupId(group);
  const std::int32_t before = GetEntityCount();
  DocumentTraceSink sink(*this, *view, static_cast<std::int16_t>(group));
  core::MakeTraceEntities(chains, m_trace, sink);
  if (GetEntityCount() == before) {
    Report(kMsgNothingToTrace, kMsgNothingToTraceText);
    return 1;
  }
  // One undo step for everything traced.
  FinishDrawingStep(*this, before, true);
  SetModifiedFlag();
  return 1;
}
