// The document's drawing passes over all its entities and the hit test of
// the current selection.

#include "document/drawall.h"

#include <algorithm>
#include <optional>
#include <vector>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "view/draw/displaygrid.h"
#include "core/box.h"
#include "core/pointbuffer.h"
#include "frame/userbreak.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/window/messages.h"
#include "view/draw/drawentity.h"
#include "view/draw/preparedlines.h"
#include "view/halvview.h"
#include "view/viewprojection.h"

namespace {

constexpr std::int32_t kBlack = 0x02000000;
// Break conditions PollUserBreak understands among the draw flags.
constexpr unsigned kBreakFlagMask =
    kBreakOnEscape | kBreakSetsFlag | kBreakOnLeftButton | kBreakTakeStopRequest | kBreakOnMouseMove;
// The selection pass ends when the mouse moved farther than this (pixels).
constexpr int kMouseMoveSlack = 10;

// Commands during which the screen pass leaves the display grid out.
constexpr std::uint16_t kNoGridCommands[] = {kCmdCopy, 10021, 10014, 10015, 10295, 10296, 10297};

bool IsGridRow(const EntityRecord& r) { return r.entityType == kEntGridRow; }
bool IsSelected(const EntityRecord& r) { return (r.mark & kMarkSelected) != 0; }

// What the type filter string says about an entity.
class TypeFilter {
 public:
  explicit TypeFilter(const std::uint8_t* filter) : filter_(filter) {}
  std::uint8_t flags() const { return filter_ ? filter_[0] : 0; }
  bool Admits(const EntityRecord& r) const {
    if (!filter_) return true;
    const std::uint8_t f = flags();
    if ((f & kFilterSelectedOnly) && !IsSelected(r)) return false;
    if (f & kFilterListedTypes) return Listed(r.entityType);
    if (f & kFilterUnlistedTypes) return !Listed(r.entityType);
    return true;
  }

 private:
  bool Listed(std::uint8_t type) const {
    for (const std::uint8_t* p = filter_ + 1; *p; ++p)
      if (*p == type) return true;
    return false;
  }
  const std::uint8_t* filter_;
};

platform::DeviceContext* BackBufferTarget(const CHALVDoc& doc, const CHALVView& view);

// The pen and brush of the entity colour, selected into the target (and the
// view's back buffer while the pass draws into it) and replaced only when
// the colour changes. The previous selections come back at the end of the
// pass. The back buffer is asked for at every use: the pass lets pending
// messages through (the user's break, a print's cancel), and a paint among
// them may put a new buffer context in place of the one the pass began with.
class PassPen {
 public:
  PassPen(platform::DeviceContext* dc, const CHALVDoc* doc, const CHALVView* view) : dc_(dc), doc_(doc), view_(view) {}
  ~PassPen() {
    if (!selected_) return;
    Restore(dc_, savedPen_[0], savedBrush_[0]);
    if (back_ && back_ == Back()) Restore(back_, savedPen_[1], savedBrush_[1]);
  }
  PassPen(const PassPen&) = delete;
  PassPen& operator=(const PassPen&) = delete;

  void Use(std::int32_t color) {
    const platform::ColorRef c = static_cast<platform::ColorRef>(color);
    if (!selected_ || color != color_) Select(dc_, c, 0, !selected_);
    // The buffer gets the pen every time: a new buffer context may sit where
    // a freed one was. One met for the first time keeps its previous pen.
    platform::DeviceContext* back = Back();
    Select(back, c, 1, back != back_);
    back_ = back;
    selected_ = true;
    color_ = color;
  }

 private:
  platform::DeviceContext* Back() const { return doc_ && view_ ? BackBufferTarget(*doc_, *view_) : nullptr; }
  void Select(platform::DeviceContext* dc, platform::ColorRef c, int slot, bool first) {
    if (!dc) return;
    const platform::Pen pen = dc->SelectPen(platform::SolidPen(c, 1));
    const platform::Brush brush = dc->SelectBrush(platform::SolidBrush(c));
    if (first) {
      savedPen_[slot] = pen;
      savedBrush_[slot] = brush;
    }
    dc->SetTextColor(c);
    dc->SetBkMode(platform::kTransparent);
  }
  static void Restore(platform::DeviceContext* dc, const platform::Pen& pen, const platform::Brush& brush) {
    if (!dc) return;
    dc->SelectPen(pen);
    dc->SelectBrush(brush);
  }

