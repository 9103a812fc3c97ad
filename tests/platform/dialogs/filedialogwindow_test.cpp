// The file dialog inside a child template, the list view and tab control
// kinds, named templates and the system facts.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QTabBar>
#include <QTest>
#include <QTimer>

#include <filesystem>
#include <fstream>

#include "platform/dialogs/dialog.h"
#include "platform/dialogs/dialog_qt.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/systeminfo.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

// Records the notifications and commands the window receives.
class RecordingFileWindow : public platform::FileDialogWindow {
 public:
  using FileDialogWindow::FileDialogWindow;
  // The tests compare these entries with plain codes such as kCdnSelChange, so in this window
  // lParam carries the notification code itself and not a pointer to a structure.
  std::vector<platform::LParam> notes;
  std::vector<int> commands;
  // The message is logged before the base class handles it and is passed on unchanged. A command
  // that ends the dialog is therefore still in the list, and recording does not alter how the
  // window behaves.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    if (message == platform::kWmNotify) notes.push_back(lParam);
    if (message == platform::kWmCommand) commands.push_back(platform::CommandIdOf(wParam));
    return FileDialogWindow::WindowProc(message, wParam, lParam);
  }
};

// The filter text is a run of label and pattern pairs parted by '|', here two pairs. Filter
// indexes count the pairs from 0, so "Halvorine file" is 0 and "All File" is 1.
platform::FileDialogRequest TwoTypes(const std::string& folder) {
  platform::FileDialogRequest request;
  request.title = "Open";
  request.filters = platform::ParseFilterText("Halvorine file|*.hv|All File|*.*|");
  request.startFolder = folder;
  request.templateName = "OPENFILEPREVIEW";
  return request;
}

TEST(FileDialogWindow, TheChildTemplateGrowsAroundTheFileDialogAndReachesItsControls) {
  HALV_REQUIRE_WIDGETS();
  testsupport::TempDir dir;
  platform::MessageLoop loop;
  RecordingFileWindow window(loop, TwoTypes(dir.path()), nullptr);
  EXPECT_EQ(window.Caption(), "Open");
  // The Qt file dialog lives as a child widget of the template's window. findChild gives null when
  // there is none, so the check must come before its geometry is read.
  auto* files = platform::DialogAccess::Widget(window)->findChild<QFileDialog*>();
  ASSERT_NE(files, nullptr);
  const QRect place = files->geometry();
  // The preview (right of the file dialog's place) and the option boxes
  // (below it) moved with its size.
  const std::optional<platform::Rect> preview = window.DlgItemRect(3877);
  // QRect::right() is left + width - 1 and bottom() works alike. A file dialog at 0 with a width
  // of 400 has right() 399, so a control starting straight after it at 400 passes the comparisons
  // below.
  const std::optional<platform::Rect> box = window.DlgItemRect(3516);
  ASSERT_TRUE(preview && box);
  EXPECT_GE(preview->left, place.right());
  EXPECT_GE(box->top, place.bottom());
  EXPECT_LE(preview->right, window.ClientWidth());
  EXPECT_LE(box->bottom, window.ClientHeight());
  // The pointers are compared, not the texts: the dialog item id must lead to Qt's own name field.
  // That is why text set through the window at the end of the test can be read back from the
  // QLineEdit.
  EXPECT_EQ(platform::DialogAccess::Item(window, platform::kFileNameFieldId), files->findChild<QLineEdit*>("fileNameEdit"));
  EXPECT_EQ(window.GetCurSel(platform::kFileTypeComboId), 0);
  EXPECT_TRUE(window.HasDlgItem(platform::kFileListId));
  window.SetDlgItemText(platform::kFileNameFieldId, "typed.hv");
  EXPECT_EQ(files->findChild<QLineEdit*>("fileNameEdit")->text(), "typed.hv");
}

