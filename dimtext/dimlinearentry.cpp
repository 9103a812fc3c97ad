// Linear dimensions while their points are entered: the preview of every
// alignment mode, the twelve defining points the same routines compute, the
// settings string and the new entity.
#include <algorithm>
#include <cmath>
#include <functional>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"
#include "view/halvview.h"

namespace {

constexpr int kLinearPoints = 12;
constexpr double kMinAxisDifference = 0.0001;
constexpr double kGeneratedOffset = 10.0;  // view units of a made-up text location

struct Vec2 {
  double x = 0.0;
  double y = 0.0;
};

double Dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Moves in x and y only; z, the depth in the routine's frame, stays.
PointRecord Moved(const PointRecord& p, Vec2 v, double k) {
  PointRecord r = p;
  r.x += v.x * k;
  r.y += v.y * k;
  return r;
}

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// The coordinate k (0 x, 1 y, 2 z) of a point.
double& Axis(PointRecord& p, int k) { return k == 0 ? p.x : k == 1 ? p.y : p.z; }

// The frame of the Z-axis routine: first axis world z, second world y,
// depth world x. The same exchange carries points both ways.
void ExchangeXZ(PointRecord* p, int n) {
  for (int i = 0; i < n; ++i) std::swap(p[i].x, p[i].z);
}

}  // namespace

// ---- Settings for the encoders ---------------------------------------------------

std::string CHVDim::PreviewValueText(const std::string& value, std::string* stacked) const {
  const DimSettingValues v = SettingValues();
  std::string text = v.prefix + value + v.suffix;
  if (stacked) stacked->clear();
  if (m_nToleranceType == 1) {
    text += ' ';
    // The sign is added only when the field does not already begin with it. The comparison stops
    // at the end of a short field, so an empty tolerance does no harm.
    text += v.tolerance.compare(0, m_szPlusMinus.size(), m_szPlusMinus) == 0 ? v.tolerance
                                                                             : m_szPlusMinus + v.tolerance;
  } else if (m_nToleranceType == 2) {
    text += ' ';
    auto signed_ = [](const std::string& t, char sign) {
      // A field without a sign gets one: "0.2" becomes "+0.2", while "-0.1" stays as entered. An
      // empty field becomes the sign alone.
      return (!t.empty() && (t[0] == '+' || t[0] == '-')) ? t : std::string(1, sign) + t;
    };
    const std::string upper = signed_(v.upper, '+');
    const std::string lower = signed_(v.lower, '-');
    // The field with more characters stands for the width of the pair, and equal lengths take the
    // lower one. It is handed back apart from the text because it is measured at the smaller
    // tolerance height.
    if (stacked) *stacked = v.upper.size() > v.lower.size() ? upper : lower;
  }
  return text;
}

DimSettingValues CHVDim::SettingValues() const {
  DimSettingValues v;
  v.precision = m_nPrecision;
  v.arrowType = m_nArrowType;
  v.format = m_nTextFormat;
  v.location = m_nTextLocation;
  v.orientation = m_nTextOrientation;
  v.linePosition = m_nDimLinePosition;
  v.textPosition = m_nTextPosition;
  v.link = m_nDimLink;
  v.toleranceType = m_nToleranceType;
  v.tolerance = StripDimFieldControls(m_strTolerance);
  v.upper = StripDimFieldControls(m_strToleranceUpper);
  v.lower = StripDimFieldControls(m_strToleranceLower);
  if (const CHALVApp* app = HalvApp()) {
    const DimCurrentValues& cur = app->m_dimCurrent;
    auto choice = [](const auto& list, int index) {
      // Index 0 means no prefix or suffix, so the list's first entry is never taken; an index past
      // the end gives an empty string too.
      return (index > 0 && index < static_cast<int>(list.size())) ? StripDimFieldControls(list[index]) : std::string();
    };
    v.prefix = choice(cur.m_strPrefixList, m_nPrefixIndex);
    v.suffix = choice(cur.m_strSuffixList, m_nSuffixIndex);
  }
  v.alignment = m_nTextAlignment;
  v.extensionType = m_nExtensionType;
  v.gap = m_dExtensionGap;
  v.toleranceSize = m_dToleranceSize;
  return v;
}

