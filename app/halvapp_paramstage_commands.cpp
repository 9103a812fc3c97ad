// The pending-parameter rows of the drawing, editing and view commands.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "app/paramstage_pending.h"
#include "app/paramstage_shared.h"
#include "document/halvdoc.h"
#include "view/halvview.h"

namespace paramstage {

namespace {

using Row = void (*)(const PendingValue&);
// One line of the kRows table: the ids that share a handler, and the handler. The lambdas in the
// table capture nothing, so each converts to the plain function pointer Row. The id lists are
// filled by aggregate initialization, which keeps their arrays alive as long as the static table;
// a constructor here that copied a list would leave it pointing at an array that is gone.
struct CommandRow {
  std::initializer_list<std::uint16_t> ids;
  Row apply;
};

constexpr double kPi = 3.1415926535898;
constexpr double kViewZoomLow = 0.00001;
// The upper end for both the zoom and the eye distance in ViewRow; the value itself is already
// refused.
constexpr double kViewLimit = 1e10;
constexpr double kHatchScaleLow = 0.001;
constexpr double kHatchScaleHigh = 1e8;
// The highest table index a filed pair may name, so entries 0 to 198 can be set.
constexpr std::int32_t kLastVaryingScaleEntry = 198;
// kChamfer and kFillet index filletSize and filletSwitch alike, so a command finds its size and
// its switch under the same slot.
constexpr std::size_t kChamfer = CommandOptionValues::kChamferSlot;
constexpr std::size_t kFillet = CommandOptionValues::kFilletSlot;

// Only whole numbers 0, 1 and 2 choose a Draw As.
std::optional<std::int32_t> ChoiceOf(const PendingValue& v) {
  const std::optional<double> n = v.Number();
  // A fraction gives no choice instead of being cut down: 2.0 yields 2, while 1.5 yields nothing
  // and the setting stays. Integer() would have turned 1.5 into 1.
  if (!n || std::trunc(*n) != *n) return std::nullopt;
  return TruncateToInt(*n);
}

// The caller passes the set to change, so shadeShow, hideShow and sectionShow keep separate
// answers to the same four parameter ids. Text that is not a single number leaves the set alone,
// and so does another parameter id, which is why the rows can call this without testing the id
// first.
void SetShowSwitch(const PendingValue& v, StagedShowSwitches& s) {
  const std::optional<std::int32_t> f = v.Flag();
  if (!f) return;
  switch (v.param) {
    case 41074: s.showText = *f; break;
    case 41075: s.showDimension = *f; break;
    case 41076: s.showLines = *f; break;
    case 41077: s.showArrow = *f; break;
    default: break;
  }
}

// One number from 1 to 4 carries two settings: the pair it falls in gives shadeMode, and odd or
// even gives shadeSwitch. So 3 stores mode 2 with switch 0, and 2 stores mode 1 with switch 1. A
// number such as 0 or 2.5 matches no test and keeps both.
void SetShadeMode(const PendingValue& v) {
  const std::optional<double> n = v.Number();
  if (!n) return;
  StagedSettings& s = v.app.m_staged;
  if (*n == 1.0 || *n == 2.0) s.shadeMode = 1;
  if (*n == 3.0 || *n == 4.0) s.shadeMode = 2;
  if (*n == 1.0 || *n == 3.0) s.shadeSwitch = 0;
  if (*n == 2.0 || *n == 4.0) s.shadeSwitch = 1;
}

// Multiplies by the drawing unit that ApplyPendingParameters put into the value: with a unit of
// 25.4, a filed 2 is stored as 50.8. The unit is 1.0 when there is no document or its unit is
// zero. Text that is not exactly one number leaves the target as it was, a rule the helpers below
// share.
void Scaled(const PendingValue& v, double& target) {
  if (const std::optional<double> n = v.Number()) target = *n * v.unit;
}
// For values stored as filed. The choice between this and Scaled shows only when the drawing unit
// is not 1.0, so try a change of helper in a drawing with another unit.
void Plain(const PendingValue& v, double& target) {
  if (const std::optional<double> n = v.Number()) target = *n;
}
void PlainFloat(const PendingValue& v, float& target) {
  if (const std::optional<double> n = v.Number()) target = static_cast<float>(*n);
}
void Integer(const PendingValue& v, std::int32_t& target) {
  if (const std::optional<std::int32_t> n = v.Integer()) target = *n;
}
// Keeps the low eight bits of the whole number, so 257 is stored as 1.
void Byte(const PendingValue& v, std::uint8_t& target) {
  if (const std::optional<std::int32_t> n = v.Integer()) target = static_cast<std::uint8_t>(*n);
}
// A nonzero number counts as on, so 5 stores 1. PendingValue::ZeroOne is the stricter form: it
// ignores 5 and keeps the old setting. Swapping one for the other in a row changes what such input
// does.
void Flag(const PendingValue& v, std::int32_t& target) {
  if (const std::optional<std::int32_t> n = v.Flag()) target = *n;
}
void Flag(const PendingValue& v, bool& target) {
  if (const std::optional<std::int32_t> n = v.Flag()) target = *n != 0;
}

// The viewing parameters of the current document's active view.
void ViewRow(const PendingValue& v) {
  // The target is the active view of v.current, which need not be the document in v.doc. Without a
  // current document or such a view the value is dropped.
  CHALVView* view = v.current ? v.current->ActiveDrawingView() : nullptr;
  if (!view) return;
  // A reference into the view, so the cases below change its parameters in place; nothing here
  // redraws it.
  ViewParameters& p = view->currentView;
  std::array<double, 3> n{};
  switch (v.param) {
    case 41010:
      if (const std::optional<double> proj = v.Number()) p.viewProj = *proj == 1.0 ? 1 : 0;
      break;
    case 41008:
      if (v.Numbers(3, n)) {
        // Filed in degrees and kept in radians: 90 becomes about 1.5708. Exactly three numbers are
        // needed, so one angle cannot be changed alone.
        p.viewXAngle = n[0] * kPi / 180.0;
        p.viewYAngle = n[1] * kPi / 180.0;
        p.viewZAngle = n[2] * kPi / 180.0;
      }
      break;
    case 41035:
      // Both limits are excluded, which also refuses zero and negative zooms; the view then keeps
      // the zoom it had.
      if (const std::optional<double> zoom = v.Number(); zoom && *zoom > kViewZoomLow && *zoom < kViewLimit)
        p.viewZoom = *zoom;
      break;
    case 41050:
      if (v.Numbers(3, n))
        for (std::size_t i = 0; i < 3; ++i) p.viewVRP[i] = n[i] * v.unit;
      break;
    case 41051:
      if (v.Numbers(3, n)) {
        // The length is compared after scaling. With a unit of 2, the values 3, 4, 0 give 5 * 2 =
        // 10, which passes, and 6, 8, 0 is stored. The values 0, 0, 0 give 0 and are refused, so
        // the old eye position stays whole.
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]) * v.unit;
        // The eye stays at least one drawing unit from the target.
        if (length >= v.unit && length < kViewLimit)
          for (std::size_t i = 0; i < 3; ++i) p.viewPRP[i] = n[i] * v.unit;
      }
      break;
    default: break;
  }
}

