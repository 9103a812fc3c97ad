/*
 * Shows the progress of long work in three places: the main window's progress bar, a container's
 * status text while a drawing is edited in place, and a bar control in a dialog. For the first
 * two, BeginProgress swaps the status bar for the progress bar, ShowStatusProgress updates it and
 * EndProgress swaps them back. The dialogs share LayoutPrintProgress, which splits the control
 * into a done and a remaining part. All of them take done of total, mapped onto a stretch of the
 * whole by start and span in percent.
 */
#include "frame/progress.h"

#include "frame/prompt.h"
#include "frame/statusbar.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/ownerkeys.h"
#include "platform/system/textconvert.h"

namespace {

constexpr std::uint32_t kStripColor = 0x02800000;  // palette-relative RGB 0, 0, 128
constexpr std::uint32_t kPrintDone = 0x00FF0000;  // RGB 0, 0, 255
constexpr std::uint32_t kPrintRest = 0x00FFFFFF;

std::string Percent(int value) { return std::to_string(value) + "%"; }

void SetContainerText(const ProgressContext& c, const std::string& text) {
  c.container->SetStatusText(platform::Utf8ToWide(text));
}

// True guarantees a container, which is why SetContainerText can use the pointer without a test of
// its own.
bool InPlace(const ProgressContext& c) { return c.editingInPlace && c.container; }

platform::ProgressBarFace FaceOf(const PrintProgressLayout& layout) {
  return {layout.done, layout.rest, layout.text, layout.textX, layout.textY, kPrintDone, kPrintRest};
}

}  // namespace

// One stage of a longer job fills only its own stretch: 50 of 200 with start 20 and span 40 gives
// 0.25 * 0.4 + 0.2 = 0.3. A zero total yields the start alone, not below 0. Otherwise nothing is
// clamped, so done above total runs past the stretch.
float ProgressFraction(int done, int total, int start, int span) {
  const float startPart = static_cast<float>(start) / 100.0f;
  if (total == 0) return startPart < 0.0f ? 0.0f : startPart;
  return static_cast<float>(done) / static_cast<float>(total) * static_cast<float>(span) / 100.0f + startPart;
}

// The status bar rounds and the dialogs truncate: 0.996 reads 100% here but 99% from PrintPercent.
int StatusPercent(float fraction) { return static_cast<int>(fraction * 100.0f + 0.5f); }
int PrintPercent(float fraction) { return static_cast<int>(fraction * 100.0f); }

void BeginProgress(const ProgressContext& c) {
  // A hidden status bar means no progress bar is brought up, and the later calls then return early
  // because that bar is not visible.
  if (!c.statusBar || !c.statusBar->IsVisible()) return;
  if (InPlace(c)) {
    SetContainerText(c, "0");
    return;
  }
  if (!c.progressBar) return;
  c.statusBar->Show(false);
  c.progressBar->Show(true);
  // The layout is recalculated once both bars have changed visibility, so the frame arranges
  // itself for the final pair.
  if (c.frame) c.frame->RecalcLayout();
  c.progressBar->SetPaneText(0, "");
  c.progressBar->SetPaneText(1, "");
  c.progressBar->RepaintNow();
}

void ShowStatusProgress(const ProgressContext& c, int done, int total, int start, int span) {
  const bool inPlace = InPlace(c);
  if (!inPlace && (!c.progressBar || !c.progressBar->IsVisible())) return;
  const float f = ProgressFraction(done, total, start, span);
  if (inPlace) {
    SetContainerText(c, Percent(StatusPercent(f)));
    return;
  }
  // Here start is a signal and not a percentage: the text of pane 0 is cleared, and the percentage
  // in pane 1 stays.
  if (start == kProgressWipe) {
    c.progressBar->SetPaneText(0, "");
    return;
  }
  platform::Rect strip = c.progressBar->PaneRect(0).Deflated(3);
  strip.left = 10;
  // The fill grows from a fixed left edge at 10. With the pane's inner right edge at 210 and f at
  // 0.25 it ends at 10 + 200 * 0.25 = 60.
  strip.right = 10 + static_cast<int>(static_cast<float>(strip.right - 10) * f);
  c.progressBar->SetPaneFill(0, strip, kStripColor);
  c.progressBar->SetPaneText(1, Percent(StatusPercent(f)));
  c.progressBar->RepaintNow();
}

