// Saving and opening drawings through their compound file.

#include "document/compounddoc.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/coresettings.h"
#include "docfixture.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/storage/compoundfile.h"
#include "platform/memory/memory.h"
#include "support/tempdir.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

// Collects the names directly under the root storage. A set drops the directory order, so a
// comparison with a full list fails on an extra element as well as on a lacking one.
std::set<std::string> ElementNames(const std::string& path) {
  std::set<std::string> names;
  platform::CompoundFile file = platform::CompoundFile::Open(path);
  for (const platform::ElementInfo& e : file.Root().Children()) names.insert(e.name);
  return names;
}

// The buffer takes its length from the stream itself, so callers get the whole stream and can cut
// or patch the copy to build damaged files.
Bytes StreamBytes(const std::string& path, std::string_view name) {
  platform::CompoundFile file = platform::CompoundFile::Open(path);
  platform::Stream s = file.Root().OpenStream(name);
  Bytes out(static_cast<std::size_t>(s.Size()));
  s.Read(out.data(), out.size());
  return out;
}

// Tags of a view layout stream, in order, with their payloads skipped.
std::vector<std::uint16_t> LayoutTags(const Bytes& data) {
  std::vector<std::uint16_t> tags;
  MemoryTagSource in(data);
  std::uint16_t tag = 0;
  while (ReadBinWord(tag, in)) {
    tags.push_back(tag);
    // The tag is recorded before its payload is skipped, so an item that is cut short still
    // appears as the last tag. Tags without a payload must not be skipped, because the next word
    // is already the next tag.
    if (PayloadOfTag(tag) != TagPayload::kNone && !SkipTaggedItem(tag, in)) break;
  }
  return tags;
}

// The payload of the first item with the tag (up to `bytes` bytes).
Bytes LayoutPayload(const Bytes& data, std::uint16_t wanted, std::size_t bytes) {
  MemoryTagSource in(data);
  std::uint16_t tag = 0;
  while (ReadBinWord(tag, in)) {
    if (tag == wanted) {
      // The source stands directly behind the tag word here, so the payload starts at once. The
      // caller chooses the length, which may be less than the whole payload.
      Bytes out(bytes);
      in.ReadExact(out.data(), bytes);
      return out;
    }
    if (PayloadOfTag(tag) != TagPayload::kNone && !SkipTaggedItem(tag, in)) break;
  }
  // An absent tag gives an empty vector, which compares unequal to any non-empty payload a test
  // expects.
  return {};
}

// Copies the bytes instead of casting the pointer, since a payload need not be aligned for a
// double. The caller must supply at least eight bytes from `at` on.
double AsDouble(const Bytes& b, std::size_t at = 0) {
  double d = 0;
  std::memcpy(&d, b.data() + at, sizeof d);
  return d;
}

// One document with one view and a red diagonal cross.
struct Drawing {
  // With `withLines` false the document starts empty, so entities found after an open can only
  // have come from the file.
  explicit Drawing(bool withLines = true) {
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(400, 300);
    view.InitialiseViewParameters();
    // The window list keeps a plain pointer to `view`, so a Drawing has to stay where it was
    // built. The rectangle is 400 by 300, the same as the client size set above.
    container.Views().windows.push_back(ViewWindow{&view, {10, 20, 410, 320}, 0});
    if (withLines) {
      doctest::AddLine(doc, 0, 0, 200, 200);
      doctest::AddLine(doc, 0, 200, 200, 0);
      // Entity colours hold red in the low byte, while the image pixels that CountRed looks at
      // hold it in the third byte, as 0xFF0000.
      for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) doc.SetEntityColor(i, 0x020000FF);
    }
  }
  // The order of these members matters: the view and the container are both built from `doc`, so
  // it must be constructed before them and destroyed after them.
  CHALVDoc doc;
  CHALVView view{&doc};
  CompoundDocument container{doc};
};

