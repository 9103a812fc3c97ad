// The Info box on a shown frame: which panel the selection opens and its
// caption; the values a panel shows (unit scale, origin, right-hand Z,
// geographic angles); a typed value written back as one undo step, only
// when it changed, and a refused one leaving the entity alone; a panel
// whose entity went writes nothing; the panel's place stays on the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "infoboxfixture.h"
#include "platform/window/window.h"
#include "ui/infobox/curvepanels.h"
#include "ui/infobox/objectpanels.h"
#include "ui/infobox/pointpanels.h"
#include "ui/infobox/textpanels.h"

namespace {

using infoboxtest::P;

constexpr int kFieldX = 3058;
constexpr int kFieldY = 3059;
constexpr int kFieldZ = 3060;
constexpr int kPointList = 3450;
constexpr int kLength = 3106;
constexpr int kPointCount = 3111;
constexpr double kTolerance = 1e-9;

// Adds nothing to the fixture; it only gives these tests a suite name of their own.
class InfoBoxPanels : public infoboxtest::InfoBoxTest {};

TEST_F(InfoBoxPanels, TheSelectionOpensItsPanelWithItsCaption) {
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(3, 4)});
  // Start and end are the same point, which makes this a whole circle.
  const std::int32_t circle = Add(kEntCircleArc, {P(0, 0), P(1, 0), P(1, 0), P(0, 0)});
  const std::int32_t mark = Add(kEntPointMark, {P(1, 1), P(1, 1), P(2, 1)});
  const std::int32_t text = Add(kEntText3D, {P(0, 0), P(4, 0), P(0, 1), P(4, 1)}, "abc");
  const std::int32_t grouped1 = Add(kEntVector, {P(0, 0), P(1, 0)});
  const std::int32_t grouped2 = Add(kEntVector, {P(0, 1), P(1, 1)});
  // The shared number 5 makes the two lines one object, and the caption shows that number in place
  // of an entity index.
  doc.SetEntityGroup(grouped1, 5);
  doc.SetEntityGroup(grouped2, 5);
  struct Case {
    const char* name;
    std::vector<std::int32_t> selected;
    int kind;
    std::string caption;
  };
  // A group opens one panel for all its members, while ungrouped entities of different types get
  // the Multiple panel, whose caption has no number.
  const std::vector<Case> cases = {
      {"a line", {line}, kPanelVector, "Info Box--Vector (" + std::to_string(line) + ")"},
      {"a circle", {circle}, kPanelCircleArc, "Info Box--Circle/Arc (" + std::to_string(circle) + ")"},
      {"a point mark", {mark}, kPanelPointMark, "Info Box--Point Mark (" + std::to_string(mark) + ")"},
      {"a text", {text}, kPanelText, "Info Box--Text (" + std::to_string(text) + ")"},
      {"a group", {grouped1, grouped2}, kPanelGridSolidGroup, "Info Box--Group (5)"},
      {"two kinds", {line, text}, kPanelMultiple, "Multiple"},
  };
  for (const Case& c : cases) {
    Select(c.selected);
    CInfoPanel* panel = Expand();
    // The panel is used right after this, so a missing one has to end the test here.
    ASSERT_NE(panel, nullptr) << c.name;
    EXPECT_EQ(frame().m_nInfoPanelKind & kPanelKindMask, c.kind) << c.name;
    EXPECT_TRUE(panel->IsVisible()) << c.name;
    EXPECT_EQ(panel->Window()->Caption(), c.caption) << c.name;
  }
}

