#pragma once
// The modeless option box of a running command, as the option readout sees
// it: a data exchange in both directions, the box's own store routine, and
// the values of its controls by the role they play in the box's row.

#include <array>
#include <cstdint>
#include <string>

class CHALVDoc;
class CHALVView;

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

  // ---- What the command start gives the box, and its window ----------------
  // The window is kept as state (template, shown or hidden) until the box
  // classes bring their dialogs; Create and DestroyWindow are theirs to
  // override.
  virtual bool Create(std::uint16_t templateId) {
    windowTemplate = templateId;
    hasWindow = true;
    windowShown = true;
    return true;
  }
  virtual void DestroyWindow() {
    hasWindow = false;
    windowShown = false;
  }
  bool hasWindow = false;
  bool windowShown = false;
  std::uint16_t windowTemplate = 0;
  // Cleared for the floating form: the box keeps its own screen position.
  bool stripForm = true;
  // Given by the start to the boxes that use them (null or 0 otherwise).
  CHALVDoc* document = nullptr;
  CHALVView* view = nullptr;
  std::uint16_t commandId = 0;
  // Polygon (edge) starts with its Type list hidden.
  bool typeListHidden = false;
};
