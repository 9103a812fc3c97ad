// The DWG writer: ASCII DXF text of release AC1012 in, an AC1012 DWG file
// out. The DXF records are read into tables, blocks and entities, every
// object gets a fresh handle, and the file is laid out as file header,
// header variables, classes, objects and object map.
#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <optional>

#include "platform/dwg/dwg_internal.h"
#include "platform/dwg/dwgfile.h"

namespace platform {

namespace {

using namespace dwg;

// Dividing degrees by this gives radians, the unit the writer stores: 90 / 57.2958 = 1.5708. Each
// angle converted in this code is divided by it, so multiplying would be the wrong direction.
constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// Carries the message of a refused drawing from any depth of the writer up to DxfToDwg, which
// turns it into the error text. It is not derived from std::exception, so a handler for that type
// would not catch it.
struct Failure {
  std::string message;
};
[[noreturn]] void Fail(const std::string& what) { throw Failure{what}; }

// One DXF record. The line is that of the record's group 0 value, counted from 1, and is kept for
// error messages. It stays 0 for records the writer makes up itself without a source.
struct Record {
  std::string kind;  // group 0
  DxfGroups groups;  // the groups after it
  std::size_t line = 0;
};

// Groups with this code are dropped before any other check, so they may stand ahead of the first
// record without tripping the rule that each group belongs to a record.
constexpr long long kCommentCode = 999;

// Splits DXF text into records (a group 0 and the groups up to the next).
std::vector<Record> ParseDxf(std::string_view text) {
  // Works on views into the text and copies a value only when it is stored. Lines are consumed in
  // pairs, a group code and then its value, so a single missing or extra line shifts every later
  // pair and usually shows up as a code that is not a number.
  std::vector<Record> records;
  std::size_t line = 0;
  // Takes one line off the front of the text and counts it. A last line without a newline is still
  // returned, a trailing newline yields no extra empty line, and a carriage return is cut so that
  // both line ending styles read alike.
  auto nextLine = [&](std::string_view& out) {
    if (text.empty()) return false;
    const std::size_t nl = text.find('\n');
    out = text.substr(0, nl);
    text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
    if (!out.empty() && out.back() == '\r') out.remove_suffix(1);
    ++line;
    return true;
  };
  std::string_view codeLine, valueLine;
  while (nextLine(codeLine)) {
    const auto code = ParseDxfInteger(codeLine);
    if (!code) Fail("not a valid DXF file (line " + std::to_string(line) + ": a group code is not a number)");
    // The text ended after a group code. An empty value line is different: it is read as an empty
    // string and accepted here.
    if (!nextLine(valueLine)) Fail("not a valid DXF file (line " + std::to_string(line) + ": the value is missing)");
    // Comments (the writer's name heads our own files) carry nothing.
    if (*code == kCommentCode) continue;
    if (*code == 0) {
      std::string_view kind = valueLine;
      while (!kind.empty() && kind.front() == ' ') kind.remove_prefix(1);
      while (!kind.empty() && kind.back() == ' ') kind.remove_suffix(1);
      // Only record names are trimmed of spaces. Other values keep theirs, since leading and
      // trailing spaces can be part of a text.
      records.push_back(Record{std::string(kind), {}, line});
      // Whatever follows the EOF record is not looked at, so trailing junk can't make the drawing
      // fail. ReadSections later insists that this record was seen.
      if (kind == "EOF") break;
    } else {
      if (records.empty()) Fail("not a valid DXF file (line " + std::to_string(line) + ": a group before any record)");
      records.back().groups.push_back({static_cast<int>(*code), std::string(valueLine)});
    }
  }
  return records;
}

// Names are compared in this form wherever tables and blocks are searched. The cast to unsigned
// char matters: toupper is undefined for negative values, which a plain char above 127 may be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The fallback stands in for an absent group only. A group that is present with an empty value
// returns the empty string, which is why callers that need a layer name test for emptiness as
// well.
std::string Text(const DxfGroups& g, int code, const char* fallback = "") {
  const std::string* v = FindGroup(g, code);
  return v ? *v : fallback;
}
// An absent group gives the fallback, but a present and unreadable one fails with the record's
// line, so a damaged number is never silently replaced by a default.
double Real(const DxfGroups& g, int code, double fallback, std::size_t line) {
  const std::string* v = FindGroup(g, code);
  if (!v) return fallback;
  const auto d = ParseDxfDouble(*v);
  if (!d) Fail("not a valid DXF file (line " + std::to_string(line) + ": group " + std::to_string(code) + " is not a number)");
  return *d;
}
// Reads through Real and rounds to the nearest integer, halves away from zero: "1.0" gives 1 and
// "2.5" gives 3. Callers narrow the result to the width of the field they write.
long long Int(const DxfGroups& g, int code, long long fallback, std::size_t line) {
  return static_cast<long long>(std::llround(Real(g, code, static_cast<double>(fallback), line)));
}

// These four kinds write first, last and SEQEND handles even when they have no vertices.
// AssignEntityHandles and WriteEntity both ask here, so they agree on which entities need a SEQEND
// handle.
bool IsPolyline(std::uint16_t type) {
  return type == kPolyline2d || type == kPolyline3d || type == kPolylineMesh || type == kPolylinePface;
}

// One row of a symbol table, with its groups kept raw until WriteTables encodes them. The handle
// is 0 until AssignHandles numbers the row; LookUp has a special answer for that state.
struct TableEntry {
  std::string name;
  DxfGroups groups;
  std::size_t line = 0;
  std::uint64_t handle = 0;
};

// An entity on its way from DXF record to DWG object. ReadEntities and MakeEntity fill the record,
// type, layout and children; AssignEntityHandles fills the handles and links. Zero in prev, next
// or seqend means there is none.
struct Ent {
  Record rec;
  std::uint16_t type = 0;
  const EntityLayout* layout = nullptr;
  std::uint64_t handle = 0;
  std::uint64_t owner = 0;
  // 2 for entities of model space, 1 for paper space, 0 for anything owned by another object. With
  // 0 the owner's handle has to be written out, so children, SEQEND, BLOCK and ENDBLK keep this
  // default.
  std::uint8_t entMode = 0;
  std::uint64_t prev = 0, next = 0;
  std::vector<Ent> children;  // vertices or attributes
  std::uint64_t seqend = 0;
};

// A block definition with the entities it owns. It takes three handles of its own: the header in
// the block table, and the BLOCK and ENDBLK entities that bracket the contents.
struct Block {
  std::string name;
  Record begin, end;
  std::vector<Ent> entities;
  std::uint64_t header = 0, beginHandle = 0, endHandle = 0;
  bool hasEnd = false;
};

// Holds the state of one conversion. Tables, blocks and finished objects pile up in the members
// and are not reset, so an instance serves for one call of Run. The phases depend on each other:
// read everything, number everything, then write, because objects refer to each other by handle in
// both directions.
class Writer {
 public:
  void Run(std::string_view dxfText, std::vector<std::uint8_t>& out);

 private:
  void ReadSections(const std::vector<Record>& records);
  std::vector<Ent> ReadEntities(const std::vector<Record>& records, std::size_t& i, std::string_view stop);
  Ent MakeEntity(const Record& r, std::string_view parentKind, int parentFlags);
  void ConvertLwPolyline(const Record& r, std::vector<Ent>& into);
  void AssignHandles();
  void AssignEntityHandles(std::vector<Ent>& list, std::uint64_t owner, std::uint8_t entMode);
  std::uint64_t LayerHandle(const std::string& name);
  std::uint64_t LookUp(const std::vector<TableEntry>& table, const std::string& name) const;

  // Objects.
  void Begin(DwgBitWriter& w, std::uint16_t type, std::uint64_t handle, bool entity);
  void Finish(std::uint64_t handle, const DwgBitWriter& w);
  void WriteControl(std::uint16_t type, std::uint64_t handle, const std::vector<std::uint64_t>& entries,
                    std::initializer_list<std::uint64_t> extras);
  void WriteEntry(DwgBitWriter& w, const std::string& name, int flags);
  void WriteTables();
  void WriteEntity(const Ent& e);
  void WriteEntityData(DwgBitWriter& w, const Ent& e);
  void WriteDictionary(std::uint64_t handle, std::uint64_t owner,
                       const std::vector<std::pair<std::string, std::uint64_t>>& items);
  std::vector<std::uint8_t> HeaderVariables() const;
  static std::vector<std::uint8_t> ClassDefinitions();

