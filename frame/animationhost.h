#pragma once
// The animation commands' host on the main frame: the Animation bar in the
// frame's docks, the frame's Time Line, the program's message box and
// posted commands, the application's idle pass and its point-selection and
// "ShadingMode" settings.

#include "document/animcmds.h"

class CHALVApp;
class CHALVDoc;
class CMainFrame;

class FrameAnimationHost final : public AnimationHost {
 public:
  // For the drawing the command acts on.
  FrameAnimationHost(CMainFrame& frame, CHALVApp& app, CHALVDoc& doc) : m_frame(frame), m_app(app), m_doc(doc) {}

  bool AnimationBarVisible() const override;
  bool AnimationBarHasWindow() const override;
  void CreateAnimationBar() override;
  void ShowAnimationBar(bool show) override;
  void RedrawFrameNumber() override;
  void RedrawLoopButton() override;
  bool TimeLineExists() const override;
  bool TimeLineHasWindow() const override;
  bool TimeLineVisible() const override;
  void CreateTimeLine() override;
  void ShowTimeLine(bool show) override;
  void DestroyTimeLine() override;
  int ShowMessage(unsigned stringId, unsigned style) override;
  void PostFrameCommand(std::uint16_t id) override;
  void IdlePass() override;
  void TurnOffPointSelection() override;
  void ResetShadingMode() override;

 private:
  CMainFrame& m_frame;
  CHALVApp& m_app;
  CHALVDoc& m_doc;
};
