#pragma once
// Texture mapping: the 16 bytes of an entity's TextureDescriptor as fields
// (big-endian, as the drawing stores them), and the mapper's geometry: the
// spherical, cylindrical and box-face lookups in the texture frame, the
// corner mapping of a four-cornered outline, and the final texel lookup
// with its quarter turns, mirrors and (seamless) tiling.
//
// A descriptor that names an unknown kind, no tiles or corners past the
// outline is not usable: the surface is drawn untextured.

#include <cstdint>

#include "core/records.h"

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
  // The corners' edges as SetCornerMapping prepared them.
  struct Edge {
    double x = 0, y = 0, ex = 0, ey = 0, tolerance = 0, minX = 0, maxX = 0, minY = 0, maxY = 0;
  };
  Edge edges_[4];
  int Solve(double x, double y, bool uFixed, bool vFixed, double* u, double* v) const;
};

}  // namespace render
