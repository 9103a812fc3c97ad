// The command INI file shipped beside the program: every command the program
// knows and every parameter has a one-word name that leads back to it.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "app/commandnames.h"
#include "document/halvdoc_commandmap.h"
#include "platform/system/profile.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

constexpr char kShippedFile[] = HALV_TEST_DATA_DIR "/../../../resources/files/HV97CMD.INI";
constexpr char kIdNameSection[] = "Halvorine Command ID Name";
constexpr std::size_t kNameRoom = 51;
constexpr int kModeMacroElseName = 0;
constexpr int kModeNameOnly = 1;
constexpr int kModeMacroOnly = 2;
// The round trip needs ids as they are stored: with folding, 57643 would come back as 10007 and
// not match.
constexpr int kNoFolding = 1;
// Both ends are included, which makes 117 parameters.
constexpr std::uint16_t kFirstParameter = 41000;
constexpr std::uint16_t kLastParameter = 41116;

// The commands that take typed values, and the ones the typed line reaches
// through another id.
constexpr std::uint16_t kTypedCommands[] = {
    10018, 10020, 10026, 10030, 10043, 10062, 10064, 10065, 10066, 10067, 10068, 10074, 10075, 10076, 10077,
    10078, 10079, 10110, 10113, 10114, 10120, 10121, 10126, 10128, 10129, 10130, 10134, 10135, 10137, 10151,
    10155, 10156, 10171, 10178, 10185, 10186, 10192, 10193, 10194, 10195, 10196, 10197, 10202, 10204, 10205,
    10208, 10209, 10218, 10219, 10220, 10228, 10229, 10302, 10305, 10312, 10313, 10314, 10323, 10324, 10325,
    10326, 10327, 10329, 10330, 10331, 10332, 10335, 10336, 10340, 10354, 10355, 10359, 10392, 10393, 10407,
    10421, 10432, 10433, 10434, 10440, 10441, 10442, 10443, 10444, 10449, 10456, 10457, 10460, 10462, 10468,
    10469, 10471, 10472, 10473, 10474, 10476, 10483, 10487, 10522, 10542, 10600, 10602, 10603, 10606, 10607,
    10652, 10653, 10654, 10655, 10227, 57600, 57601, 57602, 57634, 57635, 57637, 57643, 57644};

// The look-ups run against a copy of the shipped file in a temporary settings folder. The copy is
// written before the paths are built, and an empty read fails in SetUp, so the test body does not
// run.
class ShippedCommandIni : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string text = testsupport::ReadFile(kShippedFile);
    ASSERT_FALSE(text.empty()) << kShippedFile;
    scoped.settingsDir.Write("HV97CMD.INI", text);
    scoped.app.BuildSettingsFilePaths(scoped.settingsDir.path());
  }

  testsupport::ScopedApp scoped;
};

// Accepts 1 to 50 ASCII letters and digits. A length of 51 would leave no room for the NUL in a
// kNameRoom buffer. The ranges are spelled out, so the locale has no say.
bool IsOneWord(const std::string& name) {
  if (name.empty() || name.size() >= kNameRoom) return false;
  for (char c : name)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// The id's names in the three modes, each leading back to the id.
void ExpectCommandNamed(std::uint16_t id) {
  // The macro-only mode has no fallback, so a command with just a plain name fails here. The name
  // found in each mode must also lead back to the id, macro names included. A failed assertion
  // ends the check of this id only; the calling loop takes the next one.
  for (int mode : {kModeNameOnly, kModeMacroElseName, kModeMacroOnly}) {
    std::array<char, kNameRoom> name{};
    ASSERT_NE(CommandNameFromId(id, name.data(), mode), 0) << id << " mode " << mode;
    EXPECT_TRUE(IsOneWord(name.data())) << id << ": " << name.data();
    EXPECT_EQ(CommandIdFromName(name.data(), kNoFolding), id) << name.data();
  }
}

}  // namespace

// For a range entry only the first id is checked.
TEST_F(ShippedCommandIni, EveryCommandOfTheDrawingsMapIsNamed) {
  for (const DocCommandEntry& entry : DocCommandMap()) ExpectCommandNamed(entry.id);
  for (const DocCommandRangeEntry& range : DocCommandRanges()) ExpectCommandNamed(range.first);
}

TEST_F(ShippedCommandIni, EveryCommandThatTakesTypedValuesIsNamed) {
  for (std::uint16_t id : kTypedCommands) ExpectCommandNamed(id);
  EXPECT_EQ(CommandIdFromName("CircleCenterRadius", 0), 10474);
  EXPECT_EQ(CommandIdFromName("circlecenterradius", 0), 10474);
  EXPECT_EQ(CommandIdFromName("EditUndo", 0), 10007);  // the class library's id runs as the program's own
}

// Goes the other way round, from the file to the program: an entry left in the file for an id that
// no longer has a matching name is caught here even if neither the command map nor the typed list
// mentions it. Keys are read straight from the shipped file and consist of a C and the id, so
// "C10001" gives 10001.
TEST_F(ShippedCommandIni, EveryNamedCommandLeadsBackToItsId) {
  const std::vector<std::string> keys = platform::ProfileReadKeys(kIdNameSection, kShippedFile);
  ASSERT_FALSE(keys.empty());
  for (const std::string& key : keys) {
    ASSERT_EQ(key[0], 'C') << key;
    ExpectCommandNamed(static_cast<std::uint16_t>(std::stoul(key.substr(1))));
  }
}

// The name that comes back is the macro name, and there is no fallback to the plain one, so a
// parameter passes only if both names are present and the macro name resolves to the same id.
TEST_F(ShippedCommandIni, EveryParameterIsNamedBothWays) {
  for (std::uint16_t id = kFirstParameter; id <= kLastParameter; ++id) {
    std::array<char, kNameRoom> name{};
    ASSERT_NE(ParameterNameFromId(id, name.data()), 0) << id;
    EXPECT_TRUE(IsOneWord(name.data())) << id << ": " << name.data();
    EXPECT_EQ(ParameterIdFromName(name.data()), id) << name.data();
  }
}
