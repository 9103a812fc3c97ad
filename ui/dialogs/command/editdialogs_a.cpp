/*
 * Moves values between the controls of these option boxes and the inherited choice, number and
 * check slots, and fits the controls to the drawing being edited. Control events arrive in
 * OnControlCommand; where fresh values are needed it calls UpdateData(true) first and then uses
 * the slots to change the box or the application's settings. The start-up handlers ask the
 * document whether it is flat, has a selection or is being dragged, and hide or disable what does
 * not apply. An exchange with several fields does not stop at a refused one, so the later slots
 * are still exchanged.
 */
#include "ui/dialogs/command/editdialogs_a.h"

#include <algorithm>

#include "app/commandids.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "ui/dialogs/command/optionfields.h"
#include "view/halvview.h"

namespace {

// Templates: the floating form (the strips are the box table's).
constexpr std::uint16_t kTrimTemplate = 8249;
constexpr std::uint16_t kArrayTemplate = 8233;
constexpr std::uint16_t kScaleTemplate = 8235;
constexpr std::uint16_t kMirrorTemplate = 8232;
constexpr std::uint16_t kJoinTemplate = 8215;
constexpr std::uint16_t kStretchTemplate = 8246;
constexpr std::uint16_t kSurfaceConnectTemplate = 8255;
constexpr std::uint16_t kApplyToSelectionTemplate = 8244;

// Controls.
constexpr int kTrimShorterEndCheck = 3678;
constexpr int kDirection1Field = 3028;
constexpr int kDirection2Label = 4247;
constexpr int kDirection2Field = 3029;
constexpr int kDirection3Label = 3225;
constexpr int kDirection3Field = 3030;
constexpr int kAlongCurveCheck = 3728;
constexpr int kPerpendicularCheck = 3506;
constexpr int kScaleXField = 3036;
constexpr int kScaleYField = 3037;
constexpr int kScaleZField = 3038;
constexpr std::array<int, 3> kScaleLabels{4248, 3703, 4246};
constexpr int kZoomFactorField = 3007;
// The mirror's axis buttons, in the order of its index.
constexpr std::array<int, 5> kMirrorAxisRadios{3414, 3415, 3416, 3417, 3576};
constexpr int kMirrorZAxisRadio = 3416;
constexpr int kMakeCopyCheck = 3577;
constexpr int kMirrorTextCheck = 4376;
constexpr int kRangeBoxCheck = 3687;
constexpr int kEndpointsOnlyCheck = 3688;
constexpr int kSelectedOnlyCheck = 3689;
constexpr int kConnectionTypeList = 3201;
constexpr int kPlanesField = 3039;
constexpr int kBreaksField = 3040;

constexpr double kMaxCount = 1000.0;
// The lower limit lies above zero, so zero and negative factors are out of range: a typed factor
// can neither flatten nor flip the selection.
constexpr double kMinFactor = 1e-5;
constexpr double kMaxFactor = 1e10;
// Counts run from 1 to 1000 without decimals, so no direction can be set to zero copies. The
// constructor's starting value of 1 is the lowest count accepted.
constexpr NumericField kDirection1{kDirection1Field, 1.0, kMaxCount, 0, kFieldNumber};
constexpr NumericField kDirection2{kDirection2Field, 1.0, kMaxCount, 0, kFieldNumber};
constexpr NumericField kDirection3{kDirection3Field, 1.0, kMaxCount, 0, kFieldNumber};
constexpr std::int32_t kMostPlanes = 198;
// BreakLimit divides this among the gaps between the entered points, so it is the limit of one gap
// only while there are at most two points.
constexpr std::int32_t kMostBreaks = 198;
constexpr NumericField kPlanes{kPlanesField, 1.0, kMostPlanes, 0, kFieldNumber};

// The drawing a box serves: the one it was started for, else the current one.
CHALVDoc* BoxDocument(const CCommandOptionDialog& box) {
  // The result is null when the box has no document of its own and there is no application or
  // current document.
  if (box.document) return box.document;
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// A missing document counts as not flat and as having no selection, so callers need no null test.
// The controls for the third dimension then stay enabled.
bool Is2D(const CHALVDoc* doc) { return doc && DocumentIs2D(*doc); }
bool HasSelection(const CHALVDoc* doc) { return doc && doc->HasSelection() != 0; }

// The index of the checked button among the ids (-1 none).
template <std::size_t N>
void ExchangeRadioIds(platform::Dialog* window, bool save, const std::array<int, N>& ids, std::int32_t& index) {
  // Only the first id is looked for. Where it is absent, index keeps its value in both directions
  // of the exchange.
  if (!window || !window->HasDlgItem(ids[0])) return;
  if (save) {
    // Cleared first, so a group with nothing checked reads as -1. The index is the position in
    // ids, not a difference of ids: the mirror's buttons jump from 3417 to 3576, and 3576 reads as
    // 4.
    index = -1;
    for (std::size_t i = 0; i < N; ++i)
      if (window->IsDlgButtonChecked(ids[i])) index = static_cast<std::int32_t>(i);
  } else {
    // Every button is set one way or the other, so an index of -1 unchecks the whole group.
    for (std::size_t i = 0; i < N; ++i) window->CheckDlgButton(ids[i], static_cast<std::int32_t>(i) == index);
  }
}

// A field that lost the keyboard while the box's own exchange runs (the
// range message took it) is left alone: reading it again would show the
// message a second time.
bool ExchangeRunning() {
  const CHALVApp* app = HalvApp();
  return app && app->m_bOptionExchangeInProgress;
}

}  // namespace

// ---- Trim --------------------------------------------------------------------------

CTrimDialog::CTrimDialog(CMainFrame* parent) : CCommandOptionDialog(kTrimTemplate, parent) {}

bool CTrimDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kTrimShorterEndCheck, check[0]);
  return true;
}

int CTrimDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  // Comes after the base class's start-up, so nothing done there can take the keyboard back from
  // the main frame.
  FocusMainFrame();
  return 0;
}

// ---- Array -------------------------------------------------------------------------

CArrayDialog::CArrayDialog(CMainFrame* parent) : CCommandOptionDialog(kArrayTemplate, parent) {
  choice[0] = choice[1] = choice[2] = 1;
}

// While direction 3 is disabled, choice[2] is neither read nor shown and keeps its earlier value.
// Direction 2 is exchanged even while ShowDirections has its field disabled.
bool CArrayDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  bool accepted = ExchangeCount(window, save, kDirection1, choice[0]);
  // The call stands to the left of && so that it runs even after a refusal. With the operands
  // swapped, a refused first count would leave the second one unread.
  accepted = ExchangeCount(window, save, kDirection2, choice[1]) && accepted;
  // The third direction counts only while it can be typed into.
  if (window && window->IsDlgItemEnabled(kDirection3Field))
    accepted = ExchangeCount(window, save, kDirection3, choice[2]) && accepted;
  ExchangeCheck(window, save, kAlongCurveCheck, check[0]);
  ExchangeCheck(window, save, kPerpendicularCheck, check[1]);
  return accepted;
}

// Goes by check[0] and not by the control, so a click has to be exchanged before this is called.
// For the directions it changes only the enabled state; OnInitDialog hides the third one in a flat
// drawing.
void CArrayDialog::ShowDirections() {
  platform::Dialog* window = Window();
  if (!window) return;
  const bool alongCurve = check[0];
  window->EnableDlgItem(kDirection2Label, !alongCurve);
  window->EnableDlgItem(kDirection2Field, !alongCurve);
  // A flat drawing has no third direction, curve or not.
  const bool third = !alongCurve && !Is2D(BoxDocument(*this));
  window->EnableDlgItem(kDirection3Label, third);
  window->EnableDlgItem(kDirection3Field, third);
  window->ShowDlgItem(kPerpendicularCheck, alongCurve);
}

int CArrayDialog::OnInitDialog() {
  if (platform::Dialog* window = Window(); window && Is2D(BoxDocument(*this))) {
    window->ShowDlgItem(kDirection3Label, false);
    window->ShowDlgItem(kDirection3Field, false);
  }
  // Precedes the base class's start-up because DoDataExchange goes by the enabled state of the
  // third field; an exchange run from there already finds it settled.
  ShowDirections();
  CCommandOptionDialog::OnInitDialog();
  return 1;
}

