#pragma once
// Where a raster image goes: the rectangle of a bitmap entity from the
// placing points in view coordinates, the correction that keeps the
// picture's proportions, and the image save dialog's types by filter.

#include <array>
#include <cstdint>
#include <string_view>

namespace core {

struct ViewXY {
  double x = 0;
  double y = 0;
};

// The four corners, in the entity's order (x min, y max), (x max, y max),
// (x max, y min), (x min, y min): with one point, the point is the corner of
// smallest x and largest y and the picture takes one view unit a pixel;
// with two, the rectangle they span in any order.
std::array<ViewXY, 4> ImageCorners(ViewXY first, ViewXY second, int pointCount, int width, int height);

// One point instead of two when the second is within 0.01 of the first in
// view x or y.
int ImagePointCount(ViewXY first, ViewXY second, int pointCount);

// Moves the second point so that the rectangle has the picture's
// proportions: the side that would stretch more is shortened.
ViewXY KeepImageRatio(ViewXY first, ViewXY second, int width, int height);

// The image save dialog's types: filter (0-based), the string of its
// filter text, the imaging format code and the extension.
struct ImageSaveType {
  unsigned filterString;
  int formatCode;
  std::string_view extension;
};
inline constexpr std::array<ImageSaveType, 8> kImageSaveTypes{{{60101, 6, "bmp"},
                                                               {60102, 10, "jpg"},
                                                               {60103, 4, "tga"},
                                                               {60105, 3, "tif"},
                                                               {60106, 1, "pcx"},
                                                               {60114, 56, "pct"},
                                                               {60119, 76, "psd"},
                                                               {60116, 15, "wmf"}}};
// The type of a 0-based filter index; bmp for any other index.
ImageSaveType ImageSaveTypeOfFilter(int filterIndex);

}  // namespace core
