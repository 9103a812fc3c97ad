// The style dialogs of the selection: the common frame and the six
// dialogs on it.

#include "ui/infobox/styles/styledialogs.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/infoboxbar.h"
#include "frame/commandoptiondialog.h"
#include "frame/dialogservices.h"
#include "frame/hatchpatterns.h"
#include "commands/create/hatchentity.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/window/window.h"
#include "document/infocmds.h"
#include "ui/dialogs/command/hatchpatterndialog.h"
#include "ui/dialogs/command/linestylebox.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/infobox/dimensionlists.h"
#include "ui/infobox/fontdialog.h"
#include "ui/infobox/panelitems.h"
#include "ui/options/toolboxdialogs.h"

namespace {

constexpr int kItemHeight = 16;
constexpr platform::ColorRef kButtonFace = 0x00C0C0C0;
// One pixel taller than the rows of the other picture lists. Lists of plain text get neither
// height.
constexpr int kLineTypeItemHeight = 17;
// The logical height the font chooser's sample starts at.
constexpr int kFontSampleHeight = -36;
// Used both as the limit the text control is given and as the limit for reading it back, so the
// two must stay the same number.
constexpr std::size_t kTextFieldLimit = 256;

// Line Style 8148.
constexpr int kLineTypeList = 3218;
constexpr int kScaleField = 3219;
constexpr int kWidthField = 3220;
constexpr int kFillCheck = 3558;
constexpr int kApplyLineType = 3459;
constexpr int kApplyScale = 3460;
constexpr int kApplyWidth = 3461;
// Arrow 8149.
constexpr int kArrowList = 3485;
constexpr int kArrowSizeField = 3486;
constexpr int kApplyArrowType = 3462;
constexpr int kApplyArrowSize = 3463;
// Point 8152.
constexpr int kPointList = 3477;
constexpr int kPointSizeField = 3478;
constexpr int kApplyPointType = 3480;
constexpr int kApplyPointSize = 3481;
// Text 8150.
constexpr int kApplyTextFont = 3466;
constexpr int kApplyText = 3467;
constexpr int kApplyTextSize = 3468;
// Dimension 8151.
constexpr int kDimSizeField = 3489;
constexpr int kAccuracyList = 3474;
constexpr int kDimArrowList = 3475;
constexpr int kFormatList = 4318;
constexpr int kApplyDimFont = 3470;
constexpr int kApplyDimSize = 3471;
constexpr int kApplyAccuracy = 3472;
constexpr int kApplyDimArrow = 3476;
constexpr int kApplyFormat = 4319;

// Hatch 8140.
constexpr double kTurnDegrees = 360.0;
constexpr double kGeographicQuarter = 90.0;
constexpr double kHatchScaleMinimum = 0.0001;
constexpr double kHatchScaleMaximum = 100000.0;
constexpr unsigned kAngleEntry = kEntryShowRange | kEntryWriteWindow | kEntryAngle;  // 0x54
// A stepped value is read back from at most this many characters.
constexpr std::size_t kSteppedTextChars = 20;

// The header spells this flag value out as a literal of its own. If the two drift apart the build
// stops here, before fields are exchanged under different flags.
static_assert(kStyleFieldNumber == kFieldNumber);

// Shared by the line type scale and the arrow, point, text and dimension sizes. The line width
// takes 0.0 as its minimum instead, so a width of zero can be entered.
constexpr double kLengthMinimum = 0.001;
constexpr double kLengthMaximum = 1000.0;

// The font chooser of the Text and Dimension dialogs, from the font part
// of the first selected entity of the kind; the chosen font part, nothing
// on Cancel.
template <typename Takes>
std::optional<std::string> ChooseFontPart(CHALVDoc& doc, Takes&& takes) {
  // Walks from the first selected entity to the first one that is both selected and of a kind that
  // takes() accepts, and reads the font from its text. With nothing selected the chooser does not
  // open. With a selection that holds no such kind, the text stays empty and the application's
  // current font is the start.
  std::int32_t first = -1;
  if (!doc.FindFirstSelected(first)) return std::nullopt;
  std::string whole;
  for (std::int32_t e = first; e < doc.GetEntityCount(); ++e) {
    if (!(doc.GetEntityFlags(e) & kMarkSelected) || !takes(doc.GetEntityType(e))) continue;
    doc.GetEntityTextCString(e, whole);
    break;
  }
  // The marker alone decides the source. A marker whose suffix cannot be parsed leaves the chooser
  // at the default fields; it does not fall back to the application's font.
  std::size_t at = whole.find(kTextFontSuffixMarker);
  FontSuffixFields initial;
  if (at != std::string::npos) {
    std::string suffix = whole.substr(at);
    if (!suffix.empty() && (suffix.back() == '\r' || suffix.back() == '\n')) suffix.pop_back();
    if (std::optional<FontSuffixFields> parsed = ParseFontSuffix(suffix)) initial = *parsed;
  } else if (const CHALVApp* app = HalvApp()) {
    std::string suffix;
    app->AppendTextFontSuffix(suffix);
    if (std::optional<FontSuffixFields> parsed = ParseFontSuffix(suffix)) initial = *parsed;
  }
  const std::optional<FontSuffixFields> chosen = CurrentFontChooser().ChooseFont(initial, kFontSampleHeight);
  if (!chosen) return std::nullopt;
  // The first character of the formatted suffix is the marker. It is dropped so that the result
  // has the same form as CurrentFontPart gives.
  return FormatFontSuffix(chosen->weight, chosen->italic, chosen->charSet, chosen->pitchAndFamily, chosen->faceName)
      .substr(1);
}

bool IsTextKind(unsigned t) { return t == kEntText3D || t == kEntText2D || t == kEntAttribute || t == kEntTextArc; }
// Relies on the dimension kinds being numbered in one run. Both ends are included, so a kind
// numbered between them counts as a dimension here.
bool IsDimensionKind(unsigned t) { return t >= kEntDimFirst && t <= kEntDimLast; }

// The current text font's part (after the marker).
std::string CurrentFontPart() {
  // Stays empty without an application or a font. The test for empty is needed because substr(1)
  // on an empty string throws.
  std::string suffix;
  if (const CHALVApp* app = HalvApp()) app->AppendTextFontSuffix(suffix);
  return suffix.empty() ? suffix : suffix.substr(1);
}

}  // namespace

