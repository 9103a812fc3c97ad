// Compound files: round trips through our writer and reader, the transaction,
// interoperability with other tools' files, and damaged input.

#include "platform/storage/compoundfile.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/system/paths.h"
#include "support/tempdir.h"

using platform::CompoundFile;
using platform::ElementKind;
using platform::SeekOrigin;
using platform::Storage;
using platform::StorageError;
using platform::Stream;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Test bytes that repeat neither from sector to sector nor from seed to seed. i * 31 alone would
// repeat every 256 bytes, so i >> 8 is added: with seed 1, bytes 0, 256 and 512 are 7, 8 and 9,
// and sectors read in the wrong order show up. The whole pattern repeats only after 65536 bytes.
Bytes Pattern(std::size_t size, unsigned seed) {
  Bytes b(size);
  for (std::size_t i = 0; i < size; ++i) b[i] = static_cast<std::uint8_t>((i * 31 + seed * 7 + (i >> 8)) & 0xFF);
  return b;
}

// The ASSERT macros need a function that returns void, and they leave this helper only: after a
// failed write the calling test is marked as failed but goes on.
void WriteStream(Storage& storage, const std::string& name, const Bytes& data) {
  StorageError e = StorageError::kOk;
  Stream s = storage.CreateStream(name, &e);
  ASSERT_EQ(e, StorageError::kOk) << name;
  ASSERT_TRUE(s.IsOpen());
  ASSERT_EQ(s.Write(data.data(), data.size()), StorageError::kOk);
}

// Gives empty bytes both for a stream that does not open and for one of size 0. A test that must
// tell the two apart has to ask Exists or OpenStream itself.
Bytes ReadStream(const Storage& storage, const std::string& name) {
  Stream stream = storage.OpenStream(name);
  if (!stream.IsOpen()) return {};
  Bytes out(static_cast<std::size_t>(stream.Size()));
  EXPECT_EQ(stream.Read(out.data(), out.size()), out.size());
  return out;
}

Bytes FileBytes(const std::string& path) {
  const std::string s = testsupport::ReadFile(path);
  return Bytes(s.begin(), s.end());
}

// Replaces whatever the file held, so a test can write one damaged image after another to the same
// path.
void PutFile(const std::string& path, const Bytes& b) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                               static_cast<std::streamsize>(b.size()));
}

