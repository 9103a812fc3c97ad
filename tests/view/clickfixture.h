#pragma once
// A drawing whose views take clicks: input active, views initialised, the
// frame's command handlers in place, message boxes recorded, and helpers
// that press and release the left button over a world point.

#include <cstdint>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "frame/doccommands.h"
#include "platform/window/application.h"
#include "platform/window/messages.h"
#include "support/recordingmessagebox.h"
#include "view/viewcommands.h"
#include "viewcmd_fixture.h"

namespace clicktest {

using viewcmdtest::P;

class ClickDrawing {
 public:
  explicit ClickDrawing(bool twoD = true, int views = 1) : d(twoD, views) {
    for (auto& v : d.owned) v->viewInitialised = 1;
    ShowFeedback();
    d.doc.m_bShowSnapGrid = false;
    d.app.frame.m_pointConstraints.releaseAngleOnSet = false;
    d.app.frame.m_pointConstraints.releaseDistanceOnSet = false;
  }

  CHALVView& view(int i = 0) { return d.view(i); }
  CHALVDoc& doc() { return d.doc; }
  CMainFrame& frame() { return d.app.frame; }
  CHALVApp& app() { return d.app.app; }

  // The command becomes the running one as a menu start would make it; the
  // cursor is over the view, which shows the feedback.
  void Start(std::uint16_t id) {
    app().StartCommand(&d.doc, id, kStartEndRunning);
    ShowFeedback();
  }
  void ShowFeedback() {
    for (auto& v : d.owned) v->cursorFeedback = 1;
  }

  // Where a world point lies in the window (device pixels).
  platform::IntPoint ClientOf(const PointRecord& world, int i = 0) {
    platform::IntPoint at;
    view(i).WorldToClient(world, at);
    const platform::IntRect logical = view(i).LogicalClientRect();
    return platform::IntPoint{at.x - logical.left, at.y - logical.top};
  }
  // The cursor at the point (every view), then a press there.
  void Press(const PointRecord& world, std::uintptr_t keys = platform::kMkLButton, int i = 0) {
    for (auto& v : d.owned) v->cursorPoint = world;
    view(i).OnLButtonDown(keys, ClientOf(world, i));
  }
  // A release after a press that went into the command running now.
  void Release(const PointRecord& world, std::uintptr_t keys = 0, int i = 0) {
    view(i).pressCommand = doc().m_wRunningCommand;
    view(i).OnLButtonUp(keys, ClientOf(world, i));
  }
  void Click(const PointRecord& world, int i = 0) {
    Press(world, platform::kMkLButton, i);
    view(i).OnLButtonUp(0, ClientOf(world, i));
  }

  std::vector<PointRecord> Entered() {
    std::vector<PointRecord> points;
    std::int32_t count = 0;
    d.doc.CopyCommandPointsToList(points, count);
    points.resize(static_cast<std::size_t>(count < 0 ? 0 : count));
    return points;
  }
  // The commands posted to the main frame since the last call.
  std::vector<std::uint16_t> PostedCommands() {
    std::vector<std::uint16_t> ids;
    platform::Message m;
    while (app().m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand))
      ids.push_back(platform::CommandIdOf(m.wParam));
    return ids;
  }

  platform::ApplicationActiveOverride active{true};
  viewcmdtest::Drawing d;
  ViewCommandHandler viewCommands{d.app.frame};
  DrawingCommandMapHandler map{d.app.frame};
  testsupport::RecordingMessageBox boxes;
};

}  // namespace clicktest
