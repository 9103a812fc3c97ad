// The per-command input table: how many entered points each command wants
// at each stage, how many it may take, and the finish flags it is executed
// with; and the folding and resolution of command identifiers before it.

#include <algorithm>
#include <cstdint>
#include <initializer_list>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/primitives.h"
#include "dimtext/hvdim.h"
#include "document/doctypes.h"
#include "document/drawall.h"
#include "document/halvdoc.h"
#include "files/nativeread.h"
#include "frame/mainframe.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "view/draw/displaygrid.h"

namespace {

// Points wanted at each stage and the maximum.
struct StageCounts {
  std::int32_t pointEntered;
  std::int32_t query;
  std::int32_t ending;
  std::int32_t maximum;
};

struct InputRow {
  StageCounts counts;
  StageCounts counts2D;  // in a 2-D drawing
  std::uint16_t finishFlags;
};

constexpr StageCounts Same(std::int32_t n) { return {n, n, n, n}; }
constexpr InputRow Row(StageCounts counts, std::uint16_t finish) { return {counts, counts, finish}; }
constexpr InputRow Row(StageCounts counts, StageCounts counts2D, std::uint16_t finish) {
  return {counts, counts2D, finish};
}

// Most commands never complete by a click count.
constexpr std::int32_t kOpenEnded = 5000;
constexpr std::int32_t kDragModePoints = 2000;
constexpr InputRow kDefaultRow = Row(Same(kOpenEnded), kFinishBuildAndClear);

// Identifiers of a row: single ids and inclusive ranges.
struct IdRange {
  std::uint16_t first;
  std::uint16_t last;
};
constexpr IdRange One(std::uint16_t id) { return {id, id}; }

struct FixedRow {
  std::initializer_list<IdRange> ids;
  InputRow row;
};

constexpr std::uint16_t kImm = kFinishImmediate;
constexpr std::uint16_t kBuild = kFinishBuildAndClear;
constexpr std::uint16_t kRepeat = kFinishBuildAndKeep;

// The rows whose answers depend only on the 2-D state of the drawing.
const FixedRow kFixedRows[] = {
    // Selection modes.
    {{{10000, 10001}}, Row({2, 1, 1, 2}, kImm)},
    {{One(10009), {10192, 10193}, One(10317), One(10343)}, Row(Same(0), kImm)},
    // Set Drawing Handles.
    {{One(10010)}, Row({3, 0, 0, 3}, {2, 0, 0, 2}, kImm)},
    // Arrow.
    {{One(10018)}, Row({4998, 2, 2, 4998}, kFinishBuildAndResume)},
    // Line, Curve, Ortho Line, Sketch.
    {{{10025, 10026}, One(10211), One(10604)}, Row({kOpenEnded, 2, 2, kOpenEnded}, kRepeat)},
    // Bezier Curve.
    {{One(10028)}, Row({kOpenEnded, 4, 4, kOpenEnded}, kRepeat)},
    {{One(10029), One(10062), One(10079), {10202, 10204}, One(10323), One(10328), One(10434), One(10460),
      {10480, 10482}, One(10658)},
     Row(Same(2), kBuild)},
    {{One(10030), One(10068), One(10074), {10077, 10078}, One(10219), One(10600), One(10602)},
     Row({3, 2, 2, 3}, {2, 2, 2, 2}, kBuild)},
    // Zoom In, Zoom Out.
    {{{10038, 10039}}, Row({1, 0, 1, 1}, kImm)},
    {{One(10041), One(10080), {10103, 10104}, {10108, 10109}, One(10137), {10155, 10156}, One(10178),
      One(10195), {10295, 10297}, One(10301), {10309, 10313}, One(10318), {10324, 10325}, One(10337),
      One(10418), One(10431), {10518, 10519}, One(10522), One(10538), One(10551), One(10555), One(10607),
      One(10620), One(10622), One(10657), One(10663)},
     Row(Same(2), kImm)},
    // Digitizer Menu Create from the drawing: two corners and the reference point.
    {{One(10531)}, Row(Same(3), kImm)},
    {{One(10063), One(10091), One(10384), One(10459), One(10467)}, Row(Same(0), kBuild)},
    {{One(10065), One(10067), {10075, 10076}, One(10220), One(10469), One(10472), One(10476), One(10487),
      One(10603), One(10605), One(10655)},
     Row(Same(3), kBuild)},
    // Plane.
    {{One(10069)}, Row({4999, 3, 3, 4999}, kBuild)},
    // Set Viewer Points.
    {{One(10086)}, Row({2, 1, 2, 2}, kImm)},
    // Text 2-D, Load Image File.
    {{One(10110), One(10209)}, Row({2, 0, 2, 2}, kBuild)},
    // Text 3-D, Text Block.
    {{One(10113), One(10539)}, Row({3, 0, 3, 3}, kBuild)},
    // Attribute.
    {{One(10114)}, Row({1, 0, 1, 1}, kBuild)},
    // Dimension, Dimension Distance Only, Ellipse.
    {{One(10120), One(10444), One(10468)}, Row({3, 2, 2, 3}, kBuild)},
    // Dimension Angle, Surface Patch.
    {{One(10121), One(10205)}, Row({4, 3, 3, 4}, kBuild)},
    {{One(10127), {10307, 10308}, One(10316), {10326, 10327}, One(10334), {10338, 10339}, One(10373),
      One(10382), One(10388), One(10417), {10450, 10455}, One(10458), One(10462), One(10465), One(10475),
      {10490, 10491}, {10501, 10502}, {10527, 10528}, One(10550), {10552, 10554}, {10556, 10557},
      One(10619), One(10621), One(10656), One(10673), {10707, 10708}},
     Row(Same(1), kImm)},
    // Copy Image.
    {{One(10131)}, Row({2, 0, 2, 2}, kImm)},
    // Save Image File: two points for a part, or Enter with none for the
    // whole view, as its prompt says.
    {{One(10208)}, Row({2, 0, 0, 2}, kImm)},
    // Set Selection Handles.
    {{One(10166)}, Row({3, 1, 1, 3}, {2, 1, 1, 2}, kImm)},
    // Selection Move.
    {{One(10169)}, Row({2, 0, 0, 2}, kImm)},
    // Area.
    {{One(10179)}, Row({kOpenEnded, 3, 3, kOpenEnded}, kImm)},
    // Stretch.
    {{One(10196), One(10664)}, Row(Same(4), kImm)},
    // Set Working Plane, Slice.
    {{One(10223), {kCmdSlice, kCmdSliceSelected}}, Row({4, 3, 3, 4}, kImm)},
    // Zoom.
    {{One(kCmdZoom), One(kCmdZoomResetSize)}, Row({1, 0, 1, 1}, kImm)},
    // Surface Connect.
    {{One(10393)}, Row({kOpenEnded, 2, 2, kOpenEnded}, kImm)},
    // Progressive, radius-progressive and chamfer dimensions, Pullout, Balloon.
    {{{10432, 10433}, One(10440), One(10473), One(10483)}, Row({kOpenEnded, 2, 2, kOpenEnded}, kBuild)},
    // Dimension Coordinate.
    {{One(10443)}, Row(Same(3), kRepeat)},
    // Baseline and extended dimensions.
    {{One(10449), One(10456)}, Row({kOpenEnded, 3, 3, kOpenEnded}, kBuild)},
    // Point-mark.
    {{One(10457)}, Row(Same(1), kRepeat)},
    // Trim Between Two Lines.
    {{One(10461)}, Row(Same(3), kImm)},
    // Circle (center-radius).
    {{One(10474)}, Row({3, 1, 1, 3}, {1, 1, 1, 1}, kBuild)},
    // Hatch, Hatch Line, Hatch Fill.
    {{One(10540)}, Row({4998, 3, 3, 4998}, kBuild)},
    {{One(10541)}, Row({4998, 1, 1, 4998}, kBuild)},
    {{One(10542)}, Row(Same(1), kBuild)},
    // Tickmark.
    {{One(10606)}, Row({2, 1, 1, 2}, kBuild)},
    // Torus.
    {{One(10652)}, Row(Same(3), kBuild)},
    // Tube, Truncated Cone.
    {{{10653, 10654}}, Row(Same(4), kBuild)},
    // Align Drawing.
    {{One(10729)}, Row({4, 2, 2, 4}, kImm)},
};

const InputRow* FindFixedRow(std::uint16_t id) {
  for (const FixedRow& fixed : kFixedRows)
    for (const IdRange& range : fixed.ids)
      if (id >= range.first && id <= range.last) return &fixed.row;
  return nullptr;
}

constexpr std::int32_t kAxisAbout2Points = 3;
constexpr std::int32_t kMirrorAxisCustom = 4;
constexpr std::int32_t kRotationAxisCount = 6;
constexpr std::int32_t kMaxInsertReferencePoints = 3;
constexpr std::int32_t kMaxSelectionReferencePoints2D = 2;
constexpr std::uint16_t kDimSubTypeTwoPointDiameter = 10486;
constexpr std::uint16_t kDimSubTypeTwoPointRadius = 10446;

// The first 32-bit value of a movable block (0 without a block).
std::int32_t FirstBlockValue(platform::MemHandle block) {
  if (platform::MemSize(block) < sizeof(std::int32_t)) return 0;
  platform::MemLockGuard<std::int32_t> values(block);
  return values ? values[0] : 0;
}

// What a row answers once its inputs are known.
struct Answer {
  StageCounts counts;
  std::uint16_t finishFlags;
};

// One count at every stage, the maximum included.
Answer Uniform(std::int32_t n, std::uint16_t finish) { return {Same(n), finish}; }

}  // namespace

