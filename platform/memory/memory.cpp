#include "platform/memory/memory.h"

#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>

namespace platform {

struct MemBlock {
  std::size_t size;
  unsigned locks;
  unsigned flags;
  unsigned char* data;
  MemRun* run;  // the run whose mapping holds data; null for the heap's blocks
  std::size_t mapped = 0;  // length of the block's own mapping; 0 on the heap or in a run
};

struct MemRun {
  char* base;
  std::size_t mapped;
  std::size_t bytes;  // of each block
  std::size_t count;
  std::size_t taken;
  std::size_t users;  // the owner until it releases the run, and every block still in it
};

struct ScopedAllocFailure::State {
  int succeedFirst;
  int failCount;
  int failures = 0;
  int compactions = 0;
  State* previous = nullptr;
};

namespace {

// The injector and the counters belong to the heap of the running thread;
// the program has one user-interface thread and tests run one per process.
thread_local ScopedAllocFailure::State* tInjector = nullptr;
thread_local std::size_t tLiveBlocks = 0;
thread_local std::size_t tLiveBytes = 0;

bool AllocationAllowed() {
  ScopedAllocFailure::State* s = tInjector;
  if (!s) return true;
  if (s->succeedFirst > 0) {
    --s->succeedFirst;
    return true;
  }
  if (s->failCount > 0) {
    --s->failCount;
    ++s->failures;
    return false;
  }
  return true;
}

unsigned char* RawAlloc(std::size_t bytes, bool zero) {
  // Zero-sized blocks still get a distinct address, as lock must not fail.
  std::size_t n = bytes ? bytes : 1;
  void* p = zero ? std::calloc(n, 1) : std::malloc(n);
  return static_cast<unsigned char*>(p);
}

constexpr std::size_t kLargePage = std::size_t{2} << 20;
// Blocks made with at least this size get a mapping of their own on large
// pages: filling a fresh block of many megabytes otherwise costs a small
// page's fault every 4 KB, and the heap hands such blocks back to the
// system when they are freed, so every large block is fresh. Blocks that
// grow to such a size stay on the heap, which keeps and reuses the room of
// blocks freed before.
constexpr std::size_t kOwnMappingBytes = std::size_t{4} << 20;
// Below this a block with kMemFreshPages stays on the heap: a mapping of its
// own would save less than the heap's rounding costs.
constexpr std::size_t kFreshPagesMinBytes = std::size_t{16} << 10;

std::size_t PageBytes() { return static_cast<std::size_t>(::sysconf(_SC_PAGESIZE)); }
std::size_t WholePages(std::size_t bytes) { return (bytes + PageBytes() - 1) / PageBytes() * PageBytes(); }

// Moves a block's own mapping into a fresh one of `bytes` (whole pages) that
// starts on a large page's boundary, so the pages it gains can be large
// ones. The old pages move without being copied; the room gained is zero.
unsigned char* GrowOwnMapping(unsigned char* data, std::size_t mapped, std::size_t& bytes) {
  std::size_t target = 0;
  char* room = MapLargePageMemory(bytes, target);
  if (!room) return nullptr;
  void* moved = ::mremap(data, mapped, target, MREMAP_MAYMOVE | MREMAP_FIXED, room);
  if (moved == MAP_FAILED) {
    UnmapPageMemory(room, target);
    return nullptr;
  }
  bytes = target;
  return static_cast<unsigned char*>(moved);
}

void DropRunUser(MemRun* run) {
  if (--run->users != 0) return;
  UnmapPageMemory(run->base, run->mapped);
  delete run;
}

MemBlock* NewBlock(std::size_t bytes, unsigned flags, unsigned char* data, MemRun* run) {
  MemBlock* b = new (std::nothrow) MemBlock{bytes, 0, flags, data, run};
  if (!b) return nullptr;
  ++tLiveBlocks;
  tLiveBytes += bytes;
  return b;
}

// A block on a mapping of its own of `mapped` bytes; the mapping goes when
// the block cannot be made.
MemBlock* NewMappedBlock(std::size_t bytes, unsigned flags, char* memory, std::size_t mapped) {
  MemBlock* b = NewBlock(bytes, flags, reinterpret_cast<unsigned char*>(memory), nullptr);
  if (!b) {
    UnmapPageMemory(memory, mapped);
    return nullptr;
  }
  b->mapped = mapped;
  return b;
}

}  // namespace

ScopedAllocFailure::ScopedAllocFailure(int succeedFirst, int failCount) {
  State* s = new State{succeedFirst, failCount};
  s->previous = tInjector;
  previous_ = s;
  tInjector = s;
}

ScopedAllocFailure::~ScopedAllocFailure() {
  State* s = previous_;
  tInjector = s->previous;
  delete s;
}

int ScopedAllocFailure::failures() const { return previous_->failures; }
int ScopedAllocFailure::compactions() const { return previous_->compactions; }

MemHandle MemAlloc(unsigned flags, std::size_t bytes) {
  if (!AllocationAllowed()) return nullptr;
  if (bytes >= kOwnMappingBytes) {
    // A fresh mapping is zero already.
    std::size_t mapped = 0;
    if (char* memory = MapLargePageMemory(bytes, mapped)) return NewMappedBlock(bytes, flags, memory, mapped);
  }
  if ((flags & kMemFreshPages) && bytes >= kFreshPagesMinBytes) {
    // Plain small pages, not advised to be large: a table that is written
    // only at its start keeps only those pages.
    const std::size_t mapped = WholePages(bytes);
    void* memory = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory != MAP_FAILED) return NewMappedBlock(bytes, flags, static_cast<char*>(memory), mapped);
  }
  unsigned char* data = RawAlloc(bytes, (flags & (kMemZeroInit | kMemFreshPages)) != 0);
  if (!data) return nullptr;
  MemBlock* b = NewBlock(bytes, flags, data, nullptr);
  if (!b) std::free(data);
  return b;
}

