#pragma once
// Texture mapping: the 16 bytes of an entity's TextureDescriptor as fields
// (big-endian, as the drawing stores them), and the mapper's geometry: the
// spherical, cylindrical and box-face lookups in the texture frame, the
// corner mapping of a four-cornered outline, and the final texel lookup
// with its quarter turns, mirrors and (seamless) tiling.
//
// A descriptor that names an unknown kind, no tiles or corners past the
// outline is not usable: the surface is drawn untextured.

#include <algorithm>
#include <cstdint>
#include <vector>

#include "core/records.h"
#include "render/saturate.h"

namespace render {

// Mapping kinds (byte 3): 16 x mapping + option.
enum TextureKind : int {
  kTexSpherical = 0,
  kTexGridOnly = 16,
  kTexGridAndPlane = 17,
  kTexBoxTop = 32,
  kTexBoxBottom = 33,
  kTexBoxLeft = 34,
  kTexBoxRight = 35,
  kTexBoxFront = 36,
  kTexBoxBack = 37,
  kTexCylindrical = 48,
  kTexPlaneWarp = 64,
  kTexPlaneCutOff = 65,
};
bool IsKnownTextureKind(int kind);

struct TextureFields {
  bool textured = false;
  bool tile = false;
  bool seamless = false;
  bool mirrorAcross = false;
  bool mirrorDown = false;
  int quarterTurns = 0;  // 0..3
  bool cornersPresent = false;
  int tilesAcross = 1, tilesDown = 1;  // 1..255, without tiling by size
  bool tileBySize = false;
  double textureScale = 1.0;  // with tiling by size (x 640 stored)
  double aspect = 1.0;        // with tiling by size (x 500 stored)
  int kind = 0;
  // Kinds 0, 32..37 and 48: the unit texture axis and the angle about it
  // (12-degree steps stored); kind 65 the turn (2-degree steps).
  double axis[3] = {0.0, -1.0, 0.0};
  double angle = 0.0;  // radians
  // Kind 64.
  std::uint16_t corners[4] = {0, 0, 0, 0};
};

// The fields of a descriptor, and the descriptor of the fields (values are
// rounded to what the bytes hold).
TextureFields DecodeTextureDescriptor(const TextureDescriptor& d);
TextureDescriptor EncodeTextureDescriptor(const TextureFields& f);

// Whether a descriptor can be drawn: textured, a known kind, tiles of at
// least one each way, corners within the outline of `outlinePoints`.
bool UsableTextureDescriptor(const TextureFields& f, int outlinePoints);

// The texture image the lookups read: width x height pixels, 0x00bbggrr.
class TextureImage {
 public:
  virtual ~TextureImage() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual std::uint32_t Pixel(int column, int row) const = 0;
};

class TextureMapper {
 public:
  explicit TextureMapper(const TextureFields& fields) : f_(fields) {}

  // The frame of the world kinds from the extents in the texture frame
  // (min x, y, z, max x, y, z).
  void SetExtents(const double* extents);
  const double* Centre() const { return centre_; }

  // The world kinds (0, 32..37, 48): the rotation that turns the texture
  // axis onto (0, -1, 0), for the box faces after the turn about y; a
  // world point into the texture frame; and (u, v) of a world point by the
  // kind (false when it gets no texel, or for the other kinds).
  static bool IsWorldKind(int kind);
  void PrepareFrame();
  void ToTextureFrame(const double* world, double* out) const;
  bool MapWorld(const double* world, double* u, double* v) const;

  // (u, v) of a point in the texture frame; false when it gets no texel.
  bool MapSphere(const double* p, double* u, double* v) const;
  bool MapCylinder(const double* p, double* u, double* v) const;
  bool MapBoxFace(const double* p, double* u, double* v) const;

  // The corner mapping of four screen corners (the fifth repeats the
  // first): P(u, v) = P0 + u B + v C + u v A.
  void SetCornerMapping(const PointRecord* corners);
  // A triangle (P0, P1, P2 and P3 = P0) widened into four corners by an
  // edge 0.01 pixels long in place of P1 (cutAtP1) or of P0; the array
  // (five points) is changed in place, and the corner mapping set.
  void SetTriangleMapping(PointRecord* corners, bool cutAtP1);

