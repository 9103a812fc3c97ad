/*
 * Turns the pixels of chosen colours in a picture into polylines and curves. The picture becomes a
 * grid in which 0 is a cell still to be traced and 1 a closed one; the grid can be thinned to
 * outlines, and TraceChains then walks the open cells into vertex chains, closing each cell it
 * visits. MakeTraceEntities takes the chains in index order, joins and simplifies them, splits
 * curves off and hands the results to the sink. Grid cells are stored column by column (x * height
 * + y), unlike the row-ordered pixels. Chains are addressed by index and marked dead instead of
 * erased, so the indices held by TraceEndIndex stay valid while the list grows.
 */
#include "core/autotrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "core/plane.h"

namespace core {
namespace {

constexpr int kChannelTolerance = 5;
constexpr std::int64_t kMinChainLength = 5;
constexpr double kPi = 3.1415926535898;
constexpr double kPiOver12 = 0.26179938779915;

int Channel(TraceColour c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

double Distance(TracePoint a, TracePoint b) {
  return std::sqrt(static_cast<double>(b.x - a.x) * (b.x - a.x) + static_cast<double>(b.y - a.y) * (b.y - a.y));
}

// Truncated distance at most `limit`: d^2 < (limit + 1)^2 for integers.
bool WithinTruncated(TracePoint a, TracePoint b, int limit) {
  // Integer arithmetic avoids the square root: with limit 5 the offset (3, 5) gives 34 < 36 and
  // passes, although its distance is about 5.83.
  const std::int64_t dx = b.x - a.x, dy = b.y - a.y;
  const std::int64_t r = static_cast<std::int64_t>(limit) + 1;
  return dx * dx + dy * dy < r * r;
}

// Rounds towards minus infinity for a positive b: -1 / 6 gives cell -1. Plain division would give
// 0 and make the cell around zero twice as wide as the others.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// The offset makes negative cells non-negative, so x fills the upper and y the lower 32 bits, and
// cells within the signed 32-bit range get distinct keys.
std::uint64_t CellKey(std::int64_t cx, std::int64_t cy) {
  return (static_cast<std::uint64_t>(cx + 0x80000000LL) << 32) ^ static_cast<std::uint64_t>(cy + 0x80000000LL);
}

}  // namespace

// Each channel is compared on its own: against 100 a value of 105 matches and 106 does not. Bits
// above the third channel are ignored, and an empty list matches nothing.
bool MatchesTraceColour(const TraceColourList& list, TraceColour colour) {
  for (const TraceColour e : list.entries) {
    if (std::abs(Channel(colour, 0) - Channel(e, 0)) <= kChannelTolerance &&
        std::abs(Channel(colour, 8) - Channel(e, 8)) <= kChannelTolerance &&
        std::abs(Channel(colour, 16) - Channel(e, 16)) <= kChannelTolerance)
      return true;
  }
  return false;
}

// Swaps the lowest and third bytes of the pixel and clears the top one: 0x00112233 becomes
// 0x00332211. There is no range check, so x and y must lie inside the picture.
TraceColour TracePicture::At(int x, int y) const {
  const std::uint32_t p = pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
  return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16);
}

// Each target pixel takes the source pixel under its centre: from width 10 to 4 the source columns
// are 1, 3, 6 and 8. The columns are worked out once and reused for every row. A size of zero or
// less gives an empty result.
std::vector<std::uint32_t> ResampleNearest(const TracePicture& source, int width, int height) {
  if (width <= 0 || height <= 0 || source.width <= 0 || source.height <= 0) return {};
  std::vector<std::uint32_t> out(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  std::vector<int> columns(static_cast<std::size_t>(width));
  for (int x = 0; x < width; ++x)
    columns[static_cast<std::size_t>(x)] =
        std::min(source.width - 1, static_cast<int>(std::floor((x + 0.5) * source.width / width)));
  for (int y = 0; y < height; ++y) {
    const int sy = std::min(source.height - 1, static_cast<int>(std::floor((y + 0.5) * source.height / height)));
    const std::uint32_t* row = source.pixels.data() + static_cast<std::size_t>(sy) * static_cast<std::size_t>(source.width);
    std::uint32_t* to = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width);
    for (int x = 0; x < width; ++x) to[x] = row[columns[static_cast<std::size_t>(x)]];
  }
  return out;
}

// fx and fy are fractions of the picture's width and height. A sample size of 1 reads one pixel; a
// larger size s reads a square of side 2s - 2, so s = 3 at pixel column 10 covers columns 8 to 11.
TraceColourList PickTraceColours(const TracePicture& picture, double fx, double fy, int sampleSize) {
  TraceColourList list;
  if (picture.width <= 0 || picture.height <= 0) return list;
  const int s = std::clamp(sampleSize, 1, 5);
  const int px = static_cast<int>(picture.width * fx), py = static_cast<int>(picture.height * fy);
  // Only the start is clamped to the border, so near the left or top edge the square shifts
  // inwards instead of shrinking. At the right and bottom the loops cut it off.
  const int sx = std::max(0, px - s + 1), sy = std::max(0, py - s + 1);
  if (s == 1) {
    if (sx < picture.width && sy < picture.height) list.entries.push_back(picture.At(sx, sy));
    return list;
  }
  for (int x = sx; x < sx + 2 * s - 2 && x < picture.width; ++x)
    for (int y = sy; y < sy + 2 * s - 2 && y < picture.height; ++y) {
      const TraceColour c = picture.At(x, y);
      // A colour within tolerance of a listed one is left out, so the first shade met in the
      // column-by-column scan stands for its neighbours.
      if (!MatchesTraceColour(list, c)) list.entries.push_back(c);
    }
  return list;
}

std::vector<std::uint8_t> BuildTraceGrid(const TracePicture& picture, const TraceColourList& list) {
  const int w = picture.width, h = picture.height;
  std::vector<std::uint8_t> grid(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 1);
  // Pictures hold few colours: the last answer is kept for the next pixel.
  TraceColour last = 0xFFFFFFFFu;
  std::uint8_t lastCell = 1;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const TraceColour c = picture.At(x, y);
      // The starting value of last has its top byte set, which At never returns, so the first
      // pixel is always looked up.
      if (c != last) last = c, lastCell = MatchesTraceColour(list, c) ? 0 : 1;
      grid[static_cast<std::size_t>(x) * static_cast<std::size_t>(h) + static_cast<std::size_t>(y)] = lastCell;
    }
  return grid;
}

