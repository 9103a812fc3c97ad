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
  // (declarations of the rotate work go here)

  // ---- end of rotate ----

  // ---- Duplicate, mirror, join, stretch and align (cmdexec_duplicate.cpp, cmdexec_join.cpp) ----
  // (declarations of the dupmirror work go here)

  // ---- end of dupmirror ----

  // ---- Settings, groups, explode, measuring (cmdexec_settings.cpp, cmdexec_groups.cpp, cmdexec_measure.cpp) ----
  // Apply settings (cmdexec_settings.cpp). 12500 to 12507 act on the
  // selected entities of the active drawing window's document (this
  // executor's own without one) in table order, each of the kinds its
  // setting belongs to: 12500 the fill switch, 12501 the line thickness,
  // 12502 the line type (line-like kinds, with the fill switch), 12503 the
  // colour and 12507 the layer (every kind; the layer change draws
  // nothing), 12504 the material (planes and grid headers), 12505 the arrow
  // head size, 12506 the text height (texts and attributes).
  void ApplyFillToSelection();
  void ApplyThicknessToSelection();
  void ApplyLineTypeToSelection();
  void ApplyColorToSelection();
  void ApplyMaterialToSelection();
  void ApplyArrowSizeToSelection();
  void ApplyTextSettingsToSelection();
  void ApplyLayerToSelection();
  // 10464: the whole current line style onto the selected line-like
  // entities of this executor's document. 1, or 0 when nothing is selected.
  int ApplyLineStyleToSelection();
  // The document 12500 to 12507 work on.
  static CHALVDoc& ApplyTargetDocument(CHALVDoc& own);
  // Take settings (10338, 10339, 10450 to 10455, 10458, 10465, 10475,
  // 10490, 10491): the entity picked at points[0] in the active view gives
  // its attribute to the current settings. 1 when it ran; 0 when nothing
  // was picked or a dimension case picked no dimension.
  int TakeAttributesFromEntity(PointRecord* points, std::int32_t count, std::uint16_t commandId);

  // Groups, solids, explode, text conversion, VRML anchors
  // (cmdexec_groups.cpp).
  // One new group id for every selected entity (a grid header's rows
  // too); the id, or -1 when nothing is selected.
  int DefineGroup();
  // The same with a new solid id, named "Solid %d".
  void DefineSolid();
  // Frees the group (solid) of every selected entity: each member, selected
  // or not, loses it. The selection is cleared.
  void ExplodeGroup();
  void ExplodeSolid();
  // 10153 Selection Explode and 10152 Vector Convert: the selected entities
  // of the command's kinds are replaced by their simple pieces, which
  // become the selection.
  void ExplodeSelection(std::uint16_t commandId);
  // Turns the selected texts in their own plane (3) into 2-D texts (13)
  // and back; work has room for 4 points.
  void ConvertText(PointRecord* work);
  // Asks for an anchor's address and description; on OK groups the
  // selection and records the anchor. The group id (-1 with nothing
  // selected) when confirmed, 0 when cancelled.
  int DefineVrmlAnchor();

  // Measuring (cmdexec_measure.cpp). Each keeps its values in the
  // document's last measurement and shows them; 1, or 0 with the
  // command-failure message set.
  // 10318: the shortest distance between the lines picked at points[0]
  // and points[1].
  int ShowLineDistance(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // 10518: the distance and direction angles from points[0] to points[1].
  int ShowAngleAndDistance(PointRecord* points, std::int32_t count);
  // 10519: the angle between the lines picked at points[0] and points[1].
  int ShowAngleBetweenLines(PointRecord* points, std::int32_t count);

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
