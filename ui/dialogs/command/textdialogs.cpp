/*
 * Runs the boxes for entering text: the command boxes with their history list, the font and size
 * box, and the box of ready-made texts. A command box reads its text back as it is typed or
 * picked, and files it in the history once when the box goes away. The font box copies the
 * application's defaults into its members, shows the fields that suit the running command, and
 * writes the values back when it closes or when the command box asks. It then posts a command to
 * its parent, which deletes it. The insert box builds its list from the clock or the drawing title
 * and returns the chosen line.
 */
#include "ui/dialogs/command/textdialogs.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/fonts.h"
#include "platform/system/localedates.h"
#include "platform/memory/memory.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/shapedialogs.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdText2D = 10110;
constexpr std::uint16_t kCmdText3D = 10113;
constexpr std::uint16_t kCmdAttribute = 10114;
constexpr std::uint16_t kCmdTextArc = 10472;
constexpr std::uint16_t kCmdTextBlock = 10539;
constexpr std::uint16_t kCmdSameAsText = 10490;
constexpr std::uint16_t kCmdSameAsTextArc = 10491;

// Templates: the floating form (the strip is the box table's).
constexpr std::uint16_t kTextTemplate = 8206;

// Font/Text Size controls.
constexpr int kFontList = 3202;
constexpr int kStyleList = 3204;
constexpr int kAlignLabel = 4088;
constexpr int kAlignList = 3203;
constexpr int kSizeLabel = 4086;
constexpr int kSizeField = 3015;
constexpr int kAngleLabel = 4087;
constexpr int kAngleField = 3016;
constexpr int kVectorFormCheck = 3622;
constexpr int kScaleLabel = 4085;
constexpr int kScaleField = 3017;

