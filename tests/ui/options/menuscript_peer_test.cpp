// A saved menu script read by another program: the resource compiler reads
// HV97MENU.SYS (its first line made "1 MENU", the id names defined) as a
// menu resource, and its menu is ours: titles, ids and nesting.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "platform/system/profile.h"
#include "support/tempdir.h"
#include "ui/options/menuscript.h"

namespace {

constexpr char kShippedCommandFile[] = HALV_TEST_DATA_DIR "/../../../resources/files/HV97CMD.INI";
constexpr char kCompiler[] = "x86_64-w64-mingw32-windres";

void Flatten(const std::vector<platform::MenuItem>& items, int depth, std::vector<std::string>& out) {
  for (const platform::MenuItem& m : items) {
    if (m.popup) out.push_back(std::to_string(depth) + " POPUP " + m.text);
    else if (m.separator) out.push_back(std::to_string(depth) + " SEPARATOR");
    // The first recent file is written as "Recent File", whatever it shows.
    else if (m.id == kFirstRecentFileId) out.push_back(std::to_string(depth) + " 57616 Recent File");
    else out.push_back(std::to_string(depth) + " " + std::to_string(m.id) + " " + m.text);
    if (m.popup) Flatten(m.items, depth + 1, out);
  }
}

std::string Utf8(unsigned code) {
  std::string out;
  if (code < 0x80) {
    out += static_cast<char>(code);
  } else if (code < 0x800) {
    out += static_cast<char>(0xC0 | (code >> 6));
    out += static_cast<char>(0x80 | (code & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (code >> 12));
    out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (code & 0x3F));
  }
  return out;
}

// The compiler writes texts beyond ASCII as wide strings of escapes
// (L"Otw\363rz", L"warstw\x0119"): back to UTF-8.
std::string WithoutEscapes(const std::string& rc) {
  std::string out;
  for (std::size_t i = 0; i < rc.size(); ++i) {
    if (rc[i] == 'L' && i + 1 < rc.size() && rc[i + 1] == '"') continue;
    if (rc[i] == '\\' && i + 5 < rc.size() && rc[i + 1] == 'x') {
      out += Utf8(static_cast<unsigned>(std::stoul(rc.substr(i + 2, 4), nullptr, 16)));
      i += 5;
    } else if (rc[i] == '\\' && i + 3 < rc.size() && rc[i + 1] >= '0' && rc[i + 1] <= '7') {
      out += Utf8(static_cast<unsigned>(std::stoul(rc.substr(i + 1, 3), nullptr, 8)));
      i += 3;
    } else {
      out += rc[i];
    }
  }
  return out;
}

TEST(MenuScriptPeer, TheResourceCompilerReadsTheSavedScriptAsOurMenu) {
  if (std::system((std::string("command -v ") + kCompiler + " >/dev/null 2>&1").c_str()) != 0)
    GTEST_SKIP() << kCompiler << " is not installed";
  const platform::MenuResource* builtIn = platform::FindMenuResource("IDR_MAINFRAME");
  ASSERT_NE(builtIn, nullptr);
  // The bar as the script keeps it: what the writer leaves out goes here too.
  const std::vector<platform::MenuItem> bar = BuildMenusFromModel(RecordMenuModel(builtIn->items));
  const std::string ini = kShippedCommandFile;
  std::map<std::string, std::uint16_t> used;
  const std::string script = FormatMenuScript(bar, [&](std::uint16_t id) {
    std::string name = platform::ProfileReadString("Halvorine Command ID Name", "C" + std::to_string(id), "", ini);
    // A name that begins with a digit ("2DSelectionMode") is no macro name
    // for the compiler's preprocessor: such an item goes by its number.
    if (name.empty() || (name[0] >= '0' && name[0] <= '9')) return std::string();
    used[name] = id;
    return name;
  });
  ASSERT_GT(used.size(), 100u);

  testsupport::TempDir dir;
  std::string rc;
  for (const auto& [name, id] : used) rc += "#define " + name + " " + std::to_string(id) + "\r\n";
  rc += "1 MENU" + script.substr(script.find("\r\n"));
  {
    std::ofstream(dir.File("menu.rc"), std::ios::binary) << rc;
  }
  const std::string command = std::string(kCompiler) + " -c 65001 --preprocessor=cpp --preprocessor-arg=-xc -O rc '" +
                              dir.File("menu.rc") + "' '" + dir.File("out.rc") + "' 2>'" + dir.File("err.txt") + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << testsupport::ReadFile(dir.File("err.txt"));
  // Its output is a resource script of numbers, which our reader takes too.
  const auto compiled = ParseMenuScript(WithoutEscapes(testsupport::ReadFile(dir.File("out.rc"))), {});
  ASSERT_TRUE(compiled);
  std::vector<std::string> ours, theirs;
  Flatten(bar, 0, ours);
  Flatten(compiled->menus, 0, theirs);
  for (std::size_t i = 0; i < std::min(ours.size(), theirs.size()); ++i) {
    ASSERT_EQ(theirs[i], ours[i]) << "line " << i;
  }
  EXPECT_EQ(theirs.size(), ours.size());
}

}  // namespace
