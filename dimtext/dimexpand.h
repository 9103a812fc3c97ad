#pragma once
// The expanded geometry of stored dimensions for the callers outside the
// dimension builder: extents, picks and the pick index.
#include <string>

#include "core/records.h"

class CHALVDoc;

// A dimension entity's type code read as its kind letter.
enum DimKindType : int {
  kDimAngularType = 'J',           // 74
  kDimLinearType = 'K',            // 75
  kDimRadialType = 'L',            // 76 diameter and radius
  kDimArcType = 'M',               // 77
  kDimRadiusProgressiveType = 'N', // 78
  kDimProgressiveType = 'O',       // 79
  kDimChamferType = 'P',           // 80
  kDimCoordinateType = 'Q',        // 81
};

// The fewest defining points a stored dimension of the type has (0 for a
// type that is no dimension); one with fewer is not expanded.
int DimensionLeastPoints(unsigned type);

// Records an expanded list may hold beyond the stored points.
inline constexpr int kDimExpansionRoom = 64;

// The expanded list of a dimension entity (type 74 to 81, its stored text
// with the font part; the drawing's unit scale) written over points, which
// hold its count defining points and have room for kDimExpansionRoom more;
// the list's length. Other types give count with the points unchanged.
int ExpandDimensionEntity(const CHALVDoc* doc, unsigned type, const std::string& text, PointRecord* points,
                          int count);
