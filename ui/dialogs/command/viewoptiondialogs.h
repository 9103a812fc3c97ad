#pragma once
// The modal dialogs of the option-setting view commands: the fixed angle
// and the fixed distance of the point constraints (each with its release
// switch) and the name Save Current View stores the view under.

#include <cstdint>
#include <string>

#include "platform/dialogs/dialog.h"

// A dialog of one number field and one check box. The field is read only
// when it was typed into; an invalid entry shows its range and keeps the
// previous value, which OK then stores (the exchange is not checked).
class CConstraintValueDialog : public platform::Dialog {
 public:
  double value = 0.0;
  bool release = true;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 // What the field takes: its template and controls, range and entry flags.
  struct Field {
    int templateId;
    int editId;
    int checkId;
    double minimum;
    double maximum;
    int wrap;
    unsigned flags;
  };

 protected:
  CConstraintValueDialog(platform::MessageLoop& loop, const Field& field, double value, bool release,
                         const platform::FrameWindow* owner);
  void OnInitDialog() override;
  void UpdateData(bool saveAndValidate);

 private:
  Field field_;
  bool modified_ = false;
};

// Template 8166 "Angle": degrees in -360 to 360, wrapped into the range.
class CAngleDialog : public CConstraintValueDialog {
 public:
  static constexpr int kTemplate = 8166;
  static constexpr int kAngleField = 3026;
  static constexpr int kReleaseCheck = 4167;
  CAngleDialog(platform::MessageLoop& loop, double angle, bool release, const platform::FrameWindow* owner = nullptr);
};

// Template 8168 "Distance": 0.0001 to 1e10.
class CCustomDistanceDialog : public CConstraintValueDialog {
 public:
  static constexpr int kTemplate = 8168;
  static constexpr int kDistanceField = 3025;
  static constexpr int kReleaseCheck = 4168;
  CCustomDistanceDialog(platform::MessageLoop& loop, double distance, bool release,
                        const platform::FrameWindow* owner = nullptr);
};

// Template 8050 "Save Current View": a name of at most 21 characters is
// taken (the command keeps 20); a longer one is refused and OK does not
// close.
class CSaveCurrentViewDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8050;
  static constexpr int kNameField = 3690;
  static constexpr std::size_t kMaxNameLength = 21;
  explicit CSaveCurrentViewDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  std::string name;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
};
