// Text along an arc: each character placed at its own position on the arc,
// turned to the tangent there, and its outline walked like outline text;
// the seven-point definition, its creation, the dragging of its points and
// the feedback band.
#include <algorithm>
#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"

namespace {

constexpr int kArcTextMaxPoints = 7;
constexpr int kArcTextDefinitionPoints = 4;
// Points of the definition: centre, start, end, direction mark, the band's
// lower and upper corners, the side handle.
constexpr int kCentre = 0, kStart = 1, kEnd = 2, kDirection = 3, kBandLow = 4, kBandHigh = 5, kHandle = 6;
// A dragged point is found within this of the old position on each axis.
constexpr double kGrabReach = 0.5;
// The direction mark lies on the end (a clockwise text) within this.
constexpr double kDirectionReach = 0.001;
constexpr double kPreviewDirectionReach = 0.0001;
// The step of the arcs whose extents are measured (2 pi / 190).
constexpr double kExtentsArcStep = 0.03306939635357684;
constexpr double kFullTurn = 6.2831853071796;
// The feedback arcs: steps per half turn.
constexpr int kPreviewArcSteps = 18;
// The centre is dragged along the chord's bisector, this long.
constexpr double kBisectorLength = 10000.0;

bool SameXY(const PointRecord& a, const PointRecord& b, double reach) {
  return std::fabs(a.x - b.x) < reach && std::fabs(a.y - b.y) < reach;
}

double AngleAbout(const PointRecord& centre, const PointRecord& p) {
  return VectorAngle(p.x - centre.x, p.y - centre.y, nullptr);
}

// The plane of an arc definition: of its first three points, or of all of
// them when the centre lies on the chord (a half circle).
bool ArcPlane(const PointRecord* points, int count, PlaneRotation* rotation) {
  if (PolygonPlaneRotation(points, 3, rotation, 1)) return true;
  return count > 3 && PolygonPlaneRotation(points, count, rotation, 1);
}

// Smallest and largest x and y of the counter-clockwise arc of the radius
// about the centre from angle a1 to angle a2 (plane frame).
void WidenByArc(double cx, double cy, double radius, double a1, double a2, double* lo, double* hi) {
  if (!(radius > 0.0)) return;
  if (a2 <= a1) a2 += kFullTurn;
  auto widen = [&](double t) {
    const double x = cx + radius * std::cos(t), y = cy + radius * std::sin(t);
    lo[0] = std::min(lo[0], x);
    lo[1] = std::min(lo[1], y);
    hi[0] = std::max(hi[0], x);
    hi[1] = std::max(hi[1], y);
  };
  // Counted steps: an angle of any size still ends the loop (added steps
  // stop moving an angle far beyond a turn). More than a turn adds nothing.
  const double sweep = std::min(a2 - a1, kFullTurn);
  if (!(sweep > 0.0)) {
    widen(a2);
    return;
  }
  const int steps = static_cast<int>(std::ceil(sweep / kExtentsArcStep));
  for (int i = 0; i < steps; ++i) widen(a1 + kExtentsArcStep * i);
  widen(a2);
}

// The application's vertical text scale set for a scope.
class VerticalScaleScope {
 public:
  explicit VerticalScaleScope(double scale) : app_(HalvApp()) {
    if (app_) {
      saved_ = app_->m_dDefTextVScale;
      app_->m_dDefTextVScale = scale;
    }
  }
  ~VerticalScaleScope() {
    if (app_) app_->m_dDefTextVScale = saved_;
  }
  VerticalScaleScope(const VerticalScaleScope&) = delete;
  VerticalScaleScope& operator=(const VerticalScaleScope&) = delete;

 private:
  CHALVApp* app_;
  double saved_ = 1.0;
};

// The side handle: halfway to the centre for a counter-clockwise text, half
// a radius outside for a clockwise one (plane frame).
void PlaceSideHandle(PointRecord* p, bool clockwise) {
  const double side = clockwise ? 0.5 : -0.5;
  p[kHandle] = p[kStart];
  p[kHandle].x = p[kStart].x + (p[kStart].x - p[kCentre].x) * side;
  p[kHandle].y = p[kStart].y + (p[kStart].y - p[kCentre].y) * side;
}

double VerticalTextScale() { return HalvApp() ? HalvApp()->m_dDefTextVScale : 1.0; }

}  // namespace

