/*
 * Turns a selection filter's list of entity type codes into check boxes and back again. The
 * constructor works out the box states from the filter, OnInitDialog shows them, and OK reads the
 * boxes back into checked, from which the new list can be built. Two tables drive the conversions:
 * one maps each box to its codes, the other fixes the order of the rebuilt list.
 */
#include "ui/dialogs/command/entityselectiondialog.h"

#include <algorithm>

#include "platform/window/window.h"

namespace {

using Checks = std::array<bool, CEntitySelectionDialog::kKinds>;

// The codes each box stands for, in the order of the members.
constexpr std::array<std::array<std::int32_t, 2>, CEntitySelectionDialog::kKinds> kCodes = {{
    {1, 0}, {2, 0}, {3, 0}, {22, 0}, {4, 0}, {5, 0}, {7, 0}, {11, 12}, {13, 0}, {15, 0},
    {16, 0}, {17, 0}, {24, 0}, {26, 0}, {31, 0}, {32, 33}, {70, 0}, {75, 0}, {90, 0},
}};

// The order the rebuilt list keeps: each code with its member.
struct Written {
  std::int32_t code;
  std::size_t member;
};
// Members 7 and 15 appear twice because each stands for two codes, 11 with 12 and 32 with 33. A
// code added to kCodes needs an entry here too, or its box would add nothing to the rebuilt list.
constexpr Written kWritten[] = {{24, 12}, {15, 9},  {5, 5},   {90, 18}, {16, 10}, {11, 7},  {12, 7},
                                {4, 4},   {75, 17}, {2, 1},   {7, 6},   {32, 15}, {33, 15}, {17, 11},
                                {31, 14}, {70, 16}, {26, 13}, {13, 8},  {3, 2},   {22, 3},  {1, 0}};

const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

}  // namespace

// The zero that pads a one-code pair is skipped, so a 0 in the filter checks nothing. A filter
// holding just 12 checks member 7, and EntitySelectionCodes then gives back both 11 and 12.
Checks EntitySelectionChecks(const std::vector<std::int32_t>& filter) {
  Checks checked{};
  for (const std::int32_t code : filter)
    for (std::size_t m = 0; m < kCodes.size(); ++m)
      if (code != 0 && (kCodes[m][0] == code || kCodes[m][1] == code)) {
        checked[m] = true;
        break;
      }
  return checked;
}

std::vector<std::int32_t> EntitySelectionCodes(const Checks& checked) {
  std::vector<std::int32_t> codes;
  for (const Written& w : kWritten)
    if (checked[w.member] && codes.size() < CEntitySelectionDialog::kMaxCodes) codes.push_back(w.code);
  return codes;
}

platform::ScreenPoint EntitySelectionPlace(const platform::Rect& button, int width, int height,
                                           const platform::Rect& screen) {
  int x = button.right;
  int y = button.top;
  // With a button from 700 to 760 and a screen ending at 1024, a dialog 300 wide would reach 1060,
  // so it goes to 400 instead.
  if (x + width > screen.right) x = button.left - width;
  if (y + height > screen.bottom) y = button.bottom - height;
  return {x, y};
}

CEntitySelectionDialog::CEntitySelectionDialog(platform::MessageLoop& loop, const std::vector<std::int32_t>& filter,
                                               std::optional<platform::Rect> opener,
                                               const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(kTemplate), owner), checked(EntitySelectionChecks(filter)), opener_(opener) {}

void CEntitySelectionDialog::OnInitDialog() {
  for (std::size_t m = 0; m < kKinds; ++m)
    if (HasDlgItem(kBoxes[m])) CheckDlgButton(kBoxes[m], checked[m]);
  if (opener_) {
    const platform::Rect outer = WindowRect();
    const platform::ScreenPoint at = EntitySelectionPlace(*opener_, outer.Width(), outer.Height(), platform::ScreenRect());
    MoveWindow(at.x, at.y);
  }
}

platform::LResult CEntitySelectionDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                     platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == 0 &&
      platform::CommandIdOf(wParam) == platform::kIdOkButton) {
    // The boxes are read before the base class handles OK. A box the template lacks keeps the
    // state the filter gave it.
    for (std::size_t m = 0; m < kKinds; ++m)
      if (HasDlgItem(kBoxes[m])) checked[m] = IsDlgButtonChecked(kBoxes[m]);
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}
