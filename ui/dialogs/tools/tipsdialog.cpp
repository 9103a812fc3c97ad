/*
 * Shows tips one at a time in a modal dialog with a painted panel. ShowTipOfTheDay loads the list
 * through LoadTips, hands it to the dialog and stores the start-up check box once DoModal returns.
 * The dialog has no counter of its own: Select reads m_nStartTipsAt from the application and
 * writes back the number it settled on. OnInitDialog and Paint divide PanelRect by the same sixths
 * and fifths, so the text field and the background must be changed together.
 */
#include "ui/dialogs/tools/tipsdialog.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "app/halvapp.h"
#include "app/settingsfile.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmapresource.h"
#include "platform/draw/dc.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/tools/tipsfile.h"

namespace {

constexpr std::uint16_t kCmdTipOfTheDay = 10720;
constexpr unsigned kTipsFileString = 589;
constexpr unsigned kHeadingString = 588;
constexpr unsigned kHeadingFaceString = 102;
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kGrey = 0x808080;
constexpr platform::ColorRef kBlack = 0x000000;
constexpr int kBoldWeight = 700;

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

}  // namespace

CTipOfTheDayDialog::CTipOfTheDayDialog(platform::MessageLoop& loop, std::vector<std::string> tips,
                                       const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), tips_(std::move(tips)) {}

platform::Rect CTipOfTheDayDialog::PanelRect() const {
  platform::Rect panel{0, 0, ClientWidth(), ClientHeight()};
  if (const std::optional<platform::Rect> close = DlgItemRect(platform::kIdOkButton)) {
    panel.bottom = close->top;
    // The gap right of the OK button becomes the margin on all four sides. In a client 300 wide
    // with the button ending at 290 it is 10, and the panel's bottom lies 10 above the button.
    const int margin = std::max(ClientWidth() - close->right, 0);
    panel.left += margin;
    panel.top += margin;
    panel.right -= margin;
    panel.bottom -= margin;
  }
  return panel;
}

// SelectTip may change startAt, hence the store back: with three tips, number 3 becomes 0 and
// counting goes on from there. Without an application the number is 0 at every call.
bool CTipOfTheDayDialog::Select() {
  CHALVApp* app = HalvApp();
  int startAt = app ? app->m_nStartTipsAt : 0;
  const std::optional<std::string> tip = SelectTip(tips_, startAt);
  if (app) app->m_nStartTipsAt = startAt;
  tip_ = tip.value_or(std::string());
  return tip.has_value();
}

void CTipOfTheDayDialog::OnInitDialog() {
  Select();
  SetDlgItemText(kTipField, tip_);
  const CHALVApp* app = HalvApp();
  CheckDlgButton(kShowAtStartCheck, !app || app->m_nShowTipsAtStart != 0);
  // The tip sits in the white part of the panel, below the heading's line.
  platform::Rect panel = PanelRect();
  // For a panel 300 by 200, e is 50 and f is 40: the field starts 55 from the panel's left and 46
  // from its top, clear of the grey strip and of the line Paint draws at 40.
  const int e = panel.Width() / 6;
  const int f = panel.Height() / 5;
  panel.left += e;
  panel.top += f + 1;
  MoveDlgItem(kTipField, {panel.left + 5, panel.top + 5, panel.right - 3, panel.bottom - 1});
  SetClientOwnerDrawn(true);
}

