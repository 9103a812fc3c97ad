// New drawings, their records, and the ASCII AC1012 writer; the data file
// of a new drawing's defaults.
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/dwg/dwgfile.h"
#include "platform/dwg/dxfdrawing.h"
#include "platform/storage/outputfile.h"

namespace platform {

namespace {

// Turns a text of name = value lines into the defaults for new drawings, builds drawings from
// them, and writes those drawings as ASCII DXF. Initialise must succeed before NewDrawing gives
// out a drawing; AddRecord and AddEntity then check and store what the caller adds, and
// SaveDrawing writes it. Text and file output share WriteDxf, which sends its groups through a
// GroupWriter that either keeps the text or drains it to a file. Layers and line types have to be
// added before the entities that name them, since AddEntity looks both up.
std::string_view TrimText(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

// Reads exactly n finite numbers separated by white space and refuses anything left over: for n =
// 3, "1 2 3" passes while "1 2" and "1 2 3 4" fail. On failure the first elements of out may
// already be overwritten, so callers pass storage they can discard.
bool ParseNumbers(std::string_view s, double* out, int n) {
  for (int i = 0; i < n; ++i) {
    // from_chars doesn't skip leading white space, so it has to go before each number.
    s = TrimText(s);
    const char* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, out[i]);
    // from_chars accepts "inf" and "nan" as doubles; the finite test keeps them out of the
    // drawing.
    if (ec != std::errc() || !std::isfinite(out[i])) return false;
    s.remove_prefix(static_cast<std::size_t>(p - s.data()));
  }
  return TrimText(s).empty();
}

// Parses into a local array first, so p keeps its old value when the text is bad.
bool ParsePoint(std::string_view s, DxfPoint& p) {
  double v[3];
  if (!ParseNumbers(s, v, 3)) return false;
  p = DxfPoint{v[0], v[1], v[2]};
  return true;
}

// Goes through a double, so "7", "7.0" and "1e3" (1000) are all integers here, while "7.5" is
// refused. The limit of 1e9 is checked before the cast because converting a double outside the
// range of int is undefined.
bool ParseInt(std::string_view s, int& out) {
  double v;
  if (!ParseNumbers(s, &v, 1) || v != std::floor(v) || std::fabs(v) > 1e9) return false;
  out = static_cast<int>(v);
  return true;
}

}  // namespace

namespace dxfwrite {

// The ASCII writer: one group a call, numbers in the shortest form that
// reads back to the same double. With a file it drains its text there in
// large writes as it goes; without one it keeps the whole text.
class GroupWriter {
 public:
  GroupWriter() = default;
  // The spare quarter leaves room for the entity that takes the text past the drain size, so the
  // buffer seldom has to grow.
  explicit GroupWriter(OutputFile* file) : m_file(file) { m_out.reserve(kDrainBytes + kDrainBytes / 4); }
  // After each entity: hands the text so far to the file once there is
  // enough of it.
  void Drain() {
    // Does nothing without a file, which is how the same WriteDxf can serve a caller that wants
    // the whole text.
    if (m_file && m_out.size() >= kDrainBytes) Flush();
  }
  // Writes what is left; false when any write failed.
  bool Finish() {
    // Flushes whatever its size, since the last part is usually below the drain size. Put's
    // outcome isn't looked at on each flush; the file's own failed state answers for all of them
    // here.
    if (m_file) Flush();
    return !m_file || !m_file->Failed();
  }
  // The value goes out as it is and a group is two lines, so a line break inside the value would
  // put every later code and value out of step.
  void Text(int code, std::string_view value) {
    Code(code);
    m_out.append(value);
    m_out.push_back('\n');
  }
  void Int(int code, long long value) {
    Code(code);
    char buffer[32];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    m_out.append(buffer, p);
    m_out.push_back('\n');
  }
  // The shortest form of a double takes at most 24 characters, so the buffer holds it. 5 comes out
  // as "5" and gets ".0", 0.25 stays as it is, and 1e+30 is left alone because the exponent
  // already marks it as a real.
  void Real(int code, double value) {
    Code(code);
    char buffer[40];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    std::string_view text(buffer, static_cast<std::size_t>(p - buffer));
    m_out.append(text);
    // A whole number still reads as a real.
    if (text.find_first_of(".eE") == std::string_view::npos) m_out.append(".0");
    m_out.push_back('\n');
  }
  // DXF spreads a point over codes ten apart: code 11 gives 11, 21 and 31. Without z the third
  // group is left out, as the two-dimensional header and viewport points need.
  void Point(int code, const DxfPoint& p, bool withZ = true) {
    Real(code, p.x);
    Real(code + 10, p.y);
    if (withZ) Real(code + 20, p.z);
  }
  // Handles are hexadecimal text in capitals without a prefix: 0x1F is written as "1F" and zero,
  // used for no owner, as "0". to_chars gives small letters, hence the pass over the buffer.
  void Handle(int code, std::uint64_t handle) {
    char buffer[24];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, handle, 16);
    (void)ec;
    for (char* c = buffer; c < p; ++c) *c = static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    Text(code, std::string_view(buffer, static_cast<std::size_t>(p - buffer)));
  }
  void Reserve(std::size_t bytes) { m_out.reserve(bytes); }
  std::string& Out() { return m_out; }

