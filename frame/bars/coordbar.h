#pragma once
// The coordinate bar: the layer list and the eight typed coordinate fields
// (absolute X, Y, Z from the drawing origin; relative DX, DY, DZ from the
// last entered point; distance D and angle A). A value typed into a field
// and left becomes a lock on the cursor and the entered points until the
// view clears the locks.
//
// The view keeps the locks as coordLocks[8] in the order X, Y, Z, DX, DY,
// DZ, A, D (note: angle before distance there, distance before angle here).

#include <cstdint>
#include <string>

class CHVNewCoordBar {
 public:
  enum Field { kFieldX, kFieldY, kFieldZ, kFieldDX, kFieldDY, kFieldDZ, kFieldDistance, kFieldAngle, kFieldCount };
  // The field controls' ids, by Field.
  static constexpr int kFieldControlIds[kFieldCount] = {2903, 2905, 2907, 2909, 2911, 2913, 2915, 2917};
  static constexpr int kLayerListId = 2901;

  virtual ~CHVNewCoordBar() = default;

  bool HasWindow() const;
  bool IsVisible() const;
  // The field exists (its switch is on and its axis is shown).
  bool HasField(int field) const;
  void SetFieldText(int field, const std::string& text);
  std::string FieldText(int field) const;
  // The field holding the keyboard focus, or -1.
  int FocusedField() const;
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
};