// Closes the open cells whose eight neighbours are all open too, which leaves the rim of a filled
// area. A 5 by 5 open block surrounded by closed cells keeps its ring of 16. Cells on the grid's
// own border are not closed.
void KeepOutlineCells(std::vector<std::uint8_t>& grid, int width, int height) {
  if (width < 3 || height < 3) return;
  // The neighbours are read from an unchanged copy. In the live grid a cell just closed would make
  // the next interior cell look like part of the rim.
  const std::vector<std::uint8_t> copy = grid;
  const std::size_t h = static_cast<std::size_t>(height);
  for (int x = 1; x <= width - 2; ++x) {
    const std::uint8_t* left = copy.data() + static_cast<std::size_t>(x - 1) * h;
    const std::uint8_t* mid = left + h;
    const std::uint8_t* right = mid + h;
    for (int y = 1; y <= height - 2; ++y) {
      if (mid[y] | mid[y - 1] | mid[y + 1] | left[y - 1] | left[y] | left[y + 1] | right[y - 1] | right[y] | right[y + 1])
        continue;
      grid[static_cast<std::size_t>(x) * h + static_cast<std::size_t>(y)] = 1;
    }
  }
}

// Each open cell starts a chain unless an earlier chain has taken it, so the grid is used up by
// the walk. Directions are 1 along x, 2 along y and 3 diagonal. A lone cell gives a chain of one
// vertex. After a user break the list is empty, but the cells already visited stay closed.
bool TraceChains(std::vector<std::uint8_t>& grid, int width, int height, int xOffset, int yOffset,
                 std::vector<TraceChain>* chains, const std::function<bool()>& userBreak) {
  chains->clear();
  const std::size_t h = static_cast<std::size_t>(height);
  auto open = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < width && y < height && grid[static_cast<std::size_t>(x) * h + static_cast<std::size_t>(y)] == 0;
  };
  auto mark = [&](int x, int y) { grid[static_cast<std::size_t>(x) * h + static_cast<std::size_t>(y)] = 1; };
  for (int sx = 0; sx < width; ++sx) {
    if (sx > 0 && sx % 50 == 0 && userBreak && userBreak()) {
      chains->clear();
      return false;
    }
    for (int sy = 0; sy < height; ++sy) {
      if (!open(sx, sy)) continue;
      mark(sx, sy);
      TraceChain chain;
      chain.vertices.push_back({xOffset + sx, yOffset + sy});
      int x = sx, y = sy, direction = 0;
      auto moveTo = [&](int nx, int ny) {
        mark(nx, ny);
        x = nx, y = ny;
      };
      while (true) {
        // A straight run keeps only its end vertex.
        if (direction == 1 || direction == 2) {
          const int dx = direction == 1 ? 1 : 0, dy = direction == 2 ? 1 : 0;
          while (true) {
            if (open(x + dx, y + dy)) moveTo(x + dx, y + dy);
            else if (open(x - dx, y - dy)) moveTo(x - dx, y - dy);
            else break;
            // The last vertex is moved along instead of adding one per cell, so a row of 10 cells
            // ends as 2 vertices. The vertex where the run branched off precedes it and is kept.
            chain.vertices.back() = {xOffset + x, yOffset + y};
          }
        }
        int next = 0;
        int nx = 0, ny = 0;
        // Straight neighbours are preferred to diagonal ones. Each diagonal step adds its own
        // vertex, since only directions 1 and 2 go through the run loop above.
        if (direction != 1 && (open(x + 1, y) || open(x - 1, y))) {
          next = 1, nx = open(x + 1, y) ? x + 1 : x - 1, ny = y;
        } else if (direction != 2 && (open(x, y + 1) || open(x, y - 1))) {
          next = 2, nx = x, ny = open(x, y + 1) ? y + 1 : y - 1;
        } else if (open(x + 1, y + 1) || open(x - 1, y - 1)) {
          next = 3;
          if (open(x + 1, y + 1)) nx = x + 1, ny = y + 1;
          else nx = x - 1, ny = y - 1;
        }
        // No open neighbour that the walk accepts is left, so the chain ends here. Cells of a side
        // branch stay open, and the scan picks them up later as chains of their own.
        if (next == 0) break;
        moveTo(nx, ny);
        chain.vertices.push_back({xOffset + x, yOffset + y});
        direction = next;
      }
      chains->push_back(std::move(chain));
    }
  }
  return true;
}

