#pragma once
// Screen furniture that is not made of entities: the display grid of a
// drawing and the program's own cursor forms, plus the placement of a
// running command's option dialog as a strip over the top of the frame.
// Everything draws through the device context; the grid segments and the
// 3-D axis cursor go through DrawPolyline, so they are clipped to the
// drawers' clip box and mirrored into the back buffer like entities.

#include <cstdint>
#include <span>

#include "core/records.h"
#include "platform/draw/dc.h"

class CHALVDoc;
class CHALVView;
class CMainFrame;
namespace platform {
class Dialog;
}

// Low byte of the grid flags word: the grid plane.
enum GridPlane : int {
  kGridPlaneXY = 1,
  kGridPlaneZY = 2,
  kGridPlaneXZ = 3,
  kGridPlaneNone = 4,
};
// Flags-word bit: draw in copy mode instead of not-exclusive-or.
inline constexpr int kGridCopyMode = 0x400;

// 2-D screen grid styles.
enum GridStyle2D : int {
  kGridSolidLines = 0,
  kGridBorderLines = 1,
  kGridDots = 2,
};

// Running commands that change what the cursor routines do.
inline constexpr std::uint16_t kCmdCopyImage = 10131;
inline constexpr std::uint16_t kCmdJoinEndpoints = 10195;
inline constexpr std::uint16_t kCmdStretch = 10196;
inline constexpr std::uint16_t kCmdSaveImageFile = 10208;
inline constexpr std::uint16_t kCmdLoadImageFile = 10209;
inline constexpr std::uint16_t kCmdSectionBoxFirst = 10295;
inline constexpr std::uint16_t kCmdSectionBoxLast = 10297;
inline constexpr std::uint16_t kCmdDigitizerTracing = 10507;

// One view and the device context of its window.
struct GridViewTarget {
  CHALVView* view = nullptr;
  platform::DeviceContext* dc = nullptr;
};

// Mode 0: the document's grid as it is (not-exclusive-or, so a second call
// erases); 1: in copy mode; -1: in copy mode in the paper colour, erasing a
// grid drawn before. Draws into each view's context and its back buffer.
void DrawGridInViews(CHALVDoc* document, int mode, std::span<const GridViewTarget> views);
// The same over every view the document lists, each into its window and its
// back buffer (CHALVView::DrawGridInView).
void DrawGridInAllViews(CHALVDoc* document, int mode);

// The grid of the view's document into one context. clipBox, when given, is
// minimum x, minimum y, maximum x, maximum y in device units.
void DrawDisplayGrid(int gridFlags, platform::DeviceContext* dc, CHALVView* view, const double* clipBox);

// The pen colour that shows `wanted` when drawn with kR2NotXorPen on paper
// of colour `paper`: per byte ~(paper ^ wanted), palette-relative.
platform::ColorRef CursorPenColor(platform::ColorRef wanted, platform::ColorRef paper);

// Document state that suppresses every cursor form (the document does not
// carry these switches yet, so the caller passes them).
struct CursorConditions {
  bool feedbackShown = true;     // the document's cursor feedback is on
  bool openingRecentFile = false;  // a file of the recent-file list is opening
};

// The cursor forms, drawn with the caller's raster mode (the views use
// not-exclusive-or, so drawing twice erases).
void DrawCrossCursorInView(platform::DeviceContext* dc, CHALVView* view, PointRecord world,
                           const CursorConditions& conditions = {});
void DrawDiagonalCursorInView(platform::DeviceContext* dc, CHALVView* view, PointRecord world,
                              const CursorConditions& conditions = {});
void DrawAxisCursorInView(platform::DeviceContext* dc, CHALVView* view, PointRecord world,
                          const CursorConditions& conditions = {});
// A small plus mark with the pen and raster mode already selected.
void DrawPointCross(platform::DeviceContext* dc, CHALVView* view, PointRecord world);

// Where the option dialog goes: the reference window's client rectangle in
// screen coordinates; a bar's window size when a bar is shown (null when
// none); the dialog's own height. The result is left, top, width, height.
struct DialogPlacement {
  int left = 0;
  int top = 0;
  int width = 0;
  int height = 0;
};
DialogPlacement ComputeCommandDialogPlacement(const platform::IntRect& referenceClient,
                                              const platform::IntRect* barWindow, int dialogHeight);
// Positions the active document's option dialog (no-op while the program
// has no dialog windows).
void PlaceCommandDialog();
// Lays a strip dialog across the top of the frame's drawing area.
void PlaceStripDialog(const CMainFrame& frame, platform::Dialog& window);
