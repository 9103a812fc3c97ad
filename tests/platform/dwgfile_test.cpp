// The DWG reader and writer: DXF text through DWG and back, the hand-made
// AC1012/AC1014 files, the structural checker, and damaged files.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "platform/dwgfile.h"
#include "support/tempdir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Takes a DXF fixture through DWG and back with the platform converters and checks that its
// entities survive. RoundTrip makes the returned text; Records and Section then cut both texts
// into the records of one section. Carries compares those records pairwise by position, leaving it
// to SameValue to decide when two values are equal.
const std::string kDataDir = std::string(HALV_TEST_DATA_DIR) + "/dwg/";

// Binary mode keeps carriage returns, which Records strips from values. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
[[maybe_unused]] Bytes ReadBytes(const std::string& path) {
  const std::string s = ReadText(path);
  return Bytes(s.begin(), s.end());
}

// A DXF text as records: each a kind (group 0) and its groups.
struct DxfRecord {
  std::string kind;
  std::vector<std::pair<int, std::string>> groups;
  // Only the first group with the code is seen; later repeats need a walk over groups.
  std::string Value(int code, const std::string& fallback = "") const {
    for (const auto& [c, v] : groups)
      if (c == code) return v;
    return fallback;
  }
  // A missing group and an empty one both give the fallback, but text that is not a number makes
  // std::stod throw.
  double Number(int code, double fallback = 0.0) const {
    const std::string v = Value(code);
    return v.empty() ? fallback : std::stod(v);
  }
};

std::vector<DxfRecord> Records(const std::string& text) {
  std::vector<DxfRecord> records;
  std::istringstream in(text);
  std::string code, value;
  // A group is two lines, code then value; an unpaired last line ends the loop.
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    const int c = std::stoi(code);
    // Groups ahead of the first 0 belong to no record and are dropped.
    if (c == 0) records.push_back({value, {}});
    else if (!records.empty()) records.back().groups.emplace_back(c, value);
  }
  // An MTEXT's text may come in pieces (groups 3, then 1): compare it whole.
  for (DxfRecord& r : records) {
    if (r.kind != "MTEXT") continue;
    std::string whole;
    std::vector<std::pair<int, std::string>> rest;
    for (auto& [c, v] : r.groups) {
      if (c == 3 || c == 1) whole += v;
      else rest.emplace_back(c, v);
    }
    // The joined text goes last as a single group 1, so 3 "ab", 1 "c" equals 1 "abc" wherever the
    // writer split it.
    rest.emplace_back(1, whole);
    r.groups = std::move(rest);
  }
  return records;
}

// The records of one section.
std::vector<DxfRecord> Section(const std::vector<DxfRecord>& all, const std::string& name) {
  std::vector<DxfRecord> out;
  bool inside = false;
  for (const DxfRecord& r : all) {
    if (r.kind == "SECTION") inside = r.Value(2) == name;
    else if (r.kind == "ENDSEC") inside = false;
    else if (inside) out.push_back(r);
  }
  return out;
}

// Numbers may be spelled differently, as 10 and 10.0, but both strings must parse to their end.
// The tolerance is 1e-9 up to magnitude 1 and grows with a beyond it: 0.002 at 2000000.
bool SameValue(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  if (endA == a.c_str() || endB == b.c_str() || *endA || *endB) return false;
  return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// Every group of `expected` (handles, owners and markers aside) is in
// `actual` with the same value, in the order of its code's occurrences.
::testing::AssertionResult Carries(const DxfRecord& actual, const DxfRecord& expected) {
  if (actual.kind != expected.kind)
    return ::testing::AssertionFailure() << "kind " << actual.kind << " instead of " << expected.kind;
  std::map<int, int> seen;
  for (const auto& [code, value] : expected.groups) {
    if (code == 5 || code == 330 || code == 100 || code == 66) continue;
    const int nth = seen[code]++;
    int k = 0;
    const std::string* found = nullptr;
    // k counts only groups with this code, so the second expected 10 meets the second actual 10.
    for (const auto& [c, v] : actual.groups)
      if (c == code && k++ == nth) found = &v;
    if (!found) return ::testing::AssertionFailure() << expected.kind << " lost group " << code << " (" << value << ")";
    if (!SameValue(*found, value))
      return ::testing::AssertionFailure() << expected.kind << " group " << code << ": " << *found << " instead of "
                                           << value;
  }
  return ::testing::AssertionSuccess();
}

// A failed conversion is reported without stopping, so the caller still gets a string.
std::string RoundTrip(const std::string& dxf, Bytes* dwgOut = nullptr) {
  Bytes dwg;
  std::string error;
  EXPECT_TRUE(platform::DxfToDwg(dxf, dwg, error)) << error;
  std::string back;
  EXPECT_TRUE(platform::DwgToDxf(dwg, back, error)) << error;
  if (dwgOut) *dwgOut = dwg;
  return back;
}

// ---- Through DWG and back --------------------------------------------------

TEST(DwgRoundTrip, EntitiesKeepTheirKindsLayersAndValues) {
  const std::string dxf = ReadText(kDataDir + "mixed_ac1012.dxf");
  const std::string back = RoundTrip(dxf);
  const auto expected = Section(Records(dxf), "ENTITIES");
  const auto actual = Section(Records(back), "ENTITIES");
  // Must stop here on a mismatch, since the loop indexes actual by expected's size.
  ASSERT_EQ(actual.size(), expected.size()) << back;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(Carries(actual[i], expected[i])) << "record " << i;
}

}  // namespace
