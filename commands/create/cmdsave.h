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
//   cmdsave_solids.cpp    Box, the eight solids of revolution with
//                         RevolveProfile, and the Rounded Box
//   cmdsave_sweep.cpp     Sweep: the selection turned about an axis
//   cmdsave_extrude.cpp   Extrude, straight and along a picked curve
//   cmdsave_surface.cpp   SurfacePatch over three or four lines and
//                         SurfaceConnect through two or more, with the
//                         resampling and orientation of their lines
//   createquestions.cpp   the questions the creation commands ask the user
//   chain.cpp             the chain collector (chain.h)
//
// Every builder works in place in the caller's work buffer (room for
// PointWorkBuffer::kCapacity records): it may overwrite, shift and append
// up to two points behind the entered ones. The count is passed by value.

#include <cstddef>
#include <cstdint>
#include <vector>
#include <string>

#include "core/arrayplacement.h"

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

// arrays: the settings of Circular Array (10134) and Array (10392), read
// from the application at the moment of the call (the defaults without one).
struct ArrayCopySettings {
  // Copies of Direction 1, 2 and 3, the source included.
  std::int32_t counts[3] = {4, 1, 1};
  bool alongCurve = false;
  bool keepPerpendicular = false;
};
// In a 2-D drawing the copies revolve about Z whatever the axis choice.
CircularArraySettings CurrentCircularArraySettings(bool twoDDrawing);
ArrayCopySettings CurrentArrayCopySettings();
// Whether a table of entityCount entities can take copies copies of
// sourceCount entities each (counts from the settings are checked before
// anything is added: negative and zero counts never fit).
bool ArrayCopiesFit(std::int64_t copies, std::int64_t sourceCount, std::int32_t entityCount);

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
inline constexpr std::uint16_t kCmdPlaceText2D = 10110;
inline constexpr std::uint16_t kCmdPlaceText3D = 10113;
inline constexpr std::uint16_t kCmdPlaceAttribute = 10114;
inline constexpr std::uint16_t kCmdPlaceTextArc = 10472;
inline constexpr std::uint16_t kCmdPlaceTextBlock = 10539;
inline constexpr std::uint16_t kCmdPlaceBearing = 10605;
inline constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
inline constexpr std::uint16_t kCmdArcEndsAndRadius = 10476;
inline constexpr std::uint16_t kCmdQuarterCircle = 10600;
inline constexpr std::uint16_t kCmdSemiCircle = 10602;
inline constexpr std::uint16_t kCmdTangentArcThrough = 10603;
// hatch: Hatch Line and Hatch Fill (commands/create/cmdsave_hatch.cpp).
inline constexpr std::uint16_t kCmdHatchLine = 10541;
inline constexpr std::uint16_t kCmdHatchFill = 10542;
// tangents: command ids of the tangent lines and tangent circles.
inline constexpr std::uint16_t kCmdCircleTangentTo2Lines = 10202;
inline constexpr std::uint16_t kCmdTangentToCircle = 10480;
inline constexpr std::uint16_t kCmdTangentFromCircle = 10481;
inline constexpr std::uint16_t kCmdTangentBetweenCircles = 10482;
inline constexpr std::uint16_t kCmdCircleTangentTo3Lines = 10487;

// An ellipse's frame where it is a circle: the first axis direction, the
// ratio of the second semi-axis to the first, and the first's length.
struct EllipseFrame {
  double cosine = 1.0;
  double sine = 0.0;
  double ratio = 1.0;
  double radius = 0.0;
};

// perps: the perpendiculars, the perpendicular plane and the wall.
inline constexpr std::uint16_t kCmdDrawWall = 10079;
inline constexpr std::uint16_t kCmdPerpendicularToLine = 10203;
inline constexpr std::uint16_t kCmdPerpendicularFromLine = 10204;
inline constexpr std::uint16_t kCmdPerpendicularPlane = 10323;

