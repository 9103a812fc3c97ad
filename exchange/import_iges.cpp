// The IGES import: the file read whole (igesreader.*), then each entry's
// parameters turned into entities in the order of the directory, the
// entities an entry makes beside its own placed right after it; then the
// transformation matrices, the subfigure instances, the drawing's unit
// scale, and pieces of at most 5000 points. Nothing reaches the drawing
// until the whole file has been converted, so a damaged or cancelled file
// adds nothing. Units named in the Global section are not converted.
#include <algorithm>
#include <cmath>
#include <map>

#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/coordrange.h"
#include "core/curves.h"
#include "core/plane.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "exchange/igesreader.h"
#include "exchange/igeswriter.h"
#include "exchange/import.h"
#include "platform/storage/filebytes.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"
#include "platform/system/trace.h"

namespace {

const ExchangeFormat kIgesImportFormat = {
    {64089, "IGES File (*.igs)|*.igs|All Files (*.*)|*.*||"},
    {548, "IGS"},
    {518, ".IGS"},
    {64090, "Import IGES File"},
    {64091, "Halvorine IGES Import"},
    {0, ""},
    [] { return HalvApp() ? &HalvApp()->m_exchange.importFolder : nullptr; },
};

constexpr unsigned kMsgNotValid = 64942;
constexpr char kNotValidText[] = "%s is not a valid IGES file (line %d).";
constexpr unsigned kMsgOutOfRange = 64931;
constexpr char kOutOfRangeText[] = "%s: line %d holds a number out of range.";
constexpr unsigned kMsgNotImported = 64939;
constexpr char kNotImportedText[] = "Not imported: %s";
constexpr unsigned kMsgNotReadable = 64932;
constexpr char kNotReadableText[] = "%s could not be read.";
// Bounds both the chain of matrices and the depth of instances within instances.
constexpr int kMaxNesting = 30;
constexpr double kQuarterTurn = 1.5707963267949;

// Fills in the name first and then puts the line number in place of %d; a text without %d comes
// back without a number.
std::string WithLine(unsigned id, const char* fallback, const std::string& name, int line) {
  std::string text = FormatExchangeMessage(id, fallback, name);
  if (const std::size_t at = text.find("%d"); at != std::string::npos) text.replace(at, 2, std::to_string(line));
  return text;
}

PointRecord P(double x, double y, double z) { return PointRecord{x, y, z, 0.0, 0}; }

// An entity made from the file, before it goes to the drawing.
struct Made {
  // An entity kind (kEnt...), the type later passed to AddEntity. Grids keep their points in rows
  // and leave points empty.
  unsigned type = 0;
  std::vector<PointRecord> points;
  std::vector<std::vector<PointRecord>> rows;  // a grid's rows (type 32)
  std::string text;
  std::int32_t color = 0x02000000;
  int layer = 0;
  int matrix = 0;     // the directory sequence of its matrix, 0 none
  int entry = -1;     // the entry that made it
  bool part = false;  // a part of another entity only: not added
};

class IgesConverter {
 public:
  // Both lists get their full length here and do not grow later, so the pointers Of gives out stay
  // good while other entries are converted. The file is held by reference and must outlive the
  // converter.
  explicit IgesConverter(const IgesFile& file) : m_file(file) {
    m_made.resize(file.entries.size());
    m_state.resize(file.entries.size(), 0);
  }

  // False with the message's line when a count or pointer of an entry
  // does not hold; poll stops it (cancel).
  bool Run(ExchangeProgress& progress);
  // The entities in the order they go to the drawing, their matrices
  // applied (held by the converter: no copy of the points is made).
  std::vector<const Made*> Result();
  // Entity type and how many entries of it were passed over; ImportIgesBytes makes the report from
  // it.
  std::map<int, int> notImported;
  // The parameter line of the entry that failed; 0 until something fails.
  int faultLine = 0;

 private:
  const IgesEntry& E(int k) const { return m_file.entries[static_cast<std::size_t>(k)]; }
  // The converters read an entry's data from parameter 2 on. V does not check the index against
  // the entry, so Has or Count comes first.
  double V(int k, int i) const { return m_file.V(E(k), i); }
  // Fails unless entry k has parameters up to i.
  bool Has(int k, long long i) {
    if (i >= 1 && i <= static_cast<long long>(E(k).count)) return true;
    faultLine = E(k).parameterLine;
    return false;
  }
  // A count parameter: a whole number from 0 to limit.
  bool Count(int k, int i, long long limit, long long& out) {
    if (!Has(k, i)) return false;
    const double v = V(k, i);
    // Written so that a NaN fails too. The limit keeps the index sums made from the count small.
    if (!(v >= 0 && v <= static_cast<double>(limit)) || v != std::floor(v)) {
      faultLine = E(k).parameterLine;
      return false;
    }
    out = static_cast<long long>(v);
    return true;
  }
  // Starts an entity with the entry's color, layer and matrix. The matrix is noted here, not
  // applied; Result or Expand does that later.
  Made Base(int k, unsigned type) const {
    const IgesEntry& e = E(k);
    Made m;
    m.type = type;
    const int level = std::abs(e.Level());
    // Levels 0 to 125 become layers 1 to 126, and higher levels go to layer 0.
    m.layer = level <= 125 ? level + 1 : 0;
    m.color = IgesColorFromNumber(e.Color());
    m.matrix = e.Matrix();
    m.entry = k;
    return m;
  }
  // The entities of the entry with directory sequence `sequence`,
  // converted on demand; null for none (or one that reaches itself).
  std::vector<Made>* Of(int sequence, bool& ok);
  bool Convert(int k);
  bool Arc(int k);
  bool Composite(int k);
  bool Conic(int k);
  bool Copious(int k);
  bool Spline(int k);
  bool SplineSurface(int k);
  bool Ruled(int k);
  bool Revolution(int k);
  bool Tabulated(int k);
  bool Note(int k);
  bool Leader(int k);
  // A curve's points as a polyline (arcs and ellipses expanded).
  static bool CurvePoints(const Made& m, std::vector<PointRecord>& out);
  // The matrix of a 124 entry (chained through its own pointer).
  bool MatrixOf(int sequence, double* m, int depth = 0) const;
  void Transform(Made& made, const double* m) const;
  bool Expand(int instance, const double* accumulated, int depth, std::vector<int>& path, std::vector<Made>& out);

