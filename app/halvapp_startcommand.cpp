// Starting a command: the input locks, ending the running command, making
// the new one current, the dimension style of its kind, its buttons, the
// stages that take supplied values, and its option box.

#include <algorithm>
#include <cctype>
#include <initializer_list>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "app/halvapp_options_editdlgA.h"
#include "app/halvapp_options_editdlgB.h"
#include "app/optionboxes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/viewrundialogs.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdTextBlock = 10539;
constexpr std::uint16_t kCmdPolygonEdge = 10077;
constexpr std::uint16_t kCmdBearing = 10605;
constexpr double kTwoPi = 6.283185307179586;
constexpr std::uint16_t kCmdCircleTangent = 10202;
constexpr std::uint16_t kCmdCircleTangent3Lines = 10487;
constexpr unsigned kNoneTextId = 180;  // "None"
constexpr std::uint16_t kOriginRepeat = 8;

// Commands whose box takes the keyboard itself: the view keeps no focus.
bool BoxKeepsFocus(std::uint16_t id) {
  return IsOneOf(id, {10317, 10343, 10110, 10113, 10114, 10192, 10193, 10472, 10473, 10483, 10539});
}

// The commands of the Apply To Selection box and those that clear its switch
// when nothing is selected.
bool ClearsApplyToSelection(std::uint16_t id) {
  return IsOneOf(id, {10195, 10196, 10204, 10460, 10203, 10305, 10312, 10313, 10328, 10480, 10481, 10482, 10522});
}

bool IsCancelBoxCommand(std::uint16_t id) { return IsOneOf(id, {10014, 10015, 10021, 10295, 10296, 10297}); }

// What a box is given before its window is made.
bool BoxTakesDocument(std::uint16_t id) {
  return IsOneOf(id, {10110, 10113, 10114, 10472, 10120, 10444, 10121, 10432, 10433, 10434, 10440, 10443, 10449,
                      10456, 10441, 10442, 10539, 10605, 10473, 10483, 10195, 10196}) ||
         IsOneOf(id, {10203, 10305, 10312, 10313, 10328, 10480, 10481, 10482, 10522});
}
bool BoxTakesView(std::uint16_t id) {
  return IsOneOf(id, {10110, 10113, 10114, 10120, 10444, 10121, 10432, 10433, 10434, 10440, 10443, 10449, 10456,
                      10441, 10442, 10539, 10605});
}
bool BoxTakesCommandId(std::uint16_t id) {
  return IsOneOf(id, {10110, 10113, 10114, 10472, 10473, 10483}) ||
         IsOneOf(id, {10030, 10074, 10075, 10468, 10474, 10487, 10068, 10076, 10219, 10220, 10469, 10476, 10600,
                      10602, 10077, 10078, 10229, 10329, 10026, 10028, 10603, 10301, 10657, 10134, 10135});
}

// Dimension kinds: the stored style set and the sub-type setting of a command.
enum class DimKind { kNone, kLinear, kAngular, kArc, kChamfer, kDiameter, kRadius, kCoordinate };
enum class DimSubType { kNone, kLine, kProgress, kBase, kExtend, kDiameter, kRadius };
struct DimPreparation {
  DimKind kind = DimKind::kNone;
  DimSubType subType = DimSubType::kNone;
};

// 10433 to 10456 by offset: 0 linear (line type), 1 arc, 2 chamfer, 3
// diameter, 4 radius, 5 coordinate, 6 linear (line type), 7 linear (base
// type), 8 linear (extend type), 9 no dimension.
constexpr std::uint16_t kFirstTabled = 10433;
constexpr std::uint8_t kDimByOffset[24] = {0, 1, 9, 9, 9, 9, 9, 2, 3, 4, 5, 6, 9, 9, 9, 9, 7, 9, 9, 9, 9, 9, 9, 8};
constexpr DimPreparation kDimByCode[9] = {
    {DimKind::kLinear, DimSubType::kLine},         {DimKind::kArc, DimSubType::kNone},
    {DimKind::kChamfer, DimSubType::kNone},        {DimKind::kDiameter, DimSubType::kDiameter},
    {DimKind::kRadius, DimSubType::kRadius},       {DimKind::kCoordinate, DimSubType::kNone},
    {DimKind::kLinear, DimSubType::kLine},         {DimKind::kLinear, DimSubType::kBase},
    {DimKind::kLinear, DimSubType::kExtend},
};

