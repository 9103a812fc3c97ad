/*
 * Carries numbers between edit controls and PageNumber records and runs the steps the options
 * pages share. Notifications enter through WindowProc: a change marks the record edited, and loss
 * of focus checks that one field through ValidateField, UpdateData and the page's own
 * DoDataExchange. A refused field sets error_, which UpdateData clears at the start of a pass and
 * which OnKillActive and OnApply turn into their answers.
 */
#include "ui/options/optionspage.h"

#include <algorithm>
#include <cmath>

#include "app/coresettings.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "ui/options/colorpalette.h"
#include "ui/options/optionssheet.h"
#include "ui/options/toolboxdialogs.h"
#include "view/zoom.h"

const unsigned kPagePlainNumber = kEntryShowRange | kEntryWriteWindow | kEntryPlainNumber;
const unsigned kPageLength = kEntryShowRange | kEntryWriteWindow | kEntryFeetInches;

namespace {

constexpr int kSwatchBevel = 2;

// The application's exchange flag for the time of a page's exchange: the
// option box readout waits meanwhile (a message box may be open).
class ExchangeScope {
 public:
  // The old value is kept instead of assuming false, so an exchange nested in another leaves the
  // flag raised until the outer one ends.
  ExchangeScope() : app_(HalvApp()), saved_(app_ ? app_->m_bOptionExchangeInProgress : false) {
    if (app_) app_->m_bOptionExchangeInProgress = true;
  }
  ~ExchangeScope() {
    if (app_) app_->m_bOptionExchangeInProgress = saved_;
  }
  ExchangeScope(const ExchangeScope&) = delete;
  ExchangeScope& operator=(const ExchangeScope&) = delete;

 private:
  CHALVApp* app_;
  bool saved_;
};

}  // namespace

void PageNumber::Load(double loaded) {
  // With a range of 1 to 10, loading 25 gives 10 with keepStored set, loading 5 gives 5 with it
  // clear, and loading a NaN gives the fallback. The finite test is needed because clamp compares,
  // and comparisons with a NaN are false, so it would pass through.
  keepStored = !std::isfinite(loaded) || loaded < minimum || loaded > maximum;
  value = std::isfinite(loaded) ? std::clamp(loaded, minimum, maximum) : fallback;
  edited = false;
  typed = false;
}

double PageDrawingUnit(const CHALVDoc* doc) {
  // A null document and a unit that is zero, negative or not finite all give 1, so the result can
  // serve as a divisor.
  const double unit = doc ? doc->m_dDrawingUnit : 1.0;
  return std::isfinite(unit) && unit > 0.0 ? unit : 1.0;
}

std::string PageString(unsigned id, const char* fallback) {
  std::string text = platform::ResString(id);
  return text.empty() ? std::string(fallback) : text;
}

COptionsPage::COptionsPage(platform::MessageLoop& loop, CMainFrame& frame, OptionsPage slot)
    : PropertyPage(loop, OptionsTemplate(kOptionsSlots[static_cast<std::size_t>(slot)].templateId)),
      frame_(frame),
      slot_(slot) {}

CHALVDoc* COptionsPage::Document() const { return frame_.GetActiveChildDocument(); }

bool COptionsPage::UpdateData(bool save) {
  const ExchangeScope exchanging;
  error_ = false;
  // The former state is put back instead of false, so a read nested in a write does not end the
  // write early.
  const bool wasWriting = writing_;
  writing_ = writing_ || !save;
  DoDataExchange(save);
  writing_ = wasWriting;
  return !error_;
}

bool COptionsPage::OnKillActive() { return UpdateData(true); }

bool COptionsPage::OnSetActive() {
  // The first activation only notes that the page was shown; from the second on the controls are
  // rewritten from the members.
  if (shownBefore_) UpdateData(false);
  shownBefore_ = true;
  return true;
}

bool COptionsPage::OnApply() {
  // OnOK returns nothing, so its outcome is read from error_. An OnOK that runs no exchange leaves
  // the state of the last one standing.
  OnOK();
  return !error_;
}

