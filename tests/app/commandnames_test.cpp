/*
 * Tests the look-ups that turn command and parameter names into ids and back, using small INI
 * files written for each test. LookupCommandIni is tested first, for its search order, its cutting
 * to the buffer and its handling of changed files; the name functions are then run against tables
 * of expected results. The fixture keeps the program folder, a second folder and the settings
 * folder apart, so a test can tell which file an answer came from. WriteCommandIni has to run
 * before a look-up that expects entries, and may be called again to replace the file.
 */
#include "app/commandnames.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/system/profile.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

// Room the name functions write into (50 characters and the NUL).
constexpr std::size_t kNameRoom = 51;
using NameBuffer = std::array<char, kNameRoom>;

// The first mode prefers the macro name and falls back to the plain one; the other two accept only
// their own kind and report failure otherwise.
constexpr int kModeMacroElseName = 0;
constexpr int kModeNameOnly = 1;
constexpr int kModeMacroOnly = 2;
// Folding replaces some ids by the one they run as, for example 57634 by 10004; without it the
// stored id is returned.
constexpr int kFold = 0;
constexpr int kNoFolding = 1;

// A command INI file beside the program and two listed files: one in the
// program's folder ("*\"), one named by its full path.
class CommandNamesTest : public ::testing::Test {
 protected:
  // A listed file that starts with "*\" is looked for in this folder.
  void SetUp() override { scoped.app.m_strProgramFolder = programDir.path(); }

  // Writes HV97CMD.INI where the application's settings-file table says it is.
  void WriteCommandIni(const std::string& text) {
    // The refresh follows the write, so that a second call within one test is noticed by the next
    // look-up.
    scoped.settingsDir.Write("HV97CMD.INI", text);
    platform::RefreshSharedProfileIndexes();
    scoped.app.BuildSettingsFilePaths(scoped.settingsDir.path());
  }

  // Also checks on each call that the returned length is that of the text in the buffer, without
  // the NUL.
  std::string Lookup(const char* section, const char* key, const char* def = "") {
    std::array<char, 260> out{};
    const std::size_t length = LookupCommandIni(section, key, def, out.data(), out.size());
    EXPECT_EQ(length, std::string(out.data()).size());
    return out.data();
  }

  // Members are destroyed in reverse order, so the application goes before the two folders its
  // settings refer to.
  testsupport::TempDir programDir;
  testsupport::TempDir otherDir;
  testsupport::ScopedApp scoped;
};

}  // namespace

TEST_F(CommandNamesTest, SearchOrderAcrossTheListedFiles) {
  programDir.Write("EXTRA.INI", "[S]\nShared=from extra\nOnlyExtra=extra\nBlankInMain=extra fills it\n");
  const std::string second = otherDir.Write("SECOND.INI", "[S]\nShared=from second\nOnlySecond=second\nOnlyExtra=second\n");
  const std::string third = otherDir.Write("THIRD.INI", "[S]\nOnlyThird=third\n");
  // The list leaves out File3 on purpose: the numbering has to be unbroken, and the search ends at
  // the first gap. OnlyExtra stands in both EXTRA.INI and SECOND.INI, which shows that File1 is
  // asked before File2.
  WriteCommandIni("[S]\nShared=from main\nBlankInMain=\n"
                  "[Command INI Files]\nFile1=*\\EXTRA.INI\nFile2=" + second + "\nFile4=" + third + "\n");
  struct Case {
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Shared", "from main"},           // HV97CMD.INI always first
      {"shared", "from main"},           // keys without regard to case
      {"OnlyExtra", "extra"},            // the first listed file that has it wins
      {"OnlySecond", "second"},
      {"BlankInMain", "extra fills it"}, // an empty value counts as missing
      {"OnlyThird", "<default>"},        // File3 missing: File4 is never read
  };
  for (const Case& c : cases) EXPECT_EQ(Lookup("S", c.key, "<default>"), c.expected) << c.key;
  EXPECT_EQ(Lookup("s", "onlyextra"), "extra");
}

// The result is cut to the buffer size less one for the NUL, so 8 bytes hold 7 characters, for a
// default as for a value from the file. A size of zero or a null buffer gives 0.
TEST_F(CommandNamesTest, LookupCutsToTheBufferAndHandlesNoFile) {
  std::array<char, 8> small{};
  EXPECT_EQ(LookupCommandIni("S", "K", "a long default", small.data(), small.size()), 7u);
  EXPECT_STREQ(small.data(), "a long ");  // nothing there at all: the default, cut

  WriteCommandIni("[S]\nK=" + std::string(80, 'n') + "\n");
  EXPECT_EQ(LookupCommandIni("S", "K", "", small.data(), small.size()), 7u);
  EXPECT_STREQ(small.data(), "nnnnnnn");
  EXPECT_EQ(LookupCommandIni("S", "K", "", small.data(), 0), 0u);
  EXPECT_EQ(LookupCommandIni("S", "K", "", nullptr, 5), 0u);
}