MemHandle MemAllocWithRetry(unsigned flags, std::size_t bytes) {
  MemHandle h = MemAlloc(flags, bytes);
  if (h) return h;
  MemCompact(bytes);
  return MemAlloc(flags, bytes);
}

void* MemLock(MemHandle h) {
  if (!h) return nullptr;
  ++h->locks;
  return h->data;
}

bool MemUnlock(MemHandle h) {
  if (!h || h->locks == 0) return false;
  --h->locks;
  return h->locks != 0;
}

unsigned MemLockCount(MemHandle h) { return h ? h->locks : 0; }

MemHandle MemReAlloc(MemHandle h, std::size_t bytes, unsigned flags) {
  if (!h) return nullptr;
  if (bytes > h->size && !AllocationAllowed()) return nullptr;
  std::size_t n = bytes ? bytes : 1;
  unsigned char* p = nullptr;
  // Bytes past the old size that may hold what an earlier, larger size
  // left there; room beyond them is fresh and zero.
  std::size_t stale = bytes;
  if (h->mapped) {
    const std::size_t pages = WholePages(n);
    if (pages <= h->mapped) {
      // Shrinks give their whole pages back; the block stays where it is.
      if (pages < h->mapped) ::munmap(h->data + pages, h->mapped - pages);
      h->mapped = pages;
      p = h->data;
    } else {
      std::size_t grown = n;
      p = GrowOwnMapping(h->data, h->mapped, grown);
      if (!p) return nullptr;
      stale = std::min(bytes, h->mapped);
      h->mapped = grown;
    }
  } else if (h->run) {
    // A run's block cannot grow in place: it moves to the heap.
    p = static_cast<unsigned char*>(std::malloc(n));
    if (!p) return nullptr;
    std::memcpy(p, h->data, std::min(bytes, h->size));
    DropRunUser(h->run);
    h->run = nullptr;
  } else {
    p = static_cast<unsigned char*>(std::realloc(h->data, n));
    if (!p) return nullptr;
  }
  if (stale > h->size && (flags & kMemZeroInit)) std::memset(p + h->size, 0, stale - h->size);
  tLiveBytes += bytes;
  tLiveBytes -= h->size;
  h->data = p;
  h->size = bytes;
  return h;
}

MemHandle MemReAllocWithRetry(MemHandle h, std::size_t bytes, unsigned flags) {
  if (MemHandle r = MemReAlloc(h, bytes, flags)) return r;
  MemCompact(bytes);
  return MemReAlloc(h, bytes, flags);
}

