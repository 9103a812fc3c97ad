#pragma once
// Tables of fixed-size records in movable memory blocks: the drawing's
// entity and point tables and the undo and redo stores' copies of them.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>

#include "core/records.h"
#include "platform/memory/memory.h"

// Bits of the store status word. Failing growth sets them; only the document
// reset clears them, and while any is set every growing operation refuses.
enum StoreStatus : std::uint16_t {
  kStoreOutOfMemory = 0x01,    // a block could not be had, even after compacting
  kStoreTableFull = 0x04,      // a directory holds its maximum of blocks
  kStoreNoStringIds = 0x08,    // the text pool has no free string id
  kStorePoolFull = 0x10,       // the text pool would pass its byte limit
  kStoreMaterialsFull = 0x20,  // the material table is full
};

// A table of fixed-size records in movable memory: a directory block (the
// block count and the block handles) and data blocks of kPerBlock records.
// Record i lives in block i / kPerBlock at slot i % kPerBlock. Every access
// locks the directory and the data block it needs and unlocks both before it
// returns, unless the table is pinned: then every block stays locked for
// the pin's lifetime and accesses go straight to it. Indices outside the
// allocated blocks read as zeroed records and are never written.
template <typename Record, std::int32_t kPerBlockT, std::int32_t kMaxBlocksT>
class RecordBlockTable {
 public:
  static constexpr std::int32_t kPerBlock = kPerBlockT;
  static constexpr std::int32_t kMaxBlocks = kMaxBlocksT;
  static constexpr std::size_t kBlockBytes = sizeof(Record) * static_cast<std::size_t>(kPerBlock);

  struct Directory {
    std::int32_t blockCount;
    platform::MemHandle blocks[kMaxBlocks];
  };

  RecordBlockTable() = default;
  ~RecordBlockTable() { Free(); }
  RecordBlockTable(const RecordBlockTable&) = delete;
  RecordBlockTable& operator=(const RecordBlockTable&) = delete;

  // Makes the directory with one data block. False (and no table) on failure.
  bool Create();
  // Frees every block and the directory.
  void Free();
  bool Exists() const { return static_cast<bool>(directory_); }

  // Records that the allocated blocks hold.
  std::int32_t Capacity() const { return capacity_; }
  std::int32_t BlockCount() const { return capacity_ / kPerBlock; }
  bool InRange(std::int32_t index) const { return index >= 0 && index < capacity_; }

  // Adds one zero-filled block (compacting and retrying once on failure).
  // Sets kStoreTableFull or kStoreOutOfMemory in status when it cannot.
  // The first block comes from the heap; later ones from runs on large
  // pages, each as long as the table is (at least kMinRunBlocks), so a
  // table that grows to hundreds of blocks takes its memory in few large
  // steps. Room of a run not yet written takes no memory.
  bool AddBlock(std::uint16_t& status);

  // Copies records [first, first + count) out of or into the table, one
  // block lock per block crossed. The range must lie within the capacity.
  void Read(std::int32_t first, std::int32_t count, Record* out) const;
  void Write(std::int32_t first, std::int32_t count, const Record* in);

  // Calls fn(Record&) on record index with its block locked; false (fn not
  // called) for an index outside the table.
  template <typename Fn>
  bool Access(std::int32_t index, Fn&& fn) const;

  // Calls fn(Record&, index) for records [first, first + count) block by
  // block; fn returns false to stop. The range must lie within the capacity.
  template <typename Fn>
  void ForEach(std::int32_t first, std::int32_t count, Fn&& fn) const;

  // Locks still held on the directory and the data blocks (0 between calls
  // while the table is not pinned).
  unsigned OutstandingLocks() const;

  // Pinning: a pass over hundreds of thousands of records takes one lock per
  // block for the whole pass instead of a lock pair per access. Pins nest;
  // blocks added while pinned are pinned too. Without memory for the block
  // list the table just stays unpinned. Use TablePin.
  void Pin() const;
  void Unpin() const;
  bool Pinned() const { return pins_.load(std::memory_order_relaxed) > 0; }

 private:
  static constexpr std::size_t kMinRunBytes = std::size_t{4} << 20;
  static constexpr std::int32_t kMinRunBlocks =
      static_cast<std::int32_t>((kMinRunBytes + kBlockBytes - 1) / kBlockBytes);

  // A data block for block number `blockCount` (below kMaxBlocks).
  platform::MemHandle NewDataBlock(std::int32_t blockCount);

