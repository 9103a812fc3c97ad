// The snap commands of the active drawing: pending snaps from menus and
// bars, the accelerator's snap at once at the cursor, the lock beep, the
// pick list, the move forms, the snap bar with Move Cursor Only, and the
// key typed into a bar field.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "../view/clickfixture.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "frame/snapcommands.h"
#include "platform/window/messages.h"
#include "platform/dialogs/textwindow.h"

namespace {

using clicktest::ClickDrawing;
using viewcmdtest::P;

// Drives the snap commands against a drawing that holds one line from (0,0) to (100,0) while the
// line command is running. Send passes an id and its origin through the command map, and the tests
// then read the pending snap, the entered points, the cursor and the pick list. From a menu a snap
// waits as the pending one; from its key it may act at once at the cursor. Move forms shift the
// cursor without entering a point. The last tests call RunSnapCommand directly, with a substitute
// engine and a chosen keyboard focus.
constexpr std::uint16_t kCmdLine = 10025;
constexpr std::uint16_t kGravity = 10071;
constexpr std::uint16_t kGravityMove = 10374;
constexpr std::uint16_t kIntersect1 = 10163;
constexpr std::uint16_t kMidpoint = 10207;
constexpr std::uint16_t kMidpointMove = 10379;
constexpr std::uint16_t kDisableSnap = 10222;
constexpr std::uint16_t kMoveCursorOnly = 10676;
constexpr std::uint16_t kOriginMenu = platform::kOriginMenu;
constexpr std::uint16_t kOriginKey = platform::kOriginAccelerator;
constexpr std::uint16_t kInputLockHolder = 10301;

class SnapCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    c.d.AddLine(P(0, 0), P(100, 0));
    c.Start(kCmdLine);
  }
  // The command as the frame routes it, with its origin.
  void Send(std::uint16_t id, std::uint16_t origin) {
    // RunSnapCommand has no origin parameter, so the origin is also kept in the frame's routing
    // state; the tests that call it directly set this same field.
    c.frame().m_routing.inputOrigin = origin;
    ASSERT_TRUE(c.map.HandleCommand(id, origin)) << id;
  }
  std::uint16_t Pending() { return c.doc().m_engine.pendingSnap; }
  // A command id in slot 0 marks the input as locked, and writing 0 there releases it.
  void HoldInputLock() { c.app().m_wInputLock[0] = kInputLockHolder; }

  ClickDrawing c;
};

TEST_F(SnapCommands, FromAMenuEverySnapBecomesThePendingOne) {
  // The list holds the eight snaps and their eight move forms; from a menu they all behave alike,
  // replacing whatever snap was pending before.
  for (const std::uint16_t id : {10071, 10072, 10221, 10163, 10207, 10164, 10319, 10315, 10374, 10375, 10376, 10377,
                                 10378, 10379, 10380, 10381}) {
    c.view().cursorPoint = P(90, 30);
    Send(id, kOriginMenu);
    EXPECT_EQ(Pending(), id);
    EXPECT_TRUE(c.Entered().empty()) << id << ": nothing is entered before the click";
    EXPECT_EQ(c.view().cursorPoint.x, 90.0) << id;
  }
  // The loop leaves 10381 pending, so this shows that the command clears a snap and does not
  // become the pending one itself.
  Send(kDisableSnap, kOriginMenu);
  EXPECT_EQ(Pending(), 0);
}

