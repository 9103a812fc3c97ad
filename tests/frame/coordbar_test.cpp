// The coordinate bar: which fields it lays out, the locks typed into them,
// and its edit fields' report and key routing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QWidget>
#include <cmath>
#include <memory>
#include <vector>

#include "frame/bars/coordbar.h"
#include "frame/bars/hvcontrols.h"
#include "support/widgetapp.h"
#include "view/viewcmd_fixture.h"

namespace {

using Bar = CHVNewCoordBar;
using viewcmdtest::P;

// Indexes into the view's coordLocks array, where 1 means a value is held and 0 that it was
// released. They are not field numbers: the locks put the angle (6) before the distance (7), while
// the bar lists its distance field before its angle field, so the two numberings must not be
// mixed.
constexpr std::int32_t kLockX = 0, kLockDX = 3, kLockAngle = 6, kLockDistance = 7;

// Holds a drawing, the settings and the bar over them. SetUp builds neither drawing nor bar, so a
// test calls Make before anything else and then drives the bar through Type, reading the result
// from the view or the frame.
class CoordBarTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }

  // A bar over a drawing (2-D or 3-D), laid out.
  void Make(bool twoD, int plane = 0, int zDirection = -1) {
    // The bar was built on the old drawing's frame, so it has to go before that drawing does. This
    // matters when a test calls Make more than once, as the table-driven ones do.
    bar.reset();
    drawing.reset();  // one application object at a time
    drawing = std::make_unique<viewcmdtest::Drawing>(twoD);
    // The bar gets its settings through a callback that reads this member, so both values must be
    // in place before the bar is laid out.
    settings.workingPlane2D = plane;
    settings.zDirection = zDirection;
    bar = std::make_unique<Bar>(drawing->app.frame, [this] { return settings; });
    ASSERT_TRUE(bar->Create());
    bar->LayoutControls();
  }
  CHALVView& view() { return drawing->view(); }
  CHALVDoc& doc() { return drawing->doc; }
  // The user types into the field and leaves it.
  void Type(int field, const char* text) {
    // A gtest ASSERT returns from the enclosing function, which must be void; that is why the
    // helpers that use it return nothing. Typing into a field the current layout lacks stops here,
    // before any text is set.
    ASSERT_TRUE(bar->HasField(field)) << field;
    bar->SetFieldText(field, text);
    // The end of an edit is reported by control id, not by field number, so the field number is
    // looked up in the bar's id table first.
    bar->OnEditDone(Bar::kFieldControlIds[static_cast<std::size_t>(field)]);
  }
  // Walks the field numbers upward, so the result is in ascending order and an expected list must
  // be written in that order too.
  std::vector<int> Fields() const {
    std::vector<int> out;
    for (int f = 0; f < Bar::kFieldCount; ++f)
      if (bar->HasField(f)) out.push_back(f);
    return out;
  }

  std::unique_ptr<viewcmdtest::Drawing> drawing;
  CoordBarSettings settings;
  std::unique_ptr<Bar> bar;  // goes before the drawing
};

// A 2-D drawing loses the axis its plane hides together with the relative field of that axis:
// plane 0 drops Z and DZ, plane 1 X and DX, plane 2 Y and DY. A 3-D drawing keeps all six axis
// fields and the distance but has no angle.
TEST_F(CoordBarTest, FieldsFollowTheDrawingAndThePlaneSetting) {
  using F = std::vector<int>;
  struct Case {
    bool twoD;
    int plane;
    F fields;
  };
  const Case cases[] = {
      {true, 0, F{Bar::kFieldX, Bar::kFieldY, Bar::kFieldDX, Bar::kFieldDY, Bar::kFieldDistance, Bar::kFieldAngle}},
      {true, 1, F{Bar::kFieldY, Bar::kFieldZ, Bar::kFieldDY, Bar::kFieldDZ, Bar::kFieldDistance, Bar::kFieldAngle}},
      {true, 2, F{Bar::kFieldX, Bar::kFieldZ, Bar::kFieldDX, Bar::kFieldDZ, Bar::kFieldDistance, Bar::kFieldAngle}},
      {false, 0, F{Bar::kFieldX, Bar::kFieldY, Bar::kFieldZ, Bar::kFieldDX, Bar::kFieldDY, Bar::kFieldDZ,
                   Bar::kFieldDistance}},
  };
  for (const Case& c : cases) {
    Make(c.twoD, c.plane);
    EXPECT_EQ(Fields(), c.fields) << "2-D " << c.twoD << " plane " << c.plane;
    ASSERT_NE(bar->LayerList(), nullptr);
    EXPECT_EQ(bar->LayerList()->Count(), 256);
    // An entry carries its layer number from bit 16 upward, so the last of the 256 entries, layer
    // 255, holds 0xFF0000.
    EXPECT_EQ(bar->LayerList()->ItemData(255), 255u << 16);
    // Each field starts at "0" and stands right of the one before.
    int lastLeft = -1;
    // Relies on the case's list being in layout order from left to right. The start value of -1
    // lets the first label stand at 0.
    for (int f : c.fields) {
      EXPECT_EQ(bar->FieldText(f), "0");
      // A field's label has the control id just below that of its edit field, so the position is
      // measured on the label.
      const platform::Rect g = bar->Label(Bar::kFieldControlIds[static_cast<std::size_t>(f)] - 1)->Geometry();
      EXPECT_GT(g.left, lastLeft);
      lastLeft = g.left;
    }
  }
}

