// The settings each transform box shows and takes back (see the header).

#include "app/halvapp_options_editdlgA.h"

#include <algorithm>
#include <initializer_list>

#include "app/commandids.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"

namespace {

constexpr std::uint16_t kCmdTrimOneLine = 10155;
constexpr std::uint16_t kCmdTrimTwoLines = 10156;
constexpr std::uint16_t kCmdScaleSelection = 10192;
constexpr std::uint16_t kCmdZoomSelection = 10193;
constexpr std::uint16_t kCmdJoin = 10195;
constexpr std::uint16_t kCmdStretchSelection = 10196;
constexpr std::uint16_t kCmdSurfaceConnect = 10393;

// The mirror's buttons: X, Y, Z, custom axis, custom mirror.
constexpr std::int32_t kMirrorZ = 2;
constexpr std::int32_t kMirrorCustomAxis = 3;
constexpr std::int32_t kMirrorCustomMirror = 4;

// The commands of the "Selected Entities Only" box.
constexpr std::initializer_list<std::uint16_t> kApplyToSelectionIds = {10203, 10305, 10312, 10313, 10328,
                                                                       10480, 10481, 10482, 10522};

// The start flags under which Selection Scale keeps its factors.
constexpr std::uint16_t kKeepScaleFactors = kStartResume | kStartMacro | kStartAutomation;

// Holds references only. The table's lambdas capture nothing, which lets them convert to plain
// function pointers, so everything they touch has to arrive through this argument. It is built on
// the stack for a single call, and no step may keep it.
struct Box {
  CHALVApp& app;
  CHALVDoc& doc;
  CCommandOptionDialog& box;
};

// Settings to box; restoring: after a refused value (some settings are not
// put back then).
using FillStep = void (*)(Box&, bool restoring);
using TakeStep = void (*)(Box&);

// One row can serve several commands and ties both directions together, so a slot number changed
// in fill has to change in take as well. An initializer_list only refers to its elements; that is
// enough here because the table and kApplyToSelectionIds both last as long as the program.
struct TransformRow {
  std::initializer_list<std::uint16_t> ids;
  FillStep fill;
  TakeStep take;
  // A refused value puts the settings back and the readout answers 0.
  bool restores;
};

// Gives the button to check for a stored mode. In a flat drawing mode 2 lights button 0, while 0,
// 1 and 3 pass through; 4, a negative mode or a larger one gives 4. When the drawing is not flat,
// 2 stays 2.
std::int32_t MirrorButtonFromMode(std::int32_t mode, bool flat) {
  if (mode == kMirrorZ) return flat ? 0 : kMirrorZ;
  if (mode >= 0 && mode <= kMirrorCustomAxis) return mode;
  return kMirrorCustomMirror;
}

// No button checked counts as the custom mirror.
std::int32_t MirrorModeFromButton(std::int32_t button) {
  // For example, 3 gives 3 and -1 gives 4. The flat case has no counterpart here: button 0 is
  // stored as 0 in any drawing.
  return button >= 0 && button <= kMirrorCustomAxis ? button : kMirrorCustomMirror;
}

const TransformRow kTransformRows[] = {
    {{kCmdTrimOneLine, kCmdTrimTwoLines},
     [](Box& b, bool) { b.box.check[0] = b.app.m_bTrimShorterEnd; },
     [](Box& b) { b.app.m_bTrimShorterEnd = b.box.check[0]; }, true},
    {{kCmdArray},
     [](Box& b, bool restoring) {
       // A flat drawing's third count is neither shown nor taken.
       const std::size_t counts = restoring && DocumentIs2D(b.doc) ? 2 : 3;
       for (std::size_t d = 0; d < counts; ++d) b.box.choice[d] = b.app.m_cmdOptions.arrayCopy[d];
       b.box.check[0] = b.app.m_inputSettings.arrayAlongCurve;
       // Left out after a refusal, so this tick stays as the box holds it while the counts and
       // check[0] return to the settings.
       if (!restoring) b.box.check[1] = b.app.m_staged.arrayPerpendicular != 0;
     },
     [](Box& b) {
       // In a flat drawing arrayCopy[2] keeps its earlier value: with settings 4, 3, 2 and a box
       // holding 6, 5, 9, the settings become 6, 5, 2.
       const std::size_t counts = DocumentIs2D(b.doc) ? 2 : 3;
       for (std::size_t d = 0; d < counts; ++d) b.app.m_cmdOptions.arrayCopy[d] = b.box.choice[d];
       b.app.m_inputSettings.arrayAlongCurve = b.box.check[0];
       b.app.m_staged.arrayPerpendicular = b.box.check[1] ? 1 : 0;
     },
     true},
    {{kCmdScaleSelection},
     [](Box& b, bool) {
       for (std::size_t axis = 0; axis < 3; ++axis) b.box.number[axis] = b.app.m_cmdOptions.scale[axis];
     },
     [](Box& b) {
       for (std::size_t axis = 0; axis < 3; ++axis)
         b.app.m_cmdOptions.scale[axis] = static_cast<float>(b.box.number[axis]);
     },
     true},
    {{kCmdZoomSelection},
     [](Box& b, bool) { b.box.number[0] = b.app.m_cmdOptions.zoomFactor; },
     // Kept to a float's precision, as the supplied factors are.
     [](Box& b) { b.app.m_cmdOptions.zoomFactor = static_cast<float>(b.box.number[0]); }, true},
    {{kCmdSelectionMirror},
     [](Box& b, bool) {
       b.box.choice[0] = MirrorButtonFromMode(b.app.m_inputSettings.mirrorAxis, DocumentIs2D(b.doc));
       b.box.check[0] = b.app.m_bMirrorMakeCopy;
       b.box.check[1] = b.app.m_nMirrorText != 0;
     },
     [](Box& b) {
       b.app.m_inputSettings.mirrorAxis = MirrorModeFromButton(b.box.choice[0]);
       b.app.m_bMirrorMakeCopy = b.box.check[0];
       b.app.m_nMirrorText = b.box.check[1] ? 1 : 0;
     },
     false},
    {{kCmdJoin},
     [](Box& b, bool) {
       // The stored switch is inverted: 0 shows as checked. Stretch uses the same field, so a
       // change made in either box appears in the other.
       b.box.check[0] = b.app.m_cmdOptions.joinStretchSwitch == 0;
       b.box.check[1] = b.app.m_cmdOptions.joinSwitch != 0;
       b.box.check[2] = b.app.m_inputSettings.applyToSelection;
     },
     [](Box& b) {
       b.app.m_cmdOptions.joinStretchSwitch = b.box.check[0] ? 0 : 1;
       b.app.m_cmdOptions.joinSwitch = b.box.check[1] ? 1 : 0;
       b.app.m_inputSettings.applyToSelection = b.box.check[2];
     },
     false},
    {{kCmdStretchSelection},
     [](Box& b, bool) {
       b.box.check[0] = b.app.m_cmdOptions.joinStretchSwitch == 0;
       // The same setting sits in check[2] of the Join box, so the slot differs by row. Neither
       // command is in kApplyToSelectionIds, so both boxes are read even with nothing selected.
       b.box.check[1] = b.app.m_inputSettings.applyToSelection;
     },
     [](Box& b) {
       b.app.m_cmdOptions.joinStretchSwitch = b.box.check[0] ? 0 : 1;
       b.app.m_inputSettings.applyToSelection = b.box.check[1];
     },
     false},
    {{kCmdSurfaceConnect},
     [](Box& b, bool) {
       b.box.choice[0] = b.app.m_cmdOptions.connectType;
       b.box.choice[1] = b.app.m_cmdOptions.connectSegments1;
       b.box.choice[2] = b.app.m_cmdOptions.connectSegments2;
     },
     [](Box& b) {
       b.app.m_cmdOptions.connectType = b.box.choice[0];
       b.app.m_cmdOptions.connectSegments1 = b.box.choice[1];
       b.app.m_cmdOptions.connectSegments2 = b.box.choice[2];
     },
     true},
    // Read only while something is selected; otherwise the switch is off.
    {kApplyToSelectionIds,
     [](Box& b, bool) { b.box.check[0] = b.app.m_inputSettings.applyToSelection; },
     [](Box& b) { b.app.m_inputSettings.applyToSelection = b.box.check[0]; }, false},
};

// A linear search in which the first matching row wins, so an id listed twice would only reach the
// earlier row. The pointer refers to the static table and stays valid; null tells the callers that
// the command belongs elsewhere.
const TransformRow* FindTransformRow(std::uint16_t id) {
  for (const TransformRow& row : kTransformRows)
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return &row;
  return nullptr;
}

}  // namespace

