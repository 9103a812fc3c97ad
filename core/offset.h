#pragma once
// Parallels of polylines at a distance (the Parallel by Distance command and
// the parallel lines of the foreign-format import).
//
// Every routine here works in the polyline's own plane: the caller has
// rotated the points there, so only x and y matter and z carries the plane's
// depth, which each offset point keeps from the source point it was made
// from. A positive distance offsets to the left of the direction of travel,
// a negative one to the right.
//
// In an offset buffer the w field of a point marks where it came from:
// kOffsetMarkMitred for OffsetPolylineMitred, kOffsetMarkTrimmed for
// OffsetPolylineTrimmed (also the value every slot starts with) and
// kOffsetMarkJunction for a junction made by JoinOffsetPieces. The closing
// and joining routines read these marks.
//
// Junction parameters: where two segments meet at a junction, the earlier
// one (in outline order) is measured from its start forward and the later
// one from its end backward, so that both are at least 0 when the crossing
// extends the two segments towards each other (a mitre) or trims them.

#include "core/plane.h"
#include "core/records.h"

inline constexpr double kOffsetMarkMitred = 1.0;
inline constexpr double kOffsetMarkTrimmed = 2.0;
inline constexpr double kOffsetMarkJunction = 3.0;

// Longest piece handed to the document or the canvas: a piece with more
// points is split into consecutive pieces that share their end points, so
// that every entity made here fits the 5000-point work buffers together with
// its two extents points.
inline constexpr int kMaxWidePiecePoints = 4998;

// Receives the pieces of a parallel while it is drawn as the command's
// preview. The view layer implements it by drawing the polyline with the
// drawers' current line style into its device context.
class WidePolylineCanvas {
 public:
  virtual ~WidePolylineCanvas() = default;
  // points are in drawing coordinates.
  virtual void DrawPolyline(const PointRecord* points, int count) = 0;
};

// The drawing the pieces of a parallel become entities of (the active child
// document above core: app/coresettings.h).
class WidePolylineDrawing {
 public:
  virtual ~WidePolylineDrawing() = default;
  // A flat (2-D) drawing: pieces keep the depth of their first point instead
  // of being rotated back out of the plane.
  virtual bool IsFlatDrawing() const = 0;
  // Adds the piece as an entity made from record, with no text and the
  // point flags cleared; false when the store refused it (later pieces are
  // then dropped).
  virtual bool AddPiece(const EntityRecord& record, PointRecord* points, int count) = 0;
};

// Builds the parallel of points[0 .. count) at distance and either draws
// every piece on the canvas (draw != 0) or adds every piece to the drawing
// as a new entity made from record (type and attributes as the caller
// prepared them; its lineType is raised by one first). Nothing happens without the canvas or drawing the mode needs.
// closed != 0 treats the list as a closed outline. rotation takes the plane
// coordinates back into the drawing. Consecutive duplicate points are
// removed from the caller's buffer; nothing is written past
// points[count - 1].
void BuildWidePolyline(WidePolylineCanvas* canvas, WidePolylineDrawing* drawing, EntityRecord record,
                       PointRecord* points, int count, int draw, int closed, double distance,
                       const PlaneRotation& rotation);

// Offset with every corner at the crossing of the neighbouring offset lines
// (parallel neighbours keep their shared point). out needs room for count
// points; outCount becomes count (0 for fewer than 2 points). The w of the
// out records is left as it was.
void OffsetPolylineMitred(const PointRecord* source, PointRecord* out, int count, int& outCount, double distance);

// The same offsets, but a corner is taken only where the neighbouring offset
// segments really cross; segments that the overlap swallows are dropped.
// out needs room for count points; outCount is at most count (fewer than 2:
// nothing usable). The w of the out records is left as it was.
void OffsetPolylineTrimmed(const PointRecord* source, PointRecord* out, int count, int& outCount, double distance);

// Drops the offset points at the two ends of offset[0 .. offsetCount) that
// lie closer than |distance| to the source polyline (its last segment not
// counted), keeping one such point at each cut end. offsetCount becomes 0
// when every point is too close.
void TrimOffsetNearSource(const PointRecord* source, PointRecord* offset, int sourceCount, int& offsetCount,
                          double distance);

// Joins the end of the closed outline offset[start .. end] to its start:
// the first and the last point both become the crossing of a closing
// segment with an early segment, and start and end the indices of the
// closed outline. end becomes start - 1 when no crossing is found.
void CloseOffsetOutline(const PointRecord* source, int sourceCount, PointRecord* offset, int& start, int& end,
                        double distance);

// Piece mode (closing == 0): the previous piece is offset[previous ..
// start - 1], the new piece offset[start .. end]. The previous piece is cut
// at its crossing with the new piece, the crossing (marked as a junction)
// ends it and the new piece's points after the crossing move down to follow
// it; start becomes the index of the junction and end the last point of the
// joined outline. Without a crossing the new piece simply follows the
// previous piece. Indices must lie below offsetCapacity.
// Closing mode (closing != 0): as CloseOffsetOutline for offset[start ..
// end]; previous is 0 when the source's closing corner turns left, 1 when it
// does not.
void JoinOffsetPieces(const PointRecord* source, PointRecord* offset, int sourceCount, int offsetCapacity,
                      int& start, int& end, int closing, int previous, double distance);
