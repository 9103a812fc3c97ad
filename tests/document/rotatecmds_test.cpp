// Selection Rotate (10171) and Slant (10607) as the document starts them:
// nothing without a selection, the rotation angle reset for a drag, the
// drag state the rotate preview starts from, the pictures of the
// selection, and Slant's selection bounds from the stored extents.

#include "document/rotatecmds.h"

#include <gtest/gtest.h>

#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc_commandmap.h"
#include "view/viewwin_fixture.h"

namespace {

constexpr std::uint16_t kCmdSlant = 10607;
constexpr int kWidth = 200;
constexpr int kHeight = 120;
constexpr float kTypedAngle = 45.0f;

class FakeEngine final : public DocCommandEngine {
 public:
  int Start(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    started.push_back(id);
    startFlags = flags;
    return accept ? 1 : 0;
  }
  void Execute(CHALVDoc&, std::uint16_t, std::uint16_t) override {}
  void Feedback(CHALVDoc&, std::uint16_t) override {}
  bool InputLocked() const override { return false; }
  void Beep() override {}

  bool accept = true;
  std::vector<std::uint16_t> started;
  std::uint16_t startFlags = 0;
};

class RotateCommandsTest : public viewwin::ViewFixture {
 protected:
  void SetUp() override {
    ViewFixture::SetUp();
    app.frame.SetActiveChildView(&view);
    doc.m_n2DDrawing = 1;
    doc.m_bShowGrid = false;
  }
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // A selected line from (-20, 10) to (30, 25), an unselected one and a
  // selected one from (5, -30, 0) to (8, 12).
  void AddSelection() {
    AddLine(-20.0, 10.0, 30.0, 25.0, 0x020000FF);
    AddLine(-90.0, -40.0, 90.0, -40.0);
    AddLine(5.0, -30.0, 8.0, 12.0);
    doc.SetEntityFlags(0, kMarkSelected);
    doc.SetEntityFlags(2, kMarkSelected);
    doc.RebuildSelectionList();
    doc.Handles().count = 1;
    doc.Handles().points[0] = PointRecord{-20.0, 10.0, 0.0, 1.0, 0};
  }
};

// The angle is reset before the start (a refused start keeps that), the
// drag state only once the command runs; the pictures are taken then.
TEST_F(RotateCommandsTest, RotateStartsTheDragFromNoTurn) {
  struct Case {
    const char* what;
    bool dragMode;
    bool animation;
    bool accept;
    float angle;
    std::int32_t kind;
    bool pictures;
  };
  const Case cases[] = {
      {"typed angle kept without drag mode", false, false, true, kTypedAngle, 0, true},
      {"drag mode starts at 0", true, false, true, 0.0f, 0, true},
      {"animation starts at 0", false, true, true, 0.0f, 0, true},
      {"refused: angle reset, drag start pending", true, false, false, 0.0f, -1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_bShowGrid = false;
    AddSelection();
    Show(view, kWidth, kHeight);
    view.dragImage = ViewDragImage{};
    app.app.m_inputSettings.rotateDragMode = c.dragMode;
    app.app.m_inputSettings.rotationAxis = 2;
    app.app.m_cmdOptions.rotateAngle = kTypedAngle;
    doc.m_bAnimationMode = c.animation;
    doc.m_input.rotationReferenceKind = 1;
    doc.m_input.rotationReference = PointRecord{3.0, 4.0, 0.0, 1.0, 0};
    double moved[16] = {0};
    doc.SetAnimationMatrix(moved);
    FakeEngine engine;
    engine.accept = c.accept;
    ASSERT_TRUE(RunRotateCommand(doc, kCmdSelectionRotate, engine));
    EXPECT_EQ(engine.started, std::vector<std::uint16_t>{kCmdSelectionRotate});
    EXPECT_EQ(engine.startFlags, kStartEndRunning);
    EXPECT_EQ(app.app.m_cmdOptions.rotateAngle, c.angle);
    EXPECT_EQ(doc.m_input.rotationReferenceKind, c.kind);
    EXPECT_EQ(view.dragImage.bitmap != nullptr, c.pictures);
    EXPECT_EQ(app.app.m_inputSettings.rotationAxis, 2) << "the axis choice is put back";
    EXPECT_EQ(doc.m_bAnimationMode, c.animation);
    if (c.accept) {
      EXPECT_EQ(doc.m_animationMatrix[0], 1.0) << "the drag starts from the identity";
      // (In drag mode the first band's preview has taken the cursor since.)
      if (!c.dragMode) {
        EXPECT_EQ(doc.m_rotationDrag.current.x, 3.0) << "the current drag point is the start";
      }
    }
    doc.m_bAnimationMode = false;
  }
}

TEST_F(RotateCommandsTest, NothingStartsWithoutASelection) {
  AddLine(0.0, 0.0, 10.0, 0.0);
  for (std::uint16_t id : {kCmdSelectionRotate, kCmdSlant}) {
    FakeEngine engine;
    app.app.m_cmdOptions.rotateAngle = kTypedAngle;
    app.app.m_inputSettings.rotateDragMode = true;
    ASSERT_TRUE(RunRotateCommand(doc, id, engine));
    EXPECT_TRUE(engine.started.empty()) << id;
    EXPECT_EQ(app.app.m_cmdOptions.rotateAngle, kTypedAngle) << id;
  }
  FakeEngine engine;
  EXPECT_FALSE(RunRotateCommand(doc, 10169, engine));
}

// The bounds are the stored extents of the selected entities only: the
// box the slant preview shears.
TEST_F(RotateCommandsTest, SlantBoundsAreTheSelectedExtents) {
  AddSelection();
  FakeEngine engine;
  ASSERT_TRUE(RunRotateCommand(doc, kCmdSlant, engine));
  EXPECT_EQ(engine.started, std::vector<std::uint16_t>{kCmdSlant});
  const CHALVDoc::SelectionHandles& h = doc.Handles();
  EXPECT_DOUBLE_EQ(h.minCorner.x, -20.0);
  EXPECT_DOUBLE_EQ(h.minCorner.y, -30.0);
  EXPECT_DOUBLE_EQ(h.maxCorner.x, 30.0);
  EXPECT_DOUBLE_EQ(h.maxCorner.y, 25.0);
  EXPECT_DOUBLE_EQ(h.maxCorner.z, 0.0);

  // One selected entity: its own extents points.
  doc.SetEntityFlags(2, 0);
  doc.RebuildSelectionList();
  ASSERT_TRUE(RunRotateCommand(doc, kCmdSlant, engine));
  PointRecord lo{}, hi{};
  ASSERT_EQ(doc.GetEntityExtents(0, lo, hi), 1);
  EXPECT_DOUBLE_EQ(h.minCorner.y, lo.y);
  EXPECT_DOUBLE_EQ(h.maxCorner.x, hi.x);
}

}  // namespace
