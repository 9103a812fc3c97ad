/*
 * Translates between the bit-coded fields of a DWG object and the code/value groups of its DXF
 * text. Each kind is described by a table of steps in stored order, and `DecodeFields` and
 * `EncodeFields` walk the same tables, so an edit to a table changes reading and writing together.
 * Callers pick a table by object type, or for dimensions by the DXF dimension number. Order inside
 * a table matters beyond the bit layout: an elevation step supplies the z of the flat points after
 * it, and the ordinate step amends a group pushed earlier. The number helpers at the top fix how
 * values are spelled and parsed.
 */
#include <charconv>
#include <cmath>
#include <numbers>

#include "platform/dwg/dwg_internal.h"

namespace platform::dwg {

// Uses the shortest text that reads back as the same double, so 0.1 gives "0.1" and 5 gives "5",
// which becomes "5.0". The "n" in the search set leaves "nan" and "inf" without a suffix; the
// reader's finite check in `ReadObject` looks for those words.
std::string FormatDxfNumber(double v) {
  char buffer[40];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
  std::string text(buffer, result.ptr);
  // DXF readers expect a real to look like one.
  if (text.find_first_of(".eEn") == std::string::npos) text += ".0";
  return text;
}

// Returns the first group with the code, so later repeats are not seen, or null when there is
// none. The pointer leads into `groups` and dies with any change that reallocates the vector.
const std::string* FindGroup(const DxfGroups& groups, int code) {
  for (const DxfGroup& g : groups)
    if (g.code == code) return &g.value;
  return nullptr;
}

namespace {
// Group values may be padded, and a file with CRLF line ends leaves a carriage return at the back,
// so that character is stripped there as well.
std::string_view Trim(std::string_view t) {
  while (!t.empty() && (t.front() == ' ' || t.front() == '\t')) t.remove_prefix(1);
  while (!t.empty() && (t.back() == ' ' || t.back() == '\t' || t.back() == '\r')) t.remove_suffix(1);
  return t;
}
}  // namespace

// `std::from_chars` takes no leading plus sign, hence the strip. The whole text has to be
// consumed: "1.5" parses, while "1.5x", an empty text, "inf" and the out-of-range "1e999" all give
// nullopt.
std::optional<double> ParseDxfDouble(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  double v = 0.0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Accepts whole decimal integers that fit a long long. "3.0" stops at the point and gives nullopt;
// `FieldSource::Int` then tries it as a real.
std::optional<long long> ParseDxfInteger(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  long long v = 0;
  const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
  if (r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return v;
}

namespace {

constexpr double kDegreesPerRadian = 180.0 / std::numbers::pi;

// The kinds' layouts, in the order the file stores the fields.
constexpr Field kLineFields[] = {{Op::kMarker, 0, "AcDbLine"}, {Op::kBD3, 10}, {Op::kBD3, 11}, {Op::kBD, 39},
                           {Op::kExtrusion, 210}};
constexpr Field kPointFields[] = {{Op::kMarker, 0, "AcDbPoint"}, {Op::kBD3, 10}, {Op::kBD, 39}, {Op::kExtrusion, 210},
                            {Op::kAngle, 50}};
// The entries are positional: step, group code, subclass marker, argument. For a kBD step the
// argument is the value `EncodeFields` stores when the record lacks the group; left out, it is
// zero.
constexpr Field kCircleFields[] = {{Op::kMarker, 0, "AcDbCircle"}, {Op::kBD3, 10}, {Op::kBD, 40}, {Op::kBD, 39},
                             {Op::kExtrusion, 210}};
// Starts with the same fields as a circle, then opens a second subclass for the two angles.
// Markers take no bits in the file; they only place the group 100 lines in the decoded text.
constexpr Field kArcFields[] = {{Op::kMarker, 0, "AcDbCircle"}, {Op::kBD3, 10}, {Op::kBD, 40}, {Op::kBD, 39},
                          {Op::kExtrusion, 210}, {Op::kMarker, 0, "AcDbArc"}, {Op::kAngle, 50}, {Op::kAngle, 51}};
// The arguments give a record without groups 40 and 42 an axis ratio of 1 and an end parameter of
// two pi, which is a full circle. The parameters are plain kBD steps because DXF keeps them in
// radians, unlike the kAngle fields.
constexpr Field kEllipseFields[] = {{Op::kMarker, 0, "AcDbEllipse"}, {Op::kBD3, 10}, {Op::kBD3, 11},
                              {Op::kExtrusion, 210}, {Op::kBD, 40, nullptr, 1}, {Op::kBD, 41},
                              {Op::kBD, 42, nullptr, 2 * std::numbers::pi}};
// The elevation is stored once, ahead of the four corners, and has to stay ahead of them:
// `DecodeFields` copies the last elevation it met into each kRD2Z point.
constexpr Field kTraceFields[] = {{Op::kMarker, 0, "AcDbTrace"}, {Op::kBD, 39}, {Op::kElevation, 30}, {Op::kRD2Z, 10},
                            {Op::kRD2Z, 11}, {Op::kRD2Z, 12}, {Op::kRD2Z, 13}, {Op::kExtrusion, 210}};
constexpr Field kFace[] = {{Op::kMarker, 0, "AcDbFace"}, {Op::kBD3, 10}, {Op::kBD3, 11}, {Op::kBD3, 12},
                           {Op::kBD3, 13}, {Op::kBS, 70}};
// TEXT, ATTRIB and ATTDEF share this run of fields. Only the group of the vertical alignment
// differs: 73 for TEXT, but 74 for the attribute kinds, which use 73 for a field of their own
// further on.
#define HALV_DWG_TEXT_FIELDS(valign)                                                                       \
  {Op::kMarker, 0, "AcDbText"}, {Op::kElevation, 30}, {Op::kRD2Z, 10}, {Op::kRD2Z, 11}, {Op::kExtrusion, 210}, \
      {Op::kBD, 39}, {Op::kAngle, 51}, {Op::kAngle, 50}, {Op::kBD, 40}, {Op::kBD, 41, nullptr, 1}, {Op::kTV, 1},\
      {Op::kBS, 71}, {Op::kBS, 72}, {Op::kBS, valign}
constexpr Field kTextFields[] = {HALV_DWG_TEXT_FIELDS(73)};
constexpr Field kAttribFields[] = {HALV_DWG_TEXT_FIELDS(74), {Op::kMarker, 0, "AcDbAttribute"}, {Op::kTV, 2},
                             {Op::kBS, 73}, {Op::kRC, 70}};
constexpr Field kAttdefFields[] = {HALV_DWG_TEXT_FIELDS(74), {Op::kMarker, 0, "AcDbAttributeDefinition"},
                             {Op::kTV, 2}, {Op::kBS, 73}, {Op::kRC, 70}, {Op::kTV, 3}};
#undef HALV_DWG_TEXT_FIELDS
constexpr Field kBlockFields[] = {{Op::kMarker, 0, "AcDbBlockBegin"}, {Op::kTV, 2}};
constexpr Field kEndblkFields[] = {{Op::kMarker, 0, "AcDbBlockEnd"}};
// INSERT and MINSERT: the attribute bit and the array follow (dwgread/dwgwrite).
constexpr Field kInsertFields[] = {{Op::kMarker, 0, "AcDbBlockReference"}, {Op::kBD3, 10}, {Op::kTriple, 41},
                                   {Op::kAngle, 50}, {Op::kExtrusion, 210}};
constexpr Field kVertex3dFields[] = {{Op::kMarker, 0, "AcDbVertex"}, {Op::kRC, 70}, {Op::kBD3, 10}};
constexpr Field kPfaceFace[] = {{Op::kMarker, 0, "AcDbFaceRecord"}, {Op::kBS, 71}, {Op::kBS, 72}, {Op::kBS, 73},
                                {Op::kBS, 74}};
// The file holds just a z for this polyline, while DXF wants a whole point. The kZOnly step turns
// a stored 2.5 into 10/20/30 = 0, 0, 2.5 and writes back group 30 alone.
constexpr Field kPolyline2dFields[] = {{Op::kMarker, 0, "AcDb2dPolyline"}, {Op::kBS, 70}, {Op::kBS, 75}, {Op::kBD, 40},
                                 {Op::kBD, 41}, {Op::kBD, 39}, {Op::kZOnly, 10}, {Op::kExtrusion, 210}};
constexpr Field kPolylineMeshFields[] = {{Op::kMarker, 0, "AcDbPolygonMesh"}, {Op::kBS, 70}, {Op::kBS, 75},
                                   {Op::kBS, 71}, {Op::kBS, 72}, {Op::kBS, 73}, {Op::kBS, 74}};
constexpr Field kPolylinePfaceFields[] = {{Op::kMarker, 0, "AcDbPolyFaceMesh"}, {Op::kBS, 71}, {Op::kBS, 72}};
constexpr Field kMTextFields[] = {{Op::kMarker, 0, "AcDbMText"}, {Op::kBD3, 10}, {Op::kExtrusion, 210},
                            {Op::kBD3, 11}, {Op::kBD, 41}, {Op::kBD, 40}, {Op::kBS, 71}, {Op::kBS, 72},
                            {Op::kBD, 43}, {Op::kBD, 42}, {Op::kTV, 1}};
// A C++ array can't be empty, so a kind without fields gets one marker step with a null name,
// which neither direction turns into output.
constexpr Field kNoFields[] = {{Op::kMarker, 0, nullptr}};

// The opening fields shared by the dimension kinds. `type` is the DXF dimension number that
// kDimFlags merges into group 70, and `marker` names the subclass whose own fields follow. The two
// unused steps consume a stored scale and rotation when reading and write 1, 1, 1 and 0 back,
// keeping the later fields at their bit positions.
#define HALV_DWG_DIM_COMMON(type, marker)                                                              \
  {Op::kMarker, 0, "AcDbDimension"}, {Op::kExtrusion, 210}, {Op::kRD, 11}, {Op::kRD, 21}, {Op::kBD, 31}, \
      {Op::kDimFlags, 70, nullptr, type}, {Op::kTV, 1}, {Op::kAngle, 53}, {Op::kAngle, 51},               \
      {Op::kUnusedBD3, 0, nullptr, 1}, {Op::kUnusedBD, 0, nullptr, 0}, {Op::kRD, 12}, {Op::kRD, 22},        \
      {Op::kMarker, 0, marker}
constexpr Field kDimLinearFields[] = {HALV_DWG_DIM_COMMON(0, "AcDbAlignedDimension"),
                                      {Op::kBD3, 13},
                                      {Op::kBD3, 14},
                                      {Op::kBD3, 10},
                                      {Op::kAngle, 52},
                                      {Op::kAngle, 50},
                                      {Op::kMarker, 0, "AcDbRotatedDimension"}};
constexpr Field kDimAlignedFields[] = {HALV_DWG_DIM_COMMON(1, "AcDbAlignedDimension"), {Op::kBD3, 13},
                                       {Op::kBD3, 14}, {Op::kBD3, 10}, {Op::kAngle, 52}};
constexpr Field kDimAng2LnFields[] = {HALV_DWG_DIM_COMMON(2, "AcDb2LineAngularDimension"),
                                      {Op::kRD, 16},
                                      {Op::kRD, 26},
                                      {Op::kBD3, 13},
                                      {Op::kBD3, 14},
                                      {Op::kBD3, 15},
                                      {Op::kBD3, 10}};
constexpr Field kDimDiameterFields[] = {HALV_DWG_DIM_COMMON(3, "AcDbDiametricDimension"), {Op::kBD3, 10},
                                        {Op::kBD3, 15}, {Op::kBD, 40}};
constexpr Field kDimRadiusFields[] = {HALV_DWG_DIM_COMMON(4, "AcDbRadialDimension"), {Op::kBD3, 10},
                                      {Op::kBD3, 15}, {Op::kBD, 40}};
constexpr Field kDimAng3PtFields[] = {HALV_DWG_DIM_COMMON(5, "AcDb3PointAngularDimension"), {Op::kBD3, 10},
                                      {Op::kBD3, 13}, {Op::kBD3, 14}, {Op::kBD3, 15}};
// The flags step must come after the common part, since it changes the group 70 that kDimFlags has
// already pushed.
constexpr Field kDimOrdinateFields[] = {HALV_DWG_DIM_COMMON(6, "AcDbOrdinateDimension"), {Op::kBD3, 10},
                                        {Op::kBD3, 13}, {Op::kBD3, 14}, {Op::kDimOrdinateFlags, 70}};
#undef HALV_DWG_DIM_COMMON

// Maps object types to DXF names, field tables and the extra handles an entity carries after its
// common ones. Several types may share a name: a MINSERT becomes an INSERT and four vertex types
// become VERTEX, so a lookup by name alone would be ambiguous.
constexpr EntityLayout kLayouts[] = {
    {kLine, "LINE", kLineFields},
    {kPoint, "POINT", kPointFields},
    {kCircle, "CIRCLE", kCircleFields},
    {kArc, "ARC", kArcFields},
    {kEllipse, "ELLIPSE", kEllipseFields},
    {kSolid, "SOLID", kTraceFields},
    {kTrace, "TRACE", kTraceFields},
    {kFace3d, "3DFACE", kFace},
    {kText, "TEXT", kTextFields, Refs::kStyle},
    {kAttrib, "ATTRIB", kAttribFields, Refs::kStyle},
    {kAttdef, "ATTDEF", kAttdefFields, Refs::kStyle},
    {kBlock, "BLOCK", kBlockFields},
    {kEndblk, "ENDBLK", kEndblkFields},
    {kSeqend, "SEQEND", kNoFields},
    {kInsert, "INSERT", kInsertFields, Refs::kInsert},
    {kMinsert, "INSERT", kInsertFields, Refs::kInsert},
    {kVertex3d, "VERTEX", kVertex3dFields},
    {kVertexMesh, "VERTEX", kVertex3dFields},
    {kVertexPface, "VERTEX", kVertex3dFields},
    {kVertexPfaceFace, "VERTEX", kPfaceFace},
    {kPolyline2d, "POLYLINE", kPolyline2dFields, Refs::kComplex},
    {kPolylineMesh, "POLYLINE", kPolylineMeshFields, Refs::kComplex},
    {kPolylinePface, "POLYLINE", kPolylinePfaceFields, Refs::kComplex},
    {kMText, "MTEXT", kMTextFields, Refs::kStyle},
    {kDimLinear, "DIMENSION", kDimLinearFields, Refs::kDimension},
    {kDimAligned, "DIMENSION", kDimAlignedFields, Refs::kDimension},
    {kDimAngular2Ln, "DIMENSION", kDimAng2LnFields, Refs::kDimension},
    {kDimDiameter, "DIMENSION", kDimDiameterFields, Refs::kDimension},
    {kDimRadius, "DIMENSION", kDimRadiusFields, Refs::kDimension},
    {kDimAngular3Pt, "DIMENSION", kDimAng3PtFields, Refs::kDimension},
    {kDimOrdinate, "DIMENSION", kDimOrdinateFields, Refs::kDimension},
};

// The index is the DXF dimension number, 0 to 6, the same number the layouts pass to the common
// macro. Reordering this list breaks `DimensionLayout` and `DimensionDxfType` together.
constexpr std::uint16_t kDimensionTypes[] = {kDimLinear,   kDimAligned,    kDimAngular2Ln, kDimDiameter,
                                             kDimRadius,   kDimAngular3Pt, kDimOrdinate};

DxfGroup Number(int code, double v) { return {code, FormatDxfNumber(v)}; }
DxfGroup Integer(int code, long long v) { return {code, std::to_string(v)}; }

// DXF spreads a point over codes ten apart: code 11 gives groups 11, 21 and 31.
void PutPoint(DxfGroups& out, int code, const Point3& p) {
  out.push_back(Number(code, p.x));
  out.push_back(Number(code + 10, p.y));
  out.push_back(Number(code + 20, p.z));
}

}  // namespace

// Null means the kind has no table. That isn't the same as unsupported: `ReadEntity` decodes
// splines, 2D vertices, 3D polylines and lightweight polylines by hand.
const EntityLayout* LayoutByType(std::uint16_t type) {
  for (const EntityLayout& layout : kLayouts)
    if (layout.type == type) return &layout;
  return nullptr;
}

// Expects the bare number 0 to 6, with the flag bits of group 70 already masked off; a raw 38 (6
// plus 32) gives null.
const EntityLayout* DimensionLayout(int dxfType) {
  if (dxfType < 0 || dxfType > 6) return nullptr;
  return LayoutByType(kDimensionTypes[dxfType]);
}

int DimensionDxfType(std::uint16_t objectType) {
  for (int i = 0; i < 7; ++i)
    if (kDimensionTypes[i] == objectType) return i;
  return -1;
}

// Appends groups to `out` step by step. On a failed read it returns false and leaves the groups
// pushed so far, including ones made from the zeros a failed reader returns, so the caller must
// drop the record.
bool DecodeFields(DwgBitReader& in, std::span<const Field> fields, DxfGroups& out) {
  double elevation = 0.0;
  for (const Field& f : fields) {
    switch (f.op) {
      case Op::kBD: out.push_back(Number(f.code, in.BD())); break;
      case Op::kAngle: out.push_back(Number(f.code, in.BD() * kDegreesPerRadian)); break;
      // Shorts are stored unsigned but DXF integers are signed: 0xFFFF has to come out as -1, not
      // 65535. The kBL step does the same for 32 bits.
      case Op::kBS: out.push_back(Integer(f.code, static_cast<std::int16_t>(in.BS()))); break;
      case Op::kBL: out.push_back(Integer(f.code, static_cast<std::int32_t>(in.BL()))); break;
      case Op::kRC: out.push_back(Integer(f.code, in.RC())); break;
      case Op::kTV: out.push_back({f.code, in.TV()}); break;
      case Op::kRD: out.push_back(Number(f.code, in.RD())); break;
      case Op::kBD3: PutPoint(out, f.code, in.BD3()); break;
      // The scale factors sit in consecutive groups 41, 42 and 43, not ten apart as points do, so
      // `PutPoint` doesn't fit.
      case Op::kTriple: {
        const Point3 p = in.BD3();
        out.push_back(Number(f.code, p.x));
        out.push_back(Number(f.code + 1, p.y));
        out.push_back(Number(f.code + 2, p.z));
        break;
      }
      case Op::kExtrusion: PutPoint(out, 210, in.BD3()); break;
      case Op::kElevation: elevation = in.BD(); break;
      case Op::kRD2Z: {
        Point3 p = in.RD2();
        p.z = elevation;
        PutPoint(out, f.code, p);
        break;
      }
      case Op::kZOnly: PutPoint(out, f.code, Point3{0.0, 0.0, in.BD()}); break;
      case Op::kDimFlags: {
        // Bit 0 set: the text sits where the dimension puts it; else the
        // user placed it (70 bit 128). The block is this dimension's own (32).
        const std::uint8_t flags = in.RC();
        // An ordinate dimension (6) with its text in the default place gives 6 + 32 = 38; with bit
        // 0 clear it gives 38 + 128 = 166.
        out.push_back(Integer(70, static_cast<int>(f.arg) | 32 | ((flags & 1) ? 0 : 128)));
        break;
      }
      case Op::kDimOrdinateFlags: {
        const std::uint8_t flags = in.RC();
        // Ors 64 into the group 70 pushed earlier, so 38 becomes 102. The value was made by
        // `Integer`, which is why `stoi` can parse it.
        for (DxfGroup& g : out)
          if (g.code == 70 && (flags & 1)) g.value = std::to_string(std::stoi(g.value) | 64);
        break;
      }
      case Op::kUnusedBD: in.BD(); break;
      case Op::kUnusedBD3: in.BD3(); break;
      case Op::kMarker:
        if (f.marker) out.push_back({100, f.marker});
        break;
    }
    // Checked after each step so that no later step works on the zeros a failed reader hands out.
    if (in.Failed()) return false;
  }
  return true;
}

namespace {

// Looks up values for one record in `EncodeFields`. A missing group yields the fallback silently;
// a malformed one also yields it but clears `ok`, which stays cleared, so the caller can finish
// the step and test once.
struct FieldSource {
  const DxfGroups& record;
  std::string& error;
  bool ok = true;

  double Real(int code, double fallback) {
    const std::string* v = FindGroup(record, code);
    if (!v) return fallback;
    const auto d = ParseDxfDouble(*v);
    if (!d) {
      Bad(code);
      return fallback;
    }
    return *d;
  }
  // "3" parses directly and "3.0" through the real path, while "2.5" is an error. The 1e15 bound
  // keeps the conversion within the range where a double holds integers exactly.
  long long Int(int code, long long fallback) {
    const std::string* v = FindGroup(record, code);
    if (!v) return fallback;
    if (auto i = ParseDxfInteger(*v)) return *i;
    // Some writers give integer groups as reals.
    if (auto d = ParseDxfDouble(*v); d && *d == std::floor(*d) && std::fabs(*d) < 1e15)
      return static_cast<long long>(*d);
    Bad(code);
    return fallback;
  }
  // `step` is the distance between the codes of x, y and z: 10 for points, 1 for the scale
  // factors. Each coordinate falls back on its own, so a point lacking its z group still keeps x
  // and y.
  Point3 Pt(int code, int step, double fallback) {
    return Point3{Real(code, fallback), Real(code + step, fallback), Real(code + 2 * step, fallback)};
  }
  // Keeps the message of the first bad group; later ones in the same step don't overwrite it.
  void Bad(int code) {
    if (ok) error = "group " + std::to_string(code) + " has a value that is not a number";
    ok = false;
  }
};

}  // namespace

// The mirror of `DecodeFields`: writes one value per step whether or not the record has the group,
// because the bit layout has no way to leave a field out. When it returns false, `out` already
// holds part of the object and must be discarded.
bool EncodeFields(DwgBitWriter& out, std::span<const Field> fields, const DxfGroups& record, std::string& error) {
  FieldSource src{record, error};
  for (const Field& f : fields) {
    switch (f.op) {
      case Op::kBD: out.BD(src.Real(f.code, f.arg)); break;
      case Op::kAngle: out.BD(src.Real(f.code, 0.0) / kDegreesPerRadian); break;
      case Op::kBS: out.BS(static_cast<std::uint16_t>(src.Int(f.code, 0))); break;
      case Op::kBL: out.BL(static_cast<std::uint32_t>(src.Int(f.code, 0))); break;
      case Op::kRC: out.RC(static_cast<std::uint8_t>(src.Int(f.code, 0))); break;
      case Op::kTV: {
        const std::string* v = FindGroup(record, f.code);
        if (v && v->size() > kMaxTextLength) {
          error = "group " + std::to_string(f.code) + " holds a text longer than a DWG file holds";
          return false;
        }
        out.TV(v ? *v : std::string());
        break;
      }
      case Op::kRD: out.RD(src.Real(f.code, 0.0)); break;
      case Op::kBD3: out.BD3(src.Pt(f.code, 10, 0.0)); break;
      case Op::kTriple: out.BD3(src.Pt(f.code, 1, 1.0)); break;
      // Without group 230 the z is 1, so a record with no extrusion at all gets the default normal
      // 0, 0, 1. An explicit 230 is kept even when it is zero.
      case Op::kExtrusion: {
        Point3 p = src.Pt(210, 10, 0.0);
        if (!FindGroup(record, 230)) p.z = 1.0;
        out.BD3(p);
        break;
      }
      case Op::kElevation: out.BD(src.Real(30, 0.0)); break;
      // The z is dropped here, since the elevation step has already stored group 30 for all the
      // flat points.
      case Op::kRD2Z: {
        const Point3 p = src.Pt(f.code, 10, 0.0);
        out.RD2(p);
        break;
      }
      case Op::kZOnly: out.BD(src.Real(f.code + 20, 0.0)); break;
      // The stored bit is the inverse of DXF bit 128: a group 70 of 166 writes 0, and 38 writes 1.
      // The type number and the 32 are not stored, as the object type implies them.
      case Op::kDimFlags: out.RC((src.Int(70, 0) & 128) ? 0 : 1); break;
      case Op::kDimOrdinateFlags: out.RC((src.Int(70, 0) & 64) ? 1 : 0); break;
      case Op::kUnusedBD: out.BD(f.arg); break;
      case Op::kUnusedBD3: out.BD3(Point3{f.arg, f.arg, f.arg}); break;
      case Op::kMarker: break;
    }
    if (!src.ok) return false;
  }
  return true;
}

}  // namespace platform::dwg
