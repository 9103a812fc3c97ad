// The DWG reader: file header and section locators, the header and class
// sections (framing, sizes, CRCs), the object map, and every object it
// points at, written out as the ASCII DXF text of the same release.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>

#include "platform/dwg/dwg_internal.h"
#include "platform/dwg/dwgfile.h"

namespace platform {

namespace {

using namespace dwg;

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;
// Offset 21 holds the 32-bit locator count and the locators start right after it, at 25. Each
// takes 9 bytes: a section number, a 32-bit file offset and a 32-bit size.
constexpr std::size_t kLocatorTableAt = 0x15;
constexpr std::size_t kLocatorSize = 9;
constexpr std::uint32_t kMaxLocators = 16;

// Thrown by `Reader::Fail` and caught in `DwgToDxf`, so the parsing steps need no status results
// of their own.
struct Failure {
  std::string message;
};

struct ClassDef {
  std::uint16_t number = 0;
  std::string app, cpp, dxfName;
  bool entity = false;
};

// One decoded object: what the DXF text needs of it.
struct Obj {
  std::uint64_t handle = 0;
  std::uint16_t type = 0;
  // Points into `Reader::classes_`, which must not grow once objects are being read.
  const ClassDef* classDef = nullptr;
  bool entity = false;
  bool decoded = false;  // a kind this reader converts
  // Entities.
  std::uint8_t entMode = 0;  // 0 owned, 1 paper space, 2 model space
  // Stays 0 for entities stored with mode 1 or 2, which carry no owner handle; `Run` works out
  // their owner from the mode.
  std::uint64_t owner = 0;
  std::uint64_t layer = 0;
  std::uint64_t ltype = 0;  // 0: by layer
  int color = 256;
  double ltypeScale = 1.0;
  int invisible = 0;
  DxfGroups fields;
  std::uint64_t style = 0, block = 0, dimstyle = 0;
  bool hasAttribs = false;
  // Table entries and block headers.
  std::string name;
  // Collected directly as DXF group 70 bits, so the table and block writers emit it unchanged.
  int flags = 0;
  std::uint64_t blockEntity = 0, endblk = 0;
  Point3 base;
  std::string xrefPath;
  std::vector<std::pair<std::string, std::uint64_t>> items;  // dictionary entries
};

// The do-while makes zero come out as "0" instead of an empty string; 31 gives "1F".
std::string Hex(std::uint64_t v) {
  static const char* digits = "0123456789ABCDEF";
  std::string s;
  do {
    s.insert(s.begin(), digits[v & 15]);
    v >>= 4;
  } while (v);
  return s;
}

// Does no range check: the caller must know that four bytes exist at `at`.
std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
  return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
         std::uint32_t{b[at + 3]} << 24;
}
std::uint16_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

// Compares `at` with the size before subtracting, so an offset past the end gives false instead of
// wrapping around.
bool HasSentinel(std::span<const std::uint8_t> b, std::size_t at, const Sentinel& s) {
  return at <= b.size() && b.size() - at >= s.size() && std::equal(s.begin(), s.end(), b.begin() + at);
}

// Decodes one file in two phases. The `Read` methods check and load everything into `objects_`,
// then the `Write` methods walk those objects and append DXF groups to `out_`. `Run` fixes the
// order; the writers need the object map, the two space handles and the child lists to be
// complete.
class Reader {
 public:
  Reader(std::span<const std::uint8_t> bytes, bool release14) : bytes_(bytes), release14_(release14) {}

  void Run(std::string& dxf);

 private:
  struct Section {
    std::size_t at = 0, size = 0;
  };

  [[noreturn]] void Fail(const std::string& what) { throw Failure{"damaged DWG file: " + what}; }
  void ReadFileHeader();
  // The bytes between a section's sentinels, after its size, CRC checked.
  std::span<const std::uint8_t> FramedSection(const Section& s, const Sentinel& begin, const Sentinel& end,
                                              const char* what);
  void ReadClasses();
  void ReadObjectMap();
  void ReadObject(std::uint64_t handle, std::size_t at);
  bool IsEntityType(std::uint16_t type, const ClassDef* cls) const;
  void ReadEntity(DwgBitReader& in, Obj& o);
  void ReadNonEntity(DwgBitReader& in, Obj& o, std::uint32_t dataBits);
  void ReadHandles(DwgBitReader& in, Obj& o, std::uint32_t numReactors);
  // Relative references are resolved against the object's own handle, so `o.handle` has to be set
  // before the first call.
  std::uint64_t Ref(DwgBitReader& in, const Obj& o) { return DwgBitReader::Resolve(in.H(), o.handle); }
  void ReadTableEntry(DwgBitReader& in, Obj& o);

  // DXF text.
  void Put(int code, const std::string& value);
  void Put(int code, double v) { Put(code, FormatDxfNumber(v)); }
  void PutInt(int code, long long v) { Put(code, std::to_string(v)); }
  void PutGroups(const DxfGroups& groups);
  const Obj* Find(std::uint64_t handle) const;
  std::string NameOf(std::uint64_t handle, const char* fallback) const;
  std::vector<const Obj*> OfType(std::uint16_t type) const;
  void WriteHeader();
  void DecodeHeaderVariables(std::span<const std::uint8_t> data);
  void WriteClasses();
  void WriteTables();
  void WriteTable(const char* name, std::uint16_t controlType, std::uint16_t entryType);
  void WriteTableEntry(const char* kind, const Obj& e, std::uint64_t control);
  void WriteBlocks();
  void WriteEntities();
  void WriteObjects();
  void WriteEntity(const Obj& e, std::uint64_t ownerForDxf);
  void WriteEntityWithChildren(const Obj& e, std::uint64_t ownerForDxf);