// Make first lays out the six fields of plane 0. With the document gone there is no drawing to
// choose by, so the second layout has to bring Z and DZ back and reach eight.
TEST_F(CoordBarTest, WithoutADocumentEveryFieldAndLayerOne) {
  Make(true);
  drawing->app.frame.SetActiveChildDocument(nullptr);
  bar->LayoutControls();
  EXPECT_EQ(Fields().size(), 8u);
  EXPECT_EQ(bar->LayerList()->GetCurSel(), 1);
}

TEST_F(CoordBarTest, SwitchesTakeFieldsAndTheListAway) {
  Make(true);
  // These switches have their own numbering, with the layer list at 0 and X at 3, and are not
  // indexed by field number. Switching X off leaves DX in place, as each has its own switch.
  drawing->app.frame.m_bCoordBarField[0] = false;  // Layer
  drawing->app.frame.m_bCoordBarField[3] = false;  // X
  bar->LayoutControls();
  EXPECT_EQ(bar->LayerList(), nullptr);
  EXPECT_FALSE(bar->HasField(Bar::kFieldX));
  EXPECT_TRUE(bar->HasField(Bar::kFieldDX));
}

// With X switched off the absolute group starts at Y, while the relative group still starts at DX.
TEST_F(CoordBarTest, FocusGoesToTheFirstFieldThereIs) {
  Make(true);
  drawing->app.frame.m_bCoordBarField[3] = false;  // X
  bar->LayoutControls();
  QWidget* window = nullptr;
  // The test has no direct access to the bar's widget, so it looks it up among the top-level
  // windows by object name.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->objectName() == "bar 8179") window = w;
  ASSERT_NE(window, nullptr);
  window->show();
  window->activateWindow();
  // Activation arrives as an event, so the queue is run before the window is asked whether it is
  // active. Without an active window no field can take the focus, and the test is skipped instead
  // of failing.
  QApplication::processEvents();
  if (!window->isActiveWindow()) GTEST_SKIP() << "the window system gives no focus";
  bar->FocusAbsoluteFields();
  EXPECT_EQ(bar->FocusedField(), Bar::kFieldY);
  bar->FocusRelativeFields();
  EXPECT_EQ(bar->FocusedField(), Bar::kFieldDX);
}

TEST_F(CoordBarTest, RelativeFieldCountsFromTheLastPointAndAbsoluteUnlocksIt) {
  Make(true);
  doc().AddCommandPoint(P(5, 5, 0));
  view().cursorPoint = P(7, 9, 0);
  // The typed 10 counts from the last point's x, so 5 + 10 = 15. The other two coordinates stay at
  // the cursor's 9 and 0 and are not taken from the last point.
  Type(Bar::kFieldDX, "10");
  EXPECT_DOUBLE_EQ(view().cursorPoint.x, 15.0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.y, 9.0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.z, 0.0);
  EXPECT_EQ(view().coordLocks[kLockDX], 1);

  doc().SetOrigin(1, 0, 0);
  // X and DX both fix the same axis, so locking one has to release the other. The value counts
  // from the origin set above: 1 + 2 = 3.
  Type(Bar::kFieldX, "2");
  EXPECT_EQ(view().coordLocks[kLockX], 1);
  EXPECT_EQ(view().coordLocks[kLockDX], 0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.x, 3.0) << "absolute from the drawing origin";
}

