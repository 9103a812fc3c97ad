#pragma once
// Image entities (type 90): raster pictures placed by their corner points.
// The entity's text is the picture's file name; the picture itself lives in
// the document's picture cache. Two points are opposite corners of a box
// upright on the screen; with four points the first three span two edges of
// the box (first to second, second to third), which is drawn upright on the
// screen as wide and as high, in world length, as those two edges.

#include <string_view>

#include "core/records.h"
#include "view/draw/drawcontext.h"
#include "platform/draw/dc.h"

class CHALVView;

// Device coordinates of an image are kept within this range.
inline constexpr int kImageCoordinateLimit = 15000;

// With more than three points, replaces points[1] by the corner opposite
// points[0] of a box upright on the screen, the box's width the world
// length of the first edge and its height that of the second. Returns the
// number of points of the two-point form (2), or `count` when it is already
// in that form.
int ToTwoPointImageForm(const CHALVView& view, PointRecord* points, int count);

// The screen rectangle of an image in two-point form: left and top the
// smaller projected x and y (clamped to the coordinate limit), width and
// height the differences (at most the limit).
platform::IntRect ImageDestinationRect(const CHALVView& view, const PointRecord* points);

// Paints the cached picture named `fileName` into the box of the points
// (record.pointCount of them, at least two) and, while the view's back
// buffer is being filled, into the back buffer. The caller's points are not
// changed. Nothing is drawn for a picture that is not cached, an empty box
// or a box outside the visible area. Returns 1 when the picture was painted,
// else 0.
int DrawImageEntity(platform::DeviceContext* dc, CHALVView* view, const PointRecord* points,
                    const EntityRecord& record, std::string_view fileName);

// Fills the image's box with the paper colour (and in the back-buffer target
// of EntityDrawState) and redraws the entities under it, leaving out entity
// `entityIndex` (-1: none left out). With more than three points the points
// are turned into the two-point form in place. Returns 1 when something was
// erased, else 0.
int EraseImageEntity(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, PointRecord* points,
                     int count, int entityIndex);