  std::span<const std::uint8_t> bytes_;
  bool release14_;
  std::map<int, Section> sections_;
  // `classByNumber_` and each object's `classDef` hold pointers into this vector, so it is filled
  // completely before either is set.
  std::vector<ClassDef> classes_;
  std::map<std::uint16_t, const ClassDef*> classByNumber_;
  std::map<std::uint64_t, std::size_t> objectMap_;
  // Ordered by handle, which makes the output order repeatable. Map nodes don't move, so the
  // pointers that `Find` and `OfType` hand out stay good as long as nothing is erased.
  std::map<std::uint64_t, Obj> objects_;
  std::map<std::uint64_t, std::vector<std::uint64_t>> children_;  // owner -> entities, by handle
  std::uint64_t modelSpace_ = 0, paperSpace_ = 0;
  // One more than the highest handle in the object map; written out as $HANDSEED, the next free
  // handle.
  std::uint64_t handleSeed_ = 1;
  // The header variables the DXF text carries (AC1012's layout only).
  struct HeaderValues {
    bool decoded = false;
    double ltScale = 1.0, pdSize = 0.0;
    int pdMode = 0;
    bool tileMode = true, plineGen = false;
    Point3 extMin, extMax;
  } header_;
  // Null until `Run` reaches the writing phase. `Put` dereferences it without a check, so nothing
  // may be written earlier.
  std::string* out_ = nullptr;
};

// Checks sizes in two stages: first enough bytes to read the count, then enough for that many
// locators, the CRC and the sentinel. Nothing from the locator table is used before the CRC has
// matched.
void Reader::ReadFileHeader() {
  if (bytes_.size() < kLocatorTableAt + 4) Fail("the file header is cut short");
  const std::uint32_t count = Le32(bytes_, kLocatorTableAt);
  if (count < 3 || count > kMaxLocators) Fail("the file header lists " + std::to_string(count) + " sections");
  // The CRC sits straight after the last locator: with 3 locators at 21 + 4 + 27 = 52, with 5 at
  // 70. It covers all the bytes before that point.
  const std::size_t crcAt = kLocatorTableAt + 4 + count * kLocatorSize;
  if (bytes_.size() < crcAt + 2 + kSentinelFileHeaderEnd.size()) Fail("the file header is cut short");
  const std::uint16_t computed = DwgCrc(bytes_.subspan(0, crcAt), kCrcSeedFileHeader);
  const std::uint16_t stored = Le16(bytes_, crcAt);
  // Accepts the CRC with the count-dependent mask as well as the bare value.
  if (stored != (computed ^ FileHeaderCrcMask(count)) && stored != computed) Fail("the file header's CRC is wrong");
  if (!HasSentinel(bytes_, crcAt + 2, kSentinelFileHeaderEnd)) Fail("the file header's end sentinel is missing");
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = kLocatorTableAt + 4 + i * kLocatorSize;
    const int number = bytes_[at];
    const std::uint32_t seeker = Le32(bytes_, at + 1);
    const std::uint32_t size = Le32(bytes_, at + 5);
    // Written as a subtraction because offset plus size could wrap in 32 bits and pass for a small
    // number.
    if (seeker > bytes_.size() || size > bytes_.size() - seeker)
      Fail("section " + std::to_string(number) + " lies outside the file");
    sections_[number] = Section{seeker, size};
  }
  // 0 is the header variables, 1 the classes and 2 the object map. `Run` indexes these three
  // without looking again, so their presence is settled here.
  for (int needed : {0, 1, 2})
    if (!sections_.contains(needed)) Fail("section " + std::to_string(needed) + " is not listed");
}

// The frame is a 16-byte sentinel, a 4-byte size, the data, a 2-byte CRC and a 16-byte end
// sentinel: 38 bytes around the data. The declared size may be smaller than the section allows but
// not larger. The returned span points into `bytes_`.
std::span<const std::uint8_t> Reader::FramedSection(const Section& s, const Sentinel& begin, const Sentinel& end,
                                                    const char* what) {
  const auto section = bytes_.subspan(s.at, s.size);
  if (section.size() < 16 + 4 + 2 + 16) Fail(std::string("the ") + what + " section is too small");
  if (!HasSentinel(section, 0, begin)) Fail(std::string("the ") + what + " section's sentinel is missing");
  const std::uint32_t size = Le32(section, 16);
  if (size > section.size() - (16 + 4 + 2 + 16)) Fail(std::string("the ") + what + " section's size is too large");
  // Covers the size field as well as the data, starting just after the first sentinel. For 100
  // data bytes that is 104 bytes from offset 16, with the CRC at 120 and the end sentinel at 122.
  const std::uint16_t crc = DwgCrc(section.subspan(16, 4 + size), kCrcSeedSection);
  if (crc != Le16(section, 20 + size)) Fail(std::string("the ") + what + " section's CRC is wrong");
  if (!HasSentinel(section, 22 + size, end)) Fail(std::string("the ") + what + " section's end sentinel is missing");
  return section.subspan(20, size);
}

void Reader::ReadClasses() {
  const auto data = FramedSection(sections_[1], kSentinelClassesBegin, kSentinelClassesEnd, "class");
  DwgBitReader in(data);
  // A class takes at least 22 bits; what is left over is padding.
  while (in.AtLeast(22) && in.BitLimit() - in.Position() >= 8 * 5) {
    ClassDef c;
    c.number = in.BS();
    in.BS();  // version
    c.app = in.TV();
    c.cpp = in.TV();
    c.dxfName = in.TV();
    in.B();  // was a zombie
    const std::uint16_t itemClass = in.BS();
    if (in.Failed()) Fail("a class is cut short");
    // The item class tells the two sorts of class apart: 0x1F2 marks entities and 0x1F3 other
    // objects. `IsEntityType` relies on this, as the two have different common fields.
    if (itemClass != 0x1F2 && itemClass != 0x1F3) Fail("a class has an unknown kind");
    c.entity = itemClass == 0x1F2;
    // Lower numbers belong to the built-in object types, and `ReadObject` looks up a class only
    // from this number on.
    if (c.number < kFirstClassType) Fail("a class number is below 500");
    classes_.push_back(std::move(c));
  }
}

// Walks a chain of sections, each with a size, packed entries and its own CRC, until one of size 2
// holds nothing but its size. The chain must end that way; running out of bytes first is an error.
void Reader::ReadObjectMap() {
  const Section& s = sections_[2];
  std::size_t at = s.at;
  const std::size_t end = s.at + s.size;
  for (;;) {
    if (end - at < 2) Fail("the object map is cut short");
    const std::size_t size = std::size_t{bytes_[at]} << 8 | bytes_[at + 1];  // big-endian
    if (size < 2 || size > kObjectMapSectionMax) Fail("an object map section has a bad size");
    // The size counts its own two bytes but not the CRC behind them, hence the extra 2 here and in
    // the step to the next section.
    if (end - at < size + 2) Fail("an object map section runs past its end");
    const std::uint16_t crc = static_cast<std::uint16_t>(bytes_[at + size] << 8 | bytes_[at + size + 1]);
    if (DwgCrc(bytes_.subspan(at, size), kCrcSeedSection) != crc) Fail("an object map section's CRC is wrong");
    if (size == 2) break;  // the closing empty section
    DwgBitReader in(bytes_.subspan(at + 2, size - 2));
    // Entries are stored as differences, and both running sums restart at zero in each section.
    // The pairs (5, 100) and (2, 50) mean handle 5 at offset 100 and handle 7 at 150.
    std::uint64_t handle = 0;
    std::int64_t location = 0;
    while (in.Position() < in.BitLimit()) {
      const std::uint64_t step = in.MC();
      // Signed because objects need not lie in the file in handle order, so an offset may step
      // backwards.
      const std::int64_t move = in.SignedMC();
      if (in.Failed()) Fail("an object map entry is cut short");
      if (step == 0 && !objectMap_.empty() && handle != 0) Fail("the object map repeats a handle");
      handle += step;
      location += move;
      if (location < 0 || static_cast<std::uint64_t>(location) >= bytes_.size())
        Fail("object " + Hex(handle) + " lies outside the file");
      objectMap_[handle] = static_cast<std::size_t>(location);
    }
    at += size + 2;
  }
}

