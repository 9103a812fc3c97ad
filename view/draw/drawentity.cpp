#include "view/draw/drawentity.h"

#include <optional>
#include <string>

#include "app/halvapp.h"
#include "commands/create/hatchentity.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dc.h"
#include "view/draw/arrows.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/gridsurface.h"
#include "view/draw/imageentity.h"
#include "view/draw/symbol.h"
#include "view/halvview.h"

EntityDrawState* GetEntityDrawState() {
  CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd ? &app->m_pMainWnd->m_entityDrawState : nullptr;
}

namespace {

constexpr int kMaxEntityText = 260;

// The point buffer of one DrawEntity call: the caller's, the main frame's
// shared one (held busy for the call), or one of its own when the shared
// buffer is already in use by an outer call.
class BorrowedPoints {
 public:
  explicit BorrowedPoints(PointWorkBuffer* lent) {
    if (lent) {
      points_ = lent->data();
      return;
    }
    CHALVApp* app = HalvApp();
    CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
    if (frame && !frame->m_bDrawPointBufferBusy) {
      std::optional<PointWorkBuffer>& shared = frame->m_drawPointBuffer;
      if (!shared) shared.emplace();
      if (shared->IsValid()) {
        frame_ = frame;
        frame_->m_bDrawPointBufferBusy = true;
        points_ = shared->data();
        return;
      }
      shared.reset();  // try again at the next call
    }
    own_.emplace();
    points_ = own_->data();
  }
  ~BorrowedPoints() {
    if (frame_) frame_->m_bDrawPointBufferBusy = false;
  }
  BorrowedPoints(const BorrowedPoints&) = delete;
  BorrowedPoints& operator=(const BorrowedPoints&) = delete;
  PointRecord* get() const { return points_; }

 private:
  PointRecord* points_ = nullptr;
  CMainFrame* frame_ = nullptr;
  std::optional<PointWorkBuffer> own_;
};

// A 1-pixel solid pen, a solid brush and the text colour of one colour,
// selected into a context for a scope; the pen and brush are put back.
class ColourSelection {
 public:
  ColourSelection(platform::DeviceContext* dc, platform::ColorRef colour) : dc_(dc) {
    dc_->SetTextColor(colour);
    oldPen_ = dc_->SelectPen(platform::SolidPen(colour, 1));
    oldBrush_ = dc_->SelectBrush(platform::SolidBrush(colour));
  }
  ~ColourSelection() {
    dc_->SelectPen(oldPen_);
    dc_->SelectBrush(oldBrush_);
  }
  ColourSelection(const ColourSelection&) = delete;
  ColourSelection& operator=(const ColourSelection&) = delete;

