#pragma once
// Shared between the compound file's handles, its reader and its writer.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/storage/compoundfile.h"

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
// Storages nest at most this deep below the root in a file that is read;
// real documents need a handful of levels.
inline constexpr unsigned kMaxStorageDepth = 64;

class StreamLoader;

struct Node {
  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Frees the subtree one node at a time, so that no depth of nesting can
  // exhaust the call stack.
  ~Node();

  std::u16string name;
  ElementKind kind = ElementKind::kStream;
  // Storages: children kept sorted by CompareNames.
  std::vector<std::shared_ptr<Node>> children;
  // Streams: the content.
  std::vector<std::uint8_t> data;
  // Streams of a file opened for reading are read when first opened: until
  // then `data` is empty and these say where the content lies.
  std::shared_ptr<StreamLoader> loader;
  bool unread = false;
  std::uint32_t start = kEndOfChain;
  std::uint64_t storedSize = 0;
  StorageError loadError = StorageError::kOk;  // of a failed read, given again
  // A large stream opened for reading is read a part at a time straight from
  // the file along its sectors, found and checked when it is opened.
  std::vector<std::uint32_t> sectors;
  bool sectorsFound = false;
  std::uint64_t Size() const { return unread ? storedSize : data.size(); }
  std::uint8_t clsid[16] = {};
  std::uint32_t stateBits = 0;
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
};

// Reads the content of a stream that was left unread when its file was opened.
class StreamLoader {
 public:
  virtual ~StreamLoader() = default;
  virtual StorageError Load(Node& stream) = 0;
  // Finds and checks the sectors of a large unread stream without reading
  // it (false for a stream that must be read whole); the error it would be
  // read with otherwise.
  virtual bool FindSectors(Node& stream, StorageError& error) = 0;
  // Bytes [offset, offset + n) of a stream whose sectors were found; false
  // when the file no longer holds them (its error is kept in the stream).
  virtual bool ReadPart(Node& stream, std::uint64_t offset, std::uint8_t* out, std::size_t n) = 0;
};

// Streams from this size up are read a part at a time when opened for reading.
inline constexpr std::uint64_t kStreamReadInParts = std::uint64_t{1} << 20;

// Reads a stream's content if it is not read yet (a tree is used from one
// thread at a time, as for its changes).
StorageError EnsureLoaded(Node& stream);
// Reads every unread stream at or below `node`.
StorageError LoadAll(Node& node);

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
// Where the reader takes a file image's bytes from.
class ImageSource {
 public:
  virtual ~ImageSource() = default;
  virtual std::uint64_t Size() const = 0;
  // Bytes [offset, offset + n), valid until the next call; null when they
  // are not all there.
  virtual const std::uint8_t* View(std::uint64_t offset, std::size_t n) = 0;
  // Copies [offset, offset + n) to `out`; false when they are not all there.
  virtual bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t n) = 0;
  // Whether what was read holds: false once the file was cut or written by
  // another program since it was opened.
  virtual bool Intact() const { return true; }
};

class MemoryImageSource : public ImageSource {
 public:
  explicit MemoryImageSource(std::span<const std::uint8_t> data) : data_(data) {}
  std::uint64_t Size() const override { return data_.size(); }
  const std::uint8_t* View(std::uint64_t offset, std::size_t n) override {
    return offset <= data_.size() && n <= data_.size() - offset ? data_.data() + offset : nullptr;
  }
  bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    const std::uint8_t* p = View(offset, n);
    if (!p) return false;
    if (n > 0) std::memcpy(out, p, n);
    return true;
  }

 private:
  std::span<const std::uint8_t> data_;
};

// Checks and loads a whole file image into a tree.
StorageError ParseImage(ImageSource& source, std::shared_ptr<Node>& root);
StorageError ParseImage(std::span<const std::uint8_t> data, std::shared_ptr<Node>& root);
// Checks the header, the allocation tables and the directory and builds the
// tree; each stream's sectors are followed, checked and read only when the
// stream is first opened. The tree's streams keep `source` until then.
StorageError ParseImageLazily(std::unique_ptr<ImageSource> source, std::shared_ptr<Node>& root);
// Checks the structure and reads the first `count` bytes (fewer when the
// stream is shorter) of the root storage's stream `name`, and nothing else
// of the streams. kNotFound when the root has no such stream.
StorageError ReadRootStreamHead(ImageSource& source, std::u16string_view name, std::size_t count,
                                std::vector<std::uint8_t>& out);
// Lays out a tree as a file image (512-byte sectors).
StorageError BuildImage(const Node& root, std::vector<std::uint8_t>& out);
// The same image in parts, for a writer that sends the large streams to
// the file from where they lie: `head` (the header, the tables, the
// directory and the mini stream), then each of `largeStreams` (views of the
// tree's own bytes, valid while it is unchanged) followed by
// SectorPadding(its size) zero bytes.
struct ImageParts {
  std::vector<std::uint8_t> head;
  std::vector<std::span<const std::uint8_t>> largeStreams;
  std::uint64_t imageBytes = 0;  // the whole image
};
StorageError BuildImageParts(const Node& root, ImageParts& parts);
std::size_t SectorPadding(std::size_t size);

}  // namespace platform::cfb
