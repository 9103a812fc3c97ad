/*
 * Carries the settings of the shape commands between the controls of their option boxes and the
 * number, check and choice slots those boxes hold. Constructors give the slots their start values,
 * DoDataExchange copies slots and controls in either direction, and OnControlCommand reacts to
 * clicks, selections and focus changes. Where a box tracks user edits, OnInitDialog clears the
 * modified flag after the base class has set the box up, an order that must be kept. Two boxes
 * also work on state held by the application object: Extrude on the varying scale table and
 * Tickmark on the switch that decides what its first field means. A small table of arrowheads ties
 * list positions, pictures and type codes together for the Arrow box.
 */
#include "ui/dialogs/command/shapedialogs.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string>

#include "app/commandids.h"
#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/format.h"
#include "document/halvdoc.h"
#include "platform/draw/bitmapresource.h"
#include "platform/draw/dc.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/listbox.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/command/optionfields.h"

namespace {

// Templates: the floating form (the strips are the box table's).
constexpr std::uint16_t k2DBoxTemplate = 8221;
constexpr std::uint16_t kSphereTemplate = 8208;
constexpr std::uint16_t kCylinderTemplate = 8237;
constexpr std::uint16_t kRoundedBoxTemplate = 8212;
constexpr std::uint16_t kWallTemplate = 8253;
constexpr std::uint16_t kArrowTemplate = 8225;
constexpr std::uint16_t kExtrudeTemplate = 8238;
constexpr std::uint16_t kPointMarkTemplate = 8256;
constexpr std::uint16_t kTickMarksTemplate = 8248;
constexpr std::uint16_t kSlantTemplate = 8236;

// Controls.
constexpr int kAnyAngleCheck = 3180;
constexpr int kAsLineCheck = 3402;
constexpr int kLongitudeField = 3045;
constexpr int kLatitudeField = 3046;
// Shared by the sphere and cylinder boxes, which fill it with different items, so the same index
// has to be read in the light of its box.
constexpr int kTypeList = 3201;
constexpr int kFacetsField = 3012;
constexpr int kRoundedFacetsField = 3560;
constexpr int kRoundedRadiusField = 3561;
constexpr int kThicknessField = 3013;
constexpr int kArrowSizeField = 3015;
constexpr int kArrowheadList = 3206;
constexpr int kExtrudeScaleField = 3034;
constexpr int kPointLabel = 3191;
constexpr int kStepBackButton = 3192;
constexpr int kStepOnButton = 3193;
constexpr int kVaryingCheck = 3190;
constexpr int kAlongCurveCheck = 3728;
constexpr int kPerpendicularCheck = 3729;
constexpr int kMarkSizeField = 3216;
constexpr int kCrossButton = 3212;  // then box, circle, circle and box
// The four button ids run from 3212 to 3215 in style order. A style is computed as id minus
// kCrossButton plus 1, so the ids must stay consecutive.
constexpr int kStyleButtons = 4;
constexpr int kMarkSameAsButton = 3217;
constexpr int kFirstTickLabel = 4155;
constexpr int kFirstTickField = 4156;
constexpr int kDivisionsField = 4157;
constexpr int kLargeTickField = 4158;
constexpr int kSmallTickField = 4159;
constexpr int kChangeButton = 4160;
// The axis is computed as id minus kSlantXRadio, which needs the four ids 4162 to 4165 in this
// order. The angle field at 4161 lies just below the range.
constexpr int kSlantXRadio = 4162;  // then Y, Z, free
constexpr int kSlantAngleField = 4161;

// Commands.
constexpr std::uint16_t kCmdPointMarkSameAs = 10458;

constexpr double kMaxLength = 1e10;
constexpr int kTwoDecimals = 2;
constexpr int kThreeDecimals = 3;
constexpr std::int32_t kBoxCornerPoints = 2;

// Each descriptor gives the control, the lower and upper bound, the decimals and the kind of
// value.
constexpr NumericField kLongitude{kLongitudeField, 3.0, 198.0, 0, kFieldNumber};
constexpr NumericField kLatitude{kLatitudeField, 3.0, 198.0, 0, kFieldNumber};
constexpr NumericField kFacets{kFacetsField, 3.0, 198.0, 0, kFieldNumber};
constexpr NumericField kRoundedFacets{kRoundedFacetsField, 3.0, 198.0, 0, kFieldNumber};
constexpr NumericField kRoundedRadius{kRoundedRadiusField, 1e-10, kMaxLength, kEntryCoordPrecision, kFieldNumber};
constexpr NumericField kThickness{kThicknessField, 1e-5, kMaxLength, kEntryCoordPrecision, kFieldLength};
// Zero is within the range here, unlike for the wall thickness, and is the value the Arrow box
// starts with.
constexpr NumericField kArrowSize{kArrowSizeField, 0.0, kMaxLength, kEntryCoordPrecision, kFieldLength};
constexpr NumericField kExtrudeScale{kExtrudeScaleField, 0.00001, kMaxLength, kTwoDecimals, kFieldNumber};
constexpr NumericField kMarkSize{kMarkSizeField, 1e-10, kMaxLength, kEntryCoordPrecision, kFieldLength};
// This and the next descriptor name the same control. CTickMarksDialog picks one of them at each
// exchange, so the field takes decimals as a distance but whole numbers as a section count.
constexpr NumericField kTickDistance{kFirstTickField, 0.0001, 100000.0, kTwoDecimals, kFieldNumber};
constexpr NumericField kTickSections{kFirstTickField, 0.0, 100.0, 0, kFieldNumber};
constexpr NumericField kDivisions{kDivisionsField, 0.0, 100.0, 0, kFieldNumber};
constexpr NumericField kLargeTick{kLargeTickField, 0.0, 100.0, kTwoDecimals, kFieldNumber};
constexpr NumericField kSmallTick{kSmallTickField, 0.0, 100.0, kTwoDecimals, kFieldNumber};
// The slant angle wraps into its range instead of being refused.
constexpr NumericField kSlantAngle{kSlantAngleField, -360.0, 360.0, kThreeDecimals, kFieldBearing};

// The box's own document wins over the application's current one. The result is null when the box
// has none and there is no application, so callers must test it.
CHALVDoc* BoxDocument(const CCommandOptionDialog& box) {
  if (box.document) return box.document;
  CHALVApp* app = HalvApp();
  return app ? app->GetCurrentDocument() : nullptr;
}

// Adds the items in the order given, and that order fixes the index kept in the box's choice slot.
// Reordering a caller's items changes the meaning of stored choices. Without a window or a list
// nothing happens.
void FillList(platform::Dialog* window, int controlId, std::initializer_list<const char*> items) {
  platform::ListBoxSink* list = window ? window->ListBox(controlId) : nullptr;
  if (!list) return;
  for (const char* item : items) list->AddString(item);
}

// A refused entry keeps the focus in its field, its text selected.
void RefocusField(CCommandOptionDialog& box, int controlId) {
  platform::Dialog* window = box.Window();
  if (!window) return;
  window->SetFocusToDlgItem(controlId);
  window->SelectDlgItemText(controlId);
}

// The arrowheads in list order: picture and type code.
struct Arrowhead {
  int bitmap;
  int code;
};
// The codes 0 to 11 each occur once, so the lookups by index and by code are inverses: index 0 has
// code 1, index 2 has code 4 and index 11 has code 0. A change must keep the codes unique and the
// length equal to kArrowheadCount.
constexpr std::array<Arrowhead, kArrowheadCount> kArrowheads{{
    {5015, 1}, {5079, 9}, {5075, 4}, {5077, 7}, {5076, 5}, {5078, 8},
    {5080, 10}, {5081, 11}, {5074, 3}, {5017, 6}, {5016, 2}, {5014, 0},
}};
// Type code 0 is stored as this arrow type; codes from it up shift by one.
constexpr int kStoredTypeOfCodeZero = 6;

// Pictures drawn on buttons and list entries.
constexpr int kButtonPictureWidth = 24;
constexpr int kButtonPictureHeight = 22;
constexpr platform::ColorRef kWhite = 0xFFFFFF;
constexpr platform::ColorRef kBlack = 0x000000;
constexpr platform::ColorRef kShadow = 0x808080;
constexpr platform::ColorRef kLight = 0xDFDFDF;

platform::IntRect ToIntRect(const platform::Rect& r) { return {r.left, r.top, r.right, r.bottom}; }

// Inverting the destination needs no source bitmap, hence the null source. A second call on the
// same area would restore it.
void InvertArea(platform::DeviceContext& dc, const platform::Rect& r) {
  dc.BitBlt(r.left, r.top, r.Width(), r.Height(), nullptr, 0, 0, platform::kDstInvert);
}

// One ring of the border: top and left in one colour, bottom and right in another.
void BorderRing(platform::DeviceContext& dc, const platform::Rect& r, platform::ColorRef topLeft,
                platform::ColorRef bottomRight) {
  // The order settles the shared corners: the bottom and right edges are painted last, so the
  // bottom left and top right pixels take the second colour.
  dc.FillRect({r.left, r.top, r.right, r.top + 1}, platform::Brush{platform::kBrushSolid, topLeft});
  dc.FillRect({r.left, r.top, r.left + 1, r.bottom}, platform::Brush{platform::kBrushSolid, topLeft});
  dc.FillRect({r.left, r.bottom - 1, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, bottomRight});
  dc.FillRect({r.right - 1, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, bottomRight});
}

}  // namespace

