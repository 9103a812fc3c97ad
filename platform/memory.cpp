/*
 * Hands out heap blocks through handles, each a small header that points to separately allocated
 * data. Allocations and growing resizes first pass a per-thread injector that can refuse them on
 * purpose, so callers' failure paths can be exercised. The retry variants compact and try once
 * more after a refusal. Per-thread counters follow each successful allocation, resize and free.
 */
#include "platform/memory.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace platform {

struct MemBlock {
  std::size_t size;
  unsigned locks;
  unsigned flags;
  unsigned char* data;
};

// States form a stack through previous, with tInjector pointing at the innermost; only that one is
// consulted and counted.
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

// Spends one step of the script per call, so call it once per allocation. With succeedFirst 1 and
// failCount 2, the calls give true, false, false, then true from there on.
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

}  // namespace

ScopedAllocFailure::ScopedAllocFailure(int succeedFirst, int failCount) {
  State* s = new State{succeedFirst, failCount};
  s->previous = tInjector;
  // Despite its name, previous_ holds this object's own state; the outer injector is reached
  // through s->previous. Nested objects must therefore end in reverse order of creation.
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
  MemBlock* b = new (std::nothrow) MemBlock{bytes, 0, flags, nullptr};
  if (!b) return nullptr;
  b->data = RawAlloc(bytes, (flags & kMemZeroInit) != 0);
  if (!b->data) {
    delete b;
    return nullptr;
  }
  ++tLiveBlocks;
  tLiveBytes += bytes;
  return b;
}

// The second try passes the injector again: failCount 1 is absorbed by the retry, while failCount
// 2 makes the whole call return null.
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

// False means the last lock has just gone, but also a null handle or a block that was not locked.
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
  // The data may move even though the handle stays the same, so addresses from an earlier MemLock
  // must be fetched again. On failure realloc leaves the old data intact, and the header is still
  // untouched.
  auto* p = static_cast<unsigned char*>(std::realloc(h->data, n));
  if (!p) return nullptr;
  if (bytes > h->size && (flags & kMemZeroInit)) std::memset(p + h->size, 0, bytes - h->size);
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
  std::free(h->data);
  delete h;
  return nullptr;
}

std::size_t MemSize(MemHandle h) { return h ? h->size : 0; }

// Releases nothing here: it records the request for the injector and echoes minFree.
std::size_t MemCompact(std::size_t minFree) {
  if (tInjector) ++tInjector->compactions;
  return minFree;
}

bool MemAllocationAllowed() { return AllocationAllowed(); }

std::size_t MemLiveBlocks() { return tLiveBlocks; }
std::size_t MemLiveBytes() { return tLiveBytes; }

}  // namespace platform
