// The Time Line window on a drawing: opening records a keyframe and a
// refresh does not; clicks choose frames, the buttons, Enter, Delete and
// the double click record and delete; a keyframe cell held for the timer
// drags a copy; the scroll bar moves the frames; nothing reacts to clicks
// while the animation plays.

#include "ui/dialogs/animation/timelinedialog.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/keyframes.h"
#include "platform/window/messages.h"
#include "platform/window/viewwidget.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"

namespace {

constexpr std::int32_t kThirtyFrames = 30;
constexpr std::int32_t kFortyFiveFrames = 45;
constexpr int kKeysY = 18;
constexpr int kLabelRowY = 30;
constexpr int kRecordX = 20;
constexpr int kDeleteX = 45;

int CellX(int cell) { return 60 + 10 * cell + 5; }

class TimeLineWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    doc.m_bAnimationMode = true;
    doc.m_animation.lastFrame = kThirtyFrames;
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    points[1].x = 10.0;
    ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, "", 0), 1);
    doc.OrEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
    CTimeLineDialog::Links links;
    links.postFrameCommand = [this](std::uint16_t id) { posted.push_back(id); };
    links.regenerateAll = [this](CHALVDoc&) { ++redraws; };
    dialog = std::make_unique<CTimeLineDialog>(scoped.app.m_messageLoop, &doc, std::move(links));
    dialog->ShowModeless(false);
  }
  void Send(platform::MsgId message, int x, int y) { dialog->WindowProc(message, 0, platform::MakeLParam(x, y)); }
  // A press released before the hold timer fires.
  void Click(int x, int y) {
    Send(platform::kWmLButtonDown, x, y);
    Send(platform::kWmLButtonUp, x, y);
  }
  void Command(int id) { dialog->WindowProc(platform::kWmCommand, platform::MakeCommandWParam(static_cast<std::uint16_t>(id), 0), 0); }
  std::vector<std::int32_t> Keyframes() const {
    std::vector<std::int32_t> frames;
    for (const Keyframe& k : doc.m_animationKeys.frames) frames.push_back(k.frame);
    return frames;
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  std::unique_ptr<CTimeLineDialog> dialog;
  std::vector<std::uint16_t> posted;
  int redraws = 0;
};

}  // namespace

TEST_F(TimeLineWindow, OpeningRecordsAKeyframeARefreshLaysOutAgainAndRecordsNone) {
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(doc.m_animation.keyframeCount, 1);
  EXPECT_EQ(dialog->ClientWidth(), 370);
  EXPECT_EQ(dialog->ClientHeight(), 54);
  EXPECT_FALSE(dialog->IsDlgItemShown(CTimeLineDialog::kScrollBar));
  EXPECT_EQ(dialog->DlgItemToolTip(CTimeLineDialog::kRecordButton), "Record a key frame");
  EXPECT_EQ(dialog->DlgItemToolTip(CTimeLineDialog::kDeleteButton), "Delete a key frame");

  doc.m_animation.lastFrame = kFortyFiveFrames;
  dialog->Refresh();
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0})) << "a refresh records nothing";
  EXPECT_TRUE(dialog->Layout().scrolling);
  EXPECT_TRUE(dialog->IsDlgItemShown(CTimeLineDialog::kScrollBar));
  EXPECT_EQ(dialog->ClientHeight(), 70);
  EXPECT_EQ(dialog->DlgItemRect(CTimeLineDialog::kScrollBar), (platform::Rect{60, 45, 460, 61}));
  // The scroll bar's line steps stop at 45 - 40.
  for (int i = 0; i < 7; ++i)
    dialog->WindowProc(platform::kWmHScroll, platform::kSbLineDown, CTimeLineDialog::kScrollBar);
  EXPECT_EQ(dialog->Layout().firstFrame, 5);
  EXPECT_EQ(dialog->GetScrollPos(CTimeLineDialog::kScrollBar), 5);
  Click(CellX(0), kKeysY);
  EXPECT_EQ(doc.m_animation.frame, 5) << "the first cell shows frame 5";

  doc.m_animation.lastFrame = kThirtyFrames;
  dialog->Refresh();
  EXPECT_FALSE(dialog->Layout().scrolling) << "the frames fit again";
  EXPECT_FALSE(dialog->IsDlgItemShown(CTimeLineDialog::kScrollBar));
  EXPECT_EQ(dialog->Layout().firstFrame, 0);
  EXPECT_EQ(dialog->ClientHeight(), 54);
}

TEST_F(TimeLineWindow, ClicksChooseFramesAndTheButtonsEnterAndDeleteRecordAndDelete) {
  Click(CellX(15), kKeysY);
  EXPECT_EQ(doc.m_animation.frame, 15);
  EXPECT_EQ(doc.m_nAnimationFrameCur, 15);
  EXPECT_EQ(dialog->SelectedFrame(), 15);
  EXPECT_EQ(redraws, 1);
  // The scale row chooses too.
  Click(CellX(12), 35);
  EXPECT_EQ(doc.m_animation.frame, 12);
  Click(CellX(15), 35);

  Click(kRecordX, kLabelRowY);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));
  Click(kDeleteX, kLabelRowY);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0}));
  Command(CTimeLineDialog::kRecordButton);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));
  Command(CTimeLineDialog::kDeleteButton);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0}));

  // Enter: records when the selected frame has none, else deletes.
  Command(platform::kIdOkButton);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));
  Command(platform::kIdOkButton);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0}));
  EXPECT_TRUE(dialog->IsVisible()) << "Enter does not close it";

  // Delete deletes only the selected frame's keyframe, and takes the key.
  Command(platform::kIdOkButton);
  EXPECT_EQ(dialog->WindowProc(platform::kWmKeyDown, platform::kVkDelete, 0), 1);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(dialog->WindowProc(platform::kWmKeyDown, platform::kVkDelete, 0), 1);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(dialog->WindowProc(platform::kWmKeyDown, 'A', 0), 0) << "other keys go on";

  // A double click records at its frame (its first click chose it), then
  // deletes there.
  for (const std::vector<std::int32_t>& after : {std::vector<std::int32_t>{0, 20}, std::vector<std::int32_t>{0}}) {
    Click(CellX(20), kKeysY);
    Send(platform::kWmLButtonDblClk, CellX(20), kKeysY);
    Send(platform::kWmLButtonUp, CellX(20), kKeysY);
    EXPECT_EQ(Keyframes(), after);
  }

  Command(CTimeLineDialog::kHelpButton);
  EXPECT_EQ(posted, (std::vector<std::uint16_t>{CTimeLineDialog::kHelpCommand}));
  // Outside every region a click does nothing.
  Click(200, 5);
  EXPECT_EQ(doc.m_animation.frame, 20);
}

