#pragma once
// A drawing with one of each kind the drawers print, for the printing
// tests: lines, a polyline, an arc, a curve, a text and a hatch of
// 45-degree lines.

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/hatchpatterns.h"
#include "support/tempdir.h"

namespace testsupport {

// The hatch's pattern as the program's pattern file has it: one family of
// lines at 45 degrees, 3 units apart. Without it in the frame's tables the
// hatch is drawn as a solid fill.
inline constexpr char kPrintedHatchPattern[] = "LINES45";
inline void LoadPrintedHatchPattern(PatternTables& tables, const TempDir& dir) {
  tables.LoadHatchFile(dir.Write("HVHATCH.SYS", "LINES45\n1,0\n45, 0,0, 0,3\n"));
}

inline constexpr char kPrintedText[] = "Room";
inline std::string PrintedTextFontPart() { return FormatFontSuffix(400, 0, 0, 34, "Liberation Sans"); }

// `withHatch` false leaves the hatch out (it lies inside the others' extents).
inline void AddOneOfEachPrintedKind(CHALVDoc& doc, bool withHatch = true) {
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
  // A 3-D text as the text command stores it: its box base start, base
  // end, top start, top end, and its string with the font part joined on.
  at(0, 10, 60), at(1, 80, 60), at(2, 10, 75), at(3, 80, 75);
  doc.AddEntity(kEntText3D, b.data(), 4, std::string(kPrintedText) + PrintedTextFontPart(), 0);
  if (!withHatch) return;
  // A hatch as stored: the boundary closed on its first point, then the
  // angle point one unit along the hatch angle (0 degrees); its line scale
  // is the hatch scale (else the line-type scale would space its lines).
  at(0, 150, 0), at(1, 200, 0), at(2, 200, 40), at(3, 150, 40), at(4, 150, 0), at(5, 151, 0);
  doc.AddEntity(kEntHatch, b.data(), 6, kPrintedHatchPattern, 0);
  doc.SetEntityLineScale(doc.GetEntityCount() - 1, 1.0);
}

}  // namespace testsupport