// The sum is truncated once at the end, not segment by segment: two segments of 2.6 count as 5,
// and a total of 4.9 counts as 4.
std::int64_t ChainLength(std::span<const TracePoint> vertices) {
  double sum = 0;
  for (std::size_t i = 1; i < vertices.size(); ++i) sum += Distance(vertices[i - 1], vertices[i]);
  return static_cast<std::int64_t>(sum);
}

// ---- Joining -------------------------------------------------------------------

TraceEndIndex::TraceEndIndex(const std::vector<TraceChain>& chains, int joinDistance)
    : cell_(std::max(1, joinDistance + 1)), join_(joinDistance) {
  // With cells of joinDistance + 1, an end within reach lies in the point's own cell or one of the
  // eight around it, which is why Nearest looks at just those.
  for (int i = 0; i < static_cast<int>(chains.size()); ++i) Add(chains, i);
}

void TraceEndIndex::Put(TracePoint p, int chain) {
  std::vector<int>& list = cells_[CellKey(FloorDiv(p.x, cell_), FloorDiv(p.y, cell_))];
  // Add puts both ends of a chain in succession, so looking at the last entry is enough to avoid
  // listing it twice when they share a cell.
  if (list.empty() || list.back() != chain) list.push_back(chain);
}

void TraceEndIndex::Add(const std::vector<TraceChain>& chains, int index) {
  const TraceChain& c = chains[static_cast<std::size_t>(index)];
  if (!c.live || c.vertices.empty()) return;
  Put(c.vertices.front(), index);
  Put(c.vertices.back(), index);
}

