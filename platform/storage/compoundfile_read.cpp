// Reading a compound file image. The input may be truncated, damaged or
// hostile: every sector number, chain, size and directory index is checked
// before it is used, every sector belongs to at most one chain (which also
// catches loops), storages nest at most kMaxStorageDepth deep, and nothing is
// allocated from a count that was not first bounded by the size of the image.
// The image is read through its sectors: only the header, the tables, the
// directory and the streams' own sectors are read, each once. A lazily
// parsed tree reads a stream's sectors (and checks its chain) only when the
// stream is first opened, so a damaged stream fails there and leaves the
// others readable.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <optional>

#include "platform/storage/compoundfile_internal.h"

namespace platform::cfb {

namespace {

struct DirEntry {
  std::u16string name;
  std::uint8_t type = 0;  // 0 unused, 1 storage, 2 stream, 5 root
  std::uint32_t left = kNoStream;
  std::uint32_t right = kNoStream;
  std::uint32_t child = kNoStream;
  std::uint8_t clsid[16] = {};
  std::uint32_t stateBits = 0;
  std::uint64_t created = 0;
  std::uint64_t modified = 0;
  std::uint32_t start = kEndOfChain;
  std::uint64_t size = 0;
};

constexpr std::uint8_t kTypeUnused = 0;
constexpr std::uint8_t kTypeStorage = 1;
constexpr std::uint8_t kTypeStream = 2;
constexpr std::uint8_t kTypeRoot = 5;

// UTF-16 without unpaired surrogates, so that the name survives conversion.
bool IsWellFormed(const std::u16string& name) {
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char16_t u = name[i];
    if (u >= 0xDC00 && u <= 0xDFFF) return false;
    if (u >= 0xD800 && u <= 0xDBFF) {
      if (i + 1 >= name.size() || name[i + 1] < 0xDC00 || name[i + 1] > 0xDFFF) return false;
      ++i;
    }
  }
  return true;
}

class Parser : public StreamLoader {
 public:
  explicit Parser(ImageSource& source) : source_(source) {}
  explicit Parser(std::unique_ptr<ImageSource> owned) : source_(*owned), owned_(std::move(owned)) {}
  // Checks the structure and builds the tree with its streams unread.
  StorageError Run(const std::shared_ptr<Parser>& self, std::shared_ptr<Node>& root);
  StorageError Load(Node& stream) override;
  bool FindSectors(Node& stream, StorageError& error) override;
  bool ReadPart(Node& stream, std::uint64_t offset, std::uint8_t* out, std::size_t n) override;
  // The mini stream, read once when first needed.
  StorageError EnsureMiniStream();
  // The first `count` bytes of the root storage's stream `name`.
  StorageError ReadRootStreamHead(std::u16string_view name, std::size_t count, std::vector<std::uint8_t>& out);

 private:
  StorageError ReadHeader();
  StorageError LoadFat();
  StorageError LoadDirectory();
  StorageError LoadMiniFat();
  StorageError BuildTree(const std::shared_ptr<Parser>& self, std::shared_ptr<Node>& root);
  // The content of a stream of `size` bytes starting at sector `start` (a
  // mini sector when `mini`), or its first `limit` bytes.
  StorageError LoadStreamData(std::uint32_t start, std::uint64_t size, bool mini, std::vector<std::uint8_t>& out,
                              std::uint64_t limit = UINT64_MAX);
  StorageError ReadStructure();

  // Bytes [0, n) of sector `s`, or null when they are not inside the image.
  const std::uint8_t* SectorBytes(std::uint32_t s, std::size_t n);
  // Follows a chain through `table` from `start`. With `needed` it takes
  // exactly that many links, else it runs to the end of the chain. Every
  // link must be below `limit` and not yet claimed by another chain.
  static StorageError Follow(const std::vector<std::uint32_t>& table, std::vector<bool>& claimed,
                             std::uint64_t limit, std::uint32_t start,
                             std::optional<std::uint64_t> needed, std::vector<std::uint32_t>& out);
  bool Claim(std::uint32_t s);

