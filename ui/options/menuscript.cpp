#include "ui/options/menuscript.h"

#include <algorithm>
#include <cstring>
#include <iterator>

using platform::MenuItem;

namespace {

std::string_view TrimSpaces(std::string_view s) {
  // The script's indents and padding are runs of spaces: eight at a time.
  constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;
  for (std::uint64_t eight = 0; s.size() >= 8; s.remove_prefix(8)) {
    std::memcpy(&eight, s.data(), 8);
    if (eight != kEightSpaces) break;
  }
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Against an upper-case keyword, letters of either case (ASCII only: the
// keywords are, and the user's locale changes no letter of them).
bool EqualsNoCase(std::string_view a, std::string_view upper) {
  if (a.size() != upper.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char c = a[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != upper[i]) return false;
  }
  return true;
}

// The last `c` of s (npos when none), found a word at a time.
std::size_t FindLast(std::string_view s, char c) {
  const void* at = s.empty() ? nullptr : ::memrchr(s.data(), c, s.size());
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
}

bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

MenuItem Separator() {
  MenuItem m;
  m.separator = true;
  return m;
}

MenuItem Popup(const platform::MenuText& text) {
  MenuItem m;
  m.popup = true;
  m.text = text;
  return m;
}

MenuItem Command(std::uint16_t id, const platform::MenuText& text) {
  MenuItem m;
  m.id = id;
  m.text = text;
  return m;
}

// A script text as an item keeps it: its first "\t" pair as a tab, then cut
// to the item's length, written into the item's own text.
void SetItemText(platform::MenuText& out, std::string_view text) {
  const std::size_t at = text.find("\\t");
  if (at == std::string_view::npos) {
    out.Assign(text.substr(0, CutMenuTextLength(text)));
    return;
  }
  // The text with its tab, up to one byte past the cut (the cut looks at it).
  char joined[kMenuTextBytes + 1];
  std::size_t length = 0;
  const auto put = [&](std::string_view part) {
    const std::size_t n = std::min(part.size(), sizeof(joined) - length);
    std::memcpy(joined + length, part.data(), n);
    length += n;
  };
  put(text.substr(0, at));
  put("\t");
  put(text.substr(at + 2));
  const std::string_view whole(joined, length);
  out.Assign(whole.substr(0, CutMenuTextLength(whole)));
}

std::size_t CountItems(const std::vector<MenuItem>& items) {
  std::size_t n = items.size();
  for (const MenuItem& item : items) n += CountItems(item.items);
  return n;
}

// The script's lines, read one at a time.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  std::optional<std::string_view> Next() {
    if (done_) return std::nullopt;
    const std::size_t end = text_.find('\n');
    std::string_view line = text_.substr(0, end);
    if (end == std::string_view::npos) done_ = true;
    else text_.remove_prefix(end + 1);
    return line;
  }

 private:
  std::string_view text_;
  bool done_ = false;
};

class ScriptParser {
 public:
  ScriptParser(LineReader& lines, const MenuIdOfName& idOfName, MenuScriptRead& out)
      : lines_(lines), idOfName_(idOfName), out_(out), blockItems_(kMaxMenuDepth + 1) {}

  // The file's outer level: each BEGIN starts a block of the bar.
  void TopLevel() {
    while (const auto raw = lines_.Next()) {
      // Other lines of this level, the header among them, say nothing.
      if (EqualsNoCase(TrimSpaces(*raw), "BEGIN")) Block(out_.menus, 1);
    }
  }

 private:
  // One block into `target` at nesting `depth` (1 for the bar's own
  // block). Its items gather in the depth's work list (whose room stays
  // from block to block) and join the target at the block's end, in one
  // step.
  void Block(std::vector<MenuItem>& target, int depth) {
    std::vector<MenuItem>& parent = blockItems_[static_cast<std::size_t>(depth)];
    parent.clear();
    ReadBlockInto(parent, depth);
    target.reserve(target.size() + parent.size());
    std::move(parent.begin(), parent.end(), std::back_inserter(target));
    parent.clear();
  }