// solids: the facet counts of a solid of revolution as the settings hold
// them: the steps around the axis, the profile's count handed to the
// profile builder (the torus's tube points, its setting plus one; the
// hemisphere's before it is doubled) and the place-by choice.
struct SolidFacets {
  std::int32_t steps = 0;
  std::int32_t second = 0;
  std::uint8_t placeBy = 0;
};
SolidFacets CurrentSolidFacets(std::uint16_t commandId);
// Most steps a revolution takes: a cap ring holds the steps + 1 row ends
// and the closing point, and the store takes at most 4999 points in one
// entity.
inline constexpr std::int32_t kMostRevolveSteps = 4997;
// The expansion of a line-like entity's points by its type (Vector as it
// is); false for another type. Shared by the arrays, sweeps and extrusions.
bool ExpandPathPoints(unsigned type, PointRecord* points, int& count);
// The type codes of a picked path (lines, curves, Beziers, ellipses,
// elliptical arcs, circles and arcs) as a pick's type letters.
inline constexpr char kLinePathTypes[] = {static_cast<char>(kEntVector),    static_cast<char>(kEntCurve),
                                          static_cast<char>(kEntBezier),    static_cast<char>(kEntBezierCurve),
                                          static_cast<char>(kEntEllipse),   static_cast<char>(kEntEllipseArc),
                                          static_cast<char>(kEntCircleArc), '\0'};
// Whether a sweep or an extrusion takes the entity as a profile: the path
// types and planes (an extrusion also takes grids).
bool IsProfileType(unsigned type);
// surfaces: command ids, the connection types and the line routines of
// Surface Patch and Surface Connect (cmdsave_surface.cpp).
inline constexpr std::uint16_t kCmdSurfaceConnect = 10393;
enum class SurfaceConnection : int { kNormal = 0, kCurved = 1, kSmooth = 2 };
// m points (m >= 2) at equal arc-length steps along the polyline; segments
// up to 0.001 long are passed over. 1, or 0 (nothing written) when the
// source has no length.
int ResamplePolylineEvenly(const PointRecord* source, std::int32_t count, PointRecord* destination, std::int32_t m,
                           std::int32_t& outCount);
// m points over the polyline keeping every vertex it has room for. 1, or 0
// when the source has no length.
int ResamplePolylineKeepingVertices(const PointRecord* source, std::int32_t count, PointRecord* destination,
                                    std::int32_t m, std::int32_t& outCount);
// The index of the point of the polyline g[0..n) nearest to q among indices
// from first on (the first of equals), or first - 1 when there are none.
// along[p] is the polyline's length from point 0 to point p; hint is an index
// likely near q (the answer does not depend on it, only the time taken).
std::int32_t NearestPolylinePoint(const PointRecord* g, const double* along, std::int32_t n, const PointRecord& q,
                                  std::int32_t first, std::int32_t hint);
