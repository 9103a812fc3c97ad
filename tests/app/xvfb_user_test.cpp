// What a user meets in the built program under a real X server, with and
// without a window manager: File Exit and the session's end offer every
// changed drawing for saving in turn (No leaves the file as it was, Cancel
// keeps the program and every drawing, Yes saves); Ctrl+Z right after a
// drawing opened changes nothing; the first click after a command started
// from the menu, by keys or by its typed name is the command's first point;
// the mouse wheel zooms with Ctrl and pans without; a command's option box
// belongs to the main window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "document/halvdoc.h"
#include "frame/statusbar.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;
using xvfbtest::kOpenbox;

constexpr char kExitItem[] = "key:k";
constexpr double kPi = 3.14159265358979323846;

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

// A line drawn through the Draw menu between two points of the main window.
std::vector<std::string> LineSteps(int x0, int y0, int x1, int y1) {
  return {xvfbtest::kDrawMenu, xvfbtest::kLineItem, Click(x0, y0), Click(x1, y1), "key:Return", "wait:1"};
}

std::vector<std::string> ExitSteps() { return {xvfbtest::kFileMenu, kExitItem}; }

// The program's window is gone once it has ended: a later dump sees no title.
bool StillRunning(const DrivenRun& run, const std::string& shot) { return !run.Title(shot).empty(); }

class XvfbUser : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Typed command names live in the file the program finds beside itself.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    ASSERT_TRUE(std::filesystem::exists(names)) << names;
    std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
  }

  std::size_t EntitiesIn(const std::string& path) const { return xvfbtest::ReadSavedDrawing(path).size(); }

  // A drawing of three lines written through the document's own calls, as
  // a command leaves them: made by the last undoable step (undo mark 1).
  std::string WrittenDrawing() {
    CHALVDoc drawn;
    drawn.m_n2DDrawing = 1;
    doctest::AddLine(drawn, -200, -100, 200, -100);
    doctest::AddLine(drawn, 200, -100, 0, 150);
    doctest::AddLine(drawn, 0, 150, -200, -100);
    for (std::int32_t i = 0; i < drawn.GetEntityCount(); ++i) {
      EntityRecord r{};
      drawn.GetEntityRecord(i, r);
      r.undoMark = 1;
      drawn.PutEntityRecord(i, r);
    }
    const std::string path = sandbox_.root.File("written.hv");
    EXPECT_EQ(CompoundDocument(drawn).SaveDocument(path, ContainerSaveOptions{}), 1);
    return path;
  }
};

// ---- Exit and the end of the session --------------------------------------------------

struct ExitAnswer {
  const char* name;
  const char* key;
  const char* windowManager;
  std::size_t onDisk;  // lines in the drawing's file afterwards
  bool running;        // the program goes on
};

TEST_F(XvfbUser, ExitAsksAboutTheChangedDrawingAndActsOnTheAnswer) {
  const ExitAnswer answers[] = {
      {"No", "key:n", kNoWindowManager, 1, false},
      {"Cancel", "key:Escape", kOpenbox, 1, true},
      {"Yes", "key:y", kNoWindowManager, 2, false},
  };
  for (const ExitAnswer& a : answers) {
    SCOPED_TRACE(a.name);
    if (std::string(a.windowManager) == kOpenbox && !HasOpenbox()) continue;
    const std::string plan = sandbox_.root.File(std::string("plan-") + a.name + ".hv");
    const std::string kept = sandbox_.root.File(std::string("kept-") + a.name + ".hv");
    std::vector<std::string> steps{"focus"};
    Append(steps, LineSteps(300, 300, 500, 400));
    Append(steps, xvfbtest::SaveAsSteps(plan));
    Append(steps, LineSteps(300, 450, 500, 550));
    Append(steps, ExitSteps());
    Append(steps, {a.key, "wait:1", "shot:after"});
    // A program that stayed still holds the change: it saves it elsewhere.
    if (a.running) Append(steps, xvfbtest::SaveAsSteps(kept));
    const DrivenRun run = Drive(a.windowManager, steps);
    EXPECT_EQ(EntitiesIn(plan), a.onDisk);
    EXPECT_EQ(StillRunning(run, "after"), a.running);
    if (a.running) {
      EXPECT_EQ(EntitiesIn(kept), 2u) << "the change is still in the drawing";
    }
  }
}