  ImageSource& source_;
  std::unique_ptr<ImageSource> owned_;
  std::uint8_t header_[kHeaderSize] = {};
  unsigned version_ = 3;
  std::size_t sectorSize_ = 512;
  std::uint64_t sectorCount_ = 0;  // sectors (whole or partial) after the header sector
  std::uint32_t fatCount_ = 0;
  std::uint32_t firstDir_ = kEndOfChain;
  std::uint32_t firstMiniFat_ = kEndOfChain;
  std::uint32_t firstDifat_ = kEndOfChain;
  std::vector<std::uint32_t> fat_;
  std::vector<bool> claimed_;
  std::vector<DirEntry> entries_;
  std::vector<std::uint32_t> miniFat_;
  std::vector<std::uint8_t> miniStream_;
  std::vector<bool> miniClaimed_;
  bool miniRead_ = false;
  StorageError miniError_ = StorageError::kOk;
};

bool IsMini(const DirEntry& e) { return e.type != kTypeRoot && e.size < kMiniStreamCutoff; }

const std::uint8_t* Parser::SectorBytes(std::uint32_t s, std::size_t n) {
  if (s >= sectorCount_ || n > sectorSize_) return nullptr;
  const std::uint64_t offset = (static_cast<std::uint64_t>(s) + 1) * sectorSize_;
  return source_.View(offset, n);
}

bool Parser::Claim(std::uint32_t s) {
  if (s >= sectorCount_ || claimed_[s]) return false;
  claimed_[s] = true;
  return true;
}

StorageError Parser::Follow(const std::vector<std::uint32_t>& table, std::vector<bool>& claimed,
                            std::uint64_t limit, std::uint32_t start,
                            std::optional<std::uint64_t> needed, std::vector<std::uint32_t>& out) {
  out.clear();
  const std::uint64_t bound = std::min<std::uint64_t>({limit, table.size(), claimed.size()});
  if (needed && *needed > bound) return StorageError::kCorrupt;
  std::uint32_t cur = start;
  while (!needed || out.size() < *needed) {
    if (cur == kEndOfChain && !needed) break;
    if (cur >= bound || claimed[cur]) return StorageError::kCorrupt;  // out of range, loop or cross-link
    claimed[cur] = true;
    out.push_back(cur);
    cur = table[cur];
  }
  return StorageError::kOk;
}

StorageError Parser::ReadHeader() {
  const std::uint64_t size = source_.Size();
  if (size < sizeof kSignature) return StorageError::kNotCompoundFile;
  const std::uint8_t* head = source_.View(0, static_cast<std::size_t>(std::min<std::uint64_t>(size, kHeaderSize)));
  if (!head) return StorageError::kIo;
  if (std::memcmp(head, kSignature, sizeof kSignature) != 0) return StorageError::kNotCompoundFile;
  if (size < kHeaderSize) return StorageError::kCorrupt;
  std::memcpy(header_, head, kHeaderSize);
  const std::uint8_t* h = header_;
  version_ = Get16(h + 26);
  const unsigned shift = Get16(h + 30);
  if (Get16(h + 28) != 0xFFFE || Get16(h + 32) != 6 || Get32(h + 56) != kMiniStreamCutoff) {
    return StorageError::kCorrupt;
  }
  if (!((version_ == 3 && shift == 9) || (version_ == 4 && shift == 12))) return StorageError::kCorrupt;
  sectorSize_ = std::size_t{1} << shift;
  if (size < sectorSize_) return StorageError::kCorrupt;
  sectorCount_ = (size - sectorSize_ + sectorSize_ - 1) / sectorSize_;
  sectorCount_ = std::min<std::uint64_t>(sectorCount_, kMaxRegSect);
  fatCount_ = Get32(h + 44);
  firstDir_ = Get32(h + 48);
  firstMiniFat_ = Get32(h + 60);
  firstDifat_ = Get32(h + 68);
  if (fatCount_ == 0 || fatCount_ > sectorCount_) return StorageError::kCorrupt;
  claimed_.assign(static_cast<std::size_t>(sectorCount_), false);
  return StorageError::kOk;
}

StorageError Parser::LoadFat() {
  const std::size_t perSector = sectorSize_ / 4;
  // Sector numbers of the FAT: 109 in the header, the rest in the DIFAT chain.
  std::vector<std::uint32_t> fatSectors;
  fatSectors.reserve(fatCount_);
  const std::uint8_t* h = header_;
  for (std::size_t i = 0; i < kHeaderDifatEntries && fatSectors.size() < fatCount_; ++i) {
    fatSectors.push_back(Get32(h + 76 + 4 * i));
  }
  std::uint32_t difat = firstDifat_;
  while (fatSectors.size() < fatCount_) {
    const std::uint8_t* p = SectorBytes(difat, sectorSize_);
    if (!p || !Claim(difat)) return StorageError::kCorrupt;
    for (std::size_t i = 0; i + 1 < perSector && fatSectors.size() < fatCount_; ++i) {
      fatSectors.push_back(Get32(p + 4 * i));
    }
    difat = Get32(p + sectorSize_ - 4);
  }
  fat_.reserve(fatSectors.size() * perSector);
  for (std::uint32_t s : fatSectors) {
    const std::uint8_t* p = SectorBytes(s, sectorSize_);
    if (!p || !Claim(s)) return StorageError::kCorrupt;
    for (std::size_t i = 0; i < perSector; ++i) fat_.push_back(Get32(p + 4 * i));
  }
  return StorageError::kOk;
}

StorageError Parser::LoadDirectory() {
  std::vector<std::uint32_t> chain;
  if (StorageError e = Follow(fat_, claimed_, sectorCount_, firstDir_, std::nullopt, chain);
      e != StorageError::kOk) {
    return e;
  }
  if (chain.empty()) return StorageError::kCorrupt;
  const std::size_t perSector = sectorSize_ / kDirEntrySize;
  entries_.resize(chain.size() * perSector);
  for (std::size_t c = 0; c < chain.size(); ++c) {
    const std::uint8_t* sector = SectorBytes(chain[c], sectorSize_);
    if (!sector) return StorageError::kCorrupt;
    for (std::size_t k = 0; k < perSector; ++k) {
      const std::uint8_t* p = sector + k * kDirEntrySize;
      DirEntry& e = entries_[c * perSector + k];
      e.type = p[66];
      if (e.type == kTypeUnused) continue;
      const std::uint16_t nameBytes = Get16(p + 64);
      if (nameBytes < 2 || nameBytes > 64 || nameBytes % 2 != 0) return StorageError::kCorrupt;
      for (std::size_t i = 0; i + 1 < nameBytes / 2u; ++i) {
        const char16_t unit = Get16(p + 2 * i);
        if (unit == 0) break;
        e.name.push_back(unit);
      }
      if (!IsWellFormed(e.name)) return StorageError::kCorrupt;
      e.left = Get32(p + 68);
      e.right = Get32(p + 72);
      e.child = Get32(p + 76);
      std::memcpy(e.clsid, p + 80, sizeof e.clsid);
      e.stateBits = Get32(p + 96);
      e.created = Get64(p + 100);
      e.modified = Get64(p + 108);
      e.start = Get32(p + 116);
      e.size = Get64(p + 120);
      // Version 3 keeps 32-bit sizes; old writers left garbage in the high half.
      if (version_ == 3) e.size &= 0xFFFFFFFFu;
    }
  }
  if (entries_[0].type != kTypeRoot) return StorageError::kCorrupt;
  return StorageError::kOk;
}

StorageError Parser::LoadMiniFat() {
  std::vector<std::uint32_t> chain;
  if (firstMiniFat_ != kEndOfChain) {
    if (StorageError e = Follow(fat_, claimed_, sectorCount_, firstMiniFat_, std::nullopt, chain);
        e != StorageError::kOk) {
      return e;
    }
  }
  const std::size_t perSector = sectorSize_ / 4;
  miniFat_.reserve(chain.size() * perSector);
  for (std::uint32_t s : chain) {
    const std::uint8_t* p = SectorBytes(s, sectorSize_);
    if (!p) return StorageError::kCorrupt;
    for (std::size_t i = 0; i < perSector; ++i) miniFat_.push_back(Get32(p + 4 * i));
  }
  if (entries_[0].size > sectorCount_ * sectorSize_) return StorageError::kCorrupt;
  return StorageError::kOk;
}

StorageError Parser::EnsureMiniStream() {
  if (miniRead_) return miniError_;
  miniRead_ = true;
  miniError_ = LoadStreamData(entries_[0].start, entries_[0].size, false, miniStream_);
  if (miniError_ == StorageError::kOk) {
    miniClaimed_.assign((miniStream_.size() + kMiniSectorSize - 1) / kMiniSectorSize, false);
  }
  return miniError_;
}

namespace {

// A stream that could not be read holds nothing and gives its error again.
void KeepReadFailure(Node& stream, StorageError error) {
  stream.data.clear();
  stream.data.shrink_to_fit();
  stream.sectors.clear();
  stream.sectors.shrink_to_fit();
  stream.sectorsFound = false;
  stream.loadError = error;
}

}  // namespace

bool Parser::FindSectors(Node& stream, StorageError& error) {
  error = stream.loadError;
  if (!stream.unread || stream.storedSize < kStreamReadInParts) return false;
  if (stream.sectorsFound || error != StorageError::kOk) return true;
  try {
    const std::uint64_t needed = (stream.storedSize + sectorSize_ - 1) / sectorSize_;
    if (needed > sectorCount_) {
      error = StorageError::kCorrupt;  // larger than the image could hold
    } else {
      error = Follow(fat_, claimed_, sectorCount_, stream.start, needed, stream.sectors);
    }
    // Every byte of the stream must lie inside the file, as a read whole finds.
    if (error == StorageError::kOk && !stream.sectors.empty()) {
      const std::uint64_t lastBytes = stream.storedSize - (needed - 1) * sectorSize_;
      if ((static_cast<std::uint64_t>(stream.sectors.back()) + 1) * sectorSize_ + lastBytes > source_.Size())
        error = StorageError::kCorrupt;
    }
  } catch (const std::bad_alloc&) {
    error = StorageError::kOutOfMemory;
  }
  if (error == StorageError::kOk && !source_.Intact()) error = StorageError::kIo;
  if (error != StorageError::kOk) {
    KeepReadFailure(stream, error);
    return true;
  }
  stream.sectorsFound = true;
  return true;
}

bool Parser::ReadPart(Node& stream, std::uint64_t offset, std::uint8_t* out, std::size_t n) {
  if (!stream.sectorsFound || offset > stream.storedSize || n > stream.storedSize - offset) return false;
  while (n > 0) {
    // Consecutive sectors are read in one piece.
    std::size_t at = static_cast<std::size_t>(offset / sectorSize_);
    const std::size_t within = static_cast<std::size_t>(offset % sectorSize_);
    std::size_t run = 1;
    while (at + run < stream.sectors.size() && stream.sectors[at + run] == stream.sectors[at] + run &&
           run * sectorSize_ - within < n)
      ++run;
    const std::size_t piece = std::min(n, run * sectorSize_ - within);
    if (!source_.Read((static_cast<std::uint64_t>(stream.sectors[at]) + 1) * sectorSize_ + within, out, piece) ||
        !source_.Intact()) {
      stream.loadError = StorageError::kIo;
      return false;
    }
    out += piece;
    offset += piece;
    n -= piece;
  }
  return true;
}

StorageError Parser::Load(Node& stream) {
  if (!stream.unread) return StorageError::kOk;
  if (stream.loadError != StorageError::kOk) return stream.loadError;
  const bool mini = stream.storedSize < kMiniStreamCutoff;
  StorageError e = StorageError::kOk;
  try {
    if (FindSectors(stream, e)) {
      // Its sectors are claimed already: read it along them.
      if (e == StorageError::kOk) {
        stream.data.resize(static_cast<std::size_t>(stream.storedSize));
        if (!ReadPart(stream, 0, stream.data.data(), stream.data.size())) e = stream.loadError;
      }
    } else {
      e = mini ? EnsureMiniStream() : StorageError::kOk;
      if (e == StorageError::kOk) e = LoadStreamData(stream.start, stream.storedSize, mini, stream.data);
    }
  } catch (const std::bad_alloc&) {
    e = StorageError::kOutOfMemory;
  }
  if (!source_.Intact()) e = StorageError::kIo;
  if (e != StorageError::kOk) {
    KeepReadFailure(stream, e);
    return e;
  }
  stream.unread = false;
  stream.sectors.clear();
  stream.sectors.shrink_to_fit();
  stream.sectorsFound = false;
  return StorageError::kOk;
}

// The content of a stream (or of the mini stream, for the root entry).
StorageError Parser::LoadStreamData(std::uint32_t start, std::uint64_t storedSize, bool mini,
                                    std::vector<std::uint8_t>& out, std::uint64_t limit) {
  out.clear();
  if (storedSize == 0) return StorageError::kOk;
  const std::size_t unit = mini ? kMiniSectorSize : sectorSize_;
  const std::uint64_t size = std::min(storedSize, limit);
  const std::uint64_t needed = (size + unit - 1) / unit;
  const std::uint64_t available = mini ? miniClaimed_.size() : sectorCount_;
  if (needed > available) return StorageError::kCorrupt;  // larger than the image could hold
  std::vector<std::uint32_t> chain;
  StorageError err = mini ? Follow(miniFat_, miniClaimed_, available, start, needed, chain)
                          : Follow(fat_, claimed_, available, start, needed, chain);
  if (err != StorageError::kOk) return err;
  out.resize(static_cast<std::size_t>(size));
  std::size_t done = 0;
  for (std::size_t c = 0; c < chain.size();) {
    const std::uint32_t s = chain[c];
    if (mini) {
      const std::size_t n = std::min<std::size_t>(unit, out.size() - done);
      const std::uint64_t offset = static_cast<std::uint64_t>(s) * kMiniSectorSize;
      if (offset + n > miniStream_.size()) return StorageError::kCorrupt;
      std::memcpy(out.data() + done, miniStream_.data() + offset, n);
      done += n;
      ++c;
      continue;
    }
    // Consecutive sectors are read in one piece, straight into the stream.
    std::size_t run = 1;
    while (c + run < chain.size() && chain[c + run] == s + run) ++run;
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(std::uint64_t{run} * unit, out.size() - done));
    if (s + run > sectorCount_ ||
        !source_.Read((static_cast<std::uint64_t>(s) + 1) * sectorSize_, out.data() + done, n)) {
      return StorageError::kCorrupt;  // the data would lie past the end of the file
    }
    done += n;
    c += run;
  }
  return StorageError::kOk;
}

