/*
 * Computes a placed picture's rectangle from one or two points in view coordinates, can correct
 * the second point to the picture's proportions, and maps filter indexes to save types.
 */
#include "core/imageplacement.h"

#include <algorithm>
#include <cmath>

namespace core {

std::array<ViewXY, 4> ImageCorners(ViewXY first, ViewXY second, int pointCount, int width, int height) {
  double xMin = first.x, xMax = first.x + width, yMax = first.y, yMin = first.y - height;
  if (pointCount >= 2) {
    xMin = std::min(first.x, second.x);
    yMin = std::min(first.y, second.y);
    xMax = xMin + std::fabs(second.x - first.x);
    yMax = yMin + std::fabs(second.y - first.y);
  }
  return {{{xMin, yMax}, {xMax, yMax}, {xMax, yMin}, {xMin, yMin}}};
}

int ImagePointCount(ViewXY first, ViewXY second, int pointCount) {
  if (pointCount < 2) return std::max(pointCount, 0);
  // A side under 0.01 would leave a flat rectangle, so the pair counts as one point.
  return std::fabs(second.x - first.x) < 0.01 || std::fabs(second.y - first.y) < 0.01 ? 1 : 2;
}

ViewXY KeepImageRatio(ViewXY first, ViewXY second, int width, int height) {
  if (width == 0 || height == 0) return second;
  double w = width, h = height;
  if (second.x < first.x) w = -w;
  if (second.y < first.y) h = -h;
  const double sx = std::fabs(second.x - first.x) / std::fabs(w);
  const double sy = std::fabs(second.y - first.y) / std::fabs(h);
  // A 200 by 100 picture dragged from (0, 0) to (100, 100) has scales 0.5 and 1; the smaller wins
  // and second.y becomes 50.
  if (sx > sy) second.x = first.x + w * sy;
  else second.y = first.y + h * sx;
  return second;
}

ImageSaveType ImageSaveTypeOfFilter(int filterIndex) {
  if (filterIndex < 0 || filterIndex >= static_cast<int>(kImageSaveTypes.size())) return kImageSaveTypes[0];
  return kImageSaveTypes[static_cast<std::size_t>(filterIndex)];
}

}  // namespace core
