/*
 * Checks how a document caches pictures by name and counts the references to them. The tests write
 * small bitmaps to a temporary folder or encode them in memory, hand them to the document under a
 * name, and then read back the cached record. Each load uses its own width or height, so the size
 * found in the record tells which load it came from. Names match in either case, a count stops at
 * 0 without the entry going away, and a failed load or reload leaves no entry behind.
 */
#include "document/picturecache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "platform/draw/rasterimage.h"
#include "support/tempdir.h"

namespace {

using platform::ImageFileFormat;
using platform::RasterImage;

// Picture files of known sizes in a temporary folder.
class PictureCacheTest : public ::testing::Test {
 protected:
  // Writing a name a second time replaces the file, which is how a test makes a picture change on
  // disk behind the cache's back.
  std::string WritePicture(const std::string& name, int width, int height) {
    RasterImage image;
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_TRUE(platform::ImageCreateBlank(image, width, height));
    const std::string path = dir.File(name);
    EXPECT_TRUE(platform::ImageSave(image, path, ImageFileFormat::kBmp));
    return path;
  }
  // Returns a copy of the record. For a name that is not cached it fails the test and returns a
  // record nobody filled in, so tests that expect no entry call GetPicture or Contains themselves.
  PictureRecord Record(std::string_view name) {
    PictureRecord r;
    EXPECT_EQ(doc.GetPicture(name, r), 1) << name;
    return r;
  }
  std::vector<std::uint8_t> EncodedPicture(int width, int height) {
    RasterImage image;
    EXPECT_TRUE(platform::ImageCreateBlank(image, width, height));
    std::vector<std::uint8_t> bytes;
    EXPECT_TRUE(platform::ImageEncode(image, ImageFileFormat::kBmp, bytes));
    return bytes;
  }

  // Declared before the document, so the folder is still there when the document is destroyed.
  testsupport::TempDir dir;
  CHALVDoc doc;
};

TEST_F(PictureCacheTest, NamesInEitherCaseShareOneEntry) {
  const std::string path = WritePicture("photo.bmp", 4, 3);
  // The first argument is the name the entry is kept under, the second the file that is read. The
  // name need not lead to an existing file.
  ASSERT_EQ(doc.AcquirePicture("c:\\pics\\photo.bmp", path, 0), 1);
  ASSERT_EQ(doc.AcquirePicture("C:\\PICS\\PHOTO.BMP", path, 0), 1);
  EXPECT_EQ(doc.Pictures().Size(), 1u);
  const PictureRecord r = Record("c:\\Pics\\Photo.bmp");
  EXPECT_EQ(r.referenceCount, 2);
  ASSERT_TRUE(r.image);
  EXPECT_EQ(r.image->Width(), 4);
  EXPECT_EQ(r.image->Height(), 3);
}

TEST_F(PictureCacheTest, ReleaseCountsDownToZeroAndKeepsTheEntry) {
  const std::string path = WritePicture("a.bmp", 2, 2);
  ASSERT_EQ(doc.AcquirePicture("a.bmp", path, 0), 1);
  ASSERT_EQ(doc.AcquirePicture("a.bmp", path, 0), 1);
  // Release returns the count as it was before the call: 2 and then 1 for the two acquires, and 0
  // once there is nothing left to drop.
  EXPECT_EQ(doc.Pictures().Release("A.BMP"), 2);
  EXPECT_EQ(doc.Pictures().Release("a.bmp"), 1);
  EXPECT_EQ(doc.Pictures().Release("a.bmp"), 0) << "already at 0";
  EXPECT_EQ(doc.Pictures().Release("a.bmp"), 0);
  EXPECT_EQ(Record("a.bmp").referenceCount, 0);
  // -1 tells an unknown name from an entry that is cached with a count of 0.
  EXPECT_EQ(doc.Pictures().Release("unknown.bmp"), -1);
}

TEST_F(PictureCacheTest, TheDocumentsLinkReleasesDropTheSameCounts) {
  const std::string a = WritePicture("a.bmp", 2, 2);
  const std::string b = WritePicture("b.bmp", 2, 2);
  ASSERT_EQ(doc.AcquirePicture("a.bmp", a, 0), 1);
  ASSERT_EQ(doc.AcquirePicture("a.bmp", a, 0), 1);
  ASSERT_EQ(doc.AcquirePicture("b.bmp", b, 0), 1);
  doc.ReleasePicture("a.bmp");
  EXPECT_EQ(Record("a.bmp").referenceCount, 1);
  // Both counts are 1 at this point and must both reach 0. The entries stay, since Record would
  // fail without them.
  doc.ReleaseAllPictures();
  EXPECT_EQ(Record("a.bmp").referenceCount, 0);
  EXPECT_EQ(Record("b.bmp").referenceCount, 0);
  doc.ReleaseAllPictures();
  EXPECT_EQ(Record("a.bmp").referenceCount, 0) << "counts never go below 0";
}

TEST_F(PictureCacheTest, AFileThatCannotBeReadLeavesNoEntry) {
  EXPECT_EQ(doc.AcquirePicture("missing.bmp", dir.File("missing.bmp"), 0), 0);
  // This file exists and opens but does not decode, the other way a load can fail.
  const std::string junk = dir.Write("junk.bmp", "not a picture at all");
  EXPECT_EQ(doc.AcquirePicture("junk.bmp", junk, 0), 0);
  EXPECT_EQ(doc.Pictures().Size(), 0u);
  EXPECT_EQ(doc.Pictures().Release("missing.bmp"), -1);
}

TEST_F(PictureCacheTest, ForcedReloadOfAReferencedPicture) {
  const std::string path = WritePicture("p.bmp", 2, 2);
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, 0), 1);
  // Without flag 2 the cached picture is used even after the file changed.
  WritePicture("p.bmp", 6, 5);
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, 0), 1);
  // Still the 2 wide picture from the first read, although the file now holds one 6 wide.
  EXPECT_EQ(Record("p.bmp").image->Width(), 2);
  // Flag 2 reads the file again and keeps counting.
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, kAcquireReload), 1);
  EXPECT_EQ(Record("p.bmp").image->Width(), 6);
  // Two plain acquires and the reload make 3: a reload neither restarts the count nor leaves
  // itself out.
  EXPECT_EQ(Record("p.bmp").referenceCount, 3);
  // A failed reload leaves no entry.
  ASSERT_EQ(std::remove(path.c_str()), 0);
  // The entry goes although three references were counted on it. Whoever releases one of them
  // afterwards gets -1.
  EXPECT_EQ(doc.AcquirePicture("p.bmp", path, kAcquireReload), 0);
  PictureRecord gone;
  EXPECT_EQ(doc.GetPicture("p.bmp", gone), 0);
  EXPECT_EQ(doc.Pictures().Release("p.bmp"), -1);
}

