/*
 * Turns points on a surface into texture coordinates u and v between 0 and 1. A packed descriptor
 * is decoded into fields, which then choose the mapping. Sphere, cylinder and box kinds work on
 * world points and need PrepareFrame and SetExtents before MapWorld. Flat surfaces use four
 * corners, solved pixel by pixel after SetCornerMapping, or a rectangle turned by an angle.
 * Alternatively SetScreenRect sizes a pixel table, and one of the two build methods fills it by
 * walking the texture and noting where each sample lands.
 */
#include "render/texmap.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <tuple>
#include <utility>

#include "render/saturate.h"

namespace render {

namespace {

constexpr double kPi = 3.1415926535898;
// The largest 32-bit value, standing for an axis component of 1.0.
constexpr double kUnit32 = 4294967295.0;
// Box and cylinder points closer than this to an edge of the texture count as not on it.
constexpr double kRim = 0.001;

// The high byte comes first whatever the machine's own order: 00 00 01 02 reads as 258.
std::uint32_t Be32(const std::uint8_t* b) {
  return static_cast<std::uint32_t>(b[0]) << 24 | static_cast<std::uint32_t>(b[1]) << 16 |
         static_cast<std::uint32_t>(b[2]) << 8 | b[3];
}
void PutBe32(std::uint8_t* b, std::uint32_t v) {
  b[0] = static_cast<std::uint8_t>(v >> 24);
  b[1] = static_cast<std::uint8_t>(v >> 16);
  b[2] = static_cast<std::uint8_t>(v >> 8);
  b[3] = static_cast<std::uint8_t>(v);
}
std::uint16_t Be16(const std::uint8_t* b) { return static_cast<std::uint16_t>(b[0] << 8 | b[1]); }
void PutBe16(std::uint8_t* b, unsigned v) {
  b[0] = static_cast<std::uint8_t>(v >> 8);
  b[1] = static_cast<std::uint8_t>(v);
}
// The range test relies on the box kinds having consecutive values from top to back.
bool WorldKind(int kind) { return kind == kTexSpherical || (kind >= kTexBoxTop && kind <= kTexBoxBack) || kind == kTexCylindrical; }
// Rounds to nearest and saturates, so a component that rounding pushed just over 1 becomes the
// full value instead of wrapping to a small one.
std::uint32_t Clamped32(double v) {
  const double r = std::floor(std::clamp(v, 0.0, kUnit32) + 0.5);
  return r >= kUnit32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r);
}

}  // namespace

bool IsKnownTextureKind(int kind) {
  return WorldKind(kind) || kind == kTexGridOnly || kind == kTexGridAndPlane || kind == kTexPlaneWarp ||
         kind == kTexPlaneCutOff;
}

// The meaning of bytes 1, 2, 13 and 14 hangs on the top bit of byte 15, and that of the bytes from
// 4 on hangs on the kind. Nothing is checked here; UsableTextureDescriptor judges the result.
TextureFields DecodeTextureDescriptor(const TextureDescriptor& d) {
  const std::uint8_t* b = d.bytes;
  TextureFields f;
  f.textured = b[0] != 0;
  f.tile = (b[0] & 0x40) != 0;
  f.seamless = (b[0] & 0x20) != 0;
  f.mirrorAcross = (b[0] & 0x10) != 0;
  f.mirrorDown = (b[0] & 0x08) != 0;
  // Two bits give 0 to 3 turns: a first byte of 0x84 holds 2.
  f.quarterTurns = (b[0] >> 1) & 3;
  f.cornersPresent = (b[0] & 0x01) != 0;
  f.kind = b[3];
  f.tileBySize = (b[15] & 0x80) != 0;
  if (f.tileBySize) {
    // Fixed-point fractions: a stored 1280 is a scale of 2.0, and a stored 750 is an aspect of
    // 1.5.
    f.textureScale = Be16(b + 1) / 640.0;
    f.aspect = Be16(b + 13) / 500.0;
  } else {
    f.tilesAcross = b[1];
    f.tilesDown = b[2];
  }
  if (WorldKind(f.kind)) {
    // The upper five bits count steps of 12 degrees and the lower three are the axis signs. 0x2A
    // gives step 5, so 60 degrees, and a negative y.
    f.angle = (b[4] >> 3) * kPi / 15.0;
    double x = Be32(b + 5) / kUnit32, y = Be32(b + 9) / kUnit32;
    // Only x and y are stored, since a unit axis fixes the size of z: 0.6 and 0 give 0.8. If x and
    // y alone exceed unit length, z becomes 0 and no root of a negative is taken.
    const double zz = 1.0 - x * x - y * y;
    double z = zz > 0.0 ? std::sqrt(zz) : 0.0;
    if (b[4] & 1) x = -x;
    if (b[4] & 2) y = -y;
    if (b[4] & 4) z = -z;
    f.axis[0] = x, f.axis[1] = y, f.axis[2] = z;
  } else if (f.kind == kTexPlaneCutOff) {
    // Steps of two degrees: 45 means 90 degrees.
    f.angle = b[4] * 2.0 * kPi / 180.0;
  } else if (f.kind == kTexPlaneWarp) {
    f.corners[0] = Be16(b + 4);
    f.corners[1] = Be16(b + 6);
    f.corners[2] = Be16(b + 8);
    f.corners[3] = Be16(b + 10);
  }
  return f;
}

