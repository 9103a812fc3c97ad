// The option boxes of Circle Tangent to 2 Lines, Perpendicular from a
// Line, Hammer, Surface Patch, Perpendicular Plane, Fillet Corner, Fillet
// Edge, the merge strip, Parallel by Distance and Segment: settings in,
// texts shown, text typed, settings out, in both forms; refused entries,
// the ranges of the counts, the Selected Entities Only switch, and the
// readout that stays out while a box exchanges its fields.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "app/optionboxes.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "platform/dialogs/dialoginput.h"
#include "platform/dialogs/messagebox.h"
#include "support/recordingmessagebox.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/drawingdialogs.h"
#include "ui/dialogs/command/editdialogs_b.h"
#include "ui/dialogs/command/optionboxfixture.h"

namespace {

using testsupport::OptionBoxTest;

// Command ids handed to StartIn to open a box. Each must have a row in the option box table,
// because EveryCommandOpensItsOwnBox looks its listed commands up there. kCmdChamfer is not in
// that list and serves only the test of untouched lengths.
constexpr std::uint16_t kCmdCircleTangent = 10202;
constexpr std::uint16_t kCmdDrawPerpendicular = 10204;
constexpr std::uint16_t kCmdHammer = 10178;
constexpr std::uint16_t kCmdSurfacePatch = 10205;
constexpr std::uint16_t kCmdPerpendicularPlane = 10323;
constexpr std::uint16_t kCmdFilletCorner = 10326;
constexpr std::uint16_t kCmdFilletEdge = 10327;
constexpr std::uint16_t kCmdChamfer = 10324;
constexpr std::uint16_t kCmdMerge = 10043;
constexpr std::uint16_t kCmdDuplicateByHandles = 10168;
constexpr std::uint16_t kCmdMoveByHandles = 10170;
constexpr std::uint16_t kCmdMergeByHandles = 10185;
constexpr std::uint16_t kCmdInsertDrawing = 10412;
constexpr std::uint16_t kCmdLoadSymbol = 10471;
constexpr std::uint16_t kCmdPaste = 57637;
constexpr std::uint16_t kCmdParallelByDistance = 10460;
constexpr std::uint16_t kCmdSegment = 10462;
// Expected for all the merge commands in both forms, since that box has no separate full template.
constexpr std::uint16_t kMergeStripTemplate = 8062;

// Control ids inside the templates. The template table in the first test writes the same numbers
// as literals, so a renumbered control has to be changed in both places. Ids may be shared between
// boxes: 3043 is the radius of both Circle Tangent and Hammer, and 3689 is the selection check box
// of three boxes.
constexpr int kDrawAsCircleRadio = 3400;
constexpr int kDrawAsPlaneRadio = 3401;
constexpr int kDrawAsLineRadio = 3402;
constexpr int kRadiusField = 3043;
constexpr int kSelectedOnlyCheck = 3689;
constexpr int kPerpendicularLengthField = 3044;
constexpr int kPlanesAcrossField = 3041;
constexpr int kPlanesDownField = 3042;
constexpr int kPlaneWidthField = 3047;
constexpr int kChamferDepthField = 3048;
constexpr int kCornerRadiusField = 3050;
constexpr int kCornerFacetsField = 3051;
constexpr int kEdgeFirstRadiusField = 3052;
constexpr int kEdgeSecondRadiusField = 3053;
constexpr int kEdgeFacetsField = 3054;
constexpr int kOriginalScaleCheck = 3200;
constexpr int kSelectWhenCreatedCheck = 3505;
constexpr int kDistanceField = 4017;
constexpr int kSectionsField = 3208;

// Indexes into filletSize. The corner radius sits in slot 2, the two edge radii in slots 3 and 4
// (kEdgeSlot and kEdgeSlot + 1), and the chamfer depth test uses slot 0.
constexpr std::size_t kCornerSlot = 2;  // among the fillet sizes
constexpr std::size_t kEdgeSlot = 3;    // and the next one
constexpr double kHundredthUnit = 100.0;
// The same text is expected for both drawing units, so the limits are in the units the user types.
// An entry of 0 is refused although the text prints its lower end as 0.000.
constexpr const char* kLengthRange = "Please enter a number between 0.000 and 10000000000.000";

// One way to open a box: strip picks the single line template over the floating one, flat the 2-D
// drawing mode, and drawingUnit the factor between shown and stored lengths.
struct FormCase {
  bool strip;
  bool flat;
  double drawingUnit;
};
// Label for SCOPED_TRACE, such as "strip, 2-D, unit 100.000000"; std::to_string prints a double
// with six decimals.
std::string Describe(const FormCase& f) {
  return std::string(f.strip ? "strip" : "full") + (f.flat ? ", 2-D" : ", 3-D") + ", unit " +
         std::to_string(f.drawingUnit);
}
// The full cross product, two templates by two drawing modes by two units, which makes eight
// forms. Every length case runs through all of them.
std::vector<FormCase> EveryForm() {
  std::vector<FormCase> forms;
  for (const bool strip : {true, false})
    for (const bool flat : {true, false})
      for (const double unit : {1.0, kHundredthUnit}) forms.push_back({strip, flat, unit});
  return forms;
}

// Fixture for the tests that open real boxes. The usual course is to seed a setting, call StartIn,
// check the shown text, type, and call Read, which returns 1 when the entries were taken and 0
// when one was refused.
class EditDialogsBTest : public OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // A skip in the base SetUp returns only from that function, so it has to be tested here before
    // the document is touched.
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
  }
  void TearDown() override {
    // The lock is cleared before the base class tears down, so a test that ends early cannot leave
    // it set. GoogleTest calls TearDown after a failed assertion as well.
    app().m_wInputLock[0] = 0;
    OptionBoxTest::TearDown();
  }
  // Returned by reference, so a test's assignment changes the application's own settings and a
  // later check sees what the read-back stored.
  CommandOptionValues& options() { return app().m_cmdOptions; }

  // Mode and unit are set before Start because the box fills its fields as it opens; changed
  // afterwards, they would not be in the first texts. Settings must be seeded before this call for
  // the same reason.
  CCommandOptionDialog* StartIn(std::uint16_t id, const FormCase& form) {
    doc.m_n2DDrawing = form.flat ? 1 : 0;
    doc.m_dDrawingUnit = form.drawingUnit;
    app().m_wInputLock[0] = 0;
    return Start(id, form.strip);
  }
  // As a user does: into the field, its text selected, typed over, Tab on
  // (back to the field itself in a box with no other enabled control).
  static void TypeAndTab(CCommandOptionDialog* box, int field, const std::string& text) {
    // The assertion below can end this helper only, not the calling test. A caller then fails on
    // the focus and goes on to its own checks.
    platform::Dialog& window = Window(box);
    platform::ActivateDialog(window);
    ASSERT_TRUE(window.SetFocusToDlgItem(field));
    // Selecting the old text makes the typed keys replace it. Without this, typing 3.5 would add
    // to a text such as 250.00 instead of taking its place.
    window.SelectDlgItemText(field);
    platform::TypeKeys(window, text);
    platform::PressKey(window, platform::kVkTab);
  }
  // One line, selected or not.
  void MakeSelection(bool selected) {
    // The line is added once per document; later calls only switch its flag. That lets a test
    // alternate between selected and not selected without piling up entities.
    if (doc.GetEntityCount() == 0) {
      // The buffer has the full work capacity though only two points are passed. Point 0 keeps its
      // default value and point 1 is set here.
      std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
      points[1] = PointRecord{10.0, 0.0, 0.0, 0.0, 0};
      ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
    }
    // The flag comes first and the list second, as the selection list is rebuilt from the entity
    // flags. With the flag at 0 the rebuild leaves nothing selected.
    doc.SetEntityFlags(0, selected ? kMarkSelected : 0);
    doc.RebuildSelectionList();
  }
};

