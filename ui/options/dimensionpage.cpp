/*
 * Drives the dimension settings page from two tables: the chosen row of the kind list picks a
 * Kind, and kControls and kKinds say which controls it enables, how its lists are filled and where
 * its text settings are kept. SetUpForKind loads members from the application's style, and
 * DoDataExchange moves them between members and controls, so lists must be filled before a
 * selection is put into them. The enabled state of a control then decides much of what OnOK and
 * the Save helpers write. Reset loads the members from the ini section instead, and the picture
 * lists are painted row by row.
 */
#include "ui/options/dimensionpage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/coresettings.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/tools/numericformat.h"
#include "ui/options/colorpalette.h"
#include "ui/options/layerpage.h"

namespace {

using Family = CDimensionPage::Family;
using Kind = CDimensionPage::Kind;

constexpr char kSection[] = "Dimension";
constexpr int kLayers = 256;
constexpr int kListItemHeight = 17;
constexpr int kLayerItemHeight = 13;
constexpr double kLargest = 1e10;
constexpr double kLargestOffset = 50.0;
// A stored text size whose magnitude is below this counts as zero, which the style uses to mean
// "same size as the text".
constexpr double kSameSizeBelow = 0.00001;
constexpr unsigned kSettingsOnOk = 0x203;
// Distance between a stored length precision and its row in LengthPrecisions: precision 0 is row 7
// ("1"), 3 is row 10 (".001") and -7 is row 0. Angle precisions are stored as the row itself,
// without the shift.
constexpr int kPrecisionShift = 7;

// What the page shows of each kind: which shared controls it uses and how
// its own lists are filled (0 emptied; the format and precision lists 1
// for lengths, 2 for angles; the location and orientation lists their
// number of entries).
struct KindControls {
  bool arrow, linePosition, offset, overshoot, extension, textSize;
  int format, precision, location, orientation;
};
// Indexed by Kind, so the rows must stay in the order of that enum. The enabled states set from
// this table are what OnOK and the Save helpers test through On(), so a changed flag also changes
// what gets stored.
constexpr std::array<KindControls, CDimensionPage::kKindCount> kControls{{
    {true, true, false, true, true, true, 1, 1, 9, 4},        // Linear
    {true, false, false, true, true, true, 2, 2, 2, 2},       // Angle
    {true, false, false, true, true, true, 1, 1, 2, 2},       // Arc
    {true, false, false, false, false, true, 1, 1, 3, 4},     // Chamfer
    {true, false, false, false, false, true, 1, 1, 3, 4},     // Diameter
    {true, false, false, false, false, true, 1, 1, 3, 4},     // Radius
    {false, false, false, false, true, true, 1, 1, 0, 4},     // Coordinate
    {true, true, true, true, true, true, 1, 1, 9, 4},         // Baseline
    {true, true, false, true, true, true, 1, 1, 9, 4},        // Extended
    {true, false, false, true, true, true, 1, 1, 2, 2},       // Progressive
    {true, false, false, true, true, true, 1, 1, 0, 2},       // Radius Progressive
    {false, false, false, false, false, true, 1, 1, 9, 4},    // Distance
    {true, false, false, false, false, true, 0, 0, 3, 4},     // Pullout
    {true, false, false, false, false, false, 0, 0, 0, 0},    // Balloon
}};

// The row number is what gets stored, and the same number means different things in the two lists:
// row 1 is "Perp" here but "Horizontal" in the shorter list. OnPaste therefore keeps kinds of the
// two lists apart.
const std::vector<std::string> kOrientations4{"Normal", "Perp", "Horizontal", "Vertical"};
const std::vector<std::string> kOrientations2{"Normal", "Horizontal"};

// Row r stands for precision r - kPrecisionShift, so the order and the number of rows ahead of "1"
// are tied to that constant. The last eleven rows are "+5" to "+15", giving rows 12 to 22.
std::vector<std::string> LengthPrecisions() {
  std::vector<std::string> p{"-7", "-6", "-5", "10000", "1000", "100", "10", "1", ".1", ".01", ".001", ".0001"};
  for (int i = 5; i <= 15; ++i) p.push_back("+" + std::to_string(i));
  return p;
}
// The row equals the stored precision: row 0 is "1", row 4 is ".0001" and row 15 is "+15".
std::vector<std::string> AnglePrecisions() {
  std::vector<std::string> p{"1", ".1", ".01", ".001", ".0001"};
  for (int i = 5; i <= 15; ++i) p.push_back("+" + std::to_string(i));
  return p;
}

// The infix goes between "Dim" and "Text": the arc's format key is "DimArTextFormat", while a kind
// with an empty infix gets "DimTextFormat". Kinds with the same infix therefore read and write the
// same keys.
std::string Key(const CDimensionPage::KindInfo& kind, const char* what) {
  return std::string("Dim") + kind.infix + "Text" + what;
}

// Which of a kind's own keys exist.
bool HasFormatKey(Kind k) { return k != CDimensionPage::kPullout && k != CDimensionPage::kBalloon; }
bool HasLocationKey(Kind k) {
  return k != CDimensionPage::kCoordinate && k != CDimensionPage::kRadiusProgressive && k != CDimensionPage::kBalloon;
}
bool HasOrientationKey(Kind k) { return k != CDimensionPage::kBalloon; }

// Writes six decimals, so 0.5 becomes "0.500000" and anything finer is rounded away in the ini
// file.
std::string Real(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  return text;
}

// A real key of the section when present and not empty.
std::optional<double> ReadReal(const std::string& key) {
  const std::string text = ReadIniString(kSection, key);
  if (text.empty()) return std::nullopt;
  const double value = std::strtod(text.c_str(), nullptr);
  // strtod also accepts texts such as "inf" and "nan"; these are turned away here so that the
  // default the caller has already loaded stays in place.
  return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

// Brings a stored row into a list of count rows: with 14 rows, 20 becomes 13 and -3 becomes 0. An
// empty list gives -1, meaning no selection.
int Clamped(int value, int count) { return count <= 0 ? -1 : std::clamp(value, 0, count - 1); }

// ---- The pictures of the arrowhead, line position and location lists ----------------

constexpr platform::ColorRef kInk = 0x000000;
constexpr platform::ColorRef kPaper = 0xFFFFFF;
constexpr platform::ColorRef kChosenFrame = 0x800000;

void Line(platform::DeviceContext& dc, int x0, int y0, int x1, int y1) {
  dc.MoveTo(x0, y0);
  dc.LineTo(x1, y1);
}

// The head points right or left depending on which side of the tip backX lies. The unfilled form
// is painted with the paper colour rather than left open, so it hides the line already drawn
// beneath it.
void Triangle(platform::DeviceContext& dc, int tipX, int y, int backX, int half, bool filled) {
  const platform::IntPoint points[3] = {{tipX, y}, {backX, y - half}, {backX, y + half}};
  dc.SelectBrush(platform::Brush{platform::kBrushSolid, filled ? kInk : kPaper});
  dc.Polygon(points, 3);
}

// Takes the type code, not the row of the list. The line is drawn first because the heads and dots
// are painted over it; an open head or circle would otherwise be crossed by the line. Code 6, and
// a code without a case, leaves the plain line.
void PaintArrow(platform::DeviceContext& dc, int x, int y, int code) {
  const int left = x + 4, right = x + 56, mid = y + 7;
  Line(dc, left, mid, right, mid);
  switch (code) {
    case 1: Line(dc, right, mid, right - 6, mid - 3); Line(dc, right, mid, right - 6, mid + 3); break;
    case 10: Line(dc, right, mid, right - 10, mid - 3); Line(dc, right, mid, right - 10, mid + 3); break;
    case 4: Triangle(dc, right, mid, right - 8, 4, true); break;
    case 8: Triangle(dc, right, mid, right - 8, 4, false); break;
    case 5: Triangle(dc, right, mid, right - 10, 2, true); break;
    case 9: Triangle(dc, right, mid, right - 10, 2, false); break;
    case 11: Triangle(dc, left + 8, mid, left, 3, true); break;
    case 12: Triangle(dc, left + 8, mid, left, 3, false); break;
    case 3:
      dc.SelectBrush(platform::Brush{platform::kBrushSolid, kInk});
      dc.Ellipse(left - 2, mid - 2, left + 3, mid + 3);
      break;
    case 7:
      dc.SelectBrush(platform::Brush{platform::kBrushSolid, kPaper});
      dc.Ellipse(left - 3, mid - 3, left + 4, mid + 4);
      break;
    case 2: Line(dc, left - 3, mid + 4, left + 4, mid - 4); break;
    default: break;  // 6: the plain line
  }
}

// Row 0 puts the dimension line between the two extension lines with the heads inside. The other
// row runs the line past both sides and puts the heads outside, pointing inwards at the same two
// tips.
void PaintLinePosition(platform::DeviceContext& dc, int x, int y, int entry) {
  const int a = x + 18, b = x + 42, mid = y + 7;
  Line(dc, a, y + 1, a, y + 14);
  Line(dc, b, y + 1, b, y + 14);
  if (entry == 0) {
    Line(dc, a, mid, b, mid);
    Triangle(dc, a, mid, a + 6, 3, true);
    Triangle(dc, b, mid, b - 6, 3, true);
  } else {
    Line(dc, x + 4, mid, x + 56, mid);
    Triangle(dc, a, mid, a - 6, 3, true);
    Triangle(dc, b, mid, b + 6, 3, true);
  }
}

// The text shown as a small block beside its line.
void TextBlock(platform::DeviceContext& dc, int x, int y) {
  dc.SelectBrush(platform::Brush{platform::kBrushSolid, kInk});
  dc.Rectangle(x, y, x + 10, y + 4);
}

void PaintLocation(platform::DeviceContext& dc, int x, int y, Family family, int entry) {
  const int mid = y + 9;
  if (family == Family::kPullout) {
    Line(dc, x + 6, y + 14, x + 24, mid);
    Line(dc, x + 24, mid, x + 40, mid);
    // Row 0 puts the text after the end of the leader at its height; the other rows put it over
    // the horizontal part, row 1 above and the rest below.
    const int tx = entry == 0 ? x + 42 : x + 28;
    TextBlock(dc, tx, entry == 0 ? mid - 2 : entry == 1 ? mid - 6 : mid + 2);
    return;
  }
  // Linear 0-8; radial 0-2 and angular (above, below) as the first three.
  const int kind = family == Family::kAngular ? entry + 1 : entry;
  // Rows split into a place and a height, three heights to a place. Linear row 5 gives 5 / 3 = 1
  // and 5 % 3 = 2: after the end, below the line. Angular rows have no in-line form, so they were
  // moved up by one: angular row 0 becomes 1, centred and above.
  const int where = kind / 3;  // 0 centred, 1 after the end, 2 before the start
  const int height = kind % 3;  // 0 in line, 1 above, 2 below
  const int tx = where == 0 ? x + 25 : where == 1 ? x + 46 : x + 4;
  const int ty = height == 0 ? mid - 2 : height == 1 ? mid - 7 : mid + 3;
  // Text in the middle of the line needs a gap, so the line is drawn as two pieces around the
  // block.
  if (where == 0 && height == 0) {
    Line(dc, x + 14, mid, x + 23, mid);
    Line(dc, x + 37, mid, x + 46, mid);
  } else {
    Line(dc, x + 14, mid, x + 46, mid);
  }
  Line(dc, x + 14, y + 2, x + 14, y + 14);
  Line(dc, x + 46, y + 2, x + 46, y + 14);
  TextBlock(dc, tx, ty);
}

}  // namespace

// Indexed by Kind, in the order of the enum. Linear, Baseline, Extended and Distance share slot 0
// and the empty infix, so changing the text settings of one changes them for all four. Balloon has
// no slot, and its -1 must be tested before it is used as an index.
const std::array<CDimensionPage::KindInfo, CDimensionPage::kKindCount> CDimensionPage::kKinds{{
    {10120, "Linear Dimension", Family::kLinear, 0, ""},
    {10121, "Dimension Angle", Family::kAngular, 1, "A"},
    {10434, "Dimension Arc", Family::kAngular, 3, "Ar"},
    {10440, "Dimension Chamfer", Family::kRadial, 4, "Ch"},
    {10441, "Dimension Diameter", Family::kRadial, 8, "Di"},
    {10442, "Dimension Radius", Family::kRadial, 9, "Ra"},
    {10443, "Dimension Coordinate", Family::kCoordinate, 5, "Co"},
    {10449, "Dimension Baseline", Family::kLinear, 0, ""},
    {10456, "Dimension Extended", Family::kLinear, 0, ""},
    {10432, "Dimension Progressive", Family::kAngular, 2, "Pr"},
    {10433, "Dim Radius Progressive", Family::kAngular, 6, "Rp"},
    {10444, "Dimension Distance", Family::kLinear, 0, ""},
    {10473, "Pullout", Family::kPullout, 7, "Pu"},
    {10483, "Balloon", Family::kBalloon, -1, ""},
}};

// Turns a stored type code into a list row by searching kArrowCodes: code 4 is found at row 2.
// Code 0 has no place in that array and is shown as the plain line, like code 6; an unknown code
// gives -1, so no row is selected.
int CDimensionPage::ArrowEntryOf(int code) {
  if (code == 0 || code == 6) return 11;
  for (std::size_t i = 0; i < kArrowCodes.size(); ++i)
    if (kArrowCodes[i] == code) return static_cast<int>(i);
  return -1;
}

// The reverse of ArrowEntryOf, with a range check so that a list without a selection (-1) gives -1
// instead of reading outside the array. Code 0 does not survive the round trip: it is shown at row
// 11 and comes back as 6.
int CDimensionPage::ArrowCodeOf(int entry) {
  return entry >= 0 && entry < static_cast<int>(kArrowCodes.size()) ? kArrowCodes[static_cast<std::size_t>(entry)]
                                                                      : -1;
}

CDimensionPage::CDimensionPage(platform::MessageLoop& loop, CMainFrame& frame)
    : COptionsPage(loop, frame, kPageDimension) {
  const CHALVApp* app = HalvApp();
  // Without an application object nothing is blocked. The function is a public member that is
  // called when the dialog is initialised, so a replacement has to be set before then to affect
  // the list.
  kindBlocked = [app](std::uint16_t command) { return app && app->IsCommandBlocked(command, 0, nullptr) != 0; };
  const int precision = app ? app->m_nCoordPrec : 2;
  m_arrowSize = {kArrowSize, 0.0, kLargest, precision, kPageLength, 1.0};
  m_lineOffset = {kLineOffset, 0.0, kLargestOffset, precision, kPageLength, 2.0};
  m_extGap = {kExtGap, 0.0, kLargest, precision, kPageLength, 1.0};
  m_extLength = {kExtLength, 0.0, kLargest, precision, kPageLength, 2.0};
  m_overshoot = {kOvershoot, 0.0, kLargest, precision, kPageLength, 0.5};
  m_textSize = {kTextSize, 0.0, kLargest, precision, kPageLength, 0.0};
  // The numbers are registered by address, so they have to remain members of this page.
  SetNumbers({&m_arrowSize, &m_lineOffset, &m_extGap, &m_extLength, &m_overshoot, &m_textSize});
  // Without an application there is no style to load, and the list rows and switches keep their
  // initial values from the class.
  if (!app) return;
  const DimensionStyle& dim = app->m_dimStyle;
  m_nKindEntry = dim.m_nDimensionType;
  m_nArrowEntry = ArrowEntryOf(dim.m_nDimArrowType);
  m_arrowSize.Load(dim.m_dDimArrowSize);
  m_nLinePosition = dim.m_nDimLinePosition;
  m_lineOffset.Load(dim.m_dDimLineOffset);
  m_extGap.Load(dim.m_dDimExtGap);
  m_extLength.Load(dim.m_dDimExtLength);
  m_overshoot.Load(dim.m_dDimExtOverShoot);
  m_textSize.Load(dim.m_dDimTextSize);
  m_nTextPosition = dim.m_nDimTextPosition;
  m_nExtType = dim.m_nDimExtType;
  m_bDashAfterFeet = app->m_nDashAfterFeet != 0;
  m_bDashBeforeFraction = app->m_nDashBeforeFraction != 0;
  if (const CHALVDoc* doc = Document()) {
    m_bCurrentColor = doc->m_kindDefaults[kDefaultsDim].useCurrentColor;
    m_bCurrentLayer = doc->m_kindDefaults[kDefaultsDim].useCurrentLayer;
  }
}

// The selection of the list wins; the member serves while the list has none. The row indexes
// listed_, not the enum, because blocked kinds are left out: with Angle blocked, row 1 is Arc. A
// row outside listed_ falls back to Linear.
CDimensionPage::Kind CDimensionPage::ShownKind() const {
  const int entry = GetCurSel(kKindList) >= 0 ? GetCurSel(kKindList) : m_nKindEntry;
  return entry >= 0 && entry < static_cast<int>(listed_.size()) ? listed_[static_cast<std::size_t>(entry)] : kLinear;
}

// The application's text size divided by the drawing unit, giving the number shown on the page.
// With a stored size of 8 and a unit of 2 the field shows 4; DoDataExchange multiplies by the same
// unit when it stores a typed size.
double CDimensionPage::DefaultTextSize() const {
  const CHALVApp* app = HalvApp();
  return (app ? app->m_dDefTextSize : 8.0) / PageDrawingUnit(Document());
}

void CDimensionPage::OnInitDialog() {
  SetControlNotifications(true);
  listed_.clear();
  if (platform::ListBoxSink* list = ListBox(kKindList)) {
    list->ResetContent();
    for (int k = 0; k < kKindCount; ++k) {
      // A blocked kind is left out of both listed_ and the list box, which keeps their rows in
      // step; adding to one without the other would make ShownKind pick the wrong kind.
      if (kindBlocked && kindBlocked(kKinds[static_cast<std::size_t>(k)].command)) continue;
      listed_.push_back(static_cast<Kind>(k));
      list->AddString(kKinds[static_cast<std::size_t>(k)].text);
    }
  }
  // The stored row may lie past the end when kinds are blocked, so it is limited before it is
  // used.
  m_nKindEntry = Clamped(m_nKindEntry, static_cast<int>(listed_.size()));
  SetCurSel(kKindList, m_nKindEntry);
  // Fills the lists and loads the members; UpdateData comes next because a row can be selected
  // only once the list holds it.
  SetUpForKind(m_nKindEntry);
  UpdateData(false);
  CHALVDoc* doc = Document();
  if (doc) {
    m_crColor = doc->m_kindDefaults[kDefaultsDim].color;
    SetListItemHeight(kLayerList, kLayerItemHeight);
    if (platform::ListBoxSink* list = ListBox(kLayerList)) {
      list->ResetContent();
      // The texts are empty because OnDrawItem paints the rows; only their number matters here,
      // one for each layer, so that the row is the layer number.
      for (int i = 0; i < kLayers; ++i) list->AddString("");
    }
    SetCurSel(kLayerList, doc->m_kindDefaults[kDefaultsDim].layer);
  }
  // The page's own colour and layer can be picked only while the matching "current" switch is off.
  EnableDlgItem(kColorButton, !m_bCurrentColor);
  EnableDlgItem(kLayerList, !m_bCurrentLayer);
  EnableDlgItem(kTextSize, !IsDlgButtonChecked(kSameSize));
}

// Sets up a list the kind uses. The picture lists pass empty strings, since OnDrawItem paints
// their rows by index and needs only the right count. The selection is not set here; the following
// UpdateData(false) does that.
void CDimensionPage::FillList(int id, const std::vector<std::string>& entries) {
  EnableDlgItem(id, true);
  SetListItemHeight(id, kListItemHeight);
  if (platform::ListBoxSink* list = ListBox(id)) {
    list->ResetContent();
    for (const std::string& entry : entries) list->AddString(entry);
  }
}

// Disabling matters as much as emptying: On() then reports false, and OnOK and the Save helpers
// leave the setting of this list as it was.
void CDimensionPage::EmptyList(int id) {
  SetListItemHeight(id, kListItemHeight);
  if (platform::ListBoxSink* list = ListBox(id)) list->ResetContent();
  EnableDlgItem(id, false);
}

void CDimensionPage::ClearField(int id) {
  // The flag is put back to its former value rather than to false, so a call made while it is
  // already raised does not lower it too early.
  const bool was = writing_;
  writing_ = true;
  SetDlgItemText(id, "");
  writing_ = was;
  EnableDlgItem(id, false);
}

// Keeps the two radio buttons exclusive and enables the one number that belongs to the chosen
// mode: the length for fixed, the gap for variable. An id other than these two is ignored.
// m_nExtType is left to the caller.
void CDimensionPage::SelectExtensionMode(int radio) {
  if (radio != kFixedLength && radio != kVariableLength) return;
  CheckDlgButton(kFixedLength, radio == kFixedLength);
  CheckDlgButton(kVariableLength, radio == kVariableLength);
  EnableDlgItem(kExtLength, radio == kFixedLength);
  EnableDlgItem(kExtGap, radio == kVariableLength);
}

// Prepares the page for a row of the kind list: enables what kControls allows, fills the lists and
// loads the members from the application's style. Most results reach the controls only when the
// caller runs UpdateData(false) afterwards. A row outside listed_, such as -1 for no selection,
// changes nothing.
void CDimensionPage::SetUpForKind(int entry) {
  const CHALVApp* app = HalvApp();
  if (!app || entry < 0 || entry >= static_cast<int>(listed_.size())) return;
  const Kind kind = listed_[static_cast<std::size_t>(entry)];
  const KindInfo& info = kKinds[kind];
  const KindControls& c = kControls[kind];
  const DimensionStyle& dim = app->m_dimStyle;
  // The plane of the text: linear dimensions only.
  const bool linear = kind == kLinear;
  for (int id : {kPositionAuto, kPositionXY, kPositionYZ, kPositionZX}) EnableDlgItem(id, linear);
  if (linear) {
    m_nTextPosition = dim.m_nDimTextPosition;
    const int checked = m_nTextPosition == 1 ? kPositionXY : m_nTextPosition == 2 ? kPositionYZ
                        : m_nTextPosition == 3 ? kPositionZX : kPositionAuto;
    for (int id : {kPositionAuto, kPositionXY, kPositionYZ, kPositionZX}) CheckDlgButton(id, id == checked);
  }
  if (c.arrow) {
    FillList(kArrowList, std::vector<std::string>(kArrowCodes.size()));
    m_nArrowEntry = ArrowEntryOf(dim.m_nDimArrowType);
  } else {
    EmptyList(kArrowList);
  }
  EnableDlgItem(kArrowSize, c.arrow);
  if (c.linePosition) {
    FillList(kLinePositionList, std::vector<std::string>(2));
    m_nLinePosition = dim.m_nDimLinePosition;
  } else {
    EmptyList(kLinePositionList);
  }
  EnableDlgItem(kLineOffset, c.offset);
  EnableDlgItem(kOvershoot, c.overshoot);
  EnableDlgItem(kFixedLength, c.extension);
  EnableDlgItem(kVariableLength, c.extension);
  if (c.extension) {
    m_nExtType = dim.m_nDimExtType;
    // Type 2 is the fixed length; other values are shown as variable.
    SelectExtensionMode(m_nExtType == 2 ? kFixedLength : kVariableLength);
  } else {
    EnableDlgItem(kExtLength, false);
    EnableDlgItem(kExtGap, false);
  }
  EnableDlgItem(kTextSize, c.textSize);
  EnableDlgItem(kSameSize, c.textSize);
  if (c.textSize) {
    m_textSize.Load(dim.m_dDimTextSize);
    // Written as a negated comparison so that a size that is not a number also counts as "same". A
    // stored 0 checks the box and the field then shows the general text size; a stored 3.5 leaves
    // the box clear and is shown itself.
    const bool same = !(std::fabs(dim.m_dDimTextSize) >= kSameSizeBelow);
    CheckDlgButton(kSameSize, same);
    if (same) m_textSize.Load(DefaultTextSize());
  }
  const DimTextSettings* text =
      info.textSlot >= 0 ? &dim.m_text[static_cast<std::size_t>(info.textSlot)] : nullptr;
  const bool dashBefore = app->m_nDashBeforeFraction != 0, dashAfter = app->m_nDashAfterFeet != 0;
  if (c.format == 0) {
    EmptyList(kFormatList);
  } else {
    const std::array<std::string, 4> samples =
        c.format == 2 ? NumericAngleSamples() : NumericLengthSamples(dashBefore, dashAfter);
    FillList(kFormatList, std::vector<std::string>(samples.begin(), samples.end()));
    if (text) m_nFormat = text->m_nFormat;
  }
  if (c.precision == 0) {
    EmptyList(kPrecisionList);
  } else {
    FillList(kPrecisionList, c.precision == 2 ? AnglePrecisions() : LengthPrecisions());
    // Angle rows are stored as they are, the others shifted: a stored length precision of 2
    // selects row 9, which is ".01".
    if (text) m_nPrecisionEntry = c.precision == 2 ? text->m_nPrecision : text->m_nPrecision + kPrecisionShift;
  }
  if (c.location == 0) {
    EmptyList(kLocationList);
  } else {
    // Remembers which set of pictures OnDrawItem has to paint. Pullout is tested first because it
    // has three rows just like the radial kinds, and the row count alone could not tell them
    // apart.
    locationFamily_ = info.family == Family::kPullout ? Family::kPullout
                      : c.location == 9                ? Family::kLinear
                      : c.location == 3                ? Family::kRadial
                                                       : Family::kAngular;
    FillList(kLocationList, std::vector<std::string>(static_cast<std::size_t>(c.location)));
    if (text) m_nLocation = text->m_nLocation;
  }
  if (c.orientation == 0) {
    EmptyList(kOrientationList);
  } else {
    FillList(kOrientationList, c.orientation == 4 ? kOrientations4 : kOrientations2);
    if (text) m_nOrientation = text->m_nOrientation;
  }
}

// Runs in both directions for UpdateData: into the members when save is true, into the controls
// otherwise. It is called for kind changes and check boxes as well as for OK, so reading the
// members does not mean that the user has accepted the page.
void CDimensionPage::DoDataExchange(bool save) {
  for (PageNumber* number : {&m_arrowSize, &m_lineOffset, &m_extGap, &m_extLength, &m_overshoot})
    ExchangeNumber(save, *number);
  // Noted before the exchange, since the test below looks for a size that was edited before it and
  // is no longer marked so after it.
  const bool typedSize = save && m_textSize.edited;
  ExchangeNumber(save, m_textSize);
  if (typedSize && !m_textSize.edited && m_textSize.typed && IsDlgButtonChecked(kSameSize)) {
    if (CHALVApp* app = HalvApp()) {
      // While the same-size box is checked, a typed size changes the general text size itself, in
      // the application and in the current document. It is multiplied by the drawing unit to undo
      // the division in DefaultTextSize, and it takes effect here already, not only on OK.
      app->m_dDefTextSize = m_textSize.value * PageDrawingUnit(Document());
      if (CHALVDoc* current = app->GetCurrentDocument()) current->m_dTextSize = app->m_dDefTextSize;
    }
  }
  // A field the kind does not use shows nothing.
  if (!save && !On(kLineOffset)) ClearField(kLineOffset);
  const std::pair<int, int*> lists[] = {{kKindList, &m_nKindEntry},        {kArrowList, &m_nArrowEntry},
                                        {kLinePositionList, &m_nLinePosition}, {kFormatList, &m_nFormat},
                                        {kLocationList, &m_nLocation},      {kOrientationList, &m_nOrientation},
                                        {kPrecisionList, &m_nPrecisionEntry}};
  // Lists the kind does not use are exchanged too, so their members say something only while the
  // list is enabled; OnOK and the Save helpers test that first.
  for (const auto& [id, member] : lists) {
    if (save) *member = GetCurSel(id);
    else SetCurSel(id, *member);
  }
  const std::pair<int, bool*> checks[] = {{kCurrentColor, &m_bCurrentColor},
                                          {kCurrentLayer, &m_bCurrentLayer},
                                          {kDashAfterFeet, &m_bDashAfterFeet},
                                          {kDashBeforeFraction, &m_bDashBeforeFraction}};
  for (const auto& [id, member] : checks) {
    if (save) *member = IsDlgButtonChecked(id);
    else CheckDlgButton(id, *member);
  }
}

// Stores the page into the application's style, copying the values the current document also
// keeps. Nothing is stored when UpdateData refuses the input. Settings of disabled controls stay
// as they are, so accepting a kind without arrowheads does not disturb the arrowhead of the
// others.
void CDimensionPage::OnOK() {
  if (!UpdateData(true)) return;
  CHALVApp* app = HalvApp();
  if (!app) return;
  DimensionStyle& dim = app->m_dimStyle;
  CHALVDoc* current = app->GetCurrentDocument();
  const Kind kind = ShownKind();
  const KindInfo& info = kKinds[kind];
  if (On(kArrowList)) {
    dim.m_nDimArrowType = ArrowCodeOf(m_nArrowEntry);
    if (current) current->m_nDimArrowheadType = static_cast<std::int16_t>(dim.m_nDimArrowType);
  }
  // A number marked keepStored is not written back, which leaves the value in the style and in the
  // document untouched.
  if (On(kArrowSize) && !m_arrowSize.keepStored) {
    dim.m_dDimArrowSize = m_arrowSize.value;
    if (current) current->m_dDimArrowheadScale = m_arrowSize.value;
  }
  if (On(kLinePositionList)) dim.m_nDimLinePosition = m_nLinePosition;
  if (On(kLineOffset) && !m_lineOffset.keepStored) dim.m_dDimLineOffset = m_lineOffset.value;
  if (On(kOvershoot) && !m_overshoot.keepStored) {
    dim.m_dDimExtOverShoot = m_overshoot.value;
    if (current) current->m_dDimensionOvershoot = m_overshoot.value;
  }
  if (On(kExtGap) && !m_extGap.keepStored) {
    dim.m_dDimExtGap = m_extGap.value;
    if (current) current->m_dDimensionGap = m_extGap.value;
  }
  if (On(kExtLength) && !m_extLength.keepStored) dim.m_dDimExtLength = m_extLength.value;
  // The two radio buttons are enabled together in SetUpForKind, so testing one answers for both.
  // The same holds for kPositionAuto and the other three plane buttons further down.
  if (On(kFixedLength)) dim.m_nDimExtType = m_nExtType;
  if (On(kTextSize) || On(kSameSize)) {
    // Zero is stored for "same size", so dimensions are not tied to the number that happened to be
    // shown; SetUpForKind turns it back into a checked box.
    dim.m_dDimTextSize = IsDlgButtonChecked(kSameSize) ? 0.0 : m_textSize.value;
    if (current) current->m_dDimensionTextSize = dim.m_dDimTextSize;
  }
  DimTextSettings* text = info.textSlot >= 0 ? &dim.m_text[static_cast<std::size_t>(info.textSlot)] : nullptr;
  const bool linearFamily = info.family == Family::kLinear;
  if (text && On(kFormatList)) {
    text->m_nFormat = m_nFormat;
    // The document has one length format and one length precision, and of the kinds only the
    // linear family sets them from here.
    if (linearFamily && current) current->m_nDimensionType = static_cast<std::int16_t>(m_nFormat);
  }
  if (text && On(kPrecisionList)) {
    // Angle is the one kind whose precision list is not shifted, and the document keeps its
    // precision in a field of its own. For the other kinds row 10 is stored as 10 - 7 = 3.
    if (kind == kAngle) {
      text->m_nPrecision = m_nPrecisionEntry;
      if (current) current->m_nAngDimPrecision = static_cast<std::int16_t>(m_nPrecisionEntry);
    } else {
      text->m_nPrecision = m_nPrecisionEntry - kPrecisionShift;
      if (linearFamily && current) current->m_nDimPrecision = static_cast<std::int16_t>(text->m_nPrecision);
    }
  }
  if (text && On(kLocationList) && HasLocationKey(kind)) text->m_nLocation = m_nLocation;
  if (text && On(kOrientationList)) text->m_nOrientation = m_nOrientation;
  if (On(kPositionAuto)) dim.m_nDimTextPosition = m_nTextPosition;
  RecordLastPage();
  ApplyColorLayerAndDashes();
}

// The part shared by OnOK and OnSave. It expects the switches to have been read by
// UpdateData(true) already.
void CDimensionPage::ApplyColorLayerAndDashes() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  app->m_nDashAfterFeet = m_bDashAfterFeet ? 1 : 0;
  app->m_nDashBeforeFraction = m_bDashBeforeFraction ? 1 : 0;
  if (CHALVDoc* doc = Document()) {
    KindDefaults& dim = doc->m_kindDefaults[kDefaultsDim];
    dim.useCurrentColor = m_bCurrentColor;
    // The colour, and the layer below, are replaced only when the "current" switch is off, so the
    // last explicit choice is still there when the switch is turned off again.
    if (!m_bCurrentColor) dim.color = m_crColor;
    dim.useCurrentLayer = m_bCurrentLayer;
    // The layer list is not part of DoDataExchange, so its row is read here. A list without a
    // selection gives layer 0, and the upper limit of 255 fits the eight-bit field.
    if (!m_bCurrentLayer) dim.layer = static_cast<std::uint8_t>(std::clamp(GetCurSel(kLayerList), 0, kLayers - 1));
    doc->m_autoKindDefaults[kDefaultsDim] = dim;
  }
  app->SaveSettings(kSettingsOnOk);
}

