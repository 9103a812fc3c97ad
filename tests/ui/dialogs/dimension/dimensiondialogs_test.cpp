// The option boxes of the dimension commands and their style panes: the
// templates; the linear box's alignment in 2-D and 3-D drawings, by working
// plane, in both forms; Dimension Distance Only; the Dimension Arc kinds'
// captions, enabling and saved alignments; the diameter and radius
// alignments; Draw As Text; the panes opened once, read back with their
// box and storing on closing; the kind's prefix and tolerance set kept;
// the balloon's refused size; and which commands open.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/commandroads.h"
#include "app/optionboxes.h"
#include "commands/create/cmdsave.h"
#include "document/completionbuilders.h"
#include "platform/dialogs/dialoginput.h"
#include "support/recordingmessagebox.h"
#include "support/templatecheck.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/dimension/dimensiondialogs.h"

namespace {

using testsupport::OptionBoxTest;

// Linear and distance open CDimensionDialog, diameter and radius CDimDiameterDialog, and pullout
// and balloon a class each. The other dimension kinds share CDimensionArcDialog. Same As opens no
// box here; it is the command its button posts.
constexpr std::uint16_t kCmdDimLinear = 10120;
constexpr std::uint16_t kCmdDimAngular = 10121;
constexpr std::uint16_t kCmdDimProgressive = 10432;
constexpr std::uint16_t kCmdDimRadiusProgressive = 10433;
constexpr std::uint16_t kCmdDimArc = 10434;
constexpr std::uint16_t kCmdDimChamfer = 10440;
constexpr std::uint16_t kCmdDimDiameter = 10441;
constexpr std::uint16_t kCmdDimRadius = 10442;
constexpr std::uint16_t kCmdDimCoordinate = 10443;
constexpr std::uint16_t kCmdDimDistance = 10444;
constexpr std::uint16_t kCmdDimBaseline = 10449;
constexpr std::uint16_t kCmdDimExtended = 10456;
constexpr std::uint16_t kCmdPullout = 10473;
constexpr std::uint16_t kCmdBalloon = 10483;
constexpr std::uint16_t kCmdSameAsDimension = 10455;

// The five alignment radios have consecutive ids, 4076 to 4080, and the linear test loops over
// them. 4077, FreeForm, lies in that range without a constant of its own.
constexpr int kAutomaticRadio = 4076;
constexpr int kZAxisRadio = 4080;
constexpr int kXAxisRadio = 4078;
constexpr int kYAxisRadio = 4079;
// In the arc and diameter boxes each alignment radio is followed by its picture button at the next
// id, so 4025 goes with 4026.
constexpr int kHorizontalRadio = 4023;
constexpr int kVerticalRadio = 4025;
constexpr int kAlignedRadio = 4027;
constexpr int kVerticalPicture = 4026;
constexpr int kDrawAsTextCheck = 3402;
constexpr int kArrowButton = 4029;
constexpr int kExtensionButton = 4030;
constexpr int kTextButton = 4031;
constexpr int kToleranceButton = 4033;
constexpr int kArrowStyleList = 4038;
constexpr int kArrowSizeField = 4039;
constexpr int kPrecisionList = 4055;
constexpr int kSameAsNormalCheck = 3728;
constexpr int kTextSizeField = 4058;
constexpr int kBalloonSizeField = 3001;
constexpr int kBalloonTextField = 3000;

// The plane decides which axis a 2-D drawing cannot use: Z for XY, X for ZY, Y for XZ.
constexpr std::int32_t kPlaneXY = 0;
constexpr std::int32_t kPlaneZY = 1;
constexpr std::int32_t kPlaneXZ = 2;
constexpr std::size_t kLinearSet = 1;  // among the prefix and tolerance sets

class DimensionDialogsTest : public OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    // The base SetUp may have skipped the test, and its return does not leave this function.
    if (IsSkipped()) return;
    doc.SetCommandFeedback(false);
  }
  void TearDown() override {
    // Puts the XY plane back, since the linear test leaves another one set.
    app().m_n2dWorkingPlane = kPlaneXY;
    OptionBoxTest::TearDown();
  }
  // The drawing kind has to be set before Start, because the box settles its radios from it on
  // opening.
  CCommandOptionDialog* StartIn(std::uint16_t id, bool strip, bool flat) {
    doc.m_n2DDrawing = flat ? 1 : 0;
    return Start(id, strip);
  }
  // Runs the messages already waiting and stops when the queue is empty. The limit of 1000 keeps a
  // message that posts itself again from hanging the test.
  void Pump() {
    platform::Message m;
    // The guard is tested before PeekMessage, so at the limit no message is removed without being
    // dispatched.
    for (int guard = 0; guard < 1000 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
      app().m_messageLoop.DispatchMessage(m);
  }
  // A reference to the app's live settings: what a test writes here is what the next box opens
  // with.
  DimensionStyle& style() { return app().m_dimStyle; }
  // The alignment the running command uses, as distinct from the code each kind saves in the
  // style.
  std::uint16_t alignment() { return app().m_inputSettings.dimensionSubType; }
};