  platform::DeviceContext* dc_;
  const CHALVDoc* doc_;
  const CHALVView* view_;
  platform::DeviceContext* back_ = nullptr;
  bool selected_ = false;
  std::int32_t color_ = 0;
  platform::Pen savedPen_[2];
  platform::Brush savedBrush_[2];
};

// Restores a value at the end of a scope.
template <typename T>
class Restorer {
 public:
  Restorer(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~Restorer() { slot_ = saved_; }
  Restorer(const Restorer&) = delete;
  Restorer& operator=(const Restorer&) = delete;
  const T& saved() const { return saved_; }

 private:
  T& slot_;
  T saved_;
};

platform::DeviceContext* BackBufferTarget(const CHALVDoc& doc, const CHALVView& view) {
  return doc.m_nBackBufferDrawing && view.backBufferOn ? view.backBufferContext : nullptr;
}

// Projects a world point into the view (x, y in view units).
PointRecord ToView(const CHALVView& view, const PointRecord& world) {
  PointRecord out{};
  view.WorldToView(world, out);
  return out;
}

bool WithinPixels(const PointRecord& a, const PointRecord& b, double pixels) {
  return std::fabs(a.x - b.x) <= pixels && std::fabs(a.y - b.y) <= pixels;
}

void SnapTo(PointRecord& cursor, const PointRecord& point) {
  cursor.x = point.x;
  cursor.y = point.y;
  cursor.z = point.z;
}

}  // namespace

// ---- Pen width ----------------------------------------------------------------

int CHALVDoc::GetPenWidth(unsigned type, float lineThickness) {
  switch (type) {
    case kEntVector:
    case kEntEllipse:
    case kEntCurve:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCircleArc: {
      const int width = static_cast<int>(static_cast<double>(lineThickness) + 0.5);
      return width > 0 ? width : 1;
    }
    default:
      return 1;
  }
}

// ---- Entity choice shared by the passes ----------------------------------------

namespace {

// The common tests of the passes: visible layer, no grid row, the type
// filter and the clip box test on the stored extents.
class EntityChoice {
 public:
  EntityChoice(const CHALVDoc& doc, const CHALVView& view, const double* clipBox, const std::uint8_t* filter)
      : doc_(doc),
        view_(view),
        clip_(doc.m_nClipOption & kClipOptionDrawAll ? nullptr : clipBox),
        filter_(filter),
        separable_(SeparableView(view)) {}

  bool LayerVisible(const EntityRecord& r) const { return (doc_.GetLayerStatus(r.layer) & kLayerVisible) != 0; }
  const TypeFilter& filter() const { return filter_; }

  // Filter, grid row and clip tests (the later checks of a pass).
  bool PassesShape(std::int32_t index, const EntityRecord& r) const {
    if (!filter_.Admits(r) || IsGridRow(r)) return false;
    return InsideClip(index, r);
  }

  bool InsideClip(std::int32_t index, const EntityRecord& r) const {
    if (!clip_) return true;
    PointRecord lo{}, hi{};
    if (!Extents(index, r, lo, hi)) return true;
    double box[4];
    ViewRectOfBox(lo, hi, box);
    return !(clip_[0] > box[2] || clip_[2] < box[0] || clip_[1] > box[3] || clip_[3] < box[1]);
  }

