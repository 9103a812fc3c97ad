/*
 * Shows measured distances and angles in the user's chosen formats, and collects the texts of a
 * VRML anchor. The two dialogs with format lists take their list positions from the application's
 * read-out array when constructed, fill and select their lists in OnInitDialog, and format the
 * values anew in Refresh after each selection change. OK turns the positions back into settings
 * before the base class handles the command. Both use the same two angle slots, so a choice made
 * in one is the other's starting point. The anchor dialog instead draws on two histories that last
 * for the run.
 */
#include "ui/dialogs/command/resultdialogs.h"

#include <algorithm>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/format.h"

namespace {

// Where the read-out settings sit among the command options.
constexpr std::size_t kAngleFormatSlot = 0;
constexpr std::size_t kAnglePrecisionSlot = 1;
constexpr std::size_t kDistanceFormatSlot = 2;
constexpr std::size_t kDistancePrecisionSlot = 3;
// List position p of a precision list means precision p - offset.
constexpr int kAnglePrecisionOffset = 1;
// The offset is the position of the text "1", which stands for precision 0. A stored distance
// precision of 2 becomes position 2 + 7 = 9, the text ".01", and is stored as 9 - 7 = 2 again on
// OK. For angles 2 becomes position 3, also ".01". Adding or removing texts ahead of "1" means
// changing the offset too.
constexpr int kDistancePrecisionOffset = 7;
// The bearing sample is left out of the two-lines dialog's list.
constexpr std::size_t kPlainAngleFormats = 4;
constexpr int kFractionalFormat = 1;
constexpr int kFeetFractionFormat = 3;

// The dialog constructors need a reference, so an id with no template gets an empty one. It is
// static because the reference outlives this call.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

// Points into the application object itself, so writing through it changes the live settings. It
// is null when there is no application; the dialogs then start from their default positions and OK
// stores nothing.
std::array<std::int32_t, 4>* Readout() {
  CHALVApp* app = HalvApp();
  return app ? &app->m_cmdOptions.readout : nullptr;
}

// The count can cut off the tail of a table: 4 of the 5 angle samples leaves out the bearing. A
// count above the table's size is harmless, and an id without a list box is passed over.
void Fill(platform::Dialog& dialog, int id, const std::vector<std::string>& items, std::size_t count) {
  platform::ListBoxSink* list = dialog.ListBox(id);
  if (!list) return;
  for (std::size_t i = 0; i < std::min(count, items.size()); ++i) list->AddString(items[i]);
}

std::string AngleText(double degrees, int mode, int precision) {
  std::string out;
  FormatAngle(out, degrees, mode, precision, CurrentNumberSettings());
  return out;
}

std::string LengthText(double value, int format, int precision) {
  std::string out;
  FormatLength(value, format, precision, CurrentNumberSettings(), out);
  return out;
}

// Compares the control id alone and does not look at the notification code.
bool IsCommand(platform::MsgId message, platform::WParam wParam, int id) {
  return message == platform::kWmCommand && platform::CommandIdOf(wParam) == id;
}

// The entry unless equal to one of the last kHistoryLength ones.
void Remember(std::vector<std::string>& history, const std::string& entry) {
  // With fewer than 20 entries the whole history is searched, which keeps the iterator from going
  // before its beginning.
  const std::size_t n = std::min(history.size(), CVrmlAnchorDialog::kHistoryLength);
  if (std::find(history.end() - static_cast<std::ptrdiff_t>(n), history.end(), entry) != history.end()) return;
  history.push_back(entry);
  // One entry is added per call, so dropping one is enough: a 21st entry pushes out the oldest.
  if (history.size() > CVrmlAnchorDialog::kHistoryLength) history.erase(history.begin());
}

}  // namespace

// The position of a sample is the format number, so the order must stay, with the bearing last
// where the shorter list can cut it off. The literals are split after the degree sign because the
// hex escape would otherwise take the following 0 as one more of its digits.
const std::vector<std::string>& AngleFormatSamples() {
  static const std::vector<std::string> k{"45.0", "50.0g", "0.393rad", "45\xC2\xB0" "0'0\"",
                                          "N 45\xC2\xB0" "0'0\" E"};
  return k;
}

