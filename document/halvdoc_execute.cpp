// Running commands: making a command current (pushing it when it
// interrupts another), finishing it (building or dispatching it, filing its
// entities, popping the stack and resuming the interrupted command, the
// macro hand-shake), and the running command's feedback in the views.

#include <algorithm>
#include <initializer_list>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/halvapp.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "view/halvview.h"
#include "view/preview/dragimage.h"

namespace {

constexpr std::uint16_t kCmdSlideTemplate = 10317;
constexpr std::uint16_t kCmdSlideTemplate2 = 10343;
constexpr std::uint16_t kCmdRepeatableInsert = 10711;  // kept for Merge and Load Symbol
constexpr std::uint16_t kCmdAutoSelectMode1 = 10417;
constexpr std::uint16_t kCmdAutoSelectMode2 = 10418;
constexpr std::uint16_t kCmdSelectionTypeFilter = 10122;
constexpr std::uint16_t kOriginRepeat = 8;

// Commands that draw no crosshair of their own (their dialogs take the input).
bool KeepsCrosshair(std::uint16_t id) { return id == kCmdSetView || id == kCmdWalkThrough; }

// Commands whose entered points are not marked.
bool MarksNoPoints(std::uint16_t id) { return IsOneOf(id, {kCmdPan, kCmdSetView, kCmdSketch, kCmdWalkThrough}); }

// Commands whose new entities are never grouped as created (each makes its
// own solid or group).
bool MakesOwnGroup(std::uint16_t id) {
  return IsOneOf(id, {10029, 10062, 10064, 10065, 10067, 10079, 10652, 10653, 10654, 10655, 10658});
}

// Inserting commands keep the selection as it was.
bool IsInsertingCommand(std::uint16_t id) { return IsOneOf(id, {kCmdInsertWithHandles, kCmdPaste, kCmdMerge, kCmdLoadSymbol}); }

constexpr CommandIdRange kNotRepeatable[] = {
    {10000, 10002}, {10009, 10009}, {10027, 10027}, {10040, 10040}, {10054, 10060}, {10063, 10063},
    {10070, 10073}, {10080, 10081}, {10106, 10106}, {10111, 10111}, {10125, 10125}, {10132, 10132},
    {10138, 10141}, {10143, 10150}, {10157, 10158}, {10163, 10164}, {10180, 10184}, {10206, 10207},
    {10214, 10214}, {10221, 10222}, {10294, 10294}, {10315, 10315}, {10319, 10319}, {10350, 10350},
    {10374, 10381}, {10384, 10384}, {10417, 10418}, {10645, 10645}, {10707, 10708}, {10718, 10718},
    {57643, 57643}, {57648, 57652},
};

// Sets the back-buffer drawing flag for a scope when the view keeps a back buffer.
class BackBufferDrawingScope {
 public:
  BackBufferDrawingScope(CHALVDoc& doc, const CHALVView* view)
      : doc_(doc), on_(view && view->BackBuffer() != nullptr) {
    if (on_) doc_.m_nBackBufferDrawing = 1;
  }
  ~BackBufferDrawingScope() {
    if (on_) doc_.m_nBackBufferDrawing = 0;
  }
  BackBufferDrawingScope(const BackBufferDrawingScope&) = delete;
  BackBufferDrawingScope& operator=(const BackBufferDrawingScope&) = delete;

 private:
  CHALVDoc& doc_;
  bool on_;
};

}  // namespace

int IsRepeatableCommand(std::uint16_t commandId) {
  return InCommandRanges(kNotRepeatable, commandId) ? 0 : 1;
}

// ---- Feedback -----------------------------------------------------------------------------

bool CHALVDoc::IsCommandFeedbackShown() const {
  const CHALVView* view = ActiveDrawingView();
  return view && view->cursorFeedback != 0;
}

void CHALVDoc::SetCommandFeedback(bool shown) {
  for (CHALVView* v : m_views) v->cursorFeedback = shown ? 1 : 0;
}

int CHALVDoc::IsCursorInView() const {
  return std::any_of(m_views.begin(), m_views.end(), [](const CHALVView* v) { return v->IsScreenCursorInside(); })
             ? 1
             : 0;
}

void CHALVDoc::RefreshCommandFeedback(std::uint16_t commandId) {
  if (!IsCommandFeedbackShown()) return;
  if (CHALVApp* app = HalvApp())
    app->ReadCommandOptions(this, commandId, nullptr, nullptr, kInputStageQuery, nullptr, nullptr);
  if (CHALVView* view = ActiveDrawingView()) view->DrawRubberBand(commandId, view->cursorPoint, -1);
}

