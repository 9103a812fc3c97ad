#pragma once
// Compound files: a small file system inside one file (storages holding
// streams and further storages), the container of the program's drawings.
//
// The tree is held in memory. A file opened for reading has its header,
// allocation tables and directory read and checked when it is opened; each
// stream's sectors are read (and their chain checked) by positioned reads
// when that stream is first opened, so a damaged stream fails there and the
// others stay readable. The file stays open while the tree lives. A file
// image in memory, and a file opened for writing, are read whole when
// opened. A file that is created (or opened for writing) is transacted:
// nothing reaches the disk until Commit(), which writes the complete file
// beside the target and renames it into place, so a failed save never
// damages the previous file. Written files use 512-byte
// sectors; files with 4096-byte sectors are read as well.
//
// Storage and Stream are handles that share ownership of the tree: they stay
// valid after the CompoundFile object that handed them out is gone.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

namespace cfb {
struct Tree;
struct Node;
}  // namespace cfb

enum class StorageError {
  kOk = 0,
  kNotFound,        // no element of that name (or of that kind)
  kInvalidName,     // empty, longer than 31 characters or holding / \ : !
  kReadOnly,        // the file was opened for reading
  kInvalidHandle,   // the handle is closed
  kNotCompoundFile, // the data does not start with a compound file header
  kCorrupt,         // the structure of the file is damaged
  kIo,              // the file could not be read, created or written
  kTooLarge,        // a stream or the file would exceed the format's limits
  kOutOfMemory,
  kInvalidArgument, // e.g. copying a storage into itself
};

// Longest element name, in UTF-16 code units.
inline constexpr std::size_t kMaxElementName = 31;
// Streams shorter than this live in the mini stream.
inline constexpr std::uint32_t kMiniStreamCutoff = 4096;
// Largest stream this implementation writes.
inline constexpr std::uint64_t kMaxStreamSize = 0x7FFFFFFFull;

enum class ElementKind { kStream, kStorage };

struct ElementInfo {
  std::string name;  // UTF-8
  ElementKind kind = ElementKind::kStream;
  std::uint64_t size = 0;  // bytes of a stream; 0 for a storage
};

enum class SeekOrigin { kBegin, kCurrent, kEnd };

class Stream {
 public:
  Stream();
  ~Stream();
  Stream(Stream&&) noexcept;
  Stream& operator=(Stream&&) noexcept;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  bool IsOpen() const { return node_ != nullptr; }
  std::string Name() const;
  std::uint64_t Size() const;
  std::uint64_t Position() const { return position_; }

  // Reads up to `size` bytes at the position; returns the bytes delivered
  // (fewer at the end of the stream, 0 when closed).
  std::size_t Read(void* buffer, std::size_t size);
  // Writes at the position, growing the stream (a gap after a seek beyond the
  // end is zero-filled). Fails on a read-only file or a too large stream.
  StorageError Write(const void* data, std::size_t size);
  // Makes room for the stream to grow to `size` bytes without moving its
  // bytes again; only a hint (nothing changes when it cannot be had).
  void Reserve(std::uint64_t size);
  // Moves the position; a position past the end is allowed, a negative one
  // is not. `newPosition` receives the result when given.
  StorageError Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* newPosition = nullptr);
  StorageError SetSize(std::uint64_t size);
  // Releases the handle.
  void Close();

 private:
  friend class Storage;
  Stream(std::shared_ptr<cfb::Tree> tree, std::shared_ptr<cfb::Node> node);

  std::shared_ptr<cfb::Tree> tree_;
  std::shared_ptr<cfb::Node> node_;
  std::uint64_t position_ = 0;
};

class Storage {
 public:
  Storage();
  ~Storage();
  Storage(Storage&&) noexcept;
  Storage& operator=(Storage&&) noexcept;
  Storage(const Storage&) = delete;
  Storage& operator=(const Storage&) = delete;

  bool IsOpen() const { return node_ != nullptr; }
  bool IsReadOnly() const;
  std::string Name() const;