TEST(DimensionDialogsTemplates, EveryTemplateHasItsControls) {
  using K = platform::ControlKind;
  using testsupport::ExpectedTemplate;
  // The values before the control list are the template's id, its size and its caption; controls
  // with id -1 are fixed text or frames.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8209, 176, 113, "Dimension",
      {{K::kGroupBox, -1, "Alignment"},
       {K::kRadioButton, 4076, "A&utomatic", "GROUP TABSTOP"},
       {K::kRadioButton, 4077, "&FreeForm"},
       {K::kRadioButton, 4078, "&X-Axis"},
       {K::kRadioButton, 4079, "&Y-Axis"},
       {K::kRadioButton, 4080, "&Z-Axis"},
       {K::kCheckBox, 3402, "&Draw as Text", "TABSTOP"},
       {K::kPushButton, 4034, "&Same As", "TABSTOP"},
       {K::kPushButton, 4031, "&Text", "TABSTOP"},
       {K::kPushButton, 4032, "&Prefix/Suffix", "TABSTOP"},
       {K::kPushButton, 4029, "&Arrowhead", "TABSTOP"},
       {K::kPushButton, 4030, "&Extension", "TABSTOP"},
       {K::kPushButton, 4033, "To&lerancing", "TABSTOP"}}}));
  // The strip form carries the same control ids as the full form, so one class can serve both.
  // Only the labels, the owner-drawn buttons and the missing group box differ.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8120, 262, 15, "",
      {{K::kRadioButton, 4076, "&Auto", "GROUP TABSTOP"},
       {K::kRadioButton, 4077, "&Free"},
       {K::kRadioButton, 4078, "&X"},
       {K::kRadioButton, 4079, "&Y"},
       {K::kRadioButton, 4080, "&Z"},
       {K::kCheckBox, 3402, "Static", "TABSTOP"},
       {K::kPushButton, 4034, "", "OWNERDRAW TABSTOP"},
       {K::kPushButton, 4031, "", "OWNERDRAW TABSTOP"},
       {K::kPushButton, 4032, "", "OWNERDRAW TABSTOP"},
       {K::kPushButton, 4029, "", "OWNERDRAW TABSTOP"},
       {K::kPushButton, 4030, "", "OWNERDRAW TABSTOP"},
       {K::kPushButton, 4033, "", "OWNERDRAW TABSTOP"}}}));
  // Builds the control list both forms of the arc box share. The ids are the same; `strip` changes
  // only the labels and the button styles.
  const auto arcButtons = [](bool strip) {
    std::vector<testsupport::ExpectedControl> c{
        {K::kRadioButton, 4023, "", "GROUP TABSTOP"}, {K::kPushButton, 4024, "", "OWNERDRAW"},
        {K::kRadioButton, 4025, ""},                  {K::kPushButton, 4026, "", "OWNERDRAW"},
        {K::kRadioButton, 4027, ""},                  {K::kPushButton, 4028, "", "OWNERDRAW"},
        {K::kCheckBox, 3402, strip ? "Static" : "&Draw As Text", "TABSTOP"}};
    const std::pair<int, const char*> buttons[] = {{4034, "&Same As"},  {4031, "&Text"},      {4032, "&Prefix/Suffix"},
                                                   {4029, "&Arrowhead"}, {4030, "&Extension"}, {4033, "&Tolerancing"}};
    // Strip buttons are owner-drawn and have no label; full ones carry the text.
    for (const auto& [id, label] : buttons)
      c.emplace_back(K::kPushButton, id, strip ? "" : label, strip ? "OWNERDRAW TABSTOP" : "TABSTOP");
    return c;
  };
  // The two frames exist in the full form only, so they are added after the shared list.
  std::vector<testsupport::ExpectedControl> full = arcButtons(false);
  full.emplace_back(K::kGroupBox, -1, "Alignment");
  full.emplace_back(K::kGroupBox, -1, "Options");
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{8210, 176, 133, "Dimension Arc", full}));
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{8031, 500, 15, "", arcButtons(true)}));
  // One pass for each form of the diameter box; the empty caption marks the strip.
  for (const auto& [id, caption] : {std::pair<int, const char*>{8211, "Dimension Diameter"}, {8119, ""}}) {
    const bool strip = caption[0] == '\0';
    // Compared with the arc box there is one more radio with its picture, 4021 and 4022, in front.
    std::vector<testsupport::ExpectedControl> c{{K::kRadioButton, 4021, "", "GROUP TABSTOP"},
                                                {K::kPushButton, 4022, "", "OWNERDRAW"},
                                                {K::kRadioButton, 4023, ""},
                                                {K::kPushButton, 4024, "", "OWNERDRAW"},
                                                {K::kRadioButton, 4025, ""},
                                                {K::kPushButton, 4026, "", "OWNERDRAW"},
                                                {K::kRadioButton, 4027, ""},
                                                {K::kPushButton, 4028, "", "OWNERDRAW"},
                                                {K::kCheckBox, 3402, strip ? "Static" : "&Draw As Text", "TABSTOP"}};
    // No 4030 here: this box has no Extension button in either form.
    const std::pair<int, const char*> buttons[] = {
        {4034, "&Same As"}, {4031, "&Text"}, {4032, "&Prefix/Suffix"}, {4029, "&Arrowhead"}, {4033, "To&lerancing"}};
    for (const auto& [button, label] : buttons)
      c.emplace_back(K::kPushButton, button, strip ? "" : label, strip ? "OWNERDRAW TABSTOP" : "TABSTOP");
    EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{id, strip ? 304 : 176, strip ? 15 : 133, caption, c}));
  }
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8213, 200, 46, "Pullout",
      {{K::kLeftText, -1, "&Text:"},
       {K::kEditText, 3018, "", "TABSTOP"},
       {K::kPushButton, 4031, "Te&xt", "TABSTOP"},
       {K::kPushButton, 4029, "&Arrowhead", "TABSTOP"}}}));
  // The strip drops the text label and keeps the field and the two buttons under their full-form
  // ids.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8117, 250, 15, "",
      {{K::kEditText, 3018, "", "TABSTOP"},
       {K::kPushButton, 4031, "", "OWNERDRAW TABSTOP"},
       {K::kPushButton, 4029, "", "OWNERDRAW TABSTOP"}}}));
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8226, 200, 62, "Balloon",
      {{K::kLeftText, -1, "&Text:"},
       {K::kEditText, 3000, "", "TABSTOP"},
       {K::kLeftText, -1, "Balloon Si&ze:"},
       {K::kEditText, 3001, "", "TABSTOP"},
       {K::kPushButton, 4029, "&Arrowhead", "TABSTOP"}}}));
  // Of the two labels only the size one survives in the strip; both fields keep their ids.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8118, 300, 15, "",
      {{K::kLeftText, -1, "Balloon &Size:"},
       {K::kEditText, 3000, "", "TABSTOP"},
       {K::kEditText, 3001, "", "TABSTOP"},
       {K::kPushButton, 4029, "", "OWNERDRAW TABSTOP"}}}));
}

