#pragma once
// The material remap table of the text and older binary drawing readers:
// for each material a file brings (in file order), the index the material
// has in the document it is read into. An index the table does not hold
// maps to 0, the document's first material.

#include <cstddef>
#include <cstdint>
#include <vector>

class MaterialRemapTable {
 public:
  void Clear() { m_entries.clear(); }
  std::size_t Count() const { return m_entries.size(); }
  // Sets the entry of file material fileIndex, growing the table.
  void Set(std::size_t fileIndex, std::uint16_t documentIndex) {
    if (fileIndex >= m_entries.size()) m_entries.resize(fileIndex + 1, 0);
    m_entries[fileIndex] = documentIndex;
  }
  // The document index of file material fileIndex; 0 for any other index.
  std::uint16_t Map(long long fileIndex) const {
    return fileIndex >= 0 && static_cast<std::size_t>(fileIndex) < m_entries.size()
               ? m_entries[static_cast<std::size_t>(fileIndex)]
               : 0;
  }

 private:
  std::vector<std::uint16_t> m_entries;
};