bool CHVText::DefineArcFromEntered(PointRecord* points, int& count) {
  const PointRecord first = points[0];
  int n = 3;
  if (!DefineCircle3Point(kCmdArc3Point, points, n)) return false;
  points[kDirection] = first;
  count = kArcTextDefinitionPoints;
  return true;
}

void CHVText::LayoutArcText(platform::DeviceContext* dc, PointRecord* points, int& count) {
  (void)dc;
  if (!points || count < 3) return;
  PointRecord p[kArcTextMaxPoints] = {};
  int n = std::min(count, kArcTextMaxPoints);
  std::copy(points, points + n, p);
  // The plane of the entered points (a half circle's definition has its
  // centre on the chord and spans none).
  PlaneRotation rotation{};
  if (!ArcPlane(p, n, &rotation)) return;
  if (n == 3 && !DefineArcFromEntered(p, n)) return;
  RotatePointsToPlane(p, n, rotation, -1, 0.0);
  const double depth = p[kCentre].z;
  const PointRecord& c = p[kCentre];
  const double r = std::hypot(p[kStart].x - c.x, p[kStart].y - c.y);
  const double a1 = AngleAbout(c, p[kStart]), a2 = AngleAbout(c, p[kEnd]);
  // Collinear points and a zero sweep give no arc: the caller's points
  // stay as they were.
  if (!(r > 0.0) || SweepAngle(a1, a2, nullptr) == 0.0) return;
  const double sweep = SweepAngle(a1, a2, nullptr);
  const bool clockwise = SameXY(p[kDirection], p[kEnd], kDirectionReach);
  if (n < kArcTextMaxPoints) {
    PlaceSideHandle(p, clockwise);
    n = kArcTextMaxPoints;
  }
  const double band = 2.0 * sweep * r / static_cast<double>(std::max<std::size_t>(m_text.size(), 1));
  double lo[2] = {1e20, 1e20}, hi[2] = {-1e20, -1e20};
  WidenByArc(c.x, c.y, r, a1, a2, lo, hi);
  WidenByArc(c.x, c.y, clockwise ? r + band : r - band, a1, a2, lo, hi);
  // Glyphs stand on the arc's tangents: the first and last overhang its ends,
  // and descenders its circle, by up to a character's length.
  for (int axis = 0; axis < 2; ++axis) {
    lo[axis] -= band / 2;
    hi[axis] += band / 2;
  }
  p[kBandLow].x = lo[0];
  p[kBandLow].y = lo[1];
  p[kBandHigh].x = hi[0];
  p[kBandHigh].y = hi[1];
  for (int i = 0; i < n; ++i) {
    p[i].z = depth;
    RotatePointFromPlane(&p[i], rotation);
  }
  std::copy(p, p + n, points);
  count = n;
}

int CHVText::CreateArcText(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (m_text.empty() || count != 3 || !points || !m_pDocument) return 0;
  ParseFontSpec(-250);
  m_storeMode = 1;
  LayoutArcText(dc, points, count);
  if (count != kArcTextMaxPoints) return 0;  // no arc through the points: nothing is stored
  if (!m_vectorForm || (m_header.group & 0x3FFF) != 0) {
    m_header.entityType = kEntTextArc;
    m_header.lineScale = static_cast<float>(VerticalTextScale());
    AppendFontSuffix();
    std::vector<char> text(m_fullText.begin(), m_fullText.end());
    text.push_back('\0');
    return m_pDocument->AppendEntityWithPoints(m_header, text.data(), points, count, 0, 1) ? 1 : 0;
  }
  const int id = m_pDocument->GetFreeGroupId();
  m_header.group = static_cast<std::int16_t>((m_header.group & ~0x3FFF) | (id & 0x3FFF));
  if (id != 0) m_pDocument->UseGroupId(id);
  return DrawArcGlyphs(dc, points, count);
}

