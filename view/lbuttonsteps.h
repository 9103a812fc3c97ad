#pragma once
// The rules of the mouse buttons that need no view: which step a click
// takes for each command, the Ortho Line choice of axis, and when a button
// release counts as a drag.

#include <cstdint>

#include "core/records.h"

class CHALVView;

// The step a left click takes once its point is chosen.
enum class ClickStep : std::uint8_t {
  kNone,           // the view takes the focus; nothing is entered
  kGeneric,        // the point is entered; the command completes with its points
  kOrthoLine,      // the point is moved along one axis, then as kGeneric
  kSelection,      // 10000, 10001: a selection pick or a box corner
  kCurve,          // 10026
  kRotation,       // 10171-10177
  kViewDrag,       // Set View, New Slide Template, Walk-Through
  kEnterOnly,      // 10426
  kTracePoints,    // 10427
  kSketch,         // 10604
  kAutoTracePick,  // 10707
};
ClickStep ClickStepOf(std::uint16_t commandId);

// The point moved onto the axis through last along which it moved most:
// y when |dy| beats both others, else z when |dz| does, else x (ties to x).
PointRecord OrthoLinePoint(const PointRecord& last, const PointRecord& point);

// Whether press and release (client positions) make a drag: below 3 pixels
// on both axes never; otherwise 3 on both, or, while a point was entered
// within the last moments (recentPoint), 51 on either.
// A box needs its size on both axes (one without height holds nothing); a
// move (kMove, the handle drags of the selection) is one on either axis, so
// that a selection pulled straight up moves instead of waiting for a click.
enum class DragKind { kBox, kMove };
bool IsButtonDrag(int pressX, int pressY, int releaseX, int releaseY, bool recentPoint,
                  DragKind kind = DragKind::kBox);

// The commands whose button release completes what the press began (the
// press-drag-release group), and among them the handle commands of the
// selection that do so whatever their entered count.
bool IsPressDragReleaseCommand(std::uint16_t commandId);
bool IsHandleDragCommand(std::uint16_t commandId);

// One kind of pending snap: its one-shot and move ids and its routine (1
// when it found something). A routine that is not built yet is null and
// finds nothing; a two-click snap picks its line on the first click.
using SnapRoutine = int (*)(CHALVView* view, PointRecord& point);
struct PendingSnapKind {
  std::uint16_t oneShotId;
  std::uint16_t moveId;
  SnapRoutine routine;
  bool twoClicks;
};
// The kind of a pending snap id (one-shot or move), or null.
const PendingSnapKind* FindPendingSnap(std::uint16_t id);
