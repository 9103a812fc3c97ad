// The selection drag image: built off screen from the entity drawers,
// composed into the view's back buffer through a transparency mask and
// shown by one copy of the client area.

#include "view/preview/dragimage.h"

#include <algorithm>
#include <memory>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/scopedvalue.h"
#include "core/vecmath.h"
#include "document/drawall.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/window/messages.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/feedback.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace {

constexpr platform::ColorRef kWhite = platform::Rgb(255, 255, 255);
constexpr platform::ColorRef kBlack = platform::Rgb(0, 0, 0);
// The contrast colour on a near-black paper, whose complement would come
// too close to the image's transparent white.
constexpr std::int32_t kContrastOnDarkPaper = 0x02E6E6E6;
constexpr int kDarkPaperComponent = 25;
// The selection's extents are widened by this much on every side.
constexpr double kExtentsMargin = 1.01;

constexpr std::uint16_t kCmdSelectionMove = 10169;
constexpr std::uint16_t kCmdSelectionMoveByHandles = 10170;
constexpr std::uint16_t kCmdDuplicate = 10167;
constexpr std::uint16_t kCmdDuplicateByHandles = 10168;

bool IsMoveDrag(std::uint16_t command) {
  return command == kCmdMoveSelectionDrag || command == kCmdSelectionMove || command == kCmdSelectionMoveByHandles;
}

bool IsCopyDrag(std::uint16_t command) {
  return command == kCmdCopySelectionDrag || command == kCmdDuplicate || command == kCmdDuplicateByHandles;
}

platform::IntRect ClientRectOf(platform::DeviceContext* dc, const CHALVView& view) {
  platform::IntRect client{0, 0, view.clientWidth, view.clientHeight};
  dc->DPtoLP(&client);
  return client;
}

// The selection's view extents, displaced by the current animation matrix
// while the animation mode is on: min and max of x, y and depth.
void SelectionViewExtents(const CHALVDoc& doc, const CHALVView& view, double* min, double* max) {
  if (!doc.m_bAnimationMode) {
    doc.ComputeDrawingExtents(view, min, max, 1, 0);
    return;
  }
  const double* matrix = doc.m_animationMatrix;
  const auto project = [&view, matrix](const PointRecord& world, double* out) {
    PointRecord moved = world;
    TransformPoints(matrix, &world, &moved, 1);
    PointRecord v{};
    view.WorldToView(moved, v);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
  };
  doc.ComputeDrawingExtents(project, min, max, 1, 0);
}

// The image's rectangle: the extents widened and truncated, clipped to the
// client area; a selection wholly outside it gets width and height 0.
DragImageRect ImageRectangle(const double* min, const double* max, const platform::IntRect& client) {
  std::int32_t x0 = ClientTruncate(min[0] - kExtentsMargin);
  std::int32_t y0 = ClientTruncate(min[1] - kExtentsMargin);
  std::int32_t x1 = ClientTruncate(max[0] + kExtentsMargin);
  std::int32_t y1 = ClientTruncate(max[1] + kExtentsMargin);
  if (x0 > client.right || y0 > client.bottom) {
    x0 = client.right;
    y0 = client.bottom;
    x1 = client.right - 1;
    y1 = client.bottom - 1;
  } else if (x1 < client.left || y1 < client.top) {
    x1 = client.left;
    y1 = client.top;
    x0 = client.left + 1;
    y0 = client.top + 1;
  } else {
    x0 = std::max(x0, client.left);
    y0 = std::max(y0, client.top);
    x1 = std::min(x1, client.right);
    y1 = std::min(y1, client.bottom);
  }
  return DragImageRect{x0, y0, std::max(0, x1 - x0 + 1), std::max(0, y1 - y0 + 1)};
}

bool IsEmpty(const DragImageRect& r) { return r.width <= 0 || r.height <= 0; }

// Copies the save-under back into the back buffer where it was taken.
void PutBackSaveUnder(DragImageState& state, platform::MemoryDC& back, platform::IntPoint origin) {
  if (!state.saveUnder || IsEmpty(state.previous)) return;
  platform::MemoryDC saved(&back);
  saved.SelectBitmap(state.saveUnder.get());
  back.BitBlt(state.previous.x - origin.x, state.previous.y - origin.y, state.previous.width, state.previous.height,
              &saved, 0, 0, platform::kSrcCopy);
  saved.SelectBitmap(nullptr);
}

