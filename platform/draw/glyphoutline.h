#pragma once
// Glyph outlines of TrueType fonts, read through FreeType.
//
// A GlyphFaceCache owns the font library and the faces it has opened; every
// text engine keeps its own cache (no global font state). A GlyphFont made by
// a cache is a small handle into it and must not outlive the cache.
//
// Coordinates are font units scaled to the requested size ("pixels" of the
// font description: a negative height is the em height, a positive one the
// cell height), y up, the pen at the origin of the character's base line.
//
// Outline polygons follow the native record format the text engine walks:
// each polygon has a start point and curve records; a line record's points
// are line ends, a quadratic record's points are control points with implied
// on-curve midpoints between neighbours and its last point on the curve.
// The contour closes at its start point, which the last record omits: a last
// quadratic record ends with its final control point (the curve then ends at
// the start), a last line record is followed by a line back to the start.
// Cubic segments (PostScript-flavoured fonts) come as line records.
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct GlyphPoint {
  double x = 0.0;
  double y = 0.0;
};

enum class GlyphCurveType : int { kLine = 1, kQSpline = 2 };

struct GlyphCurve {
  GlyphCurveType type = GlyphCurveType::kLine;
  std::vector<GlyphPoint> points;
};

struct GlyphPolygon {
  GlyphPoint start;
  std::vector<GlyphCurve> curves;
};

// Per-character metrics, like the platform's glyph metrics: black box size,
// its upper-left corner relative to the pen, and the cell increment.
struct GlyphMetrics {
  double blackBoxX = 0.0;
  double blackBoxY = 0.0;
  double originX = 0.0;   // left edge of the black box
  double originY = 0.0;   // top edge of the black box (above the base line)
  double advanceX = 0.0;  // cell increment along the base line
  double advanceY = 0.0;
};

struct GlyphOutline {
  GlyphMetrics metrics;
  std::vector<GlyphPolygon> polygons;
};

// Whole-font metrics at the requested size.
struct GlyphTextMetrics {
  double ascent = 0.0;
  double descent = 0.0;      // positive below the base line
  double cellHeight = 0.0;   // ascent + descent
  double emHeight = 0.0;     // the em square
  double internalLeading = 0.0;
  double averageCharWidth = 0.0;  // of the font's own table; 0 when it has none
};

// 2x2 transformation applied to outlines and increments, as the platform's
// glyph query takes it: x' = m11*x + m21*y, y' = m12*x + m22*y.
struct GlyphMatrix {
  double m11 = 1.0;
  double m12 = 0.0;
  double m21 = 0.0;
  double m22 = 1.0;
};

// What a font is asked for.
struct GlyphFontSpec {
  std::string faceName;
  int height = -1000;  // negative: em height; positive: cell height; 0: 1000 em
  int weight = 400;    // above 550 gives a emboldened outline when no bold face exists
  bool italic = false; // slanted outline when no italic face exists
  // An unknown face is served by the default sans face, as the platform's
  // font mapper does; false makes an unknown face an invalid font instead.
  bool substitute = true;
};

class GlyphFaceCache;

class GlyphFont {
 public:
  GlyphFont() = default;
  bool IsValid() const { return m_face != nullptr; }
  // The family that serves the font (after any substitution).
  const std::string& Family() const { return m_family; }
  // Metrics of a character code (Unicode); nullopt without a font.
  std::optional<GlyphMetrics> Metrics(std::uint32_t code, const GlyphMatrix& m = {}) const;
  // The outline of a character; an empty polygon list for blanks.
  std::optional<GlyphOutline> Outline(std::uint32_t code, const GlyphMatrix& m = {}) const;
  // The outline at the identity without a copy, read once per character into
  // the cache that made the font and valid while that cache lives; null when
  // the character has none (or the font is invalid).
  const GlyphOutline* CachedOutline(std::uint32_t code) const;
  GlyphTextMetrics TextMetrics() const;
  // Kerning between two character codes along the base line (0 when none).
  double Kerning(std::uint32_t left, std::uint32_t right) const;

 private:
  friend class GlyphFaceCache;
  bool LoadOutline(std::uint32_t code) const;
  std::optional<GlyphMetrics> ReadMetrics(std::uint32_t code, const GlyphMatrix& m) const;
  std::optional<GlyphOutline> ReadOutline(std::uint32_t code, const GlyphMatrix& m) const;
  void* m_face = nullptr;  // the cache's face (FT_Face)
  // The cache's outlines of this face, size and style, by character (null:
  // read every time).
  std::map<std::uint32_t, std::optional<GlyphOutline>>* m_outlines = nullptr;
  std::string m_family;
  double m_scale = 1.0;    // size units per font unit
  bool m_embolden = false;
  bool m_oblique = false;
};

class GlyphFaceCache {
 public:
  GlyphFaceCache();
  ~GlyphFaceCache();
  GlyphFaceCache(const GlyphFaceCache&) = delete;
  GlyphFaceCache& operator=(const GlyphFaceCache&) = delete;

  // A font for the description; invalid when no face can serve it.
  GlyphFont CreateFont(const GlyphFontSpec& spec);

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

// Points of an outline's contours, closed (last point equals the first),
// each quadratic piece in `steps` segments. Shared by the drawers that need
// plain polygons.
std::vector<std::vector<GlyphPoint>> FlattenGlyphOutline(const GlyphOutline& outline, int steps);

}  // namespace platform
