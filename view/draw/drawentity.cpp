#include "view/draw/drawentity.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/create/hatchentity.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "dimtext/hvdim.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "render/host/shadingmode.h"
#include "view/draw/arrows.h"
#include "view/draw/clip.h"
#include "view/draw/curvedraw.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/gridsurface.h"
#include "view/draw/imageentity.h"
#include "view/draw/symbol.h"
#include "view/halvview.h"

namespace {

constexpr int kMaxEntityText = 260;

// The point buffer of one DrawEntity call: the caller's, the main frame's
// shared one (held busy for the call), or one of its own when the shared
// buffer is already in use by an outer call.
class BorrowedPoints {
 public:
  BorrowedPoints(PointWorkBuffer* lent, CMainFrame* frame) {
    if (lent) {
      points_ = lent->data();
      return;
    }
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

// Sets the text colour and selects a 1-pixel solid pen and a solid brush of
// one colour; the pen and brush are put back when the guard ends (the text
// colour stays, as the drawing passes expect).
void SelectColour(platform::DCStateGuard& guard, platform::DeviceContext* dc, platform::ColorRef colour) {
  dc->SetTextColor(colour);
  guard.SelectPen(platform::SolidPen(colour, 1));
  guard.SelectBrush(platform::SolidBrush(colour));
}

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
         !dc->IsPrinting() && !view->print.preview && doc->m_nMetafileOutput == 0;
}

// Targets, origin and clip box of DrawEntity; the clip box ends one pixel
// outside the area to draw.
void SetTargetsAndClip(EntityDrawState& state, platform::DeviceContext* dc, const CHALVView* view,
                       const CHALVDoc* doc, bool dragImage) {
  platform::IntRect clip;
  const bool simpleClip = dc->GetClipBox(&clip) == platform::kSimpleRegion;
  if (dragImage && doc->m_nBackBufferDrawing == 0) {
    // A drag image being composed: its own context only, placed and
    // clipped by the image's rectangle.
    const DragImageRect& r = view->dragImageState.current;
    state.originX = r.x;
    state.originY = r.y;
    state.backBufferDC = nullptr;
    state.clipBox = DrawClipBox{static_cast<double>(r.x), static_cast<double>(r.y),
                                static_cast<double>(r.x + r.width - 1), static_cast<double>(r.y + r.height - 1)};
  } else if (BackBufferIsTarget(dc, view, doc)) {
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
      state.clipBox = ToClipBox(view->print.pageRect);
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

bool IsTextEntityType(unsigned type) {
  return type == kEntText3D || type == kEntText2D || type == kEntAttribute || type == kEntTextArc;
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

// Where the two entry points treat an entity kind differently, as the
// drawing passes need: DrawEntity draws stored entities for the screen and
// the printer, DrawEntityRecord the contents of symbols and shapes that are
// not stored.
struct DispatchRules {
  // Steps per half-turn of circles and ellipses.
  int steps;
  // A plane's edge that starts at a point with flag byte 1 is left out.
  bool skipHiddenPlaneEdges;
  // A grid header draws its whole surface from the rows after drawnIndex;
  // otherwise it draws nothing.
  bool gridHeaderDrawsSurface;
  // A grid row draws itself (with the lines to prevRow when given);
  // otherwise it draws nothing on its own.
  bool gridRowDrawsItself;
  const PointRecord* prevRow;
  // Entity index handed to the text drawer.
  int textEntityIndex;
  // Pen mode handed to the symbol walk.
  int symbolPenMode;
};

// The one dispatch by type code of both entry points.
int DispatchByType(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, CHALVDoc* doc,
                   const EntityRecord& record, PointRecord* points, std::string_view text, int erase, int entityIndex,
                   int drawnIndex, const DispatchRules& rules) {
  EntityDrawState& state = *context.state;
  const int count = record.pointCount;
  switch (record.entityType) {
    case kEntVector:
      return DrawPolyline(context, dc, view, points, count, 0);
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      return DrawEllipseEntity(context, dc, view, record.entityType, points, count, rules.steps);
    case kEntText3D:
    case kEntText2D:
    case kEntTextArc:
      return DrawTextEntity(dc, view, record, points, text, rules.textEntityIndex);
    case kEntAttribute:
      return doc->m_bShowAttribute ? DrawTextEntity(dc, view, record, points, text, rules.textEntityIndex) : 0;
    case kEntCurve:
      return DrawCurveEntity(context, dc, view, points, count);
    case kEntBezier:
      return DrawBezierEntity(context, dc, view, points, count);
    case kEntBezierCurve:
      return DrawBezierCurveEntity(context, dc, view, points, count);
    case kEntCircleArc:
      return DrawCircleEntity(context, dc, view, points, count, rules.steps);
    case kEntHatch: {
      state.lineWidth = 0.0;
      CHALVHatch hatch(doc, context);
      return hatch.Draw(dc, view, points, count, text);
    }
    case kEntArrow:
      ThinLines(state);
      return DrawArrow(context, dc, view, points, count, record.lineType);
    case kEntPointMark:
      ThinLines(state);
      return DrawPointMark(context, dc, view, points, count, record.lineType);
    case kEntSymbol:
      state.lineStyle = 0;
      return DrawSymbol(context, *doc, view, dc, points, count, text, record.mark, erase, state.backBufferDC,
                        rules.symbolPenMode);
    case kEntPlane:
      ThinLines(state);
      return DrawProjectedPolyline(context, dc, view, points, count, rules.skipHiddenPlaneEdges ? 1 : 0, 0);
    case kEntGridHeader:
      if (!rules.gridHeaderDrawsSurface) return 0;
      ThinLines(state);
      return DrawGridSurface(context, dc, view, drawnIndex + 1, count, points);
    case kEntGridRow:
      if (!rules.gridRowDrawsItself) return 0;
      ThinLines(state);
      if (rules.prevRow) {
        for (int i = 0; i < count; ++i) {
          PointRecord rung[2] = {rules.prevRow[i], points[i]};
          DrawPolyline(context, dc, view, rung, 2, 0);
        }
      }
      return DrawPolyline(context, dc, view, points, count, 0);
    case kEntBitmap:
      return erase ? EraseImageEntity(context, dc, view, points, count, entityIndex)
                   : DrawImageEntity(dc, view, points, record, text);
    default:
      break;
  }
  if (IsDimensionType(record.entityType)) {
    ThinLines(state);
    return DrawDimensionEntity(dc, view, record, points, text);
  }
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
  if (!doc || !dc || entityIndex < 0 || entityIndex >= doc->GetEntityCount()) return 0;
  EntityRecord record{};
  doc->GetEntityRecord(entityIndex, record);
  return DrawStoredEntity(DrawContextOf(HalvApp()), dc, view, entityIndex, record, gridRow, erase, buffer);
}

int DrawStoredEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int entityIndex,
                     const EntityRecord& stored, int gridRow, int erase, PointWorkBuffer* buffer) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || !dc || entityIndex < 0 || entityIndex >= doc->GetEntityCount()) return 0;
  CHALVApp* app = HalvApp();
  EntityDrawState* state = context.state;
  if (!state || !app) return 0;
  const BorrowedPoints points(buffer, app->m_pMainWnd);
  if (!points.get()) return 0;

  EntityRecord record = stored;
  // An entity with more points than the work buffer holds (a damaged file
  // can carry one) is not drawn: reading it would run past the buffer.
  if (record.entityType != kEntGridHeader && record.firstPoint >= 0 && record.pointCount > PointWorkBuffer::kCapacity)
    return 0;
  char text[kMaxEntityText + 1] = {};
  std::int32_t length = kMaxEntityText;
  doc->GetEntityContents(record, points.get(), text, &length);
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

  // In animation mode an animated entity is drawn where its own matrix puts
  // it (a grid row where its header's does; texts apply theirs in the text
  // drawer).
  // (A grid header's surface moves its rows in the grid drawer.)
  if (!IsTextEntityType(record.entityType) && record.entityType != kEntGridHeader)
    doc->ApplyAnimatedMatrix(record.entityType == kEntGridRow ? entityIndex : drawnIndex, record.entityType,
                             points.get(), record.pointCount);

  // While a drag image is built the selection is drawn in its own colours
  // (the image's pen) and, in animation mode, where the document's current
  // animation matrix puts it (after its own).
  const bool dragImage = app->m_nDragImage != 0;
  if (dragImage && doc->m_bAnimationMode && (record.mark & kMarkSelected))
    TransformPoints(doc->m_animationMatrix, points.get(), points.get(), record.pointCount);

  // "ShadingMode": surfaces shaded and lines with their hidden parts left
  // out, against the view's stored depths; other types, and whatever the
  // route cannot draw, are drawn plainly.
  if (app->m_nShadingMode != 0 && !dragImage && !dc->IsPrinting() && !view->print.preview &&
      doc->m_nMetafileOutput == 0 && renderhost::DrawInShadingMode(*doc, *view, *dc, drawnIndex, record, erase != 0))
    return 1;
  // The animation drawing modes: the selection at its animated positions
  // against the view's two buffers (drawn, never erased, there).
  if (app->m_nShadingMode == 0 && !dragImage && !erase && !dc->IsPrinting() && !view->print.preview &&
      doc->m_nMetafileOutput == 0 && renderhost::AnimationDrawsSelection(*doc) &&
      renderhost::DrawInAnimationMode(*doc, *view, *dc, drawnIndex, record))
    return 1;

  LoadRecordState(*state, record);
  if (erase)
    state->color = context.paperColor;
  else if ((record.mark & kMarkSelected) && !dragImage)
    state->color = context.selectionColor;
  state->secondTargetDC = nullptr;
  SetTargetsAndClip(*state, dc, view, doc, dragImage);

  const DispatchRules rules{
      .steps = dc->IsPrinting() ? kEntityStepsPrinter : kEntityStepsScreen,
      .skipHiddenPlaneEdges = true,
      .gridHeaderDrawsSurface = true,
      .gridRowDrawsItself = false,
      .prevRow = nullptr,
      .textEntityIndex = entityIndex,
      .symbolPenMode = kPenIntoDC | kPenIntoBackBuffer,
  };
  const int result =
      DispatchByType(context, dc, view, doc, record, points.get(), entityText, erase, entityIndex, drawnIndex, rules);
  state->lineStyle = 0;
  return result;
}

double ThinLineWidthLimit(const CHALVView& view) { return 2.0 / view.GetScale(); }

bool MayDrawAsThinLine(const EntityRecord& record, double widthLimit) {
  // What DrawStoredEntity does with the record: a vector or a circle through
  // DrawPolyline, solid and within the thin-line width (as LoadRecordState
  // puts them into the state), with points to read that fit the work buffer.
  const bool kind = (record.entityType == kEntVector && record.pointCount >= 2) || record.entityType == kEntCircleArc;
  return kind && record.firstPoint >= 0 && record.pointCount <= PointWorkBuffer::kCapacity && record.lineType == 0 &&
         widthLimit >= static_cast<double>(record.lineThickness);
}

int ThinLinePolyline(const EntityRecord& record, PointRecord* points) {
  if (record.entityType == kEntCircleArc)
    return ArcPolylineWithoutViews(points, record.pointCount, kEntityStepsScreen);
  return record.pointCount;
}

StoredEntityTargets TargetsForStoredEntities(platform::DeviceContext* dc, const CHALVView* view) {
  EntityDrawState state;
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  const CHALVApp* app = HalvApp();
  if (dc && doc && app) SetTargetsAndClip(state, dc, view, doc, app->m_nDragImage != 0);
  return StoredEntityTargets{state.clipBox, state.originX, state.originY, state.backBufferDC};
}

bool PassMayDrawPreparedLines(platform::DeviceContext* dc, const CHALVView* view) {
  const CHALVApp* app = HalvApp();
  const CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  return app && doc && dc && app->m_nShadingMode == 0 && app->m_nDragImage == 0 && !doc->m_bAnimationMode &&
         !dc->IsPrinting() && !view->print.preview && doc->m_nPreviewRendering == 1;
}

int DrawPreparedThinLine(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, int entityIndex,
                         const EntityRecord& record, const StoredEntityTargets& targets,
                         const platform::IntPoint* runPoints, const std::int32_t* runLengths, int runs) {
  if (!PassMayDrawPreparedLines(dc, view)) return -1;
  // DrawStoredEntity's steps for such an entity, its points aside.
  CHALVDoc* doc = view->GetDocument();
  if (entityIndex < 0 || entityIndex >= doc->GetEntityCount()) return 0;
  EntityDrawState* state = context.state;
  if (!state) return 0;
  LoadRecordState(*state, record);
  if (record.mark & kMarkSelected) state->color = context.selectionColor;
  state->secondTargetDC = nullptr;
  state->clipBox = targets.clipBox;
  state->originX = targets.originX;
  state->originY = targets.originY;
  state->backBufferDC = targets.backBufferDC;
  const int result = DrawThinLineRuns(context, dc, runPoints, runLengths, runs);
  state->lineStyle = 0;
  return result;
}

int DrawEntityRecord(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
                     const PointRecord* prevRow, PointRecord* points, EntityRecord& record, std::string_view text,
                     int penMode, int erase, int entityIndex) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  EntityDrawState* state = context.state;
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
  if (!keepColour) record.color = VisibleOnPaperColor(dc, record.color, context.paperColor);
  const auto colour = static_cast<platform::ColorRef>(record.color);
  platform::DCStateGuard intoDC(dc);
  platform::DCStateGuard intoBackBuffer(state->backBufferDC);
  if (penMode & kPenIntoDC) SelectColour(intoDC, dc, colour);
  if ((penMode & kPenIntoBackBuffer) && state->backBufferDC) SelectColour(intoBackBuffer, state->backBufferDC, colour);

