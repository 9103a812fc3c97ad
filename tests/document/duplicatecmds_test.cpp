// Selection Duplicate (10167, 10168) and the copy to a new location
// (10341): what each starts as, whether it builds the drag-box outline or
// cuts the pictures out of the views' back buffers, and that the
// document's switches are as before afterwards.

#include <gtest/gtest.h>

#include <vector>

#include "app/commandids.h"
#include "document/drawall.h"
#include "document/halvdoc_commandmap.h"
#include "document/transformcmds.h"
#include "platform/draw/bitmap.h"
#include "view/viewwin_fixture.h"

namespace {

// Runs RunSelectionTransformCommand for the duplicate and copy-drag ids on a shown view and
// compares the id that reaches the engine, the drag preview left behind and the feedback asked
// for. The engine is a recorder, so results are read from its lists, from the document's drag box
// and from the view's drag image. Both previews outlive a command, so the table test clears them
// before every run. The view has to be shown before the command, because the pictures are cut out
// of its back buffer.
constexpr std::uint16_t kCopyDrag = kCmdCopySelectionDrag;
constexpr int kWidth = 200;
constexpr int kHeight = 120;

// Start notes the id even when it refuses, so a refused start still leaves one entry in started;
// feedback is kept apart to show whether the command went on after Start.
class RecordingEngine final : public DocCommandEngine {
 public:
  int Start(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    started.push_back(id);
    startFlags = flags;
    return accept ? 1 : 0;
  }
  void Execute(CHALVDoc&, std::uint16_t, std::uint16_t) override {}
  void Feedback(CHALVDoc&, std::uint16_t id) override { feedback.push_back(id); }
  bool InputLocked() const override { return false; }
  void Beep() override {}

  bool accept = true;
  std::vector<std::uint16_t> started;
  std::vector<std::uint16_t> feedback;
  std::uint16_t startFlags = 0;
};

class DuplicateCommandsTest : public viewwin::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    app.frame.SetActiveChildView(&view);
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // Flags entity 0, so the line to be selected must come first in the store: either this call adds
  // it to an empty document, or the caller has added it already.
  void AddSelection(int handleCount) {
    AddLine(-20.0, 10.0, 30.0, 25.0, 0x020000FF);
    AddLine(-90.0, -40.0, 90.0, -40.0);
    doc.SetEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
    // Only the count varies between cases; three points are filled in regardless, so counts up to
    // 3 refer to defined coordinates.
    doc.Handles().count = handleCount;
    for (int k = 0; k < 3; ++k) doc.Handles().points[k] = PointRecord{-20.0 + 5.0 * k, 10.0, 0.0, 1.0, 0};
  }
  // The selected line's far end measured from its start, which is also the first handle point: 30
  // - (-20) = 50 and 25 - 10 = 15. Had the unselected line been included, x would reach 90 + 20 =
  // 110.
  bool OutlineBuilt() const {
    const DragBoxBlock& box = doc.m_dragPick.box;
    return box.maximum.x == 50.0 && box.maximum.y == 15.0;
  }
  bool PictureTaken() const { return view.dragImage.bitmap != nullptr; }
};

TEST_F(DuplicateCommandsTest, OutlineOrPicturesByAnimationHandlesAndFeedbackMode) {
  struct Case {
    const char* what;
    std::uint16_t command;
    bool animation;
    int handles;
    bool boundingBox;
    std::uint16_t started;
    bool outline;
    bool pictures;
  };
  // Animation mode wins over handle count and outline feedback and gives pictures. Outside it, two
  // handles or outline feedback turn the duplicate to the outline, while the copy drag then
  // prepares nothing. A duplicate with at least one handle is started under the by-handles id.
  const Case cases[] = {
      {"duplicate, no handle point: pictures", kCmdSelectionDuplicate, false, 0, false, kCmdSelectionDuplicate, false,
       true},
      {"duplicate, one handle: started by handles, pictures", kCmdSelectionDuplicate, false, 1, false,
       kCmdSelectionCopyByHandles, false, true},
      {"duplicate, two handles: outline", kCmdSelectionDuplicate, false, 2, false, kCmdSelectionCopyByHandles, true,
       false},
      {"duplicate, outline feedback", kCmdSelectionCopyByHandles, false, 1, true, kCmdSelectionCopyByHandles, true,
       false},
      {"duplicate in animation mode: pictures", kCmdSelectionDuplicate, true, 2, true, kCmdSelectionCopyByHandles,
       false, true},
      {"copy drag, one handle: pictures", kCmdCopySelectionDrag, false, 1, false, kCmdCopySelectionDrag, false, true},
      {"copy drag, two handles: nothing", kCmdCopySelectionDrag, false, 2, false, kCmdCopySelectionDrag, false, false},
      {"copy drag, outline feedback: nothing", kCmdCopySelectionDrag, false, 1, true, kCmdCopySelectionDrag, false,
       false},
      {"copy drag in animation mode: pictures", kCmdCopySelectionDrag, true, 3, true, kCmdCopySelectionDrag, false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bShowGrid = false;
    AddSelection(c.handles);
    Show(view, kWidth, kHeight);
    doc.m_dragPick.box = DragBoxBlock{};
    view.dragImage = ViewDragImage{};
    doc.m_bAnimationMode = c.animation;
    doc.m_nBackBufferDrawing = 0;
    doc.SetUseBoundingBox(c.boundingBox ? 1 : 0);
    RecordingEngine engine;
    // True does not mean that a command started: the test below gets true with an empty started
    // list.
    ASSERT_TRUE(RunSelectionTransformCommand(doc, c.command, engine));
    ASSERT_EQ(engine.started.size(), 1u);
    EXPECT_EQ(engine.started[0], c.started);
    EXPECT_EQ(engine.startFlags, kStartEndRunning);
    EXPECT_EQ(OutlineBuilt(), c.outline);
    EXPECT_EQ(PictureTaken(), c.pictures);
    EXPECT_EQ(doc.m_bAnimationMode, c.animation) << "the animation mode is not the copies' switch";
    EXPECT_EQ(doc.m_nBackBufferDrawing, 0) << "the back-buffer flag is put back";
    // Feedback for a duplicate goes out under the duplicate id even when the by-handles id was
    // started or passed in, so it cannot be compared with c.started.
    const std::uint16_t refreshed = c.command == kCopyDrag ? kCopyDrag : kCmdSelectionDuplicate;
    EXPECT_EQ(engine.feedback, std::vector<std::uint16_t>{refreshed});
  }
}

// Without a selection nothing starts; a refused start prepares nothing.
TEST_F(DuplicateCommandsTest, NoSelectionOrARefusedStartPreparesNothing) {
  for (const std::uint16_t id : {kCmdSelectionDuplicate, kCopyDrag}) {
    SCOPED_TRACE(id);
    doc.ResetDocument();
    AddLine(-20.0, 10.0, 30.0, 25.0);
    Show(view, kWidth, kHeight);
    view.dragImage = ViewDragImage{};
    RecordingEngine engine;
    ASSERT_TRUE(RunSelectionTransformCommand(doc, id, engine));
    EXPECT_TRUE(engine.started.empty());

    // Adds two more lines, but the selection falls on entity 0, the line added at the top of the
    // loop.
    AddSelection(1);
    engine.accept = false;
    ASSERT_TRUE(RunSelectionTransformCommand(doc, id, engine));
    // The same engine saw no start in the first run, so the single entry is the refused attempt.
    EXPECT_EQ(engine.started.size(), 1u);
    EXPECT_FALSE(PictureTaken());
    EXPECT_TRUE(engine.feedback.empty());
  }
}

}  // namespace
