// Dialog templates: the text reader, the compiled-in templates and
// dialog-unit scaling.
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <algorithm>
#include <array>
#include <cctype>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "platform/dialogs/dialog.h"
#include "platform/window/resourcetext.h"

namespace resources {
// Turns the text of dialog templates into DialogTemplate records and scales their dialog units to
// pixels. ParseDialogTemplates passes the words of each line to a DialogReader, which builds up
// the last template of a list until its END. The embedded text is read along two separate roads:
// one parses it whole, once, for the full list and its problems, while the FindDialogTemplate pair
// goes through a lazy table split at the DIALOG lines. Scaling does not depend on the reader: a
// font is measured once into base units, which the conversion functions then apply.
extern const unsigned char kDialogResourceText[];
extern const std::size_t kDialogResourceTextSize;
}  // namespace resources

namespace platform {

using resourcetext::IsWord;
using resourcetext::ParseNumber;
using resourcetext::Token;

namespace {

struct KindName {
  const char* name;
  ControlKind kind;
};
// Read in both directions: the reader looks a word up to get the kind, ControlKindName looks a
// kind up to get the word. A count larger than the list would leave entries with a null name.
constexpr std::array<KindName, 15> kKinds{{
    {"DEFPUSHBUTTON", ControlKind::kDefPushButton},
    {"PUSHBUTTON", ControlKind::kPushButton},
    {"CHECKBOX", ControlKind::kCheckBox},
    {"RADIOBUTTON", ControlKind::kRadioButton},
    {"GROUPBOX", ControlKind::kGroupBox},
    {"LTEXT", ControlKind::kLeftText},
    {"CTEXT", ControlKind::kCenterText},
    {"RTEXT", ControlKind::kRightText},
    {"EDITTEXT", ControlKind::kEditText},
    {"LISTBOX", ControlKind::kListBox},
    {"COMBOBOX", ControlKind::kComboBox},
    {"LISTVIEW", ControlKind::kListView},
    {"TABCONTROL", ControlKind::kTabControl},
    {"SPINNER", ControlKind::kSpinner},
    {"SCROLLBAR", ControlKind::kScrollBar},
}};

// The style words, in the order ControlStyleWords writes them.
struct StyleWord {
  const char* name;
  // A pointer to member lets one table serve both the loop that sets a flag and the loop that
  // writes its word.
  bool DialogControlStyle::*flag;
};
constexpr std::array<StyleWord, 9> kStyleFlags{{
    {"HIDDEN", &DialogControlStyle::hidden},
    {"DISABLED", &DialogControlStyle::disabled},
    {"GROUP", &DialogControlStyle::groupStart},
    {"TABSTOP", &DialogControlStyle::tabStop},
    {"READONLY", &DialogControlStyle::readOnly},
    {"OWNERDRAW", &DialogControlStyle::ownerDraw},
    {"DEFAULT", &DialogControlStyle::defaultButton},
    {"MULTILINE", &DialogControlStyle::multiLine},
    {"MULTISEL", &DialogControlStyle::multiSelect},
}};

bool IsPushButton(ControlKind k) { return k == ControlKind::kPushButton || k == ControlKind::kDefPushButton; }
bool IsButton(ControlKind k) {
  return IsPushButton(k) || k == ControlKind::kCheckBox || k == ControlKind::kRadioButton;
}
bool IsList(ControlKind k) { return k == ControlKind::kListBox || k == ControlKind::kComboBox; }

// Takes one style word into the control; the fault when it is unknown,
// given twice or does not fit the control's kind.
std::string ReadStyleWord(const Token& word, DialogControlTemplate& c) {
  // The reader takes a quoted word itself only straight after the rectangle, so a quoted one
  // arriving here stands in the wrong place.
  if (word.quoted) return "control text must come right after the rectangle";
  const std::string name = "style " + word.text;
  for (const StyleWord& w : kStyleFlags) {
    if (!IsWord(word, w.name)) continue;
    if (c.style.*w.flag) return name + " given twice";
    // Set before the kind is checked. A fault below leaves the flag on, but the caller then
    // returns without storing the control.
    c.style.*w.flag = true;
    if (w.flag == &DialogControlStyle::readOnly && c.kind != ControlKind::kEditText &&
        c.kind != ControlKind::kComboBox)
      return name + " needs an edit or a combo box";
    if (w.flag == &DialogControlStyle::ownerDraw && !IsButton(c.kind) && !IsList(c.kind) &&
        c.kind != ControlKind::kTabControl)
      return name + " needs a button, a list box, a combo box or a tab control";
    if (w.flag == &DialogControlStyle::defaultButton && !IsPushButton(c.kind)) return name + " needs a push button";
    if (w.flag == &DialogControlStyle::multiLine && c.kind != ControlKind::kEditText) return name + " needs an edit";
    if (w.flag == &DialogControlStyle::multiSelect && c.kind != ControlKind::kListBox) return name + " needs a list box";
    return {};
  }
  // The two combo words share one field instead of having a flag each, so a second one is a fault
  // even when it repeats the first.
  const bool list = IsWord(word, "DROPDOWNLIST");
  if (list || IsWord(word, "DROPDOWN")) {
    if (c.kind != ControlKind::kComboBox) return name + " needs a combo box";
    if (c.style.combo != ComboStyle::kPlain) return name + ": one combo style only";
    c.style.combo = list ? ComboStyle::kDropDownList : ComboStyle::kDropDown;
    return {};
  }
  return "unknown style word " + word.text;
}

// Keeps its place between lines in open_ and in the last element of the caller's list. Templates
// go into that list as soon as their DIALOG line is accepted, so after a fault it may hold a
// half-read one; ParseDialogTemplates therefore hands in a copy.
class DialogReader {
 public:
  explicit DialogReader(std::vector<DialogTemplate>& out) : out_(out) {}

