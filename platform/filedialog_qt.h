#pragma once
// The file dialog's extras on Qt's own file dialog.

#include <QFileDialog>
#include <QStringList>

#include "platform/filedialog.h"
#include "platform/filedialogextras.h"

namespace platform {

// Puts the extras' check boxes below the dialog's controls (each a
// QCheckBox named "checkBox<id>") and follows the type choice; qtFilters
// are the dialog's name filters in the order of filters.
void AttachFileDialogExtras(QFileDialog& dialog, FileDialogExtras& extras, const std::vector<FileFilter>& filters,
                            const QStringList& qtFilters);

}  // namespace platform
