// The mode, bar and switch commands of the drawing, Close, the input-lock
// commands and the measure of the entity at a point.

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/commandnames.h"
#include "app/halvapp.h"
#include "commands/edit/recorder.h"
#include "commands/edit/styleapply.h"
#include "core/entitytypes.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/modecmds.h"
#include "frame/bars/viewbar.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/editcolordialog.h"
#include "view/draw/markers.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr std::uint16_t kCmd2DSelectionMode = 10000;
constexpr std::uint16_t kCmd3DSelectionMode = 10001;
constexpr std::uint16_t kCmdPointSelect = 10002;
constexpr std::uint16_t kCmdLayerPage = 10011;
constexpr std::uint16_t kCmdShade = 10014;
constexpr std::uint16_t kCmdQuickShade = 10015;
constexpr std::uint16_t kCmdSurfaceSmoothing = 10016;
constexpr std::uint16_t kCmdHiddenLines = 10021;
constexpr std::uint16_t kCmdLightPage = 10022;
constexpr std::uint16_t kCmdNewMaterial = 10498;
constexpr std::uint16_t kCmdMaterialPage = 10499;
constexpr std::uint16_t kCmdApplyMaterialToSelection = 10500;
// The frame's start request that opens the Material page at its New
// Material step.
constexpr std::int32_t kNewMaterialRequest = 55;
constexpr std::uint16_t kCmdCustomColor = 10023;
constexpr std::uint16_t kCmdBox = 10029;
constexpr std::uint16_t kCmdPalette = 10105;
constexpr std::uint16_t kCmdSelectionModeToggle = 10132;
constexpr std::uint16_t kCmdGridPage = 10213;
constexpr std::uint16_t kCmdSmoothOn = 10225;
constexpr std::uint16_t kCmdSmoothOff = 10226;
constexpr std::uint16_t kCmdHiddenLinesSection = 10295;
constexpr std::uint16_t kCmdQuickShadeSection = 10296;
constexpr std::uint16_t kCmdShadeSection = 10297;
constexpr std::uint16_t kCmdOptions = 10300;
constexpr std::uint16_t kCmdSlideTemplate = 10317;
constexpr std::uint16_t kCmdMacroRunnerClosed = 10361;
constexpr std::uint16_t kCmdBeginningPoint = 10373;
constexpr std::uint16_t kCmdClose = 10387;
constexpr std::uint16_t kCmdComboEnter = 10389;
constexpr std::uint16_t kCmdComboDelete = 10390;
constexpr std::uint16_t kCmdComboEscape = 10391;
constexpr std::uint16_t kCmdObjectsAsBitmap = 10414;
constexpr std::uint16_t kCmdSaveUnderCommandText = 10644;
constexpr std::uint16_t kCmdHiddenEdge = 10656;
constexpr std::uint16_t kCmdRoundedBox = 10658;
constexpr std::uint16_t kCmdTextureMapping = 10660;
constexpr std::uint16_t kCmdImportOther = 10706;
constexpr std::uint16_t kCmdInputLockFeedback = 10707;
constexpr std::uint16_t kCmdInputLock = 10708;
constexpr std::uint16_t kCmdShadeSwitchOn = 12510;
constexpr std::uint16_t kCmdFileClose = 57602;

constexpr std::uint16_t kFinishRender = kFinishImmediate | kFinishKeepButtons;  // 0x2100
// End the running command and open no option box.
constexpr std::uint16_t kStartSection = kStartEndRunning | kStartNoOptionBox;  // 0x408

constexpr unsigned kMsgNoSlideTemplate = 64044;

// The smoothing-links flag the render reads: on for Gouraud and Phong,
// off for Quick shading and hidden lines.
constexpr std::int32_t kSmoothingLinksOn = 1;
constexpr std::int32_t kSmoothingLinksOff = 0;
// The close-after-stop switch set by Close during playback.
constexpr std::int32_t kCloseWhenStopped = 1;