const std::vector<std::string>& AnglePrecisionTexts() {
  static const std::vector<std::string> k{"10",  "1",   ".1",  ".01", ".001", ".0001", "+5",  "+6", "+7",
                                          "+8", "+9", "+10", "+11", "+12", "+13",   "+14", "+15"};
  return k;
}

const std::vector<std::string>& DistanceFormatSamples() {
  static const std::vector<std::string> k{"1.500", "1 1/2", "1' 6.75\"", "1' 6-3/4\""};
  return k;
}

// Formats 1 and 3 are the fractional ones. Both tables have 23 texts and agree up to "1" at
// position 7, so a position is valid in either and keeps its precision when the format changes:
// position 9 is ".01" in one and "1/4" in the other.
const std::vector<std::string>& DistancePrecisionTexts(int distanceFormat) {
  static const std::vector<std::string> kDecimal{"-7",  "-6",  "-5",  "10000", "1000", "100", "10",  "1",
                                                 ".1",  ".01", ".001", ".0001", "+5",  "+6",  "+7",  "+8",
                                                 "+9",  "+10", "+11", "+12",   "+13", "+14", "+15"};
  static const std::vector<std::string> kFractional{
      "-7",   "-6",   "-5",    "10000",  "1000",   "100",    "10",     "1",
      "1/2",  "1/4",  "1/8",   "1/16",   "1/32",   "1/64",   "1/128",  "1/256",
      "1/512", "1/1024", "1/2048", "1/4096", "1/8192", "1/16384", "1/32768"};
  const bool fractional = distanceFormat == kFractionalFormat || distanceFormat == kFeetFractionFormat;
  return fractional ? kFractional : kDecimal;
}

// ---- Shortest distance -------------------------------------------------------------------

CShortestDistanceDialog::CShortestDistanceDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

// The text is shown as the caller prepared it; no read-out setting is applied here.
void CShortestDistanceDialog::OnInitDialog() { SetDlgItemText(kDistanceField, distanceText); }

// ---- Angle and distance -------------------------------------------------------------------

CAngleAndDistanceDialog::CAngleAndDistanceDialog(platform::MessageLoop& loop, bool twoD,
                                                 const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), twoD_(twoD) {
  if (const auto* r = Readout()) {
    angleFormat = (*r)[kAngleFormatSlot];
    // Precision -1 is the first text, "10"; anything lower is held at position 0.
    anglePrecisionPosition = std::max((*r)[kAnglePrecisionSlot] + kAnglePrecisionOffset, 0);
    distanceFormat = (*r)[kDistanceFormatSlot];
    distancePrecisionPosition = (*r)[kDistancePrecisionSlot] + kDistancePrecisionOffset;
  }
}

void CAngleAndDistanceDialog::FillDistancePrecision() {
  Fill(*this, kDistancePrecisionList, DistancePrecisionTexts(distanceFormat), DistancePrecisionTexts(0).size());
}

// The lists are filled before SetCurSel, since a position can only be selected once its entry
// exists. The X-Y-Z button is checked before Refresh, which reads it to choose the layout.
void CAngleAndDistanceDialog::OnInitDialog() {
  Fill(*this, kAngleFormatList, AngleFormatSamples(), AngleFormatSamples().size());
  Fill(*this, kDistanceFormatList, DistanceFormatSamples(), DistanceFormatSamples().size());
  FillDistancePrecision();
  Fill(*this, kAnglePrecisionList, AnglePrecisionTexts(), AnglePrecisionTexts().size());
  if (!twoD_) CheckDlgButton(kXyzRadio, true);
  SetCurSel(kAngleFormatList, angleFormat);
  SetCurSel(kAnglePrecisionList, anglePrecisionPosition);
  SetCurSel(kDistanceFormatList, distanceFormat);
  SetCurSel(kDistancePrecisionList, distancePrecisionPosition);
  Refresh();
}

