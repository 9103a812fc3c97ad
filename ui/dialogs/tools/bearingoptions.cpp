/*
 * Edits the bearing text settings and the angle and distance readout formats in a modeless box.
 * The constructor copies the application's settings into public members, OnInitDialog fills the
 * lists and shows those members, and UpdateData moves values between members and controls in
 * either direction. Close runs UpdateData, then StoreTextSettings, hides the window and posts
 * kClosedCommand to the parent. Only the text values are written back to the application; the
 * format and precision choices stay in the members.
 */
#include "ui/dialogs/tools/bearingoptions.h"

#include <algorithm>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "platform/draw/fonts.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/resultdialogs.h"

namespace {

constexpr NumericField kSize{CBearingOptionsDialog::kSizeField, 1e-5, 1e10, kEntryCoordPrecision, kFieldLength};
constexpr int kBoldWeight = 400;  // heavier than this counts as bold

// An unknown template yields a static empty one, so the base class gets a reference that stays
// valid for the whole run.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

CHALVDoc* CurrentDocument() {
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// A missing drawing or a unit of zero or less counts as 1.0, which keeps the division in the
// constructor defined.
double UnitOf(const CHALVDoc* doc) { return doc && doc->m_dDrawingUnit > 0.0 ? doc->m_dDrawingUnit : 1.0; }

void Fill(platform::Dialog& dialog, int id, const std::vector<std::string>& items, std::size_t count) {
  platform::ListBoxSink* list = dialog.ListBox(id);
  if (!list) return;
  list->ResetContent();
  for (std::size_t i = 0; i < std::min(count, items.size()); ++i) list->AddString(items[i]);
}

}  // namespace

// Items 0 and 1 show 1.5, items 2 and 3 show 1 foot 6.75 inches. Only the fourth depends on both
// settings: with both set it reads 1'-6-3/4".
std::vector<std::string> BearingDistanceSamples(bool dashBeforeFraction, bool dashAfterFeet) {
  const char* fourth = dashBeforeFraction ? (dashAfterFeet ? "1'-6-3/4\"" : "1' 6-3/4\"")
                                          : (dashAfterFeet ? "1'-6 3/4\"" : "1' 6 3/4\"");
  return {"1.500", dashBeforeFraction ? "1-1/2" : "1 1/2", dashAfterFeet ? "1'-6.75\"" : "1' 6.75\"", fourth};
}

CBearingOptionsDialog::CBearingOptionsDialog(platform::MessageLoop& loop, CHALVDoc* doc,
                                             const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), document(doc ? doc : CurrentDocument()) {
  SetControlNotifications(true);
  if (const CHALVApp* app = HalvApp()) {
    faceName = app->GetTextFontName();
    // Bold adds 1 and italic adds 2, which matches the order of the style list: weight 700 with
    // italic gives 1 + 2 = 3, Bold Italic.
    styleIndex = (app->m_defaultFont.weight > kBoldWeight ? 1 : 0) + (app->m_defaultFont.italic ? 2 : 0);
    alignIndex = std::clamp<std::int32_t>(app->m_nDefTextAlign, 0, 2);
    // The setting is divided by the drawing unit here and multiplied by it in StoreTextSettings:
    // with a unit of 2, a stored 10 is edited as 5.
    size = app->m_dDefTextSize / UnitOf(document);
    vectorForm = app->m_cmdOptions.textSwitch[CommandOptionValues::kTextVectorFormSlot] != 0;
    const auto& readout = app->m_cmdOptions.readout;
    angleFormat = readout[0];
    // Precision -1 becomes item 0 and precision 2 becomes item 3; anything below -1 is held at
    // item 0.
    anglePrecisionItem = std::max(readout[1] + kAnglePrecisionOffset, 0);
    distanceFormat = readout[2];
    distancePrecisionItem = readout[3] + kDistancePrecisionOffset;
  }
}

void CBearingOptionsDialog::OnInitDialog() {
  // UpdateData uses the selected list index as an index into fontNames_, so the list has to be
  // filled in this same sorted order.
  fontNames_ = platform::InstalledTrueTypeFamilies();
  std::sort(fontNames_.begin(), fontNames_.end());
  Fill(*this, kFontList, fontNames_, fontNames_.size());
  Fill(*this, kStyleList, {"Regular", "Bold", "Italic", "Bold Italic"}, 4);
  Fill(*this, kAlignList, {"Left", "Center", "Right"}, 3);
  const CHALVApp* app = HalvApp();
  Fill(*this, kDistanceFormatList,
       BearingDistanceSamples(app && app->m_nDashBeforeFraction != 0, app && app->m_nDashAfterFeet != 0), 4);
  Fill(*this, kDistancePrecisionList, DistancePrecisionTexts(0), kDistancePrecisionItems);
  Fill(*this, kAngleFormatList, AngleFormatSamples(), AngleFormatSamples().size());
  Fill(*this, kAnglePrecisionList, AnglePrecisionTexts(), kAnglePrecisionItems);
  PlaceAtPointer(*this);
  // Runs after the lists are filled, because a selection needs its entry to exist.
  UpdateData(false);
}

// A refused size does not stop the exchange: the other controls are still read, and only the
// return value tells of the refusal.
bool CBearingOptionsDialog::UpdateData(bool save) {
  OptionExchangeScope exchange;
  const bool accepted = ExchangeNumber(this, save, kSize, size, &sizeModified);
  ExchangeListIndex(this, save, kStyleList, styleIndex);
  ExchangeListIndex(this, save, kAlignList, alignIndex);
  ExchangeCheck(this, save, kVectorFormCheck, vectorForm);
  if (save) {
    // Without a selection faceName is kept, so a face that is not installed, shown as no
    // selection, survives opening and closing the box.
    const int font = GetCurSel(kFontList);
    if (font >= 0 && font < static_cast<int>(fontNames_.size())) faceName = fontNames_[static_cast<std::size_t>(font)];
  } else {
    const auto found = std::find(fontNames_.begin(), fontNames_.end(), faceName);
    SetCurSel(kFontList, found == fontNames_.end() ? -1 : static_cast<int>(found - fontNames_.begin()));
  }
  ExchangeListIndex(this, save, kAngleFormatList, angleFormat);
  ExchangeListIndex(this, save, kAnglePrecisionList, anglePrecisionItem);
  ExchangeListIndex(this, save, kDistanceFormatList, distanceFormat);
  ExchangeListIndex(this, save, kDistancePrecisionList, distancePrecisionItem);
  return accepted;
}

void CBearingOptionsDialog::StoreTextSettings() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  if (styleIndex >= 0) app->SetTextFontStyle(styleIndex);
  if (!faceName.empty()) app->SelectTextFontFace(faceName);
  app->m_dDefTextSize = size * UnitOf(document);
  if (CHALVDoc* current = CurrentDocument()) current->m_dTextSize = app->m_dDefTextSize;
  if (alignIndex >= 0) app->m_nDefTextAlign = alignIndex;
  app->m_cmdOptions.textSwitch[CommandOptionValues::kTextVectorFormSlot] = vectorForm ? 1 : 0;
}

void CBearingOptionsDialog::Close() {
  // The flag is not reset, so a second close neither stores the values nor tells the parent again.
  if (closing_) return;
  closing_ = true;
  UpdateData(true);
  StoreTextSettings();
  Hide();
  // The command is posted, not sent: this call can return before the parent handles it and deletes
  // the box.
  if (parent_ && parent_->Loop())
    parent_->Loop()->PostMessage(parent_->Handle(), platform::kWmCommand,
                                 platform::MakeCommandWParam(kClosedCommand, 0), 0);
}

platform::LResult CBearingOptionsDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                    platform::LParam lParam) {
  if (message == platform::kWmClose) {
    Close();
    return 0;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (code == platform::kEnChange && id == kSizeField) {
      sizeModified = true;
      return 0;
    }
    if (code == platform::kEnSetFocus) {
      SelectDlgItemText(id);
      return 0;
    }
    if (code == 0 && (id == platform::kIdOkButton || id == platform::kIdCancelButton)) {
      // Enter reads the size; Esc closes, keeping the values.
      if (id == platform::kIdOkButton) {
        UpdateData(true);
      } else {
        Close();
      }
      return 0;
    }
    // Other commands end here and do not reach the base class.
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
