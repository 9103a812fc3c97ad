// The IGES export: the drawing as an IGES file in its fixed 80-column form.
// Start and Global sections, then one pass over the entities: each
// entity's directory lines go to the file, its parameter lines to a text
// held until the Directory Entry section is whole.
// Compound entities are exploded first and their pieces removed again.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "app/halvapp.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/explode.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/igeswriter.h"
#include "exchange/textout.h"
#include "frame/curvework.h"
#include "platform/storage/outputfile.h"

namespace {

// The last member finds the remembered folder at the time of the call, so it yields null while no
// application object exists.
const ExchangeFormat kIgesFormat = {
    {64080, "IGES File (*.igs)|*.igs|All Files (*.*)|*.*||"},
    {548, "IGS"},
    {518, ".IGS"},
    {64081, "Export IGES File"},
    {64082, "Halvorine IGES Export"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_exchange.igesFolder : nullptr; },
};

// 64 data columns, 8 for the directory line number, the letter P and 7 for the line number make
// the 80 columns.
constexpr std::size_t kParameterColumns = 64;
// Start and Global lines have no directory number: 72 columns of data, the section letter and 7
// for the count again make 80.
constexpr std::size_t kHeaderColumns = 72;
// The slant of upright letters, in radians. Text keeps it unless a 3D text's own corners give
// another.
constexpr double kQuarterTurn = 1.5707963267949;

// The unit named in the Global section by the print unit (units per inch),
// with the flag the standard gives that name.
struct IgesUnit {
  int flag;
  const char* name;
};
// The comparison is relative, so 25.4 matches within about 2.5e-8 and a factor that went through
// some arithmetic still finds its name. A factor near none of the three, zero and 1.0 included,
// falls through to inches.
IgesUnit UnitOfPrintFactor(double factor) {
  const auto near = [factor](double v) { return std::fabs(factor - v) <= 1e-9 * v; };
  if (near(0.0254)) return {6, "METER"};
  if (near(2.54)) return {10, "CENTIMETER"};
  if (near(25.4)) return {2, "MILLIMETER"};
  return {1, "INCH"};
}

}  // namespace

// The Parameter Data section while the directory is written: blocks of a
// fixed size, so that a large drawing's is neither copied as it grows nor
// held in one block that comes fresh from the system at every export.
class BlockText {
 public:
  static constexpr std::size_t kBlock = std::size_t{1} << 20;
  // Fills the last block to the brim before opening another, so a line may be split between two
  // blocks; that does no harm, as WriteTo puts them out back to back. Each block reserves its full
  // size first and take never exceeds the space left, so appending does not reallocate it.
  void Append(const char* text, std::size_t n) {
    while (n > 0) {
      if (m_blocks.empty() || m_blocks.back().size() == kBlock) {
        m_blocks.emplace_back();
        m_blocks.back().reserve(kBlock);
      }
      std::string& last = m_blocks.back();
      const std::size_t take = std::min(n, kBlock - last.size());
      last.append(text, take);
      text += take;
      n -= take;
    }
  }
  void Append(std::string_view text) { Append(text.data(), text.size()); }
  // Writes the run in slices of at most 64: n = 150 gives 64, 64 and 22. Only the part of the
  // buffer that will be read is set, and n = 0 appends nothing.
  void Append(std::size_t n, char c) {
    char run[kParameterColumns];
    std::memset(run, c, std::min(n, sizeof run));
    for (std::size_t k = 0; k < n; k += sizeof run) Append(run, std::min(sizeof run, n - k));
  }
  void WriteTo(TextOut& out) const {
    for (const std::string& block : m_blocks) out.Put(block);
  }

 private:
  std::vector<std::string> m_blocks;
};

// One run of the export: the directory lines go to the file as the
// entities are met, their parameter lines to a text of their own that
// follows the Directory Entry section once it is whole.
class IgesExportRun {
 public:
  // A drawing unit of zero counts as 1.0, because S divides each length by it.
  IgesExportRun(CHALVDoc& doc, TextOut& out, CHVExport& exporter)
      : m_doc(doc), m_out(out), m_exporter(exporter), m_unit(doc.m_dDrawingUnit != 0.0 ? doc.m_dDrawingUnit : 1.0) {}

