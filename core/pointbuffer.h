#pragma once
// The work buffer in which entities are expanded into polylines: one movable
// block of 5000 point records, pinned for the buffer's lifetime.

#include <cstddef>

#include "core/records.h"
#include "platform/memory/memory.h"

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
  PointWorkBuffer(const PointWorkBuffer&) = delete;
  PointWorkBuffer& operator=(const PointWorkBuffer&) = delete;

  bool IsValid() const { return static_cast<bool>(block_); }
  PointRecord* data() const { return block_.data(); }
  PointRecord& operator[](int i) const { return block_.data()[i]; }
  int capacity() const { return block_ ? kCapacity : 0; }

 private:
  platform::PinnedBlock<PointRecord> block_;
};