// The inverse of the decoder, but lossy: angles, scales and axes go to the nearest storable step.
// The axis must have unit length, because only the sign of z is kept.
TextureDescriptor EncodeTextureDescriptor(const TextureFields& f) {
  // Zeroed at the start because the flags are added with OR, and so that bytes a kind does not use
  // have a fixed value.
  TextureDescriptor d{};
  std::uint8_t* b = d.bytes;
  if (f.textured) b[0] |= 0x80;
  if (f.tile) b[0] |= 0x40;
  if (f.seamless) b[0] |= 0x20;
  if (f.mirrorAcross) b[0] |= 0x10;
  if (f.mirrorDown) b[0] |= 0x08;
  b[0] |= static_cast<std::uint8_t>((f.quarterTurns & 3) << 1);
  if (f.cornersPresent) b[0] |= 0x01;
  b[3] = static_cast<std::uint8_t>(f.kind);
  if (f.tileBySize) {
    // Clamping stops large values from wrapping in 16 bits; the scale tops out near 102.4 and the
    // aspect near 131.
    PutBe16(b + 1, static_cast<unsigned>(std::clamp(std::lround(f.textureScale * 640.0), 0L, 65535L)));
    PutBe16(b + 13, static_cast<unsigned>(std::clamp(std::lround(f.aspect * 500.0), 0L, 65535L)));
    b[15] |= 0x80;
  } else {
    b[1] = static_cast<std::uint8_t>(std::clamp(f.tilesAcross, 0, 255));
    b[2] = static_cast<std::uint8_t>(std::clamp(f.tilesDown, 0, 255));
  }
  if (WorldKind(f.kind)) {
    // One radian is 4.77 steps and is stored as 5. The range 0 to 30 fits the five bits above the
    // signs; a negative angle becomes 0 and does not wrap round.
    const long step = std::clamp(std::lround(f.angle * 15.0 / kPi), 0L, 30L);
    b[4] = static_cast<std::uint8_t>(step << 3);
    if (f.axis[0] < 0) b[4] |= 1;
    if (f.axis[1] < 0) b[4] |= 2;
    if (f.axis[2] < 0) b[4] |= 4;
    PutBe32(b + 5, Clamped32(std::fabs(f.axis[0]) * kUnit32));
    PutBe32(b + 9, Clamped32(std::fabs(f.axis[1]) * kUnit32));
  } else if (f.kind == kTexPlaneCutOff) {
    b[4] = static_cast<std::uint8_t>(std::clamp(std::lround(f.angle * 180.0 / kPi / 2.0), 0L, 180L));
  } else if (f.kind == kTexPlaneWarp) {
    for (int k = 0; k < 4; ++k) PutBe16(b + 4 + 2 * k, f.corners[k]);
  }
  return d;
}

// outlinePoints includes the closing point: an outline of 5 accepts corner indices 0 to 3.
bool UsableTextureDescriptor(const TextureFields& f, int outlinePoints) {
  if (!f.textured || !IsKnownTextureKind(f.kind)) return false;
  if (!f.tileBySize && (f.tilesAcross < 1 || f.tilesDown < 1)) return false;
  // Written as "not greater than zero" so that NaN is refused as well.
  if (f.tileBySize && (!(f.textureScale > 0.0) || !(f.aspect > 0.0))) return false;
  if (f.kind == kTexPlaneWarp && f.cornersPresent) {
    // The outline's closing point repeats the first: indices below the rest.
    for (const std::uint16_t c : f.corners)
      if (c >= outlinePoints - 1) return false;
  }
  return true;
}

// Accepts the same kinds as WorldKind above; the two must change together, or decoding and mapping
// would disagree.
bool TextureMapper::IsWorldKind(int kind) {
  return kind == kTexSpherical || kind == kTexCylindrical || (kind >= kTexBoxTop && kind <= kTexBoxBack);
}

// Builds the rotation that carries the texture axis onto (0, -1, 0). It must run before any point
// is mapped, and again when the axis or angle changes.
void TextureMapper::PrepareFrame() {
  // The turn about a x b by the angle between the unit vectors a and b:
  // the frame (a, n x a, n) onto (b, n x b, n).
  double a[3] = {f_.axis[0], f_.axis[1], f_.axis[2]};
  const double la = std::sqrt(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]);
  if (la > 1e-12)
    for (double& c : a) c /= la;
  const double b[3] = {0.0, -1.0, 0.0};
  const auto cross = [](const double* p, const double* q, double* out) {
    out[0] = p[1] * q[2] - p[2] * q[1];
    out[1] = p[2] * q[0] - p[0] * q[2];
    out[2] = p[0] * q[1] - p[1] * q[0];
  };
  double n[3];
  cross(a, b, n);
  const double ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
  double r[3][3];
  if (ln > 1e-12) {
    for (double& c : n) c /= ln;
    double u[3], w[3];
    cross(n, a, u);
    cross(n, b, w);
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = b[i] * a[j] + w[i] * u[j] + n[i] * n[j];
  } else {
    // No turning axis exists when the two directions coincide or oppose. An axis of (0, -1, 0)
    // gets the identity, (0, 1, 0) its negative, which flips all three coordinates. A zero axis
    // gives d = 0 and also ends with the identity.
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = i == j ? (d >= 0 ? 1.0 : -1.0) : 0.0;
  }
  // Only box kinds have the angle built into the matrix; the sphere and cylinder apply it
  // themselves when they compute u, so adding it here for them would turn the texture twice.
  if (f_.kind >= kTexBoxTop && f_.kind <= kTexBoxBack) {
    // Then the turn about y.
    const double ca = std::cos(f_.angle), sa = std::sin(f_.angle);
    const double t[3][3] = {{ca, 0, sa}, {0, 1, 0}, {-sa, 0, ca}};
    double m[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) m[i][j] = t[i][0] * r[0][j] + t[i][1] * r[1][j] + t[i][2] * r[2][j];
    std::copy(&m[0][0], &m[0][0] + 9, &r[0][0]);
  }
  std::copy(&r[0][0], &r[0][0] + 9, &frame_[0][0]);
}

