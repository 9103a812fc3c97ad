// The option readout: the running command's option box copied back into the
// application's settings before a point is evaluated, feedback is drawn or
// the command ends; a value the box rejects is put back from the settings.

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <initializer_list>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "app/halvapp_options_editdlgA.h"
#include "app/halvapp_options_editdlgB.h"
#include "app/halvapp_options_shapedlg.h"
#include "app/halvapp_options_textdim.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/window/window.h"

namespace {

// What happens when the box's exchange fails.
enum class Validation {
  kRestore,  // the settings go back into the box; the result is 0
  // A failed exchange does not stop the row's take step, and the result stays 1.
  kAlways,   // whatever the box holds is taken
  kRestoreKeepResult,  // the settings go back into the box; the result stays 1
};

// The values of one read-out: the box, the application, the drawing.
struct Readout {
  // References only, so a Readout is built on the stack for one call and must not outlive the box
  // or the drawing.
  CCommandOptionDialog& box;
  CHALVApp& app;
  CHALVDoc& doc;
  // The identifier after folding. Rows that serve several commands branch on it to decide which
  // fields belong to the running one.
  std::uint16_t id;
  // Lengths are kept in world units and shown in drawing units, so take steps multiply and fill
  // steps divide. With a scale of 1000, an entered 2.5 is kept as 2500 and shown as 2.5 again.
  double unitScale;  // world units per drawing unit
  // Being 1 or -1 it is its own inverse, so both directions multiply by it: under -1 an entered 30
  // is kept as -30 and shown as 30.
  double angleSign;  // -1 under "GeographicAngle"
};

using RowStep = void (*)(Readout&);

// A row step kept in another file, reached through the box exchange.
template <void (*Step)(const OptionBoxExchange&)>
void Via(Readout& r) {
  // Only the box, application, drawing and scale are handed over. A step reached this way sees
  // neither the command identifier nor the angle sign, so it cannot tell apart the commands
  // sharing its row.
  Step({r.box, r.app, r.doc, r.unitScale});
}

// Ties a group of commands to one pair of steps. The two steps must use the same box slots with
// inverse conversions, or a value would change each time it is shown and read back.
struct OptionRow {
  std::initializer_list<std::uint16_t> ids;
  Validation validation;
  // Expects the box's members to be current, so it runs after UpdateData(true).
  RowStep take;  // box to settings
  // Sets only the box's members; the caller follows it with UpdateData(false) to bring them to the
  // controls. It may be null, and both callers test for that.
  RowStep fill;  // settings to box (rows that restore)
};

constexpr std::uint16_t kCmdCurve = 10026;

constexpr std::uint16_t kCmdPolygon = 10077;
constexpr std::uint16_t kCmdRegularPolygon = 10078;
constexpr std::uint16_t kCmdHammer = 10178;
constexpr std::uint16_t kCmdChamfer = 10324;
constexpr std::uint16_t kCmdFillet = 10325;
constexpr std::uint16_t kCmdParallelByDistance = 10460;
constexpr std::uint16_t kCmdSegment = 10462;
constexpr std::uint16_t kCmdArc = 10068;
constexpr std::uint16_t kCmdArcRadius = 10219;
constexpr std::uint16_t kCmdCircleCenterRadius = 10474;
constexpr std::uint16_t kCmdCircleTangent3Lines = 10487;
constexpr std::uint16_t kCmdHatch = 10540;
constexpr std::uint16_t kCmdHatchLine = 10541;
constexpr std::uint16_t kCmdHatchFill = 10542;
constexpr std::uint16_t kCmdAngleAwayFromLine = 10621;
constexpr std::uint16_t kCmdAngleAwayFromTwoPoints = 10622;
// The axis choice as stored in sweepAxis and circularArrayAxis, where 3 stands for the axis
// through two points.
constexpr std::int32_t kSweepZAxis = 2;


// "Save As Line" of the shape commands: one value per drawing kind, kept
// inverted (non-zero: shapes are made as planes).
std::int32_t& SaveAsLineSetting(Readout& r) {
  // Returned by reference so that reading and filling pick the same setting. Switching between a
  // flat and a spatial drawing therefore brings back that kind's own choice.
  return DocumentIs2D(r.doc) ? r.app.m_cmdOptions.saveAsLine2D : r.app.m_cmdOptions.saveAsLine;
}

// Save as a Line of the curve or the Bezier curve.
std::int32_t& CurveAsLine(Readout& r) {
  // Every identifier but the curve's lands on the Bezier switch, so a further command added to
  // that row would share it.
  return r.id == kCmdCurve ? r.app.m_cmdOptions.curveSwitch : r.app.m_cmdOptions.bezierSwitch;
}

// The chamfer's or the fillet's place among the fillet sizes and switches.
std::size_t FilletSlot(const Readout& r) {
  // Anything but the chamfer gets the fillet slot; the two commands keep separate sizes and
  // switches.
  return r.id == kCmdChamfer ? CommandOptionValues::kChamferSlot : CommandOptionValues::kFilletSlot;
}

// Sweep and Circular Array show the same fields; a flat drawing sweeps about Z.
void FillSweepValues(Readout& r, std::int32_t copies, std::int32_t axis, float span, float offset) {
  r.box.choice[0] = copies;
  // The stored axis is overridden in the box only. In a 2-D drawing the setting itself changes to
  // 2 at the next successful readout, when the take step copies the choice back.
  r.box.choice[1] = DocumentIs2D(r.doc) ? kSweepZAxis : axis;
  r.box.number[0] = static_cast<double>(span) * r.angleSign;
  r.box.number[1] = static_cast<double>(offset) / r.unitScale;
}

// Searched from the top, and the first row listing the identifier wins. ReadCommandOptions comes
// here only after the shape and text or dimension readers have declined the command.
const OptionRow kOptionRows[] = {
    {{kCmdCurve, 10028}, Validation::kAlways,
     [](Readout& r) { CurveAsLine(r) = r.box.check[0] ? 1 : 0; },
     [](Readout& r) { r.box.check[0] = CurveAsLine(r) != 0; }},
    // Draw As: 0 circle, 1 plane, 2 line.
    {{10030, 10074, 10075, 10468, kCmdCircleCenterRadius, kCmdCircleTangent3Lines}, Validation::kRestore,
     [](Readout& r) {
       CommandOptionValues& o = r.app.m_cmdOptions;
       // The radius is taken for the center-radius command alone; taking it for the others in this
       // row would overwrite the kept radius with a field they do not use.
       if (r.id == kCmdCircleCenterRadius) o.circle[kCircleRadiusSlot] = r.box.number[0] * r.unitScale;
       if (r.id == kCmdCircleTangent3Lines) r.app.m_inputSettings.applyToSelection = r.box.check[0];
       o.circleSwitch[kCircleAsPlaneSlot] = r.box.choice[0] == 1 ? 1 : 0;
       o.circleSwitch[kCircleAsLineSlot] = r.box.choice[0] == 2 ? 1 : 0;
     },
     [](Readout& r) {
       const CommandOptionValues& o = r.app.m_cmdOptions;
       // The line switch is tested first, so it wins if both switches happen to be set.
       r.box.choice[0] = o.circleSwitch[kCircleAsLineSlot] ? 2 : o.circleSwitch[kCircleAsPlaneSlot] ? 1 : 0;
       if (r.id == kCmdCircleCenterRadius) r.box.number[0] = o.circle[kCircleRadiusSlot] / r.unitScale;
     }},
    {{kCmdArc, 10076, kCmdArcRadius, 10220, 10469, 10476, 10600, 10602}, Validation::kRestore,
     [](Readout& r) {
       CommandOptionValues& o = r.app.m_cmdOptions;
       // Radius and angle are each stored only for the command that owns them, while the as-line
       // switch is shared by the whole row.
       if (r.id == kCmdArcRadius) o.circle[kArcRadiusSlot] = r.box.number[0] * r.unitScale;
       if (r.id == kCmdArc) o.circle[kArcAngleSlot] = r.box.number[1] * r.angleSign;
       o.circleSwitch[kArcAsLineSlot] = r.box.check[0] ? 1 : 0;
     },
     [](Readout& r) {
       const CommandOptionValues& o = r.app.m_cmdOptions;
       r.box.number[0] = o.circle[kArcRadiusSlot] / r.unitScale;
       r.box.number[1] = o.circle[kArcAngleSlot] * r.angleSign;
       r.box.check[0] = o.circleSwitch[kArcAsLineSlot] != 0;
     }},
    {{kCmdWalkThrough}, Validation::kRestore,
     [](Readout& r) {
       r.app.m_cmdOptions.walkThroughMoveTarget = r.box.check[0] ? 1 : 0;
       r.app.m_cmdOptions.walkThroughRunAvi = r.box.check[1] ? 1 : 0;
     },
     [](Readout& r) {
       r.box.check[0] = r.app.m_cmdOptions.walkThroughMoveTarget != 0;
       r.box.check[1] = r.app.m_cmdOptions.walkThroughRunAvi != 0;
     }},
    {{kCmdChamfer, kCmdFillet}, Validation::kRestore,
     [](Readout& r) {
       const std::size_t slot = FilletSlot(r);
       r.app.m_cmdOptions.filletSize[slot] = r.box.number[0] * r.unitScale;
       r.app.m_cmdOptions.filletSwitch[slot] = r.box.check[0] ? 1 : 0;
     },
     [](Readout& r) {
       const std::size_t slot = FilletSlot(r);
       r.box.number[0] = r.app.m_cmdOptions.filletSize[slot] / r.unitScale;
       r.box.check[0] = r.app.m_cmdOptions.filletSwitch[slot] != 0;
     }},
    {{kCmdZoom, kCmdZoomResetSize}, Validation::kRestore,
     [](Readout& r) {
       // The factor is a plain ratio, so no unit scale is applied.
       r.app.m_cmdOptions.zoomFactor = r.box.number[0];
       // GetCommandInputSpec picks between kCmdZoom and kCmdZoomResetSize by this switch. It runs
       // after the readout, so a changed check box alters the effective command in the same call.
       r.app.m_cmdOptions.zoomSwitch = r.box.check[0] ? 1 : 0;
     },
     [](Readout& r) {
       r.box.number[0] = r.app.m_cmdOptions.zoomFactor;
       r.box.check[0] = r.app.m_cmdOptions.zoomSwitch != 0;
     }},
    {{kCmdPolygon, kCmdRegularPolygon}, Validation::kRestore,
     [](Readout& r) {
       r.app.m_cmdOptions.polygonSides = r.box.choice[0];
       // The drawing keeps its own 16-bit copy of the side count, which has to be updated together
       // with the application's.
       r.doc.m_nPolygonSide = static_cast<std::int16_t>(r.box.choice[0]);
       // Stored inverted: a checked box gives 0, an unchecked one 1. The fill step reverses this
       // by comparing with 0.
       SaveAsLineSetting(r) = r.box.check[0] ? 0 : 1;
       // Only the regular polygon uses the second choice, and it is narrowed to 8 bits.
       if (r.id == kCmdRegularPolygon) r.app.m_cmdOptions.polygonType = static_cast<std::uint8_t>(r.box.choice[1]);
     },
     [](Readout& r) {
       r.box.choice[0] = r.app.m_cmdOptions.polygonSides;
       r.box.check[0] = SaveAsLineSetting(r) == 0;
       if (r.id == kCmdRegularPolygon) r.box.choice[1] = r.app.m_cmdOptions.polygonType;
     }},
    {{kCmdSegment}, Validation::kRestore, Via<TakeSegmentOptions>, Via<FillSegmentOptions>},
    {{kCmdSurfacePatch}, Validation::kRestore,
     [](Readout& r) {
       r.app.m_cmdOptions.patchSegments1 = r.box.choice[0];
       r.app.m_cmdOptions.patchSegments2 = r.box.choice[1];
     },
     [](Readout& r) {
       r.box.choice[0] = r.app.m_cmdOptions.patchSegments1;
       r.box.choice[1] = r.app.m_cmdOptions.patchSegments2;
     }},
    {{kCmdHammer}, Validation::kRestore,
     [](Readout& r) {
       r.app.m_cmdOptions.hammerSwitch1 = r.box.choice[0];
       r.app.m_cmdOptions.hammerSwitch2 = r.box.check[0] ? 1 : 0;
       r.app.m_cmdOptions.hammerValue = r.box.number[0] * r.unitScale;
     },
     [](Readout& r) {
       // The choice is stored as it is but shown as 0 or 1, so any non-zero setting selects entry
       // 1.
       r.box.choice[0] = r.app.m_cmdOptions.hammerSwitch1 ? 1 : 0;
       r.box.check[0] = r.app.m_cmdOptions.hammerSwitch2 != 0;
       r.box.number[0] = r.app.m_cmdOptions.hammerValue / r.unitScale;
     }},
    {{kCmdParallelByDistance}, Validation::kRestore,
     [](Readout& r) {
       r.app.m_cmdOptions.offsetDistance = r.box.number[0] * r.unitScale;
       // This setting is not private to the command: the tangent circle row writes it too, and
       // GetCommandInputSpec uses it to choose between kCmdSlice and kCmdSliceSelected.
       r.app.m_inputSettings.applyToSelection = r.box.check[0];
     },
     [](Readout& r) {
       r.box.number[0] = r.app.m_cmdOptions.offsetDistance / r.unitScale;
       r.box.check[0] = r.app.m_inputSettings.applyToSelection;
     }},
    {{kCmdTangentArc}, Validation::kRestore,
     [](Readout& r) {
       // Radius and as-line switch share their slots with the arc row, so a radius entered here
       // also appears in the arc's box. Only the arc length has a slot of its own.
       r.app.m_cmdOptions.circle[kArcRadiusSlot] = r.box.number[0] * r.unitScale;
       r.app.m_cmdOptions.circle[kTangentArcLengthSlot] = r.box.number[1] * r.unitScale;
       r.app.m_cmdOptions.circleSwitch[kArcAsLineSlot] = r.box.check[0] ? 1 : 0;
     },
     [](Readout& r) {
       r.box.number[0] = r.app.m_cmdOptions.circle[kArcRadiusSlot] / r.unitScale;
       r.box.number[1] = r.app.m_cmdOptions.circle[kTangentArcLengthSlot] / r.unitScale;
       r.box.check[0] = r.app.m_cmdOptions.circleSwitch[kArcAsLineSlot] != 0;
     }},
    {{10043, kCmdSelectionCopyByHandles, kCmdSelectionMoveByHandles, 10185, kCmdInsertDrawing, kCmdLoadSymbol, 57637},
     Validation::kAlways, Via<TakeMergeOptions>, Via<FillMergeOptions>},
    // editdlgB
    {{10202}, Validation::kRestore, Via<TakeCircleTangentOptions>, Via<FillCircleTangentOptions>},
    {{10204}, Validation::kRestore, Via<TakeDrawPerpendicularOptions>, Via<FillDrawPerpendicularOptions>},
    {{10323}, Validation::kRestore, Via<TakePerpendicularPlaneOptions>, Via<FillPerpendicularPlaneOptions>},
    {{10326}, Validation::kRestore, Via<TakeFilletCornerOptions>, Via<FillFilletCornerOptions>},
    {{10327}, Validation::kRestore, Via<TakeFilletEdgeOptions>, Via<FillFilletEdgeOptions>},
    {{kCmdCircularArray}, Validation::kRestore,
     [](Readout& r) {
       r.app.m_staged.circularArrayPerpendicular = r.box.check[0] ? 1 : 0;
       r.app.m_cmdOptions.circularArrayCount = r.box.choice[0];
       // Kept as a float, so the entered double loses precision here; FillSweepValues widens it
       // again before applying the sign.
       r.app.m_cmdOptions.circularArrayAngle = static_cast<float>(r.box.number[0] * r.angleSign);
       r.app.m_staged.circularArrayOffset = static_cast<float>(r.box.number[1] * r.unitScale);
       // The axis also sets the click count: GetCommandInputSpec wants two points for axis 3 and
       // one for any other, so it must be stored before the counts are worked out.
       r.app.m_inputSettings.circularArrayAxis = r.box.choice[1];
     },
     [](Readout& r) {
       FillSweepValues(r, r.app.m_cmdOptions.circularArrayCount, r.app.m_inputSettings.circularArrayAxis,
                       r.app.m_cmdOptions.circularArrayAngle, r.app.m_staged.circularArrayOffset);
       r.box.check[0] = r.app.m_staged.circularArrayPerpendicular != 0;
     }},
    {{kCmdSweep}, Validation::kRestore,
     [](Readout& r) {
       r.app.m_cmdOptions.sweepSegments = r.box.choice[0];
       r.app.m_cmdOptions.sweepAngle = static_cast<float>(r.box.number[0] * r.angleSign);
       r.app.m_staged.sweepOffset = static_cast<float>(r.box.number[1] * r.unitScale);
       // As with the circular array, axis 3 makes the command want two points instead of one.
       r.app.m_inputSettings.sweepAxis = r.box.choice[1];
     },
     [](Readout& r) {
       FillSweepValues(r, r.app.m_cmdOptions.sweepSegments, r.app.m_inputSettings.sweepAxis,
                       r.app.m_cmdOptions.sweepAngle, r.app.m_staged.sweepOffset);
     }},
    {{kCmdHatch, kCmdHatchLine, kCmdHatchFill}, Validation::kRestore,
     [](Readout& r) {
       // Angle and scale pass unconverted in both directions; neither the angle sign nor the unit
       // scale applies to this row.
       r.app.m_dHatchAngle = r.box.number[0];
       r.app.m_dHatchScale = r.box.number[1];
       r.app.m_nHatchID = r.box.choice[0];
     },
     [](Readout& r) {
       r.box.number[0] = r.app.m_dHatchAngle;
       r.box.number[1] = r.app.m_dHatchScale;
       r.box.choice[0] = r.app.m_nHatchID;
     }},
    // The angle the two Angle Away constraints add to a picked direction.
    {{kCmdAngleAwayFromLine, kCmdAngleAwayFromTwoPoints}, Validation::kRestore,
     [](Readout& r) { r.app.m_dAngleLineAngle = r.box.number[0]; },
     [](Readout& r) { r.box.number[0] = r.app.m_dAngleLineAngle; }},
    {{10663, 10664}, Validation::kAlways, [](Readout&) {}, nullptr},
    // Load Image File's Keep Original Scale Ratio.
    {{10209}, Validation::kRestore,
     [](Readout& r) { r.app.m_cmdOptions.keepImageScaleRatio = r.box.check[0] ? 1 : 0; },
     [](Readout& r) { r.box.check[0] = r.app.m_cmdOptions.keepImageScaleRatio != 0; }},
};

// Matches identifiers exactly, so the caller must fold the command first. Null means the table has
// no options for it, which is not a failure.
const OptionRow* FindOptionRow(std::uint16_t id) {
  for (const OptionRow& row : kOptionRows)
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return &row;
  return nullptr;
}

// The box takes part only while the program shows its frame or is edited in place.
bool OptionBoxReachable(const CHALVApp& app) {
  // In-place editing is decided first, because the frame's visibility does not matter then.
  if (app.m_startup.inPlace) return true;
  const CMainFrame* frame = app.m_pMainWnd;
  return frame && frame->Window() && frame->Window()->IsVisible();
}

}  // namespace