TEST_F(CoordBarTest, RelativeLocksWithoutAPointAreDropped) {
  Make(true);
  view().cursorPoint = P(7, 9, 0);
  // With no last point to count from, the 10 is added to the cursor's own x, 7 + 10 = 17. The lock
  // is then released; kept, it would have no fixed base for the next cursor position.
  Type(Bar::kFieldDX, "10");
  EXPECT_DOUBLE_EQ(view().cursorPoint.x, 17.0) << "from the cursor";
  EXPECT_EQ(view().coordLocks[kLockDX], 0);
}

TEST_F(CoordBarTest, DistanceAndAngleArePolarFromTheLastPoint) {
  Make(true);
  doc().AddCommandPoint(P(1, 1, 0));
  view().cursorPoint = P(4, 1, 0);
  // The cursor lies straight to the right of the last point (1,1), so a distance of 5 in that
  // direction gives (6,1).
  Type(Bar::kFieldDistance, "5");
  // Distance alone: along the cursor's direction, and the fixed-distance
  // constraint for the next point.
  EXPECT_NEAR(view().cursorPoint.x, 6.0, 1e-9);
  EXPECT_NEAR(view().cursorPoint.y, 1.0, 1e-9);
  // A reference into the frame, so the checks below see what the bar has written there.
  const CMainFrame::PointConstraints& c = drawing->app.frame.m_pointConstraints;
  EXPECT_TRUE(c.modes & CMainFrame::kConstraintFixedDistance);
  EXPECT_DOUBLE_EQ(c.fixedDistance, 5.0);
  EXPECT_TRUE(c.releaseDistanceOnSet);

  // The distance of 5 is still held from the step before, so 90 degrees around (1,1) gives (1, 1 +
  // 5) = (1,6).
  Type(Bar::kFieldAngle, "90");
  EXPECT_NEAR(view().cursorPoint.x, 1.0, 1e-9);
  EXPECT_NEAR(view().cursorPoint.y, 6.0, 1e-9);
}

TEST_F(CoordBarTest, AngleAloneTurnsTheCursorAndSetsTheCustomAngle) {
  Make(true);
  doc().AddCommandPoint(P(0, 0, 0));
  view().cursorPoint = P(3, 4, 0);
  // The cursor (3,4) is 5 away from the last point at the origin. Turning it to 0 degrees keeps
  // that length and gives (5,0).
  Type(Bar::kFieldAngle, "0");
  EXPECT_NEAR(view().cursorPoint.x, 5.0, 1e-9);
  EXPECT_NEAR(view().cursorPoint.y, 0.0, 1e-9);
  const CMainFrame::PointConstraints& c = drawing->app.frame.m_pointConstraints;
  // Compares the whole mask, not one bit, so a further constraint set by mistake would fail here.
  EXPECT_EQ(c.modes, 0x800u);
  EXPECT_EQ(view().coordLocks[kLockAngle], 0) << "the angle holds through the constraint";
}

// A distance needs a last point as its centre. Without one its lock is released and no constraint
// reaches the frame, but the X lock typed before still applies: x stays 2 and y keeps the cursor's
// 4.
TEST_F(CoordBarTest, DistanceBeforeAnyPointIsUnlockedAndOtherLocksStillMove) {
  Make(true);
  view().cursorPoint = P(3, 4, 0);
  Type(Bar::kFieldX, "2");
  Type(Bar::kFieldDistance, "5");
  EXPECT_EQ(view().coordLocks[kLockDistance], 0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.x, 2.0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.y, 4.0);
  EXPECT_FALSE(drawing->app.frame.m_pointConstraints.modes & CMainFrame::kConstraintFixedDistance);
}

// The distance field exists in a 3-D drawing, yet a value typed there is not applied even though
// there is a last point: the lock is released and x stays 4.
TEST_F(CoordBarTest, PolarLocksInA3DDrawingAreDropped) {
  Make(false);
  doc().AddCommandPoint(P(1, 1, 0));
  view().cursorPoint = P(4, 1, 0);
  Type(Bar::kFieldDistance, "5");
  EXPECT_EQ(view().coordLocks[kLockDistance], 0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.x, 4.0);
}