  const IgesFile& m_file;
  // One list for each directory entry, at the same index; empty when the entry makes nothing.
  std::vector<std::vector<Made>> m_made;
  // Kept as a member because Result returns pointers into it.
  std::vector<Made> m_copies;  // the instances' copies, placed after the rest
  std::vector<std::uint8_t> m_state;  // 0 waiting, 1 converting, 2 done
};

// ok is set on failure but not reset, so callers start with true. Null with ok still true means
// there is nothing to use, and the caller goes on without it.
std::vector<Made>* IgesConverter::Of(int sequence, bool& ok) {
  const int k = m_file.EntryOfSequence(sequence);
  if (k < 0) return nullptr;
  if (m_state[static_cast<std::size_t>(k)] == 1) return nullptr;  // it reaches itself: cut there
  if (m_state[static_cast<std::size_t>(k)] == 0 && !Convert(k)) {
    ok = false;
    return nullptr;
  }
  std::vector<Made>& made = m_made[static_cast<std::size_t>(k)];
  // An empty list counts as nothing, so callers may take front() of what they get.
  return made.empty() ? nullptr : &made;
}

// Gives the points in the entity's own coordinates, its matrix not applied. False for kinds that
// are not curves.
bool IgesConverter::CurvePoints(const Made& m, std::vector<PointRecord>& out) {
  out.clear();
  switch (m.type) {
    case kEntVector:
    case kEntCurve: out = m.points; return !out.empty();
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
    case kEntCircleArc: {
      PointWorkBuffer buffer;
      // The expansion replaces the defining points in the work buffer; a curve is defined by at
      // most 8 of them.
      if (!buffer.IsValid() || m.points.empty() || m.points.size() > 8) return false;
      std::copy(m.points.begin(), m.points.end(), buffer.data());
      int n = static_cast<int>(m.points.size());
      if (m.type == kEntCircleArc) ExpandArc(buffer.data(), n, 18);
      else if (!ExpandEllipse(static_cast<int>(m.type), buffer.data(), n, 18)) return false;
      out.assign(buffer.data(), buffer.data() + n);
      return n > 0;
    }
    default: return false;
  }
}

// Parameters 3 to 8 are the centre, the start and the end, all at the height in parameter 2. An
// arc that cannot be defined makes no entity, but the file still counts as good.
bool IgesConverter::Arc(int k) {
  if (!Has(k, 8)) return false;
  const double zt = V(k, 2);
  PointRecord p[8] = {P(V(k, 3), V(k, 4), zt), P(V(k, 5), V(k, 6), zt), P(V(k, 7), V(k, 8), zt)};
  int n = 3;
  Made m = Base(k, kEntCircleArc);
  if (p[1].x == p[2].x && p[1].y == p[2].y) {
    const double r = std::hypot(p[1].x - p[0].x, p[1].y - p[0].y);
    // Equal ends mean a full circle, whose third point must lie outside it. Centre (0, 0) and rim
    // (2, 0) give (2, 2), about 2.83 from the centre.
    p[2] = P(p[0].x + r, p[0].y + r, zt);
    if (!DefineCircleCenterOutside(p, n)) return true;
  } else if (!DefineArcCenterBeginEnd(p, n)) {
    return true;
  }
  m.points.assign(p, p + n);
  m_made[static_cast<std::size_t>(k)].push_back(std::move(m));
  return true;
}

// Strings the member curves together into polylines, starting a new one where the ends do not meet
// or the matrices differ. Members that are curves are marked as parts, so they are not drawn a
// second time.
bool IgesConverter::Composite(int k) {
  long long n = 0;
  // The member pointers are parameters 3 to n + 2.
  if (!Count(k, 2, E(k).count, n) || !Has(k, n + 2)) return false;
  std::vector<Made>& out = m_made[static_cast<std::size_t>(k)];
  Made run = Base(k, kEntVector);
  bool started = false;
  const auto flush = [&] {
    if (!run.points.empty()) out.push_back(run);
    run.points.clear();
  };
  std::vector<PointRecord> pts;
  for (long long i = 3; i <= n + 2; ++i) {
    bool ok = true;
    std::vector<Made>* member = Of(static_cast<int>(V(k, static_cast<int>(i))), ok);
    if (!ok) return false;
    // A missing member, or one that leads back to this entry, is passed over.
    if (!member) continue;
    Made& first = member->front();
    if (!CurvePoints(first, pts)) continue;
    for (Made& part : *member) part.part = true;
    // Ends meet when they differ by rounding only (an arc's end is computed).
    const auto same = [](const PointRecord& a, const PointRecord& b) {
      // The tolerance grows with the coordinate: near 1000 it is about 1e-6.
      const auto near = [](double u, double v) { return std::fabs(u - v) <= 1e-9 * (1.0 + std::fabs(u)); };
      return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
    };
    bool joins = !started || run.points.empty();
    if (!joins && same(run.points.back(), pts.front())) joins = true;
    if (!joins && same(run.points.back(), pts.back())) {
      // A member running the other way is turned round so that the run can go on.
      std::reverse(pts.begin(), pts.end());
      joins = true;
    }
    // The run's points are still untransformed and share a single matrix, so a member with another
    // matrix cannot join.
    if (joins && (run.points.empty() || first.matrix == run.matrix)) {
      // The meeting point is already the run's last one.
      if (!run.points.empty()) pts.erase(pts.begin());
      if (run.points.empty()) {
        // A run takes its matrix, color and layer from its first member, not from the composite
        // entry.
        run.matrix = first.matrix;
        run.color = first.color;
        run.layer = first.layer;
      }
      run.points.insert(run.points.end(), pts.begin(), pts.end());
    } else {
      flush();
      run.matrix = first.matrix;
      run.color = first.color;
      run.layer = first.layer;
      run.points = pts;
    }
    started = true;
  }
  flush();
  return true;
}

bool IgesConverter::Conic(int k) {
  if (!Has(k, 12)) return false;
  const double a = V(k, 2), c = V(k, 4), f = V(k, 7), zt = V(k, 8);
  // An ellipse in its standard position: A x^2 + C y^2 + F = 0.
  if (!(a * c > 0) || !(-f / a > 0)) {
    // Other conics are counted for the report and do not fail the import.
    ++notImported[104];
    return true;
  }
  // With A = 1, C = 4 and F = -4 the half axes are 2 and 1.
  const double rx = std::sqrt(-f / a), ry = std::sqrt(-f / c);
  Made m = Base(k, kEntEllipseArc5);
  // The centre, then the conic's end before its start, then the ends of the half axes along y and
  // x.
  m.points = {P(0, 0, zt), P(V(k, 11), V(k, 12), zt), P(V(k, 9), V(k, 10), zt), P(0, ry, zt), P(rx, 0, zt)};
  m_made[static_cast<std::size_t>(k)].push_back(std::move(m));
  return true;
}

bool IgesConverter::Copious(int k) {
  const int form = E(k).Form();
  if (form != 11 && form != 12 && form != 40 && form != 63) {
    ++notImported[106];
    return true;
  }
  long long ip = 0, n = 0;
  // ip tells how a point is written: 1 for x, y pairs with a common z, 2 for x, y, z, and 3 for x,
  // y, z with a vector that is passed over here.
  if (!Count(k, 2, 3, ip) || !Count(k, 3, E(k).count, n) || ip < 1) return false;
  // The index of the last parameter needed. Three points take up to 10 for ip 1 (pairs at 5 to
  // 10), 12 for ip 2 and 21 for ip 3.
  const long long last = ip == 1 ? 4 + 2 * n : ip == 2 ? 3 + 3 * n : 3 + 6 * n;
  if (!Has(k, static_cast<int>(std::max<long long>(last, 3)))) return false;
  Made m = Base(k, form == 63 ? kEntPlane : kEntVector);
  m.points.reserve(static_cast<std::size_t>(n));
  for (long long j = 0; j < n; ++j) {
    const int i = static_cast<int>(j);
    if (ip == 1) m.points.push_back(P(V(k, 5 + 2 * i), V(k, 6 + 2 * i), V(k, 4)));
    else if (ip == 2) m.points.push_back(P(V(k, 4 + 3 * i), V(k, 5 + 3 * i), V(k, 6 + 3 * i)));
    else m.points.push_back(P(V(k, 4 + 6 * i), V(k, 5 + 6 * i), V(k, 6 + 6 * i)));
  }
  if (!m.points.empty()) m_made[static_cast<std::size_t>(k)].push_back(std::move(m));
  return true;
}

// The curve entity gets the spline's breakpoints: the start of each segment and the end of the
// last. With n segments the breakpoints are parameters 6 to n + 6, and the coefficients follow
// from n + 7.
bool IgesConverter::Spline(int k) {
  long long n = 0;
  if (!Count(k, 5, E(k).count, n) || n < 1 || !Has(k, static_cast<int>(n + 6 + 12 * n))) return false;
  const int segments = static_cast<int>(n);
  Made m = Base(k, kEntCurve);
  const int coefficients = segments + 7;
  for (int i = 0; i < segments; ++i) {
    const int b = coefficients + 12 * i;
    // A segment has 12 coefficients, 4 each for x, y and z. The first of each four is the value at
    // the segment's start.
    m.points.push_back(P(V(k, b), V(k, b + 4), V(k, b + 8)));
  }
  // The length of the last segment. With 2 segments the breakpoints are parameters 6 to 8 and this
  // is V(8) - V(7).
  const double s = V(k, segments + 6) - V(k, segments + 5);
  const int b = coefficients + 12 * (segments - 1);
  const auto cubic = [&](int at) { return ((V(k, at + 3) * s + V(k, at + 2)) * s + V(k, at + 1)) * s + V(k, at); };
  m.points.push_back(P(cubic(b), cubic(b + 4), cubic(b + 8)));
  m_made[static_cast<std::size_t>(k)].push_back(std::move(m));
  return true;
}

bool IgesConverter::SplineSurface(int k) {
  long long mm = 0, nn = 0;
  if (!Count(k, 4, E(k).count, mm) || !Count(k, 5, E(k).count, nn) || mm < 1 || nn < 1) return false;
  const int M = static_cast<int>(mm), N = static_cast<int>(nn);
  const long long coefficients = static_cast<long long>(M) + N + 8;
  // Held to the largest int before the cast; a sum beyond that would wrap and could pass the
  // check.
  if (!Has(k, static_cast<int>(std::min<long long>(coefficients + 48LL * M * N - 1, 0x7FFFFFFF)))) return false;
  const double d1 = V(k, M + 6) - V(k, M + 5), d2 = V(k, M + N + 7) - V(k, M + N + 6);
  // Patch (i, j): 48 values, 16 per coordinate, s-major within t.
  const auto patch = [&](int i, int j, double s, double t) {
    const int at = static_cast<int>(coefficients) + 48 * (i * N + j);
    double out[3];
    for (int c = 0; c < 3; ++c) {
      double sum = 0, tn = 1;
      for (int q = 0; q < 4; ++q) {
        // The inner cubic in s is evaluated for each power of t, and tn carries that power.
        const int b = at + 16 * c + 4 * q;
        sum += tn * (((V(k, b + 3) * s + V(k, b + 2)) * s + V(k, b + 1)) * s + V(k, b));
        tn *= t;
      }
      out[c] = sum;
    }
    return P(out[0], out[1], out[2]);
  };
  // The grid has M + 1 rows of N + 1 points: the corner of each patch and the far edges.
  Made grid = Base(k, kEntGridHeader);
  for (int i = 0; i < M; ++i) {
    std::vector<PointRecord> row;
    for (int j = 0; j < N; ++j) row.push_back(patch(i, j, 0, 0));
    row.push_back(patch(i, N - 1, 0, d1));
    grid.rows.push_back(std::move(row));
  }
  std::vector<PointRecord> lastRow;
  for (int j = 0; j < N; ++j) lastRow.push_back(patch(M - 1, j, d2, 0));
  lastRow.push_back(patch(M - 1, N - 1, d2, d1));
  grid.rows.push_back(std::move(lastRow));
  m_made[static_cast<std::size_t>(k)].push_back(std::move(grid));
  return true;
}

// The two curves become the two rows of a grid, each with its own number of points. Without two
// usable curves no grid is made.
bool IgesConverter::Ruled(int k) {
  if (!Has(k, 3)) return false;
  Made grid = Base(k, kEntGridHeader);
  std::vector<PointRecord> pts;
  for (int c = 2; c <= 3; ++c) {
    bool ok = true;
    std::vector<Made>* curve = Of(static_cast<int>(V(k, c)), ok);
    if (!ok) return false;
    if (!curve || !CurvePoints(curve->front(), pts)) return true;
    for (Made& part : *curve) part.part = true;
    grid.rows.push_back(pts);
  }
  m_made[static_cast<std::size_t>(k)].push_back(std::move(grid));
  return true;
}

bool IgesConverter::Revolution(int k) {
  if (!Has(k, 5)) return false;
  bool ok = true;
  std::vector<Made>* axis = Of(static_cast<int>(V(k, 2)), ok);
  if (!ok) return false;
  std::vector<Made>* generatrix = Of(static_cast<int>(V(k, 3)), ok);
  if (!ok) return false;
  if (!axis || !generatrix) return true;
  // Copies, because the matrices are applied next and the entries' own entities must stay as they
  // are.
  Made a = axis->front(), g = generatrix->front();
  double m[16];
  // The axis and the generatrix may have different matrices, so both are brought into common
  // coordinates first. The surface's own matrix stays noted on the grid for later.
  if (a.matrix && MatrixOf(a.matrix, m)) Transform(a, m);
  if (g.matrix && MatrixOf(g.matrix, m)) Transform(g, m);
  for (Made& part : *axis) part.part = true;
  for (Made& part : *generatrix) part.part = true;
  std::vector<PointRecord> curve;
  if (a.points.size() < 2 || !CurvePoints(g, curve)) return true;
  const PointRecord origin = a.points[0];
  Vector3 d{a.points[1].x - origin.x, a.points[1].y - origin.y, a.points[1].z - origin.z};
  const double length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
  // An axis whose points coincide has no direction, and no surface is made.
  if (!(length > 0)) return true;
  const PointRecord zero = P(0, 0, 0), unit = P(d.x / length, d.y / length, d.z / length);
  double sweep = 0;
  SweepAngle(V(k, 4), V(k, 5), &sweep);
  // Equal start and end angles stand for a full turn.
  if (sweep == 0) sweep = kFullTurn;
  // 12 steps for a half turn and at least 2: a quarter turn takes 6, a full turn 24.
  const int steps = std::max(2, static_cast<int>(std::lround(sweep / kHalfTurn * 12)));
  // The rotation goes about an axis through the origin, so the point is moved there and back
  // again.
  const auto turned = [&](const PointRecord& p, double angle) {
    double r[16];
    AxisRotationMatrix4(zero, unit, angle, r);
    PointRecord q = P(p.x - origin.x, p.y - origin.y, p.z - origin.z);
    TransformPoints(r, &q, &q, 1);
    return P(q.x + origin.x, q.y + origin.y, q.z + origin.z);
  };
  Made grid = Base(k, kEntGridHeader);
  // A generatrix of more than 2 points gives one row for each step of the turn. A shorter one
  // gives one row for each of its points, so a straight line turned fully makes 2 rows of 25
  // points.
  if (curve.size() > 2) {
    for (int s = 0; s <= steps; ++s) {
      std::vector<PointRecord> row;
      for (const PointRecord& p : curve) row.push_back(turned(p, V(k, 4) + sweep * s / steps));
      grid.rows.push_back(std::move(row));
    }
  } else {
    for (std::size_t c = 0; c < curve.size(); ++c) {
      std::vector<PointRecord> row;
      for (int s = 0; s <= steps; ++s) row.push_back(turned(curve[c], V(k, 4) + sweep * s / steps));
      grid.rows.push_back(std::move(row));
    }
  }
  m_made[static_cast<std::size_t>(k)].push_back(std::move(grid));
  return true;
}

bool IgesConverter::Tabulated(int k) {
  if (!Has(k, 5)) return false;
  bool ok = true;
  std::vector<Made>* directrix = Of(static_cast<int>(V(k, 2)), ok);
  if (!ok) return false;
  std::vector<PointRecord> pts;
  if (!directrix || !CurvePoints(directrix->front(), pts)) return true;
  for (Made& part : *directrix) part.part = true;
  Made grid = Base(k, kEntGridHeader);
  grid.rows.push_back(pts);
  // The offset runs from the directrix's first point to the given end point, so it must be taken
  // before pts is moved. A start of (1, 0, 0) and an end of (1, 0, 5) shift the second row by 5 in
  // z.
  const double dx = V(k, 3) - pts[0].x, dy = V(k, 4) - pts[0].y, dz = V(k, 5) - pts[0].z;
  for (PointRecord& p : pts) p = P(p.x + dx, p.y + dy, p.z + dz);
  grid.rows.push_back(pts);
  m_made[static_cast<std::size_t>(k)].push_back(std::move(grid));
  return true;
}

bool IgesConverter::Note(int k) {
  long long ns = 0;
  // Each string takes 12 parameters, the first set being 3 to 14.
  if (!Count(k, 2, E(k).count, ns) || !Has(k, static_cast<int>(2 + 12 * ns))) return false;
  std::vector<Made>& out = m_made[static_cast<std::size_t>(k)];
  for (int s = 0; s < static_cast<int>(ns); ++s) {
    // Index of the string's box width; the character count comes just before it and the text 10
    // after it.
    const int i = 12 * s + 4;
    const double wt = V(k, i), ht = V(k, i + 1), a = V(k, i + 4);
    const double xs = V(k, i + 7), ys = V(k, i + 8), zs = V(k, i + 9);
    Made m = Base(k, kEntText3D);
    if (s > 0) {
      m.color = out.front().color;
      m.layer = out.front().layer;
    }
    const PointRecord p0 = P(xs, ys, zs);
    const PointRecord p1 = P(xs + std::cos(a) * wt, ys + std::sin(a) * wt, zs);
    // The height vector at right angles to the baseline; for an angle of 0 it is (0, ht).
    const double ux = -std::cos(kQuarterTurn - a) * ht, uy = std::sin(kQuarterTurn - a) * ht;
    m.points = {p0, p1, P(xs + ux, ys + uy, zs), P(p1.x + ux, p1.y + uy, zs)};
    // A string with a character count of 0 keeps its box but has no text.
    if (V(k, i - 1) != 0) m.text = std::string(m_file.S(E(k), i + 10));
    out.push_back(std::move(m));
  }
  return true;
}

// Makes the leader line and, for the forms known here, an arrowhead as a second entity. The first
// point, parameters 6 and 7, is the arrow's tip.
bool IgesConverter::Leader(int k) {
  long long n = 0;
  if (!Count(k, 2, E(k).count, n) || !Has(k, static_cast<int>(7 + 2 * n))) return false;
  const double ah = V(k, 3), aw = V(k, 4), zt = V(k, 5);
  Made line = Base(k, kEntVector);
  for (int j = 0; j <= static_cast<int>(n); ++j) line.points.push_back(P(V(k, 6 + 2 * j), V(k, 7 + 2 * j), zt));
  std::vector<Made>& out = m_made[static_cast<std::size_t>(k)];
  out.push_back(line);
  if (line.points.size() < 2) return true;
  const PointRecord& p0 = line.points[0];
  const PointRecord& p1 = line.points[1];
  const double dx = p0.x - p1.x, dy = p0.y - p1.y, length = std::hypot(dx, dy);
  // Too short to give the head a direction, so the line goes without one.
  if (length <= 0.01) return true;
  const double c = dx / length, s = dy / length;
  // The head is laid out with its tip at (0, 0) and x pointing outward along the leader, and is
  // then turned and moved into place.
  std::vector<std::pair<double, double>> shape;
  unsigned type = kEntVector;
  switch (E(k).Form()) {
    case 1: shape = {{-ah, aw / 2}, {0, 0}, {-ah, -aw / 2}}; break;
    case 2:
    case 3:
    case 11: shape = {{-ah, aw / 2}, {0, 0}, {-ah, -aw / 2}, {-ah, aw / 2}}; break;
    case 5:
    case 6:
      type = kEntCircleArc;
      shape = {{0, 0}, {ah / 2, 0}};
      break;
    case 7:
    case 8:
      shape = {{ah / 2, ah / 2}, {ah / 2 - aw, ah / 2}, {ah / 2 - aw, -ah / 2}, {ah / 2, -ah / 2}, {ah / 2, ah / 2}};
      break;
    case 9:
    case 10: shape = {{-aw / 2, -ah / 2}, {aw / 2, ah / 2}}; break;
    default: return true;
  }
  Made head = Base(k, type);
  // With the tip at (0, 0), the next point at (-10, 0), ah = 2 and aw = 1, form 1 gives (-2, 0.5),
  // (0, 0) and (-2, -0.5).
  for (const auto& [x, y] : shape) head.points.push_back(P(x * c - y * s + p0.x, y * c + x * s + p0.y, zt));
  if (type == kEntCircleArc) {
    PointRecord q[8] = {head.points[0], head.points[1]};
    int count = 2;
    if (!DefineCircleCenterOutside(q, count)) return true;
    head.points.assign(q, q + count);
  }
  out.push_back(std::move(head));
  return true;
}

bool IgesConverter::Convert(int k) {
  // Marked before the work starts, so that an entry reaching itself through its pointers is cut
  // off in Of instead of recursing without end.
  m_state[static_cast<std::size_t>(k)] = 1;
  const IgesEntry& e = E(k);
  bool ok = true;
  switch (e.Type()) {
    case 100: ok = Arc(k); break;
    case 102: ok = Composite(k); break;
    case 104: ok = Conic(k); break;
    case 106: ok = Copious(k); break;
    case 110:
      if ((ok = Has(k, 7))) {
        Made m = Base(k, kEntVector);
        m.points = {P(V(k, 2), V(k, 3), V(k, 4)), P(V(k, 5), V(k, 6), V(k, 7))};
        m_made[static_cast<std::size_t>(k)].push_back(std::move(m));
      }
      break;
    case 112: ok = Spline(k); break;
    case 114: ok = SplineSurface(k); break;
    // A point becomes a vector entity of a single point.
    case 116:
      if ((ok = Has(k, 4))) {
        Made m = Base(k, kEntVector);
        m.points = {P(V(k, 2), V(k, 3), V(k, 4))};
        m_made[static_cast<std::size_t>(k)].push_back(std::move(m));
      }
      break;
    case 118: ok = Ruled(k); break;
    case 120: ok = Revolution(k); break;
    case 122: ok = Tabulated(k); break;
    case 212: ok = Note(k); break;
    case 214: ok = Leader(k); break;
    case 124:
      // The matrix makes no entity; its length is checked here and MatrixOf reads it when an
      // entity needs it.
      ok = Has(k, 13);
      break;
    case 108:  // its bounding curve comes in through its own entry
    case 202:
    case 206:
    case 208:
    case 210:
    case 216:
    case 218:
    case 220:
    case 222:  // the notes, leaders and lines of these come in through theirs
    case 308:
    case 408:
    case 412: break;  // expanded after the matrices
    default:
      // Types in these ranges are geometry or annotation and go into the report; others pass
      // without a word.
      if ((e.Type() >= 100 && e.Type() <= 299) || (e.Type() >= 500 && e.Type() <= 599)) ++notImported[e.Type()];
      break;
  }
  // For failures that set no line themselves, such as an ip of 0 in Copious.
  if (!ok && faultLine == 0) faultLine = e.parameterLine;
  m_state[static_cast<std::size_t>(k)] = 2;
  return ok;
}

bool IgesConverter::MatrixOf(int sequence, double* m, int depth) const {
  const int k = m_file.EntryOfSequence(sequence);
  // False leaves m untouched, and the callers then go on without a matrix.
  if (k < 0 || E(k).Type() != 124 || E(k).count < 13 || depth > kMaxNesting) return false;
  SetMatrix4(V(k, 2), V(k, 3), V(k, 4), V(k, 5), V(k, 6), V(k, 7), V(k, 8), V(k, 9), V(k, 10), V(k, 11), V(k, 12),
             V(k, 13), 0, 0, 0, 1, m);
  double outer[16];
  // A matrix may have a matrix of its own, applied outside it. A direct self-reference is refused
  // here, and longer loops end at the depth limit.
  if (E(k).Matrix() != 0 && E(k).Matrix() != sequence && MatrixOf(E(k).Matrix(), outer, depth + 1)) {
    PreMultiplyMatrix4(m, outer);
  }
  return true;
}

void IgesConverter::Transform(Made& made, const double* m) const {
  // Circles and ellipses keep their kind under turns and even scales; a
  // mirror reverses their sense, an uneven scale makes them polylines.
  const double c0 = m[0] * m[0] + m[4] * m[4] + m[8] * m[8], c1 = m[1] * m[1] + m[5] * m[5] + m[9] * m[9],
               c2 = m[2] * m[2] + m[6] * m[6] + m[10] * m[10];
  // The dot products of the matrix's columns; they are zero when the axes stay at right angles.
  const double d01 = m[0] * m[1] + m[4] * m[5] + m[8] * m[9], d02 = m[0] * m[2] + m[4] * m[6] + m[8] * m[10],
               d12 = m[1] * m[2] + m[5] * m[6] + m[9] * m[10];
  // Relative to the largest squared column length, so the test works alike for tiny and huge
  // scales.
  const double tolerance = 1e-9 * std::max({c0, c1, c2});
  // True for an even scale with any turn or mirror. A scale of 2 gives squared lengths of 4, 4, 4
  // and dot products of 0.
  const bool similar = std::fabs(c0 - c1) <= tolerance && std::fabs(c0 - c2) <= tolerance &&
                       std::fabs(d01) <= tolerance && std::fabs(d02) <= tolerance && std::fabs(d12) <= tolerance;
  const bool curved = made.type == kEntCircleArc || made.type == kEntEllipse || made.type == kEntEllipseArc5 ||
                      made.type == kEntEllipseArc;
  if (curved && !similar) {
    // The expansion comes before the matrix, while the curve is still a true circle or ellipse.
    std::vector<PointRecord> pts;
    if (CurvePoints(made, pts)) {
      made.type = kEntVector;
      made.points = std::move(pts);
    }
  } else if (curved && Determinant3(m[0], m[1], m[2], m[4], m[5], m[6], m[8], m[9], m[10]) < 0 &&
             made.points.size() >= 3 && made.type == kEntCircleArc) {
    // Points 1 and 2 are the arc's start and end; swapping them keeps the arc on its own side of
    // the circle after a mirror.
    std::swap(made.points[1], made.points[2]);
  }
  if (!made.points.empty()) TransformPoints(m, made.points.data(), made.points.data(), static_cast<int>(made.points.size()));
  for (auto& row : made.rows)
    if (!row.empty()) TransformPoints(m, row.data(), row.data(), static_cast<int>(row.size()));
}

// Appends copies of what a subfigure instance (408) or an array (412) places, going down into
// nested instances. path holds the instances being expanded: one that reaches itself, or lies too
// deep, places nothing. False when a count or the number of parameters does not hold.
bool IgesConverter::Expand(int instance, const double* accumulated, int depth, std::vector<int>& path,
                           std::vector<Made>& out) {
  const IgesEntry& e = E(instance);
  if (depth > kMaxNesting || std::find(path.begin(), path.end(), instance) != path.end()) return true;
  path.push_back(instance);
  double own[16];
  double m[16];
  CopyMatrix4(accumulated, m);
  // The transformations are multiplied in from the outside inward: accumulated, own matrix,
  // translation, scale. Their order matters.
  if (e.Matrix() && MatrixOf(e.Matrix(), own)) MultiplyMatrix4(m, own);
  // A scale left empty counts as 1, while a written 0 stays 0.
  const auto scaleOf = [&](int i) { return m_file.At(e, i).empty ? 1.0 : V(instance, i); };
  const auto place = [&](int member, const double* placement) -> bool {
    const int k = member;
    const IgesEntry& me = E(k);
    if (me.Type() == 408 || me.Type() == 412) return Expand(k, placement, depth + 1, path, out);
    for (const Made& made : m_made[static_cast<std::size_t>(k)]) {
      Made copy = made;
      double total[16];
      CopyMatrix4(placement, total);
      double mine[16];
      if (copy.matrix && MatrixOf(copy.matrix, mine)) MultiplyMatrix4(total, mine);
      copy.matrix = 0;
      // Run marks dependent members as parts to keep the originals out of the drawing; the placed
      // copy has to be drawn.
      copy.part = false;
      Transform(copy, total);
      out.push_back(std::move(copy));
    }
    return true;
  };
  if (e.Type() == 408) {
    if (!Has(instance, 5)) return false;
    const int definition = m_file.EntryOfSequence(static_cast<int>(V(instance, 2)));
    // A pointer to anything but a subfigure definition places nothing and is no fault. path must
    // still be popped on this way out.
    if (definition < 0 || E(definition).Type() != 308) {
      path.pop_back();
      return true;
    }
    double t[16];
    TranslationMatrix4(Vector3{V(instance, 3), V(instance, 4), V(instance, 5)}, t);
    MultiplyMatrix4(m, t);
    const double s = scaleOf(6);
    double sm[16];
    ScaleMatrix4(Vector3{s, s, s}, sm);
    MultiplyMatrix4(m, sm);
    long long n = 0;
    // The definition's member pointers start at parameter 5, after their count.
    if (!Count(definition, 4, E(definition).count, n) || !Has(definition, static_cast<int>(4 + n))) return false;
    for (int i = 0; i < static_cast<int>(n); ++i) {
      const int member = m_file.EntryOfSequence(static_cast<int>(V(definition, 5 + i)));
      if (member < 0 || member == definition) continue;
      if (!place(member, m)) return false;
    }
  } else {
    // A rectangular array: the base entity at every place of its grid.
    if (!Has(instance, 11)) return false;
    const int base = m_file.EntryOfSequence(static_cast<int>(V(instance, 2)));
    long long nc = 0, nr = 0;
    // Each count is limited first, so their product below cannot overflow.
    if (!Count(instance, 3, 1000000, nc) || !Count(instance, 4, 1000000, nr)) return false;
    if (base < 0 || base == instance || nc * nr > 1000000) {
      path.pop_back();
      return true;
    }
    const double x = V(instance, 5), y = V(instance, 6), z = V(instance, 7), dx = V(instance, 8),
                 dy = V(instance, 9), a = V(instance, 10), s = scaleOf(11);
    for (long long r = 0; r < nr; ++r) {
      for (long long c = 0; c < nc; ++c) {
        double placement[16], t[16], sm[16];
        CopyMatrix4(m, placement);
        // Columns are dx apart and rows dy apart, before the grid is turned by a about its first
        // place. Column 2 with dx = 10 and a at a quarter turn lands 20 above it.
        const double u = static_cast<double>(c) * dx, v = static_cast<double>(r) * dy;
        TranslationMatrix4(Vector3{x + u * std::cos(a) - v * std::sin(a), y + u * std::sin(a) + v * std::cos(a), z}, t);
        MultiplyMatrix4(placement, t);
        ScaleMatrix4(Vector3{s, s, s}, sm);
        MultiplyMatrix4(placement, sm);
        if (!place(base, placement)) return false;
      }
    }
  }
  path.pop_back();
  return true;
}

// Converts all entries first and marks the parts afterwards, since the marks go on entities that
// must exist by then. False means either a cancel or a fault, and faultLine holds the line of a
// fault.
bool IgesConverter::Run(ExchangeProgress& progress) {
  const std::size_t count = m_file.entries.size();
  for (std::size_t k = 0; k < count; ++k) {
    if (!progress.Poll(k, count)) return false;
    if (m_state[k] == 0 && !Convert(static_cast<int>(k))) return false;
  }
  // Entries that are parts of a subfigure or the base of an array and say
  // so are drawn only where an instance places them.
  const auto dependent = [&](int member) {
    // Subordinate values 1 and 3 are the physically dependent ones in IGES.
    return member >= 0 && (E(member).Subordinate() == 1 || E(member).Subordinate() == 3);
  };
  for (std::size_t k = 0; k < count; ++k) {
    const IgesEntry& d = m_file.entries[k];
    if (d.Type() == 412 && d.count >= 2) {
      const int base = m_file.EntryOfSequence(static_cast<int>(V(static_cast<int>(k), 2)));
      if (dependent(base))
        for (Made& made : m_made[static_cast<std::size_t>(base)]) made.part = true;
    }
    if (d.Type() == 142 && d.count >= 4) {
      // A curve on a surface: its curve in the surface's parameters is no
      // curve of the model.
      const int parameterCurve = m_file.EntryOfSequence(static_cast<int>(V(static_cast<int>(k), 4)));
      // The check keeps an entry that points to itself from marking its own entities.
      if (parameterCurve >= 0 && parameterCurve != static_cast<int>(k))
        for (Made& made : m_made[static_cast<std::size_t>(parameterCurve)]) made.part = true;
    }
    if (d.Type() != 308) continue;
    long long n = 0;
    if (!Count(static_cast<int>(k), 4, d.count, n) || !Has(static_cast<int>(k), static_cast<int>(4 + n))) return false;
    for (int i = 0; i < static_cast<int>(n); ++i) {
      const int member = m_file.EntryOfSequence(static_cast<int>(V(static_cast<int>(k), 5 + i)));
      if (!dependent(member)) continue;
      for (Made& made : m_made[static_cast<std::size_t>(member)]) made.part = true;
    }
  }
  return true;
}

// Call it after a successful Run. The pointers returned point into m_made and m_copies, so they
// last as long as the converter.
std::vector<const Made*> IgesConverter::Result() {
  // Instances that are no member of a definition are placed in the
  // drawing; their copies follow every other entity.
  std::vector<bool> member(m_file.entries.size(), false);
  for (std::size_t k = 0; k < m_file.entries.size(); ++k) {
    const IgesEntry& d = m_file.entries[k];
    if (d.Type() != 308) continue;
    const long long n = std::clamp<long long>(static_cast<long long>(V(static_cast<int>(k), 4)), 0, d.count);
    for (int i = 0; i < static_cast<int>(n); ++i) {
      const int mk = m_file.EntryOfSequence(static_cast<int>(V(static_cast<int>(k), 5 + i)));
      // Instances inside a definition are reached through the instance of that definition;
      // expanding them here as well would draw them twice.
      if (mk >= 0) member[static_cast<std::size_t>(mk)] = true;
    }
  }
  std::vector<Made>& copies = m_copies;
  copies.clear();
  double identity[16];
  IdentityMatrix4(identity);
  for (std::size_t k = 0; k < m_file.entries.size(); ++k) {
    const int type = m_file.entries[k].Type();
    if ((type != 408 && type != 412) || member[k]) continue;
    std::vector<int> path;
    // Runs before the loop below, because the copies are made from entities whose matrices are
    // still noted and not applied.
    if (!Expand(static_cast<int>(k), identity, 0, path, copies)) break;
  }
  std::vector<const Made*> out;
  std::size_t total = copies.size();
  for (const auto& made : m_made) total += made.size();
  out.reserve(total);
  double m[16];
  for (std::size_t k = 0; k < m_made.size(); ++k) {
    for (Made& made : m_made[k]) {
      if (made.part) continue;
      if (made.matrix && MatrixOf(made.matrix, m)) Transform(made, m);
      // Cleared, as the points now include it.
      made.matrix = 0;
      out.push_back(&made);
    }
  }
  // Pointers to the copies are taken once the list has stopped growing, which would move them.
  for (const Made& c : copies) out.push_back(&c);
  return out;
}

}  // namespace

