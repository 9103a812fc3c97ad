// The option boxes of Trim, Array, Selection Scale, Selection Zoom,
// Selection Mirror, Join Endpoints, Stretch, Surface Connect and the
// "Selected Entities Only" box: their templates, what each form shows of
// the settings, what typed and clicked values reach the settings, and the
// refusals that keep the previous values.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/halvapp_options_editdlgA.h"
#include "app/optionboxes.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "platform/dialogs/dialoginput.h"
#include "support/recordingmessagebox.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/editdialogs_a.h"
#include "ui/dialogs/command/optionboxfixture.h"

namespace {

using testsupport::OptionBoxTest;
using platform::ControlKind;

constexpr std::uint16_t kCmdTrimOneLine = 10155;
constexpr std::uint16_t kCmdTrimTwoLines = 10156;
constexpr std::uint16_t kCmdScale = 10192;
constexpr std::uint16_t kCmdZoomSelection = 10193;
constexpr std::uint16_t kCmdMirror = 10194;
constexpr std::uint16_t kCmdJoin = 10195;
constexpr std::uint16_t kCmdStretch = 10196;
constexpr std::uint16_t kCmdArrayCopy = 10392;
constexpr std::uint16_t kCmdSurfaceConnect = 10393;
// Perpendicular To and Extend share the "Selected Entities Only" box, which stays visible but
// disabled without a selection, while Join and Stretch hide theirs.
constexpr std::uint16_t kCmdPerpendicularTo = 10203;
constexpr std::uint16_t kCmdExtend = 10522;
// The scale box posts this command once OK finds all three factors valid, so the tests look for it
// among the posted commands to tell whether Enter finished.
constexpr std::uint16_t kCmdEnterInput = 10073;

constexpr int kOkId = 1;
constexpr int kTrimShorterEnd = 3678;
constexpr int kDirection1 = 3028;
// The labels of directions 2 and 3 have ids of their own because the form disables or hides them
// together with their fields. The label of direction 1 stays as it is and uses -1.
constexpr int kDirection2Label = 4247;
constexpr int kDirection2 = 3029;
constexpr int kDirection3Label = 3225;
constexpr int kDirection3 = 3030;
constexpr int kAlongCurve = 3728;
constexpr int kPerpendicular = 3506;
constexpr int kScaleX = 3036;
constexpr int kScaleY = 3037;
constexpr int kScaleZ = 3038;
constexpr int kZoomFactor = 3007;
constexpr int kMirrorX = 3414;
constexpr int kMirrorY = 3415;
constexpr int kMirrorZ = 3416;
constexpr int kMirrorCustomMirror = 3576;
constexpr int kMakeCopy = 3577;
constexpr int kMirrorText = 4376;
// Join and Stretch share this id and the setting behind it, joinStretchSwitch. The setting is
// inverted: 0 shows the button checked, 1 shows it unchecked.
constexpr int kRangeBox = 3687;
constexpr int kEndpointsOnly = 3688;
// One id serves the Join, Stretch and Apply To Selection forms, so a single test can walk through
// all of them.
constexpr int kSelectedOnly = 3689;
constexpr int kConnectionType = 3201;
constexpr int kPlanes = 3039;
constexpr int kBreaks = 3040;

// A second drawing unit for the round trips. Counts and factors are not lengths, so the same texts
// and settings are expected under both units.
constexpr double kHundredthUnit = 100.0;
// Values of mirrorAxis: 0 is X, 1 is Y, 2 is Z and 4 is the custom mirror.
constexpr std::int32_t kMirrorModeZ = 2;
constexpr std::int32_t kMirrorModeCustomMirror = 4;
// connectType is also the index of the entry in the connection combo box, so the tests compare
// this value directly with GetCurSel.
constexpr std::int32_t kCurvedConnection = 1;

// Gives the tests short access to the two groups of settings that the boxes read from and write
// to, and a way to put entities into the document. Starting boxes, sending notifications and
// reading back come from the base fixture.
class EditDialogsATest : public OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // A skip raised in the base SetUp leaves only that function, so without this check the lines
    // below would still run on a fixture that was not set up.
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
  }
  CommandOptionValues& options() { return app().m_cmdOptions; }
  CommandInputSettings& input() { return app().m_inputSettings; }

  // One line entity, selected or not.
  void AddEntity(EntityType type, bool selected) {
    // The buffer has the full working capacity although only two points are passed on. Record 0
    // stays zero-initialized, and record 1 differs from it in its first value alone.
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    points[1] = PointRecord{10.0, 0.0, 0.0, 0.0, 0};
    // The count before the insertion is the index the new entity gets, so it has to be taken
    // before AddEntity.
    const std::int32_t index = doc.GetEntityCount();
    // A failing ASSERT leaves just this helper, not the calling test, which then carries on
    // without the entity.
    ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
    // Each entity is created as a plain line and then relabelled, so a "text" made here has the
    // type of a text but no text content. That is enough for boxes that look at type and
    // selection.
    doc.SetEntityType(index, type);
    doc.SetEntityFlags(index, selected ? kMarkSelected : 0);
    // The selection mark was written straight into the entity's flags, so the selection list has
    // to be rebuilt before a box is started that asks for a selection.
    doc.RebuildSelectionList();
  }
};

// ---- Templates --------------------------------------------------------------------

