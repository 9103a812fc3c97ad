#pragma once
// Auto trace of a raster picture: the outline of the regions of a picked
// colour followed into chains of client pixels, chains joined, reduced to
// few vertices and cut into curves, and each result handed to a sink that
// makes the entities. Headless: the picture comes as pixels, the entities
// go to the caller.
//
// Map:
//   TraceColourList, MatchesTraceColour, PickTraceColours  the colours
//   ResampleNearest     a picture at the size the entity has on the screen
//   BuildTraceGrid, KeepOutlineCells, TraceChains          the grid, chains
//   ChainLength, JoinTraceChains, SimplifyTraceChain       line detection
//   DetectTraceCurves                                      curves
//   MakeTraceEntities   the whole pass over the chains into a sink
//
// Coordinates are client pixels; the grid's cell (x, y) is at x * height + y
// (column by column), 0 a cell still to trace, 1 any other.

#include <cstdint>
#include <functional>
#include <span>
#include <unordered_map>
#include <vector>

namespace core {

// A colour as 0x00bbggrr (red in the low byte).
using TraceColour = std::uint32_t;

// Colours of the region: a colour matches when some entry is within 5 in
// each channel.
struct TraceColourList {
  std::vector<TraceColour> entries;
};
bool MatchesTraceColour(const TraceColourList& list, TraceColour colour);

// A picture to trace: width x height pixels 0xffRRGGBB, rows top first.
struct TracePicture {
  int width = 0;
  int height = 0;
  std::span<const std::uint32_t> pixels;
  TraceColour At(int x, int y) const;
};

// The picture resampled nearest-neighbour to w x h: source x = floor((x +
// 0.5) * srcW / w), the same for y. Empty for a size that is not positive.
std::vector<std::uint32_t> ResampleNearest(const TracePicture& source, int width, int height);

// The colours sampled around the point at fractions (fx, fy) of the picture
// (from its left and top) for a sample size of 1 to 5: one pixel for 1,
// else the 2S - 2 square from S - 1 pixels before it, each colour once.
TraceColourList PickTraceColours(const TracePicture& picture, double fx, double fy, int sampleSize);

struct TracePoint {
  std::int32_t x = 0;
  std::int32_t y = 0;
  friend bool operator==(const TracePoint&, const TracePoint&) = default;
};

struct TraceChain {
  std::vector<TracePoint> vertices;
  bool live = true;
};

// Cells matching the list are 0, every other 1.
std::vector<std::uint8_t> BuildTraceGrid(const TracePicture& picture, const TraceColourList& list);
// Matching cells all of whose eight neighbours match become 1; cells on the
// picture's border stay.
void KeepOutlineCells(std::vector<std::uint8_t>& grid, int width, int height);

// Follows the grid's 0 cells into chains (visited cells become 1): a run
// along x or y keeps only its end, each turn and each step along the two
// diagonals (+1, +1) and (-1, -1) adds a vertex. Vertices are (xOffset + x,
// yOffset + y). `userBreak` is asked after every 50 columns; true from it
// ends the trace with false and no chains.
bool TraceChains(std::vector<std::uint8_t>& grid, int width, int height, int xOffset, int yOffset,
                 std::vector<TraceChain>* chains, const std::function<bool()>& userBreak = {});

// The sum of the segments' lengths, truncated to an integer.
std::int64_t ChainLength(std::span<const TracePoint> vertices);

struct TraceSettings {
  int curveTolerance = 2;     // 0 to 5
  int joinDistance = 3;       // pixels
  int lineTolerance = 2;      // 0 to 5
  int colourSampleSize = 2;   // 1 to 5
  bool detectLines = true;
  bool detectCurves = true;
};

// Ends of the live chains, by cells, so joining finds the chains whose ends
// lie near a point without a walk over every chain.
class TraceEndIndex {
 public:
  TraceEndIndex(const std::vector<TraceChain>& chains, int joinDistance);
  // Adds the chain's two ends (for a chain appended later).
  void Add(const std::vector<TraceChain>& chains, int index);
  // The smallest live chain index above `after` with an end whose distance
  // to p, truncated, is at most the join distance; -1 when none. Sets
  // *reversed when only its last vertex is near (its first is preferred).
  int Nearest(const std::vector<TraceChain>& chains, TracePoint p, int after, bool* reversed) const;

 private:
  void Put(TracePoint p, int chain);
  std::int64_t cell_;
  int join_;
  std::unordered_map<std::uint64_t, std::vector<int>> cells_;
};

// Extends chain j at both ends by the live chains after it whose ends lie
// within the join distance (those are consumed), and closes it with a copy
// of its first vertex when its ends meet.
void JoinTraceChains(std::vector<TraceChain>& chains, int j, int joinDistance, const TraceEndIndex* index = nullptr);
// Stair steps cut across, collinear points within the line tolerance
// dropped, close points merged.
void SimplifyTraceChain(TraceChain& chain, int lineTolerance);

// Receives what the trace makes; returns false when the entity could not be
// added.
struct TraceSink {
  virtual ~TraceSink() = default;
  virtual bool AddPolyline(std::span<const TracePoint> vertices) = 0;
  virtual bool AddCurve(std::span<const TracePoint> points) = 0;
  // Asked every 20 chains; true stops making entities.
  virtual bool UserBreak() { return false; }
};

// The most points of one curve; the rest stays in the remainder chain.
inline constexpr int kMaxTraceCurvePoints = 5000;

// Cuts the runs of short, gently and evenly turning segments of chain j out
// as curves (at least 4 points each) into the sink; chain j keeps the
// points before the curve, and the points from the curve's last on become
// a new live chain at the end of the array. Returns whether a curve was
// made.
bool DetectTraceCurves(std::vector<TraceChain>& chains, int j, int curveTolerance, TraceSink& sink,
                       TraceEndIndex* index = nullptr);

// Every chain in turn: chains shorter than 5 pixels dropped, the others
// joined and simplified (with line detection), cut into curves (with curve
// detection), and what stays made a polyline. Returns the entities made.
int MakeTraceEntities(std::vector<TraceChain>& chains, const TraceSettings& settings, TraceSink& sink);

}  // namespace core
