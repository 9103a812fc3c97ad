/*
 * Asks the user for the shading and hidden-line options, converts them between the application's
 * settings and plain choice records, and picks the command that matches a choice. A caller gets
 * the current prompter, which is the program's dialogs unless another was set. Each dialog works
 * on its own copy of the choice, fills its controls from it and reads them back on OK; the
 * prompter copies the result out only then. Storing the choice in the application is a separate
 * step for the caller.
 */
#include "render/host/renderoptions.h"

#include <algorithm>
#include <limits>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "frame/commandoptiondialog.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"

namespace renderhost {

namespace {

// An unknown id gives an empty template. It is static because the function returns a reference
// that must stay valid after the call.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(id);
  return found ? *found : kEmpty;
}

// Any non-zero setting becomes 1, so -1 or 5 read from the application cannot reach a choice as
// such.
int Bit(int v) { return v != 0 ? 1 : 0; }

// A button click: the command message of the id with notification 0.
bool Clicked(platform::MsgId message, platform::WParam wParam, int id) {
  return message == platform::kWmCommand && platform::CommandIdOf(wParam) == id &&
         platform::CommandOriginOf(wParam) == 0;
}

// Null stands for the program's own dialogs. The pointer is not owned here.
RenderOptionPrompter* g_prompter = nullptr;

class DialogPrompter final : public RenderOptionPrompter {
 public:
  bool AskShadingOptions(ShadingChoice& choice) override {
    CMainFrame* frame = Frame();
    // Without a frame or its message loop no dialog can run, and the caller sees the same false as
    // after a cancel, with the choice untouched.
    if (!frame || !frame->Loop()) return false;
    CShadingOptionsDialog dialog(*frame->Loop(), choice, frame->Window());
    if (dialog.DoModal() != platform::kIdOkButton) return false;
    choice = dialog.choice;
    return true;
  }
  bool AskHideOptions(HideChoice& choice) override {
    CMainFrame* frame = Frame();
    if (!frame || !frame->Loop()) return false;
    CHideCommandDialog dialog(*frame->Loop(), choice, frame->Window());
    if (dialog.DoModal() != platform::kIdOkButton) return false;
    choice = dialog.choice;
    return true;
  }

 private:
  static CMainFrame* Frame() {
    const CHALVApp* app = HalvApp();
    return app ? app->m_pMainWnd : nullptr;
  }
};

}  // namespace

ShadingChoice ShadingChoiceOf(const CHALVApp& app) {
  ShadingChoice c;
  // A method outside the range moves to the nearest end: 7 becomes 2 and -1 becomes 0.
  c.method = std::clamp(app.m_nShadeMethod, 0, 2);
  c.antiAliasing = Bit(app.m_nShadeAntiAlias);
  c.range = Bit(app.m_shadeOptions.range);
  c.text = Bit(app.m_shadeOptions.text);
  c.dimensions = Bit(app.m_shadeOptions.dimension);
  c.line = Bit(app.m_shadeOptions.line);
  c.arrow = Bit(app.m_shadeOptions.arrow);
  return c;
}

void StoreShadingChoice(CHALVApp& app, const ShadingChoice& c) {
  app.m_nShadeMethod = std::clamp(c.method, 0, 2);
  // Method 0 stores no anti-aliasing whatever the choice says, which matches the disabled box in
  // the dialog.
  app.m_nShadeAntiAlias = c.method == 0 ? 0 : Bit(c.antiAliasing);
  app.m_shadeOptions.range = Bit(c.range);
  app.m_shadeOptions.text = Bit(c.text);
  app.m_shadeOptions.dimension = Bit(c.dimensions);
  app.m_shadeOptions.line = Bit(c.line);
  app.m_shadeOptions.arrow = Bit(c.arrow);
}

HideChoice HideChoiceOf(const CHALVApp& app) {
  HideChoice c;
  c.range = Bit(app.m_hideOptions.range);
  c.text = Bit(app.m_hideOptions.text);
  c.dimension = Bit(app.m_hideOptions.dimension);
  c.line = Bit(app.m_hideOptions.line);
  c.arrow = Bit(app.m_hideOptions.arrow);
  return c;
}