// out must not be the same array as p, because each result needs all three inputs.
void TextureMapper::ToTextureFrame(const double* p, double* out) const {
  for (int i = 0; i < 3; ++i) out[i] = frame_[i][0] * p[0] + frame_[i][1] * p[1] + frame_[i][2] * p[2];
}

// False means the point gets no texture. u and v may have been written even then, so callers must
// go by the return value.
bool TextureMapper::MapWorld(const double* world, double* u, double* v) const {
  double p[3];
  ToTextureFrame(world, p);
  if (f_.kind == kTexSpherical) return MapSphere(p, u, v);
  if (f_.kind == kTexCylindrical) return MapCylinder(p, u, v);
  if (f_.kind >= kTexBoxTop && f_.kind <= kTexBoxBack) return MapBoxFace(p, u, v);
  return false;
}

// Works out tile counts from the surface's side lengths lu and lv. With an image 200 wide, scale
// 0.5 and aspect 2, a tile is 100 by 50, so sides of 320 and 150 take 3 and 3 tiles. An odd
// quarter turn measures by the image height and swaps the two counts.
void TextureMapper::SetTilesBySize(double lu, double lv, int imageWidth, int imageHeight) {
  if (!f_.tileBySize) return;
  const bool turned = (f_.quarterTurns & 1) != 0;
  const double p = static_cast<double>(static_cast<float>((turned ? imageHeight : imageWidth) * f_.textureScale));
  if (!(p > 0) || !(f_.aspect > 0)) return;
  const int along = Trunc(lu / p + 0.5), across = Trunc(lv / (p / f_.aspect) + 0.5);
  f_.tilesAcross = turned ? across : along;
  f_.tilesDown = turned ? along : across;
}

// Expects the three minima, then the three maxima, measured in the texture frame, since the map
// functions compare them with points already turned into it.
void TextureMapper::SetExtents(const double* e) {
  std::copy(e, e + 6, extents_);
  for (int k = 0; k < 3; ++k) {
    centre_[k] = (e[k] + e[k + 3]) / 2.0;
    // The tiny addition keeps later divisions finite for a box that is flat in some direction.
    size_[k] = e[k + 3] - e[k] + 1e-15;
  }
  height_ = e[4] - e[1] + 1e-15;
  // The cylinder measures down from its top, so this replaces the middle height written by the
  // loop and has to follow it.
  if (f_.kind == kTexCylindrical) centre_[1] = e[4];
}

// v is the angle from the +y pole divided by pi, and u the longitude divided by a full turn.
bool TextureMapper::MapSphere(const double* p, double* u, double* v) const {
  const double d[3] = {p[0] - centre_[0], p[1] - centre_[1], p[2] - centre_[2]};
  const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  // The centre itself has no direction to map.
  if (r2 == 0.0) return false;
  const double r = std::sqrt(r2);
  const double n[3] = {d[0] / r, d[1] / r, d[2] / r};
  const double s2 = 1.0 - n[1] * n[1];
  // At a pole the longitude is undefined and the division below would be by zero, so u is set to
  // 0.
  if (s2 == 0.0) {
    *u = 0.0;
    *v = n[1] >= 0 ? 0.0 : 1.0;
    return true;
  }
  // The angle shifts where longitude starts. The clamps keep rounding from handing acos a value
  // just beyond 1, which would give NaN.
  const double ca = std::cos(f_.angle), sa = std::sin(f_.angle);
  *v = std::acos(std::clamp(n[1], -1.0, 1.0)) * 0.31830988618379;
  *u = std::acos(std::clamp((ca * n[0] + sa * n[2]) / std::sqrt(s2), -1.0, 1.0)) * 0.15915494309189;
  // acos covers half a turn only; the sign of the sideways component tells the halves apart, so
  // 0.25 on the far side becomes 0.75.
  if (-sa * n[0] + ca * n[2] < 0) *u = 1.0 - *u;
  return true;
}

// v falls from the top: with extents 0 to 10, a height of 7.5 gives 0.25. The extents must enclose
// the point for v to stay within 0 and 1.
bool TextureMapper::MapCylinder(const double* p, double* u, double* v) const {
  *v = (centre_[1] - p[1]) / height_;
  if (std::fabs(*v) < kRim || std::fabs(1.0 - *v) < kRim) return false;
  double dx = p[0] - centre_[0], dz = p[2] - centre_[2];
  const double l2 = dx * dx + dz * dz;
  // A point on the cylinder's axis has no direction round it.
  if (l2 == 0.0) return false;
  const double l = std::sqrt(l2);
  dx /= l, dz /= l;
  const double ca = std::cos(f_.angle), sa = std::sin(f_.angle);
  *u = std::acos(std::clamp(ca * dx + sa * dz, -1.0, 1.0)) * 0.15915494309189;
  if (-sa * dx + ca * dz < 0) *u = 1.0 - *u;
  return true;
}

// A face takes only points on its own half of the box, with the middle plane open to both opposite
// faces. Coordinates are offsets from the centre over the size: x = 7.5 in a box from 0 to 10
// gives u = 0.75 on top and 0.25 on the back.
bool TextureMapper::MapBoxFace(const double* p, double* u, double* v) const {
  const double x = p[0], y = p[1], z = p[2];
  const double cx = centre_[0], cy = centre_[1], cz = centre_[2];
  const double sx = size_[0], sy = size_[1], sz = size_[2];
  switch (f_.kind) {
    case kTexBoxTop:
      if (y < cy) return false;
      *u = (x - cx) / sx + 0.5, *v = (cz - z) / sz + 0.5;
      break;
    case kTexBoxBottom:
      if (y > cy) return false;
      *u = (x - cx) / sx + 0.5, *v = (z - cz) / sz + 0.5;
      break;
    case kTexBoxLeft:
      if (x > cx) return false;
      *u = (cz - z) / sz + 0.5, *v = (cy - y) / sy + 0.5;
      break;
    case kTexBoxRight:
      if (x < cx) return false;
      *u = (z - cz) / sz + 0.5, *v = (cy - y) / sy + 0.5;
      break;
    case kTexBoxFront:
      if (z > cz) return false;
      *u = (x - cx) / sx + 0.5, *v = (cy - y) / sy + 0.5;
      break;
    case kTexBoxBack:
      if (z < cz) return false;
      *u = (cx - x) / sx + 0.5, *v = (cy - y) / sy + 0.5;
      break;
    default: return false;
  }
  // Points at the very edge of the face are refused, though u and v are already written.
  return !(std::fabs(*u) < kRim || std::fabs(1.0 - *u) < kRim || std::fabs(*v) < kRim || std::fabs(1.0 - *v) < kRim);
}

