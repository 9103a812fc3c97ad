/*
 * Turns the line-based menu text built into the program into trees of menu items and looks menus
 * up by name. ParseMenuResources feeds each line's tokens to a MenuReader, which keeps a stack of
 * the item lists still open. The built-in text is parsed once, on first use, and the lookup and
 * the problem report both read that one result.
 */
#include <algorithm>

#include "platform/window/resourcetext.h"
#include "platform/window/window.h"

namespace resources {
extern const unsigned char kMenuResourceText[];
extern const std::size_t kMenuResourceTextSize;
}  // namespace resources

namespace platform {

using resourcetext::IsWord;
using resourcetext::Token;

namespace {

class MenuReader {
 public:
  explicit MenuReader(std::vector<MenuResource>& out) : out_(out) {}

  // Takes one line's tokens, of which there must be at least one, and returns what is wrong with
  // it, or an empty string when the line is accepted.
  std::string Line(const std::vector<Token>& t) {
    if (IsWord(t[0], "MENU")) {
      if (!open_.empty()) return "MENU inside a menu";
      if (t.size() != 2 || t[1].quoted) return "MENU needs one name";
      for (const auto& m : out_)
        if (m.name == t[1].text) return "menu name used twice";
      out_.push_back({t[1].text, {}});
      open_.push_back(&out_.back().items);
      return {};
    }
    if (open_.empty()) return "line outside a menu";
    if (IsWord(t[0], "END")) {
      if (t.size() != 1) return "text after END";
      open_.pop_back();
      return {};
    }
    auto& items = *open_.back();
    if (IsWord(t[0], "SEPARATOR")) {
      if (t.size() != 1) return "text after SEPARATOR";
      MenuItem item;
      item.separator = true;
      items.push_back(std::move(item));
      return {};
    }
    if (IsWord(t[0], "POPUP")) {
      if (t.size() != 2 || !t[1].quoted) return "POPUP needs one quoted text";
      MenuItem item;
      item.popup = true;
      item.text = t[1].text;
      items.push_back(std::move(item));
      // Taken after the push, since the push may move the items. The pointer stays good because a
      // list gets no new items while a popup inside it is open.
      open_.push_back(&items.back().items);
      return {};
    }
    if (IsWord(t[0], "ITEM")) {
      if (t.size() < 3 || !t[2].quoted) return "ITEM needs an id and a quoted text";
      const auto id = resourcetext::ParseNumber(t[1]);
      // The upper bound keeps the cast to 16 bits from losing anything; 0 is refused as well.
      if (!id || *id < 1 || *id > 65535) return "bad command id";
      MenuItem item;
      item.id = static_cast<std::uint16_t>(*id);
      item.text = t[2].text;
      for (std::size_t i = 3; i < t.size(); ++i) {
        if (IsWord(t[i], "GRAYED")) item.grayed = true;
        else if (IsWord(t[i], "CHECKED")) item.checked = true;
        else return "unknown item option";
      }
      items.push_back(std::move(item));
      return {};
    }
    return "unknown line";
  }

  bool Closed() const { return open_.empty(); }

 private:
  std::vector<MenuResource>& out_;
  // Innermost list last: a MENU with one POPUP open holds two entries, and each END drops one.
  std::vector<std::vector<MenuItem>*> open_;
};

struct BuiltInMenuData {
  std::vector<MenuResource> menus;
  std::string problems;
};

const BuiltInMenuData& MenuData() {
  static const BuiltInMenuData data = [] {
    BuiltInMenuData d;
    ResourceError error;
    if (!ParseMenuResources(resourcetext::EmbeddedText(resources::kMenuResourceText,
                                                       resources::kMenuResourceTextSize),
                            d.menus, &error))
      d.problems = "menus: line " + std::to_string(error.line) + ": " + error.message + "\n";
    return d;
  }();
  return data;
}

}  // namespace

bool ParseMenuResources(std::string_view text, std::vector<MenuResource>& out,
                        ResourceError* error) {
  // Work goes on in a copy, so a failure leaves the caller's menus as they were, while names
  // already there still count as used.
  std::vector<MenuResource> menus = out;
  MenuReader reader(menus);
  ResourceError e;
  bool ok = resourcetext::ForEachLine(
      text, [&](int, const std::vector<Token>& t) { return reader.Line(t); }, e.line, e.message);
  if (ok && !reader.Closed()) {
    ok = false;
    e.message = "menu not closed by END";
  }
  if (!ok) {
    if (error) *error = e;
    return false;
  }
  out = std::move(menus);
  return true;
}

const std::vector<MenuResource>& BuiltInMenus() { return MenuData().menus; }

// The match is exact, case included. The pointer leads into the static data, so the caller must
// not free it; an unknown name gives null.
const MenuResource* FindMenuResource(std::string_view name) {
  const auto& menus = BuiltInMenus();
  auto it = std::find_if(menus.begin(), menus.end(), [&](const MenuResource& m) { return m.name == name; });
  return it == menus.end() ? nullptr : &*it;
}

std::string AcceleratorResourceProblems();

std::string MenuResourceProblems() { return MenuData().problems + AcceleratorResourceProblems(); }

}  // namespace platform
