// The Info box and style buttons: which button the selection enables, the
// panel Expand opens, and what the handlers ask of the bar and dialogs.

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/infocmds.h"

namespace {

using doctest::AddLine;

// Also the default of group and solid in Ent. Two entities that both carry 0 do not count as
// sharing a group or solid: two plain lines give the mode kMultiple.
constexpr std::int16_t kNoId = 0;
// The host is told the layer plus one, so an entity on layer 7 shows up in the recorded calls as
// "layer 8".
constexpr std::uint8_t kLayerOfFirst = 7;

// One entity of the fixture drawing: a line whose record then takes the
// type and ids given.
struct Ent {
  // The tables fill these fields by position, so their order matters: Ent{kEntVector, true, kNoId,
  // 3} is a selected line of solid 3 in no group.
  unsigned type = kEntVector;
  bool selected = true;
  std::int16_t group = kNoId;
  std::int16_t solid = kNoId;
  std::uint16_t rows = 0;  // a grid header's row count
};

// Each entity starts as a real line, so its record is complete before the type is overwritten. In
// an empty document entity i of the list gets index i, which the tests rely on. A failed ASSERT
// here leaves only this helper, and the calling test runs on.
void AddEntities(CHALVDoc& doc, const std::vector<Ent>& entities) {
  for (const Ent& e : entities) {
    ASSERT_EQ(AddLine(doc, 0, 0, 10, 0), 1);
    const std::int32_t i = doc.GetEntityCount() - 1;
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    r.entityType = static_cast<std::uint8_t>(e.type);
    r.group = e.group;
    r.solid = e.solid;
    if (e.type == kEntGridHeader) r.pointCount = e.rows;
    // A selection is kept in two places, the mark bit in the record and the membership in the
    // selection list. Both are set here, as Select does for an entity already in the drawing.
    if (e.selected) r.mark |= kMarkSelected;
    doc.PutEntityRecord(i, r);
    if (e.selected) doc.SetSelectionListMember(i, 1);
  }
}

void Select(CHALVDoc& doc, std::int32_t i) {
  // The flag is ORed in, so other flags of the entity stay as they are.
  doc.OrEntityFlags(i, kMarkSelected);
  doc.SetSelectionListMember(i, 1);
}

// Records what the handlers ask, as short words, and answers from its
// fields.
class RecordingInfoBox final : public InfoBoxHost {
 public:
  bool BarVisible() const override { return barVisible; }
  // Besides recording the call, this changes barVisible, so a later BarVisible within the same
  // command sees the new state. DestroyPanel does the same for panelVisible.
  void ShowBar(bool show, bool delay) override {
    calls.push_back(std::string(show ? "show bar" : "hide bar") + (delay ? " delayed" : ""));
    barVisible = show;
  }
  bool PanelVisible() const override { return panelVisible; }
  void DestroyPanel() override {
    calls.push_back("destroy panel");
    panelVisible = false;
  }
  void SetPanelRequested(bool requested) override {
    calls.push_back(requested ? "request panel" : "clear request");
  }
  // The mode is recorded as its number, so the expected words depend on the enumerator values.
  // panelVisible is not set here; a test that needs an open panel sets it itself.
  void CreatePanel(const EntityRecord& first, InfoPanelMode mode) override {
    calls.push_back("panel " + std::to_string(static_cast<int>(mode)));
    panelFor = first;
  }
  // The count is 0 until FillLayerList has run. That is how a test tells the first update, which
  // fills the list, from later ones.
  int LayerListCount() const override { return static_cast<int>(layerItems.size()); }
  void FillLayerList(const std::vector<std::string>& items) override {
    calls.push_back("fill layers");
    layerItems = items;
  }
  void SelectLayer(int layerPlusOne) override { calls.push_back("layer " + std::to_string(layerPlusOne)); }
  void EnableLayerList(bool enable) override { calls.push_back(enable ? "layers on" : "layers off"); }
  bool FrameVisible() const override { return frameVisible; }
  bool EditedInPlace() const override { return inPlace; }
  void FocusFrame() override { calls.push_back("focus frame"); }
  // Handing out a reference lets the handler write modal directly. The dialog functions below put
  // its value into their words at the moment they run, and the tests read the member again after
  // the command.
  std::int32_t& ModalSwitch() override { return modal; }
  bool GeographicAngle() const override { return geographic; }
  std::vector<std::string> HatchPatternNames() const override { return patternNames; }
  void RunStyleDialog(std::uint16_t id) override {
    calls.push_back("dialog " + std::to_string(id) + " modal " + std::to_string(modal));
  }
  void RunHatchStyleDialog(const HatchStyleRequest& request) override {
    calls.push_back("hatch dialog modal " + std::to_string(modal));
    hatchRequest = request;
  }
  // An empty colorAnswer stands for a cancelled dialog. The colour it was opened at is kept apart,
  // so a test can check the proposal and the answer separately.
  std::optional<std::int32_t> RunColorDialog(std::int32_t initialColor) override {
    calls.push_back("colour dialog modal " + std::to_string(modal));
    colorOpenedAt = initialColor;
    return colorAnswer;
  }
  bool ChangeMaterialHasWindow() const override { return materialWindow; }
  bool ChangeMaterialHasFocus() const override { return materialFocus; }
  void DestroyChangeMaterial() override { calls.push_back("destroy material"); }
  void ForgetChangeMaterial() override { calls.push_back("forget material"); }