// Takes four corners at (0,0), (1,0), (1,1) and (0,1), plus p[4] repeating p[0]. A point is then
// a·u·v + b·u + c·v + p0. Eliminating v leaves a quadratic in u with the fixed parts in ku_, and
// eliminating u gives kv_; Solve adds the parts that depend on the pixel.
void TextureMapper::SetCornerMapping(const PointRecord* p) {
  a_[0] = p[0].x - p[1].x + p[2].x - p[3].x;
  a_[1] = p[0].y - p[1].y + p[2].y - p[3].y;
  b_[0] = p[1].x - p[0].x, b_[1] = p[1].y - p[0].y;
  c_[0] = p[3].x - p[0].x, c_[1] = p[3].y - p[0].y;
  p0_[0] = p[0].x, p0_[1] = p[0].y;
  const double* A = a_;
  const double* B = b_;
  const double* C = c_;
  const double* P = p0_;
  ku_[0] = C[1] * P[0] - C[0] * P[1];
  ku_[1] = A[1] * P[0] - A[0] * P[1] + C[1] * B[0] - C[0] * B[1];
  ku_[2] = A[1] * B[0] - A[0] * B[1];
  kv_[0] = B[1] * P[0] - B[0] * P[1];
  kv_[1] = A[1] * P[0] - A[0] * P[1] + B[1] * C[0] - B[0] * C[1];
  kv_[2] = A[1] * C[0] - A[0] * C[1];
  for (int k = 0; k < 4; ++k) {
    Edge& e = edges_[k];
    e.x = p[k].x, e.y = p[k].y;
    e.ex = p[k + 1].x - p[k].x, e.ey = p[k + 1].y - p[k].y;
    // Compared with a cross product, this limits the distance from the edge to at most one pixel:
    // an edge of (3, 4) has tolerance 4 and length 5, so 0.8 pixels.
    e.tolerance = std::max(std::fabs(e.ex), std::fabs(e.ey));
    e.minX = std::min(p[k].x, p[k + 1].x), e.maxX = std::max(p[k].x, p[k + 1].x);
    e.minY = std::min(p[k].y, p[k + 1].y), e.maxY = std::max(p[k].y, p[k + 1].y);
  }
  // The cached row was built from the previous corners and must not outlive them.
  row_.valid = false;
}

// Makes a four-cornered patch from a triangle by cutting one corner into two points 0.01 apart
// from it along its sides. p is rewritten in place and needs room for five points.
void TextureMapper::SetTriangleMapping(PointRecord* p, bool cutAtP1) {
  const auto unit = [](double x, double y, double* out) {
    const double l = std::sqrt(x * x + y * y);
    out[0] = l == 0 ? x : x / l;
    out[1] = l == 0 ? y : y / l;
  };
  double e1[2], e2[2];
  // Copies are taken first because the assignments below overwrite p.
  const PointRecord P0 = p[0], P1 = p[1], P2 = p[2];
  if (cutAtP1) {
    unit(P0.x - P1.x, P0.y - P1.y, e1);
    unit(P2.x - P1.x, P2.y - P1.y, e2);
    p[3] = P2;
    // Copying the whole record before moving x and y keeps its other fields. With P1 at (10, 0)
    // and P0 at (0, 0), the next line puts p[1] at (9.99, 0).
    p[2] = P1, p[2].x = P1.x + 0.01 * e2[0], p[2].y = P1.y + 0.01 * e2[1];
    p[1] = P1, p[1].x = P1.x + 0.01 * e1[0], p[1].y = P1.y + 0.01 * e1[1];
    p[4] = p[0];
  } else {
    unit(P1.x - P0.x, P1.y - P0.y, e1);
    unit(P2.x - P0.x, P2.y - P0.y, e2);
    p[3] = P2;
    p[2] = P1;
    p[1] = P0, p[1].x = P0.x + 0.01 * e1[0], p[1].y = P0.y + 0.01 * e1[1];
    p[0] = P0, p[0].x = P0.x + 0.01 * e2[0], p[0].y = P0.y + 0.01 * e2[1];
    p[4] = p[0];
  }
  SetCornerMapping(p);
}

// Turns the outline, takes its bounding rectangle and turns the corners of that back into q. At
// least one point is needed.
void TextureMapper::SetAngleMapping(const PointRecord* points, int n, PointRecord* q, double angle) {
  const double s = std::sin(angle), c = std::cos(angle);
  double xmin = 1e300, xmax = -1e300, ymin = 1e300, ymax = -1e300;
  for (int i = 0; i < n; ++i) {
    const double x = points[i].x * c - points[i].y * s, y = points[i].y * c + points[i].x * s;
    xmin = std::min(xmin, x), xmax = std::max(xmax, x);
    ymin = std::min(ymin, y), ymax = std::max(ymax, y);
  }
  // The margin keeps outline points inside the rectangle despite rounding, and gives points lying
  // on one line an area to map.
  xmin -= 1.0, ymin -= 1.0, xmax += 1.0, ymax += 1.0;
  const auto back = [s, c](double x, double y, PointRecord& out) {
    out = PointRecord{};
    out.x = y * s + x * c;
    out.y = y * c - x * s;
  };
  back(xmin, ymin, q[0]);
  back(xmax, ymin, q[1]);
  back(xmax, ymax, q[2]);
  back(xmin, ymax, q[3]);
}