// Parses, converts and then adds, and returns 1 when all of it went in. On 0, m_lastError says
// why, or is empty after a cancel.
int CHVImport::ImportIgesBytes(std::string_view bytes, const std::string& name) {
  m_lastError.clear();
  notImportedText.clear();
  if (!document) return 0;
  IgesFile file;
  // Reading counts as the first half of the progress, hence twice the total.
  if (!file.Parse(bytes, [this](std::uint64_t done, std::uint64_t total) { return progress.Poll(done, 2 * total); })) {
    if (file.cancelled) return 0;
    // The reader's error text decides which message is shown: a number out of range or a damaged
    // file.
    m_lastError = file.error.find("out of range") != std::string::npos
                      ? WithLine(kMsgOutOfRange, kOutOfRangeText, name, file.errorLine)
                      : WithLine(kMsgNotValid, kNotValidText, name, file.errorLine);
    return 0;
  }
  IgesConverter converter(file);
  if (!converter.Run(progress)) {
    if (!progress.Cancelled()) m_lastError = WithLine(kMsgNotValid, kNotValidText, name, converter.faultLine);
    return 0;
  }
  const std::vector<const Made*> made = converter.Result();
  if (!converter.notImported.empty()) {
    std::string list;
    for (const auto& [type, n] : converter.notImported) {
      // Builds a list such as "type 104 (2), 144 (1)", with the number of entries in brackets.
      list += list.empty() ? "type " : ", ";
      list += std::to_string(type) + " (" + std::to_string(n) + ")";
    }
    notImportedText = FormatExchangeMessage(kMsgNotImported, kNotImportedText, list);
  }
  // The entities go to the drawing; a failure takes back all of them.
  ImportTakeBack takeBack(document);
  CHALVApp* app = HalvApp();
  PointRecord* buffer = pointBuffer.data();
  // Scales and checks the points, adds one entity and sets its attributes. On false m_lastError is
  // set and the caller returns, which lets takeBack remove what was added.
  const auto add = [&](const Made& m, unsigned type, const PointRecord* points, int n, const std::string& text) {
    for (int i = 0; i < n; ++i) {
      PointRecord p = points[i];
      p.x *= unitScale;
      p.y *= unitScale;
      p.z *= unitScale;
      // Checked after the unit scale, as the scale can push a good number out of range.
      if (!InCoordinateRange(p)) {
        m_lastError = WithLine(kMsgOutOfRange, kOutOfRangeText, name, m.entry >= 0 ? file.entries[static_cast<std::size_t>(m.entry)].parameterLine : 0);
        return false;
      }
      // A z this close to zero on a text is set to exactly zero.
      if (type == kEntText3D && p.z != 0.0 && p.z > -1e-10 && p.z < 1e-10) p.z = 0.0;
      buffer[i] = p;
    }
    if (document->AddEntity(type, buffer, n, text, 1) != 1) {
      m_lastError = DrawingFullMessage();
      return false;
    }
    document->Entities().Access(document->GetEntityCount() - 1, [&](EntityRecord& record) {
      record.color = m.color;
      record.layer = static_cast<std::uint8_t>(m.layer);
      record.lineType = 0;
      record.lineThickness = 0.0f;
    });
    ++entitiesAdded;
    return true;
  };
  const std::size_t total = made.size();
  for (std::size_t i = 0; i < total; ++i) {
    // The second half of the progress; a cancel here also takes back the entities added so far.
    if (!progress.Poll(total + i, 2 * total)) return 0;
    const Made& m = *made[i];
    if (m.type == kEntGridHeader) {
      if (m.rows.size() < 2 || m.rows.size() > static_cast<std::size_t>(kMaxEntityPoints)) continue;
      bool fits = true;
      // All rows are checked before the header goes in, so a header does not end up without its
      // rows. A grid that does not fit is left out whole.
      for (const auto& row : m.rows) fits = fits && !row.empty() && row.size() <= static_cast<std::size_t>(kMaxEntityPoints);
      if (!fits) continue;
      if (!add(m, kEntGridHeader, buffer, 0, std::string())) return 0;
      // The header has no points of its own; its point count holds the number of rows that follow
      // it.
      document->Entities().Access(document->GetEntityCount() - 1,
                                  [&](EntityRecord& record) { record.pointCount = static_cast<std::uint16_t>(m.rows.size()); });
      for (const auto& row : m.rows)
        if (!add(m, kEntGridRow, row.data(), static_cast<int>(row.size()), std::string())) return 0;
      continue;
    }
    const int n = static_cast<int>(m.points.size());
    if (n == 0) continue;
    std::string text = m.text;
    if (m.type == kEntText3D && app) app->AppendTextFontSuffix(text);
    if (n <= kMaxEntityPoints) {
      if (!add(m, m.type, m.points.data(), n, text)) return 0;
      continue;
    }
    // A long line or curve goes in pieces, each from the last point of
    // the one before.
    if (m.type != kEntVector && m.type != kEntCurve) continue;
    // Neighbouring pieces share a point. With a limit of 5000, 10000 points go in pieces from 0,
    // 4999 and 9998, the last with 2 points.
    for (int from = 0; from + 1 < n; from += kMaxEntityPoints - 1) {
      const int piece = std::min(kMaxEntityPoints, n - from);
      if (!add(m, m.type, m.points.data() + from, piece, std::string())) return 0;
    }
  }
  // Reached when all entities are in; each return before this leaves them to be taken back.
  takeBack.Keep();
  return 1;
}

