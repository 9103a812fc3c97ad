// Macro Execute on the real frame, engine and drawing: programs chosen in
// the dialog or named by the command text run to their end, post their
// commands with the hand-shake, change the drawing and are stopped by Stop
// Macro; the runner is gone afterwards.

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <utility>

#include "app/filecmdfixture.h"
#include "commands/create/cmdsave.h"
#include "document/docfixture.h"
#include "frame/childframe.h"
#include "macro/host/appmacrohost.h"
#include "macro/host/macrocommands.h"
#include "macro/runner.h"

namespace {

constexpr std::uint16_t kCmdFileNew = 57600;
constexpr std::uint16_t kCmdMacroExecute = 10123;
constexpr std::uint16_t kCmdStopMacroItem = 10187;
constexpr std::uint16_t kParamFileName = 41037;

class MacroExecute : public filecmdtest::DrawingWindowsFixture {
 protected:
  CHALVDoc& NewDrawing() {
    // As in the running program: the start-up is over, so the rules that
    // hold commands back while a program runs apply.
    app().m_startup.complete = true;
    std::vector<platform::AcceleratorTable> tables;
    for (const char* name : {"IDR_ACCELERATOR2", "IDR_ACCELERATOR1", "IDR_ACCELERATOR4", "IDR_ACCELERATOR5"})
      if (const platform::AcceleratorTable* t = platform::FindAcceleratorTable(name)) tables.push_back(*t);
    frame().Window()->SetAcceleratorTables(std::move(tables));
    Command(kCmdFileNew);
    Pump();
    EXPECT_NE(frame().GetActiveChildDocument(), nullptr);
    return *frame().GetActiveChildDocument();
  }
  std::string WriteProgram(const std::string& name, const std::string& text) {
    const std::string path = scoped.settingsDir.path() + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  // Runs the queue until the runner is gone (or the guard ends).
  void RunToEnd() {
    for (int i = 0; i < 200 && app().m_macro.runner; ++i) Pump();
    Pump();
  }
  std::vector<std::string> AcceleratorNames() {
    std::vector<std::string> names;
    for (const platform::AcceleratorTable& t : frame().Window()->AcceleratorTables()) names.push_back(t.name);
    return names;
  }
  std::vector<std::string> BoxTexts() const {
    std::vector<std::string> texts;
    for (const auto& b : boxes.boxes) texts.push_back(b.text);
    return texts;
  }
};

TEST_F(MacroExecute, AProgramFromTheDialogRunsOnTheDrawingAndEnds) {
  CHALVDoc& doc = NewDrawing();
  doctest::AddLine(doc, 0, 0, 30, 40);
  const std::string path = WriteProgram("red.tqs",
                                        "' Turns entity 1 red after a regeneration.\n"
                                        "REGEN\n"
                                        "ENTITY 1\n"
                                        "PUTATTR 1, 1, 0, 0, 0, 255, 0, 0\n"
                                        "MESSAGE \"LENGTH\", LENGTH(1) * SYS(32), SYS(9)\n");
  AnswerDialogWith({path});
  Command(kCmdMacroExecute, platform::kOriginMenu);
  RunToEnd();
  EXPECT_EQ(app().m_macro.runner, nullptr);
  EXPECT_EQ(app().m_macro.runnerWindow, nullptr);
  EXPECT_EQ(frame().m_macroWait.runnerWindow, platform::kNoWindow);
  EXPECT_EQ(static_cast<std::uint32_t>(doc.GetEntityColor(0)), 0x020000FFu);
  ASSERT_EQ(BoxTexts(), std::vector<std::string>{"LENGTH 50.000 1.000"});
  EXPECT_EQ(boxes.boxes[0].caption, " ");
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_EQ(app().m_strPathDir[kTarquellDir], scoped.settingsDir.path());
}

TEST_F(MacroExecute, TheCommandTextTriesTheExtensionsInTurn) {
  NewDrawing();
  const std::string folder = scoped.settingsDir.path();
  WriteProgram("DEMO.TQX", macro::CompileProgramText("MESSAGE \"COMPILED\"\n"));
  WriteProgram("DEMO.TQS", "MESSAGE \"SOURCE\"\n");
  app().AddPendingParameter(kParamFileName, folder + "/demo");
  Command(kCmdMacroExecute, platform::kOriginCommandLine);
  RunToEnd();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"SOURCE"});
  boxes.boxes.clear();
  std::remove((folder + "/DEMO.TQS").c_str());
  app().AddPendingParameter(kParamFileName, folder + "\\Demo");
  Command(kCmdMacroExecute, platform::kOriginCommandLine);
  RunToEnd();
  EXPECT_EQ(BoxTexts(), std::vector<std::string>{"COMPILED"});
  boxes.boxes.clear();
  app().AddPendingParameter(kParamFileName, folder + "/missing");
  Command(kCmdMacroExecute, platform::kOriginCommandLine);
  RunToEnd();
  ASSERT_FALSE(boxes.boxes.empty());
  EXPECT_EQ(boxes.boxes[0].text, folder + "/missing.TQX was not found!");
  EXPECT_EQ(app().m_macro.runner, nullptr);
}