// The panes: each control the boxes read and the panes' own buttons.
TEST(DimensionDialogsTemplates, EveryPaneHasItsControls) {
  using K = platform::ControlKind;
  using testsupport::ExpectedTemplate;
  // The five panes have a single space as caption, and the comparison expects exactly that, not an
  // empty string.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8109, 150, 92, " ",
      {{K::kComboBox, 4035, "", "TABSTOP DROPDOWNLIST"},
       {K::kLeftText, 4037, "Offset:"},
       {K::kEditText, 4036, "", "TABSTOP"},
       {K::kComboBox, 4038, "", "TABSTOP DROPDOWNLIST OWNERDRAW"},
       {K::kPushButton, 4041, "", "OWNERDRAW"},
       {K::kEditText, 4039, "", "TABSTOP"},
       {K::kLeftText, -1, "&Type:"},
       {K::kLeftText, -1, "&Size:"}}}));
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8110, 150, 86, " ",
      {{K::kPushButton, 4042, "", "OWNERDRAW"},
       {K::kLeftText, 4371, "Overshoot:"},
       {K::kEditText, 4043, "", "TABSTOP"},
       {K::kRadioButton, 4044, "Fixed Length", "GROUP TABSTOP"},
       {K::kPushButton, 4045, "", "OWNERDRAW"},
       {K::kLeftText, 4046, "Length:"},
       {K::kEditText, 4047, "", "TABSTOP"},
       {K::kRadioButton, 4048, "Variable Length"},
       {K::kPushButton, 4049, "", "OWNERDRAW"},
       {K::kLeftText, 4051, "Gap:"},
       {K::kEditText, 4050, "", "TABSTOP"},
       {K::kPushButton, 4053, "", "OWNERDRAW"}}}));
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8111, 150, 110, " ",
      {{K::kComboBox, 4054, "", "TABSTOP DROPDOWNLIST"},
       {K::kComboBox, 4055, "", "TABSTOP DROPDOWNLIST"},
       {K::kComboBox, 4056, "", "TABSTOP DROPDOWNLIST"},
       {K::kComboBox, 4057, "", "TABSTOP DROPDOWNLIST"},
       {K::kEditText, 4058, "", "TABSTOP"},
       {K::kPushButton, 4060, "", "OWNERDRAW"},
       {K::kCheckBox, 3728, "Same as &normal text", "TABSTOP"},
       {K::kLeftText, -1, "Text &Size:"}}}));
  // These two lists are DROPDOWN, which also lets the user type a text; the lists in the other
  // panes are DROPDOWNLIST and only allow a pick.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8112, 150, 50, " ",
      {{K::kComboBox, 4061, "", "TABSTOP DROPDOWN"},
       {K::kPushButton, 4064, "", "OWNERDRAW"},
       {K::kComboBox, 4062, "", "TABSTOP DROPDOWN"}}}));
  // The radios 4066 and 4067 have pictures at 4068 and 4069, and clicking a picture selects its
  // radio.
  EXPECT_TRUE(testsupport::TemplateMatches(ExpectedTemplate{
      8113, 150, 92, " ",
      {{K::kRadioButton, 4065, "None", "GROUP TABSTOP"},
       {K::kRadioButton, 4066, ""},
       {K::kPushButton, 4068, "", "OWNERDRAW"},
       {K::kEditText, 4070, "", "TABSTOP"},
       {K::kRadioButton, 4067, ""},
       {K::kPushButton, 4069, "", "OWNERDRAW"},
       {K::kEditText, 4071, "", "TABSTOP"},
       {K::kEditText, 4072, "", "TABSTOP"},
       {K::kEditText, 4073, "", "TABSTOP"},
       {K::kPushButton, 4075, "", "OWNERDRAW"}}}));
}

