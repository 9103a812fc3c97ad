// The command-specific lines of a recorded command: one row per command
// family, each writing the settings the command ran with, as the pending
// parameter stage reads them back when the block is played.

#include <algorithm>
#include <initializer_list>

#include "app/halvapp.h"
#include "app/paramstage_shared.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/recorder.h"
#include "view/halvview.h"

namespace {

// Writes the settings of one command as numbered parameter lines through a BlockWriter on the
// caller's string. WriteCommandParameters gathers the application, the document, the drawing unit
// and the command text into a Context, then walks kRows for the first row that lists the command's
// id and calls that row's function. The values are the application's settings at the moment of the
// call, so a call made after they have changed records the newer ones. A command that no row lists
// adds nothing except its own text when that text is already a parameter line.
constexpr double kPi = 3.1415926535898;

// The references and the writer belong to the caller's stack frame, so a Context must not outlive
// the WriteCommandParameters call that builds it.
struct Context {
  CHALVApp& app;
  CHALVDoc& doc;
  recorder::BlockWriter& w;
  std::uint16_t command;
  // Read only by the row for 10417 and 10418, where bit value 4 adds 1 and bit value 8 adds 2:
  // flags of 12 are recorded as 3.
  std::int32_t flags;
  // The divisor that turns stored lengths into drawing units. It is never zero, because a zero
  // unit in the document is replaced by 1.0 when the Context is built, so the rows divide without
  // a test.
  double unit;
  std::string text;  // the running command's text argument
  // True when the text begins with '<'. The text has then already been written as a raw line, and
  // FileName uses this to avoid writing it a second time as a quoted name.
  bool textIsParameter = false;
};

using Row = void (*)(Context&);
// The list refers to an array of ids and does not own it. That array lives as long as the table
// because the rows are brace-initialised directly in kRows; a row built in a local and copied
// elsewhere would be left with a dangling list.
struct RecordRow {
  std::initializer_list<std::uint16_t> ids;
  Row write;
};

// F: the file the command worked on.
void FileName(Context& c) {
  // An empty text is still written here, as an empty quoted name; the rows that must leave out an
  // empty text test for it themselves.
  if (!c.textIsParameter) c.w.Quoted(41037, c.text);
}

void ShowSwitches(Context& c, const StagedShowSwitches& s) {
  c.w.Int(41074, s.showText);
  c.w.Int(41075, s.showDimension);
  c.w.Int(41076, s.showLines);
  c.w.Int(41077, s.showArrow);
}

// The circles' Draw As: 1 as lines, 2 in a plane, 0 a circle.
int CircleDrawAs(const CHALVApp& app) {
  // The line switch is tested first, so it wins when both switches are on and the result is 1, not
  // 2.
  if (app.m_cmdOptions.circleSwitch[kCircleAsLineSlot] != 0) return 1;
  if (app.m_cmdOptions.circleSwitch[kCircleAsPlaneSlot] != 0) return 2;
  return 0;
}

void SaveAsTwoD(Context& c) {
  const StagedSettings& s = c.app.m_staged;
  // Nothing is written when the 2D switch is off, so the absence of 41053 is what records "not
  // 2D". With the switch on, the value is 2 if saveHidden is also set and 1 if not.
  if (s.saveAs2D != 0) c.w.Int(41053, s.saveHidden != 0 ? 2 : 1);
}

// The text style number of the text commands: 1 bold, plus 2 italic.
int TextStyle(const CHALVApp& app) {
  // Only a weight above 400 counts as bold: weight 700 with italic gives 1 + 2 = 3, while weight
  // 400 with italic gives 2.
  return (app.m_defaultFont.weight > 400 ? 1 : 0) + (app.m_defaultFont.italic != 0 ? 2 : 0);
}

// T: the text commands.
void TextLines(Context& c) {
  const CHALVApp& app = c.app;
  c.w.Int(41019, TextStyle(app));
  c.w.Int(41020, app.m_nDefTextAlign);
  // The stored size is divided by the unit, so a size of 24 with a unit of 12 is recorded as 2.
  // The angle on the next line is not a length and stays as it is.
  c.w.Real(41021, app.m_dDefTextSize / c.unit);
  if (c.command != 10114) c.w.Real(41008, app.m_dDefTextAngle);
  c.w.Quoted(41022, app.GetTextFontName());
  if (c.command == 10113) c.w.Int(41010, app.m_staged.textCreationMode != 0 ? 1 : 0);
  if (c.command == 10539) {
    // Command 10539 takes its text from the application's text content, and the other text
    // commands take it from the command text. The view does not own the characters, so the content
    // must not change while the loop below consumes it.
    std::string_view content = app.m_strTextContent;
    // Written once, ahead of the text lines, and only when the content holds at least one CR LF
    // pair; a single line of text goes without it.
    if (!content.empty() && content.find("\r\n") != std::string_view::npos) c.w.Marker(41072);
    // Each pass takes one line off the front. "A", CR LF, CR LF, "B" gives 41018 with A, the
    // marker 41073 for the empty line, then 41018 with B. A pair at the very end leaves the view
    // empty and ends the loop, so no further line is written for it. A lone CR or LF is not a
    // break and stays inside the quoted text.
    while (!content.empty()) {
      const std::size_t end = content.find("\r\n");
      if (end == std::string_view::npos) {
        c.w.Quoted(41018, content);
        break;
      }
      if (end == 0)
        c.w.Marker(41073);
      else
        c.w.Quoted(41018, content.substr(0, end));
      // Skips the line and its two-character break. This also moves an empty line forward, without
      // which the loop would never end.
      content.remove_prefix(end + 2);
    }
  } else if (!c.text.empty()) {
    c.w.Quoted(41018, c.text);
  }
  if (c.command == 10472) c.w.Real(41027, app.m_dDefTextVScale);
  if (c.command == 10539) c.w.Real(41055, app.m_staged.textLineSpacing);
}

// The sub-type choice of a dimension as the number its parameter takes.
int DimensionSubType(const DimensionStyle& d, std::uint16_t command) {
  // Anything other than 10448 counts as 1, so an unset sub-type is recorded as 1 here, whereas the
  // circular mapping below falls back to 0.
  const auto progressive = [](std::uint16_t code) { return code == 10448 ? 2 : 1; };
  // The results do not follow the order of the codes: 10446 gives 1, 10448 gives 2 and 10445 gives
  // 3.
  const auto circular = [](std::uint16_t code) {
    return code == 10445 ? 3 : code == 10446 ? 1 : code == 10448 ? 2 : 0;
  };
  switch (command) {
    case 10120:
    case 10444:
      // Codes 10494 to 10497 become 1 to 4, for example 10496 - 10493 = 3. The range test keeps
      // any other stored code from producing a stray number and gives 0.
      return d.m_wDimLineType >= 10494 && d.m_wDimLineType <= 10497 ? d.m_wDimLineType - 10493 : 0;
    case 10432: return progressive(d.m_wDimProgressType);
    case 10449: return progressive(d.m_wDimBaseType);
    case 10456: return progressive(d.m_wDimExtendType);
    case 10441: return circular(d.m_wDimDiameterType);
    case 10442: return circular(d.m_wDimRadiusType);
    // The remaining dimension commands have no sub-type here, but DimensionLines still writes the
    // 0 as their 41028 line.
    default: return 0;
  }
}

// D: the dimension commands, with the text settings of their own kind.
void DimensionLines(Context& c) {
  const CHALVApp& app = c.app;
  const DimensionStyle& d = app.m_dimStyle;
  const std::uint16_t id = c.command;
  const bool balloon = id == 10483;
  const bool pullout = id == 10473;
  c.w.Int(41028, DimensionSubType(d, id));
  // The family lookup picks which kind's text settings apply. When the command is not found, the
  // orientation, precision, format and location lines are all left out and the rest is still
  // written.
  if (const paramstage::DimFamilyMember* member = paramstage::FindDimFamilyMember(id)) {
    const DimTextSettings& t = d.m_text[static_cast<std::size_t>(member->textKind)];
    c.w.Int(41004, t.m_nOrientation);
    // A pullout, 10473, records the orientation and location of its text but not the precision and
    // format.
    if (!pullout) {
      c.w.Int(41059, t.m_nPrecision);
      c.w.Int(41071, t.m_nFormat);
    }
    if (id != 10433 && id != 10443) c.w.Int(41058, t.m_nLocation);
  }
  // The tolerance type and the prefix and suffix choices come from m_dimCurrent, while the sizes
  // and line settings around them come from m_dimStyle.
  c.w.Int(41062, app.m_dimCurrent.m_nTolerType);
  c.w.Real(41063, d.m_dDimTolerSize);
  c.w.Text(41067, app.GetDimToleranceLower());
  c.w.Text(41066, app.GetDimToleranceUpper());
  c.w.Text(41068, app.GetDimTolerance());
  c.w.QuotedInt(41065, app.m_dimCurrent.m_nSuffixChoice);
  c.w.QuotedInt(41064, app.m_dimCurrent.m_nPrefixChoice);
  c.w.Quoted(41022, app.GetTextFontName());
  if (pullout || balloon) c.w.Quoted(41018, app.GetPulloutText());
  // A balloon, 10483, keeps its size in the command options; every other command handled here uses
  // the dimension text size. Neither is divided by the drawing unit, unlike the size in TextLines.
  c.w.Real(41021, balloon ? app.m_cmdOptions.balloonSize : d.m_dDimTextSize);
  c.w.Int(41010, app.m_staged.staticDimension != 0 ? 1 : 0);
  // The sense is turned round: extension type 1 is written as "0" and every other type as "1".
  c.w.Line(41069, d.m_nDimExtType == 1 ? "0" : "1");
  c.w.Real(41023, d.m_dDimExtGap);
  c.w.Real(41013, d.m_dDimExtLength);
  c.w.Real(41024, d.m_dDimExtOverShoot);
  c.w.Int(41025, d.m_nDimArrowType);
  c.w.Real(41060, d.m_dDimArrowSize);
  if (id == 10449) c.w.Real(41012, d.m_dDimLineOffset);
  c.w.Int(41061, d.m_nDimLinePosition);
}

void BearingLines(Context& c) {
  const CHALVApp& app = c.app;
  const CommandOptionValues& o = app.m_cmdOptions;
  c.w.Quoted(41022, app.GetTextFontName());
  c.w.Int(41019, TextStyle(app));
  c.w.Int(41020, app.m_nDefTextAlign);
  c.w.Real(41021, app.m_dDefTextSize / c.unit);
  // As the Bearing Options box keeps them: its vector form, then the
  // read-out formats and precisions and the reversed text.
  c.w.Int(41010, o.textSwitch[CommandOptionValues::kTextVectorFormSlot] != 0 ? 1 : 0);
  // The slots do not run in step with the parameter numbers: 41078, 41079, 41080 and 41081 take
  // slots 2, 0, 3 and 1. Reordering either side alone would swap the settings.
  c.w.Int(41078, o.readout[2]);
  c.w.Int(41079, o.readout[0]);
  c.w.Int(41081, o.readout[1]);
  c.w.Int(41080, o.readout[3]);
  c.w.Int(41082, o.bearingReverseText);
}

void DimensionStyleLines(Context& c) {
  const CHALVApp& app = c.app;
  const DimensionStyle& d = app.m_dimStyle;
  // Only the linear kind's text settings are recorded for the style; the settings of the other
  // kinds are not written by this row.
  const DimTextSettings& linear = d.m_text[paramstage::kDimTextKindLinear];
  c.w.Int(41096, d.m_nDimensionType);
  // This line and 41099 below both derive from the extension type and always add up to 1: type 1
  // gives 0 and 1, type 2 gives 1 and 0.
  c.w.Int(41097, d.m_nDimExtType - 1);
  c.w.Real(41098, d.m_dDimExtLength);
  c.w.Int(41099, 2 - d.m_nDimExtType);
  c.w.Real(41100, d.m_dDimExtGap);
  c.w.Int(41101, app.m_nDashAfterFeet);
  c.w.Int(41102, app.m_nDashBeforeFraction);
  c.w.Int(41103, linear.m_nFormat);
  c.w.Int(41104, linear.m_nPrecision);
  c.w.Int(41105, linear.m_nLocation);
  c.w.Int(41106, linear.m_nOrientation);
  c.w.Real(41107, d.m_dDimTextSize);
  // Derived from the size on the line above: 1 for any size other than zero, 0 for zero.
  c.w.Int(41108, d.m_dDimTextSize != 0.0 ? 1 : 0);
  c.w.Int(41109, d.m_nDimTextPosition);
  c.w.Int(41110, d.m_nDimLinePosition);
  c.w.Real(41111, d.m_dDimLineOffset);
  c.w.Int(41112, d.m_nDimArrowType);
  c.w.Real(41113, d.m_dDimArrowSize);
  c.w.Marker(41114);
  c.w.Marker(41115);
}

void SetView(Context& c) {
  const CHALVView* view = c.doc.ActiveDrawingView();
  // Without an active drawing view there is nothing to read, so the command is recorded with no
  // view lines at all.
  if (!view) return;
  const ViewParameters& p = view->currentView;
  c.w.Int(41010, p.viewProj);
  // The view keeps its angles in radians and the record holds degrees, so an angle of kPi / 2 is
  // written as 90.
  c.w.Reals(41008, {p.viewXAngle * 180.0 / kPi, p.viewYAngle * 180.0 / kPi, p.viewZAngle * 180.0 / kPi});
  c.w.Real(41035, p.viewZoom);
  // Both points are lengths and are divided by the unit; the angles and the zoom above are not.
  c.w.Reals(41050, {p.viewVRP[0] / c.unit, p.viewVRP[1] / c.unit, p.viewVRP[2] / c.unit});
  c.w.Reals(41051, {p.viewPRP[0] / c.unit, p.viewPRP[1] / c.unit, p.viewPRP[2] / c.unit});
}

// The float parameter makes the narrowing part of the conversion: a value passed through here has
// single precision before it is widened again for the writer.
double Float(float value) { return static_cast<double>(value); }

// The search stops at the first match, so an id entered in two rows would use only the earlier
// one. A parameter number has its meaning only together with the command: 41010 is the hatch id
// for 10540 and the trim choice for 10155. The row functions are plain pointers, which a lambda
// converts to only if it captures nothing; whatever a row needs must come through the Context.
const RecordRow kRows[] = {
    {{10066, 10126, 10208, 10209, 10228, 10331, 10332, 10335, 10336, 10340, 10355, 10359, 10407, 10412, 10640,
      10641, 10642, 10643},
     FileName},
    {{10020},
     [](Context& c) {
       const StagedSettings& s = c.app.m_staged;
       FileName(c);
       c.w.Flag(41030, s.saveSelectedOnly != 0);
       // Written only when saveDouble is off. For this command it is independent of the 2D line
       // after it, so both can appear in one record.
       if (s.saveDouble == 0) c.w.Line(41052, "1");
       SaveAsTwoD(c);
     }},
    {{10186},
     [](Context& c) {
       // Here the 2D choice takes precedence: the record holds 41053 or 41052 but never both, and
       // neither when saveDouble is on and 2D is off.
       FileName(c);
       if (c.app.m_staged.saveAs2D != 0)
         SaveAsTwoD(c);
       else if (c.app.m_staged.saveDouble == 0)
         c.w.Line(41052, "1");
     }},
    {{10330},
     [](Context& c) {
       FileName(c);
       if (c.app.m_staged.saveAs2D != 0) {
         SaveAsTwoD(c);
       } else if (c.app.m_staged.saveDouble == 0) {
         c.w.Line(41052, "1");
       }
       // One line for each layer from 0 to 255 whose status has bit 0x10 set, so the number of
       // 41049 lines varies and may be none.
       for (int layer = 0; layer < 256; ++layer)
         if ((c.doc.GetLayerStatus(layer) & 0x10) != 0) c.w.Int(41049, layer);
     }},
    {{10043, 10185, 10471},
     [](Context& c) {
       FileName(c);
       c.w.Int(41010, c.app.m_staged.selectAfterLoading);
       c.w.Int(41027, c.app.m_inputSettings.mergeOriginalScale ? 1 : 0);
       // Only 10471 has the reference choice; the other two commands of the row end with the line
       // above.
       if (c.command == 10471) c.w.Int(41088, c.app.m_fileCommandState.loadFileReferenceOnly ? 1 : 0);
     }},
    {{10354},
     [](Context& c) {
       // An empty text leaves the name line out, while the two settings that follow are written in
       // any case.
       if (!c.text.empty()) c.w.Quoted(41037, c.text);
       c.w.Real(41021, c.app.m_cmdOptions.xyzImportValue / c.unit);
       c.w.Int(41010, c.app.m_cmdOptions.xyzImportSwitch);
     }},
    {{10137}, [](Context& c) { if (!c.text.empty()) c.w.Text(41013, c.text); }},
    {{10197}, [](Context& c) { if (!c.text.empty()) c.w.Quoted(41018, c.text); }},
    {{10006, 10167, 10169}, [](Context& c) { c.w.Int(41010, c.app.m_inputSettings.mergeOriginalScale ? 1 : 0); }},
    {{10009}, SetView},
    {{10014, 10015, 10296, 10297, 10299}, [](Context& c) { ShowSwitches(c, c.app.m_staged.shadeShow); }},
    {{10021, 10295, 10298}, [](Context& c) { ShowSwitches(c, c.app.m_staged.hideShow); }},
    {{10018},
     [](Context& c) {
       c.w.Real(41021, c.app.m_cmdOptions.arrowSize);
       c.w.Int(41010, c.app.m_dimStyle.m_nDimArrowType);
     }},
    {{10026}, [](Context& c) { c.w.Int(41010, c.app.m_cmdOptions.curveSwitch != 0 ? 1 : 0); }},
    {{10030, 10074, 10075, 10468}, [](Context& c) { c.w.Int(41010, CircleDrawAs(c.app)); }},
    {{10202},
     [](Context& c) {
       c.w.Int(41010, CircleDrawAs(c.app));
       // This command's radius comes from the staged settings; 10474 below writes the same
       // parameter from the circle options instead.
       c.w.Real(41009, c.app.m_staged.tangentCircleRadius / c.unit);
       c.w.Flag(41030, c.app.m_inputSettings.applyToSelection);
     }},
    {{10474},
     [](Context& c) {
       c.w.Int(41010, CircleDrawAs(c.app));
       c.w.Real(41009, c.app.m_cmdOptions.circle[kCircleRadiusSlot] / c.unit);
     }},
    {{10487},
     [](Context& c) {
       c.w.Int(41010, CircleDrawAs(c.app));
       c.w.Flag(41030, c.app.m_inputSettings.applyToSelection);
     }},
    {{10068},
     [](Context& c) {
       c.w.Int(41010, c.app.m_cmdOptions.circleSwitch[kArcAsLineSlot] != 0 ? 1 : 0);
       c.w.Real(41008, c.app.m_cmdOptions.circle[kArcAngleSlot]);
     }},
    {{10076, 10220, 10469, 10476, 10600, 10602},
     [](Context& c) { c.w.Int(41010, c.app.m_cmdOptions.circleSwitch[kArcAsLineSlot] != 0 ? 1 : 0); }},
    {{10219},
     [](Context& c) {
       c.w.Int(41010, c.app.m_cmdOptions.circleSwitch[kArcAsLineSlot] != 0 ? 1 : 0);
       c.w.Real(41009, c.app.m_cmdOptions.circle[kArcRadiusSlot] / c.unit);
     }},
    {{10603},
     [](Context& c) {
       c.w.Int(41010, c.app.m_cmdOptions.circleSwitch[kArcAsLineSlot] != 0 ? 1 : 0);
       c.w.Real(41009, c.app.m_cmdOptions.circle[kArcRadiusSlot] / c.unit);
       // The one line that 10603 has beyond those of 10219. Being a length, it is divided by the
       // unit like the radius.
       c.w.Real(41013, c.app.m_cmdOptions.circle[kTangentArcLengthSlot] / c.unit);
     }},
    {{10077, 10078},
     [](Context& c) {
       // The number for "not as lines" differs between commands: 0 here, but 1 for 10161 below.
       // Both use 2 when the mode is on.
       c.w.Int(41010, c.app.GetSaveAsLineMode() != 0 ? 2 : 0);
       c.w.Int(41016, c.app.m_cmdOptions.polygonSides);
       if (c.command == 10078) c.w.Int(41004, c.app.m_cmdOptions.polygonType);
     }},
    {{10161},
     [](Context& c) {
       c.w.Int(41010, c.app.GetSaveAsLineMode() != 0 ? 2 : 1);
       c.w.Int(41004, c.app.m_cmdOptions.box2D);
     }},
    {{10079}, [](Context& c) { c.w.Real(41017, c.app.m_cmdOptions.wallThickness / c.unit); }},
    {{10204}, [](Context& c) { c.w.Real(41013, c.app.m_staged.perpendicularLength / c.unit); }},
    {{10323}, [](Context& c) { c.w.Real(41014, c.app.m_cmdOptions.perpendicularPlaneWidth / c.unit); }},
    {{10460}, [](Context& c) { c.w.Real(41055, c.app.m_cmdOptions.offsetDistance / c.unit); }},
    {{10462}, [](Context& c) { c.w.Int(41056, c.app.m_cmdOptions.segmentParts); }},
    {{10457},
     [](Context& c) {
       c.w.Real(41021, c.app.m_cmdOptions.pointMarkSize / c.unit);
       c.w.Int(41010, c.app.m_cmdOptions.pointMarkType);
     }},
    {{10062, 10064, 10652},
     [](Context& c) {
       const CommandOptionValues& o = c.app.m_cmdOptions;
       const bool hemisphere = c.command == 10064;
       const bool torus = c.command == 10652;
       c.w.Int(41004, paramstage::SolidOrientation(c.app, c.command));
       // The segment counts come from the options of the command's own solid: 10064 the
       // hemisphere, 10652 the torus, and 10062, the remaining id, the sphere. Note that the
       // second count goes to 41006 and the first to 41005.
       c.w.Int(41006, hemisphere ? o.hemisphereSegments2 : torus ? o.torusSegments2 : o.sphereSegments2);
       c.w.Int(41005, hemisphere ? o.hemisphereSegments1 : torus ? o.torusSegments1 : o.sphereSegments1);
     }},
    {{10065, 10067, 10653, 10654, 10655},
     [](Context& c) {
       c.w.Int(41007, paramstage::SolidFacetCount(c.app, c.command));
       c.w.Int(41004, paramstage::SolidOrientation(c.app, c.command));
     }},
    {{10658},
     [](Context& c) {
       c.w.Int(41007, paramstage::SolidFacetCount(c.app, c.command));
       c.w.Real(41009, c.app.m_cmdOptions.roundedBoxRadius);
     }},
    {{10171},
     [](Context& c) {
       c.w.Int(41028, c.app.m_inputSettings.rotationAxis);
       c.w.Real(41008, Float(c.app.m_cmdOptions.rotateAngle));
     }},
    {{10192},
     [](Context& c) {
       const auto& s = c.app.m_cmdOptions.scale;
       c.w.Reals(41027, {Float(s[0]), Float(s[1]), Float(s[2])});
     }},
    {{10193}, [](Context& c) { c.w.Real(41035, Float(static_cast<float>(c.app.m_cmdOptions.zoomFactor))); }},
    {{10194},
     [](Context& c) {
       c.w.Int(41028, c.app.m_inputSettings.mirrorAxis);
       c.w.Int(41010, c.app.m_staged.mirrorSwitch);
     }},
    {{10195},
     [](Context& c) {
       c.w.Flag(41029, c.app.m_cmdOptions.joinSwitch != 0);
       c.w.Flag(41031, c.app.m_cmdOptions.joinStretchSwitch != 0);
       c.w.Flag(41030, c.app.m_inputSettings.applyToSelection);
     }},
    {{10196},
     [](Context& c) {
       c.w.Flag(41031, c.app.m_cmdOptions.joinStretchSwitch != 0);
       c.w.Flag(41030, c.app.m_inputSettings.applyToSelection);
     }},
    {{10155, 10156}, [](Context& c) { c.w.Int(41010, c.app.m_bTrimShorterEnd ? 1 : 0); }},
    {{10302, 10305, 10312, 10313, 10314, 10522},
     [](Context& c) { c.w.Flag(41030, c.app.m_inputSettings.applyToSelection); }},
    {{10324},
     [](Context& c) {
       const CommandOptionValues& o = c.app.m_cmdOptions;
       c.w.Real(41011, o.filletSize[CommandOptionValues::kChamferSlot] / c.unit);
       c.w.Flag(41010, o.filletSwitch[CommandOptionValues::kChamferSlot] != 0);
     }},
    {{10325},
     [](Context& c) {
       const CommandOptionValues& o = c.app.m_cmdOptions;
       c.w.Real(41009, o.filletSize[CommandOptionValues::kFilletSlot] / c.unit);
       c.w.Flag(41010, o.filletSwitch[CommandOptionValues::kFilletSlot] != 0);
     }},
    {{10326},
     [](Context& c) {
       c.w.Real(41009, c.app.m_cmdOptions.filletSize[paramstage::kFilletCornerSlot] / c.unit);
       c.w.Int(41007, c.app.m_cmdOptions.filletCornerSegments);
     }},
    {{10327},
     [](Context& c) {
       const auto& f = c.app.m_cmdOptions.filletSize;
       // The edge fillet has two sizes in neighbouring slots, so the slot after kFilletEdgeSlot
       // must stay reserved for the second one.
       c.w.Reals(41009, {f[paramstage::kFilletEdgeSlot] / c.unit, f[paramstage::kFilletEdgeSlot + 1] / c.unit});
       c.w.Int(41007, c.app.m_cmdOptions.filletEdgeSegments);
     }},
    {{10178},
     [](Context& c) {
       const CommandOptionValues& o = c.app.m_cmdOptions;
       c.w.Int(41010, o.hammerSwitch1);
       c.w.Real(41009, o.hammerValue / c.unit);
       // Written with the opposite sense of the switch: 0 when it is on, 1 when it is off.
       c.w.Int(41069, o.hammerSwitch2 != 0 ? 0 : 1);
     }},
    {{10134},
     [](Context& c) {
       const CommandOptionValues& o = c.app.m_cmdOptions;
       c.w.Int(41026, o.circularArrayCount);
       c.w.Real(41008, Float(o.circularArrayAngle));
       // Widened first and then divided, so the division by the unit is done in double precision.
       c.w.Real(41012, Float(c.app.m_staged.circularArrayOffset) / c.unit);
       c.w.Int(41028, c.app.m_inputSettings.circularArrayAxis);
       c.w.Int(41090, c.app.m_staged.circularArrayPerpendicular);
     }},
    {{10135},
     [](Context& c) {
       const CommandOptionValues& o = c.app.m_cmdOptions;
       c.w.Int(41026, o.sweepSegments);
       c.w.Real(41008, Float(o.sweepAngle));
       c.w.Real(41012, Float(c.app.m_staged.sweepOffset) / c.unit);
       c.w.Int(41028, c.app.m_inputSettings.sweepAxis);
     }},
    {{10392},
     [](Context& c) {
       const auto& a = c.app.m_cmdOptions.arrayCopy;
       c.w.Ints(41026, {a[0], a[1], a[2]});
       c.w.Int(41089, c.app.m_inputSettings.arrayAlongCurve ? 1 : 0);
       c.w.Int(41090, c.app.m_staged.arrayPerpendicular);
     }},
    {{10151},
     [](Context& c) {
       const bool varying = c.app.m_inputSettings.extrudeVaryingScale;
       std::int32_t n = 1;
       if (varying) {
         // The number of factors follows the point count of the command on top of the stack. A
         // negative top has no entry to ask, so the count is then taken as 1.
         const std::int32_t top = c.doc.GetCommandStackTop();
         // The clamp keeps the loop below inside the factor array and always leaves at least one
         // factor: no points still gives 1, and a count beyond kScaleFactorCount is cut to it.
         n = std::clamp(top >= 0 ? c.doc.GetCommandPointCountAt(top) : 1, 1,
                        static_cast<std::int32_t>(CHALVApp::kScaleFactorCount));
       }
       // Each factor is written with its index, a comma and the value. With varying scale and
       // three points the indexes are 0, 1 and 2; without it only factor 0 is written.
       for (std::int32_t i = 0; i < n; ++i)
         c.w.Line(41027, std::to_string(i) + "," +
                             recorder::Fixed4(Float(c.app.m_varyingScales.factors[static_cast<std::size_t>(i)])));
       c.w.Flag(41010, varying);
       c.w.Flag(41089, c.app.m_cmdOptions.extrudeAlongCurve != 0);
       c.w.Flag(41090, c.app.m_staged.extrudePerpendicular != 0);
     }},
    {{10205},
     [](Context& c) { c.w.Ints(41034, {c.app.m_cmdOptions.patchSegments1, c.app.m_cmdOptions.patchSegments2}); }},
    {{10393},
     [](Context& c) {
       c.w.Int(41010, c.app.m_cmdOptions.connectType);
       c.w.Int(41032, c.app.m_cmdOptions.connectSegments1);
       c.w.Int(41033, c.app.m_cmdOptions.connectSegments2);
     }},
    {{10540, 10541, 10542},
     [](Context& c) {
       // Only 10542 records whether it applied to the selection; the scale, angle and pattern
       // lines are common to all three commands.
       if (c.command == 10542) c.w.Flag(41030, c.app.m_inputSettings.applyToSelection);
       c.w.Real(41027, c.app.m_dHatchScale);
       c.w.Real(41008, c.app.m_dHatchAngle);
       c.w.Int(41010, c.app.m_nHatchID);
     }},
    {{10110, 10113, 10114, 10472, 10539}, TextLines},
    {{10605}, BearingLines},
    {{10120, 10121, 10432, 10433, 10434, 10440, 10441, 10442, 10443, 10444, 10449, 10456, 10473, 10483},
     DimensionLines},
    {{10606},
     [](Context& c) {
       const CommandOptionValues& o = c.app.m_cmdOptions;
       c.w.Int(41056, o.tickCount);
       c.w.Int(41083, o.tickSwitch1);
       // The three values go out in reverse order of their names, the third to 41084, the second
       // to 41085 and the first to 41055. Each is reduced to single precision before it is divided
       // by the unit.
       c.w.Real(41084, Float(static_cast<float>(o.tickValue3)) / c.unit);
       c.w.Real(41085, Float(static_cast<float>(o.tickValue2)) / c.unit);
       c.w.Real(41055, Float(static_cast<float>(o.tickValue1)) / c.unit);
       c.w.Int(41010, o.tickSwitch2 != 0 ? 1 : 0);
     }},
    {{10229, 10329},
     [](Context& c) {
       c.w.Real(41035, c.app.m_cmdOptions.zoomFactor);
       c.w.Int(41010, c.app.m_cmdOptions.zoomSwitch != 0 ? 1 : 0);
     }},
    {{10657},
     [](Context& c) {
       c.w.Int(41086, c.app.m_cmdOptions.walkThroughRunAvi);
       c.w.Int(41087, c.app.m_cmdOptions.walkThroughMoveTarget);
     }},
    {{10650}, [](Context& c) { c.w.Int(41083, c.app.m_nRulerDivision); }},
    {{12508},
     [](Context& c) {
       const StagedSettings& s = c.app.m_staged;
       // The four show lines after this one carry the same parameter numbers as those in
       // ShowSwitches but come in a different order.
       c.w.Int(41091, s.sectionFifthSwitch);
       c.w.Int(41075, s.sectionShow.showDimension);
       c.w.Int(41074, s.sectionShow.showText);
       c.w.Int(41077, s.sectionShow.showArrow);
       c.w.Int(41076, s.sectionShow.showLines);
     }},
    {{12509}, DimensionStyleLines},
    // The shading-mode word: 1 and 2 the first mode, 3 and 4 the second,
    // each without and with its switch.
    {{12510},
     [](Context& c) {
       const StagedSettings& s = c.app.m_staged;
       // Any mode other than 2 counts as the first. Mode 2 with the switch on gives 3 + 1 = 4, and
       // mode 1 with it off gives 1.
       c.w.Int(41116, (s.shadeMode == 2 ? 3 : 1) + (s.shadeSwitch != 0 ? 1 : 0));
     }},
    {{10417, 10418},
     [](Context& c) { c.w.Int(41010, ((c.flags & 4) != 0 ? 1 : 0) + ((c.flags & 8) != 0 ? 2 : 0)); }},
};

}  // namespace