constexpr unsigned kFieldAngle = kEntryShowRange | kEntryWriteWindow | kEntryAngle;  // 0x54
constexpr double kMaxSize = 1e10;
// The limit lies just above zero, so a size of 0 is refused.
constexpr NumericField kSize{kSizeField, 1e-5, kMaxSize, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kAngle{kAngleField, -360.0, 360.0, kEntryAnglePrecision, kFieldAngle};
constexpr NumericField kScale{kScaleField, 1e-5, kMaxSize, 2, kFieldNumber};

// Bitmaps of the strip's picture buttons.
constexpr int kFontPicture = 5062;
constexpr int kInsertPicture = 5417;
constexpr int kSameAsPicture = 5002;

constexpr unsigned kTooLongMessage = 61716;  // "Please enter no more than %1 characters."
constexpr int kBoldWeight = 400;             // heavier than this counts as bold
constexpr int kOffsetBelowPointer = 3;

// Dereferences without a test, so it is for code that runs while the application object exists.
// Where that isn't certain, HalvApp() is tested instead.
CHALVApp& App() { return *HalvApp(); }

CHALVDoc* CurrentDocument() {
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// Falls back to 1 for a missing document or a unit that isn't positive, so callers can divide by
// the result.
double DrawingUnit(const CHALVDoc* doc) {
  return doc && doc->m_dDrawingUnit > 0.0 ? doc->m_dDrawingUnit : 1.0;
}

bool EqualIgnoringCase(const std::string& a, const std::string& b) {
  // The lengths are compared first, because std::equal reads as many characters from b as a has.
  // The casts keep bytes above 127 from reaching tolower as negative numbers, which it doesn't
  // allow.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// The history block: an int32 count, then kTextListMax entries of
// kTextListEntry characters.
struct HistoryBlock {
  // The memory stays locked as long as this object lives, and pointers from Entry must not outlast
  // it. Entry, Text and Store don't test the lock; callers do so first.
  explicit HistoryBlock(const CHALVApp& app) : lock(app.m_hTextList.get()) {}
  std::int32_t Count() const {
    std::int32_t n = 0;
    if (lock) std::memcpy(&n, lock.get(), sizeof n);
    // A count outside the list's size is forced into range, so loops over the entries stay within
    // the block.
    return std::clamp<std::int32_t>(n, 0, static_cast<std::int32_t>(CHALVApp::kTextListMax));
  }
  void SetCount(std::int32_t n) {
    if (lock) std::memcpy(lock.get(), &n, sizeof n);
  }
  char* Entry(std::int32_t i) {
    // Skips the four bytes of the count: entry 0 starts at byte 4, entry 2 at 4 plus twice the
    // entry size.
    return reinterpret_cast<char*>(lock.get()) + 4 + static_cast<std::size_t>(i) * CHALVApp::kTextListEntry;
  }
  std::string Text(std::int32_t i) {
    const char* e = Entry(i);
    // The length search stops at the end of the slot, so an entry without a closing zero doesn't
    // run on into the next one.
    return std::string(e, strnlen(e, CHALVApp::kTextListEntry));
  }
  void Store(std::int32_t i, const std::string& text) {
    char* e = Entry(i);
    // Clearing the slot first removes the rest of a longer old text. One byte less than the slot
    // is copied at most, so the last byte stays zero and longer texts are cut.
    std::memset(e, 0, CHALVApp::kTextListEntry);
    std::memcpy(e, text.data(), std::min(text.size(), CHALVApp::kTextListEntry - 1));
  }
  platform::MemLockGuard<std::uint8_t> lock;
};

}  // namespace

// ---- The history of texts ------------------------------------------------------

std::vector<std::string> TextHistoryEntries(const CHALVApp& app) {
  // Oldest text first, as RememberTypedText appends at the end. The list is empty when there is no
  // block or it can't be locked.
  std::vector<std::string> texts;
  if (!app.m_hTextList) return texts;
  HistoryBlock block(app);
  if (!block.lock) return texts;
  for (std::int32_t i = 0; i < block.Count(); ++i) texts.push_back(block.Text(i));
  return texts;
}

// Moves a known text to the end instead of storing it twice: with A, B, C stored, remembering B
// gives A, C, B. A new text in a full list pushes out the oldest. When case is ignored, the new
// spelling replaces the old one.
void RememberTypedText(CHALVApp& app, const std::string& text, bool ignoreCase) {
  if (!app.m_hTextList) return;
  HistoryBlock block(app);
  if (!block.lock) return;
  std::vector<std::string> texts;
  for (std::int32_t i = 0; i < block.Count(); ++i) texts.push_back(block.Text(i));
  const auto same = [&](const std::string& entry) { return ignoreCase ? EqualIgnoringCase(entry, text) : entry == text; };
  if (auto found = std::find_if(texts.begin(), texts.end(), same); found != texts.end()) {
    texts.erase(found);
  } else if (texts.size() >= CHALVApp::kTextListMax) {
    texts.erase(texts.begin());
  }
  texts.push_back(text);
  // Removing an entry shifts those behind it, so the slots are written again from the start and
  // the count follows last.
  for (std::size_t i = 0; i < texts.size(); ++i) block.Store(static_cast<std::int32_t>(i), texts[i]);
  block.SetCount(static_cast<std::int32_t>(texts.size()));
}

// ---- Font/Text Size ------------------------------------------------------------------

class CTextOptionDialog::OptionWindow : public platform::Dialog {
 public:
  OptionWindow(CTextOptionDialog& box, platform::MessageLoop& loop, const platform::DialogTemplate& t)
      : Dialog(loop, t), box_(box) {
    SetControlNotifications(true);
  }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    // Command messages all end here and never reach the base, so OK and Cancel don't end the
    // dialog in the usual way. Both call Close, which stores the settings in either case.
    if (message != platform::kWmCommand) return Dialog::WindowProc(message, wParam, lParam);
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (code == platform::kEnChange) {
      if (id == kSizeField) box_.sizeModified = true;
      if (id == kAngleField) box_.angleModified = true;
      if (id == kScaleField) box_.scaleModified = true;
      return 0;
    }
    if (code == platform::kEnSetFocus) {
      // Entering a field selects its content, so typing replaces the old value.
      SelectDlgItemText(id);
      return 0;
    }
    if (code == 0 && (id == platform::kIdOkButton || id == platform::kIdCancelButton)) {
      box_.Close();
      return 0;
    }
    return 0;
  }

 private:
  CTextOptionDialog& box_;
};

CTextOptionDialog::CTextOptionDialog(CHALVDoc* doc) {
  const CHALVApp& app = App();
  document = doc ? doc : CurrentDocument();
  view = document ? document->ActiveDrawingView() : nullptr;
  commandId = document ? document->m_wRunningCommand : 0;
  // The index follows the order of the style list: 0 regular, 1 bold, 2 italic, 3 both.
  styleIndex = (app.m_defaultFont.weight > kBoldWeight ? 1 : 0) + (app.m_defaultFont.italic ? 2 : 0);
  faceName = app.GetTextFontName();
  const double unit = DrawingUnit(document);
  // With geographic angles on, the field shows 90 minus the stored angle: a stored 60 is shown as
  // 30. StoreSettings turns it back with the same subtraction.
  const double shownAngle = app.m_nGeographicAngle ? 90.0 - app.m_dDefTextAngle : app.m_dDefTextAngle;
  // The command decides which members are loaded and which controls can be used. Text on an arc
  // takes a vertical scale instead of a size, and neither it nor an attribute has an angle. For
  // other commands these members keep their initial values.
  switch (commandId) {
    case kCmdAttribute:
      size = app.m_dDefTextSize / unit;
      vectorFormAllowed = false;
      angleDisabled = true;
      break;
    case kCmdText2D:
      size = app.m_dDefTextSize / unit;
      angle = shownAngle;
      vectorFormAllowed = false;
      angleDisabled = false;
      break;
    case kCmdText3D:
    case kCmdTextBlock:
      size = app.m_dDefTextSize / unit;
      angle = shownAngle;
      vectorFormAllowed = true;
      angleDisabled = false;
      break;
    case kCmdTextArc:
      vectorFormAllowed = true;
      verticalScale = app.m_dDefTextVScale;
      angleDisabled = true;
      break;
    default: break;
  }
  alignIndex = app.m_nDefTextAlign;
  vectorForm = app.m_cmdOptions.textSwitch[CommandOptionValues::kTextVectorFormSlot] != 0;
}

CTextOptionDialog::~CTextOptionDialog() = default;

platform::Dialog* CTextOptionDialog::Window() const { return window_.get(); }

bool CTextOptionDialog::Create(platform::Dialog* parent) {
  parent_ = parent;
  // Without a window system this counts as success: no window is made, and the members still hold
  // the values. Failure means that the template or a message loop is missing.
  if (!platform::HaveWindowSystem()) return true;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(kTemplate);
  CHALVApp* app = HalvApp();
  platform::MessageLoop* loop = parent ? parent->Loop() : app ? &app->m_messageLoop : nullptr;
  if (!found || !loop) return false;
  // The window must be stored before InitWindow, which reaches it through window_.
  window_ = std::make_unique<OptionWindow>(*this, *loop, *found);
  InitWindow();
  return true;
}

void CTextOptionDialog::InitWindow() {
  platform::Dialog& w = *window_;
  // UpdateData uses the selected row as an index into this vector, so the list has to be filled in
  // the same order and the vector left alone while the window is open.
  fontNames_ = platform::InstalledTrueTypeFamilies();
  if (platform::ListBoxSink* fonts = w.ListBox(kFontList))
    for (const std::string& family : fontNames_) fonts->AddString(family);
  // The row number is the style index, so the order is fixed: row 3, Bold Italic, is bold 1 plus
  // italic 2.
  if (platform::ListBoxSink* styles = w.ListBox(kStyleList))
    for (const char* style : {"Regular", "Bold", "Italic", "Bold Italic"}) styles->AddString(style);
  if (platform::ListBoxSink* aligns = w.ListBox(kAlignList))
    for (const char* align : {"Left", "Center", "Right"}) aligns->AddString(align);
  w.EnableDlgItem(kVectorFormCheck, vectorFormAllowed);
  if (angleDisabled) {
    w.EnableDlgItem(kAngleField, false);
    w.EnableDlgItem(kAngleLabel, false);
  }
  // Size and scale take turns: an arc hides the size and shows the scale, other commands do the
  // reverse.
  if (commandId == kCmdTextArc) {
    w.EnableDlgItem(kAlignLabel, false);
    w.EnableDlgItem(kAlignList, false);
    w.ShowDlgItem(kSizeLabel, false);
    w.ShowDlgItem(kSizeField, false);
  } else {
    w.ShowDlgItem(kScaleLabel, false);
    w.ShowDlgItem(kScaleField, false);
  }
  // At the pointer, a little lower, kept on the screen by steps of its own size.
  PlaceAtPointer(w, kOffsetBelowPointer);
  // Comes after the lists are filled, since a row can't be selected before it exists.
  UpdateData(false);
  w.ShowModeless(true);
}

void CTextOptionDialog::BringToTop() {
  if (window_) window_->ShowModeless(true);
}

void CTextOptionDialog::DestroyWindow() { window_.reset(); }

bool CTextOptionDialog::UpdateData(bool save) {
  platform::Dialog* w = window_.get();
  if (!w) return true;
  CHALVApp* app = HalvApp();
  // Remembers whether an exchange was already running. Only the outermost call clears the flag at
  // the end, so a nested call doesn't end the mark too early.
  const bool outer = app && app->m_bOptionExchangeInProgress;
  if (app) app->m_bOptionExchangeInProgress = true;
  if (save) {
    const int font = w->GetCurSel(kFontList);
    // With no row selected the previous face name stays. A font that isn't installed is shown as
    // no selection, and so survives an exchange in both directions.
    if (font >= 0 && font < static_cast<int>(fontNames_.size())) faceName = fontNames_[static_cast<std::size_t>(font)];
  } else {
    const auto found = std::find(fontNames_.begin(), fontNames_.end(), faceName);
    w->SetCurSel(kFontList, found == fontNames_.end() ? -1 : static_cast<int>(found - fontNames_.begin()));
  }
  ExchangeListIndex(w, save, kStyleList, styleIndex);
  ExchangeListIndex(w, save, kAlignList, alignIndex);
  bool accepted = true;
  // Fields that the command hides or disables are left out, so their contents can't cause a
  // refusal. Each exchange stands before && and runs even after an earlier refusal.
  if (commandId != kCmdTextArc) accepted = ExchangeNumber(w, save, kSize, size, &sizeModified) && accepted;
  if (commandId != kCmdAttribute && commandId != kCmdTextArc)
    accepted = ExchangeNumber(w, save, kAngle, angle, &angleModified) && accepted;
  ExchangeCheck(w, save, kVectorFormCheck, vectorForm);
  if (commandId == kCmdTextArc) accepted = ExchangeNumber(w, save, kScale, verticalScale, &scaleModified) && accepted;
  if (app && !outer) app->m_bOptionExchangeInProgress = false;
  return accepted;
}

void CTextOptionDialog::StoreSettings(std::uint16_t forCommand) {
  // The result is not looked at: the members are stored with whatever values they have after the
  // exchange.
  UpdateData(true);
  CHALVApp& app = App();
  app.SetTextFontStyle(styleIndex);
  app.SelectTextFontFace(faceName);
  CHALVDoc* current = CurrentDocument();
  // The unit comes from the box's own document when it has one, otherwise from the current
  // document.
  const double unit = DrawingUnit(document ? document : current);
  std::int32_t& vectorSwitch = app.m_cmdOptions.textSwitch[CommandOptionValues::kTextVectorFormSlot];
  const auto storeSize = [&] {
    // Reverses the division made in the constructor: a size of 3 with a unit of 10 is stored as
    // 30.
    app.m_dDefTextSize = size * unit;
    if (current) current->m_dTextSize = app.m_dDefTextSize;
  };
  const auto storeAngle = [&] {
    app.m_dDefTextAngle = app.m_nGeographicAngle ? 90.0 - angle : angle;
    if (current) current->m_dTextAngle = app.m_dDefTextAngle;
  };
  // Style and face have been stored for all commands by now; here each command writes just the
  // settings it uses. Plain 2D text leaves the vector form alone, an attribute leaves the angle,
  // and an arc leaves size, angle and alignment.
  switch (forCommand) {
    case kCmdTextArc:
      vectorSwitch = vectorForm ? 1 : 0;
      app.m_dDefTextVScale = verticalScale;
      break;
    case kCmdText2D:
      storeSize();
      app.m_nDefTextAlign = alignIndex;
      storeAngle();
      break;
    case kCmdText3D:
    case kCmdTextBlock:
      storeSize();
      app.m_nDefTextAlign = alignIndex;
      storeAngle();
      vectorSwitch = vectorForm ? 1 : 0;
      app.m_cmdOptions.textSwitch[CommandOptionValues::kTextBuildVectorFormSlot] = 0;
      break;
    case kCmdAttribute:
      storeSize();
      app.m_nDefTextAlign = alignIndex;
      vectorSwitch = vectorForm ? 1 : 0;
      break;
    default: break;
  }
}

// Runs inside the window's own procedure, so it can't delete the box. It stores the values, hides
// the window and posts a command; the parent deletes the box once that arrives. Without a parent
// the box just stays hidden.
void CTextOptionDialog::Close() {
  StoreSettings(commandId);
  if (window_) window_->Hide();
  // The parent deletes this box when the command arrives.
  if (parent_ && parent_->Loop())
    parent_->Loop()->PostMessage(parent_->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kClosedCommand, 0),
                                 0);
}