// The bar combos in edit.
constexpr std::int32_t kComboNone = 0;
constexpr std::int32_t kComboProjection = 1;
constexpr std::int32_t kComboMaterial = 2;
// The projection combo's first items are the presets, not stored views.
constexpr int kProjectionPresetItems = 6;

// The measure pick: editable entities within 20 units, any type.
constexpr double kMeasurePickTolerance = 20.0;

std::uint16_t CommandOrigin() {
  const CMainFrame* frame = AppMainFrame();
  return frame ? frame->m_routing.inputOrigin : static_cast<std::uint16_t>(platform::kOriginMenu);
}

void FocusMainFrame() {
  CMainFrame* frame = AppMainFrame();
  if (frame && frame->Window()) frame->Window()->Activate();
}

bool StartAndExecute(CHALVDoc& doc, std::uint16_t id, std::uint16_t flags, DocCommandEngine& engine,
                     std::uint16_t finish = kFinishImmediate) {
  if (engine.Start(doc, id, flags) == 0) return false;
  engine.Execute(doc, id, finish);
  return true;
}

// The lock beep: true (and a beep) while either input lock is held.
bool LockBeep(DocCommandEngine& engine) {
  if (!engine.InputLocked()) return false;
  engine.Beep();
  return true;
}

// 10000 and 10001: an accelerator interrupts the running command, the menu
// ends it first.
void SelectionMode(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (LockBeep(engine)) return;
  const std::uint16_t flags = CommandOrigin() == platform::kOriginAccelerator ? kStartForce : kStartEndRunning;
  StartAndExecute(doc, id, flags, engine);
}

void Options(CHALVDoc& doc, DocCommandEngine& engine) {
  if (LockBeep(engine)) return;
  StartAndExecute(doc, kCmdOptions, kStartForce, engine);
}

// Grid, Layer, Light and Material: the options sheet at that page, when it
// has one.
void OptionsAtPage(CHALVDoc& doc, OptionsPage page, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  if (!app || !frame) return;
  const std::int32_t position = app->m_nPagePos[static_cast<std::size_t>(page)];
  if (position <= 0) return;
  frame->m_nLastOptionsPage = position;
  Options(doc, engine);
}

// New Material: the sheet with the request of the Material page's New
// Material step (the sheet opens only when it has that page).
void NewMaterial(CHALVDoc& doc, DocCommandEngine& engine) {
  CMainFrame* frame = AppMainFrame();
  if (!frame) return;
  frame->m_nLastOptionsPage = kNewMaterialRequest;
  Options(doc, engine);
}

// The current material and its colour to every selected entity (no undo
// step, no redraw: the next drawing shows them).
// The current material and its colour to every selected entity, one undo
// step, drawn again.
void ApplyMaterialToSelection(CHALVDoc& doc) {
  ::ApplyMaterialToSelection(doc, doc.m_wMaterial, false);
  if (CMainFrame* frame = AppMainFrame()) frame->RefreshInfoBox();
}

void SurfaceSmoothing(CHALVDoc& doc, DocCommandEngine& engine) {
  if (engine.Start(doc, kCmdSurfaceSmoothing, kStartEndRunning) == 0) return;
  if (CHALVApp* app = HalvApp()) {
    app->m_bSurfaceSmoothing = !app->m_bSurfaceSmoothing;
    doc.m_bSmoothSurface = app->m_bSurfaceSmoothing;
  }
  engine.Execute(doc, kCmdSurfaceSmoothing, kFinishImmediate);
}

void SelectedSmooth(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (engine.Start(doc, id, kStartEndRunning) == 0) return;
  doc.SetSelectedSmooth(id == kCmdSmoothOn ? 1 : 0);
  engine.Execute(doc, id, kFinishImmediate);
}

