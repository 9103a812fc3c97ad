// The animation commands: entering and leaving the mode with the template
// question, the frame display switches and the playback buttons, as
// transitions of the drawing's state and what is asked of the bars.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "app/commandroads.h"
#include "docfixture.h"
#include "document/animcmds.h"
#include "document/animrun.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "platform/dialogs/messagebox.h"
#include "view/halvview.h"

namespace {

using doctest::AddLine;
using Calls = std::vector<std::string>;

// One keyframe is too few for the playback button and for the template question; three are enough
// for both. The tests use these two counts to reach either side of that choice.
constexpr std::int32_t kOneKeyframe = 1;
constexpr std::int32_t kThreeKeyframes = 3;

// Records the engine's calls as "S<id>/<flags hex>" and "E<id>/<flags hex>".
class RecordingEngine final : public DocCommandEngine {
 public:
  // The list belongs to the caller. The host writes to the same one, so a test can compare the
  // order of calls across both recorders.
  explicit RecordingEngine(Calls& out) : calls(out) {}
  int Start(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    calls.push_back("S" + std::to_string(id) + "/" + Hex(flags));
    // A zero answer stands for a refused start, after which the tests expect no "E" entry.
    return startAnswer;
  }
  void Execute(CHALVDoc&, std::uint16_t id, std::uint16_t flags) override {
    calls.push_back("E" + std::to_string(id) + "/" + Hex(flags));
  }
  void Feedback(CHALVDoc&, std::uint16_t id) override { calls.push_back("F" + std::to_string(id)); }
  bool InputLocked() const override { return locked; }
  void Beep() override { calls.push_back("beep"); }
  static std::string Hex(std::uint16_t v) {
    // Four hex digits and the terminator are the longest text a 16-bit value needs, so 0x2000
    // gives "2000" and 8 gives "8", without a prefix or padding.
    char text[8];
    std::snprintf(text, sizeof text, "%x", v);
    return text;
  }
  Calls& calls;
  int startAnswer = 1;
  bool locked = false;
};

// Records the bar, dialog and box calls into the same list.
class RecordingAnimationHost final : public AnimationHost {
 public:
  explicit RecordingAnimationHost(Calls& out) : calls(out) {}
  bool AnimationBarVisible() const override { return barVisible; }
  bool AnimationBarHasWindow() const override { return barWindow; }
  // Creating gives the bar a window but leaves it hidden, so a command that makes the bar must
  // also ask for it to be shown.
  void CreateAnimationBar() override {
    calls.push_back("create bar");
    barWindow = true;
  }
  void ShowAnimationBar(bool show) override {
    calls.push_back(show ? "show bar" : "hide bar");
    barVisible = show;
  }
  void RedrawFrameNumber() override { calls.push_back("frame number"); }
  void RedrawLoopButton() override { calls.push_back("loop button"); }
  bool TimeLineExists() const override { return timeLine; }
  bool TimeLineHasWindow() const override { return timeLineWindow; }
  bool TimeLineVisible() const override { return timeLineVisible; }
  void CreateTimeLine() override {
    calls.push_back("create time line");
    // The time line object and its window are separate facts, because a command may find the
    // object without a window. Creating sets both.
    timeLine = timeLineWindow = true;
  }
  void ShowTimeLine(bool show) override {
    calls.push_back(show ? "show time line" : "hide time line");
    timeLineVisible = show;
  }
  void DestroyTimeLine() override {
    calls.push_back("destroy time line");
    timeLine = timeLineWindow = timeLineVisible = false;
  }
  int ShowMessage(unsigned stringId, unsigned style) override {
    // The suffix is added just for the OK/Cancel style, so a question asked with other buttons
    // would no longer match the expected text.
    calls.push_back("ask " + std::to_string(stringId) + (style == platform::kMbOkCancel ? " ok/cancel" : ""));
    return answer;
  }
  void PostFrameCommand(std::uint16_t id) override { calls.push_back("post " + std::to_string(id)); }
  void IdlePass() override { calls.push_back("idle"); }
  void TurnOffPointSelection() override { calls.push_back("point selection off"); }
  void ResetShadingMode() override { calls.push_back("shading mode 0"); }

