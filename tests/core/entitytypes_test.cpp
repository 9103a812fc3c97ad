/*
 * Pins down the results of free helper functions that classify entity codes and command ids, map
 * colours to a table of 16, read number lists, edit short texts and read lines from files.
 * Predicates answer with the int 1 or 0 and parsers with the number of values stored, so the
 * checks compare numbers. TrimSpaces and InsertCharAt exist for char buffers and for std::string,
 * and the same cases run through both forms. The reader tests write files into a temporary folder
 * of their own and call ReadFileLine until it returns 0, since the reader keeps its position
 * between calls.
 */
#include "core/entitytypes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "support/tempdir.h"

namespace {

// ---- Type predicates ----------------------------------------------------------

std::set<int> Range(int first, int last) {
  std::set<int> s;
  // Both ends belong to the set, so Range(74, 81) holds eight codes.
  for (int i = first; i <= last; ++i) s.insert(i);
  return s;
}

// The first set is taken by value, so the caller's set stays unchanged while the copy is filled
// and returned.
std::set<int> Union(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST(EntityTypesPredicates, EachPredicateHoldsExactlyForItsCodes) {
  const std::set<int> dims = Range(74, 81);
  const std::set<int> text = Union({3, 13, 15, 22}, dims);
  // The codes with a string include those with text, so this set builds on the one above and adds
  // four codes.
  const std::set<int> string = Union(Union({17, 26, 90, 103}, text), {});
  const std::set<int> surface = {31, 32};
  const std::set<int> curve = {1, 2, 4, 5, 7, 11, 12, 16};
  // The range also takes in negative codes and codes above 255. These predicates compare the whole
  // code: 130 = 128 + 2 is not a curve although 2 is one.
  for (int code = -2; code < 300; ++code) {
    SCOPED_TRACE(code);
    EXPECT_EQ(IsSurfaceEntityType(code), surface.count(code) ? 1 : 0);
    EXPECT_EQ(EntityTypeHasText(code), text.count(code) ? 1 : 0);
    EXPECT_EQ(EntityTypeHasString(code), string.count(code) ? 1 : 0);
    EXPECT_EQ(IsCurveEntityType(code), curve.count(code) ? 1 : 0);
  }
}

TEST(EntityTypesPredicates, PointListIsMissingOnlyForLow7Bits21And32) {
  // Here only the low 7 bits count: 149 = 128 + 21 and 160 = 128 + 32 are judged like 21 and 32,
  // while 148 = 128 + 20 keeps its list.
  for (int code : {21, 32, 149, 160, 21 + 256, 32 + 384}) EXPECT_EQ(EntityTypeHasPointList(code), 0) << code;
  for (int code : {0, 1, 20, 22, 31, 33, 90, 148, 150, 161}) EXPECT_EQ(EntityTypeHasPointList(code), 1) << code;
}

// ---- Standard colours ---------------------------------------------------------

TEST(EntityTypesColors, TableWrapsAndNegativeIsBlack) {
  // The top byte of each entry is 2, followed by blue, green and red, so 0x020000FF at index 10 is
  // pure red.
  const ColorRef expected[16] = {0x02000000, 0x02FFFFFF, 0x02000080, 0x02008000, 0x02800000, 0x02008080,
                                 0x02808000, 0x02800080, 0x02808080, 0x02C0C0C0, 0x020000FF, 0x0200FF00,
                                 0x02FF0000, 0x0200FFFF, 0x02FFFF00, 0x02FF00FF};
  for (int i = 0; i < 16; ++i) {
    EXPECT_EQ(StandardColor(i), expected[i]) << i;
    EXPECT_EQ(StandardColor(i + 32), expected[i]) << i + 32;
  }
  EXPECT_EQ(StandardColor(17), 0x02FFFFFFu);
  // Wrapping -3 by 16 would give index 13, yellow; a negative index gives black instead.
  EXPECT_EQ(StandardColor(-3), 0x02000000u);
  EXPECT_EQ(StandardColor(-16), 0x02000000u);
}

TEST(EntityTypesColors, NearestStandardColorNeverGivesZero) {
  // Black is entry 0 of the table, yet the answer is 1, the index of white, whether or not the top
  // byte is set.
  EXPECT_EQ(NearestStandardColor(0x00000000), 1) << "black";
  EXPECT_EQ(NearestStandardColor(0x02000000), 1);
  EXPECT_EQ(NearestStandardColor(0x00FE0000), 12) << "blue of intensity 254";
  // Starts at 1 because entry 0 does not map back to itself.
  for (int i = 1; i < 16; ++i) EXPECT_EQ(NearestStandardColor(StandardColor(i)), i) << i;
  // Each channel is 0x82 = 130, only 2 away from the 128 of entry 8.
  EXPECT_EQ(NearestStandardColor(0x00828282), 8) << "a grey near 128";
  EXPECT_EQ(NearestStandardColor(0x00F00010), 12) << "mostly blue";
  EXPECT_EQ(NearestStandardColor(0x0010F0F0), 13) << "yellow is red + green";
}

// ---- Command classification ---------------------------------------------------

TEST(EntityTypesCommands, ExactlyTheListedIdsTakeNoPoints) {
  // Without an application object: 0 for the 116 listed ids, id 0 and 10000.
  const std::set<int> noPoints = [] {
    std::set<int> s = {1004, 1012, 10002, 10009, 10014, 10015, 10017, 10027, 10063, 10066, 10106, 10133,
                       10192, 10193, 10197, 10213, 10218, 10316, 10317, 10335, 10336, 10343, 10344, 10350,
                       10359, 10372, 10384, 10387, 10395, 10396, 10407, 10412, 10421, 10429, 10458, 10475,
                       10490, 10491, 10543, 10544, 10604, 10642, 10643, 10645, 10673, 25000, 25500, 57607,
                       57609, 57664, 1022, 1023, 10052, 10053};
    // The first entry names std::pair so that the element type can be deduced; the bare braces
    // after it take the same type. Both ends of each pair are listed ids.
    for (auto [a, b] : {std::pair{1006, 1010}, {10019, 10021}, {10038, 10042}, {10044, 10049}, {10080, 10085},
                        {10087, 10090}, {10122, 10126}, {10128, 10130}, {10227, 10229}, {10298, 10301},
                        {10331, 10333}, {10338, 10340}, {10353, 10355}, {10450, 10455}, {57600, 57602}}) {
      s = Union(s, Range(a, b));
    }
    return s;
  }();
  // 54 single ids and 62 from the ranges make 116. A set drops duplicates, so an id entered twice
  // or overlapping ranges would lower this count.
  ASSERT_EQ(noPoints.size(), 116u);
  // The counter is an int because a 16-bit one would wrap from 65535 to 0 and the loop would not
  // end.
  for (int id = 1; id <= 65535; ++id) {
    // The answer for these two ids depends on the state passed in, which the next test covers.
    if (id == 10000 || id == 10001) continue;
    ASSERT_EQ(CommandTakesPoints(static_cast<std::uint16_t>(id), CommandPointState{}), noPoints.count(id) ? 0 : 1) << id;
  }
  EXPECT_EQ(CommandTakesPoints(0, CommandPointState{}), 0);
  EXPECT_EQ(CommandTakesPoints(10025, CommandPointState{}), 1);
  EXPECT_EQ(CommandTakesPoints(10038, CommandPointState{}), 0);
}

TEST(EntityTypesCommands, SelectionModesDependOnEnteredPointsAndRecorder) {
  EXPECT_EQ(CommandTakesPoints(10000, CommandPointState{}), 0) << "no entered points";
  // The first member says that points were entered, the second that the recorder runs. Id 10000
  // needs the first, and 10001 takes points until the second is set.
  EXPECT_EQ(CommandTakesPoints(10000, CommandPointState{true, false}), 1);
  EXPECT_EQ(CommandTakesPoints(10001, CommandPointState{}), 1);
  EXPECT_EQ(CommandTakesPoints(10001, CommandPointState{false, true}), 0) << "recording";
}

// ---- Number lists ---------------------------------------------------------------

TEST(EntityTypesLists, SeparatorsAndSemicolonGiveThreeValuesWithEveryParser) {
  // The comma and the blank after it act as one separator, and the semicolon ends the list, so the
  // 4 is not read.
  const char* text = "1, 2 3;4";
  double d[8] = {};
  int n[8] = {};
  EXPECT_EQ(ParseDoubleList(text, d), 3);
  EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(ParseDoubleListStrict(text, d), 3);
  EXPECT_EQ(ParseIntList(text, n), 3);
  EXPECT_EQ(std::vector<int>(n, n + 3), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(ParseIntListStrict(text, n), 3);
  EXPECT_EQ(ParseDoubleList(",,  ,7,,", d), 1) << "runs of separators make no empty fields";
  EXPECT_EQ(d[0], 7.0);
  EXPECT_EQ(ParseDoubleList(";1 2", d), 0);
  EXPECT_EQ(ParseDoubleList("", d), 0);
}

// The plain parsers store 0 for a word and go on, giving 5, 0, 6. The strict ones stop at the word
// and return the count reached, here 1.
TEST(EntityTypesLists, WordCountsAsZeroExceptInStrictParsers) {
  double d[8] = {};
  int n[8] = {};
  EXPECT_EQ(ParseDoubleList("5 abc 6", d), 3);
  EXPECT_EQ(std::vector<double>(d, d + 3), (std::vector<double>{5, 0, 6}));
  EXPECT_EQ(ParseDoubleListStrict("5 abc 6", d), 1);
  EXPECT_EQ(ParseIntList("5 abc 6", n), 3);
  EXPECT_EQ(n[1], 0);
  EXPECT_EQ(ParseIntListStrict("5 abc 6", n), 1);
}

// A field that converts to 0 could be a real zero or a word, and the cases tell them apart by
// whether a 0 is written in it. So "00" and even "x0" count, while "x" ends the list. In "-.5 2"
// the double parser reads -0.5 and goes on, but as an int the field becomes 0 with no 0 written,
// so the int parser stores nothing.
TEST(EntityTypesLists, StrictParsersKeepZerosWrittenWithAZero) {
  struct Case {
    const char* text;
    int doubles;
    int ints;
  };
  const Case cases[] = {
      {"0 1 2", 3, 3},   {"-0 2", 2, 2},    {"+0 2", 2, 2},   {".0 4", 2, 2},     {"0.5 x 3", 1, 1},
      {"00 x", 1, 1},    {"x 1", 0, 0},     {"1 -x 2", 1, 1}, {"1 0e5 2", 3, 3},  {"-.5 2", 2, 0},
      {"0.0 7", 2, 2},   {"x0 5", 2, 2},
  };
  for (const Case& c : cases) {
    double d[8];
    int n[8];
    EXPECT_EQ(ParseDoubleListStrict(c.text, d), c.doubles) << c.text;
    EXPECT_EQ(ParseIntListStrict(c.text, n), c.ints) << c.text;
  }
}

TEST(EntityTypesLists, ConversionOfFields) {
  double d[8];
  int n[8];
  // A field converts as far as it reads as a number, so 12abc gives 12.
  ASSERT_EQ(ParseDoubleList("-2.5 1e3 +4 .25 12abc", d), 5);
  EXPECT_EQ(std::vector<double>(d, d + 5), (std::vector<double>{-2.5, 1000, 4, 0.25, 12}));
  // For ints the fraction is cut off, 3.9 to 3, and a number too large stops at 2147483647.
  ASSERT_EQ(ParseIntList("-7 3.9 +12 12abc 99999999999", n), 5);
  EXPECT_EQ(std::vector<int>(n, n + 5), (std::vector<int>{-7, 3, 12, 12, 2147483647}));
  // The tab stays inside the field, and conversion ends there with the value 1.
  ASSERT_EQ(ParseDoubleList("1\t2", d), 1) << "tabs do not split fields";
  EXPECT_EQ(d[0], 1.0);
}

TEST(EntityTypesLists, OutputAndWorkBufferLimits) {
  double two[2];
  EXPECT_EQ(ParseDoubleList("1 2 3 4", two), 2) << "never more values than the array holds";
  EXPECT_EQ(two[1], 2.0);

  std::string longText;
  // The text has 800 characters with a 1 at each even offset. The first 259 characters hold
  // offsets 0 to 258, which is 130 ones, and the first 519 hold 260. The arrays have 400 places,
  // so the cut text and not the output size sets the count.
  for (int i = 0; i < 400; ++i) longText += "1 ";
  std::vector<double> d(400);
  std::vector<int> n(400);
  EXPECT_EQ(ParseDoubleList(longText, d), 130) << "cut to 259 characters";
  EXPECT_EQ(ParseIntList(longText, n), 130);
  EXPECT_EQ(ParseIntListStrict(longText, n), 130);
  EXPECT_EQ(ParseDoubleListStrict(longText, d), 260) << "cut to 519 characters";
}

// ---- Text functions ---------------------------------------------------------------

TEST(EntityTypesText, TrimSpacesRemovesOnlyBlanks) {
  const std::pair<const char*, const char*> cases[] = {
      {"  a b  ", "a b"}, {"   ", ""}, {"", ""}, {"abc", "abc"}, {" \tx\t ", "\tx\t"}, {"x ", "x"}, {" x", "x"},
  };
  for (auto [in, out] : cases) {
    char buffer[32];
    std::strcpy(buffer, in);
    TrimSpaces(buffer);
    EXPECT_STREQ(buffer, out) << '"' << in << '"';
    std::string s = in;
    TrimSpaces(s);
    EXPECT_EQ(s, out) << '"' << in << '"';
  }
  // There is no result to compare for a null pointer; the check is that the call returns.
  TrimSpaces(static_cast<char*>(nullptr));
}

// The last argument is the number of characters left after the suffix, so a match starts at length
// - n - suffix length: for ".hv" with n = 1 that is 11 - 1 - 3 = 7. The result points into the
// name itself, and a suffix that does not fit gives null.
TEST(EntityTypesText, FindSuffix) {
  const char* name = "drawing.hv2";
  EXPECT_EQ(FindSuffix(name, ".hv2", 0), name + 7);
  EXPECT_EQ(FindSuffix(name, ".hv2", 1), nullptr);
  EXPECT_EQ(FindSuffix(name, ".hv", 1), name + 7);
  EXPECT_EQ(FindSuffix(name, "", 2), name + 9) << "an empty suffix matches at length - n";
  EXPECT_EQ(FindSuffix(name, "", 11), name);
  EXPECT_EQ(FindSuffix(name, "", 12), nullptr) << "n above the length";
  EXPECT_EQ(FindSuffix(name, ".hv2", -1), nullptr);
  EXPECT_EQ(FindSuffix(name, "long drawing.hv2", 0), nullptr);
  EXPECT_EQ(FindSuffix(static_cast<const char*>(nullptr), ".hv2", 0), nullptr);
  EXPECT_EQ(FindSuffix(name, nullptr, 0), nullptr);
  EXPECT_EQ(FindSuffix(name, ".HV2", 0), nullptr) << "case matters";
}

// Positions count from 1, and the new character goes before the one at that position. The last
// valid position is the length, so nothing can be appended: 4 is refused for "abc", and an empty
// text has no valid position.
TEST(EntityTypesText, InsertCharAtPosition) {
  struct Case {
    const char* text;
    int position;
    int result;
    const char* after;
  };
  const Case cases[] = {
      {"abc", 1, 1, "Xabc"}, {"abc", 3, 1, "abXc"}, {"abc", 4, 0, "abc"},
      {"abc", 0, 0, "abc"},  {"abc", -2, 0, "abc"}, {"", 1, 0, ""},
  };
  for (const Case& c : cases) {
    std::string s = c.text;
    EXPECT_EQ(InsertCharAt(s, 'X', c.position), c.result) << c.text << " @" << c.position;
    EXPECT_EQ(s, c.after);
    char buffer[16];
    std::strcpy(buffer, c.text);
    EXPECT_EQ(InsertCharAt(buffer, sizeof buffer, 'X', c.position), c.result);
    EXPECT_STREQ(buffer, c.after);
  }
}

TEST(EntityTypesText, InsertCharAtNeverOverflowsItsBuffer) {
  char full[5] = "abcd";  // no room for a fifth character
  EXPECT_EQ(InsertCharAt(full, sizeof full, 'X', 2), 0);
  EXPECT_STREQ(full, "abcd");
  // Four characters, the new one and the terminator need exactly these 6 bytes.
  char room[6] = "abcd";
  EXPECT_EQ(InsertCharAt(room, sizeof room, 'X', 2), 1);
  EXPECT_STREQ(room, "aXbcd");
  // Without a terminator inside the given size there is no text end to work from, so the call is
  // refused.
  char unterminated[3] = {'a', 'b', 'c'};
  EXPECT_EQ(InsertCharAt(unterminated, sizeof unterminated, 'X', 1), 0);

  std::string longTail(1000, 'y');
  EXPECT_EQ(InsertCharAt(longTail, 'X', 1), 1) << "a long tail is moved whole";
  EXPECT_EQ(longTail.size(), 1001u);
  EXPECT_EQ(longTail[0], 'X');
}

// ---- Line reader ------------------------------------------------------------------

TEST(EntityTypesLines, ReadsLinesWithAndWithoutNewline) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("lines.txt", "one\r\ntwo\n\nlast");
  TextLineReader file(path);
  ASSERT_TRUE(file.IsOpen());
  char buffer[64];
  std::vector<std::string> lines;
  while (ReadFileLine(file, buffer, sizeof buffer)) lines.emplace_back(buffer);
  EXPECT_EQ(lines, (std::vector<std::string>{"one", "two", "", "last"}));
  EXPECT_EQ(ReadFileLine(file, buffer, sizeof buffer), 0) << "stays at end of file";

  // The first reader is at its end, so a second one is needed to read the same file again.
  TextLineReader again(path);
  // A non-null pointer to 1 keeps the newline in the result. The pair "\r\n" still comes back as
  // "\n" alone.
  const int keep = 1;
  lines.clear();
  while (ReadFileLine(again, buffer, sizeof buffer, &keep)) lines.emplace_back(buffer);
  EXPECT_EQ(lines, (std::vector<std::string>{"one\n", "two\n", "\n", "last"}));
}

// A maximum of 4 leaves room for 3 characters and the terminator. "abcdef" fills two pieces
// exactly, so its newline is still unread and gives an empty piece. A caller cannot take an empty
// piece for an empty line when lines may be this long.
TEST(EntityTypesLines, LongLinesComeInPiecesOfMaximumMinusOne) {
  testsupport::TempDir dir;
  TextLineReader file(dir.Write("long.txt", "abcdef\ngh\r\n"));
  char buffer[8];
  // The marker bytes make a write beyond the maximum visible in buffer[4].
  std::memset(buffer, '#', sizeof buffer);
  std::vector<std::string> pieces;
  while (ReadFileLine(file, buffer, 4)) {
    EXPECT_EQ(buffer[4], '#') << "nothing written past the maximum";
    pieces.emplace_back(buffer);
  }
  EXPECT_EQ(pieces, (std::vector<std::string>{"abc", "def", "", "gh"}));
}

TEST(EntityTypesLines, MissingFileAndLoneCarriageReturn) {
  testsupport::TempDir dir;
  char buffer[16];
  TextLineReader missing(dir.File("none.txt"));
  EXPECT_FALSE(missing.IsOpen());
  EXPECT_EQ(ReadFileLine(missing, buffer, sizeof buffer), 0);

  TextLineReader file(dir.Write("cr.txt", "a\rb\r"));
  ASSERT_EQ(ReadFileLine(file, buffer, sizeof buffer), 1);
  EXPECT_STREQ(buffer, "a\rb\r") << "a lone carriage return is no line end";
  TextLineReader tiny(dir.Write("tiny.txt", "abc\n"));
  // With a maximum of 1 only the terminator fits. The answer is 0, the same as at the end of a
  // file, although the line is still unread.
  EXPECT_EQ(ReadFileLine(tiny, buffer, 1), 0) << "no room for any character";
  EXPECT_STREQ(buffer, "");
}

TEST(EntityTypesLines, OnlyARegularFileOpensAndAnythingElseSaysWhy) {
  testsupport::TempDir dir;
  const std::string pipe = dir.File("pipe");
  // An ordinary blocking open of a pipe for reading waits for a writer, so a reader that did not
  // refuse the pipe could hang this test.
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
  using Status = platform::InputFile::Status;
  struct Case {
    const char* what;
    std::string path;
    Status status;
  };
  const Case cases[] = {
      {"a regular file", dir.Write("ok.txt", "line\n"), Status::kOk},
      {"a missing file", dir.File("none.txt"), Status::kNotFound},
      {"a folder", dir.path(), Status::kNotRegular},
      {"a device", "/dev/zero", Status::kNotRegular},
      {"a named pipe without a writer (no waiting)", pipe, Status::kNotRegular},
  };
  for (const Case& c : cases) {
    TextLineReader file(c.path);
    EXPECT_EQ(file.IsOpen(), c.status == Status::kOk) << c.what;
    EXPECT_EQ(file.OpenStatus(), c.status) << c.what;
    char buffer[16] = "unchanged";
    // Reading from a refused file is allowed and answers 0, as at the end of a file.
    EXPECT_EQ(ReadFileLine(file, buffer, sizeof buffer), c.status == Status::kOk ? 1 : 0) << c.what;
  }
}

TEST(EntityTypesLines, LinesCrossingTheReadChunksComeWhole) {
  // Lines of 999 characters and "\r\n" pairs fall across the reader's 4096-byte chunks.
  testsupport::TempDir dir;
  std::string text;
  std::vector<std::string> expected;
  for (int i = 0; i < 12; ++i) {
    expected.push_back(std::string(999, static_cast<char>('a' + i)));
    // Line ends alternate between one and two bytes, so lines begin at uneven offsets. Offsets
    // 4096 and 8192 fall inside the lines of e and i, which must come back in one piece.
    text += expected.back() + (i % 2 ? "\r\n" : "\n");
  }
  TextLineReader file(dir.Write("chunks.txt", text));
  // 1100 bytes hold 999 characters and the terminator, so no line is split for lack of room.
  std::vector<char> buffer(1100);
  std::vector<std::string> lines;
  while (ReadFileLine(file, buffer.data(), static_cast<int>(buffer.size()))) lines.emplace_back(buffer.data());
  EXPECT_EQ(lines, expected);
}

}  // namespace
