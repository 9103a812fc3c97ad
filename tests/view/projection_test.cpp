// The projection list of the view bar: the presets, the entry that matches
// a view, stored views, and the typed viewpoint fields.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "frame/bars/viewbar.h"
#include "support/widgetapp.h"
#include "view/viewcmd_fixture.h"

namespace {

using viewcmdtest::P;

// Runs the projection list and the viewpoint fields of a real view bar against a drawing that
// starts with a single line. A choice goes in through OnProjectionSelected and typed text through
// OnEditDone, and the results are read from currentView and from the selected list row. The
// opposite path, from view parameters to the shown row, is tested by writing the parameters by
// hand and calling SyncProjectionCombo. The frame holds a raw pointer to the bar, so that pointer
// is cleared before the bar or the drawing goes. The index constants follow the row order of the
// list, with stored views from row 6 on.
constexpr double kQuarterTurn = 1.5707963267949;
constexpr double kDegree = 0.017453292519943334;
constexpr int kPerspective = 0, kIsometric = 1, kFront = 2, kTop = 3, kSide = 4, kParallel = 5, kFirstStored = 6;

class ProjectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    Make(false);
  }
  void TearDown() override {
    // The fixture destroys the bar after this, so the frame must let go of its raw pointer now.
    // The check covers a SetUp that ended before Make had created a drawing.
    if (drawing) drawing->app.frame.m_pViewToolbox = nullptr;
  }
  void Make(bool twoD) {
    // Matters on a second Make within one test: the old frame still points at the bar that the
    // next line destroys. The bar in turn was built on that frame, so it has to go before the
    // drawing.
    if (drawing) drawing->app.frame.m_pViewToolbox = nullptr;
    bar.reset();
    drawing.reset();  // one application object at a time
    drawing = std::make_unique<viewcmdtest::Drawing>(twoD);
    // A box 20 x 10 x 5 away from the origin.
    drawing->AddLine(P(10, 0, 0), P(30, 10, 5));
    bar = std::make_unique<CHVViewBar>(drawing->app.frame, 23, 21);
    bar->CreateControls();
    bar->Show(true);
    drawing->app.frame.m_pViewToolbox = bar.get();
    // Comes last, when the controls exist and the frame knows the bar whose list is to be filled.
    view().FillProjectionCombo();
  }
  CHALVView& view() { return drawing->view(); }
  CMainFrame& frame() { return drawing->app.frame; }
  int Shown() const { return bar->ProjectionList()->GetCurSel(); }
  // Extents in view coordinates: width, height, centre x, centre y.
  std::array<double, 4> Extents() {
    double a[3], b[3];
    drawing->doc.ComputeDrawingExtents(view(), a, b, 0, 1);
    return {b[0] - a[0], b[1] - a[1], (a[0] + b[0]) / 2, (a[1] + b[1]) / 2};
  }
  // Stands in for a user: the text has to be in the field before OnEditDone, which reads it from
  // there.
  void Type(int fieldId, const char* text) {
    bar->Field(fieldId)->SetText(text);
    bar->OnEditDone(fieldId);
  }

  std::unique_ptr<viewcmdtest::Drawing> drawing;
  std::unique_ptr<CHVViewBar> bar;  // goes before the drawing
};

TEST_F(ProjectionTest, TheListHoldsThePresetsThenTheStoredViews) {
  StoredView stored;
  SetStoredViewName(stored, "North");
  frame().AddStoredView(stored);
  // The same record is reused under a second name. Both names must show up later, so the frame
  // cannot be holding a reference to this variable.
  SetStoredViewName(stored, "South");
  frame().AddStoredView(stored);
  view().FillProjectionCombo();
  CHVComboBox* list = bar->ProjectionList();
  ASSERT_EQ(list->Count(), 8);
  const char* expected[] = {"Perspective", "Isometric", "Front View", "Top View", "Side View", "Parallel", "North",
                            "South"};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(list->ItemText(i), expected[i]);
  // The index counts stored views, not list rows, so 0 is "North" in row 6. The list is not
  // refilled here; the deletion itself must bring it down to 7 rows and move "South" up to row 6.
  frame().DeleteStoredView(0);
  ASSERT_EQ(list->Count(), 7);
  EXPECT_EQ(list->ItemText(6), "South");
}

