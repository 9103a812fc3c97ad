/*
 * Stores hatch entities and draws them, either as families of parallel dashed lines cut at the
 * boundary or as a brush fill of the projected polygon. StoreHatch writes the closed boundary plus
 * one extra point that carries the angle; Draw reads that layout back, and FindPattern decides
 * between DrawFilePattern and FillWindowsHatch. A line pattern goes through SelectPattern, then
 * SelectFamily and DrawFamily per family, down to HatchLineSpans, which draws the pieces inside.
 * These steps pass dashes, scale and family values through the shared EntityDrawState, so their
 * order matters. The sample functions at the end serve the dialogs.
 */
#include "commands/create/hatchentity.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstring>
#include <vector>

#include "app/halvapp.h"
#include "core/plane.h"
#include "core/saturate.h"
#include "document/halvdoc.h"
#include "frame/hatchpatterns.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/linestyle.h"
#include "view/halvview.h"

namespace {

constexpr double kDegToRad = 3.1415926535898 / 180.0;
// One block of this size serves either as the crossings buffer of a line pattern or as the point
// copy of a system-style fill, so both are capped at kHatchMaxPoints records.
constexpr std::size_t kWorkBytes = kHatchMaxPoints * sizeof(PointRecord);
// Step components smaller than this are taken as 0.
constexpr double kStepEpsilon = 0.001;
// Device coordinates of a system-style fill are clamped to this range.
constexpr int kDeviceClamp = 30000;
// Bound on the lines of one pass: a family whose step is tiny against the
// boundary would otherwise draw almost without end.
constexpr int kMaxLinesPerPass = 100000;
// Largest mask a hatched fill rasterises (pixels).
constexpr long long kMaxMaskPixels = 16LL * 1024 * 1024;

// The position in this table is the style value: WindowsHatchStyle returns it and PatternName
// indexes with it, so the order must stay in step with the style constants.
constexpr std::array<const char*, kSystemHatchStyleCount> kSystemNames = {
    "WIN_SOLID", "WIN_HORIZONTAL", "WIN_VERTICAL", "WIN_FWDIAGONAL", "WIN_BKDIAGONAL", "WIN_CROSS", "WIN_DIAGCROSS"};

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast to unsigned char is needed because std::tolower is undefined for negative values,
  // which a plain char can hold.
  for (std::size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// The pattern name without its ring-structure suffix.
std::string_view NamePart(std::string_view text) {
  const std::size_t cut = text.find(kHatchRingSuffix);
  return cut == std::string_view::npos ? text : text.substr(0, cut);
}

// What follows the suffix byte (the ring count and sizes); empty when none.
std::string_view SuffixPart(std::string_view text) {
  const std::size_t cut = text.find(kHatchRingSuffix);
  return cut == std::string_view::npos ? std::string_view{} : text.substr(cut + 1);
}

// Compares exactly and leaves z out; the callers use it to decide whether a ring already ends
// where it began.
bool DiffersXY(const PointRecord& a, const PointRecord& b) { return a.x != b.x || a.y != b.y; }

double Distance2D(const PointRecord& a, const PointRecord& b) { return std::hypot(b.x - a.x, b.y - a.y); }

void MoveBy(PointRecord& p, double dx, double dy) {
  p.x += dx;
  p.y += dy;
}

int ClampDevice(double v) {
  // Filled polygons truncate; NaN gives 0.
  return SaturateToInt32(std::clamp(v, -static_cast<double>(kDeviceClamp), static_cast<double>(kDeviceClamp)));
}

// Twice the signed area of the closed ring through the given indexes.
long long SignedArea2(const platform::IntPoint* p, const std::vector<int>& ring) {
  // Summed in 64 bits: with coordinates clamped at 30000 a single edge can add 1.8e9, so two edges
  // could already overflow an int.
  long long sum = 0;
  for (std::size_t k = 0; k < ring.size(); ++k) {
    const platform::IntPoint& a = p[ring[k]];
    const platform::IntPoint& b = p[ring[(k + 1) % ring.size()]];
    sum += static_cast<long long>(a.x) * b.y - static_cast<long long>(a.y) * b.x;
  }
  return sum;
}

// Whether the hatch line pattern of a hatched brush covers device pixel (x, y).
bool HatchPixel(int style, int x, int y) {
  // Masking with 7 repeats each pattern every 8 pixels and also works for negative values. Pixel
  // (3, 11) gives x - y = -8, whose low three bits are 0, so it lies on a forward diagonal; x + y
  // = 14 leaves 6, so it is not on a backward one.
  const bool horizontal = (y & 7) == 0;
  const bool vertical = (x & 7) == 0;
  const bool forward = ((x - y) & 7) == 0;   // top left to bottom right
  const bool backward = ((x + y) & 7) == 0;  // bottom left to top right
  switch (style) {
    case kHatchHorizontal: return horizontal;
    case kHatchVertical: return vertical;
    case kHatchFwdDiagonal: return forward;
    case kHatchBkDiagonal: return backward;
    case kHatchCross: return horizontal || vertical;
    case kHatchDiagCross: return forward || backward;
    default: return true;
  }
}

// A hatched brush with a transparent background: the polygon's fill (by the
// winding rule) is rasterised into a mask and only the pattern's pixels are
// set, in the target's raster mode, aligned to device pixels.
void FillHatched(platform::DeviceContext* dc, const platform::IntPoint* pts, const int* counts, int rings,
                 const HatchBrush& brush) {
  int total = 0;
  for (int r = 0; r < rings; ++r) total += counts[r];
  if (total <= 0) return;
  // The box is half open: right and bottom lie one past the last pixel, hence the + 1 here and in
  // the loop.
  platform::IntRect box{pts[0].x, pts[0].y, pts[0].x + 1, pts[0].y + 1};
  for (int i = 1; i < total; ++i) {
    box.left = std::min(box.left, pts[i].x);
    box.top = std::min(box.top, pts[i].y);
    box.right = std::max(box.right, pts[i].x + 1);
    box.bottom = std::max(box.bottom, pts[i].y + 1);
  }
  platform::IntRect clip;
  // Only the visible part needs a mask, which also keeps a fill that reaches far outside the clip
  // below the pixel limit.
  if (dc->GetClipBox(&clip) != platform::kNullRegion && clip.Width() > 0) {
    box.left = std::max(box.left, clip.left);
    box.top = std::max(box.top, clip.top);
    box.right = std::min(box.right, clip.right);
    box.bottom = std::min(box.bottom, clip.bottom);
  }
  // The product is formed in 64 bits so that it cannot overflow before the comparison. A box of
  // 4096 by 4096 is exactly at the limit and is still drawn; a larger one draws nothing.
  if (box.IsEmpty() || static_cast<long long>(box.Width()) * box.Height() > kMaxMaskPixels) return;

  platform::ImageDC mask(box.Width(), box.Height(), 0x000000);
  // Shifts the mask's origin so the polygon can be drawn with its own coordinates while the box's
  // top left corner lands on mask pixel (0, 0).
  mask.SetWindowOrg(box.left, box.top);
  mask.SelectPen(platform::NullPen());
  mask.SelectBrush(platform::SolidBrush(0xFFFFFF));
  mask.SetPolyFillMode(platform::kWinding);
  if (rings == 1)
    mask.Polygon(pts, counts[0]);
  else
    mask.PolyPolygon(pts, counts, rings);

  const platform::Image& bits = mask.Image();
  for (int y = 0; y < box.Height(); ++y) {
    for (int x = 0; x < box.Width(); ++x) {
      // The mask starts black and the polygon is painted white, so a nonzero colour means covered;
      // the top byte is not part of the colour and is masked off.
      if ((bits.Pixel(x, y) & 0xFFFFFFu) == 0) continue;
      platform::IntPoint device{box.left + x, box.top + y};
      // The pattern is tested at device coordinates but the pixel is set at logical ones. This way
      // the lines of neighbouring fills join up whatever origin the context has.
      dc->LPtoDP(&device, 1);
      if (HatchPixel(brush.style, device.x, device.y)) dc->SetPixelV(box.left + x, box.top + y, brush.color);
    }
  }
}

// Draws the rings with the fill's brush and a null pen in the paper colour,
// restoring the context's objects and modes afterwards.
void DrawHatchPolygon(platform::DeviceContext* dc, const platform::IntPoint* pts, const int* counts, int rings,
                      const HatchBrush& brush, platform::ColorRef paper) {
  platform::DCStateGuard guard(dc);
  guard.SelectPen(platform::Pen{platform::kPenNull, 0, paper});
  guard.SetBkColor(paper);
  guard.SetBkMode(platform::kTransparent);
  // BuildHatchRings relies on the winding rule: an island running against the outer ring brings
  // the winding number to zero and so stays open.
  guard.SetPolyFillMode(platform::kWinding);
  if (brush.hatched) {
    FillHatched(dc, pts, counts, rings, brush);
  } else {
    guard.SelectBrush(platform::SolidBrush(brush.color));
    if (rings == 1)
      dc->Polygon(pts, counts[0]);
    else
      dc->PolyPolygon(pts, counts, rings);
  }
}

}  // namespace

bool IsSolidHatchText(std::string_view text) { return EqualNoCase(NamePart(text), kSystemNames[kHatchSolid]); }

// ---- Rings of a system-style fill ------------------------------------------------

bool RingIsPositive(const platform::IntPoint* points, int first, int end) {
  // Sums the cross products of the edges from first to end. points[end] is read, so end is the
  // index of the ring's last point, and that point must repeat the first one for the sum to be the
  // ring's area. A ring without area counts as not positive.
  long long sum = 0;
  for (int k = first; k < end; ++k)
    sum += static_cast<long long>(points[k].x) * points[k + 1].y -
           static_cast<long long>(points[k].y) * points[k + 1].x;
  return sum > 0;
}

// Splits the points into rings, closes them and turns islands round, all in place; counts must
// have room for maxRings entries. The first suffix byte is the ring count and the next ones are
// the sizes. Bytes 2, 5, 4 with 9 points give rings of 5 and 4; with only 8 points the sizes do
// not fit and all 8 form one ring.
int BuildHatchRings(platform::IntPoint* points, int count, std::string_view suffix, int* counts, int maxRings) {
  if (count <= 0 || maxRings <= 0) return 0;
  int rings = 0;
  if (!suffix.empty()) {
    const int r = static_cast<signed char>(suffix[0]);
    // The suffix must be longer than r because the size bytes follow the count byte. Bytes above
    // 127 read as negative and are refused, here as a count and below as a size.
    if (r > 0 && r <= maxRings && static_cast<std::size_t>(r) < suffix.size()) {
      int total = 0;
      bool valid = true;
      for (int i = 0; i < r && valid; ++i) {
        counts[i] = static_cast<signed char>(suffix[static_cast<std::size_t>(1 + i)]);
        valid = counts[i] > 0;
        total += counts[i];
      }
      // Ring sizes that do not fit the point list are ignored.
      if (valid && total <= count) rings = r;
    }
  }
  if (rings == 0) {
    rings = 1;
    counts[0] = count;
  }
  int start = 0;
  for (int r = 0; r < rings; ++r) {
    // Each ring's last point is overwritten with its first, not added, so the sizes in counts stay
    // valid. Points after the last ring are left alone.
    points[start + counts[r] - 1] = points[start];
    start += counts[r];
  }

  // Islands: a bridge runs from the outer ring along one segment to the
  // island and back along the same segment. An island running the same way
  // round as the outer ring is reversed so the winding fill leaves it open.
  const int used = start;
  bool haveReference = false;
  bool reference = false;
  for (int i = 0; i + 1 < used; ++i) {
    // A bridge at i, i + 1 is matched by the same segment run backwards at j, j + 1, and the
    // island is the closed run from i + 1 to j. Starting at i + 4 leaves it at least three edges.
    for (int j = i + 4; j + 1 < used; ++j) {
      if (!(points[i] == points[j + 1] && points[i + 1] == points[j])) continue;
      // The direction is worked out once, at the first bridge found, and compared against for the
      // later islands too.
      if (!haveReference) {
        // The outer ring without the island: points 0..i and j+1..end.
        std::vector<int> outer;
        for (int k = 0; k <= i; ++k) outer.push_back(k);
        for (int k = j + 1; k < used; ++k) outer.push_back(k);
        reference = SignedArea2(points, outer) > 0;
        haveReference = true;
      }
      // Only the points strictly between i + 1 and j are reversed. Those two are equal and belong
      // to the bridge, so the bridge stays intact.
      if (RingIsPositive(points, i + 1, j) == reference) std::reverse(points + i + 2, points + j);
      break;
    }
  }
  return rings;
}

// ---- The hatch object --------------------------------------------------------------

// The work block is not zero-filled: the crossings of a line are read only
// below the count found so far, and a system-style fill copies its points in
// before reading them.
CHALVHatch::CHALVHatch(CHALVDoc* document) : CHALVHatch(document, ProgramDrawContext()) {}

// The block is moveable, so each drawing call locks it before use and gives up with 0 when the
// lock yields nothing.
CHALVHatch::CHALVHatch(CHALVDoc* document, const DrawContext& context)
    : m_pDoc(document), m_context(context), m_work(platform::MemAlloc(platform::kMemMoveable, kWorkBytes)) {}

CHALVHatch::~CHALVHatch() = default;

const PatternTables* CHALVHatch::Patterns() const { return m_context.patterns; }

// Extends the caller's array in place, so it needs room for up to two more points, within
// kHatchMaxPoints. Four open corners are stored as six points: the corners, the first again, then
// the angle point. Returns 1 when the entity was added, otherwise 0.
int CHALVHatch::StoreHatch(PointRecord* points, int count) {
  if (!m_pDoc || !points || count < 1 || count > kHatchMaxPoints) return 0;
  const CHALVApp* app = HalvApp();
  const int id = app ? app->m_nHatchID : 0;
  const double angle = (app ? app->m_dHatchAngle : 0.0) * kDegToRad;
  double scale = app ? app->m_dHatchScale : 1.0;
  // Written as a negated test so that NaN falls back to 1 as well as zero and negative scales.
  if (!(scale > 0.0)) scale = 1.0;

  const PointRecord& first = points[0];
  const PointRecord& last = points[count - 1];
  if ((last.x != first.x || last.y != first.y || last.z != first.z) && count < kHatchMaxPoints) {
    points[count] = points[0];
    ++count;
  }
  // At the limit there is no room for another point and the angle point takes the last place;
  // DrawFilePattern closes the ring again when it finds it open.
  if (count < kHatchMaxPoints) ++count;
  // The angle is kept as a point one unit from the first: 90 degrees at (10, 5) gives about (10,
  // 6). DrawFilePattern gets it back as the direction from the first point to the last.
  PointRecord anglePoint = points[0];
  anglePoint.x += std::cos(angle);
  anglePoint.y += std::sin(angle);
  points[count - 1] = anglePoint;

  if (!m_pDoc->AddEntity(kEntHatch, points, count, PatternName(id), 1)) return 0;
  // The scale goes to the entity with the highest index, so nothing else may be added between the
  // two calls.
  m_pDoc->SetEntityLineScale(m_pDoc->GetEntityCount() - 1, scale);
  return 1;
}

int CHALVHatch::WindowsHatchStyle(std::string_view text) {
  const std::string_view name = NamePart(text);
  for (int s = kHatchHorizontal; s <= kHatchDiagCross; ++s)
    if (EqualNoCase(name, kSystemNames[static_cast<std::size_t>(s)])) return s;
  return kHatchSolid;
}

// Patterns from the tables come first, so one that shares a system style's name wins. Otherwise
// the result is kHatchSystemBase plus the style, and an unknown name ends up as the solid fill.
// Draw tells the two kinds apart by comparing with that base.
int CHALVHatch::FindPattern(std::string_view text) const {
  const std::string_view name = NamePart(text);
  if (const PatternTables* tables = Patterns())
    for (int i = 0; i < tables->HatchPatternCount(); ++i)
      if (EqualNoCase(tables->GetHatchPatternName(i), name)) return i;
  return kHatchSystemBase + WindowsHatchStyle(text);
}

std::string CHALVHatch::PatternName(int id) const {
  const PatternTables* tables = Patterns();
  const int n = tables ? tables->HatchPatternCount() : 0;
  if (id >= 0 && id < n) return tables->GetHatchPatternName(id);
  // Here the system styles follow directly after the table patterns, unlike in FindPattern, where
  // they start at kHatchSystemBase. With 10 patterns, id 12 gives WIN_VERTICAL; ids that fit
  // neither range give the solid name.
  const int style = id - n;
  if (style >= kHatchHorizontal && style <= kHatchDiagCross) return kSystemNames[static_cast<std::size_t>(style)];
  return kSystemNames[kHatchSolid];
}

HatchBrush CHALVHatch::MakeWindowsBrush(int style, platform::ColorRef color) {
  HatchBrush brush;
  brush.color = color;
  // A style outside this range, solid included, keeps the brush's default fill settings and takes
  // only the colour.
  if (style >= kHatchHorizontal && style <= kHatchDiagCross) {
    brush.hatched = true;
    brush.style = static_cast<HatchSystemStyle>(style);
  }
  return brush;
}

void CHALVHatch::SelectPattern(int index) {
  EntityDrawState* state = m_context.state;
  if (!state) return;
  // Cleared before any lookup so that a failure below leaves no families of the previous pattern
  // to draw.
  state->hatch.familyCount = 0;
  state->hatch.firstFamily = 0;
  const PatternTables* tables = Patterns();
  if (!tables) return;
  // An index out of range falls back to the first pattern of the tables.
  if (index < 0 || index >= tables->HatchPatternCount()) index = 0;
  HatchPatternRecord record{};
  if (!tables->GetHatchPattern(index, record)) return;
  state->hatch.familyCount = std::max(record.lineCount, 0);
  state->hatch.firstFamily = record.firstLine;
}

// Loads one family into the shared state for DrawFamily and the dash walk. On false the state
// still holds the previous family, which is why DrawFilePattern skips that one.
bool CHALVHatch::SelectFamily(int family) {
  EntityDrawState* state = m_context.state;
  const PatternTables* tables = Patterns();
  HatchLineRecord line{};
  if (!state || !tables || !tables->GetHatchLine(family, line)) return false;
  state->hatchDashCount = std::clamp(line.dashCount, 0, EntityDrawState::kMaxHatchDashes);
  state->hatchDashTotal = line.dashTotal;
  for (int i = 0; i < EntityDrawState::kMaxHatchDashes; ++i)
    state->hatchDashes[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(line.dashes[i] & 0xFF);
  // With a single dash entry or none the line is continuous; a zero marker makes HatchLineSpans
  // skip AlignDashes.
  state->hatchMarker = state->hatchDashCount > 1 ? 99 : 0;
  state->hatch.angle = line.angle;
  state->hatch.originX = line.values[0];
  state->hatch.originY = line.values[1];
  state->hatch.shift = line.values[2];
  state->hatch.spacing = line.values[3];
  return true;
}

int CHALVHatch::IsInsideBoundary(CHALVView* view, const PointRecord* points, int count, double x, double y) {
  if (!points || count < 2) return 0;
  const double scale = view && view->GetScale() > 0.0 ? view->GetScale() : 1.0;
  const double tolerance = 0.05 / scale;
  int crossings = 0;
  // Returns false when the point lies on the edge.
  auto edge = [&](const PointRecord& a, const PointRecord& b) {
    // One strict and one non-strict side make a corner shared by two edges count for only one when
    // the boundary passes through it. Vertical edges always leave here, so the division below
    // never sees b.x equal to a.x.
    if ((a.x > x) == (b.x > x)) return true;
    const double yEdge = a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x);
    if (std::fabs(yEdge - y) < tolerance) return false;
    if (yEdge > y) ++crossings;
    return true;
  };
  for (int i = 0; i + 1 < count; ++i)
    if (!edge(points[i], points[i + 1])) return 0;
  if (DiffersXY(points[count - 1], points[0]) && !edge(points[count - 1], points[0])) return 0;
  return crossings % 2;
}

int CHALVHatch::Draw(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count,
                     std::string_view text) {
  if (!view || !points || count < 2) return 0;
  // The ring is cut to what the work block can hold. The points themselves are the caller's and
  // may be rotated or overwritten while drawing.
  count = std::min(count, kHatchMaxPoints);
  const int index = FindPattern(text);
  if (index < kHatchSystemBase) return DrawFilePattern(dc, view, index, points, count);
  // Without a device context nothing is painted; a system style is instead added to the document
  // as a vector entity of the boundary, without the angle point.
  if (!dc) {
    CHALVDoc* doc = m_pDoc ? m_pDoc : view->GetDocument();
    return doc ? doc->AddEntity(kEntVector, points, count - 1, std::string(), 1) : 0;
  }
  return FillWindowsHatch(dc, view, points, count - 1, index - kHatchSystemBase, SuffixPart(text));
}

// ---- Line patterns ---------------------------------------------------------------------

int CHALVHatch::DrawFilePattern(platform::DeviceContext* dc, CHALVView* view, int index, PointRecord* points,
                                int count) {
  EntityDrawState* state = m_context.state;
  CHALVDoc* doc = m_pDoc ? m_pDoc : view->GetDocument();
  platform::MemLockGuard<PointRecord> work(m_work.get());
  if (!state || !doc || !work) return 0;

  const double scale = view->GetScale();
  // Raises the line scale for small views so that one pattern unit never falls below 0.1 of a view
  // unit: at view scale 2 the floor is 0.05. Otherwise zooming out would ask for ever more lines.
  if (scale > 0.0 && state->lineScale < 0.1 / scale) state->lineScale = 0.1 / scale;

  SelectPattern(index);
  // Must be read first, since the rotation below moves the boundary and the closing step may
  // overwrite the angle point.
  const double hatchAngle =
      VectorAngle(points[count - 1].x - points[0].x, points[count - 1].y - points[0].y, nullptr);

  PlaneRotation plane{1.0, 0.0, 1.0, 0.0};
  const bool inPlane = doc->m_n2DDrawing == 0;
  double depth = 0.0;
  // Outside 2D drawings the boundary is turned into its own plane, so that clipping can work in x
  // and y alone. The angle point is left out of the rotation, and the z left on the first point
  // serves as the depth of every hatch line.
  if (inPlane) {
    if (!PolygonPlaneRotation(points, count - 1, &plane, 1)) return 0;
    RotatePointsToPlane(points, count - 1, plane, 1, 0.0);
    depth = points[0].z;
  }

  double box[4] = {points[0].x, points[0].x, points[0].y, points[0].y};  // xmin, xmax, ymin, ymax
  for (int i = 1; i <= count - 2; ++i) {
    box[0] = std::min(box[0], points[i].x);
    box[1] = std::max(box[1], points[i].x);
    box[2] = std::min(box[2], points[i].y);
    box[3] = std::max(box[3], points[i].y);
  }
  int ringCount = count;
  // An open boundary is closed by putting its first point in the angle point's place; a closed one
  // just drops the angle point. Six stored points with points[4] equal to points[0] give a ring of
  // 5.
  if (count >= 2 && DiffersXY(points[count - 2], points[0]))
    points[count - 1] = points[0];
  else
    ringCount = count - 1;

  // Points into the locked work block and is valid only while that lock lasts, so it is cleared
  // again before returning.
  m_pCrossings = work.get();
  // Copied because SelectFamily writes into state->hatch while the loop runs.
  const HatchFamilyState pattern = state->hatch;
  for (int f = 0; f < pattern.familyCount; ++f) {
    if (!SelectFamily(pattern.firstFamily + f)) continue;
    DrawFamily(dc, view, points, ringCount, hatchAngle, box, inPlane ? &plane : nullptr, depth);
  }
  m_pCrossings = nullptr;
  return 1;
}

void CHALVHatch::DrawFamily(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                            double hatchAngle, const double* box, const PlaneRotation* plane, double depth) {
  EntityDrawState* state = m_context.state;
  const HatchFamilyState& family = state->hatch;
  const double u = state->lineScale;
  const double t = hatchAngle + family.angle;
  const double c = std::cos(t);
  const double s = std::sin(t);
  double period = state->hatchDashTotal * u;
  // A family without dashes has a total of 0; any nonzero period will do then, and it keeps
  // AlignDashes from dividing by zero.
  if (period == 0.0) period = 1.0;

  // Shift runs along the line and spacing across it, both turned by the line's angle and scaled.
  // At angle 0 with scale 2, shift 1 and spacing 3 the step is (2, 6); at 90 degrees it is (-6,
  // 2).
  double stepX = family.shift * c * u - family.spacing * s * u;
  double stepY = family.spacing * c * u + family.shift * s * u;
  if (std::fabs(stepX) < kStepEpsilon) stepX = 0.0;
  if (std::fabs(stepY) < kStepEpsilon) stepY = 0.0;
  const bool zeroStep = stepX == 0.0 && stepY == 0.0;

  PointRecord middle{};
  // The family's origin is turned and scaled like the step and counted from the centre of the
  // boundary's box, so the pattern moves along with its boundary.
  middle.x = family.originX * c * u - family.originY * s * u + (box[0] + box[1]) / 2.0;
  middle.y = family.originY * c * u + family.originX * s * u + (box[2] + box[3]) / 2.0;
  middle.z = depth;
  // Width plus height is never less than the diagonal, so the line reaches across the box at any
  // angle: a box of 30 by 40 gives 70 against a diagonal of 50.
  const double half = (box[1] - box[0]) + (box[3] - box[2]);
  PointRecord start = middle;
  PointRecord end = middle;
  MoveBy(start, -half * c, -half * s);
  MoveBy(end, half * c, half * s);

  // One pass over neighbouring lines; direction +1 forward, -1 backward.
  auto pass = [&](PointRecord m, PointRecord a, PointRecord b, double offset, int direction) {
    const double dx = stepX * direction;
    const double dy = stepY * direction;
    for (int k = 0; k < kMaxLinesPerPass; ++k) {
      const int crossed = plane ? HatchLine3D(dc, view, ring, count, a, b, m, period, *plane, depth)
                                : HatchLine(dc, view, ring, count, a, b, m, period);
      // A pass ends at the first line that meets no edge. With no step the next line would be the
      // same one, so a single line is drawn.
      if (!crossed || zeroStep) return;
      for (PointRecord* p : {&m, &a, &b}) MoveBy(*p, dx, dy);
      if (family.shift == 0.0) continue;
      // Keep the lines' middles near the box: the drift along the line is
      // taken back a whole pattern period at a time.
      offset += family.shift * u;
      double back = 0.0;
      // Example going forward with period 4 and a scaled shift of 1.5: the offset runs 1.5, 3,
      // 4.5, and at 4.5 it drops to 0.5 while all three points go back by 4. The dash phase is
      // unchanged by a whole period.
      if (offset > period) {
        offset -= period;
        back = -period * direction;
      } else if (offset < -period) {
        offset += period;
        back = period * direction;
      }
      if (back != 0.0)
        for (PointRecord* p : {&m, &a, &b}) MoveBy(*p, back * c, back * s);
    }
  };
  pass(middle, start, end, 0.0, 1);
  if (zeroStep) return;
  // The middle line has been drawn by the first pass, so the backward pass begins one step before
  // it; its offset starts at one shift to account for that step.
  MoveBy(middle, -stepX, -stepY);
  MoveBy(start, -stepX, -stepY);
  MoveBy(end, -stepX, -stepY);
  pass(middle, start, end, family.shift * u, -1);
}

int CHALVHatch::HatchLine(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                          const PointRecord& start, const PointRecord& end, const PointRecord& origin,
                          double period) {
  return HatchLineSpans(dc, view, ring, count, start, end, origin, period, nullptr, 0.0);
}

int CHALVHatch::HatchLine3D(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                            const PointRecord& start, const PointRecord& end, const PointRecord& origin,
                            double period, const PlaneRotation& plane, double depth) {
  return HatchLineSpans(dc, view, ring, count, start, end, origin, period, &plane, depth);
}

// Finds where the line meets the ring, sorts the crossings from start to end and draws the pieces
// that lie inside. Returns 1 as soon as there is a crossing, even if no piece was drawn, because
// DrawFamily uses the result to decide whether to go on to the next line.
int CHALVHatch::HatchLineSpans(platform::DeviceContext* dc, CHALVView* view, const PointRecord* ring, int count,
                               const PointRecord& start, const PointRecord& end, const PointRecord& origin,
                               double period, const PlaneRotation* plane, double depth) {
  PointRecord* crossings = m_pCrossings;
  if (!crossings) return 0;
  // Sorting uses x unless the line is practically vertical, where x hardly changes and y has to
  // decide.
  const bool byX = std::fabs(start.x - end.x) > kStepEpsilon;
  const bool ascending = byX ? start.x < end.x : start.y < end.y;
  auto before = [&](const PointRecord& a, const PointRecord& b) {
    const double ka = byX ? a.x : a.y;
    const double kb = byX ? b.x : b.y;
    return ascending ? ka < kb : ka > kb;
  };

  int found = 0;
  for (int i = 0; i + 1 < count && found < kHatchMaxPoints; ++i) {
    const PointRecord& p = ring[i];
    const PointRecord& q = ring[i + 1];
    double x = 0.0;
    double y = 0.0;
    if (IntersectLines2D(start.x, start.y, end.x, end.y, p.x, p.y, q.x, q.y, &x, &y, 0) <= 0) continue;
    PointRecord hit{};
    hit.x = x;
    hit.y = y;
    // The height is interpolated along the edge, by y when the edge is vertical. It reaches the
    // drawing only without a plane; with one, depth replaces it below.
    if (q.x != p.x)
      hit.z = p.z + (q.z - p.z) * (x - p.x) / (q.x - p.x);
    else if (q.y != p.y)
      hit.z = p.z + (q.z - p.z) * (y - p.y) / (q.y - p.y);
    else
      hit.z = p.z;
    // Sorted insertion along the line (after equal keys).
    int at = found;
    while (at > 0 && before(hit, crossings[at - 1])) {
      crossings[at] = crossings[at - 1];
      --at;
    }
    crossings[at] = hit;
    ++found;
  }

  EntityDrawState* state = m_context.state;
  for (int k = 0; k + 1 < found; ++k) {
    const PointRecord& a = crossings[k];
    const PointRecord& b = crossings[k + 1];
    // Each piece is tested at its midpoint instead of assuming that inside and outside alternate,
    // so a corner met by two edges cannot swap them for the rest of the line.
    if (!IsInsideBoundary(view, ring, count, (a.x + b.x) / 2.0, (a.y + b.y) / 2.0)) continue;
    // Done afresh for each piece, before it is drawn, so that the dashes continue from the pattern
    // origin across the gaps between pieces.
    if (state->hatchMarker != 0) AlignDashes(start, a, origin, period);
    // Copies are turned back to world coordinates, because b is still needed in the plane as the
    // start of the next piece.
    PointRecord from = a;
    PointRecord to = b;
    if (plane) {
      from.z = depth;
      to.z = depth;
      RotatePointFromPlane(&from, *plane);
      RotatePointFromPlane(&to, *plane);
    }
    DrawSpan(dc, view, from, to);
  }
  return found > 0 ? 1 : 0;
}

void CHALVHatch::AlignDashes(const PointRecord& start, const PointRecord& crossing, const PointRecord& origin,
                             double period) {
  EntityDrawState* state = m_context.state;
  const double d1 = Distance2D(crossing, origin);
  // The phase becomes the distance left to the end of the current period. For a crossing before
  // the origin the remainder is already that; past the origin it is taken from the period. With
  // entries 4 and 2, period 6 and a crossing 1 past the origin, 5 are left; taking off the last
  // entry leaves 3, so the crossing falls in entry 0 with 3 still to draw.
  double phase = d1 - std::floor(d1 / period) * period;
  if (Distance2D(start, origin) < Distance2D(start, crossing)) phase = period - phase;
  // Which entry the crossing falls in, and how much of it is left: walk the
  // dash list back from its end, taking off whole entries.
  int index = state->hatchDashCount - 1;
  while (index >= 0) {
    const double length = state->hatchDashes[static_cast<std::size_t>(index)] * state->lineScale;
    if (phase < length) break;
    phase -= length;
    --index;
  }
  // When a full period is left, every entry is used up and the walk runs off the front. The last
  // entry is then taken with a tiny remainder, so the pattern practically starts over at its first
  // entry.
  if (index < 0) index = state->hatchDashCount - 1;
  if (phase <= 0.0) phase = 0.0001;
  state->patternPosition = std::max(index, 0);
  state->patternCarry = phase;
  state->hatchMarker = 99 + std::max(index, 0);
}

void CHALVHatch::DrawSpan(platform::DeviceContext* dc, CHALVView* view, PointRecord a, PointRecord b) {
  DrawDashedSegment(m_context, dc, view, a, b);
}

// ---- System styles -------------------------------------------------------------------

int CHALVHatch::FillWindowsHatch(platform::DeviceContext* dc, CHALVView* view, PointRecord* points, int count,
                                 int style, std::string_view suffix) {
  EntityDrawState* state = m_context.state;
  platform::MemLockGuard<PointRecord> work(m_work.get());
  if (!state || !work || count <= 0) return 0;
  count = std::min(count, kHatchMaxPoints);
  const HatchBrush brush = MakeWindowsBrush(style, static_cast<platform::ColorRef>(state->color));
  std::memcpy(work.get(), points, static_cast<std::size_t>(count) * sizeof(PointRecord));

  std::vector<platform::IntPoint> device(static_cast<std::size_t>(count));
  std::vector<int> counts(static_cast<std::size_t>(count));
  // Each run projects the copied points anew, because BuildHatchRings closes and reverses the
  // device points in place. Every ring has at least one point, so count entries are enough for the
  // sizes.
  auto project = [&](int originX, int originY) {
    for (int i = 0; i < count; ++i) {
      PointRecord v{};
      view->WorldToView(work[static_cast<std::size_t>(i)], v);
      device[static_cast<std::size_t>(i)] = {ClampDevice(v.x - originX), ClampDevice(v.y - originY)};
    }
    return BuildHatchRings(device.data(), count, suffix, counts.data(), count);
  };

  int rings = project(0, 0);
  const auto paper = static_cast<platform::ColorRef>(m_context.paperColor);
  DrawHatchPolygon(dc, device.data(), counts.data(), rings, brush, paper);
  // These targets have their own origin, so the polygon is projected again with it subtracted
  // instead of reusing the first one.
  if (state->backBufferDC || state->secondTargetDC) {
    rings = project(state->originX, state->originY);
    for (platform::DeviceContext* target : {state->backBufferDC, state->secondTargetDC})
      if (target) DrawHatchPolygon(target, device.data(), counts.data(), rings, brush, paper);
  }
  return 1;
}

// ---- Pattern samples of the hatch dialogs ------------------------------------------

bool ParseWindowsHatchName(std::string_view name, HatchBrush& brush) {
  // The match is exact, case included. The caller's colour is kept in the new brush, and without a
  // match the brush is not touched.
  for (std::size_t style = 0; style < kSystemNames.size(); ++style) {
    if (name != kSystemNames[style]) continue;
    brush = CHALVHatch::MakeWindowsBrush(static_cast<int>(style), brush.color);
    return true;
  }
  return false;
}

namespace {

// The program's drawing state as it was, put back when the sample is drawn.
class DrawStateScope {
 public:
  explicit DrawStateScope(EntityDrawState* state) : state_(state) {
    if (state_) saved_ = *state_;
  }
  ~DrawStateScope() {
    if (state_) *state_ = saved_;
  }
  DrawStateScope(const DrawStateScope&) = delete;
  DrawStateScope& operator=(const DrawStateScope&) = delete;

