#pragma once
// The automation parameter object: the values an automation client sets
// before it runs a command. Every property carries a given flag that a
// client's write sets to 1 and that the automation parameter stage clears
// when it takes the value (CHALVApp::ApplyAutomationParameters).

#include <cstdint>
#include <optional>
#include <string>

// One property: its value and its given flag (32-bit, as the object keeps it).
template <class T>
struct AutoProperty {
  T value{};
  std::int32_t given = 0;

  // A client's write (the property's notify function).
  void Set(T v) {
    value = std::move(v);
    given = 1;
  }
  // The value when it is given; the flag is cleared by taking it.
  std::optional<T> Take() {
    if (given == 0) return std::nullopt;
    given = 0;
    return value;
  }
};

// Booleans are 32-bit: 0 false, any other value true.
using AutoBool = AutoProperty<std::int32_t>;
using AutoShort = AutoProperty<std::int16_t>;
using AutoDouble = AutoProperty<double>;
using AutoString = AutoProperty<std::string>;

class CAutoParameter {
 public:
  CAutoParameter() = default;
  // An automation object is handed over by pointer, never copied.
  CAutoParameter(const CAutoParameter&) = delete;
  CAutoParameter& operator=(const CAutoParameter&) = delete;

  // `name` is the same string as `fileName`, with the same flag.
  AutoString& name() { return fileName; }

  // 16-bit integers.
  AutoShort alignment, arrowType, axis, connectType, createAs, dimFormat, hammerType, linePosition;
  AutoShort nBreak, nCopy, nFacet, nLatitude, nLongitude, nPlane1, nPlane2, nRepCopy1, nRepCopy2, nRepCopy3;
  AutoShort nSegment, nSide, nSurface, orientation, pointType, precision, textJust, textLocation, textStyle;
  AutoShort fixedScale, patternType, toleranceType, prefixIndex, suffixIndex, rangeType;
  // Strings.
  AutoString fileName, textContent, viewName, font, list, tolerance, toleranceUpper, toleranceLower;
  // Booleans.
  AutoBool endpointOnly, saveAs2D, saveDouble, saveHidden, selectLoad, selectOnly, trimShortEnd, zoomStatic;
  AutoBool hammerFreeEdge, originalLines, range2D, showText, showDimension, showLines, showArrow, reference;
  AutoBool acurve, perpendicular, incomplete, show, fixedLength, saveChanges;
  // Whether the command's option box opens (the automation command path sets
  // the drawing's switch from it).
  AutoBool showCmdLine;
  // Doubles.
  AutoDouble angle, arrowSize, balloonSize, depth, distance, gapSize, length, offset, overSize, pointSize;
  AutoDouble radius, radius1, radius2, scaleFactor, textScale, textSize, thickness, width;
  AutoDouble xScale, yScale, zScale, zoomFactor, toleranceTextSize;
  // Stored for clients; no command reads them.
  AutoBool quickShading;
  AutoDouble arcLength, lmark, smark;
  AutoShort division, type, execute, move, shadeStyle;
  // Point input: the polar point's switches.
  AutoBool moveCursorOnly, relativeToOrigin;
  // Outputs written by the measuring and solid commands for the client.
  AutoDouble area, volume, xAngle, yAngle, zAngle, xyAngle;
  AutoBool interference;
};
