/*
 * Runs one render of a drawing view from start to finish and links the renderer to the running
 * program. RenderView takes a scene from the drawing, sets up two pictures, locks painting and
 * commands, lets the renderer draw, then unlocks and copies the result to the window and the back
 * buffer. Meanwhile the renderer calls back into the host, which pumps messages, shows the picture
 * at intervals and reports a break through the frame's m_nBreak. A Regenerate asked for during the
 * run is held and has to be posted after the locks are released.
 */
#include "render/host/viewrender.h"

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/longrun.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "frame/userbreak.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"
#include "render/host/scenefromdrawing.h"
#include "render/shade.h"
#include "view/halvview.h"

namespace renderhost {

namespace {

constexpr std::uint16_t kCancelButton = 2;
// How often the window shows the picture while the run goes on.
constexpr std::chrono::milliseconds kPresentInterval{50};

// The frame may be null: nothing is read from it then, and a default context is handed on.
ProgressContext FrameProgress(CMainFrame* frame) {
  ProgressContext c;
  if (!frame) return c;
  c.statusBar = frame->m_pStatusBar;
  c.progressBar = frame->m_pProgressBar;
  c.frame = frame->Window();
  return c;
}

// Holds a value for the scope and puts the old one back.
template <typename T>
class Held {
 public:
  // saved_ reads the slot before the body overwrites it, so the destructor restores the earlier
  // value rather than a fixed one, and a lock already set by an outer caller survives.
  Held(T& slot, T value) : slot_(slot), saved_(slot) { slot_ = value; }
  ~Held() { slot_ = saved_; }
  // A copy would write the saved value back a second time, at the end of its own life.
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

