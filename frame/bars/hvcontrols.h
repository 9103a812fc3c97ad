#pragma once
// The edit fields and drop-down lists of the bars. While one has the focus
// its keys pass only the short accelerator table of bar fields (edits) or
// of bar lists (lists); an edit that was typed into tells its bar when the
// focus leaves it (message 10033 with its control id). Also the face of one
// entry of a layer list, shared by the bars and the dialogs.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/dialogs/barcontrols.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

class CHALVDoc;
class CMainFrame;

// Private messages of the bars: 10033 from a typed edit field to its bar
// (wParam the field's id), 10032 from the view bar to the active view.
inline constexpr platform::MsgId kMsgEditDone = 10033;
inline constexpr platform::MsgId kMsgViewBarEntryDone = 10032;

// The accelerator tables that hold while a bar edit or a bar list has the
// focus.
inline constexpr const char kFieldAcceleratorTable[] = "IDR_ACCELERATOR2";
inline constexpr const char kListAcceleratorTable[] = "IDR_ACCELERATOR3";

// The frame's accelerator tables are replaced by one named table for a
// scope and put back afterwards.
class AcceleratorTableSwap {
 public:
  AcceleratorTableSwap(platform::FrameWindow& frame, const char* tableName);
  ~AcceleratorTableSwap();
  AcceleratorTableSwap(const AcceleratorTableSwap&) = delete;
  AcceleratorTableSwap& operator=(const AcceleratorTableSwap&) = delete;

 private:
  platform::FrameWindow& frame_;
  std::vector<platform::AcceleratorTable> saved_;
};

// A key pressed in a bar control: the frame translates it through the named
// table alone. True when it became a command (the control does not get it).
bool TranslateBarControlKey(platform::FrameWindow* frame, const char* tableName, std::uint16_t key,
                            std::uint8_t modifiers);

// Where a bar field reports: the bar's handler of 10033 (answers ignored).
using EditDoneSink = std::function<platform::LResult(int controlId)>;

class CHVEdit : public platform::BarEditControl {
 public:
  // frame: whose accelerators the keys pass (null: none).
  CHVEdit(platform::ControlBarWindow& bar, int id, const platform::Rect& rect, EditDoneSink parent,
          platform::FrameWindow* frame);

  // Keys while the field has the focus: true when the key became a command.
  bool PreTranslateMessage(std::uint16_t key, std::uint8_t modifiers);
  void OnKeyDown();
  // Tells the bar (10033) when the field was typed into.
  void OnKillFocus();
  bool Typed() const { return typed_ != 0; }

 private:
  std::int32_t typed_ = 0;  // holds 0 or 1
  EditDoneSink parent_;
  platform::FrameWindow* frame_;
};

class CHVComboBox : public platform::BarComboControl {
 public:
  CHVComboBox(platform::ControlBarWindow& bar, int id, const platform::Rect& rect, platform::FrameWindow* frame);
  bool PreTranslateMessage(std::uint16_t key, std::uint8_t modifiers);

 private:
  platform::FrameWindow* frame_;
};

// The face of a layer entry (item data = layer << 16); nullopt when it
// draws nothing: no document, no layer below 256, or a disabled item.
struct LayerComboItem {
  std::uintptr_t data = 0;
  bool selected = false;
  bool disabled = false;
};
std::optional<platform::ListItemFace> DrawLayerComboItem(const LayerComboItem& item, const CHALVDoc* document);

// The owner-drawn list of the 256 layers of the active drawing.
class CLayerComboBox : public CHVComboBox {
 public:
  static constexpr int kItemHeight = 20;
  static constexpr int kLayerCount = 256;
  // The options sheet command a right click opens at the layer page.
  static constexpr std::uint16_t kOptionsCommand = 10300;

  CLayerComboBox(platform::ControlBarWindow& bar, int id, const platform::Rect& rect, CMainFrame& mainFrame);
  // Right click: a beep while a modal box of the frame is open, else the
  // options sheet at its layer page (when the sheet has one).
  void OnRButtonDown();

 private:
  CMainFrame& mainFrame_;
};