 private:
  // The code right-aligned in three places, as "%3d" gives it.
  void Code(int code) {
    char buffer[16];
    auto [p, ec] = std::to_chars(buffer, buffer + sizeof buffer, code);
    (void)ec;
    const std::size_t length = static_cast<std::size_t>(p - buffer);
    // Code 0 becomes two spaces and "0", and 330 gets none. The test also keeps the unsigned
    // subtraction from wrapping for codes longer than three digits.
    if (length < 3) m_out.append(3 - length, ' ');
    m_out.append(buffer, length);
    m_out.push_back('\n');
  }
  // Needs a file: Drain and Finish test m_file before calling it. Clearing the text afterwards
  // keeps any part from being written twice.
  void Flush() {
    m_file->Put(m_out);
    m_out.clear();
  }
  static constexpr std::size_t kDrainBytes = 1u << 20;
  std::string m_out;
  OutputFile* m_file = nullptr;
};

}  // namespace dxfwrite

namespace {

using dxfwrite::GroupWriter;

// Fixed handles of the objects every written drawing has.
enum FixedHandle : std::uint64_t {
  // These values must differ from one another and stay below kFirstFree, where the numbering of a
  // new drawing's own records and entities starts. The highest in use is 0x21, so a new fixed
  // object has room up to 0x2F.
  kRootDictionary = 0xC,
  kGroupDictionary = 0xD,
  kBlockRecordTable = 0x1,
  kLayerTable = 0x2,
  kStyleTable = 0x3,
  kLineTypeTable = 0x5,
  kViewTable = 0x6,
  kUcsTable = 0x7,
  kViewportTable = 0x8,
  kAppIdTable = 0x9,
  kDimStyleTable = 0xA,
  kModelRecord = 0x1F,
  kPaperRecord = 0x1B,
  kModelBlock = 0x20,
  kModelEnd = 0x21,
  kPaperBlock = 0x1C,
  kPaperEnd = 0x1D,
  kByBlock = 0x14,
  kByLayer = 0x15,
  kContinuous = 0x16,
  kLayerZero = 0x10,
  kStandardStyle = 0x11,
  kAcadAppId = 0x12,
  kStandardDimStyle = 0x1A,
  kFirstFree = 0x30,
};

// Writes only the table's head. The caller writes exactly count records after it and then ENDTAB;
// owner 0 marks a table as owned by no other object.
void BeginTable(GroupWriter& w, std::string_view name, std::uint64_t handle, int count) {
  w.Text(0, "TABLE");
  w.Text(2, name);
  w.Handle(5, handle);
  w.Handle(330, 0);
  w.Text(100, "AcDbSymbolTable");
  w.Int(70, count);
}

// Opens a record with its handle, owner and subclass markers; the caller adds the fields.
// handleCode is there for DIMSTYLE, whose records carry their handle in group 105 instead of 5.
void BeginRecord(GroupWriter& w, std::string_view kind, std::uint64_t handle, std::uint64_t table,
                 std::string_view subclass, int handleCode = 5) {
  w.Text(0, kind);
  w.Handle(handleCode, handle);
  w.Handle(330, table);
  w.Text(100, "AcDbSymbolTableRecord");
  w.Text(100, subclass);
}

void WriteLineType(GroupWriter& w, const DxfTableRecord& r) {
  BeginRecord(w, "LTYPE", r.handle, kLineTypeTable, "AcDbLinetypeTableRecord");
  w.Text(2, r.name);
  w.Int(70, 0);
  w.Text(3, r.description);
  w.Int(72, 65);
  // The element count must match the number of 49 groups below, so both come from the same vector;
  // an empty pattern writes 0 and no elements.
  w.Int(73, static_cast<long long>(r.pattern.size()));
  w.Real(40, r.patternLength);
  for (double element : r.pattern) {
    w.Real(49, element);
    w.Int(74, 0);
  }
}

// Writes an empty block for a layout space, its begin and end each with their own handle but the
// same owning block record. The drawing's entities don't go in here: they are in the ENTITIES
// section and name the model space record as their owner.
void WriteSpaceBlock(GroupWriter& w, std::string_view name, std::uint64_t block, std::uint64_t end,
                     std::uint64_t record, bool paper) {
  w.Text(0, "BLOCK");
  w.Handle(5, block);
  w.Handle(330, record);
  w.Text(100, "AcDbEntity");
  // Group 67 marks paper space; left out, it means model space. The end of the block needs the
  // same mark as its beginning.
  if (paper) w.Int(67, 1);
  w.Text(8, "0");
  w.Text(100, "AcDbBlockBegin");
  w.Text(2, name);
  w.Int(70, 0);
  w.Point(10, DxfPoint{});
  w.Text(3, name);
  w.Text(1, "");
  w.Text(0, "ENDBLK");
  w.Handle(5, end);
  w.Handle(330, record);
  w.Text(100, "AcDbEntity");
  if (paper) w.Int(67, 1);
  w.Text(8, "0");
  w.Text(100, "AcDbBlockEnd");
}

void WriteExtrusion(GroupWriter& w, const DxfPoint& n) {
  // (0, 0, 1) is the DXF default, so leaving it out loses nothing. The comparison is exact: a
  // normal that is off by rounding is still written.
  if (n.x == 0.0 && n.y == 0.0 && n.z == 1.0) return;
  w.Point(210, n);
}

// The entities the export writes: LINE, CIRCLE, ARC, 3DFACE, TEXT, ATTDEF
// (and POINT).
bool WriteEntity(GroupWriter& w, const DxfEntityHeader& h, const DxfEntityData& d, std::uint64_t handle) {
  w.Text(0, h.kind);
  w.Handle(5, handle);
  w.Handle(330, kModelRecord);
  w.Text(100, "AcDbEntity");
  w.Text(8, h.layer);
  // From here to the scale, a value equal to the DXF default is left out: line type BYLAYER,
  // colour 256 (by layer) and scale 1. A scale of zero or less is left out too, so it reads back
  // as 1.
  if (h.lineType != "BYLAYER") w.Text(6, h.lineType);
  if (h.color != 256) w.Int(62, h.color);
  if (h.lineTypeScale != 1.0 && h.lineTypeScale > 0.0) w.Real(48, h.lineTypeScale);
  if (h.kind == "LINE") {
    w.Text(100, "AcDbLine");
    if (h.thickness != 0.0) w.Real(39, h.thickness);
    w.Point(10, d.point[0]);
    w.Point(11, d.point[1]);
    WriteExtrusion(w, h.extrusion);
  } else if (h.kind == "CIRCLE" || h.kind == "ARC") {
    w.Text(100, "AcDbCircle");
    if (h.thickness != 0.0) w.Real(39, h.thickness);
    w.Point(10, d.point[0]);
    // The real array is indexed by group code less 38, so group 40, the radius here and the text
    // height below, is element 2.
    w.Real(40, d.real[40 - 38]);
    WriteExtrusion(w, h.extrusion);
    // An arc is a circle with a further subclass part, so its angles must follow the AcDbArc
    // marker and not stand among the circle's groups.
    if (h.kind == "ARC") {
      w.Text(100, "AcDbArc");
      w.Real(50, d.angle[0]);
      w.Real(51, d.angle[1]);
    }
  } else if (h.kind == "3DFACE") {
    w.Text(100, "AcDbFace");
    // The four corners take codes 10 to 13; the third corner, for example, is written as 12, 22
    // and 32.
    for (int i = 0; i < 4; ++i) w.Point(10 + i, d.point[i]);
    if (d.integer[0] != 0) w.Int(70, d.integer[0]);
  } else if (h.kind == "POINT") {
    w.Text(100, "AcDbPoint");
    w.Point(10, d.point[0]);
    WriteExtrusion(w, h.extrusion);
  } else if (h.kind == "TEXT" || h.kind == "ATTDEF") {
    w.Text(100, "AcDbText");
    w.Point(10, d.point[0]);
    w.Real(40, d.real[40 - 38]);
    w.Text(1, d.text);
    if (d.angle[0] != 0.0) w.Real(50, d.angle[0]);
    // Integers are indexed by group code less 70, so group 72 is element 2 and group 70 of a face
    // is element 0.
    if (d.integer[72 - 70] != 0) w.Int(72, d.integer[72 - 70]);
    w.Point(11, d.point[1]);
    WriteExtrusion(w, h.extrusion);
    if (h.kind == "ATTDEF") {
      w.Text(100, "AcDbAttributeDefinition");
      // One string serves twice: as the default value in group 1 above and as the prompt here. The
      // tag in group 2 is the entity's name.
      w.Text(3, d.text);
      w.Text(2, d.name);
      w.Int(70, 0);
    } else {
      // A TEXT entity carries the AcDbText marker a second time after its first groups, where
      // ATTDEF has its own subclass marker.
      w.Text(100, "AcDbText");
    }
  } else {
    return false;
  }
  return true;
}

// Must list the same kinds as the branches of WriteEntity. A kind named here without a branch
// there would be accepted by AddEntity and then written with its common groups only. The
// comparison is case-sensitive.
bool IsWrittenKind(std::string_view kind) {
  return kind == "LINE" || kind == "CIRCLE" || kind == "ARC" || kind == "3DFACE" || kind == "TEXT" ||
         kind == "ATTDEF" || kind == "POINT";
}

}  // namespace

