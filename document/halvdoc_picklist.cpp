/*
 * Reads and edits a small table that lives in a movable memory block. Each method locks the block
 * through PickListLock for its own duration; those that use the stored count clamp it to
 * 0..kPickListMax, so a bad count cannot lead outside the list. A block that cannot be locked
 * reads as empty and refuses appends.
 */
#include <algorithm>
#include <cstdint>

#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "platform/memory/memory.h"

// ---- The document's pick list: an int32 count, then entries of three int32 ----

namespace {

struct PickListLock {
  explicit PickListLock(platform::MemHandle h) : handle(h), words(h ? static_cast<std::int32_t*>(platform::MemLock(h)) : nullptr) {}
  ~PickListLock() {
    if (words) platform::MemUnlock(handle);
  }
  PickListLock(const PickListLock&) = delete;
  PickListLock& operator=(const PickListLock&) = delete;
  platform::MemHandle handle;
  std::int32_t* words;
};

}  // namespace

std::int32_t CHALVDoc::GetPickListCount() const {
  PickListLock lock(PickListBlock());
  return lock.words ? std::clamp(lock.words[0], 0, kPickListMax) : 0;
}

void CHALVDoc::ClearPickList() {
  PickListLock lock(PickListBlock());
  if (lock.words) lock.words[0] = 0;
}

bool CHALVDoc::GetPickListEntry(std::int32_t n, PickListEntry& out) const {
  PickListLock lock(PickListBlock());
  if (!lock.words || n < 0 || n >= std::clamp(lock.words[0], 0, kPickListMax)) return false;
  // Word 0 holds the count, so entry n starts at word 1 + 3n: entry 2 occupies words 7 to 9.
  const std::int32_t* e = lock.words + 1 + 3 * n;
  out = {e[0], e[1], e[2]};
  return true;
}

int CHALVDoc::AppendPickList(const PickListEntry& entry) {
  PickListLock lock(PickListBlock());
  if (!lock.words) return 0;
  const std::int32_t n = std::clamp(lock.words[0], 0, kPickListMax);
  // A full list keeps what it holds: the sequences that append stop at 60.
  if (n >= kPickListMax) return 0;
  std::int32_t* e = lock.words + 1 + 3 * n;
  e[0] = entry.entity;
  e[1] = entry.pointIndex;
  e[2] = entry.part;
  lock.words[0] = n + 1;
  return 1;
}
