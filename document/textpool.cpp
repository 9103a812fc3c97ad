/*
 * Keeps short strings in one byte pool and finds them through a table from id to pool offset.
 * Nothing can be stored until Create has made both blocks. A store takes a free id, appends the
 * length byte and characters after the last used byte, and only then writes the offset, so a
 * refusal leaves the id free. Reads go from id to offset and check the string against the block
 * before copying. A delete moves later bytes down and lowers their offsets, so callers should hold
 * on to ids, not offsets. Growth can move a block, so addresses are taken after it.
 */
#include "document/textpool.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "document/blocktable.h"

using platform::MemHandle;
using platform::MemLockGuard;

// The status word is held by reference, so the owner's word has to outlive the pool.
TextPool::TextPool(std::uint16_t& status) : status_(status) {}

TextPool::~TextPool() { Free(); }

namespace {

// A block's address for one read: the pinned one, or a lock held for the read.
template <typename T>
class ReadAccess {
 public:
  ReadAccess(MemHandle h, T* pinned) : lock_(pinned ? nullptr : h), data_(pinned ? pinned : lock_.get()) {}
  T& operator[](std::size_t i) const { return data_[i]; }
  T* get() const { return data_; }

 private:
  // Must stay declared before data_: members are initialised in declaration order, and data_ takes
  // its address from this lock when nothing is pinned.
  MemLockGuard<T> lock_;
  T* data_;
};

}  // namespace