// Every template of these boxes: size, caption, each control's id, kind,
// label and start styles; the strips hold their controls in their height.
TEST(EditDialogsBTemplates, EveryTemplateHasItsControls) {
  using K = platform::ControlKind;
  using testsupport::ExpectedControl;
  using testsupport::ExpectedTemplate;
  // Serves the full form and the strip, which differ in size, caption and the radius label's
  // mnemonic. The check box starts disabled in the template; opening the box with a selection is
  // what enables it. An id of -1 marks a plain label.
  const auto circleTangent = [](int id, int width, int height, const char* caption, const char* radius) {
    return ExpectedTemplate{id,
                            width,
                            height,
                            caption,
                            {{K::kRadioButton, 3400, "&Circle", "GROUP"},
                             {K::kRadioButton, 3401, "&Plane"},
                             {K::kRadioButton, 3402, "&Line"},
                             {K::kLeftText, -1, radius},
                             {K::kEditText, 3043},
                             {K::kCheckBox, 3689, "&Selected Entities Only", "DISABLED"}}};
  };
  // Shared by Draw Perpendicular and Distance, whose boxes differ only in label, field id and
  // size.
  const auto lengthAndSelection = [](int id, int width, int height, const char* caption, const char* label,
                                     int field) {
    return ExpectedTemplate{id,
                            width,
                            height,
                            caption,
                            {{K::kLeftText, -1, label},
                             {K::kEditText, field},
                             {K::kCheckBox, 3689, "&Selected Entities Only", "DISABLED"}}};
  };
  // For boxes made only of labelled edit fields. Each pair yields the label and then its field, in
  // tab order, so the three pairs of Fillet Edge give six controls.
  const auto fields = [](int id, int width, int height, const char* caption,
                         std::vector<std::pair<const char*, int>> labelled) {
    std::vector<ExpectedControl> controls;
    for (const auto& [label, field] : labelled) {
      controls.emplace_back(K::kLeftText, -1, label);
      controls.emplace_back(K::kEditText, field);
    }
    return ExpectedTemplate{id, width, height, caption, controls};
  };
  // The height follows from the id: 8242, the full form, is 69 high, and the strip 8056 is 15.
  const auto hammer = [](int id, int width, const char* caption) {
    return ExpectedTemplate{id,
                            width,
                            id == 8242 ? 69 : 15,
                            caption,
                            {{K::kRadioButton, 3418, "R&ounded", "GROUP"},
                             {K::kRadioButton, 3419, "&Sharp"},
                             {K::kCheckBox, 3697, "&Free edges"},
                             {K::kLeftText, -1, "&Radius:"},
                             {K::kEditText, 3043}}};
  };
  // Chamfer and Fillet share the layout and check box id 3422, but not the wording or mnemonic of
  // its label, so the label is passed in.
  const auto chamferOrFillet = [](int id, int width, int height, const char* caption, const char* label, int field,
                                  const char* leave) {
    return ExpectedTemplate{
        id, width, height, caption, {{K::kLeftText, -1, label}, {K::kEditText, field}, {K::kCheckBox, 3422, leave}}};
  };
  // Rows come in pairs, the full form with its caption and then the strip with an empty one. The
  // merge strip 8062 stands alone, having no full form.
  const ExpectedTemplate templates[] = {
      circleTangent(8229, 113, 101, "Circle Tangent", "&Radius:"),
      circleTangent(8052, 331, 17, "", "Radius:"),
      lengthAndSelection(8218, 100, 45, "Draw Perpendicular", "&Line Length:", 3044),
      lengthAndSelection(8054, 259, 15, "", "Length:", 3044),
      hammer(8242, 96, "Hammer"),
      hammer(8056, 380, ""),
      fields(8217, 143, 46, "Surface Patch", {{"Number of Planes &Across:", 3041}, {"Number of Planes &Down:", 3042}}),
      fields(8053, 344, 15, "", {{"Planes &Across:", 3041}, {"Planes &Down:", 3042}}),
      fields(8250, 111, 28, "Perpendicular Plane", {{"Plane Width:", 3047}}),
      fields(8069, 186, 15, "", {{"Plane Width:", 3047}}),
      chamferOrFillet(8228, 127, 58, "Chamfer", "Chamfer &Depth:", 3048, "Leave &Original Line"),
      chamferOrFillet(8070, 294, 15, "", "Chamfer &Depth:", 3048, "Leave &Original Line"),
      chamferOrFillet(8239, 120, 47, "Fillet", "Fillet &Radius:", 3049, "&Leave Original Lines"),
      chamferOrFillet(8071, 284, 15, "", "Fillet &Radius:", 3049, "&Leave Original Lines"),
      fields(8240, 119, 46, "Fillet Corner", {{"Fillet &Radius:", 3050}, {"Number of &Facets:", 3051}}),
      fields(8072, 276, 15, "", {{"Fillet &Radius:", 3050}, {"&Facets:", 3051}}),
      fields(8241, 124, 68, "Fillet Edge",
             {{"&1st Fillet Radius:", 3052}, {"&2nd Fillet Radius:", 3053}, {"Number of &Facets:", 3054}}),
      fields(8073, 335, 15, "", {{"&1st Fillet Radius:", 3052}, {"&2nd Fillet Radius:", 3053}, {"&Facets:", 3054}}),
      ExpectedTemplate{8062,
                       287,
                       15,
                       "",
                       {{K::kCheckBox, 3200, "Use &original scale"},
                        {K::kCheckBox, 3505, "&Select object when created", "HIDDEN DISABLED"}}},
      lengthAndSelection(8216, 108, 47, "Distance", "&Distance:", 4017),
      lengthAndSelection(8115, 285, 15, "", "Distance:", 4017),
      fields(8220, 124, 36, "Segment", {{"Number of Sections:", 3208}}),
      fields(8116, 328, 15, "", {{"No. of Sections:", 3208}}),
  };
  // EXPECT rather than ASSERT, so one wrong template does not hide mismatches in those after it.
  for (const ExpectedTemplate& t : templates) EXPECT_TRUE(testsupport::TemplateMatches(t));
}