// Writes the text settings of the shown kind under its own keys, each one only if the kind has
// such a key and its list is enabled. It uses the members, so UpdateData(true) has to come first.
void CDimensionPage::SaveKindTextKeys() {
  const Kind kind = ShownKind();
  const KindInfo& info = kKinds[kind];
  // Balloon has an empty infix like the linear kinds, so keys built for it would be theirs.
  if (kind != kBalloon) {
    if (HasFormatKey(kind) && On(kFormatList)) WriteIniInt(kSection, Key(info, "Format"), m_nFormat);
    if (HasLocationKey(kind) && On(kLocationList)) WriteIniInt(kSection, Key(info, "Location"), m_nLocation);
    if (HasOrientationKey(kind) && On(kOrientationList))
      WriteIniInt(kSection, Key(info, "Orientation"), m_nOrientation);
    if (HasFormatKey(kind) && On(kPrecisionList))
      WriteIniInt(kSection, Key(info, "Precision"),
                  kind == kAngle ? m_nPrecisionEntry : m_nPrecisionEntry - kPrecisionShift);
  }
  if (On(kTextSize))
    WriteIniString(kSection, "DimTextSize", Real(IsDlgButtonChecked(kSameSize) ? 0.0 : m_textSize.value));
  if (On(kPositionAuto)) {
    WriteIniInt(kSection, "DimTextPosition", m_nTextPosition);
    if (CHALVApp* app = HalvApp()) app->m_dimStyle.m_nDimTextPosition = m_nTextPosition;
  }
}

