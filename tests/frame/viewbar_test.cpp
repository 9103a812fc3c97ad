// The view bar's buttons and embedded controls.
#include <gtest/gtest.h>

#include <vector>

#include "document/halvdoc.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"
#include "support/widgetapp.h"

namespace {

// Presses, ticks and paints a real view bar and reads the outcome from three places: the
// WM_COMMAND messages left in the application's queue, the rectangles of buttons and controls, and
// the repeat interval. The bar is built on the frame inside scoped, so scoped has to stay declared
// before bar; members are destroyed in reverse, and the bar goes while its frame still exists.
class ViewBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    bar = std::make_unique<CHVViewBar>(scoped.frame, 23, 21);
    bar->CreateControls();
  }
  std::vector<std::uint16_t> Posted() {
    std::vector<std::uint16_t> out;
    platform::Message m;
    // The same id as lower and upper bound takes out commands alone and leaves other messages
    // queued. The loop empties the queue of commands, so each call reports just what was posted
    // since the last one.
    while (scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove, platform::kWmCommand, platform::kWmCommand))
      out.push_back(platform::CommandIdOf(m.wParam));
    return out;
  }
  platform::Rect ButtonOf(std::uint16_t command) {
    const int index = IndexOf(command);
    // A command without a button gives a default rectangle instead of asking the bar for button
    // -1.
    return index < 0 ? platform::Rect{} : bar->Button(index).rect;
  }
  // One tick of timer 98 as the message layer delivers it.
  void Tick() { scoped.app.m_messageLoop.SendMessage(bar->Handle(), platform::kWmTimer, kTimerViewRepeat, 0); }
  // The frame's active drawing for a scope.
  class ActiveDocument {
   public:
    // The frame is handed a bare pointer, so an ActiveDocument has to be declared after its
    // document: it is then destroyed first and takes the pointer back in time. After an early
    // Clear the destructor just sets null once more.
    ActiveDocument(CMainFrame& frame, CHALVDoc* doc) : frame_(frame) { frame_.SetActiveChildDocument(doc); }
    ~ActiveDocument() { Clear(); }
    void Clear() { frame_.SetActiveChildDocument(nullptr); }

   private:
    CMainFrame& frame_;
  };
  int IndexOf(std::uint16_t command) {
    for (int i = 0; i < bar->ButtonCount(); ++i)
      if (bar->Button(i).command == command) return i;
    return -1;
  }
  testsupport::ScopedApp scoped;
  std::unique_ptr<CHVViewBar> bar;
};

TEST_F(ViewBarTest, APressPostsItsButtonsCommandOnce) {
  for (std::uint16_t command : CHVViewBar::kPressCommands) {
    const int index = IndexOf(command);
    ASSERT_GE(index, 0) << command;
    const platform::Rect r = bar->Button(index).rect;
    // One pixel in from the corner is inside the button whatever its size.
    EXPECT_TRUE(bar->OnLButtonDown(r.left + 1, r.top + 1)) << command;
    EXPECT_EQ(Posted(), std::vector<std::uint16_t>{command});
  }
  // The list's slot and the space beyond the buttons post nothing.
  EXPECT_FALSE(bar->OnLButtonDown(bar->Button(1).rect.left + 1, bar->Button(1).rect.top + 1));
  EXPECT_FALSE(bar->OnLButtonDown(5000, 5));
  EXPECT_TRUE(Posted().empty());
}

TEST_F(ViewBarTest, ControlsSitInTheirSlots) {
  EXPECT_EQ(bar->Layout(), 1);
  ASSERT_NE(bar->ProjectionList(), nullptr);
  EXPECT_EQ(bar->ProjectionList()->Geometry().left, bar->Button(CHVViewBar::kListSlot).rect.left + 4);
  for (std::size_t i = 0; i < CHVViewBar::kFieldIds.size(); ++i) {
    const CHVEdit* field = bar->Field(CHVViewBar::kFieldIds[i]);
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->Geometry().left, bar->Button(CHVViewBar::kFieldSlots[i]).rect.left + 4);
    // A field is two buttons wide, 46 for the width of 23 given to the constructor.
    EXPECT_EQ(field->Geometry().Width(), 2 * 23);
  }
  EXPECT_EQ(bar->Field(1234), nullptr);
  EXPECT_EQ(bar->OnEditDone(CHVViewBar::kHorizontalAngleId), 0) << "no active view: nothing";
}

