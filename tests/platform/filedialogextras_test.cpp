// The file dialog's extras: check boxes under a real (offscreen) dialog,
// clicked as a user would, and the name box following the chosen type.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

#include "platform/filedialog.h"
#include "platform/filedialogextras.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

constexpr int kFirstBox = 4375;
constexpr int kLinkedBox = 4376;

// The second box is enabled only while the first is checked; a type change
// puts the type's pattern after the name.
class LinkedExtras : public platform::FileDialogExtras {
 public:
  LinkedExtras() {
    checkBoxes.push_back({kFirstBox, "&First", false, true});
    checkBoxes.push_back({kLinkedBox, "&Linked", false, false});
  }
  void CheckBoxChanged(int id, bool checked) override {
    changes.emplace_back(id, checked);
    if (id == kFirstBox) Find(kLinkedBox)->enabled = checked;
  }
  std::string TypeChanged(const std::string& name, const platform::FileFilter& type) override {
    return name + "|" + type.pattern;
  }
  std::vector<std::pair<int, bool>> changes;
};

TEST(FileDialogExtras, ClickFlipsOnlyEnabledBoxes) {
  LinkedExtras extras;
  EXPECT_FALSE(extras.Click(kLinkedBox)) << "disabled";
  EXPECT_FALSE(extras.Click(1)) << "no such box";
  EXPECT_TRUE(extras.Click(kFirstBox));
  EXPECT_TRUE(extras.Find(kFirstBox)->checked);
  EXPECT_TRUE(extras.Click(kLinkedBox));
  EXPECT_TRUE(extras.Click(kFirstBox));
  EXPECT_EQ(extras.changes, (std::vector<std::pair<int, bool>>{{kFirstBox, true}, {kLinkedBox, true}, {kFirstBox, false}}));
}

TEST(FileDialogExtras, ARealDialogShowsTheBoxesAndFollowsTheType) {
  HALV_REQUIRE_WIDGETS();
  testsupport::TempDir dir;
  LinkedExtras extras;
  platform::FileDialogRequest request;
  request.save = true;
  request.filters = platform::ParseFilterText("Alpha|*.a|Beta|*.b|");
  request.startFolder = dir.path();
  request.initialName = "part";
  request.extras = &extras;
  bool linkedEnabledAfterClick = false;
  QString nameAfterType;
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* first = dialog->findChild<QCheckBox*>("checkBox4375");
    auto* linked = dialog->findChild<QCheckBox*>("checkBox4376");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(linked, nullptr);
    EXPECT_EQ(first->text(), "&First");
    EXPECT_FALSE(linked->isEnabled());
    first->click();
    linkedEnabledAfterClick = linked->isEnabled();
    dialog->selectNameFilter("Beta (*.b)");
    // A type chosen in the dialog's own combo tells the extras; selecting
    // it from code does not, so the combo speaks as for the user.
    auto* combo = dialog->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(combo, nullptr);
    combo->setCurrentIndex(0);
    // As the combo tells a choice: by index, then by text.
    Q_EMIT combo->activated(0);
    Q_EMIT combo->textActivated(combo->itemText(0));
    nameAfterType = dialog->findChild<QLineEdit*>("fileNameEdit")->text();
    static_cast<QDialog*>(dialog)->reject();
  });
  platform::RunFileDialog(request, nullptr);
  EXPECT_TRUE(linkedEnabledAfterClick);
  EXPECT_TRUE(extras.Find(kFirstBox)->checked) << "the state stays for the caller";
  EXPECT_EQ(nameAfterType.toStdString(), "part|*.a");
}

}  // namespace
