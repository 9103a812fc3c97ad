/*
 * Checks how a document reads symbol drawings from files, caches them by name and counts the
 * references to them. The tests write small drawings from a separate document, acquire them into
 * the fixture's document and tell one definition from another by its number of records. Names
 * match whatever their case, and a second set, of the names being loaded, has to be empty again
 * after each load. Definitions enter the cache in two ways: acquired from a file they start with
 * one reference, registered from a memory block with none, and the two kinds then count and reload
 * differently.
 */
#include "document/symbolcache.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "cachefixture.h"
#include "docfixture.h"
#include "document/halvdoc.h"
#include "document/readhost.h"
#include "platform/memory/memory.h"
#include "support/appfixture.h"
#include "support/tempdir.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Pt;

// Symbol files in a folder that is on the symbol and picture search paths.
class SymbolCacheTest : public ::testing::Test {
 protected:
  // Inserts and picture entities name their file without a folder, so the files they link to are
  // found through these paths.
  SymbolCacheTest() {
    app.app.AddSearchPath(0, dir.path());
    app.app.AddSearchPath(1, dir.path());
  }
  // A symbol drawing of `lines` lines and, when given, an insert of the
  // symbol `nested` and a picture entity naming `picture`.
  std::string WriteSymbol(const std::string& name, int lines, const std::string& nested = {},
                          const std::string& picture = {}) {
    // A document of its own keeps the drawing out of the cache under test. The file holds one
    // record for each line, insert and picture, so 1 line with a nested symbol gives 2. Writing a
    // name again replaces the file, which the reload test relies on.
    CHALVDoc source;
    for (int i = 0; i < lines; ++i) AddLine(source, 0, i, 10, i);
    if (!nested.empty()) Add(source, kEntSymbol, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)}, nested);
    if (!picture.empty()) Add(source, kEntBitmap, {Pt(0, 0), Pt(4, 0), Pt(4, 3), Pt(0, 3)}, picture);
    const std::string path = dir.File(name);
    EXPECT_TRUE(cachetest::WriteDrawingFile(source, path)) << name;
    return path;
  }
  SymbolRecord Record(std::string_view name) {
    SymbolRecord r;
    EXPECT_EQ(doc.FindSymbol(name, r), 1) << name;
    return r;
  }
  // A copy of a cached definition in a movable block, as the reader hands it over.
  platform::MemHandle BlockOf(const SymbolRecord& r) {
    platform::MemHandle h = platform::MemAlloc(platform::kMemMoveable, r.size);
    platform::MemLockGuard<std::uint8_t> bytes(h);
    std::copy(r.Bytes().begin(), r.Bytes().end(), bytes.get());
    return h;
  }

  // Members are destroyed in reverse order: the document goes first, then the folder, and the app
  // last.
  testsupport::ScopedApp app;
  testsupport::TempDir dir;
  CHALVDoc doc;
};

TEST_F(SymbolCacheTest, ReadsANativeDrawingAsADefinition) {
  const std::string path = WriteSymbol("door.hvs", 3);
  ASSERT_EQ(doc.AcquireSymbol("door.hvs", path, 0), 1);
  SymbolRecord r = Record("DOOR.HVS");
  EXPECT_EQ(r.referenceCount, 1);
  EXPECT_EQ(r.size, r.Bytes().size());
  EXPECT_EQ(cachetest::RecordCount(r), 3);
  // The second acquire, under another casing, adds a reference to the one entry instead of a
  // second entry.
  ASSERT_EQ(doc.AcquireSymbol("Door.HVS", path, 0), 1);
  EXPECT_EQ(Record("door.hvs").referenceCount, 2);
  EXPECT_EQ(doc.Symbols().Size(), 1u);
  EXPECT_EQ(doc.IsSymbolLoading(path), 0);
  // A cached name is answered from the cache.
  SymbolRecord again;
  ASSERT_EQ(doc.LoadSymbolFile(again, "door.hvs"), 1);
  // The same definition handle comes back, which shows that no new copy was read.
  EXPECT_EQ(again.definition, r.definition);
}

TEST_F(SymbolCacheTest, ASymbolThatInsertsItselfIsReadOnce) {
  const std::string path = WriteSymbol("self.hvs", 1, "SELF.HVS");
  ASSERT_EQ(doc.AcquireSymbol("self.hvs", path, 0), 1);
  const SymbolRecord r = Record("self.hvs");
  EXPECT_EQ(r.referenceCount, 1) << "the inner insert read nothing and took no reference";
  EXPECT_EQ(cachetest::RecordCount(r), 2);
  EXPECT_EQ(doc.IsSymbolLoading(path), 0);
  // Walking its references stops at itself and puts the state back.
  LoadSymbolReferences(doc, "self.hvs");
  EXPECT_EQ(Record("self.hvs").state, 0);
  EXPECT_EQ(doc.Symbols().Size(), 1u);
}

