/*
 * Connects the option boxes of several drawing, fillet and merge commands to their inherited
 * choice, number and check slots. DoDataExchange carries values both ways and reports whether the
 * numeric fields were accepted, while OnControlCommand reacts to focus, typing and clicks, largely
 * through two shared helpers. Boxes with a modified flag set it on a change and exchange when the
 * field is left; the other numeric fields at most select their text on focus. The merge strip also
 * shares its "select when created" choice with the application object, so that choice outlives the
 * box.
 */
#include "ui/dialogs/command/editdialogs_b.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/dialogs/dialog.h"
#include "ui/dialogs/command/optionfields.h"

namespace {

// Floating templates (the strips are the box table's).
constexpr std::uint16_t kCircleTangentTemplate = 8229;
constexpr std::uint16_t kDrawPerpendicularTemplate = 8218;
constexpr std::uint16_t kSurfacePatchTemplate = 8217;
constexpr std::uint16_t kPerpendicularPlaneTemplate = 8250;
constexpr std::uint16_t kFilletCornerTemplate = 8240;
constexpr std::uint16_t kFilletEdgeTemplate = 8241;
constexpr std::uint16_t kMergeStripTemplate = 8062;
constexpr std::uint16_t kDistanceTemplate = 8216;
constexpr std::uint16_t kSegmentTemplate = 8220;

// Controls.
constexpr int kDrawAsFirstRadio = 3400;  // Circle, Plane, Line
// ExchangeRadio is given only the first id and this count, so the buttons need consecutive ids,
// 3400 to 3402, in the order of choice[0].
constexpr int kDrawAsRadios = 3;
constexpr int kCircleRadiusField = 3043;
constexpr int kSelectedOnlyCheck = 3689;
constexpr int kPerpendicularLengthField = 3044;
constexpr int kPlanesAcrossField = 3041;
constexpr int kPlanesDownField = 3042;
constexpr int kPlaneWidthField = 3047;
constexpr int kCornerRadiusField = 3050;
constexpr int kCornerFacetsField = 3051;
constexpr int kEdgeFirstRadiusField = 3052;
constexpr int kEdgeSecondRadiusField = 3053;
constexpr int kEdgeFacetsField = 3054;
constexpr int kOriginalScaleCheck = 3200;
constexpr int kSelectWhenCreatedCheck = 3505;
constexpr int kDistanceField = 4017;
constexpr int kSectionsField = 3208;

// The commands whose merge strip offers "Select object when created".
constexpr std::uint16_t kCmdMerge = 10043;
constexpr std::uint16_t kCmdInsertDrawing = 10412;
constexpr std::uint16_t kCmdLoadSymbol = 10471;
constexpr std::uint16_t kCmdPaste = 57637;

// FormatTrimmed's precision that stands for the application's.
constexpr int kApplicationPrecision = 100;

// Being above zero, this keeps zero and negative values out of range for the length and radius
// fields below.
constexpr double kMinLength = 1e-5;
constexpr double kMaxLength = 1e10;
constexpr NumericField kTangentRadius{kCircleRadiusField, kMinLength, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kPerpendicularLength{kPerpendicularLengthField, kMinLength, kMaxLength, kEntryCoordPrecision,
                                            kFieldLength};
constexpr NumericField kPlanesAcross{kPlanesAcrossField, 1.0, 199.0, 0, kFieldNumber};
constexpr NumericField kPlanesDown{kPlanesDownField, 1.0, 199.0, 0, kFieldNumber};
constexpr NumericField kPlaneWidth{kPlaneWidthField, kMinLength, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kCornerRadius{kCornerRadiusField, kMinLength, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kCornerFacets{kCornerFacetsField, 1.0, 198.0, 0, kFieldNumber};
constexpr NumericField kEdgeFirstRadius{kEdgeFirstRadiusField, kMinLength, kMaxLength, kEntryCoordPrecision,
                                        kFieldLength};
constexpr NumericField kEdgeSecondRadius{kEdgeSecondRadiusField, kMinLength, kMaxLength, kEntryCoordPrecision,
                                         kFieldLength};
constexpr NumericField kEdgeFacets{kEdgeFacetsField, 1.0, 199.0, 0, kFieldNumber};
constexpr NumericField kParallelDistance{kDistanceField, kMinLength, kMaxLength, kEntryCoordPrecision, kFieldLength};
// Zero is in range here, unlike the plane and facet counts above, which start at 1.
constexpr NumericField kSections{kSectionsField, 0.0, 1000.0, 0, kFieldNumber};

// A count read as a number and truncated when stored.
bool ExchangeTruncatedCount(platform::Dialog* window, bool save, const NumericField& field, std::int32_t& value) {
  // Starts from the stored count, so when ExchangeNumber leaves number untouched the old count is
  // written back unchanged. The store does not wait for accepted; a caller learns of a refusal
  // only from the result. Truncation drops the fraction, so 7.9 would be stored as 7, not 8.
  double number = value;
  const bool accepted = ExchangeNumber(window, save, field, number);
  if (save) value = static_cast<std::int32_t>(std::trunc(number));
  return accepted;
}

// The document the box serves: its own, else the current one.
CHALVDoc* BoxDocument(const CCommandOptionDialog& box) {
  // Null is possible when neither the box nor the application can name a document. HasSelection
  // turns that into false, while the merge strip tests for it itself.
  if (box.document) return box.document;
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

bool HasSelection(const CCommandOptionDialog& box) {
  const CHALVDoc* doc = BoxDocument(box);
  return doc && doc->HasSelection();
}

// The focus of any of the fields selects its text.
bool SelectsOnFocus(CCommandOptionDialog& box, int controlId, std::uint16_t code, std::initializer_list<int> fields) {
  // Events other than gaining the focus, and fields not in the list, give false, so the box
  // reports them as not handled.
  if (code != platform::kEnSetFocus) return false;
  for (const int field : fields) {
    if (field == controlId) {
      box.SelectFocusedEditText();
      return true;
    }
  }
  return false;
}

// A length field read only once typed into: its focus selects the text, a
// change marks it, leaving it runs leaveAction.
template <typename LeaveAction>
bool ModifiedFieldEvent(CCommandOptionDialog& box, int fieldId, bool& modified, int controlId, std::uint16_t code,
                        LeaveAction leaveAction) {
  // Handles three events of one field and reports the rest as not handled. It sets the flag but
  // never clears it; the boxes hand the same flag to ExchangeNumber in their DoDataExchange.
  if (controlId != fieldId) return false;
  if (code == platform::kEnSetFocus) {
    box.SelectFocusedEditText();
  } else if (code == platform::kEnChange) {
    modified = true;
  } else if (code == platform::kEnKillFocus) {
    // Runs whenever the field loses the keyboard, typed into or not. The action is called at once
    // and not kept, so a lambda that captures the box cannot outlive it.
    leaveAction();
  } else {
    return false;
  }
  return true;
}

}  // namespace

// ---- Circle Tangent to 2 Lines ------------------------------------------------------

CCircleTangentDialog::CCircleTangentDialog(CMainFrame* parent) : CCommandOptionDialog(kCircleTangentTemplate, parent) {
  // None of the three forms is chosen at the start. The radius of 1 lies within the field's range,
  // so an untouched box holds a usable value.
  choice[0] = -1;
  number[0] = 1.0;
}

bool CCircleTangentDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  ExchangeRadio(window, save, kDrawAsFirstRadio, kDrawAsRadios, choice[0]);
  // A refused radius does not cut the exchange short: the check below is still exchanged, and the
  // refusal is passed on in the result.
  const bool accepted = ExchangeNumber(window, save, kTangentRadius, number[0], &radiusModified);
  ExchangeCheck(window, save, kSelectedOnlyCheck, check[0]);
  return accepted;
}

int CCircleTangentDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  if (platform::Dialog* window = Window()) {
    // The radius shows without trailing zeros; writing it marks the field,
    // which is then cleared: nothing was typed yet.
    std::string shown;
    // Written after the base class's start-up, so this text replaces whatever was put in the field
    // there: 2.5 is shown rather than 2.500.
    FormatTrimmed(shown, number[0], kApplicationPrecision);
    window->SetDlgItemText(kCircleRadiusField, shown);
    window->EnableDlgItem(kSelectedOnlyCheck, HasSelection(*this));
  }
  // Has to follow the text write above; cleared before it, the flag would be set again by the
  // change event.
  radiusModified = false;
  return 1;
}

bool CCircleTangentDialog::OnControlCommand(int controlId, std::uint16_t code) {
  // Leaving the radius calls ReadBackRunningCommand, whereas the length and width boxes below only
  // read their own controls.
  return ModifiedFieldEvent(*this, kCircleRadiusField, radiusModified, controlId, code, ReadBackRunningCommand);
}

// ---- Perpendicular from a Line ------------------------------------------------------

CDrawPerpendicularDialog::CDrawPerpendicularDialog(CMainFrame* parent)
    : CCommandOptionDialog(kDrawPerpendicularTemplate, parent) {
  number[0] = 1.0;
}

bool CDrawPerpendicularDialog::DoDataExchange(bool save) {
  // The length is exchanged once, through the number reader only: a second
  // plain exchange would round an untouched length to the shown decimals.
  platform::Dialog* window = Window();
  const bool accepted = ExchangeNumber(window, save, kPerpendicularLength, number[0], &lengthModified);
  ExchangeCheck(window, save, kSelectedOnlyCheck, check[0]);
  return accepted;
}

int CDrawPerpendicularDialog::OnInitDialog() {
  if (platform::Dialog* window = Window()) {
    // Shown in any case but enabled only with a selection, so without one the user sees the option
    // greyed out.
    window->ShowDlgItem(kSelectedOnlyCheck, true);
    window->EnableDlgItem(kSelectedOnlyCheck, HasSelection(*this));
  }
  return CCommandOptionDialog::OnInitDialog();
}

bool CDrawPerpendicularDialog::OnControlCommand(int controlId, std::uint16_t code) {
  // Leaving the length exchanges the whole box, so the check is read along with it.
  return ModifiedFieldEvent(*this, kPerpendicularLengthField, lengthModified, controlId, code,
                            [this] { UpdateData(true); });
}

// ---- Surface Patch ------------------------------------------------------------------

CSurfacePatchDialog::CSurfacePatchDialog(CMainFrame* parent) : CCommandOptionDialog(kSurfacePatchTemplate, parent) {
  choice[0] = 6;
  choice[1] = 6;
}

bool CSurfacePatchDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  // Both counts are exchanged before the results are joined. Written as a single && expression, a
  // refused first count would leave the second one unread.
  const bool across = ExchangeTruncatedCount(window, save, kPlanesAcross, choice[0]);
  const bool down = ExchangeTruncatedCount(window, save, kPlanesDown, choice[1]);
  return across && down;
}

bool CSurfacePatchDialog::OnControlCommand(int controlId, std::uint16_t code) {
  // Only gaining the focus is handled. Typing in a count or leaving it starts no exchange here, so
  // the slots keep their values until the next one.
  return SelectsOnFocus(*this, controlId, code, {kPlanesAcrossField, kPlanesDownField});
}

// ---- Perpendicular Plane ------------------------------------------------------------

CPerpendicularPlaneDialog::CPerpendicularPlaneDialog(CMainFrame* parent)
    : CCommandOptionDialog(kPerpendicularPlaneTemplate, parent) {
  number[0] = 1.0;
}

bool CPerpendicularPlaneDialog::DoDataExchange(bool save) {
  // This is the box's only control, so its result is that of the whole exchange. The flag tells
  // ExchangeNumber whether the width was typed into.
  return ExchangeNumber(Window(), save, kPlaneWidth, number[0], &widthModified);
}

bool CPerpendicularPlaneDialog::OnControlCommand(int controlId, std::uint16_t code) {
  return ModifiedFieldEvent(*this, kPlaneWidthField, widthModified, controlId, code, [this] { UpdateData(true); });
}

// ---- Fillet Corner ------------------------------------------------------------------

CFilletCornerDialog::CFilletCornerDialog(CMainFrame* parent) : CCommandOptionDialog(kFilletCornerTemplate, parent) {
  // The starting radius and facet count lie within their fields' ranges, so the box can be
  // accepted without typing.
  number[0] = 1.0;
  choice[0] = 8;
}

bool CFilletCornerDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  // No modified flag is passed, since this box does not follow typing in the radius as the tangent
  // and perpendicular boxes do.
  const bool radius = ExchangeNumber(window, save, kCornerRadius, number[0]);
  const bool facets = ExchangeTruncatedCount(window, save, kCornerFacets, choice[0]);
  return radius && facets;
}