// ---- The frame -------------------------------------------------------------------------

CStyleDialog::CStyleDialog(platform::MessageLoop& loop, int templateId, CHALVDoc& doc,
                           const StyleDialogOpening& opening, const platform::FrameWindow* owner)
    : Dialog(loop, OptionsTemplate(templateId), owner), doc_(doc), opening_(opening) {}

// The order matters: the lists need their entries before Exchange(false) can select a row, and the
// start values must be in the controls before the boxes are cleared. filling_ is held over all of
// it, because writing a control can send the same change note as typing, which would mark the
// field as edited and tick its box.
void CStyleDialog::OnInitDialog() {
  filling_ = true;
  SetControlNotifications(true);
  // Enter comes here first (MoveFocusOnEnter).
  SetKeyMessages(true);
  for (List& list : lists_) {
    platform::ListBoxSink* sink = ListBox(list.id);
    if (!sink) continue;
    sink->ResetContent();
    if (list.picture == Picture::kNone) {
      for (const std::string& text : list.texts) sink->AddString(text);
    } else {
      // The number is just a text to make a row with. What the user sees is painted row by row
      // when WindowProc gets the draw message.
      for (int i = 0; i < list.pictures; ++i) sink->AddString(std::to_string(i));
      SetListItemHeight(list.id, list.picture == Picture::kLineType ? kLineTypeItemHeight : kItemHeight);
    }
  }
  InitExtra();
  Exchange(false);
  // Filling the fields ticked nothing: every box starts clear.
  for (const Box& box : boxes_) {
    *box.flag = false;
    CheckDlgButton(box.id, false);
  }
  filling_ = false;
  Place();
}

// Puts the dialog to the right of the button with their tops level. If it would pass the right
// edge it goes to the button's left, and if it would pass the bottom its lower edge is level with
// the button's. For a button from 900 to 924, a dialog 200 wide and a screen ending at 1024, 924 +
// 200 is too far, so x becomes 900 - 200 = 700.
void CStyleDialog::Place() {
  if (!opening_.anchor) return;
  const platform::Rect b = *opening_.anchor;
  const platform::Rect own = WindowRect();
  const platform::Rect screen = platform::ScreenRect();
  int x = b.right;
  int y = b.top;
  if (x + own.Width() > screen.right) x = b.left - own.Width();
  if (y + own.Height() > screen.bottom) y = b.bottom - own.Height();
  MoveWindow(x, y);
}