TEST_F(CoordBarTest, ZIsReversedExactlyWhenTheDirectionSettingIsOne) {
  struct Case {
    int zDirection;
    double z;
  };
  // With the origin at z = 10 a typed 3 gives 10 + 3 = 13, or 10 - 3 = 7 when reversed. Both -1
  // and 0 count as the normal direction, so the setting must not be tested as a plain true or
  // false.
  for (const Case& c : {Case{-1, 13.0}, Case{0, 13.0}, Case{1, 7.0}}) {
    Make(false, 0, c.zDirection);
    doc().SetOrigin(0, 0, 10);
    Type(Bar::kFieldZ, "3");
    EXPECT_DOUBLE_EQ(view().cursorPoint.z, c.z) << "direction " << c.zDirection;
  }
}

TEST_F(CoordBarTest, SidePlaneSwapsTheHiddenAxisWithZ) {
  // Plane 1 hides x: the bar's Y and Z fields give the world's y and z of
  // the plane's coordinates, and the typed z lands in x after the swap back.
  Make(true, 1);
  view().cursorPoint = P(0, 0, 0);
  // The 4 typed as Z must show up in the world's x, the axis plane 1 hides, while the world's z
  // stays 0.
  Type(Bar::kFieldZ, "4");
  EXPECT_DOUBLE_EQ(view().cursorPoint.x, 4.0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.z, 0.0);
}

TEST_F(CoordBarTest, NoLockLeavesTheCursor) {
  Make(true);
  view().cursorPoint = P(3, 4, 0);
  // Nothing has been typed, so no lock is set and the call must leave the cursor where it is.
  EXPECT_EQ(bar->OnEditDone(1234), 0);
  EXPECT_DOUBLE_EQ(view().cursorPoint.x, 3.0);
  double x = 1, y = 2, z = 3;
  drawing->app.frame.SetActiveChildView(nullptr);
  // The lock is set on the view after it stopped being the active one. The X field still shows
  // "0", so applying the lock would be seen as a change of x from 1.
  view().coordLocks[kLockX] = 1;
  bar->ApplyLockedFields(x, y, z);
  EXPECT_EQ(x, 1.0) << "no active view: unchanged";
}

TEST_F(CoordBarTest, RightClickOnTheLayerListOpensTheLayerPageUnlessAModalBoxIsOpen) {
  Make(true);
  CMainFrame& frame = drawing->app.frame;
  // Holds the position of the layer page in the options sheet, where 0 stands for a sheet without
  // one. The 3 must turn up in m_nLastOptionsPage once the page has been opened.
  drawing->app.app.m_nPagePos[static_cast<std::size_t>(kPageLayer)] = 3;
  frame.m_nLastOptionsPage = 0;
  frame.m_nModal = 1;
  bar->LayerList()->OnRButtonDown();
  EXPECT_EQ(frame.m_nLastOptionsPage, 0) << "only a beep";
  frame.m_nModal = 0;
  bar->LayerList()->OnRButtonDown();
  EXPECT_EQ(frame.m_nLastOptionsPage, 3);
  // A sheet without a layer page opens nothing.
  frame.m_nLastOptionsPage = 0;
  drawing->app.app.m_nPagePos[static_cast<std::size_t>(kPageLayer)] = 0;
  bar->LayerList()->OnRButtonDown();
  EXPECT_EQ(frame.m_nLastOptionsPage, 0);
}

// ---- The edit fields --------------------------------------------------------------

class BarFieldTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    barWindow = std::make_unique<platform::ControlBarWindow>(99);
    barWindow->SetClientSize(300, 30);
  }
  // The edit fields are locals of the tests and are built on this window. They go at the end of
  // the test body, before the fixture releases the window.
  std::unique_ptr<platform::ControlBarWindow> barWindow;
  // Control ids in the order the fields reported them.
  std::vector<int> reports;
};

// A key press marks the field as typed, and leaving a marked field reports its id and clears the
// mark. Two presses therefore give one report, and leaving a second time gives none.
TEST_F(BarFieldTest, TypingAndLeavingReportsOnceLeavingUntypedNever) {
  CHVEdit edit(*barWindow, 3008, {0, 0, 60, 20}, [this](int id) { reports.push_back(id); return 0; }, nullptr);
  edit.OnKillFocus();
  EXPECT_TRUE(reports.empty());
  edit.OnKeyDown();
  edit.OnKeyDown();
  edit.OnKillFocus();
  edit.OnKillFocus();
  EXPECT_EQ(reports, std::vector<int>{3008});
  EXPECT_FALSE(edit.Typed());
}