  void ReadBlockInto(std::vector<MenuItem>& parent, int depth) {
    // The current popup: an index into parent, or a popup made without a
    // title, whose items are read and dropped.
    constexpr std::size_t kNone = static_cast<std::size_t>(-1);
    std::size_t current = kNone;
    std::optional<MenuItem> detached;
    while (const auto raw = lines_.Next()) {
      const std::string_view line = TrimSpaces(*raw);
      if (EqualsNoCase(line, "END")) return;
      if (EqualsNoCase(line, "BEGIN")) {
        std::vector<MenuItem>* into = detached ? &detached->items : current != kNone ? &parent[current].items : nullptr;
        if (!into) {
          ++out_.skippedLines;
        } else if (depth >= kMaxMenuDepth) {
          ++out_.skippedDeepBlocks;
          SkipBlock();
        } else {
          Block(*into, depth + 1);
        }
        continue;
      }
      if (StartsWith(line, "POPUP ")) {
        current = kNone;
        detached.reset();
        const std::size_t first = line.find('"');
        if (first == std::string_view::npos) {
          detached = Popup({});
          ++out_.skippedLines;
          continue;
        }
        const std::size_t last = FindLast(line, '"');
        const std::string_view title =
            last > first ? line.substr(first + 1, last - first - 1) : line.substr(first + 1);
        if (!Take()) {
          detached = Popup({});
          continue;
        }
        MenuItem& popup = parent.emplace_back();
        popup.popup = true;
        SetItemText(popup.text, title);
        current = parent.size() - 1;
        continue;
      }
      if (StartsWith(line, "MENUITEM ")) {
        // Read in place; taken back when it gives no item. The bar itself
        // holds menus only.
        if (!ReadItem(line, parent.emplace_back()) || depth == 1 || !Take()) {
          parent.pop_back();
          ++out_.skippedLines;
        }
        continue;
      }
      if (!line.empty()) ++out_.skippedLines;
    }
  }

  // Counts an item against the limit; false once it is reached.
  bool Take() {
    if (taken_ >= kMaxMenuItems) {
      out_.itemLimitReached = true;
      return false;
    }
    ++taken_;
    return true;
  }

  // A MENUITEM line into a new item; false for one that gives no item.
  bool ReadItem(std::string_view line, MenuItem& item) {
    const std::size_t first = line.find('"');
    if (first == std::string_view::npos) {
      item.separator = true;
      return true;
    }
    const std::size_t comma = FindLast(line, ',');
    if (comma == std::string_view::npos) return false;
    const std::size_t last = FindLast(line, '"');
    const std::string_view text = last > first ? line.substr(first + 1, last - first - 1) : std::string_view();
    const std::string_view idPart = TrimSpaces(line.substr(comma + 1));
    std::uint32_t id = idOfName_ ? idOfName_(idPart) : 0;
    if (id == 0) {
      if (idPart.empty()) return false;
      for (char c : idPart) {
        if (c < '0' || c > '9') break;
        id = id * 10 + static_cast<std::uint32_t>(c - '0');
        if (id > 0xFFFF) return false;
      }
    }
    if (id == 0 || id >= kFirstWindowListId || (id > kFirstRecentFileId && id <= kLastRecentFileId)) return false;
    item.id = static_cast<std::uint16_t>(id);
    SetItemText(item.text, text);
    return true;
  }

  // Reads past a block to its END, nested blocks and all.
  void SkipBlock() {
    int open = 1;
    while (const auto raw = lines_.Next()) {
      const std::string_view line = TrimSpaces(*raw);
      if (EqualsNoCase(line, "BEGIN")) ++open;
      else if (EqualsNoCase(line, "END") && --open == 0) return;
    }
  }

