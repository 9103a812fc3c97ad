#include "frame/childframe.h"

#include <array>

#include "core/inifile.h"
#include "frame/longrun.h"
#include "platform/system/stringtable.h"

CHALVFrame::CHALVFrame(platform::MessageLoop& loop) : MessageTarget(loop) {}

CHALVFrame::~CHALVFrame() { Destroy(); }

void CHALVFrame::Create(platform::FrameWindow& frame, std::string_view title) {
  Destroy();
  frame_ = &frame;
  child_ = &frame.CreateChild(Handle(), title);
  horizontalRuler_ = std::make_unique<CRulerBar>(kHorizontalRulerId, false);
  verticalRuler_ = std::make_unique<CRulerBar>(kVerticalRulerId, true);
  // The horizontal ruler runs over the corner: its origin button sits there.
  child_->AttachBar(*horizontalRuler_, platform::ChildFrameWindow::kEdgeTop);
  child_->AttachBar(*verticalRuler_, platform::ChildFrameWindow::kEdgeLeft);
  horizontalRuler_->Show(false);
  verticalRuler_->Show(false);
}

void CHALVFrame::Destroy() {
  // The rulers go first: the child window would take their widgets with it.
  horizontalRuler_.reset();
  verticalRuler_.reset();
  if (frame_ && child_) frame_->DestroyChild(*child_);
  child_ = nullptr;
  frame_ = nullptr;
}

platform::LResult CHALVFrame::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) {
  switch (message) {
    case platform::kWmMove:
      if (m_onMoved) m_onMoved();
      return 0;
    case platform::kWmDestroy:
      // The main frame's window goes, and the child with it: let go of both
      // now (the frame object itself may live on until the drawing closes).
      Destroy();
      return 0;
    case platform::kWmClose:
      // A render pumping the loop stops first; the close comes again then.
      if (HoldCloseForLongRun([loop = Loop(), handle = Handle()] {
            if (loop) loop->PostMessage(handle, platform::kWmClose, 0, 0);
          }))
        return 0;
      if (!m_canClose || m_canClose()) Destroy();
      return 0;
    case platform::kWmCommand: {
      const std::uint16_t id = platform::CommandIdOf(wParam);
      platform::ControlBarWindow* ruler = id == kHorizontalRulerId ? horizontalRuler_.get()
                                          : id == kVerticalRulerId ? verticalRuler_.get()
                                                                   : nullptr;
      if (ruler) ruler->Show(!ruler->IsVisible());
      return 0;
    }
    default:
      return 0;
  }
}

namespace {

constexpr std::array<unsigned, 8> kFileCommands{10043, 10471, 10209, 10332, 10359, 10340, 10066, 10354};

// The ids of the custom toolboxes' file tools.
constexpr unsigned kUserToolTipFirst = 20000;
constexpr unsigned kUserToolTipLast = 22999;

bool MayCarryFile(unsigned id) {
  if (id >= 20000 && id <= 26500) return true;
  for (unsigned c : kFileCommands)
    if (c == id) return true;
  return false;
}

// Cuts to at most `max` bytes without splitting a UTF-8 character.
void CutText(std::string& text, std::size_t max) {
  if (text.size() <= max) return;
  std::size_t end = max;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  text.resize(end);
}

}  // namespace

std::string ToolTipText(unsigned id, const std::function<std::optional<std::string>()>& hotToolboxFile,
                        const std::function<std::optional<std::string>(unsigned)>& lookup) {
  std::string tip;
  std::optional<std::string> file;
  if (MayCarryFile(id) && hotToolboxFile) file = hotToolboxFile();
  if (file && id >= kUserToolTipFirst && id <= kUserToolTipLast) {
    // A custom toolbox's file tool shows where its file lies (a loaded
    // toolbox may name any file): the whole path, its end kept when long.
    tip = *file;
    if (tip.size() > kToolTipMax) {
      std::size_t from = tip.size() - (kToolTipMax - 3);
      while (from < tip.size() && (static_cast<unsigned char>(tip[from]) & 0xC0) == 0x80) ++from;
      tip = "..." + tip.substr(from);
    }
  } else if (file) {
    tip = *file;
    StripDirAndExtension(tip);
  } else if (id != 0) {
    std::string text;
    if (lookup) text = lookup(id).value_or(std::string());
    else platform::LoadResString(id, text);
    // An entry without a tip part is the command's name alone: it is the
    // tip (a button without one shows nothing to tell it by).
    const std::size_t newline = text.find('\n');
    tip = newline == std::string::npos ? text : text.substr(newline + 1);
  }
  CutText(tip, kToolTipMax);
  return tip;
}

void ClampToScreen(int width, int height, int& x, int& y, const platform::Rect& screen) {
  // A window without width or height would never move: nothing to do.
  if (width > 0)
    while (screen.right < x + width && x > 0) x -= width;
  if (x < 0) x = 0;
  if (height > 0)
    while (screen.bottom < y + height && y > 0) y -= height;
  if (y < 0) y = 0;
}

void ClampToScreen(int width, int height, int& x, int& y) {
  ClampToScreen(width, height, x, y, platform::ScreenRect());
}
