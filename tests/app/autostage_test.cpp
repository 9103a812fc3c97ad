// The values an automation client sets in its parameter object, taken by the
// command it runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "app/autoparameter.h"
#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

// Puts values into a CAutoParameter, applies them for a command number and checks where they land
// in the application or document. A value carries a given flag that turns 1 when it is set and 0
// when a command takes it, so the tests read both the target and the flag. AutoStage joins the
// application, document and parameter object, and its Run calls ApplyAutomationParameters
// directly. With the drawing unit at 25.4, a length of 2 that is scaled arrives as 50.8, and one
// taken as it stands remains 2.
constexpr double kUnit = 25.4;

// A fresh application, current drawing and parameter object per case.
struct AutoStage {
  // The unit is set after the reset, so the reset cannot replace it. The application then holds
  // plain pointers to doc and p, which the destructor has to take back.
  AutoStage() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = kUnit;
    scoped.frame.SetActiveChildDocument(&doc);
    app().m_pAutomationParameter = &p;
  }
  // Runs before the members are destroyed. The application outlives doc and p, so both pointers
  // are cleared here while their targets still exist.
  ~AutoStage() {
    app().m_pAutomationParameter = nullptr;
    scoped.frame.SetActiveChildDocument(nullptr);
  }
  CHALVApp& app() { return scoped.app; }
  // Applies the parameters without starting the command. Tests that depend on a running command
  // call StartCommand or set m_wRunningCommand first.
  void Run(std::uint16_t command) { app().ApplyAutomationParameters(&doc, command); }
  // Declared first, so it is built before the document and the parameter object and destroyed
  // after them.
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  CAutoParameter p;
};

using Give = void (*)(CAutoParameter&);
using Probe = double (*)(AutoStage&);
using Given = std::int32_t (*)(CAutoParameter&);

// One expectation: give sets a value, the command is run, then probe reads the target and flag
// reads the given mark. Lambdas without captures convert to these function pointers, and probes
// widen integers to double so that one table can hold all kinds of target.
struct Row {
  std::uint16_t command;
  Give give;
  Probe probe;
  double expected;
  Given flag;  // the flag of the value given: cleared when taken
};

// Lets a bool target be read through a Probe, as 1 or 0.
double ToDouble(bool b) { return b ? 1.0 : 0.0; }