TEST_F(EditDialogsBTest, EveryCommandOpensItsOwnBox) {
  for (const std::uint16_t id :
       {kCmdCircleTangent, kCmdDrawPerpendicular, kCmdHammer, kCmdSurfacePatch, kCmdPerpendicularPlane,
        kCmdFilletCorner, kCmdFilletEdge, kCmdMerge, kCmdDuplicateByHandles, kCmdMoveByHandles, kCmdMergeByHandles,
        kCmdInsertDrawing, kCmdLoadSymbol, kCmdPaste, kCmdParallelByDistance, kCmdSegment}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(IsOptionBoxBuilt(id));
    const OptionBoxTemplate* row = FindOptionBoxTemplate(id);
    // Has to stop the test, as the row is dereferenced below.
    ASSERT_NE(row, nullptr);
    for (const bool strip : {true, false}) {
      CCommandOptionDialog* box = StartIn(id, {strip, false, 1.0});
      ASSERT_NE(box, nullptr);
      ASSERT_NE(box->Window(), nullptr) << "the template loads";
      // Both columns of the row are compared with the template really loaded. For the merge
      // commands the two columns must hold the same id, since MergeStrip expects 8062 in either
      // form.
      EXPECT_EQ(box->windowTemplate, strip ? row->singleLineTemplate : row->floatingTemplate);
    }
  }
}