// A class-defined type goes by what its class says; the rest go by fixed type numbers. The answer
// picks the layout of the common fields, so a wrong one would misread the whole object.
bool Reader::IsEntityType(std::uint16_t type, const ClassDef* cls) const {
  if (cls) return cls->entity;
  return (type >= 1 && type <= 41) || type == kMText || type == 45 || type == 46 || type == 47 ||
         type == kLwPolyline;
}

// Loads the object at one map entry: size, type, handle, CRC, extended data, then the fields for
// its sort. Kinds that aren't converted are stored too, with `decoded` false, and the writers pass
// over them.
void Reader::ReadObject(std::uint64_t handle, std::size_t at) {
  DwgBitReader sizeReader(bytes_.subspan(at));
  const std::uint32_t size = sizeReader.MS();
  // The size prefix is made of whole 16-bit units, so the bit position divides evenly. The
  // object's size counts from here, without the prefix and without the two CRC bytes at the end.
  const std::size_t dataAt = at + sizeReader.Position() / 8;
  if (sizeReader.Failed() || dataAt > bytes_.size() || size > bytes_.size() - dataAt ||
      bytes_.size() - dataAt - size < 2)
    Fail("object " + Hex(handle) + " runs past the end of the file");
  DwgBitReader in(bytes_.subspan(dataAt, size));
  Obj o;
  o.type = in.BS();
  o.handle = in.H().value;
  if (in.Failed()) Fail("object " + Hex(handle) + " is cut short");
  // The handle first: a map that points many entries at one large object
  // fails at the second, before its CRC is computed again.
  if (o.handle != handle) Fail("object " + Hex(handle) + " carries handle " + Hex(o.handle));
  // Starts at the size prefix, not at the data, so a changed size also breaks the CRC.
  const std::uint16_t crc = DwgCrc(bytes_.subspan(at, dataAt - at + size), kCrcSeedSection);
  if (crc != Le16(bytes_, dataAt + size)) Fail("object " + Hex(handle) + "'s CRC is wrong");
  if (o.type >= kFirstClassType) {
    if (const auto it = classByNumber_.find(o.type); it != classByNumber_.end()) o.classDef = it->second;
    if (!o.classDef) Fail("object " + Hex(handle) + " has a type no class defines");
  }
  // Extended data: skipped, each block sized by its length.
  for (std::uint16_t eed = in.BS(); eed != 0 && !in.Failed(); eed = in.BS()) {
    // The block's length doesn't include this handle, so it is read before the counted bytes.
    in.H();
    in.Bytes(eed);
  }
  o.entity = IsEntityType(o.type, o.classDef);
  if (o.entity) {
    ReadEntity(in, o);
  } else {
    // The bit offset, from the start of the object's data, at which its handle references begin.
    // Entities store the same value after their optional picture and read it themselves.
    const std::uint32_t dataBits = in.RL();
    ReadNonEntity(in, o, dataBits);
  }
  if (in.Failed() && o.type == kDictionary) {
    // Only the OBJECTS section lists dictionaries: one whose CRC holds but
    // whose items do not read is left out rather than failing the drawing.
    o.decoded = false;
    o.items.clear();
  } else if (in.Failed()) {
    Fail("object " + Hex(handle) + " is cut short");
  }
  // The groups are already text at this point, so the check looks for the words `FormatDxfNumber`
  // writes for non-finite values. It is limited to codes that hold reals: a TEXT whose content is
  // "information" must not be refused for its "inf".
  const bool finite = std::isfinite(o.ltypeScale) && std::isfinite(o.base.x) && std::isfinite(o.base.y) &&
                      std::isfinite(o.base.z) &&
                      std::all_of(o.fields.begin(), o.fields.end(), [](const DxfGroup& g) {
                        const bool real = (g.code >= 10 && g.code <= 59) || (g.code >= 110 && g.code <= 149) ||
                                          (g.code >= 210 && g.code <= 239);
                        return !real || (g.value.find("nan") == std::string::npos &&
                                         g.value.find("inf") == std::string::npos);
                      });
  if (!finite) Fail("object " + Hex(handle) + " holds a number that is not finite");
  objects_.emplace(handle, std::move(o));
}

// Reads the references that open every handle part: the owner, where one is stored, then the
// reactors and the extension dictionary. The last two aren't kept but have to be consumed, since
// the references after them have no positions of their own.
void Reader::ReadHandles(DwgBitReader& in, Obj& o, std::uint32_t numReactors) {
  if (!o.entity || o.entMode == 0) o.owner = Ref(in, o);
  // A handle reference takes at least 8 bits, so a larger count can't fit in the object.
  if (numReactors > in.BitLimit() / 8) {
    in.Fail();
    return;
  }
  for (std::uint32_t i = 0; i < numReactors && !in.Failed(); ++i) in.H();
  in.H();  // extension dictionary
}

// The fields that open each named table record. The two bits become the DXF flags 64 and 16 in
// group 70; the record's own bits are added by the caller.
void Reader::ReadTableEntry(DwgBitReader& in, Obj& o) {
  o.name = in.TV();
  if (in.B()) o.flags |= 64;
  in.BS();  // xref index + 1
  if (in.B()) o.flags |= 16;
}

