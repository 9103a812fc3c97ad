#pragma once
// CHALVSolid: the work object of every solid operation and measurement,
// made on the stack for one command or query. It holds the drawing, the
// attributes the entities it adds take, the codes that steer the Boolean
// engine and the scratch tables in which faces are loaded, cut and rebuilt.
//
// A solid is the set of entities that carry one non-zero solid id (the
// full signed 16 bits); its faces are planes and grid surfaces (a header
// and its rows; a cell is the outline through rows r, r + 1 at columns
// c, c + 1). While an operation runs, entities are tagged with the marker
// ids below; every way out resolves or removes them.
//
// Where the members are defined (commands/solid/):
//   solid.cpp          construction, the scratch tables, adding entities,
//                      attributes, loads and copies, the grid split
//   solid_locate.cpp   point in polygon, interior point, ordered insert
//   solid_intersect.cpp  the segments two faces share, recorded as lines
//   solid_cut.cpp      cutting a face along a path, holes through seams
//   solid_loops.cpp    joining lines, chaining loops, splitting faces
//                      along them, cap faces
//   solid_slice.cpp    slicing faces and solids by a plane
//   solid_boolean.cpp  the Boolean engine: intersect, split, classify,
//                      remove, hand over
//   solid_raytest.cpp  point in solid: rays, the crossings of a face
//   solid_faces.*      the faces of one solid kept for a run (planes and
//                      boxes), which the ray test walks
//   solid_measure.cpp  polygon area and centroid, Area, Surface Area and
//                      Volume, Entity Area, Centre of Gravity
//   solid_commands.cpp Solid Add, Intersect, Interference Check, Solid
//                      Subtract; closure, degenerate planes
//   solid_slicecmd.cpp Slice; readable faces; line-like pieces
//   solid_section.cpp  Section Cutoff and Section Delete
//   solid_planecut.cpp Cut Plane, Plane Subtract, Surface Intersection
//   solidhost.*        what the object asks of the program around it
//
// Coordinate tables are double arrays indexed from 1 (entry 0 unused): a
// polygon of n points occupies entries 1 to n.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/plane.h"
#include "core/records.h"
#include "platform/memory/memory.h"

class CHALVDoc;
class SolidHost;
struct CurveWork;
class SolidFaceSet;

// Marker solid ids while an operation runs.
inline constexpr std::int16_t kSolidLineMarker = -11;   // an intersection line, or a face to remove
inline constexpr std::int16_t kSolidBPieces = -12;      // a face of B replaced by its pieces; a slice piece
inline constexpr std::int16_t kSolidAPieces = -13;      // a face of A replaced by its pieces
inline constexpr std::int16_t kSolidBMeets = -14;       // a face of B meeting A; Slice's caps
inline constexpr std::int16_t kSolidAMeets = -15;       // a face of A meeting B
inline constexpr std::int16_t kSolidSelectionOperand = -18;  // the selection as solid A of Subtract
inline constexpr std::int16_t kParkedSolidId = 10241;
inline constexpr std::int16_t kToolCopySolidId = 10242;

// A layer's status bits that let its entities take part (visible, editable).
inline constexpr int kLayerVisibleEditable = 0x06;

// Status codes of the work object.
enum SolidStatus : std::int32_t {
  kSolidDone = 0,
  kSolidChanged = 1,
  kSolidInnerLoop = 2,
  kSolidAddFailed = 10,
  kSolidNoRoom = 11,
  kSolidNoAnswer = 27,
  kSolidRayGrazed = 28,
  kSolidSingleCrossing = -1,
  kSolidNoRoomQuiet = -20,
};

// The attributes stamped on every entity the object adds.
struct SolidAttributes {
  std::int32_t layer = 0;
  std::int32_t smooth = 1;
  std::int16_t group = 0;
  std::uint16_t material = 0;
  std::int16_t solid = 0;
  std::int32_t color = 0x02000000;
};

// Three parallel 1-based coordinate arrays.
struct SolidXYZ {
  double* x = nullptr;
  double* y = nullptr;
  double* z = nullptr;
};

