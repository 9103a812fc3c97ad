// Laying out a compound file image with 512-byte sectors: the FAT sectors
// first, then the DIFAT sectors (only when more than 109 FAT sectors are
// needed), the directory, the mini FAT, the mini stream and the large
// streams, each in consecutive sectors.

#include <algorithm>
#include <cstring>

#include "platform/storage/compoundfile_internal.h"

namespace platform::cfb {

namespace {

constexpr std::size_t kSectorSize = 512;
constexpr std::size_t kIdsPerSector = kSectorSize / 4;

std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return (a + b - 1) / b; }

struct FlatEntry {
  const Node* node = nullptr;
  std::uint32_t left = kNoStream;
  std::uint32_t right = kNoStream;
  std::uint32_t child = kNoStream;
  std::uint8_t color = 1;  // 0 red, 1 black
  std::uint32_t start = 0;
  std::uint64_t size = 0;
  bool mini = false;
};

// Gives a storage's sorted children a balanced search tree over the entries
// [lo, hi). The tree is filled level by level except for its deepest level,
// whose nodes are red; all others are black, so every path holds as many
// black nodes and no red node has a red child.
std::uint32_t BuildSiblingTree(std::vector<FlatEntry>& entries, std::uint32_t lo, std::uint32_t hi,
                               unsigned depth, unsigned maxDepth) {
  if (lo >= hi) return kNoStream;
  const std::uint32_t mid = lo + (hi - lo) / 2;
  entries[mid].color = (depth == maxDepth && depth > 0) ? 0 : 1;
  entries[mid].left = BuildSiblingTree(entries, lo, mid, depth + 1, maxDepth);
  entries[mid].right = BuildSiblingTree(entries, mid + 1, hi, depth + 1, maxDepth);
  return mid;
}

unsigned FloorLog2(std::size_t n) {
  unsigned r = 0;
  while (n > 1) {
    n >>= 1;
    ++r;
  }
  return r;
}

// Root first, then each storage's children together, breadth first.
void FlattenTree(const Node& root, std::vector<FlatEntry>& entries) {
  entries.push_back(FlatEntry{&root});
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const Node* node = entries[i].node;
    if (node->kind != ElementKind::kStorage || node->children.empty()) continue;
    const auto base = static_cast<std::uint32_t>(entries.size());
    for (const auto& child : node->children) entries.push_back(FlatEntry{child.get()});
    const auto end = static_cast<std::uint32_t>(entries.size());
    entries[i].child = BuildSiblingTree(entries, base, end, 0, FloorLog2(end - base));
  }
}

struct Layout {
  std::uint64_t fatSectors = 0;
  std::uint64_t difatSectors = 0;
  std::uint64_t dirSectors = 0;
  std::uint64_t miniFatSectors = 0;
  std::uint64_t miniStreamSectors = 0;
  std::uint64_t miniSectors = 0;
  std::uint64_t bigSectors = 0;
  std::uint64_t Total() const {
    return fatSectors + difatSectors + dirSectors + miniFatSectors + miniStreamSectors + bigSectors;
  }
};

Layout PlanLayout(std::vector<FlatEntry>& entries) {
  Layout l;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    FlatEntry& e = entries[i];
    if (e.node->kind != ElementKind::kStream) continue;
    e.size = e.node->data.size();
    e.mini = e.size > 0 && e.size < kMiniStreamCutoff;
    if (e.mini) {
      l.miniSectors += CeilDiv(e.size, kMiniSectorSize);
    } else {
      l.bigSectors += CeilDiv(e.size, kSectorSize);
    }
  }
  l.dirSectors = CeilDiv(entries.size() * kDirEntrySize, kSectorSize);
  l.miniFatSectors = CeilDiv(l.miniSectors, kIdsPerSector);
  l.miniStreamSectors = CeilDiv(l.miniSectors * kMiniSectorSize, kSectorSize);
  // The FAT covers every sector, its own and the DIFAT's included.
  for (;;) {
    const std::uint64_t need = std::max<std::uint64_t>(CeilDiv(l.Total(), kIdsPerSector), 1);
    const std::uint64_t difat =
        need > kHeaderDifatEntries ? CeilDiv(need - kHeaderDifatEntries, kIdsPerSector - 1) : 0;
    if (need == l.fatSectors && difat == l.difatSectors) break;
    l.fatSectors = std::max(need, l.fatSectors);
    l.difatSectors = std::max(difat, l.difatSectors);
  }
  return l;
}