TEST(EditDialogsATemplates, EveryFormHasItsSizeCaptionAndControls) {
  using K = ControlKind;
  using testsupport::ExpectedTemplate;
  // Each row gives template id, size, caption and controls, and each control its kind, id, text
  // and any extra styles. Rows come in pairs per form: the full box with a caption, then the
  // strip, 15 units high with none. An id of -1 marks a label or group box that the code does not
  // address.
  const ExpectedTemplate expected[] = {
      {8249, 95, 28, "Trim", {{K::kCheckBox, kTrimShorterEnd, "Trim &Shorter End"}}},
      {8044, 186, 15, "", {{K::kCheckBox, kTrimShorterEnd, "Trim Shorter End"}}},
      {8233, 115, 118, "Array",
       {{K::kGroupBox, -1, "Number of Copies"}, {K::kLeftText, -1, "Direction &1:"}, {K::kEditText, kDirection1},
        {K::kLeftText, kDirection2Label, "Direction &2:"}, {K::kEditText, kDirection2},
        {K::kLeftText, kDirection3Label, "Direction &3:"}, {K::kEditText, kDirection3},
        {K::kCheckBox, kAlongCurve, "&Along a Curve"}, {K::kCheckBox, kPerpendicular, "Keep &Perpendicular"}}},
      {8042, 365, 15, "",
       {{K::kLeftText, -1, "Copies:   Direction &1:"}, {K::kEditText, kDirection1},
        {K::kLeftText, kDirection2Label, "Direction &2:"}, {K::kEditText, kDirection2},
        {K::kLeftText, kDirection3Label, "Direction &3:"}, {K::kEditText, kDirection3},
        {K::kCheckBox, kAlongCurve, "&Along curve"}, {K::kCheckBox, kPerpendicular, "&Perpendicular"}}},
      {8235, 120, 72, "Scale",
       {{K::kLeftText, 4248, "&X Axis Scale:"}, {K::kEditText, kScaleX}, {K::kLeftText, 3703, "&Y Axis Scale"},
        {K::kEditText, kScaleY}, {K::kLeftText, 4246, "&Z Axis Scale"}, {K::kEditText, kScaleZ}}},
      {8045, 344, 15, "",
       {{K::kLeftText, 4248, "&X:"}, {K::kEditText, kScaleX}, {K::kLeftText, 3703, "&Y:"}, {K::kEditText, kScaleY},
        {K::kLeftText, 4246, "&Z:"}, {K::kEditText, kScaleZ}}},
      {8243, 106, 31, "Zoom", {{K::kLeftText, -1, "Zoom Factor:"}, {K::kEditText, kZoomFactor}}},
      {8082, 359, 15, "", {{K::kLeftText, -1, "Zoom Factor:"}, {K::kEditText, kZoomFactor}}},
      {8232, 102, 117, "Mirror",
       {{K::kGroupBox, -1, "Mirror Normal to"}, {K::kRadioButton, kMirrorX, "&X Axis", "GROUP"},
        {K::kRadioButton, kMirrorY, "&Y Axis"}, {K::kRadioButton, kMirrorZ, "&Z Axis"},
        {K::kRadioButton, 3417, "&Custom Axis"}, {K::kRadioButton, kMirrorCustomMirror, "Custom &Mirror"},
        {K::kCheckBox, kMakeCopy, "M&ake a Copy"}, {K::kCheckBox, kMirrorText, "Mirror &Text"}}},
      {8046, 436, 15, "",
       {{K::kLeftText, -1, "Mirror normal to:"}, {K::kRadioButton, kMirrorX, "&X Axis", "GROUP"},
        {K::kRadioButton, kMirrorY, "&Y Axis"}, {K::kRadioButton, kMirrorZ, "&Z Axis"},
        {K::kRadioButton, 3417, "&Custom Axis"}, {K::kRadioButton, kMirrorCustomMirror, "Custom &Mirror"},
        {K::kCheckBox, kMakeCopy, "Make &Copy"}, {K::kCheckBox, kMirrorText, "Mirror &Text"}}},
      {8215, 105, 55, "Join",
       {{K::kCheckBox, kRangeBox, "Use 3-D &Range Box"}, {K::kCheckBox, kEndpointsOnly, "Join &Endpoints Only"},
        {K::kCheckBox, kSelectedOnly, "&Selected Entities Only", "HIDDEN DISABLED"}}},
      {8047, 348, 15, "",
       {{K::kCheckBox, kRangeBox, "Use 3-D &Range Box"}, {K::kCheckBox, kEndpointsOnly, "Join &Endpoints Only"},
        {K::kCheckBox, kSelectedOnly, "&Selected Entities Only", "HIDDEN DISABLED"}}},
      {8246, 112, 42, "Stretch",
       {{K::kCheckBox, kRangeBox, "Use &3-D Selection Box"},
        {K::kCheckBox, kSelectedOnly, "Stretch &Selection Only", "HIDDEN DISABLED"}}},
      {8049, 368, 15, "",
       {{K::kCheckBox, kRangeBox, "Use 3-D &Range Box"},
        {K::kCheckBox, kSelectedOnly, "Stretch &Selection Only", "HIDDEN DISABLED"}}},
      {8255, 169, 73, "Surface Connect",
       {{K::kLeftText, -1, "&Connection Type:"}, {K::kComboBox, kConnectionType, "", "DROPDOWNLIST"},
        {K::kLeftText, -1, "Number of &Planes Between Lines:"}, {K::kEditText, kPlanes},
        {K::kLeftText, -1, "Number of Intermediate &Breaks:"}, {K::kEditText, kBreaks}}},
      {8051, 376, 15, "",
       {{K::kComboBox, kConnectionType, "", "DROPDOWNLIST"}, {K::kLeftText, -1, "&Planes:"},
        {K::kEditText, kPlanes}, {K::kLeftText, -1, "Intermediate &Breaks:"}, {K::kEditText, kBreaks}}},
      {8244, 113, 29, "Apply To Selection", {{K::kCheckBox, kSelectedOnly, "Selected &Entities Only", "DISABLED"}}},
      {8063, 348, 15, "", {{K::kCheckBox, kSelectedOnly, "Selected Entities Only", "DISABLED"}}},
  };
  // EXPECT rather than ASSERT lets the loop go on, so one run reports every template that differs.
  for (const ExpectedTemplate& e : expected) EXPECT_TRUE(testsupport::TemplateMatches(e));
}