 private:
  platform::DeviceContext* dc_;
  platform::Pen oldPen_;
  platform::Brush oldBrush_;
};

bool IsDimensionType(unsigned type) { return type >= kEntDimFirst && type <= kEntDimLast; }

// The state values every entity starts with, from its record.
void LoadRecordState(EntityDrawState& state, const EntityRecord& record) {
  state.ResetDashWalk();
  state.lineStyle = record.lineType;
  state.lineScale = record.lineScale;
  state.lineWidth = record.lineThickness;
  state.filled = record.filled;
  state.color = record.color;
}

void ThinLines(EntityDrawState& state) {
  state.lineStyle = 0;
  state.lineWidth = 0.0;
}

DrawClipBox ToClipBox(const platform::IntRect& r) {
  return DrawClipBox{static_cast<double>(r.left), static_cast<double>(r.top), static_cast<double>(r.right),
                     static_cast<double>(r.bottom)};
}

bool BackBufferIsTarget(const platform::DeviceContext* dc, const CHALVView* view, const CHALVDoc* doc) {
  return doc->m_nBackBufferDrawing != 0 && view->backBufferOn != 0 && view->backBufferContext != nullptr &&
         !dc->IsPrinting() && view->printPreview == 0 && doc->m_nMetafileOutput == 0;
}

// Targets, origin and clip box of DrawEntity; the clip box ends one pixel
// outside the area to draw.
void SetTargetsAndClip(EntityDrawState& state, platform::DeviceContext* dc, const CHALVView* view,
                       const CHALVDoc* doc) {
  platform::IntRect clip;
  const bool simpleClip = dc->GetClipBox(&clip) == platform::kSimpleRegion;
  if (BackBufferIsTarget(dc, view, doc)) {
    state.originX = view->backBufferOrigin.x;
    state.originY = view->backBufferOrigin.y;
    state.backBufferDC = view->backBufferContext;
    if (view->redrawStrips)
      state.clipBox = DrawClipBox{static_cast<double>(state.originX), static_cast<double>(state.originY),
                                  static_cast<double>(state.originX + view->backBufferSize[0]),
                                  static_cast<double>(state.originY + view->backBufferSize[1])};
    else
      state.clipBox = simpleClip ? ToClipBox(clip) : DrawClipBox{};
  } else {
    state.originX = 0;
    state.originY = 0;
    state.backBufferDC = nullptr;
    if (dc->IsPrinting()) {
      state.clipBox = ToClipBox(view->printRect);
    } else if (simpleClip) {
      state.clipBox = ToClipBox(clip);
    } else {
      platform::IntRect client{0, 0, view->clientWidth, view->clientHeight};
      dc->DPtoLP(&client);
      state.clipBox = ToClipBox(client);
    }
  }
  state.clipBox.minX -= 1.0;
  state.clipBox.minY -= 1.0;
  state.clipBox.maxX += 1.0;
  state.clipBox.maxY += 1.0;
}

// The grid header of a grid row, or -1: the search runs back over rows only,
// so a stray row never stands for another grid's surface.
int FindGridHeader(const CHALVDoc* doc, int row) {
  for (int i = row - 1; i >= 0; --i) {
    const unsigned type = doc->GetEntityType(i);
    if (type == kEntGridHeader) return i;
    if (type != kEntGridRow) break;
  }
  return -1;
}

// Drawers shared by both dispatches. Returns std::nullopt for the types
// whose handling differs between DrawEntity and DrawEntityRecord.
std::optional<int> DrawCommonType(platform::DeviceContext* dc, CHALVView* view, CHALVDoc* doc,
                                  EntityDrawState& state, const EntityRecord& record, PointRecord* points,
                                  std::string_view text, int steps, int entityIndex) {
  const int count = record.pointCount;
  switch (record.entityType) {
    case kEntVector:
      return DrawPolyline(dc, view, points, count, 0);
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      return DrawEllipseEntity(dc, view, record.entityType, points, count, steps);
    case kEntText3D:
    case kEntText2D:
    case kEntTextArc:
      return DrawTextEntity(dc, view, record, points, text, entityIndex);
    case kEntAttribute:
      return doc->m_bShowAttribute ? DrawTextEntity(dc, view, record, points, text, entityIndex) : 0;
    case kEntCurve:
      return DrawCurveEntity(dc, view, points, count);
    case kEntBezier:
      return DrawBezierEntity(dc, view, points, count);
    case kEntBezierCurve:
      return DrawBezierCurveEntity(dc, view, points, count);
    case kEntCircleArc:
      return DrawCircleEntity(dc, view, points, count, steps);
    case kEntHatch: {
      state.lineWidth = 0.0;
      CHALVHatch hatch(doc);
      return hatch.Draw(dc, view, points, count, text);
    }
    case kEntArrow:
      ThinLines(state);
      return DrawArrow(dc, view, points, count, record.lineType);
    case kEntPointMark:
      ThinLines(state);
      return DrawPointMark(dc, view, points, count, record.lineType);
    default:
      break;
  }
  if (IsDimensionType(record.entityType)) {
    ThinLines(state);
    return DrawDimensionEntity(dc, view, record, points, text);
  }
  return std::nullopt;
}

// Symbols, grid surfaces and images are drawn by drawers that the program
// does not have yet; until then these entities draw nothing.
int DrawPendingType(EntityDrawState& state, unsigned type) {
  if (type == kEntGridHeader) ThinLines(state);
  if (type == kEntSymbol || type == kEntBitmap) state.lineStyle = 0;
  return 0;
}

}  // namespace

std::int32_t VisibleOnPaperColor(platform::DeviceContext* dc, std::int32_t color, std::int32_t paper) {
  const auto rgb = [](std::int32_t c) { return static_cast<platform::ColorRef>(c) & 0xFFFFFFu; };
  const platform::ColorRef nearestColor = dc ? dc->GetNearestColor(rgb(color)) : rgb(color);
  const platform::ColorRef nearestPaper = dc ? dc->GetNearestColor(rgb(paper)) : rgb(paper);
  if (nearestColor != nearestPaper) return color;
  return static_cast<std::int32_t>(platform::kPaletteRelative | (rgb(paper) ^ 0xFFFFFFu));
}

