// The drawing's command map: the handlers of every id that reaches the
// active drawing. Most only begin their command; the ones that do work of
// their own are kFamily entries, blocked until their work is built.

#include "document/halvdoc_commandmap.h"
#include "document/mergestage.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <vector>

#include "app/commandids.h"
#include "document/halvdoc.h"
#include "document/textcontent.h"
#include "ui/dialogs/command/drawinginfodialog.h"

namespace {

using V = DocCommandVariant;

// Sorted by id.
constexpr DocCommandEntry kEntries[] = {
    {2901, V::kOtherHandler},
    {2935, V::kFamily},
    {3103, V::kDoNothing},
    {3104, V::kDoNothing},
    {3127, V::kOtherHandler},
    {3129, V::kDoNothing},
    {3141, V::kDoNothing},
    {3156, V::kDoNothing},
    {3160, V::kDoNothing},
    {3173, V::kDoNothing},
    {3175, V::kOtherHandler},
    {3182, V::kDoNothing},
    {3653, V::kFamily},
    {3853, V::kOtherHandler},
    {4141, V::kOtherHandler},
    {4184, V::kFamily},
    {4185, V::kFamily},
    {4187, V::kFamily},
    {4189, V::kFamily},
    {4191, V::kFamily},
    {4315, V::kFamily},
    {10000, V::kFamily},
    {10001, V::kFamily},
    {10002, V::kFamily},
    {10004, V::kOtherHandler},
    {10005, V::kOtherHandler},
    {10006, V::kOtherHandler},
    {10007, V::kExecute8, 57643},
    {10008, V::kExecute8, 57644},
    {10009, V::kExecute40},
    {10010, V::kStart8},
    {10011, V::kFamily},
    {10014, V::kFamily},
    {10015, V::kFamily},
    {10016, V::kFamily},
    {10017, V::kFamily},
    {10018, V::kStart8},
    {10019, V::kOtherHandler},
    {10020, V::kOtherHandler},
    {10021, V::kFamily},
    {10022, V::kFamily},
    {10023, V::kOtherHandler},
    {10025, V::kStart8},
    {10026, V::kStart8},
    {10027, V::kExecute40},
    {10028, V::kStart8},
    {10029, V::kFamily},
    {10030, V::kStart8},
    {10031, V::kFamily},
    {10037, V::kOtherHandler},
    {10038, V::kStart40},
    {10039, V::kStart40},
    {10040, V::kExecute40},
    {10041, V::kStart40},
    {10042, V::kOtherHandler},
    {10043, V::kOtherHandler},
    {10062, V::kStart8},
    {10063, V::kExecute40},
    {10064, V::kStart8},
    {10065, V::kStart8},
    {10066, V::kExecute8},
    {10067, V::kStart8},
    {10068, V::kStart8WithSwitch},
    {10069, V::kStart8},
    {10070, V::kOtherHandler},
    {10071, V::kFamily},
    {10072, V::kFamily},
    {10073, V::kOtherHandler},
    {10074, V::kStart8},
    {10075, V::kStart8},
    {10076, V::kStart8},
    {10077, V::kStart8WithSwitch},
    {10078, V::kStart8WithSwitch},
    {10079, V::kStart8},
    {10080, V::kStart40WithSwitch},
    {10081, V::kExecute40},
    {10086, V::kStart40},
    {10103, V::kStart8},
    {10104, V::kStart8},
    {10105, V::kFamily},
    {10106, V::kExecute40},
    {10108, V::kStart8},
    {10109, V::kStart8},
    {10110, V::kFeedbackWithSwitch},
    {10111, V::kExecute8},
    {10112, V::kFamily},
    {10113, V::kFeedbackWithSwitch},
    {10114, V::kFeedbackWithSwitch},
    {10115, V::kOtherHandler},
    {10116, V::kExecute8OnEntities},
    {10120, V::kStart8},
    {10121, V::kStart8},
    {10122, V::kExecute8},
    {10123, V::kFamily},
    {10124, V::kFamily},
    {10125, V::kFamily},
    {10126, V::kExecute8},
    {10127, V::kStart40},
    {10131, V::kStart8},
    {10132, V::kFamily},
    {10133, V::kExecute8OnEntities},
    {10134, V::kFamily},
    {10135, V::kStart8OnSelectionSwitch},
    {10137, V::kStart40},
    {10151, V::kStart8OnSelection},
    {10152, V::kExecute8OnSelection},
    {10153, V::kExecute8OnSelection},
    {10155, V::kStart8},
    {10156, V::kStart8},
    {10157, V::kExecute8},
    {10158, V::kExecute8},
    {10159, V::kFamily},
    {10161, V::kStart8},
    {10163, V::kFamily},
    {10164, V::kFamily},
    {10166, V::kStart40OnSelection},
    {10167, V::kFamily},
    {10168, V::kFamily},
    {10169, V::kFamily},
    {10170, V::kFamily},
    {10171, V::kFamily},
    {10178, V::kStart8},
    {10179, V::kStart8},
    {10185, V::kOtherHandler},
    {10186, V::kOtherHandler},
    {10187, V::kFamily},
    {10188, V::kExecute8OnSelection},
    {10189, V::kExecute8OnSelection},
    {10190, V::kExecute8OnSelection},
    {10191, V::kExecute8OnSelection},
    {10192, V::kStart8OnSelectionSwitch},
    {10193, V::kStart8OnSelectionSwitch},
    {10194, V::kStart8OnSelection},
    {10195, V::kStart8},
    {10196, V::kStart8},
    {10197, V::kExecute40},
    {10198, V::kFamily},
    {10202, V::kStart8},
    {10203, V::kStart8},
    {10204, V::kStart8WithSwitch},
    {10205, V::kStart8},
    {10206, V::kOtherHandler},
    {10207, V::kFamily},
    {10208, V::kOtherHandler},
    {10209, V::kOtherHandler},
    {10210, V::kExecute40},
    {10211, V::kStart8},
    {10212, V::kFamily},
    {10213, V::kFamily},
    {10214, V::kExecute40},
    {10216, V::kExecuteRender, 10298},
    {10217, V::kExecuteRender, 10299},
    {10218, V::kExecute8},
    {10219, V::kStart8WithSwitch},
    {10220, V::kStart8},
    {10221, V::kFamily},
    {10222, V::kFamily},
    {10223, V::kFamily},
    {10224, V::kFamily},
    {10225, V::kFamily},
    {10226, V::kFamily},
    {10229, V::kStart40},
    {10295, V::kFamily},
    {10296, V::kFamily},
    {10297, V::kFamily},
    {10298, V::kExecuteRender},
    {10299, V::kExecuteRender},
    {10300, V::kFamily},
    {10302, V::kExecute8},
    {10305, V::kStart8},
    {10307, V::kStart8},
    {10308, V::kStart8},
    {10309, V::kStart8},
    {10310, V::kStart8},
    {10311, V::kStart8},
    {10312, V::kStart8},
    {10313, V::kStart8},
    {10314, V::kExecute8},
    {10315, V::kFamily},
    {10316, V::kExecute8},
    {10317, V::kFamily},
    {10318, V::kStart8},
    {10319, V::kFamily},
    {10320, V::kExecute8},
    {10323, V::kStart8},
    {10324, V::kStart8},
    {10325, V::kStart8},
    {10326, V::kStart8},
    {10327, V::kStart8},
    {10328, V::kStart8},
    {10329, V::kStart8},
    {10330, V::kOtherHandler},
    {10331, V::kExecute8},
    {10332, V::kExecute8},
    {10333, V::kExecute40},
    {10334, V::kStart40},
    {10335, V::kExecute8},
    {10336, V::kExecute8},
    {10337, V::kStart8},
    {10338, V::kStart40},
    {10339, V::kStart40},
    {10340, V::kExecute8},
    {10341, V::kFamily},
    {10342, V::kFamily},
    {10346, V::kExecute40},
    {10348, V::kOtherHandler},
    {10350, V::kExecute40},
    {10353, V::kExecute40},
    {10354, V::kExecute8},
    {10355, V::kExecute8},
    {10359, V::kExecute8},
    {10361, V::kFamily},
    {10362, V::kFamily},
    {10363, V::kFamily},
    {10365, V::kOtherHandler},
    {10366, V::kOtherHandler},
    {10367, V::kHelpTopic, 75903},
    {10368, V::kOtherHandler},
    {10370, V::kStart8},
    {10371, V::kExecute8},
    {10373, V::kFamily},
    {10374, V::kFamily},
    {10375, V::kFamily},
    {10376, V::kFamily},
    {10377, V::kFamily},
    {10378, V::kFamily},
    {10379, V::kFamily},
    {10380, V::kFamily},
    {10381, V::kFamily},
    {10382, V::kFeedbackOnSelection},
    {10384, V::kExecute40},
    {10387, V::kFamily},
    {10388, V::kFeedback},
    {10389, V::kFamily},
    {10390, V::kFamily},
    {10391, V::kFamily},
    {10392, V::kFamily},
    {10393, V::kStart8WithSwitch},
    {10402, V::kFamily},
    {10405, V::kExecute8},
    {10406, V::kExecute40},
    {10407, V::kExecute8},
    {10408, V::kExecute40},
    {10409, V::kExecute40},
    {10411, V::kExecute8},
    {10412, V::kOtherHandler},
    {10414, V::kFamily},
    {10417, V::kStart8},
    {10418, V::kStart8},
    {10421, V::kExecute8},
    {10429, V::kOtherHandler},
    {10430, V::kFamily},
    {10431, V::kStart8},
    {10432, V::kStart8},
    {10433, V::kStart8},
    {10434, V::kStart8},
    {10440, V::kStart8},
    {10441, V::kStart8},
    {10442, V::kStart8},
    {10443, V::kStart8},
    {10444, V::kStart8},
    {10449, V::kStart8},
    {10450, V::kStart40},
    {10451, V::kStart40},
    {10452, V::kStart40},
    {10453, V::kStart40},
    {10454, V::kStart40},
    {10455, V::kStart40},
    {10456, V::kStart8},
    {10457, V::kStart8},
    {10458, V::kStart40},
    {10459, V::kExecute8},
    {10460, V::kStart8WithSwitch},
    {10461, V::kStart8},
    {10462, V::kStart8},
    {10463, V::kExecute8},
    {10464, V::kExecute8},
    {10465, V::kStart40},
    {10466, V::kExecute40},
    {10468, V::kStart8},
    {10469, V::kStart8},
    {10471, V::kOtherHandler},
    {10472, V::kStart8},
    {10473, V::kStart8WithSwitch},
    {10474, V::kFeedbackWithSwitchAlways},
    {10475, V::kStart40},
    {10476, V::kStart8},
    {10477, V::kExecute8},
    {10478, V::kExecute8},
    {10479, V::kExecute8},
    {10480, V::kStart8},
    {10481, V::kStart8},
    {10482, V::kStart8},
    {10483, V::kStart8WithSwitch},
    {10487, V::kStart8},
    {10489, V::kExecute40},
    {10490, V::kStart40},
    {10491, V::kStart40WithSwitch},
    {10498, V::kFamily},
    {10499, V::kFamily},
    {10500, V::kFamily},
    {10501, V::kFeedback},
    {10502, V::kFeedback},
    {10503, V::kExecute8},
    {10504, V::kExecute8},
    {10507, V::kFamily},
    {10518, V::kStart8},
    {10519, V::kStart8},
    {10521, V::kExecute40},
    {10522, V::kStart8},
    {10527, V::kDoNothing},
    {10528, V::kDoNothing},
    {10529, V::kFamily},
    {10539, V::kFeedbackWithSwitch},
    {10540, V::kStart8},
    {10541, V::kStart8},
    {10542, V::kStart8},
    {10543, V::kExecute8},
    {10544, V::kExecute8},
    {10546, V::kExecute8},
    {10547, V::kExecute8},
    {10548, V::kExecute8},
    {10550, V::kStart8},
    {10551, V::kStart8},
    {10552, V::kStart8},
    {10553, V::kStart8},
    {10554, V::kStart8},
    {10555, V::kStart8},
    {10556, V::kStart8},
    {10557, V::kStart8},
    {10600, V::kStart8},
    {10602, V::kStart8},
    {10603, V::kStart8WithSwitch},
    {10604, V::kStart8},
    {10605, V::kStart8},
    {10606, V::kStart8WithSwitch},
    {10607, V::kFamily},
    {10609, V::kFamily},
    {10610, V::kFamily},
    {10611, V::kFamily},
    {10612, V::kFamily},
    {10613, V::kFamily},
    {10614, V::kFamily},
    {10615, V::kFamily},
    {10616, V::kFamily},
    {10617, V::kFamily},
    {10618, V::kExecute40InCommand},
    {10619, V::kStart40InCommand},
    {10620, V::kStart40InCommand},
    {10621, V::kStart40InCommand},
    {10622, V::kStart40InCommand},
    {10623, V::kFamily},
    {10624, V::kExecute40InCommand},
    {10625, V::kFamily},
    {10626, V::kFamily},
    {10627, V::kFamily},
    {10630, V::kFamily},
    {10635, V::kFamily},
    {10636, V::kFamily},
    {10637, V::kExecute8OnSelection},
    {10638, V::kOtherHandler},
    {10639, V::kOtherHandler},
    {10640, V::kFamily},
    {10641, V::kExecute8LockGuarded},
    {10642, V::kExecute8LockGuarded},
    {10643, V::kExecute8LockGuarded},
    {10645, V::kExecute40},
    {10646, V::kExecute40},
    {10647, V::kFamily},
    {10650, V::kExecute40Always},
    {10651, V::kOtherHandler},
    {10652, V::kStart8},
    {10653, V::kStart8},
    {10654, V::kStart8},
    {10655, V::kStart8},
    {10656, V::kFamily},
    {10658, V::kFamily},
    {10659, V::kFamily},
    {10660, V::kFamily},
    {10665, V::kFamily},
    {10666, V::kFamily},
    {10667, V::kFamily},
    {10668, V::kFamily},
    {10669, V::kFamily},
    {10670, V::kFamily},
    {10671, V::kFamily},
    {10672, V::kFamily},
    {10673, V::kStart40},
    {10675, V::kFamily},
    {10676, V::kFamily},
    {10677, V::kFamily},
    {10678, V::kFamily},
    {10679, V::kFamily},
    {10680, V::kFamily},
    {10681, V::kFamily},
    {10682, V::kFamily},
    {10683, V::kFamily},
    {10684, V::kFamily},
    {10685, V::kFamily},
    {10686, V::kFamily},
    {10688, V::kOtherHandler},
    {10689, V::kOtherHandler},
    {10705, V::kExecute8},
    {10706, V::kFamily},
    {10707, V::kFamily},
    {10708, V::kFamily},
    {10709, V::kExecute40},
    {10710, V::kExecute40},
    {10711, V::kOtherHandler},
    {10712, V::kExecute40Always},
    {10713, V::kExecute40Always},
    {10714, V::kExecute40Always},
    {10715, V::kExecute40Always},
    {10716, V::kOtherHandler},
    {10717, V::kOtherHandler},
    {10719, V::kHelpTopic, 10719},
    {10721, V::kHelpTopic, 10721},
    {10725, V::kHelpTopic, 10725},
    {10726, V::kExecute8OnSelection},
    {10729, V::kStart8OnEntities},
    {12500, V::kOtherHandler},
    {12501, V::kOtherHandler},
    {12502, V::kOtherHandler},
    {12503, V::kOtherHandler},
    {12504, V::kOtherHandler},
    {12505, V::kOtherHandler},
    {12506, V::kOtherHandler},
    {12507, V::kOtherHandler},
    {12510, V::kFamily},
    {25000, V::kFamily},
    {25500, V::kFamily},
    {26000, V::kFamily},
    {57602, V::kFamily},
    {57610, V::kOtherHandler},
    {57634, V::kOtherHandler},
    {57635, V::kOtherHandler},
    {57637, V::kOtherHandler},
    {57643, V::kExecute8},
    {57644, V::kExecute8},
    {57665, V::kOtherHandler},
};

// Both ends of a range belong to it, so 11000 to 11499 covers 500 ids. FindDocCommand lays out its
// generated entries in the order given here and counts offsets in the same order. It searches
// kEntries first, so a row there would win over a range holding the same id.
constexpr DocCommandRangeEntry kRanges[] = {
    {kCmdFirstPaletteColor, kCmdLastPaletteColor}, {11000, 11499}, {11500, 11999}, {12000, 12499}};

// Evaluated at compile time for the assertion below. Each row is compared with the one before it,
// and equality fails as well, so a row that is out of place or repeated stops the build instead of
// misleading the binary search in FindDocCommand.
constexpr bool EntriesSorted() {
  for (std::size_t i = 1; i < std::size(kEntries); ++i)
    if (kEntries[i - 1].id >= kEntries[i].id) return false;
  return true;
}
static_assert(EntriesSorted(), "the map is sorted and holds each id once");

// The other-handler and family entries that are built: the save commands
// and the clipboard's Copy, Cut and Paste and Merge (run here), the assigned-file
// commands (the frame folds and routes them), the input keys, the point
// constraints, the snaps and the selection moves (the frame's handlers),
// the selection modes, the smoothing, palette and bitmap switches, the
// Delete and Esc keys of the bar combos, Close, File Close and Exit; the
// animation mode, the Animation bar's buttons (the steps, Play, Stop and the
// loop switch), saving a template, the Control Panel and the Time Line; the typed command entry, the user commands, the
// working planes and the 2-D mode, digitizer tracing, Change Content and the
// custom colour; Macro Execute, Stop Macro, the recorder, Run Command
// File, Run Executable and the return from a program's executable; Save
// Image File, Load Image File, Auto Trace Bitmap, Scan Image and Select
// Scanner Source; the options sheet at
// the Light Source and Material pages, New Material and the current
// material to the selection.
constexpr std::uint16_t kBuiltOtherHandlers[] = {
    2935, 3127, 4184, 4185, 4187, 4189, 4191, 4315, 10000, 10001, 10002, 10004, 10005, 10006, 10011, 10014, 10015, 10016, 10019, 10020, 10021, 10022, 10023, 10029,
    10042, 10043, 10070, 10071, 10072, 10073, 10105, 10123, 10124, 10125, 10132, 10134, 10159, 10163, 10164, 10167,
    10168, 10169, 10170, 10171, 10185, 10186, 10187, 10206, 10207, 10208, 10209, 10212, 10213, 10221, 10222, 10223, 10224, 10225,
    10226, 10295, 10296, 10297, 10300, 10315, 10319, 10330, 10341, 10342, 10348, 10361, 10362, 10363, 10365, 10366,
    10368, 10373, 10374, 10375, 10376, 10377, 10378, 10379, 10380, 10381, 10387, 10389, 10390, 10391, 10392, 10402,
    10412, 10414, 10429, 10430, 10471, 10498, 10499, 10500, 10507, 10529, 10607, 10609, 10610, 10611, 10612, 10613, 10614, 10615, 10616,
    10617, 10623, 10625, 10626, 10627, 10630, 10638, 10639, 10640, 10651, 10656, 10658, 10660, 10676, 10677, 10678, 10679, 10680, 10681, 10682,
    10683, 10684, 10685, 10686, 10706, 10707, 10708, 10711, 10716, 10717, 12510, 25000, 25500, 26000, 57602, 57634, 57635, 57637, 57665
};
// IsBuiltOtherHandler searches this list by halving, which can miss an id that stands out of
// order, so a new id has to go in at its sorted place. Equal neighbours would pass this check, and
// they do no harm because only membership is asked for.
static_assert(std::ranges::is_sorted(kBuiltOtherHandlers));
// The Info box's commands: Info Box, its Close, Expand, the bars' layer and
// material lists, Change Material and its pick list's end, the style
// dialogs and the attribute dialogs' line style button, the colour of the
// selection.
constexpr std::uint16_t kBuiltInfoBoxHandlers[] = {2901,  3175,  3653,  3853,  4141,  10031, 10112, 10115, 10665,
                                                   10666, 10667, 10668, 10669, 10670, 10671, 10672, 10675};
static_assert(std::ranges::is_sorted(kBuiltInfoBoxHandlers));

// The Selection Filter and the Object Edit dialogs' commands.
constexpr std::uint16_t kBuiltObjectDialogHandlers[] = {10647, 10688, 10689};
static_assert(std::ranges::is_sorted(kBuiltObjectDialogHandlers));

// An id counts as built when any one of the three sorted lists holds it. The lists mix
// kOtherHandler and kFamily ids and say nothing about where the handler runs: 10647 is listed, yet
// its row is kFamily, so RunDocCommand returns false for it and leaves it to the caller.
bool IsBuiltOtherHandler(std::uint16_t id) {
  return std::ranges::binary_search(kBuiltOtherHandlers, id) || std::ranges::binary_search(kBuiltInfoBoxHandlers, id) ||
         std::ranges::binary_search(kBuiltObjectDialogHandlers, id);
}

// The ids named here and further down are matched only after RunDocCommand has found a
// kOtherHandler row for them. Changing the variant of such a row in kEntries therefore cuts the id
// off from its handler, even though the switch still names it.
constexpr std::uint16_t kCmdSave = 10019;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdSaveSelection = 10186;
constexpr std::uint16_t kCmdSaveLayer = 10330;

// The numbers in the variant names are these flags in hexadecimal: a name with 8 starts its
// command with kStartEnd, and one with 40 starts it with kStartInterrupt.
constexpr std::uint16_t kStartEnd = kStartEndRunning;  // 8
constexpr std::uint16_t kStartInterrupt = kStartForce;  // 0x40
// The finish flags for the kExecuteRender rows, which pass them in place of the default
// kFinishImmediate of StartAndExecute.
constexpr std::uint16_t kFinishRender = kFinishImmediate | kFinishKeepButtons;  // 0x2100

// Execute follows only when Start takes the command, that is, returns something other than 0. A
// refused start gives false and executes nothing. The same id goes to both calls, so callers
// resolve the row's target beforehand.
bool StartAndExecute(CHALVDoc& doc, std::uint16_t id, std::uint16_t flags, DocCommandEngine& engine,
                     std::uint16_t finish = kFinishImmediate) {
  if (engine.Start(doc, id, flags) == 0) return false;
  engine.Execute(doc, id, finish);
  return true;
}

// The feedback counterpart of StartAndExecute. It takes no flags, since the feedback rows all
// start with kStartEnd, and a refused start gives no feedback.
void StartAndFeedback(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (engine.Start(doc, id, kStartEnd) != 0) engine.Feedback(doc, id);
}

// The save commands: the drawing's own file handlers.
bool RunDrawingFileHandler(CHALVDoc& doc, std::uint16_t id) {
  // This handler and the ones like it below share one contract: true means the id was theirs and
  // has been dealt with, false means it is unknown to them and nothing was done. RunDocCommand
  // relies on that to try them in turn. The outcome of the save itself is not reported.
  switch (id) {
    case kCmdSave: doc.OnFileSave(); return true;
    case kCmdSaveAs: doc.OnFileSaveAs(); return true;
    case kCmdSaveSelection: doc.OnSaveSelection(); return true;
    case kCmdSaveLayer: doc.OnSaveLayer(); return true;
    default: return false;
  }
}

// Enter, Escape and the focus cycle: the drawing's handlers of the keys.
constexpr std::uint16_t kCmdEscape = 10070;
constexpr std::uint16_t kCmdCycleFocus = 10206;
bool RunInputKeyHandler(CHALVDoc& doc, std::uint16_t id) {
  // These keys go straight to the document without starting a command through the engine, so they
  // do not end a running command by way of a start flag.
  switch (id) {
    case kCmdEnter: doc.OnEnter(); return true;
    case kCmdEscape: doc.OnEscape(); return true;
    case kCmdCycleFocus: doc.OnCycleFocus(); return true;
    default: return false;
  }
}

// Merge, Insert Drawing and the insert at handle points: the first stage of
// the merge.
bool RunMergeHandler(CHALVDoc& doc, std::uint16_t id) {
  // The three ids share one entry point, so the id is passed along to let the first stage tell
  // them apart.
  switch (id) {
    case kCmdMerge:
    case kCmdInsertDrawing:
    case kCmdInsertWithHandles: RunMergeFirstStage(doc, id); return true;
    default: return false;
  }
}

// The symbol commands: Load Symbol of the File menu and Load Symbol.
constexpr std::uint16_t kCmdLoadSymbolFile = 10711;
bool RunSymbolHandler(CHALVDoc& doc, std::uint16_t id) {
  // The two ids lead to different document methods and are not aliases of each other, unlike the
  // paired clipboard ids below.
  switch (id) {
    case kCmdLoadSymbol: doc.OnLoadSymbol(); return true;
    case kCmdLoadSymbolFile: doc.OnInsertSymbolFile(); return true;
    default: return false;
  }
}

// Save Image File, Load Image File, Auto Trace Bitmap and the scan commands:
// the first starts its command for its points, the second chooses the
// picture before its placing stage, the others run at once.
constexpr std::uint16_t kCmdSaveImage = 10208;
constexpr std::uint16_t kCmdLoadImage = 10209;
constexpr std::uint16_t kCmdAutoTrace = 10651;
constexpr std::uint16_t kCmdScanImage = 10638;
constexpr std::uint16_t kCmdSelectScanner = 10639;
bool RunImageHandler(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  switch (id) {
    // Only a start: executing here would finish the command before its points have been given. The
    // result of Start is ignored, so a refused command still counts as handled.
    case kCmdSaveImage: engine.Start(doc, id, kStartEnd); return true;
    case kCmdAutoTrace:
    case kCmdScanImage:
    // Start and Execute run back to back here. For Auto Trace Bitmap, a refused start means that
    // neither its dialog nor the trace is reached from this call.
    case kCmdSelectScanner: StartAndExecute(doc, id, kStartEnd, engine); return true;
    // The document method takes over completely and the engine is not used, because the picture is
    // chosen before any placing begins.
    case kCmdLoadImage: doc.OnLoadImageFile(); return true;
    default: return false;
  }
}

// Change Content: the drawing's edit of a text's content.
bool RunTextContentHandler(CHALVDoc& doc, std::uint16_t id) {
  // The id is tested before anything else, so calling this with a foreign id has no effect and the
  // chain in RunDocCommand can go on to the next handler.
  if (id != kCmdChangeContent) return false;
  OnChangeTextContent(doc);
  return true;
}

// Drawing Info: the figures of the drawing in their dialog.
constexpr std::uint16_t kCmdDrawingInfo = 10042;
bool RunDrawingInfoHandler(CHALVDoc& doc, std::uint16_t id) {
  if (id != kCmdDrawingInfo) return false;
  OnDrawingInfo(doc);
  return true;
}

// Copy, Cut and Paste (each with its second id): the drawing's clipboard
// handlers.
constexpr std::uint16_t kCmdCopyItem = 10004;
constexpr std::uint16_t kCmdCutItem = 10005;
constexpr std::uint16_t kCmdPasteItem = 10006;
constexpr std::uint16_t kCmdCut = 57635;
bool RunClipboardHandler(CHALVDoc& doc, std::uint16_t id) {
  // Both ids of a pair call the same document method, and the id is not passed on. OnEditCut
  // starts 57635 itself, so 10005 and 57635 end up as the same command. Copy and Cut go through
  // the application object and the document's own dispatch, not through the engine given to
  // RunDocCommand, so a substitute engine does not see them.
  switch (id) {
    case kCmdCopyItem:
    case kCmdCopy: doc.OnEditCopy(); return true;
    case kCmdCutItem:
    case kCmdCut: doc.OnEditCut(); return true;
    case kCmdPasteItem:
    case kCmdPaste: doc.OnEditPaste(); return true;
    default: return false;
  }
}

}  // namespace