// Moves the whole dialog at once, so a save started by one field losing the focus also refreshes
// the list indexes and box flags. A list index is stored just as GetCurSel reports it, even when
// no row is selected, so code that indexes with it has to test the range first.
void CStyleDialog::Exchange(bool save) {
  const OptionExchangeScope exchange;
  for (Field& f : fields_)
    ExchangeNumber(this, save, NumericField{f.id, f.minimum, f.maximum, f.precision, f.flags}, *f.value,
                   &f.modified, f.wrap);
  ExchangeExtra(save);
  for (List& list : lists_) {
    if (save) {
      *list.index = GetCurSel(list.id);
    } else {
      SetCurSel(list.id, *list.index);
    }
  }
  for (const Box& box : boxes_) {
    if (save) {
      *box.flag = IsDlgButtonChecked(box.id);
    } else {
      CheckDlgButton(box.id, *box.flag);
    }
  }
}

// Ticks the control and its flag together, as Apply works from the flags and not from the
// controls. An id of 0 stands for a field or list without a box.
void CStyleDialog::CheckApplyBox(int id) {
  if (filling_ || id == 0) return;
  CheckDlgButton(id, true);
  for (const Box& box : boxes_)
    if (box.id == id) *box.flag = true;
}

// The pointer goes into fields_, so a later AddField can leave it dangling. Look the field up
// again instead of keeping it.
CStyleDialog::Field* CStyleDialog::FindField(int id) {
  for (Field& f : fields_)
    if (f.id == id) return &f;
  return nullptr;
}

// Looks for the focused control among all entries but the last and moves to its successor. An
// order that ends with its first id is a ring: in 3218, 3219, 3220, 3218 Enter on 3220 goes back
// to 3218. The text dialog's order ends at its Font button, which has no successor, so false is
// returned and the button gets the key. A control outside the order gives false too.
bool CStyleDialog::MoveFocusOnEnter() {
  const int focused = FocusedDlgItem();
  if (focused < 0 || enterOrder_.size() < 2) return false;
  for (std::size_t i = 0; i + 1 < enterOrder_.size(); ++i) {
    if (enterOrder_[i] != focused) continue;
    const int next = enterOrder_[i + 1];
    SetFocusToDlgItem(next);
    SelectDlgItemText(next);
    return true;
  }
  return false;
}

// The fields are read before Apply, which works on the members. The message comes while the dialog
// is still open, and the dialog then closes whether or not there was a problem. outcome_ keeps the
// result for the caller.
void CStyleDialog::OnOk() {
  Exchange(true);
  outcome_ = Apply();
  if (!outcome_.problem.empty()) {
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(outcome_.problem);
  }
  EndDialog(platform::kIdOkButton);
}