// ---- Pictures ---------------------------------------------------------------------

void DrawPictureButton(const platform::DrawItem& item, int bitmapId) {
  if (!item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  // The face is the button's own colour already; the picture's background
  // pixels leave it showing.
  const platform::Rect& r = item.rect;
  // An id without a picture falls back to the usual button picture size, so the position can still
  // be computed.
  const platform::BitmapResource* picture = platform::FindBitmapResource(bitmapId);
  const int width = picture ? picture->width : kButtonPictureWidth;
  const int height = picture ? picture->height : kButtonPictureHeight;
  // Half of the spare room goes to the left and top. A 24 pixel wide picture on a 30 pixel wide
  // face starts 3 pixels in.
  platform::DrawBitmapResource(dc, bitmapId, r.left + (r.Width() - width) / 2, r.top + (r.Height() - height) / 2);
  // The inversion comes before the border is painted. Done afterwards it would swap the ring
  // colours chosen for the pressed state as well.
  if (item.pressed) InvertArea(dc, r);
  // Raised: light above and left, dark below and right; held down the other way.
  BorderRing(dc, r, item.pressed ? kBlack : kWhite, item.pressed ? kWhite : kBlack);
  // The inner ring lies one pixel further in and uses the softer pair of colours.
  BorderRing(dc, r.Deflated(1), item.pressed ? kShadow : kLight, item.pressed ? kLight : kShadow);
}

void DrawArrowheadItem(const platform::DrawItem& item) {
  if (!item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  // White is laid down first and the inversion comes last, so a selected entry is inverted over
  // its whole rectangle and not just under the picture.
  dc.FillRect(ToIntRect(item.rect), platform::Brush{platform::kBrushSolid, kWhite});
  platform::DrawBitmapResource(dc, ArrowheadBitmapOfIndex(item.item), item.rect.left, item.rect.top);
  if (item.pressed) InvertArea(dc, item.rect);
}

// ---- Arrowheads ---------------------------------------------------------------------

int ArrowheadBitmapOfIndex(int listIndex) {
  if (listIndex < 0 || listIndex >= kArrowheadCount) return -1;
  return kArrowheads[static_cast<std::size_t>(listIndex)].bitmap;
}

int ArrowCodeOfListIndex(int listIndex) {
  if (listIndex < 0 || listIndex >= kArrowheadCount) return -1;
  return kArrowheads[static_cast<std::size_t>(listIndex)].code;
}

// Searches the table in list order. The code -1, meaning no arrowhead, matches no entry and comes
// back as -1, which the Arrow box uses as an empty selection.
int ListIndexOfArrowCode(int code) {
  for (int i = 0; i < kArrowheadCount; ++i)
    if (kArrowheads[static_cast<std::size_t>(i)].code == code) return i;
  return -1;
}

// The value 6 is taken by code 0, so the codes from 6 up make room for it: 5 stays 5, 6 becomes 7,
// 11 becomes 12 and 0 becomes 6. A negative code passes through unchanged.
int StoredArrowTypeOfCode(int code) {
  if (code == 0) return kStoredTypeOfCodeZero;
  if (code >= kStoredTypeOfCodeZero) return code + 1;
  return code;
}

// Undoes StoredArrowTypeOfCode: 6 gives 0, 7 gives 6 and 12 gives 11. A stored 0 also reads as
// code 0, although the other direction does not produce it.
int ArrowCodeOfStoredType(int storedType) {
  if (storedType == kStoredTypeOfCodeZero) return 0;
  if (storedType > kStoredTypeOfCodeZero) return storedType - 1;
  return storedType;
}

// ---- 2-D Box -----------------------------------------------------------------------

C2DBoxDialog::C2DBoxDialog(CMainFrame* parent) : CCommandOptionDialog(k2DBoxTemplate, parent) {}

// Check boxes hold nothing that could be refused, so the exchange reports success in both
// directions.
bool C2DBoxDialog::DoDataExchange(bool save) {
  ExchangeCheck(Window(), save, kAnyAngleCheck, check[0]);
  ExchangeCheck(Window(), save, kAsLineCheck, check[1]);
  return true;
}

int C2DBoxDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  return 1;
}

bool C2DBoxDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kAnyAngleCheck || code != 0) return false;
  // The new state goes into check[0] before the calls below, because the test for finishing the
  // box relies on it. check[1] is not read here.
  if (platform::Dialog* window = Window()) check[0] = window->IsDlgButtonChecked(kAnyAngleCheck);
  ReadBackRunningCommand();
  // An upright box needs no third point: with both corners in it is done.
  const CHALVDoc* doc = BoxDocument(*this);
  // Both conditions count: with one corner entered, or with the box still allowed any angle, the
  // command goes on waiting for points.
  if (!check[0] && doc && doc->m_nEnteredPoints == kBoxCornerPoints) {
    FocusActiveView();
    PostCommand(kCmdEnter);
  }
  return true;
}