  // Numbering starts at 1 and Emit advances it once per packed line, so after the run pointer - 1
  // is the line total for the Terminate line.
  long pointer = 1;   // the next parameter line
  // Grows by two per entity, hence directory numbers are odd: 1, 3, 5.
  long sequence = 0;  // the directory lines written
  // Once false it stays false. The run goes on, and ExportIgesFile rejects the result at the end.
  bool finite = true;
  BlockText parameterText;  // the Parameter Data section

  // Writes one IGES entity; its directory line.
  long Emit(IgesDirectory entry, const IgesParameters& params) {
    // The caller's parameters are only noted as bad here; the entity is still written so that the
    // numbering stays consistent.
    if (!params.Finite()) finite = false;
    const long directory = sequence + 1;
    entry.parameters = pointer;
    entry.lineCount = params.Pack(kParameterColumns, [&](std::string_view data) {
      // Straight into the section's text.
      parameterText.Append(data);
      // The tail must begin in column 65, so a line with 40 characters of data gets 24 blanks.
      if (data.size() < kParameterColumns) parameterText.Append(kParameterColumns - data.size(), ' ');
      // A normal tail takes 17 characters: 8, the P, 7 and the line end.
      char tail[2 * 24 + 2];
      std::size_t n = FormatIntRight(tail, directory, 8);
      tail[n++] = 'P';
      n += FormatIntRight(tail + n, pointer++, 7);
      tail[n++] = '\n';
      parameterText.Append(tail, n);
    });
    // Comes after Pack because the directory entry states the number of parameter lines, which is
    // known only then.
    WriteIgesDirectoryLines(m_out, entry, directory);
    sequence += 2;
    return directory;
  }

  void Entity(std::int32_t index);

 private:
  // For lengths and positions only; angles and the cosines of a rotation must not pass through it.
  double S(double v) const { return v / m_unit; }
  // Line type 0 becomes font 1, the solid line of IGES. Without font the field is 0, and the
  // caller may set its own.
  IgesDirectory Base(int type, const EntityRecord& r, bool font) const {
    IgesDirectory e;
    e.type = type;
    e.lineFont = font ? r.lineType + 1 : 0;
    e.level = r.layer;
    e.lineWeight = 0;
    e.color = IgesColorNumber(r.color);
    return e;
  }
  long Matrix(const PointRecord& origin, const PlaneRotation& r);
  void Line(const EntityRecord& r, const PointRecord& a, const PointRecord& b);
  void Polyline(const EntityRecord& r, const PointRecord* p, int n);
  void Copious(const EntityRecord& r, const PointRecord* p, int n);
  void Arc(const EntityRecord& r, PointRecord* p, int n);
  void Text(const EntityRecord& r, const PointRecord* p, int n, std::int32_t index);
  void Grid(const EntityRecord& r, std::int32_t index);

  CHALVDoc& m_doc;
  TextOut& m_out;
  CHVExport& m_exporter;
  double m_unit;
  // Shared by all the writing methods, each of which clears it first. A matrix must therefore be
  // emitted before its user starts filling in parameters, or they would be lost.
  IgesParameters m_params;
  // Entity loads the points here and curves are expanded in place.
  PointWorkBuffer m_buffer;
};

// Writes a type 124 transformation, three rows of rotation each followed by a part of the origin,
// and returns its directory line for the user's matrix field. It takes plane coordinates back to
// space: with sinA = 1, cosA = 0, sinB = 0 and cosB = 1 the third column is 1, 0, 0, so the
// plane's normal lies along x.
long IgesExportRun::Matrix(const PointRecord& origin, const PlaneRotation& r) {
  IgesParameters& q = m_params;
  q.Clear();
  q.Raw("124,");
  q.Real(r.cosA, ',');
  q.Real(-r.sinA * r.sinB, ',');
  q.Real(r.sinA * r.cosB, ',');
  q.Real(S(origin.x), ',');
  q.NewLine();
  q.Real(0.0, ',');
  q.Real(r.cosB, ',');
  q.Real(r.sinB, ',');
  q.Real(S(origin.y), ',');
  q.NewLine();
  q.Real(-r.sinA, ',');
  q.Real(-r.cosA * r.sinB, ',');
  q.Real(r.cosA * r.cosB, ',');
  q.Real(S(origin.z), ';');
  IgesDirectory e;
  e.type = 124;
  e.status = "00000000";
  e.form = 0;
  return Emit(e, q);
}

