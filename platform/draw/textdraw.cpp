/*
 * Turns a font description and a string into glyph polygons, an extent or the placement of a text
 * run. The entry points first ask one shared cache for the font and report failure, or a zero
 * extent, when no face serves it. Text is decoded character by character, and the unrounded
 * advances are summed and stretched to the wanted width. Layout happens in a text space around the
 * reference point, shifted for the alignment and then rotated by the escapement.
 */
#include "platform/draw/textdraw.h"

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "platform/draw/glyphoutline.h"

namespace platform::text {
namespace {

// Quadratic pieces of screen glyphs are flattened in this many segments.
constexpr int kGlyphCurveSteps = 6;
constexpr double kPi = 3.14159265358979323846;

// A flattened character at the identity: contours in font pixels (y up,
// pen at the origin) and the cell increment.
struct CachedGlyph {
  std::vector<std::vector<GlyphPoint>> contours;
  double advance = 0.0;
};

struct CachedFont {
  GlyphFont font;
  GlyphTextMetrics metrics;
  std::map<std::uint32_t, CachedGlyph> glyphs;

  // The outline is read on the first request only; a character without one is kept as an empty
  // glyph with advance 0. References stay valid while glyphs are added, since std::map does not
  // move its elements.
  const CachedGlyph& Glyph(std::uint32_t code) {
    auto it = glyphs.find(code);
    if (it != glyphs.end()) return it->second;
    CachedGlyph g;
    if (std::optional<GlyphOutline> outline = font.Outline(code)) {
      g.advance = outline->metrics.advanceX;
      g.contours = FlattenGlyphOutline(*outline, kGlyphCurveSteps);
    }
    return glyphs.emplace(code, std::move(g)).first->second;
  }
};

using FontKey = std::tuple<std::string, int, int, bool>;  // face, height, weight, italic

struct TextCache {
  GlyphFaceCache faces;
  std::map<FontKey, std::unique_ptr<CachedFont>> fonts;

  CachedFont* Find(const FontDesc& desc) {
    // Height 0 stands for the default size and is replaced before the key is built, so that both
    // ways of asking share one entry.
    const int height = desc.height == 0 ? -kDefaultFontEmHeight : desc.height;
    // Width and escapement stay out of the key: they are applied to the cached glyphs at layout,
    // so one entry serves them all.
    const FontKey key{desc.faceName, height, desc.weight, desc.italic};
    auto it = fonts.find(key);
    if (it == fonts.end()) {
      auto cached = std::make_unique<CachedFont>();
      GlyphFontSpec spec;
      spec.faceName = desc.faceName;
      spec.height = height;
      spec.weight = desc.weight;
      spec.italic = desc.italic;
      cached->font = faces.CreateFont(spec);
      cached->metrics = cached->font.TextMetrics();
      it = fonts.emplace(key, std::move(cached)).first;
    }
    // A font that no face serves keeps its entry as well, so a repeated request is answered with
    // null from the map.
    return it->second->font.IsValid() ? it->second.get() : nullptr;
  }
};

TextCache& Cache() {
  static TextCache cache;
  return cache;
}

// Rounds half up and saturates, so that a far-off text cannot overflow.
std::int32_t RoundPixel(double v) {
  constexpr double kLimit = 1 << 26;
  // Written as a negated comparison so that NaN is caught here too, before the cast, which is
  // undefined for it.
  if (!(v > -kLimit)) return -static_cast<std::int32_t>(kLimit);
  if (v > kLimit) return static_cast<std::int32_t>(kLimit);
  return static_cast<std::int32_t>(std::floor(v + 0.5));
}

// The next character of the text at `at`, which moves past it.
std::uint32_t NextCode(std::string_view text, std::size_t& at, bool utf8) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const std::uint32_t lead = byte(at);
  if (!utf8 || lead < 0x80) return ++at, lead;
  const int more = lead >= 0xF5 ? -1 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 ? 1 : -1;
  if (more < 0 || at + static_cast<std::size_t>(more) >= text.size()) return ++at, lead;
  // Keeps the payload bits of the lead: 5, 4 or 3 for one, two or three more bytes. E2 82 AC
  // starts with 2, goes to 130 and ends as 8364, which is U+20AC.
  std::uint32_t code = lead & (0x3Fu >> more);
  for (int i = 1; i <= more; ++i) {
    const std::uint32_t next = byte(at + static_cast<std::size_t>(i));
    // Only the lead is consumed on a bad sequence, so the bytes after it are decoded afresh.
    if ((next & 0xC0) != 0x80) return ++at, lead;
    code = (code << 6) | (next & 0x3F);
  }
  // Overlong forms, surrogates and codes past U+10FFFF are no characters.
  static constexpr std::uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
  if (code < kLeast[more] || (code >= 0xD800 && code < 0xE000) || code > 0x10FFFF) return ++at, lead;
  at += static_cast<std::size_t>(more) + 1;
  return code;
}

double SumAdvances(CachedFont& font, std::string_view text, bool utf8) {
  double total = 0.0;
  for (std::size_t at = 0; at < text.size();) total += font.Glyph(NextCode(text, at, utf8)).advance;
  return total;
}

// Horizontal stretch of a font description with an average width.
double WidthStretch(const FontDesc& desc, const CachedFont& font) {
  // A width of 0 or below keeps the natural proportions; width 12 on a font averaging 8 gives 1.5.
  if (desc.width <= 0 || font.metrics.averageCharWidth <= 0.0) return 1.0;
  return desc.width / font.metrics.averageCharWidth;
}

}  // namespace

