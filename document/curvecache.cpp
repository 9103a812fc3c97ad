/*
 * Remembers the box of an expanded curve per entity, so that a later request with the same
 * defining points gets it without expanding again. Keep stores the defining points and the two box
 * corners as one run in a shared block, and Find returns the box only while the points still match
 * bit for bit. An edited curve therefore misses by itself and needs no invalidation call.
 * CurveExpansionNote takes the points before the expansion and hands them to Keep with the result.
 */
#include "document/curvecache.h"

#include <algorithm>
#include <cstring>

#include "document/extents.h"

namespace {

// Compares bits, not values: 0.0 and -0.0 differ, while a NaN matches its own bit pattern.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

}  // namespace

bool CurveExtentsCache::Keeps(unsigned type) {
  return type == kEntCircleArc || type == kEntEllipse || type == kEntEllipseArc5 || type == kEntEllipseArc;
}

void CurveExtentsCache::Clear() {
  entries_.clear();
  blocks_.clear();
  lastBlockUsed_ = 0;
  keptPoints_ = 0;
}

// A run never spans two blocks, so n must not exceed kBlockPoints; the tail of a block too short
// for it stays unused.
CurveExtentsCache::Xyz* CurveExtentsCache::Reserve(std::size_t n, Entry& entry) {
  if (blocks_.empty() || lastBlockUsed_ + n > kBlockPoints) {
    // The limit counts whole blocks including the one about to be added, and reaching it drops
    // every entry, since entries refer to blocks by index.
    if ((blocks_.size() + 1) * kBlockPoints > kMaxKeptPoints) Clear();
    // Not value-initialised: every record is written before it is read.
    blocks_.push_back(std::unique_ptr<Xyz[]>(new Xyz[kBlockPoints]));
    lastBlockUsed_ = 0;
  }
  entry.block = static_cast<std::int32_t>(blocks_.size() - 1);
  entry.offset = static_cast<std::int32_t>(lastBlockUsed_);
  lastBlockUsed_ += n;
  keptPoints_ += n;
  return blocks_.back().get() + entry.offset;
}

// On a miss min, max and expanded keep their old values.
bool CurveExtentsCache::Find(std::int32_t entity, unsigned type, const PointRecord* defining, int count,
                             PointRecord& min, PointRecord& max, int& expanded) const {
  if (entity < 0 || !defining || static_cast<std::size_t>(entity) >= entries_.size()) return false;
  const Entry& e = entries_[static_cast<std::size_t>(entity)];
  if (e.block < 0 || e.type != type || e.defining != count) return false;
  const Xyz* kept = blocks_[static_cast<std::size_t>(e.block)].get() + e.offset;
  for (int i = 0; i < count; ++i) {
    if (!SameBits(kept[i].x, defining[i].x) || !SameBits(kept[i].y, defining[i].y) ||
        !SameBits(kept[i].z, defining[i].z))
      return false;
  }
  // With count 3 the points lie at 0 to 2, the minimum at 3 and the maximum at 4.
  const Xyz& lo = kept[count];
  const Xyz& hi = kept[count + 1];
  min = PointRecord{lo.x, lo.y, lo.z, 0.0, 0};
  max = PointRecord{hi.x, hi.y, hi.z, 0.0, 0};
  expanded = e.expanded;
  ++found_;
  return true;
}

void CurveExtentsCache::Keep(std::int32_t entity, unsigned type, const PointRecord* defining, int count,
                             const PointRecord& min, const PointRecord& max, int expanded) {
  if (!Keeps(type) || entity < 0 || !defining || count < 0 || count > kMaxDefiningPoints) return;
  Entry entry;
  Xyz* room = Reserve(static_cast<std::size_t>(count) + 2, entry);
  // Reserve may have dropped everything kept: the entries grow afterwards.
  const auto index = static_cast<std::size_t>(entity);
  if (index >= entries_.size()) entries_.resize(index + 1);
  for (int i = 0; i < count; ++i) room[i] = {defining[i].x, defining[i].y, defining[i].z};
  room[count] = {min.x, min.y, min.z};
  room[count + 1] = {max.x, max.y, max.z};
  entry.expanded = expanded;
  entry.defining = static_cast<std::uint8_t>(count);
  entry.type = static_cast<std::uint8_t>(type);
  // Replaces an earlier entry of this entity; its old run stays in the block until Clear.
  entries_[index] = entry;
  ++kept_;
}

CurveExpansionNote::CurveExpansionNote(CurveExtentsCache& cache, std::int32_t entity, unsigned type,
                                       const PointRecord* defining, int count)
    : cache_(cache), entity_(entity), type_(type), count_(count),
      keeps_(CurveExtentsCache::Keeps(type) && defining && count >= 0 &&
             count <= CurveExtentsCache::kMaxDefiningPoints) {
  // Copied now, so the key holds even if the caller's array is overwritten during the expansion.
  if (keeps_) std::copy(defining, defining + count, defining_);
}

void CurveExpansionNote::Keep(const PointRecord& min, const PointRecord& max, int expanded) {
  if (keeps_) cache_.Keep(entity_, type_, defining_, count_, min, max, expanded);
}

void CurveExpansionNote::KeepBoxOf(const PointRecord* expanded, int count) {
  if (!keeps_ || !expanded) return;
  const Extents box = ExtentsOf(expanded, count);
  cache_.Keep(entity_, type_, defining_, count_, box.min, box.max, count);
}
