#pragma once
// CHALVTrim: the trim commands. Trim One Line (10155) cuts or extends the
// picked line or arc at its intersection with a second entity, Trim Two
// Lines (10156) does so with both picked entities, and Trim Between Two
// Lines (10461) removes the part of a line, circle, arc or ellipse that lies
// between its intersections with two cutting entities. The dispatch makes
// one on the stack for one command, calls Execute and destroys it; a
// result of 0 is reported with FailureMessage().

#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

// What the trims take from the settings, read by the caller.
struct TrimSettings {
  // "Trim Shorter End": the end nearer the intersection goes, whatever the pick.
  bool trimShorterEnd = true;
  // Only selected entities are candidates of the picks.
  bool selectedOnly = false;
};

class CHALVTrim {
 public:
  // Two picked entities to intersect: on entry point holds the pick point
  // of entity A (the reference that chooses among several crossings), on
  // return the intersection.
  struct PickPair {
    std::int32_t entityA = -1;
    std::int32_t entityB = -1;
    std::int32_t segmentA = 0;
    std::int32_t segmentB = 0;
    PointRecord point{};
  };

  CHALVTrim(CHALVDoc* document, TrimSettings settings);
  virtual ~CHALVTrim();
  CHALVTrim(const CHALVTrim&) = delete;
  CHALVTrim& operator=(const CHALVTrim&) = delete;

  // 10155 and 10156 go to TrimAtIntersection, every other id to
  // TrimBetween. The commands take the points they need (two, or three)
  // from the start of the list; fewer fail. 1 or 0.
  int Execute(std::uint16_t commandId, const PointRecord* points, std::int32_t count);
  int TrimAtIntersection(std::uint16_t commandId, const PointRecord* points);
  int TrimBetween(const PointRecord* points);

  // 1 with the crossing of the two picked entities in pair.point (a plane
  // counts as its boundary polyline), else 0.
  int IntersectPicked(PickPair& pair);
  // The picked segment of a polyline made an entity of its own: the rest
  // become new polylines, entity becomes the lone segment and the old one is
  // marked 0x80 for the caller to delete. A polyline of one segment stays.
  // 0 when entity is no polyline or an add failed (the drawing as before).
  int IsolateSegment(std::int32_t& entity, std::int32_t segment);
  // Two segments of one polyline each made an entity of its own: entityA
  // and entityB become the lone segments, segmentB follows its piece.
  int IsolateTwoSegments(std::int32_t& entityA, std::int32_t segmentA, std::int32_t& entityB,
                         std::int32_t& segmentB);

  // The string id of the failure message (0 none).
  unsigned FailureMessage() const { return m_failureMessage; }

 private:
  struct Picked {
    std::int32_t entity = -1;
    std::int32_t segment = 0;
  };
  bool Pick(CHALVView& view, const PointRecord& at, const char* types, bool editableOnly, Picked& out) const;
  // The checks of a circle or arc that is to be trimmed or cut with: the
  // message, or 0 when it passes.
  unsigned CurveCheck(std::int32_t entity, bool refuseFullCircle) const;
  int SaveForUndo(std::int32_t entity);
  void TrimSegment(std::int32_t entity, const PointRecord& crossing, const PointRecord& pick);
  void TrimArc(std::int32_t entity, const PointRecord& crossing, const PointRecord& pick);
  bool OnEntity(std::int32_t entity, std::int32_t segment, const PointRecord& at) const;
  // The pieces that remain of the entity, added at the end of the table:
  // their number, or -1 when an add failed.
  int BuildPieces(std::int32_t entity, std::int32_t segment, PointRecord x1, PointRecord x2);
  int Fail(unsigned message);

  CHALVDoc* m_pDoc;
  TrimSettings m_settings;
  unsigned m_failureMessage = 0;
};
