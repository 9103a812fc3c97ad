// The symbol refresh, the calculator program, the repeat command and the
// lookups of the files user menus and keys run.

#include "document/usercmds.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "cachefixture.h"
#include "docfixture.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

namespace {

using doctest::Add;
using doctest::AddLine;
using doctest::Pt;

// Given to a symbol insert as its line type: the refresh loads inserts of type 2 from their files
// and passes over those of type 1.
constexpr int kLinkedSymbol = 2;
constexpr int kStoredInDrawing = 1;
constexpr int kVisibleLayer = 1;
constexpr int kHiddenLayer = 7;

// A symbol file of `lines` lines.
void WriteSymbolFile(const std::string& path, int lines) {
  CHALVDoc symbol;
  for (int i = 0; i < lines; ++i) AddLine(symbol, 0, i, 5, i + 5);
  // A failed ASSERT leaves this helper but not the calling test, which would go on without the
  // file.
  ASSERT_TRUE(cachetest::WriteDrawingFile(symbol, path));
}

void AddInsert(CHALVDoc& doc, const char* name, int lineType, int layer) {
  ASSERT_EQ(Add(doc, kEntSymbol, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10)}, name), 1);
  doc.SetEntityLineType(doc.GetEntityCount() - 1, lineType);
  doc.SetEntityLayer(doc.GetEntityCount() - 1, layer);
}

// Gives -1 for a symbol the document has not cached, so that an absent symbol is not taken for a
// cached one with 0 records.
int CachedRecords(const CHALVDoc& doc, const char* name) {
  SymbolRecord record;
  if (doc.FindSymbol(name, record) == 0) return -1;
  return cachetest::RecordCount(record);
}

// The engine the file commands begin and end their command through.
class RecordingEngine final : public DocCommandEngine {
 public:
  int Start(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    // Noted before the answer is given, so a refused start shows up in the list too.
    started.push_back({id, flags});
    return accept ? 1 : 0;
  }
  void Execute(CHALVDoc&, std::uint16_t id, std::uint16_t) override { executed.push_back(id); }
  void Feedback(CHALVDoc&, std::uint16_t) override {}
  // One switch drives both answers: an engine that refuses starts also reports its input as held.
  bool InputLocked() const override { return !accept; }
  void Beep() override {}

  bool accept = true;
  std::vector<std::pair<std::uint16_t, std::uint16_t>> started;
  std::vector<std::uint16_t> executed;
};

class UserCommandsTest : public ::testing::Test {
 protected:
  // The inserts name bare files such as CROSS.HVS, and this search path is where the refresh finds
  // them.
  UserCommandsTest() { scoped.app.AddSearchPath(1, dir.path()); }

  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
};

}  // namespace

// CROSS meets every condition for loading. HIDDEN fails by its layer, STORED by its line type and
// MISSING by its file, so each -1 below has a single cause.
TEST_F(UserCommandsTest, RefreshLoadsMissingLinkedSymbolsOnVisibleLayers) {
  WriteSymbolFile(dir.File("CROSS.HVS"), 2);
  WriteSymbolFile(dir.File("HIDDEN.HVS"), 2);
  WriteSymbolFile(dir.File("STORED.HVS"), 2);
  CHALVDoc doc;
  doc.SetLayerStatus(kHiddenLayer, kLayerEditable);
  AddInsert(doc, "CROSS.HVS", kLinkedSymbol, kVisibleLayer);
  AddInsert(doc, "HIDDEN.HVS", kLinkedSymbol, kHiddenLayer);
  AddInsert(doc, "STORED.HVS", kStoredInDrawing, kVisibleLayer);
  AddInsert(doc, "MISSING.HVS", kLinkedSymbol, kVisibleLayer);

  doc.OnRefreshSymbols();
  EXPECT_EQ(CachedRecords(doc, "CROSS.HVS"), 2);
  EXPECT_EQ(CachedRecords(doc, "HIDDEN.HVS"), -1);
  EXPECT_EQ(CachedRecords(doc, "STORED.HVS"), -1);
  EXPECT_EQ(CachedRecords(doc, "MISSING.HVS"), -1);

  // A later refresh loads what is still missing and keeps what is loaded.
  WriteSymbolFile(dir.File("CROSS.HVS"), 3);
  WriteSymbolFile(dir.File("MISSING.HVS"), 4);
  doc.OnRefreshSymbols();
  // The file now holds 3 lines, so a count of 2 shows that the cached symbol was not read again.
  EXPECT_EQ(CachedRecords(doc, "CROSS.HVS"), 2);
  EXPECT_EQ(CachedRecords(doc, "MISSING.HVS"), 4);
  // The refresh fills the symbol cache and adds no entities: the four inserts are still the whole
  // drawing.
  EXPECT_EQ(doc.GetEntityCount(), 4);
}