// ---- The routines ----------------------------------------------------------------

// points f[0..2] in the routine's frame (e0, e1 as entered, e2); axis: the
// measuring axis of the frame (0 or 1), or -1 along e0 -> e1; project: the
// second point is carried onto the measuring line through e0.
int CHVDim::LinearInFrame(platform::DeviceContext* dc, PointRecord* f, int axis, bool project, int draw,
                          const std::function<void(PointRecord*, int)>& toWorld, PointRecord* out) {
  const double h = m_dTextHeight;
  const PointRecord e0 = f[0];
  const PointRecord e1 = f[1];
  PointRecord e2 = f[2];
  Vec2 u{1.0, 0.0};
  if (axis == 1) u = {0.0, 1.0};
  if (axis < 0) {
    const double l = std::hypot(e1.x - e0.x, e1.y - e0.y);
    // Coinciding points give no direction to measure along.
    if (l <= 0.0) return 0;
    u = {(e1.x - e0.x) / l, (e1.y - e0.y) / l};
  }
  // The normal to the left of the measuring direction: u = (1, 0) gives (0, 1). Offsets along it
  // are signed, so both sides of the points work alike.
  const Vec2 nu{-u.y, u.x};
  const Vec2 d01{e1.x - e0.x, e1.y - e0.y};
  // From (0, 0) to (30, 40) the x axis gives 30, the y axis 40 and the free direction 50.
  const double length = axis < 0 ? std::hypot(d01.x, d01.y) : std::fabs(Dot(d01, u));

  std::string value;
  FormatLength(length / (m_pDoc ? m_pDoc->m_dDrawingUnit : 1.0), m_nTextFormat, m_nPrecision, value);
  std::string stacked;
  const std::string text = PreviewValueText(value, &stacked);
  const double w = MeasureText(text, h);
  const double t = stacked.empty() ? 0.0 : MeasureText(stacked, h * m_dToleranceSize);

  // Fixed-length extension lines keep the dimension line at least gap plus
  // length away from what they start at.
  auto across = [&](const PointRecord& from) { return Dot({e2.x - from.x, e2.y - from.y}, nu); };
  if (m_nExtensionType == 2) {
    if ((m_wStateFlags & 3) == 3) {
      // With both extension lines suppressed there is no fixed length to keep. The change stays in
      // the member, so it also reaches the settings string through SettingValues.
      m_nExtensionType = 1;
    } else {
      const double m = (m_dExtensionGap + m_dExtensionLength) * h;
      auto keepAway = [&](const PointRecord& from) {
        const double s = across(from);
        // The side is kept: with m = 10, an offset of -4 is moved by -6 to -10. An offset of 0
        // goes to the positive side.
        if (std::fabs(s) < m) e2 = Moved(e2, nu, (s < 0.0 ? -m : m) - s);
      };
      if (!project && axis >= 0) keepAway(e1);
      // Checked last, so the distance from e0 holds even after e1 has moved the location.
      keepAway(e0);
    }
  }
  // Taken after the moves above, since they may have changed e2.
  const double offset = std::fabs(across(e0));

  PointRecord p[kLinearPoints];
  PointRecord ends[2] = {Moved(e0, nu, across(e0)), Moved(e1, nu, across(e1))};
  // The dimension line lies at the depth of the location, so an extension line from a point at
  // another depth slants.
  for (PointRecord& end : ends) end.z = e2.z;
  p[0] = e0;
  p[1] = e1;
  // Both extension lines start as single points. A line skipped in the loop below stays that way,
  // and drawing passes over it.
  p[2] = p[3] = p[6] = p[7] = ends[0];
  p[4] = p[5] = p[8] = p[9] = ends[1];
  for (int i = 0; i < 2; ++i) {
    const PointRecord& from = i == 0 ? e0 : e1;
    const PointRecord& to = ends[i];
    // An in-plane line runs from its own point; the others need an offset.
    const double own = (!project && axis >= 0) ? std::fabs(across(from)) : offset;
    // Flag bit 0 suppresses the first extension line and bit 1 the second.
    if (own <= 0.0 || (m_wStateFlags & (1u << i)) != 0) continue;
    const double dx = to.x - from.x, dy = to.y - from.y, dz = to.z - from.z;
    const double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (d <= 0.0) continue;
    double g = m_dExtensionGap * h;
    // A gap that reaches the dimension line leaves nothing to draw.
    if (g >= d) continue;
    // Fixed-length lines are measured back from the dimension line: distance 20, length 3 and
    // height 2 start at 14.
    if (m_nExtensionType != 1) g = d - m_dExtensionLength * h;
    const double over = m_dExtensionOvershoot * h;
    PointRecord& start = p[2 + 2 * i];
    PointRecord& end = p[3 + 2 * i];
    start = from;
    start.x += dx / d * g;
    start.y += dy / d * g;
    start.z += dz / d * g;
    // The overshoot follows the extension line's own direction, which need not be square to the
    // dimension line.
    end = to;
    end.x += dx / d * over;
    end.y += dy / d * over;
    end.z += dz / d * over;
  }
  // Points 6 and 7 now span the whole line, which is the state PlaceDimensionLine starts from; the
  // text points 10 and 11 have not been assigned yet.
  p[7] = ends[1];
  if (!PlaceDimensionLine(p, h, w + t)) return 0;
  // Flag bits 2 and 3 shrink a half to its head point. This comes after the placing, so the text
  // is placed as for the full line.
  if (m_wStateFlags & 4) p[6] = p[7];
  if (m_wStateFlags & 8) p[8] = p[9];

  if (draw) {
    if (!dc || !m_pView) return 1;
    for (int line : {2, 4}) {
      if (SameXYZ(p[line], p[line + 1])) continue;
      // A copy is carried to world coordinates, because DrawLineFrame below still needs the points
      // in the frame.
      PointRecord seg[2] = {p[line], p[line + 1]};
      toWorld(seg, 2);
      DrawPolyline(dc, m_pView, seg, 2, 0);
    }
    DrawLineFrame(dc, p, w, t, toWorld);
    return 1;
  }
  toWorld(p, kLinearPoints);
  // The output is the caller's own point array, which must hold twelve records although two or
  // three came in.
  std::copy(p, p + kLinearPoints, out);
  return 1;
}