// Collects everything in a local value and moves it to out at the end, so out is unchanged on
// failure. A name given twice keeps its last value; an unknown name or an empty value stops the
// reading with the line's number in error.
bool ReadDxfDefaults(std::string_view text, DxfToolkit::Defaults& out, std::string& error) {
  DxfToolkit::Defaults d;
  d.layer.name = "0";
  d.layer.color = 7;
  d.viewport.name = "*ACTIVE";
  long lineNumber = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // The last line may lack its newline: substr then takes the whole rest, and removing all of it
    // ends the loop.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++lineNumber;
    // A # starts a comment anywhere in the line, so no value can contain one.
    if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
    // Trimming also takes off the carriage return of files with Windows line ends, since
    // Initialise reads in binary mode.
    line = TrimText(line);
    if (line.empty()) continue;
    // The first equals sign splits the line, so a value may itself contain one.
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      error = "line " + std::to_string(lineNumber) + ": name = value expected";
      return false;
    }
    const std::string_view name = TrimText(line.substr(0, eq));
    const std::string_view value = TrimText(line.substr(eq + 1));
    bool ok = true;
    if (name == "$ACADVER") d.header.acadVer = std::string(value);
    else if (name == "$LTSCALE") ok = ParseNumbers(value, &d.header.ltScale, 1);
    else if (name == "$PDMODE") ok = ParseInt(value, d.header.pdMode);
    else if (name == "$PDSIZE") ok = ParseNumbers(value, &d.header.pdSize, 1);
    else if (name == "$EXTMIN") ok = ParsePoint(value, d.header.extMin);
    else if (name == "$EXTMAX") ok = ParsePoint(value, d.header.extMax);
    else if (name == "$TILEMODE") ok = ParseInt(value, d.header.tileMode);
    else if (name == "$PLINEGEN") ok = ParseInt(value, d.header.plineGen);
    else if (name == "$VIEWCTR") ok = ParsePoint(value, d.header.viewCtr);
    else if (name == "$VIEWSIZE") ok = ParseNumbers(value, &d.header.viewSize, 1);
    else if (name == "LAYER.name") d.layer.name = std::string(value);
    else if (name == "LAYER.color") ok = ParseInt(value, d.layer.color);
    else if (name == "LAYER.linetype") d.layer.lineType = std::string(value);
    else if (name == "VPORT.name") d.viewport.name = std::string(value);
    else if (name == "VPORT.lowerleft") ok = ParsePoint(value, d.viewport.lowerLeft);
    else if (name == "VPORT.upperright") ok = ParsePoint(value, d.viewport.upperRight);
    else if (name == "VPORT.direction") ok = ParsePoint(value, d.viewport.viewDirection);
    else if (name == "STYLE.name") d.textStyle = std::string(value);
    else ok = false;
    if (!ok || value.empty()) {
      error = "line " + std::to_string(lineNumber) + ": bad value of " + std::string(name);
      return false;
    }
  }
  if (d.layer.name.empty() || d.textStyle.empty()) {
    error = "no default layer or text style";
    return false;
  }
  out = std::move(d);
  return true;
}

