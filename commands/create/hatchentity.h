#pragma once
// The hatch entity (type 17): a closed boundary filled with a pattern. Its
// points are the boundary ring (last point equal to the first) followed by
// one angle point, the first point moved one unit along the hatch angle. Its
// text names the pattern: a pattern of the hatch pattern file, or one of the
// system styles "WIN_SOLID" ... "WIN_DIAGCROSS", optionally followed by a
// ring-structure suffix (byte 0x01, a ring count r, then r ring sizes) that
// only the system styles use. The record's line-type scale is the hatch
// scale (the length of one pattern unit in drawing units).
//
// CHALVHatch stores new hatches and draws stored ones. It lives for one
// call; its work block holds the crossings of one pattern line (or the
// copy of the points of a system-style fill).

#include <cstdint>
#include <string>
#include <string_view>

#include "core/records.h"
#include "platform/draw/dc.h"
#include "platform/memory/memory.h"
#include "view/draw/drawcontext.h"

class CHALVDoc;
class CHALVView;
class PatternTables;
struct PlaneRotation;

// Pattern index of the system styles: kHatchSystemBase + style.
inline constexpr int kHatchSystemBase = 1000;
inline constexpr int kHatchMaxPoints = 5000;
// Byte that starts the ring-structure suffix of a pattern text.
inline constexpr char kHatchRingSuffix = '\x01';

// The system hatch styles.
enum HatchSystemStyle : int {
  kHatchSolid = 0,
  kHatchHorizontal = 1,
  kHatchVertical = 2,
  kHatchFwdDiagonal = 3,
  kHatchBkDiagonal = 4,
  kHatchCross = 5,
  kHatchDiagCross = 6,
};

// A brush as a system-style fill needs it: solid, or hatched lines.
struct HatchBrush {
  bool hatched = false;
  HatchSystemStyle style = kHatchSolid;
  platform::ColorRef color = 0;
};

class CHALVHatch {
 public:
  // The hatch takes the program's drawing context, or the one given.
  explicit CHALVHatch(CHALVDoc* document);
  CHALVHatch(CHALVDoc* document, const DrawContext& context);
  ~CHALVHatch();
  CHALVHatch(const CHALVHatch&) = delete;
  CHALVHatch& operator=(const CHALVHatch&) = delete;

  // Adds a hatch entity over the boundary points[0 .. count) with the
  // application's hatch settings ("ID", "Angle", "Scale"). The buffer must
  // hold 5000 points: it receives the closing point and the angle point.
  // 1 when the entity was added, else 0 (nothing changed).
  int StoreHatch(PointRecord* points, int count);
  // Hatch Line (commands/create/cmdsave_hatch.cpp): each entered point picks
  // a line, curve, ellipse, Bezier or circle in the active view, and every
  // line picked (once, in pick order) is stored as a hatch of its outline.
  // 1 when every point picked a line, else 0 with nothing stored.
  int HatchLines(PointRecord* points, int count);

  // Draws a stored hatch (points including the angle point) in the pattern
  // the text names. The buffer must hold 5000 points and is changed. With a
  // null device context the hatch is added to the drawing as plain
  // entities instead. 1 when drawn, 0 when nothing could be drawn.
  int Draw(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, std::string_view text);

  // Index of the pattern the text names: a file pattern's position, else
  // kHatchSystemBase + WindowsHatchStyle(text).
  int FindPattern(std::string_view text) const;
  // Name of pattern id (file patterns first, then the seven system styles).
  std::string PatternName(int id) const;
  // 1..6 for the hatched system style names (any case, suffix ignored), 0
  // for anything else.
  static int WindowsHatchStyle(std::string_view text);
  static HatchBrush MakeWindowsBrush(int style, platform::ColorRef color);

  // 1 when (x, y) lies inside the ring points[0 .. count) (closed
  // implicitly), 0 outside or within 0.05 pixel of its edge.
  static int IsInsideBoundary(CHALVView* view, const PointRecord* points, int count, double x, double y);

 private:
  const PatternTables* Patterns() const;
  void SelectPattern(int index);
  bool SelectFamily(int family);
  int DrawFilePattern(platform::DeviceContext* dc, CHALVView* view, int index, PointRecord* points, int count);
  void DrawFamily(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                  double hatchAngle, const double* box, const PlaneRotation* plane, double depth);
  int HatchLine(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                const PointRecord& start, const PointRecord& end, const PointRecord& origin, double period);
  int HatchLine3D(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                  const PointRecord& start, const PointRecord& end, const PointRecord& origin, double period,
                  const PlaneRotation& plane, double depth);
  int HatchLineSpans(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                     const PointRecord& start, const PointRecord& end, const PointRecord& origin, double period,
                     const PlaneRotation* plane, double depth);
  void AlignDashes(const PointRecord& start, const PointRecord& crossing, const PointRecord& origin, double period);
  void DrawSpan(platform::DeviceContext* dc, CHALVView* view, PointRecord a, PointRecord b);
  int FillWindowsHatch(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count, int style,
                       std::string_view suffix);

  CHALVDoc* m_pDoc;
  DrawContext m_context;
  platform::MemBlockOwner m_work;         // 5000 PointRecords
  PointRecord* m_pCrossings = nullptr;    // the locked work block while lines are drawn
};

// The brush of a system hatch style name, compared exactly: "WIN_SOLID"
// solid, "WIN_HORIZONTAL" ... "WIN_DIAGCROSS" hatched (the colour is the
// caller's). False for any other name.
bool ParseWindowsHatchName(std::string_view name, HatchBrush& brush);

// The picture of pattern `patternIndex` of the frame's table over the device
// rectangle, as the hatch dialogs show it: the rectangle white, then a
// system style filled in black over all of it, or a file pattern's lines in
// black, drawn as a stored hatch of the rectangle would be in a plan view of
// one pixel per drawing unit, at the angle (degrees) and scale. The lines
// are drawn through a view of the document made for the picture, so no
// view of the drawing changes; without a document only the system styles
// are drawn. 1 when a pattern was drawn.
int DrawHatchPatternSample(CHALVDoc* doc, platform::DeviceContext& dc, const platform::IntRect& rect,
                           int patternIndex, double angleDegrees, double scale);
// The scale at which one repeat of the pattern (the header value of its
// file record, else its widest line spacing) is as tall as `height`
// pixels; 1 for a system style or a pattern without a size.
double HatchSampleScaleToFit(int patternIndex, int height);

// Whether a hatch's pattern text names the solid system style "WIN_SOLID"
// (any case, ring suffix ignored).
bool IsSolidHatchText(std::string_view text);

// Whether the ring points[first .. end] runs counter-clockwise in device
// coordinates (shoelace sum over k = first .. end - 1 above 0).
bool RingIsPositive(const platform::IntPoint* points, int first, int end);

// Integer device polygon of a system-style fill: the rings the suffix gives
// (or one ring of all points), each closed on its first point, and islands
// (reached by a bridge out and back along one segment) turned against the
// outer ring. counts receives the ring sizes; returns the number of rings.
int BuildHatchRings(platform::IntPoint* points, int count, std::string_view suffix, int* counts, int maxRings);