// ---- Text Insert ---------------------------------------------------------------------

TextInsertMoment CurrentLocalMoment() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  // The C library counts years from 1900 and months from 0, so 124 and 0 become 2024 and 1.
  return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec};
}

std::vector<std::string> TextInsertItems(int kind, const TextInsertMoment& now, const std::string& title) {
  std::vector<std::string> items;
  const auto add = [&](const std::string& text) {
    // Different date forms can give the same text; the first one is kept and the order stays.
    if (std::find(items.begin(), items.end(), text) == items.end()) items.push_back(text);
  };
  char text[64];
  switch (kind) {
    case 0:
    case 1:
      for (const std::string& date : platform::LocaleDateTexts({now.year, now.month, now.day}, kind == 1)) add(date);
      break;
    case 2: {
      // Twelve o'clock shows as 0 in the forms with AM and PM, as they always did.
      const char* half = now.hour >= 12 ? " PM" : " AM";
      // At 15:04:05 the four lines are 3:04:05 PM, 03:04:05 PM, 15:04:05 and 15:04:05. These lines
      // skip the duplicate check, so the list has four rows at any hour.
      const int hour12 = now.hour % 12;
      std::snprintf(text, sizeof text, "%d:%02d:%02d%s", hour12, now.minute, now.second, half);
      items.push_back(text);
      std::snprintf(text, sizeof text, "%02d:%02d:%02d%s", hour12, now.minute, now.second, half);
      items.push_back(text);
      std::snprintf(text, sizeof text, "%d:%02d:%02d", now.hour, now.minute, now.second);
      items.push_back(text);
      std::snprintf(text, sizeof text, "%02d:%02d:%02d", now.hour, now.minute, now.second);
      items.push_back(text);
      break;
    }
    case 3: {
      std::string upper = title, lower = title, words = title;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      // Only a space starts a new word: "left-hand SIDE" becomes "Left-hand Side". A byte of a
      // longer character also ends the word's start, so letters behind it turn to lower case.
      bool start = true;
      for (char& c : words) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Bytes of a character of more than one byte are kept whole.
        if (u < 0x80) c = static_cast<char>(start ? std::toupper(u) : std::tolower(u));
        start = c == ' ';
      }
      items.push_back(upper);
      items.push_back(lower);
      items.push_back(words);
      break;
    }
    default: break;  // no further ready-made texts
  }
  return items;
}

