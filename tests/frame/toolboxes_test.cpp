#include <gtest/gtest.h>

#include <QApplication>
#include <QToolBar>

#include <vector>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/bars/colortable.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/materialbar.h"
#include "frame/bars/toolboxes.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "ui/dialogs/command/editcolordialog.h"
#include "platform/window/controlbars.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/usersettings.h"
#include "platform/window/window.h"
#include "support/appfixture.h"
#include "support/steps.h"
#include "support/widgetapp.h"

namespace {

using platform::BarPlacement;
using platform::DockSide;
using platform::Rect;

constexpr Rect kScreen{0, 0, 1024, 768};

TEST(FlyoutPlace, OpensBesideItsButtonAndStaysOnTheScreen) {
  struct Case {
    Rect button;
    int count;
    bool horizontal;
    FlyoutPlace want;
  };
  const Case cases[] = {
      // A column below a button of a top-docked bar: height (29 - 1) x 5 + 1.
      {{100, 40, 131, 69}, 5, true, {100, 69, 31, 141, true}},
      // A row right of a button of a left-docked bar: width (31 - 1) x 5 + 1.
      {{0, 200, 31, 229}, 5, false, {32, 204, 151, 29, false}},
      // Near the right edge the row opens to the left of the button.
      {{990, 200, 1021, 229}, 5, false, {1022 - 31 - 151 - 2, 204, 151, 29, false}},
      // Near the bottom the column opens above the button.
      {{100, 700, 131, 729}, 5, true, {100, 729 - 29 - 141 - 2, 31, 141, true}},
  };
  for (const Case& c : cases) {
    const FlyoutPlace got = PlaceFlyout(c.button, c.count, c.horizontal, kScreen);
    EXPECT_EQ(got.x, c.want.x) << c.button.left << "," << c.button.top;
    EXPECT_EQ(got.y, c.want.y) << c.button.left << "," << c.button.top;
    EXPECT_EQ(got.width, c.want.width);
    EXPECT_EQ(got.height, c.want.height);
    EXPECT_EQ(got.column, c.want.column);
  }
}

TEST(StrayBars, OnlyBarsBeyondTheScreenFloatAgainAtTheirSpot) {
  struct Case {
    bool floating;
    Rect rect;
    bool horizontal;
    bool moved;
    Rect after;
  };
  const Case cases[] = {
      {true, {1200, 50, 1400, 80}, true, true, {100, 100, 300, 130}},
      {true, {1024, 50, 1224, 80}, true, true, {100, 100, 300, 130}},  // at the edge counts
      {true, {1023, 50, 1223, 80}, true, false, {1023, 50, 1223, 80}},
      {true, {50, 900, 80, 1100}, false, true, {100, 100, 300, 130}},  // a column floats again as a row
      {true, {1200, 50, 1230, 250}, false, false, {1200, 50, 1230, 250}},  // columns look at the top only
      {false, {1200, 50, 1400, 80}, true, false, {1200, 50, 1400, 80}},
  };
  for (const Case& c : cases) {
    BarPlacement p;
    p.floating = c.floating;
    p.floatRect = c.rect;
    EXPECT_EQ(BringStrayBarBack(p, c.horizontal, kScreen), c.moved) << c.rect.left << "," << c.rect.top;
    EXPECT_EQ(p.floatRect, c.after) << c.rect.left << "," << c.rect.top;
  }
}

class FrameBars : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    userFile = scoped.settingsDir.path() + "/user.ini";
  }
  std::unique_ptr<CMainFrame> MakeFrame() {
    auto f = std::make_unique<CMainFrame>();
    f->SetUserStoreFile(userFile);
    EXPECT_TRUE(f->LoadFrame());
    return f;
  }
  testsupport::ScopedApp scoped;
  std::string userFile;
};