class CHALVSolid {
 public:
  // Tables and limits.
  static constexpr std::int32_t kStartCapacity = 2560;
  static constexpr std::int32_t kGrowStep = 100;
  static constexpr std::int32_t kMostPoints = 5000;      // points of one added entity, of the point buffer
  static constexpr std::int32_t kMostLines = 4096;       // line end states
  static constexpr std::int32_t kMostSeams = 1000;
  static constexpr std::int32_t kMostKept = 5000;        // kept columns, intact rows
  static constexpr std::int32_t kDocumentPickRadius = 20;

  // host: null for a drawing without windows (the base SolidHost).
  explicit CHALVSolid(CHALVDoc* document, SolidHost* host = nullptr);
  ~CHALVSolid();
  CHALVSolid(const CHALVSolid&) = delete;
  CHALVSolid& operator=(const CHALVSolid&) = delete;

  CHALVDoc& Document() const { return *m_pDocument; }
  SolidHost& Host() const { return *m_pHost; }

  // ---- Tables (solid.cpp) --------------------------------------------------------
  // Adds kGrowStep entries to every growable table; 0 at the first block
  // that fails (those grown so far keep their size).
  int GrowTables();
  // Grows until a table holds entries 0..last; false (message 64208, status
  // 11) when it cannot. quiet: no message, status -20.
  bool EnsureCapacity(std::int32_t last, bool quiet = false);

  // ---- Entities (solid.cpp) --------------------------------------------------------
  // Adds an entity of the type from count points (0-based arrays; null for a
  // grid header, whose count is its row count) with the attribute set; 1, or
  // 0 when count is above 5000 or the drawing refused it.
  int AddSolidEntity(unsigned type, const double* xs, const double* ys, const double* zs, std::int32_t count);
  void SetAttributes(std::int32_t color, std::int32_t layer, std::int16_t solid, std::uint16_t material,
                     std::int32_t smooth, std::int16_t group);
  void RestoreAttributes();
  // Flag byte 0x81; a grid header with all its rows.
  void MarkForDelete(std::int32_t entity);
  bool HasAllFlags(std::int32_t entity, int bits) const;
  // Writes one solid id (the faces the ray test walks are taken again).
  void SetSolidId(std::int32_t entity, std::int16_t solid);
  // Deletes the entities marked with the mask (release links 1).
  void DeleteMarked(int mask = 0x81);
  // Whether the entity takes part in an operation: visible and editable
  // layer, not marked for deletion (and selected when selectedOnly).
  bool TakesPart(std::int32_t entity, bool selectedOnly = false) const;

  // ---- Loads and copies (solid.cpp) --------------------------------------------------
  void PutDocumentPoint(std::int32_t pointIndex, double x, double y, double z);
  static std::int32_t CopyXYZ(const SolidXYZ& from, const SolidXYZ& to, std::int32_t count);
  static std::int32_t CopyXY(const double* fromX, const double* fromY, double* toX, double* toY, std::int32_t count);
  static std::int32_t CopyInts(const std::int32_t* from, std::int32_t* to, std::int32_t count);
  // Copies entries count..1 of from to count+shift..1+shift of to (a move
  // towards higher indices within one table).
  static void CopyXYZBackward(const SolidXYZ& from, const SolidXYZ& to, std::int32_t count, std::int32_t shift);
  // All points of the entity into one of the object's own tables (which
  // grow to hold them, so `to` names a member); false when they do not fit
  // (the message has been shown).
  bool LoadEntityPolygon(std::int32_t entity, const SolidXYZ& to, std::int32_t& count);
  void LoadEntityPointRange(std::int32_t entity, std::int32_t first, std::int32_t end, const SolidXYZ& to);
  // One grid cell, closed, repeated points dropped.
  void LoadGridCell(const SolidXYZ& to, std::int32_t& count, std::int32_t row, int column);
  void SavePolygon();
  void RestorePolygon();
  // The plane of the working polygon: 1 when one was found.
  int ComputeFacePlane(PlaneRotation& out, int orient);
  static bool IsBeyondPlaneLevel(double level, double value, std::int32_t eraseSide);