// A stored kind outside the range is brought back to the nearest valid one, so there is a radio
// button to check for it.
CTextInsertDialog::CTextInsertDialog(platform::MessageLoop& loop, std::int32_t listKind, std::string drawingTitle,
                                     const platform::FrameWindow* owner)
    : platform::Dialog(loop, *platform::FindDialogTemplate(kTemplate), owner),
      kind(std::clamp<std::int32_t>(listKind, 0, kKinds - 1)),
      title_(std::move(drawingTitle)) {
  SetControlNotifications(true);
}

void CTextInsertDialog::OnInitDialog() {
  CheckDlgButton(kFirstKindRadio + kind, true);
  Fill();
}

// Builds the list anew when the box opens and when a kind is clicked, so the times are those of
// that moment. The rows match items_ by index, and the first line counts as chosen until another
// is picked.
void CTextInsertDialog::Fill() {
  items_ = TextInsertItems(kind, CurrentLocalMoment(), title_);
  platform::ListBoxSink* list = ListBox(kList);
  if (!list) return;
  list->ResetContent();
  for (const std::string& item : items_) list->AddString(item);
  SetCurSel(kList, items_.empty() ? -1 : 0);
  chosen = items_.empty() ? std::string() : items_.front();
}

platform::LResult CTextInsertDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (code == 0 && id >= kFirstKindRadio && id < kFirstKindRadio + kKinds) {
      kind = id - kFirstKindRadio;
      // Saved at once rather than on OK, so the next insert box opens with this kind even after
      // Cancel.
      if (CHALVApp* app = HalvApp()) app->m_cmdOptions.textInsertKind = kind;
      Fill();
      return 0;
    }
    if (id == kList && code == platform::kCbnSelChange) {
      const int at = GetCurSel(kList);
      if (at >= 0 && at < static_cast<int>(items_.size())) chosen = items_[static_cast<std::size_t>(at)];
      return 0;
    }
    // Takes the selected row once more, then lets the message go on to the base, which handles the
    // OK itself.
    if (code == 0 && id == platform::kIdOkButton) {
      const int at = GetCurSel(kList);
      if (at >= 0 && at < static_cast<int>(items_.size())) chosen = items_[static_cast<std::size_t>(at)];
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- The command boxes ---------------------------------------------------------------

CTextBoxBase::CTextBoxBase(std::uint16_t sameAsCommand, bool historyIgnoresCase, CMainFrame* parent)
    : CCommandOptionDialog(kTextTemplate, parent), sameAsCommand_(sameAsCommand), historyIgnoresCase_(historyIgnoresCase) {}

// Files the text of a box that is deleted without DestroyWindow; after an earlier filing it does
// nothing.
CTextBoxBase::~CTextBoxBase() { DestroyTextBox(); }

void CTextBoxBase::DestroyWindow() {
  // Must come before the base call, because it needs hasWindow to be still set.
  DestroyTextBox();
  CCommandOptionDialog::DestroyWindow();
}

// Without a window or the combo there is nothing to exchange, which counts as success. A text that
// is too long is reported, gets the focus back and leaves the member unchanged.
bool CTextBoxBase::DoDataExchange(bool save) {
  platform::Dialog* w = Window();
  if (!w || !w->HasDlgItem(kTextCombo)) return true;
  if (!save) {
    w->SetDlgItemText(kTextCombo, text);
    return true;
  }
  std::string typed = w->GetDlgItemText(kTextCombo);
  if (typed.size() > kMaxTextChars) {
    std::string message = platform::ResString(kTooLongMessage, "Please enter no more than %1 characters.");
    if (const std::size_t at = message.find("%1"); at != std::string::npos)
      message.replace(at, 2, std::to_string(kMaxTextChars));
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(message);
    w->SetFocusToDlgItem(kTextCombo);
    return false;
  }
  text = std::move(typed);
  return true;
}

int CTextBoxBase::OnInitDialog() {
  // Allows the text to be filed again when the box gets a new window.
  filed_ = false;
  if (platform::Dialog* w = Window()) {
    const std::vector<std::string> history = TextHistoryEntries(App());
    comboItems_.clear();
    if (!history.empty()) {
      if (!text.empty()) {
        comboItems_.push_back(text);
      } else {
        // An empty box starts with the text used last. A text already present is kept and goes on
        // top of the list instead.
        text = history.back();
      }
      // The history is stored oldest first and reversed here, so the newest text is nearest the
      // top.
      comboItems_.insert(comboItems_.end(), history.rbegin(), history.rend());
    }
    if (platform::ListBoxSink* list = w->ListBox(kTextCombo))
      for (const std::string& item : comboItems_) list->AddString(item);
  }
  CCommandOptionDialog::OnInitDialog();
  if (platform::Dialog* w = Window()) w->SelectDlgItemText(kTextCombo);
  return 1;
}

void CTextBoxBase::StoreSettings() {
  if (!textOption) return;
  // The command passed on decides which settings are written; the arc box names its own instead of
  // relying on the running one.
  textOption->StoreSettings(StoringCommand());
}

void CTextBoxBase::DestroyTextBox() {
  // Files the text once for each window: both the destructor and DestroyWindow come here, and a
  // box that never had a window has nothing to file.
  if (filed_ || !hasWindow) return;
  filed_ = true;
  textOption.reset();
  RememberTypedText(App(), text, historyIgnoresCase_);
}

void CTextBoxBase::OpenTextOption() {
  // One font box is kept for each command box. A second click brings its window forward instead of
  // making another.
  if (!textOption) {
    CHALVDoc* doc = document ? document : CurrentDocument();
    textOption = std::make_unique<CTextOptionDialog>(doc);
    textOption->document = doc;
    if (doc) textOption->commandId = doc->m_wRunningCommand;
  }
  if (textOption->HasWindow()) {
    textOption->BringToTop();
  } else {
    textOption->Create(Window());
  }
}

void CTextBoxBase::InsertText() {
  CMainFrame* frame = ParentFrame();
  platform::Dialog* w = Window();
  if (!frame || !frame->Loop() || !w) return;
  const CHALVDoc* doc = document ? document : CurrentDocument();
  CTextInsertDialog dialog(*frame->Loop(), App().m_cmdOptions.textInsertKind, doc ? doc->GetTitle() : std::string(),
                           frame->Window());
  {
    // The inner block ends the modal scope as soon as the dialog is done, before the combo is
    // changed. Cancel or an empty choice leaves the text as it was.
    ModalScope modal(frame);
    if (dialog.DoModal() != platform::kIdOkButton || dialog.chosen.empty()) return;
  }
  platform::ListBoxSink* list = w->ListBox(kTextCombo);
  if (!list) return;
  // comboItems_ mirrors the rows of the combo, and its index is used to select a row below. A line
  // added to one must be added to the other.
  if (std::find(comboItems_.begin(), comboItems_.end(), dialog.chosen) == comboItems_.end()) {
    list->AddString(dialog.chosen);
    comboItems_.push_back(dialog.chosen);
  }
  for (std::size_t i = 0; i < comboItems_.size(); ++i) {
    if (comboItems_[i].starts_with(dialog.chosen)) {
      w->SetCurSel(kTextCombo, static_cast<int>(i));
      break;
    }
  }
  // Takes the text from the combo after the selection, then has the running command read the new
  // value.
  text = w->GetDlgItemText(kTextCombo);
  ReadBackRunningCommand();
}

bool CTextBoxBase::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == CTextOptionDialog::kClosedCommand && code == 0) {
    textOption.reset();
    return true;
  }
  if (controlId == kTextCombo) {
    // Typing and picking both reach the command at once, without waiting for the field to be left.
    if (code == platform::kCbnEditChange || code == platform::kCbnSelChange) ReadBackRunningCommand();
    if (code == platform::kCbnSetFocus) SelectFocusedEditText();
    return true;
  }
  if (code != 0) return false;
  switch (controlId) {
    case kFontButton: OpenTextOption(); return true;
    case kInsertButton: InsertText(); return true;
    case kSameAsButton: PostCommand(sameAsCommand_); return true;
    default: return false;
  }
}

bool CTextBoxBase::OnDrawItem(const platform::DrawItem& item) {
  switch (item.controlId) {
    case kFontButton: DrawPictureButton(item, kFontPicture); return true;
    case kInsertButton: DrawPictureButton(item, kInsertPicture); return true;
    case kSameAsButton: DrawPictureButton(item, kSameAsPicture); return true;
    default: return false;
  }
}

// The history comparison ignores case here, while the arc box below treats "Plan" and "PLAN" as
// two entries.
CTextDialog::CTextDialog(CMainFrame* parent) : CTextBoxBase(kCmdSameAsText, true, parent) {}
CTextDialog::~CTextDialog() = default;

CTextArcDialog::CTextArcDialog(CMainFrame* parent) : CTextBoxBase(kCmdSameAsTextArc, false, parent) {}
CTextArcDialog::~CTextArcDialog() = default;

std::uint16_t CTextArcDialog::StoringCommand() const { return kCmdTextArc; }