  // Locks block b for the pin and keeps its address.
  void PinBlock(platform::MemHandle block, std::int32_t b) const {
    pinned_[static_cast<std::size_t>(b)] = static_cast<Record*>(platform::MemLock(block));
  }
  // Takes the pins' locks back (pins_ is left to the caller).
  void ReleasePinnedBlocks() const;
  Record& PinnedRecord(std::int32_t index) const {
    return pinned_[static_cast<std::size_t>(index / kPerBlock)][static_cast<std::size_t>(index % kPerBlock)];
  }

  // The directory owns its block; the data blocks it lists are freed by Free().
  platform::MemBlockOwner directory_;
  // The run later blocks are taken from.
  platform::MemRunOwner run_;
  std::int32_t capacity_ = 0;
  // While pins_ > 0: the directory and every data block locked once, and
  // the data blocks' addresses. A pass on a worker thread may read the table
  // while another pins it again inside the first pin: the count is atomic.
  mutable std::atomic<std::int32_t> pins_{0};
  mutable std::unique_ptr<Record*[]> pinned_;
};

// Holds a pin on a table for a scope.
template <typename Table>
class TablePin {
 public:
  explicit TablePin(const Table& table) : table_(table) { table_.Pin(); }
  ~TablePin() { table_.Unpin(); }
  TablePin(const TablePin&) = delete;
  TablePin& operator=(const TablePin&) = delete;

 private:
  const Table& table_;
};

// ---- RecordBlockTable -------------------------------------------------------

template <typename Record, std::int32_t P, std::int32_t M>
bool RecordBlockTable<Record, P, M>::Create() {
  Free();
  directory_.reset(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit | platform::kMemFreshPages, sizeof(Directory)));
  if (!directory_) return false;
  platform::MemHandle block = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit | platform::kMemFreshPages, kBlockBytes);
  if (!block) {
    Free();
    return false;
  }
  platform::MemLockGuard<Directory> dir(directory_.get());
  dir->blocks[0] = block;
  dir->blockCount = 1;
  capacity_ = kPerBlock;
  return true;
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Free() {
  if (!directory_) return;
  // A pin does not outlive its blocks: later accesses lock as usual.
  if (Pinned()) ReleasePinnedBlocks();
  pins_.store(0, std::memory_order_relaxed);
  {
    platform::MemLockGuard<Directory> dir(directory_.get());
    for (std::int32_t i = 0; i < dir->blockCount; ++i) platform::MemFree(dir->blocks[i]);
  }
  directory_.reset();
  run_.reset();
  capacity_ = 0;
}

template <typename Record, std::int32_t P, std::int32_t M>
platform::MemHandle RecordBlockTable<Record, P, M>::NewDataBlock(std::int32_t blockCount) {
  if (blockCount > 0 && platform::MemRunRoom(run_.get()) == 0) {
    const std::int32_t wanted = std::min(kMaxBlocks - blockCount, std::max(blockCount, kMinRunBlocks));
    run_.reset(platform::MemReserveRun(kBlockBytes, static_cast<std::size_t>(wanted)));
  }
  // Without a run (its mapping refused) the block comes from the heap.
  if (platform::MemRunRoom(run_.get()) > 0) return platform::MemAllocFromRunWithRetry(run_.get());
  return platform::MemAllocWithRetry(platform::kMemMoveable | platform::kMemZeroInit, kBlockBytes);
}