void CDimensionPage::SaveArrowAndLineKeys() {
  // The file holds the type code and not the row, as the style does, so rearranging kArrowCodes
  // would not change the meaning of stored files.
  if (On(kArrowList)) WriteIniInt(kSection, "DimArrowType", ArrowCodeOf(m_nArrowEntry));
  if (On(kArrowSize)) WriteIniString(kSection, "DimArrowSize", Real(m_arrowSize.value));
  if (On(kLinePositionList)) WriteIniInt(kSection, "DimLinePosition", m_nLinePosition);
  if (On(kLineOffset)) WriteIniString(kSection, "DimLineOffset", Real(m_lineOffset.value));
}

void CDimensionPage::SaveExtensionKeys() {
  WriteIniInt(kSection, "DimExtType", m_nExtType);
  if (On(kOvershoot)) WriteIniString(kSection, "DimExtOverShoot", Real(m_overshoot.value));
  // Type 1 is the variable length, which uses the gap; the other type uses the fixed length. Only
  // the number of the chosen mode is written, and the key of the other keeps its earlier value.
  if (m_nExtType == 1) {
    if (On(kExtGap)) WriteIniString(kSection, "DimExtGap", Real(m_extGap.value));
  } else if (On(kExtLength)) {
    WriteIniString(kSection, "DimExtLength", Real(m_extLength.value));
  }
}

