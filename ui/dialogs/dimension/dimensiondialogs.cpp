/*
 * Runs the option boxes of the dimension commands and carries their choices between controls,
 * application settings and document. When a box opens, OnInitDialog turns a saved alignment code
 * into a radio index and disables what the running command cannot use; StoreSettings turns the
 * index back into a code, then stores Draw As Text and the open panes. The pullout and balloon
 * boxes carry a text instead of an alignment. Picture buttons beside the radios act as clicks on
 * them. The base class routes pane buttons and closing notices to the DimPaneSet, whose panes must
 * be closed before the box window goes, because they post to it.
 */
#include "ui/dialogs/dimension/dimensiondialogs.h"

#include <algorithm>
#include <initializer_list>

#include "app/docaccess.h"
#include "app/halvapp.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmapresource.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/dialogs/command/shapedialogs.h"

namespace {

// Takes all five style groups from a picked dimension.
constexpr std::uint16_t kCmdSameAsDimension = 10455;

// The floating templates (the strips are the box table's).
constexpr std::uint16_t kDimensionTemplate = 8209;
constexpr std::uint16_t kDimensionArcTemplate = 8210;
constexpr std::uint16_t kDiameterTemplate = 8211;
constexpr std::uint16_t kPulloutTemplate = 8213;
constexpr std::uint16_t kBalloonTemplate = 8226;

// Working planes of a 2-D drawing.
constexpr std::int32_t kPlaneXY = 0;
constexpr std::int32_t kPlaneZY = 1;
constexpr std::int32_t kPlaneXZ = 2;

// The place in each of these arrays is the radio button's place in its group, so the order must
// match the templates: kDimAlongX at 2 belongs to radio 4076 + 2 = 4078.
constexpr std::uint16_t kLinearCodes[] = {kDimAligned, kDimFreeForm, kDimAlongX, kDimAlongY, kDimAlongZ};
constexpr std::uint16_t kArcCodes[] = {kDimHorizontal, kDimVertical, kDimAligned};
constexpr std::uint16_t kRadialCodes[] = {kDimInside, kDimHorizontal, kDimVertical, kDimAligned};

// Radio buttons and their pictures sit in pairs: radio, picture, radio ...
constexpr int kPairStep = 2;

// The lower limit lies just above zero, so a balloon size of 0 is refused.
constexpr NumericField kBalloonSize{CBalloonDialog::kSizeField, 0.00001, 1e10, kEntryCoordPrecision, kFieldLength};

// The option buttons' pictures: normal and disabled (0: the same).
struct ButtonPicture {
  int controlId;
  int normal;
  int disabled;
};
// Normal comes first here, the reverse of the table in CDimDiameterDialog::OnDrawItem. The last
// entry is the same-as button.
constexpr ButtonPicture kButtonPictures[] = {
    {4029, 5058, 5059}, {4030, 5060, 5061}, {4031, 5062, 0},
    {4032, 5064, 0},    {4033, 5066, 5067}, {4034, 5002, 0},
};

// A 40 x 20 picture centred on its button.
void DrawAlignmentPicture(const platform::DrawItem& item, int bitmap) {
  if (!item.dc) return;
  constexpr int kWidth = 40;
  constexpr int kHeight = 20;
  const platform::Rect& r = item.rect;
  // A button 60 wide gets a margin of (60 - 40) / 2 = 10; one narrower than 40 gives a negative
  // margin, and the picture sticks out on both sides.
  platform::DrawBitmapResource(*item.dc, bitmap, r.left + (r.Width() - kWidth) / 2, r.top + (r.Height() - kHeight) / 2);
}

CHALVDoc* CurrentDocument() {
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// Turns a saved code into its radio index. kDimAlongY in kLinearCodes gives 3; a code not in the
// array gives the caller's fallback, so a radio is still selected for an unknown setting.
std::int32_t IndexOfCode(const std::uint16_t* codes, std::size_t count, std::uint16_t code, std::int32_t otherwise) {
  for (std::size_t i = 0; i < count; ++i)
    if (codes[i] == code) return static_cast<std::int32_t>(i);
  return otherwise;
}

}  // namespace

// ---- What the boxes share ----------------------------------------------------------------

CDimensionBoxBase::CDimensionBoxBase(std::uint16_t templateId, CMainFrame* parent)
    : CCommandOptionDialog(templateId, parent) {
  // No alignment is chosen until OnInitDialog or a click sets one.
  choice[0] = -1;
}

// Does nothing for panes that DestroyWindow has already closed, since their pointers are empty by
// then.
CDimensionBoxBase::~CDimensionBoxBase() { panes.CloseAll(); }

void CDimensionBoxBase::DestroyWindow() {
  // Must come before the base call: a closing pane posts its notice to this box's window handle.
  panes.CloseAll();
  CCommandOptionDialog::DestroyWindow();
}

// A command pinned in commandId wins over the document's, so a box keeps storing for the command
// it was opened for even when the document has moved on. Returns 0 when neither is known.
std::uint16_t CDimensionBoxBase::RunningCommand() const {
  if (commandId) return commandId;
  const CHALVDoc* doc = document ? document : CurrentDocument();
  return doc ? doc->m_wRunningCommand : 0;
}

// Works on panes that exist, whatever their type. The result of UpdateData is ignored on purpose
// of the flow: one refused number does not stop the other values from being stored.
void CDimensionBoxBase::StoreOpenPanes() {
  const auto store = [](auto& pane) {
    if (!pane) return;
    pane->UpdateData(true);
    pane->StoreIntoSettings();
  };
  store(panes.arrows);
  store(panes.extension);
  store(panes.text);
  store(panes.prefixSuffix);
  store(panes.tolerance);
}

void CDimensionBoxBase::StoreDrawAsText() {
  CHALVApp& app = *HalvApp();
  // A box form without this control keeps the value check[0] already has, and that value is
  // stored.
  if (const platform::Dialog* w = Window(); w && w->HasDlgItem(kDrawAsTextCheck))
    check[0] = w->IsDlgButtonChecked(kDrawAsTextCheck);
  app.m_staged.staticDimension = check[0] ? 1 : 0;
  // This goes to the application's current document, not to the box's own document member.
  if (CHALVDoc* current = CurrentDocument()) current->m_bStaticDimension = check[0];
}

// Returns the index within the group, not a control id: with first radio 4023 and step 2, a
// checked 4025 gives 1. It is -1 when none is checked, and the remembered choice[0] when the
// window or the group does not exist.
std::int32_t CDimensionBoxBase::CheckedRadio(int firstRadio, int count, int step) const {
  const platform::Dialog* w = Window();
  if (!w || !w->HasDlgItem(firstRadio)) return choice[0];
  for (int i = 0; i < count; ++i)
    if (w->IsDlgButtonChecked(firstRadio + i * step)) return i;
  return -1;
}

// Sets every button of the group itself, so exactly one ends up checked for an index in range and
// none for -1. The member is updated even without a window, which lets CheckedRadio answer from
// it.
void CDimensionBoxBase::CheckRadio(int firstRadio, int count, int step, std::int32_t index) {
  choice[0] = index;
  platform::Dialog* w = Window();
  if (!w) return;
  for (int i = 0; i < count; ++i) w->CheckDlgButton(firstRadio + i * step, i == index);
}

bool CDimensionBoxBase::OnControlCommand(int controlId, std::uint16_t code) {
  // Zero marks a plain click or command; other codes are control notifications, which derived
  // boxes handle before calling here.
  if (code != 0) return false;
  // Asked first because a closing pane announces itself with a command id in the same parameter
  // that otherwise holds a button id.
  if (panes.Closed(static_cast<std::uint16_t>(controlId))) return true;
  if (controlId == kSameAsButton) {
    PostCommand(kCmdSameAsDimension);
    return true;
  }
  if (controlId == kDrawAsTextCheck) return true;  // read with the box
  // Returns false for an id that is not a pane button, which leaves the command unhandled.
  return panes.Open(controlId, Window(), RunningCommand(), document ? document : CurrentDocument(), view);
}

bool CDimensionBoxBase::OnDrawItem(const platform::DrawItem& item) {
  for (const ButtonPicture& p : kButtonPictures) {
    if (p.controlId != item.controlId) continue;
    // A disabled button whose second picture is 0 is drawn with its normal one.
    DrawPictureButton(item, item.disabled && p.disabled ? p.disabled : p.normal);
    return true;
  }
  return false;
}

// ---- Dimension ---------------------------------------------------------------------------

CDimensionDialog::CDimensionDialog(CMainFrame* parent) : CDimensionBoxBase(kDimensionTemplate, parent) {}

// Loads the saved alignment and fits it to the working plane. In a 2-D drawing one axis is
// perpendicular to the plane, so its radio is disabled and a saved code for it is replaced: in the
// XY plane along Z becomes along X, and radio 4076 + 4 = 4080 is disabled.
int CDimensionDialog::OnInitDialog() {
  CHALVApp& app = *HalvApp();
  commandId = RunningCommand();
  std::uint16_t code = app.m_dimStyle.m_wDimLineType;
  const CHALVDoc* doc = document ? document : CurrentDocument();
  platform::Dialog* w = Window();
  if (doc && DocumentIs2D(*doc)) {
    const std::int32_t plane = app.m_n2dWorkingPlane;
    int unusable = 0;
    if (plane == kPlaneXY) {
      if (code == kDimAlongZ) code = kDimAlongX;
      unusable = kFirstAlignmentRadio + 4;
    } else if (plane == kPlaneZY) {
      if (code == kDimAlongX) code = kDimAlongY;
      unusable = kFirstAlignmentRadio + 2;
    } else {
      // Taken for kPlaneXZ and for a plane value outside the three constants.
      if (code == kDimAlongY) code = kDimAlongX;
      unusable = kFirstAlignmentRadio + 3;
    }
    if (w) w->EnableDlgItem(unusable, false);
  }
  // A code that is not in the table selects index 4, along Z.
  CheckRadio(kFirstAlignmentRadio, 5, 1, IndexOfCode(kLinearCodes, std::size(kLinearCodes), code, 4));
  check[0] = app.m_staged.staticDimension != 0;
  if (w) {
    w->CheckDlgButton(kDrawAsTextCheck, check[0]);
    if (commandId == kCmdDimDistance) {
      // The strip form keeps its caption untouched; only the floating box is renamed.
      if (!stripForm) w->SetCaption("Dimension Distance");
      w->EnableDlgItem(kArrowPaneButton, false);
      w->EnableDlgItem(kExtensionPaneButton, false);
    }
  }
  return CCommandOptionDialog::OnInitDialog();
}

void CDimensionDialog::StoreSettings() {
  CHALVApp& app = *HalvApp();
  const std::int32_t radio = CheckedRadio(kFirstAlignmentRadio, 5, 1);
  choice[0] = radio;
  // Index 4 and the no-choice value -1 both end as along Z.
  std::uint16_t code = radio >= 0 && radio < 4 ? kLinearCodes[radio] : kDimAlongZ;
  const CHALVDoc* doc = document ? document : CurrentDocument();
  if (doc && DocumentIs2D(*doc) && code == kDimAlongZ) {
    if (app.m_n2dWorkingPlane == kPlaneZY) code = kDimAlongX;
    if (app.m_n2dWorkingPlane == kPlaneXZ) code = kDimAlongY;
  }
  app.m_inputSettings.dimensionSubType = code;
  // This is the copy OnInitDialog reads the next time the box opens; the one in m_inputSettings is
  // the subtype in use now.
  app.m_dimStyle.m_wDimLineType = code;
  StoreDrawAsText();
  StoreOpenPanes();
}

// ---- Dimension Arc -----------------------------------------------------------------------

CDimensionArcDialog::CDimensionArcDialog(CMainFrame* parent) : CDimensionBoxBase(kDimensionArcTemplate, parent) {}

// Serves several commands with one template by switching off what a command lacks. Baseline,
// extended and progressive keep a horizontal or vertical choice, each from its own style field;
// for the other listed kinds the alignment group is disabled and choice[0] stays -1.
int CDimensionArcDialog::OnInitDialog() {
  CHALVApp& app = *HalvApp();
  commandId = RunningCommand();
  platform::Dialog* w = Window();
  struct Caption {
    std::uint16_t command;
    unsigned stringId;
    const char* text;
  };
  static constexpr Caption kCaptions[] = {
      {kCmdDimAngular, 60083, "Dimension Angle"},          {kCmdDimRadiusProgressive, 94, "Dimension Radius Progress"},
      {kCmdDimChamfer, 60004, "Dimension Chamfer"},        {kCmdDimCoordinate, 60002, "Dimension Coordinate"},
      {kCmdDimProgressive, 60006, "Dimension Progressive"}, {kCmdDimBaseline, 60085, "Dimension Baseline"},
      {kCmdDimExtended, 60086, "Dimension Extended"},
  };
  if (w && !stripForm)
    for (const Caption& c : kCaptions)
      if (c.command == commandId) w->SetCaption(platform::ResString(c.stringId, c.text));
  const auto disable = [&](std::initializer_list<int> ids) {
    if (w)
      for (int id : ids) w->EnableDlgItem(id, false);
  };
  // Three pairs: the odd ids are the radios, the even ids their pictures.
  const std::initializer_list<int> alignment{4023, 4024, 4025, 4026, 4027, 4028};
  choice[0] = -1;
  switch (commandId) {
    case kCmdDimAngular:
    case kCmdDimRadiusProgressive:
    case kCmdDimArc: disable(alignment); break;
    case kCmdDimChamfer:
      disable(alignment);
      disable({kExtensionPaneButton});
      break;
    case kCmdDimCoordinate:
      disable(alignment);
      disable({kArrowPaneButton, kTolerancePaneButton});
      break;
    case kCmdDimBaseline:
    case kCmdDimExtended:
    case kCmdDimProgressive: {
      const DimensionStyle& st = app.m_dimStyle;
      const std::uint16_t saved = commandId == kCmdDimBaseline   ? st.m_wDimBaseType
                                  : commandId == kCmdDimExtended ? st.m_wDimExtendType
                                                                 : st.m_wDimProgressType;
      // Anything but vertical shows as horizontal, including a saved aligned code, because the
      // aligned pair is disabled for these kinds just below.
      CheckRadio(kFirstAlignmentRadio, 3, kPairStep, saved == kDimVertical ? 1 : 0);
      disable({4027, 4028});
      break;
    }
    default: break;
  }
  check[0] = app.m_staged.staticDimension != 0;
  if (w) w->CheckDlgButton(kDrawAsTextCheck, check[0]);
  return CCommandOptionDialog::OnInitDialog();
}

// A click on a picture selects the radio next to it: 4026 gives (4026 - 4024) / 2 = 1, which is
// kDimVertical and radio 4023 + 2 = 4025. The subtype takes effect at once, while the style field
// waits for StoreSettings.
bool CDimensionArcDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (code == 0 && (controlId == 4024 || controlId == 4026 || controlId == 4028)) {
    const std::int32_t index = (controlId - 4024) / kPairStep;
    HalvApp()->m_inputSettings.dimensionSubType = kArcCodes[index];
    CheckRadio(kFirstAlignmentRadio, 3, kPairStep, index);
    return true;
  }
  return CDimensionBoxBase::OnControlCommand(controlId, code);
}