TEST_F(MacroExecute, AnErrorOnTheFirstLoadShowsItsBoxAndTheRunnerGoes) {
  NewDrawing();
  const std::string path = WriteProgram("long.tqs", "PRINT 1\nTOOLONGL:\n");
  AnswerDialogWith({path});
  Command(kCmdMacroExecute);
  RunToEnd();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("Error 55."), std::string::npos);
  EXPECT_EQ(app().m_macro.runner, nullptr);
}

TEST_F(MacroExecute, StopMacroEndsAProgramThatWaitsForPoints) {
  NewDrawing();
  const std::vector<std::string> normalAccelerators = AcceleratorNames();
  const std::string path = WriteProgram("points.tqs", "SETPOINT \"Where?\", 2\nMESSAGE \"NEVER\"\n");
  AnswerDialogWith({path});
  Command(kCmdMacroExecute);
  for (int i = 0; i < 20; ++i) Pump();
  macro::CMacroRunner* runner = app().m_macro.runner;
  ASSERT_NE(runner, nullptr);
  EXPECT_EQ(runner->AwaitedCommand(), macro::kCmdProgramPoints);
  EXPECT_EQ(frame().m_strMacroPrompt, "Where?");
  EXPECT_EQ(AcceleratorNames(), normalAccelerators) << "waiting for its points, the keys are the frame's again";
  Command(kCmdStopMacroItem);
  RunToEnd();
  EXPECT_EQ(app().m_macro.runner, nullptr);
  EXPECT_TRUE(boxes.boxes.empty());
}

// A box that makes the other drawing active while it shows, as a click on
// its window would.
class SwitchingBox : public platform::MessageBoxPresenter {
 public:
  explicit SwitchingBox(std::function<void()> switchDrawing) : switch_(std::move(switchDrawing)) {}
  int Show(std::string_view text, std::string_view, unsigned style) override {
    texts.emplace_back(text);
    if (switch_) std::exchange(switch_, nullptr)();
    return platform::DefaultAnswer(style);
  }
  std::vector<std::string> texts;

 private:
  std::function<void()> switch_;
};

