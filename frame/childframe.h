#pragma once
// The child frame around each view of a drawing, with its two rulers along
// the top and the left (shown and hidden by commands 10649 and 10648; the
// view gives them their scale), the tool-tip texts of the bars,
// and the frame's helper that keeps windows on the screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "frame/bars/rulerbar.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"

inline constexpr std::uint16_t kHorizontalRulerId = 10649;
inline constexpr std::uint16_t kVerticalRulerId = 10648;
// Longest tool tip, in characters.
inline constexpr std::size_t kToolTipMax = 80;

class CHALVFrame : public platform::MessageTarget {
 public:
  explicit CHALVFrame(platform::MessageLoop& loop);
  ~CHALVFrame() override;

  // Makes the child window in the frame window with both rulers (along the
  // top and the left, hidden at first). The caption is set by the
  // document (drawing title, " : ", view name).
  void Create(platform::FrameWindow& frame, std::string_view title);
  // Destroys the child window and its rulers.
  void Destroy();
  platform::ChildFrameWindow* Window() const { return child_; }
  // Asks the MDI client to maximise this child (nothing without a window).
  void MdiMaximize() {
    if (child_) child_->Maximize();
  }
  CRulerBar* HorizontalRuler() const { return horizontalRuler_.get(); }
  CRulerBar* VerticalRuler() const { return verticalRuler_.get(); }

  // Called when the child moves (the active drawing's fit-to-window
  // request is cleared there).
  std::function<void()> m_onMoved;
  // Asked on WM_CLOSE; closing goes ahead when it is unset or says true.
  std::function<bool()> m_canClose;

  // WM_MOVE, WM_CLOSE and the ruler commands.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  platform::FrameWindow* frame_ = nullptr;
  platform::ChildFrameWindow* child_ = nullptr;
  std::unique_ptr<CRulerBar> horizontalRuler_;
  std::unique_ptr<CRulerBar> verticalRuler_;
};

// The tool tip of a control id: for the ids of buttons that may carry a
// file (20000 to 26500 and eight file commands), the file title of the hot
// toolbox button under the cursor when there is one (`hotToolboxFile`
// gives its path, nullopt when the cursor is not over such a button);
// otherwise the part after the first line break of the id's string; empty
// for a separator (0). At most kToolTipMax characters.
std::string ToolTipText(unsigned id, const std::function<std::optional<std::string>()>& hotToolboxFile,
                        const std::function<std::optional<std::string>(unsigned)>& lookup = {});

// Moves a window of that size back onto the screen: while its right edge
// is beyond the screen's, x goes left by the width (not below 0); the same
// for y with the height.
void ClampToScreen(int width, int height, int& x, int& y, const platform::Rect& screen);
void ClampToScreen(int width, int height, int& x, int& y);
