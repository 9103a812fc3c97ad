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

#include "platform/dwg/dwgfile.h"
#include "support/tempdir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

const std::string kDataDir = std::string(HALV_TEST_DATA_DIR) + "/dwg/";

// Opened as binary so that line ends and bytes arrive as stored. A file that cannot be opened
// gives an empty text, which the tests then meet as a failed conversion.
std::string ReadText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}
Bytes ReadBytes(const std::string& path) {
  const std::string s = ReadText(path);
  return Bytes(s.begin(), s.end());
}

// A DXF text as records: each a kind (group 0) and its groups.
struct DxfRecord {
  // The value of group 0. The groups keep their file order and their repeats, since the points of
  // one entity may use the same code several times.
  std::string kind;
  std::vector<std::pair<int, std::string>> groups;
  // The first value of the code; later ones with the same code can be reached through `groups`
  // alone.
  std::string Value(int code, const std::string& fallback = "") const {
    for (const auto& [c, v] : groups)
      if (c == code) return v;
    return fallback;
  }
  // A missing or empty value gives the fallback, while text that does not start with a number
  // makes std::stod throw.
  double Number(int code, double fallback = 0.0) const {
    const std::string v = Value(code);
    return v.empty() ? fallback : std::stod(v);
  }
};

// Reads DXF as pairs of lines, a code and its value. Group 0 opens a new record and every other
// group joins the record opened last.
std::vector<DxfRecord> Records(const std::string& text) {
  std::vector<DxfRecord> records;
  std::istringstream in(text);
  std::string code, value;
  // Both lines have to be there, so a lone code at the end is dropped.
  while (std::getline(in, code) && std::getline(in, value)) {
    if (!value.empty() && value.back() == '\r') value.pop_back();
    // Blanks before the number and a carriage return after it do not disturb std::stoi, so only
    // the value line needs its line end stripped.
    const int c = std::stoi(code);
    if (c == 0) records.push_back({value, {}});
    else if (!records.empty()) records.back().groups.emplace_back(c, value);
  }
  // An MTEXT's text may come in pieces (groups 3, then 1): compare it whole.
  for (DxfRecord& r : records) {
    // Two writers may cut the same text at different places. The pieces are joined in file order
    // into a single group 1 at the end: 3 "ab", 3 "cd", 1 "e" becomes 1 "abcde", however it was
    // split.
    if (r.kind != "MTEXT") continue;
    std::string whole;
    std::vector<std::pair<int, std::string>> rest;
    for (auto& [c, v] : r.groups) {
      if (c == 3 || c == 1) whole += v;
      else rest.emplace_back(c, v);
    }
    rest.emplace_back(1, whole);
    r.groups = std::move(rest);
  }
  return records;
}

// The records of one section.
std::vector<DxfRecord> Section(const std::vector<DxfRecord>& all, const std::string& name) {
  // The SECTION and ENDSEC records themselves are left out, so an index into the result counts
  // contents only.
  std::vector<DxfRecord> out;
  bool inside = false;
  for (const DxfRecord& r : all) {
    if (r.kind == "SECTION") inside = r.Value(2) == name;
    else if (r.kind == "ENDSEC") inside = false;
    else if (inside) out.push_back(r);
  }
  return out;
}

// Equal as text, or both numbers throughout and close enough: "30" matches "30.0", but "12a" does
// not match "12".
bool SameValue(const std::string& a, const std::string& b) {
  if (a == b) return true;
  char* endA = nullptr;
  char* endB = nullptr;
  const double x = std::strtod(a.c_str(), &endA);
  const double y = std::strtod(b.c_str(), &endB);
  // An end pointer still at the start means no number was found; one short of the terminator means
  // other text follows it.
  if (endA == a.c_str() || endB == b.c_str() || *endA || *endB) return false;
  // The tolerance grows with the size of the number, from 1e-9 for values up to 1 to 1e-6 at 1000.
  return std::fabs(x - y) <= 1e-9 * std::max(1.0, std::fabs(x));
}