  // Before AssignHandles these hold just the rows of the text, unnumbered. Afterwards each has its
  // required default row, each row has a handle, and ltypes_ no longer contains BYBLOCK or
  // BYLAYER.
  std::vector<TableEntry> layers_, ltypes_, styles_, appids_;
  // The header variables of the DXF text: name ("$LTSCALE") to its groups.
  std::map<std::string, DxfGroups> headerVariables_;
  double HeaderReal(const char* name, int code, double fallback) const;
  std::uint16_t HeaderShort(const char* name, std::uint16_t fallback) const;
  Point3 HeaderPoint(const char* name) const;
  std::vector<Block> blocks_;  // *Model_Space, *Paper_Space, then the rest
  // The next free handle. It only grows once AssignHandles has set it past the fixed ones, so
  // handles stay unique, and its final value is stored in the file as the handle seed.
  std::uint64_t nextHandle_ = 1;
  // The ascending order of the map's keys is relied on: Run stores handles as steps from the
  // previous one, and these must not be negative. It also makes the order in which objects are
  // written irrelevant.
  std::map<std::uint64_t, std::vector<std::uint8_t>> objects_;  // handle -> framed object
  std::uint64_t hBlockControl_ = 0, hLayerControl_ = 0, hStyleControl_ = 0, hLtypeControl_ = 0, hViewControl_ = 0,
                hUcsControl_ = 0, hVportControl_ = 0, hAppidControl_ = 0, hDimstyleControl_ = 0,
                hVpEntHdrControl_ = 0, hNamedObjects_ = 0, hGroupDict_ = 0, hMlineDict_ = 0, hByBlock_ = 0,
                hByLayer_ = 0;
};

// ---- Reading the DXF text --------------------------------------------------

void Writer::ReadSections(const std::vector<Record>& records) {
  std::size_t i = 0;
  bool sawEof = false;
  while (i < records.size()) {
    const Record& r = records[i];
    if (r.kind == "EOF") {
      sawEof = true;
      break;
    }
    if (r.kind != "SECTION") Fail("not a valid DXF file (line " + std::to_string(r.line) + ": " + r.kind + " outside a section)");
    const std::string name = Text(r.groups, 2);
    ++i;
    if (name == "HEADER") {
      // Header variables come as 9/value pairs inside the SECTION record.
      const DxfGroups& h = r.groups;
      // Looks at each group together with the one after it, hence the k + 1 bound, which also
      // copes with an empty section. Text that does not name a release at all is accepted.
      for (std::size_t k = 0; k + 1 < h.size(); ++k)
        if (h[k].code == 9 && h[k].value == "$ACADVER" && h[k + 1].value != "AC1012")
          Fail("only AC1012 DXF text can be written as DWG (this is " + h[k + 1].value + ")");
      // Collects the groups after each 9 under that variable's name: 9 $EXTMIN followed by 10, 20
      // and 30 gives one entry with three groups. Code 2 is left out because the section's own
      // name sits in the same record.
      DxfGroups* variable = nullptr;
      for (const auto& group : h) {
        if (group.code == 9) variable = &headerVariables_[group.value];
        else if (variable && group.code != 2) variable->push_back(group);
      }
    } else if (name == "TABLES") {
      // The table that rows currently go to, or null while inside a table this writer does not
      // carry over. Rows met while it is null are dropped without an error.
      std::vector<TableEntry>* table = nullptr;
      for (; i < records.size() && records[i].kind != "ENDSEC"; ++i) {
        const Record& t = records[i];
        if (t.kind == "TABLE") {
          const std::string tname = Text(t.groups, 2);
          table = tname == "LAYER" ? &layers_ : tname == "LTYPE" ? &ltypes_ : tname == "STYLE" ? &styles_
                  : tname == "APPID" ? &appids_ : nullptr;
        } else if (t.kind == "ENDTAB") {
          table = nullptr;
        } else if (table) {
          TableEntry e{Text(t.groups, 2), t.groups, t.line, 0};
          if (e.name.empty()) Fail("not a valid DXF file (line " + std::to_string(t.line) + ": a table entry without a name)");
          // No row has a handle yet, so LookUp serves here as a plain presence test that ignores
          // case.
          if (LookUp(*table, e.name)) continue;  // a repeated name keeps the first entry
          table->push_back(std::move(e));
        }
      }
    } else if (name == "BLOCKS") {
      while (i < records.size() && records[i].kind != "ENDSEC") {
        if (records[i].kind != "BLOCK") Fail("not a valid DXF file (line " + std::to_string(records[i].line) + ": " + records[i].kind + " outside a block)");
        Block b;
        b.begin = records[i];
        b.name = Text(b.begin.groups, 2);
        if (b.name.empty()) Fail("not a valid DXF file (line " + std::to_string(b.begin.line) + ": a block without a name)");
        ++i;
        b.entities = ReadEntities(records, i, "ENDBLK");
        if (i >= records.size()) Fail("not a valid DXF file (block " + b.name + " has no end)");
        b.end = records[i++];
        const std::string upper = Upper(b.name);
        // The two space blocks already exist in fixed slots, so a definition of either is merged
        // into its slot instead of being appended. Their entities join those that the ENTITIES
        // section adds to the same slot.
        if (upper == "*MODEL_SPACE" || upper == "*PAPER_SPACE") {
          const bool paper = upper == "*PAPER_SPACE";
          Block& space = blocks_[paper ? 1 : 0];
          space.begin = b.begin;
          space.end = b.end;
          for (Ent& e : b.entities) space.entities.push_back(std::move(e));
        } else {
          // Block references are resolved by name without regard to case, so two names differing
          // only in case would be ambiguous. The same uniqueness lets WriteEntity search the
          // blocks without stopping at the first match.
          for (const Block& other : blocks_)
            if (Upper(other.name) == upper) Fail("block " + b.name + " is defined twice");
          blocks_.push_back(std::move(b));
        }
      }
    } else if (name == "ENTITIES") {
      for (Ent& e : ReadEntities(records, i, "ENDSEC")) {
        // Group 67 with value 1 puts an entity in paper space; an absent group means model space.
        // A converted LWPOLYLINE keeps its group 67 for the sake of this test.
        const bool paper = Int(e.rec.groups, 67, 0, e.rec.line) == 1;
        blocks_[paper ? 1 : 0].entities.push_back(std::move(e));
      }
    }
    while (i < records.size() && records[i].kind != "ENDSEC") ++i;
    if (i >= records.size()) Fail("not a valid DXF file (section " + name + " has no end)");
    ++i;
  }
  if (!sawEof) Fail("not a valid DXF file (the text ends before EOF)");
}

// Reads entities from position i and leaves i on the record that stopped it, without consuming it.
// ENDSEC stops it as well as the given name, so a block can't run on into the next section.
std::vector<Ent> Writer::ReadEntities(const std::vector<Record>& records, std::size_t& i, std::string_view stop) {
  std::vector<Ent> list;
  while (i < records.size() && records[i].kind != stop && records[i].kind != "ENDSEC") {
    const Record& r = records[i++];
    if (r.kind == "VIEWPORT") continue;  // views of paper space: the file works without them
    if (r.kind == "LWPOLYLINE") {
      ConvertLwPolyline(r, list);
      continue;
    }
    Ent e = MakeEntity(r, "", 0);
    // POLYLINE is followed by its vertices in any case, INSERT by attributes only when group 66 is
    // 1. Either sequence must close with SEQEND.
    const bool complex = r.kind == "POLYLINE" || (r.kind == "INSERT" && Int(r.groups, 66, 0, r.line) == 1);
    if (complex) {
      const char* childKind = r.kind == "POLYLINE" ? "VERTEX" : "ATTRIB";
      // For a POLYLINE these flags decide what kind of vertex each child becomes. For an INSERT
      // the same group is a column count, which MakeEntity ignores when it makes attributes.
      const int flags = static_cast<int>(Int(r.groups, 70, 0, r.line));
      while (i < records.size() && records[i].kind == childKind) e.children.push_back(MakeEntity(records[i++], r.kind, flags));
      if (i >= records.size() || records[i].kind != "SEQEND")
        Fail("not a valid DXF file (line " + std::to_string(r.line) + ": " + r.kind + " without its SEQEND)");
      // The SEQEND record itself is dropped. WriteEntity makes a new one from the handle that
      // AssignEntityHandles reserves.
      ++i;
    }
    list.push_back(std::move(e));
  }
  return list;
}

// Chooses the DWG object type for a record. DXF uses one name for several DWG types, so POLYLINE,
// VERTEX, INSERT and DIMENSION are settled from their flags or counts; simpler kinds are matched
// by the DXF name of their layout. The parent arguments matter for VERTEX only.
Ent Writer::MakeEntity(const Record& r, std::string_view parentKind, int parentFlags) {
  Ent e;
  e.rec = r;
  const std::size_t line = r.line;
  const int flags = static_cast<int>(Int(r.groups, 70, 0, line));
  std::uint16_t type = 0;
  if (r.kind == "POLYLINE") {
    // The bits are tested in the order 8, 16, 64, and a polyline with none of them is
    // two-dimensional. Flags 9, for example, have bit 8 set and give the 3D type. The vertex
    // choice below tests the parent's bits in the same order so that both agree.
    type = (flags & 8) ? kPolyline3d : (flags & 16) ? kPolylineMesh : (flags & 64) ? kPolylinePface : kPolyline2d;
  } else if (r.kind == "VERTEX") {
    if (parentKind != "POLYLINE") Fail("not a valid DXF file (line " + std::to_string(line) + ": VERTEX outside a POLYLINE)");
    type = (parentFlags & 8) ? kVertex3d : (parentFlags & 16) ? kVertexMesh
           : (parentFlags & 64) ? ((flags & 64) ? kVertexPface : kVertexPfaceFace) : kVertex2d;
  } else if (r.kind == "INSERT") {
    // A count above 1 in either direction makes it an array: 70 = 3 with no 71 gives kMinsert,
    // while no counts at all give kInsert. WriteEntityData writes counts and spacings for the
    // array type alone.
    type = (Int(r.groups, 70, 1, line) > 1 || Int(r.groups, 71, 1, line) > 1) ? kMinsert : kInsert;
  } else if (r.kind == "DIMENSION") {
    const EntityLayout* l = DimensionLayout(flags & 7);
    if (!l) Fail("not a valid DXF file (line " + std::to_string(line) + ": a dimension of unknown type)");
    type = l->type;
  } else if (r.kind == "SPLINE") {
    type = kSpline;
  } else {
    // Type 0 means that nothing matched. A new simple entity has to be added to this list as well
    // as to the layouts, or it is refused just below.
    for (std::uint16_t t : {kLine, kPoint, kCircle, kArc, kEllipse, kSolid, kTrace, kFace3d, kText, kAttrib, kAttdef,
                            kMText})
      if (LayoutByType(t)->dxfName == r.kind) type = t;
    if (!type) Fail("DWG files can't be written with " + r.kind + " entities yet: save it as DXF");
  }
  e.type = type;
  e.layout = LayoutByType(type);
  if (r.kind == "MTEXT") {
    // The text comes in pieces: every group 3, then the last as group 1.
    std::string whole;
    // Pieces are joined in file order: 3 "AB", 3 "CD", 1 "E" becomes a single group 1 "ABCDE". The
    // old groups are taken out, so that a lookup of group 1 finds the whole text.
    for (const DxfGroup& g : r.groups)
      if (g.code == 3) whole += g.value;
    whole += Text(r.groups, 1);
    DxfGroups merged;
    for (const DxfGroup& g : r.groups)
      if (g.code != 1 && g.code != 3) merged.push_back(g);
    merged.push_back({1, whole});
    e.rec.groups = std::move(merged);
  }
  return e;
}

// Builds a POLYLINE record and one VERTEX record per point, then sends both through MakeEntity so
// that later steps can't tell them from polylines that were in the text.
void Writer::ConvertLwPolyline(const Record& r, std::vector<Ent>& into) {
  // Written as the two-dimensional POLYLINE it stands for: AC1012 has no
  // light-weight form.
  const std::size_t line = r.line;
  const int flags = static_cast<int>(Int(r.groups, 70, 0, line));
  Record poly{"POLYLINE", {}, line};
  for (const DxfGroup& g : r.groups)
    if (g.code == 8 || g.code == 6 || g.code == 62 || g.code == 48 || g.code == 60 || g.code == 67 || g.code == 39 ||
        g.code == 210 || g.code == 220 || g.code == 230)
      poly.groups.push_back(g);
  const double elevation = Real(r.groups, 38, 0.0, line);
  const double width = Real(r.groups, 43, 0.0, line);
  poly.groups.push_back({30, FormatDxfNumber(elevation)});
  // Only bits 1 (closed) and 128 (line type generation) are kept. Any of the bits 8, 16 or 64
  // would make MakeEntity choose another kind of polyline.
  poly.groups.push_back({70, std::to_string(flags & (1 | 128))});
  poly.groups.push_back({40, FormatDxfNumber(width)});
  poly.groups.push_back({41, FormatDxfNumber(width)});
  Ent e = MakeEntity(poly, "", 0);
  Record* vertex = nullptr;
  std::vector<Record> vertices;
  // Group 10 starts a vertex and the groups up to the next 10 belong to it. Groups ahead of the
  // first 10 describe the whole polyline and are skipped here.
  for (const DxfGroup& g : r.groups) {
    if (g.code == 10) {
      vertices.push_back(Record{"VERTEX", {}, line});
      // The pointer is taken again after every push_back, since growing the vector may move the
      // records and leave the old pointer dangling.
      vertex = &vertices.back();
      for (int code : {8, 62}) {
        if (const std::string* v = FindGroup(r.groups, code)) vertex->groups.push_back({code, *v});
      }
      // Each vertex starts with the constant width, and a group 40 or 41 of its own then
      // overwrites the value in place. With 43 = 0.5 and a vertex holding 40 = 0.2, that vertex
      // runs from 0.2 to 0.5. Appending a second group instead would leave two values for one
      // code.
      vertex->groups.push_back({40, FormatDxfNumber(width)});
      vertex->groups.push_back({41, FormatDxfNumber(width)});
      vertex->groups.push_back({30, FormatDxfNumber(elevation)});
    }
    if (!vertex) continue;
    if (g.code == 10 || g.code == 20 || g.code == 42) vertex->groups.push_back(g);
    if (g.code == 40 || g.code == 41)
      for (DxfGroup& own : vertex->groups)
        if (own.code == g.code) own.value = g.value;
  }
  // Passing only the closed bit as parent flags makes every one of these a two-dimensional vertex,
  // matching the polyline above.
  for (const Record& v : vertices) e.children.push_back(MakeEntity(v, "POLYLINE", flags & 1));
  into.push_back(std::move(e));
}

// Finds a row by name, ignoring case, and returns 0 when there is none. A row that has no handle
// yet answers 1, so the result works as a presence test before numbering and as a handle
// afterwards. Rows are numbered from 0x16 up, so a real row handle is never 1.
std::uint64_t Writer::LookUp(const std::vector<TableEntry>& table, const std::string& name) const {
  const std::string upper = Upper(name);
  for (const TableEntry& e : table)
    if (Upper(e.name) == upper) return e.handle ? e.handle : 1;
  return 0;
}

// Returns the handle of a layer and adds the layer when it is missing, with an empty name counting
// as layer "0". An added row takes the next handle at once, so this must not run before the
// existing rows are numbered or after the layer table is written.
std::uint64_t Writer::LayerHandle(const std::string& name) {
  const std::string layer = name.empty() ? "0" : name;
  if (const std::uint64_t h = LookUp(layers_, layer)) return h;
  // DXF text may use a layer its table does not list: it gets one.
  layers_.push_back(TableEntry{layer, {{2, layer}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}}, 0, nextHandle_++});
  return layers_.back().handle;
}

// Numbers a list in file order: an entity, its children, then its SEQEND. A polyline at 0x30 with
// two vertices takes 0x31 and 0x32 for them and 0x33 for its SEQEND, and the next entity gets
// 0x34. Siblings are then chained by handle, with 0 at both ends of the chain.
void Writer::AssignEntityHandles(std::vector<Ent>& list, std::uint64_t owner, std::uint8_t entMode) {
  for (Ent& e : list) {
    e.handle = nextHandle_++;
    e.owner = owner;
    e.entMode = entMode;
    for (Ent& c : e.children) {
      c.handle = nextHandle_++;
      c.owner = e.handle;
    }
    // An INSERT without attributes gets no SEQEND, even if its group 66 announced some. A polyline
    // gets one even without vertices.
    if (!e.children.empty() || IsPolyline(e.type)) e.seqend = nextHandle_++;
    for (std::size_t k = 0; k < e.children.size(); ++k) {
      if (k > 0) e.children[k].prev = e.children[k - 1].handle;
      if (k + 1 < e.children.size()) e.children[k].next = e.children[k + 1].handle;
    }
  }
  for (std::size_t k = 0; k < list.size(); ++k) {
    if (k > 0) list[k].prev = list[k - 1].handle;
    if (k + 1 < list.size()) list[k].next = list[k + 1].handle;
  }
}

// Numbers everything the file will hold, before any object is written. The control objects and
// root dictionaries have fixed handles; all others count up from 0x16. With empty tables the four
// default rows take 0x16 to 0x19, the two spaces' headers and BLOCKs 0x1A to 0x1D, and the first
// model space entity 0x1E.
void Writer::AssignHandles() {
  hBlockControl_ = 1;
  hLayerControl_ = 2;
  hStyleControl_ = 3;
  hLtypeControl_ = 5;
  hViewControl_ = 6;
  hUcsControl_ = 7;
  hVportControl_ = 8;
  hAppidControl_ = 9;
  hDimstyleControl_ = 0xA;
  hVpEntHdrControl_ = 0xB;
  hNamedObjects_ = 0xC;
  hGroupDict_ = 0xD;
  hMlineDict_ = 0xE;
  hByBlock_ = 0x14;
  hByLayer_ = 0x15;
  nextHandle_ = 0x16;
  // BYBLOCK and BYLAYER are the control's own entries, not table rows.
  std::erase_if(ltypes_, [](const TableEntry& e) {
    const std::string u = Upper(e.name);
    return u == "BYBLOCK" || u == "BYLAYER";
  });
  // These rows are referred to by name later on: the header variables look up layer 0, STANDARD
  // and CONTINUOUS. They are added before the numbering loop so that they receive handles like any
  // other row.
  if (!LookUp(layers_, "0")) layers_.insert(layers_.begin(), TableEntry{"0", {{2, "0"}, {70, "0"}, {62, "7"}, {6, "CONTINUOUS"}}});
  if (!LookUp(ltypes_, "CONTINUOUS"))
    ltypes_.insert(ltypes_.begin(), TableEntry{"CONTINUOUS", {{2, "CONTINUOUS"}, {70, "0"}, {3, "Solid line"}, {72, "65"}, {73, "0"}, {40, "0.0"}}});
  if (!LookUp(styles_, "STANDARD"))
    styles_.insert(styles_.begin(), TableEntry{"STANDARD", {{2, "STANDARD"}, {70, "0"}, {40, "0.0"}, {41, "1.0"}, {3, "txt"}}});
  if (!LookUp(appids_, "ACAD")) appids_.insert(appids_.begin(), TableEntry{"ACAD", {{2, "ACAD"}, {70, "0"}}});
  for (auto* table : {&ltypes_, &layers_, &styles_, &appids_})
    for (TableEntry& e : *table) e.handle = nextHandle_++;
  // Headers are numbered before the entities because AssignEntityHandles stores the header's
  // handle as owner.
  for (Block& b : blocks_) {
    b.header = nextHandle_++;
    b.beginHandle = nextHandle_++;
  }
  for (std::size_t k = 0; k < blocks_.size(); ++k) {
    Block& b = blocks_[k];
    // Slots 0 and 1 are model and paper space, whose entities are marked by mode 2 and 1. Entities
    // of other blocks get 0 and name their owner by handle.
    AssignEntityHandles(b.entities, b.header, k == 0 ? 2 : k == 1 ? 1 : 0);
    b.endHandle = nextHandle_++;
  }
  // Layers named only by entities get their rows now, before any object is written.
  for (Block& b : blocks_) {
    LayerHandle(Text(b.begin.groups, 8, "0"));
    for (const Ent& e : b.entities) {
      LayerHandle(Text(e.rec.groups, 8, "0"));
      for (const Ent& c : e.children) LayerHandle(Text(c.rec.groups, 8, "0"));
    }
  }
}

// ---- Objects ---------------------------------------------------------------

void Writer::Begin(DwgBitWriter& w, std::uint16_t type, std::uint64_t handle, bool entity) {
  w.BS(type);
  w.H(0, handle);
  w.BS(0);  // no extended data
  if (entity) w.B(false);  // no picture
}

// Puts the size in front of the object and the CRC behind it, low byte first, and files the result
// under its handle. The CRC covers the size as well as the data. A second object with the same
// handle would replace the first.
void Writer::Finish(std::uint64_t handle, const DwgBitWriter& w) {
  const std::vector<std::uint8_t>& data = w.Data();
  DwgBitWriter framed;
  framed.MS(static_cast<std::uint32_t>(data.size()));
  framed.Bytes(data);
  std::vector<std::uint8_t> bytes = framed.Data();
  const std::uint16_t crc = DwgCrc(bytes, kCrcSeedSection);
  bytes.push_back(static_cast<std::uint8_t>(crc));
  bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
  objects_[handle] = std::move(bytes);
}

// Writes a table's control object, which lists the handles of its rows. The extras are entries
// with a fixed role, such as the two spaces or BYBLOCK and BYLAYER; they follow the rows and are
// not part of the count.
void Writer::WriteControl(std::uint16_t type, std::uint64_t handle, const std::vector<std::uint64_t>& entries,
                          std::initializer_list<std::uint64_t> extras) {
  DwgBitWriter w;
  Begin(w, type, handle, false);
  const std::size_t sizeAt = w.Position();
  w.RL(0);
  w.BL(0);  // reactors
  w.BL(static_cast<std::uint32_t>(entries.size()));
  // The placeholder receives the position where the data ends and the handles begin, so it is
  // patched after the last data field and before the first handle. The other object writers follow
  // the same pattern.
  w.PatchRL(sizeAt, static_cast<std::uint32_t>(w.Position()));
  w.H(4, 0);  // owner: none
  w.H(3, 0);  // extension dictionary: none
  for (std::uint64_t e : entries) w.H(2, e);
  for (std::uint64_t e : extras) w.H(3, e);
  Finish(handle, w);
}

// The part that every table row has in common: its name and bits 64 and 16 of the DXF flags.
// Further bits mean different things in different tables and are written by the row's own body.
void Writer::WriteEntry(DwgBitWriter& w, const std::string& name, int flags) {
  w.TV(name);
  w.B(flags & 64);
  w.BS(0);  // not from an external reference
  w.B(flags & 16);
}

// Names go into the data part and handles into the handle part, so the two loops must run in the
// same order: the n-th name belongs to the n-th handle.
void Writer::WriteDictionary(std::uint64_t handle, std::uint64_t owner,
                             const std::vector<std::pair<std::string, std::uint64_t>>& items) {
  DwgBitWriter w;
  Begin(w, kDictionary, handle, false);
  const std::size_t sizeAt = w.Position();
  w.RL(0);
  w.BL(0);
  w.BL(static_cast<std::uint32_t>(items.size()));
  for (const auto& item : items) w.TV(item.first);
  w.PatchRL(sizeAt, static_cast<std::uint32_t>(w.Position()));
  w.H(4, owner);
  w.H(3, 0);
  for (const auto& item : items) w.H(2, item.second);
  Finish(handle, w);
}

void Writer::WriteTables() {
  auto handles = [](const std::vector<TableEntry>& t) {
    std::vector<std::uint64_t> h;
    for (const TableEntry& e : t) h.push_back(e.handle);
    return h;
  };
  std::vector<std::uint64_t> blockHeaders;
  // Starts at 2 because the two spaces are passed as extras on the next line. Counted here too,
  // they would be listed twice.
  for (std::size_t k = 2; k < blocks_.size(); ++k) blockHeaders.push_back(blocks_[k].header);
  WriteControl(kBlockControl, hBlockControl_, blockHeaders, {blocks_[0].header, blocks_[1].header});
  WriteControl(kLayerControl, hLayerControl_, handles(layers_), {});
  WriteControl(kStyleControl, hStyleControl_, handles(styles_), {});
  WriteControl(kLtypeControl, hLtypeControl_, handles(ltypes_), {hByBlock_, hByLayer_});
  // Tables that are not carried over still get a control object without rows, because the header
  // variables refer to every control by handle.
  WriteControl(kViewControl, hViewControl_, {}, {});
  WriteControl(kUcsControl, hUcsControl_, {}, {});
  WriteControl(kVportControl, hVportControl_, {}, {});
  WriteControl(kAppidControl, hAppidControl_, handles(appids_), {});
  WriteControl(kDimstyleControl, hDimstyleControl_, {}, {});
  WriteControl(kVpEntHdrControl, hVpEntHdrControl_, {}, {});
  WriteDictionary(hNamedObjects_, 0, {{"ACAD_GROUP", hGroupDict_}, {"ACAD_MLINESTYLE", hMlineDict_}});
  WriteDictionary(hGroupDict_, hNamedObjects_, {});
  WriteDictionary(hMlineDict_, hNamedObjects_, {});

  // Writes one table row. The body adds data fields and runs before the size is patched; refs adds
  // handles and runs after. A handle written in the body, or a data field written in refs, would
  // land on the wrong side of the boundary.
  auto entryObject = [&](std::uint16_t type, const TableEntry& e, std::uint64_t control, auto&& body, auto&& refs) {
    DwgBitWriter w;
    Begin(w, type, e.handle, false);
    const std::size_t sizeAt = w.Position();
    w.RL(0);
    w.BL(0);
    WriteEntry(w, e.name, static_cast<int>(Int(e.groups, 70, 0, e.line)));
    body(w);
    w.PatchRL(sizeAt, static_cast<std::uint32_t>(w.Position()));
    w.H(4, control);
    w.H(3, 0);
    w.H(5, 0);  // external reference block: none
    refs(w);
    Finish(e.handle, w);
  };
  auto none = [](DwgBitWriter&) {};
  for (const TableEntry& e : {TableEntry{"BYBLOCK", {}, 0, hByBlock_}, TableEntry{"BYLAYER", {}, 0, hByLayer_}})
    entryObject(kLtype, e, hLtypeControl_, [](DwgBitWriter& w) {
      w.TV("");
      w.BD(0.0);
      w.RC('A');
      w.RC(0);
      w.Bytes(std::vector<std::uint8_t>(256, 0));
    }, none);
  for (const TableEntry& e : ltypes_) {
    // The dashes: each group 49 opens one, the groups up to the next belong to it.
    struct Dash {
      double length = 0, dx = 0, dy = 0, scale = 1, rotation = 0;
      int shape = 0, flags = 0;
    };
    std::vector<Dash> dashes;
    for (const DxfGroup& g : e.groups) {
      if (g.code == 49) dashes.emplace_back();
      // Groups ahead of the first 49 describe the line type as a whole and are read further down
      // by code.
      if (dashes.empty()) continue;
      const auto v = ParseDxfDouble(g.value);
      // Only codes that the switch below dereferences have to be numbers; others, such as names,
      // may hold text. A code added to the switch needs adding here too, or an unreadable value
      // would dereference an empty optional.
      if (!v && (g.code == 49 || g.code == 74 || g.code == 75 || (g.code >= 44 && g.code <= 46) || g.code == 50))
        Fail("not a valid DXF file (line " + std::to_string(e.line) + ": line type " + e.name + " has a bad dash)");
      Dash& d = dashes.back();
      switch (g.code) {
        case 49: d.length = *v; break;
        case 74: d.flags = static_cast<int>(*v); break;
        case 75: d.shape = static_cast<int>(*v); break;
        case 44: d.dx = *v; break;
        case 45: d.dy = *v; break;
        case 46: d.scale = *v; break;
        case 50: d.rotation = *v / kDegreesPerRadian; break;
        default: break;
      }
    }
    // The number of dashes is stored in a single byte.
    if (dashes.size() > 255) Fail("line type " + e.name + " has more dashes than a DWG file holds");
    entryObject(kLtype, e, hLtypeControl_, [&](DwgBitWriter& w) {
      w.TV(Text(e.groups, 3));
      w.BD(Real(e.groups, 40, 0.0, e.line));
      w.RC(static_cast<std::uint8_t>(Int(e.groups, 72, 'A', e.line)));
      w.RC(static_cast<std::uint8_t>(dashes.size()));
      for (const Dash& d : dashes) {
        w.BD(d.length);
        w.BS(static_cast<std::uint16_t>(d.shape));
        w.RD(d.dx);
        w.RD(d.dy);
        w.BD(d.scale);
        w.BD(d.rotation);
        w.BS(static_cast<std::uint16_t>(d.flags));
      }
      w.Bytes(std::vector<std::uint8_t>(256, 0));
    }, [&](DwgBitWriter& w) {
      // One handle per dash, to match the count in the data part, even though each of them is 0.
      for (std::size_t k = 0; k < dashes.size(); ++k) w.H(5, 0);  // shape files: none
    });
  }
  for (const TableEntry& e : layers_) {
    const int flags = static_cast<int>(Int(e.groups, 70, 0, e.line));
    const int color = static_cast<int>(Int(e.groups, 62, 7, e.line));
    const std::string ltype = Text(e.groups, 6, "CONTINUOUS");
    // BYLAYER and BYBLOCK are no longer rows of ltypes_, so the lookup gives 0 for them and the
    // next two lines supply their fixed handles. Any other name that gives 0 is undefined and
    // stops the writing.
    std::uint64_t lt = LookUp(ltypes_, ltype);
    if (Upper(ltype) == "BYLAYER") lt = hByLayer_;
    if (Upper(ltype) == "BYBLOCK") lt = hByBlock_;
    if (!lt) Fail("layer " + e.name + " uses line type " + ltype + ", which is not defined");
    entryObject(kLayer, e, hLayerControl_, [&](DwgBitWriter& w) {
      w.B(flags & 1);
      // DXF marks a layer that is switched off by a negative colour number: 62 = -5 is colour 5,
      // off.
      w.B(color >= 0);
      w.B(flags & 2);
      w.B(flags & 4);
      w.BS(static_cast<std::uint16_t>(color));
    }, [&](DwgBitWriter& w) { w.H(5, lt); });
  }
  for (const TableEntry& e : styles_) {
    const int flags = static_cast<int>(Int(e.groups, 70, 0, e.line));
    entryObject(kStyle, e, hStyleControl_, [&](DwgBitWriter& w) {
      w.B(flags & 4);
      w.B(flags & 1);
      w.BD(Real(e.groups, 40, 0.0, e.line));
      w.BD(Real(e.groups, 41, 1.0, e.line));
      w.BD(Real(e.groups, 50, 0.0, e.line) / kDegreesPerRadian);
      w.RC(static_cast<std::uint8_t>(Int(e.groups, 71, 0, e.line)));
      w.BD(Real(e.groups, 42, 0.0, e.line));
      w.TV(Text(e.groups, 3));
      w.TV(Text(e.groups, 4));
    }, none);
  }
  for (const TableEntry& e : appids_)
    entryObject(kAppid, e, hAppidControl_, [](DwgBitWriter& w) { w.RC(0); }, none);

  for (const Block& b : blocks_) {
    const int flags = static_cast<int>(Int(b.begin.groups, 70, 0, b.begin.line));
    const std::string name = b.name.empty() ? (&b == &blocks_[0] ? "*Model_Space" : "*Paper_Space") : b.name;
    // The header is written through the same path as a table row. The made-up row holds just the
    // two flag bits that WriteEntry reads; the remaining block flags are written from the BLOCK
    // record in the body.
    const TableEntry e{name, {{70, std::to_string(flags & (16 | 64))}}, b.begin.line, b.header};
    entryObject(kBlockHeader, e, hBlockControl_, [&](DwgBitWriter& w) {
      w.B(flags & 1);
      w.B(flags & 2);
      w.B(flags & 4);
      w.B(flags & 8);
      // A space that has no BLOCK record in the text has an empty record here, so its base point
      // comes out as the origin.
      w.BD3(Point3{Real(b.begin.groups, 10, 0.0, b.begin.line), Real(b.begin.groups, 20, 0.0, b.begin.line),
                   Real(b.begin.groups, 30, 0.0, b.begin.line)});
      w.TV(Text(b.begin.groups, 1));
    }, [&](DwgBitWriter& w) {
      w.H(3, b.beginHandle);
      // Bits 4 and 8 mark external references, for which no entity handles are written. Other
      // blocks name their first and last entity, 0 for an empty block; the entities between are
      // reached through the prev and next links.
      if (!(flags & (4 | 8))) {
        w.H(4, b.entities.empty() ? 0 : b.entities.front().handle);
        w.H(4, b.entities.empty() ? 0 : b.entities.back().handle);
      }
      w.H(3, b.endHandle);
    });
  }
}

// Writes the fields particular to a type. The layout's table covers what maps directly from groups
// to fields; the switch adds what depends on counts, children or repeated groups. It writes data
// only, since WriteEntity patches the size right after it.
void Writer::WriteEntityData(DwgBitWriter& w, const Ent& e) {
  const DxfGroups& g = e.rec.groups;
  const std::size_t line = e.rec.line;
  std::string error;
  if (e.layout && !EncodeFields(w, e.layout->fields, g, error))
    Fail("not a valid DXF file (line " + std::to_string(line) + ": " + error + ")");
  switch (e.type) {
    case kInsert: case kMinsert:
      // Tells whether attributes follow. WriteEntity writes the three attribute handles under the
      // same condition, and the two must stay in step.
      w.B(!e.children.empty());
      if (e.type == kMinsert) {
        w.BS(static_cast<std::uint16_t>(Int(g, 70, 1, line)));
        w.BS(static_cast<std::uint16_t>(Int(g, 71, 1, line)));
        w.BD(Real(g, 44, 0.0, line));
        w.BD(Real(g, 45, 0.0, line));
      }
      break;
    case kVertex2d: {
      w.RC(static_cast<std::uint8_t>(Int(g, 70, 0, line)));
      w.BD3(Point3{Real(g, 10, 0.0, line), Real(g, 20, 0.0, line), Real(g, 30, 0.0, line)});
      // The sign serves as a marker in the file, so the widths are made positive first. Widths 0.5
      // and 0.5 become the single value -0.5; 0.2 and 0.5 are written as two values. Two zero
      // widths are also written as two values, since zero can't carry the marker.
      const double start = std::fabs(Real(g, 40, 0.0, line));
      const double end = std::fabs(Real(g, 41, 0.0, line));
      // Equal widths are stored once, as a negative start width.
      if (start == end && start != 0.0) {
        w.BD(-start);
      } else {
        w.BD(start);
        w.BD(end);
      }
      w.BD(Real(g, 42, 0.0, line));
      w.BD(Real(g, 50, 0.0, line) / kDegreesPerRadian);
      break;
    }
    case kPolyline3d: {
      const int flags = static_cast<int>(Int(g, 70, 0, line));
      w.RC(static_cast<std::uint8_t>(flags & 6));
      w.RC(static_cast<std::uint8_t>(flags & 1));
      break;
    }
    case kSpline: {
      const int flags = static_cast<int>(Int(g, 70, 0, line));
      std::vector<double> knots, weights;
      std::vector<Point3> ctrl, fit;
      // A spline repeats the same codes for each knot, weight and point, so the groups are walked
      // in order instead of being looked up by code, which would find one value per code.
      for (std::size_t k = 0; k < g.size(); ++k) {
        auto value = [&](std::size_t at) {
          const auto v = ParseDxfDouble(g[at].value);
          if (!v) Fail("not a valid DXF file (line " + std::to_string(line) + ": group " + std::to_string(g[at].code) + " is not a number)");
          return *v;
        };
        // Reads a point from its x group and the groups right behind it. For code 10 these must be
        // 20 and 30 in that order; a coordinate that isn't there stays 0, so a flat point is
        // accepted.
        auto point = [&](std::size_t at) {
          Point3 p{value(at), 0.0, 0.0};
          if (at + 1 < g.size() && g[at + 1].code == g[at].code + 10) p.y = value(at + 1);
          if (at + 2 < g.size() && g[at + 2].code == g[at].code + 20) p.z = value(at + 2);
          return p;
        };
        if (g[k].code == 40) knots.push_back(value(k));
        if (g[k].code == 41) weights.push_back(value(k));
        if (g[k].code == 10) ctrl.push_back(point(k));
        if (g[k].code == 11) fit.push_back(point(k));
      }
      // Control points take precedence. When a spline has both kinds, form 1 is written and the
      // fit points are left out; form 2, with tolerance, tangents and fit points, is used only
      // without control points.
      const bool scenarioCtrl = !ctrl.empty();
      w.BS(scenarioCtrl ? 1 : 2);
      w.BS(static_cast<std::uint16_t>(Int(g, 71, 3, line)));
      if (!scenarioCtrl) {
        w.BD(Real(g, 44, 0.0, line));
        w.BD3(Point3{Real(g, 12, 0.0, line), Real(g, 22, 0.0, line), Real(g, 32, 0.0, line)});
        w.BD3(Point3{Real(g, 13, 0.0, line), Real(g, 23, 0.0, line), Real(g, 33, 0.0, line)});
        w.BL(static_cast<std::uint32_t>(fit.size()));
        for (const Point3& p : fit) w.BD3(p);
      } else {
        // Weights are written only when the rational bit is set and there is exactly one per
        // control point. This keeps weights[k] within bounds in the loop below.
        const bool weighted = weights.size() == ctrl.size() && (flags & 4);
        w.B(flags & 4);
        w.B(flags & 1);
        w.B(flags & 2);
        w.BD(Real(g, 42, 0.0, line));
        w.BD(Real(g, 43, 0.0, line));
        w.BL(static_cast<std::uint32_t>(knots.size()));
        w.BL(static_cast<std::uint32_t>(ctrl.size()));
        w.B(weighted);
        for (double k : knots) w.BD(k);
        for (std::size_t k = 0; k < ctrl.size(); ++k) {
          w.BD3(ctrl[k]);
          if (weighted) w.BD(weights[k]);
        }
      }
      break;
    }
    default: break;
  }
}

// Writes an entity, then its children and SEQEND as objects of their own. Common fields,
// type-specific data and handles come in a fixed order, and several handles are present only if a
// flag or mode in the data part says so, so each pair of conditions has to be changed together.
void Writer::WriteEntity(const Ent& e) {
  const DxfGroups& g = e.rec.groups;
  const std::size_t line = e.rec.line;
  DwgBitWriter w;
  Begin(w, e.type, e.handle, true);
  const std::size_t sizeAt = w.Position();
  w.RL(0);
  const std::string ltype = Upper(Text(g, 6, "BYLAYER"));
  // 0 stands for BYLAYER, the default. It sets the flag written below, and then no line type
  // handle is written; any other value clears the flag and adds the handle after the layer.
  std::uint64_t lt = 0;
  if (ltype == "BYBLOCK") lt = hByBlock_;
  else if (ltype != "BYLAYER" && !(lt = LookUp(ltypes_, ltype)))
    Fail("not a valid DXF file (line " + std::to_string(line) + ": line type " + ltype + " is not defined)");
  w.BB(e.entMode);
  w.BL(0);  // reactors
  w.B(lt == 0);
  w.B(false);  // the previous and next entity are given
  // 256 is the colour number for BYLAYER, used when the entity names no colour.
  w.BS(static_cast<std::uint16_t>(Int(g, 62, 256, line)));
  w.BD(Real(g, 48, 1.0, line));
  w.BS(static_cast<std::uint16_t>(Int(g, 60, 0, line)));
  WriteEntityData(w, e);
  w.PatchRL(sizeAt, static_cast<std::uint32_t>(w.Position()));
  // For entities directly in model or paper space the mode already tells the owner, so the handle
  // is written for the others only.
  if (e.entMode == 0) w.H(4, e.owner);
  w.H(3, 0);  // extension dictionary: none
  // Treats a missing or empty name as layer "0", the same rule as LayerHandle, which has made sure
  // that the row exists.
  w.H(5, LookUp(layers_, Text(g, 8, "0").empty() ? "0" : Text(g, 8, "0")));
  if (lt) w.H(5, lt);
  w.H(4, e.prev);
  w.H(4, e.next);
  switch (e.layout ? e.layout->refs : Refs::kNone) {
    case Refs::kStyle: w.H(5, LookUp(styles_, Text(g, 7, "STANDARD"))); break;
    case Refs::kInsert: {
      const std::string name = Upper(Text(g, 2));
      std::uint64_t block = 0;
      for (const Block& b : blocks_)
        if (Upper(b.name) == name) block = b.header;
      if (!block) Fail("not a valid DXF file (line " + std::to_string(line) + ": block " + Text(g, 2) + " is not defined)");
      w.H(5, block);
      if (!e.children.empty()) {
        w.H(4, e.children.front().handle);
        w.H(4, e.children.back().handle);
        w.H(3, e.seqend);
      }
      break;
    }
    case Refs::kDimension: {
      const std::string name = Upper(Text(g, 2));
      std::uint64_t block = 0;
      // Unlike INSERT, a dimension whose block is not found does not stop the writing; its block
      // handle stays 0.
      for (const Block& b : blocks_)
        if (Upper(b.name) == name) block = b.header;
      w.H(5, 0);  // dimension style: the table is not written
      w.H(5, block);
      break;
    }
    case Refs::kComplex: break;
    case Refs::kNone: break;
  }
  if (IsPolyline(e.type)) {
    w.H(4, e.children.empty() ? 0 : e.children.front().handle);
    w.H(4, e.children.empty() ? 0 : e.children.back().handle);
    w.H(3, e.seqend);
  }
  Finish(e.handle, w);
  // Children have no children and no SEQEND of their own, so the recursion ends after one level.
  for (const Ent& c : e.children) WriteEntity(c);
  if (e.seqend) {
    // The closing entity is made up here, on the layer of its parent and owned by it. Its own
    // seqend is 0, so writing it does not produce another.
    Ent s;
    s.rec = Record{"SEQEND", {{8, Text(g, 8, "0")}}, line};
    s.type = kSeqend;
    s.layout = LayoutByType(kSeqend);
    s.handle = e.seqend;
    s.owner = e.handle;
    WriteEntity(s);
  }
}

// Returns the first group with the given code among a variable's groups. The fallback serves for
// an absent variable or code, while a value that can't be read fails.
double Writer::HeaderReal(const char* name, int code, double fallback) const {
  const auto it = headerVariables_.find(name);
  if (it == headerVariables_.end()) return fallback;
  for (const auto& group : it->second)
    if (group.code == code) {
      const std::optional<double> v = ParseDxfDouble(group.value);
      if (!v) Fail(std::string("the header variable ") + name + " is not a number");
      return *v;
    }
  return fallback;
}

// Takes the variable's first group whatever its code. The range admits both signed and unsigned
// 16-bit values; a negative one is stored by its bit pattern, so -1 becomes 65535.
std::uint16_t Writer::HeaderShort(const char* name, std::uint16_t fallback) const {
  const auto it = headerVariables_.find(name);
  if (it == headerVariables_.end() || it->second.empty()) return fallback;
  const std::optional<long long> v = ParseDxfInteger(it->second.front().value);
  if (!v || *v < -32768 || *v > 65535) Fail(std::string("the header variable ") + name + " is not a short number");
  return static_cast<std::uint16_t>(*v);
}

Point3 Writer::HeaderPoint(const char* name) const {
  return Point3{HeaderReal(name, 10, 0.0), HeaderReal(name, 20, 0.0), HeaderReal(name, 30, 0.0)};
}

// The variables carry no names in the file and are told apart by position and type alone. Adding,
// dropping or reordering one write shifts all that follow. Needs AssignHandles to have run, for
// the handle seed and the row lookups.
std::vector<std::uint8_t> Writer::HeaderVariables() const {
  DwgBitWriter w;
  w.BD(412148564080.0);
  w.BD(1.0);
  w.BD(1.0);
  w.BD(1.0);
  for (int i = 0; i < 4; ++i) w.TV("");
  w.BL(24);
  w.BL(0);
  w.BS(0);
  w.H(5, 0);  // current viewport entity header
  // DIMASO DIMSHO DIMSAV PLINEGEN ORTHOMODE REGENMODE FILLMODE QTEXTMODE
  // PSLTSCALE LIMCHECK BLIPMODE USRTIMER SKPOLY ANGDIR SPLFRAME ATTREQ ATTDIA
  // MIRRTEXT WORLDVIEW WIREFRAME TILEMODE PLIMCHECK VISRETAIN DELOBJ DISPSILH
  // PELLIPSE
  const bool plineGen = HeaderShort("$PLINEGEN", 0) != 0;
  const bool tileMode = HeaderShort("$TILEMODE", 1) != 0;
  // Values pair with the names above by position: plineGen is the 4th and tileMode the 21st.
  for (bool b : {true, true, false, plineGen, false, true, true, false, true, false, false, true, false, false, false,
                 true, false, true, true, false, tileMode, false, true, true, false, false})
    w.B(b);
  // PROXYGRAPHICS DRAGMODE TREEDEPTH LUNITS LUPREC AUNITS AUPREC OSMODE
  // ATTMODE COORDS PDMODE PICKSTYLE USERI1-5 SPLINESEGS SURFU SURFV SURFTYPE
  // SURFTAB1 SURFTAB2 SPLINETYPE SHADEDGE SHADEDIF UNITMODE MAXACTVP ISOLINES
  // CMLJUST TEXTQLTY
  const std::uint16_t pdMode = HeaderShort("$PDMODE", 0);
  for (std::uint16_t s : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{3020}, std::uint16_t{2}, std::uint16_t{4},
                          std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{1}, std::uint16_t{1},
                          pdMode, std::uint16_t{1}, std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{0},
                          std::uint16_t{0}, std::uint16_t{0}, std::uint16_t{8}, std::uint16_t{6}, std::uint16_t{6},
                          std::uint16_t{6}, std::uint16_t{6}, std::uint16_t{6}, std::uint16_t{6}, std::uint16_t{3},
                          std::uint16_t{70}, std::uint16_t{0}, std::uint16_t{64}, std::uint16_t{4}, std::uint16_t{0},
                          std::uint16_t{50}})
    w.BS(s);
  // LTSCALE TEXTSIZE TRACEWID SKETCHINC FILLETRAD THICKNESS ANGBASE PDSIZE
  // PLINEWID USERR1-5 CHAMFERA-D FACETRES CMLSCALE CELTSCALE
  for (double d : {HeaderReal("$LTSCALE", 40, 1.0), 0.2, 0.05, 0.1, 0.0, 0.0, 0.0, HeaderReal("$PDSIZE", 40, 0.0), 0.0,
                   0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 1.0, 1.0})
    w.BD(d);
  w.TV("acad");  // MENUNAME
  // TDCREATE, TDUPDATE, TDINDWG, TDUSRTIMER: (days, milliseconds) each.
  for (std::uint32_t v : {2451545u, 0u, 2451545u, 0u, 0u, 0u, 0u, 0u}) w.BL(v);
  w.BS(256);  // CECOLOR
  // The first handle not in use. Every handle in the file is below it, which lets a program that
  // edits the drawing number new objects from here.
  w.H(0, nextHandle_);  // HANDSEED
  w.H(5, LookUp(layers_, "0"));
  w.H(5, LookUp(styles_, "STANDARD"));
  w.H(5, hByLayer_);  // CELTYPE
  w.H(5, 0);          // DIMSTYLE
  w.H(5, 0);          // CMLSTYLE
  for (int space = 0; space < 2; ++space) {
    // Paper space's first, then model space's, which the DXF header names.
    w.BD3({});  // INSBASE
    w.BD3(space == 1 ? HeaderPoint("$EXTMIN") : Point3{0.0, 0.0, 0.0});  // EXTMIN
    w.BD3(space == 1 ? HeaderPoint("$EXTMAX") : Point3{0.0, 0.0, 0.0});  // EXTMAX
    w.RD2({0.0, 0.0, 0.0});      // LIMMIN
    w.RD2({12.0, 9.0, 0.0});     // LIMMAX
    w.BD(0.0);                   // ELEVATION
    w.BD3({0.0, 0.0, 0.0});      // UCSORG
    w.BD3({1.0, 0.0, 0.0});      // UCSXDIR
    w.BD3({0.0, 1.0, 0.0});      // UCSYDIR
    w.H(5, 0);                   // UCSNAME
  }
  // DIMTOL DIMLIM DIMTIH DIMTOH DIMSE1 DIMSE2 DIMALT DIMTOFL DIMSAH DIMTIX DIMSOXD
  for (bool b : {false, false, true, true, false, false, false, false, false, false, false}) w.B(b);
  w.RC(2);  // DIMALTD
  w.RC(0);  // DIMZIN
  w.B(false);
  w.B(false);  // DIMSD1 DIMSD2
  w.RC(1);     // DIMTOLJ
  w.RC(0);     // DIMJUST
  w.RC(3);     // DIMFIT
  w.B(false);  // DIMUPT
  for (int i = 0; i < 4; ++i) w.RC(0);  // DIMTZIN DIMALTZ DIMALTTZ DIMTAD
  for (std::uint16_t s : {2, 0, 4, 4, 2, 2}) w.BS(s);  // DIMUNIT DIMAUNIT DIMDEC DIMTDEC DIMALTU DIMALTTD
  w.H(5, LookUp(styles_, "STANDARD"));                // DIMTXSTY
  // DIMSCALE DIMASZ DIMEXO DIMDLI DIMEXE DIMRND DIMDLE DIMTP DIMTM DIMTXT
  // DIMCEN DIMTSZ DIMALTF DIMLFAC DIMTVP DIMTFAC DIMGAP
  for (double d : {1.0, 0.18, 0.0625, 0.38, 0.18, 0.0, 0.0, 0.0, 0.0, 0.18, 0.09, 0.0, 25.4, 1.0, 0.0, 1.0, 0.09})
    w.BD(d);
  for (int i = 0; i < 5; ++i) w.TV("");  // DIMPOST DIMAPOST DIMBLK DIMBLK1 DIMBLK2
  for (int i = 0; i < 3; ++i) w.BS(0);   // DIMCLRD DIMCLRE DIMCLRT
  for (std::uint64_t h : {hBlockControl_, hLayerControl_, hStyleControl_, hLtypeControl_, hViewControl_, hUcsControl_,
                          hVportControl_, hAppidControl_, hDimstyleControl_, hVpEntHdrControl_})
    w.H(3, h);
  w.H(5, hGroupDict_);
  w.H(5, hMlineDict_);
  w.H(5, hNamedObjects_);
  // Paper space comes before model space here, the reverse of the order in blocks_.
  w.H(5, blocks_[1].header);
  w.H(5, blocks_[0].header);
  w.H(5, hByLayer_);
  w.H(5, hByBlock_);
  w.H(5, LookUp(ltypes_, "CONTINUOUS"));
  return w.Data();
}