// ---- Round trips ------------------------------------------------------------------

// Settings in, what the box shows, what the user types and clicks, settings out.
struct RoundTrip {
  // Goes into the failure trace with the layout and the unit, since all rows run through the same
  // loop.
  const char* name;
  std::uint16_t command;
  std::uint16_t fullTemplate;
  std::uint16_t stripTemplate;
  // Selects a flat (2-D) drawing, which turns off the third direction or axis in the forms that
  // have one.
  bool flat;
  // Runs before the command starts, because the box takes over the settings while it is being
  // started.
  std::function<void(CHALVApp&)> settingsIn;
  std::vector<std::pair<int, std::string>> shownTexts;
  std::vector<std::pair<int, bool>> shownChecks;
  // Texts are entered with the full set of focus, change and leave notifications, so the form's
  // own checks on leaving a field run as well.
  std::vector<std::pair<int, std::string>> typed;
  // Buttons just get their new state without a click notification, so these values reach the
  // settings through the read-back alone.
  std::vector<std::pair<int, bool>> clicked;
  // Holds the expectations on the settings and runs after the read-back has succeeded.
  std::function<void(CHALVApp&)> settingsOut;
};

// Nine rows, each run with two units and in both layouts, make 36 passes. Every pass sets its own
// settings again, so none depends on what an earlier one left behind.
TEST_F(EditDialogsATest, EachFormShowsTheSettingsAndTakesWhatIsTypedBack) {
  const RoundTrip trips[] = {
      {"trim", kCmdTrimTwoLines, 8249, 8044, true, [](CHALVApp& a) { a.m_bTrimShorterEnd = true; }, {},
       {{kTrimShorterEnd, true}}, {}, {{kTrimShorterEnd, false}},
       [](CHALVApp& a) { EXPECT_FALSE(a.m_bTrimShorterEnd); }},
      {"array 3-D", kCmdArrayCopy, 8233, 8042, false,
       [](CHALVApp& a) {
         // Three different counts, so that two directions swapped in either transfer would show
         // up.
         a.m_cmdOptions.arrayCopy = {4, 2, 3};
         a.m_inputSettings.arrayAlongCurve = false;
       },
       {{kDirection1, "4"}, {kDirection2, "2"}, {kDirection3, "3"}}, {{kAlongCurve, false}},
       {{kDirection1, "7"}, {kDirection2, "5"}, {kDirection3, "1000"}}, {},
       [](CHALVApp& a) { EXPECT_EQ(a.m_cmdOptions.arrayCopy, (std::array<std::int32_t, 3>{7, 5, 1000})); }},
      {"array 2-D", kCmdArrayCopy, 8233, 8042, true,
       [](CHALVApp& a) { a.m_cmdOptions.arrayCopy = {4, 2, 3}; },
       {{kDirection1, "4"}, {kDirection2, "2"}}, {},
       {{kDirection1, "1"}, {kDirection2, "9"}, {kDirection3, "8"}}, {},
       [](CHALVApp& a) {
         // The 8 is written into the third field even though a flat drawing does not offer it. The
         // setting must stay at 3, which shows that the read-back skips the field instead of
         // trusting its text.
         EXPECT_EQ(a.m_cmdOptions.arrayCopy, (std::array<std::int32_t, 3>{1, 9, 3})) << "no third direction";
       }},
      {"scale", kCmdScale, 8235, 8045, false, [](CHALVApp&) {},
       // The start resets the factors.
       {{kScaleX, "1.00"}, {kScaleY, "1.00"}, {kScaleZ, "1.00"}}, {},
       {{kScaleX, "2"}, {kScaleY, "0.5"}, {kScaleZ, "3.25"}}, {},
       [](CHALVApp& a) {
         // 2, 0.5 and 3.25 are exact in binary, so no rounding enters the comparison.
         EXPECT_FLOAT_EQ(a.m_cmdOptions.scale[0], 2.0f);
         EXPECT_FLOAT_EQ(a.m_cmdOptions.scale[1], 0.5f);
         EXPECT_FLOAT_EQ(a.m_cmdOptions.scale[2], 3.25f);
       }},
      {"selection zoom", kCmdZoomSelection, 8243, 8082, true,
       [](CHALVApp& a) { a.m_cmdOptions.zoomFactor = 1.5; }, {{kZoomFactor, "1.50"}}, {},
       {{kZoomFactor, "0.1"}}, {},
       [](CHALVApp& a) { EXPECT_DOUBLE_EQ(a.m_cmdOptions.zoomFactor, static_cast<double>(0.1f)); }},
      {"mirror", kCmdMirror, 8232, 8046, false,
       [](CHALVApp& a) {
         // Z can be preselected because this row uses a 3-D drawing; in a flat one the box would
         // show X instead. The click list names both the button cleared and the button checked.
         a.m_inputSettings.mirrorAxis = kMirrorModeZ;
         a.m_bMirrorMakeCopy = true;
         a.m_nMirrorText = 1;
       },
       {}, {{kMirrorZ, true}, {kMirrorX, false}, {kMakeCopy, true}, {kMirrorText, true}}, {},
       {{kMirrorZ, false}, {kMirrorY, true}, {kMakeCopy, false}, {kMirrorText, false}},
       [](CHALVApp& a) {
         EXPECT_EQ(a.m_inputSettings.mirrorAxis, 1);
         EXPECT_FALSE(a.m_bMirrorMakeCopy);
         EXPECT_EQ(a.m_nMirrorText, 0);
       }},
      {"join", kCmdJoin, 8215, 8047, false,
       [](CHALVApp& a) {
         // 0 in joinStretchSwitch means the 3-D range box and shows as checked, whereas joinSwitch
         // is not inverted: 1 shows "Join Endpoints Only" as checked.
         a.m_cmdOptions.joinStretchSwitch = 0;
         a.m_cmdOptions.joinSwitch = 1;
       },
       {}, {{kRangeBox, true}, {kEndpointsOnly, true}}, {}, {{kEndpointsOnly, false}},
       [](CHALVApp& a) {
         EXPECT_EQ(a.m_cmdOptions.joinSwitch, 0);
         EXPECT_EQ(a.m_cmdOptions.joinStretchSwitch, 0);
       }},
      {"stretch", kCmdStretch, 8246, 8049, false, [](CHALVApp& a) { a.m_cmdOptions.joinStretchSwitch = 1; }, {},
       {{kRangeBox, false}}, {}, {}, [](CHALVApp& a) { EXPECT_EQ(a.m_cmdOptions.joinStretchSwitch, 1); }},
      {"surface connect", kCmdSurfaceConnect, 8255, 8051, false,
       [](CHALVApp& a) {
         // Type 2 is the entry "Smooth". connectSegments1 holds the planes and connectSegments2
         // the breaks. The values typed afterwards, 198 planes and 0 breaks, must both be accepted
         // without a message.
         a.m_cmdOptions.connectType = 2;
         a.m_cmdOptions.connectSegments1 = 36;
         a.m_cmdOptions.connectSegments2 = 8;
       },
       {{kConnectionType, "Smooth"}, {kPlanes, "36"}, {kBreaks, "8"}}, {}, {{kPlanes, "198"}, {kBreaks, "0"}}, {},
       [](CHALVApp& a) {
         EXPECT_EQ(a.m_cmdOptions.connectSegments1, 198);
         EXPECT_EQ(a.m_cmdOptions.connectSegments2, 0);
         EXPECT_EQ(a.m_cmdOptions.connectType, 2);
       }},
  };
  for (const RoundTrip& trip : trips) {
    for (const double unit : {1.0, kHundredthUnit}) {
      for (const bool strip : {true, false}) {
        SCOPED_TRACE(std::string(trip.name) + (strip ? " strip" : " full") + " unit " + std::to_string(unit));
        // Drawing mode, unit and settings all have to be in place before Start, since the form
        // decides then what it shows and enables.
        doc.m_n2DDrawing = trip.flat ? 1 : 0;
        doc.m_dDrawingUnit = unit;
        trip.settingsIn(app());
        CCommandOptionDialog* box = Start(trip.command, strip);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->windowTemplate, strip ? trip.stripTemplate : trip.fullTemplate);
        platform::Dialog& window = Window(box);
        for (const auto& [id, text] : trip.shownTexts) EXPECT_EQ(window.GetDlgItemText(id), text) << id;
        for (const auto& [id, checked] : trip.shownChecks) EXPECT_EQ(window.IsDlgButtonChecked(id), checked) << id;
        // Created after the box has opened, so it records messages caused by the typing and the
        // read-back.
        testsupport::RecordingMessageBox messages;
        for (const auto& [id, text] : trip.typed) {
          // The order an edit control uses: focus, change, leave. The change notification matters,
          // because a field that was entered and left without one counts as unedited.
          Notify(box, id, platform::kEnSetFocus);
          window.SetDlgItemText(id, text);
          Notify(box, id, platform::kEnChange);
          Notify(box, id, platform::kEnKillFocus);
        }
        for (const auto& [id, checked] : trip.clicked) window.CheckDlgButton(id, checked);
        // Read returns 1 when the box's values were taken and 0 when one was refused.
        EXPECT_EQ(Read(), 1);
        EXPECT_TRUE(messages.boxes.empty());
        trip.settingsOut(app());
      }
    }
  }
}