// Every group of `expected` (handles, owners and markers aside) is in
// `actual` with the same value, in the order of its code's occurrences.
::testing::AssertionResult Carries(const DxfRecord& actual, const DxfRecord& expected) {
  // The comparison goes one way: groups which `actual` has beyond the expected ones are accepted.
  // Tests can therefore list just the groups they care about, and defaults written out in full do
  // no harm.
  if (actual.kind != expected.kind)
    return ::testing::AssertionFailure() << "kind " << actual.kind << " instead of " << expected.kind;
  std::map<int, int> seen;
  for (const auto& [code, value] : expected.groups) {
    // Group 66 only says that further records follow, and these are compared as records of their
    // own.
    if (code == 5 || code == 330 || code == 100 || code == 66) continue;
    // Counts how often the code has come up in `expected`, so the third group 10 of a polyline is
    // compared with the third group 10 of the other one and not with its first.
    const int nth = seen[code]++;
    int k = 0;
    const std::string* found = nullptr;
    // k goes up only on groups with the right code, because && skips the second test for the
    // others.
    for (const auto& [c, v] : actual.groups)
      if (c == code && k++ == nth) found = &v;
    if (!found) return ::testing::AssertionFailure() << expected.kind << " lost group " << code << " (" << value << ")";
    if (!SameValue(*found, value))
      return ::testing::AssertionFailure() << expected.kind << " group " << code << ": " << *found << " instead of "
                                           << value;
  }
  return ::testing::AssertionSuccess();
}

// A failed conversion is reported here but does not end the test, so callers have to check sizes
// before they index. With dwgOut the DWG bytes in between are handed out as well, for the
// structural checker.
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
  // Counted first, as the loop takes both lists by the same index.
  ASSERT_EQ(actual.size(), expected.size()) << back;
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(Carries(actual[i], expected[i])) << "record " << i;
}

// Tables and blocks pass too: layers with colours (off as negative) and
// line types, text styles, a block's base point and contents.
TEST(DwgRoundTrip, TablesAndBlocksKeepTheirValues) {
  const std::string dxf = ReadText(kDataDir + "mixed_ac1012.dxf");
  const auto back = Records(RoundTrip(dxf));
  const auto original = Records(dxf);
  const auto tables = Section(back, "TABLES");
  for (const char* kind : {"LAYER", "LTYPE", "STYLE"}) {
    for (const DxfRecord& want : Section(original, "TABLES")) {
      // Entries are looked up by name, because their place in a table may change on the way.
      if (want.kind != kind || want.Value(2) == "BYBLOCK") continue;
      const DxfRecord* got = nullptr;
      for (const DxfRecord& r : tables)
        if (r.kind == kind && r.Value(2) == want.Value(2)) got = &r;
      // Ends the test here, since the next line reads through the pointer.
      ASSERT_NE(got, nullptr) << kind << " " << want.Value(2);
      EXPECT_TRUE(Carries(*got, want)) << kind << " " << want.Value(2);
    }
  }
  // The block "Door": BLOCK with its base point, a LINE, an ATTDEF, ENDBLK.
  const auto blocks = Section(back, "BLOCKS");
  std::vector<std::string> doorKinds;
  bool inDoor = false;
  for (const DxfRecord& r : blocks) {
    // Set anew at every BLOCK, so the stretch runs from Door's own BLOCK to the next one and takes
    // in its ENDBLK.
    if (r.kind == "BLOCK") inDoor = r.Value(2) == "Door";
    if (inDoor) doorKinds.push_back(r.kind);
    if (r.kind == "BLOCK" && inDoor) {
      EXPECT_EQ(r.Number(10), 1.0);
      EXPECT_EQ(r.Number(20), 2.0);
      // The flag for a block that holds attribute definitions, in keeping with the ATTDEF among
      // its contents.
      EXPECT_EQ(r.Value(70), "2");
    }
  }
  EXPECT_EQ(doorKinds, (std::vector<std::string>{"BLOCK", "LINE", "ATTDEF", "ENDBLK"}));
  // Both space blocks are there, as the DXF reader expects.
  int spaces = 0;
  for (const DxfRecord& r : blocks)
    if (r.kind == "BLOCK" && (r.Value(2) == "*Model_Space" || r.Value(2) == "*Paper_Space")) ++spaces;
  // Exactly two: a space block written twice would be caught as well as a missing one.
  EXPECT_EQ(spaces, 2);
}