void CHALVDoc::DestroyOptionBox(int slot) {
  CCommandOptionDialog*& box = m_engine.optionBoxes[slot == 0 ? 0 : 1];
  if (!box) return;
  box->DestroyWindow();
  delete box;
  box = nullptr;
}

// ---- Making a command current ------------------------------------------------------------

namespace {

// The crosshair and cursor of the current command after a stack change.
void ShowCommandCursor(CHALVDoc& doc, CHALVApp* app, CHALVView* view) {
  const std::uint16_t current = doc.m_wRunningCommand;
  if (KeepsCrosshair(current) || !view) {
    if (app) app->SetCommandCursor(current);
    return;
  }
  if (doc.IsCursorInView()) {
    if (app) app->SetCommandCursor(current);
    view->DrawCrossCursor(view->cursorPoint);
  } else {
    doc.SetCommandFeedback(false);
  }
}

// Erases the rubber band and entered-point marks of the command being left.
void EraseCommandFeedback(CHALVDoc& doc, CHALVView* view) {
  if (!view) return;
  const std::uint16_t current = doc.m_wRunningCommand;
  view->DrawRubberBand(current, view->cursorPoint, -1);
  if (!IsOneOf(current, {kCmdPan, kCmdSetView, kCmdSketch, kCmdWalkThrough})) doc.DrawEnteredPoints();
}

}  // namespace

int CHALVDoc::SetCurrentCommand(std::uint16_t commandId, std::uint16_t startFlags, std::uint16_t inheritedFlags) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  CHALVView* view = ActiveDrawingView();
  const bool resume = (startFlags & kStartResume) != 0;
  const bool automation = (startFlags & kStartAutomation) != 0;
  const bool interrupt = (startFlags & kStartForce) && m_wRunningCommand != 0 && !automation;
  // An interrupt needs room for its entry; without it nothing changes.
  if (interrupt && !resume && !ReserveCommandEntry()) return 0;

  if (frame) frame->ShowCommandPrompt(commandId);
  if (app) app->m_bCommandInProgress = true;

  if (resume) {
    m_wRunningCommand = commandId;
    return 1;
  }

  if (startFlags & kStartMacro) {
    // The runner handles 10369 before the stack changes.
    if (frame && frame->HasMacroRunner()) frame->SendToMacroRunner(kCmdMacroTaken, commandId);
  } else if (automation && frame) {
    frame->m_commandButtons.automationCommand = true;
  }

  if (view && m_wRunningCommand != kCmdTracePoints) {
    if (!view->cursorFeedback) view->ShowCursorFeedback();
    if (app) app->SetCommandCursor(m_wRunningCommand);
    if (!KeepsCrosshair(m_wRunningCommand)) view->DrawCrossCursor(view->cursorPoint);
  }

  if (app) {
    if (commandId == kCmdAutoSelectMode1 || commandId == kCmdAutoSelectMode2) app->m_automation.selectMode = 0;
    if (commandId == kCmdSelectionTypeFilter) app->ClearSelectionTypeFilter();
    if (commandId == kCmdExtrude) {
      app->ResetVaryingScales(1.0f);
      app->m_varyingScales.index = 0;
    }
  }

  const std::uint16_t entryFlags = startFlags | inheritedFlags;
  const bool recording = app && app->m_macro.recordFile != nullptr;
  auto plainStart = [&](std::uint16_t id) {
    m_nEnteredPoints = 0;
    m_wRunningCommand = commandId;
    StartCommandEntry(id, static_cast<std::uint16_t>(entryFlags | (recording ? kStartRecorded : 0)));
  };
  if (interrupt) {
    EraseCommandFeedback(*this, view);
    if (GetCommandStackTop() < 0) ClearCommandStack();
    PushCommandEntry(commandId, entryFlags);
    m_nEnteredPoints = 0;
    m_wRunningCommand = commandId;
  } else if (automation && commandId == kCmdAutomationPoints) {
    if (GetCommandIdAt(1) != kCmdAutomationPoints || GetCommandStackTop() < 1) plainStart(kCmdAutomationPoints);
    AppendEntryOnePoint(m_automationPoint);
  } else if (automation) {
    EraseCommandFeedback(*this, view);
    if (GetCommandStackTop() >= 1 && GetCommandIdAt(1) == kCmdAutomationPoints) {
      // The points collected for the caller stay with the command.
      SetCommandIdAt(1, commandId);
      SetStartFlagsAt(1, entryFlags);
      m_wRunningCommand = commandId;
    } else {
      plainStart(commandId);
    }
  } else {
    plainStart(commandId);
  }

  ShowCommandCursor(*this, app, view);
  return 1;
}

// ---- Filing the new entities --------------------------------------------------------------