// A length field: the setting (internal units) shown in drawing units,
// the typed length stored times the unit, in every form.
struct LengthCase {
  const char* name;
  std::uint16_t command;
  int field;
  // Returns a reference, so one accessor both seeds the setting before the box opens and reads it
  // after the exchange.
  std::function<double&(CHALVApp&)> setting;
  // Set only for the circle tangent radius: 250 shows there as 250 and 2.5 as 2.5, where the other
  // boxes show 250.00 and 2.50.
  bool trimmed;  // shown without trailing zeros
};

TEST_F(EditDialogsBTest, LengthsRoundTripInEveryForm) {
  const LengthCase cases[] = {
      {"circle tangent radius", kCmdCircleTangent, kRadiusField,
       [](CHALVApp& a) -> double& { return a.m_staged.tangentCircleRadius; }, true},
      {"perpendicular length", kCmdDrawPerpendicular, kPerpendicularLengthField,
       [](CHALVApp& a) -> double& { return a.m_staged.perpendicularLength; }, false},
      {"hammer radius", kCmdHammer, kRadiusField, [](CHALVApp& a) -> double& { return a.m_cmdOptions.hammerValue; },
       false},
      {"plane width", kCmdPerpendicularPlane, kPlaneWidthField,
       [](CHALVApp& a) -> double& { return a.m_cmdOptions.perpendicularPlaneWidth; }, false},
      {"corner radius", kCmdFilletCorner, kCornerRadiusField,
       [](CHALVApp& a) -> double& { return a.m_cmdOptions.filletSize[kCornerSlot]; }, false},
      {"edge first radius", kCmdFilletEdge, kEdgeFirstRadiusField,
       [](CHALVApp& a) -> double& { return a.m_cmdOptions.filletSize[kEdgeSlot]; }, false},
      {"edge second radius", kCmdFilletEdge, kEdgeSecondRadiusField,
       [](CHALVApp& a) -> double& { return a.m_cmdOptions.filletSize[kEdgeSlot + 1]; }, false},
      {"parallel distance", kCmdParallelByDistance, kDistanceField,
       [](CHALVApp& a) -> double& { return a.m_cmdOptions.offsetDistance; }, false},
  };
  for (const LengthCase& c : cases) {
    for (const FormCase& form : EveryForm()) {
      SCOPED_TRACE(std::string(c.name) + ", " + Describe(form));
      // Seeded again for every form, because the previous pass left 3.5 times its unit in the
      // setting.
      c.setting(app()) = 250.0;
      CCommandOptionDialog* box = StartIn(c.command, form);
      ASSERT_NE(box, nullptr);
      const bool hundredth = form.drawingUnit == kHundredthUnit;
      // The expected text is the internal 250 divided by the unit: 250 for unit 1 and 2.5 for unit
      // 100, with or without trailing zeros.
      const char* shown = c.trimmed ? (hundredth ? "2.5" : "250") : (hundredth ? "2.50" : "250.00");
      EXPECT_EQ(Window(box).GetDlgItemText(c.field), shown);

      TypeAndTab(box, c.field, "3.5");
      EXPECT_EQ(Read(), 1);
      // For unit 100 this is 350 and for unit 1 it is 3.5. The 2-D or 3-D mode must make no
      // difference.
      EXPECT_DOUBLE_EQ(c.setting(app()), 3.5 * form.drawingUnit);

      // Refused: the range shows, the setting and the field keep the last value.
      testsupport::RecordingMessageBox messages;
      // The recorder exists only from here on, so the single message counted below belongs to this
      // refused entry and not to the good one before it.
      Window(box).SetDlgItemText(c.field, "0");
      EXPECT_EQ(Read(), 0);
      ASSERT_EQ(messages.boxes.size(), 1u);
      EXPECT_EQ(messages.boxes[0].text, kLengthRange);
      EXPECT_DOUBLE_EQ(c.setting(app()), 3.5 * form.drawingUnit);
      // The field is written back from the kept value, with two decimals even in the box that
      // trims zeros at opening; the refused 0 does not stay visible.
      EXPECT_EQ(Window(box).GetDlgItemText(c.field), "3.50");
    }
  }
}

