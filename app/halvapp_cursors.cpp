// The cursor each command shows, and the application's cursor services over
// AppCursors (app/cursors.cpp).

#include <algorithm>
#include <iterator>

#include "app/halvapp.h"
#include "document/halvdoc.h"

namespace {

// Ids that show the arrow.
bool ShowsArrow(int id) {
  // The ids are not in ascending order (10507 stands before 10002), so the lookup must stay a
  // linear search.
  static constexpr int kSingle[] = {
      0,     1006,  10507, 10002, 10003, 10009, 10014, 10015, 10017, 10027, 10040, 10042, 10052, 10053,
      10063, 10066, 10106, 10133, 10153, 10186, 10197, 10213, 10218, 10227, 10228, 10316, 10317, 10335,
      10336, 10340, 10343, 10344, 10346, 10350, 10359, 10372, 10384, 10387, 10407, 10412, 10416, 10421,
      10429, 10430, 10543, 10544, 10618, 10624, 10637, 10642, 10643, 10645, 10650, 10660, 10689, 10705,
      10706, 10720, 25000, 25500, 57607, 57609, 57664};
  // Both ends of a range belong to it: 10122 and 10126 show the arrow, and so does 10124.
  static constexpr int kRanges[][2] = {
      {10019, 10021}, {10044, 10049}, {10081, 10085}, {10087, 10090}, {10122, 10126}, {10128, 10130},
      {10188, 10193}, {10298, 10300}, {10331, 10333}, {10353, 10355}, {10546, 10548}, {10709, 10711},
      {57600, 57602}};
  if (std::find(std::begin(kSingle), std::end(kSingle), id) != std::end(kSingle)) return true;
  for (const auto& r : kRanges) {
    if (id >= r[0] && id <= r[1]) return true;
  }
  return false;
}

CursorChoice Resource(int id) { return {CursorKind::kResource, id}; }
constexpr CursorChoice kHiddenCursor{CursorKind::kHidden, 0};
constexpr CursorChoice kArrowCursor{CursorKind::kArrow, 0};

}  // namespace

// ---- The application's cursor services ----------------------------------------------

void CHALVApp::LoadCursors() { m_cursors.Load(GetSettingsFilePath(kBusyCursorFile)); }

// The choice depends on the id and the context alone, and the order of the tests is the priority:
// no document first, then the cursor mode, then the running command, then the table of ids.
CursorChoice CHALVApp::ChooseCommandCursor(int id, const CommandCursorContext& c) {
  // Id 0 is in the arrow list, so without active input the arrow appears unless the cursor mode
  // hides it.
  if (!c.inputActive) id = 0;
  if (!c.hasDocument) return kArrowCursor;
  // These modes override every command: 1 hides the cursor, 2 and 3 show the arrow.
  if (c.cursorMode == 1) return kHiddenCursor;
  if (c.cursorMode == 2 || c.cursorMode == 3) return kArrowCursor;
  // While one of these commands is the running one its cursor is hidden; otherwise the second
  // switch gives it a shape. 10341 thus changes from resource 1004 to hidden once it runs.
  switch (id) {
    case 10341: case 10342: case 10382: case 10388:
    case 10501: case 10502: case 10503: case 10504:
      if (id == c.runningCommand) return kHiddenCursor;
      break;
    default: break;
  }
  switch (id) {
    case 1004: case 10041: case 10341: case 10342: return Resource(1004);
    case 1007: return {CursorKind::kSizeWE, 0};
    case 1008: return {CursorKind::kSizeNS, 0};
    case 1009: return {CursorKind::kSizeNESW, 0};
    case 1010: return {CursorKind::kSizeNWSE, 0};
    case 1012: case 10388: return Resource(1012);
    case 1017: case 10501: return Resource(1017);
    case 1018: case 10503: return Resource(1018);
    case 1019: case 10502: return Resource(1019);
    case 1020: case 10504: return Resource(1020);
    case 1025: return Resource(1025);
    case 10000:
      // Recording comes before point selection, so with both on resource 1011 is shown.
      if (c.recording) return Resource(1011);
      if (c.pointSelect) return Resource(1015);
      return c.enteredPoints > 0 ? kHiddenCursor : kArrowCursor;
    case 10001: return c.recording ? Resource(1011) : kHiddenCursor;
    case 10038: return Resource(1001);
    case 10039: return Resource(1002);
    case 10080: return Resource(1003);
    case 10172: case 10173: case 10174: return c.handleSwitch ? Resource(1022) : kHiddenCursor;
    // This command needs two entered points before the switch cursor appears; the two commands
    // below need one.
    case 10175: return c.handleSwitch && c.enteredPoints > 1 ? Resource(1022) : kHiddenCursor;
    case 10176: case 10177: return c.handleSwitch && c.enteredPoints >= 1 ? Resource(1022) : kHiddenCursor;
    case 10229: return {CursorKind::kZoomTool, 0};
    case 10301: return c.viewCaptured ? kHiddenCursor : Resource(1016);
    case 10338: case 10339: case 10458: case 10465: case 10475: case 10490: case 10491: case 10673:
      return Resource(1005);
    case 10382:
      // Handles 0 to 3 give the diagonal arrows and 4 and 6 the vertical one; 5, 7 and any other
      // value fall to the horizontal one.
      switch (c.resizeHandle) {
        case 0: case 2: return {CursorKind::kSizeNESW, 0};
        case 1: case 3: return {CursorKind::kSizeNWSE, 0};
        case 4: case 6: return {CursorKind::kSizeNS, 0};
        default: return {CursorKind::kSizeWE, 0};
      }
    case 10395: return Resource(1013);
    case 10396: return Resource(1014);
    case 10604: return Resource(1021);
    case 10657: return c.walkThrough ? kArrowCursor : Resource(1016);
    case 10707: return Resource(1024);
    case 65535: return {CursorKind::kBusy, 0};
    default: break;
  }
  // These six ids share the resource of the 10338 group above.
  if (id >= 10450 && id <= 10455) return Resource(1005);
  // An id in no list, such as 10500, ends with a hidden cursor, so a new command that should show
  // the arrow must be added to ShowsArrow.
  return ShowsArrow(id) ? kArrowCursor : kHiddenCursor;
}

// Fields not set here keep the defaults of CommandCursorContext. Without a document the running
// command and the point count stay at those defaults too.
CHALVApp::CommandCursorContext CHALVApp::CurrentCursorContext() const {
  CommandCursorContext c;
  const CHALVDoc* doc = GetCurrentDocument();
  c.hasDocument = doc != nullptr;
  // A paused recording counts as no recording, so the recording cursor goes away during the pause.
  c.recording = m_macro.recording && !m_macro.recordPaused;
  c.pointSelect = m_nPointSelect != 0;
  if (doc) {
    c.runningCommand = doc->m_wRunningCommand;
    c.enteredPoints = doc->m_nEnteredPoints;
  }
  return c;
}

CursorChoice CHALVApp::SetCommandCursor(int id) {
  return m_cursors.Apply(ChooseCommandCursor(id, CurrentCursorContext()));
}

void CHALVApp::BeginAnimatedWaitCursor() { m_cursors.BeginWait(); }
void CHALVApp::EndAnimatedWaitCursor() { m_cursors.EndWait(); }
