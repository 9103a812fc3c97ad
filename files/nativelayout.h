#pragma once
// Layout of the native drawing stream ("Contents" of a drawing file and the
// private clipboard format): the tag of every section and item, and the
// order in which the writer puts the sections. The reader and the writer
// share these numbers; each item's payload follows from its tag's range
// (files/tagstream.h).

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace nativelayout {

// ---- The drawing --------------------------------------------------------------
inline constexpr std::uint16_t kTitle = 5000;  // text item, first in the stream
inline constexpr std::string_view kTitleText = "Halvorine Drawing";
inline constexpr std::uint16_t kEndOfDrawing = 999;

// ---- Section brackets (structure tags: T opens, T + 1 closes) --------------------
inline constexpr std::uint16_t kEntityBegin = 100;
inline constexpr std::uint16_t kEntityEnd = 101;
inline constexpr std::uint16_t kAttributesBegin = 102;
inline constexpr std::uint16_t kAttributesEnd = 103;
inline constexpr std::uint16_t kPointsBegin = 104;
inline constexpr std::uint16_t kPointsEnd = 105;
inline constexpr std::uint16_t kSettingsBegin = 106;
inline constexpr std::uint16_t kSettingsEnd = 107;
inline constexpr std::uint16_t kExtentsBegin = 108;
inline constexpr std::uint16_t kExtentsEnd = 109;
inline constexpr std::uint16_t kHandlesBegin = 110;
inline constexpr std::uint16_t kHandlesEnd = 111;
inline constexpr std::uint16_t kLayersBegin = 112;
inline constexpr std::uint16_t kLayersEnd = 113;
inline constexpr std::uint16_t kUnitBegin = 114;
inline constexpr std::uint16_t kUnitEnd = 115;
inline constexpr std::uint16_t kDrawingModeBegin = 116;
inline constexpr std::uint16_t kDrawingModeEnd = 117;
inline constexpr std::uint16_t kMaterialBegin = 120;  // one material
inline constexpr std::uint16_t kMaterialEnd = 121;
inline constexpr std::uint16_t kWorkingPlaneBegin = 122;
inline constexpr std::uint16_t kWorkingPlaneEnd = 123;
inline constexpr std::uint16_t kContainerViewBegin = 124;
inline constexpr std::uint16_t kContainerViewEnd = 125;
inline constexpr std::uint16_t kLightBegin = 132;  // one light
inline constexpr std::uint16_t kLightEnd = 133;
inline constexpr std::uint16_t kLightsBegin = 134;
inline constexpr std::uint16_t kLightsEnd = 135;
inline constexpr std::uint16_t kMaterialsBegin = 136;
inline constexpr std::uint16_t kMaterialsEnd = 137;
inline constexpr std::uint16_t kPicturesBegin = 138;
inline constexpr std::uint16_t kPicturesEnd = 139;
inline constexpr std::uint16_t kSymbolsBegin = 140;
inline constexpr std::uint16_t kSymbolsEnd = 141;

// ---- Extents, unit and 2-D flag ---------------------------------------------------
inline constexpr std::uint16_t kExtentsLower = 2200;
inline constexpr std::uint16_t kExtentsUpper = 2201;
inline constexpr std::uint16_t kUnitScale = 1000;
inline constexpr std::uint16_t kDrawing2D = 4012;
// An upper extents corner is at least this far above the lower one on each axis.
inline constexpr double kMinExtent = 1e-10;

// ---- Container view ---------------------------------------------------------------
inline constexpr std::uint16_t kCvProjection = 6034;
inline constexpr std::uint16_t kCvZoom = 1055;
inline constexpr std::uint16_t kCvAngle1 = 1056;
inline constexpr std::uint16_t kCvAngle2 = 1057;
inline constexpr std::uint16_t kCvAngle3 = 1058;
inline constexpr std::uint16_t kCvViewReference = 2205;
inline constexpr std::uint16_t kCvProjectionReference = 2204;
inline constexpr std::uint16_t kCvFrontDepth = 1060;
inline constexpr std::uint16_t kCvBackDepth = 1061;
inline constexpr std::uint16_t kCvScrollBarsShown = 4015;
inline constexpr std::uint16_t kCvScrollTotal = 4501;
inline constexpr std::uint16_t kCvScrollPage = 4502;
inline constexpr std::uint16_t kCvScrollLine = 4503;
inline constexpr std::uint16_t kCvScrollPosition = 4500;
inline constexpr std::uint16_t kCvPanOffset = 2004;
inline constexpr std::uint16_t kCvViewOrigin = 2005;

// ---- Settings section -------------------------------------------------------------
inline constexpr std::uint16_t kSetCursorStepLarge = 1001;
inline constexpr std::uint16_t kSetCursorStepSmall = 1002;
inline constexpr std::uint16_t kSetBearingAngleFormat = 6030;
inline constexpr std::uint16_t kSetBearingAnglePrecision = 6031;
inline constexpr std::uint16_t kSetBearingLengthFormat = 6032;
inline constexpr std::uint16_t kSetBearingLengthPrecision = 6033;
inline constexpr std::uint16_t kSetShowAttribute = 6011;
inline constexpr std::uint16_t kSetMultipleLayer = 6013;
inline constexpr std::uint16_t kSetFilledWideLine = 6016;
inline constexpr std::uint16_t kSetPointMarkType = 6017;
inline constexpr std::uint16_t kSetPointMarkSize = 1054;
inline constexpr std::uint16_t kSetPrintScale = 1084;
inline constexpr std::uint16_t kSetDisplayGridSize = 1038;  // display grid items: only when shown
inline constexpr std::uint16_t kSetShowGrid = 6018;
inline constexpr std::uint16_t kSetGridType = 6019;
inline constexpr std::uint16_t kSetDisplayGridExtent = 7011;
inline constexpr std::uint16_t kSetDisplayGridCenter = 2209;
inline constexpr std::uint16_t kSetShowSnapGrid = 6012;  // snap grid items: only when on
inline constexpr std::uint16_t kSetSnapGridSize = 1016;
inline constexpr std::uint16_t kSetDimColorCurrent = 4018;
inline constexpr std::uint16_t kSetDimColor = 7007;
inline constexpr std::uint16_t kSetDimLayerCurrent = 4019;
inline constexpr std::uint16_t kSetDimLayer = 6043;
inline constexpr std::uint16_t kSetTextColorCurrent = 4020;
inline constexpr std::uint16_t kSetTextColor = 7008;
inline constexpr std::uint16_t kSetTextLayerCurrent = 4021;
inline constexpr std::uint16_t kSetTextLayer = 6044;
inline constexpr std::uint16_t kSetAttrColorCurrent = 4022;
inline constexpr std::uint16_t kSetAttrColor = 7009;
inline constexpr std::uint16_t kSetAttrLayerCurrent = 4023;
inline constexpr std::uint16_t kSetAttrLayer = 6045;

// ---- Lights -----------------------------------------------------------------------
inline constexpr std::uint16_t kLightHorizontal = 1080;
inline constexpr std::uint16_t kLightVertical = 1081;
inline constexpr std::uint16_t kLightIntensity = 1082;

// ---- Materials --------------------------------------------------------------------
inline constexpr std::uint16_t kMatAmbient = 4024;
inline constexpr std::uint16_t kMatDiffuse = 4025;
inline constexpr std::uint16_t kMatSpecular = 4026;
inline constexpr std::uint16_t kMatContrast = 4027;
inline constexpr std::uint16_t kMatTextureScale = 4028;
inline constexpr std::uint16_t kMatTextureType = 4029;
inline constexpr std::uint16_t kMatColor = 7010;
inline constexpr std::uint16_t kMatShading1 = 4030;
inline constexpr std::uint16_t kMatShading2 = 4031;
inline constexpr std::uint16_t kMatName = 5007;

// ---- Working plane ----------------------------------------------------------------
inline constexpr std::uint16_t kPlanePoint = 2208;
inline constexpr std::uint16_t kPlaneRotation = 3001;  // four doubles
inline constexpr std::uint16_t kPlaneDepth = 1085;

// ---- Handles, layers, pictures, symbols ----------------------------------------------
inline constexpr std::uint16_t kHandlePoints = 3400;
inline constexpr int kMaxHandles = 3;
inline constexpr std::uint16_t kCurrentLayer = 6025;
inline constexpr std::uint16_t kLayerIndex = 6024;
inline constexpr std::uint16_t kLayerName = 5003;
inline constexpr std::uint16_t kLayerStatus = 6026;
inline constexpr std::size_t kShortLayerName = 9;  // names are cut to this without "double" saving
inline constexpr std::uint16_t kPicture = 9001;
inline constexpr std::uint16_t kSymbol = 9002;
inline constexpr std::size_t kMaxLinkName = 260;

// ---- Entity records -----------------------------------------------------------------
inline constexpr std::uint16_t kEntType = 6023;
inline constexpr std::uint16_t kEntPointCount = 6022;
inline constexpr std::uint16_t kEntColor = 7000;
inline constexpr std::uint16_t kEntLineType = 6000;       // when not 0
inline constexpr std::uint16_t kEntLineScale = 1003;      // when not 1.0
inline constexpr std::uint16_t kEntThickness = 1004;      // when not 0.0
inline constexpr std::uint16_t kEntGroup = 6001;          // when not 0
inline constexpr std::uint16_t kEntSolid = 6028;          // when not 0
inline constexpr std::uint16_t kEntMaterial = 6029;       // when not 0
inline constexpr std::uint16_t kEntSmooth = 4013;         // only when 0 (reader default 1)
inline constexpr std::uint16_t kEntFilled = 4032;         // when not 0
inline constexpr std::uint16_t kEntLayer = 6003;
inline constexpr std::uint16_t kEntTexture = 5005;        // 16 bytes, when byte 0 is not 0
inline constexpr std::uint16_t kEntText = 5001;
inline constexpr std::uint16_t kEntPoints4 = 3600;        // x, y, z, flag per point
inline constexpr std::uint16_t kEntPoints3 = 3400;        // x, y, z (projected saves)

// Sections in writing order. Conditional sections are left out whole when
// their condition does not hold (see files/nativewrite.h).
inline constexpr std::uint16_t kSectionOrder[] = {
    kTitle,              // always
    kExtentsBegin,       // always
    kUnitBegin,          // always
    kDrawingModeBegin,   // always
    kContainerViewBegin, // only while serving a container
    kSettingsBegin,      // only with the SaveParam setting
    kLightsBegin,        // not in 2-D projection saves
    kMaterialsBegin,     // not in 2-D projection saves
    kWorkingPlaneBegin,  // plane set, not a clipboard copy, not 2-D projection
    kHandlesBegin,       // only when handle points are saved
    kLayersBegin,        // always
    kPicturesBegin,      // only when a picture qualifies
    kSymbolsBegin,       // only when a symbol qualifies, not in 2-D projection
    kEntityBegin,        // one record per saved entity
    kEndOfDrawing,
};

}  // namespace nativelayout