// Three changed drawings, the second never named: each is asked about in
// the order they were opened; Cancel at the third keeps all three open with
// the first saved; a second Exit asks only about the two still changed.
TEST_F(XvfbUser, ExitAsksAboutEveryChangedDrawingInTurn) {
  const std::string first = sandbox_.root.File("first.hv");
  const std::string third = sandbox_.root.File("third.hv");
  std::vector<std::string> steps{"focus"};
  Append(steps, LineSteps(300, 300, 500, 400));
  Append(steps, xvfbtest::SaveAsSteps(first));
  Append(steps, LineSteps(300, 450, 500, 550));
  Append(steps, {"key:ctrl+n", "wait:1"});
  Append(steps, LineSteps(320, 300, 520, 400));
  Append(steps, {"key:ctrl+n", "wait:1"});
  Append(steps, LineSteps(340, 300, 540, 400));
  Append(steps, xvfbtest::SaveAsSteps(third));
  Append(steps, LineSteps(340, 450, 540, 550));
  Append(steps, ExitSteps());
  Append(steps, {"key:y", "wait:1", "key:n", "wait:1", "key:Escape", "wait:1", "shot:cancelled"});
  Append(steps, ExitSteps());
  Append(steps, {"key:n", "wait:1", "key:y", "wait:1", "shot:ended"});
  const DrivenRun run = Drive(kNoWindowManager, steps);
  EXPECT_TRUE(StillRunning(run, "cancelled"));
  EXPECT_FALSE(StillRunning(run, "ended"));
  EXPECT_EQ(EntitiesIn(first), 2u) << "Yes to the first saved it, and the second Exit did not ask again";
  EXPECT_EQ(EntitiesIn(third), 2u) << "kept by the Cancel, saved by the second Exit's Yes";
}

// The desktop's request to end (SIGTERM) asks as Exit does.
TEST_F(XvfbUser, TheSessionsEndOffersTheChangedDrawingForSaving) {
  for (const char* answer : {"key:Escape", "key:y"}) {
    SCOPED_TRACE(answer);
    const std::string plan = sandbox_.root.File(std::string("session-") + (answer + 4) + ".hv");
    std::vector<std::string> steps{"focus"};
    Append(steps, LineSteps(300, 300, 500, 400));
    Append(steps, xvfbtest::SaveAsSteps(plan));
    Append(steps, LineSteps(300, 450, 500, 550));
    Append(steps, {"term", answer, "wait:1", "shot:after"});
    const DrivenRun run = Drive(kNoWindowManager, steps);
    const bool cancelled = std::string(answer) == "key:Escape";
    EXPECT_EQ(StillRunning(run, "after"), cancelled);
    EXPECT_EQ(EntitiesIn(plan), cancelled ? 1u : 2u);
  }
}

// ---- Undo right after opening -----------------------------------------------------------

TEST_F(XvfbUser, CtrlZRightAfterOpeningChangesNothing) {
  const std::string written = WrittenDrawing();
  const std::string saved = sandbox_.root.File("undone.hv");
  std::vector<std::string> steps{"focus", "key:ctrl+z", "wait:1", "key:alt+e", "key:Escape"};
  Append(steps, xvfbtest::SaveAsSteps(saved));
  Drive(kNoWindowManager, steps, written);
  EXPECT_EQ(EntitiesIn(saved), 3u) << "the drawing as it was written";

  // One the program saved itself, reopened.
  const std::string resaved = sandbox_.root.File("resaved.hv");
  std::vector<std::string> again{"focus", "key:ctrl+z", "wait:1"};
  Append(again, xvfbtest::SaveAsSteps(resaved));
  Drive(kNoWindowManager, again, saved);
  EXPECT_EQ(EntitiesIn(resaved), 3u);
}

// ---- The first click ----------------------------------------------------------------------

