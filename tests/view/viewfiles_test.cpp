// View Save... and View Open...: the file chosen by name or dialog, the
// layout written and read back, and what the user is told when it fails.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "view/tiling.h"
#include "view/viewfiles.h"
#include "view/zoom.h"
#include "windowhost_fixture.h"

namespace {

constexpr std::uint16_t kStartFlags = 8;

class ViewFiles : public windowhost::WindowHostFixture {
 protected:
  // The base set-up must run first, because the host and document used here come from it. One
  // window is added so that TileViews has something to start from, and it must leave four. The
  // ASSERT stops a test from running on any other count, since every test below indexes or counts
  // on four views.
  void SetUp() override {
    WindowHostFixture::SetUp();
    host.Add({10, 10, 500, 400});
    CHALVZoom(&doc).TileViews(host);
    ASSERT_EQ(host.Count(), 4u);
  }
  // The dialog answers with the path (cancels when empty) and keeps the request.
  void AnswerDialogWith(const std::string& path) {
    // The path is captured by value because the presenter runs long after this call has returned.
    // A later call replaces the presenter, so each case of a test can have its own answer.
    app.app.m_fileDialogPresenter = [this, path](const platform::FileDialogRequest& request) {
      requests.push_back(request);
      platform::FileDialogResult r;
      r.confirmed = !path.empty();
      if (!path.empty()) r.paths = {path};
      return r;
    };
  }
  // The running command carries the text (as a typed line or macro gives it).
  void RunWithText(std::uint16_t command, const std::string& text) {
    doc.SetCurrentCommand(command, kStartFlags, 0);
    doc.SetCommandText(text);
  }