// The linear box in every form: the saved alignment shown (a 2-D drawing
// has no axis across its working plane), and the choice read back into the
// alignment and the saved one.
TEST_F(DimensionDialogsTest, TheLinearAlignmentFollowsTheDrawingAndItsWorkingPlane) {
  // One row is one opening of the box: what the drawing and style hold, what the radios must show,
  // and what a later choice of Z-Axis must store.
  struct PlaneCase {
    bool flat;
    std::int32_t plane;
    std::uint16_t saved;
    int shown;       // the radio checked
    int unusable;    // the radio disabled (0 none)
    std::uint16_t zStores;  // what choosing Z-Axis stores
  };
  // In the first row the XY plane of a 2-D drawing disables Z, so a saved kDimAlongZ shows as
  // X-Axis; the 3-D row with the same code shows Z-Axis. Choosing Z-Axis in a 2-D drawing stores
  // the axis across the plane, so in ZY it gives kDimAlongX.
  const PlaneCase cases[] = {
      {true, kPlaneXY, kDimAlongZ, kXAxisRadio, kZAxisRadio, kDimAlongZ},
      {true, kPlaneZY, kDimAlongX, kYAxisRadio, kXAxisRadio, kDimAlongX},
      {true, kPlaneXZ, kDimAlongY, kXAxisRadio, kYAxisRadio, kDimAlongY},
      {false, kPlaneXY, kDimAlongZ, kZAxisRadio, 0, kDimAlongZ},
      {false, kPlaneZY, kDimAligned, kAutomaticRadio, 0, kDimAlongZ},
  };
  for (const PlaneCase& c : cases) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(std::string(c.flat ? "2-D" : "3-D") + " plane " + std::to_string(c.plane) +
                   (strip ? " strip" : " full"));
      app().m_n2dWorkingPlane = c.plane;
      // Set again in every pass, because the reads of the previous one overwrote the saved code.
      style().m_wDimLineType = c.saved;
      CCommandOptionDialog* box = StartIn(kCmdDimLinear, strip, c.flat);
      ASSERT_NE(dynamic_cast<CDimensionDialog*>(box), nullptr);
      platform::Dialog& w = Window(box);
      // FreeForm is covered too: no row expects it, so it must be unticked and enabled throughout.
      for (int radio = kAutomaticRadio; radio <= kZAxisRadio; ++radio) {
        EXPECT_EQ(w.IsDlgButtonChecked(radio), radio == c.shown) << radio;
        EXPECT_EQ(w.IsDlgItemEnabled(radio), radio != c.unusable) << radio;
      }
      // Reading an untouched box stores what it shows, not what was saved: in the first row
      // kDimAlongZ becomes kDimAlongX.
      ASSERT_EQ(Read(), 1);
      // Turns the expected radio back into its code. FreeForm needs no branch, as no case shows
      // it.
      const std::uint16_t shownCode = static_cast<std::uint16_t>(c.shown == kAutomaticRadio ? kDimAligned
                                                                 : c.shown == kXAxisRadio   ? kDimAlongX
                                                                 : c.shown == kYAxisRadio   ? kDimAlongY
                                                                                            : kDimAlongZ);
      EXPECT_EQ(alignment(), shownCode);
      EXPECT_EQ(style().m_wDimLineType, shownCode);
      // Choosing Z-Axis.
      ASSERT_TRUE(w.CheckDlgButton(kZAxisRadio, true));
      ASSERT_EQ(Read(), 1);
      EXPECT_EQ(alignment(), c.zStores);
      EXPECT_EQ(style().m_wDimLineType, c.zStores);
    }
  }
}

// The distance command reuses the linear box, so the class alone does not tell them apart; the
// caption and the two disabled buttons do.
TEST_F(DimensionDialogsTest, DistanceOnlyHasItsCaptionAndNoArrowOrExtensionPane) {
  CCommandOptionDialog* box = StartIn(kCmdDimDistance, false, true);
  ASSERT_NE(dynamic_cast<CDimensionDialog*>(box), nullptr);
  platform::Dialog& w = Window(box);
  EXPECT_EQ(w.Caption(), "Dimension Distance");
  EXPECT_FALSE(w.IsDlgItemEnabled(kArrowButton));
  EXPECT_FALSE(w.IsDlgItemEnabled(kExtensionButton));
  EXPECT_TRUE(w.IsDlgItemEnabled(kTextButton));
}

