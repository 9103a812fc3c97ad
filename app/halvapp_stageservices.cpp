// The settings both supplied-value stages write the same way, and the
// application services the stages call: the current text, the current
// dimension's tolerance texts and the dimension settings kept in HALV97.INI.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "app/commandids.h"
#include "app/coresettings.h"
#include "app/halvapp.h"
#include "app/paramstage_shared.h"
#include "document/halvdoc.h"

namespace paramstage {

namespace {

// Layers whose status the layer marks reach.
constexpr std::int32_t kLastLayer = 255;
// OR-ed into a layer's status by MarkLayerForSaving, so the layer's other status bits survive.
constexpr std::uint8_t kLayerSaveMark = 0x10;
// Axes 0 to 5 map to six consecutive command ids starting at kCmdRotateAboutX.
constexpr std::int32_t kLastRotateAxis = 5;

// The second number is the text kind, an index into the style's text settings. The third follows
// the order of the stored affix sets (0 Ang, 1 Lin, 2 Rad, 3 Dia, 4 Chf, 5 Coo, 6 Arc), with -1
// for none. Several commands may share a kind: 10120, 10444, 10449 and 10456 all use text kind 0.
constexpr DimFamilyMember kDimFamily[] = {
    {10120, 0, 1},  // Dimension: linear, Lin
    {10121, 1, 0},  // Dimension Angle: angular, Ang
    {10432, 2, 1},  // Dimension Progressive: progressive, Lin
    {10433, 6, 1},  // Dimension Radius Progress: radius progressive, Lin
    {10434, 3, 6},  // Dimension Arc: arc, Arc
    {10440, 4, 4},  // Dimension Chamfer: chamfer, Chf
    {10441, 8, 3},  // Dimension Diameter: diameter, Dia
    {10442, 9, 2},  // Dimension Radius: radius, Rad
    {10443, 5, 5},  // Dimension Coordinate: coordinate, Coo
    {10444, 0, 1},  // Dimension Distance Only
    {10449, 0, 1},  // Dimension Baseline
    {10456, 0, 1},  // Dimension Extended
    {10473, kDimTextKindPullout, -1},  // Pullout
};

// Must match the angular row of kDimFamily and the second row of kDimTextKeys.
constexpr int kDimTextKindAngular = 1;

}  // namespace

// The limit counts bytes, not characters; text within it is copied whole.
std::string CutToField(std::string_view text, std::size_t maximum) {
  return std::string(text.substr(0, std::min(text.size(), maximum)));
}

// Drops the fraction toward zero and saturates: 2.9 gives 2, -2.9 gives -2 and 1e12 gives
// 2147483647.
std::int32_t TruncateToInt(double value) {
  // NaN would pass through the clamp unchanged, and casting it to an integer is undefined.
  if (std::isnan(value)) return 0;
  constexpr double kLow = std::numeric_limits<std::int32_t>::min();
  constexpr double kHigh = std::numeric_limits<std::int32_t>::max();
  // The clamp must come before the cast, which is undefined for values outside the 32-bit range. A
  // double represents both limits exactly.
  return static_cast<std::int32_t>(std::clamp(std::trunc(value), kLow, kHigh));
}

// An empty name keeps the present font.
void SetTextFontFace(CHALVApp& app, std::string_view face) {
  if (face.empty()) return;
  app.m_defaultFont.faceName = CutToField(face, FontDescription::kFaceNameMax);
}

// Sets the application default and, when a document is given, that document's own size too.
void SetTextSize(CHALVApp& app, CHALVDoc* current, double size) {
  app.m_dDefTextSize = size;
  if (current) current->m_dTextSize = size;
}

// Mode 1 draws as a line, 2 as a plane and 0 as neither. Both switches are written each time, so
// they can't both be on; other modes change nothing.
void SetCircleDrawAs(CHALVApp& app, std::int32_t mode) {
  if (mode < 0 || mode > 2) return;
  app.m_cmdOptions.circleSwitch[kCircleAsLineSlot] = mode == 1 ? 1 : 0;
  app.m_cmdOptions.circleSwitch[kCircleAsPlaneSlot] = mode == 2 ? 1 : 0;
}

// Acts on 2 and 0 alone; any other mode, 1 included, leaves the setting as it was.
void SetShapeCreateAs(CHALVApp& app, std::int32_t mode) {
  if (mode == 2) app.SetSaveAsLineMode(1);
  if (mode == 0) app.SetSaveAsLineMode(0);
}

// The application keeps just zero or non-zero, while the document keeps the number itself,
// narrowed to 16 bits: 2 becomes true in one and 2 in the other.
void SetFixedScale(CHALVApp& app, CHALVDoc* current, std::int32_t value) {
  app.m_inputSettings.mergeOriginalScale = value != 0;
  if (current) current->m_nScaleMode = static_cast<std::int16_t>(value);
}

void MarkLayerForSaving(CHALVDoc* doc, std::int32_t layer) {
  if (!doc || layer < 0 || layer > kLastLayer) return;
  doc->SetLayerStatus(layer, doc->GetLayerStatus(layer) | kLayerSaveMark);
}

// Slot 0 is refused as well as numbers past the end. The flag is only raised here, not cleared.
void SetOneShotFlag(CHALVApp& app, std::int32_t n) {
  if (n < 1 || n >= static_cast<std::int32_t>(CHALVApp::kSelectTypeFilterCount)) return;
  app.m_automation.selectTypeFilter[static_cast<std::size_t>(n)] = 1;
}

// An axis out of range hands back the given id, so the caller can go on with the result either
// way. Without a document the variant is still returned, but no current command is changed.
std::uint16_t SelectRotateVariant(CHALVDoc* doc, std::uint16_t commandId, std::int32_t axis) {
  if (axis < 0 || axis > kLastRotateAxis) return commandId;
  const auto variant = static_cast<std::uint16_t>(kCmdRotateAboutX + axis);
  if (doc) doc->SetCurrentCommandId(variant);
  return variant;
}

// Returns a reference into the application's options, so assigning to the result changes the
// setting. Unlisted commands share slot 0 with the sphere.
std::uint8_t& SolidOrientation(CHALVApp& app, std::uint16_t commandId) {
  auto& o = app.m_cmdOptions.solidPrimitiveSwitch;
  switch (commandId) {
    case 10064: return o[1];  // hemisphere
    case 10652: return o[2];  // torus
    case 10065: return o[3];  // cylinder
    case 10067: return o[4];  // cone
    case 10655: return o[5];  // pyramid
    case 10653: return o[6];  // tube
    case 10654: return o[7];  // truncated cone
    default: return o[0];     // sphere
  }
}

// Also a reference to the live option. Commands without a case of their own, not just the
// cylinder, reach the cylinder's count.
std::int32_t& SolidFacetCount(CHALVApp& app, std::uint16_t commandId) {
  CommandOptionValues& o = app.m_cmdOptions;
  switch (commandId) {
    case 10067: return o.coneSegments;
    case 10655: return o.pyramidSides;
    case 10653: return o.tubeSegments;
    case 10654: return o.truncatedConeSegments;
    case 10658: return o.roundedBoxSegments;
    default: return o.cylinderSegments;
  }
}

// The result points into the constant table and stays valid for the whole run; null means the
// command is not in the family.
const DimFamilyMember* FindDimFamilyMember(std::uint16_t commandId) {
  for (const DimFamilyMember& m : kDimFamily)
    if (m.commandId == commandId) return &m;
  return nullptr;
}

// The application's style takes the value for any valid kind. The document mirrors only linear
// format, linear precision and angular precision: precision 2 for kind 1 goes to the style and to
// m_nAngDimPrecision.
void SetDimText(CHALVApp& app, CHALVDoc* current, int textKind, DimTextField field, std::int32_t value) {
  if (textKind < 0 || textKind >= kDimTextKindCount) return;
  DimTextSettings& t = app.m_dimStyle.m_text[static_cast<std::size_t>(textKind)];
  // The document's copies are 16-bit; the style keeps the full value.
  const auto copy = static_cast<std::int16_t>(value);
  switch (field) {
    case kDimFormat:
      t.m_nFormat = value;
      if (current && textKind == kDimTextKindLinear) current->m_nDimensionType = copy;
      break;
    case kDimLocation: t.m_nLocation = value; break;
    case kDimOrientation: t.m_nOrientation = value; break;
    case kDimPrecision:
      t.m_nPrecision = value;
      if (current && textKind == kDimTextKindLinear) current->m_nDimPrecision = copy;
      if (current && textKind == kDimTextKindAngular) current->m_nAngDimPrecision = copy;
      break;
  }
}

}  // namespace paramstage

