// HV97KEY.SYS: written byte for byte, read back, and read from short, long
// and damaged files without trusting their count.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "ui/options/keyfile.h"

namespace {

using platform::AcceleratorEntry;

// Checks the text form of the key list in both directions: FormatKeyboardFile writes a count line
// and one line of flags, key and command per entry, and ParseKeyboardFile reads it back, reporting
// skipped lines and a file that ends before its count. The count limits how many lines are read
// but is never taken as proof that they exist. Further tests compare the two ways of reading a
// line, and check the key text chosen for a command and the conversion of the built-in table.
TEST(KeyboardFileTest, WritesTheCountAndOneEntryALineWithCrLf) {
  const std::vector<AcceleratorEntry> entries{{11, 116, 10025}, {2, 36, 10030}, {0xFFFF, 0xFFFF, 0xFFFF}};
  const std::string text = FormatKeyboardFile(entries);
  EXPECT_EQ(text, "3\r\n11,116,10025\r\n2,36,10030\r\n65535,65535,65535\r\n");
  const auto back = ParseKeyboardFile(text);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->entries, entries);
  EXPECT_EQ(back->skippedLines, 0);
  EXPECT_FALSE(back->shortFile);
  EXPECT_EQ(FormatKeyboardFile({}), "0\r\n");
}

TEST(KeyboardFileTest, ReadsWhatIsThereAndNoMore) {
  struct Case {
    const char* name;
    std::string text;
    std::vector<AcceleratorEntry> entries;
    int skipped;
    // Set when the lines run out before the count does; skipped lines use up the count too.
    bool shortFile;
  };
  // Numbers keep their low 16 bits: 131150 is 2 * 65536 + 78 and gives 78. The 500 nines give
  // 65535, because 10 to the 500th is a multiple of 65536 and the number is one less. In the case
  // of bad lines the four of them use up the count of 4, so the good fifth line is not read. The
  // NUL case passes its length of 11, since the string would otherwise end at the NUL.
  const std::vector<Case> cases = {
      {"count 0: an empty table", "0\n9,78,57600\n", {}, 0, false},
      {"LF lines read too", "1\n9,78,57600\n", {{9, 78, 57600}}, 0, false},
      {"lines beyond the count ignored", "1\r\n9,78,57600\r\n9,79,57601\r\n", {{9, 78, 57600}}, 0, false},
      {"file shorter than its count", "5\r\n9,78,57600\r\n", {{9, 78, 57600}}, 0, true},
      {"a huge count reserves nothing", "2147483647\r\n9,78,57600", {{9, 78, 57600}}, 0, true},
      {"a count beyond int", "99999999999999999999\r\n9,78,57600", {{9, 78, 57600}}, 0, true},
      {"a negative count is 0", "-3\r\n9,78,57600\r\n", {}, 0, false},
      {"no number: 0", "keys\r\n9,78,57600\r\n", {}, 0, false},
      {"leading number of the count line", "2 entries\r\n9,78,57600\r\n1,2,3\r\n", {{9, 78, 57600}, {1, 2, 3}}, 0,
       false},
      {"bad lines skipped, counted against the count",
       "4\r\nkeys\r\n9,78\r\n9,78,57600,1\r\n-1,2,3\r\n1,2,3\r\n", {}, 4, false},
      {"blanks around numbers", "1\r\n 9 , 78 ,57600 \r\n", {{9, 78, 57600}}, 0, false},
      {"low 16 bits kept", "1\r\n65537,131150,4294967295\r\n", {{1, 78, 65535}}, 0, false},
      {"very long numbers", "1\r\n" + std::string(500, '9') + ",78,10\r\n", {{65535, 78, 10}},
       0, false},
      {"a long line read whole", "1\r\n9,78," + std::string(4000, '0') + "7\r\n", {{9, 78, 7}}, 0, false},
      {"NUL bytes", std::string("1\r\n9,7\0,8\r\n", 11), {}, 1, false},
  };
  for (const Case& c : cases) {
    const auto read = ParseKeyboardFile(c.text);
    ASSERT_TRUE(read) << c.name;
    EXPECT_EQ(read->entries, c.entries) << c.name;
    EXPECT_EQ(read->skippedLines, c.skipped) << c.name;
    EXPECT_EQ(read->shortFile, c.shortFile) << c.name;
    // What was taken writes and reads back the same.
    EXPECT_EQ(ParseKeyboardFile(FormatKeyboardFile(read->entries))->entries, read->entries) << c.name;
  }
  // An empty text gives no result at all, unlike a count of 0, which gives an empty table.
  EXPECT_FALSE(ParseKeyboardFile(""));
}