// ---- Sphere family -----------------------------------------------------------------

CSphereDialog::CSphereDialog(CMainFrame* parent) : CCommandOptionDialog(kSphereTemplate, parent) {
  // Three is the smallest facet count the two fields accept, and -1 in choice[2] stands for no
  // type chosen yet.
  choice[0] = 3;
  choice[1] = 3;
  choice[2] = -1;
}

bool CSphereDialog::DoDataExchange(bool save) {
  // The latitude is read before the longitude.
  bool accepted = ExchangeCount(Window(), save, kLatitude, choice[1]);
  // The call stands to the left of && so that it runs even when the latitude was refused. With the
  // operands swapped, a refused latitude would leave the longitude unexchanged.
  accepted = ExchangeCount(Window(), save, kLongitude, choice[0]) && accepted;
  ExchangeListIndex(Window(), save, kTypeList, choice[2]);
  return accepted;
}

int CSphereDialog::OnInitDialog() {
  // The list gets its items before the base class sets the box up, so that an index from choice[2]
  // has an entry to refer to.
  FillList(Window(), kTypeList, {"Vertex", "Midpoint", "Pole"});
  return CCommandOptionDialog::OnInitDialog();
}

bool CSphereDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kLongitudeField && controlId != kLatitudeField && controlId != kTypeList) return false;
  // The first list pairs fields with their modified flags and is empty here because this box keeps
  // none. The last list names the box's controls; boxes that handle the loss of focus themselves
  // pass it empty.
  return HandleFieldEvent(*this, controlId, code, {}, {kLongitudeField, kLatitudeField, kTypeList});
}