class ContainerTest : public ::testing::Test {
 protected:
  // Googletest builds a new fixture for every test, so each one starts from these settings. The
  // entity draw state is reached through a global accessor and is put back to its defaults, or
  // values left by an earlier test could affect the pictures.
  ContainerTest() {
    app.app.m_crPaperColor = 0x02FFFFFF;
    app.app.m_nSavePreviewBitmap = 1;
    *GetEntityDrawState() = EntityDrawState{};
  }
  // Returns -1 for a bitmap that cannot be converted, which fails any "more than" check. The mask
  // drops the top byte of the pixel before comparing. The handle stays with the caller, who frees
  // it.
  static int CountRed(platform::MemHandle dib) {
    platform::Image image;
    platform::MemLockGuard<std::uint8_t> lock(dib);
    if (!platform::PackedDibToImage(lock.get(), platform::MemSize(dib), &image)) return -1;
    int n = 0;
    for (int y = 0; y < image.Height(); ++y)
      for (int x = 0; x < image.Width(); ++x) n += (image.Pixel(x, y) & 0xFFFFFF) == 0xFF0000;
    return n;
  }
  static std::pair<int, int> SizeOf(platform::MemHandle dib) {
    platform::Image image;
    platform::MemLockGuard<std::uint8_t> lock(dib);
    platform::PackedDibToImage(lock.get(), platform::MemSize(dib), &image);
    return {image.Width(), image.Height()};
  }

  testsupport::ScopedApp app;
  testsupport::TempDir dir;
  // Tests that change a switch here affect only themselves, as the member is built anew with the
  // fixture.
  ContainerSaveOptions options;
};