// Decodes the table records, block headers and dictionaries the DXF text needs. Each case reads
// its data fields, jumps to the handle part and reads the references in stored order. Types that
// fall to the default return with `decoded` still false.
void Reader::ReadNonEntity(DwgBitReader& in, Obj& o, std::uint32_t dataBits) {
  const std::uint32_t numReactors = in.BL();
  // Jumps over data fields that weren't read. A target behind the current position means the
  // fields ran into the handles, and is treated as damage.
  auto seekHandles = [&] {
    if (dataBits < in.Position() || dataBits > in.BitLimit()) in.Fail();
    else in.Seek(dataBits);
  };
  switch (o.type) {
    case kBlockControl: case kLayerControl: case kStyleControl: case kLtypeControl: case kViewControl:
    case kUcsControl: case kVportControl: case kAppidControl: case kDimstyleControl: case kVpEntHdrControl:
      // The entry count is passed over, and the entries' handles aren't read either: `WriteTable`
      // collects the records by type. What matters here is the control's own handle, which becomes
      // the table's.
      in.BL();
      seekHandles();
      ReadHandles(in, o, numReactors);
      o.decoded = true;
      return;
    case kLayer: {
      ReadTableEntry(in, o);
      if (in.B()) o.flags |= 1;
      const bool on = in.B();
      if (in.B()) o.flags |= 2;
      if (in.B()) o.flags |= 4;
      o.color = static_cast<std::int16_t>(in.BS());
      // DXF has no flag for a layer that is off and negates its colour: colour 7 goes out as -7.
      // The sign test leaves a colour that is already negative alone.
      if (!on && o.color > 0) o.color = -o.color;
      seekHandles();
      ReadHandles(in, o, numReactors);
      in.H();  // xref block
      o.ltype = Ref(in, o);
      break;
    }
    case kStyle: {
      ReadTableEntry(in, o);
      if (in.B()) o.flags |= 4;
      if (in.B()) o.flags |= 1;
      o.fields.push_back({40, FormatDxfNumber(in.BD())});
      o.fields.push_back({41, FormatDxfNumber(in.BD())});
      o.fields.push_back({50, FormatDxfNumber(in.BD() * kDegreesPerRadian)});
      o.fields.push_back({71, std::to_string(in.RC())});
      o.fields.push_back({42, FormatDxfNumber(in.BD())});
      o.fields.push_back({3, in.TV()});
      o.fields.push_back({4, in.TV()});
      seekHandles();
      ReadHandles(in, o, numReactors);
      break;
    }
    case kLtype: {
      ReadTableEntry(in, o);
      o.fields.push_back({3, in.TV()});
      // Stored ahead of the alignment and dash count but pushed after them as group 40, to follow
      // the order of the DXF record.
      const double length = in.BD();
      o.fields.push_back({72, std::to_string(in.RC())});
      const unsigned dashes = in.RC();
      o.fields.push_back({73, std::to_string(dashes)});
      o.fields.push_back({40, FormatDxfNumber(length)});
      for (unsigned i = 0; i < dashes && !in.Failed(); ++i) {
        o.fields.push_back({49, FormatDxfNumber(in.BD())});
        const std::int16_t shape = static_cast<std::int16_t>(in.BS());
        // These four are stored for each dash, simple or not, so they are read before the flag
        // that tells whether they mean anything. A plain dash yields just groups 49 and 74.
        const double dx = in.RD(), dy = in.RD(), scale = in.BD(), rotation = in.BD();
        const std::uint16_t shapeFlag = in.BS();
        o.fields.push_back({74, std::to_string(shapeFlag)});
        if (shapeFlag != 0) {
          o.fields.push_back({75, std::to_string(shape)});
          o.fields.push_back({46, FormatDxfNumber(scale)});
          o.fields.push_back({50, FormatDxfNumber(rotation * kDegreesPerRadian)});
          o.fields.push_back({44, FormatDxfNumber(dx)});
          o.fields.push_back({45, FormatDxfNumber(dy)});
        }
      }
      in.Bytes(256);  // the texts of complex dashes
      seekHandles();
      ReadHandles(in, o, numReactors);
      break;
    }
    case kAppid:
      ReadTableEntry(in, o);
      in.RC();
      seekHandles();
      ReadHandles(in, o, numReactors);
      break;
    case kBlockHeader: {
      ReadTableEntry(in, o);
      if (in.B()) o.flags |= 1;
      if (in.B()) o.flags |= 2;
      const bool xref = in.B();
      const bool overlaid = in.B();
      if (xref) o.flags |= 4;
      if (overlaid) o.flags |= 8;
      o.base = in.BD3();
      o.xrefPath = in.TV();
      seekHandles();
      ReadHandles(in, o, numReactors);
      in.H();  // xref block
      o.blockEntity = Ref(in, o);
      // References to the first and last entity are stored only for blocks that are neither xrefs
      // nor overlays. Reading them for the others would take the ENDBLK reference for an entity.
      if (!xref && !overlaid) {
        in.H();  // first entity
        in.H();  // last entity
      }
      o.endblk = Ref(in, o);
      break;
    }
    case kDictionary: {
      const std::uint32_t count = in.BL();
      // AC1014 puts one more byte here than AC1012; without this read all the names after it would
      // be misaligned.
      if (release14_) in.RC();
      if (count > in.BitLimit() / 16) {
        in.Fail();
        return;
      }
      // The names lie in the data part and their handles in the handle part, so the names are
      // gathered first and paired by index. If a name fails to read, the second loop doesn't
      // start, which keeps `names[i]` within the vector.
      std::vector<std::string> names;
      for (std::uint32_t i = 0; i < count && !in.Failed(); ++i) names.push_back(in.TV());
      seekHandles();
      ReadHandles(in, o, numReactors);
      for (std::uint32_t i = 0; i < count && !in.Failed(); ++i) o.items.emplace_back(names[i], Ref(in, o));
      break;
    }
    default: return;  // objects the DXF text does not carry
  }
  o.decoded = true;
}

