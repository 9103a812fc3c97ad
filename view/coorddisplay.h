#pragma once
// What the coordinate bar shows of a world point: the absolute coordinates
// from the drawing origin, the offsets from the last entered point, and the
// distance and angle of either, as the texts of the bar's fields. The view
// writes them into the bar (halvview_coorddisplay.cpp) through
// CoordinateBarAccess, which also carries the bar's locks back to the view.

#include <string>

#include "core/format.h"
#include "core/records.h"

// The settings the texts depend on, taken once per display.
struct CoordinateDisplaySettings {
  double origin[3] = {0.0, 0.0, 0.0};  // the drawing origin
  double unitScale = 1.0;              // world units per drawing unit
  bool twoD = false;                   // a 2-D drawing
  int workingPlane = 0;                // "2dWorkingPlane": 0 x-y, 1 z-y, 2 x-z
  bool zReversed = false;              // "CoordSystem" is 1: z counts the other way
  int lengthFormat = kLengthDecimal;
  int lengthPrecision = 2;
  int angleFormat = kAngleDegrees;
  int anglePrecision = 0;
  NumberSettings numbers;
};

// The five texts of one display, in the meaning of the bar's fields: the
// absolute display fills X, Y, Z, the relative one DX, DY, DZ.
struct CoordinateTexts {
  std::string x;
  std::string y;
  std::string z;
  std::string distance;
  std::string angle;
};

// Absolute display of the point: distance and angle about the origin only
// while the running command has an entered point, else both 0.
CoordinateTexts AbsoluteCoordinateTexts(const CoordinateDisplaySettings& settings, const PointRecord& point,
                                        bool pointEntered);
// Relative display of the point from the last entered point.
CoordinateTexts RelativeCoordinateTexts(const CoordinateDisplaySettings& settings, const PointRecord& point,
                                        const PointRecord& last);

// The coordinate bar as the view uses it: fields by CHVNewCoordBar::Field.
class CoordinateBarAccess {
 public:
  virtual ~CoordinateBarAccess() = default;
  virtual bool HasWindow() const = 0;
  virtual bool IsVisible() const = 0;
  virtual void SetFieldText(int field, const std::string& text) = 0;
  // The field holding the keyboard focus, or -1.
  virtual int FocusedField() const = 0;
  virtual void SelectFieldText(int field) = 0;
  // Replaces the coordinates the locked fields fix (in and out).
  virtual void ApplyLockedFields(double& x, double& y, double& z) = 0;
};

// The main frame's coordinate bar (no window while there is no frame or bar).
CoordinateBarAccess& MainFrameCoordinateBar();
