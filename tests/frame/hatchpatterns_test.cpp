/*
 * Checks how hatch file text becomes patterns and lines in PatternTables, and that the built-in
 * line style table holds its fixed values. Tests using the fixture write text to a temporary file,
 * load it and read the records back by index. Patterns from the file take the first indexes and
 * the system names follow straight after, so most tests check the pattern count together with
 * where those names begin. The last tests cover loads that fail and the startup path, which
 * reports a missing file in a message box.
 */
#include "frame/hatchpatterns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/memory/memory.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

namespace {

// Order matters here, because the names are compared by position after the file's own patterns.
const std::vector<std::string> kSystemNames = {"WIN_SOLID",      "WIN_HORIZONTAL", "WIN_VERTICAL", "WIN_FWDIAGONAL",
                                               "WIN_BKDIAGONAL", "WIN_CROSS",      "WIN_DIAGCROSS"};

class HatchFileTest : public ::testing::Test {
 protected:
  // Every call writes to the same file name and loads into the same tables object, so a second
  // call in one test exercises a reload over existing data.
  HatchLoadResult Load(const std::string& text) { return tables.LoadHatchFile(dir.Write("HVHATCH.SYS", text)); }
  HatchLineRecord Line(int i) const {
    HatchLineRecord line{};
    EXPECT_TRUE(tables.GetHatchLine(i, line));
    return line;
  }
  HatchPatternRecord Pattern(int i) const {
    HatchPatternRecord p{};
    EXPECT_TRUE(tables.GetHatchPattern(i, p));
    return p;
  }
  // With two patterns from the file, the system names must fill indexes 2 to 8 and index 9 must
  // read as an empty name.
  void ExpectSystemNamesAt(int first) const {
    for (int i = 0; i < static_cast<int>(kSystemNames.size()); ++i)
      EXPECT_EQ(tables.GetHatchPatternName(first + i), kSystemNames[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(tables.GetHatchPatternName(first + 7), "");
  }

  testsupport::TempDir dir;
  PatternTables tables;
};

TEST(LineStyleTable, FixedPatternsAndSums) {
  const LineStyleTable t = BuildLineStyleTable();
  EXPECT_EQ(t.count, 12);
  EXPECT_EQ(t.styles[0].entryCount, 0);
  EXPECT_EQ(t.styles[0].sum, 0);
  // Index 0 stands for the empty style, so both arrays have 13 entries although the table's count
  // is 12.
  const int sums[13] = {0, 33, 36, 36, 38, 39, 36, 37, 38, 52, 41, 46, 76};
  const int counts[13] = {0, 2, 4, 4, 6, 6, 4, 6, 6, 8, 6, 6, 10};
  for (int s = 0; s <= 12; ++s) {
    const LineStyleRecord& r = t.styles[s];
    EXPECT_EQ(r.sum, sums[s]) << s;
    EXPECT_EQ(r.entryCount, counts[s]) << s;
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
      // Slots past the entry count must be zero; that is why adding up all ten slots below still
      // has to give the stored sum.
      if (i >= r.entryCount) {
        EXPECT_EQ(r.entries[i], 0) << s << " " << i;
      }
      sum += r.entries[i];
    }
    EXPECT_EQ(sum, r.sum) << s;
  }
  EXPECT_EQ(t.styles[1].entries[0], 21);
  EXPECT_EQ(t.styles[1].entries[1], 12);
  const std::uint8_t style12[10] = {32, 6, 6, 6, 1, 6, 1, 6, 6, 6};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(t.styles[12].entries[i], style12[i]);
  // The main frame holds the same table from its construction.
  PatternTables tables;
  // A byte comparison covers every field at once, including unused slots and any padding.
  EXPECT_EQ(std::memcmp(&tables.LineStyles(), &t, sizeof t), 0);
}

TEST_F(HatchFileTest, GoodFileWithCommentsNamesAndDashes) {
  // The text mixes commas and blanks as separators and puts comments after semicolons. A pattern
  // is a name, a header with its line count and a second value, then that many lines: an angle,
  // four values and the dashes.
  ASSERT_EQ(Load("ANSI31LONGNAME\n"
                 "2, 7 ; two lines\n"
                 "45, 0, 0, 0, 0.125 ; a continuous line\n"
                 "90 1.5,2 3 4 0.6 0.4\n"
                 "DOTS\n"
                 "1 0\n"
                 "0,0,0,0,1, 3,-2, 0 ,5\n"),
            HatchLoadResult::kLoaded);
  EXPECT_EQ(tables.HatchPatternCount(), 2);
  EXPECT_EQ(tables.GetHatchPatternName(0), "ANSI31LO");
  EXPECT_EQ(tables.GetHatchPatternName(1), "DOTS");
  const HatchPatternRecord p0 = Pattern(0);
  EXPECT_EQ(p0.lineCount, 2);
  EXPECT_EQ(p0.firstLine, 0);
  EXPECT_EQ(p0.headerValue, 7);
  const HatchPatternRecord p1 = Pattern(1);
  EXPECT_EQ(p1.lineCount, 1);
  EXPECT_EQ(p1.firstLine, 2);
  EXPECT_EQ(p1.headerValue, 0);

  const HatchLineRecord l0 = Line(0);
  // Angles are given in degrees and stored in radians, so 45 becomes about 0.785398.
  EXPECT_NEAR(l0.angle, 0.785398, 1e-6);
  EXPECT_EQ(l0.values[0], 0.0);
  EXPECT_EQ(l0.values[3], 0.125);
  EXPECT_EQ(l0.dashCount, 0);
  EXPECT_EQ(l0.dashTotal, 0);

  const HatchLineRecord l1 = Line(1);
  EXPECT_NEAR(l1.angle, 3.1415926535898 / 2, 1e-12);
  EXPECT_EQ(l1.values[0], 1.5);
  EXPECT_EQ(l1.values[1], 2.0);
  EXPECT_EQ(l1.values[2], 3.0);
  EXPECT_EQ(l1.values[3], 4.0);
  // Dashes are rounded to whole numbers: 0.6 gives 1 and 0.4 gives 0. The zero is not counted,
  // which leaves a count of 1.
  EXPECT_EQ(l1.dashes[0], 1);
  EXPECT_EQ(l1.dashes[1], 0);
  EXPECT_EQ(l1.dashCount, 1);
  EXPECT_EQ(l1.dashTotal, 1);

  const HatchLineRecord l2 = Line(2);
  EXPECT_EQ(l2.dashes[0], 3);
  EXPECT_EQ(l2.dashes[1], -2);
  EXPECT_EQ(l2.dashes[2], 0);
  EXPECT_EQ(l2.dashes[3], 5);
  for (int i = 4; i < 10; ++i) EXPECT_EQ(l2.dashes[i], 0);
  // The count covers nonzero dashes, not the position of the last one: 3, -2, 0, 5 gives 3,
  // although the 5 sits at index 3. The total is signed: 3 - 2 + 0 + 5 = 6.
  EXPECT_EQ(l2.dashCount, 3);
  EXPECT_EQ(l2.dashTotal, 6);

  ExpectSystemNamesAt(2);
  // The lookup ignores case and also finds system names: the seventh of them sits at 2 + 6 = 8.
  EXPECT_EQ(tables.FindHatchPattern("dots"), 1);
  EXPECT_EQ(tables.FindHatchPattern("WIN_DIAGCROSS"), 8);
  EXPECT_EQ(tables.FindHatchPattern("NOPE"), -1);
}

// Each case: file text, patterns counted, lines of the first pattern.
struct FileCase {
  const char* name;
  const char* text;
  int count;
};

// GoogleTest uses this to print a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

class HatchFileCases : public HatchFileTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(HatchFileCases, CountsCompletePatternsOnly) {
  ASSERT_EQ(Load(GetParam().text), HatchLoadResult::kLoaded);
  EXPECT_EQ(tables.HatchPatternCount(), GetParam().count);
  // The names must follow the last complete pattern directly, so a pattern cut short may not leave
  // a used slot behind.
  ExpectSystemNamesAt(GetParam().count);
}

INSTANTIATE_TEST_SUITE_P(
    HatchFile, HatchFileCases,
    ::testing::Values(FileCase{"Empty", "", 0},
                      FileCase{"NameOnly", "LONELY\n", 0},
                      FileCase{"NameAndHeaderWithoutLines", "A\n2 0\n0 0 0 0 1\n", 0},
                      FileCase{"ThirdPatternCutShort",
                               "A\n1 0\n0 0 0 0 1\nB\n2 0\n0 0 0 0 1\n90 0 0 0 1\nC\n2 0\n45 0 0 0 1\n", 2},
                      FileCase{"ZeroLinePattern", "EMPTY\n0 0\nNEXT\n1 0\n0 0 0 0 1", 2},
                      FileCase{"NegativeLineCountReadsAsNone", "NEG\n-3 0\nNEXT\n1 0\n0\n", 2},
                      FileCase{"WindowsLineEnds", "A\r\n1 0\r\n0 0 0 0 1 2 3\r\n", 1},
                      FileCase{"TrailingBlankLine", "A\n1 0\n0 0 0 0 1\n\n", 1}),
    [](const ::testing::TestParamInfo<FileCase>& info) { return std::string(info.param.name); });

TEST_F(HatchFileTest, MissingAndBadNumbersReadAsZero) {
  ASSERT_EQ(Load("BAD\nx, 4\n30 abc\n"), HatchLoadResult::kLoaded);
  // "x" reads as 0 lines: the pattern has none; the line that follows is
  // taken as the next name.
  EXPECT_EQ(tables.HatchPatternCount(), 1);
  EXPECT_EQ(Pattern(0).lineCount, 0);
  // The unreadable "x" still takes up the first position, so 4 is read as the second header value.
  EXPECT_EQ(Pattern(0).headerValue, 4);

  ASSERT_EQ(Load("SHORT\n1.9\n30 abc\n"), HatchLoadResult::kLoaded);
  ASSERT_EQ(tables.HatchPatternCount(), 1);
  // Line counts drop the fraction, so 1.9 gives 1, whereas dashes are rounded.
  EXPECT_EQ(Pattern(0).lineCount, 1);  // truncated
  EXPECT_EQ(Pattern(0).headerValue, 0);
  const HatchLineRecord l = Line(0);
  EXPECT_NEAR(l.angle, 30 * 3.1415926535898 / 180, 1e-12);
  for (double v : l.values) EXPECT_EQ(v, 0.0);
  EXPECT_EQ(l.dashCount, 0);
}

TEST_F(HatchFileTest, HugeNumbersStayInRange) {
  ASSERT_EQ(Load("BIG\n1 1e300\n0 0 0 0 0 1e300 -1e300 nan\n"), HatchLoadResult::kLoaded);
  ASSERT_EQ(tables.HatchPatternCount(), 1);
  EXPECT_EQ(Pattern(0).headerValue, 2147483647);
  const HatchLineRecord l = Line(0);
  EXPECT_EQ(l.dashes[0], 2147483647);
  // The lowest int is written as a subtraction because 2147483648 does not fit in an int literal.
  EXPECT_EQ(l.dashes[1], -2147483647 - 1);
}

TEST_F(HatchFileTest, LongLineIsCutNotSplit) {
  std::string name(400, 'N');
  // If the rest of an overlong line were read as a new line, the long name would spill into the
  // header and spoil the pattern. The 300 blanks push the 7 past the cut.
  ASSERT_EQ(Load(name + "\n1 0\n0 0 0 0 1 " + std::string(300, ' ') + "7\n"), HatchLoadResult::kLoaded);
  ASSERT_EQ(tables.HatchPatternCount(), 1);
  EXPECT_EQ(tables.GetHatchPatternName(0), "NNNNNNNN");
  EXPECT_EQ(Pattern(0).lineCount, 1);
  // The dash beyond 259 characters is cut off with the line.
  EXPECT_EQ(Line(0).dashCount, 0);
}

TEST_F(HatchFileTest, TooManyPatternsStopsAtTableLimit) {
  std::string text;
  for (int i = 0; i < 90; ++i) text += "P" + std::to_string(i) + "\n1 0\n0 0 0 0 1\n";
  ASSERT_EQ(Load(text), HatchLoadResult::kLoaded);
  // 73 file patterns plus 7 system names fill the 80 slots, so the last 17 of the 90 patterns are
  // dropped.
  EXPECT_EQ(tables.HatchPatternCount(), 73);
  EXPECT_EQ(tables.GetHatchPatternName(72), "P72");
  ExpectSystemNamesAt(73);
  EXPECT_EQ(tables.GetHatchPatternName(80), "");  // beyond the table
}

TEST_F(HatchFileTest, TooManyLinesStopsBeforeThePatternThatOverflows) {
  std::string text = "A\n250 0\n";
  for (int i = 0; i < 250; ++i) text += "0 0 0 0 1\n";
  text += "B\n51 0\n";
  for (int i = 0; i < 51; ++i) text += "0 0 0 0 1\n";
  text += "C\n1 0\n0 0 0 0 1\n";
  ASSERT_EQ(Load(text), HatchLoadResult::kLoaded);
  // A and B together need 301 lines, one more than fits. B is dropped whole and loading stops
  // there, so C is not taken either, although its single line would fit.
  EXPECT_EQ(tables.HatchPatternCount(), 1);
  HatchLineRecord line{};
  EXPECT_FALSE(tables.GetHatchLine(300, line));

  // Exactly 300 lines fit.
  text = "A\n250 0\n";
  for (int i = 0; i < 250; ++i) text += "0 0 0 0 1\n";
  text += "B\n50 0\n";
  for (int i = 0; i < 50; ++i) text += "45 0 0 0 1\n";
  ASSERT_EQ(Load(text), HatchLoadResult::kLoaded);
  EXPECT_EQ(tables.HatchPatternCount(), 2);
  // B's lines use 45 degrees and A's use 0, so this shows that the last slot really holds B's
  // final line.
  EXPECT_NEAR(Line(299).angle, 0.785398, 1e-6);
}

TEST_F(HatchFileTest, ReloadReplacesAndCutPatternLeavesNoLines) {
  ASSERT_EQ(Load("A\n1 0\n0 0 0 0 1 5\nB\n2 0\n30 0 0 0 1 4\n"), HatchLoadResult::kLoaded);
  EXPECT_EQ(tables.HatchPatternCount(), 1);
  // B promised two lines and had one. Its slot can still be read, but must be cleared; a kept line
  // would show a total of 4.
  EXPECT_EQ(Line(1).dashTotal, 0);  // B's line was not kept
  ASSERT_EQ(Load("ONLY\n0 0\n"), HatchLoadResult::kLoaded);
  EXPECT_EQ(tables.HatchPatternCount(), 1);
  EXPECT_EQ(tables.GetHatchPatternName(0), "ONLY");
  // The first load left a dash of 5 in this slot, so a zero shows that reloading clears old lines.
  EXPECT_EQ(Line(0).dashTotal, 0);
}

TEST_F(HatchFileTest, MissingFileAndNoMemoryLoadNothing) {
  EXPECT_EQ(tables.LoadHatchFile(dir.File("NOFILE.SYS")), HatchLoadResult::kFileMissing);
  EXPECT_FALSE(tables.HasHatchTables());
  EXPECT_EQ(tables.GetHatchPatternName(0), "");
  EXPECT_EQ(tables.FindHatchPattern("WIN_SOLID"), -1);

  // Taken while the tables hold nothing, so an equal count afterwards means the failed load
  // released whatever it had allocated.
  const std::size_t before = platform::MemLiveBlocks();
  {
    platform::ScopedAllocFailure fail(1, 1);  // the line block fails
    EXPECT_EQ(Load("A\n1 0\n0 0 0 0 1\n"), HatchLoadResult::kNoMemory);
  }
  EXPECT_FALSE(tables.HasHatchTables());
  EXPECT_EQ(tables.HatchPatternCount(), 0);
  EXPECT_EQ(platform::MemLiveBlocks(), before);
}

TEST_F(HatchFileTest, StartupLoadReportsMissingFile) {
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  PatternTables& frameTables = scoped.frame.m_patternTables;
  EXPECT_FALSE(LoadStartupHatchPatterns(frameTables));
  // Stops the test here if no box was recorded, since the next lines read the first one.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "HVHATCH.SYS was not found.");
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);

  const std::string& path = scoped.app.GetSettingsFilePath(kHatchFile);
  ASSERT_FALSE(path.empty());
  {
    std::FILE* f = std::fopen(path.c_str(), "w");
    ASSERT_NE(f, nullptr);
    std::fputs("S\n1 0\n0 0 0 0 1\n", f);
    // The file has to be closed before the load so that the buffered text reaches the disk.
    std::fclose(f);
  }
  EXPECT_TRUE(LoadStartupHatchPatterns(frameTables));
  EXPECT_EQ(frameTables.HatchPatternCount(), 1);
  // Still the one box from the first attempt: a successful load shows none.
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

}  // namespace
