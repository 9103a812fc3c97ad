// The option boxes of Chamfer, Fillet and Selection Rotate: both forms show
// the settings (lengths in drawing units), what is typed reaches the
// settings through the read-back, and a refused entry puts the settings
// back.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>

#include "app/commandroads.h"
#include "app/optionboxes.h"
#include "ui/dialogs/command/editdialogs.h"
#include "support/recordingmessagebox.h"
#include "ui/dialogs/command/optionboxfixture.h"

namespace {

using testsupport::OptionBoxTest;

constexpr std::uint16_t kCmdChamfer = 10324;
constexpr std::uint16_t kCmdFillet = 10325;
constexpr std::uint16_t kCmdSelectionRotate = 10171;
// The axis commands are numbered in a row, so a command id is this one plus the axis code: 10172
// for X, 10173 for Y, 10174 for Z.
constexpr std::uint16_t kCmdRotateAboutX = 10172;
constexpr std::uint16_t kCmdRotateAboutZ = 10174;
constexpr std::uint16_t kChamferFullTemplate = 8228;
constexpr std::uint16_t kChamferStripTemplate = 8070;
constexpr std::uint16_t kFilletFullTemplate = 8239;
constexpr std::uint16_t kFilletStripTemplate = 8071;
constexpr std::uint16_t kRotateFullTemplate = 8234;
constexpr std::uint16_t kRotateStripTemplate = 8043;

constexpr int kChamferDepthField = 3048;
constexpr int kFilletRadiusField = 3049;
constexpr int kLeaveOriginalCheck = 3422;
// The first of six radio buttons with consecutive ids. Adding the axis code gives the button of
// that axis, for example 3409 for Y.
constexpr int kAxisXRadio = 3408;
constexpr int kAxisRadios = 6;
constexpr int kRotateAngleField = 3035;
constexpr int kIncrementField = 4152;
constexpr int kDragModeButton = 4368;

// Chamfer and fillet share the arrays `filletSize` and `filletSwitch`, and each command owns one
// slot in both.
constexpr std::size_t kChamferSlot = CommandOptionValues::kChamferSlot;
constexpr std::size_t kFilletSlot = CommandOptionValues::kFilletSlot;
// A drawing unit other than 1, which exposes a missing conversion: 24 stored must appear as 3.00.
constexpr double kEighthUnit = 8.0;
constexpr std::int32_t kAxisY = 1;
constexpr std::int32_t kAxisZ = 2;

// Works like the plain option box fixture, but turns command feedback off and leaves the input
// lock clear for the base class to tear down.
class EditDialogsTest : public OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // Skipping in the base `SetUp` does not end this function, so the document is left alone in
    // that case.
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
  }
  void TearDown() override {
    // Done before the base `TearDown`, so a lock left by an opened box does not reach it.
    app().m_wInputLock[0] = 0;
    OptionBoxTest::TearDown();
  }
  CommandOptionValues& options() { return app().m_cmdOptions; }
};

TEST_F(EditDialogsTest, TheCommandsOpenWithTheirBoxes) {
  for (const std::uint16_t id : {kCmdChamfer, kCmdFillet, kCmdSelectionRotate}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(IsOptionBoxBuilt(id));
    EXPECT_TRUE(HasCommandRoad(id)) << "its box and its dispatch case are built";
  }
}

// With the boxes registered (as the program registers them at start) the
// construction commands whose boxes came last are open, not greyed.
TEST_F(EditDialogsTest, TheConstructionCommandsHaveTheirRoad) {
  const struct {
    const char* name;
    std::uint16_t id;
  } commands[] = {
      {"Mirror", 10194}, {"Scale", 10192},   {"Join Endpoints", 10195}, {"Stretch", 10196},
      {"Extend", 10522}, {"Segment", 10462}, {"Trim One Line", 10155},  {"Trim Two Lines", 10156},
  };
  for (const auto& c : commands) EXPECT_TRUE(HasCommandRoad(c.id)) << c.name;
}