TEST_F(CommandNamesTest, ChangedFileIsReadAgain) {
  WriteCommandIni("[Halvorine Command Name]\nLine=10001\n");
  EXPECT_EQ(CommandIdFromName("Line", kFold), 10001);
  // Asking twice gives a remembered answer the chance to be used before the file is replaced.
  EXPECT_EQ(CommandIdFromName("Line", kFold), 10001);
  WriteCommandIni("[Halvorine Command Name]\nLine=10002\nArc=10003\n");
  EXPECT_EQ(CommandIdFromName("Line", kFold), 10002);
  EXPECT_EQ(CommandIdFromName("Arc", kFold), 10003);
}

// The files are resolved once for a run of look-ups: a listed file written
// since, and a listed "*\" file once the program's folder is another, are
// what the next look-up reads.
TEST_F(CommandNamesTest, ListedFilesAreFollowedWhenTheyOrTheProgramsFolderChange) {
  programDir.Write("EXTRA.INI", "[Halvorine Command Name]\nLine=10001\n");
  WriteCommandIni("[Command INI Files]\nFile1=*\\EXTRA.INI\n");
  EXPECT_EQ(CommandIdFromName("Line", kFold), 10001);
  programDir.Write("EXTRA.INI", "[Halvorine Command Name]\nLine=10002\n");
  platform::RefreshSharedProfileIndexes();
  EXPECT_EQ(CommandIdFromName("Line", kFold), 10002);
  otherDir.Write("EXTRA.INI", "[Halvorine Command Name]\nLine=10003\n");
  // No refresh is called here: the change of folder alone must make "*\EXTRA.INI" resolve to the
  // other file.
  scoped.app.m_strProgramFolder = otherDir.path();
  EXPECT_EQ(CommandIdFromName("Line", kFold), 10003);
}

TEST_F(CommandNamesTest, CommandIdFromNameTable) {
  // Line stands in both sections with different values, and the expected 10001 shows that the name
  // section is asked before the id section. A value that is not a number is taken as a symbol and
  // looked up in the id section, as with ID_DRAW_LINE.
  WriteCommandIni(
      "[Halvorine Command Name]\n"
      "Line=10001\n"
      "SymbolicLine=ID_DRAW_LINE\n"
      "Orphan=ID_NOWHERE\n"
      "Wrapped=70000\n"
      "Largest=65535\n"
      "Padded=0010010\n"
      "Trailing=100x\n"
      "Negative=-1\n"
      "Words=line\n"
      "Undo=57643\n"
      "FileNew=57600\n"
      "FileOpen=57601\n"
      "OldOpen=10037\n"
      "FileClose=57602\n"
      "Copy=57634\n"
      "Cut=57635\n"
      "Paste=57637\n"
      "Redo=57644\n"
      "Immediate1=10157\n"
      "Immediate2=10158\n"
      "DuplicateAgain=10168\n"
      "MoveAgain=10170\n"
      "RotateFirst=10172\n"
      "RotateLast=10177\n"
      "AfterRotate=10178\n"
      "MovePoints=10388\n"
      "[Halvorine Command ID]\n"
      "ID_DRAW_LINE=10001\n"
      "OnlyHere=10020\n"
      "ViaIdSection=ID_DRAW_LINE\n"
      "Line=99\n");
  struct Case {
    const char* name;
    std::uint16_t folded;
    std::uint16_t unfolded;
  };
  // Several stored ids can fold to one: 10172 and 10177 both become 10171, while 10178 just past
  // them stays as it is. OldOpen and FileOpen likewise meet at 10228. Wrapped must give 0 and not
  // 70000 - 65536 = 4464.
  const Case cases[] = {
      {"Line", 10001, 10001},
      {"LINE", 10001, 10001},
      {"line", 10001, 10001},
      {"SymbolicLine", 10001, 10001},  // resolved through the id section
      {"ViaIdSection", 10001, 10001},  // found in the id section, then resolved there
      {"OnlyHere", 10020, 10020},
      {"Orphan", 0, 0},                // a symbol with no entry
      {"Wrapped", 0, 0},               // above 65535: no command, never its low 16 bits
      {"Largest", 65535, 65535},
      {"Padded", 10010, 10010},
      {"Trailing", 0, 0},
      {"Negative", 0, 0},
      {"Words", 0, 0},
      {"Unknown", 0, 0},
      {"", 0, 0},
      {"Undo", 10007, 57643},
      {"FileNew", 10227, 57600},
      {"FileOpen", 10228, 57601},
      {"OldOpen", 10228, 10037},
      {"FileClose", 10387, 57602},
      {"Copy", 10004, 57634},
      {"Cut", 10005, 57635},
      {"Paste", 10006, 57637},
      {"Redo", 10008, 57644},
      {"Immediate1", 10417, 10157},
      {"Immediate2", 10418, 10158},
      {"DuplicateAgain", 10167, 10168},
      {"MoveAgain", 10169, 10170},
      {"RotateFirst", 10171, 10172},
      {"RotateLast", 10171, 10177},
      {"AfterRotate", 10178, 10178},
      {"MovePoints", 10337, 10388},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CommandIdFromName(c.name, kFold), c.folded) << c.name;
    EXPECT_EQ(CommandIdFromName(c.name, kNoFolding), c.unfolded) << c.name;
  }
  EXPECT_EQ(CommandIdFromName(nullptr, kFold), 0);
}

