// The files a program names: how its names become paths, what OPEN refuses
// (a FIFO, a folder, a file the host does not let it write) and compiled
// programs read back.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "macro/runner.h"
#include "programharness.h"
#include "support/tempdir.h"

namespace {

namespace fs = std::filesystem;

// The texts of the message boxes of a trace.
std::vector<std::string> Boxes(const std::vector<std::string>& trace) {
  std::vector<std::string> boxes;
  for (const std::string& line : trace)
    if (line.rfind("box ", 0) == 0) boxes.push_back(line.substr(line.find('|') + 1));
  return boxes;
}

TEST(MacroPaths, NamesBecomePathsInTheProgramsFolder) {
  testsupport::TempDir dir;
  dir.Write("Sub/Data.Txt", "x");
  dir.Write("Sub/data.TXT", "y");  // two that differ by case only: the first in byte order
  dir.Write("Other/ONE.TQS", "z");
  macrotest::ProgramRun run;
  run.host().programFolder = dir.File("Other");
  ASSERT_TRUE(run.runner().LoadProgramText("END\n", dir.path()));
  struct Case {
    std::string name;
    std::string path;
  };
  const Case cases[] = {
      {"Sub/Data.Txt", dir.File("Sub/Data.Txt")},
      {"sub\\data.txt", dir.File("Sub/Data.Txt")},   // backslashes, another case
      {"SUB/DATA.TXT", dir.File("Sub/Data.Txt")},
      {"sub/data.TXT", dir.File("Sub/data.TXT")},    // as written when it exists
      {"*\\one.tqs", dir.File("Other/ONE.TQS")},     // "*": the program folder of the settings
      {"*one.tqs", dir.File("Other/ONE.TQS")},
      {"nosuch/data.txt", dir.File("nosuch/data.txt")},  // from the first missing part on as written
      {"sub/NEW.TXT", dir.File("Sub/NEW.TXT")},
      {dir.File("SUB/DATA.TXT"), dir.File("Sub/Data.Txt")},  // an absolute name
  };
  for (const Case& c : cases) EXPECT_EQ(run.runner().ResolvePath(c.name), c.path) << c.name;
}

TEST(MacroPaths, OpenRefusesWhatIsNotARegularFile) {
  testsupport::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.File("PIPE").c_str(), 0600), 0);
  fs::create_directory(dir.File("FOLDER"));
  for (const char* open : {"OPEN \"I\", 1, \"PIPE\"", "OPEN \"O\", 1, \"PIPE\"", "OPEN \"A\", 1, \"PIPE\"",
                           "OPEN \"R\", 1, \"PIPE\", 10", "OPEN \"I\", 1, \"FOLDER\"", "OPEN \"O\", 1, \"FOLDER\""}) {
    macrotest::ProgramRun run;
    run.host().programFolder = dir.path();
    // Without a reader or a writer at its other end, a FIFO would hang the run here.
    const std::vector<std::string> trace =
        run.RunText(std::string("ON ERROR GOTO FAIL\n") + open + "\nMESSAGE \"OPENED\"\nEND\nFAIL:\nMESSAGE ERR(0)\nEND\n", true,
                    dir.path());
    ASSERT_EQ(Boxes(trace).size(), 1u) << open;
    EXPECT_EQ(Boxes(trace)[0], "46.000") << open;
  }
  EXPECT_TRUE(fs::is_fifo(dir.File("PIPE")));
  EXPECT_TRUE(fs::is_directory(dir.File("FOLDER")));
}