// The length boxes: the setting shown divided by the drawing unit, the
// typed length stored multiplied, the leave-lines switch both ways, in
// both forms.
TEST_F(EditDialogsTest, LengthRoundTrips) {
  // Every row carries one full round trip. With unit 8 a stored 24 is shown as "3.00" and a typed
  // "2" is stored as 16; for the fillet 12 becomes "1.50" and "4" becomes 32. The rows with unit 1
  // keep the numbers as they are.
  struct Case {
    std::uint16_t command;
    std::uint16_t fullTemplate;
    std::uint16_t stripTemplate;
    const char* caption;
    int field;
    std::size_t slot;
    double drawingUnit;
    double stored;
    const char* shown;
    const char* typed;
    double storedAfter;
  };
  const Case cases[] = {
      {kCmdChamfer, kChamferFullTemplate, kChamferStripTemplate, "Chamfer", kChamferDepthField, kChamferSlot, 1.0,
       24.0, "24.00", "2.5", 2.5},
      {kCmdChamfer, kChamferFullTemplate, kChamferStripTemplate, "Chamfer", kChamferDepthField, kChamferSlot,
       kEighthUnit, 24.0, "3.00", "2", 16.0},
      {kCmdFillet, kFilletFullTemplate, kFilletStripTemplate, "Fillet", kFilletRadiusField, kFilletSlot, 1.0, 12.0,
       "12.00", "0.75", 0.75},
      {kCmdFillet, kFilletFullTemplate, kFilletStripTemplate, "Fillet", kFilletRadiusField, kFilletSlot,
       kEighthUnit, 12.0, "1.50", "4", 32.0},
  };
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(std::string(c.caption) + (strip ? " strip, unit " : " full, unit ") +
                   std::to_string(c.drawingUnit));
      doc.m_dDrawingUnit = c.drawingUnit;
      // Both slots are zeroed first, so the checks on the other command's slot at the end have a
      // known value to compare with.
      options().filletSize = {};
      options().filletSwitch = {};
      options().filletSize[c.slot] = c.stored;
      // The strip pass starts with the switch on and the full pass with it off. Each then flips
      // the check, so both directions are covered.
      options().filletSwitch[c.slot] = strip ? 1 : 0;
      app().m_wInputLock[0] = 0;
      CCommandOptionDialog* box = Start(c.command, strip);
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->windowTemplate, strip ? c.stripTemplate : c.fullTemplate);
      platform::Dialog& window = Window(box);
      EXPECT_EQ(window.Caption(), strip ? "" : c.caption);
      EXPECT_EQ(window.GetDlgItemText(c.field), c.shown);
      EXPECT_EQ(window.IsDlgButtonChecked(kLeaveOriginalCheck), strip);

      // Leaving the field and the later readout both handle the typed length. It must be converted
      // by the unit only once, or 2 would not end as 16.
      TypeAndLeave(box, c.field, c.typed);
      window.CheckDlgButton(kLeaveOriginalCheck, !strip);
      EXPECT_EQ(Read(), 1);
      EXPECT_DOUBLE_EQ(options().filletSize[c.slot], c.storedAfter);
      EXPECT_EQ(options().filletSwitch[c.slot], strip ? 0 : 1);
      // The other command's place is left alone.
      const std::size_t other = c.slot == kChamferSlot ? kFilletSlot : kChamferSlot;
      EXPECT_DOUBLE_EQ(options().filletSize[other], 0.0);
      EXPECT_EQ(options().filletSwitch[other], 0);
    }
  }
}

TEST_F(EditDialogsTest, ARefusedLengthPutsTheSettingBack) {
  // With this unit the stored 16 is shown as "2.00", the text expected back after the refusal.
  doc.m_dDrawingUnit = kEighthUnit;
  for (const auto& [command, field, slot] : {std::tuple{kCmdChamfer, kChamferDepthField, kChamferSlot},
                                             std::tuple{kCmdFillet, kFilletRadiusField, kFilletSlot}}) {
    SCOPED_TRACE(command);
    options().filletSize[slot] = 16.0;
    app().m_wInputLock[0] = 0;
    CCommandOptionDialog* box = Start(command, false);
    ASSERT_NE(box, nullptr);
    testsupport::RecordingMessageBox messages;
    Window(box).SetDlgItemText(field, "0");
    EXPECT_EQ(Read(), 0) << "a zero length is refused";
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_DOUBLE_EQ(options().filletSize[slot], 16.0);
    EXPECT_EQ(Window(box).GetDlgItemText(field), "2.00");
  }
}

