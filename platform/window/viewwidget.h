#pragma once
// The window of a drawing view: a client area with a horizontal and a
// vertical scroll bar. It owns nothing of the drawing. What happens to it
// becomes messages for its target (the view): WM_PAINT (wParam and lParam
// the update box's left/top and right/bottom, packed as points), WM_SIZE of
// the client area, WM_HSCROLL/WM_VSCROLL (low word the scroll code, high
// word the thumb position), the mouse messages (key flags, client point),
// keys and focus (WM_SETFOCUS's wParam is 1 when the focus came from another
// window of the program, 0 when from outside). To paint it blits the image
// its target lends it.

#include <cstdint>
#include <functional>

#include "platform/draw/image.h"
#include "platform/window/messages.h"

namespace platform {

class Bitmap;

inline constexpr MsgId kWmEraseBkgnd = 0x0014;
// Sent before each mouse message and when the pointer leaves: wParam the
// handle of the window under the pointer, lParam the hit-test code (low
// word) and the mouse message (high word, 0 on leaving).
inline constexpr MsgId kWmSetCursor = 0x0020;
inline constexpr MsgId kWmHScroll = 0x0114;
inline constexpr MsgId kWmVScroll = 0x0115;

// Scroll codes (low word of WM_HSCROLL/WM_VSCROLL's wParam).
enum ScrollCode : int {
  kSbLineUp = 0,  // also line left
  kSbLineDown = 1,
  kSbPageUp = 2,
  kSbPageDown = 3,
  kSbThumbPosition = 4,
  kSbThumbTrack = 5,
  kSbEndScroll = 8,
};
// Scroll bars.
enum ScrollBarId : int {
  kSbHorz = 0,
  kSbVert = 1,
};

// Mouse wheel: the high word of wParam holds the signed delta (120 a notch),
// the low word the key flags; lParam the client point.
inline constexpr int kWheelDelta = 120;

// Hit-test codes of the pointer's position.
inline constexpr int kHitNowhere = 0;
inline constexpr int kHitClient = 1;

// The window goes with this object and this object with the window: a child
// frame that takes it as its content deletes it when the child goes.
class ViewWidget {
 public:
  ViewWidget(MessageLoop& loop, WindowHandle target);
  ~ViewWidget();
  ViewWidget(const ViewWidget&) = delete;
  ViewWidget& operator=(const ViewWidget&) = delete;

  // The image shown in the client area (not owned; null shows the window
  // colour). Its top-left pixel is the client area's.
  void SetSurface(const Bitmap* surface) { surface_ = surface; }
  int ClientWidth() const;
  int ClientHeight() const;
  // What the client area shows now, as painted on the screen.
  Image GrabClient() const;
  // Keyboard focus to the client area; whether the screen cursor lies over
  // the client area (false while the window is not shown).
  void TakeFocus();
  bool IsScreenCursorInside() const;
  // Places the screen cursor at a client position.
  void SetScreenCursor(int x, int y);
  // Moves the real pointer to the client position (where the window system
  // lets a program do that), drops the mouse moves this caused from the
  // loop's queue, and reads the pointer back into x and y (client
  // coordinates): where it really is, which may differ.
  void WarpPointer(int& x, int& y);
  // The pointer's position in client coordinates.
  void PointerPosition(int& x, int& y) const;
  // A client position as a position on the screen, in place.
  void ClientToScreen(int& x, int& y) const;
  // Mouse capture: while set, every mouse message comes to this window.
  void SetCapture();
  void ReleaseCapture();
  bool HasCapture() const;
  // The hit-test code of the pointer's position: kHitClient over the
  // client area, kHitNowhere elsewhere.
  int CursorHitTest() const;
  // Blits the surface again (the whole client area, or a part of it).
  void Present();
  void Present(int left, int top, int right, int bottom);

  // Scroll bars: shown or hidden together.
  void ShowScrollBars(bool show);
  bool ScrollBarsShown() const { return barsShown_; }
  // Range [minimum, maximum] in the bar's units, page size and position;
  // no message goes out for these changes.
  void SetScrollInfo(int bar, int minimum, int maximum, int page, int position);
  void SetScrollPos(int bar, int position);
  int ScrollPos(int bar) const;
  int ScrollMin(int bar) const;
  int ScrollMax(int bar) const;
  int ScrollPage(int bar) const;
  // Acts on the bar as a click does (kSbLineUp, kSbLineDown, kSbPageUp,
  // kSbPageDown): the bar moves and the target gets its scroll message.
  // False for another code or bar.
  bool ClickScrollBar(int bar, int code);

  // Called from the destructor (the child frame deletes its content).
  std::function<void()> onDestroyed;

 private:
  friend struct ViewWidgetAccess;
  class Frame;
  class Client;
  void SendScroll(int bar, int code, int position);

  MessageLoop& loop_;
  WindowHandle target_;
  const Bitmap* surface_ = nullptr;
  Frame* frame_ = nullptr;  // the window; deletes this object when it goes first
  bool barsShown_ = true;
  int userMax_[2] = {0, 0};
};

}  // namespace platform