std::uint16_t EffectiveCommandOrigin(std::uint16_t origin) {
  return origin == platform::kOriginFile ? static_cast<std::uint16_t>(platform::kOriginToolRepeat) : origin;
}

std::uint16_t MergeOriginIntoStartFlags(std::uint16_t startFlags, std::uint16_t origin) {
  switch (EffectiveCommandOrigin(origin)) {
    case platform::kOriginMacro: return startFlags | CHALVDoc::kStartByMacro;
    case platform::kOriginCommandLine: return startFlags | CHALVDoc::kStartByTypedLine;
    case platform::kOriginAutomation: return startFlags | CHALVDoc::kStartByAutomation;
    default: return startFlags;
  }
}

void CHALVApp::GetCommandInputSpec(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t& effectiveId,
                                   std::int32_t& pointsWanted, int stage, std::uint16_t* finishFlags,
                                   std::int32_t* maximum) {
  const CommandInputSettings& in = m_inputSettings;
  const bool twoD = doc && doc->m_n2DDrawing != 0;

  // Folding and resolution.
  std::uint16_t id = FoldUserCommand(commandId);
  switch (id) {
    case kCmdSelectionRotate:
      if (in.rotationAxis >= 0 && in.rotationAxis < kRotationAxisCount) {
        id = static_cast<std::uint16_t>(kCmdRotateAboutX + in.rotationAxis);
        if (doc) doc->m_wRunningCommand = id;
      } else if (doc) {
        id = doc->m_wRunningCommand;
      }
      break;
    case kCmdZoom:
    case kCmdZoomResetSize: id = m_cmdOptions.zoomSwitch != 0 ? kCmdZoomResetSize : kCmdZoom; break;
    case kCmdSlice: id = in.applyToSelection ? kCmdSliceSelected : kCmdSlice; break;
    case kCmdMoveSelectionDrag: id = kCmdSelectionMoveByHandles; break;
    default: break;
  }
  effectiveId = id;

  // Reference points of the selection, and of the copied or inserted drawing.
  const std::int32_t selectionRefs =
      doc ? (twoD ? std::min(doc->Handles().count, kMaxSelectionReferencePoints2D) : doc->Handles().count) : 0;
  const std::int32_t keptRefs = doc ? doc->m_nKeptReferencePoints : 0;
  // W: the points wanted at this stage, filled in below.
  constexpr std::int32_t kAsWanted = -1;

  Answer a{};
  switch (id) {
    case kCmdMerge:
    case kCmdInsertWithHandles:
    case kCmdInsertDrawing:
    case kCmdLoadSymbol:
    case kCmdPaste: {
      const bool capped = in.mergeOriginalScale || id == kCmdLoadSymbol || id == kCmdPaste;
      const std::int32_t r = capped ? std::min(keptRefs, kMaxInsertReferencePoints) : keptRefs;
      a = {{r, 0, 0, r}, kBuild};
      break;
    }
    case kCmdHemisphere: {
      const std::int32_t n = in.hemisphereCommandType == 2 ? 2 : 3;
      a = {{n, 2, 2, n}, kBuild};
      break;
    }
    case kCmdCircularArray: a = Uniform(in.circularArrayAxis == kAxisAbout2Points ? 2 : 1, kBuild); break;
    case kCmdSweep: a = Uniform(in.sweepAxis == kAxisAbout2Points ? 2 : 1, kBuild); break;
    case kCmdExtrude: {
      const bool alongCurve = m_cmdOptions.extrudeAlongCurve != 0 && !in.extrudeVaryingScale;
      a = alongCurve ? Uniform(1, kBuild) : Answer{{kOpenEnded, 2, 2, kOpenEnded}, kBuild};
      break;
    }
    case kCmdBox2D: a = Uniform(m_cmdOptions.box2D != 0 ? 3 : 2, kBuild); break;
    case kCmdSelectionDuplicate: a = {{2, 0, 0, kAsWanted}, kBuild}; break;
    case kCmdSelectionCopyByHandles: a = {{selectionRefs, 0, 0, selectionRefs}, kBuild}; break;
    case kCmdSelectionMoveByHandles:
      a = doc && doc->m_bOnePointMove ? Answer{{1, 0, 1, 1}, kImm} : Answer{{selectionRefs, 0, 0, selectionRefs}, kImm};
      break;
    case kCmdRotateAboutX:
    case kCmdRotateAboutY:
    case kCmdRotateAboutZ:
    case kCmdRotateAbout2Points:
    case kCmdRotateAboutLine:
    case kCmdRotateOnPlane: {
      const bool twoPoints = id == kCmdRotateAbout2Points || id == kCmdRotateOnPlane;
      const std::int32_t n = in.rotateDragMode ? kDragModePoints : (twoPoints ? 2 : 1);
      const std::int32_t query = id == kCmdRotateAbout2Points ? 2 : (id == kCmdRotateAboutLine || id == kCmdRotateOnPlane ? 1 : 0);
      // In drag mode clicks never complete the turn, Enter does: it needs
      // only the points the dial keeps (wanting the drag mode's count, every
      // Enter would cancel the command).
      a = {{n, query, in.rotateDragMode ? query : n, n}, kImm};
      break;
    }
    case kCmdSelectionMirror:
      a = Uniform(in.mirrorAxis == kMirrorAxisCustom ? (twoD ? 2 : 3) : 1, kBuild);
      break;
    case kCmdCopySelectionDrag: a = {{1, 0, 0, kAsWanted}, kBuild}; break;
    case kCmdMacroPoints: {
      const std::int32_t n = doc ? doc->m_nMacroPointsWanted : 0;
      a = {{n, 1, n, kAsWanted}, kImm};
      break;
    }
    case kCmdArray: {
      std::int32_t n = 1;
      if (!in.arrayAlongCurve) {
        const std::size_t directions = twoD ? 2 : 3;
        std::int32_t multiplied = 0;
        for (std::size_t d = 0; d < directions; ++d)
          if (m_cmdOptions.arrayCopy[d] > 1) ++multiplied;
        n = std::max(multiplied, 1);
      }
      a = Uniform(n, kBuild);
      break;
    }
    case kCmdTracePoints: {
      const std::int32_t n = doc ? FirstBlockValue(doc->m_tracePoints.get()) : 0;
      a = {{n, 1, n, n}, kBuild};
      break;
    }
    case kCmdDimDiameter:
    case kCmdDimRadius: {
      const bool twoPoint = in.dimensionSubType == kDimSubTypeTwoPointDiameter ||
                            in.dimensionSubType == kDimSubTypeTwoPointRadius;
      const std::int32_t n = twoPoint ? 2 : kOpenEnded;
      a = {{n, 2, 2, n}, kBuild};
      break;
    }
    // The flag is set while tracing (state 1); calibrating asks for the corners again.
    case kCmdDigitizerTracing: a = Uniform(doc && doc->m_nTabletState == 1 ? 0 : 2, kImm); break;
    case kCmdDigitizerMenuCreate:
      a = Uniform(m_pMainWnd && m_pMainWnd->m_bDigitizerMenuActive ? 1 : 3, kImm);
      break;
    default: {
      const InputRow* row = FindFixedRow(id);
      if (!row) row = &kDefaultRow;
      a = {twoD ? row->counts2D : row->counts, row->finishFlags};
      break;
    }
  }

  pointsWanted = stage == kInputStagePointEntered ? a.counts.pointEntered
                 : stage == kInputStageEnding     ? a.counts.ending
                                                  : a.counts.query;
  if (finishFlags) *finishFlags = a.finishFlags;
  if (maximum) *maximum = a.counts.maximum == kAsWanted ? pointsWanted : a.counts.maximum;
}
