// The splash window's life at start-up.
#include <memory>

#include "app/halvapp.h"
#include "app/splash.h"
#include "platform/window/application.h"
#include "ui/dialogs/about/splashwindow.h"

namespace {

std::unique_ptr<CSplashWindow>& SplashSlot() {
  static std::unique_ptr<CSplashWindow> splash;
  return splash;
}

}  // namespace

void ShowStartupSplash(CHALVApp& app) {
  if (!platform::HaveWindowSystem() || SplashSlot()) return;
  SplashSlot() = std::make_unique<CSplashWindow>(app.m_messageLoop);
  app.m_startup.splashWindow = SplashSlot().get();
  SplashSlot()->Create();
}

void CloseStartupSplash(CHALVApp& app) {
  app.m_startup.splashWindow = nullptr;
  SplashSlot().reset();
}
