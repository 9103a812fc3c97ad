/*
 * Draws the document's entities into an off-screen bitmap, one picture per animation frame or
 * walk-through position. The public functions first bring document or camera to the wanted state
 * where needed, then pass DrawInto a predicate that picks the entities; RenderInto adds a bitmap
 * of its own and reads the pixels back. DrawInto draws whatever state the document and view are
 * in, so positioning must come first. Temporary changes to buffer flags and entity marks are held
 * by scope objects, which undo them on every return.
 */
#include "view/animframe.h"

#include <algorithm>
#include <optional>

#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "platform/draw/bitmap.h"
#include "render/host/shadingmode.h"
#include "view/draw/drawcontext.h"
#include "view/draw/drawentity.h"
#include "view/halvview.h"

namespace {

constexpr std::uint8_t kPlainMarks = kMarkSelected | kMarkSkipDraw;

bool IsText(unsigned type) {
  return type == kEntText3D || type == kEntText2D || type == kEntAttribute || type == kEntTextArc;
}
// Both ends count: 74 and 81 are dimensions, 82 is not.
bool IsDimension(unsigned type) { return type >= 74 && type <= 81; }

// Sets a variable for the length of a scope and puts the old value back at its end, early returns
// included. It holds a reference, so the variable must outlive it; copying is barred because each
// copy would restore the value again.
template <typename T>
class Keep {
 public:
  Keep(T& value, T set) : value_(value), saved_(value) { value_ = set; }
  ~Keep() { value_ = saved_; }
  Keep(const Keep&) = delete;
  Keep& operator=(const Keep&) = delete;

 private:
  T& value_;
  T saved_;
};

// Draws the entities `take` accepts into the picture, whose top-left is
// the client area's.
template <typename Take>
bool DrawInto(CHALVDoc& doc, CHALVView& view, platform::Bitmap& picture, Take take) {
  // These checks come before the view or document is touched, so a false result leaves both as
  // they were.
  CHALVApp* app = HalvApp();
  if (!app || picture.IsNull()) return false;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return false;
  const std::int32_t paper = AppPaperColor();
  platform::MemoryDC memory;
  memory.SelectBitmap(&picture);
  // The frame goes to the picture alone: not to the view's back buffer,
  // whose size and origin stay the view's.
  const Keep<std::int32_t> noBuffer(view.backBufferOn, 0);
  const Keep<std::int32_t> noBufferDrawing(doc.m_nBackBufferDrawing, 0);
  // In the hidden-line and shaded styles the selection is what moves: it
  // is drawn against the depths of the rest (each entity in its own
  // colour); otherwise every entity is drawn plainly.
  const bool styled = renderhost::AnimationDrawsSelection(doc);
  // The optional lets the marks be cleared only in the plain case, yet restored at the end of the
  // function. It must be filled before the loop reads the entity records.
  std::optional<SelectionDrawnPlain> plain;
  if (!styled) plain.emplace(doc);
  // The window origin maps the client area's corner to pixel (0,0): with a corner at (300,200),
  // the point (310,205) lands on pixel (10,5). The background is sized by the picture, which may
  // differ from the client area.
  const platform::IntRect client = view.LogicalClientRect();
  memory.SetWindowOrg(client.left, client.top);
  view.FillBackground(&memory, platform::IntRect{client.left, client.top, client.left + picture.Width(),
                                                 client.top + picture.Height()});
  const DrawContext context = DrawContextOf(app);
  // The drawers read an entity's matrix each: one lock for the frame.
  const EntityMatrixLock matricesHeld(doc.m_entityMatrices);
  std::int32_t penColour = 0;
  bool penSet = false;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    if (r.entityType == kEntGridRow || (r.mark & kMarkNeverDrawn) || !take(r)) continue;
    const std::int32_t colour = VisibleOnPaperColor(&memory, r.color, paper);
    // Pen and brush are selected again only when the colour changes. The penSet flag covers the
    // first entity, whose colour may be 0 and so equal the starting value.
    if (!penSet || colour != penColour) {
      const auto c = static_cast<platform::ColorRef>(colour);
      memory.SelectPen(platform::SolidPen(c, 1));
      memory.SelectBrush(platform::SolidBrush(c));
      memory.SetTextColor(c);
      memory.SetBkMode(platform::kTransparent);
      penColour = colour;
      penSet = true;
    }
    // A selected entity goes to the styled drawer first. If that declines, the marks are removed
    // from the local record only, for example 0x0B becomes 0x02, and the entity is drawn plainly
    // while the document keeps its selection.
    if (styled && (r.mark & kMarkSelected)) {
      if (renderhost::DrawInAnimationMode(doc, view, memory, i, r)) continue;
      r.mark = static_cast<std::uint8_t>(r.mark & ~kPlainMarks);
    }
    DrawStoredEntity(context, &memory, &view, i, r, 0, 0, &buffer);
  }
  // The bitmap is released from the memory context before returning, since GDI requires that
  // before its bits are read, as RenderInto does next.
  memory.SelectBitmap(nullptr);
  return true;
}

template <typename Take>
bool RenderInto(CHALVDoc& doc, CHALVView& view, int width, int height, Take take, std::vector<std::uint8_t>& bits) {
  if (width <= 0 || height <= 0) return false;
  platform::Bitmap picture(width, height, static_cast<platform::ColorRef>(AppPaperColor()));
  if (!DrawInto(doc, view, picture, take)) return false;
  // The caller's buffer is emptied only once drawing has succeeded. Success then means that every
  // row was read, not just some.
  bits.clear();
  return picture.GetDIBits(0, height, &bits) == height;
}