TEST_F(ProjectionTest, EachPresetSetsItsRowAndIsShown) {
  struct Row {
    int index;
    std::int32_t projection;
    double x, y;
  };
  // Parallel has no row because it brings no angles of its own. The isometric x angle is about
  // 2e-6 larger than the exact asin(1/sqrt(3)) = 0.6154797, which is still close enough for the
  // view normal to be recognised as isometric.
  const Row rows[] = {
      {kPerspective, 0, 0.26179938779915, -0.3490658503988667},
      {kIsometric, 1, 0.6154816340695417, -0.78539816339745},
      {kFront, 1, 0.0, 0.0},
      {kTop, 1, kQuarterTurn, 0.0},
      {kSide, 1, 0.0, -kQuarterTurn},
  };
  for (const Row& r : rows) {
    // Twist and plane level are spoiled before each row. Otherwise the zeros left by the previous
    // row would satisfy the checks below even if the preset did not reset them.
    view().currentView.viewZAngle = 0.3;
    view().cursorPlaneLevel = 4.0;
    view().OnProjectionSelected(r.index);
    const ViewParameters& v = view().currentView;
    EXPECT_EQ(v.viewProj, r.projection) << r.index;
    EXPECT_EQ(v.viewXAngle, r.x) << r.index;
    EXPECT_EQ(v.viewYAngle, r.y) << r.index;
    EXPECT_EQ(v.viewZAngle, 0.0) << r.index;
    EXPECT_EQ(Shown(), r.index);
    EXPECT_EQ(view().projectionIndex, r.index);
    EXPECT_EQ(view().cursorPlaneLevel, 0.0);
  }
}

TEST_F(ProjectionTest, ParallelKeepsTheAnglesAndTheDrawingsSizeAndCentre) {
  // The perspective preset supplies angles that match no parallel preset, so the list has to fall
  // back to Parallel after the switch.
  view().OnProjectionSelected(kPerspective);
  const double x = view().currentView.viewXAngle;
  const double y = view().currentView.viewYAngle;
  view().OnProjectionSelected(kParallel);
  EXPECT_EQ(view().currentView.viewProj, 1);
  EXPECT_EQ(view().currentView.viewXAngle, x);
  EXPECT_EQ(view().currentView.viewYAngle, y);
  EXPECT_EQ(Shown(), kParallel);

  // Between parallel views the mean of the width and height ratios stays 1
  // (up to the few pixels the extents add, small beside a large drawing)
  // and the centre stays put.
  drawing->AddLine(P(-1000, -300, -200), P(3000, 700, 300));
  view().OnProjectionSelected(kFront);
  const auto before = Extents();
  view().OnProjectionSelected(kTop);
  const auto after = Extents();
  // The front view shows 4000 by 1000, the top view 4000 by 500. At an unchanged zoom the ratios
  // would be 1 and 2, with a mean of 1.5. The top view must therefore come out 1.5 times larger,
  // which gives 0.667 and 1.333 and a mean of 1.
  EXPECT_NEAR((before[0] / after[0] + before[1] / after[1]) / 2, 1.0, 1e-3);
  EXPECT_NEAR(after[2], before[2], 1e-6);
  EXPECT_NEAR(after[3], before[3], 1e-6);
}

TEST_F(ProjectionTest, TheShownEntryFollowsTheFirstRuleThatHolds) {
  StoredView stored;
  SetStoredViewName(stored, "Mine");
  stored.projection = 1;
  stored.xAngle = 0.3;
  stored.yAngle = 0.2;
  stored.zAngle = 0.1;
  frame().AddStoredView(stored);
  view().FillProjectionCombo();
  struct Case {
    const char* what;
    std::int32_t projection;
    double x, y, z;
    int shown;
  };
  // Perspective is decided before any angle is looked at. Preset angles are compared exactly, so
  // an error of 1e-12 already loses Top View, while a twist of 0.7 does not lose Front View. A
  // stored view has to match in its twist as well.
  const Case cases[] = {
      {"top exactly", 1, kQuarterTurn, 0.0, 0.0, kTop},
      {"top and a tiny error", 1, kQuarterTurn + 1e-12, 0.0, 0.0, kParallel},
      {"front", 1, 0.0, 0.0, 0.7, kFront},
      {"side", 1, 0.0, -kQuarterTurn, 0.0, kSide},
      {"front angles in perspective", 0, 0.0, 0.0, 0.0, kPerspective},
      {"the stored view", 1, 0.3, 0.2, 0.1, kFirstStored},
      {"the stored view's angles in perspective", 0, 0.3, 0.2, 0.1, kPerspective},
      {"stored angles but another twist", 1, 0.3, 0.2, 0.0, kParallel},
  };
  for (const Case& c : cases) {
    ViewParameters& v = view().currentView;
    v.viewProj = c.projection;
    v.viewXAngle = c.x;
    v.viewYAngle = c.y;
    v.viewZAngle = c.z;
    // The isometric rule reads the view normal, which would otherwise still belong to the previous
    // case.
    view().ComputeViewVectors();
    // With nothing selected, a row left over from the case before cannot pass for the answer.
    bar->ProjectionList()->SetCurSel(-1);
    view().SyncProjectionCombo();
    EXPECT_EQ(Shown(), c.shown) << c.what;
  }
}

