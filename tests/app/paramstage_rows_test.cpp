// The values single commands take from the pending-parameter list of a typed
// line, a command file or a macro program.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <numbers>
#include <string>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

// The unit is not 1, so a value that is scaled can be told from one stored as given: "2" ends up
// as 16 in one case and 2 in the other.
constexpr double kUnit = 8.0;

// A fresh application and current drawing (unit 8) for each case.
struct Stage {
  // The unit is written after the reset, so nothing the reset does to the document can replace it.
  // The document becomes the frame's current one last, when it is ready.
  Stage() {
    doc.ResetDocument();
    doc.m_dDrawingUnit = kUnit;
    scoped.frame.SetActiveChildDocument(&doc);
  }
  // The frame lets go of the document here because doc is destroyed before scoped, and the frame
  // would otherwise hold a pointer to a document that is gone.
  ~Stage() { scoped.frame.SetActiveChildDocument(nullptr); }
  CHALVApp& app() { return scoped.app; }
  // Files one value and applies the list at once under a macro origin. It does not start the
  // command, so a test that needs a running command has to call StartCommand or set
  // m_wRunningCommand itself.
  void Run(std::uint16_t command, std::uint16_t param, const char* value) {
    app().AddPendingParameter(param, value);
    app().ApplyPendingParameters(&doc, command, kStartMacro);
  }
  // Declared before doc, so the application exists before the document is built and is still there
  // while the document is destroyed. Keep this order.
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
};

using Probe = double (*)(Stage&);

// One command with one parameter, the text given for it, and the setting to read afterwards. Where
// a value reaches two places, as the arrow size does in the application and in the document, the
// table has a row for each place.
struct Row {
  std::uint16_t command;
  std::uint16_t param;
  const char* value;
  Probe probe;
  double expected;
};

double ToDouble(bool b) { return b ? 1.0 : 0.0; }

