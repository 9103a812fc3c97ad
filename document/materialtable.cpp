/*
 * Holds a drawing's materials as an array of fixed-size records in one memory block, addressed by
 * 16-bit index, and loads the built-in ones from a text list. Beside the block stands a look-up of
 * two maps, by folded name and by property bytes, built when first needed; an edit must either
 * update it through Reindex or drop it. Additions pass through AddMaterial, which grows the block
 * and settles name clashes. Deleting and merging shift later indices, so both report the change
 * through a callback, by which entities can be renumbered. Failure to grow is recorded in a status
 * word shared with the owner.
 */
#include "document/materialtable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/blocktable.h"
#include "document/textpool.h"
#include "platform/system/stringtable.h"

namespace resources {
extern const unsigned char kMaterialListText[];
extern const std::size_t kMaterialListTextSize;
}  // namespace resources

using platform::MemLockGuard;

namespace {

constexpr unsigned kTableFlags = platform::kMemMoveable | platform::kMemZeroInit | platform::kMemFreshPages;

std::size_t TableBytes(std::uint16_t records) { return sizeof(MaterialRecord) * records; }

// The length is bounded by the field, as a record from outside may have no terminating NUL.
std::string_view NameOf(const MaterialRecord& r) {
  return std::string_view(r.name, strnlen(r.name, sizeof(r.name)));
}

// Folds ASCII letters only, whatever the locale; other bytes compare as they are.
char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// Stores the name, cut to 16 characters, NUL-padded.
void SetName(MaterialRecord& r, std::string_view name) {
  std::memset(r.name, 0, sizeof(r.name));
  name = name.substr(0, MaterialTable::kMaxNameLength);
  std::memcpy(r.name, name.data(), name.size());
}

// Index 12 gives "Mat_12".
void SetIndexedName(MaterialRecord& r, std::uint16_t index) {
  char name[sizeof(r.name)];
  std::snprintf(name, sizeof(name), "Mat_%d", static_cast<int>(index));
  SetName(r, name);
}

std::string FoldedName(std::string_view name) {
  std::string folded(name);
  for (char& c : folded) c = FoldCase(c);
  return folded;
}

// Built with an explicit length because property bytes may be zero. It must cover the same bytes
// as SameProperties, or the look-up and the direct comparison would disagree.
std::string PropertyKey(const MaterialRecord& r) {
  return std::string(reinterpret_cast<const char*>(&r), MaterialTable::kPropertyBytes);
}

// Lists stay ascending, so that front() is the lowest index. A full build adds indices in order
// and takes the quick branch; a later edit may insert between, as 5 into {2, 7}.
void InsertSorted(std::vector<std::uint16_t>& list, std::uint16_t index) {
  if (list.empty() || list.back() < index) {
    list.push_back(index);
  } else {
    list.insert(std::lower_bound(list.begin(), list.end(), index), index);
  }
}

void EraseSorted(std::unordered_map<std::string, std::vector<std::uint16_t>>& map, const std::string& key,
                 std::uint16_t index) {
  const auto it = map.find(key);
  if (it == map.end()) return;
  // A list that becomes empty takes its key with it. FindMaterial relies on this: it calls front()
  // on a found list without testing it.
  std::vector<std::uint16_t>& list = it->second;
  const auto at = std::lower_bound(list.begin(), list.end(), index);
  if (at != list.end() && *at == index) list.erase(at);
  if (list.empty()) map.erase(it);
}

// A record as the table keeps it: the name ends within its field, the spare
// bytes are zero.
MaterialRecord Normalized(MaterialRecord r) {
  r.name[sizeof(r.name) - 1] = '\0';
  std::memset(r.reserved, 0, sizeof(r.reserved));
  return r;
}

}  // namespace

// The status word belongs to the caller and must outlive the table. Grow sets bits in it, and
// AddMaterial refuses while any bit is set.
MaterialTable::MaterialTable(std::uint16_t& status) : status_(status) {}

MaterialTable::~MaterialTable() { Free(); }

// ---- Look-up ------------------------------------------------------------------------