bool CArrayDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kAlongCurveCheck && code == 0) {
    // Brings the click into check[0] for ShowDirections. A refused count does not prevent this,
    // since DoDataExchange goes on to the checks in any case.
    UpdateData(true);
    ShowDirections();
    return true;
  }
  const bool field = controlId == kDirection1Field || controlId == kDirection2Field || controlId == kDirection3Field;
  if (!field || code != platform::kEnSetFocus) return false;
  SelectFocusedEditText();
  return true;
}

// ---- Selection Scale and Selection Zoom ------------------------------------------------

template <std::size_t Fields>
CFactorOptionDialog<Fields>::CFactorOptionDialog(std::uint16_t templateId, CMainFrame* parent,
                                                 const std::array<int, Fields>& fieldIds)
    : CCommandOptionDialog(templateId, parent), fieldIds_(fieldIds) {
  // The fields count as valid until an exchange refuses one, and a factor of 1 leaves the size as
  // it is. Index i serves the ids, the flags and the inherited number slots alike.
  valid.fill(true);
  for (std::size_t i = 0; i < Fields; ++i) number[i] = 1.0;
}

// Refreshes the valid flags that CheckValidFields relies on. In the Scale box a refused Y gives
// true, false, true and the result false, with Z still exchanged.
template <std::size_t Fields>
bool CFactorOptionDialog<Fields>::DoDataExchange(bool save) {
  bool accepted = true;
  for (std::size_t i = 0; i < Fields; ++i) {
    const NumericField field{fieldIds_[i], kMinFactor, kMaxFactor, kEntryCoordPrecision, kFieldNumber};
    valid[i] = ExchangeNumber(Window(), save, field, number[i], &modified[i]);
    accepted = valid[i] && accepted;
  }
  return accepted;
}

template <std::size_t Fields>
bool CFactorOptionDialog<Fields>::CheckValidFields() {
  // The return value is not needed: the exchange refreshes the valid flags, and these also tell
  // which field was refused. With Y and Z both refused the loop ends at Y, and Z is reached only
  // once Y has been accepted.
  UpdateData(true);
  for (std::size_t i = 0; i < Fields; ++i) {
    if (valid[i]) continue;
    if (platform::Dialog* window = Window()) {
      window->SetFocusToDlgItem(fieldIds_[i]);
      window->SelectDlgItemText(fieldIds_[i]);
    }
    return false;
  }
  return true;
}

template <std::size_t Fields>
bool CFactorOptionDialog<Fields>::OnControlCommand(int controlId, std::uint16_t code) {
  // Other controls are reported as not handled. Past this test the id is known to be in the list,
  // so the second search cannot give an index outside the arrays.
  if (std::find(fieldIds_.begin(), fieldIds_.end(), controlId) == fieldIds_.end()) return false;
  const std::size_t index =
      static_cast<std::size_t>(std::find(fieldIds_.begin(), fieldIds_.end(), controlId) - fieldIds_.begin());
  if (code == platform::kEnSetFocus) {
    SelectFocusedEditText();
  } else if (code == platform::kEnChange) {
    modified[index] = true;
  } else if (code == platform::kEnKillFocus) {
    // Leaving a field counts as handled even when the check is skipped.
    if (!ExchangeRunning()) CheckValidFields();
  } else {
    return false;
  }
  return true;
}

template <std::size_t Fields>
void CFactorOptionDialog<Fields>::OnOK() {
  // A refused factor ends here with nothing posted. Otherwise the view gets the keyboard before
  // Enter is posted, so the focus has already left the box when the command is handled.
  if (!CheckValidFields()) return;
  FocusActiveView();
  PostCommand(kCmdEnter);
}

// The template's members are defined in this source file, so the field counts used by boxes
// elsewhere have to be instantiated here. A box with, say, two factors would need a line of its
// own.
template class CFactorOptionDialog<3>;
template class CFactorOptionDialog<1>;

CScaleDialog::CScaleDialog(CMainFrame* parent)
    : CFactorOptionDialog<3>(kScaleTemplate, parent, {kScaleXField, kScaleYField, kScaleZField}) {}

int CScaleDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  platform::Dialog* window = Window();
  if (!window) return 0;
  const CHALVDoc* doc = BoxDocument(*this);
  // The drag is tested before the flat drawing, so dragging in a flat drawing hides Y and Z
  // instead of merely disabling Z.
  if (doc && doc->m_bDragging) {
    // A drag scales the same on every axis: only the X factor is left.
    window->ShowDlgItem(kScaleYField, false);
    window->ShowDlgItem(kScaleZField, false);
    for (int label : kScaleLabels) window->ShowDlgItem(label, false);
  } else if (Is2D(doc)) {
    // A flat drawing is scaled in its plane.
    window->EnableDlgItem(kScaleZField, false);
  }
  return 0;
}