template <typename Record, std::int32_t P, std::int32_t M>
bool RecordBlockTable<Record, P, M>::AddBlock(std::uint16_t& status) {
  if (!directory_) {
    status |= kStoreOutOfMemory;
    return false;
  }
  platform::MemLockGuard<Directory> dir(directory_.get());
  if (dir->blockCount >= kMaxBlocks) {
    status |= kStoreTableFull;
    return false;
  }
  platform::MemHandle block = NewDataBlock(dir->blockCount);
  if (!block) {
    status |= kStoreOutOfMemory;
    return false;
  }
  if (Pinned()) PinBlock(block, dir->blockCount);
  dir->blocks[dir->blockCount++] = block;
  capacity_ += kPerBlock;
  return true;
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Pin() const {
  if (Pinned()) {
    pins_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (!directory_) return;
  if (!pinned_) pinned_.reset(new (std::nothrow) Record*[static_cast<std::size_t>(kMaxBlocks)]);
  if (!pinned_) return;
  const auto* dir = static_cast<const Directory*>(platform::MemLock(directory_.get()));
  for (std::int32_t b = 0; b < dir->blockCount; ++b) PinBlock(dir->blocks[b], b);
  pins_.store(1, std::memory_order_relaxed);
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Unpin() const {
  if (!Pinned()) return;
  if (pins_.fetch_sub(1, std::memory_order_relaxed) == 1) ReleasePinnedBlocks();
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::ReleasePinnedBlocks() const {
  {
    platform::MemLockGuard<Directory> dir(directory_.get());
    for (std::int32_t b = 0; b < dir->blockCount; ++b) platform::MemUnlock(dir->blocks[b]);
  }
  platform::MemUnlock(directory_.get());
}

template <typename Record, std::int32_t P, std::int32_t M>
template <typename Fn>
void RecordBlockTable<Record, P, M>::ForEach(std::int32_t first, std::int32_t count, Fn&& fn) const {
  if (!directory_ || count <= 0) return;
  std::int32_t index = first;
  const std::int32_t end = first + count;
  if (Pinned()) {
    while (index < end) {
      const std::int32_t blockEnd = (index / kPerBlock + 1) * kPerBlock;
      const std::int32_t runEnd = end < blockEnd ? end : blockEnd;
      Record* block = pinned_[static_cast<std::size_t>(index / kPerBlock)];
      for (; index < runEnd; ++index) {
        if (!fn(block[static_cast<std::size_t>(index % kPerBlock)], index)) return;
      }
    }
    return;
  }
  platform::MemLockGuard<Directory> dir(directory_.get());
  while (index < end) {
    const std::int32_t blockEnd = (index / kPerBlock + 1) * kPerBlock;
    const std::int32_t runEnd = end < blockEnd ? end : blockEnd;
    platform::MemLockGuard<Record> block(dir->blocks[index / kPerBlock]);
    for (; index < runEnd; ++index) {
      if (!fn(block[static_cast<std::size_t>(index % kPerBlock)], index)) return;
    }
  }
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Read(std::int32_t first, std::int32_t count, Record* out) const {
  ForEach(first, count, [&](Record& r, std::int32_t i) {
    out[i - first] = r;
    return true;
  });
}

template <typename Record, std::int32_t P, std::int32_t M>
void RecordBlockTable<Record, P, M>::Write(std::int32_t first, std::int32_t count, const Record* in) {
  ForEach(first, count, [&](Record& r, std::int32_t i) {
    r = in[i - first];
    return true;
  });
}

template <typename Record, std::int32_t P, std::int32_t M>
unsigned RecordBlockTable<Record, P, M>::OutstandingLocks() const {
  if (!directory_) return 0;
  unsigned locks = platform::MemLockCount(directory_.get());
  platform::MemLockGuard<Directory> dir(directory_.get());
  for (std::int32_t i = 0; i < dir->blockCount; ++i) locks += platform::MemLockCount(dir->blocks[i]);
  return locks;
}

template <typename Record, std::int32_t P, std::int32_t M>
template <typename Fn>
bool RecordBlockTable<Record, P, M>::Access(std::int32_t index, Fn&& fn) const {
  if (!InRange(index)) return false;
  if (Pinned()) {
    fn(PinnedRecord(index));
    return true;
  }
  platform::MemLockGuard<Directory> dir(directory_.get());
  platform::MemLockGuard<Record> block(dir->blocks[index / kPerBlock]);
  fn(block[static_cast<std::size_t>(index % kPerBlock)]);
  return true;
}

using EntityTable = RecordBlockTable<EntityRecord, 4096, 100>;
using PointTable = RecordBlockTable<PointRecord, 16384, 500>;

// One zero-filled movable block owned for its lifetime (the document's
// fixed-size tables: command stack, id sets, light table, layer table, ...,
// and the animation keys' blocks). Movable, not copyable.
class MovableBlock {
 public:
  // Frees any previous block and allocates a new one; false when it cannot.
  bool Allocate(std::size_t bytes) {
    block_.reset(platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit | platform::kMemFreshPages, bytes));
    return Exists();
  }
  // Grows or shrinks keeping the contents (new bytes zero), allocating when
  // there is no block yet; false (block unchanged) when refused.
  bool Resize(std::size_t bytes) {
    if (!block_) return Allocate(bytes);
    return platform::MemReAlloc(block_.get(), bytes, platform::kMemMoveable | platform::kMemZeroInit) != nullptr;
  }
  void Free() { block_.reset(); }
  bool Exists() const { return static_cast<bool>(block_); }
  std::size_t Size() const { return platform::MemSize(block_.get()); }
  platform::MemHandle Handle() const { return block_.get(); }

 private:
  platform::MemBlockOwner block_;
};