 private:
  // The view rectangle of the box's corners, as BoxToViewRect gives it, with
  // the corners projected inline. A flat box (a plane drawing's entities all
  // are) has only four distinct corners, and an edge-on one two, so the
  // repeats are not projected again; the corners come in BoxToViewRect's
  // order.
  void ViewRectOfBox(const PointRecord& lo, const PointRecord& hi, double* box) const {
    if (separable_) {
      // A corner's view x is the same for every corner of its world x, and
      // its y for every corner of its world y: the corners' minima and maxima
      // are those of the two values each.
      double a[2], b[2];
      viewprojection::WorldToViewXY(view_, lo.x, lo.y, lo.z, a);
      viewprojection::WorldToViewXY(view_, hi.x, hi.y, hi.z, b);
      box[0] = std::min(a[0], b[0]);
      box[1] = std::min(a[1], b[1]);
      box[2] = std::max(a[0], b[0]);
      box[3] = std::max(a[1], b[1]);
      return;
    }
    const int xs = lo.x != hi.x ? 2 : 1, ys = lo.y != hi.y ? 2 : 1, zs = lo.z != hi.z ? 2 : 1;
    bool first = true;
    for (int k = 0; k < zs; ++k) {
      const double z = k ? hi.z : lo.z;
      for (int j = 0; j < ys; ++j) {
        const double y = j ? hi.y : lo.y;
        for (int i = 0; i < xs; ++i) {
          double v[2];
          viewprojection::WorldToViewXY(view_, i ? hi.x : lo.x, y, z, v);
          if (first) {
            box[0] = box[2] = v[0];
            box[1] = box[3] = v[1];
            first = false;
            continue;
          }
          box[0] = std::min(box[0], v[0]);
          box[1] = std::min(box[1], v[1]);
          box[2] = std::max(box[2], v[0]);
          box[3] = std::max(box[3], v[1]);
        }
      }
    }
  }

  // The stored extents; for a grid header the union over its rows.
  bool Extents(std::int32_t index, const EntityRecord& r, PointRecord& lo, PointRecord& hi) const {
    if (r.entityType != kEntGridHeader) return doc_.GetEntityExtents(r, lo, hi) != 0;
    bool any = false;
    const std::int32_t end = std::min<std::int32_t>(index + 1 + r.pointCount, doc_.GetEntityCount());
    for (std::int32_t row = index + 1; row < end; ++row) {
      PointRecord a{}, b{};
      if (!doc_.GetEntityExtents(row, a, b)) continue;
      if (!any) {
        lo = a;
        hi = b;
        any = true;
        continue;
      }
      WidenBox(lo, hi, a, b);
    }
    return any;
  }

  // A parallel view whose x row reads only world x and whose y row only
  // world y (every plan view): the products left out of a row are left out
  // whatever the coordinate, so x depends on world x alone, y on world y.
  static bool SeparableView(const CHALVView& view) {
    const double* m = view.worldToView;
    return view.currentView.viewProj != 0 && m[1] == 0.0 && m[2] == 0.0 && m[4] == 0.0 && m[6] == 0.0;
  }