// The entered-point count at the right end of the status bar.
// The point count's pane stands left of the zoom pane at the prompt bar's
// right end; the margin takes in the panes' borders.
platform::Image CountPane(const platform::Image& shot) {
  constexpr int kMargin = 20, kHeight = 24;
  constexpr int kWidth = kPointCountPaneWidth + kMargin;
  return shot.Copy(shot.Width() - kZoomPaneWidth - kWidth, shot.Height() - kHeight, kWidth, kHeight);
}

bool SamePixels(const platform::Image& a, const platform::Image& b) {
  if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
  return true;
}

struct StartRoad {
  const char* name;
  std::vector<std::string> (*steps)(const std::string& typedName, const std::vector<std::string>& menuKeys);
};

// A command with an option box, by its typed name and by its menu's keys
// (none: its menu item has no letter of its own).
struct BoxCommand {
  const char* typedName;
  std::vector<std::string> menuKeys;  // opens its menu and chooses it
};

TEST_F(XvfbUser, TheFirstClickAfterAStartIsTheFirstPoint) {
  // The pointer rests over the drawing while the menu or the command line
  // closes, as a hand leaves it.
  const StartRoad roads[] = {
      {"typed", [](const std::string& name, const std::vector<std::string>&) {
         return std::vector<std::string>{"move:400,300", "key:space", "wait:1", "type:" + name, "key:Return"};
       }},
      {"menu keys", [](const std::string&, const std::vector<std::string>& keys) {
         std::vector<std::string> s{"move:400,300"};
         s.insert(s.end(), keys.begin(), keys.end());
         return s;
       }},
  };
  const std::vector<BoxCommand> commands = {
      {"Line", {"key:alt+r", "key:l"}},
      {"CircleCenterOutside", {"key:alt+r", "key:o"}},
      {"PolygonEdge", {"key:alt+r", "key:w"}},
      {"BezierCurve", {"key:alt+r", "key:b"}},
      {"Arc", {}},
      {"QuarterCircle", {}},
      {"2DBox", {}},
  };
  for (const char* wm : {kNoWindowManager, kOpenbox}) {
    if (std::string(wm) == kOpenbox && !HasOpenbox()) continue;
    for (const StartRoad& road : roads) {
      std::vector<std::string> steps{"focus", "move:400,300", "wait:1", "shot:idle"};
      const bool typed = std::string(road.name) == "typed";
      for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!typed && commands[i].menuKeys.empty()) continue;  // no letter in its menu
        Append(steps, road.steps(commands[i].typedName, commands[i].menuKeys));
        Append(steps, {"wait:1", Click(400, 300), "move:480,320", "wait:1", "shot:c" + std::to_string(i),
                       "key:Escape", "key:Escape", "wait:1"});
      }
      const DrivenRun run = Drive(wm, steps);
      const platform::Image idle = CountPane(run.Shot("idle"));
      for (std::size_t i = 0; i < commands.size(); ++i) {
        if (!typed && commands[i].menuKeys.empty()) continue;
        SCOPED_TRACE(std::string(wm) + ", " + road.name + ", " + commands[i].typedName);
        const platform::Image shot = run.Shot("c" + std::to_string(i));
        ASSERT_FALSE(shot.IsNull());
        EXPECT_FALSE(SamePixels(CountPane(shot), idle)) << "the count still reads 0 after the first click";
      }
    }
  }
}

// ---- The wheel --------------------------------------------------------------------------