// Routes the messages of all the style dialogs. A command goes first to the derived dialog, then
// to the registered fields, lists and boxes, then to OK, and what is left goes to the base class.
// The first match by id ends the search, even if the notification code is one that nothing is done
// for.
platform::LResult CStyleDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                           platform::LParam lParam) {
  if (message == platform::kWmDrawItem) {
    const auto* item = reinterpret_cast<const platform::DrawItem*>(lParam);
    if (!item) return 0;
    for (const List& list : lists_) {
      if (list.id != item->controlId) continue;
      if (list.picture == Picture::kLineType) DrawLineTypeSample(*item, item->item);
      if (list.picture == Picture::kArrowhead) DrawArrowStyleItem(*item);
      if (list.picture == Picture::kPointMark) DrawPointMarkStyleItem(*item);
      return 1;
    }
    return DrawExtra(*item) ? 1 : 0;
  }
  if (message == platform::kWmKeyDown) {
    // Enter in an input control moves on; elsewhere it goes on to OK.
    return wParam == static_cast<platform::WParam>(platform::kVkReturn) && MoveFocusOnEnter() ? 1 : 0;
  }
  if (message != platform::kWmCommand) return Dialog::WindowProc(message, wParam, lParam);
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  // True means the derived dialog has dealt with the command and the handling below is skipped. An
  // override that still wants its list index stored or its box ticked here must return false.
  if (OnExtraCommand(id, code)) return 0;
  for (Field& f : fields_) {
    if (f.id != id) continue;
    if (code == platform::kEnChange && !filling_) {
      f.modified = true;
      CheckApplyBox(f.applyBox);
    } else if (code == platform::kEnSetFocus) {
      SelectDlgItemText(id);
    } else if (code == platform::kEnKillFocus) {
      // Reads the number as soon as the field is left, so a value out of range is reported there
      // and not first at OK. The drawing is untouched until Apply.
      Exchange(true);
    }
    return 0;
  }
  for (const List& list : lists_) {
    if (list.id != id) continue;
    // The hatch pattern list notifies with kLbnSelChange and depends on this branch as well; in
    // Win32 the list box and combo box codes for a changed selection are both 1.
    if (code == platform::kCbnSelChange) {
      *list.index = GetCurSel(id);
      CheckApplyBox(list.applyBox);
    }
    return 0;
  }
  for (const Box& box : boxes_) {
    // Code 0 is a plain click. This is how the user can take back a tick that an edit has set.
    if (box.id == id && code == 0) {
      *box.flag = IsDlgButtonChecked(id);
      return 0;
    }
  }
  if (id == platform::kIdOkButton && code == 0) {
    OnOk();
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

// ---- Line style --------------------------------------------------------------------------

CLineStyleDialog::CLineStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                                   const platform::FrameWindow* owner)
    : CStyleDialog(loop, kTemplate, doc, opening, owner),
      values(opening.fromPanel ? LineStyleStartOfFirst(doc) : LineStyleStart(doc)) {
  // The registered entries hold pointers into this object's own values, here and in the other
  // dialogs' constructors. The dialog must therefore stay where it was built; a copy would go on
  // editing the first object's values.
  AddList({kLineTypeList, &values.lineType, kApplyLineType, Picture::kLineType, {}, kLineTypePictures});
  AddField({kScaleField, &values.scale, kLengthMinimum, kLengthMaximum, 3, kApplyScale});
  AddField({kWidthField, &values.width, 0.0, kLengthMaximum, 3, kApplyWidth});
  AddBox(kApplyLineType, &values.applyType);
  AddBox(kApplyScale, &values.applyScale);
  AddBox(kApplyWidth, &values.applyWidth);
  SetEnterOrder({kLineTypeList, kScaleField, kWidthField, kLineTypeList});
}

// The fill check goes through here and not through AddBox, because OnInitDialog clears the
// registered boxes after filling and the start state of the fill would be lost.
void CLineStyleDialog::ExchangeExtra(bool save) {
  if (save) {
    values.filled = IsDlgButtonChecked(kFillCheck);
  } else {
    CheckDlgButton(kFillCheck, values.filled);
  }
}

StyleApplyOutcome CLineStyleDialog::Apply() { return ApplyLineStyle(doc_, values); }

// ---- Arrow and point mark -------------------------------------------------------------------

CArrowStyleDialog::CArrowStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                                     const platform::FrameWindow* owner)
    : CStyleDialog(loop, kTemplate, doc, opening, owner),
      values(opening.fromPanel ? ArrowStyleValues{} : ArrowStyleStart(doc)) {
  AddList({kArrowList, &values.picture, kApplyArrowType, Picture::kArrowhead, {}, kArrowheadEntries});
  AddField({kArrowSizeField, &values.size, kLengthMinimum, kLengthMaximum, 3, kApplyArrowSize});
  AddBox(kApplyArrowType, &values.applyType);
  AddBox(kApplyArrowSize, &values.applySize);
  SetEnterOrder({kArrowList, kArrowSizeField, kArrowList});
}

StyleApplyOutcome CArrowStyleDialog::Apply() { return ApplyArrowStyle(doc_, values); }

CPointStyleDialog::CPointStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                                     const platform::FrameWindow* owner)
    // The point mark's values are the selection's either way.
    : CStyleDialog(loop, kTemplate, doc, opening, owner), values(PointStyleStart(doc)) {
  AddList({kPointList, &values.style, kApplyPointType, Picture::kPointMark, {}, kPointMarkPictures});
  AddField({kPointSizeField, &values.size, kLengthMinimum, kLengthMaximum, 3, kApplyPointSize});
  AddBox(kApplyPointType, &values.applyType);
  AddBox(kApplyPointSize, &values.applySize);
  SetEnterOrder({kPointList, kPointSizeField, kPointList});
}

StyleApplyOutcome CPointStyleDialog::Apply() { return ApplyPointStyle(doc_, values); }