std::vector<std::uint8_t> Writer::ClassDefinitions() {
  // No object of the file needs a class, but readers take an empty class
  // section for a damaged one (as no other writer makes one): the section
  // holds the one class every drawing of these releases defines.
  DwgBitWriter w;
  w.BS(kFirstClassType);
  w.BS(0);  // version
  w.TV("ObjectDBX Classes");
  w.TV("AcDbDictionaryVar");
  w.TV("DICTIONARYVAR");
  w.B(false);  // not a zombie
  w.BS(0x1F3);  // an object, not an entity
  return w.Data();
}

// Low byte first, whatever the byte order of the machine: 0x01020304 is appended as 04 03 02 01.
void AppendLe32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void AppendLe16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// A section framed by its sentinels, size and CRC.
std::vector<std::uint8_t> Framed(const Sentinel& begin, std::span<const std::uint8_t> data, const Sentinel& end) {
  std::vector<std::uint8_t> out(begin.begin(), begin.end());
  AppendLe32(out, static_cast<std::uint32_t>(data.size()));
  out.insert(out.end(), data.begin(), data.end());
  // Skips the 16 bytes of the opening sentinel, so the CRC covers the size and the data. It has to
  // be computed before the closing sentinel is appended.
  AppendLe16(out, DwgCrc(std::span(out).subspan(16), kCrcSeedSection));
  out.insert(out.end(), end.begin(), end.end());
  return out;
}