// Little-endian, like all numbers in a compound file. The top byte is made unsigned before the
// shift, since a byte of 0x80 or more moved up 24 places would not fit a signed int. Nothing
// checks the range: at + 3 must lie inside the bytes.
std::uint32_t Get32(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
void Put32(Bytes& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
void Put16(Bytes& b, std::size_t at, std::uint16_t v) {
  b[at] = static_cast<std::uint8_t>(v);
  b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

// The streams and storages of the round-trip file, by path.
struct Content {
  std::map<std::string, Bytes> streams;
  // Kept apart from the streams so that a storage with nothing in it is compared too.
  std::set<std::string> storages;
};

// The sizes sit on both sides of the format's limits: 64 bytes for a mini sector, 512 for a
// sector, and 4096, from which a stream leaves the mini stream for sectors of its own. With the
// root there are 52 directory entries, four to a sector, so the directory needs a chain of 13
// sectors. Each stream has its own seed, so content that lands under the wrong name is noticed.
Content SampleContent() {
  Content c;
  const std::size_t sizes[] = {0, 1, 63, 64, 65, 100, 511, 512, 513, 4095, 4096, 4097, 10000, 70000};
  unsigned seed = 1;
  for (std::size_t size : sizes) c.streams["S" + std::to_string(size)] = Pattern(size, seed++);
  for (int i = 0; i < 30; ++i) c.streams["Many" + std::to_string(i)] = Pattern(static_cast<std::size_t>(i * 37), seed++);
  c.streams["Contents"] = Pattern(300, seed++);
  c.storages.insert("ANIMATION TEMPLATES");
  c.streams["ANIMATION TEMPLATES/Key 1"] = Pattern(200, seed++);
  c.streams["ANIMATION TEMPLATES/Key 2"] = Pattern(5000, seed++);
  c.storages.insert("ANIMATION TEMPLATES/Nested");
  c.streams["ANIMATION TEMPLATES/Nested/Deep"] = Pattern(77, seed++);
  c.storages.insert("EmptyStorage");
  return c;
}

// Storage at a '/'-separated path, created on the way when `create`.
Storage Walk(CompoundFile& file, const std::string& dir, bool create) {
  Storage s = file.Root();
  std::stringstream parts(dir);
  std::string part;
  // An empty path has no parts and gives the root itself.
  while (std::getline(parts, part, '/')) {
    Storage next = s.OpenStorage(part);
    // Opened first and created only when missing, so a second path through "ANIMATION TEMPLATES"
    // enters the storage that is already there with its streams.
    if (!next.IsOpen() && create) next = s.CreateStorage(part);
    s = std::move(next);
  }
  return s;
}

void WriteContent(CompoundFile& file, const Content& c) {
  // Storages come first because no stream path would bring "EmptyStorage" into being.
  for (const auto& dir : c.storages) ASSERT_TRUE(Walk(file, dir, true).IsOpen()) << dir;
  for (const auto& [path, data] : c.streams) {
    // Splits at the last slash: "ANIMATION TEMPLATES/Nested/Deep" becomes the storage "ANIMATION
    // TEMPLATES/Nested" and the stream "Deep". A path without a slash belongs to the root.
    const auto slash = path.rfind('/');
    Storage parent = slash == std::string::npos ? file.Root() : Walk(file, path.substr(0, slash), true);
    WriteStream(parent, slash == std::string::npos ? path : path.substr(slash + 1), data);
  }
}

// Everything under a storage, read back through our reader.
void Collect(Storage& s, const std::string& prefix, Content& out) {
  for (const auto& info : s.Children()) {
    const std::string path = prefix.empty() ? info.name : prefix + "/" + info.name;
    if (info.kind == ElementKind::kStorage) {
      out.storages.insert(path);
      Storage sub = s.OpenStorage(info.name);
      Collect(sub, path, out);
    } else {
      Bytes data = ReadStream(s, info.name);
      // The size in the directory listing must agree with the bytes read. A listed stream that
      // fails to open comes back empty and is caught here, unless its listed size is 0.
      EXPECT_EQ(data.size(), info.size) << path;
      out.streams[path] = std::move(data);
    }
  }
}

// Nothing is committed: Serialize lays the file out in memory, and the folder goes away when the
// function returns.
Bytes ImageOf(const Content& c) {
  testsupport::TempDir dir;
  CompoundFile f = CompoundFile::CreateTransacted(dir.File("x.cfb"));
  WriteContent(f, c);
  Bytes image;
  EXPECT_EQ(f.Serialize(image), StorageError::kOk);
  return image;
}

}  // namespace

TEST(CompoundFile, RoundTripStreamsStoragesAndSizes) {
  testsupport::TempDir dir;
  const std::string path = dir.File("drawing.hv");
  const Content c = SampleContent();
  {
    // Starts as an error, so the check below proves that a successful call sets the status and
    // does not merely leave it alone.
    StorageError e = StorageError::kIo;
    CompoundFile f = CompoundFile::CreateTransacted(path, &e);
    ASSERT_EQ(e, StorageError::kOk);
    WriteContent(f, c);
    ASSERT_EQ(f.Commit(), StorageError::kOk);
  }
  EXPECT_TRUE(platform::IsCompoundFile(path));
  EXPECT_EQ(FileBytes(path).size() % 512, 0u);
  StorageError e = StorageError::kIo;
  CompoundFile f = CompoundFile::Open(path, false, &e);
  ASSERT_EQ(e, StorageError::kOk);
  ASSERT_TRUE(f.IsOpen());
  Content back;
  Storage root = f.Root();
  Collect(root, "", back);
  EXPECT_EQ(back.storages, c.storages);
  // Must come before the loop: looking up a path that was not read back adds an empty stream for
  // it, which would then equal an expected stream of size 0.
  ASSERT_EQ(back.streams.size(), c.streams.size());
  for (const auto& [p, data] : c.streams) EXPECT_EQ(back.streams[p], data) << p;
}

TEST(CompoundFile, NamesCompareWithoutCaseAndChildrenAreOrdered) {
  testsupport::TempDir dir;
  CompoundFile f = CompoundFile::CreateTransacted(dir.File("a.cfb"));
  Storage root = f.Root();
  WriteStream(root, "Contents", Pattern(10, 1));
  EXPECT_TRUE(root.Exists("CONTENTS"));
  EXPECT_EQ(ReadStream(root, "contents"), Pattern(10, 1));
  // Creating under another spelling replaces the element.
  WriteStream(root, "CONTENTS", Pattern(20, 2));
  ASSERT_EQ(root.Children().size(), 1u);
  EXPECT_EQ(ReadStream(root, "Contents"), Pattern(20, 2));
  // Shorter names first, then by upper-cased letters.
  WriteStream(root, "b", {});
  WriteStream(root, "A", {});
  WriteStream(root, "zz", {});
  std::vector<std::string> names;
  for (const auto& info : root.Children()) names.push_back(info.name);
  // By length first: one letter, one letter, two, eight. Plain alphabetical order would put
  // CONTENTS before zz. The stored spelling is the one given last.
  EXPECT_EQ(names, (std::vector<std::string>{"A", "b", "zz", "CONTENTS"}));
  EXPECT_LT(platform::CompareElementNames("abc", "ABD"), 0);
  // The UTF-8 bytes spell one accented word in small and in capital letters: case is ignored
  // beyond ASCII too.
  EXPECT_EQ(platform::CompareElementNames("\xC3\xA9t\xC3\xA9", "\xC3\x89T\xC3\x89"), 0);
}

TEST(CompoundFile, InvalidNamesAreRefused) {
  testsupport::TempDir dir;
  CompoundFile f = CompoundFile::CreateTransacted(dir.File("a.cfb"));
  Storage root = f.Root();
  // A directory entry has room for 32 two-byte units, and the terminating zero takes one of them,
  // so 31 is the longest name and 32 is refused below.
  const std::string longest(31, 'x');
  EXPECT_TRUE(root.CreateStream(longest).IsOpen());
  // Besides the empty and the overlong name, these hold the four characters the format forbids
  // and, last, bytes that are not UTF-8. Streams and storages must refuse the same names.
  for (const std::string& name : {std::string(), std::string(32, 'x'), std::string("a/b"), std::string("a\\b"),
                                 std::string("a:b"), std::string("a!b"), std::string("\xFF\xFE")}) {
    StorageError e = StorageError::kOk;
    EXPECT_FALSE(root.CreateStream(name, &e).IsOpen()) << name;
    EXPECT_EQ(e, StorageError::kInvalidName) << name;
    EXPECT_FALSE(root.CreateStorage(name, &e).IsOpen()) << name;
    EXPECT_EQ(e, StorageError::kInvalidName);
  }
}

TEST(CompoundFile, StreamReadWriteSeekAndSize) {
  testsupport::TempDir dir;
  CompoundFile f = CompoundFile::CreateTransacted(dir.File("a.cfb"));
  Storage root = f.Root();
  Stream s = root.CreateStream("Data");
  ASSERT_EQ(s.Write("abcdef", 6), StorageError::kOk);
  EXPECT_EQ(s.Size(), 6u);
  std::uint64_t pos = 99;
  ASSERT_EQ(s.Seek(2, SeekOrigin::kBegin, &pos), StorageError::kOk);
  EXPECT_EQ(pos, 2u);
  char buf[16] = {};
  EXPECT_EQ(s.Read(buf, 3), 3u);
  EXPECT_STREQ(buf, "cde");
  // A read at the end delivers what is left, then nothing.
  EXPECT_EQ(s.Read(buf, 16), 1u);
  EXPECT_EQ(s.Read(buf, 16), 0u);
  // The size is 6, so this would land at -1, before the start of the stream.
  EXPECT_NE(s.Seek(-7, SeekOrigin::kEnd), StorageError::kOk);
  // Writing after a seek past the end zero-fills the gap.
  ASSERT_EQ(s.Seek(2, SeekOrigin::kEnd), StorageError::kOk);
  // The seek went to 6 + 2 = 8, so Z becomes byte 8, bytes 6 and 7 read as zero, and the size
  // grows to 9.
  ASSERT_EQ(s.Write("Z", 1), StorageError::kOk);
  EXPECT_EQ(ReadStream(root, "Data"), (Bytes{'a', 'b', 'c', 'd', 'e', 'f', 0, 0, 'Z'}));
  // Cutting the stream does not move the position. It stays at 9, past the new end, which is why
  // one step forward from it gives 10 below.
  ASSERT_EQ(s.SetSize(3), StorageError::kOk);
  EXPECT_EQ(ReadStream(root, "Data"), (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(s.Seek(1, SeekOrigin::kCurrent, &pos), StorageError::kOk);
  EXPECT_EQ(pos, 10u);
  s.Close();
  EXPECT_FALSE(s.IsOpen());
  EXPECT_EQ(s.Write("x", 1), StorageError::kInvalidHandle);
}

TEST(CompoundFile, OpenedForReadingRefusesChanges) {
  testsupport::TempDir dir;
  const std::string path = dir.File("a.cfb");
  {
    CompoundFile f = CompoundFile::CreateTransacted(path);
    Storage root = f.Root();
    WriteStream(root, "Contents", Pattern(50, 3));
    ASSERT_EQ(f.Commit(), StorageError::kOk);
  }
  // Without the second argument a file is opened for reading only.
  CompoundFile f = CompoundFile::Open(path);
  ASSERT_TRUE(f.IsReadOnly());
  Storage root = f.Root();
  Stream s = root.OpenStream("Contents");
  ASSERT_TRUE(s.IsOpen());
  EXPECT_EQ(s.Write("x", 1), StorageError::kReadOnly);
  StorageError e = StorageError::kOk;
  EXPECT_FALSE(root.CreateStream("New", &e).IsOpen());
  EXPECT_EQ(e, StorageError::kReadOnly);
  EXPECT_EQ(root.Remove("Contents"), StorageError::kReadOnly);
  EXPECT_EQ(f.Commit(), StorageError::kReadOnly);
  // Missing elements and elements of the other kind are not found.
  EXPECT_FALSE(root.OpenStream("Missing", &e).IsOpen());
  EXPECT_EQ(e, StorageError::kNotFound);
  EXPECT_FALSE(root.OpenStorage("Contents", &e).IsOpen());
  EXPECT_EQ(e, StorageError::kNotFound);
}

// Cut or written by another program after it was opened for reading and
// before a stream is read, a file's stream fails as unreadable (its content
// would mix two files), and a stream read before stays.
TEST(CompoundFile, AStreamOfAFileCutOrWrittenWhileOpenFailsAsUnreadable) {
  testsupport::TempDir dir;
  const Bytes contents = Pattern(300000, 5);
  const Bytes small = Pattern(40000, 6);
  // The two changes differ in what they leave visible: the cut alters the file's size, while the
  // two bytes written at offset 600 leave it as it was.
  const struct {
    const char* what;
    void (*change)(const std::string& path);
  } cases[] = {
      {"cut", [](const std::string& path) { std::filesystem::resize_file(path, 4096); }},
      {"written over", [](const std::string& path) {
         std::fstream(path, std::ios::in | std::ios::out | std::ios::binary).seekp(600).write("xx", 2);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = dir.File("a.cfb");
    {
      CompoundFile f = CompoundFile::CreateTransacted(path);
      Storage root = f.Root();
      WriteStream(root, "Contents", contents);
      WriteStream(root, "Small", small);
      ASSERT_EQ(f.Commit(), StorageError::kOk);
    }
    // Sets the file's times far into the past before it is opened. The change made later is then
    // sure to give a different modification time, even when the whole test runs within one tick of
    // the file system's clock.
    const struct timespec aged[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), aged, 0), 0);
    CompoundFile f = CompoundFile::Open(path);
    ASSERT_TRUE(f.IsOpen());
    Storage root = f.Root();
    // Read before the change on purpose: this stream must still be readable at the end of the
    // round, while "Contents", not yet read, must not.
    EXPECT_EQ(ReadStream(root, "Small"), small);
    c.change(path);
    StorageError e = StorageError::kOk;
    EXPECT_FALSE(root.OpenStream("Contents", &e).IsOpen());
    // An I/O error and not kCorrupt: the file was sound when it was opened and changed afterwards.
    EXPECT_EQ(e, StorageError::kIo);
    EXPECT_EQ(ReadStream(root, "Small"), small);
  }
}

TEST(CompoundFile, OpenedForWritingCommitsChangesInPlace) {
  testsupport::TempDir dir;
  const std::string path = dir.File("a.cfb");
  {
    CompoundFile f = CompoundFile::CreateTransacted(path);
    Storage root = f.Root();
    WriteStream(root, "Keep", Pattern(10, 1));
    WriteStream(root, "Drop", Pattern(10, 2));
    ASSERT_EQ(f.Commit(), StorageError::kOk);
  }
  {
    CompoundFile f = CompoundFile::Open(path, true);
    Storage root = f.Root();
    EXPECT_EQ(root.Remove("Drop"), StorageError::kOk);
    WriteStream(root, "Added", Pattern(5000, 3));
    ASSERT_EQ(root.Commit(), StorageError::kOk);  // the root storage commits the file
  }
  CompoundFile f = CompoundFile::Open(path);
  Storage root = f.Root();
  EXPECT_FALSE(root.Exists("Drop"));
  EXPECT_EQ(ReadStream(root, "Keep"), Pattern(10, 1));
  EXPECT_EQ(ReadStream(root, "Added"), Pattern(5000, 3));
}

TEST(CompoundFile, UncommittedCreateLeavesNoFileAndOldFileIntact) {
  testsupport::TempDir dir;
  const std::string fresh = dir.File("fresh.hv");
  {
    CompoundFile f = CompoundFile::CreateTransacted(fresh);
    Storage root = f.Root();
    WriteStream(root, "Contents", Pattern(100, 1));
  }  // released without commit
  EXPECT_FALSE(platform::FileExists(fresh));

  const std::string old = dir.Write("old.hv", "previous content");
  {
    CompoundFile f = CompoundFile::CreateTransacted(old);
    Storage root = f.Root();
    WriteStream(root, "Contents", Pattern(100, 1));
    f.Release();
    EXPECT_FALSE(f.IsOpen());
  }
  EXPECT_EQ(testsupport::ReadFile(old), "previous content");
  // Nothing but the old file is left in the folder: no temporary files.
  auto entries = platform::ListFolder(dir.path(), "*");
  // Counts files only. A temporary file left behind by either of the two abandoned writes would
  // make it more than one.
  int files = 0;
  for (const auto& entry : entries) files += (entry.attributes & platform::kAttrDirectory) ? 0 : 1;
  EXPECT_EQ(files, 1);
}

TEST(CompoundFile, CommitReplacesTargetAndKeepsItsMode) {
  testsupport::TempDir dir;
  const std::string path = dir.Write("old.hv", "previous content");
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  CompoundFile f = CompoundFile::CreateTransacted(path);
  Storage root = f.Root();
  WriteStream(root, "Contents", Pattern(100, 1));
  ASSERT_EQ(f.Commit(), StorageError::kOk);
  EXPECT_TRUE(platform::IsCompoundFile(path));
  struct stat st {};
  ASSERT_EQ(::stat(path.c_str(), &st), 0);
  // 0640 differs from 0644 and 0600, the modes that new files and temporary files commonly get, so
  // it shows that the mode was carried over from the replaced file.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  int files = 0;
  for (const auto& entry : platform::ListFolder(dir.path(), "*")) {
    files += (entry.attributes & platform::kAttrDirectory) ? 0 : 1;
  }
  EXPECT_EQ(files, 1);
}

TEST(CompoundFile, CreateFailsWhereNoFileCanBeWritten) {
  testsupport::TempDir dir;
  StorageError e = StorageError::kOk;
  // The folder "missing" does not exist. Creating reports that as an I/O error, while opening a
  // file that is not there, further down, reports kNotFound.
  EXPECT_FALSE(CompoundFile::CreateTransacted(dir.File("missing/x.hv"), &e).IsOpen());
  EXPECT_EQ(e, StorageError::kIo);
  EXPECT_FALSE(CompoundFile::CreateTransacted(dir.path(), &e).IsOpen());
  EXPECT_FALSE(CompoundFile::CreateTransacted("", &e).IsOpen());
  EXPECT_FALSE(CompoundFile::Open(dir.File("none.hv"), false, &e).IsOpen());
  EXPECT_EQ(e, StorageError::kNotFound);
}

TEST(CompoundFile, CopyToCopiesSubtreesAndRefusesItself) {
  testsupport::TempDir dir;
  CompoundFile src = CompoundFile::CreateTransacted(dir.File("a.cfb"));
  WriteContent(src, SampleContent());
  CompoundFile dst = CompoundFile::CreateTransacted(dir.File("b.cfb"));
  Storage anim = src.Root().OpenStorage("ANIMATION TEMPLATES");
  ASSERT_TRUE(anim.IsOpen());
  // The target gets two streams before the copy, to show that copying merges: a stream of the same
  // name is replaced, and one the source lacks stays.
  Storage target = dst.Root().CreateStorage("ANIMATION TEMPLATES");
  WriteStream(target, "Key 1", Pattern(3, 9));  // replaced by the copy
  WriteStream(target, "Other", Pattern(3, 9));  // kept
  ASSERT_EQ(anim.CopyTo(target), StorageError::kOk);
  EXPECT_EQ(target.Commit(), StorageError::kOk);
  EXPECT_EQ(ReadStream(target, "Key 1"), ReadStream(anim, "Key 1"));
  EXPECT_EQ(ReadStream(target, "Key 2"), ReadStream(anim, "Key 2"));
  EXPECT_EQ(ReadStream(target, "Other"), Pattern(3, 9));
  EXPECT_EQ(ReadStream(target.OpenStorage("Nested"), "Deep"), ReadStream(anim.OpenStorage("Nested"), "Deep"));
  // The copy is deep: changing it leaves the source alone.
  Stream s = target.OpenStream("Key 1");
  ASSERT_EQ(s.Write("!!", 2), StorageError::kOk);
  EXPECT_NE(ReadStream(target, "Key 1"), ReadStream(anim, "Key 1"));
  // A storage cannot be copied into itself or below itself.
  Storage nested = anim.OpenStorage("Nested");
  // Both would make the copy its own source: "Nested" lies inside "ANIMATION TEMPLATES", so
  // copying into it would go on without end.
  EXPECT_EQ(anim.CopyTo(anim), StorageError::kInvalidArgument);
  EXPECT_EQ(anim.CopyTo(nested), StorageError::kInvalidArgument);
}

TEST(CompoundFile, HandlesOutliveTheFileObject) {
  testsupport::TempDir dir;
  Stream s;
  {
    CompoundFile f = CompoundFile::CreateTransacted(dir.File("a.cfb"));
    // The file object and the temporary root storage are both gone after this block. The stream
    // handle alone has to keep the data it writes to alive.
    s = f.Root().CreateStream("Contents");
  }
  EXPECT_TRUE(s.IsOpen());
  EXPECT_EQ(s.Write("abc", 3), StorageError::kOk);
  EXPECT_EQ(s.Size(), 3u);
}

TEST(CompoundFile, LargeStreamNeedsDifatSectors) {
  // 109 FAT sectors in the header map 109 * 128 sectors (about 7 MB); a stream
  // a little larger needs a 110th FAT sector, found through a DIFAT sector.
  const std::size_t size = 109 * 128 * 512 + 4096;
  // "Small" goes into the mini stream, so the file is read back through both kinds of chain.
  Content c;
  c.streams["Huge"] = Pattern(size, 5);
  c.streams["Small"] = Pattern(100, 6);
  testsupport::TempDir dir;
  const std::string path = dir.File("big.cfb");
  {
    CompoundFile f = CompoundFile::CreateTransacted(path);
    WriteContent(f, c);
    ASSERT_EQ(f.Commit(), StorageError::kOk);
  }
  const Bytes image = FileBytes(path);
  ASSERT_GE(image.size(), 512u);
  // The huge stream takes 109 * 128 + 8 = 13960 sectors. At 128 entries to a FAT sector that is
  // already more than 109 of them can map, before the directory and the FAT itself are counted.
  EXPECT_GT(Get32(image, 44), 109u);  // FAT sectors
  EXPECT_GE(Get32(image, 72), 1u);    // DIFAT sectors
  CompoundFile f = CompoundFile::Open(path);
  ASSERT_TRUE(f.IsOpen());
  EXPECT_EQ(ReadStream(f.Root(), "Huge"), c.streams["Huge"]);
  EXPECT_EQ(ReadStream(f.Root(), "Small"), c.streams["Small"]);
}

// The commit sends the large streams to the file from where they lie; the
// file must still be the image Serialize lays out, padding and all.
TEST(CompoundFile, CommitWritesTheSerializedImage) {
  Content difat;
  // The odd 7 bytes leave the last sector partly filled, so its padding is compared too. The next
  // stream, at 4097 bytes, puts a single byte in its ninth sector and leaves 511 to pad.
  difat.streams["Huge"] = Pattern(109 * 128 * 512 + 4096 + 7, 5);
  difat.streams["Second"] = Pattern(4096 + 1, 6);
  difat.streams["Small"] = Pattern(100, 7);
  const struct {
    const char* what;
    Content content;
  } cases[] = {{"sample", SampleContent()}, {"difat", difat}};
  for (const auto& c : cases) {
    testsupport::TempDir dir;
    const std::string path = dir.File("x.cfb");
    CompoundFile f = CompoundFile::CreateTransacted(path);
    WriteContent(f, c.content);
    ASSERT_EQ(f.Commit(), StorageError::kOk) << c.what;
    Bytes image;
    // Serializing after the commit also shows that the file object stays usable once it has been
    // written.
    ASSERT_EQ(f.Serialize(image), StorageError::kOk) << c.what;
    EXPECT_EQ(FileBytes(path), image) << c.what;
  }
}

TEST(CompoundFile, ReserveIsOnlyAHint) {
  testsupport::TempDir dir;
  CompoundFile f = CompoundFile::CreateTransacted(dir.File("x.cfb"));
  Stream s = f.Root().CreateStream("Contents");
  const Bytes head = Pattern(1000, 3);
  ASSERT_EQ(s.Write(head.data(), head.size()), StorageError::kOk);
  constexpr std::uint64_t kRoom = 1 << 20;
  s.Reserve(kRoom);
  s.Reserve(std::numeric_limits<std::uint64_t>::max());  // refused quietly
  // Reserving room changes neither the size nor the position, so the next write continues at byte
  // 1000 and the stream ends up with 2000 bytes.
  EXPECT_EQ(s.Size(), head.size());
  EXPECT_EQ(s.Position(), head.size());
  ASSERT_EQ(s.Write(head.data(), head.size()), StorageError::kOk);
  Bytes twice = head;
  twice.insert(twice.end(), head.begin(), head.end());
  EXPECT_EQ(ReadStream(f.Root(), "Contents"), twice);
}

// ---- Interoperability -----------------------------------------------------------

namespace {

// What the other reader found, by path. For each stream the size it reported stands beside the
// bytes it extracted, so the two can be checked separately.
struct OleListing {
  std::set<std::string> storages;
  std::map<std::string, std::pair<std::uint64_t, Bytes>> streams;
};

// Runs the olefile helper; returns its exit status (2: olefile missing).
int ListWithOlefile(const std::string& file, const testsupport::TempDir& out, OleListing& listing) {
  const std::string script = std::string(HALV_TEST_DATA_DIR) + "/../storage/olefile_list.py";
  const std::string manifest = out.File("manifest.txt");
  // The command goes through the shell with each path in single quotes, so no path may contain
  // one. Standard output becomes the manifest, which lies in the same folder as the extracted
  // streams.
  const std::string cmd = "/usr/bin/python3 '" + script + "' '" + file + "' '" + out.path() + "' > '" +
                          manifest + "' 2>/dev/null";
  const int status = std::system(cmd.c_str());
  // A shell ended by a signal has no exit status and counts as -1, which callers treat like any
  // other failure.
  const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  if (code != 0) return code;
  std::istringstream lines(testsupport::ReadFile(manifest));
  std::string line;
  while (std::getline(lines, line)) {
    std::vector<std::string> f;
    std::stringstream fields(line);
    std::string part;
    while (std::getline(fields, part, '\t')) f.push_back(part);
    // A line is either D and a storage path, or S, a stream path, its size and the file that holds
    // its bytes, parted by tabs. Lines of another shape are passed over.
    if (f.size() == 2 && f[0] == "D") listing.storages.insert(f[1]);
    if (f.size() == 4 && f[0] == "S") listing.streams[f[1]] = {std::stoull(f[2]), FileBytes(f[3])};
  }
  return 0;
}

// The interpreter is looked for first, then asked to import the module. Tests that depend on it
// skip when this is false, so they do not fail on a machine without olefile.
bool OlefileAvailable() {
  return platform::FileExists("/usr/bin/python3") &&
         std::system("/usr/bin/python3 -c 'import olefile' >/dev/null 2>&1") == 0;
}

}  // namespace

TEST(CompoundFile, OlefileListsAndExtractsWhatWeWrote) {
  if (!OlefileAvailable()) GTEST_SKIP() << "/usr/bin/python3 with olefile is not installed";
  testsupport::TempDir dir;
  const std::string path = dir.File("ours.hv");
  const Content c = SampleContent();
  {
    CompoundFile f = CompoundFile::CreateTransacted(path);
    WriteContent(f, c);
    ASSERT_EQ(f.Commit(), StorageError::kOk);
  }
  OleListing listing;
  ASSERT_EQ(ListWithOlefile(path, dir, listing), 0) << "olefile rejected the file";
  EXPECT_EQ(listing.storages, c.storages);
  ASSERT_EQ(listing.streams.size(), c.streams.size());
  for (const auto& [p, data] : c.streams) {
    // Asked before the lookups below, which would add an empty entry for a missing path.
    ASSERT_TRUE(listing.streams.count(p)) << p;
    EXPECT_EQ(listing.streams[p].first, data.size()) << p;
    EXPECT_EQ(listing.streams[p].second, data) << p;
  }
}

TEST(CompoundFile, OlefileReadsOurDifatFile) {
  if (!OlefileAvailable()) GTEST_SKIP() << "/usr/bin/python3 with olefile is not installed";
  testsupport::TempDir dir;
  const std::string path = dir.File("big.cfb");
  const Bytes huge = Pattern(109 * 128 * 512 + 4096, 8);
  {
    CompoundFile f = CompoundFile::CreateTransacted(path);
    Storage root = f.Root();
    WriteStream(root, "Huge", huge);
    ASSERT_EQ(f.Commit(), StorageError::kOk);
  }
  OleListing listing;
  ASSERT_EQ(ListWithOlefile(path, dir, listing), 0) << "olefile rejected the file";
  ASSERT_EQ(listing.streams.size(), 1u);
  EXPECT_EQ(listing.streams["Huge"].second, huge);
}

TEST(CompoundFile, ReadsAFileWrittenByAnotherTool) {
  const std::string path = std::string(HALV_TEST_DATA_DIR) + "/foreign_gsf.cfb";
  ASSERT_TRUE(platform::IsCompoundFile(path));
  StorageError e = StorageError::kIo;
  CompoundFile f = CompoundFile::Open(path, false, &e);
  ASSERT_EQ(e, StorageError::kOk);
  Content back;
  Storage root = f.Root();
  Collect(root, "", back);
  EXPECT_EQ(back.storages, (std::set<std::string>{"Sub"}));
  const std::string greeting = "Hello from another writer\n";
  EXPECT_EQ(back.streams["Greeting"], Bytes(greeting.begin(), greeting.end()));
  Bytes big(5000);
  // The generator used for the foreign file, not Pattern: the bytes begin 3, 10, 17 and go up by
  // 7. At 5000 bytes the stream lies in regular sectors, while the short ones lie in the mini
  // stream.
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>((i * 7 + 3) & 0xFF);
  EXPECT_EQ(back.streams["Big"], big);
  // Presence is checked first, because the lookup in the next line would create the entry and find
  // it empty.
  EXPECT_TRUE(back.streams.count("Empty"));
  EXPECT_TRUE(back.streams["Empty"].empty());
  const std::string inner = "inner stream data";
  EXPECT_EQ(back.streams["Sub/Inner"], Bytes(inner.begin(), inner.end()));
  EXPECT_EQ(back.streams.size(), 4u);
}

namespace {

// A small file with 4096-byte sectors: FAT in sector 0, directory in 1,
// mini FAT in 2, mini stream in 3, a 5000-byte stream in 4 and 5.
Bytes Version4Image(const Bytes& small, const Bytes& large) {
  const std::size_t ss = 4096;
  // Seven times 4096 bytes: the header fills a whole sector here, followed by sectors 0 to 5.
  Bytes b(ss * 7, 0);
  const std::uint8_t sig[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(b.data(), sig, 8);
  Put16(b, 24, 0x3E);
  Put16(b, 26, 4);
  Put16(b, 28, 0xFFFE);
  // Sector sizes are stored as powers of two: 1 << 12 is 4096, and 1 << 6 in the next line gives
  // mini sectors of 64 bytes.
  Put16(b, 30, 12);
  Put16(b, 32, 6);
  Put32(b, 40, 1);  // directory sectors
  Put32(b, 44, 1);  // FAT sectors
  Put32(b, 48, 1);  // first directory sector
  // Streams shorter than this live in the mini stream. That is why the small stream's start counts
  // mini sectors and the large one's counts regular sectors.
  Put32(b, 56, 4096);
  Put32(b, 60, 2);  // first mini FAT sector
  Put32(b, 64, 1);
  Put32(b, 68, 0xFFFFFFFE);
  // The header lists the FAT's sectors. Only the first of its 109 places is used, for sector 0,
  // and the others are marked free.
  for (int i = 0; i < 109; ++i) Put32(b, 76 + 4 * i, i == 0 ? 0 : 0xFFFFFFFF);
  // Sector numbers begin after the header, so sector 4 starts at (4 + 1) * 4096 = 20480.
  auto sec = [&](std::size_t s) { return (s + 1) * ss; };
  for (std::size_t i = 0; i < ss / 4; ++i) Put32(b, sec(0) + 4 * i, 0xFFFFFFFF);
  // Sector 0 is marked as the FAT itself. Sectors 1, 2 and 3 are chains of one, each ending at
  // once, and sector 4 leads to 5, where the large stream ends.
  const std::uint32_t fat[] = {0xFFFFFFFD, 0xFFFFFFFE, 0xFFFFFFFE, 0xFFFFFFFE, 5, 0xFFFFFFFE};
  for (std::size_t i = 0; i < 6; ++i) Put32(b, sec(0) + 4 * i, fat[i]);
  for (std::size_t i = 0; i < ss / 4; ++i) Put32(b, sec(2) + 4 * i, 0xFFFFFFFF);
  Put32(b, sec(2), 0xFFFFFFFE);  // the small stream: one mini sector
  // Only one mini sector is allotted, so the small stream may have at most 64 bytes. The large one
  // must have at least 4096 to belong in regular sectors, and at most 8192 to fit its two.
  std::memcpy(b.data() + sec(3), small.data(), small.size());
  std::memcpy(b.data() + sec(4), large.data(), large.size());
  auto entry = [&](std::size_t i, const std::u16string& name, std::uint8_t type, std::uint32_t left,
                   std::uint32_t right, std::uint32_t child, std::uint32_t start, std::uint64_t size) {
    const std::size_t p = sec(1) + 128 * i;
    for (std::size_t k = 0; k < name.size(); ++k) Put16(b, p + 2 * k, name[k]);
    // The length is counted in bytes and includes the terminating zero: "Small" gives (5 + 1) * 2
    // = 12.
    Put16(b, p + 64, static_cast<std::uint16_t>((name.size() + 1) * 2));
    b[p + 66] = type;
    b[p + 67] = 1;
    Put32(b, p + 68, left);
    Put32(b, p + 72, right);
    Put32(b, p + 76, child);
    Put32(b, p + 116, start);
    Put32(b, p + 120, static_cast<std::uint32_t>(size));
  };
  // First marks all 32 slots of the directory sector as unused with no links, since a link of zero
  // would point at the root. The three real entries then overwrite the first slots.
  for (std::size_t i = 0; i < ss / 128; ++i) entry(i, u"", 0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0, 0);
  // The root's start and size describe the mini stream, one mini sector long in sector 3. Its
  // child is entry 1, whose right sibling is entry 2: "LargeOne" is the longer name and so sorts
  // after "Small".
  entry(0, u"Root Entry", 5, 0xFFFFFFFF, 0xFFFFFFFF, 1, 3, 64);
  entry(1, u"Small", 2, 0xFFFFFFFF, 2, 0xFFFFFFFF, 0, small.size());
  entry(2, u"LargeOne", 2, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 4, large.size());
  return b;
}

}  // namespace

TEST(CompoundFile, ReadsVersion4Sectors) {
  const Bytes small = Pattern(40, 1);
  const Bytes large = Pattern(5000, 2);
  Bytes image = Version4Image(small, large);
  StorageError e = StorageError::kIo;
  CompoundFile f = CompoundFile::OpenMemory(image, &e);
  ASSERT_EQ(e, StorageError::kOk);
  EXPECT_EQ(ReadStream(f.Root(), "small"), small);
  EXPECT_EQ(ReadStream(f.Root(), "LargeOne"), large);
  if (OlefileAvailable()) {  // the hand-made image is a valid file for another reader too
    testsupport::TempDir dir;
    PutFile(dir.File("v4.cfb"), image);
    OleListing listing;
    ASSERT_EQ(ListWithOlefile(dir.File("v4.cfb"), dir, listing), 0);
    EXPECT_EQ(listing.streams["LargeOne"].second, large);
  }
}

// ---- Damaged input -------------------------------------------------------------

namespace {

// Offset of the directory entry called `name` in an image from our writer
// (whose directory lies in consecutive sectors).
std::size_t EntryOffset(const Bytes& image, const std::u16string& name) {
  // Field 48 of the header is the first directory sector, and one 512-byte header comes before
  // sector 0. The search runs on to the end of the image in steps of 128 bytes, the size of an
  // entry, and compares names exactly, case included.
  const std::size_t dir = (Get32(image, 48) + 1) * 512;
  for (std::size_t p = dir; p + 128 <= image.size(); p += 128) {
    std::u16string n;
    for (std::size_t k = 0; k < 32; ++k) {
      const char16_t u = static_cast<char16_t>(image[p + 2 * k] | (image[p + 2 * k + 1] << 8));
      if (u == 0) break;
      n.push_back(u);
    }
    if (n == name) return p;
  }
  ADD_FAILURE() << "no entry";
  // Offset 0 is the header and not an entry. The failure recorded above has already marked the
  // test as failed when a caller goes on with it.
  return 0;
}

// Two streams in regular sectors and two in the mini stream, one of those inside a storage, so
// that damage to one kind of chain can be told from damage to the other.
Content DamageSample() {
  Content c;
  c.streams["Contents"] = Pattern(5000, 1);  // 10 regular sectors
  c.streams["Small"] = Pattern(100, 2);      // 2 mini sectors
  c.streams["Other"] = Pattern(5000, 3);
  c.storages.insert("Sub");
  c.streams["Sub/Inner"] = Pattern(30, 4);
  return c;
}

}  // namespace

TEST(CompoundFile, DamagedFilesFailCleanly) {
  const Bytes good = ImageOf(DamageSample());
  // The undamaged image must open, or every case below could be refused for a reason other than
  // its own damage.
  ASSERT_TRUE(CompoundFile::OpenMemory(good).IsOpen());
  const std::size_t contents = EntryOffset(good, u"Contents");
  const std::size_t small = EntryOffset(good, u"Small");
  const std::size_t other = EntryOffset(good, u"Other");
  const std::size_t root = EntryOffset(good, u"Root Entry");
  const std::uint32_t dirSector = Get32(good, 48);
  // Inside an entry, 64 is the name's length, 66 the type, 68 and 72 the left and right siblings,
  // 76 the child, 116 the start sector and 120 the size.
  const std::uint32_t contentsStart = Get32(good, contents + 116);
  const std::uint32_t rootChild = Get32(good, root + 76);
  // The FAT entry of sector n is therefore at 512 + 4 * n.
  const std::size_t fat = 512;  // our writer puts the FAT in sector 0

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    StorageError expected;
  };
  // Each case breaks one rule. The stream loop sends the fourth sector back to the second, so the
  // chain runs 0, 1, 2, 3, 1 and never ends. "Larger than its chain" claims 6536 bytes, which need
  // 13 sectors where 10 are linked; the mini stream's 3000 bytes need 47 mini sectors where 2 are
  // linked. The directory cycle makes the root's child its own left sibling. Cases that reach into
  // the middle of a stream count on our writer placing its sectors in a row.
  const std::vector<Case> cases = {
      {"empty file", [](Bytes& b) { b.clear(); }, StorageError::kNotCompoundFile},
      {"bad signature", [](Bytes& b) { b[3] ^= 0xFF; }, StorageError::kNotCompoundFile},
      {"truncated header", [](Bytes& b) { b.resize(300); }, StorageError::kCorrupt},
      {"header only", [](Bytes& b) { b.resize(512); }, StorageError::kCorrupt},
      {"bad byte order", [](Bytes& b) { Put16(b, 28, 0xFEFF); }, StorageError::kCorrupt},
      {"bad sector shift", [](Bytes& b) { Put16(b, 30, 20); }, StorageError::kCorrupt},
      {"version 3 with 4096-byte sectors", [](Bytes& b) { Put16(b, 30, 12); }, StorageError::kCorrupt},
      {"no FAT sectors", [](Bytes& b) { Put32(b, 44, 0); }, StorageError::kCorrupt},
      {"FAT count beyond the file", [](Bytes& b) { Put32(b, 44, 0xFFFFFFF0u); }, StorageError::kCorrupt},
      {"FAT sector out of range", [](Bytes& b) { Put32(b, 76, 0x00FFFFFF); }, StorageError::kCorrupt},
      {"directory start out of range", [](Bytes& b) { Put32(b, 48, 0x10000000); }, StorageError::kCorrupt},
      {"directory chain loop", [&](Bytes& b) { Put32(b, fat + 4 * dirSector, dirSector); },
       StorageError::kCorrupt},
      {"directory in the FAT sector", [](Bytes& b) { Put32(b, 48, 0); }, StorageError::kCorrupt},
      {"stream chain loop",
       [&](Bytes& b) { Put32(b, fat + 4 * (contentsStart + 3), contentsStart + 1); }, StorageError::kCorrupt},
      {"stream chain out of range",
       [&](Bytes& b) { Put32(b, fat + 4 * (contentsStart + 2), 0x7FFFFFFF); }, StorageError::kCorrupt},
      {"stream start out of range", [&](Bytes& b) { Put32(b, contents + 116, 0xFFFFFFF0u); },
       StorageError::kCorrupt},
      {"stream larger than its chain", [&](Bytes& b) { Put32(b, contents + 120, 5000 + 512 * 3); },
       StorageError::kCorrupt},
      {"stream far larger than the file", [&](Bytes& b) { Put32(b, contents + 120, 0xFFFFFF00u); },
       StorageError::kCorrupt},
      {"mini stream larger than its chain", [&](Bytes& b) { Put32(b, small + 120, 3000); },
       StorageError::kCorrupt},
      {"two streams sharing sectors",
       [&](Bytes& b) { Put32(b, other + 116, contentsStart); }, StorageError::kCorrupt},
      {"directory cycle", [&](Bytes& b) { Put32(b, rootChild * 128 + (dirSector + 1) * 512 + 68, rootChild); },
       StorageError::kCorrupt},
      {"child pointing at the root", [&](Bytes& b) { Put32(b, root + 76, 0); }, StorageError::kCorrupt},
      {"sibling index out of range", [&](Bytes& b) { Put32(b, small + 72, 5000); }, StorageError::kCorrupt},
      {"unknown entry type", [&](Bytes& b) { b[small + 66] = 7; }, StorageError::kCorrupt},
      {"bad name length", [&](Bytes& b) { Put16(b, small + 64, 90); }, StorageError::kCorrupt},
      {"root entry is not a root", [&](Bytes& b) { b[root + 66] = 1; }, StorageError::kCorrupt},
      {"truncated inside a stream", [&](Bytes& b) { b.resize((contentsStart + 1 + 4) * 512 + 100); },
       StorageError::kCorrupt},
  };
  for (const Case& c : cases) {
    // Every case starts from a new copy, so damage does not add up.
    Bytes image = good;
    c.damage(image);
    StorageError e = StorageError::kOk;
    CompoundFile f = CompoundFile::OpenMemory(image, &e);
    EXPECT_FALSE(f.IsOpen()) << c.what;
    EXPECT_EQ(e, c.expected) << c.what;
  }
  // The same through the file path.
  testsupport::TempDir dir;
  Bytes cut = good;
  cut.resize(300);
  PutFile(dir.File("cut.hv"), cut);
  StorageError e = StorageError::kOk;
  EXPECT_FALSE(CompoundFile::Open(dir.File("cut.hv"), false, &e).IsOpen());
  EXPECT_EQ(e, StorageError::kCorrupt);
  // The first 300 bytes still carry the right signature, so the signature alone is not enough for
  // this answer.
  EXPECT_FALSE(platform::IsCompoundFile(dir.File("cut.hv")));
  EXPECT_FALSE(platform::IsCompoundFile(dir.Write("text.hv", "not a compound file at all")));
  EXPECT_FALSE(platform::IsCompoundFile(dir.File("missing.hv")));
}

// A file opened for reading reads a stream's sectors when that stream is
// opened: damage to one stream fails that stream only, the others read.
TEST(CompoundFile, FileReadsEachStreamWhenItIsOpened) {
  const Content sample = DamageSample();
  const Bytes good = ImageOf(sample);
  const std::size_t contents = EntryOffset(good, u"Contents");
  const std::size_t small = EntryOffset(good, u"Small");
  const std::size_t root = EntryOffset(good, u"Root Entry");
  const std::uint32_t contentsStart = Get32(good, contents + 116);
  // Found through the entry like the other starts, because the order in which the writer places
  // streams is not the order in which the sample names them.
  const std::uint32_t otherStart = Get32(good, EntryOffset(good, u"Other") + 116);
  ASSERT_LT(otherStart, contentsStart);  // so a cut inside "Contents" leaves "Other" whole
  const std::size_t fat = 512;

  struct Case {
    const char* what;
    std::function<void(Bytes&)> damage;
    std::set<std::string> refused;  // streams that must fail to open
  };
  // The same kinds of damage as above, limited to those that leave the header and directory sound.
  // Damage to the root's start takes out the whole mini stream, so both streams stored there are
  // refused while the two in regular sectors still read.
  const std::vector<Case> cases = {
      {"undamaged", [](Bytes&) {}, {}},
      {"stream chain loop", [&](Bytes& b) { Put32(b, fat + 4 * (contentsStart + 3), contentsStart + 1); },
       {"Contents"}},
      {"stream chain out of range", [&](Bytes& b) { Put32(b, fat + 4 * (contentsStart + 2), 0x7FFFFFFF); },
       {"Contents"}},
      {"stream larger than the file", [&](Bytes& b) { Put32(b, contents + 120, 0xFFFFFF00u); }, {"Contents"}},
      {"truncated inside a stream", [&](Bytes& b) { b.resize((contentsStart + 1 + 4) * 512 + 100); }, {"Contents"}},
      {"mini chain out of range", [&](Bytes& b) { Put32(b, small + 116, 5000); }, {"Small"}},
      {"mini stream chain damaged", [&](Bytes& b) { Put32(b, root + 116, 0x7FFFFFFF); }, {"Small", "Sub/Inner"}},
  };
  testsupport::TempDir dir;
  for (const Case& c : cases) {
    Bytes image = good;
    c.damage(image);
    const std::string path = dir.File("lazy.hv");
    PutFile(path, image);
    StorageError e = StorageError::kOk;
    CompoundFile file = CompoundFile::Open(path, false, &e);
    // Opening must succeed in spite of the damage, because the chains of the streams have not been
    // followed yet.
    ASSERT_TRUE(file.IsOpen()) << c.what << " " << static_cast<int>(e);
    EXPECT_EQ(e, StorageError::kOk) << c.what;
    const Storage top = file.Root();
    const Storage sub = top.OpenStorage("Sub");
    for (const auto& [name, bytes] : sample.streams) {
      // True when the name starts with "Sub/": the search may match at position 0 only. The four
      // characters are then cut off, and the rest is opened in the storage "Sub".
      const bool inSub = name.rfind("Sub/", 0) == 0;
      const Storage& where = inSub ? sub : top;
      const std::string leaf = inSub ? name.substr(4) : name;
      // Twice: a refused stream stays refused, a read one stays read.
      for (int round = 0; round < 2; ++round) {
        StorageError opened = StorageError::kOk;
        Stream stream = where.OpenStream(leaf, &opened);
        if (c.refused.count(name) > 0) {
          EXPECT_FALSE(stream.IsOpen()) << c.what << " " << name;
          EXPECT_EQ(opened, StorageError::kCorrupt) << c.what << " " << name;
          continue;
        }
        ASSERT_TRUE(stream.IsOpen()) << c.what << " " << name << " " << static_cast<int>(opened);
        Bytes back(static_cast<std::size_t>(stream.Size()));
        EXPECT_EQ(stream.Read(back.data(), back.size()), back.size());
        EXPECT_EQ(back, bytes) << c.what << " " << name;
      }
    }
    // Writing the image again needs every stream.
    Bytes again;
    // One refused stream makes the whole image fail, so no file is written out with a stream
    // silently missing.
    EXPECT_EQ(file.Serialize(again), c.refused.empty() ? StorageError::kOk : StorageError::kCorrupt) << c.what;
    // Opened for writing, or from memory, the file is read whole.
    EXPECT_EQ(CompoundFile::Open(path, true).IsOpen(), c.refused.empty()) << c.what;
    EXPECT_EQ(CompoundFile::OpenMemory(image).IsOpen(), c.refused.empty()) << c.what;
  }
}

// A large stream of a file opened for reading is read from the file as it is
// taken, in pieces of any size and from any position; a file cut inside it
// is refused when it is opened, and one cut while it is read ends the read
// short and leaves the stream unreadable.
TEST(CompoundFile, ALargeStreamIsReadFromTheFileAsItIsTaken) {
  // Past the size from which a stream is read a part at a time (1 MiB).
  constexpr std::size_t kLargeBytes = 2 * (std::size_t{1} << 20) + 777;
  const Bytes large = Pattern(kLargeBytes, 7);
  const Bytes small = Pattern(100, 2);
  testsupport::TempDir dir;
  const std::string path = dir.File("large.cfb");
  // Called again further down to put back a whole file after the first cut.
  const auto write = [&] {
    CompoundFile f = CompoundFile::CreateTransacted(path);
    Storage root = f.Root();
    WriteStream(root, "Large", large);
    WriteStream(root, "Small", small);
    ASSERT_EQ(f.Commit(), StorageError::kOk);
  };
  write();
  {
    CompoundFile f = CompoundFile::Open(path);
    ASSERT_TRUE(f.IsOpen());
    Stream stream = f.Root().OpenStream("Large");
    ASSERT_TRUE(stream.IsOpen());
    EXPECT_EQ(stream.Size(), kLargeBytes);
    // Pieces that start and end inside sectors and span runs of them.
    const std::size_t pieces[] = {1, 511, 512, 513, 4095, 65536, 100000, 3};
    Bytes back;
    for (std::size_t i = 0; back.size() < kLargeBytes; ++i) {
      Bytes piece(pieces[i % std::size(pieces)]);
      const std::size_t n = stream.Read(piece.data(), piece.size());
      // Also keeps the loop from running forever if a read delivers nothing before the end. The
      // last piece is shorter than asked for, which is why only n bytes are kept.
      ASSERT_GT(n, 0u);
      back.insert(back.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(n));
    }
    EXPECT_EQ(back, large);
    Bytes tail(10);
    EXPECT_EQ(stream.Read(tail.data(), tail.size()), 0u);
    std::uint64_t at = 0;
    ASSERT_EQ(stream.Seek(-1000, SeekOrigin::kEnd, &at), StorageError::kOk);
    EXPECT_EQ(at, kLargeBytes - 1000);
    Bytes last(2000);
    // Asks for 2000 bytes with 1000 left: a read across the end delivers the rest and does not
    // fail.
    ASSERT_EQ(stream.Read(last.data(), last.size()), 1000u);
    EXPECT_TRUE(std::equal(last.begin(), last.begin() + 1000, large.end() - 1000));
    // Written out again, the file holds the same streams.
    Bytes image;
    ASSERT_EQ(f.Serialize(image), StorageError::kOk);
    CompoundFile again = CompoundFile::OpenMemory(image);
    EXPECT_EQ(ReadStream(again.Root(), "Large"), large);
    EXPECT_EQ(ReadStream(again.Root(), "Small"), small);
  }
  {
    // Cut inside the stream before it is opened: refused as damaged.
    std::filesystem::resize_file(path, kLargeBytes / 2);
    CompoundFile f = CompoundFile::Open(path);
    ASSERT_TRUE(f.IsOpen());
    StorageError e = StorageError::kOk;
    EXPECT_FALSE(f.Root().OpenStream("Large", &e).IsOpen());
    // The file was already too short when it was opened, so this counts as damage. Below, where
    // the cut comes after opening, the same stream fails with kIo.
    EXPECT_EQ(e, StorageError::kCorrupt);
  }
  write();
  {
    // Puts the file's times well into the past, so the cut below is sure to change them.
    const struct timespec aged[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), aged, 0), 0);
    CompoundFile f = CompoundFile::Open(path);
    Storage root = f.Root();
    Stream stream = root.OpenStream("Large");
    ASSERT_TRUE(stream.IsOpen());
    Bytes first(4096);
    ASSERT_EQ(stream.Read(first.data(), first.size()), first.size());
    // Cut while it is read: the rest is not read, and the stream stays refused.
    std::filesystem::resize_file(path, 8192);
    Bytes rest(kLargeBytes - first.size());
    // Nothing is delivered, although bytes 4096 to 8191 are still in the file: after the change
    // they can no longer be relied on to belong with the 4096 bytes read before.
    EXPECT_EQ(stream.Read(rest.data(), rest.size()), 0u);
    StorageError e = StorageError::kOk;
    EXPECT_FALSE(root.OpenStream("Large", &e).IsOpen());
    EXPECT_EQ(e, StorageError::kIo);
  }
}

TEST(CompoundFile, RandomDamageNeverCrashes) {
  const Bytes good = ImageOf(DamageSample());
  // The fixed seed gives the same 1500 damaged images on every run, so a failure can be repeated.
  std::mt19937 rng(12345);
  int opened = 0;
  for (int round = 0; round < 1500; ++round) {
    Bytes image = good;
    // One to eight bytes are overwritten. Three times in four they fall in the first 2048 bytes,
    // which are the header and the first three sectors.
    const int flips = 1 + static_cast<int>(rng() % 8);
    for (int k = 0; k < flips; ++k) {
      // Mostly the structures (header, FAT, directory), sometimes anywhere.
      const std::size_t limit = (rng() % 4 == 0) ? image.size() : std::min<std::size_t>(image.size(), 2048);
      image[rng() % limit] = static_cast<std::uint8_t>(rng());
    }
    // About one image in ten is also cut, to any length from 0 up to one byte less than the whole.
    if (rng() % 10 == 0) image.resize(rng() % image.size());
    CompoundFile f = CompoundFile::OpenMemory(image);
    if (!f.IsOpen()) continue;
    ++opened;
    Content back;
    Storage root = f.Root();
    Collect(root, "", back);  // whatever opened must be fully readable
  }
  // Guards the test itself: if no damaged image opened, the reading above would never have been
  // tried.
  EXPECT_GT(opened, 0);
}

namespace {

// A directory entry as it lies in the file. The links are indexes into the directory, 0xFFFFFFFF
// stands for none, and colour 0 is red and 1 black.
struct RawEntry {
  std::string name;
  std::uint8_t color;
  std::uint32_t left, right, child;
};

std::vector<RawEntry> RawDirectory(const Bytes& image) {
  std::vector<RawEntry> out;
  const std::size_t dir = (Get32(image, 48) + 1) * 512;
  for (std::size_t p = dir; p + 128 <= image.size(); p += 128) {
    // Stops at the first unused entry. Since none is skipped before that, an entry's place in the
    // result equals its directory index, and the links can be used directly.
    if (image[p + 66] == 0) break;
    RawEntry e;
    // Keeps the low byte of each two-byte unit, which is enough for the plain ASCII names this is
    // used with.
    for (std::size_t k = 0; k < 31 && image[p + 2 * k] != 0; ++k) e.name.push_back(static_cast<char>(image[p + 2 * k]));
    e.color = image[p + 67];
    e.left = Get32(image, p + 68);
    e.right = Get32(image, p + 72);
    e.child = Get32(image, p + 76);
    out.push_back(e);
  }
  return out;
}

// Checks one sibling tree; returns its black height, or -1 when it is broken.
int CheckSiblingTree(const std::vector<RawEntry>& d, std::uint32_t at, bool parentRed, const std::string* lo,
                     const std::string* hi, int& count) {
  // A missing child counts as black with height 1, so a single black node has height 2 and -1
  // stays free to mean a broken tree.
  if (at == 0xFFFFFFFF) return 1;
  if (at >= d.size()) return -1;
  const RawEntry& e = d[at];
  ++count;
  const bool red = e.color == 0;
  if (red && parentRed) return -1;
  // The bounds come from all the ancestors, not only the parent, so a name on the wrong side of a
  // distant ancestor is found. Equal names fail as well, and a link back to an ancestor ends here
  // instead of recursing forever.
  if ((lo && platform::CompareElementNames(*lo, e.name) >= 0) ||
      (hi && platform::CompareElementNames(e.name, *hi) >= 0)) {
    return -1;
  }
  const int l = CheckSiblingTree(d, e.left, red, lo, &e.name, count);
  const int r = CheckSiblingTree(d, e.right, red, &e.name, hi, count);
  // Both sides must pass the same number of black nodes on the way down. That is what keeps the
  // tree balanced and a lookup short.
  if (l < 0 || r < 0 || l != r) return -1;
  return l + (red ? 0 : 1);
}

}  // namespace

TEST(CompoundFile, DirectoryTreesAreOrderedRedBlackTrees) {
  for (int children : {1, 2, 3, 4, 5, 7, 8, 12, 16, 31, 40}) {
    testsupport::TempDir dir;
    CompoundFile f = CompoundFile::CreateTransacted(dir.File("a.cfb"));
    Storage root = f.Root();
    // Adds the names out of order (N0, N919, N838 and so on), so the writer has to sort them. 7919
    // shares no factor with 1000, so no name comes up twice.
    for (int i = 0; i < children; ++i) WriteStream(root, "N" + std::to_string(i * 7919 % 1000), {});
    Bytes image;
    ASSERT_EQ(f.Serialize(image), StorageError::kOk);
    const std::vector<RawEntry> d = RawDirectory(image);
    // One more than the streams, because entry 0 is the root, whose child link leads to the top of
    // the tree.
    ASSERT_EQ(d.size(), static_cast<std::size_t>(children + 1));
    const std::uint32_t top = d[0].child;
    ASSERT_LT(top, d.size());
    EXPECT_EQ(d[top].color, 1) << children;  // the tree's root is black
    int count = 0;
    EXPECT_GT(CheckSiblingTree(d, top, false, nullptr, nullptr, count), 0) << children;
    // Every stream must be reached from the top: an entry that is in the directory but linked from
    // nowhere would leave the tree valid and the count too low.
    EXPECT_EQ(count, children);
  }
}