// A count field: its range's ends taken, one past them refused with the
// range of 0 decimals and the previous count kept.
struct CountCase {
  // The limits are kept as text because they are typed into the field as they stand; std::stoi
  // turns them into numbers for comparing with the setting.
  const char* name;
  std::uint16_t command;
  int field;
  std::function<std::int32_t&(CHALVApp&)> setting;
  const char* highest;
  const char* pastHighest;
  const char* lowest;
  const char* range;
};

TEST_F(EditDialogsBTest, CountsTakeTheirRangeAndRefuseBeyondIt) {
  // The upper ends are not uniform: corner facets stop at 198 while edge facets and planes go to
  // 199, and sections run from 0 to 1000. Each limit shows up again in the range text of its row,
  // so both must change together.
  const CountCase cases[] = {
      {"planes across", kCmdSurfacePatch, kPlanesAcrossField,
       [](CHALVApp& a) -> std::int32_t& { return a.m_cmdOptions.patchSegments1; }, "199", "200", "1",
       "Please enter a number between 1 and 199"},
      {"planes down", kCmdSurfacePatch, kPlanesDownField,
       [](CHALVApp& a) -> std::int32_t& { return a.m_cmdOptions.patchSegments2; }, "199", "200", "1",
       "Please enter a number between 1 and 199"},
      {"corner facets", kCmdFilletCorner, kCornerFacetsField,
       [](CHALVApp& a) -> std::int32_t& { return a.m_cmdOptions.filletCornerSegments; }, "198", "199", "1",
       "Please enter a number between 1 and 198"},
      {"edge facets", kCmdFilletEdge, kEdgeFacetsField,
       [](CHALVApp& a) -> std::int32_t& { return a.m_cmdOptions.filletEdgeSegments; }, "199", "200", "1",
       "Please enter a number between 1 and 199"},
      {"sections", kCmdSegment, kSectionsField,
       [](CHALVApp& a) -> std::int32_t& { return a.m_cmdOptions.segmentParts; }, "1000", "1001", "0",
       "Please enter a number between 0 and 1000"},
  };
  for (const CountCase& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (strip ? ", strip" : ", full"));
      c.setting(app()) = 12;
      // Opened with unit 100 on purpose. A count treated as a length would show 0.12 instead of
      // 12.
      CCommandOptionDialog* box = StartIn(c.command, {strip, false, kHundredthUnit});
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(Window(box).GetDlgItemText(c.field), "12") << "counts ignore the drawing unit";

      TypeAndTab(box, c.field, c.highest);
      EXPECT_EQ(Read(), 1);
      EXPECT_EQ(c.setting(app()), std::stoi(c.highest));
      // Between the two ends a fraction is tried: 7.9 is accepted and stored as 7, where rounding
      // would give 8.
      TypeAndTab(box, c.field, "7.9");
      EXPECT_EQ(Read(), 1);
      EXPECT_EQ(c.setting(app()), 7) << "a count is truncated";
      // Typed last because the refusal below is checked against it: the lowest count must still be
      // in the setting and in the field afterwards.
      TypeAndTab(box, c.field, c.lowest);
      EXPECT_EQ(Read(), 1);
      EXPECT_EQ(c.setting(app()), std::stoi(c.lowest));

      testsupport::RecordingMessageBox messages;
      // One past the top, such as 200 for a range ending at 199. Read returns 0 and exactly one
      // message appears.
      Window(box).SetDlgItemText(c.field, c.pastHighest);
      EXPECT_EQ(Read(), 0);
      ASSERT_EQ(messages.boxes.size(), 1u);
      EXPECT_EQ(messages.boxes[0].text, c.range);
      EXPECT_EQ(c.setting(app()), std::stoi(c.lowest));
      EXPECT_EQ(Window(box).GetDlgItemText(c.field), c.lowest);
    }
  }
}