TEST(FileDialogWindow, SelectionAndTypeChangesNotifyAndAcceptEnds) {
  HALV_REQUIRE_WIDGETS();
  testsupport::TempDir dir;
  // The stream is a temporary, destroyed at the end of the statement, which flushes and closes the
  // file. It thus exists on disk before the window opens on the folder.
  std::ofstream(dir.File("a.hv")) << "x";
  platform::MessageLoop loop;
  RecordingFileWindow window(loop, TwoTypes(dir.path()), nullptr);
  auto* files = platform::DialogAccess::Widget(window)->findChild<QFileDialog*>();
  ASSERT_NE(files, nullptr);
  // However the steps end, the window ends. Both timers go with the window's
  // dialog: a pending one must not fire in a later test of this process.
  QTimer::singleShot(8000, files, [&] { window.EndDialog(platform::kIdCancelButton); });
  // The zero timer fires only when events are processed, so these steps run while Run below is
  // waiting. Capturing by reference holds because Run does not return before the dialog ends. A
  // failed ASSERT here leaves only the lambda; the dialog then stays open until the 8000 ms timer
  // cancels it, and the check of result.confirmed fails too.
  QTimer::singleShot(0, files, [&] {
    window.SelectPath(dir.File("a.hv"));
    // The path is polled because the selection may settle only after more events are handled. The
    // limit of 5000 ms lies inside the 8000 ms of the other timer, so a path that never arrives is
    // reported here before the window is cancelled.
    QTRY_COMPARE_WITH_TIMEOUT(QString::fromStdString(window.CurrentPath()), QString::fromStdString(dir.File("a.hv")), 5000);
    auto* types = files->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(types, nullptr);
    // Setting the index in code does not make a QComboBox emit activated, which Qt keeps for the
    // user's choice. Without the emit on the next line, nothing would look like a pick by the
    // user.
    types->setCurrentIndex(1);
    Q_EMIT types->activated(1);  // as a pick from the list does
    // accept() is protected in QFileDialog but public in QDialog, hence the cast. The call is
    // virtual, so QFileDialog's own override still runs.
    static_cast<QDialog*>(files)->accept();  // as the Open button does
  });
  // With an empty presenter the embedded Qt dialog itself is run; the next test passes a function
  // that answers instead.
  const platform::FileDialogResult result = window.Run({});
  EXPECT_NE(std::find(window.notes.begin(), window.notes.end(), platform::kCdnSelChange), window.notes.end());
  EXPECT_NE(std::find(window.notes.begin(), window.notes.end(), platform::kCdnTypeChange), window.notes.end());
  ASSERT_TRUE(result.confirmed);
  EXPECT_EQ(result.paths, std::vector<std::string>{dir.File("a.hv")});
  // Index 1 is the second filter pair, the one activated in the steps above, and not the 0 the
  // window starts with.
  EXPECT_EQ(result.filterIndex, 1);
  EXPECT_NE(std::find(window.commands.begin(), window.commands.end(), platform::kIdOkButton), window.commands.end())
      << "the window decides on the end, as with its own OK";
}

TEST(FileDialogWindow, APresenterAnswersAndClicksTheOptionBoxes) {
  HALV_REQUIRE_WIDGETS();
  platform::MessageLoop loop;
  platform::FileDialogRequest request = TwoTypes("");
  RecordingFileWindow window(loop, request, nullptr);
  window.ShowDlgItem(3516, true);
  // The presenter takes the place of the user: it gets the request and its return value is the
  // answer, so no timer is needed to drive a dialog. Each entry of optionBoxes pairs a control id
  // with the state the box shall have.
  const platform::FileDialogResult result = window.Run([](const platform::FileDialogRequest& r) {
    EXPECT_EQ(r.templateName, "OPENFILEPREVIEW");
    platform::FileDialogResult out;
    out.confirmed = true;
    out.paths = {"/x/y.hv"};
    out.optionBoxes = {{3516, true}, {1103, false}};
    return out;
  });
  EXPECT_TRUE(result.confirmed);
  EXPECT_TRUE(window.IsDlgButtonChecked(3516));
  // The box is not just set: a command with its id also goes through WindowProc, so code that
  // reacts to clicks sees the presenter's answer as well.
  EXPECT_NE(std::find(window.commands.begin(), window.commands.end(), 3516), window.commands.end());
}

