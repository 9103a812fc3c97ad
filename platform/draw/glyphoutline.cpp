#include "platform/draw/glyphoutline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

#include <cmath>
#include <map>
#include <tuple>

#include "platform/draw/fonts.h"

namespace platform {

namespace {

// The face that serves unknown names, as the platform's font mapper picks a
// sans face for a name it does not know.
constexpr const char* kSubstituteFace = "Arial";
// Slant of a synthesised italic (about 12 degrees).
constexpr double kObliqueShear = 0.2126;

FT_Face AsFace(void* face) { return static_cast<FT_Face>(face); }

GlyphPoint Apply(const GlyphMatrix& m, double x, double y) {
  return GlyphPoint{m.m11 * x + m.m21 * y, m.m12 * x + m.m22 * y};
}

// Walks one FreeType contour into the native record form.
class ContourBuilder {
 public:
  ContourBuilder(const GlyphMatrix& m, double scale) : m_matrix(m), m_scale(scale) {}

  GlyphPolygon Build(const FT_Outline& outline, int first, int last) {
    const int n = last - first + 1;
    auto pointAt = [&](int i) { return outline.points[first + ((i % n) + n) % n]; };
    auto tagAt = [&](int i) { return FT_CURVE_TAG(outline.tags[first + ((i % n) + n) % n]); };
    // Start at an on-curve point; a contour of control points only starts at
    // the midpoint of its first two.
    int startIndex = -1;
    for (int i = 0; i < n && startIndex < 0; ++i) {
      if (tagAt(i) == FT_CURVE_TAG_ON) startIndex = i;
    }
    std::vector<std::pair<FT_Vector, int>> seq;  // the points after the start
    FT_Vector start{};
    if (startIndex >= 0) {
      start = pointAt(startIndex);
      for (int i = 1; i < n; ++i) seq.emplace_back(pointAt(startIndex + i), tagAt(startIndex + i));
    } else {
      const FT_Vector a = pointAt(0);
      const FT_Vector b = pointAt(1);
      start = FT_Vector{(a.x + b.x) / 2, (a.y + b.y) / 2};
      for (int i = 1; i <= n; ++i) seq.emplace_back(pointAt(i), FT_CURVE_TAG_CONIC);
    }
    GlyphPolygon polygon;
    polygon.start = Map(start);
    FT_Vector previous = start;
    for (std::size_t i = 0; i < seq.size(); ++i) {
      const auto& [pt, tag] = seq[i];
      if (tag == FT_CURVE_TAG_ON) {
        if (m_openSpline) {
          polygon.curves.back().points.push_back(Map(pt));
          m_openSpline = false;
        } else {
          Record(polygon, GlyphCurveType::kLine).points.push_back(Map(pt));
        }
      } else if (tag == FT_CURVE_TAG_CONIC) {
        if (!m_openSpline) polygon.curves.push_back(GlyphCurve{GlyphCurveType::kQSpline, {}});
        polygon.curves.back().points.push_back(Map(pt));
        m_openSpline = true;
      } else {  // cubic: two controls, then the end (the start when it wraps)
        const FT_Vector c2 = i + 1 < seq.size() ? seq[i + 1].first : pt;
        const bool wraps = i + 2 >= seq.size();
        const FT_Vector end = wraps ? start : seq[i + 2].first;
        if (m_openSpline) {  // cannot happen in a well-formed outline; end the spline there
          polygon.curves.back().points.push_back(Map(previous));
          m_openSpline = false;
        }
        AddCubic(polygon, previous, pt, c2, end, wraps);
        i += 2;
        previous = end;
        continue;
      }
      previous = pt;
    }
    // The contour closes at the start: an open quadratic record ends there by
    // itself, a line record is followed by the closing line; after a
    // quadratic record that ended on the curve an empty line record closes.
    if (polygon.curves.empty() ||
        (!m_openSpline && polygon.curves.back().type == GlyphCurveType::kQSpline)) {
      polygon.curves.push_back(GlyphCurve{GlyphCurveType::kLine, {}});
    }
    return polygon;
  }