// Links `count` consecutive entries from `first` into one chain.
void LinkRun(std::vector<std::uint32_t>& table, std::uint64_t first, std::uint64_t count) {
  for (std::uint64_t k = 0; k < count; ++k) {
    table[first + k] = k + 1 < count ? static_cast<std::uint32_t>(first + k + 1) : kEndOfChain;
  }
}

void PutDirEntry(std::uint8_t* p, const FlatEntry& e, bool root) {
  const Node& n = *e.node;
  const std::u16string& name = root ? std::u16string(u"Root Entry") : n.name;
  for (std::size_t i = 0; i < name.size() && i < kMaxElementName; ++i) Put16(p + 2 * i, name[i]);
  const std::size_t units = std::min(name.size(), kMaxElementName);
  Put16(p + 64, static_cast<std::uint16_t>((units + 1) * 2));
  p[66] = root ? 5 : (n.kind == ElementKind::kStorage ? 1 : 2);
  p[67] = e.color;
  Put32(p + 68, e.left);
  Put32(p + 72, e.right);
  Put32(p + 76, e.child);
  const bool storage = n.kind == ElementKind::kStorage;
  if (storage) std::memcpy(p + 80, n.clsid, sizeof n.clsid);
  Put32(p + 96, n.stateBits);
  // Streams carry no times; the root has no creation time.
  Put64(p + 100, storage && !root ? n.created : 0);
  Put64(p + 108, storage ? n.modified : 0);
  Put32(p + 116, e.start);
  Put64(p + 120, e.size);
}

}  // namespace