  // Returns the fault as text, empty when the line is accepted. The line must have at least one
  // word, since t[0] is read unchecked.
  std::string Line(const std::vector<Token>& t) {
    if (IsWord(t[0], "DIALOG")) {
      if (open_) return "DIALOG inside a dialog";
      if (t.size() != 4) return "DIALOG needs an id, a width and a height";
      // A template is known by its number or, as the file dialogs' child
      // templates are, by its name.
      const bool named = !t[1].quoted && !t[1].text.empty() && std::isalpha(static_cast<unsigned char>(t[1].text[0]));
      // A named template gets id 0, which lies outside the 1 to 65535 allowed for numbers, so the
      // two sorts cannot clash in the duplicate test below.
      const auto id = named ? std::optional<long>(0) : ParseNumber(t[1]);
      const auto w = ParseNumber(t[2]), h = ParseNumber(t[3]);
      if (!id || !w || !h || (!named && (*id < 1 || *id > 65535)) || *w < 1 || *h < 1) return "bad DIALOG numbers";
      for (const auto& d : out_) {
        if (!named && d.id == *id) return "dialog id used twice";
        if (named && d.name == t[1].text) return "dialog name used twice";
      }
      DialogTemplate d;
      if (named) d.name = t[1].text;
      d.id = static_cast<int>(*id);
      d.width = static_cast<int>(*w);
      d.height = static_cast<int>(*h);
      out_.push_back(std::move(d));
      open_ = true;
      return {};
    }
    if (!open_) return "line outside a dialog";
    // The reference stays good for the rest of the call because nothing below adds to out_.
    DialogTemplate& d = out_.back();
    if (IsWord(t[0], "END")) {
      if (t.size() != 1) return "text after END";
      open_ = false;
      return {};
    }
    if (IsWord(t[0], "CAPTION")) {
      if (t.size() != 2 || !t[1].quoted) return "CAPTION needs one quoted text";
      d.caption = t[1].text;
      return {};
    }
    if (IsWord(t[0], "FONT")) {
      // The word count is tested first, so that t[1] and t[2] are read only when they exist.
      const auto points = t.size() == 3 ? ParseNumber(t[1]) : std::nullopt;
      if (!points || *points < 1 || *points > 72 || !t[2].quoted) return "FONT needs a size and a quoted face";
      d.fontPoints = static_cast<int>(*points);
      d.fontFace = t[2].text;
      return {};
    }
    for (const auto& k : kKinds) {
      if (!IsWord(t[0], k.name)) continue;
      if (t.size() < 6) return "control needs an id, a rectangle and an optional text";
      DialogControlTemplate c;
      c.kind = k.kind;
      std::array<long, 5> n{};
      for (std::size_t i = 0; i < 5; ++i) {
        const auto v = ParseNumber(t[i + 1]);
        if (!v) return "bad control number";
        n[i] = *v;
      }
      // Id -1 is allowed and may repeat, as the duplicate test below skips it. The position may be
      // negative and a size may be zero.
      if (n[0] < -1 || n[0] > 65535 || n[3] < 0 || n[4] < 0) return "bad control id or size";
      c.id = static_cast<int>(n[0]);
      // The text gives position and size, the rectangle holds edges: "LTEXT 5 10 20 50 14" becomes
      // id 5 with left 10, top 20, right 60 and bottom 34.
      c.rect = {static_cast<int>(n[1]), static_cast<int>(n[2]), static_cast<int>(n[1] + n[3]),
                static_cast<int>(n[2] + n[4])};
      std::size_t next = 6;
      if (t.size() > 6 && t[6].quoted) {
        c.text = t[6].text;
        ++next;
      }
      for (; next < t.size(); ++next)
        if (std::string fault = ReadStyleWord(t[next], c); !fault.empty()) return fault;
      if (c.id != -1)
        for (const auto& other : d.controls)
          if (other.id == c.id) return "control id used twice in a dialog";
      d.controls.push_back(std::move(c));
      return {};
    }
    return "unknown line";
  }
  // Line cannot know which line is the last, so a missing END shows only when this is asked after
  // the whole text.
  bool Closed() const { return !open_; }