TEST_F(EditDialogsTest, RotateShowsAndReadsTheAngleAxisAndIncrement) {
  // Marks the drawing as not flat; in a flat one the axis buttons would be disabled and the axis
  // forced to Z.
  doc.m_n2DDrawing = 0;
  options().rotateAngle = 30.0f;
  app().m_inputSettings.rotationAxis = kAxisY;
  app().m_inputSettings.rotateDragMode = true;
  app().m_dRotationAngle = 15.0;
  // This loop only checks what is shown. The floating box opened last stays open and is used by
  // the steps after it.
  for (const bool strip : {true, false}) {
    SCOPED_TRACE(strip);
    app().m_wInputLock[0] = 0;
    auto* box = StartBox<CRotateDialog>(kCmdSelectionRotate, strip);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->windowTemplate, strip ? kRotateStripTemplate : kRotateFullTemplate);
    platform::Dialog& window = Window(box);
    EXPECT_EQ(window.Caption(), strip ? "" : "Rotate");
    EXPECT_EQ(window.GetDlgItemText(kRotateAngleField), "30");
    EXPECT_EQ(window.GetDlgItemText(kIncrementField), "15");
    EXPECT_TRUE(window.IsDlgButtonChecked(kAxisXRadio + kAxisY));
    EXPECT_TRUE(window.IsDlgItemEnabled(kAxisXRadio));
    EXPECT_TRUE(window.IsDlgItemEnabled(kIncrementField));
    // The box was started with 10171, but the running command becomes 10173, the one for the Y
    // axis.
    EXPECT_EQ(doc.m_wRunningCommand, kCmdRotateAboutX + kAxisY) << "the command runs as its axis's";
  }

  // The pointer from the loop is out of scope, so the open box is fetched from the engine's first
  // place; the cast gives null if another kind of box stands there.
  auto* box = dynamic_cast<CRotateDialog*>(doc.m_engine.optionBoxes[0]);
  ASSERT_NE(box, nullptr);
  // An axis button switches the running command.
  Window(box).CheckDlgButton(kAxisXRadio + kAxisY, false);
  // The marks are set by hand one at a time, so Y has to be cleared before X is ticked. The
  // notification that follows tells the box about the choice.
  Window(box).CheckDlgButton(kAxisXRadio, true);
  Notify(box, kAxisXRadio, 0);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdRotateAboutX);

  TypeAndLeave(box, kRotateAngleField, "45");
  TypeAndLeave(box, kIncrementField, "5");
  EXPECT_EQ(Read(), 1);
  EXPECT_FLOAT_EQ(options().rotateAngle, 45.0f);
  EXPECT_DOUBLE_EQ(app().m_dRotationAngle, 5.0);
  // The axis reaches the settings with the readout as code 0 for X.
  EXPECT_EQ(app().m_inputSettings.rotationAxis, 0);

  // Drag Mode toggles the drag and with it the increment.
  Notify(box, kDragModeButton, 0);
  EXPECT_FALSE(Window(box).IsDlgItemEnabled(kIncrementField));
  EXPECT_FALSE(app().m_inputSettings.rotateDragMode);
  // Drag mode is stored by the button itself, so a readout must not overwrite it with an older
  // value held by the box.
  EXPECT_EQ(Read(), 1);
  EXPECT_FALSE(app().m_inputSettings.rotateDragMode) << "the read-back keeps the toggled drag mode";
  Notify(box, kDragModeButton, 0);
  EXPECT_TRUE(Window(box).IsDlgItemEnabled(kIncrementField));
  EXPECT_TRUE(app().m_inputSettings.rotateDragMode);
}

// The drawing is left flat as the fixture provides it. The stored Y axis is overruled at opening:
// the box holds Z, and the command runs as the one for Z.
TEST_F(EditDialogsTest, RotateInAFlatDrawingTurnsAboutZOnly) {
  app().m_inputSettings.rotationAxis = kAxisY;
  auto* box = StartBox<CRotateDialog>(kCmdSelectionRotate, false);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->choice[0], kAxisZ);
  EXPECT_TRUE(Window(box).IsDlgButtonChecked(kAxisXRadio + kAxisZ));
  // All six buttons are disabled, including the ticked one, so the axis cannot be changed here.
  for (int i = 0; i < kAxisRadios; ++i) EXPECT_FALSE(Window(box).IsDlgItemEnabled(kAxisXRadio + i)) << i;
  EXPECT_EQ(doc.m_wRunningCommand, kCmdRotateAboutZ);
}

// Opened while the selection is dragged, the box keeps drag mode on (the
// setting too) and its Drag Mode button off; otherwise the button toggles.
TEST_F(EditDialogsTest, RotateOpenedDuringADragKeepsDragModeOn) {
  doc.m_n2DDrawing = 0;
  for (const bool dragging : {true, false}) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << "dragging " << dragging << " strip " << strip);
      app().m_wInputLock[0] = 0;
      // Cleared in every pass, so a `true` found after opening can only come from the drag and not
      // from the pass before.
      app().m_inputSettings.rotateDragMode = false;
      // Has to be set before the box opens, since that is when drag mode is taken from it.
      doc.m_bDragging = dragging;
      auto* box = StartBox<CRotateDialog>(kCmdSelectionRotate, strip);
      ASSERT_NE(box, nullptr);
      platform::Dialog& window = Window(box);
      // `check[0]` holds the box's own drag mode, which has to agree with the setting checked
      // next.
      EXPECT_EQ(box->check[0], dragging);
      EXPECT_EQ(app().m_inputSettings.rotateDragMode, dragging);
      EXPECT_EQ(window.IsDlgItemEnabled(kDragModeButton), !dragging);
      EXPECT_EQ(window.IsDlgItemEnabled(kIncrementField), dragging) << "the increment follows drag mode";
    }
  }
  // Ends the simulated drag, so the document is not torn down in the middle of one.
  doc.m_bDragging = false;
}