  const CHALVDoc& doc_;
  const CHALVView& view_;
  const double* clip_;
  TypeFilter filter_;
  bool separable_;
};

bool GridAllowedFor(std::uint16_t command) {
  return std::find(std::begin(kNoGridCommands), std::end(kNoGridCommands), command) == std::end(kNoGridCommands);
}

}  // namespace

// ---- The screen pass ------------------------------------------------------------------

void CHALVDoc::DrawAllEntities(platform::DeviceContext* dc, CHALVView* view, const double* clipBox, int drawFlags,
                               const std::uint8_t* typeFilter) {
  if (!dc || !view) return;
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  const bool printing = dc->IsPrinting();
  const bool serving = m_pServerItem != nullptr;
  if (m_nEntityCount <= 0) {
    if (!printing && m_bShowGrid && m_wRunningCommand != kCmdCopy) DrawDisplayGrid(m_nGridType, dc, view, clipBox);
    return;
  }
  if (app && app->m_macro.runnerWindow) drawFlags &= ~(kDrawBreakOnEsc | kDrawBreakOnLeftButton);

  Restorer<std::uint16_t> command(m_wRunningCommand, 0);
  const std::uint16_t runningCommand = command.saved();
  if (!printing && !serving && (drawFlags & kDrawForward) && frame) frame->m_nPendingStop = 0;

  const bool forward = (drawFlags & kDrawForward) || printing || !app || !app->m_nDisplayBackward;
  if (!printing && !serving && m_bShowGrid && GridAllowedFor(runningCommand))
    DrawDisplayGrid(m_nGridType | kGridCopyMode, dc, view, clipBox);
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;

  EntityChoice choice(*this, *view, clipBox, typeFilter);
  const std::uint8_t filterFlags = choice.filter().flags();
  const bool ownColours = m_nExportDrawing || (filterFlags & (kFilterOwnColours | kFilterAllBlack));
  const std::int32_t paper = AppPaperColor();
  const std::int32_t selection = AppSelectionColor();
  PassPen pen(dc, this, view);
  const DrawContext context = DrawContextOf(app);
  const unsigned breakFlags = static_cast<unsigned>(drawFlags) & kBreakFlagMask;

  const std::int32_t count = m_nEntityCount;
  // A large preview's thin lines are made ready by workers ahead of the pass.
  std::optional<PreparedThinLines> prepared;
  if (forward && count >= kPreparedLineEntities) prepared.emplace(dc, view);
  const bool split = prepared && prepared->Active();
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t i = forward ? k : count - 1 - k;
    EntityRecord r;
    GetEntityRecord(i, r);
    if (runningCommand == kCmdCopy && !IsSelected(r)) continue;
    if (!choice.LayerVisible(r) || (r.mark & kMarkNeverDrawn)) continue;
    if (printing) {
      if (!PumpPendingMessages()) break;
    } else if (!serving && PollUserBreak(breakFlags)) {
      break;
    }
    if (!choice.PassesShape(i, r)) continue;
    std::int32_t color = VisibleOnPaperColor(dc, r.color, paper);
    if (IsSelected(r) && !ownColours) color = selection;
    if (filterFlags & kFilterAllBlack) color = kBlack;
    pen.Use(color);
    if (split && prepared->Draw(context, dc, view, i, r)) continue;
    DrawStoredEntity(context, dc, view, i, r, 0, 0, &buffer);
  }
}

// ---- The printing pass ---------------------------------------------------------------

void CHALVDoc::PrintAllEntities(platform::DeviceContext* dc, CHALVView* view, const double* clipBox, int,
                                const std::uint8_t* typeFilter) {
  if (!dc || !view || m_nEntityCount <= 0) return;
  const bool printing = dc->IsPrinting();
  Restorer<std::int32_t> backBuffer(m_nBackBufferDrawing, 0);
  Restorer<std::uint16_t> command(m_wRunningCommand, 0);
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;

  EntityChoice choice(*this, *view, clipBox, typeFilter);
  const bool allBlack = (choice.filter().flags() & kFilterAllBlack) != 0;
  const std::int32_t paper = AppPaperColor();
  PassPen pen(dc, nullptr, nullptr);
  const DrawContext context = DrawContextOf(HalvApp());
  const std::int32_t count = m_nEntityCount;
  // Layer by layer, each in index order: the entities sorted by layer in
  // one walk (a stable counting sort), not one walk per layer.
  std::vector<std::int32_t> starts(kLayerCount + 1, 0);
  std::vector<std::uint8_t> layers(static_cast<std::size_t>(count));
  for (std::int32_t i = 0; i < count; ++i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    layers[static_cast<std::size_t>(i)] = r.layer;
    ++starts[static_cast<std::size_t>(r.layer) + 1];
  }
  for (int layer = 0; layer < kLayerCount; ++layer)
    starts[static_cast<std::size_t>(layer) + 1] += starts[static_cast<std::size_t>(layer)];
  std::vector<std::int32_t> order(static_cast<std::size_t>(count));
  std::vector<std::int32_t> next(starts.begin(), starts.end() - 1);
  for (std::int32_t i = 0; i < count; ++i) order[static_cast<std::size_t>(next[layers[static_cast<std::size_t>(i)]]++)] = i;
  for (const std::int32_t i : order) {
    EntityRecord r;
    GetEntityRecord(i, r);
    // A cancel ends the whole pass.
    if (printing && !PumpPendingMessages()) return;
    if (!choice.LayerVisible(r) || !choice.PassesShape(i, r)) continue;
    pen.Use(allBlack ? kBlack : VisibleOnPaperColor(dc, r.color, paper));
    DrawStoredEntity(context, dc, view, i, r, 0, 0, &buffer);
  }
}

