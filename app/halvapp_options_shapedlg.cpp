// The option boxes of the solid and shape commands, Extrude, Selection
// Rotate, Point-mark, Tickmark and Slant: their members from the settings
// when the command starts, and the settings from their members when the
// box is read back. Lengths are shown in drawing units; angles follow the
// geographic convention where the box says so.

#include "app/halvapp_options_shapedlg.h"

#include <algorithm>
#include <initializer_list>

#include "app/commandids.h"
#include "app/commandoptionbox.h"
#include "app/docaccess.h"
#include "app/halvapp.h"
#include "app/paramstage_shared.h"
#include "document/halvdoc.h"
#include "ui/dialogs/command/shapedialogs.h"

namespace {

constexpr std::uint16_t kCmdArrow = 10018;
constexpr std::uint16_t kCmdSphere = 10062;
constexpr std::uint16_t kCmdHemisphere = 10064;
constexpr std::uint16_t kCmdTorus = 10652;
constexpr std::uint16_t kCmdCylinder = 10065;
constexpr std::uint16_t kCmdCone = 10067;
constexpr std::uint16_t kCmdTube = 10653;
constexpr std::uint16_t kCmdTruncatedCone = 10654;
constexpr std::uint16_t kCmdPyramid = 10655;
constexpr std::uint16_t kCmdRoundedBox = 10658;
constexpr std::uint16_t kCmdWall = 10079;
constexpr std::uint16_t kCmdPointMark = 10457;
constexpr std::uint16_t kCmdTickmark = 10606;
constexpr std::uint16_t kCmdSlant = 10607;
constexpr std::int32_t kSlantFreeAxis = 3;
constexpr std::int32_t kZAxis = 2;
constexpr std::int32_t kLastScaleIndex = 198;

struct Values {
  CHALVApp& app;
  CHALVDoc& doc;
  CCommandOptionDialog& box;
  std::uint16_t id;
  double unitScale;  // world units per drawing unit
  double angleSign;  // -1 under "GeographicAngle"
};

using Step = void (*)(Values&);

struct ShapeRow {
  std::initializer_list<std::uint16_t> ids;
  Step create;   // settings to box as the command starts
  Step take;     // box to settings
  Step restore;  // settings to box after a refused value; null: the box is taken anyway
};

// The sphere family's facet counts, one pair per command: the first count
// of each solid is its latitudinal one (sphere 16, hemisphere 16, torus
// 48 at start), the second its longitudinal one (18, 9, 18).
struct FacetPair {
  std::int32_t* longitudinal;
  std::int32_t* latitudinal;
};
FacetPair SphereFacets(Values& v) {
  CommandOptionValues& o = v.app.m_cmdOptions;
  if (v.id == kCmdHemisphere) return {&o.hemisphereSegments2, &o.hemisphereSegments1};
  if (v.id == kCmdTorus) return {&o.torusSegments2, &o.torusSegments1};
  return {&o.sphereSegments2, &o.sphereSegments1};
}

// Command Type of the sphere family / Place By of the cylinder family. The
// hemisphere's also sits with the input settings, where its input count
// looks.
std::int32_t SolidChoice(Values& v) {
  if (v.id == kCmdHemisphere) return v.app.m_inputSettings.hemisphereCommandType;
  return paramstage::SolidOrientation(v.app, v.id);
}
void StoreSolidChoice(Values& v, std::int32_t choice) {
  paramstage::SolidOrientation(v.app, v.id) = static_cast<std::uint8_t>(choice);
  if (v.id == kCmdHemisphere) v.app.m_inputSettings.hemisphereCommandType = choice;
}

void FillSphere(Values& v) {
  const FacetPair facets = SphereFacets(v);
  v.box.choice[0] = *facets.longitudinal;
  v.box.choice[1] = *facets.latitudinal;
  v.box.choice[2] = SolidChoice(v);
}

void FillCylinder(Values& v) {
  v.box.choice[0] = paramstage::SolidFacetCount(v.app, v.id);
  v.box.choice[1] = SolidChoice(v);
}

void FillArrow(Values& v) {
  v.box.number[0] = v.app.m_cmdOptions.arrowSize;
  v.box.choice[0] = ArrowCodeOfStoredType(v.app.m_dimStyle.m_nDimArrowType);
}

void FillRotateValues(Values& v) {
  v.box.number[0] = static_cast<double>(v.app.m_cmdOptions.rotateAngle) * v.angleSign;
  v.box.number[1] = v.app.m_dRotationAngle;
  v.box.check[0] = v.app.m_inputSettings.rotateDragMode;
}

void FillPointMark(Values& v) {
  v.box.number[0] = v.app.m_cmdOptions.pointMarkSize / v.unitScale;
  v.box.choice[0] = v.app.m_cmdOptions.pointMarkType;
}

void FillTickmark(Values& v) {
  const CommandOptionValues& o = v.app.m_cmdOptions;
  v.box.choice[0] = o.tickCount;
  v.box.number[0] = o.tickValue1 / v.unitScale;
  v.box.choice[1] = o.tickSwitch1;
  v.box.number[1] = o.tickValue2 / v.unitScale;
  v.box.number[2] = o.tickValue3 / v.unitScale;
}

void FillSlant(Values& v) {
  v.box.number[0] = v.app.m_cmdOptions.slantAngle * v.angleSign;
  v.box.choice[0] = v.app.m_cmdOptions.slantAxis;
}

const ShapeRow kShapeRows[] = {
    {{kCmdBox2D},
     [](Values& v) {
       v.box.check[0] = v.app.m_cmdOptions.box2D != 0;
       v.box.check[1] = v.app.GetSaveAsLineMode() == 0;
     },
     [](Values& v) {
       v.app.m_cmdOptions.box2D = v.box.check[0] ? 1 : 0;
       v.app.SetSaveAsLineMode(v.box.check[1] ? 0 : 1);
     },
     nullptr},
    {{kCmdSphere, kCmdHemisphere, kCmdTorus}, FillSphere,
     [](Values& v) {
       const FacetPair facets = SphereFacets(v);
       *facets.longitudinal = v.box.choice[0];
       *facets.latitudinal = v.box.choice[1];
       StoreSolidChoice(v, v.box.choice[2]);
     },
     FillSphere},
    {{kCmdCylinder, kCmdCone, kCmdTube, kCmdTruncatedCone, kCmdPyramid}, FillCylinder,
     [](Values& v) {
       paramstage::SolidFacetCount(v.app, v.id) = v.box.choice[0];
       StoreSolidChoice(v, v.box.choice[1]);
     },
     FillCylinder},
    // The corner radius is not a drawing length.
    {{kCmdRoundedBox},
     [](Values& v) {
       v.box.choice[0] = v.app.m_cmdOptions.roundedBoxSegments;
       v.box.number[0] = v.app.m_cmdOptions.roundedBoxRadius;
     },
     [](Values& v) {
       v.app.m_cmdOptions.roundedBoxSegments = v.box.choice[0];
       v.app.m_cmdOptions.roundedBoxRadius = v.box.number[0];
     },
     [](Values& v) {
       v.box.choice[0] = v.app.m_cmdOptions.roundedBoxSegments;
       v.box.number[0] = v.app.m_cmdOptions.roundedBoxRadius;
     }},
    {{kCmdWall}, [](Values& v) { v.box.number[0] = v.app.m_cmdOptions.wallThickness / v.unitScale; },
     [](Values& v) { v.app.m_cmdOptions.wallThickness = v.box.number[0] * v.unitScale; },
     [](Values& v) { v.box.number[0] = v.app.m_cmdOptions.wallThickness / v.unitScale; }},
    // The arrow size is not a drawing length.
    {{kCmdArrow}, FillArrow,
     [](Values& v) {
       v.app.m_cmdOptions.arrowSize = v.box.number[0];
       v.doc.m_dArrowSize = v.box.number[0];
       v.app.m_dimStyle.m_nDimArrowType = StoredArrowTypeOfCode(v.box.choice[0]);
       v.doc.m_nDimArrowheadType = static_cast<std::int16_t>(v.app.m_dimStyle.m_nDimArrowType);
     },
     FillArrow},
    {{kCmdExtrude},
     [](Values& v) {
       const CHALVApp::VaryingScales& scales = v.app.m_varyingScales;
       v.box.choice[0] = scales.index;
       v.box.check[0] = v.app.m_inputSettings.extrudeVaryingScale;
       const std::int32_t index = std::clamp(scales.index, 0, kLastScaleIndex);
       v.box.number[0] = scales.factors[v.box.check[0] ? static_cast<std::size_t>(index) + 1 : 0];
       v.box.check[1] = v.app.m_cmdOptions.extrudeAlongCurve != 0;
       v.box.check[2] = v.app.m_staged.extrudePerpendicular != 0;
     },
     [](Values& v) {
       v.app.m_inputSettings.extrudeVaryingScale = v.box.check[0];
       v.app.m_varyingScales.index = v.box.choice[0];
       v.app.m_cmdOptions.extrudeAlongCurve = v.box.check[1] ? 1 : 0;
       v.app.m_staged.extrudePerpendicular = v.box.check[2] ? 1 : 0;
       // Without varying scale every step takes the one extrusion scale.
       if (!v.box.check[0]) v.app.ResetVaryingScales(static_cast<float>(v.box.number[0]));
     },
     nullptr},
    {{kCmdSelectionRotate, kCmdRotateAboutX, kCmdRotateAboutY, kCmdRotateAboutZ, kCmdRotateAbout2Points,
      kCmdRotateAboutLine, kCmdRotateOnPlane},
     [](Values& v) {
       // A flat drawing turns about Z.
       v.box.choice[0] = DocumentIs2D(v.doc) ? kZAxis : v.app.m_inputSettings.rotationAxis;
       FillRotateValues(v);
     },
     [](Values& v) {
       v.app.m_inputSettings.rotationAxis = v.box.choice[0];
       v.app.m_inputSettings.rotateDragMode = v.box.check[0];
       v.app.m_cmdOptions.rotateAngle = static_cast<float>(v.box.number[0] * v.angleSign);
       v.app.m_dRotationAngle = v.box.number[1];
     },
     FillRotateValues},
    {{kCmdPointMark}, FillPointMark,
     [](Values& v) {
       v.app.m_cmdOptions.pointMarkType = v.box.choice[0];
       v.app.m_cmdOptions.pointMarkSize = v.box.number[0] * v.unitScale;
     },
     FillPointMark},
    {{kCmdTickmark}, FillTickmark,
     [](Values& v) {
       CommandOptionValues& o = v.app.m_cmdOptions;
       o.tickCount = v.box.choice[0];
       o.tickValue1 = v.box.number[0] * v.unitScale;
       o.tickSwitch1 = v.box.choice[1];
       o.tickValue2 = v.box.number[1] * v.unitScale;
       o.tickValue3 = v.box.number[2] * v.unitScale;
     },
     FillTickmark},
    // The angle counts only for the free axis.
    {{kCmdSlant}, FillSlant,
     [](Values& v) {
       v.app.m_cmdOptions.slantAxis = v.box.choice[0];
       if (v.box.choice[0] == kSlantFreeAxis) v.app.m_cmdOptions.slantAngle = v.box.number[0] * v.angleSign;
     },
     FillSlant},
};

const ShapeRow* FindShapeRow(std::uint16_t id) {
  for (const ShapeRow& row : kShapeRows)
    if (std::find(row.ids.begin(), row.ids.end(), id) != row.ids.end()) return &row;
  return nullptr;
}

Values ValuesOf(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id) {
  return {app, doc, box, id, DocumentUnitScale(doc), app.m_nGeographicAngle != 0 ? -1.0 : 1.0};
}

}  // namespace

bool FillShapeOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id) {
  const ShapeRow* row = FindShapeRow(id);
  if (!row) return false;
  Values v = ValuesOf(app, doc, box, id);
  row->create(v);
  box.document = &doc;
  return true;
}

bool ReadShapeOptionBox(CHALVApp& app, CHALVDoc& doc, CCommandOptionDialog& box, std::uint16_t id, int& result) {
  const ShapeRow* row = FindShapeRow(id);
  if (!row) return false;
  Values v = ValuesOf(app, doc, box, id);
  if (box.UpdateData(true) || !row->restore) {
    row->take(v);
  } else {
    row->restore(v);
    box.UpdateData(false);
    result = 0;
  }
  return true;
}
