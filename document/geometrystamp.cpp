/*
 * Gives each document address a stamp from one counter that starts at 1 and only rises; a document
 * first seen by a query gets its stamp then, and later queries repeat it.
 */
#include "document/geometrystamp.h"

#include <unordered_map>

namespace {

std::uint64_t NewStamp() {
  static std::uint64_t last = 0;
  return ++last;
}

std::unordered_map<const CHALVDoc*, std::uint64_t>& Stamps() {
  static std::unordered_map<const CHALVDoc*, std::uint64_t> stamps;
  return stamps;
}

}  // namespace

std::uint64_t GeometryStamp(const CHALVDoc& doc) {
  auto [at, added] = Stamps().try_emplace(&doc, 0);
  if (added) at->second = NewStamp();
  return at->second;
}

void NoteGeometryChanged(const CHALVDoc& doc) { Stamps()[&doc] = NewStamp(); }

void ForgetGeometryStamp(const CHALVDoc& doc) { Stamps().erase(&doc); }
