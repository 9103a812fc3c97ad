#pragma once
// The texts of entities, kept apart from their fixed-size records: an offset
// table indexed by string id and one growing pool of length-prefixed strings,
// both in movable memory blocks that are locked only for one access.
//
// A string is one length byte followed by its characters (no NUL), so it
// holds at most 255 characters. Id 0 is never used; an offset of 0 marks a
// free id. Strings are appended after the last used byte; replacing an id's
// string leaves the old bytes behind unreferenced (only DeleteString closes
// the gap), so the pool only grows until it is emptied or freed.
//
// Growth failures set bits in the owner's store status word (0x08 no string
// id left, 0x10 pool limit, 0x01 out of memory); while that word is non-zero
// every operation that needs more room refuses. A refused operation changes
// neither the offset table nor the pool.
//
// Modified flag: the owner marks its drawing modified when AddString returns
// an id and when DeleteString returns 1; the other operations leave it alone.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory/memory.h"

class TextPool {
 public:
  static constexpr std::int32_t kInitialIds = 1024;
  static constexpr std::int32_t kInitialPoolBytes = 20480;
  static constexpr std::int32_t kInitialLastUsed = 1;
  static constexpr std::int32_t kMaxIds = 0x400000;
  static constexpr std::int32_t kMaxPoolBytes = 0xFFFFFF;
  // Growth: a full table or pool grows by half its size (at least by these),
  // so filling either to its limit copies it a few dozen times, not once per
  // few stores.
  static constexpr std::int32_t kIdGrowth = 10;
  static constexpr std::int32_t kPoolGrowthSlack = 160;
  static constexpr std::size_t kMaxLength = 255;

  // status: the owner's store status word, read and set by this pool.
  explicit TextPool(std::uint16_t& status);
  ~TextPool();
  TextPool(const TextPool&) = delete;
  TextPool& operator=(const TextPool&) = delete;

  // Makes both blocks: 1024 free ids, a 20480-byte pool with 1 byte in use.
  // Any previous blocks are freed first. False (and no pool) on failure.
  bool Create();
  // Frees both blocks; the capacities become 0.
  void Free();
  bool Exists() const { return offsets_ && pool_; }

  // Pinning for a pass that reads many strings (a save, a picture): both
  // blocks stay locked once and the reads take no lock pair each; writes
  // lock as before and a resize moves the pins along. Pins nest; a pass on
  // a worker may read while the owner's thread pins again inside the pin.
  void Pin() const;
  void Unpin() const;
  bool Pinned() const { return pins_.load(std::memory_order_relaxed) > 0; }

  std::int32_t GetIdCapacity() const { return idCapacity_; }
  std::int32_t GetPoolCapacity() const { return poolCapacity_; }
  std::int32_t GetLastUsedByte() const { return lastUsed_; }
  // Pool offset of the id's string; 0 for a free id or an id out of range.
  std::int32_t GetStringOffset(std::int32_t id) const;

  // Stores the text under the first free id: the id, or 0 when it could not
  // be stored (the id then stays free).
  std::int32_t AddString(std::string_view text);
  // Appends the text to the pool and points the id at it: 1, or 0 when
  // refused (id outside 1 .. capacity - 1, text over 255 characters, no room).
  int PutString(std::string_view text, std::int32_t id);
  // The first free id, growing the offset table by 10 ids when none is free;
  // 0 when none could be had.
  void FindFreeStringId(std::int32_t& id);

  // Copies the id's string into buffer, at most maxLength characters when
  // maxLength > 0, else all of it, and ends it with a NUL (the buffer needs
  // room for min(maxLength, 255) + 1 bytes). The number of characters
  // copied; 0 with the buffer untouched for an id without a string.
  int GetStringChars(char* buffer, std::int32_t id, int maxLength) const;
  // The string's length; s untouched and 0 for an id without a string. A
  // shorter s gets the characters appended; otherwise its first characters
  // are overwritten and its length kept.
  int GetStringCString(std::string& s, std::int32_t id) const;
  // The same two reads by pool offset. An offset outside the pool, or a
  // string that would run past its end, reads as no string.
  int ReadPoolString(std::int32_t offset, char* buffer, int maxLength) const;
  int ReadPoolStringToCString(std::int32_t offset, std::string& s) const;
  // Writes the length byte and the characters at the offset (1 .. the pool
  // capacity), growing the pool first when they would reach its capacity.
  // 1, or 0 when refused. Does not move the last used byte.
  int WritePoolString(std::int32_t offset, std::string_view text);

  // Removes the id's string, closing the gap in the pool, and frees the id:
  // 1, or 0 (nothing changed) for an id out of range, a free id or an id
  // whose string is empty.
  int DeleteString(std::int32_t id);
  // The same as DeleteString on each id in turn, with one compaction of the
  // pool and one pass over the offsets: the number of strings removed.
  // (The bytes past the last used byte are left unspecified.)
  std::int32_t DeleteStrings(const std::vector<std::int32_t>& ids);
  // Whether DeleteString would remove the id's string.
  bool IsDeletable(std::int32_t id) const;
  // Frees every id and empties the pool (capacities are kept).
  void RemoveAllStrings();

  // Locks still held on the two blocks (0 between calls).
  unsigned OutstandingLocks() const;

 private:
  // Grows the pool so that a string of n characters at offset fits.
  bool EnsureRoom(std::int32_t offset, std::size_t n);
  bool GrowIdTable();
  // A string that DeleteStrings cuts out: its pool bytes and its id.
  struct Cut {
    std::int32_t offset;
    std::int32_t gap;
    std::int32_t id;
  };
  // The strings of the ids that DeleteString would remove, by offset; false
  // when one delete at a time would not give the same pool (strings sharing
  // bytes, or an offset inside a removed string).
  bool PlanCuts(const std::vector<std::int32_t>& ids, std::vector<Cut>& cuts, std::vector<bool>& cutIds) const;
  // The string's bytes (length byte included) that DeleteString would cut
  // out at offset; 0 when it would leave the id alone.
  std::int32_t DeletableGap(std::int32_t id, std::int32_t& offset) const;
  // Length and characters of the string at offset, within the block; false
  // when the offset or the string's end lies outside it.
  bool LocateString(std::int32_t offset, std::size_t& length) const;
  int CopyString(std::int32_t offset, char* buffer, int maxLength) const;
  int CopyStringToCString(std::int32_t offset, std::string& s) const;

  // Takes the blocks' addresses again after a resize while pinned.
  void RefreshPins();

  std::uint16_t& status_;
  platform::MemBlockOwner offsets_;  // int32 per id
  platform::MemBlockOwner pool_;     // length byte + characters per string
  mutable std::atomic<int> pins_{0};
  mutable std::int32_t* pinnedOffsets_ = nullptr;
  mutable unsigned char* pinnedPool_ = nullptr;
  std::int32_t idCapacity_ = 0;
  std::int32_t poolCapacity_ = 0;
  std::int32_t lastUsed_ = 0;
  // Every id below this one is taken; the free-id scan starts here.
  std::int32_t freeHint_ = 1;
};