TEST(AutomationParameterRows, EachCommandTakesItsValuesAndClearsTheirFlags) {
  // Values do not always arrive unchanged. Radius 2 becomes 50.8 for 10474 but stays 2 for 10658;
  // text size 3 becomes 76.2 for 10473 but stays 3 for 10442. Orientation 0x0102 arrives as 2, its
  // low byte. A createAs of 2 gives 0 for 10026 and 10114, and a fixedLength of 0 gives extension
  // type 1. The 10134 row expects 25.4 rounded to float, because that rounded value differs from
  // the double by more than the comparison allows.
  const Row rows[] = {
      {10474, [](CAutoParameter& p) { p.radius.Set(2); },
       [](AutoStage& s) { return s.app().m_cmdOptions.circle[kCircleRadiusSlot]; }, 2 * kUnit,
       [](CAutoParameter& p) { return p.radius.given; }},
      {10658, [](CAutoParameter& p) { p.radius.Set(2); },
       [](AutoStage& s) { return s.app().m_cmdOptions.roundedBoxRadius; }, 2,
       [](CAutoParameter& p) { return p.radius.given; }},
      {10202, [](CAutoParameter& p) { p.radius.Set(3); },
       [](AutoStage& s) { return s.app().m_staged.tangentCircleRadius; }, 3 * kUnit,
       [](CAutoParameter& p) { return p.radius.given; }},
      {10026, [](CAutoParameter& p) { p.createAs.Set(2); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.curveSwitch); }, 0,
       [](CAutoParameter& p) { return p.createAs.given; }},
      {10068, [](CAutoParameter& p) { p.angle.Set(60); },
       [](AutoStage& s) { return s.app().m_cmdOptions.circle[kArcAngleSlot]; }, 60,
       [](CAutoParameter& p) { return p.angle.given; }},
      {10476, [](CAutoParameter& p) { p.createAs.Set(3); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.circleSwitch[kArcAsLineSlot]); }, 3,
       [](CAutoParameter& p) { return p.createAs.given; }},
      {10603, [](CAutoParameter& p) { p.length.Set(1); },
       [](AutoStage& s) { return s.app().m_cmdOptions.circle[kTangentArcLengthSlot]; }, kUnit,
       [](CAutoParameter& p) { return p.length.given; }},
      {10077, [](CAutoParameter& p) { p.nSide.Set(8); },
       [](AutoStage& s) { return double(s.doc.m_nPolygonSide); }, 8,
       [](CAutoParameter& p) { return p.nSide.given; }},
      {10078, [](CAutoParameter& p) { p.orientation.Set(0x0102); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.polygonType); }, 2,
       [](CAutoParameter& p) { return p.orientation.given; }},
      {10161, [](CAutoParameter& p) { p.alignment.Set(-1); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.box2D); }, -1,
       [](CAutoParameter& p) { return p.alignment.given; }},
      {10204, [](CAutoParameter& p) { p.length.Set(2); },
       [](AutoStage& s) { return s.app().m_staged.perpendicularLength; }, 2 * kUnit,
       [](CAutoParameter& p) { return p.length.given; }},
      {10079, [](CAutoParameter& p) { p.thickness.Set(1); },
       [](AutoStage& s) { return s.app().m_cmdOptions.wallThickness; }, kUnit,
       [](CAutoParameter& p) { return p.thickness.given; }},
      {10457, [](CAutoParameter& p) { p.pointType.Set(3); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.pointMarkType); }, 3,
       [](CAutoParameter& p) { return p.pointType.given; }},
      {10542, [](CAutoParameter& p) { p.scaleFactor.Set(1e9); },
       [](AutoStage& s) { return s.app().m_dHatchScale; }, 1e9,  // no bounds here
       [](CAutoParameter& p) { return p.scaleFactor.given; }},
      // A round solid's latitude count is its first facet setting.
      {10652, [](CAutoParameter& p) { p.nLatitude.Set(11); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.torusSegments1); }, 11,
       [](CAutoParameter& p) { return p.nLatitude.given; }},
      {10654, [](CAutoParameter& p) { p.nFacet.Set(12); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.truncatedConeSegments); }, 12,
       [](CAutoParameter& p) { return p.nFacet.given; }},
      {10393, [](CAutoParameter& p) { p.nBreak.Set(5); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.connectSegments2); }, 5,
       [](CAutoParameter& p) { return p.nBreak.given; }},
      {10178, [](CAutoParameter& p) { p.hammerFreeEdge.Set(7); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.hammerSwitch2); }, 7,  // own value
       [](CAutoParameter& p) { return p.hammerFreeEdge.given; }},
      {10472, [](CAutoParameter& p) { p.textScale.Set(0.5); },
       [](AutoStage& s) { return s.app().m_dDefTextVScale; }, 0.5,
       [](CAutoParameter& p) { return p.textScale.given; }},
      {10113, [](CAutoParameter& p) { p.textSize.Set(2); },
       [](AutoStage& s) { return s.doc.m_dTextSize; }, 2 * kUnit,
       [](CAutoParameter& p) { return p.textSize.given; }},
      {10114, [](CAutoParameter& p) { p.createAs.Set(2); },
       [](AutoStage& s) { return double(s.app().m_staged.textCreationMode); }, 0,
       [](CAutoParameter& p) { return p.createAs.given; }},
      {10170, [](CAutoParameter& p) { p.fixedScale.Set(2); },
       [](AutoStage& s) { return double(s.doc.m_nScaleMode); }, 2,
       [](CAutoParameter& p) { return p.fixedScale.given; }},
      {10192, [](CAutoParameter& p) { p.zScale.Set(3); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.scale[2]); }, 3,
       [](CAutoParameter& p) { return p.zScale.given; }},
      {10195, [](CAutoParameter& p) { p.endpointOnly.Set(5); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.joinSwitch); }, 1,  // as 1/0
       [](CAutoParameter& p) { return p.endpointOnly.given; }},
      {10196, [](CAutoParameter& p) { p.range2D.Set(0); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.joinStretchSwitch); }, 0,
       [](CAutoParameter& p) { return p.range2D.given; }},
      {10522, [](CAutoParameter& p) { p.selectOnly.Set(1); },
       [](AutoStage& s) { return ToDouble(s.app().m_inputSettings.applyToSelection); }, 1,
       [](CAutoParameter& p) { return p.selectOnly.given; }},
      {10156, [](CAutoParameter& p) { p.trimShortEnd.Set(0); },
       [](AutoStage& s) { return ToDouble(s.app().m_bTrimShorterEnd); }, 0,
       [](CAutoParameter& p) { return p.trimShortEnd.given; }},
      {10134, [](CAutoParameter& p) { p.offset.Set(1); },
       [](AutoStage& s) { return double(s.app().m_staged.circularArrayOffset); }, static_cast<float>(kUnit),
       [](CAutoParameter& p) { return p.offset.given; }},
      {10135, [](CAutoParameter& p) { p.nCopy.Set(9); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.sweepSegments); }, 9,
       [](CAutoParameter& p) { return p.nCopy.given; }},
      {10392, [](CAutoParameter& p) { p.nRepCopy3.Set(4); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.arrayCopy[2]); }, 4,
       [](CAutoParameter& p) { return p.nRepCopy3.given; }},
      {10324, [](CAutoParameter& p) { p.depth.Set(1); },
       [](AutoStage& s) { return s.app().m_cmdOptions.filletSize[0]; }, kUnit,
       [](CAutoParameter& p) { return p.depth.given; }},
      {10325, [](CAutoParameter& p) { p.originalLines.Set(3); },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.filletSwitch[1]); }, 3,
       [](CAutoParameter& p) { return p.originalLines.given; }},
      {10327, [](CAutoParameter& p) { p.radius2.Set(1); },
       [](AutoStage& s) { return s.app().m_cmdOptions.filletSize[4]; }, kUnit,
       [](CAutoParameter& p) { return p.radius2.given; }},
      {10021, [](CAutoParameter& p) { p.showDimension.Set(4); },
       [](AutoStage& s) { return double(s.app().m_staged.hideShow.showDimension); }, 4,
       [](CAutoParameter& p) { return p.showDimension.given; }},
      {10354, [](CAutoParameter& p) { p.pointSize.Set(1); },
       [](AutoStage& s) { return s.app().m_cmdOptions.xyzImportValue; }, kUnit,
       [](CAutoParameter& p) { return p.pointSize.given; }},
      {10043, [](CAutoParameter& p) { p.selectLoad.Set(3); },
       [](AutoStage& s) { return double(s.app().m_staged.selectAfterLoading); }, 3,
       [](CAutoParameter& p) { return p.selectLoad.given; }},
      {10020, [](CAutoParameter& p) { p.saveHidden.Set(1); },
       [](AutoStage& s) { return double(s.app().m_staged.saveHidden); }, 1,
       [](CAutoParameter& p) { return p.saveHidden.given; }},
      // Dimensions: no unit scale.
      {10442, [](CAutoParameter& p) { p.textSize.Set(3); },
       [](AutoStage& s) { return s.app().m_dimStyle.m_dDimTextSize; }, 3,
       [](CAutoParameter& p) { return p.textSize.given; }},
      {10473, [](CAutoParameter& p) { p.textSize.Set(3); },
       [](AutoStage& s) { return s.app().m_dDefTextSize; }, 3 * kUnit,
       [](CAutoParameter& p) { return p.textSize.given; }},
      {10483, [](CAutoParameter& p) { p.balloonSize.Set(3); },
       [](AutoStage& s) { return s.app().m_cmdOptions.balloonSize; }, 3,
       [](CAutoParameter& p) { return p.balloonSize.given; }},
      {10120, [](CAutoParameter& p) { p.fixedLength.Set(0); },
       [](AutoStage& s) { return double(s.app().m_dimStyle.m_nDimExtType); }, 1,
       [](CAutoParameter& p) { return p.fixedLength.given; }},
      {10434, [](CAutoParameter& p) { p.gapSize.Set(0.3); },
       [](AutoStage& s) { return s.doc.m_dDimensionGap; }, 0.3,
       [](CAutoParameter& p) { return p.gapSize.given; }},
      {10440, [](CAutoParameter& p) { p.overSize.Set(0.4); },
       [](AutoStage& s) { return s.doc.m_dDimensionOvershoot; }, 0.4,
       [](CAutoParameter& p) { return p.overSize.given; }},
      {10449, [](CAutoParameter& p) { p.offset.Set(4); },
       [](AutoStage& s) { return s.app().m_dimStyle.m_dDimLineOffset; }, 4,
       [](CAutoParameter& p) { return p.offset.given; }},
      {10456, [](CAutoParameter& p) { p.linePosition.Set(2); },
       [](AutoStage& s) { return double(s.app().m_dimStyle.m_nDimLinePosition); }, 2,
       [](CAutoParameter& p) { return p.linePosition.given; }},
      {10443, [](CAutoParameter& p) { p.textLocation.Set(2); },
       [](AutoStage& s) { return double(s.app().m_dimStyle.m_text[0].m_nLocation); }, 2,
       [](CAutoParameter& p) { return p.textLocation.given; }},
      {10121, [](CAutoParameter& p) { p.precision.Set(2); },
       [](AutoStage& s) { return double(s.doc.m_nAngDimPrecision); }, 2,
       [](CAutoParameter& p) { return p.precision.given; }},
      {10441, [](CAutoParameter& p) { p.createAs.Set(1); },
       [](AutoStage& s) { return ToDouble(s.doc.m_bStaticDimension); }, 1,
       [](CAutoParameter& p) { return p.createAs.given; }},
      {10018, [](CAutoParameter& p) { p.arrowType.Set(5); },
       [](AutoStage& s) { return double(s.app().m_dimStyle.m_nDimArrowType); }, 5,
       [](CAutoParameter& p) { return p.arrowType.given; }},
      {10018, [](CAutoParameter& p) { p.arrowSize.Set(2); },
       [](AutoStage& s) { return s.doc.m_dArrowSize; }, 2,
       [](CAutoParameter& p) { return p.arrowSize.given; }},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.command);
    // A new stage for each row keeps a target written by one command from satisfying the next row.
    AutoStage s;
    r.give(s.p);
    s.Run(r.command);
    EXPECT_DOUBLE_EQ(r.probe(s), r.expected);
    EXPECT_EQ(r.flag(s.p), 0) << "taken";
  }
}