TEST_F(CommandNamesTest, CommandNameFromIdModes) {
  // The macro name is found in two steps: C10001 gives Line, and Line is then the key in the macro
  // section, where it matches "line" regardless of case and gives DrawLine. Arc has no entry
  // there, so only the macro-only mode fails for it.
  WriteCommandIni(
      "[Halvorine Command ID Name]\n"
      "C10001=Line\n"
      "C10002=Arc\n"
      "C10003=" + std::string(60, 'L') + "\n"
      "[Halvorine Macro Command Name]\n"
      "line=DrawLine\n");
  struct Case {
    std::uint16_t id;
    int mode;
    int found;
    const char* name;
  };
  const Case cases[] = {
      {10001, kModeNameOnly, 1, "Line"},     {10001, kModeMacroElseName, 1, "DrawLine"},
      {10001, kModeMacroOnly, 1, "DrawLine"}, {10002, kModeNameOnly, 1, "Arc"},
      {10002, kModeMacroElseName, 1, "Arc"},  {10002, kModeMacroOnly, 0, ""},
      {10009, kModeNameOnly, 0, ""},          {10009, kModeMacroElseName, 0, ""},
  };
  for (const Case& c : cases) {
    NameBuffer name;
    // Filling the buffer with '#' shows that a failed look-up still writes an empty string;
    // leftover characters would fail the comparison.
    name.fill('#');
    EXPECT_EQ(CommandNameFromId(c.id, name.data(), c.mode) != 0, c.found != 0) << c.id << " mode " << c.mode;
    EXPECT_STREQ(name.data(), c.name) << c.id << " mode " << c.mode;
  }
  NameBuffer name;
  name.fill('#');
  ASSERT_NE(CommandNameFromId(10003, name.data(), kModeNameOnly), 0);
  EXPECT_EQ(std::string(name.data()), std::string(50, 'L'));  // cut to 50, within the room
}

TEST_F(CommandNamesTest, ParameterNamesBothWays) {
  // Radius goes from P41000 through the macro section, matched without regard to case, to
  // MacroRadius. In the other direction IDM_ANGLE is resolved through the parameter id section,
  // but ID_ANGLE gives 0 although it has an entry there: the prefix decides. Huge is above 65535
  // and gives 0, not its low 16 bits, 9928.
  WriteCommandIni(
      "[Halvorine Command Parameter ID Name]\n"
      "P41000=Radius\n"
      "P41001=Angle\n"
      "[Halvorine Macro Command Parameter Name]\n"
      "RADIUS=MacroRadius\n"
      "[Halvorine Command Parameter Name]\n"
      "Radius=41000\n"
      "Symbolic=IDM_ANGLE\n"
      "CommandMarker=ID_ANGLE\n"
      "Huge=141000\n"
      "[Halvorine Command Parameter ID]\n"
      "IDM_ANGLE=41001\n"
      "ID_ANGLE=41001\n"
      "OnlyHere=41002\n");
  NameBuffer name;
  EXPECT_NE(ParameterNameFromId(41000, name.data()), 0);
  EXPECT_STREQ(name.data(), "MacroRadius");
  EXPECT_EQ(ParameterNameFromId(41001, name.data()), 0);  // a name but no macro name: no fallback
  EXPECT_STREQ(name.data(), "");
  EXPECT_EQ(ParameterNameFromId(41005, name.data()), 0);

  struct Case {
    const char* name;
    std::uint16_t id;
  };
  const Case cases[] = {{"Radius", 41000}, {"radius", 41000},   {"Symbolic", 41001}, {"CommandMarker", 0},
                        {"OnlyHere", 41002}, {"Huge", 0},       {"Nothing", 0}};
  for (const Case& c : cases) EXPECT_EQ(ParameterIdFromName(c.name), c.id) << c.name;
}