// Only a.hvs is asked for; b.hvs arrives through the insert in it. The counts are 1 line + 1
// insert = 2 and 2 lines + 1 insert = 3, so each definition is complete although the cycle was
// cut.
TEST_F(SymbolCacheTest, SymbolsThatContainEachOtherAreEachReadOnce) {
  const std::string a = WriteSymbol("a.hvs", 1, "B.HVS");
  WriteSymbol("b.hvs", 2, "A.HVS");
  ASSERT_EQ(doc.AcquireSymbol("a.hvs", a, 0), 1);
  EXPECT_EQ(cachetest::RecordCount(Record("a.hvs")), 2);
  EXPECT_EQ(cachetest::RecordCount(Record("b.hvs")), 3);
  EXPECT_EQ(doc.IsSymbolLoading(a), 0);
}

TEST_F(SymbolCacheTest, LinkedFilesOfASymbolAreLoadedWithIt) {
  ASSERT_TRUE(cachetest::WriteBlankPicture(dir.File("pic.bmp"), 4, 3));
  WriteSymbol("inner.hvs", 1);
  const std::string outer = WriteSymbol("outer.hvs", 1, "INNER.HVS", "PIC.BMP");
  ASSERT_EQ(doc.AcquireSymbol("outer.hvs", outer, 0), 1);
  EXPECT_TRUE(doc.Symbols().Contains("inner.hvs"));
  PictureRecord picture;
  ASSERT_EQ(doc.GetPicture("pic.bmp", picture), 1);
  EXPECT_EQ(picture.image->Width(), 4);
}

TEST_F(SymbolCacheTest, FilesThatAreNoNativeDrawingGiveNothing) {
  const std::string text = dir.Write("plain.hvs", "this is not a drawing");
  const std::string empty = dir.File("empty.hvs");
  {
    // A well-formed compound file with nothing written into it. The block closes it before the
    // loader opens the path.
    platform::CompoundFile file = platform::CompoundFile::CreateTransacted(empty);
    ASSERT_TRUE(file.IsOpen());
    ASSERT_EQ(file.Commit(), platform::StorageError::kOk);
  }
  // /dev/zero delivers bytes without end, so a loader that read up to the end of the file would
  // never return.
  for (const std::string& path : {dir.File("absent.hvs"), text, empty, std::string("/dev/zero")}) {
    SymbolRecord r;
    EXPECT_EQ(doc.LoadSymbolFile(r, path), 0) << path;
    EXPECT_EQ(doc.AcquireSymbol(path, path, 0), 0) << path;
  }
  EXPECT_EQ(doc.Symbols().Size(), 0u);
}

TEST_F(SymbolCacheTest, ReleaseAndRemoveFollowTheCount) {
  const std::string path = WriteSymbol("s.hvs", 1);
  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  doc.RemoveSymbol("s.hvs");
  EXPECT_TRUE(doc.Symbols().Contains("s.hvs")) << "count 2 is kept";
  // Release returns the count from before the call: 2 here, leaving 1, at which RemoveSymbol drops
  // the entry. An unknown name gives -1.
  EXPECT_EQ(doc.Symbols().Release("S.HVS"), 2);
  doc.RemoveSymbol("s.hvs");
  EXPECT_FALSE(doc.Symbols().Contains("s.hvs"));
  EXPECT_EQ(doc.Symbols().Release("s.hvs"), -1);

  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  doc.ReleaseAllSymbols();
  // Releasing all keeps the entry cached at 0, and one more release returns 0 and does not take
  // the count below it.
  EXPECT_EQ(doc.Symbols().Release("s.hvs"), 0);
  EXPECT_EQ(Record("s.hvs").referenceCount, 0);
}