// Reads the controls first, since the three helpers write from the members.
void CDimensionPage::OnSave() {
  UpdateData(true);
  SaveKindTextKeys();
  SaveArrowAndLineKeys();
  SaveExtensionKeys();
  ApplyColorLayerAndDashes();
}

// Loads the shown kind's text settings from the ini section, with 0 for a missing format, location
// or orientation. It changes members and controls but not the application's style.
void CDimensionPage::LoadKindTextKeys() {
  const Kind kind = ShownKind();
  const KindInfo& info = kKinds[kind];
  if (kind != kBalloon) {
    if (HasFormatKey(kind)) m_nFormat = ReadIniInt(kSection, Key(info, "Format"), 0);
    if (HasLocationKey(kind)) m_nLocation = ReadIniInt(kSection, Key(info, "Location"), 0);
    if (HasOrientationKey(kind)) m_nOrientation = ReadIniInt(kSection, Key(info, "Orientation"), 0);
    if (HasFormatKey(kind))
      m_nPrecisionEntry = kind == kAngle ? ReadIniInt(kSection, Key(info, "Precision"), 1)
                                         : ReadIniInt(kSection, Key(info, "Precision"), 3) + kPrecisionShift;
  }
  // Reset returns the text size to "same as the text" without reading the DimTextSize key.
  CheckDlgButton(kSameSize, true);
  m_textSize.Load(DefaultTextSize());
  if (kind == kLinear) {
    m_nTextPosition = ReadIniInt(kSection, "DimTextPosition", 0);
    const int checked = m_nTextPosition == 1 ? kPositionXY : m_nTextPosition == 2 ? kPositionYZ
                        : m_nTextPosition == 3 ? kPositionZX : kPositionAuto;
    for (int id : {kPositionAuto, kPositionXY, kPositionYZ, kPositionZX}) CheckDlgButton(id, id == checked);
  }
}

