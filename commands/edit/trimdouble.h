#pragma once
// CHALVTrimDouble: Trim Double Lines (10431). Two opposite corners give a
// rectangular trim area; the four line segments that reach into it are paired
// into two double lines, the junction they form (corner, tee or cross) is
// recognised and the lines are rebuilt so that the junction is open and clean.
// The command copies what it changes into the undo store itself.
//
//   trimdouble.cpp          the command, collection, clipping, pairing and
//                           the recognition of the junction
//   trimdouble_rebuild.cpp  the rebuilding of the lines for each junction

#include <cstdint>

#include "core/records.h"
#include "platform/memory/memory.h"

class CHALVDoc;

class CHALVTrimDouble {
 public:
  explicit CHALVTrimDouble(CHALVDoc* document);
  CHALVTrimDouble(const CHALVTrimDouble&) = delete;
  CHALVTrimDouble& operator=(const CHALVTrimDouble&) = delete;

  // A clip or a rebuild that cannot be done; a junction not recognised.
  static constexpr int kFailed = 27;

  // The lines of one run: four slots (pair A = slots 0 and 1, pair B =
  // slots 2 and 3), the ends of each slot's segment that crosses the area,
  // the end codes (bit 0: the segment's start lies inside the area, bit 1:
  // its end does), the meeting points M0 = 0 x 2, M1 = 0 x 3, M2 = 1 x 2,
  // M3 = 1 x 3 with their intersection codes, and the end codes packed
  // (slot k's in bits 2k and 2k + 1).
  struct Junction {
    std::int32_t entity[4] = {-1, -1, -1, -1};
    double segment[4][4] = {};  // x0, y0, x1, y1
    int endCode[4] = {};
    PointRecord meeting[4] = {};
    int meetingCode[4] = {};
    int endCodes = 0;

    void SwapSlots(int a, int b);
    // endCodes from the slots' codes.
    void PackEndCodes();
  };

  // Runs the command on the first two entered points: 1 when the junction
  // was rebuilt (or a corner could not be rebuilt and nothing changed), 0
  // when nothing changed.
  int TrimDoubleLines(const PointRecord* points, std::int32_t count);
  // Whether the run copied entities into the undo store (a failure after
  // that is rolled back through the store).
  bool CopiedToUndo() const { return m_copiedToUndo; }

  // ---- Recognition -----------------------------------------------------------------
  // Lists every Vector segment on a visible layer (selected only, with the
  // selected-entities option) that reaches into the area; 1 when exactly
  // four were listed.
  int CollectLinesInArea();
  // Whether the segment a-b reaches into the area (strict tests, x and y).
  int SegmentCrossesArea(const PointRecord& a, const PointRecord& b) const;
  // The slot's segment that crosses the outline (five corners) and its end
  // code, or kFailed; repeat: the slot holds the previous slot's entity.
  int ClipLineToArea(Junction& junction, int slot, const PointRecord* outline, int repeat);
  // Point r against segment p-q: 2 at p, 1 on the segment, 0 beside it,
  // -1 outside its ranges, -27 for a segment without length; distance when
  // given.
  static int PointOnSegmentTol(const PointRecord& p, const PointRecord& q, const PointRecord& r,
                               double* distance = nullptr);
  // 1 when (px, py) lies inside the polygon or on an edge, else 0.
  static int PointInPolygonTol(const double* x, const double* y, int count, double px, double py);
  // The acute angle of two segments (x0, y0, x1, y1) in [0, pi/2].
  static double AcuteAngleBetween(const double* first, const double* second);
  // Moves the best parallel pair to slots 0 and 1; 1 when the other two are
  // parallel as well.
  int PairParallelLines(Junction& junction);
  // The junction's case: -1 two-line corner, 0 corner, 1 and 2 tees, 3
  // cross, -2 or kFailed unrecognised.
  int ClassifyJunction(Junction& junction);
  int RefineJunction(Junction& junction, int provisional);

  // ---- Rebuilding (trimdouble_rebuild.cpp) ---------------------------------------
  // Loads the line and orders it so that the kept part comes first and P
  // lies on the returned segment.
  int OrientLineToPoint(std::int32_t entity, const PointRecord& P, int orient, int endCode);
  // Adds the parts of the line outside the two points as new lines (bit 0 of
  // keep leaves out the part before, bit 1 the part after); 1, or 0 when a
  // point is not on the line (nothing added).
  int OpenLineBetween(std::int32_t entity, const PointRecord& first, const PointRecord& second, int keep);
  // 0 when p and q lie strictly on one side of the line a-b, 1 on opposite
  // sides, -1 p on the line, -2 q on it, kFailed for a line without length.
  static int SideOfLine(const PointRecord& a, const PointRecord& b, const PointRecord& p, const PointRecord& q);
  // 0 done, kFailed when both attempts of a four-line corner cross.
  int TrimCorner(Junction& junction, bool fourLines);
  int TrimTee(Junction& junction);
  int TrimCross(Junction& junction);

 private:
  // Loads the entity's points from point 1 on; their count.
  std::int32_t LoadLine(std::int32_t entity);
  // Ends the loaded line at P on segment s (z along the segment) and adds
  // points 1 to s + 1 as a new line; the new line's point before its end in
  // before. The new entity's index, or -1.
  std::int32_t EndLineAt(std::int32_t entity, const PointRecord& P, int endCode, PointRecord* before);
  // Adds count points as a Vector with the attributes of source; the new
  // index, or -1.
  std::int32_t AddLineLike(std::int32_t source, const PointRecord* points, std::int32_t count);
  void ReversePoints(std::int32_t count);

  CHALVDoc* m_pDocument;
  platform::PinnedBlock<std::int32_t> m_lineList;  // count, then the listed entities
  platform::PinnedBlock<PointRecord> m_pointBlock;
  PointRecord* m_points = nullptr;  // point 0 and 1: the area's corners
  std::int32_t m_nextSegment = 1;
  // The area (lower and upper corner): points 0 and 1 of the block are
  // overwritten as lines are loaded.
  PointRecord m_area[2]{};
  // Only selected lines take part (the selected-entities option, with a
  // selection).
  bool m_selectedOnly = false;
  bool m_copiedToUndo = false;
};