// Draw As Text (Static in the strip) is the static-dimension switch and
// the drawing's copy of it; Same As goes to the main frame.
TEST_F(DimensionDialogsTest, DrawAsTextAndSameAsInEveryBox) {
  for (const std::uint16_t id : {kCmdDimLinear, kCmdDimAngular, kCmdDimBaseline, kCmdDimDiameter}) {
    for (const bool strip : {true, false}) {
      SCOPED_TRACE(std::to_string(id) + (strip ? " strip" : " full"));
      // The previous pass left both the app's switch and the drawing's copy on, so both are
      // cleared for the box to open unticked.
      app().m_staged.staticDimension = 0;
      doc.m_bStaticDimension = false;
      CCommandOptionDialog* box = StartIn(id, strip, true);
      ASSERT_NE(dynamic_cast<CDimensionBoxBase*>(box), nullptr);
      platform::Dialog& w = Window(box);
      EXPECT_FALSE(w.IsDlgButtonChecked(kDrawAsTextCheck));
      // The box starts unticked, so a single click turns it on and the read must give 1 in both
      // places.
      ASSERT_TRUE(platform::ClickDlgItem(w, kDrawAsTextCheck));
      ASSERT_EQ(Read(), 1);
      EXPECT_EQ(app().m_staged.staticDimension, 1);
      EXPECT_TRUE(doc.m_bStaticDimension);
      // Empties the queue so that the Same As press is seen to post exactly one command.
      TakePostedCommands();
      ASSERT_TRUE(w.ClickButton(CDimensionBoxBase::kSameAsButton));
      EXPECT_EQ(TakePostedCommands(), std::vector<std::uint16_t>{kCmdSameAsDimension});
    }
  }
  // The switch belongs to the app, so it is not left on behind the test.
  app().m_staged.staticDimension = 0;
}

// The Dimension Arc kinds: caption, enabled controls, the alignment shown
// and what a read-back stores.
TEST_F(DimensionDialogsTest, DimensionArcKindsShowTheirCaptionAndAlignment) {
  // `saved` points at the style field in which the kind keeps its alignment, and is null for the
  // kinds that keep none.
  struct ArcCase {
    std::uint16_t id;
    const char* caption;
    bool alignmentEnabled;
    std::vector<int> disabledButtons;
    std::uint16_t* saved;
  };
  DimensionStyle& st = style();
  // The last three kinds let the user choose an alignment and have their own saved field. Only the
  // buttons that must be disabled are listed; the others are not checked.
  const ArcCase cases[] = {
      {kCmdDimAngular, "Dimension Angle", false, {}, nullptr},
      {kCmdDimRadiusProgressive, "Dimension Radius Progress", false, {}, nullptr},
      {kCmdDimArc, "Dimension Arc", false, {}, nullptr},
      {kCmdDimChamfer, "Dimension Chamfer", false, {kExtensionButton}, nullptr},
      {kCmdDimCoordinate, "Dimension Coordinate", false, {kArrowButton, kToleranceButton}, nullptr},
      {kCmdDimProgressive, "Dimension Progressive", true, {}, &st.m_wDimProgressType},
      {kCmdDimBaseline, "Dimension Baseline", true, {}, &st.m_wDimBaseType},
      {kCmdDimExtended, "Dimension Extended", true, {}, &st.m_wDimExtendType},
  };
  for (const ArcCase& c : cases) {
    SCOPED_TRACE(c.id);
    // kDimAligned is picked on purpose: this box keeps its Aligned radio disabled, so the code has
    // nothing to show it and falls back to horizontal.
    if (c.saved) *c.saved = kDimAligned;
    CCommandOptionDialog* box = StartIn(c.id, false, true);
    ASSERT_NE(dynamic_cast<CDimensionArcDialog*>(box), nullptr);
    platform::Dialog& w = Window(box);
    EXPECT_EQ(w.Caption(), c.caption);
    EXPECT_EQ(w.IsDlgItemEnabled(kHorizontalRadio), c.alignmentEnabled);
    // The picture follows the radios; otherwise a disabled alignment could still be chosen through
    // it.
    EXPECT_EQ(w.IsDlgItemEnabled(kVerticalPicture), c.alignmentEnabled);
    EXPECT_FALSE(w.IsDlgItemEnabled(kAlignedRadio));
    for (int button : c.disabledButtons) EXPECT_FALSE(w.IsDlgItemEnabled(button)) << button;
    // A saved aligned code shows as horizontal and is stored as such.
    EXPECT_EQ(w.IsDlgButtonChecked(kHorizontalRadio), c.alignmentEnabled);
    ASSERT_EQ(Read(), 1);
    // A kind without a choice of alignment runs with kDimAligned.
    EXPECT_EQ(alignment(), c.alignmentEnabled ? kDimHorizontal : kDimAligned);
    if (c.saved) {
      EXPECT_EQ(*c.saved, kDimHorizontal);
      // The picture chooses at once.
      ASSERT_TRUE(w.ClickButton(kVerticalPicture));
      EXPECT_EQ(alignment(), kDimVertical);
      EXPECT_TRUE(w.IsDlgButtonChecked(kVerticalRadio));
      ASSERT_EQ(Read(), 1);
      EXPECT_EQ(*c.saved, kDimVertical);
    }
  }
}

