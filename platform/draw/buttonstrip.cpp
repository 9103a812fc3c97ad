// The PNG files of the strips arrive as one block, each file followed by a
// line break, with their names (the ids) in the same order in a second
// block. The files are told apart by walking their chunks to IEND.

#include "platform/draw/buttonstrip.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "platform/window/resourcetext.h"

namespace resources {
extern const unsigned char kButtonStripPng[];
extern const std::size_t kButtonStripPngSize;
extern const unsigned char kButtonStripIds[];
extern const std::size_t kButtonStripIdsSize;
}  // namespace resources

namespace platform {

namespace {

constexpr std::size_t kSignatureBytes = 8;
constexpr std::size_t kChunkOverhead = 12;  // length, type, CRC

std::uint32_t BigEndian32(const std::uint8_t* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

// Length of the PNG file at the start of `bytes`; 0 when it is cut short.
std::size_t PngLength(std::span<const std::uint8_t> bytes) {
  std::size_t at = kSignatureBytes;
  while (at + kChunkOverhead <= bytes.size()) {
    const std::uint32_t length = BigEndian32(bytes.data() + at);
    const bool end = std::string_view(reinterpret_cast<const char*>(bytes.data() + at + 4), 4) == "IEND";
    if (length > bytes.size() - at - kChunkOverhead) return 0;
    at += kChunkOverhead + length;
    if (end) return at;
  }
  return 0;
}

const std::map<int, Image>& Strips() {
  static const std::map<int, Image> strips = [] {
    std::map<int, Image> out;
    const std::string_view names =
        resourcetext::EmbeddedText(resources::kButtonStripIds, resources::kButtonStripIdsSize);
    std::span<const std::uint8_t> rest(resources::kButtonStripPng, resources::kButtonStripPngSize);
    std::size_t from = 0;
    while (from < names.size() && !rest.empty()) {
      std::size_t to = names.find('\n', from);
      if (to == std::string_view::npos) to = names.size();
      const std::string name(names.substr(from, to - from));
      from = to + 1;
      if (name.empty()) continue;
      const std::size_t length = PngLength(rest);
      if (length == 0) break;
      Image image;
      if (ImageDecodePng(rest.first(length), image)) out[std::atoi(name.c_str())] = std::move(image);
      rest = rest.subspan(std::min(rest.size(), length + 1));  // the line break after each file
    }
    return out;
  }();
  return strips;
}

}  // namespace

const Image* FindButtonStrip(int id) {
  const auto& strips = Strips();
  const auto it = strips.find(id);
  return it == strips.end() ? nullptr : &it->second;
}

std::vector<int> ButtonStripIds() {
  std::vector<int> ids;
  for (const auto& [id, image] : Strips()) ids.push_back(id);
  return ids;
}

}  // namespace platform