// Clears m_started first, so a failed call leaves the toolkit stopped even if an earlier one had
// succeeded. m_defaults changes only when the whole file is good.
bool DxfToolkit::Initialise(const std::string& dataFilePath) {
  ClearError();
  m_started = false;
  std::ifstream in(dataFilePath, std::ios::binary);
  if (!in) {
    Fail(DxfError::kOpenFailed, "the data file " + dataFilePath + " could not be read");
    return false;
  }
  std::ostringstream text;
  text << in.rdbuf();
  std::string error;
  if (!ReadDxfDefaults(text.str(), m_defaults, error)) {
    Fail(DxfError::kInvalidFile, dataFilePath + ": " + error);
    return false;
  }
  m_started = true;
  return true;
}

void DxfToolkit::Stop() {
  m_started = false;
  m_defaults = Defaults{};
}

// Gives a drawing with the default header and one layer, or null with kNotStarted before a
// successful Initialise. The drawing gets copies of the defaults, so a later Stop doesn't affect
// its header or layer.
DxfHandle DxfToolkit::NewDrawing() {
  ClearError();
  if (!m_started) {
    Fail(DxfError::kNotStarted);
    return nullptr;
  }
  auto drawing = std::make_shared<DxfDrawing>();
  drawing->Header() = m_defaults.header;
  // Overrides any $ACADVER from the data file, because WriteDxf writes AC1012 only.
  drawing->Header().acadVer = "AC1012";
  DxfTableRecord layer = m_defaults.layer;
  // The first layer takes its reserved handle; the counter set below starts at 0x30, above the
  // whole reserved range.
  layer.handle = kLayerZero;
  drawing->m_tables[static_cast<int>(DxfTable::kLayer)].push_back(layer);
  drawing->m_nextHandle = kFirstFree;
  return drawing;
}