// The entities of an animation frame: on visible layers, the filters
// applied in the shaded style.
auto AnimationTake(CHALVDoc& doc, const FrameFilters& filters) {
  // The chosen filters are copied into the predicate, so it does not depend on the caller's
  // object; the document is held by reference and must outlive it. Without shaded display the
  // defaults let every kind through, and only layer visibility counts.
  const FrameFilters shown = doc.m_animationKeys.shadedDisplay ? filters : FrameFilters{};
  return [&doc, shown](const EntityRecord& r) {
    if (!(doc.GetLayerStatus(r.layer) & kLayerVisible)) return false;
    const unsigned type = r.entityType;
    if (!shown.text && IsText(type)) return false;
    if (!shown.dimensions && IsDimension(type)) return false;
    if (!shown.arrows && type == kEntArrow) return false;
    if (!shown.lines && IsCurveEntityType(static_cast<int>(type))) return false;
    return true;
  };
}

}  // namespace

namespace {

// Keeps bits 0 and 3 of every entity and gives each the selected bit, or
// none, without the working mark.
std::vector<std::uint8_t> KeepMarks(CHALVDoc& doc, bool selected) {
  // A negative count is raised to 0, as the cast would otherwise turn it into a huge size.
  std::vector<std::uint8_t> marks(static_cast<std::size_t>(std::max(doc.GetEntityCount(), 0)));
  for (std::size_t e = 0; e < marks.size(); ++e) {
    const auto i = static_cast<std::int32_t>(e);
    const int flags = doc.GetEntityFlags(i);
    marks[e] = static_cast<std::uint8_t>(flags & kPlainMarks);
    // With `selected` false, flags of 0x0B save 0x09 and become 0x02; RestoreMarks later joins the
    // two into 0x0B again. Other flag bits pass through untouched.
    const int set = (flags & ~kPlainMarks) | (selected ? kMarkSelected : 0);
    if (set != flags) doc.SetEntityFlags(i, set);
  }
  return marks;
}

// Marks are matched by index, so entities must not be reordered during the scope. Ones appended
// meanwhile keep their own flags, and saved marks beyond a shrunken count are ignored. Changes
// made to other flag bits in between survive.
void RestoreMarks(CHALVDoc& doc, const std::vector<std::uint8_t>& marks) {
  const auto n = std::min<std::size_t>(marks.size(), static_cast<std::size_t>(std::max(doc.GetEntityCount(), 0)));
  for (std::size_t e = 0; e < n; ++e) {
    const auto i = static_cast<std::int32_t>(e);
    const int flags = doc.GetEntityFlags(i);
    const int restored = (flags & ~kPlainMarks) | marks[e];
    if (restored != flags) doc.SetEntityFlags(i, restored);
  }
}

}  // namespace

// This may be nested inside EveryEntityMoving, as DrawInto can do: it saves the marks it finds, so
// the scopes must end in reverse order.
SelectionDrawnPlain::SelectionDrawnPlain(CHALVDoc& doc) : doc_(doc), marks_(KeepMarks(doc, false)) {}
SelectionDrawnPlain::~SelectionDrawnPlain() { RestoreMarks(doc_, marks_); }

EveryEntityMoving::EveryEntityMoving(CHALVDoc& doc) : doc_(doc), marks_(KeepMarks(doc, true)) {}
EveryEntityMoving::~EveryEntityMoving() { RestoreMarks(doc_, marks_); }

// A client area 640 wide and 480 high gives a frame of 641 by 481.
int FrameWidthOf(const CHALVView& view) { return view.clientWidth + 1; }
int FrameHeightOf(const CHALVView& view) { return view.clientHeight + 1; }

// Both frame numbers are set before ShowAnimationFrame runs. A view other than the active one gets
// its camera from the key frames here, and its transform is rebuilt only if ViewAtFrame reports
// success.
void BringToFrame(CHALVDoc& doc, CHALVView& view, std::int32_t frame) {
  doc.m_animation.frame = frame;
  doc.m_nAnimationFrameCur = frame;
  doc.ShowAnimationFrame();
  if (&view != doc.ActiveDrawingView() && ViewAtFrame(doc.m_animationKeys.frames, frame, view.caption, view.currentView))
    view.BuildViewTransform();
}

bool DrawAnimationFrameInto(CHALVDoc& doc, CHALVView& view, platform::Bitmap& picture) {
  return DrawInto(doc, view, picture, AnimationTake(doc, FrameFilters{}));
}

// The document stays at this frame afterwards; a caller that needs the earlier frame must bring it
// back.
bool RenderAnimationFrame(CHALVDoc& doc, CHALVView& view, std::int32_t frame, int width, int height,
                          const FrameFilters& filters, std::vector<std::uint8_t>& bits) {
  BringToFrame(doc, view, frame);
  return RenderInto(doc, view, width, height, AnimationTake(doc, filters), bits);
}

bool DrawWalkThroughFrameInto(CHALVDoc& doc, CHALVView& view, platform::Bitmap& picture) {
  return DrawInto(doc, view, picture, [](const EntityRecord&) { return true; });
}

bool RenderWalkThroughFrame(CHALVDoc& doc, CHALVView& view, int position, int width, int height,
                            std::vector<std::uint8_t>& bits) {
  // A refused position returns before drawing, so `bits` keeps its content. After success the
  // view's camera stays at the new position.
  if (!view.TakeWalkThroughPosition(position)) return false;
  return RenderInto(doc, view, width, height, [](const EntityRecord&) { return true; }, bits);
}