TEST_F(EditDialogsATest, TheCommandsOpenWithTheirBoxes) {
  for (const std::uint16_t id : {kCmdTrimOneLine, kCmdTrimTwoLines, kCmdArrayCopy, kCmdScale, kCmdZoomSelection,
                                 kCmdMirror, kCmdJoin, kCmdStretch, kCmdSurfaceConnect, kCmdPerpendicularTo,
                                 kCmdExtend}) {
    SCOPED_TRACE(id);
    EXPECT_TRUE(IsOptionBoxBuilt(id));
  }
  // The round trips compare template numbers; here the dialog class is checked too. Trim One Line
  // is started nowhere else and must get the same class as the trim form.
  EXPECT_NE(StartBox<CTrimDialog>(kCmdTrimOneLine, true), nullptr);
  EXPECT_NE(StartBox<CApplyToSelectionDialog>(kCmdExtend, true), nullptr);
}

// ---- Array ------------------------------------------------------------------------

TEST_F(EditDialogsATest, ArrayRefusesNoCopiesAndKeepsThePreviousCount) {
  // The third direction is active in a 3-D drawing, so all three counts start at valid values and
  // the 0 typed below is the one thing to refuse.
  doc.m_n2DDrawing = 0;
  options().arrayCopy = {4, 1, 1};
  for (const bool strip : {true, false}) {
    SCOPED_TRACE(strip);
    CCommandOptionDialog* box = Start(kCmdArrayCopy, strip);
    ASSERT_NE(box, nullptr);
    testsupport::RecordingMessageBox messages;
    // No change notification is sent, so the refusal has to come from the read-back itself.
    Window(box).SetDlgItemText(kDirection1, "0");
    EXPECT_EQ(Read(), 0);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 1 and 1000");
    // A refusal has to leave the previous count in three places: the field's text, the box's own
    // copy in choice, and the setting.
    EXPECT_EQ(Window(box).GetDlgItemText(kDirection1), "4");
    EXPECT_EQ(box->choice[0], 4);
    EXPECT_EQ(options().arrayCopy[0], 4);
  }
}