// Reads the common entity fields, the fields of the kind, then the references. The kind's fields
// come from a layout table, from a hand-written case, or from both, where the case adds what a
// table can't express. Failures stay in `in` and are reported by `ReadObject`.
void Reader::ReadEntity(DwgBitReader& in, Obj& o) {
  if (in.B()) {  // a picture of the entity, not needed
    const std::uint32_t pictureSize = in.RL();
    in.Bytes(pictureSize);
  }
  const std::uint32_t dataBits = in.RL();
  o.entMode = in.BB();
  const std::uint32_t numReactors = in.BL();
  // Both bits are read here but take effect in the handle part: they tell whether a linetype
  // reference and the neighbour links are stored there.
  const bool byLayerLtype = in.B();
  const bool noLinks = in.B();
  o.color = static_cast<std::int16_t>(in.BS());
  o.ltypeScale = in.BD();
  o.invisible = in.BS();
  if (in.Failed()) return;

  // Lightweight polylines may come as a class-defined type, whose number varies from file to file.
  // They are matched by class name and handled as the built-in kind, while `o.type` keeps the
  // number in the file.
  std::uint16_t type = o.type;
  if (o.classDef && o.classDef->dxfName == "LWPOLYLINE") type = kLwPolyline;
  const EntityLayout* layout = LayoutByType(type);
  if (layout) {
    // The entity name must be the first group: `WriteEntity` takes it from there and skips that
    // entry in its loop. The cases below that assign `o.fields` afresh keep to this as well.
    o.fields.push_back({0, layout->dxfName});
    // The result can be ignored because the failure also stays set in `in`, which is tested after
    // the switch.
    DecodeFields(in, layout->fields, o.fields);
    o.decoded = true;
  }
  switch (type) {
    case kInsert: case kMinsert:
      o.hasAttribs = in.B();
      if (type == kMinsert) {
        o.fields.push_back({70, std::to_string(in.BS())});
        o.fields.push_back({71, std::to_string(in.BS())});
        o.fields.push_back({44, FormatDxfNumber(in.BD())});
        o.fields.push_back({45, FormatDxfNumber(in.BD())});
      }
      break;
    case kVertex2d: {
      o.fields = {{0, "VERTEX"}, {100, "AcDbVertex"}, {100, "AcDb2dVertex"}};
      const std::uint8_t flags = in.RC();
      const Point3 p = in.BD3();
      double start = in.BD();
      // A negative start width stands for equal start and end widths.
      const double end = start < 0 ? -start : in.BD();
      // Done after `end` is chosen, because the sign tells whether a second width is stored. A
      // stored -0.5 gives 0.5 for both widths and no further read.
      start = std::fabs(start);
      const double bulge = in.BD();
      const double tangent = in.BD();
      o.fields.insert(o.fields.end(), {{10, FormatDxfNumber(p.x)}, {20, FormatDxfNumber(p.y)},
                                       {30, FormatDxfNumber(p.z)}, {40, FormatDxfNumber(start)},
                                       {41, FormatDxfNumber(end)}, {42, FormatDxfNumber(bulge)},
                                       {70, std::to_string(flags)}, {50, FormatDxfNumber(tangent * kDegreesPerRadian)}});
      o.decoded = true;
      break;
    }
    case kVertexPfaceFace:
      // A face record stores vertex indices and no position, while its DXF form has a point, so a
      // zero one is added along with flag 128 for a face.
      o.fields.insert(o.fields.end(), {{10, "0.0"}, {20, "0.0"}, {30, "0.0"}, {70, "128"}});
      break;
    case kPolyline3d: {
      // The two bytes merge into one DXF flag: 8 marks a 3D polyline, bits 2 and 4 come from the
      // fit byte and bit 1 from the closed byte. A closed polyline without fitting gives 9.
      const std::uint8_t fit = in.RC();
      const std::uint8_t closed = in.RC();
      o.fields = {{0, "POLYLINE"}, {100, "AcDb3dPolyline"}, {10, "0.0"}, {20, "0.0"}, {30, "0.0"},
                  {70, std::to_string(8 | (fit & 6) | (closed & 1))}};
      o.decoded = true;
      break;
    }
    case kPolylineMesh:
      // The stored flags lack the bit that tells a mesh from other polylines in DXF, so 16 is
      // merged into the group the layout pushed: 1 becomes 17.
      for (DxfGroup& g : o.fields)
        if (g.code == 70) g.value = std::to_string(std::stoi(g.value) | 16);
      break;
    case kPolylinePface: o.fields.push_back({70, "64"}); break;
    case kSpline: {
      o.fields = {{0, "SPLINE"}, {100, "AcDbSpline"}};
      // Selects between two different layouts: 2 stores fit points with end tangents, 1 stores
      // knots and control points. Any other value fails, as nothing after it could be placed.
      const std::uint16_t scenario = in.BS();
      o.fields.push_back({71, std::to_string(in.BS())});
      int flags = 8;
      if (scenario == 2) {
        o.fields.push_back({44, FormatDxfNumber(in.BD())});
        const Point3 a = in.BD3(), b = in.BD3();
        const std::uint32_t fits = in.BL();
        // A point is three bitdoubles of at least 2 bits each, so more than one per 6 bits can't
        // be real. Failing here also keeps the loop below from starting.
        if (fits > in.BitLimit() / 6) in.Fail();
        o.fields.insert(o.fields.end(), {{12, FormatDxfNumber(a.x)}, {22, FormatDxfNumber(a.y)},
                                         {32, FormatDxfNumber(a.z)}, {13, FormatDxfNumber(b.x)},
                                         {23, FormatDxfNumber(b.y)}, {33, FormatDxfNumber(b.z)},
                                         {74, std::to_string(fits)}, {70, std::to_string(flags)}});
        for (std::uint32_t i = 0; i < fits && !in.Failed(); ++i) {
          const Point3 p = in.BD3();
          o.fields.insert(o.fields.end(), {{11, FormatDxfNumber(p.x)}, {21, FormatDxfNumber(p.y)},
                                           {31, FormatDxfNumber(p.z)}});
        }
      } else if (scenario == 1) {
        if (in.B()) flags |= 4;
        if (in.B()) flags |= 1;
        if (in.B()) flags |= 2;
        const double knotTol = in.BD(), ctrlTol = in.BD();
        const std::uint32_t knots = in.BL(), ctrls = in.BL();
        const bool weighted = in.B();
        // The same bound for knots, at 2 bits or more each, and control points, at 6. The groups
        // pushed next are harmless after a failure, since `ReadObject` then refuses the object.
        if (knots > in.BitLimit() / 2 || ctrls > in.BitLimit() / 6) in.Fail();
        o.fields.insert(o.fields.end(), {{70, std::to_string(flags)}, {72, std::to_string(knots)},
                                         {73, std::to_string(ctrls)}, {74, "0"}, {42, FormatDxfNumber(knotTol)},
                                         {43, FormatDxfNumber(ctrlTol)}});
        for (std::uint32_t i = 0; i < knots && !in.Failed(); ++i) o.fields.push_back({40, FormatDxfNumber(in.BD())});
        for (std::uint32_t i = 0; i < ctrls && !in.Failed(); ++i) {
          const Point3 p = in.BD3();
          o.fields.insert(o.fields.end(), {{10, FormatDxfNumber(p.x)}, {20, FormatDxfNumber(p.y)},
                                           {30, FormatDxfNumber(p.z)}});
          if (weighted) o.fields.push_back({41, FormatDxfNumber(in.BD())});
        }
      } else {
        in.Fail();
      }
      o.decoded = true;
      break;
    }
    case kLwPolyline: {
      o.fields = {{0, "LWPOLYLINE"}, {100, "AcDbPolyline"}};
      // Tells which of the optional values follow. Each absent one keeps the default set below:
      // zero widths and heights, and a normal of 0, 0, 1.
      const std::uint16_t flag = in.BS();
      double width = 0.0, elevation = 0.0, thickness = 0.0;
      Point3 normal{0.0, 0.0, 1.0};
      if (flag & 4) width = in.BD();
      if (flag & 8) elevation = in.BD();
      if (flag & 2) thickness = in.BD();
      if (flag & 1) normal = in.BD3();
      const std::uint32_t points = in.BL();
      const std::uint32_t bulges = (flag & 16) ? in.BL() : 0;
      const std::uint32_t widths = (flag & 32) ? in.BL() : 0;
      // The vectors are sized from these counts, so the counts are checked against the smallest
      // encoding first: 128 bits for a point of two raw doubles, 2 for a bulge, 4 for a pair of
      // widths.
      if (points > in.BitLimit() / 128 || bulges > in.BitLimit() / 2 || widths > in.BitLimit() / 4) {
        in.Fail();
        break;
      }
      // DXF closed (1) and plinegen (128) from the DWG flag bits 512 and 256.
      const int dxfFlags = ((flag & 512) ? 1 : 0) | ((flag & 256) ? 128 : 0);
      o.fields.insert(o.fields.end(), {{90, std::to_string(points)}, {70, std::to_string(dxfFlags)},
                                       {43, FormatDxfNumber(width)}, {38, FormatDxfNumber(elevation)},
                                       {39, FormatDxfNumber(thickness)}});
      // The file stores all points, then all bulges, then all width pairs, whereas DXF lists each
      // vertex with its own values. Hence three arrays first and one merged loop after.
      std::vector<Point3> pts(points);
      for (auto& p : pts) p = in.RD2();
      std::vector<double> bulge(bulges);
      for (double& b : bulge) b = in.BD();
      std::vector<std::pair<double, double>> w(widths);
      for (auto& ww : w) {
        ww.first = in.BD();
        ww.second = in.BD();
      }
      for (std::uint32_t i = 0; i < points; ++i) {
        o.fields.push_back({10, FormatDxfNumber(pts[i].x)});
        o.fields.push_back({20, FormatDxfNumber(pts[i].y)});
        // There may be fewer widths or bulges than points; the vertices beyond them go out without
        // those groups.
        if (i < widths) {
          o.fields.push_back({40, FormatDxfNumber(w[i].first)});
          o.fields.push_back({41, FormatDxfNumber(w[i].second)});
        }
        if (i < bulges) o.fields.push_back({42, FormatDxfNumber(bulge[i])});
      }
      o.fields.insert(o.fields.end(), {{210, FormatDxfNumber(normal.x)}, {220, FormatDxfNumber(normal.y)},
                                       {230, FormatDxfNumber(normal.z)}});
      o.decoded = true;
      break;
    }
    default: break;
  }
  // An entity that isn't converted never reaches the text, so its references aren't needed.
  if (!o.decoded || in.Failed()) return;
  if (dataBits < in.Position() || dataBits > in.BitLimit()) {
    in.Fail();
    return;
  }
  in.Seek(dataBits);
  ReadHandles(in, o, numReactors);
  o.layer = Ref(in, o);
  if (!byLayerLtype) o.ltype = Ref(in, o);
  // The neighbour links are passed over, since owners and handle order replace them, but they must
  // be consumed to reach the references of the kind.
  if (!noLinks) {
    in.H();  // previous entity
    in.H();  // next entity
  }
  switch (layout ? layout->refs : Refs::kNone) {
    case Refs::kStyle: o.style = Ref(in, o); break;
    case Refs::kInsert:
      o.block = Ref(in, o);
      // Three references lead to the first and last attribute and the SEQEND. They aren't needed,
      // because the attributes name this insert as their owner and `Run` groups them by that.
      if (o.hasAttribs) {
        in.H();
        in.H();
        in.H();
      }
      break;
    case Refs::kDimension:
      o.dimstyle = Ref(in, o);
      o.block = Ref(in, o);
      break;
    case Refs::kComplex: break;  // the vertices are found by their owner
    case Refs::kNone: break;
  }
}

