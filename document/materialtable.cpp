#include "document/materialtable.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "document/blocktable.h"
#include "document/textpool.h"
#include "platform/stringtable.h"

namespace resources {
extern const unsigned char kMaterialListText[];
extern const std::size_t kMaterialListTextSize;
}  // namespace resources

using platform::MemLockGuard;

namespace {

constexpr unsigned kTableFlags = platform::kMemMoveable | platform::kMemZeroInit;

std::size_t TableBytes(std::uint16_t records) { return sizeof(MaterialRecord) * records; }

std::string_view NameOf(const MaterialRecord& r) {
  return std::string_view(r.name, strnlen(r.name, sizeof(r.name)));
}

char FoldCase(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldCase(a[i]) != FoldCase(b[i])) return false;
  return true;
}

// Stores the name, cut to 16 characters, NUL-padded.
void SetName(MaterialRecord& r, std::string_view name) {
  std::memset(r.name, 0, sizeof(r.name));
  name = name.substr(0, MaterialTable::kMaxNameLength);
  std::memcpy(r.name, name.data(), name.size());
}

void SetIndexedName(MaterialRecord& r, std::uint16_t index) {
  char name[sizeof(r.name)];
  std::snprintf(name, sizeof(name), "Mat_%d", static_cast<int>(index));
  SetName(r, name);
}

// A record as the table keeps it: the name ends within its field, the spare
// bytes are zero.
MaterialRecord Normalized(MaterialRecord r) {
  r.name[sizeof(r.name) - 1] = '\0';
  std::memset(r.reserved, 0, sizeof(r.reserved));
  return r;
}

}  // namespace

MaterialTable::MaterialTable(std::uint16_t& status) : status_(status) {}

MaterialTable::~MaterialTable() { Free(); }

bool MaterialTable::Create() {
  Free();
  block_ = platform::MemAlloc(kTableFlags, TableBytes(kInitialCapacity));
  if (!block_) return false;
  capacity_ = kInitialCapacity;
  return true;
}

void MaterialTable::Free() {
  block_ = platform::MemFree(block_);
  count_ = 0;
  capacity_ = 0;
}

void MaterialTable::TruncateTo(std::uint16_t count) {
  if (count >= count_) return;
  MemLockGuard<MaterialRecord> table(block_);
  std::memset(table.get() + count, 0, TableBytes(static_cast<std::uint16_t>(count_ - count)));
  count_ = count;
}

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
  const auto newCapacity = static_cast<std::uint16_t>(std::min<int>(count_ + kGrowth, kMaxMaterials));
  if (!platform::MemReAllocWithRetry(block_, TableBytes(newCapacity), kTableFlags)) {
    status_ |= kStoreOutOfMemory;
    return false;
  }
  capacity_ = newCapacity;
  return true;
}

bool MaterialTable::IsPresent(const MaterialRecord& record, std::int32_t skip) const {
  if (!block_) return false;
  const std::string_view name = NameOf(record);
  MemLockGuard<MaterialRecord> table(block_);
  for (std::int32_t i = 0; i < count_; ++i) {
    if (i == skip) continue;
    const MaterialRecord& m = table[static_cast<std::size_t>(i)];
    if (name.empty() ? SameProperties(record, m) : EqualNoCase(name, NameOf(m))) return true;
  }
  return false;
}

int MaterialTable::IsNewMaterial(const MaterialRecord& record) const {
  return IsPresent(Normalized(record), -1) ? 0 : 1;
}

int MaterialTable::AddMaterial(MaterialRecord record) {
  if (!block_ || status_ != 0) return 0;
  if (count_ >= capacity_ && !Grow()) return 0;
  record = Normalized(record);
  if (IsPresent(record, -1)) SetIndexedName(record, count_);
  MemLockGuard<MaterialRecord> table(block_);
  table[count_] = record;
  ++count_;
  return 1;
}

std::uint16_t MaterialTable::FindMaterial(std::string_view name) const {
  if (!block_) return kNone;
  MemLockGuard<MaterialRecord> table(block_);
  for (std::uint16_t i = 0; i < count_; ++i)
    if (EqualNoCase(name, NameOf(table[i]))) return i;
  return kNone;
}

std::uint16_t MaterialTable::FindGeneralMaterial() const {
  return FindMaterial(platform::ResString(kGeneralNameId, "General"));
}

bool MaterialTable::GetMaterial(std::uint16_t index, MaterialRecord& out) const {
  if (index >= count_) return false;
  MemLockGuard<MaterialRecord> table(block_);
  out = table[index];
  return true;
}

