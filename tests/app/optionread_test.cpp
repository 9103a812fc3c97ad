/*
 * Checks how ReadCommandOptions moves values between the option box and the stored settings. A
 * test fills the fake box's number, choice and check slots and calls Read, which has the box save
 * itself. Accepted values land in fields of the application or the document, while a rejected
 * exchange normally refills the box from what was stored. The tests look at both directions, at
 * the returned 1 or 0, and at the input answer given for the command. The box is consulted only
 * because the fixture marks the program as edited in place.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

constexpr std::uint16_t kArrow = 10018;
constexpr std::uint16_t kCurve = 10026;
constexpr std::uint16_t kWall = 10079;
constexpr std::uint16_t kPolygon = 10077;
constexpr std::uint16_t kHemisphere = 10064;
constexpr std::uint16_t kPointMark = 10457;
constexpr std::uint16_t kApplyToSelection = 10203;
constexpr std::uint16_t kArray = 10392;
constexpr std::uint16_t kUserMacro = 11200;  // a macro program put on a menu
// A command without an option row, so reading it never asks the box for a save.
constexpr std::uint16_t kNoOptions = 10001;
// The choice that turns Rotate into the separate command of rotating about a line.
constexpr int kAxisAboutLine = 4;
constexpr double kInch = 25.4;

// An option box whose exchange can be told to reject its values; it counts
// the exchanges in each direction.
class TestBox : public CCommandOptionDialog {
 public:
  // Does not call the base exchange, so the slots keep exactly what the test or the reader put
  // there. Only a save can be rejected; a load succeeds whatever accepts says.
  bool UpdateData(bool saveAndValidate) override {
    (saveAndValidate ? saves : loads)++;
    return !saveAndValidate || accepts;
  }
  bool accepts = true;
  int saves = 0;
  int loads = 0;
};

// An application with a drawing edited in place (so its box is read) whose
// option box is the test box.
class OptionReadTest : public ::testing::Test {
 protected:
  // The in-place flag is needed because the test frame has no window, and without either the box
  // is left unread. The document gets a plain pointer to the box, which the fixture owns.
  OptionReadTest() {
    app().m_startup.inPlace = true;
    doc.m_engine.optionBoxes[0] = &box;
  }
  // Members are destroyed in reverse order, box before doc, so the pointer is cleared here while
  // both still exist. Otherwise the document would be left pointing at a dead box.
  ~OptionReadTest() override { doc.m_engine.optionBoxes[0] = nullptr; }
  CHALVApp& app() { return s.app; }
  // Passes null for the outputs, so a test sees only the result and the stored values. The tests
  // that check the input answer call ReadCommandOptions directly.
  int Read(std::uint16_t id) { return app().ReadCommandOptions(&doc, id, nullptr, nullptr, kInputStageQuery, nullptr, nullptr); }

  testsupport::ScopedApp s;
  CHALVDoc doc;
  TestBox box;
};

TEST_F(OptionReadTest, LengthsAreScaledByTheDrawingUnitBothWays) {
  doc.m_dDrawingUnit = kInch;
  // Two drawing units of 25.4 are stored as 2.0 * 25.4 = 50.8.
  box.number[0] = 2.0;
  EXPECT_EQ(Read(kWall), 1);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.wallThickness, 50.8);

  // A rejected value: the box shows the stored thickness again in drawing units.
  box.accepts = false;
  // The rejected -1.0 must be replaced by 50.8 / 25.4 = 2.0, while the stored thickness stays as
  // it was.
  box.number[0] = -1.0;
  EXPECT_EQ(Read(kWall), 0);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.wallThickness, 50.8);
  EXPECT_DOUBLE_EQ(box.number[0], 2.0);
  EXPECT_EQ(box.loads, 1);
}

TEST_F(OptionReadTest, GeographicAnglesReverseTheirSignBothWays) {
  struct Case {
    std::uint16_t command;
    // A pointer to member lets one loop check a different stored angle for each command.
    float CommandOptionValues::*angle;
  };
  const Case cases[] = {{kCmdSelectionRotate, &CommandOptionValues::rotateAngle},
                        {kCmdCircularArray, &CommandOptionValues::circularArrayAngle},
                        {kCmdSweep, &CommandOptionValues::sweepAngle}};
  // With the switch on, a shown 30 is stored as -30, and refilling the box negates it again to 30.
  app().m_nGeographicAngle = 1;
  for (const Case& c : cases) {
    box.accepts = true;
    box.number[0] = 30.0;
    ASSERT_EQ(Read(c.command), 1);
    EXPECT_FLOAT_EQ(app().m_cmdOptions.*c.angle, -30.0f) << c.command;
    box.accepts = false;
    // Zero differs from the expected 30, so the check below passes only if the refill really wrote
    // the slot.
    box.number[0] = 0.0;
    EXPECT_EQ(Read(c.command), 0);
    EXPECT_DOUBLE_EQ(box.number[0], 30.0) << c.command;
  }
  // Without the switch the angle is taken as shown.
  app().m_nGeographicAngle = 0;
  box.accepts = true;
  box.number[0] = 30.0;
  ASSERT_EQ(Read(kCmdSweep), 1);
  EXPECT_FLOAT_EQ(app().m_cmdOptions.sweepAngle, 30.0f);
}

TEST_F(OptionReadTest, RotateAboutALineBecomesTheRunningCommandAndAnswersForIt) {
  box.choice[0] = kAxisAboutLine;
  std::uint16_t effective = 0;
  std::int32_t wanted = -1;
  std::uint16_t finish = 0;
  std::int32_t maximum = 0;
  ASSERT_EQ(app().ReadCommandOptions(&doc, kCmdSelectionRotate, &effective, &wanted, kInputStageQuery, &finish, &maximum), 1);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdRotateAboutLine);
  EXPECT_EQ(effective, kCmdRotateAboutLine);

  std::uint16_t direct = 0;
  // These starting values differ from those of the first call (-2 against -1, 1 against 0), so the
  // comparisons cannot succeed just because both calls left their outputs untouched.
  std::int32_t directWanted = -2;
  std::uint16_t directFinish = 1;
  std::int32_t directMaximum = 1;
  app().GetCommandInputSpec(&doc, kCmdRotateAboutLine, direct, directWanted, kInputStageQuery, &directFinish, &directMaximum);
  EXPECT_EQ(wanted, directWanted);
  EXPECT_EQ(finish, directFinish);
  EXPECT_EQ(maximum, directMaximum);
}

TEST_F(OptionReadTest, ArrowheadTypeListLeadsWithTypeSix) {
  struct Case {
    std::int32_t listIndex;
    std::int32_t stored;
  };
  // Index 0 stands for type 6, the samples up to 5 keep their number, and those from 6 on are one
  // higher because 6 was taken out of its place: 6 gives 7 and 8 gives 9.
  const Case cases[] = {{0, 6}, {1, 1}, {5, 5}, {6, 7}, {8, 9}};
  for (const Case& c : cases) {
    box.accepts = true;
    box.choice[0] = c.listIndex;
    box.number[0] = 3.0;
    ASSERT_EQ(Read(kArrow), 1);
    EXPECT_EQ(app().m_dimStyle.m_nDimArrowType, c.stored) << "index " << c.listIndex;
    EXPECT_DOUBLE_EQ(doc.m_dArrowSize, 3.0);
    EXPECT_EQ(doc.m_nDimArrowheadType, c.stored);
    // Filling the box back shows the stored type at its list index.
    box.accepts = false;
    // An index no case uses, so a refill that skipped the list would show.
    box.choice[0] = -1;
    EXPECT_EQ(Read(kArrow), 0);
    EXPECT_EQ(box.choice[0], c.listIndex) << "stored " << c.stored;
  }
}

TEST_F(OptionReadTest, ApplyToSelectionNeedsASelection) {
  box.check[0] = true;
  // The read itself succeeds, but with nothing selected the ticked switch is not taken over.
  ASSERT_EQ(Read(kApplyToSelection), 1);
  EXPECT_FALSE(app().m_inputSettings.applyToSelection);

  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[1] = PointRecord{10.0, 5.0, 0.0, 0.0, 0};
  ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
  doc.SetSelectionListMember(0, 1);
  // The box is still ticked from before; only the selection has changed, and now the switch is
  // stored.
  ASSERT_EQ(Read(kApplyToSelection), 1);
  EXPECT_TRUE(app().m_inputSettings.applyToSelection);
}

TEST_F(OptionReadTest, AlwaysRowsTakeWhatTheBoxHoldsEvenWhenRejected) {
  box.accepts = false;
  box.check[0] = true;
  // Returns 1 although the box rejected the save, and the box is not refilled, as the zero load
  // count shows.
  EXPECT_EQ(Read(kCurve), 1);
  EXPECT_EQ(app().m_cmdOptions.curveSwitch, 1);
  EXPECT_EQ(box.loads, 0);
}

TEST_F(OptionReadTest, SaveAsLineIsKeptInvertedPerDrawingKind) {
  struct Case {
    bool twoD;
    bool saveAsLine;
  };
  for (const Case c : {Case{false, true}, Case{true, true}, Case{true, false}}) {
    // The switch stores only 0 or 1, so a 7 that survives proves the other drawing kind's field
    // was not written.
    app().m_cmdOptions.saveAsLine = 7;
    app().m_cmdOptions.saveAsLine2D = 7;
    doc.m_n2DDrawing = c.twoD ? 1 : 0;
    box.choice[0] = 5;
    box.check[0] = c.saveAsLine;
    ASSERT_EQ(Read(kPolygon), 1);
    // A ticked box is stored as 0 and an unticked one as 1.
    const std::int32_t stored = c.saveAsLine ? 0 : 1;
    EXPECT_EQ(c.twoD ? app().m_cmdOptions.saveAsLine2D : app().m_cmdOptions.saveAsLine, stored);
    EXPECT_EQ(c.twoD ? app().m_cmdOptions.saveAsLine : app().m_cmdOptions.saveAsLine2D, 7);
    EXPECT_EQ(app().m_cmdOptions.polygonSides, 5);
    EXPECT_EQ(doc.m_nPolygonSide, 5);
  }
}

TEST_F(OptionReadTest, EachRoundSolidKeepsItsOwnFacets) {
  // The box's longitudinal count is each solid's second count, the
  // latitudinal one its first.
  const std::int32_t sphereLong = app().m_cmdOptions.sphereSegments2;
  // The third slot is the command type, stored as it is. The sphere's count was noted beforehand
  // to show that a hemisphere read leaves it alone.
  box.choice = {12, 6, 1, 0};
  ASSERT_EQ(Read(kHemisphere), 1);
  EXPECT_EQ(app().m_cmdOptions.hemisphereSegments2, 12);
  EXPECT_EQ(app().m_cmdOptions.hemisphereSegments1, 6);
  EXPECT_EQ(app().m_inputSettings.hemisphereCommandType, 1);
  EXPECT_EQ(app().m_cmdOptions.sphereSegments2, sphereLong);
}

TEST_F(OptionReadTest, ArrayRestoresTheThirdDirectionOnlyIn3D) {
  app().m_cmdOptions.arrayCopy = {4, 2, 3};
  box.accepts = false;
  for (const bool twoD : {true, false}) {
    doc.m_n2DDrawing = twoD ? 1 : 0;
    // Cleared on each pass, so a 3 in the third slot can only come from this pass's refill. In 2-D
    // that slot stays 0, while the second is restored to 2 either way.
    box.choice = {0, 0, 0, 0};
    EXPECT_EQ(Read(kArray), 0);
    EXPECT_EQ(box.choice[1], 2);
    EXPECT_EQ(box.choice[2], twoD ? 0 : 3);
  }
}

TEST_F(OptionReadTest, ExchangeInProgressIsANoOp) {
  // Guards against re-entry: the read returns 0 before it asks the box for anything. Compare the
  // hidden program below, which also skips the box but returns 1.
  app().m_bOptionExchangeInProgress = true;
  box.number[0] = 2.0;
  const double before = app().m_cmdOptions.wallThickness;
  EXPECT_EQ(Read(kWall), 0);
  EXPECT_EQ(box.saves, 0);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.wallThickness, before);
}

TEST_F(OptionReadTest, BoxIsLeftAloneWhenTheProgramIsNotShown) {
  app().m_startup.inPlace = false;  // and the test frame has no window
  box.number[0] = 2.0;
  const double before = app().m_cmdOptions.wallThickness;
  EXPECT_EQ(Read(kWall), 1);
  EXPECT_EQ(box.saves, 0);
  EXPECT_DOUBLE_EQ(app().m_cmdOptions.wallThickness, before);
}

TEST_F(OptionReadTest, CommandsWithoutARowReadNothingButStillAnswer) {
  EXPECT_EQ(Read(kNoOptions), 1);
  EXPECT_EQ(box.saves, 0);
  // A user macro folds to Macro Execute for the input answer.
  std::uint16_t effective = 0;
  std::int32_t wanted = -1;
  // The effective command and wanted count are requested while the last two outputs are null, so
  // each pair can be left out separately.
  EXPECT_EQ(app().ReadCommandOptions(&doc, kUserMacro, &effective, &wanted, kInputStageQuery, nullptr, nullptr), 1);
  EXPECT_EQ(effective, kCmdMacroExecute);
  // Without a document there is nothing to read.
  EXPECT_EQ(app().ReadCommandOptions(nullptr, kPointMark, nullptr, nullptr, kInputStageQuery, nullptr, nullptr), 1);
}

}  // namespace

namespace {

TEST_F(OptionReadTest, MirrorChoicesAboveTheAxesAreTheCustomMirror) {
  // The last pair shows the folding: choice 6 is stored as 4, while 2 and 4 keep their own values.
  for (const auto& [shown, stored] : {std::pair{2, 2}, std::pair{4, 4}, std::pair{6, 4}}) {
    box.choice[0] = shown;
    ASSERT_EQ(Read(kCmdSelectionMirror), 1);
    EXPECT_EQ(app().m_inputSettings.mirrorAxis, stored) << "choice " << shown;
  }
}

TEST_F(OptionReadTest, ExtrudeWithoutVaryingScaleResetsEveryFactor) {
  constexpr double kExtrusionScale = 1.5;
  // A value different from the scale of 1.5 makes it visible whether a read overwrote the factors.
  app().m_varyingScales.factors.fill(9.0f);
  box.check = {true, true, false, false};
  box.number[0] = kExtrusionScale;
  ASSERT_EQ(Read(kCmdExtrude), 1);
  EXPECT_FLOAT_EQ(app().m_varyingScales.factors.back(), 9.0f);
  EXPECT_EQ(app().m_cmdOptions.extrudeAlongCurve, 1);
  // With the first check off, the single scale replaces all the factors, so each 9 becomes 1.5.
  box.check[0] = false;
  ASSERT_EQ(Read(kCmdExtrude), 1);
  for (float f : app().m_varyingScales.factors) ASSERT_FLOAT_EQ(f, static_cast<float>(kExtrusionScale));
}

}  // namespace
