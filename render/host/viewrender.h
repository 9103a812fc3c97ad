#pragma once
// A render of a drawing view as the shading and hidden-line commands and
// the printing run it: the settings of the run from the application, the
// program's host (message pumping, the user's break, progress, messages),
// the pictures the render draws into, and the step that hands the picture
// to the view's window and back buffer.

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/draw/bitmap.h"
#include "render/renderhost.h"

class CHALVApp;
class CHALVDoc;
class CHALVView;
class CMainFrame;

namespace renderhost {

// The settings a render of the drawing takes from the application: the
// method and anti-aliasing, the "Line" switches, the print options, the
// smoothing angle, the paper colour and the drawing's smoothing-links flag.
render::RenderSettings SettingsFromApplication(const CHALVApp& app, const CHALVDoc& doc);

// The program around a render.
class ProgramRenderHost : public render::RenderHost {
 public:
  // present: the picture to show in the view's window now and then while
  // the run pumps (null: none; printing).
  ProgramRenderHost(CHALVApp& app, CHALVDoc& doc, CHALVView* view, platform::DeviceContext* present = nullptr);
  bool PumpMessages() override;
  bool TakeEscape() override;
  bool HasOptionBox() const override;
  bool PumpOptionBox() override;
  void FocusCancel() override;
  void BeginProgress() override;
  void ShowProgress(int done, int total, int startPercent, int spanPercent) override;
  void ShowPrintProgress(int done, int total, int startPercent, int spanPercent) override;
  void EndProgress() override;
  void Message(std::string_view text) override;
  void PostRegenerate() override;
  void RedrawView() override;
  void DrawUnselectedEntities(platform::DeviceContext& dc) override;

  // Copies the picture into the view's window.
  void Present();
  // Posts the Regenerate asked for during the run (once), now that the
  // frame takes commands again.
  void PostHeldRegenerate();
  // Hold the Regenerate back until PostHeldRegenerate (while the run keeps
  // the frame's commands locked, a posted command would be dropped).
  void HoldRegenerate() { holdRegenerate_ = true; }
  // The picture the unselected entities are copied into once drawn (the
  // render's kept picture: the selection is shaded over it).
  void CopyUnselectedInto(platform::DeviceContext* picture) { unselectedCopy_ = picture; }

 private:
  void PresentNowAndThen();

  CHALVApp& app_;
  CHALVDoc& doc_;
  CHALVView* view_;
  platform::DeviceContext* present_;
  std::chrono::steady_clock::time_point lastPresent_;
  bool holdRegenerate_ = false;
  bool regenerateHeld_ = false;
  platform::DeviceContext* unselectedCopy_ = nullptr;
};

// Renders the view by the mode (10014, 10297, 10015, 10296, 10021, 10295
// or 12510): the whole view, or the section (left, top, right, bottom in
// the view's logical coordinates); range 2 shades the selected surfaces
// over the plain drawing of the rest. The window shows the picture as it
// is drawn, the view's back buffer keeps it afterwards; the drawing is not
// changed. Returns the renderer's result (0: nothing to render).
int RenderView(CHALVDoc& doc, CHALVView& view, std::uint16_t mode, const double* section, int range = 1);

}  // namespace renderhost
