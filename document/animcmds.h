#pragma once
// The document's handlers of the animation commands: entering and leaving
// the animation mode with what comes up and goes down with it (the
// Animation bar, the Time Line, the keyframes, the views' frame images and
// walk-through paths), the question whether to save the animation as a
// template on the way out, the playback buttons, the hidden-line and shaded
// frame switches, and showing and hiding the bar and the Time Line. The
// bars, the dialog, the message box and the application's settings are
// reached through AnimationHost.

#include <cstdint>

class CHALVDoc;
class DocCommandEngine;

inline constexpr std::uint16_t kCmdAnimationMode = 10630;
inline constexpr std::uint16_t kCmdAnimationHiddenLines = 10635;
inline constexpr std::uint16_t kCmdAnimationShading = 10636;
inline constexpr std::uint16_t kCmdSaveAnimationTemplate = 10640;
inline constexpr std::uint16_t kCmdApplyAnimationTemplate = 10641;
inline constexpr std::uint16_t kCmdRunWalkThroughAnimation = 10659;
inline constexpr std::uint16_t kCmdAnimationControlPanel = 10685;
inline constexpr std::uint16_t kCmdAnimationTimeLine = 10686;
inline constexpr std::uint16_t kCmdFirstFrame = 4184;
inline constexpr std::uint16_t kCmdPreviousFrame = 4185;
inline constexpr std::uint16_t kCmdPlayAnimation = 4187;
inline constexpr std::uint16_t kCmdNextFrame = 4189;
inline constexpr std::uint16_t kCmdLastFrame = 4191;
inline constexpr std::uint16_t kCmdStopAnimation = 2935;
inline constexpr std::uint16_t kCmdAnimationLoop = 4315;
// Posted after leaving the mode while the Animation bar was up.
inline constexpr std::uint16_t kCmdRegenerateAllViews = 10350;
// "Save the animation template?"
inline constexpr unsigned kMsgSaveAnimationTemplate = 64434;

// Where the template question stands on the way out of the mode.
enum class AnimationTemplateState : std::int32_t {
  kAsk = 0,     // ask on leaving
  kAsked = 1,   // asked (and saved) already: leave without asking
  kSaving = 2,  // the template is being saved on the way out
};

class AnimationHost {
 public:
  virtual ~AnimationHost() = default;
  // The Animation bar ("Control Panel").
  virtual bool AnimationBarVisible() const = 0;
  virtual bool AnimationBarHasWindow() const = 0;
  virtual void CreateAnimationBar() = 0;
  virtual void ShowAnimationBar(bool show) = 0;
  // Redraws the bar's frame-number field, and its loop button at once.
  virtual void RedrawFrameNumber() = 0;
  virtual void RedrawLoopButton() = 0;
  // The Time Line dialog (the frame keeps at most one).
  virtual bool TimeLineExists() const = 0;
  virtual bool TimeLineHasWindow() const = 0;
  virtual bool TimeLineVisible() const = 0;
  // Makes the dialog object when there is none, and its window.
  virtual void CreateTimeLine() = 0;
  virtual void ShowTimeLine(bool show) = 0;
  // Destroys its window and deletes it; the frame forgets it.
  virtual void DestroyTimeLine() = 0;
  // A message box of the string with the style; the answer.
  virtual int ShowMessage(unsigned stringId, unsigned style) = 0;
  virtual void PostFrameCommand(std::uint16_t id) = 0;
  // One idle pass of the application, so the bars show a new state.
  virtual void IdlePass() = 0;
  // The application's point-selection switch goes off.
  virtual void TurnOffPointSelection() = 0;
  // The application's "ShadingMode" setting becomes 0.
  virtual void ResetShadingMode() = 0;
};

// Runs the handler of id; false when id is none of these commands. Without
// a host only the commands that need no bar, dialog or box are taken.
bool RunAnimationCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine, AnimationHost* host);