TEST_F(SnapCommands, TheKeySnapsAtOnceAtTheCursor) {
  // A different snap is made pending first, so that the check for 0 below proves that the key
  // clears it.
  c.doc().m_engine.pendingSnap = kMidpoint;
  // From (90,30) the end at (100,0) is about 32 units away and the one at (0,0) about 95, so the
  // snap must pick the former.
  c.view().cursorPoint = P(90, 30);
  Send(kGravity, kOriginKey);
  ASSERT_EQ(c.Entered().size(), 1u) << "the nearest vertex is entered as a click";
  EXPECT_EQ(c.Entered()[0].x, 100.0);
  EXPECT_EQ(c.Entered()[0].y, 0.0);
  EXPECT_EQ(Pending(), 0) << "no pending snap is left behind";

  // The move form only moves the cursor.
  c.view().cursorPoint = P(10, 20);
  Send(kGravityMove, kOriginKey);
  EXPECT_EQ(c.Entered().size(), 1u);
  EXPECT_EQ(c.view().cursorPoint.x, 0.0);
  EXPECT_EQ(c.view().cursorPoint.y, 0.0);

  // A snap that finds nothing moves nothing and still clears the pending one.
  c.doc().m_engine.pendingSnap = kMidpoint;
  c.view().cursorPoint = P(10, 20);
  // A single line has no intersection, so this snap has nothing to find and the cursor must stay
  // at (10,20).
  Send(kIntersect1, kOriginKey);
  EXPECT_EQ(c.view().cursorPoint.x, 10.0);
  EXPECT_EQ(c.Entered().size(), 1u);
  EXPECT_EQ(Pending(), 0);
}

TEST_F(SnapCommands, MoveFormsOnlyMoveTheCursor) {
  struct Case {
    std::uint16_t id;
    PointRecord cursor;
    PointRecord expected;
  };
  // Five view units above the line: within the Line Snap key's aperture.
  const PointRecord onLine = c.d.ToView(P(40, 0));
  // The offset is made in view units and converted back, so the cursor's distance from the line on
  // screen doesn't depend on the drawing's scale. The snap then drops it straight down: x stays
  // and y becomes 0.
  const PointRecord nearLine = c.d.ToWorld(onLine.x, onLine.y - 5.0);
  const Case cases[] = {
      {10374, P(90, 30), P(100, 0)},                 // Gravity Move
      {10375, nearLine, P(nearLine.x, 0)},           // Line-Snap Move
      {10379, P(40, 3), P(50, 0)},                   // Midpoint Move
  };
  // The line's midpoint is (0 + 100) / 2 = 50, so a cursor at (40,3) ends at (50,0). The small
  // tolerance allows for rounding in the conversions between view and world.
  for (const Case& k : cases) {
    c.view().cursorPoint = k.cursor;
    Send(k.id, kOriginKey);
    EXPECT_NEAR(c.view().cursorPoint.x, k.expected.x, 1e-6) << k.id;
    EXPECT_NEAR(c.view().cursorPoint.y, k.expected.y, 1e-6) << k.id;
    EXPECT_TRUE(c.Entered().empty()) << k.id;
    EXPECT_EQ(Pending(), 0) << k.id;
  }
}

TEST_F(SnapCommands, InATwoDDrawingTheSnappedPointTakesTheViewsDepth) {
  // The vertex lies at z 0; the cursor goes to it at the view's depth, for
  // the snap (which enters it there) and for its move form.
  constexpr double kDepth = 7.0;
  c.view().snapDepth2D = kDepth;
  for (const std::uint16_t id : {kGravity, kGravityMove}) {
    // The cursor is put back for each form, since the snap before it has already moved it to x
    // 100.
    c.view().cursorPoint = P(90, 30, kDepth);
    Send(id, kOriginKey);
    EXPECT_EQ(c.view().cursorPoint.x, 100.0) << id;
    EXPECT_EQ(c.view().cursorPoint.z, kDepth) << id;
  }
  // Two commands ran but one point was entered: Gravity enters the vertex, while its move form
  // just places the cursor.
  EXPECT_EQ(c.Entered().size(), 1u);
}

TEST_F(SnapCommands, PendingOnlySnapsWaitEvenForTheirKey) {
  // These are three snaps and their own move forms, 10377, 10378 and 10380. Even from a key they
  // become pending and enter nothing, unlike Gravity or Midpoint Move.
  for (const std::uint16_t id : {10164, 10319, 10315, 10377, 10378, 10380}) {
    c.view().cursorPoint = P(90, 30);
    Send(id, kOriginKey);
    EXPECT_EQ(Pending(), id);
    EXPECT_TRUE(c.Entered().empty()) << id;
  }
}

