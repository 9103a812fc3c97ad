/*
 * Exercises the option boxes of the drawing commands (circles, polygon, arcs, zoom, curves, image
 * loading) through simulated controls. Settings in `options()` are written before a box opens,
 * because opening it is what fills the controls. Text and check marks are then changed, and either
 * leaving a field or calling `Read()` carries them back to the settings, where the test compares
 * them. `Read()` answers 1 when the entries are accepted and 0 when one is refused, and message
 * boxes are recorded so that refusals can be counted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/optionboxes.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/drawingdialogs.h"
#include "ui/dialogs/command/viewrundialogs.h"

namespace {

using testsupport::OptionBoxTest;

constexpr std::uint16_t kCmdCircleOutside = 10030;
constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
constexpr std::uint16_t kCmdCircleTangent3Lines = 10487;
constexpr std::uint16_t kCmdCircleSameAs = 10475;
constexpr std::uint16_t kCmdPolygonEdge = 10077;
constexpr std::uint16_t kCmdPolygonCenter = 10078;
constexpr std::uint16_t kCmdArc = 10068;
constexpr std::uint16_t kCmdArcRadius = 10219;
constexpr std::uint16_t kCmdArc3Point = 10076;
constexpr std::uint16_t kCmdTangentArc = 10603;
constexpr std::uint16_t kCmdZoom = 10229;
constexpr std::uint16_t kCmdZoomKeepSize = 10329;
constexpr std::uint16_t kCmdCurve = 10026;
constexpr std::uint16_t kCmdBezier = 10028;
constexpr std::uint16_t kCmdSetView = 10301;
constexpr std::uint16_t kCmdWalkThrough = 10657;

constexpr int kZoomFactorField = 3007;
constexpr int kZoomResetCheck = 3909;
constexpr int kLineRadio = 3402;
constexpr int kRadiusLabel = 3702;
constexpr int kRadiusField = 3043;
constexpr int kAngleField = 3031;
constexpr int kSelectedOnlyCheck = 3689;
constexpr int kSameAsButton = 3224;
// The same id as `kLineRadio`. Control ids are only distinct within one template, so 3402 is a
// radio button in the circle box and a check box in the polygon and curve boxes.
constexpr int kAsLineCheck = 3402;
constexpr int kSidesField = 3011;
constexpr int kTypeList = 3201;
constexpr int kLengthField = 3880;
constexpr int kRunAviCheck = 3728;
constexpr std::uint16_t kCmdLoadImage = 10209;
constexpr int kKeepRatioCheck = 3535;

// Used as the drawing unit, so a stored length is the shown number times 25.4.
constexpr double kInch = 25.4;

// Adds to the option box fixture a document without command feedback and short access to the
// command settings.
class DrawingDialogsTest : public OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // A skip raised in the base `SetUp` only returns from that function, so it has to be tested
    // here before `doc` is touched.
    if (IsSkipped()) return;
    // Field events read the box back at once (no rubber band to redraw).
    doc.SetCommandFeedback(false);
  }
  // Returns a reference, so a test can prepare settings through it before `Start` and see what a
  // readout stored afterwards.
  CommandOptionValues& options() { return app().m_cmdOptions; }
};

TEST_F(DrawingDialogsTest, EveryBoxOpensInBothFormsWithItsControls) {
  // Each row gives the template expected in either form. Where both numbers are equal, as for Set
  // View with 8088, the command has one template and no separate floating form.
  struct Case {
    std::uint16_t command;
    std::uint16_t stripTemplate;
    std::uint16_t floatingTemplate;
    const char* caption;
    int control;  // one control both forms have
  } cases[] = {
      {kCmdZoom, 8006, 8254, "Zoom", kZoomFactorField},
      {kCmdCircleCenterRadius, 8008, 8207, "Circle", kRadiusField},
      {kCmdPolygonCenter, 8007, 8219, "Polygon", kSidesField},
      {kCmdArc, 8009, 8224, "Arc", kAngleField},
      {kCmdTangentArc, 8160, 8223, "Arc 6", kLengthField},
      {kCmdCurve, 8010, 8231, "Curve", kAsLineCheck},
      {kCmdWalkThrough, 8185, 8252, "Walk-Through", kRunAviCheck},
      {kCmdSetView, 8088, 8088, "", platform::kIdOkButton},
  };
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.command << (strip ? " strip" : " floating"));
      // The lock word belongs to the application and not to the box, so it is cleared before each
      // opening to give every pass the same start.
      app().m_wInputLock[0] = 0;
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      ASSERT_NE(box->Window(), nullptr);
      // For Set View this is true in both passes, so the box must report the strip form and an
      // empty caption even when the floating form was asked for.
      const bool stripOnly = c.stripTemplate == c.floatingTemplate;
      EXPECT_EQ(box->windowTemplate, strip ? c.stripTemplate : c.floatingTemplate);
      EXPECT_EQ(box->stripForm, strip || stripOnly);
      EXPECT_EQ(Window(box).Caption(), strip || stripOnly ? "" : c.caption);
      EXPECT_TRUE(Window(box).HasDlgItem(c.control));
      EXPECT_TRUE(Window(box).IsVisible());
    }
  }
  app().m_wInputLock[0] = 0;
}

TEST_F(DrawingDialogsTest, RegisteredBoxesOpenTheirCommands) {
  // The unnamed ids are written as `std::uint16_t{...}` because the braced list must deduce a
  // single element type; a bare 10074 would be an `int` and the loop would not compile.
  for (std::uint16_t id : {kCmdZoom, kCmdZoomKeepSize, kCmdCircleOutside, std::uint16_t{10074}, std::uint16_t{10075},
                           std::uint16_t{10468}, kCmdCircleCenterRadius, kCmdCircleTangent3Lines, kCmdPolygonEdge,
                           kCmdPolygonCenter, kCmdArc, kCmdArc3Point, kCmdArcRadius, std::uint16_t{10220},
                           std::uint16_t{10469}, std::uint16_t{10476}, std::uint16_t{10600}, std::uint16_t{10602},
                           kCmdTangentArc, kCmdCurve, kCmdBezier, kCmdSetView, kCmdWalkThrough, kCmdLoadImage}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(IsOptionBoxBuilt(id));
  }
}

// ---- Circles ------------------------------------------------------------------------------

TEST_F(DrawingDialogsTest, CenterRadiusCircleReadsItsRadiusInDrawingUnitsAndItsDrawAs) {
  // The unit has to be set before the box opens, since the radius is converted when it is shown:
  // 254.0 stored divided by 25.4 gives "10.00".
  doc.m_dDrawingUnit = kInch;
  options().circle[kCircleRadiusSlot] = 10 * kInch;
  auto* box = StartBox<CCircleDialog>(kCmdCircleCenterRadius, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_EQ(window.GetDlgItemText(kRadiusField), "10.00");
  EXPECT_TRUE(window.IsDlgItemEnabled(kRadiusField));
  EXPECT_TRUE(window.IsDlgItemShown(kSameAsButton));
  EXPECT_TRUE(window.IsDlgItemEnabled(kSameAsButton));

  // Setting the radio button is not followed by a `Read()`. Leaving the radius field reads back
  // the whole box, so the Draw As choice is stored along with the radius.
  window.CheckDlgButton(kLineRadio, true);
  TypeAndLeave(box, kRadiusField, "2");
  // The typed 2 is multiplied by the unit, which makes 50.8 in the settings.
  EXPECT_DOUBLE_EQ(options().circle[kCircleRadiusSlot], 2 * kInch);
  EXPECT_EQ(options().circleSwitch[kCircleAsLineSlot], 1);
  EXPECT_EQ(options().circleSwitch[kCircleAsPlaneSlot], 0);
}

TEST_F(DrawingDialogsTest, CirclesWithoutARadiusNeverReadTheField) {
  // Differs from the 5 put into the field below, so a readout that took the field by mistake would
  // change the setting and be noticed.
  constexpr double kKept = 160.0;
  for (const bool strip : {false, true}) {
    SCOPED_TRACE(strip);
    options().circle[kCircleRadiusSlot] = kKept;
    CCommandOptionDialog* box = Start(kCmdCircleOutside, strip);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    // Floating: shown and disabled; strip: hidden.
    EXPECT_EQ(window.IsDlgItemShown(kRadiusField), !strip);
    EXPECT_EQ(window.IsDlgItemShown(kRadiusLabel), !strip);
    EXPECT_FALSE(window.IsDlgItemEnabled(kRadiusField));
    // Same As supplies a radius, so it is hidden in both forms when the command takes none.
    EXPECT_FALSE(window.IsDlgItemShown(kSameAsButton));
    // Selected Entities Only: hidden in the floating form, shown disabled in the strip.
    EXPECT_EQ(window.IsDlgItemShown(kSelectedOnlyCheck), strip);
    EXPECT_FALSE(window.IsDlgItemEnabled(kSelectedOnlyCheck));
    // The text is set directly although the field is disabled. The readout must still succeed and
    // ignore it, because the command and not the field's content decides whether a radius is read.
    window.SetDlgItemText(kRadiusField, "5");
    EXPECT_EQ(Read(), 1);
    EXPECT_DOUBLE_EQ(options().circle[kCircleRadiusSlot], kKept);
  }
}

TEST_F(DrawingDialogsTest, TangentToThreeLinesOffersSelectedEntitiesOnlyWhileSomethingIsSelected) {
  // The vector is sized to the work buffer's capacity, but the entity below takes only its first
  // two records.
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[1] = PointRecord{10.0, 0.0, 0.0, 0.0, 0};
  ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
  for (const bool selected : {true, false}) {
    SCOPED_TRACE(selected);
    doc.SetEntityFlags(0, selected ? kMarkSelected : 0);
    // The flag alone is not enough here: the selection list is rebuilt from the flags before the
    // box opens, because the box decides at opening whether the check is enabled.
    doc.RebuildSelectionList();
    CCommandOptionDialog* box = Start(kCmdCircleTangent3Lines, true);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    EXPECT_TRUE(window.IsDlgItemShown(kSelectedOnlyCheck));
    EXPECT_EQ(window.IsDlgItemEnabled(kSelectedOnlyCheck), selected);
    // With a selection the check also starts ticked, without one it starts clear.
    EXPECT_EQ(window.IsDlgButtonChecked(kSelectedOnlyCheck), selected);
    EXPECT_EQ(Read(), 1);
    // The passes run selected first, so the second one has to turn the `true` left by the first
    // into `false`; a readout that skipped the disabled check would fail here.
    EXPECT_EQ(app().m_inputSettings.applyToSelection, selected);
  }
}

TEST_F(DrawingDialogsTest, SameAsAsksTheMainFrameForTheRadiusOfAPickedCircle) {
  CCommandOptionDialog* box = Start(kCmdCircleCenterRadius, true);
  ASSERT_NE(box, nullptr);
  // Empties the queue of anything posted while the box opened, so the comparison below sees only
  // what the click posts.
  TakePostedCommands();
  ASSERT_TRUE(Window(box).ClickButton(kSameAsButton));
  EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdCircleSameAs});
}

// ---- Range errors ---------------------------------------------------------------------------

// A refused entry shows its field's range, puts the previous value back and
// makes the readout answer 0, so the point that would complete the command
// is not taken.
TEST_F(DrawingDialogsTest, ARefusedEntryShowsTheRangeKeepsTheSettingAndFailsTheReadout) {
  // One bad entry for each row, with the exact message and the text that must return to the field.
  // The radius rows with "0" show that the lower bound 0.000 is itself excluded, while "abc" shows
  // that text which is no number gets the same range message. The decimals in `shownAfter` follow
  // the box: the tangent arc shows three, the other radii two.
  struct Case {
    std::uint16_t command;
    int field;
    const char* typed;
    const char* message;
    const char* shownAfter;
  } cases[] = {
      {kCmdPolygonCenter, kSidesField, "2", "Please enter a number between 3 and 100", "6"},
      {kCmdZoom, kZoomFactorField, "-2", "Please enter a number between -1.000 and 10000000000.000", "1.00"},
      {kCmdArc, kAngleField, "400", "Please enter a number between -360 and 360", "30"},
      {kCmdArcRadius, kRadiusField, "0", "Please enter a number between 0.000 and 10000000000.000", "160.00"},
      {kCmdCircleCenterRadius, kRadiusField, "-5", "Please enter a number between 0.000 and 10000000000.000",
       "160.00"},
      {kCmdTangentArc, kRadiusField, "abc", "Please enter a number between 0.000 and 10000000000.000", "160.000"},
  };
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << c.command << (strip ? " strip" : " floating"));
      // A full copy taken before the box opens, so that a change made by opening it would be
      // caught as well as one made by the refused readout.
      const CommandOptionValues before = options();
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      // Created anew in each pass, so the count of one below belongs to this entry alone.
      testsupport::RecordingMessageBox boxes;
      Window(box).SetDlgItemText(c.field, c.typed);
      EXPECT_EQ(Read(), 0);
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.message);
      EXPECT_EQ(Window(box).GetDlgItemText(c.field), c.shownAfter);
      EXPECT_EQ(options().polygonSides, before.polygonSides);
      EXPECT_EQ(options().zoomFactor, before.zoomFactor);
      EXPECT_EQ(options().circle, before.circle);
      // The value shown again is taken as it is by the next readout.
      EXPECT_EQ(Read(), 1);
      // Exact comparison works because 160.00 carries the whole stored value; reading the restored
      // text loses no decimals.
      EXPECT_EQ(options().circle, before.circle);
    }
  }
}

// Here the refusal comes from leaving the field and not from a readout, and it must be reported
// once and not again on the way.
TEST_F(DrawingDialogsTest, LeavingARefusedFieldShowsTheRangeOnceAndKeepsTheSetting) {
  auto* box = StartBox<CPolygonDialog>(kCmdPolygonCenter, true);
  ASSERT_NE(box, nullptr);
  testsupport::RecordingMessageBox boxes;
  TypeAndLeave(box, kSidesField, "101");
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between 3 and 100");
  EXPECT_EQ(options().polygonSides, 6);
  // The upper bound is allowed: 101 is refused and 100 is taken. The count of messages at the end
  // stays at one, left over from the first entry.
  TypeAndLeave(box, kSidesField, "100");
  EXPECT_EQ(options().polygonSides, 100);
  // The number of sides is kept in the document as well as in the settings, and both must follow
  // an accepted entry.
  EXPECT_EQ(doc.m_nPolygonSide, 100);
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

// ---- Tangent Arc -------------------------------------------------------------------------------

TEST_F(DrawingDialogsTest, TangentArcLengthFollowsASmallerRadiusAndIsLimitedToTheCircle) {
  // A circle of radius 10 has a circumference of about 62.8, so the starting length of 10 is valid
  // until the radius shrinks.
  options().circle[kArcRadiusSlot] = 10.0;
  options().circle[kTangentArcLengthSlot] = 10.0;
  auto* box = StartBox<CArc6Dialog>(kCmdTangentArc, false);
  ASSERT_NE(box, nullptr);
  testsupport::RecordingMessageBox boxes;
  // Radius 1 gives a circumference of 2 x pi, about 6.28319. The length 10 exceeds it and is cut
  // to the circle without a message.
  TypeAndLeave(box, kRadiusField, "1");
  // The length is read again as shown.
  EXPECT_EQ(Window(box).GetDlgItemText(kLengthField), "6.283");
  // The stored length is the shown 6.283 and not the unrounded circumference, since the field's
  // text is what gets read.
  EXPECT_DOUBLE_EQ(options().circle[kTangentArcLengthSlot], 6.283);
  EXPECT_TRUE(boxes.boxes.empty());

  // Typing a length beyond the circle is a refusal, unlike the silent cut after a radius change.
  // The upper bound in the message is computed from the current radius of 1.
  Window(box).SetDlgItemText(kLengthField, "7");
  EXPECT_EQ(Read(), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Please enter a number between 0.000 and 6.283");
  EXPECT_DOUBLE_EQ(options().circle[kTangentArcLengthSlot], 6.283);
}

// ---- Arcs ------------------------------------------------------------------------------------

TEST_F(DrawingDialogsTest, ArcShowsTheFieldOfItsCommand) {
  // The radius field is checked for being enabled, the angle field for being both shown and
  // enabled. An arc through three points needs neither value.
  struct Case {
    std::uint16_t command;
    bool radiusEnabled;
    bool angleShown;
  } cases[] = {{kCmdArcRadius, true, false}, {kCmdArc, false, true}, {kCmdArc3Point, false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    CCommandOptionDialog* box = Start(c.command, false);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    EXPECT_EQ(window.IsDlgItemEnabled(kRadiusField), c.radiusEnabled);
    EXPECT_EQ(window.IsDlgItemShown(kAngleField), c.angleShown);
    EXPECT_EQ(window.IsDlgItemEnabled(kAngleField), c.angleShown);
  }
}

TEST_F(DrawingDialogsTest, ArcAngleIsShownAndStoredNegatedUnderGeographicAngles) {
  struct Case {
    std::int32_t geographic;
    const char* shown;
    double stored;
  } cases[] = {{0, "30", 45.0}, {1, "-30", -45.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.geographic);
    // Set before the box opens because the sign is turned when the angle is shown, and again when
    // it is stored: 30 appears as "-30", and a typed 45 is kept as -45.
    app().m_nGeographicAngle = c.geographic;
    // Written in each pass, because the previous one left its typed angle in this slot.
    options().circle[kArcAngleSlot] = 30.0;
    CCommandOptionDialog* box = Start(kCmdArc, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Window(box).GetDlgItemText(kAngleField), c.shown);
    TypeAndLeave(box, kAngleField, "45");
    EXPECT_DOUBLE_EQ(options().circle[kArcAngleSlot], c.stored);
  }
}

TEST_F(DrawingDialogsTest, LeavingFieldsWithoutTypingChangesNoSetting) {
  // More decimals than the field shows: a re-read would round it.
  constexpr double kRadius = 12.345678;
  // With three decimals this would be shown as 3.142, so a needless readout would store 3.142 and
  // be seen.
  constexpr double kLength = 3.14159265;
  options().circle[kArcRadiusSlot] = kRadius;
  options().circle[kTangentArcLengthSlot] = kLength;
  CCommandOptionDialog* box = Start(kCmdTangentArc, true);
  ASSERT_NE(box, nullptr);
  // Returns to the radius at the end, so the length field is also left towards another field and
  // the radius is left twice.
  for (int field : {kRadiusField, kLengthField, kRadiusField}) {
    Notify(box, field, platform::kEnSetFocus);
    Notify(box, field, platform::kEnKillFocus);
  }
  // Compared exactly and not within a tolerance, since the point is that the values were never
  // rewritten.
  EXPECT_EQ(options().circle[kArcRadiusSlot], kRadius);
  EXPECT_EQ(options().circle[kTangentArcLengthSlot], kLength);
}

// ---- Polygon ----------------------------------------------------------------------------------

TEST_F(DrawingDialogsTest, PolygonTypeBelongsToTheCenterVertexPolygonOnly) {
  // Zero at the start and the edge polygon first: its pass must leave the 0 standing, after which
  // the center polygon's pass changes it to 1.
  options().polygonType = 0;
  for (const std::uint16_t command : {kCmdPolygonEdge, kCmdPolygonCenter}) {
    SCOPED_TRACE(command);
    CCommandOptionDialog* box = Start(command, true);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    EXPECT_EQ(window.IsDlgItemShown(kTypeList), command == kCmdPolygonCenter);
    // The selection is made even where the list is hidden, to show that its notification has no
    // effect for the edge polygon.
    ASSERT_TRUE(window.SetCurSel(kTypeList, 1));
    Notify(box, kTypeList, platform::kCbnSelChange);
    EXPECT_EQ(options().polygonType, command == kCmdPolygonCenter ? 1 : 0);
  }
}

TEST_F(DrawingDialogsTest, SaveAsLineIsTheInverseOfTheDrawingKindsShapeSetting) {
  struct Case {
    std::int16_t twoD;
    // A pointer to member, so the same steps can run on the 2D setting and on the other one.
    std::int32_t CommandOptionValues::*setting;
  } cases[] = {{1, &CommandOptionValues::saveAsLine2D}, {0, &CommandOptionValues::saveAsLine}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.twoD);
    doc.m_n2DDrawing = c.twoD;
    // Member access binds tighter than `.*`, so this reads as `options().*(c.setting)`. The
    // setting 1 must show as an unticked box, and ticking it must store 0.
    options().*c.setting = 1;
    CCommandOptionDialog* box = Start(kCmdPolygonEdge, false);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(Window(box).IsDlgButtonChecked(kAsLineCheck));
    Window(box).CheckDlgButton(kAsLineCheck, true);
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(options().*c.setting, 0);
  }
}

// ---- Zoom and curves --------------------------------------------------------------------------

TEST_F(DrawingDialogsTest, ZoomTakesItsMinimumAndClearsResetOnlyForZoom) {
  struct Case {
    std::uint16_t command;
    // Whether the reset box is expected to be ticked, not whether it is visible.
    bool resetShown;
  } cases[] = {{kCmdZoom, false}, {kCmdZoomKeepSize, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    // Switched on for both commands, yet plain Zoom must open with the box clear. Only the other
    // zoom command shows the stored switch.
    options().zoomSwitch = 1;
    CCommandOptionDialog* box = Start(c.command, false);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Window(box).IsDlgButtonChecked(kZoomResetCheck), c.resetShown);
    // Leaving the factor only takes it into the box.
    TypeAndLeave(box, kZoomFactorField, "-1");
    // Leaving the field puts -1 into the box's own `number[0]`, while the setting stays at 1 until
    // `Read()` copies it over. The lower bound -1 is accepted.
    EXPECT_DOUBLE_EQ(box->number[0], -1.0);
    EXPECT_DOUBLE_EQ(options().zoomFactor, 1.0);
    EXPECT_EQ(Read(), 1);
    EXPECT_DOUBLE_EQ(options().zoomFactor, -1.0);
    // Restores the factor, because the next pass expects to find 1.0 after leaving the field.
    options().zoomFactor = 1.0;
  }
}

TEST_F(DrawingDialogsTest, CurvesShowAndKeepTheirOwnSaveAsLine) {
  // Opposite values, so a box that looked at the other curve's switch would show the wrong mark.
  options().curveSwitch = 1;
  options().bezierSwitch = 0;
  CCommandOptionDialog* box = Start(kCmdCurve, true);
  ASSERT_NE(box, nullptr);
  EXPECT_TRUE(Window(box).IsDlgButtonChecked(kAsLineCheck));
  box = Start(kCmdBezier, true);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(Window(box).IsDlgButtonChecked(kAsLineCheck));
  Window(box).CheckDlgButton(kAsLineCheck, true);
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(options().bezierSwitch, 1);
  // Storing the Bezier box must not write to the other curve's switch.
  EXPECT_EQ(options().curveSwitch, 1);
}

// ---- Load Image File ------------------------------------------------------------------------

// One template serves the strip and the floating box.
TEST_F(DrawingDialogsTest, LoadImageShowsAndKeepsItsKeepRatio) {
  for (const int keep : {1, 0}) {
    SCOPED_TRACE(keep);
    options().keepImageScaleRatio = keep;
    // Ties the form to the value: the first pass opens the strip with the ratio kept, the second
    // the floating box without it.
    CCommandOptionDialog* box = Start(kCmdLoadImage, keep == 1);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTemplate, 8201);
    EXPECT_EQ(Window(box).IsDlgButtonChecked(kKeepRatioCheck), keep == 1);
    // Sets the opposite of what was shown, so the comparison after the readout cannot pass on an
    // unchanged setting.
    Window(box).CheckDlgButton(kKeepRatioCheck, keep == 0);
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(options().keepImageScaleRatio, keep == 0 ? 1 : 0);
  }
}

}  // namespace
