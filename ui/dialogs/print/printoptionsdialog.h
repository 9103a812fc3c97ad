#pragma once
// The preview's Print Options (template 8204): the print area, units,
// margins and panel options of the preview's values, edited on a copy and
// written back on OK. Cancel leaves the preview as it was and puts back
// the application's panel table, which leaving Scale replaces.

#include <cstdint>
#include <vector>

#include "ui/dialogs/print/printareadialog.h"

class CPrintPreviewDialog;

class CPrintOptionsDialog : public CPrintAreaDialog {
 public:
  static constexpr int kTemplate = 8204;
  static constexpr int kOverlapCheck = 3568;
  static constexpr int kOverlapField = 3880;

  CPrintOptionsDialog(CHALVApp& app, CPrintPreviewDialog& owner);

  // The working copy.
  PrintLayout layout;
  float drawingOffsetX = 0.0f;
  float drawingOffsetY = 0.0f;
  std::int32_t panelOverlap = 0;
  float overlapSize = 0.0f;
  FieldState overlapMarks;

  // Runs it modally; kIdOkButton when the owner's values were replaced.
  int Run();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
  void WriteControls() override;
  bool ReadControls() override;
  void AfterPanelCount() override;
  float* ExtraLength() override { return &overlapSize; }
  void Remeasure() override;

 private:
  bool ReadOverlap();
  void OnOk();

  CPrintPreviewDialog& owner_;
  bool writingOverlap_ = false;
  // The application's panel table when the dialog opened.
  std::vector<std::int32_t> savedTable_;
  std::int32_t savedRows_ = 0;
  std::int32_t savedColumns_ = 0;
};