void StoreHideChoice(CHALVApp& app, const HideChoice& c) {
  app.m_hideOptions.range = Bit(c.range);
  app.m_hideOptions.text = Bit(c.text);
  app.m_hideOptions.dimension = Bit(c.dimension);
  app.m_hideOptions.line = Bit(c.line);
  app.m_hideOptions.arrow = Bit(c.arrow);
}

// Methods 1 and 2 give the same command, so the number alone does not tell them apart;
// StoreShadingChoice keeps the method itself.
std::uint16_t ShadingCommandFor(const ShadingChoice& c) {
  if (c.method == 0) return c.range ? kCmdQuickShadeSection : kCmdQuickShade;
  return c.range ? kCmdShadeSection : kCmdShade;
}

std::uint16_t HideCommandFor(const HideChoice& c) { return c.range ? kCmdHiddenLinesSection : kCmdHiddenLines; }

// The prompter is made on the first call and lives until the program ends, so the reference stays
// good.
RenderOptionPrompter& ProgramRenderOptionPrompter() {
  static DialogPrompter prompter;
  return prompter;
}

RenderOptionPrompter& CurrentRenderOptionPrompter() { return g_prompter ? *g_prompter : ProgramRenderOptionPrompter(); }

// Null goes back to the program's dialogs. Any other prompter must live for as long as it is set.
void SetRenderOptionPrompter(RenderOptionPrompter* prompter) { g_prompter = prompter; }

// Starts from the stored place, or from the main window's client corner when none is stored, or
// from 0, 0 without a window. The place is fitted to the screen with the dialog's size, and the
// result is stored for the next box.
void PlaceLikeCommandBoxes(platform::Dialog& dialog) {
  platform::ScreenPoint origin{0, 0};
  const CHALVApp* app = HalvApp();
  if (app && app->m_pMainWnd && app->m_pMainWnd->Window()) origin = app->m_pMainWnd->Window()->ClientToScreen(0, 0);
  FloatingBoxPlace place{ReadIniInt(kCommandDialogSection, kCommandDialogLeftKey, origin.x),
                         ReadIniInt(kCommandDialogSection, kCommandDialogTopKey, origin.y)};
  const platform::Rect size = dialog.WindowRect();
  const platform::Rect screen = platform::ScreenRect();
  place = KeepFloatingBoxOnScreen(place, size.Width(), size.Height(), screen.Width(), screen.Height());
  dialog.MoveWindow(place.left, place.top);
  // The rectangle is read again after the move, so what gets stored is where the window really
  // ended up.
  const platform::Rect placed = dialog.WindowRect();
  // The smallest int marks a key that is not there. It differs from any real position, so a
  // missing key is written, while a key that already holds the value is left alone.
  constexpr int kUnread = std::numeric_limits<int>::min();
  if (ReadIniInt(kCommandDialogSection, kCommandDialogLeftKey, kUnread) != placed.left)
    WriteIniInt(kCommandDialogSection, kCommandDialogLeftKey, placed.left);
  if (ReadIniInt(kCommandDialogSection, kCommandDialogTopKey, kUnread) != placed.top)
    WriteIniInt(kCommandDialogSection, kCommandDialogTopKey, placed.top);
}

// ---- Shading Options ---------------------------------------------------------------

CShadingOptionsDialog::CShadingOptionsDialog(platform::MessageLoop& loop, const ShadingChoice& initial,
                                             const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), choice(initial) {
  SetControlNotifications(true);
}

void CShadingOptionsDialog::Show() {
  CheckDlgButton(kQuick, choice.method == 0);
  CheckDlgButton(kGouraud, choice.method == 1);
  CheckDlgButton(kPhong, choice.method == 2);
  CheckDlgButton(kAntiAliasing, choice.antiAliasing != 0);
  CheckDlgButton(kEntireView, choice.range == 0);
  CheckDlgButton(kSection, choice.range != 0);
  CheckDlgButton(kText, choice.text != 0);
  CheckDlgButton(kDimensions, choice.dimensions != 0);
  CheckDlgButton(kLine, choice.line != 0);
  CheckDlgButton(kArrow, choice.arrow != 0);
}