// ---- Text ----------------------------------------------------------------------------------------

CTextStyleDialog::CTextStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                                   const platform::FrameWindow* owner)
    : CStyleDialog(loop, kTemplate, doc, opening, owner),
      values(opening.fromPanel ? TextStyleValues{} : TextStyleStart(doc)) {
  AddField({kSizeField, &values.height, kLengthMinimum, kLengthMaximum, 3, kApplyTextSize});
  AddBox(kApplyTextFont, &values.applyFont);
  AddBox(kApplyText, &values.applyText);
  AddBox(kApplyTextSize, &values.applySize);
  // Enter on the Font button presses it.
  SetEnterOrder({kTextField, kSizeField, kFontButton});
}

void CTextStyleDialog::InitExtra() { LimitDlgItemText(kTextField, kTextFieldLimit); }

void CTextStyleDialog::ExchangeExtra(bool save) { ExchangeText(this, save, kTextField, values.text, kTextFieldLimit); }

// The text control is no numeric field, so its change and focus notes are handled here. Changes
// made while the dialog is being filled are ignored by CheckApplyBox itself. All other notes of
// the control are swallowed too.
bool CTextStyleDialog::OnExtraCommand(int id, std::uint16_t code) {
  if (id == kTextField) {
    if (code == platform::kEnChange) CheckApplyBox(kApplyText);
    if (code == platform::kEnKillFocus) Exchange(true);
    return true;
  }
  if (id == kFontButton && code == 0) {
    const std::optional<std::string> part = ChooseFontPart(doc_, IsTextKind);
    // Tells whether the latest press of the button ended with a font. A cancel resets it but
    // leaves fontPart and the tick as they were.
    values.fontChosen = part.has_value();
    if (part) {
      values.fontPart = *part;
      CheckApplyBox(kApplyTextFont);
    }
    return true;
  }
  return false;
}

StyleApplyOutcome CTextStyleDialog::Apply() {
  // The application's font is looked up at this moment, not when the dialog opened. The choice
  // made with the Font button counts for one apply and is reset afterwards.
  StyleApplyOutcome outcome = ApplyTextStyle(doc_, values, CurrentFontPart());
  values.fontChosen = false;
  return outcome;
}

// ---- Dimension -------------------------------------------------------------------------------------

CDimensionStyleDialog::CDimensionStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc,
                                             const StyleDialogOpening& opening, const platform::FrameWindow* owner)
    : CStyleDialog(loop, kTemplate, doc, opening, owner),
      values(opening.fromPanel ? DimensionStyleValues{} : DimensionStyleStart(doc)) {
  AddField({kDimSizeField, &values.textSize, kLengthMinimum, kLengthMaximum, 3, kApplyDimSize});
  AddList({kAccuracyList, &values.accuracyEntry, kApplyAccuracy, Picture::kNone, DimensionAccuracyTexts(false), 0});
  AddList({kDimArrowList, &values.arrowPicture, kApplyDimArrow, Picture::kArrowhead, {}, kArrowheadEntries});
  // The format entries follow the first selected entity's kind.
  std::int32_t first = -1;
  // Only the very first selected entity is looked at, even if a dimension follows later in the
  // selection. The angular formats are used when nothing is selected, when that entity is of kind
  // kEntDimFirst, and when it is no dimension at all; the remaining dimension kinds get the other
  // set. The first test also keeps an index of -1 from being used.
  const bool angular = !doc.FindFirstSelected(first) || doc.GetEntityType(first) == kEntDimFirst ||
                       !IsDimensionKind(doc.GetEntityType(first));
  const CHALVApp* app = HalvApp();
  // The texts are built once, from the dash settings as they are now; without an application both
  // settings count as off.
  AddList({kFormatList, &values.format, kApplyFormat, Picture::kNone,
           DimensionFormatTexts(angular, app && app->m_nDashBeforeFraction != 0, app && app->m_nDashAfterFeet != 0), 0});
  AddBox(kApplyDimFont, &values.applyFont);
  AddBox(kApplyDimSize, &values.applySize);
  AddBox(kApplyAccuracy, &values.applyAccuracy);
  AddBox(kApplyDimArrow, &values.applyArrow);
  AddBox(kApplyFormat, &values.applyFormat);
  // The format list is not part of the order, so Enter there is not turned into a focus move. The
  // order ends at the Font button and does not run in a ring.
  SetEnterOrder({kDimSizeField, kAccuracyList, kDimArrowList, kFontButton});
}

