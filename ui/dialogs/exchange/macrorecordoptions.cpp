/*
 * Shows six check boxes for integer members and stores them on OK. Boxes pairs each control id
 * with the address of its member; OnInitDialog and the OK branch of WindowProc both walk that
 * table, so a box added there is carried in both directions.
 */
#include "ui/dialogs/exchange/macrorecordoptions.h"

#include "app/halvapp.h"
#include "frame/mainframe.h"

namespace {

// An unknown id gives a static empty template, so the reference handed to the base class stays
// valid.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(id);
  return found ? *found : kEmpty;
}

}  // namespace

CMacroRecordOptionsDialog::CMacroRecordOptionsDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

// The pointers lead into this object, so the table must not be kept beyond it.
std::array<std::pair<int, std::int32_t*>, 6> CMacroRecordOptionsDialog::Boxes() {
  return {{{kStartingPoint, &m_nStartingPoint},
           {kColor, &m_nColor},
           {kLayer, &m_nLayer},
           {kLineStyle, &m_nLineStyle},
           {kPoints, &m_nPoints},
           {kParameters, &m_nParameters}}};
}

void CMacroRecordOptionsDialog::OnInitDialog() {
  for (const auto& [id, member] : Boxes()) CheckDlgButton(id, *member != 0);
  if (CMainFrame* frame = AppMainFrame()) frame->CenterOverFrame(*this);
}

platform::LResult CMacroRecordOptionsDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                        platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0 &&
      platform::CommandIdOf(wParam) == platform::kIdOkButton) {
    // Read before EndDialog, while the boxes are still there to ask.
    for (const auto& [id, member] : Boxes()) *member = IsDlgButtonChecked(id) ? 1 : 0;
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
