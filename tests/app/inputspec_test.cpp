/*
 * Checks how many points a command wants, how its input finishes and which identifier it resolves
 * to, by putting command identifiers to CHALVApp::GetCommandInputSpec. Tables of expected answers
 * drive the tests: Ask queries one identifier at three stages and ExpectAnswer compares the result
 * field by field. Fixed rows share one application and document and are tried in 3-D and 2-D,
 * while rows that depend on settings get new objects and run their setup before the query.
 * Separate tests cover the resolved identifier with its effect on the document's current command,
 * the optional outputs, and the start flags added for a command's origin.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "support/appfixture.h"

namespace {

// The finish flags are compared as whole words, so a row fails on one extra or missing bit. 11 is
// 8+2+1, 35 is 32+2+1 and 3 is 2+1, while 8192 shares no bit with them.
constexpr std::uint16_t kBuildClear = 11;
constexpr std::uint16_t kBuildKeep = 35;
constexpr std::uint16_t kBuildResume = 3;
constexpr std::uint16_t kImmediate = 8192;
// An identifier without a row answers with this count at all three stages. Rows that use it for
// entered points ask for fewer at the other two, such as 2.
constexpr std::int32_t kOpen = 5000;

// The field order is the order of the brace lists in the tables. {4998, 2, 2, 4998, kBuildResume}
// means 4998 after a point was entered, 2 at the query, 2 at the ending, a maximum of 4998 and
// finish flags 3.
struct Expected {
  std::int32_t pointEntered;
  std::int32_t query;
  std::int32_t ending;
  std::int32_t maximum;
  std::uint16_t finish;
};

// The effective identifier and the finish flags come from the last stage asked, since each call
// overwrites them; the counts are kept by stage.
struct Answer {
  std::uint16_t effectiveId = 0;
  Expected got{};
};

// Asks the table at all three stages.
Answer Ask(CHALVApp& app, CHALVDoc& doc, std::uint16_t id) {
  Answer a;
  // The order matters for Rotate: the first call already replaces the document's current command,
  // so the later stages run with the new one.
  const int stages[] = {kInputStagePointEntered, kInputStageQuery, kInputStageEnding};
  // Runs parallel to stages, so index i sends each answer to the field of its own stage.
  // Reordering one array means reordering the other.
  std::int32_t* outs[] = {&a.got.pointEntered, &a.got.query, &a.got.ending};
  for (int i = 0; i < 3; ++i) {
    // No row expects -7 or 0xFFFF, so an output that the call fails to fill shows up as a
    // mismatch.
    std::int32_t maximum = -7;
    std::uint16_t finish = 0xFFFF;
    app.GetCommandInputSpec(&doc, id, a.effectiveId, *outs[i], stages[i], &finish, &maximum);
    a.got.finish = finish;
    // The maximum can follow the stage, as the copy-by-drag row notes, so only the value given for
    // an entered point is kept for comparison.
    if (stages[i] == kInputStagePointEntered) a.got.maximum = maximum;
  }
  return a;
}

// Each field has its own EXPECT, so one run reports every wrong number of a row, and the label
// tells which row and stage it was.
void ExpectAnswer(const Expected& want, const Expected& got, const std::string& what) {
  EXPECT_EQ(got.pointEntered, want.pointEntered) << what << " stage 1";
  EXPECT_EQ(got.query, want.query) << what << " stage 0";
  EXPECT_EQ(got.ending, want.ending) << what << " stage -1";
  EXPECT_EQ(got.maximum, want.maximum) << what << " maximum";
  EXPECT_EQ(got.finish, want.finish) << what << " finish flags";
}

// Rows that depend only on the 2-D state: every identifier of the row.
struct FixedCase {
  std::vector<std::uint16_t> ids;
  Expected in3D;
  Expected in2D;
};

// Both ends are included: Span(10295, 10297) gives three identifiers. The counter is 32 bits wide
// because a 16-bit one would wrap from 65535 to 0 and never pass a last value of 65535.
std::vector<std::uint16_t> Span(std::uint16_t first, std::uint16_t last) {
  std::vector<std::uint16_t> ids;
  for (std::uint32_t id = first; id <= last; ++id) ids.push_back(static_cast<std::uint16_t>(id));
  return ids;
}

// Keeps the order of the parts and does not remove duplicates; an identifier listed twice is
// simply asked twice.
std::vector<std::uint16_t> Join(std::initializer_list<std::vector<std::uint16_t>> parts) {
  std::vector<std::uint16_t> ids;
  for (const auto& p : parts) ids.insert(ids.end(), p.begin(), p.end());
  return ids;
}

// For commands that ignore the 2-D state: the same expectation fills both halves of the row.
FixedCase Both(std::vector<std::uint16_t> ids, Expected e) { return {std::move(ids), e, e}; }

// A row written without Both gives the 3-D answer first, then the 2-D one: 10010 wants 3 points in
// 3-D and 2 in 2-D. In the last row 11000 and 11999 answer like 10123 and 10429, the identifiers
// they resolve to, which stand in the same row. An identifier whose answer follows a setting
// belongs in ConditionalCases.
std::vector<FixedCase> FixedCases() {
  return {
      Both({10000, 10001}, {2, 1, 1, 2, kImmediate}),
      Both({10009, 10192, 10193, 10317, 10343}, {0, 0, 0, 0, kImmediate}),
      {{10010}, {3, 0, 0, 3, kImmediate}, {2, 0, 0, 2, kImmediate}},
      Both({10018}, {4998, 2, 2, 4998, kBuildResume}),
      Both({10025, 10026, 10211, 10604}, {kOpen, 2, 2, kOpen, kBuildKeep}),
      Both({10028}, {kOpen, 4, 4, kOpen, kBuildKeep}),
      Both({10029, 10062, 10079, 10202, 10203, 10204, 10323, 10328, 10434, 10460, 10480, 10481, 10482, 10658},
           {2, 2, 2, 2, kBuildClear}),
      {{10030, 10074, 10077, 10078, 10068, 10219, 10600, 10602}, {3, 2, 2, 3, kBuildClear}, {2, 2, 2, 2, kBuildClear}},
      Both({10038, 10039}, {1, 0, 1, 1, kImmediate}),
      Both(Join({{10041, 10080, 10103, 10104, 10108, 10109, 10137, 10155, 10156, 10178, 10195},
                 Span(10295, 10297),
                 {10301},
                 Span(10309, 10313),
                 {10318, 10324, 10325, 10337, 10418, 10431, 10518, 10519, 10522, 10538, 10551, 10555, 10607, 10620,
                  10622, 10657, 10663}}),
           {2, 2, 2, 2, kImmediate}),
      Both({10063, 10091, 10384, 10459, 10467}, {0, 0, 0, 0, kBuildClear}),
      Both({10065, 10067, 10075, 10076, 10220, 10469, 10472, 10476, 10487, 10603, 10605, 10655}, {3, 3, 3, 3, kBuildClear}),
      Both({10069}, {4999, 3, 3, 4999, kBuildClear}),
      Both({10086}, {2, 1, 2, 2, kImmediate}),
      Both({10110, 10209}, {2, 0, 2, 2, kBuildClear}),
      Both({10113, 10539}, {3, 0, 3, 3, kBuildClear}),
      Both({10114}, {1, 0, 1, 1, kBuildClear}),
      Both({10120, 10444, 10468}, {3, 2, 2, 3, kBuildClear}),
      Both({10121, 10205}, {4, 3, 3, 4, kBuildClear}),
      Both(Join({{10127, 10307, 10308, 10316, 10326, 10327, 10334, 10338, 10339, 10373, 10382, 10388, 10417},
                 Span(10450, 10455),
                 {10458, 10462, 10465, 10475, 10490, 10491, 10501, 10502, 10527, 10528, 10550},
                 Span(10552, 10554),
                 {10556, 10557, 10619, 10621, 10656, 10673, 10707, 10708}}),
           {1, 1, 1, 1, kImmediate}),
      Both({10131}, {2, 0, 2, 2, kImmediate}),
      // Enter with no points saves the whole view.
      Both({10208}, {2, 0, 0, 2, kImmediate}),
      {{10166}, {3, 1, 1, 3, kImmediate}, {2, 1, 1, 2, kImmediate}},
      Both({10169}, {2, 0, 0, 2, kImmediate}),
      Both({10179}, {kOpen, 3, 3, kOpen, kImmediate}),
      Both({10196, 10664}, {4, 4, 4, 4, kImmediate}),
      Both({10223, 10305}, {4, 3, 3, 4, kImmediate}),
      Both({10229, 10329}, {1, 0, 1, 1, kImmediate}),
      Both({10393}, {kOpen, 2, 2, kOpen, kImmediate}),
      Both({10432, 10433, 10440, 10473, 10483}, {kOpen, 2, 2, kOpen, kBuildClear}),
      Both({10443}, {3, 3, 3, 3, kBuildKeep}),
      Both({10449, 10456}, {kOpen, 3, 3, kOpen, kBuildClear}),
      Both({10457}, {1, 1, 1, 1, kBuildKeep}),
      Both({10461}, {3, 3, 3, 3, kImmediate}),
      {{10474}, {3, 1, 1, 3, kBuildClear}, {1, 1, 1, 1, kBuildClear}},
      Both({10540}, {4998, 3, 3, 4998, kBuildClear}),
      Both({10541}, {4998, 1, 1, 4998, kBuildClear}),
      Both({10542}, {1, 1, 1, 1, kBuildClear}),
      Both({10606}, {2, 1, 1, 2, kBuildClear}),
      Both({10652}, {3, 3, 3, 3, kBuildClear}),
      Both({10653, 10654}, {4, 4, 4, 4, kBuildClear}),
      Both({10729}, {4, 2, 2, 4, kImmediate}),
      // Not in the table, and the user ranges whose targets have no row.
      Both({10002, 10073, 10123, 10429, 10720, 11000, 11250, 11499, 11500, 11999, 12500, 30000},
           {kOpen, kOpen, kOpen, kOpen, kBuildClear}),
  };
}

TEST(CommandInputSpec, EveryFixedRowAtEveryStageIn3DAnd2D) {
  testsupport::ScopedApp s;
  // One document and one application serve the whole table, so a row fits here only if its query
  // leaves nothing behind that changes a later one. Rotate, 10171, does not qualify because it
  // rewrites the current command.
  CHALVDoc doc;
  for (const FixedCase& c : FixedCases()) {
    for (std::uint16_t id : c.ids) {
      for (bool twoD : {false, true}) {
        // Set on each pass, because the document outlives the row and still holds the state of the
        // previous query.
        doc.m_n2DDrawing = twoD ? 1 : 0;
        const Answer a = Ask(s.app, doc, id);
        ExpectAnswer(twoD ? c.in2D : c.in3D, a.got, std::to_string(id) + (twoD ? " 2-D" : " 3-D"));
      }
    }
  }
}

// Rows whose answers depend on settings or on the document.
struct Inputs {
  // These are references to objects of the running loop pass, so a setup changes the very objects
  // that are queried next.
  CHALVApp& app;
  CHALVDoc& doc;
  CMainFrame& frame;
};
using InputSetup = std::function<void(Inputs&)>;

struct ConditionalCase {
  const char* name;
  std::uint16_t id;
  bool twoD;
  // Runs after the 2-D state is set and before the query, so a setup may rely on that state and
  // may also override it.
  InputSetup setup;
  Expected want;
};

// Changes the count only; the handles themselves stay as the new document has them, which is
// enough since the expected answers vary only with the number.
void SetHandles(CHALVDoc& doc, std::int32_t count) { doc.Handles().count = count; }

std::vector<ConditionalCase> ConditionalCases() {
  // Rows with this setup test what a newly built application and document answer, so they also pin
  // down the starting values of the settings.
  const InputSetup none = [](Inputs&) {};
  // The inner lambda copies n and originalScale, since it runs long after this call has returned.
  // The rows show a cap, not a fixed count: with the scale setting on, 5 kept points give 3 while
  // 2 stay 2. Symbols and paste give 3 for 5 kept points even with the setting off.
  const auto kept = [](std::int32_t n, bool originalScale) {
    return [=](Inputs& in) {
      in.doc.m_nKeptReferencePoints = n;
      in.app.m_inputSettings.mergeOriginalScale = originalScale;
    };
  };
  // Three handles give 3 points in 3-D but 2 in a 2-D drawing, so a count of 3 is the smallest
  // that makes the cap visible.
  const auto handles = [](std::int32_t n) { return [=](Inputs& in) { SetHandles(in.doc, n); }; };
  // Drag mode is on in a new application, as the row with no setup shows by answering 2000. Rows
  // for plain rotation must therefore switch it off explicitly.
  const auto drag = [](bool on) { return [=](Inputs& in) { in.app.m_inputSettings.rotateDragMode = on; }; };
  return {
      // Reference points kept with the inserted drawing.
      {"merge 5 kept", 10043, false, kept(5, false), {5, 0, 0, 5, kBuildClear}},
      {"merge 5 kept original scale", 10043, false, kept(5, true), {3, 0, 0, 3, kBuildClear}},
      {"insert 5 kept", 10185, false, kept(5, false), {5, 0, 0, 5, kBuildClear}},
      {"insert drawing 2 kept original scale", 10412, false, kept(2, true), {2, 0, 0, 2, kBuildClear}},
      {"load symbol 5 kept", 10471, false, kept(5, false), {3, 0, 0, 3, kBuildClear}},
      {"paste 5 kept", 57637, false, kept(5, false), {3, 0, 0, 3, kBuildClear}},
      {"symbol of a menu 5 kept", 12000, false, kept(5, false), {3, 0, 0, 3, kBuildClear}},
      // Hemisphere by its Command Type.
      {"hemisphere type 2", 10064, false, [](Inputs& in) { in.app.m_inputSettings.hemisphereCommandType = 2; },
       {2, 2, 2, 2, kBuildClear}},
      {"hemisphere type 1", 10064, false, [](Inputs& in) { in.app.m_inputSettings.hemisphereCommandType = 1; },
       {3, 2, 2, 3, kBuildClear}},
      // Circular Array and Sweep, each by its own axis choice.
      {"circular array about 2 points", 10134, false,
       [](Inputs& in) { in.app.m_inputSettings.circularArrayAxis = 3; }, {2, 2, 2, 2, kBuildClear}},
      {"circular array, sweep about 2 points", 10134, false,
       [](Inputs& in) { in.app.m_inputSettings.sweepAxis = 3; }, {1, 1, 1, 1, kBuildClear}},
      {"sweep about 2 points", 10135, false, [](Inputs& in) { in.app.m_inputSettings.sweepAxis = 3; },
       {2, 2, 2, 2, kBuildClear}},
      {"sweep z axis", 10135, false, [](Inputs& in) { in.app.m_inputSettings.sweepAxis = 2; },
       {1, 1, 1, 1, kBuildClear}},
      // Extrude.
      {"extrude plain", 10151, false, none, {kOpen, 2, 2, kOpen, kBuildClear}},
      {"extrude along a curve", 10151, false, [](Inputs& in) { in.app.m_cmdOptions.extrudeAlongCurve = 1; },
       {1, 1, 1, 1, kBuildClear}},
      {"extrude along a curve varying scale", 10151, false,
       [](Inputs& in) {
         // The curve alone brings the count down to 1. With varying scale added the answer is that
         // of the plain extrusion again, so the two settings have to be tested together.
         in.app.m_cmdOptions.extrudeAlongCurve = 1;
         in.app.m_inputSettings.extrudeVaryingScale = true;
       },
       {kOpen, 2, 2, kOpen, kBuildClear}},
      // 2-D Box.
      {"2-D box", 10161, true, none, {2, 2, 2, 2, kBuildClear}},
      {"2-D box any angle", 10161, true, [](Inputs& in) { in.app.m_cmdOptions.box2D = 1; }, {3, 3, 3, 3, kBuildClear}},
      // Selection reference points, capped at 2 in a 2-D drawing.
      {"duplicate", 10167, false, none, {2, 0, 0, 2, kBuildClear}},
      {"copy by handles 3-D", 10168, false, handles(3), {3, 0, 0, 3, kBuildClear}},
      {"copy by handles 2-D", 10168, true, handles(3), {2, 0, 0, 2, kBuildClear}},
      {"move by handles 3-D", 10170, false, handles(3), {3, 0, 0, 3, kImmediate}},
      {"move by handles 2-D", 10170, true, handles(3), {2, 0, 0, 2, kImmediate}},
      {"move one point", 10170, false,
       [](Inputs& in) {
         // Three handles would ask for 3 points, so the expected 1 shows that the one-point flag
         // wins over the count. It also raises the ending stage from 0 to 1.
         SetHandles(in.doc, 3);
         in.doc.m_bOnePointMove = true;
       },
       {1, 0, 1, 1, kImmediate}},
      {"move drag resolved", 10342, true, handles(3), {2, 0, 0, 2, kImmediate}},
      // Rotation sub-commands, with and without drag mode.
      {"rotate x", 10172, false, drag(false), {1, 0, 1, 1, kImmediate}},
      {"rotate y", 10173, false, drag(false), {1, 0, 1, 1, kImmediate}},
      {"rotate z", 10174, false, drag(false), {1, 0, 1, 1, kImmediate}},
      // In drag mode Enter ends the turn with the points the dial keeps.
      {"rotate z drag", 10174, false, drag(true), {2000, 0, 0, 2000, kImmediate}},
      {"rotate z, drag mode as at start", 10174, false, none, {2000, 0, 0, 2000, kImmediate}},
      {"rotate 2 points", 10175, false, drag(false), {2, 2, 2, 2, kImmediate}},
      {"rotate 2 points drag", 10175, false, drag(true), {2000, 2, 2, 2000, kImmediate}},
      {"rotate line", 10176, false, drag(false), {1, 1, 1, 1, kImmediate}},
      {"rotate line drag", 10176, false, drag(true), {2000, 1, 1, 2000, kImmediate}},
      {"rotate plane", 10177, false, drag(false), {2, 1, 2, 2, kImmediate}},
      {"rotate plane drag", 10177, false, drag(true), {2000, 1, 1, 2000, kImmediate}},
      // Mirror.
      {"mirror", 10194, false, none, {1, 1, 1, 1, kBuildClear}},
      {"mirror custom 3-D", 10194, false, [](Inputs& in) { in.app.m_inputSettings.mirrorAxis = 4; },
       {3, 3, 3, 3, kBuildClear}},
      {"mirror custom 2-D", 10194, true, [](Inputs& in) { in.app.m_inputSettings.mirrorAxis = 4; },
       {2, 2, 2, 2, kBuildClear}},
      // Copy by drag: the maximum is the points wanted at the stage.
      {"copy drag", 10341, false, none, {1, 0, 0, 1, kBuildClear}},
      // Points for the macro runner.
      {"macro points", 10370, false, [](Inputs& in) { in.doc.m_nMacroPointsWanted = 4; }, {4, 1, 4, 4, kImmediate}},
      // Array.
      {"array 4x1x1", 10392, false, none, {1, 1, 1, 1, kBuildClear}},
      {"array along a curve", 10392, false,
       [](Inputs& in) {
         // Without the curve, three copied directions would ask for 3 points in 3-D; along a curve
         // the answer is 1. In the rows below {3, 2, 2} gives 3, or 2 in a 2-D drawing. {1, 1, 5}
         // in 2-D and {1, 1, 1} both give 1, so the count never drops to 0 there.
         in.app.m_cmdOptions.arrayCopy = {3, 3, 3};
         in.app.m_inputSettings.arrayAlongCurve = true;
       },
       {1, 1, 1, 1, kBuildClear}},
      {"array 3 directions 3-D", 10392, false, [](Inputs& in) { in.app.m_cmdOptions.arrayCopy = {3, 2, 2}; },
       {3, 3, 3, 3, kBuildClear}},
      {"array 3 directions 2-D", 10392, true, [](Inputs& in) { in.app.m_cmdOptions.arrayCopy = {3, 2, 2}; },
       {2, 2, 2, 2, kBuildClear}},
      {"array only third direction 2-D", 10392, true, [](Inputs& in) { in.app.m_cmdOptions.arrayCopy = {1, 1, 5}; },
       {1, 1, 1, 1, kBuildClear}},
      {"array no copies", 10392, false, [](Inputs& in) { in.app.m_cmdOptions.arrayCopy = {1, 1, 1}; },
       {1, 1, 1, 1, kBuildClear}},
      // Trace points: the first value of the document's block.
      {"trace points without a block", 10427, false, none, {0, 1, 0, 0, kBuildClear}},
      {"trace points", 10427, false,
       [](Inputs& in) {
         // The document owns the block through this handle. It must be in place before the lock
         // below, which takes its address from the handle.
         in.doc.m_tracePoints.reset(platform::MemAlloc(platform::kMemZeroInit, 2 * sizeof(std::int32_t)));
         platform::MemLockGuard<std::int32_t> block(in.doc.m_tracePoints.get());
         // Only this first value shows in the answer {7, 1, 7, 7}; the 2 after it must have no
         // effect. Without a block the count is 0 while the query stage still gives 1.
         block[0] = 7;
         block[1] = 2;
       },
       {7, 1, 7, 7, kBuildClear}},
      // Diameter and radius dimensions by the sub-type.
      {"diameter free", 10441, false, none, {kOpen, 2, 2, kOpen, kBuildClear}},
      {"diameter 10486", 10441, false, [](Inputs& in) { in.app.m_inputSettings.dimensionSubType = 10486; },
       {2, 2, 2, 2, kBuildClear}},
      {"radius 10446", 10442, false, [](Inputs& in) { in.app.m_inputSettings.dimensionSubType = 10446; },
       {2, 2, 2, 2, kBuildClear}},
      {"radius 10448", 10442, false, [](Inputs& in) { in.app.m_inputSettings.dimensionSubType = 10448; },
       {kOpen, 2, 2, kOpen, kBuildClear}},
      // Digitizer tracing and menu.
      {"tracing off", 10507, false, none, {2, 2, 2, 2, kImmediate}},
      {"tracing on", 10507, false, [](Inputs& in) { in.doc.m_nTabletState = 1; }, {0, 0, 0, 0, kImmediate}},
      {"tracing calibrating", 10507, false, [](Inputs& in) { in.doc.m_nTabletState = 3; }, {2, 2, 2, 2, kImmediate}},
      {"digitizer menu none", 10531, false, none, {3, 3, 3, 3, kImmediate}},
      {"digitizer menu active", 10531, false, [](Inputs& in) { in.frame.m_bDigitizerMenuActive = true; },
       {1, 1, 1, 1, kImmediate}},
  };
}

TEST(CommandInputSpec, RowsThatFollowSettingsAndTheDocument) {
  for (const ConditionalCase& c : ConditionalCases()) {
    // New objects for each row keep one setup from leaking into the next: a dimension sub-type of
    // 10486 left behind would turn the open radius or diameter answers into 2.
    testsupport::ScopedApp s;
    CHALVDoc doc;
    // The state comes from the row and not from the setup, so the same setup can serve a 3-D and a
    // 2-D row.
    doc.m_n2DDrawing = c.twoD ? 1 : 0;
    Inputs in{s.app, doc, s.frame};
    c.setup(in);
    ExpectAnswer(c.want, Ask(s.app, doc, c.id).got, c.name);
  }
}

// Compares two separate effects of one query: the identifier handed back to the caller and what is
// left in the document as its current command.
struct ResolutionCase {
  const char* name;
  std::uint16_t id;
  InputSetup setup;
  std::uint16_t effective;
  std::uint16_t currentAfter;  // the document's current command afterwards
};

// Differs from the six identifiers that Rotate can resolve to, so an overwritten current command
// is always noticed in those rows.
constexpr std::uint16_t kUntouched = 10025;  // current command before the query

// Rotate resolves to 10172 plus the axis: 0 gives 10172, 3 gives 10175 and 5 gives 10177, and the
// document's current command follows. An axis outside 0 to 5 falls back to the current command.
// The other folds, such as 10342 to 10170, change only the returned identifier. Zoom's two
// identifiers are chosen by the switch, whichever of them was asked for.
TEST(CommandInputSpec, ResolvesFoldsAndOverwritesOnlyForRotate) {
  const auto axis = [](std::int32_t a) { return [=](Inputs& in) { in.app.m_inputSettings.rotationAxis = a; }; };
  const InputSetup none = [](Inputs&) {};
  const ResolutionCase cases[] = {
      {"rotate x", 10171, axis(0), 10172, 10172},
      {"rotate y", 10171, axis(1), 10173, 10173},
      {"rotate z", 10171, axis(2), 10174, 10174},
      {"rotate 2 points", 10171, axis(3), 10175, 10175},
      {"rotate line", 10171, axis(4), 10176, 10176},
      {"rotate plane", 10171, axis(5), 10177, 10177},
      {"rotate unknown axis uses the current command", 10171, axis(6), kUntouched, kUntouched},
      {"rotate negative axis", 10171, axis(-1), kUntouched, kUntouched},
      {"zoom", 10229, none, 10229, kUntouched},
      {"zoom reset id without the switch", 10329, none, 10229, kUntouched},
      {"zoom with reset", 10229, [](Inputs& in) { in.app.m_cmdOptions.zoomSwitch = 1; }, 10329, kUntouched},
      {"slice", 10305, none, 10305, kUntouched},
      {"slice selection", 10305, [](Inputs& in) { in.app.m_inputSettings.applyToSelection = true; }, 10306,
       kUntouched},
      {"move drag", 10342, none, 10170, kUntouched},
      {"macro range first", 11000, none, 10123, kUntouched},
      {"macro range last", 11499, none, 10123, kUntouched},
      {"executable range first", 11500, none, 10429, kUntouched},
      {"executable range last", 11999, none, 10429, kUntouched},
      {"symbol range first", 12000, none, 10471, kUntouched},
      {"symbol range last", 12499, none, 10471, kUntouched},
      {"past the symbol range", 12500, none, 12500, kUntouched},
      {"before the macro range", 10999, none, 10999, kUntouched},
      {"plain", 10025, none, 10025, kUntouched},
  };
  for (const ResolutionCase& c : cases) {
    testsupport::ScopedApp s;
    CHALVDoc doc;
    // Has to be set before the query, because an unknown axis reads this value and returns it as
    // the effective identifier.
    doc.m_wRunningCommand = kUntouched;
    Inputs in{s.app, doc, s.frame};
    c.setup(in);
    // No row expects 0, so a call that never writes the effective identifier fails.
    std::uint16_t effective = 0;
    std::int32_t wanted = 0;
    // The finish flags and the maximum are optional outputs, and null is passed for both since
    // only the resolution matters here.
    s.app.GetCommandInputSpec(&doc, c.id, effective, wanted, kInputStageQuery, nullptr, nullptr);
    EXPECT_EQ(effective, c.effective) << c.name;
    EXPECT_EQ(doc.m_wRunningCommand, c.currentAfter) << c.name;
  }
}

// Joins the two halves: 10171 must first resolve to 10175 and then answer with that command's row,
// not with the default for an unlisted identifier.
TEST(CommandInputSpec, RotateWithAxis3AnswersAs2PointRotation) {
  testsupport::ScopedApp s;
  CHALVDoc doc;
  s.app.m_inputSettings.rotationAxis = 3;
  // Needed because drag mode starts switched on; the point-entered count would otherwise be 2000
  // instead of 2.
  s.app.m_inputSettings.rotateDragMode = false;
  // All three stages are asked with 10171, so the resolution has to give 10175 each time, even
  // after the first call has changed the current command.
  const Answer a = Ask(s.app, doc, 10171);
  EXPECT_EQ(a.effectiveId, 10175);
  EXPECT_EQ(doc.m_wRunningCommand, 10175);
  ExpectAnswer({2, 2, 2, 2, kImmediate}, a.got, "rotate about 2 points");
}

TEST(CommandInputSpec, OutputsNotAskedForAreLeftAlone) {
  testsupport::ScopedApp s;
  CHALVDoc doc;
  std::uint16_t effective = 0;
  std::int32_t wanted = -1;
  std::int32_t maximum = 1234;
  // 10474 suits this check because its answers differ by stage: 3 after an entered point and 1 at
  // the query. Null for the finish flags must not keep the count and the maximum from being
  // filled.
  s.app.GetCommandInputSpec(&doc, 10474, effective, wanted, kInputStagePointEntered, nullptr, &maximum);
  EXPECT_EQ(wanted, 3);
  EXPECT_EQ(maximum, 3);
  std::uint16_t finish = 0x5555;
  // The first call left 3 here, so the marker is put back before the call that must not touch it.
  maximum = 1234;
  s.app.GetCommandInputSpec(&doc, 10474, effective, wanted, kInputStageQuery, &finish, nullptr);
  EXPECT_EQ(finish, kBuildClear);
  // The variable was not passed to the second call, so the marker must still stand while the
  // finish flags were replaced.
  EXPECT_EQ(maximum, 1234);
}

TEST(CommandOrigin, MergeAddsTheBitOfEachOrigin) {
  // The field added is the bit the origin puts into the start flags, 0 where it adds none. The
  // field effective is the origin the command then counts as, which differs from the given one
  // only for kOriginFile, treated as kOriginToolRepeat.
  struct Case {
    std::uint16_t origin;
    std::uint16_t added;
    std::uint16_t effective;
  };
  const Case cases[] = {
      {platform::kOriginMenu, 0, platform::kOriginMenu},
      {platform::kOriginAccelerator, 0, platform::kOriginAccelerator},
      {platform::kOriginFile, 0, platform::kOriginToolRepeat},
      {platform::kOriginMacro, 0x0800, platform::kOriginMacro},
      {platform::kOriginToolRepeat, 0, platform::kOriginToolRepeat},
      {platform::kOriginCommandLine, 0x8000, platform::kOriginCommandLine},
      {platform::kOriginUserMenu, 0, platform::kOriginUserMenu},
      {platform::kOriginAutomation, 0x4000, platform::kOriginAutomation},
  };
  // A flag that is already set must survive the merge: with the macro origin 0x0008 becomes
  // 0x0808.
  constexpr std::uint16_t kEndRunning = 0x0008;
  for (const Case& c : cases) {
    EXPECT_EQ(MergeOriginIntoStartFlags(kEndRunning, c.origin), kEndRunning | c.added) << c.origin;
    // Starting from 0 shows the added bit alone, so a merge that set 0x0008 by itself would be
    // caught here and not hidden by the check above.
    EXPECT_EQ(MergeOriginIntoStartFlags(0, c.origin), c.added) << c.origin;
    EXPECT_EQ(EffectiveCommandOrigin(c.origin), c.effective) << c.origin;
  }
}

}  // namespace
