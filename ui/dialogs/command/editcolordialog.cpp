/*
 * Lets the user mix a colour from three parts of 0 to 255 and hands it back only after OK. The
 * three part members are the shared state: typed text reaches them when an edit loses the focus or
 * OK is pressed, and scrolling changes them directly and rewrites the edits. Both paths then move
 * the scroll bars and redraw the new swatch, which is painted from the same members. The result
 * member is replaced only once OK has had all fields accepted.
 */
#include "ui/dialogs/command/editcolordialog.h"

#include <algorithm>
#include <array>

#include "app/halvapp.h"
#include "core/numentry.h"
#include "frame/mainframe.h"
#include "ui/dialogs/command/optionfields.h"

namespace {

const platform::DialogTemplate& EditColorTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CEditColorDialog::kTemplateId);
  return t ? *t : kEmpty;
}

constexpr int kPartMax = 255;
constexpr int kPageStep = 64;
constexpr unsigned kPartFlags = kEntryPlainNumber | kEntryWriteWindow | kEntryShowRange;

// A part's edit and scroll bar.
struct Part {
  // Ties the two controls of a part to the dialog member that holds its value, so one loop can
  // serve all three.
  int edit;
  int bar;
  int CEditColorDialog::*value;
};
constexpr std::array<Part, 3> kParts{{
    {CEditColorDialog::kRedEdit, CEditColorDialog::kRedBar, &CEditColorDialog::m_nRed},
    {CEditColorDialog::kGreenEdit, CEditColorDialog::kGreenBar, &CEditColorDialog::m_nGreen},
    {CEditColorDialog::kBlueEdit, CEditColorDialog::kBlueBar, &CEditColorDialog::m_nBlue},
}};

}  // namespace

// Steps stop at the ends of the range: a page down from 230 gives 255, not 294, and a page up from
// 40 gives 0. The thumb codes ignore the old value and take the clamped position.
std::optional<int> ScrolledColorPart(int part, int scrollCode, int thumbPosition) {
  switch (scrollCode) {
    case platform::kSbLineUp: return std::max(0, part - 1);
    case platform::kSbLineDown: return std::min(kPartMax, part + 1);
    case platform::kSbPageUp: return std::max(0, part - kPageStep);
    case platform::kSbPageDown: return std::min(kPartMax, part + kPageStep);
    case platform::kSbThumbPosition:
    case platform::kSbThumbTrack: return std::clamp(thumbPosition, 0, kPartMax);
    case platform::kSbLeftEnd: return 0;
    case platform::kSbRightEnd: return kPartMax;
    default: return std::nullopt;
  }
}

CEditColorDialog::CEditColorDialog(platform::MessageLoop& loop, platform::ColorRef start,
                                   const platform::FrameWindow* owner)
    : Dialog(loop, EditColorTemplate(), owner), m_crStart(start), m_crResult(start) {}