// One number given for each row; rows marked "x unit" in the table of the
// stage expect it multiplied by the drawing unit, the others as given.
TEST(PendingParameterRows, EachCommandStoresItsValuesInItsSettings) {
  // Several rows pin a conversion rather than a plain copy. "258" is stored as 2, which is 258 -
  // 256; "12.9" becomes 12 and "-3.7" becomes -3, so the fraction is dropped towards zero. For
  // 41080, "6" stays 6 but "60" ends at 7, and "-4" for 41081 ends at -1. Switches may turn any
  // nonzero number into 1, as "7" does for 10600, or be reversed, as 41069 under 10178 is, where
  // "0" gives 1 and "3" gives 0. Command 10444 leaves the line offset at 2 although "5" is given.
  const Row rows[] = {
      {10018, 41021, "3", [](Stage& s) { return s.app().m_cmdOptions.arrowSize; }, 3},
      {10018, 41021, "3", [](Stage& s) { return s.doc.m_dArrowSize; }, 3},
      {10018, 41010, "5", [](Stage& s) { return double(s.app().m_dimStyle.m_nDimArrowType); }, 5},
      {10018, 41010, "5", [](Stage& s) { return double(s.doc.m_nDimArrowheadType); }, 5},
      {10474, 41009, "2", [](Stage& s) { return s.app().m_cmdOptions.circle[kCircleRadiusSlot]; }, 2 * kUnit},
      {10202, 41009, "2", [](Stage& s) { return s.app().m_staged.tangentCircleRadius; }, 2 * kUnit},
      {10487, 41030, "1", [](Stage& s) { return ToDouble(s.app().m_inputSettings.applyToSelection); }, 1},
      {10068, 41008, "45", [](Stage& s) { return s.app().m_cmdOptions.circle[kArcAngleSlot]; }, 45},
      {10219, 41009, "3", [](Stage& s) { return s.app().m_cmdOptions.circle[kArcRadiusSlot]; }, 3 * kUnit},
      {10603, 41013, "4", [](Stage& s) { return s.app().m_cmdOptions.circle[kTangentArcLengthSlot]; }, 4 * kUnit},
      {10600, 41010, "7", [](Stage& s) { return double(s.app().m_cmdOptions.circleSwitch[kArcAsLineSlot]); }, 1},
      {10026, 41010, "1", [](Stage& s) { return double(s.app().m_cmdOptions.curveSwitch); }, 1},
      {10064, 41004, "258", [](Stage& s) { return double(s.app().m_cmdOptions.solidPrimitiveSwitch[1]); }, 2},
      // The first facet count of each round solid is its latitudinal one, the second its longitudinal one.
      {10064, 41006, "24", [](Stage& s) { return double(s.app().m_cmdOptions.hemisphereSegments2); }, 24},
      {10652, 41005, "12.9", [](Stage& s) { return double(s.app().m_cmdOptions.torusSegments1); }, 12},
      {10062, 41006, "-3.7", [](Stage& s) { return double(s.app().m_cmdOptions.sphereSegments2); }, -3},
      {10062, 41005, "20", [](Stage& s) { return double(s.app().m_cmdOptions.sphereSegments1); }, 20},
      {10655, 41007, "5", [](Stage& s) { return double(s.app().m_cmdOptions.pyramidSides); }, 5},
      {10658, 41009, "3", [](Stage& s) { return s.app().m_cmdOptions.roundedBoxRadius; }, 3},
      {10658, 41004, "1", [](Stage& s) { return double(s.app().m_cmdOptions.solidPrimitiveSwitch[0]); }, 0},
      {10078, 41016, "7", [](Stage& s) { return double(s.app().m_cmdOptions.polygonSides); }, 7},
      {10078, 41016, "7", [](Stage& s) { return double(s.doc.m_nPolygonSide); }, 7},
      {10078, 41004, "1", [](Stage& s) { return double(s.app().m_cmdOptions.polygonType); }, 1},
      {10079, 41017, "2", [](Stage& s) { return s.app().m_cmdOptions.wallThickness; }, 2 * kUnit},
      {10134, 41026, "6", [](Stage& s) { return double(s.app().m_cmdOptions.circularArrayCount); }, 6},
      {10134, 41008, "90", [](Stage& s) { return double(s.app().m_cmdOptions.circularArrayAngle); }, 90},
      {10134, 41012, "2", [](Stage& s) { return double(s.app().m_staged.circularArrayOffset); }, 2 * kUnit},
      {10134, 41090, "1", [](Stage& s) { return double(s.app().m_staged.circularArrayPerpendicular); }, 1},
      {10135, 41028, "2", [](Stage& s) { return double(s.app().m_inputSettings.sweepAxis); }, 2},
      {10135, 41012, "1", [](Stage& s) { return double(s.app().m_staged.sweepOffset); }, kUnit},
      {10151, 41010, "3", [](Stage& s) { return ToDouble(s.app().m_inputSettings.extrudeVaryingScale); }, 1},
      {10151, 41089, "1", [](Stage& s) { return double(s.app().m_cmdOptions.extrudeAlongCurve); }, 1},
      {10161, 41004, "4", [](Stage& s) { return double(s.app().m_cmdOptions.box2D); }, 1},
      {10161, 41010, "1", [](Stage& s) { return double(s.app().m_cmdOptions.saveAsLine); }, 0},
      {10171, 41008, "30", [](Stage& s) { return double(s.app().m_cmdOptions.rotateAngle); }, 30},
      {10178, 41009, "2", [](Stage& s) { return s.app().m_cmdOptions.hammerValue; }, 2 * kUnit},
      {10178, 41069, "0", [](Stage& s) { return double(s.app().m_cmdOptions.hammerSwitch2); }, 1},
      {10178, 41069, "3", [](Stage& s) { return double(s.app().m_cmdOptions.hammerSwitch2); }, 0},
      {10193, 41035, "1.5", [](Stage& s) { return s.app().m_cmdOptions.zoomFactor; }, 1.5},
      {10194, 41028, "4", [](Stage& s) { return double(s.app().m_inputSettings.mirrorAxis); }, 4},
      {10195, 41029, "1", [](Stage& s) { return double(s.app().m_cmdOptions.joinSwitch); }, 1},
      {10196, 41031, "0", [](Stage& s) { return double(s.app().m_cmdOptions.joinStretchSwitch); }, 0},
      {10204, 41013, "5", [](Stage& s) { return s.app().m_staged.perpendicularLength; }, 5 * kUnit},
      {10229, 41035, "2", [](Stage& s) { return s.app().m_cmdOptions.zoomFactor; }, 2},
      {10329, 41010, "1", [](Stage& s) { return double(s.app().m_cmdOptions.zoomSwitch); }, 1},
      {10323, 41014, "3", [](Stage& s) { return s.app().m_cmdOptions.perpendicularPlaneWidth; }, 3 * kUnit},
      {10324, 41011, "2", [](Stage& s) { return s.app().m_cmdOptions.filletSize[0]; }, 2 * kUnit},
      {10325, 41009, "3", [](Stage& s) { return s.app().m_cmdOptions.filletSize[1]; }, 3 * kUnit},
      {10325, 41010, "5", [](Stage& s) { return double(s.app().m_cmdOptions.filletSwitch[1]); }, 1},
      {10326, 41009, "1", [](Stage& s) { return s.app().m_cmdOptions.filletSize[2]; }, kUnit},
      {10326, 41007, "4", [](Stage& s) { return double(s.app().m_cmdOptions.filletCornerSegments); }, 4},
      {10393, 41032, "3", [](Stage& s) { return double(s.app().m_cmdOptions.connectSegments1); }, 3},
      {10417, 41010, "2", [](Stage& s) { return double(s.app().GetAutomationSelectMode()); }, 8},
      {10457, 41021, "2", [](Stage& s) { return s.app().m_cmdOptions.pointMarkSize; }, 2 * kUnit},
      {10460, 41055, "3", [](Stage& s) { return s.app().m_cmdOptions.offsetDistance; }, 3 * kUnit},
      {10462, 41056, "9", [](Stage& s) { return double(s.app().m_cmdOptions.segmentParts); }, 9},
      {10541, 41008, "45", [](Stage& s) { return s.app().m_dHatchAngle; }, 45},
      {10540, 41027, "2", [](Stage& s) { return s.app().m_dHatchScale; }, 2},
      {10542, 41010, "3", [](Stage& s) { return double(s.app().m_nHatchID); }, 3},
      {10606, 41055, "2", [](Stage& s) { return s.app().m_cmdOptions.tickValue1; }, 2 * kUnit},
      // The large mark's length is the second length, the small one's the first.
      {10606, 41084, "3", [](Stage& s) { return s.app().m_cmdOptions.tickValue3; }, 3 * kUnit},
      {10606, 41085, "1", [](Stage& s) { return s.app().m_cmdOptions.tickValue2; }, kUnit},
      {10607, 41008, "15", [](Stage& s) { return s.app().m_cmdOptions.slantAngle; }, 15},
      {10155, 41010, "0", [](Stage& s) { return ToDouble(s.app().m_bTrimShorterEnd); }, 0},
      {10014, 41076, "2", [](Stage& s) { return double(s.app().m_staged.shadeShow.showLines); }, 1},
      {10298, 41077, "1", [](Stage& s) { return double(s.app().m_staged.hideShow.showArrow); }, 1},
      {12508, 41091, "1", [](Stage& s) { return double(s.app().m_staged.sectionFifthSwitch); }, 1},
      {10605, 41080, "6", [](Stage& s) { return double(s.app().m_cmdOptions.readout[3]); }, 6},
      {10605, 41080, "60", [](Stage& s) { return double(s.app().m_cmdOptions.readout[3]); }, 7},
      {10605, 41078, "2", [](Stage& s) { return double(s.app().m_cmdOptions.readout[2]); }, 2},
      {10605, 41079, "3", [](Stage& s) { return double(s.app().m_cmdOptions.readout[0]); }, 3},
      {10605, 41081, "-4", [](Stage& s) { return double(s.app().m_cmdOptions.readout[1]); }, -1},
      {10605, 41082, "1", [](Stage& s) { return double(s.app().m_cmdOptions.bearingReverseText); }, 1},
      {10605, 41021, "2", [](Stage& s) { return s.app().m_dDefTextSize; }, 2 * kUnit},
      {10110, 41021, "2", [](Stage& s) { return s.doc.m_dTextSize; }, 2 * kUnit},
      {10113, 41008, "30", [](Stage& s) { return s.app().m_dDefTextAngle; }, 30},
      {10472, 41027, "0.5", [](Stage& s) { return s.app().m_dDefTextVScale; }, 0.5},
      {10110, 41020, "2", [](Stage& s) { return double(s.app().m_nDefTextAlign); }, 2},
      {10539, 41055, "0.25", [](Stage& s) { return s.app().m_staged.textLineSpacing; }, 0.25},
      {10354, 41021, "2", [](Stage& s) { return s.app().m_cmdOptions.xyzImportValue; }, 2 * kUnit},
      {10354, 41010, "3", [](Stage& s) { return double(s.app().m_cmdOptions.xyzImportSwitch); }, 3},
      {10043, 41010, "1", [](Stage& s) { return double(s.app().m_staged.selectAfterLoading); }, 1},
      {10471, 41027, "1", [](Stage& s) { return ToDouble(s.app().m_inputSettings.mergeOriginalScale); }, 1},
      {10471, 41088, "4", [](Stage& s) { return ToDouble(s.app().m_fileCommandState.loadFileReferenceOnly); }, 1},
      {10020, 41052, "0", [](Stage& s) { return double(s.app().m_staged.saveDouble); }, 1},
      {10020, 41030, "1", [](Stage& s) { return double(s.app().m_staged.saveSelectedOnly); }, 1},
      {57602, 41010, "0", [](Stage& s) { return double(s.app().m_staged.saveBeforeClosing); }, 0},
      {10406, 41010, "5", [](Stage& s) { return double(s.app().m_staged.namedToolboxShow); }, -1},
      {10406, 41010, "0", [](Stage& s) { return double(s.app().m_staged.namedToolboxShow); }, 0},
      // Dimensions: not multiplied by the unit.
      {10442, 41021, "3", [](Stage& s) { return s.app().m_dimStyle.m_dDimTextSize; }, 3},
      {10442, 41021, "3", [](Stage& s) { return s.doc.m_dDimensionTextSize; }, 3},
      {10483, 41021, "4", [](Stage& s) { return s.app().m_cmdOptions.balloonSize; }, 4},
      {10120, 41069, "3", [](Stage& s) { return double(s.app().m_dimStyle.m_nDimExtType); }, 2},
      {10120, 41069, "0", [](Stage& s) { return double(s.app().m_dimStyle.m_nDimExtType); }, 1},
      {10121, 41023, "0.5", [](Stage& s) { return s.doc.m_dDimensionGap; }, 0.5},
      {10434, 41024, "0.7", [](Stage& s) { return s.doc.m_dDimensionOvershoot; }, 0.7},
      {10440, 41060, "2", [](Stage& s) { return s.doc.m_dDimArrowheadScale; }, 2},
      {10441, 41025, "3", [](Stage& s) { return double(s.doc.m_nDimArrowheadType); }, 3},
      {10443, 41061, "2", [](Stage& s) { return double(s.app().m_dimStyle.m_nDimLinePosition); }, 2},
      {10449, 41012, "5", [](Stage& s) { return s.app().m_dimStyle.m_dDimLineOffset; }, 5},
      {10444, 41012, "5", [](Stage& s) { return s.app().m_dimStyle.m_dDimLineOffset; }, 2},
      {10432, 41063, "0.8", [](Stage& s) { return s.app().m_dimStyle.m_dDimTolerSize; }, 0.8},
      {10120, 41062, "2", [](Stage& s) { return double(s.app().m_dimCurrent.m_nTolerType); }, 2},
      {10120, 41064, "3", [](Stage& s) { return double(s.app().m_dimCurrent.m_nPrefixChoice); }, 3},
      {10456, 41010, "1", [](Stage& s) { return ToDouble(s.doc.m_bStaticDimension); }, 1},
      // A command that does not handle the parameter keeps its setting.
      {10025, 41009, "2", [](Stage& s) { return s.app().m_cmdOptions.circle[kCircleRadiusSlot]; }, 160},
      {10474, 41017, "2", [](Stage& s) { return s.app().m_cmdOptions.wallThickness; }, 4},
  };
  // Every row gets its own Stage, so a setting changed by one row cannot make a later one pass,
  // and the order of the rows does not matter.
  for (const Row& r : rows) {
    // The rows share the same two checks, so without this trace a failure would not tell which row
    // it came from.
    SCOPED_TRACE(testing::Message() << r.command << " " << r.param << " \"" << r.value << "\"");
    Stage s;
    s.Run(r.command, r.param, r.value);
    EXPECT_DOUBLE_EQ(r.probe(s), r.expected);
    // The list must be empty even after the last two rows, whose command ignores the parameter. A
    // leftover entry would otherwise reach the next command that is applied.
    EXPECT_EQ(s.app().PendingParameterCount(), 0u);
  }
}