// ---- Services of the stages ------------------------------------------------------

void CHALVApp::SetPulloutText(std::string_view text) {
  m_staged.currentText = paramstage::CutToField(text, StagedSettings::kCurrentTextMax);
}

// Changes the current values only. They reach a kind's stored set through StoreDimensionStyle, and
// LoadDimensionStyle replaces them when a dimension command starts.
void CHALVApp::SetDimTolerance(std::string_view text) {
  m_dimCurrent.m_strToler1 = paramstage::CutToField(text, StagedSettings::kToleranceTextMax);
}

void CHALVApp::SetDimToleranceUpper(std::string_view text) {
  m_dimCurrent.m_strToler2U = paramstage::CutToField(text, StagedSettings::kToleranceTextMax);
}

void CHALVApp::SetDimToleranceLower(std::string_view text) {
  m_dimCurrent.m_strToler2D = paramstage::CutToField(text, StagedSettings::kToleranceTextMax);
}

// ---- The dimension settings in HALV97.INI ------------------------------------------

namespace {

constexpr std::string_view kDimensionSection = "Dimension";

// The keys of the text settings of each kind, in the order they are written;
// an empty key is one the kind does not keep.
struct DimTextKeys {
  std::string_view format, location, orientation, precision;
};
// Indexed by text kind, so the row order must follow the kind numbers. Saving and loading share
// this table, which keeps their key names in step.
constexpr DimTextKeys kDimTextKeys[kDimTextKindCount] = {
    {"DimTextFormat", "DimTextLocation", "DimTextOrientation", "DimTextPrecision"},
    {"DimATextFormat", "DimATextLocation", "DimATextOrientation", "DimATextPrecision"},
    {"DimPrTextFormat", "DimPrTextLocation", "DimPrTextOrientation", "DimPrTextPrecision"},
    {"DimArTextFormat", "DimArTextLocation", "DimArTextOrientation", "DimArTextPrecision"},
    {"DimChTextFormat", "DimChTextLocation", "DimChTextOrientation", "DimChTextPrecision"},
    {"DimCoTextFormat", "", "DimCoTextOrientation", "DimCoTextPrecision"},
    {"DimRpTextFormat", "", "DimRpTextOrientation", "DimRpTextPrecision"},
    {"", "DimPuTextLocation", "DimPuTextOrientation", ""},
    {"DimDiTextFormat", "DimDiTextLocation", "DimDiTextOrientation", "DimDiTextPrecision"},
    {"DimRaTextFormat", "DimRaTextLocation", "DimRaTextOrientation", "DimRaTextPrecision"},
};

// "%f" writes six decimals, so 0.5 is stored as 0.500000 and finer digits are lost.
void WriteReal(std::string_view key, double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%f", value);
  WriteIniString(kDimensionSection, key, text);
}

// Skipping empty keys here lets the save loop treat every kind alike.
void WriteInt(std::string_view key, std::int32_t value) {
  if (!key.empty()) WriteIniInt(kDimensionSection, key, value);
}

// The default applies to an empty text only. Text that doesn't begin with a number reads as 0,
// because strtod finds nothing to convert.
void ReadReal(std::string_view key, double def, double& member) {
  const std::string text = ReadIniString(kDimensionSection, key);
  member = text.empty() ? def : std::strtod(text.c_str(), nullptr);
}

// With an empty key the member keeps its value; the default is not applied either.
void ReadInt(std::string_view key, std::int32_t def, std::int32_t& member) {
  if (!key.empty()) member = ReadIniInt(kDimensionSection, key, def);
}

void ReadCommand(std::string_view key, std::uint16_t def, std::uint16_t& member) {
  member = static_cast<std::uint16_t>(ReadIniInt(kDimensionSection, key, def));
}

}  // namespace