bool CDimensionArcDialog::OnDrawItem(const platform::DrawItem& item) {
  switch (item.controlId) {
    case 4024: DrawAlignmentPicture(item, item.disabled ? 5069 : 5068); return true;
    case 4026: DrawAlignmentPicture(item, item.disabled ? 5071 : 5070); return true;
    case 4028: DrawAlignmentPicture(item, item.disabled ? 5073 : 5072); return true;
    default: return CDimensionBoxBase::OnDrawItem(item);
  }
}

void CDimensionArcDialog::StoreSettings() {
  CHALVApp& app = *HalvApp();
  const std::int32_t radio = CheckedRadio(kFirstAlignmentRadio, 3, kPairStep);
  choice[0] = radio;
  // Index 2 and -1 both give aligned, so the kinds without an alignment choice store that as their
  // subtype.
  const std::uint16_t code = radio == 0 ? kDimHorizontal : radio == 1 ? kDimVertical : kDimAligned;
  app.m_inputSettings.dimensionSubType = code;
  DimensionStyle& st = app.m_dimStyle;
  const std::uint16_t running = RunningCommand();
  // The three fields are separate, so a choice made for one kind does not change what the other
  // two open with.
  if (running == kCmdDimProgressive) st.m_wDimProgressType = code;
  if (running == kCmdDimBaseline) st.m_wDimBaseType = code;
  if (running == kCmdDimExtended) st.m_wDimExtendType = code;
  StoreDrawAsText();
  StoreOpenPanes();
}

