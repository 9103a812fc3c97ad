// The start of Circular Array and Array: only with a selection, with the
// start switch set, and the drag box holding the selection's bounds and
// first handle point as they are.

#include <gtest/gtest.h>

#include <vector>

#include "app/commandids.h"
#include "document/dispatchfixture.h"
#include "document/drawall.h"
#include "document/halvdoc_commandmap.h"
#include "document/transformcmds.h"

namespace dispatchtest {
namespace {

// Stands in for the command engine and keeps what the command hands it: the ids passed to Start
// and Feedback in order, and the flags of the last Start. Start answers by accept, so a test can
// play a refusal. Execute leaves no trace.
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

using ArrayCommandsTest = DispatchFixture;

TEST_F(ArrayCommandsTest, StartWithTheBoundsAndHandleAsTheyAre) {
  for (const std::uint16_t id : {kCmdCircularArray, kCmdArray}) {
    SCOPED_TRACE(id);
    doc.ResetDocument();
    const std::int32_t e = AddLine(20, 10, 50, 40);
    // This line stays unselected: bounds taken over the whole drawing would give a minimum of
    // (-90, -40) instead of (20, 10).
    AddLine(-90, -40, 90, -40);
    Select({e});
    // Inside the bounds but neither a corner nor the centre (35, 25), so a handle worked out from
    // the bounds would not match.
    const PointRecord handle = Pt(25, 12);
    doc.SetHandlePoints(&handle, 1);
    doc.m_nCommandDialogShown = 0;
    RecordingEngine engine;
    ASSERT_TRUE(RunSelectionTransformCommand(doc, id, engine));
    EXPECT_EQ(engine.started, std::vector<std::uint16_t>{id});
    EXPECT_EQ(engine.startFlags, kStartEndRunning);
    EXPECT_EQ(doc.m_nCommandDialogShown, 1);
    const DragBoxBlock& box = doc.m_dragPick.box;
    ExpectNear(box.minimum, Pt(20, 10));
    ExpectNear(box.maximum, Pt(50, 40));
    ExpectNear(box.handles[0], handle);
    EXPECT_EQ(engine.feedback, std::vector<std::uint16_t>{id});
  }
}

TEST_F(ArrayCommandsTest, NoSelectionOrARefusedStartPreparesNothing) {
  for (const bool selected : {false, true}) {
    SCOPED_TRACE(selected);
    doc.ResetDocument();
    const std::int32_t e = AddLine(20, 10, 50, 40);
    if (selected) Select({e});
    // Zeroed so that a prepared box shows: the selected line would bring maximum.x to 50.
    doc.m_dragPick.box = DragBoxBlock{};
    RecordingEngine engine;
    engine.accept = false;
    // The id counts as handled in both rounds, although without a selection Start is not even
    // asked.
    ASSERT_TRUE(RunSelectionTransformCommand(doc, kCmdArray, engine));
    EXPECT_EQ(engine.started.size(), selected ? 1u : 0u);
    EXPECT_TRUE(engine.feedback.empty());
    EXPECT_EQ(doc.m_dragPick.box.maximum.x, 0.0);
  }
}

}  // namespace
}  // namespace dispatchtest