TEST(PendingParameterRows, ZeroOneTargetsKeepTheirValueForOtherNumbersAndCountsMustMatch) {
  // The expected 0 and 160 are what a fresh Stage holds, so those rows show that the text was
  // refused. In "3;4" only the 3 counts and gives 3 * 8 = 24; it is not taken as two numbers, as
  // "2 2" is.
  struct Case {
    std::uint16_t command;
    std::uint16_t param;
    const char* value;
    double expected;  // the circle radius or the curve switch
  } cases[] = {
      {10026, 41010, "2", 0},       // 0/1: other numbers change nothing
      {10026, 41010, "1", 1},
      {10026, 41010, "1 1", 0},     // one number expected
      {10474, 41009, "2 2", 160},   // one number expected
      {10474, 41009, "", 160},
      {10474, 41009, "3;4", 3 * kUnit},  // the value ends at ';'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " \"" << c.value << "\"");
    Stage s;
    s.Run(c.command, c.param, c.value);
    // The command decides which setting is read: the curve switch for 10026, the circle radius for
    // the rest. A row with a new command needs its own choice here, or it will be checked against
    // the radius.
    const double got = c.command == 10026 ? s.app().m_cmdOptions.curveSwitch
                                          : s.app().m_cmdOptions.circle[kCircleRadiusSlot];
    EXPECT_DOUBLE_EQ(got, c.expected);
  }
}

