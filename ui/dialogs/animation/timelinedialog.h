#pragma once
// The Time Line (template 8194): the modeless window of the keyframe
// animation. Its keys row shows the frames that hold a keyframe in black
// and the drawing's current frame in navy; a click there or on the scale
// chooses a frame and brings the drawing to it, the record and delete
// buttons (and Enter, Delete and a double click) record or delete the
// keyframe of the current frame, and a keyframe cell held for half a
// second drags a copy of it to another frame. The geometry is
// TimeLineLayout's (timelinelayout.h).
//
//   OnInitDialog / Refresh   size for the drawing's number of frames
//   WindowProc               mouse, timer 999, scroll bar, buttons, keys,
//                            the user's sizing (whole cells, fixed rows)
//   ShowChosenFrame          the drawing brought to the chosen frame
//   CopyKeyframe             a dragged keyframe copied to its target cell

#include <cstdint>
#include <functional>

#include "platform/dialogs/dialog.h"
#include "ui/dialogs/animation/timelinelayout.h"

class CHALVDoc;

class CTimeLineDialog : public platform::Dialog {
 public:
  static constexpr int kTemplateId = 8194;
  static constexpr int kRecordButton = 4183;
  static constexpr int kDeleteButton = 3562;
  static constexpr int kHelpButton = 3563;
  static constexpr int kScrollBar = 2933;
  static constexpr unsigned kHoldTimer = 999;
  static constexpr unsigned kHoldMilliseconds = 500;
  // Posted to the main frame by Help: the help topic of the Time Line.
  static constexpr std::uint16_t kHelpCommand = 10719;

  // What the window asks of the program: a command posted to the main
  // frame, and the drawing redrawn in every view.
  struct Links {
    std::function<void(std::uint16_t)> postFrameCommand;
    std::function<void(CHALVDoc&)> regenerateAll;
  };

  // The Time Line of the drawing (the active one when it is made).
  CTimeLineDialog(platform::MessageLoop& loop, CHALVDoc* doc, Links links, const platform::FrameWindow* owner = nullptr);
  ~CTimeLineDialog() override;

  CHALVDoc* Document() const { return m_pDocument; }
  // Set once the frame has put the window in its first place (shown again
  // after a hide, it stays where the user left it).
  bool placed = false;
  const TimeLineLayout& Layout() const { return m_layout; }
  std::int32_t SelectedFrame() const { return m_nSelectedFrame; }
  bool Dragging() const { return m_bDragging; }

  // Lays the window out again for the drawing's number of frames and
  // repaints it; records nothing.
  void Refresh();
  // The keys row and the marker strip show the drawing's state again.
  void RepaintRows();
  // Copies the keyframe of the source cell's frame to the target cell's
  // (counted from the first frame shown); false when nothing was copied.
  bool CopyKeyframe(int targetCell, int sourceCell);
  // Brings the drawing to its current frame and redraws its views.
  void ShowChosenFrame();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  // The sizing and the controls' places for the number of frames.
  void LayOut();
  // The window has a new client size: the rows stretch to it, the scroll
  // bar follows and the first frame goes back to 0.
  void OnSize(int cx, int cy);
  void OnLeftButtonDown(int x, int y);
  void OnHoldTimer();
  void OnMouseMove(int x);
  void OnLeftButtonUp(int x, int y);
  void OnDoubleClick(int x, int y);
  // The frame of a cell of the keys or scale row.
  std::int32_t FrameOfCell(int cell) const { return m_layout.firstFrame + cell; }
  bool KeyframeAt(std::int32_t frame) const;
  void ChooseFrame(std::int32_t frame);
  void Record();
  void Delete();
  // Enter, Delete and the double click: delete the selected frame's
  // keyframe, or record one when it has none.
  void RecordOrDeleteSelected();
  bool AnimationRunning() const;

  CHALVDoc* m_pDocument;
  Links m_links;
  TimeLineLayout m_layout;
  std::int32_t m_nSelectedFrame = -1;
  bool m_bDragging = false;
  bool m_bInitialised = false;
  int m_nPressX = 0;
  int m_nPressY = 0;
  int m_nDragCell = 0;
  // The cell that shows the drag highlight (-1 none).
  int m_nHighlightCell = -1;
};