// Every toolbox starts docked on its own side, shown as its "Show" flag
// says, its buttons from the string table.
TEST_F(FrameBars, ToolboxesStartOnTheirSides) {
  WriteIniInt("Color Tool", "Show", 1);
  auto f = MakeFrame();
  platform::BarDocks* docks = f->Docks();
  ASSERT_NE(docks, nullptr);
  ASSERT_NE(f->m_pCommandToolbox, nullptr);
  ASSERT_NE(f->m_pColorToolbox, nullptr);
  ASSERT_NE(f->m_pSnapToolbox, nullptr);
  ASSERT_NE(f->m_pViewToolbox, nullptr);
  struct Case {
    const platform::ControlBarWindow* bar;
    DockSide side;
    bool shown;
  };
  const Case cases[] = {
      {f->m_pMainToolBar, DockSide::kTop, true},     {f->m_pCommandToolbox, DockSide::kLeft, true},
      {f->m_pSnapToolbox, DockSide::kLeft, true},    {f->m_pViewToolbox, DockSide::kRight, false},
      {f->m_pColorToolbox, DockSide::kRight, true},  {f->m_pCoordBar->Window(), DockSide::kTop, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(docks->SideOf(*c.bar), c.side) << c.bar->Id();
    EXPECT_EQ(docks->IsVisible(*c.bar), c.shown) << c.bar->Id();
    EXPECT_FALSE(docks->IsFloating(*c.bar)) << c.bar->Id();
  }
  EXPECT_EQ(f->m_pCommandToolbox->ButtonCount(), static_cast<int>(f->ToolboxCommands(kListCommandToolbox).size()));
  EXPECT_EQ(f->m_pCommandToolbox->CurrentButton(), 0) << "its first button starts pressed";
  EXPECT_EQ(f->m_pSnapToolbox->CurrentButton(), 0);
  // The colour swatches show the table's colours.
  EXPECT_EQ(f->m_pColorToolbox->Button(7).command, 10286);
  EXPECT_EQ(f->m_colorRowSlot[7], 70);
}

// Moved and floated bars come back where they were after a restart; a bar
// kept beyond the right edge of the screen floats at (100, 100).
TEST_F(FrameBars, TheLayoutSurvivesARestartAndStrayBarsComeBack) {
  {
    auto f = MakeFrame();
    platform::BarDocks& docks = *f->Docks();
    docks.Dock(*f->m_pSnapToolbox, DockSide::kBottom);
    docks.Float(*f->m_pCommandToolbox, 220, 160);
    ASSERT_TRUE(f->WriteBarLayout());
  }
  {
    auto f = MakeFrame();
    platform::BarDocks& docks = *f->Docks();
    EXPECT_EQ(docks.SideOf(*f->m_pSnapToolbox), DockSide::kBottom);
    ASSERT_TRUE(docks.IsFloating(*f->m_pCommandToolbox));
    const Rect r = docks.WindowRectOf(*f->m_pCommandToolbox);
    EXPECT_EQ(r.left, 220);
    EXPECT_EQ(r.top, 160);
    EXPECT_EQ(docks.SideOf(*f->m_pMainToolBar), DockSide::kTop) << "bars not moved stay";
  }
  // The layout as a larger screen left it.
  platform::UserSettings store(userFile);
  auto kept = platform::ReadBarPlacements(store, "General");
  for (BarPlacement& p : kept)
    if (p.id == CHVCmdBar::kBarId) p.floatRect = {platform::ScreenRect().right + 200, 160, platform::ScreenRect().right + 500, 190};
  ASSERT_TRUE(platform::WriteBarPlacements(store, "General", kept));
  auto f = MakeFrame();
  const Rect r = f->Docks()->WindowRectOf(*f->m_pCommandToolbox);
  EXPECT_EQ(r.left, kStrayBarPosition);
  EXPECT_EQ(r.top, kStrayBarPosition);
}

// The idle pass greys out exactly the buttons whose commands are blocked,
// and repaints only what changed.
TEST_F(FrameBars, IdleUpdateFollowsTheBlockedCommands) {
  auto f = MakeFrame();
  const int first = f->UpdateBarButtons();
  EXPECT_EQ(f->UpdateBarButtons(), 0) << "nothing changed since";
  const CHALVApp& app = scoped.app;
  for (CHVToolBar* bar : f->ButtonBars())
    for (int i = 0; i < bar->ButtonCount(); ++i) {
      const ToolBarButton& b = bar->Button(i);
      if (b.style & kTbbsSeparator) continue;
      EXPECT_EQ((b.style & kTbbsDisabled) != 0, app.IsCommandBlocked(b.command, 1, nullptr) != 0)
          << bar->Id() << " button " << i << " command " << b.command;
    }
  (void)first;
}

// The bar commands show and hide their bars, keep the "Show" flags, and
// their menu items are checked by them.
TEST_F(FrameBars, BarCommandsToggleTheirBars) {
  auto f = MakeFrame();
  struct Case {
    std::uint16_t command;
    const platform::ControlBarWindow* bar;
  };
  const Case cases[] = {
      {10035, f->m_pCommandToolbox}, {10050, f->m_pViewToolbox}, {10165, f->m_pSnapToolbox},
      {10091, f->m_pColorToolbox},   {59392, f->m_pMainToolBar}, {10034, f->m_pCoordBar->Window()},
  };
  for (const Case& c : cases) {
    const bool before = f->Docks()->IsVisible(*c.bar);
    EXPECT_EQ(f->IsBarShown(c.command), before) << c.command;
    ASSERT_TRUE(f->OnCommand(platform::MakeCommandWParam(c.command, 0), 0)) << c.command;
    EXPECT_EQ(f->Docks()->IsVisible(*c.bar), !before) << c.command;
    EXPECT_EQ(f->IsBarShown(c.command), !before) << c.command;
  }
  EXPECT_FALSE(f->IsBarShown(10000).has_value());
}

// A snap chosen from its key or the bar shows pressed until it was used:
// the view's reset after the click, the end of the command and Escape take
// the bar back to its first button (the free cursor); a hidden bar is left.
TEST_F(FrameBars, AUsedSnapGoesBackToTheFreeCursorButton) {
  auto f = MakeFrame();
  CHALVDoc doc;
  f->SetActiveChildDocument(&doc);
  CHVSnapBar& bar = *f->m_pSnapToolbox;
  constexpr std::uint16_t kGravityButton = 10677;
  int gravity = -1;
  for (int i = 0; i < bar.ButtonCount(); ++i)
    if (bar.Button(i).command == kGravityButton) gravity = i;
  ASSERT_GT(gravity, 0);
  auto choose = [&] {
    bar.PressButtonOfCommand(kGravityButton);
    doc.m_engine.pendingSnap = 10071;
    f->m_nSnapStaysOn = 1;
    ASSERT_EQ(bar.CurrentButton(), gravity);
    ASSERT_TRUE(bar.Button(gravity).style & kTbbsPressed);
    ASSERT_TRUE(f->m_commandButtons.snapPressed);
  };
  struct Case {
    const char* what;
    void (CMainFrame::*reset)();
    bool clearsPending;
  };
  const Case cases[] = {
      {"the view's reset after a one-shot snap", &CMainFrame::ResetSnapBar, false},
      {"the end of the command", &CMainFrame::ClearSnap, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    choose();
    (f.get()->*c.reset)();
    EXPECT_EQ(bar.CurrentButton(), 0);
    EXPECT_TRUE(bar.Button(0).style & kTbbsPressed);
    EXPECT_FALSE(bar.Button(gravity).style & kTbbsPressed);
    EXPECT_FALSE(f->m_commandButtons.snapPressed);
    EXPECT_EQ(doc.m_engine.pendingSnap == 0, c.clearsPending);
    EXPECT_EQ(f->m_nSnapStaysOn == 0, c.clearsPending);
  }
  choose();
  f->Docks()->Show(bar, false);
  f->ResetSnapBar();
  EXPECT_EQ(bar.CurrentButton(), gravity) << "a hidden bar is not reset";
  f->SetActiveChildDocument(nullptr);
}

TEST_F(FrameBars, HiddenToolboxesComeBackAsTheyWere) {
  auto f = MakeFrame();
  platform::BarDocks& docks = *f->Docks();
  f->RestoreControlBars();  // without a hide: nothing
  EXPECT_TRUE(docks.IsVisible(*f->m_pCommandToolbox));
  f->HideControlBars();
  EXPECT_FALSE(docks.IsVisible(*f->m_pCommandToolbox));
  EXPECT_FALSE(docks.IsVisible(*f->m_pSnapToolbox));
  EXPECT_TRUE(docks.IsVisible(*f->m_pMainToolBar)) << "the main toolbar stays";
  f->RestoreControlBars();
  EXPECT_TRUE(docks.IsVisible(*f->m_pCommandToolbox));
  EXPECT_TRUE(docks.IsVisible(*f->m_pSnapToolbox));
  EXPECT_FALSE(docks.IsVisible(*f->m_pViewToolbox)) << "hidden before, hidden after";
}

// A group button held down opens its fly-out with the group's tools; a
// pick puts the tool's image on the group button and starts it.
TEST_F(FrameBars, AHeldGroupButtonOpensItsFlyout) {
  auto f = MakeFrame();
  CHVCmdBar& bar = *f->m_pCommandToolbox;
  constexpr int kGroup = 2;
  const ToolBarButton b = bar.Button(kGroup);
  const int x = (b.rect.left + b.rect.right) / 2, y = (b.rect.top + b.rect.bottom) / 2;
  ASSERT_TRUE(bar.OnLButtonDown(x, y));
  bar.OnHeldTimer();  // as timer 99 does 300 ms later
  CHorToolbox* flyout = bar.Flyout(kGroup);
  ASSERT_NE(flyout, nullptr);
  const auto& group = f->ToolboxGroup(kGroup);
  int tools = 0;
  for (std::int32_t c : group) tools += c != 0;
  ASSERT_EQ(flyout->ButtonCount(), tools);
  // Released over the tool: the pick.
  const platform::Rect tool = flyout->Button(3).rect;
  const platform::ScreenPoint toolAt = flyout->ClientToScreen((tool.left + tool.right) / 2, (tool.top + tool.bottom) / 2);
  const platform::ScreenPoint barAt = bar.ClientToScreen(0, 0);
  bar.OnLButtonUp(toolAt.x - barAt.x, toolAt.y - barAt.y);
  EXPECT_EQ(bar.Flyout(kGroup), nullptr) << "the pick closes the fly-out";
  EXPECT_EQ(bar.Button(kGroup).command, group[3]);
  platform::Message m;
  bool started = false;
  while (f->Loop()->PeekMessage(m, platform::kPmRemove))
    started = started || (m.message == platform::kWmCommand && (m.wParam & 0xFFFF) == static_cast<unsigned>(group[3]));
  EXPECT_TRUE(started);

  // Held again and released outside the fly-out (on the group button): the
  // fly-out hides, nothing starts and the button keeps the picked tool.
  ASSERT_TRUE(bar.OnLButtonDown(x, y));
  bar.OnHeldTimer();
  ASSERT_NE(bar.Flyout(kGroup), nullptr);
  bar.OnLButtonUp(x, y);
  EXPECT_EQ(bar.Flyout(kGroup), nullptr);
  EXPECT_EQ(bar.Button(kGroup).command, group[3]);
  while (f->Loop()->PeekMessage(m, platform::kPmRemove)) EXPECT_NE(m.message, platform::kWmCommand);
}

// A colour fly-out holds the eight colours of its group; the idle pass
// leaves the swatches enabled, so a press reaches them.
TEST_F(FrameBars, AHeldColourButtonOpensItsGroup) {
  auto f = MakeFrame();
  CHVColorBar& bar = *f->m_pColorToolbox;
  f->UpdateBarButtons();
  for (int i = 0; i < CHVColorBar::kGroupButtons; ++i) EXPECT_EQ(bar.Button(i).style & kTbbsDisabled, 0u) << i;
  const ToolBarButton b = bar.Button(7);
  ASSERT_TRUE(bar.OnLButtonDown(b.rect.left + 2, b.rect.top + 2));
  bar.OnHeldTimer();
  CHorToolbox* flyout = bar.Flyout(7);
  ASSERT_NE(flyout, nullptr);
  ASSERT_EQ(flyout->ButtonCount(), kColorsPerGroup);
  EXPECT_EQ(flyout->Button(7).command, 10293);
  flyout->Choose(7);
  EXPECT_EQ(f->m_colorRowSlot[7], 77) << "command 10293 addresses slot 77";
  EXPECT_EQ(bar.Button(7).command, 10293);
}

}  // namespace

namespace {

// A new button look takes effect at once: sizes, images, and the groups'
// chosen tools stay.
TEST_F(FrameBars, ANewButtonLookNeedsNoRestart) {
  WriteIniInt("Toolbar Button", "Size", 1);
  scoped.app.m_nButtonSize = 1;
  scoped.app.m_nColorButtons = 1;
  scoped.app.ApplyButtonGeometry();
  auto f = MakeFrame();
  CHVCmdBar& bar = *f->m_pCommandToolbox;
  EXPECT_EQ(bar.Button(0).rect.Width(), 31);
  EXPECT_EQ(bar.ImageWidth(), 24);
  bar.SetCommandButtonImage(static_cast<std::uint16_t>(f->ToolboxGroup(2)[1]));
  const std::uint16_t chosen = bar.Button(2).command;

  f->RefreshBarLook(false, false);
  EXPECT_EQ(bar.Button(0).rect.Width(), 23);
  EXPECT_EQ(bar.ImageWidth(), 16);
  EXPECT_EQ(bar.ImageWell().Height(), 15);
  EXPECT_EQ(f->m_pMainToolBar->ImageWidth(), 16);
  EXPECT_EQ(bar.Button(2).command, chosen);
  // Monochrome: every pixel of the main toolbar's images is black, white
  // or the grey of the face.
  const platform::Image& well = f->m_pMainToolBar->ImageWell();
  ASSERT_FALSE(well.IsNull());
  for (int y = 0; y < well.Height(); ++y)
    for (int x = 0; x < well.Width(); ++x) {
      const std::uint32_t p = well.Pixel(x, y) | platform::kOpaquePixel;
      EXPECT_TRUE(p == 0xFF000000u || p == 0xFFFFFFFFu || p == 0xFFC0C0C0u) << x << "," << y;
      if (HasFailure()) return;
    }
}

}  // namespace

namespace {

// A bar floated on its own shows its buttons: its window is as large as
// its row of buttons, never an empty frame.
TEST_F(FrameBars, FloatedToolboxesAreSizedToTheirButtons) {
  constexpr int kHolderRoom = 32;  // the floating holder's grip and margins
  WriteIniInt("View Tool", "Show", 1);
  WriteIniInt("Color Tool", "Show", 1);
  auto f = MakeFrame();
  platform::BarDocks& docks = *f->Docks();
  for (CHVToolBar* bar : {static_cast<CHVToolBar*>(f->m_pViewToolbox), static_cast<CHVToolBar*>(f->m_pColorToolbox)}) {
    ASSERT_NE(bar, nullptr);
    docks.Float(*bar, 200, 150);
    ASSERT_TRUE(docks.IsVisible(*bar)) << bar->Id();
    const Rect r = docks.WindowRectOf(*bar);
    const Rect last = bar->Button(bar->ButtonCount() - 1).rect;
    EXPECT_GE(r.Width(), last.right) << bar->Id() << ": the last button lies inside";
    EXPECT_GE(r.Height(), last.bottom) << bar->Id();
    EXPECT_LE(r.Width(), last.right + kHolderRoom) << bar->Id() << ": no empty room";
    EXPECT_LE(r.Height(), last.bottom + kHolderRoom) << bar->Id();
    EXPECT_TRUE(bar->IsVisible()) << bar->Id();
  }
}

// A toolbox pulled out of its side dock floats as a row: its window
// shrinks to the row instead of keeping the column's height.
TEST_F(FrameBars, AColumnPulledOutFloatsAsItsRow) {
  constexpr int kHolderRoom = 32;  // the floating holder's grip and margins
  WriteIniInt("Color Tool", "Show", 1);
  auto f = MakeFrame();
  CHVColorBar& bar = *f->m_pColorToolbox;
  ASSERT_TRUE(bar.IsColumnLayout()) << "docked at the right it is a column";
  QToolBar* holder = nullptr;
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == QString("dock %1").arg(CHVColorBar::kBarId)) holder = qobject_cast<QToolBar*>(w);
  ASSERT_NE(holder, nullptr);
  // As a drag out of the dock does: the holder becomes a window of its own
  // with its docked size, then turns horizontal.
  const QSize docked = holder->size();
  holder->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  holder->resize(docked);
  holder->show();
  holder->setOrientation(Qt::Horizontal);
  EXPECT_FALSE(bar.IsColumnLayout());
  const platform::Rect last = bar.Button(bar.ButtonCount() - 1).rect;
  EXPECT_LE(holder->height(), last.bottom + kHolderRoom) << "not the column's " << docked.height();
  EXPECT_GE(holder->width(), last.right);
}

// The material bar floats in rows of four, shown as its "Show" setting
// says, and comes onto the screen although it starts beyond it.
TEST_F(FrameBars, TheMaterialBarFloatsOnTheScreenAsItsSettingSays) {
  constexpr int kColumns = 4;
  for (const bool shown : {false, true}) {
    WriteIniInt("Material Tool", "Show", shown ? 1 : 0);
    auto f = MakeFrame();
    CHVMtrlBar* bar = f->m_pMaterialToolbox;
    ASSERT_NE(bar, nullptr);
    platform::BarDocks& docks = *f->Docks();
    EXPECT_TRUE(docks.IsFloating(*bar));
    EXPECT_EQ(docks.IsVisible(*bar), shown);
    EXPECT_EQ(bar->Columns(), kColumns);
    ASSERT_NE(bar->MaterialList(), nullptr);
    const Rect r = docks.WindowRectOf(*bar);
    EXPECT_EQ(r.left, kStrayBarPosition);
    EXPECT_EQ(r.top, kStrayBarPosition);
    // The buttons' faces lie where a press finds them: the last row.
    const int last = CHVMtrlBar::kButtonCount - 1;
    EXPECT_EQ(bar->Button(last).rect, bar->ItemRect(last));
    EXPECT_EQ(bar->Button(last).command, 10339);
  }
}

}  // namespace