// The span views a constant array of static storage, so it stays valid for the whole run. It holds
// the single rows only; a caller that wants every id has to walk DocCommandRanges as well.
std::span<const DocCommandEntry> DocCommandMap() { return kEntries; }

std::span<const DocCommandRangeEntry> DocCommandRanges() { return kRanges; }

// Looks in the sorted rows first and then in the ranges. The result points into static storage in
// both cases, so callers may keep it and must not free it. Null means that the drawing's map does
// not know the id.
const DocCommandEntry* FindDocCommand(std::uint16_t id) {
  const auto it = std::lower_bound(std::begin(kEntries), std::end(kEntries), id,
                                   [](const DocCommandEntry& e, std::uint16_t key) { return e.id < key; });
  // The search gives the first row whose id is not below the key, which need not be the key
  // itself: 10003 has no row and lands on 10004. The equality test rejects that, and the end test
  // has to come first because an id above 57665 lands past the last row.
  if (it != std::end(kEntries) && it->id == id) return &*it;
  // One entry per id of the ranges, in range order, made on first use.
  static const std::vector<DocCommandEntry> kRangeEntries = [] {
    // Range ids have no rows of their own, so entries are generated for them to give callers the
    // same kind of pointer. The vector is filled once and never changed afterwards, which keeps
    // the returned addresses valid. The loop counter is wider than the 16-bit ids, so even a range
    // ending at 65535 would terminate.
    std::vector<DocCommandEntry> all;
    for (const DocCommandRangeEntry& r : kRanges)
      for (std::uint32_t i = r.first; i <= r.last; ++i) all.push_back({static_cast<std::uint16_t>(i), V::kFamily, 0});
    return all;
  }();
  // Counts the generated entries that belong to the ranges already passed.
  std::size_t offset = 0;
  for (const DocCommandRangeEntry& r : kRanges) {
    // The index is the number of entries before this range plus the position inside it. For 11502
    // the palette range and the 500 ids from 11000 have been passed, so the index is the palette
    // count plus 500 plus 2. This holds only while the entries are generated in the order of
    // kRanges.
    if (id >= r.first && id <= r.last) return &kRangeEntries[offset + (id - r.first)];
    offset += static_cast<std::size_t>(r.last - r.first) + 1;
  }
  return nullptr;
}