  // Tiling by size: the tile counts from the lengths of the surface along
  // u and v (drawing units, four to the texture's pixel at scale 1) and
  // the image's size, by the quarter turns; nothing without the flag.
  bool TilesBySize() const { return f_.tileBySize; }
  void SetTilesBySize(double lu, double lv, int imageWidth, int imageHeight);
  const TextureFields& Fields() const { return f_; }
  const double* Extents() const { return extents_; }

  // The turned rectangle (kind 65): the box of the outline's n points
  // turned by `angle`, widened by a pixel and turned back, as four corners
  // (q[0] maps to (0, 0), q[1] to (1, 0), q[2] to (1, 1)); the affine
  // mapping of those corners (false when they are degenerate); and (u, v)
  // of a pixel, false outside the rectangle.
  static void SetAngleMapping(const PointRecord* points, int n, PointRecord* q, double angle);
  bool CheckAngleMapping(const PointRecord* q);
  bool MapAngle(double x, double y, double* u, double* v) const;

  // The per-pixel table over a screen rectangle (inclusive bounds): a
  // cell's bilinear patch sampled densely, or a many-cornered outline's
  // Coons patch of its four boundaries (n points, the last the first;
  // the outline may be turned in place to start at the first corner).
  // False when the table cannot be had or the outline is too short.
  bool SetScreenRect(int left, int right, int top, int bottom);
  bool BuildCellTable(const PointRecord* corners);
  // boundaries, when given, gets each boundary's first point and count.
  bool BuildOutlineTable(PointRecord* outline, int n, int (*boundaries)[2] = nullptr);
  // (u, v) of the table at (x, y); false outside it or where no sample
  // fell.
  bool LookupTable(int x, int y, double* u, double* v) const;
  void ReleaseTable() { table_.clear(); table_.shrink_to_fit(); }

  // 0 when (x, y) has its (u, v), else the failing case (1..4).
  int SolveCornerMapping(const PointRecord* corners, double x, double y, double* u, double* v) const;
  // The same for the corners SetCornerMapping was given, from what it
  // prepared (the rasterisers' per-pixel lookup).
  int SolveAtCorners(double x, double y, double* u, double* v) const;

  // The texel at (u, v) after the turns, mirrors and tiling; the colour
  // as 0x00bbggrr.
  std::uint32_t Texel(const TextureImage& image, double u, double v) const;
  // The same steps on (u, v) alone.
  void Arrange(double* u, double* v) const;

 private:
  TextureFields f_;
  double centre_[3] = {0, 0, 0};
  double size_[3] = {1, 1, 1};
  double height_ = 1;
  double a_[2] = {0, 0}, b_[2] = {0, 0}, c_[2] = {0, 0}, p0_[2] = {0, 0};
  double ku_[3] = {0, 0, 0}, kv_[3] = {0, 0, 0};
  double frame_[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  double angleMap_[6] = {0, 0, 0, 0, 0, 0};
  double extents_[6] = {0, 0, 0, 0, 0, 0};
  // The per-pixel table: u in the low 16 bits and v in the high, 65535
  // for 1; kUnsampled where nothing was sampled.
  int left_ = 0, top_ = 0, width_ = 0, height_px_ = 0;
  std::vector<std::uint32_t> table_;
  static constexpr std::uint32_t kUnsampled = 0xFFFFFFFFu;
  // An entry never reads as the unsampled mark (1, 1 lands a step short).
  static std::uint32_t Entry(int u, int v) {
    const std::uint32_t e = static_cast<std::uint32_t>(u & 0xFFFF) | static_cast<std::uint32_t>(v & 0xFFFF) << 16;
    return e == kUnsampled ? 0xFFFFFFFEu : e;
  }
  // The corners' edges as SetCornerMapping prepared them.
  struct Edge {
    double x = 0, y = 0, ex = 0, ey = 0, tolerance = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
  };
  Edge edges_[4];
  int Solve(double x, double y, bool uFixed, bool vFixed, double* u, double* v) const;
};

// The final lookup, inline: every textured pixel takes it.
inline void TextureMapper::Arrange(double* u, double* v) const {
  double a = *u, b = *v;
  switch (f_.quarterTurns & 3) {
    case 1: { const double t = a; a = b; b = 1 - t; } break;
    case 2: a = 1 - a, b = 1 - b; break;
    case 3: { const double t = a; a = 1 - b; b = t; } break;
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

inline std::uint32_t TextureMapper::Texel(const TextureImage& image, double u, double v) const {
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