int CHVDim::PreviewLinearAxis(platform::DeviceContext* dc, PointRecord* e, int count, int draw, int axis) {
  if (count < 2 || !e) return 0;
  if (m_pDoc && m_pDoc->m_wRunningCommand == kCmdDimLinear) {
    if (const CHALVApp* app = HalvApp()) m_nTextPosition = app->m_dimStyle.m_nDimTextPosition;
  }
  const int measured = axis;  // world axis
  // Points level on the measured axis would give a value of about 0, so nothing is made.
  if (std::fabs(Axis(e[1], measured) - Axis(e[0], measured)) < kMinAxisDifference) return 0;
  PointRecord f[3] = {e[0], e[1], e[1]};
  if (count >= 3) {
    f[2] = e[2];
  } else {
    // The projected second point: e0 with the measured coordinate of e1.
    f[2] = e[0];
    // For e0 = (0, 5) and e1 = (30, 20) measured in x the location becomes (30, 5), which puts the
    // line through e0 with no offset.
    Axis(f[2], measured) = Axis(e[1], measured);
  }
  if (axis == 2) ExchangeXZ(f, 3);
  // The measuring line runs through e0; the entered e1 keeps its own
  // extension line, which slants when e1 lies off the dimension's plane.
  return LinearInFrame(dc, f, axis == 1 ? 1 : 0, true, draw,
                       [axis](PointRecord* q, int n) {
                         if (axis == 2) ExchangeXZ(q, n);
                       },
                       e);
}