// ---- The pass without the selection ------------------------------------------------

namespace {

// Watches the mouse during the selection pass: a pending move counts once
// the pointer left the 10-pixel square around where it was at the start
// (any move while Set View drags with the middle button and Backspace).
class MouseMoveWatch {
 public:
  MouseMoveWatch(const CHALVView& view, std::uint16_t command)
      : startX_(view.lastMovePos.x), startY_(view.lastMovePos.y), command_(command) {}

  bool MovedAway() const {
    if (!PollUserBreak(kBreakOnMouseMove)) return false;
    CHALVApp* app = HalvApp();
    if (!app) return false;
    if (command_ == kCmdSetView && platform::GetAsyncKeyState(platform::kVkMButton) < 0 &&
        platform::GetAsyncKeyState(platform::kVkBack) < 0) {
      platform::Message move;
      return app->m_messageLoop.PeekMessage(move, platform::kPmNoRemove, platform::kWmMouseMove,
                                            platform::kWmMouseMove);
    }
    return platform::MouseMovedOn(app->m_messageLoop, startX_, startY_, kMouseMoveSlack);
  }

 private:
  int startX_;
  int startY_;
  std::uint16_t command_;
};

}  // namespace

void CHALVDoc::DrawUnselectedEntities(platform::DeviceContext* dc, CHALVView* view, int skipMarked, int noBreak,
                                      const double* clipBox) {
  if (!dc || !view) return;
  if (!dc->IsPrinting() && m_bShowGrid) DrawDisplayGrid(m_nGridType, dc, view, clipBox);
  dc->SetROP2(platform::kR2CopyPen);
  if (view->backBufferContext) view->backBufferContext->SetROP2(platform::kR2CopyPen);
  Restorer<std::int32_t> backBuffer(m_nBackBufferDrawing, 1);
  if (m_nEntityCount <= 0) return;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;

  EntityChoice choice(*this, *view, clipBox, nullptr);
  const std::int32_t paper = AppPaperColor();
  const std::uint8_t leaveOut = skipMarked ? kMarkSkipDraw : kMarkSelected;
  const MouseMoveWatch watch(*view, m_wRunningCommand);
  PassPen pen(dc, this, view);
  const DrawContext context = DrawContextOf(HalvApp());
  for (std::int32_t i = 0; i < m_nEntityCount; ++i) {
    if (!noBreak && watch.MovedAway()) break;
    EntityRecord r;
    GetEntityRecord(i, r);
    if (!choice.LayerVisible(r) || (r.mark & (kMarkNeverDrawn | leaveOut))) continue;
    if (IsGridRow(r) || !choice.InsideClip(i, r)) continue;
    pen.Use(VisibleOnPaperColor(dc, r.color, paper));
    DrawStoredEntity(context, dc, view, i, r, 0, 0, &buffer);
  }
}

// ---- Point marks ------------------------------------------------------------------------

void CHALVDoc::ClearPointSelectionMarks(int flags, const char* typeCodes) {
  if (!(flags & 0x03)) return;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;
  for (std::int32_t i = 0; i < m_nEntityCount; ++i) {
    EntityRecord r;
    GetEntityRecord(i, r);
    if ((flags & 0x04) && IsSelected(r)) continue;
    if (typeCodes && !std::strchr(typeCodes, static_cast<char>(r.entityType))) continue;
    if (r.firstPoint < 0 || r.pointCount == 0 || r.entityType == 0) continue;
    const std::int32_t n = std::min<std::int32_t>(r.pointCount, PointWorkBuffer::kCapacity);
    GetPoints(buffer.data(), n, r.firstPoint);
    bool changed = false;
    for (std::int32_t k = 0; k < n; ++k) {
      PointRecord& p = buffer[k];
      const int w = static_cast<int>(p.w);
      if ((flags & 0x01) && (w & 0x01)) {
        p.w = w & ~0x01;
        changed = true;
      } else if ((flags & 0x02) && (w & 0x02)) {
        p.w = w & ~0x02;
        changed = true;
      }
    }
    if (changed) PutPoints(buffer.data(), n, r.firstPoint, 1);
  }
}