TEST_F(EditDialogsBTest, CircleTangentDrawsAsTheSwitchesSay) {
  struct Case {
    std::int32_t asPlane;
    std::int32_t asLine;
    int checked;
  };
  // Line wins over plane.
  const Case cases[] = {{0, 0, kDrawAsCircleRadio}, {1, 0, kDrawAsPlaneRadio}, {0, 1, kDrawAsLineRadio},
                        {1, 1, kDrawAsLineRadio}};
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(std::to_string(c.checked) + (strip ? " strip" : " full"));
      // Both slots are written in every pass, since the options outlive the box and would carry
      // over from the case before.
      options().circleSwitch[kCircleAsPlaneSlot] = c.asPlane;
      options().circleSwitch[kCircleAsLineSlot] = c.asLine;
      CCommandOptionDialog* box = StartIn(kCmdCircleTangent, {strip, false, 1.0});
      ASSERT_NE(box, nullptr);
      platform::Dialog& window = Window(box);
      // All three radios are checked, not just the expected one, so a second button left on would
      // fail too.
      for (const int radio : {kDrawAsCircleRadio, kDrawAsPlaneRadio, kDrawAsLineRadio})
        EXPECT_EQ(window.IsDlgButtonChecked(radio), radio == c.checked) << radio;
    }
  }
  // The read-back sets exactly one switch, or neither for a circle.
  CCommandOptionDialog* box = doc.m_engine.optionBoxes[0];
  ASSERT_NE(box, nullptr);
  // Continues with the box the loop left open, whose last case had both switches at 1. Clicking
  // Plane first therefore also proves that the line switch is cleared, and Circle last that a set
  // switch goes back to 0.
  for (const auto& [radio, asPlane, asLine] :
       {std::tuple{kDrawAsPlaneRadio, 1, 0}, std::tuple{kDrawAsLineRadio, 0, 1}, std::tuple{kDrawAsCircleRadio, 0, 0}}) {
    SCOPED_TRACE(radio);
    ASSERT_TRUE(Window(box).ClickButton(radio));
    EXPECT_EQ(Read(), 1);
    EXPECT_EQ(options().circleSwitch[kCircleAsPlaneSlot], asPlane);
    EXPECT_EQ(options().circleSwitch[kCircleAsLineSlot], asLine);
  }
}

// Circle Tangent, Perpendicular from a Line and Parallel by Distance offer
// Selected Entities Only only while something is selected; the first takes
// the selection as its start value, the others the setting, cleared when
// nothing is selected.
TEST_F(EditDialogsBTest, SelectedEntitiesOnlyFollowsTheSelection) {
  for (const std::uint16_t id : {kCmdCircleTangent, kCmdDrawPerpendicular, kCmdParallelByDistance}) {
    for (const bool selected : {true, false}) {
      for (const bool strip : {true, false}) {
        SCOPED_TRACE(std::to_string(id) + (selected ? " selected" : " nothing selected") +
                     (strip ? ", strip" : ", full"));
        // The selection must be in place before the box opens, as the check box takes its enabled
        // state and its tick at that time.
        MakeSelection(selected);
        // Seeded against the expected outcome where possible. For Circle Tangent it is false, so a
        // tick can come only from the selection; for the others it is true, so with nothing
        // selected the box must show it off and the read-back must store false.
        app().m_inputSettings.applyToSelection = id != kCmdCircleTangent;
        CCommandOptionDialog* box = StartIn(id, {strip, false, 1.0});
        ASSERT_NE(box, nullptr);
        platform::Dialog& window = Window(box);
        EXPECT_TRUE(window.IsDlgItemShown(kSelectedOnlyCheck));
        EXPECT_EQ(window.IsDlgItemEnabled(kSelectedOnlyCheck), selected);
        EXPECT_EQ(window.IsDlgButtonChecked(kSelectedOnlyCheck), selected);
        EXPECT_EQ(Read(), 1);
        EXPECT_EQ(app().m_inputSettings.applyToSelection, selected);
        // With a selection the user may still turn the switch off, and the next read-back has to
        // respect that instead of taking the selection again.
        if (selected) {
          window.CheckDlgButton(kSelectedOnlyCheck, false);
          EXPECT_EQ(Read(), 1);
          EXPECT_FALSE(app().m_inputSettings.applyToSelection);
        }
      }
    }
  }
}

// Leaving the circle's radius reads the box back at once; leaving the
// perpendicular's length or the plane's width only takes it into the box.
TEST_F(EditDialogsBTest, LeavingAFieldReadsBackWhereTheBoxSaysSo) {
  app().m_staged.tangentCircleRadius = 10.0;
  CCommandOptionDialog* box = StartIn(kCmdCircleTangent, {true, false, 1.0});
  ASSERT_NE(box, nullptr);
  // No Read follows, so the 7 can reach the setting only through leaving the field.
  TypeAndLeave(box, kRadiusField, "7");
  EXPECT_DOUBLE_EQ(app().m_staged.tangentCircleRadius, 7.0);

  app().m_staged.perpendicularLength = 10.0;
  box = StartIn(kCmdDrawPerpendicular, {true, false, 1.0});
  ASSERT_NE(box, nullptr);
  TypeAndLeave(box, kPerpendicularLengthField, "7");
  // The box's own copy already holds 7 while the setting stays at 10. Only the explicit Read moves
  // the value on, even though no typing has happened since the field was left.
  EXPECT_DOUBLE_EQ(box->number[0], 7.0);
  EXPECT_DOUBLE_EQ(app().m_staged.perpendicularLength, 10.0);
  EXPECT_EQ(Read(), 1);
  EXPECT_DOUBLE_EQ(app().m_staged.perpendicularLength, 7.0) << "taken although the flag was cleared by leaving";
}

