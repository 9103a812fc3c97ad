// The settings file: HALV97.INI as the program loads it at start-up, and
// the sectioned settings file underneath. A value written must read back,
// and writing or removing it leaves every other value as it was.
//
// Sections and keys match without regard to case: "[Units]" and "[UNITS]"
// name one section (the first of them in the file), so values are compared
// by the names as the reader folds them.

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "fuzzsupport.h"
#include "platform/system/profile.h"

namespace {

using Values = std::map<std::pair<std::string, std::string>, std::string>;

// A name as the reader compares it (ASCII letters only are folded).
std::string Folded(std::string_view name) {
  std::string out(name);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Every value the file's sections and keys lead to, as the readers see it,
// by folded names.
Values AllValues(const std::string& path) {
  const platform::ProfileFile file(path);
  Values values;
  for (const std::string& section : file.ReadSections())
    for (const std::string& key : file.ReadKeys(section))
      values[{Folded(section), Folded(key)}] = file.ReadString(section, key, "\x01missing");
  return values;
}

constexpr const char* kProbeKey = "FuzzProbeKey";
constexpr const char* kProbeValue = "value of the probe";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzsupport::FuzzApp& fuzz = fuzzsupport::Application();
  const std::string& path = fuzz.app.GetSettingsFilePath(kMainSettingsFile);
  fuzz.dir.Write("HALV97.INI", std::span(data, size));
  FUZZ_CHECK(fuzzsupport::ReadWholeFile(path).size() == size);

  fuzz.app.LoadSettings();

  const Values before = AllValues(path);
  // The probe goes into the file's first section (a new one when it has none).
  const std::vector<std::string> sections = platform::ProfileReadSections(path);
  const std::string section = sections.empty() ? std::string("Fuzz Probe") : sections.front();
  const std::string previous = platform::ProfileReadString(section, kProbeKey, "\x01missing", path);
  if (previous != "\x01missing") return 0;  // the file holds the probe key itself

  FUZZ_CHECK(platform::ProfileWriteString(section, kProbeKey, kProbeValue, path));
  FUZZ_CHECK(platform::ProfileReadString(section, kProbeKey, "", path) == kProbeValue);
  Values written = AllValues(path);
  written.erase({Folded(section), Folded(kProbeKey)});
  FUZZ_CHECK(written == before);

  FUZZ_CHECK(platform::ProfileWriteString(section, kProbeKey, std::nullopt, path));
  FUZZ_CHECK(platform::ProfileReadString(section, kProbeKey, "\x01missing", path) == "\x01missing");
  FUZZ_CHECK(AllValues(path) == before);
  return 0;
}
