/*
 * Carries out animation requests on the main frame's animation bar and Time Line dialog, and on a
 * few application settings. The bar and the dialog are looked up in the frame on every call, so
 * either may come and go between calls. Showing one that does not exist does nothing, so it has to
 * be created first.
 */
#include "frame/animationhost.h"

#include <string>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/animationbar.h"
#include "frame/mainframe.h"
#include "platform/window/controlbars.h"
#include "platform/window/window.h"
#include "ui/dialogs/animation/timelinedialog.h"

namespace {

// The Time Line first shows this far in from the main window's lower left,
// where it covers the least of the drawing.
constexpr int kTimeLineInset = 40;

// Null both when there is no bar and when the bar has no window; callers need not tell the two
// apart.
platform::ControlBarWindow* BarWindow(const CMainFrame& frame) {
  return frame.m_pAnimationBar ? frame.m_pAnimationBar->Window() : nullptr;
}

}  // namespace

bool FrameAnimationHost::AnimationBarVisible() const {
  platform::ControlBarWindow* bar = BarWindow(m_frame);
  return bar && m_frame.Docks() && m_frame.Docks()->IsVisible(*bar);
}

bool FrameAnimationHost::AnimationBarHasWindow() const { return BarWindow(m_frame) != nullptr; }

void FrameAnimationHost::CreateAnimationBar() { m_frame.CreateAnimationBar(); }

void FrameAnimationHost::ShowAnimationBar(bool show) {
  platform::ControlBarWindow* bar = BarWindow(m_frame);
  if (!bar || !m_frame.Docks()) return;
  m_frame.Docks()->Show(*bar, show);
  if (m_frame.Window()) m_frame.Window()->RecalcLayout();
}

void FrameAnimationHost::RedrawFrameNumber() {
  if (m_frame.m_pAnimationBar) m_frame.m_pAnimationBar->SetFrameText(std::to_string(m_doc.m_animation.frame));
}

void FrameAnimationHost::RedrawLoopButton() {
  CAnimationBar* bar = m_frame.m_pAnimationBar;
  if (!bar || !bar->Window()) return;
  bar->Window()->RepaintNow();
}

bool FrameAnimationHost::TimeLineExists() const { return m_frame.m_pTimeLineDialog != nullptr; }

bool FrameAnimationHost::TimeLineHasWindow() const { return m_frame.m_pTimeLineDialog != nullptr; }

bool FrameAnimationHost::TimeLineVisible() const { return m_frame.TimeLineShown(); }

void FrameAnimationHost::CreateTimeLine() {
  // An existing dialog is kept, so repeated calls do not replace it.
  if (!m_frame.m_pTimeLineDialog) m_frame.CreateTimeLineDialog(&m_doc);
}

void FrameAnimationHost::ShowTimeLine(bool show) {
  CTimeLineDialog* dialog = m_frame.m_pTimeLineDialog.get();
  if (!dialog) return;
  if (!show) {
    dialog->Hide();
    return;
  }
  // The keyboard stays with the drawing.
  dialog->ShowModeless(false);
  // Without a main window the flag stays unset, so a later show can still place the dialog. Once
  // set, the dialog stays where the user moved it.
  if (dialog->placed || !m_frame.Window()) return;
  dialog->placed = true;
  const platform::Rect main = m_frame.Window()->GetPlacement().normal;
  const platform::Rect box = dialog->WindowRect();
  // The dialog's height is subtracted because its top is wanted: with main.bottom 800 and a height
  // of 300, the top is 800 - 40 - 300 = 460.
  dialog->MoveWindow(main.left + kTimeLineInset, main.bottom - kTimeLineInset - box.Height());
}

void FrameAnimationHost::DestroyTimeLine() { m_frame.m_pTimeLineDialog.reset(); }

int FrameAnimationHost::ShowMessage(unsigned stringId, unsigned style) {
  // The old value is put back rather than 0, so a message shown while the frame is already modal
  // does not end that state.
  const std::int32_t modal = m_frame.m_nModal;
  m_frame.m_nModal = 1;
  const int answer = m_app.ShowMessageBox(stringId, style);
  m_frame.m_nModal = modal;
  return answer;
}

void FrameAnimationHost::PostFrameCommand(std::uint16_t id) { m_frame.PostFrameCommand(id, 0); }

void FrameAnimationHost::IdlePass() { m_app.OnIdle(0); }

void FrameAnimationHost::TurnOffPointSelection() { m_app.m_nPointSelect = 0; }

void FrameAnimationHost::ResetShadingMode() { m_app.m_nShadingMode = 0; }