void EndProgress(const ProgressContext& c) {
  if (InPlace(c)) {
    SetContainerText(c, " ");
    return;
  }
  // If BeginProgress never showed the bar, the status bar keeps whatever visibility it has.
  if (!c.progressBar || !c.progressBar->IsVisible()) return;
  c.progressBar->Show(false);
  if (c.statusBar) c.statusBar->Show(true);
  if (c.frame) c.frame->RecalcLayout();
  if (c.statusBar) c.statusBar->RepaintNow();
}

PrintProgressLayout LayoutPrintProgress(const platform::Rect& client, int done, int total, int start, int span) {
  PrintProgressLayout layout;
  const platform::Rect r = client.Deflated(3);
  float f = 0.0f;
  layout.rest = r;
  // A zero total leaves the whole bar as rest with the text 0%, whatever start says. Otherwise the
  // parts meet at one edge: a client 206 wide deflates to 3..203, and a quarter done gives 3..53
  // and 53..203.
  if (total != 0) {
    f = ProgressFraction(done, total, start, span);
    platform::Rect part = r;
    part.right = r.left + static_cast<int>(static_cast<float>(r.right - r.left) * f);
    layout.done = part;
    layout.rest.left = part.right;
  }
  layout.text = Percent(PrintPercent(f));
  layout.textX = (r.left + r.right) / 2;
  layout.textY = r.top + 2;
  return layout;
}

void UpdateProgress(platform::Dialog* printWindow, bool servingContainer, int done, int total, int start,
                    int span) {
  if (servingContainer || !printWindow) return;
  const std::optional<platform::Rect> client = printWindow->DlgItemClientRect(kPrintProgressControl);
  if (!client) return;
  printWindow->SetProgressBarFace(kPrintProgressControl,
                                  FaceOf(LayoutPrintProgress(*client, done, total, start, span)));
}

std::optional<PrintProgressLayout> ShownPrintProgress(platform::Dialog& printWindow) {
  const std::optional<platform::ProgressBarFace> face = printWindow.ShownProgressBarFace(kPrintProgressControl);
  if (!face) return std::nullopt;
  return PrintProgressLayout{face->done, face->rest, face->text, face->textX, face->textY};
}

namespace {

const platform::DialogTemplate& ProgressTemplate() {
  // Static because the function returns a reference; it stands in when the template is not found.
  static const platform::DialogTemplate fallback{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CProgressDialog::kTemplate);
  return t ? *t : fallback;
}

}  // namespace

CProgressDialog::CProgressDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, ProgressTemplate(), owner), m_loop(loop) {}

void CProgressDialog::Create() {
  ShowModeless();
  // Esc typed into the main window cancels too: the window system may leave
  // the keyboard there.
  platform::TakeOwnerKeys(*this);
  // Draws the bar at 0% before the first real report arrives.
  UpdateProgress(0, 100, 0, 100);
}

void CProgressDialog::UpdateProgress(int done, int total, int start, int span) {
  const std::optional<platform::Rect> client = DlgItemClientRect(kBarControl);
  if (!client) return;
  SetProgressBarFace(kBarControl, FaceOf(LayoutPrintProgress(*client, done, total, start, span)));
}

// Empties the queue and returns without waiting. Work that runs on this thread has to call it now
// and then, or a queued Cancel never reaches WindowProc and cancelFlag stays unset.
void CProgressDialog::PumpMessages() {
  platform::Message message;
  while (m_loop.PeekMessage(message, platform::kPmRemove)) m_loop.DispatchMessage(message);
}

platform::LResult CProgressDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                              platform::LParam lParam) {
  // Cancel and Esc only ask the owner to stop; the window stays.
  if (message == platform::kWmCommand && platform::CommandIdOf(wParam) == 2) {
    // The flag is only raised here, and returning at once keeps the command from the base class.
    // The running work has to read the flag itself.
    cancelFlag = true;
    return 0;
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
