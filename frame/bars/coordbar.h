#pragma once
// The coordinate bar: the layer list and the eight typed coordinate fields
// (absolute X, Y, Z from the drawing origin; relative DX, DY, DZ from the
// last entered point; distance D and angle A). A value typed into a field
// and left becomes a lock on the cursor and the entered points until the
// view clears the locks.
//
// The view keeps the locks as coordLocks[8] in the order X, Y, Z, DX, DY,
// DZ, A, D (note: angle before distance there, distance before angle here).

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/dialogs/barcontrols.h"
#include "platform/window/window.h"

class CHALVDoc;
class CHALVView;
class CHVEdit;
class CLayerComboBox;
class CMainFrame;

// The application settings the bar reads: the hidden axis of 2-D drawings
// (0 z, 1 x, 2 y) and the Z direction (1: typed z values are reversed).
struct CoordBarSettings {
  std::int32_t workingPlane2D = 0;
  std::int32_t zDirection = -1;
};
// The running application's (the defaults without one).
CoordBarSettings AppCoordBarSettings();

class CHVNewCoordBar {
 public:
  enum Field { kFieldX, kFieldY, kFieldZ, kFieldDX, kFieldDY, kFieldDZ, kFieldDistance, kFieldAngle, kFieldCount };
  // The field controls' ids, by Field.
  static constexpr int kFieldControlIds[kFieldCount] = {2903, 2905, 2907, 2909, 2911, 2913, 2915, 2917};
  static constexpr int kLayerListId = 2901;

  static constexpr int kBarId = 8179;
  static constexpr int kTemplateId = 8179;
  // The label ids (each control id minus one).
  static constexpr int kLayerLabelId = 2900;

  explicit CHVNewCoordBar(CMainFrame& frame, std::function<CoordBarSettings()> settings = AppCoordBarSettings);
  virtual ~CHVNewCoordBar();
  CHVNewCoordBar(const CHVNewCoordBar&) = delete;
  CHVNewCoordBar& operator=(const CHVNewCoordBar&) = delete;

  // Makes the bar's window from template 8179 (labels and size patterns);
  // false when it exists already.
  bool Create();
  platform::ControlBarWindow* Window() const { return window_.get(); }
  void Show(bool show);
  // The bar's own layer list (null while absent).
  CLayerComboBox* LayerList() const { return layerList_.get(); }
  // The template's label of a field, or 2900 for the layer list (null
  // while absent).
  platform::BarLabelControl* Label(int labelId) const;

  bool HasWindow() const;
  bool IsVisible() const;
  // The field exists (its switch is on and its axis is shown).
  bool HasField(int field) const;
  void SetFieldText(int field, const std::string& text);
  std::string FieldText(int field) const;
  // The field holding the keyboard focus, or -1.
  int FocusedField() const;
  // The field's edit control (null while it does not exist).
  CHVEdit* FieldEdit(int field) const;
  // Selects the field's whole text and scrolls the caret into view.
  void SelectFieldText(int field);
  // Paints what changed at once.
  void UpdateWindowNow();

  // (Re)builds the list and the fields; HideFields takes them away.
  void LayoutControls();
  void HideFields();
  // Replaces the coordinates of a world point by what the locked fields
  // demand (in and out).
  void ApplyLockedFields(double& x, double& y, double& z);
  // The focus to the first existing field, X first or DX first.
  void FocusAbsoluteFields();
  void FocusRelativeFields();
  // 10033 from a field that was typed into and left (its control id); 0.
  std::intptr_t OnEditDone(int controlId);

 private:
  struct Reference;
  // Whether the field is shown for the document (its switch and its axis).
  bool FieldWanted(int field, const CHALVDoc* document) const;
  double ReadField(int field, double minimum, double maximum, double scale, int precision);

  CMainFrame& frame_;
  std::function<CoordBarSettings()> settings_;
  std::unique_ptr<platform::ControlBarWindow> window_;
  // The template's labels and size patterns (hidden patterns, shown labels).
  std::array<std::unique_ptr<platform::BarLabelControl>, kFieldCount + 1> labels_;
  std::array<std::unique_ptr<platform::BarControl>, kFieldCount + 1> patterns_;
  std::array<std::unique_ptr<CHVEdit>, kFieldCount> fields_;
  platform::ControlFont font_;
  std::unique_ptr<CLayerComboBox> layerList_;
};
