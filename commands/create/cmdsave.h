#pragma once
// The creation executor: turns the points of a finished drawing command into
// new entities. The completion (CHALVDoc::CompleteDrawingCommand) makes one
// on its stack per command, calls one builder and judges the result: 1 is
// success, anything else makes it drop what the builder added and report
// "Command failed!".
//
// Where the members are defined (commands/create/):
//   cmdsave.cpp           the executor, the settings it reads, the builders'
//                         registration with the completion, the point
//                         tests of createpoints.h
//   cmdsave_circles.cpp   Circle (circles, arcs, ellipses) and Polygon
//   cmdsave_curves.cpp    Curve and BezierCurve (whole or expanded in pieces)
//   cmdsave_planar.cpp    Plane (with the "Make Plane" question), Arrow,
//                         PointMark
//   cmdsave_perpendicular.cpp the perpendicular lines and the plane
//                         perpendicular to a picked line, for their
//                         previews and their builders
//   cmdsave_boxwall.cpp   2-D Box and Wall, with the corner computations
//                         their previews share
//   createquestions.cpp   the questions the creation commands ask the user
//   chain.cpp             the chain collector (chain.h)
//
// Every builder works in place in the caller's work buffer (room for
// PointWorkBuffer::kCapacity records): it may overwrite, shift and append
// up to two points behind the entered ones. The count is passed by value.

#include <cstddef>
#include <cstdint>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

// The creation settings a builder reads, taken from the application at the
// moment of the call (the defaults without one).
struct CreationSettings {
  bool circleAsPlane = false;
  bool circleAsLine = false;
  bool arcAsLine = false;
  bool curveAsLine = false;
  bool bezierAsLine = false;
  // Non-zero: shapes are made as planes (kept apart for 2-D and 3-D drawings).
  std::int32_t shapeNotAsLine = 1;
  std::int32_t polygonSides = 6;
  std::uint8_t polygonSideMiddle = 0;
  double arcAngleDegrees = 30.0;
  double arcRadius = 160.0;
  double circleRadius = 160.0;
  double textHeight = 2.0;
  double arrowSize = 1.0;
  std::int32_t arrowheadType = 4;
  double pointMarkSize = 16.0;
  std::int32_t pointMarkKind = 1;
};
CreationSettings CurrentCreationSettings();

// Command ids of the builders.
inline constexpr std::uint16_t kCmdArrowLine = 10018;
inline constexpr std::uint16_t kCmdCurveLine = 10026;
inline constexpr std::uint16_t kCmdBezierLine = 10028;
inline constexpr std::uint16_t kCmdCircleCenterOutside = 10030;
inline constexpr std::uint16_t kCmdArcByAngle = 10068;
inline constexpr std::uint16_t kCmdPlaneByPoints = 10069;
inline constexpr std::uint16_t kCmdCircleDiameter = 10074;
inline constexpr std::uint16_t kCmdArcRadiusBeginEnd = 10219;
inline constexpr std::uint16_t kCmdArcCenterBeginEnd = 10220;
inline constexpr std::uint16_t kCmdPointMarkAt = 10457;
inline constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
inline constexpr std::uint16_t kCmdArcEndsAndRadius = 10476;
inline constexpr std::uint16_t kCmdQuarterCircle = 10600;
inline constexpr std::uint16_t kCmdSemiCircle = 10602;
inline constexpr std::uint16_t kCmdTangentArcThrough = 10603;
// perps: the perpendiculars, the perpendicular plane and the wall.
inline constexpr std::uint16_t kCmdDrawWall = 10079;
inline constexpr std::uint16_t kCmdPerpendicularToLine = 10203;
inline constexpr std::uint16_t kCmdPerpendicularFromLine = 10204;
inline constexpr std::uint16_t kCmdPerpendicularPlane = 10323;

class CHALVCmdSave {
 public:
  // Takes the document's active drawing view as it is now (may be null).
  explicit CHALVCmdSave(CHALVDoc* document);

  // Circles, arcs and ellipses of the 14 circle commands; keepCircle stores
  // a full circle as a circle whatever the Draw As choice.
  int Circle(std::uint16_t commandId, PointRecord* points, std::int32_t count, int keepCircle);
  // Regular polygon: 10077 from one side, 10078 from centre and vertex.
  int Polygon(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // Curve (4), or with "Save as a Line" Vectors of its expansion.
  int Curve(PointRecord* points, std::int32_t count);
  // Bezier curve (12) of anchor and handle pairs, or one Vector a segment.
  int BezierCurve(PointRecord* points, std::int32_t count);
  // Closed plane through the points; asks before storing a non-planar one.
  int Plane(PointRecord* points, std::int32_t count);
  // Polyline with a head at its last point.
  int Arrow(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // Point mark at the point.
  int PointMark(PointRecord point);
  // The square perpendicular to the picked line, curve or circle, centred
  // on the second point moved onto it, written in place (count becomes 5);
  // 0 when there is none.
  int ComputePerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t& count);

  // perps: perpendicular lines, the perpendicular plane, 2-D box and wall.
  // The perpendicular of 10203 or 10204 as a Vector of its two ends; 0 when
  // the computation or the add fails.
  int PerpendicularLine(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // 10203: point 0 is the free end, point 1 picks the line; points 0 and 1
  // become the free end and its foot on the unbounded line. The picked
  // line and the result are kept in items 0 and 1 of the top command-stack
  // entry, so a second point on the same segment gives the same line
  // without a new computation. points needs room for three records.
  int ComputePerpendicularTo(PointRecord* points, std::int32_t count);
  // 10204: point 0 picks the line (once: item 0 keeps it), point 1 chooses
  // the side; points 0 and 1 become the picked point and the point the set
  // perpendicular length away on that side. Room for three records.
  int ComputePerpendicularFrom(PointRecord* points, std::int32_t count);
  // The square of ComputePerpendicularPlane as a Plane; 0 on failure.
  int PerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // A rectangle from corners (or, aligned to any angle, a bottom side and a
  // height point) as a closed Vector or, with the save mode, a Plane.
  int Box2D(PointRecord* points, std::int32_t count);
  // A slab of the wall thickness: six Planes sharing one new solid id.
  int Wall(PointRecord* points);
  // The five-point ring of the 2-D box written over points 0 to 4 (room
  // for five records); 0 when the points make none.
  static int ComputeBox2D(PointRecord* points, std::int32_t count, bool alignToAnyAngle);
  // The back corners of the wall whose front face has the opposite corners
  // a and b: the front corners moved by the thickness along the normal of
  // the upright plane through them. 0 when a and b share x and z.
  static int ComputeWallBack(const PointRecord& a, const PointRecord& b, double thickness, PointRecord& backA,
                             PointRecord& backB);
  // The closed face ring (five records) of the rectangle with opposite
  // corners a and b whose edges run along y and along the horizontal from
  // a to b.
  static void WallFaceRing(const PointRecord& a, const PointRecord& b, PointRecord* ring);

  CHALVDoc* Document() const { return m_pDocument; }
  CHALVView* View() const { return m_pView; }

 private:
  // AddEntity with an empty text and the point flags cleared.
  int Add(unsigned type, PointRecord* points, std::int32_t count);
  // A Vector of count points, split in two sharing their middle point when
  // it is too long for one entity.
  int AddPolyline(PointRecord* points, std::int32_t count);

  CHALVDoc* m_pDocument;
  CHALVView* m_pView;
};

// Gives the completion the builders of this executor, by command id. The
// application calls it once at start-up; tests call it as well.
void RegisterCreationBuilders();