 private:
  EntityDrawState* state_;
  EntityDrawState saved_;
};

constexpr platform::ColorRef kSampleWhite = 0x02FFFFFF;
constexpr platform::ColorRef kSampleBlack = 0x02000000;

}  // namespace

int DrawHatchPatternSample(CHALVDoc* doc, platform::DeviceContext& dc, const platform::IntRect& rect,
                           int patternIndex, double angleDegrees, double scale) {
  // Painted before the checks, so a sample that cannot be drawn leaves a blank white rectangle.
  dc.FillRect(rect, platform::SolidBrush(kSampleWhite));
  const DrawContext context = ProgramDrawContext();
  if (!context.state || !context.patterns || rect.IsEmpty()) return 0;
  const std::string name = context.patterns->GetHatchPatternName(patternIndex);
  if (name.empty()) return 0;
  HatchBrush brush;
  brush.color = kSampleBlack;
  // A system style needs no view or document: the rectangle itself is filled in device space.
  if (ParseWindowsHatchName(name, brush)) {
    if (!brush.hatched) {
      dc.FillRect(rect, platform::SolidBrush(kSampleBlack));
      return 1;
    }
    const platform::IntPoint corners[4] = {
        {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
    const int counts[1] = {4};
    FillHatched(&dc, corners, counts, 1, brush);
    return 1;
  }
  if (!doc) return 0;

  // A plan view at one pixel per drawing unit whose world origin is the
  // rectangle's top left corner.
  CHALVView view(doc);
  // The size runs to the rectangle's right and bottom edges rather than its width and height,
  // since the corners are used in the context's own coordinates.
  view.SetClientSize(rect.right, rect.bottom);
  view.InitialiseViewParameters();
  ViewParameters& v = view.currentView;
  v.viewZoom = 1.0;
  v.viewProj = 1;
  v.viewXAngle = v.viewYAngle = v.viewZAngle = 0.0;
  v.panOffset[0] = v.panOffset[1] = 0.0;
  for (int i = 0; i < 3; ++i) v.viewVRP[i] = 0.0;
  view.ComputeViewVectors();
  view.viewOrigin[0] = static_cast<double>(rect.left);
  view.viewOrigin[1] = static_cast<double>(rect.top);
  view.BuildViewTransform();
  view.previewDrawing = true;

  // The boundary as a stored hatch carries it: the four corners, the first
  // again, then the angle point.
  std::vector<PointRecord> points(kHatchMaxPoints);
  const platform::IntPoint corners[4] = {
      {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
  for (int i = 0; i < 4; ++i) {
    view.ClientToWorldAtDepth(corners[i], points[static_cast<std::size_t>(i)]);
    // Flattened so that all corners share one plane at height 0.
    points[static_cast<std::size_t>(i)].z = 0.0;
  }
  points[4] = points[0];
  points[5] = points[0];
  points[5].x += std::cos(angleDegrees * kDegToRad);
  points[5].y += std::sin(angleDegrees * kDegToRad);

  // Saves the state before the sample's settings go in; its destructor puts everything back after
  // Draw has finished, on return from the function.
  const DrawStateScope keep(context.state);
  EntityDrawState& state = *context.state;
  state.lineScale = scale;
  state.color = static_cast<std::int32_t>(kSampleBlack);
  state.lineStyle = 0;
  state.lineWidth = 0.0;
  state.filled = 0;
  // Cleared so that the sample is not also drawn into the program's own targets.
  state.backBufferDC = nullptr;
  state.secondTargetDC = nullptr;
  state.originX = state.originY = 0;
  state.ResetDashWalk();
  platform::DCStateGuard guard(&dc);
  guard.SelectPen(platform::SolidPen(kSampleBlack));
  guard.SelectBrush(platform::SolidBrush(kSampleBlack));
  CHALVHatch hatch(doc, context);
  // The six points are the four corners, the closing point and the angle point. The pattern is
  // looked up again by name inside Draw.
  return hatch.Draw(&dc, &view, points.data(), 6, name);
}

// Gives the scale at which one repeat of the pattern fills the height, or 1 when there is no
// usable pattern, height or size.
double HatchSampleScaleToFit(int patternIndex, int height) {
  const DrawContext context = ProgramDrawContext();
  const PatternTables* tables = context.patterns;
  HatchPatternRecord record{};
  if (!tables || height <= 0 || patternIndex < 0 || patternIndex >= tables->HatchPatternCount() ||
      !tables->GetHatchPattern(patternIndex, record))
    return 1.0;
  double size = record.headerValue > 0 ? static_cast<double>(record.headerValue) : 0.0;
  // Without a positive header value the widest line spacing of the families stands for the size:
  // spacings of 3 and 5 at height 60 give a scale of 12.
  if (size <= 0.0) {
    for (int i = 0; i < record.lineCount; ++i) {
      HatchLineRecord line{};
      if (tables->GetHatchLine(record.firstLine + i, line)) size = std::max(size, std::fabs(line.values[3]));
    }
  }
  return size > 0.0 ? static_cast<double>(height) / size : 1.0;
}