void CTipOfTheDayDialog::Paint(platform::DrawItem& item) {
  if (!item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect panel = PanelRect();
  const int e = panel.Width() / 6;
  const int g = panel.Height() / 5;
  dc.FillRect({panel.left, panel.top, panel.left + e, panel.bottom}, platform::Brush{platform::kBrushSolid, kGrey});
  // The bulb is centred across the strip, its own height below the panel's top. The white fill
  // follows, so it covers whatever a wide bitmap leaves right of the strip.
  if (const platform::BitmapResource* bulb = platform::FindBitmapResource(kBulbBitmap)) {
    platform::DrawBitmapResource(dc, kBulbBitmap, panel.left + (e - bulb->width) / 2, panel.top + bulb->height);
  }
  dc.FillRect({panel.left + e, panel.top, panel.right, panel.bottom}, platform::Brush{platform::kBrushSolid, kWhite});
  {
    platform::DCStateGuard state(&dc);
    state.SelectPen(platform::Pen{platform::kPenSolid, 1, kBlack});
    dc.MoveTo(panel.left + e, panel.top + g);
    dc.LineTo(panel.right, panel.top + g);
    state.SetBkMode(platform::kTransparent);
    state.SetTextColor(kBlack);
    platform::FontDesc font;
    font.height = std::max(g * 3 / 5, 1);
    font.weight = kBoldWeight;
    font.faceName = platform::ResString(kHeadingFaceString, "Arial CE");
    platform::FontScope scope(&dc, font);
    // Bottom alignment makes y the lower edge of the text, 5 above the line. It is set on the dc
    // directly, not through the guard, so it is put back by hand.
    const unsigned align = dc.SetTextAlign(platform::kTaLeft | platform::kTaBottom);
    dc.TextOut(panel.left + e + 5, panel.top + g - 5, platform::ResString(kHeadingString, "Did You Know..."));
    dc.SetTextAlign(align);
  }
}

platform::LResult CTipOfTheDayDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  if (message == platform::kWmDrawItem && static_cast<int>(wParam) == platform::kDialogClientItem) {
    Paint(*reinterpret_cast<platform::DrawItem*>(lParam));
    return 1;
  }
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0 &&
      platform::CommandIdOf(wParam) == kNextButton) {
    // The step needs no limit here, because Select brings a number past the last tip back to 0.
    if (CHALVApp* app = HalvApp()) ++app->m_nStartTipsAt;
    if (Select()) SetDlgItemText(kTipField, tip_);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

std::string TipsFilePath(const CHALVApp& app) {
  return FindProgramDataFile(app.GetProgramFolder(), platform::ResString(kTipsFileString, "HV97TIPS.TXT"));
}

bool LoadTips(CHALVApp& app, std::vector<std::string>& tips) {
  const std::string path = TipsFilePath(app);
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    app.ShowMessageBox(path + " Not Found.");
    return false;
  }
  // A file shorter than the buffer leaves the stream in a failed state, which is expected: gcount
  // tells how many bytes came. Binary mode leaves CR LF to ParseTips.
  std::string text(kTipsFileMaxBytes, '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(std::max<std::streamsize>(in.gcount(), 0)));
  tips = ParseTips(text);
  if (tips.empty()) {
    app.ShowMessageBox("Corruppted Tips File");
    return false;
  }
  return true;
}

void ShowTipOfTheDay(CHALVApp& app) {
  CHALVDoc* doc = app.GetCurrentDocument();
  const std::uint16_t running = doc ? doc->m_wRunningCommand : 0;
  if (doc) doc->m_wRunningCommand = kCmdTipOfTheDay;
  std::vector<std::string> tips;
  if (LoadTips(app, tips)) {
    CMainFrame* frame = app.m_pMainWnd;
    CTipOfTheDayDialog dialog(app.m_messageLoop, std::move(tips), frame ? frame->Window() : nullptr);
    {
      ModalScope modal(frame);
      if (frame) frame->CenterOverFrame(dialog);
      dialog.DoModal();
    }
    // DoModal's result is not looked at, so the check box counts however the dialog was closed.
    app.m_nShowTipsAtStart = dialog.IsDlgButtonChecked(CTipOfTheDayDialog::kShowAtStartCheck) ? 1 : 0;
  }
  // After tip 4 the number is 5, so the next showing starts with the tip that follows.
  ++app.m_nStartTipsAt;
  if (doc) doc->m_wRunningCommand = running;
}
