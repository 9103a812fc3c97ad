// Text along an arc: each character placed at its own position on the arc,
// turned to the tangent there, and its outline walked like outline text.
#include <algorithm>
#include <cmath>

#include "app/halvapp.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"

namespace {
constexpr int kArcTextMaxPoints = 7;
}

int CHVText::DrawArcGlyphs(platform::DeviceContext* dc, PointRecord* points, int& count) {
  (void)dc;
  if (count < 3 || !points) return 0;
  const int n = std::min(count, kArcTextMaxPoints);
  // A half circle has its centre on the chord: its extents corners then give
  // the plane.
  if (!PolygonPlaneRotation(points, 3, &m_planeRotation, 1) &&
      (n <= 3 || !PolygonPlaneRotation(points, n, &m_planeRotation, 1))) {
    return 0;
  }
  // The stored points stay as they are: the walk works on a copy in the plane.
  PointRecord p[kArcTextMaxPoints] = {};
  std::copy(points, points + n, p);
  RotatePointsToPlane(p, n, m_planeRotation, -1, 0.0);
  const double depth = p[0].z;
  const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
  const double a1 = VectorAngle(p[1].x - p[0].x, p[1].y - p[0].y, nullptr);
  const double a2 = VectorAngle(p[2].x - p[0].x, p[2].y - p[0].y, nullptr);
  const double sweep = SweepAngle(a1, a2, nullptr);
  if (sweep == 0.0 || r <= 0.0) return 1;

  platform::GlyphFontSpec spec;
  spec.faceName = m_logFont.faceName;
  spec.height = -200;
  spec.weight = m_logFont.weight;
  spec.italic = m_logFont.italic != 0;
  spec.substitute = m_substitute;
  const platform::GlyphFont glyphFont = m_faces.CreateFont(spec);
  if (!glyphFont.IsValid()) return 0;

  const Measure measure = MeasureText(glyphFont);
  if (measure.totalAdvance <= 0.0) return 1;
  const bool reversed = m_header.lineType == 100;
  platform::GlyphMatrix metricsMatrix;
  if (reversed) metricsMatrix.m11 = -1.0;
  const double scale = std::fabs(r * sweep) / measure.totalAdvance;
  double verticalScale = static_cast<double>(m_header.lineScale);
  if (m_storeMode != 0 && m_vectorForm == 0 && HalvApp()) verticalScale = HalvApp()->m_dDefTextVScale;
  const double yScale = scale * verticalScale;

  GlyphWalk walk;
  walk.depth = depth;
  walk.create = m_vectorForm && m_storeMode;
  walk.steps = walk.create ? 3 : 6;
  const bool clockwise = std::fabs(p[3].x - p[2].x) < 0.001 && std::fabs(p[3].y - p[2].y) < 0.001 && n > 3;
  double a = clockwise ? a2 : a1;
  const double sign = clockwise ? -1.0 : 1.0;
  const double cx = p[0].x, cy = p[0].y;
  double baseX = 0.0, baseY = 0.0;
  walk.map = [&](const platform::GlyphPoint& g) { return platform::GlyphPoint{baseX + g.x, baseY + g.y}; };

  for (std::uint32_t code : CharacterCodes(m_text)) {
    const std::optional<platform::GlyphMetrics> metrics = glyphFont.Metrics(code, metricsMatrix);
    if (!metrics) continue;
    const double inc = metrics->advanceX;
    const double da = sign * std::fabs(inc * sweep / measure.totalAdvance / 2);
    const double ax = cx + r * std::cos(a), ay = cy + r * std::sin(a);
    a += da;
    const double mx = cx + r * std::cos(a), my = cy + r * std::sin(a);
    a += da;
    // The glyph's left end: half its advance back from the arc point M,
    // along the tangent there, on the side the text comes from.
    double lx = 0.0, ly = 0.0;
    OffsetPointFromLine(cx, cy, mx, my, mx, my, ax, ay, std::fabs(inc * scale / 2), &lx, &ly);
    const double theta = VectorAngle(mx - lx, my - ly, nullptr);
    const double ct = std::cos(theta), st = std::sin(theta);
    platform::GlyphMatrix glyphMatrix{scale * ct, scale * st, -yScale * st, yScale * ct};
    baseX = lx;
    baseY = ly;
    if (reversed) {
      // Mirrored: the glyph runs back from its right end.
      glyphMatrix.m11 = -glyphMatrix.m11;
      glyphMatrix.m12 = -glyphMatrix.m12;
      baseX += std::fabs(inc * scale) * ct;
      baseY += std::fabs(inc * scale) * st;
    }
    const std::optional<platform::GlyphOutline> outline = glyphFont.Outline(code, glyphMatrix);
    if (!outline) continue;
    if (!WalkOutline(walk, *outline) || !FlushPolyline(walk)) break;
  }
  return 1;
}
