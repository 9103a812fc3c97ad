// Drawing (or adding the pieces of) a stored chamfer dimension: points 0-1
// the chamfer line, 2 .. n-3 the leader from the text back to the middle of
// the line, n-2 and n-1 text base and top.
#include <cmath>
#include <vector>

#include "app/coresettings.h"
#include "core/pointbuffer.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"

namespace {
constexpr int kChamferMinPoints = 6;
}  // namespace

void CHVDim::RenderChamfer(platform::DeviceContext* dc, PointRecord* p, int count) {
  if (count < kChamferMinPoints || count > PointWorkBuffer::kCapacity - 2 || !p || (!dc && !m_nEmitEntities) ||
      !m_pDoc)
    return;
  PlaneRotation rot{};
  if (!PolygonPlaneRotation(p, 3, &rot, 1)) return;
  RotatePointsToPlane(p, count, rot, 1, 0.0);
  const double keptArrowSize = m_dArrowSize;
  const PointRecord& base = p[count - 2];
  const PointRecord& top = p[count - 1];
  const double h = std::hypot(top.x - base.x, top.y - base.y);
  m_dArrowSize = m_nEmitEntities ? m_dArrowSize * m_dTextHeight : m_record.lineScale * h;
  const double k = DimToleranceSizeAt(m_szText, kDimDigitsMiddle, 0.5);
  const char letter = CutOptionalFields();
  m_nPrecision = DimSettingValue(m_szText, 0, 3);
  m_nArrowType = DimSettingValue(m_szText, 1, 4);
  m_nTextFormat = DimSettingValue(m_szText, 2, 0);

  std::string value;
  FormatLength(std::fabs(p[1].x - p[0].x) / m_pDoc->m_dDrawingUnit, m_nTextFormat, m_nPrecision, value);

  // The leader as one arrow whose head sits on the middle of the line.
  const int shaft = count - 4;
  std::vector<PointRecord> arrow(p + 2, p + 2 + shaft);
  PointRecord pair[2] = {p[2], p[2]};
  pair[0].x = 0.0;
  pair[0].y = 0.0;
  pair[1].x = m_dArrowSize;
  pair[1].y = 0.0;
  arrow.push_back(pair[0]);
  arrow.push_back(pair[1]);
  if (PieceArrow(dc, arrow.data(), static_cast<int>(arrow.size()), rot)) {
    DimTextParts parts = ComposeDimensionText(value, false, false, h * k);
    parts.alignLetter = letter;
    PieceDimensionText(dc, base, top, parts, h, k, rot);
  }
  m_dArrowSize = keptArrowSize;
}
