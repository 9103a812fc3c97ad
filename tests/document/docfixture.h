#pragma once
// Shared helpers of the document tests: an application with known settings
// and a point buffer of the size AddEntity expects.

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"

namespace doctest {

inline PointRecord Pt(double x, double y, double z = 0.0, double w = 0.0, std::uint8_t flag = 0) {
  return PointRecord{x, y, z, w, flag};
}

inline bool Same(const PointRecord& a, const PointRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }
inline bool Same(const EntityRecord& a, const EntityRecord& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// A buffer of 5000 points holding the given defining points.
struct Points {
  Points(std::initializer_list<PointRecord> pts) : buffer(PointWorkBuffer::kCapacity) {
    for (const PointRecord& p : pts) buffer[count++] = p;
  }
  explicit Points(std::int32_t n) : buffer(PointWorkBuffer::kCapacity), count(n) {}
  PointRecord* data() { return buffer.data(); }
  std::vector<PointRecord> buffer;
  std::int32_t count = 0;
};

inline int Add(CHALVDoc& doc, unsigned type, Points pts, const std::string& text = {}) {
  return doc.AddEntity(type, pts.data(), pts.count, text, 0);
}

// One buffer for the many lines some tests add.
inline int AddLine(CHALVDoc& doc, double x0, double y0, double x1, double y1) {
  static thread_local Points buffer(0);
  buffer.buffer[0] = Pt(x0, y0);
  buffer.buffer[1] = Pt(x1, y1);
  return doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0);
}

// An application whose current settings differ from every default, with a
// known text font, so that AddEntity's copies can be told apart.
class AppWithSettings {
 public:
  AppWithSettings() {
    CHALVApp& a = app.app;
    a.m_crCurrentColor = 0x02123456;
    a.m_fLineBold = 3.0f;
    a.m_fLineScale = 24.0f;
    a.m_byLineType = 5;
    a.m_defaultFont.faceName = "Arial";
    a.m_defaultFont.weight = 700;
    a.m_defaultFont.italic = 0;
    a.m_defaultFont.charSet = 0;
    a.m_defaultFont.pitchAndFamily = 34;
  }
  testsupport::ScopedApp app;
};

// The suffix of the font set by AppWithSettings.
inline const std::string kArialSuffix = std::string("\x14") + "7000000034Arial";

}  // namespace doctest
