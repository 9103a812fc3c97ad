// Keyboard cursor steps, Insert clicks and the typed-point commands of the
// view.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <cmath>
#include <cstring>
#include <optional>

#include "app/commandids.h"
#include "viewcmd_fixture.h"
#include "view/keypointentry.h"
#include "view/viewcommands.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kStepUp = 10056;
constexpr std::uint16_t kStepDown = 10057;
constexpr std::uint16_t kStepRight = 10058;
constexpr std::uint16_t kStepLeft = 10059;
constexpr std::uint16_t kStepUpRight = 10144;
constexpr std::uint16_t kSmallStepUp = 10138;
constexpr std::uint16_t kMouseStepUp = 10397;
constexpr std::uint16_t kDepthLarge = 10180;
constexpr std::uint16_t kDepthLargeBack = 10181;
constexpr std::uint16_t kDepthMouse = 10215;
constexpr std::uint16_t kInsert = 10060;
constexpr std::uint16_t kPointXyz = 10128;
constexpr std::uint16_t kPointRelative = 10129;
constexpr std::uint16_t kPointPolar = 10130;
constexpr std::uint16_t kMoveCursorToInjected = 10383;

constexpr double kLargeStep = 8.0;
constexpr double kSmallStep = 2.0;
constexpr double kTolerance = 1e-9;
constexpr double kDegree = 3.1415926535898 / 180.0;

platform::IntPoint Client(CHALVView& view, const PointRecord& p) {
  platform::IntPoint out;
  view.WorldToClient(p, out);
  return out;
}

