// The Snap Grid command.

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "view/pick/snapgrid.h"

namespace {
// Flips the snap grid flag inside a started command; without an app, or when the start returns 0,
// the flag stays as it was.
constexpr std::uint16_t kCmdSnapGrid = 10212;
}  // namespace

void CHALVDoc::OnSnapGrid() {
  CHALVApp* app = HalvApp();
  if (!app || app->StartCommand(this, kCmdSnapGrid, kStartForce) == 0) return;
  m_bShowSnapGrid = !m_bShowSnapGrid;
  PointRecord none{};
  SnapToGrid(nullptr, none);
  ExecuteCommand(kCmdSnapGrid, kFinishImmediate, 0, nullptr);
}
