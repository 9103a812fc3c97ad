#pragma once
// The point entry dialogs: Point XYZ (coordinates from the drawing origin),
// Point Relative (offsets from the cursor, the last point or the origin)
// and Point Polar (distance and angle in a plane from the same bases). They
// only collect and check the numbers; the view makes the point of them.
//
// The field check: while one of a dialog's numbers is invalid, OK does not
// close it and the focus cannot go from a number field to another field
// (it may go to OK or Cancel, and Cancel always closes).

#include <cstdint>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "view/keypointentry.h"

class CPointEntryDialog : public platform::Dialog {
 public:
  // Control ids shared by the three templates.
  static constexpr int kMoveOnlyCheck = 3630;
  static constexpr int kLastPointRadio = 2966;
  static constexpr int kLastCursorRadio = 2967;
  static constexpr int kOriginText = 2968;

  // saveAndValidate: reads every number field typed into since it was last
  // read (an invalid one shows its range message and gets its previous
  // value back) and the buttons into the members; otherwise shows the
  // members in the controls.
  void UpdateData(bool saveAndValidate);
  bool AllValid() const;
  // The control id of the first number field that holds an invalid number; -1.
  int FirstInvalidField() const;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  // A number field: its member, its range and how it is read.
  struct NumberField {
    int controlId;
    double* value;
    double minimum;
    double maximum;
    int wrap;
    int precision;
    unsigned flags;
    std::int32_t modified = 0;  // typed into since it was last read
    std::int32_t valid = 1;     // the last reading's result
  };

  CPointEntryDialog(platform::MessageLoop& loop, int templateId, const platform::FrameWindow* owner);
  // The fields in their order of checking (set by each dialog).
  std::vector<NumberField> fields_;
  // The check box and radio buttons both ways.
  virtual void ExchangeButtons(bool saveAndValidate) = 0;
  virtual void OnOK();
  // The fields whose whole text is selected when they get the focus.
  virtual bool SelectsTextOnFocus(int controlId) const = 0;
  // The relative-to buttons as the base flags ask: "Origin" alone, or the
  // buttons with the one that cannot be used disabled.
  void ShowBaseChoice(const PointBaseChoice& base, bool polar);
  // The relative-to pair, exchanged even while a button is disabled.
  void ExchangeBaseChoice(std::int32_t& relativeTo, bool saveAndValidate);
  void ExchangeCheck(int id, bool& member, bool saveAndValidate);
  void FocusAndSelect(int controlId);
  void CentreAndFocus(int controlId);
  // The focus left a number field for the control receivingId (-1 none).
  void OnNumberFieldLeft(int receivingId);

 private:
  NumberField* FindField(int controlId);
};

class CPointXyzDialog : public CPointEntryDialog {
 public:
  static constexpr int kTemplateId = 8024;
  static constexpr int kFieldX = 3019;
  static constexpr int kFieldY = 3020;
  static constexpr int kFieldZ = 3021;
  CPointXyzDialog(platform::MessageLoop& loop, const PointXyzEntry& entry, const platform::FrameWindow* owner = nullptr);
  PointXyzEntry entry;

 protected:
  void OnInitDialog() override;
  void ExchangeButtons(bool saveAndValidate) override;
  bool SelectsTextOnFocus(int controlId) const override;
};

class CPointRelativeDialog : public CPointEntryDialog {
 public:
  static constexpr int kTemplateId = 8025;
  static constexpr int kFieldDX = 3022;
  static constexpr int kFieldDY = 3023;
  static constexpr int kFieldDZ = 3024;
  CPointRelativeDialog(platform::MessageLoop& loop, const PointRelativeEntry& entry,
                       const platform::FrameWindow* owner = nullptr);
  PointRelativeEntry entry;

 protected:
  void OnInitDialog() override;
  void ExchangeButtons(bool saveAndValidate) override;
  bool SelectsTextOnFocus(int controlId) const override;
};

class CPointPolarDialog : public CPointEntryDialog {
 public:
  static constexpr int kTemplateId = 8026;
  static constexpr int kFieldDistance = 3025;
  static constexpr int kFieldAngle = 3026;
  static constexpr int kPlaneRadios[3] = {3636, 3637, 3638};  // X-Y, Y-Z, X-Z
  CPointPolarDialog(platform::MessageLoop& loop, const PointPolarEntry& entry,
                    const platform::FrameWindow* owner = nullptr);
  PointPolarEntry entry;

 protected:
  void OnInitDialog() override;
  void ExchangeButtons(bool saveAndValidate) override;
  void OnOK() override;
  bool SelectsTextOnFocus(int controlId) const override;
};