TEST_F(TimeLineWindow, AKeyframeHeldForTheTimerDragsACopyToAFreeCell) {
  Click(CellX(15), kKeysY);
  Command(CTimeLineDialog::kRecordButton);
  ASSERT_EQ(Keyframes(), (std::vector<std::int32_t>{0, 15}));

  // Released before the timer: a plain choice of the frame.
  Click(CellX(0), kKeysY);
  EXPECT_FALSE(dialog->Dragging());
  EXPECT_EQ(doc.m_animation.frame, 0);

  struct Case {
    const char* name;
    int from, to;
    std::vector<std::int32_t> after;
  };
  const Case cases[] = {
      {"onto a free cell", 0, 10, {0, 10, 15}},
      {"onto a keyframe: nothing", 15, 10, {0, 10, 15}},
      {"held on an empty cell: no drag", 5, 25, {0, 10, 15}},
      {"before the first keyframe", 10, 3, {0, 3, 10, 15}},
  };
  for (const Case& c : cases) {
    Send(platform::kWmLButtonDown, CellX(c.from), kKeysY);
    dialog->WindowProc(platform::kWmTimer, CTimeLineDialog::kHoldTimer, 0);
    // The pointer wanders off the row: the drag stays on it.
    Send(platform::kWmMouseMove, CellX(c.to), kKeysY + 40);
    Send(platform::kWmLButtonUp, CellX(c.to), kKeysY + 40);
    EXPECT_FALSE(dialog->Dragging()) << c.name;
    EXPECT_EQ(Keyframes(), c.after) << c.name;
  }
  // The copy holds the source's keys.
  const KeyframeArray& frames = doc.m_animationKeys.frames;
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_EQ(frames[1].keyCount, frames[2].keyCount);
}

TEST_F(TimeLineWindow, ClicksAreIgnoredWhileTheAnimationPlays) {
  doc.m_animation.playing = true;
  Click(CellX(15), kKeysY);
  Click(kRecordX, kLabelRowY);
  EXPECT_EQ(doc.m_animation.frame, 0);
  EXPECT_EQ(Keyframes(), (std::vector<std::int32_t>{0}));
  EXPECT_EQ(redraws, 0);
}

// Pulled wider, the proposed size snaps to whole cells with the rows' fixed
// height (and the scroll bar below while not every frame fits); the new
// size stretches the keys row, the scroll bar follows it and reaches the
// last frame, and a click in a cell beyond the old width chooses its frame.
TEST_F(TimeLineWindow, APulledSizeSnapsToCellsAndTheRowsFollowIt) {
  constexpr std::int32_t kHundredFrames = 100;
  doc.m_animation.lastFrame = kHundredFrames;
  dialog->Refresh();
  ASSERT_TRUE(dialog->Layout().scrolling);
  const platform::Rect at = dialog->WindowRect();
  platform::Rect proposed{at.left, at.top, at.left + 703, at.top + 95};
  EXPECT_NE(dialog->WindowProc(platform::kWmSizing, 0, reinterpret_cast<platform::LParam>(&proposed)), 0);
  // 703 less the bar's 16, snapped to 20 + 10 n; the rows' 54 and the bar.
  EXPECT_EQ(proposed.Width(), 680);
  EXPECT_EQ(proposed.Height(), 70);
  dialog->WindowProc(platform::kWmSize, 0, platform::MakeLParam(proposed.Width(), proposed.Height()));
  EXPECT_EQ(dialog->Layout().keys.right, 670);
  EXPECT_EQ(dialog->Layout().KeysCells(), 61);
  EXPECT_EQ(dialog->DlgItemRect(CTimeLineDialog::kScrollBar), (platform::Rect{60, 45, 670, 61}));
  EXPECT_TRUE(dialog->IsDlgItemShown(CTimeLineDialog::kScrollBar));
  for (int i = 0; i < 60; ++i)
    dialog->WindowProc(platform::kWmHScroll, platform::kSbLineDown, CTimeLineDialog::kScrollBar);
  EXPECT_EQ(dialog->Layout().firstFrame, kHundredFrames - 61);
  dialog->WindowProc(platform::kWmHScroll, platform::kSbLeftEnd, CTimeLineDialog::kScrollBar);
  Click(CellX(55), kKeysY);
  EXPECT_EQ(doc.m_animation.frame, 55);

  // Wider than every frame needs: the full width, no scroll bar.
  platform::Rect wide{at.left, at.top, at.left + 2000, at.top + 70};
  dialog->WindowProc(platform::kWmSizing, 0, reinterpret_cast<platform::LParam>(&wide));
  EXPECT_EQ(wide.Width(), 10 * kHundredFrames + 70);
  EXPECT_EQ(wide.Height(), 54);
  EXPECT_FALSE(dialog->Layout().scrolling);
}
