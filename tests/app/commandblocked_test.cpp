/*
 * Checks the rules that decide whether a command is held back, given the start-up flag, the
 * drawing's kind and content, the interface lock and the origin of the command. The main test runs
 * a table: a State describes the situation, Blocked builds a fresh application and drawing from it
 * and asks IsCommandHeldByRules, and the row holds the expected answer. Two further tests set up
 * the application themselves, one to pass a document explicitly and one to go through lists of
 * ids. The frame is given a pointer to a local drawing, so it is set back to null before that
 * drawing is destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "core/records.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"

namespace {

enum class Content { kEmpty, kEntities, kSelection };

// The defaults describe a started, unlocked program with a 3-D drawing that holds one unselected
// line, so a helper sets only the fields in which its situation differs.
struct State {
  bool startupComplete = true;
  bool document = true;
  bool twoD = false;
  Content content = Content::kEntities;
  bool saveEmptyFile = false;
  std::int32_t lock = 0;      // the interface lock word
  bool runnerWindow = false;  // the macro runner's window exists
  std::uint16_t origin = 0;   // input origin of the command
};

// The command is 32 bits wide so that a row can carry an id above 65535. The query value can
// change the answer for the same state and command: erase under a macro lock is held with 0 and
// free with 1.
struct Case {
  const char* name;
  State state;
  std::uint32_t command;
  int query;
  bool blocked;
};

// A fatal assertion needs a function that returns void, and on failure it leaves only this helper;
// the caller goes on.
void AddLine(CHALVDoc& doc) {
  std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
  points[0] = PointRecord{0.0, 0.0, 0.0, 0.0, 0};
  points[1] = PointRecord{10.0, 5.0, 0.0, 0.0, 0};
  ASSERT_EQ(doc.AddEntity(kEntVector, points.data(), 2, std::string(), 0), 1);
}

// The record is read first and only the selected bit is added, so its other fields go back as they
// were. The selection list is updated as well, so that record and list agree.
void Select(CHALVDoc& doc, std::int32_t entity) {
  EntityRecord r{};
  doc.GetEntityRecord(entity, r);
  r.mark |= kMarkSelected;
  ASSERT_EQ(doc.PutEntityRecord(entity, r), 1);
  doc.SetSelectionListMember(entity, 1);
}

// Any nonzero answer counts as blocked. The drawing is always built, but without st.document the
// frame is never told of it, which is how "no drawing" is produced.
bool Blocked(const State& st, std::uint32_t command, int query) {
  testsupport::ScopedApp s;
  CHALVDoc doc;
  if (st.content != Content::kEmpty) AddLine(doc);
  if (st.content == Content::kSelection) Select(doc, 0);
  doc.m_n2DDrawing = st.twoD ? 1 : 0;
  doc.m_bSaveEmptyFile = st.saveEmptyFile;
  if (st.document) s.frame.SetActiveChildDocument(&doc);
  s.app.m_startup.complete = st.startupComplete;
  s.app.m_nUILock = st.lock;
  // A local int stands in for the runner's window, so its address has to be taken out of the
  // application before this function returns.
  int runner = 0;
  s.app.m_macro.runnerWindow = st.runnerWindow ? &runner : nullptr;
  s.frame.m_routing.inputOrigin = st.origin;
  const int answer = s.app.IsCommandHeldByRules(command, query);
  s.app.m_macro.runnerWindow = nullptr;
  s.frame.SetActiveChildDocument(nullptr);
  return answer != 0;
}

constexpr std::uint32_t kSphere = 10062;
constexpr std::uint32_t kSelectAll = 10133;
constexpr std::uint32_t kSave = 10019;
constexpr std::uint32_t kErase = 10111;
constexpr std::uint32_t kZoomIn = 10038;
constexpr std::uint32_t kPaletteColor = 10250;
constexpr std::uint32_t kCopy = 57634;
constexpr std::uint32_t kOwnCopy = 10004;
constexpr std::uint32_t kTrimDoubleLines = 10431;
constexpr std::uint32_t kLine = 10025;

State Empty2D() {
  State s;
  s.twoD = true;
  s.content = Content::kEmpty;
  return s;
}
State With(Content c, bool twoD = false) {
  State s;
  s.content = c;
  s.twoD = twoD;
  return s;
}
// Lock value 1 holds erase only together with the runner window, which is why both are set here.
// With origin 4 the same erase goes through.
State MacroLocked(Content c, std::uint16_t origin = 0) {
  State s = With(c);
  s.lock = 1;
  s.runnerWindow = true;
  s.origin = origin;
  return s;
}
// Lock value 2 holds erase with no runner window. The origin decides here too: kOriginAutomation
// gets through, kOriginMacro is still held.
State AutomationLocked(Content c, std::uint16_t origin = 0) {
  State s = With(c);
  s.lock = 2;
  s.origin = origin;
  return s;
}

}  // namespace

TEST(CommandBlocked, RulesByStateAndCommand) {
  // Piles up an empty 2-D drawing, a lock and a runner window, so that a free answer can come only
  // from the start-up flag being false.
  State beforeStartup = Empty2D();
  beforeStartup.startupComplete = false;
  beforeStartup.lock = 3;
  beforeStartup.runnerWindow = true;
  State noDocument = MacroLocked(Content::kEmpty);
  noDocument.document = false;
  State saveEmpty = Empty2D();
  saveEmpty.saveEmptyFile = true;
  // The empty-file switch outranks the lock: Save is free here, while Save of a drawing with
  // entities is held under the same macro lock.
  State saveEmptyLocked = MacroLocked(Content::kEmpty);
  saveEmptyLocked.saveEmptyFile = true;
  State lockWithoutRunner = MacroLocked(Content::kSelection);
  lockWithoutRunner.runnerWindow = false;

  // Neighbouring rows differ in little, so a failing one points at a single rule. In the last row
  // 0x10000 + kErase is 75647, whose low 16 bits are 10111; erase itself is held in that state, so
  // the free answer shows that the id is not cut to 16 bits.
  const std::vector<Case> cases = {
      {"before start-up everything runs", beforeStartup, kSphere, 0, false},
      {"before start-up even Save of nothing", beforeStartup, kSave, 0, false},
      {"no drawing, even while locked", noDocument, kErase, 0, false},
      {"no drawing, 3-D command", noDocument, kSphere, 0, false},
      {"sphere in an empty 2-D drawing", Empty2D(), kSphere, 0, true},
      {"select all in an empty 2-D drawing", Empty2D(), kSelectAll, 0, true},
      {"sphere in a 3-D drawing", With(Content::kEntities), kSphere, 0, false},
      {"sphere in a 2-D drawing with entities", With(Content::kEntities, true), kSphere, 0, true},
      {"3-D selection mode in a 2-D drawing", With(Content::kEntities, true), 10001, 0, true},
      {"trim double lines in a 3-D drawing", With(Content::kEntities), kTrimDoubleLines, 0, true},
      {"trim double lines in a 2-D drawing", With(Content::kEntities, true), kTrimDoubleLines, 0, false},
      {"save of an empty drawing", Empty2D(), kSave, 0, true},
      {"save of an empty drawing, query", Empty2D(), kSave, 1, true},
      {"save of an empty drawing allowed by its switch", saveEmpty, kSave, 0, false},
      {"save of an empty drawing allowed while locked", saveEmptyLocked, kSave, 0, false},
      {"save of a drawing with entities", With(Content::kEntities), kSave, 0, false},
      {"save of a drawing with entities while locked", MacroLocked(Content::kEntities), kSave, 0, true},
      {"copy without selection", With(Content::kEntities), kCopy, 0, true},
      {"own copy without selection", With(Content::kEntities), kOwnCopy, 0, true},
      {"copy with a selection", With(Content::kSelection), kCopy, 0, false},
      {"own copy with a selection", With(Content::kSelection), kOwnCopy, 0, false},
      {"erase in an empty drawing (content rule only needs entities)", With(Content::kEmpty), kErase, 0, false},
      {"line in an empty drawing", With(Content::kEmpty), kLine, 0, false},
      {"erase from the menu while a macro locks", MacroLocked(Content::kSelection), kErase, 0, true},
      {"erase from the macro itself", MacroLocked(Content::kSelection, 4), kErase, 0, false},
      {"erase menu state while a macro locks", MacroLocked(Content::kSelection), kErase, 1, false},
      {"zoom in while a macro locks", MacroLocked(Content::kSelection), kZoomIn, 0, false},
      {"palette colour while a macro locks", MacroLocked(Content::kSelection), kPaletteColor, 0, false},
      {"stop macro while a macro locks", MacroLocked(Content::kSelection), 10187, 0, false},
      {"help while a macro locks", MacroLocked(Content::kSelection), 57670, 0, false},
      {"macro lock needs the runner window", lockWithoutRunner, kErase, 0, false},
      {"erase from automation's menu lock", AutomationLocked(Content::kSelection), kErase, 0, true},
      {"erase from automation itself", AutomationLocked(Content::kSelection, platform::kOriginAutomation), kErase, 0, false},
      {"automation lock, macro origin", AutomationLocked(Content::kSelection, platform::kOriginMacro), kErase, 0, true},
      {"user-range command while locked", MacroLocked(Content::kSelection), 11000, 0, true},
      {"identifier outside the program's ranges", MacroLocked(Content::kSelection), 9000, 0, false},
      {"identifier above 16 bits", MacroLocked(Content::kSelection), 0x10000 + kErase, 0, false},
  };
  for (const Case& c : cases) EXPECT_EQ(Blocked(c.state, c.command, c.query), c.blocked) << c.name;
}

// The two drawings get opposite answers: the current one is 3-D with a line, the other is 2-D and
// empty. Select all is therefore free by default and held once the other drawing is passed,
// although the frame still points at the current one.
TEST(CommandBlocked, ExplicitDocumentIsJudgedInsteadOfTheCurrentOne) {
  testsupport::ScopedApp s;
  CHALVDoc current;
  CHALVDoc other;
  AddLine(current);
  other.m_n2DDrawing = 1;
  s.frame.SetActiveChildDocument(&current);
  s.app.m_startup.complete = true;
  EXPECT_EQ(s.app.IsCommandHeldByRules(kSelectAll, 0), 0);
  EXPECT_NE(s.app.IsCommandHeldByRules(kSelectAll, 0, &other), 0);
  EXPECT_NE(s.app.IsCommandHeldByRules(kSphere, 1, &other), 0);
  s.frame.SetActiveChildDocument(nullptr);
}

TEST(CommandBlocked, EveryListedCommandIsHeldByItsRule) {
  testsupport::ScopedApp s;
  CHALVDoc doc;
  s.frame.SetActiveChildDocument(&doc);
  s.app.m_startup.complete = true;
  // Being 2-D and empty at once, this one drawing serves both lists below. There is no lock, so
  // the free neighbours, such as 10066 between 10065 and 10067, show that single ids are matched
  // and not whole ranges.
  doc.m_n2DDrawing = 1;
  // An empty 2-D drawing: the 3-D list and the needs-entities list.
  for (std::uint32_t id : {10001u, 10062u, 10064u, 10065u, 10067u, 10079u, 10135u, 10151u, 10223u, 10224u,
                           10314u, 10652u, 10658u})
    EXPECT_NE(s.app.IsCommandHeldByRules(id, 1), 0) << id;
  for (std::uint32_t id : {10010u, 10017u, 10020u, 10063u, 10116u, 10126u, 10298u, 10299u, 10331u, 10371u,
                           10384u, 10460u, 10522u, 10642u, 10643u})
    EXPECT_NE(s.app.IsCommandHeldByRules(id, 1), 0) << id;
  // Neighbours of the listed identifiers are free.
  for (std::uint32_t id : {10002u, 10011u, 10018u, 10021u, 10061u, 10066u, 10080u, 10132u, 10644u, 10659u})
    EXPECT_EQ(s.app.IsCommandHeldByRules(id, 1), 0) << id;
  s.frame.SetActiveChildDocument(nullptr);
}