TEST_F(EditDialogsATest, AlongACurveLeavesOneDirectionAndOffersKeepPerpendicular) {
  for (const bool flat : {false, true}) {
    SCOPED_TRACE(flat ? "2-D" : "3-D");
    // Both kinds of drawing are tried because two conditions govern the third direction: it needs
    // a 3-D drawing, and the curve option must be off.
    doc.m_n2DDrawing = flat ? 1 : 0;
    input().arrayAlongCurve = false;
    CCommandOptionDialog* box = Start(kCmdArrayCopy, false);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    // "Keep Perpendicular" has a meaning only along a curve, so it is hidden until that option is
    // on.
    EXPECT_FALSE(window.IsDlgItemShown(kPerpendicular));
    EXPECT_EQ(window.IsDlgItemShown(kDirection3), !flat);
    EXPECT_EQ(window.IsDlgItemShown(kDirection3Label), !flat);
    EXPECT_EQ(window.IsDlgItemEnabled(kDirection3), !flat);

    // CheckDlgButton changes just the state of the button. The notification that follows stands
    // for the click and makes the form rearrange its controls.
    window.CheckDlgButton(kAlongCurve, true);
    Notify(box, kAlongCurve, 0);
    EXPECT_TRUE(window.IsDlgItemShown(kPerpendicular));
    for (const int id : {kDirection2Label, kDirection2, kDirection3Label, kDirection3})
      EXPECT_FALSE(window.IsDlgItemEnabled(id)) << id;
    EXPECT_TRUE(window.IsDlgItemEnabled(kDirection1));

    window.CheckDlgButton(kPerpendicular, true);
    EXPECT_EQ(Read(), 1);
    EXPECT_TRUE(input().arrayAlongCurve);
    // The perpendicular choice lands in the staged values, while the curve option goes straight
    // into the input settings.
    EXPECT_EQ(app().m_staged.arrayPerpendicular, 1);

    window.CheckDlgButton(kAlongCurve, false);
    Notify(box, kAlongCurve, 0);
    EXPECT_FALSE(window.IsDlgItemShown(kPerpendicular));
    // Direction 2 comes back in both kinds of drawing, but direction 3 must not be switched on
    // along with it in a flat one.
    EXPECT_TRUE(window.IsDlgItemEnabled(kDirection2));
    EXPECT_EQ(window.IsDlgItemEnabled(kDirection3), !flat) << "a flat drawing keeps its third direction off";
  }
}

// ---- Selection Scale and Selection Zoom --------------------------------------------

// While the selection is dragged only the X factor is offered (labels and the
// other fields hidden); otherwise all three show, Z disabled in a flat drawing.
TEST_F(EditDialogsATest, ScaleWhileDraggingOffersOnlyTheXFactor) {
  constexpr int kScaleLabels[] = {4248, 3703, 4246};
  struct Case {
    bool dragging;
    bool flat;
    bool othersShown;
    // State of the Z field alone. It is checked even where the field is hidden.
    bool zEnabled;
  };
  // In the second case the drawing is flat and Z is still enabled: while dragging, the field is
  // hidden and the flat drawing does not disable it as well. Z is disabled only in the last case.
  const Case cases[] = {{true, false, false, true}, {true, true, false, true}, {false, false, true, true},
                        {false, true, true, false}};
  for (const Case& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(testing::Message() << "dragging " << c.dragging << " flat " << c.flat << " strip " << strip);
      doc.m_n2DDrawing = c.flat ? 1 : 0;
      doc.m_bDragging = c.dragging;
      auto* box = StartBox<CScaleDialog>(kCmdScale, strip);
      ASSERT_NE(box, nullptr);
      platform::Dialog& window = Window(box);
      EXPECT_TRUE(window.IsDlgItemShown(kScaleX));
      EXPECT_TRUE(window.IsDlgItemEnabled(kScaleX));
      EXPECT_EQ(window.IsDlgItemShown(kScaleY), c.othersShown);
      EXPECT_EQ(window.IsDlgItemShown(kScaleZ), c.othersShown);
      for (int label : kScaleLabels) EXPECT_EQ(window.IsDlgItemShown(label), c.othersShown) << label;
      EXPECT_EQ(window.IsDlgItemEnabled(kScaleZ), c.zEnabled);
    }
  }
  doc.m_bDragging = false;
}

TEST_F(EditDialogsATest, ScaleWithARefusedFactorKeepsEnterFromFinishing) {
  doc.m_n2DDrawing = 0;
  auto* box = StartBox<CScaleDialog>(kCmdScale, true);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  // Drops whatever the start posted, so the checks below see just what Enter causes.
  TakePostedCommands();
  testsupport::RecordingMessageBox messages;
  // Text and change notification together make an edited field, which OK then checks before it
  // finishes.
  window.SetDlgItemText(kScaleY, "abc");
  Notify(box, kScaleY, platform::kEnChange);
  Notify(box, kOkId, 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 0.000 and 10000000000.000");
  // The flags are kept per factor, so the bad Y entry leaves X valid.
  EXPECT_FALSE(box->valid[1]);
  EXPECT_TRUE(box->valid[0]);
  EXPECT_EQ(window.FocusedDlgItem(), kScaleY);
  EXPECT_EQ(window.GetDlgItemText(kScaleY), "1.00") << "the previous factor is back";
  EXPECT_TRUE(TakePostedCommands().empty()) << "Enter did not finish";

  // All three valid now: Enter enters the command's input.
  Notify(box, kOkId, 0);
  // Nothing was typed in between. The restored 1.00 passes the check, which sets the flag again
  // and lets the command be posted with no second message.
  EXPECT_TRUE(box->valid[1]);
  EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdEnterInput});
  EXPECT_EQ(messages.boxes.size(), 1u);
}

