// The file dialog's check boxes and its answer to a type change.

#include "platform/filedialogextras.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

#include "platform/filedialog_qt.h"

namespace platform {

// The pointer leads into the checkBoxes vector, so it holds only until boxes are added or removed.
// With duplicate ids the first box wins.
FileDialogCheckBox* FileDialogExtras::Find(int id) {
  for (FileDialogCheckBox& box : checkBoxes)
    if (box.id == id) return &box;
  return nullptr;
}

bool FileDialogExtras::Click(int id) {
  FileDialogCheckBox* box = Find(id);
  if (!box || !box->enabled) return false;
  // Flipped before the handler runs, because CheckBoxChanged expects the new state to be in
  // checkBoxes already.
  box->checked = !box->checked;
  CheckBoxChanged(id, box->checked);
  return true;
}

namespace {

QString BoxName(int id) { return QStringLiteral("checkBox%1").arg(id); }

// Shows the boxes as the extras hold them.
void ShowStates(QFileDialog& dialog, const FileDialogExtras& extras) {
  for (const FileDialogCheckBox& box : extras.checkBoxes) {
    if (auto* widget = dialog.findChild<QCheckBox*>(BoxName(box.id))) {
      // setChecked emits toggled when the state changes; blocking it keeps this refresh from being
      // announced as a change.
      const QSignalBlocker quiet(widget);
      widget->setChecked(box.checked);
      widget->setEnabled(box.enabled);
    }
  }
}

}  // namespace

void AttachFileDialogExtras(QFileDialog& dialog, FileDialogExtras& extras, const std::vector<FileFilter>& filters,
                            const QStringList& qtFilters) {
  auto* grid = qobject_cast<QGridLayout*>(dialog.layout());
  for (const FileDialogCheckBox& box : extras.checkBoxes) {
    auto* widget = new QCheckBox(QString::fromStdString(box.text), &dialog);
    widget->setObjectName(BoxName(box.id));
    // rowCount() is read anew for each box, so every box gets a row of its own under the last,
    // across all columns.
    if (grid) grid->addWidget(widget, grid->rowCount(), 0, 1, grid->columnCount());
    const int id = box.id;
    // The handler keeps the id and looks the box up again at each click, so it holds no pointer
    // into the vector. extras is held by reference and must outlive the dialog's use.
    QObject::connect(widget, &QCheckBox::clicked, &dialog, [&dialog, &extras, id](bool checked) {
      FileDialogCheckBox* own = extras.Find(id);
      if (!own) return;
      own->checked = checked;
      extras.CheckBoxChanged(id, checked);
      ShowStates(dialog, extras);
    });
  }
  ShowStates(dialog, extras);
  // Both lists are captured by value and matched by position: the chosen text's index in qtFilters
  // picks the entry of filters.
  QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog,
                   [&dialog, &extras, filters, qtFilters](const QString& chosen) {
                     const qsizetype index = qtFilters.indexOf(chosen);
                     if (index < 0 || index >= static_cast<qsizetype>(filters.size())) return;
                     auto* name = dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                     if (!name) return;
                     const std::string before = name->text().toStdString();
                     const std::string after = extras.TypeChanged(before, filters[static_cast<std::size_t>(index)]);
                     // Setting an unchanged text would still move the cursor and drop the
                     // selection.
                     if (after != before) name->setText(QString::fromStdString(after));
                     // TypeChanged may have altered the boxes too.
                     ShowStates(dialog, extras);
                   });
}

}  // namespace platform