void IgesExportRun::Line(const EntityRecord& r, const PointRecord& a, const PointRecord& b) {
  IgesParameters& q = m_params;
  q.Clear();
  q.Raw("110,");
  q.Real(S(a.x), ',');
  q.Real(S(a.y), ',');
  q.Real(S(a.z), ',');
  q.NewLine();
  q.Real(S(b.x), ',');
  q.Real(S(b.y), ',');
  q.Real(S(b.z), ';');
  Emit(Base(110, r, true), q);
}

void IgesExportRun::Polyline(const EntityRecord& r, const PointRecord* p, int n) {
  // A negative line type draws every other segment only.
  const int step = r.lineType < 0 ? 2 : 1;
  // Each segment becomes a line entity of its own. Five points give four lines, or with step 2
  // just 0-1 and 2-3; fewer than two points give none.
  for (int i = 0; i + 1 < n; i += step) Line(r, p[i], p[i + 1]);
}

void IgesExportRun::Copious(const EntityRecord& r, const PointRecord* p, int n) {
  // The last point carries the semicolon that ends the record, so an empty list must not get as
  // far as writing one.
  if (n < 1) return;
  IgesParameters& q = m_params;
  q.Clear();
  // The 2 announces x, y, z triples; the count that follows is of points, not of numbers.
  q.Raw("106,2,");
  q.Int(n, ',');
  for (int i = 0; i < n; ++i) {
    if (i > 0) q.NewLine();
    q.Real(S(p[i].x), ',');
    q.Real(S(p[i].y), ',');
    q.Real(S(p[i].z), i + 1 == n ? ';' : ',');
  }
  IgesDirectory e = Base(106, r, true);
  e.form = 63;
  Emit(e, q);
}

void IgesExportRun::Arc(const EntityRecord& r, PointRecord* p, int n) {
  PlaneRotation rotation{};
  if (!CompleteArcDefinition(p, n, rotation)) return;
  // Emitted first, both for its directory number and because Matrix overwrites m_params.
  const long matrix = Matrix(p[0], rotation);
  // Centre, start and end, as copies, so that the rotation leaves the buffer alone.
  PointRecord c = p[0], s = p[1], e = p[2];
  RotatePointToPlane(&c, rotation);
  RotatePointToPlane(&s, rotation);
  RotatePointToPlane(&e, rotation);
  IgesParameters& q = m_params;
  q.Clear();
  q.Raw("100,");
  // The arc is written about its own centre, which the matrix puts in place. With a centre at 5,5
  // and a start at 7,5 in the plane, the start goes out as 2,0.
  q.Real(0.0, ',');
  q.Real(0.0, ',');
  q.Real(0.0, ',');
  q.NewLine();
  q.Real(S(s.x - c.x), ',');
  q.Real(S(s.y - c.y), ',');
  q.NewLine();
  q.Real(S(e.x - c.x), ',');
  q.Real(S(e.y - c.y), ';');
  IgesDirectory d = Base(100, r, true);
  d.matrix = matrix;
  Emit(d, q);
}

