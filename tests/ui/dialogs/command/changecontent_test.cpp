// Change Content on a shown frame: the Text Content Edit box opens with the
// text's content, OK stores the new content with the old font part under
// one undo step and fits a text's base line to it; Cancel, an empty
// selection and an entity without a content change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dimtext/hvtext.h"
#include "document/textcontent.h"
#include "document/undostore.h"
#include "frame/doccommands.h"
#include "support/later.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/command/textblockdialogs.h"

namespace {

using testsupport::Later;
using D = CTextContentEditDialog;

// The literal is split after \x14 because a hex escape takes every hex digit that follows. Written
// in one piece, the digits after it would become part of the escape.
const std::string kSansPart = std::string("\x14") + "4000000034Liberation Sans";
// The distance from point 0 to point 2 of the test texts, that is, from the base line up to the
// top line.
constexpr double kHeight = 3.0;
constexpr double kTolerance = 1e-9;

PointRecord P(double x, double y) { return PointRecord{x, y, 0.0, 0.0, 0}; }

class ChangeContentTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    app().m_startup.complete = true;
    app().m_defaultFont.faceName = "Liberation Sans";
    app().m_defaultFont.weight = 400;
    app().m_defaultFont.pitchAndFamily = 34;
    doc.SetCommandFeedback(false);
  }

  // Adds one entity to the document and returns its index, which is the last one. The undo history
  // is cleared afterwards so that a test counts only the steps of the change itself.
  std::int32_t Add(unsigned type, std::vector<PointRecord> points, const std::string& text) {
    // The count is taken before the array grows. Taken afterwards, it would pass the eight spare
    // slots off as defining points.
    const auto defining = static_cast<std::int32_t>(points.size());
    points.resize(points.size() + 8);
    EXPECT_EQ(doc.AddEntity(type, points.data(), defining, text, 1), 1);
    const std::int32_t e = doc.GetEntityCount() - 1;
    ClearUndoHistory(doc);
    return e;
  }
  std::int32_t AddText(const std::string& text) {
    // Points 0 and 1 are the ends of the base line, and points 2 and 3 lie above them at the text
    // height.
    return Add(kEntText3D, {P(0, 0), P(10, 0), P(0, kHeight), P(10, kHeight)}, text);
  }
  // Adds to the selection: the flags of other entities stay as they are, so calling it twice
  // selects two entities. The list is rebuilt because the flags were changed directly.
  void Select(std::int32_t e) {
    doc.SetEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }

  std::string Text(std::int32_t e) const {
    std::string s;
    doc.GetEntityTextCString(e, s);
    return s;
  }
  std::vector<PointRecord> Points(std::int32_t e) const {
    // Room for 16 points is handed over together with that limit, and the vector is then cut to
    // the number really returned, so its size can be compared.
    std::vector<PointRecord> points(16);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, points.data(), n, 16);
    points.resize(static_cast<std::size_t>(n));
    return points;
  }

  // Runs Change Content from the menu; `steps` run inside the box, which
  // they must end. The content the box showed is kept.
  void RunWithBox(std::function<void(platform::Dialog&)> steps) {
    // The steps must be queued before the command starts, because OnCommand returns only once the
    // box has been closed. They then run from the message loop of the box itself.
    Later later(app().m_messageLoop, [&] {
      platform::Dialog* running = platform::Dialog::RunningModal();
      // A failed ASSERT leaves only this lambda and not the test, but it keeps the lines below
      // from using a null dialog.
      ASSERT_NE(running, nullptr);
      modalWhileShown = frame().m_nModal;
      shown = running->GetDlgItemText(D::kTextField);
      steps(*running);
    });
    DrawingCommandMapHandler map(frame());
    frame().OnCommand(platform::MakeCommandWParam(kCmdChangeContent, platform::kOriginMenu), 0);
  }
  static std::function<void(platform::Dialog&)> Type(const std::string& content) {
    // The content is captured by value, since the lambda runs after Type has returned.
    return [content](platform::Dialog& box) {
      box.SetDlgItemText(D::kTextField, content);
      box.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdOkButton, 0), 0);
    };
  }
  static void Cancel(platform::Dialog& box) {
    box.WindowProc(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdCancelButton, 0), 0);
  }

  // Starts at -1, a value the modal count of a shown box does not have, so a run in which the
  // steps never came shows up in the check for 1.
  int modalWhileShown = -1;
  std::string shown;
};

