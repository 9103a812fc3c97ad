// Paste through the engine: the drawing copied from one document put on the
// clipboard in the program's own format, dragged as a box and inserted into
// a second document at one or three points; damaged entries; text; the
// update rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "docfixture.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/undostore.h"
#include "files/nativestreams.h"
#include "files/nativewrite.h"
#include "files/tagstream.h"
#include "platform/window/clipboard.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"

namespace {

using doctest::Pt;

// An absolute tolerance in drawing units, for coordinates that come out of arithmetic. Where a
// value has to be exactly zero, the tests compare without it.
constexpr double kTolerance = 1e-9;
// Expected when the entry does not begin with the right title, so it is not taken for a drawing at
// all. An empty entry counts as this too.
const std::string kForeignMessage = "The clipboard holds no drawing that Halvorine can read.\nNothing was pasted.";
// Expected when the title is right but something after it cannot be read, whether the first or the
// second stage runs into it.
const std::string kDamagedMessage = "The drawing on the clipboard is damaged.\nNothing was pasted.";

// The copied drawing: three lines from (2, 3) to (12, 8).
const std::vector<std::vector<PointRecord>> kSourceLines = {
    {Pt(2, 3), Pt(12, 3)}, {Pt(12, 3), Pt(12, 8)}, {Pt(2, 3), Pt(7, 8), Pt(12, 8)}};

// GetEntityPoints is handed no buffer size, so the buffer is made for kCommandMaxPoints points
// first and cut to the returned count afterwards.
std::vector<PointRecord> EntityPoints(const CHALVDoc& doc, std::int32_t entity) {
  std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
  std::int32_t n = 0;
  doc.GetEntityPoints(entity, pts.data(), n);
  pts.resize(static_cast<std::size_t>(n));
  return pts;
}

// Holds two documents: source is only copied from, doc is pasted into. SetUp puts three lines into
// source and one into doc, so pasted entities are expected from index 1 of doc on.
class PasteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping leaves SetUp at once and the test body is not run, but TearDown still is.
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    RegisterPasteCompletion();
    for (const auto& line : kSourceLines) {
      doctest::Points pts(0);
      for (const PointRecord& p : line) pts.buffer[static_cast<std::size_t>(pts.count++)] = p;
      // The 1 is a success result and not an index: all three calls must return it, while the
      // lines take the indices 0 to 2.
      ASSERT_EQ(source.AddEntity(kEntVector, pts.data(), pts.count, std::string(), 1), 1);
    }
    // Something already in the drawing pasted into.
    ASSERT_EQ(doctest::AddLine(doc, -50, -50, -40, -40), 1);
    // Saved with the drawing: no undo takes it away.
    SetUndoMark(doc, 0, -1);
    // The modified flag and the undo count start clean, so whatever a test finds in them later was
    // put there by the paste itself.
    doc.SetModifiedFlag(false);
    doc.m_nUndoSteps = 0;
  }
  void TearDown() override {
    // The builder is registered by command id and not by document, so it has to be taken out again
    // or it would still be there for tests that run later in the same process.
    SetCompletionBuilder(kCmdPaste, nullptr);
    // This also runs after a skipped SetUp, when there may be no window system whose clipboard
    // could be emptied.
    if (platform::HaveWindowSystem()) platform::EmptyClipboard();
  }

  // The source's whole drawing as Copy writes it, with these handle points.
  std::vector<std::uint8_t> CopiedStream(std::vector<PointRecord> handles) {
    // The flags are set entity by entity, so the selection list must be rebuilt before the writer,
    // which is told to save the selection only, goes over the document.
    for (std::int32_t i = 0; i < source.GetEntityCount(); ++i) source.SetEntityFlags(i, kMarkSelected);
    source.RebuildSelectionList();
    source.SetHandlePoints(handles.data(), static_cast<std::int32_t>(handles.size()));
    // The source stands as it does during Copy while the stream is written, and goes back to no
    // running command afterwards.
    source.m_wRunningCommand = kCmdCopy;
    NativeSaveSwitches switches = NativeSaveSwitches::FromApp(HalvApp());
    switches.selectionOnly = true;
    MemoryTagSink sink;
    EXPECT_TRUE(WriteNativeDrawing(sink, source, nullptr, switches));
    source.m_wRunningCommand = 0;
    return sink.bytes();
  }
  void PutOnClipboard(const std::vector<std::uint8_t>& bytes) {
    ASSERT_TRUE(platform::SetClipboardData(AppClipboardFormat(), bytes));
  }
  // Paste as the user does it: the command, its points, its completion.
  void PasteAt(std::initializer_list<PointRecord> points) {
    // The first stage reads the clipboard and starts the command, each point must then be accepted
    // with 1, and ExecuteCommand finally runs the builder registered in SetUp. A failed ASSERT
    // leaves only this helper, and the test that called it goes on.
    doc.OnEditPaste();
    ASSERT_EQ(doc.m_wRunningCommand, kCmdPaste);
    for (const PointRecord& p : points) ASSERT_EQ(doc.AddCommandPoint(p), 1);
    doc.ExecuteCommand(kCmdPaste, kFinishBuildAndClear, 0, nullptr);
  }
  // Every pasted entity compared with the source's, point by point mapped.
  void ExpectPastedAs(const std::function<PointRecord(const PointRecord&)>& map) {
    // Index 0 is the line from SetUp, so the source's entity e is looked for at 1 + e. With three
    // source lines the count must be 4.
    ASSERT_EQ(doc.GetEntityCount(), 1 + source.GetEntityCount());
    for (std::int32_t e = 0; e < source.GetEntityCount(); ++e) {
      SCOPED_TRACE(e);
      EXPECT_EQ(doc.GetEntityType(1 + e), source.GetEntityType(e));
      const std::vector<PointRecord> want = EntityPoints(source, e);
      const std::vector<PointRecord> got = EntityPoints(doc, 1 + e);
      // Must hold before the loop below, which indexes both lists by the length of want.
      ASSERT_EQ(got.size(), want.size());
      for (std::size_t i = 0; i < want.size(); ++i) {
        const PointRecord m = map(want[i]);
        EXPECT_NEAR(got[i].x, m.x, kTolerance) << i;
        EXPECT_NEAR(got[i].y, m.y, kTolerance) << i;
        EXPECT_NEAR(got[i].z, m.z, kTolerance) << i;
      }
    }
  }

  // Declared first, so it is built before the two documents and destroyed after them. Keep it
  // ahead of them.
  testsupport::ScopedApp scoped;
  testsupport::RecordingMessageBox boxes;
  CHALVDoc source;
  CHALVDoc doc;
};