void IgesExportRun::Text(const EntityRecord& r, const PointRecord* p, int n, std::int32_t index) {
  std::string text;
  m_doc.GetEntityTextCString(index, text);
  // What follows the marker is not part of the visible text. The cut and the blanking below come
  // before the size is taken, so the stated length and the string agree.
  if (const std::size_t cut = text.find(kTextFontSuffixMarker); cut != std::string::npos) text.resize(cut);
  // A line end or other control byte inside a string would end its line.
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  double width = 0, height = 0, slant = kQuarterTurn, angle = 0;
  PointRecord start{};
  // An attribute keeps this blank and is placed by its start point; the other texts leave the
  // start at zero and are placed by their matrix.
  long matrix = IgesDirectory::kBlank;
  if (r.entityType == kEntAttribute) {
    height = r.lineScale;
    width = m_exporter.MeasureTextWidth(height, text);
    if (n > 0) start = PointRecord{S(p[0].x), S(p[0].y), S(p[0].z), 0, 0};
  } else {
    if (n < 4) return;
    // The last two corners change places: q[0] to q[1] is then the base line and q[0] to q[3] the
    // side edge.
    PointRecord q[4] = {p[0], p[1], p[3], p[2]};
    PlaneRotation rotation{};
    const bool plane = PolygonPlaneRotation(q, 4, &rotation, 1) != 0;
    // Must precede the rotation of q, since the matrix needs the corner in space coordinates.
    matrix = Matrix(q[0], rotation);
    if (plane) RotatePointsToPlane(q, 4, rotation, 1, 0.0);
    const auto distance = [](const PointRecord& a, const PointRecord& b) {
      return std::sqrt((b.x - a.x) * (b.x - a.x) + (b.y - a.y) * (b.y - a.y) + (b.z - a.z) * (b.z - a.z));
    };
    width = S(distance(q[0], q[1]));
    if (r.entityType == kEntText3D) {
      VectorAngle(q[1].x - q[0].x, q[1].y - q[0].y, &angle);
      const double up = VectorAngle(q[3].x - q[0].x, q[3].y - q[0].y, nullptr);
      SweepAngle(angle, up, &slant);
      // The height is measured square to the base line, not along the leaning edge: an edge of 2
      // at 60 degrees gives about 1.73.
      height = S(std::sin(slant) * distance(q[0], q[3]));
    } else {
      height = S(distance(q[0], q[3]));
    }
  }
  IgesParameters& q = m_params;
  q.Clear();
  q.Raw("212,1,");
  q.Int(static_cast<long long>(text.size()), ',');
  q.Real(width, ',');
  q.Real(height, ',');
  q.Int(0, ',');
  q.Real(slant, ',');
  q.Real(angle, ',');
  q.NewLine();
  q.Raw("0,0,");
  q.Real(start.x, ',');
  q.Real(start.y, ',');
  q.Real(start.z, ',');
  q.NewLine();
  q.Hollerith(text, ';');
  IgesDirectory d = Base(212, r, false);
  d.lineFont = 1;
  d.matrix = matrix;
  Emit(d, q);
}

void IgesExportRun::Grid(const EntityRecord& r, std::int32_t index) {
  // The rows are the entities right after the header, as many as its point count says, but never
  // past the end of the drawing.
  const std::int32_t last = std::min<std::int32_t>(index + r.pointCount, m_doc.GetEntityCount() - 1);
  std::vector<PointRecord> upper, lower;
  const auto row = [&](std::int32_t at, std::vector<PointRecord>& out) {
    out.resize(static_cast<std::size_t>(std::max(0, m_doc.GetEntityPointCount(at))));
    if (!out.empty()) m_doc.GetEntityPointRange(at, 0, static_cast<std::int32_t>(out.size()), out.data());
  };
  if (index + 1 > last) return;
  row(index + 1, upper);
  // Neighbouring rows are taken in pairs, and each gap between columns gives one cell: 3 rows of 4
  // points make 6 cells. A single row makes none.
  for (std::int32_t k = index + 1; k < last; ++k) {
    row(k + 1, lower);
    // Rows of unequal length are joined only as far as the shorter one reaches.
    const std::size_t columns = std::min(upper.size(), lower.size());
    for (std::size_t j = 1; j < columns; ++j) {
      // Goes round the cell and repeats the first corner, so that the outline closes.
      const PointRecord cell[5] = {upper[j - 1], upper[j], lower[j], lower[j - 1], upper[j - 1]};
      Copious(r, cell, 5);
    }
    // The lower row serves as the upper one of the next pair without being read again.
    upper.swap(lower);
  }
}

