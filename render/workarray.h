#pragma once
// A growable array of plain records in one movable memory block, locked for
// the array's lifetime: the run's tables and work lists grow as a surface
// needs without a fixed size, and every growth that fails says so (the
// memory layer's fault injection reaches it), so a run can end with its
// message instead of drawing from a short buffer.

#include <cstddef>
#include <cstring>
#include <type_traits>
#include <utility>

#include "platform/memory/memory.h"

namespace render {

template <typename T>
class WorkArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  WorkArray() = default;
  ~WorkArray() { Release(); }
  WorkArray(WorkArray&& other) noexcept
      : block_(std::exchange(other.block_, nullptr)), data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)), capacity_(std::exchange(other.capacity_, 0)) {}
  WorkArray& operator=(WorkArray&& other) noexcept {
    if (this != &other) {
      Release();
      block_ = std::exchange(other.block_, nullptr);
      data_ = std::exchange(other.data_, nullptr);
      size_ = std::exchange(other.size_, 0);
      capacity_ = std::exchange(other.capacity_, 0);
    }
    return *this;
  }
  WorkArray(const WorkArray&) = delete;
  WorkArray& operator=(const WorkArray&) = delete;

  // Room for at least n records (the contents kept); false when the memory
  // is not there (the array is unchanged then).
  bool Reserve(std::size_t n) {
    if (n <= capacity_) return true;
    std::size_t grown = capacity_ < 16 ? 16 : capacity_ + capacity_ / 2;
    if (grown < n) grown = n;
    if (grown > kMaxRecords) {
      if (n > kMaxRecords) return false;
      grown = n;
    }
    const std::size_t bytes = grown * sizeof(T);
    if (!block_) {
      platform::MemHandle h = platform::MemAllocWithRetry(platform::kMemMoveable, bytes);
      if (!h) return false;
      void* p = platform::MemLock(h);
      if (!p) {
        platform::MemFree(h);
        return false;
      }
      block_ = h;
      data_ = static_cast<T*>(p);
    } else {
      // A failed resize leaves the block as it was.
      platform::MemUnlock(block_);
      platform::MemHandle h = platform::MemReAllocWithRetry(block_, bytes, platform::kMemMoveable);
      if (h) block_ = h;
      data_ = static_cast<T*>(platform::MemLock(block_));
      if (!h) return false;
    }
    capacity_ = grown;
    return true;
  }
  // n records (new ones zero-filled); false when the memory is not there.
  bool Resize(std::size_t n) {
    if (!Reserve(n)) return false;
    if (n > size_) std::memset(static_cast<void*>(data_ + size_), 0, (n - size_) * sizeof(T));
    size_ = n;
    return true;
  }
  bool PushBack(const T& value) {
    if (!Reserve(size_ + 1)) return false;
    data_[size_++] = value;
    return true;
  }
  void Clear() { size_ = 0; }
  // Frees the block.
  void Release() {
    if (block_) {
      platform::MemUnlock(block_);
      platform::MemFree(block_);
    }
    block_ = nullptr;
    data_ = nullptr;
    size_ = capacity_ = 0;
  }

  T* data() { return data_; }
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_; }
  T* end() { return data_ + size_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }

 private:
  // Keeps every byte count far from overflowing.
  static constexpr std::size_t kMaxRecords = (static_cast<std::size_t>(1) << 40) / sizeof(T);

  platform::MemHandle block_ = nullptr;
  T* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace render
