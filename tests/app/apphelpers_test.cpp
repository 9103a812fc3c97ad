/*
 * Exercises the application object's small helpers and the auto-save idle step without a real
 * clock, message box or document. Most tests build a fresh ScopedApp, set its members or ini
 * entries, call one helper and check both the result and the state left in the app. Time reaches
 * the app through SetClock, so a FakeClock decides what a wait sees and records how long it slept.
 * AutoSaveIdleStep needs no app: it is given the interval, a due flag it may clear and a list of
 * targets, here FakeDocuments that count the saves asked of them.
 */
#include "app/apphelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "app/coresettings.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"

namespace {

using testsupport::ScopedApp;

// Takes the calendar year and a month from 1 to 12 and shifts them to what std::tm holds: years
// since 1900 and months from 0. March 1998 becomes tm_year 98 and tm_mon 2. The weekday and day of
// the year stay zero.
std::tm Utc(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  return t;
}

// A clock that stands still until slept on; rate 0 keeps it standing still.
class FakeClock : public AppClock {
 public:
  // Time is kept in milliseconds so that sleeps shorter than a second add up. The long long factor
  // makes the product 64-bit.
  explicit FakeClock(std::time_t start, int msPerMsSlept = 1) : now_ms_(start * 1000LL), rate_(msPerMsSlept) {}
  std::tm NowUtc() override {
    // The division drops the part second: 600 ms after the start still reads as the starting
    // second, and 1100 ms reads as the next.
    const std::time_t t = static_cast<std::time_t>(now_ms_ / 1000);
    std::tm out{};
    gmtime_r(&t, &out);
    return out;
  }
  void SleepMs(unsigned ms) override {
    // Counts the time asked for, whatever the rate, so a test can measure the waiting even when
    // the clock does not move.
    slept_ms += ms;
    now_ms_ += static_cast<long long>(ms) * rate_;
  }
  // Moves the time without counting it as sleep, which keeps slept_ms a measure of the app's own
  // waiting.
  void Advance(long long ms) { now_ms_ += ms; }
  long long slept_ms = 0;

