#pragma once
// The modal dialogs that edit one list of the active drawing's selection
// filter: "Color Filter" (8177: the filter's colours over the drawing's
// own), "Layer Filter" (8178: the filter's layers, a choice of all 256)
// and "Line Type Filter" (8199: the filter's line types, a choice of the
// thirteen). Add appends the chosen value unless the list holds it, Delete
// removes the chosen entry; both edit the drawing's list at once. OK keeps
// the list as edited, Cancel (Esc, the close box) puts back the list the
// dialog opened with. Each places itself beside the button that opened it.
//
// Map: CFilterListDialog (the shared list, Add, Delete, Cancel, place),
// then the three dialogs, each with its own choice and entry faces.

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"

class CHALVDoc;

class CFilterListDialog : public platform::Dialog {
 public:
  // The ids of the filter list and its two buttons.
  struct Controls {
    int list;
    int add;
    int remove;
  };
  // doc: the drawing whose list is edited (none: the dialog edits
  // nothing). list: a SelectionFilterList. opener: the screen rectangle of
  // the button beside which the dialog goes (none: where the window
  // system puts it).
  CFilterListDialog(platform::MessageLoop& loop, int templateId, CHALVDoc* doc, int list, Controls controls,
                    std::optional<platform::Rect> opener, const platform::FrameWindow* owner);

  // The values the filter list shows, in its order.
  const std::vector<std::int32_t>& Shown() const { return shown_; }
  // The list as it was when the dialog opened.
  const std::vector<std::int32_t>& Saved() const { return saved_; }

  void OnAdd();
  void OnDelete();
  void OnCancel();

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;
  // The value the choice holds now; none when nothing is chosen.
  virtual std::optional<std::int32_t> ChosenValue() const = 0;
  // Fills the choice (once, at initialisation).
  virtual void FillChoices() = 0;
  // Paints one entry of the filter list (value) or of the choice.
  virtual void DrawEntry(const platform::DrawItem& item, std::int32_t value) = 0;
  // The value of the choice's entry at a position.
  virtual std::optional<std::int32_t> ChoiceValueAt(int controlId, int position) const = 0;
  // What the Delete button's state and the selection become after an edit.
  virtual void AfterAdd();
  virtual void AfterDelete();
  // Lays the controls out once they exist (before the dialog is placed).
  virtual void LayOut() {}
  // Text of an entry (what tests and the screen reader read).
  virtual std::string EntryText(std::int32_t value) const;
  void RefillList();

  CHALVDoc* doc_;
  int list_;
  Controls controls_;

 private:
  void Place();
  std::optional<platform::Rect> opener_;
  std::vector<std::int32_t> saved_;
  std::vector<std::int32_t> shown_;
};

class CColorFilterDialog : public CFilterListDialog {
 public:
  static constexpr int kTemplate = 8177;
  static constexpr int kFilterList = 3097;
  static constexpr int kDrawingList = 4337;
  static constexpr int kAddButton = 3084;
  static constexpr int kDeleteButton = 4220;
  // The most colours offered from the drawing.
  static constexpr std::size_t kMaxDrawingColors = 256;

  CColorFilterDialog(platform::MessageLoop& loop, CHALVDoc* doc, std::optional<platform::Rect> opener = std::nullopt,
                     const platform::FrameWindow* owner = nullptr);
  const std::vector<std::int32_t>& DrawingColors() const { return drawingColors_; }

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  std::optional<std::int32_t> ChosenValue() const override;
  void FillChoices() override;
  void DrawEntry(const platform::DrawItem& item, std::int32_t value) override;
  std::optional<std::int32_t> ChoiceValueAt(int controlId, int position) const override;
  void AfterAdd() override;
  void LayOut() override;
  std::string EntryText(std::int32_t value) const override;

 private:
  std::vector<std::int32_t> drawingColors_;
};

class CLayerFilterDialog : public CFilterListDialog {
 public:
  static constexpr int kTemplate = 8178;
  static constexpr int kFilterList = 3886;
  static constexpr int kLayerChoice = 2901;
  static constexpr int kAddButton = 3081;
  static constexpr int kDeleteButton = 4263;
  static constexpr int kLayers = 256;

  CLayerFilterDialog(platform::MessageLoop& loop, CHALVDoc* doc, std::optional<platform::Rect> opener = std::nullopt,
                     const platform::FrameWindow* owner = nullptr);

 protected:
  std::optional<std::int32_t> ChosenValue() const override;
  void FillChoices() override;
  void DrawEntry(const platform::DrawItem& item, std::int32_t value) override;
  std::optional<std::int32_t> ChoiceValueAt(int controlId, int position) const override;
};

class CLineTypeFilterDialog : public CFilterListDialog {
 public:
  static constexpr int kTemplate = 8199;
  static constexpr int kFilterList = 3528;
  static constexpr int kLineTypeChoice = 3529;
  static constexpr int kAddButton = 3530;
  static constexpr int kDeleteButton = 3531;
  static constexpr int kLineTypes = 13;

  CLineTypeFilterDialog(platform::MessageLoop& loop, CHALVDoc* doc,
                        std::optional<platform::Rect> opener = std::nullopt,
                        const platform::FrameWindow* owner = nullptr);

 protected:
  std::optional<std::int32_t> ChosenValue() const override;
  void FillChoices() override;
  void DrawEntry(const platform::DrawItem& item, std::int32_t value) override;
  std::optional<std::int32_t> ChoiceValueAt(int controlId, int position) const override;
};

// The distinct colours of the drawing's entities in entity order, at most
// `limit` of them.
std::vector<std::int32_t> CollectDrawingColors(const CHALVDoc& doc, std::size_t limit);