  // Creates an empty stream, replacing any element of that name.
  Stream CreateStream(std::string_view name, StorageError* error = nullptr);
  // Opens an existing stream (position 0); kCorrupt (or kOutOfMemory) when
  // the stream's content, read now, is damaged.
  Stream OpenStream(std::string_view name, StorageError* error = nullptr) const;
  // Creates an empty sub-storage, replacing any element of that name.
  Storage CreateStorage(std::string_view name, StorageError* error = nullptr);
  Storage OpenStorage(std::string_view name, StorageError* error = nullptr) const;
  // Removes the element of that name (and everything under a storage).
  StorageError Remove(std::string_view name);
  bool Exists(std::string_view name) const;

  // The direct children, in the order of the format's name comparison.
  std::vector<ElementInfo> Children() const;

  // Copies every element of this storage into `target`, replacing elements
  // of the same names there. Copying into itself or a storage below it fails.
  StorageError CopyTo(Storage& target) const;

  // Sub-storages belong to the transaction of their file: committing one
  // succeeds without writing. Committing the root storage commits the file.
  StorageError Commit();
  void Close();

 private:
  friend class CompoundFile;
  Storage(std::shared_ptr<cfb::Tree> tree, std::shared_ptr<cfb::Node> node);

  std::shared_ptr<cfb::Tree> tree_;
  std::shared_ptr<cfb::Node> node_;
};

class CompoundFile {
 public:
  CompoundFile();
  ~CompoundFile();
  CompoundFile(CompoundFile&&) noexcept;
  CompoundFile& operator=(CompoundFile&&) noexcept;
  CompoundFile(const CompoundFile&) = delete;
  CompoundFile& operator=(const CompoundFile&) = delete;

  // A new, empty file to be written at `path` by Commit(). Fails at once when
  // the folder does not exist or is not writable, or `path` is a folder.
  static CompoundFile CreateTransacted(const std::string& path, StorageError* error = nullptr);
  // Reads and checks the file's structure; streams are read when opened.
  // With `writable` everything is read now, and changes are kept in memory
  // until Commit() rewrites the file.
  static CompoundFile Open(const std::string& path, bool writable = false,
                           StorageError* error = nullptr);
  // Reads and checks a whole compound file image held in memory (read-only).
  static CompoundFile OpenMemory(std::span<const std::uint8_t> data, StorageError* error = nullptr);

  bool IsOpen() const { return tree_ != nullptr; }
  bool IsReadOnly() const;
  const std::string& Path() const;
  Storage Root() const;

  // Writes the complete file (temporary file beside the target, then renamed).
  StorageError Commit();
  // The file image Commit() would write (reads every unread stream first).
  StorageError Serialize(std::vector<std::uint8_t>& out) const;
  // Drops the handle; uncommitted changes are discarded.
  void Release();

 private:
  explicit CompoundFile(std::shared_ptr<cfb::Tree> tree);
  std::shared_ptr<cfb::Tree> tree_;
};

// True when the file is a regular file that begins with a compound file
// header (512 bytes, starting with the signature).
bool IsCompoundFile(const std::string& path);
// True when the regular file begins with the signature, whole header or not.
bool HasCompoundFileSignature(const std::string& path);
// Checks the file's structure and reads the first `count` bytes (fewer when
// the stream is shorter) of the stream `name` in its root storage, reading
// no other stream. kNotCompoundFile, kCorrupt, kNotFound (no such stream or
// no such file), kIo.
StorageError ReadRootStreamHead(const std::string& path, std::string_view name, std::size_t count,
                                std::vector<std::uint8_t>& out);
// True when the bytes begin with the compound file signature.
bool IsCompoundFileData(std::span<const std::uint8_t> data);

// Case-insensitive order of element names used by the format's directory
// (shorter names first, then by upper-cased UTF-16 code units). Returns <0, 0
// or >0.
int CompareElementNames(std::string_view a, std::string_view b);

}  // namespace platform