// A line is read from its sixteen-byte chunk when enough bytes follow it
// and byte by byte near the end of the file: both ways give the same.
TEST(KeyboardFileTest, ALineReadsTheSameWithOrWithoutBytesAfterIt) {
  constexpr std::size_t kBytesAfter = 32;  // lines past the count, ignored
  // Reads one line twice, at the end of the file and with 32 line feeds behind it, which leaves
  // room for a full chunk. The count of 1 keeps the added lines from being read as entries.
  const auto readBothWays = [&](const std::string& line) {
    const std::string file = "1\r\n" + line + "\n";
    const auto alone = ParseKeyboardFile(file);
    const auto followed = ParseKeyboardFile(file + std::string(kBytesAfter, '\n'));
    EXPECT_EQ(alone->entries, followed->entries) << line;
    EXPECT_EQ(alone->skippedLines, followed->skippedLines) << line;
    return followed;
  };
  struct Case {
    const char* line;
    std::vector<AcceleratorEntry> entries;
  };
  // Eight digits are cut to 16 bits like shorter numbers: 12345678 - 188 * 65536 = 24910. A CR is
  // passed over before a comma or the line's end, but one followed by a digit spoils the line, as
  // do empty, missing or extra numbers.
  const Case cases[] = {
      {"11,116,10025", {{11, 116, 10025}}},
      {"11,116,10025\r\r", {{11, 116, 10025}}},
      {"1,2\r,3", {{1, 2, 3}}},                          // a CR before a comma
      {"12345678,87654321,1", {{24910, 32689, 1}}},      // eight digits each, the LF past the chunk
      {"12345678,1,1", {{24910, 1, 1}}},
      {"123456789,1,1", {{52501, 1, 1}}},                // nine digits
      {"00000007,08,009", {{7, 8, 9}}},
      {"65536,65537,99999999", {{0, 1, 57599}}},
      {",2,3", {}}, {"1,,3", {}}, {"1,2,", {}}, {"1,2,3,4", {}}, {"1,2", {}}, {"1,2,3\r4", {}},
      {"1, 2,3", {{1, 2, 3}}}, {"1,2,3 ", {{1, 2, 3}}}, {"1,2,3x", {}}, {"1,2,3\xB9", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(readBothWays(c.line)->entries, c.entries) << c.line;
  // Lines of the bytes that matter, every length up to past the chunk.
  std::mt19937 random(57);
  // The comma stands three times to be drawn more often, so that more lines come near the three
  // numbers of a valid one.
  const char kBytes[] = "0123456789,,,\r \t9x\n";
  for (int i = 0; i < 20000; ++i) {
    std::string line(random() % 20, '0');
    // The - 1 leaves out the literal's closing NUL. A drawn line feed cuts the line short, which
    // tests a line end anywhere in the chunk.
    for (char& b : line) b = kBytes[random() % (sizeof(kBytes) - 1)];
    // No expected entries exist for random lines; the agreement of the two readings is the whole
    // check.
    readBothWays(line);
  }
}

TEST(KeyboardFileTest, TheShortestKeyNamesTheCommand) {
  const std::uint16_t V = platform::kKeyVirtual;
  const std::vector<AcceleratorEntry> entries{
      {V | platform::kKeyControl | platform::kKeyShift, 116, 10025},
      {V, 118, 10025},
      {V | platform::kKeyControl, 'N', 57600},
      {V | platform::kKeyControl, 'O', 57600},
  };
  // F7 wins over Ctrl+Shift+F5 although it comes later in the list.
  EXPECT_EQ(ShortestCommandKeyText(entries, 10025), "F7");
  EXPECT_EQ(ShortestCommandKeyText(entries, 57600), "Ctrl+N");  // the first of equally short
  EXPECT_EQ(ShortestCommandKeyText(entries, 57601), "");
}

TEST(KeyboardFileTest, TheBuiltInTableBecomesVirtualEntriesWithNoInversion) {
  platform::AcceleratorTable table;
  table.entries = {{'N', platform::kAccelControl, 57600}, {platform::kVkDelete, 0, 10111}};
  const auto entries = KeyEntriesOf(table);
  ASSERT_EQ(entries.size(), 2u);
  // 11 is 1 for virtual, 2 for no inversion and 8 for Ctrl; Delete has no modifier and gets 1 + 2
  // = 3.
  EXPECT_EQ(entries[0], (AcceleratorEntry{11, 'N', 57600}));
  EXPECT_EQ(entries[1], (AcceleratorEntry{3, 46, 10111}));
}

}  // namespace
