#pragma once
// The work buffer in which entities are expanded into polylines: one movable
// block of 5000 point records, pinned for the buffer's lifetime.

#include <cstddef>

#include "core/records.h"
#include "platform/memory.h"

class PointWorkBuffer {
 public:
  static constexpr int kCapacity = 5000;
  static constexpr std::size_t kBytes = kCapacity * sizeof(PointRecord);  // 165000

  // What the block holds when it is made.
  enum class Fill { kZeroed, kUnfilled };

  // Allocates the block (compacting and retrying once on failure) and locks
  // it. IsValid() tells whether that worked. kUnfilled skips the zero-fill
  // of all 165 KB, for callers that write every record before reading it.
  explicit PointWorkBuffer(Fill fill = Fill::kZeroed);
  ~PointWorkBuffer();
  PointWorkBuffer(const PointWorkBuffer&) = delete;
  PointWorkBuffer& operator=(const PointWorkBuffer&) = delete;

  bool IsValid() const { return points_ != nullptr; }
  PointRecord* data() const { return points_; }
  PointRecord& operator[](int i) const { return points_[i]; }
  int capacity() const { return points_ ? kCapacity : 0; }

 private:
  platform::MemHandle handle_ = nullptr;
  PointRecord* points_ = nullptr;
};