 private:
  T& slot_;
  T saved_;
};

}  // namespace

// The stored method is forced into 0 to 2, so 5 becomes 2 and -1 becomes 0. Anti-aliasing is
// tested against the clamped value and stays off for method 0, whatever the application's switch
// says.
render::RenderSettings SettingsFromApplication(const CHALVApp& app, const CHALVDoc& doc) {
  render::RenderSettings s;
  s.shadeMethod = std::clamp(app.m_nShadeMethod, 0, 2);
  s.antiAliasing = app.m_nShadeAntiAlias != 0 && s.shadeMethod != 0;
  s.shadeLines = app.m_shadeOptions.line != 0;
  s.hideLines = app.m_hideOptions.line != 0;
  s.printLines = app.m_print.printLines != 0;
  s.printSelectionOnly = app.m_print.selectionOnly != 0;
  s.smoothingAngle = app.m_cmdOptions.shadingAngle;
  for (int k = 0; k < 3; ++k) s.textureOrigin[k] = app.m_cmdOptions.shadingValue[static_cast<std::size_t>(k)];
  s.paperColour = static_cast<platform::ColorRef>(app.m_crPaperColor);
  s.smoothingLinks = doc.m_nSectionRender != 0;
  return s;
}

// lastPresent_ starts at the present moment, so the first timed copy to the window comes at least
// one interval into the run.
ProgramRenderHost::ProgramRenderHost(CHALVApp& app, CHALVDoc& doc, CHALVView* view, platform::DeviceContext* present)
    : app_(app), doc_(doc), view_(view), present_(present), lastPresent_(std::chrono::steady_clock::now()) {}

// Source and destination use the same logical rectangle, so present_ must be prepared with the
// view's own mapping. The time is stamped after a completed copy; a direct call therefore also
// puts off the next timed one.
void ProgramRenderHost::Present() {
  if (!present_ || !view_) return;
  std::unique_ptr<platform::MemoryDC> window = view_->GetWindowDC();
  if (!window) return;
  const platform::IntRect c = view_->LogicalClientRect();
  window->BitBlt(c.left, c.top, c.Width(), c.Height(), present_, c.left, c.top, platform::kSrcCopy);
  view_->ReleaseWindowDC(std::move(window));
  lastPresent_ = std::chrono::steady_clock::now();
}

void ProgramRenderHost::PresentNowAndThen() {
  if (std::chrono::steady_clock::now() - lastPresent_ >= kPresentInterval) Present();
}

// False tells the renderer to stop: on a break, on Esc, when a message cannot be pumped, or when
// the program is quitting. Messages are peeked without removal so that Esc is noticed before it is
// dispatched, and the flag is tested again before each message because a handler may have set it.
bool ProgramRenderHost::PumpMessages() {
  PresentNowAndThen();
  platform::MessageLoop& loop = app_.m_messageLoop;
  CMainFrame* frame = app_.m_pMainWnd;
  auto broken = [frame] { return frame && frame->m_nBreak != 0; };
  platform::Message m;
  while (!broken() && loop.PeekMessage(m, platform::kPmNoRemove)) {
    // Esc stops the run before any window takes the key.
    if (m.message == platform::kWmKeyDown && m.wParam == static_cast<platform::WParam>(platform::kVkEscape)) {
      PollUserBreak(kBreakOnEscape | kBreakSetsFlag);
      if (frame) frame->m_nBreak = 1;
      return false;
    }
    if (!loop.PumpMessage()) return false;
  }
  return !broken() && !loop.IsQuitPending();
}

bool ProgramRenderHost::TakeEscape() { return PollUserBreak(kBreakOnEscape | kBreakSetsFlag) != 0; }

bool ProgramRenderHost::HasOptionBox() const { return doc_.m_engine.optionBoxes[0] != nullptr; }

// Unlike PumpMessages, this reports nothing but the frame's break flag; with no frame it returns
// true.
bool ProgramRenderHost::PumpOptionBox() {
  PresentNowAndThen();
  PumpPendingMessages();
  const CMainFrame* frame = app_.m_pMainWnd;
  return !(frame && frame->m_nBreak);
}

void ProgramRenderHost::FocusCancel() {
  CCommandOptionDialog* box = doc_.m_engine.optionBoxes[0];
  if (box && box->Window()) box->Window()->SetFocusToDlgItem(kCancelButton);
}

// The leading :: is needed: inside the class the plain name finds this member, which takes no
// arguments. EndProgress does the same.
void ProgramRenderHost::BeginProgress() { ::BeginProgress(FrameProgress(app_.m_pMainWnd)); }

void ProgramRenderHost::ShowProgress(int done, int total, int startPercent, int spanPercent) {
  ShowStatusProgress(FrameProgress(app_.m_pMainWnd), done, total, startPercent, spanPercent);
}

void ProgramRenderHost::ShowPrintProgress(int done, int total, int startPercent, int spanPercent) {
  UpdateProgress(app_.m_pPrintProgress, false, done, total, startPercent, spanPercent);
}

void ProgramRenderHost::EndProgress() { ::EndProgress(FrameProgress(app_.m_pMainWnd)); }

void ProgramRenderHost::Message(std::string_view text) {
  const ModalScope modal(app_.m_pMainWnd);
  app_.ShowMessageBox(text);
}

// While held, requests only set a flag, so several of them end in a single posted command.
void ProgramRenderHost::PostRegenerate() {
  if (holdRegenerate_) {
    regenerateHeld_ = true;
    return;
  }
  app_.PostFrameCommand(render::kCmdRegenerate);
}

// The hold is lifted first, so a request made after this call is posted directly. A second call
// posts nothing.
void ProgramRenderHost::PostHeldRegenerate() {
  holdRegenerate_ = false;
  if (!regenerateHeld_) return;
  regenerateHeld_ = false;
  app_.PostFrameCommand(render::kCmdRegenerate);
}

void ProgramRenderHost::RedrawView() {
  if (view_) view_->RedrawView();
}

// The copy moves the client's logical corner to 0, 0 of the kept picture: with a corner at (-200,
// 100), that point of dc lands at (0, 0).
void ProgramRenderHost::DrawUnselectedEntities(platform::DeviceContext& dc) {
  if (!view_) return;
  doc_.DrawUnselectedEntities(&dc, view_, 0, 1, nullptr);
  if (unselectedCopy_) {
    const platform::IntRect c = view_->LogicalClientRect();
    unselectedCopy_->BitBlt(0, 0, c.Width(), c.Height(), &dc, c.left, c.top, platform::kSrcCopy);
  }
}

// Returns 0 without drawing when there is no application, no client area or an empty scene, and 1
// when the scene could not be taken.
int RenderView(CHALVDoc& doc, CHALVView& view, std::uint16_t mode, const double* section, int range) {
  CHALVApp* app = HalvApp();
  if (!app) return 0;
  CMainFrame* frame = app->m_pMainWnd;
  const platform::IntRect client = view.LogicalClientRect();
  const int width = client.Width(), height = client.Height();
  if (width <= 0 || height <= 0) return 0;

  render::RenderScene scene;
  {
    // This host holds nothing back: the commands are not locked yet, so its Regenerate can be
    // posted at once.
    ProgramRenderHost quiet(*app, doc, &view);
    if (!TakeSceneFromDrawing(doc, &view, scene)) {
      quiet.Message(render::kMsgNoMemory);
      quiet.PostRegenerate();
      return 1;
    }
  }
  if (scene.Count() == 0) return 0;

  // The window's picture and the one the view's back buffer takes, both as
  // the window shows the drawing now.
  platform::Bitmap windowPicture(width, height, static_cast<platform::ColorRef>(app->m_crPaperColor));
  platform::Bitmap kept;
  // A grabbed image of another size is ignored and the blank paper is used, since the later copies
  // assume exactly width by height pixels.
  if (view.GrabClientImage(kept) && kept.Width() == width && kept.Height() == height) windowPicture = kept;
  platform::Bitmap targetPicture = windowPicture;
  platform::MemoryDC window;
  window.SelectBitmap(&windowPicture);
  // Only this context is prepared by the view, matching the logical coordinates Present uses. The
  // target is addressed from 0, 0, as in the back buffer copy below.
  view.OnPrepareDC(&window);
  platform::MemoryDC target;
  target.SelectBitmap(&targetPicture);

  ProgramRenderHost host(*app, doc, &view, &window);
  host.HoldRegenerate();
  if (range == 2) host.CopyUnselectedInto(&target);
  const render::RenderSettings settings = SettingsFromApplication(*app, doc);
  ViewTransformMapping mapping(view);
  int result = 0;
  {
    const LongRunScope longRun;
    Held<std::int32_t> paintLock(view.paintLocked, 1);
    // Stands in for the frame's flag when there is no frame. It is declared before the Held that
    // refers to it and so outlives it.
    bool unlocked = false;
    bool* commandsLocked = frame ? &frame->m_routing.commandsLocked : &unlocked;
    Held<bool> locked(*commandsLocked, true);
    // Cleared before the run so that an earlier break does not stop it, and again afterwards so
    // that this run's break does not reach the next one.
    if (frame) frame->m_nBreak = 0;
    render::CHALVShade shade(scene, mapping, host, settings, mode);
    render::RenderTargets targets;
    targets.dc = &window;
    targets.target = &target;
    targets.targetBitmap = &targetPicture;
    targets.origin = {client.left, client.top};
    targets.client = client;
    result = shade.Render(targets, section, range);
    if (frame) frame->m_nBreak = 0;
  }
  // Has to follow the closed scope, where the Held objects have already put the command lock back.
  host.PostHeldRegenerate();
  // The picture into the window and the back buffer.
  host.Present();
  if (view.backBufferBitmap && !view.backBufferBitmap->IsNull()) {
    platform::MemoryDC buffer;
    buffer.SelectBitmap(view.backBufferBitmap);
    // The back buffer has its own origin: a client corner at (0, 0) with the origin at (-20, -10)
    // is written at (20, 10).
    buffer.BitBlt(client.left - view.backBufferOrigin.x, client.top - view.backBufferOrigin.y, width, height, &target,
                  0, 0, platform::kSrcCopy);
    buffer.SelectBitmap(nullptr);
  }
  window.SelectBitmap(nullptr);
  target.SelectBitmap(nullptr);
  return result;
}

}  // namespace renderhost
