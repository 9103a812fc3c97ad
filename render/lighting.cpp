/*
 * Computes how light a surface point is: material values become working terms, lights become unit
 * directions and half vectors, and normals are turned into diffuse, specular and darkness values.
 * PrepareLights has to run before the light terms, which read the vectors it stores and skip
 * lights that are off. The texture steps sit on top: they change either the normal, an intensity
 * offset or a finished darkness, using lattice noise for marble, cement and patch, random numbers
 * for grain and tilted rings for wood. The caller owns the noise workspace and the random source,
 * and both are changed by use.
 */
#include "render/lighting.h"

#include <algorithm>
#include <cmath>

#include "render/saturate.h"

namespace render {

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kPi = 3.141592653589793;
constexpr double kDarknessScale = 184.11552346570397;  // 255 / 1.385
constexpr double kDarknessLimit = 1.385;

double Dot(const double* a, const double* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
double Length(const double* a) { return std::sqrt(Dot(a, a)); }

// Direction of the vector as an angle from 0 up to a full turn; atan2 alone would give negative
// values below the x axis.
double Angle2D(double dx, double dy) {
  double a = std::atan2(dy, dx);
  if (a < 0.0) a += kTwoPi;
  return a;
}

}  // namespace

RenderMaterial DefaultRenderMaterial() {
  // A plain matt surface: the built-in list's first kind of material.
  return RenderMaterial{30, 70, 0, 0, 0, 0, 255, 255, 255, 50, 50};
}

// Works on a copy, so the stored material keeps its values. Contrast, specular and texture scale
// pass through unlimited here.
RenderMaterial ClampedMaterial(const RenderMaterial& m) {
  RenderMaterial c = m;
  c.ambient = std::min<std::uint8_t>(c.ambient, 100);
  c.diffuse = std::min<std::uint8_t>(c.diffuse, 100);
  c.brightness = std::min<std::uint8_t>(c.brightness, 100);
  c.darknessIndex = std::min<std::uint8_t>(c.darknessIndex, 99);
  if (c.textureType > kPatch) c.textureType = kTextureNone;
  return c;
}

// Percentages become fractions, while specular is divided by 20, so 10 gives a strength of 0.5.
// Exponent and threshold keep their defaults when there is no specular part.
MaterialTerms DeriveMaterialTerms(const RenderMaterial& raw) {
  const RenderMaterial m = ClampedMaterial(raw);
  MaterialTerms t;
  t.ambient = m.ambient / 100.0;
  t.diffuse = m.diffuse / 100.0;
  t.specular = m.specular / 20.0;
  if (t.specular > 0.0) {
    t.exponent = std::clamp(m.contrast * 5.0, 2.5, 500.0);
    // The cosine whose power falls to 0.001; below it a highlight is not worth computing. Contrast
    // 10 gives exponent 50 and a threshold of about 0.871.
    t.threshold = std::exp(std::log(0.001) / t.exponent);
  }
  // A texture scale of zero switches the texture off, whatever its type.
  t.textureType = m.textureScale == 0 ? static_cast<int>(kTextureNone) : static_cast<int>(m.textureType);
  double scale = m.textureScale / 100.0;
  // Each texture works in its own units: a stored scale of 50 becomes 20 for marble, 1.25 for
  // grain, 0.5 for wood and 50 for cement and patch.
  switch (t.textureType) {
    case kMarble: scale *= 40.0; break;
    case kGrain: scale *= 2.5; break;
    case kWood: break;
    case kCement:
    case kPatch: scale *= 100.0; break;
    default: break;
  }
  t.textureScale = scale;
  t.darknessIndex = m.darknessIndex;
  return t;
}

// Cleans the lights in place and fills in their derived vectors. Returns 1 when at least one light
// is usable, otherwise 0.
int PrepareLights(LightSet& lights) {
  for (RenderLight& l : lights) {
    if (!std::isfinite(l.intensity) || l.intensity < 0.0f) l.intensity = 0.0f;
    if (!std::isfinite(l.horizontalAngle) || !std::isfinite(l.verticalAngle)) l.on = false;
  }
  // The first light is forced on, with intensity 1 if it had none, so a set with every light
  // switched off still lights the scene. Angles that are not finite keep it off.
  RenderLight& first = lights[0];
  if (std::isfinite(first.horizontalAngle) && std::isfinite(first.verticalAngle)) first.on = true;
  if (first.intensity == 0.0f) first.intensity = 1.0f;
  int result = 0;
  for (RenderLight& l : lights) {
    if (!l.on) continue;
    const double h = l.horizontalAngle;
    const double v = l.verticalAngle;
    l.halfAngleDirection[0] = std::sin(h / 2) * std::cos(v / 2);
    l.halfAngleDirection[1] = -std::sin(v / 2);
    l.halfAngleDirection[2] = -std::cos(h / 2) * std::cos(v / 2);
    // Both angles at zero give (0, 0, -1), which is the eye's side; a horizontal quarter turn
    // gives (1, 0, 0).
    l.direction[0] = std::sin(h) * std::cos(v);
    l.direction[1] = -std::sin(v);
    l.direction[2] = -std::cos(h) * std::cos(v);
    double* H = l.halfVector;
    // Halfway between the light and the eye at (0, 0, -1). For a light at (1, 0, 0) this is (0.5,
    // 0, -0.5), or about (0.707, 0, -0.707) once normalized.
    H[0] = l.direction[0] / 2;
    H[1] = l.direction[1] / 2;
    H[2] = (l.direction[2] - 1.0) / 2;
    const double length = Length(H);
    // A light exactly opposite the eye cancels it and leaves no direction to normalize, so it is
    // dropped before the division.
    if (length == 0.0) {
      l.on = false;
      continue;
    }
    result = 1;
    for (int c = 0; c < 3; ++c) H[c] /= length;

    const PointRecord eye{0.0, 0.0, -1.0, 0.0, 0};
    const PointRecord origin{0.0, 0.0, 0.0, 0.0, 0};
    const PointRecord toward{l.direction[0], l.direction[1], l.direction[2], 0.0, 0};
    double nx = 0, ny = 0, nz = 0;
    // A nonzero result is taken as no plane through eye, origin and light, as when they lie on one
    // line. The light stays on and counted, with a zero half angle and a fixed rotation.
    if (PlaneNormalFrom3Points(eye, origin, toward, &nx, &ny, &nz, 1) != 0) {
      l.halfAngle = 0.0;
      l.rotation = PlaneRotation{1.0, 0.0, 1.0, 0.0};
      continue;
    }
    PlaneRotationFromNormal(nx, ny, nz, &l.rotation, 1);
    // Turning the three points into their common plane lets the angle between eye and light be
    // measured from x and y alone.
    double p[3][3] = {{eye.x, eye.y, eye.z}, {0.0, 0.0, 0.0}, {toward.x, toward.y, toward.z}};
    for (auto& q : p) RotateXYZToPlane(&q[0], &q[1], &q[2], l.rotation);
    const double a = Angle2D(p[0][0] - p[1][0], p[0][1] - p[1][1]);
    const double b = Angle2D(p[2][0] - p[1][0], p[2][1] - p[1][1]);
    double sweep = b - a;
    // Folds the difference into 0 to pi, whichever side comes first: 350 and 10 degrees differ by
    // -340, which becomes 20 and a half angle of 10.
    if (sweep < 0.0) sweep += kTwoPi;
    if (sweep > kPi) sweep = kTwoPi - sweep;
    l.halfAngle = sweep / 2;
  }
  return result;
}

// Average of the cosines weighted by intensity, so adding lights does not push it above 1.
// Intensities 1 and 3 with cosines 1 and 0.5 give 2.5 / 4 = 0.625. The absolute value makes both
// sides of a face light alike; with no weight the result is 0.
double DiffuseTerm(const LightSet& lights, const double* n) {
  double sum = 0.0, weight = 0.0;
  for (const RenderLight& l : lights) {
    if (!l.on) continue;
    const double c = std::min(std::fabs(Dot(n, l.direction)), 1.0);
    sum += l.intensity * c;
    weight += l.intensity;
  }
  return weight > 0.0 ? sum / weight : 0.0;
}

// Returns 1 for a sharp highlight (exponent over 100, normal almost on a half vector) and leaves
// *intensity untouched, so the caller must test the result. Otherwise the weighted highlight is
// added to *intensity.
int SpecularTerm(const LightSet& lights, double threshold, double strength, double exponent, const double* n,
                 double* intensity) {
  double sum = 0.0, weight = 0.0;
  // Rounded to a whole power for the multiplication loop below: 2.5 becomes 3.
  const int power = Trunc(exponent + 0.5);
  for (const RenderLight& l : lights) {
    if (!l.on) continue;
    const double h = std::min(std::fabs(Dot(n, l.halfVector)), 1.0);
    if (exponent > 100.0 && h > 0.99955) return 1;
    // Lights below the threshold still count in the weight and so dilute the highlights of the
    // others.
    weight += l.intensity;
    if (h >= threshold) {
      double hk = 1.0;
      for (int k = 0; k < power; ++k) hk *= h;
      sum += l.intensity * strength * hk;
    }
  }
  if (weight != 0.0) *intensity += sum / weight;
  return 0;
}

double Intensity(const LightSet& lights, const MaterialTerms& m, const double* n) {
  if (m.diffuse <= 0.0) return m.ambient;
  return m.diffuse * DiffuseTerm(lights, n) + m.ambient;
}

// Falls logarithmically as intensity rises: 0 gives 255, 0.5 gives about 127.4, and from about
// 1.497 upwards the result is 0.
double Darkness(double intensity) {
  const double d = kDarknessScale * std::max(0.0, kDarknessLimit - std::log(2.0 * intensity + 1.0));
  return d == d ? d : 255.0;
}

// Repeatable pseudo-random value above -1 and up to 1; the same key gives the same number, 0
// giving about -0.2818. The arithmetic is unsigned because it relies on wrapping, which would be
// undefined for signed integers.
double NoiseHash(std::int32_t k) {
  const auto u = static_cast<std::uint32_t>(k);
  const std::uint32_t j = (u << 13) ^ u;
  const std::uint32_t value = (j * (j * j * 15731u + 789221u) + 1376312589u) & 0x7FFFFFFFu;
  return 1.0 - static_cast<double>(value) / 1073741824.0;
}

// Blends the eight corners of a lattice cell by recursion, one axis per level, starting from level
// 3 with bits 0. Each bit picks the upper corner on its axis: bits 5 means upper x, lower y, upper
// z. f receives a vector in its first three places and a value in the fourth.
void NoiseLattice(const NoiseWork& work, double* f, int bits, int level) {
  if (level == 0) {
    const std::uint32_t X = static_cast<std::uint32_t>((bits & 1) ? work.i1[0] : work.i0[0]);
    const std::uint32_t Y = static_cast<std::uint32_t>((bits & 2) ? work.i1[1] : work.i0[1]);
    const std::uint32_t Z = static_cast<std::uint32_t>((bits & 4) ? work.i1[2] : work.i0[2]);
    f[0] = NoiseHash(static_cast<std::int32_t>(67u * X + 59u * Y + 71u * Z));
    f[1] = NoiseHash(static_cast<std::int32_t>(73u * X + 79u * Y + 83u * Z));
    f[2] = NoiseHash(static_cast<std::int32_t>(89u * X + 97u * Y + 101u * Z));
    f[3] = NoiseHash(static_cast<std::int32_t>(103u * X + 107u * Y + 109u * Z));
    return;
  }
  const int m = level - 1;
  double A[4], B[4];
  NoiseLattice(work, A, bits, m);
  NoiseLattice(work, B, bits | (1 << m), m);
  const double t = work.f[m];
  for (int c = 0; c < 3; ++c) f[c] = t * B[c] + (1.0 - t) * A[c];
  // Cubic Hermite blend: the corner values are the ends and the vectors' components along this
  // axis the slopes. At t = 0 it gives A[3], at t = 1 B[3], so neighbouring cells meet without a
  // step.
  f[3] = A[3] * ((2 * t - 3) * t * t + 1) + B[3] * (3 - 2 * t) * t * t + A[m] * ((t - 2) * t + 1) * t +
         B[m] * (t - 1) * t * t;
}

// Angle at b between the directions to a and c, or 0 when either has no length. The clamp keeps
// rounding from pushing the cosine outside the range of acos.
double VectorAngle3(const double* a, const double* b, const double* c) {
  const double u[3] = {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
  const double w[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
  const double lu = Length(u), lw = Length(w);
  if (lu == 0.0 || lw == 0.0) return 0.0;
  return std::acos(std::clamp(Dot(u, w) / (lu * lw), -1.0, 1.0));
}

// Returns 1 when v was replaced and 0 when it was left as it came. Marble and patch put in the
// noise vector without normalizing it; cement stores a unit vector.
int NoiseTexture(NoiseWork& work, double* v, double scale, int type) {
  for (int c = 0; c < 3; ++c) {
    const double p = scale * v[c];
    const double floored = std::floor(p);
    work.i0[c] = Trunc(floored);
    // The highest cell reuses its own index, since adding 1 would overflow.
    work.i1[c] = work.i0[c] == std::numeric_limits<std::int32_t>::max() ? work.i0[c] : work.i0[c] + 1;
    // Flooring keeps the fraction right for negative positions: -1.25 lies in cell -2 at 0.75.
    work.f[c] = p - work.i0[c];
    if (!std::isfinite(work.f[c])) work.f[c] = 0.0;
  }
  double g[4];
  NoiseLattice(work, g, 0, 3);
  const double u[3] = {g[0] * g[3], g[1] * g[3], g[2] * g[3]};
  const double origin[3] = {0.0, 0.0, 0.0};
  const double angle = VectorAngle3(u, origin, v);
  if (type == kMarble) {
    // About 153 degrees: the noise is refused only when it points almost against v. Patch is
    // stricter, with a limit of about 81 degrees.
    if (angle < 2.670353755551) {
      for (int c = 0; c < 3; ++c) v[c] = u[c];
      return 1;
    }
  } else if (type == kCement) {
    const double w[3] = {(2 * v[0] + u[0]) / 2, (2 * v[1] + u[1]) / 2, (2 * v[2] + u[2]) / 2};
    const double length = Length(w);
    if (length != 0.0) {
      for (int c = 0; c < 3; ++c) v[c] = w[c] / length;
      return 1;
    }
  } else if (type == kPatch) {
    if (angle < 1.413716694115) {
      for (int c = 0; c < 3; ++c) v[c] = u[c];
      return 1;
    }
  }
  return 0;
}

// Jitters each component in proportion to its own size. A zero component takes the scaled mean of
// the others' sizes, so a normal along one axis can still tilt sideways. The result is not
// normalized.
void GrainNormal(ShadeRandom& random, double* n, double scale) {
  const double m = (std::fabs(n[0]) + std::fabs(n[1]) + std::fabs(n[2])) / 3.0 * scale;
  double amplitude[3], start[3];
  for (int c = 0; c < 3; ++c) {
    amplitude[c] = n[c] != 0.0 ? n[c] : m;
    start[c] = n[c];
  }
  // A zero amplitude everywhere could never give a non-zero component.
  if (amplitude[0] == 0.0 && amplitude[1] == 0.0 && amplitude[2] == 0.0 && start[0] == 0.0 && start[1] == 0.0 &&
      start[2] == 0.0)
    return;
  do {
    for (int c = 0; c < 3; ++c) {
      const int r = random.Next();
      n[c] = (r - 16383) * amplitude[c] / 32767.0 * scale + start[c];
    }
  } while (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0);
}

// Shifts the darkness at random and keeps it within 0 to 100. With scale 1.25, a draw of 32767
// adds 62, so 50 ends at 100.
void GrainDarkness(ShadeRandom& random, int* darkness, double scale) {
  const int r = random.Next();
  int d = *darkness + Trunc((r - 16383) * 100.0 / 32767.0 * scale);
  d = std::clamp(d, 0, 100);
  *darkness = d;
}

// Rings around an axis tilted by the scale: *offset is -0.15 in the last three tenths of a period
// and 0 elsewhere. Scale 0.5 gives a period of 30, dark from remainder 21 to 29.
void WoodTexture(double x, double y, double z, double scale, double* offset) {
  PlaneRotation r{};
  const PointRecord from{0.0, 0.0, 0.0, 0.0, 0};
  const PointRecord to{10.0 * scale, 0.2, -scale, 0.0, 0};
  PlaneRotationFromPoints(from, to, &r, 1);
  RotateXYZToPlane(&x, &y, &z, r);
  double radius = std::sqrt(x * x + y * y);
  const double theta = x == 0.0 && y == 0.0 ? 0.0 : std::atan2(x, y);
  // Makes the rings wavy. The whole factor 20 lets the wave close on itself where the angle jumps
  // by a full turn.
  radius += std::sin(20.0 * theta + z / 150.0) * 2.0 * scale;
  int period = Trunc(60.0 * scale);
  // Keeps the remainder below from dividing by zero at very small scales and leaves room for both
  // bands.
  if (period < 5) period = 5;
  const int dark = (7 * period) / 10;
  const int k = Trunc(radius + 0.5) % period;
  *offset = k >= dark ? -0.15 : 0.0;
}

namespace {

// Marble, Cement and Patch look at the point's direction: q, and whether the
// noise replaced it.
bool NoisyDirection(NoiseWork& work, const double* p, double scale, int type, double* q, int* replaced) {
  // Points at or very near the origin have no usable direction: the function returns false with q
  // and *replaced unset. Otherwise x and y count double, so (3, 0, 4) gives (1.2, 0, 0.8).
  const double length = Length(p);
  if (!(length > 0.00001)) return false;
  q[0] = 2 * p[0] / length;
  q[1] = 2 * p[1] / length;
  q[2] = p[2] / length;
  *replaced = NoiseTexture(work, q, scale, type);
  return true;
}

}  // namespace

// Marble and wood write *offset, while grain, cement and patch change the normal n. For a marble
// point too near the origin *offset keeps the caller's value, so it must be set beforehand.
void TextureStepPhong(const LightSet& lights, NoiseWork& work, ShadeRandom& random, const MaterialTerms& m,
                      const double* point, double* n, double* offset) {
  double q[3];
  int replaced = 0;
  switch (m.textureType) {
    // Marble only darkens: a diffuse term of 0.3 gives -0.1, and anything from 0.8 upwards gives
    // 0.
    case kMarble:
      if (NoisyDirection(work, point, m.textureScale, kMarble, q, &replaced))
        *offset = replaced == 1 ? std::min(0.0, 0.2 * (DiffuseTerm(lights, q) - 0.8)) : 0.0;
      break;
    case kGrain: GrainNormal(random, n, m.textureScale); break;
    case kWood: WoodTexture(point[0], point[1], point[2], m.textureScale, offset); break;
    case kCement:
    case kPatch:
      if (NoisyDirection(work, point, m.textureScale, m.textureType, q, &replaced)) {
        if (replaced == 1) {
          // The normal outweighs the noise a hundred to one, so the surface tilts by little: (0,
          // 0, 1) with noise (1, 0, 0) turns about 0.6 degrees.
          const double w[3] = {100 * n[0] + q[0], 100 * n[1] + q[1], 100 * n[2] + q[2]};
          const double length = Length(w);
          if (length > 0.00001)
            for (int c = 0; c < 3; ++c) n[c] = w[c] / length;
        }
        // A second pass distorts the normal itself, whether or not the first one replaced q.
        NoiseTexture(work, n, m.textureScale, m.textureType);
      }
      break;
    default: break;
  }
}

// Changes a finished darkness, since no normal is passed on from here. An offset counts a
// hundredfold with its sign turned: a dark wood ring, -0.15, takes 40 to 55. The result is kept
// from going below 0 but has no upper limit here, except for grain.
void TextureStepGouraud(const LightSet& lights, NoiseWork& work, ShadeRandom& random, const MaterialTerms& m,
                        const double* point, const double* faceNormal, int* darkness) {
  double o = 0.0;
  double q[3];
  int replaced = 0;
  switch (m.textureType) {
    case kGrain: GrainDarkness(random, darkness, m.textureScale); return;
    case kWood: WoodTexture(point[0], point[1], point[2], m.textureScale, &o); break;
    case kMarble:
      if (NoisyDirection(work, point, m.textureScale, kMarble, q, &replaced))
        o = replaced == 1 ? std::min(0.0, 0.2 * (DiffuseTerm(lights, q) - 0.8)) : 0.0;
      break;
    case kCement:
    case kPatch:
      if (NoisyDirection(work, point, m.textureScale, m.textureType, q, &replaced) && replaced == 1) {
        const double w[3] = {100 * faceNormal[0] + q[0], 100 * faceNormal[1] + q[1], 100 * faceNormal[2] + q[2]};
        const double length = Length(w);
        if (length > 0.00001) {
          const double u[3] = {w[0] / length, w[1] / length, w[2] / length};
          // Not capped at 0 as for marble, so a well-lit spot is lightened by up to 4 steps.
          o = 0.2 * (DiffuseTerm(lights, u) - 0.8);
        }
      }
      break;
    default: return;
  }
  *darkness = std::max(0, Trunc(*darkness - 100.0 * o));
}

}  // namespace render
