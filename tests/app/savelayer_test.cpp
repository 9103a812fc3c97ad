// Save Layer from the menu of a drawing window: the dialog it shows and the
// file it writes.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "document/doctypes.h"
#include "filecmdfixture.h"

namespace {

using filecmdtest::DrawingWindowsFixture;
class SaveLayerCommand : public DrawingWindowsFixture {};

constexpr std::uint16_t kCmdFileOpen = 57601;
constexpr std::uint16_t kCmdSaveLayer = 10330;

TEST_F(SaveLayerCommand, AsksUnderItsOwnCaptionOrSaysThatNothingWouldBeWritten) {
  const std::string drawing = SavedDrawing("lines.hv", 3);
  AnswerDialogWith({drawing});
  Command(kCmdFileOpen);
  Pump();
  ASSERT_EQ(docs().DocumentCount(), 1u);
  CHALVDoc* doc = docs().Document(0);
  ASSERT_GT(doc->GetEntityCount(), 0);
  // The count checked above makes index 0 valid.
  const int layer = doc->GetEntityLayer(0);  // where the lines lie
  struct Case {
    const char* what;
    bool marked;
    bool written;
  };
  // The order matters. The second case takes no mark off itself, so it also needs the first save
  // to have left no layer marked.
  const Case cases[] = {{"the lines' layer marked", true, true}, {"no layer marked", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Requests and message boxes pile up in the fixture, and the counts below are meant for one
    // case.
    requests.clear();
    boxes.boxes.clear();
    // Each case has its own target, so the file written by the first cannot make the second look
    // written.
    const std::string target = scoped.settingsDir.path() + "/layer-" + (c.marked ? "a" : "b") + ".hv";
    // An answer is ready even where no dialog is expected, so a dialog shown by mistake is
    // recorded and the check on requests fails.
    AnswerDialogWith({target});
    // The mark is added to the status the layer already has, which keeps its other bits.
    if (c.marked) doc->SetLayerStatus(layer, doc->GetLayerStatus(layer) | kLayerSaveMark);
    Command(kCmdSaveLayer);
    Pump();
    EXPECT_EQ(std::filesystem::exists(target), c.written);
    if (c.written) {
      ASSERT_EQ(requests.size(), 1u);
      EXPECT_EQ(requests[0].title, "Save Copy As");
      EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes.front().text;
    } else {
      EXPECT_TRUE(requests.empty()) << "no name is asked for nothing";
      ASSERT_EQ(boxes.boxes.size(), 1u);
      EXPECT_NE(boxes.boxes[0].text.find("Nothing was saved"), std::string::npos) << boxes.boxes[0].text;
    }
  }
}

}  // namespace