  Calls& calls;
  bool barVisible = false;
  bool barWindow = false;
  bool timeLine = false;
  bool timeLineWindow = false;
  bool timeLineVisible = false;
  // OK is the default, so a test that leaves this alone takes the branch that saves the template
  // whenever the question comes up.
  int answer = platform::kIdOk;
};

// A drawing with an engine and a host that write one list of calls.
struct AnimationBench {
  testsupport::ScopedApp app;
  CHALVDoc doc;
  Calls calls;
  RecordingEngine engine{calls};
  RecordingAnimationHost host{calls};
  // Passes the bench's host. Tests of a command without bars call RunAnimationCommand themselves
  // with a null host.
  bool Run(std::uint16_t id) { return RunAnimationCommand(doc, id, engine, &host); }
};

// The engine's start and execute come first and the bars follow. The bar is shown without a
// "create bar", even though the host reports no window, while the time line is created before it
// is shown.
const Calls kEnterCalls = {"S10630/8",     "E10630/2000",      "show bar",       "frame number",
                           "point selection off", "create time line", "show time line", "shading mode 0"};
// Hiding the bar is asked for even when it is not visible. A visible bar only adds the
// regeneration posted at the end.
const Calls kLeaveCalls = {"S10630/8", "E10630/2000", "hide bar", "destroy time line"};

}  // namespace

TEST(AnimationMode, TransitionsOfTheModeAndTheTemplateQuestion) {
  using T = AnimationTemplateState;
  struct Case {
    const char* name;
    bool modeBefore;
    std::int32_t keyframes;
    T stateBefore;
    int answer;
    bool barVisible;
    bool modeAfter;
    T stateAfter;
    Calls calls;
  };
  // With OK the command stops after posting the save: the bars stay and the mode remains on,
  // although the engine's execute has already run.
  Calls askThenSave = {"S10630/8", "E10630/2000", "ask 64434 ok/cancel", "post 10640"};
  Calls askThenLeave = {"S10630/8", "E10630/2000", "ask 64434 ok/cancel", "hide bar", "destroy time line"};
  // The 10350 at the end is posted only when the bar was visible before the command.
  Calls leaveWithBar = {"S10630/8", "E10630/2000", "hide bar", "destroy time line", "post 10350"};
  // Entering turns kAsked back into kAsk, so each stay in the mode may ask once. On leaving, only
  // kAsk together with enough keyframes brings up the question; kAsked and kSaving go straight out
  // and keep their value.
  const std::vector<Case> cases = {
      {"entering", false, kThreeKeyframes, T::kAsked, platform::kIdOk, false, true, T::kAsk, kEnterCalls},
      {"leaving with one keyframe asks nothing", true, kOneKeyframe, T::kAsk, platform::kIdOk, false, false, T::kAsk,
       kLeaveCalls},
      {"leaving with three keyframes, OK", true, kThreeKeyframes, T::kAsk, platform::kIdOk, false, true, T::kSaving,
       askThenSave},
      {"leaving with three keyframes, Cancel", true, kThreeKeyframes, T::kAsk, platform::kIdCancel, false, false,
       T::kAsk, askThenLeave},
      {"leaving once the template is saved", true, kThreeKeyframes, T::kAsked, platform::kIdOk, false, false,
       T::kAsked, kLeaveCalls},
      {"leaving while it is being saved", true, kThreeKeyframes, T::kSaving, platform::kIdOk, false, false,
       T::kSaving, kLeaveCalls},
      {"leaving with the bar up regenerates", true, kOneKeyframe, T::kAsk, platform::kIdOk, true, false, T::kAsk,
       leaveWithBar},
  };
  for (const Case& c : cases) {
    AnimationBench b;
    b.doc.m_bAnimationMode = c.modeBefore;
    b.doc.m_animation.keyframeCount = c.keyframes;
    b.doc.m_animationTemplateState = c.stateBefore;
    // Both frame counters start at 12, so the zeros expected after entering must come from the
    // command itself.
    b.doc.m_animation.frame = b.doc.m_nAnimationFrameCur = 12;
    b.host.answer = c.answer;
    b.host.barVisible = b.host.barWindow = c.barVisible;
    // A drawing in the mode has its time line up, while one about to enter has none. That is why
    // entering is expected to create it and leaving to destroy it.
    if (c.modeBefore) b.host.timeLine = b.host.timeLineWindow = b.host.timeLineVisible = true;
    // Leaving starts from a running playback, so that the check below can see the command stop it.
    b.doc.m_animation.playing = c.modeBefore;
    EXPECT_TRUE(b.Run(kCmdAnimationMode));
    EXPECT_EQ(b.doc.m_bAnimationMode, c.modeAfter) << c.name;
    EXPECT_EQ(b.doc.m_animationTemplateState, c.stateAfter) << c.name;
    EXPECT_EQ(b.calls, c.calls) << c.name;
    if (c.modeAfter && !c.modeBefore) {
      EXPECT_EQ(b.doc.m_animation.frame, 0) << c.name;
      EXPECT_EQ(b.doc.m_nAnimationFrameCur, 0) << c.name;
    }
    // Once the mode is off, the keyframe count is zero and playback has stopped, whichever way the
    // mode was left.
    if (!c.modeAfter) {
      EXPECT_EQ(b.doc.m_animation.keyframeCount, 0) << c.name;
      EXPECT_FALSE(b.doc.m_animation.playing) << c.name;
    } else if (c.modeBefore) {
      // Kept for the template that is saved first.
      EXPECT_EQ(b.doc.m_animation.keyframeCount, c.keyframes) << c.name;
    }
  }
}