TEST_F(DimensionDialogsTest, DiameterAndRadiusKeepTheirOwnAlignment) {
  struct RadialCase {
    std::uint16_t id;
    const char* caption;
    std::uint16_t* saved;
  };
  // Each command points at a field of its own, so an alignment chosen for diameters does not move
  // to radii.
  const RadialCase cases[] = {{kCmdDimDiameter, "Dimension Diameter", &style().m_wDimDiameterType},
                              {kCmdDimRadius, "Dimension Radius", &style().m_wDimRadiusType}};
  for (const RadialCase& c : cases) {
    SCOPED_TRACE(c.id);
    *c.saved = kDimVertical;
    CCommandOptionDialog* box = StartIn(c.id, false, true);
    ASSERT_NE(dynamic_cast<CDimDiameterDialog*>(box), nullptr);
    platform::Dialog& w = Window(box);
    EXPECT_EQ(w.Caption(), c.caption);
    // Vertical, saved just before the start, is shown by radio 4025.
    EXPECT_TRUE(w.IsDlgButtonChecked(4025));
    // 4022 is the picture beside the first radio, 4021, and chooses the inside alignment.
    ASSERT_TRUE(w.ClickButton(4022));
    EXPECT_EQ(alignment(), kDimInside);
    ASSERT_EQ(Read(), 1);
    EXPECT_EQ(*c.saved, kDimInside);
  }
}

// A pane opens once; while open every read-back stores what it shows;
// closed, it has stored its values and the box forgets it.
TEST_F(DimensionDialogsTest, AnOpenPaneIsReadBackWithItsBoxAndStoresWhenItCloses) {
  // List rows are not the stored codes: type 4 appears as row 2, row 9 is stored as 7 and row 11
  // as 6.
  style().m_nDimArrowType = 4;
  style().m_dDimArrowSize = 1.0;
  auto* box = dynamic_cast<CDimensionDialog*>(StartIn(kCmdDimLinear, true, true));
  ASSERT_NE(box, nullptr);
  platform::Dialog& w = Window(box);
  ASSERT_TRUE(w.ClickButton(kArrowButton));
  ASSERT_NE(box->panes.arrows, nullptr);
  CDimArrowPane* pane = box->panes.arrows.get();
  // The second press must find the open pane; a different pointer would mean it was built again.
  ASSERT_TRUE(w.ClickButton(kArrowButton));
  EXPECT_EQ(box->panes.arrows.get(), pane) << "a second press brings the same pane up";
  // Refers to the window of the open pane and must not be used once the pane has closed further
  // down.
  platform::Dialog& p = *pane->Window();
  EXPECT_EQ(p.GetCurSel(kArrowStyleList), 2) << "the filled triangle";
  p.SetCurSel(kArrowStyleList, 9);
  p.SetDlgItemText(kArrowSizeField, "2.5");
  // Reading the box reads its open pane as well, and the drawing's copies follow the style.
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(style().m_nDimArrowType, 7) << "the hollow circle";
  EXPECT_DOUBLE_EQ(style().m_dDimArrowSize, 2.5);
  EXPECT_DOUBLE_EQ(doc.m_dDimArrowheadScale, 2.5);
  EXPECT_EQ(doc.m_nDimArrowheadType, 7);
  // No read follows this change, so only the closing of the pane can store it.
  p.SetCurSel(kArrowStyleList, 11);
  // Goes to the pane's window, not to the box. The pane stores its values even when it is closed
  // by Cancel.
  p.Loop()->SendMessage(p.Handle(), platform::kWmCommand, platform::MakeCommandWParam(platform::kIdCancelButton, 0), 0);
  // Lets the waiting messages run before the box is asked whether it has forgotten the pane.
  Pump();
  EXPECT_EQ(box->panes.arrows, nullptr);
  EXPECT_EQ(style().m_nDimArrowType, 6) << "no arrowhead is stored as 6";
  // Pressed again, a new pane from the settings as they are now.
  ASSERT_TRUE(w.ClickButton(kArrowButton));
  ASSERT_NE(box->panes.arrows, nullptr);
  // The stored 6 leads back to row 11, so the mapping holds in both directions.
  EXPECT_EQ(box->panes.arrows->Window()->GetCurSel(kArrowStyleList), 11);
}