int CHVDim::PreviewLinearX(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  return PreviewLinearAxis(dc, e, count, draw, 0);
}

int CHVDim::PreviewLinearY(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  return PreviewLinearAxis(dc, e, count, draw, 1);
}

int CHVDim::PreviewLinearZ(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  return PreviewLinearAxis(dc, e, count, draw, 2);
}

int CHVDim::PreviewLinearInPlane(platform::DeviceContext* dc, PointRecord* e, int count, int draw, int axis) {
  if (count < 2 || !e || SameXYZ(e[0], e[1])) return 0;
  PointRecord f[3] = {e[0], e[1], e[1]};
  // A third point equal to the second, as before the cursor has moved, counts as not entered.
  const bool located = count >= 3 && !SameXYZ(e[2], e[1]);
  if (located) {
    f[2] = e[2];
  } else if (m_pView) {
    // A made-up location fixes the plane: up or to the right on the screen.
    PointRecord v0{}, v1{};
    m_pView->WorldToView(e[0], v0);
    m_pView->WorldToView(e[1], v1);
    // The shift goes across the larger screen extent, so the three points cannot fall on one line:
    // (0, 0) and (100, 20) give a location at (100, 30).
    if (std::fabs(v1.y - v0.y) <= std::fabs(v1.x - v0.x)) v1.y += kGeneratedOffset;
    else v1.x += kGeneratedOffset;
    m_pView->ViewPointToWorldAtDepth(v1, f[2]);
  }
  PlaneRotation rot{};
  // Three points on one line fix no plane, and no dimension is made.
  if (!PolygonPlaneRotation(f, 3, &rot, 1)) return 0;
  RotatePointsToPlane(f, 3, rot, -1, 0.0);
  // Without an entered location the offset is 0: the line lies on e0 -> e1.
  if (!located) f[2] = f[1];
  return LinearInFrame(dc, f, axis, false, draw,
                       [rot](PointRecord* q, int n) { RotatePointsFromPlane(q, n, rot, 1, 0.0); }, e);
}

int CHVDim::PreviewLinearFreeForm(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  return PreviewLinearInPlane(dc, e, count, draw, -1);
}

int CHVDim::PreviewLinearAlongX(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  return PreviewLinearInPlane(dc, e, count, draw, 0);
}

int CHVDim::PreviewLinearAlongY(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  return PreviewLinearInPlane(dc, e, count, draw, 1);
}

int CHVDim::PreviewLinearAutomatic(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  if (count < 2 || !e) return 0;
  // Writes a third record, so the array needs room for it even when two points are entered.
  if (count == 2) e[2] = e[1];
  bool inside[3];
  double extent[3];
  for (int k = 0; k < 3; ++k) {
    const double a = Axis(e[0], k), b = Axis(e[1], k), c = Axis(e[2], k);
    // An axis counts as inside when the location lies between the two points on it, ends included.
    // An axis on which all three agree has nothing to measure and does not count.
    inside[k] = c >= std::min(a, b) && c <= std::max(a, b) && !(a == b && b == c);
    extent[k] = std::fabs(b - a);
  }
  auto beats = [&](int a, int b) {
    // An inside axis beats an outside one; otherwise the larger extent wins. For (0, 0, 0) and
    // (40, 30, 0) a location at (20, 50, 0) is inside in x alone and measures x; at (50, 50, 0) no
    // axis is inside and x wins by 40 to 30.
    return (inside[a] && !inside[b]) || (!inside[b] && extent[a] > extent[b]) ||
           (inside[a] && inside[b] && extent[a] > extent[b]);
  };
  if (beats(0, 1) && beats(0, 2)) return PreviewLinearX(dc, e, 3, draw);
  if (beats(1, 0) && beats(1, 2)) return PreviewLinearY(dc, e, 3, draw);
  if (beats(2, 0) && beats(2, 1)) return PreviewLinearZ(dc, e, 3, draw);
  // Two leading axes with equal extents do not beat each other, so no dimension is made until the
  // location decides.
  return 0;
}