  std::vector<std::string> calls;
  bool barVisible = false;
  bool panelVisible = false;
  // This is the only flag that starts true: a default host is a visible frame with no bar, panel
  // or material dialog open.
  bool frameVisible = true;
  bool inPlace = false;
  bool geographic = false;
  bool materialWindow = false;
  bool materialFocus = false;
  std::int32_t modal = 0;
  std::vector<std::string> patternNames;
  std::vector<std::string> layerItems;
  std::optional<std::int32_t> colorAnswer;
  // These two stay empty until their dialog has run, so comparing or testing them also proves that
  // the dialog was reached.
  std::optional<HatchStyleRequest> hatchRequest;
  std::optional<std::int32_t> colorOpenedAt;
  EntityRecord panelFor{};
};

using Calls = std::vector<std::string>;

// Runs the button's update on a fresh document holding just these entities. The facts are default
// ones with no info box set, so the enabled state is the result. The app is declared before the
// document and therefore destroyed after it.
bool ButtonEnabled(std::uint16_t id, const std::vector<Ent>& entities) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  AddEntities(doc, entities);
  DocCommandUpdate item;
  item.id = id;
  EXPECT_TRUE(UpdateDocCommand(doc, DocUpdateFacts{}, item)) << id;
  return item.enabled;
}

}  // namespace

