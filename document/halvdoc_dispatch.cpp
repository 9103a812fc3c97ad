// The document's switch over the immediate commands: the frame every
// command runs in (work buffer with the entered points, undo saved before,
// failure report and roll-back after, undo marks) and the table of the
// cases whose executors are built. An id without a built case runs nothing.

#include <algorithm>
#include <array>
#include <utility>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/edit/recorder.h"
#include "commands/edit/cmdexec.h"
#include "commands/solid/solidcommands.h"
#include "document/animcmds.h"
#include "document/animrun.h"
#include "document/digitizerpoints.h"
#include "document/dispatchcall.h"
#include "document/undostore.h"
#include "exchange/exchangecases.h"
#include "frame/mainframe.h"
#include "macro/host/macrocommands.h"
#include "macro/host/recordercommands.h"
#include "render/host/rendercases.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/texmap/texmapcases.h"
#include "ui/dialogs/tools/autotracedialog.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/tiling.h"
#include "view/viewcommands.h"
#include "view/viewfiles.h"
#include "view/zoom.h"

namespace {

// The ids named here are keys into kCases further down. They stand in no numeric order, which is
// harmless here, while the table itself must be sorted by value, so look at the number and not at
// the place in this list when adding a row.
constexpr std::uint16_t kCmdPointSelectMode = 10002;
constexpr std::uint16_t kCmdRefreshActiveView = 10009;
constexpr std::uint16_t kCmdErase = 10111;
constexpr std::uint16_t kCmdSelectPrevious = 10116;
constexpr std::uint16_t kCmdOrigin = 10127;
// This id has no row of its own in kCases. FoldedCommand turns it into kCmdSelect2D or
// kCmdSelect3D before the lookup, and HasDispatchCase accepts it by a separate test.
constexpr std::uint16_t kCmdToggleSelectMode = 10132;  // "2-D Selection Mode" toggle
constexpr std::uint16_t kCmdSelectAll = 10133;
constexpr std::uint16_t kCmdSetSelectionHandles = 10166;
constexpr std::uint16_t kCmdSetDrawingHandles = 10010;
constexpr std::uint16_t kCmdClearDrawingHandles = 10408;
constexpr std::uint16_t kCmdTrimOneLine = 10155;
constexpr std::uint16_t kCmdTrimTwoLines = 10156;
constexpr std::uint16_t kCmdSelectByPick = 10157;
constexpr std::uint16_t kCmdSelectionMove = 10169;
constexpr std::uint16_t kCmdHammer = 10178;
constexpr std::uint16_t kCmdPointMove = 10337;
constexpr std::uint16_t kCmdMovePointsOnSelection = 10388;
constexpr std::uint16_t kCmdSelectionScale = 10192;
constexpr std::uint16_t kCmdSlant = 10607;
constexpr std::uint16_t kCmdSelectionZoom = 10193;
constexpr std::uint16_t kCmdJoinEndpoints = 10195;
constexpr std::uint16_t kCmdStretch = 10196;
constexpr std::uint16_t kCmdAlignDrawing = 10729;
constexpr std::uint16_t kCmdSelectByPickForAutomation = 10417;
constexpr std::uint16_t kCmdSelectByBox = 10158;
constexpr std::uint16_t kCmdSelectByBoxForAutomation = 10418;
constexpr std::uint16_t kCmdTrimBetween = 10461;
constexpr std::uint16_t kCmdSameAs = 10673;
constexpr std::uint16_t kCmdSetGridCentre = 10334;
constexpr std::uint16_t kCmdEraseLast = 10371;
constexpr std::uint16_t kCmdRuler = 10650;
constexpr std::uint16_t kCmdCombineLines = 10302;
constexpr std::uint16_t kCmdMakePlane = 10314;
constexpr std::uint16_t kCmdChamfer = 10324;
constexpr std::uint16_t kCmdFillet = 10325;
constexpr std::uint16_t kCmdFilletCorner = 10326;
constexpr std::uint16_t kCmdFilletEdge = 10327;
constexpr std::uint16_t kCmdSurfaceConnect = 10393;
constexpr std::uint16_t kCmdSelectionWeld = 10411;
constexpr std::uint16_t kCmdResizeSelection = 10382;
constexpr std::uint16_t kCmdOrthoSelection = 10459;
constexpr std::uint16_t kCmdSegmentLine = 10462;
constexpr std::uint16_t kCmdSmoothLine = 10463;
constexpr std::uint16_t kCmdBreakLines = 10477;
constexpr std::uint16_t kCmdLineToCurve = 10478;
constexpr std::uint16_t kCmdCurveToLine = 10479;
constexpr std::uint16_t kCmdAddPointToLine = 10501;
constexpr std::uint16_t kCmdExtendPickedLine = 10502;
constexpr std::uint16_t kCmdCutLineInTwo = 10503;
// Shares its executor with kCmdExtendLine (10522), and the id in call.commandId is what tells the
// two apart.
constexpr std::uint16_t kCmdRemovePointFromLine = 10504;
constexpr std::uint16_t kCmdExtendLine = 10522;
constexpr std::uint16_t kCmdDigitizerMenuCreate = 10531;
constexpr std::uint16_t kCmdDigitizerMenuCommand = 10538;
constexpr std::uint16_t kCmdCut = 57635;
constexpr std::uint16_t kCmdUndo = 57643;
// The ids from 57635 up lie above 32767, so they need the unsigned 16-bit type; held in a signed
// one they would turn negative and miss their rows.
constexpr std::uint16_t kCmdRedo = 57644;
// The settings, group, explode and measuring commands.
constexpr std::uint16_t kCmdVectorConvertCase = 10152;
constexpr std::uint16_t kCmdSelectionExplodeCase = 10153;
constexpr std::uint16_t kCmdGroupExplode = 10188;
constexpr std::uint16_t kCmdSolidDefine = 10189;
constexpr std::uint16_t kCmdGroupDefine = 10190;
constexpr std::uint16_t kCmdSolidExplode = 10191;
constexpr std::uint16_t kCmdLineDistance = 10318;
constexpr std::uint16_t kCmdSameColorAs = 10338;
constexpr std::uint16_t kCmdSameMaterialAs = 10339;
constexpr std::uint16_t kCmdTakeDimArrow = 10450;
constexpr std::uint16_t kCmdTakeDimExtension = 10451;
constexpr std::uint16_t kCmdTakeDimTextFormat = 10452;
constexpr std::uint16_t kCmdTakeDimTextStyle = 10453;
constexpr std::uint16_t kCmdTakeDimTolerance = 10454;
constexpr std::uint16_t kCmdTakeDimAll = 10455;
constexpr std::uint16_t kCmdTakePointMark = 10458;
constexpr std::uint16_t kCmdApplyLineStyle = 10464;
constexpr std::uint16_t kCmdFillWideLine = 10466;
constexpr std::uint16_t kCmdTakeLineStyle = 10465;
constexpr std::uint16_t kCmdTakeCircleRadius = 10475;
constexpr std::uint16_t kCmdTakeTextStyle = 10490;
constexpr std::uint16_t kCmdTakeTextStyleToo = 10491;
constexpr std::uint16_t kCmdAngleAndDistance = 10518;
constexpr std::uint16_t kCmdAngleBetweenLines = 10519;
constexpr std::uint16_t kCmdVrmlAnchor = 10637;
// The selection dragged in animation mode (the step and its second mode).
constexpr std::uint16_t kCmdAnimationStep = 10628;
constexpr std::uint16_t kCmdAnimationStepAlt = 10629;
constexpr std::uint16_t kCmdTextConvert = 10726;
constexpr std::uint16_t kCmdApplyFill = 12500;
constexpr std::uint16_t kCmdApplyThickness = 12501;
constexpr std::uint16_t kCmdApplyLineType = 12502;
constexpr std::uint16_t kCmdApplyColor = 12503;
constexpr std::uint16_t kCmdApplyMaterial = 12504;
constexpr std::uint16_t kCmdApplyArrowSize = 12505;
constexpr std::uint16_t kCmdApplyTextSize = 12506;
constexpr std::uint16_t kCmdApplyLayer = 12507;
constexpr std::uint16_t kCmdSaveCurrentView = 10197;
constexpr std::uint16_t kCmdToggleCrosshair = 10210;
constexpr std::uint16_t kCmdSetWorkingPlane = 10223;
constexpr std::uint16_t kCmdResetWorkingPlane = 10224;
constexpr std::uint16_t kCmdToggleAttributeDisplay = 10409;
constexpr std::uint16_t kCmdTwoDMode = 10430;
constexpr std::uint16_t kCmdToggleTextOutline = 10489;
constexpr std::uint16_t kCmdCustomAngle = 10618;
constexpr std::uint16_t kCmdSameAngleAsLine = 10619;
constexpr std::uint16_t kCmdSameAngleAsTwoPoints = 10620;
constexpr std::uint16_t kCmdAngleAwayFromLine = 10621;
constexpr std::uint16_t kCmdAngleAwayFromTwoPoints = 10622;
constexpr std::uint16_t kCmdCustomDistance = 10624;
constexpr std::uint16_t kCmdCopyImage = 10131;
constexpr std::uint16_t kCmdUnits = 10137;
constexpr std::uint16_t kCmdOptions = 10300;
constexpr std::uint16_t kCmdHiddenEdge = 10656;
// Code of the failure report.
constexpr int kCommandFailedCode = 52;

// A view command with no active view of the document has nothing to act
// on: it fails without a message.
CHALVView* NeedView(DispatchCall& call) {
  // The flag is read by DispatchCommand after the case has returned 0, and there it suppresses the
  // failure message but not the roll-back. A caller that gets null must therefore return 0 itself;
  // the flag alone does not make the command fail.
  if (!call.view) call.doc.m_engine.quietFailure = true;
  return call.view;
}

// ---- View commands through a CHALVZoom guard ---------------------------------------

int Zoom(DispatchCall& call) {
  // Serves four rows: zoom in, zoom out, zoom by factor and rescale drawing. The guard's Zoom is
  // given the id to choose by, together with the points and their number. Once there is a view the
  // command counts as done, whatever Zoom did.
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  CHALVZoom zoom(&call.doc);
  zoom.Zoom(*view, call.commandId, call.points(), call.count);
  return 1;
}

// Needs two entered points. The count is not consulted here, so whoever issues the command has to
// supply both; the same holds for ZoomWindow below.
int Pan(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  CHALVZoom zoom(&call.doc);
  zoom.Pan(*view, call.points()[0], call.points()[1]);
  return 1;
}

int ZoomWindow(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  CHALVZoom zoom(&call.doc);
  zoom.ZoomWindow(*view, call.points()[0], call.points()[1]);
  return 1;
}

int FitToWindow(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  CHALVZoom zoom(&call.doc);
  zoom.FitToWindow(*view, 1);
  return 1;
}

// One executor for the four scroll directions: the direction travels in the command id, so a
// further scroll id needs a row in the table and support in ScrollViewStep.
int ScrollStep(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  CHALVZoom zoom(&call.doc);
  zoom.ScrollViewStep(*view, call.commandId);
  return 1;
}

// The guard's own result becomes the command's. A 0 makes DispatchCommand report the failure and
// roll back a saved undo state, unlike the zoom cases around it, which return 1 once they have
// run.
int SetViewerPoints(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  return zoom.SetViewerPoints(call.points(), call.count);
}

// The steps without arguments: each acts on the guard's step view.
template <void (CHALVZoom::*Step)()>
int ZoomStep(DispatchCall& call) {
  // The member function is a template argument, so each instantiation is a plain function of the
  // signature DispatchCase::run expects, and a new step without arguments needs nothing but a
  // table row. There is no NeedView here: the step runs without an active view too and counts as
  // done.
  CHALVZoom zoom(&call.doc);
  (zoom.*Step)();
  return 1;
}

// Works on the document through the guard and does not ask for an active view, so unlike
// FitToWindow it does not fail when there is none.
int FitToAllWindows(DispatchCall& call) {
  CHALVZoom zoom(&call.doc);
  zoom.FitToAllWindows(1);
  return 1;
}

// ---- Commands on the active view -------------------------------------------------------

int RefreshActiveView(DispatchCall& call) {
  // The combo and the view transform are brought up to date before the redraw, so that the redraw
  // comes after both. Regenerate below is the shorter form, which redraws with what the view
  // already holds.
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  view->SyncProjectionCombo();
  view->BuildViewTransform();
  view->RedrawView();
  return 1;
}

int Regenerate(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  view->RedrawView();
  return 1;
}

int ZoomPrevious(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  view->ZoomPrevious();
  return 1;
}

int ZoomRedo(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  view->ZoomRedo();
  return 1;
}

// Goes through the window's invalidation and an immediate update, where Regenerate calls
// RedrawView.
int Refresh(DispatchCall& call) {
  CHALVView* view = NeedView(call);
  if (!view) return 0;
  view->Invalidate(true);
  view->UpdateWindowNow();
  return 1;
}

// Acts on all views of the document and not just the active one. With no views the loop does
// nothing and the command still succeeds, so no failure is reported.
int OriginalSize(DispatchCall& call) {
  for (CHALVView* view : call.doc.Views()) view->OriginalSize();
  return 1;
}

// ---- Selection modes ------------------------------------------------------------------------

int SelectMode(DispatchCall& call) {
  // The mode must change between the two handle calls: the first runs while the app still holds
  // the old mode, the second when it holds the new one. Moving the assignments outside this pair
  // would have both calls see the same mode. The two app fields are set together and must stay
  // equal after this command.
  call.doc.DrawSelectionHandles(2);
  const std::int32_t twoD = call.commandId == kCmdSelect2D ? 1 : 0;
  call.app.m_n2DSelect = twoD;
  call.app.m_n2DSelectCopy1 = twoD;
  call.doc.DrawSelectionHandles(1);
  return 1;
}

// A toggle in its own right: any non-zero value becomes 0, and 0 becomes 1. The same pair of
// handle calls encloses the change as in SelectMode. IsSelectMode does not cover this id, so the
// command passes through the undo and recording steps of DispatchCommand like an ordinary one.
int PointSelectMode(DispatchCall& call) {
  call.doc.DrawSelectionHandles(2);
  call.app.m_nPointSelect = call.app.m_nPointSelect ? 0 : 1;
  call.doc.DrawSelectionHandles(1);
  return 1;
}

// Set View and Walk-Through end here: no tool dialog waits for a pick.
int EndViewerCommand(DispatchCall& call) {
  call.app.m_wDialogPickCommand = 0;
  return 1;
}

// ---- Undo and redo --------------------------------------------------------------------------

int Undo(DispatchCall& call) {
  // Returns 1 whatever Undo did, so DispatchCommand does not take its failure branch and call
  // Undo(0) on top of this one. The success branch in turn leaves m_nUndoSteps alone for this id.
  CHALVCmdExec(&call.doc).Undo(1);
  return 1;
}

int Redo(DispatchCall& call) {
  CHALVCmdExec(&call.doc).Redo();
  return 1;
}

// ---- Copy Image, Units and Hidden Edge ----------------------------------------------------

int CopyImage(DispatchCall& call) {
  CHALVCmdExec(&call.doc).CopyImageToClipboard(call.points(), call.count);
  return 1;
}

// Passes the executor's result on, so a 0 is reported and rolled back, whereas CopyImage above
// returns 1 regardless.
int Units(DispatchCall& call) { return CHALVCmdExec(&call.doc).SetDrawingUnits(call.points(), call.count); }
int Options(DispatchCall& call) {
  CHALVCmdExec(&call.doc).ShowOptionsSheet();
  return 1;
}

// Keyboard..., Customize Menu... and Customize Toolbars...: the sheet at
// their page, when the sheet has it.
template <OptionsPage page>
int OptionsAtPage(DispatchCall& call) {
  // A position of 0 or less means the sheet does not have the page; the command then shows nothing
  // but returns 1, so no failure message appears. Otherwise the position has to be stored in the
  // frame before the sheet is opened. With m_nPagePos[page] at 3, m_nLastOptionsPage becomes 3 and
  // Options runs; with 0 neither happens.
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  const std::int32_t position = app ? app->m_nPagePos[page] : 0;
  if (!frame || position <= 0) return 1;
  frame->m_nLastOptionsPage = position;
  return Options(call);
}

int HiddenEdge(DispatchCall& call) { return CHALVCmdExec(&call.doc).MarkHiddenEdge(call.points(), call.count); }

// ---- The table ---------------------------------------------------------------------------------

// The points of a digitizer menu laid out in the drawing go to the menus.
int DigitizerPoints(DispatchCall& call) {
  // The view is handed on as it is and can be null, since this case does not go through NeedView.
  HandDigitizerPoints(call.doc, call.view, call.commandId, call.points(), call.count);
  return 1;
}

// Save Image File: the view, or the part the points span, as an image file.
int SaveImage(DispatchCall& call) { return call.doc.SaveImageFile(call.points(), call.count); }

// Auto Trace Bitmap: the first selected entity is the source (none, -1).
int AutoTrace(DispatchCall& call) {
  // The index stays in the document after this command: PickTraceColour reads it and
  // PickTraceBitmap can replace it. Starting from -1 keeps an earlier source from being reused
  // when nothing is selected.
  std::int32_t first = -1;
  call.doc.FindFirstSelected(first);
  call.doc.m_trace.source = first;
  return call.doc.AutoTraceBitmap();
}

// Scan Image and Select Scanner Source: their result is the command's.
int ScanImage(DispatchCall& call) { return call.doc.ScanImage() ? 1 : 0; }
int SelectScanSource(DispatchCall& call) { return call.doc.SelectScanSource() ? 1 : 0; }

// Pick the trace colour (10707): the colour under the point into the Auto
// Trace dialog, the point as fractions of the source bitmap entity (x from
// its left, y from its top down, as the picture's rows run), and the
// colours picked there.
int PickTraceColour(DispatchCall& call) {
  // The dialog can be absent, so each use of it below is tested separately. Picking mode ends
  // first, before the point and the source are checked, so that an unusable pick does not leave
  // the dialog waiting.
  CAutoTraceDialog* dialog = ShownAutoTraceDialog();
  if (dialog) dialog->m_bPicking = false;
  CHALVDoc& doc = call.doc;
  const std::int32_t source = doc.m_trace.source;
  // The source was stored by an earlier command, and DeleteMarkedEntities moves records down to
  // close gaps, so an old index can lie past the end or name a different entity. Range and type
  // are checked again before the entity is read; the range test must come first, as GetEntityType
  // takes the index.
  if (call.count == 1 && source >= 0 && source < doc.GetEntityCount() && doc.GetEntityType(source) == kEntBitmap) {
    const PointRecord& at = call.points()[0];
    if (dialog && call.view) {
      platform::IntPoint client{};
      call.view->WorldToClient(at, client);
      platform::Bitmap shown;
      // The grab has to succeed before the image size means anything, hence the order of the
      // tests. The limits are exclusive: in an image 800 wide, x may run from 0 to 799. If a test
      // fails, m_crPicked keeps the colour it had, and that older colour is what goes into
      // m_traceRegionColour below.
      if (call.view->GrabClientImage(shown) && client.x >= 0 && client.y >= 0 && client.x < shown.Image().Width() &&
          client.y < shown.Image().Height()) {
        const std::uint32_t p = shown.Image().Pixel(client.x, client.y);
        dialog->m_crPicked = platform::Rgb32ToColorRef(p);
      }
    }
    // The first four points of the bitmap entity are taken as its corners. Their minimum and
    // maximum give an upright box whatever order the corners come in, so a mirrored bitmap yields
    // the same box.
    PointRecord corners[4];
    doc.GetEntityPointRange(source, 0, 4, corners);
    double xMin = corners[0].x, xMax = xMin, yMin = corners[0].y, yMax = yMin;
    for (const PointRecord& c : corners) {
      xMin = std::min(xMin, c.x), xMax = std::max(xMax, c.x);
      yMin = std::min(yMin, c.y), yMax = std::max(yMax, c.y);
    }
    // The tests keep a box without width or height from dividing by zero; that fraction is then 0.
    // For a box from x 10 to 30 and y 0 to 8, the point (15, 6) gives fx = 5/20 = 0.25 and fy = (8
    // - 6)/8 = 0.25, a quarter of the way down from the top. A point outside the box gives a value
    // below 0 or above 1.
    const double fx = xMax > xMin ? (at.x - xMin) / (xMax - xMin) : 0.0;
    const double fy = yMax > yMin ? (yMax - at.y) / (yMax - yMin) : 0.0;
    if (dialog) {
      // The dialog's colour and fractions are stored before PickTraceColours runs, and the swatch
      // is redrawn after it. Without a dialog the region colour keeps its value, but the colours
      // are still picked at the computed fractions.
      doc.m_traceRegionColour = dialog->m_crPicked;
      dialog->m_fPickX = fx;
      dialog->m_fPickY = fy;
    }
    doc.PickTraceColours(fx, fy);
    if (dialog) dialog->RedrawDlgItem(CAutoTraceDialog::kSwatch);
  }
  // Reached on both paths, also when the point or the source was unusable, so the pending pick is
  // over in either case. The return value of 1 means an unusable pick raises no failure message.
  call.app.m_wDialogPickCommand = 0;
  return 1;
}

// Pick the trace bitmap (10708): the bitmap entity at the point becomes the
// source; without one the user is told to pick one.
int PickTraceBitmap(DispatchCall& call) {
  CHALVDoc& doc = call.doc;
  if (call.count == 1 && call.view) {
    // A copy, because the request takes a pointer to the point; that way the pointer does not lead
    // into the shared work buffer.
    PointRecord at = call.points()[0];
    std::int32_t entity = -1, segment = 0;
    const PickRequest request{*call.view, &at, &entity, &segment, nullptr, kPickTypeLetters, 0.0, "Z", -1};
    // The source changes just when the pick reports a hit and also delivers an index. A miss
    // leaves the earlier source standing, so the message below appears only if there was none
    // before either: with source 7 a miss keeps 7 and stays silent, with -1 it shows the message.
    if (PickEntity(request) != 0 && entity >= 0) doc.m_trace.source = entity;
    // The dialog is told after a miss as well, and before any message box opens, so it has already
    // been called when the user reads the message.
    if (CAutoTraceDialog* dialog = ShownAutoTraceDialog()) dialog->SelectBitmapEntity();
    if (doc.m_trace.source < 0) {
      constexpr unsigned kMsgSelectBitmap = 64376;
      // Must be a named local: it has to live until the message box has been closed, and it ends
      // with this block.
      const ModalScope modal(call.app.m_pMainWnd);
      call.app.ShowMessageBox(platform::ResString(
          kMsgSelectBitmap,
          "A bitmap must be selected for Auto Trace.\nPlease press <Select Bitmap> button and select a bitmap."));
    }
  }
  call.app.m_wDialogPickCommand = 0;
  return 1;
}

// One row: an id and the function that runs it. The function returns 0 for failure, which
// DispatchCommand answers with a message and a roll-back, and anything else for success. A plain
// function pointer lets the whole table be a compile-time constant.
struct DispatchCase {
  std::uint16_t commandId;
  int (*run)(DispatchCall&);
};

// FindCase searches this by bisection, so a new row belongs where its number falls, whatever its
// name; the literal ids are mixed in with the named ones for that reason. Several ids may share an
// executor, which can then tell them apart by call.commandId. The array size follows from the
// rows.
constexpr auto kCases = std::to_array<DispatchCase>({
    {kCmdFirstFrame, dispatchcases::StepAnimation},
    {kCmdPreviousFrame, dispatchcases::StepAnimation},
    {kCmdPlayAnimation, dispatchcases::PlayAnimation},
    {kCmdNextFrame, dispatchcases::StepAnimation},
    {kCmdLastFrame, dispatchcases::StepAnimation},
    {kCmdSelect2D, SelectMode},
    {kCmdSelect3D, SelectMode},
    {kCmdPointSelectMode, PointSelectMode},
    {kCmdRefreshActiveView, RefreshActiveView},
    {kCmdSetDrawingHandles, dispatchcases::SetDrawingHandles},
    {10014, dispatchcases::RenderWholeView},  // Shade
    {10015, dispatchcases::RenderWholeView},  // Quick Shade
    {10021, dispatchcases::RenderWholeView},  // hidden lines
    {kCmdBringViewsToFront, dispatchcases::BringViewsToFront},
    {kCmdZoomIn, Zoom},
    {kCmdZoomOut, Zoom},
    {kCmdRegenerate, Regenerate},
    {kCmdPan, Pan},
    {kCmdMoveViewpointLeft, ZoomStep<&CHALVZoom::MoveViewpointLeft>},
    {kCmdMoveViewpointRight, ZoomStep<&CHALVZoom::MoveViewpointRight>},
    {kCmdMoveViewpointUp, ZoomStep<&CHALVZoom::MoveViewpointUp>},
    {kCmdMoveViewpointDown, ZoomStep<&CHALVZoom::MoveViewpointDown>},
    {kCmdIncreaseViewDistance, ZoomStep<&CHALVZoom::IncreaseViewDistance>},
    {kCmdDecreaseViewDistance, ZoomStep<&CHALVZoom::DecreaseViewDistance>},
    {kCmdRotateViewerLeft, ZoomStep<&CHALVZoom::RotateViewerLeft>},
    {kCmdRotateViewerRight, ZoomStep<&CHALVZoom::RotateViewerRight>},
    {kCmdFitWindow, FitToWindow},
    {10066, dispatchcases::ImportForeign},  // HPGL
    {kCmdZoomWindow, ZoomWindow},
    {kCmdZoomPrevious, ZoomPrevious},
    {kCmdRotateViewerUp, ZoomStep<&CHALVZoom::RotateViewerUp>},
    {kCmdRotateViewerDown, ZoomStep<&CHALVZoom::RotateViewerDown>},
    {kCmdRotateViewerClockwise, ZoomStep<&CHALVZoom::RotateViewerClockwise>},
    {kCmdRotateViewerCounterClockwise, ZoomStep<&CHALVZoom::RotateViewerCounterClockwise>},
    {kCmdSetViewerPoints, SetViewerPoints},
    {kCmdIncreaseTargetDistance, ZoomStep<&CHALVZoom::IncreaseTargetDistance>},
    {kCmdDecreaseTargetDistance, ZoomStep<&CHALVZoom::DecreaseTargetDistance>},
    {kCmdMoveForward, ZoomStep<&CHALVZoom::MoveForward>},
    {kCmdMoveBackward, ZoomStep<&CHALVZoom::MoveBackward>},
    {solidcmd::kSolidAdd, dispatchcases::SolidBoolean},
    {solidcmd::kSolidSubtract, dispatchcases::SolidSubtract},
    {kCmdRefreshView, Refresh},
    {solidcmd::kSolidIntersect, dispatchcases::SolidBoolean},
    {solidcmd::kInterference, dispatchcases::SolidBoolean},
    {kCmdErase, dispatchcases::EraseSelection},
    {kCmdSelectPrevious, dispatchcases::SelectPrevious},
    {kCmdMacroExecute, dispatchcases::RunMacro},
    {10124, dispatchcases::RunCommandFile},
    {10125, dispatchcases::StopMacro},
    {10126, dispatchcases::ExportForeign},  // WMF
    {kCmdOrigin, dispatchcases::Origin},
    {kCmdCopyImage, CopyImage},
    {kCmdSelectAll, dispatchcases::SelectAll},
    {kCmdUnits, Units},
    {kCmdVectorConvertCase, dispatchcases::ExplodeSelection},
    {kCmdSelectionExplodeCase, dispatchcases::ExplodeSelection},
    {kCmdTrimOneLine, dispatchcases::Trim},
    {kCmdTrimTwoLines, dispatchcases::Trim},
    {kCmdSelectByPick, dispatchcases::SelectByPick},
    {kCmdSelectByBox, dispatchcases::SelectByBox},
    {kCmdSetSelectionHandles, dispatchcases::SetSelectionHandles},

    {kCmdSelectionMove, dispatchcases::MoveSelection},
    {kCmdSelectionMoveByHandles, dispatchcases::MoveSelection},
    {kCmdSelectionRotate, dispatchcases::RotateSelection},
    {kCmdRotateAboutX, dispatchcases::RotateSelection},
    {kCmdRotateAboutY, dispatchcases::RotateSelection},
    {kCmdRotateAboutZ, dispatchcases::RotateSelection},
    {kCmdRotateAbout2Points, dispatchcases::RotateSelection},
    {kCmdRotateAboutLine, dispatchcases::RotateSelection},
    {kCmdRotateOnPlane, dispatchcases::RotateSelection},
    {kCmdHammer, dispatchcases::Hammer},
    {solidcmd::kArea, dispatchcases::MeasureArea},
    {kCmdGroupExplode, dispatchcases::ExplodeGroup},
    {kCmdSolidDefine, dispatchcases::DefineSolid},
    {kCmdGroupDefine, dispatchcases::DefineGroup},
    {kCmdSolidExplode, dispatchcases::ExplodeSolid},
    {kCmdSelectionScale, dispatchcases::ScaleSelection},
    {kCmdSelectionZoom, dispatchcases::ScaleSelection},
    {kCmdSelectionMirror, dispatchcases::MirrorSelection},
    {kCmdJoinEndpoints, dispatchcases::JoinEndpoints},
    {kCmdStretch, dispatchcases::Stretch},
    {kCmdSaveCurrentView, dispatchcases::SaveCurrentView},
    {10208, SaveImage},  // Save Image File
    {kCmdToggleCrosshair, dispatchcases::ToggleCrosshair},
    {kCmdRegenerateAllDocuments, ZoomStep<&CHALVZoom::RegenerateAllDocuments>},
    {10218, dispatchcases::ExportForeign},  // WPG
    {kCmdSetWorkingPlane, dispatchcases::SetWorkingPlane},
    {kCmdResetWorkingPlane, dispatchcases::ResetWorkingPlane},
    {kCmdZoomByFactor, Zoom},
    {10295, dispatchcases::RenderSection},  // hidden lines
    {10296, dispatchcases::RenderSection},  // Quick Shade
    {10297, dispatchcases::RenderSection},  // Shade
    {10298, dispatchcases::HideDialog},
    {10299, dispatchcases::ShadingDialog},
    {kCmdOptions, Options},
    {kCmdSetView, EndViewerCommand},
    {kCmdCombineLines, dispatchcases::CombineLines},
    {solidcmd::kSlice, dispatchcases::Slice},
    {solidcmd::kSliceSelected, dispatchcases::Slice},
    {solidcmd::kSurfaceArea, dispatchcases::SurfaceAreaAndVolume},
    {solidcmd::kVolume, dispatchcases::SurfaceAreaAndVolume},
    {solidcmd::kSurfaceIntersection, dispatchcases::SurfaceIntersection},
    {solidcmd::kCutPlane, dispatchcases::CutPlane},
    {solidcmd::kPlaneSubtract, dispatchcases::CutPlane},
    {solidcmd::kSectionCutoff, dispatchcases::SectionCut},
    {solidcmd::kSectionDelete, dispatchcases::SectionCut},
    {kCmdMakePlane, dispatchcases::MakePlane},
    {kCmdLineDistance, dispatchcases::ShowLineDistance},
    {10320, dispatchcases::MaterialList},
    {kCmdChamfer, dispatchcases::Chamfer},
    {kCmdFillet, dispatchcases::Fillet},
    {kCmdFilletCorner, dispatchcases::FilletCorner},
    {kCmdFilletEdge, dispatchcases::FilletEdge},
    {kCmdRescaleDrawing, Zoom},
    {10331, dispatchcases::ExportDrawing},  // DXF
    {10332, dispatchcases::ImportDrawing},  // DXF
    {kCmdDisplayGrid, dispatchcases::DisplayGrid},
    {kCmdSetGridCentre, dispatchcases::GridCentre},
    {kCmdViewOpen, dispatchcases::ViewOpen},
    {kCmdViewSave, dispatchcases::ViewSave},
    {kCmdPointMove, dispatchcases::MovePoint},
    {kCmdSameColorAs, dispatchcases::TakeAttributes},
    {kCmdSameMaterialAs, dispatchcases::TakeAttributes},
    {10340, dispatchcases::ImportForeign},  // WMF
    {kCmdZoomRedo, ZoomRedo},
    {kCmdRegenerateAll, ZoomStep<&CHALVZoom::RegenerateAll>},
    {kCmdTileViews, dispatchcases::TileViews},
    {10354, dispatchcases::ImportForeign},  // XYZ
    {10355, dispatchcases::ExportForeign},  // IGES
    {10359, dispatchcases::ImportForeign},  // IGES
    {10362, dispatchcases::StartMacroRecord},
    {10363, dispatchcases::StopRecording},
    {kCmdMacroPoints, dispatchcases::GiveProgramPoints},
    {kCmdEraseLast, dispatchcases::EraseLast},
    {10373, dispatchcases::SetReferencePoint},
    {kCmdResizeSelection, dispatchcases::ResizeSelection},
    {kCmdFitToAllWindows, FitToAllWindows},
    {kCmdMovePointsOnSelection, dispatchcases::MovePointsOnSelection},
    {kCmdSurfaceConnect, dispatchcases::SurfaceConnect},
    {10405, dispatchcases::LoadCustomToolbox},
    {10406, dispatchcases::ShowNamedToolbox},
    {10407, dispatchcases::ExportForeign},  // VRML 1.0
    {kCmdClearDrawingHandles, dispatchcases::ClearDrawingHandles},
    {kCmdToggleAttributeDisplay, dispatchcases::ToggleAttributeDisplay},
    {kCmdSelectionWeld, dispatchcases::WeldSelection},
    {kCmdSelectByPickForAutomation, dispatchcases::SelectByPickForAutomation},
    {kCmdSelectByBoxForAutomation, dispatchcases::SelectByBoxForAutomation},
    {10421, dispatchcases::ExportForeign},  // RIB
    {10429, dispatchcases::RunExecutable},
    {kCmdTwoDMode, dispatchcases::SwitchDrawingMode},
    {kCmdTrimDoubleLines, dispatchcases::TrimDoubleLines},
    {kCmdTakeDimArrow, dispatchcases::TakeAttributes},
    {kCmdTakeDimExtension, dispatchcases::TakeAttributes},
    {kCmdTakeDimTextFormat, dispatchcases::TakeAttributes},
    {kCmdTakeDimTextStyle, dispatchcases::TakeAttributes},
    {kCmdTakeDimTolerance, dispatchcases::TakeAttributes},
    {kCmdTakeDimAll, dispatchcases::TakeAttributes},
    {kCmdTakePointMark, dispatchcases::TakeAttributes},
    {kCmdOrthoSelection, dispatchcases::OrthoSelection},
    {kCmdTrimBetween, dispatchcases::Trim},
    {kCmdSegmentLine, dispatchcases::SegmentLine},
    {kCmdSmoothLine, dispatchcases::SmoothLine},
    {kCmdApplyLineStyle, dispatchcases::ApplyLineStyle},
    {kCmdTakeLineStyle, dispatchcases::TakeAttributes},
    {kCmdFillWideLine, dispatchcases::ToggleFilledWideLine},
    {kCmdTakeCircleRadius, dispatchcases::TakeAttributes},
    {kCmdBreakLines, dispatchcases::BreakLines},
    {kCmdLineToCurve, dispatchcases::ConvertLineCurve},
    {kCmdCurveToLine, dispatchcases::ConvertLineCurve},
    {kCmdToggleTextOutline, dispatchcases::ToggleTextOutline},
    {kCmdTakeTextStyle, dispatchcases::TakeAttributes},
    {kCmdTakeTextStyleToo, dispatchcases::TakeAttributes},
    {kCmdAddPointToLine, dispatchcases::AddPointToLine},
    {kCmdExtendPickedLine, dispatchcases::ExtendLine},
    {kCmdCutLineInTwo, dispatchcases::CutLine},
    {kCmdRemovePointFromLine, dispatchcases::RemovePointFromLine},
    {kCmdAngleAndDistance, dispatchcases::ShowAngleAndDistance},
    {kCmdAngleBetweenLines, dispatchcases::ShowAngleBetweenLines},
    {kCmdStoredWindowLayout, dispatchcases::StoredWindowLayout},
    {kCmdExtendLine, dispatchcases::ExtendLine},
    {solidcmd::kAutomationCenter, dispatchcases::SurfaceAreaAndVolume},
    {kCmdDigitizerMenuCreate, DigitizerPoints},
    {kCmdDigitizerMenuCommand, DigitizerPoints},
    {10543, dispatchcases::ExportDrawing},  // DWG
    {10544, dispatchcases::ImportDrawing},  // DWG
    {10546, OptionsAtPage<kPageKeyboard>},
    {10547, OptionsAtPage<kPageMenu>},
    {10548, OptionsAtPage<kPageToolbox>},
    {kCmdSlant, dispatchcases::SlantSelection},
    {kCmdCustomAngle, dispatchcases::CustomAngle},
    {kCmdSameAngleAsLine, dispatchcases::SameAngleAsLine},
    {kCmdSameAngleAsTwoPoints, dispatchcases::SameAngleAsTwoPoints},
    {kCmdAngleAwayFromLine, dispatchcases::AngleAwayFromLine},
    {kCmdAngleAwayFromTwoPoints, dispatchcases::AngleAwayFromTwoPoints},
    {kCmdCustomDistance, dispatchcases::CustomDistance},
    {kCmdAnimationStep, dispatchcases::RecordAnimationStep},
    {kCmdAnimationStepAlt, dispatchcases::RecordAnimationStep},
    {kCmdVrmlAnchor, dispatchcases::DefineVrmlAnchor},
    {10638, ScanImage},         // Scan Image
    {10639, SelectScanSource},  // Select Scanner Source
    {kCmdSaveAnimationTemplate, dispatchcases::SaveAnimationTemplate},
    {kCmdApplyAnimationTemplate, dispatchcases::ApplyAnimationTemplate},
    {10642, dispatchcases::ExportForeign},  // VRML 2.0 with the animation
    {10643, dispatchcases::ExportForeign},  // AVI
    {kCmdOriginalSize, OriginalSize},
    {10646, dispatchcases::DeleteNamedToolbox},
    {kCmdRuler, dispatchcases::Ruler},
    {10651, AutoTrace},  // Auto Trace Bitmap
    {kCmdHiddenEdge, HiddenEdge},
    {kCmdWalkThrough, EndViewerCommand},
    {kCmdRunWalkThroughAnimation, dispatchcases::RunWalkThrough},
    {10660, dispatchcases::TextureMapping},
    {10663, dispatchcases::TexturePickPoints},
    {10664, dispatchcases::TexturePickPoints},
    {kCmdSameAs, dispatchcases::SameAs},
    {10688, dispatchcases::ShowObjectEdit},  // Drawing object edit
    {10689, dispatchcases::ShowObjectEdit},  // opens the same dialog
    {10705, dispatchcases::ExportFile},
    {10706, dispatchcases::ImportFile},
    {10707, PickTraceColour},
    {10708, PickTraceBitmap},
    {kCmdSetAsTile, dispatchcases::SetAsTile},
    {kCmdRestoreTile, dispatchcases::RestoreTile},
    {kCmdScrollStepDown, ScrollStep},
    {kCmdScrollStepUp, ScrollStep},
    {kCmdScrollStepRight, ScrollStep},
    {kCmdScrollStepLeft, ScrollStep},
    {kCmdTextConvert, dispatchcases::ConvertText},
    {kCmdAlignDrawing, dispatchcases::AlignDrawing},
    {kCmdApplyFill, dispatchcases::ApplySetting},
    {kCmdApplyThickness, dispatchcases::ApplySetting},
    {kCmdApplyLineType, dispatchcases::ApplySetting},
    {kCmdApplyColor, dispatchcases::ApplySetting},
    {kCmdApplyMaterial, dispatchcases::ApplySetting},
    {kCmdApplyArrowSize, dispatchcases::ApplySetting},
    {kCmdApplyTextSize, dispatchcases::ApplySetting},
    {kCmdApplyLayer, dispatchcases::ApplySetting},
    {12510, dispatchcases::RenderWholeView},  // Shade with the smoothing links on
    {kCmdCopy, dispatchcases::CopySelection},
    {kCmdCut, dispatchcases::CutSelection},
    {kCmdUndo, Undo},
    {kCmdRedo, Redo},
});

// Compares each row with the one before it, from the second on. The test is >= so that equal ids
// are refused as well as falling ones: two rows for 10501 would stop the build, where a search at
// run time would just find the first of them.
constexpr bool SortedById() {
  for (std::size_t i = 1; i < kCases.size(); ++i)
    if (kCases[i - 1].commandId >= kCases[i].commandId) return false;
  return true;
}
static_assert(SortedById(), "the case table is kept in id order, one row per id");

// The bisection yields the first row whose id is not below the one sought, which need not be a
// match, so the id is compared afterwards. For 10016 it stops at the row of 10021 and the result
// is null. An id above the last row gives the end, which must be ruled out before the row is read.
const DispatchCase* FindCase(std::uint16_t commandId) {
  const auto* at = std::lower_bound(kCases.begin(), kCases.end(), commandId,
                                    [](const DispatchCase& c, std::uint16_t id) { return c.commandId < id; });
  return at != kCases.end() && at->commandId == commandId ? at : nullptr;
}

// The identifier the switch runs: the toggle of the select mode becomes
// the mode it switches to (the user ranges fold onto commands without a
// built case).
std::uint16_t FoldedCommand(std::uint16_t commandId, const CHALVApp& app) {
  // The toggle is resolved from the mode in force at this moment: with m_n2DSelect non-zero it
  // becomes the 3D mode, otherwise the 2D one. The other ids go through FoldUserCommand, just as
  // in HasDispatchCase; the two must fold alike, or an id accepted there could lack a row here.
  if (commandId == kCmdToggleSelectMode) return app.m_n2DSelect ? kCmdSelect3D : kCmdSelect2D;
  return FoldUserCommand(commandId);
}

// Tests for the two final modes and not for the toggle. DispatchCommand asks it about the given id
// before folding, when 10132 answers false, and about the folded id afterwards, when the same
// command answers true.
bool IsSelectMode(std::uint16_t commandId) { return commandId == kCmdSelect2D || commandId == kCmdSelect3D; }

}  // namespace

