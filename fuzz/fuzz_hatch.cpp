// The hatch pattern file (HVHATCH.SYS). Whatever the file holds, the tables
// keep to their limits: every pattern's lines lie in the line table, dash
// counts fit their slots, and every pattern is found again by its name.

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string>

#include "frame/hatchpatterns.h"
#include "fuzzsupport.h"

namespace {

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  const std::string path = fuzz.dir.Write("HVHATCH.SYS", std::span(data, size));
  PatternTables tables;
  if (tables.LoadHatchFile(path) != HatchLoadResult::kLoaded) return 0;
  FUZZ_CHECK(tables.HasHatchTables());
  const int count = tables.HatchPatternCount();
  FUZZ_CHECK(count >= 0 && count <= kMaxFileHatchPatterns);

  int linesUsed = 0;
  for (int i = 0; i < count; ++i) {
    HatchPatternRecord pattern{};
    FUZZ_CHECK(tables.GetHatchPattern(i, pattern));
    FUZZ_CHECK(std::memchr(pattern.name, 0, sizeof pattern.name) != nullptr);
    FUZZ_CHECK(pattern.lineCount >= 0 && pattern.firstLine >= 0);
    FUZZ_CHECK(pattern.firstLine + pattern.lineCount <= kHatchLineSlots);
    linesUsed += pattern.lineCount;
    for (int l = 0; l < pattern.lineCount; ++l) {
      HatchLineRecord line{};
      FUZZ_CHECK(tables.GetHatchLine(pattern.firstLine + l, line));
      FUZZ_CHECK(line.dashCount >= 0 && line.dashCount <= kHatchDashSlots);
    }
    const std::string name = tables.GetHatchPatternName(i);
    FUZZ_CHECK(name.size() <= kHatchNameChars + 1);
    if (!name.empty()) {
      const int found = tables.FindHatchPattern(name);
      FUZZ_CHECK(found >= 0 && found <= i);
      FUZZ_CHECK(EqualNoCase(tables.GetHatchPatternName(found), name));
    }
  }
  FUZZ_CHECK(linesUsed <= kHatchLineSlots);
  // The system styles follow the file's patterns.
  FUZZ_CHECK(tables.GetHatchPatternName(count) == "WIN_SOLID");
  return 0;
}