TEST(StyleButtons, EachIsEnabledOnlyBySelectedEntitiesOfItsKinds) {
  const Ent line{kEntVector};
  const Ent unselectedLine{kEntVector, false};
  const Ent text{kEntText2D};
  struct Case {
    const char* name;
    std::uint16_t id;
    std::vector<Ent> entities;
    bool enabled;
  };
  // The circle arc after a text shows that the search goes on past a selected entity of the wrong
  // kind. The dimension kinds are probed at both ends, with a point mark as a kind that does not
  // count. For material, the solid id helps only when the line carrying it is itself selected.
  const std::vector<Case> cases = {
      {"line style, a line", kCmdLineStyle, {line}, true},
      {"line style, a circle arc after a text", kCmdLineStyle, {text, Ent{kEntCircleArc}}, true},
      {"line style, a bezier curve", kCmdLineStyle, {Ent{kEntBezierCurve}}, true},
      {"line style, only texts", kCmdLineStyle, {text, Ent{kEntTextArc}}, false},
      {"line style, the line is not selected", kCmdLineStyle, {unselectedLine, text}, false},
      {"line style, nothing selected", kCmdLineStyle, {unselectedLine}, false},
      {"arrow style, an arrow", kCmdArrowStyle, {line, Ent{kEntArrow}}, true},
      {"arrow style, a line", kCmdArrowStyle, {line}, false},
      {"text options, a 3-D text", kCmdTextOptions, {Ent{kEntText3D}}, true},
      {"text options, an attribute", kCmdTextOptions, {Ent{kEntAttribute}}, true},
      {"text options, a line", kCmdTextOptions, {line}, false},
      {"dimension style, the first dimension kind", kCmdDimensionStyle, {Ent{kEntDimFirst}}, true},
      {"dimension style, the last dimension kind", kCmdDimensionStyle, {Ent{kEntDimLast}}, true},
      {"dimension style, a point mark", kCmdDimensionStyle, {Ent{kEntPointMark}}, false},
      {"hatch style, a hatch", kCmdHatchStyle, {Ent{kEntHatch}}, true},
      {"hatch style, a line", kCmdHatchStyle, {line}, false},
      {"point-mark style, a point mark", kCmdPointMarkStyle, {Ent{kEntPointMark}}, true},
      {"material, a plane", kCmdMaterialStyle, {Ent{kEntPlane}}, true},
      {"material, a grid row", kCmdMaterialStyle, {Ent{kEntGridRow}}, true},
      {"material, a line of a solid", kCmdMaterialStyle, {Ent{kEntVector, true, kNoId, 3}}, true},
      {"material, a line of no solid", kCmdMaterialStyle, {line}, false},
      {"material, the solid's line is not selected", kCmdMaterialStyle,
       {Ent{kEntVector, false, kNoId, 3}, line}, false},
      {"colour, any selected entity", kCmdColor, {text}, true},
      {"colour, nothing selected", kCmdColor, {unselectedLine}, false},
      {"same as, any selected entity", kCmdSameAs, {Ent{kEntHatch}}, true},
      {"expand, any selected entity", kCmdExpand, {Ent{kEntBitmap}}, true},
      {"expand, nothing selected", kCmdExpand, {unselectedLine}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(ButtonEnabled(c.id, c.entities), c.enabled) << c.name;
}

// The cases fix the order in which common ground is sought: a single entity first, then a shared
// group, a shared solid, a complete grid, and kMultiple when nothing fits. So a group that also
// shares a solid is still kGroup, and a complete grid inside a solid is kSolid.
TEST(ExpandModes, ThePanelFollowsWhatTheSelectionHasInCommon) {
  const std::int16_t group = 5;
  const std::int16_t otherGroup = 6;
  const std::int16_t solid = 9;
  // The header's own row count decides completeness: with 4, the header and four rows make a grid,
  // and the header with three rows does not.
  const std::uint16_t gridRows = 4;
  const Ent row{kEntGridRow};
  const Ent header{kEntGridHeader, true, kNoId, kNoId, gridRows};
  struct Case {
    const char* name;
    std::vector<Ent> entities;
    InfoPanelMode mode;
  };
  // Unselected entities must not influence the mode, so several cases mix them in. The five rows
  // without a header are as many entities as the complete grid, which shows that the number
  // selected is not enough.
  const std::vector<Case> cases = {
      {"nothing selected", {Ent{kEntVector, false}}, InfoPanelMode::kNone},
      {"one entity", {Ent{kEntVector, false, group}, Ent{kEntText2D}}, InfoPanelMode::kEntity},
      {"one entity of a group", {Ent{kEntVector, true, group}, Ent{kEntVector, false, group}},
       InfoPanelMode::kEntity},
      {"a group of three that also share a solid",
       {Ent{kEntVector, true, group, solid}, Ent{kEntVector, true, group, solid}, Ent{kEntVector, true, group, solid}},
       InfoPanelMode::kGroup},
      {"two groups of one solid", {Ent{kEntVector, true, group, solid}, Ent{kEntVector, true, otherGroup, solid}},
       InfoPanelMode::kSolid},
      {"a group and an entity of no group", {Ent{kEntVector, true, group}, Ent{kEntVector}}, InfoPanelMode::kMultiple},
      {"a grid header with all four rows", {header, row, row, row, row}, InfoPanelMode::kGrid},
      {"a grid header with one row missing", {header, row, row, row}, InfoPanelMode::kMultiple},
      {"a grid of a solid with one row missing",
       {Ent{kEntGridHeader, true, kNoId, solid, gridRows}, Ent{kEntGridRow, true, kNoId, solid},
        Ent{kEntGridRow, true, kNoId, solid}, Ent{kEntGridRow, true, kNoId, solid}},
       InfoPanelMode::kSolid},
      {"a complete grid of a solid is asked as the solid first",
       {Ent{kEntGridHeader, true, kNoId, solid, gridRows}, Ent{kEntGridRow, true, kNoId, solid},
        Ent{kEntGridRow, true, kNoId, solid}, Ent{kEntGridRow, true, kNoId, solid}, Ent{kEntGridRow, true, kNoId, solid}},
       InfoPanelMode::kSolid},
      {"rows without their header", {row, row, row, row, row}, InfoPanelMode::kMultiple},
      {"two plain lines", {Ent{kEntVector}, Ent{kEntVector, false, group}, Ent{kEntVector}},
       InfoPanelMode::kMultiple},
  };
  for (const Case& c : cases) {
    testsupport::ScopedApp app;
    CHALVDoc doc;
    AddEntities(doc, c.entities);
    EXPECT_EQ(ExpandPanelMode(doc), c.mode) << c.name;
  }
}

TEST(ExpandCommand, OpensThePanelForTheFirstSelectedEntityOrClosesTheOpenOne) {
  struct Case {
    const char* name;
    bool panelVisible;
    bool frameVisible;
    bool inPlace;
    bool selection;
    Calls calls;
  };
  // The calls are compared in order. With nothing selected the request is still made but no panel
  // follows. Mode 5 is what the command picks for two selected entities that share nothing. A
  // hidden frame blocks the command unless the document is edited in place.
  const std::vector<Case> cases = {
      {"a visible panel closes", true, true, false, true, {"destroy panel", "clear request", "focus frame"}},
      {"the frame hidden", false, false, false, true, {}},
      {"the frame hidden while edited in place", false, false, true, true, {"request panel", "panel 5"}},
      {"nothing selected", false, true, false, false, {"request panel"}},
      {"two lines selected", false, true, false, true, {"request panel", "panel 5"}},
  };
  for (const Case& c : cases) {
    testsupport::ScopedApp app;
    CHALVDoc doc;
    // The first selected entity is the only text and stands at index 1, behind an unselected line.
    // Its type alone then tells whether the panel was opened for the right entity.
    AddEntities(doc, {Ent{kEntVector, false}, Ent{kEntText2D, c.selection}, Ent{kEntVector, c.selection}});
    RecordingInfoBox host;
    host.panelVisible = c.panelVisible;
    host.frameVisible = c.frameVisible;
    host.inPlace = c.inPlace;
    EXPECT_TRUE(RunInfoBoxCommand(doc, kCmdExpand, host));
    EXPECT_EQ(host.calls, c.calls) << c.name;
    // In this table exactly the cases that create a panel have two calls. A new case with two
    // calls but no panel would compare the default panelFor.
    if (c.calls.size() == 2) {
      EXPECT_EQ(host.panelFor.entityType, kEntText2D) << c.name;
    }
  }
}

TEST(ExpandUpdate, ClosesThePanelWithoutASelectionAndFollowsTheFirstEntitysLayer) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  AddEntities(doc, {Ent{kEntVector, false}, Ent{kEntVector, false}});
  doc.SetLayerName(0, "Walls");
  doc.SetEntityLayer(1, kLayerOfFirst);
  RecordingInfoBox host;
  host.panelVisible = true;
  DocUpdateFacts facts;
  // With a host in the facts, the update of this one command also closes the panel and keeps the
  // layer list current, besides computing enabled.
  facts.infoBox = &host;
  DocCommandUpdate item;
  item.id = kCmdExpand;
  ASSERT_TRUE(UpdateDocCommand(doc, facts, item));
  EXPECT_FALSE(item.enabled);
  // The update closes the panel in the same three steps as the command, and only then switches the
  // layer list off.
  EXPECT_EQ(host.calls, (Calls{"destroy panel", "clear request", "focus frame", "layers off"}));

  // Entity 1 becomes the first selected one. Its layer 7 is reported as 7 + 1 = 8.
  Select(doc, 1);
  host.calls.clear();
  ASSERT_TRUE(UpdateDocCommand(doc, facts, item));
  EXPECT_TRUE(item.enabled);
  EXPECT_EQ(host.calls, (Calls{"fill layers", "layer 8", "layers on"}));
  ASSERT_EQ(host.layerItems.size(), 256u);
  // An item is the layer number, three spaces and the name. The number is not padded to a common
  // width, as item 255 below shows the same three spaces.
  EXPECT_EQ(host.layerItems[0], "0   Walls");
  EXPECT_EQ(host.layerItems[255].substr(0, 6), "255   ");
  // A filled list is not filled again.
  host.calls.clear();
  // LayerListCount now answers 256, so the fill is skipped, while the layer and the enabling are
  // still sent on this update.
  ASSERT_TRUE(UpdateDocCommand(doc, facts, item));
  EXPECT_EQ(host.calls, (Calls{"layer 8", "layers on"}));
}

TEST(InfoBoxCommands, ShowHideAndClose) {
  struct Case {
    const char* name;
    std::uint16_t id;
    bool barVisible;
    bool panelVisible;
    Calls calls;
  };
  // Showing the bar is delayed and hiding it is not. An open panel goes before the bar is hidden.
  // The close command takes away the panel but leaves the bar, and does nothing when no panel is
  // open.
  const std::vector<Case> cases = {
      {"info box shows the hidden bar", kCmdInfoBox, false, false, {"show bar delayed"}},
      {"info box hides the bar", kCmdInfoBox, true, false, {"hide bar"}},
      {"info box closes the panel before hiding", kCmdInfoBox, true, true,
       {"destroy panel", "clear request", "focus frame", "hide bar"}},
      {"close info box with a panel", kCmdCloseInfoBox, true, true, {"destroy panel", "clear request", "focus frame"}},
      {"close info box without one", kCmdCloseInfoBox, true, false, {}},
  };
  for (const Case& c : cases) {
    testsupport::ScopedApp app;
    CHALVDoc doc;
    RecordingInfoBox host;
    host.barVisible = c.barVisible;
    host.panelVisible = c.panelVisible;
    EXPECT_TRUE(RunInfoBoxCommand(doc, c.id, host));
    EXPECT_EQ(host.calls, c.calls) << c.name;
  }
}

TEST(InfoBoxCommands, TheChangeMaterialDialogIsForgottenInAnyCase) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  RecordingInfoBox none;
  RunInfoBoxCommand(doc, kCmdCloseChangeMaterial, none);
  EXPECT_EQ(none.calls, (Calls{"forget material"}));
  RecordingInfoBox open;
  // The window must be destroyed before it is forgotten, and the order of the recorded calls
  // checks this.
  open.materialWindow = true;
  RunInfoBoxCommand(doc, kCmdCloseChangeMaterial, open);
  EXPECT_EQ(open.calls, (Calls{"destroy material", "forget material"}));
}