TEST(PendingParameterRows, CircleDrawAsAndShapeCreateAs) {
  // The numbers 0, 1 and 2 write both switches, so choosing one form also clears the other. "1.5"
  // is refused rather than cut to 1, unlike the facet counts in the table above.
  struct Case {
    const char* value;
    int asLine, inPlane;
  } cases[] = {{"1", 1, 0}, {"2", 0, 1}, {"0", 0, 0}, {"3", 5, 5}, {"1.5", 5, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    Stage s;
    // 5 is a value that none of the accepted numbers produce, so a 5 read back proves that the
    // switch was left alone. With 0 as the start, "3" could not be told from "0".
    s.app().m_cmdOptions.circleSwitch = {5, 5, 0};
    s.Run(10030, 41010, c.value);
    EXPECT_EQ(s.app().m_cmdOptions.circleSwitch[kCircleAsLineSlot], c.asLine);
    EXPECT_EQ(s.app().m_cmdOptions.circleSwitch[kCircleAsPlaneSlot], c.inPlane);
  }
  // The same number means different things to different commands: "0" clears the setting for 10077
  // but leaves it alone for 10161, where "1" clears it. The 7 marks a setting that was not
  // written, as happens for 10078 with "1".
  struct Shape {
    std::uint16_t command;
    const char* value;
    int saveAsLine;
  } shapes[] = {{10077, "2", 1}, {10077, "0", 0}, {10078, "1", 7}, {10161, "2", 1}, {10161, "1", 0}, {10161, "0", 7}};
  for (const Shape& c : shapes) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.value);
    Stage s;
    // The rows hold for a drawing with this field at 0. It is set here so that they do not depend
    // on what the reset leaves in it.
    s.doc.m_n2DDrawing = 0;
    s.app().m_cmdOptions.saveAsLine = 7;
    s.Run(c.command, 41010, c.value);
    EXPECT_EQ(s.app().m_cmdOptions.saveAsLine, c.saveAsLine);
  }
}

// Both values are filed before a single apply, so this also shows that one pass takes several
// parameters. The origin is a typed line here, where most cases use a macro.
TEST(PendingParameterRows, ArrowSetsItsSizeAndTheSharedDimensionArrowType) {
  Stage s;
  s.app().AddPendingParameter(41021, "2.5");
  s.app().AddPendingParameter(41010, "3");
  s.app().ApplyPendingParameters(&s.doc, 10018, kStartTyped);
  EXPECT_DOUBLE_EQ(s.app().m_cmdOptions.arrowSize, 2.5);
  EXPECT_EQ(s.app().m_dimStyle.m_nDimArrowType, 3);
  EXPECT_EQ(s.doc.m_nDimArrowheadType, 3);
}

TEST(PendingParameterRows, SelectionRotateRunsAsTheSubCommandOfItsAxis) {
  // The axis is added to 10172 when it lies from 0 to 5: axis 3 gives 10172 + 3 = 10175 and axis 5
  // gives 10177. For 6 and -1 the running command stays the general one.
  struct Case {
    const char* axis;
    std::uint16_t running;
  } cases[] = {{"3", 10175}, {"0", 10172}, {"5", 10177}, {"6", kCmdSelectionRotate}, {"-1", kCmdSelectionRotate}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.axis);
    Stage s;
    // Run only applies the list, so the running command is put in place by hand. The apply step
    // then has something to replace with the variant.
    s.doc.m_wRunningCommand = kCmdSelectionRotate;
    s.Run(kCmdSelectionRotate, 41028, c.axis);
    EXPECT_EQ(s.doc.m_wRunningCommand, c.running);
    // The axis is stored even when it selects no variant, so 6 and -1 can be read back here. Code
    // that uses rotationAxis as an index cannot rely on its being from 0 to 5.
    EXPECT_EQ(s.app().m_inputSettings.rotationAxis, std::atoi(c.axis));
  }
}