// Each statement works on the drawing that is active when it runs: after
// the user switches drawings during a box, the next line changes the
// drawing now active and leaves the first as it was.
TEST_F(MacroExecute, StatementsTakeTheDrawingActiveWhenTheyRun) {
  constexpr std::uint32_t kRed = 0x020000FFu;
  CHALVDoc& second = NewDrawing();
  doctest::AddLine(second, 0, 0, 10, 0);
  CHALVDoc& first = NewDrawing();
  doctest::AddLine(first, 0, 0, 10, 0);
  const std::uint32_t firstColour = static_cast<std::uint32_t>(first.GetEntityColor(0));
  ASSERT_EQ(frame().GetActiveChildDocument(), &first);
  CHALVFrame* secondFrame = docs().FrameOfView(second.Views()[0]);
  ASSERT_NE(secondFrame, nullptr);
  SwitchingBox box([&] { frame().Window()->ActivateChild(*secondFrame->Window()); });
  app().SetMessageBoxPresenter(&box);
  const std::string path = WriteProgram("switch.tqs",
                                        "MESSAGE \"SWITCH\"\n"
                                        "PUTATTR 1, 1, 0, 0, 0, 255, 0, 0\n"
                                        "MESSAGE \"DONE\"\n");
  AnswerDialogWith({path});
  Command(kCmdMacroExecute, platform::kOriginMenu);
  RunToEnd();
  app().SetMessageBoxPresenter(&boxes);
  EXPECT_EQ(box.texts, (std::vector<std::string>{"SWITCH", "DONE"}));
  EXPECT_EQ(frame().GetActiveChildDocument(), &second);
  EXPECT_EQ(static_cast<std::uint32_t>(second.GetEntityColor(0)), kRed);
  EXPECT_EQ(static_cast<std::uint32_t>(first.GetEntityColor(0)), firstColour);
  EXPECT_EQ(app().m_macro.runner, nullptr);
}

// While a program's lines run, the keys stay keys in the queue for Escape
// and ANYKEY: the frame translates the break key only.
TEST_F(MacroExecute, WhileTheLinesRunOnlyTheBreakKeyIsAnAccelerator) {
  NewDrawing();
  const std::vector<std::string> normal = AcceleratorNames();
  ASSERT_GT(normal.size(), 1u);
  macro::AppMacroHost host(app());
  host.ProgramLinesRunning(true);
  EXPECT_EQ(AcceleratorNames(), std::vector<std::string>{"IDR_ACCELERATOR4"});
  host.ProgramLinesRunning(true);
  host.ProgramLinesRunning(false);
  EXPECT_EQ(AcceleratorNames(), normal);
  host.ProgramLinesRunning(true);
  host.ProgramStopped();  // a stop restores them too
  EXPECT_EQ(AcceleratorNames(), normal);
}

// AREA, LENGTH and VOLUME on the drawing, in drawing units: a closed
// line, a full circle, a grid's whole surface (asked by its header or a
// row) and a box solid's volume; what does not exist measures 0.
TEST_F(MacroExecute, AreaLengthAndVolumeMeasureTheDrawing) {
  CHALVDoc& doc = NewDrawing();
  doc.m_dDrawingUnit = 2.0;
  using doctest::Pt;
  ASSERT_EQ(doctest::Add(doc, kEntVector, {Pt(0, 0), Pt(20, 0), Pt(20, 20), Pt(0, 20), Pt(0, 0)}), 1);
  ASSERT_EQ(doctest::Add(doc, kEntCircleArc, {Pt(0, 0), Pt(10, 0), Pt(10, 0)}), 1);
  ASSERT_EQ(doctest::Add(doc, kEntGridHeader, doctest::Points(2)), 1);
  ASSERT_EQ(doctest::Add(doc, kEntGridRow, {Pt(0, 0), Pt(2, 0), Pt(8, 0)}), 1);
  ASSERT_EQ(doctest::Add(doc, kEntGridRow, {Pt(0, 2), Pt(2, 2), Pt(8, 2)}), 1);
  doctest::Points corners{Pt(0, 0, 0), Pt(4, 6, 8)};
  CHALVCmdSave save(&doc);
  ASSERT_EQ(save.Box(corners.data(), 2), 1);
  const int solid = doc.GetEntitySolid(doc.GetEntityCount() - 1);
  ASSERT_NE(solid, 0);
  const std::string path = WriteProgram("measure.tqs",
                                        "S = " + std::to_string(solid) +
                                            "\n"
                                            "MESSAGE AREA(1), LENGTH(1), AREA(2), AREA(3), AREA(5)\n"
                                            "MESSAGE VOLUME(S), VOLUME(0), VOLUME(S + 100), AREA(999)\n");
  AnswerDialogWith({path});
  Command(kCmdMacroExecute, platform::kOriginMenu);
  RunToEnd();
  EXPECT_EQ(BoxTexts(), (std::vector<std::string>{"100.000 40.000 78.540 4.000 4.000", "24.000 0.000 0.000 0.000"}));
}

}  // namespace
