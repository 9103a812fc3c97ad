// File Open of a damaged drawing: either its window shows the part that was
// read, marked modified, after one message naming the file, or one message
// says the file could not be opened and no window stays; never both.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "filecmdfixture.h"
#include "platform/storage/compoundfile.h"

namespace {

using filecmdtest::DrawingWindowsFixture;
class DamagedOpen : public DrawingWindowsFixture {};

constexpr int kLines = 400;
constexpr std::size_t kFlippedBytes = 16;
constexpr char kDamageText[] = "Only the part before the damage was loaded.";

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void WriteAll(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where in the file the middle of the drawing's stream lies.
std::size_t MiddleOfContents(const std::string& path, const std::string& file) {
  std::string contents;
  {
    platform::CompoundFile compound = platform::CompoundFile::Open(path);
    platform::Stream s = compound.Root().OpenStream("Contents");
    contents.resize(static_cast<std::size_t>(s.Size()));
    if (s.Read(contents.data(), contents.size()) != contents.size()) return std::string::npos;
  }
  constexpr std::size_t kProbe = 64;
  const std::string probe = contents.substr(contents.size() / 2, kProbe);
  return file.find(probe);
}

std::string Flipped(std::string bytes, std::size_t at) {
  for (std::size_t i = at; i < at + kFlippedBytes && i < bytes.size(); ++i)
    bytes[i] = static_cast<char>(~static_cast<unsigned char>(bytes[i]));
  return bytes;
}

TEST_F(DamagedOpen, TheDrawingOpensWithThePartReadOrNotAtAll) {
  const std::string good = SavedDrawing("good.hv", kLines);
  const std::string bytes = ReadAll(good);
  const std::size_t inContents = MiddleOfContents(good, bytes);
  ASSERT_NE(inContents, std::string::npos);
  struct Case {
    const char* what;
    std::size_t at;
  };
  const Case cases[] = {
      {"the middle of the drawing's stream", inContents},
      {"the middle of the file", bytes.size() / 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string damaged = scoped.settingsDir.path() + "/damaged.hv";
    WriteAll(damaged, Flipped(bytes, c.at));
    boxes.boxes.clear();
    AnswerDialogWith({damaged});
    Command(57601);
    Pump();
    const bool opened = docs().DocumentCount() == 1;
    EXPECT_EQ(Children(), opened ? 1u : 0u) << "a window exactly for an opened drawing";
    if (opened) {
      CHALVDoc* doc = docs().Document(0);
      EXPECT_EQ(frame().GetActiveChildDocument(), doc);
      if (!boxes.boxes.empty()) {
        EXPECT_TRUE(doc->IsModified()) << "the part read must not pass for the whole drawing";
        EXPECT_GT(doc->GetEntityCount(), 0);
        EXPECT_LT(doc->GetEntityCount(), kLines);
      }
    }
    ASSERT_LE(boxes.boxes.size(), 1u);
    if (!boxes.boxes.empty()) {
      const std::string& text = boxes.boxes[0].text;
      EXPECT_NE(text.find("damaged.hv"), std::string::npos) << text;
      EXPECT_EQ(text.find(kDamageText) != std::string::npos, opened) << text;
    } else {
      EXPECT_TRUE(opened) << "a drawing that did not open is reported";
    }
    if (c.at == inContents) {
      // Damage inside the drawing is found and said, and the window shows
      // what came before it.
      EXPECT_TRUE(opened);
      ASSERT_EQ(boxes.boxes.size(), 1u);
    }
    // Closed again without saving, for the next case.
    for (std::size_t i = docs().DocumentCount(); i-- > 0;) {
      docs().Document(i)->SetModifiedFlag(false);
      docs().CloseDocumentAsked(docs().Document(i));
    }
    Pump();
    ASSERT_EQ(Children(), 0u);
  }
}

}  // namespace