TEST(PendingParameterRows, SelectionRotateStartedFromAMacroOpensAsItsVariant) {
  Stage s;
  s.app().AddPendingParameter(41028, "3");
  // Starting the command takes the list by itself, with no separate apply call. The macro bit is
  // what matters: kStartEndRunning is combined with it here, while on its own it leaves the list
  // filed, as the XYZ import case shows.
  ASSERT_EQ(s.app().StartCommand(&s.doc, kCmdSelectionRotate, kStartEndRunning | kStartMacro | kStartNoOptionBox), 1);
  EXPECT_EQ(s.doc.m_wRunningCommand, 10175);
  EXPECT_EQ(s.app().PendingParameterCount(), 0u);
}

TEST(PendingParameterRows, HatchScaleOutsideItsBoundsIsIgnored) {
  // Both bounds are excluded. 0.001 and 1e8 themselves are refused like the values beyond them,
  // and 0.0011 further down is the first value tried that is accepted.
  for (const char* value : {"0.0005", "1e9", "0.001", "1e8"}) {
    SCOPED_TRACE(value);
    Stage s;
    // The starting scale is written out so that the check compares with a known value, not with
    // whatever the application begins with.
    s.app().m_dHatchScale = 1.0;
    s.Run(10540, 41027, value);
    EXPECT_DOUBLE_EQ(s.app().m_dHatchScale, 1.0);
  }
  Stage s;
  s.Run(10540, 41027, "0.0011");
  EXPECT_DOUBLE_EQ(s.app().m_dHatchScale, 0.0011);
}

TEST(PendingParameterRows, ExtrudeScaleFactorsFirstFillThenOverrideSingleEntries) {
  Stage s;
  // The factors start at 1, which is neither of the values set below, so an entry missed by the
  // fill would show up as 1.
  s.app().ResetVaryingScales(1.0f);
  // The first number is an index and the second a factor. Index 0 fills the whole list with 2, and
  // index 5 then changes only its own entry to 3. The order counts: a fill filed after "5 3" would
  // wipe out the 3.
  s.app().AddPendingParameter(41027, "0 2");
  s.app().AddPendingParameter(41027, "5 3");
  s.app().AddPendingParameter(41027, "199 9");  // past the entries a value may set
  s.app().AddPendingParameter(41027, "-1 9");
  s.app().AddPendingParameter(41027, "7");      // two numbers expected
  s.app().ApplyPendingParameters(&s.doc, kCmdExtrude, kStartMacro);
  const auto& f = s.app().m_varyingScales.factors;
  // Entry 5 must be 3 and the rest 2. That also proves the last three values had no effect, since
  // a 9 or a 7 anywhere in the list would fail.
  for (std::size_t k = 0; k < f.size(); ++k) EXPECT_FLOAT_EQ(f[k], k == 5 ? 3.0f : 2.0f) << k;
}

TEST(PendingParameterRows, ColourOfRedGivesThePaletteRelativeValue) {
  Stage s;
  // Red is the lowest byte, so 255 0 0 gives 0x0000FF, and the high byte 0x02 marks the colour as
  // palette relative. Comparing with a plain RGB value would therefore fail.
  s.Run(10025, kParamColor, "255 0 0");
  EXPECT_EQ(s.app().m_crCurrentColor, 0x020000FF);
}

TEST(PendingParameterRows, TextsOfTheTextCommandsAndTheTextBlock) {
  Stage s;
  // The text is read back through the document with GetCommandText, so the command is really
  // started here and not only named in Run. If the start fails, the rest of the case has no
  // meaning, hence the ASSERT.
  ASSERT_EQ(s.app().StartCommand(&s.doc, 10110, kStartNoOptionBox), 1);
  s.Run(10110, 41018, "Hello");
  std::string text;
  s.doc.GetCommandText(text);
  EXPECT_EQ(text, "Hello");
  EXPECT_EQ(s.app().m_staged.currentText, "Hello");

  // The block: emptied, a first line, a second after a break, an empty line.
  s.app().SetTextContent("old");
  // The values are applied in the order they were filed. 41072 drops "old", "one" becomes the
  // first line, "two" is added after a line break, and 41073 adds one more break, which gives the
  // trailing "\r\n". Clearing later in the list would lose the lines before it.
  s.app().AddPendingParameter(41072, "");
  s.app().AddPendingParameter(41018, "one");
  s.app().AddPendingParameter(41018, "two");
  s.app().AddPendingParameter(41073, "");
  s.app().ApplyPendingParameters(&s.doc, 10539, kStartMacro);
  EXPECT_EQ(s.app().GetTextContent(), "one\r\ntwo\r\n");
  EXPECT_EQ(s.app().m_staged.currentText, "Hello") << "the block leaves the current text";
  // Ends the command started at the top while the document is still the current one.
  s.doc.ClearCommandStack();
}

TEST(PendingParameterRows, FaceNamesAreCutToTheirField) {
  Stage s;
  // The name has to be longer than kFaceNameMax. If that limit grew to 40 or more, substr would
  // return the whole name and the case would no longer test any cutting.
  const std::string longFace(40, 'F');
  s.Run(10110, 41022, longFace.c_str());
  EXPECT_EQ(s.app().m_defaultFont.faceName, longFace.substr(0, FontDescription::kFaceNameMax));
  // A dimension command writes the same default font as the text command. The shorter name must
  // replace the long one completely, with no remainder of it left behind.
  s.Run(10120, 41022, "Serif");
  EXPECT_EQ(s.app().m_defaultFont.faceName, "Serif");
}