TEST_F(PasteTest, FirstStageDragsTheExtentsAndHandlesFromTheLowerCorner) {
  struct Case {
    const char* name;
    std::vector<PointRecord> stored;
    // The same handles measured from the lower corner of the source's extents.
    std::vector<PointRecord> relative;
  };
  // The extents run from (2, 3) to (12, 8), so the corner (2, 3) is taken from each handle: (7, 4)
  // becomes (5, 1) and (12, 3) becomes (10, 0). The box itself becomes 10 by 5.
  const Case cases[] = {
      {"one stored handle", {Pt(7, 4)}, {Pt(5, 1)}},
      {"three stored handles", {Pt(2, 3), Pt(12, 3), Pt(2, 8)}, {Pt(0, 0), Pt(10, 0), Pt(0, 5)}},
      // None stored: the three corners of the lower extents face.
      {"none stored", {}, {Pt(0, 0), Pt(10, 0), Pt(10, 5)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PutOnClipboard(CopiedStream(c.stored));
    doc.OnEditPaste();
    EXPECT_EQ(doc.m_wRunningCommand, kCmdPaste);
    const DragBoxBlock& box = doc.m_dragPick.box;
    // The lower corner taken from itself leaves exactly zero, so no tolerance is needed here.
    EXPECT_EQ(box.minimum.x, 0.0);
    EXPECT_EQ(box.minimum.y, 0.0);
    EXPECT_NEAR(box.maximum.x, 10.0, kTolerance);
    EXPECT_NEAR(box.maximum.y, 5.0, kTolerance);
    ASSERT_EQ(box.handleCount, static_cast<std::int32_t>(c.relative.size()));
    for (std::size_t i = 0; i < c.relative.size(); ++i) {
      EXPECT_NEAR(box.handles[i].x, c.relative[i].x, kTolerance) << i;
      EXPECT_NEAR(box.handles[i].y, c.relative[i].y, kTolerance) << i;
    }
    EXPECT_EQ(doc.GetEntityCount(), 1) << "nothing is added yet";
    EXPECT_TRUE(boxes.boxes.empty());
    // Ends the command before the next case pastes again. That case expects one entity in the
    // drawing as well, so this call must not add the pasted ones.
    doc.ExecuteCommand(kCmdPaste, 0x0004, 0, nullptr);
  }
}

TEST_F(PasteTest, OnePointMovesTheDrawingByItsFirstHandle) {
  PutOnClipboard(CopiedStream({Pt(7, 4)}));
  PasteAt({Pt(100, 50)});
  // The shift is the entered point less the handle: (100, 50) - (7, 4) = (93, 46). The source's
  // first point (2, 3) thus lands on (95, 49).
  ExpectPastedAs([](const PointRecord& p) { return Pt(p.x + 93, p.y + 46); });
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(doc.IsModified());
  EXPECT_NE(doc.m_wRunningCommand, kCmdPaste);
  // Filed as a drawing command: one Undo takes the pasted entities back.
  EXPECT_EQ(doc.m_nUndoSteps, 1);
  doc.Undo();
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

TEST_F(PasteTest, ThreePointsMapTheHandleFrame) {
  // The handles (2, 3), (12, 3), (2, 8) onto a frame turned a quarter turn
  // and twice as large: (100, 100), (100, 120), (90, 100).
  PutOnClipboard(CopiedStream({Pt(2, 3), Pt(12, 3), Pt(2, 8)}));
  PasteAt({Pt(100, 100), Pt(100, 120), Pt(90, 100)});
  ExpectPastedAs([](const PointRecord& p) {
    // Offsets from the first handle, turned and doubled. The second handle has dx = 10, dy = 0 and
    // gives (100, 120), the third has dx = 0, dy = 5 and gives (90, 100). The corner (12, 8),
    // which has no handle, must follow to (90, 120).
    const double dx = p.x - 2, dy = p.y - 3;
    return Pt(100 - 2 * dy, 100 + 2 * dx);
  });
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(PasteTest, PastedEntitiesAreSelectedWhenSelectedAsCreated) {
  scoped.app.m_nSelectAsCreated = 1;
  // The line already in the drawing is selected beforehand, so that the paste has an old selection
  // to clear.
  doc.SetEntityFlags(0, kMarkSelected);
  doc.RebuildSelectionList();
  PutOnClipboard(CopiedStream({Pt(7, 4)}));
  PasteAt({Pt(0, 0)});
  ASSERT_EQ(doc.GetEntityCount(), 4);
  EXPECT_EQ(doc.GetEntityFlags(0) & kMarkSelected, 0) << "the old selection is cleared";
  for (std::int32_t e = 1; e < 4; ++e) EXPECT_NE(doc.GetEntityFlags(e) & kMarkSelected, 0) << e;
  // The stored handle comes along with the selection and moves with the drawing: pasting (7, 4) at
  // (0, 0) shifts by (-7, -4), which puts the handle's x at 0.
  ASSERT_EQ(doc.Handles().count, 1);
  EXPECT_EQ(doc.Handles().points[0].x, 0.0);
}

// Entries in the program's format that cannot be read: the message, and the
// drawing as it was (entities, materials, modified flag).
TEST_F(PasteTest, DamagedOrForeignEntriesLeaveTheDrawingUnchanged) {
  namespace ns = nativestreams;
  // A stream that reads well. The truncated and the wrong title entries are made from it, so each
  // differs from a good one in a single respect.
  const std::vector<std::uint8_t> whole = CopiedStream({Pt(7, 4)});
  // Cut inside the entities: the header and extents still read.
  const std::vector<std::uint8_t> truncated(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() - 40));
  // A point list that claims far more points than the stream holds.
  ns::Stream huge;
  // The extents let the first stage build its box. The good line ahead of the bad entity shows
  // that entities read before the damage do not stay in the drawing either.
  huge.Title().Extents(0, 0, 0, 10, 10, 0).Entity(kEntVector, {ns::P(0, 0), ns::P(5, 5)});
  {
    MemoryTagSink raw;
    WriteTag(raw, 100);
    WriteTag(raw, 102);
    WriteTagWord(raw, 6023, static_cast<std::int16_t>(kEntVector));
    WriteTagWord(raw, 6022, 30000);
    WriteTag(raw, 103);
    WriteTag(raw, 104);
    const std::uint16_t tag = 3600;
    // The count promises 65535 points, but only four doubles, 32 bytes, follow it.
    const std::uint16_t count = 0xFFFF;
    raw.Put(&tag, sizeof tag);
    raw.Put(&count, sizeof count);
    const double few[4] = {1, 2, 3, 4};
    raw.Put(few, sizeof few);
    huge.Raw(raw.bytes());
  }
  // A handle section of the leading sections with more points than it holds.
  ns::Stream hugeHandles;
  // This damage lies in the sections the first stage reads, so the message must come from
  // OnEditPaste itself and no command is left running.
  hugeHandles.Title().Tag(110);
  {
    MemoryTagSink raw;
    const std::uint16_t tag = 3400;
    const std::uint16_t count = 0xFFFF;
    raw.Put(&tag, sizeof tag);
    raw.Put(&count, sizeof count);
    hugeHandles.Raw(raw.bytes());
  }
  // Put on the clipboard under the program's own format, not as text, so it must not be pasted as
  // a text line.
  const std::string notADrawing = "LINE 0,0 10,10";
  std::vector<std::uint8_t> wrongTitle = whole;
  // Flipping this bit changes an ASCII letter to the other case and keeps the length, so a title
  // compared without regard to case would still match.
  wrongTitle[6] ^= 0x20;  // a letter of the title

  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::string message;
    bool firstStageReads;  // the drag box can be had; the damage shows in the second stage
  };
  // The first three have the right title and break further on, the last three fail at the title.
  // That alone decides which of the two messages is expected.
  const Case cases[] = {
      {"truncated", truncated, kDamagedMessage, true},
      {"huge point count", huge.bytes(), kDamagedMessage, true},
      {"huge handle count", hugeHandles.bytes(), kDamagedMessage, false},
      {"no header", std::vector<std::uint8_t>(notADrawing.begin(), notADrawing.end()), kForeignMessage, false},
      {"wrong title", wrongTitle, kForeignMessage, false},
      {"empty", {}, kForeignMessage, false},
  };
  // Taken once before the loop: the document is not rebuilt between cases, so every failed paste
  // must leave it fit for the next one.
  const std::int32_t materials = doc.Materials().GetCount();
  const std::int32_t points = doc.GetPointCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    boxes.boxes.clear();
    PutOnClipboard(c.bytes);
    doc.OnEditPaste();
    if (c.firstStageReads) {
      ASSERT_EQ(doc.m_wRunningCommand, kCmdPaste);
      // No message yet, because the damage lies beyond what the first stage reads. The single box
      // counted below must come from the completion.
      ASSERT_TRUE(boxes.boxes.empty());
      ASSERT_EQ(doc.AddCommandPoint(Pt(100, 50)), 1);
      doc.ExecuteCommand(kCmdPaste, kFinishBuildAndClear, 0, nullptr);
    }
    EXPECT_NE(doc.m_wRunningCommand, kCmdPaste) << "the command ended";
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, c.message);
    EXPECT_EQ(doc.GetEntityCount(), 1);
    EXPECT_EQ(doc.GetPointCount(), points);
    EXPECT_EQ(doc.Materials().GetCount(), materials);
    EXPECT_FALSE(doc.IsModified());
  }
}