StorageError Parser::BuildTree(const std::shared_ptr<Parser>& self, std::shared_ptr<Node>& root) {
  const DirEntry& r = entries_[0];
  root = std::make_shared<Node>();
  root->kind = ElementKind::kStorage;
  root->name = r.name;
  std::memcpy(root->clsid, r.clsid, sizeof root->clsid);
  root->stateBits = r.stateBits;
  root->created = r.created;
  root->modified = r.modified;

  // Every entry is reached at most once: a second visit is a cycle or a shared subtree.
  std::vector<bool> visited(entries_.size(), false);
  visited[0] = true;
  struct Pending {
    std::uint32_t index;
    Node* parent;
    unsigned depth;  // of the parent storage, the root's being 0
  };
  std::vector<Pending> todo{{r.child, root.get(), 0}};
  while (!todo.empty()) {
    const Pending p = todo.back();
    todo.pop_back();
    if (p.index == kNoStream) continue;
    if (p.index >= entries_.size() || visited[p.index]) return StorageError::kCorrupt;
    visited[p.index] = true;
    const DirEntry& e = entries_[p.index];
    if ((e.type != kTypeStorage && e.type != kTypeStream) || e.name.empty()) return StorageError::kCorrupt;
    auto node = std::make_shared<Node>();
    node->name = e.name;
    node->kind = e.type == kTypeStorage ? ElementKind::kStorage : ElementKind::kStream;
    std::memcpy(node->clsid, e.clsid, sizeof node->clsid);
    node->stateBits = e.stateBits;
    node->created = e.created;
    node->modified = e.modified;
    if (node->kind == ElementKind::kStream) {
      if (e.size > 0) {
        node->loader = self;
        node->unread = true;
        node->start = e.start;
        node->storedSize = e.size;
      }
    } else {
      if (p.depth + 1 > kMaxStorageDepth) return StorageError::kCorrupt;
      todo.push_back({e.child, node.get(), p.depth + 1});
    }
    todo.push_back({e.left, p.parent, p.depth});
    todo.push_back({e.right, p.parent, p.depth});
    p.parent->children.push_back(std::move(node));
  }
  return StorageError::kOk;
}