TEST_F(ProjectionTest, IsometricIsKnownByTheNormalWhateverTheAngles) {
  ViewParameters& v = view().currentView;
  // ComputeViewVectors is deliberately not called after this, so the normal written below stays
  // independent of the angles.
  v.viewXAngle = 0.1;  // angles that match no preset
  v.viewYAngle = 0.2;
  const double c = 1.0 / std::sqrt(3.0);
  for (double sx : {1.0, -1.0}) {
    v.viewNormal[0] = sx * c;
    v.viewNormal[1] = -c;
    // Off by 9e-6 and still isometric, whereas 2e-5 further down is not: the limit per component
    // lies between the two. The loop also shows that the sign of the x component does not matter.
    v.viewNormal[2] = c + 0.000009;
    v.viewProj = 1;
    view().SyncProjectionCombo();
    EXPECT_EQ(Shown(), kIsometric) << sx;
  }
  v.viewNormal[2] = c + 0.00002;
  view().SyncProjectionCombo();
  EXPECT_EQ(Shown(), kParallel);
  v.viewProj = 7;  // neither kind: the entry stays
  view().SyncProjectionCombo();
  EXPECT_EQ(Shown(), kParallel);
}

TEST_F(ProjectionTest, AStoredViewSetsItsFieldsButNotItsZoom) {
  StoredView stored;
  SetStoredViewName(stored, "Look");
  stored.projection = 1;
  stored.zoom = 99.0;
  stored.xAngle = 0.4;
  stored.yAngle = -0.2;
  stored.viewReference[0] = 5;
  stored.projectionReference[2] = -800;
  stored.back = 3;
  frame().AddStoredView(stored);
  view().FillProjectionCombo();
  view().OnProjectionSelected(kFirstStored);
  const ViewParameters& v = view().currentView;
  EXPECT_EQ(v.viewXAngle, 0.4);
  EXPECT_EQ(v.viewYAngle, -0.2);
  EXPECT_EQ(v.viewVRP[0], 5.0);
  EXPECT_EQ(v.viewPRP[2], -800.0);
  EXPECT_EQ(v.viewBack, 3.0);
  EXPECT_NE(v.viewZoom, 99.0);
  EXPECT_EQ(Shown(), kFirstStored);

  // An entry without a stored view changes nothing but the plane level.
  const ViewParameters kept = view().currentView;
  view().cursorPlaneLevel = 2.0;
  // Only one stored view exists, in row 6, so row 7 has nothing behind it.
  view().OnProjectionSelected(kFirstStored + 1);
  EXPECT_TRUE(viewcmdtest::SameViewFields(view().currentView, kept));
  EXPECT_EQ(view().cursorPlaneLevel, 0.0);
}

TEST_F(ProjectionTest, AHiddenBarRepeatsTheLastChoice) {
  view().OnProjectionSelected(kTop);
  bar->Show(false);
  // Moving the angle away shows that the hidden bar applies Top View again. If the call were
  // merely ignored, 0.5 would remain.
  view().currentView.viewXAngle = 0.5;
  view().OnProjectionSelected(kSide);
  EXPECT_EQ(view().projectionIndex, kTop);
  EXPECT_EQ(view().currentView.viewXAngle, kQuarterTurn);
}

TEST_F(ProjectionTest, ATwoDDrawingIgnoresTheListAndTheFields) {
  Make(true);
  const ViewParameters kept = view().currentView;
  view().OnProjectionSelected(kPerspective);
  Type(CHVViewBar::kHorizontalAngleId, "45");
  EXPECT_TRUE(viewcmdtest::SameViewFields(view().currentView, kept));
  EXPECT_EQ(view().projectionIndex, 0);
}

TEST_F(ProjectionTest, TypedFieldsTurnAndDistanceTheViewer) {
  view().OnProjectionSelected(kFront);
  Type(CHVViewBar::kHorizontalAngleId, "30");
  // The horizontal field has the opposite sign to viewYAngle: 30 typed is stored as -30 degrees,
  // and the field still reads "30" afterwards. The vertical field keeps its sign.
  EXPECT_NEAR(view().currentView.viewYAngle, -30 * kDegree, 1e-12);
  Type(CHVViewBar::kVerticalAngleId, "10");
  EXPECT_NEAR(view().currentView.viewXAngle, 10 * kDegree, 1e-12);
  Type(CHVViewBar::kRotationAngleId, "370");
  EXPECT_NEAR(view().currentView.viewZAngle, 10 * kDegree, 1e-9) << "wrapped into the range";
  Type(CHVViewBar::kDistanceId, "500");
  EXPECT_NEAR(view().viewerDistance, 500.0, 1e-9);
  // The view wrote its values back; reading them again changes nothing.
  EXPECT_EQ(bar->Field(CHVViewBar::kHorizontalAngleId)->GetText(), "30");
  EXPECT_EQ(bar->Field(CHVViewBar::kDistanceId)->GetText(), "500");
  const ViewParameters kept = view().currentView;
  bar->OnEditDone(CHVViewBar::kVerticalAngleId);
  EXPECT_TRUE(viewcmdtest::SameViewFields(view().currentView, kept));
  // A text that is no number keeps the view's value.
  Type(CHVViewBar::kVerticalAngleId, "north-ish");
  EXPECT_NEAR(view().currentView.viewXAngle, 10 * kDegree, 1e-12);
}

}  // namespace