// As a user does: type, Tab to the next factor, Enter.
TEST_F(EditDialogsATest, TypedFactorsAndEnterFinishOnlyWhenAllAreTaken) {
  doc.m_n2DDrawing = 0;
  auto* box = StartBox<CScaleDialog>(kCmdScale, true);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  TakePostedCommands();
  testsupport::RecordingMessageBox messages;
  platform::ActivateDialog(window);
  window.SetFocusToDlgItem(kScaleX);
  // With the old text selected, the typed 2 replaces 1.00 instead of being inserted into it.
  window.SelectDlgItemText(kScaleX);
  platform::TypeKeys(window, "2");
  // Tab leaves X, which accepts the 2, and moves the keyboard to Y.
  platform::PressKey(window, platform::kVkTab);
  EXPECT_EQ(window.FocusedDlgItem(), kScaleY);
  platform::TypeKeys(window, "x");  // the whole text was selected on the focus
  platform::PressKey(window, platform::kVkReturn);
  EXPECT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(window.FocusedDlgItem(), kScaleY);
  EXPECT_TRUE(TakePostedCommands().empty());

  // The result of exactly 3 shows that the refused entry left the restored text selected: typed in
  // front of an unselected 1.00, the 3 would have given 31.00.
  platform::TypeKeys(window, "3");
  platform::PressKey(window, platform::kVkReturn);
  EXPECT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdEnterInput});
  EXPECT_EQ(Read(), 1);
  EXPECT_FLOAT_EQ(options().scale[0], 2.0f);
  EXPECT_FLOAT_EQ(options().scale[1], 3.0f);
  // Z was not touched and keeps the 1 that the start gave it.
  EXPECT_FLOAT_EQ(options().scale[2], 1.0f);
}

TEST_F(EditDialogsATest, LeavingARefusedFactorPutsTheKeyboardBackIntoIt) {
  // Scale has other fields to move to, Selection Zoom has just the one, so the return of the
  // keyboard is tried in both situations.
  for (const auto& [command, field] : {std::pair{kCmdScale, kScaleZ}, std::pair{kCmdZoomSelection, kZoomFactor}}) {
    SCOPED_TRACE(command);
    // A 3-D drawing keeps the Z factor enabled, which it must be to take the keyboard.
    doc.m_n2DDrawing = 0;
    CCommandOptionDialog* box = Start(command, false);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    testsupport::RecordingMessageBox messages;
    window.SetDlgItemText(field, "0");
    Notify(box, field, platform::kEnChange);
    // For Scale the keyboard really moves to X first, as it has when the leave notification
    // arrives. In the zoom box it stays where it is, since there is no second field.
    window.SetFocusToDlgItem(kCmdScale == command ? kScaleX : field);
    Notify(box, field, platform::kEnKillFocus);
    EXPECT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(window.FocusedDlgItem(), field);
    EXPECT_EQ(Read(), 1) << "the refused entry was replaced by the previous one";
  }
}

// A range message that takes the keyboard from the field, as a real one does:
// the field's kill-focus notification arrives while the message is up.
class FocusTakingMessageBox : public testsupport::RecordingMessageBox {
 public:
  int Show(std::string_view text, std::string_view caption, unsigned style) override {
    // The callback runs during the first message only. The count rises before the call, so a
    // second message raised from inside the callback does not call it again, and would be recorded
    // as an extra box.
    if (takeFocus && shown++ == 0) takeFocus();
    return RecordingMessageBox::Show(text, caption, style);
  }
  // May stay empty, in which case the class behaves like the plain recorder and shown is not
  // counted.
  std::function<void()> takeFocus;
  int shown = 0;
};

TEST_F(EditDialogsATest, ARangeMessageTakingTheKeyboardShowsOnce) {
  doc.m_n2DDrawing = 0;
  auto* box = StartBox<CScaleDialog>(kCmdScale, false);
  ASSERT_NE(box, nullptr);
  FocusTakingMessageBox messages;
  // Sends the second leave notification from inside the message caused by the first one. The form
  // must not check the same bad text again at that point, or two boxes would be recorded.
  messages.takeFocus = [box] { Notify(box, kScaleX, platform::kEnKillFocus); };
  Window(box).SetDlgItemText(kScaleX, "-2");
  Notify(box, kScaleX, platform::kEnChange);
  Notify(box, kScaleX, platform::kEnKillFocus);
  EXPECT_EQ(messages.boxes.size(), 1u);
  EXPECT_FALSE(box->valid[0]);
  EXPECT_EQ(Window(box).FocusedDlgItem(), kScaleX);
  // The flag has to be down again after the refusal, even though a notification arrived in the
  // middle of it.
  EXPECT_FALSE(app().m_bOptionExchangeInProgress);
}