// Returns 1 when the command may go on and 0 when a rejected value was put back or an exchange is
// already running. In that last case the output parameters are left untouched, so callers must not
// rely on them.
int CHALVApp::ReadCommandOptions(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t* effectiveId,
                                 std::int32_t* pointsWanted, int stage, std::uint16_t* finishFlags,
                                 std::int32_t* maximum) {
  // A box's own exchange must not re-enter the readout.
  if (m_bOptionExchangeInProgress) return 0;
  int result = 1;
  // Stays unfolded when no box takes part; GetCommandInputSpec does its own folding, so the counts
  // are right either way.
  std::uint16_t id = commandId;
  auto* box = doc ? static_cast<CCommandOptionDialog*>(doc->m_engine.optionBoxes[0]) : nullptr;
  // Without a reachable box the settings stay as they are, but the input counts below are still
  // answered from them.
  if (box && OptionBoxReachable(*this)) {
    id = FoldUserCommand(id);
    // The readers are tried in turn until one returns true. The empty branches are deliberate:
    // that reader has done the work, and the table must not be applied on top of it.
    if (ReadShapeOptionBox(*this, *doc, *box, id, result)) {
    } else if (ReadTextDimOptionBox(*this, *doc, *box, id, result)) {
    } else if (const OptionRow* row = FindOptionRow(id)) {
      // Scale and angle sign are looked up afresh at each readout, so a change of units or angle
      // direction takes effect at the next one.
      Readout r{*box, *this, *doc, id, DocumentUnitScale(*doc), m_nGeographicAngle != 0 ? -1.0 : 1.0};
      const bool taken = box->UpdateData(true);
      if (taken || row->validation == Validation::kAlways) {
        row->take(r);
      } else {
        // The members are refilled before UpdateData(false) copies them to the controls; in the
        // other order the rejected entry would remain on screen.
        if (row->fill) row->fill(r);
        box->UpdateData(false);
        if (row->validation == Validation::kRestore) result = 0;
      }
    }
    // Called whichever branch ran above, and before the axis is looked at, since the block below
    // relies on the axis being current.
    ReadTransformOptionBox(*this, *doc, *box, id, result);
    // The rotate commands run as the sub-command of the axis just read.
    const std::int32_t axis = m_inputSettings.rotationAxis;
    // The range takes in the sub-commands as well as the general rotate command, so choosing
    // another axis during a rotation switches sub-commands. An axis outside the range leaves the
    // identifier alone.
    if (id >= kCmdSelectionRotate && id <= kCmdRotateOnPlane && axis >= 0 &&
        axis <= kCmdRotateOnPlane - kCmdRotateAboutX) {
      // Relies on the sub-command identifiers being consecutive in the order of the axis choices:
      // axis 0 gives kCmdRotateAboutX, and the highest one allowed gives kCmdRotateOnPlane.
      id = static_cast<std::uint16_t>(kCmdRotateAboutX + axis);
      // GetCommandInputSpec falls back on this value when the axis is out of range, so it has to
      // follow the sub-command.
      doc->m_wRunningCommand = id;
    }
  }
  // Both references are needed, so the counts are skipped if either pointer is null; finishFlags
  // and maximum may be null on their own. This also runs when the result is 0, using the restored
  // settings.
  if (effectiveId && pointsWanted) GetCommandInputSpec(doc, id, *effectiveId, *pointsWanted, stage, finishFlags, maximum);
  return result;
}

// The opposite direction to ReadCommandOptions: settings go into the box and nothing is read from
// it. It does not ask whether the frame is visible, so a hidden program's box is filled too.
void CHALVApp::FillCommandOptionBox(CHALVDoc* doc, std::uint16_t commandId) {
  auto* box = doc ? static_cast<CCommandOptionDialog*>(doc->m_engine.optionBoxes[0]) : nullptr;
  if (!box) return;
  const std::uint16_t id = FoldUserCommand(commandId);
  if (FillShapeOptionBox(*this, *doc, *box, id)) {
    box->UpdateData(false);
    return;
  }
  if (FillTransformOptionBox(*this, *doc, *box, id)) return;
  if (FillTextDimOptionBox(*this, *doc, *box, id)) {
    box->UpdateData(false);
    return;
  }
  const OptionRow* row = FindOptionRow(id);
  // Commands without a row, or whose row has no fill step, leave the box as it stands.
  if (!row || !row->fill) return;
  // Must use the same scale and sign as the readout, or values would be altered by being shown and
  // read back.
  Readout r{*box, *this, *doc, id, DocumentUnitScale(*doc), m_nGeographicAngle != 0 ? -1.0 : 1.0};
  row->fill(r);
  box->UpdateData(false);
}