// Gives the lowest chain index above `after` with an end within reach, not the closest end, and -1
// when there is none; reversed is written only on success. Entries are not removed when chains are
// joined, so live and the chain's present ends are checked again here.
int TraceEndIndex::Nearest(const std::vector<TraceChain>& chains, TracePoint p, int after, bool* reversed) const {
  int best = -1;
  const std::int64_t cx = FloorDiv(p.x, cell_), cy = FloorDiv(p.y, cell_);
  for (std::int64_t dx = -1; dx <= 1; ++dx)
    for (std::int64_t dy = -1; dy <= 1; ++dy) {
      const auto it = cells_.find(CellKey(cx + dx, cy + dy));
      if (it == cells_.end()) continue;
      for (const int k : it->second) {
        if (k <= after || (best >= 0 && k >= best)) continue;
        const TraceChain& c = chains[static_cast<std::size_t>(k)];
        if (!c.live || c.vertices.empty()) continue;
        if (WithinTruncated(p, c.vertices.front(), join_) || WithinTruncated(p, c.vertices.back(), join_)) best = k;
      }
    }
  // Reversed means that only the back end is in reach. When both are, the front wins, as in the
  // plain scan of ExtendAtEnd.
  if (best >= 0) *reversed = !WithinTruncated(p, chains[static_cast<std::size_t>(best)].vertices.front(), join_);
  return best;
}

namespace {

// Appends to chain j every live chain after it whose end lies near j's last
// vertex, nearest index first, until none is left.
void ExtendAtEnd(std::vector<TraceChain>& chains, int j, int joinDistance, const TraceEndIndex* index) {
  while (true) {
    // The end is read anew each round because the appended vertices have moved it. Every round
    // retires one chain, so the loop must finish.
    const TracePoint e = chains[static_cast<std::size_t>(j)].vertices.back();
    int k = -1;
    bool reversed = false;
    if (index) {
      k = index->Nearest(chains, e, j, &reversed);
    } else {
      for (int i = j + 1; i < static_cast<int>(chains.size()) && k < 0; ++i) {
        const TraceChain& c = chains[static_cast<std::size_t>(i)];
        if (!c.live || c.vertices.empty()) continue;
        if (WithinTruncated(e, c.vertices.front(), joinDistance)) k = i;
        else if (WithinTruncated(e, c.vertices.back(), joinDistance)) k = i, reversed = true;
      }
    }
    if (k < 0) return;
    TraceChain& other = chains[static_cast<std::size_t>(k)];
    std::vector<TracePoint>& v = chains[static_cast<std::size_t>(j)].vertices;
    // A chain met by its back end is appended backwards, so that the end within reach follows
    // directly on j's old last vertex. k is greater than j, so a chain is never inserted into
    // itself.
    if (reversed) v.insert(v.end(), other.vertices.rbegin(), other.vertices.rend());
    else v.insert(v.end(), other.vertices.begin(), other.vertices.end());
    other.live = false;
    other.vertices.clear();
    other.vertices.shrink_to_fit();
  }
}

}  // namespace

void JoinTraceChains(std::vector<TraceChain>& chains, int j, int joinDistance, const TraceEndIndex* index) {
  TraceChain& chain = chains[static_cast<std::size_t>(j)];
  if (chain.vertices.empty()) return;
  ExtendAtEnd(chains, j, joinDistance, index);
  std::vector<TracePoint>& v = chains[static_cast<std::size_t>(j)].vertices;
  // Reversing lets the same routine extend the other end. The chain keeps this reversed order
  // afterwards.
  std::reverse(v.begin(), v.end());
  ExtendAtEnd(chains, j, joinDistance, index);
  std::vector<TracePoint>& w = chains[static_cast<std::size_t>(j)].vertices;
  // Closing uses the exact distance, unlike joining: with a join distance of 5 a gap of 5.5 links
  // two chains but does not close one. A closed chain repeats its first vertex at the end.
  if (Distance(w.front(), w.back()) <= joinDistance) w.push_back(w.front());
}

// ---- Line detection ------------------------------------------------------------