TEST_F(EditDialogsATest, ScaleStartsFromOneUnlessTakenUpAgain) {
  doc.m_n2DDrawing = 1;
  // Different factors, so the reset to 1 and the later survival of each value can be told apart.
  options().scale = {2.0f, 3.0f, 4.0f, 1.0f};
  auto* box = StartBox<CScaleDialog>(kCmdScale, true);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(Window(box).GetDlgItemText(kScaleX), "1.00");
  EXPECT_FLOAT_EQ(options().scale[1], 1.0f);
  EXPECT_FALSE(Window(box).IsDlgItemEnabled(kScaleZ)) << "a flat drawing is scaled in its plane";

  // The first start has overwritten the factors with 1, so they are set again for the resumed
  // start.
  options().scale = {2.0f, 3.0f, 4.0f, 1.0f};
  // Removing the first box ensures that the one found in slot 0 below was built by the resumed
  // start.
  doc.DestroyOptionBox(0);
  // kStartResume is what keeps the factors: with it the box shows 3.00 for Y instead of resetting
  // it to 1.00.
  ASSERT_EQ(app().StartCommand(&doc, kCmdScale, kStartEndRunning | kStartResume), 1);
  auto* resumed = dynamic_cast<CScaleDialog*>(doc.m_engine.optionBoxes[0]);
  ASSERT_NE(resumed, nullptr);
  EXPECT_EQ(Window(resumed).GetDlgItemText(kScaleY), "3.00");
}

// Walking through the fields reads nothing: an unedited factor keeps all
// its digits although the field shows it rounded.
TEST_F(EditDialogsATest, WalkingThroughTheFactorsChangesNoSetting) {
  // Shown with two decimals this becomes 1.23. Reading the text back would turn 1.23456 into 1.23,
  // which the comparison at the end would catch.
  constexpr float kFineFactor = 1.23456f;
  doc.m_n2DDrawing = 0;
  for (const bool strip : {true, false}) {
    SCOPED_TRACE(strip);
    options().scale = {kFineFactor, kFineFactor, kFineFactor, 1.0f};
    doc.DestroyOptionBox(0);
    // The command is started directly here to pass the resume flag, so the layout is chosen
    // through the document's own switch.
    doc.m_nUseSingleLine = strip ? 1 : 0;
    ASSERT_EQ(app().StartCommand(&doc, kCmdScale, kStartEndRunning | kStartResume), 1);
    CCommandOptionDialog* box = doc.m_engine.optionBoxes[0];
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Window(box).GetDlgItemText(kScaleX), "1.23");
    for (const int field : {kScaleX, kScaleY, kScaleZ}) {
      // Focus and leave without a change between them: the field counts as unedited and its
      // rounded text must not be read.
      Notify(box, field, platform::kEnSetFocus);
      Notify(box, field, platform::kEnKillFocus);
    }
    EXPECT_EQ(Read(), 1);
    // The second read confirms that the first did not leave the rounded text behind as a new
    // value.
    EXPECT_EQ(Read(), 1);
    for (std::size_t axis = 0; axis < 3; ++axis) EXPECT_FLOAT_EQ(options().scale[axis], kFineFactor) << axis;
  }
}

// ---- Selection Mirror ---------------------------------------------------------------

