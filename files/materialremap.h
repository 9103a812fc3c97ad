#pragma once
// The material remap table of the text and older binary drawing readers:
// entry n holds the document index of the file's material n. The readers
// fill it as they import materials and map every entity's material index
// through it.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

class MaterialRemapTable {
 public:
  // The most file materials a table keeps (the readers' work block).
  static constexpr std::size_t kMaxEntries = 65530;

  void Clear() { m_entries.clear(); }
  std::size_t Count() const { return m_entries.size(); }
  // Appends the next file material's document index; false when the table
  // is full (the material is then not mapped).
  bool Add(std::uint16_t documentIndex) {
    if (m_entries.size() >= kMaxEntries) return false;
    m_entries.push_back(documentIndex);
    return true;
  }
  // Sets the entry of file material fileIndex, growing the table; false
  // when the index lies beyond what the table keeps.
  bool Set(std::size_t fileIndex, std::uint16_t documentIndex) {
    if (fileIndex >= kMaxEntries) return false;
    if (fileIndex >= m_entries.size()) m_entries.resize(fileIndex + 1, 0);
    m_entries[fileIndex] = documentIndex;
    return true;
  }
  // The document index of file material fileIndex, or nothing when the
  // table has no entry for it.
  std::optional<std::uint16_t> Find(std::size_t fileIndex) const {
    if (fileIndex >= m_entries.size()) return std::nullopt;
    return m_entries[fileIndex];
  }
  // The document index of file material fileIndex; 0, the document's
  // first material, for any index the table does not hold.
  std::uint16_t Map(long long fileIndex) const {
    return fileIndex >= 0 ? Find(static_cast<std::size_t>(fileIndex)).value_or(0) : 0;
  }

 private:
  std::vector<std::uint16_t> m_entries;
};