void IgesExportRun::Entity(std::int32_t index) {
  EntityRecord r;
  m_doc.GetEntityRecord(index, r);
  PointRecord* p = m_buffer.data();
  // Only half the buffer is filled from the drawing, which leaves room for the expansions to grow;
  // points beyond that are not exported.
  int n = std::min<int>(r.pointCount, PointWorkBuffer::kCapacity / 2);
  const unsigned type = r.entityType;
  // Sorts out the types first, so that no points are read for an entity that is not written, or
  // for a grid, which reads its own rows.
  switch (type) {
    case kEntVector:
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCurve:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntText3D:
    case kEntText2D:
    case kEntAttribute:
    case kEntCircleArc:
    case kEntPlane: break;
    case kEntGridHeader: Grid(r, index); return;
    default: return;
  }
  if (n > 0) m_doc.GetEntityPointRange(index, 0, n, p);
  switch (type) {
    case kEntVector: Polyline(r, p, n); break;
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      ExpandEllipse(static_cast<int>(type), p, n, 18);
      Polyline(r, p, n);
      break;
    case kEntCurve:
      ExpandSplineCurve(p, n, nullptr, 200);
      Polyline(r, p, n);
      break;
    case kEntBezier:
      // A curve that cannot be expanded is left out instead of being drawn through its control
      // points.
      if (ExpandBezierPoints(p, n, 36)) Polyline(r, p, n);
      break;
    case kEntBezierCurve:
      if (ExpandBezierChain(p, n, 36)) Polyline(r, p, n);
      break;
    case kEntText3D:
    case kEntText2D:
    case kEntAttribute: Text(r, p, n, index); break;
    case kEntCircleArc: Arc(r, p, n); break;
    case kEntPlane: Copious(r, p, n); break;
    default: break;
  }
}

namespace {

// The Start or Global section's lines.
long WriteHeaderSection(TextOut& out, const IgesParameters& params, char letter) {
  std::string line;
  long count = 0;
  params.Pack(kHeaderColumns, [&](std::string_view data) {
    line.assign(data);
    PadToColumn(line, kHeaderColumns);
    line.push_back(letter);
    AppendIntRight(line, ++count, 7);
    line.push_back('\n');
    out.Put(line);
  });
  return count;
}

std::string DateStamp() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The stamp is 13 characters long and fits with its closing zero.
  char text[16];
  std::strftime(text, sizeof text, "%y%m%d.%H%M%S", &local);
  return text;
}

}  // namespace