 private:
  long long now_ms_;
  int rate_;
};

constexpr std::time_t k1998 = 889106829;  // 1998-03-05 14:07:09 UTC

// ---- Time stamps ------------------------------------------------------------------

TEST(AppHelpers, PackTimeStampFields) {
  // A stamp holds, from the top bit down, the year since 1996 in 6 bits, month in 4, day in 5,
  // hour in 5, minute in 6 and second in 6. For the first case that is 2 << 26, 3 << 22, 5 << 17,
  // 14 << 12, 7 << 6 and 9, together 0x08CAE1C9. Only the low 6 bits of the year count, so 1995
  // gives 63 and 2060 gives 0, and stamps order by time only within 1996 to 2059.
  struct Case {
    std::tm time;
    std::uint32_t stamp;
  } cases[] = {
      {Utc(1998, 3, 5, 14, 7, 9), 0x08CAE1C9},
      {Utc(1996, 1, 1, 0, 0, 0), (1u << 22) | (1u << 17)},
      {Utc(2059, 12, 31, 23, 59, 59), (63u << 26) | (12u << 22) | (31u << 17) | (23u << 12) | (59u << 6) | 59u},
      {Utc(2060, 1, 1, 0, 0, 0), (1u << 22) | (1u << 17)},  // the year wraps after 64
      {Utc(1995, 6, 1, 0, 0, 0), (63u << 26) | (6u << 22) | (1u << 17)},
  };
  for (const Case& c : cases) EXPECT_EQ(CHALVApp::PackTimeStamp(c.time), c.stamp) << std::hex << c.stamp;
}

TEST(AppHelpers, TimeStampNowUsesTheClock) {
  ScopedApp s;
  FakeClock clock(k1998);
  s.app.SetClock(&clock);
  EXPECT_EQ(s.app.SetTimeStampNow(), 0x08CAE1C9u);
  EXPECT_EQ(s.app.m_nTimeStamp, 0x08CAE1C9u);
}

TEST(AppHelpers, WaitForNewTimeStampIsStrictlyIncreasing) {
  ScopedApp s;
  FakeClock clock(k1998);
  s.app.SetClock(&clock);
  std::uint32_t last = s.app.SetTimeStampNow();
  for (int i = 0; i < 5; ++i) {
    // In the first round the clock stands 100 ms into the second already stamped. One sleep brings
    // it to 600 ms, the same second, and the next to 1100 ms, where a larger stamp is due.
    clock.Advance(100);  // asked again within the same second
    const std::uint32_t next = s.app.WaitForNewTimeStamp();
    EXPECT_GT(next, last);
    last = next;
  }
  // Each wait sleeps in 500 ms steps until the second has passed.
  EXPECT_GE(clock.slept_ms, 5 * 500);
  EXPECT_EQ(clock.slept_ms % 500, 0);
  // The stamp handed out is also the one stored, which is what the next wait has to exceed.
  EXPECT_EQ(s.app.m_nTimeStamp, last);
}

TEST(AppHelpers, WaitForNewTimeStampNeverRepeatsOnABadClock) {
  ScopedApp s;
  FakeClock stopped(k1998, 0);
  s.app.SetClock(&stopped);
  const std::uint32_t a = s.app.WaitForNewTimeStamp();
  const std::uint32_t b = s.app.WaitForNewTimeStamp();
  // The clock shows one and the same second throughout, so the larger stamp cannot come from it;
  // it has to be derived from the previous one.
  EXPECT_GT(b, a);
  // The bound is ten sleeps of 500 ms for each of the two calls, 10000 ms in all. Without a limit
  // the wait would hang on a stopped clock.
  EXPECT_LE(stopped.slept_ms, 2 * 10 * 500);  // gives up after a few seconds

  // A clock set back must not hand out an earlier or equal stamp.
  FakeClock back(k1998 - 3600);
  // This clock does run, but it starts an hour behind, far more than a few seconds of sleeping can
  // make up. The stored stamp outlives the change of clock and still sets the lower limit.
  s.app.SetClock(&back);
  EXPECT_GT(s.app.WaitForNewTimeStamp(), b);
}

// ---- Directory of a path -----------------------------------------------------------

TEST(AppHelpers, GetPathDirectory) {
  // The cut is at the last separator of either kind, and the separator itself is dropped. A name
  // alone, or one directly under the root, gives an empty directory, so a caller cannot tell those
  // two apart.
  struct Case {
    const char* path;
    const char* directory;
  } cases[] = {
      {"C:\\DRAW\\PLAN.HV", "C:\\DRAW"},
      {"PLAN.HV", ""},
      {"\\PLAN.HV", ""},
      {"C:\\DRAW\\", "C:\\DRAW"},
      {"/home/user/plan.hv", "/home/user"},
      {"/plan.hv", ""},
      {"a/b\\c.hv", "a/b"},
  };
  for (const Case& c : cases) {
    std::string dir = "old";
    CHALVApp::GetPathDirectory(c.path, dir);
    EXPECT_EQ(dir, c.directory) << c.path;
  }
  // An empty path leaves the output as it was, unlike a bare file name, which empties it.
  std::string untouched = "old";
  CHALVApp::GetPathDirectory("", untouched);
  EXPECT_EQ(untouched, "old");
}

// ---- Search paths --------------------------------------------------------------

TEST(AppHelpers, AddSearchPathKeysByUpperCase) {
  ScopedApp s;
  s.app.AddSearchPath(0, "c:\\pics\\");
  s.app.AddSearchPath(0, "C:\\Pics\\");  // the same directory
  s.app.AddSearchPath(0, "");
  s.app.AddSearchPath(3, "d:\\x\\");  // no such list
  const auto& list = s.app.m_searchPaths[0];
  ASSERT_EQ(list.size(), 1u);
  // The upper-case key serves for comparing, while the directory keeps the spelling of the first
  // call. A later duplicate does not replace it.
  EXPECT_EQ(list[0].key, "C:\\PICS\\");
  EXPECT_EQ(list[0].directory, "c:\\pics\\");
  EXPECT_TRUE(list[0].addedWhileRunning);
  EXPECT_TRUE(s.app.m_searchPaths[1].empty());
}

TEST(AppHelpers, FindInSearchPathsTriesEachDirectory) {
  ScopedApp s;
  testsupport::TempDir first, second;
  second.Write("tree.bmp", "x");
  first.Write("rock.bmp", "x");
  // The trailing slash is needed, because directory and file name are joined with nothing between
  // them.
  s.app.AddSearchPath(0, first.path() + "/");
  s.app.AddSearchPath(0, second.path() + "/");
  s.app.AddSearchPath(1, second.path() + "/");

  std::string found = "none";
  // The file lies only in the second directory, so a miss in the first must not end the search.
  EXPECT_EQ(s.app.FindInSearchPaths(0, "tree.bmp", found), 1);
  EXPECT_EQ(found, second.path() + "/tree.bmp");
  EXPECT_EQ(s.app.FindInSearchPaths(0, "rock.bmp", found), 1);
  EXPECT_EQ(found, first.path() + "/rock.bmp");

  // The file name is appended as given, the lists are separate, and a miss
  // leaves the output alone.
  found = "none";
  EXPECT_EQ(s.app.FindInSearchPaths(1, "rock.bmp", found), 0);
  EXPECT_EQ(s.app.FindInSearchPaths(2, "tree.bmp", found), 0);
  // This miss relies on a file system that tells upper from lower case.
  EXPECT_EQ(s.app.FindInSearchPaths(0, "TREE.BMP", found), 0);
  EXPECT_EQ(found, "none");
}

TEST(AppHelpers, SearchPathsLoadAndSave) {
  ScopedApp s;
  // The count covers Path0 to Path3. Path1 is absent and is skipped without ending the load, Path3
  // is dropped as a duplicate by its upper-case key, and Path4 lies past the count, which leaves
  // two entries.
  WriteIniInt("SYMBOLPATH", "TotalPath", 4);
  WriteIniString("SYMBOLPATH", "Path0", "/sym/a/");
  WriteIniString("SYMBOLPATH", "Path2", "/sym/b/");
  WriteIniString("SYMBOLPATH", "Path3", "/SYM/A/");  // the same as Path0
  WriteIniString("SYMBOLPATH", "Path4", "/sym/beyond/");
  s.app.LoadSearchPaths(1);
  const auto& list = s.app.m_searchPaths[1];
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].directory, "/sym/a/");
  EXPECT_FALSE(list[0].addedWhileRunning);
  EXPECT_EQ(list[1].directory, "/sym/b/");

  s.app.AddSearchPath(1, "/sym/new/");
  s.app.SaveSearchPaths(1);
  // Saving numbers the entries afresh without gaps: the former Path2 moves to Path1, and the new
  // directory takes Path2.
  EXPECT_EQ(ReadIniInt("SYMBOLPATH", "TotalPath", -1), 3);
  EXPECT_EQ(ReadIniString("SYMBOLPATH", "Path0"), "/sym/a/");
  EXPECT_EQ(ReadIniString("SYMBOLPATH", "Path1"), "/sym/b/");
  EXPECT_EQ(ReadIniString("SYMBOLPATH", "Path2"), "/sym/new/");

  // Another list reads its own section; a count below 1 loads nothing.
  WriteIniInt("TEXTUREPATH", "TotalPath", -2);
  WriteIniString("TEXTUREPATH", "Path0", "/tex/");
  s.app.LoadSearchPaths(2);
  EXPECT_TRUE(s.app.m_searchPaths[2].empty());
  s.app.LoadSearchPaths(0);
  EXPECT_TRUE(s.app.m_searchPaths[0].empty());
}

