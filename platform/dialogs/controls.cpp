/*
 * Adapters through which code that knows just TextWindow and ListBoxSink reads and fills Qt
 * widgets. Text crosses as UTF-8 on the interface side and as QString on the widget side, and the
 * multi-line field converts line ends as well. Each method tests its QPointer first, because Qt
 * clears that pointer when the widget is destroyed, which may happen before the adapter goes.
 */
#include "platform/dialogs/controls_qt.h"

#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>

namespace platform {

namespace {
QString ToQt(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }
}  // namespace

LineEditText::LineEditText(QLineEdit* edit) : edit_(edit) {}
std::string LineEditText::GetText() const { return edit_ ? edit_->text().toStdString() : std::string(); }
void LineEditText::SetText(std::string_view text) {
  if (edit_) edit_->setText(ToQt(text));
}
void LineEditText::FocusAndSelectAll() {
  if (!edit_) return;
  edit_->setFocus();
  edit_->selectAll();
}

PlainTextEditText::PlainTextEditText(QPlainTextEdit* edit) : edit_(edit) {}
// The widget separates lines by a bare line feed, so a carriage return goes in before each: "a\nb"
// is read as "a\r\nb".
std::string PlainTextEditText::GetText() const {
  if (!edit_) return {};
  std::string text = edit_->toPlainText().toStdString();
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}
void PlainTextEditText::SetText(std::string_view text) {
  if (!edit_) return;
  std::string lines;
  lines.reserve(text.size());
  // The reverse of GetText: "a\r\nb" is stored as "a\nb". A carriage return standing alone is
  // dropped too.
  for (char c : text)
    if (c != '\r') lines += c;
  edit_->setPlainText(ToQt(lines));
}
void PlainTextEditText::FocusAndSelectAll() {
  if (!edit_) return;
  edit_->setFocus();
  edit_->selectAll();
}

ComboBoxField::ComboBoxField(QComboBox* combo) : combo_(combo) {}
std::string ComboBoxField::GetText() const { return combo_ ? combo_->currentText().toStdString() : std::string(); }
void ComboBoxField::SetText(std::string_view text) {
  if (!combo_) return;
  // The search is exact and case-sensitive. Without a match a pick-only list keeps its selection.
  const int index = combo_->findText(ToQt(text));
  if (index >= 0) combo_->setCurrentIndex(index);
  else if (combo_->isEditable()) combo_->setEditText(ToQt(text));
}
void ComboBoxField::FocusAndSelectAll() {
  if (!combo_) return;
  combo_->setFocus();
  if (combo_->lineEdit()) combo_->lineEdit()->selectAll();
}
int ComboBoxField::AddString(std::string_view text) {
  if (!combo_) return -1;
  combo_->addItem(ToQt(text));
  // addItem appends, so the new entry is the last.
  return combo_->count() - 1;
}

void ComboBoxField::ResetContent() {
  if (combo_) combo_->clear();
}

ListWidgetItems::ListWidgetItems(QListWidget* list) : list_(list) {}
void ListWidgetItems::ResetContent() {
  if (list_) list_->clear();
}
int ListWidgetItems::AddString(std::string_view text) {
  if (!list_) return -1;
  list_->addItem(ToQt(text));
  return list_->count() - 1;
}

}  // namespace platform