// The parts are set before the bars and edits that display them. Control notifications are turned
// on last, after the fields have been filled.
void CEditColorDialog::OnInitDialog() {
  m_crResult = m_crStart;
  m_nRed = platform::GetRValue(m_crStart);
  m_nGreen = platform::GetGValue(m_crStart);
  m_nBlue = platform::GetBValue(m_crStart);
  for (const Part& p : kParts) {
    SetScrollRange(p.bar, 0, kPartMax);
    SetScrollPos(p.bar, this->*p.value);
  }
  if (const CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
  UpdateData(false);
  SetControlNotifications(true);
}

bool CEditColorDialog::UpdateData(bool save) {
  // A nested read reports success without touching the fields, so the outer read alone decides
  // whether the entry is accepted.
  if (save && readingFields_) return true;
  // The destructor clears the flag on leaving the function, so a refused field cannot leave later
  // reads blocked.
  struct ReadingScope {
    bool& flag;
    explicit ReadingScope(bool& f) : flag(f) { flag = true; }
    ~ReadingScope() { flag = false; }
  } reading(readingFields_);
  // Blue, green and red, as the fields are read.
  bool accepted = true;
  for (auto p = kParts.rbegin(); p != kParts.rend(); ++p) {
    const NumericField field{p->edit, 0, kPartMax, 0, kPartFlags};
    double value = this->*p->value;
    // The exchange stands left of the && so that it runs for every field, even after an earlier
    // one was refused.
    accepted = ExchangeNumber(this, save, field, value) && accepted;
    // The cast drops a fraction, so 12.9 becomes 12, and the clamp keeps the member within the
    // range its scroll bar was given.
    if (save) this->*p->value = std::clamp(static_cast<int>(value), 0, kPartMax);
  }
  return accepted;
}

// Leaves the edits alone; a caller that changed the members itself must also write them with
// UpdateData(false), as scrolling does.
void CEditColorDialog::ShowParts() {
  for (const Part& p : kParts) SetScrollPos(p.bar, this->*p.value);
  RedrawDlgItem(kNewSwatch);
}

void CEditColorDialog::OnScroll(int barId, int code, int thumb) {
  for (const Part& p : kParts) {
    if (p.bar != barId) continue;
    const std::optional<int> moved = ScrolledColorPart(this->*p.value, code, thumb);
    // A code that moves nothing leaves the members, edits and swatch as they are.
    if (!moved) return;
    this->*p.value = *moved;
    UpdateData(false);
    ShowParts();
    return;
  }
}

void CEditColorDialog::PaintSwatch(platform::DrawItem& item) {
  if (!item.dc) return;
  const platform::ColorRef color = item.controlId == kCurrentSwatch ? m_crStart : MixedColor();
  // The mask keeps the three colour bytes and drops the high byte, which marks a colour as
  // palette-relative.
  item.dc->FillRect({item.rect.left, item.rect.top, item.rect.right, item.rect.bottom},
                    platform::SolidBrush(color & 0x00FFFFFFu));
}

platform::LResult CEditColorDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                               platform::LParam lParam) {
  switch (message) {
    case platform::kWmHScroll:
      // The bar's id comes in lParam, the scroll code in the low word of wParam and the thumb
      // position in the high word.
      OnScroll(static_cast<int>(lParam), platform::LowWord(wParam), platform::HighWord(wParam));
      return 0;
    case platform::kWmDrawItem: {
      auto* item = reinterpret_cast<platform::DrawItem*>(lParam);
      if (item->controlId != kCurrentSwatch && item->controlId != kNewSwatch) return 0;
      PaintSwatch(*item);
      return 1;
    }
    case platform::kWmCommand: {
      const int id = platform::CommandIdOf(wParam);
      const std::uint16_t code = platform::CommandOriginOf(wParam);
      // Here lParam is compared with a control id: that of the control taking the focus.
      if (code == platform::kEnKillFocus && (id == kRedEdit || id == kGreenEdit || id == kBlueEdit)) {
        // Leaving for Cancel reads nothing.
        if (lParam == platform::kIdCancelButton) return 0;
        if (UpdateData(true)) ShowParts();
        return 0;
      }
      if (code != 0) return 0;
      if (id == platform::kIdOkButton) {
        // A refused field keeps the dialog open and the result at the starting colour.
        if (!UpdateData(true)) return 0;
        m_crResult = MixedColor();
        EndDialog(platform::kIdOkButton);
        return 0;
      }
      // Clicks on the swatches end here, while other clicks, Cancel among them, go on to the base
      // class.
      if (id == kCurrentSwatch || id == kNewSwatch) return 0;
      break;
    }
    default: break;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}

std::optional<platform::ColorRef> RunEditColorDialog(platform::MessageLoop& loop, platform::ColorRef start) {
  CMainFrame* frame = AppMainFrame();
  CEditColorDialog dialog(loop, start, frame ? frame->Window() : nullptr);
  // Declared after the dialog, so the modal scope is released before the dialog is destroyed.
  ModalScope modal(frame);
  if (dialog.DoModal() != platform::kIdOkButton) return std::nullopt;
  return dialog.Color();
}