// The caller may pass the command text or null to have it read from the document. Everything is
// written through out, and nothing is returned to say whether a row was found.
void recorder::WriteCommandParameters(std::string& out, CHALVApp& app, CHALVDoc& doc, std::uint16_t commandId,
                                      std::int32_t flags, const std::string* commandText) {
  recorder::BlockWriter writer(out);
  Context c{app, doc, writer, commandId, flags, doc.m_dDrawingUnit != 0.0 ? doc.m_dDrawingUnit : 1.0, {}, false};
  // Only a null pointer makes the document supply the text. An empty string passed in is taken as
  // it is and stays empty.
  if (commandText)
    c.text = *commandText;
  else
    doc.GetCommandText(c.text);
  // The test for empty text must come first, since front() may not be called on an empty string.
  c.textIsParameter = !c.text.empty() && c.text.front() == '<';
  if (c.textIsParameter) {
    // A parameter line handed to the command is recorded as it came, on
    // one line.
    std::string line = "  ";
    // Each CR and each LF becomes one space, so a CR LF pair leaves two. Without this a break in
    // the text would split the parameter over two lines of the record.
    for (const char ch : c.text) line += (ch == '\r' || ch == '\n') ? ' ' : ch;
    line += '\n';
    writer.Raw(line);
  }
  // This also runs after a raw parameter line, so the command's settings follow that line in the
  // record.
  for (const RecordRow& row : kRows) {
    if (std::find(row.ids.begin(), row.ids.end(), commandId) == row.ids.end()) continue;
    row.write(c);
    return;
  }
}