void Palette(CHALVDoc& doc, DocCommandEngine& engine) {
  if (engine.Start(doc, kCmdPalette, kStartForce) == 0) return;
  doc.m_bPaletteShown = !doc.m_bPaletteShown;
  if (doc.m_bPaletteShown) doc.BuildPalette(nullptr, 0);
  engine.Execute(doc, kCmdPalette, kFinishImmediate);
}

// ---- The keys of the bars' combo boxes ------------------------------------------------

CHVViewBar* ShownViewBar(const CMainFrame& frame) {
  CHVViewBar* bar = frame.m_pViewToolbox;
  return bar && bar->IsVisible() && bar->ProjectionList() ? bar : nullptr;
}

void ApplyProjectionOfActiveView(const CMainFrame& frame, int item) {
  if (CHALVView* view = frame.GetActiveChildView()) view->OnProjectionSelected(item);
}

// Enter: the remembered item of the combo in edit is chosen again. Only the
// projection combo exists; the others only lose the focus.
void ComboEnter() {
  CMainFrame* frame = AppMainFrame();
  if (!frame) return;
  const std::int32_t combo = frame->m_bars.lastCombo;
  CHVViewBar* bar = combo == kComboProjection ? ShownViewBar(*frame) : nullptr;
  FocusMainFrame();
  if (bar) {
    const int item = frame->m_barComboRememberedItem[0];
    bar->ProjectionList()->SetCurSel(item);
    ApplyProjectionOfActiveView(*frame, item);
  }
  frame->m_bars.lastCombo = kComboNone;
}

// Delete in the projection combo deletes the stored view of the remembered
// item and leaves the item before it chosen.
void ComboDelete() {
  CMainFrame* frame = AppMainFrame();
  if (!frame) return;
  const std::int32_t combo = frame->m_bars.lastCombo;
  if (combo == kComboProjection) {
    if (CHVViewBar* bar = ShownViewBar(*frame)) {
      FocusMainFrame();
      const int remembered = frame->m_barComboRememberedItem[0];
      const int before = remembered - 1;
      bar->ProjectionList()->SetCurSel(before);
      frame->DeleteStoredView(remembered - kProjectionPresetItems);
      // The deletion refills the list: the item before is chosen again.
      bar->ProjectionList()->SetCurSel(before);
      ApplyProjectionOfActiveView(*frame, before);
    }
  } else if (combo == kComboMaterial) {
    FocusMainFrame();
  }
  frame->m_bars.lastCombo = kComboNone;
}

// ---- Shading and hidden lines -------------------------------------------------------

void Section(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (engine.Start(doc, id, kStartSection) == 0) return;
  switch (id) {
    case kCmdShade:
    case kCmdShadeSwitchOn:
      doc.m_nSectionRender = kSmoothingLinksOn;
      engine.Execute(doc, id, kFinishImmediate);
      break;
    case kCmdQuickShade:
      doc.m_nSectionRender = kSmoothingLinksOff;
      engine.Execute(doc, id, kFinishImmediate);
      break;
    case kCmdHiddenLines: engine.Execute(doc, id, kFinishImmediate); break;
    case kCmdShadeSection: doc.m_nSectionRender = kSmoothingLinksOn; break;
    case kCmdQuickShadeSection: doc.m_nSectionRender = kSmoothingLinksOff; break;
    default: break;  // the corners of a hidden-line section: the points follow
  }
}

// ---- Close --------------------------------------------------------------------------

// Ends recording. The file is closed here (which flushes it): forgetting it
// open would lose what was written last and leak the file.
std::size_t OpenDrawingCount(const CHALVApp& app) {
  return app.m_pDocTemplate ? app.m_pDocTemplate->DocumentCount() : 0;
}

// Closes the drawing with its windows; doc is gone afterwards.
void CloseDrawing(CHALVApp& app, CHALVDoc& doc) {
  if (app.m_pDocTemplate && app.m_pDocTemplate->IndexOf(&doc) >= 0) {
    doc.OnCloseDocument();
    app.m_pDocTemplate->CloseDocument(&doc);
    return;
  }
  doc.OnCloseDocument();
}