TEST(StyleDialogs, RunInsideTheModalSwitchAndPutItBack) {
  // Starting at 1 as well as at 0 shows that the previous value comes back and that the switch is
  // not simply cleared. In both runs the dialog itself sees 1.
  for (std::int32_t before : {0, 1}) {
    for (std::uint16_t id : {kCmdLineStyle, kCmdArrowStyle, kCmdTextOptions, kCmdDimensionStyle, kCmdPointMarkStyle,
                             kCmdMaterialStyle}) {
      testsupport::ScopedApp app;
      CHALVDoc doc;
      RecordingInfoBox host;
      host.modal = before;
      EXPECT_TRUE(RunInfoBoxCommand(doc, id, host));
      EXPECT_EQ(host.calls, (Calls{"dialog " + std::to_string(id) + " modal 1", "focus frame"})) << id;
      EXPECT_EQ(host.modal, before) << id;
    }
  }
  testsupport::ScopedApp app;
  CHALVDoc doc;
  RecordingInfoBox host;
  // False means that the command is not one of this handler's, and the host must then stay
  // untouched.
  EXPECT_FALSE(RunInfoBoxCommand(doc, kCmdSameAs, host));
  EXPECT_TRUE(host.calls.empty());
}

TEST(HatchStyle, OpensAtTheFirstSelectedHatchsAngleScaleAndPattern) {
  constexpr double kScale = 2.5;
  constexpr double kDegrees = 30.0;
  constexpr double kTolerance = 1e-9;
  struct Case {
    const char* name;
    std::string pattern;
    bool geographic;
    double angle;
    int index;
  };
  // The hatch runs at 30 degrees, so a geographic angle is 90 - 30 = 60. BRICK is the third name
  // in the host's list, index 2. A name that is not found, or differs in case, falls back to index
  // 0.
  const std::vector<Case> cases = {
      {"pattern found", "BRICK", false, kDegrees, 2},
      {"geographic angle", "BRICK", true, 90.0 - kDegrees, 2},
      {"names compare with their case", "brick", false, kDegrees, 0},
      {"unknown pattern", "NOSUCH", false, kDegrees, 0},
  };
  for (const Case& c : cases) {
    testsupport::ScopedApp app;
    CHALVDoc doc;
    // A selected line first, an unselected hatch, then the hatch taken.
    AddEntities(doc, {Ent{kEntVector}, Ent{kEntHatch, false}});
    const double radians = kDegrees * std::acos(-1.0) / 180.0;
    doc.SetOrigin(1.0, 1.0, 0.0);
    // The hatch is made from a line of length 10 at the wanted angle, so the angle can only come
    // from its points. The shifted origin must not change it.
    ASSERT_EQ(AddLine(doc, 3.0, 4.0, 3.0 + 10.0 * std::cos(radians), 4.0 + 10.0 * std::sin(radians)), 1);
    const std::int32_t hatch = doc.GetEntityCount() - 1;
    EntityRecord r{};
    doc.GetEntityRecord(hatch, r);
    r.entityType = kEntHatch;
    // 2.5 is exact in a float, which is why the scale can be compared below without a tolerance.
    r.lineScale = static_cast<float>(kScale);
    r.stringId = doc.AddString(c.pattern);
    doc.PutEntityRecord(hatch, r);
    // Selecting comes after the record is written back: r was read while the hatch was unselected,
    // and putting it later would wipe the mark.
    Select(doc, hatch);

    RecordingInfoBox host;
    host.geographic = c.geographic;
    host.patternNames = {"ANSI31", "ANSI32", "BRICK", "WIN_SOLID"};
    EXPECT_TRUE(RunInfoBoxCommand(doc, kCmdHatchStyle, host));
    // Unlike the other style dialogs, this one is not followed by giving the focus to the frame.
    EXPECT_EQ(host.calls, (Calls{"hatch dialog modal 1"})) << c.name;
    EXPECT_EQ(host.modal, 0) << c.name;
    ASSERT_TRUE(host.hatchRequest) << c.name;
    EXPECT_NEAR(host.hatchRequest->angleDegrees, c.angle, kTolerance) << c.name;
    EXPECT_EQ(host.hatchRequest->scale, kScale) << c.name;
    EXPECT_EQ(host.hatchRequest->patternIndex, c.index) << c.name;
  }
  // No hatch selected: no dialog.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  AddEntities(doc, {Ent{kEntVector}, Ent{kEntHatch, false}});
  RecordingInfoBox host;
  RunInfoBoxCommand(doc, kCmdHatchStyle, host);
  EXPECT_TRUE(host.calls.empty());
}