// The columns and rows of the view area that hold ink.
platform::IntRect InkBox(const platform::Image& shot) {
  const platform::IntRect area = testsupport::ViewArea(shot, 300);
  platform::IntRect box{area.right, area.bottom, area.left, area.top};
  for (int y = area.top; y < area.bottom; ++y)
    for (int x = area.left; x < area.right; ++x) {
      const std::uint32_t p = shot.Pixel(x, y) & 0xFFFFFFu;
      if (((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80) {
        box.left = std::min(box.left, x);
        box.top = std::min(box.top, y);
        box.right = std::max(box.right, x + 1);
        box.bottom = std::max(box.bottom, y + 1);
      }
    }
  return box;
}

TEST_F(XvfbUser, TheWheelZoomsWithCtrlAndPansWithout) {
  const std::string written = WrittenDrawing();
  const std::vector<std::string> steps{"focus",        "move:1000,900", "wait:1",         "shot:before",
                                       "hold:ctrl",    "wheel:440,380,2", "release:ctrl", "move:1000,900",
                                       "wait:1",       "shot:out",       "wheel:440,380,3", "move:1000,900",
                                       "wait:1",       "shot:panned"};
  for (const char* wm : {kNoWindowManager, kOpenbox}) {
    if (std::string(wm) == kOpenbox && !HasOpenbox()) continue;
    SCOPED_TRACE(wm);
    const DrivenRun run = Drive(wm, steps, written);
    const platform::IntRect before = InkBox(run.Shot("before"));
    const platform::IntRect out = InkBox(run.Shot("out"));
    const platform::IntRect panned = InkBox(run.Shot("panned"));
    ASSERT_GT(before.Width(), 0) << "the drawing shows";
    EXPECT_LT(out.Width(), before.Width()) << "Ctrl and the wheel towards the user zoom out";
    EXPECT_LT(out.Height(), before.Height());
    EXPECT_EQ(panned.Width(), out.Width()) << "the wheel alone keeps the scale";
    EXPECT_NE(panned.top, out.top) << "the wheel alone moves the drawing up or down";
  }
}

// ---- Rotate ---------------------------------------------------------------------------------

double Direction(const xvfbtest::SavedEntity& line) {
  return std::atan2(line.points[1].y - line.points[0].y, line.points[1].x - line.points[0].x) * 180.0 / kPi;
}

// Modify > Rotate with an angle typed into its box, a click for the pivot
// and Enter (the box's Drag Mode is on: clicks alone never finish) turns the
// selected line by that angle.
TEST_F(XvfbUser, RotateTurnsTheSelectionByTheTypedAngle) {
  std::vector<std::string> steps{"focus"};
  Append(steps, LineSteps(300, 300, 500, 400));
  // Pick the line, start Rotate, type the angle into the box's field (the
  // floating box opens at the top left corner).
  Append(steps, {"key:Escape", Click(400, 350), "wait:1", "key:alt+z", "key:o", "wait:1", Click(183, 130),
                 "key:ctrl+a", "type:30", "wait:1", Click(400, 350), "wait:1", "key:Return", "wait:1"});
  auto [run, entities] = RunAndRead(steps);
  ASSERT_EQ(entities.size(), 1u);
  ASSERT_EQ(entities[0].points.size(), 2u);
  const double turned = Direction(entities[0]) - std::atan2(-100.0, 200.0) * 180.0 / kPi;
  EXPECT_NEAR(std::fabs(turned), 30.0, 0.5);
}

// ---- The snap grid ---------------------------------------------------------------------------

// With the grid finer than a pixel the pointer never needs to move onto it:
// a move after a click is the next point all the same.
TEST_F(XvfbUser, WithTheSnapGridOnEveryClickTakesItsOwnPoint) {
  std::vector<std::string> steps{"focus", "hold:ctrl", "wheel:640,500,12", "release:ctrl", "wait:1",
                                 "key:space", "wait:1", "type:SnapGrid", "key:Return", "wait:1"};
  Append(steps, LineSteps(300, 300, 500, 420));
  auto [run, entities] = RunAndRead(steps);
  ASSERT_EQ(entities.size(), 1u);
  ASSERT_EQ(entities[0].points.size(), 2u);
  const PointRecord& a = entities[0].points[0];
  const PointRecord& b = entities[0].points[1];
  EXPECT_GT(std::hypot(b.x - a.x, b.y - a.y), 0.0) << "the second click entered the first point again";
}

// ---- Option boxes -------------------------------------------------------------------------

TEST_F(XvfbUser, AnOptionBoxBelongsToTheMainWindow) {
  if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
  const DrivenRun run = Drive(kOpenbox, {"focus", "key:alt+r", "key:o", "wait:1", "owners:circle", "key:Escape",
                                         "key:Escape", "key:alt+z", "key:z", "wait:1", "owners:fillet"});
  EXPECT_EQ(run.Value("circle"), " main");
  EXPECT_EQ(run.Value("fillet"), " main");
}

}  // namespace
