/*
 * Lets the user pick a length format and an angle format from two lists of written samples. The
 * row number is the format number, so the order of the sample arrays is what ties a selection to
 * its stored value. OnInitDialog fills the lists and selects the current rows, and WindowProc
 * reads them back on OK.
 */
#include "ui/dialogs/tools/numericformat.h"

#include <algorithm>

#include "app/halvapp.h"
#include "frame/mainframe.h"

namespace {

const platform::DialogTemplate& NumericFormatTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CNumericFormatDialog::kTemplateId);
  return t ? *t : kEmpty;
}

// Brings a format from outside the list to the nearest row: -1 gives 0 and 7 gives 3.
int Position(std::int32_t format) { return std::clamp<std::int32_t>(format, 0, 3); }

}  // namespace

// With both dashes the last three read 1-1/2, 1'-6.75" and 1'-6-3/4"; with neither they read 1
// 1/2, 1' 6.75" and 1' 6 3/4".
std::array<std::string, 4> NumericLengthSamples(bool dashBeforeFraction, bool dashAfterFeet) {
  const std::string fraction = dashBeforeFraction ? "-" : " ";
  const std::string feet = dashAfterFeet ? "'-" : "' ";
  return {"1.500", "1" + fraction + "1/2", "1" + feet + "6.75\"", "1" + feet + "6" + fraction + "3/4\""};
}

std::array<std::string, 4> NumericAngleSamples() {
  // The last literal is split because a hex escape takes in all hex digits that follow, and would
  // swallow the 0.
  return {"45.0\xC2\xB0", "50.0g", "0.393rad", "45\xC2\xB0" "0'0\""};
}

CNumericFormatDialog::CNumericFormatDialog(platform::MessageLoop& loop, std::int32_t coordFormat,
                                           std::int32_t angleFormat, const platform::FrameWindow* owner)
    : Dialog(loop, NumericFormatTemplate(), owner), m_nCoordFormat(coordFormat), m_nAngleFormat(angleFormat) {}

void CNumericFormatDialog::OnInitDialog() {
  const CHALVApp* app = HalvApp();
  const bool dashBefore = app && app->m_nDashBeforeFraction != 0;
  const bool dashAfter = app && app->m_nDashAfterFeet != 0;
  SetListItemHeight(kCoordinateList, kItemHeight);
  SetListItemHeight(kAngleList, kItemHeight);
  if (platform::ListBoxSink* list = ListBox(kCoordinateList)) {
    list->ResetContent();
    for (const std::string& sample : NumericLengthSamples(dashBefore, dashAfter)) list->AddString(sample);
  }
  if (platform::ListBoxSink* list = ListBox(kAngleList)) {
    list->ResetContent();
    for (const std::string& sample : NumericAngleSamples()) list->AddString(sample);
  }
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
  // Selected only now, since the rows must exist first.
  SetCurSel(kCoordinateList, Position(m_nCoordFormat));
  SetCurSel(kAngleList, Position(m_nAngleFormat));
}

platform::LResult CNumericFormatDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                   platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0 &&
      platform::CommandIdOf(wParam) == platform::kIdOkButton) {
    // A negative result, meaning no selection, becomes format 0. The members change only here, so
    // leaving without OK keeps the values passed in.
    m_nCoordFormat = std::max(0, GetCurSel(kCoordinateList));
    m_nAngleFormat = std::max(0, GetCurSel(kAngleList));
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
