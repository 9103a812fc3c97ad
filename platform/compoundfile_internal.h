#pragma once
// Shared between the compound file's handles, its reader and its writer.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/compoundfile.h"

namespace platform::cfb {

// Special sector numbers of the allocation tables.
inline constexpr std::uint32_t kMaxRegSect = 0xFFFFFFFAu;
inline constexpr std::uint32_t kDifSect = 0xFFFFFFFCu;
inline constexpr std::uint32_t kFatSect = 0xFFFFFFFDu;
inline constexpr std::uint32_t kEndOfChain = 0xFFFFFFFEu;
inline constexpr std::uint32_t kFreeSect = 0xFFFFFFFFu;
inline constexpr std::uint32_t kNoStream = 0xFFFFFFFFu;

inline constexpr std::size_t kHeaderSize = 512;
inline constexpr std::size_t kDirEntrySize = 128;
inline constexpr std::size_t kMiniSectorSize = 64;
inline constexpr std::size_t kHeaderDifatEntries = 109;
inline constexpr std::uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};

struct Node {
  std::u16string name;
  ElementKind kind = ElementKind::kStream;
  // Storages: children kept sorted by CompareNames.
  std::vector<std::shared_ptr<Node>> children;
  // Streams: the content.
  std::vector<std::uint8_t> data;
  std::uint8_t clsid[16] = {};
  std::uint32_t stateBits = 0;
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
};

struct Tree {
  std::shared_ptr<Node> root;
  std::string path;  // file written by Commit; empty for memory images
  bool readOnly = true;
};

// ---- Names ------------------------------------------------------------------
// Decodes UTF-8; false for malformed input.
bool Utf8ToUtf16(std::string_view in, std::u16string& out);
std::string Utf16ToUtf8(std::u16string_view in);
// A name that may be stored: 1 to 31 code units, none of / \ : !
bool IsValidName(std::u16string_view name);
int CompareNames(std::u16string_view a, std::u16string_view b);
// Position of the child called `name` in a storage's sorted children, or -1.
long FindChild(const Node& storage, std::u16string_view name);

// ---- Little-endian fields -----------------------------------------------------
inline std::uint16_t Get16(const std::uint8_t* p) {
  return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
inline std::uint32_t Get32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
         (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
inline std::uint64_t Get64(const std::uint8_t* p) {
  return static_cast<std::uint64_t>(Get32(p)) | (static_cast<std::uint64_t>(Get32(p + 4)) << 32);
}
inline void Put16(std::uint8_t* p, std::uint16_t v) {
  p[0] = static_cast<std::uint8_t>(v);
  p[1] = static_cast<std::uint8_t>(v >> 8);
}
inline void Put32(std::uint8_t* p, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}
inline void Put64(std::uint8_t* p, std::uint64_t v) {
  Put32(p, static_cast<std::uint32_t>(v));
  Put32(p + 4, static_cast<std::uint32_t>(v >> 32));
}

// ---- Reader and writer --------------------------------------------------------
// Checks and loads a whole file image into a tree.
StorageError ParseImage(std::span<const std::uint8_t> data, std::shared_ptr<Node>& root);
// Lays out a tree as a file image (512-byte sectors).
StorageError BuildImage(const Node& root, std::vector<std::uint8_t>& out);

}  // namespace platform::cfb