 private:
  GlyphPoint Map(FT_Vector v) const {
    return Apply(m_matrix, static_cast<double>(v.x) * m_scale, static_cast<double>(v.y) * m_scale);
  }
  static GlyphCurve& Record(GlyphPolygon& polygon, GlyphCurveType type) {
    if (polygon.curves.empty() || polygon.curves.back().type != type) {
      polygon.curves.push_back(GlyphCurve{type, {}});
    }
    return polygon.curves.back();
  }
  void AddCubic(GlyphPolygon& polygon, FT_Vector p0, FT_Vector c1, FT_Vector c2, FT_Vector end,
                bool wraps) {
    constexpr int kSteps = 8;
    GlyphCurve& line = Record(polygon, GlyphCurveType::kLine);
    const int lastStep = wraps ? kSteps - 1 : kSteps;
    auto d = [](FT_Pos v) { return static_cast<double>(v); };
    for (int j = 1; j <= lastStep; ++j) {
      const double t = static_cast<double>(j) / kSteps, u = 1.0 - t;
      const double x = u * u * u * d(p0.x) + 3 * u * u * t * d(c1.x) + 3 * u * t * t * d(c2.x) +
                       t * t * t * d(end.x);
      const double y = u * u * u * d(p0.y) + 3 * u * u * t * d(c1.y) + 3 * u * t * t * d(c2.y) +
                       t * t * t * d(end.y);
      line.points.push_back(Apply(m_matrix, x * m_scale, y * m_scale));
    }
  }

  GlyphMatrix m_matrix;
  double m_scale;
  bool m_openSpline = false;  // the last record is quadratic and ends in a control
};

}  // namespace

struct GlyphFaceCache::Impl {
  FT_Library library = nullptr;
  std::map<std::string, FT_Face> faces;  // by file
  // Outlines read so far, per face, size and synthesised style.
  using OutlineKey = std::tuple<FT_Face, double, bool, bool>;
  std::map<OutlineKey, std::map<std::uint32_t, std::optional<GlyphOutline>>> outlines;