// Refuses an empty name or one already in the table. A handle the caller has set is kept as it is;
// only zero asks for a new one, and a refused record uses up none.
bool DxfDrawing::AddRecord(DxfTable table, const DxfTableRecord& record) {
  if (record.name.empty() || FindByName(table, record.name)) return false;
  // The three line types every drawing has are written by the writer.
  if (table == DxfTable::kLineType) {
    // Folds case, so "ByLayer" is refused as well. CONTINUOUS may be added: WriteDxf then leaves
    // out its own and writes the drawing's.
    for (std::string_view fixed : {"BYBLOCK", "BYLAYER"})
      if (record.name.size() == fixed.size() &&
          std::equal(record.name.begin(), record.name.end(), fixed.begin(),
                     [](char a, char b) { return std::toupper(static_cast<unsigned char>(a)) == b; }))
        return false;
  }
  DxfTableRecord r = record;
  if (r.handle == 0) r.handle = NewHandle();
  m_tables[static_cast<int>(table)].push_back(std::move(r));
  return true;
}

// Accepts an entity only if WriteEntity has a branch for its kind and its layer is already in the
// drawing. Its line type must be BYLAYER, BYBLOCK or one in the table, so no entity refers to a
// line type the file wouldn't define.
bool DxfDrawing::AddEntity(const DxfEntityHeader& header, const DxfEntityData& data) {
  if (!IsWrittenKind(header.kind) || !FindByName(DxfTable::kLayer, header.layer)) return false;
  if (header.lineType != "BYLAYER" && header.lineType != "BYBLOCK" &&
      !FindByName(DxfTable::kLineType, header.lineType))
    return false;
  m_added.emplace_back(header, data);
  // Set on the stored copy; the caller's header keeps its zero.
  if (m_added.back().first.handle == 0) m_added.back().first.handle = NewHandle();
  return true;
}