// ---- Text and bitmap boxes ------------------------------------------------------------

namespace {

// The world direction that one view unit along (dx, dy) covers at the point.
PointRecord ViewDirection(const CHALVView& view, const PointRecord& at, double dx, double dy) {
  PointRecord v = ToView(view, at);
  const double moved[3] = {v.x + dx, v.y + dy, v.z};
  double world[3];
  view.ViewToWorld(moved, world);
  PointRecord d = at;
  d.x = world[0] - at.x;
  d.y = world[1] - at.y;
  d.z = world[2] - at.z;
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  if (length > 0.0) {
    d.x /= length;
    d.y /= length;
    d.z /= length;
  }
  return d;
}

// View y grows downward (as client coordinates do): one unit up is -1.
constexpr double kViewUp = -1.0;

PointRecord Along(const PointRecord& from, const PointRecord& direction, double length) {
  PointRecord p = from;
  p.x += direction.x * length;
  p.y += direction.y * length;
  p.z += direction.z * length;
  return p;
}

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

PointRecord Midpoint(const PointRecord& a, const PointRecord& b) {
  PointRecord m = a;
  m.x = (a.x + b.x) / 2;
  m.y = (a.y + b.y) / 2;
  m.z = (a.z + b.z) / 2;
  return m;
}

// Characters of an attribute's text before its font suffix.
int VisibleCharacters(const std::string& text) {
  const std::size_t end = text.find('\x14');
  return static_cast<int>(end == std::string::npos ? text.size() : end);
}

}  // namespace

int CHALVDoc::GetTextBoxPoints(CHALVView* view, std::int32_t entity, PointRecord* out) const {
  if (!out) return 1;
  EntityRecord r;
  GetEntityRecord(entity, r);
  PointRecord p[3]{};
  std::int32_t n = 0;
  GetEntityPoints(entity, p, n, 3);
  for (int k = 0; k < 8; ++k) out[k] = p[0];
  if (!view) return 1;

  const double up = kViewUp;
  double width = 0.0, height = 0.0, angle = 0.0, shift = 0.0;
  switch (r.entityType) {
    case kEntBitmap:
      width = Distance(p[0], p[1]);
      height = Distance(p[1], p[2]);
      break;
    case kEntAttribute: {
      std::string text;
      GetEntityTextCString(entity, text);
      height = static_cast<double>(r.lineScale) + 0.5;
      width = std::trunc(VisibleCharacters(text) * height + 0.5);
      break;
    }
    case kEntText2D:
      width = Distance(p[0], p[1]);
      height = Distance(p[0], p[2]);
      angle = static_cast<double>(r.lineScale) * kHalfTurn / 180.0;
      if (r.lineType == 1) shift = width / 2;
      if (r.lineType == 2) shift = width;
      break;
    default:
      return 1;
  }
  const double c = std::cos(angle), s = std::sin(angle);
  const PointRecord along = ViewDirection(*view, p[0], c, up * s);
  out[0] = Along(p[0], along, -shift);
  out[1] = Along(out[0], along, width);
  const PointRecord upward = ViewDirection(*view, out[1], -s, up * c);
  out[2] = Along(out[1], upward, height);
  out[3] = Along(out[0], upward, height);
  for (int k = 0; k < 4; ++k) out[4 + k] = Midpoint(out[k], out[(k + 1) % 4]);
  return 1;
}

// ---- The hit test of the selection ---------------------------------------------------

namespace {

// Box points of a text or bitmap in the order of the hit kinds 7 to 14.
constexpr int kBoxHitOrder[8] = {0, 4, 1, 5, 2, 6, 3, 7};

bool IsLineLike(unsigned type) {
  return type == kEntVector || type == kEntPlane || type == kEntArrow || type == kEntCurve || type == kEntHatch;
}

// Defining points that are vertices of the shape (hatches carry one more,
// arrows and point marks two more; circles and ellipses count their first 3).
int VertexCount(const EntityRecord& r, int count) {
  switch (r.entityType) {
    case kEntHatch:
      return std::max(count - 1, 0);
    case kEntArrow:
    case kEntPointMark:
      return std::max(count - 2, 0);
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCircleArc:
      return std::min(count, 3);
    default:
      return count;
  }
}

// Distance in view units from c to segment a-b (all projected).
double SegmentDistance(const PointRecord& a, const PointRecord& b, const PointRecord& c) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double len2 = dx * dx + dy * dy;
  double t = len2 > 0.0 ? ((c.x - a.x) * dx + (c.y - a.y) * dy) / len2 : 0.0;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - c.x, a.y + t * dy - c.y);
}

}  // namespace