TEST_F(EditDialogsATest, MirrorAboutZInAFlatDrawingShowsX) {
  // No drawing mode is set in this test, so it relies on the fixture's document starting as a flat
  // drawing.
  input().mirrorAxis = kMirrorModeZ;
  auto* box = StartBox<CMirrorDialog>(kCmdMirror, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  // Z is not available as a mirror normal in a flat drawing, so the box falls back to X rather
  // than showing a disabled button as the choice.
  EXPECT_TRUE(window.IsDlgButtonChecked(kMirrorX));
  EXPECT_FALSE(window.IsDlgItemEnabled(kMirrorZ));
  EXPECT_FALSE(window.IsDlgItemEnabled(kMirrorText)) << "nothing selected is a text";

  window.CheckDlgButton(kMirrorCustomMirror, true);
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(input().mirrorAxis, kMirrorModeCustomMirror);

  // No button checked is the custom mirror too.
  CMirrorDialog unchecked;
  // This box has no window. -1 stands for no radio button checked, and calling the read function
  // directly makes it possible to hand in that state.
  unchecked.choice[0] = -1;
  // Set to X first, so the custom mirror found afterwards can only have come from this read.
  input().mirrorAxis = 0;
  int result = 1;
  ASSERT_TRUE(ReadTransformOptionBox(app(), doc, unchecked, kCmdMirror, result));
  EXPECT_EQ(result, 1);
  EXPECT_EQ(input().mirrorAxis, kMirrorModeCustomMirror);
}

TEST_F(EditDialogsATest, MirrorTextIsOfferedWhenATextIsSelected) {
  struct Case {
    EntityType type;
    bool selected;
    bool offered;
  };
  for (const Case c : {Case{kEntVector, true, false}, Case{kEntText3D, false, false}, Case{kEntText3D, true, true},
                       Case{kEntTextArc, true, true}}) {
    SCOPED_TRACE(std::to_string(c.type) + (c.selected ? " selected" : ""));
    // Entities from the previous case would otherwise still count. The drawing mode is set after
    // the reset, so the reset cannot undo it.
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    // An unselected line comes first, so the box has to look beyond the first entity to find the
    // text.
    AddEntity(kEntVector, false);
    AddEntity(c.type, c.selected);
    auto* box = StartBox<CMirrorDialog>(kCmdMirror, true);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(Window(box).IsDlgItemEnabled(kMirrorText), c.offered);
    EXPECT_TRUE(Window(box).IsDlgItemEnabled(kMirrorZ));
  }
}

// ---- Join Endpoints, Stretch and Selected Entities Only ------------------------------

TEST_F(EditDialogsATest, SelectedEntitiesOnlyIsOfferedWithASelectionOnly) {
  struct Case {
    std::uint16_t command;
    bool hiddenWithout;  // else shown and disabled
  };
  for (const Case c : {Case{kCmdJoin, true}, Case{kCmdStretch, true}, Case{kCmdPerpendicularTo, false},
                       Case{kCmdExtend, false}}) {
    for (const bool selected : {false, true}) {
      for (const bool strip : {true, false}) {
        SCOPED_TRACE(std::to_string(c.command) + (selected ? " selection" : " none") + (strip ? " strip" : " full"));
        doc.ResetDocument();
        doc.m_n2DDrawing = 0;
        AddEntity(kEntVector, selected);
        // Switched on beforehand, so that clearing it at the start without a selection is visible.
        input().applyToSelection = true;
        CCommandOptionDialog* box = Start(c.command, strip);
        ASSERT_NE(box, nullptr);
        platform::Dialog& window = Window(box);
        EXPECT_EQ(input().applyToSelection, selected) << "cleared at the start without a selection";
        // Without a selection Join gives false || false and is hidden, while Extend gives false ||
        // true and stays visible, though disabled.
        EXPECT_EQ(window.IsDlgItemShown(kSelectedOnly), selected || !c.hiddenWithout);
        EXPECT_EQ(window.IsDlgItemEnabled(kSelectedOnly), selected);
        EXPECT_EQ(window.IsDlgButtonChecked(kSelectedOnly), selected);
        // What the box holds counts only with a selection.
        if (!window.IsDlgItemShown(kSelectedOnly)) continue;
        // Checks the button even where it is disabled. Without a selection the read-back must
        // still leave the setting off, so a stale check mark cannot limit the command to an empty
        // selection.
        window.CheckDlgButton(kSelectedOnly, true);
        EXPECT_EQ(Read(), 1);
        EXPECT_EQ(input().applyToSelection, selected);
      }
    }
  }
}

TEST_F(EditDialogsATest, TheRangeBoxSwitchTakesEffectAtOnce) {
  for (const std::uint16_t command : {kCmdJoin, kCmdStretch}) {
    SCOPED_TRACE(command);
    doc.m_n2DDrawing = 0;
    options().joinStretchSwitch = 0;
    CCommandOptionDialog* box = Start(command, false);
    ASSERT_NE(box, nullptr);
    platform::Dialog& window = Window(box);
    EXPECT_TRUE(window.IsDlgItemEnabled(kRangeBox));
    // Unchecking gives 1 because the switch is inverted. The setting changes on the click
    // notification itself, before any Read.
    window.CheckDlgButton(kRangeBox, false);
    Notify(box, kRangeBox, 0);
    EXPECT_EQ(options().joinStretchSwitch, 1) << "flat range box without a read-back";
    window.CheckDlgButton(kRangeBox, true);
    Notify(box, kRangeBox, 0);
    EXPECT_EQ(options().joinStretchSwitch, 0);
  }
  doc.m_n2DDrawing = 1;
  CCommandOptionDialog* box = Start(kCmdJoin, true);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(Window(box).IsDlgItemEnabled(kRangeBox)) << "a flat drawing's range box is flat";
}

// ---- Surface Connect ----------------------------------------------------------------

TEST_F(EditDialogsATest, SurfaceConnectBreaksAreLimitedByTheEnteredLines) {
  struct Case {
    std::int32_t enteredPoints;
    std::int32_t limit;
  };
  // The limit is 198 divided by the gaps between the entered lines, one fewer than the points: 4
  // points give 198 / 3 = 66 and 10 give 198 / 9 = 22. With 0 or 1 point there is no gap to divide
  // by, and the full 198 applies.
  for (const Case c : {Case{0, 198}, Case{1, 198}, Case{2, 198}, Case{4, 66}, Case{10, 22}})
    EXPECT_EQ(CSurfaceConnectDialog::BreakLimit(c.enteredPoints), c.limit) << c.enteredPoints;

  doc.m_n2DDrawing = 0;
  // 80 is allowed while no points are entered (limit 198) but not with four (limit 66), so the
  // same value can be tried on both sides of the limit.
  options().connectSegments2 = 80;
  options().connectType = kCurvedConnection;
  auto* box = StartBox<CSurfaceConnectDialog>(kCmdSurfaceConnect, false);
  ASSERT_NE(box, nullptr);
  platform::Dialog& window = Window(box);
  EXPECT_EQ(window.GetDlgItemText(kBreaks), "80") << "no lines entered yet";
  EXPECT_EQ(window.GetCurSel(kConnectionType), kCurvedConnection);

  // The fourth point's read-back: 80 breaks are more than three gaps allow.
  testsupport::RecordingMessageBox messages;
  // The count grows while the box is open, so the limit that was valid at the start no longer
  // holds.
  doc.m_nEnteredPoints = 4;
  // The user did not type the 80, so it is lowered to 66 without a message and the read succeeds.
  // Field and setting both get the new value, and the keyboard goes to the field to point out the
  // change.
  EXPECT_EQ(Read(), 1);
  EXPECT_TRUE(messages.boxes.empty());
  EXPECT_EQ(options().connectSegments2, 66);
  EXPECT_EQ(window.GetDlgItemText(kBreaks), "66");
  EXPECT_EQ(window.FocusedDlgItem(), kBreaks);

  // A typed value over the limit is treated differently from the one above: it is refused with a
  // message, and the previous 66 returns instead of the entry being lowered.
  window.SetDlgItemText(kBreaks, "70");
  EXPECT_EQ(Read(), 0);
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 0 and 66");
  EXPECT_EQ(options().connectSegments2, 66) << "a refused read-back stores nothing";
  EXPECT_EQ(window.GetDlgItemText(kBreaks), "66");
  // After the refusal the same box must accept values again. The breaks field holds the restored
  // 66, so nothing stands in the way of the other two.
  window.SetCurSel(kConnectionType, 0);
  window.SetDlgItemText(kPlanes, "12");
  EXPECT_EQ(Read(), 1);
  EXPECT_EQ(options().connectType, 0);
  EXPECT_EQ(options().connectSegments1, 12);
  doc.m_nEnteredPoints = 0;
}

}  // namespace
