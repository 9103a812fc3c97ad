// The automation parameter stage: the values an automation client set in its
// parameter object are taken into the settings of the starting command, as
// if the user had entered them in its option box. A value is taken only
// once (its given flag is cleared), and only by a command whose row uses it.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <optional>
#include <string>

#include "app/autoparameter.h"
#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/paramstage_auto.h"
#include "app/paramstage_shared.h"
#include "document/halvdoc.h"

namespace paramstage {

namespace {

// A longer list is dropped whole rather than cut. At 299 characters the loop yields 99 numbers and
// leaves two characters over.
constexpr std::size_t kListMax = 299;
constexpr std::size_t kListGroup = 3;
constexpr std::uint16_t kCmdSaveAs = 10020;
constexpr std::uint16_t kCmdSaveLayer = 10330;
constexpr std::uint16_t kCmdSelectionTypeFilter = 10122;
constexpr std::uint16_t kCmdTextBlock = 10539;
constexpr std::uint16_t kCmdTextArc = 10472;
// The hidden line and shading commands come in plain, section and asked forms. The last two rows
// of this stage move a command from one form to another through Switch, so these ids have to stay
// distinct.
constexpr std::uint16_t kCmdHiddenLine = 10021;
constexpr std::uint16_t kCmdHiddenLineSection = 10295;
constexpr std::uint16_t kCmdHiddenLineAsked = 10298;
constexpr std::uint16_t kCmdShade = 10014;
constexpr std::uint16_t kCmdShadeOther = 10015;
constexpr std::uint16_t kCmdShadeOtherSection = 10296;
constexpr std::uint16_t kCmdShadeSection = 10297;
constexpr std::uint16_t kCmdShadingAsked = 10299;

bool Listed(std::uint16_t id, std::initializer_list<std::uint16_t> ids) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Booleans stored as 1/0.
std::int32_t OneZero(std::int32_t value) { return value != 0 ? 1 : 0; }

// Keeps the stage and the document on the same command id. The row functions go on testing
// s.command after a switch, so changing only the document would make them work with the old form.
// Without a document only the stage changes.
void Switch(AutoStage& s, std::uint16_t id) {
  s.command = id;
  if (s.doc) s.doc->SetCurrentCommandId(id);
}

// The numbers of a list: groups of three characters read as digits
// (unchecked, as unsigned bytes); one or two characters left are ignored.
template <class Each>
void ForEachListNumber(AutoStage& s, Each each) {
  // The list is taken before it is checked, so an empty or overlong one is used up as well and
  // does not wait for the next command.
  const std::optional<std::string> list = s.p.list.Take();
  if (!list || list->empty() || list->size() > kListMax) return;
  // "012007" gives 12 and then 7. Nothing checks for digits: "A00" gives 1700, since 'A' is 17
  // above '0', and a leading space gives a negative number. The callback therefore has to cope
  // with numbers outside 0 to 999.
  const auto* c = reinterpret_cast<const unsigned char*>(list->data());
  for (std::size_t i = 0; i + 2 < list->size(); i += kListGroup)
    each(100 * (c[i] - '0') + 10 * (c[i + 1] - '0') + (c[i + 2] - '0'));
}

// Hidden line and shading read the same four parameters but pass their own target, so the switches
// of one do not disturb the other. A switch that was not given keeps its earlier staged value.
void TakeShowSwitches(AutoStage& s, StagedShowSwitches& to) {
  if (auto v = s.p.showText.Take()) to.showText = *v;
  if (auto v = s.p.showDimension.Take()) to.showDimension = *v;
  if (auto v = s.p.showLines.Take()) to.showLines = *v;
  if (auto v = s.p.showArrow.Take()) to.showArrow = *v;
}

// The result says whether this row owns the command, not whether any value was given. True ends
// the search through the rows even when nothing was taken. An id tested further down must also be
// in this first list, or its block is never reached.
bool TakeFileRow(AutoStage& s) {
  if (!Listed(s.command, {10020, 10037, 10043, 10066, 10123, 10124, 10126, 10185, 10186, 10208, 10209, 10218, 10228,
                          10331, 10332, 10335, 10336, 10340, 10354, 10355, 10359, 10387, 10405, 10406, 10407, 10412,
                          10421, 10471, 10543, 10544, 10646, 57601, 57602}))
    return false;
  CHALVApp& app = s.app;
  CAutoParameter& p = s.p;
  StagedSettings& st = app.m_staged;
  const std::uint16_t id = s.command;
  // Take runs before the document test, so without a document the file name is used up and
  // dropped.
  if (auto v = p.fileName.Take(); v && s.doc) s.doc->SetCommandPath(*v);
  // Unlike most settings here, this one is written even when the client gave nothing: it falls
  // back to 1, so a 0 from an earlier close does not linger.
  if (id == 57602 || id == 10387) st.saveBeforeClosing = p.saveChanges.Take().value_or(1);
  if (id == 10406) {
    const std::optional<std::int32_t> show = p.show.Take();
    // Three states are kept: 1 or 0 when the client gave a value, and -1 when it gave none.
    st.namedToolboxShow = show ? OneZero(*show) : -1;
  }
  if (id == 10354) {
    // Lengths from the client are multiplied by the drawing unit before they are stored. With a
    // unit of 2, a given 1.5 is stored as 3.0.
    if (auto v = p.pointSize.Take()) app.m_cmdOptions.xyzImportValue = *v * s.unit;
    if (auto v = p.createAs.Take()) app.m_cmdOptions.xyzImportSwitch = *v;
  }
  if (Listed(id, {10412, 10043, 10185, kCmdLoadSymbol})) {
    if (auto v = p.fixedScale.Take()) SetFixedScale(app, s.current, *v);
    if (auto v = p.selectLoad.Take()) st.selectAfterLoading = *v;
  }
  if (id == kCmdLoadSymbol) {
    if (auto v = p.reference.Take()) app.m_fileCommandState.loadFileReferenceOnly = *v != 0;
  }
  if (id == kCmdSaveAs) {
    if (auto v = p.saveAs2D.Take()) st.saveAs2D = *v;
    if (auto v = p.saveDouble.Take()) st.saveDouble = *v;
    // Only a drawing with a selection can save the selection alone.
    if (auto v = p.selectOnly.Take(); v && s.doc && s.doc->HasSelection()) st.saveSelectedOnly = *v;
    if (auto v = p.saveHidden.Take()) st.saveHidden = *v;
  }
  return true;
}

bool TakeOtherFileRow(AutoStage& s) {
  CHALVApp& app = s.app;
  CAutoParameter& p = s.p;
  switch (s.command) {
    case kCmdSaveLayer:
      if (auto v = p.fileName.Take(); v && s.doc) s.doc->SetCommandPath(*v);
      if (auto v = p.saveAs2D.Take()) app.m_staged.saveAs2D = *v;
      if (auto v = p.saveDouble.Take()) app.m_staged.saveDouble = *v;
      if (auto v = p.saveHidden.Take()) app.m_staged.saveHidden = *v;
      // Each group of three digits is one layer number, so "001004" marks layers 1 and 4.
      ForEachListNumber(s, [&](int n) { MarkLayerForSaving(s.doc, n); });
      return true;
    case kCmdSelectionTypeFilter:
      ForEachListNumber(s, [&](int n) { SetOneShotFlag(app, n); });
      return true;
    case 10137:
      if (auto v = p.distance.Take(); v && s.doc) {
        // The number is written without decimals, so 12.6 becomes "13", and it is not scaled by
        // the drawing unit. The largest double needs 309 digits in this format, so 400 characters
        // hold any value with its sign and end mark.
        char text[400];
        std::snprintf(text, sizeof text, "%.0f", *v);
        s.doc->SetCommandText(text);
      }
      return true;
    case 10197:
      if (auto v = p.viewName.Take(); v && s.doc) s.doc->SetCommandText(*v);
      return true;
    default: return false;
  }
}

// The groups that share parameters are tested first, then the single commands in the switch, and
// the text commands last. Each group returns once it has matched, so an id is handled in one place
// only. Angles, counts and type codes are stored without the drawing unit.
bool TakeDrawingRow(AutoStage& s) {
  CHALVApp& app = s.app;
  CommandOptionValues& o = app.m_cmdOptions;
  CAutoParameter& p = s.p;
  const std::uint16_t id = s.command;
  const double u = s.unit;
  if (id == 10026) {
    // Only an exact 1 turns the switch on. A 2 gives 0 here, whereas OneZero would make it 1.
    if (auto v = p.createAs.Take()) o.curveSwitch = *v == 1 ? 1 : 0;
    return true;
  }
  if (Listed(id, {10030, 10074, 10075, 10202, 10468, 10474, 10487})) {
    if (auto v = p.createAs.Take()) SetCircleDrawAs(app, *v);
    if (id == 10474) {
      if (auto v = p.radius.Take()) o.circle[kCircleRadiusSlot] = *v * u;
    }
    if (id == 10202) {
      if (auto v = p.radius.Take()) app.m_staged.tangentCircleRadius = *v * u;
    }
    if (id == 10202 || id == 10487) {
      if (auto v = p.selectOnly.Take()) app.m_inputSettings.applyToSelection = *v != 0;
    }
    return true;
  }
  if (Listed(id, {10068, 10076, 10219, 10220, 10469, 10476, 10603})) {
    if (auto v = p.createAs.Take()) o.circleSwitch[kArcAsLineSlot] = *v;
    if (id == 10068) {
      if (auto v = p.angle.Take()) o.circle[kArcAngleSlot] = *v;
    }
    if (id == 10219 || id == 10603) {
      if (auto v = p.radius.Take()) o.circle[kArcRadiusSlot] = *v * u;
    }
    if (id == 10603) {
      if (auto v = p.length.Take()) o.circle[kTangentArcLengthSlot] = *v * u;
    }
    return true;
  }
  if (Listed(id, {10077, 10078, 10161})) {
    if (auto v = p.createAs.Take()) SetShapeCreateAs(app, *v);
    // Command 10161 does not take the side count, so a given count keeps its flag and waits for a
    // later command that uses it. The others store it in the options and also in the current
    // document, when there is one.
    if (id != 10161) {
      if (auto v = p.nSide.Take()) {
        o.polygonSides = *v;
        if (s.current) s.current->m_nPolygonSide = *v;
      }
    }
    if (id == 10078) {
      // Only the low byte is kept: 257 becomes 1 and -1 becomes 255.
      if (auto v = p.orientation.Take()) o.polygonType = static_cast<std::uint8_t>(*v & 0xFF);
    }
    if (id == 10161) {
      if (auto v = p.alignment.Take()) o.box2D = *v;
    }
    return true;
  }
  switch (id) {
    case 10204:
      if (auto v = p.length.Take()) app.m_staged.perpendicularLength = *v * u;
      return true;
    case 10323:
      if (auto v = p.width.Take()) o.perpendicularPlaneWidth = *v * u;
      return true;
    case 10079:
      if (auto v = p.thickness.Take()) o.wallThickness = *v * u;
      return true;
    case 10457:
      if (auto v = p.pointSize.Take()) o.pointMarkSize = *v * u;
      if (auto v = p.pointType.Take()) o.pointMarkType = *v;
      return true;
    case 10462:
      if (auto v = p.nSegment.Take()) o.segmentParts = *v;
      return true;
    case 10460:
      if (auto v = p.distance.Take()) o.offsetDistance = *v * u;
      return true;
    case 10540:
    case 10541:
    case 10542:
      if (id == 10542) {
        if (auto v = p.selectOnly.Take()) app.m_inputSettings.applyToSelection = *v != 0;
      }
      if (auto v = p.angle.Take()) app.m_dHatchAngle = *v;
      if (auto v = p.scaleFactor.Take()) app.m_dHatchScale = *v;
      if (auto v = p.patternType.Take()) app.m_nHatchID = *v;
      return true;
    case 10062:
    case 10064:
    case 10652: {
      // The references pick the fields of the solid being drawn, so the code below serves all
      // three commands. For 10064 they name the hemisphere counts, for 10652 the torus counts, and
      // otherwise those of the sphere. Longitude goes to the second count and latitude to the
      // first.
      std::int32_t& longitude = id == 10064 ? o.hemisphereSegments2 : id == 10652 ? o.torusSegments2 : o.sphereSegments2;
      std::int32_t& latitude = id == 10064 ? o.hemisphereSegments1 : id == 10652 ? o.torusSegments1 : o.sphereSegments1;
      if (auto v = p.orientation.Take()) SolidOrientation(app, id) = static_cast<std::uint8_t>(*v & 0xFF);
      if (auto v = p.nLongitude.Take()) longitude = *v;
      if (auto v = p.nLatitude.Take()) latitude = *v;
      return true;
    }
    case 10065:
    case 10067:
    case 10655:
    case 10653:
    case 10654:
      if (auto v = p.orientation.Take()) SolidOrientation(app, id) = static_cast<std::uint8_t>(*v & 0xFF);
      if (auto v = p.nFacet.Take()) SolidFacetCount(app, id) = *v;
      return true;
    case 10658:
      if (auto v = p.radius.Take()) o.roundedBoxRadius = *v;
      if (auto v = p.nFacet.Take()) o.roundedBoxSegments = *v;
      return true;
    case 10393:
      if (auto v = p.connectType.Take()) o.connectType = *v;
      if (auto v = p.nSurface.Take()) o.connectSegments1 = *v;
      if (auto v = p.nBreak.Take()) o.connectSegments2 = *v;
      return true;
    case 10205:
      if (auto v = p.nPlane1.Take()) o.patchSegments1 = *v;
      if (auto v = p.nPlane2.Take()) o.patchSegments2 = *v;
      return true;
    case 10178:
      if (auto v = p.hammerType.Take()) o.hammerSwitch1 = *v;
      if (auto v = p.radius.Take()) o.hammerValue = *v * u;
      if (auto v = p.hammerFreeEdge.Take()) o.hammerSwitch2 = *v;
      return true;
    default: break;
  }
  if (Listed(id, {10110, 10113, 10114, kCmdTextArc, kCmdTextBlock})) {
    if (auto v = p.textContent.Take()) {
      if (id == kCmdTextBlock) {
        // The text of a block is cut to kTextBlockMax before it is handed over.
        app.SetTextContent(CutToField(*v, StagedSettings::kTextBlockMax));
      } else {
        app.SetPulloutText(*v);
        // The document gets the staged text, read after SetPulloutText has run, and not the
        // client's string directly. The two calls must keep this order.
        if (s.doc) s.doc->SetCommandText(app.m_staged.currentText);
      }
    }
    if (id == kCmdTextArc) {
      if (auto v = p.textScale.Take()) app.m_dDefTextVScale = *v;
    }
    if (auto v = p.font.Take()) SetTextFontFace(app, *v);
    if (auto v = p.textSize.Take()) SetTextSize(app, s.current, *v * u);
    if (auto v = p.textStyle.Take()) app.SetTextFontStyle(*v);
    if (auto v = p.textJust.Take()) app.m_nDefTextAlign = *v;
    if (auto v = p.createAs.Take()) app.m_staged.textCreationMode = *v == 1 ? 1 : 0;
    return true;
  }
  return false;
}

// Covers the commands that change existing objects, and zooming. Several cases serve two commands
// that differ only in where a value is stored, and they choose the target from s.command.
bool TakeEditRow(AutoStage& s) {
  CHALVApp& app = s.app;
  CommandOptionValues& o = app.m_cmdOptions;
  CommandInputSettings& in = app.m_inputSettings;
  StagedSettings& st = app.m_staged;
  CAutoParameter& p = s.p;
  const double u = s.unit;
  switch (s.command) {
    case 10006:
    case 57637:
    case 10167:
    case 10168:
    case 10169:
    case 10170:
      if (auto v = p.fixedScale.Take()) SetFixedScale(app, s.current, *v);
      return true;
    case kCmdSelectionRotate:
      if (auto v = p.axis.Take()) {
        in.rotationAxis = *v;
        // The axis can change which command runs, so the stage's id is replaced by the variant
        // chosen for it. Without a given axis the id stays as it came. The angle below is stored
        // either way.
        s.command = SelectRotateVariant(s.doc, s.command, *v);
      }
      if (auto v = p.angle.Take()) o.rotateAngle = static_cast<float>(*v);
      return true;
    case 10192:
      if (auto v = p.xScale.Take()) o.scale[0] = static_cast<float>(*v);
      if (auto v = p.yScale.Take()) o.scale[1] = static_cast<float>(*v);
      if (auto v = p.zScale.Take()) o.scale[2] = static_cast<float>(*v);
      return true;
    case 10193:
      if (auto v = p.zoomFactor.Take()) o.zoomFactor = static_cast<float>(*v);
      return true;
    case 10194:
      if (auto v = p.axis.Take()) in.mirrorAxis = *v;
      return true;
    case 10195:
      if (auto v = p.endpointOnly.Take()) o.joinSwitch = OneZero(*v);
      // Command 10195 differs from 10196 only by the endpoint switch, so it goes on into the
      // shared part.
      [[fallthrough]];
    case 10196:
      if (auto v = p.selectOnly.Take()) in.applyToSelection = *v != 0;
      if (auto v = p.range2D.Take()) o.joinStretchSwitch = OneZero(*v);
      return true;
    case 10302:
    case 10305:
    case 10312:
    case 10313:
    case 10314:
    case 10522:
      if (auto v = p.selectOnly.Take()) in.applyToSelection = *v != 0;
      return true;
    case 10155:
    case 10156:
      if (auto v = p.trimShortEnd.Take()) app.m_bTrimShorterEnd = *v != 0;
      return true;
    case 10134:
    case 10135: {
      // One flag steers every value to the circular array or to the sweep. An angle of 90 goes to
      // circularArrayAngle for 10134 and to sweepAngle for 10135. The perpendicular switch is
      // taken for the circular array alone.
      const bool circular = s.command == 10134;
      if (auto v = p.nCopy.Take()) (circular ? o.circularArrayCount : o.sweepSegments) = *v;
      if (auto v = p.angle.Take()) (circular ? o.circularArrayAngle : o.sweepAngle) = static_cast<float>(*v);
      if (auto v = p.offset.Take()) (circular ? st.circularArrayOffset : st.sweepOffset) = static_cast<float>(*v * u);
      if (auto v = p.axis.Take()) (circular ? in.circularArrayAxis : in.sweepAxis) = *v;
      if (circular) {
        if (auto v = p.perpendicular.Take()) st.circularArrayPerpendicular = *v;
      }
      return true;
    }
    case 10392:
      if (auto v = p.nRepCopy1.Take()) o.arrayCopy[0] = *v;
      if (auto v = p.nRepCopy2.Take()) o.arrayCopy[1] = *v;
      if (auto v = p.nRepCopy3.Take()) o.arrayCopy[2] = *v;
      if (auto v = p.acurve.Take()) in.arrayAlongCurve = *v != 0;
      if (auto v = p.perpendicular.Take()) st.arrayPerpendicular = *v;
      return true;
    case kCmdExtrude:
      if (auto v = p.scaleFactor.Take()) {
        // One given factor replaces the varying scales, so the varying mode has to be turned off
        // with it. When no factor is given, both stay as they were.
        app.ResetVaryingScales(static_cast<float>(*v));
        in.extrudeVaryingScale = false;
      }
      if (auto v = p.acurve.Take()) o.extrudeAlongCurve = *v;
      if (auto v = p.perpendicular.Take()) st.extrudePerpendicular = *v;
      return true;
    case 10324:
    case 10325: {
      const std::size_t slot = s.command == 10324 ? CommandOptionValues::kChamferSlot : CommandOptionValues::kFilletSlot;
      // A chamfer takes the depth and a fillet the radius; the other parameter keeps its given
      // flag. The choice names the parameter itself, so Take clears the flag in the client's
      // object and not in a copy.
      if (auto v = (s.command == 10324 ? p.depth : p.radius).Take()) o.filletSize[slot] = *v * u;
      if (auto v = p.originalLines.Take()) o.filletSwitch[slot] = *v;
      return true;
    }
    case 10326:
      if (auto v = p.radius.Take()) o.filletSize[kFilletCornerSlot] = *v * u;
      if (auto v = p.nFacet.Take()) o.filletCornerSegments = *v;
      return true;
    case 10327:
      if (auto v = p.radius1.Take()) o.filletSize[kFilletEdgeSlot] = *v * u;
      if (auto v = p.radius2.Take()) o.filletSize[kFilletEdgeSlot + 1] = *v * u;
      if (auto v = p.nFacet.Take()) o.filletEdgeSegments = *v;
      return true;
    case kCmdZoom:
    case kCmdZoomResetSize:
      // The factor is used up here, while the fixed zoom below is read from its fields without
      // Take and so stays given. If it was never given, zoomSwitch is left alone.
      if (auto v = p.zoomFactor.Take()) o.zoomFactor = *v;
      // Every Zoom run with the object applies its fixed zoom again.
      if (p.zoomStatic.given != 0) o.zoomSwitch = p.zoomStatic.value == 1 ? 1 : 0;
      return true;
    default: return false;
  }
}

bool TakeHiddenLineRow(AutoStage& s) {
  if (!Listed(s.command, {kCmdHiddenLine, kCmdHiddenLineSection, kCmdHiddenLineAsked})) return false;
  StagedSettings& st = s.app.m_staged;
  // Without its dialogs the asking form runs as the plain one.
  if (s.command == kCmdHiddenLineAsked && s.doc && !s.doc->m_bDialogsAllowed) Switch(s, kCmdHiddenLine);
  TakeShowSwitches(s, st.hideShow);
  // A given range type decides the form whatever the command was: 1 leads to the section form and
  // any other value to the plain one, so even the asking form is replaced. Without it, a section
  // command stays a section command.
  if (auto v = s.p.rangeType.Take()) {
    st.hideRangeType = *v;
    Switch(s, st.hideRangeType == 1 ? kCmdHiddenLineSection : kCmdHiddenLine);
  }
  return true;
}

bool TakeShadingRow(AutoStage& s) {
  if (!Listed(s.command, {kCmdShade, kCmdShadeOther, kCmdShadeOtherSection, kCmdShadeSection, kCmdShadingAsked}))
    return false;
  StagedSettings& st = s.app.m_staged;
  // The asking form becomes plain shading when the document allows no dialogs. This comes before
  // the range type, which can still turn it into the section form.
  if (s.command == kCmdShadingAsked && s.doc && !s.doc->m_bDialogsAllowed) Switch(s, kCmdShade);
  TakeShowSwitches(s, st.shadeShow);
  if (auto v = s.p.rangeType.Take()) {
    st.shadeRangeType = *v;
    // Read before Switch replaces s.command. The range type changes only between whole and section
    // and keeps the kind of shading: 10015 with range type 1 becomes 10296, and 10297 with 0
    // becomes 10014. The asking form counts as plain shading.
    const bool other = s.command == kCmdShadeOther || s.command == kCmdShadeOtherSection;
    if (st.shadeRangeType == 1) {
      Switch(s, other ? kCmdShadeOtherSection : kCmdShadeSection);
    } else {
      Switch(s, other ? kCmdShadeOther : kCmdShade);
    }
  }
  return true;
}

}  // namespace

}  // namespace paramstage

