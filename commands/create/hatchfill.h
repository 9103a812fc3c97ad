#pragma once
// Hatch Fill: the smallest closed area around a picked point, traced
// through the lines of the drawing, hatched with the current settings.
//
// Where the members are defined (commands/create/):
//   hatchfill.cpp         Fill: the candidate lines, the shared work
//                         blocks, the nearly-closed retry and the store
//   hatchfill_search.cpp  FindBoundary and the walk: rays, crossings,
//                         options, the alternatives stack, the innermost
//                         loop test and the islands
//   cmdsave_hatch.cpp     the outlines of picked curved entities (shared
//                         with Hatch Line) and the builders' registration
//
// The search never changes the document: the candidate lines are read into
// the object (circles, arcs, curves and Beziers expanded as the explode
// walker would, planes as their outline; a Vector's points only when a ray
// or segment reaches its stored extents box, so far-away lines cost no
// copying), and a failed fill leaves the tables exactly as they were. The
// only lasting changes are the new hatch and, after a successful
// nearly-closed retry, the closed line.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

#include "core/records.h"

class CHALVDoc;
class CHALVView;

// Message of a fill that found no area around the point.
inline constexpr int kHatchFillNoAreaMessage = 64337;

// The outline of a picked or candidate entity: its points as stored (Vector,
// Plane) or expanded (circles and arcs 18 steps per half turn, ellipses the
// same, curves 200 points, Beziers 36). buffer holds 5000 records; count
// receives the outline's size, at most maxPoints. False for other types or
// when the expansion gave nothing.
bool ExpandHatchOutline(const CHALVDoc& doc, std::int32_t entity, PointRecord* buffer, int& count, int maxPoints);

class CHatchFill {
 public:
  // Takes the document's active view's scale (1 without a view).
  explicit CHatchFill(CHALVDoc* document);
  ~CHatchFill();
  CHatchFill(const CHatchFill&) = delete;
  CHatchFill& operator=(const CHatchFill&) = delete;

  // Hatches the area around the picked point (x and y used). 1 when a hatch
  // was stored; 0 with message 64337 when no area was found.
  int Fill(PointRecord picked);

  // The boundary around (px, py) into x, y, z (5000 doubles each): the
  // closed outer ring, then each island hung on it by a bridge from its
  // last vertex and back. 1 with count set, 0 when none was found.
  int FindBoundary(double px, double py, double* x, double* y, double* z, int& count);

  double Tolerance() const { return m_tolerance; }

  // A candidate line: a polyline of the drawing's visible (or selected)
  // lines and whether its ends meet (its box is kept apart, see Box).
  // One coordinate of a line's points, kept in the object's shared arrays
  // (one growing array for all lines, so a line is reached by its offset).
  struct Coords {
    std::vector<double>* values = nullptr;
    std::size_t first = 0;
    std::size_t count = 0;
    double& operator[](std::size_t i) const { return (*values)[first + i]; }
    double& front() const { return (*values)[first]; }
    double& back() const { return (*values)[first + count - 1]; }
  };
  struct Line {
    std::int32_t entity = -1;  // index in the document; -1 none
    bool closed = false;
    bool vector = false;       // a Vector of the document itself
    Coords x, y, z;
    int Size() const { return static_cast<int>(x.count); }
  };
  // Reads the candidate lines (selection mode: selected ones only).
  void CollectLines(bool selectedOnly);
  int LineCount() const { return static_cast<int>(m_candidates.size()); }
  // Line l with its points read (a Vector's are read on first use).
  const Line& LoadedLine(int l) const { return ReadLine(l); }
  // A box holding all of line l's points: xmin, ymin, xmax, ymax, rounded
  // outwards to floats (every use rejects by it and then tests the points).
  const float* Box(int l) const { return &m_boxes[4 * static_cast<std::size_t>(l)]; }
  // The line of the very first crossing of the last search; -1 none.
  int FirstCrossingLine() const { return m_firstCrossingLine; }