TEST(DialogKinds, NamedTemplatesListViewsAndTabs) {
  HALV_REQUIRE_WIDGETS();
  std::vector<platform::DialogTemplate> out;
  ASSERT_TRUE(platform::ParseDialogTemplates("DIALOG NAMED 100 80\n"
                                             "  TABCONTROL 10 0 0 100 14 OWNERDRAW\n"
                                             "  LISTVIEW 11 0 14 100 66\n"
                                             "END\n",
                                             out));
  // A template is known either by a name or by a number. One with a name keeps the id 0.
  EXPECT_EQ(out[0].name, "NAMED");
  EXPECT_EQ(out[0].id, 0);
  std::vector<platform::DialogTemplate> twice = out;
  // The list passed in already holds NAMED while the text names it only once, so the parser also
  // compares new templates with those from earlier calls.
  EXPECT_FALSE(platform::ParseDialogTemplates("DIALOG NAMED 10 10\nEND\n", twice)) << "a name used twice";
  // The id 9 is not in use and the control line is otherwise well formed. What is refused is
  // OWNERDRAW on an LTEXT, a flag the TABCONTROL above may carry.
  EXPECT_FALSE(platform::ParseDialogTemplates("DIALOG 9 10 10\n  LTEXT 1 0 0 5 5 OWNERDRAW\nEND\n", twice));

  struct Noted : platform::Dialog {
    using Dialog::Dialog;
    std::vector<std::pair<int, platform::LParam>> notes;
    std::vector<int> paintedTabs;
    platform::LResult WindowProc(platform::MsgId m, platform::WParam w, platform::LParam l) override {
      if (m == platform::kWmNotify) notes.emplace_back(static_cast<int>(w), l);
      // lParam carries the address of a DrawItem here. Only the index is copied out, so nothing in
      // the list depends on how long that item lives.
      if (m == platform::kWmDrawItem) paintedTabs.push_back(reinterpret_cast<platform::DrawItem*>(l)->item);
      return Dialog::WindowProc(m, w, l);
    }
  };
  platform::MessageLoop loop;
  Noted dialog(loop, out[0]);
  // InsertTab returns the index at which the tab now stands, so these two calls give 0 and 1.
  EXPECT_EQ(dialog.InsertTab(10, 0, "ONE"), 0);
  EXPECT_EQ(dialog.InsertTab(10, 1, "..."), 1);
  EXPECT_EQ(dialog.TabCount(10), 2);
  EXPECT_EQ(dialog.TabText(10, 1), "...");
  EXPECT_TRUE(dialog.notes.empty()) << "filling the tabs tells nobody";
  platform::Image red(8, 8);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) red.SetPixel(x, y, 0xFFFF0000);
  EXPECT_TRUE(dialog.SetListViewImageSize(11, 8, 8));
  // Both items go in at index 0. The second pushes the first down, so the order becomes A.HV at 0
  // and B.HV at 1, which the text check below relies on.
  EXPECT_EQ(dialog.InsertListViewItem(11, 0, "B.HV", red), 0);
  EXPECT_EQ(dialog.InsertListViewItem(11, 0, "A.HV", red), 0);
  EXPECT_EQ(dialog.ListViewItemCount(11), 2);
  EXPECT_EQ(dialog.ListViewItemText(11, 1), "B.HV");
  // The mask drops the alpha byte: 0xFFFF0000 becomes 0xFF0000, so only the colour of the stored
  // picture is compared.
  EXPECT_EQ(dialog.ListViewItemImage(11, 0).Pixel(4, 4) & 0xFFFFFF, 0xFF0000u);
  dialog.ShowModeless();
  // Showing a window only asks for painting. The wait runs the event loop so that the paint events
  // arrive and the owner-draw messages are sent before the list is searched.
  QTest::qWait(50);
  EXPECT_NE(std::find(dialog.paintedTabs.begin(), dialog.paintedTabs.end(), 1), dialog.paintedTabs.end())
      << "an owner-drawn tab is painted by the dialog";
  auto* tabs = static_cast<QTabBar*>(platform::DialogAccess::Item(dialog, 10));
  // The place to click is taken from the tab bar itself, so the test does not depend on font or
  // tab width.
  QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
  EXPECT_EQ(dialog.GetCurSel(10), 1);
  // The pair matches how WindowProc above records a notification: the control id from wParam, then
  // the code from lParam.
  const std::pair<int, platform::LParam> changed{10, platform::kTcnSelChange};
  EXPECT_NE(std::find(dialog.notes.begin(), dialog.notes.end(), changed), dialog.notes.end());
  // The count must still be 1, from the mouse click. A second entry would mean that a change made
  // by the program is reported like one by the user.
  dialog.SetCurSel(10, 0);
  EXPECT_EQ(std::count(dialog.notes.begin(), dialog.notes.end(), changed), 1) << "the program's change tells nobody";
  auto* list = static_cast<QListWidget*>(platform::DialogAccess::Item(dialog, 11));
  // Row 1 is selected first because a signal emitted by hand does not move the selection, as a
  // real double click would have done by its first press.
  dialog.SetCurSel(11, 1);
  Q_EMIT list->itemDoubleClicked(list->item(1));  // as the view does on a double click
  EXPECT_EQ(dialog.GetCurSel(11), 1);
  const std::pair<int, platform::LParam> doubled{11, platform::kNmDblClk};
  EXPECT_NE(std::find(dialog.notes.begin(), dialog.notes.end(), doubled), dialog.notes.end());
  EXPECT_TRUE(dialog.DeleteAllListViewItems(11));
  EXPECT_EQ(dialog.ListViewItemCount(11), 0);
}