std::string DxfDrawing::WriteDxfText() const {
  GroupWriter w;
  // A written line takes about 180 bytes.
  constexpr std::size_t kBytesPerEntity = 192, kBytesOfTables = 1u << 16;
  // For 1000 entities this reserves 65536 + 192000 = 257536 bytes. It is only an estimate: longer
  // text makes the buffer grow.
  w.Reserve(kBytesOfTables + m_added.size() * kBytesPerEntity);
  WriteDxf(w);
  return std::move(w.Out());
}

// Keeps about a megabyte of text in memory however many entities there are. It doesn't commit the
// file: that is left to the caller, once this returns true.
bool DxfDrawing::WriteDxfFile(OutputFile& file) const {
  GroupWriter w(&file);
  WriteDxf(w);
  return w.Finish();
}

// Writes the sections in DXF order: header, classes, tables, blocks, entities, objects. Owners are
// given by handle, so objects can name a record that comes later, and the fixed handles must agree
// between sections.
void DxfDrawing::WriteDxf(GroupWriter& w) const {
  const auto& lineTypes = m_tables[static_cast<int>(DxfTable::kLineType)];
  const auto& layers = m_tables[static_cast<int>(DxfTable::kLayer)];
  const auto& viewports = m_tables[static_cast<int>(DxfTable::kViewport)];
  bool hasContinuous = false;
  // Found out before anything is written, because the LTYPE table's count depends on it.
  for (const DxfTableRecord& r : lineTypes) hasContinuous |= r.name == "CONTINUOUS";

  w.Text(999, "Halvorine");
  w.Text(0, "SECTION");
  w.Text(2, "HEADER");
  w.Text(9, "$ACADVER");
  w.Text(1, "AC1012");
  w.Text(9, "$HANDSEED");
  // Readers number new objects from the seed, so it comes from the drawing's counter and not from
  // a constant. A new drawing with nothing added writes 0x30 + 1, that is "31".
  w.Handle(5, m_nextHandle + 1);
  w.Text(9, "$EXTMIN");
  w.Point(10, m_header.extMin);
  w.Text(9, "$EXTMAX");
  w.Point(10, m_header.extMax);
  w.Text(9, "$LTSCALE");
  w.Real(40, m_header.ltScale);
  w.Text(9, "$PDMODE");
  w.Int(70, m_header.pdMode);
  w.Text(9, "$PDSIZE");
  w.Real(40, m_header.pdSize);
  w.Text(9, "$TILEMODE");
  w.Int(70, m_header.tileMode);
  w.Text(9, "$PLINEGEN");
  w.Int(70, m_header.plineGen);
  w.Text(9, "$VIEWCTR");
  w.Point(10, m_header.viewCtr, false);
  w.Text(9, "$VIEWSIZE");
  w.Real(40, m_header.viewSize);
  w.Text(9, "$CLAYER");
  w.Text(8, "0");
  w.Text(9, "$TEXTSTYLE");
  // Has to name a record of the STYLE table, where STANDARD is the only one written.
  w.Text(7, "STANDARD");
  w.Text(0, "ENDSEC");

  w.Text(0, "SECTION");
  w.Text(2, "CLASSES");
  w.Text(0, "ENDSEC");

  w.Text(0, "SECTION");
  w.Text(2, "TABLES");
  BeginTable(w, "VPORT", kViewportTable, static_cast<int>(viewports.size()));
  for (const DxfTableRecord& r : viewports) {
    BeginRecord(w, "VPORT", r.handle, kViewportTable, "AcDbViewportTableRecord");
    w.Text(2, r.name);
    w.Int(70, 0);
    w.Point(10, r.lowerLeft, false);
    w.Point(11, r.upperRight, false);
    // The view centre is the middle of the two corners: (0, 0) and (12, 9) give (6, 4.5).
    w.Point(12, DxfPoint{(r.lowerLeft.x + r.upperRight.x) / 2.0, (r.lowerLeft.y + r.upperRight.y) / 2.0, 0.0},
            false);
    w.Point(13, DxfPoint{}, false);
    w.Point(14, DxfPoint{1.0, 1.0, 0.0}, false);
    w.Point(15, DxfPoint{1.0, 1.0, 0.0}, false);
    w.Point(16, r.viewDirection);
    w.Point(17, DxfPoint{});
    // The view height is the distance between the corners in y, 9 in that example. The lower bound
    // keeps it positive when the corners are level or swapped.
    w.Real(40, std::max(1e-6, r.upperRight.y - r.lowerLeft.y));
    w.Real(41, 1.0);
    w.Real(42, 50.0);
    w.Real(43, r.frontClip);
    w.Real(44, r.backClip);
    w.Real(50, 0.0);
    w.Real(51, 0.0);
    // Writes all eight groups in order: 72 gets 100, 73 and 75 get 1, the others 0.
    for (int code = 71; code <= 78; ++code) w.Int(code, code == 72 ? 100 : code == 73 || code == 75 ? 1 : 0);
  }
  w.Text(0, "ENDTAB");

  // The count includes the fixed types written below: four types of the drawing's own give 6 if
  // CONTINUOUS is among them and 7 if not.
  BeginTable(w, "LTYPE", kLineTypeTable, static_cast<int>(lineTypes.size()) + (hasContinuous ? 2 : 3));
  // One record is reused for the fixed types, so the description is set last; set earlier, it
  // would show up on BYBLOCK and BYLAYER too.
  DxfTableRecord fixed;
  fixed.handle = kByBlock;
  fixed.name = "BYBLOCK";
  WriteLineType(w, fixed);
  fixed.handle = kByLayer;
  fixed.name = "BYLAYER";
  WriteLineType(w, fixed);
  if (!hasContinuous) {
    fixed.handle = kContinuous;
    fixed.name = "CONTINUOUS";
    fixed.description = "Solid line";
    WriteLineType(w, fixed);
  }
  for (const DxfTableRecord& r : lineTypes) WriteLineType(w, r);
  w.Text(0, "ENDTAB");

  BeginTable(w, "LAYER", kLayerTable, static_cast<int>(layers.size()));
  for (const DxfTableRecord& r : layers) {
    BeginRecord(w, "LAYER", r.handle, kLayerTable, "AcDbLayerTableRecord");
    w.Text(2, r.name);
    // Clears the bit of value 16 and keeps the others: 17 is written as 1.
    w.Int(70, r.flags & ~16);
    // Colour 0 means by block, which a layer can't have, so it becomes 7. Negative colours, DXF's
    // way to mark a layer as off, pass through.
    w.Int(62, r.color == 0 ? 7 : r.color);
    // A line type not in the table falls back to CONTINUOUS, which the LTYPE table above has
    // either from the drawing or from the writer.
    w.Text(6, FindByName(DxfTable::kLineType, r.lineType) || r.lineType == "CONTINUOUS" ? r.lineType : "CONTINUOUS");
  }
  w.Text(0, "ENDTAB");

  BeginTable(w, "STYLE", kStyleTable, 1);
  BeginRecord(w, "STYLE", kStandardStyle, kStyleTable, "AcDbTextStyleTableRecord");
  w.Text(2, "STANDARD");
  w.Int(70, 0);
  w.Real(40, 0.0);
  w.Real(41, 1.0);
  w.Real(50, 0.0);
  w.Int(71, 0);
  w.Real(42, 2.5);
  w.Text(3, "txt");
  w.Text(4, "");
  w.Text(0, "ENDTAB");

  BeginTable(w, "VIEW", kViewTable, 0);
  w.Text(0, "ENDTAB");
  BeginTable(w, "UCS", kUcsTable, 0);
  w.Text(0, "ENDTAB");

  BeginTable(w, "APPID", kAppIdTable, 1);
  BeginRecord(w, "APPID", kAcadAppId, kAppIdTable, "AcDbRegAppTableRecord");
  w.Text(2, "ACAD");
  w.Int(70, 0);
  w.Text(0, "ENDTAB");

  BeginTable(w, "DIMSTYLE", kDimStyleTable, 1);
  // The extra argument puts the handle in group 105, which DXF uses for this table alone.
  BeginRecord(w, "DIMSTYLE", kStandardDimStyle, kDimStyleTable, "AcDbDimStyleTableRecord", 105);
  w.Text(2, "STANDARD");
  w.Int(70, 0);
  w.Text(0, "ENDTAB");

  BeginTable(w, "BLOCK_RECORD", kBlockRecordTable, 2);
  BeginRecord(w, "BLOCK_RECORD", kModelRecord, kBlockRecordTable, "AcDbBlockTableRecord");
  w.Text(2, "*MODEL_SPACE");
  BeginRecord(w, "BLOCK_RECORD", kPaperRecord, kBlockRecordTable, "AcDbBlockTableRecord");
  w.Text(2, "*PAPER_SPACE");
  w.Text(0, "ENDTAB");
  w.Text(0, "ENDSEC");

  w.Text(0, "SECTION");
  w.Text(2, "BLOCKS");
  WriteSpaceBlock(w, "*MODEL_SPACE", kModelBlock, kModelEnd, kModelRecord, false);
  WriteSpaceBlock(w, "*PAPER_SPACE", kPaperBlock, kPaperEnd, kPaperRecord, true);
  w.Text(0, "ENDSEC");

  w.Text(0, "SECTION");
  w.Text(2, "ENTITIES");
  // The result of WriteEntity isn't needed, as AddEntity let in only kinds it can write. Draining
  // between entities is what bounds the buffer for large drawings.
  for (const auto& [header, data] : m_added) {
    WriteEntity(w, header, data, header.handle);
    w.Drain();
  }
  w.Text(0, "ENDSEC");

  w.Text(0, "SECTION");
  w.Text(2, "OBJECTS");
  // The root dictionary must be the first object. Its entry names the group dictionary by handle,
  // and that one names the root as its owner, so the two handles have to match both ways.
  w.Text(0, "DICTIONARY");
  w.Handle(5, kRootDictionary);
  w.Handle(330, 0);
  w.Text(100, "AcDbDictionary");
  w.Text(3, "ACAD_GROUP");
  w.Handle(350, kGroupDictionary);
  w.Text(0, "DICTIONARY");
  w.Handle(5, kGroupDictionary);
  w.Handle(330, kRootDictionary);
  w.Text(100, "AcDbDictionary");
  w.Text(0, "ENDSEC");
  w.Text(0, "EOF");
}

// Writes DXF straight to the file, but needs the whole text in memory for DWG, since DxfToDwg
// converts it in one go. A failed conversion returns with DxfToDwg's own message and without a
// commit.
bool DxfToolkit::SaveDrawing(const DxfHandle& drawing, const std::string& path, SaveAs format) {
  ClearError();
  if (!drawing) {
    Fail(DxfError::kWriteFailed, "no drawing to save");
    return false;
  }
  // The old file stays until the new one is whole.
  OutputFile out;
  bool written = out.Open(path);
  if (written && format == SaveAs::kDwg) {
    const std::string text = drawing->WriteDxfText();
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!DxfToDwg(text, bytes, error)) {
      Fail(DxfError::kWriteFailed, error);
      return false;
    }
    out.Write(bytes.data(), bytes.size());
  } else if (written) {
    written = drawing->WriteDxfFile(out);
  }
  // Commit is reached only after a good open and write, so a half-written file never replaces the
  // one at path.
  if (!written || !out.Commit()) {
    Fail(DxfError::kWriteFailed, "the file " + path + " could not be written");
    return false;
  }
  return true;
}

}  // namespace platform