// A value the command has no use for must keep its flag, so that a later command run with the same
// object can still take it. Offset shows the difference: 10120 leaves it given, while 10449 in the
// table above takes it.
TEST(AutomationParameterRows, ValuesACommandDoesNotTakeStayGiven) {
  struct Case {
    std::uint16_t command;
    Give give;
    Given flag;
  } cases[] = {
      {10025, [](CAutoParameter& p) { p.radius.Set(1); }, [](CAutoParameter& p) { return p.radius.given; }},
      {10444, [](CAutoParameter& p) { p.linePosition.Set(1); }, [](CAutoParameter& p) { return p.linePosition.given; }},
      {10120, [](CAutoParameter& p) { p.offset.Set(1); }, [](CAutoParameter& p) { return p.offset.given; }},
      {10121, [](CAutoParameter& p) { p.axis.Set(1); }, [](CAutoParameter& p) { return p.axis.given; }},
      {10433, [](CAutoParameter& p) { p.textLocation.Set(1); }, [](CAutoParameter& p) { return p.textLocation.given; }},
      {10412, [](CAutoParameter& p) { p.reference.Set(1); }, [](CAutoParameter& p) { return p.reference.given; }},
      {10135, [](CAutoParameter& p) { p.perpendicular.Set(1); }, [](CAutoParameter& p) { return p.perpendicular.given; }},
      // The one value every Zoom applies again.
      {kCmdZoom, [](CAutoParameter& p) { p.zoomStatic.Set(1); }, [](CAutoParameter& p) { return p.zoomStatic.given; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    AutoStage s;
    c.give(s.p);
    s.Run(c.command);
    // 1 is the mark that Set leaves, so the run has not touched it.
    EXPECT_EQ(c.flag(s.p), 1);
  }
}

// Here the command consumes the value but refuses its content: an empty font name, an axis without
// a meaning for that command, or selectOnly while nothing is selected. The flag must still fall,
// or the refused value would wait for a later command.
TEST(AutomationParameterRows, FlagsClearedWithoutAChange) {
  struct Case {
    std::uint16_t command;
    Give give;
    Given flag;
    Probe probe;
    double unchanged;
  } cases[] = {
      {10020, [](CAutoParameter& p) { p.selectOnly.Set(1); }, [](CAutoParameter& p) { return p.selectOnly.given; },
       [](AutoStage& s) { return double(s.app().m_staged.saveSelectedOnly); }, 0},
      {10110, [](CAutoParameter& p) { p.font.Set(""); }, [](CAutoParameter& p) { return p.font.given; },
       [](AutoStage& s) { return double(s.app().m_defaultFont.faceName.size()); }, 5},
      {10030, [](CAutoParameter& p) { p.createAs.Set(3); }, [](CAutoParameter& p) { return p.createAs.given; },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.circleSwitch[kCircleAsLineSlot]); }, 9},
      {10161, [](CAutoParameter& p) { p.createAs.Set(1); }, [](CAutoParameter& p) { return p.createAs.given; },
       [](AutoStage& s) { return double(s.app().m_cmdOptions.saveAsLine); }, 9},
      {10120, [](CAutoParameter& p) { p.axis.Set(5); }, [](CAutoParameter& p) { return p.axis.given; },
       [](AutoStage& s) { return double(s.app().m_dimStyle.m_wDimLineType); }, 9},
      {10449, [](CAutoParameter& p) { p.axis.Set(2); }, [](CAutoParameter& p) { return p.axis.given; },
       [](AutoStage& s) { return double(s.app().m_dimStyle.m_wDimBaseType); }, 9},
      {10330, [](CAutoParameter& p) { p.list.Set(std::string(300, '0')); }, [](CAutoParameter& p) { return p.list.given; },
       [](AutoStage& s) { return double(s.doc.GetLayerStatus(0) & 0x10); }, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    AutoStage s;
    // Known values go in before the run, so that a write would show. "Arial" has the five
    // characters the 10110 row expects, and 9 is a number that no row gives.
    s.app().m_defaultFont.faceName = "Arial";
    s.app().m_cmdOptions.circleSwitch[kCircleAsLineSlot] = 9;
    s.app().m_cmdOptions.saveAsLine = 9;
    s.app().m_dimStyle.m_wDimLineType = 9;
    s.app().m_dimStyle.m_wDimBaseType = 9;
    c.give(s.p);
    s.Run(c.command);
    EXPECT_EQ(c.flag(s.p), 0);
    // For the 10330 row, 300 zeros read as a hundred entries of "000", and layer 0 must still come
    // out unmarked.
    EXPECT_DOUBLE_EQ(c.probe(s), c.unchanged);
  }
}

TEST(AutomationParameterRows, NoObjectOrNoRowTakesOnlyIncomplete) {
  AutoStage s;
  // Without an object the run must not fail, and it still resets m_bMoreInputFollows, which is set
  // to true here so that the reset can be seen.
  s.app().m_pAutomationParameter = nullptr;
  s.app().m_bMoreInputFollows = true;
  s.Run(10474);
  EXPECT_FALSE(s.app().m_bMoreInputFollows);

  s.app().m_pAutomationParameter = &s.p;
  // Three values are given, but a command in no table may take just this one; it turns
  // m_bMoreInputFollows on.
  s.p.incomplete.Set(1);
  s.p.radius.Set(1);
  s.p.fileName.Set("x");
  s.Run(10025);  // Line: in no table
  EXPECT_TRUE(s.app().m_bMoreInputFollows);
  EXPECT_EQ(s.p.incomplete.given, 0);
  EXPECT_EQ(s.p.radius.given, 1);
  // The name was set through fileName and is read back through name(), so both reach the same
  // flag.
  EXPECT_EQ(s.p.name().given, 1);
  // The next command with the same object takes what it uses.
  s.Run(10474);
  EXPECT_FALSE(s.app().m_bMoreInputFollows);
  EXPECT_EQ(s.p.radius.given, 0);
}

TEST(AutomationParameterRows, CloseAndShowToolboxDefaultsWhenNotGiven) {
  AutoStage s;
  // Starts at 0 so that the default of 1, applied when saveChanges is not given, is a visible
  // change.
  s.app().m_staged.saveBeforeClosing = 0;
  s.Run(57602);
  EXPECT_EQ(s.app().m_staged.saveBeforeClosing, 1);
  s.p.saveChanges.Set(0);
  // A given 0 wins over the default, here through the other closing command.
  s.Run(10387);
  EXPECT_EQ(s.app().m_staged.saveBeforeClosing, 0);
  // Not given is stored as -1, which stays distinct from an explicit answer; the 5 given below is
  // stored as 1.
  s.Run(10406);
  EXPECT_EQ(s.app().m_staged.namedToolboxShow, -1);
  s.p.show.Set(5);
  s.Run(10406);
  EXPECT_EQ(s.app().m_staged.namedToolboxShow, 1);
}

// These values end up as the text of the running command, whatever their own type. The distance
// 2.6 is turned into "3": it is rounded to a whole number and not scaled by the unit, which would
// have made it about 66.
TEST(AutomationParameterRows, FileNamesAndTextsOfTheCommand) {
  struct Case {
    std::uint16_t command;
    Give give;
    const char* text;
  } cases[] = {
      {57601, [](CAutoParameter& p) { p.name().Set("a.hvd"); }, "a.hvd"},
      {10330, [](CAutoParameter& p) { p.fileName.Set("b.hvd"); }, "b.hvd"},
      {10137, [](CAutoParameter& p) { p.distance.Set(2.6); }, "3"},
      {10197, [](CAutoParameter& p) { p.viewName.Set("Front"); }, "Front"},
      {10110, [](CAutoParameter& p) { p.textContent.Set("Hi"); }, "Hi"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    AutoStage s;
    // The command has to be running before its parameters are applied, since the text is read back
    // from the document's command.
    ASSERT_EQ(s.app().StartCommand(&s.doc, c.command, kStartNoOptionBox), 1);
    c.give(s.p);
    s.Run(c.command);
    std::string text;
    s.doc.GetCommandText(text);
    EXPECT_EQ(text, c.text);
    // Ends the started command before the stage and its document are torn down.
    s.doc.ClearCommandStack();
  }
}

// The accepted axes shown here turn the running command into 10172 plus the axis: 0 gives 10172, 3
// gives 10175 and 5 gives 10177. Axes 6 and -1 lie outside that range and leave the general rotate
// command running.
TEST(AutomationParameterRows, SelectionRotateAxisChoosesTheVariant) {
  struct Case {
    std::int16_t axis;
    std::uint16_t running;
  } cases[] = {{0, 10172}, {3, 10175}, {5, 10177}, {6, kCmdSelectionRotate}, {-1, kCmdSelectionRotate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    AutoStage s;
    // Run does not start a command, so the number that the axis may replace is put in place by
    // hand.
    s.doc.m_wRunningCommand = kCmdSelectionRotate;
    s.p.axis.Set(c.axis);
    s.p.angle.Set(45);
    s.Run(kCmdSelectionRotate);
    EXPECT_EQ(s.doc.m_wRunningCommand, c.running);
    // The axis is stored as given even when it selects no variant, and the angle is taken in those
    // cases too.
    EXPECT_EQ(s.app().m_inputSettings.rotationAxis, c.axis);
    EXPECT_FLOAT_EQ(s.app().m_cmdOptions.rotateAngle, 45.0f);
  }
}

// A range type of 1 selects 10295, 10296 or 10297, according to the family of the command, and 0
// or 2 selects its partner 10021, 10015 or 10014. This holds from either partner, so 10295 with
// range 2 goes back to 10021. With no range given, 10298 and 10299 stay as they are if dialogs are
// allowed, and otherwise become 10021 and 10014.
TEST(AutomationParameterRows, HiddenLineAndShadingVariants) {
  struct Case {
    std::uint16_t command;
    bool dialogsAllowed;
    int rangeType;  // -1 not given
    std::uint16_t running;
  } cases[] = {
      {10298, false, -1, 10021}, {10298, false, 1, 10295}, {10298, true, -1, 10298}, {10298, true, 0, 10021},
      {10021, true, 1, 10295},   {10295, true, 2, 10021},  {10015, true, 1, 10296},  {10015, true, 0, 10015},
      {10297, true, 0, 10014},   {10299, true, 1, 10297},  {10299, false, -1, 10014}, {10296, true, 0, 10015},
      {10014, true, 1, 10297},   {10299, true, -1, 10299},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " dialogs " << c.dialogsAllowed << " range " << c.rangeType);
    AutoStage s;
    s.doc.m_wRunningCommand = c.command;
    s.doc.m_bDialogsAllowed = c.dialogsAllowed;
    // For -1 the setter is skipped altogether, because calling it would mark the value as given.
    if (c.rangeType >= 0) s.p.rangeType.Set(static_cast<std::int16_t>(c.rangeType));
    s.Run(c.command);
    EXPECT_EQ(s.doc.m_wRunningCommand, c.running);
  }
}

// A list is read in groups of three digits. "001002" marks layers 1 and 2, and "0010" marks layer
// 1 while the single digit left over is dropped. 255 is the highest layer accepted; "256" marks
// none.
TEST(AutomationParameterRows, ListsMarkLayersAndOneShotFlags) {
  struct Layers {
    const char* list;
    std::initializer_list<int> marked;
  } layers[] = {{"001002", {1, 2}}, {"0010", {1}}, {"256", {}}, {"255", {255}}, {"", {}}};
  for (const Layers& c : layers) {
    SCOPED_TRACE(c.list);
    AutoStage s;
    s.p.list.Set(c.list);
    s.Run(10330);
    // The list counts as taken even when it is empty or names no valid layer.
    EXPECT_EQ(s.p.list.given, 0);
    // Layer 0 is among those checked because 256 cut down to one byte would land there. Bit 0x10
    // of the layer status is the mark.
    for (int layer : {0, 1, 2, 3, 255})
      EXPECT_EQ((s.doc.GetLayerStatus(layer) & 0x10) != 0,
                std::find(c.marked.begin(), c.marked.end(), layer) != c.marked.end())
          << layer;
  }
  // The same three-digit form, but with narrower limits: 1 to 99 are usable as far as these cases
  // go, since "000" and "100" set nothing.
  struct Flags {
    const char* list;
    int set;  // -1 none
  } flags[] = {{"000", -1}, {"099", 99}, {"100", -1}, {"042", 42}};
  for (const Flags& c : flags) {
    SCOPED_TRACE(c.list);
    AutoStage s;
    s.p.list.Set(c.list);
    s.Run(10122);
    const auto& table = s.app().m_automation.selectTypeFilter;
    // The whole table is compared, so an entry set at a wrong index fails as well as one that is
    // missing.
    for (std::size_t n = 0; n < table.size(); ++n) EXPECT_EQ(table[n], static_cast<int>(n) == c.set ? 1 : 0) << n;
  }
}

// A single factor replaces a varying scale: it is copied to all entries and the varying mode is
// switched off, so that the table and the mode agree.
TEST(AutomationParameterRows, ExtrudeScaleFactorFillsTheTableAndEndsVaryingScale) {
  AutoStage s;
  s.app().m_inputSettings.extrudeVaryingScale = true;
  // One entry differs from the rest beforehand, which shows that the fill overwrites values
  // already there.
  s.app().m_varyingScales.factors[7] = 3.0f;
  s.p.scaleFactor.Set(1.5);
  s.Run(kCmdExtrude);
  for (float f : s.app().m_varyingScales.factors) EXPECT_FLOAT_EQ(f, 1.5f);
  EXPECT_FALSE(s.app().m_inputSettings.extrudeVaryingScale);
}

// The counterpart of the 10020 row that had no selection. There the value was dropped and the
// setting stayed 0; with one entity selected the given 3 is stored unchanged.
TEST(AutomationParameterRows, SaveSelectedOnlyNeedsASelection) {
  AutoStage s;
  PointWorkBuffer buffer;
  buffer[0] = {0, 0, 0, 0, 0};
  buffer[1] = {1, 1, 0, 0, 0};
  ASSERT_EQ(s.doc.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0), 1);
  // Entity 0 is the one just added to the reset document. It gets both its flag and its place in
  // the selection list, and HasSelection confirms the result before the run.
  s.doc.SetEntityFlags(0, 1);
  s.doc.SetSelectionListMember(0, 1);
  ASSERT_TRUE(s.doc.HasSelection());
  s.p.selectOnly.Set(3);
  s.Run(10020);
  EXPECT_EQ(s.app().m_staged.saveSelectedOnly, 3);
}

// The code depends on the command as well as on the axis: axis 0 gives 10495 for 10120, 10446 for
// 10456 and 10486 for 10441. The member pointer names the style field that the command's family
// writes, and the current subtype must receive the same code.
TEST(AutomationParameterRows, DimensionAxisWritesTheSubTypeSettingAndTheCurrentSubType) {
  struct Case {
    std::uint16_t command;
    std::int16_t axis;
    std::uint16_t DimensionStyle::*setting;
    std::uint16_t code;  // 0: nothing written
  } cases[] = {
      {10120, 4, &DimensionStyle::m_wDimLineType, 10494},  {10120, 0, &DimensionStyle::m_wDimLineType, 10495},
      {10444, 3, &DimensionStyle::m_wDimLineType, 10445},  {10120, 5, &DimensionStyle::m_wDimLineType, 0},
      {10449, 1, &DimensionStyle::m_wDimBaseType, 10448},  {10449, 2, &DimensionStyle::m_wDimBaseType, 0},
      {10456, 0, &DimensionStyle::m_wDimExtendType, 10446}, {10432, 1, &DimensionStyle::m_wDimProgressType, 10448},
      {10441, 0, &DimensionStyle::m_wDimDiameterType, 10486}, {10442, 3, &DimensionStyle::m_wDimRadiusType, 10445},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " axis " << c.axis);
    AutoStage s;
    // Both targets start at 1, which is none of the codes, so a case with code 0 can show that
    // neither was written.
    s.app().m_dimStyle.*c.setting = 1;
    s.app().m_inputSettings.dimensionSubType = 1;
    s.p.axis.Set(c.axis);
    s.Run(c.command);
    const std::uint16_t expected = c.code ? c.code : 1;
    EXPECT_EQ(s.app().m_dimStyle.*c.setting, expected);
    EXPECT_EQ(s.app().m_inputSettings.dimensionSubType, expected);
    // An axis without a code for the command is still consumed.
    EXPECT_EQ(s.p.axis.given, 0);
  }
}

