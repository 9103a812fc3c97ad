/*
 * Checks how typed text turns into a posted command with its values. CHVCmd::CheckParameters tests
 * the comma-separated values for one command and files them as text in the application's pending
 * parameters; the typed point commands fill records in m_keyPoints instead. ExecuteLine finds the
 * command by its name in the INI file, files the values and posts a WM_COMMAND to the frame, whose
 * dispatch starts the command and uses up the list. That list belongs to the application and
 * outlives each CHVCmd, so cases that share a fixture free it between runs.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "app/typedcmd.h"
#include "commands/create/cmdsave.h"
#include "document/commandentry.h"
#include "frame/doccommands.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "ui/dialogs/command/registration.h"
#include "view/viewcmd_fixture.h"

namespace {

using Filed = std::vector<std::pair<std::uint16_t, std::string>>;

// Internal units per drawing unit. Being other than 1, it makes a forgotten conversion visible: a
// typed 3 has to end as 6 internally.
constexpr double kUnit = 2.0;
constexpr double kTolerance = 1e-9;

// Commands of the cases.
constexpr std::uint16_t kCmdArrow = 10018;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdMerge = 10043;
constexpr std::uint16_t kCmdArc = 10068;
constexpr std::uint16_t kCmdPolygonEdge = 10077;
constexpr std::uint16_t kCmdPolygonCenter = 10078;
constexpr std::uint16_t kCmdWall = 10079;
constexpr std::uint16_t kCmdText2D = 10110;
constexpr std::uint16_t kCmdPointXyz = 10128;
constexpr std::uint16_t kCmdPointRelative = 10129;
constexpr std::uint16_t kCmdPointPolar = 10130;
constexpr std::uint16_t kCmdCircularArray = 10134;
constexpr std::uint16_t kCmdExtrude = 10151;
constexpr std::uint16_t kCmdSelectionRotate = 10171;
constexpr std::uint16_t kCmdSelectionScale = 10192;
constexpr std::uint16_t kCmdSurfacePatch = 10205;
constexpr std::uint16_t kCmdZoom = 10229;
constexpr std::uint16_t kCmdSaveLayer = 10330;
constexpr std::uint16_t kCmdFilletEdge = 10327;
constexpr std::uint16_t kCmdArray = 10392;
constexpr std::uint16_t kCmdCircleRadius = 10474;
constexpr std::uint16_t kCmdSlant = 10607;
constexpr std::uint16_t kCmdLine = 10025;  // takes no typed values

// Parameters of the cases.
constexpr std::uint16_t kPMode = 41010;
constexpr std::uint16_t kPAngle = 41008;
constexpr std::uint16_t kPRadius = 41009;
constexpr std::uint16_t kPText = 41018;
constexpr std::uint16_t kPSize = 41021;
constexpr std::uint16_t kPScale = 41027;
constexpr std::uint16_t kPFileName = 41037;
constexpr std::uint16_t kPCopies = 41026;
constexpr std::uint16_t kPSides = 41016;
constexpr std::uint16_t kPOrientation = 41004;
constexpr std::uint16_t kPThickness = 41017;
constexpr std::uint16_t kPOffset = 41012;
constexpr std::uint16_t kPAxis = 41028;
constexpr std::uint16_t kPSaveOption = 41054;
constexpr std::uint16_t kPLayerNumber = 41049;
constexpr std::uint16_t kPPlaneCounts = 41034;
constexpr std::uint16_t kPFacets = 41007;

class TypedLine : public ::testing::Test {
 protected:
  TypedLine() {
    doc.m_dDrawingUnit = kUnit;
    scoped.frame.SetActiveChildDocument(&doc);
  }
  // doc is declared after scoped and so is destroyed before it. The frame has to let go of the
  // document here, or it would hold a pointer to a dead object while scoped is torn down.
  ~TypedLine() override {
    app().FreePendingParameters();
    scoped.frame.SetActiveChildDocument(nullptr);
  }
  CHALVApp& app() { return scoped.app; }
  // Copies the list in filing order and takes nothing off it, so values stay pending until they
  // are freed or a command start consumes them.
  Filed Pending() {
    Filed out;
    for (std::size_t i = 0; i < app().PendingParameterCount(); ++i)
      if (auto p = app().PendingParameterAt(i)) out.emplace_back(p->paramId, p->text);
    return out;
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
};

// ---- The command table, quoting and empty values -----------------------------------

TEST_F(TypedLine, EachRowChecksAndFilesItsValues) {
  struct Case {
    const char* what;
    std::uint16_t command;
    const char* text;
    // 1 for an accepted list, 0 for a refused one. A 0 does not mean that nothing was filed:
    // values are filed one by one, so "3,0" leaves the mode 3 behind when the size 0 is rejected.
    int result;
    Filed filed;
  };
  // Lengths, angles and sizes are filed in exponent form, 1.5 as 1.5e+00, and integers as whole
  // numbers, 7.9 as 7. The polygon commands also translate the typed mode: for Polygon Edge 0 is
  // filed as 2 and 1 as 0. An empty value still uses up its place, so in "4,,2" the 2 is the
  // offset and the angle is simply not filed.
  const Case cases[] = {
      {"arrow type and size", kCmdArrow, "3,1.5", 1, {{kPMode, "3"}, {kPSize, "1.5e+00"}}},
      {"a rejected value keeps the earlier ones", kCmdArrow, "3,0", 0, {{kPMode, "3"}}},
      {"out of range ends the list at once", kCmdArrow, "13,5", 0, {}},
      {"an empty value files nothing", kCmdCircularArray, "4,,2", 1, {{kPCopies, "4"}, {kPOffset, "2e+00"}}},
      {"a comma at the end leaves an empty value", kCmdArrow, "2,", 1, {{kPMode, "2"}}},
      {"values beyond the row are ignored", kCmdWall, "5,6,7", 1, {{kPThickness, "5e+00"}}},
      {"a command without a row takes nothing", kCmdLine, "1,2", 1, {}},
      {"an integer reads only bracketed expressions", kCmdPolygonEdge, "1,2*3", 0, {{kPMode, "0"}}},
      {"a bracketed integer expression", kCmdPolygonEdge, "0,[2*3]", 1, {{kPMode, "2"}, {kPSides, "6"}}},
      {"integers truncate toward zero", kCmdPolygonCenter, "1,7.9,-0.5", 1,
       {{kPMode, "0"}, {kPSides, "7"}, {kPOrientation, "0"}}},
      {"a length evaluates without brackets", kCmdWall, "2*3", 1, {{kPThickness, "6e+00"}}},
      {"a length in feet and inches", kCmdWall, "5'6", 1, {{kPThickness, "5.5e+00"}}},
      {"a length after a colon", kCmdWall, "X:12", 1, {{kPThickness, "1.2e+01"}}},
      {"a lone dot is no length", kCmdWall, ".", 0, {}},
      {"an angle with a degree sign", kCmdArc, "1,45\xB0", 1, {{kPMode, "1"}, {kPAngle, "4.5e+01"}}},
      {"an angle with a typed degree sign", kCmdArc, "1,45\xC2\xB0", 1, {{kPMode, "1"}, {kPAngle, "4.5e+01"}}},
      {"an angle out of range", kCmdSelectionRotate, "361", 0, {}},
      {"an angle evaluates without brackets", kCmdSelectionRotate, "2*3,1", 1, {{kPAngle, "6e+00"}, {kPAxis, "1"}}},
      {"an angle as a bearing", kCmdSelectionRotate, "N45E", 1, {{kPAngle, "4.5e+01"}}},
      {"a radius below its bound", kCmdCircleRadius, "0,0.00001", 0, {{kPMode, "0"}}},
      {"the zoom factor may be -1", kCmdZoom, "-1,1", 1, {{kPSize, "-1e+00"}, {kPMode, "1"}}},
      {"blanks around values", kCmdCircularArray, "  3 , 90 ", 1, {{kPCopies, "3"}, {kPAngle, "9e+01"}}},
      {"a quoted file name keeps its commas", kCmdMerge, "\"a,b.hv\",1", 1, {{kPFileName, "a,b.hv"}, {kPMode, "1"}}},
      {"a quoted last value keeps its commas", kCmdMerge, "\"a,b.hv\"", 1, {{kPFileName, "a,b.hv"}}},
      {"an unclosed quote with a comma refuses the list", kCmdMerge, "\"a,b.hv,1", 0, {}},
      {"of two adjacent quotes one stays", kCmdText2D, "say \"\"hi\"\"", 1, {{kPText, "say \"hi\""}}},
      {"a text keeps its blanks", kCmdText2D, "a b ,c", 1, {{kPText, "a b "}}},
      {"Save As takes a format switch", kCmdSaveAs, "x.hv,1", 1, {{kPFileName, "x.hv"}, {kPSaveOption, "1"}}},
      {"every further layer its own", kCmdSaveLayer, "x.hv,3,,255", 1,
       {{kPFileName, "x.hv"}, {kPLayerNumber, "3"}, {kPLayerNumber, "255"}}},
      {"a layer above 255", kCmdSaveLayer, "x.hv,256", 0, {{kPFileName, "x.hv"}}},
      {"Slant takes its angle in mode 2", kCmdSlant, "2,30", 1, {{kPMode, "2"}, {kPAngle, "3e+01"}}},
      {"Slant ignores the angle in other modes", kCmdSlant, "1,30", 1, {{kPMode, "1"}}},
  };
  for (const Case& c : cases) {
    // CheckParameters takes a string it may rewrite, so each case works on a copy of its own.
    std::string text = c.text;
    CHVCmd cmd(&doc, &app());
    EXPECT_EQ(cmd.CheckParameters(c.command, text), c.result) << c.what;
    EXPECT_EQ(Pending(), c.filed) << c.what;
    app().FreePendingParameters();
  }
}

TEST_F(TypedLine, JoinedValuesAndTheirDefaults) {
  // Values that differ from each other and from the typed ones, so a default taken from the wrong
  // place shows. The fillet distance is kept in internal units: 5.0 / 2 is filed as 2.5000.
  app().m_cmdOptions.patchSegments1 = 12;
  app().m_cmdOptions.patchSegments2 = 34;
  app().m_cmdOptions.filletSize[3] = 5.0;  // Fillet Edge's first distance, internal units
  struct Case {
    const char* what;
    std::uint16_t command;
    const char* text;
    int result;
    Filed filed;
  };
  // Here several values share one parameter, joined by commas, so it is filed once or not at all:
  // "2,0,3" loses the good 2 as well. Gaps are filled before joining, with 1 for scale factors and
  // array counts and with the current setting for patch counts and the first fillet distance.
  // Scale factors left off at the end are not filled in: "2" stays a single factor.
  const Case cases[] = {
      {"scale factors as far as given", kCmdSelectionScale, "2,,3", 1,
       {{kPScale, "2e+00,1,3e+00"}}},
      {"one scale factor", kCmdSelectionScale, "2", 1, {{kPScale, "2e+00"}}},
      {"a bad factor files nothing", kCmdSelectionScale, "2,0,3", 0, {}},
      {"array counts", kCmdArray, ",4", 1, {{kPCopies, "1,4"}}},
      {"array count above 1000", kCmdArray, "1001", 0, {}},
      {"patch counts default to the current ones", kCmdSurfacePatch, ",5", 1, {{kPPlaneCounts, "12,5"}}},
      {"patch counts both empty", kCmdSurfacePatch, ",", 1, {{kPPlaneCounts, "12,34"}}},
      {"fillet edge: current first distance in drawing units", kCmdFilletEdge, ",3,6", 1,
       {{kPRadius, "2.5000,3e+00"}, {kPFacets, "6"}}},
      {"fillet edge: the second only when given", kCmdFilletEdge, "4", 1, {{kPRadius, "4e+00"}}},
  };
  for (const Case& c : cases) {
    std::string text = c.text;
    CHVCmd cmd(&doc, &app());
    EXPECT_EQ(cmd.CheckParameters(c.command, text), c.result) << c.what;
    EXPECT_EQ(Pending(), c.filed) << c.what;
    app().FreePendingParameters();
  }
}

TEST_F(TypedLine, ExtrudeNumbersItsScalesUpTo199) {
  // Mode, then 200 scale values: the first, k = 1 to 198 empty, the last.
  std::string text = "1,2";
  // Each of these commas opens an empty value, k = 1 to 198, and the comma before the 3 opens k =
  // 199. Since empty scales are not filed, each filed one carries its index in front, as in
  // "199,3e+00"; otherwise its position would be lost.
  text += std::string(198, ',');
  text += ",3";
  CHVCmd cmd(&doc, &app());
  EXPECT_EQ(cmd.CheckParameters(kCmdExtrude, text), 1);
  EXPECT_EQ(Pending(), (Filed{{kPMode, "1"}, {kPScale, "0,2e+00"}, {kPScale, "199,3e+00"}}));
  app().FreePendingParameters();

  // One more value than the table has entries: refused whole.
  std::string tooMany = "1" + std::string(201, ',') + "4";
  // One value stands before the 201 commas, which makes 202: the mode and 201 scales. The count is
  // refused before filing begins, so even the valid mode is absent.
  EXPECT_EQ(cmd.CheckParameters(kCmdExtrude, tooMany), 0);
  EXPECT_TRUE(Pending().empty());
}

// The limit of 100 applies to Save Layer, while Extrude above takes 201 values. As with Extrude, a
// list that is too long leaves nothing filed, not even the file name, unlike a bad value in the
// middle of a list.
TEST_F(TypedLine, MoreThanAHundredValuesAreRefusedWhole) {
  CHVCmd cmd(&doc, &app());
  std::string hundred = "x.hv" + std::string(99, ',');  // 100 values
  EXPECT_EQ(cmd.CheckParameters(kCmdSaveLayer, hundred), 1);
  EXPECT_EQ(Pending(), (Filed{{kPFileName, "x.hv"}}));
  app().FreePendingParameters();
  std::string more = "x.hv" + std::string(100, ',');  // 101 values
  EXPECT_EQ(cmd.CheckParameters(kCmdSaveLayer, more), 0);
  EXPECT_TRUE(Pending().empty());
}

TEST_F(TypedLine, ARewriteGrowsItsOwnValueOnly) {
  // "1" becomes "1e+00" in place; its neighbours keep their text.
  std::string text = "1,1,1,1";
  CHVCmd cmd(&doc, &app());
  EXPECT_EQ(cmd.CheckParameters(kCmdCircularArray, text), 1);
  // Only the angle and the offset are rewritten, each growing from one character to five; copies
  // and axis are integers and stay as typed. A rewrite that ran into the next value would change
  // one of these four texts.
  EXPECT_EQ(Pending(), (Filed{{kPCopies, "1"}, {kPAngle, "1e+00"}, {kPOffset, "1e+00"}, {kPAxis, "1"}}));
}

// A typed number reaches the command as it was typed, however large.
TEST_F(TypedLine, ALargeLengthKeepsItsDigits) {
  constexpr double kLargeCoordinate = 1234567.89;
  std::string text = "1234567.89";
  CHVCmd cmd(&doc, &app());
  ASSERT_EQ(cmd.CheckParameters(kCmdWall, text), 1);
  const Filed filed = Pending();
  ASSERT_EQ(filed.size(), 1u);
  // Compared exactly and not within a tolerance: the filed text has to read back as the same
  // double. Rounding to a few digits, such as 1.23e+06, would move the value by thousands.
  EXPECT_EQ(std::stod(filed.front().second), kLargeCoordinate);
}

TEST(TypedValueChecks, QuotesAndSplitting) {
  struct Case {
    const char* in;
    const char* out;
  };
  // A lone quote is dropped and a pair becomes one quote, so the three in a row leave one. The
  // return value is the length after stripping.
  const Case quotes[] = {{"\"a\"", "a"}, {"\"\"", "\""}, {"a\"\"\"b", "a\"b"}, {"", ""}};
  for (const Case& c : quotes) {
    std::string v = c.in;
    EXPECT_EQ(CHVCmd::StripQuotes(v), std::string(c.out).size()) << c.in;
    EXPECT_EQ(v, c.out) << c.in;
  }
  std::vector<std::string> values;
  // Splitting leaves the quotes on the values; removing them is the separate step above. Commas
  // inside quotes do not split, and a comma at the end adds an empty value. Each call replaces
  // what the vector held, and a refused text leaves it empty.
  EXPECT_TRUE(CHVCmd::SplitValues("1,,2", values));
  EXPECT_EQ(values, (std::vector<std::string>{"1", "", "2"}));
  EXPECT_TRUE(CHVCmd::SplitValues("\"a,b\",c", values));
  EXPECT_EQ(values, (std::vector<std::string>{"\"a,b\"", "c"}));
  EXPECT_TRUE(CHVCmd::SplitValues("\"a\",", values));
  EXPECT_EQ(values, (std::vector<std::string>{"\"a\"", ""}));
  EXPECT_FALSE(CHVCmd::SplitValues("\"a,b", values));
  EXPECT_TRUE(values.empty());
}

// ---- The typed point records ----------------------------------------------------------

class TypedPointRecords : public ::testing::Test {
 protected:
  // With this origin and unit the cursor reads 2, 3 and 4 in drawing units. The three differ, so a
  // coordinate taken from the wrong axis would show.
  TypedPointRecords() : d(false) {
    d.doc.m_dDrawingUnit = kUnit;
    d.doc.SetOrigin(10.0, 20.0, 30.0);
    d.view().cursorPoint = viewcmdtest::P(14.0, 26.0, 38.0);
    d.app.app.m_nCoordSystem = -1;
  }
  // The records live in the application, not in the CHVCmd, which is gone as soon as Check
  // returns. That is how a typed point reaches the view's handler later.
  CHALVApp::KeyboardPointState& Kept() { return d.app.app.m_keyPoints; }
  int Check(std::uint16_t command, const char* text) {
    std::string t = text;
    CHVCmd cmd(&d.doc, &d.app.app);
    return cmd.CheckParameters(command, t);
  }
  viewcmdtest::Drawing d;
};

TEST_F(TypedPointRecords, XyzAndRelativeFillTheirRecords) {
  // An empty coordinate of Point XYZ keeps the cursor's: (14-10)/2, (26-20)/2, (38-30)/2.
  EXPECT_EQ(Check(kCmdPointXyz, ",7,,1"), 1);
  const CHALVApp::TypedPoint& xyz = Kept().pendingPointXyz;
  EXPECT_TRUE(xyz.present);
  EXPECT_FALSE(xyz.moveOnly);
  EXPECT_NEAR(xyz.values[0], 2.0, kTolerance);
  EXPECT_NEAR(xyz.values[1], 7.0, kTolerance);
  EXPECT_NEAR(xyz.values[2], 4.0, kTolerance);

  // An empty coordinate means no offset here, so y becomes 0, where Point XYZ would take the
  // cursor's. The values stay in drawing units; the conversion comes when the point is entered.
  EXPECT_EQ(Check(kCmdPointRelative, "1,,3,0"), 1);
  const CHALVApp::TypedPoint& rel = Kept().pendingPointRelative;
  EXPECT_TRUE(rel.present);
  EXPECT_TRUE(rel.moveOnly);  // a fourth value 0 only moves the cursor
  EXPECT_NEAR(rel.values[0], 1.0, kTolerance);
  EXPECT_NEAR(rel.values[1], 0.0, kTolerance);
  EXPECT_NEAR(rel.values[2], 3.0, kTolerance);
  // Nothing goes into the pending parameters.
  EXPECT_EQ(d.app.app.PendingParameterCount(), 0u);
}

// Only the present flag says whether a record may be used. Coordinates are written as they are
// read, so a refused line can leave some behind: "1,2e11" stores the 1 and then fails on the
// second value.
TEST_F(TypedPointRecords, ARejectedValueLeavesTheRecordAbsent) {
  EXPECT_EQ(Check(kCmdPointRelative, "1,2e11"), 0);
  EXPECT_FALSE(Kept().pendingPointRelative.present);
  EXPECT_NEAR(Kept().pendingPointRelative.values[0], 1.0, kTolerance);  // written before the rejection
  EXPECT_EQ(Check(kCmdPointPolar, ",45"), 0);                      // an empty distance
  EXPECT_FALSE(Kept().pendingPointPolar.present);
  EXPECT_EQ(Check(kCmdPointPolar, "5,45,3"), 0);  // plane 3
  EXPECT_FALSE(Kept().pendingPointPolar.present);
}

TEST_F(TypedPointRecords, PolarAngleIsReadAsAnAngle) {
  // The last chosen plane. The final case expects it again right after a line that typed plane 1,
  // so a typed plane goes into the record and does not replace this one.
  Kept().polarPlane = 2;
  struct Case {
    const char* text;
    double angle;
    std::int32_t plane;
  };
  // A bearing and radians parse only as angles; an empty plane is the last chosen one.
  const Case cases[] = {{"5,30", 30.0, 2}, {"5,N90E", 0.0, 2}, {"5,1.5707963267949R,1", 90.0, 1}, {"5", 0.0, 2}};
  for (const Case& c : cases) {
    // Cleared for each case, or the present flag of the case before would satisfy the check.
    Kept().pendingPointPolar = {};
    EXPECT_EQ(Check(kCmdPointPolar, c.text), 1) << c.text;
    EXPECT_TRUE(Kept().pendingPointPolar.present) << c.text;
    EXPECT_NEAR(Kept().pendingPointPolar.values[0], 5.0, kTolerance) << c.text;
    EXPECT_NEAR(Kept().pendingPointPolar.values[1], c.angle, 1e-5) << c.text;
    EXPECT_EQ(Kept().pendingPointPolar.plane, c.plane) << c.text;
  }
  EXPECT_EQ(Check(kCmdPointPolar, "5,361"), 0);
}

TEST_F(TypedPointRecords, PointRelativeUsesTheTypedRecordInsteadOfTheDialog) {
  ASSERT_EQ(d.app.app.StartCommand(&d.doc, kCmdLine, kStartEndRunning), 1);
  // The typed offset needs a point to start from; this one is given in internal units.
  d.doc.AddCommandPointFromView(viewcmdtest::P(1.0, 1.0, 1.0), 1);
  const std::int32_t before = d.doc.m_nEnteredPoints;
  ASSERT_EQ(Check(kCmdPointRelative, "3,4"), 1);
  d.view().OnPointRelative();  // no prompter: a dialog would not come back with a point
  // The record serves once. Were it still present, the next Point Relative would repeat the old
  // offset.
  EXPECT_FALSE(Kept().pendingPointRelative.present);
  ASSERT_EQ(d.doc.m_nEnteredPoints, before + 1);
  PointRecord last;
  ASSERT_NE(d.doc.GetLastCommandPoint(last), 0);
  // The offset counts from the last entered point and is converted on the way: x is 1 + 3 * 2 = 7
  // and y is 1 + 4 * 2 = 9.
  EXPECT_NEAR(last.x, 1.0 + 3.0 * kUnit, kTolerance);
  EXPECT_NEAR(last.y, 1.0 + 4.0 * kUnit, kTolerance);
}

// ---- Whole lines ------------------------------------------------------------------------

// A command INI file of a few names, in the application's settings folder.
constexpr const char* kFixtureCommandIni =
    "[Halvorine Command Name]\n"
    "Circle=10474\n"
    "Arrow=10018\n"
    "Merge=10043\n";

struct Posted {
  std::uint16_t id;
  std::uint16_t origin;
  bool operator==(const Posted&) const = default;
};

class TypedLines : public TypedLine {
 protected:
  TypedLines() {
    // Written before any line is run, at the path the application itself gives for the command
    // file, so that the names in the cases can be found.
    std::ofstream(app().GetSettingsFilePath(kCommandFile), std::ios::binary) << kFixtureCommandIni;
  }
  // The WM_COMMANDs queued for the frame, taken out of the queue.
  std::vector<Posted> TakePosted() {
    std::vector<Posted> out;
    platform::Message m;
    // Both bounds are WM_COMMAND, so other messages stay in the queue. Commands for another window
    // are removed too but not reported, and the next case starts with no command left over.
    while (app().m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand))
      if (m.target == scoped.frame.Handle())
        out.push_back({platform::CommandIdOf(m.wParam), platform::CommandOriginOf(m.wParam)});
    return out;
  }
  // Takes the line by reference because ExecuteLine trims it in place, which one test checks.
  int Run(std::string& line) {
    CHVCmd cmd(&doc, &app());
    return cmd.ExecuteLine(line);
  }
};

constexpr std::uint16_t kTypedOrigin = 0x20;

TEST_F(TypedLines, ANamedCommandIsPostedWithItsValuesFiledFirst) {
  std::string line = "  circle 0,50  ";
  EXPECT_EQ(Run(line), 1);
  EXPECT_EQ(line, "circle 0,50");  // trimmed in place
  // The command is only queued at this point, with its values waiting in the pending list. The
  // name is found whatever its case: the INI file spells it Circle.
  EXPECT_EQ(TakePosted(), (std::vector<Posted>{{kCmdCircleRadius, kTypedOrigin}}));
  EXPECT_EQ(Pending(), (Filed{{kPMode, "0"}, {kPRadius, "5e+01"}}));
}

TEST_F(TypedLines, LinesThatPostNothingOrOnlyTheCommand) {
  struct Case {
    const char* what;
    std::string line;
    // Tells whether a command was posted, not whether its values were good: "Arrow 3,0" gives 1
    // although the size is refused, and the command goes out with the mode alone.
    int result;
    std::vector<Posted> posted;
    Filed filed;
  };
  // "Circle 1," has 9 characters, so kMaxLineChars - 9 zeros fill the line exactly to the limit.
  // One zero more and the line is refused whole, with neither a post nor a filed value.
  const Case cases[] = {
      {"a line of blanks", "    ", 0, {}, {}},
      {"an unknown name", "Nothing 1,2", 0, {}, {}},
      {"a name and blanks only", "CIRCLE   ", 1, {{kCmdCircleRadius, kTypedOrigin}}, {}},
      {"a rejected value still posts", "Arrow 3,0", 1, {{kCmdArrow, kTypedOrigin}}, {{kPMode, "3"}}},
      {"a quoted name with commas", "Merge \"C:/a,b.hv\",1", 1, {{kCmdMerge, kTypedOrigin}},
       {{kPFileName, "C:/a,b.hv"}, {kPMode, "1"}}},
      // Its second value is too long to evaluate: the mode alone is filed.
      {"the longest line", "Circle 1," + std::string(CHVCmd::kMaxLineChars - 9, '0'), 1,
       {{kCmdCircleRadius, kTypedOrigin}}, {{kPMode, "1"}}},
      {"a line one character too long", "Circle 1," + std::string(CHVCmd::kMaxLineChars - 8, '0'), 0, {}, {}},
  };
  for (const Case& c : cases) {
    std::string line = c.line;
    EXPECT_EQ(Run(line), c.result) << c.what;
    EXPECT_EQ(TakePosted(), c.posted) << c.what;
    EXPECT_EQ(Pending(), c.filed) << c.what;
    app().FreePendingParameters();
  }
}

// A prompter that answers with a set line and notes the frame's modal switch.
class ScriptedLinePrompter : public CommandLinePrompter {
 public:
  ScriptedLinePrompter(bool ok, std::string line) : ok_(ok), line_(std::move(line)) {}
  bool AskCommandLine(CHALVDoc&, std::string& line) override {
    modalWhileAsked = HalvApp() && HalvApp()->m_pMainWnd ? HalvApp()->m_pMainWnd->m_nModal : -1;
    line = line_;
    return ok_;
  }
  // Stays -1 when the prompter is never called, which the last check of the next test relies on; a
  // call without an application or main window gives -1 too.
  std::int32_t modalWhileAsked = -1;

 private:
  bool ok_;
  std::string line_;
};

constexpr std::uint16_t kCmdCommandEntry = 10159;

TEST_F(TypedLines, TheEntryCommandRunsAConfirmedLineOnly) {
  struct Case {
    const char* what;
    bool ok;
    std::string line;
    std::vector<Posted> posted;
  };
  // The over-long line is cut to kMaxLineChars before it is run, which drops the x and leaves
  // "Circle 2," with blanks. Handed on uncut, it would be refused as too long and post nothing.
  const Case cases[] = {
      {"cancelled", false, "Circle 0,50", {}},
      {"confirmed", true, "Circle 0,50", {{kCmdCircleRadius, kTypedOrigin}}},
      {"confirmed empty", true, "", {}},
      {"a longer line is cut", true, "Circle 2," + std::string(CHVCmd::kMaxLineChars, ' ') + "x",
       {{kCmdCircleRadius, kTypedOrigin}}},
  };
  for (const Case& c : cases) {
    ScriptedLinePrompter prompter(c.ok, c.line);
    scoped.frame.m_nModal = 0;
    // True means that the command was this function's to handle, so a cancelled prompt returns it
    // as well. The modal switch is 1 only while the prompter is asked and has to be back at 0
    // afterwards, cancelled or not.
    EXPECT_TRUE(RunCommandEntryCommand(doc, kCmdCommandEntry, &prompter)) << c.what;
    EXPECT_EQ(prompter.modalWhileAsked, 1) << c.what;
    EXPECT_EQ(scoped.frame.m_nModal, 0) << c.what;
    EXPECT_EQ(TakePosted(), c.posted) << c.what;
    app().FreePendingParameters();
  }
  ScriptedLinePrompter unused(true, "Circle");
  // Another command's id is turned down before the prompter is asked.
  EXPECT_FALSE(RunCommandEntryCommand(doc, kCmdCircleRadius, &unused));
  EXPECT_EQ(unused.modalWhileAsked, -1);
}

TEST_F(TypedLines, ThePostedCommandStartsThroughTheFrameAndTakesItsValues) {
  // The frame routes commands to the drawing once start-up is complete, and
  // only those whose option box and creation are registered.
  RegisterCommandOptionDialogs();
  RegisterCreationBuilders();
  app().m_startup.complete = true;
  DrawingCommandMapHandler handler(scoped.frame);
  std::string line = "Circle 0,50";
  ASSERT_EQ(Run(line), 1);
  ASSERT_EQ(app().PendingParameterCount(), 2u);
  // The message is taken by hand and not with TakePosted, which keeps just the id and origin,
  // because the dispatch below needs the whole message. Until then the two values are still
  // pending.
  platform::Message m;
  ASSERT_TRUE(app().m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand));
  app().m_messageLoop.DispatchMessage(m);
  EXPECT_EQ(doc.m_wRunningCommand, kCmdCircleRadius);
  // The start's stage took the values and freed the list.
  EXPECT_EQ(app().PendingParameterCount(), 0u);
  EXPECT_EQ(app().m_hPendingParams.get(), nullptr);
}

}  // namespace
