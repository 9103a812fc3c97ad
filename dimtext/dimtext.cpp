// Dimension text drawn from the outlines of the dimension font, laid into
// the text box that a renderer computed, so that it scales, turns and tilts
// with the dimension in every view.
#include <algorithm>
#include <cmath>
#include <vector>

#include "dimtext/dimglyphs.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/draw/glyphoutline.h"
#include "view/draw/clip.h"
#include "view/halvview.h"

namespace {

constexpr double kTinyText = 2.0;       // view units: drawn as its box
constexpr double kLargestFilled = 1500; // view units: taller text is drawn unfilled
constexpr int kClientLimit = 32700;

// Measures in the view's own x and y, so a text seen edge-on counts as small however large it is
// in the world.
double ViewDistance(const CHALVView& view, const PointRecord& a, const PointRecord& b) {
  PointRecord va{}, vb{};
  view.WorldToView(a, va);
  view.WorldToView(b, vb);
  return std::hypot(va.x - vb.x, va.y - vb.y);
}

// Meant for points already turned into the text plane, where z is the same for all and can be
// ignored.
double PlaneDistance(const PointRecord& a, const PointRecord& b) {
  return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

// Box holds the corners in the order base left, base right, top right, top left. The glyphs are
// stretched to fill it, independently in width and height, so the caller's box alone decides the
// size of the text.
void CHVDim::DrawTextOutlines(platform::DeviceContext* dc, PointRecord* box, int count, const std::string& text,
                              PlaneRotation rotation) {
  if (!dc || !m_pView || count < 4 || text.empty()) return;
  const double h = ViewDistance(*m_pView, box[0], box[3]);
  const std::vector<std::uint32_t> codes = TextCodes(text);
  const double w = ViewDistance(*m_pView, box[0], box[1]) / static_cast<double>(codes.size());
  // Both the height and the average character width must be tiny; a long flat text still gets its
  // outlines.
  if (h <= kTinyText && w <= kTinyText) {
    PointRecord frame[5] = {box[0], box[1], box[2], box[3], box[0]};
    DrawPolyline(dc, m_pView, frame, 5, 0);
    return;
  }
  const platform::GlyphFont* font = Font();
  if (!font) return;
  PointRecord plane[4] = {box[0], box[1], box[2], box[3]};
  RotatePointsToPlane(plane, 4, rotation, 1, 0.0);
  const double depth = plane[0].z;
  const double width = PlaneDistance(plane[0], plane[1]);
  const double height = PlaneDistance(plane[0], plane[3]);
  if (width <= 0.0 || height <= 0.0) return;
  // Cosine and sine of the baseline direction within the plane, used to turn the glyph points and
  // to move the pen.
  const double c = (plane[1].x - plane[0].x) / width;
  const double s = (plane[1].y - plane[0].y) / width;
  double advances = 0.0;
  for (std::uint32_t ch : codes) {
    if (const dimglyphs::Glyph* g = dimglyphs::GlyphOf(font, ch)) advances += g->advance;
  }
  const dimglyphs::Glyph* reference = dimglyphs::GlyphOf(font, 'H');
  if (advances <= 0.0 || !reference || reference->blackBoxY <= 0.0) return;
  // The width is shared out over the advances and the height is matched to the black box of 'H'.
  // Advances of 500 in a width of 20 give sx 0.04; an 'H' of 180 in a height of 9 gives sy 0.05.
  const double sx = width / advances;
  const double sy = height / reference->blackBoxY;
  const bool fill = m_pDoc && m_pDoc->m_bFillText && h < kLargestFilled;

  double ox = plane[0].x;
  double oy = plane[0].y;
  for (std::uint32_t ch : codes) {
    const dimglyphs::Glyph* glyph = dimglyphs::GlyphOf(font, ch);
    if (!glyph || !glyph->hasOutline) break;
    std::vector<platform::IntPoint> client;
    std::vector<int> counts;
    for (const auto& contour : glyph->contours) {
      std::vector<PointRecord> world;
      world.reserve(contour.size());
      for (const platform::GlyphPoint& g : contour) {
        PointRecord p{};
        p.x = ox + c * g.x * sx - s * g.y * sy;
        p.y = oy + s * g.x * sx + c * g.y * sy;
        p.z = depth;
        RotatePointFromPlane(&p, rotation);
        world.push_back(p);
      }
      // A skipped contour adds neither points nor a count, which keeps the two lists in step.
      if (world.size() < 2) continue;
      if (!fill) {
        DrawPolyline(dc, m_pView, world.data(), static_cast<int>(world.size()), 0);
        continue;
      }
      for (const PointRecord& p : world) {
        platform::IntPoint q{};
        m_pView->WorldToClient(p, q);
        // Under strong zoom the corners can lie far outside the window, so they are held within
        // the signed 16-bit range.
        q.x = std::clamp(q.x, -kClientLimit, kClientLimit);
        q.y = std::clamp(q.y, -kClientLimit, kClientLimit);
        client.push_back(q);
      }
      counts.push_back(static_cast<int>(world.size()));
    }
    if (fill && counts.size() == 1) dc->Polygon(client.data(), counts[0]);
    // The contours of a glyph go out in one call so that the fill rule can leave inner ones, as in
    // an 'O', open.
    if (fill && counts.size() > 1) dc->PolyPolygon(client.data(), counts.data(), static_cast<int>(counts.size()));
    ox += c * glyph->advance * sx;
    oy += s * glyph->advance * sx;
  }
}