TEST(AutomationParameterRows, DimensionRowsFillTheirDecorationSetAndMakeItCurrent) {
  // Positions of the dimension kinds in the tolerance and affix arrays; the test depends on this
  // order. Commands 10120, 10433 and 10432 share the linear set.
  constexpr std::size_t kAng = 0, kLin = 1, kRad = 2, kDia = 3, kChf = 4, kCoo = 5, kArc = 6;
  struct Case {
    std::uint16_t command;
    std::size_t set;
  } cases[] = {{10120, kLin}, {10433, kLin}, {10121, kAng}, {10434, kArc}, {10440, kChf},
               {10441, kDia}, {10442, kRad}, {10443, kCoo}, {10432, kLin}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    AutoStage s;
    s.p.tolerance.Set("0.5");
    s.p.toleranceType.Set(2);
    s.p.prefixIndex.Set(3);
    s.Run(c.command);
    const DimensionStyle& d = s.app().m_dimStyle;
    // Only the command's own set may change. The others must keep their starting values, "0.01"
    // for the tolerance and 0 for the prefix index.
    for (std::size_t k = 0; k < kDimAffixKindCount; ++k) {
      EXPECT_EQ(d.m_tolerance[k].m_strToler1, k == c.set ? "0.5" : "0.01") << k;
      EXPECT_EQ(d.m_affixes[k].m_nPreIndex, k == c.set ? 3 : 0) << k;
    }
    // The set just filled is also copied to the current style, so a later dimension would be drawn
    // with the new values.
    EXPECT_EQ(s.app().m_dimCurrent.m_strToler1, "0.5");
    EXPECT_EQ(s.app().m_dimCurrent.m_nTolerType, 2);
    EXPECT_EQ(s.app().m_dimCurrent.m_nPrefixChoice, 3);
  }
  // With nothing given the set still becomes the current style.
  AutoStage s;
  // Written straight into the diameter set, past the parameter object, so it can reach the current
  // style only if the command loads that set.
  s.app().m_dimStyle.m_tolerance[kDia].m_strToler2U = "+0.7";
  s.Run(10441);
  EXPECT_EQ(s.app().m_dimCurrent.m_strToler2U, "+0.7");
  // Arrow, Pullout and Balloon load none.
  s.app().m_dimCurrent.m_strToler2U = "kept";
  for (std::uint16_t command : {std::uint16_t{10018}, std::uint16_t{10473}, std::uint16_t{10483}}) s.Run(command);
  EXPECT_EQ(s.app().m_dimCurrent.m_strToler2U, "kept");
}