// ---- Dimension Diameter ------------------------------------------------------------------

CDimDiameterDialog::CDimDiameterDialog(CMainFrame* parent) : CDimensionBoxBase(kDiameterTemplate, parent) {}

int CDimDiameterDialog::OnInitDialog() {
  CHALVApp& app = *HalvApp();
  commandId = RunningCommand();
  // A command other than diameter or radius opens with aligned.
  std::uint16_t code = kDimAligned;
  if (commandId == kCmdDimDiameter) code = app.m_dimStyle.m_wDimDiameterType;
  if (commandId == kCmdDimRadius) {
    code = app.m_dimStyle.m_wDimRadiusType;
    if (platform::Dialog* w = Window(); w && !stripForm) w->SetCaption("Dimension Radius");
  }
  CheckRadio(kFirstAlignmentRadio, 4, kPairStep, IndexOfCode(kRadialCodes, std::size(kRadialCodes), code, 3));
  check[0] = app.m_staged.staticDimension != 0;
  if (platform::Dialog* w = Window()) w->CheckDlgButton(kDrawAsTextCheck, check[0]);
  return CCommandOptionDialog::OnInitDialog();
}

bool CDimDiameterDialog::OnControlCommand(int controlId, std::uint16_t code) {
  // Accepts the even ids 4022 to 4028, the pictures. 4024 gives index 1, kDimHorizontal, and
  // checks radio 4023.
  if (code == 0 && controlId >= 4022 && controlId <= 4028 && (controlId - 4022) % kPairStep == 0) {
    const std::int32_t index = (controlId - 4022) / kPairStep;
    HalvApp()->m_inputSettings.dimensionSubType = kRadialCodes[index];
    CheckRadio(kFirstAlignmentRadio, 4, kPairStep, index);
    return true;
  }
  return CDimensionBoxBase::OnControlCommand(controlId, code);
}

