#include <QKeySequence>
#include <Qt>
#include <algorithm>
#include <array>
#include <cctype>

#include "platform/window/resourcetext.h"
#include "platform/window/window.h"
#include "platform/window/window_qt.h"

namespace resources {
extern const unsigned char kAcceleratorResourceText[];
extern const std::size_t kAcceleratorResourceTextSize;
}  // namespace resources

namespace platform {

using resourcetext::IsWord;
using resourcetext::Token;

namespace {

struct NamedKey {
  const char* name;
  std::uint16_t key;
  int qtKey;
};

// Named keys; the first name of a key is its display name.
constexpr std::array<NamedKey, 26> kNamedKeys{{
    {"Esc", kVkEscape, Qt::Key_Escape},   {"Enter", kVkReturn, Qt::Key_Return},
    {"Tab", kVkTab, Qt::Key_Tab},         {"Space", kVkSpace, Qt::Key_Space},
    {"Back", kVkBack, Qt::Key_Backspace}, {"Del", kVkDelete, Qt::Key_Delete},
    {"Ins", kVkInsert, Qt::Key_Insert},   {"Home", kVkHome, Qt::Key_Home},
    {"End", kVkEnd, Qt::Key_End},         {"PgUp", kVkPrior, Qt::Key_PageUp},
    {"PgDn", kVkNext, Qt::Key_PageDown},  {"Left", kVkLeft, Qt::Key_Left},
    {"Right", kVkRight, Qt::Key_Right},   {"Up", kVkUp, Qt::Key_Up},
    {"Down", kVkDown, Qt::Key_Down},      {"Add", kVkAdd, Qt::Key_Plus},
    {"Subtract", kVkSubtract, Qt::Key_Minus},
    {"Escape", kVkEscape, Qt::Key_Escape}, {"Return", kVkReturn, Qt::Key_Enter},
    {"Backspace", kVkBack, Qt::Key_Backspace}, {"Delete", kVkDelete, Qt::Key_Delete},
    {"Insert", kVkInsert, Qt::Key_Insert}, {"PageUp", kVkPrior, Qt::Key_PageUp},
    {"PageDown", kVkNext, Qt::Key_PageDown}, {"Plus", kVkAdd, Qt::Key_Plus},
    {"Minus", kVkSubtract, Qt::Key_Minus},
}};

bool EqualNoCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

std::optional<std::uint16_t> KeyOfName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint16_t>(c);
    return std::nullopt;
  }
  if ((name[0] == 'F' || name[0] == 'f') && name.size() <= 3) {
    int n = 0;
    for (std::size_t i = 1; i < name.size(); ++i) {
      if (!std::isdigit(static_cast<unsigned char>(name[i]))) return std::nullopt;
      n = n * 10 + (name[i] - '0');
    }
    if (n >= 1 && n <= 12) return static_cast<std::uint16_t>(kVkF1 + n - 1);
    return std::nullopt;
  }
  for (const auto& k : kNamedKeys)
    if (EqualNoCase(name, k.name)) return k.key;
  return std::nullopt;
}

class AcceleratorReader {
 public:
  explicit AcceleratorReader(std::vector<AcceleratorTable>& out) : out_(out) {}
  std::string Line(const std::vector<Token>& t) {
    if (IsWord(t[0], "ACCELERATORS")) {
      if (open_) return "ACCELERATORS inside a table";
      if (t.size() != 2 || t[1].quoted) return "ACCELERATORS needs one name";
      for (const auto& a : out_)
        if (a.name == t[1].text) return "table name used twice";
      out_.push_back({t[1].text, {}});
      open_ = true;
      return {};
    }
    if (!open_) return "line outside a table";
    // A lone END closes the table; "End <id>" binds the End key.
    if (IsWord(t[0], "END") && t.size() == 1) {
      open_ = false;
      return {};
    }
    if (t.size() != 2 || t[0].quoted) return "a key and a command id expected";
    Accelerator a;
    if (!ParseKeyName(t[0].text, a.key, a.modifiers)) return "unknown key " + t[0].text;
    const auto id = resourcetext::ParseNumber(t[1]);
    if (!id || *id < 1 || *id > 65535) return "bad command id";
    a.command = static_cast<std::uint16_t>(*id);
    out_.back().entries.push_back(a);
    return {};
  }
  bool Closed() const { return !open_; }

 private:
  std::vector<AcceleratorTable>& out_;
  bool open_ = false;
};

