// Drawing of the text engine: the contours of one glyph filled or outlined,
// and screen text through the device's text output. Both draw into the
// entity drawer's back buffer too while it has one.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "dimtext/hvtext.h"
#include "dimtext/textdevicemap.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"
#include "view/draw/drawcontext.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

constexpr double kPiValue = 3.1415926535898;
// Client coordinates of screen polygons are kept within this range.
constexpr std::int32_t kScreenCoordLimit = 32700;
// The font cell of a screen text is this much taller than its box.
constexpr double kCellPerBoxHeight = 1.35;
// Where the top of a cell lies above the base line of a font without
// outlines, in cell heights (the single-precision value of 0.9).
constexpr double kTopOfCell = 0.8999999761581421;

// A double as a long, saturated instead of overflowing.
std::int32_t SaturatingLong(double v) {
  constexpr double kMax = std::numeric_limits<std::int32_t>::max();
  constexpr double kMin = std::numeric_limits<std::int32_t>::min();
  // NaN would slip through both range tests, so it is caught first; casting a value outside the
  // 32-bit range would be undefined. In range the fraction is cut off toward zero, which is why
  // pixel positions are passed in with 0.5 added.
  if (!(v == v)) return 0;
  if (v >= kMax) return std::numeric_limits<std::int32_t>::max();
  if (v <= kMin) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(v);
}

double Distance2D(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

EntityDrawState* DrawState() { return ProgramDrawContext().state; }

}  // namespace

void CHVText::DrawWorldPolyline(platform::DeviceContext* dc, PointRecord* points, int count) const {
  if (!dc || !m_pView || count < 2) return;
  DrawProjectedPolyline(ProgramDrawContext(), dc, m_pView, points, count, 0, 0);
}

// Outlines or fills the contours gathered in walk, whose points lie end to end with one length per
// contour in contourCounts. They are forgotten at the end even when there is no device or view, so
// that they do not run into the next glyph.
void CHVText::PaintContours(platform::DeviceContext* dc, GlyphWalk& walk, bool fill) const {
  std::vector<platform::GlyphPoint>& points = walk.contourPoints;
  std::vector<int>& counts = walk.contourCounts;
  if (dc && m_pView && !points.empty()) {
    const PlaneDeviceMap toDevice(m_pView, m_planeRotation, walk.depth);
    // A printer is handed every point, as its vector output keeps them.
    const bool dropRepeats = !dc->IsPrinting();
    if (!fill) {
      std::size_t at = 0;
      for (int n : counts) {
        if (n >= 2) {
          // Grown only: the points are all written before they are read.
          if (walk.projected.size() < static_cast<std::size_t>(n)) walk.projected.resize(static_cast<std::size_t>(n));
          const int kept = toDevice.Project(points.data() + at, n, walk.projected.data(), dropRepeats);
          DrawProjectedPoints(ProgramDrawContext(), dc, m_pView, walk.projected.data(), kept, 0);
        }
        // Moves on past a skipped contour too, or the next one would read the wrong points.
        at += static_cast<std::size_t>(n);
      }
    } else {
      std::vector<platform::IntPoint>& client = walk.client;
      // Grown only: the points in use are all written before they are read.
      if (client.size() < points.size()) client.resize(points.size());
      std::size_t used = points.size();
      // An animated entity is drawn where its own matrix puts it.
      const std::int32_t slot =
          m_pDocument && m_pDocument->m_bAnimationMode ? m_pDocument->m_entityMatrices.Find(m_entityKey) : -1;
      // toDevice does not include the entity's own matrix, so the points are taken into the world,
      // transformed and projected there. No point is dropped on this way, so counts and used keep
      // their first values.
      if (slot >= 0) {
        std::vector<PointRecord>& world = walk.world;
        world.resize(points.size());
        for (std::size_t i = 0; i < points.size(); ++i) world[i] = toDevice.ToWorld(points[i]);
        double matrix[16];
        m_pDocument->m_entityMatrices.MatrixAt(slot, matrix);
        TransformPoints(matrix, world.data(), world.data(), static_cast<int>(world.size()));
        m_pView->WorldToClientArray(world.data(), client.data(), static_cast<int>(world.size()));
      } else {
        std::size_t at = 0;
        used = 0;
        // Each count is overwritten with the number of points kept, and the client points are
        // packed to match. With contours of 5 and 4 points where the first loses one, the second
        // is read from index 5 but written from index 4, and used ends at 8.
        for (int& n : counts) {
          const int contour = n;
          n = toDevice.ToClient(points.data() + at, contour, client.data() + used, dropRepeats);
          at += static_cast<std::size_t>(contour);
          used += static_cast<std::size_t>(n);
        }
      }
      platform::IntPoint* const drawn = client.data();
      if (!dc->IsPrinting()) {
        for (std::size_t i = 0; i < used; ++i) {
          drawn[i].x = std::clamp(drawn[i].x, -kScreenCoordLimit, kScreenCoordLimit);
          drawn[i].y = std::clamp(drawn[i].y, -kScreenCoordLimit, kScreenCoordLimit);
        }
      }
      auto paint = [&](platform::DeviceContext* target, const platform::IntPoint* pts) {
        platform::DCStateGuard guard(target);
        guard.SelectPen(platform::NullPen());
        // Several contours go out in one call so that inner ones can leave holes; painted one by
        // one, the inside of an O would be filled.
        if (counts.size() == 1) {
          target->Polygon(pts, counts[0]);
        } else {
          target->PolyPolygon(pts, counts.data(), static_cast<int>(counts.size()));
        }
      };
      paint(dc, drawn);
      const EntityDrawState* state = DrawState();
      // A back buffer that is itself the target is skipped, or the glyph would be painted twice.
      // With origin (100, 50), client point (500, 300) lands at (400, 250) in the buffer.
      if (state && state->backBufferDC && state->backBufferDC != dc) {
        std::vector<platform::IntPoint> shifted(drawn, drawn + used);
        for (platform::IntPoint& c : shifted) {
          c.x -= state->originX;
          c.y -= state->originY;
        }
        paint(state->backBufferDC, shifted.data());
      }
    }
  }
  walk.ForgetContours();
}