namespace {

struct KeptPoint {
  std::int32_t x, y;
  bool keep;
};

// Turns short steps that go along y and then along x into slopes. With t = 1 the points (0,0),
// (0,2), (2,2) become (0,1), (1,2), (2,2); a step may be up to 3t long on either leg.
void SmoothStairSteps(std::vector<KeptPoint>& p, int t) {
  const int n = static_cast<int>(p.size());
  if (n < 3) return;
  const int step = 3 * t;
  for (int i = 0; i < n - 2;) {
    KeptPoint &a = p[static_cast<std::size_t>(i)], &b = p[static_cast<std::size_t>(i + 1)], &c = p[static_cast<std::size_t>(i + 2)];
    if (a.x == b.x && std::abs(a.y - b.y) <= step && b.y == c.y && std::abs(b.x - c.x) <= step) {
      a.y = static_cast<std::int32_t>((a.y + b.y) / 2.0 + 0.5);
      b.x = static_cast<std::int32_t>((b.x + c.x) / 2.0 + 0.5);
      // The third point of this step is the first of the next, so a staircase is handled step by
      // step.
      i += 2;
    } else {
      i += 1;
    }
  }
}

// Checks only the points strictly between first and last, so a run of two passes. A distance of
// exactly t is still within tolerance.
bool PointsWithinLineTolerance(const std::vector<KeptPoint>& p, int first, int last, int t) {
  const KeptPoint &a = p[static_cast<std::size_t>(first)], &b = p[static_cast<std::size_t>(last)];
  for (int i = first + 1; i < last; ++i) {
    const KeptPoint& q = p[static_cast<std::size_t>(i)];
    double fx = 0, fy = 0;
    ProjectPointOnSegment2D(a.x, a.y, b.x, b.y, q.x, q.y, &fx, &fy);
    if (std::hypot(q.x - fx, q.y - fy) > t) return false;
  }
  return true;
}

// The run of n points from `first`.
void DropCollinearPoints(std::vector<KeptPoint>& p, int first, int n, int t) {
  if (n <= 2) return;
  // When the whole run fits one line only its ends survive; otherwise each half is tried alone.
  // The halves share no point, so 9 points split into 4 and 5, and the points on both sides of the
  // split are kept. Points are only flagged, which keeps the indices valid during the recursion.
  if (PointsWithinLineTolerance(p, first, first + n - 1, t)) {
    for (int i = first + 1; i < first + n - 1; ++i) p[static_cast<std::size_t>(i)].keep = false;
    return;
  }
  DropCollinearPoints(p, first, n / 2, t);
  DropCollinearPoints(p, first + n / 2, n - n / 2, t);
}

void Compact(std::vector<KeptPoint>& p) {
  p.erase(std::remove_if(p.begin(), p.end(), [](const KeptPoint& k) { return !k.keep; }), p.end());
}

double Gap(const KeptPoint& a, const KeptPoint& b) { return std::hypot(static_cast<double>(b.x - a.x), static_cast<double>(b.y - a.y)); }

// Walks from an anchor a, adding up path length until it exceeds t, then replaces the points in
// between by their average. With t = 5 and x values 0, 2, 4, 9 on one line, the length passes 5 at
// 9, so 2 and 4 become 3 and the result is 0, 3, 9.
void MergeClosePoints(std::vector<KeptPoint>& p, int t) {
  const int n = static_cast<int>(p.size());
  int a = 0;
  double length = 0;
  for (int i = 1; i < n; ++i) {
    length += Gap(p[static_cast<std::size_t>(i - 1)], p[static_cast<std::size_t>(i)]);
    if (length <= t) continue;
    // No point lies between the anchor and i, so there is nothing to average and i becomes the
    // anchor. This also keeps count below from being zero.
    if (i - a < 2) {
      a = i;
      length = 0;
      continue;
    }
    // The points a + 1 .. i - 1 become one, at their average, in place of i - 1.
    double sx = 0, sy = 0;
    for (int k = a + 1; k <= i - 1; ++k) sx += p[static_cast<std::size_t>(k)].x, sy += p[static_cast<std::size_t>(k)].y;
    const int count = i - 1 - a;
    for (int k = a + 1; k < i - 1; ++k) p[static_cast<std::size_t>(k)].keep = false;
    KeptPoint& kept = p[static_cast<std::size_t>(i - 1)];
    kept.x = static_cast<std::int32_t>(sx / count + 0.5);
    kept.y = static_cast<std::int32_t>(sy / count + 0.5);
    // The averaged point may now lie within t of point i. It then becomes the anchor itself, and
    // the length to i is carried on.
    length = Gap(kept, p[static_cast<std::size_t>(i)]);
    if (length > t) {
      length = 0;
      a = i;
    } else {
      a = i - 1;
    }
  }
  // The remaining tail is no longer than t, so the anchor and all but the last point go, which
  // preserves the chain's end. A chain no longer than t in all shrinks to its last vertex.
  if (n - a > 1)
    for (int k = a; k <= n - 2; ++k) p[static_cast<std::size_t>(k)].keep = false;
}

}  // namespace