  ~Impl() {
    for (auto& [file, face] : faces) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  FT_Face Open(const std::string& file) {
    if (auto it = faces.find(file); it != faces.end()) return it->second;
    FT_Face face = nullptr;
    if (!library || FT_New_Face(library, file.c_str(), 0, &face) != 0) return nullptr;
    if (!FT_IS_SCALABLE(face)) {
      FT_Done_Face(face);
      return nullptr;
    }
    FT_Select_Charmap(face, FT_ENCODING_UNICODE);
    faces.emplace(file, face);
    return face;
  }
};

GlyphFaceCache::GlyphFaceCache() : m_impl(std::make_unique<Impl>()) {
  if (FT_Init_FreeType(&m_impl->library) != 0) m_impl->library = nullptr;
}

GlyphFaceCache::~GlyphFaceCache() = default;

GlyphFont GlyphFaceCache::CreateFont(const GlyphFontSpec& spec) {
  GlyphFont font;
  std::optional<TrueTypeFace> face = FindTrueTypeFace(spec.faceName);
  if (!face && spec.substitute) face = FindTrueTypeFace(kSubstituteFace);
  if (!face) return font;
  FT_Face ft = m_impl->Open(face->file);
  if (!ft || ft->units_per_EM == 0) return font;
  const double unitsPerEm = ft->units_per_EM;
  double em = 1000.0;
  if (spec.height < 0) {
    em = -static_cast<double>(spec.height);
  } else if (spec.height > 0) {
    const double cell = static_cast<double>(ft->ascender - ft->descender);
    em = spec.height * (cell > 0 ? unitsPerEm / cell : 1.0);
  }
  font.m_face = ft;
  font.m_family = face->installedFamily;
  font.m_scale = em / unitsPerEm;
  const bool faceBold = (ft->style_flags & FT_STYLE_FLAG_BOLD) != 0;
  const bool faceItalic = (ft->style_flags & FT_STYLE_FLAG_ITALIC) != 0;
  font.m_embolden = spec.weight > 550 && !faceBold;
  font.m_oblique = spec.italic && !faceItalic;
  font.m_outlines = &m_impl->outlines[Impl::OutlineKey{ft, font.m_scale, font.m_embolden, font.m_oblique}];
  return font;
}

bool GlyphFont::LoadOutline(std::uint32_t code) const {
  FT_Face face = AsFace(m_face);
  if (!face) return false;
  const FT_UInt index = FT_Get_Char_Index(face, code);
  if (FT_Load_Glyph(face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0) {
    return false;
  }
  if (face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) return false;
  FT_Outline* outline = &face->glyph->outline;
  if (m_embolden) {
    const FT_Pos strength = face->units_per_EM / 24;
    FT_Outline_Embolden(outline, strength);
    face->glyph->metrics.horiAdvance += strength;
  }
  if (m_oblique) {
    FT_Matrix shear{0x10000, static_cast<FT_Fixed>(kObliqueShear * 65536.0), 0, 0x10000};
    FT_Outline_Transform(outline, &shear);
  }
  return true;
}

namespace {

GlyphOutline Transformed(const GlyphOutline& identity, const GlyphMatrix& m) {
  GlyphOutline out = identity;
  const GlyphPoint advance = Apply(m, identity.metrics.advanceX, 0.0);
  out.metrics.advanceX = advance.x;
  out.metrics.advanceY = advance.y;
  for (GlyphPolygon& polygon : out.polygons) {
    polygon.start = Apply(m, polygon.start.x, polygon.start.y);
    for (GlyphCurve& curve : polygon.curves) {
      for (GlyphPoint& p : curve.points) p = Apply(m, p.x, p.y);
    }
  }
  return out;
}

bool IsIdentity(const GlyphMatrix& m) { return m.m11 == 1.0 && m.m12 == 0.0 && m.m21 == 0.0 && m.m22 == 1.0; }

}  // namespace

const GlyphOutline* GlyphFont::CachedOutline(std::uint32_t code) const {
  if (!m_outlines) return nullptr;
  auto it = m_outlines->find(code);
  if (it == m_outlines->end()) it = m_outlines->emplace(code, ReadOutline(code, GlyphMatrix{})).first;
  return it->second ? &*it->second : nullptr;
}

std::optional<GlyphMetrics> GlyphFont::Metrics(std::uint32_t code, const GlyphMatrix& m) const {
  if (m_outlines) {
    const GlyphOutline* identity = CachedOutline(code);
    if (!identity) return std::nullopt;
    GlyphMetrics metrics = identity->metrics;
    const GlyphPoint advance = Apply(m, identity->metrics.advanceX, 0.0);
    metrics.advanceX = advance.x;
    metrics.advanceY = advance.y;
    return metrics;
  }
  return ReadMetrics(code, m);
}

std::optional<GlyphOutline> GlyphFont::Outline(std::uint32_t code, const GlyphMatrix& m) const {
  if (m_outlines) {
    const GlyphOutline* identity = CachedOutline(code);
    if (!identity) return std::nullopt;
    return IsIdentity(m) ? *identity : Transformed(*identity, m);
  }
  return ReadOutline(code, m);
}

std::optional<GlyphMetrics> GlyphFont::ReadMetrics(std::uint32_t code, const GlyphMatrix& m) const {
  if (!LoadOutline(code)) return std::nullopt;
  FT_Face face = AsFace(m_face);
  FT_BBox box;
  FT_Outline_Get_CBox(&face->glyph->outline, &box);
  GlyphMetrics metrics;
  if (face->glyph->outline.n_points > 0) {
    metrics.blackBoxX = static_cast<double>(box.xMax - box.xMin) * m_scale;
    metrics.blackBoxY = static_cast<double>(box.yMax - box.yMin) * m_scale;
    metrics.originX = static_cast<double>(box.xMin) * m_scale;
    metrics.originY = static_cast<double>(box.yMax) * m_scale;
  }
  const GlyphPoint advance =
      Apply(m, static_cast<double>(face->glyph->metrics.horiAdvance) * m_scale, 0.0);
  metrics.advanceX = advance.x;
  metrics.advanceY = advance.y;
  return metrics;
}

std::optional<GlyphOutline> GlyphFont::ReadOutline(std::uint32_t code, const GlyphMatrix& m) const {
  std::optional<GlyphMetrics> metrics = ReadMetrics(code, m);
  if (!metrics) return std::nullopt;
  GlyphOutline result;
  result.metrics = *metrics;
  const FT_Outline& outline = AsFace(m_face)->glyph->outline;
  int first = 0;
  for (int c = 0; c < outline.n_contours; ++c) {
    const int last = outline.contours[c];
    if (last - first + 1 >= 2) {
      ContourBuilder builder(m, m_scale);
      result.polygons.push_back(builder.Build(outline, first, last));
    }
    first = last + 1;
  }
  return result;
}

GlyphTextMetrics GlyphFont::TextMetrics() const {
  GlyphTextMetrics metrics;
  FT_Face face = AsFace(m_face);
  if (!face) return metrics;
  metrics.ascent = static_cast<double>(face->ascender) * m_scale;
  metrics.descent = -static_cast<double>(face->descender) * m_scale;
  metrics.cellHeight = metrics.ascent + metrics.descent;
  metrics.emHeight = static_cast<double>(face->units_per_EM) * m_scale;
  metrics.internalLeading = metrics.cellHeight - metrics.emHeight;
  if (const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2))) {
    metrics.averageCharWidth = static_cast<double>(os2->xAvgCharWidth) * m_scale;
  }
  return metrics;
}

double GlyphFont::Kerning(std::uint32_t left, std::uint32_t right) const {
  FT_Face face = AsFace(m_face);
  if (!face || !FT_HAS_KERNING(face)) return 0.0;
  FT_Vector kern{};
  if (FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right),
                     FT_KERNING_UNSCALED, &kern) != 0) {
    return 0.0;
  }
  return static_cast<double>(kern.x) * m_scale;
}

