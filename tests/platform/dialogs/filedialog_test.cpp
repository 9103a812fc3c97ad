// The program's file dialog: filter texts, the presenter hook and a real
// (offscreen) dialog driven as a user would.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDeadlineTimer>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QTimer>

#include <filesystem>
#include <map>

#include "platform/dialogs/filedialog.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

TEST(FileDialogFilters, PairsOfDescriptionAndPattern) {
  // The text is a row of pieces that alternate between description and pattern, each closed by a
  // bar.
  const auto filters = platform::ParseFilterText("Halvorine file|*.hv|All Halvorine Drawings|*.hv;*.hw3|All File|*.*||");
  ASSERT_EQ(filters.size(), 3u);
  EXPECT_EQ(filters[1].description, "All Halvorine Drawings");
  EXPECT_EQ(filters[1].pattern, "*.hv;*.hw3");
  // Qt wants the patterns in brackets after the description and parted by spaces, so "*.hv;*.hw3"
  // becomes "(*.hv *.hw3)".
  EXPECT_EQ(platform::QtFilterText(filters[1]), "All Halvorine Drawings (*.hv *.hw3)");
  EXPECT_TRUE(platform::ParseFilterText("").empty());
  EXPECT_TRUE(platform::ParseFilterText("|").empty()) << "the closing bar alone";
  EXPECT_TRUE(platform::ParseFilterText("Only a name|").empty()) << "a description without its pattern";
  // The pattern "*.b" has no bar after it, so the pair for B is left out and only A remains.
  EXPECT_EQ(platform::ParseFilterText("A|*.a|B|*.b").size(), 1u) << "an unclosed pattern is dropped";
  // A stray bar inside the list (the export's list has one before All
  // Files) keeps the pairs together.
  const auto stray = platform::ParseFilterText("WMF format (*.wmf)|*.wmf||All Files (*.*)|*.*||");
  ASSERT_EQ(stray.size(), 2u);
  EXPECT_EQ(stray[1].description, "All Files (*.*)");
  EXPECT_EQ(stray[1].pattern, "*.*");
}

TEST(FileDialogRun, ThePresenterAnswersInPlaceOfTheDialog) {
  platform::FileDialogRequest request;
  request.title = "Open";
  int calls = 0;
  // With a presenter given, its answer is returned and no dialog is needed, so this test does
  // without the widget check the others start with.
  const auto result = platform::RunFileDialog(request, nullptr, [&](const platform::FileDialogRequest& r) {
    ++calls;
    EXPECT_EQ(r.title, "Open");
    platform::FileDialogResult out;
    out.confirmed = true;
    out.paths = {"/x/y.hv"};
    return out;
  });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result.confirmed);
  EXPECT_EQ(result.paths, std::vector<std::string>{"/x/y.hv"});
}

// Finds the shown dialog, types a name into it and accepts it.
void AcceptWhenShown(const QString& name, const QString& filter) {
  // Must be called before RunFileDialog, which does not return until the dialog ends. The timer
  // fires once the dialog's event loop runs, and the arguments are captured by copy because this
  // function has returned by then.
  QTimer::singleShot(0, [name, filter] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    // The test reaches into the dialog through Qt's own widgets, which a native dialog would not
    // offer.
    EXPECT_TRUE(dialog->testOption(QFileDialog::DontUseNativeDialog));
    if (!filter.isEmpty()) dialog->selectNameFilter(filter);
    dialog->selectFile(name);
    // QFileDialog makes accept protected, while QDialog has it public. The call is virtual, so the
    // file dialog's own version still runs.
    static_cast<QDialog*>(dialog)->accept();  // as the Open or Save button does
  });
}

TEST(FileDialogRun, ARealSaveDialogAddsTheDefaultExtensionAndTellsTheType) {
  HALV_REQUIRE_WIDGETS();
  testsupport::TempDir dir;
  platform::FileDialogRequest request;
  request.save = true;
  request.title = "Save As";
  request.filters = platform::ParseFilterText("Halvorine file|*.hv|Halvorine 3D ASCII|*.hv3|");
  request.startFolder = dir.path();
  request.defaultExtension = "HV";
  AcceptWhenShown("part", "Halvorine 3D ASCII (*.hv3)");
  const auto result = platform::RunFileDialog(request, nullptr);
  ASSERT_TRUE(result.confirmed);
  ASSERT_EQ(result.paths.size(), 1u);
  // The default extension is added as written, in capitals, even though the chosen type is *.hv3.
  // The filter index counts from zero, so the second filter is 1.
  EXPECT_EQ(result.paths[0], dir.path() + "/part.HV");
  EXPECT_EQ(result.filterIndex, 1);
}

TEST(FileDialogRun, ARealOpenDialogTakesSeveralExistingFiles) {
  HALV_REQUIRE_WIDGETS();
  testsupport::TempDir dir;
  dir.Write("a.hv", "x");
  dir.Write("b.hv", "y");
  platform::FileDialogRequest request;
  request.flags = platform::kOfnAllowMultiSelect | platform::kOfnFileMustExist;
  request.filters = platform::ParseFilterText("Halvorine file|*.hv|");
  request.startFolder = dir.path();
  // Several names are given as one string, each in quotes and parted by a space. Both files were
  // written above because the request accepts existing files only.
  AcceptWhenShown("\"a.hv\" \"b.hv\"", "");
  const auto result = platform::RunFileDialog(request, nullptr);
  ASSERT_TRUE(result.confirmed);
  EXPECT_EQ(result.paths, (std::vector<std::string>{dir.path() + "/a.hv", dir.path() + "/b.hv"}));
}

// The list gives each entry its type by its name: the file's own bytes
// (here those of a picture) and the system's table of file types, whose
// first look-up costs more than reading the folder, are not asked.
TEST(FileDialogRun, TheListTellsEachEntrysTypeByItsName) {
  HALV_REQUIRE_WIDGETS();
  constexpr int kEntries = 3;
  constexpr int kMostWaitMs = 10000;
  testsupport::TempDir dir;
  dir.Write("plan.dxf", std::string("\x89PNG\r\n\x1a\n", 8));
  dir.Write("notes", "x");
  std::filesystem::create_directory(dir.path() + "/parts");
  platform::FileDialogRequest request;
  request.startFolder = dir.path();
  std::map<std::string, std::string> types;
  // Capturing by reference works here because RunFileDialog runs the timer while this function's
  // locals are still alive.
  QTimer::singleShot(0, [&] {
    auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(dialog, nullptr);
    auto* model = dialog->findChild<QFileSystemModel*>();
    ASSERT_NE(model, nullptr);
    const QModelIndex folder = model->index(QString::fromStdString(dir.path()));
    // The model reads the folder in the background, so its rows appear only as events are handled.
    // The deadline ends the wait after ten seconds, and missing entries then show up in the
    // comparison.
    const QDeadlineTimer deadline(kMostWaitMs);
    while (model->rowCount(folder) < kEntries && !deadline.hasExpired()) QApplication::processEvents();
    for (int row = 0; row < model->rowCount(folder); ++row) {
      const QModelIndex entry = model->index(row, 0, folder);
      types[model->fileName(entry).toStdString()] = model->type(entry).toStdString();
    }
    dialog->reject();
  });
  platform::RunFileDialog(request, nullptr);
  // The extension is put in capitals for the type, a name without one is just "File", and a
  // directory is "Folder".
  const std::map<std::string, std::string> expected = {{"parts", "Folder"}, {"plan.dxf", "DXF File"}, {"notes", "File"}};
  EXPECT_EQ(types, expected);
}

}  // namespace
