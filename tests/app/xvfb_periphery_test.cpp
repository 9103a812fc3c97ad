// The program's tool windows on a real X server, driven by the keyboard as a
// user does: the calculator computes a bracketed expression into its field;
// a dashed style chosen in the Line Style Box draws the next line dashed; a
// drawing that names a picture which is nowhere asks for it, Skip All lets
// it open, and the drawing saved then still names the picture, so that
// opening the saved copy asks again.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::Click;
using xvfbtest::DrivenRun;
using xvfbtest::kNoWindowManager;

// The Tools and View menus open by Alt and their letters; in each the
// item's own letter chooses it.
constexpr char kCalculatorSteps[] = "key:alt+n k";
constexpr char kLineStyleBoxSteps[] = "key:alt+w l";
// The windows' captions.
constexpr char kCalculatorCaption[] = "Calculator";
constexpr char kLineStyleCaption[] = "Line Style";
constexpr char kMissingFileCaption[] = "Load";

constexpr char kMissingPicture[] = "/nonexistent-folder-of-halvorine-tests/missing-picture.bmp";

bool Inked(const platform::Image& image, int x, int y) { return (image.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu; }

// The row near y with the most ink between x0 and x1, and its runs of ink.
struct InkRow {
  int inked = 0;
  int runs = 0;
};
InkRow BestRow(const platform::Image& image, int x0, int x1, int y) {
  InkRow best;
  for (int row = y - 6; row <= y + 6; ++row) {
    InkRow here;
    bool before = false;
    for (int x = x0; x <= x1; ++x) {
      const bool ink = Inked(image, x, row);
      here.inked += ink ? 1 : 0;
      here.runs += ink && !before ? 1 : 0;
      before = ink;
    }
    if (here.inked > best.inked) best = here;
  }
  return best;
}

class XvfbPeriphery : public xvfbtest::XvfbDriven {};

TEST_F(XvfbPeriphery, TheCalculatorComputesABracketedExpressionIntoItsField) {
  const DrivenRun run = Drive(kNoWindowManager, {"focus", kCalculatorSteps, std::string("waitwindow:") + kCalculatorCaption,
                                                 "type:[2+3]*4", "key:Return", "key:ctrl+a", "key:ctrl+c",
                                                 "cliptextout:field"});
  ASSERT_EQ(run.Value(kCalculatorCaption), "shown") << "Tools > Calculator opened no calculator";
  const std::string field = run.Value("field");
  ASSERT_FALSE(field.empty());
  EXPECT_DOUBLE_EQ(std::strtod(field.c_str(), nullptr), 20.0) << field;
}

TEST_F(XvfbPeriphery, ADashedStyleFromTheLineStyleBoxDrawsTheNextLineDashed) {
  // Inside the drawing window the program opens with.
  constexpr int kFromX = 150, kToX = 800, kLineY = 400;
  const std::vector<std::string> drawLine = {"focus", xvfbtest::kDrawMenu, xvfbtest::kLineItem, Click(kFromX, kLineY),
                                             Click(kToX, kLineY), "key:Return", "key:Escape", "move:1200,990"};
  // A solid line first, for the same place without the box.
  std::vector<std::string> solidSteps = drawLine;
  solidSteps.push_back("shot:line");
  // The box's line-type list has the focus when it opens: Down picks the
  // first dashed type.
  std::vector<std::string> dashedSteps = {"focus", kLineStyleBoxSteps, std::string("waitwindow:") + kLineStyleCaption,
                                          "key:Down"};
  for (const std::string& step : drawLine) dashedSteps.push_back(step);
  dashedSteps.push_back("shot:line");

  const DrivenRun solid = Drive(kNoWindowManager, solidSteps);
  const DrivenRun dashed = Drive(kNoWindowManager, dashedSteps);
  ASSERT_EQ(dashed.Value(kLineStyleCaption), "shown") << "View > Line Style Box opened no box";
  const platform::Image solidShot = solid.Shot("line");
  const platform::Image dashedShot = dashed.Shot("line");
  ASSERT_FALSE(solidShot.IsNull() || dashedShot.IsNull());
  // Well inside the line's ends (the cursor's cross may stand at either).
  const int x0 = kFromX + 40, x1 = kToX - 40;
  const InkRow solidRow = BestRow(solidShot, x0, x1, kLineY);
  const InkRow dashedRow = BestRow(dashedShot, x0, x1, kLineY);
  ASSERT_GT(solidRow.inked, (x1 - x0) * 9 / 10) << "no solid line where it was drawn";
  EXPECT_EQ(solidRow.runs, 1);
  EXPECT_GT(dashedRow.inked, (x1 - x0) / 4) << "no line where it was drawn";
  EXPECT_LT(dashedRow.inked, (x1 - x0) * 9 / 10) << "the line is not dashed";
  EXPECT_GE(dashedRow.runs, 4) << "the line is not dashed";
}

TEST_F(XvfbPeriphery, SkipAllOpensTheDrawingAndItsSavedCopyStillNamesTheMissingPicture) {
  CHALVDoc drawn;
  drawn.m_n2DDrawing = 1;
  std::vector<PointRecord> corners(PointWorkBuffer::kCapacity);
  corners[0] = PointRecord{0, 0, 0, 0, 0};
  corners[1] = PointRecord{100, 80, 0, 0, 0};
  ASSERT_TRUE(drawn.AddEntity(kEntBitmap, corners.data(), 2, kMissingPicture, 0));
  // A picture linked to its file (the line-type field marks how).
  constexpr std::int32_t kLinkedPicture = 2;
  drawn.SetEntityLineType(0, kLinkedPicture);
  const std::string drawing = sandbox_.root.File("with-picture.hv");
  ASSERT_EQ(CompoundDocument(drawn).SaveDocument(drawing, ContainerSaveOptions{}), 1);
  const std::string saved = sandbox_.root.File("saved-after-skip.hv");

  // Skip All is the prompt's third button: Browse has the focus.
  std::vector<std::string> steps = {std::string("waitwindow:") + kMissingFileCaption, "key:Tab", "key:Tab",
                                    "key:space", "focus"};
  for (const std::string& s : xvfbtest::SaveAsSteps(saved)) steps.push_back(s);
  const DrivenRun first = Drive(kNoWindowManager, steps, drawing);
  ASSERT_EQ(first.Value(kMissingFileCaption), "shown") << "the drawing opened without asking for its picture";

  CHALVDoc read;
  ASSERT_EQ(CompoundDocument(read).OpenDocument(saved), 1) << "the drawing was not saved";
  ASSERT_EQ(read.GetEntityCount(), 1);
  std::string name;
  read.GetEntityTextCString(0, name);
  EXPECT_EQ(name, kMissingPicture) << "the skipped picture's name was lost";

  const DrivenRun again = Drive(kNoWindowManager, {std::string("waitwindow:") + kMissingFileCaption, "key:Escape"}, saved);
  EXPECT_EQ(again.Value(kMissingFileCaption), "shown") << "the saved copy does not ask for its picture";
}

}  // namespace
