// The coordinate display: the texts of the absolute and relative fields per
// working plane, z direction, unit and origin, and how the view writes them
// into the bar (locked fields kept, the focused field selected, no
// re-entry).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "frame/bars/coordbar.h"
#include "view/coorddisplay.h"
#include "viewcmd_fixture.h"

namespace {

using ::testing::StartsWith;
using viewcmdtest::Drawing;
using viewcmdtest::P;

CoordinateDisplaySettings Settings(bool twoD, int plane, bool zReversed) {
  CoordinateDisplaySettings s;
  s.twoD = twoD;
  s.workingPlane = plane;
  s.zReversed = zReversed;
  s.lengthFormat = kLengthDecimal;
  s.lengthPrecision = 2;
  s.angleFormat = kAngleDegrees;
  s.anglePrecision = 1;
  return s;
}

TEST(CoordinateTexts, AbsoluteFieldsFollowTheWorkingPlaneAndTheZDirection) {
  // The point (1, 2, 4): a side plane shows its depth axis in place of the
  // hidden one; "CoordSystem" 1 turns the sign of what the Z field shows.
  struct Case {
    bool twoD;
    int plane;
    bool zReversed;
    const char* x;
    const char* y;
    const char* z;
  };
  const Case cases[] = {
      {true, 0, false, "1.00", "2.00", "4.00"},  {true, 1, false, "4.00", "2.00", "1.00"},
      {true, 2, false, "1.00", "4.00", "2.00"},  {true, 1, true, "4.00", "2.00", "-1.00"},
      {false, 1, false, "1.00", "2.00", "4.00"},  // a 3-D drawing exchanges nothing
      {false, 0, true, "1.00", "2.00", "-4.00"},
  };
  for (const Case& c : cases) {
    const CoordinateTexts t = AbsoluteCoordinateTexts(Settings(c.twoD, c.plane, c.zReversed), P(1, 2, 4), false);
    EXPECT_EQ(t.x, c.x) << c.twoD << c.plane << c.zReversed;
    EXPECT_EQ(t.y, c.y) << c.twoD << c.plane << c.zReversed;
    EXPECT_EQ(t.z, c.z) << c.twoD << c.plane << c.zReversed;
  }
}

TEST(CoordinateTexts, AbsoluteFieldsCountFromTheOriginInDrawingUnits) {
  CoordinateDisplaySettings s = Settings(true, 0, false);
  s.origin[0] = 10.0;
  s.origin[1] = -4.0;
  s.unitScale = 2.0;
  const CoordinateTexts t = AbsoluteCoordinateTexts(s, P(16, 0, 3), false);
  EXPECT_EQ(t.x, "3.00");
  EXPECT_EQ(t.y, "2.00");
  EXPECT_EQ(t.z, "1.50");
}

TEST(CoordinateTexts, PolarFieldsAboutTheOriginOnlyOnceAPointIsEntered) {
  // A 2-D drawing keeps its points in x and y whichever plane shows them,
  // so every plane gives the angle of x and y; a 3-D drawing that of x and z.
  struct Case {
    bool twoD;
    int plane;
    PointRecord point;
    const char* angle;
  };
  const Case cases[] = {
      {true, 0, P(3, 3, 9), "45.0"},
      {true, 1, P(3, 3, 9), "45.0"},
      {true, 2, P(3, 3, 9), "45.0"},
      {false, 0, P(0, 5, 5), "90.0"},
  };
  for (const Case& c : cases) {
    const CoordinateTexts none = AbsoluteCoordinateTexts(Settings(c.twoD, c.plane, false), c.point, false);
    EXPECT_EQ(none.distance, "0.00");
    EXPECT_THAT(none.angle, StartsWith("0.0"));
    const CoordinateTexts t = AbsoluteCoordinateTexts(Settings(c.twoD, c.plane, false), c.point, true);
    EXPECT_THAT(t.angle, StartsWith(c.angle)) << c.twoD << c.plane;
  }
  const CoordinateTexts t = AbsoluteCoordinateTexts(Settings(true, 0, false), P(3, 4, 12), true);
  EXPECT_EQ(t.distance, "13.00") << "the distance is the 3-D length";
}

TEST(CoordinateTexts, RelativeFieldsAreOffsetsFromTheLastPoint) {
  const CoordinateDisplaySettings plan = Settings(true, 0, false);
  const CoordinateTexts t = RelativeCoordinateTexts(plan, P(8, 9, 0), P(5, 5, 0));
  EXPECT_EQ(t.x, "3.00");
  EXPECT_EQ(t.y, "4.00");
  EXPECT_EQ(t.z, "0.00");
  EXPECT_EQ(t.distance, "5.00");
  EXPECT_THAT(t.angle, StartsWith("53.1"));

  // On plane 2 the depth offset shows as DY, and the z direction holds for
  // DZ as it does for Z, so a typed offset comes back where it was shown.
  const CoordinateTexts side = RelativeCoordinateTexts(Settings(true, 2, true), P(1, 2, 7), P(0, 0, 0));
  EXPECT_EQ(side.x, "1.00");
  EXPECT_EQ(side.y, "7.00");
  EXPECT_EQ(side.z, "-2.00");
}

// A bar that keeps what the view writes.
class RecordingBar : public CoordinateBarAccess {
 public:
  bool HasWindow() const override { return window; }
  bool IsVisible() const override { return visible; }
  void SetFieldText(int field, const std::string& text) override {
    text_[static_cast<std::size_t>(field)] = text;
    ++writes;
    if (onWrite) onWrite();
  }
  int FocusedField() const override { return focused; }
  void SelectFieldText(int field) override { selected.push_back(field); }
  void ApplyLockedFields(double&, double&, double&) override {}