TEST_F(UserCommandsTest, RefreshKeepsASymbolWhoseFileWentAway) {
  WriteSymbolFile(dir.File("CROSS.HVS"), 2);
  CHALVDoc doc;
  AddInsert(doc, "CROSS.HVS", kLinkedSymbol, kVisibleLayer);
  doc.OnRefreshSymbols();
  ASSERT_EQ(CachedRecords(doc, "CROSS.HVS"), 2);
  ASSERT_EQ(std::remove(dir.File("CROSS.HVS").c_str()), 0);
  // With the file gone this refresh has nothing to load from, so a count of 2 afterwards means the
  // cached symbol was kept.
  doc.OnRefreshSymbols();
  EXPECT_EQ(CachedRecords(doc, "CROSS.HVS"), 2);
}

TEST_F(UserCommandsTest, CalculatorMissingSaysSoAndStartsNothing) {
  testsupport::RecordingMessageBox boxes;
  // The fresh folder holds no ZUder.Exe, so the start has to fail; the message joins folder and
  // program name with a slash.
  scoped.app.m_strProgramFolder = dir.path();
  CHALVDoc doc;
  doc.OnCalculator();
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Error opening file " + dir.path() + "/ZUder.Exe.\nCheck the path and try it again.");
}

TEST_F(UserCommandsTest, CalculatorBesideTheProgramStarts) {
  testsupport::RecordingMessageBox boxes;
  scoped.app.m_strProgramFolder = dir.path();
  const std::string ran = dir.File("ran");
  // The script leaves its mark in a file, which is how the test learns that it ran.
  const std::string program = dir.Write("ZUder.Exe", "#!/bin/sh\necho started > '" + ran + "'\n");
  // Without the execute bit the system would refuse to run the script.
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  CHALVDoc doc;
  doc.OnCalculator();
  std::string text;
  // The program runs in its own process, so its file is polled: 1000 tries of 10 ms, about 10
  // seconds at most. Empty text counts as not yet, which also covers the moment when the shell has
  // created the file but echo has not written to it.
  for (int tries = 0; tries < 1000 && text.empty(); ++tries) {
    text = testsupport::ReadFile(ran);
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(text, "started\n");
  EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(UserCommandsTest, UserMenuAndAssignedFilesComeFromTheirSettingsFiles) {
  scoped.settingsDir.Write("HV97DEF.INI",
                           "[Startup Program]\nTarquell=*\\start.mac\nExecutable=/opt/tools/run\n");
  scoped.settingsDir.Write("HV97KEY.INI",
                           "[Command-File]\n25003=key.h3m\n[Menu-Command-File]\n25003=menu.h3m\n");
  scoped.app.BuildSettingsFilePaths(scoped.settingsDir.path());
  EXPECT_EQ(UserMenuFile(scoped.app, 11499), "*\\start.mac");
  EXPECT_EQ(UserMenuFile(scoped.app, 11999), "/opt/tools/run");
  EXPECT_EQ(UserMenuFile(scoped.app, 11250), "");  // the string table holds no user-menu files
  EXPECT_EQ(UserMenuFile(scoped.app, 12499), "");
  EXPECT_EQ(UserMenuFile(scoped.app, 10999), "");
  // The key 25003 stands in both sections, so the flag alone decides: false reads [Command-File],
  // true reads [Menu-Command-File]. A number without a key, such as 25004, gives an empty string.
  EXPECT_EQ(AssignedCommandFile(scoped.app, 25003, false), "key.h3m");
  EXPECT_EQ(AssignedCommandFile(scoped.app, 25003, true), "menu.h3m");
  EXPECT_EQ(AssignedCommandFile(scoped.app, 25004, false), "");
}

TEST_F(UserCommandsTest, StartupProgramsAreEmptyWithoutTheirKeys) {
  // One key is present without a value and the other is missing altogether; both have to read as
  // empty.
  scoped.settingsDir.Write("HV97DEF.INI", "[Startup Program]\nTarquell=\n");
  scoped.app.BuildSettingsFilePaths(scoped.settingsDir.path());
  EXPECT_EQ(UserMenuFile(scoped.app, 11499), "");
  EXPECT_EQ(UserMenuFile(scoped.app, 11999), "");
}

TEST_F(UserCommandsTest, MacroProgramsWaitForTheRunningOneAndTheRecorder) {
  EXPECT_TRUE(MacroProgramMayStart(scoped.app));
  int runner = 0;
  scoped.app.m_macro.runnerWindow = &runner;
  EXPECT_FALSE(MacroProgramMayStart(scoped.app));
  // Cleared before the recorder is tried, so that the second refusal can come from the record file
  // alone.
  scoped.app.m_macro.runnerWindow = nullptr;
  std::FILE* recording = std::tmpfile();
  ASSERT_NE(recording, nullptr);
  scoped.app.m_macro.recordFile = recording;
  EXPECT_FALSE(MacroProgramMayStart(scoped.app));
  // Taken back before the stream is closed, so the application is not left pointing at a closed
  // file.
  scoped.app.m_macro.recordFile = nullptr;
  std::fclose(recording);
}

// A key's program begins its command first (ending the running one): a
// command that holds the input refuses it before anything is asked or
// started; otherwise the program from outside is asked about (No: it does
// not start) and the command ends.
TEST_F(UserCommandsTest, AnAssignedProgramBeginsItsCommandFirst) {
  constexpr std::uint16_t kAssignedProgram = 25000;
  constexpr std::uint16_t kThirdProgramKey = 25003;
  constexpr std::int32_t kFromKey = 1;
  constexpr std::uint16_t kEndRunning = 0x0008;
  const std::string program = dir.Write("tool", "#!/bin/sh\nexit 0\n");
  ASSERT_EQ(::chmod(program.c_str(), 0755), 0);
  scoped.settingsDir.Write("HV97KEY.INI", "[Command-File]\n25003=" + program + "\n");
  scoped.app.BuildSettingsFilePaths(scoped.settingsDir.path());
  // Two numbers are in play: 25000 is the command that is begun for an assigned program, while
  // 25003 names the key that sent it and is the number looked up in HV97KEY.INI.
  scoped.frame.m_routing.assignedFileCommand = kThirdProgramKey;
  scoped.frame.m_routing.assignedFileSource = kFromKey;
  testsupport::RecordingMessageBox boxes;  // answers No
  CHALVDoc doc;
  RecordingEngine engine;

  engine.accept = false;
  EXPECT_TRUE(RunUserCommand(doc, kAssignedProgram, engine));
  EXPECT_EQ(engine.started, (std::vector<std::pair<std::uint16_t, std::uint16_t>>{{kAssignedProgram, kEndRunning}}));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_TRUE(engine.executed.empty());

  engine.accept = true;
  EXPECT_TRUE(RunUserCommand(doc, kAssignedProgram, engine));
  // The count runs over both calls, so the refused one asked nothing.
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find(program), std::string::npos) << boxes.boxes[0].text;
  // The answer was No, yet Execute is still reached once: a command that was begun is also ended.
  EXPECT_EQ(engine.executed, std::vector<std::uint16_t>{kAssignedProgram});
}