std::uint16_t MaterialTable::Remap::Apply(std::uint16_t material) const {
  // Indices inside the old table go through newIndex; those past its end move down by the number
  // removed. With ten materials and three removed, 12 becomes 9.
  if (material == kNone) return kNone;
  if (material < newIndex.size()) return newIndex[material];
  return static_cast<std::uint16_t>(material - removed);
}

// Needed after any change that shifts indices, since the maps hold indices and would point at the
// wrong records. The next CurrentLookup builds them afresh.
void MaterialTable::DropLookup() const {
  lookup_.byName.clear();
  lookup_.byProperties.clear();
  lookup_.valid = false;
}

void MaterialTable::IndexRecord(const MaterialRecord& record, std::uint16_t index) const {
  InsertSorted(lookup_.byName[FoldedName(NameOf(record))], index);
  InsertSorted(lookup_.byProperties[PropertyKey(record)], index);
}

void MaterialTable::UnindexRecord(const MaterialRecord& record, std::uint16_t index) const {
  EraseSorted(lookup_.byName, FoldedName(NameOf(record)), index);
  EraseSorted(lookup_.byProperties, PropertyKey(record), index);
}

// The record as it was stored must be passed as before, because its old keys are computed from it.
// Without a valid look-up there is nothing to mend: the next build reads the table itself.
void MaterialTable::Reindex(const MaterialRecord& before, const MaterialRecord& after, std::uint16_t index) const {
  if (!lookup_.valid) return;
  UnindexRecord(before, index);
  IndexRecord(after, index);
}

// The first query after a drop pays for one pass over the table; later ones reuse the maps. The
// reference shows the look-up itself, so a change to the table changes or empties what it refers
// to.
const MaterialTable::Lookup& MaterialTable::CurrentLookup() const {
  if (!lookup_.valid) {
    DropLookup();
    if (block_ && count_ > 0) {
      MemLockGuard<MaterialRecord> table(block_.get());
      for (std::uint16_t i = 0; i < count_; ++i) IndexRecord(table[i], i);
    }
    lookup_.valid = true;
  }
  return lookup_;
}

// An existing table is given up first, with its records. On failure the table stays empty with
// capacity 0.
bool MaterialTable::Create() {
  Free();
  block_.reset(platform::MemAlloc(kTableFlags, TableBytes(kInitialCapacity)));
  if (!block_) return false;
  capacity_ = kInitialCapacity;
  return true;
}

void MaterialTable::Free() {
  DropLookup();
  block_.reset();
  count_ = 0;
  capacity_ = 0;
}

void MaterialTable::TruncateTo(std::uint16_t count) {
  // Past this test count_ is above 0, so there is a block to lock. The capacity is kept for later
  // additions.
  if (count >= count_) return;
  MemLockGuard<MaterialRecord> table(block_.get());
  std::memset(table.get() + count, 0, TableBytes(static_cast<std::uint16_t>(count_ - count)));
  count_ = count;
  DropLookup();
}

// Takes the pair that DeleteMaterial hands to its callback; general is already in the numbering
// after the deletion and must not be shifted again. With 3 deleted, 5 becomes 4, 2 stays 2 and 3
// becomes general.
std::uint16_t MaterialTable::ReboundIndex(std::uint16_t material, std::uint16_t deleted, std::uint16_t general) {
  if (material == kNone) return kNone;
  if (material == deleted) return general;
  if (material > deleted) return static_cast<std::uint16_t>(material - 1);
  return material;
}

bool MaterialTable::SameProperties(const MaterialRecord& a, const MaterialRecord& b) {
  return std::memcmp(&a, &b, kPropertyBytes) == 0;
}

// ---- Whole records -------------------------------------------------------------

bool MaterialTable::Grow() {
  if (count_ >= kMaxMaterials) {
    status_ |= kStoreMaterialsFull;
    return false;
  }
  // The sum is formed as an int, so it cannot wrap at 16 bits before the limit is applied.
  const auto newCapacity = static_cast<std::uint16_t>(std::min<int>(count_ + kGrowth, kMaxMaterials));
  if (!platform::MemReAllocWithRetry(block_.get(), TableBytes(newCapacity), kTableFlags)) {
    status_ |= kStoreOutOfMemory;
    return false;
  }
  capacity_ = newCapacity;
  return true;
}