  // ---- The search's parts (hatchfill_search.cpp) ----------------------------
  // A way on from a crossing: along line `line` towards its vertex `vertex`.
  struct Option {
    int line = -1;
    int vertex = -1;
    bool operator==(const Option&) const = default;
  };
  static constexpr int kMaxOptions = 20;
  // What a search along one segment found: the crossing (x, y, z) and the
  // ways on from it; code 0 found, 27 the segment has no length, -27 dead end.
  struct Crossing {
    double x = 0, y = 0, z = 0;
    int line = -1;
    int code = 0;
    std::vector<Option> options;
  };
  // 0 Q and P on the same side of the line A-B, 1 opposite, -1 Q on the
  // line, -2 only P on it, 27 undecidable.
  static int SideTest(double ax, double ay, double bx, double by, double qx, double qy, double px, double py);
  // 2 C at A, 1 on the segment, 0 off it (within its box), -1 outside the
  // box; -27 a segment without length. distance receives C's offset.
  static int PointOnSegment(double ax, double ay, double bx, double by, double cx, double cy, double& distance);
  // Even-odd test over the closed ring (x, y)[0 .. n); 0 within t of an edge.
  int IsInsidePath(const double* x, const double* y, int n, double px, double py) const;
  void OrderOptions(double ax, double ay, double bx, double by, const Crossing& at, std::vector<Option>& options) const;

 private:
  struct PathVertex {
    double x, y, z;
    int line;
  };
  struct Alternative {
    Option option;
    int pathLength;
  };
  // The state of one search from P.
  struct Search;

  Crossing NearestCrossing(double ax, double ay, double az, double bx, double by, double bz, int currentLine,
                           bool locate) const;
  // Where A lies on line l next to vertex v: the segment's far vertex and
  // the direction of travel (+1, -1); 27 when undecidable.
  int LocateOnLine(int l, int v, double ax, double ay, int& farVertex, int& direction) const;
  int NextVertex(int l, int v, int direction) const;
  bool BoxesOverlap(double ax, double ay, double bx, double by, double cx, double cy, double dx, double dy) const;
  bool Near(double ax, double ay, double bx, double by) const;
  // The nearest crossing of the ray from (px, py) in direction 0 (+x), 1
  // (-x), 2 (+y) or 3 (-y); 1 when it found one with two ways on.
  int CastRay(double px, double py, int direction, Crossing& out) const;
  int CastFirstRays(Search& s, double px, double py, bool* used);
  void StartAt(Search& s, double fromX, double fromY, int direction, Crossing first) const;
  static PathVertex ExtremePoint(const std::vector<PathVertex>& trace, int direction);
  int Walk(Search& s, double px, double py);
  int WalkStep(Search& s, double px, double py, std::vector<Option> options);
  int IsMinimalLoop(Search& s, double px, double py) const;
  int SimplifyPath(std::vector<PathVertex>& path) const;
  int AppendIslands(Search& s);
  int RunSearch(double px, double py);
  int RetryNearlyClosed(PointRecord picked, double* x, double* y, double* z, int& count);

  Line& ReadLine(int l) const;
  // Makes the n points line l's points in the shared arrays, with its box
  // and closed state.
  void StoreLinePoints(int l, const PointRecord* points, int n, bool vector) const;

  CHALVDoc* m_pDoc;
  double m_scale = 1.0;      // device units per drawing unit
  double m_tolerance = 0.05;  // t = 0.05 / scale
  // The candidate lines. A Vector is kept as its entity and its stored
  // extents box until a search reaches the box; only then are its points
  // read (into m_loaded), so far-away lines cost a few bytes each.
  struct Candidate {
    std::int32_t entity;
    std::int32_t loaded;  // its index in m_loaded; -1 not read yet
  };
  mutable std::vector<Candidate> m_candidates;
  mutable std::vector<float> m_boxes;  // four a candidate
  mutable std::deque<Line> m_loaded;   // references stay valid as it grows
  mutable std::vector<double> m_x, m_y, m_z;
  mutable std::vector<PointRecord> m_readBuffer;  // a Vector's points as read
  int m_firstCrossingLine = -1;
  // The result of the last search (closed ring, then the islands).
  std::vector<PathVertex> m_boundary;
  // The island test polygon (the main frame's fourth block while Fill runs).
  double* m_islandX = nullptr;
  double* m_islandY = nullptr;
};
