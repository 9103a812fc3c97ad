// The text height and the re-centred text of stored dimensions: the text
// anchors (the last two defining points) scaled by the kind's rule, and the
// gap of a centred dimension line re-broken for a text of a new width.
#include <cmath>
#include <string>

#include "app/coresettings.h"
#include "dimtext/dimexpand.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

namespace {

// Setting characters the rules read (value + 40 each).
constexpr std::size_t kSelectorLinear = 4;  // linear text column, radial orientation
constexpr std::size_t kSelectorOther = 3;   // the text location of the other kinds
constexpr double kSideTolerance = 0.001;
constexpr double kPairTolerance = 0.0001;

double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

void Place(PointRecord& p, const PointRecord& at) {
  p.x = at.x;
  p.y = at.y;
  p.z = at.z;
}

bool SamePlace(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// p = from + (to - from) * f, its w and flag kept.
void PlaceAlong(PointRecord& p, const PointRecord& from, const PointRecord& to, double f) {
  p.x = from.x + (to.x - from.x) * f;
  p.y = from.y + (to.y - from.y) * f;
  p.z = from.z + (to.z - from.z) * f;
}

enum class Anchor { kNone, kBase, kTop, kMiddle };

// The text anchors B (base) and T (top) at height h from height d.
void ScaleText(PointRecord& b, PointRecord& t, Anchor anchor, double d, double h) {
  const PointRecord b0 = b, t0 = t;
  switch (anchor) {
    case Anchor::kBase: PlaceAlong(t, b0, t0, h / d); break;
    case Anchor::kTop: PlaceAlong(b, t0, b0, h / d); break;
    case Anchor::kMiddle: {
      PointRecord m = b0;
      PlaceAlong(m, b0, t0, 0.5);
      PlaceAlong(b, m, b0, h / d);
      PlaceAlong(t, m, t0, h / d);
      break;
    }
    case Anchor::kNone: break;
  }
}

// The linear dimension line's inner ends (6 and 8) for a text of width w
// and height h on a line from 7 to 9; tiedEnds: an inner end on its outer
// end takes both halves there.
void BreakLinearLine(PointRecord* p, double w, double h, bool tiedEnds) {
  const double length = Distance3(p[7], p[9]);
  const bool open = length > 2.0 * h + w;
  const double e = (length - w) / 2.0 - h;
  const auto half = [&](int inner, int outer, int other) {
    if (SamePlace(p[inner], p[outer]) && !tiedEnds) return;
    if (!open || length <= 0.0) {
      Place(p[inner], p[outer]);
      return;
    }
    PlaceAlong(p[inner], p[outer], p[other], e / length);
  };
  if (tiedEnds && SamePlace(p[6], p[7])) {
    Place(p[6], p[7]);
    Place(p[8], p[9]);
    return;
  }
  half(6, 7, 9);
  half(8, 9, 7);
}

// The radial dimension's three line pieces (0 to 1, 6 to 7, 2 to 3) moved
// at their first point by half the change of the text width.
void BreakRadialLine(PointRecord* p, double wOld, double wNew) {
  for (const auto& [first, second] : {std::pair{0, 1}, std::pair{6, 7}, std::pair{2, 3}}) {
    const double l = Distance3(p[first], p[second]);
    if (!(l > kPairTolerance)) continue;
    const double e = l - (wNew - wOld) / 2.0;
    if (e >= 0.0) PlaceAlong(p[first], p[second], p[first], e / l);
    else Place(p[first], p[second]);
  }
}

}  // namespace

void CHVDim::RebreakForText(PointRecord* points, double d, double h, int precision, int format, bool tiedEnds) {
  const int type = m_record.entityType;
  const bool linear = type == kDimLinearType;
  const int linePosition = linear ? DimSettingValue(m_szText, kLinLinePosition, 0) : 0;
  const double k = DimToleranceSizeAt(m_szText, linear ? kLinDigits : kDimDigitsMiddle, 0.5);
  const int storedPrecision = DimSettingValue(m_szText, kLinPrecision, 3);
  const int storedFormat = DimSettingValue(m_szText, kLinFormat, 0);
  m_nArrowType = DimSettingValue(m_szText, kLinArrowType, 4);
  if (CutOptionalFields() != 'C' || linePosition != 0) return;
  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  const double value = Distance3(points[7], points[9]) / unit;
  const auto compose = [&](int withPrecision, int withFormat) {
    std::string printed;
    FormatLength(value, withFormat, withPrecision, printed);
    return ComposeStoredText(printed);
  };
  const double wOld = StoredTextWidths(compose(storedPrecision, storedFormat), d, k);
  m_nPrecision = precision < 0 ? storedPrecision : precision;
  m_nTextFormat = precision < 0 ? storedFormat : format;
  const double wNew = StoredTextWidths(compose(m_nPrecision, m_nTextFormat), h, k);
  if (linear) BreakLinearLine(points, wNew, h, tiedEnds);
  else BreakRadialLine(points, wOld, wNew);
}

void CHVDim::SetTextHeight(PointRecord* points, double height) {
  const int n = m_record.pointCount;
  const int type = m_record.entityType;
  if (!points || n < 2 || !std::isfinite(height) || !(height > 0.0)) return;
  PointRecord& b = points[n - 2];
  PointRecord& t = points[n - 1];
  const double d = Distance3(b, t);
  // Anchors on one place have no direction to grow in.
  if (!(d > 0.0)) return;

  Anchor anchor = Anchor::kNone;
  switch (type) {
    case kDimLinearType:
    case kDimRadialType: {
      const int selector = DimSettingValue(m_szText, kSelectorLinear, 0);
      m_nTextLocation = selector;
      anchor = selector == 1 ? Anchor::kBase : selector == 2 ? Anchor::kTop : Anchor::kMiddle;
      break;
    }
    case kDimAngularType:
    case kDimArcType:
    case kDimProgressiveType:
    case kDimRadiusProgressiveType: {
      const int selector = DimSettingValue(m_szText, kSelectorOther, 0);
      anchor = selector == 0 ? Anchor::kBase : selector == 1 ? Anchor::kTop : Anchor::kNone;
      break;
    }
    case kDimCoordinateType: {
      if (n < 6) return;
      const double db = Distance3(b, points[1]);
      const double dt = Distance3(t, points[1]);
      anchor = dt - db > kSideTolerance ? Anchor::kBase : db - dt > kSideTolerance ? Anchor::kTop : Anchor::kMiddle;
      break;
    }
    case kDimChamferType: {
      if (n < 3) return;
      const int selector = DimSettingValue(m_szText, kSelectorOther, 0);
      const double db = Distance3(b, points[2]);
      const double dt = Distance3(t, points[2]);
      const bool alongLeader = std::fabs(std::fabs(dt - db) - d) < kSideTolerance;
      if (selector == 1 || (selector != 2 && alongLeader && dt - db > kSideTolerance)) anchor = Anchor::kBase;
      else if (selector == 2 || (alongLeader && db - dt > kSideTolerance)) anchor = Anchor::kTop;
      else anchor = Anchor::kMiddle;
      break;
    }
    default: return;
  }
  ScaleText(b, t, anchor, d, height);
  if (anchor == Anchor::kMiddle && (type == kDimLinearType || type == kDimRadialType)) {
    RebreakForText(points, d, height, -1, 0, true);
  }
}

void CHVDim::RecenterText(PointRecord* points, int precision, int format) {
  const int n = m_record.pointCount;
  const int type = m_record.entityType;
  if (!points || (type != kDimLinearType && type != kDimRadialType) || n < 12) return;
  if (DimSettingValue(m_szText, kSelectorLinear, 0) != 0) return;
  const double d = Distance3(points[n - 2], points[n - 1]);
  RebreakForText(points, d, d, precision, format, false);
}