TEST_F(ContainerTest, SaveWritesEveryElementAndOpenRestoresTheDrawing) {
  Drawing a;
  // Set so that the cleared flag checked after the save is the work of the save.
  a.doc.SetModifiedFlag(true);
  // The zoom is written straight into the field, so the transform is rebuilt afterwards. Drawing
  // `b` below is never given 1.75 and can only get it from the stored layout.
  a.view.currentView.viewZoom = 1.75;
  a.view.BuildViewTransform();
  a.container.AnimationTemplates().push_back({"Walk", Bytes{1, 2, 3, 4, 5}});
  const std::string path = dir.File("full.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  EXPECT_EQ(a.container.LastStatus(), ContainerStatus::kOk);
  EXPECT_FALSE(a.doc.IsModified());

  EXPECT_EQ(ElementNames(path), (std::set<std::string>{"Contents", "PREVIEW", "SYMBOLBMP", "LARGEICON", "SMALLICON",
                                                       "VIEWDATA", "ANIMATION TEMPLATES"}));
  EXPECT_TRUE(IsDrawingStorage(path));
  const struct {
    std::string_view stream;
    PictureSize size;
  } pictures[] = {{"PREVIEW", kPreviewSize}, {"SYMBOLBMP", kSymbolBitmapSize}, {"LARGEICON", kLargeIconSize},
                  {"SMALLICON", kSmallIconSize}};
  for (const auto& p : pictures) {
    SCOPED_TRACE(std::string(p.stream));
    platform::MemHandle dib = nullptr;
    PictureReadStatus status{};
    // A successful read hands over a memory handle, which is freed at the end of each round.
    ASSERT_TRUE(ReadPictureStream(path, p.stream, dib, &status));
    ASSERT_EQ(status, PictureReadStatus::kRead);
    EXPECT_EQ(SizeOf(dib), std::make_pair(p.size.width, p.size.height));
    // The two diagonals run across the whole drawing, so red should turn up in most columns. Half
    // the width leaves room for margins and for the crossing point: a picture 32 pixels wide would
    // need at least 17 red ones.
    EXPECT_GT(CountRed(dib), p.size.width / 2);
    platform::MemFree(dib);
  }

  // Starts empty and marked as modified, so the two entities and the cleared flag below both
  // result from the open.
  Drawing b(false);
  b.doc.SetModifiedFlag(true);
  ASSERT_EQ(b.container.OpenDocument(path), 1);
  EXPECT_EQ(b.container.LastStatus(), ContainerStatus::kOk);
  EXPECT_EQ(b.doc.GetEntityCount(), 2);
  EXPECT_FALSE(b.doc.IsModified());
  EXPECT_DOUBLE_EQ(b.view.currentView.viewZoom, 1.75);
  EXPECT_EQ(b.container.Views().windows.size(), 1u);
  ASSERT_EQ(b.container.AnimationTemplates().size(), 1u);
  EXPECT_EQ(b.container.AnimationTemplates()[0].name, "Walk");
  EXPECT_EQ(b.container.AnimationTemplates()[0].data, (Bytes{1, 2, 3, 4, 5}));
}

TEST_F(ContainerTest, SwitchesLeaveSideStreamsOut) {
  Drawing a;
  WriteIniInt("Special Settings", "SaveSymbolBmp", 0);
  // This one switch governs both icon streams, LARGEICON and SMALLICON.
  WriteIniInt("Special Settings", "SaveIconBmp", 0);
  const std::string some = dir.File("some.hv");
  ASSERT_EQ(a.container.SaveDocument(some, options), 1);
  // The drawing has no animation templates, so that element is missing too, without any switch for
  // it.
  EXPECT_EQ(ElementNames(some), (std::set<std::string>{"Contents", "PREVIEW", "VIEWDATA"}));

  // The preview follows the application setting, not an ini entry. The two ini switches above are
  // still off, which leaves "Contents" as the only element.
  app.app.m_nSavePreviewBitmap = 0;
  WriteIniInt("Special Settings", "SaveViewData", 0);
  const std::string bare = dir.File("bare.hv");
  ASSERT_EQ(a.container.SaveDocument(bare, options), 1);
  EXPECT_EQ(ElementNames(bare), (std::set<std::string>{"Contents"}));

  // A file without a layout keeps the windows as they are.
  Drawing b(false);
  b.view.currentView.viewZoom = 3.0;
  ASSERT_EQ(b.container.OpenDocument(bare), 1);
  EXPECT_DOUBLE_EQ(b.view.currentView.viewZoom, 3.0);
  EXPECT_EQ(b.doc.GetEntityCount(), 2);

  // And with "RetrieveViewData" off a stored layout is not applied.
  WriteIniInt("Special Settings", "RetrieveViewData", 0);
  Drawing c(false);
  c.view.currentView.viewZoom = 3.0;
  // Opens the file that does hold VIEWDATA. With the bare one the zoom would stay at 3.0 whatever
  // the setting said.
  ASSERT_EQ(c.container.OpenDocument(some), 1);
  EXPECT_DOUBLE_EQ(c.view.currentView.viewZoom, 3.0);
}

TEST_F(ContainerTest, FailedSavesLeaveTheOldFileByteForByte) {
  Drawing a;
  const std::string path = dir.File("keep.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  const std::string before = testsupport::ReadFile(path);
  ASSERT_FALSE(before.empty());

  // Makes the drawing differ from the saved one, so a failed save that had touched the target
  // would show up in the byte comparison.
  doctest::AddLine(a.doc, -500, -500, 900, 40);
  a.doc.SetModifiedFlag(true);
  // Refuse each allocation of the save in turn, until none is refused.
  std::string current = before;
  int failures = 0;
  // The limit of 2000 is only a stop for the loop. The normal way out is the first round in which
  // no allocation was refused, meaning `succeed` has passed the number of allocations a save
  // makes.
  for (int succeed = 0; succeed < 2000; ++succeed) {
    SCOPED_TRACE(succeed);
    int result = 0;
    int refused = 0;
    {
      // The inner block ends the refusals before the file is read and compared. The count has to
      // be fetched while the object still exists.
      platform::ScopedAllocFailure fail(succeed, 1);
      result = a.container.SaveDocument(path, options);
      refused = fail.failures();
    }
    if (!refused) break;
    if (result) {
      // The refused block was one the save could do without.
      current = testsupport::ReadFile(path);
      // The successful save cleared the flag. Without setting it again, the next failing round
      // would find the document unmodified and its check would fail.
      a.doc.SetModifiedFlag(true);
      continue;
    }
    ++failures;
    EXPECT_NE(a.container.LastStatus(), ContainerStatus::kOk);
    EXPECT_TRUE(a.doc.IsModified());
    ASSERT_EQ(testsupport::ReadFile(path), current);
  }
  EXPECT_GT(failures, 0);
  // The loop ends on a save without a refusal, which clears the flag, and the checks further down
  // need it set.
  a.doc.SetModifiedFlag(true);
  // No temporary file is left beside the target.
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++files;
  EXPECT_EQ(files, 1u);

  // A missing folder and an empty path are told apart by the status, and neither may clear the
  // modified flag.
  EXPECT_EQ(a.container.SaveDocument(dir.File("no/such/folder/x.hv"), options), 0);
  EXPECT_EQ(a.container.LastStatus(), ContainerStatus::kCreateFailed);
  EXPECT_EQ(a.container.SaveDocument("", options), 0);
  EXPECT_EQ(a.container.LastStatus(), ContainerStatus::kEmptyPath);
  EXPECT_TRUE(a.doc.IsModified());

  // Permission bits do not hold back root, so the check makes sense only for an ordinary user.
  // Without write permission on the folder, no new file can be created beside the target.
  if (geteuid() != 0) {
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    EXPECT_EQ(a.container.SaveDocument(path, options), 0);
    // Restored before anything else is done, so that the temporary folder can be removed at the
    // end of the test.
    std::filesystem::permissions(dir.path(), std::filesystem::perms::owner_all);
    EXPECT_EQ(testsupport::ReadFile(path), current);
  }
}

// Rewrites the file with "Contents" replaced.
void ReplaceContents(const std::string& from, const std::string& to, const Bytes& contents) {
  platform::CompoundFile source = platform::CompoundFile::Open(from);
  platform::CompoundFile target = platform::CompoundFile::CreateTransacted(to);
  platform::Storage root = target.Root();
  // Everything is copied first, so the other elements stay as they were. An ASSERT failure returns
  // from this helper alone, and the calling test carries on.
  ASSERT_EQ(source.Root().CopyTo(root), platform::StorageError::kOk);
  // The copy has already brought a "Contents" stream, and creating it again replaces that one.
  platform::Stream s = root.CreateStream("Contents");
  ASSERT_EQ(s.Write(contents.data(), contents.size()), platform::StorageError::kOk);
  s.Close();
  // The target is transacted, so nothing written above counts until this commit. The stream is
  // closed before it.
  ASSERT_EQ(target.Commit(), platform::StorageError::kOk);
}

TEST_F(ContainerTest, DamagedContentsFailTheOpenAndKeepTheDocumentModified) {
  Drawing a;
  // The extra lines make the stream long enough for a cut at two thirds to fall well behind the
  // header. Of 300 bytes, 200 would remain.
  for (int i = 0; i < 20; ++i) doctest::AddLine(a.doc, i, 0, i, 50);
  const std::string path = dir.File("good.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  const Bytes contents = StreamBytes(path, "Contents");
  ASSERT_GT(contents.size(), 200u);

  const std::string cut = dir.File("cut.hv");
  ReplaceContents(path, cut, Bytes(contents.begin(), contents.begin() + static_cast<std::ptrdiff_t>(contents.size() * 2 / 3)));
  Drawing b(false);
  EXPECT_EQ(b.container.OpenDocument(cut), 0);
  EXPECT_EQ(b.container.LastStatus(), ContainerStatus::kReadIncomplete);
  // The document was not modified before the open, so the failed read is what sets the flag.
  EXPECT_TRUE(b.doc.IsModified());

  Bytes foreign = contents;
  foreign[4] = 'h';  // the title no longer matches
  const std::string other = dir.File("other.hv");
  ReplaceContents(path, other, foreign);
  Drawing c(false);
  EXPECT_EQ(c.container.OpenDocument(other), 0);
  EXPECT_EQ(c.container.LastStatus(), ContainerStatus::kNotDrawing);
  // A wrong title is noticed before any entity is read, so the document stays empty. For the cut
  // file above no count is checked.
  EXPECT_EQ(c.doc.GetEntityCount(), 0);

  Drawing d(false);
  // Plain text is turned down one step earlier than a wrong title, because there is no compound
  // file to look for streams in.
  EXPECT_EQ(d.container.OpenDocument(dir.Write("text.hv", "HALVORINE ASCII")), 0);
  EXPECT_EQ(d.container.LastStatus(), ContainerStatus::kNotCompoundFile);
}

TEST_F(ContainerTest, LayoutFollowsTheClientSizeAndTheNumberOfViews) {
  Drawing a;
  a.container.Views().mdiClient = {0, 0, 1024, 768};
  a.container.Views().windows[0].normal = {100, 50, 500, 350};
  a.view.currentView.scrollState.totalSize[0] = 2400;
  a.view.currentView.scrollState.totalSize[1] = 1800;
  a.view.currentView.viewZoom = 2.0;
  a.view.viewOrigin[0] = 600;
  a.view.viewOrigin[1] = 450;
  const std::string path = dir.File("layout.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);

  // Reopened in a half-size client with three views: one is kept.
  Drawing b(false);
  CHALVView second(&b.doc), third(&b.doc);
  // Half of 1024 by 768, so every stored measure is expected at a factor of 0.5: the left edge 100
  // becomes 50, the total size 2400 becomes 1200, the zoom 2.0 becomes 1.0 and the origin 600
  // becomes 300.
  b.container.Views().mdiClient = {0, 0, 512, 384};
  b.container.Views().windows.push_back(ViewWindow{&second, {}, 0});
  b.container.Views().windows.push_back(ViewWindow{&third, {}, 0});
  std::vector<CHALVView*> closed;
  // The callback only records the view. Taking the entry out of the window list is left to the
  // container, as the size check after the open shows.
  b.container.Views().destroyWindow = [&](CHALVView* v) { closed.push_back(v); };
  ASSERT_EQ(b.container.OpenDocument(path), 1);
  ASSERT_EQ(b.container.Views().windows.size(), 1u);
  // Surplus windows are closed from the end of the list, the third before the second, so the first
  // window and its view survive.
  EXPECT_EQ(closed, (std::vector<CHALVView*>{&third, &second}));
  const ViewWindow& w = b.container.Views().windows[0];
  EXPECT_EQ(w.view, &b.view);
  EXPECT_EQ(w.normal, (platform::IntRect{50, 25, 250, 175}));
  EXPECT_EQ(b.view.currentView.scrollState.totalSize[0], 1200);
  EXPECT_EQ(b.view.currentView.scrollState.totalSize[1], 900);
  EXPECT_DOUBLE_EQ(b.view.currentView.viewZoom, 1.0);
  EXPECT_DOUBLE_EQ(b.view.viewOrigin[0], 300.0);

  // Two saved views reopened with one: a window is made for the second.
  CHALVView extra(&a.doc);
  extra.SetClientSize(200, 100);
  extra.InitialiseViewParameters();
  extra.currentView.viewZoom = 4.0;
  a.container.Views().windows.push_back(ViewWindow{&extra, {0, 0, 200, 100}, 2});
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  Drawing c(false);
  // Owns the views made during the open, while the window list gets plain pointers to them.
  std::vector<std::unique_ptr<CHALVView>> made;
  // The same client size as in the saved drawing, so nothing is scaled and the second view's zoom
  // stays 4.0.
  c.container.Views().mdiClient = {0, 0, 1024, 768};
  c.container.Views().createWindow = [&] {
    made.push_back(std::make_unique<CHALVView>(&c.doc));
    return made.back().get();
  };
  ASSERT_EQ(c.container.OpenDocument(path), 1);
  ASSERT_EQ(c.container.Views().windows.size(), 2u);
  // The existing window is reused for the first saved view, so the callback runs just once.
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(c.container.Views().windows[1].view, made[0].get());
  EXPECT_EQ(c.container.Views().windows[1].showState, 2);
  EXPECT_DOUBLE_EQ(made[0]->currentView.viewZoom, 4.0);
}

TEST_F(ContainerTest, TileModeMaximizeAndNamesRoundTrip) {
  Drawing a;
  a.doc.m_embedding.tileMode[0] = kTileProportional;
  a.container.Views().windows[0].showState = 1;
  a.container.Views().windows[0].normal = {256, 192, 768, 576};
  // The part behind " : " is the view's name. After the open it reappears behind the other
  // document's file name, giving "copy.hv : Front".
  a.view.caption = "plan.hv : Front";
  const std::string path = dir.File("tiles.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  const std::vector<std::uint16_t> tags = LayoutTags(StreamBytes(path, "VIEWDATA"));
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 4016), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 4017), 1);

  Drawing b(false);
  b.doc.m_strFileName = "copy.hv";
  ASSERT_EQ(b.container.OpenDocument(path), 1);
  EXPECT_EQ(b.doc.m_embedding.tileMode[0], kTileProportional);
  EXPECT_EQ(b.doc.m_embedding.tileMode[1], 1);
  EXPECT_EQ(b.container.Views().windows[0].showState, 1);
  EXPECT_EQ(b.view.viewName, "Front");
  EXPECT_EQ(b.view.caption, "copy.hv : Front");
  // Proportional tiling keeps the window's share of the client area.
  EXPECT_DOUBLE_EQ(b.view.layoutFraction[0], 0.25);
  EXPECT_DOUBLE_EQ(b.view.layoutFraction[1], 0.25);
  EXPECT_DOUBLE_EQ(b.view.layoutFraction[2], 0.5);
  EXPECT_DOUBLE_EQ(b.view.layoutFraction[3], 0.5);

  // Plain tiling leaves the show state alone.
  a.doc.m_embedding.tileMode[0] = kTileNormal;
  // A value other than the 0 with which the window of `c` starts, so the 0 found after the open
  // proves that the stored one was not applied.
  a.container.Views().windows[0].showState = 2;
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  Drawing c(false);
  ASSERT_EQ(c.container.OpenDocument(path), 1);
  EXPECT_EQ(c.doc.m_embedding.tileMode[0], kTileNormal);
  EXPECT_EQ(c.container.Views().windows[0].showState, 0);
}

TEST_F(ContainerTest, TruncatedLayoutFailsTheOpen) {
  Drawing a;
  const std::string path = dir.File("l.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  const Bytes layout = StreamBytes(path, "VIEWDATA");
  platform::CompoundFile source = platform::CompoundFile::Open(path);
  const std::string cut = dir.File("lcut.hv");
  platform::CompoundFile target = platform::CompoundFile::CreateTransacted(cut);
  platform::Storage root = target.Root();
  ASSERT_EQ(source.Root().CopyTo(root), platform::StorageError::kOk);
  platform::Stream s = root.CreateStream("VIEWDATA");
  // Only the layout is cut, in the same way as ReplaceContents does it for the drawing. "Contents"
  // stays whole, so the failure must come from VIEWDATA.
  s.Write(layout.data(), layout.size() / 2);
  s.Close();
  ASSERT_EQ(target.Commit(), platform::StorageError::kOk);

  Drawing b(false);
  EXPECT_EQ(b.container.OpenDocument(cut), 0);
  EXPECT_EQ(b.container.LastStatus(), ContainerStatus::kViewDataFailed);
  // A layout that cannot be read fails the open as a whole: the document ends up empty although
  // its drawing stream was complete.
  EXPECT_EQ(b.doc.GetEntityCount(), 0);
}

TEST_F(ContainerTest, ProjectionSaveWritesAFittedLayoutWithoutAnimation) {
  Drawing a;
  CHALVView extra(&a.doc);
  a.container.Views().windows.push_back(ViewWindow{&extra, {}, 0});
  a.container.AnimationTemplates().push_back({"T", Bytes{9}});
  a.view.currentView.viewXAngle = 0.4;
  options.switches.projection2D = true;
  const std::string path = dir.File("Plan View.hv");
  // Calls SaveCompoundFile directly instead of SaveDocument. The document's path is expected to
  // stay empty afterwards, so such a save does not tie the document to the new file.
  ASSERT_EQ(a.container.SaveCompoundFile(path, options), 1);
  EXPECT_EQ(a.doc.GetPathString(0), "");
  EXPECT_EQ(ElementNames(path).count("ANIMATION TEMPLATES"), 0u);

  const Bytes layout = StreamBytes(path, "VIEWDATA");
  const std::vector<std::uint16_t> tags = LayoutTags(layout);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 126), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 4017), 1);
  EXPECT_EQ(std::count(tags.begin(), tags.end(), 4016), 0);
  EXPECT_EQ(LayoutPayload(layout, 4017, 1), Bytes{1});
  // The two bytes are a 16-bit 1 with the low byte first.
  EXPECT_EQ(LayoutPayload(layout, 6034, 2), (Bytes{1, 0}));
  EXPECT_DOUBLE_EQ(AsDouble(LayoutPayload(layout, 1056, 8)), 0.0);
  EXPECT_GT(AsDouble(LayoutPayload(layout, 1055, 8)), 0.0);
  // Two bytes stand before the text, and "Plan View" has nine characters, which makes 11. The name
  // is the file name without its folder and extension.
  const Bytes name = LayoutPayload(layout, 5006, 11);
  EXPECT_EQ(std::string(name.begin() + 2, name.end()), "Plan View");
}

