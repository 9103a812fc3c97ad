/*
 * Turns key descriptions into key codes and command ids, and back into display text. Embedded
 * accelerator text is parsed once, on first use, into tables that live until the program ends; a
 * Qt key event becomes a virtual key, modifiers and a character, the three values a table lookup
 * takes. Two notations exist side by side: the resource notation, which ignores case and takes
 * modifiers in any order, and the key-entry notation, which is case-sensitive and takes Alt, Ctrl,
 * Shift in that order. Each has its own name table, and the order of rows matters where several
 * rows share a key.
 */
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

// Several rows may share a key or a Qt key, and lookups take the first match, so a new alias
// belongs after the row whose name and Qt key should win.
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
  // The sizes are compared first because std::equal reads as many characters from b as a has.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           // The casts keep a negative char out of std::toupper, where it would be undefined
           // behaviour.
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// The name must not be empty, since name[0] is read unchecked; ParseKeyName refuses an empty one
// beforehand. Punctuation is no key here, so the plus key has to be written "Add" or "Plus".
std::optional<std::uint16_t> KeyOfName(std::string_view name) {
  if (name.size() == 1) {
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));
    if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return static_cast<std::uint16_t>(c);
    return std::nullopt;
  }
  // At most two digits follow the F, so n stays below 100. "F5" gives kVkF1 + 4, while "F0" and
  // "F13" are refused.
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