TEST_F(InfoBoxPanels, AVectorShowsItsPointInUserUnitsFromTheOriginWithRightHandZ) {
  doc.m_dDrawingUnit = 2.0;
  doc.SetOrigin(10.0, 20.0, 0.0);
  app().m_nCoordSystem = 1;
  const std::int32_t line = Add(kEntVector, {P(10, 20, 0), P(14, 26, 3)});
  Select({line});
  auto* panel = ExpandAs<CVectorInfoPanel>();
  ASSERT_NE(panel, nullptr);
  Choose(kPointList, 1);
  // Each value is the stored one less the origin, divided by the unit: (14 - 10) / 2 = 2 and (26 -
  // 20) / 2 = 3. Z also turns its sign, -(3 - 0) / 2 = -1.5.
  EXPECT_DOUBLE_EQ(panel->PointX(), 2.0);
  EXPECT_DOUBLE_EQ(panel->PointY(), 3.0);
  EXPECT_DOUBLE_EQ(panel->PointZ(), -1.5);
  EXPECT_EQ(Shown(kPointCount), "2");

  // A typed Z is stored with its sign turned back, in drawing units.
  Type(kFieldZ, "-1");
  // The way back undoes both steps: -1 becomes 1 by the sign and 2 by the unit.
  EXPECT_NEAR(Points(line)[1].z, 2.0, kTolerance);
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  // The line now runs 4, 6 and 2 along the axes, so its length is sqrt(56) = 7.483, shown as about
  // 3.74. The tolerance leaves room for the rounding of the shown text.
  const double length = std::hypot(4.0, 6.0, 2.0) / 2.0;  // drawing units over the unit scale
  EXPECT_NEAR(ShownNumber(kLength), length, 0.01);
  doc.Undo();
  EXPECT_NEAR(Points(line)[1].z, 3.0, kTolerance);
}

TEST_F(InfoBoxPanels, AFieldLeftAsItWasOrRefusedWritesNothing) {
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(3, 4)});
  Select({line});
  ASSERT_NE(ExpandAs<CVectorInfoPanel>(), nullptr);
  const std::vector<PointRecord> before = Points(line);

  // Dropped without a message, unlike the two entries after it. That is why three edits give only
  // two boxes.
  Type(kFieldX, "0.005");  // below the panel's smallest change
  Type(kFieldY, "abc");    // no number
  Type(kFieldY, "1e12");   // outside the coordinate range
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_EQ(Points(line)[0].x, before[0].x);
  EXPECT_EQ(Points(line)[0].y, before[0].y);
  ASSERT_EQ(messages.boxes.size(), 2u);
  EXPECT_NE(messages.boxes[0].text.find("Please enter a number between"), std::string::npos);
  // A refused entry is replaced by the stored value, so the bad text cannot be picked up again
  // when the field is left.
  EXPECT_DOUBLE_EQ(ShownNumber(kFieldY), 0.0);
}

TEST_F(InfoBoxPanels, ThePointChosenStaysChosenAndFollowsAShorterEntity) {
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(1, 0), P(2, 0), P(3, 0)});
  const std::int32_t shorter = Add(kEntVector, {P(0, 5), P(7, 5)});
  Select({line});
  auto* panel = ExpandAs<CVectorInfoPanel>();
  ASSERT_NE(panel, nullptr);
  Choose(kPointList, 2);
  frame().RefreshInfoBox();
  // A refresh fills the list anew and must not throw the choice back to the first point.
  EXPECT_EQ(panel->ChosenPoint(), 2);
  EXPECT_DOUBLE_EQ(panel->PointX(), 2.0);
  Select({shorter});
  frame().RefreshInfoBox();
  // Both entities are vectors, so the same panel object is used again and the pointer taken
  // earlier stays valid.
  ASSERT_EQ(frame().CurrentInfoPanel(), panel);
  // Index 2 does not exist in an entity of two points, so the choice drops to the last one, index
  // 1, whose x is 7.
  EXPECT_EQ(panel->ChosenPoint(), 1);
  EXPECT_DOUBLE_EQ(panel->PointX(), 7.0);
  EXPECT_EQ(Window().ListViewItemCount(kPointList), 2);
  EXPECT_EQ(panel->Window()->Caption(), "Info Box--Vector (" + std::to_string(shorter) + ")");
}

