// The splash window: placed, painted and kept open until the application
// closes it.
#include "ui/dialogs/about/splashwindow.h"

#include "platform/draw/buttonstrip.h"
#include "platform/window/window.h"

#include <utility>

namespace {

const platform::DialogTemplate& SplashTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CSplashWindow::kTemplateId);
  return t ? *t : kEmpty;
}

// Every display here has true colour: 24 bits, more than 256 colours.
constexpr int kDisplayColours = 0;
constexpr int kDisplayBits = 24;

}  // namespace

CSplashWindow::CSplashWindow(platform::MessageLoop& loop, const platform::FrameWindow* owner,
                             platform::Image colourPicture)
    : Dialog(loop, SplashTemplate(), owner), aheadPicture_(std::move(colourPicture)) {}

platform::Image CSplashWindow::DecodePictureAhead() { return platform::DecodePlainButtonStrip(kPicture); }

int CSplashWindow::PictureFor(int colours, int bitsPerPixel) {
  return colours >= 1 && colours <= 16 && bitsPerPixel <= 4 ? kPicture16Colours : kPicture;
}

bool CSplashWindow::Create() {
  ShowModeless(false);
  CaptureMouse();
  return true;
}

void CSplashWindow::OnInitDialog() {
  // The window takes the size of the colour picture; the picture painted is
  // the one for the display (the same one on every display here).
  platform::Image picture =
      aheadPicture_.IsNull() ? platform::DecodeButtonStrip(kPicture) : std::move(aheadPicture_);
  const int width = picture.IsNull() ? ClientWidth() : picture.Width();
  const int height = picture.IsNull() ? ClientHeight() : picture.Height();
  const int shown = PictureFor(kDisplayColours, kDisplayBits);
  picture_ = platform::Bitmap(shown == kPicture ? std::move(picture) : platform::DecodeButtonStrip(shown));
  const platform::Rect screen = platform::ScreenRect();
  SetTopmost(true);
  MoveWindow(screen.left + (screen.Width() - width) / 2, screen.top + (screen.Height() - height) / 2, width, height);
  SetClientOwnerDrawn(true);
}

platform::LResult CSplashWindow::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmDrawItem && static_cast<int>(wParam) == platform::kDialogClientItem) {
    auto& item = *reinterpret_cast<platform::DrawItem*>(lParam);
    if (!item.dc || picture_.IsNull()) return 1;
    platform::MemoryDC memory(item.dc);
    memory.SelectBitmap(&picture_);
    item.dc->BitBlt(0, 0, picture_.Width(), picture_.Height(), &memory, 0, 0, platform::kSrcCopy);
    memory.SelectBitmap(nullptr);
    return 1;
  }
  // OK, Cancel and clicks do not close it.
  if (message == platform::kWmCommand) return 0;
  return Dialog::WindowProc(message, wParam, lParam);
}