// Builds two linear functions from the rectangle: u is 0 at q[0] and 1 at q[1], v is 0 at q[0] and
// 1 at q[2]. MapAngle may be used only after this returns true.
bool TextureMapper::CheckAngleMapping(const PointRecord* q) {
  double a0 = q[2].y - q[1].y, a1 = q[1].x - q[2].x, a2 = -(a0 * q[0].x + a1 * q[0].y);
  double b0 = q[0].y - q[1].y, b1 = q[1].x - q[0].x, b2 = -(b1 * q[0].y + b0 * q[0].x);
  const double det = b1 * a0 - a1 * b0;
  // A rectangle without area would divide by zero; the negated test also catches NaN, and
  // angleMap_ keeps its old values.
  if (!(std::fabs(det) >= 1e-15)) return false;
  a0 /= det, a1 /= det, a2 /= det, b0 /= det, b1 /= det, b2 /= det;
  const double m[6] = {a0, a1, a2, b0, b1, b2};
  std::copy(m, m + 6, angleMap_);
  return true;
}

bool TextureMapper::MapAngle(double x, double y, double* u, double* v) const {
  *u = angleMap_[0] * x + angleMap_[1] * y + angleMap_[2];
  *v = angleMap_[3] * x + angleMap_[4] * y + angleMap_[5];
  return *u >= 0 && *u <= 1 && *v >= 0 && *v <= 1;
}

// The bounds are inclusive: 10 to 19 is ten pixels. The old table goes first, so after any failure
// it is empty and both build methods decline.
bool TextureMapper::SetScreenRect(int left, int right, int top, int bottom) {
  table_.clear();
  if (right < left || bottom < top) return false;
  // Widened before subtracting, as the span of two extreme ints does not fit an int.
  const std::int64_t w = static_cast<std::int64_t>(right) - left + 1, h = static_cast<std::int64_t>(bottom) - top + 1;
  // A table is capped in bytes: a failed table leaves the surface untextured.
  constexpr std::int64_t kMaxTableEntries = 64ll * 1024 * 1024;
  if (w * h > kMaxTableEntries) return false;
  left_ = left, top_ = top, width_ = static_cast<int>(w), height_px_ = static_cast<int>(h);
  try {
    // Pixels that no sample reaches keep this value.
    table_.assign(static_cast<std::size_t>(w * h), kUnsampled);
  } catch (const std::bad_alloc&) {
    table_.clear();
    return false;
  }
  return true;
}

// Entries hold u and v as 16-bit numbers, and this table turns them back to fractions without
// dividing. Dividing by 65535 makes the last one exactly 1.0. It is built once, on the first call.
const double* TextureMapper::Fractions() {
  static const std::vector<double> fractions = [] {
    std::vector<double> f(0x10000);
    for (std::size_t k = 0; k < f.size(); ++k) f[k] = static_cast<double>(k) / 65535.0;
    return f;
  }();
  return fractions.data();
}

// Fills the table forwards, from texture to screen, so nothing has to be solved per pixel. p needs
// its fifth, closing point; where samples share a pixel, the last one stays.
bool TextureMapper::BuildCellTable(const PointRecord* p) {
  if (table_.empty()) return false;
  double L[4];
  for (int k = 0; k < 4; ++k) L[k] = std::hypot(p[k + 1].x - p[k].x, p[k + 1].y - p[k].y);
  int nu = Trunc((L[0] + L[2]) / 2 + 1), nv = Trunc((L[1] + L[3]) / 2 + 1);
  nu = std::max(nu, width_), nv = std::max(nv, height_px_);
  // About two samples per pixel, so that rounding leaves few gaps: opposite sides of 300 and 320
  // average 310, which gives 311 and then 621 steps. The cap bounds the work on huge surfaces.
  nu = std::min(2 * nu - 1, 8000), nv = std::min(2 * nv - 1, 8000);
  const float Ax = static_cast<float>(p[0].x - p[1].x + p[2].x - p[3].x);
  const float Ay = static_cast<float>(p[0].y - p[1].y + p[2].y - p[3].y);
  const float Bx = static_cast<float>(p[1].x - p[0].x), By = static_cast<float>(p[1].y - p[0].y);
  const float Cx = static_cast<float>(p[3].x - p[0].x), Cy = static_cast<float>(p[3].y - p[0].y);
  const float Px = static_cast<float>(p[0].x), Py = static_cast<float>(p[0].y);
  for (int j = 0; j <= nv; ++j) {
    const float v = static_cast<float>(j) / static_cast<float>(nv);
    for (int i = 0; i <= nu; ++i) {
      const float u = static_cast<float>(i) / static_cast<float>(nu);
      const int X = Trunc((Ax * v + Bx) * u + Cx * v + Px + 0.5f);
      const int Y = Trunc((Ay * v + By) * u + Cy * v + Py + 0.5f);
      const std::int64_t index = (static_cast<std::int64_t>(Y) - top_) * width_ + (static_cast<std::int64_t>(X) - left_);
      if (index < 0 || index >= static_cast<std::int64_t>(table_.size())) continue;
      table_[static_cast<std::size_t>(index)] = Entry(Trunc(u * 65535.0), Trunc(v * 65535.0));
    }
  }
  return true;
}

