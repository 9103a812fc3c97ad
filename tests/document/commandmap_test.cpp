/*
 * Checks how command ids are carried out and how their menu items are greyed and ticked. For the
 * first, RunIn builds a drawing from Setup bits, sends the id through RunDocCommand and returns
 * the calls a recording engine wrote down. For the second, Refresh builds a drawing from a
 * DrawingState, asks UpdateDocCommand and returns the item. Both make a new app and document for
 * each case, so cases share no state. The other tests look at the map's entries and ranges and at
 * the command names in the string table.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "docfixture.h"
#include "platform/system/stringtable.h"

namespace {

using doctest::AddLine;

// Records the handlers' calls as "S<id>/<flags>", "E<id>/<flags>", "F<id>"
// and "beep"; the start answers as told.
class RecordingEngine final : public DocCommandEngine {
 public:
  // The call is written down before the answer, so a refused start still leaves its "S" entry and
  // a case can tell "refused" from "not asked".
  int Start(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    calls.push_back("S" + std::to_string(id) + "/" + Hex(flags));
    return startAnswer;
  }
  void Execute(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    calls.push_back("E" + std::to_string(id) + "/" + Hex(flags));
  }
  void Feedback(CHALVDoc&, std::uint16_t id) override { calls.push_back("F" + std::to_string(id)); }
  bool InputLocked() const override { return locked; }
  void Beep() override { calls.push_back("beep"); }

  // Flags are logged in hex without a prefix while ids stay decimal: id 10111 executed with 0x2000
  // reads "E10111/2000". A 16-bit value needs at most four digits and the terminator, which fits
  // the buffer.
  static std::string Hex(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
  }
  std::vector<std::string> calls;
  int startAnswer = 1;
  bool locked = false;
};

// Bits to be combined, except that kSelected has the value 3 and so brings kEntities with it:
// there is no selection without an entity.
enum Setup : unsigned {
  kPlain = 0,
  kEntities = 1,
  kSelected = 2 | kEntities,
  kNoCommand = 4,      // the current command is 0
  kStartRefused = 8,   // Start answers 0
  kLocked = 16,        // an input lock is held
};

// What a run leaves behind, copied out because the engine and the document end with RunIn.
struct HandlerRun {
  std::vector<std::string> calls;
  std::int32_t startSwitch = 0;
  bool taken = false;
};

// Builds the drawing that setup describes, runs one id on it and reports the outcome. The running
// command is kCmdSelect3D unless kNoCommand asks for 0.
HandlerRun RunIn(std::uint16_t id, unsigned setup) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  if (setup & kEntities) {
    EXPECT_EQ(AddLine(doc, 0, 0, 10, 0), 1);
  }
  // The whole value has to be compared: kEntities alone gives 1 under this mask, and a plain test
  // for non-zero would select the line in every drawing that has one.
  if ((setup & kSelected) == kSelected) {
    EntityRecord r{};
    doc.GetEntityRecord(0, r);
    r.mark |= kMarkSelected;
    doc.PutEntityRecord(0, r);
    // The selection is kept in two places, the mark in the record and the selection list, and both
    // are set so that they agree whichever one a handler reads.
    doc.SetSelectionListMember(0, 1);
  }
  doc.m_wRunningCommand = (setup & kNoCommand) ? 0 : kCmdSelect3D;
  // Starts at 0 so that a 1 afterwards can only come from the handler.
  doc.m_nCommandDialogShown = 0;
  RecordingEngine engine;
  engine.startAnswer = (setup & kStartRefused) ? 0 : 1;
  engine.locked = (setup & kLocked) != 0;
  HandlerRun run;
  run.taken = RunDocCommand(doc, id, engine);
  run.calls = engine.calls;
  run.startSwitch = doc.m_nCommandDialogShown;
  return run;
}

using Calls = std::vector<std::string>;

struct HandlerCase {
  std::uint16_t id;
  unsigned setup;
  Calls calls;
  std::int32_t startSwitch;  // the commandStartSwitch afterwards (it starts at 0)
};

}  // namespace

TEST(CommandMap, HandlersStartAndExecuteByTheirVariant) {
  // Each row gives the id, the setup, the expected calls in order and the switch afterwards. The
  // kStartRefused rows tell two kinds of handler apart: 10111 stops after the refusal, while 10650
  // still executes and 10474 still gives its feedback. A row with an empty list is a handler whose
  // condition failed, such as 10151 without a selection.
  const std::vector<HandlerCase> cases = {
      // Start only.
      {10025, kPlain, {"S10025/8"}, 0},
      {10025, kStartRefused, {"S10025/8"}, 0},
      {10038, kPlain, {"S10038/40"}, 0},
      {10068, kPlain, {"S10068/8"}, 1},
      {10080, kPlain, {"S10080/40"}, 1},
      {10151, kEntities, {}, 0},
      {10151, kSelected, {"S10151/8"}, 0},
      {10166, kEntities, {}, 0},
      {10166, kSelected, {"S10166/40"}, 0},
      {10192, kEntities, {}, 0},
      {10192, kSelected, {"S10192/8"}, 1},
      {10619, kNoCommand, {}, 0},
      {10619, kPlain, {"S10619/40"}, 0},
      {10729, kPlain, {}, 0},
      {10729, kEntities, {"S10729/8"}, 0},
      // Save Image File starts for its points.
      {10208, kPlain, {"S10208/8"}, 0},
      // Start and execute.
      {10111, kPlain, {"S10111/8", "E10111/2000"}, 0},
      {10111, kStartRefused, {"S10111/8"}, 0},
      {10040, kPlain, {"S10040/40", "E10040/2000"}, 0},
      {10709, kPlain, {"S10709/40", "E10709/2000"}, 0},
      {10152, kEntities, {}, 0},
      {10152, kSelected, {"S10152/8", "E10152/2000"}, 0},
      {10133, kPlain, {}, 0},
      {10133, kEntities, {"S10133/8", "E10133/2000"}, 0},
      {10650, kStartRefused, {"S10650/40", "E10650/2000"}, 0},
      {10712, kStartRefused, {"S10712/40", "E10712/2000"}, 0},
      {10618, kNoCommand, {}, 0},
      {10618, kStartRefused, {"S10618/40", "E10618/2000"}, 0},
      {10641, kLocked, {"beep"}, 0},
      {10641, kPlain, {"S10641/8", "E10641/2000"}, 0},
      {10651, kPlain, {"S10651/8", "E10651/2000"}, 0},
      // The aliases run the handler of the command they stand for.
      {10007, kPlain, {"S57643/8", "E57643/2000"}, 0},
      {10008, kPlain, {"S57644/8", "E57644/2000"}, 0},
      {57643, kPlain, {"S57643/8", "E57643/2000"}, 0},
      // The render pair keeps the pressed buttons.
      {10299, kPlain, {"S10299/8", "E10299/2100"}, 0},
      {10217, kPlain, {"S10299/8", "E10299/2100"}, 0},
      {10216, kPlain, {"S10298/8", "E10298/2100"}, 0},
      {10216, kStartRefused, {"S10298/8"}, 0},
      // Start and feedback.
      {10388, kPlain, {"S10388/8", "F10388"}, 0},
      {10388, kStartRefused, {"S10388/8"}, 0},
      {10110, kPlain, {"S10110/8", "F10110"}, 1},
      {10382, kEntities, {}, 0},
      {10382, kSelected, {"S10382/8", "F10382"}, 0},
      {10474, kStartRefused, {"S10474/8", "F10474"}, 1},
  };
  for (const HandlerCase& c : cases) {
    const HandlerRun run = RunIn(c.id, c.setup);
    // Taken means the map dealt with the id, not that something ran: it holds for the rows without
    // calls and for refused starts too.
    EXPECT_TRUE(run.taken) << c.id;
    EXPECT_EQ(run.calls, c.calls) << c.id << " setup " << c.setup;
    EXPECT_EQ(run.startSwitch, c.startSwitch) << c.id << " setup " << c.setup;
  }
}

TEST(CommandMap, DoNothingEntriesAreTakenAndChangeNothing) {
  for (std::uint16_t id : {3103, 3104, 3129, 3141, 3156, 3160, 3173, 3182, 10527, 10528}) {
    testsupport::ScopedApp app;
    CHALVDoc doc;
    // With an entity present, a handler that removed something would change the count just as one
    // that added something.
    ASSERT_EQ(AddLine(doc, 0, 0, 5, 5), 1);
    const std::uint16_t running = doc.m_wRunningCommand;
    const std::int32_t entities = doc.GetEntityCount();
    RecordingEngine engine;
    EXPECT_TRUE(RunDocCommand(doc, id, engine)) << id;
    EXPECT_TRUE(engine.calls.empty()) << id;
    EXPECT_EQ(doc.m_wRunningCommand, running) << id;
    EXPECT_EQ(doc.GetEntityCount(), entities) << id;
    const DocCommandEntry* entry = FindDocCommand(id);
    ASSERT_NE(entry, nullptr);
    // An entry that does nothing still counts as built, unlike the ids of the next test, which
    // RunDocCommand hands back with false.
    EXPECT_TRUE(IsDocCommandHandlerBuilt(*entry)) << id;
  }
}

TEST(CommandMap, UnbuiltHandlersAndUnknownIdsAreLeftToTheRouting) {
  // Families whose work is not built, help topics and other handlers are
  // not taken; an id outside the map has no entry.
  for (std::uint16_t id : {10719, 10367, 10037}) {
    RecordingEngine engine;
    testsupport::ScopedApp app;
    CHALVDoc doc;
    EXPECT_FALSE(RunDocCommand(doc, id, engine)) << id;
    EXPECT_TRUE(engine.calls.empty()) << id;
    // The id is known to the map although it was not taken, so false from RunDocCommand does not
    // mean that an entry is lacking.
    const DocCommandEntry* entry = FindDocCommand(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_FALSE(IsDocCommandHandlerBuilt(*entry)) << id;
  }
  // The user-menu ranges run their program, executable or symbol file.
  for (std::uint16_t id : {11000, 11499, 11500, 11999, 12000, 12499}) {
    const DocCommandEntry* entry = FindDocCommand(id);
    ASSERT_NE(entry, nullptr) << id;
    EXPECT_TRUE(IsDocCommandHandlerBuilt(*entry)) << id;
  }
  // 10229 lies just below the first range and 12500 just above the last, so these two need single
  // entries of their own.
  for (std::uint16_t id : {10229, 12500, 3853}) ASSERT_NE(FindDocCommand(id), nullptr) << id;
  // An id can have a name and still no entry: 10044 has a text in the string table, as the last
  // test shows.
  for (std::uint16_t id : {10044, 10301, 10321, 12600, 20000, 57664}) EXPECT_EQ(FindDocCommand(id), nullptr) << id;
  // The save commands and Exit run in the frame's handlers, Import and the
  // palette colours in the drawing's mode commands.
  for (std::uint16_t id : {10019, 10020, 10186, 10330, 10706, 57602, 57665, 10230, 10293})
    EXPECT_TRUE(IsDocCommandHandlerBuilt(*FindDocCommand(id))) << id;
}

TEST(CommandMap, RangesAndHelpTopicsAreWhereTheyBelong) {
  // Stops the test here if the count differs, since the lines below index up to element 3.
  ASSERT_EQ(DocCommandRanges().size(), 4u);
  EXPECT_EQ(DocCommandRanges()[0].first, 10230);
  EXPECT_EQ(DocCommandRanges()[0].last, 10293);
  EXPECT_EQ(DocCommandRanges()[3].last, 12499);
  // Range ids do not leak past their ends.
  EXPECT_EQ(FindDocCommand(10294), nullptr);
  EXPECT_EQ(FindDocCommand(10229)->variant, DocCommandVariant::kStart40);
  // An entry found through a range carries the id that was asked for, not the first of its range:
  // 11750 comes back as 11750.
  EXPECT_EQ(FindDocCommand(12000)->id, 12000);
  EXPECT_EQ(FindDocCommand(11750)->id, 11750);
  // A target can exceed the 16-bit range of the ids, as 75903 does, so it needs a wider type than
  // id. 10721 has its own number as target.
  EXPECT_EQ(FindDocCommand(10367)->target, 75903u);
  EXPECT_EQ(FindDocCommand(10721)->target, 10721u);
  // No id is both a single entry and in a range.
  std::set<std::uint16_t> seen;
  for (const DocCommandEntry& e : DocCommandMap()) {
    EXPECT_TRUE(seen.insert(e.id).second) << e.id;
    for (const DocCommandRangeEntry& r : DocCommandRanges()) EXPECT_FALSE(e.id >= r.first && e.id <= r.last) << e.id;
  }
}

namespace {

// The state a menu rule is tried against. The defaults describe an empty 3-D drawing with nothing
// to undo and kCmdSelect3D running, which the undo rule treats as idle.
struct DrawingState {
  bool twoD = false;
  unsigned content = kPlain;  // kPlain, kEntities or kSelected
  bool animation = false;
  bool popup = false;
  bool blocked = false;       // the blocked test answers yes for the item
  std::int32_t undoSteps = 0;
  std::uint16_t running = kCmdSelect3D;
};

struct RuleCase {
  const char* name;
  std::uint16_t id;
  DrawingState state;
  bool enabled;
  bool checked;
};

// Builds a drawing in state st and returns the item as its rule left it. The facts come by value
// because their blocked test is replaced here by the answer in st; one set by the caller would be
// lost.
DocCommandUpdate Refresh(std::uint16_t id, const DrawingState& st, DocUpdateFacts facts = {}) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  doc.m_n2DDrawing = st.twoD ? 1 : 0;
  if (st.content & kEntities) {
    EXPECT_EQ(AddLine(doc, 0, 0, 10, 0), 1);
  }
  if ((st.content & kSelected) == kSelected) {
    EntityRecord r{};
    doc.GetEntityRecord(0, r);
    r.mark |= kMarkSelected;
    doc.PutEntityRecord(0, r);
    doc.SetSelectionListMember(0, 1);
  }
  doc.m_bAnimationMode = st.animation;
  doc.m_nUndoSteps = st.undoSteps;
  doc.m_wRunningCommand = st.running;
  // Gives the same answer for whatever id the rule asks about. It refers to st, which outlives
  // this copy of the facts.
  facts.blocked = [&st](std::uint16_t) { return st.blocked; };
  DocCommandUpdate item;
  item.id = id;
  item.popup = st.popup;
  EXPECT_TRUE(UpdateDocCommand(doc, facts, item)) << id;
  return item;
}

// Short form for the table rows: content first, then the 2-D and animation switches; the rest
// keeps its defaults.
DrawingState S(unsigned content, bool twoD = false, bool animation = false) {
  DrawingState st;
  st.content = content;
  st.twoD = twoD;
  st.animation = animation;
  return st;
}
// Takes and returns a copy, as Blocked does, so the two can be nested:
// Blocked(Popup(S(kSelected))) sets both flags and leaves the original state alone.
DrawingState Popup(DrawingState st) {
  st.popup = true;
  return st;
}
DrawingState Blocked(DrawingState st) {
  st.blocked = true;
  return st;
}

}  // namespace

TEST(CommandMapUpdate, RulesAcrossDrawingKindContentSelectionAndAnimation) {
  // Three drawings with one undo step that differ only in the running command: kCmdSelect3D, 10025
  // and 0. Undo is offered for the first and the last and greyed while 10025 runs.
  DrawingState undoable = S(kEntities);
  undoable.undoSteps = 1;
  DrawingState undoableBusy = undoable;
  undoableBusy.running = 10025;
  DrawingState undoableNoCommand = undoable;
  undoableNoCommand.running = 0;
  // Neighbouring rows mostly differ in one condition, so a failure points to the part of the rule
  // that changed. Erase with a selection in animation mode, for example, is greyed as a normal
  // item but enabled as a popup item, and a blocked answer greys the popup item as well.
  const std::vector<RuleCase> cases = {
      // The first group: the popup form looks only at the selection.
      {"erase with a selection", 10111, S(kSelected), true, false},
      {"erase without a selection", 10111, S(kEntities), false, false},
      {"erase in animation mode", 10111, S(kSelected, false, true), false, false},
      {"erase popup in animation mode", 10111, Popup(S(kSelected, false, true)), true, false},
      {"erase popup without a selection", 10111, Popup(S(kEntities)), false, false},
      {"erase popup blocked", 10111, Blocked(Popup(S(kSelected))), false, false},
      {"selection move in animation mode", 10169, S(kSelected, false, true), true, false},
      {"selection move blocked", 10169, Blocked(S(kSelected)), false, false},
      {"extrude in 2-D", 10151, S(kSelected, true), false, false},
      {"extrude in 3-D", 10151, S(kSelected), true, false},
      // Select All needs entities.
      {"select all in an empty drawing", 10133, S(kPlain), false, false},
      {"select all with entities", 10133, S(kEntities), true, false},
      {"select all blocked", 10133, Blocked(S(kEntities)), false, false},
      // Save Image File needs something to show.
      {"save image of an empty drawing", 10208, S(kPlain), false, false},
      {"save image", 10208, S(kEntities), true, false},
      {"save image blocked", 10208, Blocked(S(kEntities)), false, false},
      {"trim one line in animation mode", 10155, S(kEntities, false, true), false, false},
      {"trim one line", 10155, S(kEntities), true, false},
      {"fit to window, empty", 10063, S(kPlain), false, false},
      {"shading in 2-D", 10299, S(kEntities, true), false, false},
      {"shading in 3-D", 10299, S(kEntities), true, false},
      {"trim double lines in 3-D", 10431, S(kEntities), false, false},
      {"trim double lines in 2-D", 10431, S(kEntities, true), true, false},
      {"hatch line, empty 2-D", 10541, S(kPlain, true), false, false},
      {"hatch, nothing else asked", 10540, S(kPlain, true, true), true, false},
      {"hatch blocked", 10540, Blocked(S(kEntities)), false, false},
      {"sphere in 2-D", 10062, S(kPlain, true), false, false},
      {"sphere in 3-D", 10062, S(kPlain), true, false},
      {"solid add without solids", 10103, S(kEntities), false, false},
      {"point move without points", 10337, S(kPlain), false, false},
      {"point move with points", 10337, S(kEntities), true, false},
      {"point move with points in animation mode", 10337, S(kEntities, false, true), false, false},
      // Undo needs the idle command and something to undo.
      {"undo with steps while idle", 57643, undoable, true, false},
      {"undo with no command at all", 57643, undoableNoCommand, true, false},
      {"undo while a line runs", 57643, undoableBusy, false, false},
      {"undo with nothing to undo", 57643, S(kEntities), false, false},
      {"redo with nothing to redo", 57644, undoable, false, false},
      // Rules without a blocked test of their own are greyed by it too.
      {"same as with a selection, blocked", 10673, Blocked(S(kSelected)), false, false},
      {"same as with a selection", 10673, S(kSelected), true, false},
      {"colour with a selection, blocked", 10671, Blocked(S(kSelected)), false, false},
      {"same as without a selection", 10673, S(kEntities), false, false},
      // Ruler: 2-D only, checked by the view's ruler (none shown here).
      {"ruler in 2-D", 10650, S(kPlain, true), true, false},
      {"ruler in 3-D", 10650, S(kPlain), false, false},
      // Animation mode needs 3-D.
      {"animation mode in 2-D", 10630, S(kEntities, true), false, false},
      {"animation mode on", 10630, S(kEntities, false, true), true, true},
      {"animation mode blocked", 10630, Blocked(S(kEntities, false, true)), false, false},
      {"2-D mode in a 2-D drawing", 10430, S(kPlain, true), true, true},
      {"2-D mode in animation mode", 10430, S(kPlain, false, true), false, false},
      {"3-D selection in 2-D", 10001, S(kPlain, true), false, false},
      {"walk-through without a view", 10659, S(kEntities, false, true), false, false},
      {"same angle in 3-D", 10619, S(kEntities), false, false},
  };
  for (const RuleCase& c : cases) {
    const DocCommandUpdate item = Refresh(c.id, c.state);
    EXPECT_EQ(item.enabled, c.enabled) << c.name;
    EXPECT_EQ(item.checked, c.checked) << c.name;
  }
}

TEST(CommandMapUpdate, ChecksFollowTheirSwitches) {
  // One facts object is carried through the whole test, so a switch set early stays set for the
  // later checks.
  DocUpdateFacts facts;
  facts.crosshair = true;
  EXPECT_TRUE(Refresh(10210, S(kPlain), facts).checked);
  EXPECT_FALSE(Refresh(10210, Blocked(S(kPlain)), facts).enabled);
  facts.twoDSelection = false;
  // One switch drives two items from opposite sides: with twoDSelection false, 10001 is ticked and
  // 10000 is not.
  const DocCommandUpdate select3D = Refresh(10001, S(kPlain), facts);
  EXPECT_TRUE(select3D.enabled);
  EXPECT_TRUE(select3D.checked);
  EXPECT_FALSE(Refresh(10000, S(kPlain), facts).checked);
  facts.infoBoxVisible = true;
  EXPECT_TRUE(Refresh(10112, S(kPlain), facts).checked);
  EXPECT_FALSE(Refresh(10112, Blocked(S(kPlain)), facts).enabled);
  facts.rulerShown = true;
  EXPECT_TRUE(Refresh(10650, S(kPlain, true), facts).checked);
  // The ruler switch is still on here, yet a 3-D drawing shows no tick.
  EXPECT_FALSE(Refresh(10650, S(kPlain), facts).checked);
}

TEST(CommandMapUpdate, AutoTraceNeedsABitmapEntity) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  ASSERT_EQ(AddLine(doc, 0, 0, 10, 0), 1);
  ASSERT_EQ(AddLine(doc, 0, 5, 10, 5), 1);
  // Asks afresh each time with new facts and a new item, while the document is held by reference
  // so that the change of type below is seen.
  const auto enabled = [&doc](bool blocked) {
    DocUpdateFacts facts;
    facts.blocked = [blocked](std::uint16_t) { return blocked; };
    DocCommandUpdate item;
    item.id = 10651;
    EXPECT_TRUE(UpdateDocCommand(doc, facts, item));
    return item.enabled;
  };
  EXPECT_FALSE(enabled(false));
  // The last entity a bitmap: found wherever it is.
  doc.SetEntityType(1, kEntBitmap);
  EXPECT_TRUE(enabled(false));
  EXPECT_FALSE(enabled(true));
}

TEST(CommandMapUpdate, IdsWithoutARuleAreLeftToTheCaller) {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  // 10025 and 10038 do start through RunDocCommand, so having a handler does not imply having an
  // update rule.
  for (std::uint16_t id : {10025, 10038, 9999}) {
    DocCommandUpdate item;
    item.id = id;
    EXPECT_FALSE(UpdateDocCommand(doc, DocUpdateFacts{}, item)) << id;
    // The item is left enabled, so its state says nothing unless UpdateDocCommand returned true.
    EXPECT_TRUE(item.enabled) << id;
  }
}

TEST(CommandMapNames, TheStringTableNamesTheCommandsAsWritten) {
  struct Name {
    std::uint16_t id;
    const char* text;
  };
  // Texts are compared to the letter, including the two spaces in the name of 10044 and the line
  // break in that of 10729. 10299 and 10636 share one name, so a text does not identify its
  // command.
  for (const Name& n : {Name{10044, "Move Viewpoint  Left"}, Name{10104, "Solid Substract"}, Name{10025, "Line"},
                        Name{10650, "Ruler"}, Name{10299, "Shading"}, Name{10636, "Shading"},
                        Name{10729, "Align drawing for digitizing\nAlign Drawing"}})
    EXPECT_EQ(platform::ResString(n.id), n.text) << n.id;
  // Identifiers listed bare have no text.
  for (std::uint16_t id : {10122, 10214, 10405}) EXPECT_FALSE(platform::HasResString(id)) << id;
}
