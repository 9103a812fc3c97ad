#pragma once
// The document's walks over all its entities that put a drawing on a device
// (the screen pass, the pass without the selection, the printing pass) and
// the hit test of the current selection. The walks and the hit test are
// members of CHALVDoc (declared in document/halvdoc.h, built in
// document/drawall.cpp); this header holds their flags, filters and
// results.
//
// Screen pass: doc.DrawAllEntities(dc, view, clipBox or null, drawFlags,
// typeFilter or null). clipBox is four doubles in view coordinates
// (minimum x, minimum y, maximum x, maximum y); an entity whose projected
// extents lie wholly outside it is skipped without being expanded.

#include <cstdint>

#include "core/records.h"

// ---- Draw flags of DrawAllEntities ---------------------------------------------
// The low bits are also the break conditions handed to PollUserBreak.
enum DrawPassFlag : int {
  kDrawBreakOnEsc = 0x01,         // also shows the "To stop redraw" prompt
  kDrawSetBreakFlag = 0x02,       // a break also sets the main frame's break flag
  kDrawBreakOnLeftButton = 0x04,
  kDrawForward = 0x20,            // first to last; clears the pending stop; no prompt
  kDrawBreakOnMouseMove = 0x40,
  kDrawNoPrompt = 0x80,
};

// ---- Type filter ----------------------------------------------------------------
// Byte 0 holds these flags; the following bytes up to a NUL are type codes.
enum DrawTypeFilterFlag : std::uint8_t {
  kFilterOwnColours = 0x01,    // selected entities keep their own colour
  kFilterAllBlack = 0x02,      // own colours, and every entity drawn black
  kFilterSelectedOnly = 0x04,
  kFilterListedTypes = 0x08,   // only the listed types
  kFilterUnlistedTypes = 0x10, // all but the listed types (when 0x08 is clear)
};

// Bit 0 of CHALVDoc::m_nClipOption: draw every entity without the clip test.
inline constexpr std::int32_t kClipOptionDrawAll = 0x01;

// Prompt shown in the status bar during an interruptible screen pass.
inline constexpr int kStrStopRedrawPrompt = 64069;  // "To stop redraw: press Esc"

// ---- Hit test of the selection ------------------------------------------------
// Results of CHALVDoc::PickSelectionHandle.
enum SelectionHitKind : int {
  kHitNothing = 0,
  kHitFirstHandle = 1,   // within 5 pixels of the first handle point
  kHitInnerVertex = 2,   // of the single selected line-like entity
  kHitInnerSegment = 3,
  kHitEndVertex = 4,
  kHitEndSegment = 5,
  kHitEntityPoint = 6,   // a point of a selected entity (or grid row)
  kHitBoxFirst = 7,      // 7..14: the 8-point box of a text or bitmap
  kHitBoxLast = 14,
};

// Key flags of the mouse message handed to CHALVDoc::HitTestSelection.
enum HitKeyFlag : int {
  kHitKeyLeftButton = 0x01,
  kHitKeyShift = 0x04,
  kHitKeyCtrl = 0x08,
};

// Direct-manipulation commands HitTestSelection names.
enum DirectEditCommand : std::uint16_t {
  kCmdCopySelectionDrag = 10341,
  kCmdMoveSelectionDrag = 10342,
  kCmdResizeObject = 10382,
  kCmdMovePoints = 10388,
  kCmdAddPoint = 10501,
  kCmdExtendLine = 10502,
  kCmdCutLine = 10503,
  kCmdRemovePoint = 10504,
};

// Pixels within which the cursor hits the first handle point, a vertex, and
// the line-like entity's outline.
inline constexpr double kHandleHitPixels = 5.0;
inline constexpr double kVertexHitPixels = 3.0;
// With this many selected entities or more, the point test walks the marks
// instead of the selection list.
inline constexpr int kSelectionListWalkLimit = 200;

#pragma pack(push, 1)
// The running direct edit: the picked entity, the point or handle index (or
// drag state) and eight point slots (slot 0 the picked or drag start point).
struct DragEditBlock {
  std::int32_t entity;
  std::int32_t index;
  PointRecord slot[8];
};
// The frame a move or copy drag places: extents minimum and maximum, the
// handle count (0 to 3, -1 after Escape) and the handle points. In the drag
// box the minimum is (0, 0, 0) and the handles are relative to the extents
// minimum.
struct DragBoxBlock {
  PointRecord minimum;
  PointRecord maximum;
  std::int32_t handleCount;
  PointRecord handles[3];
};
#pragma pack(pop)

static_assert(sizeof(DragEditBlock) == 8 + 8 * 33);
static_assert(sizeof(DragBoxBlock) == 169);
