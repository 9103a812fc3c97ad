#pragma once
// The hatch pattern chooser (template 8129 "Hatch"): the patterns of the
// main frame's table with the seven system styles after them, a preview
// drawn as a stored hatch is, the chosen name, and the scale and angle,
// typed or stepped by their spinners. The Hatch box's pattern button opens
// it with the box as parent, which then receives the result directly; the
// Info box's hatch panel opens it without one and reads the members after
// OK.

#include <cstdint>
#include <string>

#include "platform/dialogs/dialog.h"

// What the chooser writes into the box that opened it.
class HatchPatternParent {
 public:
  // The chosen values: the parent takes them, shows them and repaints its
  // pattern button.
  virtual void TakeHatchPattern(double angle, double scale, int patternIndex) = 0;
  // The name of the entry just chosen in the list.
  virtual void ShowHatchPatternName(const std::string& name) = 0;

 protected:
  ~HatchPatternParent() = default;
};

class CHatchPatternDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8129;
  static constexpr int kNameField = 4115;
  static constexpr int kPatternList = 4117;
  static constexpr int kScaleField = 4118;
  static constexpr int kAngleField = 4119;
  static constexpr int kScaleSpinner = 4120;
  static constexpr int kAngleSpinner = 4121;
  static constexpr int kPreview = 4122;
  // The preview follows a held spinner at most this often.
  static constexpr unsigned kPreviewTimer = 999;
  static constexpr unsigned kPreviewMilliseconds = 250;

  // Results go to `parent` on OK and on the caption's close, unless
  // resultsKeptHere is set (or there is no parent).
  CHatchPatternDialog(platform::MessageLoop& loop, HatchPatternParent* parent,
                      const platform::FrameWindow* owner = nullptr);
  ~CHatchPatternDialog() override;

  double angle = 0.0;  // degrees
  double scale = 1.0;
  int patternIndex = 0;  // position in the list and in the frame's table
  bool angleEdited = false;
  bool scaleEdited = false;
  bool resultsKeptHere = false;
  double previewedAngle = 0.0;
  double previewedScale = 1.0;
  bool timerRunning = false;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  // Shows the members (save false) or reads the edited fields (save true);
  // false when a typed entry was refused.
  bool Exchange(bool save);
  // Takes angle and scale as the previewed values and repaints the
  // preview when either changed.
  void FollowValues();
  void Step(int spinner, int code);
  void StopTimer();
  void PassResultsToParent();

  HatchPatternParent* parent_;
};

// Runs the chooser over the main frame with its modal flag raised, results
// going to the parent (when given); true with OK, the values then in the
// three out values.
bool RunHatchPatternDialog(HatchPatternParent* parent, double& angle, double& scale, int& patternIndex);

class CHALVDoc;

// The Info box hatch panel's pattern button: opens the chooser with the
// hatch's angle (as shown), scale and pattern (the first pattern when its
// name is not in the frame's table) and, on OK, writes the choice into the
// hatch (ApplyHatchPatternChoice). True when the hatch was changed.
bool RunHatchPanelPatternButton(CHALVDoc& doc, std::int32_t hatch);