DimPreparation DimensionPreparation(std::uint16_t id) {
  switch (id) {
    case 10120: return {DimKind::kLinear, DimSubType::kLine};
    case 10432: return {DimKind::kLinear, DimSubType::kProgress};
    case 10121: return {DimKind::kAngular, DimSubType::kNone};
    default: break;
  }
  if (id < kFirstTabled || id >= kFirstTabled + std::size(kDimByOffset)) return {};
  const std::uint8_t code = kDimByOffset[id - kFirstTabled];
  return code < std::size(kDimByCode) ? kDimByCode[code] : DimPreparation{};
}

// Index of the kind in the stored sets (Ang, Lin, Rad, Dia, Chf, Coo, Arc).
int AffixIndex(DimKind kind) {
  switch (kind) {
    case DimKind::kAngular: return 0;
    case DimKind::kLinear: return 1;
    case DimKind::kRadius: return 2;
    case DimKind::kDiameter: return 3;
    case DimKind::kChamfer: return 4;
    case DimKind::kCoordinate: return 5;
    case DimKind::kArc: return 6;
    case DimKind::kNone: break;
  }
  return -1;
}

std::uint16_t SubTypeSetting(const DimensionStyle& style, DimSubType subType) {
  switch (subType) {
    case DimSubType::kLine: return style.m_wDimLineType;
    case DimSubType::kProgress: return style.m_wDimProgressType;
    case DimSubType::kBase: return style.m_wDimBaseType;
    case DimSubType::kExtend: return style.m_wDimExtendType;
    case DimSubType::kDiameter: return style.m_wDimDiameterType;
    case DimSubType::kRadius: return style.m_wDimRadiusType;
    case DimSubType::kNone: break;
  }
  return 0;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// An empty text and "None" in any case are the string table's "None".
std::string AffixText(const std::string& text) {
  const std::string none = platform::ResString(kNoneTextId, "None");
  return text.empty() || EqualsIgnoringCase(text, none) ? none : text;
}

}  // namespace

void CHALVApp::LoadDimensionStyle(std::int32_t prefixChoice, std::int32_t suffixChoice, const std::string* prefixes,
                                  const std::string* suffixes, std::int32_t toleranceType,
                                  const std::string* tolerances) {
  const auto copy = AffixText;
  DimCurrentValues& cur = m_dimCurrent;
  cur.m_nPrefixChoice = prefixChoice;
  cur.m_nSuffixChoice = suffixChoice;
  for (std::size_t i = 0; i < kDimAffixChoiceCount; ++i) {
    cur.m_strPrefixList[i] = copy(prefixes[i]);
    cur.m_strSuffixList[i] = copy(suffixes[i]);
  }
  cur.m_nTolerType = toleranceType;
  cur.m_strToler1 = tolerances[0];
  cur.m_strToler2U = tolerances[1];
  cur.m_strToler2D = tolerances[2];
}

void CHALVApp::StoreDimensionStyle(std::uint16_t commandId) {
  const int k = AffixIndex(DimensionPreparation(FoldUserCommand(commandId)).kind);
  if (k < 0) return;
  const DimCurrentValues& cur = m_dimCurrent;
  DimAffixes& affixes = m_dimStyle.m_affixes[static_cast<std::size_t>(k)];
  affixes.m_nPreIndex = cur.m_nPrefixChoice;
  affixes.m_nSufIndex = cur.m_nSuffixChoice;
  for (std::size_t i = 0; i < kDimAffixChoiceCount; ++i) {
    affixes.m_strPrefix[i] = AffixText(cur.m_strPrefixList[i]);
    affixes.m_strSuffix[i] = AffixText(cur.m_strSuffixList[i]);
  }
  DimTolerance& tolerance = m_dimStyle.m_tolerance[static_cast<std::size_t>(k)];
  tolerance.m_nTolerType = cur.m_nTolerType;
  tolerance.m_strToler1 = cur.m_strToler1;
  tolerance.m_strToler2U = cur.m_strToler2U;
  tolerance.m_strToler2D = cur.m_strToler2D;
}