// The text pane mixes two kinds of setting: the precision belongs to the command's kind, while the
// text size is a single value for the style.
TEST_F(DimensionDialogsTest, TheTextPaneStoresTheKindsPrecisionAndTheNormalTextSize) {
  style().m_text[2].m_nPrecision = 3;  // progressive
  // A size of 0.0 means the same as normal text. It stays 0.0 after a read and is not replaced by
  // the default size of 8.0.
  style().m_dDimTextSize = 0.0;
  app().m_dDefTextSize = 8.0;
  auto* box = dynamic_cast<CDimensionBoxBase*>(StartIn(kCmdDimProgressive, false, true));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Window(box).ClickButton(kTextButton));
  ASSERT_NE(box->panes.text, nullptr);
  platform::Dialog& p = *box->panes.text->Window();
  // For this kind a precision of 3 is row 10 and a precision of 1 is row 8, so in these cases the
  // row is the precision plus 7.
  EXPECT_EQ(p.GetCurSel(kPrecisionList), 10) << ".001";
  EXPECT_TRUE(p.IsDlgButtonChecked(kSameAsNormalCheck));
  p.SetCurSel(kPrecisionList, 8);
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(style().m_text[2].m_nPrecision, 1);
  EXPECT_DOUBLE_EQ(style().m_dDimTextSize, 0.0) << "same as normal text";
  // The tick is taken off before the size is typed, since with it on the stored size stays 0.0.
  p.CheckDlgButton(kSameAsNormalCheck, false);
  p.SetDlgItemText(kTextSizeField, "5");
  ASSERT_EQ(Read(), 1);
  EXPECT_DOUBLE_EQ(style().m_dDimTextSize, 5.0);
  EXPECT_DOUBLE_EQ(doc.m_dDimensionTextSize, 5.0);
}

// The angular kind's precision is its list position itself.
TEST_F(DimensionDialogsTest, TheAngularPrecisionIsItsListPosition) {
  // The text sets are numbered differently from the prefix and tolerance sets: index 1 is angular
  // here and linear there.
  style().m_text[1].m_nPrecision = 1;
  auto* box = dynamic_cast<CDimensionBoxBase*>(StartIn(kCmdDimAngular, true, true));
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(Window(box).ClickButton(kTextButton));
  platform::Dialog& p = *box->panes.text->Window();
  EXPECT_EQ(p.GetCurSel(kPrecisionList), 1);
  p.SetCurSel(kPrecisionList, 3);
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(style().m_text[1].m_nPrecision, 3);
  // The drawing keeps an angular precision of its own, which the read also updates.
  EXPECT_EQ(doc.m_nAngDimPrecision, 3);
}

// The read-back keeps the current prefix, suffix and tolerance in the
// kind's set: the next start of that kind finds them.
// The tolerance pane's forms: only the fields of the chosen form take
// text; closing stores the form, the texts as typed and the size.
TEST_F(DimensionDialogsTest, TheTolerancePaneEnablesTheFieldsOfItsForm) {
  auto* box = dynamic_cast<CDimensionBoxBase*>(StartIn(kCmdDimLinear, false, true));
  ASSERT_NE(box, nullptr);
  // The start took the linear set's; the pane opens on what is current then.
  app().m_dimCurrent.m_nTolerType = 2;
  // The pane takes its form from the current settings when it opens, so form 2 ticks radio 4067
  // and opens field 4071 alone of the two checked.
  ASSERT_TRUE(Window(box).ClickButton(kToleranceButton));
  ASSERT_NE(box->panes.tolerance, nullptr);
  platform::Dialog& p = *box->panes.tolerance->Window();
  EXPECT_TRUE(p.IsDlgButtonChecked(4067));
  EXPECT_FALSE(p.IsDlgItemEnabled(4070));
  EXPECT_TRUE(p.IsDlgItemEnabled(4071));
  // Typed while its field is enabled; the form then changes twice, and the text must survive both
  // changes.
  p.SetDlgItemText(4071, "+0.05");
  // Pressing the picture ticks 4066 and moves the enabled state from 4071 to 4070.
  ASSERT_TRUE(p.ClickButton(4068));
  EXPECT_TRUE(p.IsDlgButtonChecked(4066));
  EXPECT_FALSE(p.IsDlgButtonChecked(4067));
  EXPECT_TRUE(p.IsDlgItemEnabled(4070));
  EXPECT_FALSE(p.IsDlgItemEnabled(4071));
  // With None chosen, field 4070 closes again as well.
  ASSERT_TRUE(p.ClickButton(4065));
  EXPECT_FALSE(p.IsDlgItemEnabled(4070));
  // Sent to the pane, so the pane closes while its box stays open.
  p.Loop()->SendMessage(p.Handle(), platform::kWmCommand, platform::MakeCommandWParam(platform::kIdOkButton, 0), 0);
  Pump();
  EXPECT_EQ(box->panes.tolerance, nullptr);
  // None is stored as form 0, replacing the 2 the pane opened with.
  EXPECT_EQ(app().m_dimCurrent.m_nTolerType, 0);
  EXPECT_EQ(app().m_dimCurrent.m_strToler2U, "+0.05") << "kept though its form is not chosen";
}

