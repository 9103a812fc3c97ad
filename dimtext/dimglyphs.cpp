/*
 * Looks up fonts and glyphs for dimension texts and keeps what it finds in one store that is made
 * on first use. A caller gets a font from FontFor and hands that pointer to GlyphOf, which uses it
 * as part of its key. Failed lookups are kept as well, so they are not tried again.
 */
#include "dimtext/dimglyphs.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

#include "dimtext/hvdim.h"

namespace dimglyphs {
namespace {

constexpr int kFlattenSteps = 3;  // segments per quadratic piece

struct Store {
  platform::GlyphFaceCache faces;
  // The fonts are held by pointer so that their addresses stay fixed while the map grows; the
  // glyph keys depend on that.
  std::map<std::tuple<std::string, int, int, int>, std::unique_ptr<platform::GlyphFont>> fonts;
  std::map<std::pair<const platform::GlyphFont*, std::uint32_t>, std::unique_ptr<Glyph>> glyphs;
};

Store& TheStore() {
  static Store store;
  return store;
}

}  // namespace

const platform::GlyphFont* FontFor(const DimFont& font, int emHeight) {
  Store& store = TheStore();
  auto key = std::make_tuple(font.faceName, font.weight, font.italic, emHeight);
  auto it = store.fonts.find(key);
  if (it == store.fonts.end()) {
    platform::GlyphFontSpec spec;
    spec.faceName = font.faceName;
    spec.height = -emHeight;
    spec.weight = font.weight;
    spec.italic = font.italic != 0;
    it = store.fonts.emplace(key, std::make_unique<platform::GlyphFont>(store.faces.CreateFont(spec))).first;
  }
  return it->second->IsValid() ? it->second.get() : nullptr;
}

const Glyph* GlyphOf(const platform::GlyphFont* font, std::uint32_t code) {
  if (!font) return nullptr;
  Store& store = TheStore();
  const auto key = std::make_pair(font, code);
  auto it = store.glyphs.find(key);
  if (it == store.glyphs.end()) {
    std::unique_ptr<Glyph> glyph;
    if (const auto metrics = font->Metrics(code)) {
      glyph = std::make_unique<Glyph>();
      glyph->advance = metrics->advanceX;
      glyph->blackBoxY = metrics->blackBoxY;
      // A character with metrics but no outline still gives its advance, so text width can be
      // measured without its shape.
      if (const auto outline = font->Outline(code)) {
        glyph->hasOutline = true;
        glyph->contours = platform::FlattenGlyphOutline(*outline, kFlattenSteps);
      }
    }
    it = store.glyphs.emplace(key, std::move(glyph)).first;
  }
  return it->second.get();
}

}  // namespace dimglyphs