// ---- Failed command --------------------------------------------------------------

TEST(AppHelpers, ReportCommandFailedShowsWarningAndRecordsTheError) {
  ScopedApp s;
  testsupport::RecordingMessageBox boxes;
  s.app.ReportCommandFailed(17);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Command failed!");
  EXPECT_EQ(boxes.boxes[0].style, platform::kMbOkCancel | platform::kMbIconExclamation);
  // The frame's modal flag is up while the box is shown and down again once the call returns.
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_EQ(s.frame.m_nModal, 0);
  EXPECT_EQ(s.app.m_automation.errorCode, 17);

  // The extra message goes with one failure only.
  s.app.m_nExtraMessageId = 64047;
  s.app.ReportCommandFailed(18);
  s.app.ReportCommandFailed(19);
  ASSERT_EQ(boxes.boxes.size(), 3u);
  EXPECT_EQ(boxes.boxes[1].text, "Command failed!\nToo many entities in the drawing!");
  EXPECT_EQ(boxes.boxes[2].text, "Command failed!");
  EXPECT_EQ(s.app.m_nExtraMessageId, 0);
  EXPECT_EQ(s.app.m_automation.errorCode, 19);
}

// ---- Recording options, Save As Line, automation selection, scales --------------

TEST(AppHelpers, RecordOptionByCommandFamily) {
  ScopedApp s;
  auto& opt = s.app.m_cmdOptions.recordOption;
  // No slot holds 0, so an expected 0 can only mean that no option applies to that item and
  // command.
  opt = {100, 101, 102, 103, 104, 105};  // distinct, to catch a wrong slot
  const int colour = opt[kRecordColor], layer = opt[kRecordLayer], style = opt[kRecordLineStyle];
  const int start = opt[kRecordStartingPoint];
  constexpr int kPaste = 57637;
  // Items 1 to 4 ask for colour, layer, line style and starting point; 0 and 5 lie outside and
  // give 0. The last case passes -7899, which has the same low 16 bits as 57637 and must be taken
  // for the same command.
  struct Case {
    int item, command, expected;
  } cases[] = {
      {3, kPaste, 0},     {2, kPaste, layer},   {1, kPaste, 0},         // pictures, symbols, paste
      {1, 10025, colour}, {2, 10025, layer},    {3, 10025, style},      // lines and curves
      {3, 0, style},      {3, 10606, style},    {3, 10481, style},
      {1, 10018, colour}, {2, 10541, layer},    {3, 10018, 0},          // solids, texts, ...
      {1, 10077, colour}, {2, 10323, layer},                            // shapes
      {1, 10720, 0},      {2, 10720, 0},        {3, 10720, 0},          // no such attribute
      {4, 10720, start},  {4, kPaste, start},      {5, 10025, 0},          {0, 10025, 0},
      {2, 57637 - 65536, layer},  // compared as signed 16-bit
  };
  for (const Case& c : cases) EXPECT_EQ(s.app.GetRecordOption(c.item, c.command), c.expected) << c.item << "/" << c.command;

  // Shapes record their line style only when they are made as planes.
  s.app.SetSaveAsLineMode(0);
  EXPECT_EQ(s.app.GetRecordOption(3, 10069), 0);
  s.app.SetSaveAsLineMode(1);
  EXPECT_EQ(s.app.GetRecordOption(3, 10069), style);
}