int CHALVDoc::PickSelectionHandle(CHALVView* view, PointRecord& cursor, std::int32_t& entity,
                                  std::int32_t& position) const {
  if (!view || !HasSelection()) return kHitNothing;
  const int selected = CountSelected();
  entity = selected == 1 ? FindNthSelected(1) - 1 : -1;
  const PointRecord c = ToView(*view, cursor);
  if (m_handles.count > 0 && WithinPixels(ToView(*view, m_handles.points[0]), c, kHandleHitPixels))
    return kHitFirstHandle;
  CHALVApp* app = HalvApp();
  if (!app || !app->m_nPointSelect) return kHitNothing;

  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return kHitNothing;
  PointRecord* p = buffer.data();

  if (selected == 1 && entity >= 0 && IsLineLike(GetEntityType(entity))) {
    EntityRecord r;
    GetEntityRecord(entity, r);
    std::int32_t n = 0;
    GetEntityPoints(entity, p, n, PointWorkBuffer::kCapacity);
    const int vertices = VertexCount(r, n);
    int nearest = -1;
    double best = kHandleHitPixels;
    for (int k = 0; k + 1 < vertices; ++k) {
      const double d = SegmentDistance(ToView(*view, p[k]), ToView(*view, p[k + 1]), c);
      if (d <= best && (nearest < 0 || d < best)) {
        best = d;
        nearest = k;
      }
    }
    if (nearest >= 0) {
      for (int k = 0; k < vertices; ++k) {
        if (!WithinPixels(ToView(*view, p[k]), c, kVertexHitPixels)) continue;
        SnapTo(cursor, p[k]);
        position = k;
        return k == 0 || k == vertices - 1 ? kHitEndVertex : kHitInnerVertex;
      }
      const int segments = vertices - 1;
      if (vertices == 2) {
        const double d0 = std::hypot(ToView(*view, p[0]).x - c.x, ToView(*view, p[0]).y - c.y);
        const double d1 = std::hypot(ToView(*view, p[1]).x - c.x, ToView(*view, p[1]).y - c.y);
        position = d1 < d0 ? 1 : 0;
      } else {
        position = nearest == 0 ? 0 : nearest + 1;
      }
      return nearest == 0 || nearest == segments - 1 ? kHitEndSegment : kHitInnerSegment;
    }
  }

  // A point of any selected entity.
  auto testEntity = [&](std::int32_t index) -> int {
    EntityRecord r;
    GetEntityRecord(index, r);
    if (r.entityType == kEntGridHeader) {
      const std::int32_t end = std::min<std::int32_t>(index + 1 + r.pointCount, m_nEntityCount);
      for (std::int32_t row = index + 1; row < end; ++row) {
        std::int32_t n = 0;
        GetEntityPoints(row, p, n, PointWorkBuffer::kCapacity);
        for (int k = 0; k < n; ++k) {
          if (!WithinPixels(ToView(*view, p[k]), c, kVertexHitPixels)) continue;
          SnapTo(cursor, p[k]);
          entity = row;
          position = k;
          return kHitEntityPoint;
        }
      }
      return kHitNothing;
    }
    if (r.entityType == kEntText2D || r.entityType == kEntBitmap) {
      GetTextBoxPoints(view, index, p);
      for (int order = 0; order < 8; ++order) {
        const int k = kBoxHitOrder[order];
        if (!WithinPixels(ToView(*view, p[k]), c, kVertexHitPixels)) continue;
        SnapTo(cursor, p[k]);
        entity = index;
        position = k;
        return kHitBoxFirst + order;
      }
      return kHitNothing;
    }
    std::int32_t n = 0;
    GetEntityPoints(index, p, n, PointWorkBuffer::kCapacity);
    const int vertices = VertexCount(r, n);
    for (int k = 0; k < vertices; ++k) {
      if (!WithinPixels(ToView(*view, p[k]), c, kVertexHitPixels)) continue;
      SnapTo(cursor, p[k]);
      entity = index;
      position = k;
      return kHitEntityPoint;
    }
    return kHitNothing;
  };

  if (selected < kSelectionListWalkLimit) {
    for (std::int32_t index : GetSelectionListIndices())
      if (const int kind = testEntity(index)) return kind;
    return kHitNothing;
  }
  for (std::int32_t index = 0; index < m_nEntityCount; ++index) {
    EntityRecord r;
    GetEntityRecord(index, r);
    if (!IsSelected(r) || r.entityType == kEntGridHeader) continue;
    if (const int kind = testEntity(index)) return kind;
  }
  return kHitNothing;
}

