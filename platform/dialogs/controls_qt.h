#pragma once
// The text-field and list interfaces over Qt controls: an edit field
// (QLineEdit), a combo box (text and items) and a list box (QListWidget).
// Each watches its control: once the control is gone it reads empty and
// adds nothing.

#include <QPointer>
#include <string>
#include <string_view>

#include "platform/dialogs/listbox.h"
#include "platform/dialogs/textwindow.h"

class QComboBox;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace platform {

class LineEditText : public TextWindow {
 public:
  explicit LineEditText(QLineEdit* edit);
  std::string GetText() const override;
  void SetText(std::string_view text) override;
  void FocusAndSelectAll() override;

 private:
  QPointer<QLineEdit> edit_;
};

// A multi-line edit: its lines end in carriage return and line feed, as
// the texts the program keeps have them.
class PlainTextEditText : public TextWindow {
 public:
  explicit PlainTextEditText(QPlainTextEdit* edit);
  std::string GetText() const override;
  void SetText(std::string_view text) override;
  void FocusAndSelectAll() override;

 private:
  QPointer<QPlainTextEdit> edit_;
};

// Setting the text of a drop-down list selects the item of that text (an
// editable combo box takes any text).
class ComboBoxField : public TextWindow, public ListBoxSink {
 public:
  explicit ComboBoxField(QComboBox* combo);
  std::string GetText() const override;
  void SetText(std::string_view text) override;
  void FocusAndSelectAll() override;
  int AddString(std::string_view text) override;
  void ResetContent() override;

 private:
  QPointer<QComboBox> combo_;
};

class ListWidgetItems : public ListBoxSink {
 public:
  explicit ListWidgetItems(QListWidget* list);
  int AddString(std::string_view text) override;
  void ResetContent() override;

 private:
  QPointer<QListWidget> list_;
};

}  // namespace platform
