// Coordinate dimensions (kind 'Q') drawn or exploded from their stored
// points. They work in world coordinates: a leader and a text; a Z
// dimension lays its text into a plane parallel to Y-Z.
#include <string>

#include "app/coresettings.h"
#include "core/plane.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"

namespace {

// The rotation that takes world coordinates onto themselves.
constexpr PlaneRotation kIdentity{1.0, 0.0, 1.0, 0.0};

PointRecord InPlane(PointRecord p, const PlaneRotation& rotation) {
  RotatePointToPlane(&p, rotation);
  return p;
}

}  // namespace

void CHVDim::RenderCoordinate(platform::DeviceContext* dc, PointRecord* points, int count) {
  if (count < 6 || points == nullptr || (dc == nullptr && m_nEmitEntities == 0)) return;
  const DimbStored stored = DimbReadStored(kDimDigitsMiddle);
  const bool zDimension = DimSettingValue(m_szText, 5) == 4;  // ',' in place of '+'
  const PointRecord& base = points[2];
  const PointRecord& feature = points[3];
  double value = feature.x - base.x;
  if (zDimension) {
    value = feature.z - base.z;
  } else if (feature.y == points[1].y && feature.z == points[1].z) {
    value = feature.y - base.y;
  }
  std::string number;
  FormatLength(value / DimbUnitScale(), stored.format, stored.precision, number);

  if (PieceLine(dc, points[0], points[1], kIdentity) == 0) return;

  const int alignment = stored.alignLetter == 'C' ? 1 : stored.alignLetter == 'R' ? 2 : 0;
  const std::string text = m_strPrefix + number + m_strSuffix;
  if (!zDimension) {
    PieceText(dc, points[4], points[5], text, alignment, kIdentity);
    return;
  }
  // The box is built in the z and y coordinates and laid into the plane
  // x = B.x: that is the box in the plane of the Y-Z frame below.
  PlaneRotation swapXZ{};
  PointRecord frame[3] = {};
  frame[1].z = 10.0;
  frame[2].y = 10.0;
  frame[2].z = 10.0;
  if (PolygonPlaneRotation(frame, 3, &swapXZ, 1) == 0) return;
  PieceText(dc, InPlane(points[4], swapXZ), InPlane(points[5], swapXZ), text, alignment, swapXZ);
}