// Lying down the bar is one row; standing at a side it wraps into rows of
// four: the list alone on the first, each field beside its two buttons. In
// both no control covers a button.
TEST_F(ViewBarTest, BothLayoutsKeepTheControlsOffTheButtons) {
  constexpr int kButtonWidth = 23;
  const auto expectControlsClear = [&](const char* layout) {
    std::vector<platform::Rect> controls = {bar->ProjectionList()->Geometry()};
    for (int id : CHVViewBar::kFieldIds) controls.push_back(bar->Field(id)->Geometry());
    for (int i = 0; i < bar->ButtonCount(); ++i) {
      // A slot with command 0 has no button to press; the controls stand over such slots, so they
      // are left out.
      if (bar->Button(i).command == 0) continue;
      const platform::Rect b = bar->Button(i).rect;
      // Rectangles overlap when they cross on both axes. The strict comparisons let a control
      // share an edge with a button, as neighbours in a row do.
      for (const platform::Rect& c : controls)
        EXPECT_FALSE(c.left < b.right && b.left < c.right && c.top < b.bottom && b.top < c.bottom)
            << layout << ": a control covers button " << i;
    }
  };
  ASSERT_NE(bar->ProjectionList(), nullptr);
  expectControlsClear("horizontal");
  const int rowTop = bar->Button(0).rect.top;
  for (int i = 0; i < bar->ButtonCount(); ++i) EXPECT_EQ(bar->Button(i).rect.top, rowTop) << "one row: " << i;

  bar->LayoutVertical();
  EXPECT_EQ(bar->Layout(), 2);
  expectControlsClear("vertical");
  const int buttonHeight = bar->Button(6).rect.Height();
  for (std::size_t i = 0; i < CHVViewBar::kFieldSlots.size(); ++i) {
    const int slot = CHVViewBar::kFieldSlots[i];
    // Row 0 belongs to the list, so field 0 is expected one button height below it, field 1 two,
    // and so on.
    const int top = bar->Button(0).rect.top + static_cast<int>(i + 1) * buttonHeight;
    EXPECT_EQ(bar->Field(CHVViewBar::kFieldIds[i])->Geometry().top, top) << "field " << i << " on row " << i + 1;
    // The field covers the width of two slots, which puts its buttons at slot + 2 and slot + 3 and
    // fills the row of four.
    EXPECT_EQ(bar->Button(slot + 2).rect.top, top) << "its first button beside it";
    EXPECT_EQ(bar->Button(slot + 3).rect.top, top) << "its second button beside it";
    EXPECT_GT(bar->Button(slot + 2).rect.left, bar->Field(CHVViewBar::kFieldIds[i])->Geometry().left);
  }
  EXPECT_EQ(bar->ProjectionList()->Geometry().Width(), 4 * kButtonWidth);
  EXPECT_LT(bar->ProjectionList()->Geometry().top, bar->Field(CHVViewBar::kHorizontalAngleId)->Geometry().top);
  // Narrow enough for a side: the list's row and a little.
  EXPECT_LT(bar->Button(bar->ButtonCount() - 1).rect.right, 5 * kButtonWidth);

  // Going back has to undo the wrapping: the last button returns to the row top noted before the
  // vertical layout.
  bar->LayoutHorizontal();
  expectControlsClear("horizontal again");
  EXPECT_EQ(bar->Button(bar->ButtonCount() - 1).rect.top, rowTop);
}

TEST_F(ViewBarTest, AHeldButtonRepeatsAfterHalfASecondThenFiveTimesASecond) {
  CHALVDoc doc;
  ActiveDocument active(scoped.frame, &doc);
  const std::uint16_t left = 10044;
  const platform::Rect r = ButtonOf(left);
  ASSERT_TRUE(bar->OnLButtonDown(r.left + 2, r.top + 2));
  EXPECT_EQ(Posted(), std::vector<std::uint16_t>{left}) << "one at once";
  EXPECT_EQ(bar->RepeatInterval(), kViewRepeatFirstMs);
  // The first tick switches from the long first interval to the short one; the later ticks must
  // keep it and still post one command each.
  for (int tick = 0; tick < 3; ++tick) {
    Tick();
    EXPECT_EQ(Posted(), std::vector<std::uint16_t>{left}) << tick;
    EXPECT_EQ(bar->RepeatInterval(), kViewRepeatNextMs) << tick;
  }
  EXPECT_EQ(scoped.frame.m_nPendingStop, 1) << "a redraw under way stops for the next step";
  bar->OnLButtonUp();
  EXPECT_FALSE(bar->IsRepeating());
  EXPECT_EQ(bar->RepeatInterval(), 0u);
  Tick();  // a tick already queued at the release
  EXPECT_TRUE(Posted().empty());

  // The pointer left the buttons: the next tick ends the repeat.
  ASSERT_TRUE(bar->OnLButtonDown(r.left + 2, r.top + 2));
  // Drops the command posted by the press itself, so the check below sees only what the tick
  // posts.
  Posted();
  // Far below the button. The move itself need not end the repeat; the tick after it does.
  bar->OnMouseMove(r.left + 2, r.top + 500);
  Tick();
  EXPECT_TRUE(Posted().empty());
  EXPECT_FALSE(bar->IsRepeating());
  EXPECT_EQ(bar->RepeatInterval(), 0u);

  // Without a drawing a tick ends it too.
  ASSERT_TRUE(bar->OnLButtonDown(r.left + 2, r.top + 2));
  Posted();
  active.Clear();
  Tick();
  EXPECT_TRUE(Posted().empty());
  EXPECT_EQ(bar->RepeatInterval(), 0u);
}

TEST_F(ViewBarTest, SetViewButtonsPostOnceAndStartNoRepeat) {
  for (std::uint16_t command : {std::uint16_t{10086}, std::uint16_t{10301}}) {
    const platform::Rect r = ButtonOf(command);
    ASSERT_TRUE(bar->OnLButtonDown(r.left + 2, r.top + 2));
    EXPECT_EQ(Posted(), std::vector<std::uint16_t>{command});
    // An interval of 0 means no repeat is pending.
    EXPECT_EQ(bar->RepeatInterval(), 0u) << command;
  }
}

// Paints work in pairs: the first asks for another (count 1), the second is the one asked for and
// asks for nothing, the third starts a new pair (count 2). If the second asked as well, the bar
// would never stop painting.
TEST_F(ViewBarTest, EveryPaintIsFollowedByExactlyOneMore) {
  bar->OnPainted();
  EXPECT_EQ(bar->PaintAgainCount(), 1);
  bar->OnPainted();  // the paint it asked for
  EXPECT_EQ(bar->PaintAgainCount(), 1);
  bar->OnPainted();
  EXPECT_EQ(bar->PaintAgainCount(), 2);
}

}  // namespace