// Children sorted by the format's order; of names that compare equal only the first is kept.
void SortChildren(Node& storage) {
  std::vector<Node*> todo{&storage};
  while (!todo.empty()) {
    Node* n = todo.back();
    todo.pop_back();
    auto& kids = n->children;
    std::stable_sort(kids.begin(), kids.end(), [](const auto& a, const auto& b) {
      return CompareNames(a->name, b->name) < 0;
    });
    kids.erase(std::unique(kids.begin(), kids.end(),
                           [](const auto& a, const auto& b) { return CompareNames(a->name, b->name) == 0; }),
               kids.end());
    for (auto& k : kids) {
      if (k->kind == ElementKind::kStorage) todo.push_back(k.get());
    }
  }
}

StorageError Parser::ReadStructure() {
  if (StorageError e = ReadHeader(); e != StorageError::kOk) return e;
  if (StorageError e = LoadFat(); e != StorageError::kOk) return e;
  if (StorageError e = LoadDirectory(); e != StorageError::kOk) return e;
  return LoadMiniFat();
}

StorageError Parser::Run(const std::shared_ptr<Parser>& self, std::shared_ptr<Node>& root) {
  const StorageError structure = ReadStructure();
  if (!source_.Intact()) return StorageError::kIo;
  if (StorageError e = structure; e != StorageError::kOk) return e;
  if (StorageError e = BuildTree(self, root); e != StorageError::kOk) return e;
  SortChildren(*root);
  return StorageError::kOk;
}

