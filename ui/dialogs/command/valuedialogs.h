#pragma once
// Small modal dialogs that commands run in the middle of their work: the
// drawing distance a measured distance stands for (Units) and the name of a
// new drawing window (New Window). The Angle and Distance dialogs of the
// point constraints are in viewoptiondialogs.h, the Make Plane question and
// the unmatched-end-points notice with the creation commands.

#include <cstdint>
#include <string>

#include "platform/dialogs/dialog.h"

// Template 8033 "Drawing Unit": one length field, 1e-10 to 1e10 at the
// coordinate precision. The field is read only once typed into; OK with a
// refused entry keeps the dialog open.
class CDrawingUnitDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8033;
  static constexpr int kDistanceField = 3033;
  static constexpr double kMinimum = 1e-10;
  static constexpr double kMaximum = 1e10;
  // The measured distance in drawing units.
  CDrawingUnitDialog(platform::MessageLoop& loop, double measuredDistance, const platform::FrameWindow* owner = nullptr);
  double distance;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  // The distance shown without trailing zeros, the whole text selected, the
  // dialog in the middle of the main frame.
  void OnInitDialog() override;

 private:
  // Reads the field when it was typed into; false when it was refused.
  bool ReadField();
  bool modified_ = false;
  bool reading_ = false;
};

// Template 8181 (no caption): the name of the next window of a drawing,
// proposed as "New<number of its views>"; OK only.
class CWindowNameDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8181;
  static constexpr int kNameField = 4115;
  CWindowNameDialog(platform::MessageLoop& loop, int viewCount, const platform::FrameWindow* owner = nullptr);
  std::string name;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
};

// Run over the main frame with its modal flag raised; true (and the value
// taken) with OK, false with Cancel or without a main frame.
bool AskDrawingUnitDistance(double& distance);
bool AskWindowName(int viewCount, std::string& name);
