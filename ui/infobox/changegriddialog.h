#pragma once
// "Change Grid" (template 8191): the modal dialog of the Grid, Solid, or
// Group panel's button in which the user picks one line of the selected
// grid and whether to insert a line after it or delete it. While it is
// open the chosen line is marked by the drawing's handle points. After OK
// its members give the grid header (-1 for none), the line and the
// operation; the panel carries it out (ui/infobox/gridlines.h).

#include <cstdint>

#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"

class CHALVDoc;

class CChangeGridDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8191;
  static constexpr int kRowsText = 4300;
  static constexpr int kPointsText = 4372;
  static constexpr int kInsertButton = 4303;
  static constexpr int kDeleteButton = 4304;
  static constexpr int kNoneButton = 4373;
  static constexpr int kLineField = 4301;
  static constexpr int kLineSpinner = 4302;
  enum Operation : int { kInsert = 0, kDelete = 1, kNone = 2 };

  // doc: the active drawing (none: the dialog shows its template and does
  // nothing).
  CChangeGridDialog(platform::MessageLoop& loop, CHALVDoc* doc, const platform::FrameWindow* owner = nullptr);

  std::int32_t GridHeader() const { return header_; }
  int Line() const { return line_; }
  int Operation() const { return operation_; }
  // The highest line the operation checked offers (at least 1).
  int Maximum() const { return maximum_; }

  void OnInsert();
  void OnDelete();
  void OnNone();
  void OnLineChanged();
  // Reads the controls back; false (with the range message) when the line
  // is no whole number of the range.
  bool ReadBack(bool tell);

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 protected:
  void OnInitDialog() override;

 private:
  int Rows() const;
  void OnOperation(int operation);
  void ShowLine();
  void MarkLine(int line);
  void Step(bool up);

  CHALVDoc* doc_;
  int maximum_ = 1;
  int line_ = 1;
  int operation_ = kNone;
  std::int32_t header_ = -1;
};