TEST(AnimationMode, ARefusedOrLockedStartChangesNothing) {
  for (const bool locked : {true, false}) {
    AnimationBench b;
    b.engine.locked = locked;
    // The start would be refused in both rounds. In the locked round it is not even asked: the
    // beep stands alone.
    b.engine.startAnswer = 0;
    // The command still answers true, which says that it was recognised, not that it succeeded.
    EXPECT_TRUE(b.Run(kCmdAnimationMode));
    EXPECT_FALSE(b.doc.m_bAnimationMode);
    EXPECT_EQ(b.calls, locked ? Calls{"beep"} : Calls{"S10630/8"});
  }
}

TEST(AnimationMode, OkSavesTheTemplateThenLeavesWithoutASecondQuestion) {
  AnimationBench b;
  b.doc.m_bAnimationMode = true;
  // The template state is left at its default, which must lead to the question: the first run is
  // expected to end with the mode still on.
  b.doc.m_animation.keyframeCount = kThreeKeyframes;
  ASSERT_TRUE(b.Run(kCmdAnimationMode));
  ASSERT_TRUE(b.doc.m_bAnimationMode);
  // The posted 10640 saves the template and sends 10630 again.
  b.calls.clear();
  // The state is kSaving here, which is what makes the save post 10630 again. It then becomes
  // kAsked, so the second 10630 leaves without asking.
  ASSERT_TRUE(b.Run(kCmdSaveAnimationTemplate));
  EXPECT_EQ(b.calls, (Calls{"S10640/8", "E10640/2000", "post 10630"}));
  EXPECT_EQ(b.doc.m_animationTemplateState, AnimationTemplateState::kAsked);
  b.calls.clear();
  ASSERT_TRUE(b.Run(kCmdAnimationMode));
  EXPECT_FALSE(b.doc.m_bAnimationMode);
  EXPECT_EQ(b.calls, kLeaveCalls);
  // A template saved while in the mode posts nothing.
  b.calls.clear();
  // By now the state is kAsked and no longer kSaving, so nothing sends 10630 a second time.
  ASSERT_TRUE(b.Run(kCmdSaveAnimationTemplate));
  EXPECT_EQ(b.calls, (Calls{"S10640/8", "E10640/2000"}));
}