// ---- DXF text ------------------------------------------------------------

void Reader::Put(int code, const std::string& value) {
  // A group is two lines, the code padded to three columns and then the value, so group 0 starts
  // with two spaces.
  char buffer[16];
  const int n = std::snprintf(buffer, sizeof buffer, "%3d\n", code);
  out_->append(buffer, static_cast<std::size_t>(n));
  // A line break inside a text from the file would start a group of its
  // own in the DXF text: it becomes a space.
  const std::size_t from = out_->size();
  out_->append(value);
  for (std::size_t i = from; i < out_->size(); ++i)
    if ((*out_)[i] == '\n' || (*out_)[i] == '\r') (*out_)[i] = ' ';
  out_->push_back('\n');
}

void Reader::PutGroups(const DxfGroups& groups) {
  for (const DxfGroup& g : groups) Put(g.code, g.value);
}

const Obj* Reader::Find(std::uint64_t handle) const {
  const auto it = objects_.find(handle);
  return it == objects_.end() ? nullptr : &it->second;
}

// Gives the fallback both for a handle that leads nowhere and for an object without a name, such
// as one of a kind that isn't decoded. The text therefore gets a usable name even for a dangling
// reference.
std::string Reader::NameOf(std::uint64_t handle, const char* fallback) const {
  const Obj* o = Find(handle);
  return o && !o->name.empty() ? o->name : fallback;
}

// The objects come in ascending handle order and undecoded ones are left out, so the writers can
// use the fields without checking.
std::vector<const Obj*> Reader::OfType(std::uint16_t type) const {
  std::vector<const Obj*> found;
  for (const auto& [h, o] : objects_)
    if (o.type == type && o.decoded) found.push_back(&o);
  return found;
}

// The variables up to model space's extents, in the order AC1012 keeps
// them; a section that does not hold them all is left undecoded.
void Reader::DecodeHeaderVariables(std::span<const std::uint8_t> data) {
  // `header_.decoded` stays false for AC1014, and `WriteHeader` then leaves these variables out.
  if (release14_) return;
  DwgBitReader in(data);
  // The variables have no tags, just positions, so every value before a wanted one must be read
  // with its exact type. One wrong read shifts everything after it.
  for (int i = 0; i < 4; ++i) in.BD();
  for (int i = 0; i < 4; ++i) in.TV();
  in.BL();
  in.BL();
  in.BS();
  in.H();
  // Zero-based places within runs of same-typed values, so the loops can pick the few that are
  // kept and discard the rest.
  constexpr int kPlineGenBit = 3, kTileModeBit = 20, kBits = 26;
  HeaderValues v;
  for (int i = 0; i < kBits; ++i) {
    const bool b = in.B() != 0;
    if (i == kPlineGenBit) v.plineGen = b;
    if (i == kTileModeBit) v.tileMode = b;
  }
  constexpr int kPdModeShort = 10, kShorts = 31;
  for (int i = 0; i < kShorts; ++i) {
    const std::uint16_t value = in.BS();
    if (i == kPdModeShort) v.pdMode = static_cast<std::int16_t>(value);
  }
  constexpr int kLtScaleReal = 0, kPdSizeReal = 7, kReals = 21;
  for (int i = 0; i < kReals; ++i) {
    const double value = in.BD();
    if (i == kLtScaleReal) v.ltScale = value;
    if (i == kPdSizeReal) v.pdSize = value;
  }
  in.TV();                                 // MENUNAME
  for (int i = 0; i < 8; ++i) in.BL();     // dates and timers
  in.BS();                                 // CECOLOR
  for (int i = 0; i < 6; ++i) in.H();      // HANDSEED, CLAYER, TEXTSTYLE, CELTYPE, DIMSTYLE, CMLSTYLE
  // Paper space's block of values comes first and is passed over; the second pass is model space,
  // whose extents end the part that is needed.
  for (int space = 0; space < 2; ++space) {
    in.BD3();                              // INSBASE
    const Point3 extMin = in.BD3(), extMax = in.BD3();
    if (space == 1) {
      v.extMin = extMin;
      v.extMax = extMax;
      break;
    }
    in.RD2();
    in.RD2();
    in.BD();
    for (int i = 0; i < 3; ++i) in.BD3();
    in.H();
  }
  const auto finite = [](const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); };
  // The values are copied to `header_` only when all of them were read and are finite; otherwise
  // the drawing still converts, just without them.
  if (in.Failed() || !std::isfinite(v.ltScale) || !std::isfinite(v.pdSize) || !finite(v.extMin) || !finite(v.extMax))
    return;
  v.decoded = true;
  header_ = v;
}

