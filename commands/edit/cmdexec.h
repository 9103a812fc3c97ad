#pragma once
// CHALVCmdExec: the executor of the immediate edit commands. The dispatch
// makes one on the stack for a single command, calls one method and
// destroys it; the methods work on the document's entities and keep its
// handle points in step. It owns nothing.

#include <cstdint>
#include <vector>

#include "core/plane.h"
#include "document/halvdoc.h"

class CHALVCmdExec {
 public:
  explicit CHALVCmdExec(CHALVDoc* document);
  CHALVCmdExec(const CHALVCmdExec&) = delete;
  CHALVCmdExec& operator=(const CHALVCmdExec&) = delete;

  // Undoes the most recent step (Undo, 57643, with fillRedo 1); with
  // fillRedo 0 the redo store is not filled: the roll-back of a failed
  // command. The selection list is rebuilt and the handle points follow
  // the selection.
  void Undo(int fillRedo);
  // Redoes the most recently undone step (Redo, 57644).
  void Redo();

  // Selection by pick (10157, 10417 and the template pick of Same As):
  // the entity nearest the running command's first entered point in the
  // document's active view, on an editable layer, with its group or solid
  // (every member editable) or its whole grid. Without flag 4 the
  // selection starts afresh (and is cleared when nothing is hit); with it
  // the hit toggles. While the selection filter is on only what it passes
  // is taken. With "2DSelect" on the entered point moves onto the entity.
  void SelectMatchingEntities(std::int32_t flags);
  // Selects (select 1) or deselects one entity with everything that
  // belongs with it; markBits -1 gives 0 for a free entity, 0x10 for a
  // member. The selection list is rebuilt unless noRebuild.
  void SelectEntity(std::int32_t entity, int select, int markBits, int noRebuild);

  // ---- Parallel copies (cmdexec_parallel.cpp) -------------------------------
  // The parallel of the entity picked with points[0] (kept as the running
  // command's item, so a preview picks once) through points[1] (byDistance
  // 0) or at the parallel distance on points[1]'s side (1). type goes in as
  // the command and comes back as the result's entity type: 16 a
  // concentric circle or arc definition, 31 a plane's outline, else 1 the
  // offset polyline of the (expanded) points. 1 with the result in points
  // and count, 0 when there is none.
  int ComputeParallel(std::uint16_t& type, PointRecord* points, std::int32_t& count, int byDistance);
  // One vertex of an offset polyline from four points (a vertex, the next,
  // the one after it, a point on the side of the copy): the joint of the
  // offsets of the two segments, or the first segment's offset end when the
  // second has no length or runs parallel. Returns 1.
  int OffsetVertex(const PointRecord* four, PointRecord& out, int byDistance);