bool FontIsTrueType(const FontDesc& font) { return Cache().Find(font) != nullptr; }

IntPoint TextExtent(const FontDesc& desc, std::string_view text, bool utf8) {
  CachedFont* font = Cache().Find(desc);
  if (!font) return IntPoint{0, 0};
  const double width = SumAdvances(*font, text, utf8) * WidthStretch(desc, *font);
  return IntPoint{RoundPixel(width), RoundPixel(font->metrics.cellHeight)};
}

bool LayoutText(const FontDesc& desc, unsigned align, int x, int y, std::string_view text, TextShape* shape,
                bool utf8) {
  CachedFont* font = Cache().Find(desc);
  if (!font || !shape) return false;
  const double stretch = WidthStretch(desc, *font);
  const double total = SumAdvances(*font, text, utf8) * stretch;
  // Escapement counts tenths of a degree: at 900 the text runs straight up, and a point 10 along
  // the base line lands 10 pixels above the origin.
  const double angle = desc.escapement / 10.0 * kPi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  // Text space (u along the base line, v up) to device: y grows downward.
  auto device = [&](double u, double v, double ox, double oy) {
    return IntPoint{RoundPixel(ox + u * c - v * s), RoundPixel(oy - (u * s + v * c))};
  };
  double u0 = 0.0;
  switch (align & kTaHorizontalMask) {
    case kTaCenter: u0 = -total / 2; break;
    case kTaRight: u0 = -total; break;
    default: break;
  }
  double v0 = 0.0;  // where the base line lies below the reference point, upward positive
  // With kTaBottom the base line rises by the descent, so the cell's bottom meets the reference
  // point; by default it drops by the ascent, so the top does.
  switch (align & kTaVerticalMask) {
    case kTaBaseline: break;
    case kTaBottom: v0 = font->metrics.descent; break;
    default: v0 = -font->metrics.ascent; break;
  }
  shape->points.clear();
  shape->counts.clear();
  double pen = u0;
  for (std::size_t at = 0; at < text.size();) {
    const CachedGlyph& glyph = font->Glyph(NextCode(text, at, utf8));
    for (const std::vector<GlyphPoint>& contour : glyph.contours) {
      // Fewer than three points enclose no area. Skipping both points and count keeps the counts
      // summing to the size of points.
      if (contour.size() < 3) continue;
      for (const GlyphPoint& p : contour) shape->points.push_back(device(pen + p.x * stretch, v0 + p.y, x, y));
      shape->counts.push_back(static_cast<int>(contour.size()));
    }
    pen += glyph.advance * stretch;
  }
  const double top = v0 + font->metrics.ascent, bottom = v0 - font->metrics.descent;
  shape->cell[0] = device(u0, top, x, y);
  shape->cell[1] = device(u0, bottom, x, y);
  shape->cell[2] = device(u0 + total, bottom, x, y);
  shape->cell[3] = device(u0 + total, top, x, y);
  return true;
}

bool PlaceTextRun(const FontDesc& desc, unsigned align, int x, int y, std::string_view text, TextRun* run) {
  CachedFont* font = Cache().Find(desc);
  if (!font || !run) return false;
  const double stretch = WidthStretch(desc, *font);
  const double total = SumAdvances(*font, text, false) * stretch;
  const double angle = desc.escapement / 10.0 * kPi / 180.0;
  const double c = std::cos(angle), s = std::sin(angle);
  double u0 = 0.0;
  switch (align & kTaHorizontalMask) {
    case kTaCenter: u0 = -total / 2; break;
    case kTaRight: u0 = -total; break;
    default: break;
  }
  double v0 = 0.0;
  switch (align & kTaVerticalMask) {
    case kTaBaseline: break;
    case kTaBottom: v0 = font->metrics.descent; break;
    default: v0 = -font->metrics.ascent; break;
  }
  // The text-space point (u0, v0) under the same rotation as in LayoutText, but unrounded. The
  // alignment steps above must match that method's, or run and polygons would start apart.
  run->x = x + u0 * c - v0 * s;
  run->y = y - (u0 * s + v0 * c);
  run->angleDegrees = desc.escapement / 10.0;
  run->family = font->font.Family();
  run->emPixels = font->metrics.emHeight;
  run->stretch = stretch;
  run->weight = desc.weight;
  run->italic = desc.italic;
  return true;
}

}  // namespace platform::text