// Leaving the angle field with a valid angle stores it (negated for
// geographic angles) and the axis at once, once the pivot is entered, and
// puts the axis back after the preview; a refused angle or no pivot
// stores nothing.
TEST_F(EditDialogsTest, ALeftAngleIsStoredForItsPreviewOnceThePivotIsEntered) {
  // `stored` tells whether the typed angle should reach the settings. It is false without an
  // entered point and for text that is no number, and `angle` is then the 0 set at the start.
  struct Case {
    int enteredPoints;
    bool geographic;
    const char* typed;
    bool stored;
    float angle;
  };
  const Case cases[] = {
      {1, false, "30", true, 30.0f},
      {1, true, "30", true, -30.0f},
      {1, false, "-45", true, -45.0f},
      {0, false, "30", false, 0.0f},
      {1, false, "abc", false, 0.0f},
  };
  doc.m_n2DDrawing = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.typed << " entered " << c.enteredPoints << " geographic " << c.geographic);
    app().m_wInputLock[0] = 0;
    // Cleared before the box opens and set to the row's value only afterwards, so the sign turn
    // under test is the one made on storing.
    app().m_nGeographicAngle = 0;
    options().rotateAngle = 0.0f;
    // The settings say Y while the box is switched to X below, so the axis found afterwards tells
    // whether the box's choice was stored.
    app().m_inputSettings.rotationAxis = kAxisY;
    auto* box = StartBox<CRotateDialog>(kCmdSelectionRotate, true);
    ASSERT_NE(box, nullptr);
    app().m_nGeographicAngle = c.geographic ? 1 : 0;
    // The X axis chosen in the box, not yet read back.
    Window(box).CheckDlgButton(kAxisXRadio + kAxisY, false);
    Window(box).CheckDlgButton(kAxisXRadio, true);
    // Stands in for the picked pivot. It is raised only after the box is open and put back to 0 at
    // the end, so the next box opens without a point.
    doc.m_nEnteredPoints = c.enteredPoints;
    testsupport::RecordingMessageBox messages;
    TypeAndLeave(box, kRotateAngleField, c.typed);
    EXPECT_FLOAT_EQ(options().rotateAngle, c.angle);
    // X, code 0, if the angle was stored; otherwise the Y from before must still be there.
    EXPECT_EQ(app().m_inputSettings.rotationAxis, c.stored ? 0 : kAxisY) << "the box's axis, not the preview's code";
    doc.m_nEnteredPoints = 0;
  }
  app().m_nGeographicAngle = 0;
}

// Angles outside their range wrap into it instead of being refused.
TEST_F(EditDialogsTest, RotateAnglesWrapIntoTheirRange) {
  // The rotation angle wraps by full turns and keeps its sign: 370 becomes 10 and -400 becomes
  // -40. The increment has a smaller range, where 100 comes back as 10.
  struct Case {
    int field;
    const char* typed;
    double wrapped;
  };
  const Case cases[] = {
      {kRotateAngleField, "370", 10.0},
      {kRotateAngleField, "-400", -40.0},
      {kIncrementField, "100", 10.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    app().m_wInputLock[0] = 0;
    auto* box = StartBox<CRotateDialog>(kCmdSelectionRotate, true);
    ASSERT_NE(box, nullptr);
    testsupport::RecordingMessageBox messages;
    TypeAndLeave(box, c.field, c.typed);
    EXPECT_TRUE(messages.boxes.empty());
    // Each field has its own valid flag, and a wrapped value must count as valid.
    EXPECT_TRUE(c.field == kRotateAngleField ? box->angleValid : box->incrementValid);
    // The box keeps the rotation angle in `number[0]` and the increment in `number[1]`. They are
    // checked there, without a readout into the settings.
    EXPECT_DOUBLE_EQ(c.field == kRotateAngleField ? box->number[0] : box->number[1], c.wrapped);
  }
}

}  // namespace
