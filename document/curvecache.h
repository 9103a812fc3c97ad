#pragma once
// The extents boxes of a drawing's circles, arcs and ellipses as this
// program expanded them, kept by entity with the defining points they came
// from, so that the pick index and a rewrite of an entity's extents take a
// curve's box without expanding it again (a sine and cosine a point). A box
// is given back only while the entity's defining points are those, bit for
// bit: an edit, an undo or a move changes them, and the next expansion's
// box takes the old one's place. Boxes read from a file are never kept:
// only expansions made here, at the extents' density.
//
// Memory: at most kMaxKeptPoints records of 24 bytes (the defining points
// and the box corners; 24 MiB) in blocks of kBlockPoints, and 16 bytes an
// entity up to the highest one kept; when the records would pass that,
// everything kept is dropped and keeping begins again.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/records.h"

class CurveExtentsCache {
 public:
  static constexpr std::size_t kBlockPoints = std::size_t{1} << 16;
  static constexpr std::size_t kMaxKeptPoints = std::size_t{1} << 20;
  // Most defining points of a kept curve (an ellipse's seven).
  static constexpr int kMaxDefiningPoints = 7;

  // Whether boxes of the entity type are kept.
  static bool Keeps(unsigned type);

  // The box (min, max) of the expansion of entity `entity` from the count
  // defining points, and the number of points the expansion gave, when
  // kept.
  bool Find(std::int32_t entity, unsigned type, const PointRecord* defining, int count, PointRecord& min,
            PointRecord& max, int& expanded) const;
  // Keeps the box of the expansion (of `expanded` points) of the defining
  // points; other types and a negative entity are not kept.
  void Keep(std::int32_t entity, unsigned type, const PointRecord* defining, int count, const PointRecord& min,
            const PointRecord& max, int expanded);
  void Clear();

  std::size_t KeptPoints() const { return keptPoints_; }
  // Boxes kept and found, since the start.
  std::uint64_t KeptCount() const { return kept_; }
  std::uint64_t FoundCount() const { return found_; }

 private:
  struct Xyz {
    double x, y, z;
  };
  struct Entry {
    std::int32_t block = -1;  // none kept
    std::int32_t offset = 0;
    std::int32_t expanded = 0;
    std::uint8_t defining = 0;
    std::uint8_t type = 0;
  };
  // Room for n records in the last block (a new block when it has none).
  Xyz* Reserve(std::size_t n, Entry& entry);

  std::vector<Entry> entries_;
  std::vector<std::unique_ptr<Xyz[]>> blocks_;
  std::size_t lastBlockUsed_ = 0;
  std::size_t keptPoints_ = 0;
  std::uint64_t kept_ = 0;
  mutable std::uint64_t found_ = 0;
};

// Notes a curve's defining points before they are expanded in place, and
// keeps the box of what they expanded to afterwards (nothing for the types
// that are not kept).
class CurveExpansionNote {
 public:
  CurveExpansionNote(CurveExtentsCache& cache, std::int32_t entity, unsigned type, const PointRecord* defining,
                     int count);
  void Keep(const PointRecord& min, const PointRecord& max, int expanded);
  // The same with the box of the expanded points.
  void KeepBoxOf(const PointRecord* expanded, int count);

 private:
  CurveExtentsCache& cache_;
  std::int32_t entity_;
  unsigned type_;
  int count_;
  bool keeps_;
  PointRecord defining_[CurveExtentsCache::kMaxDefiningPoints];
};