bool ExchangePageNumber(platform::TextWindow* field, bool save, PageNumber& number, int fieldUnderValidation) {
  if (!field) return true;
  bool ok = true;
  if (save) {
    // While one field is checked, the others wait for their own turn.
    if (fieldUnderValidation != 0 && fieldUnderValidation != number.id) return true;
    if (!number.edited) return true;
    double read = number.value;
    if (ParseNumericEntry(field, number.minimum, number.maximum, &read, number.value, number.wrap ? 1 : 0, 1.0,
                          number.precision, number.flags) != 0) {
      number.value = read;
      number.keepStored = false;
      number.typed = true;
    } else {
      // The value, keepStored and typed stay as they were. The edited flag is still cleared below,
      // so a later pass skips this field until the user types again.
      ok = false;
    }
  } else {
    ParseNumericEntry(field, number.minimum, number.maximum, nullptr, number.value, 0, 1.0, number.precision,
                      number.flags);
  }
  // What the page wrote is no typing.
  number.edited = false;
  return ok;
}

void COptionsPage::ExchangeNumber(bool save, PageNumber& number) {
  if (!ExchangePageNumber(EditField(number.id), save, number, fieldUnderValidation_)) error_ = true;
}

void COptionsPage::ValidateField(int id, int focusTo) {
  // Moving to Cancel checks nothing, so a half-typed value cannot hold the user back.
  if (focusTo < 0 || focusTo == platform::kIdCancelButton) return;
  // The id is set for this one exchange only. Other fields keep their edited flags and are read
  // later; if the id stayed set, the full read on leaving the page would skip them.
  fieldUnderValidation_ = id;
  UpdateData(true);
  fieldUnderValidation_ = 0;
  // The focus goes back before FocusedDlgItem is asked, so after a refusal the text selected is
  // that of the field to correct.
  if (error_) SetFocusToDlgItem(id);
  const int focused = FocusedDlgItem();
  if (IsOptionsNumericEdit(focused)) SelectDlgItemText(focused);
}

void COptionsPage::RecordLastPage() {
  // The position comes from the same table StartPageIndex searches, not from the slot number, so
  // the next run finds this page again.
  if (const CHALVApp* app = HalvApp()) frame_.m_nLastOptionsPage = app->m_nPagePos[static_cast<std::size_t>(slot_)];
}

void COptionsPage::RedrawViews(CHALVDoc* doc) {
  if (!doc) return;
  CHALVZoom zoom(doc);
  zoom.RegenerateAll();
  // RunOptionsSheet hands this flag on in its result. A page outside the options sheet has none to
  // set but still redraws.
  if (COptionsSheet* sheet = OptionsSheet()) sheet->m_bViewsRedrawn = true;
}

void COptionsPage::DrawColorSwatch(const platform::DrawItem& item, std::int32_t color) const {
  DrawColorSwatchItem(item, color);
}

void DrawColorSwatchItem(const platform::DrawItem& item, std::int32_t color) {
  if (!item.dc) return;
  const platform::Rect& r = item.rect;
  item.dc->FillRect({r.left, r.top, r.right, r.bottom},
                    platform::Brush{platform::kBrushSolid, static_cast<platform::ColorRef>(color) & 0xFFFFFFu});
  const unsigned state = (item.pressed ? kOdsSelected : 0u) | (item.focused ? kOdsFocus : 0u);
  DrawButtonBorder(*item.dc, r, state, kSwatchBevel);
}

std::optional<std::int32_t> COptionsPage::PickColor(int mode, std::int32_t color) {
  CColorPaletteDialog dialog(*Loop(), frame_, mode, color, this);
  int result = 0;
  {
    // The modal state ends with this block, while the dialog lives on so that its colour can be
    // read after OK.
    ModalScope modal(&frame_);
    result = dialog.DoModal();
  }
  if (result != platform::kIdOkButton) return std::nullopt;
  return dialog.m_crColor;
}

void COptionsPage::ShowSaveAsDefault() {
  EnableDlgItem(kSaveAsDefaultButton, true);
  ShowDlgItem(kSaveAsDefaultButton, true);
  CheckDlgButton(kSaveAsDefaultButton, false);
}

platform::LResult COptionsPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmDrawItem) {
    const auto* item = reinterpret_cast<const platform::DrawItem*>(lParam);
    return item && OnDrawItem(*item) ? 1 : 0;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    for (PageNumber* number : numbers_) {
      if (number->id != id) continue;
      if (code == platform::kEnChange) {
        if (writing_) return 0;
        number->edited = true;
        SetModified();
        return 0;
      }
      if (code == platform::kEnKillFocus) {
        // Here lParam is read as the id of the control taking the focus; a negative one makes
        // ValidateField return at once.
        ValidateField(id, static_cast<int>(lParam));
        return 0;
      }
    }
  }
  return PropertyPage::WindowProc(message, wParam, lParam);
}