// Reverses the list when its last point is nearer the point than its first;
// the point then becomes a copy of the first.
void OrientLineTowardPoint(PointRecord* points, std::int32_t count, PointRecord& point);
// The closed loop (last point = first) started and ended at p, which lies on
// segment k (from point k to k + 1); out needs room for count + 1 records.
void RestartClosedLoopAt(const PointRecord* points, std::int32_t& count, PointRecord* out, const PointRecord& p,
                         std::int32_t k);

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
  // The text entity of a text command (Text 2-D, Text 3-D, Attribute, Text
  // Arc) from the entered points and the command's text; 1 also for an empty
  // text (nothing added). A text that cannot be stored whole, or an arc text
  // whose points give no arc, is refused with a message: 0. The points are
  // a work buffer's worth: the layout writes the text's outline there.
  int Text(PointRecord* points, std::int32_t count, const std::string& text, std::uint16_t commandId);
  // The square perpendicular to the picked line, curve or circle, centred
  // on the second point moved onto it, written in place (count becomes 5);
  // 0 when there is none.
  int ComputePerpendicularPlane(std::uint16_t commandId, PointRecord* points, std::int32_t& count);

  // tangents: lines touching circles, arcs and ellipses, and circles
  // touching two or three picked entities (commands/create/cmdsave_tangents.cpp).
  // The Compute* members rewrite the first points in place (the line's two
  // ends, or the circle's three definition points) and return 1, or 0 when
  // there is no such line or circle; they keep their picks as the running
  // command's items and add nothing, so the rubber band may call them.
  int TangentToCircle(PointRecord* points, std::int32_t count);
  int TangentFromCircle(PointRecord* points, std::int32_t count);
  int TangentBetweenCircles(PointRecord* points, std::int32_t count);
  int ComputeTangentToCircle(PointRecord* points, std::int32_t count);
  int ComputeTangentFromCircle(PointRecord* points, std::int32_t count);
  int ComputeTangentBetweenCircles(PointRecord* points, std::int32_t count);
  // 10202 (radius from the settings) or 10487; the circle is added as a
  // 10030 circle with the Draw As choice. 0 when the construction or the
  // add fails.
  int TangentCircle(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  int ComputeCircleTangentTo2Lines(PointRecord* points, std::int32_t count);
  int ComputeTangentCircleAlt(PointRecord* points, std::int32_t count);
  // The circle frame of an ellipse definition of count points (in its
  // plane); 0 when it has none.
  static int EllipseCircleFrame(unsigned type, const PointRecord* points, std::int32_t count, EllipseFrame& frame,
                                double* startAngle = nullptr, double* endAngle = nullptr);
  static void StretchEllipseToCircle(const PointRecord& centre, const EllipseFrame& frame, PointRecord& point);
  static void UnstretchPoint(const PointRecord& centre, const EllipseFrame& frame, PointRecord& point);

  // arrays: Circular Array and Array and their workers; 1 success, 0
  // failure (nothing the call added is left).
  int CircularArray(PointRecord* points, std::int32_t count);
  int ArrayCopy(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // points: handle, handle, axis start, axis end.
  int RevolveCopies(const PointRecord* points);
  int CopyEntityRevolved(std::int32_t entity, const PointRecord& handle, const PointRecord& target, double sine,
                         double cosine, const PlaneRotation& rotation);
  int CopyLinear(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord& a, const PointRecord& b,
                 const PointRecord& c, std::int32_t n);
  int CopyGrid2D(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord& a, const PointRecord& b,
                 const PointRecord& c, const PointRecord& d, std::int32_t k1, std::int32_t k2);
  int CopyGrid3D(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord& a, const PointRecord& b,
                 const PointRecord& c, const PointRecord& d, const PointRecord& e, std::int32_t k1, std::int32_t k2,
                 std::int32_t k3);
  int CopyAlongCurve(std::int32_t first, std::int32_t end, int selectedOnly, const PointRecord* points,
                     std::int32_t n);
  int TranslatePoints(PointRecord* points, std::int32_t count, const PointRecord& from, const PointRecord& to);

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
  // The entity whose offset copy OffsetEntityPoints makes, without a view:
  // its segment nearest the side point (a Vector's), the picked point, the
  // colour and layer the copy takes, the depth of a 2-D drawing's points
  // and the parallel distance.
  struct OffsetSource {
    std::int32_t entity = -1;
    std::int32_t segment = 0;
    PointRecord pick{};
    std::int32_t color = 0x02000000;
    int layer = 0;
    double depth2D = 0.0;
    double distance = 0.0;
  };
  // The copy of OffsetCurvePoints once its entity is picked: points[1] is
  // the side point; the same results.
  int OffsetEntityPoints(WidePolylineCanvas* canvas, const OffsetSource& source, EntityRecord& record,
                         std::uint16_t& type, PointRecord* points, std::int32_t& count, int useDistance,
                         int outlineOption);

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

  // solids (cmdsave_solids.cpp): 1 success, 0 failure.
  // An axis-aligned box from the opposite corners points[0] and points[1]:
  // two planes and a two-row grid band as one solid, or one plane when the
  // corners share one coordinate.
  int Box(PointRecord* points, std::int32_t count);
  int Sphere(PointRecord* points, std::int32_t count);
  int Hemisphere(PointRecord* points, std::int32_t count);
  int Cylinder(PointRecord* points, std::int32_t count);
  int Cone(PointRecord* points, std::int32_t count);
  int Torus(PointRecord* points, std::int32_t count);
  int Tube(PointRecord* points, std::int32_t count);
  int TruncatedCone(PointRecord* points, std::int32_t count);
  int Pyramid(PointRecord* points, std::int32_t count);
  // The profile turned about axis[0] -> axis[1] in steps equal steps up to
  // totalAngle: a grid of steps + 1 rows and the cap planes of capKind (0
  // none, 1 through the first points of the rows, -1 through the last, 2
  // both). The profile holds the last row afterwards and axis[0] is turned
  // into the axis frame. More than kMostRevolveSteps steps (or fewer than
  // one) are refused before anything is added.
  int RevolveProfile(PointRecord* profile, std::int32_t count, PointRecord* axis, double totalAngle,
                     std::int32_t steps, int capKind);
  // The box with quarter-round edges and sphere-octant corners as one solid.
  int RoundedBox(PointRecord* points, std::int32_t count);
  // corners: C0 to C7 (see RoundedBox); 1, or 0 when a strip or patch fails.
  int RoundBoxEdges(const PointRecord* corners, std::int32_t facets, double radius);
  int RoundBoxCorners(const PointRecord* corners, std::int32_t facets, double radius);
  int RoundBoxEdgeStrip(PointRecord p, PointRecord q, PointRecord r, PointRecord s, std::int32_t facets,
                        double radius);
  int RoundBoxCornerPatch(PointRecord p, PointRecord q, PointRecord r, PointRecord s, std::int32_t facets,
                          double radius);

  // sweep (cmdsave_sweep.cpp): the selected line-like entities and planes
  // turned about the axis of the settings in equal steps. points: the
  // entered points (the axis or the line's pick).
  int Sweep(PointRecord* points, std::int32_t count);
  // points: handle, handle, axis start, axis end.
  int SweepSelection(PointRecord* points, std::int32_t count);
  int SweepWorker(PointRecord* points, std::int32_t count, std::int32_t copies, double span, double offset);

  // extrude (cmdsave_extrude.cpp): the selection dragged along the path of
  // the entered points, or along a picked curve; 1 success, 0 failure with
  // the tables as before.
  int Extrude(std::uint16_t commandId, PointRecord* path, std::int32_t count);
  // The rows of one grid for path points 1 to count - 1 (rows lowers by
  // one per skipped point); 1, or 0 when an addition fails.
  int ExtrudeRows(const PointRecord* path, std::int32_t count, const PointRecord* profile,
                  std::int32_t profileCount, double length, std::int32_t& rows);
  int ExtrudeAlongCurve();
  // surfaces: the flag of SurfacePatch that hands over entity indices (as
  // int32 at the start of points) instead of points to pick lines at.
  static constexpr std::int32_t kPatchByEntityIndex = 4;
  // A grid over three or four lines meeting end to end: planes down + 1
  // rows of planes across + 1 points (the Surface Patch settings read once
  // here). 1 when the whole grid was added; 0 with nothing added.
  int SurfacePatch(PointRecord* points, std::int32_t count, std::int32_t flags);
  // A grid lofted through the lines picked at the points, in their order,
  // with the intermediate rows of the connection type (0, 1, 2). With the
  // Curved type and more than two points the points are overwritten by the
  // guide curve. Draws the grid; 1, or 0 with nothing added.
  int SurfaceConnect(int connectionType, PointRecord* points, std::int32_t count);

  // dimensions: a dimension of the command from its entered points through
  // the dimension builder (commands/create/cmdsave_dimension.cpp). Always
  // 1: the builder refuses degenerate points itself.
  int Dimension(std::uint16_t commandId, PointRecord* points, std::int32_t count);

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
// The text commands' completion (cmdsave_text.cpp).
void RegisterTextCompletion();
