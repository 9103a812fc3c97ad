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
//   CHatchStyleDialog       8140
//
// Enter in one of a dialog's input controls moves the focus to the next
// one (an edit field's text selected); elsewhere it is OK (or presses the
// button that has the focus). OK reads the fields back (a refused number keeps its value after the
// range message), writes the ticked values into the selection as one undo
// step and closes; a problem the apply met is shown once.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "commands/edit/styleapply.h"
#include "document/infocmds.h"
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

// The numeric fields' entry flags (a plain number, its range shown and the
// value written back).
inline constexpr unsigned kStyleFieldNumber = 0x51;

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
    unsigned flags = kStyleFieldNumber;
    bool wrap = false;  // a refused number wraps into the range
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
  // Where Enter moves the focus: from each control to the one after it
  // (the last one keeps its own Enter).
  void SetEnterOrder(std::vector<int> order) { enterOrder_ = std::move(order); }
  Field* FindField(int id);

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
  // Enter in a control of the order: the focus to the next; false elsewhere.
  bool MoveFocusOnEnter();
  std::vector<Field> fields_;
  std::vector<int> enterOrder_;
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

class CHatchStyleDialog final : public CStyleDialog {
 public:
  static constexpr int kTemplate = 8140;
  static constexpr int kNameField = 4115;
  static constexpr int kPatternList = 4117;
  static constexpr int kScaleField = 4118;
  static constexpr int kAngleField = 4119;
  static constexpr int kScaleSpinner = 4120;
  static constexpr int kAngleSpinner = 4121;
  static constexpr int kPreview = 4122;
  static constexpr int kApplyPattern = 3482;
  static constexpr int kApplyScale = 3483;
  static constexpr int kApplyAngle = 3484;
  static constexpr double kScaleStep = 0.5;
  static constexpr double kAngleStep = 2.0;
  // The start values are the request's (the first selected hatch's);
  // patternNames: the list's entries, the file's patterns then the system
  // styles.
  CHatchStyleDialog(platform::MessageLoop& loop, CHALVDoc& doc, const StyleDialogOpening& opening,
                    const platform::FrameWindow* owner, const HatchStyleRequest& start,
                    std::vector<std::string> patternNames, bool geographicAngle);
  HatchStyleValues values;
  int patternIndex = 0;
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  void InitExtra() override;
  bool OnExtraCommand(int id, std::uint16_t code) override;
  bool DrawExtra(const platform::DrawItem& item) override;
  StyleApplyOutcome Apply() override;
  // A spinner's arrow: the value steps, shows clamped and rounded as its
  // field shows it, and keeps what is shown.
  void Step(int spinner, int code);
  std::vector<std::string> names_;
  bool geographic_;
};

// Runs the dialog of a style command (10665 to 10668, 10670, 10672) or of
// the line style button 3175 for the drawing, modal over the main frame.
void RunStyleDialogFor(CMainFrame& frame, CHALVDoc& doc, std::uint16_t command, const StyleDialogOpening& opening);
// The hatch style (10669, and the Multiple panel's hatch button) from the
// first selected hatch's values.
void RunHatchStyleDialogFor(CMainFrame& frame, CHALVDoc& doc, const HatchStyleRequest& request,
                            const StyleDialogOpening& opening);
