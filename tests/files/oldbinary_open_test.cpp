// The program's ways into the old binary reader: File Open of a file that
// is no compound file, the symbol cache and the first stage of Merge.

#include <gtest/gtest.h>

#include <string>

#include "oldbinary_fixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

using namespace oldbinfixture;

namespace {

// Drawings are written to a temporary folder and opened by path through the document's own
// functions, not handed to the reader as bytes. OnOpenDocument adds entities to the document,
// while LoadSymbolFile fills a separate symbol record. Message boxes are recorded, so a test can
// check that a good file opens silently and that a bad or cut one is reported.
class OldBinaryOpen : public OldBinaryTest {
 protected:
  // Returns the path of the copy. The string is built from a range, so zero bytes in the drawing
  // are kept.
  std::string Copy(const std::string& fixture, const std::string& as) {
    const Bytes bytes = Fixture(fixture);
    return folder.Write(as, std::string(bytes.begin(), bytes.end()));
  }
  testsupport::TempDir folder;
  testsupport::RecordingMessageBox boxes;
};

TEST_F(OldBinaryOpen, FileOpenReadsAnOldDrawingWhole) {
  const std::string path = Copy("three_d_doubles.hw3", "house.hw3");
  ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
  EXPECT_EQ(doc.GetEntityCount(), 4);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(doc.GetPathName(), path);
  EXPECT_EQ(Entity(doc, 0).undoMark, -1) << "a file read in is no step of the history";
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(OldBinaryOpen, AFileOfNeitherFormatIsNotADrawing) {
  // Read as a little-endian word, the first two letters give 27760, far outside the kinds 1000 to
  // 1199 of an old drawing.
  const std::string path = folder.Write("notes.hw3", "plain text, no drawing");
  EXPECT_EQ(doc.OnOpenDocument(path.c_str()), 0);
  EXPECT_EQ(doc.GetEntityCount(), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("is not a drawing"), std::string::npos);
}

TEST_F(OldBinaryOpen, ACutFileOpensWhatWasReadMarkedModified) {
  Bytes bytes = Fixture("three_d_doubles.hw3");
  // An end mark takes only four bytes, so losing ten also damages what stands before it.
  bytes.resize(bytes.size() - 10);
  const std::string path = folder.Write("cut.hw3", std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
  EXPECT_GT(doc.GetEntityCount(), 0);
  EXPECT_TRUE(doc.IsModified()) << "a save must not pass a part for the whole";
  EXPECT_FALSE(boxes.boxes.empty()) << "the user is told";
}

TEST_F(OldBinaryOpen, TheSymbolCacheReadsOldSymbolFiles) {
  const std::string path = Copy("merge_handles.hw2", "bolt.hw2");
  SymbolRecord symbol;
  ASSERT_EQ(doc.LoadSymbolFile(symbol, path), 1);
  // Stops here on a null definition, before Bytes() is used.
  ASSERT_NE(symbol.definition, nullptr);
  EXPECT_TRUE(symbolblock::Validate(symbol.Bytes()));
  EXPECT_EQ(doc.GetEntityCount(), 0);
}

TEST_F(OldBinaryOpen, MergeReadsTheDragBoxOfAnOldDrawing) {
  const std::string path = Copy("merge_handles.hw2", "part.hw2");
  // Only the return value is checked; the extents tests check the handle point of the same
  // fixture.
  EXPECT_EQ(doc.LoadMergeExtents(path), 1);
}

}  // namespace