TEST(PendingParameterRows, DimensionSubTypeMapsToTheChoiceOfItsKind) {
  // The member pointer names the setting that the command should write. The number alone does not
  // decide the result: "0" selects 10445 for 10120 but 10486 for 10441, and leaves 1 for 10432,
  // which does take "2".
  struct Case {
    std::uint16_t command;
    const char* value;
    std::uint16_t DimensionStyle::*setting;
    std::uint16_t expected;
  } cases[] = {
      {10120, "0", &DimensionStyle::m_wDimLineType, 10445}, {10444, "4", &DimensionStyle::m_wDimLineType, 10497},
      {10120, "5", &DimensionStyle::m_wDimLineType, 1},     {10432, "2", &DimensionStyle::m_wDimProgressType, 10448},
      {10432, "0", &DimensionStyle::m_wDimProgressType, 1}, {10441, "0", &DimensionStyle::m_wDimDiameterType, 10486},
      {10442, "3", &DimensionStyle::m_wDimRadiusType, 10445}, {10449, "1", &DimensionStyle::m_wDimBaseType, 10446},
      {10456, "2", &DimensionStyle::m_wDimExtendType, 10448}, {10121, "1", &DimensionStyle::m_wDimLineType, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.value);
    Stage s;
    // 1 is not one of the subtype ids, so it marks a setting that was not written. That is how the
    // rows expecting 1 show that "5" is refused for 10120 and that 10121 does not touch the line
    // type.
    for (std::uint16_t DimensionStyle::*m : {&DimensionStyle::m_wDimLineType, &DimensionStyle::m_wDimProgressType,
                                             &DimensionStyle::m_wDimDiameterType, &DimensionStyle::m_wDimRadiusType,
                                             &DimensionStyle::m_wDimBaseType, &DimensionStyle::m_wDimExtendType})
      s.app().m_dimStyle.*m = 1;
    s.Run(c.command, 41028, c.value);
    EXPECT_EQ(s.app().m_dimStyle.*c.setting, c.expected);
  }
}

TEST(PendingParameterRows, DimensionTextSettingsGoToTheKindOfTheCommand) {
  // These are indexes into m_dimStyle.m_text, which holds one group of text settings for each kind
  // of dimension. They must follow the order of that array.
  constexpr int kLinear = 0, kAngular = 1, kRadiusProgress = 6, kPullout = 7, kCoordinate = 5;
  struct Case {
    std::uint16_t command;
    std::uint16_t param;
    int kind;
    std::int32_t DimTextSettings::*field;
    bool stored;
  } cases[] = {
      {10449, 41071, kLinear, &DimTextSettings::m_nFormat, true},
      {10121, 41059, kAngular, &DimTextSettings::m_nPrecision, true},
      {10433, 41058, kRadiusProgress, &DimTextSettings::m_nLocation, false},
      {10433, 41004, kRadiusProgress, &DimTextSettings::m_nOrientation, true},
      {10443, 41058, kCoordinate, &DimTextSettings::m_nLocation, false},
      {10443, 41058, kLinear, &DimTextSettings::m_nLocation, false},
      {10473, 41058, kPullout, &DimTextSettings::m_nLocation, true},
      {10473, 41071, kPullout, &DimTextSettings::m_nFormat, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.command << " " << c.param);
    Stage s;
    // Every kind starts at 9 and the value given is 2, so a row marked as not stored must still
    // read 9. The loop fills the groups of the other kinds too, which lets 10443 be checked
    // against two of them.
    for (DimTextSettings& t : s.app().m_dimStyle.m_text) t = DimTextSettings{9, 9, 9, 9};
    s.Run(c.command, c.param, "2");
    EXPECT_EQ(s.app().m_dimStyle.m_text[static_cast<std::size_t>(c.kind)].*c.field, c.stored ? 2 : 9);
  }
  // The document copies of the linear format and precision and the
  // angular precision.
  Stage s;
  // The three calls share one Stage and use different numbers, so two mixed-up targets would be
  // noticed. Parameter 41059 comes twice: under 10120 it sets the linear precision, under 10121
  // the angular one, and neither may overwrite the other.
  s.Run(10120, 41071, "3");
  s.Run(10120, 41059, "4");
  s.Run(10121, 41059, "1");
  EXPECT_EQ(s.doc.m_nDimensionType, 3);
  EXPECT_EQ(s.doc.m_nDimPrecision, 4);
  EXPECT_EQ(s.doc.m_nAngDimPrecision, 1);
}

TEST(PendingParameterRows, ToleranceTextsOfTheCurrentDimension) {
  Stage s;
  // The tolerances are kept as text with their signs, not turned into numbers; "+-0.1" has to come
  // back exactly as it was given. The three parameters fill separate fields, so none of them
  // replaces another.
  s.app().AddPendingParameter(41068, "+-0.1");
  s.app().AddPendingParameter(41066, "+0.2");
  s.app().AddPendingParameter(41067, "-0.3");
  s.app().ApplyPendingParameters(&s.doc, 10120, kStartMacro);
  EXPECT_EQ(s.app().m_dimCurrent.m_strToler1, "+-0.1");
  EXPECT_EQ(s.app().m_dimCurrent.m_strToler2U, "+0.2");
  EXPECT_EQ(s.app().m_dimCurrent.m_strToler2D, "-0.3");
}