StorageError Parser::ReadRootStreamHead(std::u16string_view name, std::size_t count,
                                        std::vector<std::uint8_t>& out) {
  out.clear();
  if (StorageError e = ReadStructure(); e != StorageError::kOk) return e;
  // The root's children form a tree of siblings; every entry is visited once.
  std::vector<bool> visited(entries_.size(), false);
  std::vector<std::uint32_t> todo{entries_[0].child};
  while (!todo.empty()) {
    const std::uint32_t i = todo.back();
    todo.pop_back();
    if (i == kNoStream) continue;
    if (i == 0 || i >= entries_.size() || visited[i]) return StorageError::kCorrupt;
    visited[i] = true;
    const DirEntry& e = entries_[i];
    if (e.type == kTypeStream && CompareNames(e.name, name) == 0) {
      if (IsMini(e)) {
        if (StorageError err = EnsureMiniStream(); err != StorageError::kOk) return err;
      }
      return LoadStreamData(e.start, e.size, IsMini(e), out, count);
    }
    todo.push_back(e.left);
    todo.push_back(e.right);
  }
  return StorageError::kNotFound;
}

}  // namespace

namespace {
// Drops the streams' hold on their loader (all of them are read).
void ForgetLoader(Node& top) {
  std::vector<Node*> todo{&top};
  while (!todo.empty()) {
    Node* n = todo.back();
    todo.pop_back();
    n->loader.reset();
    for (auto& c : n->children) todo.push_back(c.get());
  }
}
}  // namespace