int CHVImport::ImportIgesFile(const std::string& path) {
  m_lastError.clear();
  platform::FileBytes bytes;
  if (!bytes.Read(path)) {
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  // A second guard around the whole: ImportIgesBytes has already kept its entities when the check
  // below can still fail.
  ImportTakeBack takeBack(document);
  if (!ImportIgesBytes(bytes.View(), path)) return 0;
  // What was made holds only if the file was not cut or written while read.
  if (!bytes.Intact()) {
    m_lastError = FormatExchangeMessage(kMsgNotReadable, kNotReadableText, path);
    return 0;
  }
  takeBack.Keep();
  return 1;
}

int CHVImport::ImportIges() {
  ImportFlow flow(*this, kIgesImportFormat);
  if (!flow.ChooseFile()) return 0;
  flow.ShowProgress();
  // Finish gets the result and hands back the one to return.
  const int result = flow.Finish(ImportIgesFile(flow.Path()));
  if (result) {
    // Closed before the report, so the progress window does not stand beside the message box.
    progress.Close();
    ReportNotImported();
  }
  return result;
}

// Shows the list ImportIgesBytes left in notImportedText; it is empty when no type was passed
// over.
void CHVImport::ReportNotImported() const {
  if (notImportedText.empty()) return;
  CHALVApp* app = HalvApp();
  if (!app) return;
  // Under automation (its start flag) there is nobody to read a box.
  if (document && document->GetStartFlag4000() != 0) {
    platform::Trace("%s\n", notImportedText.c_str());
    return;
  }
  ModalScope modal(AppMainFrame());
  app->ShowMessageBox(notImportedText);
}