void Reader::WriteHeader() {
  Put(0, "SECTION");
  Put(2, "HEADER");
  Put(9, "$ACADVER");
  Put(1, release14_ ? "AC1014" : "AC1012");
  Put(9, "$HANDSEED");
  Put(5, Hex(handleSeed_));
  if (header_.decoded) {
    const auto point = [&](const char* name, const Point3& p) {
      Put(9, name);
      Put(10, p.x);
      Put(20, p.y);
      Put(30, p.z);
    };
    point("$EXTMIN", header_.extMin);
    point("$EXTMAX", header_.extMax);
    Put(9, "$LTSCALE");
    Put(40, header_.ltScale);
    Put(9, "$PDMODE");
    PutInt(70, header_.pdMode);
    Put(9, "$PDSIZE");
    Put(40, header_.pdSize);
    Put(9, "$TILEMODE");
    PutInt(70, header_.tileMode ? 1 : 0);
    Put(9, "$PLINEGEN");
    PutInt(70, header_.plineGen ? 1 : 0);
  }
  Put(0, "ENDSEC");
}

void Reader::WriteClasses() {
  Put(0, "SECTION");
  Put(2, "CLASSES");
  for (const ClassDef& c : classes_) {
    Put(0, "CLASS");
    Put(1, c.dxfName);
    Put(2, c.cpp);
    Put(3, c.app);
    PutInt(90, 0);
    PutInt(280, 0);
    PutInt(281, c.entity ? 1 : 0);
  }
  Put(0, "ENDSEC");
}

// The lines each table record opens with: kind, handle, the owning table's control object and the
// common subclass marker. `WriteTable` adds the part specific to the kind.
void Reader::WriteTableEntry(const char* kind, const Obj& e, std::uint64_t control) {
  Put(0, kind);
  Put(5, Hex(e.handle));
  Put(330, Hex(control));
  Put(100, "AcDbSymbolTableRecord");
}

// Builds one table from the objects of `entryType`; an entry type of 0 writes the table with no
// records. Without a control object the table gets handle 0, and so do its records' owner groups.
void Reader::WriteTable(const char* name, std::uint16_t controlType, std::uint16_t entryType) {
  const auto controls = OfType(controlType);
  const std::uint64_t control = controls.empty() ? 0 : controls.front()->handle;
  const auto entries = entryType ? OfType(entryType) : std::vector<const Obj*>{};
  Put(0, "TABLE");
  Put(2, name);
  Put(5, Hex(control));
  Put(330, "0");
  Put(100, "AcDbSymbolTable");
  PutInt(70, static_cast<long long>(entries.size()));
  for (const Obj* e : entries) {
    const std::string kind = name;
    WriteTableEntry(name, *e, control);
    if (entryType == kLayer) {
      Put(100, "AcDbLayerTableRecord");
      Put(2, e->name);
      PutInt(70, e->flags);
      PutInt(62, e->color);
      Put(6, NameOf(e->ltype, "CONTINUOUS"));
    } else if (entryType == kStyle) {
      Put(100, "AcDbTextStyleTableRecord");
      Put(2, e->name);
      PutInt(70, e->flags);
      PutGroups(e->fields);
    } else if (entryType == kLtype) {
      Put(100, "AcDbLinetypeTableRecord");
      Put(2, e->name);
      PutInt(70, e->flags);
      PutGroups(e->fields);
    } else if (entryType == kAppid) {
      Put(100, "AcDbRegAppTableRecord");
      Put(2, e->name);
      PutInt(70, e->flags);
    } else if (entryType == kBlockHeader) {
      Put(100, "AcDbBlockTableRecord");
      Put(2, e->name);
    }
  }
  Put(0, "ENDTAB");
}

void Reader::WriteTables() {
  Put(0, "SECTION");
  Put(2, "TABLES");
  WriteTable("VPORT", kVportControl, 0);
  WriteTable("LTYPE", kLtypeControl, kLtype);
  WriteTable("LAYER", kLayerControl, kLayer);
  WriteTable("STYLE", kStyleControl, kStyle);
  WriteTable("VIEW", kViewControl, 0);
  WriteTable("UCS", kUcsControl, 0);
  WriteTable("APPID", kAppidControl, kAppid);
  WriteTable("DIMSTYLE", kDimstyleControl, 0);
  WriteTable("BLOCK_RECORD", kBlockControl, kBlockHeader);
  Put(0, "ENDSEC");
}

// Writes the common groups, the decoded fields and then the names the references stand for. It
// requires a decoded entity, whose first field is its DXF name.
void Reader::WriteEntity(const Obj& e, std::uint64_t ownerForDxf) {
  Put(0, e.fields.front().value);
  Put(5, Hex(e.handle));
  Put(330, Hex(ownerForDxf));
  Put(100, "AcDbEntity");
  if (e.entMode == 1) PutInt(67, 1);
  Put(8, NameOf(e.layer, "0"));
  // This and the next three groups are written only when they differ from the DXF default, as a
  // reader assumes by-layer, scale 1 and visible when they are missing.
  if (e.ltype) Put(6, NameOf(e.ltype, "BYLAYER"));
  if (e.color != 256) PutInt(62, e.color);
  if (e.ltypeScale != 1.0) Put(48, e.ltypeScale);
  if (e.invisible) PutInt(60, e.invisible);
  const std::string& kind = e.fields.front().value;
  bool first = true;
  for (const DxfGroup& g : e.fields) {
    if (first) {
      first = false;
      continue;
    }
    if (kind == "MTEXT" && g.code == 1) {
      // Long texts go out in pieces of 250 characters, the last as group 1.
      std::string_view text = g.value;
      // Group 3 carries the full pieces: 600 characters give 250 and 250 as group 3 and 100 as
      // group 1. A text of exactly 250 doesn't enter the loop and goes out as one group 1.
      for (; text.size() > 250; text.remove_prefix(250)) Put(3, std::string(text.substr(0, 250)));
      Put(1, std::string(text));
      continue;
    }
    Put(g.code, g.value);
  }
  if (e.style) Put(7, NameOf(e.style, "STANDARD"));
  if (e.dimstyle || kind == "DIMENSION") Put(3, NameOf(e.dimstyle, "STANDARD"));
  if (e.block) Put(2, NameOf(e.block, ""));
  if (e.hasAttribs) PutInt(66, 1);
  if (kind == "POLYLINE") PutInt(66, 1);
}