// Fits the texture between four curved sides of an outline whose last point repeats the first. o
// may be rotated in place, and the starts and counts handed back in boundaries refer to it after
// that.
bool TextureMapper::BuildOutlineTable(PointRecord* o, int n, int (*boundaries)[2]) {
  if (table_.empty() || n < 5) return false;
  const int ring = n - 1;
  // The four boundaries: by the corner indices, or the ring split evenly.
  int start[4], count[4];
  bool byCorners = f_.kind == kTexPlaneWarp && f_.cornersPresent;
  for (int k = 0; k < 4 && byCorners; ++k)
    if (f_.corners[k] >= ring) byCorners = false;
  if (byCorners) {
    int c[4] = {f_.corners[0], f_.corners[1], f_.corners[2], f_.corners[3]};
    // The outline is rotated so the first corner sits at index 0: in a ring of 8, corners 6, 0, 2,
    // 4 become 0, 2, 4, 6. Sorting then puts the others in outline order, as each side must run
    // forwards.
    if (c[0] != 0) {
      std::vector<PointRecord> turned(o + c[0], o + ring);
      turned.insert(turned.end(), o, o + c[0]);
      std::copy(turned.begin(), turned.end(), o);
      o[ring] = o[0];
      for (int k = 1; k < 4; ++k) c[k] = (c[k] + ring - c[0]) % ring;
      c[0] = 0;
      std::sort(c + 1, c + 4);
    }
    start[0] = 0, count[0] = c[1] + 1;
    start[1] = c[1], count[1] = c[2] - c[1] + 1;
    start[2] = c[2], count[2] = c[3] - c[2] + 1;
    start[3] = c[3], count[3] = ring - c[3] + 1;
  } else {
    // Neighbouring sides share their end point, hence the extra 1 in each count. Points left over
    // go to the later sides: a ring of 10 gives 2, 2, 3 and 3 segments, starting at 0, 2, 4 and 7.
    const int q = ring / 4, r = ring % 4;
    for (int k = 0; k < 4; ++k) start[k] = k * q, count[k] = q + 1;
    if (r == 1) count[3] = q + 2;
    if (r == 2) count[2] = q + 2, start[3] = 3 * q + 1, count[3] = q + 2;
    if (r == 3) count[1] = q + 2, start[2] = 2 * q + 1, count[2] = q + 2, start[3] = 3 * q + 2, count[3] = q + 2;
  }
  if (boundaries)
    for (int k = 0; k < 4; ++k) boundaries[k][0] = start[k], boundaries[k][1] = count[k];
  double S[4];
  for (int k = 0; k < 4; ++k) {
    // Repeated or descending corner indices leave a side with fewer than two points, and the table
    // cannot be built.
    if (count[k] < 2) return false;
    S[k] = 0;
    for (int i = 1; i < count[k]; ++i) {
      const PointRecord& a = o[start[k] + i - 1];
      const PointRecord& b = o[start[k] + i];
      S[k] += std::hypot(b.x - a.x, b.y - a.y);
    }
  }
  int nu = Trunc((S[0] + S[2]) / 2), nv = Trunc((S[1] + S[3]) / 2);
  nu = std::max(nu, width_), nv = std::max(nv, height_px_);
  nu = std::min(2 * nu + 1, 4000), nv = std::min(2 * nv + 1, 4000);
  --nu, --nv;
  if (nu < 1 || nv < 1) return false;
  // Each boundary resampled at even steps along it.
  std::vector<float> C[4];
  for (int k = 0; k < 4; ++k) {
    const int steps = (k % 2 == 0) ? nu : nv;
    const double step = S[k] / steps;
    C[k].reserve(static_cast<std::size_t>(2 * (steps + 2)));
    // a is how far the next sample lies back from the end of the current segment. The small start
    // value makes the first sample fall at the side's beginning instead of being missed through
    // rounding.
    double a = 0.0001;
    for (int i = 1; i < count[k]; ++i) {
      const PointRecord& p = o[start[k] + i - 1];
      const PointRecord& q = o[start[k] + i];
      const double len = std::hypot(q.x - p.x, q.y - p.y);
      a += len;
      // What remains of a carries into the next segment, so samples stay evenly spaced round
      // bends. With step 1 and a segment of 2.5, three samples leave a near -0.5, and the next one
      // falls 0.5 into the following segment. Zero-length segments are passed over to avoid
      // dividing by zero.
      while (a > 0 && len > 0) {
        if (C[k].size() >= static_cast<std::size_t>(2 * (steps + 1))) break;
        C[k].push_back(static_cast<float>(q.x - (a / len) * (q.x - p.x)));
        C[k].push_back(static_cast<float>(q.y - (a / len) * (q.y - p.y)));
        a -= step;
      }
      if (len == 0) continue;
    }
    // Short by rounding: the boundary's end closes it.
    const PointRecord& end = o[start[k] + count[k] - 1];
    while (C[k].size() < static_cast<std::size_t>(2 * (steps + 1))) {
      C[k].push_back(static_cast<float>(end.x));
      C[k].push_back(static_cast<float>(end.y));
    }
  }
  const auto X = [&C](int k, int i) { return C[k][static_cast<std::size_t>(2 * i)]; };
  const auto Y = [&C](int k, int i) { return C[k][static_cast<std::size_t>(2 * i + 1)]; };
  // Each corner is the mean of the two side ends that meet there, as resampling can leave them
  // slightly apart.
  const float Cax = (X(3, nv) + X(0, 0)) / 2, Cay = (Y(3, nv) + Y(0, 0)) / 2;
  const float Cdx = (X(0, nu) + X(1, 0)) / 2, Cdy = (Y(0, nu) + Y(1, 0)) / 2;
  const float Ccx = (X(1, nv) + X(2, 0)) / 2, Ccy = (Y(1, nv) + Y(2, 0)) / 2;
  const float Cbx = (X(2, nu) + X(3, 0)) / 2, Cby = (Y(2, nu) + Y(3, 0)) / 2;
  const double du = 1.0 / nu, dv = 1.0 / nv;
  // Each column of samples: where it stands along the first boundary
  // and its step towards the third (16.16 fixed point), and its u.
  struct Column {
    std::int64_t x, dx, y, dy;
    std::uint32_t u;
  };
  std::vector<Column> columns(static_cast<std::size_t>(nu) + 1);
  for (int i = 0; i <= nu; ++i) {
    Column& c = columns[static_cast<std::size_t>(i)];
    c.x = Trunc(X(0, i) * 65536.0 + 0.5);
    // The sides run round the outline, so the third is walked against the first and has to be read
    // backwards; the fourth is likewise read from its end below.
    c.dx = Trunc((X(2, nu - i) - X(0, i)) * dv * 65536.0 + 0.5);
    c.y = Trunc(Y(0, i) * 65536.0 + 0.5);
    c.dy = Trunc((Y(2, nu - i) - Y(0, i)) * dv * 65536.0 + 0.5);
    c.u = static_cast<std::uint32_t>(Trunc(i * du * 65535.0));
  }
  // The table's place in locals: the stores into it could otherwise be
  // taken to change them.
  const std::int64_t left = left_, top = top_, width = width_, height = height_px_;
  std::uint32_t* table = table_.data();
  double t = 0;
  for (int j = 0; j <= nv; ++j, t += dv) {
    const int vEntry = Trunc(t * 65535.0);
    const float Px = X(3, nv - j), Py = Y(3, nv - j);
    // A pixel is the column's point between the first and third sides plus this offset, which
    // moves from the fourth side to the second across the row. The blended corners are subtracted
    // because both pairs of sides contain them. The inner 0.5 rounds to the nearest pixel.
    std::int64_t Rx = Trunc((Px - (1 - t) * Cax - t * Cbx + 0.5) * 65536.0 + 0.5);
    const std::int64_t dRx = Trunc((X(1, j) - Px - (1 - t) * (Cdx - Cax) - t * (Ccx - Cbx)) * du * 65536.0 + 0.5);
    std::int64_t Ry = Trunc((Py - (1 - t) * Cay - t * Cby + 0.5) * 65536.0 + 0.5);
    const std::int64_t dRy = Trunc((Y(1, j) - Py - (1 - t) * (Cdy - Cay) - t * (Ccy - Cby)) * du * 65536.0 + 0.5);
    // Later samples write over earlier ones, in this order.
    for (Column& c : columns) {
      const std::int64_t column = ((c.x + Rx) >> 16) - left, row = ((c.y + Ry) >> 16) - top;
      // As unsigned numbers, negative positions become huge, so one comparison per axis checks
      // both ends.
      if (static_cast<std::uint64_t>(column) < static_cast<std::uint64_t>(width) &&
          static_cast<std::uint64_t>(row) < static_cast<std::uint64_t>(height))
        table[row * width + column] = Entry(static_cast<int>(c.u), vEntry);
      Rx += dRx, Ry += dRy;
      // Columns carry their position from row to row, so they are stepped even when the pixel fell
      // outside the table.
      c.x += c.dx, c.y += c.dy;
    }
  }
  return true;
}

