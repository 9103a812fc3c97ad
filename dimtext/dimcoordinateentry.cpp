// Coordinate dimensions while their points are entered (base, feature
// point, leader end): the preview, the six defining points, the settings
// string and the new entity. They work in world coordinates.
#include <cmath>
#include <string>

#include "app/coresettings.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "view/draw/clip.h"

namespace {

constexpr int kCoordinatePoints = 6;
constexpr double kLeastLeader = 0.0001;

enum class Leader { kX, kY, kZ };

// A Z leader answers y too: its line runs along world y, while the value it shows is a z
// difference.
double& Coord(PointRecord& p, Leader leader) { return leader == Leader::kX ? p.x : p.y; }

void ExchangeXZ(PointRecord* p, int n) {
  for (int i = 0; i < n; ++i) std::swap(p[i].x, p[i].z);
}

}  // namespace

int CHVDim::PreviewCoordinate(platform::DeviceContext* dc, PointRecord* points, int count, int draw) {
  // Three points come in, but with draw 0 six are written back, so the array needs room for six
  // records.
  if (count < 3 || !points) return 0;
  const PointRecord p0 = points[0];
  const PointRecord p1 = points[1];
  PointRecord p2 = points[2];
  const double dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
  if (std::sqrt(dx * dx + dy * dy + dz * dz) < kLeastLeader) return 0;
  Leader leader = Leader::kZ;
  // X wins a tie with y or z; a tie of y and z above x falls through to Z. Differences of (3, 3,
  // 1) give X and (1, 3, 3) give Z.
  if (std::fabs(dy) <= std::fabs(dx) && std::fabs(dz) <= std::fabs(dx)) leader = Leader::kX;
  else if (std::fabs(dx) < std::fabs(dy) && std::fabs(dz) < std::fabs(dy)) leader = Leader::kY;
  m_bCoordinateZ = leader == Leader::kZ;
  // The value is taken across the leader: a leader along x shows a y difference and one along y an
  // x difference. It keeps its sign, so a feature point below the base gives a negative number.
  const double value = leader == Leader::kX ? p1.y - p0.y : leader == Leader::kY ? p1.x - p0.x : p1.z - p0.z;
  const double h = m_dTextHeight;

  // The leader along its axis, at least s long.
  const bool fixed = m_nExtensionType == 2;
  // Gap and length count in text heights. With gap 0.5, length 2 and height 3 a fixed leader needs
  // 7.5, any other 4.5.
  const double s = (m_dExtensionGap + (fixed ? m_dExtensionLength : 1.0)) * h;
  PointRecord l0 = p1;
  PointRecord l1 = p1;
  const double c1 = Coord(l1, leader);
  const double c2 = Coord(p2, leader);
  const double sigma = c2 >= c1 ? 1.0 : -1.0;
  Coord(l0, leader) = c1 + sigma * m_dExtensionGap * h;
  if (std::fabs(c2 - c1) >= s) {
    Coord(l1, leader) = c2;
    // The start is pulled towards the end, so the drawn piece keeps its fixed length however far
    // away the third point lies.
    if (fixed) Coord(l0, leader) = c2 - sigma * m_dExtensionLength * h;
  } else if (fixed) {
    Coord(l1, leader) = c1 + sigma * s;
  } else {
    // Too short a leader shrinks to a point at the gap, and the text is placed from there.
    l1 = l0;
  }

  // Text base B, top T and alignment.
  PointRecord b = l1;
  PointRecord t = l1;
  int alignment = 1;
  const int o = m_nTextOrientation;
  const bool forward = sigma > 0.0;
  const bool side = o == 1 || o == 2 || o == 5 || o == 6;  // across a Y or Z leader
  if (leader == Leader::kX && o % 2 == 0) {
    b.x = l1.x + sigma * h / 2.0;
    b.y = l1.y - h / 2.0;
    t = b;
    t.y += h;
    alignment = forward ? 0 : 2;
  } else if (leader == Leader::kX) {
    // The text reads along y here, so base and top differ in x, with the whole height beyond the
    // leader's end. Forward from x = 10 with height 2, the top is at 11 and the base at 13.
    if (forward) {
      t.x = l1.x + h / 2.0;
      b.x = t.x + h;
    } else {
      b.x = l1.x - h / 2.0;
      t.x = b.x - h;
    }
  } else if (side) {
    if (forward) {
      b.y = l1.y + h / 2.0;
      t = b;
      t.y += h;
    } else {
      t.y = l1.y - h / 2.0;
      b.y = t.y - h;
    }
  } else if (leader == Leader::kY) {
    b.x = l1.x + h / 2.0;
    b.y = l1.y + sigma * h / 2.0;
    t = b;
    t.x -= h;
    alignment = forward ? 0 : 2;
  } else {
    b.y = l1.y + sigma * h / 2.0;
    b.z = l1.z + h / 2.0;
    t = b;
    t.z -= h;
    alignment = forward ? 0 : 2;
  }
  m_nTextAlignment = alignment;

  if (!draw) {
    // Exchanging base and top turns the text by half a turn; left and right alignment (0 and 2)
    // change places with it, and centred (1) stays.
    if (o >= 4 && o <= 7) {
      std::swap(b, t);
      if (alignment != 1) m_nTextAlignment = 2 - alignment;
    }
    const PointRecord out[kCoordinatePoints] = {l0, l1, p0, p1, b, t};
    std::copy(out, out + kCoordinatePoints, points);
    return 1;
  }
  if (!dc || !m_pView) return 1;
  std::string number;
  FormatLength(value / (m_pDoc ? m_pDoc->m_dDrawingUnit : 1.0), m_nTextFormat, m_nPrecision, number);
  const DimSettingValues v = SettingValues();
  const double w = MeasureText(v.prefix + number + v.suffix, h);
  PointRecord leaderLine[2] = {l0, l1};
  DrawPolyline(dc, m_pView, leaderLine, 2, 0);
  if (leader == Leader::kZ) {
    // Built in the z and y coordinates and laid into the plane x = B.x.
    PointRecord frame[2] = {b, t};
    ExchangeXZ(frame, 2);
    DrawTextFrame(dc, frame[0], frame[1], w, 0.0, [](PointRecord* q, int n) { ExchangeXZ(q, n); });
  } else {
    t.z = b.z;
    DrawTextFrame(dc, b, t, w, 0.0, [](PointRecord*, int) {});
  }
  return 1;
}

int CHVDim::EncodeCoordinate(platform::DeviceContext* dc, PointRecord* points, int count, std::string& out) {
  // This must run before SettingValues, because it sets the text alignment and the Z switch that
  // go into the string.
  if (!PreviewCoordinate(dc, points, count, 0)) return 0;
  DimSettingValues v = SettingValues();
  v.location = 0;  // the kind has no text location
  out = EncodeMiddleSettings(v, DimFieldSet::kNoTolerance, m_szPlusMinus, m_bCoordinateZ);
  return 1;
}

void CHVDim::CreateCoordinate(platform::DeviceContext* dc, PointRecord* points, int& count) {
  if (count < 3 || !m_pDoc) return;
  // Without a device context RenderCoordinate returns at once unless this is set.
  m_nEmitEntities = 1;
  std::string encoded;
  if (!EncodeCoordinate(dc, points, count, encoded)) return;
  // The count changes only after the points were made; on failure the caller keeps its own count.
  count = kCoordinatePoints;
  AddDimension(encoded, points, kCoordinatePoints,
               [this](PointRecord* p, int n) { RenderCoordinate(nullptr, p, n); });
}