// ---- Cylinder family ---------------------------------------------------------------

CCylinderConeDialog::CCylinderConeDialog(CMainFrame* parent) : CCommandOptionDialog(kCylinderTemplate, parent) {
  choice[0] = 3;
  choice[1] = -1;
}

bool CCylinderConeDialog::DoDataExchange(bool save) {
  const bool accepted = ExchangeCount(Window(), save, kFacets, choice[0], &facetsModified);
  ExchangeListIndex(Window(), save, kTypeList, choice[1]);
  return accepted;
}

int CCylinderConeDialog::OnInitDialog() {
  FillList(Window(), kTypeList, {"Vertex", "Midpoint"});
  // The result is held back rather than returned at once, because the modified flag has to be
  // cleared after this call.
  const int result = CCommandOptionDialog::OnInitDialog();
  // Showing the count is no edit of it.
  facetsModified = false;
  return result;
}

bool CCylinderConeDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kFacetsField && controlId != kTypeList) return false;
  return HandleFieldEvent(*this, controlId, code, {{kFacetsField, &facetsModified}}, {kFacetsField, kTypeList});
}

// ---- Rounded Box -------------------------------------------------------------------

CRoundedBoxDialog::CRoundedBoxDialog(CMainFrame* parent) : CCommandOptionDialog(kRoundedBoxTemplate, parent) {
  choice[0] = 8;
  number[0] = 4.0;
}

bool CRoundedBoxDialog::DoDataExchange(bool save) {
  bool accepted = ExchangeCount(Window(), save, kRoundedFacets, choice[0]);
  // As in the sphere box, the call comes first so that both fields are exchanged even if one is
  // refused.
  accepted = ExchangeNumber(Window(), save, kRoundedRadius, number[0]) && accepted;
  return accepted;
}