namespace {

bool IsPlaneOrHatch(unsigned type) { return type == kEntPlane || type == kEntHatch; }

std::uint16_t CommandForHit(int kind, unsigned type, int keys) {
  const bool ctrl = (keys & kHitKeyCtrl) != 0;
  const bool shift = (keys & kHitKeyShift) != 0;
  switch (kind) {
    case kHitFirstHandle:
      return ctrl ? kCmdCopySelectionDrag : kCmdMoveSelectionDrag;
    case kHitInnerVertex:
      if (ctrl && shift) return kCmdRemovePoint;
      if (ctrl) return IsPlaneOrHatch(type) ? kCmdMovePoints : kCmdCutLine;
      return kCmdMovePoints;
    case kHitInnerSegment:
      if (ctrl) return IsPlaneOrHatch(type) ? kCmdAddPoint : kCmdCutLine;
      return kCmdAddPoint;
    case kHitEndVertex:
      if (ctrl && shift) return kCmdRemovePoint;
      if (shift) return type == kEntVector ? kCmdExtendLine : kCmdMovePoints;
      return kCmdMovePoints;
    case kHitEndSegment:
      if (ctrl && !IsPlaneOrHatch(type)) return kCmdCutLine;
      if (shift) return type == kEntVector ? kCmdExtendLine : kCmdAddPoint;
      return kCmdAddPoint;
    case kHitEntityPoint:
      return kCmdMovePoints;
    default:
      return kind >= kHitBoxFirst && kind <= kHitBoxLast ? kCmdResizeObject : 0;
  }
}

}  // namespace

std::uint16_t CHALVDoc::HitTestSelection(CHALVView* view, PointRecord cursor, int keyFlags) {
  std::int32_t entity = -1;
  std::int32_t position = 0;
  const int kind = PickSelectionHandle(view, cursor, entity, position);
  const unsigned type = entity >= 0 ? GetEntityType(entity) : 0;
  if (kind != kHitFirstHandle) {
    m_dragPick.edit.entity = entity;
    m_dragPick.edit.index = position;
    m_dragPick.edit.slot[0] = cursor;
  } else if (keyFlags & kHitKeyLeftButton) {
    PointRecord lo{}, hi{};
    const std::int32_t single = CountSelected() == 1 ? FindNthSelected(1) - 1 : -1;
    const unsigned singleType = single >= 0 ? GetEntityType(single) : 0;
    if (singleType == kEntText2D || singleType == kEntBitmap) {
      PointRecord box[8];
      GetTextBoxPoints(view, single, box);
      lo = hi = box[0];
      for (int k = 1; k < 4; ++k) WidenBox(lo, hi, box[k], box[k]);
    } else {
      PointRecord bounds[2]{};
      GetDrawingBounds(bounds, 1, 1, 0);
      lo = bounds[0];
      hi = bounds[1];
    }
    LoadDragBoxFromBounds(lo, hi);
  }
  std::uint16_t command = CommandForHit(kind, type, keyFlags);
  if (m_bAnimationMode && command != kCmdMoveSelectionDrag) command = 0;
  return command;
}
