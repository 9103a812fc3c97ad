#pragma once
// The materials of a drawing: surface properties that shading uses, one
// fixed-size record per material in one movable memory block, addressed by a
// 16-bit index (0xFFFF = none). Names are kept unique without regard to case.
//
// Growth failures set bits in the owner's store status word (0x20 table full,
// 0x01 out of memory); while that word is non-zero no material is appended.
// A refused append leaves the table unchanged.
//
// Modified flag: every operation here that returns 1 (and
// RemoveDuplicateMaterials when it returns a non-zero count) has changed the
// table; the owner then marks its drawing modified.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "platform/memory/memory.h"

#pragma pack(push, 1)

// One material. Bytes 0 to 10 are its property bytes: two materials are
// equal when all eleven are equal. Byte 9 and byte 10 are shading values
// that the renderer reads.
struct MaterialRecord {
  std::uint8_t ambient;       // 0
  std::uint8_t diffuse;       // 1
  std::uint8_t contrast;      // 2
  std::uint8_t specular;      // 3
  std::uint8_t textureScale;  // 4
  std::uint8_t textureType;   // 5: 0 none, 1 marble, 2 grain, 3 wood, 4 cement, 5 patch
  std::uint8_t red;           // 6
  std::uint8_t green;         // 7
  std::uint8_t blue;          // 8
  std::uint8_t byte9;         // 9
  std::uint8_t byte10;        // 10
  char name[17];              // at most 16 characters and a NUL
  std::uint8_t libraryFlag;   // 0xFF for a built-in material, else 0
  std::uint8_t reserved[3];   // spare, zero
};

#pragma pack(pop)

static_assert(sizeof(MaterialRecord) == 32);
static_assert(offsetof(MaterialRecord, name) == 11);
static_assert(offsetof(MaterialRecord, libraryFlag) == 28);
static_assert(std::is_trivially_copyable_v<MaterialRecord>);

class MaterialTable {
 public:
  static constexpr std::uint16_t kNone = 0xFFFF;
  static constexpr std::uint16_t kInitialCapacity = 64;
  static constexpr std::uint16_t kMaxMaterials = 65530;
  static constexpr std::uint16_t kGrowth = 10;
  static constexpr std::size_t kPropertyBytes = 11;
  static constexpr std::size_t kMaxNameLength = 16;
  static constexpr std::uint8_t kLibraryMaterial = 0xFF;
  // String-table id of the general material's name ("General").
  static constexpr unsigned kGeneralNameId = 104;

  // Called by DeleteMaterial for the owner to rebind its entities: every
  // entity of material `deleted` takes `general`, every later index drops by
  // one (ReboundIndex gives the new index of one entity).
  using RebindFn = std::function<void(std::uint16_t deleted, std::uint16_t general)>;

  // Where every material index of the entities goes after several
  // materials were removed at once: the same as the deletions one at a
  // time, in the order they were made, would give.
  struct Remap {
    std::vector<std::uint16_t> newIndex;  // by old index below the old count
    std::uint16_t removed = 0;
    // kNone stays kNone; indices past the old count drop by `removed`.
    std::uint16_t Apply(std::uint16_t material) const;
  };
  using RemapFn = std::function<void(const Remap& remap)>;

  // status: the owner's store status word, read and set by this table.
  explicit MaterialTable(std::uint16_t& status);
  ~MaterialTable();
  MaterialTable(const MaterialTable&) = delete;
  MaterialTable& operator=(const MaterialTable&) = delete;

  // Makes an empty table with room for 64 materials (any previous block is
  // freed first). False (and no table) on failure.
  bool Create();
  void Free();
  bool Exists() const { return static_cast<bool>(block_); }

  std::uint16_t GetCount() const { return count_; }
  std::uint16_t GetCapacity() const { return capacity_; }
  // Drops the materials from index `count` on (readers that put back a table
  // they had started to fill); a count at or above the current one does nothing.
  void TruncateTo(std::uint16_t count);

  // The index an entity's material takes after material `deleted` went and
  // `general` became the fallback; kNone stays kNone.
  static std::uint16_t ReboundIndex(std::uint16_t material, std::uint16_t deleted, std::uint16_t general);
  // True when the eleven property bytes are equal.
  static bool SameProperties(const MaterialRecord& a, const MaterialRecord& b);

