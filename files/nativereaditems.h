#pragma once
// Small item readers shared by the native reader's source files: one payload
// of a known shape, and the loop over the items of one section.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <span>
#include <string>

#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "files/nativeread.h"
#include "files/tagstream.h"
#include "platform/memory/memory.h"

namespace nativeitems {

inline bool ReadDouble(TagSource& in, double& out) { return ReadBinDoubles({&out, 1}, in, 1); }

inline bool ReadPoint(TagSource& in, PointRecord& out) {
  double xyz[3];
  if (!ReadBinDoubles(xyz, in, 3)) return false;
  out.x = xyz[0];
  out.y = xyz[1];
  out.z = xyz[2];
  return true;
}

inline bool ReadInt16(TagSource& in, std::int16_t& out) {
  std::uint16_t word = 0;
  if (!ReadBinWord(word, in)) return false;
  out = static_cast<std::int16_t>(word);
  return true;
}

inline bool ReadInt32(TagSource& in, std::int32_t& out) { return ReadBinLongs({&out, 1}, in, 1); }

// A text item's payload: the whole text is consumed, at most keep bytes are
// kept (cut at an embedded zero too). The bytes go straight into out, whose
// room is reused from one text to the next.
inline bool ReadText(TagSource& in, std::string& out, std::size_t keep) {
  std::uint16_t length = 0;
  if (!ReadBinWord(length, in)) return false;
  const std::size_t kept = std::min<std::size_t>(length, keep);
  out.resize(kept);
  if (kept > 0 && !in.ReadExact(out.data(), kept)) return false;
  if (length > kept && !in.Discard(length - kept)) return false;
  out.resize(std::char_traits<char>::length(out.c_str()));
  return true;
}

// A stored double as a record's float: out-of-range values are clamped and a
// value that is no number gives the fallback.
inline float ToFloat(double value, float fallback) {
  if (std::isnan(value)) return fallback;
  if (value > FLT_MAX) return FLT_MAX;
  if (value < -FLT_MAX) return -FLT_MAX;
  return static_cast<float>(value);
}

// Reads the items of a section up to endTag; item(tag) returns 1 when it
// read the item, 0 when that failed and -1 for an item it does not take,
// which is skipped. tag ends at endTag on success. False on a failed tag
// read, a failed item or a failed skip.
template <typename Item>
bool ReadSectionItems(TagSource& in, std::uint16_t& tag, std::uint16_t endTag, Item&& item) {
  for (;;) {
    if (!ReadBinWord(tag, in)) return false;
    if (tag == endTag) return true;
    const int taken = item(tag);
    if (taken == 0) return false;
    if (taken < 0 && !SkipTaggedItem(tag, in)) return false;
  }
}

// The point work block of one read (movable memory, locked while it lives).
class PointWorkBlock {
 public:
  static constexpr std::size_t kPoints = nativeread::kWorkPoints;
  static_assert(kPoints >= static_cast<std::size_t>(kMaxEntityPoints), "the block holds every entity's points");
  bool Allocate() {
    block_ = platform::PinnedBlock<PointRecord>(
        platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, kPoints * sizeof(PointRecord)));
    return static_cast<bool>(block_);
  }
  std::span<PointRecord> span() const { return {block_.data(), block_ ? kPoints : 0}; }

 private:
  platform::PinnedBlock<PointRecord> block_;
};

}  // namespace nativeitems