StorageError BuildImageParts(const Node& root, ImageParts& parts) {
  std::vector<std::uint8_t>& out = parts.head;
  parts.largeStreams.clear();
  std::vector<FlatEntry> entries;
  FlattenTree(root, entries);
  const Layout l = PlanLayout(entries);
  if (l.Total() >= kMaxRegSect) return StorageError::kTooLarge;

  // Sector numbers of each region.
  const std::uint64_t firstDifat = l.fatSectors;
  const std::uint64_t firstDir = firstDifat + l.difatSectors;
  const std::uint64_t firstMiniFat = firstDir + l.dirSectors;
  const std::uint64_t firstMiniStream = firstMiniFat + l.miniFatSectors;
  std::uint64_t nextBig = firstMiniStream + l.miniStreamSectors;

  std::vector<std::uint32_t> fat(l.fatSectors * kIdsPerSector, kFreeSect);
  std::vector<std::uint32_t> miniFat(l.miniFatSectors * kIdsPerSector, kFreeSect);
  for (std::uint64_t k = 0; k < l.fatSectors; ++k) fat[k] = kFatSect;
  for (std::uint64_t k = 0; k < l.difatSectors; ++k) fat[firstDifat + k] = kDifSect;
  LinkRun(fat, firstDir, l.dirSectors);
  LinkRun(fat, firstMiniFat, l.miniFatSectors);
  LinkRun(fat, firstMiniStream, l.miniStreamSectors);

  // The header, the tables, the directory and the mini stream are laid out
  // here; the large streams follow them in sector order, where the caller
  // puts them, so no byte of theirs is zero-filled or copied here.
  const std::uint64_t firstBig = nextBig;
  parts.imageBytes = (l.Total() + 1) * kSectorSize;
  out.clear();
  out.assign((firstBig + 1) * kSectorSize, 0);
  auto sector = [&out](std::uint64_t s) { return out.data() + (s + 1) * kSectorSize; };

  std::uint64_t nextMini = 0;
  for (std::size_t i = 1; i < entries.size(); ++i) {
    FlatEntry& e = entries[i];
    if (e.node->kind != ElementKind::kStream) continue;
    const auto& data = e.node->data;
    if (e.size == 0) {
      e.start = kEndOfChain;
    } else if (e.mini) {
      const std::uint64_t count = CeilDiv(e.size, kMiniSectorSize);
      e.start = static_cast<std::uint32_t>(nextMini);
      LinkRun(miniFat, nextMini, count);
      std::uint8_t* dst = sector(firstMiniStream) + nextMini * kMiniSectorSize;
      // The mini stream's sectors are consecutive, so it is one run of bytes.
      std::memcpy(dst, data.data(), data.size());
      nextMini += count;
    } else {
      const std::uint64_t count = CeilDiv(e.size, kSectorSize);
      e.start = static_cast<std::uint32_t>(nextBig);
      LinkRun(fat, nextBig, count);
      parts.largeStreams.emplace_back(data.data(), data.size());
      nextBig += count;
    }
  }
  entries[0].start = l.miniSectors > 0 ? static_cast<std::uint32_t>(firstMiniStream) : kEndOfChain;
  entries[0].size = l.miniSectors * kMiniSectorSize;
  entries[0].color = 1;

  // Directory; unused slots have no siblings and no child.
  const std::uint64_t slots = l.dirSectors * (kSectorSize / kDirEntrySize);
  for (std::uint64_t k = 0; k < slots; ++k) {
    std::uint8_t* p = sector(firstDir) + k * kDirEntrySize;
    if (k < entries.size()) {
      PutDirEntry(p, entries[k], k == 0);
    } else {
      Put32(p + 68, kNoStream);
      Put32(p + 72, kNoStream);
      Put32(p + 76, kNoStream);
    }
  }
  for (std::uint64_t k = 0; k < fat.size(); ++k) Put32(sector(0) + 4 * k, fat[k]);
  for (std::uint64_t k = 0; k < miniFat.size(); ++k) Put32(sector(firstMiniFat) + 4 * k, miniFat[k]);

  // DIFAT: FAT sector numbers beyond the header's 109, 127 per sector plus a link.
  for (std::uint64_t d = 0; d < l.difatSectors; ++d) {
    std::uint8_t* p = sector(firstDifat + d);
    for (std::size_t i = 0; i + 1 < kIdsPerSector; ++i) {
      const std::uint64_t fatIndex = kHeaderDifatEntries + d * (kIdsPerSector - 1) + i;
      Put32(p + 4 * i, fatIndex < l.fatSectors ? static_cast<std::uint32_t>(fatIndex) : kFreeSect);
    }
    Put32(p + kSectorSize - 4,
          d + 1 < l.difatSectors ? static_cast<std::uint32_t>(firstDifat + d + 1) : kEndOfChain);
  }

  std::uint8_t* h = out.data();
  std::memcpy(h, kSignature, sizeof kSignature);
  Put16(h + 24, 0x003E);
  Put16(h + 26, 3);
  Put16(h + 28, 0xFFFE);
  Put16(h + 30, 9);
  Put16(h + 32, 6);
  Put32(h + 40, 0);  // directory sector count: not used with 512-byte sectors
  Put32(h + 44, static_cast<std::uint32_t>(l.fatSectors));
  Put32(h + 48, static_cast<std::uint32_t>(firstDir));
  Put32(h + 52, 0);
  Put32(h + 56, kMiniStreamCutoff);
  Put32(h + 60, l.miniFatSectors > 0 ? static_cast<std::uint32_t>(firstMiniFat) : kEndOfChain);
  Put32(h + 64, static_cast<std::uint32_t>(l.miniFatSectors));
  Put32(h + 68, l.difatSectors > 0 ? static_cast<std::uint32_t>(firstDifat) : kEndOfChain);
  Put32(h + 72, static_cast<std::uint32_t>(l.difatSectors));
  for (std::size_t i = 0; i < kHeaderDifatEntries; ++i) {
    Put32(h + 76 + 4 * i, i < l.fatSectors ? static_cast<std::uint32_t>(i) : kFreeSect);
  }
  return StorageError::kOk;
}

std::size_t SectorPadding(std::size_t size) { return (kSectorSize - size % kSectorSize) % kSectorSize; }

StorageError BuildImage(const Node& root, std::vector<std::uint8_t>& out) {
  ImageParts parts;
  if (StorageError e = BuildImageParts(root, parts); e != StorageError::kOk) return e;
  out = std::move(parts.head);
  out.reserve(parts.imageBytes);
  for (const std::span<const std::uint8_t> data : parts.largeStreams) {
    out.insert(out.end(), data.begin(), data.end());
    out.resize(out.size() + SectorPadding(data.size()), 0);
  }
  return StorageError::kOk;
}

}  // namespace platform::cfb