bool CFilletCornerDialog::OnControlCommand(int controlId, std::uint16_t code) {
  return SelectsOnFocus(*this, controlId, code, {kCornerRadiusField, kCornerFacetsField});
}

// ---- Fillet Edge --------------------------------------------------------------------

CFilletEdgeDialog::CFilletEdgeDialog(CMainFrame* parent) : CCommandOptionDialog(kFilletEdgeTemplate, parent) {
  number[0] = 1.0;
  number[1] = 1.0;
  choice[0] = 8;
}

bool CFilletEdgeDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  const bool first = ExchangeNumber(window, save, kEdgeFirstRadius, number[0]);
  const bool second = ExchangeNumber(window, save, kEdgeSecondRadius, number[1]);
  const bool facets = ExchangeTruncatedCount(window, save, kEdgeFacets, choice[0]);
  // Joined only after the three exchanges have run, so one refused field does not keep the others
  // from being exchanged.
  return first && second && facets;
}

bool CFilletEdgeDialog::OnControlCommand(int controlId, std::uint16_t code) {
  // A field left out of this list would still take the keyboard, but its old text would not be
  // selected for overtyping.
  return SelectsOnFocus(*this, controlId, code, {kEdgeFirstRadiusField, kEdgeSecondRadiusField, kEdgeFacetsField});
}