void SimplifyTraceChain(TraceChain& chain, int lineTolerance) {
  std::vector<KeptPoint> p;
  p.reserve(chain.vertices.size());
  for (const TracePoint& v : chain.vertices) p.push_back({v.x, v.y, true});
  SmoothStairSteps(p, lineTolerance);
  DropCollinearPoints(p, 0, static_cast<int>(p.size()), lineTolerance);
  // Dropped points must be gone before merging, because MergeClosePoints measures between
  // neighbours by index and does not look at keep.
  Compact(p);
  MergeClosePoints(p, lineTolerance);
  Compact(p);
  chain.vertices.clear();
  for (const KeptPoint& k : p) chain.vertices.push_back({k.x, k.y});
}

// ---- Curve detection -----------------------------------------------------------

bool DetectTraceCurves(std::vector<TraceChain>& chains, int j, int curveTolerance, TraceSink& sink,
                       TraceEndIndex* index) {
  // This has to be a copy: split shortens chain j and may append to chains, which can move its
  // elements, while the curve and the remainder are still read from p.
  const std::vector<TracePoint> p = chains[static_cast<std::size_t>(j)].vertices;
  const int n = static_cast<int>(p.size());
  if (n < 3) return false;
  // With a curve tolerance of 2, segments shorter than 10 count as short and a bend may deviate up
  // to 30 degrees from straight, which is the angle pi.
  const double shortLength = 5.0 * curveTolerance;
  const double spread = curveTolerance * kPiOver12;
  auto isShort = [&](TracePoint a, TracePoint b) { return Distance(a, b) < shortLength; };
  auto gentle = [&](double angle) { return kPi - spread <= angle && angle <= kPi + spread; };
  auto angleAt = [](TracePoint a, TracePoint b, TracePoint d) {
    return SweepAngle(std::atan2(b.y - d.y, b.x - d.x), std::atan2(b.y - a.y, b.x - a.x), nullptr);
  };
  double prev = 0;
  int s = 0;
  TracePoint a, b;
  // Seeks a start from s: a short segment behind the chain's first point.
  auto seek = [&]() {
    do {
      a = p[static_cast<std::size_t>(s)];
      b = p[static_cast<std::size_t>(s + 1)];
      ++s;
      if (s >= n - 2) return false;
    } while (!isShort(a, b));
    return true;
  };
  // The points first .. last (inclusive) as a curve; chain j keeps 0 .. s,
  // and with a remainder the points from `last` on become a new chain.
  auto split = [&](int first, int last, bool remainder) {
    // Neighbouring pieces share their joint point: the curve starts at the last vertex chain j
    // keeps and ends at the first vertex of the remainder.
    sink.AddCurve(std::span<const TracePoint>(p.data() + first, static_cast<std::size_t>(last - first + 1)));
    if (remainder) {
      TraceChain rest;
      rest.vertices.assign(p.begin() + last, p.end());
      chains.push_back(std::move(rest));
      if (index) index->Add(chains, static_cast<int>(chains.size()) - 1);
    }
    std::vector<TracePoint>& kept = chains[static_cast<std::size_t>(j)].vertices;
    kept.assign(p.begin(), p.begin() + first + 1);
  };
  // A curve longer than the limit ends there; the rest is the remainder.
  auto cut = [&](int first, int end) {
    // end is exclusive, so the curve holds at most kMaxTraceCurvePoints points and its last one is
    // end - 1.
    if (end - first > kMaxTraceCurvePoints) end = first + kMaxTraceCurvePoints;
    split(first, end - 1, true);
    return true;
  };
  if (!seek()) return false;
  int e = s + 2;
  while (e < n) {
    const TracePoint d = p[static_cast<std::size_t>(e)];
    const bool dShort = isShort(b, d);
    const double cur = angleAt(a, b, d);
    const double delta = prev - cur;
    prev = cur;
    a = b;
    b = d;
    if (!dShort) {
      // A long segment ends the curve. With s = 1 and e = 5 the curve takes points 1 to 3, and the
      // remainder starts at 3. With fewer points collected the search restarts behind the long
      // segment.
      if (e - s >= 4) return cut(s, e - 1);
      s = e;
      if (s + 1 >= n || !seek()) return false;
      e = s + 2;
      continue;
    }
    // The first angle of a candidate has no predecessor of its own to compare with, so only its
    // size is tested. If it is too sharp, the start moves on together with e.
    if (e - s <= 2) {
      if (!gentle(cur)) ++s;
      // From the next point on, the angle must also stay close to the one before it, within 0.1
      // radian per unit of tolerance, so that the bend is even.
      ++e;
    } else if (std::abs(delta) <= 0.1 * curveTolerance && gentle(cur)) {
      ++e;
    } else if (e - s < 4) {
      // The candidate is too short to be a curve, so the window slides by one point and keeps its
      // size.
      ++s;
      ++e;
    } else {
      return cut(s, e);
    }
  }
  e = n - 1;
  // A curve that reaches the chain's end needs at least five points, s to n - 1. On false the
  // chain is unchanged.
  if (e - s < 4) return false;
  if (n - s > kMaxTraceCurvePoints) return cut(s, n);
  // No remainder is made here, as it would consist of the last point alone.
  split(s, n - 1, false);
  return true;
}