int DrawEntity(platform::DeviceContext* dc, CHALVView* view, int entityIndex, int gridRow, int erase,
               PointWorkBuffer* buffer) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  EntityDrawState* state = GetEntityDrawState();
  if (!doc || !dc || !state || entityIndex < 0 || entityIndex >= doc->GetEntityCount()) return 0;
  const BorrowedPoints points(buffer);
  if (!points.get()) return 0;

  EntityRecord record{};
  char text[kMaxEntityText + 1] = {};
  std::int32_t length = kMaxEntityText;
  doc->GetEntity(entityIndex, record, points.get(), text, &length);
  if (length < 0 || length > kMaxEntityText) length = 0;
  const std::string_view entityText(text, static_cast<std::size_t>(length));

  // A grid row drawn with the grid-row flag stands for its whole surface:
  // the header's record takes its place.
  int drawnIndex = entityIndex;
  if (record.entityType == kEntGridRow && gridRow) {
    const int header = FindGridHeader(doc, entityIndex);
    if (header >= 0) {
      doc->GetEntityRecord(header, record);
      drawnIndex = header;
    }
  }

  const CHALVApp* app = HalvApp();
  LoadRecordState(*state, record);
  if (erase)
    state->color = app ? app->m_crPaperColor : 0x02FFFFFF;
  else if (record.mark & kMarkSelected)
    state->color = app ? app->m_crSelectionColor : record.color;
  state->secondTargetDC = nullptr;
  SetTargetsAndClip(*state, dc, view, doc);

  const int steps = dc->IsPrinting() ? kEntityStepsPrinter : kEntityStepsScreen;
  int result = 0;
  if (record.entityType == kEntGridRow) {
    // A row on its own draws nothing.
  } else if (record.entityType == kEntGridHeader) {
    ThinLines(*state);
    result = DrawGridSurface(dc, view, drawnIndex + 1, record.pointCount, points.get());
  } else if (record.entityType == kEntBitmap) {
    result = erase ? EraseImageEntity(dc, view, points.get(), record.pointCount, entityIndex)
                   : DrawImageEntity(dc, view, points.get(), record, entityText);
    state->lineStyle = 0;
  } else if (record.entityType == kEntSymbol) {
    state->lineStyle = 0;
    result = DrawSymbol(*doc, view, dc, points.get(), record.pointCount, entityText, record.mark, erase, nullptr,
                        kPenIntoDC | kPenIntoBackBuffer);
  } else if (record.entityType == kEntPlane) {
    ThinLines(*state);
    result = DrawProjectedPolyline(dc, view, points.get(), record.pointCount, 1, 0);
  } else if (auto drawn = DrawCommonType(dc, view, doc, *state, record, points.get(), entityText, steps,
                                         entityIndex)) {
    result = *drawn;
  } else {
    result = DrawPendingType(*state, record.entityType);
  }
  state->lineStyle = 0;
  return result;
}

int DrawEntityRecord(platform::DeviceContext* dc, CHALVView* view, const PointRecord* prevRow, PointRecord* points,
                     EntityRecord& record, std::string_view text, int penMode, int erase, int entityIndex) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  EntityDrawState* state = GetEntityDrawState();
  if (!doc || !dc || !state || !points) return 0;

  LoadRecordState(*state, record);
  state->secondTargetDC = nullptr;
  state->backBufferDC = nullptr;

  if (penMode != 0 && doc->m_nBackBufferDrawing && view->backBufferOn && !dc->IsPrinting())
    state->backBufferDC = view->backBufferContext;
  // A colour that would vanish on the paper is drawn in the paper's inverse
  // (the state keeps the record's own colour); solid hatches and the
  // contents of symbols, whose colours are already settled, keep theirs.
  const bool keepColour = (record.entityType == kEntHatch && IsSolidHatchText(text)) || state->symbolMarker != 0;
  if (!keepColour) {
    const CHALVApp* app = HalvApp();
    record.color = VisibleOnPaperColor(dc, record.color, app ? app->m_crPaperColor : 0x02FFFFFF);
  }
  const auto colour = static_cast<platform::ColorRef>(record.color);
  std::optional<ColourSelection> intoDC;
  std::optional<ColourSelection> intoBackBuffer;
  if (penMode & kPenIntoDC) intoDC.emplace(dc, colour);
  if ((penMode & kPenIntoBackBuffer) && state->backBufferDC) intoBackBuffer.emplace(state->backBufferDC, colour);

  const int steps = dc->IsPrinting() ? kRecordStepsPrinter : kRecordStepsScreen;
  const int count = record.pointCount;
  int result = 0;
  if (record.entityType == kEntPlane) {
    ThinLines(*state);
    result = DrawPolyline(dc, view, points, count, 0);
  } else if (record.entityType == kEntBitmap) {
    result = erase ? EraseImageEntity(dc, view, points, count, entityIndex)
                   : DrawImageEntity(dc, view, points, record, text);
  } else if (record.entityType == kEntGridRow) {
    ThinLines(*state);
    if (prevRow) {
      for (int i = 0; i < count; ++i) {
        PointRecord rung[2] = {prevRow[i], points[i]};
        DrawPolyline(dc, view, rung, 2, 0);
      }
    }
    result = DrawPolyline(dc, view, points, count, 0);
  } else if (auto drawn = DrawCommonType(dc, view, doc, *state, record, points, text, steps, entityIndex)) {
    result = *drawn;
  } else if (record.entityType != kEntGridHeader) {
    result = DrawPendingType(*state, record.entityType);
  }

  return result;
}

// Texts are drawn by the text engine and dimensions by the dimension
// builder; neither is part of the program yet, so both draw nothing.
int DrawTextEntity(platform::DeviceContext*, CHALVView*, const EntityRecord&, PointRecord*, std::string_view, int) {
  return 0;
}

int DrawDimensionEntity(platform::DeviceContext*, CHALVView*, const EntityRecord&, PointRecord*, std::string_view) {
  return 0;
}