void CHALVDoc::FileCreatedEntities(std::int32_t firstNew) {
  const CHALVApp* app = HalvApp();
  const std::uint16_t current = m_wRunningCommand;
  const std::int32_t end = m_nEntityCount;
  bool selecting = false;
  if (!IsInsertingCommand(current)) {
    DrawSelectionHandles(2);
    if (app && app->m_nSelectAsCreated) {
      ClearSelection(1);
      selecting = true;
    }
  }
  // The new entities go into the active view's back buffer too, so that a
  // repaint from the buffer keeps them.
  CHALVView* active = ActiveDrawingView();
  const bool intoBackBuffer = active && active->backBufferBitmap != nullptr;
  if (intoBackBuffer) m_nBackBufferDrawing = 1;
  for (std::int32_t i = firstNew; i < end; ++i) {
    const unsigned type = GetEntityType(i);
    if (selecting && (GetLayerStatus(GetEntityLayer(i)) & kLayerEditable)) {
      SetEntityFlags(i, 1);
      if (type != kEntGridHeader) {
        GetEntityPoint(i, 0, m_handles.points[0]);
        m_handles.count = 1;
      }
      if (type != kEntGridRow) SetSelectionListMember(i, 1);
    }
    if (active) active->RedrawEntityInViews(i, 0);
  }
  if (app && app->m_nGroupAsCreated && !MakesOwnGroup(current) && end - firstNew >= 2) {
    const int group = GetFreeGroupId();
    if (group > 0) {
      UseGroupId(group);
      for (std::int32_t i = firstNew; i < end; ++i) SetEntityGroup(i, static_cast<std::int16_t>(group));
    }
  }
  DrawSelectionHandles(1);
  if (intoBackBuffer) m_nBackBufferDrawing = 0;
}

// ---- Finishing a command --------------------------------------------------------------------