// Returns 0 with u and v set, or one of Solve's failure codes. A pixel beside a corner takes that
// corner's coordinates, and one on an edge has the coordinate constant there fixed, so rounding
// cannot push border pixels out of range.
int TextureMapper::SolveAtCorners(double x, double y, double* u, double* v) const {
  static const double kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  bool uFixed = false, vFixed = false;
  for (int k = 0; k < 4; ++k) {
    const Edge& e = edges_[k];
    if (std::fabs(e.x - x) < 1 && std::fabs(e.y - y) < 1) {
      *u = kCornerUV[k][0];
      *v = kCornerUV[k][1];
      return 0;
    }
    if (std::fabs((x - e.x) * e.ey - (y - e.y) * e.ex) > e.tolerance) continue;
    // A vertical edge has no width to lie between, so the distance test above stands alone; level
    // edges are treated the same way in y.
    const bool betweenX = e.ex == 0 || (x >= e.minX && x <= e.maxX);
    const bool betweenY = e.ey == 0 || (y >= e.minY && y <= e.maxY);
    if (betweenX && betweenY) {
      if (k == 0) *v = 0, vFixed = true;
      if (k == 1) *u = 1, uFixed = true;
      if (k == 2) *v = 1, vFixed = true;
      if (k == 3) *u = 0, uFixed = true;
      // The first matching edge decides, so the order of the edges matters.
      break;
    }
  }
  return Solve(x, TermsOf(a_, b_, c_, y), uFixed, vFixed, u, v);
}