TEST(ColorCommand, OkRecoloursEverySelectedEntityAndCancelNothing) {
  constexpr std::int32_t kFirstColor = 0x02000011;
  constexpr std::int32_t kOtherColor = 0x02000022;
  constexpr std::int32_t kChosen = 0x020000FF;
  for (const bool ok : {true, false}) {
    testsupport::ScopedApp app;
    CHALVDoc doc;
    AddEntities(doc, {Ent{kEntVector, false}, Ent{kEntVector}, Ent{kEntText2D}, Ent{kEntVector, false},
                      Ent{kEntHatch}, Ent{kEntArrow}, Ent{kEntPointMark}});
    // Only entity 1, the first selected one, has kFirstColor. Entity 0 is unselected and has the
    // other colour, so a dialog opened at the first entity of the drawing would be noticed.
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) doc.SetEntityColor(i, i == 1 ? kFirstColor : kOtherColor);
    RecordingInfoBox host;
    if (ok) host.colorAnswer = kChosen;
    EXPECT_TRUE(RunInfoBoxCommand(doc, kCmdColor, host));
    EXPECT_EQ(host.calls, (Calls{"colour dialog modal 1"}));
    EXPECT_EQ(host.modal, 0);
    EXPECT_EQ(host.colorOpenedAt, kFirstColor);
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
      // The recoloured entities are of different kinds, and the two unselected lines must keep
      // their colour even after OK.
      const bool selected = (doc.GetEntityFlags(i) & kMarkSelected) != 0;
      const std::int32_t before = i == 1 ? kFirstColor : kOtherColor;
      EXPECT_EQ(doc.GetEntityColor(i), ok && selected ? kChosen : before) << i << (ok ? " ok" : " cancel");
    }
  }
}