// A prompter that records whether it was asked.
class CountingPrompter final : public TextContentPrompter {
 public:
  // Answers like an OK with the text left as it was, so a caller that asks by mistake would go on
  // with the change and be noticed.
  bool AskTextContent(std::string&) override {
    ++asked;
    return true;
  }
  int asked = 0;
};

TEST_F(ChangeContentTest, OkStoresTheContentWithItsFontPartAndOneUndoGivesTheOldTextBack) {
  const std::int32_t e = AddText("Old" + kSansPart);
  Select(e);
  const std::vector<PointRecord> before = Points(e);
  // The count before the command is kept because the box must raise it only while it is open and
  // put it back afterwards.
  const std::int32_t modalBefore = frame().m_nModal;

  RunWithBox(Type("A longer text"));
  EXPECT_EQ(shown, "Old") << "the box shows the content without its font part";
  EXPECT_EQ(modalWhileShown, 1);
  EXPECT_EQ(frame().m_nModal, modalBefore);
  EXPECT_EQ(Text(e), "A longer text" + kSansPart);

  // The base line keeps its start and direction and takes the new width.
  const std::vector<PointRecord> after = Points(e);
  ASSERT_GE(after.size(), 4u);
  // The height is taken from the changed points, so the expected width is measured at the size the
  // text really has.
  const double height = std::hypot(after[2].x - after[0].x, after[2].y - after[0].y);
  // The width depends on the font found on the machine, so it is measured with the text class and
  // not written down as a number.
  const double width = CHVText(&doc, &view, Text(e), nullptr).MeasureWidth(height);
  // With a width of 0, a base line that had collapsed to a point would pass the checks below.
  ASSERT_GT(width, 0.0);
  EXPECT_NEAR(after[0].x, before[0].x, kTolerance);
  EXPECT_NEAR(after[1].x - after[0].x, width, 1e-6);
  EXPECT_NEAR(after[1].y, before[1].y, kTolerance);
  // The upper line must take the same width as the base line, or the box around the text would be
  // skewed.
  EXPECT_NEAR(after[3].x - after[2].x, width, 1e-6);
  EXPECT_NEAR(after[3].y, before[3].y, kTolerance);

  ASSERT_EQ(Undo(doc), 1);
  // Undo may bring the entity back at another index, so it is looked up again as the last one. The
  // count of 1 checked next makes it the only one.
  const std::int32_t back = doc.GetEntityCount() - 1;
  ASSERT_EQ(doc.GetEntityCount(), 1);
  EXPECT_EQ(Text(back), "Old" + kSansPart);
  const std::vector<PointRecord> undone = Points(back);
  ASSERT_EQ(undone.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_NEAR(undone[i].x, before[i].x, kTolerance) << i;
  // One Undo was run, so a count of 0 left over means that the content and the new base line were
  // saved together.
  EXPECT_EQ(doc.m_nUndoSteps, 0) << "the change was one step";
}

TEST_F(ChangeContentTest, ContentKindsKeepOrGainTheirFontPart) {
  struct Case {
    const char* what;
    unsigned type;
    std::vector<PointRecord> points;
    std::string text;
    std::string typed;
    std::string expected;
  };
  std::string withCurrentFont = "New";
  // The application builds the expected suffix from its current font, so this row follows the font
  // set in SetUp without repeating its coding.
  app().AppendTextFontSuffix(withCurrentFont);
  // The rows differ in where the font part comes from. A text that has one keeps it, even when the
  // content is emptied and the font part is all that remains, and a bare text gains one.
  const Case cases[] = {
      {"a text without a font part gets the current font's", kEntText3D,
       {P(0, 0), P(10, 0), P(0, kHeight), P(10, kHeight)}, "Bare", "New", withCurrentFont},
      {"an arc text keeps its font part", kEntTextArc, {P(0, 0), P(10, 0), P(5, 5)}, "Arc" + kSansPart, "New",
       "New" + kSansPart},
      {"an emptied text keeps its font part", kEntText3D, {P(0, 0), P(10, 0), P(0, kHeight), P(10, kHeight)},
       "Old" + kSansPart, "", kSansPart},
  };
  for (const Case& c : cases) {
    // Each row starts with an empty document, so the entity of the row before cannot still be
    // selected and be changed in its place.
    doc.ResetDocument();
    const std::int32_t e = Add(c.type, c.points, c.text);
    Select(e);
    RunWithBox(Type(c.typed));
    EXPECT_EQ(Text(e), c.expected) << c.what;
  }
}

TEST_F(ChangeContentTest, CancelChangesNothingAndSavesNoStep) {
  const std::int32_t e = AddText("Old" + kSansPart);
  Select(e);
  // The check at the end compares with 0, so the count has to start there.
  doc.m_nUndoSteps = 0;
  const std::vector<PointRecord> before = Points(e);
  RunWithBox(Cancel);
  EXPECT_EQ(Text(e), "Old" + kSansPart);
  EXPECT_EQ(Points(e).size(), before.size());
  EXPECT_NEAR(Points(e)[1].x, before[1].x, kTolerance);
  EXPECT_EQ(doc.m_nUndoSteps, 0);
}

TEST_F(ChangeContentTest, NoSelectionOrAnEntityWithoutContentIsRefusedWithoutTheBox) {
  // The line is added first and so comes before the text in the document, which the second row
  // below relies on.
  const std::int32_t line = Add(kEntVector, {P(0, 0), P(5, 5)}, "");
  const std::int32_t text = AddText("Old" + kSansPart);
  doc.m_nUndoSteps = 0;
  struct Case {
    const char* what;
    std::vector<std::int32_t> selected;
  };
  // In the second row the text is selected as well. The command must refuse because of the line
  // and not pass over it to change the text.
  const Case cases[] = {
      {"nothing selected", {}},
      {"a line selected first", {line, text}},
  };
  for (const Case& c : cases) {
    // Select only adds, so the flags of both entities are cleared first. The list is rebuilt after
    // the loops because a row with nothing selected never calls Select.
    for (std::int32_t e : {line, text}) doc.SetEntityFlags(e, 0);
    for (std::int32_t e : c.selected) Select(e);
    doc.RebuildSelectionList();
    ASSERT_EQ(doc.HasSelection() != 0, !c.selected.empty()) << c.what;
    CountingPrompter prompter;
    // The function is called directly with a prompter that only counts. Through the menu, a box
    // opened by mistake would wait for an answer that no queued step gives.
    EXPECT_FALSE(ChangeTextContent(doc, prompter)) << c.what;
    EXPECT_EQ(prompter.asked, 0) << c.what;
    EXPECT_EQ(Text(text), "Old" + kSansPart) << c.what;
    EXPECT_EQ(Text(line), "") << c.what;
    EXPECT_EQ(doc.m_nUndoSteps, 0) << c.what;
  }
}

TEST(ChangeContentKinds, TextsAttributesAndArcTextsCarryAContent) {
  for (unsigned type : {kEntText3D, kEntText2D, kEntAttribute, kEntTextArc}) EXPECT_TRUE(HasEditableContent(type));
  for (unsigned type : {kEntVector, kEntHatch, kEntSymbol, kEntBitmap}) EXPECT_FALSE(HasEditableContent(type));
}

}  // namespace
