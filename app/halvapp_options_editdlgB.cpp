/*
 * Copies settings between the application object and the numbered slots of an option box, in
 * pairs: each Fill function loads the slots and its Take counterpart stores them. Both halves must
 * agree on what a slot means, since the slots carry no names. Lengths are kept in world units, so
 * Fill divides by unitScale and Take multiplies by it, while counts and switches pass unscaled.
 * The last function only classifies command ids.
 */
#include "app/halvapp_options_editdlgB.h"

#include <initializer_list>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "app/paramstage_shared.h"

namespace {

using paramstage::kFilletCornerSlot;
using paramstage::kFilletEdgeSlot;

// Draw As of the circle constructions: 0 circle, 1 plane, 2 line.
constexpr std::int32_t kDrawAsPlane = 1;
constexpr std::int32_t kDrawAsLine = 2;

}  // namespace

void TakeCircleTangentOptions(const OptionBoxExchange& e) {
  CommandOptionValues& o = e.app.m_cmdOptions;
  o.circleSwitch[kCircleAsPlaneSlot] = e.box.choice[0] == kDrawAsPlane ? 1 : 0;
  o.circleSwitch[kCircleAsLineSlot] = e.box.choice[0] == kDrawAsLine ? 1 : 0;
  e.app.m_staged.tangentCircleRadius = e.box.number[0] * e.unitScale;
  e.app.m_inputSettings.applyToSelection = e.box.check[0];
}

void FillCircleTangentOptions(const OptionBoxExchange& e) {
  const CommandOptionValues& o = e.app.m_cmdOptions;
  // The line flag is tested first, so it wins if both flags are set.
  e.box.choice[0] = o.circleSwitch[kCircleAsLineSlot]    ? kDrawAsLine
                    : o.circleSwitch[kCircleAsPlaneSlot] ? kDrawAsPlane
                                                         : 0;
  // unitScale must not be zero. With a scale of 12, a stored radius of 24 shows as 2, and reading
  // 2 back stores 24 again.
  e.box.number[0] = e.app.m_staged.tangentCircleRadius / e.unitScale;
  e.box.check[0] = e.app.m_inputSettings.applyToSelection;
}

void TakeDrawPerpendicularOptions(const OptionBoxExchange& e) {
  e.app.m_staged.perpendicularLength = e.box.number[0] * e.unitScale;
  e.app.m_inputSettings.applyToSelection = e.box.check[0];
}

void FillDrawPerpendicularOptions(const OptionBoxExchange& e) {
  e.box.number[0] = e.app.m_staged.perpendicularLength / e.unitScale;
  // The circle tangent box shows this same setting, so the two boxes share one switch.
  e.box.check[0] = e.app.m_inputSettings.applyToSelection;
}

void TakePerpendicularPlaneOptions(const OptionBoxExchange& e) {
  e.app.m_cmdOptions.perpendicularPlaneWidth = e.box.number[0] * e.unitScale;
}

void FillPerpendicularPlaneOptions(const OptionBoxExchange& e) {
  e.box.number[0] = e.app.m_cmdOptions.perpendicularPlaneWidth / e.unitScale;
}

void TakeFilletCornerOptions(const OptionBoxExchange& e) {
  CommandOptionValues& o = e.app.m_cmdOptions;
  o.filletSize[kFilletCornerSlot] = e.box.number[0] * e.unitScale;
  o.filletCornerSegments = e.box.choice[0];
}

void FillFilletCornerOptions(const OptionBoxExchange& e) {
  const CommandOptionValues& o = e.app.m_cmdOptions;
  e.box.number[0] = o.filletSize[kFilletCornerSlot] / e.unitScale;
  e.box.choice[0] = o.filletCornerSegments;
}

void TakeFilletEdgeOptions(const OptionBoxExchange& e) {
  CommandOptionValues& o = e.app.m_cmdOptions;
  // The edge box uses two neighbouring entries of the array that also holds the corner size, so
  // kFilletEdgeSlot + 1 has to stay within it.
  o.filletSize[kFilletEdgeSlot] = e.box.number[0] * e.unitScale;
  o.filletSize[kFilletEdgeSlot + 1] = e.box.number[1] * e.unitScale;
  o.filletEdgeSegments = e.box.choice[0];
}

void FillFilletEdgeOptions(const OptionBoxExchange& e) {
  const CommandOptionValues& o = e.app.m_cmdOptions;
  e.box.number[0] = o.filletSize[kFilletEdgeSlot] / e.unitScale;
  e.box.number[1] = o.filletSize[kFilletEdgeSlot + 1] / e.unitScale;
  e.box.choice[0] = o.filletEdgeSegments;
}

void TakeMergeOptions(const OptionBoxExchange& e) {
  e.app.m_inputSettings.mergeOriginalScale = e.box.check[0];
}

void FillMergeOptions(const OptionBoxExchange& e) {
  e.box.check[0] = e.app.m_inputSettings.mergeOriginalScale;
  e.box.check[1] = e.app.m_nSelectWhenCreated != 0;
}

void TakeSegmentOptions(const OptionBoxExchange& e) {
  e.app.m_cmdOptions.segmentParts = e.box.choice[0];
  // The box is exchanged once more after the count is stored.
  e.box.UpdateData(true);
}

// A count of parts, not a length, so unitScale plays no role.
void FillSegmentOptions(const OptionBoxExchange& e) { e.box.choice[0] = e.app.m_cmdOptions.segmentParts; }

// Depends on the id alone, so it can be asked before any box exists.
bool OptionBoxIsStripOnly(std::uint16_t commandId) {
  return IsOneOf(commandId, {10043, 10168, 10170, 10185, 10412, 10471, 57637});
}