std::vector<std::vector<GlyphPoint>> FlattenGlyphOutline(const GlyphOutline& outline, int steps) {
  if (steps < 1) steps = 1;
  std::vector<std::vector<GlyphPoint>> contours;
  for (const GlyphPolygon& polygon : outline.polygons) {
    std::vector<GlyphPoint> ring{polygon.start};
    const GlyphPoint start = polygon.start;
    for (std::size_t r = 0; r < polygon.curves.size(); ++r) {
      const GlyphCurve& curve = polygon.curves[r];
      const bool closing = r + 1 == polygon.curves.size();
      if (curve.type == GlyphCurveType::kLine) {
        ring.insert(ring.end(), curve.points.begin(), curve.points.end());
        continue;
      }
      std::vector<GlyphPoint> pts = curve.points;
      if (closing) pts.push_back(start);
      for (std::size_t l = 0; l + 1 < pts.size(); ++l) {
        const GlyphPoint a = ring.back();
        const GlyphPoint b = pts[l];
        const GlyphPoint c = (l + 2 == pts.size())
                                 ? pts[l + 1]
                                 : GlyphPoint{(pts[l].x + pts[l + 1].x) / 2, (pts[l].y + pts[l + 1].y) / 2};
        for (int j = 1; j <= steps; ++j) {
          const double t = static_cast<double>(j) / steps;
          ring.push_back(GlyphPoint{a.x + (2 * b.x - 2 * a.x) * t + (a.x - 2 * b.x + c.x) * t * t,
                                    a.y + (2 * b.y - 2 * a.y) * t + (a.y - 2 * b.y + c.y) * t * t});
        }
      }
    }
    if (ring.back().x != start.x || ring.back().y != start.y) ring.push_back(start);
    contours.push_back(std::move(ring));
  }
  return contours;
}

}  // namespace platform