int CHALVApp::StartCommand(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags) {
  if (!doc) return 0;
  doc->m_engine.bandShownByStart = 0;
  const bool callerWordZero = startFlags == 0;
  const bool callerTyped = (startFlags & kStartTyped) != 0;
  std::uint16_t flags = static_cast<std::uint16_t>(startFlags & ~kStartTyped);
  std::uint16_t id = commandId;

  // Another command holds the input.
  if (m_wInputLock[0] != 0 && m_wInputLock[0] != id) {
    if (!(flags & kStartForce)) {
      platform::MessageBeep();
      return 0;
    }
    platform::ReleaseMouseGrab();
  }
  if (m_wInputLock[1] != 0 && m_wInputLock[1] != id && !(flags & kStartForce)) {
    platform::MessageBeep();
    return 0;
  }

  CHALVView* view = doc->ActiveDrawingView();
  CMainFrame* frame = m_pMainWnd;
  const std::uint16_t origin = EffectiveCommandOrigin(frame ? frame->m_routing.inputOrigin : kOriginMenu);
  flags = MergeOriginIntoStartFlags(flags, origin);
  std::uint16_t handshake = flags & kStartMacro;
  const bool repeatMode = frame && frame->m_commandButtons.repeatMode;
  const bool walkThroughPlaying = doc->m_animation.playing;
  const bool runsStages = !callerWordZero && !callerTyped;

  if (flags != 0 && !callerWordZero) {
    // An interrupt needs room for one more stack entry; without it the
    // start is refused before the running command or its box is touched.
    const bool interrupts = (flags & kStartForce) && !(flags & (kStartAutomation | kStartResume)) &&
                            doc->m_wRunningCommand != 0;
    if (interrupts && !doc->ReserveCommandEntry()) {
      platform::MessageBeep();
      return 0;
    }

    // End the running command: finish it when it has its points, else abandon it.
    const std::uint16_t previous = doc->m_wRunningCommand;
    const bool idle = previous == kCmdSelect2D || previous == kCmdSelect3D;
    if ((flags & kStartEndRunning) && previous != 0 && previous != kCmdAutomationPoints &&
        (!idle || doc->m_nEnteredPoints > 0) && view) {
      std::uint16_t effective = previous;
      std::int32_t wanted = 0;
      std::uint16_t finish = 0;
      ReadCommandOptions(doc, previous, &effective, &wanted, kInputStageEnding, &finish, nullptr);
      if (!view->cursorFeedback && !walkThroughPlaying) view->ShowCursorFeedback();
      if (!walkThroughPlaying) view->DrawRubberBand(previous, view->cursorPoint, -1);
      if (origin != kOriginRepeat && frame) frame->m_commandButtons.repeatCommand = 0;
      const std::uint16_t keepButtons = origin == kOriginRepeat ? kFinishKeepButtons : 0;
      if (doc->m_nEnteredPoints >= wanted) {
        doc->ExecuteCommand(effective, static_cast<std::uint16_t>(finish | keepButtons), 0, &handshake);
      } else {
        doc->ExecuteCommand(effective, static_cast<std::uint16_t>(kFinishClearStack | keepButtons), 0, &handshake);
      }
    }

    // Close the previous command's box.
    if (previous != 0 && doc->m_engine.optionBoxes[0] && !repeatMode) {
      if (flags & kStartForce) ReadCommandOptions(doc, previous, nullptr, nullptr, kInputStageQuery, nullptr, nullptr);
      doc->DestroyOptionBox(0);
    }

    if (!doc->SetCurrentCommand(id, flags, handshake)) {
      // An interrupt that finds no room on the stack is refused.
      platform::MessageBeep();
      return 0;
    }

    const DimPreparation dim = DimensionPreparation(id);
    if (dim.kind != DimKind::kNone) {
      if (dim.subType != DimSubType::kNone) m_inputSettings.dimensionSubType = SubTypeSetting(m_dimStyle, dim.subType);
      const int k = AffixIndex(dim.kind);
      const DimAffixes& affixes = m_dimStyle.m_affixes[static_cast<std::size_t>(k)];
      const DimTolerance& tolerance = m_dimStyle.m_tolerance[static_cast<std::size_t>(k)];
      const std::string tolerances[3] = {tolerance.m_strToler1, tolerance.m_strToler2U, tolerance.m_strToler2D};
      LoadDimensionStyle(affixes.m_nPreIndex, affixes.m_nSufIndex, affixes.m_strPrefix.data(),
                         affixes.m_strSuffix.data(), tolerance.m_nTolerType, tolerances);
    }

    // The same box serves every repetition of a held toolbox button.
    if (repeatMode) return 1;
    if (frame && !((flags & (kStartMacro | kStartAutomation)) && doc->m_bSilentMode)) {
      if (frame->IsCommandOnToolbox(id) && frame->m_barShown.commandTool) frame->ShowCommandButton(id);
      if (frame->IsCommandOnHotToolbox(id)) frame->PressHotToolboxButton(id);
    }
  }

  bool openBox = !(flags & kStartNoOptionBox);
  if (runsStages) {
    ApplyPendingParameters(doc, id, flags);
    if (flags & kStartMacro) {
      id = doc->m_wRunningCommand;
      if (doc->m_bSilentMode) openBox = false;
    }
    if (openBox && (flags & kStartAutomation)) {
      ApplyAutomationParameters(doc, id);
      // Text commands without their box take the current text from the stack.
      if (doc->m_bSilentMode || !doc->m_bDialogsAllowed) openBox = false;
    }
  }

  CCommandOptionDialog* box = nullptr;
  if (openBox) {
    const bool windowAllowed = m_startup.inPlace || (frame && frame->IsFrameVisible());
    const std::uint16_t folded = FoldUserCommand(id);
    const bool automationEntry = (doc->GetStartFlagsAt(doc->GetCommandStackTop()) & kStartAutomation) != 0;
    const OptionBoxTemplate* row = FindOptionBoxTemplate(folded);
    if (row && !(IsCancelBoxCommand(folded) && automationEntry)) {
      if (std::unique_ptr<CCommandOptionDialog> made = MakeOptionBox(folded)) {
        box = made.release();
        doc->m_engine.optionBoxes[0] = box;
      }
    }
    if (box) {
      if (folded == kCmdZoom) m_cmdOptions.zoomSwitch = 0;
      if (folded == kCmdWalkThrough) m_cmdOptions.walkThroughMoveTarget = 0;
      if (ClearsApplyToSelection(folded) && !doc->HasSelection()) m_inputSettings.applyToSelection = false;
      if (folded == kCmdTextBlock) m_cmdOptions.textBlockSwitch = 0;
      if (folded == kCmdTangentArc) {
        // The arc is never longer than its whole circle.
        double& length = m_cmdOptions.circle[kTangentArcLengthSlot];
        length = std::min(length, kTwoPi * m_cmdOptions.circle[kArcRadiusSlot]);
      }
      PrepareTransformOptionBox(*this, folded, flags);
      FillCommandOptionBox(doc, folded);
      if (folded == kCmdCircleTangent || folded == kCmdCircleTangent3Lines) box->check[0] = doc->HasSelection() != 0;
      if (folded == kCmdPolygonEdge) box->typeListHidden = true;
      if (folded == kCmdBearing) doc->GetCommandText(box->text);
      if (BoxTakesDocument(folded)) box->document = doc;
      if (BoxTakesView(folded)) box->view = view;
      if (BoxTakesCommandId(folded)) box->commandId = id;
      // The view takes the keyboard after the start unless the box wants it.
      box->activatesOnShow = BoxKeepsFocus(FoldUserCommand(id));
      if (windowAllowed) {
        // Set View, the Cancel strip and the merge strip have only their strips.
        // Text Block is always the floating box.
        if ((doc->m_nUseSingleLine && folded != kCmdTextBlock) || folded == kCmdSetView ||
            IsCancelBoxCommand(folded) || OptionBoxIsStripOnly(folded)) {
          box->Create(row->singleLineTemplate);
        } else {
          box->stripForm = false;
          box->Create(row->floatingTemplate);
        }
      }
    }
    if ((folded == kCmdSetView || folded == kCmdWalkThrough) && m_wInputLock[0] == 0) {
      m_wInputLock[0] = folded;
      CSetViewDialog::SaveViewStates(doc);
    }
  }

  const bool hidden = box && box->hasWindow && frame && frame->IsFrameMinimised();
  if (hidden) {
    box->ShowWindow(false);
  } else if (view && !(flags & kStartResume) && !BoxKeepsFocus(FoldUserCommand(id))) {
    // The view has the keyboard from the start on: the first click is the
    // command's first point, not the click that brings the focus back.
    view->TakeKeyboardFocus();
    view->lostFocus = 0;
  }

  if (runsStages) HandOverPendingPoints(doc, id, flags);
  return 1;
}