void Close(CHALVDoc& doc, DocCommandEngine& engine) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  // During playback the player closes the drawing once it has stopped.
  if (doc.m_bAnimationMode && doc.m_animation.playing) {
    doc.m_animation.playing = false;
    doc.m_nCloseAfterStop = kCloseWhenStopped;
    return;
  }
  app->m_wInputLock[0] = 0;
  // A recording goes on across drawings: Close is one of its commands.

  const std::uint16_t origin = CommandOrigin();
  const bool macro = origin == platform::kOriginMacro;
  const bool automation = origin == platform::kOriginAutomation;
  // A macro program does not close the last drawing.
  if (macro && OpenDrawingCount(*app) <= 1) return;

  app->m_nSaveOnClose = 1;
  engine.Start(doc, kCmdClose, kStartEndRunning);

  if (macro || automation) {
    if (automation) doc.m_bBusy = true;
    if (app->m_nSaveOnClose == 1) {
      std::string text;
      doc.GetCommandText(text);
      if (text.empty()) {
        doc.SetCommandPath(doc.GetPathName().empty() ? std::string("?") : doc.GetPathName());
        doc.GetCommandText(text);
      }
      if (text.find('?') == std::string::npos) doc.SaveDrawingCommand(kCmdSaveUnderCommandText, 1);
    } else {
      doc.SetModifiedFlag(false);
    }
  }

  if (doc.SaveModified() != 0) {
    if (macro) {
      CMainFrame* frame = AppMainFrame();
      if (frame && frame->m_macroWait.runnerWindow != platform::kNoWindow && frame->Loop())
        frame->Loop()->PostMessage(frame->m_macroWait.runnerWindow, platform::kWmCommand,
                                   platform::MakeCommandWParam(kCmdMacroRunnerClosed, 0), 0);
    }
    if (automation) {
      doc.m_bCommandFinished = true;
      doc.m_bBusy = false;
    }
    CloseDrawing(*app, doc);
    // The drawing is gone: the block names the command alone.
    recorder::RecordIfRecording(*app, nullptr, kCmdClose, 0);
    return;
  }
  engine.Execute(doc, kCmdClose, kFinishImmediate);
  if (automation) doc.m_bBusy = false;
}

// ---- One-line handlers -----------------------------------------------------------------

void HiddenEdge(CHALVDoc& doc, DocCommandEngine& engine) {
  if (engine.Start(doc, kCmdHiddenEdge, kStartEndRunning) == 0) return;
  for (CHALVView* view : doc.Views()) {
    if (!view || view->GetDocument() != &doc) continue;
    std::unique_ptr<platform::MemoryDC> dc = view->GetWindowDC();
    DrawHiddenEdgeMarksInView(dc.get(), view, 0);
    view->ReleaseWindowDC(std::move(dc));
  }
}

void SlideTemplate(CHALVDoc& doc, DocCommandEngine& engine) {
  if (doc.GetEntityCount() != 0) {
    engine.Start(doc, kCmdSlideTemplate, kStartEndRunning);
    return;
  }
  if (CHALVApp* app = HalvApp()) {
    const std::string text = platform::ResString(kMsgNoSlideTemplate, "");
    if (!text.empty()) app->ShowMessageBox(text, platform::kMbOk);
  }
}

}  // namespace

int PaletteColorSlot(std::uint16_t id) {
  if (id < kCmdFirstPaletteColor || id > kCmdLastPaletteColor) return -1;
  const int button = id - kCmdFirstPaletteColor;
  return button / 8 * 10 + button % 8;
}