  LineReader& lines_;
  const MenuIdOfName& idOfName_;
  MenuScriptRead& out_;
  int taken_ = 0;
  std::vector<std::vector<MenuItem>> blockItems_;  // by depth, 1 to kMaxMenuDepth
};

void RecordItems(const std::vector<MenuItem>& items, std::int32_t depth, std::vector<MenuModelEntry>& out) {
  for (const MenuItem& item : items) {
    if (item.popup) {
      out.push_back({depth, kMenuPopupId, item.text});
      RecordItems(item.items, depth + 1, out);
    } else if (item.separator) {
      out.push_back({depth, 0, {}});
    } else if (IsCustomisableCommandItem(item.id)) {
      out.push_back({depth, item.id, item.text});
    }
  }
}

// The entries from `at` on with a depth of at least `level`, into parent.
void BuildItems(const std::vector<MenuModelEntry>& model, std::size_t& at, std::int32_t level,
                std::vector<MenuItem>& parent) {
  while (at < model.size() && model[at].depth >= level) {
    const MenuModelEntry& e = model[at++];
    if (e.id == kMenuPopupId) {
      parent.push_back(Popup(e.text));
      BuildItems(model, at, e.depth + 1, parent.back().items);
    } else if (e.id == 0) {
      parent.push_back(Separator());
    } else {
      parent.push_back(Command(e.id, e.text));
    }
  }
}

std::string Indent(int depth) { return std::string(static_cast<std::size_t>(depth) * 4, ' '); }

// A text as the script holds it: the first tab as "\t".
std::string ScriptText(std::string_view view) {
  std::string text(view);
  if (const std::size_t at = text.find('\t'); at != std::string::npos) text.replace(at, 1, "\\t");
  return text;
}

void WriteItems(const std::vector<MenuItem>& items, int depth, const MenuNameOfId& nameOfId, std::string& out) {
  for (std::size_t i = 0; i < items.size(); ++i) {
    const MenuItem& item = items[i];
    if (item.popup) {
      out += Indent(depth) + "POPUP \"" + ScriptText(item.text) + "\"\r\n";
      out += Indent(depth) + "BEGIN\r\n";
      WriteItems(item.items, depth + 1, nameOfId, out);
      out += Indent(depth) + "END\r\n";
      continue;
    }
    if (item.separator) {
      if (i + 1 >= items.size()) continue;
      const MenuItem& next = items[i + 1];
      if (next.separator || (!next.popup && next.id == kFirstWindowListId)) continue;
      out += Indent(depth) + "MENUITEM SEPARATOR\r\n";
      continue;
    }
    if (!IsCustomisableCommandItem(item.id)) continue;
    std::string name = nameOfId ? nameOfId(item.id) : std::string();
    const std::string_view text =
        item.id == kFirstRecentFileId && !name.empty() ? std::string_view("Recent File") : item.text.View();
    if (name.empty()) name = std::to_string(item.id);
    std::string part = "MENUITEM \"" + ScriptText(text) + "\",";
    const std::size_t length = Utf8Length(part);
    part += std::string(length > 38 ? 1 : 40 - length, ' ');
    out += Indent(depth) + part + name + "\r\n";
  }
}

bool Reaches(const std::vector<MenuItem>& items, std::uint16_t id) {
  return std::any_of(items.begin(), items.end(), [&](const MenuItem& m) {
    return m.popup ? Reaches(m.items, id) : (!m.separator && m.id == id);
  });
}

}  // namespace

bool IsCustomisableCommandItem(std::uint16_t id) {
  return id != 0 && id < kFirstWindowListId && !(id > kFirstRecentFileId && id <= kLastRecentFileId);
}

std::vector<MenuModelEntry> RecordMenuModel(const std::vector<MenuItem>& menus) {
  std::vector<MenuModelEntry> model;
  model.reserve(CountItems(menus));
  for (const MenuItem& menu : menus) {
    if (!menu.popup) continue;
    model.push_back({0, kMenuPopupId, menu.text});
    RecordItems(menu.items, 1, model);
    if (model.back().id == 0 && model.back().depth > 0) model.pop_back();
  }
  return model;
}

std::vector<MenuItem> BuildMenusFromModel(const std::vector<MenuModelEntry>& model) {
  std::vector<MenuItem> menus;
  std::size_t at = 0;
  while (at < model.size()) {
    const MenuModelEntry& e = model[at++];
    if (e.depth != 0) continue;  // items before the first menu belong to none
    menus.push_back(Popup(e.text));
    BuildItems(model, at, 1, menus.back().items);
  }
  return menus;
}

std::optional<MenuScriptRead> ParseMenuScript(std::string_view text, const MenuIdOfName& idOfName) {
  if (text.empty()) return std::nullopt;
  MenuScriptRead out;
  LineReader lines(text);
  ScriptParser(lines, idOfName, out).TopLevel();
  return out;
}

std::string FormatMenuScript(const std::vector<MenuItem>& menus, const MenuNameOfId& nameOfId) {
  std::string out = "HALVORINE MENU\r\nBEGIN\r\n";
  for (const MenuItem& menu : menus) {
    if (!menu.popup) continue;
    out += Indent(1) + "POPUP \"" + ScriptText(menu.text) + "\"\r\n";
    out += Indent(1) + "BEGIN\r\n";
    WriteItems(menu.items, 2, nameOfId, out);
    out += Indent(1) + "END\r\n";
  }
  out += "END\r\n";
  return out;
}

bool MenusReachCommand(const std::vector<MenuItem>& menus, std::uint16_t id) { return Reaches(menus, id); }

std::size_t CutMenuTextLength(std::string_view text, std::size_t bytes) {
  if (text.size() <= bytes) return text.size();
  std::size_t end = bytes;
  // Back to the start of the character the cut would split.
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return end;
}

std::string CutMenuText(std::string_view text, std::size_t bytes) {
  return std::string(text.substr(0, CutMenuTextLength(text, bytes)));
}

std::size_t Utf8Length(std::string_view text) {
  return static_cast<std::size_t>(
      std::count_if(text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}