// Only the outermost pin locks the blocks; a nested one just counts. Without blocks nothing is
// counted, and the matching Unpin then returns at once.
void TextPool::Pin() const {
  if (Pinned()) {
    pins_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  if (!Exists()) return;
  pinnedOffsets_ = static_cast<std::int32_t*>(platform::MemLock(offsets_.get()));
  pinnedPool_ = static_cast<unsigned char*>(platform::MemLock(pool_.get()));
  pins_.store(1, std::memory_order_relaxed);
}

void TextPool::Unpin() const {
  // fetch_sub returns the count before the subtraction, so 1 means the last pin has just gone and
  // the two locks have to be given back.
  if (!Pinned() || pins_.fetch_sub(1, std::memory_order_relaxed) != 1) return;
  platform::MemUnlock(offsets_.get());
  platform::MemUnlock(pool_.get());
  pinnedOffsets_ = nullptr;
  pinnedPool_ = nullptr;
}

void TextPool::RefreshPins() {
  if (!Pinned()) return;
  // Locking again yields the block's present address, and the unlock that follows removes only
  // this extra lock. The lock taken by Pin stays, so the lock count ends as it began.
  pinnedOffsets_ = static_cast<std::int32_t*>(platform::MemLock(offsets_.get()));
  platform::MemUnlock(offsets_.get());
  pinnedPool_ = static_cast<unsigned char*>(platform::MemLock(pool_.get()));
  platform::MemUnlock(pool_.get());
}

// Zeroed blocks make every id free from the start, since offset 0 means free. If only one block
// could be made, Free drops it again, so the pool never exists by half. The status word is not
// touched.
bool TextPool::Create() {
  Free();
  const unsigned flags = platform::kMemMoveable | platform::kMemZeroInit | platform::kMemFreshPages;
  offsets_.reset(platform::MemAlloc(flags, sizeof(std::int32_t) * static_cast<std::size_t>(kInitialIds)));
  pool_.reset(platform::MemAlloc(flags, static_cast<std::size_t>(kInitialPoolBytes)));
  if (!offsets_ || !pool_) {
    Free();
    return false;
  }
  idCapacity_ = kInitialIds;
  poolCapacity_ = kInitialPoolBytes;
  lastUsed_ = kInitialLastUsed;
  freeHint_ = 1;
  return true;
}

void TextPool::Free() {
  // A pin does not outlive its blocks: later reads lock as usual.
  if (Pinned()) {
    platform::MemUnlock(offsets_.get());
    platform::MemUnlock(pool_.get());
  }
  // With the count at zero, an Unpin that arrives after the blocks are gone finds no pin and does
  // nothing.
  pins_.store(0, std::memory_order_relaxed);
  pinnedOffsets_ = nullptr;
  pinnedPool_ = nullptr;
  offsets_.reset();
  pool_.reset();
  idCapacity_ = 0;
  poolCapacity_ = 0;
  lastUsed_ = 0;
  freeHint_ = 1;
}

std::int32_t TextPool::GetStringOffset(std::int32_t id) const {
  // Id 0 is reserved and a freed pool has capacity 0, so both read as having no string.
  if (!offsets_ || id < 1 || id >= idCapacity_) return 0;
  const ReadAccess<std::int32_t> offsets(offsets_.get(), pinnedOffsets_);
  return offsets[static_cast<std::size_t>(id)];
}

// ---- Ids ---------------------------------------------------------------------

bool TextPool::GrowIdTable() {
  // Grows by half: 1024 ids become 1536, then 2304, cut off at kMaxIds.
  const std::int32_t newCapacity = std::min(idCapacity_ + std::max(idCapacity_ / 2, kIdGrowth), kMaxIds);
  MemHandle h = platform::MemReAllocWithRetry(offsets_.get(), sizeof(std::int32_t) * static_cast<std::size_t>(newCapacity), platform::kMemMoveable);
  if (!h) {
    status_ |= kStoreOutOfMemory;
    return false;
  }
  RefreshPins();
  MemLockGuard<std::int32_t> offsets(offsets_.get());
  // The resize does not ask for zeroed memory, and a nonzero leftover would look like a taken id.
  std::fill(offsets.get() + idCapacity_, offsets.get() + newCapacity, 0);
  idCapacity_ = newCapacity;
  return true;
}

// Only finds an id and does not reserve it: until PutString gives it an offset, the next call
// returns the same one. The scan's lock ends with its block, before the table may be resized.
void TextPool::FindFreeStringId(std::int32_t& id) {
  id = 0;
  if (!Exists()) return;
  {
    MemLockGuard<std::int32_t> offsets(offsets_.get());
    for (std::int32_t i = std::max(freeHint_, 1); i < idCapacity_; ++i) {
      if (offsets[static_cast<std::size_t>(i)] == 0) {
        freeHint_ = i;
        id = i;
        return;
      }
    }
  }
  // No id below the capacity is free, so the next scan starts at the first id that growth would
  // add.
  freeHint_ = idCapacity_;
  if (status_ != 0) return;
  if (idCapacity_ >= kMaxIds) {
    status_ |= kStoreNoStringIds;
    return;
  }
  const std::int32_t firstNew = idCapacity_;
  if (GrowIdTable()) id = firstNew;
}

// ---- Storing -----------------------------------------------------------------

bool TextPool::EnsureRoom(std::int32_t offset, std::size_t n) {
  // Computed in 64 bits and compared strictly, so the string's last byte stays below the capacity.
  // With capacity 20480, offset 20400 and 100 characters, the last byte would be 20500: the least
  // size is 20740, half again is 30720, and the larger wins, giving a recorded capacity of 30719.
  const std::int64_t lastByte = static_cast<std::int64_t>(offset) + static_cast<std::int64_t>(n);
  if (lastByte < poolCapacity_) return true;
  if (status_ != 0) return false;
  // The pool is full when even the least growth (the string and the slack)
  // passes the limit; below it, it grows by half its size up to the limit.
  const std::int64_t leastSize = static_cast<std::int64_t>(poolCapacity_) + static_cast<std::int64_t>(n) + kPoolGrowthSlack;
  if (leastSize > kMaxPoolBytes) {
    status_ |= kStorePoolFull;
    return false;
  }
  const std::int64_t newSize =
      std::min<std::int64_t>(std::max<std::int64_t>(leastSize, poolCapacity_ + poolCapacity_ / 2), kMaxPoolBytes);
  if (!platform::MemReAllocWithRetry(pool_.get(), static_cast<std::size_t>(newSize), platform::kMemMoveable | platform::kMemZeroInit)) {
    status_ |= kStoreOutOfMemory;
    return false;
  }
  RefreshPins();
  // The recorded capacity stays one byte below the block's size.
  poolCapacity_ = static_cast<std::int32_t>(newSize - 1);
  return lastByte < poolCapacity_;
}

// The text is read after the pool may have moved, so it must not be a view into the pool itself.
// The length check keeps the size within its single byte.
int TextPool::WritePoolString(std::int32_t offset, std::string_view text) {
  if (!Exists() || offset < 1 || offset > poolCapacity_ || text.size() > kMaxLength) return 0;
  if (!EnsureRoom(offset, text.size())) return 0;
  MemLockGuard<unsigned char> pool(pool_.get());
  pool[static_cast<std::size_t>(offset)] = static_cast<unsigned char>(text.size());
  std::memcpy(pool.get() + offset + 1, text.data(), text.size());
  return 1;
}

int TextPool::PutString(std::string_view text, std::int32_t id) {
  if (!Exists() || id < 1 || id >= idCapacity_ || text.size() > kMaxLength) return 0;
  // The pool starts with lastUsed_ at 1, so the first string lands at offset 2. Storing "abc"
  // fills bytes 2 to 5 and leaves lastUsed_ at 5.
  const std::int32_t offset = lastUsed_ + 1;
  if (!WritePoolString(offset, text)) return 0;
  {
    MemLockGuard<std::int32_t> offsets(offsets_.get());
    offsets[static_cast<std::size_t>(id)] = offset;
  }
  lastUsed_ += static_cast<std::int32_t>(text.size()) + 1;
  return 1;
}

std::int32_t TextPool::AddString(std::string_view text) {
  if (text.size() > kMaxLength) return 0;
  std::int32_t id = 0;
  FindFreeStringId(id);
  if (id == 0 || !PutString(text, id)) return 0;
  return id;
}

// ---- Reading -----------------------------------------------------------------

bool TextPool::LocateString(std::int32_t offset, std::size_t& length) const {
  // The limit is the block's real size, not the recorded capacity or the last used byte. The
  // length byte is read only once its offset is known to lie inside.
  const std::size_t size = platform::MemSize(pool_.get());
  if (offset < 1 || static_cast<std::size_t>(offset) >= size) return false;
  const ReadAccess<unsigned char> pool(pool_.get(), pinnedPool_);
  length = pool[static_cast<std::size_t>(offset)];
  return static_cast<std::size_t>(offset) + 1 + length <= size;
}

// An empty string also returns 0 but does write the NUL, unlike an offset that holds no string.
int TextPool::CopyString(std::int32_t offset, char* buffer, int maxLength) const {
  std::size_t length = 0;
  if (!LocateString(offset, length)) return 0;
  if (maxLength > 0) length = std::min(length, static_cast<std::size_t>(maxLength));
  const ReadAccess<unsigned char> pool(pool_.get(), pinnedPool_);
  std::memcpy(buffer, pool.get() + offset + 1, length);
  buffer[length] = '\0';
  return static_cast<int>(length);
}

// Pass an empty s to get exactly the stored text. With "hello" stored, "ab" becomes "abhello" and
// "goodbye" becomes "helloye".
int TextPool::CopyStringToCString(std::int32_t offset, std::string& s) const {
  std::size_t length = 0;
  if (!LocateString(offset, length)) return 0;
  const ReadAccess<unsigned char> pool(pool_.get(), pinnedPool_);
  const char* chars = reinterpret_cast<const char*>(pool.get() + offset + 1);
  if (s.size() < length)
    s.append(chars, length);
  else
    s.replace(0, length, chars, length);
  return static_cast<int>(length);
}

int TextPool::GetStringChars(char* buffer, std::int32_t id, int maxLength) const {
  const std::int32_t offset = GetStringOffset(id);
  return offset ? CopyString(offset, buffer, maxLength) : 0;
}

int TextPool::GetStringCString(std::string& s, std::int32_t id) const {
  const std::int32_t offset = GetStringOffset(id);
  return offset ? CopyStringToCString(offset, s) : 0;
}

int TextPool::ReadPoolString(std::int32_t offset, char* buffer, int maxLength) const {
  return CopyString(offset, buffer, maxLength);
}

int TextPool::ReadPoolStringToCString(std::int32_t offset, std::string& s) const {
  return CopyStringToCString(offset, s);
}

// ---- Deleting ----------------------------------------------------------------

std::int32_t TextPool::DeletableGap(std::int32_t id, std::int32_t& offset) const {
  // An empty string counts as not deletable, so its id stays taken until RemoveAllStrings or a new
  // string for it.
  offset = GetStringOffset(id);
  if (offset == 0) return 0;
  std::size_t length = 0;
  if (!LocateString(offset, length) || length == 0) return 0;
  const std::int32_t gap = static_cast<std::int32_t>(length) + 1;
  // Only a string inside the used bytes can be cut out without damage.
  if (offset + gap - 1 > lastUsed_) return 0;
  return gap;
}

bool TextPool::IsDeletable(std::int32_t id) const {
  std::int32_t offset = 0;
  return DeletableGap(id, offset) != 0;
}

int TextPool::DeleteString(std::int32_t id) {
  std::int32_t offset = 0;
  const std::int32_t gap = DeletableGap(id, offset);
  if (gap == 0) return 0;
  {
    MemLockGuard<unsigned char> pool(pool_.get());
    // With "abc" at 2 to 5 and "de" at 6 to 8, deleting "abc" gives gap 4 and tail 3: bytes 6 to 8
    // move to 2, lastUsed_ becomes 4 and the offset of "de" drops from 6 to 2. The ranges may
    // overlap, hence memmove.
    const std::size_t tail = static_cast<std::size_t>(lastUsed_ - (offset + gap) + 1);
    std::memmove(pool.get() + offset, pool.get() + offset + gap, tail);
  }
  lastUsed_ -= gap;
  {
    MemLockGuard<std::int32_t> offsets(offsets_.get());
    for (std::int32_t i = 1; i < idCapacity_; ++i) {
      std::int32_t& o = offsets[static_cast<std::size_t>(i)];
      if (o > offset) o -= gap;
    }
    offsets[static_cast<std::size_t>(id)] = 0;
  }
  freeHint_ = std::min(freeHint_, id);
  return 1;
}

bool TextPool::PlanCuts(const std::vector<std::int32_t>& ids, std::vector<Cut>& cuts,
                        std::vector<bool>& cutIds) const {
  cuts.clear();
  cutIds.assign(static_cast<std::size_t>(std::max(idCapacity_, 0)), false);
  for (std::int32_t id : ids) {
    std::int32_t offset = 0;
    const std::int32_t gap = DeletableGap(id, offset);
    // A repeated id: the first delete freed it.
    if (gap == 0 || cutIds[static_cast<std::size_t>(id)]) continue;
    // A nonzero gap proves the id is in range, which is why the gap is tested before this vector
    // is indexed.
    cutIds[static_cast<std::size_t>(id)] = true;
    cuts.push_back(Cut{offset, gap, id});
  }
  // Once sorted, an overlap shows up between neighbours. Two ids with the same offset count as
  // overlapping too.
  std::sort(cuts.begin(), cuts.end(), [](const Cut& a, const Cut& b) { return a.offset < b.offset; });
  for (std::size_t k = 1; k < cuts.size(); ++k)
    if (cuts[k - 1].offset + cuts[k - 1].gap > cuts[k].offset) return false;
  // Every id kept must point outside the strings removed.
  MemLockGuard<std::int32_t> offsets(offsets_.get());
  for (std::int32_t i = 1; i < idCapacity_; ++i) {
    const std::int32_t o = offsets[static_cast<std::size_t>(i)];
    if (o == 0 || cutIds[static_cast<std::size_t>(i)]) continue;
    // Finds the first cut starting beyond o; the one before it is the only cut that could contain
    // o, as the cuts no longer overlap.
    auto after = std::upper_bound(cuts.begin(), cuts.end(), o, [](std::int32_t v, const Cut& c) { return v < c.offset; });
    if (after != cuts.begin() && o < std::prev(after)->offset + std::prev(after)->gap) return false;
  }
  return true;
}

std::int32_t TextPool::DeleteStrings(const std::vector<std::int32_t>& ids) {
  if (!Exists() || ids.empty()) return 0;
  std::vector<Cut> cuts;
  std::vector<bool> cutIds;
  if (!PlanCuts(ids, cuts, cutIds)) {
    // Strings that share bytes: one at a time, as each delete sees the last.
    std::int32_t removed = 0;
    for (std::int32_t id : ids) removed += DeleteString(id);
    return removed;
  }
  // All ids were free, empty or out of range; front() below needs at least one cut.
  if (cuts.empty()) return 0;
  // The bytes between the cuts, moved down in one sweep.
  std::int32_t to = cuts.front().offset;
  {
    MemLockGuard<unsigned char> pool(pool_.get());
    // Going upwards, the target never passes the source, so no unmoved byte is overwritten. With
    // strings at 2 to 5, 6 to 8 and 9 to 12, cutting the first and third moves 6 to 8 down to 2,
    // then moves nothing, and lastUsed_ ends at 4.
    for (std::size_t k = 0; k < cuts.size(); ++k) {
      const std::int32_t from = cuts[k].offset + cuts[k].gap;
      const std::int32_t end = k + 1 < cuts.size() ? cuts[k + 1].offset : lastUsed_ + 1;
      std::memmove(pool.get() + to, pool.get() + from, static_cast<std::size_t>(end - from));
      to += end - from;
    }
  }
  lastUsed_ = to - 1;
  // Each kept offset moves down by the cuts before it.
  std::vector<std::int32_t> removedBefore(cuts.size() + 1, 0);
  // Running totals: gaps of 4 and 4 give 0, 4, 8. The kept string at offset 6 has one cut before
  // it, so it drops by 4 to offset 2.
  for (std::size_t k = 0; k < cuts.size(); ++k) removedBefore[k + 1] = removedBefore[k] + cuts[k].gap;
  std::int32_t lowestId = idCapacity_;
  {
    MemLockGuard<std::int32_t> offsets(offsets_.get());
    for (std::int32_t i = 1; i < idCapacity_; ++i) {
      std::int32_t& o = offsets[static_cast<std::size_t>(i)];
      if (cutIds[static_cast<std::size_t>(i)]) {
        o = 0;
        lowestId = std::min(lowestId, i);
        continue;
      }
      if (o == 0) continue;
      const auto before = std::lower_bound(cuts.begin(), cuts.end(), o, [](const Cut& c, std::int32_t v) { return c.offset < v; });
      o -= removedBefore[static_cast<std::size_t>(before - cuts.begin())];
    }
  }
  freeHint_ = std::min(freeHint_, lowestId);
  return static_cast<std::int32_t>(cuts.size());
}

// The pool's bytes and the status word stay as they are; only the offsets and the used mark are
// reset, so later strings overwrite the old ones.
void TextPool::RemoveAllStrings() {
  if (!Exists()) return;
  MemLockGuard<std::int32_t> offsets(offsets_.get());
  std::fill(offsets.get(), offsets.get() + idCapacity_, 0);
  lastUsed_ = kInitialLastUsed;
  freeHint_ = 1;
}

// The locks held by a pin are part of this sum, so it is zero only while the pool is not pinned.
unsigned TextPool::OutstandingLocks() const {
  return platform::MemLockCount(offsets_.get()) + platform::MemLockCount(pool_.get());
}