// The whole client area from the back buffer to the screen.
void ShowClient(platform::DeviceContext* dc, const CHALVView& view, platform::MemoryDC& back,
                platform::IntPoint origin) {
  const platform::IntRect client = ClientRectOf(dc, view);
  dc->BitBlt(client.left, client.top, client.Width(), client.Height(), &back, client.left - origin.x,
             client.top - origin.y, platform::kSrcCopy);
}

// The colour the plain image draws an entity in: the entity's own, or the
// contrast colour when it would show as the paper.
class ImageColours {
 public:
  ImageColours(platform::DeviceContext* dc, std::int32_t paper, std::int32_t selection, bool uniform)
      : dc_(dc), selection_(selection), uniform_(uniform) {
    const platform::ColorRef rgb = static_cast<platform::ColorRef>(paper) & 0xFFFFFFu;
    nearestPaper_ = dc->GetNearestColor(rgb);
    const int r = platform::GetRValue(rgb);
    const int g = platform::GetGValue(rgb);
    const int b = platform::GetBValue(rgb);
    contrast_ = r < kDarkPaperComponent && g < kDarkPaperComponent && b < kDarkPaperComponent
                    ? kContrastOnDarkPaper
                    : static_cast<std::int32_t>(platform::PaletteRgb(255 - r, 255 - g, 255 - b));
  }
  std::int32_t Of(std::int32_t entityColour) const {
    if (uniform_) return selection_;
    const platform::ColorRef rgb = static_cast<platform::ColorRef>(entityColour) & 0xFFFFFFu;
    return dc_->GetNearestColor(rgb) == nearestPaper_ ? contrast_ : entityColour;
  }

 private:
  platform::DeviceContext* dc_;
  std::int32_t selection_;
  bool uniform_;
  platform::ColorRef nearestPaper_ = 0;
  std::int32_t contrast_ = 0;
};

// T(position) . R(angle about axis) . T(-position) as the document's
// current animation matrix.
void SetEntityRotation(CHALVDoc& doc, const PointRecord& position, const PointRecord& axis, double angle) {
  const PointRecord origin{0.0, 0.0, 0.0, 1.0, 0};
  double rotation[16];
  AxisRotationMatrix4(origin, axis, angle, rotation);
  double matrix[16];
  double back[16];
  TranslationMatrix4(Vector3{position.x, position.y, position.z}, matrix);
  TranslationMatrix4(Vector3{-position.x, -position.y, -position.z}, back);
  MultiplyMatrix4(matrix, rotation);
  MultiplyMatrix4(matrix, back);
  doc.SetAnimationMatrix(matrix);
}

// The plain method: the selected entities into the image, in index order,
// until the pointer has moved on.
// With perEntityRotation each entity turns about its own position; the
// keyframe positions come with the animation, so the first handle point
// stands for every entity's.
void DrawPlainImage(CHALVDoc& doc, CHALVView& view, platform::MemoryDC& image, const ImageColours& colours,
                    bool perEntityRotation, const PointRecord* axis, double angle) {
  const PointRecord pivot = doc.Handles().points[0];
  CHALVApp* app = HalvApp();
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;
  const bool leaveOutFills = !IsMoveDrag(doc.m_wRunningCommand);
  const platform::IntPoint start = view.lastMovePos;
  const ScopedValue<std::int32_t> noEcho(doc.m_nBackBufferDrawing, 0);
  platform::DCStateGuard guard(&image);
  guard.SetBkMode(platform::kTransparent);
  bool penSet = false;
  std::int32_t penColour = 0;
  const std::int32_t count = doc.GetEntityCount();
  for (std::int32_t i = 0; i < count; ++i) {
    if (app && platform::MouseMovedOn(app->m_messageLoop, start.x, start.y, kDragImageBreakDistance)) break;
    EntityRecord record;
    doc.GetEntityRecord(i, record);
    if (record.entityType == kEntGridRow || !(record.mark & kMarkSelected)) continue;
    if (perEntityRotation && axis) SetEntityRotation(doc, pivot, *axis, angle);
    if (leaveOutFills && (record.entityType == kEntBitmap || record.entityType == kEntAttribute ||
                          record.entityType == kEntHatch))
      continue;
    const std::int32_t colour = colours.Of(record.color);
    if (!penSet || colour != penColour) {
      const platform::ColorRef c = static_cast<platform::ColorRef>(colour);
      guard.SelectPen(platform::SolidPen(c, 1));
      guard.SelectBrush(platform::SolidBrush(c));
      guard.SetTextColor(c);
      penSet = true;
      penColour = colour;
    }
    DrawEntity(&image, &view, i, 0, 0, &buffer);
  }
}

}  // namespace