bool CDimensionStyleDialog::OnExtraCommand(int id, std::uint16_t code) {
  if (id != kFontButton || code != 0) return false;
  const std::optional<std::string> part = ChooseFontPart(doc_, IsDimensionKind);
  values.fontChosen = part.has_value();
  if (part) {
    values.fontPart = *part;
    CheckApplyBox(kApplyDimFont);
  }
  return true;
}

StyleApplyOutcome CDimensionStyleDialog::Apply() {
  StyleApplyOutcome outcome = ApplyDimensionStyle(doc_, values);
  values.fontChosen = false;
  return outcome;
}

// ---- Material --------------------------------------------------------------------------------------

CMaterialStyleDialog::CMaterialStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc,
                                           const StyleDialogOpening& opening, const platform::FrameWindow* owner)
    : CStyleDialog(loop, kTemplate, doc, opening, owner) {
  // Enter on "&Apply" presses it.
  SetEnterOrder({kList, kApplyButton});
}

// Fills the list sorted by name and keeps in listed_ which material each row stands for. With
// materials 0 Wood, 1 Brass and 2 Steel the rows are Brass, Steel, Wood and listed_ is 1, 2, 0, so
// a shared material 0 selects row 2. The sort compares characters by code, so capitals come before
// small letters, and equal names stay in material order. Rows and listed_ must be filled in step,
// since drawing and applying both go through it.
void CMaterialStyleDialog::InitExtra() {
  struct Named {
    std::string name;
    std::uint16_t index;
  };
  std::vector<Named> named;
  const std::uint16_t count = doc_.Materials().GetCount();
  for (std::uint16_t m = 0; m < count; ++m) {
    char name[64] = {};
    doc_.GetMaterialName(m, name);
    named.push_back({name, m});
  }
  std::stable_sort(named.begin(), named.end(), [](const Named& a, const Named& b) { return a.name < b.name; });
  listed_.clear();
  if (platform::ListBoxSink* sink = ListBox(kList)) {
    sink->ResetContent();
    for (const Named& n : named) {
      sink->AddString(n.name);
      listed_.push_back(n.index);
    }
  }
  const std::optional<std::uint16_t> shared = SharedSelectedMaterial(doc_);
  // Material numbers are not negative, so -1 matches no row: the list then opens without a
  // selection, and whichever row is picked counts as a change.
  currentMaterial = shared ? *shared : -1;
  for (std::size_t i = 0; i < listed_.size(); ++i)
    if (static_cast<int>(listed_[i]) == currentMaterial) SetCurSel(kList, static_cast<int>(i));
}

bool CMaterialStyleDialog::DrawExtra(const platform::DrawItem& item) {
  if (item.controlId != kPreview || !item.dc) return false;
  const platform::Rect& r = item.rect;
  // The background is painted first and stays alone when no row is selected.
  item.dc->FillRect({r.left, r.top, r.right, r.bottom},
                    platform::Brush{platform::kBrushSolid, kButtonFace});
  const int entry = GetCurSel(kList);
  if (entry >= 0 && entry < static_cast<int>(listed_.size())) {
    char name[64] = {};
    doc_.GetMaterialName(listed_[static_cast<std::size_t>(entry)], name);
    const CHALVApp* app = HalvApp();
    DrawMaterialPreview(*item.dc, r, name, &doc_, app ? app->GetProgramFolder() : std::string());
  }
  return true;
}

bool CMaterialStyleDialog::OnExtraCommand(int id, std::uint16_t code) {
  if (id == kList && code == platform::kLbnSelChange) {
    RedrawDlgItem(kPreview);
    return true;
  }
  // Both buttons apply, but the Apply button closes the dialog just when an undo step was saved,
  // while OK closes it in either case. OK is consumed here, so the frame's OnOk does not run for
  // this dialog.
  if ((id == kApplyButton || id == platform::kIdOkButton) && code == 0) {
    outcome_ = Apply();
    if (outcome_.stepSaved || id == platform::kIdOkButton) EndDialog(platform::kIdOkButton);
    return true;
  }
  return false;
}