namespace {

QWidget* WidgetNamed(const QString& name) {
  for (QWidget* w : QApplication::allWidgets())
    if (w->objectName() == name) return w;
  return nullptr;
}

// The coordinate bar shows at start-up in its dock along the top, with its
// fields' height, as "Coord Bar" "Show" (1 by default) says; with 0 it
// stays hidden.
TEST_F(FrameBars, TheCoordinateBarShowsAtStartAsItsSettingSays) {
  constexpr int kWideFrame = 2400, kFrameHeight = 700;
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    if (!shown) WriteIniInt("Coord Bar", "Show", 0);
    auto f = MakeFrame();
    ASSERT_NE(f->m_pCoordBar, nullptr);
    f->Window()->Resize(kWideFrame, kFrameHeight);  // room for the bar's fields beside the main toolbar
    f->Window()->Show();
    platform::ProcessPendingEvents();
    const platform::ControlBarWindow& bar = *f->m_pCoordBar->Window();
    const QWidget* window = WidgetNamed(QString("bar %1").arg(bar.Id()));
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->isVisible(), shown) << "shown on the screen, not only unhidden";
    EXPECT_EQ(f->Docks()->IsVisible(bar), shown);
    EXPECT_EQ(f->Docks()->SideOf(bar), DockSide::kTop);
    EXPECT_FALSE(f->Docks()->IsFloating(bar));
    if (shown) {
      // As wide as its fields reach, not the least width it was made with.
      int reach = 0;
      for (const QWidget* field : window->findChildren<QWidget*>())
        if (!field->isHidden()) reach = std::max(reach, field->geometry().right() + 1);
      EXPECT_GT(reach, 1);
      EXPECT_GE(window->width(), reach);
      EXPECT_GT(window->height(), 1);
    }
  }
}