// Gives the id under which the command really runs. A target of 0 means the entry's own id; 10007
// has the target 57643 and so runs as that command.
std::uint16_t DocCommandTarget(const DocCommandEntry& entry) {
  // A help row's target is a topic number and not a command, so it must not be returned as an id.
  // The topic 75903 would not even fit into 16 bits.
  if (entry.variant == V::kHelpTopic || entry.target == 0) return entry.id;
  return static_cast<std::uint16_t>(entry.target);
}

// Tells whether something answers the entry, which is a wider question than whether RunDocCommand
// does: family ids listed as built are answered elsewhere, and RunDocCommand returns false for
// them.
bool IsDocCommandHandlerBuilt(const DocCommandEntry& entry) {
  switch (entry.variant) {
    case V::kHelpTopic: return false;  // the program has no help viewer
    case V::kFamily:
      // The palette colours run in the drawing's mode commands, the user
      // menus in the recorder's.
      if (entry.id >= kCmdFirstPaletteColor && entry.id <= kCmdLastPaletteColor) return true;
      // These bounds span the last three ranges of kRanges in one test, so a change to those
      // ranges has to be repeated here. The ids from 12500 on have rows of their own and are
      // looked up in the lists.
      if (entry.id >= 11000 && entry.id <= 12499) return true;
      return IsBuiltOtherHandler(entry.id);
    case V::kOtherHandler: return IsBuiltOtherHandler(entry.id);
    // The remaining variants need no handler of their own, because RunDocCommand carries them out
    // completely from the row alone. kDoNothing belongs here too: ignoring the id is its whole
    // job.
    default: return true;
  }
}