TEST_F(SnapCommands, SomeMoveFormsBeepWhileTheInputIsLocked) {
  struct Case {
    std::uint16_t id;
    bool refused;
  };
  // The lock refuses 10376 to 10379 only. 10163 is still accepted although its move form 10376 is
  // refused, so the check goes by id and not by pair.
  const Case cases[] = {{10376, true}, {10377, true}, {10378, true}, {10379, true},
                        {10374, false}, {10375, false}, {10380, false}, {10163, false}};
  for (const Case& k : cases) {
    HoldInputLock();
    c.doc().m_engine.pendingSnap = 0;
    // The entry shows the order of steps: 10376 to 10379 normally empty the pick list, so if it
    // survives, the refusal came before the clearing.
    c.doc().AppendPickList({0, 0, 0});
    Send(k.id, kOriginMenu);
    EXPECT_EQ(Pending(), k.refused ? 0 : k.id) << k.id;
    if (k.refused) {
      EXPECT_EQ(c.doc().GetPickListCount(), 1) << k.id << ": a refused snap clears nothing";
    }
    c.doc().ClearPickList();
    c.app().m_wInputLock[0] = 0;
  }
}

TEST_F(SnapCommands, WhichSnapsEmptyThePickList) {
  struct Case {
    std::uint16_t id;
    bool clears;
  };
  // Where both halves of a pair are listed they agree: 10163 with 10376 and 10207 with 10379 clear
  // the list, while 10071 with 10374 and 10315 with 10380 keep it.
  const Case cases[] = {{10163, true},  {10207, true},  {10164, true},  {10319, true},  {10376, true},
                        {10377, true},  {10378, true},  {10379, true},  {10071, false}, {10072, false},
                        {10221, false}, {10315, false}, {10374, false}, {10380, false}};
  for (const Case& k : cases) {
    c.doc().ClearPickList();
    c.doc().AppendPickList({0, 0, 0});
    Send(k.id, kOriginMenu);
    EXPECT_EQ(c.doc().GetPickListCount(), k.clears ? 0 : 1) << k.id;
  }
}

TEST_F(SnapCommands, TheSnapBarRunsTheMoveFormsWhileMoveCursorOnlyIsOn) {
  struct Case {
    std::uint16_t button;
    std::uint16_t snap;
    std::uint16_t move;
  };
  const Case cases[] = {{10677, 10071, 10374}, {10678, 10072, 10375}, {10679, 10163, 10376},
                        {10680, 10164, 10377}, {10681, 10207, 10379}, {10682, 10221, 10381},
                        {10683, 10319, 10378}, {10684, 10315, 10380}};
  for (const bool moveOnly : {false, true}) {
    // The flag is set directly and not through its command, because the command would also convert
    // the snap that is pending at that moment.
    c.app().m_nMoveCursorOnly = moveOnly ? 1 : 0;
    for (const Case& k : cases) {
      Send(k.button, kOriginMenu);
      EXPECT_EQ(Pending(), moveOnly ? k.move : k.snap) << k.button << " move only " << moveOnly;
    }
  }
}

