#pragma once
// The stores of a loaded macro program:
//   ProgramLineStore   the stored lines (blank lines and comments dropped),
//                      by index from 0
//   ProgramTextPool    texts by id
//   ProgramSymbolTable variable, array and label names with their numeric
//                      slots and string slots
// Each operation that can fail gives the program error code it would raise
// (0 when it went well); the runner raises it. Every limit is checked before
// anything is written, so a refused operation leaves the store as it was.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "macro/countedstring.h"

namespace macro {

// Program error codes the stores give.
inline constexpr int kErrSubscript = 26;      // subscript out of range
inline constexpr int kErrSymbolSpace = 37;    // a 301st variable
inline constexpr int kErrRunMemory = 48;      // no value slot, a text that cannot be stored
inline constexpr int kErrTooManyStrings = 69;  // string slot beyond 300

// ---- Lines ----------------------------------------------------------------------

// The program's lines. Recorded command files run to many thousands of
// lines, so the store grows as it is filled, up to its limit. The lines
// stand one after another in one text: playing a file reads them in order,
// and the end of a program frees them at once. A line's view holds until
// the next Store or Clear.
class ProgramLineStore {
 public:
  static constexpr std::size_t kDefaultMaxLines = 1000000;
  explicit ProgramLineStore(std::size_t maxLines = kDefaultMaxLines) : maxLines_(maxLines) {}

  // Appends one line; false when the store is full.
  bool Store(std::string_view text);
  void Clear() {
    std::string().swap(text_);
    std::vector<std::size_t>().swap(ends_);
  }
  std::size_t Count() const { return ends_.size(); }
  std::string_view Line(std::size_t index) const { return Lines().Line(index); }

  // The lines as they stand, for a reader that goes through many of them
  // in a go; valid until the next Store or Clear.
  struct View {
    const char* text;
    const std::size_t* ends;
    std::size_t count;
    // Where the text ends: a line's view may be read on up to here.
    const char* textEnd;
    std::string_view Line(std::size_t index) const {
      const std::size_t begin = index == 0 ? 0 : ends[index - 1];
      return std::string_view(text + begin, ends[index] - begin);
    }
  };
  View Lines() const { return View{text_.data(), ends_.data(), ends_.size(), text_.data() + text_.size()}; }

 private:
  std::size_t maxLines_;
  std::string text_;
  std::vector<std::size_t> ends_;  // where each line ends in text_
};

// ---- Texts ----------------------------------------------------------------------

class ProgramTextPool {
 public:
  static constexpr std::size_t kMaxIds = 64000;
  // maxBytes bounds the characters held at once (0: no bound but memory).
  explicit ProgramTextPool(std::size_t maxBytes = 0) : maxBytes_(maxBytes) {}

  // A free id, 0 when none can be had.
  std::uint32_t AllocateId();
  // Stores the text under an allocated id; false when it cannot be held.
  bool Store(std::uint32_t id, std::string_view text);
  // Allocates and stores; 0 when either fails (nothing kept then).
  std::uint32_t Add(std::string_view text);
  // The text of an id; empty for 0 or a free id.
  std::string_view Get(std::uint32_t id) const;
  void Delete(std::uint32_t id);
  // Frees every id.
  void Clear();
  std::size_t IdsInUse() const { return inUse_; }
  std::size_t BytesHeld() const { return bytes_; }

 private:
  struct Slot {
    bool used = false;
    std::string text;
  };
  std::size_t maxBytes_;
  std::vector<Slot> slots_{1};  // id 0 unused
  std::vector<std::uint32_t> free_;
  std::size_t inUse_ = 0;
  std::size_t bytes_ = 0;
};

// ---- Variables ------------------------------------------------------------------

enum class VariableKind : std::uint8_t { kNumeric = 1, kString = 2 };

class ProgramSymbolTable {
 public:
  static constexpr int kMaxVariables = 300;
  static constexpr int kMaxStringSlots = 300;
  static constexpr int kMaxSlot = 32700;  // highest numeric slot a variable may use
  static constexpr std::size_t kNameChars = 9;  // 8 characters of a name, a label's 7 and its colon

  explicit ProgramSymbolTable(ProgramTextPool& texts) : texts_(texts) {}

  // Removes every variable and empties every string slot.
  void Reset();

  // The variable's number (from 1), added when new; 0 with *error set to 37
  // when the table is full. created tells whether this call added it.
  int FindOrAdd(std::string_view name, VariableKind kind, int* error, bool* created = nullptr);
  // The number of a name, 0 when there is none (no cache, every name).
  int Find(std::string_view name) const;
  int Count() const { return static_cast<int>(vars_.size()) - 1; }
  const std::string& Name(int number) const { return vars_[number].name; }
  bool IsString(int number) const { return vars_[number].stringBase >= 0; }
  bool IsLabel(int number) const { return vars_[number].name.find(':') != std::string::npos; }
  // The most recently added variable (0 when none).
  int Newest() const { return Count(); }

  // Gives the newest variable n further elements (DIM); 0 or an error.
  int Dimension(int number, int n, VariableKind kind);

  int SetNumber(int number, int subscript, double value);
  // The value, or 0 with *error set.
  double GetNumber(int number, int subscript, int* error) const;
  // Hot path of element 0 of a plain variable: no checks beyond the number.
  double& NumberRef(int number) { return values_[static_cast<std::size_t>(vars_[number].numericBase)]; }

  int SetString(int number, int subscript, std::string_view text);
  int GetString(int number, int subscript, CountedString& out) const;
  std::string_view StringView(int number, int subscript, int* error) const;
  void ClearStringSlot(int number, int subscript);

  // Number of numeric slots held (capacity grows by 1000 up to 32760).
  std::size_t NumericCapacity() const { return values_.size(); }

 private:
  struct Variable {
    std::string name;
    int numericBase = 0;
    int stringBase = -1;
  };
  int NumericSlotEnd(int number) const;
  int StringSlotEnd(int number) const;
  int StringSlotOf(int number, int subscript, int* error) const;
  int EnsureNumericSlot(int slot);

  ProgramTextPool& texts_;
  std::vector<Variable> vars_{1};
  std::vector<double> values_;
  std::vector<std::uint32_t> stringSlots_ = std::vector<std::uint32_t>(kMaxStringSlots + 1, 0);
  int nextNumeric_ = 1;
  int nextString_ = 1;
};

}  // namespace macro
