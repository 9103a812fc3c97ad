#pragma once
// What Shading (10299) and Hidden Line Removal (10298) ask before they run:
// the Shading Options dialog (8057) and the Hide Command dialog (8058), and
// the command each choice runs next.

#include <cstdint>

#include "platform/dialogs/dialog.h"

class CHALVApp;

namespace renderhost {

// The commands a choice runs.
inline constexpr std::uint16_t kCmdShade = 10014;
inline constexpr std::uint16_t kCmdQuickShade = 10015;
inline constexpr std::uint16_t kCmdHiddenLines = 10021;
inline constexpr std::uint16_t kCmdHiddenLinesSection = 10295;
inline constexpr std::uint16_t kCmdQuickShadeSection = 10296;
inline constexpr std::uint16_t kCmdShadeSection = 10297;
inline constexpr std::uint16_t kCmdHideDialog = 10298;
inline constexpr std::uint16_t kCmdShadingDialog = 10299;
inline constexpr std::uint16_t kCmdShadeSwitchOn = 12510;

struct ShadingChoice {
  int method = 0;  // 0 Quick (Flat), 1 Gouraud, 2 Phong
  int antiAliasing = 0;
  int range = 0;  // 0 entire view, 1 section
  int text = 1, dimensions = 1, line = 0, arrow = 1;
};
struct HideChoice {
  int range = 0;
  int text = 1, dimension = 1, line = 0, arrow = 1;
};

// The choices as the application keeps them, and back.
ShadingChoice ShadingChoiceOf(const CHALVApp& app);
void StoreShadingChoice(CHALVApp& app, const ShadingChoice& choice);
HideChoice HideChoiceOf(const CHALVApp& app);
void StoreHideChoice(CHALVApp& app, const HideChoice& choice);
// Gouraud and Phong shade through the image, Quick with brushes; range 1
// asks for a section.
std::uint16_t ShadingCommandFor(const ShadingChoice& choice);
std::uint16_t HideCommandFor(const HideChoice& choice);

// The two dialogs; tests answer for the user.
class RenderOptionPrompter {
 public:
  virtual ~RenderOptionPrompter() = default;
  // Each shows its dialog over the choice and leaves the user's in it;
  // true when closed with OK.
  virtual bool AskShadingOptions(ShadingChoice& choice) = 0;
  virtual bool AskHideOptions(HideChoice& choice) = 0;
};
// The program's dialogs, modal over the main frame.
RenderOptionPrompter& ProgramRenderOptionPrompter();
// The prompter the commands use: the program's, unless a test set one
// (null: the program's again).
RenderOptionPrompter& CurrentRenderOptionPrompter();
void SetRenderOptionPrompter(RenderOptionPrompter* prompter);

// The Shading Options dialog: method radios 4320 to 4322, Anti-Aliasing
// 4267 (off and disabled for Quick), range radios 3706 and 3707, Display
// checks 3708 to 3711. It opens where the command option boxes were last.
class CShadingOptionsDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8057;
  static constexpr int kQuick = 4320, kGouraud = 4321, kPhong = 4322;
  static constexpr int kAntiAliasing = 4267;
  static constexpr int kEntireView = 3706, kSection = 3707;
  static constexpr int kText = 3708, kDimensions = 3709, kLine = 3710, kArrow = 3711;

  CShadingOptionsDialog(platform::MessageLoop& loop, const ShadingChoice& choice,
                        const platform::FrameWindow* owner = nullptr);
  ShadingChoice choice;

 protected:
  void OnInitDialog() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  void Show();
  void Take();
  void FollowMethod();
};

// The Hide Command dialog: range radios 3706 and 3707, Display checks 3708
// to 3711.
class CHideCommandDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8058;
  static constexpr int kEntireView = 3706, kSection = 3707;
  static constexpr int kText = 3708, kDimension = 3709, kLine = 3710, kArrow = 3711;

  CHideCommandDialog(platform::MessageLoop& loop, const HideChoice& choice, const platform::FrameWindow* owner = nullptr);
  HideChoice choice;

 protected:
  void OnInitDialog() override;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  void Take();
};

// Moves a dialog to the place of the command option boxes (section
// "Command Dialog" of the settings), pulled onto the screen, and keeps the
// place it took.
void PlaceLikeCommandBoxes(platform::Dialog& dialog);

}  // namespace renderhost