int RunPaletteColorCommand(CHALVDoc& doc, std::uint16_t id) {
  const int slot = PaletteColorSlot(id);
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  if (slot < 0 || !app || !frame) return 0;
  app->m_crCurrentColor = static_cast<std::int32_t>(frame->GetColorTableEntry(slot));
  if (app->m_macro.recording && !app->m_macro.recordPaused && app->m_macro.recordFile &&
      doc.m_wRunningCommand == kCmd2DSelectionMode && app->GetRecordOption(1, 0) != 0) {
    const auto rgb = static_cast<std::uint32_t>(app->m_crCurrentColor);
    std::fprintf(app->m_macro.recordFile, "SYS(300)=%d\nSYS(301)=%d\nSYS(302)=%d\n", static_cast<int>(rgb & 0xFF),
                 static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF));
  }
  doc.SyncCurrentColor();
  FocusMainFrame();
  return 1;
}

// 10023: the colour typed with the command (red, green, blue; a part out
// of 0 to 255 keeps its value), else the Edit Color dialog's; the choice is
// written as the command's text for a recorder.
void CustomColor(CHALVDoc& doc, DocCommandEngine& engine) {
  if (engine.Start(doc, kCmdCustomColor, kStartForce) == 0) return;
  CHALVApp* app = HalvApp();
  std::string text;
  if (app && doc.GetCommandText(text)) {
    std::array<double, 3> typed{};
    const int count = ParseDoubleList(text, typed);
    const auto current = static_cast<platform::ColorRef>(app->m_crCurrentColor);
    std::array<int, 3> part{platform::GetRValue(current), platform::GetGValue(current), platform::GetBValue(current)};
    for (int i = 0; i < std::min(count, 3); ++i) {
      const double v = typed[static_cast<std::size_t>(i)];
      if (v >= 0.0 && v <= 255.0) part[static_cast<std::size_t>(i)] = static_cast<int>(v);
    }
    app->m_crCurrentColor = static_cast<std::int32_t>(platform::PaletteRgb(part[0], part[1], part[2]));
    doc.SyncCurrentColor();
  } else if (app) {
    if (const std::optional<platform::ColorRef> chosen =
            RunEditColorDialog(app->m_messageLoop, static_cast<platform::ColorRef>(app->m_crCurrentColor))) {
      app->m_crCurrentColor = static_cast<std::int32_t>(*chosen);
      doc.SyncCurrentColor();
      char name[64] = {};
      if (ParameterNameFromId(kParamColor, name)) {
        char recorded[128];
        std::snprintf(recorded, sizeof recorded, "<%s %d,%d,%d", name, platform::GetRValue(*chosen),
                      platform::GetGValue(*chosen), platform::GetBValue(*chosen));
        doc.SetCommandText(recorded);
      }
    }
  }
  engine.Execute(doc, kCmdCustomColor, kFinishImmediate);
}