TEST_F(InfoBoxPanels, APanelWhoseEntityWentAsksForARefreshAndWritesNothing) {
  const std::int32_t a = Add(kEntVector, {P(0, 0), P(1, 0)});
  const std::int32_t b = Add(kEntVector, {P(0, 3), P(1, 3)});
  Select({a});
  ASSERT_NE(ExpandAs<CVectorInfoPanel>(), nullptr);
  // Takes away any request left over from opening the panel, so the one found at the end must come
  // from the refused edit.
  TakeRefreshRequest();
  // The entity is deleted under the panel; b takes its index.
  doc.SetEntityFlags(a, kMarkSelected | 0x80);
  doc.DeleteMarkedEntities(0x80, 1);
  // Index 0 is valid and selected again, but now stands for the other line. A panel that checked
  // only its index would write 50 into the wrong entity.
  doc.OrEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  Type(kFieldX, "50");
  EXPECT_EQ(Points(0)[0].x, 0.0);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
  EXPECT_TRUE(TakeRefreshRequest());
  (void)b;
}

TEST_F(InfoBoxPanels, ClearingTheSelectionClosesThePanelAndAHiddenOneIsReplaced) {
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(1, 0)});
  const std::int32_t text = Add(kEntText3D, {P(0, 0), P(4, 0), P(0, 1), P(4, 1)}, "abc");
  Select({line});
  ASSERT_NE(Expand(), nullptr);
  doc.ClearSelection(1);
  // Clearing the selection is enough; no refresh is needed to drop the panel and its kind.
  EXPECT_EQ(frame().CurrentInfoPanel(), nullptr);
  EXPECT_EQ(frame().m_nInfoPanelKind, 0);

  Select({line});
  ASSERT_NE(Expand(), nullptr);
  Notify(platform::kIdCancelButton, 0);  // Esc hides it
  EXPECT_EQ(frame().GetVisibleInfoPanel(), nullptr);
  // Esc only hides the panel. The frame still holds it, so code that needs a panel on show has to
  // ask for the visible one.
  ASSERT_NE(frame().CurrentInfoPanel(), nullptr);
  Select({text});
  // The hidden panel was built for a line, so expanding on a text must build a new one and not
  // just show the old one again.
  ASSERT_NE(dynamic_cast<CTextInfoPanel*>(Expand()), nullptr);
  EXPECT_EQ(frame().m_nInfoPanelKind & kPanelKindMask, kPanelText);
}

TEST_F(InfoBoxPanels, ThePanelIsPlacedInsideEveryEdgeOfTheScreen) {
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(1, 0)});
  Select({line});
  const platform::Rect screen = platform::ScreenRect();
  const int far = 100000;
  // The pairs push the stored place past the top left, the bottom right and the bottom left, so
  // each of the four edges is crossed at least once.
  for (const auto& [left, top] : std::vector<std::pair<int, int>>{{-far, -far}, {far, far}, {-far, far}}) {
    WriteIniInt("Infobox", "Left", left);
    WriteIniInt("Infobox", "Top", top);
    // The place is written to the settings before each pass, so every Expand() has to bring a new
    // bad position back inside.
    ASSERT_NE(Expand(), nullptr);
    const platform::Rect placed = Window().WindowRect();
    EXPECT_GE(placed.left, screen.left) << left;
    EXPECT_GE(placed.top, screen.top) << top;
    EXPECT_LE(placed.right, screen.right) << left;
    EXPECT_LE(placed.bottom, screen.bottom) << top;
  }
}

TEST_F(InfoBoxPanels, AnIdleRefreshFollowsAnEditThatMovedTheShownPoint) {
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(5, 0)});
  Select({line});
  auto* panel = ExpandAs<CVectorInfoPanel>();
  ASSERT_NE(panel, nullptr);
  PointRecord moved = P(9, 1);
  // The point is written straight into the document, past the panel, so nothing tells the panel
  // that its value is out of date.
  doc.PutPoints(&moved, 1, Record(line).firstPoint, 1);
  doc.UpdateEntityExtents(line, 1);
  // This refresh has to notice the change by itself. The selection and the entity index are the
  // same as before, so comparing those would not be enough.
  frame().RefreshInfoBoxWhenChanged();
  EXPECT_DOUBLE_EQ(panel->PointX(), 9.0);
  EXPECT_DOUBLE_EQ(ShownNumber(kFieldX), 9.0);
}

}  // namespace
