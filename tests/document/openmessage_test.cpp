// File Open's message tells a damaged drawing from a file that is no drawing.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "docfixture.h"
#include "files/recognise.h"
#include "platform/storage/compoundfile.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFirstDirectorySectorField = 48;  // offset in the compound file header
// Both texts are fragments looked up with find, so the rest of the message, such as the path, may
// vary around them.
constexpr char kNotDrawingText[] = "is not a drawing that Halvorine can open";
constexpr char kDamagedText[] = "is a Halvorine drawing, but it is damaged";

Bytes FileBytes(const std::string& path) {
  const std::string s = testsupport::ReadFile(path);
  // Converting each char to uint8_t wraps modulo 256, so bytes from 0x80 up keep their bit pattern
  // even where char is signed.
  return Bytes(s.begin(), s.end());
}

void WriteBytes(const std::string& path, const Bytes& bytes) {
  // Binary mode keeps newline translation from altering the bytes on platforms that do it.
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A compound file whose root holds "Contents" with `contents`.
void WriteCompound(const std::string& path, const Bytes& contents, const char* streamName = "Contents") {
  platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path);
  platform::Stream s = file.Root().CreateStream(streamName);
  // A failed ASSERT returns from this helper only; the calling test records the failure and
  // carries on.
  ASSERT_EQ(s.Write(contents.data(), contents.size()), platform::StorageError::kOk);
  s.Close();
  ASSERT_EQ(file.Commit(), platform::StorageError::kOk);
}

class OpenMessageTest : public ::testing::Test {
 protected:
  // Members are constructed before this body runs, in declaration order, so the app exists before
  // the document and the folder before the save. Each test gets a freshly saved drawing and a copy
  // of its "Contents" stream.
  OpenMessageTest() {
    CHALVDoc doc;
    doc.ResetDocument();
    for (int i = 0; i < 200; ++i) doctest::AddLine(doc, i, 0, i + 1, 1);
    good = dir.File("good.hv");
    EXPECT_EQ(doc.OnSaveDocument(good.c_str()), 1);
    platform::CompoundFile file = platform::CompoundFile::Open(good);
    platform::Stream s = file.Root().OpenStream("Contents");
    contents.resize(static_cast<std::size_t>(s.Size()));
    s.Read(contents.data(), contents.size());
  }
  // The one message shown when opening `path` fails.
  std::string OpenMessage(const std::string& path) {
    // The recorder is shared by successive calls; without clearing, the second case would count
    // two boxes instead of one.
    boxes.boxes.clear();
    CHALVDoc other;
    EXPECT_EQ(other.OnOpenDocument(path.c_str()), 0) << path;
    EXPECT_EQ(boxes.boxes.size(), 1u) << path;
    // EXPECT_EQ does not stop on failure, so an empty list must be caught before indexing.
    return boxes.boxes.empty() ? std::string() : boxes.boxes[0].text;
  }

  testsupport::ScopedApp app;
  testsupport::RecordingMessageBox boxes;
  testsupport::TempDir dir;
  std::string good;
  Bytes contents;
};

TEST_F(OpenMessageTest, DamagedDrawingsAreToldApartFromOtherFiles) {
  ASSERT_GT(contents.size(), 1000u);
  // This is the whole compound file, whereas contents holds just the one stream. Cases cut or
  // alter either the container or the drawing data inside it.
  const Bytes image = FileBytes(good);
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    const char* expected;
    DrawingFileKind kind;
  };
  const Case cases[] = {
      {"plain text", [](const std::string& p) { WriteBytes(p, Bytes(600, 'x')); }, kNotDrawingText,
       DrawingFileKind::kNotDrawing},
      {"compound file of another program",
       [this](const std::string& p) { WriteCompound(p, contents, "WordDocument"); }, kNotDrawingText,
       DrawingFileKind::kNotDrawing},
      {"Contents of another format", [](const std::string& p) { WriteCompound(p, Bytes(100, 0x41)); },
       kNotDrawingText, DrawingFileKind::kNotDrawing},
      {"directory sector out of range",
       [&image](const std::string& p) {
         Bytes b = image;
         // The field is a four-byte little-endian sector number at offsets 48 to 51. Setting its
         // top byte to 0x7F gives at least 0x7F000000, far past the end of this small file.
         b[kFirstDirectorySectorField + 3] = 0x7F;
         WriteBytes(p, b);
       },
       kDamagedText, DrawingFileKind::kDamaged},
      {"file cut after two sectors", [&image](const std::string& p) { WriteBytes(p, Bytes(image.begin(), image.begin() + 1024)); },
       kDamagedText, DrawingFileKind::kDamaged},
      {"header cut short", [&image](const std::string& p) { WriteBytes(p, Bytes(image.begin(), image.begin() + 300)); },
       kDamagedText, DrawingFileKind::kDamaged},
      {"Contents cut inside the drawing header",
       [this](const std::string& p) { WriteCompound(p, Bytes(contents.begin(), contents.begin() + 3)); },
       kDamagedText, DrawingFileKind::kDamaged},
  };
  for (const Case& c : cases) {
    const std::string path = dir.File(std::string(c.what) + ".hv");
    c.make(path);
    // The recogniser is checked directly as well as through the message, so a failure shows which
    // of the two went wrong.
    EXPECT_EQ(RecogniseDrawingFile(path), c.kind) << c.what;
    const std::string text = OpenMessage(path);
    EXPECT_NE(text.find(c.expected), std::string::npos) << c.what << ": " << text;
    EXPECT_NE(text.find(path), std::string::npos) << c.what;
  }
  // The untouched drawing is the control: a recogniser that called every compound file damaged
  // would fail here.
  EXPECT_EQ(RecogniseDrawingFile(good), DrawingFileKind::kDrawing);
}

}  // namespace