TEST(AppHelpers, SaveAsLineWithoutDrawingUsesTheThreeDimensionalValue) {
  ScopedApp s;
  EXPECT_EQ(s.app.GetSaveAsLineMode(), 1);
  s.app.SetSaveAsLineMode(0);
  EXPECT_EQ(s.app.m_cmdOptions.saveAsLine, 0);
  // One call sets both stored values, so neither keeps its earlier setting.
  EXPECT_EQ(s.app.m_cmdOptions.saveAsLine2D, 0);
  EXPECT_EQ(s.app.GetSaveAsLineMode(), 0);
}

TEST(AppHelpers, AutomationSelectionAndScales) {
  ScopedApp s;
  // Modes 1 to 3 give four times their number; a mode outside that range gives 0.
  const int modes[][2] = {{0, 0}, {1, 4}, {2, 8}, {3, 12}, {4, 0}, {-1, 0}};
  for (const auto& m : modes) {
    s.app.m_automation.selectMode = m[0];
    EXPECT_EQ(s.app.GetAutomationSelectMode(), m[1]);
  }
  // Filled with ones first, so that a clear which did nothing would be noticed.
  s.app.m_automation.selectTypeFilter.fill(1);
  s.app.ClearSelectionTypeFilter();
  for (std::uint8_t f : s.app.m_automation.selectTypeFilter) EXPECT_EQ(f, 0);

  s.app.ResetVaryingScales(1.0f);
  for (float f : s.app.m_varyingScales.factors) EXPECT_EQ(f, 1.0f);
  s.app.ResetVaryingScales(2.5f);
  EXPECT_EQ(s.app.m_varyingScales.factors.front(), 2.5f);
  EXPECT_EQ(s.app.m_varyingScales.factors.back(), 2.5f);
}

