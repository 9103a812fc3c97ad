/*
 * Routes a command to the active drawing by offering it to one family of commands after another
 * until one takes it, and works out the enabled and checked state of its menu items. The families
 * reach the application through a small engine adapter made afresh for each command. For updates,
 * the state of the application, frame, drawing and active view is first gathered into one set of
 * facts, and the map's rules then judge the item by those facts. Both paths begin with the frame's
 * active drawing, so its absence is settled before anything else is read.
 */
#include "frame/doccommands.h"

#include <utility>

#include "frame/animationhost.h"
#include "frame/infoboxhost.h"
#include "frame/objectdialogcmds.h"
#include "frame/pointconstraintcmds.h"
#include "frame/snapcommands.h"
#include "frame/tablettracing.h"

#include "app/halvapp.h"
#include "document/animcmds.h"
#include "document/commandentry.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/infocmds.h"
#include "document/modecmds.h"
#include "document/planecmds.h"
#include "document/rotatecmds.h"
#include "document/transformcmds.h"
#include "document/usercmds.h"
#include "macro/host/macrocommands.h"
#include "macro/host/recordercommands.h"
#include "platform/window/window.h"
#include "ui/infobox/infopanel.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdSnapGrid = 10212;
constexpr std::uint16_t kCmdFixedDistanceItem = 10623;

// The application's command engine, as the map's handlers call it.
class AppCommandEngine final : public DocCommandEngine {
 public:
  explicit AppCommandEngine(CHALVApp& app) : m_app(app) {}
  int Start(CHALVDoc& doc, std::uint16_t id, std::uint16_t startFlags) override {
    return m_app.StartCommand(&doc, id, startFlags);
  }
  void Execute(CHALVDoc& doc, std::uint16_t id, std::uint16_t finishFlags) override {
    doc.ExecuteCommand(id, finishFlags, 0, nullptr);
  }
  // The mark is cleared by this call whatever its value, so it spares one redraw at most. If a
  // start left 10212 in it, Feedback for 10212 returns at once and a second Feedback for 10212
  // refreshes. A mark left for another id is dropped too, and the refresh goes ahead.
  void Feedback(CHALVDoc& doc, std::uint16_t id) override {
    // The band is drawn in XOR: a start that drew it already shows it.
    if (std::exchange(doc.m_engine.bandShownByStart, std::uint16_t{0}) == id) return;
    doc.RefreshCommandFeedback(id);
  }
  // Either of the two lock words being nonzero is enough to hold input.
  bool InputLocked() const override { return m_app.m_wInputLock[0] != 0 || m_app.m_wInputLock[1] != 0; }
  void Beep() override { platform::MessageBeep(); }

 private:
  CHALVApp& m_app;
};

// The state of the application that the update rules read.
DocUpdateFacts AppFacts(const CHALVApp* app) {
  // Without an application the facts go back with their default values, so the caller needs no
  // check of its own.
  DocUpdateFacts facts;
  if (!app) return facts;
  // The rule is kept as a callback that holds the bare application pointer. The facts must
  // therefore not outlive the application; here they last for one update call.
  facts.blocked = [app](std::uint16_t id) { return app->IsCommandBlocked(id, 1, nullptr) != 0; };
  facts.twoDSelection = app->m_n2DSelect != 0;
  facts.pointSelection = app->m_nPointSelect != 0;
  facts.crosshair = app->m_nCrosshair != 0;
  facts.moveCursorOnly = app->m_nMoveCursorOnly != 0;
  facts.surfaceSmoothing = app->m_bSurfaceSmoothing;
  facts.macroRunnerExists = app->m_macro.runnerWindow != nullptr;
  facts.recordingFileOpen = app->m_macro.recordFile != nullptr;
  facts.recordingPaused = app->m_macro.recordPaused;
  return facts;
}

}  // namespace

// The frame keeps a pointer to this handler from here until the destructor takes it off, so the
// frame must outlive the handler and the handler must stay at one address.
DrawingCommandMapHandler::DrawingCommandMapHandler(CMainFrame& frame) : m_frame(frame) {
  m_frame.AddCommandHandler(this);
}

DrawingCommandMapHandler::~DrawingCommandMapHandler() { m_frame.RemoveCommandHandler(this); }

