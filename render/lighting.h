#pragma once
// The lighting model of the shading rasterisers: a surface's material and
// the drawing's eight lights turn a normal into an intensity (ambient plus
// diffuse plus highlight) and the intensity into a darkness 0..255 (0 is the
// surface colour itself); and the five procedural textures (Marble, Grain,
// Wood, Cement, Patch) that disturb the normal, the intensity or the
// darkness per pixel.

#include <array>
#include <cstdint>

#include "core/plane.h"
#include "render/shaderandom.h"

namespace render {

// The eleven property bytes of a material, as the drawing stores them.
struct RenderMaterial {
  std::uint8_t ambient;       // percent
  std::uint8_t diffuse;       // percent
  std::uint8_t contrast;      // exponent / 5
  std::uint8_t specular;      // strength x 20
  std::uint8_t textureScale;  // percent; 0 switches the texture off
  std::uint8_t textureType;   // 0 none, 1 Marble, 2 Grain, 3 Wood, 4 Cement, 5 Patch
  std::uint8_t red, green, blue;
  std::uint8_t brightness;    // percent 0..100: the shade colour's brightest channel
  std::uint8_t darknessIndex; // 0..99: the entry of the intensity table
};

// The material a surface without a usable one is shaded with.
RenderMaterial DefaultRenderMaterial();
// Out-of-range bytes held to their ranges (percentages to 100, the
// darkness index to 99, an unknown texture to none).
RenderMaterial ClampedMaterial(const RenderMaterial& m);

enum TextureType : int { kTextureNone = 0, kMarble = 1, kGrain = 2, kWood = 3, kCement = 4, kPatch = 5 };

// Terms derived once per surface.
struct MaterialTerms {
  double ambient = 0.0;
  double diffuse = 0.0;
  double specular = 0.0;   // s; the two below only when s > 0
  double exponent = 0.0;   // e, 2.5 .. 500
  double threshold = 0.0;  // t: t^e = 0.001
  int textureType = 0;
  double textureScale = 0.0;
  int darknessIndex = 0;
};
MaterialTerms DeriveMaterialTerms(const RenderMaterial& material);

inline constexpr int kLightCount = 8;

// One light as stored (on, two angles in radians, intensity 0..1) and the
// values the scene preparation derives from it.
struct RenderLight {
  bool on = false;
  float horizontalAngle = 0.0f;
  float verticalAngle = 0.0f;
  float intensity = 0.0f;
  double halfAngleDirection[3] = {};
  double direction[3] = {};   // L
  double halfVector[3] = {};  // H, halfway between L and the viewing direction (0, 0, -1)
  double halfAngle = 0.0;     // half the angle between L and the viewing direction
  PlaneRotation rotation{1.0, 0.0, 1.0, 0.0};  // of the plane through the view direction and L
};
using LightSet = std::array<RenderLight, kLightCount>;

// Derives the vectors of every light that is on, in place on the run's own
// copy. Light 1 is always on and an intensity of exactly 0 there reads as 1;
// an intensity that is not a number or negative counts as 0, and a light
// whose angles are not numbers is off. 1 when some light has a usable half
// vector, else 0.
int PrepareLights(LightSet& lights);

// Intensity-weighted |n . L| over the lights that are on (both sides of a
// surface lit alike); 0 when their intensities add up to 0.
double DiffuseTerm(const LightSet& lights, const double* n);
// Adds the highlight of the lights to `intensity` and returns 0, or returns
// 1 for a pure highlight (exponent above 100 and n within about 1.7 degrees
// of a half vector), leaving the intensity alone.
int SpecularTerm(const LightSet& lights, double threshold, double strength, double exponent, const double* n,
                 double* intensity);
// a, or d x DiffuseTerm + a.
double Intensity(const LightSet& lights, const MaterialTerms& m, const double* n);
// 255 / 1.385 x max(0, 1.385 - ln(2 I + 1)): 255 for 0, about 52.7 for 1.
double Darkness(double intensity);

// The texture noise of one evaluation: lattice corners and fractions.
struct NoiseWork {
  std::int32_t i0[3] = {};
  std::int32_t i1[3] = {};
  double f[3] = {};
};
double NoiseHash(std::int32_t k);
void NoiseLattice(const NoiseWork& work, double* out4, int bits, int level);
// The angle at b between a - b and c - b (0 when either is zero).
double VectorAngle3(const double* a, const double* b, const double* c);
// 1 when the texture replaced the vector.
int NoiseTexture(NoiseWork& work, double* v, double scale, int type);
void GrainNormal(ShadeRandom& random, double* n, double scale);
void GrainDarkness(ShadeRandom& random, int* darkness, double scale);
// offset = -0.15 in the dark part of a ring, else 0.
void WoodTexture(double x, double y, double z, double scale, double* offset);

// The per-pixel texture step with normals (Phong): may change n and the
// running offset o (0 at the start of a span).
void TextureStepPhong(const LightSet& lights, NoiseWork& work, ShadeRandom& random, const MaterialTerms& m,
                      const double* point, double* n, double* offset);
// The same with darknesses (Gouraud): faceNormal stands in for the
// per-pixel normal Cement and Patch blend with.
void TextureStepGouraud(const LightSet& lights, NoiseWork& work, ShadeRandom& random, const MaterialTerms& m,
                        const double* point, const double* faceNormal, int* darkness);

}  // namespace render