// Created with the Zoom templates; its own template id is the Scale one.
CSelectionZoomDialog::CSelectionZoomDialog(CMainFrame* parent)
    : CFactorOptionDialog<1>(kScaleTemplate, parent, {kZoomFactorField}) {}

// ---- Selection Mirror --------------------------------------------------------------

CMirrorDialog::CMirrorDialog(CMainFrame* parent) : CCommandOptionDialog(kMirrorTemplate, parent) {
  // No axis is chosen at the start: -1 matches none of the buttons, so showing it leaves the group
  // unchecked.
  choice[0] = -1;
  check[0] = true;
  check[1] = true;
}

bool CMirrorDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  ExchangeRadioIds(window, save, kMirrorAxisRadios, choice[0]);
  ExchangeCheck(window, save, kMakeCopyCheck, check[0]);
  ExchangeCheck(window, save, kMirrorTextCheck, check[1]);
  return true;
}

int CMirrorDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  platform::Dialog* window = Window();
  const CHALVDoc* doc = BoxDocument(*this);
  if (!window) return 0;
  if (Is2D(doc)) window->EnableDlgItem(kMirrorZAxisRadio, false);
  // Mirror Text matters only where a selected entity is a text.
  bool text = false;
  if (doc) {
    const std::int32_t count = doc->CountSelected();
    // Selected entities are numbered from 1, and FindNthSelected gives a number one above the
    // entity's index: 5 means entity 4, while 0 becomes -1 and ends the loop. The search stops at
    // the first text, as one is enough.
    for (std::int32_t n = 1; n <= count && !text; ++n) {
      const std::int32_t entity = doc->FindNthSelected(n) - 1;
      if (entity < 0) break;
      const unsigned type = doc->GetEntityType(entity);
      text = type == kEntText3D || type == kEntTextArc;
    }
  }
  // Without a document the check is disabled as well. Disabling leaves check[1] alone, which the
  // constructor set to true.
  window->EnableDlgItem(kMirrorTextCheck, text);
  return 0;
}

// ---- Join Endpoints and Stretch ----------------------------------------------------

CRangeBoxOptionDialog::CRangeBoxOptionDialog(std::uint16_t templateId, CMainFrame* parent,
                                             std::size_t selectedOnlySlot)
    : CCommandOptionDialog(templateId, parent), selectedOnlySlot_(selectedOnlySlot) {}

CHALVDoc* CRangeBoxOptionDialog::Document() const { return BoxDocument(*this); }

bool CRangeBoxOptionDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kRangeBoxCheck, check[0]);
  // The derived box names the slot: 2 for Join, which uses slot 1 for a check of its own, and 1
  // for Stretch.
  ExchangeCheck(Window(), save, kSelectedOnlyCheck, check[selectedOnlySlot_]);
  return true;
}

int CRangeBoxOptionDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  if (platform::Dialog* window = Window()) {
    const CHALVDoc* doc = Document();
    const bool selection = HasSelection(doc);
    // The same answer both shows and enables the check, so without a selection it is hidden and
    // cannot be reached from the keyboard either.
    window->ShowDlgItem(kSelectedOnlyCheck, selection);
    window->EnableDlgItem(kSelectedOnlyCheck, selection);
    // A flat drawing's range box is flat.
    window->EnableDlgItem(kRangeBoxCheck, !Is2D(doc));
  }
  FocusMainFrame();
  return 0;
}

bool CRangeBoxOptionDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kRangeBoxCheck || code != 0) return false;
  CHALVApp* app = HalvApp();
  if (!app) return true;
  CHALVDoc* doc = Document();
  // The cross cursor shows the range box's form: drawn off in the old
  // form and on again in the new one.
  CHALVView* view = doc && doc->IsCommandFeedbackShown() ? doc->ActiveDrawingView() : nullptr;
  if (view) view->DrawCrossCursor(view->cursorPoint);
  UpdateData(true);
  // The setting is the reverse of the check: 0 with the 3-D range box on, 1 with it off. It has to
  // change between the two cursor drawings; changed before the first, the old form would not be
  // erased.
  app->m_cmdOptions.joinStretchSwitch = check[0] ? 0 : 1;
  if (view) view->DrawCrossCursor(view->cursorPoint);
  return true;
}