TEST_F(SnapCommands, MoveCursorOnlyTurnsThePendingSnapAndIsChecked) {
  ASSERT_EQ(c.app().m_nMoveCursorOnly, 0);
  CommandUpdateState item;
  item.id = kMoveCursorOnly;
  ASSERT_TRUE(c.map.UpdateCommand(item));
  EXPECT_FALSE(item.checked);

  c.doc().m_engine.pendingSnap = kMidpoint;
  Send(kMoveCursorOnly, kOriginMenu);
  EXPECT_EQ(c.app().m_nMoveCursorOnly, 1);
  EXPECT_EQ(Pending(), kMidpointMove);
  // A fresh state is used so that a check mark can come only from this update and not from the
  // earlier one.
  item = CommandUpdateState{};
  item.id = kMoveCursorOnly;
  ASSERT_TRUE(c.map.UpdateCommand(item));
  // The item stays greyed, unchecked, until its command is opened.
  if (c.app().IsCommandBlocked(kMoveCursorOnly, 1, nullptr) == 0) {
    EXPECT_TRUE(item.checked);
  }

  // Switching off converts the pending snap back, from 10379 to 10207, so a snap chosen before the
  // switch survives both changes.
  Send(kMoveCursorOnly, kOriginMenu);
  EXPECT_EQ(c.app().m_nMoveCursorOnly, 0);
  EXPECT_EQ(Pending(), kMidpoint);

  // Every pair both ways; another pending value is left alone.
  for (const std::uint16_t snap : {10071, 10072, 10163, 10164, 10319, 10207, 10315, 10221}) {
    EXPECT_EQ(SnapOfMoveForm(SnapMoveForm(snap)), snap);
    EXPECT_NE(SnapMoveForm(snap), 0);
  }
  // The value is placed directly, as sending Disable Snap would leave 0. It belongs to no pair, so
  // the switch must leave it unchanged.
  c.doc().m_engine.pendingSnap = kDisableSnap;
  Send(kMoveCursorOnly, kOriginMenu);
  EXPECT_EQ(Pending(), kDisableSnap);
}

// Commands run without the frame's engine: the lock is never held.
class QuietEngine final : public DocCommandEngine {
 public:
  int Start(CHALVDoc&, std::uint16_t, std::uint16_t) override { return 1; }
  void Execute(CHALVDoc&, std::uint16_t, std::uint16_t) override {}
  void Feedback(CHALVDoc&, std::uint16_t) override {}
  bool InputLocked() const override { return false; }
  void Beep() override {}
};

TEST_F(SnapCommands, TheGravityKeysTypeIntoAFocusedBarField) {
  struct Case {
    std::uint16_t id;
    const char* typed;
  };
  const Case cases[] = {{kGravity, "12."}, {kGravityMove, "12,"}};
  for (const Case& k : cases) {
    // Both origins must type. With a bar field focused the key is text, so even the menu origin
    // sets no pending snap.
    for (const std::uint16_t origin : {kOriginKey, kOriginMenu}) {
      platform::MemoryTextWindow field("12");
      QuietEngine engine;
      c.doc().m_engine.pendingSnap = 0;
      c.view().cursorPoint = P(90, 30);
      c.frame().m_routing.inputOrigin = origin;
      // The result is true because the command counts as handled once its character is typed: "."
      // for Gravity and "," for its move form, added after the "12".
      ASSERT_TRUE(RunSnapCommand(c.frame(), c.doc(), k.id, engine, SnapKeyFocus{true, &field}));
      EXPECT_EQ(field.GetText(), k.typed) << k.id;
      EXPECT_EQ(Pending(), 0) << k.id;
      EXPECT_TRUE(c.Entered().empty()) << k.id;
      EXPECT_EQ(c.view().cursorPoint.x, 90.0) << k.id;
    }
  }
}

TEST_F(SnapCommands, WithoutAFocusedWindowTheGravityKeysDoNothing) {
  QuietEngine engine;
  for (const std::uint16_t id : {kGravity, kGravityMove}) {
    for (const std::uint16_t origin : {kOriginKey, kOriginMenu}) {
      c.doc().m_engine.pendingSnap = 0;
      c.view().cursorPoint = P(90, 30);
      c.frame().m_routing.inputOrigin = origin;
      // With no focused window the command still reports itself handled, yet it neither types,
      // snaps nor sets a pending snap.
      ASSERT_TRUE(RunSnapCommand(c.frame(), c.doc(), id, engine, SnapKeyFocus{false, nullptr}));
      EXPECT_EQ(Pending(), 0) << id;
      EXPECT_TRUE(c.Entered().empty()) << id;
      EXPECT_EQ(c.view().cursorPoint.x, 90.0) << id;
    }
  }
  // Other ids are not the snaps'.
  EXPECT_FALSE(RunSnapCommand(c.frame(), c.doc(), kCmdLine, engine, SnapKeyFocus{true, nullptr}));
}

}  // namespace
