#pragma once
// The modeless option box of a running command, as the option readout sees
// it: a data exchange in both directions, the box's own store routine, and
// the values of its controls by the role they play in the box's row.

#include <array>
#include <cstdint>
#include <string>

class CCommandOptionDialog {
 public:
  virtual ~CCommandOptionDialog() = default;

  // saveAndValidate true: validate the controls and take them into the
  // members (false when a control holds a rejected value); false: show the
  // members in the controls.
  virtual bool UpdateData(bool saveAndValidate) = 0;
  // Stores the box's values into the application's settings itself (boxes
  // whose row says so).
  virtual void StoreSettings() {}

  // Control values in the order the box's row names them: numbers (lengths
  // in drawing units, angles in degrees), choices (list or radio indices)
  // and check boxes; the text of the text boxes.
  static constexpr std::size_t kControlSlots = 4;
  std::array<double, kControlSlots> number{};
  std::array<std::int32_t, kControlSlots> choice{};
  std::array<bool, kControlSlots> check{};
  std::string text;
};