  // ---- Point location (solid_locate.cpp) -------------------------------------------
  // 1 inside, -1 outside, 0 on the boundary of the working polygon (x, y).
  void PointInPolygon(double x, double y, std::int32_t& result);
  // A point strictly inside the working polygon: result 1, or -27.
  void FindInteriorPoint(double& x, double& y, std::int32_t& result);
  // Inserts into a list ordered by distance from its first entry.
  void InsertByDistance(double* xs, double* ys, std::int32_t& count, double x, double y);

  // ---- Point in solid (solid_raytest.cpp) ----------------------------------------
  // status 1 inside, 0 outside, 27 undecided.
  void PointInSolid(double x, double y, double z, std::int16_t solid, int onSurfaceAnswer, std::int32_t limit,
                    int crossingMode);
  // The crossing of the segment with the working polygon: -1 none, 0 no
  // plane or on the outline, 1 inside, 2 at the start, 3 at the end.
  int SegmentCrossesFace(const double* start, const double* end, double* crossing, int restore, int orient);

  // ---- Grid split (solid.cpp) ------------------------------------------------------------
  // Replaces the grid by cell (row, column) as a plane with the solid id,
  // whose index goes to planeIndex, and grids of the cells above, right,
  // left and below (the grid's own solid id); status 27 when an add failed.
  void SplitGridAroundCell(int column, std::int32_t row, std::int32_t header, std::int16_t solid,
                           std::int32_t& planeIndex);

  // ---- Two faces (solid_intersect.cpp) ---------------------------------------------------
  // The segments common to the working polygon and face b, in world
  // coordinates as pairs in out (outCount points). status 0 segments, 1 the
  // faces touch, 2 the working polygon has no plane, 27 no answer. mode 1:
  // a single crossing of b's edges counts twice; 100: every segment.
  void IntersectFacePolygons(const SolidXYZ& b, std::int32_t bCount, const SolidXYZ& out, std::int32_t& outCount,
                             int mode);
  // Intersects the working polygon with the saved one (unless mode is -1,
  // when the path already holds the segments) and adds each segment not
  // yet recorded from firstEntity on as a line with the attributes.
  void RecordIntersectionLines(std::int32_t savedCount, std::int32_t& outCount, int mode, std::int32_t firstEntity,
                               std::int32_t color, std::int16_t solid, std::int32_t layer, int stop);
  void InvalidateLineIndex();
  bool FindRecordedLine(std::int32_t firstEntity, const double* p, const double* q);
  void NoteRecordedLine(std::int32_t entity, const double* p, const double* q);

  // ---- Cutting a face along a path (solid_cut.cpp) ----------------------------------------
  // Cuts the working polygon along the path (pathCount points): status 1
  // split, 2 split through an inner loop, 0 not cut, 10, 11 or -20 abort.
  int CutFaceByPath(std::int32_t pathCount, std::int32_t color, std::int16_t solid, std::int32_t layer);
  int InsertCrossings(std::int32_t& k, std::int32_t& pathCount);
  int CollectPieces(int build, std::int32_t& count, std::int32_t& k);
  void CutThroughHole(std::int32_t& faceCount, std::int32_t& pathCount);
  void EmitFacePolygon();
  void BuildPiece(std::int32_t i, std::int32_t j, std::int32_t s, std::int32_t e);
  void SplitFaceAlongPath(std::int32_t faceCount, std::int32_t& firstNew, std::int32_t& pathCount);

  // ---- Lines, loops and caps (solid_loops.cpp) ---------------------------------------------
  bool IsIntersectionLine(std::int32_t entity) const;
  void LineEnds(std::int32_t entity, double* start, double* end) const;
  void FlashLine(const double* a, const double* b, std::int32_t color);
  // Joins the intersection lines first..last end to end (last moves down
  // as lines merge).
  void JoinIntersectionLines(std::int32_t& first, std::int32_t& last);
  // Chains the lines first..last that lie in the working polygon's plane
  // into a loop in chain: 1 a loop, 0 none, -1 when none remain.
  int ChainLinesInFace(const SolidXYZ& chain, std::int32_t& count, std::int32_t first, std::int32_t last);
  void ToggleLineFlags(std::int32_t first, std::int32_t last);
  int CutFaceByLoop(std::int32_t face, std::int32_t loopCount);
  void SplitFacesAlongLoops(std::int32_t face, std::int32_t firstFace, std::int32_t lastFace, std::int32_t firstLine,
                            std::int32_t lastLine);
  void BuildCapFaces(std::int32_t& count, std::int32_t firstLine, std::int32_t lastLine, std::int32_t color,
                     std::int32_t layer);