double Distance(const PointRecord& a, const PointRecord& b) {
  return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

void Turn(CHALVView& view, double xDegrees, double yDegrees) {
  view.currentView.viewXAngle = xDegrees * kDegree;
  view.currentView.viewYAngle = yDegrees * kDegree;
  view.ComputeViewVectors();
  view.BuildViewTransform();
}

// The arrow keys move the cursor towards the window edge they name, however
// the view is turned: the steps follow the cursor axes of the view.
TEST(CursorSteps, ArrowKeysFollowTheScreenInTurnedViews) {
  struct Case {
    bool twoD;
    double xAngle;
    double yAngle;
  };
  const Case cases[] = {
      {true, 0, 0}, {false, 15, -20}, {false, 30, 100}, {false, -40, 200}, {false, 60, 290}, {false, 80, 50},
  };
  for (const Case& c : cases) {
    Drawing d(c.twoD);
    CHALVView& view = d.view();
    if (!c.twoD) Turn(view, c.xAngle, c.yAngle);
    const PointRecord start = P(1.0, 2.0, 0.0);
    struct Key {
      std::uint16_t id;
      int dx;  // expected sign of the client movement
      int dy;
    };
    for (const Key& key : {Key{kStepUp, 0, -1}, Key{kStepDown, 0, 1}, Key{kStepRight, 1, 0}, Key{kStepLeft, -1, 0},
                           Key{kStepUpRight, 1, -1}}) {
      view.cursorPoint = start;
      ASSERT_TRUE(view.OnKeyboardPointCommand(key.id));
      const platform::IntPoint before = Client(view, start);
      const platform::IntPoint after = Client(view, view.cursorPoint);
      const auto sign = [](int v) { return (v > 0) - (v < 0); };
      SCOPED_TRACE(testing::Message() << "x " << c.xAngle << " y " << c.yAngle << " key " << key.id);
      if (key.dx != 0) {
        EXPECT_EQ(sign(after.x - before.x), key.dx);
      }
      if (key.dy != 0) {
        EXPECT_EQ(sign(after.y - before.y), key.dy);
      }
      // Each axis step is one large step along a world axis.
      const double expected = (key.dx != 0 && key.dy != 0) ? std::sqrt(2.0) * kLargeStep : kLargeStep;
      EXPECT_NEAR(Distance(start, view.cursorPoint), expected, kTolerance);
      // The step lies in the cursor plane.
      const double coords[3] = {view.cursorPoint.x, view.cursorPoint.y, view.cursorPoint.z};
      const double starts[3] = {start.x, start.y, start.z};
      if (view.cursorPlaneAxis >= 0) {
        EXPECT_EQ(coords[view.cursorPlaneAxis], starts[view.cursorPlaneAxis]);
      }
      EXPECT_TRUE(std::memcmp(&view.injectedPoint, &view.cursorPoint, sizeof(PointRecord)) == 0);
    }
  }
}

// Step mode 1 steps in pixels: the same key moves as far on the screen at
// every zoom; step mode 2 steps in drawing units.
TEST(CursorSteps, StepModeScreenKeepsPixelsModeDrawingKeepsUnits) {
  for (std::int32_t mode : {1, 2}) {
    std::optional<double> firstPixels;
    for (double zoom : {0.5, 1.0, 4.0}) {
      Drawing d(true);
      CHALVView& view = d.view();
      d.app.app.m_nCursorStepMode = mode;
      view.currentView.viewZoom = zoom;
      view.BuildViewTransform();
      view.cursorPoint = P(0.0, 0.0);
      view.OnKeyboardPointCommand(kSmallStepUp);
      const double world = Distance(P(0.0, 0.0), view.cursorPoint);
      const double pixels = Client(view, P(0.0, 0.0)).y - Client(view, view.cursorPoint).y;
      SCOPED_TRACE(testing::Message() << "mode " << mode << " zoom " << zoom);
      if (mode == 2) {
        EXPECT_NEAR(world, kSmallStep, kTolerance);
      } else {
        EXPECT_NEAR(world, kSmallStep / zoom, kTolerance);
        if (!firstPixels) firstPixels = pixels;
        EXPECT_NEAR(pixels, *firstPixels, 1.0);
      }
    }
  }
}

TEST(CursorSteps, MouseStepsUseTheMouseDistanceUndivided) {
  Drawing d(false);
  CHALVView& view = d.view();
  d.app.app.m_nCursorStepMode = 1;
  d.app.app.mouseStep = 3.5;
  view.currentView.viewZoom = 4.0;
  view.BuildViewTransform();
  view.cursorPoint = P(0.0, 0.0, 0.0);
  view.OnKeyboardPointCommand(kMouseStepUp);
  EXPECT_NEAR(Distance(P(0.0, 0.0, 0.0), view.cursorPoint), 3.5, kTolerance);
  view.cursorPoint = P(0.0, 0.0, 0.0);
  view.OnKeyboardPointCommand(kDepthMouse);
  EXPECT_NEAR(Distance(P(0.0, 0.0, 0.0), view.cursorPoint), 3.5, kTolerance);
}

TEST(CursorSteps, DepthStepsMoveAlongThePlaneNormalIn3DOnly) {
  {
    Drawing d(false);
    CHALVView& view = d.view();
    ASSERT_EQ(view.cursorPlaneAxis, 2);
    view.cursorPoint = P(1.0, 1.0, 1.0);
    view.OnKeyboardPointCommand(kDepthLarge);
    EXPECT_EQ(view.cursorPoint.z, 1.0 + kLargeStep);
    view.OnKeyboardPointCommand(kDepthLargeBack);
    view.OnKeyboardPointCommand(kDepthLargeBack);
    EXPECT_EQ(view.cursorPoint.z, 1.0 - kLargeStep);
    EXPECT_EQ(view.cursorPoint.x, 1.0);
    // Without a cursor plane the cursor stays where it is.
    view.cursorPlaneAxis = -1;
    view.OnKeyboardPointCommand(kDepthLarge);
    EXPECT_EQ(view.cursorPoint.z, 1.0 - kLargeStep);
  }
  Drawing flat(true);
  flat.view().cursorPoint = P(1.0, 1.0, 0.0);
  EXPECT_TRUE(flat.view().OnKeyboardPointCommand(kDepthLarge));
  EXPECT_EQ(flat.view().cursorPoint.z, 0.0);
}

TEST(CursorSteps, InsertEntersTheCursorPointAndOtherIdsAreNotTaken) {
  Drawing d(true);
  CHALVView& view = d.view();
  ASSERT_EQ(d.app.app.StartCommand(&d.doc, kCmdLine, kStartEndRunning), 1);
  for (double x : {3.0, 5.0}) {
    view.cursorPoint = P(x, 4.0);
    ASSERT_TRUE(view.OnKeyboardPointCommand(kInsert));
  }
  EXPECT_EQ(d.doc.m_nEnteredPoints, 2);
  PointRecord last;
  ASSERT_TRUE(d.doc.GetLastCommandPoint(last));
  EXPECT_EQ(last.x, 5.0);
  EXPECT_EQ(last.y, 4.0);

  view.injectedPoint = P(7.0, 8.0);
  view.OnKeyboardPointCommand(kMoveCursorToInjected);
  EXPECT_EQ(view.cursorPoint.x, 7.0);
  EXPECT_EQ(view.cursorPoint.y, 8.0);

  EXPECT_FALSE(view.OnKeyboardPointCommand(kCmdLine));
}

// The frame hands the keys' commands to its active view.
TEST(CursorSteps, TheFrameRoutesTheKeysToTheActiveView) {
  Drawing d(true, 2);
  ViewCommandHandler handler(d.app.frame);
  d.app.frame.SetActiveChildView(&d.view(1));
  d.view(0).cursorPoint = P(0.0, 0.0);
  d.view(1).cursorPoint = P(0.0, 0.0);
  ASSERT_TRUE(d.app.frame.RouteCommand(kStepRight, platform::kOriginAccelerator));
  // The cursor point is the same in every view; the view that stepped it
  // is the document's cursor view.
  EXPECT_EQ(d.doc.m_input.cursorView, &d.view(1));
  EXPECT_EQ(d.view(1).cursorPoint.x, kLargeStep);
}

// ---- Typed points -------------------------------------------------------------------

// Answers the dialogs as a user would, and notes what they were offered.
class ScriptedPrompter : public PointEntryPrompter {
 public:
  bool ok = true;
  std::optional<PointXyzEntry> xyz;
  std::optional<PointRelativeEntry> relative;
  std::optional<PointPolarEntry> polar;
  PointXyzEntry offeredXyz;
  PointRelativeEntry offeredRelative;
  PointPolarEntry offeredPolar;
  int asked = 0;
  std::int32_t modalWhileAsked = 0;

  bool AskPointXyz(PointXyzEntry& e) override { return Answer(e, offeredXyz, xyz); }
  bool AskPointRelative(PointRelativeEntry& e) override { return Answer(e, offeredRelative, relative); }
  bool AskPointPolar(PointPolarEntry& e) override { return Answer(e, offeredPolar, polar); }

 private:
  template <typename Entry>
  bool Answer(Entry& e, Entry& offered, const std::optional<Entry>& typed) {
    ++asked;
    offered = e;
    if (HalvApp() && HalvApp()->m_pMainWnd) modalWhileAsked = HalvApp()->m_pMainWnd->m_nModal;
    if (typed) {
      const PointBaseChoice base = Base(e);
      e = *typed;
      KeepBase(e, base);
    }
    return ok;
  }
  // The flags offered stay; the user's choice of base is taken.
  static PointBaseChoice Base(const PointXyzEntry&) { return {}; }
  static PointBaseChoice Base(const PointRelativeEntry& e) { return e.base; }
  static PointBaseChoice Base(const PointPolarEntry& e) { return e.base; }
  static void KeepBase(PointXyzEntry&, const PointBaseChoice&) {}
  template <typename Entry>
  static void KeepBase(Entry& e, const PointBaseChoice& offered) {
    const std::int32_t chosen = e.base.relativeTo;
    e.base = offered;
    e.base.relativeTo = chosen;
  }
};

// A drawing with Line running and, optionally, one point entered.
struct TypedPointDrawing {
  explicit TypedPointDrawing(bool twoD, std::optional<PointRecord> lastPoint = std::nullopt) : d(twoD) {
    d.view().pointEntryPrompter = &prompter;
    d.doc.SetOrigin(100.0, 200.0, 300.0);
    EXPECT_EQ(d.app.app.StartCommand(&d.doc, kCmdLine, kStartEndRunning), 1);
    if (lastPoint) d.doc.AddCommandPointFromView(*lastPoint, 1);
    d.view().cursorPoint = P(-1.0, -2.0, -3.0);
  }
  // The point the resumed Line received last (nullopt: none was added).
  std::optional<PointRecord> Entered(std::int32_t before) {
    EXPECT_EQ(d.doc.m_wRunningCommand, kCmdLine);
    if (d.doc.m_nEnteredPoints == before) return std::nullopt;
    PointRecord last;
    d.doc.GetLastCommandPoint(last);
    return last;
  }
  Drawing d;
  ScriptedPrompter prompter;
};

// An expected z that is not checked.
constexpr double kAnyZ = std::numeric_limits<double>::quiet_NaN();

void ExpectPoint(const std::optional<PointRecord>& got, double x, double y, double z) {
  ASSERT_TRUE(got.has_value());
  EXPECT_NEAR(got->x, x, kTolerance);
  EXPECT_NEAR(got->y, y, kTolerance);
  if (!std::isnan(z)) {
    EXPECT_NEAR(got->z, z, kTolerance);
  }
}

struct Typed {
  double a, b, c;
};
struct Expected {
  double x, y, z;
};

TEST(TypedPoints, PointXyzFromTheOriginWithUnitsAndZDirection) {
  struct Case {
    bool twoD;
    bool pending;
    std::int32_t coordSystem;
    double unit;
    Typed typed;
    Expected expected;
  };
  const Case cases[] = {
      {false, false, -1, 1.0, {1.0, 2.0, 3.0}, {101.0, 202.0, 303.0}},
      {false, false, 1, 1.0, {1.0, 2.0, 3.0}, {101.0, 202.0, 297.0}},
      {false, true, -1, 2.0, {1.0, 2.0, 3.0}, {102.0, 204.0, 306.0}},
      {false, true, 1, 2.0, {1.0, 2.0, 3.0}, {102.0, 204.0, 294.0}},
      // 2-D: the typed z is not used; the depth the entered point gets is
      // the command stack's business (its own tests), so only x and y here.
      {true, false, -1, 1.0, {1.0, 2.0, 3.0}, {101.0, 202.0, kAnyZ}},
      {true, true, 1, 1.0, {1.0, 2.0, 3.0}, {101.0, 202.0, kAnyZ}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "twoD " << c.twoD << " pending " << c.pending << " cs " << c.coordSystem);
    TypedPointDrawing t(c.twoD);
    t.d.app.app.m_nCoordSystem = c.coordSystem;
    t.d.doc.m_dDrawingUnit = c.unit;
    t.d.view().snapDepth2D = 7.0;
    if (c.pending) t.d.app.app.m_keyPoints.pendingPointXyz = {true, false, 0, {c.typed.a, c.typed.b, c.typed.c}};
    else t.prompter.xyz = PointXyzEntry{c.typed.a, c.typed.b, c.typed.c, false, c.twoD};
    t.d.view().OnKeyboardPointCommand(kPointXyz);
    ExpectPoint(t.Entered(0), c.expected.x, c.expected.y, c.expected.z);
    ExpectPoint(t.d.view().cursorPoint, c.expected.x, c.expected.y, c.expected.z);
    // A pending record is used once; a dialog runs with the modal switch up.
    EXPECT_FALSE(t.d.app.app.m_keyPoints.pendingPointXyz.present);
    EXPECT_EQ(t.prompter.asked, c.pending ? 0 : 1);
    if (!c.pending) {
      EXPECT_EQ(t.prompter.modalWhileAsked, 1);
    }
    EXPECT_EQ(t.d.app.frame.m_nModal, 0);
  }
}

TEST(TypedPoints, PointXyzDialogStartsAtTheDepthIn2D) {
  TypedPointDrawing t(true);
  t.d.doc.m_dDrawingUnit = 2.0;
  t.d.view().snapDepth2D = 7.0;
  t.prompter.ok = false;
  t.d.view().OnKeyboardPointCommand(kPointXyz);
  EXPECT_EQ(t.prompter.offeredXyz.z, 3.5);
  EXPECT_TRUE(t.prompter.offeredXyz.twoD);
}

// Move only: the cursor goes there (grid snap allowed) and nothing is
// entered; Cancel leaves the cursor and still resumes the interrupted command.
TEST(TypedPoints, MoveOnlyAndCancelEnterNothing) {
  {
    TypedPointDrawing t(false);
    t.prompter.xyz = PointXyzEntry{1.0, 1.0, 1.0, true, false};
    t.d.view().OnKeyboardPointCommand(kPointXyz);
    EXPECT_FALSE(t.Entered(0).has_value());
    ExpectPoint(t.d.view().cursorPoint, 101.0, 201.0, 301.0);
  }
  {
    TypedPointDrawing t(false);
    t.prompter.ok = false;
    t.prompter.xyz = PointXyzEntry{1.0, 1.0, 1.0, false, false};
    t.d.view().OnKeyboardPointCommand(kPointXyz);
    EXPECT_FALSE(t.Entered(0).has_value());
    ExpectPoint(t.d.view().cursorPoint, -1.0, -2.0, -3.0);
  }
}

// The base of a relative point: typed ahead it is the last point, else the
// cursor; in the dialog the choice, where a missing last point means the
// origin unless the command came from a key.
TEST(TypedPoints, PointRelativeBases) {
  const PointRecord last = P(10.0, 20.0, 30.0);
  struct Case {
    bool hasLast;
    bool pending;
    bool fromKey;
    std::int32_t choice;  // the user's choice in the dialog
    Expected expected;    // offsets (1, 2, 3) from the base
  };
  const Case cases[] = {
      {true, true, false, 0, {11.0, 22.0, 33.0}},
      {false, true, false, 0, {0.0, 0.0, 0.0}},
      {true, false, true, kRelativeToLastPoint, {11.0, 22.0, 33.0}},
      {true, false, true, kRelativeToCursor, {0.0, 0.0, 0.0}},
      {false, false, true, kRelativeToCursor, {0.0, 0.0, 0.0}},
      {false, false, false, kRelativeToCursor, {101.0, 202.0, 303.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "last " << c.hasLast << " pending " << c.pending << " key " << c.fromKey
                                    << " choice " << c.choice);
    TypedPointDrawing t(false, c.hasLast ? std::optional<PointRecord>(last) : std::nullopt);
    t.d.app.frame.m_routing.inputOrigin = c.fromKey ? platform::kOriginAccelerator : platform::kOriginMenu;
    if (c.pending) {
      t.d.app.app.m_keyPoints.pendingPointRelative = {true, false, 0, {1.0, 2.0, 3.0}};
    } else {
      PointRelativeEntry typed;
      typed.dx = 1.0;
      typed.dy = 2.0;
      typed.dz = 3.0;
      typed.base.relativeTo = c.choice;
      t.prompter.relative = typed;
    }
    const std::int32_t before = t.d.doc.m_nEnteredPoints;
    t.d.view().OnKeyboardPointCommand(kPointRelative);
    // From the cursor (-1, -2, -3) the offsets land on the origin of world.
    ExpectPoint(t.Entered(before), c.expected.x, c.expected.y, c.expected.z);
    if (!c.pending) {
      EXPECT_EQ(t.d.app.app.m_keyPoints.lastRelative[1], 2.0);
      EXPECT_EQ(t.prompter.offeredRelative.base.noLastPoint, !c.hasLast);
      EXPECT_EQ(t.prompter.offeredRelative.base.originOnly, !c.hasLast && !c.fromKey);
    }
  }
}

TEST(TypedPoints, PointRelativeOffersTheRememberedValues) {
  TypedPointDrawing t(true, P(1.0, 1.0));
  t.d.app.frame.m_routing.inputOrigin = platform::kOriginAccelerator;
  CHALVApp::KeyboardPointState& kept = t.d.app.app.m_keyPoints;
  kept.relativeTo = kRelativeToCursor;
  kept.lastRelative[0] = 4.0;
  kept.lastRelative[2] = 9.0;
  t.prompter.ok = false;
  t.d.view().OnKeyboardPointCommand(kPointRelative);
  EXPECT_EQ(t.prompter.offeredRelative.dx, 4.0);
  EXPECT_EQ(t.prompter.offeredRelative.dz, 0.0);  // 2-D
  EXPECT_EQ(t.prompter.offeredRelative.base.relativeTo, kRelativeToCursor);
  // From a menu the last point is offered whatever was chosen before.
  t.d.app.frame.m_routing.inputOrigin = platform::kOriginMenu;
  t.d.view().OnKeyboardPointCommand(kPointRelative);
  EXPECT_EQ(t.prompter.offeredRelative.base.relativeTo, kRelativeToLastPoint);
}

TEST(TypedPoints, PolarPointInEachPlane) {
  const PointRecord base = P(1.0, 2.0, 3.0);
  struct Case {
    std::int32_t plane;
    double distance;
    double angle;
    double unit;
    Expected expected;
  };
  const double r = std::sqrt(0.5) * 2.0;
  const Case cases[] = {
      {kPolarPlaneXY, 2.0, 0.0, 1.0, {3.0, 2.0, 3.0}},
      {kPolarPlaneXY, 2.0, 90.0, 1.0, {1.0, 4.0, 3.0}},
      {kPolarPlaneXY, 2.0, 45.0, 1.0, {1.0 + r, 2.0 + r, 3.0}},
      {kPolarPlaneXY, 2.0, 180.0, 3.0, {-5.0, 2.0, 3.0}},
      {kPolarPlaneYZ, 2.0, 0.0, 1.0, {1.0, 2.0, 5.0}},
      {kPolarPlaneYZ, 2.0, 90.0, 1.0, {1.0, 4.0, 3.0}},
      {kPolarPlaneXZ, 2.0, 0.0, 1.0, {3.0, 2.0, 3.0}},
      {kPolarPlaneXZ, 2.0, -90.0, 1.0, {1.0, 2.0, 1.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "plane " << c.plane << " angle " << c.angle);
    ExpectPoint(PolarPoint(base, c.distance, c.angle, c.plane, c.unit), c.expected.x, c.expected.y, c.expected.z);
  }
}

TEST(TypedPoints, GeographicAnglesAreBearings) {
  struct Case {
    double bearing;
    double mathematical;
    double shown;  // the bearing the dialog shows for the mathematical angle
  };
  const Case cases[] = {{0.0, 90.0, 0.0}, {90.0, 0.0, 90.0}, {180.0, -90.0, 180.0}, {270.0, -180.0, 270.0},
                        {45.0, 45.0, 45.0}};
  for (const Case& c : cases) {
    EXPECT_EQ(BearingToMathAngle(c.bearing), c.mathematical) << c.bearing;
    EXPECT_EQ(MathAngleToShownBearing(c.mathematical), c.shown) << c.mathematical;
  }
}

// Point Polar end to end: typed ahead from the last point, through the
// dialog from the chosen base; geographic angle 0 is north, the same point
// as mathematical 90; the plane is X-Y in 2-D and remembered in 3-D.
TEST(TypedPoints, PointPolarCommand) {
  const PointRecord last = P(10.0, 20.0, 30.0);
  struct Case {
    bool twoD;
    bool pending;
    bool geographic;
    std::int32_t plane;
    double angle;
    Expected expected;  // distance 5 from the last point
  };
  const Case cases[] = {
      {false, true, false, kPolarPlaneXY, 90.0, {10.0, 25.0, 30.0}},
      {false, true, true, kPolarPlaneXY, 0.0, {10.0, 25.0, 30.0}},
      {false, true, false, kPolarPlaneYZ, 0.0, {10.0, 20.0, 35.0}},
      {true, true, false, kPolarPlaneYZ, 0.0, {15.0, 20.0, 0.0}},
      {false, false, false, kPolarPlaneXZ, 90.0, {10.0, 20.0, 35.0}},
      {false, false, true, kPolarPlaneXY, 90.0, {15.0, 20.0, 30.0}},
      {true, false, false, kPolarPlaneXZ, 90.0, {10.0, 25.0, 0.0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "twoD " << c.twoD << " pending " << c.pending << " geo " << c.geographic
                                    << " plane " << c.plane << " angle " << c.angle);
    TypedPointDrawing t(c.twoD, last);
    t.d.app.app.m_nGeographicAngle = c.geographic ? 1 : 0;
    if (c.pending) {
      t.d.app.app.m_keyPoints.pendingPointPolar = {true, false, c.plane, {5.0, c.angle, 0.0}};
    } else {
      PointPolarEntry typed;
      typed.distance = 5.0;
      typed.angle = c.angle;
      typed.plane = c.plane;
      typed.base.relativeTo = kRelativeToLastPoint;
      t.prompter.polar = typed;
    }
    t.d.view().OnKeyboardPointCommand(kPointPolar);
    // A 2-D point lies on the 2-D depth (0 here).
    ExpectPoint(t.Entered(1), c.expected.x, c.expected.y, c.expected.z);
    if (!c.pending) {
      CHALVApp::KeyboardPointState& kept = t.d.app.app.m_keyPoints;
      EXPECT_EQ(kept.polarPlane, c.twoD ? kPolarPlaneXY : c.plane);
      EXPECT_EQ(kept.lastPolarDistance, 5.0);
      EXPECT_EQ(kept.lastPolarAngle, c.geographic ? 90.0 - c.angle : c.angle);
    }
  }
}

TEST(TypedPoints, PointPolarDialogShowsTheRememberedBearing) {
  TypedPointDrawing t(false);
  CHALVApp::KeyboardPointState& kept = t.d.app.app.m_keyPoints;
  kept.lastPolarAngle = 30.0;
  kept.lastPolarDistance = 12.0;
  kept.polarPlane = kPolarPlaneYZ;
  t.prompter.ok = false;
  t.d.view().OnKeyboardPointCommand(kPointPolar);
  EXPECT_EQ(t.prompter.offeredPolar.angle, 0.0);  // mathematical angles start at 0
  EXPECT_EQ(t.prompter.offeredPolar.distance, 12.0);
  EXPECT_EQ(t.prompter.offeredPolar.plane, kPolarPlaneYZ);
  t.d.app.app.m_nGeographicAngle = 1;
  t.d.view().OnKeyboardPointCommand(kPointPolar);
  EXPECT_EQ(t.prompter.offeredPolar.angle, 60.0);
}

}  // namespace
