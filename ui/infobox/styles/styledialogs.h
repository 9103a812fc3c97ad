#pragma once
// The style dialogs of the selected entities (the Info Box bar's style
// buttons, 10665 to 10668, 10670, 10672) and the Info box's attribute
// dialogs (the Multiple panel's buttons and its line style button 3175):
// one class per template, the same dialog and the same apply either way.
// Opened from the bar, a dialog starts from the selection's values and
// stands beside the bar's first button; opened from the panel it starts
// from the panel's defaults and stands beside the panel's button.
//
//   CStyleDialog            the frame: placement, the numeric fields and
//                           lists with their "Apply" boxes, OK
//   CLineStyleDialog        8148   CArrowStyleDialog      8149
//   CTextStyleDialog        8150   CDimensionStyleDialog  8151
//   CPointStyleDialog       8152   CMaterialStyleDialog   8154
//
// OK reads the fields back (a refused number keeps its value after the
// range message), writes the ticked values into the selection as one undo
// step and closes; a problem the apply met is shown once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/edit/styleapply.h"
#include "platform/dialogs/dialog.h"

class CHALVDoc;
class CMainFrame;

// Where a dialog opens and which start values it takes.
struct StyleDialogOpening {
  // The button it stands beside (screen pixels); none: where it is made.
  std::optional<platform::Rect> anchor;
  // Opened from the Info box panel: the attribute dialog's start values.
  bool fromPanel = false;
};

class CStyleDialog : public platform::Dialog {
 public:
  CStyleDialog(platform::MessageLoop& loop, int templateId, CHALVDoc& doc, const StyleDialogOpening& opening,
               const platform::FrameWindow* owner);
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;
  // What the last OK's apply came to.
  const StyleApplyOutcome& Outcome() const { return outcome_; }

 protected:
  enum class Picture { kNone, kLineType, kArrowhead, kPointMark };
  struct Field {
    int id;
    double* value;
    double minimum;
    double maximum;
    int precision;
    int applyBox;  // checked by a change of the field
    bool modified = false;
  };
  struct List {
    int id;
    int* index;
    int applyBox;
    Picture picture;
    std::vector<std::string> texts;  // entries of a list without pictures
    int pictures = 0;                // entries of a picture list
  };
  struct Box {
    int id;
    bool* flag;
  };
  void AddField(Field field) { fields_.push_back(field); }
  void AddList(List list) { lists_.push_back(std::move(list)); }
  void AddBox(int id, bool* flag) { boxes_.push_back({id, flag}); }

  // The dialog's own work: more controls, and the apply.
  virtual void InitExtra() {}
  virtual bool OnExtraCommand(int /*id*/, std::uint16_t /*code*/) { return false; }
  virtual bool DrawExtra(const platform::DrawItem& /*item*/) { return false; }
  virtual void ExchangeExtra(bool /*save*/) {}
  virtual StyleApplyOutcome Apply() = 0;

  void OnInitDialog() override;
  // The members into the controls (save false) or the edited fields and
  // the lists and boxes back (save true).
  void Exchange(bool save);
  void CheckApplyBox(int id);
  void OnOk();

  CHALVDoc& doc_;
  StyleDialogOpening opening_;
  StyleApplyOutcome outcome_;

 private:
  void Place();
  std::vector<Field> fields_;
  std::vector<List> lists_;
  std::vector<Box> boxes_;
  // Set while the fields are filled: their change notes tick nothing.
  bool filling_ = false;
};

class CLineStyleDialog final : public CStyleDialog {
 public:
  static constexpr int kTemplate = 8148;
  CLineStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                   const platform::FrameWindow* owner);
  LineStyleValues values;

 private:
  void ExchangeExtra(bool save) override;
  StyleApplyOutcome Apply() override;
};

class CArrowStyleDialog final : public CStyleDialog {
 public:
  static constexpr int kTemplate = 8149;
  CArrowStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                    const platform::FrameWindow* owner);
  ArrowStyleValues values;

 private:
  StyleApplyOutcome Apply() override;
};

class CPointStyleDialog final : public CStyleDialog {
 public:
  static constexpr int kTemplate = 8152;
  CPointStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                    const platform::FrameWindow* owner);
  PointStyleValues values;

 private:
  StyleApplyOutcome Apply() override;
};

class CTextStyleDialog final : public CStyleDialog {
 public:
  static constexpr int kTemplate = 8150;
  static constexpr int kFontButton = 3469;
  static constexpr int kTextField = 3464;
  static constexpr int kSizeField = 3465;
  CTextStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                   const platform::FrameWindow* owner);
  TextStyleValues values;

 private:
  void InitExtra() override;
  bool OnExtraCommand(int id, std::uint16_t code) override;
  void ExchangeExtra(bool save) override;
  StyleApplyOutcome Apply() override;
};

class CDimensionStyleDialog final : public CStyleDialog {
 public:
  static constexpr int kTemplate = 8151;
  static constexpr int kFontButton = 3473;
  CDimensionStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                        const platform::FrameWindow* owner);
  DimensionStyleValues values;

 private:
  bool OnExtraCommand(int id, std::uint16_t code) override;
  StyleApplyOutcome Apply() override;
};

class CMaterialStyleDialog final : public CStyleDialog {
 public:
  static constexpr int kTemplate = 8154;
  static constexpr int kList = 3839;
  static constexpr int kPreview = 3854;
  static constexpr int kApplyButton = 4124;
  CMaterialStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                       const platform::FrameWindow* owner);
  // The material the selected planes and grids share (-1 when they differ).
  int currentMaterial = -1;

 private:
  void InitExtra() override;
  bool OnExtraCommand(int id, std::uint16_t code) override;
  bool DrawExtra(const platform::DrawItem& item) override;
  StyleApplyOutcome Apply() override;
  // The materials in list order (the list is sorted by name).
  std::vector<std::uint16_t> listed_;
};

// Runs the dialog of a style command (10665 to 10668, 10670, 10672) or of
// the line style button 3175 for the drawing, modal over the main frame.
void RunStyleDialogFor(CMainFrame& frame, CHALVDoc& doc, std::uint16_t command, const StyleDialogOpening& opening);
// The hatch style: the pattern chooser from the request's values; the
// pattern, scale and angle that OK leaves changed are written into the
// selected hatches.
struct HatchStyleRequest;
void RunHatchStyleDialogFor(CMainFrame& frame, CHALVDoc& doc, const HatchStyleRequest& request);