// box is in device points: box[0] to box[3] runs along the base line and box[0] to box[1] gives
// the height. It must hold five points, as the small-text branch reads them all.
void CHVText::DrawScreenText(platform::DeviceContext* dc, PointRecord* box, int count, std::int32_t colour,
                             int alignment) {
  (void)count;
  (void)colour;  // the text colour is the device context's
  if (!dc || !box || m_text.empty()) return;
  const double bytes = static_cast<double>(m_text.size());
  const double hPix = Distance2D(box[0], box[1]);
  const double wPix = Distance2D(box[0], box[3]);
  platform::FontDesc font;
  font.faceName = m_logFont.faceName;
  font.weight = m_logFont.weight;
  font.italic = m_italic != 0;
  // Angles go to the font in tenths of a degree: 0.5 radians becomes 286.
  font.escapement = font.orientation = SaturatingLong(m_angle * 1800.0 / kPiValue);
  font.height = -SaturatingLong(hPix * kCellPerBoxHeight + 0.5);
  font.width = SaturatingLong(wPix / bytes);
  const bool tooSmall = std::abs(static_cast<double>(font.height)) < 3.0 || (font.width < 2 && m_xScale > 0.0);
  if (tooSmall) {
    if (!m_pView) return;
    PointRecord world[5];
    // DrawWorldPolyline projects its points itself, so the device box is first turned back into
    // the world.
    m_pView->ViewToWorldArray(box, world, 5);
    DrawWorldPolyline(dc, world, 5);
    return;
  }
  double ax = box[0].x, ay = box[0].y;
  if (alignment == 1) {
    ax = (box[0].x + box[3].x) / 2;
    ay = (box[0].y + box[3].y) / 2;
  } else if (alignment == 2) {
    ax = box[3].x;
    ay = box[3].y;
  }
  platform::FontScope selected(dc, font);
  const bool trueType = dc->SelectedFontIsTrueType();
  if (m_xScale > 0.0) {
    // The first width was a guess per byte; it is now corrected by the width really measured. For
    // 10 bytes in 120 pixels the guess is 12, and a measured 150 makes it 12 * 120 / 150 = 9.6,
    // cut to 9. An extent below one pixel is replaced by an estimate, so the division holds.
    double cx = dc->GetTextExtent(m_text).x;
    if (cx < 1.0) cx = bytes * SaturatingLong(hPix + 0.5);
    font.width = SaturatingLong(wPix / bytes * wPix / cx);
    dc->SelectFont(font);
  }
  int align = alignment;
  if (!trueType) {
    const double ca = std::cos(m_angle), sa = std::sin(m_angle);
    // The width is measured with the unrotated font and the start point moved back along the base
    // line by half or all of it; y grows downward, hence the plus sign. align then becomes 0, or
    // the device would shift the text a second time.
    if (alignment == 1 || alignment == 2) {
      platform::FontDesc flat = font;
      flat.escapement = flat.orientation = 0;
      dc->SelectFont(flat);
      const double cx = dc->GetTextExtent(m_text).x;
      dc->SelectFont(font);
      if (cx > 0.0) {
        if (alignment == 1) {
          ax -= ca * cx / 2;
          ay += sa * cx / 2;
        } else {
          ax = box[3].x - ca * cx;
          ay = box[3].y + sa * cx;
        }
        align = 0;
      }
    }
    // These fonts are placed by the top of the cell, so the point climbs from the base line,
    // square to the text. At angle 0 and height 20, y drops by about 18.
    const double rise = std::abs(static_cast<double>(font.height)) * kTopOfCell;
    ax -= sa * rise;
    ay -= ca * rise;
  }
  const std::int32_t x = SaturatingLong(ax + 0.5), y = SaturatingLong(ay + 0.5);
  const unsigned horizontal = align == 1 ? platform::kTaCenter : align == 2 ? platform::kTaRight : platform::kTaLeft;
  const unsigned textAlign = horizontal | (trueType ? platform::kTaBaseline : platform::kTaTop);
  auto output = [&](platform::DeviceContext* target, std::int32_t tx, std::int32_t ty) {
    platform::DCStateGuard guard(target);
    guard.SetBkMode(platform::kTransparent);
    const unsigned before = target->SetTextAlign(textAlign);
    target->TextOut(tx, ty, m_text);
    target->SetTextAlign(before);
  };
  output(dc, x, y);
  const EntityDrawState* state = DrawState();
  if (state && state->backBufferDC && state->backBufferDC != dc) {
    // Takes over the font finally selected in dc, so it must run while that selection still
    // stands.
    platform::FontScope intoBackBuffer(state->backBufferDC, dc->GetFont());
    output(state->backBufferDC, x - state->originX, y - state->originY);
  }
}
