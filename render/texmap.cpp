#include "render/texmap.h"

#include <algorithm>
#include <cmath>
#include <tuple>
#include <utility>

#include "render/saturate.h"

namespace render {

namespace {

constexpr double kPi = 3.1415926535898;
constexpr double kUnit32 = 4294967295.0;
constexpr double kRim = 0.001;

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
bool WorldKind(int kind) { return kind == kTexSpherical || (kind >= kTexBoxTop && kind <= kTexBoxBack) || kind == kTexCylindrical; }
std::uint32_t Clamped32(double v) {
  const double r = std::floor(std::clamp(v, 0.0, kUnit32) + 0.5);
  return r >= kUnit32 ? 0xFFFFFFFFu : static_cast<std::uint32_t>(r);
}

}  // namespace

bool IsKnownTextureKind(int kind) {
  return WorldKind(kind) || kind == kTexGridOnly || kind == kTexGridAndPlane || kind == kTexPlaneWarp ||
         kind == kTexPlaneCutOff;
}

TextureFields DecodeTextureDescriptor(const TextureDescriptor& d) {
  const std::uint8_t* b = d.bytes;
  TextureFields f;
  f.textured = b[0] != 0;
  f.tile = (b[0] & 0x40) != 0;
  f.seamless = (b[0] & 0x20) != 0;
  f.mirrorAcross = (b[0] & 0x10) != 0;
  f.mirrorDown = (b[0] & 0x08) != 0;
  f.quarterTurns = (b[0] >> 1) & 3;
  f.cornersPresent = (b[0] & 0x01) != 0;
  f.kind = b[3];
  f.tileBySize = (b[15] & 0x80) != 0;
  if (f.tileBySize) {
    f.textureScale = Be16(b + 1) / 640.0;
    f.aspect = Be16(b + 13) / 500.0;
  } else {
    f.tilesAcross = b[1];
    f.tilesDown = b[2];
  }
  if (WorldKind(f.kind)) {
    f.angle = (b[4] >> 3) * kPi / 15.0;
    double x = Be32(b + 5) / kUnit32, y = Be32(b + 9) / kUnit32;
    const double zz = 1.0 - x * x - y * y;
    double z = zz > 0.0 ? std::sqrt(zz) : 0.0;
    if (b[4] & 1) x = -x;
    if (b[4] & 2) y = -y;
    if (b[4] & 4) z = -z;
    f.axis[0] = x, f.axis[1] = y, f.axis[2] = z;
  } else if (f.kind == kTexPlaneCutOff) {
    f.angle = b[4] * 2.0 * kPi / 180.0;
  } else if (f.kind == kTexPlaneWarp) {
    f.corners[0] = Be16(b + 4);
    f.corners[1] = Be16(b + 6);
    f.corners[2] = Be16(b + 8);
    f.corners[3] = Be16(b + 10);
  }
  return f;
}

TextureDescriptor EncodeTextureDescriptor(const TextureFields& f) {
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
    PutBe16(b + 1, static_cast<unsigned>(std::clamp(std::lround(f.textureScale * 640.0), 0L, 65535L)));
    PutBe16(b + 13, static_cast<unsigned>(std::clamp(std::lround(f.aspect * 500.0), 0L, 65535L)));
    b[15] |= 0x80;
  } else {
    b[1] = static_cast<std::uint8_t>(std::clamp(f.tilesAcross, 0, 255));
    b[2] = static_cast<std::uint8_t>(std::clamp(f.tilesDown, 0, 255));
  }
  if (WorldKind(f.kind)) {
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

bool UsableTextureDescriptor(const TextureFields& f, int outlinePoints) {
  if (!f.textured || !IsKnownTextureKind(f.kind)) return false;
  if (!f.tileBySize && (f.tilesAcross < 1 || f.tilesDown < 1)) return false;
  if (f.tileBySize && (!(f.textureScale > 0.0) || !(f.aspect > 0.0))) return false;
  if (f.kind == kTexPlaneWarp && f.cornersPresent) {
    // The outline's closing point repeats the first: indices below the rest.
    for (const std::uint16_t c : f.corners)
      if (c >= outlinePoints - 1) return false;
  }
  return true;
}

bool TextureMapper::IsWorldKind(int kind) {
  return kind == kTexSpherical || kind == kTexCylindrical || (kind >= kTexBoxTop && kind <= kTexBoxBack);
}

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
    const double d = a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = i == j ? (d >= 0 ? 1.0 : -1.0) : 0.0;
  }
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

void TextureMapper::ToTextureFrame(const double* p, double* out) const {
  for (int i = 0; i < 3; ++i) out[i] = frame_[i][0] * p[0] + frame_[i][1] * p[1] + frame_[i][2] * p[2];
}

bool TextureMapper::MapWorld(const double* world, double* u, double* v) const {
  double p[3];
  ToTextureFrame(world, p);
  if (f_.kind == kTexSpherical) return MapSphere(p, u, v);
  if (f_.kind == kTexCylindrical) return MapCylinder(p, u, v);
  if (f_.kind >= kTexBoxTop && f_.kind <= kTexBoxBack) return MapBoxFace(p, u, v);
  return false;
}

void TextureMapper::SetExtents(const double* e) {
  for (int k = 0; k < 3; ++k) {
    centre_[k] = (e[k] + e[k + 3]) / 2.0;
    size_[k] = e[k + 3] - e[k] + 1e-15;
  }
  height_ = e[4] - e[1] + 1e-15;
  if (f_.kind == kTexCylindrical) centre_[1] = e[4];
}

bool TextureMapper::MapSphere(const double* p, double* u, double* v) const {
  const double d[3] = {p[0] - centre_[0], p[1] - centre_[1], p[2] - centre_[2]};
  const double r2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
  if (r2 == 0.0) return false;
  const double r = std::sqrt(r2);
  const double n[3] = {d[0] / r, d[1] / r, d[2] / r};
  const double s2 = 1.0 - n[1] * n[1];
  if (s2 == 0.0) {
    *u = 0.0;
    *v = n[1] >= 0 ? 0.0 : 1.0;
    return true;
  }
  const double ca = std::cos(f_.angle), sa = std::sin(f_.angle);
  *v = std::acos(std::clamp(n[1], -1.0, 1.0)) * 0.31830988618379;
  *u = std::acos(std::clamp((ca * n[0] + sa * n[2]) / std::sqrt(s2), -1.0, 1.0)) * 0.15915494309189;
  if (-sa * n[0] + ca * n[2] < 0) *u = 1.0 - *u;
  return true;
}

bool TextureMapper::MapCylinder(const double* p, double* u, double* v) const {
  *v = (centre_[1] - p[1]) / height_;
  if (std::fabs(*v) < kRim || std::fabs(1.0 - *v) < kRim) return false;
  double dx = p[0] - centre_[0], dz = p[2] - centre_[2];
  const double l2 = dx * dx + dz * dz;
  if (l2 == 0.0) return false;
  const double l = std::sqrt(l2);
  dx /= l, dz /= l;
  const double ca = std::cos(f_.angle), sa = std::sin(f_.angle);
  *u = std::acos(std::clamp(ca * dx + sa * dz, -1.0, 1.0)) * 0.15915494309189;
  if (-sa * dx + ca * dz < 0) *u = 1.0 - *u;
  return true;
}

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
  return !(std::fabs(*u) < kRim || std::fabs(1.0 - *u) < kRim || std::fabs(*v) < kRim || std::fabs(1.0 - *v) < kRim);
}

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
    e.tolerance = std::max(std::fabs(e.ex), std::fabs(e.ey));
    e.minX = std::min(p[k].x, p[k + 1].x), e.maxX = std::max(p[k].x, p[k + 1].x);
    e.minY = std::min(p[k].y, p[k + 1].y), e.maxY = std::max(p[k].y, p[k + 1].y);
  }
}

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
    const bool betweenX = e.ex == 0 || (x >= e.minX && x <= e.maxX);
    const bool betweenY = e.ey == 0 || (y >= e.minY && y <= e.maxY);
    if (betweenX && betweenY) {
      if (k == 0) *v = 0, vFixed = true;
      if (k == 1) *u = 1, uFixed = true;
      if (k == 2) *v = 1, vFixed = true;
      if (k == 3) *u = 0, uFixed = true;
      break;
    }
  }
  return Solve(x, y, uFixed, vFixed, u, v);
}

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
  return Solve(x, y, uFixed, vFixed, u, v);
}

