// Compound file handles, element names and the file's transaction.

#include "platform/storage/compoundfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QChar>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <random>

#include "platform/memory/memory.h"
#include "platform/storage/compoundfile_internal.h"
#include "platform/storage/inputfile.h"
#include "platform/storage/outputfile.h"
#include "platform/system/paths.h"

namespace platform {

namespace cfb {

// The children are taken onto a work list because the implicit member destruction would recurse
// one call deep for every level of nesting, and a deeply nested file could then exhaust the stack.
Node::~Node() {
  // Children that nobody else holds give up their own children first, so
  // each node is destroyed with none left below it.
  std::vector<std::shared_ptr<Node>> pending = std::move(children);
  while (!pending.empty()) {
    std::shared_ptr<Node> n = std::move(pending.back());
    pending.pop_back();
    // A count of one means this local is the last owner. A node that an open Stream or Storage
    // still holds keeps its children, so that handle goes on working after its parent is gone.
    if (n.use_count() == 1) {
      for (auto& c : n->children) pending.push_back(std::move(c));
      n->children.clear();
    }
  }
}

// ---- Names ------------------------------------------------------------------

bool Utf8ToUtf16(std::string_view in, std::u16string& out) {
  // A false return leaves the units decoded before the bad sequence in `out`, so the result has to
  // be checked before `out` is taken as a whole name.
  out.clear();
  std::size_t i = 0;
  while (i < in.size()) {
    const auto b0 = static_cast<unsigned char>(in[i]);
    char32_t cp = 0;
    std::size_t extra = 0;
    if (b0 < 0x80) {
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      cp = b0 & 0x1F;
      extra = 1;
    } else if ((b0 & 0xF0) == 0xE0) {
      cp = b0 & 0x0F;
      extra = 2;
    } else if ((b0 & 0xF8) == 0xF0) {
      cp = b0 & 0x07;
      extra = 3;
    } else {
      return false;
    }
    // The last continuation byte sits at i + extra, so that index must lie inside the input. With
    // 3 bytes, i = 1 and extra = 2 the index would be 3, and the sequence is refused as cut off.
    if (extra > 0 && i + extra >= in.size()) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      const auto b = static_cast<unsigned char>(in[i + k]);
      if ((b & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (b & 0x3F);
    }
    // Indexed by the number of continuation bytes, this is the smallest code point that needs that
    // length. The bytes C0 AF decode to 0x2F, below 0x80, and are refused, so a code point has one
    // accepted spelling.
    static constexpr char32_t kMinForLength[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinForLength[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    // Code points past the 16-bit range become a surrogate pair. U+1F600 leaves 0xF600 after the
    // subtraction: the upper ten bits, 0x3D, give D83D and the lower ten, 0x200, give DE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
      out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
    } else {
      out.push_back(static_cast<char16_t>(cp));
    }
    i += extra + 1;
  }
  return true;
}

// This direction cannot report failure. A lone surrogate comes out as U+FFFD, so a name holding
// one does not turn back into the same units through Utf8ToUtf16, and a lookup by the converted
// text will not match it.
std::string Utf16ToUtf8(std::u16string_view in) {
  std::string out;
  for (std::size_t i = 0; i < in.size(); ++i) {
    char32_t cp = in[i];
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 &&
        in[i + 1] <= 0xDFFF) {
      // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The second unit is skipped by the
      // extra increment, or it would be met again as a lone surrogate.
      cp = 0x10000 + ((cp - 0xD800) << 10) + (in[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = 0xFFFD;  // a lone surrogate
    }
    // The ranges mirror those in Utf8ToUtf16, so the shortest form is written. U+20AC takes the
    // three-byte branch and becomes E2 82 AC.
    if (cp < 0x80) {
      out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
  }
  return out;
}

bool IsValidName(std::u16string_view name) {
  // The limit counts UTF-16 units, not characters or UTF-8 bytes: a character stored as a
  // surrogate pair uses up two.
  if (name.empty() || name.size() > kMaxElementName) return false;
  return std::none_of(name.begin(), name.end(), [](char16_t c) {
    return c == u'/' || c == u'\\' || c == u':' || c == u'!' || c == 0;
  });
}

namespace {
// Simple (one to one) upper-case mapping of one code unit.
char16_t UpperUnit(char16_t c) {
  if (c < 0x80) return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c;
  // Halves of a surrogate pair have no case of their own, so characters beyond the 16-bit range
  // are compared exactly, case included.
  if (c >= 0xD800 && c <= 0xDFFF) return c;
  const char32_t up = QChar::toUpper(static_cast<char32_t>(c));
  // The result has to fit one unit, because CompareNames walks both names in step and relies on
  // their lengths staying equal.
  return up <= 0xFFFF ? static_cast<char16_t>(up) : c;
}
}  // namespace

// Length decides before any letter does, so "Z" sorts before "AA"; equal lengths are compared by
// upper-cased units, which makes "Data" and "DATA" the same name. The compound file format orders
// sibling entries this way, and the binary searches in FindChild and InsertChild depend on it. A
// change here would make existing children unfindable.
int CompareNames(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char16_t ua = UpperUnit(a[i]);
    const char16_t ub = UpperUnit(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return 0;
}

// The children must already be sorted by CompareNames. The index returned holds until the list of
// children next changes; -1 means there is no such name. The kind of the element is not looked at,
// so callers that care must check it.
long FindChild(const Node& storage, std::u16string_view name) {
  const auto& kids = storage.children;
  auto it = std::lower_bound(kids.begin(), kids.end(), name,
                             [](const std::shared_ptr<Node>& n, std::u16string_view key) {
                               return CompareNames(n->name, key) < 0;
                             });
  if (it == kids.end() || CompareNames((*it)->name, name) != 0) return -1;
  return static_cast<long>(it - kids.begin());
}

}  // namespace cfb

namespace {

void SetError(StorageError* out, StorageError value) {
  // Callers may pass null when they do not want the reason for a failure.
  if (out) *out = value;
}

// Decodes and checks the name of an element to be created.
StorageError DecodeName(std::string_view name, std::u16string& out) {
  if (!cfb::Utf8ToUtf16(name, out) || !cfb::IsValidName(out)) return StorageError::kInvalidName;
  return StorageError::kOk;
}

// Decodes a name to look up: files written by others may hold names with
// characters we would not create, so only the length is checked.
StorageError DecodeLookupName(std::string_view name, std::u16string& out) {
  if (!cfb::Utf8ToUtf16(name, out) || out.empty() || out.size() > kMaxElementName) {
    return StorageError::kInvalidName;
  }
  return StorageError::kOk;
}

// Puts `node` among the children of `storage`, replacing an element of the same name.
StorageError InsertChild(cfb::Node& storage, std::shared_ptr<cfb::Node> node) {
  auto& kids = storage.children;
  const long at = cfb::FindChild(storage, node->name);
  if (at >= 0) {
    // The names compare equal, so the slot keeps its place in the order. The old element is
    // swapped out whatever its kind, along with everything below it. A handle still open on it
    // keeps the old node alive, but what is written there no longer reaches the file.
    kids[static_cast<std::size_t>(at)] = std::move(node);
    return StorageError::kOk;
  }
  try {
    // The new node goes in where the search ends rather than at the back, since FindChild needs
    // the order kept. If the list cannot grow, it is left as it was.
    auto it = std::lower_bound(kids.begin(), kids.end(), node->name,
                               [](const std::shared_ptr<cfb::Node>& n, std::u16string_view key) {
                                 return cfb::CompareNames(n->name, key) < 0;
                               });
    kids.insert(it, std::move(node));
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
  return StorageError::kOk;
}

// A copy of one element without its children.
std::shared_ptr<cfb::Node> CopyElement(const cfb::Node& src) {
  // Only bytes already in `data` are copied. The fields for reading from the file later (`unread`,
  // `loader`, `storedSize`) are not carried over, so streams must be loaded before this is called,
  // as CopyTo does with LoadAll.
  auto copy = std::make_shared<cfb::Node>();
  copy->name = src.name;
  copy->kind = src.kind;
  copy->data = src.data;
  std::memcpy(copy->clsid, src.clsid, sizeof copy->clsid);
  copy->stateBits = src.stateBits;
  copy->created = src.created;
  copy->modified = src.modified;
  return copy;
}

// A deep copy of an element (streams with their data, storages with
// everything below), made without recursion.
std::shared_ptr<cfb::Node> CloneNode(const cfb::Node& src) {
  std::shared_ptr<cfb::Node> top = CopyElement(src);
  // Raw pointers are enough here: the nodes belong to the source tree and to the copy being built,
  // and growing a vector of shared pointers does not move the nodes themselves.
  std::vector<std::pair<const cfb::Node*, cfb::Node*>> todo{{&src, top.get()}};
  while (!todo.empty()) {
    const auto [from, to] = todo.back();
    todo.pop_back();
    to->children.reserve(from->children.size());
    // Children are appended in the source's order, so the copy is sorted for FindChild without any
    // further comparing.
    for (const auto& child : from->children) {
      to->children.push_back(CopyElement(*child));
      todo.emplace_back(child.get(), to->children.back().get());
    }
  }
  return top;
}

// Compares node identity, not names, and counts the top of the subtree as part of it. That lets
// CopyTo refuse copying a storage onto itself with the same test.
bool Contains(const cfb::Node& subtree, const cfb::Node* target) {
  std::vector<const cfb::Node*> todo{&subtree};
  while (!todo.empty()) {
    const cfb::Node* n = todo.back();
    todo.pop_back();
    if (n == target) return true;
    for (const auto& c : n->children) todo.push_back(c.get());
  }
  return false;
}

// "dir/a.bin" gives "dir", "a.bin" gives "." and "/a.bin" gives "/". The last two need cases of
// their own because cutting at the slash would leave no folder name.
std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

StorageError BuildImageSafely(const cfb::Node& root, std::vector<std::uint8_t>& out) {
  try {
    return cfb::BuildImage(root, out);
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
}

// Writes the whole tree to its file, beside it and renamed over it once
// whole. The large streams go to the file from the tree's own bytes: no
// image of the whole file is made in memory first.
StorageError CommitTree(const cfb::Tree& tree) {
  if (tree.readOnly) return StorageError::kReadOnly;
  // A tree made by OpenMemory is given no path, so there is no file to write it to.
  if (tree.path.empty()) return StorageError::kInvalidArgument;
  cfb::ImageParts parts;
  try {
    if (StorageError e = cfb::BuildImageParts(*tree.root, parts); e != StorageError::kOk) return e;
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
  OutputFile out;
  if (!out.Open(tree.path)) return StorageError::kIo;
  static constexpr std::uint8_t kZeros[512] = {};
  out.Write(parts.head.data(), parts.head.size());
  // These spans point into the nodes' own data, so the tree must not change until the last one has
  // been written.
  for (const std::span<const std::uint8_t> data : parts.largeStreams) {
    out.Write(data.data(), data.size());
    // Fills the stream's last sector so that the next stream starts on a sector boundary. With
    // 512-byte sectors, 5000 bytes are followed by 120 zeros. The padding must not exceed the size
    // of kZeros.
    out.Write(kZeros, cfb::SectorPadding(data.size()));
  }
  return out.Commit() ? StorageError::kOk : StorageError::kIo;
}

// A file read through its sectors by positioned reads; the bytes of one
// view at a time are kept in a buffer of their own.
// A file's image, read a piece at a time straight into the streams. (A
// mapping would save no copy here: every stream is copied out of the image
// anyway, and the mapped pages would count in the program's memory beside
// the copies.) A stream read after the file was cut or written by another
// program would mix two files: the source is no longer intact then.
class FileImageSource : public cfb::ImageSource {
 public:
  explicit FileImageSource(InputFile file) : file_(std::move(file)) {}
  std::uint64_t Size() const override { return file_.Size(); }
  const std::uint8_t* View(std::uint64_t offset, std::size_t n) override {
    // At least one byte is kept so that a view of zero bytes still gives a non-null pointer; null
    // is the sign of a failed read.
    buffer_.resize(std::max<std::size_t>(n, 1));
    // The pointer goes into the shared buffer and is good until the next View, which may resize or
    // overwrite it.
    return file_.ReadAt(offset, buffer_.data(), n) ? buffer_.data() : nullptr;
  }
  bool Read(std::uint64_t offset, std::uint8_t* out, std::size_t n) override {
    // Goes straight to the caller's memory and leaves the buffer alone, so an earlier View stays
    // valid across a Read.
    return file_.ReadAt(offset, out, n);
  }
  bool Intact() const override { return file_.Unchanged(); }

 private:
  InputFile file_;
  std::vector<std::uint8_t> buffer_;
};

// Opens a file to be read as a compound file.
InputFile OpenInput(const std::string& path, StorageError& error) {
  InputFile::Status status = InputFile::Status::kOk;
  InputFile file = InputFile::Open(path, &status);
  // A missing file is told apart from the rest; any other failure to open becomes kIo. Callers
  // test IsOpen on the returned file and pass this error on.
  error = status == InputFile::Status::kOk         ? StorageError::kOk
          : status == InputFile::Status::kNotFound ? StorageError::kNotFound
                                                   : StorageError::kIo;
  return file;
}

// The source is borrowed for the length of the call. Open and OpenMemory pass a local one that is
// gone when they return, so the parsed nodes must not refer to it.
StorageError ParseSafely(cfb::ImageSource& source, std::shared_ptr<cfb::Node>& root) {
  try {
    return cfb::ParseImage(source, root);
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
}

// Unlike ParseSafely this hands over ownership of the source, because stream bytes are fetched
// from it after the parse has returned.
StorageError ParseLazilySafely(std::unique_ptr<cfb::ImageSource> source, std::shared_ptr<cfb::Node>& root) {
  try {
    return cfb::ParseImageLazily(std::move(source), root);
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
}

}  // namespace

// ---- Stream -------------------------------------------------------------------

Stream::Stream() = default;
Stream::~Stream() = default;
Stream::Stream(Stream&&) noexcept = default;
Stream& Stream::operator=(Stream&&) noexcept = default;

// The handle shares ownership of both the tree and the node. It therefore outlives the
// CompoundFile or Storage it came from, and even the removal of its element.
Stream::Stream(std::shared_ptr<cfb::Tree> tree, std::shared_ptr<cfb::Node> node)
    : tree_(std::move(tree)), node_(std::move(node)) {}

std::string Stream::Name() const { return node_ ? cfb::Utf16ToUtf8(node_->name) : std::string(); }

std::uint64_t Stream::Size() const { return node_ ? node_->Size() : 0; }

// Returns fewer bytes than asked for near the end. Zero stands for the end of the stream, an empty
// handle and a failed read alike, so compare the position with Size where the difference matters.
std::size_t Stream::Read(void* buffer, std::size_t size) {
  if (!node_ || size == 0) return 0;
  // Once the sectors are known, `storedSize` gives the length and the bytes come through the
  // loader, not from `data`. OpenStream is where FindSectors is asked for them.
  if (node_->sectorsFound) {
    // A large stream of a file opened for reading, read from the file.
    if (position_ >= node_->storedSize) return 0;
    const std::size_t n = std::min<std::uint64_t>(size, node_->storedSize - position_);
    // A failed read leaves the position where it was, so the same range can be asked for again.
    if (!node_->loader->ReadPart(*node_, position_, static_cast<std::uint8_t*>(buffer), n)) return 0;
    position_ += n;
    return n;
  }
  const auto& data = node_->data;
  if (position_ >= data.size()) return 0;
  const std::size_t n = std::min<std::uint64_t>(size, data.size() - position_);
  std::memcpy(buffer, data.data() + position_, n);
  position_ += n;
  return n;
}

StorageError Stream::Write(const void* data, std::size_t size) {
  if (!node_) return StorageError::kInvalidHandle;
  if (tree_->readOnly) return StorageError::kReadOnly;
  if (size == 0) return StorageError::kOk;
  // The room left is found by subtraction, since position plus size could wrap around. The
  // position is tested first so that the subtraction cannot wrap either.
  if (position_ > kMaxStreamSize || size > kMaxStreamSize - position_) return StorageError::kTooLarge;
  auto& bytes = node_->data;
  const std::uint64_t end = position_ + size;
  // The caller's bytes must not lie inside this stream's own data: growing the vector may move it
  // and leave `p` dangling.
  const auto* p = static_cast<const std::uint8_t*>(data);
  try {
    if (position_ == bytes.size()) {
      // Appending, the usual case: no zero-fill of bytes about to be written.
      bytes.insert(bytes.end(), p, p + size);
      position_ = end;
      return StorageError::kOk;
    }
    // A write beyond the end fills the gap with zeros. In a stream of 10 bytes, writing 5 at
    // position 20 makes it 25 long with bytes 10 to 19 zero. If memory runs out, neither contents
    // nor position has changed.
    if (end > bytes.size()) bytes.resize(static_cast<std::size_t>(end));
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
  std::memcpy(bytes.data() + position_, p, size);
  position_ = end;
  return StorageError::kOk;
}

// Only a hint for speed: size and position stay the same, and requests that cannot be met are
// dropped without an error.
void Stream::Reserve(std::uint64_t size) {
  if (!node_ || tree_->readOnly || size > kMaxStreamSize) return;
  try {
    node_->data.reserve(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    // Growing as the bytes come will do.
    return;
  }
  // The room is filled once, front to back: on large pages it costs a few
  // faults instead of one per small page.
  AdviseLargePages(node_->data.data(), node_->data.capacity());
}

StorageError Stream::Seek(std::int64_t offset, SeekOrigin origin, std::uint64_t* newPosition) {
  if (!node_) return StorageError::kInvalidHandle;
  std::int64_t base = 0;
  // The base stays 0 for an offset counted from the start.
  if (origin == SeekOrigin::kCurrent) base = static_cast<std::int64_t>(position_);
  if (origin == SeekOrigin::kEnd) base = static_cast<std::int64_t>(node_->Size());
  // Going back is refused before the start and going forward is refused beyond kMaxStreamSize.
  // From the end of a 10-byte stream, -4 gives position 6 and -11 is an error that leaves the
  // position alone. A position past the current end is allowed: it does not lengthen the stream,
  // Read returns 0 there and Write fills the gap.
  if ((offset < 0 && base + offset < 0) ||
      (offset > 0 && static_cast<std::uint64_t>(offset) > kMaxStreamSize - static_cast<std::uint64_t>(base))) {
    return StorageError::kInvalidArgument;
  }
  position_ = static_cast<std::uint64_t>(base + offset);
  if (newPosition) *newPosition = position_;
  return StorageError::kOk;
}

StorageError Stream::SetSize(std::uint64_t size) {
  if (!node_) return StorageError::kInvalidHandle;
  if (tree_->readOnly) return StorageError::kReadOnly;
  if (size > kMaxStreamSize) return StorageError::kTooLarge;
  try {
    // Added bytes are zero. The position is not pulled back when the stream shrinks below it;
    // reading there gives 0 bytes and writing there grows the stream again.
    node_->data.resize(static_cast<std::size_t>(size));
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
  return StorageError::kOk;
}

void Stream::Close() {
  // Dropping the handle writes nothing to disk. The bytes already live in the shared tree and
  // reach the file with a commit.
  node_.reset();
  tree_.reset();
  position_ = 0;
}

// ---- Storage ------------------------------------------------------------------

Storage::Storage() = default;
Storage::~Storage() = default;
Storage::Storage(Storage&&) noexcept = default;
Storage& Storage::operator=(Storage&&) noexcept = default;

Storage::Storage(std::shared_ptr<cfb::Tree> tree, std::shared_ptr<cfb::Node> node)
    : tree_(std::move(tree)), node_(std::move(node)) {}

// An empty handle counts as read-only, so asking before a change also covers that case.
bool Storage::IsReadOnly() const { return !tree_ || tree_->readOnly; }

std::string Storage::Name() const { return node_ ? cfb::Utf16ToUtf8(node_->name) : std::string(); }

Stream Storage::CreateStream(std::string_view name, StorageError* error) {
  SetError(error, StorageError::kOk);
  // The comma expression records the error and then returns an empty handle; the other creating
  // and opening methods fail in the same way.
  if (!node_) return SetError(error, StorageError::kInvalidHandle), Stream();
  if (tree_->readOnly) return SetError(error, StorageError::kReadOnly), Stream();
  auto node = std::make_shared<cfb::Node>();
  node->kind = ElementKind::kStream;
  if (StorageError e = DecodeName(name, node->name); e != StorageError::kOk) {
    return SetError(error, e), Stream();
  }
  // The tree gets a copy of the pointer and the returned Stream the other, so both share one node
  // and later writes show in the tree at once. An existing element of this name is replaced, not
  // opened.
  if (StorageError e = InsertChild(*node_, node); e != StorageError::kOk) {
    return SetError(error, e), Stream();
  }
  return Stream(tree_, std::move(node));
}

Stream Storage::OpenStream(std::string_view name, StorageError* error) const {
  SetError(error, StorageError::kOk);
  if (!node_) return SetError(error, StorageError::kInvalidHandle), Stream();
  std::u16string key;
  if (StorageError e = DecodeLookupName(name, key); e != StorageError::kOk) return SetError(error, e), Stream();
  const long at = cfb::FindChild(*node_, key);
  // An element of the right name but the wrong kind is reported as not found.
  if (at < 0 || node_->children[static_cast<std::size_t>(at)]->kind != ElementKind::kStream) {
    return SetError(error, StorageError::kNotFound), Stream();
  }
  const std::shared_ptr<cfb::Node>& child = node_->children[static_cast<std::size_t>(at)];
  // A large stream of a file opened for reading is read as it is taken,
  // not copied whole first.
  StorageError e = StorageError::kOk;
  // The checks run left to right, so the loader is asked only for a stream not yet read. If it
  // cannot serve the stream in parts, EnsureLoaded reads it whole and its result replaces `e`.
  const bool inParts = child->unread && child->loader && child->loader->FindSectors(*child, e);
  if (!inParts) e = cfb::EnsureLoaded(*child);
  if (e != StorageError::kOk) return SetError(error, e), Stream();
  return Stream(tree_, child);
}

Storage Storage::CreateStorage(std::string_view name, StorageError* error) {
  SetError(error, StorageError::kOk);
  if (!node_) return SetError(error, StorageError::kInvalidHandle), Storage();
  if (tree_->readOnly) return SetError(error, StorageError::kReadOnly), Storage();
  auto node = std::make_shared<cfb::Node>();
  node->kind = ElementKind::kStorage;
  if (StorageError e = DecodeName(name, node->name); e != StorageError::kOk) {
    return SetError(error, e), Storage();
  }
  // Creating over an existing name puts an empty storage in its place and drops everything that
  // was below. Use OpenStorage to keep the contents.
  if (StorageError e = InsertChild(*node_, node); e != StorageError::kOk) {
    return SetError(error, e), Storage();
  }
  return Storage(tree_, std::move(node));
}

Storage Storage::OpenStorage(std::string_view name, StorageError* error) const {
  SetError(error, StorageError::kOk);
  if (!node_) return SetError(error, StorageError::kInvalidHandle), Storage();
  std::u16string key;
  if (StorageError e = DecodeLookupName(name, key); e != StorageError::kOk) return SetError(error, e), Storage();
  const long at = cfb::FindChild(*node_, key);
  if (at < 0 || node_->children[static_cast<std::size_t>(at)]->kind != ElementKind::kStorage) {
    return SetError(error, StorageError::kNotFound), Storage();
  }
  // The handle refers to the node in the tree, not to a copy, so two handles on one storage see
  // each other's changes.
  return Storage(tree_, node_->children[static_cast<std::size_t>(at)]);
}

StorageError Storage::Remove(std::string_view name) {
  if (!node_) return StorageError::kInvalidHandle;
  if (tree_->readOnly) return StorageError::kReadOnly;
  std::u16string key;
  if (StorageError e = DecodeLookupName(name, key); e != StorageError::kOk) return e;
  const long at = cfb::FindChild(*node_, key);
  if (at < 0) return StorageError::kNotFound;
  // Takes out a stream, or a storage with everything below it. Handles still open on it keep
  // working on the detached node, but their changes no longer reach the file.
  node_->children.erase(node_->children.begin() + at);
  return StorageError::kOk;
}

bool Storage::Exists(std::string_view name) const {
  std::u16string key;
  // True for a stream or a storage alike. A name that cannot be decoded, or an empty handle, gives
  // false and no error.
  return node_ && DecodeLookupName(name, key) == StorageError::kOk && cfb::FindChild(*node_, key) >= 0;
}

std::vector<ElementInfo> Storage::Children() const {
  std::vector<ElementInfo> out;
  if (!node_) return out;
  out.reserve(node_->children.size());
  // The list comes out in CompareNames order, shorter names first, and not in order of creation.
  for (const auto& child : node_->children) {
    out.push_back({cfb::Utf16ToUtf8(child->name), child->kind,
                   child->kind == ElementKind::kStream ? child->Size() : 0});
  }
  return out;
}

StorageError Storage::CopyTo(Storage& target) const {
  if (!node_ || !target.node_) return StorageError::kInvalidHandle;
  if (target.tree_->readOnly) return StorageError::kReadOnly;
  // With the target inside the source, the copy would add to the very children being walked.
  if (Contains(*node_, target.node_.get())) return StorageError::kInvalidArgument;
  try {
    // CloneNode copies only what is in memory, so streams not yet read must be fetched first or
    // they would arrive empty.
    if (StorageError e = cfb::LoadAll(*node_); e != StorageError::kOk) return e;
    for (const auto& child : node_->children) {
      // A child whose name exists in the target replaces that element whole; two storages of one
      // name are not merged. After an error the children copied so far stay in the target. The
      // source storage's own class id, state bits and times are not copied, just its children.
      if (StorageError e = InsertChild(*target.node_, CloneNode(*child)); e != StorageError::kOk) return e;
    }
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
  return StorageError::kOk;
}

StorageError Storage::Commit() {
  if (!node_) return StorageError::kInvalidHandle;
  // Changes to an inner storage are already in the shared tree, so there is nothing to do and
  // nothing is written. The file changes when the root or the CompoundFile is committed.
  if (node_ != tree_->root) return StorageError::kOk;
  return CommitTree(*tree_);
}

void Storage::Close() {
  node_.reset();
  tree_.reset();
}

// ---- CompoundFile ----------------------------------------------------------

CompoundFile::CompoundFile() = default;
CompoundFile::~CompoundFile() = default;
CompoundFile::CompoundFile(CompoundFile&&) noexcept = default;
CompoundFile& CompoundFile::operator=(CompoundFile&&) noexcept = default;
CompoundFile::CompoundFile(std::shared_ptr<cfb::Tree> tree) : tree_(std::move(tree)) {}

CompoundFile CompoundFile::CreateTransacted(const std::string& path, StorageError* error) {
  SetError(error, StorageError::kOk);
  struct stat st {};
  // Problems are looked for now, since nothing is written until Commit. The folder, not just the
  // file, must be writable, because the commit creates a new file beside the old one and renames
  // it. A file already at this path stays untouched until then.
  if (path.empty() || (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) ||
      ::access(FolderOf(path).c_str(), W_OK | X_OK) != 0) {
    SetError(error, StorageError::kIo);
    return CompoundFile();
  }
  auto tree = std::make_shared<cfb::Tree>();
  tree->root = std::make_shared<cfb::Node>();
  tree->root->kind = ElementKind::kStorage;
  // The format gives the root entry this fixed name.
  tree->root->name = u"Root Entry";
  tree->path = path;
  tree->readOnly = false;
  return CompoundFile(std::move(tree));
}

CompoundFile CompoundFile::Open(const std::string& path, bool writable, StorageError* error) {
  SetError(error, StorageError::kOk);
  StorageError e = StorageError::kOk;
  InputFile input = OpenInput(path, e);
  if (!input.IsOpen()) return SetError(error, e), CompoundFile();
  auto tree = std::make_shared<cfb::Tree>();
  if (writable) {
    // Changes are committed as a whole new file: every stream is read now.
    FileImageSource source(std::move(input));
    e = ParseSafely(source, tree->root);
  } else {
    // The source moves into the tree's keeping, so the file stays open for later reads while
    // unread streams may need it.
    e = ParseLazilySafely(std::make_unique<FileImageSource>(std::move(input)), tree->root);
  }
  if (e != StorageError::kOk) return SetError(error, e), CompoundFile();
  tree->path = path;
  tree->readOnly = !writable;
  return CompoundFile(std::move(tree));
}

// Without a path such a file cannot be committed; Serialize gives its bytes instead.
CompoundFile CompoundFile::OpenMemory(std::span<const std::uint8_t> data, StorageError* error) {
  SetError(error, StorageError::kOk);
  cfb::MemoryImageSource source(data);
  auto tree = std::make_shared<cfb::Tree>();
  const StorageError e = ParseSafely(source, tree->root);
  if (e != StorageError::kOk) return SetError(error, e), CompoundFile();
  return CompoundFile(std::move(tree));
}

bool CompoundFile::IsReadOnly() const { return !tree_ || tree_->readOnly; }

const std::string& CompoundFile::Path() const {
  // The function returns a reference, so the empty case needs a string that outlives the call. The
  // other reference is good while some handle keeps the tree alive.
  static const std::string kNone;
  return tree_ ? tree_->path : kNone;
}

Storage CompoundFile::Root() const { return tree_ ? Storage(tree_, tree_->root) : Storage(); }

StorageError CompoundFile::Serialize(std::vector<std::uint8_t>& out) const {
  if (!tree_) return StorageError::kInvalidHandle;
  try {
    // Although the method is const, it fills in streams that have not been read yet, because the
    // image is built from the bytes in the nodes.
    if (StorageError e = cfb::LoadAll(*tree_->root); e != StorageError::kOk) return e;
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
  return BuildImageSafely(*tree_->root, out);
}

StorageError CompoundFile::Commit() {
  if (!tree_) return StorageError::kInvalidHandle;
  return CommitTree(*tree_);
}

// Lets go of this handle's share without committing. Storages and streams still open keep the tree
// alive, and a commit through a root Storage can still write it; otherwise uncommitted changes are
// lost with the last handle.
void CompoundFile::Release() { tree_.reset(); }

// ---- Free functions ---------------------------------------------------------

bool IsCompoundFileData(std::span<const std::uint8_t> data) {
  // The size is tested first so that memcmp does not read past the end of short data.
  return data.size() >= sizeof cfb::kSignature &&
         std::memcmp(data.data(), cfb::kSignature, sizeof cfb::kSignature) == 0;
}

bool IsCompoundFile(const std::string& path) {
  const InputFile file = InputFile::Open(path);
  if (!file.IsOpen()) return false;
  std::uint8_t head[cfb::kHeaderSize] = {};
  const std::size_t got = file.ReadHead(head, sizeof head);
  // A header shorter than its 512 bytes is not a compound file.
  return got == sizeof head && IsCompoundFileData(std::span<const std::uint8_t>(head, got));
}

bool HasCompoundFileSignature(const std::string& path) {
  const InputFile file = InputFile::Open(path);
  std::uint8_t head[sizeof cfb::kSignature] = {};
  // Only the signature is needed here, so a file cut off within its header passes this test while
  // IsCompoundFile turns it down.
  return file.IsOpen() && file.ReadHead(head, sizeof head) == sizeof head && IsCompoundFileData(head);
}

StorageError ReadRootStreamHead(const std::string& path, std::string_view name, std::size_t count,
                                std::vector<std::uint8_t>& out) {
  out.clear();
  std::u16string wanted;
  // The name is checked before the file is opened, so a bad name gives kInvalidName even when the
  // file does not exist.
  if (StorageError e = DecodeLookupName(name, wanted); e != StorageError::kOk) return e;
  StorageError e = StorageError::kOk;
  InputFile input = OpenInput(path, e);
  if (!input.IsOpen()) return e;
  FileImageSource source(std::move(input));
  try {
    // Reads through a temporary source without building a tree, which suits a quick look at one
    // root stream.
    return cfb::ReadRootStreamHead(source, wanted, count, out);
  } catch (const std::bad_alloc&) {
    return StorageError::kOutOfMemory;
  }
}

int CompareElementNames(std::string_view a, std::string_view b) {
  std::u16string ua;
  std::u16string ub;
  cfb::Utf8ToUtf16(a, ua);
  cfb::Utf8ToUtf16(b, ub);
  // Gives the order and the equality used inside a storage: case is ignored and the name with
  // fewer UTF-16 units comes first, so callers can match names just as FindChild does.
  return cfb::CompareNames(ua, ub);
}

}  // namespace platform