TEST_F(PasteTest, TextPastesOneTextPerLineAtTheEnteredPoint) {
  // With size 2 the lines are 1.25 * 2 = 2.5 apart and the last one adds its own height: 2.5 + 2 =
  // 4.5 for the box. The empty line in the middle makes no text and takes no room, or the box
  // would be 7 high.
  scoped.app.m_dTextSize = 2.0;
  ASSERT_TRUE(platform::SetClipboardText("top\r\n\r\nbottom line"));
  doc.OnEditPaste();
  ASSERT_EQ(doc.m_wRunningCommand, kCmdPaste);
  // A copy, unlike the reference in the drag test, because its width is still needed after the
  // command has completed.
  const DragBoxBlock box = doc.m_dragPick.box;
  EXPECT_EQ(box.handleCount, 1);
  EXPECT_NEAR(box.maximum.y, 1.25 * 2.0 + 2.0, kTolerance);
  EXPECT_GT(box.maximum.x, 0.0);
  EXPECT_EQ(doc.GetEntityCount(), 1) << "measuring adds nothing";

  ASSERT_EQ(doc.AddCommandPoint(Pt(30, 40)), 1);
  doc.ExecuteCommand(kCmdPaste, kFinishBuildAndClear, 0, nullptr);
  ASSERT_EQ(doc.GetEntityCount(), 3);
  std::string top, bottom;
  doc.GetEntityTextCString(1, top);
  doc.GetEntityTextCString(2, bottom);
  // Only the text and the \x14 byte right after it are compared; what may follow them in the
  // entity's text is left open.
  EXPECT_EQ(top.substr(0, 4), "top\x14");
  EXPECT_EQ(bottom.substr(0, 12), "bottom line\x14");
  // The entered point is the start of the lowest line, so the line above it sits one spacing
  // higher, at 42.5.
  EXPECT_NEAR(EntityPoints(doc, 1)[0].y, 40 + 2.5, kTolerance);
  EXPECT_NEAR(EntityPoints(doc, 2)[0].y, 40, kTolerance);
  EXPECT_NEAR(EntityPoints(doc, 2)[0].x, 30, kTolerance);
  EXPECT_NEAR(EntityPoints(doc, 2)[1].x, 30 + box.maximum.x, kTolerance) << "the widest line fills the box";
}

