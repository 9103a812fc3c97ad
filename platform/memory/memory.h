#pragma once
// Movable memory blocks: the program's variable-length tables live in blocks
// that are addressed through a handle and pinned (locked) only while used.
// Blocks never actually move here, but the lock discipline is kept so that
// code stays correct about when a pointer into a block may be held.

#include <cstddef>
#include <cstdint>
#include <utility>

namespace platform {

struct MemBlock;
using MemHandle = MemBlock*;

enum MemFlags : unsigned {
  kMemFixed = 0x0000,
  kMemMoveable = 0x0002,
  kMemZeroInit = 0x0040,
  // A long-lived table: the block gets fresh pages of its own (zero, as with
  // kMemZeroInit), so only the pages written take memory. Not for blocks made
  // and freed per operation, which the heap reuses more cheaply.
  kMemFreshPages = 0x4000,
};

// Allocates a block of `bytes` bytes; null on failure. kMemZeroInit zero-fills.
// A block of several megabytes gets a mapping of its own on large pages, so
// filling it takes few page faults; it is used like any other.
MemHandle MemAlloc(unsigned flags, std::size_t bytes);
// Allocates; on failure compacts the heap and tries exactly once more.
MemHandle MemAllocWithRetry(unsigned flags, std::size_t bytes);
// Pins the block and returns its address (null for a null or freed handle).
void* MemLock(MemHandle h);
// Releases one lock; returns true while the block is still locked.
bool MemUnlock(MemHandle h);
// Number of outstanding locks of the block.
unsigned MemLockCount(MemHandle h);
// Resizes the block keeping its contents; with kMemZeroInit the new tail is
// zero-filled. Returns the (same) handle, or null on failure (block unchanged).
MemHandle MemReAlloc(MemHandle h, std::size_t bytes, unsigned flags);
// Resizes; on failure compacts the heap and tries exactly once more.
MemHandle MemReAllocWithRetry(MemHandle h, std::size_t bytes, unsigned flags);
// Frees the block; returns null on success, the handle when it could not be freed.
MemHandle MemFree(MemHandle h);
// Size of the block in bytes; 0 for a null handle.
std::size_t MemSize(MemHandle h);
// Gives free memory back to the system (the heap's free pages too); returns
// the largest block that can be had afterwards (informational).
std::size_t MemCompact(std::size_t minFree);

// ---- Runs of equal blocks on large pages ------------------------------------
// A table that grows a block at a time takes its blocks from runs: room for
// `count` zero-filled blocks of `bytes` bytes side by side in one mapping on
// the system's large pages where it gives them. Room not yet written takes
// no memory, and a growing table faults its memory in large pages instead
// of thousands of small ones. A block taken from a run is locked, resized
// and freed like any other (a resize moves it out of the run); the run's
// mapping goes when the run is released and its last block freed.
struct MemRun;
using MemRunHandle = MemRun*;

// Reserves a run, first giving the heap's free pages back to the system;
// null when the mapping cannot be had.
MemRunHandle MemReserveRun(std::size_t bytes, std::size_t count);
// Blocks the run still has room for (0 for a null run).
std::size_t MemRunRoom(MemRunHandle run);
// The run's next block, movable and zero-filled; null when the run has no
// room or the allocation is refused (it counts as one allocation).
MemHandle MemAllocFromRun(MemRunHandle run);
// The same; on failure compacts and tries exactly once more.
MemHandle MemAllocFromRunWithRetry(MemRunHandle run);
// Gives up the run: no more blocks are taken from it.
void MemReleaseRun(MemRunHandle run);

// Owner of a run: releases it when the owner ends or takes another.
class MemRunOwner {
 public:
  MemRunOwner() = default;
  ~MemRunOwner() { reset(); }
  MemRunOwner(const MemRunOwner&) = delete;
  MemRunOwner& operator=(const MemRunOwner&) = delete;
  MemRunHandle get() const { return run_; }
  void reset(MemRunHandle run = nullptr) {
    if (run_ && run_ != run) MemReleaseRun(run_);
    run_ = run;
  }