void CDimensionPage::LoadArrowAndLineKeys() {
  // The defaults are loaded first and replaced only when the key holds a usable number. The
  // default type code 4 gives row 2, the filled head.
  m_arrowSize.Load(1.0);
  m_nArrowEntry = ArrowEntryOf(ReadIniInt(kSection, "DimArrowType", 4));
  if (const std::optional<double> size = ReadReal("DimArrowSize")) m_arrowSize.Load(*size);
  if (On(kLinePositionList)) m_nLinePosition = ReadIniInt(kSection, "DimLinePosition", 0);
  m_lineOffset.Load(2.0);
  if (On(kLinePositionList))
    if (const std::optional<double> offset = ReadReal("DimLineOffset")) m_lineOffset.Load(*offset);
}

void CDimensionPage::LoadExtensionKeys() {
  m_extGap.Load(1.0);
  m_extLength.Load(2.0);
  m_overshoot.Load(0.5);
  m_nExtType = ReadIniInt(kSection, "DimExtType", 1);
  if (const std::optional<double> v = ReadReal("DimExtOverShoot")) m_overshoot.Load(*v);
  // Only the number belonging to the stored mode is read; the other one goes back to its default,
  // 2.0 for the length or 1.0 for the gap.
  if (m_nExtType == 1) {
    if (const std::optional<double> v = ReadReal("DimExtGap")) m_extGap.Load(*v);
  } else if (const std::optional<double> v = ReadReal("DimExtLength")) {
    m_extLength.Load(*v);
  }
  SelectExtensionMode(m_nExtType == 1 ? kVariableLength : kFixedLength);
}

