// The PNG files of the strips arrive as one block, each file followed by a
// line break, with their names (the ids) in the same order in a second
// block. The files are told apart by walking their chunks to IEND.

#include "platform/draw/buttonstrip.h"

#include <algorithm>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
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

// A compiled-in strip: its PNG file, decoded the first time it is asked
// for (most strips belong to bars and dialogs not shown yet, and all of
// them decoded come to megabytes).
enum class StripState { kNotDecoded, kDecodingAhead, kDecoded };

struct Strip {
  std::span<const std::uint8_t> png;
  StripState state = StripState::kNotDecoded;
  Image image;  // null when the file did not decode
};

// The strips by id, indexed once by walking the block; the lock guards the
// entries' state and pictures, which are filled in place (entries never
// move in the map); `decodedAhead` tells of each decode ahead that ended.
struct StripIndex {
  std::map<int, Strip> strips;
  std::mutex lock;
  std::condition_variable decodedAhead;
};

StripIndex& Strips() {
  static StripIndex index;
  static const bool indexed = [] {
    std::map<int, Strip>& out = index.strips;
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
      out[std::atoi(name.c_str())].png = rest.first(length);
      rest = rest.subspan(std::min(rest.size(), length + 1));  // the line break after each file
    }
    return true;
  }();
  (void)indexed;
  return index;
}

}  // namespace

const Image* FindButtonStrip(int id) {
  StripIndex& index = Strips();
  const auto it = index.strips.find(id);
  if (it == index.strips.end()) return nullptr;
  Strip& strip = it->second;
  std::unique_lock<std::mutex> hold(index.lock);
  index.decodedAhead.wait(hold, [&strip] { return strip.state != StripState::kDecodingAhead; });
  if (strip.state == StripState::kNotDecoded) {
    strip.state = StripState::kDecoded;
    Image image;
    if (ImageDecodePng(strip.png, image)) strip.image = std::move(image);
  }
  return strip.image.IsNull() ? nullptr : &strip.image;
}

void PrepareButtonStrips(std::span<const int> ids) {
  StripIndex& index = Strips();
  for (const int id : ids) {
    const auto it = index.strips.find(id);
    if (it == index.strips.end()) continue;
    Strip& strip = it->second;
    {
      const std::lock_guard<std::mutex> hold(index.lock);
      if (strip.state != StripState::kNotDecoded) continue;
      strip.state = StripState::kDecodingAhead;
    }
    Image image;
    const bool decoded = ImageDecodePlainPng(strip.png, image);
    {
      const std::lock_guard<std::mutex> hold(index.lock);
      strip.state = decoded ? StripState::kDecoded : StripState::kNotDecoded;
      if (decoded) strip.image = std::move(image);
    }
    index.decodedAhead.notify_all();
  }
}

namespace {

// The strip's file decoded by `decode` into a picture the caller owns; null
// for a strip not compiled in or a file `decode` does not take.
Image DecodeStripWith(int id, bool (*decode)(std::span<const std::uint8_t>, Image&)) {
  StripIndex& index = Strips();
  const auto it = index.strips.find(id);
  Image image;
  if (it == index.strips.end() || !decode(it->second.png, image)) return {};
  return image;
}

}  // namespace

Image DecodeButtonStrip(int id) { return DecodeStripWith(id, ImageDecodePng); }

Image DecodePlainButtonStrip(int id) { return DecodeStripWith(id, ImageDecodePlainPng); }

std::vector<int> ButtonStripIds() {
  std::vector<int> ids;
  for (const auto& [id, strip] : Strips().strips)
    if (FindButtonStrip(id)) ids.push_back(id);
  return ids;
}

}  // namespace platform
