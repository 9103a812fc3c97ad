#pragma once
// "Halvorine Entity Selection" (template 8092): which kinds of entities a
// selection filter accepts, one check box a kind. It shows a filter's list
// of entity type codes as checked boxes; on OK its opener takes the list
// the boxes give (EntitySelectionCodes). The dialog changes nothing itself.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"

class CEntitySelectionDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8092;
  static constexpr std::size_t kKinds = 19;
  // The boxes, in the order of the members.
  static constexpr std::array<int, kKinds> kBoxes = {2973, 2978, 2983, 2996, 2975, 2988, 2994, 2976, 2982, 2981,
                                                     2977, 2998, 2974, 2997, 2984, 2985, 2995, 2979, 2986};
  // Most codes a rebuilt list holds.
  static constexpr std::size_t kMaxCodes = 100;

  // filter: the type codes the filter accepts now. opener: the screen
  // rectangle of the button that opens the dialog, which it is placed
  // beside (none: where the window system puts it).
  CEntitySelectionDialog(platform::MessageLoop& loop, const std::vector<std::int32_t>& filter,
                         std::optional<platform::Rect> opener = std::nullopt,
                         const platform::FrameWindow* owner = nullptr);

  // The box states (the members), exchanged with the boxes on OK.
  std::array<bool, kKinds> checked{};

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  std::optional<platform::Rect> opener_;
};

// The boxes a filter's codes check (codes without a box are left out).
std::array<bool, CEntitySelectionDialog::kKinds> EntitySelectionChecks(const std::vector<std::int32_t>& filter);
// The filter's new list from the boxes: the codes of the checked boxes in
// the order the filter keeps them (24, 15, 5, 90, 16, 11, 12, 4, 75, 2, 7,
// 32, 33, 17, 31, 70, 26, 13, 3, 22, 1); empty when none is checked.
std::vector<std::int32_t> EntitySelectionCodes(const std::array<bool, CEntitySelectionDialog::kKinds>& checked);
// Where the dialog goes beside its opener's button: right of it at its
// top; left of it when it would pass the screen's right edge; its bottom at
// the button's bottom when it would pass the screen's lower edge.
platform::ScreenPoint EntitySelectionPlace(const platform::Rect& button, int width, int height,
                                           const platform::Rect& screen);