TEST_F(PasteTest, NothingUsableCancelsTheCommand) {
  // The cast gives the three values one type, without which the list's element type could not be
  // deduced. The null stands for a clipboard with nothing on it, the last text for one made of
  // line ends only.
  for (const char* text : {static_cast<const char*>(nullptr), "", "\r\n\n"}) {
    SCOPED_TRACE(text ? text : "empty clipboard");
    platform::EmptyClipboard();
    if (text) {
      ASSERT_TRUE(platform::SetClipboardText(text));
    }
    doc.OnEditPaste();
    EXPECT_NE(doc.m_wRunningCommand, kCmdPaste);
    EXPECT_EQ(doc.GetEntityCount(), 1);
    // Unlike a damaged drawing, having nothing to paste ends the command without a message.
    EXPECT_TRUE(boxes.boxes.empty());
  }
}

TEST_F(PasteTest, UpdateEnablesPasteForTheDrawingFormatOrText) {
  struct Case {
    const char* name;
    std::function<void()> fill;
    bool blocked;
    bool enabled;
  };
  const std::vector<std::uint8_t> drawing = CopiedStream({Pt(2, 3)});
  // The other program's format follows the drawing with no emptying in between, so its expected
  // result holds only if setting data replaces what the clipboard held before.
  const Case cases[] = {
      {"nothing", [] { platform::EmptyClipboard(); }, false, false},
      {"text", [] { platform::SetClipboardText("a line"); }, false, true},
      {"drawing", [&] { platform::SetClipboardData(AppClipboardFormat(), drawing); }, false, true},
      {"another program's format",
       [] { platform::SetClipboardData(platform::RegisterClipboardFormat("Other Program"), {1, 2, 3}); }, false,
       false},
      {"drawing, command blocked", [&] { platform::SetClipboardData(AppClipboardFormat(), drawing); }, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.fill();
    DocUpdateFacts facts;
    if (c.blocked) facts.blocked = [](std::uint16_t id) { return id == kCmdPaste; };
    DocCommandUpdate item;
    item.id = kCmdPaste;
    // Starts as the opposite of the expected state, so an update that leaves the item untouched
    // fails.
    item.enabled = !c.enabled;
    ASSERT_TRUE(UpdateDocCommand(doc, facts, item));
    EXPECT_EQ(item.enabled, c.enabled);
  }
}

TEST_F(PasteTest, BothPasteIdsStartTheFirstStage) {
  // Start refuses and Execute does nothing, so the running command and the drag box checked below
  // cannot have come from the engine.
  struct Engine : DocCommandEngine {
    int Start(CHALVDoc&, std::uint16_t, std::uint16_t) override { return 0; }
    void Execute(CHALVDoc&, std::uint16_t, std::uint16_t) override {}
    void Feedback(CHALVDoc&, std::uint16_t) override {}
    bool InputLocked() const override { return false; }
    void Beep() override {}
  } engine;
  PutOnClipboard(CopiedStream({Pt(7, 4)}));
  for (const std::uint16_t id : {std::uint16_t{10006}, kCmdPaste}) {
    SCOPED_TRACE(id);
    // Emptied for each id, so that the width of 10 must come from this round's first stage and not
    // from the one before.
    doc.m_dragPick.box = DragBoxBlock{};
    ASSERT_TRUE(RunDocCommand(doc, id, engine));
    EXPECT_EQ(doc.m_wRunningCommand, kCmdPaste);
    EXPECT_NEAR(doc.m_dragPick.box.maximum.x, 10.0, kTolerance);
    doc.ExecuteCommand(kCmdPaste, 0x0004, 0, nullptr);
  }
}

}  // namespace