TEST(SystemFacts, MemoryMountsAndLibrariesAreReadFromTheKernelsTexts) {
  platform::SystemFacts facts;
  // MemFree is set to 1 kB so that it cannot be mistaken for MemAvailable: the available memory
  // must be 9000000 and not 1.
  platform::ParseMemInfo("MemTotal:       16318412 kB\nMemFree:  1 kB\nMemAvailable:   9000000 kB\n"
                         "SwapTotal:       2097148 kB\nSwapFree:        2000000 kB\n",
                         facts);
  EXPECT_EQ(facts.totalMemoryKb, 16318412u);
  EXPECT_EQ(facts.availableMemoryKb, 9000000u);
  EXPECT_EQ(facts.totalSwapKb, 2097148u);
  EXPECT_EQ(facts.freeSwapKb, 2000000u);
  // Only mounts whose source is a device under /dev count, so proc and tmpfs drop out. A space in
  // a path is written as octal 040 in this text and must be turned back, giving "/mnt/my disk".
  // The root mount appears twice in the text but once in the result, at its first place.
  EXPECT_EQ(platform::ParseDeviceMounts("/dev/sda1 / ext4 rw 0 0\nproc /proc proc rw 0 0\n"
                                        "/dev/sdb1 /mnt/my\\040disk ext4 rw 0 0\ntmpfs /tmp tmpfs rw 0 0\n"
                                        "/dev/sda1 / ext4 rw 0 0\n"),
            (std::vector<std::string>{"/", "/mnt/my disk"}));
  // The result holds file names without their folders, once each and in order of first appearance.
  // The two mappings of libQt6Core give one entry, while [heap] and the program file are not
  // shared libraries and are left out.
  EXPECT_EQ(platform::ParseLoadedLibraries("7f00-7f01 r-xp 0 08:01 1 /usr/lib/libQt6Core.so.6.4.2\n"
                                           "7f01-7f02 r--p 0 08:01 1 /usr/lib/libQt6Core.so.6.4.2\n"
                                           "7f03-7f04 rw-p 0 00:00 0 [heap]\n"
                                           "7f05-7f06 r-xp 0 08:01 2 /usr/bin/halvorine\n"
                                           "7f07-7f08 r-xp 0 08:01 3 /lib/libc.so.6\n"),
            (std::vector<std::string>{"libQt6Core.so.6.4.2", "libc.so.6"}));
  // From here the running system is read, so the checks are limited to what holds on whichever
  // Linux machine runs the test.
  const platform::SystemFacts now = platform::ReadSystemFacts();
  EXPECT_EQ(now.systemName, "Linux");
  EXPECT_GT(now.totalMemoryKb, 0u);
  EXPECT_FALSE(now.tempFolder.empty());
  // The folder comes without a closing slash, so a file name is appended with a '/' between them.
  EXPECT_NE(now.tempFolder.back(), '/');
  const std::vector<std::string> libraries = platform::LoadedLibraries();
  // rfind with start position 0 can match only at the very beginning, which makes it a test for a
  // prefix. "libc.so.6" passes whatever number follows the prefix.
  EXPECT_NE(std::find_if(libraries.begin(), libraries.end(), [](const std::string& n) { return n.rfind("libc.so", 0) == 0; }),
            libraries.end());
}

}  // namespace