void CHALVDoc::ExecuteCommand(std::uint16_t commandId, std::uint16_t finishFlags, std::int32_t dispatchArgument,
                              std::uint16_t* handshake) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  CHALVView* view = ActiveDrawingView();
  std::uint16_t flags = finishFlags;
  const std::uint16_t topFlags = GetStartFlagsAt(GetCommandStackTop());
  const bool macroOrigin = (topFlags & kStartMacro) != 0;
  const bool automationOrigin = (topFlags & kStartAutomation) != 0;
  const bool macroRunner = frame && frame->HasMacroRunner();
  const bool repeatMode = frame && frame->m_commandButtons.repeatMode;

  // Selection Mirror without Make a Copy runs as an edit.
  if (commandId == kCmdSelectionMirror && app && !app->m_bMirrorMakeCopy) {
    flags = static_cast<std::uint16_t>((flags & ~kFinishBuild) | kFinishImmediate);
  }
  if (macroOrigin && m_bSilentMode) flags |= kFinishKeepButtons;

  if (!macroRunner && commandId != 0 && IsRepeatableCommand(commandId) && !(flags & kFinishNoResume)) {
    m_engine.lastRepeatCommand =
        (commandId == kCmdLoadSymbol || commandId == kCmdMerge) ? kCmdRepeatableInsert : commandId;
  }
  if (app) app->m_bCommandInProgress = false;

  if (repeatMode && app) {
    std::uint16_t effective = 0;
    std::int32_t wanted = 0;
    app->GetCommandInputSpec(this, m_wRunningCommand, effective, wanted, kInputStagePointEntered, nullptr, nullptr);
    if (wanted == 0 || m_wRunningCommand == kCmdSelect2D || m_wRunningCommand == kCmdSelect3D) {
      frame->ReleaseCommandButton();
      flags &= static_cast<std::uint16_t>(~kFinishKeepButtons);
    }
  }

  if (!MarksNoPoints(m_wRunningCommand)) DrawEnteredPoints();
  if (app) app->SetCommandCursor(m_wRunningCommand);
  if (view && !KeepsCrosshair(m_wRunningCommand)) view->DrawCrossCursor(view->cursorPoint);
  // A drag picture of the selection ends with its command.
  EndSelectionDragImages(*this);

  // The option box is read back and closed, unless the command stays.
  if (m_wRunningCommand != 0 && !(flags & kFinishKeep) && m_engine.optionBoxes[0] && !repeatMode) {
    if (app) app->ReadCommandOptions(this, commandId, nullptr, nullptr, kInputStageQuery, nullptr, nullptr);
    DestroyOptionBox(0);
  }
  if (m_wRunningCommand == kCmdSlideTemplate || m_wRunningCommand == kCmdSlideTemplate2) DestroyOptionBox(1);

  const std::int32_t countBefore = m_nEntityCount;
  if (flags & kFinishBuild) {
    CompleteDrawingCommand(commandId);
    if (m_nEntityCount > countBefore && (flags & kFinishFile)) {
      BackBufferDrawingScope drawing(*this, view);
      FileCreatedEntities(countBefore);
    }
  } else if (flags & kFinishImmediate) {
    const bool wasModified = m_bModified;
    m_bModified = false;
    if (DispatchCommand(commandId, dispatchArgument) == 0) flags &= static_cast<std::uint16_t>(~kFinishKeepButtons);
    if (!m_bModified) m_bModified = wasModified;
  }

  std::uint16_t followUp = app ? app->m_wFollowUpCommand : 0;
  // The input lock its start took goes with the command (Set View,
  // Walk-Through); else nothing could start after it.
  if (app && m_wRunningCommand != 0 && app->m_wInputLock[0] == m_wRunningCommand) app->m_wInputLock[0] = 0;
  m_wRunningCommand = 0;

  // The stack.
  if (flags & (kFinishClearStack | kFinishClearStack2)) {
    m_nEnteredPoints = 0;
    ClearCommandStack();
  } else if (flags & kFinishKeep) {
    m_nEnteredPoints = 0;
    if (GetCommandStackTop() > 0) {
      m_wRunningCommand = GetCommandIdAt(GetCommandStackTop());
      ClearTopCommandEntry();
    }
  } else if (flags & kFinishNoResume) {
    // The rest of the stack stays until the next plain start discards it.
    ResetBaseCommandEntry();
    m_nEnteredPoints = 0;
  } else {
    PopCommandEntry();
    const std::int32_t top = GetCommandStackTop();
    std::uint16_t resumeFlags = 0;
    if (top > 0) {
      m_wRunningCommand = GetCommandIdAt(top);
      resumeFlags = GetStartFlagsAt(top);
      m_nEnteredPoints = std::clamp(GetCommandPointCountAt(top), 0, kCommandMaxPoints);
    } else {
      ResetBaseCommandEntry();
      m_nEnteredPoints = 0;
    }
    if (m_wRunningCommand != 0 && app) {
      const std::uint16_t resumed = m_wRunningCommand;
      m_wRunningCommand = 0;
      // A resumed macro command gets no second pending-parameter stage.
      if ((resumeFlags & kStartMacro) && (resumeFlags & kStartResume)) resumeFlags |= kStartTyped;
      app->StartCommand(this, resumed, resumeFlags);
      if (view) view->TakeKeyboardFocus();
      if (!IsCursorInView()) SetCommandFeedback(false);
      if (view && IsCommandFeedbackShown()) {
        app->SetCommandCursor(m_wRunningCommand);
        view->DrawRubberBand(m_wRunningCommand, view->cursorPoint, -1);
        if (!MarksNoPoints(m_wRunningCommand)) DrawEnteredPoints();
      }
    }
  }

  // A held toolbox button posts its command again.
  bool postRepeat = false;
  if (repeatMode && frame->m_commandButtons.repeatCommand != 0) {
    if (followUp == 0 && m_wRunningCommand == 0 && !(flags & kFinishKeepButtons)) {
      followUp = frame->m_commandButtons.repeatCommand;
      postRepeat = true;
    }
  } else if (!(flags & kFinishKeepButtons) && frame) {
    frame->ReleaseCommandButton();
    frame->PressFirstCommandButton();
    frame->ReleaseToolboxButtons();
    if (frame->m_commandButtons.snapPressed) frame->ClearSnap();
  }

  if (followUp == 0 && m_wRunningCommand == 0) {
    m_wRunningCommand = app && app->m_n2DSelect ? kCmdSelect2D : kCmdSelect3D;
  }
  if (frame) frame->ShowCommandPrompt(m_wRunningCommand);
  ShowCommandCursor(*this, app, view);

  if (automationOrigin) {
    m_bCommandFinished = true;
    m_bDialogsAllowed = true;
  }

  if (followUp != 0) {
    if (app) app->m_wFollowUpCommand = 0;
    if (macroOrigin && macroRunner) {
      frame->PostToMacroRunner(followUp);
      if (handshake) *handshake = 0;
      return;
    }
    if (frame) frame->PostFrameCommand(followUp, postRepeat ? kOriginRepeat : 0);
  }

  // The macro runner hears 10361 when the macro's command is done; a
  // command that ends it inherits the macro origin and reports for it.
  if (macroOrigin) {
    if (!handshake || (*handshake & kStartMacro)) {
      if (handshake) *handshake = 0;
      if (frame) frame->PostToMacroRunner(kCmdMacroFinished, commandId);
    } else {
      *handshake = kStartMacro;
    }
  } else if (handshake) {
    *handshake = 0;
  }
}