TEST(PendingParameterRows, FileCommandsTakeThePathLayersAndSaveSwitches) {
  Stage s;
  // The path becomes the text of the running command as well as the merge file, so the command has
  // to be started before the list is applied.
  ASSERT_EQ(s.app().StartCommand(&s.doc, 10330, kStartNoOptionBox), 1);
  s.app().AddPendingParameter(41037, "layers.hvd");
  s.app().AddPendingParameter(41049, "3 4");
  s.app().AddPendingParameter(41053, "2");
  s.app().ApplyPendingParameters(&s.doc, 10330, kStartMacro);
  std::string text;
  s.doc.GetCommandText(text);
  EXPECT_EQ(text, "layers.hvd");
  EXPECT_EQ(s.app().m_macro.mergeFile, "layers.hvd");
  // The value "3 4" is a list of layers, and bit 0x10 of the status marks a chosen one. Layers 2
  // and 5 are read as well, to catch a selection that reaches one layer too far on either side.
  for (int layer : {2, 3, 4, 5}) EXPECT_EQ((s.doc.GetLayerStatus(layer) & 0x10) != 0, layer == 3 || layer == 4) << layer;
  EXPECT_EQ(s.app().m_staged.saveAs2D, 1);
  EXPECT_EQ(s.app().m_staged.saveHidden, 1);

  // The number sets two switches together. "2" turned on both saveAs2D and saveHidden, while "1"
  // takes saveHidden back to 0 and leaves saveAs2D at 1.
  s.Run(10020, 41053, "1");
  EXPECT_EQ(s.app().m_staged.saveHidden, 0);
  s.Run(10020, 41053, "3");  // other numbers change nothing
  EXPECT_EQ(s.app().m_staged.saveAs2D, 1);
  s.doc.ClearCommandStack();
}

TEST(PendingParameterRows, SaveWithHandlesNeedsHandlePoints) {
  Stage s;
  s.Run(10186, 41054, "1");
  EXPECT_EQ(s.app().m_staged.saveWithHandles, 0);
  // The same request is made before and after the document gets a handle point. Only the second
  // may set the switch, so the presence of the point is the one thing that makes the difference.
  const PointRecord handle{1, 2, 3, 0, 0};
  s.doc.SetHandlePoints(&handle, 1);
  s.Run(10186, 41054, "1");
  EXPECT_EQ(s.app().m_staged.saveWithHandles, 1);
}

TEST(PendingParameterRows, ImportXyzStartsWithNothingPresetWithoutAList) {
  Stage s;
  // Both settings start away from 0, so the zeros checked below can only come from the apply step,
  // which clears them even with an empty list.
  s.app().m_cmdOptions.xyzImportValue = 5.0;
  s.app().m_cmdOptions.xyzImportSwitch = 2;
  s.app().ApplyPendingParameters(&s.doc, 10354, kStartMacro);
  EXPECT_EQ(s.app().m_cmdOptions.xyzImportValue, 0.0);
  EXPECT_EQ(s.app().m_cmdOptions.xyzImportSwitch, 0);
  // A list filed for another origin leaves it too.
  s.app().m_cmdOptions.xyzImportValue = 5.0;
  s.app().AddPendingParameter(41021, "2");
  // The origin has no macro or typed bit, so the "2" is not used: the size becomes 0, not 16, and
  // the entry stays in the list. The clearing thus happens whether or not the list is taken.
  s.app().ApplyPendingParameters(&s.doc, 10354, kStartEndRunning);
  EXPECT_EQ(s.app().m_cmdOptions.xyzImportValue, 0.0);
  EXPECT_EQ(s.app().PendingParameterCount(), 1u);
}

TEST(PendingParameterRows, ShadingModeAndSwitch) {
  // The numbers 1 to 4 count through mode and switch together: the mode goes up every second
  // number and the switch alternates, so 3 means mode 2 with the switch at 0. The 7s mark settings
  // that 0 and 5 must leave alone.
  struct Case {
    const char* value;
    int mode, sw;
  } cases[] = {{"1", 1, 0}, {"2", 1, 1}, {"3", 2, 0}, {"4", 2, 1}, {"5", 7, 7}, {"0", 7, 7}};
  for (std::uint16_t command : {std::uint16_t{10014}, std::uint16_t{12510}}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << command << " " << c.value);
      Stage s;
      s.app().m_staged.shadeMode = 7;
      s.app().m_staged.shadeSwitch = 7;
      s.Run(command, 41116, c.value);
      EXPECT_EQ(s.app().m_staged.shadeMode, c.mode);
      EXPECT_EQ(s.app().m_staged.shadeSwitch, c.sw);
    }
  }
}