void PrepareTransformOptionBox(CHALVApp& app, std::uint16_t commandId, std::uint16_t startFlags) {
  // Any one of the three flags is enough to keep the factors. This has to run before the fill,
  // which copies m_cmdOptions.scale into the box; run later, the box would still show the old
  // factors.
  if (commandId != kCmdScaleSelection || (startFlags & kKeepScaleFactors) != 0) return;
  for (std::size_t axis = 0; axis < 3; ++axis) app.m_cmdOptions.scale[axis] = 1.0f;
}

bool FillTransformOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t commandId) {
  const TransformRow* row = FindTransformRow(commandId);
  if (!row) return false;
  Box b{app, doc, box};
  row->fill(b, false);
  // The fill writes only the dialog's members, so the transfer to the controls has to follow it.
  box.UpdateData(false);
  return true;
}

bool ReadTransformOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t commandId,
                            int& result) {
  const TransformRow* row = FindTransformRow(commandId);
  if (!row) return false;
  Box b{app, doc, box};
  const bool applyToSelection =
      std::find(kApplyToSelectionIds.begin(), kApplyToSelectionIds.end(), commandId) != kApplyToSelectionIds.end();
  // With nothing selected the box is not read at all: whatever it holds, the switch is cleared,
  // and result stays untouched because this is not a refusal.
  if (applyToSelection && !doc.HasSelection()) {
    app.m_inputSettings.applyToSelection = false;
    return true;
  }
  // UpdateData stands first so that the controls are read for every row. With the operands
  // swapped, a row that does not restore would skip the transfer and take stale members.
  if (box.UpdateData(true) || !row->restores) {
    row->take(b);
    return true;
  }
  // The settings are still the old ones here because take was skipped, so they can refill the box.
  // This is the only path that writes result; the caller has to set it beforehand.
  row->fill(b, true);
  box.UpdateData(false);
  result = 0;
  return true;
}