TEST(AnimationMode, LeavingPutsTheSelectionsReferenceAtTheCentreOfItsBounds) {
  AnimationBench b;
  ASSERT_EQ(AddLine(b.doc, 0, 0, 10, 0), 1);
  ASSERT_EQ(AddLine(b.doc, 0, 0, 0, 20), 1);
  // Were this line counted, the bounds would reach to 200 and the centre would move to (100, 100).
  ASSERT_EQ(AddLine(b.doc, 100, 100, 200, 200), 1);  // not selected
  for (std::int32_t i = 0; i < 2; ++i) {
    // A selected entity has both the mark and its place in the selection list, so the test sets
    // the two together.
    b.doc.OrEntityFlags(i, kMarkSelected);
    b.doc.SetSelectionListMember(i, 1);
  }
  b.doc.m_bAnimationMode = true;
  ASSERT_TRUE(b.Run(kCmdAnimationMode));
  const CHALVDoc::SelectionHandles& handles = b.doc.Handles();
  ASSERT_EQ(handles.count, 1);
  // The two selected lines span x from 0 to 10 and y from 0 to 20, which puts the centre at (5,
  // 10).
  EXPECT_DOUBLE_EQ(handles.points[0].x, 5.0);
  EXPECT_DOUBLE_EQ(handles.points[0].y, 10.0);
  EXPECT_DOUBLE_EQ(handles.points[0].z, 0.0);
}

TEST(AnimationDisplaySwitches, AtMostOneIsOnAndARefusedStartKeepsTheChange) {
  struct Case {
    const char* name;
    std::uint16_t id;
    bool hiddenBefore;
    bool shadedBefore;
    int startAnswer;
    bool hiddenAfter;
    bool shadedAfter;
  };
  // Turning one switch on clears the other, and turning one off leaves both off. In the last row
  // the engine refuses the start, yet the shading switch stays on.
  const std::vector<Case> cases = {
      {"shading on over hidden lines", kCmdAnimationShading, true, false, 1, false, true},
      {"hidden lines on over shading", kCmdAnimationHiddenLines, false, true, 1, true, false},
      {"hidden lines off", kCmdAnimationHiddenLines, true, false, 1, false, false},
      {"shading off leaves hidden lines off", kCmdAnimationShading, false, true, 1, false, false},
      {"refused start", kCmdAnimationShading, false, false, 0, false, true},
  };
  for (const Case& c : cases) {
    AnimationBench b;
    b.doc.m_animationKeys.hiddenLineDisplay = c.hiddenBefore;
    b.doc.m_animationKeys.shadedDisplay = c.shadedBefore;
    b.engine.startAnswer = c.startAnswer;
    CHALVView view(&b.doc);
    b.doc.AddView(&view);
    // The film is marked valid first, so every case, the refused start included, has to invalidate
    // it.
    view.keyframeFilmValid = true;
    // The display switches need no bars, so they run with a null host.
    EXPECT_TRUE(RunAnimationCommand(b.doc, c.id, b.engine, nullptr)) << c.name;
    EXPECT_FALSE(view.keyframeFilmValid) << "the film was drawn in the other style: " << c.name;
    // The view is destroyed before the drawing, so it is taken out first and the drawing keeps no
    // pointer to it.
    b.doc.RemoveView(&view);
    EXPECT_EQ(b.doc.m_animationKeys.hiddenLineDisplay, c.hiddenAfter) << c.name;
    EXPECT_EQ(b.doc.m_animationKeys.shadedDisplay, c.shadedAfter) << c.name;
    const std::string start = "S" + std::to_string(c.id) + "/8";
    const Calls expected = c.startAnswer ? Calls{start, "E" + std::to_string(c.id) + "/2000"} : Calls{start};
    EXPECT_EQ(b.calls, expected) << c.name;
    // The menu items show the switches.
    b.doc.m_bAnimationMode = true;
    // Both items are asked after each case, so the switch that was cleared by the other command is
    // seen to lose its check as well.
    for (const auto& [id, on] : {std::pair{kCmdAnimationHiddenLines, c.hiddenAfter},
                                 std::pair{kCmdAnimationShading, c.shadedAfter}}) {
      DocCommandUpdate item;
      item.id = id;
      ASSERT_TRUE(UpdateDocCommand(b.doc, DocUpdateFacts{}, item));
      EXPECT_EQ(item.checked, on) << c.name << " " << id;
    }
  }
}