bool DrawingCommandMapHandler::HandleCommand(std::uint16_t commandId, std::uint16_t) {
  CHALVDoc* doc = m_frame.GetActiveChildDocument();
  CHALVApp* app = HalvApp();
  // False means not handled, which leaves the command free for someone else.
  if (!doc || !app) return false;
  if (commandId == kCmdSnapGrid) {
    doc->OnSnapGrid();
    return true;
  }
  if (RunPointConstraintCommand(m_frame, *doc, commandId)) return true;
  // The engine holds just a reference to the application, so making one per command costs nothing
  // and leaves no state behind between commands.
  AppCommandEngine engine(*app);
  if (RunSnapCommand(m_frame, *doc, commandId, engine, FrameKeyFocus(m_frame))) return true;
  if (RunSelectionTransformCommand(*doc, commandId, engine)) return true;
  if (RunRotateCommand(*doc, commandId, engine)) return true;
  if (RunUserCommand(*doc, commandId, engine)) return true;
  if (RunPlaneCommand(*doc, commandId, engine)) return true;
  if (RunModeCommand(*doc, commandId, engine)) return true;
  if (RunTabletTracingCommand(m_frame, *doc, commandId, engine)) return true;
  if (RunCommandEntryCommand(*doc, commandId)) return true;
  if (RunBarListCommand(m_frame, *doc, commandId)) return true;
  // The host lives for this one statement, so the info box command must be finished with it when
  // it returns.
  if (FrameInfoBoxHost host(m_frame); RunInfoBoxCommand(*doc, commandId, host)) return true;
  if (RunObjectDialogCommand(m_frame, *doc, commandId, engine)) return true;
  if (FrameAnimationHost host(m_frame, *app, *doc); RunAnimationCommand(*doc, commandId, engine, &host)) return true;
  if (macro::RunMacroCommand(*doc, commandId, engine)) return true;
  if (macro::RunRecorderCommand(*doc, commandId, engine)) return true;
  // The map comes last, and its answer is the answer of the whole chain.
  return RunDocCommand(*doc, commandId, engine);
}

bool DrawingCommandMapHandler::UpdateCommand(CommandUpdateState& state) {
  CHALVDoc* doc = m_frame.GetActiveChildDocument();
  if (!doc) {
    // An id outside the map is left untouched and reported as not handled, so that its greying is
    // decided elsewhere.
    if (!FindDocCommand(state.id)) return false;
    state.Enable(false);
    return true;
  }
  // The rules work on a copy. The caller's state changes only once a rule has accepted the id.
  DocCommandUpdate item;
  item.id = state.id;
  item.popup = state.popup;
  item.enabled = state.enabled;
  item.checked = state.checked;
  DocUpdateFacts facts = AppFacts(HalvApp());
  facts.infoBoxVisible = m_frame.IsInfoBoxBarShown();
  facts.selectionFilterVisible = m_frame.IsSelectionFilterDialogVisible();
  if (CHALVApp* app = HalvApp()) {
    const FrameAnimationHost animation(m_frame, *app, *doc);
    facts.animationBarVisible = animation.AnimationBarVisible();
    facts.timeLineVisible = animation.TimeLineVisible();
  }
  const int panelKind = m_frame.m_nInfoPanelKind & kPanelKindMask;
  // The kind alone is not enough, since the frame can hold a panel kind while no panel is visible.
  // The test for a visible panel also guards the dereference two lines below.
  facts.infoMultiplePanel = panelKind == kPanelMultiple && m_frame.GetVisibleInfoPanel();
  facts.infoPlanePanel = panelKind == kPanelPlane && m_frame.GetVisibleInfoPanel();
  if (facts.infoMultiplePanel) facts.infoMultipleType = MultiplePanelEntityType(*m_frame.GetVisibleInfoPanel());
  // The facts take this host's address, so it is declared at function level to stay alive until
  // the rules have run.
  FrameInfoBoxHost host(m_frame);
  if (m_frame.m_pInfoBoxBar) facts.infoBox = &host;
  facts.paletteSwitch = doc->m_bPaletteShown;
  facts.objectsAsBitmap = doc->m_bObjectsAsBitmap;
  facts.pointConstraintWord = m_frame.m_pointConstraints.modes;
  facts.workingPlaneSet = doc->m_workingPlane.set;
  // The Fixed Distance item shows the distance on the menu bar.
  if (state.id == kCmdFixedDistanceItem && m_frame.Window())
    m_frame.Window()->SetMenuItemText(kCmdFixedDistanceItem, FixedDistanceItemText(m_frame.m_pointConstraints.fixedDistance));
  // View facts count only when the active view shows this same drawing; otherwise they keep their
  // defaults.
  if (const CHALVView* view = m_frame.GetActiveChildView(); view && view->GetDocument() == doc) {
    facts.activeViewExists = true;
    facts.rulerShown = view->rulersShown != 0;
    facts.zoomHistory = view->viewHistoryCount > 0;
    facts.zoomRedo = view->redoAvailable != 0;
    // A path needs at least two points: one point gives false, two give true.
    facts.walkThroughPath = view->WalkThroughPath().size() > 1;
  }
  if (!UpdateDocCommand(*doc, facts, item)) return false;
  state.Enable(item.enabled);
  state.SetCheck(item.checked);
  return true;
}