// A record with a name clashes by name alone, ignoring case; one without a name clashes by its
// property bytes. The index in skip does not count, and -1 skips none, as no stored index equals
// it.
bool MaterialTable::IsPresent(const MaterialRecord& record, std::int32_t skip) const {
  if (!block_) return false;
  const std::string_view name = NameOf(record);
  const Lookup& lookup = CurrentLookup();
  const auto& map = name.empty() ? lookup.byProperties : lookup.byName;
  const auto it = map.find(name.empty() ? PropertyKey(record) : FoldedName(name));
  if (it == map.end()) return false;
  const std::vector<std::uint16_t>& list = it->second;
  // Two or more holders always include one other than skip, so only a single holder has to be
  // compared.
  return list.size() > 1 || (list.size() == 1 && list.front() != skip);
}

int MaterialTable::IsNewMaterial(const MaterialRecord& record) const {
  // Normalised first, so that the question is put about the same bytes AddMaterial would store.
  return IsPresent(Normalized(record), -1) ? 0 : 1;
}

int MaterialTable::AddMaterial(MaterialRecord record) {
  // Any status bit, whatever set it, stops additions until it is cleared.
  if (!block_ || status_ != 0) return 0;
  if (count_ >= capacity_ && !Grow()) return 0;
  record = Normalized(record);
  // A clash does not fail here: the material is added as "Mat_" and its own index. Callers that
  // want a refusal ask IsNewMaterial first.
  if (IsPresent(record, -1)) SetIndexedName(record, count_);
  // Locked only after Grow, which may reallocate the block.
  MemLockGuard<MaterialRecord> table(block_.get());
  table[count_] = record;
  if (lookup_.valid) IndexRecord(record, count_);
  ++count_;
  return 1;
}

std::uint16_t MaterialTable::FindMaterial(std::string_view name) const {
  // No stored name is longer than the limit, so a longer one is turned away instead of being cut
  // and matching another material. Of several holders, the lowest index is returned.
  if (!block_ || name.size() > kMaxNameLength) return kNone;
  const Lookup& lookup = CurrentLookup();
  const auto it = lookup.byName.find(FoldedName(name));
  return it == lookup.byName.end() ? kNone : it->second.front();
}

// The material is known by its name only. When none bears it, the callers here fall back to
// material 0.
std::uint16_t MaterialTable::FindGeneralMaterial() const {
  return FindMaterial(platform::ResString(kGeneralNameId, "General"));
}

bool MaterialTable::GetMaterial(std::uint16_t index, MaterialRecord& out) const {
  // Nothing is written to out on failure; callers here pass a zeroed record and count on it
  // staying so. The test also covers a table without a block, whose count is 0.
  if (index >= count_) return false;
  MemLockGuard<MaterialRecord> table(block_.get());
  out = table[index];
  return true;
}

int MaterialTable::SetMaterial(std::uint16_t index, MaterialRecord record) {
  // Past the end the record is appended, not stored at the index asked for: index 50 in a table of
  // ten lands at 10.
  if (index >= count_) return AddMaterial(record);
  MemLockGuard<MaterialRecord> table(block_.get());
  const MaterialRecord before = table[index];
  table[index] = Normalized(record);
  Reindex(before, table[index], index);
  return 1;
}

int MaterialTable::DeleteMaterial(std::uint16_t index, const RebindFn& rebind) {
  if (index >= count_) return 0;
  {
    MemLockGuard<MaterialRecord> table(block_.get());
    // The records above close the gap: deleting 2 of five moves two records down. The last place
    // is then zeroed, as it still holds a copy.
    std::memmove(table.get() + index, table.get() + index + 1, TableBytes(static_cast<std::uint16_t>(count_ - index - 1)));
    std::memset(table.get() + count_ - 1, 0, sizeof(MaterialRecord));
  }
  --count_;
  // Dropped before the search below, which must find "General" in the numbering after the
  // deletion. The callback comes last and sees the finished table; general is kNone if the table
  // is now empty.
  DropLookup();
  std::uint16_t general = kNone;
  if (count_ > 0) {
    general = FindGeneralMaterial();
    if (general == kNone) general = 0;
  }
  if (rebind) rebind(index, general);
  return 1;
}