bool RunModeCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  if (PaletteColorSlot(id) >= 0) {
    RunPaletteColorCommand(doc, id);
    return true;
  }
  switch (id) {
    case kCmd2DSelectionMode:
    case kCmd3DSelectionMode: SelectionMode(doc, id, engine); return true;
    case kCmdPointSelect:
      if (!LockBeep(engine)) StartAndExecute(doc, kCmdPointSelect, kStartForce, engine);
      return true;
    case kCmdSelectionModeToggle: {
      const CHALVApp* app = HalvApp();
      const bool twoD = app && app->m_n2DSelect != 0;
      SelectionMode(doc, twoD ? kCmd3DSelectionMode : kCmd2DSelectionMode, engine);
      return true;
    }
    case kCmdCustomColor: CustomColor(doc, engine); return true;
    case kCmdOptions: Options(doc, engine); return true;
    case kCmdGridPage: OptionsAtPage(doc, kPageGrid, engine); return true;
    case kCmdLayerPage: OptionsAtPage(doc, kPageLayer, engine); return true;
    case kCmdLightPage: OptionsAtPage(doc, kPageLight, engine); return true;
    case kCmdMaterialPage: OptionsAtPage(doc, kPageMaterial, engine); return true;
    case kCmdNewMaterial: NewMaterial(doc, engine); return true;
    case kCmdApplyMaterialToSelection: ApplyMaterialToSelection(doc); return true;
    case kCmdSurfaceSmoothing: SurfaceSmoothing(doc, engine); return true;
    case kCmdSmoothOn:
    case kCmdSmoothOff: SelectedSmooth(doc, id, engine); return true;
    case kCmdPalette: Palette(doc, engine); return true;
    case kCmdObjectsAsBitmap: doc.m_bObjectsAsBitmap = !doc.m_bObjectsAsBitmap; return true;
    case kCmdComboEnter: ComboEnter(); return true;
    case kCmdComboDelete: ComboDelete(); return true;
    case kCmdComboEscape: FocusMainFrame(); return true;
    case kCmdShade:
    case kCmdShadeSwitchOn:
    case kCmdQuickShade:
    case kCmdHiddenLines:
    case kCmdShadeSection:
    case kCmdQuickShadeSection:
    case kCmdHiddenLinesSection: Section(doc, id, engine); return true;
    case kCmdClose:
    case kCmdFileClose: Close(doc, engine); return true;
    case kCmdBeginningPoint:
      if (CHALVApp* app = HalvApp()) app->m_wInputLock[0] = kCmdBeginningPoint;
      engine.Start(doc, kCmdBeginningPoint, kStartEndRunning);
      return true;
    case kCmdInputLockFeedback:
      engine.Start(doc, kCmdInputLockFeedback, kStartEndRunning);
      if (CHALVApp* app = HalvApp()) app->m_wInputLock[0] = kCmdInputLockFeedback;
      engine.Feedback(doc, doc.m_wRunningCommand);
      return true;
    case kCmdInputLock:
      engine.Start(doc, kCmdInputLock, kStartEndRunning);
      if (CHALVApp* app = HalvApp()) app->m_wInputLock[0] = kCmdInputLock;
      return true;
    case kCmdBox:
    case kCmdRoundedBox:
      engine.Start(doc, doc.m_n2DDrawing != 0 ? kCmdBox2D : id, kStartEndRunning);
      return true;
    case kCmdHiddenEdge: HiddenEdge(doc, engine); return true;
    case kCmdTextureMapping:
      doc.m_wRunningCommand = kCmdTextureMapping;
      StartAndExecute(doc, kCmdTextureMapping, kStartEndRunning, engine, kFinishRender);
      return true;
    case kCmdSlideTemplate: SlideTemplate(doc, engine); return true;
    case kCmdImportOther:
      if (CommandOrigin() != platform::kOriginFile) engine.Start(doc, kCmdImportOther, kStartEndRunning);
      engine.Execute(doc, kCmdImportOther, kFinishImmediate);
      return true;
    default: return false;
  }
}

// ---- The measure of the entity at a point -----------------------------------------------

void CHALVDoc::MeasurePickedEntityLength(PointRecord point) {
  m_dMeasuredLength = 0.0;
  CHALVView* view = ActiveDrawingView();
  if (!view) return;
  std::int32_t entity = -1;
  std::int32_t segment = 0;
  PickRequest request{*view, &point, &entity, &segment, nullptr, kPickEditableOnly, kMeasurePickTolerance, nullptr, -1};
  if (PickEntity(request) == 0 || entity < 0) return;
  EntityRecord record{};
  GetEntityRecord(entity, record);
  double a = 0.0;
  double b = 0.0;
  double start = 0.0;
  double sweep = 0.0;
  switch (record.entityType) {
    case kEntEllipse:
    case kEntEllipseArc: GetEllipseMeasures(record, a, b, start, sweep, m_dMeasuredLength); break;
    case kEntCircleArc: GetArcMeasures(record, a, start, sweep, m_dMeasuredLength); break;
    default: m_dMeasuredLength = GetEntityLength(record); break;
  }
}