TEST_F(SymbolCacheTest, RegisteredDefinitionsStartAtZero) {
  const std::string path = WriteSymbol("s.hvs", 2);
  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  const SymbolRecord read = Record("s.hvs");

  CHALVDoc other;
  other.RegisterSymbol(BlockOf(read), read.size, "emb.hvs");
  SymbolRecord r;
  ASSERT_EQ(other.FindSymbol("EMB.HVS", r), 1);
  EXPECT_EQ(r.referenceCount, 0);
  EXPECT_EQ(cachetest::RecordCount(r), 2);
  // A second registration under the name keeps the first.
  CHALVDoc three;
  // Four records against the two already registered, so the record count tells which definition
  // was kept.
  for (int i = 0; i < 4; ++i) AddLine(three, 0, i, 1, i);
  const std::string four = dir.File("four.hvs");
  ASSERT_TRUE(cachetest::WriteDrawingFile(three, four));
  ASSERT_EQ(doc.AcquireSymbol("four.hvs", four, 0), 1);
  other.RegisterSymbol(BlockOf(Record("four.hvs")), Record("four.hvs").size, "emb.hvs");
  ASSERT_EQ(other.FindSymbol("emb.hvs", r), 1);
  EXPECT_EQ(cachetest::RecordCount(r), 2);
  // Damaged blocks are dropped: too short, or sized beyond their bytes.
  platform::MemHandle junk = platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, 100);
  other.RegisterSymbol(junk, 100, "junk.hvs");
  other.RegisterSymbol(BlockOf(read), read.size + 1000, "long.hvs");
  EXPECT_FALSE(other.Symbols().Contains("junk.hvs"));
  EXPECT_FALSE(other.Symbols().Contains("long.hvs"));
}

TEST_F(SymbolCacheTest, ForcedReloads) {
  const std::string path = WriteSymbol("s.hvs", 1);
  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  WriteSymbol("s.hvs", 3);
  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  EXPECT_EQ(cachetest::RecordCount(Record("s.hvs")), 1) << "cached copy without flag 2";
  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, kAcquireReload), 1);
  EXPECT_EQ(cachetest::RecordCount(Record("s.hvs")), 3);
  // A reload counts as an acquire too: two plain ones and this one make 3.
  EXPECT_EQ(Record("s.hvs").referenceCount, 3);
  ASSERT_EQ(std::remove(path.c_str()), 0);
  // With the file gone the reload fails and the old definition goes as well, despite its 3
  // references.
  EXPECT_EQ(doc.AcquireSymbol("s.hvs", path, kAcquireReload), 0);
  EXPECT_FALSE(doc.Symbols().Contains("s.hvs"));

  // Flag 8 reads a count-0 entry again, and it stays at 0.
  const std::string two = WriteSymbol("two.hvs", 2);
  CHALVDoc other;
  // The cache name need not be the file's name: the drawing is stored as "x" whatever its path.
  ASSERT_EQ(other.AcquireSymbol("x", two, 0), 1);
  SymbolRecord r;
  ASSERT_EQ(other.FindSymbol("x", r), 1);
  doc.RegisterSymbol(BlockOf(r), r.size, "emb.hvs");
  const std::string emb = WriteSymbol("emb.hvs", 4);
  ASSERT_EQ(doc.AcquireSymbol("emb.hvs", emb, 0), 1);
  EXPECT_EQ(cachetest::RecordCount(Record("emb.hvs")), 2) << "no reload without flag 8";
  ASSERT_EQ(doc.AcquireSymbol("emb.hvs", emb, kAcquireReloadData), 1);
  EXPECT_EQ(cachetest::RecordCount(Record("emb.hvs")), 4);
  // Two acquires have succeeded by now, yet the count is still 0: an entry that was registered
  // takes no reference from them.
  EXPECT_EQ(Record("emb.hvs").referenceCount, 0);
}

TEST_F(SymbolCacheTest, StateFreeAndClear) {
  const std::string path = WriteSymbol("s.hvs", 1);
  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  // A null name still reaches the cached entry; the call with a name below addresses one symbol.
  doc.SetSymbolState(4, nullptr);
  EXPECT_EQ(Record("s.hvs").state, 4);
  doc.SetSymbolState(2, "S.HVS");
  EXPECT_EQ(Record("s.hvs").state, 2);

  SymbolRecord held = Record("s.hvs");
  // Clears the handle in the caller's record; the cached definition must stay readable.
  doc.FreeSymbolDefinition(held);
  EXPECT_FALSE(held.definition);
  EXPECT_EQ(cachetest::RecordCount(Record("s.hvs")), 1) << "the cache keeps its own copy";

  // The name is marked without being cached. The loading set is separate from the cache and has
  // its own clear, while ResetDocument below empties both.
  doc.MarkSymbolLoading("x.hvs");
  EXPECT_EQ(doc.IsSymbolLoading("X.HVS"), 1);
  doc.ClearSymbolCache();
  EXPECT_EQ(doc.Symbols().Size(), 0u);
  doc.ClearLoadingSymbolSet();
  EXPECT_EQ(doc.IsSymbolLoading("x.hvs"), 0);

  ASSERT_EQ(doc.AcquireSymbol("s.hvs", path, 0), 1);
  doc.MarkSymbolLoading("y.hvs");
  doc.ResetDocument();
  EXPECT_EQ(doc.Symbols().Size(), 0u);
  EXPECT_EQ(doc.IsSymbolLoading("y.hvs"), 0);
}

}  // namespace