// ---- Merge strip --------------------------------------------------------------------

CMergeOptionDialog::CMergeOptionDialog(CMainFrame* parent) : CCommandOptionDialog(kMergeStripTemplate, parent) {
  // The check starts from the choice last stored in the application, and is on when there is no
  // application object.
  const CHALVApp* app = HalvApp();
  check[1] = app ? app->m_nSelectWhenCreated != 0 : true;
}

bool CMergeOptionDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  ExchangeCheck(window, save, kOriginalScaleCheck, check[0]);
  ExchangeCheck(window, save, kSelectWhenCreatedCheck, check[1]);
  // Runs in both directions of the exchange. When the box is being filled this stores the value
  // the check was just given, and any nonzero setting becomes 1: a 5 read by the constructor is
  // written back as 1.
  if (CHALVApp* app = HalvApp()) app->m_nSelectWhenCreated = check[1] ? 1 : 0;
  return true;
}

int CMergeOptionDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  if (platform::Dialog* window = Window()) {
    const CHALVDoc* doc = BoxDocument(*this);
    // Without a document the command is taken as 0, which matches none of the four, so the check
    // is not offered.
    const std::uint16_t running = doc ? doc->m_wRunningCommand : 0;
    const bool offered = running == kCmdMerge || running == kCmdInsertDrawing || running == kCmdLoadSymbol ||
                         running == kCmdPaste;
    // Hiding the check does not take it out of DoDataExchange: check[1] is still exchanged and
    // stored in the application under commands that do not offer it.
    window->ShowDlgItem(kSelectWhenCreatedCheck, offered);
    window->EnableDlgItem(kSelectWhenCreatedCheck, offered);
  }
  return 1;
}