MemHandle MemFree(MemHandle h) {
  if (!h) return nullptr;
  tLiveBytes -= h->size;
  --tLiveBlocks;
  if (h->run) DropRunUser(h->run);
  else if (h->mapped) UnmapPageMemory(reinterpret_cast<char*>(h->data), h->mapped);
  else std::free(h->data);
  delete h;
  return nullptr;
}

MemRunHandle MemReserveRun(std::size_t bytes, std::size_t count) {
  if (bytes == 0 || count == 0 || count > std::numeric_limits<std::size_t>::max() / bytes) return nullptr;
  // A table about to take megabytes of fresh pages first gives back the
  // heap's free pages (what a dialog or a reader just let go), which would
  // otherwise stay resident beside it.
  ::malloc_trim(0);
  std::size_t mapped = 0;
  char* base = MapLargePageMemory(bytes * count, mapped);
  if (!base) return nullptr;
  MemRun* run = new (std::nothrow) MemRun{base, mapped, bytes, count, 0, 1};
  if (!run) UnmapPageMemory(base, mapped);
  return run;
}

std::size_t MemRunRoom(MemRunHandle run) { return run ? run->count - run->taken : 0; }

MemHandle MemAllocFromRun(MemRunHandle run) {
  if (MemRunRoom(run) == 0 || !AllocationAllowed()) return nullptr;
  // The mapping is fresh and no slot is handed out twice, so it is zero.
  auto* data = reinterpret_cast<unsigned char*>(run->base + run->taken * run->bytes);
  MemBlock* b = NewBlock(run->bytes, kMemMoveable | kMemZeroInit, data, run);
  if (!b) return nullptr;
  ++run->taken;
  ++run->users;
  return b;
}

MemHandle MemAllocFromRunWithRetry(MemRunHandle run) {
  if (MemHandle h = MemAllocFromRun(run)) return h;
  if (MemRunRoom(run) == 0) return nullptr;
  MemCompact(run->bytes);
  return MemAllocFromRun(run);
}

void MemReleaseRun(MemRunHandle run) {
  if (!run) return;
  run->taken = run->count;
  DropRunUser(run);
}

char* MapLargePageMemory(std::size_t bytes, std::size_t& mapped) {
  mapped = 0;
  if (bytes == 0) return nullptr;
  // Whole small pages from a large page's boundary: large pages hold all
  // but the last part, which takes small ones, so no more memory is taken
  // than asked for.
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (bytes > std::numeric_limits<std::size_t>::max() - page - kLargePage) return nullptr;
  const std::size_t capacity = (bytes + page - 1) / page * page;
  void* memory = ::mmap(nullptr, capacity + kLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (memory == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(memory);
  const std::uintptr_t aligned = (start + kLargePage - 1) / kLargePage * kLargePage;
  if (aligned > start) ::munmap(memory, aligned - start);
  if (const std::size_t after = start + kLargePage - aligned; after > 0)
    ::munmap(reinterpret_cast<void*>(aligned + capacity), after);
  ::madvise(reinterpret_cast<void*>(aligned), capacity, MADV_HUGEPAGE);
  mapped = capacity;
  return reinterpret_cast<char*>(aligned);
}

void AdviseLargePages(void* data, std::size_t size) {
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  if (size > std::numeric_limits<std::uintptr_t>::max() - begin) return;
  const std::uintptr_t first = (begin + kLargePage - 1) / kLargePage * kLargePage;
  const std::uintptr_t end = (begin + size) / kLargePage * kLargePage;
  if (end > first) ::madvise(reinterpret_cast<void*>(first), end - first, MADV_HUGEPAGE);
}

void UnmapPageMemory(char* memory, std::size_t mapped) {
  if (memory) ::munmap(memory, mapped);
}

std::size_t MemSize(MemHandle h) { return h ? h->size : 0; }

std::size_t MemCompact(std::size_t minFree) {
  if (tInjector) ++tInjector->compactions;
  ::malloc_trim(0);
  return minFree;
}

bool MemAllocationAllowed() { return AllocationAllowed(); }

std::size_t MemLiveBlocks() { return tLiveBlocks; }
std::size_t MemLiveBytes() { return tLiveBytes; }

}  // namespace platform
