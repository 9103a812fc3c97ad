// The document's paths into the text format: File Open of a file that is no
// compound file, Save As under a text ending, the symbol cache and the drag
// box of Merge.

#include <gtest/gtest.h>

#include <string>

#include "document/symbolcache.h"
#include "files/ascii_fixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

// Each test gets its own environment, message box record and directory. TextDrawing puts a known
// three-line drawing on disk, which the tests then open, cut, load as a symbol or merge.
class AsciiDocument : public ::testing::Test {
 protected:
  // A text drawing of three lines on disk.
  std::string TextDrawing(const std::string& name) {
    CHALVDoc source;
    source.ResetDocument();
    AddLine(source, 0, 0, 10, 0);
    AddLine(source, 0, 0, 0, 10);
    AddLine(source, 0, 0, 10, 10);
    // The save switches are taken from the application's current settings, not fixed here.
    return dir.Write(name, Write(source, NativeSaveSwitches::FromApp(HalvApp())));
  }
  // Looks for a part of the text, so the rest of a message may change without breaking a test.
  bool ShowedBoxNaming(const std::string& text) const {
    for (const auto& b : boxes.boxes)
      if (b.text.find(text) != std::string::npos) return true;
    return false;
  }

  NativeEnv env;
  testsupport::RecordingMessageBox boxes;
  testsupport::TempDir dir;
};

}  // namespace

TEST_F(AsciiDocument, OpenReadsATextDrawing) {
  // The ending is in capitals here and small in the other tests; both must lead to the text
  // reader.
  const std::string path = TextDrawing("plan.HV3");
  CHALVDoc doc;
  ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
  EXPECT_EQ(doc.GetEntityCount(), 3);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_TRUE(boxes.boxes.empty());
}

// Here the open itself fails with 0, unlike a damaged drawing, which still opens with what could
// be read.
TEST_F(AsciiDocument, FileInWhichNoReaderFindsADrawingIsNotOpened) {
  const std::string path = dir.Write("notes.hv3", "these are notes\nnot a drawing\n");
  CHALVDoc doc;
  EXPECT_EQ(doc.OnOpenDocument(path.c_str()), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  EXPECT_TRUE(ShowedBoxNaming("is not a drawing"));
}

TEST_F(AsciiDocument, DrawingCutShortOpensModified) {
  const std::string whole = testsupport::ReadFile(TextDrawing("whole.hv3"));
  // Taking eight bytes off the end damages the third line's record, so two of the three entities
  // remain. The open still returns 1, but the drawing counts as modified and a box tells the user.
  const std::string path = dir.Write("cut.hv3", whole.substr(0, whole.size() - 8));
  CHALVDoc doc;
  ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
  EXPECT_EQ(doc.GetEntityCount(), 2);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_TRUE(ShowedBoxNaming("could not be read completely"));
}

TEST_F(AsciiDocument, SaveUnderATextNameWritesTextAndReplacesTheFile) {
  CHALVDoc doc;
  doc.ResetDocument();
  AddLine(doc, 1, 2, 3, 4);
  // The file exists beforehand, so the save has to replace its contents and not add to them.
  const std::string path = dir.Write("out.hv3", "old contents");
  ASSERT_EQ(doc.OnSaveDocument(path.c_str()), 1);
  const std::string text = testsupport::ReadFile(path);
  EXPECT_EQ(text.find("old contents"), std::string::npos);
  // Each point has a line of its own ending in CR LF, with z written as 0.
  EXPECT_NE(text.find("\r\n1 2 0\r\n3 4 0\r\n"), std::string::npos);
}

TEST_F(AsciiDocument, SymbolCacheReadsTextDrawings) {
  const std::string path = TextDrawing("part.hv3");
  CHALVDoc doc;
  doc.ResetDocument();
  SymbolRecord symbol;
  ASSERT_EQ(doc.LoadSymbolFile(symbol, path), 1);
  std::size_t records = 0;
  ASSERT_TRUE(symbolblock::ForEachRecord(symbol.Bytes(), [&](const symbolblock::RecordView&) {
    ++records;
    // Returning true goes on to the next record. The walk's own result is asserted too, so a block
    // that cannot be walked to its end fails before the count is compared.
    return true;
  }));
  EXPECT_EQ(records, 3u);
}

TEST_F(AsciiDocument, MergeDragBoxOfATextDrawing) {
  const std::string path = TextDrawing("part.hv3");
  CHALVDoc doc;
  doc.ResetDocument();
  EXPECT_EQ(doc.LoadMergeExtents(path), 1);
  const std::string notes = dir.Write("notes.hv3", "no drawing\n");
  // The same document is used again: an earlier success must not make a file without a drawing
  // return 1.
  EXPECT_EQ(doc.LoadMergeExtents(notes), 0);
}