// Returns 1 once the file is committed, otherwise 0. m_lastError is filled for a file error or a
// bad coordinate and stays empty when the user cancels.
int CHVExport::ExportIgesFile(const std::string& path) {
  m_lastError.clear();
  if (!document) return 0;
  CHALVDoc& doc = *document;
  CHALVApp* app = HalvApp();
  const bool selectedOnly = app && app->m_exchange.exportSelectedOnly;
  platform::OutputFile file;
  if (!file.Open(path)) {
    m_lastError = file.ErrorText();
    return 0;
  }
  long startLines = 0, globalLines = 0;
  bool ok = true;
  // Entities from this index on are the pieces added by exploding; the clean-up relies on it.
  const std::int32_t before = doc.GetEntityCount();
  {
    // The inner block ends the life of out before the file is committed or discarded.
    TextOut out(file);
    IgesParameters start;
    start.Raw("HALVORINE DRAWING");
    start.NewLine();
    {
      // The Start section is free text: the path alone, broken anywhere.
      std::string rest = path;
      while (!rest.empty()) {
        // A path of 150 characters takes lines of 72, 72 and 6.
        const std::size_t take = std::min(rest.size(), kHeaderColumns);
        start.Raw(std::string_view(rest).substr(0, take));
        start.NewLine();
        rest.erase(0, take);
      }
    }
    startLines = WriteHeaderSection(out, start, 'S');
    const IgesUnit unit = UnitOfPrintFactor(app ? app->m_dPrintUnit : 1.0);
    IgesParameters global;
    // Two empty fields keep the standard delimiters, the comma and the semicolon.
    global.Raw(",,");
    global.Hollerith("HALVORINE", ',');
    global.Hollerith(path, ',');
    global.NewLine();
    global.Hollerith("VELK", ',');
    global.Hollerith("3", ',');
    for (int bits : {16, 8, 24, 8, 56}) global.Int(bits, ',');
    global.Hollerith(" ", ',');
    global.Raw("1.0,");
    global.Int(unit.flag, ',');
    global.Hollerith(unit.name, ',');
    global.Int(1, ',');
    global.Raw("1.0,");
    global.Hollerith(DateStamp(), ',');
    global.NewLine();
    // The resolution and the largest coordinate are fixed figures, not measured from the drawing.
    global.Raw("0.00001,");
    global.Raw("1.0E5,");
    global.Hollerith(" ", ',');
    global.Hollerith(" ", ';');
    globalLines = WriteHeaderSection(out, global, 'G');

    const char symbols[] = {static_cast<char>(kEntSymbol), 0};
    const char dimensions[] = {75, 74, 77, 80, 76, 81, 79, 78, 0};
    const char pieces[] = {static_cast<char>(kEntPointMark), static_cast<char>(kEntTextArc),
                           static_cast<char>(kEntArrow), static_cast<char>(kEntHatch), 0};
    // Symbols go first, because their pieces may include dimensions or hatches for the later
    // passes to break up.
    ExplodeDocumentEntities(doc, symbols, 0, 0);
    ExplodeDocumentEntities(doc, dimensions, 0, 0);
    ExplodeDocumentEntities(doc, pieces, 0, 0);

    IgesExportRun run(doc, out, *this);
    // Counted after exploding, so that the pieces are exported too.
    const std::int32_t count = doc.GetEntityCount();
    for (std::int32_t i = 0; i < count; ++i) {
      if (!progress.Poll(static_cast<std::uint64_t>(i), static_cast<std::uint64_t>(count))) {
        ok = false;
        break;
      }
      // A grid's rows follow their header here: Grid reads them without looking at their own
      // flags.
      if (selectedOnly && !(doc.GetEntityFlags(i) & kMarkSelected)) continue;
      run.Entity(i);
    }
    run.parameterText.WriteTo(out);
    const long parameterLines = run.pointer - 1;
    // A cancelled run gets no message about coordinates.
    if (ok && !run.finite) {
      m_lastError = "The drawing holds a coordinate that is not a number.";
      ok = false;
    }
    if (ok) {
      // Four groups of a letter and 7 columns fill 32, padding goes to 72, and the closing T with
      // its number ends the line at column 80.
      std::string line = "S";
      AppendIntRight(line, startLines, 7);
      line.push_back('G');
      AppendIntRight(line, globalLines, 7);
      line.push_back('D');
      AppendIntRight(line, run.sequence, 7);
      line.push_back('P');
      AppendIntRight(line, parameterLines, 7);
      PadToColumn(line, kHeaderColumns);
      line += "T      1\n";
      out.Put(line);
    }
  }
  // The exploded pieces go again.
  for (std::int32_t i = before; i < doc.GetEntityCount(); ++i) doc.SetEntityFlags(i, 0x80);
  if (doc.GetEntityCount() > before) doc.DeleteMarkedEntities(0x80, 1);
  // One last poll reports completion and lets the user still cancel before the file is committed.
  if (!ok || (!progress.Cancelled() && !progress.PollNow(1, 1))) {
    file.Discard();
    return 0;
  }
  if (!file.Commit()) {
    m_lastError = file.ErrorText();
    return 0;
  }
  return 1;
}

int CHVExport::ExportIges() {
  ExportFlow flow(*this, kIgesFormat);
  // Without a chosen file the flow ends before any progress is shown.
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  return flow.Finish(ExportIgesFile(flow.Path()));
}