// ---- Auto-save idle step ----------------------------------------------------------

class FakeDocument : public AutoSaveTarget {
 public:
  FakeDocument(bool modified, int command, bool writable = true)
      : modified_(modified), command_(command), writable_(writable) {}
  bool IsModified() const override { return modified_; }
  int RunningCommand() const override { return command_; }
  bool AutoSave() override {
    ++saves;
    return writable_;
  }
  // Clears the modified flag, so a later idle step passes this document over.
  void MarkAutoSaved() override {
    modified_ = false;
    autoSaved = true;
  }
  int saves = 0;
  bool autoSaved = false;

 private:
  bool modified_;
  int command_;
  bool writable_;
};

TEST(AppHelpers, AutoSaveSavesIdleModifiedDocuments) {
  FakeDocument idle(true, 10000), picking(true, 10001), clean(false, 10000);
  std::vector<AutoSaveTarget*> docs{&idle, &picking, &clean};
  bool due = true;
  // Commands 10000 and 10001 both count as idle here. The interval is in minutes: 5 x 60 x 1000
  // gives the 300000 ms of the timer.
  AutoSaveIdleResult r = AutoSaveIdleStep(5, due, docs);
  EXPECT_TRUE(r.ran);
  EXPECT_EQ(r.saved, 2);
  EXPECT_FALSE(r.busy);
  EXPECT_EQ(r.timerMs, 300000u);
  EXPECT_FALSE(due);
  EXPECT_TRUE(idle.autoSaved && picking.autoSaved);
  EXPECT_FALSE(idle.IsModified());
  EXPECT_EQ(clean.saves, 0);
}

TEST(AppHelpers, AutoSavePostponesWhileADocumentIsInACommand) {
  FakeDocument idle(true, 10000), busy(true, 10025);
  // The busy document stands first, which shows that the step goes on to save the others after
  // meeting it.
  std::vector<AutoSaveTarget*> docs{&busy, &idle};
  bool due = true;
  AutoSaveIdleResult r = AutoSaveIdleStep(5, due, docs);
  EXPECT_TRUE(r.busy);
  // No timer is asked for, since the due flag stays set and brings the step back. The document
  // saved now is no longer modified, so the retry concerns the busy one.
  EXPECT_EQ(r.timerMs, 0u);
  EXPECT_TRUE(due);  // the next idle time tries again
  EXPECT_EQ(busy.saves, 0);
  EXPECT_TRUE(busy.IsModified());
  EXPECT_TRUE(idle.autoSaved);
}

TEST(AppHelpers, AutoSaveOnlyWhenOnAndDue) {
  FakeDocument doc(true, 10000);
  std::vector<AutoSaveTarget*> docs{&doc};
  bool due = false;
  EXPECT_FALSE(AutoSaveIdleStep(5, due, docs).ran);
  due = true;
  EXPECT_FALSE(AutoSaveIdleStep(0, due, docs).ran);
  // With the interval at 0 the step returns before it touches the flag, so a save that was due
  // stays due.
  EXPECT_TRUE(due);
  EXPECT_EQ(doc.saves, 0);
}

TEST(AppHelpers, AutoSaveFailureKeepsTheDocumentModified) {
  FakeDocument broken(true, 10000, false);
  std::vector<AutoSaveTarget*> docs{&broken};
  bool due = true;
  AutoSaveIdleResult r = AutoSaveIdleStep(2, due, docs);
  EXPECT_EQ(r.failed, 1);
  EXPECT_EQ(r.saved, 0);
  EXPECT_TRUE(broken.IsModified());
  // MarkAutoSaved is called only after a save that succeeded; otherwise the unsaved changes would
  // look saved.
  EXPECT_FALSE(broken.autoSaved);
  EXPECT_EQ(r.timerMs, 120000u);  // tried again at the next interval, not at every idle time
  EXPECT_FALSE(due);
}

}  // namespace
