// The update rules of the drawing's command map: each sets the enabled and
// checked state of the items of the ids that share it. The blocked test is
// asked before every rule, so a command without its road is always greyed;
// the rules keep their own blocked steps for the states they leave alone.

#include <algorithm>
#include <iterator>

#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/infocmds.h"

namespace {

// One enumerator stands for one condition in Apply, so ids with the same needs share it through
// kRules. Apply's switch has a case for each and no default, so a new enumerator without a case
// would still return true and leave the item untouched. The names ending in Unblocked have no
// blocked term of their own in Apply and lean on the test UpdateDocCommand makes first.
enum class Rule : std::uint8_t {
  kSelectionNotAnimating,   // popup: Selection; else Selection and not animation mode
  kSelection,               // popup and otherwise: Selection
  kSelection3DStill,        // Selection, 3-D and not animation mode
  kEntities,                // has entities
  kEntitiesStill,           // has entities and not animation mode
  kSave,                    // has entities or the save-when-empty switch
  kEntities3DStill,         // has entities, 3-D and not animation mode
  kEntities2D,              // has entities and 2-D
  kNotBlocked,              // nothing else
  kThreeD,                  // 3-D drawing
  kSolids3DStill,           // solid ids, 3-D and not animation mode
  kPointsStill,             // has points and not animation mode
  kUndo,                    // idle and something to undo
  kRedo,                    // idle and something to redo
  kMacroIdle,               // no recording file, no runner window
  kMacroRunning,            // a runner window
  kRecording,               // a recording file is open
  kRecordingPaused,         // ... and its recording is paused
  kRecordingGoesOn,         // ... and its recording is not paused
  kSelectionUnblocked,      // Selection, no blocked test
  // infobox: the style buttons (by the selection's entity types) and Expand.
  kStyleButton,
  kExpandButton,
  kChangeMaterial,
  kSmoothing,
  kInfoBox,
  kRuler,
  kPalette,
  kMoveCursorOnly,
  kAnimationMode,
  kAnimationHiddenLines,
  kAnimationShading,
  // Two keyframes are the least that count here, so one keyframe leaves the item disabled even
  // when nothing is playing.
  kKeyframesIdle,           // blocked test, at least 2 keyframes, not running
  kKeyframesIdleUnblocked,  // the same without the blocked test
  kAnimationRunning,
  kAnimationStill,
  kAnimationEntities,
  kControlPanel,
  kTimeLine,
  kWalkThrough,
  kCrosshair,
  kSnapGrid,
  kDisplayGrid,
  kSetWorkingPlane,
  kResetWorkingPlane,
  kBitmaps,                 // a Bitmap entity in the drawing
  kOutlineText,
  kSurfaceSmoothing,
  kSelectionFilter,
  kSelect2D,                // 10000
  kSelect2DStill,           // 10132
  kSelect3D,
  kPointSelect,
  kTwoDMode,
  kTile,
  kZoomPrevious,
  kZoomRedo,
  kObjectsAsBitmap,
  kTabletTracing,
  kConstraint,              // the point-constraint rules (no blocked test)
  kSameAngle,
  kPaste,                   // the clipboard holds something to paste
};

// Binds one command id to its rule. The id is unsigned because the table runs up to 57644, which a
// signed 16-bit value could not hold.
struct RuleEntry {
  std::uint16_t id;
  Rule rule;
};

// Sorted by id.
constexpr RuleEntry kRules[] = {
    {2935, Rule::kAnimationRunning},
    {3156, Rule::kSmoothing},
    {4141, Rule::kChangeMaterial},
    {4184, Rule::kKeyframesIdle},
    {4185, Rule::kKeyframesIdle},
    {4187, Rule::kKeyframesIdleUnblocked},
    {4189, Rule::kKeyframesIdle},
    {4191, Rule::kKeyframesIdle},
    {4315, Rule::kAnimationStill},
    {10000, Rule::kSelect2D},
    {10001, Rule::kSelect3D},
    {10002, Rule::kPointSelect},
    {10010, Rule::kEntities},
    {10016, Rule::kSurfaceSmoothing},
    {10017, Rule::kEntitiesStill},
    {10019, Rule::kSave},
    {10020, Rule::kEntities},
    {10022, Rule::kEntities3DStill},
    {10062, Rule::kThreeD},
    {10063, Rule::kEntities},
    {10064, Rule::kThreeD},
    {10065, Rule::kThreeD},
    {10067, Rule::kThreeD},
    {10079, Rule::kThreeD},
    {10081, Rule::kZoomPrevious},
    {10103, Rule::kSolids3DStill},
    {10104, Rule::kSolids3DStill},
    {10105, Rule::kPalette},
    {10108, Rule::kSolids3DStill},
    {10109, Rule::kSolids3DStill},
    {10111, Rule::kSelectionNotAnimating},
    {10112, Rule::kInfoBox},
    {10116, Rule::kEntities},
    {10123, Rule::kMacroIdle},
    {10124, Rule::kMacroIdle},
    {10126, Rule::kEntities},
    {10132, Rule::kSelect2DStill},
    {10133, Rule::kEntities},
    {10134, Rule::kSelectionNotAnimating},
    {10135, Rule::kSelection3DStill},
    {10151, Rule::kSelection3DStill},
    {10152, Rule::kSelectionNotAnimating},
    {10153, Rule::kSelectionNotAnimating},
    {10155, Rule::kEntitiesStill},
    {10156, Rule::kEntitiesStill},
    {10166, Rule::kSelection},
    {10167, Rule::kSelectionNotAnimating},
    {10169, Rule::kSelection},
    {10171, Rule::kSelection},
    {10178, Rule::kEntities3DStill},
    {10186, Rule::kSelectionNotAnimating},
    {10187, Rule::kMacroRunning},
    {10188, Rule::kSelectionNotAnimating},
    {10189, Rule::kSelectionNotAnimating},
    {10190, Rule::kSelectionNotAnimating},
    {10191, Rule::kSelectionNotAnimating},
    {10192, Rule::kSelection},
    {10193, Rule::kSelectionNotAnimating},
    {10194, Rule::kSelectionNotAnimating},
    {10195, Rule::kEntitiesStill},
    {10196, Rule::kEntitiesStill},
    {10198, Rule::kMacroRunning},
    {10202, Rule::kEntitiesStill},
    {10203, Rule::kEntitiesStill},
    {10204, Rule::kEntitiesStill},
    {10205, Rule::kEntities3DStill},
    {10208, Rule::kEntities},
    {10210, Rule::kCrosshair},
    {10212, Rule::kSnapGrid},
    {10218, Rule::kEntities},
    {10223, Rule::kSetWorkingPlane},
    {10224, Rule::kResetWorkingPlane},
    {10298, Rule::kEntities3DStill},
    {10299, Rule::kEntities3DStill},
    {10302, Rule::kSelectionNotAnimating},
    {10305, Rule::kEntitiesStill},
    {10307, Rule::kEntitiesStill},
    {10308, Rule::kEntities3DStill},
    {10309, Rule::kEntities3DStill},
    {10310, Rule::kEntities3DStill},
    {10311, Rule::kEntities3DStill},
    {10312, Rule::kEntitiesStill},
    {10313, Rule::kEntitiesStill},
    {10314, Rule::kSelection3DStill},
    {10317, Rule::kEntities3DStill},
    {10318, Rule::kEntitiesStill},
    {10320, Rule::kEntitiesStill},
    {10323, Rule::kEntities3DStill},
    {10324, Rule::kEntitiesStill},
    {10325, Rule::kEntitiesStill},
    {10326, Rule::kEntities3DStill},
    {10327, Rule::kEntities3DStill},
    {10328, Rule::kEntitiesStill},
    {10331, Rule::kEntities},
    {10333, Rule::kDisplayGrid},
    {10337, Rule::kPointsStill},
    {10343, Rule::kEntities3DStill},
    {10344, Rule::kEntities3DStill},
    {10346, Rule::kZoomRedo},
    {10348, Rule::kRecording},
    {10353, Rule::kTile},
    {10355, Rule::kEntities},
    {10362, Rule::kMacroIdle},
    {10363, Rule::kRecording},
    {10365, Rule::kRecordingPaused},
    {10366, Rule::kRecordingGoesOn},
    {10368, Rule::kRecording},
    {10371, Rule::kEntitiesStill},
    {10384, Rule::kEntities},
    {10392, Rule::kSelectionNotAnimating},
    {10393, Rule::kEntities3DStill},
    {10407, Rule::kEntities},
    {10411, Rule::kSelectionNotAnimating},
    {10414, Rule::kObjectsAsBitmap},
    {10421, Rule::kEntities},
    {10430, Rule::kTwoDMode},
    {10431, Rule::kEntities2D},
    {10459, Rule::kSelectionNotAnimating},
    {10460, Rule::kEntitiesStill},
    {10461, Rule::kEntitiesStill},
    {10462, Rule::kEntitiesStill},
    {10463, Rule::kSelectionNotAnimating},
    {10477, Rule::kSelectionNotAnimating},
    {10478, Rule::kSelectionNotAnimating},
    {10479, Rule::kSelectionNotAnimating},
    {10480, Rule::kEntities},
    {10481, Rule::kEntities},
    {10482, Rule::kEntities},
    {10487, Rule::kEntitiesStill},
    {10489, Rule::kOutlineText},
    {10507, Rule::kTabletTracing},
    {10518, Rule::kNotBlocked},
    {10519, Rule::kEntitiesStill},
    {10522, Rule::kEntitiesStill},
    {10540, Rule::kNotBlocked},
    {10541, Rule::kEntities2D},
    {10542, Rule::kEntities2D},
    {10543, Rule::kEntities},
    {10605, Rule::kNotBlocked},
    {10606, Rule::kEntities},
    {10607, Rule::kSelectionNotAnimating},
    {10609, Rule::kConstraint},
    {10610, Rule::kConstraint},
    {10611, Rule::kConstraint},
    {10612, Rule::kConstraint},
    {10613, Rule::kConstraint},
    {10614, Rule::kConstraint},
    {10615, Rule::kConstraint},
    {10616, Rule::kConstraint},
    {10617, Rule::kConstraint},
    {10618, Rule::kConstraint},
    {10619, Rule::kSameAngle},
    {10620, Rule::kSameAngle},
    {10621, Rule::kSameAngle},
    {10622, Rule::kSameAngle},
    {10623, Rule::kConstraint},
    {10626, Rule::kConstraint},
    {10627, Rule::kConstraint},
    {10630, Rule::kAnimationMode},
    {10635, Rule::kAnimationHiddenLines},
    {10636, Rule::kAnimationShading},
    {10637, Rule::kSelectionNotAnimating},
    {10640, Rule::kKeyframesIdleUnblocked},
    {10641, Rule::kAnimationEntities},
    {10642, Rule::kKeyframesIdleUnblocked},
    {10643, Rule::kKeyframesIdleUnblocked},
    {10647, Rule::kSelectionFilter},
    {10650, Rule::kRuler},
    {10651, Rule::kBitmaps},
    {10652, Rule::kThreeD},
    {10653, Rule::kThreeD},
    {10654, Rule::kThreeD},
    {10655, Rule::kThreeD},
    {10656, Rule::kEntitiesStill},
    {10658, Rule::kThreeD},
    {10659, Rule::kWalkThrough},
    {10665, Rule::kStyleButton},
    {10666, Rule::kStyleButton},
    {10667, Rule::kStyleButton},
    {10668, Rule::kStyleButton},
    {10669, Rule::kStyleButton},
    {10670, Rule::kStyleButton},
    {10671, Rule::kSelectionUnblocked},
    {10672, Rule::kStyleButton},
    {10673, Rule::kSelectionUnblocked},
    {10675, Rule::kExpandButton},
    {10676, Rule::kMoveCursorOnly},
    {10685, Rule::kControlPanel},
    {10686, Rule::kTimeLine},
    {10705, Rule::kEntities},
    {10726, Rule::kSelectionNotAnimating},
    {57634, Rule::kSelectionNotAnimating},
    {57635, Rule::kSelectionNotAnimating},
    {57637, Rule::kPaste},
    {57643, Rule::kUndo},
    {57644, Rule::kRedo},
};

// Runs at compile time over the whole table and demands strictly rising ids, because the binary
// search in UpdateDocCommand gives wrong answers on an unsorted table.
constexpr bool RulesSorted() {
  // Starts at 1 because each entry is compared with the one before it. Equal ids fail as well: a
  // second 10062 after 10062 would stop the build, since the search could only ever reach the
  // first of the two.
  for (std::size_t i = 1; i < std::size(kRules); ++i)
    if (kRules[i - 1].id >= kRules[i].id) return false;
  return true;
}
static_assert(RulesSorted(), "each id has one rule");

// Compared with the entity type of the infobox's multiple panel by two rules, which use it in
// opposite ways: kChangeMaterial and kSmoothing.
constexpr std::int32_t kSymbolEntityType = 26;

// The point-constraint items: the bit of the frame's word each one checks
// and the entered points it needs to be enabled.
constexpr std::uint32_t kFixedDistanceBit = 0x8000;
// What differs between the ids that share kConstraint, so that one case in Apply can serve them
// all.
struct ConstraintRule {
  // Mask tested against pointConstraintWord in the facts; a zero mask can never give a check.
  std::uint32_t bit;
  // Least number of points entered in the top command-stack entry; more points keep the item
  // enabled.
  std::int32_t pointsNeeded;
};
// Each id listed under kConstraint in kRules needs its own case here, otherwise it falls to the
// default and its item never gets a check. The bits do not follow the order of the ids: 10609 has
// 0x0010 while 10610 has 0x0001.
constexpr ConstraintRule ConstraintRuleOf(std::uint16_t id) {
  switch (id) {
    case 10609: return {0x0010, 1};
    case 10610: return {0x0001, 1};
    case 10611: return {0x0002, 1};
    case 10612: return {0x0004, 1};
    case 10613: return {0x0008, 1};
    case 10614: return {0x0020, 1};
    case 10615: return {0x0040, 1};
    case 10616: return {0x0080, 1};
    // Needs two points, as 10626 and 10627 do. With one point entered, 10609 is enabled in a 2-D
    // drawing but 10617 is still greyed.
    case 10617: return {0x0400, 2};
    case 10618: return {0x0800, 1};
    case 10623: return {kFixedDistanceBit, 1};
    case 10626: return {0x0100, 2};
    case 10627: return {0x0200, 2};
    // The zero bit makes the check come out false, while the need for one point still decides the
    // enabled state.
    default: return {0, 1};
  }
}

// Rules whose first step is "blocked: disable" (the others fold the blocked
// test into their condition, or have none).
bool HoldsBitmap(const CHALVDoc& doc) {
  // Walks the entities in order and stops at the first Bitmap, so a drawing without one costs a
  // full pass at each update of the item. The count is read once, before the loop; an empty
  // drawing gives false.
  for (std::int32_t i = 0, n = doc.GetEntityCount(); i < n; ++i)
    if (doc.GetEntityType(i) == kEntBitmap) return true;
  return false;
}

// Gathers the document's state once, then lets the rule combine it. Some rules set only the
// enabled state, some only the check, and some leave one of them alone in certain states, so what
// a case does not call is as much part of the rule as what it does.
bool Apply(Rule rule, CHALVDoc& doc, const DocUpdateFacts& f, DocCommandUpdate& item) {
  // An empty blocked test in the facts means that no command is blocked, and it must be looked at
  // first so that an empty one is not called.
  const bool blocked = f.blocked && f.blocked(item.id);
  const bool open = !blocked;
  const bool selection = doc.HasSelection() != 0;
  const bool entities = doc.GetEntityCount() > 0;
  // The drawing stores a 2-D flag, so zero means 3-D; the rules below use the inverted form
  // throughout.
  const bool threeD = doc.m_n2DDrawing == 0;
  const bool animating = doc.m_bAnimationMode;
  // Playing is separate from animation mode: the mode can be on while nothing plays, and
  // kAnimationRunning and kAnimationStill tell these two states apart.
  const bool running = doc.m_animation.playing;
  const bool keyframes = doc.m_animation.keyframeCount >= 2;
  // The two selection commands count as idle, so undo and redo stay available while the user is
  // selecting; any other running command greys them.
  const bool idle = doc.m_wRunningCommand == 0 || doc.m_wRunningCommand == kCmdSelect2D ||
                    doc.m_wRunningCommand == kCmdSelect3D;
  // Shared by the plain toggles. A blocked item is only disabled and its check stays as it was, so
  // the check must not be set before the blocked test.
  const auto enableCheck = [&](bool on) {
    if (blocked) {
      item.Enable(false);
      return;
    }
    item.Enable(true);
    item.SetCheck(on);
  };
  switch (rule) {
    case Rule::kSelectionNotAnimating:
      // In a popup menu the selection alone is enough, even in animation mode; elsewhere the same
      // id is greyed while that mode is on.
      item.Enable(open && (item.popup ? selection : selection && !animating));
      break;
    case Rule::kSelection: item.Enable(open && selection); break;
    case Rule::kSelection3DStill: item.Enable(open && selection && threeD && !animating); break;
    case Rule::kEntities: item.Enable(open && entities); break;
    case Rule::kEntitiesStill: item.Enable(open && entities && !animating); break;
    // An empty drawing can be saved only when the switch allows it; with at least one entity the
    // switch has no effect.
    case Rule::kSave: item.Enable(open && (entities || doc.m_bSaveEmptyFile)); break;
    case Rule::kEntities3DStill: item.Enable(open && entities && threeD && !animating); break;
    case Rule::kEntities2D: item.Enable(open && entities && !threeD); break;
    case Rule::kNotBlocked: item.Enable(open); break;
    // infobox: the style buttons and Expand.
    case Rule::kStyleButton: item.Enable(open && StyleButtonApplies(doc, item.id)); break;
    case Rule::kExpandButton: UpdateExpandButton(doc, f.infoBox, item); break;
    case Rule::kConstraint: {
      // The stack top is below zero when there is no entry to ask; the entered count is then taken
      // as 0, which fails every need in ConstraintRuleOf and disables the item.
      const std::int32_t top = doc.GetCommandStackTop();
      const std::int32_t entered = top >= 0 ? doc.GetCommandPointCountAt(top) : 0;
      const ConstraintRule c = ConstraintRuleOf(item.id);
      // Constraints are for 2-D drawings only, so in 3-D the item is disabled however many points
      // were entered.
      const bool enable = !threeD && entered >= c.pointsNeeded;
      item.Enable(enable);
      // Fixed Distance keeps its check while it is disabled.
      if (enable || c.bit != kFixedDistanceBit) item.SetCheck(enable && (f.pointConstraintWord & c.bit) != 0);
      break;
    }
    case Rule::kThreeD:
    case Rule::kSetWorkingPlane: item.Enable(open && threeD); break;
    case Rule::kSolids3DStill: item.Enable(open && doc.HasSolidIds() != 0 && threeD && !animating); break;
    // Counts the drawing's own points, not the points entered for a running command, which
    // kConstraint and kSameAngle look at.
    case Rule::kPointsStill: item.Enable(open && !animating && doc.GetPointCount() > 0); break;
    case Rule::kUndo: item.Enable(open && idle && doc.m_nUndoSteps > 0); break;
    case Rule::kRedo: item.Enable(open && idle && doc.m_nRedoSteps > 0); break;
    // Recording and running exclude each other here: an open recording file or an existing runner
    // window is enough to grey the item.
    case Rule::kMacroIdle: item.Enable(open && !f.recordingFileOpen && !f.macroRunnerExists); break;
    case Rule::kMacroRunning: item.Enable(open && f.macroRunnerExists); break;
    case Rule::kRecording: item.Enable(open && f.recordingFileOpen); break;
    // Together with kRecordingGoesOn this enables one of the two items while a recording file is
    // open and neither without one.
    case Rule::kRecordingPaused: item.Enable(open && f.recordingFileOpen && f.recordingPaused); break;
    case Rule::kRecordingGoesOn: item.Enable(open && f.recordingFileOpen && !f.recordingPaused); break;
    case Rule::kSelectionUnblocked: item.Enable(selection); break;
    case Rule::kChangeMaterial:
      // Either panel will do. With the multiple panel showing type 26 the first half fails, but an
      // open plane panel still enables the item.
      item.Enable(open && ((f.infoMultiplePanel && f.infoMultipleType != kSymbolEntityType) || f.infoPlanePanel));
      break;
    case Rule::kSmoothing:
      // Disabled only for the multiple panel with type 26. With no panel open this item is enabled
      // while kChangeMaterial's is greyed, so the two are not opposites.
      item.Enable(open && !(f.infoMultiplePanel && f.infoMultipleType == kSymbolEntityType));
      break;
    // Sets the check alone; the enabled state is not touched for an open command.
    case Rule::kInfoBox: item.SetCheck(f.infoBoxVisible); break;
    case Rule::kRuler:
      item.Enable(!threeD);
      // The check is set in both cases, so a ruler switched on in the facts shows as unchecked in
      // a 3-D drawing.
      item.SetCheck(!threeD && f.rulerShown);
      break;
    case Rule::kPalette: enableCheck(f.paletteSwitch); break;
    case Rule::kMoveCursorOnly: item.SetCheck(f.moveCursorOnly); break;
    case Rule::kAnimationMode:
      // Needs a 3-D drawing; when disabled, the check is left as it was.
      if (blocked || !threeD) {
        item.Enable(false);
      } else {
        item.Enable(true);
        item.SetCheck(animating);
      }
      break;
    case Rule::kAnimationHiddenLines:
      if (blocked) {
        item.Enable(false);
      } else {
        item.Enable(animating);
        // The check follows the stored setting even outside animation mode, so the greyed item
        // still shows it.
        item.SetCheck(doc.m_animationKeys.hiddenLineDisplay);
      }
      break;
    case Rule::kAnimationShading:
      if (blocked) {
        item.Enable(false);
      } else {
        item.Enable(animating);
        item.SetCheck(doc.m_animationKeys.shadedDisplay);
      }
      break;
    case Rule::kKeyframesIdle: item.Enable(open && keyframes && !running); break;
    case Rule::kKeyframesIdleUnblocked: item.Enable(keyframes && !running); break;
    // Asks for the mode as well as playing, so a playing flag without animation mode does not
    // enable the item.
    case Rule::kAnimationRunning: item.Enable(animating && running); break;
    case Rule::kAnimationStill: item.Enable(animating && !running); break;
    case Rule::kAnimationEntities: item.Enable(animating && entities); break;
    case Rule::kControlPanel:
      item.Enable(animating);
      // Leaving animation mode clears the check even if the bar is still visible; kTimeLine does
      // the same with its own window.
      item.SetCheck(animating && f.animationBarVisible);
      break;
    case Rule::kTimeLine:
      item.Enable(animating);
      item.SetCheck(animating && f.timeLineVisible);
      break;
    case Rule::kWalkThrough:
      // Every one of these must hold; a path without an active view, or a view without a path,
      // leaves the item greyed.
      item.Enable(threeD && entities && animating && f.activeViewExists && f.walkThroughPath);
      break;
    case Rule::kCrosshair:
      if (blocked) item.Enable(false);
      else item.SetCheck(f.crosshair);
      break;
    case Rule::kSnapGrid: enableCheck(doc.m_bShowSnapGrid); break;
    case Rule::kDisplayGrid: enableCheck(doc.m_bShowGrid); break;
    case Rule::kResetWorkingPlane: item.Enable(open && threeD && f.workingPlaneSet); break;
    case Rule::kBitmaps: item.Enable(open && HoldsBitmap(doc)); break;
    // Inverted on purpose of the item: it is checked when filled text is not shown.
    case Rule::kOutlineText: enableCheck(!f.filledTextShown); break;
    case Rule::kSurfaceSmoothing: enableCheck(f.surfaceSmoothing); break;
    case Rule::kSelectionFilter: enableCheck(f.selectionFilterVisible); break;
    case Rule::kSelect2D: enableCheck(f.twoDSelection); break;
    case Rule::kSelect2DStill:
      // Animation mode is tested first and disables the item without touching its check; otherwise
      // it acts like kSelect2D.
      if (animating) item.Enable(false);
      else enableCheck(f.twoDSelection);
      break;
    case Rule::kSelect3D:
      if (blocked) {
        item.Enable(false);
      } else {
        // The opposite of the check kSelect2D sets, both read from the same fact, so the two items
        // cannot disagree. It is set before the enabled state and also in a 2-D drawing, where the
        // item is then greyed.
        item.SetCheck(!f.twoDSelection);
        item.Enable(threeD);
      }
      break;
    case Rule::kPointSelect:
      if (animating) item.Enable(false);
      else enableCheck(f.pointSelection);
      break;
    case Rule::kTwoDMode:
      if (animating) item.Enable(false);
      else enableCheck(!threeD);
      break;
    case Rule::kTile: enableCheck(f.keepsWindowLayout); break;
    case Rule::kZoomPrevious: item.Enable(open && f.zoomHistory); break;
    case Rule::kZoomRedo: item.Enable(open && f.zoomRedo); break;
    case Rule::kObjectsAsBitmap: enableCheck(f.objectsAsBitmap); break;
    // Only state 1 counts as tracing; any other value clears the check but leaves the item
    // enabled.
    case Rule::kTabletTracing: enableCheck(doc.m_nTabletState == 1); break;
    case Rule::kPaste:
      if (open) {
        // Hands the item to the document's own paste handler, which decides its state; here only
        // the blocked case is settled.
        doc.OnUpdateEditPaste(item);
      } else {
        item.Enable(false);
      }
      break;
    case Rule::kSameAngle:
      // While the command itself runs the item keeps its state.
      if (doc.m_wRunningCommand != item.id) {
        const std::int32_t top = doc.GetCommandStackTop();
        // The order of the tests matters: the point count is asked only once the top is known not
        // to be negative.
        item.Enable(!threeD && top >= 0 && doc.GetCommandPointCountAt(top) >= 1);
      }
      break;
  }
  // True means that a rule was found, not that the item changed: kSameAngle can come here having
  // set nothing.
  return true;
}

}  // namespace

// Entry point for one item: finds its rule, greys it if the command is blocked, and otherwise
// applies the rule. False means that the id has no rule and the item was left untouched, so the
// caller can tell it from a disabled item.
bool UpdateDocCommand(CHALVDoc& doc, const DocUpdateFacts& facts, DocCommandUpdate& item) {
  // Finds the first entry whose id is not below the wanted one, which need not be a match: 10003
  // lands on 10010.
  const auto it = std::lower_bound(std::begin(kRules), std::end(kRules), item.id,
                                   [](const RuleEntry& e, std::uint16_t key) { return e.id < key; });
  // The end must be tested before the entry is read, since an id above 57644 finds none; the
  // comparison then turns away near misses such as 10003.
  if (it == std::end(kRules) || it->id != item.id) return false;
  // A command without its road is greyed whatever its rule, also where the
  // rule itself has no blocked test.
  if (facts.blocked && facts.blocked(item.id)) {
    item.Enable(false);
    return true;
  }
  return Apply(it->rule, doc, facts, item);
}