// Strings the object hands over are cut to the fields that keep them.
TEST(AutomationParameterRows, StringsAreCutToTheirFields) {
  AutoStage s;
  // Started first so that the document has a command whose text can be read back below.
  ASSERT_EQ(s.app().StartCommand(&s.doc, 10110, kStartNoOptionBox), 1);
  const std::string longText(1000, 't');
  // 40 characters are more than the face name field keeps, and the check below expects exactly the
  // first kFaceNameMax of them.
  s.p.font.Set(std::string(40, 'F'));
  s.p.textContent.Set(longText);
  s.Run(10110);
  EXPECT_EQ(s.app().m_defaultFont.faceName, std::string(FontDescription::kFaceNameMax, 'F'));
  EXPECT_EQ(s.app().m_staged.currentText, longText.substr(0, StagedSettings::kCurrentTextMax));
  std::string commandText;
  s.doc.GetCommandText(commandText);
  // The command may keep less than the staged text, so its length is only bounded here; the next
  // check requires what was kept to be an unbroken beginning of the input.
  EXPECT_LE(commandText.size(), StagedSettings::kCurrentTextMax);
  EXPECT_EQ(commandText, longText.substr(0, commandText.size()));
  s.doc.ClearCommandStack();

  // This command stores its text as a block, which has its own limit, separate from that of the
  // current text.
  s.p.textContent.Set(std::string(5000, 'b'));
  s.Run(10539);
  EXPECT_EQ(s.app().GetTextContent().size(), StagedSettings::kTextBlockMax);

  s.p.tolerance.Set(std::string(400, '1'));
  s.p.toleranceLower.Set(std::string(400, '2'));
  s.Run(10120);
  // Index 1 is the linear set that 10120 fills. The first tolerance is checked in that set and the
  // lower one in the current style, so the cut is seen both where the text is stored and after it
  // is loaded.
  EXPECT_EQ(s.app().m_dimStyle.m_tolerance[1].m_strToler1.size(), StagedSettings::kToleranceTextMax);
  EXPECT_EQ(s.app().m_dimCurrent.m_strToler2D, std::string(StagedSettings::kToleranceTextMax, '2'));

  // Given once more because an earlier command has already used the text; the same 1000 characters
  // must be cut on this command's path too.
  s.p.textContent.Set(longText);
  s.Run(10483);
  EXPECT_EQ(s.app().m_staged.currentText.size(), StagedSettings::kCurrentTextMax);
}

}  // namespace
