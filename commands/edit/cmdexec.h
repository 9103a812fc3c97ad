#pragma once
// CHALVCmdExec: the executor of the immediate edit commands. The dispatch
// makes one on the stack for a single command, calls one method and
// destroys it; the methods work on the document's entities and keep its
// handle points in step. It owns nothing.

#include <cstdint>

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
  // the hit toggles. While the selection filter is on nothing is taken: the
  // filter's tests are not built.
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

  // ---- Selection by box (cmdexec_box.cpp) -----------------------------------
  // Selection by box (10158, 10418): window (flag 8 clear) or crossing,
  // added (flag 4) or afresh; the projected form with "2DSelect" on.
  void SelectInBox(PointRecord* corners, std::int32_t count, std::int32_t flags);
  // With "PointSelect" on: marks the defining points of the selected
  // entities inside the box (w 1.0), clearing the others without flag 4.
  void PointSelectInBox(PointRecord* corners, std::int32_t count, std::int32_t flags);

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

  // Recording a command into the open command file needs the recorder's
  // file format, which the command recorder does not have yet: there is no
  // RecordCommand until it does.

 private:
  // After an undo or redo: the selection list from the marks, no handle
  // points without a selection, one at the centre of the selection's
  // extents when it has none.
  void FollowSelection();

  CHALVDoc* m_pDocument;
  CHALVDoc::SelectionHandles& m_handles;
};