// Fields with a modified flag are read only once typed into: a length with
// more decimals than shown survives any number of read-backs untouched.
TEST_F(EditDialogsBTest, AnUntouchedLengthIsNotRoundedByReadBacks) {
  // 333.333... has no exact two-decimal text. Reading the shown 333.33 back would lose about
  // 0.0033, far more than EXPECT_DOUBLE_EQ tolerates.
  constexpr double kThird = 1000.0 / 3.0;
  struct Case {
    std::uint16_t command;
    int field;
    std::function<double&(CHALVApp&)> setting;
  };
  const Case cases[] = {
      {kCmdCircleTangent, kRadiusField, [](CHALVApp& a) -> double& { return a.m_staged.tangentCircleRadius; }},
      {kCmdDrawPerpendicular, kPerpendicularLengthField,
       [](CHALVApp& a) -> double& { return a.m_staged.perpendicularLength; }},
      {kCmdPerpendicularPlane, kPlaneWidthField,
       [](CHALVApp& a) -> double& { return a.m_cmdOptions.perpendicularPlaneWidth; }},
      {kCmdChamfer, kChamferDepthField, [](CHALVApp& a) -> double& { return a.m_cmdOptions.filletSize[0]; }},
  };
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(std::to_string(c.command) + (strip ? " strip" : " full"));
      c.setting(app()) = kThird;
      CCommandOptionDialog* box = StartIn(c.command, {strip, false, 1.0});
      ASSERT_NE(box, nullptr);
      // Only the first six characters are compared, which leaves open how many further decimals a
      // box shows.
      EXPECT_EQ(Window(box).GetDlgItemText(c.field).substr(0, 6), "333.33");
      // Walking through the field changes nothing.
      Notify(box, c.field, platform::kEnSetFocus);
      // Focus notifications are sent without a change notification between them, so the field
      // never counts as typed into.
      Notify(box, c.field, platform::kEnKillFocus);
      // Repeated because each Read is a full exchange, and a flag set wrongly by the first one
      // would show in the next.
      for (int read = 0; read < 3; ++read) EXPECT_EQ(Read(), 1);
      EXPECT_DOUBLE_EQ(c.setting(app()), kThird);
    }
  }
}

// While the range message of a refused entry is up, focus moves fire the
// readout; it must stay out of the box that is still exchanging.
class ReadoutDuringMessage : public platform::MessageBoxPresenter {
 public:
  // Installs itself on construction and is taken out by setting null on destruction, so it acts
  // only within its scope. It keeps references, so the application and document must outlive it.
  ReadoutDuringMessage(CHALVApp& app, CHALVDoc& doc) : app_(app), doc_(doc) { app_.SetMessageBoxPresenter(this); }
  ~ReadoutDuringMessage() override { app_.SetMessageBoxPresenter(nullptr); }
  // Called from inside the exchange while the entry is being refused. It notes the flag first,
  // then calls the readout from there as a focus change would, and gives the default answer so
  // that the exchange can finish.
  int Show(std::string_view, std::string_view, unsigned style) override {
    exchangeFlagWhileShown.push_back(app_.m_bOptionExchangeInProgress);
    readoutWhileShown.push_back(
        app_.ReadCommandOptions(&doc_, doc_.m_wRunningCommand, nullptr, nullptr, kInputStageQuery, nullptr, nullptr));
    return platform::DefaultAnswer(style);
  }
  // One entry is added per message to each list, so their size also tells how many messages were
  // shown.
  std::vector<bool> exchangeFlagWhileShown;
  std::vector<int> readoutWhileShown;

 private:
  CHALVApp& app_;
  CHALVDoc& doc_;
};

TEST_F(EditDialogsBTest, TheReadoutStaysOutWhileABoxShowsARangeMessage) {
  for (const auto& [command, field] : {std::pair{kCmdCircleTangent, kRadiusField},
                                       std::pair{kCmdDrawPerpendicular, kPerpendicularLengthField},
                                       std::pair{kCmdPerpendicularPlane, kPlaneWidthField},
                                       std::pair{kCmdParallelByDistance, kDistanceField}}) {
    SCOPED_TRACE(command);
    CCommandOptionDialog* box = StartIn(command, {true, false, 1.0});
    ASSERT_NE(box, nullptr);
    // Taken before the bad entry, as the exchange must leave the box's own number alone, not only
    // the setting.
    const double before = box->number[0];
    ReadoutDuringMessage messages(app(), doc);
    Window(box).SetDlgItemText(field, "-4");
    // Runs the exchange directly. Its message calls Show above, which tries the readout while this
    // call is still under way; the readout must return 0 and not start a second exchange in the
    // same box.
    EXPECT_FALSE(box->UpdateData(true));
    ASSERT_EQ(messages.readoutWhileShown.size(), 1u);
    EXPECT_TRUE(messages.exchangeFlagWhileShown[0]);
    EXPECT_EQ(messages.readoutWhileShown[0], 0);
    EXPECT_DOUBLE_EQ(box->number[0], before);
    EXPECT_FALSE(app().m_bOptionExchangeInProgress) << "the flag falls with the exchange";
  }
}