int CHVText::MoveArcTextPoint(platform::DeviceContext* dc, PointRecord* points, const PointRecord& oldPoint,
                              const PointRecord& newPoint, int preview) {
  if (!points) return 0;
  int index = 0;
  for (int i = 0; i < kArcTextMaxPoints; ++i) {
    const PointRecord& q = points[i];
    if (std::fabs(q.x - oldPoint.x) <= kGrabReach && std::fabs(q.y - oldPoint.y) <= kGrabReach &&
        std::fabs(q.z - oldPoint.z) <= kGrabReach) {
      index = i;
      break;
    }
  }
  if (index > kEnd) return 0;
  PlaneRotation rotation{};
  if (!ArcPlane(points, kArcTextMaxPoints, &rotation)) return 0;
  PointRecord p[kArcTextMaxPoints];
  std::copy(points, points + kArcTextMaxPoints, p);
  RotatePointsToPlane(p, kArcTextMaxPoints, rotation, -1, 0.0);
  const double depth = p[kCentre].z;
  PointRecord to = newPoint;
  RotatePointToPlane(&to, rotation);
  to.z = depth;
  const bool followsStart = SameXY(p[kDirection], p[kStart], kPreviewDirectionReach);
  PointRecord& c = p[kCentre];
  if (index == kCentre) {
    const double mx = (p[kStart].x + p[kEnd].x) / 2, my = (p[kStart].y + p[kEnd].y) / 2;
    const double dx = p[kEnd].x - p[kStart].x, dy = p[kEnd].y - p[kStart].y;
    const double d = std::hypot(dx, dy);
    if (!(d > 0.0)) return 0;
    double ux = -dy / d, uy = dx / d;
    if ((to.x - mx) * ux + (to.y - my) * uy < 0.0) {
      ux = -ux;
      uy = -uy;
    }
    ProjectPointOnSegment2D(mx, my, mx + ux * kBisectorLength, my + uy * kBisectorLength, to.x, to.y, &c.x, &c.y);
  } else {
    const double r = std::hypot(p[kStart].x - c.x, p[kStart].y - c.y);
    if (!(r > 0.0)) return 0;
    const double k = std::hypot(to.x - c.x, to.y - c.y) / r;
    PointRecord& other = index == kStart ? p[kEnd] : p[kStart];
    other.x = c.x + (other.x - c.x) * k;
    other.y = c.y + (other.y - c.y) * k;
    p[index].x = to.x;
    p[index].y = to.y;
  }
  p[kDirection] = followsStart ? p[kStart] : p[kEnd];
  PlaceSideHandle(p, !followsStart);
  for (PointRecord& q : p) {
    q.z = depth;
    RotatePointFromPlane(&q, rotation);
  }
  std::copy(p, p + kArcTextMaxPoints, points);
  const VerticalScaleScope scale(static_cast<double>(m_header.lineScale));
  // All seven points go on, so that a half circle still spans its plane
  // (its band corners lie off the chord); the handle is placed anew.
  int n = kArcTextMaxPoints;
  if (!preview) {
    m_storeMode = 1;
    LayoutArcText(dc, points, n);
    m_storeMode = 0;
  } else {
    DrawArcTextPreview(dc, points, n);
  }
  return 1;
}

