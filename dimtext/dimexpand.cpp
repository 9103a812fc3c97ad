// The expanded geometry of a stored dimension: the points that trace its
// lines, its dimension arc and its text frame, which extents and picks take
// as the dimension's shape. The text enters only through its width, read
// from a table of character advances kept per font, so that a drawing of
// many dimensions is measured without loading a font for each of them.
#include "dimtext/dimexpand.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <tuple>
#include <vector>

#include "app/coresettings.h"
#include "core/curves.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "platform/draw/glyphoutline.h"

namespace {

constexpr int kMeasureHeight = 250;      // the em height the builder measures at
constexpr int kArcStepsPerPi = 10;       // the dimension arc's chain
constexpr double kFixedValue = 1000.0;   // the value every kind but the linear one is sized for
constexpr double kPlaneRaise = 10.0;     // the moves of a linear text top point when no plane is found
constexpr int kArcRoom = 64;             // room for the arc chain of kArcStepsPerPi

// Advances of the 256 character codes divided by the height of "H", per font.
struct AdvanceTable {
  bool measured = false;  // false: no font, every character a square
  std::array<double, 256> ratio{};
};

using FontKey = std::tuple<std::string, int, int>;

const AdvanceTable& AdvancesOf(const DimFont& font) {
  static std::map<FontKey, AdvanceTable> tables;
  static std::unique_ptr<platform::GlyphFaceCache> faces;
  const FontKey key{font.faceName, font.weight, font.italic};
  if (auto it = tables.find(key); it != tables.end()) return it->second;
  if (!faces) faces = std::make_unique<platform::GlyphFaceCache>();
  AdvanceTable table;
  platform::GlyphFontSpec spec;
  spec.faceName = font.faceName;
  spec.height = -kMeasureHeight;
  spec.weight = font.weight;
  spec.italic = font.italic != 0;
  const platform::GlyphFont glyphs = faces->CreateFont(spec);
  double reference = 0.0;
  if (glyphs.IsValid()) {
    if (auto h = glyphs.Metrics('H')) reference = h->blackBoxY;
  }
  if (reference > 0.0) {
    table.measured = true;
    for (std::size_t c = 0; c < table.ratio.size(); ++c) {
      if (auto m = glyphs.Metrics(static_cast<std::uint32_t>(c))) table.ratio[c] = m->advanceX / reference;
    }
  }
  return tables.emplace(key, table).first->second;
}

double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

int DimensionLeastPoints(unsigned type) {
  switch (type) {
    case kDimLinearType: return 12;
    case kDimAngularType: return 9;
    case kDimArcType: return 11;
    case kDimChamferType: return 5;
    case kDimRadialType: return 10;
    case kDimCoordinateType: return 6;
    case kDimProgressiveType: return 9;
    case kDimRadiusProgressiveType: return 7;
    default: return 0;
  }
}

double CHVDim::StoredTextWidth(const std::string& text, double height) {
  const AdvanceTable& table = AdvancesOf(m_font);
  if (!table.measured) return height * static_cast<double>(text.size());
  double sum = 0.0;
  for (unsigned char c : text) sum += table.ratio[c];
  return height * sum;
}

CHVDim::StoredText CHVDim::ComposeStoredText(const std::string& value) {
  // The prefix, value, suffix and symmetric tolerance as the renderers
  // compose them; the stack is measured here, from the width table.
  const bool upper = m_bHasUpper;
  m_bHasUpper = false;
  StoredText out;
  out.visible = ComposeDimensionText(value, true, false, 0.0).visible;
  m_bHasUpper = upper;
  if (upper) {
    out.visible += ' ';
    out.stack = m_strToleranceUpper.size() > m_strToleranceLower.size() ? m_strToleranceUpper : m_strToleranceLower;
  }
  return out;
}

double CHVDim::StoredTextWidths(const StoredText& text, double h, double k) {
  const double stack = text.stack.empty() ? 0.0 : StoredTextWidth(text.stack, h) * k;
  return StoredTextWidth(text.visible, h) + stack;
}

void CHVDim::StoredTextFrame(const PointRecord& base, const PointRecord& top, double width, int alignment,
                             const PlaneRotation& rotation, double z0, PointRecord* out) {
  // A text box widened by its stack on the side away from its alignment is
  // the box of the summed width with the same alignment: laid from the
  // width given (mode 3), so no font is measured.
  out[0] = base;
  out[1] = top;
  out[2] = base;
  out[2].x += width;
  out[0].z = out[1].z = out[2].z = z0;
  BuildTextBox(out, 3, std::string(), 8 + alignment, &rotation, &z0);
  RotatePointsFromPlane(out, 4, rotation, 0, z0);
}

void CHVDim::ExpandGeometry(int type, PointRecord* points, int& count) {
  const int n = count;
  const int least = DimensionLeastPoints(static_cast<unsigned>(type));
  if (least == 0 || !points || n < least) return;
  const std::vector<PointRecord> stored(points, points + n);
  const double h = Distance3(stored[static_cast<std::size_t>(n - 2)], stored[static_cast<std::size_t>(n - 1)]);

  // The settings: tolerance size, fields, precision, arrow type and format.
  std::size_t digitsAt = kDimDigitsMiddle;
  if (type == kDimLinearType) digitsAt = kLinDigits;
  if (type == kDimProgressiveType || type == kDimRadiusProgressiveType) digitsAt = kDimDigitsProgressive;
  m_dToleranceSize = DimToleranceSizeAt(m_szText, digitsAt, 0.5);
  const char letter = CutOptionalFields();
  m_nTextAlignment = letter == 'C' ? 1 : letter == 'R' ? 2 : 0;
  m_nPrecision = DimSettingValue(m_szText, kLinPrecision, 3);
  m_nArrowType = DimSettingValue(m_szText, kLinArrowType, 4);
  m_nTextFormat = DimSettingValue(m_szText, kLinFormat, 0);

  const auto at = [&](int i) { return stored[static_cast<std::size_t>(i)]; };
  const double value = type == kDimLinearType ? Distance3(at(7), at(9)) : kFixedValue;
  const double unit = m_pDoc && m_pDoc->m_dDrawingUnit != 0.0 ? m_pDoc->m_dDrawingUnit : 1.0;
  std::string printed;
  FormatLength(value / unit, m_nTextFormat, m_nPrecision, printed);
  const StoredText text = ComposeStoredText(printed);
  m_szText = text.visible;
  const double width = StoredTextWidths(text, h, m_dToleranceSize);

  // The lines, the arc and the text anchors, by kind.
  std::vector<PointRecord> list;
  list.reserve(static_cast<std::size_t>(n) + kArcRoom);
  const auto take = [&](std::initializer_list<int> indices) {
    for (int i : indices) list.push_back(at(i));
  };
  const auto takeRun = [&](int from, int to) {
    for (int i = from; i <= to; ++i) list.push_back(at(i));
  };
  const auto arc = [&] {
    std::array<PointRecord, kArcRoom> chain{};
    std::copy(stored.begin(), stored.begin() + 3, chain.begin());
    int k = 3;
    ExpandArc(chain.data(), k, kArcStepsPerPi);
    list.insert(list.end(), chain.begin(), chain.begin() + std::clamp(k, 0, kArcRoom));
  };
  int base = n - 2;
  switch (type) {
    case kDimLinearType: take({0, 2, 3, 7, 6, 8, 9, 5, 4, 1}); base = 10; break;
    case kDimAngularType:
      take({0, 3, 4});
      arc();
      take({6, 5, 0});
      base = 7;
      break;
    case kDimArcType:
      take({3, 4});
      arc();
      take({5, 6});
      base = 9;
      break;
    case kDimChamferType: takeRun(2, n - 3); break;
    case kDimRadialType:
      take({6, 7, 1, 0, 2, 3});
      takeRun(8, n - 3);
      break;
    case kDimCoordinateType: take({0, 1}); base = 4; break;
    case kDimProgressiveType: take({3, 4, 1, 2, 5, 6}); break;
    case kDimRadiusProgressiveType:
      take({0, 3, 4});
      arc();
      break;
    default: return;
  }

  // The plane the frame is laid in, and the anchors turned into it.
  PlaneRotation rotation{};
  std::vector<PointRecord> flat;
  if (type == kDimLinearType) {
    PointRecord q[4] = {at(7), at(9), at(10), at(11)};
    bool found = PolygonPlaneRotation(q, 4, &rotation, 1) != 0;
    if (!found) {
      q[3].y += kPlaneRaise;
      found = PolygonPlaneRotation(q, 4, &rotation, 1) != 0;
    }
    if (!found) {
      q[3].x += kPlaneRaise;
      PolygonPlaneRotation(q, 4, &rotation, 1);
    }
    flat = {at(10), at(11)};
  } else if (type == kDimCoordinateType) {
    flat = {at(0), at(1), at(4), at(5)};
    PolygonPlaneRotation(flat.data(), 4, &rotation, 1);
  } else {
    flat = stored;
    PolygonPlaneRotation(flat.data(), n, &rotation, 1);
  }
  RotatePointsToPlane(flat.data(), static_cast<int>(flat.size()), rotation, -1, 0.0);
  const double z0 = flat.front().z;
  const PointRecord& planeBase = type == kDimLinearType      ? flat[0]
                                 : type == kDimCoordinateType ? flat[2]
                                                              : flat[static_cast<std::size_t>(base)];
  const PointRecord& planeTop = type == kDimLinearType      ? flat[1]
                                : type == kDimCoordinateType ? flat[3]
                                                             : flat[static_cast<std::size_t>(base + 1)];
  PointRecord frame[5];
  StoredTextFrame(planeBase, planeTop, width, m_nTextAlignment, rotation, z0, frame);
  list.insert(list.end(), frame, frame + 4);

  std::copy(list.begin(), list.end(), points);
  count = static_cast<int>(list.size());
}

int ExpandDimensionEntity(const CHALVDoc* doc, unsigned type, const std::string& text, PointRecord* points,
                          int count) {
  if (type < kEntDimFirst || type > kEntDimLast) return count;
  // The builder reads the drawing (its unit scale) and never writes it
  // while it expands.
  CHVDim dim(const_cast<CHALVDoc*>(doc), nullptr, text, nullptr);
  int n = count;
  dim.ExpandGeometry(static_cast<int>(type), points, n);
  return n;
}
