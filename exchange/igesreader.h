#pragma once
// An IGES file (fixed 80-column form) read from its bytes: the Global
// section's delimiters, the directory entries and each entry's parameters
// (numbers, with E or D exponents, and Hollerith strings). Lines end in LF
// or CR LF. Everything a count or pointer claims is checked against the
// entry and the file: a parameter pointer outside the Parameter Data
// section, a line that names another entry, a string longer than its
// entry, a character no parameter takes, or a number beyond a double end
// the reading with the file's line of the fault. Headless; the import and
// the fuzz target share it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct IgesParameter {
  double value = 0.0;
  std::int32_t string = -1;  // index into strings, -1 for a number
  bool empty = false;        // nothing between the delimiters (a default)
};

struct IgesEntry {
  // The directory fields 1-20 (field[0] the type); those no conversion
  // reads (3, 4, 6, 8, 11, 12 and 16-19) are left 0.
  int field[20] = {};
  int line = 0;        // the file line of its first directory line
  int parameterLine = 0;  // the file line of its first parameter line
  std::uint32_t first = 0;  // its parameters in IgesFile::parameters
  std::uint32_t count = 0;
  int Type() const { return field[0]; }
  int Sequence() const { return field[9]; }
  int Matrix() const { return field[6]; }
  int Level() const { return field[4]; }
  int Color() const { return field[12]; }
  int Form() const { return field[14]; }
  // The status field's subordinate switch: 1 and 3 are parts of others.
  int Subordinate() const { return field[8] / 10000 % 100; }
};

// The parameters of every entry, in blocks of a fixed size: a large file's
// millions of them are neither copied as they grow nor held in one block.
class IgesParameterList {
 public:
  static constexpr std::size_t kBlock = std::size_t{1} << 16;
  std::size_t size() const { return m_size; }
  void clear() {
    m_blocks.clear();
    m_size = 0;
  }
  void push_back(const IgesParameter& p) {
    if (m_size == m_blocks.size() * kBlock) m_blocks.push_back(std::make_unique<IgesParameter[]>(kBlock));
    m_blocks[m_size / kBlock][m_size % kBlock] = p;
    ++m_size;
  }
  const IgesParameter& operator[](std::size_t i) const { return m_blocks[i / kBlock][i % kBlock]; }

 private:
  std::vector<std::unique_ptr<IgesParameter[]>> m_blocks;
  std::size_t m_size = 0;
};

class IgesFile {
 public:
  // False with error ("line N: ...") and errorLine when the file does not
  // hold together; poll is asked between entries and stops the reading
  // (cancelled) when it answers false.
  bool Parse(std::string_view bytes, const std::function<bool(std::uint64_t, std::uint64_t)>& poll = nullptr);

  std::vector<IgesEntry> entries;
  IgesParameterList parameters;
  std::vector<std::string> strings;
  char parameterDelimiter = ',';
  char recordDelimiter = ';';
  std::string error;
  int errorLine = 0;
  bool cancelled = false;

  // The entry of a directory sequence number (odd, within the section);
  // -1 for 0 and every number that names no entry.
  int EntryOfSequence(int sequence) const {
    if (sequence <= 0 || sequence % 2 == 0) return -1;
    const std::size_t k = static_cast<std::size_t>(sequence / 2);
    return k < entries.size() ? static_cast<int>(k) : -1;
  }
  // Parameter k (1 = the entity's type) of an entry; a missing one reads
  // as an empty parameter.
  const IgesParameter& At(const IgesEntry& e, int k) const {
    static const IgesParameter kNone{0.0, -1, true};
    if (k < 1 || static_cast<std::uint32_t>(k) > e.count) return kNone;
    return parameters[e.first + static_cast<std::uint32_t>(k) - 1];
  }
  double V(const IgesEntry& e, int k) const { return At(e, k).value; }
  std::string_view S(const IgesEntry& e, int k) const {
    const IgesParameter& p = At(e, k);
    return p.string >= 0 ? std::string_view(strings[static_cast<std::size_t>(p.string)]) : std::string_view();
  }

 private:
  bool Fail(int line, std::string what);
  bool ReadGlobal(const std::string& global, int line);
  bool Tokenize(IgesEntry& e, std::string_view data);
  std::vector<int> m_dataLines;  // for the tokeniser's faults: file line of each parameter line
};