TEST_F(PictureCacheTest, PictureFromDataStartsAtZeroAndReloadsOnlyWithFlag8) {
  const std::vector<std::uint8_t> data = EncodedPicture(3, 3);
  ASSERT_EQ(doc.AddPictureFromData(data.data(), data.size(), "emb.bmp"), 1);
  EXPECT_EQ(Record("EMB.BMP").referenceCount, 0);
  const std::string path = WritePicture("emb.bmp", 7, 7);
  // The entry made from data is found, so the call succeeds without reading the 7 wide file and
  // without counting.
  EXPECT_EQ(doc.AcquirePicture("emb.bmp", path, 0), 1);
  EXPECT_EQ(Record("emb.bmp").referenceCount, 0) << "no count without flag 8";
  EXPECT_EQ(Record("emb.bmp").image->Width(), 3);
  EXPECT_EQ(doc.AcquirePicture("emb.bmp", path, kAcquireReloadData | 1), 1);
  EXPECT_EQ(Record("emb.bmp").image->Width(), 7) << "flag 8 reads the file";
  EXPECT_EQ(Record("emb.bmp").referenceCount, 0);
  // Data for a name already cached changes nothing; bad data caches nothing.
  const std::vector<std::uint8_t> other = EncodedPicture(9, 9);
  EXPECT_EQ(doc.AddPictureFromData(other.data(), other.size(), "emb.bmp"), 1);
  EXPECT_EQ(Record("emb.bmp").image->Width(), 7);
  const std::uint8_t junk[16] = {1, 2, 3};
  EXPECT_EQ(doc.AddPictureFromData(junk, sizeof junk, "junk.bmp"), 0);
  PictureRecord none;
  EXPECT_EQ(doc.GetPicture("junk.bmp", none), 0);
}