bool CMergeOptionDialog::OnControlCommand(int controlId, std::uint16_t code) {
  // Only a click on the original scale check is passed to the running command at once. A click on
  // the other check is reported as not handled and is picked up by the next exchange.
  if (controlId != kOriginalScaleCheck || code != 0) return false;
  ReadBackRunningCommand();
  return true;
}

// ---- Parallel by Distance -----------------------------------------------------------

CDistanceDialog::CDistanceDialog(CMainFrame* parent) : CCommandOptionDialog(kDistanceTemplate, parent) {}

bool CDistanceDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  // The distance is exchanged without a modified flag, and the check after it is exchanged even
  // when the distance is refused.
  const bool accepted = ExchangeNumber(window, save, kParallelDistance, number[0]);
  ExchangeCheck(window, save, kSelectedOnlyCheck, check[0]);
  return accepted;
}

int CDistanceDialog::OnInitDialog() {
  // A missing document counts as no selection and leaves the check disabled.
  if (platform::Dialog* window = Window()) window->EnableDlgItem(kSelectedOnlyCheck, HasSelection(*this));
  CCommandOptionDialog::OnInitDialog();
  return 0;
}

// ---- Segment ------------------------------------------------------------------------

CSegmentDialog::CSegmentDialog(CMainFrame* parent) : CCommandOptionDialog(kSegmentTemplate, parent) {}

bool CSegmentDialog::DoDataExchange(bool save) {
  // Accepts 0 to 1000 sections and stores them as a whole number through the truncating helper.
  return ExchangeTruncatedCount(Window(), save, kSections, choice[0]);
}
