// The splash window's life at start-up.
#include <memory>
#include <utility>

#include "app/halvapp.h"
#include "app/splash.h"
#include "platform/window/application.h"
#include "ui/dialogs/about/splashwindow.h"

namespace {

// Holds the one start-up splash window and its pre-decoded picture in function-local statics,
// created on first use. Preparing fills the picture, showing moves it into a new window unless one
// exists, and closing undoes both.
std::unique_ptr<CSplashWindow>& SplashSlot() {
  static std::unique_ptr<CSplashWindow> splash;
  return splash;
}

// The picture decoded ahead, until a splash window takes it.
platform::Image& AheadPicture() {
  static platform::Image picture;
  return picture;
}

}  // namespace

void PrepareStartupSplash() { AheadPicture() = CSplashWindow::DecodePictureAhead(); }

void ShowStartupSplash(CHALVApp& app) {
  if (!platform::HaveWindowSystem() || SplashSlot()) return;
  SplashSlot() = std::make_unique<CSplashWindow>(app.m_messageLoop, nullptr, std::move(AheadPicture()));
  app.m_startup.splashWindow = SplashSlot().get();
  SplashSlot()->Create();
}

void CloseStartupSplash(CHALVApp& app) {
  // The application's raw pointer is cleared before the window it points to is destroyed.
  app.m_startup.splashWindow = nullptr;
  SplashSlot().reset();
  AheadPicture() = platform::Image();
}
