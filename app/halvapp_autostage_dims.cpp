// The automation parameter rows of the dimension commands and of the Arrow,
// Pullout and Balloon commands, which share the dimension arrow settings.
// No value of a dimension row is multiplied by the unit scale.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>

#include "app/autoparameter.h"
#include "app/halvapp.h"
#include "app/paramstage_auto.h"
#include "app/paramstage_shared.h"
#include "document/halvdoc.h"

namespace paramstage {

namespace {

// These ids pick the branches below where one command departs from the common row; the axis table
// repeats some of them as plain numbers, so a changed id has to be changed in both places.
constexpr std::uint16_t kCmdArrow = 10018;
constexpr std::uint16_t kCmdPullout = 10473;
constexpr std::uint16_t kCmdBalloon = 10483;
constexpr std::uint16_t kCmdDimension = 10120;
constexpr std::uint16_t kCmdDimBaseline = 10449;
constexpr std::uint16_t kCmdDimExtended = 10456;
constexpr std::uint16_t kCmdDimRadiusProgress = 10433;
constexpr std::uint16_t kCmdDimCoordinate = 10443;

// The sub-type setting of a command and the code of each `axis` value.
struct AxisRow {
  // A command id with no row here, such as 10433 or 10443, leaves its `axis` parameter untaken.
  std::uint16_t command;
  // A pointer to member, so that one loop can write a different field of DimensionStyle for each
  // command.
  std::uint16_t DimensionStyle::*setting;
  // An axis value missing from the pairs changes nothing. The table has static storage, and so
  // have the arrays behind these lists.
  std::initializer_list<std::pair<int, std::uint16_t>> codes;
};
// For example, axis 3 for command 10120 stores 10445 in m_wDimLineType, while axis 1 for 10449
// stores 10448 in m_wDimBaseType. Each command id must appear once, since the search loop does not
// stop at a match.
const AxisRow kAxisRows[] = {
    {10120, &DimensionStyle::m_wDimLineType, {{0, 10495}, {1, 10496}, {2, 10497}, {3, 10445}, {4, 10494}}},
    {10444, &DimensionStyle::m_wDimLineType, {{0, 10495}, {1, 10496}, {2, 10497}, {3, 10445}, {4, 10494}}},
    {10449, &DimensionStyle::m_wDimBaseType, {{0, 10446}, {1, 10448}}},
    {10456, &DimensionStyle::m_wDimExtendType, {{0, 10446}, {1, 10448}}},
    {10432, &DimensionStyle::m_wDimProgressType, {{0, 10446}, {1, 10448}}},
    {10441, &DimensionStyle::m_wDimDiameterType, {{0, 10486}, {1, 10446}, {2, 10448}, {3, 10445}}},
    {10442, &DimensionStyle::m_wDimRadiusType, {{0, 10486}, {1, 10446}, {2, 10448}, {3, 10445}}},
};

void TakeLinePosition(AutoStage& s) {
  if (auto v = s.p.linePosition.Take()) s.app.m_dimStyle.m_nDimLinePosition = *v;
}

// The arrow size and type shared by every dimension kind.
void TakeDimArrow(AutoStage& s) {
  // A given value goes to the application's style, and to the current drawing as well when there
  // is one. A parameter that was not given leaves both as they were.
  DimensionStyle& d = s.app.m_dimStyle;
  if (auto v = s.p.arrowSize.Take()) {
    d.m_dDimArrowSize = *v;
    if (s.current) s.current->m_dDimArrowheadScale = *v;
  }
  if (auto v = s.p.arrowType.Take()) {
    d.m_nDimArrowType = *v;
    if (s.current) s.current->m_nDimArrowheadType = *v;
  }
}

void TakeFont(AutoStage& s) {
  if (auto v = s.p.font.Take()) SetTextFontFace(s.app, *v);
}

// Applies one dimension row in a fixed sequence, then loads the style from the result. `member`
// supplies the text kind for the SetDimText calls and the affix kind that selects the tolerance
// and prefix set.
void TakeDimensionRow(AutoStage& s, const DimFamilyMember& member) {
  CHALVApp& app = s.app;
  DimensionStyle& d = app.m_dimStyle;
  CAutoParameter& p = s.p;
  CHALVDoc* cur = s.current;
  const std::uint16_t id = s.command;

  TakeFont(s);
  // The line position is taken at one of three points, depending on the command: here, after the
  // text size, or at the very end. The ids exclude each other, so a row takes it at most once.
  if (id == kCmdDimension) TakeLinePosition(s);
  if (auto v = p.textSize.Take()) {
    d.m_dDimTextSize = *v;
    if (cur) cur->m_dDimensionTextSize = *v;
  }
  if (id == kCmdDimBaseline) TakeLinePosition(s);
  TakeDimArrow(s);

  if (auto v = p.orientation.Take()) SetDimText(app, cur, member.textKind, kDimOrientation, *v);
  if (auto v = p.precision.Take()) SetDimText(app, cur, member.textKind, kDimPrecision, *v);
  if (auto v = p.dimFormat.Take()) SetDimText(app, cur, member.textKind, kDimFormat, *v);
  if (id != kCmdDimRadiusProgress) {
    // The coordinate dimension keeps its text where the linear one does.
    const int locationKind = id == kCmdDimCoordinate ? kDimTextKindLinear : member.textKind;
    if (auto v = p.textLocation.Take()) SetDimText(app, cur, locationKind, kDimLocation, *v);
  }

  // Any nonzero value selects type 2 and zero selects type 1; the flag itself is not stored.
  if (auto v = p.fixedLength.Take()) d.m_nDimExtType = *v != 0 ? 2 : 1;
  if (auto v = p.gapSize.Take()) {
    d.m_dDimExtGap = *v;
    if (cur) cur->m_dDimensionGap = *v;
  }
  if (auto v = p.length.Take()) d.m_dDimExtLength = *v;
  if (auto v = p.overSize.Take()) {
    d.m_dDimExtOverShoot = *v;
    if (cur) cur->m_dDimensionOvershoot = *v;
  }
  // The line offset belongs to the baseline command; for other commands the parameter stays
  // untaken.
  if (id == kCmdDimBaseline) {
    if (auto v = p.offset.Take()) d.m_dDimLineOffset = *v;
  }
  if (auto v = p.createAs.Take()) {
    app.m_staged.staticDimension = *v;
    if (cur) cur->m_bStaticDimension = *v != 0;
  }

  for (const AxisRow& row : kAxisRows) {
    if (row.command != id) continue;
    if (auto v = p.axis.Take()) {
      for (const auto& [axis, code] : row.codes) {
        if (*v != axis) continue;
        // The code goes both into the style field of this command and into the input settings, so
        // the two agree after a match.
        d.*row.setting = code;
        app.m_inputSettings.dimensionSubType = code;
      }
    }
  }

  // The index must not be negative: the caller turns away members whose affixKind is below zero
  // before this cast.
  const auto set = static_cast<std::size_t>(member.affixKind);
  DimTolerance& tol = d.m_tolerance[set];
  DimAffixes& affixes = d.m_affixes[set];
  if (auto v = p.tolerance.Take()) tol.m_strToler1 = CutToField(*v, StagedSettings::kToleranceTextMax);
  if (auto v = p.toleranceUpper.Take()) tol.m_strToler2U = CutToField(*v, StagedSettings::kToleranceTextMax);
  if (auto v = p.toleranceLower.Take()) tol.m_strToler2D = CutToField(*v, StagedSettings::kToleranceTextMax);
  if (auto v = p.toleranceType.Take()) tol.m_nTolerType = *v;
  if (auto v = p.prefixIndex.Take()) affixes.m_nPreIndex = *v;
  if (auto v = p.suffixIndex.Take()) affixes.m_nSufIndex = *v;
  if (auto v = p.toleranceTextSize.Take()) d.m_dDimTolerSize = *v;

  // The dimension being drawn uses what was just given.
  const std::string tolerances[3] = {tol.m_strToler1, tol.m_strToler2U, tol.m_strToler2D};
  // Runs even when the row gave no tolerance or affix, and then passes the stored values. The row
  // changes the prefix and suffix indexes but not their texts.
  app.LoadDimensionStyle(affixes.m_nPreIndex, affixes.m_nSufIndex, affixes.m_strPrefix.data(),
                         affixes.m_strSuffix.data(), tol.m_nTolerType, tolerances);
  if (id == kCmdDimExtended) TakeLinePosition(s);
}

}  // namespace

bool TakeDimensionAutomationRow(AutoStage& s) {
  CHALVApp& app = s.app;
  CAutoParameter& p = s.p;
  switch (s.command) {
    case kCmdArrow:
      if (auto v = p.arrowSize.Take()) {
        // The Arrow command keeps its size in the command options, apart from m_dDimArrowSize, but
        // its type in the dimension style. That is why it does not use TakeDimArrow.
        app.m_cmdOptions.arrowSize = *v;
        if (s.current) s.current->m_dArrowSize = *v;
      }
      if (auto v = p.arrowType.Take()) {
        app.m_dimStyle.m_nDimArrowType = *v;
        if (s.current) s.current->m_nDimArrowheadType = *v;
      }
      return true;
    case kCmdPullout:
    case kCmdBalloon:
      TakeFont(s);
      TakeDimArrow(s);
      if (auto v = p.textContent.Take()) app.SetPulloutText(*v);
      if (s.command == kCmdPullout) {
        // Here the text size is multiplied by the unit scale, unlike the text size of a dimension
        // row; the balloon size below is stored as given.
        if (auto v = p.textSize.Take()) SetTextSize(app, s.current, *v * s.unit);
        if (auto v = p.textLocation.Take()) SetDimText(app, s.current, kDimTextKindPullout, kDimLocation, *v);
      } else {
        if (auto v = p.balloonSize.Take()) app.m_cmdOptions.balloonSize = *v;
      }
      return true;
    default: break;
  }
  // False tells the caller that the command has no row here; nothing has been taken by then.
  const DimFamilyMember* member = FindDimFamilyMember(s.command);
  if (!member || member->affixKind < 0) return false;
  TakeDimensionRow(s, *member);
  return true;
}

}  // namespace paramstage