  const std::string& Text(int field) const { return text_[static_cast<std::size_t>(field)]; }

  bool window = true;
  bool visible = true;
  int focused = -1;
  std::vector<int> selected;
  int writes = 0;
  std::function<void()> onWrite;

 private:
  std::array<std::string, CHVNewCoordBar::kFieldCount> text_;
};

class ViewDisplayTest : public ::testing::Test {
 protected:
  ViewDisplayTest() {
    d.view().coordinateBar = &bar;
    d.app.app.m_nCoordPrec = 2;
    d.app.app.m_nCoordFormat = kLengthDecimal;
  }
  Drawing d;
  RecordingBar bar;
};

TEST_F(ViewDisplayTest, LockedFieldsKeepTheirTypedText) {
  CHALVView& v = d.view();
  bar.SetFieldText(CHVNewCoordBar::kFieldY, "typed");
  v.coordLocks[CHALVView::kLockY] = 1;
  v.UpdateCoordinateDisplay(&d.doc, P(7, 8, 0));
  EXPECT_EQ(bar.Text(CHVNewCoordBar::kFieldX), "7.00");
  EXPECT_EQ(bar.Text(CHVNewCoordBar::kFieldY), "typed");

  // The distance lock (view index 7) guards the bar's distance field (6).
  bar.SetFieldText(CHVNewCoordBar::kFieldDistance, "5");
  v.coordLocks[CHALVView::kLockDistance] = 1;
  ASSERT_EQ(d.app.app.StartCommand(&d.doc, 10025, kStartEndRunning), 1);
  d.doc.AddCommandPoint(P(0, 0));
  v.UpdateRelativeDisplay(P(3, 4, 0));
  EXPECT_EQ(bar.Text(CHVNewCoordBar::kFieldDX), "3.00");
  EXPECT_EQ(bar.Text(CHVNewCoordBar::kFieldDistance), "5");
  EXPECT_FALSE(bar.Text(CHVNewCoordBar::kFieldAngle).empty());
}

TEST_F(ViewDisplayTest, OnlyAFocusedFieldOfTheDisplayIsSelected) {
  CHALVView& v = d.view();
  bar.focused = CHVNewCoordBar::kFieldDX;  // not one the absolute display writes
  v.UpdateCoordinateDisplay(&d.doc, P(1, 1, 0));
  EXPECT_TRUE(bar.selected.empty());
  bar.focused = CHVNewCoordBar::kFieldAngle;
  v.UpdateCoordinateDisplay(&d.doc, P(1, 1, 0));
  v.UpdateRelativeDisplay(P(1, 1, 0));
  EXPECT_EQ(bar.selected, (std::vector<int>{CHVNewCoordBar::kFieldAngle, CHVNewCoordBar::kFieldAngle}));
}

TEST_F(ViewDisplayTest, AHiddenBarIsLeftAloneAndAWriteDoesNotComeBackIn) {
  CHALVView& v = d.view();
  bar.visible = false;
  v.UpdateCoordinateDisplay(&d.doc, P(1, 1, 0));
  v.UpdateRelativeDisplay(P(1, 1, 0));
  EXPECT_EQ(bar.writes, 0);

  // A field whose change reaches the display again is not written twice.
  bar.visible = true;
  bar.onWrite = [&] { v.UpdateCoordinateDisplay(&d.doc, P(2, 2, 0)); };
  v.UpdateCoordinateDisplay(&d.doc, P(1, 1, 0));
  EXPECT_EQ(bar.writes, 5);
  EXPECT_EQ(bar.Text(CHVNewCoordBar::kFieldX), "1.00");
  // The guard is released: the next display runs.
  bar.onWrite = nullptr;
  v.UpdateCoordinateDisplay(&d.doc, P(2, 2, 0));
  EXPECT_EQ(bar.Text(CHVNewCoordBar::kFieldX), "2.00");
}

TEST_F(ViewDisplayTest, ClearingTheLocksClearsAllEight) {
  CHALVView& v = d.view();
  for (std::int32_t& lock : v.coordLocks) lock = 1;
  v.ClearCoordinateLocks();
  for (std::int32_t lock : v.coordLocks) EXPECT_EQ(lock, 0);
}

}  // namespace