 private:
  MemRunHandle run_ = nullptr;
};

// Anonymous zero-filled memory of whole small pages for at least `bytes`
// bytes, starting on a large page's boundary and advised to take large
// pages (only a hint: without them it works the same). `mapped` gets the
// length to unmap. Null when it cannot be had.
char* MapLargePageMemory(std::size_t bytes, std::size_t& mapped);
void UnmapPageMemory(char* memory, std::size_t mapped);
// Advises the whole large pages inside [data, data + size) of memory of the
// caller's (a large buffer about to be filled once) to take large pages:
// only a hint, and nothing for a range holding no whole large page.
void AdviseLargePages(void* data, std::size_t size);

// Typed lock held for a scope: locks on construction, unlocks on destruction.
template <typename T>
class MemLockGuard {
 public:
  explicit MemLockGuard(MemHandle h) : handle_(h), ptr_(static_cast<T*>(MemLock(h))) {}
  ~MemLockGuard() {
    if (ptr_) MemUnlock(handle_);
  }
  MemLockGuard(const MemLockGuard&) = delete;
  MemLockGuard& operator=(const MemLockGuard&) = delete;
  T* get() const { return ptr_; }
  T& operator[](std::size_t i) const { return ptr_[i]; }
  T* operator->() const { return ptr_; }
  explicit operator bool() const { return ptr_ != nullptr; }

 private:
  MemHandle handle_;
  T* ptr_;
};

// Owner of a movable block: frees it when the owner ends or takes another
// block. Movable, not copyable; get() hands the handle to the memory calls.
class MemBlockOwner {
 public:
  MemBlockOwner() = default;
  explicit MemBlockOwner(MemHandle h) : handle_(h) {}
  ~MemBlockOwner() { reset(); }
  MemBlockOwner(MemBlockOwner&& other) noexcept : handle_(other.release()) {}
  MemBlockOwner& operator=(MemBlockOwner&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
  }
  MemBlockOwner(const MemBlockOwner&) = delete;
  MemBlockOwner& operator=(const MemBlockOwner&) = delete;

  MemHandle get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  // Gives the block up without freeing it.
  MemHandle release() {
    MemHandle h = handle_;
    handle_ = nullptr;
    return h;
  }
  // Frees the block held (if any) and takes h.
  void reset(MemHandle h = nullptr) {
    if (handle_ && handle_ != h) MemFree(handle_);
    handle_ = h;
  }

 private:
  MemHandle handle_ = nullptr;
};

// A block owned and locked for its holder's lifetime: takes the block and
// locks it on construction, unlocks and frees it at the end. data() is null
// when there is no block. Movable, not copyable.
template <typename T>
class PinnedBlock {
 public:
  PinnedBlock() = default;
  explicit PinnedBlock(MemHandle h) : block_(h), data_(static_cast<T*>(MemLock(h))) {}
  ~PinnedBlock() { Unpin(); }
  PinnedBlock(PinnedBlock&& other) noexcept : block_(std::move(other.block_)), data_(other.data_) {
    other.data_ = nullptr;
  }
  PinnedBlock& operator=(PinnedBlock&& other) noexcept {
    if (this != &other) {
      Unpin();
      block_ = std::move(other.block_);
      data_ = other.data_;
      other.data_ = nullptr;
    }
    return *this;
  }
  PinnedBlock(const PinnedBlock&) = delete;
  PinnedBlock& operator=(const PinnedBlock&) = delete;

  T* data() const { return data_; }
  MemHandle handle() const { return block_.get(); }
  explicit operator bool() const { return data_ != nullptr; }

 private:
  void Unpin() {
    if (data_) MemUnlock(block_.get());
    data_ = nullptr;
  }

  MemBlockOwner block_;  // freed after the lock is released
  T* data_ = nullptr;
};

// Test hook: while an object of this class lives, allocations on this thread
// fail on purpose. The first `succeedFirst` allocations (and reallocations
// that grow) still succeed, then the next `failCount` fail, then all succeed
// again. Lets tests drive every out-of-memory path.
class ScopedAllocFailure {
 public:
  explicit ScopedAllocFailure(int succeedFirst = 0, int failCount = 1 << 30);
  ~ScopedAllocFailure();
  ScopedAllocFailure(const ScopedAllocFailure&) = delete;
  ScopedAllocFailure& operator=(const ScopedAllocFailure&) = delete;
  // Allocations refused so far while this object lived.
  int failures() const;
  // Compactions asked for so far while this object lived.
  int compactions() const;

  struct State;  // the injector's counters, kept per thread

 private:
  State* previous_;
};

// Whether one allocation made outside the movable blocks (a bitmap's
// pixels) may go ahead under the test hook above; counts as one
// allocation. Always true without a ScopedAllocFailure.
bool MemAllocationAllowed();

// Live blocks and bytes of this thread's allocations (for leak checks in tests).
std::size_t MemLiveBlocks();
std::size_t MemLiveBytes();

}  // namespace platform