bool CRoundedBoxDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kRoundedFacetsField && controlId != kRoundedRadiusField) return false;
  return HandleFieldEvent(*this, controlId, code, {}, {kRoundedFacetsField, kRoundedRadiusField});
}

// ---- Wall --------------------------------------------------------------------------

CWallDialog::CWallDialog(CMainFrame* parent) : CCommandOptionDialog(kWallTemplate, parent) { number[0] = 1.0; }

bool CWallDialog::DoDataExchange(bool save) {
  return ExchangeNumber(Window(), save, kThickness, number[0], &thicknessModified);
}

int CWallDialog::OnInitDialog() {
  const int result = CCommandOptionDialog::OnInitDialog();
  // Showing the thickness is no edit of it.
  thicknessModified = false;
  return result;
}

bool CWallDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kThicknessField) return false;
  // Handing over the flag's address lets a thickness typed by the user be told from the default of
  // 1.0.
  return HandleFieldEvent(*this, controlId, code, {{kThicknessField, &thicknessModified}}, {kThicknessField});
}

// ---- Arrow -------------------------------------------------------------------------

CArrowDialog::CArrowDialog(CMainFrame* parent) : CCommandOptionDialog(kArrowTemplate, parent) {
  number[0] = 0.0;
  choice[0] = -1;
  choice[1] = 0;
}

// Carries just the size. The arrowhead selection is set up in OnInitDialog and followed in
// OnControlCommand instead.
bool CArrowDialog::DoDataExchange(bool save) {
  return ExchangeNumber(Window(), save, kArrowSize, number[0], &sizeModified);
}

int CArrowDialog::OnInitDialog() {
  // The type code is the leading value and the list index is derived from it, replacing the
  // constructor's 0. Code 4 selects index 2, and code -1 gives -1.
  choice[1] = ListIndexOfArrowCode(choice[0]);
  if (platform::Dialog* window = Window()) {
    // One item per arrowhead; the list draws their pictures.
    if (platform::ListBoxSink* list = window->ListBox(kArrowheadList))
      for (int i = 0; i < kArrowheadCount; ++i) list->AddString(std::to_string(i));
    // Selecting has to wait until the list is filled, as the index refers to the entries just
    // added.
    window->SetCurSel(kArrowheadList, choice[1]);
  }
  const int result = CCommandOptionDialog::OnInitDialog();
  sizeModified = false;
  return result;
}

bool CArrowDialog::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kArrowheadList) return false;
  DrawArrowheadItem(item);
  return true;
}

bool CArrowDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId == kArrowheadList && code == platform::kCbnSelChange) {
    if (platform::Dialog* window = Window()) choice[1] = window->GetCurSel(kArrowheadList);
    // Keeps the pair in step: selecting index 2 sets code 4, and an empty selection of -1 gives
    // code -1.
    choice[0] = ArrowCodeOfListIndex(choice[1]);
    return true;
  }
  if (controlId != kArrowSizeField) return false;
  if (code == platform::kEnKillFocus) {
    UpdateData(true);
    return true;
  }
  return HandleFieldEvent(*this, controlId, code, {{kArrowSizeField, &sizeModified}}, {});
}

// ---- Extrude -----------------------------------------------------------------------

namespace {
// Index 198 leads to table entry 199 and to point 200, so the application's table needs at least
// 200 entries.
constexpr std::int32_t kLastScaleIndex = 198;
constexpr unsigned kPointLabelText = 64038;  // "Point %d"
}  // namespace

CExtrudeDialog::CExtrudeDialog(CMainFrame* parent) : CCommandOptionDialog(kExtrudeTemplate, parent) {
  number[0] = 1.0;
  check[0] = true;
  check[1] = false;
  check[2] = true;
  choice[0] = 0;
}

// Entry 0 is reserved for the uniform scale, so point indices are shifted by one: index 0 uses
// entry 1 and index 198 entry 199. The result depends on check[0] and choice[0], so both must be
// up to date before a call.
std::size_t CExtrudeDialog::ScaleEntry() const {
  return check[0] ? static_cast<std::size_t>(choice[0]) + 1 : 0;
}