  // One entry for each dialog shown, so an empty list proves that the name came from the command's
  // text.
  std::vector<platform::FileDialogRequest> requests;
};

TEST_F(ViewFiles, SavedThenOpenedWithThreeWindowsClosedBringsAllFourBack) {
  const std::string path = programFolder.File("four.HVV");
  AnswerDialogWith(path);
  std::vector<double> zooms;
  for (CHALVView* v : doc.Views()) {
    // The list's size before the push serves as the index, giving zooms of 0.3, 0.4, 0.5 and 0.6.
    // As they differ, a record read back into the wrong window is noticed.
    v->currentView.viewZoom = 0.3 + 0.1 * static_cast<double>(zooms.size());
    zooms.push_back(v->currentView.viewZoom);
  }
  ASSERT_EQ(CHALVZoom(&doc).SaveViewFile(host), 1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_TRUE(requests[0].save);
  EXPECT_EQ(requests[0].title, "Save View File");
  EXPECT_EQ(requests[0].defaultExtension, "HVV");

  // The loop destroys from the back of the list, so the first view survives and this pointer stays
  // valid. The load then has to create the other three windows again.
  CHALVView* main = doc.Views()[0];
  while (host.Count() > 1) host.DestroyWindow(*doc.Views().back());
  host.Activate(*main);
  ASSERT_EQ(CHALVZoom(&doc).LoadViewFile(host), 1);
  ASSERT_EQ(host.Count(), 4u);
  // The slots are worked out afresh from the client size instead of being remembered from before
  // the save, so the test also ties the order of the records to the order of the slots.
  const auto slots = TileSlots(1000, 601);
  const char* labels[] = {"main", "front", "top", "side"};
  for (std::size_t i = 0; i < 4; ++i) {
    SCOPED_TRACE(labels[i]);
    CHALVView& v = *doc.Views()[i];
    EXPECT_EQ(host.NormalRect(v), slots[i].rect);
    EXPECT_EQ(host.Find(v)->title, std::string("plan.hv : ") + labels[i]);
    EXPECT_DOUBLE_EQ(v.currentView.viewZoom, zooms[i]);
    EXPECT_EQ(v.viewNumber, static_cast<std::int32_t>(i));
  }
  EXPECT_EQ(app.app.m_strPathDir[kViewDir], programFolder.path()) << "the chosen folder is remembered";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(ViewFiles, ANameGivenAsTextGetsTheExtensionAndNoDialog) {
  // An empty answer would cancel the dialog, so a result of 1 below can only come from the name in
  // the command's text.
  AnswerDialogWith("");
  RunWithText(kCmdViewSave, programFolder.File("named"));
  ASSERT_EQ(CHALVZoom(&doc).SaveViewFile(host), 1);
  EXPECT_TRUE(requests.empty());
  EXPECT_TRUE(std::filesystem::exists(programFolder.File("named.HVV")));

  // The name is again given without its extension. Only named.HVV was checked on disk, so the open
  // succeeds only if it completes the name as the save did.
  RunWithText(kCmdViewOpen, programFolder.File("named"));
  EXPECT_EQ(CHALVZoom(&doc).LoadViewFile(host), 1);
  EXPECT_TRUE(requests.empty());
}

TEST_F(ViewFiles, FailuresAreToldOnceAndTheCommandFailsQuietly) {
  // A case with text never gets as far as the dialog, so its dialog field plays no part. An empty
  // message means that no box may appear at all, as when the user cancels.
  struct Case {
    const char* what;
    bool save;
    std::string text;    // the command's text argument; empty: the dialog
    std::string dialog;  // the dialog's answer; empty: cancel
    std::string message;  // what the user is told; empty: nothing
  };
  const std::string missing = programFolder.File("missing.HVV");
  const std::string unwritable = programFolder.File("no/such/folder/x.HVV");
  const std::string notLayout = programFolder.Write("text.HVV", "not a layout");
  const Case cases[] = {
      {"open cancelled", false, "", "", ""},
      {"save cancelled", true, "", "", ""},
      {"open of a missing named file", false, missing, "", missing + " was not found!"},
      {"save that cannot create its file", true, unwritable, "", "The view file " + unwritable + " could not be written."},
      {"open of a file that holds no layout", false, "", notLayout, notLayout + " is not a view file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Boxes and the failure flag outlast a case. Without this reset, a box from an earlier case
    // would spoil the count, and an old flag would hide a command that forgot to set its own.
    boxes.boxes.clear();
    doc.m_engine.quietFailure = false;
    AnswerDialogWith(c.dialog);
    if (!c.text.empty()) {
      RunWithText(c.save ? kCmdViewSave : kCmdViewOpen, c.text);
    } else {
      // The last case follows two that carried text, yet expects the message for the dialog's
      // file. It therefore counts on a newly started command not keeping the text of the one
      // before.
      doc.SetCurrentCommand(c.save ? kCmdViewSave : kCmdViewOpen, kStartFlags, 0);
    }
    CHALVZoom zoom(&doc);
    EXPECT_EQ(c.save ? zoom.SaveViewFile(host) : zoom.LoadViewFile(host), 0);
    EXPECT_TRUE(doc.m_engine.quietFailure);
    if (c.message.empty()) {
      EXPECT_TRUE(boxes.boxes.empty());
    } else {
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_EQ(boxes.boxes[0].text, c.message);
    }
    EXPECT_EQ(host.Count(), 4u) << "the windows stay as they were";
  }
}

TEST_F(ViewFiles, ADamagedFileKeepsWhatWasReadAndSaysSo) {
  const std::string path = programFolder.File("cut.HVV");
  ASSERT_TRUE(SaveLayoutFile(host, path));
  // Cut inside the third record.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) * 5 / 8);
  CHALVView* main = doc.Views()[0];
  while (host.Count() > 1) host.DestroyWindow(*doc.Views().back());
  host.Activate(*main);
  AnswerDialogWith(path);
  // A damaged file still returns 1, unlike a file that holds no layout, which returns 0. The cut
  // at 5/8 of the file leaves about two and a half of the four records.
  EXPECT_EQ(CHALVZoom(&doc).LoadViewFile(host), 1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, path + " was read only in part: the view file is damaged.");
  EXPECT_EQ(host.Count(), 3u) << "two whole records and the cut one";
}

TEST_F(ViewFiles, RecordingKeepsTheChosenNameAsTheCommandsText) {
  const std::string path = programFolder.File("recorded.HVV");
  AnswerDialogWith(path);
  app.app.m_macro.recording = true;
  // The command starts without text, so the path found in it afterwards can only have been put
  // there by the save, from the dialog's answer.
  doc.SetCurrentCommand(kCmdViewSave, kStartFlags, 0);
  ASSERT_EQ(CHALVZoom(&doc).SaveViewFile(host), 1);
  std::string text;
  doc.GetCommandText(text);
  EXPECT_EQ(text, path);
  app.app.m_macro.recording = false;
}

}  // namespace