bool CDimDiameterDialog::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId < 4022 || item.controlId > 4028 || (item.controlId - 4022) % kPairStep != 0)
    return CDimensionBoxBase::OnDrawItem(item);
  // Disabled / normal pictures per alignment, diameter then radius.
  static constexpr int kPictures[2][4][2] = {
      {{5144, 5144}, {5111, 5112}, {5113, 5114}, {5115, 5116}},
      {{5145, 5145}, {5117, 5118}, {5119, 5120}, {5121, 5122}},
  };
  const int kind = RunningCommand() == kCmdDimRadius ? 1 : 0;
  const int index = (item.controlId - 4022) / kPairStep;
  // The disabled picture is in column 0. For a radius, an enabled 4026 gives row (4026 - 4022) / 2
  // = 2 and picture 5120.
  DrawAlignmentPicture(item, kPictures[kind][index][item.disabled ? 0 : 1]);
  return true;
}

void CDimDiameterDialog::StoreSettings() {
  CHALVApp& app = *HalvApp();
  const std::int32_t radio = CheckedRadio(kFirstAlignmentRadio, 4, kPairStep);
  choice[0] = radio;
  const std::uint16_t code = radio >= 0 && radio < 3 ? kRadialCodes[radio] : kDimAligned;
  app.m_inputSettings.dimensionSubType = code;
  const CHALVDoc* doc = CurrentDocument();
  // Unlike the arc box, this one prefers the document's running command and falls back on
  // commandId only without a document.
  const std::uint16_t running = doc ? doc->m_wRunningCommand : RunningCommand();
  if (running == kCmdDimDiameter) app.m_dimStyle.m_wDimDiameterType = code;
  if (running == kCmdDimRadius) app.m_dimStyle.m_wDimRadiusType = code;
  StoreDrawAsText();
  StoreOpenPanes();
}