void CHALVApp::SaveDimensionSettings() {
  const DimensionStyle& d = m_dimStyle;
  IniBatch batch;
  WriteInt("DimensionType", d.m_nDimensionType);
  WriteInt("DimTextPosition", d.m_nDimTextPosition);
  WriteInt("DimBaseType", d.m_wDimBaseType);
  WriteInt("DimExtendType", d.m_wDimExtendType);
  WriteInt("DimProgressType", d.m_wDimProgressType);
  WriteInt("DimLineType", d.m_wDimLineType);
  WriteInt("DimLinePosition", d.m_nDimLinePosition);
  WriteReal("DimArrowSize", d.m_dDimArrowSize);
  WriteInt("DimArrowType", d.m_nDimArrowType);
  WriteReal("DimLineOffset", d.m_dDimLineOffset);
  WriteInt("DimExtType", d.m_nDimExtType);
  WriteReal("DimExtOverShoot", d.m_dDimExtOverShoot);
  WriteReal("DimExtGap", d.m_dDimExtGap);
  WriteReal("DimExtLength", d.m_dDimExtLength);
  // For kind 7, pullout, this writes just location and orientation, as its other two keys are
  // empty.
  for (int k = 0; k < kDimTextKindCount; ++k) {
    const DimTextKeys& keys = kDimTextKeys[k];
    const DimTextSettings& t = d.m_text[static_cast<std::size_t>(k)];
    WriteInt(keys.format, t.m_nFormat);
    WriteInt(keys.location, t.m_nLocation);
    WriteInt(keys.orientation, t.m_nOrientation);
    WriteInt(keys.precision, t.m_nPrecision);
  }
  WriteReal("DimTextSize", d.m_dDimTextSize);
  batch.Commit();
}

