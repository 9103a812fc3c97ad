// Looking for linked files that moved, and the reader host resolving names
// that come from drawing files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "cachefixture.h"
#include "document/halvdoc.h"
#include "document/readhost.h"
#include "platform/system/paths.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

// A file made for one test and removed after it.
class ScopedFile {
 public:
  // Writes a real 2 by 2 picture, so the searches have a file on disk to find. A failed write is
  // reported with its path but doesn't end the test, since gtest's fatal assertions can't be used
  // in a constructor.
  explicit ScopedFile(std::string path) : path_(std::move(path)) {
    EXPECT_TRUE(cachetest::WriteBlankPicture(path_, 2, 2)) << path_;
  }
  ~ScopedFile() { std::remove(path_.c_str()); }
  // A copy would hold the same path, and whichever object went first would delete the file under
  // the other.
  ScopedFile(const ScopedFile&) = delete;
  ScopedFile& operator=(const ScopedFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// The process id keeps test processes running at the same time apart in the shared program folder.
// Within one process the same stem gives the same name again.
std::string UniqueName(const char* stem) {
  return std::string(stem) + std::to_string(::getpid()) + ".bmp";
}

// gtest builds a new fixture for each test, so search paths and search marks don't carry over.
// Members are destroyed in reverse order: the document goes while the application and the folder
// still exist.
class LinkedFileTest : public ::testing::Test {
 protected:
  testsupport::ScopedApp app;
  testsupport::TempDir searchDir;
  CHALVDoc doc;
};

TEST_F(LinkedFileTest, FoundInTheProgramFolderWithoutPrompting) {
  const std::string name = UniqueName("halv_prog_");
  const ScopedFile file(platform::ProgramFolder() + "/" + name);
  // Only the last component matches the file just made; on success the search replaces the string
  // with the path it found.
  std::string path = "C:\\OLD\\PICTURES\\" + name;
  ASSERT_EQ(doc.FindMissingLinkedFile(-1, path, kEntBitmap, 0, nullptr), 1);
  EXPECT_TRUE(std::filesystem::equivalent(path, file.path())) << path;
  EXPECT_EQ(doc.m_missingFiles.searchedBits, 0) << "found before the search paths";
}

TEST_F(LinkedFileTest, FoundInTheSearchPathsOfItsKindOnly) {
  app.app.AddSearchPath(1, searchDir.path());
  const ScopedFile file(searchDir.File("chair.bmp"));
  // Pictures do not look in the symbol folders.
  std::string picture = "/elsewhere/chair.bmp";
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, picture, kEntBitmap, 0, nullptr), 0);
  EXPECT_EQ(picture, "/elsewhere/chair.bmp") << "unchanged when not found";
  EXPECT_EQ(doc.m_missingFiles.searchedBits, 0x04);
  // The name matches chair.bmp although its case differs, and the backslashes count as folder
  // separators.
  std::string symbol = "D:\\lib\\CHAIR.BMP";
  ASSERT_EQ(doc.FindMissingLinkedFile(-1, symbol, kEntSymbol, 0, nullptr), 1);
  EXPECT_TRUE(std::filesystem::equivalent(symbol, file.path()));
  std::string texture = "chair.bmp";
  EXPECT_EQ(doc.FindMissingFile(texture, 0), 0);
  // The texture search failed with the folder listed under kind 1 only; listing it under kind 2
  // lets the same name succeed, so the earlier failure doesn't block a retry.
  app.app.AddSearchPath(2, searchDir.path());
  ASSERT_EQ(doc.FindMissingFile(texture, 0), 1);
  EXPECT_TRUE(std::filesystem::equivalent(texture, file.path()));
}

TEST_F(LinkedFileTest, NoSearchForExistingFilesOtherTypesOrSkippedKinds) {
  app.app.AddSearchPath(0, searchDir.path());
  app.app.AddSearchPath(1, searchDir.path());
  const ScopedFile file(searchDir.File("p.bmp"));
  std::string existing = file.path();
  // A result of 0 doesn't mean the file is missing: here the path already leads to it and there is
  // nothing to replace.
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, existing, kEntBitmap, 0, nullptr), 0);
  std::string line = "p.bmp";
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, line, kEntVector, 0, nullptr), 0);
  // Skip All of symbols (0x08) leaves pictures searchable.
  doc.m_missingFiles.skipMasks = 0x08;
  std::string symbol = "p.bmp";
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, symbol, kEntSymbol, 0, nullptr), 0);
  std::string picture = "p.bmp";
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, picture, kEntBitmap, 0, nullptr), 1);
  // 0x16 is 0x10 + 0x04 + 0x02, without the 0x08 used for symbols above.
  doc.m_missingFiles.skipMasks = 0x16;
  // The successful search rewrote the string to a path that exists. Without this line the 0 below
  // would come from that, not from the mask.
  picture = "p.bmp";
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, picture, kEntBitmap, 0, nullptr), 0);
  doc.ResetDocument();
  EXPECT_EQ(doc.m_missingFiles.skipMasks, 0);
  // The failed search left the name as it was, and the search paths belong to the application, so
  // they outlast the document's reset.
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, picture, kEntBitmap, 0, nullptr), 1);
}

