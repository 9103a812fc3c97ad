#pragma once
// What the Print command dialog (template 8015) and the Print Options
// dialog (8204) share: the print-area fields (scale, height, width, the
// four margins) with their changed and refused marks, the units, the fit
// and centre switches, the mark choice and the size labels, all over one
// PrintLayout. A field is read only once typed into; leaving it applies
// its rule (the other two of scale, height and width follow, a margin is
// checked against the paper) unless the focus went to Cancel.

#include <array>
#include <cstdint>

#include "platform/dialogs/dialog.h"
#include "ui/dialogs/print/printlayout.h"

class CHALVApp;

class CPrintAreaDialog : public platform::Dialog {
 public:
  static constexpr int kUnitsCombo = 3587;
  static constexpr int kScaleField = 3588;
  static constexpr int kHeightField = 3589;
  static constexpr int kWidthField = 3590;
  static constexpr int kCentreCheck = 3591;
  static constexpr int kFitCheck = 3592;
  static constexpr int kConsiderAllCheck = 3226;
  static constexpr int kPanelsText = 3593;
  static constexpr int kMarkNumberCheck = 3594;
  static constexpr int kMarkCombo = 3595;
  static constexpr int kDrawingSizeText = 3586;
  static constexpr int kPaperSizeText = 3597;
  static constexpr int kTopField = 3598;
  static constexpr int kBottomField = 3599;
  static constexpr int kLeftField = 3600;
  static constexpr int kRightField = 3601;
  static constexpr int kOrientationText = 3602;
  static constexpr int kSelectionCheck = 3603;
  static constexpr int kPrintToFileCheck = 3604;

  // The seven length fields in the order a refused one is looked for.
  enum Field { kScale, kHeight, kWidth, kLeft, kRight, kTop, kBottom, kFieldCount };
  static int FieldId(Field field);

  struct FieldState {
    bool changed = false;
    bool invalid = false;
  };
  std::array<FieldState, kFieldCount> marks{};

  PrintLayout& Layout() { return layout_; }

 protected:
  CPrintAreaDialog(CHALVApp& app, int templateId, PrintLayout& layout, const platform::FrameWindow* owner);

  // Fills the unit and mark choices, then writes every control.
  void FillChoices();
  // Writes every control from the layout (without marking a field changed).
  virtual void WriteControls();
  // Reads the typed fields, the switches and the choices; false when a
  // typed field was refused.
  virtual bool ReadControls();
  // The first refused field gets the focus with its text selected; false
  // when there is none.
  bool FocusFirstInvalid();
  void WriteSizeLabels();
  void UpdatePanelLabel();
  // Reads, fits when on, counts the panels and writes everything back.
  void RefitAndCountPanels();
  void EnableAreaFields();
  void ClearMarks();
  // Handles the messages both dialogs share; true when taken.
  bool HandleShared(platform::MsgId message, platform::WParam wParam, platform::LParam lParam);

  // The paper size label has one decimal in millimetres (the Print dialog).
  virtual bool CompactPaperLabel() const { return false; }
  // A field left for this control was left for a button.
  virtual bool IsLeavingButton(int id) const;
  // After the panels were counted: the Print Options dialog limits its overlap.
  virtual void AfterPanelCount() {}
  // A unit change scales this length too (the overlap).
  virtual float* ExtraLength() { return nullptr; }
  // The switches that measure the drawing again.
  virtual void Remeasure() = 0;
  // Leaving Scale replaces the application's panel table.
  void ReplacePanelTable();

  CHALVApp& app_;
  PrintLayout& layout_;

 private:
  bool ReadField(Field field);
  void WriteField(Field field);
  float& Value(Field field);
  void LeaveField(Field field, int focused);
  bool writing_ = false;
};
