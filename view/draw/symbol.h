#pragma once
// Symbol inserts (type 26): an insert names a symbol file, whose drawing the
// document keeps once as a packed definition block in its symbol cache. The
// insert stores four corner points of its box and one to three insert
// points; the definition's reference points are mapped onto the insert
// points. Here: the placement of a definition, the reading of its entity
// stream and the three walks over it (drawing, exploding into ordinary
// entities, measuring). Nested symbols are followed to a depth of
// kSymbolMaxDepth.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/plane.h"
#include "core/records.h"
#include "files/nativeread.h"
#include "view/draw/drawcontext.h"

class CHALVDoc;
class CHALVView;
struct SymbolRecord;
namespace platform {
class DeviceContext;
}

inline constexpr int kSymbolMaxDepth = 7;
// Points of an insert before its insert points: the box corners.
inline constexpr int kSymbolFramePoints = 4;

#pragma pack(push, 1)
// The fixed part of a definition block; the entity stream follows at
// symbolblock::kRecordsOffset (see files/nativeread.h for the stream).
struct SymbolDefinition {
  PointRecord lower;
  PointRecord upper;
  double unitScale;          // the symbol file's unit scale, 0 when it names none
  std::int32_t handleCount;  // reference points, 1 to 3
  PointRecord handles[3];
  std::uint8_t reserved[33];
};

// Where the points of a definition go: a point Q lands on
// targetOrigin + Rt^-1 (Rz ((Rs (Q - sourceOrigin)) x scale)), Rs the source
// plane rotation, Rz the in-plane turn, Rt the target plane rotation.
struct SymbolPlacement {
  double scale;
  PointRecord sourceOrigin;
  PointRecord targetOrigin;
  double cosTurn;
  double sinTurn;
  PlaneRotation source;
  PlaneRotation target;
};
#pragma pack(pop)

static_assert(sizeof(SymbolDefinition) == symbolblock::kRecordsOffset);
static_assert(offsetof(SymbolDefinition, lower) == symbolblock::kLowerOffset);
static_assert(offsetof(SymbolDefinition, upper) == symbolblock::kUpperOffset);
static_assert(offsetof(SymbolDefinition, unitScale) == symbolblock::kUnitOffset);
static_assert(offsetof(SymbolDefinition, handleCount) == symbolblock::kHandleCountOffset);
static_assert(offsetof(SymbolDefinition, handles) == symbolblock::kHandlesOffset);
static_assert(offsetof(SymbolDefinition, reserved) == 177);
static_assert(sizeof(SymbolPlacement) == 154);
static_assert(offsetof(SymbolPlacement, sourceOrigin) == 8);
static_assert(offsetof(SymbolPlacement, targetOrigin) == 41);
static_assert(offsetof(SymbolPlacement, cosTurn) == 74);
static_assert(offsetof(SymbolPlacement, sinTurn) == 82);
static_assert(offsetof(SymbolPlacement, source) == 90);
static_assert(offsetof(SymbolPlacement, target) == 122);

// The fixed part of a definition; false when the bytes are too short.
bool ReadSymbolDefinition(std::span<const std::uint8_t> block, SymbolDefinition& out);

// ---- Placement --------------------------------------------------------------------------

// Places one point (x, y, z; w and flag are kept).
void PlaceSymbolPoint(const SymbolPlacement& placement, PointRecord& point);

// Fills the planes and turn of a placement from two frames (sourceCount and
// targetCount points, three tried for the plane before two) with the given
// orientation flag. Scale and origins are left to the caller.
void SetPlacementFrames(SymbolPlacement& placement, const PointRecord* source, int sourceCount,
                        const PointRecord* target, int targetCount, int orient);

// Writes into target the images of the source points under the mapping of
// the source frame onto the target frame; targetCount becomes the number of
// images. Both arrays hold three records; source is completed in place.
// Targets closer than 0.1 count as one; one target moves the frame.
// keepOriginalScale (the caller's scale option combined with the
// application's "&Use Original Scale") keeps the frame's size.
void BuildThreePointTransform(PointRecord* source, int& sourceCount, PointRecord* target, int& targetCount,
                              bool keepOriginalScale);

// The placement of a definition onto insert points (1 to 3). Returns 1.
int BuildSymbolPlacement(const CHALVDoc& doc, const SymbolRecord& symbol, const PointRecord* inserts,
                         int insertCount, SymbolPlacement& out);

// ---- The entity stream ------------------------------------------------------------------

// A read position in a definition block.
struct SymbolStreamCursor {
  std::span<const std::uint8_t> block;
  std::size_t offset = symbolblock::kRecordsOffset;
};

// Results of NextSymbolRecord.
enum SymbolStreamResult : int {
  kSymbolStreamEnd = 0,       // the closing record, or an entry that does not fit the block
  kSymbolStreamEntry = 1,     // an entry was read
  kSymbolStreamTooLarge = 2,  // an entry whose points do not fit the array; passed over
};

// Reads the entry at the cursor into record and text and, when points is not
// empty, its points (placed when a placement is given; the curve-like
// types' thickness and their pattern scale, and those of attributes and
// hatches, grow with the placement's scale). pointCount is the entry's
// stored count. The cursor ends behind the entry, or behind the closing
// record (a damaged block ends at its size).
int NextSymbolRecord(SymbolStreamCursor& cursor, const SymbolPlacement* placement, EntityRecord& record,
                     std::string& text, std::span<PointRecord> points, int& pointCount);

// ---- The walks --------------------------------------------------------------------------

// Draws an insert (points: its count points, the four corners first).
// selectionFlags bit 0 draws in the selection colour; erase in the paper
// colour. penMode is handed to DrawEntityRecord. 0 when the symbol file is
// not cached, else 1.
int DrawSymbol(const DrawContext& context, CHALVDoc& doc, CHALVView* view, platform::DeviceContext* dc,
               const PointRecord* points, int count, std::string_view fileName, int selectionFlags, int erase,
               platform::DeviceContext* second, int penMode);
// The same in the program's context.
int DrawSymbol(CHALVDoc& doc, CHALVView* view, platform::DeviceContext* dc, const PointRecord* points, int count,
               std::string_view fileName, int selectionFlags, int erase, platform::DeviceContext* second,
               int penMode);

// Appends the definition's entities, placed, to the document as ordinary
// entities with their own attributes (layer 0 becomes the current layer).
// keepIds marks their group and solid ids used unless leaveGroups or
// leaveSolids says otherwise.
void ExplodeSymbol(CHALVDoc& doc, CHALVView* view, const PointRecord* points, int count, const EntityRecord& record,
                   std::string_view fileName, int keepIds, int leaveGroups, int leaveSolids);

// Grows min and max by the placed definition. With three insert points in a
// plane the box is measured in the symbol's own orientation; corners (four
// records, or null) receive the box's origin corner and its neighbours
// along x, y and z, in world coordinates.
void AccumulateSymbolExtents(CHALVDoc& doc, const PointRecord* points, int count, const EntityRecord& record,
                             std::string_view fileName, PointRecord& min, PointRecord& max, PointRecord* corners);

// Grows min and max by one entity's geometry: ellipses and arcs expanded (18
// steps per half-turn, in place; points holds 5000 records), a hatch without
// its last point, an arrow without its last two. count becomes the points
// measured.
void GrowExtentsByEntity(unsigned type, PointRecord* points, int& count, PointRecord& min, PointRecord& max);