TEST(AnimationPlayback, ButtonsByRunningStateAndKeyframes) {
  struct Case {
    const char* name;
    std::uint16_t id;
    bool runningBefore;
    std::int32_t keyframes;
    int startAnswer;
    bool runningAfter;
    Calls calls;
  };
  // A step needs a still animation and play needs more than one keyframe; otherwise they are
  // accepted without a call. Play is marked running before the engine is asked, so a refusal
  // leaves the mark set. The walk-through runs with a single keyframe, and stop only clears the
  // mark.
  const std::vector<Case> cases = {
      {"a step while still", kCmdNextFrame, false, kThreeKeyframes, 1, false, {"S4189/8", "E4189/2000"}},
      {"a step while running does nothing", kCmdFirstFrame, true, kThreeKeyframes, 1, true, {}},
      {"a refused step", kCmdLastFrame, false, kThreeKeyframes, 0, false, {"S4191/8"}},
      {"play with one keyframe does nothing", kCmdPlayAnimation, false, kOneKeyframe, 1, false, {}},
      {"play", kCmdPlayAnimation, false, kThreeKeyframes, 1, true, {"S4187/8", "idle", "E4187/2000"}},
      {"a refused play stays marked running", kCmdPlayAnimation, false, kThreeKeyframes, 0, true, {"S4187/8"}},
      {"walk-through", kCmdRunWalkThroughAnimation, false, kOneKeyframe, 1, true, {"S10659/8", "idle", "E10659/2000"}},
      {"stop", kCmdStopAnimation, true, kThreeKeyframes, 1, false, {}},
  };
  for (const Case& c : cases) {
    AnimationBench b;
    b.doc.m_bAnimationMode = true;
    b.doc.m_animation.playing = c.runningBefore;
    b.doc.m_animation.keyframeCount = c.keyframes;
    b.engine.startAnswer = c.startAnswer;
    EXPECT_TRUE(b.Run(c.id)) << c.name;
    EXPECT_EQ(b.doc.m_animation.playing, c.runningAfter) << c.name;
    EXPECT_EQ(b.calls, c.calls) << c.name;
  }
  // Locked input: the steps and play only beep.
  for (std::uint16_t id : {kCmdPreviousFrame, kCmdPlayAnimation, kCmdSaveAnimationTemplate}) {
    AnimationBench b;
    // With enough keyframes, play is held back here by the lock and not by the keyframe rule.
    b.doc.m_animation.keyframeCount = kThreeKeyframes;
    b.engine.locked = true;
    EXPECT_TRUE(b.Run(id));
    EXPECT_EQ(b.calls, Calls{"beep"}) << id;
    // Locked input is checked before play marks the animation as running, unlike a start the
    // engine refuses.
    EXPECT_FALSE(b.doc.m_animation.playing) << id;
  }
}

TEST(AnimationBars, LoopControlPanelAndTimeLine) {
  {
    AnimationBench b;
    EXPECT_TRUE(b.Run(kCmdAnimationLoop));
    EXPECT_TRUE(b.doc.m_bAnimationLoop);
    // The second run turns the loop off again. Each run redraws the button once, and the engine is
    // not involved.
    EXPECT_TRUE(b.Run(kCmdAnimationLoop));
    EXPECT_FALSE(b.doc.m_bAnimationLoop);
    EXPECT_EQ(b.calls, (Calls{"loop button", "loop button"}));
  }
  struct Case {
    const char* name;
    std::uint16_t id;
    bool visible;
    bool exists;
    bool window;
    Calls calls;
  };
  // The control panel creates a missing window and then shows it. The time line does so only when
  // its object exists; without one the command does nothing.
  const std::vector<Case> cases = {
      {"control panel hides the bar", kCmdAnimationControlPanel, true, true, true, {"hide bar"}},
      {"control panel shows the bar", kCmdAnimationControlPanel, false, true, true, {"show bar"}},
      {"control panel makes the bar first", kCmdAnimationControlPanel, false, true, false, {"create bar", "show bar"}},
      {"no time line, nothing", kCmdAnimationTimeLine, false, false, false, {}},
      {"time line hides", kCmdAnimationTimeLine, true, true, true, {"hide time line"}},
      {"time line shows", kCmdAnimationTimeLine, false, true, true, {"show time line"}},
      {"time line makes its window first", kCmdAnimationTimeLine, false, true, false,
       {"create time line", "show time line"}},
  };
  for (const Case& c : cases) {
    AnimationBench b;
    // One value sets both bars, which is enough because each case runs a command for just one of
    // them.
    b.host.barVisible = b.host.timeLineVisible = c.visible;
    b.host.timeLine = c.exists;
    b.host.barWindow = b.host.timeLineWindow = c.window;
    EXPECT_TRUE(b.Run(c.id)) << c.name;
    EXPECT_EQ(b.calls, c.calls) << c.name;
  }
}