// Finds the x ranges in which a corner or edge test could succeed on this row; elsewhere the tests
// can be skipped. It writes to row_ from a const method, so threads must not solve on one mapper
// at the same time.
void TextureMapper::PrepareRow(double y) const {
  CornerRow& row = row_;
  row.valid = true;
  row.y = y;
  row.terms = TermsOf(a_, b_, c_, y);
  row.nearCount = 0;
  constexpr double kAll = std::numeric_limits<double>::infinity();
  const auto near = [&row](double low, double high) {
    // Drops empty ranges and NaN. An edge adds at most two ranges, so eight slots are enough.
    if (!(low <= high)) return;
    row.low[row.nearCount] = low, row.high[row.nearCount] = high;
    ++row.nearCount;
  };
  for (const Edge& e : edges_) {
    // A corner within a pixel of y: the corner test may hold within a
    // pixel of its x.
    if (std::fabs(e.y - y) < 1) near(e.x - 1, e.x + 1);
    // The edge test holds only where y lies along the edge (or the edge is
    // level) and the edge's line passes within its tolerance.
    if (!(e.ey == 0 || (y >= e.minY && y <= e.maxY))) continue;
    const double c = (y - e.y) * e.ex;
    if (!std::isfinite(c) || !std::isfinite(e.x) || !std::isfinite(e.ey) || !std::isfinite(e.tolerance)) {
      near(-kAll, kAll);  // nothing to be sure of: every pixel tested
      continue;
    }
    // Mirrors the test in SolveAtCorners, which sets no x limits on a vertical edge.
    double low = e.ex == 0 ? -kAll : e.minX, high = e.ex == 0 ? kAll : e.maxX;
    if (e.ey == 0) {
      // (x - e.x) 0 - c is -c for every x.
      if (std::fabs(c) > e.tolerance) continue;
    } else {
      // Where |(x - e.x) ey - c| <= tolerance, widened by a pixel and far
      // more than the rounding of either side.
      const double centre = e.x + c / e.ey;
      const double reach = (e.tolerance + std::fabs(c)) / std::fabs(e.ey);
      // For an edge from (0, 0) to (10, 20) at y = 10, the centre is 5 and half is 20 / 20 + 1 =
      // 2, giving x from 3 to 7. Too wide a range only costs time; too narrow a one would change
      // results.
      const double half = e.tolerance / std::fabs(e.ey) + 1 + 1e-9 * (std::fabs(e.x) + std::fabs(centre) + reach);
      low = std::max(low, centre - half), high = std::min(high, centre + half);
    }
    near(low, high);
  }
}

// Gives the same answers as SolveAtCorners but costs less when many pixels share one y. A new y,
// or new corners, rebuilds the row first.
int TextureMapper::SolveAtCornersAlongRow(double x, double y, double* u, double* v) const {
  if (!std::isfinite(x)) return SolveAtCorners(x, y, u, v);
  if (!row_.valid || row_.y != y) PrepareRow(y);
  for (int k = 0; k < row_.nearCount; ++k)
    if (!(x < row_.low[k] || x > row_.high[k])) return SolveAtCorners(x, y, u, v);
  return Solve(x, row_.terms, false, false, u, v);
}

// Does the same as SolveAtCorners with edges computed from p. The coefficients still come from
// SetCornerMapping, so p must hold the same corners, closing point included.
int TextureMapper::SolveCornerMapping(const PointRecord* p, double x, double y, double* u, double* v) const {
  static const double kCornerUV[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  bool uFixed = false, vFixed = false;
  for (int k = 0; k < 4; ++k) {
    if (std::fabs(p[k].x - x) < 1 && std::fabs(p[k].y - y) < 1) {
      *u = kCornerUV[k][0];
      *v = kCornerUV[k][1];
      return 0;
    }
    const double ex = p[k + 1].x - p[k].x, ey = p[k + 1].y - p[k].y;
    const bool onLine = std::fabs((x - p[k].x) * ey - (y - p[k].y) * ex) <= std::max(std::fabs(ex), std::fabs(ey));
    const bool betweenX = ex == 0 || (x >= std::min(p[k].x, p[k + 1].x) && x <= std::max(p[k].x, p[k + 1].x));
    const bool betweenY = ey == 0 || (y >= std::min(p[k].y, p[k + 1].y) && y <= std::max(p[k].y, p[k + 1].y));
    if (onLine && betweenX && betweenY) {
      if (k == 0) *v = 0, vFixed = true;
      if (k == 1) *u = 1, uFixed = true;
      if (k == 2) *v = 1, vFixed = true;
      if (k == 3) *u = 0, uFixed = true;
      break;
    }
  }
  return Solve(x, TermsOf(a_, b_, c_, y), uFixed, vFixed, u, v);
}

// Codes: 0 solved, 1 no usable equation, 2 both roots fit and the choice is open, 3 no root fits,
// 4 the linear answer is outside 0 to 1. A fixed coordinate is left as the caller set it, and a
// failure in u returns before v is tried.
int TextureMapper::Solve(double x, const RowTerms& t, bool uFixed, bool vFixed, double* u, double* v) const {
  // otherY: other[0] y.
  const auto solve = [&](const double* k3, const double* other, double otherY, double* out) {
    // Below this size the squared term is dropped, since dividing by it would blow up rounding;
    // parallelograms, where it is zero, take the linear branch.
    if (std::fabs(k3[2]) >= 1e-5) {
      const double m = (-k3[1] + a_[1] * x - t.ay) / (2 * k3[2]);
      const double q = (k3[0] - other[1] * x + otherY) / k3[2];
      const double disc = m * m - q;
      if (disc < 0) return 3;
      const double s = std::sqrt(disc);
      // Exactly one root may lie between 0 and 1: m = 1 and s = 0.7 give 0.3 and 1.7, so 0.3 is
      // taken.
      const bool in1 = m - s >= 0 && m - s <= 1, in2 = m + s >= 0 && m + s <= 1;
      if (in1 && in2) return 2;
      if (!in1 && !in2) return 3;
      *out = in1 ? m - s : m + s;
      return 0;
    }
    const double l = k3[1] - a_[1] * x + t.ay;
    if (std::fabs(l) < 1e-15) return 1;
    *out = (other[1] * x - otherY - k3[0]) / l;
    return *out < 0 || *out > 1 ? 4 : 0;
  };
  if (!uFixed) {
    const int r = solve(ku_, c_, t.cy, u);
    if (r != 0) return r;
  }
  if (!vFixed) {
    const int r = solve(kv_, b_, t.by, v);
    if (r != 0) return r;
  }
  return 0;
}

}  // namespace render