// ---- Making the entities -------------------------------------------------------

int MakeTraceEntities(std::vector<TraceChain>& chains, const TraceSettings& settings, TraceSink& sink) {
  int made = 0;
  int counter = 0;
  // The sink is asked for a user break only on every 20th call.
  auto tick = [&]() { return ++counter % 20 == 0 && sink.UserBreak(); };
  std::unique_ptr<TraceEndIndex> index;
  // Only joining looks chains up by their ends, so the index is built just for line detection.
  // Without it DetectTraceCurves gets a null index and skips the update.
  if (settings.detectLines) index = std::make_unique<TraceEndIndex>(chains, settings.joinDistance);
  // The size is read on each pass because curve detection appends remainders. They are joined,
  // simplified and searched for further curves in their turn.
  for (int j = 0; j < static_cast<int>(chains.size()); ++j) {
    TraceChain* chain = &chains[static_cast<std::size_t>(j)];
    if (!chain->live) {
      if (tick()) break;
      continue;
    }
    // Applied before joining, so a short piece is dropped only if no earlier chain has absorbed
    // it.
    if (ChainLength(chain->vertices) < kMinChainLength) {
      chain->live = false;
      chain->vertices.clear();
      continue;
    }
    if (settings.detectLines) {
      JoinTraceChains(chains, j, settings.joinDistance, index.get());
      SimplifyTraceChain(chains[static_cast<std::size_t>(j)], settings.lineTolerance);
    }
    if (settings.detectCurves) {
      if (DetectTraceCurves(chains, j, settings.curveTolerance, sink, index.get())) ++made;
    }
    // Curve detection may have grown chains and moved its elements, so the pointer is taken again.
    chain = &chains[static_cast<std::size_t>(j)];
    if (chain->live && chain->vertices.size() >= 2) {
      // After a curve was split off, this is the part of the chain before it, so one chain can add
      // two to the count.
      if (sink.AddPolyline(chain->vertices)) ++made;
      if (tick()) {
        chain->live = false;
        chain->vertices.clear();
        break;
      }
    }
    chain->live = false;
    chain->vertices.clear();
  }
  // After a break the chains not yet reached are emptied too, so the list comes back with no live
  // chain in either case.
  for (TraceChain& c : chains) c.live = false, c.vertices.clear();
  return made;
}

}  // namespace core
