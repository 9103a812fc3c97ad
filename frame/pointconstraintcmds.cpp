/*
 * Turns the point-constraint command ids into changes of the frame's constraint word, and builds
 * the popup that offers those commands. RunPointConstraintCommand is the entry: the popup id
 * collects the items and tracks the menu at the mouse pointer, and any other id goes to
 * ApplyConstraintCommand with the frame's word. Two tables drive this, one pairing angle ids with
 * bits and one giving the popup's order and strings. The angle offset and fixed distance shown in
 * the menu are read from the same frame state that holds the word.
 */
#include "frame/pointconstraintcmds.h"

#include <cstdio>
#include <iterator>
#include <string>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "view/halvview.h"
#include "view/pointlocks.h"

namespace {

constexpr std::uint16_t kCmdFixedDistance = 10623;
constexpr std::uint16_t kCmdConstraintPopup = 10625;

struct AngleCommand {
  std::uint16_t id;
  std::uint32_t bit;
};
// The popup also lists 10618 to 10622 and 10624, which have no row here; for those
// ApplyConstraintCommand returns false and the caller has to look elsewhere.
constexpr AngleCommand kAngleCommands[] = {
    {10609, kConstraintVertical},      {10610, kConstraintHorizontal},
    {10611, kConstraint30},            {10612, kConstraint45},
    {10613, kConstraint60},            {10614, kConstraint120},
    {10615, kConstraint135},           {10616, kConstraint150},
    {10617, kConstraintPreviousAngle}, {10626, kConstraintPreviousPlusOffset},
    {10627, kConstraintPreviousMinusOffset},
};

// The popup's items in order: id, string, a separator before it, and what
// its text is formatted with.
enum class ItemValue : std::uint8_t { kNone, kOffsetAngle, kFixedDistance };
struct PopupEntry {
  std::uint16_t id;
  unsigned stringId;
  bool separatorBefore;
  ItemValue value;
};
constexpr PopupEntry kPopup[] = {
    {10609, 64272, false, ItemValue::kNone},        {10610, 64271, false, ItemValue::kNone},
    {10611, 64352, false, ItemValue::kNone},        {10612, 64353, false, ItemValue::kNone},
    {10613, 64354, false, ItemValue::kNone},        {10614, 64355, false, ItemValue::kNone},
    {10615, 64356, false, ItemValue::kNone},        {10616, 64357, false, ItemValue::kNone},
    {10617, 64358, false, ItemValue::kNone},        {10626, 64359, false, ItemValue::kOffsetAngle},
    {10627, 64360, false, ItemValue::kOffsetAngle}, {10618, 64361, true, ItemValue::kNone},
    {10619, 64362, false, ItemValue::kNone},        {10620, 64363, false, ItemValue::kNone},
    {10621, 64364, false, ItemValue::kNone},        {10622, 64365, false, ItemValue::kNone},
    {10623, 64366, true, ItemValue::kFixedDistance}, {10624, 64367, false, ItemValue::kNone},
};

std::string ResString(unsigned id) {
  std::string text;
  platform::LoadResString(id, text);
  return text;
}

// The string's one "%.1lf" or "%.4lf" filled with the value.
std::string FormatWithValue(unsigned stringId, double value) {
  // The loaded string serves as the format itself, so it must hold exactly one conversion for a
  // double. Results longer than 255 characters are cut to fit the buffer.
  const std::string format = ResString(stringId);
  char buffer[256];
  std::snprintf(buffer, sizeof buffer, format.c_str(), value);
  return buffer;
}

}  // namespace

bool ApplyConstraintCommand(std::uint16_t commandId, bool commandRunning, std::uint32_t& word) {
  if (commandId == kCmdFixedDistance) {
    // Fixed Distance combines with an angle, while an angle overwrites everything. With the 45 bit
    // set, 10623 gives 45 plus distance, a second 10623 gives 45 alone, and 10611 at any point
    // leaves just the 30 bit.
    if (commandRunning) word ^= kConstraintFixedDistanceBit;
    // True even when no command runs: the id is recognised and used up, though the word stays
    // unchanged.
    return true;
  }
  for (const AngleCommand& c : kAngleCommands) {
    if (c.id != commandId) continue;
    if (commandRunning) word = c.bit;
    return true;
  }
  return false;
}

std::vector<platform::MenuItem> ConstraintPopupItems(const std::function<bool(std::uint16_t)>& blocked,
                                                     double offsetAngleDegrees, double fixedDistance) {
  std::vector<platform::MenuItem> items;
  for (const PopupEntry& e : kPopup) {
    // Tested before the separator is added, so a blocked 10618 takes its line with it and 10619
    // then follows 10627 directly. An empty function blocks nothing.
    if (blocked && blocked(e.id)) continue;
    if (e.separatorBefore) {
      platform::MenuItem separator;
      separator.separator = true;
      items.push_back(separator);
    }
    platform::MenuItem item;
    item.id = e.id;
    switch (e.value) {
      case ItemValue::kNone: item.text = ResString(e.stringId); break;
      case ItemValue::kOffsetAngle: item.text = FormatWithValue(e.stringId, offsetAngleDegrees); break;
      case ItemValue::kFixedDistance: item.text = FormatWithValue(e.stringId, fixedDistance); break;
    }
    items.push_back(item);
  }
  return items;
}

// Uses the same string id as the 10623 row of the popup table; the two must change together or the
// texts will differ.
std::string FixedDistanceItemText(double fixedDistance) { return FormatWithValue(64366, fixedDistance); }

bool RunPointConstraintCommand(CMainFrame& frame, CHALVDoc& doc, std::uint16_t commandId) {
  if (commandId != kCmdConstraintPopup)
    return ApplyConstraintCommand(commandId, doc.m_wRunningCommand != 0, frame.m_pointConstraints.modes);
  CHALVView* view = frame.GetActiveChildView();
  if (!view) return true;
  // A drawing edited in place shows its popup without a window of its own.
  if (!view->HasWindow() && !doc.m_pServerItem) return true;
  const CHALVApp* app = HalvApp();
  const auto blocked = [app](std::uint16_t id) { return app && app->IsCommandBlocked(id, 1, nullptr) != 0; };
  const std::vector<platform::MenuItem> items =
      ConstraintPopupItems(blocked, frame.m_pointConstraints.angleOffset, frame.m_pointConstraints.fixedDistance);
  // With every command blocked there is no menu to show, yet the id still counts as handled.
  if (items.empty() || !HalvApp()) return true;
  platform::TrackPopupMenu(items, platform::MousePointerPosition(), HalvApp()->m_messageLoop, frame.Handle());
  return true;
}
