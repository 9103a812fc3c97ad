// Sending drawings by mail: the attachment names, the hand-off to a stand-in
// xdg-email on PATH that records its arguments and keeps a copy of each
// attachment while it runs (a compound file with the drawing), its failure
// and its absence told, and no temporary file left afterwards.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/storage/compoundfile.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/tools/mailsend.h"

namespace {

namespace fs = std::filesystem;

// Checks how attachments are named, then runs MailSender against a shell script placed first on
// PATH under the name xdg-email. The fixture writes the script and passes it the record path
// through the environment, so whatever a test wants the script to see must be set before Send.
// Send starts the program and returns while it may still be running; Finish polls until nothing is
// pending, and after that the tests read back the recorded arguments, the copies and the message
// boxes.
TEST(MailNames, AttachmentsAreNamedAfterTheirDrawings) {
  testsupport::ScopedApp scoped;
  CHALVDoc named;
  named.SetPathName("/home/user/plans/house.hv");
  CHALVDoc untitled;
  // The counter is passed by reference and moves on when an unnamed drawing is named with the flag
  // false. It stays 0 through the first two calls, becomes 1 for Doc1.hv, is left alone by
  // house.hv, and so gives Doc2.hv last.
  int unnamed = 0;
  EXPECT_EQ(MailAttachmentName(named, true, unnamed), "house.hv");
  EXPECT_EQ(MailAttachmentName(untitled, true, unnamed), "doc.hv");
  EXPECT_EQ(unnamed, 0);
  EXPECT_EQ(MailAttachmentName(untitled, false, unnamed), "Doc1.hv");
  EXPECT_EQ(MailAttachmentName(named, false, unnamed), "house.hv");
  EXPECT_EQ(MailAttachmentName(untitled, false, unnamed), "Doc2.hv");
}

// The stand-in: records each argument on a line, copies each attachment
// while it exists, and ends with the code the test asks for.
constexpr const char* kStandIn = R"(#!/bin/sh
record="$HALV_MAIL_RECORD"
n=0
for a in "$@"; do printf '%s\n' "$a" >> "$record"; done
while [ $# -gt 0 ]; do
  if [ "$1" = "--attach" ]; then
    shift
    n=$((n + 1))
    cp "$1" "$record.$n" || exit 9
  fi
  shift
done
exit "${HALV_MAIL_EXIT:-0}"
)";

class Mail : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    // An output stream does not create missing folders, so the folder has to exist before the
    // script is written.
    fs::create_directories(bin.path());
    const std::string program = bin.File("xdg-email");
    // The temporary stream closes at the end of this statement. Linux refuses to execute a file
    // that is still open for writing.
    std::ofstream(program) << kStandIn;
    // A newly created file has no execute permission, and without it the PATH search would not
    // accept the script.
    fs::permissions(program, fs::perms::owner_all);
    // The value is copied into savedPath before setenv runs, because setenv may invalidate the
    // pointer getenv returned.
    const char* path = std::getenv("PATH");
    savedPath = path ? path : "";
    // The script's folder goes in front so that it wins over an installed xdg-email. The old PATH
    // stays behind it because the script itself needs cp.
    setenv("PATH", (bin.path() + ":" + savedPath).c_str(), 1);
    setenv("HALV_MAIL_RECORD", Record().c_str(), 1);
    // A value inherited from the calling shell would change the script's exit code; unset, it ends
    // with 0.
    unsetenv("HALV_MAIL_EXIT");
  }
  void TearDown() override {
    setenv("PATH", savedPath.c_str(), 1);
    unsetenv("HALV_MAIL_RECORD");
    unsetenv("HALV_MAIL_EXIT");
  }
  std::string Record() { return work.File("record"); }
  // Gives one entry per recorded line, so an attachment takes two: the option, then its path. A
  // record that was never written gives an empty list.
  std::vector<std::string> Recorded() {
    std::vector<std::string> lines;
    std::ifstream in(Record());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
  }
  // Waits, bounded, for the stand-in to end and the sender to see it.
  void Finish(MailSender& sender) {
    // The steady clock is not moved by changes to the system time, so the limit stays 20 seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (sender.Pending() > 0 && std::chrono::steady_clock::now() < until) {
      sender.Poll();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A fatal assertion in a helper leaves just the helper; the calling test still runs on after a
    // timeout.
    ASSERT_EQ(sender.Pending(), 0u) << "the stand-in did not end";
  }
  static void AddLine(CHALVDoc& doc) {
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    // With a count of 2 the line runs from points[0], left at its default value, to (10, 5).
    points[1] = PointRecord{10.0, 5.0, 0.0, 0.0, 0};
    ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
  }

  testsupport::ScopedApp scoped;
  testsupport::TempDir bin;
  testsupport::TempDir work;
  testsupport::RecordingMessageBox boxes;
  std::string savedPath;
};

