#pragma once
// Arrowheads (arrow entities and the arrows of dimensions) and point marks.
// Both drawers have an explode mode: called with a null device context they
// add the lines and circles of the shape to the view's document as ordinary
// entities instead of drawing them.

#include "core/records.h"
#include "view/draw/drawcontext.h"

namespace platform {
class DeviceContext;
}
class CHALVView;

// Arrowhead styles (the arrow entity's line-type byte).
enum ArrowStyle : int {
  kArrowNone = 0,
  kArrowOpen = 1,            // barb, tip, barb
  kArrowTick = 2,            // a tick turned 45 degrees through the tip
  kArrowDot = 3,             // filled circle of radius size / 4
  kArrowFilled = 4,          // filled triangle
  kArrowSlenderFilled = 5,   // filled slender triangle
  kArrowShaftOnly = 6,
  kArrowCircle = 7,          // circle outline of radius size / 4
  kArrowOutline = 8,         // closed triangle
  kArrowSlenderOutline = 9,  // closed slender triangle
  kArrowWideOpen = 10,       // open, 60 degrees in all
  kArrowWideFilled = 11,     // filled, 60 degrees in all
  kArrowWideOutline = 12,    // closed, 60 degrees in all
};

// Point-mark styles: every style draws a cross.
enum PointMarkStyle : int {
  kMarkCross = 1,
  kMarkCrossSquare = 2,
  kMarkCrossCircle = 3,
  kMarkCrossSquareCircle = 4,
};

// Steps per half-turn of the dot head and of the circles.
inline constexpr int kArrowDotSteps = 18;
inline constexpr int kArrowCircleSteps = 12;
// Heads smaller than this (drawing units) are not drawn.
inline constexpr double kMinArrowHeadSize = 0.01;

// An arrow's points: the shaft (two or more) and two points whose distance
// is the head's size. 0 when count < 4, else DrawArrowHead's result. The
// points are the caller's work buffer (5000 records): the shaft's drawing
// and the head use it.
int DrawArrow(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count,
              int style);
// The same in the program's context (dimensions, the explode walker).
int DrawArrow(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int style);

// Draws (or adds) the shaft points[0 .. shaftCount) and a head of the style
// and size at its last point, pointing along its last segment. 0 when the
// shaft has fewer than 2 points or no plane can be found for the head,
// else 1. In explode mode the filled heads become their outline twins and
// everything added gets the solid line type.
int DrawArrowHead(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                  int shaftCount, int style, double size);

// A point mark's points: the marked point, then two points whose distance is
// the mark's size (drawing units). The mark is built upright in view space.
// 0 when count < 3, else 1. The caller's buffer (room for 5 points) is
// overwritten.
int DrawPointMark(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                  int count, int style);
// The same in the program's context (the explode walker).
int DrawPointMark(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int style);