// Returns the number of materials removed. The callback runs only when that is above 0.
int MaterialTable::RemoveDuplicateMaterials(const RemapFn& remap) {
  if (!block_ || count_ < 2) return 0;
  const std::uint16_t oldCount = count_;
  // A material goes when an earlier one has its property bytes; deleting
  // from the last down never removes one of those earlier ones first.
  std::vector<bool> goes(oldCount, false);
  std::vector<std::uint16_t> generals;  // "General" (as FindMaterial compares), ascending
  const std::string general = FoldedName(platform::ResString(kGeneralNameId, "General"));
  {
    MemLockGuard<MaterialRecord> table(block_.get());
    std::unordered_map<std::string, std::uint16_t> firstWith;
    firstWith.reserve(oldCount);
    for (std::uint16_t i = 0; i < oldCount; ++i) {
      // emplace keeps the first index for each key and reports false for later ones, so the first
      // of equal materials stays.
      goes[i] = !firstWith.emplace(PropertyKey(table[i]), i).second;
      if (general.size() <= kMaxNameLength && FoldedName(NameOf(table[i])) == general) generals.push_back(i);
    }
  }
  Remap result;
  result.newIndex.resize(oldCount);
  std::uint16_t kept = 0;
  // Staying materials are numbered first, because the entries of the removed ones are read from
  // these below.
  for (std::uint16_t i = 0; i < oldCount; ++i) {
    if (!goes[i]) result.newIndex[i] = kept++;
  }
  result.removed = static_cast<std::uint16_t>(oldCount - kept);
  if (result.removed == 0) return 0;

  // When material i went, the table held every material below i and those
  // above it that stay: its entities took the first "General" among them
  // (material 0 when there was none), and followed that one's later fate.
  std::uint16_t firstStayingGeneral = kNone;
  for (std::uint16_t g : generals) {
    if (!goes[g]) {
      firstStayingGeneral = g;
      break;
    }
  }
  for (std::uint16_t i = 0; i < oldCount; ++i) {  // ascending: a target below i is settled already
    if (!goes[i]) continue;
    // Entities of a removed material go to "General", not to its earlier twin. With A, General, A
    // the last one goes and maps to 1. With A, A, General material 1 goes and its target 2 has
    // become 1. Material 0 is a sound last resort, as the first material is never a duplicate.
    std::uint16_t target = 0;
    if (!generals.empty() && generals.front() < i) {
      target = generals.front();
    } else if (firstStayingGeneral != kNone) {
      target = firstStayingGeneral;
    }
    result.newIndex[i] = result.newIndex[target];
  }

  {
    MemLockGuard<MaterialRecord> table(block_.get());
    // A record never moves up, so copying in ascending order overwrites no record that is still to
    // be read.
    for (std::uint16_t i = 0; i < oldCount; ++i) {
      if (!goes[i] && result.newIndex[i] != i) table[result.newIndex[i]] = table[i];
    }
    std::memset(table.get() + kept, 0, TableBytes(result.removed));
  }
  // The count and look-up are settled before the callback, which may then query the compacted
  // table.
  count_ = kept;
  DropLookup();
  if (remap) remap(result);
  return result.removed;
}

// ---- Changing one material -------------------------------------------------------

template <typename Fn>
int MaterialTable::ChangeMaterial(std::uint16_t index, Fn&& fn) {
  if (index < count_) {
    MemLockGuard<MaterialRecord> table(block_.get());
    // fn edits the record in place, so the old state is copied first for Reindex.
    const MaterialRecord before = table[index];
    fn(table[index]);
    Reindex(before, table[index], index);
    return 1;
  }
  // Past the end: a changed copy of "General" (or of material 0) becomes a
  // new material of the user's, not one of the built-in list.
  MaterialRecord copy{};
  std::uint16_t general = FindGeneralMaterial();
  if (general == kNone) general = 0;
  // The copy carries the name of its model, so unless fn changes it AddMaterial sees a clash and
  // names it by index, such as "Mat_12" in a table of twelve. Each setter call past the end asks
  // for another new material.
  GetMaterial(general, copy);
  copy.libraryFlag = 0;
  fn(copy);
  return AddMaterial(copy);
}