TEST(PendingParameterRows, DimensionStyleRowsAndTheSettingsFileRoundTrip) {
  Stage s;
  s.app().AddPendingParameter(41097, "1");
  s.app().AddPendingParameter(41103, "2");
  s.app().AddPendingParameter(41107, "3.5");
  s.app().AddPendingParameter(41113, "1.25");
  s.app().AddPendingParameter(41101, "7");
  s.app().ApplyPendingParameters(&s.doc, 12509, kStartMacro);
  // A reference to the live style, not a copy, so the checks after later Run calls see what those
  // calls changed.
  DimensionStyle& d = s.app().m_dimStyle;
  EXPECT_EQ(d.m_nDimExtType, 2);
  EXPECT_EQ(d.m_text[0].m_nFormat, 2);
  EXPECT_EQ(s.doc.m_nDimensionType, 2);
  EXPECT_DOUBLE_EQ(d.m_dDimTextSize, 3.5);
  EXPECT_DOUBLE_EQ(s.doc.m_dDimArrowheadScale, 1.25);
  EXPECT_EQ(s.app().m_nDashAfterFeet, 1);

  // 41108: any number but 0 keeps the size and copies it to the drawing.
  s.doc.m_dDimensionTextSize = 0.0;
  // The 1 is only a yes and not a size. The style keeps its 3.5, and the document, set to 0 just
  // before, must receive that 3.5.
  s.Run(12509, 41108, "1");
  EXPECT_DOUBLE_EQ(s.doc.m_dDimensionTextSize, 3.5);
  s.Run(12509, 41099, "1");
  EXPECT_EQ(d.m_nDimExtType, 1);

  // Saved, changed, loaded back.
  d.m_wDimBaseType = 10448;
  // The last text group is included, so a save or load that stops before the end of the array
  // would fail.
  d.m_text[7].m_nOrientation = 2;
  s.Run(12509, 41114, "1");
  // Each field is moved away from its saved value before loading. Without this the checks at the
  // end would pass even if 41115 did nothing.
  d.m_dDimTextSize = 9.0;
  d.m_wDimBaseType = 10446;
  d.m_nDimExtType = 2;
  d.m_text[7].m_nOrientation = 0;
  s.Run(12509, 41115, "1");
  EXPECT_DOUBLE_EQ(d.m_dDimTextSize, 3.5);
  EXPECT_EQ(d.m_wDimBaseType, 10448);
  EXPECT_EQ(d.m_nDimExtType, 1);
  EXPECT_EQ(d.m_text[7].m_nOrientation, 2);
}

TEST(PendingParameterRows, LoadingDimensionSettingsFromAnEmptyFileGivesTheDefaults) {
  Stage s;
  DimensionStyle& d = s.app().m_dimStyle;
  // The fields get values that differ from the defaults, so a load that skips a missing entry
  // instead of writing its default is caught. The default precision depends on the kind: group 1
  // gets 1 and group 2 gets 3, though both start at 9.
  d.m_wDimRadiusType = 1;
  d.m_nDimArrowType = 0;
  d.m_dDimExtOverShoot = 9.0;
  d.m_text[1].m_nPrecision = 9;
  d.m_text[2].m_nPrecision = 9;
  s.app().LoadDimensionSettings();
  EXPECT_EQ(d.m_wDimRadiusType, 10445);
  EXPECT_EQ(d.m_nDimArrowType, 4);
  EXPECT_DOUBLE_EQ(d.m_dDimExtOverShoot, 0.5);
  EXPECT_EQ(d.m_text[1].m_nPrecision, 1);
  EXPECT_EQ(d.m_text[2].m_nPrecision, 3);
}

// The viewing parameters of the active view (command 10009).
TEST(PendingParameterRows, ViewParametersOfTheActiveViewWithTheirBounds) {
  Stage s;
  // The test owns the view, while the document and the frame are only given its address. It has to
  // be registered with both before 10009 can find it as the active view.
  auto view = std::make_unique<CHALVView>(&s.doc);
  s.doc.AddView(view.get());
  s.scoped.frame.SetActiveChildView(view.get());
  ASSERT_EQ(s.doc.ActiveDrawingView(), view.get());
  ViewParameters& p = view->currentView;

  s.app().AddPendingParameter(41010, "0");
  // Angles are given in degrees and stored in radians, so 90 becomes pi / 2 and 180 becomes pi.
  // They are compared with a small tolerance because of the conversion.
  s.app().AddPendingParameter(41008, "90 0 180");
  s.app().AddPendingParameter(41035, "2.5");
  s.app().AddPendingParameter(41050, "1 2 3");
  // The eye position is scaled by the unit like the reference point: -10 becomes -80. The negative
  // value is accepted, so the lower bound concerns the distance and not the sign.
  s.app().AddPendingParameter(41051, "0 0 -10");
  s.app().ApplyPendingParameters(&s.doc, 10009, kStartMacro);
  EXPECT_EQ(p.viewProj, 0);
  EXPECT_NEAR(p.viewXAngle, std::numbers::pi / 2, 1e-12);
  EXPECT_NEAR(p.viewZAngle, std::numbers::pi, 1e-12);
  EXPECT_DOUBLE_EQ(p.viewZoom, 2.5);
  EXPECT_DOUBLE_EQ(p.viewVRP[2], 3 * kUnit);
  EXPECT_DOUBLE_EQ(p.viewPRP[2], -10 * kUnit);

  // Out of bounds: zoom and an eye nearer than one drawing unit or too far.
  for (const char* zoom : {"0.00001", "1e10"}) s.Run(10009, 41035, zoom);
  EXPECT_DOUBLE_EQ(p.viewZoom, 2.5);
  // 0.5 is half a drawing unit, which would be stored as 4 and is too near. A refused position
  // leaves the earlier -80 in place and is not moved to the nearest bound.
  for (const char* eye : {"0 0 0.5", "0 0 2e9"}) s.Run(10009, 41051, eye);
  EXPECT_DOUBLE_EQ(p.viewPRP[2], -10 * kUnit);
  // Exactly one drawing unit is still accepted, so this bound is included, unlike those of the
  // hatch scale.
  s.Run(10009, 41051, "0 0 1");
  EXPECT_DOUBLE_EQ(p.viewPRP[2], kUnit);

  // Both addresses are withdrawn before the end of the scope, where the view is destroyed ahead of
  // the Stage. Otherwise the frame and the document would be left pointing at a deleted view.
  s.scoped.frame.SetActiveChildView(nullptr);
  s.doc.RemoveView(view.get());
}

}  // namespace