StyleApplyOutcome CMaterialStyleDialog::Apply() {
  const int entry = GetCurSel(kList);
  if (entry < 0 || entry >= static_cast<int>(listed_.size())) return {};
  const std::uint16_t material = listed_[static_cast<std::size_t>(entry)];
  // The material the planes share already: nothing to do, the dialog stays.
  if (static_cast<int>(material) == currentMaterial) return {};
  // From now on this row counts as the current one, so another press of Apply on it returns above.
  currentMaterial = material;
  return ApplyMaterialStyle(doc_, material);
}

// ---- Hatch -----------------------------------------------------------------------------------------

CHatchStyleDialog::CHatchStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                                     const platform::FrameWindow* owner, const HatchStyleRequest& start,
                                     std::vector<std::string> patternNames, bool geographicAngle)
    : CStyleDialog(loop, kTemplate, doc, opening, owner), names_(std::move(patternNames)), geographic_(geographicAngle) {
  values.scale = start.scale;
  values.angle = start.angleDegrees;
  // From here on names_ must be used, as the parameter has been moved from. A start index outside
  // the list becomes 0: with 12 names, 11 is kept and 12 or -1 gives 0. InitExtra indexes names_
  // with the result.
  patternIndex = start.patternIndex >= 0 && start.patternIndex < static_cast<int>(names_.size()) ? start.patternIndex : 0;
  Field scale{kScaleField, &values.scale, kHatchScaleMinimum, kHatchScaleMaximum, kEntryCoordPrecision, kApplyScale};
  AddField(scale);
  Field angle{kAngleField, &values.angle, -kTurnDegrees, kTurnDegrees, kEntryAnglePrecision, kApplyAngle};
  angle.flags = kAngleEntry;
  // A typed angle outside -360 to 360 is wrapped into the range. The scale field has no such rule,
  // and the spinner clamps instead.
  angle.wrap = true;
  AddField(angle);
  AddList({kPatternList, &patternIndex, kApplyPattern, Picture::kNone, names_, 0});
  AddBox(kApplyPattern, &values.applyPattern);
  AddBox(kApplyScale, &values.applyScale);
  AddBox(kApplyAngle, &values.applyAngle);
  SetEnterOrder({kPatternList, kScaleField, kAngleField, kPatternList});
}

void CHatchStyleDialog::InitExtra() {
  // The name field shows the start pattern's name only when the list holds
  // file patterns.
  const bool filePatterns = names_.size() > static_cast<std::size_t>(kSystemHatchStyleCount);
  SetDlgItemText(kNameField, filePatterns ? names_[static_cast<std::size_t>(patternIndex)] : std::string());
}

bool CHatchStyleDialog::OnExtraCommand(int id, std::uint16_t code) {
  if (id == kPatternList && code == platform::kLbnSelChange) {
    const int chosen = GetCurSel(kPatternList);
    if (chosen >= 0 && chosen < static_cast<int>(names_.size()))
      SetDlgItemText(kNameField, names_[static_cast<std::size_t>(chosen)]);
    RedrawDlgItem(kPreview);
    return false;  // the frame takes the index and ticks "Hatch Pattern"
  }
  // Taken over from the frame so that the preview is redrawn after the new number has been read.
  // The other notes of these fields return false below, and the frame marks the edit and ticks the
  // box.
  if ((id == kScaleField || id == kAngleField) && code == platform::kEnKillFocus) {
    Exchange(true);
    RedrawDlgItem(kPreview);
    return true;
  }
  return false;
}

void CHatchStyleDialog::Step(int spinner, int code) {
  if (code != platform::kSpinnerUp && code != platform::kSpinnerDown) return;
  // Picks up what has been typed so far, so the step starts from the number in the field. It also
  // reads the boxes, which the write further down sets again from their flags, so ticks survive a
  // step.
  Exchange(true);
  const bool up = code == platform::kSpinnerUp;
  const bool isScale = spinner == kScaleSpinner;
  const int fieldId = isScale ? kScaleField : kAngleField;
  Field* field = FindField(fieldId);
  if (!field) return;
  double& value = *field->value;
  const double step = isScale ? kScaleStep : kAngleStep;
  // A step that would leave the range stops at its end: a scale of 0.3 stepped down by 0.5 gives
  // -0.2 and becomes 0.0001, and an angle of 359 stepped up by 2 becomes 360.
  value = std::clamp(value + (up ? step : -step), field->minimum, field->maximum);
  Exchange(false);
  // The value is what the field shows (rounded to its decimals); OK checks
  // it against the range again.
  std::string shown = GetDlgItemText(fieldId);
  if (shown.size() > kSteppedTextChars) shown.resize(kSteppedTextChars);
  value = std::strtod(shown.c_str(), nullptr);
  // A step counts as an edit, just like typing.
  field->modified = true;
  CheckApplyBox(isScale ? kApplyScale : kApplyAngle);
  RedrawDlgItem(kPreview);
}

