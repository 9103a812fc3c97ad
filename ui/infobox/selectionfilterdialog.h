#pragma once
// "Selection Filter" (template 8176): the modeless dialog that switches the
// criteria of the active drawing's selection filter on and off and opens
// the dialogs that edit their lists (colours, entity types, layers, line
// types). It always shows and edits the drawing that is active now: the
// frame has it show that drawing's criteria again when another becomes
// active. Enter, Esc and the close box hide it and switch every criterion
// off; the lists stay for the next time.

#include <array>
#include <cstdint>
#include <functional>

#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"

class CHALVDoc;

class CSelectionFilterDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8176;
  // The check boxes and the setup buttons.
  static constexpr int kByColorBox = 3728;
  static constexpr int kByTypeBox = 3729;
  static constexpr int kByLayerBox = 3730;
  static constexpr int kByLineTypeBox = 3524;
  static constexpr int kGroupsOnlyBox = 3526;
  static constexpr int kSolidsOnlyBox = 3527;
  static constexpr int kSetupColorButton = 4231;
  static constexpr int kSetupTypeButton = 4221;
  static constexpr int kSetupLayerButton = 4262;
  static constexpr int kSetupLineTypeButton = 3525;

  // The drawing the dialog works on: the active one when asked (null for
  // none). The list dialogs run modally under modalSwitch (the frame's
  // modal mark; null: none), over the owner.
  using DocumentSource = std::function<CHALVDoc*()>;
  CSelectionFilterDialog(platform::MessageLoop& loop, DocumentSource activeDocument,
                         std::int32_t* modalSwitch = nullptr, const platform::FrameWindow* owner = nullptr);

  // The boxes show the criteria of the active drawing (all clear without
  // one); the drawing they show is remembered.
  void ShowCriteria();
  // The drawing whose criteria the boxes show.
  const CHALVDoc* ShownDocument() const { return shown_; }

  // The list dialogs, run modally; what a test drives instead. Each gets
  // the drawing and the screen rectangle of its setup button.
  using ListDialogRunner = std::function<void(int setupButton, CHALVDoc& doc)>;
  void SetListDialogRunner(ListDialogRunner runner) { runner_ = std::move(runner); }

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  void OnCriterionChanged(int box);
  void OnSetup(int button);
  void RunListDialog(int button, CHALVDoc& doc);
  void SwitchOff();

  DocumentSource activeDocument_;
  std::int32_t* modalSwitch_;
  const platform::FrameWindow* owner_;
  ListDialogRunner runner_;
  const CHALVDoc* shown_ = nullptr;
};
