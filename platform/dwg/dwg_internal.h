#pragma once
// What the DWG reader (dwgread.cpp) and writer (dwgwrite.cpp) share beyond
// the bit codes: the object type numbers, DXF group lists, and one table of
// the entity layouts that both directions walk, so a kind's fields are
// described once.
//
//   DxfGroup, DxfGroups   a DXF record as (code, value text) pairs
//   FormatDxfNumber       the shortest text that reads back as the same double
//   ObjectType            the fixed object type numbers of AC1012/AC1014
//   Field, EntityLayout   one entity kind's data fields, in file order
//   LayoutByType/ByName   the table lookups
//   DecodeFields          DWG bits -> DXF groups
//   EncodeFields          DXF groups -> DWG bits
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/dwg/dwgbits_internal.h"

namespace platform::dwg {

struct DxfGroup {
  int code = 0;
  std::string value;
};
using DxfGroups = std::vector<DxfGroup>;

std::string FormatDxfNumber(double v);
// The first value of `code` in a record, if any.
const std::string* FindGroup(const DxfGroups& groups, int code);
// Numbers of a record; a value that does not parse gives nullopt.
std::optional<double> ParseDxfDouble(std::string_view text);
std::optional<long long> ParseDxfInteger(std::string_view text);

enum ObjectType : std::uint16_t {
  kText = 1,
  kAttrib = 2,
  kAttdef = 3,
  kBlock = 4,
  kEndblk = 5,
  kSeqend = 6,
  kInsert = 7,
  kMinsert = 8,
  kVertex2d = 10,
  kVertex3d = 11,
  kVertexMesh = 12,
  kVertexPface = 13,
  kVertexPfaceFace = 14,
  kPolyline2d = 15,
  kPolyline3d = 16,
  kArc = 17,
  kCircle = 18,
  kLine = 19,
  kDimOrdinate = 20,
  kDimLinear = 21,
  kDimAligned = 22,
  kDimAngular3Pt = 23,
  kDimAngular2Ln = 24,
  kDimRadius = 25,
  kDimDiameter = 26,
  kPoint = 27,
  kFace3d = 28,
  kPolylinePface = 29,
  kPolylineMesh = 30,
  kSolid = 31,
  kTrace = 32,
  kEllipse = 35,
  kSpline = 36,
  kDictionary = 42,
  kMText = 44,
  kBlockControl = 48,
  kBlockHeader = 49,
  kLayerControl = 50,
  kLayer = 51,
  kStyleControl = 52,
  kStyle = 53,
  kLtypeControl = 56,
  kLtype = 57,
  kViewControl = 60,
  kUcsControl = 62,
  kVportControl = 64,
  kAppidControl = 66,
  kAppid = 67,
  kDimstyleControl = 68,
  kVpEntHdrControl = 70,
  kLwPolyline = 77,
};
// Types from here on are numbered by the class section.
inline constexpr std::uint16_t kFirstClassType = 500;

enum class Op : std::uint8_t {
  kBD,         // bitdouble -> code
  kAngle,      // bitdouble in radians -> code in degrees
  kBS,         // bitshort -> code
  kBL,         // bitlong -> code
  kRC,         // raw char -> code
  kTV,         // text -> code
  kRD,         // raw double -> code
  kBD3,        // three bitdoubles -> code, code+10, code+20
  kTriple,     // three bitdoubles -> code, code+1, code+2 (scales, default 1)
  kExtrusion,  // three bitdoubles -> 210/220/230, default (0,0,1)
  kElevation,  // bitdouble kept for the next kRD2Z points, as their z
  kRD2Z,       // two raw doubles -> code, code+10, with the kept elevation at code+20
  kZOnly,      // bitdouble -> the point code, code+10 at 0 and the value at code+20
  kDimFlags,   // raw char of a dimension's flags -> group 70 with the type in `arg`
  kDimOrdinateFlags,  // raw char: bit 0 is the ordinate's X type (70 bit 64)
  kUnusedBD,   // bitdouble the DXF record does not carry (written as `arg`)
  kUnusedBD3,  // three of them (written as `arg` each)
  kMarker,     // no bits: the subclass marker (group 100) of the DXF record
};

struct Field {
  Op op;
  int code;
  const char* marker = nullptr;  // kMarker only
  double arg = 0.0;  // the default of a missing group; kDimFlags: the dimension type
};

// Where an entity kind keeps its handle references after the common ones.
enum class Refs : std::uint8_t {
  kNone,
  kStyle,      // text style (7)
  kInsert,     // block header (2), then the attribute list when group 66 is 1
  kDimension,  // dimension style (3), block (2)
  kComplex,    // first and last vertex, SEQEND
};

struct EntityLayout {
  std::uint16_t type;
  const char* dxfName;
  std::span<const Field> fields;
  Refs refs = Refs::kNone;
};

const EntityLayout* LayoutByType(std::uint16_t type);

// Decodes the fields into DXF groups; false when the bits run out.
bool DecodeFields(DwgBitReader& in, std::span<const Field> fields, DxfGroups& out);
// Encodes the fields from a DXF record; a missing group takes the field's
// default, a value that does not parse fails with `error` naming the code.
bool EncodeFields(DwgBitWriter& out, std::span<const Field> fields, const DxfGroups& record, std::string& error);

// The dimension layouts by the dimension type in the low bits of group 70.
const EntityLayout* DimensionLayout(int dxfType);
int DimensionDxfType(std::uint16_t objectType);

}  // namespace platform::dwg