int DrawSelectionDragImage(platform::DeviceContext* dc, CHALVView* view, [[maybe_unused]] const PointRecord& reference,
                           int uniformColour, int perEntityRotation, const PointRecord* axis, double angle) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  CHALVApp* app = HalvApp();
  if (!dc || !doc || !app || !view->backBufferBitmap || view->backBufferBitmap->IsNull()) return 0;
  const ScopedValue<std::int32_t> dragImage(app->m_nDragImage, 1);
  DragImageState& state = view->dragImageState;

  platform::MemoryDC back(dc);
  back.SelectBitmap(view->backBufferBitmap);
  platform::IntRect bufferRect;
  platform::IntPoint origin;
  view->GetBackBufferRect(bufferRect, &origin);
  if (EntityDrawState* draw = GetEntityDrawState()) {
    draw->originX = origin.x;
    draw->originY = origin.y;
  }

  PutBackSaveUnder(state, back, origin);

  double min[3] = {0.0, 0.0, 0.0};
  double max[3] = {0.0, 0.0, 0.0};
  SelectionViewExtents(*doc, *view, min, max);
  const DragImageRect rect = ImageRectangle(min, max, ClientRectOf(dc, *view));
  state.previous = rect;
  state.current = rect;

  state.saveUnder.reset();
  state.image.reset();
  state.mask.reset();
  if (!IsEmpty(rect)) {
    // Save under.
    state.saveUnder = platform::Bitmap::CreateCompatibleBitmap(dc, rect.width, rect.height);
    if (!state.saveUnder) {
      state.previous = DragImageRect{};
      return 0;
    }
    {
      platform::MemoryDC saved(dc);
      saved.SelectBitmap(state.saveUnder.get());
      saved.BitBlt(0, 0, rect.width, rect.height, &back, rect.x - origin.x, rect.y - origin.y, platform::kSrcCopy);
      saved.SelectBitmap(nullptr);
    }

    // The image, white (transparent) where nothing is drawn; its logical
    // units are view units, so the drawers place it by the rectangle.
    state.image = platform::Bitmap::CreateCompatibleBitmap(dc, rect.width, rect.height);
    if (!state.image) return 0;
    platform::MemoryDC image(dc);
    image.SelectBitmap(state.image.get());
    image.FillRect({0, 0, rect.width, rect.height}, platform::SolidBrush(kWhite));
    image.SetWindowOrg(rect.x, rect.y);

    const ImageColours colours(dc, AppPaperColor(), AppSelectionColor(), uniformColour != 0);
    DrawPlainImage(*doc, *view, image, colours, perEntityRotation != 0, axis, angle);

    // Mask: 1 where the image is white.
    state.mask = platform::Bitmap::CreateMonochromeBitmap(rect.width, rect.height);
    if (!state.mask) {
      image.SelectBitmap(nullptr);
      return 0;
    }
    platform::MemoryDC mask(dc);
    mask.SelectBitmap(state.mask.get());
    {
      platform::DCStateGuard imageColours(&image);
      imageColours.SetBkColor(kWhite);
      mask.BitBlt(0, 0, rect.width, rect.height, &image, rect.x, rect.y, platform::kSrcCopy);
    }

    // Compose: the back buffer keeps its pixels under the image's white.
    {
      platform::DCStateGuard backColours(&back);
      backColours.SetBkColor(kWhite);
      backColours.SetTextColor(kBlack);
      const int dx = rect.x - origin.x;
      const int dy = rect.y - origin.y;
      back.BitBlt(dx, dy, rect.width, rect.height, &image, rect.x, rect.y, platform::kSrcInvert);
      back.BitBlt(dx, dy, rect.width, rect.height, &mask, 0, 0, platform::kSrcAnd);
      back.BitBlt(dx, dy, rect.width, rect.height, &image, rect.x, rect.y, platform::kSrcInvert);
    }
    mask.SelectBitmap(nullptr);
    image.SelectBitmap(nullptr);
  }

  ShowClient(dc, *view, back, origin);
  back.SelectBitmap(nullptr);
  return 1;
}