// A list with no selection reports a negative position, and the member then keeps its earlier
// value.
void CAngleAndDistanceDialog::ReadPositions() {
  auto read = [&](int id, int& into) {
    const int sel = GetCurSel(id);
    if (sel >= 0) into = sel;
  };
  read(kAngleFormatList, angleFormat);
  read(kAnglePrecisionList, anglePrecisionPosition);
  read(kDistanceFormatList, distanceFormat);
  read(kDistancePrecisionList, distancePrecisionPosition);
}

// Writes the distance, then one of three layouts: a single angle for a 2-D drawing, the angles to
// the three axes, or the angle in the XY plane with the elevation. The values are never changed,
// only formatted again, so switching back and forth loses no accuracy.
void CAngleAndDistanceDialog::Refresh() {
  const int anglePrecision = anglePrecisionPosition - kAnglePrecisionOffset;
  auto angleText = [&](double degrees) { return AngleText(degrees, angleFormat, anglePrecision); };
  SetDlgItemText(kDistanceField,
                 LengthText(distance, distanceFormat, distancePrecisionPosition - kDistancePrecisionOffset));
  if (twoD_) {
    SetDlgItemText(kFirstAngleField, angleText(angle2D));
    SetDlgItemText(kFirstAngleLabel, "X Angle:");
    for (int id : {kSecondAngleLabel, kThirdAngleLabel, kSecondAngleField, kThirdAngleField, kXyzRadio, kSphereRadio})
      EnableDlgItem(id, false);
    return;
  }
  if (IsDlgButtonChecked(kXyzRadio)) {
    SetDlgItemText(kFirstAngleLabel, "X Angle:");
    SetDlgItemText(kSecondAngleLabel, "Y Angle:");
    SetDlgItemText(kThirdAngleLabel, "Z Angle:");
    for (int id : {kSecondAngleField, kThirdAngleField, kSecondAngleLabel, kThirdAngleLabel}) EnableDlgItem(id, true);
    SetDlgItemText(kFirstAngleField, angleText(xAngle));
    SetDlgItemText(kSecondAngleField, angleText(yAngle));
    SetDlgItemText(kThirdAngleField, angleText(zAngle));
    return;
  }
  SetDlgItemText(kFirstAngleLabel, "XY Angle:");
  SetDlgItemText(kSecondAngleLabel, "Z Angle:");
  EnableDlgItem(kSecondAngleField, true);
  EnableDlgItem(kSecondAngleLabel, true);
  // The sphere layout has two angles, so the third pair is disabled; the X-Y-Z branch enables it
  // again.
  EnableDlgItem(kThirdAngleField, false);
  EnableDlgItem(kThirdAngleLabel, false);
  SetDlgItemText(kFirstAngleField, angleText(xyAngle));
  SetDlgItemText(kSecondAngleField, angleText(elevationAngle));
}

