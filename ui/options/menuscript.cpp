#include "ui/options/menuscript.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "platform/system/bytemask.h"

using platform::MenuItem;

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimSpaces(std::string_view s) {
  // The script's indents and padding are runs of spaces: sixteen at a
  // time; the first byte of a chunk that is not a space ends the run.
  while (s.size() >= platform::kByteChunk) {
    const std::uint32_t spaces = platform::ChunkBytesEqual(s.data(), ' ');
    if (spaces != 0xFFFFu) {
      s.remove_prefix(static_cast<std::size_t>(std::countr_one(spaces)));
      break;
    }
    s.remove_prefix(platform::kByteChunk);
  }
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && (IsBlank(s.back()) || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// Whether the line is the keyword, its letters in either case: a letter
// with the 0x20 bit set is its lower case, and no other byte becomes a
// lower-case letter that way (the user's locale changes none of them).
template <std::size_t N>
bool IsKeywordNoCase(std::string_view line, const char (&lower)[N]) {
  if (line.size() != N - 1) return false;
  for (std::size_t i = 0; i + 1 < N; ++i)
    if ((line[i] | 0x20) != lower[i]) return false;
  return true;
}

template <std::size_t N>
bool StartsWith(std::string_view s, const char (&prefix)[N]) {
  return s.size() >= N - 1 && std::memcmp(s.data(), prefix, N - 1) == 0;
}

// The first and the last `c` of s (npos when none).
std::size_t FindFirst(std::string_view s, char c) {
  const void* at = s.empty() ? nullptr : std::memchr(s.data(), c, s.size());
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
}
std::size_t FindLast(std::string_view s, char c) {
  const void* at = s.empty() ? nullptr : ::memrchr(s.data(), c, s.size());
  return at ? static_cast<std::size_t>(static_cast<const char*>(at) - s.data()) : std::string_view::npos;
}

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

// Of a script text, what an item can keep: its first 79 bytes, the byte
// after them that the cut looks at, and room for a "\t" pair that starts
// among them. The rest changes nothing the item holds.
constexpr std::size_t kScriptTextBytes = kMenuTextBytes + 2;

constexpr std::uint8_t kNoTab = 0xFF;

// A script text as an item keeps it: its "\t" pair at `tab` (the first
// one, kNoTab when none) as a tab, then cut to the item's length, written
// into the item's own text.
void SetItemText(platform::MenuText& out, std::string_view text, std::uint8_t tab) {
  if (tab == kNoTab) {
    out.Assign(text.substr(0, CutMenuTextLength(text)));
    return;
  }
  // The text with its tab, up to one byte past the cut (the cut looks at it).
  char joined[kMenuTextBytes + 1];
  std::size_t length = 0;
  const auto put = [&](std::string_view part) {
    const std::size_t n = std::min(part.size(), sizeof(joined) - length);
    if (n != 0) std::memcpy(joined + length, part.data(), n);
    length += n;
  };
  put(text.substr(0, tab));
  put("\t");
  put(text.substr(tab + std::size_t{2}));
  const std::string_view whole(joined, length);
  out.Assign(whole.substr(0, CutMenuTextLength(whole)));
}

std::size_t CountItems(const std::vector<MenuItem>& items) {
  std::size_t n = items.size();
  for (const MenuItem& item : items)
    if (item.popup) n += CountItems(item.items);
  return n;
}

// One line of the script, trimmed, with where its quotes and its last
// comma stand (npos when it has none).
struct ScriptLine {
  std::string_view text;
  std::size_t firstQuote = std::string_view::npos;
  std::size_t lastQuote = std::string_view::npos;
  std::size_t lastComma = std::string_view::npos;
  // Bit i: a backslash at text[i]; set only for a line read from a window
  // (`backslashesKnown`), else the text is searched.
  std::uint64_t backslashes = 0;
  bool backslashesKnown = false;

  // The first "\t" pair that starts in [from, to) and ends there (npos
  // when none), as an offset from `from`.
  std::size_t TabPair(std::size_t from, std::size_t to) const {
    if (to - from < 2) return std::string_view::npos;
    if (backslashesKnown) {
      // Pairs starting before to - 1; to stays below the window's 64 bits.
      std::uint64_t starts = backslashes & ((std::uint64_t{1} << (to - 1)) - 1) & ~((std::uint64_t{1} << from) - 1);
      for (; starts != 0; starts &= starts - 1) {
        const auto at = static_cast<std::size_t>(std::countr_zero(starts));
        if (text[at + 1] == 't') return at - from;
      }
      return std::string_view::npos;
    }
    for (std::size_t at = from; at + 1 < to; ++at) {
      const void* found = std::memchr(text.data() + at, '\\', to - 1 - at);
      if (found == nullptr) break;
      at = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
      if (text[at + 1] == 't') return at - from;
    }
    return std::string_view::npos;
  }
};

// The bytes of 64 that a line's reading looks for, a bit for each.
constexpr std::size_t kWindowBytes = 64;
struct WindowBits {
  std::uint64_t newline = 0;
  std::uint64_t quote = 0;
  std::uint64_t comma = 0;
  std::uint64_t backslash = 0;
};

WindowBits ScanWindow(const char* window) {
  WindowBits bits;
  for (std::size_t part = 0; part < kWindowBytes / platform::kByteChunk; ++part) {
    const char* const chunk = window + platform::kByteChunk * part;
    const auto of = [&](char c) {
      return static_cast<std::uint64_t>(platform::ChunkBytesEqual(chunk, c)) << (platform::kByteChunk * part);
    };
    bits.newline |= of('\n');
    bits.quote |= of('"');
    bits.comma |= of(',');
    bits.backslash |= of('\\');
  }
  return bits;
}

// The script's lines, one at a time. A line that ends within 64 bytes of
// its indent (nearly every line of a written script) is read from one
// window of bits: its end, quotes and commas at once; a longer one, or one
// near the end of the text, is searched byte-wise.
class LineScanner {
 public:
  explicit LineScanner(std::string_view text) : at_(text.data()), end_(text.data() + text.size()) {}
  // The next line; false past the last one (the text after the last line
  // end is a line too, if empty).
  bool Next(ScriptLine& line) {
    if (done_) return false;
    constexpr std::uint64_t kEightSpaces = 0x2020202020202020ull;
    const char* from = at_;
    for (std::uint64_t eight = 0; end_ - from >= 8; from += 8) {
      std::memcpy(&eight, from, 8);
      if (eight != kEightSpaces) break;
    }
    if (end_ - from >= static_cast<std::ptrdiff_t>(kWindowBytes)) {
      const WindowBits bits = ScanWindow(from);
      if (bits.newline != 0) {
        const auto lineEnd = static_cast<std::size_t>(std::countr_zero(bits.newline));
        std::size_t first = 0;
        std::size_t last = lineEnd;
        while (first < last && IsBlank(from[first])) ++first;
        while (last > first && (IsBlank(from[last - 1]) || from[last - 1] == '\r')) --last;
        // Bits first to last - 1, counted from the trimmed line's start.
        const std::uint64_t inLine = ((std::uint64_t{1} << last) - 1) & ~((std::uint64_t{1} << first) - 1);
        const auto firstOf = [&](std::uint64_t b) {
          b &= inLine;
          return b ? static_cast<std::size_t>(std::countr_zero(b)) - first : std::string_view::npos;
        };
        const auto lastOf = [&](std::uint64_t b) {
          b &= inLine;
          return b ? static_cast<std::size_t>(63 - std::countl_zero(b)) - first : std::string_view::npos;
        };
        line.text = std::string_view(from + first, last - first);
        line.firstQuote = firstOf(bits.quote);
        line.lastQuote = lastOf(bits.quote);
        line.lastComma = lastOf(bits.comma);
        line.backslashes = (bits.backslash & inLine) >> first;
        line.backslashesKnown = true;
        at_ = from + lineEnd + 1;
        return true;
      }
    }
    const auto* lineEnd = static_cast<const char*>(std::memchr(from, '\n', static_cast<std::size_t>(end_ - from)));
    if (lineEnd == nullptr) done_ = true;
    const char* stop = lineEnd ? lineEnd : end_;
    line.text = TrimSpaces(std::string_view(from, static_cast<std::size_t>(stop - from)));
    line.firstQuote = FindFirst(line.text, '"');
    line.lastQuote = FindLast(line.text, '"');
    line.lastComma = FindLast(line.text, ',');
    line.backslashesKnown = false;
    if (lineEnd) at_ = lineEnd + 1;
    return true;
  }

 private:
  const char* at_;
  const char* end_;
  bool done_ = false;
};

// What the scan takes of an item, before the tree is built: texts stay in
// the script until their items are made, in place.
enum class ItemKind : std::uint8_t { kPopup, kSeparator, kCommand };
struct ScannedItem {
  union {
    const char* text = nullptr;     // the script text, up to kScriptTextBytes
    std::vector<MenuItem>* items;  // of a popup once it is built: its list
  };
  std::uint32_t parent = 0;    // the popup's index, or kOnTheBar
  std::uint32_t children = 0;  // of a popup: its items
  std::uint16_t id = 0;
  std::uint8_t textSize = 0;
  std::uint8_t tab = kNoTab;  // the first "\t" pair in the text
  ItemKind kind = ItemKind::kCommand;
};
static_assert(kScriptTextBytes <= 0xFF);
constexpr std::uint32_t kOnTheBar = 0xFFFFFFFFu;
// The parent of the items of a popup that is not kept (no title, or past
// the item limit): they are read, counted and dropped.
constexpr std::uint32_t kDropped = 0xFFFFFFFEu;
constexpr std::uint32_t kNoPopup = 0xFFFFFFFDu;

// Where a text of a line stands, [from, to), as an item keeps it.
void SetScannedText(const ScriptLine& line, std::size_t from, std::size_t to, ScannedItem& item) {
  const std::size_t size = std::min(to - from, kScriptTextBytes);
  item.text = line.text.data() + from;
  item.textSize = static_cast<std::uint8_t>(size);
  const std::size_t tab = line.TabPair(from, from + size);
  item.tab = tab == std::string_view::npos ? kNoTab : static_cast<std::uint8_t>(tab);
}

// A MENUITEM line's item; false for one that gives no item.
bool ScanItem(const ScriptLine& line, const MenuIdOfName& idOfName, ScannedItem& item) {
  const std::size_t first = line.firstQuote;
  if (first == std::string_view::npos) {
    item.kind = ItemKind::kSeparator;
    return true;
  }
  const std::size_t comma = line.lastComma;
  if (comma == std::string_view::npos) return false;
  const std::size_t last = line.lastQuote;
  const std::string_view idPart = TrimSpaces(line.text.substr(comma + 1));
  std::uint32_t id = idOfName ? idOfName(idPart) : 0;
  if (id == 0) {
    if (idPart.empty()) return false;
    for (char c : idPart) {
      if (c < '0' || c > '9') break;
      id = id * 10 + static_cast<std::uint32_t>(c - '0');
      if (id > 0xFFFF) return false;
    }
  }
  if (!IsCustomisableCommandItem(static_cast<std::uint16_t>(id))) return false;
  item.kind = ItemKind::kCommand;
  item.id = static_cast<std::uint16_t>(id);
  if (last > first) SetScannedText(line, first + 1, last, item);
  else SetScannedText(line, 0, 0, item);
  return true;
}

// One pass over the lines: the items in script order with their parents,
// the counters of what was skipped. Blocks are followed on a stack of at
// most kMaxMenuDepth levels, not by recursion.
class ScriptScanner {
 public:
  ScriptScanner(std::string_view text, const MenuIdOfName& idOfName, MenuScriptRead& out,
                std::vector<ScannedItem>& items)
      : lines_(text), idOfName_(idOfName), out_(out), items_(items) {
    items_.clear();
    // Room for the items a script of this size is likely to hold, never
    // more than the limit lets it keep.
    items_.reserve(std::min<std::size_t>(text.size() / 48 + 8, kMaxMenuItems));
  }

  void Scan() {
    ScriptLine line;
    // The file's outer level: each BEGIN starts a block of the bar. Other
    // lines of this level, the header among them, say nothing.
    while (lines_.Next(line)) {
      if (!IsKeywordNoCase(line.text, "begin")) continue;
      Open(kOnTheBar);
      ReadBlocks();
    }
  }

  std::uint32_t BarItems() const { return barItems_; }

 private:
  struct Block {
    std::uint32_t parent;   // where its items go: kOnTheBar, a popup's index or kDropped
    std::uint32_t current;  // the block's current popup, kNoPopup or kDropped
  };

  void Open(std::uint32_t parent) { blocks_[++depth_] = {parent, kNoPopup}; }

  // The lines of the open blocks, until the outermost one ends.
  void ReadBlocks() {
    ScriptLine scanned;
    while (depth_ > 0 && lines_.Next(scanned)) {
      const std::string_view line = scanned.text;
      if (line.empty()) continue;
      Block& block = blocks_[depth_];
      switch (line[0]) {
        case 'E':
        case 'e':
          if (IsKeywordNoCase(line, "end")) {
            --depth_;
            continue;
          }
          break;
        case 'B':
        case 'b':
          if (IsKeywordNoCase(line, "begin")) {
            if (block.current == kNoPopup) {
              ++out_.skippedLines;
            } else if (depth_ >= kMaxMenuDepth) {
              ++out_.skippedDeepBlocks;
              SkipBlock();
            } else {
              Open(block.current);
            }
            continue;
          }
          break;
        case 'P':
          if (StartsWith(line, "POPUP ")) {
            ReadPopup(scanned, block);
            continue;
          }
          break;
        case 'M':
          if (StartsWith(line, "MENUITEM ")) {
            ReadItem(scanned, block);
            continue;
          }
          break;
        default:
          break;
      }
      ++out_.skippedLines;
    }
    depth_ = 0;  // at the end of the file every open block ends
  }

  void ReadPopup(const ScriptLine& line, Block& block) {
    block.current = kDropped;
    const std::size_t first = line.firstQuote;
    if (first == std::string_view::npos) {
      ++out_.skippedLines;
      return;
    }
    if (!Take() || block.parent == kDropped) return;
    // The title runs to the last quote, or to the end when there is one.
    const std::size_t last = line.lastQuote > first ? line.lastQuote : line.text.size();
    ScannedItem& popup = Append(block.parent);
    popup.kind = ItemKind::kPopup;
    SetScannedText(line, first + 1, last, popup);
    block.current = static_cast<std::uint32_t>(items_.size() - 1);
  }

  void ReadItem(const ScriptLine& line, const Block& block) {
    // Read in place (an item read aside and copied in whole waited on its
    // own field-by-field stores); taken back when it gives no item. The
    // bar itself holds menus only.
    ScannedItem& item = items_.emplace_back();
    const bool read = ScanItem(line, idOfName_, item) && depth_ != 1 && Take();
    if (!read || block.parent == kDropped) {
      items_.pop_back();
      if (!read) ++out_.skippedLines;
      return;
    }
    Adopt(block.parent);
  }

  ScannedItem& Append(std::uint32_t parent) {
    items_.emplace_back();
    return Adopt(parent);
  }

  // The last item becomes the parent's.
  ScannedItem& Adopt(std::uint32_t parent) {
    if (parent == kOnTheBar) ++barItems_;
    else ++items_[parent].children;
    ScannedItem& item = items_.back();
    item.parent = parent;
    return item;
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

  // Reads past a block to its END, nested blocks and all.
  void SkipBlock() {
    ScriptLine line;
    for (int open = 1; lines_.Next(line);) {
      if (IsKeywordNoCase(line.text, "begin")) ++open;
      else if (IsKeywordNoCase(line.text, "end") && --open == 0) return;
    }
  }

  LineScanner lines_;
  const MenuIdOfName& idOfName_;
  MenuScriptRead& out_;
  std::vector<ScannedItem>& items_;
  std::uint32_t barItems_ = 0;
  int taken_ = 0;
  int depth_ = 0;                                  // of the innermost open block, 0 outside
  std::array<Block, kMaxMenuDepth + 1> blocks_{};  // by depth, 1 to kMaxMenuDepth
};

// The scan's list, kept from read to read on the thread so that a read
// allocates for its tree alone; a read on the way (through the id look-up)
// takes a list of its own, and a list grown by a big script is let go.
class ScanList {
 public:
  ScanList() : kept_(!keptInUse_) {
    if (kept_) keptInUse_ = true;
  }
  ~ScanList() {
    if (!kept_) return;
    if (keptList_.capacity() > kKeptScanItems) std::vector<ScannedItem>().swap(keptList_);
    keptInUse_ = false;
  }
  ScanList(const ScanList&) = delete;
  ScanList& operator=(const ScanList&) = delete;
  std::vector<ScannedItem>& Items() { return kept_ ? keptList_ : own_; }

 private:
  static constexpr std::size_t kKeptScanItems = 4096;
  static thread_local std::vector<ScannedItem> keptList_;
  static thread_local bool keptInUse_;
  bool kept_;
  std::vector<ScannedItem> own_;
};
thread_local std::vector<ScannedItem> ScanList::keptList_;
thread_local bool ScanList::keptInUse_ = false;

// The tree from the scanned items: every list is reserved to its final
// size before its first item, so items are made where they stay and the
// lists of popups made earlier never move.
void BuildTree(std::vector<ScannedItem>& scanned, std::uint32_t barItems, std::vector<MenuItem>& menus) {
  menus.reserve(barItems);
  for (ScannedItem& s : scanned) {
    std::vector<MenuItem>& into = s.parent == kOnTheBar ? menus : *scanned[s.parent].items;
    // Every kind made the same way (a separator's text and id are empty),
    // rather than a branch on a kind that changes from item to item.
    MenuItem& item = into.emplace_back();
    item.popup = s.kind == ItemKind::kPopup;
    item.separator = s.kind == ItemKind::kSeparator;
    item.id = s.id;
    SetItemText(item.text, std::string_view(s.text, s.textSize), s.tab);
    if (item.popup) {
      item.items.reserve(s.children);
      s.items = &item.items;  // the text read, its place holds the list
    }
  }
}

// Each entry is made in place (the model is reserved), its text copied once.
// A separator and a command are recorded the same way, a separator's id
// and text chosen empty, rather than by a branch on the kind.
void RecordItems(const std::vector<MenuItem>& items, std::int32_t depth, std::vector<MenuModelEntry>& out) {
  static const platform::MenuText kNoText;
  for (const MenuItem& item : items) {
    if (item.popup) {
      out.emplace_back(depth, kMenuPopupId, item.text);
      RecordItems(item.items, depth + 1, out);
      continue;
    }
    if (!item.separator && !IsCustomisableCommandItem(item.id)) continue;
    out.emplace_back(depth, item.separator ? std::uint16_t{0} : item.id, item.separator ? kNoText : item.text);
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
    model.emplace_back(0, kMenuPopupId, menu.text);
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
  ScanList list;
  ScriptScanner scanner(text, idOfName, out, list.Items());
  scanner.Scan();
  BuildTree(list.Items(), scanner.BarItems(), out.menus);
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
