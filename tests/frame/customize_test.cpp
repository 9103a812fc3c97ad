// The frame's keyboard file and key texts without a window: the start-up
// load from HV97KEY.SYS, a count of 0, the key-to-file sections made when
// HV97KEY.INI is missing, and the shortest key behind each menu item.
#include <gtest/gtest.h>

#include <fstream>

#include "frame/mainframe.h"
#include "platform/system/profile.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "ui/options/keyfile.h"

namespace {

// Searches the menu bar depth first and gives the text of the first item with this id, or an empty
// string if there is none. The search is a std::function because a lambda has no name by which to
// call itself.
std::string ItemText(const CMainFrame& frame, std::uint16_t id) {
  std::function<std::string(const std::vector<platform::MenuItem>&)> find =
      [&](const std::vector<platform::MenuItem>& items) -> std::string {
    for (const platform::MenuItem& item : items) {
      if (item.popup) {
        // An empty result means the popup does not hold the id, so the search goes on with the
        // next item.
        if (std::string t = find(item.items); !t.empty()) return t;
      } else if (item.id == id) {
        return item.text;
      }
    }
    return {};
  };
  return find(frame.MenuBar());
}

TEST(FrameKeyboardFile, TheFileIsTheTableAndTheMenusShowItsShortestKeys) {
  testsupport::ScopedApp scoped;
  // The file holds a count and then one line per key with flags, key code and command. Command
  // 10025 gets Ctrl+Shift+F5 first and plain F7 second, so the F7 in its menu text shows that the
  // shortest key wins, not the first.
  std::ofstream(scoped.app.GetSettingsFilePath(kAcceleratorFile), std::ios::binary)
      << "3\r\n" << (platform::kKeyVirtual | platform::kKeyControl | platform::kKeyShift) << ",116,10025\r\n"
      << platform::kKeyVirtual << ",118,10025\r\n" << (platform::kKeyVirtual | platform::kKeyControl)
      << ",77,57600\r\n";
  scoped.frame.LoadKeyboardAccelerators(true);
  ASSERT_TRUE(scoped.frame.AcceleratorList());
  EXPECT_EQ(scoped.frame.AcceleratorList()->size(), 3u);
  EXPECT_EQ(ItemText(scoped.frame, 10025), "&Linia\tF7");
  EXPECT_EQ(ItemText(scoped.frame, 57600), "&Nowy\tCtrl+M");
  EXPECT_EQ(ItemText(scoped.frame, 57601), "&Otwórz...") << "its Ctrl+O is no key of the file";
  // HV97KEY.INI was missing: it now holds the two sections, empty.
  const std::string ini = scoped.app.GetSettingsFilePath(kKeyFile);
  const std::vector<std::string> sections = platform::ProfileReadSections(ini);
  EXPECT_EQ(sections, (std::vector<std::string>{"File-Command", "Command-File"}));
  // The first LF must stand directly behind the first CR.
  EXPECT_EQ(testsupport::ReadFile(ini).find('\n'), testsupport::ReadFile(ini).find("\r\n") + 1) << "CR LF";
}

TEST(FrameKeyboardFile, ACountOfZeroIsAnEmptyTableAndTheBuiltInTableComesBackWithoutFiles) {
  testsupport::ScopedApp scoped;
  const std::string ini = scoped.app.GetSettingsFilePath(kKeyFile);
  // Writing these entries also creates the INI file, so the load finds it and must leave its
  // contents alone.
  platform::ProfileWriteString("Command-File", "25000", "/bin/true", ini);
  platform::ProfileWriteString("Menu-Command-File", "25000", "/bin/true", ini);
  // The count decides how much is read: with 0 the key line after it is ignored and the table is
  // empty, which is not the same as having no table.
  std::ofstream(scoped.app.GetSettingsFilePath(kAcceleratorFile), std::ios::binary) << "0\r\n9,78,57600\r\n";
  scoped.frame.LoadKeyboardAccelerators(true);
  EXPECT_TRUE(scoped.frame.AcceleratorList()->empty());
  EXPECT_EQ(ItemText(scoped.frame, 57600), "&Nowy") << "every item loses its key text";
  EXPECT_EQ(platform::ProfileReadString("Command-File", "25000", "", ini), "/bin/true") << "the INI file existed";
  // Loading without files brings the built-in table back, and with it the Ctrl+N in the menu text.
  scoped.frame.LoadKeyboardAccelerators(false);
  EXPECT_EQ(*scoped.frame.AcceleratorList(), KeyEntriesOf(*platform::FindAcceleratorTable("IDR_ACCELERATOR1")));
  EXPECT_EQ(ItemText(scoped.frame, 57600), "&Nowy\tCtrl+N");
  EXPECT_EQ(platform::ProfileReadString("Command-File", "25000", "", ini), "") << "emptied without files";
  EXPECT_EQ(platform::ProfileReadString("Menu-Command-File", "25000", "", ini), "/bin/true") << "menus keep theirs";
}

}  // namespace