TEST(AnimationRoads, OnlyTheStopButtonRunsWithoutTheBarsAndTheRoadsAreOpen) {
  AnimationBench b;
  for (std::uint16_t id : {kCmdAnimationMode, kCmdPlayAnimation, kCmdAnimationLoop, kCmdSaveAnimationTemplate,
                           kCmdRunWalkThroughAnimation, kCmdAnimationControlPanel, kCmdAnimationTimeLine})
    EXPECT_FALSE(RunAnimationCommand(b.doc, id, b.engine, nullptr)) << id;
  // The commands were turned down before the engine was asked, so not even a start was recorded.
  EXPECT_TRUE(b.calls.empty());
  b.doc.m_animation.playing = true;
  // Stopping only clears the running mark and touches no bar, so it works with a null host.
  EXPECT_TRUE(RunAnimationCommand(b.doc, kCmdStopAnimation, b.engine, nullptr));
  EXPECT_FALSE(b.doc.m_animation.playing);
  EXPECT_FALSE(RunAnimationCommand(b.doc, kCmdAnimationMode + 1, b.engine, nullptr));
  // The frame runs them with its host.
  for (std::uint16_t id : {kCmdStopAnimation, kCmdAnimationMode, kCmdFirstFrame, kCmdPreviousFrame, kCmdPlayAnimation,
                           kCmdNextFrame, kCmdLastFrame, kCmdAnimationLoop, kCmdSaveAnimationTemplate,
                           kCmdApplyAnimationTemplate, kCmdAnimationControlPanel, kCmdAnimationTimeLine})
    EXPECT_TRUE(HasCommandRoad(id)) << id;
}

namespace {

// Close and Exit asked while the animation played come once it has
// stopped: Close (57602) and Exit (57665) posted to the main frame, the
// request cleared.
TEST(AnimationPlayback, TheRequestsOfAPlaybackArePostedAfterIt) {
  constexpr std::uint16_t kClose = 57602;
  constexpr std::uint16_t kExit = 57665;
  struct Case {
    std::int32_t request;
    std::uint16_t posted;  // 0 none
  };
  // Request 0 posts nothing, 1 posts Close and 2 posts Exit.
  for (const Case c : {Case{0, 0}, Case{1, kClose}, Case{2, kExit}}) {
    testsupport::ScopedApp scoped;
    CHALVDoc doc;
    doc.m_nCloseAfterStop = c.request;
    PostDeferredRequest(doc);
    EXPECT_EQ(doc.m_nCloseAfterStop, 0);
    std::vector<std::uint16_t> commands;
    platform::Message m;
    // The queue is emptied, but only commands addressed to the main frame are collected, so
    // unrelated messages do not disturb the comparison.
    while (scoped.app.m_messageLoop.PeekMessage(m, platform::kPmRemove))
      if (m.message == platform::kWmCommand && m.target == scoped.frame.Handle())
        commands.push_back(platform::CommandIdOf(m.wParam));
    EXPECT_EQ(commands, c.posted ? std::vector<std::uint16_t>{c.posted} : std::vector<std::uint16_t>{}) << c.request;
  }
}

}  // namespace
