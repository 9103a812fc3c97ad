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
//   cmdsave_perpendicular.cpp the plane perpendicular to a picked plane,
//                         for its preview and its builder
//   createquestions.cpp   the questions the creation commands ask the user
//   chain.cpp             the chain collector (chain.h)
//
// Every builder works in place in the caller's work buffer (room for
// PointWorkBuffer::kCapacity records): it may overwrite, shift and append
// up to two points behind the entered ones. The count is passed by value.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/offset.h"
#include "core/plane.h"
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
  // The square perpendicular to the picked plane through the entered
  // points, written in place (count becomes 5); 0 when there is none.
  int ComputePerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t& count);

  // parallels: tick marks (cmdsave_tickmarks.cpp) and the offset curve
  // worker (cmdsave_offsetcurve.cpp).
  // Tickmark (10606): short Vector marks across the line, curve, ellipse,
  // Bezier, circle or arc picked at points[0], on the side of points[1]
  // when it differs from points[0] (else centred). 1, or 0 when nothing of
  // those kinds lies under the pick, its points give no plane or no length,
  // or a mark cannot be added.
  int TickMark(PointRecord* points, std::int32_t count);
  // The marks on a circle or arc from its definition (centre, start, end):
  // sideMode below 0 when side is a side point, else centred marks. 1, or
  // 0 when no plane is found or a mark cannot be added.
  int TickMarksOnArc(PointRecord* definition, std::int32_t count, const PointRecord& side, int sideMode);
  // The state of one run of marks along a polyline (in its plane's frame).
  struct TickRun {
    int sideMode = 1;            // 1 centred, 2 and 3 one-sided
    int divisions = 1;           // marks per section
    double spacing = 0.0;        // between two marks
    double largeLength = 0.0;
    double smallLength = 0.0;
    PlaneRotation plane{1.0, 0.0, 1.0, 0.0};
    std::int32_t markCounter = 0;
    double sinceLastMark = 0.0;  // distance laid since the last mark
    int lastSegment = 0;         // last segment longer than 0.001
    // The store's work buffer for the marks (PointWorkBuffer::kCapacity).
    std::vector<PointRecord> work;
  };
  // Lays the marks along the polyline points[0 .. count) (piece 0 also
  // gets the first mark at its start); closed drops the mark on the
  // closing point. 1, or 0 when a mark could not be added.
  int TickMarksAlongPolyline(int pieceIndex, bool closed, const PointRecord* points, int count, TickRun& run);
  // The offset copy of the entity picked at points[0] (kept as the running
  // command's item 0) on the side of points[1]: at the parallel distance
  // (useDistance) or through points[1]. Circles, arcs, ellipses and
  // elliptical arcs come back as their offset definition in points and
  // count; every other kind is handed, oriented so that points[1] lies on
  // its left, to the wide-outline builder, which draws it on canvas
  // (outline option non-zero) or adds it to the document. record gets the
  // picked entity's record made ready for the builder, type the result's
  // type. 1, or 0 with nothing added.
  int OffsetCurvePoints(WidePolylineCanvas* canvas, CHALVView* view, EntityRecord& record, std::uint16_t& type,
                        PointRecord* points, std::int32_t& count, int useDistance, int outlineOption);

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