// A double click on a colour group button edits that button's slot in the
// Edit Color dialog: OK changes the table entry, the current colour and the
// swatch; Cancel changes nothing; a modal box of the frame only beeps.
TEST_F(FrameBars, ADoubleClickedColourButtonEditsItsSlot) {
  constexpr int kButton = 2;
  WriteIniInt("Color Tool", "Show", 1);
  auto f = MakeFrame();
  scoped.app.m_pMainWnd = f.get();  // the dialog's owner and modal flag
  CHVColorBar& bar = *f->m_pColorToolbox;
  const int slot = ColorSlotOfCommand(bar.Button(kButton).command);
  ASSERT_GE(slot, 0);
  const std::uint32_t before = f->GetColorTableEntry(slot);
  const platform::Rect r = bar.Button(kButton).rect;
  const auto doubleClick = [&](const std::string& red, int button) {
    const std::uint32_t startWas = f->GetColorTableEntry(slot);
    testsupport::Steps steps(scoped.app.m_messageLoop, {
        {"edit", [] { return platform::Dialog::RunningModal() != nullptr; },
         [&] {
           auto* dialog = dynamic_cast<CEditColorDialog*>(platform::Dialog::RunningModal());
           ASSERT_NE(dialog, nullptr);
           EXPECT_EQ(dialog->MixedColor(), startWas | 0x02000000u) << "it starts from the slot's colour";
           EXPECT_EQ(f->m_nModal, 1);
           dialog->SetDlgItemText(CEditColorDialog::kRedEdit, red);
           dialog->ClickButton(button);
         }},
    });
    bar.OnLButtonDblClk(r.left + r.Width() / 2, r.top + r.Height() / 2);
    EXPECT_TRUE(steps.Finished());
    EXPECT_EQ(f->m_nModal, 0);
  };
  doubleClick("7", platform::kIdCancelButton);
  EXPECT_EQ(f->GetColorTableEntry(slot), before);
  doubleClick("7", platform::kIdOkButton);
  const std::uint32_t chosen = f->GetColorTableEntry(slot);
  EXPECT_EQ(chosen & 0xFF, 7u);
  EXPECT_EQ(chosen & 0xFFFF00, before & 0xFFFF00) << "green and blue as they were";
  EXPECT_EQ(static_cast<std::uint32_t>(scoped.app.m_crCurrentColor), chosen);
  // The swatch shows the new colour.
  const platform::Image shown = bar.GrabClient();
  const std::uint32_t pixel = shown.Pixel(r.left + r.Width() / 2, r.top + r.Height() / 2);
  EXPECT_EQ((pixel >> 16) & 0xFF, 7u);

  // With a modal box open nothing opens.
  f->m_nModal = 1;
  bar.OnLButtonDblClk(r.left + r.Width() / 2, r.top + r.Height() / 2);
  EXPECT_EQ(platform::Dialog::RunningModal(), nullptr);
  f->m_nModal = 0;
  scoped.app.m_pMainWnd = &scoped.frame;
}

}  // namespace
