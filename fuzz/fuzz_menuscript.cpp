// The menu script HV97MENU.SYS. Whatever it holds, the bar read keeps to the
// limits (16 levels, 10,000 items, texts of 79 bytes cut at a character,
// no id a menu may not carry), and what it took, written and read again,
// is the same bar.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzzsupport.h"
#include "ui/options/menuscript.h"

namespace {

std::uint16_t IdOf(std::string_view name) {
  if (name == "Line") return 10025;
  if (name == "Options") return 10300;
  if (name == "RecentFile1") return 57616;
  return 0;
}

std::string NameOf(std::uint16_t id) {
  if (id == 10025) return "Line";
  if (id == 10300) return "Options";
  return {};
}

// A popup on the deepest level keeps its title but not the block it opens
// (skipped to its END): its list is empty there, never deeper.
int Check(const std::vector<platform::MenuItem>& items, int depth) {
  FUZZ_CHECK(depth <= kMaxMenuDepth || items.empty());
  int count = 0;
  for (const platform::MenuItem& m : items) {
    ++count;
    FUZZ_CHECK(m.text.size() <= kMenuTextBytes);
    if (m.popup) count += Check(m.items, depth + 1);
    else if (!m.separator) FUZZ_CHECK(IsCustomisableCommandItem(m.id));
  }
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const auto read = ParseMenuScript(text, IdOf);
  FUZZ_CHECK(read.has_value() == !text.empty());
  if (!read) return 0;
  FUZZ_CHECK(Check(read->menus, 1) <= kMaxMenuItems);
  for (const platform::MenuItem& menu : read->menus) FUZZ_CHECK(menu.popup);
  const std::string written = FormatMenuScript(read->menus, NameOf);
  const auto again = ParseMenuScript(written, IdOf);
  FUZZ_CHECK(again.has_value());
  FUZZ_CHECK(FormatMenuScript(again->menus, NameOf) == written);
  return 0;
}