  // ---- Slicing by a plane (solid_slice.cpp) ------------------------------------------------
  void LoadCuttingPlane();
  void InterpolateAtLevel(const SolidXYZ& to, std::int32_t& count, const double* a, const double* b, double level);
  void SplitFaceByPlane(std::int32_t& pieceCount, std::int32_t& crossingCount, std::int32_t& keptCount,
                        std::int32_t faceCount, std::int32_t& cutCount, int& state);
  void AddSlicedPiece(std::int32_t count, std::int32_t source);
  void IsFaceOnEraseSide();
  int SliceFace(std::int32_t& faceCount, std::int32_t& cutCount, int mode, std::int32_t source, std::int32_t limit);
  void AddCellPlanes(std::int16_t solid, std::int32_t layer, std::int32_t header, std::int32_t row,
                     std::int32_t count);
  void RebuildGridRows(std::int16_t solid, std::int32_t layer, std::int32_t count);
  // Slices solid A (or the selection, operation -1) by the cutting plane.
  void SliceSolid(int mode);

  // ---- The Boolean engine (solid_boolean.cpp) ------------------------------------------------
  void WorkingBox(double* box) const;
  static bool BoxesMeet(const double* a, const double* b);
  const double* PlaneBox(std::int32_t entity);
  void ScanFacesOf(std::int16_t b);
  void IntersectFaceWithSolid(int mode, int stop, int& hit, std::int32_t& planeIndex, std::int32_t firstLine,
                              std::int16_t b);
  void IntersectSolids(std::int16_t a, std::int16_t b, int mode, int stop, int& hit);
  void ClassifyFace(std::int16_t other, int onSurfaceAnswer, std::int32_t limit, int mode, std::int16_t own);
  void ClassifyEntity(std::int32_t entity, std::int16_t other, int onSurfaceAnswer, std::int32_t limit, int mode,
                      std::int16_t own);
  void ClassifySolid(std::int16_t solid, std::int16_t other, int mode, std::int32_t limit);
  void SolidExtents(std::int16_t solid, double* box, std::int32_t& count);
  void MarkSeamEdges();
  // Runs the operation on solids a and b: 1 done, 0 failed (status says
  // why; the caller restores the drawing).
  int RunBoolean(std::int16_t a, std::int16_t b, int mode);
  void HandBToA(std::int16_t a, std::int16_t b);
  void Finish(std::int16_t a, std::int16_t b, int mode);

  // ---- The commands (solid_commands.cpp, solid_slicecmd.cpp, solid_section.cpp,
  // solid_planecut.cpp) -------------------------------------------------------------------
  // Solid Add (10103), Intersect (10108), Interference Check (10109) and the
  // subtract forms 10104, 10303, 10304; with idsGiven the points' x are the
  // ids of A and B. 1 when the command completed.
  int SolidBoolean(std::uint16_t commandId, PointRecord point1, PointRecord point2, int idsGiven);
  // Solid Subtract (10104): points[0] on the tool, points[1] on the target.
  int SolidSubtract(const PointRecord* points, std::int32_t count);
  // Slice (10305) and Slice of the selection (10306).
  int Slice(std::uint16_t commandId, const PointRecord* points, std::int32_t count);
  void SliceLineEntities(const PlaneRotation& rotation, double level);
  // A circle's frame for an arc piece.
  struct LinePieceArc {
    PointRecord centre{};
    PointRecord planePoint{};
    double radius = 0.0;
  };
  // The working polygon (in the plane frame) as a piece of the source: a
  // line, or an arc again; status 0, or 27 when it could not be added.
  int AddCutPiece(const EntityRecord& source, const PlaneRotation& rotation, const LinePieceArc* arc);
  // The working polygon (world coordinates) added as a line or an arc with
  // the source's attributes; 0 when the drawing refused it.
  int AddLinePiece(const EntityRecord& source, const LinePieceArc* arc);
  // Section Cutoff (10312) and Section Delete (10313).
  int SectionCut(std::uint16_t commandId, const PointRecord* points, std::int32_t count);
  bool SelectFacesInBox(std::int32_t limit, std::int16_t solid, const double* box);
  int PolygonMayTouchBox(double x1, double x2, double y1, double y2, double z1, double z2) const;
  int CutLinesAtSectionBox(double x1, double y1, double z1, double x2, double y2, double z2, int& degenerate,
                           int& flatAxis);
  // Cut Plane (10310) and Plane Subtract (10311).
  int CutPlane(std::uint16_t commandId, const PointRecord* points, std::int32_t count);
  // Surface Intersection (10309).
  int SurfaceIntersection(const PointRecord* points, std::int32_t count);
  void IntersectPickedSurfaces();