  // ---- Whole records ----------------------------------------------------------
  // Appends the record; a record already there (IsNewMaterial) is renamed
  // "Mat_<its new index>". 1, or 0 when refused.
  int AddMaterial(MaterialRecord record);
  // 1 when the record is new: for a named record no material has its name
  // (without regard to case); for an unnamed one no material has its eleven
  // property bytes. 0 when it is already there.
  int IsNewMaterial(const MaterialRecord& record) const;
  // The first material whose name equals `name` without regard to case, or kNone.
  std::uint16_t FindMaterial(std::string_view name) const;
  // Index of "General" (kNone when there is none).
  std::uint16_t FindGeneralMaterial() const;
  // Copies the record; false (out untouched) for an index at or past the count.
  bool GetMaterial(std::uint16_t index, MaterialRecord& out) const;
  // Overwrites the record as given (no name check); an index at or past the
  // count appends it with AddMaterial. 1, or 0 when refused.
  int SetMaterial(std::uint16_t index, MaterialRecord record);
  // Removes the material, moving the later ones down, then calls rebind with
  // the deleted index and the index of "General" in the shortened table (0
  // when there is none, kNone when the table is now empty). 0 for an index
  // at or past the count.
  int DeleteMaterial(std::uint16_t index, const RebindFn& rebind);
  // Deletes every material whose property bytes equal those of an earlier
  // one, with the result of DeleteMaterial for each from the last down (the
  // entities of a deleted material go to "General" as it stood then), in one
  // pass; `remap` is called once when any was deleted. The number deleted.
  int RemoveDuplicateMaterials(const RemapFn& remap);

  // ---- Name, colour, library flag -------------------------------------------------
  // Copies the NUL-terminated name into buffer (17 bytes); false (buffer
  // untouched) for an index at or past the count.
  bool GetMaterialName(std::uint16_t index, char* buffer) const;
  std::string GetMaterialName(std::uint16_t index) const;
  // Renames, keeping names unique: a name that another material has, or an
  // empty name, becomes "Mat_<index>". Names are cut to 16 characters. Past
  // the count a copy of "General" with this name is appended.
  int SetMaterialName(std::uint16_t index, std::string_view name);
  // 0x02000000 + red + green*256 + blue*65536; 0 past the count.
  std::int32_t GetMaterialColor(std::uint16_t index) const;
  // red, green, blue from the low, middle and high byte of colour.
  int SetMaterialColor(std::uint16_t index, std::int32_t color);
  std::uint8_t GetMaterialLibraryFlag(std::uint16_t index) const;

  // ---- Single properties --------------------------------------------------------
  // Getters give 0 past the count. Setters change the material in place and
  // return 1; an index at or past the count appends a copy of "General" (of
  // material 0 when there is none) with the property set, and returns the
  // result of that append.
  std::uint8_t GetMaterialAmbient(std::uint16_t index) const;
  int SetMaterialAmbient(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialDiffuse(std::uint16_t index) const;
  int SetMaterialDiffuse(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialContrast(std::uint16_t index) const;
  int SetMaterialContrast(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialSpecular(std::uint16_t index) const;
  int SetMaterialSpecular(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialTextureScale(std::uint16_t index) const;
  int SetMaterialTextureScale(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialTextureType(std::uint16_t index) const;
  int SetMaterialTextureType(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialByte9(std::uint16_t index) const;
  int SetMaterialByte9(std::uint16_t index, std::uint8_t value);
  std::uint8_t GetMaterialByte10(std::uint16_t index) const;
  int SetMaterialByte10(std::uint16_t index, std::uint8_t value);

  // Locks still held on the block (0 between calls).
  unsigned OutstandingLocks() const;

 private:
  // Changes the record at index with fn, or appends a changed copy of
  // "General" for an index at or past the count.
  template <typename Fn>
  int ChangeMaterial(std::uint16_t index, Fn&& fn);
  template <typename Fn>
  std::uint8_t ReadByte(std::uint16_t index, Fn&& fn) const;
  bool Grow();
  // True when a material other than `skip` is equal to the record by the
  // IsNewMaterial rule.
  bool IsPresent(const MaterialRecord& record, std::int32_t skip) const;

  // Indices of the materials by folded name and by property bytes, each list
  // ascending, so that look-ups do not walk the table. Appends and changes
  // in place keep them; other changes drop them until the next look-up.
  struct Lookup {
    std::unordered_map<std::string, std::vector<std::uint16_t>> byName;
    std::unordered_map<std::string, std::vector<std::uint16_t>> byProperties;
    bool valid = false;
  };
  const Lookup& CurrentLookup() const;
  void DropLookup() const;
  void IndexRecord(const MaterialRecord& record, std::uint16_t index) const;
  void UnindexRecord(const MaterialRecord& record, std::uint16_t index) const;
  // The record at `index` changed from `before` to `after`.
  void Reindex(const MaterialRecord& before, const MaterialRecord& after, std::uint16_t index) const;

  std::uint16_t& status_;
  mutable Lookup lookup_;
  platform::MemBlockOwner block_;
  std::uint16_t count_ = 0;
  std::uint16_t capacity_ = 0;
};

// Reads the built-in material list (items "name ambient diffuse specular
// contrast red green blue byte9 byte10 textureType textureScale" each ended
// by ';' and a line break) into the table: every item that scans to all 12
// fields and that the table does not hold yet is appended as a library
// material, and its name is added to `names` (the material bar's list). The
// list ends at the first item that does not scan or when no ';' follows.
// Reads only within `text`. The number of materials appended.
int LoadBuiltInMaterials(MaterialTable& table, std::string_view text, std::vector<std::string>* names);
// The program's built-in material list text.
std::string_view BuiltInMaterialListText();