TEST_F(PictureCacheTest, FailedReloadOfAPictureAtZeroRemovesIt) {
  const std::vector<std::uint8_t> data = EncodedPicture(3, 3);
  ASSERT_EQ(doc.AddPictureFromData(data.data(), data.size(), "emb.bmp"), 1);
  // The picture that was good until now is not kept as a fallback when the file cannot be read.
  EXPECT_EQ(doc.AcquirePicture("emb.bmp", dir.File("absent.bmp"), kAcquireReloadData), 0);
  EXPECT_FALSE(doc.Pictures().Contains("emb.bmp"));
}

TEST_F(PictureCacheTest, BlankPicturesAreCountedOnceAndCheckedForSize) {
  ASSERT_EQ(doc.CreateBlankPicture(10, 20, "blank"), 1);
  EXPECT_EQ(Record("BLANK").referenceCount, 1);
  EXPECT_EQ(Record("blank").image->Height(), 20);
  // Succeeds but makes nothing new: the entry keeps its height of 20 and the size asked for here
  // is ignored.
  EXPECT_EQ(doc.CreateBlankPicture(1, 1, "blank"), 1) << "already cached";
  EXPECT_EQ(Record("blank").image->Height(), 20);
  EXPECT_EQ(doc.CreateBlankPicture(0, 10, "zero"), 0);
  // 40000 * 40000 is 1,600,000,000 pixels, which still fits a signed 32-bit integer, so a test for
  // overflow of the pixel count alone would not refuse it.
  EXPECT_EQ(doc.CreateBlankPicture(40000, 40000, "huge"), 0);
  EXPECT_EQ(doc.Pictures().Size(), 1u);
}

TEST_F(PictureCacheTest, RemovedPictureStaysDrawableThroughACopiedRecord) {
  const std::string path = WritePicture("p.bmp", 5, 4);
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, 0), 1);
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, 0), 1);
  // The copied record keeps its own hold on the image, so the pixels outlive the entry.
  const PictureRecord held = Record("p.bmp");
  // Removes the entry whatever its count, here 2, and the next acquire starts at 1 and not at 3.
  doc.RemovePicture("P.BMP");
  EXPECT_FALSE(doc.Pictures().Contains("p.bmp"));
  ASSERT_TRUE(held.image);
  EXPECT_EQ(held.image->Width(), 5);
  // A new acquire starts again at 1.
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, 0), 1);
  EXPECT_EQ(Record("p.bmp").referenceCount, 1);
}

TEST_F(PictureCacheTest, StateIsSetForOneOrEveryPicture) {
  ASSERT_EQ(doc.CreateBlankPicture(1, 1, "one"), 1);
  ASSERT_EQ(doc.CreateBlankPicture(1, 1, "two"), 1);
  // A null name sets every picture, so it has to come before the single one or it would overwrite
  // the 3. The unknown name changes neither.
  doc.SetPictureState(7, nullptr);
  doc.SetPictureState(3, "ONE");
  doc.SetPictureState(9, "unknown");
  EXPECT_EQ(Record("one").state, 3);
  EXPECT_EQ(Record("two").state, 7);
}

TEST_F(PictureCacheTest, UniqueNamesHaveTheMadeUpFormAndAreNotCached) {
  std::string first;
  doc.MakeUniquePictureName(first);
  // Searching backwards from position 0 can only match at the start, so this asks whether the name
  // begins with '#'.
  ASSERT_EQ(first.rfind('#', 0), 0u) << first;
  EXPECT_NE(first.find("picture"), std::string::npos) << first;
  ASSERT_EQ(doc.CreateBlankPicture(1, 1, first), 1);
  std::string second;
  doc.MakeUniquePictureName(second);
  // Compared by cache key, because two names that differ only in case would share one entry.
  EXPECT_NE(LinkCache::Key(second), LinkCache::Key(first));
}

TEST_F(PictureCacheTest, ClearAndResetEmptyTheCache) {
  const std::string path = WritePicture("p.bmp", 2, 2);
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, 0), 1);
  // Clears the entry although its reference was never released.
  doc.ClearPictureCache();
  EXPECT_EQ(doc.Pictures().Size(), 0u);
  EXPECT_EQ(doc.Pictures().Release("p.bmp"), -1);
  ASSERT_EQ(doc.AcquirePicture("p.bmp", path, 0), 1);
  EXPECT_EQ(Record("p.bmp").referenceCount, 1) << "no count left over from before";
  doc.ResetDocument();
  EXPECT_EQ(doc.Pictures().Size(), 0u);
}

}  // namespace