void RestoreSelectionDragImage(platform::DeviceContext* dc, CHALVView* view) {
  if (!dc || !view) return;
  DragImageState& state = view->dragImageState;
  if (view->backBufferBitmap && !view->backBufferBitmap->IsNull()) {
    platform::MemoryDC back(dc);
    back.SelectBitmap(view->backBufferBitmap);
    platform::IntRect bufferRect;
    platform::IntPoint origin;
    view->GetBackBufferRect(bufferRect, &origin);
    PutBackSaveUnder(state, back, origin);
    ShowClient(dc, *view, back, origin);
    back.SelectBitmap(nullptr);
  }
  state.previous = DragImageRect{};
  state.current = DragImageRect{};
  state.saveUnder.reset();
  state.image.reset();
  state.mask.reset();
  // The copy of the client took the selection markers with it.
  if (CHALVDoc* doc = view->GetDocument()) {
    platform::DCStateGuard guard(dc);
    guard.SetROP2(platform::kR2CopyPen);
    doc->DrawSelectionHandlesInView(view, dc, 1);
  }
}

namespace {

// Translation by d as the document's current animation matrix, with a
// reset transform record.
void SetTranslation(CHALVDoc& doc, double dx, double dy, double dz) {
  double matrix[16];
  IdentityMatrix4(matrix);
  matrix[3] = dx;
  matrix[7] = dy;
  matrix[11] = dz;
  doc.SetAnimationMatrix(matrix);
  doc.SetAnimationTransform(ResetAnimationTransform());
}

}  // namespace

void DrawMoveCopyDragPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  CHALVApp* app = HalvApp();
  if (!dc || !doc || !app || !points || count < 1) return;
  const PointRecord target = points[0];
  PointRecord& reference = doc->Handles().points[0];
  const double dx = target.x - reference.x;
  const double dy = target.y - reference.y;
  const double dz = target.z - reference.z;
  SetTranslation(*doc, dx, dy, dz);
  const int uniform = doc->m_dragPick.box.handleCount == -1 ? 1 : 0;
  int shown = 0;
  {
    const ScopedValue<std::int32_t> shading(app->m_nShadingMode, 0);
    const ScopedValue<bool> animation(doc->m_bAnimationMode, true);
    shown = DrawSelectionDragImage(dc, view, target, uniform, 0, nullptr, 0.0);
  }
  if (!shown || IsCopyDrag(doc->m_wRunningCommand)) return;
  // The first handle marker follows the drag (drawn over the shown client,
  // which the next image's copy wipes again).
  const ScopedValue<PointRecord> moved(reference, PointRecord{reference.x + dx, reference.y + dy, reference.z + dz,
                                                              reference.w, reference.flag});
  const ScopedValue<std::int32_t> noPointSelect(app->m_nPointSelect, 0);
  platform::DCStateGuard guard(dc);
  guard.SetROP2(platform::kR2CopyPen);
  doc->DrawSelectionHandlesInView(view, dc, 1);
}

void DrawAnimationStepPreview(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points || count < 1) return;
  const PointRecord target = points[0];
  doc->m_dragPick.edit.slot[1] = target;
  const PointRecord& start = doc->m_dragPick.edit.slot[0];
  SetTranslation(*doc, target.x - start.x, target.y - start.y, target.z - start.z);
  DrawSelectionDragImage(dc, view, target, 0, 0, nullptr, 0.0);
}

void EndSelectionDragImages(CHALVDoc& doc) {
  for (CHALVView* view : DocumentViews(&doc)) {
    DragImageState& state = view->dragImageState;
    const bool shown = state.saveUnder || state.previous.width > 0 || state.current.width > 0;
    if (!shown) continue;
    feedback::PreparedWindowDC dc(*view);
    if (dc) {
      RestoreSelectionDragImage(dc.Get(), view);
    } else {
      // No window to show it again: only forget the image.
      state = DragImageState{};
    }
  }
}
