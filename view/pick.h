#pragma once
// Picking: the entity of a drawing nearest to a point within an aperture,
// among the entities a set of filters admits, measured on its drawn shape.

#include <cstdint>

#include "core/records.h"
#include "document/undostore.h"

class CHALVDoc;
class CHALVView;

// Flag bits of PickRequest::flags.
enum PickFlag : std::int32_t {
  kPickVectors = 0x0001,
  kPickArrows = 0x0002,
  kPickCurves = 0x0004,
  kPickCircles = 0x0008,
  kPickPlanes = 0x0010,
  kPickGridHeaders = 0x0020,
  kPickGridRows = 0x0040,
  kPickTypeLetters = 0x0080,
  kPickGridCells = 0x0100,
  kPickRowByRow = 0x0200,
  kPickSkipMarked = 0x0400,
  kPickSelectedOnly = 0x0800,
  kPickWithEnds = 0x1000,
  kPickAppendList = 0x2000,
  kPickExcludeList = 0x4000,
  kPickEditableOnly = 0x8000,
  kPickSpans = 0x10000,
  kPickDimensionPoints = 0x20000,
  kPickNoVertexPhase = 0x40000,
  kPickRegionFallback = 0x80000,
};

// The argument block of PickEntity.
struct PickRequest {
  CHALVView& view;
  // in: probe (world); out: nearest point found. With kPickWithEnds three
  // records: the point, then the start and end of the nearest segment.
  PointRecord* point;
  std::int32_t* entity;      // out: entity index, -1 when none
  std::int32_t* pointIndex;  // out: nearest segment (its first point)
  std::int32_t* part;        // out: grid row/cell sub-part; may be null
  std::int32_t flags;
  double tolerance;         // view units; 0 or less: no aperture
  const char* typeLetters;  // with kPickTypeLetters: admitted type codes
  std::int32_t onlyEntity;  // -1 for all
};

// 1 when an entity was found (out-values set), 0 otherwise.
int PickEntity(PickRequest request);

// The defining points of entity k as the exact-vertex phase compares them
// (the trimmed point lists, the text and bitmap boxes as drawn in view);
// record is the entity's stored record; out has room for
// PointWorkBuffer::kCapacity records. Their count. withBox, when given, is
// set when out[record.pointCount] and the record after it hold the entity's
// stored extents box, read in the same run.
int PickVertexPoints(CHALVDoc& doc, CHALVView& view, std::int32_t entity, const EntityRecord& record,
                     std::int32_t flags, PointRecord* out, bool* withBox = nullptr);

// The entity filter of a pick (types aside): marks, selection, visible
// layer, editable and current layer.
bool PassesPickFilter(const CHALVDoc& doc, const EntityRecord& r, std::int32_t flags);
// The same with the layer statuses read once for a whole walk.
class LayerStatusSnapshot;
bool PassesPickFilter(const CHALVDoc& doc, const EntityRecord& r, std::int32_t flags,
                      const LayerStatusSnapshot& layers);

// The plane (31) or grid header (32) whose face lies nearest to point; point
// becomes the nearest point of that face. 1 when one was found; distance is
// -1 when none. flags: 0x400 skips marked entities, 0x800 takes only
// selected ones.
int SnapToNearestPlane(CHALVView& view, PointRecord& point, std::int32_t& entity, double& distance,
                       std::int32_t flags);

// The active view of the main frame's active drawing window when it shows
// doc, or null.
CHALVView* ActiveViewOf(CHALVDoc& doc);

// The undo store's picks made in view: PickEntity with aperture 20 and the
// rule's filter bits, the plane snap, and the selection hit test's entity.
UndoPicker MakeUndoPicker(CHALVDoc& doc, CHALVView* view);
