// The pending-parameter rows of the text, dimension and file commands and of
// the dimension style.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/paramstage_pending.h"
#include "app/paramstage_shared.h"
#include "document/halvdoc.h"

namespace paramstage {

namespace {

constexpr std::uint16_t kCmdAttribute = 10114;
constexpr std::uint16_t kCmdTextArc = 10472;
constexpr std::uint16_t kCmdTextBlock = 10539;
constexpr std::uint16_t kCmdBearing = 10605;
constexpr std::uint16_t kCmdPullout = 10473;
constexpr std::uint16_t kCmdBalloon = 10483;
constexpr std::uint16_t kCmdDimBaseline = 10449;
constexpr std::uint16_t kCmdDimRadiusProgress = 10433;
constexpr std::uint16_t kCmdDimCoordinate = 10443;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdSaveWithHandles = 10186;
constexpr std::uint16_t kCmdSaveLayer = 10330;
// halvapp_paramstage.cpp declares the same id to reset xyzImportValue and xyzImportSwitch when
// nothing was filed; the two constants must stay equal.
constexpr std::uint16_t kCmdImportXyz = 10354;
constexpr std::uint16_t kCmdDimensionStyle = 12509;

bool Listed(std::uint16_t id, std::initializer_list<std::uint16_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// The text placed by the text, pullout and balloon commands and the
// command's own text.
void SetCurrentText(const PendingValue& v) {
  // ReadTextDimOptionBox stores an accepted text in the same two places, so a filed text and one
  // from the box end up alike.
  v.app.SetPulloutText(v.text);
  if (v.doc) v.doc->SetCommandText(v.text);
}

// The parts of the text commands that "Bearing" shares.
bool ApplyTextNumber(const PendingValue& v) {
  // True means the parameter belongs here, even when its number could not be read; the caller then
  // looks no further. False lets ApplyTextParameter try its own cases.
  switch (v.param) {
    case 41022: SetTextFontFace(v.app, v.text); return true;
    case 41019:
      if (const std::optional<std::int32_t> n = v.Integer()) v.app.SetTextFontStyle(*n);
      return true;
    case 41020:
      if (const std::optional<std::int32_t> n = v.Integer()) v.app.m_nDefTextAlign = *n;
      return true;
    case 41021:
      // The size is scaled before the call, so SetTextSize receives it with the drawing unit
      // already applied.
      if (const std::optional<double> n = v.Number()) SetTextSize(v.app, v.current, *n * v.unit);
      return true;
    case 41010: v.ZeroOne(v.app.m_staged.textCreationMode); return true;
    default: return false;
  }
}

// 41028 of a dimension: the sub-type choice as a command id.
struct SubTypeRow {
  // The pointer to member lets one loop in SetDimSubType write a different field of the style for
  // each command.
  std::uint16_t command;
  std::uint16_t DimensionStyle::*setting;
  std::initializer_list<std::pair<int, std::uint16_t>> codes;
};
// For 10441 a filed 2 stores 10448 in m_wDimDiameterType. Where the codes start at 1, a filed 0
// finds no match and the choice stays. 10120 and 10444 write the same field, so the later of the
// two wins.
const SubTypeRow kSubTypes[] = {
    {10120, &DimensionStyle::m_wDimLineType, {{0, 10445}, {1, 10494}, {2, 10495}, {3, 10496}, {4, 10497}}},
    {10444, &DimensionStyle::m_wDimLineType, {{0, 10445}, {1, 10494}, {2, 10495}, {3, 10496}, {4, 10497}}},
    {10432, &DimensionStyle::m_wDimProgressType, {{1, 10446}, {2, 10448}}},
    {10441, &DimensionStyle::m_wDimDiameterType, {{0, 10486}, {1, 10446}, {2, 10448}, {3, 10445}}},
    {10442, &DimensionStyle::m_wDimRadiusType, {{0, 10486}, {1, 10446}, {2, 10448}, {3, 10445}}},
    {10449, &DimensionStyle::m_wDimBaseType, {{1, 10446}, {2, 10448}}},
    {10456, &DimensionStyle::m_wDimExtendType, {{1, 10446}, {2, 10448}}},
};

void SetDimSubType(const PendingValue& v) {
  // The number is compared unrounded, so 1.5 matches no code instead of passing for 1.
  const std::optional<double> n = v.Number();
  if (!n) return;
  for (const SubTypeRow& row : kSubTypes) {
    if (row.command != v.command) continue;
    for (const auto& [number, code] : row.codes)
      if (*n == number) v.app.m_dimStyle.*row.setting = code;
  }
}

// FindDimFamilyMember turns the command into the text kind whose settings are changed.
// ApplyDimensionParameter also lets the balloon through without that lookup, so a command with no
// member has to end here quietly.
void SetDimKindText(const PendingValue& v, DimTextField field) {
  const DimFamilyMember* member = FindDimFamilyMember(v.command);
  if (!member) return;
  const bool pullout = member->textKind == kDimTextKindPullout;
  const bool hasLocation = v.command != kCmdDimRadiusProgress && v.command != kCmdDimCoordinate;
  // The pullout kind takes orientation and location here; precision and format are dropped before
  // the number is read.
  if (pullout && field != kDimOrientation && field != kDimLocation) return;
  if (field == kDimLocation && !hasLocation) return;
  if (const std::optional<std::int32_t> n = v.Integer()) SetDimText(v.app, v.current, member->textKind, field, *n);
}

}  // namespace

// Bearing is handled first because it gives 41010 another meaning: its own vector form slot, where
// ApplyTextNumber would set textCreationMode. For the listed commands the result is true whatever
// the parameter, which keeps the dimension and file functions from seeing it.
bool ApplyTextParameter(const PendingValue& v) {
  if (v.command == kCmdBearing) {
    // Where the Bearing Options box keeps them, so that the command runs
    // with the values a recording wrote; each within the box's lists.
    CommandOptionValues& o = v.app.m_cmdOptions;
    const std::optional<std::int32_t> n = v.Integer();
    // Out-of-range numbers are pulled to the nearer end instead of being refused: 9 for the
    // distance format stores 3. Text that is not a number stores nothing.
    const auto store = [&n](std::int32_t& target, std::int32_t low, std::int32_t high) {
      if (n) target = std::clamp(*n, low, high);
    };
    switch (v.param) {
      case 41010: v.ZeroOne(o.textSwitch[CommandOptionValues::kTextVectorFormSlot]); break;
      case 41078: store(o.readout[2], 0, 3); break;   // distance format
      case 41079: store(o.readout[0], 0, 4); break;   // angle format
      case 41080: store(o.readout[3], -7, 7); break;  // distance precision
      case 41081: store(o.readout[1], -1, 7); break;  // angle precision
      case 41082: store(o.bearingReverseText, 0, 1); break;
      default: ApplyTextNumber(v); break;
    }
    return true;
  }
  // False passes the value on to ApplyDimensionParameter, the next in the chain.
  if (!Listed(v.command, {10110, 10113, kCmdAttribute, kCmdTextArc, kCmdTextBlock})) return false;
  StagedSettings& s = v.app.m_staged;
  // Runs before the switch, so the ids it knows never reach the cases below.
  if (ApplyTextNumber(v)) return true;
  switch (v.param) {
    case 41072: v.app.m_strTextContent.clear(); break;
    case 41018:
    case 41073:
      // A text block grows line by line. From an empty block, 41018 with A and then B gives A, a
      // line break and B. 41073 adds a break of its own, and since the next 41018 adds one too, an
      // empty line results. The length limit is applied to the joined block each time. The other
      // commands replace their text instead.
      if (v.command == kCmdTextBlock) {
        std::string block = v.app.GetTextContent();
        if (v.param == 41073 || !block.empty()) block += "\r\n";
        if (v.param == 41018) block += v.text;
        v.app.SetTextContent(CutToField(block, StagedSettings::kTextBlockMax));
      } else {
        SetCurrentText(v);
      }
      break;
    case 41008:
      if (v.command == kCmdAttribute) break;
      if (const std::optional<double> n = v.Number()) {
        // The default and the current document are both set, so that the two agree.
        v.app.m_dDefTextAngle = *n;
        if (v.current) v.current->m_dTextAngle = *n;
      }
      break;
    case 41027:
      if (v.command == kCmdTextArc) {
        if (const std::optional<double> n = v.Number()) v.app.m_dDefTextVScale = *n;
      }
      break;
    case 41055:
      if (const std::optional<double> n = v.Number()) s.textLineSpacing = *n;
      break;
    default: break;
  }
  return true;
}

bool ApplyDimensionParameter(const PendingValue& v) {
  // The balloon is named apart from the family lookup, so it is accepted whether or not the lookup
  // knows it.
  if (!FindDimFamilyMember(v.command) && v.command != kCmdBalloon) return false;
  CHALVApp& app = v.app;
  DimensionStyle& d = app.m_dimStyle;
  CHALVDoc* cur = v.current;
  // Both are read once for all cases and are empty together, since Integer() is built on Number().
  // The cases that take plain text do not look at them.
  const std::optional<double> n = v.Number();
  const std::optional<std::int32_t> i = v.Integer();
  switch (v.param) {
    case 41022: SetTextFontFace(app, v.text); break;
    case 41068: app.SetDimTolerance(v.text); break;
    case 41066: app.SetDimToleranceUpper(v.text); break;
    case 41067: app.SetDimToleranceLower(v.text); break;
    case 41018:
      if (v.command == kCmdPullout || v.command == kCmdBalloon) SetCurrentText(v);
      break;
    case 41028: SetDimSubType(v); break;
    case 41021:
      if (!n) break;
      // 41021 is the balloon's size for this one command and the dimension text size for the rest.
      if (v.command == kCmdBalloon) {
        app.m_cmdOptions.balloonSize = *n;
      } else {
        d.m_dDimTextSize = *n;
        if (cur) cur->m_dDimensionTextSize = *n;
      }
      break;
    case 41010:
      v.ZeroOne(app.m_staged.staticDimension);
      // The test of ZeroOne is repeated because a refused number leaves the staged value as it
      // was; without it, a filed 5 would copy that old value into the document.
      if (cur && n && (*n == 0.0 || *n == 1.0)) cur->m_bStaticDimension = app.m_staged.staticDimension != 0;
      break;
    case 41069:
      // Stored as 1 or 2, not as 0 or 1: a nonzero number gives 2 and zero gives 1.
      if (n) d.m_nDimExtType = *n != 0.0 ? 2 : 1;
      break;
    case 41023:
      if (!n) break;
      d.m_dDimExtGap = *n;
      if (cur) cur->m_dDimensionGap = *n;
      break;
    case 41013:
      if (n) d.m_dDimExtLength = *n;
      break;
    case 41024:
      if (!n) break;
      d.m_dDimExtOverShoot = *n;
      if (cur) cur->m_dDimensionOvershoot = *n;
      break;
    case 41025:
      if (!i) break;
      d.m_nDimArrowType = *i;
      if (cur) cur->m_nDimArrowheadType = static_cast<std::int16_t>(*i);
      break;
    case 41060:
      if (!n) break;
      d.m_dDimArrowSize = *n;
      if (cur) cur->m_dDimArrowheadScale = *n;
      break;
    case 41061:
      if (i) d.m_nDimLinePosition = *i;
      break;
    case 41012:
      if (n && v.command == kCmdDimBaseline) d.m_dDimLineOffset = *n;
      break;
    case 41062:
      // The tolerance type and the prefix and suffix choices go to m_dimCurrent, whereas the
      // tolerance size goes to m_dimStyle.
      if (i) app.m_dimCurrent.m_nTolerType = *i;
      break;
    case 41063:
      if (n) d.m_dDimTolerSize = *n;
      break;
    case 41064:
      if (i) app.m_dimCurrent.m_nPrefixChoice = *i;
      break;
    case 41065:
      if (i) app.m_dimCurrent.m_nSuffixChoice = *i;
      break;
    case 41004: SetDimKindText(v, kDimOrientation); break;
    case 41059: SetDimKindText(v, kDimPrecision); break;
    case 41071: SetDimKindText(v, kDimFormat); break;
    case 41058: SetDimKindText(v, kDimLocation); break;
    default: break;
  }
  return true;
}

bool ApplyFileParameter(const PendingValue& v) {
  if (!Listed(v.command, {10020, 10037, 10043, 10066, 10126, 10185, 10186, 10208, 10209, 10218, 10228, 10330, 10331,
                          10332, 10335, 10336, 10340, 10354, 10355, 10359, 10387, 10407, 10412, 10421, 10471, 10543,
                          10544, 57601, 57602}))
    return false;
  CHALVApp& app = v.app;
  StagedSettings& s = app.m_staged;
  const std::optional<double> n = v.Number();
  const bool loads = Listed(v.command, {10043, 10185, 10412, kCmdLoadSymbol});
  switch (v.param) {
    case 41037:
      // Only the document's copy of the path depends on there being a document; mergeFile is set
      // in either case.
      if (v.doc) v.doc->SetCommandPath(v.text);
      // The readers of merge and symbol previews open the name as given.
      app.m_macro.mergeFile = v.text;
      break;
    case 41088:
      if (n && v.command == kCmdLoadSymbol) app.m_fileCommandState.loadFileReferenceOnly = *n != 0.0;
      break;
    case 41010:
      if (!n) break;
      // One parameter with a separate meaning for each group of commands, hence independent tests.
      // The closing commands store 0 or 1, the other two keep the whole number.
      if (v.command == 10387 || v.command == 57602) s.saveBeforeClosing = *n != 0.0 ? 1 : 0;
      if (v.command == kCmdImportXyz) app.m_cmdOptions.xyzImportSwitch = TruncateToInt(*n);
      if (loads) s.selectAfterLoading = TruncateToInt(*n);
      break;
    case 41021:
      if (n && v.command == kCmdImportXyz) app.m_cmdOptions.xyzImportValue = *n * v.unit;
      break;
    case 41027:
      // The number is cut to a whole one before the test, so 0.5 counts as off here, while Flag
      // would take it as on.
      if (n && loads) app.m_inputSettings.mergeOriginalScale = TruncateToInt(*n) != 0;
      break;
    case 41049:
      if (v.command == kCmdSaveLayer) {
        // Each number of the value is a layer.
        for (std::size_t count = 1; count <= 3; ++count) {
          std::array<double, 3> layers{};
          // Numbers() accepts one exact count, so at most one pass matches. For 5, 7 the pass for
          // one number fails, the pass for two marks layers 5 and 7, and the pass for three fails.
          // A list of four or more marks none.
          if (!v.Numbers(count, layers)) continue;
          for (std::size_t k = 0; k < count; ++k) MarkLayerForSaving(v.current, TruncateToInt(layers[k]));
        }
      }
      break;
    case 41052:
      // The sense is reversed: a filed 0 turns saveDouble on, and another number turns it off.
      if (n && (v.command == kCmdSaveLayer || v.command == kCmdSaveAs)) s.saveDouble = *n == 0.0 ? 1 : 0;
      break;
    // Taken only when the document already has handles; otherwise the setting stays as it was.
    case 41054:
      if (n && v.command == kCmdSaveWithHandles && v.doc && v.doc->Handles().count > 0)
        s.saveWithHandles = *n != 0.0 ? 1 : 0;
      break;
    case 41053:
      // 1 stores saveAs2D alone and 2 adds saveHidden. Another number is ignored, 0 included, so
      // this case can switch saveAs2D on but not off.
      if (n && Listed(v.command, {kCmdSaveAs, kCmdSaveWithHandles, kCmdSaveLayer}) && (*n == 1.0 || *n == 2.0)) {
        s.saveAs2D = 1;
        s.saveHidden = *n == 2.0 ? 1 : 0;
      }
      break;
    case 41030: v.ZeroOne(s.saveSelectedOnly); break;
    default: break;
  }
  return true;
}

// The last function in the chain; ApplyPendingParameters does not look at its result.
bool ApplyDimensionStyleParameter(const PendingValue& v) {
  if (v.command != kCmdDimensionStyle) return false;
  CHALVApp& app = v.app;
  DimensionStyle& d = app.m_dimStyle;
  DimTextSettings& linear = d.m_text[kDimTextKindLinear];
  CHALVDoc* cur = v.current;
  const std::optional<double> n = v.Number();
  // Applies to 41114 and 41115 too: they need a number filed with them before they act, though its
  // value is not used.
  if (!n) return true;
  const std::int32_t i = TruncateToInt(*n);
  switch (v.param) {
    case 41096: d.m_nDimensionType = i; break;
    case 41097: d.m_nDimExtType = *n != 0.0 ? 2 : 1; break;
    // The mirror image of 41097 on the same field: nonzero gives 1 here and 2 there. If both are
    // filed, the later one decides.
    case 41099: d.m_nDimExtType = *n != 0.0 ? 1 : 2; break;
    case 41098: d.m_dDimExtLength = *n; break;
    case 41100:
      d.m_dDimExtGap = *n;
      if (cur) cur->m_dDimensionGap = *n;
      break;
    case 41101: app.m_nDashAfterFeet = *n != 0.0 ? 1 : 0; break;
    case 41102: app.m_nDashBeforeFraction = *n != 0.0 ? 1 : 0; break;
    case 41103: SetDimText(app, cur, kDimTextKindLinear, kDimFormat, i); break;
    case 41104: SetDimText(app, cur, kDimTextKindLinear, kDimPrecision, i); break;
    // Location and orientation are written straight to the linear kind, while format and precision
    // go through SetDimText, which is also given the current document.
    case 41105: linear.m_nLocation = i; break;
    case 41106: linear.m_nOrientation = i; break;
    case 41107:
      d.m_dDimTextSize = *n;
      if (cur) cur->m_dDimensionTextSize = *n;
      break;
    case 41108:
      // Zero clears the style's size; another number leaves it. In both cases the document then
      // takes over the size the style holds.
      if (*n == 0.0) d.m_dDimTextSize = 0.0;
      if (cur) cur->m_dDimensionTextSize = d.m_dDimTextSize;
      break;
    case 41109: d.m_nDimTextPosition = i; break;
    case 41110: d.m_nDimLinePosition = i; break;
    case 41111: d.m_dDimLineOffset = *n; break;
    case 41112:
      d.m_nDimArrowType = i;
      if (cur) cur->m_nDimArrowheadType = static_cast<std::int16_t>(i);
      break;
    case 41113:
      d.m_dDimArrowSize = *n;
      if (cur) cur->m_dDimArrowheadScale = *n;
      break;
    // Runs at its place in the filed order, so values filed after it are not yet set when the call
    // is made; the same holds for the load below.
    case 41114: app.SaveDimensionSettings(); break;
    case 41115: app.LoadDimensionSettings(); break;
    default: break;
  }
  return true;
}

}  // namespace paramstage