TEST_F(Mail, TheDrawingIsHandedOffAsACompoundFileAndRemovedAfterwards) {
  CHALVDoc doc;
  doc.ResetDocument();
  AddLine(doc);
  doc.SetPathName(work.File("site plan.hv"));
  MailSender sender(scoped.app, scoped.app.m_messageLoop);
  ASSERT_TRUE(sender.Send({&doc}, true));
  Finish(sender);
  EXPECT_TRUE(boxes.boxes.empty());
  const std::vector<std::string> args = Recorded();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_EQ(args[0], "--attach");
  EXPECT_EQ(fs::path(args[1]).filename(), "site plan.hv") << "one argument, blanks and all";
  // Checked after Finish, since the file has to outlive Send for the program to read it. That it
  // did exist is shown by the copy opened below.
  EXPECT_FALSE(fs::exists(args[1]));
  EXPECT_FALSE(fs::exists(fs::path(args[1]).parent_path())) << "its folder goes too";

  // The script numbers its copies from 1 in argument order, so this is the first attachment.
  const std::string copy = Record() + ".1";
  platform::CompoundFile file = platform::CompoundFile::Open(copy);
  ASSERT_TRUE(file.IsOpen());
  EXPECT_TRUE(file.Root().Exists("Contents"));
  CHALVDoc read;
  ASSERT_EQ(read.OnOpenDocument(copy.c_str()), 1);
  EXPECT_EQ(read.GetEntityCount(), 1);
  // olefile, when installed, reads it too.
  if (fs::exists("/usr/bin/python3") &&
      std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0) {
    // The path is an argument of its own in single quotes, and Python's exit status carries the
    // answer: 0 when the stream is found, nonzero when it is not or when the script raises.
    const std::string check = "/usr/bin/python3 -c 'import olefile,sys; f=olefile.OleFileIO(sys.argv[1]); "
                              "sys.exit(0 if f.exists(\"Contents\") else 1)' '" + copy + "'";
    EXPECT_EQ(std::system(check.c_str()), 0);
  }
}

TEST_F(Mail, AllOpenDrawingsGoInOneHandOffNumberedWhenUnnamed) {
  CHALVDoc first;
  CHALVDoc second;
  first.ResetDocument();
  second.ResetDocument();
  MailSender sender(scoped.app, scoped.app.m_messageLoop);
  ASSERT_TRUE(sender.Send({&first, &second}, false));
  Finish(sender);
  const std::vector<std::string> args = Recorded();
  // Two drawings give option, path, option, path, which puts the paths at indexes 1 and 3.
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(fs::path(args[1]).filename(), "Doc1.hv");
  EXPECT_EQ(fs::path(args[3]).filename(), "Doc2.hv");
  // The second copy shows that both files were still present during the run.
  EXPECT_TRUE(fs::exists(Record() + ".2"));
  for (const std::string& a : args) EXPECT_FALSE(a != "--attach" && fs::exists(a)) << a;
}

TEST_F(Mail, AFailedOrMissingMailProgramIsTold) {
  CHALVDoc doc;
  doc.ResetDocument();
  MailSender sender(scoped.app, scoped.app.m_messageLoop);
  // Set before Send because a child process gets its environment when it starts. The same 3 must
  // come back in the message text.
  setenv("HALV_MAIL_EXIT", "3", 1);
  ASSERT_TRUE(sender.Send({&doc}, true));
  Finish(sender);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Failed to send the documents. Error: 3");
  const std::vector<std::string> args = Recorded();
  ASSERT_EQ(args.size(), 2u);
  EXPECT_FALSE(fs::exists(args[1]));

  // Cleared so that the count of 1 below refers to the second message alone.
  boxes.boxes.clear();
  fs::remove(bin.File("xdg-email"));
  // PATH is now just the emptied folder. Removing the script would not be enough on a machine with
  // a real xdg-email further along the old PATH.
  setenv("PATH", bin.path().c_str(), 1);
  EXPECT_FALSE(sender.Send({&doc}, true));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "The Send DLL cannot be loaded. Check your Mail installation");
  EXPECT_EQ(sender.Pending(), 0u);
}

}  // namespace