// Brings the scale as far as number[0]. Writing it to the application's table is a separate step,
// done by StoreScale.
bool CExtrudeDialog::DoDataExchange(bool save) {
  const bool accepted = ExchangeNumber(Window(), save, kExtrudeScale, number[0]);
  ExchangeCheck(Window(), save, kVaryingCheck, check[0]);
  ExchangeCheck(Window(), save, kAlongCurveCheck, check[1]);
  ExchangeCheck(Window(), save, kPerpendicularCheck, check[2]);
  return accepted;
}

void CExtrudeDialog::ShowPointLabel() {
  platform::Dialog* window = Window();
  if (!window) return;
  if (!check[0]) {
    window->SetDlgItemText(kPointLabel, "");
    return;
  }
  const std::string format = platform::ResString(kPointLabelText, "Point %d");
  char label[48];
  // The entries for single points begin with the second point, hence the 2: index 0 shows as point
  // 2 and index 198 as point 200. A longer text is cut to fit the buffer.
  std::snprintf(label, sizeof label, format.c_str(), choice[0] + 2);
  window->SetDlgItemText(kPointLabel, label);
}

// Writes the scale field alone and leaves the check boxes as they are, with the precision taken
// from the settings.
void CExtrudeDialog::ShowScale() {
  platform::Dialog* window = Window();
  if (!window) return;
  std::string shown;
  FormatTrimmed(shown, number[0], kPrecisionFromSettings);
  window->SetDlgItemText(kExtrudeScaleField, shown);
}

void CExtrudeDialog::ShowStepButtons() {
  platform::Dialog* window = Window();
  if (!window) return;
  // Stepping on ends at index 198 and stepping back ends at 0, the same limits the click handler
  // tests.
  window->EnableDlgItem(kStepOnButton, choice[0] < kLastScaleIndex);
  window->EnableDlgItem(kStepBackButton, choice[0] != 0);
}

void CExtrudeDialog::StoreScale() {
  // The table holds floats, so a scale such as 0.1 comes back slightly rounded when its entry is
  // loaded again.
  if (CHALVApp* app = HalvApp()) app->m_varyingScales.factors[ScaleEntry()] = static_cast<float>(number[0]);
}

int CExtrudeDialog::OnInitDialog() {
  CHALVApp* app = HalvApp();
  // The index is brought into range before ScaleEntry uses it: -1 becomes 0 and reads entry 1,
  // while 250 becomes 198 and reads entry 199.
  if (check[0]) choice[0] = std::clamp(choice[0], 0, kLastScaleIndex);
  // Loaded ahead of the base call so that the box opens with the scale from the table. Without an
  // application, number[0] keeps its value.
  if (app) number[0] = app->m_varyingScales.factors[ScaleEntry()];
  // The step buttons and Perpendicular Extrude start disabled.
  if (platform::Dialog* window = Window()) {
    window->ShowDlgItem(kStepBackButton, check[0]);
    window->ShowDlgItem(kStepOnButton, check[0]);
  }
  ShowPointLabel();
  if (check[0]) ShowStepButtons();
  CCommandOptionDialog::OnInitDialog();
  // Comes after the base call, so the text formatted here is the one that stays in the field.
  ShowScale();
  return 1;
}

bool CExtrudeDialog::OnControlCommand(int controlId, std::uint16_t code) {
  platform::Dialog* window = Window();
  if (controlId == kExtrudeScaleField) {
    if (code == platform::kEnKillFocus) {
      UpdateData(true);
      // Must follow the exchange, since it stores number[0] and not the text in the field.
      StoreScale();
      return true;
    }
    if (code == platform::kEnSetFocus) {
      SelectFocusedEditText();
      return true;
    }
    return false;
  }
  if (code != 0) return false;
  if (controlId == kStepBackButton || controlId == kStepOnButton) {
    // The focus moves before choice[0] changes. If the scale field loses it through this call, its
    // handler still stores under the point the scale was typed for.
    FocusMainFrame();
    const bool back = controlId == kStepBackButton;
    // At either end the click is used up without a step, which keeps choice[0] within 0 to 198.
    if (back ? choice[0] == 0 : choice[0] > kLastScaleIndex - 1) return true;
    choice[0] += back ? -1 : 1;
    ShowPointLabel();
    // Read after the step, so ScaleEntry already points at the new point's entry.
    if (CHALVApp* app = HalvApp()) number[0] = app->m_varyingScales.factors[ScaleEntry()];
    ShowScale();
    ShowStepButtons();
    return true;
  }
  if (controlId == kVaryingCheck) {
    check[0] = window && window->IsDlgButtonChecked(kVaryingCheck);
    // check[0] has just changed, so the scale in number[0] is written to the entry of the new
    // mode. With 2.0 held at index 0, turning Varying Scale on puts 2.0 in entry 1, and turning it
    // off puts it in entry 0.
    StoreScale();
    ShowPointLabel();
    if (window) {
      Reveal(*window, kStepBackButton, check[0]);
      Reveal(*window, kStepOnButton, check[0]);
    }
    if (check[0]) ShowStepButtons();
    return true;
  }
  if (controlId == kAlongCurveCheck) {
    // Reads the controls first, because the closing UpdateData(false) writes all slots back and
    // would otherwise undo the click.
    UpdateData(true);
    if (window) window->EnableDlgItem(kPerpendicularCheck, check[1]);
    // Choosing a curve turns Perpendicular Extrude on. Leaving the curve keeps check[2] as it was
    // and just disables its box.
    if (check[1]) check[2] = true;
    UpdateData(false);
    return true;
  }
  return false;
}

