#pragma once
// CHALVFillet: the executor of Chamfer (10324), Fillet (10325), Fillet
// Corner (10326) and Fillet Edge (10327). Where the members are defined
// (commands/edit/):
//   fillet.cpp        FilletOrChamfer and its building blocks
//   fillet_solid.cpp  FilletCorner and FilletEdge of a solid with the
//                     face finding and the split of a grid at a cell
//
// Chamfer and Fillet: between
// two lines, two arcs, a line and an arc, or two edges of one plane it
// trims the picked pieces back to where a circle of the given radius
// touches both and joins them by that circle's arc (a fillet) or by the
// chord between the touching points (a chamfer). The dispatch makes one on
// the stack for a single command, calls FilletOrChamfer and destroys it.
//
// Working state during a call: mark 0x80 on the entities about to be
// deleted, and the offset entities the centre is found with (dropped again
// before the picked entities change). Neither outlives the call.

#include <cstdint>
#include <vector>

#include "core/plane.h"
#include "core/records.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class CHALVView;

// Where the lines p1-p2 and p3-p4 of one plane meet: 1 with the point, or
// 0 when they do not (parallel, or not in one plane in a 3-D drawing).
int IntersectCoplanarLines(const CHALVDoc& document, const PointRecord& p1, const PointRecord& p2,
                           const PointRecord& p3, const PointRecord& p4, PointRecord& out);

class CHALVFillet {
 public:
  // Points of each work block.
  static constexpr std::int32_t kWorkPoints = 5000;
  // The flag of FilletOrChamfer that hands over entity indices.
  static constexpr std::int32_t kByEntityIndex = 4;

  explicit CHALVFillet(CHALVDoc* document);
  ~CHALVFillet();
  CHALVFillet(const CHALVFillet&) = delete;
  CHALVFillet& operator=(const CHALVFillet&) = delete;

  // The construction of the command between the entities picked at the
  // first two points (count at least 2), or with kByEntityIndex between the
  // entity whose index (int32) starts the points array and its vertex
  // (count). distance: the chamfer depth or the fillet radius. 1 when the
  // construction ran; 0 when it failed, with the failure message's id in
  // the application's command-failure message (none for fewer than two
  // points), or when an entity could not be added. For a fillet the first
  // int32 of points receives the new fillet entity's index and count 1
  // when its points run from the second entity's tangent point to the
  // first's, else 0.
  int FilletOrChamfer(std::uint16_t commandId, PointRecord* points, std::int32_t& count, double distance,
                      std::int32_t flags);

  // The entities the picks can find at most (the ones the command's undo
  // step saved, found by the same picks): each pick then measures only
  // these. Without them, or when none of them is hit, a pick measures the
  // whole drawing.
  void SetPickCandidates(std::vector<std::int32_t> entities) { m_pickCandidates = std::move(entities); }

  // Rounds the corner of a solid of planes and grid cells at the first
  // point by the corner radius: each face at the corner gets a fillet, and
  // a surface patch over the three or four fillets closes the corner. 1
  // done, 0 failed (606, the radius box, or a fillet's message). Whatever
  // it changes outside the command's undo step is copied there first.
  int FilletCorner(PointRecord* points, std::int32_t count);

  // Rounds the edge of a solid of planes and grid cells at the first point:
  // the two faces at the edge are cut back to where a fillet of the first
  // radius (at the end nearer the point) and the second (at the other end)
  // touches them, a ruled surface spans the fillet and the end faces take
  // the profile into their outlines. 1 done, 0 failed (607 or a fillet's
  // message); what it changes outside the undo step is copied there first.
  int FilletEdge(PointRecord* points, std::int32_t count);
  // Adds a red working line over the entity's points k and k + 1 (drawn
  // and erased again); 1.
  int AddSegmentCopy(std::int32_t entity, std::int32_t k);

  // ---- Faces of a solid (fillet_solid.cpp) ----------------------------------------
  // The plane or grid cell at the point with a vertex within 0.01 there:
  // the entity (for a cell its row), for a plane the vertex's 1-based
  // position in pointIndex, for a cell its 1-based position in the cell's
  // outline in cellVertex and the column in pointIndex. 1 when found.
  int FindVertexAt(double x, double y, double z, std::int32_t& entity, std::int32_t& pointIndex,
                   std::int32_t& cellVertex);
  // The closed outline of the cell of the row at the column into the work
  // arrays from index 1; count follows.
  void ReadGridCell(double* x, double* y, double* z, std::int32_t& count, std::int32_t row, std::int32_t column);
  // The cell (column a, rows b and b + 1 of the grid headed at c) as a
  // plane (out plane) with up to four smaller grids around it; the old grid
  // is set aside (type | 0x80). 0 when an addition failed.
  int SplitGridAtCell(std::int32_t column, std::int32_t row, std::int32_t header, std::int32_t& plane);
  // The row's cell at the column as a plane (entity becomes it); 0 when the
  // row has no header or the split failed.
  int ExtractGridCell(std::int32_t& entity, std::int32_t column);
  // A face with a vertex at the point, a grid cell made a plane first.
  int FindCornerFace(double x, double y, double z, std::int32_t& entity, std::int32_t& vertex);
  // Whether the face at the probe has a vertex within 0.0001 of the corner.
  int FaceAtPointHasVertex(const PointRecord& corner, const PointRecord& probe);
  // The largest fillet radius at the face's vertex (1-based) that keeps the
  // touching points on its two edges; largest is lowered to it. 1, or 0
  // when the face has too few points.
  int LimitCornerRadius(std::uint16_t commandId, std::int32_t entity, std::int32_t vertex, double radius,
                        std::int32_t flags, double& largest);