TEST_F(BarFieldTest, KeysPassOnlyTheFieldTableAndTheFrameTablesComeBack) {
  testsupport::ScopedApp scoped;
  platform::MessageLoop& loop = scoped.app.m_messageLoop;
  platform::FrameWindow frame(loop, scoped.frame.Handle());
  const platform::AcceleratorTable* normal = platform::FindAcceleratorTable("IDR_ACCELERATOR1");
  ASSERT_NE(normal, nullptr);
  frame.SetAcceleratorTables({*normal});
  frame.AttachControlBar(*barWindow);
  frame.Show();
  CHVEdit edit(*barWindow, 2903, {0, 0, 60, 20}, [this](int id) { reports.push_back(id); return 0; }, &frame);
  QLineEdit* line = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == "edit 2903") line = qobject_cast<QLineEdit*>(w);
  ASSERT_NE(line, nullptr);

  // Space is a command of the frame's table but not of the field table: it
  // reaches the field as a character and marks it typed.
  QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
  // sendEvent delivers the key before it returns, so the text and the typed mark can be checked at
  // once.
  QCoreApplication::sendEvent(line, &space);
  EXPECT_EQ(line->text(), " ");
  EXPECT_TRUE(edit.Typed());
  platform::Message m;
  // The filter takes WM_COMMAND alone, so other messages in the queue do not disturb the check.
  EXPECT_FALSE(loop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand));

  // Esc is in both: it becomes the command and the field does not see it.
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(line, &esc);
  ASSERT_TRUE(loop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand));
  EXPECT_EQ(platform::CommandIdOf(m.wParam), 10070);
  // Handling a key must leave the frame with exactly the table it had before, or its own shortcuts
  // would stop working after a key press in a field.
  ASSERT_EQ(frame.AcceleratorTables().size(), 1u);
  EXPECT_EQ(frame.AcceleratorTables()[0].name, "IDR_ACCELERATOR1");
}

// ---- Layer entries ------------------------------------------------------------------

TEST(LayerComboItem, NumberNameAndLookFollowTheLayerStatus) {
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  doc.SetLayerName(0, "Walls");
  doc.SetLayerStatus(0, kLayerHasEntities | kLayerVisible | kLayerEditable);
  doc.SetLayerStatus(12, kLayerVisible);  // visible, not editable
  doc.SetLayerStatus(200, 0);             // hidden

  // The first value is the entry's item data with the layer number from bit 16 upward, the next
  // two say whether the entry is selected and disabled.
  const auto shown = DrawLayerComboItem({0u << 16, false, false}, &doc);
  ASSERT_TRUE(shown);
  // The text starts with a star for a layer with entities, or a space, then the number in three
  // places and two spaces, so the name begins at column 6. The whole text is filled up to 60
  // characters.
  EXPECT_EQ(shown->text.substr(0, 11), "*  0  Walls");
  EXPECT_EQ(shown->text.size(), 60u);
  EXPECT_FALSE(shown->strikeOut);

  const auto locked = DrawLayerComboItem({12u << 16, true, false}, &doc);
  ASSERT_TRUE(locked);
  EXPECT_EQ(locked->text.substr(0, 6), "  12  ");
  EXPECT_TRUE(locked->strikeOut);
  EXPECT_EQ(locked->textColor, 0xFFFFFFu) << "selected: highlight text";

  const auto hidden = DrawLayerComboItem({200u << 16, false, false}, &doc);
  ASSERT_TRUE(hidden);
  EXPECT_TRUE(hidden->strikeOut);
  EXPECT_EQ(hidden->textColor, 0x02C0C0C0u);

  // 0x1000000 is 256 << 16, one past the last layer, 255.
  EXPECT_FALSE(DrawLayerComboItem({0x1000000, false, false}, &doc)) << "no layer";
  EXPECT_FALSE(DrawLayerComboItem({0, false, true}, &doc)) << "disabled";
  EXPECT_FALSE(DrawLayerComboItem({0, false, false}, nullptr)) << "no document";
}

}  // namespace