// ---- Point-mark --------------------------------------------------------------------

namespace {
constexpr int kPressedStylePicture = 5123;  // cross, box, circle, circle and box
constexpr int kPlainStylePicture = 5127;
constexpr int kSameAsPicture = 5002;
}  // namespace

CPointMarkDialog::CPointMarkDialog(CMainFrame* parent) : CCommandOptionDialog(kPointMarkTemplate, parent) {
  choice[0] = -1;
  number[0] = 0.0;
}

int CPointMarkDialog::PictureOfButton(int controlId, int style) {
  // Tested first because this button's id, 3217, would work out as style 6 below and be turned
  // away.
  if (controlId == kMarkSameAsButton) return kSameAsPicture;
  const int buttonStyle = controlId - kCrossButton + 1;
  if (buttonStyle < 1 || buttonStyle > kStyleButtons) return -1;
  // Both picture series follow the style order. With style 3 current, button 3214 shows 5125 from
  // the pressed series and button 3213 shows 5128 from the plain one; style -1 leaves all four
  // plain.
  return (buttonStyle == style ? kPressedStylePicture : kPlainStylePicture) + buttonStyle - 1;
}

bool CPointMarkDialog::DoDataExchange(bool save) {
  return ExchangeNumber(Window(), save, kMarkSize, number[0], &sizeModified);
}

int CPointMarkDialog::OnInitDialog() {
  const int result = CCommandOptionDialog::OnInitDialog();
  sizeModified = false;
  return result;
}

bool CPointMarkDialog::OnDrawItem(const platform::DrawItem& item) {
  const int picture = PictureOfButton(item.controlId, choice[0]);
  // A negative picture marks a control that is not one of this box's picture buttons, and its
  // drawing is reported as not handled.
  if (picture < 0) return false;
  DrawPictureButton(item, picture);
  return true;
}

bool CPointMarkDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (code == 0 && controlId >= kCrossButton && controlId < kCrossButton + kStyleButtons) {
    // The reverse of the id arithmetic in PictureOfButton: button 3212 sets style 1 and 3215 sets
    // style 4.
    choice[0] = controlId - kCrossButton + 1;
    // The pressed picture moves to the chosen button.
    if (platform::Dialog* window = Window())
      for (int i = 0; i < kStyleButtons; ++i) window->RedrawDlgItem(kCrossButton + i);
    return true;
  }
  if (code == 0 && controlId == kMarkSameAsButton) {
    // The box changes nothing itself here; the style and size slots stay as they are when the
    // command is posted.
    PostCommand(kCmdPointMarkSameAs);
    return true;
  }
  if (controlId != kMarkSizeField) return false;
  if (code == platform::kEnKillFocus) {
    UpdateData(true);
    return true;
  }
  return HandleFieldEvent(*this, controlId, code, {{kMarkSizeField, &sizeModified}}, {});
}

// ---- Tickmark ----------------------------------------------------------------------

namespace {
constexpr unsigned kMarkDistanceLabel = 64350;  // "Mark Dis&tance:"
constexpr unsigned kSectionLabel = 64351;       // "Sec&tion:"

// Asks the application each time instead of keeping a copy, so the label and the exchange follow
// the same switch. Without an application the field counts sections.
bool TicksByDistance() {
  const CHALVApp* app = HalvApp();
  return app && app->m_cmdOptions.tickSwitch2 != 0;
}
}  // namespace

