#pragma once
// Controls placed on a control bar: edit fields, drop-down lists and text
// labels, each with a control id. Positions are the bar's client pixels.
// The owner hears what the user does through handlers: a key pressed in a
// control (the control's key routing runs first and may take the key from
// the frame's accelerators), the focus leaving an edit, the choice of a
// list item. A control that outlives its bar's window does nothing.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dialogs/listbox.h"
#include "platform/dialogs/textwindow.h"
#include "platform/window/window.h"

namespace platform {

// The font of a bar's controls: face, height in pixels (negative: the
// character height), weight (400 normal), struck out.
struct ControlFont {
  std::string face;
  int height = -13;
  int weight = 400;
  bool strikeOut = false;
};

// What a key pressed in a control does: true when the key was taken (the
// control and the frame's accelerators do not see it).
using ControlKeyRouter = std::function<bool(std::uint16_t key, std::uint8_t modifiers)>;

class BarControl {
 public:
  virtual ~BarControl();
  BarControl(const BarControl&) = delete;
  BarControl& operator=(const BarControl&) = delete;

  int Id() const { return id_; }
  void Move(const Rect& rect);
  // The control's rectangle in the bar (empty once the control is gone).
  Rect Geometry() const;
  void Show(bool show);
  bool IsVisible() const;
  // Paints the control again (an owner-drawn list's faces may have changed).
  void Repaint();
  void SetFont(const ControlFont& font);
  void SetFocus();
  bool HasFocus() const;
  void Enable(bool enable);
  bool IsEnabled() const;
  // Keys pressed while the control has the focus go here first.
  void SetKeyRouter(ControlKeyRouter router);

  // The control's widget state (the platform's own).
  struct Impl;

 protected:
  BarControl(int id, std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;

 private:
  int id_;
};

// A one-line edit field.
class BarEditControl : public BarControl, public TextWindow {
 public:
  // rightAligned: the text stands at the right end.
  BarEditControl(ControlBarWindow& bar, int id, const Rect& rect, bool rightAligned);
  ~BarEditControl() override;
  std::string GetText() const override;
  void SetText(std::string_view text) override;
  void FocusAndSelectAll() override;
  // Any key press in the field (after the key routing let it through).
  void SetKeyDownHandler(std::function<void()> handler);
  // The focus left the field.
  void SetFocusOutHandler(std::function<void()> handler);
};

// How an owner-drawn list item looks: its text and colours (0x00bbggrr).
struct ListItemFace {
  std::string text;
  std::uint32_t textColor = 0;
  std::uint32_t backColor = 0xFFFFFF;
  bool strikeOut = false;
};

// A drop-down list (no typing). Items carry a data word; an owner-drawn
// list asks its painter for each item's face.
class BarComboControl : public BarControl, public ListBoxSink {
 public:
  BarComboControl(ControlBarWindow& bar, int id, const Rect& rect);
  ~BarComboControl() override;
  void ResetContent() override;
  int AddString(std::string_view text) override;
  // An item of no text with the data word; returns its index (-1 when gone).
  int AddItemData(std::uintptr_t data);
  int Count() const;
  std::string ItemText(int index) const;
  std::uintptr_t ItemData(int index) const;
  // -1 for none; SetCurSel(-1) clears the selection. False out of range.
  int GetCurSel() const;
  bool SetCurSel(int index);
  // The height of the closed list's selection field and of each item.
  void SetSelectionHeight(int pixels);
  void SetItemHeight(int pixels);
  // Owner-drawn items: (index, data, selected) to the item's face.
  void SetItemPainter(std::function<ListItemFace(int index, std::uintptr_t data, bool selected)> painter);
  // What the painter gives for an item (an empty face without a painter).
  ListItemFace ItemFace(int index, bool selected) const;
  // The user chose an item (its index).
  void SetSelEndOkHandler(std::function<void(int index)> handler);
  // The list drops down (before it shows) and closes up (after it went).
  void SetDropDownHandlers(std::function<void()> dropDown, std::function<void()> closeUp);
  // Opens or closes the list as a click on its arrow does.
  void ShowDropDown(bool show);
  // Right clicks on the list.
  void SetRightClickHandler(std::function<void()> handler);
};

// A static text.
class BarLabelControl : public BarControl {
 public:
  BarLabelControl(ControlBarWindow& bar, int id, const Rect& rect, std::string_view text);
  ~BarLabelControl() override;
  std::string Text() const;
};

}  // namespace platform