int TextureMapper::Solve(double x, double y, bool uFixed, bool vFixed, double* u, double* v) const {
  const auto solve = [&](const double* k3, const double* other, double* out) {
    if (std::fabs(k3[2]) >= 1e-5) {
      const double m = (-k3[1] + a_[1] * x - a_[0] * y) / (2 * k3[2]);
      const double q = (k3[0] - other[1] * x + other[0] * y) / k3[2];
      const double disc = m * m - q;
      if (disc < 0) return 3;
      const double s = std::sqrt(disc);
      const bool in1 = m - s >= 0 && m - s <= 1, in2 = m + s >= 0 && m + s <= 1;
      if (in1 && in2) return 2;
      if (!in1 && !in2) return 3;
      *out = in1 ? m - s : m + s;
      return 0;
    }
    const double l = k3[1] - a_[1] * x + a_[0] * y;
    if (std::fabs(l) < 1e-15) return 1;
    *out = (other[1] * x - other[0] * y - k3[0]) / l;
    return *out < 0 || *out > 1 ? 4 : 0;
  };
  if (!uFixed) {
    const int r = solve(ku_, c_, u);
    if (r != 0) return r;
  }
  if (!vFixed) {
    const int r = solve(kv_, b_, v);
    if (r != 0) return r;
  }
  return 0;
}

void TextureMapper::Arrange(double* u, double* v) const {
  double a = *u, b = *v;
  switch (f_.quarterTurns & 3) {
    case 1: std::tie(a, b) = std::pair{b, 1 - a}; break;
    case 2: std::tie(a, b) = std::pair{1 - a, 1 - b}; break;
    case 3: std::tie(a, b) = std::pair{1 - b, a}; break;
    default: break;
  }
  const bool turned = (f_.quarterTurns & 1) != 0;
  if (f_.mirrorAcross) (turned ? b : a) = 1 - (turned ? b : a);
  if (f_.mirrorDown) (turned ? a : b) = 1 - (turned ? a : b);
  const auto tile = [this](double& t, int count) {
    if (count <= 1) return;
    t = count * t;
    const int i = Trunc(t);
    if (!f_.seamless || i % 2 == 0) t = t - i;
    else t = 1 - t + i;
  };
  tile(a, f_.tilesAcross);
  tile(b, f_.tilesDown);
  *u = a, *v = b;
}

std::uint32_t TextureMapper::Texel(const TextureImage& image, double u, double v) const {
  Arrange(&u, &v);
  const int w = image.Width(), h = image.Height();
  if (w <= 0 || h <= 0) return 0;
  int column = Trunc(Trunc((w + 0.5) * u) - 0.5);
  int row = Trunc(Trunc((h + 0.5) * v) - 0.5);
  column = std::clamp(column, 0, w - 1);
  row = std::clamp(row, 0, h - 1);
  return image.Pixel(column, row);
}

}  // namespace render
