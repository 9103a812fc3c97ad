#pragma once
// A drawing with one of each kind the drawers print, for the printing
// tests: lines, a polyline, an arc, a curve, a text and a hatch.

#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"

namespace testsupport {

inline void AddOneOfEachPrintedKind(CHALVDoc& doc) {
  std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
  auto at = [&b](int i, double x, double y) { b[static_cast<std::size_t>(i)] = PointRecord{x, y, 0.0, 0.0, 0}; };
  at(0, 0, 0), at(1, 200, 100);
  doc.AddEntity(kEntVector, b.data(), 2, std::string(), 0);
  for (int k = 0; k < 6; ++k) at(k, 20.0 * k, (k & 1) ? 40.0 : 0.0);
  doc.AddEntity(kEntVector, b.data(), 6, std::string(), 0);
  at(0, 100, 50), at(1, 150, 50), at(2, 100, 100);
  doc.AddEntity(kEntCircleArc, b.data(), 3, std::string(), 0);
  at(0, 0, 100), at(1, 50, 150), at(2, 100, 100), at(3, 150, 150);
  doc.AddEntity(kEntCurve, b.data(), 4, std::string(), 0);
  at(0, 10, 60), at(1, 80, 60), at(2, 80, 75), at(3, 10, 75);
  doc.AddEntity(kEntText3D, b.data(), 4, "Room", 0);
  at(0, 150, 0), at(1, 200, 0), at(2, 200, 40), at(3, 150, 40), at(4, 150, 0);
  doc.AddEntity(kEntHatch, b.data(), 5, "ANSI31", 0);
}

}  // namespace testsupport