// Polylines and inserts with attributes are followed in DXF by their parts and a closing SEQEND.
// The parts are written with `WriteEntity`, so nesting goes one level deep and an ownership loop
// can't recurse.
void Reader::WriteEntityWithChildren(const Obj& e, std::uint64_t ownerForDxf) {
  WriteEntity(e, ownerForDxf);
  const std::string& kind = e.fields.front().value;
  if (kind != "POLYLINE" && !(kind == "INSERT" && e.hasAttribs)) return;
  const Obj* seqend = nullptr;
  if (const auto it = children_.find(e.handle); it != children_.end()) {
    for (std::uint64_t h : it->second) {
      const Obj& c = objects_.at(h);
      // Held back instead of written in place, because its handle need not be the highest and it
      // has to come after the other parts.
      if (c.type == kSeqend) seqend = &c;
      else WriteEntity(c, e.handle);
    }
  }
  // Written even if the file has no such object, since a DXF reader looks for it to end the
  // sequence. It then has no handle and takes the parent's layer.
  Put(0, "SEQEND");
  if (seqend) Put(5, Hex(seqend->handle));
  Put(330, Hex(e.handle));
  Put(100, "AcDbEntity");
  Put(8, NameOf(seqend ? seqend->layer : e.layer, "0"));
}

void Reader::WriteBlocks() {
  Put(0, "SECTION");
  Put(2, "BLOCKS");
  for (const Obj* b : OfType(kBlockHeader)) {
    // BLOCK and ENDBLK open alike: their own handle, the block, the layer.
    auto opening = [&](const char* kind, std::uint64_t entity, const char* marker) {
      // Null when the block header's reference leads to no object. The lines still go out, without
      // a handle and on layer "0", so the BLOCK and ENDBLK pair stays complete.
      const Obj* e = Find(entity);
      Put(0, kind);
      if (e) Put(5, Hex(e->handle));
      Put(330, Hex(b->handle));
      Put(100, "AcDbEntity");
      if (b->handle == paperSpace_) PutInt(67, 1);
      Put(8, NameOf(e ? e->layer : 0, "0"));
      Put(100, marker);
    };
    opening("BLOCK", b->blockEntity, "AcDbBlockBegin");
    Put(2, b->name);
    PutInt(70, b->flags);
    Put(10, b->base.x);
    Put(20, b->base.y);
    Put(30, b->base.z);
    Put(3, b->name);
    Put(1, b->xrefPath);
    // The contents of the two spaces belong in the ENTITIES section, so their blocks are written
    // empty here; otherwise those entities would appear twice.
    if (b->handle != modelSpace_ && b->handle != paperSpace_) {
      if (const auto it = children_.find(b->handle); it != children_.end())
        for (std::uint64_t h : it->second) WriteEntityWithChildren(objects_.at(h), b->handle);
    }
    opening("ENDBLK", b->endblk, "AcDbBlockEnd");
  }
  Put(0, "ENDSEC");
}

void Reader::WriteEntities() {
  Put(0, "SECTION");
  Put(2, "ENTITIES");
  // Model space goes first. Paper space entities are told apart by the group 67 that `WriteEntity`
  // adds for mode 1.
  for (std::uint64_t space : {modelSpace_, paperSpace_}) {
    if (const auto it = children_.find(space); it != children_.end())
      for (std::uint64_t h : it->second) WriteEntityWithChildren(objects_.at(h), space);
  }
  Put(0, "ENDSEC");
}

void Reader::WriteObjects() {
  Put(0, "SECTION");
  Put(2, "OBJECTS");
  for (const Obj* d : OfType(kDictionary)) {
    Put(0, "DICTIONARY");
    Put(5, Hex(d->handle));
    Put(330, Hex(d->owner));
    Put(100, "AcDbDictionary");
    for (const auto& [name, handle] : d->items) {
      Put(3, name);
      Put(350, Hex(handle));
    }
  }
  Put(0, "ENDSEC");
}

// Everything is read and checked before the first group is written. The class lookup must exist
// before the objects are read, and the space handles before the entities are grouped under their
// owners.
void Reader::Run(std::string& dxf) {
  ReadFileHeader();
  DecodeHeaderVariables(FramedSection(sections_[0], kSentinelHeaderBegin, kSentinelHeaderEnd, "header"));
  ReadClasses();
  // Filled after `ReadClasses` has finished because it stores addresses of vector elements. If two
  // classes share a number, the first one is kept.
  for (const ClassDef& c : classes_) classByNumber_.emplace(c.number, &c);
  ReadObjectMap();
  for (const auto& [handle, at] : objectMap_) {
    ReadObject(handle, at);
    handleSeed_ = std::max(handleSeed_, handle + 1);
  }
  // The space blocks are found by name, compared in upper case because the spelling varies, as in
  // "*Model_Space".
  for (const Obj* b : OfType(kBlockHeader)) {
    std::string upper = b->name;
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (upper == "*MODEL_SPACE") modelSpace_ = b->handle;
    if (upper == "*PAPER_SPACE") paperSpace_ = b->handle;
  }
  if (!modelSpace_) Fail("the model space block is missing");
  for (const auto& [handle, o] : objects_) {
    // BLOCK and ENDBLK are reached through their block header.
    if (!o.entity || !o.decoded || o.type == kBlock || o.type == kEndblk) continue;
    // Mode 2 and mode 1 stand for model and paper space; in the other modes the stored owner
    // counts. As `objects_` is walked in handle order, each child list is sorted, which is what
    // orders a polyline's vertices.
    const std::uint64_t owner = o.entMode == 2 ? modelSpace_ : o.entMode == 1 ? paperSpace_ : o.owner;
    if (owner == handle) Fail("object " + Hex(handle) + " owns itself");
    children_[owner].push_back(handle);
  }
  out_ = &dxf;
  WriteHeader();
  WriteClasses();
  WriteTables();
  WriteBlocks();
  WriteEntities();
  WriteObjects();
  Put(0, "EOF");
}

}  // namespace

// Both outputs are cleared first, so text or a message from an earlier call can't survive.
bool DwgToDxf(std::span<const std::uint8_t> bytes, std::string& dxfText, std::string& error) {
  dxfText.clear();
  error.clear();
  if (!LooksLikeDwg(bytes)) {
    error = "not a DWG file";
    return false;
  }
  // `LooksLikeDwg` has already made sure that six bytes exist.
  const std::string_view release(reinterpret_cast<const char*>(bytes.data()), 6);
  if (release != "AC1012" && release != "AC1014") {
    error = kDwgReleaseRefused;
    return false;
  }
  try {
    Reader reader(bytes, release == "AC1014");
    // The text is built in a local and moved out after `Run` returns, so `dxfText` stays empty
    // when a `Failure` is caught.
    std::string text;
    reader.Run(text);
    dxfText = std::move(text);
    return true;
  } catch (const Failure& f) {
    error = f.message;
    return false;
  }
}

}  // namespace platform
