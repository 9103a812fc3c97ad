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
#include <cstddef>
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
  // An image held in memory gives its pixels, Width() a row, top row
  // first, as Pixel gives them: the per-pixel lookups read them there
  // rather than through a call each. Null for the others.
  virtual const std::uint32_t* Pixels() const { return nullptr; }
};

// An image as the per-pixel lookups read it, taken once per surface.
struct TexelSource {
  TexelSource() = default;
  explicit TexelSource(const TextureImage& i)
      : image(&i), pixels(i.Pixels()), width(i.Width()), height(i.Height()), columns(width + 0.5),
        rows(height + 0.5) {}
  const TextureImage* image = nullptr;
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  double columns = 0, rows = 0;  // width + 0.5 and height + 0.5: the lookup's scales
  std::uint32_t At(int column, int row) const {
    return pixels ? pixels[static_cast<std::size_t>(row) * static_cast<std::size_t>(width) +
                           static_cast<std::size_t>(column)]
                  : image->Pixel(column, row);
  }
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
  // SolveAtCorners for pixels along a row: what y alone decides is worked
  // out once a row, and the edge and corner tests run only on the
  // stretches of the row near an edge or a corner. The answers are
  // SolveAtCorners' to the bit.
  int SolveAtCornersAlongRow(double x, double y, double* u, double* v) const;

  // The texel at (u, v) after the turns, mirrors and tiling; the colour
  // as 0x00bbggrr.
  std::uint32_t Texel(const TextureImage& image, double u, double v) const { return Texel(TexelSource(image), u, v); }
  std::uint32_t Texel(const TexelSource& image, double u, double v) const;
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
  // k / 65535 for every 16-bit k: a table entry's u and v without a
  // division each.
  static const double* Fractions();
  const double* fractions_ = Fractions();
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
  // The products of y that the solve takes (a_[0] y, c_[0] y for u and
  // b_[0] y for v).
  struct RowTerms {
    double ay = 0, cy = 0, by = 0;
  };
  static RowTerms TermsOf(const double* a, const double* b, const double* c, double y) {
    return RowTerms{a[0] * y, c[0] * y, b[0] * y};
  }
  int Solve(double x, const RowTerms& t, bool uFixed, bool vFixed, double* u, double* v) const;
  // The row SolveAtCornersAlongRow last prepared: its y, terms and the
  // stretches [low, high] of x where an edge or corner test may hold.
  struct CornerRow {
    bool valid = false;
    double y = 0;
    RowTerms terms;
    int nearCount = 0;
    double low[8] = {}, high[8] = {};
  };
  mutable CornerRow row_;
  void PrepareRow(double y) const;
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

inline bool TextureMapper::LookupTable(int x, int y, double* u, double* v) const {
  if (table_.empty()) return false;
  const std::int64_t i = (static_cast<std::int64_t>(y) - top_) * width_ + (static_cast<std::int64_t>(x) - left_);
  if (x < left_ || y < top_ || x - left_ >= width_ || i < 0 || i >= static_cast<std::int64_t>(table_.size())) return false;
  const std::uint32_t e = table_[static_cast<std::size_t>(i)];
  if (e == kUnsampled) return false;
  *u = fractions_[e & 0xFFFFu];
  *v = fractions_[e >> 16];
  return true;
}

inline std::uint32_t TextureMapper::Texel(const TexelSource& image, double u, double v) const {
  Arrange(&u, &v);
  const int w = image.width, h = image.height;
  if (w <= 0 || h <= 0) return 0;
  // The texel k - 1 of k = (w + 0.5) u cut toward zero, the first for
  // k <= 0, the last past the end: (k - 0.5) cut toward zero again, in
  // integers.
  const auto texel = [](int k, int last) { return k > 0 ? std::min(k - 1, last) : 0; };
  return image.At(texel(Trunc(image.columns * u), w - 1), texel(Trunc(image.rows * v), h - 1));
}

}  // namespace render
