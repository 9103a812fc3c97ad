// Mouse moves over a view: the cursor point, the grid jump, the typed
// coordinates that enter a point, the Shift and Ctrl cursor steps, Sketch,
// and the Set View and Walk-Through drags with their turn rates.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/commandids.h"
#include "document/doctypes.h"
#include "frame/bars/coordbar.h"
#include "platform/window/application.h"
#include "platform/window/messages.h"
#include "support/recordingmessagebox.h"
#include "view/coorddisplay.h"
#include "view/pick/snapgrid.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

constexpr std::uint16_t kLine = 10025;
constexpr double kDegree = 3.1415926535898 / 180.0;
constexpr int kSide = 400;  // client width and height of the views
const platform::IntPoint kCentre{kSide / 2, kSide / 2};

// A coordinate bar whose locked absolute fields hold typed world values.
class TypedBar : public CoordinateBarAccess {
 public:
  explicit TypedBar(CHALVView& view) : view_(view) {}
  bool HasWindow() const override { return true; }
  bool IsVisible() const override { return true; }
  void SetFieldText(int field, const std::string&) override {
    ++writes;
    fields.push_back(field);
  }
  int FocusedField() const override { return -1; }
  void SelectFieldText(int) override {}
  void ApplyLockedFields(double& x, double& y, double& z) override {
    if (view_.coordLocks[CHALVView::kLockX]) x = typed[0];
    if (view_.coordLocks[CHALVView::kLockY]) y = typed[1];
    if (view_.coordLocks[CHALVView::kLockZ]) z = typed[2];
  }
  double typed[3] = {0.0, 0.0, 0.0};
  int writes = 0;
  std::vector<int> fields;  // written, in order

 private:
  CHALVView& view_;
};

class MouseMoveTest : public ::testing::Test {
 protected:
  explicit MouseMoveTest(bool twoD = true) : d(twoD, 1, kSide, kSide), bar(d.view()) {
    d.view().coordinateBar = &bar;
    CHALVView::skipNextDragStep = 0;
  }
  ~MouseMoveTest() override { CHALVView::skipNextDragStep = 0; }