// Loads everything into the members and then shows it with one UpdateData(false). The style itself
// changes only when the page is accepted afterwards.
void CDimensionPage::OnResetButton() {
  LoadKindTextKeys();
  LoadArrowAndLineKeys();
  LoadExtensionKeys();
  UpdateData(false);
}

// Copies the shown kind's settings straight into the style slots of related kinds, so the effect
// does not wait for OK. The groups follow kControls: settings are shared only between kinds whose
// lists have rows with the same meaning.
void CDimensionPage::OnPaste() {
  UpdateData(true);
  CHALVApp* app = HalvApp();
  if (!app) return;
  auto& text = app->m_dimStyle.m_text;
  CHALVDoc* current = app->GetCurrentDocument();
  const Kind kind = ShownKind();
  // Turns kinds into their slots, for example kArc into 3 and kRadius into 9. Every kind passed in
  // must have a slot: the -1 of kBalloon would become a huge index. kLinear stands for all four
  // kinds that use slot 0.
  const auto slots = [](std::initializer_list<Kind> kinds) {
    std::vector<std::size_t> out;
    for (Kind k : kinds) out.push_back(static_cast<std::size_t>(kKinds[k].textSlot));
    return out;
  };
  const auto family = kKinds[kind].family;
  // Angle is left out because its format samples differ and its precision is not shifted; Pullout
  // and Balloon have neither list.
  if (kind != kPullout && kind != kBalloon && kind != kAngle) {
    for (std::size_t s : slots({kArc, kChamfer, kDiameter, kRadius, kCoordinate, kProgressive, kRadiusProgressive, kLinear}))
      text[s].m_nFormat = m_nFormat;
    for (std::size_t s : slots({kArc, kCoordinate, kProgressive, kRadiusProgressive, kChamfer, kDiameter, kRadius, kLinear}))
      text[s].m_nPrecision = m_nPrecisionEntry - kPrecisionShift;
    if (current) {
      current->m_nDimensionType = static_cast<std::int16_t>(m_nFormat);
      current->m_nDimPrecision = static_cast<std::int16_t>(m_nPrecisionEntry - kPrecisionShift);
    }
  }
  // Angular kinds have two locations and the radial kinds and Pullout three, so each group is
  // copied only within itself. The nine linear locations are not copied, as the linear kinds
  // already share one slot.
  if (kind == kAngle || kind == kArc || kind == kProgressive) {
    for (std::size_t s : slots({kAngle, kArc, kProgressive})) text[s].m_nLocation = m_nLocation;
  } else if (kind == kChamfer || kind == kDiameter || kind == kRadius || kind == kPullout) {
    for (std::size_t s : slots({kPullout, kChamfer, kDiameter, kRadius})) text[s].m_nLocation = m_nLocation;
  }
  if (kind == kBalloon) return;
  // The first group uses the four orientations and the second the two. Mixing them would turn
  // "Perp" into "Horizontal", since both are row 1.
  if (family == Family::kLinear || kind == kChamfer || kind == kDiameter || kind == kRadius || kind == kCoordinate ||
      kind == kPullout) {
    for (std::size_t s : slots({kChamfer, kDiameter, kRadius, kCoordinate, kPullout, kLinear}))
      text[s].m_nOrientation = m_nOrientation;
  } else {
    for (std::size_t s : slots({kAngle, kArc, kProgressive, kRadiusProgressive})) text[s].m_nOrientation = m_nOrientation;
  }
}