TEST(MacroPaths, AHostMayKeepWritesInsideOneFolder) {
  testsupport::TempDir dir;
  fs::create_directory(dir.File("inner"));
  dir.Write("KEEP.TXT", "kept");
  macrotest::ProgramRun run;
  run.host().programFolder = dir.path();
  run.host().writableFolder = dir.File("inner");
  const std::vector<std::string> trace = run.RunText(
      "ON ERROR GOTO FAIL\n"
      "OPEN \"O\", 1, \"inner/OK.TXT\"\nPRINT #1, \"A\"\nCLOSE 1\n"
      "OPEN \"O\", 1, \"inner/../KEEP.TXT\"\n"
      "OPEN \"A\", 1, \"KEEP.TXT\"\n"
      "OPEN \"R\", 1, \"KEEP.TXT\", 4\n"
      "OPEN \"O\", 1, \"inner\"\n"
      "OPEN \"I\", 1, \"KEEP.TXT\"\nINPUT #1, A$\nMESSAGE A$\nEND\n"
      "FAIL:\nMESSAGE ERR(0)\nRESUME NEXT\n",
      true, dir.path());
  EXPECT_EQ(Boxes(trace), (std::vector<std::string>{"46.000", "46.000", "46.000", "46.000", "kept"}));
  EXPECT_EQ(testsupport::ReadFile(dir.File("inner/OK.TXT")), "A\n");
  EXPECT_EQ(testsupport::ReadFile(dir.File("KEEP.TXT")), "kept");
}

// A handler that runs to the end without RESUME starts again; one whose
// label stands after the last line has nothing to run, and the program
// ends instead of going round for ever.
TEST(MacroErrors, AHandlerPastTheLastLineEndsTheProgram) {
  testsupport::TempDir dir;
  for (const char* program : {"ON ERROR GOTO LAST\nMESSAGE \"A\"\nB = 1 / 0\nLAST:", "ON ERROR GOTO LAST\nB = 1 / 0\nLAST:\n"}) {
    macrotest::ProgramRun run;
    run.host().programFolder = dir.path();
    const std::vector<std::string> trace = run.RunText(program, true, dir.path());
    EXPECT_LE(Boxes(trace).size(), 1u) << program;
  }
}

TEST(MacroCompiled, ACompiledProgramRunsAsItsSourceAndHidesItsLines) {
  testsupport::TempDir dir;
  const std::string source = "A = 2\nMESSAGE A * 3\nB = 1 / 0\n";
  const std::string compiled = macro::CompileProgramText(source);
  ASSERT_FALSE(compiled.empty());
  EXPECT_EQ(static_cast<unsigned char>(compiled[0]), 0x1A);
  EXPECT_EQ(compiled.find("MESSAGE"), std::string::npos);
  dir.Write("P.TQS", source);
  dir.Write("P.TQX", compiled);
  macrotest::ProgramRun fromSource;
  macrotest::ProgramRun fromCompiled;
  const std::vector<std::string> a = fromSource.RunFile(dir.File("P.TQS"), true);
  const std::vector<std::string> b = fromCompiled.RunFile(dir.File("P.TQX"), true);
  ASSERT_EQ(a.size(), 3u);  // the message, the error's box, the stop
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(a[0], "box  |6.000");
  EXPECT_EQ(b[0], a[0]);
  // The source's error names its line and shows it; the compiled one only its code.
  EXPECT_NE(a[1].find("Line 3"), std::string::npos) << a[1];
  EXPECT_NE(a[1].find("B = 1 / 0"), std::string::npos) << a[1];
  EXPECT_NE(b[1].find("Error 58."), std::string::npos) << b[1];
  EXPECT_EQ(b[1].find("Line"), std::string::npos) << b[1];
  EXPECT_EQ(b[1].find("1 / 0"), std::string::npos) << b[1];
  EXPECT_EQ(b[2], a[2]);
}

TEST(MacroCompiled, AForeignCompiledFileIsRefusedWhole) {
  testsupport::TempDir dir;
  std::string foreign = "\x1A";
  for (int i = 0; i < 200; ++i) foreign += static_cast<char>((i * 37) & 0xFF);
  dir.Write("F.TQX", foreign);
  macrotest::ProgramRun run;
  const std::vector<std::string> trace = run.RunFile(dir.File("F.TQX"), true);
  ASSERT_EQ(trace.size(), 1u);
  EXPECT_NE(trace[0].find("Error 56."), std::string::npos) << trace[0];
  EXPECT_EQ(run.runner().Lines().Count(), 0u);
}

}  // namespace
