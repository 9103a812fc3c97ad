#pragma once
// CHALVCmdExec: the executor of the immediate edit commands. The dispatch
// makes one on the stack for a single command, calls one method and
// destroys it; the methods work on the document's entities and keep its
// handle points in step. It owns nothing.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/plane.h"
#include "document/halvdoc.h"

class CHALVView;

// What Units asks the user: the distance the measured one stands for,
// shown and answered in distance; true with OK. The program's Drawing Unit
// dialog unless a test puts its own in (an empty one puts it back).
using DrawingUnitAsker = std::function<bool(double& distance)>;
void SetDrawingUnitAsker(DrawingUnitAsker asker);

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
  // parallels: the completion of Parallel (10328, byDistance 0) and
  // Parallel by Distance (10460, 1): the copy ComputeParallel gives, added
  // as an entity of the type it reports. 1, or 0 when there is no copy or
  // the store refuses it (the completion then drops what was added).
  int ParallelLine(std::uint16_t commandId, PointRecord* points, std::int32_t count, int byDistance);
  // The source of a parallel or offset copy: the running command's item 0
  // when it holds one, else the line, curve, Bezier, circle, arc, ellipse,
  // elliptical arc or plane picked at pick (then remembered as item 0). 1
  // with the entity, the pick moved onto it and its segment; 0 when nothing
  // was picked.
  struct ParallelSource {
    std::int32_t entity = -1;
    PointRecord point{};
    std::int32_t segment = 0;
  };
  static int PickParallelSource(CHALVDoc& doc, CHALVView& view, const PointRecord& pick, ParallelSource& out);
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
  // The drawing's animation stored as a template (10640), or a stored
  // template applied to it (10641). The name is the command's text from
  // automation, else the template name dialog's (Cancel: 1, nothing done).
  // 1 done; 0 for a name the drawing cannot store or holds no template of,
  // or a template that does not read (the animation is then empty).
  int SaveAnimationTemplate();
  int ApplyAnimationTemplate();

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


  // ---- Duplicate, mirror, join, stretch and align (cmdexec_duplicate.cpp, cmdexec_join.cpp) ----
  // Duplicate and mirror (cmdexec_duplicate.cpp). The completion of the
  // copying commands: 10194 Selection Mirror, 10167 Selection Duplicate
  // (points[0] to points[1]), 10168 and 10341 (one point or one handle
  // point copies from the first handle point, more map the handle frame).
  // 1, or 0 when a copy could not be made.
  int Mirror(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // Adds a copy of every selected entity moved by to - from; the sources
  // stay selected, the copies get groups and solids of their own. 1, or 0
  // without a work block or when an add fails.
  int DuplicateSelection(const PointRecord& from, const PointRecord& to);
  // Adds mirrored (10194) or frame-mapped copies of the selection; 10194
  // without the keep-source setting removes the sources. 1, or 0 without
  // a work block, when an add fails, or (custom mirror) when the entered
  // points give no plane or no axis (then nothing has changed).
  int MirrorSelection(std::uint16_t commandId, PointRecord* target, std::int32_t count);
  // The 2-D mirror about the line through two points as a 4x4 row-major
  // matrix: 1, or 0 when the points are closer than 1e-5.
  static int BuildAxisMirrorMatrix(const PointRecord* two, double* matrix);
  // The mapping of the handle frame onto the target points (1 to 3) with
  // the ratio of the frames' first sides as factor, no mirror axis; shared
  // by TransformSelection and the copies.
  MappingParameters HandleFrameMapping(const PointRecord* target, std::int32_t targetCount) const;

  // Join, stretch and align (cmdexec_join.cpp). Join Endpoints (10195):
  // the line ends inside the section of points[0] and points[1] meet at
  // their mean; 1, or 0 when no end was inside or a copy failed. Stretch
  // (10196): the points inside the section move by points[3] - points[2];
  // 1, or 0 when a copy failed. Both copy what they change into the undo
  // store themselves; a 0 leaves the drawing and the stores as they were.
  int JoinEndpoints(PointRecord* points, std::int32_t count);
  int Stretch(PointRecord* points, std::int32_t count);
  // Align Drawing (10729): points[0] goes to points[1]; with four points
  // also points[2] to points[3] by a scale and a turn about points[1].
  // 1; 0 (nothing changed) when four points give the reference pair no
  // length.
  int AlignDrawing(PointRecord* points, std::int32_t count);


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

  // ---- Copy Image, Hidden Edge, Units (cmdexec_copyimage.cpp, cmdexec_hiddenedge.cpp, cmdexec_units.cpp) ----
  // Copy Image (10131): the active view's painted image, or with two points
  // the rectangle they span in it, put on the clipboard as PNG and BMP. An
  // empty rectangle, a missing view or frame copies nothing. 1 when an
  // image was put on the clipboard, else 0.
  int CopyImageToClipboard(PointRecord* points, std::int32_t count);
  // Hidden Edge (10656): toggles the hidden mark of the plane edge or grid
  // cell edge at points[0] on every plane and grid found there (a set flag
  // bit hides the edge). 1, or 0 with message 607 when neither was found.
  int MarkHiddenEdge(PointRecord* points, std::int32_t count);
  // Units (10137): the distance between points[0] and points[1] is said to
  // be the value the command text gives, or the user answers; the drawing
  // unit becomes that distance over the value. A zero distance or a value
  // that is not positive keeps the old unit, with message 64338 (result 0).
  int SetDrawingUnits(PointRecord* points, std::int32_t count);

  // ---- The options sheet and the bars after it (cmdexec_options.cpp) ----------------
  // Options (10300): the options sheet on the page the frame's
  // LastOptionsPage names (nothing for the New Material request while the
  // sheet has no Material page), the display grid taken out of the views
  // while it runs and drawn again after, the temporary entities (mark 0x40)
  // added meanwhile deleted with the drawing's modified flag kept, and the
  // bars brought in line with the tool-tip and button settings. Works
  // without a drawing too (a null document).
  void ShowOptionsSheet();
  // The bars' tips follow the frame's ShowToolTips when it differs from
  // the value given (the one in force before).
  void RefreshAfterMacroSettings(bool toolTipsBefore);
  // The bars take the button size and colour the frame asks for, when they
  // differ from the ones in force.
  void RefreshBars();


  // ---- Line edits and line point edits (cmdexec_lineedit.cpp, cmdexec_pointedit.cpp) ----
  // Selection Ortho (10459): every selected polyline (line type not -1)
  // has each vertex straightened onto the axis of its largest step from the
  // vertex before, when the step lies within the ortho tolerance (+0.25
  // degrees) of that axis. 1, or 0 without a work block.
  int OrthoSelection();
  // Break Line (10477): every selected polyline of more than two points
  // becomes selected 2-point lines, one per step of non-zero length. 1, or
  // 0 when a piece could not be added.
  int BreakLines();
  // Line to Curve (fromType 1, toType 4) and Curve to Line (4, 1): the
  // selected entities of fromType take toType, their points kept. 1.
  int ConvertLineCurve(unsigned fromType, unsigned toType);
  // Smooth Line (10463): the selected polylines and curves (or, without a
  // selection, the one nearest the point) keep their ends and average their
  // inner points in groups of five, becoming curves; the point table is
  // closed up once. 1 when any was smoothed, else 0.
  int SmoothLine(PointRecord point);
  // Segment (10462): the line, curve, ellipse, Bezier or circle nearest
  // the point is replaced by the segment count's pieces of equal length.
  // Records its own undo. 1 when divided, else 0 with nothing changed.
  int SegmentLine(PointRecord point);

  // The point edits on the document's pick record (m_dragPick.edit):
  // Add Point (10501): a point inserted before the picked segment's end.
  // 1, or 0 (nothing changed) for a plane of a solid or a full entity.
  int AddPointToLine(std::uint16_t commandId, PointRecord* points, std::int32_t count);
  // Extend or shorten (10502 on the pick record, 10522 on a picked line
  // kept as the command's item): the chosen end moves to the foot of the
  // new point on the end segment's line, as the view shows it. With
  // preview nothing is stored and points[0..1] receive the moved end and
  // its neighbour. 1 done or previewed, 0 when no end can be moved.
  int ExtendLine(std::uint16_t commandId, PointRecord* points, std::int32_t count, int preview);
  // Cut (10503): the picked entity is cut in two at the pick's foot on the
  // picked segment. 1, or 0 with nothing changed.
  int CutLine();
  // Remove Point (10504): the picked point goes; below the kind's minimum
  // count the entity goes. 1, or 0 with nothing changed.
  int RemovePointFromLine();
  // Resize (10382): the picked text, attribute or image takes the four
  // corners the resize feedback gives for the dragged point. 1, or 0 when
  // nothing was picked.
  int ResizeSelection(PointRecord* points, std::int32_t count);
  // Copies the entity into the undo store as changed by the running step
  // (undo mark 1) and ages every other entity in the history. 1, or 0 when
  // the copy failed (nothing changed).
  int RecordEntityUndo(std::int32_t entity);


  // ---- Move points, hammer and resize (cmdexec_movepoints.cpp) ----
  // Point Move (10337) and the one-point form of Move Point(s) (10388):
  // every entity with a defining point at points[0] (within half a pixel of
  // the active view in x, y and z) moves that point to points[1]; 10388
  // takes only selected entities. A 2-D text (13) moves whole, a 3-D text
  // (3) is resized about the corner that stays, an ellipse or elliptical
  // arc is rebuilt from its moved definition, a hatch's closing point
  // follows its first point. The command copies what it changes into the
  // undo store itself; copiedEntities, when given, gets how many it copied
  // (0: nothing changed). 1, also when nothing lies at the point; 0 with
  // nothing changed without two points or an active view, when a copy
  // cannot be made, or when a dimension or text arc lies at the point (their
  // points have no move yet: the failure names it).
  int MovePoint(std::uint16_t commandId, PointRecord* points, std::int32_t count,
                std::int32_t* copiedEntities = nullptr);
  // The marked-point form of Move Point(s) (10388): every point with the
  // point-selection mark (bit 0 of its w) of every selected entity moves by
  // to - from, its w kept; 2-D texts, symbols, dimensions and bitmaps are
  // left alone, a grid header's rows are walked, ellipses are rebuilt. The
  // changed entities (a grid with all its rows) are copied into the undo
  // store first; copiedEntities as for MovePoint. 1, or 0 with nothing
  // changed when a copy cannot be made.
  int MovePointsOfSelection(const PointRecord& from, const PointRecord& to,
                            std::int32_t* copiedEntities = nullptr);
  // Hammer (10178): dents or stretches the grid at points[0] by points[1] -
  // points[0] within the option's radius, Rounded or Sharp profile, the
  // border rows and columns held unless the edges are free. The dispatch's
  // step holds the grid's copies. 1 when the grid was deformed or the points
  // coincide; 0 with nothing changed when no grid lies at the point, it has
  // a single row or column, or no work block was had.
  int Hammer(PointRecord* points, std::int32_t count);


  // ---- The command recorder (cmdexec_record.cpp) -----------------------------
  // Appends the block of one completed command to the open command file:
  // its name, then its colour, layer, line style, entered points and
  // command-specific lines, as the six recording options say. The caller
  // checks that recording is on and not paused. Nothing is written for a
  // command that is never recorded or has no name in the command INI files.
  void RecordCommand(std::FILE* file, std::int32_t commandId, std::int32_t flags);
  // The command-specific lines of a recorded command (commandId already in
  // its recorded form), into `out`.
  void RecordCommandParameters(std::string& out, std::uint16_t commandId, std::int32_t flags);
  // Macro Record (10362): the record dialog, then the file opened for
  // writing; null when cancelled or the file cannot be made (then the
  // failure is reported here).
  std::FILE* StartMacroRecord();

  // ---- Custom and named toolboxes (cmdexec_toolboxes.cpp) -------------------
  // Load Custom Toolbox (10405): 1 when done or cancelled, 0 on failure.
  int LoadCustomToolboxFile();
  // 10406: shows, hides or toggles the toolbox the command text names.
  int ShowNamedToolbox();
  // 10646: deletes the toolbox the command text names; 0 when none has it.
  int DeleteNamedToolbox();
  // Whether a hot toolbox has that name (ASCII case ignored).
  static bool HotToolboxNameExists(std::string_view name);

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
