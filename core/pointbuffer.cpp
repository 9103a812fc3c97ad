/*
 * Builds the work buffer, zero-filling its block only for kZeroed.
 */
#include "core/pointbuffer.h"

PointWorkBuffer::PointWorkBuffer(Fill fill)
    : block_(platform::MemAllocWithRetry(
          platform::kMemMoveable | (fill == Fill::kZeroed ? platform::kMemZeroInit : 0u), kBytes)) {}