// The same parameter id changes its meaning from row to row: 41010 is the projection in ViewRow
// but the hatch id for 10540. A handler therefore tests the parameter and, where its commands
// differ, the command too. A parameter that passes none of the tests changes nothing.
const CommandRow kRows[] = {
    {{10006, 57637, 10167, 10168, 10169, 10170},
     [](const PendingValue& v) {
       if (v.param == 41010) Flag(v, v.app.m_inputSettings.mergeOriginalScale);
       if (v.param == 41030 && v.command == 57637) Flag(v, v.app.m_staged.selectAfterLoading);
     }},
    {{10009}, ViewRow},
    {{10014, 10015, 10296, 10297, 10299},
     [](const PendingValue& v) {
       if (v.param == 41116) SetShadeMode(v);
       SetShowSwitch(v, v.app.m_staged.shadeShow);
     }},
    {{10021, 10295, 10298}, [](const PendingValue& v) { SetShowSwitch(v, v.app.m_staged.hideShow); }},
    {{10018},
     [](const PendingValue& v) {
       if (v.param == 41021) {
         if (const std::optional<double> n = v.Number()) {
           v.app.m_cmdOptions.arrowSize = *n;
           if (v.current) v.current->m_dArrowSize = *n;
         }
       }
       if (v.param == 41010) {
         // The dimension style and the current document each hold the arrowhead type, the document
         // in 16 bits; both are written so that they agree.
         if (const std::optional<std::int32_t> n = v.Integer()) {
           v.app.m_dimStyle.m_nDimArrowType = *n;
           if (v.current) v.current->m_nDimArrowheadType = static_cast<std::int16_t>(*n);
         }
       }
     }},
    {{10026}, [](const PendingValue& v) { if (v.param == 41010) v.ZeroOne(v.app.m_cmdOptions.curveSwitch); }},
    {{10030, 10074, 10075, 10202, 10468, 10474, 10487},
     [](const PendingValue& v) {
       if (v.param == 41010) {
         if (const std::optional<std::int32_t> mode = ChoiceOf(v)) SetCircleDrawAs(v.app, *mode);
       }
       // 41009 goes to a separate setting for each of these two commands; the other commands of
       // the row ignore it.
       if (v.param == 41009 && v.command == 10474) Scaled(v, v.app.m_cmdOptions.circle[kCircleRadiusSlot]);
       if (v.param == 41009 && v.command == 10202) Scaled(v, v.app.m_staged.tangentCircleRadius);
       if (v.param == 41030 && (v.command == 10202 || v.command == 10487))
         v.ZeroOne(v.app.m_inputSettings.applyToSelection);
     }},
    {{10062, 10064, 10652},
     [](const PendingValue& v) {
       CommandOptionValues& o = v.app.m_cmdOptions;
       // The references pick the command's own counts once, so the tests below need no look at the
       // command. The sphere's counts are the last alternative: an id added to this row without a
       // branch here would overwrite them.
       std::int32_t& longitude = v.command == 10064 ? o.hemisphereSegments2
                                 : v.command == 10652 ? o.torusSegments2 : o.sphereSegments2;
       std::int32_t& latitude = v.command == 10064 ? o.hemisphereSegments1
                                : v.command == 10652 ? o.torusSegments1 : o.sphereSegments1;
       // SolidOrientation returns a reference to the setting, which Byte then writes in place;
       // SolidFacetCount is used the same way in the next row.
       if (v.param == 41004) Byte(v, SolidOrientation(v.app, v.command));
       if (v.param == 41006) Integer(v, longitude);
       if (v.param == 41005) Integer(v, latitude);
     }},
    {{10065, 10067, 10653, 10654, 10655, 10658},
     [](const PendingValue& v) {
       if (v.param == 41007) Integer(v, SolidFacetCount(v.app, v.command));
       if (v.param == 41004 && v.command != 10658) Byte(v, SolidOrientation(v.app, v.command));
       if (v.param == 41009 && v.command == 10658) Plain(v, v.app.m_cmdOptions.roundedBoxRadius);
     }},
    {{10068, 10076, 10219, 10220, 10469, 10476, 10600, 10602, 10603},
     [](const PendingValue& v) {
       CommandOptionValues& o = v.app.m_cmdOptions;
       // The whole row shares this one switch, so a value filed for one command also holds for the
       // others.
       if (v.param == 41010) Flag(v, o.circleSwitch[kArcAsLineSlot]);
       if (v.param == 41008 && v.command == 10068) Plain(v, o.circle[kArcAngleSlot]);
       if (v.param == 41009 && (v.command == 10219 || v.command == 10603)) Scaled(v, o.circle[kArcRadiusSlot]);
       if (v.param == 41013 && v.command == 10603) Scaled(v, o.circle[kTangentArcLengthSlot]);
     }},
    {{10077, 10078},
     [](const PendingValue& v) {
       if (v.param == 41010) {
         if (const std::optional<std::int32_t> mode = ChoiceOf(v)) SetShapeCreateAs(v.app, *mode);
       }
       if (v.param == 41016) {
         if (const std::optional<std::int32_t> n = v.Integer()) {
           v.app.m_cmdOptions.polygonSides = *n;
           if (v.current) v.current->m_nPolygonSide = static_cast<std::int16_t>(*n);
         }
       }
       if (v.param == 41004 && v.command == 10078) Byte(v, v.app.m_cmdOptions.polygonType);
     }},
    {{10079}, [](const PendingValue& v) { if (v.param == 41017) Scaled(v, v.app.m_cmdOptions.wallThickness); }},
    {{10122},
     [](const PendingValue& v) {
       if (v.param != 41010) return;
       if (const std::optional<std::int32_t> n = v.Integer()) SetOneShotFlag(v.app, *n);
     }},
    {{10123, 10124, 10404, 10405, 10406, 10429, 10646},
     [](const PendingValue& v) {
       if (v.param == 41037 && v.doc) v.doc->SetCommandPath(v.text);
       if (v.param == 41010 && v.command == 10406) {
         // Three outcomes: 1 stores 1, 0 stores 0, and another number, such as 2, stores -1.
         if (const std::optional<double> n = v.Number())
           v.app.m_staged.namedToolboxShow = *n == 1.0 ? 1 : *n != 0.0 ? -1 : 0;
       }
     }},
    {{10134, 10135},
     [](const PendingValue& v) {
       CommandOptionValues& o = v.app.m_cmdOptions;
       // Both commands take the same parameter ids but keep separate settings; this picks the side
       // for each case below.
       const bool circular = v.command == 10134;
       std::array<double, 3> n{};
       switch (v.param) {
         case 41026: Integer(v, circular ? o.circularArrayCount : o.sweepSegments); break;
         case 41008: PlainFloat(v, circular ? o.circularArrayAngle : o.sweepAngle); break;
         // The product is formed in double and narrowed to float last.
         case 41012:
           if (v.Numbers(1, n))
             (circular ? v.app.m_staged.circularArrayOffset : v.app.m_staged.sweepOffset) =
                 static_cast<float>(n[0] * v.unit);
           break;
         case 41028:
           Integer(v, circular ? v.app.m_inputSettings.circularArrayAxis : v.app.m_inputSettings.sweepAxis);
           break;
         // Has an effect for 10134 only; for 10135 the value is passed over.
         case 41090:
           if (circular) Integer(v, v.app.m_staged.circularArrayPerpendicular);
           break;
         default: break;
       }
     }},
    {{10137}, [](const PendingValue& v) { if (v.param == 41013 && v.doc) v.doc->SetCommandText(v.text); }},
    {{10151},
     [](const PendingValue& v) {
       std::array<double, 3> n{};
       // The pair is an entry index and its factor. Filing 0, 1.5 and then 3, 2 sets the table to
       // 1.5 and then entry 3 to 2. The pair with index 0 has to come first, since it resets the
       // entries filed before it.
       if (v.param == 41027 && v.Numbers(2, n)) {
         const std::int32_t k = TruncateToInt(n[0]);
         // Tested while still signed: a negative index cast to size_t would point far outside the
         // table.
         if (k >= 0 && k <= kLastVaryingScaleEntry) {
           // The first value fills the table; later ones override one entry.
           if (k == 0) v.app.ResetVaryingScales(static_cast<float>(n[1]));
           v.app.m_varyingScales.factors[static_cast<std::size_t>(k)] = static_cast<float>(n[1]);
         }
       }
       if (v.param == 41010) Flag(v, v.app.m_inputSettings.extrudeVaryingScale);
       if (v.param == 41089) Flag(v, v.app.m_cmdOptions.extrudeAlongCurve);
       if (v.param == 41090) Flag(v, v.app.m_staged.extrudePerpendicular);
     }},
    {{10155, 10156}, [](const PendingValue& v) { if (v.param == 41010) v.ZeroOne(v.app.m_bTrimShorterEnd); }},
    {{10161},
     [](const PendingValue& v) {
       if (v.param == 41010) {
         // The value for 3-D drawings, whatever the active drawing is.
         const std::optional<double> n = v.Number();
         // The filed numbers are one higher than the stored ones: 1 stores 0 and 2 stores 1.
         // Others, 0 included, leave the setting alone.
         if (n && *n == 1.0) v.app.m_cmdOptions.saveAsLine = 0;
         if (n && *n == 2.0) v.app.m_cmdOptions.saveAsLine = 1;
       }
       if (v.param == 41004) Flag(v, v.app.m_cmdOptions.box2D);
     }},
    {{kCmdSelectionRotate},
     [](const PendingValue& v) {
       if (v.param == 41028) {
         // The axis is stored and also handed to SelectRotateVariant with the command's document,
         // so the setting and that call get the same number.
         if (const std::optional<std::int32_t> axis = v.Integer()) {
           v.app.m_inputSettings.rotationAxis = *axis;
           SelectRotateVariant(v.doc, v.command, *axis);
         }
       }
       if (v.param == 41008) PlainFloat(v, v.app.m_cmdOptions.rotateAngle);
     }},
    {{10178},
     [](const PendingValue& v) {
       CommandOptionValues& o = v.app.m_cmdOptions;
       if (v.param == 41010) Integer(v, o.hammerSwitch1);
       if (v.param == 41009) Scaled(v, o.hammerValue);
       if (v.param == 41069) {
         // The sense is reversed: a filed 0 stores 1, and a nonzero number stores 0.
         if (const std::optional<std::int32_t> f = v.Flag()) o.hammerSwitch2 = *f == 0 ? 1 : 0;
       }
     }},
    {{10192},
     [](const PendingValue& v) {
       std::array<double, 3> n{};
       // A single number is not spread over the three axes; 2 alone changes nothing, while 2, 2, 2
       // sets all of them.
       if (v.param == 41027 && v.Numbers(3, n))
         for (std::size_t i = 0; i < 3; ++i) v.app.m_cmdOptions.scale[i] = static_cast<float>(n[i]);
     }},
    {{10193},
     [](const PendingValue& v) {
       // Taken as a float, as the selection zoom keeps it.
       if (const std::optional<double> n = v.Number(); n && v.param == 41035)
         v.app.m_cmdOptions.zoomFactor = static_cast<float>(*n);
     }},
    {{10194},
     [](const PendingValue& v) {
       if (v.param == 41028) Integer(v, v.app.m_inputSettings.mirrorAxis);
       if (v.param == 41010) Flag(v, v.app.m_staged.mirrorSwitch);
     }},
    {{10195, 10196},
     [](const PendingValue& v) {
       if (v.param == 41029 && v.command == 10195) v.ZeroOne(v.app.m_cmdOptions.joinSwitch);
       if (v.param == 41031) v.ZeroOne(v.app.m_cmdOptions.joinStretchSwitch);
       if (v.param == 41030) v.ZeroOne(v.app.m_inputSettings.applyToSelection);
     }},
    {{10197}, [](const PendingValue& v) { if (v.param == 41018 && v.doc) v.doc->SetCommandText(v.text); }},
    {{10204}, [](const PendingValue& v) { if (v.param == 41013) Scaled(v, v.app.m_staged.perpendicularLength); }},
    {{10205},
     [](const PendingValue& v) {
       std::array<double, 3> n{};
       if (v.param == 41034 && v.Numbers(2, n)) {
         v.app.m_cmdOptions.patchSegments1 = TruncateToInt(n[0]);
         v.app.m_cmdOptions.patchSegments2 = TruncateToInt(n[1]);
       }
     }},
    {{kCmdZoom, kCmdZoomResetSize},
     [](const PendingValue& v) {
       if (v.param == 41035) Plain(v, v.app.m_cmdOptions.zoomFactor);
       if (v.param == 41010) v.ZeroOne(v.app.m_cmdOptions.zoomSwitch);
     }},
    {{10302, 10305, 10312, 10313, 10314, 10522},
     [](const PendingValue& v) { if (v.param == 41030) v.ZeroOne(v.app.m_inputSettings.applyToSelection); }},
    {{10323},
     [](const PendingValue& v) { if (v.param == 41014) Scaled(v, v.app.m_cmdOptions.perpendicularPlaneWidth); }},
    {{10324, 10325},
     [](const PendingValue& v) {
       CommandOptionValues& o = v.app.m_cmdOptions;
       const std::size_t slot = v.command == 10324 ? kChamfer : kFillet;
       // The size comes under a different id for each command, 41011 for 10324 and 41009 for
       // 10325, while the switch is 41010 for both.
       if (v.param == (v.command == 10324 ? 41011 : 41009)) Scaled(v, o.filletSize[slot]);
       if (v.param == 41010) Flag(v, o.filletSwitch[slot]);
     }},
    {{10326},
     [](const PendingValue& v) {
       if (v.param == 41009) Scaled(v, v.app.m_cmdOptions.filletSize[kFilletCornerSlot]);
       if (v.param == 41007) Integer(v, v.app.m_cmdOptions.filletCornerSegments);
     }},
    {{10327},
     [](const PendingValue& v) {
       std::array<double, 3> n{};
       // Two radii in one value, stored in neighbouring slots of filletSize; one number alone
       // leaves both as they were.
       if (v.param == 41009 && v.Numbers(2, n)) {
         v.app.m_cmdOptions.filletSize[kFilletEdgeSlot] = n[0] * v.unit;
         v.app.m_cmdOptions.filletSize[kFilletEdgeSlot + 1] = n[1] * v.unit;
       }
       if (v.param == 41007) Integer(v, v.app.m_cmdOptions.filletEdgeSegments);
     }},
    {{10392},
     [](const PendingValue& v) {
       std::array<double, 3> n{};
       if (v.param == 41026 && v.Numbers(3, n))
         for (std::size_t i = 0; i < 3; ++i) v.app.m_cmdOptions.arrayCopy[i] = TruncateToInt(n[i]);
       if (v.param == 41089) Flag(v, v.app.m_inputSettings.arrayAlongCurve);
       if (v.param == 41090) Flag(v, v.app.m_staged.arrayPerpendicular);
     }},
    {{10393},
     [](const PendingValue& v) {
       if (v.param == 41010) Integer(v, v.app.m_cmdOptions.connectType);
       if (v.param == 41032) Integer(v, v.app.m_cmdOptions.connectSegments1);
       if (v.param == 41033) Integer(v, v.app.m_cmdOptions.connectSegments2);
     }},
    {{10417, 10418}, [](const PendingValue& v) { if (v.param == 41010) Integer(v, v.app.m_automation.selectMode); }},
    {{10457},
     [](const PendingValue& v) {
       if (v.param == 41021) Scaled(v, v.app.m_cmdOptions.pointMarkSize);
       if (v.param == 41010) Integer(v, v.app.m_cmdOptions.pointMarkType);
     }},
    {{10460}, [](const PendingValue& v) { if (v.param == 41055) Scaled(v, v.app.m_cmdOptions.offsetDistance); }},
    {{10462}, [](const PendingValue& v) { if (v.param == 41056) Integer(v, v.app.m_cmdOptions.segmentParts); }},
    {{10540, 10541, 10542},
     [](const PendingValue& v) {
       if (v.param == 41030 && v.command == 10542) v.ZeroOne(v.app.m_inputSettings.applyToSelection);
       if (v.param == 41027) {
         // Both limits are excluded, so zero and negative scales are refused. The drawing unit is
         // not applied.
         if (const std::optional<double> n = v.Number(); n && *n > kHatchScaleLow && *n < kHatchScaleHigh)
           v.app.m_dHatchScale = *n;
       }
       if (v.param == 41008) Plain(v, v.app.m_dHatchAngle);
       if (v.param == 41010) Integer(v, v.app.m_nHatchID);
     }},
    {{10606},
     [](const PendingValue& v) {
       // In the order of the box: marks, distance, divisions, large and
       // small tick length, the Change switch.
       CommandOptionValues& o = v.app.m_cmdOptions;
       switch (v.param) {
         case 41056: Integer(v, o.tickCount); break;
         case 41055: Scaled(v, o.tickValue1); break;
         case 41083: Integer(v, o.tickSwitch1); break;
         case 41084: Scaled(v, o.tickValue3); break;  // the large mark's length
         case 41085: Scaled(v, o.tickValue2); break;  // the small mark's length
         case 41010: Flag(v, o.tickSwitch2); break;
         default: break;
       }
     }},
    {{10607},
     [](const PendingValue& v) {
       if (v.param == 41010) Integer(v, v.app.m_cmdOptions.slantAxis);
       if (v.param == 41008) Plain(v, v.app.m_cmdOptions.slantAngle);
     }},
    {{12508},
     [](const PendingValue& v) {
       // SetShowSwitch knows four ids, 41074 to 41077, so the fifth switch of this command is
       // taken here.
       if (v.param == 41091) Flag(v, v.app.m_staged.sectionFifthSwitch);
       SetShowSwitch(v, v.app.m_staged.sectionShow);
     }},
    {{12510}, [](const PendingValue& v) { if (v.param == 41116) SetShadeMode(v); }},
};

}  // namespace

// True means that the command has a row, not that the value was used. ApplyPendingParameters then
// skips the text, dimension and file functions, so a command listed here gets nothing from them,
// even for a parameter its handler ignores.
bool ApplyCommandParameter(const PendingValue& v) {
  for (const CommandRow& row : kRows) {
    // The search stops at the first row that lists the command; a second row with the same id
    // would not be reached.
    if (std::find(row.ids.begin(), row.ids.end(), v.command) == row.ids.end()) continue;
    row.apply(v);
    return true;
  }
  return false;
}

}  // namespace paramstage