template <typename Fn>
std::uint8_t MaterialTable::ReadByte(std::uint16_t index, Fn&& fn) const {
  // A missing material reads as 0, which a caller cannot tell from a stored 0.
  MaterialRecord r{};
  return GetMaterial(index, r) ? fn(r) : std::uint8_t{0};
}

bool MaterialTable::GetMaterialName(std::uint16_t index, char* buffer) const {
  MaterialRecord r{};
  if (!GetMaterial(index, r)) return false;
  // The whole field is copied, whatever the length of the name, so the buffer must have room for
  // sizeof(r.name) bytes.
  std::memcpy(buffer, r.name, sizeof(r.name));
  return true;
}

std::string MaterialTable::GetMaterialName(std::uint16_t index) const {
  MaterialRecord r{};
  return GetMaterial(index, r) ? std::string(NameOf(r)) : std::string();
}

int MaterialTable::SetMaterialName(std::uint16_t index, std::string_view name) {
  if (index >= count_) return ChangeMaterial(index, [&](MaterialRecord& r) { SetName(r, name); });
  // The name is settled on a copy, and the stored record changes only once it is final. Changing
  // only the case, "oak" to "Oak", is allowed since the material's own index is skipped.
  MaterialRecord candidate{};
  GetMaterial(index, candidate);
  SetName(candidate, name);
  // The material's own entry does not count against its new name; an empty
  // name always takes the indexed one, since its bytes equal its own.
  if (NameOf(candidate).empty() || IsPresent(candidate, index)) SetIndexedName(candidate, index);
  MemLockGuard<MaterialRecord> table(block_.get());
  const MaterialRecord before = table[index];
  std::memcpy(table[index].name, candidate.name, sizeof(candidate.name));
  Reindex(before, table[index], index);
  return 1;
}

std::int32_t MaterialTable::GetMaterialColor(std::uint16_t index) const {
  MaterialRecord r{};
  if (!GetMaterial(index, r)) return 0;
  // Red sits in the lowest byte: red 255, green 128, blue 0 gives 0x020080FF. Black gives
  // 0x02000000 and so differs from the 0 of a missing material.
  return 0x02000000 + r.red + r.green * 256 + r.blue * 65536;
}

int MaterialTable::SetMaterialColor(std::uint16_t index, std::int32_t color) {
  // The top byte is ignored, so a value from GetMaterialColor can be passed back unchanged.
  const auto c = static_cast<std::uint32_t>(color);
  return ChangeMaterial(index, [c](MaterialRecord& r) {
    r.red = static_cast<std::uint8_t>(c & 0xFF);
    r.green = static_cast<std::uint8_t>((c >> 8) & 0xFF);
    r.blue = static_cast<std::uint8_t>((c >> 16) & 0xFF);
  });
}

std::uint8_t MaterialTable::GetMaterialLibraryFlag(std::uint16_t index) const {
  return ReadByte(index, [](const MaterialRecord& r) { return r.libraryFlag; });
}

// Defines a getter and setter pair for one byte field. The setter goes through ChangeMaterial, so
// it keeps the look-up current and adds a material when the index is past the end.
#define HALV_MATERIAL_PROPERTY(Name, field)                                                    \
  std::uint8_t MaterialTable::GetMaterial##Name(std::uint16_t index) const {                   \
    return ReadByte(index, [](const MaterialRecord& r) { return r.field; });                   \
  }                                                                                            \
  int MaterialTable::SetMaterial##Name(std::uint16_t index, std::uint8_t value) {              \
    return ChangeMaterial(index, [value](MaterialRecord& r) { r.field = value; });             \
  }

