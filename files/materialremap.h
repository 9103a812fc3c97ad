#pragma once
// Where the materials a drawing file brings end up in the document: entry
// n holds the document index of the file's material n. The old binary and
// ASCII readers fill it as they import materials and map every entity's
// material index through it.

#include <cstdint>
#include <optional>
#include <vector>

struct MaterialRemapTable {
  // The most file materials a table keeps (the work block of the readers).
  static constexpr std::size_t kMaxEntries = 65530;

  std::vector<std::uint16_t> entries;

  void Clear() { entries.clear(); }
  std::size_t Count() const { return entries.size(); }
  // False when the table is full (the material is then not mapped).
  bool Add(std::uint16_t documentIndex) {
    if (entries.size() >= kMaxEntries) return false;
    entries.push_back(documentIndex);
    return true;
  }
  // The document index of file material m, or nothing when the table has
  // no entry for it.
  std::optional<std::uint16_t> Find(std::size_t fileIndex) const {
    if (fileIndex >= entries.size()) return std::nullopt;
    return entries[fileIndex];
  }
};