// Typed numbers are read first so that the closing UpdateData(false) does not overwrite them with
// old values. SetUpForKind then reloads the lists' members and the text size from the style, so
// list choices of the previous kind that were not stored are replaced.
void CDimensionPage::OnKindChange() {
  UpdateData(true);
  SetUpForKind(GetCurSel(kKindList));
  m_nKindEntry = GetCurSel(kKindList);
  UpdateData(false);
}

// Checking the box shows the general text size and locks the field; clearing it unlocks the field
// and leaves that number as the starting point. The controls are read first because
// UpdateData(false) rewrites the whole page.
void CDimensionPage::OnSameSizeAsText() {
  UpdateData(true);
  if (IsDlgButtonChecked(kSameSize)) {
    m_textSize.Load(DefaultTextSize());
    UpdateData(false);
    EnableDlgItem(kTextSize, false);
  } else {
    EnableDlgItem(kTextSize, true);
  }
}

// Returns true for each control painted here, even when there is nothing to draw, and false for
// the rest. The picture rows have no text of their own: the row number alone selects the picture.
bool CDimensionPage::OnDrawItem(const platform::DrawItem& item) {
  const CHALVDoc* doc = Document();
  switch (item.controlId) {
    case kColorButton:
      if (doc) DrawColorSwatch(item, m_crColor);
      return true;
    case kLayerList:
      if (doc) PaintLayerRow(item, *doc, item.item);
      return true;
    case kArrowList:
    case kLinePositionList:
    case kLocationList: {
      // A negative row means that there is no entry to paint, as with a list that has no
      // selection.
      if (!item.dc || item.item < 0) return true;
      platform::DeviceContext& dc = *item.dc;
      const platform::Rect& r = item.rect;
      // The background is cleared first, which also removes the frame left from an earlier
      // selection.
      dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, kPaper});
      dc.SelectPen(platform::Pen{platform::kPenSolid, 1, kInk});
      if (item.controlId == kArrowList) PaintArrow(dc, r.left, r.top, ArrowCodeOf(item.item));
      else if (item.controlId == kLinePositionList) PaintLinePosition(dc, r.left, r.top, item.item);
      else PaintLocation(dc, r.left, r.top, locationFamily_, item.item);
      if (item.pressed) {
        // The chosen picture framed in the highlight colour.
        dc.SelectPen(platform::Pen{platform::kPenSolid, 1, kChosenFrame});
        // The null brush leaves the inside of the rectangle alone; a solid one would cover the
        // picture just painted.
        dc.SelectBrush(platform::Brush{platform::kBrushNull, kPaper});
        dc.Rectangle(r.left, r.top, r.right, r.bottom);
      }
      return true;
    }
    default: return false;
  }
}

