#include "core/pointbuffer.h"

PointWorkBuffer::PointWorkBuffer(Fill fill)
    : handle_(platform::MemAllocWithRetry(
          platform::kMemMoveable | (fill == Fill::kZeroed ? platform::kMemZeroInit : 0u), kBytes)) {
  if (handle_) points_ = static_cast<PointRecord*>(platform::MemLock(handle_));
}

PointWorkBuffer::~PointWorkBuffer() {
  if (!handle_) return;
  if (points_) platform::MemUnlock(handle_);
  platform::MemFree(handle_);
}
