#include "frame/statusbar.h"

CHVStatusBar::CHVStatusBar(int id, std::vector<int> paneWidths) : StatusBarWindow(id, std::move(paneWidths)) {}

void CHVStatusBar::SetContextMenu(std::function<std::int32_t()> modalFlag, BarsMenuBuilder build,
                                  platform::MessageLoop* loop, platform::WindowHandle owner) {
  SetRightClickHandler([this, modalFlag = std::move(modalFlag), build = std::move(build), loop, owner](int x, int y) {
    ShowBarsContextMenu(modalFlag ? modalFlag() : 0, build, ClientToScreen(x, y), loop, owner);
  });
}