StorageError ParseImage(ImageSource& source, std::shared_ptr<Node>& root) {
  auto parser = std::make_shared<Parser>(source);
  std::shared_ptr<Node> result;
  StorageError e = parser->Run(parser, result);
  // A damaged mini stream fails the whole image even when no stream lies in it.
  if (e == StorageError::kOk) e = parser->EnsureMiniStream();
  if (e == StorageError::kOk) e = LoadAll(*result);
  if (result) ForgetLoader(*result);  // `source` is only borrowed
  if (e == StorageError::kOk) root = std::move(result);
  return e;
}

StorageError ParseImageLazily(std::unique_ptr<ImageSource> source, std::shared_ptr<Node>& root) {
  auto parser = std::make_shared<Parser>(std::move(source));
  std::shared_ptr<Node> result;
  const StorageError e = parser->Run(parser, result);
  if (e == StorageError::kOk) root = std::move(result);
  return e;
}

StorageError EnsureLoaded(Node& stream) {
  return stream.unread && stream.loader ? stream.loader->Load(stream) : StorageError::kOk;
}

StorageError LoadAll(Node& node) {
  std::vector<Node*> todo{&node};
  while (!todo.empty()) {
    Node* n = todo.back();
    todo.pop_back();
    if (StorageError e = EnsureLoaded(*n); e != StorageError::kOk) return e;
    for (auto& c : n->children) todo.push_back(c.get());
  }
  return StorageError::kOk;
}

StorageError ParseImage(std::span<const std::uint8_t> data, std::shared_ptr<Node>& root) {
  MemoryImageSource source(data);
  return ParseImage(source, root);
}

StorageError ReadRootStreamHead(ImageSource& source, std::u16string_view name, std::size_t count,
                                std::vector<std::uint8_t>& out) {
  Parser parser(source);
  return parser.ReadRootStreamHead(name, count, out);
}

}  // namespace platform::cfb