void CHVText::DrawArcTextPreview(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (!dc || !m_pView || !points || count < 3) return;
  // The running command's text; a point drag has none and measures the
  // text being moved.
  std::string text = m_previewText;
  if (text.empty() && m_pDocument) m_pDocument->GetCommandText(text);
  const std::string own = m_text;
  if (!text.empty()) {
    m_text = text.substr(0, kTextMax - 1);
    ParseFontSpec(-250);
  }
  const std::string measured = m_text;
  m_text = own;
  if (measured.empty()) return;

  PointRecord q[kArcTextMaxPoints];
  int n = std::min(count, kArcTextMaxPoints);
  std::copy(points, points + n, q);
  // The plane before the definition: a half circle's spans none.
  PlaneRotation rotation{};
  if (!ArcPlane(q, n, &rotation)) return;
  if (n == 3 && !DefineArcFromEntered(q, n)) return;
  PointRecord direction = q[kDirection];
  const PointRecord centre = q[kCentre];
  const double r = std::sqrt((q[kStart].x - centre.x) * (q[kStart].x - centre.x) +
                             (q[kStart].y - centre.y) * (q[kStart].y - centre.y) +
                             (q[kStart].z - centre.z) * (q[kStart].z - centre.z));
  if (!(r > 0.0)) return;
  PointRecord inPlane[3] = {q[0], q[1], q[2]};
  RotatePointsToPlane(inPlane, 3, rotation, -1, 0.0);
  RotatePointToPlane(&direction, rotation);
  const double sweep = SweepAngle(AngleAbout(inPlane[0], inPlane[1]), AngleAbout(inPlane[0], inPlane[2]), nullptr);
  if (sweep == 0.0) return;
  const bool clockwise = SameXY(direction, inPlane[kEnd], kPreviewDirectionReach);

  // The band is as thick as the glyphs are tall.
  platform::GlyphFontSpec spec;
  spec.faceName = m_logFont.faceName;
  spec.height = -250;
  spec.weight = m_logFont.weight;
  spec.italic = m_italic != 0;
  spec.substitute = m_substitute;
  const platform::GlyphFont font = m_faces.CreateFont(spec);
  const std::string kept = m_text;
  m_text = measured;
  const Measure m = MeasureText(font);
  m_text = kept;
  if (!(m.totalAdvance > 0.0)) return;
  const double t = m.capitalH * r * sweep / m.totalAdvance * VerticalTextScale();
  if (!clockwise && t >= r) return;
  const double k = (clockwise ? t : -t) / r;
  auto along = [&](const PointRecord& p) {
    PointRecord s = p;
    s.x += (p.x - centre.x) * k;
    s.y += (p.y - centre.y) * k;
    s.z += (p.z - centre.z) * k;
    return s;
  };
  const PointRecord s1 = along(q[kStart]), s2 = along(q[kEnd]);
  PointRecord segment[2] = {q[kStart], s1};
  DrawPolyline(dc, m_pView, segment, 2, 0);
  segment[0] = q[kEnd];
  segment[1] = s2;
  DrawPolyline(dc, m_pView, segment, 2, 0);
  PointWorkBuffer arc;
  if (!arc.IsValid()) return;
  const PointRecord arcs[2][2] = {{q[kStart], q[kEnd]}, {s1, s2}};
  for (const auto& ends : arcs) {
    arc[0] = centre;
    arc[1] = ends[0];
    arc[2] = ends[1];
    int steps = 3;
    ExpandArc(arc.data(), steps, kPreviewArcSteps);
    DrawPolyline(dc, m_pView, arc.data(), steps, 0);
  }
}

int CHVText::DrawArcGlyphs(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 3 || !points) return 0;
  const int n = std::min(count, kArcTextMaxPoints);
  if (!ArcPlane(points, n, &m_planeRotation)) return 0;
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

  GlyphWalk& walk = BeginWalk();
  walk.depth = depth;
  walk.create = m_vectorForm && m_storeMode;
  walk.draw = m_drawMode && dc;
  walk.dc = dc;
  const bool printing = dc && dc->IsPrinting();
  walk.steps = printing ? 12 : walk.create ? 3 : 6;
  const bool fillText = m_pDocument && m_pDocument->m_bFillText;
  const bool fill = printing ? fillText : (fillText || yScale > 100.0);
  const bool clockwise = std::fabs(p[3].x - p[2].x) < 0.001 && std::fabs(p[3].y - p[2].y) < 0.001 && n > 3;
  double a = clockwise ? a2 : a1;
  const double sign = clockwise ? -1.0 : 1.0;
  const double cx = p[0].x, cy = p[0].y;
  // The glyphs come turned and scaled: the walk only moves them to the arc.
  double& baseX = walk.map.penX;
  double& baseY = walk.map.penY;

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
    if (walk.draw && !walk.create) PaintContours(dc, walk, fill);
  }
  return 1;
}