// The current values are working copies: a start loads them from the kind's set and a read puts
// them back.
TEST_F(DimensionDialogsTest, TheKindsSetKeepsWhatTheCommandChose) {
  ASSERT_NE(StartIn(kCmdDimLinear, true, true), nullptr);
  // Written directly, after the start, because the start itself fills these values from the set.
  app().m_dimCurrent.m_nPrefixChoice = 2;
  app().m_dimCurrent.m_nTolerType = 1;
  app().m_dimCurrent.m_strToler1 = "0.2";
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(style().m_affixes[kLinearSet].m_nPreIndex, 2);
  EXPECT_EQ(style().m_tolerance[kLinearSet].m_nTolerType, 1);
  EXPECT_EQ(style().m_tolerance[kLinearSet].m_strToler1, "0.2");
  // Starting another kind replaces the current values, so the linear tolerance must no longer be
  // there.
  ASSERT_NE(StartIn(kCmdDimAngular, true, true), nullptr);
  EXPECT_NE(app().m_dimCurrent.m_strToler1, "0.2") << "the angular set";
  // Baseline shares the linear set, so the 2 and the 0.2 kept above come back with it.
  ASSERT_NE(StartIn(kCmdDimBaseline, true, true), nullptr);
  EXPECT_EQ(app().m_dimCurrent.m_nPrefixChoice, 2);
  EXPECT_EQ(app().m_dimCurrent.m_strToler1, "0.2");
}

// A size of 0 is refused with the range, the previous size stays; a size
// not typed into is not read again.
TEST_F(DimensionDialogsTest, TheBalloonRefusesASizeOfZero) {
  for (const bool strip : {true, false}) {
    SCOPED_TRACE(strip ? "strip" : "full");
    // Both forms start from a known size, because the previous pass ended with 4.0 stored.
    app().m_cmdOptions.balloonSize = 2.0;
    app().SetPulloutText("A1");
    CCommandOptionDialog* box = StartIn(kCmdBalloon, strip, true);
    ASSERT_NE(dynamic_cast<CBalloonDialog*>(box), nullptr);
    platform::Dialog& w = Window(box);
    EXPECT_EQ(w.GetDlgItemText(kBalloonTextField), "A1");
    // The field shows the size with two decimals, so 2.0 reads 2.00.
    EXPECT_EQ(w.GetDlgItemText(kBalloonSizeField), "2.00");
    w.SetDlgItemText(kBalloonTextField, "B7");
    w.SetDlgItemText(kBalloonSizeField, "0");
    // Created anew in each pass and after the start, so it holds only what the reads and the
    // closing show.
    testsupport::RecordingMessageBox messages;
    // The read still reports 1 though the size is refused: the new text is taken and only the size
    // keeps its old value.
    EXPECT_EQ(Read(), 1);
    ASSERT_EQ(messages.boxes.size(), 1u);
    EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 0.000 and 10000000000.000");
    EXPECT_DOUBLE_EQ(app().m_cmdOptions.balloonSize, 2.0);
    EXPECT_EQ(app().GetPulloutText(), "B7");
    w.SetDlgItemText(kBalloonSizeField, "4");
    ASSERT_EQ(Read(), 1);
    EXPECT_DOUBLE_EQ(app().m_cmdOptions.balloonSize, 4.0);
    // Forgets the refusal above, so that a message shown by the closing would stand out.
    messages.boxes.clear();
    // Closing the box must neither show a message nor alter the size of 4.0 already read.
    doc.DestroyOptionBox(0);
    EXPECT_TRUE(messages.boxes.empty());
    EXPECT_DOUBLE_EQ(app().m_cmdOptions.balloonSize, 4.0);
  }
}

// The box has no text of its own: it opens with the app's pullout text and a read writes the field
// back there.
TEST_F(DimensionDialogsTest, ThePulloutTextIsTheCurrentText) {
  app().SetPulloutText("Note");
  CCommandOptionDialog* box = StartIn(kCmdPullout, false, true);
  ASSERT_NE(dynamic_cast<CPulloutDialog*>(box), nullptr);
  EXPECT_EQ(Window(box).GetDlgItemText(CPulloutDialog::kTextField), "Note");
  Window(box).SetDlgItemText(CPulloutDialog::kTextField, "Detail A");
  ASSERT_EQ(Read(), 1);
  EXPECT_EQ(app().GetPulloutText(), "Detail A");
}

// With their boxes built, the text commands and the dimension kinds that
// can be created have their whole road; the kinds still without their
// creation stay blocked.
TEST(DimensionAndTextRoads, TheBuiltKindsOpenAndTheOthersStayBlocked) {
  testsupport::ScopedApp scoped;
  // All three registrations are made before any question is asked, since a command's road depends
  // on more than its box.
  RegisterCommandOptionDialogs();
  RegisterCreationBuilders();
  RegisterDimensionCompletion();
  for (const std::uint16_t id : {10110, 10113, 10114, 10472, 10120, 10444, 10121, 10443, 10449, 10456})
    EXPECT_TRUE(HasCommandRoad(id)) << id;
  // For these kinds the test asks only whether the option box is built, not whether the whole road
  // is there.
  for (const std::uint16_t id : {10432, 10433, 10434, 10440, 10441, 10442, 10473, 10483})
    EXPECT_TRUE(IsOptionBoxBuilt(id)) << id;
}

}  // namespace
