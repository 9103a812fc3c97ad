// The end of the program with changed drawings, in real (offscreen) windows:
// closing the main window (what File Exit does last, and its close box) and
// the end of the session offer every changed drawing for
// saving in turn before anything closes; Cancel or a save that did not
// happen keeps the program and all its drawings; a drawing just opened has
// nothing to undo, and Ctrl+Z then does nothing.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "filecmdfixture.h"
#include "platform/window/messages.h"

namespace {

constexpr std::uint16_t kFileNew = 57600;
constexpr std::uint16_t kFileOpen = 57601;
constexpr std::uint16_t kUndo = 57643;

class ExitSave : public filecmdtest::DrawingWindowsFixture {
 protected:
  // A new drawing with one line, changed.
  CHALVDoc* ChangedDrawing() {
    Command(kFileNew);
    CHALVDoc* doc = docs().Document(docs().DocumentCount() - 1);
    doctest::AddLine(*doc, 0, 0, 5, 5);
    doc->SetModifiedFlag(true);
    return doc;
  }
  // An opened drawing of one line, then changed.
  CHALVDoc* ChangedOpenedDrawing(const std::string& name) {
    AnswerDialogWith({SavedDrawing(name)});
    Command(kFileOpen);
    CHALVDoc* doc = docs().Document(docs().DocumentCount() - 1);
    doctest::AddLine(*doc, 5, 5, 9, 1);
    doc->SetModifiedFlag(true);
    return doc;
  }
  std::size_t LinesOnDisk(const std::string& name) {
    CHALVDoc doc;
    if (CompoundDocument(doc).OpenDocument(scoped.settingsDir.path() + "/" + name) != 1) return 0;
    return static_cast<std::size_t>(doc.GetEntityCount());
  }
  // The main window's close box.
  void CloseMainWindow() { app().m_messageLoop.SendMessage(frame().Handle(), platform::kWmClose, 0, 0); }
  std::vector<std::string> Questions() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    return texts;
  }
};

TEST_F(ExitSave, EveryChangedDrawingIsAskedInTurnAndCancelKeepsThemAll) {
  ChangedOpenedDrawing("first.hv");
  ChangedDrawing();
  ChangedOpenedDrawing("third.hv");
  boxes.answers = {platform::kIdYes, platform::kIdNo, platform::kIdCancel};
  CloseMainWindow();
  EXPECT_EQ(Questions(), (std::vector<std::string>{"Save changes to first?", "Save changes to Untitled-1?",
                                                    "Save changes to third?"}));
  EXPECT_NE(frame().Window(), nullptr) << "the program goes on";
  EXPECT_EQ(docs().DocumentCount(), 3u) << "nothing closed";
  EXPECT_EQ(LinesOnDisk("first.hv"), 2u) << "Yes saved it";
  EXPECT_EQ(LinesOnDisk("third.hv"), 1u);

  // The second close asks only about the drawings still changed.
  boxes.boxes.clear();
  boxes.answers = {platform::kIdNo, platform::kIdNo};
  CloseMainWindow();
  EXPECT_EQ(Questions(), (std::vector<std::string>{"Save changes to Untitled-1?", "Save changes to third?"}));
  EXPECT_EQ(frame().Window(), nullptr) << "the main window closed";
  EXPECT_EQ(LinesOnDisk("third.hv"), 1u) << "No left the file as it was";
}

TEST_F(ExitSave, AnUnnamedDrawingWhoseSaveIsCancelledKeepsTheProgram) {
  ChangedDrawing();
  boxes.answers = {platform::kIdYes};
  AnswerDialogWith({});  // the Save As dialog is cancelled
  CloseMainWindow();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  ASSERT_EQ(requests.size(), 1u) << "Yes asks for a name";
  EXPECT_NE(frame().Window(), nullptr);
  EXPECT_EQ(docs().DocumentCount(), 1u);
  EXPECT_TRUE(docs().Document(0)->IsModified());
}

TEST_F(ExitSave, TheSessionsEndAsksAndARefusalAnswersNo) {
  ChangedOpenedDrawing("session.hv");
  boxes.answers = {platform::kIdCancel};
  EXPECT_EQ(app().m_messageLoop.SendMessage(frame().Handle(), platform::kWmQueryEndSession, 0, 0), 0);
  EXPECT_NE(frame().Window(), nullptr);
  EXPECT_EQ(boxes.boxes.size(), 1u);

  boxes.answers = {platform::kIdYes};
  EXPECT_EQ(app().m_messageLoop.SendMessage(frame().Handle(), platform::kWmQueryEndSession, 0, 0), 1);
  EXPECT_EQ(boxes.boxes.size(), 2u) << "asked once, not again by the close";
  EXPECT_EQ(frame().Window(), nullptr);
  EXPECT_EQ(LinesOnDisk("session.hv"), 2u);
}

TEST_F(ExitSave, ADrawingJustOpenedHasNothingToUndo) {
  // The lines carry the marks of the step that made them.
  {
    CHALVDoc drawn;
    for (int i = 0; i < 3; ++i) doctest::AddLine(drawn, 0, i, 10, i + 5);
    for (std::int32_t i = 0; i < drawn.GetEntityCount(); ++i) {
      EntityRecord r{};
      drawn.GetEntityRecord(i, r);
      r.undoMark = 1;
      drawn.PutEntityRecord(i, r);
    }
    ASSERT_EQ(CompoundDocument(drawn).SaveDocument(scoped.settingsDir.path() + "/marked.hv", ContainerSaveOptions{}), 1);
  }
  AnswerDialogWith({scoped.settingsDir.path() + "/marked.hv"});
  Command(kFileOpen);
  ASSERT_EQ(docs().DocumentCount(), 1u);
  CHALVDoc* doc = docs().Document(0);
  ASSERT_EQ(doc->GetEntityCount(), 3);
  EXPECT_EQ(doc->m_nUndoSteps, 0);
  for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i) {
    EntityRecord r{};
    doc->GetEntityRecord(i, r);
    EXPECT_EQ(r.undoMark, -1) << "entity " << i;
  }
  // Ctrl+Z follows the greyed menu item, and Undo itself finds nothing.
  Command(kUndo, platform::kOriginAccelerator);
  Pump();
  EXPECT_EQ(doc->GetEntityCount(), 3);
  Command(kUndo, platform::kOriginMenu);
  Pump();
  EXPECT_EQ(doc->GetEntityCount(), 3);
}

}  // namespace