// DispatchCommand relies on this answer to call the found case without a null test. Anything
// accepted here must therefore have a row after folding, so a change to the folding has to be made
// in FoldedCommand as well.
bool CHALVDoc::HasDispatchCase(std::uint16_t commandId) {
  // The toggle folds onto the two select modes, both built.
  if (commandId == kCmdToggleSelectMode) return true;
  return FindCase(FoldUserCommand(commandId)) != nullptr;
}

// Runs one command from start to end: copy the points, save undo, fold the id, run the case,
// record it, then settle the undo step by the result. It returns what the case returned, and 0
// also when the id has no case, there is no app or the work buffer could not be had. The steps
// share the call object, whose commandId and undoSaved can change on the way, so later tests read
// them from there and not from the arguments.
int CHALVDoc::DispatchCommand(int commandId, int argument) {
  // Keeps the low 16 bits, so an id that was sign-extended on its way here still fits: -7893
  // becomes 57643, the undo command. The recorder further down gets the untouched int.
  const auto given = static_cast<std::uint16_t>(commandId);
  // A command whose executor is not built does nothing at all: no undo
  // state, no recording, no message.
  if (!HasDispatchCase(given)) return 0;
  CHALVApp* app = HalvApp();
  if (!app) return 0;

  // The view may be null; the cursor is then a default point, and the cases that need a view fail
  // through NeedView. The cursor is copied now, so later changes in the view do not alter what the
  // call carries.
  CHALVView* view = ActiveViewOf(*this);
  const PointRecord cursor = view ? view->cursorPoint : PointRecord{};
  // Cleared before anything runs, so an id left by an earlier command does not carry over into
  // this one.
  app->m_nExtraMessageId = 0;

  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) {
    // Nothing ran, but the user asked for a command: tell them it failed.
    app->ReportCommandFailed(kCommandFailedCode);
    // The flag is cleared on this early way out too, so that it cannot silence a later command.
    m_engine.quietFailure = false;
    return 0;
  }
  DispatchCall call{*this, *app, view, cursor, buffer, 0, given, argument, 0};
  // Has to come before the undo saving, which is given the points and their count.
  call.CopyPointsAgain();
  // The undo state is saved under the id as given, before folding. The two select modes skip it
  // and keep undoSaved at its initial value, so a change of mode opens no step.
  if (!IsSelectMode(given)) call.undoSaved = SaveUndoForCommand(given, call.points(), call.count);
  // Remembered apart because a case can clear call.undoSaved while it runs. Comparing the two
  // afterwards shows that a step was opened here and then not used.
  const int openedHere = call.undoSaved;
  // Saving may have used the buffer.
  call.CopyPointsAgain();

  call.commandId = FoldedCommand(given, *app);
  // Just the toggle is written back, so that the document names the mode actually being run; for
  // other commands m_wRunningCommand is left as it was.
  if (given == kCmdToggleSelectMode) m_wRunningCommand = call.commandId;

  // The result of FindCase needs no test: HasDispatchCase has already found a row for the folded
  // id, and the toggle folds onto one of two ids that both have one.
  int result = FindCase(call.commandId)->run(call);
  // The command handed over runs once in the same frame: the undo state
  // saved for the first stands, and the steps after see the new id.
  if (call.restartWith != 0) {
    // The exchange empties the request before the next case runs, and this is a single test and
    // not a loop, so a second handover is not followed. The new id is looked up without folding
    // and must have a row itself; if not, the command fails quietly. In both cases the first
    // result is dropped. The recorder is still given the original id and argument.
    call.commandId = std::exchange(call.restartWith, std::uint16_t{0});
    const DispatchCase* next = FindCase(call.commandId);
    if (!next) m_engine.quietFailure = true;
    result = next ? next->run(call) : 0;
  }

  // The command goes into the open command file, failed or not. Zoom
  // Previous and Zoom Redo are there as the Set View their view records;
  // the selection modes that the end of every command returns to are not
  // written.
  if (call.commandId != kCmdZoomPrevious && call.commandId != kCmdZoomRedo && !IsSelectMode(call.commandId))
    recorder::RecordIfRecording(*app, this, commandId, argument);
  // A case that copies what it changes itself and took nothing gives the
  // step back: the copies aged by its opening are young again.
  if (openedHere && !call.undoSaved) TakeBackStepOpening(*this);
  // Entities made by the command (undo mark 0) join its step.
  if (!IsSelectMode(call.commandId)) JoinNewEntitiesToStep(*this);
  // On success an undo step is counted if the case still holds one, except after Undo itself. The
  // keyframe step gets the id that ran last, which after a handover is the second command's.
  if (result != 0) {
    if (call.commandId != kCmdUndo && call.undoSaved) m_nUndoSteps = 1;
    RecordKeyframeAfterCommand(*this, call.commandId, false);
  } else {
    // Quiet failure concerns the message alone; a saved undo state is rolled back either way. When
    // Pan finds no view, for example, it returns 0 with the flag set: no message appears, and if a
    // state was saved, Undo(0) takes it back.
    if (!m_engine.quietFailure) app->ReportCommandFailed(kCommandFailedCode);
    if (call.undoSaved) CHALVCmdExec(this).Undo(0);
  }
  // The flag lives in the document and outlasts the call, so it is cleared after success as well.
  // Left set, it would swallow the message of the next command that fails.
  m_engine.quietFailure = false;
  return result;
}
