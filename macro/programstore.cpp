/*
 * Keeps a program's lines, its texts and its variables in memory, and reports failures through
 * return values, with running out of memory caught where the stores grow. Lines go one after
 * another into a single buffer, with the end offset of each kept beside it. A variable is a number
 * that leads to a base slot in the value array and, for strings, also to a base in the string
 * slots, whose entries are ids into the text pool. Zero means "none" for variable numbers, string
 * slots and text ids alike, so index 0 is never handed out.
 */
#include "macro/programstore.h"

#include <algorithm>
#include <new>

namespace macro {

// Orders by unsigned byte value, so characters above 127 sort after ASCII. When one text is the
// start of the other, the shorter comes first: "AB" against "ABC" gives -1.
int CompareCounted(std::string_view a, std::string_view b) {
  const std::size_t n = std::min(a.size(), b.size());
  for (std::size_t i = 0; i < n; ++i) {
    const auto x = static_cast<unsigned char>(a[i]);
    const auto y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  if (a.size() == b.size()) return 0;
  return a.size() < b.size() ? -1 : 1;
}

// Blanks inside the text go too, not just those at its ends; tabs stay.
void RemoveBlanks(std::string& text) { std::erase(text, ' '); }

std::string_view TrimBlanks(std::string_view text) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  return text;
}

// ---- Lines ----------------------------------------------------------------------

bool ProgramLineStore::Store(std::string_view text) {
  if (ends_.size() >= maxLines_) return false;
  const std::size_t before = text_.size();
  try {
    text_.append(text);
    ends_.push_back(text_.size());
  } catch (const std::bad_alloc&) {
    // The text may already be appended when recording its end fails. Cutting it back keeps the
    // last end offset equal to the buffer's length, which the next line relies on as its start.
    text_.resize(before);
    return false;
  }
  return true;
}

// ---- Texts ----------------------------------------------------------------------

std::uint32_t ProgramTextPool::AllocateId() {
  // The id freed last is reused first. Its text was emptied by Delete, so it adds nothing to the
  // byte count yet.
  if (!free_.empty()) {
    const std::uint32_t id = free_.back();
    free_.pop_back();
    slots_[id].used = true;
    ++inUse_;
    return id;
  }
  // Slot 0 is counted in the size, so the ids run from 1 to kMaxIds.
  if (slots_.size() > kMaxIds) return 0;
  try {
    slots_.push_back({true, {}});
  } catch (const std::bad_alloc&) {
    return 0;
  }
  ++inUse_;
  return static_cast<std::uint32_t>(slots_.size() - 1);
}

bool ProgramTextPool::Store(std::uint32_t id, std::string_view text) {
  if (id == 0 || id >= slots_.size() || !slots_[id].used) return false;
  Slot& slot = slots_[id];
  // The old text is taken off before the new one is counted: with 100 bytes held, replacing 10 by
  // 30 gives 120. bytes_ changes only once the assignment has succeeded, and a limit of 0 means no
  // limit.
  const std::size_t after = bytes_ - slot.text.size() + text.size();
  if (maxBytes_ != 0 && after > maxBytes_) return false;
  try {
    slot.text.assign(text);
  } catch (const std::bad_alloc&) {
    return false;
  }
  bytes_ = after;
  return true;
}

std::uint32_t ProgramTextPool::Add(std::string_view text) {
  const std::uint32_t id = AllocateId();
  if (id == 0) return 0;
  if (!Store(id, text)) {
    // Gives the fresh id back, or each refused text would use one up.
    Delete(id);
    return 0;
  }
  return id;
}

// The view points into the slot: use it before the text is changed or deleted, or another text is
// added. An unknown id reads as empty.
std::string_view ProgramTextPool::Get(std::uint32_t id) const {
  if (id == 0 || id >= slots_.size() || !slots_[id].used) return {};
  return slots_[id].text;
}

void ProgramTextPool::Delete(std::uint32_t id) {
  // Ignoring an unused id keeps it from entering the free list twice, which would give two texts
  // the same id. Callers can also pass 0 for an empty slot.
  if (id == 0 || id >= slots_.size() || !slots_[id].used) return;
  bytes_ -= slots_[id].text.size();
  slots_[id].used = false;
  slots_[id].text.clear();
  --inUse_;
  free_.push_back(id);
}

// Ids given out earlier become invalid and will be handed out again, so whoever still holds some
// must drop them too.
void ProgramTextPool::Clear() {
  slots_.assign(1, Slot{});
  free_.clear();
  inUse_ = 0;
  bytes_ = 0;
}

// ---- Variables ------------------------------------------------------------------

namespace {
constexpr int kValueBlock = 1000;
constexpr int kMaxCapacity = 32760;
}  // namespace

void ProgramSymbolTable::Reset() {
  for (std::uint32_t& id : stringSlots_) {
    texts_.Delete(id);
    id = 0;
  }
  // Entry 0 stays as the placeholder for "not found". Old numbers remain in values_; they are
  // zeroed when a slot is given to a variable again.
  vars_.resize(1);
  nextNumeric_ = 1;
  nextString_ = 1;
  // The value capacity stays with the blocks already held.
}

int ProgramSymbolTable::Find(std::string_view name) const {
  for (std::size_t i = 1; i < vars_.size(); ++i)
    if (vars_[i].name == name) return static_cast<int>(i);
  return 0;
}

// The kind matters only for a new name; an existing one is returned as it is. Limits are tested
// before anything is entered, so a refusal adds no variable. On success *error is left untouched.
int ProgramSymbolTable::FindOrAdd(std::string_view name, VariableKind kind, int* error, bool* created) {
  if (created) *created = false;
  if (const int found = Find(name)) return found;
  if (Count() >= kMaxVariables) {
    if (error) *error = kErrSymbolSpace;
    return 0;
  }
  const bool isString = kind == VariableKind::kString;
  if (isString && nextString_ > kMaxStringSlots) {
    if (error) *error = kErrTooManyStrings;
    return 0;
  }
  if (nextNumeric_ > kMaxSlot) {
    if (error) *error = kErrRunMemory;
    return 0;
  }
  if (const int e = EnsureNumericSlot(nextNumeric_)) {
    if (error) *error = e;
    return 0;
  }
  Variable v;
  v.name.assign(name.substr(0, kNameChars));
  // String variables take a numeric slot as well, so bases rise with the variable number and
  // NumericSlotEnd can read the end from the next entry.
  v.numericBase = nextNumeric_++;
  if (isString) {
    v.stringBase = nextString_++;
    texts_.Delete(stringSlots_[static_cast<std::size_t>(v.stringBase)]);
    stringSlots_[static_cast<std::size_t>(v.stringBase)] = 0;
  }
  values_[static_cast<std::size_t>(v.numericBase)] = 0.0;
  vars_.push_back(std::move(v));
  if (created) *created = true;
  return Count();
}

int ProgramSymbolTable::EnsureNumericSlot(int slot) {
  if (slot > kMaxSlot) return kErrRunMemory;
  // Grows by whole blocks, so 1000 values become 2000 when slot 1000 is asked for. kMaxSlot must
  // stay below kMaxCapacity, or this loop could not end.
  while (static_cast<int>(values_.size()) <= slot) {
    const int grown = std::min(static_cast<int>(values_.size()) + kValueBlock, kMaxCapacity);
    try {
      values_.resize(static_cast<std::size_t>(grown), 0.0);
    } catch (const std::bad_alloc&) {
      return kErrRunMemory;
    }
  }
  return 0;
}

int ProgramSymbolTable::NumericSlotEnd(int number) const {
  return number + 1 < static_cast<int>(vars_.size()) ? vars_[static_cast<std::size_t>(number) + 1].numericBase
                                                     : nextNumeric_;
}

int ProgramSymbolTable::StringSlotEnd(int number) const {
  // Variables without string slots have a negative base and are passed over.
  for (std::size_t i = static_cast<std::size_t>(number) + 1; i < vars_.size(); ++i)
    if (vars_[i].stringBase >= 0) return vars_[i].stringBase;
  return nextString_;
}

int ProgramSymbolTable::Dimension(int number, int n, VariableKind kind) {
  if (number <= 0 || number > Count()) return kErrSubscript;
  if (n < 0) return kErrSubscript;
  if (kind == VariableKind::kNumeric) {
    // For numbers n is the highest subscript, so n + 1 values are taken: base 5 with n = 10 covers
    // slots 5 to 15.
    const int last = vars_[static_cast<std::size_t>(number)].numericBase + n;
    if (last > kMaxSlot) return kErrRunMemory;
    if (const int e = EnsureNumericSlot(last)) return e;
    for (int s = vars_[static_cast<std::size_t>(number)].numericBase; s <= last; ++s)
      values_[static_cast<std::size_t>(s)] = 0.0;
    nextNumeric_ = std::max(nextNumeric_, last + 1);
    return 0;
  }
  const int base = vars_[static_cast<std::size_t>(number)].stringBase;
  if (base < 0) return kErrSubscript;
  // For strings n is the number of elements, and 0 still gives one: base 3 with n = 4 covers slots
  // 3 to 6.
  const int count = std::max(n, 1);
  if (base + count - 1 > kMaxStringSlots) return kErrTooManyStrings;
  for (int s = base; s < base + count; ++s) {
    texts_.Delete(stringSlots_[static_cast<std::size_t>(s)]);
    stringSlots_[static_cast<std::size_t>(s)] = 0;
  }
  nextString_ = std::max(nextString_, base + count);
  return 0;
}

int ProgramSymbolTable::SetNumber(int number, int subscript, double value) {
  if (number <= 0 || number > Count()) return kErrSubscript;
  const int base = vars_[static_cast<std::size_t>(number)].numericBase;
  // Subscript 0 is the variable's own slot and needs no range test. With base 5 and end 16,
  // subscript 10 is accepted and 11 refused.
  if (subscript != 0 && (subscript < 0 || base + subscript >= NumericSlotEnd(number))) return kErrSubscript;
  const int slot = base + subscript;
  if (const int e = EnsureNumericSlot(slot)) return e;
  values_[static_cast<std::size_t>(slot)] = value;
  return 0;
}

double ProgramSymbolTable::GetNumber(int number, int subscript, int* error) const {
  if (number <= 0 || number > Count()) {
    if (error) *error = kErrSubscript;
    return 0.0;
  }
  const int base = vars_[static_cast<std::size_t>(number)].numericBase;
  if (subscript != 0 && (subscript < 0 || base + subscript >= NumericSlotEnd(number))) {
    if (error) *error = kErrSubscript;
    return 0.0;
  }
  const auto slot = static_cast<std::size_t>(base + subscript);
  return slot < values_.size() ? values_[slot] : 0.0;
}

int ProgramSymbolTable::StringSlotOf(int number, int subscript, int* error) const {
  if (number <= 0 || number > Count() || vars_[static_cast<std::size_t>(number)].stringBase < 0) {
    if (error) *error = kErrSubscript;
    return 0;
  }
  if (subscript < 0) {
    if (error) *error = kErrSubscript;
    return 0;
  }
  const int base = vars_[static_cast<std::size_t>(number)].stringBase;
  // Subscripts 0 and 1 both name the first element; with base 3, subscript 4 is slot 6.
  const int slot = base + (subscript >= 1 ? subscript - 1 : 0);
  if (slot > kMaxStringSlots) {
    if (error) *error = kErrTooManyStrings;
    return 0;
  }
  // An element past the array's own slots would be another variable's.
  if (slot >= StringSlotEnd(number)) {
    if (error) *error = kErrSubscript;
    return 0;
  }
  return slot;
}

int ProgramSymbolTable::SetString(int number, int subscript, std::string_view text) {
  int error = 0;
  const int slot = StringSlotOf(number, subscript, &error);
  if (slot == 0) return error;
  std::uint32_t& id = stringSlots_[static_cast<std::size_t>(slot)];
  if (id != 0) {
    // The id keeps its place; only its text changes. A text that does not
    // fit leaves the old one.
    return texts_.Store(id, text) ? 0 : kErrRunMemory;
  }
  // An empty slot gets its id only now. If the pool refuses, the slot stays at 0 and still reads
  // as empty.
  id = texts_.Add(text);
  return id == 0 ? kErrRunMemory : 0;
}

std::string_view ProgramSymbolTable::StringView(int number, int subscript, int* error) const {
  const int slot = StringSlotOf(number, subscript, error);
  if (slot == 0) return {};
  return texts_.Get(stringSlots_[static_cast<std::size_t>(slot)]);
}

int ProgramSymbolTable::GetString(int number, int subscript, CountedString& out) const {
  int error = 0;
  // On an error the view is empty, so out is emptied rather than left with its former text.
  out.Assign(StringView(number, subscript, &error));
  return error;
}

// A negative subscript clears the first element, and a slot that cannot be resolved is passed over
// silently. The element stays part of the array and reads as empty afterwards.
void ProgramSymbolTable::ClearStringSlot(int number, int subscript) {
  int error = 0;
  const int slot = StringSlotOf(number, subscript < 0 ? 0 : subscript, &error);
  if (slot == 0) return;
  texts_.Delete(stringSlots_[static_cast<std::size_t>(slot)]);
  stringSlots_[static_cast<std::size_t>(slot)] = 0;
}

}  // namespace macro