TEST_F(ContainerTest, AnimationTemplatesTravelWithTheFile) {
  Drawing a;
  AnimationKeys keys;
  keys.frames.emplace_back();
  keys.frames.back().frame = 12;
  ASSERT_TRUE(keys.frames.back().AllocateKeys(1));
  {
    platform::MemLockGuard<std::int32_t> k(keys.frames.back().keys.Handle());
    k[0] = 1;
  }
  ASSERT_EQ(a.container.StoreAnimationTemplate("Spin", keys), 1);
  // Names are matched without regard to case, so this replaces the first template instead of
  // adding a second.
  ASSERT_EQ(a.container.StoreAnimationTemplate("SPIN", keys), 1);  // the same element name
  EXPECT_EQ(a.container.AnimationTemplates().size(), 1u);
  for (std::string_view bad : {"", "a/b", "a\\b", "x:y", "no!", "a name far longer than thirty-one characters"})
    EXPECT_EQ(a.container.StoreAnimationTemplate(bad, keys), 0) << bad;

  const std::string path = dir.File("anim.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  Drawing b(false);
  ASSERT_EQ(b.container.OpenDocument(path), 1);
  AnimationKeys applied;
  // An unknown name is reported with 0, and the lookup below finds the template in yet another
  // spelling of its case.
  EXPECT_EQ(b.container.ApplyAnimationTemplate("Nothing", applied, {}), 0);
  ASSERT_EQ(b.container.ApplyAnimationTemplate("spin", applied, {}), 1);
  ASSERT_EQ(applied.frames.size(), 1u);
  EXPECT_EQ(applied.frames[0].frame, 12);
  // The single key stored above is 1, and applying the template leaves entity 1 marked as
  // selected.
  EXPECT_EQ(b.doc.GetEntityFlags(1), kMarkSelected);
}

TEST_F(ContainerTest, ClipboardCopyIsTheDrawingStreamAlone) {
  Drawing a;
  // On for the copy and off for the later save. Equal bytes therefore show that the switch does
  // not change the clipboard stream of this drawing.
  options.switches.projection2D = true;
  MemoryTagSink copy;
  ASSERT_TRUE(a.container.WriteClipboardDrawing(copy, options));
  // The bytes begin with the drawing header itself, with no compound file around them.
  EXPECT_TRUE(HasDrawingHeader(std::span<const std::uint8_t>(copy.bytes())));
  // Not projected: the stream equals a plain save's "Contents".
  options.switches.projection2D = false;
  const std::string path = dir.File("c.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  EXPECT_EQ(copy.bytes(), StreamBytes(path, "Contents"));
}

TEST_F(ContainerTest, IsDrawingFileKnowsOpenDocumentsAndDrawingFiles) {
  Drawing a;
  const std::string path = dir.File("d.hv");
  ASSERT_EQ(a.container.SaveDocument(path, options), 1);
  const std::string text = dir.Write("t.hv", "not a compound file");
  EXPECT_EQ(IsDrawingFile(path), 1);
  EXPECT_EQ(IsDrawingFile(text), 0);
  // The same file spelled differently, so a plain string comparison would miss it. The check above
  // gave 0 for this text file, so the 1 comes from the list of open documents and not from its
  // content.
  const std::vector<std::string> open = {dir.path() + "/./t.hv"};
  EXPECT_EQ(IsDrawingFile(text, open), 1);
  EXPECT_EQ(IsDrawingFile(dir.File("missing.hv")), 0);
}

}  // namespace