  CHALVView& view() { return d.view(); }
  void Start(std::uint16_t command) { ASSERT_EQ(d.app.app.StartCommand(&d.doc, command, kStartEndRunning), 1); }
  void Move(platform::IntPoint client, std::uintptr_t keys = 0) { view().OnMouseMove(keys, client); }
  PointRecord WorldAt(platform::IntPoint client) {
    PointRecord w;
    view().ClientToWorldOnPlane(client, w);
    return w;
  }
  // The commands posted to the view since the last call.
  std::vector<std::uint16_t> TakePostedToView() {
    std::vector<std::uint16_t> ids;
    platform::Message m;
    for (int guard = 0; guard < 100 && d.app.app.m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      if (m.target == view().ViewHandle() && m.message == platform::kWmCommand)
        ids.push_back(platform::CommandIdOf(m.wParam));
    return ids;
  }

  platform::ApplicationActiveOverride active{true};
  Drawing d;
  TypedBar bar;
};

class MouseMove3DTest : public MouseMoveTest {
 protected:
  MouseMove3DTest() : MouseMoveTest(false) {}
};

TEST_F(MouseMoveTest, AMoveSetsTheCursorPointOnceForEachPixel) {
  Start(kLine);
  const platform::IntPoint at{230, 170};
  Move(at);
  const PointRecord w = WorldAt(at);
  EXPECT_EQ(view().cursorPoint.x, w.x);
  EXPECT_EQ(view().cursorPoint.y, w.y);
  EXPECT_EQ(view().lastMovePos, at);
  const int writes = bar.writes;

  // A second move to the same pixel does nothing at all.
  view().cursorPoint = P(-1, -1);
  Move(at);
  EXPECT_EQ(view().cursorPoint.x, -1.0);
  EXPECT_EQ(bar.writes, writes);
  Move({231, 170});
  EXPECT_NE(view().cursorPoint.x, -1.0);
  EXPECT_GT(bar.writes, writes);
}

TEST_F(MouseMoveTest, AMoveWhileTheProgramIsNotActiveOnlyForgetsThePixel) {
  Start(kLine);
  Move({230, 170});
  const PointRecord before = view().cursorPoint;
  {
    platform::ApplicationActiveOverride inactive(false);
    Move({250, 150});
  }
  EXPECT_EQ(view().lastMovePos, (platform::IntPoint{-1000, -1000}));
  EXPECT_EQ(view().cursorPoint.x, before.x);
  // The same pixel counts again once the program is active.
  Move({230, 170});
  EXPECT_EQ(view().lastMovePos, (platform::IntPoint{230, 170}));
}

TEST_F(MouseMoveTest, GridSnapJumpsTheCursorToTheGridPoint) {
  Start(kLine);
  d.doc.m_bShowSnapGrid = true;
  d.doc.m_dSnapGridSize = 10.0;
  d.doc.m_dSnapGridSpacing = 10.0;
  PointRecord none{};
  SnapToGrid(nullptr, none);  // no residual from earlier moves
  const platform::IntPoint at{kCentre.x + 37, kCentre.y - 22};
  const PointRecord w = WorldAt(at);
  ASSERT_NEAR(w.x, 37.0, 1e-9);
  ASSERT_NEAR(w.y, 22.0, 1e-9);
  Move(at);
  EXPECT_EQ(view().cursorPoint.x, 40.0);
  EXPECT_EQ(view().cursorPoint.y, 20.0);
  EXPECT_GT(bar.writes, 0) << "moving the cursor onto the grid point shows its coordinates";
  EXPECT_EQ(d.doc.m_input.clickedView, &view());

  // A move onto a grid point goes on as usual.
  Move({kCentre.x + 40, kCentre.y - 20});
  EXPECT_EQ(view().cursorPoint.x, 40.0);
  EXPECT_GT(bar.writes, 0);

  // While a tool dialog is open the move stops after the clicked view.
  const int writes = bar.writes;
  d.app.frame.m_nDialogOpen = 1;
  Move({kCentre.x + 11, kCentre.y - 19});
  EXPECT_EQ(bar.writes, writes);
  d.app.frame.m_nDialogOpen = 0;
}

TEST_F(MouseMoveTest, TypedCoordinatesThatFixThePointEnterIt) {
  struct Case {
    const char* what;
    std::vector<int> locks;
    bool enters;
  };
  const Case cases[] = {
      {"X and Y", {CHALVView::kLockX, CHALVView::kLockY}, true},
      {"DX and Y", {CHALVView::kLockDX, CHALVView::kLockY}, true},
      {"distance and angle", {CHALVView::kLockDistance, CHALVView::kLockAngle}, true},
      {"Y and angle", {CHALVView::kLockY, CHALVView::kLockAngle}, false},
      {"X alone", {CHALVView::kLockX}, false},
  };
  bar.typed[0] = 15.0;
  bar.typed[1] = -5.0;
  int pixel = 0;
  for (const Case& c : cases) {
    Start(kLine);
    d.doc.AddCommandPoint(P(0, 0));
    for (std::int32_t& lock : view().coordLocks) lock = 0;
    for (int lock : c.locks) view().coordLocks[lock] = 1;
    Move({100 + ++pixel, 100});
    if (c.enters) {
      ASSERT_EQ(d.doc.m_nEnteredPoints, 2) << c.what;
      for (std::int32_t lock : view().coordLocks) EXPECT_EQ(lock, 0) << c.what;
    } else {
      EXPECT_EQ(d.doc.m_nEnteredPoints, 1) << c.what;
      for (int lock : c.locks) EXPECT_EQ(view().coordLocks[lock], 1) << c.what;
    }
    if (c.locks == std::vector<int>{CHALVView::kLockX, CHALVView::kLockY}) {
      PointRecord last;
      d.doc.GetLastCommandPoint(last);
      EXPECT_EQ(last.x, 15.0);
      EXPECT_EQ(last.y, -5.0);
    }
  }
  // With X typed alone the cursor keeps to it and nothing is entered.
  EXPECT_EQ(view().cursorPoint.x, 15.0);
}

TEST_F(MouseMove3DTest, TypedXAndYLeaveAThreeDPointOpenUntilZIsTyped) {
  Start(kLine);
  d.doc.AddCommandPoint(P(0, 0));
  view().coordLocks[CHALVView::kLockX] = 1;
  view().coordLocks[CHALVView::kLockY] = 1;
  Move({120, 130});
  EXPECT_EQ(d.doc.m_nEnteredPoints, 1);
  view().coordLocks[CHALVView::kLockDZ] = 1;
  Move({121, 130});
  EXPECT_EQ(d.doc.m_nEnteredPoints, 2);
}

TEST_F(MouseMoveTest, ShiftAndCtrlMovesPostCursorStepsOfTheMouseDistance) {
  struct Case {
    platform::IntPoint offset;  // from the cursor's pixel
    std::uintptr_t keys;
    std::uint16_t posted;
    double step;
  };
  const Case cases[] = {
      {{30, 15}, platform::kMkShift, 10399, 30.0},
      {{-12, 40}, platform::kMkShift, 10400, 12.0},
      {{25, -8}, platform::kMkControl, 10397, 8.0},
      {{25, 9}, platform::kMkControl, 10398, 9.0},
      {{25, 9}, platform::kMkControl | platform::kMkShift, 0, 0.0},  // depth steps are for 3-D only
  };
  for (const Case& c : cases) {
    Start(kLine);
    view().cursorPoint = P(0, 0);
    d.app.app.mouseStep = 0.0;
    Move({kCentre.x + c.offset.x, kCentre.y + c.offset.y}, c.keys);
    const std::vector<std::uint16_t> posted = TakePostedToView();
    if (c.posted == 0) {
      EXPECT_TRUE(posted.empty());
    } else {
      EXPECT_EQ(posted, std::vector<std::uint16_t>{c.posted});
    }
    EXPECT_NEAR(d.app.app.mouseStep, c.step, 1e-9) << c.posted;
    EXPECT_EQ(view().cursorPoint.x, 0.0) << "a step move leaves the cursor to the step command";
  }
  // On the cursor's own pixel nothing is posted.
  Move(kCentre, platform::kMkShift);
  EXPECT_TRUE(TakePostedToView().empty());
}

TEST_F(MouseMove3DTest, CtrlShiftMovesPostADepthStep) {
  Start(kLine);
  PointRecord c;
  view().WorldToView(view().cursorPoint, c);
  const platform::IntPoint cursorPixel{ClientTruncate(c.x), ClientTruncate(c.y)};
  const std::uintptr_t both = platform::kMkControl | platform::kMkShift;
  const platform::IntPoint below{cursorPixel.x, cursorPixel.y + 10};
  Move(below, both);
  EXPECT_EQ(TakePostedToView(), std::vector<std::uint16_t>{10215});
  const double step = d.app.app.mouseStep;
  EXPECT_LT(step, 0.0) << "a move down steps backwards";
  Move({cursorPixel.x, cursorPixel.y - 10}, both);
  EXPECT_EQ(TakePostedToView(), std::vector<std::uint16_t>{10215});
  EXPECT_GT(d.app.app.mouseStep, 0.0);

  // The depth-step switch makes the same move twenty times as long.
  d.app.app.m_bDepthStepTimes20 = true;
  Move(below, both);
  EXPECT_EQ(TakePostedToView(), std::vector<std::uint16_t>{10215});
  EXPECT_NEAR(d.app.app.mouseStep, 20.0 * step, 1e-9 * std::fabs(step));
}

TEST_F(MouseMoveTest, SketchEntersAPointOnEveryMoveAndStartsTheNextPieceWhereOneEnds) {
  Start(kCmdSketch);
  Move({210, 200});
  EXPECT_EQ(d.doc.m_nEnteredPoints, 0) << "before the first click only the cursor moves";
  d.doc.AddCommandPoint(P(10, 0));
  Move({220, 200});
  EXPECT_EQ(d.doc.m_nEnteredPoints, 2);
  EXPECT_EQ(d.doc.m_nLineType, 0) << "the solid line type lasts only for the drawing";

  // Two moves short of the points a piece takes.
  std::vector<PointRecord> points(CHALVDoc::kCommandMaxPoints - 2);
  for (std::size_t i = 0; i < points.size(); ++i) points[i] = P(static_cast<double>(i) * 0.01, 0);
  d.doc.SetCommandPoints(points.data(), static_cast<std::int32_t>(points.size()));
  ASSERT_EQ(d.doc.m_nEnteredPoints, CHALVDoc::kCommandMaxPoints - 2);
  testsupport::RecordingMessageBox boxes;
  Move({230, 200});
  EXPECT_EQ(d.doc.m_nEnteredPoints, CHALVDoc::kCommandMaxPoints - 1);
  // The move that fills the piece runs it; the next piece starts with the
  // point this one ended at.
  const platform::IntPoint end{240, 190};
  Move(end);
  EXPECT_EQ(d.doc.m_wRunningCommand, kCmdSketch);
  ASSERT_EQ(d.doc.m_nEnteredPoints, 1);
  PointRecord first;
  d.doc.GetLastCommandPoint(first);
  const PointRecord w = WorldAt(end);
  EXPECT_EQ(first.x, w.x);
  EXPECT_EQ(first.y, w.y);
}

TEST_F(MouseMoveTest, TheRelativeDisplayFollowsTheCommandsThatDrawABand) {
  // Line draws its band from the first point on; Parallel's band shows
  // before any point; the selection mode draws one only for a box.
  struct Case {
    std::uint16_t command;
    int entered;
    bool relative;
  };
  const Case cases[] = {{kLine, 0, false}, {kLine, 1, true}, {10328, 0, true}, {kCmdSelect3D, 0, false}};
  int pixel = 0;
  for (const Case& c : cases) {
    Start(c.command);
    for (int i = 0; i < c.entered; ++i) d.doc.AddCommandPoint(P(i, 0));
    bar.fields.clear();
    Move({150 + ++pixel, 150});
    const bool relative =
        std::find(bar.fields.begin(), bar.fields.end(), CHVNewCoordBar::kFieldDX) != bar.fields.end();
    EXPECT_EQ(relative, c.relative) << c.command << " with " << c.entered;
    EXPECT_NE(std::find(bar.fields.begin(), bar.fields.end(), CHVNewCoordBar::kFieldX), bar.fields.end());
  }
}

TEST_F(MouseMoveTest, PanDrawsItsBandOnlyBeyondFifteenPixels) {
  Start(kCmdPan);
  d.doc.AddCommandPoint(P(0, 0));
  view().lastClickPos = kCentre;
  Move({kCentre.x + 15, kCentre.y - 15});
  EXPECT_EQ(view().lastClickPos, kCentre);
  Move({kCentre.x + 16, kCentre.y});
  EXPECT_EQ(view().lastClickPos, (platform::IntPoint{kCentre.x + 16, kCentre.y}));
}

TEST_F(MouseMoveTest, TheRotationDialTurnsOneStepPerMoveAndWrapsAtFullTurns) {
  Start(kCmdRotateAboutZ);
  d.doc.AddCommandPoint(P(0, 0));
  CHALVApp& a = d.app.app;
  a.m_dRotationAngle = 15.0;
  a.m_cmdOptions.rotateAngle = 90.0f;
  view().lastClickPos = kCentre;
  struct Case {
    platform::IntPoint offset;
    float before;
    float after;
  };
  const Case cases[] = {
      {{5, 5}, 90.0f, 90.0f},     // not beyond 5 pixels
      {{6, 0}, 90.0f, 75.0f},     // right: one step back
      {{0, -8}, 90.0f, 105.0f},   // up: one step on
      {{-3, 9}, 90.0f, 75.0f},    // dx + dy > 0
      {{-9, 3}, 355.0f, 10.0f},   // past a full turn
      {{9, 0}, -355.0f, -10.0f},  // past a full turn backwards
  };
  int n = 0;
  for (const Case& c : cases) {
    a.m_cmdOptions.rotateAngle = c.before;
    view().lastMovePos = {-1000, -1000 + ++n};  // a fresh pixel every time
    Move({kCentre.x + c.offset.x, kCentre.y + c.offset.y});
    EXPECT_FLOAT_EQ(a.m_cmdOptions.rotateAngle, c.after) << c.offset.x << "," << c.offset.y;
    EXPECT_EQ(view().lastClickPos, kCentre) << "the pointer stays where the drag began";
  }
}

// ---- View drags ----------------------------------------------------------------------

class ViewDragTest : public MouseMove3DTest {
 protected:
  // A Set View or Walk-Through drag that began at the centre.
  void BeginDrag(std::uint16_t command) {
    Start(command);
    d.doc.AddCommandPoint(P(0, 0));
    d.doc.AddCommandPoint(P(100, 50));
    view().lastClickPos = kCentre;
    view().lastMovePos = kCentre;
  }
  double YAngle() { return view().currentView.viewYAngle; }
  double ViewerDistance() {
    const double* e = view().currentView.viewPRP;
    return std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
  }
};

TEST_F(ViewDragTest, SetViewTurnsOnlyBeyondTenPixelsAndRecentresAtTheEdge) {
  BeginDrag(kCmdSetView);
  const double start = YAngle();
  Move({kCentre.x + 9, kCentre.y});
  EXPECT_EQ(YAngle(), start) << "9 pixels: nothing";
  EXPECT_EQ(view().lastClickPos, kCentre);

  Move({kCentre.x + 11, kCentre.y});
  // 400 pixels make 4 units of 90: a pixel turns a quarter of a degree.
  EXPECT_NEAR(YAngle(), start - 11 * kDegree / 4, 1e-12);
  EXPECT_EQ(view().lastClickPos, (platform::IntPoint{kCentre.x + 11, kCentre.y}));

  // Near the right edge the pointer goes back to the middle and the step its
  // move causes is skipped.
  const double beforeEdge = YAngle();
  Move({kSide - 5, kCentre.y});
  EXPECT_NEAR(YAngle(), beforeEdge - (kSide - 5 - kCentre.x - 11) * kDegree / 4, 1e-12);
  EXPECT_EQ(view().lastClickPos, kCentre);
  EXPECT_EQ(CHALVView::skipNextDragStep, 1);
  const double afterEdge = YAngle();
  Move({kCentre.x + 30, kCentre.y});
  EXPECT_EQ(YAngle(), afterEdge);
  EXPECT_EQ(CHALVView::skipNextDragStep, 0);
  Move({kCentre.x + 50, kCentre.y});
  EXPECT_NEAR(YAngle(), afterEdge - 20 * kDegree / 4, 1e-12);
}

TEST_F(ViewDragTest, WalkThroughZoomChangesTheDistanceByAtMostFourPercent) {
  struct Case {
    int dy;
    double factor;
  };
  const Case cases[] = {{40, 1.04}, {-40, 0.96}, {18, 1.036}};
  for (const Case& c : cases) {
    BeginDrag(kCmdWalkThrough);
    const double before = ViewerDistance();
    Move({kCentre.x, kCentre.y + 14}, platform::kMkControl | platform::kMkShift);
    EXPECT_EQ(ViewerDistance(), before) << "15 pixels are the threshold";
    Move({kCentre.x, kCentre.y + c.dy}, platform::kMkControl | platform::kMkShift);
    EXPECT_NEAR(ViewerDistance(), before * c.factor, 1e-9 * before) << c.dy;
    // Walk-Through then Set View in the next case start over.
    d.doc.ExecuteCommand(kCmdWalkThrough, kFinishClearStack, 0, nullptr);
  }
  // The viewer comes no nearer than one drawing unit.
  BeginDrag(kCmdSetView);
  double* e = view().currentView.viewPRP;
  e[0] = 0.0;
  e[1] = 0.0;
  e[2] = -1.01;
  d.doc.m_dDrawingUnit = 1.0;
  Move({kCentre.x, kCentre.y - 40}, platform::kMkControl | platform::kMkShift);
  EXPECT_NEAR(ViewerDistance(), 1.0, 1e-12);
}

TEST(ViewTurnRate, SmallWindowsTurnAsOneOfNinetyPixels) {
  // Degrees per pixel: 1 / (size div 90), at least a divisor of 1; Walk-Through
  // turns at half the rate.
  struct Case {
    int size;
    double degreesPerPixel;
  };
  const Case cases[] = {{30, 1.0}, {89, 1.0}, {90, 1.0}, {180, 0.5}, {400, 0.25}};
  for (const Case& c : cases) {
    CHALVView v;
    v.SetClientSize(c.size, c.size);
    CHALVView::skipNextDragStep = 0;
    v.DragRotateView(10, 20, 0, 0);
    EXPECT_NEAR(v.currentView.viewYAngle, -10 * c.degreesPerPixel * kDegree, 1e-12) << c.size;
    EXPECT_NEAR(v.currentView.viewXAngle, -20 * c.degreesPerPixel * kDegree, 1e-12) << c.size;
    CHALVView walk;
    walk.SetClientSize(c.size, c.size);
    walk.DragWalkThrough(10, 20, 0, 0);
    EXPECT_NEAR(walk.currentView.viewYAngle, -5 * c.degreesPerPixel * kDegree, 1e-12) << c.size;
    EXPECT_NEAR(walk.currentView.viewXAngle, -10 * c.degreesPerPixel * kDegree, 1e-12) << c.size;
  }
  // A window of no size at all still turns by finite amounts.
  CHALVView empty;
  empty.DragRotateView(5, 5, 0, 0);
  EXPECT_TRUE(std::isfinite(empty.currentView.viewYAngle));
}

TEST(ViewTurnRate, AnglesComeBackByWholeTurns) {
  CHALVView v;
  v.SetClientSize(90, 90);
  v.currentView.viewYAngle = 6.2;
  v.DragRotateView(-10, 0, 0, 0);  // +10 degrees: past one turn
  EXPECT_NEAR(v.currentView.viewYAngle, 6.2 + 10 * kDegree - 6.2831853071796, 1e-12);
  v.currentView.viewXAngle = -6.2;
  v.DragRotateView(0, 10, 0, 0);
  EXPECT_NEAR(v.currentView.viewXAngle, -6.2 - 10 * kDegree + 6.2831853071796, 1e-12);
}

}  // namespace
