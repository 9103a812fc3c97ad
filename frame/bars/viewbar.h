#pragma once
// The view bar (toolbar 5000): the list of projections and stored views
// (3211), the four typed fields of the active view's viewpoint (horizontal
// angle 3008, vertical angle 3009, rotation 3010, viewer distance 3006) and
// the buttons that move, turn and distance the viewer. A field typed into
// and left makes the active view read the fields (10032); a pressed button
// posts its command to the main frame.

#include <array>
#include <cstdint>
#include <memory>

#include "frame/bars/hvcontrols.h"
#include "frame/toolbarbase.h"
#include "platform/window/messages.h"

class CMainFrame;

// The view bar's held-button repeat: a press posts the command at once,
// the next after 500 ms and then one every 200 ms while the pointer stays on
// a repeating button.
inline constexpr unsigned kTimerViewRepeat = 98;
inline constexpr unsigned kViewRepeatFirstMs = 500;
inline constexpr unsigned kViewRepeatNextMs = 200;

class CHVViewBar : public CHVToolBar, public platform::MessageTarget {
 public:
  static constexpr int kBarId = 5000;
  static constexpr int kProjectionListId = 3211;
  static constexpr int kHorizontalAngleId = 3008;
  static constexpr int kVerticalAngleId = 3009;
  static constexpr int kRotationAngleId = 3010;
  static constexpr int kDistanceId = 3006;
  static constexpr int kButtonCount = 22;
  static constexpr int kListHeight = 130;  // the opened list
  // The button slots of the list and the fields, and how many button widths
  // each takes.
  static constexpr int kListSlot = 0;
  static constexpr int kListWidthInButtons = 4;
  static constexpr int kFieldWidthInButtons = 2;
  // The fields in the order the view reads them, with their slots.
  static constexpr std::array<int, 4> kFieldIds = {kHorizontalAngleId, kVerticalAngleId, kRotationAngleId,
                                                   kDistanceId};
  static constexpr std::array<int, 4> kFieldSlots = {4, 8, 12, 16};
  // The commands a press looks for, in order; the first eight repeat.
  static constexpr std::array<std::uint16_t, 10> kPressCommands = {10044, 10045, 10046, 10047, 10084,
                                                                   10085, 10048, 10049, 10086, 10301};

  CHVViewBar(CMainFrame& frame, int buttonWidth, int buttonHeight);
  ~CHVViewBar() override;

  // Embeds the list and the fields in their slots and lays the bar out in
  // one row.
  void CreateControls();
  CHVComboBox* ProjectionList() const { return projectionList_.get(); }
  // The field of a control id (null for another id or before the controls).
  CHVEdit* Field(int controlId) const;

  void SetColumns(int columns);
  void LayoutHorizontal();
  void LayoutVertical();
  // The press of a button: posts the first command whose button holds the
  // point (a repeating one starts timer 98); true when one did.
  bool OnLButtonDown(int x, int y);
  // The release ends the repeat.
  void OnLButtonUp();
  // Timer 98: the command of the repeating button under the pointer again.
  void OnRepeatTimer();
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
  bool IsRepeating() const { return repeating_ != 0; }
  // The interval timer 98 was last started with; 0 while it does not run.
  unsigned RepeatInterval() const { return repeatInterval_; }
  // Every paint of the bar is followed by one more full paint, which paints
  // the embedded list and fields again over the fresh background.
  void OnPainted();
  int PaintAgainCount() const { return paintAgains_; }
  // 10033 from a field: the active view reads the fields (10032); 0.
  std::intptr_t OnEditDone(int controlId);
  std::int32_t Layout() const { return layout_; }
  std::int32_t Columns() const { return columns_; }

 private:
  void PlaceControls(int inset);
  // The repeating command (one of the first eight) whose button holds the point; 0 for none.
  std::uint16_t RepeatingCommandAt(int x, int y) const;
  void StartRepeat(unsigned milliseconds);
  void StopRepeat();

  CMainFrame& frame_;
  int buttonWidth_;
  std::unique_ptr<CHVComboBox> projectionList_;
  platform::ControlFont font_;
  std::array<std::unique_ptr<CHVEdit>, 4> fields_;
  std::int32_t repeating_ = 0;  // holds 0 or 1: a repeating button is held
  std::int32_t layout_ = 0;     // 0 none yet, 1 horizontal, 2 vertical
  std::int32_t columns_ = 4;
  std::int32_t paintAgain_ = 0;  // holds 0 or 1
  int paintAgains_ = 0;
  unsigned repeatInterval_ = 0;
};