// True for the variants whose case in RunDocCommand calls Execute right after Start. The two
// switches have to agree, so a new executing variant must be added to both.
bool DocCommandExecutesAtOnce(DocCommandVariant variant) {
  switch (variant) {
    case V::kExecute8:
    case V::kExecute40:
    case V::kExecute8OnSelection:
    case V::kExecute8OnEntities:
    case V::kExecute40Always:
    case V::kExecute40InCommand:
    case V::kExecuteRender:
    case V::kExecute8LockGuarded: return true;
    // Variants that only start or give feedback end here. So do kOtherHandler and kFamily, even
    // where their handler runs a command at once, as Copy does: the variant alone cannot show
    // that.
    default: return false;
  }
}

// Finds the row, resolves its target and acts on its variant. True means that the id is settled
// here, even if a condition was not met or Start refused. False means that the caller has to look
// elsewhere: the id is unknown, is a help topic or a family command, or has no matching handler in
// the chain below.
bool RunDocCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  const DocCommandEntry* entry = FindDocCommand(id);
  if (!entry) return false;
  const std::uint16_t target = DocCommandTarget(*entry);
  // The three conditions are read before any Start call, because starting can end the running
  // command and so change what they describe.
  const bool selection = doc.HasSelection() != 0;
  const bool inCommand = doc.m_wRunningCommand != 0;
  const bool hasEntities = doc.GetEntityCount() != 0;
  switch (entry->variant) {
    case V::kStart8: engine.Start(doc, target, kStartEnd); return true;
    case V::kStart40: engine.Start(doc, target, kStartInterrupt); return true;
    case V::kStart8WithSwitch:
      // The switch is set before Start so that it already holds while the command starts. It stays
      // set if Start refuses, since nothing in this function puts it back.
      doc.m_nCommandDialogShown = 1;
      engine.Start(doc, target, kStartEnd);
      return true;
    case V::kStart40WithSwitch:
      doc.m_nCommandDialogShown = 1;
      engine.Start(doc, target, kStartInterrupt);
      return true;
    case V::kStart8OnSelection:
      // Without a selection the command is dropped silently, but the id still counts as handled,
      // so the caller does not look for another handler. The other conditional variants follow the
      // same rule.
      if (selection) engine.Start(doc, target, kStartEnd);
      return true;
    case V::kStart40OnSelection:
      if (selection) engine.Start(doc, target, kStartInterrupt);
      return true;
    case V::kStart8OnSelectionSwitch:
      // The switch is set inside the condition, so a dropped command leaves it untouched.
      if (selection) {
        doc.m_nCommandDialogShown = 1;
        engine.Start(doc, target, kStartEnd);
      }
      return true;
    case V::kStart40InCommand:
      // Meant for use during another command: with none running, the start is skipped. The
      // interrupting flag is used here, not the one that ends the running command.
      if (inCommand) engine.Start(doc, target, kStartInterrupt);
      return true;
    case V::kStart8OnEntities:
      if (hasEntities) engine.Start(doc, target, kStartEnd);
      return true;
    case V::kExecute8: StartAndExecute(doc, target, kStartEnd, engine); return true;
    case V::kExecute40: StartAndExecute(doc, target, kStartInterrupt, engine); return true;
    case V::kExecute8OnSelection:
      if (selection) StartAndExecute(doc, target, kStartEnd, engine);
      return true;
    case V::kExecute8OnEntities:
      if (hasEntities) StartAndExecute(doc, target, kStartEnd, engine);
      return true;
    case V::kExecute40Always:
      // Unlike kExecute40, this ignores the result of Start and executes even after a refusal.
      // Going through StartAndExecute would lose that.
      engine.Start(doc, target, kStartInterrupt);
      engine.Execute(doc, target, kFinishImmediate);
      return true;
    case V::kExecute40InCommand:
      if (inCommand) {
        // As with kExecute40Always, Execute does not depend on the result of Start, but both calls
        // need a command to be running.
        engine.Start(doc, target, kStartInterrupt);
        engine.Execute(doc, target, kFinishImmediate);
      }
      return true;
    // For 10216 the target is 10298, so both ids run the same command with the same finish flags.
    case V::kExecuteRender: StartAndExecute(doc, target, kStartEnd, engine, kFinishRender); return true;
    case V::kExecute8LockGuarded:
      // The lock is tested before Start, so a locked input leaves the running command alone. The
      // beep is the whole answer, and true keeps the caller from trying the id again.
      if (engine.InputLocked()) {
        engine.Beep();
        return true;
      }
      StartAndExecute(doc, target, kStartEnd, engine);
      return true;
    case V::kFeedback: StartAndFeedback(doc, target, engine); return true;
    case V::kFeedbackWithSwitch:
      doc.m_nCommandDialogShown = 1;
      StartAndFeedback(doc, target, engine);
      return true;
    case V::kFeedbackOnSelection:
      if (selection) StartAndFeedback(doc, target, engine);
      return true;
    // The switch is set first and the feedback is given whatever Start returns, which is where
    // this differs from kFeedbackWithSwitch.
    case V::kFeedbackWithSwitchAlways:
      doc.m_nCommandDialogShown = 1;
      engine.Start(doc, target, kStartEnd);
      engine.Feedback(doc, target);
      return true;
    // The id is claimed on purpose: returning false would send the caller on to look for a
    // handler.
    case V::kDoNothing: return true;
    case V::kOtherHandler:
      // The chain stops at the first handler that returns true, so later ones are not asked. The
      // entry's own id is passed, not the target; the kOtherHandler rows give no target, so the
      // two are equal. When no handler knows the id, the result is false and the command is left
      // to the caller, whatever the built lists say.
      return RunDrawingFileHandler(doc, entry->id) || RunInputKeyHandler(doc, entry->id) ||
             RunClipboardHandler(doc, entry->id) || RunMergeHandler(doc, entry->id) ||
             RunSymbolHandler(doc, entry->id) || RunTextContentHandler(doc, entry->id) ||
             RunDrawingInfoHandler(doc, entry->id) || RunImageHandler(doc, entry->id, engine);
    // Nothing has been started or changed at this point, so the caller can route these ids freely.
    // Typed command entry, 10159, is one of them and has its own function.
    case V::kHelpTopic:
    case V::kFamily: return false;
  }
  // Each case above returns, so only a variant without a case gets here, and it is reported as not
  // handled.
  return false;
}