// Holds the state between lines: whether a table is open. The open table is the last one in the
// vector, which must outlive the reader.
class AcceleratorReader {
 public:
  explicit AcceleratorReader(std::vector<AcceleratorTable>& out) : out_(out) {}
  // Handles one line and returns an empty string when it is accepted, else the message for the
  // error. At least one token is expected.
  std::string Line(const std::vector<Token>& t) {
    if (IsWord(t[0], "ACCELERATORS")) {
      if (open_) return "ACCELERATORS inside a table";
      if (t.size() != 2 || t[1].quoted) return "ACCELERATORS needs one name";
      // The vector may hold tables from before this text, so their names count as used too. The
      // comparison is case-sensitive.
      for (const auto& a : out_)
        if (a.name == t[1].text) return "table name used twice";
      // Only the name and, later, the first list are filled here; the second list, keyEntries,
      // starts empty.
      out_.push_back({t[1].text, {}, {}});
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
    // The range is checked before the narrowing to 16 bits below, so 65536 is refused rather than
    // wrapped to 0.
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

// The function-local static is built on the first call and never changed, so pointers into its
// tables stay valid. When parsing fails, the tables stay empty and the problem text names the
// line.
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

// Searches in three stages, and the first hit wins: the table's own entries, then keyEntries by
// virtual key, then keyEntries by typed character.
std::optional<std::uint16_t> AcceleratorTable::Find(std::uint16_t key, std::uint8_t modifiers,
                                                    std::uint32_t character) const {
  for (const auto& e : entries)
    if (e.key == key && e.modifiers == modifiers) return e.command;
  if (key != 0) {
    // The modifiers are ORed straight into the entry's flags, so the Shift, Control and Alt bits
    // of both kinds must have the same values.
    const AcceleratorEntry pressed{static_cast<std::uint16_t>(kKeyVirtual | modifiers), key, 0};
    for (const AcceleratorEntry& e : keyEntries)
      if ((e.flags & kKeyVirtual) && SameAcceleratorKey(e, pressed)) return e.command;
  }
  // Entry keys are 16 bits wide, so a character above 0xFFFF cannot match one.
  if (character != 0 && character <= 0xFFFF) {
    // A character is typed with whatever Shift it needs; Alt still counts.
    for (const AcceleratorEntry& e : keyEntries)
      if (!(e.flags & kKeyVirtual) && e.key == character && (e.flags & kKeyAlt) == (modifiers & kKeyAlt))
        return e.command;
  }
  return std::nullopt;
}

namespace {

// The keys with names of their own in key texts, by virtual key.
struct EntryKeyName {
  std::uint16_t key;
  const char* name;
  int qtKey;
  // Marks the numeric keypad's keys, whose Qt key codes are also those of the ordinary character
  // keys.
  bool keypad;
};
constexpr std::array<EntryKeyName, 21> kEntryKeyNames{{
    {kVkBack, "Back Space", Qt::Key_Backspace, false}, {kVkEscape, "Esc", Qt::Key_Escape, false},
    {kVkSpace, "Space", Qt::Key_Space, false},          {kVkPrior, "Page Up", Qt::Key_PageUp, false},
    {kVkNext, "Page Down", Qt::Key_PageDown, false},    {kVkEnd, "End", Qt::Key_End, false},
    {kVkHome, "Home", Qt::Key_Home, false},             {kVkLeft, "Left Arrow", Qt::Key_Left, false},
    {kVkUp, "Up Arrow", Qt::Key_Up, false},             {kVkRight, "Right Arrow", Qt::Key_Right, false},
    {kVkDown, "Down Arrow", Qt::Key_Down, false},       {kVkInsert, "Ins", Qt::Key_Insert, false},
    {kVkDelete, "Del", Qt::Key_Delete, false},          {kVkMultiply, "*", Qt::Key_Asterisk, true},
    {kVkAdd, "+", Qt::Key_Plus, true},                  {kVkSubtract, "-", Qt::Key_Minus, true},
    {kVkDecimal, ".", Qt::Key_Period, true},            {kVkDivide, "/", Qt::Key_Slash, true},
    {kVkReturn, "Enter", Qt::Key_Return, false},        {kVkTab, "Tab", Qt::Key_Tab, false},
    {0, "", 0, false},
}};

// Gives a pointer into the constant table, or null for a key without a row. Key 0 is skipped so
// that the empty last row never matches.
const EntryKeyName* EntryKeyOf(std::uint16_t key) {
  for (const EntryKeyName& k : kEntryKeyNames)
    if (k.key == key && k.key != 0) return &k;
  return nullptr;
}

}  // namespace

// Modifiers are written in the order ParseAcceleratorKeyName expects. With listStyle a character
// entry is set in angle brackets, as in "Ctrl+<a>", a form that parser does not read back.
std::string AcceleratorKeyName(const AcceleratorEntry& entry, bool listStyle) {
  std::string out;
  if (entry.flags & kKeyAlt) out += "Alt+";
  if (entry.flags & kKeyControl) out += "Ctrl+";
  if (entry.flags & kKeyShift) out += "Shift+";
  const std::uint16_t key = entry.key;
  const char low = static_cast<char>(key & 0xFF);
  if (!(entry.flags & kKeyVirtual)) {
    if (listStyle) return out + "<" + low + ">";
    return out + low;
  }
  if ((key >= '0' && key <= '9') || (key >= 'A' && key <= 'Z')) return out + static_cast<char>(key);
  if (key >= kVkF1 && key <= kVkF24) return out + "F" + std::to_string(key - kVkF1 + 1);
  // Enter and Tab are no keys of the Keyboard page; they show as the
  // table's other keys do.
  if (const EntryKeyName* k = EntryKeyOf(key); k && key != kVkReturn && key != kVkTab) return out + k->name;
  return out + low;
}

// Each prefix is tried once, in table order: "Alt+Ctrl+A" is read, but "Ctrl+Alt+A" leaves "Alt+A"
// over and gives nullopt.
std::optional<AcceleratorEntry> ParseAcceleratorKeyName(std::string_view name) {
  AcceleratorEntry e;
  const struct {
    const char* prefix;
    std::uint16_t bit;
  } kPrefixes[] = {{"Alt+", kKeyAlt}, {"Ctrl+", kKeyControl}, {"Shift+", kKeyShift}};
  for (const auto& p : kPrefixes) {
    const std::string_view prefix(p.prefix);
    // "+" alone (and "Ctrl++") is the key, not a prefix.
    if (name.size() > prefix.size() && name.substr(0, prefix.size()) == prefix) {
      e.flags |= p.bit;
      name.remove_prefix(prefix.size());
    }
  }
  if (name.empty()) return std::nullopt;
  // Assumes a virtual key; the single-character fallback at the end clears the bit again.
  e.flags |= kKeyVirtual;
  if (name.size() == 1 && ((name[0] >= '0' && name[0] <= '9') || (name[0] >= 'A' && name[0] <= 'Z'))) {
    e.key = static_cast<std::uint8_t>(name[0]);
    return e;
  }
  if (name.size() >= 2 && name.size() <= 3 && name[0] == 'F' &&
      std::all_of(name.begin() + 1, name.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    // The test above allows one or two digits only, so std::stoi can neither throw nor overflow.
    const int n = std::stoi(std::string(name.substr(1)));
    if (n < 1 || n > 24) return std::nullopt;
    e.key = static_cast<std::uint16_t>(kVkF1 + n - 1);
    return e;
  }
  for (const EntryKeyName& k : kEntryKeyNames)
    if (k.key != 0 && name == k.name) {
      e.key = k.key;
      return e;
    }
  // This comes after the name table, so "+" and "*" become keypad keys, while a character without
  // a row there, such as "a", becomes a character entry.
  if (name.size() == 1) {
    e.flags &= static_cast<std::uint16_t>(~kKeyVirtual);
    // Going through uint8_t keeps a byte of 0x80 or more from being sign-extended into the 16-bit
    // key.
    e.key = static_cast<std::uint8_t>(name[0]);
    return e;
  }
  return std::nullopt;
}

// Rebuilds the text through QKeySequence, which applies the platform's own key names. Text that
// cannot be parsed or has no Qt key comes back unchanged.
std::string MenuKeyDisplayText(std::string_view keyText) {
  const std::optional<AcceleratorEntry> e = ParseAcceleratorKeyName(keyText);
  if (!e) return std::string(keyText);
  int qtKey = 0;
  int mods = 0;
  if (e->flags & kKeyShift) mods |= Qt::ShiftModifier;
  if (e->flags & kKeyControl) mods |= Qt::ControlModifier;
  if (e->flags & kKeyAlt) mods |= Qt::AltModifier;
  if (!(e->flags & kKeyVirtual)) {
    // Qt's letter key codes are the upper-case characters, so "a" has to become 'A'.
    qtKey = QChar(e->key).toUpper().unicode();
  } else if ((e->key >= '0' && e->key <= '9') || (e->key >= 'A' && e->key <= 'Z')) {
    qtKey = e->key;
  } else if (e->key >= kVkF1 && e->key <= kVkF24) {
    qtKey = Qt::Key_F1 + (e->key - kVkF1);
  } else if (const EntryKeyName* k = EntryKeyOf(e->key)) {
    qtKey = k->qtKey;
    if (k->keypad) mods |= Qt::KeypadModifier;
  }
  if (qtKey == 0) return std::string(keyText);
  return QKeySequence(qtKey | mods).toString(QKeySequence::NativeText).toStdString();
}

KeyPressFacts KeyPressOf(const QKeyEvent& event) {
  KeyPressFacts f;
  const int qtKey = event.key();
  f.modifiers = AcceleratorModifiersFromQt(static_cast<unsigned>(event.modifiers()));
  f.key = VirtualKeyFromQt(qtKey);
  // Qt reports the same code for a keypad key and its character key, so the keypad modifier
  // decides: Key_Asterisk becomes kVkMultiply only when it is set.
  if (event.modifiers() & Qt::KeypadModifier) {
    for (const EntryKeyName& k : kEntryKeyNames)
      if (k.keypad && k.qtKey == qtKey) f.key = k.key;
  }
  const QString text = event.text();
  // Control characters, such as the one Ctrl+A may produce, are not printable and set no
  // character.
  if (text.size() == 1 && text[0].isPrint()) f.character = text[0].unicode();
  return f;
}

// Strips modifiers from the front up to the last plus sign, then looks up the rest:
// "ctrl+shift+F5" gives both modifier bits and kVkF1 + 4. The outputs are written only on success.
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
  // Stops at F12, the highest function key KeyOfName accepts.
  if (key >= kVkF1 && key < kVkF1 + 12) return out + "F" + std::to_string(key - kVkF1 + 1);
  for (const auto& k : kNamedKeys)
    if (k.key == key) return out + k.name;
  return out + "?";
}

// Returns 0 for a key it does not know, a value with which AcceleratorTable::Find skips the
// virtual-key search of keyEntries.
std::uint16_t VirtualKeyFromQt(int qtKey) {
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
    return static_cast<std::uint16_t>(qtKey);  // Qt uses the upper-case characters too
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24) return static_cast<std::uint16_t>(kVkF1 + (qtKey - Qt::Key_F1));
  if (qtKey == Qt::Key_Enter) return kVkReturn;
  // Qt reports Shift+Tab as Key_Backtab; mapping it to Tab lets an entry for Tab with Shift match.
  if (qtKey == Qt::Key_Backtab) return kVkTab;
  for (const auto& k : kNamedKeys)
    if (k.qtKey == qtKey) return k.key;
  return 0;
}

int QtKeyFromVirtualKey(std::uint16_t key) {
  if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9')) return key;
  if (key >= kVkF1 && key <= kVkF24) return Qt::Key_F1 + (key - kVkF1);
  // The first row wins, so kVkReturn gives Key_Return and not the keypad's Key_Enter.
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
  // Works on a copy, so a failure halfway through leaves the caller's tables as they were. New
  // tables are added after those already there, and parsing the same named table into one vector
  // twice fails on the repeated name.
  std::vector<AcceleratorTable> tables = out;
  AcceleratorReader reader(tables);
  ResourceError e;
  bool ok = resourcetext::ForEachLine(
      text, [&](int, const std::vector<Token>& t) { return reader.Line(t); }, e.line, e.message);
  // The end of the text is no line of its own, so a missing END can only be noticed here.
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

// The name is matched exactly, case included. The pointer is null when there is no such table;
// otherwise it stays valid for the rest of the run.
const AcceleratorTable* FindAcceleratorTable(std::string_view name) {
  const auto& tables = BuiltInAcceleratorTables();
  auto it = std::find_if(tables.begin(), tables.end(), [&](const AcceleratorTable& t) { return t.name == name; });
  return it == tables.end() ? nullptr : &*it;
}

// Empty when the embedded text was parsed without error; the first call of this or of a table
// lookup triggers the parse.
std::string AcceleratorResourceProblems() { return AccelData().problems; }

}  // namespace platform