  // Visible and editable layer, the current one unless several are edited.
  bool Usable(std::int32_t entity) const;
  // Planes of three points two of which coincide go (the solid commands
  // end with it; the undo step copies them first).
  void DeleteDegeneratePlanes();
  static bool IsDegeneratePlane(const CHALVDoc& doc, std::int32_t entity);
  // Whether the faces of the solid close (every edge, split at the vertices
  // on it, used by an even number of faces).
  bool SolidClosed(std::int16_t solid);
  // A face the kernel can read: a grid's rows in the table, of one length,
  // at most 5000 points, every coordinate finite.
  bool FaceReadable(std::int32_t entity) const;
  bool SolidsReadable(std::int16_t a, std::int16_t b);
  // An early abort's message, once; the framework shows no second one.
  void ReportAbort();
  void WidenRedrawBox(std::int32_t entity);
  // A piece inside a section box: its saved undo marker 10 (the store's
  // own value kept and given back at the end of the command).
  void MarkInsideBox(std::int32_t entity);
  bool IsMarkedInsideBox(std::int32_t entity) const;
  void RestoreInsideMarks();
  // Expands a curved entity's points in place (the buffer holds 5000).
  static void ExpandCurved(unsigned type, PointRecord* points, int& n, const CurveWork& curves, bool ellipses);

  // ---- Measuring (solid_measure.cpp) ------------------------------------------------
  // Signed area and centroid of the working polygon in its plane's frame.
  void PolygonAreaAndCentroid(double& area, double& cx, double& cy) const;
  static void TriangleAreaAndCentroid(double x1, double y1, double x2, double y2, double x3, double y3, double& cx,
                                      double& cy, double& area);
  // Area (10179) of the entered points.
  int MeasureArea(const PointRecord* points, std::int32_t count);
  // Surface Area (10307), Volume (10308), the centre of gravity (10315,
  // 10527) and the macro language's area (10425) and volume (10424).
  int SurfaceAreaAndVolume(std::uint16_t commandId, PointRecord* points, std::int32_t count, std::int32_t entityOrSolid,
                           double* outValue);
  void AccumulateFace(std::uint16_t mode, double& area, std::int16_t solid, double& volume, double& mx, double& my,
                      double& mz);
  // The area of one entity in square drawing units; always 1.
  int EntityArea(std::int32_t entity, double& area);
  // The centre of gravity of the solid or entity at the point, written into
  // it; 1 when found.
  int CenterOfGravity(PointRecord& point);

  // ---- State ---------------------------------------------------------------------------
  CHALVDoc* m_pDocument;
  SolidHost* m_pHost;
  SolidAttributes m_attributes;
  SolidAttributes m_savedAttributes;
  std::int16_t m_solidA = 0;
  std::int16_t m_solidB = 0;
  std::int32_t m_capacity = kStartCapacity;
  std::int32_t m_status = 0;
  std::int32_t m_eraseSide = 1;
  std::int32_t m_operation = 0;
  std::int32_t m_faceCount = 0;
  std::int32_t m_pieceCount = 0;
  std::int32_t m_workCount = 0;
  std::int32_t m_savedCount = 0;
  std::int32_t m_closedPath = 0;
  std::int32_t m_failed = 1;
  PlaneRotation m_planeRotation{1.0, 0.0, 1.0, 0.0};
  std::int32_t m_redrawEmpty = 1;
  PointRecord m_redrawMin{};
  PointRecord m_redrawMax{};
  std::int32_t m_seamCount = 0;
  std::int32_t m_recordSeams = 0;