platform::LResult CDimensionPage::WindowProc(platform::MsgId message, platform::WParam wParam,
                                             platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kKindList && code == platform::kCbnSelChange) return OnKindChange(), 0;
    // The new row is not read here. The next UpdateData(true) takes it from the list, or
    // ApplyColorLayerAndDashes in the case of the layer list.
    if (code == platform::kCbnSelChange &&
        (id == kArrowList || id == kLinePositionList || id == kFormatList || id == kLocationList ||
         id == kOrientationList || id == kPrecisionList || id == kLayerList))
      return SetModified(), 0;
    if (code == 0) {
      switch (id) {
        case kPositionAuto:
        case kPositionXY:
        case kPositionYZ:
        case kPositionZX:
          // Relies on the four ids being consecutive in the order auto, XY, YZ, ZX: 4274 gives 0
          // and 4277 gives 3. The same numbers are stored in the style and in the DimTextPosition
          // key.
          m_nTextPosition = id - kPositionAuto;
          for (int r : {kPositionAuto, kPositionXY, kPositionYZ, kPositionZX}) CheckDlgButton(r, r == id);
          SetModified();
          return 0;
        case kFixedLength:
          // The types are 2 for fixed and 1 for variable. They are set here because the radio
          // buttons are not part of DoDataExchange, unlike the check boxes.
          m_nExtType = 2;
          SelectExtensionMode(kFixedLength);
          SetModified();
          return 0;
        case kVariableLength:
          m_nExtType = 1;
          SelectExtensionMode(kVariableLength);
          SetModified();
          return 0;
        case kCurrentColor:
          // Brings the new state of the check box into the member, which the next line uses to
          // enable or disable the button.
          UpdateData(true);
          EnableDlgItem(kColorButton, !m_bCurrentColor);
          return 0;
        case kCurrentLayer:
          UpdateData(true);
          EnableDlgItem(kLayerList, !m_bCurrentLayer);
          return 0;
        case kColorButton:
          // No result means that no colour was chosen, and the old one stays. The button is
          // painted from m_crColor, so it has to be redrawn after a change.
          if (const std::optional<std::int32_t> chosen = PickColor(CColorPaletteDialog::kModeDimensionPage, m_crColor)) {
            m_crColor = *chosen;
            RedrawDlgItem(kColorButton);
          }
          return 0;
        case kSameSize: OnSameSizeAsText(); return 0;
        case kPaste: OnPaste(); return 0;
        case kSave: OnSave(); return 0;
        case kReset: OnResetButton(); return 0;
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