struct BuiltInAccelData {
  std::vector<AcceleratorTable> tables;
  std::string problems;
};

const BuiltInAccelData& AccelData() {
  static const BuiltInAccelData data = [] {
    BuiltInAccelData d;
    ResourceError error;
    if (!ParseAcceleratorTables(resourcetext::EmbeddedText(resources::kAcceleratorResourceText,
                                                           resources::kAcceleratorResourceTextSize),
                                d.tables, &error))
      d.problems = "accelerators: line " + std::to_string(error.line) + ": " + error.message + "\n";
    return d;
  }();
  return data;
}

}  // namespace

std::optional<std::uint16_t> AcceleratorTable::Find(std::uint16_t key, std::uint8_t modifiers) const {
  for (const auto& e : entries)
    if (e.key == key && e.modifiers == modifiers) return e.command;
  return std::nullopt;
}

bool ParseKeyName(std::string_view name, std::uint16_t& key, std::uint8_t& modifiers) {
  std::uint8_t mods = 0;
  while (true) {
    const std::size_t plus = name.find('+');
    if (plus == std::string_view::npos || plus == 0) break;
    const std::string_view part = name.substr(0, plus);
    if (EqualNoCase(part, "Ctrl")) mods |= kAccelControl;
    else if (EqualNoCase(part, "Alt")) mods |= kAccelAlt;
    else if (EqualNoCase(part, "Shift")) mods |= kAccelShift;
    else return false;
    name.remove_prefix(plus + 1);
  }
  if (name.empty()) return false;
  const auto k = KeyOfName(name);
  if (!k) return false;
  key = *k;
  modifiers = mods;
  return true;
}

std::string KeyName(std::uint16_t key, std::uint8_t modifiers) {
  std::string out;
  if (modifiers & kAccelAlt) out += "Alt+";
  if (modifiers & kAccelControl) out += "Ctrl+";
  if (modifiers & kAccelShift) out += "Shift+";
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return out + static_cast<char>(key);
  if (key >= kVkF1 && key < kVkF1 + 12) return out + "F" + std::to_string(key - kVkF1 + 1);
  for (const auto& k : kNamedKeys)
    if (k.key == key) return out + k.name;
  return out + "?";
}

std::uint16_t VirtualKeyFromQt(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<std::uint16_t>(qtKey);  // Qt uses the upper-case characters too
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return static_cast<std::uint16_t>(kVkF1 + (qtKey - Qt::Key_F1));
  if (qtKey == Qt::Key_Enter) return kVkReturn;
  if (qtKey == Qt::Key_Backtab) return kVkTab;
  for (const auto& k : kNamedKeys)
    if (k.qtKey == qtKey) return k.key;
  return 0;
}

int QtKeyFromVirtualKey(std::uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
  if (key >= kVkF1 && key < kVkF1 + 12) return Qt::Key_F1 + (key - kVkF1);
  for (const auto& k : kNamedKeys)
    if (k.key == key) return k.qtKey;
  return 0;
}

std::uint8_t AcceleratorModifiersFromQt(unsigned qtModifiers) {
  std::uint8_t mods = 0;
  if (qtModifiers & Qt::ShiftModifier) mods |= kAccelShift;
  if (qtModifiers & Qt::ControlModifier) mods |= kAccelControl;
  if (qtModifiers & Qt::AltModifier) mods |= kAccelAlt;
  return mods;
}

bool ParseAcceleratorTables(std::string_view text, std::vector<AcceleratorTable>& out,
                            ResourceError* error) {
  std::vector<AcceleratorTable> tables = out;
  AcceleratorReader reader(tables);
  ResourceError e;
  bool ok = resourcetext::ForEachLine(
      text, [&](int, const std::vector<Token>& t) { return reader.Line(t); }, e.line, e.message);
  if (ok && !reader.Closed()) {
    ok = false;
    e.message = "table not closed by END";
  }
  if (!ok) {
    if (error) *error = e;
    return false;
  }
  out = std::move(tables);
  return true;
}

const std::vector<AcceleratorTable>& BuiltInAcceleratorTables() { return AccelData().tables; }

const AcceleratorTable* FindAcceleratorTable(std::string_view name) {
  const auto& tables = BuiltInAcceleratorTables();
  auto it = std::find_if(tables.begin(), tables.end(), [&](const AcceleratorTable& t) { return t.name == name; });
  return it == tables.end() ? nullptr : &*it;
}

std::string AcceleratorResourceProblems() { return AccelData().problems; }

}  // namespace platform