  // The growable scratch tables (capacity entries each).
  std::int32_t* m_crossingPositions = nullptr;
  std::int32_t* m_pieceStartsCopy = nullptr;
  std::int32_t* m_pieceStarts = nullptr;
  std::int32_t* m_pointTags = nullptr;
  SolidXYZ m_work;       // the working polygon (m_workCount)
  SolidXYZ m_pointList;  // crossings along a line; backup of the merged polygon
  SolidXYZ m_saved;      // SavePolygon's copy (m_savedCount); the merged boundary
  SolidXYZ m_merged;     // the path with the crossings inserted
  SolidXYZ m_path;       // a path to cut along, a chained loop, segments
  SolidXYZ m_otherFace;  // the other face while two faces are intersected
  SolidXYZ m_piece;      // a face's kept part while slicing
  SolidXYZ m_faceCopy;   // a copy of the sliced face; the current loop
  // The fixed tables.
  SolidXYZ m_cuttingPlane;              // entries 1 to 4
  PointRecord* m_pointBuffer = nullptr;  // kMostPoints records and one spare
  std::int32_t* m_lineEndStates = nullptr;
  std::int32_t* m_keptColumns = nullptr;
  std::int32_t* m_intactRows = nullptr;
  PointRecord* m_seams = nullptr;  // 3 * kMostSeams records, two a segment
  // Set by PointInSolid when the point was decided on the solid's surface.
  bool m_onSurface = false;
  // The first of the pieces the last CutFaceByPath left.
  std::int32_t m_lastPiecesFirst = 0;
  std::vector<std::int32_t> m_crossingTagCopy;
  std::vector<std::int32_t> m_chainCandidates;
  // The box ids a Section Cutoff handed out; the saved undo markers of the
  // pieces inside its boxes, by serial number.
  std::vector<std::int16_t> m_sectionBoxes;
  std::unordered_map<std::int32_t, int> m_savedPrevUndoMarks;

 private:
  struct Block {
    platform::MemHandle handle = nullptr;
    void* data = nullptr;
  };
  bool Allocate(Block& block, std::size_t bytes);
  void Release(Block& block);
  bool Reallocate(Block& block, std::size_t bytes);
  // The growable blocks in a fixed order, with their element size.
  static constexpr int kGrowableBlocks = 28;
  static constexpr int kFixedBlocks = 5;
  Block m_blocks[kGrowableBlocks + kFixedBlocks];
  void BindTables();
  // The faces of the solid the ray test walks, kept while the drawing
  // stays the same.
  SolidFaceSet& FacesOf(std::int16_t solid, std::int32_t limit);
  std::unique_ptr<SolidFaceSet> m_faces;
  std::uint64_t m_solidEpoch = 0;  // moved by every solid id the object writes
  std::unique_ptr<SolidHost> m_ownHost;
  struct LineIndex;
  std::unique_ptr<LineIndex> m_lines;
  // What one Boolean run keeps: the faces of B, the boxes of planes.
  struct RunCache {
    std::int16_t solidB = 0;
    std::int32_t scanned = 0;
    std::vector<std::int32_t> facesOfB;
    std::unordered_map<std::int32_t, std::array<double, 6>> planeBoxes;
    // The cells of a grid row of B (to the next row): each box, its point
    // count, and the box of them all.
    struct RowCells {
      std::array<double, 6> all;
      std::vector<std::array<double, 6>> boxes;
      std::vector<std::int32_t> counts;
    };
    std::unordered_map<std::int32_t, RowCells> rowCells;
    std::unordered_map<std::int32_t, std::array<double, 6>> gridBoxes;
  };
  RunCache m_run;
  const RunCache::RowCells& RowCellBoxes(std::int32_t row, int perRow);
  const std::array<double, 6>& GridBox(std::int32_t header, std::int32_t last, int perRow);

 public:
  // The scale at which the ray test sees the drawing's points (10 while a
  // solid is measured).
  double m_rayScale = 1.0;
};