// ---- Pullout -----------------------------------------------------------------------------

CPulloutDialog::CPulloutDialog(CMainFrame* parent) : CDimensionBoxBase(kPulloutTemplate, parent) {
  // The text last used is offered again.
  if (const CHALVApp* app = HalvApp()) text = app->GetPulloutText();
}

bool CPulloutDialog::DoDataExchange(bool save) {
  ExchangeText(Window(), save, kTextField, text, kMaxTextChars);
  return true;
}

int CPulloutDialog::OnInitDialog() {
  commandId = RunningCommand();
  CCommandOptionDialog::OnInitDialog();
  if (platform::Dialog* w = Window()) {
    // Focusing and selecting follow the base initialisation; with the whole text selected, typing
    // replaces it. The 0 returned says, by Windows convention, that the focus is already set.
    w->SetFocusToDlgItem(kTextField);
    w->SelectDlgItemText(kTextField);
  }
  return 0;
}

void CPulloutDialog::StoreSettings() {
  StoreOpenPanes();
  HalvApp()->SetPulloutText(text);
}

void CPulloutDialog::DestroyWindow() {
  // Closed here already, which is why the call below can go straight to CCommandOptionDialog and
  // pass over CDimensionBoxBase.
  panes.CloseAll();
  // The text as last read back.
  if (hasWindow) HalvApp()->SetPulloutText(text);
  CCommandOptionDialog::DestroyWindow();
}