platform::LResult CHatchStyleDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  // lParam carries the spinner's control id and the low word of wParam the direction. The message
  // ends here even for a spinner that is not known.
  if (message == platform::kWmSpinnerScroll) {
    const auto spinner = static_cast<int>(lParam);
    if (spinner == kScaleSpinner || spinner == kAngleSpinner) Step(spinner, static_cast<int>(wParam & 0xFFFF));
    return 0;
  }
  return CStyleDialog::WindowProc(message, wParam, lParam);
}

bool CHatchStyleDialog::DrawExtra(const platform::DrawItem& item) {
  if (item.controlId != kPreview || !item.dc) return false;
  const platform::Rect& r = item.rect;
  // The sample turns as the apply turns the hatch.
  const double degrees = geographic_ ? kGeographicQuarter - values.angle : values.angle;
  // The list is asked directly because a new selection triggers the redraw before the frame has
  // stored it in patternIndex. The stored index serves when no row is selected.
  const int shownIndex = GetCurSel(kPatternList) >= 0 ? GetCurSel(kPatternList) : patternIndex;
  DrawHatchPatternSample(&doc_, *item.dc, {r.left, r.top, r.right, r.bottom}, shownIndex, degrees, values.scale);
  return true;
}

StyleApplyOutcome CHatchStyleDialog::Apply() {
  // The index can be out of range when the list had no selection at the last exchange; patternName
  // then keeps what it held.
  if (patternIndex >= 0 && patternIndex < static_cast<int>(names_.size()))
    values.patternName = names_[static_cast<std::size_t>(patternIndex)];
  return ApplyHatchStyle(doc_, values, geographic_);
}

// ---- Openers ---------------------------------------------------------------------------------------

void RunStyleDialogFor(CMainFrame& frame, CHALVDoc& doc, std::uint16_t command, const StyleDialogOpening& opening) {
  // Without a message loop there is nothing to run the dialog on, and the call does nothing. The
  // same holds for a command outside the switch, which returns before the modal scope begins. The
  // hatch command is not among the cases, as its dialog needs a request with start values and has
  // its own opener.
  if (!frame.Loop()) return;
  platform::MessageLoop& loop = *frame.Loop();
  const platform::FrameWindow* owner = frame.Window();
  std::unique_ptr<CStyleDialog> dialog;
  switch (command) {
    case 10665:
    case 3175: dialog = std::make_unique<CLineStyleDialog>(loop, doc, opening, owner); break;
    case 10666: dialog = std::make_unique<CArrowStyleDialog>(loop, doc, opening, owner); break;
    case 10667: dialog = std::make_unique<CTextStyleDialog>(loop, doc, opening, owner); break;
    case 10668: dialog = std::make_unique<CDimensionStyleDialog>(loop, doc, opening, owner); break;
    case 10670: dialog = std::make_unique<CPointStyleDialog>(loop, doc, opening, owner); break;
    case 10672: dialog = std::make_unique<CMaterialStyleDialog>(loop, doc, opening, owner); break;
    default: return;
  }
  // The scope needs a name so that it lasts until DoModal has returned. Being declared after the
  // dialog, it ends before the dialog is destroyed.
  const ModalScope modal(&frame);
  dialog->DoModal();
}

void RunHatchStyleDialogFor(CMainFrame& frame, CHALVDoc& doc, const HatchStyleRequest& request,
                            const StyleDialogOpening& opening) {
  if (!frame.Loop()) return;
  std::vector<std::string> names = frame.m_patternTables.HatchPatternNames();
  // Nothing loaded: the system styles alone.
  if (names.empty()) names.assign(kSystemHatchStyleNames.begin(), kSystemHatchStyleNames.end());
  const CHALVApp* app = HalvApp();
  CHatchStyleDialog dialog(*frame.Loop(), doc, opening, frame.Window(), request, std::move(names),
                           app && app->m_nGeographicAngle != 0);
  const ModalScope modal(&frame);
  dialog.DoModal();
}