TEST(DwgRoundTrip, TheTextCarriesReleaseAndSections) {
  const auto back = Records(RoundTrip(ReadText(kDataDir + "mixed_ac1012.dxf")));
  std::vector<std::string> sections;
  for (const DxfRecord& r : back)
    if (r.kind == "SECTION") sections.push_back(r.Value(2));
  EXPECT_EQ(sections, (std::vector<std::string>{"HEADER", "CLASSES", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"}));
  EXPECT_EQ(back.back().kind, "EOF");
  ASSERT_FALSE(back.empty());
  // Header variables start with group 9 and not with group 0, so all of them hang on the SECTION
  // record. Its group 0 is the section's name, group 1 the name of the first variable and group 2
  // that variable's value.
  const DxfRecord& header = back[0];
  ASSERT_GE(header.groups.size(), 3u);
  EXPECT_EQ(header.groups[1].second, "$ACADVER");
  EXPECT_EQ(header.groups[2].second, "AC1012");
}

// The header variables the import reads pass through DWG: model space's
// extents, line-type scale, point marks, tile mode and polyline generation.
TEST(DwgRoundTrip, HeaderVariablesKeepTheirValues) {
  // A drawing with no tables and no blocks at all: the writer has to fill in what a DWG file
  // needs, such as layer 0 for the line.
  const std::string dxf =
      "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1012\n9\n$EXTMIN\n10\n-1.5\n20\n-2\n30\n0\n"
      "9\n$EXTMAX\n10\n40.25\n20\n30\n30\n7\n9\n$LTSCALE\n40\n2.5\n9\n$PDMODE\n70\n35\n"
      "9\n$PDSIZE\n40\n0.125\n9\n$TILEMODE\n70\n0\n9\n$PLINEGEN\n70\n1\n0\nENDSEC\n"
      "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\n0\n10\n0\n20\n0\n11\n1\n21\n1\n0\nENDSEC\n0\nEOF\n";
  const auto back = Records(RoundTrip(dxf));
  ASSERT_FALSE(back.empty());
  // Group 9 names a variable and the values after it belong to that name until the next group 9. A
  // point gives three values in the order x, y, z. Group 2 is the section's own name and is passed
  // over.
  std::map<std::string, std::vector<std::string>> variables;
  std::string name;
  for (const auto& [code, value] : back[0].groups) {
    if (code == 9) name = value;
    else if (code != 2) variables[name].push_back(value);
  }
  using Values = std::vector<std::string>;
  const std::pair<const char*, Values> expected[] = {
      {"$EXTMIN", {"-1.5", "-2", "0"}}, {"$EXTMAX", {"40.25", "30", "7"}}, {"$LTSCALE", {"2.5"}},
      {"$PDMODE", {"35"}},              {"$PDSIZE", {"0.125"}},            {"$TILEMODE", {"0"}},
      {"$PLINEGEN", {"1"}}};
  for (const auto& [variable, values] : expected) {
    // A variable that was lost gets an empty list from operator[], so it fails on the size before
    // any value is indexed.
    ASSERT_EQ(variables[variable].size(), values.size()) << variable;
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_TRUE(SameValue(variables[variable][i], values[i])) << variable << " " << variables[variable][i];
  }
}

// What the writer takes from a light-weight polyline: the POLYLINE it
// stands for, its widths and bulges on the vertices.
TEST(DwgRoundTrip, LightWeightPolylineBecomesPolyline) {
  // Three vertices in a closed outline. Group 43 is one width for the whole line, and the bulge of
  // 1, a half circle, stands after the first vertex and belongs to it.
  const std::string dxf =
      "0\nSECTION\n2\nENTITIES\n0\nLWPOLYLINE\n8\nWalls\n90\n3\n70\n1\n43\n0.5\n"
      "10\n0\n20\n0\n42\n1\n10\n4\n20\n0\n10\n4\n20\n3\n0\nENDSEC\n0\nEOF\n";
  const auto entities = Section(Records(RoundTrip(dxf)), "ENTITIES");
  // The POLYLINE, its three VERTEX records and the closing SEQEND.
  ASSERT_EQ(entities.size(), 5u);
  EXPECT_EQ(entities[0].kind, "POLYLINE");
  EXPECT_EQ(entities[0].Value(70), "1");
  EXPECT_EQ(entities[0].Value(8), "Walls");
  EXPECT_EQ(entities[1].Number(42), 1.0);
  EXPECT_EQ(entities[2].Number(10), 4.0);
  EXPECT_EQ(entities[3].Number(20), 3.0);
  // The single width of 0.5 has to turn up as the start width of each vertex.
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(entities[static_cast<std::size_t>(i)].Number(40), 0.5);
  EXPECT_EQ(entities[4].kind, "SEQEND");
}

// ---- Hand-made files -------------------------------------------------------

DxfRecord R(std::string kind, std::vector<std::pair<int, std::string>> groups) {
  return DxfRecord{std::move(kind), std::move(groups)};
}

// The parameter is the name of a file in the data directory. The same drawing is tested in both
// releases.
class DwgFixture : public ::testing::TestWithParam<const char*> {};

TEST_P(DwgFixture, ReadsTypesPointsLayersAndColours) {
  std::string dxf, error;
  ASSERT_TRUE(platform::DwgToDxf(ReadBytes(kDataDir + GetParam()), dxf, error)) << error;
  // The release is told from the file's name and then checked against the version in the text.
  const bool release14 = std::string(GetParam()).find("1014") != std::string::npos;
  const auto all = Records(dxf);
  EXPECT_EQ(all[0].groups[2].second, release14 ? "AC1014" : "AC1012");

  // The groups listed are the ones checked; others in the output are ignored by Carries. A
  // polyline counts as five records here: itself, three vertices and SEQEND. The light-weight
  // polyline is expected only from the AC1014 file.
  std::vector<DxfRecord> want = {
      R("LINE", {{8, "Walls"}, {62, "3"}, {10, "1"}, {20, "2"}, {30, "0"}, {11, "11"}, {21, "12.5"}}),
      R("CIRCLE", {{8, "Notes"}, {10, "5"}, {20, "5"}, {40, "2.5"}}),
      R("ARC", {{8, "0"}, {6, "CONTINUOUS"}, {62, "1"}, {10, "-3"}, {20, "4"}, {40, "1.5"}, {50, "45"}, {51, "180"}}),
      R("POINT", {{10, "7"}, {20, "8"}, {30, "9"}}),
      R("TEXT", {{10, "2"}, {20, "3"}, {40, "0.5"}, {1, "Hello"}, {50, "30"}, {7, "STANDARD"}}),
      R("INSERT", {{8, "Walls"}, {10, "20"}, {20, "10"}, {41, "2"}, {42, "2"}, {50, "90"}, {2, "Mark"}}),
      R("POLYLINE", {{70, "1"}}),
      R("VERTEX", {{10, "0"}, {20, "0"}}),
      R("VERTEX", {{10, "4"}, {20, "0"}, {42, "0.5"}}),
      R("VERTEX", {{10, "4"}, {20, "3"}}),
      R("SEQEND", {}),
      R("SOLID", {{8, "Walls"}, {62, "2"}, {10, "0"}, {20, "0"}, {30, "1"}, {13, "1"}, {23, "1"}, {33, "1"}}),
      R("3DFACE", {{62, "4"}, {12, "1"}, {22, "1"}, {32, "1"}, {13, "0"}, {23, "1"}}),
  };
  if (release14)
    want.push_back(R("LWPOLYLINE", {{8, "Walls"}, {90, "3"}, {70, "1"}, {10, "10"}, {20, "0"}, {42, "0"},
                                    {10, "12"}, {20, "0"}, {42, "1"}, {10, "12"}, {20, "2"}}));
  // The size check makes sure that no entity is added or lost, which Carries alone could not show.
  const auto entities = Section(all, "ENTITIES");
  ASSERT_EQ(entities.size(), want.size()) << dxf;
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_TRUE(Carries(entities[i], want[i])) << "entity " << i;

  std::map<std::string, std::string> layerColours;
  for (const DxfRecord& r : Section(all, "TABLES"))
    if (r.kind == "LAYER") layerColours[r.Value(2)] = r.Value(62);
  // Compared as a whole map, so an extra layer fails too, while the order in the table does not
  // matter. Notes is switched off, which DXF writes as a negative colour.
  EXPECT_EQ(layerColours, (std::map<std::string, std::string>{{"0", "7"}, {"Walls", "1"}, {"Notes", "-5"}}));

  // The block "Mark" keeps its base point and its BYBLOCK circle.
  const auto blocks = Section(all, "BLOCKS");
  const auto mark = std::find_if(blocks.begin(), blocks.end(),
                                 [](const DxfRecord& r) { return r.kind == "BLOCK" && r.Value(2) == "Mark"; });
  ASSERT_NE(mark, blocks.end());
  EXPECT_TRUE(Carries(*mark, R("BLOCK", {{2, "Mark"}, {10, "0.5"}, {20, "0.5"}})));
  // The block's first entity follows its BLOCK record directly, so the record after it has to
  // exist before it is read.
  ASSERT_NE(mark + 1, blocks.end());
  EXPECT_TRUE(Carries(*(mark + 1), R("CIRCLE", {{8, "Walls"}, {62, "0"}, {40, "0.5"}})));
}

INSTANTIATE_TEST_SUITE_P(DwgReleases, DwgFixture, ::testing::Values("small_ac1012.dwg", "small_ac1014.dwg"));

// ---- Refused and damaged files ---------------------------------------------

TEST(DwgDamage, OtherReleasesAreRefusedWithTheReleaseMessage) {
  // Only the six letters of the release change and the rest stays a sound AC1012 file. The reader
  // has to look at the release before anything else, or the message would speak of damage.
  for (const char* release : {"AC1009", "AC1015", "AC1018", "AC1032"}) {
    Bytes file = ReadBytes(kDataDir + "small_ac1012.dwg");
    std::copy(release, release + 6, file.begin());
    // Filled beforehand, so the check below shows that a refusal empties the output instead of
    // leaving it untouched.
    std::string dxf = "left over", error;
    EXPECT_FALSE(platform::DwgToDxf(file, dxf, error)) << release;
    EXPECT_EQ(error, platform::kDwgReleaseRefused) << release;
    EXPECT_TRUE(dxf.empty());
  }
  std::string dxf, error;
  const Bytes text{'h', 'e', 'l', 'l', 'o', '!', '!'};
  EXPECT_FALSE(platform::DwgToDxf(text, dxf, error));
  EXPECT_FALSE(error.empty());
}

// Every cut of a file and every changed byte fails with a message and no
// text: each byte lies under a CRC or is a sentinel.
TEST(DwgDamage, EveryCutAndEveryChangedByteFails) {
  for (const char* name : {"small_ac1012.dwg", "small_ac1014.dwg"}) {
    const Bytes file = ReadBytes(kDataDir + name);
    // Guards the loops: a fixture that was missing or tiny would leave them little or nothing to
    // test.
    ASSERT_GT(file.size(), 1000u);
    std::string dxf, error;
    ASSERT_TRUE(platform::DwgToDxf(file, dxf, error)) << error;
    // Starts at 0, so the empty file is among the cuts, and ends one byte short of the whole file,
    // which has to pass.
    for (std::size_t size = 0; size < file.size(); ++size) {
      const Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(size));
      dxf = "left over";
      ASSERT_FALSE(platform::DwgToDxf(cut, dxf, error)) << name << " cut at " << size;
      EXPECT_TRUE(dxf.empty());
      EXPECT_FALSE(error.empty());
    }
    // The first six bytes are the release, and changing them brings the release message instead of
    // the one about damage.
    for (std::size_t at = 6; at < file.size(); ++at) {
      Bytes changed = file;
      // XOR with a value other than zero changes every byte, whatever it held.
      changed[at] ^= 0x21;
      ASSERT_FALSE(platform::DwgToDxf(changed, dxf, error)) << name << " changed at " << at;
      // rfind at position 0 asks whether the message begins with these words.
      EXPECT_EQ(error.rfind("damaged DWG file: ", 0), 0u) << error;
    }
  }
}

TEST(DwgDamage, DamageIsNamedInTheMessage) {
  Bytes file = ReadBytes(kDataDir + "small_ac1012.dwg");
  std::string dxf, error;
  Bytes header = file;
  // One bit is enough, as the header is covered by a CRC.
  header[0x16] ^= 1;  // the locator count
  EXPECT_FALSE(platform::DwgToDxf(header, dxf, error));
  EXPECT_NE(error.find("file header"), std::string::npos) << error;
  Bytes tail = file;
  tail[tail.size() - 3] ^= 1;  // inside the object map
  EXPECT_FALSE(platform::DwgToDxf(tail, dxf, error));
  EXPECT_NE(error.find("object map"), std::string::npos) << error;
}

// Files sound in every CRC whose contents are wrong.
TEST(DwgDamage, ATextsLineBreakStaysInsideItsGroup) {
  std::string dxf, error;
  ASSERT_TRUE(platform::DwgToDxf(ReadBytes(kDataDir + "linebreak_text.dwg"), dxf, error)) << error;
  const auto entities = Section(Records(dxf), "ENTITIES");
  // The same number of entities as the AC1012 drawing in the tests above.
  ASSERT_EQ(entities.size(), 13u);  // no record more than the drawing has
  EXPECT_EQ(entities[4].kind, "TEXT");
  // The text holds a line break followed by what would read as group 0 with LINE. Written as it
  // is, it would start a new record, so the breaks come out as blanks.
  EXPECT_EQ(entities[4].Value(1), "Hi   0 LINE");
}

TEST(DwgDamage, ANumberThatIsNotFiniteFails) {
  std::string dxf, error;
  EXPECT_FALSE(platform::DwgToDxf(ReadBytes(kDataDir + "nan_point.dwg"), dxf, error));
  EXPECT_NE(error.find("not finite"), std::string::npos) << error;
  EXPECT_TRUE(dxf.empty());
}

TEST(DwgWriterErrors, BadOrUnsupportedDxfFailsWithAMessage) {
  struct Case {
    const char* what;
    std::string dxf;
    const char* message;
  };
  // Put around an entity, these give a complete minimal file, so a case fails for its entity and
  // not for a missing frame.
  const std::string head = "0\nSECTION\n2\nENTITIES\n";
  const std::string tail = "0\nENDSEC\n0\nEOF\n";
  // Each message is a fragment that names the cause, so a case refused for some other reason does
  // not pass. In the long text neither piece is too long by itself: 40000 and 30000 characters
  // make 70000 only when joined, more than the 65535 of a 16-bit length.
  const Case cases[] = {
      {"code not a number", "x\nSECTION\n", "not a valid DXF file (line 1"},
      {"value missing", "0\nSECTION\n2", "the value is missing"},
      {"no EOF", head + "0\nENDSEC\n", "ends before EOF"},
      {"number unparsable", head + "0\nLINE\n10\nabc\n" + tail, "group 10"},
      {"undefined block", head + "0\nINSERT\n2\nNowhere\n" + tail, "block Nowhere is not defined"},
      {"undefined line type", head + "0\nLINE\n6\nDOTTY\n" + tail, "line type DOTTY"},
      {"polyline without SEQEND", head + "0\nPOLYLINE\n66\n1\n0\nVERTEX\n" + tail, "without its SEQEND"},
      {"an unhandled kind", head + "0\nHATCH\n8\n0\n" + tail, "HATCH"},
      {"a text too long", head + "0\nMTEXT\n3\n" + std::string(40000, 'a') + "\n1\n" + std::string(30000, 'b') +
                              "\n" + tail, "longer than a DWG file holds"},
      {"another release", "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nEOF\n", "only AC1012"},
  };
  for (const Case& c : cases) {
    // Filled beforehand, so an output left untouched on failure would be noticed.
    Bytes dwg{1, 2, 3};
    std::string error;
    EXPECT_FALSE(platform::DxfToDwg(c.dxf, dwg, error)) << c.what;
    EXPECT_TRUE(dwg.empty()) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

// ---- The structural checker --------------------------------------------------

// Runs the checker on files; its exit status (0: sound; -1: no python).
int RunChecker(const std::vector<std::string>& files, const testsupport::TempDir& dir, std::string& report) {
  // Runs an empty program first, so a machine without Python leads to a skipped test and not to a
  // failed one.
  if (std::system("/usr/bin/python3 -c '' >/dev/null 2>&1") != 0) return -1;
  std::string cmd = "/usr/bin/python3 '" + std::string(HALV_TEST_DATA_DIR) + "/../dwg/dwgcheck.py'";
  for (const std::string& f : files) cmd += " '" + f + "'";
  const std::string out = dir.File("report.txt");
  // Standard output is redirected first and the error output joined to it, so Python's own errors
  // also land in the report.
  const int status = std::system((cmd + " > '" + out + "' 2>&1").c_str());
  report = testsupport::ReadFile(out);
  // std::system returns a wait status, from which the exit code has to be taken out. A checker
  // ended by a signal gives -2, which matches none of the expected codes.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
}

TEST(DwgChecker, PassesTheWritersFilesAndTheHandMadeOnes) {
  testsupport::TempDir dir;
  Bytes dwg;
  RoundTrip(ReadText(kDataDir + "mixed_ac1012.dxf"), &dwg);
  const std::string written = dir.Write("mixed.dwg", std::string(dwg.begin(), dwg.end()));
  std::string report;
  // The last two files hold odd contents in a sound structure, so the checker has to pass them
  // although the reader refuses one of them.
  const int status = RunChecker({written, kDataDir + "small_ac1012.dwg", kDataDir + "small_ac1014.dwg",
                                 kDataDir + "linebreak_text.dwg", kDataDir + "nan_point.dwg"},
                                dir, report);
  if (status == -1) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(status, 0) << report;
}

// The checker itself finds damage: a changed byte inside an object.
TEST(DwgChecker, FindsADamagedObject) {
  testsupport::TempDir dir;
  Bytes dwg;
  RoundTrip(ReadText(kDataDir + "mixed_ac1012.dxf"), &dwg);
  // One flipped bit in the middle of the file, where this drawing has its objects.
  dwg[dwg.size() / 2] ^= 0x10;
  const std::string damaged = dir.Write("damaged.dwg", std::string(dwg.begin(), dwg.end()));
  std::string report;
  const int status = RunChecker({damaged}, dir, report);
  if (status == -1) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(status, 1) << report;
  // A Python script that dies of an error also exits with 1, so the status alone would not show
  // that the damage was found.
  EXPECT_NE(report.find("CRC wrong"), std::string::npos) << report;
}

// A large drawing fills several object map sections, each under its limit.
TEST(DwgChecker, ManyObjectsSpreadOverObjectMapSections) {
  std::string dxf = "0\nSECTION\n2\nENTITIES\n";
  // Every line is an object of its own with its own entry in the object map.
  constexpr int kLines = 3000;
  for (int i = 0; i < kLines; ++i)
    dxf += "0\nLINE\n8\n0\n10\n" + std::to_string(i) + "\n20\n0\n11\n" + std::to_string(i) + "\n21\n1\n";
  dxf += "0\nENDSEC\n0\nEOF\n";
  Bytes dwg;
  const auto entities = Section(Records(RoundTrip(dxf, &dwg)), "ENTITIES");
  ASSERT_EQ(entities.size(), static_cast<std::size_t>(kLines));
  // Line i starts at x = i, so the last one at 2999 shows that the order holds to the end, across
  // the borders between map sections.
  EXPECT_EQ(entities.back().Number(10), kLines - 1.0);
  testsupport::TempDir dir;
  std::string report;
  const int status = RunChecker({dir.Write("many.dwg", std::string(dwg.begin(), dwg.end()))}, dir, report);
  if (status == -1) GTEST_SKIP() << "python3 is not installed";
  EXPECT_EQ(status, 0) << report;
}

}  // namespace