// The second round searches with the marks of the first already set. The folder is added only
// afterwards, so the last search succeeds only if those marks don't stop it.
TEST_F(LinkedFileTest, MarksOfOneKindNeverSkipAnother) {
  // Failed searches of every kind set their marks; none of them adds up to
  // another kind's skip mask.
  for (int round = 0; round < 2; ++round) {
    std::string t = "none.tex", s = "none.hvs", p = "none.bmp";
    doc.FindMissingFile(t, 0);
    doc.FindMissingLinkedFile(-1, s, kEntSymbol, 0, nullptr);
    doc.FindMissingLinkedFile(-1, p, kEntBitmap, 0, nullptr);
  }
  app.app.AddSearchPath(0, searchDir.path());
  const ScopedFile file(searchDir.File("late.bmp"));
  std::string picture = "late.bmp";
  EXPECT_EQ(doc.FindMissingLinkedFile(-1, picture, kEntBitmap, 0, nullptr), 1);
}

// Folders are registered so that there is somewhere to search. Each name must come back unchanged,
// and the refused requests must leave no picture or symbol record behind.
TEST_F(LinkedFileTest, HostileNamesAreNeverOpened) {
  app.app.AddSearchPath(0, searchDir.path());
  app.app.AddSearchPath(1, searchDir.path());
  DocumentReadHost host;
  for (const char* name : {"../../etc/passwd", "/etc/passwd", "/dev/zero", "..", "C:\\..\\", "/proc/self/mem"}) {
    std::string path = name;
    EXPECT_FALSE(host.FindMissingLinkedFile(doc, path, kEntBitmap)) << name;
    EXPECT_EQ(path, name);
    EXPECT_FALSE(host.AcquirePicture(doc, name, 5)) << name;
    EXPECT_FALSE(host.AcquireSymbol(doc, name, 5)) << name;
  }
  EXPECT_EQ(doc.Pictures().Size(), 0u);
  EXPECT_EQ(doc.Symbols().Size(), 0u);
}

// Both files have the same name but differ in width, 5 outside and 3 in the search folder, so the
// width shows which was read. The record is still looked up by the full stored path.
TEST_F(LinkedFileTest, StoredPathsOnlyReachTheirLastComponentInTheChosenFolders) {
  app.app.AddSearchPath(0, searchDir.path());
  testsupport::TempDir outside;
  ASSERT_TRUE(cachetest::WriteBlankPicture(outside.File("pic.bmp"), 5, 5));
  ASSERT_TRUE(cachetest::WriteBlankPicture(searchDir.File("pic.bmp"), 3, 3));
  DocumentReadHost host;
  ASSERT_TRUE(host.AcquirePicture(doc, outside.File("pic.bmp"), 5));
  PictureRecord r;
  ASSERT_EQ(doc.GetPicture(outside.File("pic.bmp"), r), 1);
  EXPECT_EQ(r.image->Width(), 3) << "the folder the user chose, not the stored path";
}

TEST_F(LinkedFileTest, AReloadThatCannotFindItsFileKeepsTheEmbeddedCopy) {
  std::vector<std::uint8_t> bytes;
  platform::RasterImage image;
  ASSERT_TRUE(platform::ImageCreateBlank(image, 6, 6));
  ASSERT_TRUE(platform::ImageEncode(image, platform::ImageFileFormat::kBmp, bytes));
  DocumentReadHost host;
  host.AddPictureFromData(doc, bytes, "GONE.BMP");
  // No search path is registered, so the request can only be met by the 6 by 6 picture added from
  // memory. The lookup below also finds it in lower case.
  EXPECT_TRUE(host.AcquirePicture(doc, "GONE.BMP", 9));
  PictureRecord r;
  ASSERT_EQ(doc.GetPicture("gone.bmp", r), 1);
  EXPECT_EQ(r.image->Width(), 6);
}

TEST_F(LinkedFileTest, DragFeedbackFollowsTheBoundingBoxSwitchWithoutAView) {
  doc.SetUseBoundingBox(1);
  EXPECT_EQ(doc.GetDragFeedbackMode(), 1);
  doc.SetUseBoundingBox(0);
  EXPECT_EQ(doc.GetDragFeedbackMode(), 0);
}

}  // namespace