// ---- Balloon -----------------------------------------------------------------------------

CBalloonDialog::CBalloonDialog(CMainFrame* parent) : CDimensionBoxBase(kBalloonTemplate, parent) {
  if (const CHALVApp* app = HalvApp()) {
    number[0] = app->m_cmdOptions.balloonSize;
    text = app->GetPulloutText();
  }
}

bool CBalloonDialog::DoDataExchange(bool save) {
  // A refused size shows its range and keeps the previous size: the
  // exchange itself goes on.
  ExchangeNumber(Window(), save, kBalloonSize, number[0], &sizeModified);
  ExchangeText(Window(), save, kTextField, text, kMaxTextChars);
  return true;
}

bool CBalloonDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kSizeField && code == platform::kEnChange) {
    // Only marks the field as edited; ExchangeNumber receives the flag at the next exchange.
    sizeModified = true;
    return true;
  }
  if (controlId == kSizeField && code == platform::kEnKillFocus) {
    // Leaving the field is what applies the new size, so the running command is not read back at
    // each keystroke.
    ReadBackRunningCommand();
    return true;
  }
  return CDimensionBoxBase::OnControlCommand(controlId, code);
}

void CBalloonDialog::StoreSettings() {
  // This box has no OnInitDialog of its own, so the command is pinned here; once commandId is
  // nonzero this changes nothing.
  commandId = RunningCommand();
  StoreOpenPanes();
  CHALVApp& app = *HalvApp();
  app.SetPulloutText(text);
  app.m_cmdOptions.balloonSize = number[0];
}

void CBalloonDialog::DestroyWindow() {
  panes.CloseAll();
  // The text and the size as last read back.
  if (hasWindow) {
    CHALVApp& app = *HalvApp();
    app.SetPulloutText(text);
    app.m_cmdOptions.balloonSize = number[0];
  }
  CCommandOptionDialog::DestroyWindow();
}