  // ---- Building blocks ----------------------------------------------------------
  void SaveTableCounts();
  // Drops every entity and point added since SaveTableCounts.
  void RestoreTableCounts();
  // count defining points of the entity from offset into the arrays; count.
  std::int32_t ReadPoints(std::int32_t entity, double* x, double* y, double* z, std::int32_t offset,
                          std::int32_t count);
  void ReadAllPoints(std::int32_t entity, double* x, double* y, double* z, std::int32_t& count);
  // Adds the entity (points from the arrays, or none) and gives it the
  // colour, layer, solid, material, smooth byte and group of the record
  // (null: the attribute template). 1 added, else 0.
  int AddWorkEntity(unsigned type, const EntityRecord* attributes, const double* x, const double* y,
                    const double* z, std::int32_t count);
  int IsWorkPlanar(const double* x, const double* y, const double* z, std::int32_t count);
  int WorkPlaneRotation(const double* x, const double* y, const double* z, std::int32_t count,
                        PlaneRotation& rotation, int orient);
  // The 4-point arc definition (centre, start, end, plane point) at the
  // arrays' start becomes its points from start to end (18 steps per half
  // turn); count follows.
  void ExpandWorkArc(double* x, double* y, double* z, std::int32_t& count);
  // Splits the line or curve e so that e keeps points 0 to k-1 and a new
  // entity right after it holds points k-1 to the end.
  void SplitLineAtPoint(std::int32_t entity, std::int32_t k);

  // The attribute template the added entities take.
  const EntityRecord& AttributeTemplate() const { return m_template; }
  bool HasWorkBlocks() const { return m_points && m_coordinates && m_indices; }

 private:
  struct Point2 {
    double x = 0.0;
    double y = 0.0;
  };
  // The arc definition a trim leaves: centre, start, end in the plane.
  struct ArcPiece {
    Point2 centre;
    Point2 start;
    Point2 end;
  };

  // The offset line of (a, b) at distance d (z of a), added; its add's result.
  int OffsetLine(const PointRecord& a, const PointRecord& b, double d);
  // The concentric arc of radius R + d, added; 0 when the radius would not
  // be positive or the add failed.
  int OffsetArc(std::int32_t arc, double d);
  // Appends the crossing of the two work entities nearest the guess to the
  // candidates; false when there is none.
  bool IntersectOffsets(std::int32_t e1, std::int32_t e2, const Point2& guess, Point2* candidates,
                        std::int32_t& n) const;
  static void TrimLineToTangent(Point2& a, Point2& b, const Point2& centre, const Point2& corner, Point2& cut);
  void TrimArcToTangent(std::int32_t arc, const Point2& centre, const Point2& corner, double d, Point2& tangent,
                        ArcPiece& piece) const;
  // Adds the arc (C, S, E) given in the plane at depth z0; its add's result.
  int AddPlaneArc(const ArcPiece& piece, double depth, std::int32_t* made);
  int AddWorldArc(PointRecord centre, PointRecord start, PointRecord end, std::int32_t* made);
  // A 2-point line between two plane points at depth z0.
  int AddPlaneLine(const Point2& from, const Point2& to, double depth, std::int32_t* made);
  int AddPoints(unsigned type, const EntityRecord* attributes, const PointRecord* points, std::int32_t count,
                std::int32_t* made);
  // Grows the tables ahead so that the given numbers of entities and
  // points can be appended without a new block; false when refused.
  bool ReserveRoom(std::int32_t entities, std::int32_t points);
  // Marks the entities (one, when both are the same) and deletes them;
  // false with the marks cleared when nothing could be deleted.
  bool DeletePair(std::int32_t e1, std::int32_t e2);
  PointRecord FromPlane(const Point2& p, double depth) const;
  // Every stored point of the entity.
  std::vector<PointRecord> EntityPoints(std::int32_t entity) const;
  // Copies an entity that is about to change into the command's undo step
  // when the step does not hold it yet (undo mark other than 0 and 1).
  void KeepForUndo(std::int32_t entity);
  // The end of Fillet Corner on every way out: the working marks resolved
  // and the entities set aside deleted.
  void CleanUpCorner();
  void Fail(std::int32_t messageId) const;
  // The entity nearest the point within the pick aperture, and the first
  // point of its nearest segment; false when none.
  bool PickAt(const PointRecord& at, std::int32_t& entity, std::int32_t& segment) const;

  CHALVDoc* m_pDocument;
  CHALVView* m_pView;
  EntityRecord m_template{};
  std::int32_t m_nSavedEntityCount = 0;
  std::int32_t m_nSavedPointCount = 0;
  std::int32_t m_nSavedStringBytes = 0;
  // The work blocks, pinned for the object's lifetime: a point buffer, the
  // X, Y and Z runs of one block, and an index list.
  platform::PinnedBlock<PointRecord> m_points;
  platform::PinnedBlock<double> m_coordinates;
  platform::PinnedBlock<std::int32_t> m_indices;
  double* m_x = nullptr;
  double* m_y = nullptr;
  double* m_z = nullptr;
  std::int32_t m_nWorkCount = 0;
  PlaneRotation m_rotation{1.0, 0.0, 1.0, 0.0};
  double m_dCornerRadius = 0.0;
  std::vector<std::int32_t> m_pickCandidates;
};