void CShadingOptionsDialog::Take() {
  // Phong is tested first, then Gouraud; with neither checked the method is 0, quick shading.
  choice.method = IsDlgButtonChecked(kPhong) ? 2 : IsDlgButtonChecked(kGouraud) ? 1 : 0;
  choice.antiAliasing = IsDlgButtonChecked(kAntiAliasing) ? 1 : 0;
  choice.range = IsDlgButtonChecked(kSection) ? 1 : 0;
  choice.text = IsDlgButtonChecked(kText) ? 1 : 0;
  choice.dimensions = IsDlgButtonChecked(kDimensions) ? 1 : 0;
  choice.line = IsDlgButtonChecked(kLine) ? 1 : 0;
  choice.arrow = IsDlgButtonChecked(kArrow) ? 1 : 0;
}

// Quick shading has no anti-aliasing: the box is cleared and disabled.
void CShadingOptionsDialog::FollowMethod() {
  // The controls are read first so that the method tested below is the one now checked. Going from
  // quick back to Gouraud enables the box again but does not restore its tick.
  Take();
  if (choice.method == 0) {
    choice.antiAliasing = 0;
    CheckDlgButton(kAntiAliasing, false);
  }
  EnableDlgItem(kAntiAliasing, choice.method != 0);
}

void CShadingOptionsDialog::OnInitDialog() {
  PlaceLikeCommandBoxes(*this);
  // Show must come before FollowMethod, which reads the controls back into the choice and would
  // otherwise overwrite it from controls not yet filled.
  Show();
  FollowMethod();
}

platform::LResult CShadingOptionsDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                    platform::LParam lParam) {
  if (Clicked(message, wParam, kQuick) || Clicked(message, wParam, kGouraud) || Clicked(message, wParam, kPhong)) {
    const int id = platform::CommandIdOf(wParam);
    // The radio buttons are set by hand: the clicked one is checked and the other two are cleared,
    // before FollowMethod reads them.
    for (int radio : {kQuick, kGouraud, kPhong}) CheckDlgButton(radio, radio == id);
    FollowMethod();
    return 0;
  }
  if (Clicked(message, wParam, kEntireView) || Clicked(message, wParam, kSection)) {
    const int id = platform::CommandIdOf(wParam);
    CheckDlgButton(kEntireView, id == kEntireView);
    CheckDlgButton(kSection, id == kSection);
    return 0;
  }
  if (Clicked(message, wParam, platform::kIdOkButton)) {
    // The tick boxes and the range have no handler that updates the choice, so this last reading
    // is what brings them in before the dialog closes.
    FollowMethod();
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- Hide Command ------------------------------------------------------------------

CHideCommandDialog::CHideCommandDialog(platform::MessageLoop& loop, const HideChoice& initial,
                                       const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), choice(initial) {
  SetControlNotifications(true);
}

// No option here depends on another, so the controls are simply read, and only when OK is clicked.
void CHideCommandDialog::Take() {
  choice.range = IsDlgButtonChecked(kSection) ? 1 : 0;
  choice.text = IsDlgButtonChecked(kText) ? 1 : 0;
  choice.dimension = IsDlgButtonChecked(kDimension) ? 1 : 0;
  choice.line = IsDlgButtonChecked(kLine) ? 1 : 0;
  choice.arrow = IsDlgButtonChecked(kArrow) ? 1 : 0;
}

void CHideCommandDialog::OnInitDialog() {
  PlaceLikeCommandBoxes(*this);
  CheckDlgButton(kEntireView, choice.range == 0);
  CheckDlgButton(kSection, choice.range != 0);
  CheckDlgButton(kText, choice.text != 0);
  CheckDlgButton(kDimension, choice.dimension != 0);
  CheckDlgButton(kLine, choice.line != 0);
  CheckDlgButton(kArrow, choice.arrow != 0);
}

platform::LResult CHideCommandDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  // Both buttons are set from the clicked id, so exactly one is checked and Take can judge the
  // range by the section button alone.
  if (Clicked(message, wParam, kEntireView) || Clicked(message, wParam, kSection)) {
    const int id = platform::CommandIdOf(wParam);
    CheckDlgButton(kEntireView, id == kEntireView);
    CheckDlgButton(kSection, id == kSection);
    return 0;
  }
  if (Clicked(message, wParam, platform::kIdOkButton)) {
    // Must come before the dialog ends, because the prompter copies the choice as soon as DoModal
    // returns OK.
    Take();
    EndDialog(platform::kIdOkButton);
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

}  // namespace renderhost