CTickMarksDialog::CTickMarksDialog(CMainFrame* parent) : CCommandOptionDialog(kTickMarksTemplate, parent) {}

// The first field serves two slots: by distance it exchanges number[0], otherwise choice[0], and
// the slot not in use keeps its value. The remaining fields are exchanged even after a refusal.
bool CTickMarksDialog::DoDataExchange(bool save) {
  platform::Dialog* window = Window();
  bool accepted = TicksByDistance() ? ExchangeNumber(window, save, kTickDistance, number[0])
                                    : ExchangeCount(window, save, kTickSections, choice[0]);
  accepted = ExchangeCount(window, save, kDivisions, choice[1]) && accepted;
  // The slots do not follow the order of the fields: the large length is in number[2] and the
  // small one in number[1].
  accepted = ExchangeNumber(window, save, kLargeTick, number[2]) && accepted;
  accepted = ExchangeNumber(window, save, kSmallTick, number[1]) && accepted;
  return accepted;
}

void CTickMarksDialog::ShowFirstFieldLabel() {
  platform::Dialog* window = Window();
  if (!window) return;
  window->SetDlgItemText(kFirstTickLabel, TicksByDistance() ? platform::ResString(kMarkDistanceLabel, "Mark Dis&tance:")
                                                            : platform::ResString(kSectionLabel, "Sec&tion:"));
}

int CTickMarksDialog::OnInitDialog() {
  CCommandOptionDialog::OnInitDialog();
  ShowFirstFieldLabel();
  UpdateData(false);
  return 0;
}

bool CTickMarksDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kChangeButton || code != 0) return false;
  // The switch flips before the label and the field are refreshed, since both depend on it.
  if (CHALVApp* app = HalvApp()) app->m_cmdOptions.tickSwitch2 = app->m_cmdOptions.tickSwitch2 ? 0 : 1;
  ShowFirstFieldLabel();
  // Shows the slots rather than reading the controls. After the flip the field still holds text of
  // the former meaning, and a read would put a distance into the section count or the reverse.
  UpdateData(false);
  return true;
}

// ---- Slant -------------------------------------------------------------------------

namespace {
// Also the offset of the last radio button, which is why the loops and range tests over the axis
// buttons include it.
constexpr std::int32_t kFreeAxis = 3;
}  // namespace

CSlantDialog::CSlantDialog(CMainFrame* parent) : CCommandOptionDialog(kSlantTemplate, parent) { choice[0] = -1; }

bool CSlantDialog::DoDataExchange(bool save) {
  // The outcome is kept in a member as well as returned, because the handler for leaving the field
  // looks at it after UpdateData.
  angleValid = ExchangeNumber(Window(), save, kSlantAngle, number[0], &angleModified, true);
  return angleValid;
}

int CSlantDialog::OnInitDialog() {
  if (platform::Dialog* window = Window()) {
    // An axis outside X, Y and Z checks Free.
    const std::int32_t shown = choice[0] >= 0 && choice[0] < kFreeAxis ? choice[0] : kFreeAxis;
    for (int i = 0; i <= kFreeAxis; ++i) window->CheckDlgButton(kSlantXRadio + i, i == shown);
    // The angle matters for the free axis alone, so its field is open to typing just for that
    // choice.
    window->EnableDlgItem(kSlantAngleField, choice[0] == kFreeAxis);
  }
  CCommandOptionDialog::OnInitDialog();
  angleModified = false;
  return 1;
}

bool CSlantDialog::OnControlCommand(int controlId, std::uint16_t code) {
  if (code == 0 && controlId >= kSlantXRadio && controlId <= kSlantXRadio + kFreeAxis) {
    // Button 4162 gives 0 for X, 4163 gives 1 for Y and 4165 gives 3 for free. The angle in
    // number[0] is kept when another axis is chosen.
    choice[0] = controlId - kSlantXRadio;
    if (platform::Dialog* window = Window()) window->EnableDlgItem(kSlantAngleField, choice[0] == kFreeAxis);
    return true;
  }
  if (controlId != kSlantAngleField) return false;
  if (code == platform::kEnKillFocus) {
    UpdateData(true);
    // Relies on UpdateData having just run DoDataExchange, which sets angleValid. A refused angle
    // brings the user back to the field with its text selected.
    if (!angleValid) RefocusField(*this, kSlantAngleField);
    return true;
  }
  return HandleFieldEvent(*this, controlId, code, {{kSlantAngleField, &angleModified}}, {});
}