  const DispatchRules rules{
      .steps = dc->IsPrinting() ? kRecordStepsPrinter : kRecordStepsScreen,
      .skipHiddenPlaneEdges = false,
      .gridHeaderDrawsSurface = false,
      .gridRowDrawsItself = true,
      .prevRow = prevRow,
      .textEntityIndex = -1,
      .symbolPenMode = penMode,
  };
  return DispatchByType(context, dc, view, doc, record, points, text, erase, entityIndex, entityIndex, rules);
}

int DrawEntityRecord(platform::DeviceContext* dc, CHALVView* view, const PointRecord* prevRow, PointRecord* points,
                     EntityRecord& record, std::string_view text, int penMode, int erase, int entityIndex) {
  return DrawEntityRecord(ProgramDrawContext(), dc, view, prevRow, points, record, text, penMode, erase, entityIndex);
}

namespace {

// The text engine of the drawing passes: made at the first text a view of a
// document draws and re-targeted entity by entity, so that a redraw does
// not build an engine (and open its faces) per text. A pass for another
// document or view makes a new one. User-interface thread only.
CHVText& PassTextEngine(CHALVDoc* doc, CHALVView* view, const std::string& text, const EntityRecord& record) {
  struct Shared {
    std::unique_ptr<CHVText> engine;
    CHALVDoc* doc = nullptr;
    CHALVView* view = nullptr;
  };
  // Kept to the end of the process: the engine's open faces must not be
  // closed after the font library has gone at exit.
  static Shared& shared = *new Shared;
  if (!shared.engine || shared.doc != doc || shared.view != view) {
    shared.engine = std::make_unique<CHVText>(doc, view, text, &record);
    shared.doc = doc;
    shared.view = view;
  }
  return *shared.engine;
}

}  // namespace

int DrawTextEntity(platform::DeviceContext* dc, CHALVView* view, const EntityRecord& record, PointRecord* points,
                   std::string_view text, int entityIndex) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points || text.empty() || record.pointCount < 1) return 0;
  const std::string stored(text);
  CHVText& engine = PassTextEngine(doc, view, stored, record);
  engine.SetTextEntity(stored, record);
  engine.SetEntityKey(entityIndex);
  int count = record.pointCount;
  if (record.entityType == kEntTextArc) {
    engine.RenderArcText(dc, points, count, kTextRenderDraw);
  } else {
    engine.RenderText(dc, points, count, kTextRenderDraw, 0);
  }
  return 1;
}

int DrawDimensionEntity(platform::DeviceContext* dc, CHALVView* view, const EntityRecord& record,
                        PointRecord* points, std::string_view text) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points || record.pointCount <= 0) return 0;
  // The renderers turn the points into the dimension's plane in place; the
  // caller's buffer stays as it was.
  std::vector<PointRecord> work(points, points + record.pointCount);
  CHVDim dim(doc, view, std::string(text), &record);
  dim.RenderStored(dc, work.data(), record.pointCount);
  return 1;
}