void Writer::Run(std::string_view dxfText, std::vector<std::uint8_t>& out) {
  // Both slots must exist before reading starts, since ReadSections indexes them directly and
  // appends other blocks after them. They also make sure that a drawing without any BLOCKS section
  // has its two spaces.
  blocks_.resize(2);
  blocks_[0].name = "*Model_Space";
  blocks_[1].name = "*Paper_Space";
  ReadSections(ParseDxf(dxfText));
  AssignHandles();
  if (nextHandle_ > 0xFFFFFFFFull) Fail("the drawing has too many objects for a DWG file");
  WriteTables();
  for (const Block& b : blocks_) {
    for (const Ent& e : b.entities) WriteEntity(e);
    // Each block, the spaces included, gets its BLOCK and ENDBLK entities from the records read,
    // keeping just the layer and, for BLOCK, the name. Their mode stays 0, so the block header is
    // written as owner.
    for (const auto& [handle, rec] : {std::pair{b.beginHandle, &b.begin}, std::pair{b.endHandle, &b.end}}) {
      Ent s;
      s.rec = Record{handle == b.beginHandle ? "BLOCK" : "ENDBLK", {{8, Text(rec->groups, 8, "0")}}, rec->line};
      if (handle == b.beginHandle) s.rec.groups.push_back({2, b.name});
      s.type = handle == b.beginHandle ? kBlock : kEndblk;
      s.layout = LayoutByType(s.type);
      s.handle = handle;
      s.owner = b.header;
      WriteEntity(s);
    }
  }

  // Layout: file header, header variables, classes, objects, object map.
  constexpr std::uint32_t kLocators = 3;
  // Must equal the number of bytes put in front of the body at the end: 21 up to the locator
  // count, 4 for the count, 3 x 9 for the locators, 2 for the CRC and 16 for the sentinel, 70 in
  // all. All stored positions are built on it.
  const std::size_t fileHeaderSize = 0x15 + 4 + kLocators * 9 + 2 + 16;
  const std::vector<std::uint8_t> header = Framed(kSentinelHeaderBegin, HeaderVariables(), kSentinelHeaderEnd);
  const std::vector<std::uint8_t> classes = Framed(kSentinelClassesBegin, ClassDefinitions(), kSentinelClassesEnd);
  std::vector<std::uint8_t> body;
  body.reserve(1 << 16);
  const std::size_t headerAt = fileHeaderSize;
  const std::size_t classesAt = headerAt + header.size();
  body.insert(body.end(), header.begin(), header.end());
  body.insert(body.end(), classes.begin(), classes.end());
  std::vector<std::pair<std::uint64_t, std::size_t>> locations;
  for (const auto& [handle, bytes] : objects_) {
    // The position counts from the start of the file and is taken before the object is appended,
    // so it points at the object's size field.
    locations.emplace_back(handle, fileHeaderSize + body.size());
    body.insert(body.end(), bytes.begin(), bytes.end());
  }
  const std::size_t mapAt = fileHeaderSize + body.size();
  // The object map: sections of handle and location steps, each under the
  // size limit, each with its CRC (both big-endian), then an empty section.
  std::vector<std::uint8_t> map;
  std::size_t k = 0;
  do {
    DwgBitWriter section;
    // Both start from 0 in each section, so a section's first pair is absolute and can be read
    // without the ones before. Objects 1 at 500 and 2 at 560 are stored as (1, 500) and (1, 60).
    std::uint64_t lastHandle = 0;
    std::int64_t lastLocation = 0;
    // The check comes before a pair is added, so it reserves 2 bytes for the size field and 20 for
    // the pair to come. Without that reserve the last pair could push a section past the limit.
    while (k < locations.size() && section.Data().size() + 2 + 20 <= kObjectMapSectionMax) {
      section.MC(locations[k].first - lastHandle);
      section.SignedMC(static_cast<std::int64_t>(locations[k].second) - lastLocation);
      lastHandle = locations[k].first;
      lastLocation = static_cast<std::int64_t>(locations[k].second);
      ++k;
    }
    std::vector<std::uint8_t> bytes;
    // Counts its own two bytes but not the CRC, so a section without pairs has size 2.
    const std::size_t size = section.Data().size() + 2;
    bytes.push_back(static_cast<std::uint8_t>(size >> 8));
    bytes.push_back(static_cast<std::uint8_t>(size));
    bytes.insert(bytes.end(), section.Data().begin(), section.Data().end());
    const std::uint16_t crc = DwgCrc(bytes, kCrcSeedSection);
    bytes.push_back(static_cast<std::uint8_t>(crc >> 8));
    bytes.push_back(static_cast<std::uint8_t>(crc));
    map.insert(map.end(), bytes.begin(), bytes.end());
    // Once all locations are used, the next round produces the empty section. It is appended
    // before the loop ends because it marks the end of the map.
    if (size == 2) break;
  } while (true);
  // Positions and sizes are stored in 32 bits. The map comes last, so checking its end covers all
  // the others.
  if (mapAt + map.size() > 0xFFFFFFFFull) Fail("the drawing is too large for a DWG file");

  out.clear();
  const char* release = "AC1012";
  out.insert(out.end(), release, release + 6);
  for (int i = 0; i < 5; ++i) out.push_back(0);
  out.push_back(0);  // maintenance release
  out.push_back(1);
  AppendLe32(out, 0);   // no preview image
  out.push_back(0);     // two bytes the description leaves open
  out.push_back(0);
  AppendLe16(out, 30);  // code page: ANSI_1252
  AppendLe32(out, kLocators);
  const std::size_t sizes[] = {header.size(), classes.size(), map.size()};
  const std::size_t starts[] = {headerAt, classesAt, mapAt};
  // The locator numbers 0, 1 and 2 stand for header variables, classes and object map, in the
  // order of the two arrays above.
  for (std::uint8_t r = 0; r < kLocators; ++r) {
    out.push_back(r);
    AppendLe32(out, static_cast<std::uint32_t>(starts[r]));
    AppendLe32(out, static_cast<std::uint32_t>(sizes[r]));
  }
  // Covers every byte of the file so far, so it comes after the last locator. The mask depends on
  // the number of locators and must be given the same count as was written.
  AppendLe16(out, static_cast<std::uint16_t>(DwgCrc(out, kCrcSeedFileHeader) ^ FileHeaderCrcMask(kLocators)));
  out.insert(out.end(), kSentinelFileHeaderEnd.begin(), kSentinelFileHeaderEnd.end());
  out.insert(out.end(), body.begin(), body.end());
  out.insert(out.end(), map.begin(), map.end());
}

}  // namespace

// Returns true with the file in dwgBytes, or false with a message in error. The file is built in a
// local vector and moved out at the end, so dwgBytes stays empty on failure. Only Failure is
// caught; others, such as running out of memory, pass through to the caller.
bool DxfToDwg(std::string_view dxfText, std::vector<std::uint8_t>& dwgBytes, std::string& error) {
  dwgBytes.clear();
  error.clear();
  try {
    Writer writer;
    std::vector<std::uint8_t> bytes;
    writer.Run(dxfText, bytes);
    dwgBytes = std::move(bytes);
    return true;
  } catch (const Failure& f) {
    error = f.message;
    return false;
  }
}

}  // namespace platform