 private:
  std::vector<DialogTemplate>& out_;
  bool open_ = false;
};

struct BuiltInDialogData {
  std::vector<DialogTemplate> templates;
  std::string problems;
};

// Parses the whole embedded text on the first call and keeps the result. A fault anywhere leaves
// the list empty, because a failed parse does not touch its output, and the problem text then
// names the line.
const BuiltInDialogData& DialogData() {
  static const BuiltInDialogData data = [] {
    BuiltInDialogData d;
    ResourceError error;
    if (!ParseDialogTemplates(
            resourcetext::EmbeddedText(resources::kDialogResourceText, resources::kDialogResourceTextSize),
            d.templates, &error))
      d.problems = "dialogs: line " + std::to_string(error.line) + ": " + error.message + "\n";
    return d;
  }();
  return data;
}

// a * b / c rounded to the nearest integer, halves away from zero.
int MulDivRound(int a, int b, int c) {
  const long long p = static_cast<long long>(a) * b;
  // Doubling both sides adds the half without fractions: 7 * 6 / 4 is 10.5 and gives (84 + 4) / 8
  // = 11. Division truncates toward zero, so a negative product is negated first, and -7 gives
  // -11. The divisor must be positive.
  const long long q = p >= 0 ? (2 * p + c) / (2LL * c) : -((-2 * p + c) / (2LL * c));
  return static_cast<int>(q);
}

}  // namespace

std::string_view ControlKindName(ControlKind kind) {
  for (const auto& k : kKinds)
    if (k.kind == kind) return k.name;
  return {};
}

std::string ControlStyleWords(const DialogControlStyle& style) {
  std::string words;
  const auto add = [&](const char* w) {
    if (!words.empty()) words += ' ';
    words += w;
  };
  for (const StyleWord& w : kStyleFlags) {
    if (style.*w.flag) add(w.name);
    // Past this point only the READONLY entry is left, set or not, which puts the combo word once
    // between READONLY and OWNERDRAW, as in "DISABLED DROPDOWN OWNERDRAW".
    if (w.flag != &DialogControlStyle::readOnly) continue;
    if (style.combo == ComboStyle::kDropDownList) add("DROPDOWNLIST");
    if (style.combo == ComboStyle::kDropDown) add("DROPDOWN");
  }
  return words;
}

bool ParseDialogTemplates(std::string_view text, std::vector<DialogTemplate>& out, ResourceError* error) {
  // Working on a copy that starts with the caller's templates makes ids and names already there
  // count as used, and leaves out unchanged on a fault.
  std::vector<DialogTemplate> templates = out;
  DialogReader reader(templates);
  ResourceError e;
  bool ok = resourcetext::ForEachLine(
      text, [&](int, const std::vector<Token>& t) { return reader.Line(t); }, e.line, e.message);
  if (ok && !reader.Closed()) {
    ok = false;
    e.message = "dialog not closed by END";
  }
  if (!ok) {
    if (error) *error = e;
    return false;
  }
  out = std::move(templates);
  return true;
}

const std::vector<DialogTemplate>& BuiltInDialogTemplates() { return DialogData().templates; }

namespace {

// The compiled-in templates by their DIALOG lines, each read when first
// asked for: a run opens a few dialogs of many, and reading them all cost
// a millisecond and a fifth of a megabyte at start. A template is named by
// a number or by a word.
struct TemplateKey {
  int id = 0;
  std::string name;
};

using LazyDialogTemplates = resourcetext::LazyEntries<DialogTemplate, TemplateKey>;

// Only cuts the text and works out the keys; no template body is parsed here. A DIALOG line
// without exactly four words gets no entry, so a look-up cannot find it.
std::vector<LazyDialogTemplates::Part> TemplateParts() {
  std::vector<LazyDialogTemplates::Part> parts;
  const std::string_view text =
      resourcetext::EmbeddedText(resources::kDialogResourceText, resources::kDialogResourceTextSize);
  for (resourcetext::HeadedPart& part : resourcetext::SplitAtHeads(text, "DIALOG")) {
    if (part.head.size() != 4) continue;
    TemplateKey key;
    const resourcetext::Token& word = part.head[1];
    // Must stay the same test as in DialogReader::Line, or a template would be filed under another
    // key than the one it is read with.
    if (!word.quoted && !word.text.empty() && std::isalpha(static_cast<unsigned char>(word.text[0])))
      key.name = word.text;
    else if (const auto id = ParseNumber(word))
      key.id = static_cast<int>(*id);
    parts.push_back({std::move(key), part.text});
  }
  return parts;
}

// Gives the table a function of two parameters; a default argument does not carry over when a
// function is passed as a pointer.
bool ParseOneTemplate(std::string_view text, std::vector<DialogTemplate>& out) { return ParseDialogTemplates(text, out); }

LazyDialogTemplates& LazyTemplates() {
  static LazyDialogTemplates templates(ParseOneTemplate, TemplateParts());
  return templates;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(int id) {
  // The name is tested too, because a named template's key also has an id, left at 0.
  return LazyTemplates().Find([&](const TemplateKey& k) { return k.name.empty() && k.id == id; });
}

const DialogTemplate* FindDialogTemplate(std::string_view name) {
  return LazyTemplates().Find([&](const TemplateKey& k) { return !k.name.empty() && k.name == name; });
}

std::string DialogTemplateProblems() { return DialogData().problems; }

namespace {

DialogBaseUnits MeasureBaseUnits(int points, std::string_view face) {
  QFont font(QString::fromUtf8(face.data(), static_cast<qsizetype>(face.size())));
  font.setPointSize(points);
  const QFontMetrics metrics(font);
  const int letters =
      metrics.horizontalAdvance(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
  DialogBaseUnits base;
  // The alphabet string has 52 letters, so this is their average width, rounded: 338 pixels give
  // 13 per pair of letters, and (13 + 1) / 2 = 7. The lower bound of 1 keeps units from scaling to
  // nothing.
  base.x = std::max(1, (letters / 26 + 1) / 2);
  base.y = std::max(1, metrics.height());
  return base;
}

}  // namespace

DialogBaseUnits BaseUnitsForFont(int points, std::string_view face) {
  // Font metrics need a GUI application. Returning before the map is touched keeps these default
  // units out of it, so a later call with an application still measures.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return {};
  // Measured once per font: every dialog and dialog bar asks, most with the
  // same one, and a measure lays out the whole alphabet.
  static std::mutex lock;
  static std::map<std::pair<int, std::string>, DialogBaseUnits, std::less<>> measured;
  // Held during the measuring as well, so a second thread asking for the same font waits for the
  // finished value and cannot read a new, unfilled entry.
  const std::lock_guard<std::mutex> hold(lock);
  auto [at, fresh] = measured.try_emplace({points, std::string(face)});
  if (fresh) at->second = MeasureBaseUnits(points, face);
  return at->second;
}

// Four horizontal units make one base.x: with base.x 7, 50 units are 87.5 and round to 88.
int DialogUnitsToPixelsX(int units, const DialogBaseUnits& base) { return MulDivRound(units, base.x, 4); }
// Eight vertical units make one base.y: with base.y 16, 14 units are 28 pixels.
int DialogUnitsToPixelsY(int units, const DialogBaseUnits& base) { return MulDivRound(units, base.y, 8); }

// Scales the edges, not the size, so controls that touch in units also touch in pixels. A width
// can thus differ by a pixel from the same width scaled alone: with base.x 7, edges 10 and 60
// become 18 and 105, which is 87 wide and not 88.
Rect DialogUnitsToPixels(const Rect& units, const DialogBaseUnits& base) {
  return {DialogUnitsToPixelsX(units.left, base), DialogUnitsToPixelsY(units.top, base),
          DialogUnitsToPixelsX(units.right, base), DialogUnitsToPixelsY(units.bottom, base)};
}

}  // namespace platform
