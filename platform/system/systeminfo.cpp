// System facts from uname, /proc and statvfs.
#include "platform/system/systeminfo.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

namespace platform {

namespace {

// A file that cannot be opened gives an empty text. Streaming to the end needs no size beforehand;
// /proc files report 0.
std::string ReadWholeFile(const char* path) {
  std::ifstream in(path);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The views point into text, so the caller's buffer must outlive them. A final line break adds no
// empty line.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    out.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::vector<std::string> Fields(std::string_view line) {
  std::vector<std::string> out;
  std::istringstream in{std::string(line)};
  for (std::string field; in >> field;) out.push_back(field);
  return out;
}

// Mount points are written with blanks, tabs, newlines and backslashes as
// octal escapes.
std::string UnescapeMountField(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three characters must follow the backslash. They are read in base 8: 040 is 32, a blank, so
    // /media/My\040Disk becomes /media/My Disk. Anything else is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size()) {
      const std::string digits = field.substr(i + 1, 3);
      if (digits.size() == 3 && std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '7'; })) {
        out += static_cast<char>(std::strtol(digits.c_str(), nullptr, 8));
        i += 3;
        continue;
      }
    }
    out += field[i];
  }
  return out;
}

}  // namespace

// Takes the second field of a line such as "MemTotal: 16384 kB", here 16384. Members of facts
// whose line does not occur are left as they were.
void ParseMemInfo(std::string_view text, SystemFacts& facts) {
  for (std::string_view line : Lines(text)) {
    const std::vector<std::string> f = Fields(line);
    if (f.size() < 2) continue;
    const std::uint64_t value = std::strtoull(f[1].c_str(), nullptr, 10);
    if (f[0] == "MemTotal:") facts.totalMemoryKb = value;
    if (f[0] == "MemAvailable:") facts.availableMemoryKb = value;
    if (f[0] == "SwapTotal:") facts.totalSwapKb = value;
    if (f[0] == "SwapFree:") facts.freeSwapKb = value;
  }
}

std::vector<std::string> ParseDeviceMounts(std::string_view text) {
  std::vector<std::string> out;
  for (std::string_view line : Lines(text)) {
    const std::vector<std::string> f = Fields(line);
    // A file system on a device names the device by its path.
    if (f.size() < 3 || f[0].empty() || f[0][0] != '/') continue;
    const std::string point = UnescapeMountField(f[1]);
    if (std::find(out.begin(), out.end(), point) == out.end()) out.push_back(point);
  }
  return out;
}

std::vector<std::string> ParseLoadedLibraries(std::string_view text) {
  // A library is usually mapped in several pieces, one line each; the set folds them into one name
  // and sorts.
  std::set<std::string> names;
  for (std::string_view line : Lines(text)) {
    // The columns ahead of the path hold no slash, so the first one starts the path. Lines without
    // one, such as the heap, are passed over.
    const std::size_t slash = line.find('/');
    if (slash == std::string_view::npos) continue;
    const std::string_view path = line.substr(slash);
    const std::string_view name = path.substr(path.rfind('/') + 1);
    if (name.find(".so") == std::string_view::npos) continue;
    names.insert(std::string(name));
  }
  return {names.begin(), names.end()};
}

std::vector<std::string> LoadedLibraries() { return ParseLoadedLibraries(ReadWholeFile("/proc/self/maps")); }

SystemFacts ReadSystemFacts() {
  SystemFacts facts;
  utsname names{};
  if (uname(&names) == 0) {
    facts.systemName = names.sysname;
    facts.kernelRelease = names.release;
    facts.machine = names.machine;
  }
  ParseMemInfo(ReadWholeFile("/proc/meminfo"), facts);
  const char* temp = std::getenv("TMPDIR");
  // An empty TMPDIR counts as unset. Final slashes are then stripped, /var/tmp// to /var/tmp, but
  // a lone / stays.
  facts.tempFolder = temp && *temp ? temp : "/tmp";
  while (facts.tempFolder.size() > 1 && facts.tempFolder.back() == '/') facts.tempFolder.pop_back();
  for (const std::string& point : ParseDeviceMounts(ReadWholeFile("/proc/self/mounts"))) {
    struct statvfs space {};
    // A mount that cannot be queried is left out rather than listed with 0 bytes free.
    if (statvfs(point.c_str(), &space) != 0) continue;
    // Blocks times block size, widened first so the product is formed in 64 bits: 1000 blocks of
    // 4096 give 4096000 bytes.
    facts.mounts.push_back({point, static_cast<std::uint64_t>(space.f_bavail) * space.f_frsize});
  }
  return facts;
}

}  // namespace platform
