#pragma once
// Selection Weld: every pair of selected closed shapes that overlap in one
// plane is replaced by the outline of their union. The command object lives
// on the caller's stack for one command.
//
// Marks on EntityRecord::mark while it runs: kMarkWork (0x80) on every
// entity the command will delete at its commit. No mark survives the
// command: a commit that cannot be made clears them and takes back what the
// command added.

#include <cstdint>
#include <vector>

#include "core/plane.h"
#include "core/records.h"

class CHALVDoc;
class CHALVView;

class CHALVMerge {
 public:
  // Crossings of an ellipse's outline with the other side that one union
  // takes; beyond it the pair stays unwelded.
  static constexpr std::int32_t kMaxEllipseCrossings = 4;
  // Pieces of the union of two polylines at most; beyond it the pair stays
  // unwelded.
  static constexpr std::int32_t kMaxPieces = 1200;
  // Points of one entity the weld reads or makes at most.
  static constexpr std::int32_t kMaxPoints = 5000;

  explicit CHALVMerge(CHALVDoc* document);

  // The command: 1 when it ran to its end, 0 for another command id or
  // when it stopped (the command-failure message is then the
  // application's). Only the low 16 bits of commandId count; the points,
  // their count and the argument are not used.
  int WeldSelection(int commandId, PointRecord* points, std::int32_t count, int argument);
  // One pair: 1 when both were replaced by their union (the new entities
  // are the last ones of the table), else 0. Clears the continue flag when
  // the two have no common plane.
  int WeldPair(int commandId, PointRecord* points, std::int32_t count, int drawFlag, std::int32_t first,
               std::int32_t second);
  // 1 when both entities lie in one plane: its rotation onto XY and the
  // depth of the second entity there. Else 0 with the failure message set
  // (64403 no plane, 64404 not the same plane).
  int CommonPlane(std::int32_t first, std::int32_t second, PlaneRotation& rotation, double& depth);
  // Whether the entity, whose points are given in the plane's frame, is a
  // closed shape.
  static int IsClosedShape(const EntityRecord& record, const PointRecord* points, std::int32_t count);
  // 1 when (x, y) lies inside the outline or on it.
  static int PointInPolygon(const PointRecord* points, std::int32_t count, double x, double y);
  static PointRecord Midpoint2D(const PointRecord& p, const PointRecord& q);

  // Whether the command may go on (cleared by a pair without common plane).
  int ContinueFlag() const { return m_nContinue; }

  // One side of a pair after its preparation.
  struct Side {
    std::int32_t entity = -1;      // the entity that takes part
    EntityRecord record{};         // its record
    unsigned type = 0;             // its type as the union sees it (a plane as 1)
    bool plane = false;            // it is a Plane
    std::int32_t curveSource = -1; // the curve it was converted from, or -1
    unsigned curveType = 0;        // that curve's type
    std::vector<PointRecord> points;  // stored points in the plane's frame
  };

 private:
  // Chains the entity's group when it has two or more members; false when
  // the chaining failed. side.entity becomes the chained entity.
  bool ChainGroup(Side& side);
  // A Curve or Bezier curve becomes a working polyline on the plane; false
  // when it could not be made.
  bool ConvertCurve(Side& side, const PlaneRotation& rotation, double depth);
  // The union of the two prepared sides; 1 welded.
  int Union(Side& a, Side& b, const PlaneRotation& rotation, double depth);

  // Entities the command marked for deletion (kMarkWork), kept so that a
  // helper that clears working marks cannot make them lost.
  void MarkForDeletion(std::int32_t entity);
  void RestoreDeletionMarks();
  // Removes the entities from index first on (all made by this command).
  void RemoveFrom(std::int32_t first);
  // Rolls the whole command back: every mark cleared, every entity it made
  // removed, the group ids it took freed.
  void RollBack(std::int32_t startCount);
  // Copies the marked sources into the undo store and deletes every marked
  // entity; false (and the command rolled back) when a copy failed.
  bool Commit(std::int32_t startCount);

  friend class WeldUnion;

  int m_nContinue = 1;
  CHALVDoc* m_pDocument;
  CHALVView* m_pView;
  std::vector<std::int32_t> m_marked;    // entities marked for deletion
  std::vector<int> m_groupsTaken;        // group ids this command used
  // The entity each side was replaced by during the last pair (a chained
  // group), -1 when none.
  std::int32_t m_replacedFirst = -1;
  std::int32_t m_replacedSecond = -1;
};