// The merge strip: always the strip, Use original scale both ways and
// read back at its click, Select object when created only for the
// commands that create entities, handed over at every exchange.
TEST_F(EditDialogsBTest, MergeStrip) {
  struct Case {
    std::uint16_t command;
    // True for the commands that create entities. The check box is hidden and disabled in the
    // template, and for the others it must stay so.
    bool offersSelect;
  };
  const Case cases[] = {{kCmdMerge, true},          {kCmdInsertDrawing, true},       {kCmdLoadSymbol, true},
                        {kCmdPaste, true},          {kCmdDuplicateByHandles, false}, {kCmdMoveByHandles, false},
                        {kCmdMergeByHandles, false}};
  for (const Case& c : cases) {
    for (const bool singleLine : {true, false}) {
      for (const bool originalScale : {true, false}) {
        SCOPED_TRACE(std::to_string(c.command) + (singleLine ? " single line" : " full") +
                     (originalScale ? ", original scale" : ""));
        app().m_inputSettings.mergeOriginalScale = originalScale;
        app().m_nSelectWhenCreated = 1;
        // Null both when no box opened and when the box is of another class, so the assertion
        // below covers the two cases.
        auto* box = dynamic_cast<CMergeOptionDialog*>(StartIn(c.command, {singleLine, false, 1.0}));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTemplate, kMergeStripTemplate);
        EXPECT_TRUE(box->stripForm) << "placed as a strip whatever UseSingleLine says";
        platform::Dialog& window = Window(box);
        EXPECT_EQ(window.Caption(), "");
        EXPECT_EQ(window.IsDlgButtonChecked(kOriginalScaleCheck), originalScale);
        EXPECT_EQ(window.IsDlgItemShown(kSelectWhenCreatedCheck), c.offersSelect);
        EXPECT_EQ(window.IsDlgItemEnabled(kSelectWhenCreatedCheck), c.offersSelect);
        // Ticked even where it is hidden, because the setting is passed to the control whether or
        // not the command offers it.
        EXPECT_TRUE(window.IsDlgButtonChecked(kSelectWhenCreatedCheck));

        ASSERT_TRUE(window.ClickButton(kOriginalScaleCheck));
        // No Read is called here; the setting changes from the click alone. The test runs from
        // both start values, so it covers switching on and off.
        EXPECT_EQ(app().m_inputSettings.mergeOriginalScale, !originalScale) << "the click reads the strip back";
      }
    }
  }
  CCommandOptionDialog* box = StartIn(kCmdPaste, {true, false, 1.0});
  ASSERT_NE(box, nullptr);
  // Sets the tick without a click, so no click handler can pass it on; the changed setting must
  // come from UpdateData.
  Window(box).CheckDlgButton(kSelectWhenCreatedCheck, false);
  EXPECT_TRUE(box->UpdateData(true));
  EXPECT_EQ(app().m_nSelectWhenCreated, 0) << "handed over by the exchange itself";
}

TEST_F(EditDialogsBTest, HammerStartsFromItsSettingsAndReadsAtEveryReadBack) {
  struct Case {
    std::int32_t sharp;
    int checkedRadio;
  };
  constexpr int kRoundedRadio = 3418;
  constexpr int kSharpRadio = 3419;
  constexpr int kFreeEdgesCheck = 3697;
  // Any non-zero switch shows Sharp.
  for (const Case& c : {Case{0, kRoundedRadio}, Case{1, kSharpRadio}, Case{5, kSharpRadio}}) {
    SCOPED_TRACE(c.sharp);
    options().hammerSwitch1 = c.sharp;
    options().hammerSwitch2 = 1;
    auto* box = StartIn(kCmdHammer, {false, false, 1.0});
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(Window(box).IsDlgButtonChecked(c.checkedRadio));
    EXPECT_TRUE(Window(box).IsDlgButtonChecked(kFreeEdgesCheck));
  }
  // The radius is read without a change notification of its own.
  CCommandOptionDialog* box = doc.m_engine.optionBoxes[0];
  platform::Dialog& window = Window(box);
  // Notifications are off only while the text is set, so the box is not told of the change. Unlike
  // the length fields that are read only once typed into, this radius must still be taken by the
  // next Read.
  window.SetControlNotifications(false);
  window.SetDlgItemText(kRadiusField, "9");
  window.SetControlNotifications(true);
  EXPECT_EQ(Read(), 1);
  EXPECT_DOUBLE_EQ(options().hammerValue, 9.0);
}

}  // namespace