CJoinDialog::CJoinDialog(CMainFrame* parent) : CRangeBoxOptionDialog(kJoinTemplate, parent, 2) {}

bool CJoinDialog::DoDataExchange(bool save) {
  // Exchanges slots 0 and 2 and has no field that could be refused, so its result can be dropped.
  CRangeBoxOptionDialog::DoDataExchange(save);
  ExchangeCheck(Window(), save, kEndpointsOnlyCheck, check[1]);
  return true;
}

CStretchDialog::CStretchDialog(CMainFrame* parent) : CRangeBoxOptionDialog(kStretchTemplate, parent, 1) {}

// ---- Surface Connect ---------------------------------------------------------------

CSurfaceConnectDialog::CSurfaceConnectDialog(CMainFrame* parent)
    : CCommandOptionDialog(kSurfaceConnectTemplate, parent) {
  // No connection type is chosen at the start. Six breaks are allowed up to 34 entered points, as
  // 198 / 33 = 6; with 35 the limit is 5 and the exchange lowers them.
  choice[0] = -1;
  choice[1] = 6;
  choice[2] = 6;
}

// Four points leave three gaps, so each may have 198 / 3 = 66 breaks. Integer division rounds
// down, which keeps gaps times breaks within 198; from 200 points on the limit is 0. Up to one
// point the full 198 applies, which also avoids dividing by zero.
std::int32_t CSurfaceConnectDialog::BreakLimit(std::int32_t enteredPoints) {
  return enteredPoints > 1 ? kMostBreaks / (enteredPoints - 1) : kMostBreaks;
}

bool CSurfaceConnectDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  const CHALVDoc* doc = BoxDocument(*this);
  // Worked out anew at each exchange because the number of entered points can change while the box
  // is open. No document counts as no points.
  const std::int32_t limit = BreakLimit(doc ? doc->m_nEnteredPoints : 0);
  const NumericField breaks{kBreaksField, 0.0, static_cast<double>(limit), 0, kFieldNumber};
  // More breaks than the entered lines allow: the most allowed is shown
  // (and then read), with the keyboard in the field so the user sees it.
  if (choice[2] > limit) {
    choice[2] = limit;
    ExchangeCount(window, false, breaks, choice[2]);
    if (window) window->SetFocusToDlgItem(kBreaksField);
  }
  ExchangeListIndex(window, save, kConnectionTypeList, choice[0]);
  bool accepted = ExchangeCount(window, save, kPlanes, choice[1]);
  accepted = ExchangeCount(window, save, breaks, choice[2]) && accepted;
  return accepted;
}

int CSurfaceConnectDialog::OnInitDialog() {
  // The rows go in the order of choice[0]'s values, and before the base class's start-up, so that
  // an exchange run from there has rows to select.
  if (platform::Dialog* window = Window()) {
    if (platform::ListBoxSink* types = window->ListBox(kConnectionTypeList)) {
      types->AddString("Normal");
      types->AddString("Curved");
      types->AddString("Smooth");
    }
  }
  return CCommandOptionDialog::OnInitDialog();
}

bool CSurfaceConnectDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if ((controlId != kPlanesField && controlId != kBreaksField) || code != platform::kEnSetFocus) return false;
  SelectFocusedEditText();
  return true;
}

// ---- Selected Entities Only --------------------------------------------------------

CApplyToSelectionDialog::CApplyToSelectionDialog(CMainFrame* parent)
    : CCommandOptionDialog(kApplyToSelectionTemplate, parent) {}

bool CApplyToSelectionDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kSelectedOnlyCheck, check[0]);
  return true;
}

int CApplyToSelectionDialog::OnInitDialog() {
  // Enabled according to the selection at start-up; without a document the check stays disabled.
  if (platform::Dialog* window = Window()) window->EnableDlgItem(kSelectedOnlyCheck, HasSelection(BoxDocument(*this)));
  CCommandOptionDialog::OnInitDialog();
  FocusMainFrame();
  return 0;
}