int MaterialTable::SetMaterial(std::uint16_t index, MaterialRecord record) {
  if (index >= count_) return AddMaterial(record);
  MemLockGuard<MaterialRecord> table(block_);
  table[index] = Normalized(record);
  return 1;
}

int MaterialTable::DeleteMaterial(std::uint16_t index, const RebindFn& rebind) {
  if (index >= count_) return 0;
  {
    MemLockGuard<MaterialRecord> table(block_);
    std::memmove(table.get() + index, table.get() + index + 1, TableBytes(static_cast<std::uint16_t>(count_ - index - 1)));
    std::memset(table.get() + count_ - 1, 0, sizeof(MaterialRecord));
  }
  --count_;
  std::uint16_t general = kNone;
  if (count_ > 0) {
    general = FindGeneralMaterial();
    if (general == kNone) general = 0;
  }
  if (rebind) rebind(index, general);
  return 1;
}

int MaterialTable::RemoveDuplicateMaterials(const RebindFn& rebind) {
  int removed = 0;
  for (std::int32_t i = count_ - 1; i >= 1; --i) {
    MaterialRecord later{};
    GetMaterial(static_cast<std::uint16_t>(i), later);
    for (std::int32_t j = i - 1; j >= 0; --j) {
      MaterialRecord earlier{};
      GetMaterial(static_cast<std::uint16_t>(j), earlier);
      if (SameProperties(later, earlier)) {
        DeleteMaterial(static_cast<std::uint16_t>(i), rebind);
        ++removed;
        break;
      }
    }
  }
  return removed;
}

// ---- Changing one material -------------------------------------------------------

template <typename Fn>
int MaterialTable::ChangeMaterial(std::uint16_t index, Fn&& fn) {
  if (index < count_) {
    MemLockGuard<MaterialRecord> table(block_);
    fn(table[index]);
    return 1;
  }
  // Past the end: a changed copy of "General" (or of material 0) becomes a
  // new material of the user's, not one of the built-in list.
  MaterialRecord copy{};
  std::uint16_t general = FindGeneralMaterial();
  if (general == kNone) general = 0;
  GetMaterial(general, copy);
  copy.libraryFlag = 0;
  fn(copy);
  return AddMaterial(copy);
}

template <typename Fn>
std::uint8_t MaterialTable::ReadByte(std::uint16_t index, Fn&& fn) const {
  MaterialRecord r{};
  return GetMaterial(index, r) ? fn(r) : std::uint8_t{0};
}

bool MaterialTable::GetMaterialName(std::uint16_t index, char* buffer) const {
  MaterialRecord r{};
  if (!GetMaterial(index, r)) return false;
  std::memcpy(buffer, r.name, sizeof(r.name));
  return true;
}

std::string MaterialTable::GetMaterialName(std::uint16_t index) const {
  MaterialRecord r{};
  return GetMaterial(index, r) ? std::string(NameOf(r)) : std::string();
}

int MaterialTable::SetMaterialName(std::uint16_t index, std::string_view name) {
  if (index >= count_) return ChangeMaterial(index, [&](MaterialRecord& r) { SetName(r, name); });
  MaterialRecord candidate{};
  GetMaterial(index, candidate);
  SetName(candidate, name);
  // The material's own entry does not count against its new name; an empty
  // name always takes the indexed one, since its bytes equal its own.
  if (NameOf(candidate).empty() || IsPresent(candidate, index)) SetIndexedName(candidate, index);
  MemLockGuard<MaterialRecord> table(block_);
  std::memcpy(table[index].name, candidate.name, sizeof(candidate.name));
  return 1;
}

std::int32_t MaterialTable::GetMaterialColor(std::uint16_t index) const {
  MaterialRecord r{};
  if (!GetMaterial(index, r)) return 0;
  return 0x02000000 + r.red + r.green * 256 + r.blue * 65536;
}

int MaterialTable::SetMaterialColor(std::uint16_t index, std::int32_t color) {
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

unsigned MaterialTable::OutstandingLocks() const { return platform::MemLockCount(block_); }

// ---- Built-in material list ------------------------------------------------------

namespace {

bool IsSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

// Reads items the way "%s %d %d %d %d %d %d %d %d %d %d %d" does, within the
// text's bounds.
class ItemScanner {
 public:
  explicit ItemScanner(std::string_view text) : text_(text) {}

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
    while (pos_ < text_.size() && text_[pos_] >= '0' && text_[pos_] <= '9')
      value = value * 10u + static_cast<std::uint32_t>(text_[pos_++] - '0');
    if (pos_ == start) return false;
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
    if (table.IsNewMaterial(r) && table.AddMaterial(r)) {
      ++added;
      if (names) names->emplace_back(NameOf(r));
    }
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
