// Image entities: the cached picture stretched into the box of the entity's
// corner points, and the erasing of that box.

#include "view/draw/imageentity.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "document/drawall.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/rasterimage.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using platform::IntRect;

// The world point one view step away from `from` (same depth), moved along
// the world direction of that step to the given length from `from`.
PointRecord StepInView(const CHALVView& view, const PointRecord& from, double dx, double dy, double length) {
  PointRecord projected{};
  view.WorldToView(from, projected);
  // The step is added in view space and mapped back, so its world direction follows the view's
  // rotation. How long the step comes out in world units does not matter, because it is scaled to
  // `length` below.
  const double moved[3] = {projected.x + dx, projected.y + dy, projected.z};
  double world[3];
  view.ViewToWorld(moved, world);
  const double d[3] = {world[0] - from.x, world[1] - from.y, world[2] - from.z};
  const double norm = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
  // Starting from a copy of `from` carries its flag and other fields along, not just the
  // coordinates.
  PointRecord out = from;
  // A view that maps the step onto nothing (a degenerate transform) leaves
  // the point where it is rather than dividing by zero.
  if (norm > 0.0 && std::isfinite(norm)) {
    out.x += d[0] / norm * length;
    out.y += d[1] / norm * length;
    out.z += d[2] / norm * length;
  }
  return out;
}

double Distance(const PointRecord& a, const PointRecord& b) {
  const double dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int ClampCoordinate(double v) {
  // NaN is the one value that differs from itself. It is caught here because clamping would let it
  // through, and converting it to int is undefined. Infinities need no such test: the clamp brings
  // them to the limit.
  if (!(v == v)) return 0;
  const double limit = kImageCoordinateLimit;
  return static_cast<int>(std::clamp(v, -limit, limit));
}

int ClampExtent(double v) {
  // As above, NaN becomes 0, which for an extent means an empty box that the callers then skip.
  if (!(v == v)) return 0;
  return static_cast<int>(std::min(std::fabs(v), static_cast<double>(kImageCoordinateLimit)));
}

bool Meets(const IntRect& a, const IntRect& b) {
  // The comparisons are strict, so rectangles that only share an edge do not meet: one ending at x
  // = 100 and one starting there have no pixel in common.
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

IntRect Shifted(IntRect r, int dx, int dy) {
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  return r;
}

IntRect ClientRectLogical(platform::DeviceContext* dc, const CHALVView& view) {
  IntRect client{0, 0, view.clientWidth, view.clientHeight};
  // The client size is in device units while image boxes are in the logical units of the context,
  // so it is converted before the two are compared.
  dc->DPtoLP(&client);
  return client;
}

bool BackBufferFilling(const platform::DeviceContext* dc, const CHALVView& view, const CHALVDoc& doc) {
  // The document and the view must both have buffering on, and there must be a context to paint
  // into. Printing rules it out, since the page has nothing to do with the buffer.
  return doc.m_nBackBufferDrawing != 0 && !dc->IsPrinting() && view.backBufferOn != 0 &&
         view.backBufferContext != nullptr;
}

// The rectangle the picture may appear in: the page when printing, the back
// buffer while it is being filled, else the client area.
IntRect ImageClipRect(platform::DeviceContext* dc, const CHALVView& view, const CHALVDoc& doc) {
  // Printing is tested first, so the page rectangle wins even when back buffering is switched on.
  if (dc->IsPrinting()) return view.print.pageRect;
  if (doc.m_nBackBufferDrawing != 0 && view.backBufferOn != 0) {
    const IntRect buffer{0, 0, view.backBufferSize[0], view.backBufferSize[1]};
    // The buffer's own coordinates start at 0, so it is moved to its origin to be comparable with
    // the image box.
    return Shifted(buffer, view.backBufferOrigin.x, view.backBufferOrigin.y);
  }
  return ClientRectLogical(dc, view);
}

// The picture's pixels as a bottom-up 24-bit DIB, made once per draw.
struct PictureBits {
  explicit PictureBits(const platform::RasterImage& image)
      : header(platform::MakeDib24Header(image.Width(), image.Height())), bits(image.Dib24Bits()) {}
  platform::DibInfoHeader header;
  std::vector<std::uint8_t> bits;

  void Paint(platform::DeviceContext* dc, const IntRect& dest) const {
    dc->StretchDIBits(dest.left, dest.top, dest.right - dest.left, dest.bottom - dest.top, 0, 0, header.width,
                      header.height, bits.data(), bits.size(), header, platform::kSrcCopy);
  }
};

}  // namespace

int ToTwoPointImageForm(const CHALVView& view, PointRecord* points, int count) {
  if (!points || count <= 3) return count;
  // Both edge lengths have to be measured before points[1] is overwritten, since it ends the first
  // edge and starts the second.
  const double width = Distance(points[0], points[1]);
  const double height = Distance(points[1], points[2]);
  const PointRecord right = StepInView(view, points[0], 1.0, 0.0, width);
  // StepInView copies the point it starts from, so without this the new corner would take over the
  // flag of points[0].
  const std::uint8_t flag = points[1].flag;
  // The new corner lies `width` along view x from points[0] and then `height` towards smaller view
  // y. A picture with edges 4 and 3 long in the world gets a corner 4 across and 3 up, however the
  // original edges were turned.
  points[1] = StepInView(view, right, 0.0, -1.0, height);
  points[1].flag = flag;
  return 2;
}

IntRect ImageDestinationRect(const CHALVView& view, const PointRecord* points) {
  PointRecord a{}, b{};
  view.WorldToView(points[0], a);
  view.WorldToView(points[1], b);
  const int left = ClampCoordinate(std::min(a.x, b.x));
  const int top = ClampCoordinate(std::min(a.y, b.y));
  const int width = ClampExtent(b.x - a.x);
  const int height = ClampExtent(b.y - a.y);
  // The corners may come in either order. Projected to (120, 80) and (40, 200), they give left 40,
  // top 80, width 80 and height 120, so the result is {40, 80, 120, 200}.
  return IntRect{left, top, left + width, top + height};
}

int DrawImageEntity(platform::DeviceContext* dc, CHALVView* view, const PointRecord* points,
                    const EntityRecord& record, std::string_view fileName) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  // An image needs two corners; fewer points cannot place it.
  if (!dc || !doc || !points || record.pointCount < 2) return 0;
  PictureRecord picture;
  if (!doc->GetPicture(fileName, picture) || !picture.image || picture.image->IsNull()) return 0;

  // The conversion works in place, so it gets a local copy and the caller's points stay in world
  // form. A missing third point is filled with the second only to give the array a defined value.
  PointRecord corners[3] = {points[0], points[1], record.pointCount > 2 ? points[2] : points[1]};
  // The count passed on only selects the form: 4 converts, 2 leaves the corners alone. Three
  // corners are enough for the conversion, which reads no further than points[2]. An entity with
  // exactly three points is treated as a two-point one.
  ToTwoPointImageForm(*view, corners, record.pointCount > 3 ? 4 : 2);
  const IntRect dest = ImageDestinationRect(*view, corners);
  // Extents are cut to whole units, so a box less than one unit wide or high ends up empty here.
  if (dest.right == dest.left || dest.bottom == dest.top) return 0;
  const IntRect clip = ImageClipRect(dc, *view, *doc);
  // Metafile output skips this test, so pictures outside the visible area are still recorded.
  if (doc->m_nMetafileOutput == 0 && !Meets(dest, clip)) return 0;

  const PictureBits bits(*picture.image);
  bits.Paint(dc, dest);
  if (BackBufferFilling(dc, *view, *doc)) {
    const platform::IntPoint origin = view->backBufferOrigin;
    // The buffer's pixels count from its origin: with the origin at x = 100, a box starting at 130
    // is painted from 30.
    bits.Paint(view->backBufferContext, Shifted(dest, -origin.x, -origin.y));
  }
  return 1;
}

int EraseImageEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count, int entityIndex) {
  CHALVDoc* doc = view ? view->GetDocument() : nullptr;
  if (!dc || !doc || !points || count < 2) return 0;
  // This changes the caller's points. After it only the first two describe the box, which is all
  // that the rectangle below needs.
  ToTwoPointImageForm(*view, points, count);
  const IntRect dest = ImageDestinationRect(*view, points);
  if (dest.right <= dest.left || dest.bottom <= dest.top) return 0;
  if (!Meets(dest, ClientRectLogical(dc, *view))) return 0;

  const auto paper = static_cast<platform::ColorRef>(context.paperColor);
  dc->FillRect(dest, platform::SolidBrush(paper));
  const EntityDrawState* state = context.state;
  if (state && state->backBufferDC)
    state->backBufferDC->FillRect(Shifted(dest, -state->originX, -state->originY), platform::SolidBrush(paper));

  // Redraw what the box covered, the image itself left out for the walk.
  const bool leaveOut = entityIndex >= 0 && entityIndex < doc->GetEntityCount();
  // The whole flag word is kept, so an entity that was already marked as never drawn still is
  // after the walk.
  const int flags = leaveOut ? doc->GetEntityFlags(entityIndex) : 0;
  if (leaveOut) doc->SetEntityFlags(entityIndex, flags | kMarkNeverDrawn);
  const double box[4] = {static_cast<double>(dest.left), static_cast<double>(dest.top),
                         static_cast<double>(dest.right), static_cast<double>(dest.bottom)};
  doc->DrawAllEntities(dc, view, box, kDrawBreakOnEsc, nullptr);
  // The flags must go back after the walk on every path, or the image would stay hidden in later
  // drawing. No return may therefore be added between the two calls.
  if (leaveOut) doc->SetEntityFlags(entityIndex, flags);
  return 1;
}