  // ---- Selection transforms (cmdexec_transform.cpp) ------------------------
  // Selection Move (10169 from points[0] to points[1]) and the moves to a
  // new location (10170, 10342): one point or one handle point translates
  // from the first handle point, more map the handle frame onto the points.
  int MoveSelection(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // Selection Scale (10192) and Zoom (10193) about the given pivot
  // (useGivenPivot 1) or the first handle point.
  int ScaleSelection(std::uint16_t commandId, PointRecord* pivot, int useGivenPivot);

  // The mapping of the three-point transform: offsets from the source
  // origin scaled per axis, one coordinate negated by the mirror axis,
  // turned into the source frame's plane, turned in that plane, turned out
  // of the target frame's plane and added to the target origin.
  struct MappingParameters {
    PointRecord sourceOrigin{};
    PointRecord targetOrigin{};
    double factor[3] = {1.0, 1.0, 1.0};
    int mirrorAxis = -1;  // -1 none, 0 x, 1 y, 2 z
    PlaneRotation sourcePlane{1.0, 0.0, 1.0, 0.0};
    PlaneRotation targetPlane{1.0, 0.0, 1.0, 0.0};
    double sinTurn = 0.0;
    double cosTurn = 1.0;
    // Texts are mirrored like other entities instead of kept readable.
    bool mirrorText = false;
    // A buffer of kCurveBufferPoints records the arc checks expand into;
    // without one arcs are mapped point by point only.
    PointRecord* scratch = nullptr;
  };
  // Moves the selection and its handle points by to - from; in animation
  // mode only the animation matrix and one key step. 1, or 0 without a
  // work block.
  int TranslateSelection(const PointRecord& from, const PointRecord& to);
  // Maps the handle frame onto the target points (1 to 3) with the
  // command's factors: 10192 the three Selection Scale factors, 10193 the
  // Selection Zoom factor, others the ratio of the frames' first sides.
  // Symbols are exploded first where the factor needs it; circles under a
  // non-uniform factor become ellipses. 1, or 0 without a work block or
  // when an ellipse cannot be added.
  int TransformSelection(std::uint16_t commandId, const PointRecord* target, std::int32_t targetCount);
  // Maps the points of the entity (its defining points; -1 a bare point
  // list) and repairs what the mapping turns inside out: the direction of
  // arcs and elliptical arcs, the ends of text arcs, the corner order of
  // texts (unless texts are mirrored). count is left as it is. Returns 1.
  int TransformEntity(std::int32_t entity, PointRecord* points, std::int32_t& count, const MappingParameters& mapping);
  // The mapping up to the in-plane turn (no target plane or origin yet).
  static void MapPoints(PointRecord* points, std::int32_t count, const MappingParameters& mapping);
  // ConvertCircleToEllipse's answers besides the new entity's index.
  static constexpr std::int32_t kNoEllipseForm = -1;    // degenerate: the circle stays
  static constexpr std::int32_t kEllipseAddFailed = -2;  // no block or the add was refused
  // Adds the ellipse (full circle, type 2) or elliptical arc (type 7) that
  // draws as the circle or arc, with the circle's attributes and marks; the
  // circle itself is left as it is.
  std::int32_t ConvertCircleToEllipse(std::int32_t entity);

  // ---- Animation mode (cmdexec_animate.cpp) --------------------------------
  // One key step of the selection by the current animation matrix: every
  // selected entity that can move takes it into its entity matrix, the
  // handle points follow, the selection is drawn. 1, or 0 when the matrix
  // list cannot grow. The arguments are not used.
  int RecordAnimationStep(std::uint16_t commandId, const PointRecord* points, std::int32_t count);
  // Scales (rotate 0, factor about the pivot) or turns (rotate 1, angle
  // about the axis pivotOrAxis[0] -> pivotOrAxis[1] through the first
  // handle point) every selected entity that can move by its entity
  // matrix. 1, or 0 when the matrix list cannot grow.
  int AnimateScaleOrRotate(const PointRecord* pivotOrAxis, double factorOrAngle, int rotate);

  // ---- Selection by box (cmdexec_box.cpp) -----------------------------------
  // Selection by box (10158, 10418): window (flag 8 clear) or crossing,
  // added (flag 4) or afresh; the projected form with "2DSelect" on.
  void SelectInBox(PointRecord* corners, std::int32_t count, std::int32_t flags);
  // With "PointSelect" on: marks the defining points of the selected
  // entities inside the box (w 1.0), clearing the others without flag 4.
  void PointSelectInBox(PointRecord* corners, std::int32_t count, std::int32_t flags);
  // The projected form of the box: the rectangle of the two corners as the
  // view shows them, window (whole outline inside) or crossing (flag 8).
  void SelectInViewBox(CHALVView& view, PointRecord* corners, std::int32_t count, std::int32_t flags);
  // 3-D extents of the count entities after first (a grid header's rows),
  // from +1e30 and -1e30 (so nothing reads as an empty box).
  void GetRunExtents(std::int32_t first, std::int32_t count, PointRecord& min, PointRecord& max);
  // 3-D extents of every member of the group (or solid) from first on,
  // from +1e50 and -1e50; with mark each member gets the working mark 0x10.
  void GetGroupExtents(std::int32_t first, std::int32_t group, PointRecord& min, PointRecord& max, int mark);
  void GetSolidExtents(std::int32_t first, std::int32_t solid, PointRecord& min, PointRecord& max, int mark);
  // The same in the view's coordinates (x and y; z 0): outlines projected.
  // work has room for PointWorkBuffer::kCapacity records.
  void GetGroupViewExtents(CHALVView& view, std::int32_t first, std::int32_t group, PointRecord& min,
                           PointRecord& max, int mark, PointRecord* work);
  void GetSolidViewExtents(CHALVView& view, std::int32_t first, std::int32_t solid, PointRecord& min,
                           PointRecord& max, int mark, PointRecord* work);
  void GetEntityViewExtents(CHALVView& view, std::int32_t entity, PointRecord& min, PointRecord& max,
                            PointRecord* work);
  void GetRunViewExtents(CHALVView& view, std::int32_t first, std::int32_t count, PointRecord& min,
                         PointRecord& max, PointRecord* work);
  // The entity's outline as the active view draws it, in world points (room
  // for PointWorkBuffer::kCapacity): texts and bitmaps their box, curved
  // types expanded, a grid header its rows, a dimension the pieces its
  // builder makes. The number of parts (0 without points); partSizes, when
  // given, gets each part's point count.
  int GetEntityOutline(std::int32_t entity, PointRecord* points, std::int32_t& count,
                       std::vector<std::int32_t>* partSizes = nullptr);
  // Whether the entity's projected outline touches the view rectangle
  // (left, bottom, right, top): a point strictly inside or a segment across
  // an edge. work has room for PointWorkBuffer::kCapacity records.
  bool EntityCrossesBox(CHALVView& view, std::int32_t entity, const double* rect, PointRecord* work);

  // ---- Erase and select all (cmdexec_erase.cpp) -----------------------------
  // Erase (10111): deletes the selected entities.
  void EraseSelection();
  // Erase Last (10371): the last entity, or its whole solid.
  void EraseLast();
  // Select All (10133): every entity on a visible layer the filter passes.
  void SelectByLayerFlags();

  // ---- The clipboard (cmdexec_clipboard.cpp) --------------------------------
  // Copy (57634): puts the selection on the clipboard, as the native
  // drawing stream in the private format and as a PNG picture, in one put;
  // the writer switches and the running command are the copy's only while
  // it writes. 1 when the clipboard holds the selection or nothing was
  // selected; 0 when the stream or the put failed (the clipboard then keeps
  // what it held).
  int CopyToClipboard();

  // ---- Rotate and slant (cmdexec_rotate.cpp, cmdexec_slant.cpp) ----
  // The rotate modes (the Rotate box's Rotation Axis choice).
  enum RotateMode : int {
    kRotateAboutX = 0,
    kRotateAboutY = 1,
    kRotateAboutZ = 2,
    kRotateAbout2Points = 3,
    kRotateAboutLine = 4,
    kRotateOnPlane = 5,
  };
  // Selection Rotate (10171 to 10177): turns the selection and its handle
  // points by the rotation angle about the axis of the application's rotate
  // mode (not of the id). 1 on success; 0 when a pick finds nothing, the
  // picked segment has no length, no plane is found or no work block.
  int RotateSelection(PointRecord* points, std::int32_t count);
  // Turns the points in place about pivot in the plane of mode (0 about X
  // from +Y toward -Z, 1 about Y from +X toward +Z, others about Z from +X
  // toward +Y).
  static void RotatePoints(PointRecord* points, std::int32_t count, const PointRecord& pivot, double sine,
                           double cosine, int mode);
  // Turns one entity (its defining points, the arc repair, a texture's
  // direction) and writes it back with new extents: in plane when one is
  // given (rotated into it, turned about its Z, rotated back), else by
  // mode. 0 when memory fails.
  int RotateEntity(std::int32_t entity, const PointRecord& pivot, double sine, double cosine,
                   const PlaneRotation* plane, int mode);
  // The axis of one rotate, as the command and its drag preview both take
  // it: from the mode, the axis points (About 2-Points: two; About a Line
  // and On a Plane: the pick point, On a Plane a pivot after it), the
  // rotate-about-handle setting and the first handle point.
  struct RotationAxis {
    // The point the turn is about.
    PointRecord pivot{};
    // The axis's unit direction (+X, +Y or +Z for the modes 0 to 2).
    PointRecord direction{};
    // Modes 3 to 5: the plane at right angles to the axis, its Z the axis.
    PlaneRotation plane{1.0, 0.0, 1.0, 0.0};
    bool inPlane = false;
    // The entity picked for the axis (-1 none).
    std::int32_t entity = -1;
  };
  enum RotationAxisResult : int {
    kNoRotationAxis = 0,     // nothing picked, no plane, no work block
    kRotationAxisFound = 1,
    kRotationAxisTooShort = 2,  // the axis or normal is no longer than 1e-5
  };
  RotationAxisResult FindRotationAxis(int mode, const PointRecord* points, std::int32_t count, bool animated,
                                      RotationAxis& out);
  // Slant (10607): shears the selection and its handle points so that
  // points[0] goes to points[1] while the first handle point stays. 1, or 0
  // with fewer than 2 points, an axis choice none of the four or points
  // that define no shear (nothing changed then).
  int SlantSelection(PointRecord* points, std::int32_t count);
  // The shear of one slant, worked out once from the slant axis (0 X, 1 Y,
  // 2 Z, 3 free at angleDegrees in the plane through the reference, base
  // and direction points), applied to any number of points.
  struct SlantShear {
    int axis = 0;
    PointRecord reference{};
    // The shift per unit of distance from the reference line.
    double ratio = 0.0;
    // Free: the plane of the three points and the in-plane angle (radians).
    PlaneRotation plane{1.0, 0.0, 1.0, 0.0};
    double angle = 0.0;
  };
  // 1 with the shear that takes base to direction while reference stays;
  // 0 when the axis is none of the four, the free points give no plane or
  // base lies level with reference (within 0.0001).
  static int PrepareSlantShear(int axis, double angleDegrees, const PointRecord& reference, const PointRecord& base,
                               const PointRecord& direction, SlantShear& out);
  static void ApplySlantShear(const SlantShear& shear, PointRecord* points, std::int32_t count);

  // ---- end of rotate ----

  // ---- Duplicate, mirror, join, stretch and align (cmdexec_duplicate.cpp, cmdexec_join.cpp) ----
  // (declarations of the dupmirror work go here)

  // ---- end of dupmirror ----

  // ---- Settings, groups, explode, measuring (cmdexec_settings.cpp, cmdexec_groups.cpp, cmdexec_measure.cpp) ----
  // (declarations of the settings work go here)

  // ---- end of settings ----

  // ---- Line edits and line point edits (cmdexec_lineedit.cpp, cmdexec_pointedit.cpp) ----
  // (declarations of the lines work go here)

  // ---- end of lines ----

  // ---- Move points, hammer and resize (cmdexec_movepoints.cpp) ----
  // (declarations of the points work go here)

  // ---- end of points ----

  // Recording a command into the open command file needs the recorder's
  // file format, which the command recorder does not have yet: there is no
  // RecordCommand until it does.

 private:
  // After an undo or redo: the selection list from the marks, no handle
  // points without a selection, one at the centre of the selection's
  // extents when it has none.
  void FollowSelection();
  // One handle point at the centre of the selected entities' extents.
  void SetHandleAtSelectionCentre();

  CHALVDoc* m_pDocument;
  CHALVDoc::SelectionHandles& m_handles;
  // The part sizes of the outline being tested (kept across the entities
  // of one box pass).
  std::vector<std::int32_t> m_outlineParts;
};

// Whether the segment (x1, y1)-(x2, y2) touches the rectangle (left, bottom,
// right, top): an end inside, or the line meeting an edge between the ends.
bool SegmentCrossesRect(const double* segment, const double* rect);
