#pragma once
// What a solid operation asks of the program around it: the settings it
// reads, the picks at entered points, drawing into the views, messages,
// the wait cursor, the progress display and the result dialogs. The
// kernel (CHALVSolid) reaches nothing else above the document: the
// program's host (solidhost_app.*) answers from the application, the main
// frame and the drawing's views; tests hand in their own.
//
// The base class answers as a drawing without windows does: default
// settings, no pick, nothing drawn or shown, its own curve work.

#include <cstdint>
#include <memory>
#include <string>

#include "core/curves.h"
#include "core/format.h"
#include "core/records.h"

class CHALVDoc;

// The string-table ids of the solid commands' messages.
enum SolidMessage : int {
  kNoFaceToPick = 590,         // "Can not select a plane or grid entity for boolean operation"
  kNotASolid = 591,            // "The selected entity is not a solid"
  kNoSlicePlane = 592,         // "Can not find the slice plane from the input points"
  kPointsOnALine = 593,        // "Points are on a line"
  kNoCuttingLine = 598,        // "A line must be selected to cut a plane"
  kNoPlaneToCut = 599,         // "A plane must be selected for subtraction or cut"
  kSubtractFromItself = 3000,  // "Can not subtract a solid from itself"
  kToolNotASolid = 3001,       // "The subtracting entity must be a solid"
  kInsufficientMemory = 61706,
  kInterfere = 64204,
  kNoInterference = 64205,
  kExceedArraySize = 64207,
  kNotEnoughMemory = 64208,
  kResultNotClosed = 64936,    // a Boolean result with a hole where the operands had none
  kMalformedFace = 64937,      // a face the kernel cannot read (rows, sizes, coordinates)
};

// The settings a solid operation reads (taken when asked).
struct SolidSettings {
  std::int32_t currentColor = 0x02000000;     // colour of new entities
  std::int32_t handleColor = 0x02FF0000;      // intersection lines, flashed loops
  std::int32_t rubberBandColor = 0x0200C800;  // flashed faces
  std::int32_t backgroundColor = 0x02FFFFFF;  // erasing flashes
  bool shadingMode = false;                   // "ShadingMode"
  bool selectedEntitiesOnly = false;          // "Selected Entities Only"
  bool twoDSelectMode = false;                // the 2-D selection-mode flag
  std::int32_t coordFormat = 0;               // "CoordFormat"
  NumberSettings numbers;                     // "CoordPrec" and the rest
  // The running command came from automation with a parameter object.
  bool automationCommand = false;
};

// The pick kinds the solid commands ask for (the view's pick classes).
enum SolidPickClass : std::int32_t {
  kSolidPickAny = 0x0000,
  kSolidPickLineLike = 0x000D,   // lines, spline and Bezier curves, circles and arcs
  kSolidPickFaces = 0x0030,      // planes and grid surfaces
  kSolidPickEditable = 0x8000,   // only on an editable layer
  kSolidPickTypeLetters = 0x0080  // the type list decides
};

class SolidHost {
 public:
  SolidHost();
  virtual ~SolidHost();
  SolidHost(const SolidHost&) = delete;
  SolidHost& operator=(const SolidHost&) = delete;

  virtual SolidSettings Settings() { return {}; }
  // "ShadingMode" while the engine runs, and the colour new entities take.
  virtual void SetShadingMode(bool) {}
  virtual void SetCurrentColor(std::int32_t) {}
  virtual void Set2DSelectMode(bool) {}
  // The curve expanders' continuation and work arrays.
  virtual CurveWork Curves();

  // The entity nearest to the point within 20 view units, of the pick
  // classes (and, with kSolidPickTypeLetters, the zero-ended type list);
  // 1 with its index, 0 when there is none.
  virtual int Pick(const PointRecord&, std::int32_t /*classFlags*/, const char* /*types*/, std::int32_t& /*entity*/) {
    return 0;
  }
  // The plane or grid face nearest to the point; 1 with its index.
  virtual int NearestPlane(const PointRecord&, std::int32_t& /*entity*/) { return 0; }

  // Draws (erase false) or erases one entity at once in every view.
  virtual void DrawEntity(std::int32_t, bool /*erase*/) {}
  // Draws one entity in its own colour into every view and back buffer.
  virtual void RedrawEntity(std::int32_t) {}
  // Clears and redraws the part of every view the box covers.
  virtual void RedrawBox(const PointRecord&, const PointRecord&) {}
  // Draws a polyline (1-based coordinate arrays) at once into the active
  // view in one colour.
  virtual void FlashPolyline(const double*, const double*, const double*, std::int32_t, std::int32_t /*color*/) {}
  // The selection markers: 1 draws, 2 erases.
  virtual void DrawSelectionHandles(int) {}

  // A message box with the string of the id (under the modal flag).
  virtual void ShowMessage(int /*stringId*/) {}
  // The message the command framework shows after a failed command.
  virtual void SetFailedMessage(int /*stringId*/) {}
  // The failure has been told already: the framework shows no second
  // message.
  virtual void MarkFailureReported() {}
  virtual void BeginWait() {}
  virtual void EndWait() {}
  // The progress of a long measurement: positions 0 to 1000.
  virtual void BeginProgress() {}
  virtual void ShowProgress(int /*position*/) {}
  virtual void EndProgress() {}

  // The Area dialog with the area (square drawing units) and the precision
  // list index; its "Show Result in Acres" box starts as the user left it.
  virtual void ShowAreaDialog(double /*area*/, int /*precisionIndex*/) {}
  // The area and volume dialog with its two texts; the volume line is
  // shown only when asked.
  virtual void ShowAreaVolumeDialog(const std::string&, const std::string&, bool /*volumeLine*/) {}

  // Results of a command run for automation (the parameter object's
  // outputs); nothing without one.
  virtual void SetAutomationArea(double) {}
  virtual void SetAutomationVolume(double) {}
  virtual void SetAutomationInterference(bool) {}

 private:
  struct OwnCurves;
  std::unique_ptr<OwnCurves> curves_;
};

// The wait cursor for a scope.
class SolidWaitScope {
 public:
  explicit SolidWaitScope(SolidHost& host) : host_(host) { host_.BeginWait(); }
  ~SolidWaitScope() { host_.EndWait(); }
  SolidWaitScope(const SolidWaitScope&) = delete;
  SolidWaitScope& operator=(const SolidWaitScope&) = delete;

 private:
  SolidHost& host_;
};

// The host of the running program (solidhost_app.cpp) for the drawing; it
// picks in the view given, or in the drawing's active view.
class CHALVView;
std::unique_ptr<SolidHost> MakeProgramSolidHost(CHALVDoc& doc, CHALVView* pickView = nullptr);