int CHVDim::PreviewLinear(platform::DeviceContext* dc, PointRecord* e, int count, int draw) {
  const bool series = m_wCommand == kCmdDimBaseline || m_wCommand == kCmdDimExtended;
  // These two commands take only the in-plane types along x and y; any other type makes nothing.
  if (series) {
    if (m_wAlignmentType == 10446) return PreviewLinearAlongX(dc, e, count, draw);
    if (m_wAlignmentType == 10448) return PreviewLinearAlongY(dc, e, count, draw);
    return 0;
  }
  switch (m_wAlignmentType) {
    case 10445: return PreviewLinearAutomatic(dc, e, count, draw);
    case 10494: return PreviewLinearFreeForm(dc, e, count, draw);
    case 10495: return PreviewLinearX(dc, e, count, draw);
    case 10496: return PreviewLinearY(dc, e, count, draw);
    case 10497: return PreviewLinearZ(dc, e, count, draw);
    default: return 0;  // no routine makes the defining points of another type
  }
}

int CHVDim::EncodeLinear(platform::DeviceContext* dc, PointRecord* e, int count, std::string& out) {
  // Run without drawing, this replaces the entered points by the twelve defining ones and settles
  // the members that SettingValues then reads.
  const int made = PreviewLinear(dc, e, count, 0);
  if (!made) return 0;
  DimSettingValues v = SettingValues();
  // RenderLinear reads this mode back to choose between the plane of all twelve points and that of
  // the line and text base.
  v.freeForm = m_wAlignmentType == 10494 && m_wCommand != kCmdDimBaseline && m_wCommand != kCmdDimExtended;
  out = EncodeLinearSettings(v, m_szPlusMinus);
  return made;
}

void CHVDim::CreateLinear(platform::DeviceContext* dc, PointRecord* e, int& count) {
  if (count < 2 || !m_pDoc) return;
  // Lets RenderLinear work without a device context when the pieces are added directly.
  m_nEmitEntities = 1;
  std::string encoded;
  if (!EncodeLinear(dc, e, count, encoded)) return;
  count = kLinearPoints;
  AddDimension(encoded, e, kLinearPoints, [this](PointRecord* p, int n) { RenderLinear(nullptr, p, n); });
}

int CHVDim::AddDimension(const std::string& encoded, PointRecord* points, int count,
                         const std::function<void(PointRecord*, int)>& render) {
  m_record.lineThickness = 0.0f;
  // A normal dimension becomes one entity with its settings as text; a static one is rendered at
  // once into separate pieces and keeps no settings.
  if (!m_bStaticDimension) {
    m_strEntityText = encoded;
    // The font part counts towards the limit, so it is added before the size is checked.
    AppendFontTag();
    if (m_strEntityText.size() > kDimTextLimit) {
      // Cutting the text would cut off the font part or a field.
      if (CHALVApp* app = HalvApp()) app->ShowMessageBox(kMsgDimensionTextTooLong);
      return 0;
    }
    // Stored as a multiple of the text height, which RenderLinear multiplies out again.
    m_record.lineScale = static_cast<float>(m_dArrowSize);
    std::string text = m_strEntityText;
    return m_pDoc->AppendEntityWithPoints(m_record, text.data(), points, count, 0, 1) ? 1 : 0;
  }
  const CHALVApp* app = HalvApp();
  m_record.group = 0;
  if (app && app->m_nGroupAsCreated) {
    const int group = m_pDoc->GetFreeGroupId();
    // If no free group number is had, the pieces are still added, just ungrouped.
    if (group > 0) {
      m_pDoc->UseGroupId(group);
      m_record.group = static_cast<decltype(m_record.group)>(group);
    }
  }
  // The renderer reads its settings from this member, so it must be set before the call.
  m_szText = encoded;
  render(points, count);
  return 1;
}
