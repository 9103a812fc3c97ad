#pragma once
// What the DXF group reader makes of an entity's groups, two ways: read
// group by group with every value converted, as a walk reads them, and
// passed over as the open passes over an entity it only checks. Both must
// come to the same verdict for any bytes: the same failure with its line,
// or the same next entity and paper-space flag.
#include <string>
#include <string_view>
#include <utility>

#include "platform/dwg/dxfgroups.h"

namespace testsupport {

struct DxfVerdict {
  std::string failure;  // the reader's message, empty when the groups hold
  long nextLine = 0;    // the line of the group 0 after the first
  std::string nextKind; // and its text
  bool paper = false;   // a group 67 of 1 stood between them

  bool operator==(const DxfVerdict&) const = default;
  static DxfVerdict Failed(std::string failure) {
    DxfVerdict v;
    v.failure = std::move(failure);
    return v;
  }
};

inline std::string Describe(const DxfVerdict& v) {
  return v.failure.empty() ? "next entity " + v.nextKind + " at line " + std::to_string(v.nextLine) + (v.paper ? ", paper" : "")
                           : v.failure;
}

// bytes start with a group 0 (the entity's), read by the full read in both
// ways; the verdict is about the groups after it up to the next group 0.
inline DxfVerdict ReadEntityGroups(std::string_view bytes) {
  DxfVerdict verdict;
  try {
    platform::DxfGroupReader reader(bytes, platform::DxfForm::kAscii);
    platform::DxfGroup g;
    reader.Require(g);
    for (;;) {
      reader.Require(g);
      if (g.code == 0) break;
      if (g.code == 67 && g.integer == 1) verdict.paper = true;
    }
    verdict.nextLine = g.line;
    verdict.nextKind = std::string(g.text);
  } catch (const platform::DxfFormatError& e) {
    verdict = DxfVerdict::Failed(e.what());
  }
  return verdict;
}

inline DxfVerdict PassEntityGroups(std::string_view bytes) {
  DxfVerdict verdict;
  try {
    platform::DxfGroupReader reader(bytes, platform::DxfForm::kAscii);
    platform::DxfGroup g;
    reader.Require(g);
    verdict.paper = reader.SkipToGroupZero();
    reader.Require(g);
    if (g.code != 0) return DxfVerdict::Failed("the pass stopped at group " + std::to_string(g.code));
    verdict.nextLine = g.line;
    verdict.nextKind = std::string(g.text);
  } catch (const platform::DxfFormatError& e) {
    verdict = DxfVerdict::Failed(e.what());
  }
  return verdict;
}

}  // namespace testsupport
