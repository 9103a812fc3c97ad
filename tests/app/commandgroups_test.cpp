// The command groups the build adds to the HV97CMD.INI beside the program:
// one per menu of the built-in bar, titled without "&", whose keys name
// that menu's commands in order and lead back to their ids.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <functional>

#include "platform/system/profile.h"
#include "platform/window/window.h"
#include "support/tempdir.h"
#include "xvfbfixture.h"

namespace {

TEST(CommandGroups, EveryKeyOfAGroupLeadsBackToItsMenusId) {
  const std::string program = xvfbtest::BuiltProgram();
  if (program.empty()) GTEST_SKIP() << "the program is not built";
  const std::string ini = (std::filesystem::path(program).parent_path() / "HV97CMD.INI").string();
  const platform::MenuResource* menu = platform::FindMenuResource("IDR_MAINFRAME");
  ASSERT_NE(menu, nullptr);
  for (std::size_t g = 0; g < menu->items.size(); ++g) {
    char key[32], section[64];
    std::snprintf(key, sizeof key, "G%02zu", g);
    std::snprintf(section, sizeof section, "Halvorine Command Group%02zu", g);
    std::string title = menu->items[g].text;
    std::erase(title, '&');
    EXPECT_EQ(platform::ProfileReadString("Halvorine Command Group", key, "", ini), title);
    std::vector<std::uint16_t> ids;
    std::function<void(const std::vector<platform::MenuItem>&)> walk = [&](const auto& items) {
      for (const platform::MenuItem& item : items) {
        if (item.popup) walk(item.items);
        else if (!item.separator && std::find(ids.begin(), ids.end(), item.id) == ids.end())
          ids.push_back(item.id);
      }
    };
    walk(menu->items[g].items);
    const std::vector<std::string> names = platform::ProfileReadKeys(section, ini);
    ASSERT_FALSE(names.empty()) << section;
    std::size_t at = 0;
    for (const std::string& name : names) {
      const int id = platform::ProfileReadInt("Halvorine Command Name", name, 0, ini);
      EXPECT_EQ(platform::ProfileReadInt(section, name, 0, ini), id) << name;
      // In menu order: the next of the menu's ids that has a name.
      while (at < ids.size() && ids[at] != id) ++at;
      EXPECT_LT(at, ids.size()) << section << " " << name << " " << id;
    }
  }
  EXPECT_EQ(platform::ProfileReadString("Halvorine Command Group", "G" + std::to_string(menu->items.size()), "", ini),
            "");
}

}  // namespace
