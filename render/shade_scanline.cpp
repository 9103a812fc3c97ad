// The scanline rasterisers of smooth shading: a plane's ring, or each cell
// of a grid, is scanned row by row; the pixels where the surface is the
// nearest (the depth pass stored the depths) get a darkness from the
// material and the lights, per vertex and interpolated (Gouraud) or per
// pixel from interpolated normals (Phong), and their colour goes into the
// output image. With anti-aliasing a second pass scans the columns and
// blends the two end pixels of every column span as well.

#include <algorithm>
#include <cmath>

#include "render/saturate.h"
#include "render/shade.h"

namespace render {

namespace {

// Taken off the interpolated depth before it is compared with the stored one. Smaller depths are
// nearer, so this lets a surface pass against its own stored depth when the two values differ
// slightly by rounding.
constexpr double kBias = 0.001;
// Serves three tests: normals whose components differ by no more than this count as equal, a
// normal shorter than this cannot be scaled to unit length, and a polygon no taller than this
// reports no progress.
constexpr double kFlat = 0.00001;
// This and kWhitePixel share the int result of SpanPixelValue with real darknesses, so a caller
// has to test for both before handing the value to the colourer.
constexpr int kSkipPixel = -1;
constexpr int kWhitePixel = -2;

int SquareSum(const std::uint8_t* p) { return p[0] * p[0] + p[1] * p[1] + p[2] * p[2]; }
// Comparing with the background colour is how the span code tells whether something has already
// been painted on a pixel.
bool SameColour(const std::uint8_t* a, const std::uint8_t* b) { return a[0] == b[0] && a[1] == b[1] && a[2] == b[2]; }


}  // namespace

// What the spans of one polygon share, and the state of the current pair of
// edges.
struct CHALVShade::SpanContext {
  // The polygon's arrays are borrowed, so a context must not outlive the ShadePolygon call that
  // fills it.
  const PointRecord* points = nullptr;
  int n = 0;
  const Attribute3* attributes = nullptr;
  const double* faceNormal = nullptr;
  const MaterialTerms* terms = nullptr;
  bool grid = false;
  bool phong = false;
  bool antiAlias = false;
  bool columns = false;  // the anti-aliasing pass: a is the row, b the column
  // The pair.
  const ActiveEdge* left = nullptr;
  const ActiveEdge* right = nullptr;
  // Set when the normals of both edges agree and no procedural texture applies, so one darkness
  // serves the whole span.
  bool flat = false;
  // Set when the two normals differ. A blend of two unit normals is then shorter than one: halfway
  // between (1,0,0) and (0,1,0) the length is about 0.707.
  bool renormalise = false;
  bool world = false;
  // World positions of the line's outermost crossings, filled by ShadeSpan only when world is set.
  double w1[3] = {}, w2[3] = {};
  // Cleared for each pair of edges, because flatValue comes from the pair's own left edge.
  bool flatDone = false;
  int flatValue = 0;
  int lo = 0, hi = 0;  // the span's ends after cutting
  // Handed by address to TextureStepPhong at each Phong pixel and added to the intensity. It
  // starts at zero for every pair and is kept from one pixel to the next within it.
  double offset = 0.0;
};

// The darkness of a pixel of a wide span (or kWhitePixel, or kSkipPixel):
// `attribute` the interpolated attribute, `at` the pixel's place along the
// span for the texture point.
int CHALVShade::SpanPixelValue(SpanContext& s, const double* attribute, int at) {
  const MaterialTerms& m = *s.terms;
  const LightSet& lights = scene_.lights;
  if (s.phong && s.flat) {
    // The lights are evaluated at the first visible pixel only; the later pixels of the span reuse
    // flatValue, which may also be kWhitePixel.
    if (!s.flatDone) {
      s.flatDone = true;
      const double* n = s.left->attribute.v;
      double value = Intensity(lights, m, n);
      if (m.specular > 0.0 && SpecularTerm(lights, m.threshold, m.specular, m.exponent, n, &value))
        s.flatValue = kWhitePixel;
      else
        s.flatValue = Trunc(Darkness(value));
    }
    return s.flatValue;
  }
  double point[3] = {0.0, 0.0, 0.0};
  if (s.world) {
    // A span cut down to one pixel takes 0, which avoids dividing 0 by 0. With lo 10, hi 20 and at
    // 15, f is 0.5 and the point lies halfway between w1 and w2.
    const double f = s.hi == s.lo ? 0.0 : static_cast<double>(at - s.lo) / static_cast<double>(s.hi - s.lo);
    for (int k = 0; k < 3; ++k) point[k] = s.w1[k] + (s.w2[k] - s.w1[k]) * f - settings_.textureOrigin[k];
  }
  if (s.phong) {
    // A local copy, so scaling it does not disturb the attribute that the row loop goes on
    // stepping.
    double n[3] = {attribute[0], attribute[1], attribute[2]};
    if (s.renormalise) {
      const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
      // Opposed normals can cancel partway along a span, leaving no direction to light. The
      // negated test also catches a NaN length.
      if (!(length >= kFlat)) return kSkipPixel;
      for (double& v : n) v /= length;
    }
    // Runs before the lighting because it is given both the normal and the offset which the
    // following lines use.
    TextureStepPhong(lights, noiseWork_, random_, m, point, n, &s.offset);
    double value = Intensity(lights, m, n);
    if (m.specular > 0.0 && SpecularTerm(lights, m.threshold, m.specular, m.exponent, n, &value)) return kWhitePixel;
    value += s.offset;
    if (value < 0.0) value = 0.0;
    return Trunc(Darkness(value));
  }
  // Under Gouraud the lighting was done at the vertices, so the first attribute value is already a
  // darkness and the other two are unused.
  int darkness = Trunc(attribute[0]);
  if (m.textureType != kTextureNone) TextureStepGouraud(lights, noiseWork_, random_, m, point, s.faceNormal, &darkness);
  return darkness;
}

// Here a is the place along the span and b the scanned line, so the two swap roles between the
// passes. Without anti-aliasing, crossing and rightEnd have no effect.
void CHALVShade::EdgePixel(int darkness, int a, int b, std::uint8_t* pixel, double crossing, bool rightEnd,
                           bool columns, bool antiAlias) {
  const int x = columns ? b : a;
  const int y = columns ? a : b;
  const auto colour = [&](std::uint8_t* at) {
    colourer.ColourPixel(currentColour, terms_.darknessIndex, darkness, 1, colourMode, x, y, at);
  };
  if (!antiAlias) {
    const std::uint8_t old[3] = {pixel[0], pixel[1], pixel[2]};
    colour(pixel);
    // Where something is already painted, the lighter of the two colours stays. Neighbouring
    // polygons meeting on an edge pixel therefore do not darken it, whichever is drawn first.
    if (!SameColour(old, background) && SquareSum(pixel) < SquareSum(old)) std::copy(old, old + 3, pixel);
    return;
  }
  // How far the crossing lies beyond the start of its pixel: a crossing at 10.25 in pixel 10 gives
  // 0.25. Zero or less means the edge lies on or before the pixel, which then takes the full
  // colour.
  const double f = crossing - a;
  if (f <= 0.0) {
    colour(pixel);
    return;
  }
  if (!rightEnd) {
    const std::uint8_t old[3] = {pixel[0], pixel[1], pixel[2]};
    colour(pixel);
    // The left end covers only 1 - f of its pixel. With f 0.25, an old value of 200 and a new one
    // of 100, the result is 200 + 0.75 * -100 = 125.
    for (int k = 0; k < 3; ++k) pixel[k] = static_cast<std::uint8_t>(Trunc(old[k] + (1.0 - f) * (pixel[k] - old[k])));
    return;
  }
  // A right end paints its own pixel in full and spills the fraction f into the next one: a
  // crossing at 20.3 colours pixel 20 and blends 30 percent into pixel 21.
  colour(pixel);
  const int limit = columns ? renderRect.bottom : renderRect.right;
  // The spill must stay inside the render rectangle, whose far side is exclusive here.
  if (!(a + 1 < limit)) return;
  std::uint8_t* next = columns ? PixelAt(b, a + 1) : PixelAt(a + 1, b);
  if (!next) return;
  const std::uint8_t old[3] = {next[0], next[1], next[2]};
  std::uint8_t blend[3];
  for (int k = 0; k < 3; ++k) blend[k] = static_cast<std::uint8_t>(Trunc(old[k] + f * (pixel[k] - old[k])));
  // A neighbour that is already painted is only ever darkened by the spill; a blend that would
  // lighten it is dropped.
  if (!SameColour(old, background) && SquareSum(blend) > SquareSum(old)) return;
  std::copy(blend, blend + 3, next);
}

// Every textured pixel takes this: inlined into the span loops.
__attribute__((always_inline)) inline void CHALVShade::TakeTexel(int x, int y, double z) {
  // The choice made while the texture was set up decides how a pixel becomes u and v. The result
  // goes into currentColour, so this has to run just before the pixel is coloured.
  if (textureWorld) {
    TakeWorldTexel(x, y, z);
    return;
  }
  double u = 0, v = 0;
  bool found = false;
  if (textureMode == 3) {
    found = textureMapper->LookupTable(x, y, &u, &v);
  } else if (textureMode == 4) {
    found = textureMapper->MapAngle(x, y, &u, &v);
  } else if (textureSpan) {
    // The corner lookups take a span's end pixels at the exact crossing.
    double px = x;
    // The end pixels start outside the exact edge by up to a pixel, so the crossing itself is
    // looked up in place of the whole-number x.
    if (x == textureSpanFirst) px = textureSpanFirstX;
    else if (x == textureSpanLast) px = textureSpanLastX;
    found = textureMapper->SolveAtCornersAlongRow(px, y, &u, &v) == 0;
  } else {
    found = textureMapper->SolveAtCorners(x, y, &u, &v) == 0;
  }
  if (!found) {
    // Without this the pixel would inherit the texel of the pixel drawn before it.
    currentColour = surfaceColourCopy;
    return;
  }
  if (texturePlaced) {
    // Scales and shifts a cell's own u and v into its share of the whole grid, using the numbers
    // from BeginTexturedCell.
    u = u * texturePlace[0] + texturePlace[2];
    v = v * texturePlace[1] + texturePlace[3];
  }
  currentColour = static_cast<std::int32_t>(textureMapper->Texel(Texels(), u, v));
}

// One pair of active edges of the row pass (y a row) or the column pass (y
// a column, the crossings rows).
void CHALVShade::ShadeSpan(SpanContext& s, int y, int i) {
  // Crossings i and i + 1 bound one filled stretch. In the column pass L.x and R.x hold rows,
  // because ShadePolygon has exchanged the points' coordinates.
  const ActiveEdge& L = edges_.Active(i);
  const ActiveEdge& R = edges_.Active(i + 1);
  s.left = &L;
  s.right = &R;
  s.offset = 0.0;
  s.flatDone = false;
  const RenderRect& r = renderRect;
  const int low = s.columns ? r.top : r.left;
  const int high = s.columns ? r.bottom : r.right;
  int xl = Trunc(L.x);
  int xr = Trunc(R.x);
  // Drops pairs lying wholly outside the rectangle before any lighting or texture work.
  if (!(xl <= high && xr >= low)) return;
  const MaterialTerms& m = *s.terms;
  const LightSet& lights = scene_.lights;

  // The pixel at span place a of line y.
  const auto depthAt = [&](int a) -> float { return s.columns ? TestDepth(y, a) : TestDepth(a, y); };
  const auto pixelAt = [&](int a) -> std::uint8_t* { return s.columns ? PixelAt(y, a) : PixelAt(a, y); };

  // Both edges fall in one pixel, so there is nothing to interpolate and the width may be zero.
  // The row pass takes the left edge's attribute and the nearer depth; the column pass leaves the
  // pixel as it is.
  if (xl == xr) {
    if (s.columns) return;
    if (xl < r.left || xl > r.right) return;
    const double z = std::min(L.depth, R.depth) - kBias;
    if (!(z <= static_cast<double>(depthAt(xl)))) return;
    std::uint8_t* pixel = pixelAt(xl);
    if (!pixel) return;
    CapturePixel(pixel);
    int darkness = 0;
    if (s.phong) {
      double n[3] = {L.attribute.v[0], L.attribute.v[1], L.attribute.v[2]};
      // Grain is the one procedural texture applied here; the others work from a world point,
      // which is only set up for wider spans.
      if (m.textureType == kGrain) GrainNormal(random_, n, m.textureScale);
      double value = Intensity(lights, m, n);
      if (m.specular > 0.0 && SpecularTerm(lights, m.threshold, m.specular, m.exponent, n, &value)) {
        PutHighlight(pixel);
        return;
      }
      darkness = Trunc(Darkness(value));
    } else {
      darkness = Trunc(L.attribute.v[0]);
      if (m.textureType == kGrain) GrainDarkness(random_, &darkness, m.textureScale);
    }
    if (textureImage) {
      SetTextureSpan(xl, xl, L.x, R.x);
      TakeTexel(xl, y, z);
    }
    colourer.ColourPixel(currentColour, m.darknessIndex, darkness, 1, colourMode, xl, y, pixel);
    return;
  }

  if (s.phong) {
    bool same = true, close = true;
    for (int k = 0; k < 3; ++k) {
      const double d = std::fabs(L.attribute.v[k] - R.attribute.v[k]);
      if (d > kFlat) same = false;
      if (d > kFlat) close = false;
    }
    // A procedural texture can vary the result from pixel to pixel, so the single-darkness
    // shortcut is limited to untextured materials.
    s.flat = m.textureType == kTextureNone && same;
    s.renormalise = !close;
  } else {
    s.flat = false;
    s.renormalise = false;
  }
  // Grain is left out, so its texture step receives a zero point and the two view-to-world
  // conversions are saved.
  s.world = m.textureType != kTextureNone && m.textureType != kGrain;
  if (s.world) {
    // The first and last crossings of this line, back in the world.
    const ActiveEdge& first = edges_.Active(0);
    const ActiveEdge& last = edges_.Active(edges_.ActiveCount() - 1);
    // In the column pass y is the column and first.x the row, so the two are put back in x, y
    // order before the conversion.
    const double v1[3] = {s.columns ? static_cast<double>(y) : first.x, s.columns ? first.x : static_cast<double>(y),
                          first.depth};
    const double v2[3] = {s.columns ? static_cast<double>(y) : last.x, s.columns ? last.x : static_cast<double>(y),
                          last.depth};
    mapping_.ViewToWorld(v1, s.w1);
    mapping_.ViewToWorld(v2, s.w2);
  }
  // The ends truncate to different pixels at this point, so the width cannot be zero in the
  // divisions below.
  const double width = R.x - L.x;
  const double dz = (R.depth - L.depth) / width;
  double da[3];
  for (int k = 0; k < 3; ++k) da[k] = (R.attribute.v[k] - L.attribute.v[k]) / width;
  if (xl < low) xl = low;
  // A single entity's rectangle is inclusive on every side.
  if (viewDepth_ ? xr > high : xr >= high) xr = viewDepth_ ? high : high - 1;
  if (s.grid && s.columns && xr < xl) return;
  s.lo = xl;
  s.hi = xr;
  // Moves the start values from the exact crossing to the first pixel kept. A crossing at -5.5 cut
  // to 0 advances 5.5 steps; one at 10.4 in pixel 10 goes back 0.4.
  const double start = xl - L.x;
  double z = start * dz + L.depth - kBias;
  double attribute[3];
  for (int k = 0; k < 3; ++k) attribute[k] = start * da[k] + L.attribute.v[k];

  if (s.columns) {
    // Only the two end rows.
    for (int end = 0; end < 2; ++end) {
      const int a = end == 0 ? xl : xr;
      // A span cut to a single row would otherwise be blended twice.
      if (end == 1 && xr == xl) break;
      const double t = a - xl;
      // The offset counts from xl, since z and attribute were already moved there.
      const double za = z + t * dz;
      double aa[3];
      for (int k = 0; k < 3; ++k) aa[k] = attribute[k] + t * da[k];
      if (!(za <= static_cast<double>(depthAt(a)))) continue;
      std::uint8_t* pixel = pixelAt(a);
      if (!pixel) continue;
      CapturePixel(pixel);
      const int value = SpanPixelValue(s, aa, a);
      if (value == kSkipPixel) continue;
      if (value == kWhitePixel) {
        PutHighlight(pixel);
        continue;
      }
      if (textureImage) {
        textureSpan = false;  // the rows of a column: no span ends moved
        TakeTexel(y, a, za);
      }
      // A distance over one pixel means the rectangle cut the span here, so this is no real edge
      // and must not be blended. On a plane such a pixel keeps what the row pass gave it; on a
      // grid it is coloured plainly.
      if (a == xl && std::fabs(L.x - xl) <= 1.0)
        EdgePixel(value, a, y, pixel, L.x, false, true, true);
      else if (a == xr && std::fabs(R.x - xr) <= 1.0)
        EdgePixel(value, a, y, pixel, R.x, true, true, true);
      else if (s.grid)
        colourer.ColourPixel(currentColour, m.darknessIndex, value, 1, colourMode, y, a, pixel);
    }
    return;
  }

  // TakeTexel compares x with the span's ends, so they must be set before the loop reaches the
  // first pixel.
  if (textureImage) SetTextureSpan(xl, xr, L.x, R.x);
  // The steps sit in the loop header so that every continue, for instance on a hidden pixel, still
  // advances the depth and the attribute.
  for (int x = xl; x <= xr; ++x, z += dz, attribute[0] += da[0], attribute[1] += da[1], attribute[2] += da[2]) {
    if (!(z <= static_cast<double>(depthAt(x)))) continue;
    std::uint8_t* pixel = pixelAt(x);
    if (!pixel) continue;
    CapturePixel(pixel);
    // Neighbouring cells share their edges. A cell's first pixel is left alone when something is
    // painted there already, so the seam is not drawn over.
    if (s.grid && !viewDepth_ && x == xl && !SameColour(pixel, background)) continue;
    const int value = SpanPixelValue(s, attribute, x);
    if (value == kSkipPixel) continue;
    if (value == kWhitePixel) {
      PutHighlight(pixel);
      continue;
    }
    if (textureImage) TakeTexel(x, y, z);
    if (viewDepth_ && !s.phong) {
      // Single entities under Gouraud and Quick (Flat): every pixel plain.
      colourer.ColourPixel(currentColour, m.darknessIndex, value, 1, colourMode, x, y, pixel);
      continue;
    }
    const bool nearLeft = x == xl && std::fabs(L.x - xl) <= 1.0;
    const bool nearRight = x == xr && std::fabs(R.x - xr) <= 1.0;
    // On a span of one pixel after cutting, both ends can apply; the left one then wins. Without
    // anti-aliasing both ends go through EdgePixel's rule of keeping the lighter colour.
    if (s.antiAlias && nearLeft)
      EdgePixel(value, x, y, pixel, L.x, false, false, true);
    else if (s.antiAlias && nearRight)
      EdgePixel(value, x, y, pixel, R.x, true, false, true);
    else if (nearLeft || nearRight)
      EdgePixel(value, x, y, pixel, nearRight ? R.x : L.x, nearRight, false, false);
    else
      colourer.ColourPixel(currentColour, m.darknessIndex, value, 1, colourMode, x, y, pixel);
  }
}

// Expects a closed ring: n counts the last point, which repeats the first, and the normals match
// it. True also covers a polygon outside the rectangle; false means memory ran out or a message
// pump asked to stop. When the column pass runs, p comes back with x and y exchanged.
bool CHALVShade::ShadePolygon(bool printer, PointRecord* p, int n, const Attribute3* normals, const double* faceNormal,
                              const MaterialTerms& m, bool grid) {
  const RenderRect& r = renderRect;
  // EdgePixel reads the darkness index from this member, not from the span context.
  terms_ = m;
  double ymin = p[0].y, ymax = p[0].y, xmin = p[0].x, xmax = p[0].x;
  for (int i = 1; i < n; ++i) {
    ymin = std::min(ymin, p[i].y);
    ymax = std::max(ymax, p[i].y);
    xmin = std::min(xmin, p[i].x);
    xmax = std::max(xmax, p[i].x);
  }
  if (ymin > r.bottom || ymax < r.top || xmin > r.right || xmax < r.left) return true;
  // Kept from before the cut to the rectangle, so progress is measured over the polygon's full
  // height.
  const double yLow = ymin;
  const double ySpan = ymax - ymin;
  ymin = std::max(ymin, static_cast<double>(r.top));
  ymax = std::min(ymax, static_cast<double>(r.bottom));

  const bool phong = !gouraud;
  const Attribute3* attributes = normals;
  if (!phong) {
    // The vertex darknesses, in the first value of each attribute.
    if (!attributes_.Resize(static_cast<std::size_t>(n))) {
      OutOfMemory();
      return false;
    }
    for (int i = 0; i < n; ++i) {
      double value = Intensity(scene_.lights, m, normals[i].v);
      double d = 0.0;
      if (m.specular <= 0.0) {
        // A grid outside single-entity drawing keeps fractional vertex darknesses for the
        // interpolation; the other surfaces are cut to whole ones first.
        d = grid && !viewDepth_ ? Darkness(value) : static_cast<double>(Trunc(Darkness(value)));
      } else if (SpecularTerm(scene_.lights, m.threshold, m.specular, m.exponent, normals[i].v, &value)) {
        // A vertex inside a highlight becomes darkness 0 and is interpolated like any other, where
        // Phong would paint the highlight pixel by pixel.
        d = 0.0;
      } else {
        // Single entities take whole darknesses on this path too.
        d = viewDepth_ ? static_cast<double>(Trunc(Darkness(value))) : Darkness(value);
      }
      attributes_[static_cast<std::size_t>(i)] = Attribute3{{d, 0.0, 0.0}};
    }
    // The closing point must carry the first vertex's darkness, or the last edge would interpolate
    // toward a different value.
    attributes_[static_cast<std::size_t>(n - 1)] = attributes_[0];
    attributes = attributes_.data();
  }

  SpanContext s;
  s.points = p;
  s.n = n;
  s.attributes = attributes;
  s.faceNormal = faceNormal;
  s.terms = &m;
  s.grid = grid;
  s.phong = phong;
  s.antiAlias = settings_.antiAliasing;

  if (!edges_.BuildEdgeTable(p, n)) {
    OutOfMemory();
    return false;
  }
  // Rows are rounded to the nearest: a top at 10.4 starts on row 10, one at 10.5 on row 11.
  const int y0 = Trunc(ymin + 0.5);
  int y1 = Trunc(ymax + 0.5);
  if (viewDepth_ ? y1 > r.bottom : y1 >= r.bottom) y1 = viewDepth_ ? r.bottom : r.bottom - 1;
  // The active edges belong to one row at a time. They start at y0 and have to be advanced once
  // per row, in order, with the same attributes.
  edges_.BeginActiveEdges(p, n, y0, attributes, phong);
  int lastProgress = 10;
  const bool diffusion = !printer && colourMode == kColourErrorDiffusion;
  const auto width = static_cast<std::size_t>(r.right - r.left + 1);
  for (int y = y0; y <= y1; ++y) {
    // Maps the height onto 10 to 100: halfway down gives 0.5 * 90 + 10 = 55. A polygon without
    // height yields 0, which stays below lastProgress and so pumps nothing.
    const int progress = std::fabs(ySpan) <= kFlat ? 0 : Trunc((y - yLow) / ySpan * 90.0 + 10.0);
    // A single entity is drawn in one go: no pumping.
    if (progress > lastProgress && !viewDepth_) {
      lastProgress = progress;
      if (printer) {
        if (!host_.PumpMessages()) return false;
      } else if (progress % 2 == 0 && host_.HasOptionBox() && !settings_.previewMode) {
        if (!host_.PumpOptionBox()) return false;
      }
    }
    if (diffusion && errorRows.size() >= 2 * width) {
      // Two rows of errors swap roles by the row's parity, so what one row wrote as next is read
      // as current by the following row. The new next row must be cleared each time; at the first
      // row current is cleared too, to drop another polygon's leftovers.
      ErrorTriple* a = errorRows.data();
      ErrorTriple* b = a + width;
      const bool even = ((y - r.top) & 1) == 0;
      colourer.currentErrors = even ? a : b;
      colourer.nextErrors = even ? b : a;
      std::fill(colourer.nextErrors, colourer.nextErrors + width, ErrorTriple{{0, 0, 0}});
      if (y == y0) std::fill(colourer.currentErrors, colourer.currentErrors + width, ErrorTriple{{0, 0, 0}});
    }
    const int count = edges_.ActiveCount();
    // Pairing crossings 0 with 1 and 2 with 3 fills the inside of a concave outline and leaves its
    // gaps empty.
    for (int i = 0; i + 1 < count; i += 2) ShadeSpan(s, y, i);
    // Advancing stops at the last row, since no further row will use the edges.
    if (y < y1) edges_.NextActiveEdges(p, n, y + 1, attributes, phong);
  }

  // Single entities under Gouraud blend nothing: their column pass is left out.
  if (!s.antiAlias || (viewDepth_ && !phong)) return true;
  // The column pass over the exchanged points.
  for (int i = 0; i < n; ++i) std::swap(p[i].x, p[i].y);
  xmin = std::max(xmin, static_cast<double>(r.left));
  xmax = std::min(xmax, static_cast<double>(r.right));
  // A grid cell starts at the column holding its left end and other surfaces at the nearest one:
  // from 10.7 that is column 10 against 11.
  const int c0 = grid ? Trunc(xmin) : Trunc(xmin + 0.5);
  int c1 = Trunc(xmax + 0.5);
  if (!grid && !viewDepth_ && c1 >= r.right) c1 = r.right - 1;
  if (!grid && viewDepth_ && c1 > r.right) c1 = r.right;
  if (grid && c1 > r.right) c1 = r.right;
  // The earlier table was built from the unexchanged points and does not fit the columns.
  if (!edges_.BuildEdgeTable(p, n)) {
    OutOfMemory();
    return false;
  }
  s.columns = true;
  edges_.BeginActiveEdges(p, n, c0, attributes, phong);
  for (int c = c0; c <= c1; ++c) {
    const int count = edges_.ActiveCount();
    for (int i = 0; i + 1 < count; i += 2) ShadeSpan(s, c, i);
    if (c < c1) edges_.NextActiveEdges(p, n, c + 1, attributes, phong);
  }
  return true;
}

void CHALVShade::ShadePlane(bool printer, std::int32_t entity) {
  const SceneEntity& e = scene_.Entity(entity);
  // Fewer than three points enclose no area.
  if (!e.drawable || e.pointCount < 3) return;
  int n = 0;
  double face[3];
  if (!ComputeVertexNormals(entity, normals_, outline_, &n, -1, -1, face)) return;
  // The ring's closing point needs the first point's normal before the edges interpolate.
  normals_[static_cast<std::size_t>(n - 1)] = normals_[0];
  // A copy for this call, so switching off the procedural texture below leaves the scene's
  // material untouched.
  MaterialTerms m = DeriveMaterialTerms(scene_.Material(e.material));
  // A textured plane's texels take the place of the material's procedural
  // textures.
  if (BeginTexturedPlane(entity, outline_.data(), n)) m.textureType = kTextureNone;
  ShadePolygon(printer, outline_.data(), n, normals_.data(), face, m, false);
  if (textureMapper) textureMapper->ReleaseTable();
  // The texture state is shared by all surfaces, so it is cleared here or the next one would
  // sample this plane's image. The colour can be restored even for an untextured plane, since
  // BeginTexturedPlane saves it before its first return.
  textureImage = nullptr;
  textureWorld = false;
  currentColour = surfaceColourCopy;
}

namespace {

// The distinct points of an outline (n points, the last repeating the
// first): a point whose x and y differences to a kept one, cut toward
// zero, both lie within `near` repeats it. kept gets them and the first
// again; the number of kept points is returned (without the closing one).
int DistinctCorners(const PointRecord* outline, int n, int near, std::vector<PointRecord>& kept) {
  kept.clear();
  // Stops before the closing point, which would only repeat the first.
  for (int j = 0; j + 1 < n; ++j) {
    bool repeats = false;
    for (std::size_t k = 0; k < kept.size() && !repeats; ++k) {
      // Cutting toward zero widens the match: with near 0, differences under one pixel count as
      // repeats, and with near 2, differences under three.
      const int dx = Trunc(outline[j].x - kept[k].x), dy = Trunc(outline[j].y - kept[k].y);
      repeats = dx >= -near && dx <= near && dy >= -near && dy <= near;
    }
    if (!repeats) kept.push_back(outline[j]);
  }
  const int count = static_cast<int>(kept.size());
  // Closes the reduced ring again, so kept holds one entry more than the returned count.
  if (count > 0) kept.push_back(kept[0]);
  return count;
}

// Whether four corners (and the first again) turn every way alike.
bool IsConvex(const PointRecord* p) {
  int sign = 0;
  for (int k = 0; k < 4; ++k) {
    const PointRecord& a = p[k];
    const PointRecord& b = p[k + 1];
    const PointRecord& c = p[(k + 2) % 4];
    const double cross = (b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x);
    const int s = cross > 0 ? 1 : cross < 0 ? -1 : 0;
    // A zero cross product, from three corners in line, also fails. The caller then uses a lookup
    // table in place of the corner mapping.
    if (s == 0 || (sign != 0 && s != sign)) return false;
    sign = s;
  }
  return true;
}

double Distance3(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace

double CHALVShade::WorldDistance(const PointRecord& a, const PointRecord& b, bool flat) const {
  // The points are in view coordinates. With flat, z is dropped before the conversion and again
  // afterwards, leaving a length in the world's x and y alone.
  const double va[3] = {a.x, a.y, flat ? 0.0 : a.z}, vb[3] = {b.x, b.y, flat ? 0.0 : b.z};
  double wa[3], wb[3];
  mapping_.ViewToWorld(va, wa);
  mapping_.ViewToWorld(vb, wb);
  const double dz = flat ? 0.0 : wa[2] - wb[2];
  return std::sqrt((wa[0] - wb[0]) * (wa[0] - wb[0]) + (wa[1] - wb[1]) * (wa[1] - wb[1]) + dz * dz);
}

void CHALVShade::TileBySize(double lu, double lv) {
  if (!textureMapper || !textureMapper->TilesBySize()) return;
  // The setup image is used because textureImage is assigned only after the mapping has succeeded,
  // which can be later than this call.
  const TextureImage* image = textureSetupImage;
  if (!image) return;
  // A scale that is not positive counts as 1, which keeps the divisions valid.
  const double u = scene_.unitScale > 0 ? scene_.unitScale : 1.0;
  textureMapper->SetTilesBySize(lu / u, lv / u, image->Width(), image->Height());
}

bool CHALVShade::SetCornerTexture(const PointRecord* outline, int n, int near, bool cell) {
  // The mode stays -1 until a mapping is chosen: 1 is a convex quadrilateral, 2 a triangle and 3 a
  // lookup table. TakeTexel treats 1 and 2 alike, by solving at the corners.
  textureMode = -1;
  if (!textureMapper) return false;
  std::vector<PointRecord> kept;
  const int corners = DistinctCorners(outline, n, near, kept);
  // Many points: the outline's table, unless they reduce to a few corners.
  if (!cell && n >= 6) textureMode = 3;
  if (corners == 4) {
    if (IsConvex(kept.data())) {
      textureMode = 1;
      std::copy(kept.begin(), kept.begin() + 5, textureCorners);
      textureMapper->SetCornerMapping(textureCorners);
      if (!cell) TileByCorners();
      return true;
    }
    textureMode = 3;
  } else if (corners == 3) {
    textureMode = 2;
    std::copy(kept.begin(), kept.begin() + 4, textureCorners);
    textureMapper->SetTriangleMapping(textureCorners, cell);
    if (!cell) TileByCorners();
    return true;
  }
  // A cell squeezed to one or two distinct corners ends here and gets no texture.
  if (textureMode != 3) return false;
  // The table over the outline's box within the render rectangle.
  double xmin = outline[0].x, xmax = xmin, ymin = outline[0].y, ymax = ymin;
  for (int k = 1; k < n; ++k) {
    xmin = std::min(xmin, outline[k].x), xmax = std::max(xmax, outline[k].x);
    ymin = std::min(ymin, outline[k].y), ymax = std::max(ymax, outline[k].y);
  }
  const RenderRect& r = renderRect;
  xmin = std::max(xmin, static_cast<double>(r.left)), xmax = std::min(xmax, static_cast<double>(r.right));
  ymin = std::max(ymin, static_cast<double>(r.top)), ymax = std::min(ymax, static_cast<double>(r.bottom));
  bool built = textureMapper->SetScreenRect(Trunc(xmin), Trunc(xmax), Trunc(ymin), Trunc(ymax));
  if (built && cell) {
    // A cell reaches the table only with four corners that are not convex, so kept has the five
    // entries copied here.
    std::copy(kept.begin(), kept.begin() + 5, textureCorners);
    built = textureMapper->BuildCellTable(textureCorners);
  } else if (built) {
    int boundaries[4][2] = {};
    built = textureMapper->BuildOutlineTable(kept.data(), corners + 1, boundaries);
    if (built && textureMapper->TilesBySize()) {
      // The boundaries' lengths in the world's x and y.
      double w[4] = {0, 0, 0, 0};
      for (int k = 0; k < 4; ++k)
        for (int i = 1; i < boundaries[k][1]; ++i)
          w[k] += WorldDistance(kept[static_cast<std::size_t>(boundaries[k][0] + i - 1)],
                                kept[static_cast<std::size_t>(boundaries[k][0] + i)], true);
      // Four times the mean of two opposite boundaries: lengths 10 and 14 give 4 * 24 / 2 = 48,
      // the same measure TileByCorners uses.
      TileBySize(4 * (w[0] + w[2]) / 2, 4 * (w[1] + w[3]) / 2);
    }
  }
  if (!built) {
    // A half-built table is released and the mode reset, so no later lookup can use it.
    textureMapper->ReleaseTable();
    textureMode = -1;
    return false;
  }
  return true;
}

void CHALVShade::TileByCorners() {
  if (!textureMapper || !textureMapper->TilesBySize()) return;
  const PointRecord* q = textureCorners;
  // Twice the sum of two opposite sides is four times their mean. For a triangle q[3] is the
  // closing copy of q[0], so the side between them counts as zero.
  TileBySize(2 * (WorldDistance(q[1], q[0], true) + WorldDistance(q[2], q[3], true)),
             2 * (WorldDistance(q[3], q[0], true) + WorldDistance(q[2], q[1], true)));
}

bool CHALVShade::BeginTexturedGrid(std::int32_t header, std::int32_t rows, int columns) {
  gridTextureImage = nullptr;
  textureImage = nullptr;
  texturePlaced = false;
  // Saved before the first return, because the drawing code falls back to this colour wherever no
  // texel is found.
  surfaceColourCopy = currentColour;
  const SceneEntity& e = scene_.Entity(header);
  if (e.textureImage < 0 || static_cast<std::size_t>(e.textureImage) >= scene_.textures.size()) return false;
  const TextureImage* image = scene_.textures[static_cast<std::size_t>(e.textureImage)].get();
  if (!image || image->Width() <= 0 || image->Height() <= 0 || rows < 2 || columns < 2) return false;
  textureSetupImage = image;
  const TextureFields f = DecodeTextureDescriptor(e.texture);
  if (!UsableTextureDescriptor(f, 4)) return false;
  textureWorld = false;
  if (TextureMapper::IsWorldKind(f.kind)) {
    if (!textureMapper) textureMapper = std::make_unique<TextureMapper>(f);
    else *textureMapper = TextureMapper(f);
    if (!BeginWorldTexture(header, f)) return false;
    gridTextureImage = image;
    return true;
  }
  if (f.kind != kTexGridOnly && f.kind != kTexGridAndPlane) return false;
  // The arc lengths in the world: each column's length averaged over the
  // rows, each row's spacing averaged over the columns.
  columnLengths.assign(static_cast<std::size_t>(columns) + 1, 0.0);
  rowSpacings.assign(static_cast<std::size_t>(rows) + 1, 0.0);
  for (std::int32_t r = 1; r <= rows; ++r)
    for (int c = 0; c < columns; ++c)
      if (!scene_.RowHasPoint(header + r, c)) return false;
  const auto world = [this](std::int32_t row, int c) -> const PointRecord& {
    return scene_.world[static_cast<std::size_t>(scene_.Entity(row).firstPoint + c)];
  };
  for (int c = 1; c < columns; ++c) {
    double sum = 0;
    for (std::int32_t r = 1; r <= rows; ++r) sum += Distance3(world(header + r, c - 1), world(header + r, c));
    columnLengths[static_cast<std::size_t>(c)] = sum / rows;
    columnLengths[static_cast<std::size_t>(columns)] += sum / rows;
  }
  for (std::int32_t r = 1; r < rows; ++r) {
    double sum = 0;
    for (int c = 0; c < columns; ++c) sum += Distance3(world(header + r, c), world(header + r + 1, c));
    rowSpacings[static_cast<std::size_t>(r)] = sum / columns;
    rowSpacings[static_cast<std::size_t>(rows)] += sum / columns;
  }
  // A grid without length either way cannot be placed on.
  if (!(columnLengths.back() > 0) || !(rowSpacings.back() > 0)) return false;
  if (!textureMapper) textureMapper = std::make_unique<TextureMapper>(f);
  else *textureMapper = TextureMapper(f);
  TileBySize(4 * columnLengths.back(), 4 * rowSpacings.back());
  gridTextureImage = image;
  return true;
}

bool CHALVShade::BeginTexturedCell(const PointRecord* outline, int n, int column, std::int32_t row) {
  textureImage = nullptr;
  if (!gridTextureImage) return false;
  // A world mapping covers the grid as a whole, so a cell needs neither corners nor a place of its
  // own.
  if (textureWorld) {
    textureImage = gridTextureImage;
    return true;
  }
  // Corners on the same pixel repeat one another.
  if (!SetCornerTexture(outline, n, 0, true)) return false;
  const double U = columnLengths.back(), V = rowSpacings.back();
  double uOffset = 0, vOffset = 0;
  // Columns count from 0 and rows from 1. With lengths {0, 2, 3, 5}, column 1 has an offset of 2
  // and a step of 3, so its u runs from 0.4 to 0.4 + 0.6 = 1.
  for (int c = 0; c <= column; ++c) uOffset += columnLengths[static_cast<std::size_t>(c)];
  for (std::int32_t r = 0; r < row; ++r) vOffset += rowSpacings[static_cast<std::size_t>(r)];
  texturePlace[0] = columnLengths[static_cast<std::size_t>(column) + 1] / U;
  texturePlace[1] = rowSpacings[static_cast<std::size_t>(row)] / V;
  texturePlace[2] = uOffset / U;
  texturePlace[3] = vOffset / V;
  texturePlaced = true;
  textureImage = gridTextureImage;
  return true;
}

bool CHALVShade::BeginTexturedPlane(std::int32_t entity, const PointRecord* outline, int n) {
  textureImage = nullptr;
  surfaceColourCopy = currentColour;
  const SceneEntity& e = scene_.Entity(entity);
  if (e.textureImage < 0 || static_cast<std::size_t>(e.textureImage) >= scene_.textures.size()) return false;
  const TextureImage* image = scene_.textures[static_cast<std::size_t>(e.textureImage)].get();
  if (!image || image->Width() <= 0 || image->Height() <= 0) return false;
  textureSetupImage = image;
  const TextureFields f = DecodeTextureDescriptor(e.texture);
  if (!UsableTextureDescriptor(f, e.pointCount)) return false;
  textureWorld = false;
  texturePlaced = false;
  const bool world = TextureMapper::IsWorldKind(f.kind);
  if (!world && f.kind != kTexGridAndPlane && f.kind != kTexPlaneWarp && f.kind != kTexPlaneCutOff) return false;
  if (!textureMapper) textureMapper = std::make_unique<TextureMapper>(f);
  else *textureMapper = TextureMapper(f);
  if (world) {
    if (!BeginWorldTexture(entity, f)) return false;
    textureImage = image;
    return true;
  }
  if (f.kind == kTexPlaneCutOff) {
    // The turned rectangle: its outside gets no texel.
    PointRecord q[4];
    TextureMapper::SetAngleMapping(outline, n, q, f.angle);
    // A rectangle the mapper rejects leaves textureImage null, so the plane is shaded in its own
    // colour.
    if (!textureMapper->CheckAngleMapping(q)) return false;
    textureMode = 4;
    textureImage = image;
    // Two sides meeting at q[0] are enough, as the opposite sides of a rectangle are equal.
    TileBySize(4 * WorldDistance(q[1], q[0], true), 4 * WorldDistance(q[3], q[0], true));
    return true;
  }
  // Corners under three pixels apart in both x and y are merged here, a looser limit than for grid
  // cells.
  if (!SetCornerTexture(outline, n, 2, false)) return false;
  textureImage = image;
  return true;
}

bool CHALVShade::BeginWorldTexture(std::int32_t entity, const TextureFields& f) {
  // The extents of the surface's world points in the texture frame.
  textureMapper->PrepareFrame();
  // The bounds start inverted so that the first point replaces them all. If no point is taken they
  // stay inverted and the check below returns false.
  double e[6] = {1e300, 1e300, 1e300, -1e300, -1e300, -1e300};
  const auto take = [&](std::int32_t i) {
    const SceneEntity& s = scene_.Entity(i);
    if (s.firstPoint < 0) return;
    for (std::int32_t k = 0; k < s.pointCount; ++k) {
      const PointRecord& w = scene_.world[static_cast<std::size_t>(s.firstPoint + k)];
      const double p[3] = {w.x, w.y, w.z};
      double t[3];
      textureMapper->ToTextureFrame(p, t);
      for (int c = 0; c < 3; ++c) e[c] = std::min(e[c], t[c]), e[c + 3] = std::max(e[c + 3], t[c]);
    }
  };
  const SceneEntity& s = scene_.Entity(entity);
  if (s.type == kTypeGridHeader) {
    // A grid's points belong to its row entities, which follow the header directly.
    for (std::int32_t r = 1; r <= scene_.GridRows(entity); ++r) take(entity + r);
  } else {
    take(entity);
  }
  if (!(e[0] <= e[3]) || !(e[1] <= e[4]) || !(e[2] <= e[5])) return false;
  (void)f;
  textureMapper->SetExtents(e);
  // Set only once the extents are valid, because TakeTexel tests this flag before all the other
  // modes.
  textureWorld = true;
  if (textureMapper->TilesBySize()) {
    const double dx = e[3] - e[0], dy = e[4] - e[1], dz = e[5] - e[2];
    const double pi = 3.1415926535898;
    double lu = 0, lv = 0;
    if (f.kind == kTexSpherical) {
      // The box diagonal serves as the diameter, so times pi it is a circumference. The cylinder
      // does the same with x and z only: sides 3 and 4 give a diameter of 5.
      lu = lv = std::sqrt(dx * dx + dy * dy + dz * dz) * pi;
    } else if (f.kind == kTexCylindrical) {
      // The tiny addend keeps the length above zero for a surface that is flat in this direction.
      lu = std::sqrt(dx * dx + dz * dz) * pi, lv = 4 * (dy + 1e-15);
    } else if (f.kind == kTexBoxTop || f.kind == kTexBoxBottom) {
      lu = 4 * (dx + 1e-15), lv = 4 * (dz + 1e-15);
    } else if (f.kind == kTexBoxLeft || f.kind == kTexBoxRight) {
      lu = 4 * (dz + 1e-15), lv = 4 * (dy + 1e-15);
    } else {
      lu = 4 * (dx + 1e-15), lv = 4 * (dy + 1e-15);
    }
    TileBySize(lu, lv);
  }
  return true;
}

// The pixel and its interpolated depth are taken back to the world, where the mapper finds u and
// v; a point it cannot map takes the surface's own colour.
void CHALVShade::TakeWorldTexel(int x, int y, double z) {
  double u = 0, v = 0;
  const double view[3] = {static_cast<double>(x), static_cast<double>(y), z};
  double world[3];
  mapping_.ViewToWorld(view, world);
  currentColour = textureMapper->MapWorld(world, &u, &v)
                      ? static_cast<std::int32_t>(textureMapper->Texel(Texels(), u, v))
                      : surfaceColourCopy;
}


void CHALVShade::ShadeGrid(bool printer, std::int32_t header) {
  const SceneEntity& e = scene_.Entity(header);
  if (!e.drawable) return;
  MaterialTerms m = DeriveMaterialTerms(scene_.Material(e.material));
  const std::int32_t rows = scene_.GridRows(header);
  const int columns = scene_.GridColumns(header);
  const bool textured = BeginTexturedGrid(header, rows, columns);
  if (textured) m.textureType = kTextureNone;
  // Row entities are numbered from 1 and columns from 0. Four rows and five columns make 3 * 4
  // cells, each named by its first row and column.
  for (std::int32_t r = 1; r <= rows - 1; ++r)
    for (int c = 0; c <= columns - 2; ++c) {
      int n = 0;
      double face[3];
      if (!ComputeVertexNormals(header, normals_, outline_, &n, header + r, c, face)) {
        if (outOfMemory_) break;
        continue;
      }
      normals_[static_cast<std::size_t>(n - 1)] = normals_[0];
      if (textured) {
        // The previous cell left its last texel in currentColour. The result of BeginTexturedCell
        // can be ignored, because a failure leaves textureImage null and the cell is drawn in this
        // colour.
        currentColour = surfaceColourCopy;
        BeginTexturedCell(outline_.data(), n, c, r);
      }
      const bool going = ShadePolygon(printer, outline_.data(), n, normals_.data(), face, m, true);
      // The table fits this cell's pixels alone, so it is released before the next cell is set up.
      if (textured && textureMode == 3) textureMapper->ReleaseTable();
      if (!going) break;
    }
  if (textured) currentColour = surfaceColourCopy;
  textureImage = nullptr;
  gridTextureImage = nullptr;
  textureWorld = false;
}

}  // namespace render