HALV_MATERIAL_PROPERTY(Ambient, ambient)
HALV_MATERIAL_PROPERTY(Diffuse, diffuse)
HALV_MATERIAL_PROPERTY(Contrast, contrast)
HALV_MATERIAL_PROPERTY(Specular, specular)
HALV_MATERIAL_PROPERTY(TextureScale, textureScale)
HALV_MATERIAL_PROPERTY(TextureType, textureType)
HALV_MATERIAL_PROPERTY(Byte9, byte9)
HALV_MATERIAL_PROPERTY(Byte10, byte10)

#undef HALV_MATERIAL_PROPERTY

unsigned MaterialTable::OutstandingLocks() const { return platform::MemLockCount(block_.get()); }

// ---- Built-in material list ------------------------------------------------------

namespace {

// The range from tab to carriage return also takes in line feed, vertical tab and form feed.
bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads items the way "%s %d %d %d %d %d %d %d %d %d %d %d" does, within the
// text's bounds.
class ItemScanner {
 public:
  explicit ItemScanner(std::string_view text) : text_(text) {}

  // The word is a view into the scanned text, so that text must outlive it. False means the text
  // ended before a word began.
  bool Word(std::string_view& out) {
    SkipSpace();
    const std::size_t start = pos_;
    while (pos_ < text_.size() && !IsSpace(text_[pos_])) ++pos_;
    out = text_.substr(start, pos_ - start);
    return !out.empty();
  }

  // Only the low byte of the value is kept, so wrapping arithmetic is exact.
  bool Integer(std::uint8_t& out) {
    SkipSpace();
    bool negative = false;
    if (pos_ < text_.size() && (text_[pos_] == '-' || text_[pos_] == '+')) negative = text_[pos_++] == '-';
    std::uint32_t value = 0;
    const std::size_t start = pos_;
    // Stops at the first character that is no digit, so "5;" gives 5 and leaves the ';' unread.
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
      value = value * 10u + static_cast<std::uint32_t>(text_[pos_++] - '0');
    if (pos_ == start) return false;
    // "-1" is stored as 255 and "300" as 44.
    out = static_cast<std::uint8_t>(negative ? 0u - value : value);
    return true;
  }

 private:
  void SkipSpace() {
    while (pos_ < text_.size() && IsSpace(text_[pos_])) ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

bool ScanMaterialItem(std::string_view item, MaterialRecord& r) {
  ItemScanner scan(item);
  std::string_view name;
  if (!scan.Word(name)) return false;
  // Cleared only once a name is found. If a number is missing later, r is left partly filled and
  // the caller must discard it.
  r = MaterialRecord{};
  SetName(r, name);
  // The list's order of values: ambient, diffuse, specular, contrast, red,
  // green, blue, byte 9, byte 10, texture type, texture scale.
  std::uint8_t* fields[] = {&r.ambient, &r.diffuse, &r.specular, &r.contrast, &r.red,         &r.green,
                            &r.blue,    &r.byte9,   &r.byte10,   &r.textureType, &r.textureScale};
  for (std::uint8_t* f : fields)
    if (!scan.Integer(*f)) return false;
  r.libraryFlag = MaterialTable::kLibraryMaterial;
  return true;
}

}  // namespace

int LoadBuiltInMaterials(MaterialTable& table, std::string_view text, std::vector<std::string>* names) {
  int added = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    MaterialRecord r{};
    if (!ScanMaterialItem(text.substr(pos), r)) break;
    // IsNewMaterial comes first because AddMaterial would store a clash under an indexed name.
    // Loading the list again therefore adds only materials whose names are absent.
    if (table.IsNewMaterial(r) && table.AddMaterial(r)) {
      ++added;
      if (names) names->emplace_back(NameOf(r));
    }
    // Searched from the item's start, so anything between its last number and the ';' is passed
    // over. A final item without a ';' still counts.
    const std::size_t end = text.find(';', pos);
    if (end == std::string_view::npos) break;
    // The line break after the ';' is skipped by the next scan.
    pos = end + 1;
  }
  return added;
}

std::string_view BuiltInMaterialListText() {
  return std::string_view(reinterpret_cast<const char*>(resources::kMaterialListText),
                          resources::kMaterialListTextSize);
}