void CHALVApp::LoadDimensionSettings() {
  DimensionStyle& d = m_dimStyle;
  // These defaults are command ids used as sub-type settings; StartCommand copies the chosen one
  // into dimensionSubType.
  constexpr std::uint16_t kDefaultStep = 10446;
  constexpr std::uint16_t kDefaultAutomatic = 10445;
  IniBatch batch;
  ReadInt("DimensionType", 0, d.m_nDimensionType);
  ReadInt("DimTextPosition", 0, d.m_nDimTextPosition);
  ReadCommand("DimBaseType", kDefaultStep, d.m_wDimBaseType);
  ReadCommand("DimExtendType", kDefaultStep, d.m_wDimExtendType);
  ReadCommand("DimProgressType", kDefaultStep, d.m_wDimProgressType);
  ReadCommand("DimDiameterType", kDefaultAutomatic, d.m_wDimDiameterType);
  ReadCommand("DimRadiusType", kDefaultAutomatic, d.m_wDimRadiusType);
  ReadCommand("DimLineType", kDefaultAutomatic, d.m_wDimLineType);
  ReadInt("DimLinePosition", 0, d.m_nDimLinePosition);
  ReadReal("DimArrowSize", 1.0, d.m_dDimArrowSize);
  ReadInt("DimArrowType", 4, d.m_nDimArrowType);
  ReadReal("DimLineOffset", 2.0, d.m_dDimLineOffset);
  ReadInt("DimExtType", 1, d.m_nDimExtType);
  ReadReal("DimExtOverShoot", 0.5, d.m_dDimExtOverShoot);
  ReadReal("DimExtGap", 1.0, d.m_dDimExtGap);
  ReadReal("DimExtLength", 2.0, d.m_dDimExtLength);
  for (int k = 0; k < kDimTextKindCount; ++k) {
    const DimTextKeys& keys = kDimTextKeys[k];
    DimTextSettings& t = d.m_text[static_cast<std::size_t>(k)];
    ReadInt(keys.format, 0, t.m_nFormat);
    ReadInt(keys.location, 0, t.m_nLocation);
    ReadInt(keys.orientation, 0, t.m_nOrientation);
    // Angular texts (k is 1) default to precision 1, the other kinds with a precision key to 3.
    ReadInt(keys.precision, k == 1 ? 1 : 3, t.m_nPrecision);
  }
  ReadReal("DimTextSize", 0.0, d.m_dDimTextSize);
}