platform::LResult CAngleAndDistanceDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                      platform::LParam lParam) {
  if (IsCommand(message, wParam, kXyzRadio) || IsCommand(message, wParam, kSphereRadio)) {
    const bool xyz = platform::CommandIdOf(wParam) == kXyzRadio;
    // Both buttons are set before Refresh, because Refresh looks at the X-Y-Z button to pick the
    // layout.
    CheckDlgButton(kXyzRadio, xyz);
    CheckDlgButton(kSphereRadio, !xyz);
    Refresh();
    // Refresh does not write the third field in the sphere layout, so the old Z angle would stay
    // visible there.
    if (!xyz) SetDlgItemText(kThirdAngleField, "");
    return 0;
  }
  if (message == platform::kWmCommand && platform::HighWord(wParam) == platform::kCbnSelChange) {
    // The earlier format is kept because ReadPositions overwrites the member, and only a change of
    // distance format calls for the other precision table.
    const int formatBefore = distanceFormat;
    ReadPositions();
    if (distanceFormat != formatBefore) FillDistancePrecision();
    Refresh();
    return 0;
  }
  // Selection changes touch only the members; this is where they reach the settings. The message
  // then goes on to the base class.
  if (IsCommand(message, wParam, platform::kIdOkButton)) {
    ReadPositions();
    if (auto* r = Readout()) {
      (*r)[kAngleFormatSlot] = angleFormat;
      (*r)[kAnglePrecisionSlot] = anglePrecisionPosition - kAnglePrecisionOffset;
      (*r)[kDistanceFormatSlot] = distanceFormat;
      (*r)[kDistancePrecisionSlot] = distancePrecisionPosition - kDistancePrecisionOffset;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- Angle between two lines ----------------------------------------------------------------

CAngleBetweenTwoLinesDialog::CAngleBetweenTwoLinesDialog(platform::MessageLoop& loop,
                                                         const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {
  if (const auto* r = Readout()) {
    // This dialog's list has no bearing, so a stored format 4 starts as 3, the last entry it
    // offers.
    angleFormat = std::min<int>((*r)[kAngleFormatSlot], static_cast<int>(kPlainAngleFormats) - 1);
    anglePrecisionPosition = std::max((*r)[kAnglePrecisionSlot] + kAnglePrecisionOffset, 0);
  }
}

void CAngleBetweenTwoLinesDialog::OnInitDialog() {
  Fill(*this, kFormatList, AngleFormatSamples(), kPlainAngleFormats);
  Fill(*this, kPrecisionList, AnglePrecisionTexts(), AnglePrecisionTexts().size());
  SetCurSel(kFormatList, angleFormat);
  SetCurSel(kPrecisionList, anglePrecisionPosition);
  Refresh();
}

// One is added before negating so that format 0 also gets a negative mode: formats 0 to 3 become
// -1 to -4.
void CAngleBetweenTwoLinesDialog::Refresh() {
  // The plain form: no geographic turn, never a bearing.
  SetDlgItemText(kAngleField, AngleText(angle, -(angleFormat + 1), anglePrecisionPosition - kAnglePrecisionOffset));
}

platform::LResult CAngleBetweenTwoLinesDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                          platform::LParam lParam) {
  // OK and a selection change read the lists alike. A change only refreshes the field and ends
  // here, while OK stores the settings and goes on to the base class.
  const bool ok = IsCommand(message, wParam, platform::kIdOkButton);
  if (ok || (message == platform::kWmCommand && platform::HighWord(wParam) == platform::kCbnSelChange)) {
    if (const int f = GetCurSel(kFormatList); f >= 0) angleFormat = f;
    if (const int p = GetCurSel(kPrecisionList); p >= 0) anglePrecisionPosition = p;
    if (!ok) {
      Refresh();
      return 0;
    }
    if (auto* r = Readout()) {
      (*r)[kAngleFormatSlot] = angleFormat;
      (*r)[kAnglePrecisionSlot] = anglePrecisionPosition - kAnglePrecisionOffset;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- VRML anchor ------------------------------------------------------------------------------

CVrmlAnchorDialog::CVrmlAnchorDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner) {}

// The static list is shared by every anchor dialog of the run, and callers get the list itself,
// not a copy.
std::vector<std::string>& CVrmlAnchorDialog::AddressHistory() {
  static std::vector<std::string> history;
  return history;
}

std::vector<std::string>& CVrmlAnchorDialog::DescriptionHistory() {
  static std::vector<std::string> history;
  return history;
}

void CVrmlAnchorDialog::OnInitDialog() {
  auto fill = [&](int id, std::string& member, const std::vector<std::string>& history) {
    // A text set by the caller wins; an empty one is replaced by the first history entry, if there
    // is one.
    if (member.empty() && !history.empty()) member = history.front();
    Fill(*this, id, history, history.size());
    SetDlgItemText(id, member);
  };
  fill(kDescriptionList, description, DescriptionHistory());
  fill(kAddressList, address, AddressHistory());
}

// WindowProc does not call this, so a caller that wants the texts offered next time must do so
// once the members hold them.
void CVrmlAnchorDialog::RememberEntries() {
  Remember(DescriptionHistory(), description);
  Remember(AddressHistory(), address);
}

platform::LResult CVrmlAnchorDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  // The members are filled before the base class handles OK, so they are ready when the dialog
  // ends. Without OK they keep what OnInitDialog left in them.
  if (IsCommand(message, wParam, platform::kIdOkButton)) {
    address = GetDlgItemText(kAddressList);
    description = GetDlgItemText(kDescriptionList);
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