void CHALVApp::ApplyAutomationParameters(CHALVDoc* doc, std::uint16_t commandId) {
  // Cleared before the test for a parameter object, so the flag of an earlier command does not
  // survive when there is no object or the value is not given.
  m_bMoreInputFollows = false;
  CAutoParameter* parameters = m_pAutomationParameter;
  if (!parameters) return;
  // Every command takes this one.
  if (const std::optional<std::int32_t> incomplete = parameters->incomplete.Take())
    m_bMoreInputFollows = *incomplete != 0;
  // Without a document lengths are stored as given.
  const double unit = doc ? doc->m_dDrawingUnit : 1.0;
  // The stage carries two documents: the one passed in, which receives paths, texts and command
  // ids, and the current one, which some settings also update. Either can be null, and the rows
  // test them separately.
  paramstage::AutoStage stage{*this, doc, GetCurrentDocument(), unit, commandId, *parameters};
  using namespace paramstage;
  // The first row that returns true ends the chain, so an id listed in two rows would be handled
  // only by the earlier one.
  if (TakeFileRow(stage) || TakeOtherFileRow(stage) || TakeDrawingRow(stage) || TakeEditRow(stage) ||
      TakeHiddenLineRow(stage) || TakeShadingRow(stage))
    return;
  // Whatever no other row claimed ends up here, including ids that none of them know.
  TakeDimensionAutomationRow(stage);
}
