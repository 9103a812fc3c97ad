// The pick and the vertex snap pass over entities whose stored extents box
// cannot beat the best distance found so far. Over randomised drawings of
// every kind the pick measures, each answer must equal the one given when
// every box is widened to hold the whole drawing, so that no entity can be
// passed over and the walk measures all of them.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "support/appfixture.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/snapgrid.h"

namespace {

// Asks the same picks and vertex snaps twice of one random drawing, first with its stored boxes
// and then with every box overwritten by a huge one, and compares the two answer lists position by
// position. SetView must run first, because it empties the document and sets the origin that the
// point makers add. Then the generator is seeded, the drawing built and the probes drawn from it,
// in that order. Nothing random is drawn between the two passes, so position i stands for the same
// probe and the same kind of pick in both lists.
constexpr int kSeeds = 40;
constexpr int kEntitiesPerDrawing = 60;
constexpr int kProbesPerDrawing = 16;
constexpr int kLatticeHalfSize = 60;  // coordinates lie on a lattice in -60..60
// Must stay above the largest coordinate in use: the far drawing reaches about 3.0e6 plus 60 plus
// a few units of shape, which 1e7 still encloses.
constexpr double kWideBox = 1e7;      // a box that holds the whole drawing

// Flags of an intersection snap's first and second picks.
constexpr std::int32_t kFirstOfTwoPicks = 0x310D;
constexpr std::int32_t kSecondOfTwoPicks = 0x750D;

// Entity, index and part go into PickEntity by address with -2 in them, so an output that a pick
// leaves alone compares equal in both passes. A vertex snap fills just result and point[0]; the
// other members keep these start values.
struct PickOutcome {
  int result = 0;
  std::int32_t entity = -2;
  std::int32_t index = -2;
  std::int32_t part = -2;
  PointRecord point[3]{};
  std::int32_t pickListCount = 0;
};

// Compares exactly, without a tolerance: both passes work on the same stored points, so even a
// last-digit difference means that another entity or another path gave the answer.
bool SamePoint(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Uses non-fatal checks, so one differing answer reports all its differing members and the run
// goes on to the next. The text in where is the sole clue to the view, seed, probe and case.
void ExpectSame(const PickOutcome& fast, const PickOutcome& full, const std::string& where) {
  EXPECT_EQ(fast.result, full.result) << where;
  EXPECT_EQ(fast.entity, full.entity) << where;
  EXPECT_EQ(fast.index, full.index) << where;
  EXPECT_EQ(fast.part, full.part) << where;
  EXPECT_EQ(fast.pickListCount, full.pickListCount) << where;
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(SamePoint(fast.point[i], full.point[i])) << where << " point " << i;
}

struct PickCase {
  const char* what;
  std::int32_t flags;
  double tolerance;
  const char* letters;
  bool secondOfTwo;  // made after a first pick that fills the pick list
};

// Type letters: vectors, circles, curves and texts.
constexpr char kLetters[] = {static_cast<char>(kEntVector), static_cast<char>(kEntCircleArc),
                             static_cast<char>(kEntCurve), static_cast<char>(kEntText2D), 0};

// The order here fixes each case's place among a probe's answers. The test takes the count from
// std::size, so a new row needs no other edit.
const PickCase kPickCases[] = {
    {"nearest anywhere", 0, 0.0, nullptr, false},
    {"with segment ends", 0x1000, 0.0, nullptr, false},
    {"first of two picks", kFirstOfTwoPicks, 0.0, nullptr, false},
    {"second of two picks, the first excluded", kSecondOfTwoPicks, 0.0, nullptr, true},
    {"curve spans and grid rows", 0x11000, 0.0, nullptr, false},
    {"grid cells", 0x1100, 0.0, nullptr, false},
    {"grid rows one by one", 0x1200, 0.0, nullptr, false},
    {"type letters", 0x1080, 0.0, kLetters, false},
    {"aperture, no vertex phase", 0x41000, 20.0, nullptr, false},
    {"aperture with the region fallback", 0x81000, 5.0, nullptr, false},
};

enum class ViewKind {
  kPlan,
  kPerspectiveWorld,
  kPerspectiveView,
  kTurnedParallelView,
  kTurnedParallelWorld,
  kFarTurnedParallelView,
};

// Where the far drawing lies: its projected coordinates are large sums that
// cancel, so rounding is at its worst against the box bound.
constexpr double kFarAway = 3.0e6;

struct ViewCase {
  const char* what;
  ViewKind kind;
};

const ViewCase kViewCases[] = {
    {"plan view of a 2-D drawing", ViewKind::kPlan},
    {"3-D perspective, world distances", ViewKind::kPerspectiveWorld},
    {"3-D perspective, view distances", ViewKind::kPerspectiveView},
    {"3-D turned parallel view, view distances", ViewKind::kTurnedParallelView},
    {"3-D turned parallel view, world distances", ViewKind::kTurnedParallelWorld},
    {"3-D turned parallel view of a drawing far from the origin", ViewKind::kFarTurnedParallelView},
};

// One document, view and generator serve all views and seeds; SetView and rng.seed bring them back
// to a known state before each drawing.
class FullScanTest : public ::testing::Test {
 protected:
  // Makes an empty drawing seen in the given way. The ASSERT at the end returns from this helper
  // alone, so callers must look at HasFatalFailure themselves.
  void SetView(ViewKind kind) {
    doc.ResetDocument();
    view.SetClientSize(640, 480);
    const bool plan = kind == ViewKind::kPlan;
    doc.m_n2DDrawing = plan ? 1 : 0;
    const bool far = kind == ViewKind::kFarTurnedParallelView;
    // Set for the plan view and for the kinds that measure in view distances, clear for the two
    // world-distance kinds.
    app.app.m_n2DSelect =
        (plan || kind == ViewKind::kPerspectiveView || kind == ViewKind::kTurnedParallelView || far) ? 1 : 0;
    view.InitialiseViewParameters();
    origin = far ? kFarAway : 0.0;
    if (kind == ViewKind::kTurnedParallelView || kind == ViewKind::kTurnedParallelWorld || far) {
      ViewParameters& v = view.currentView;
      // The reference point moves with the drawing, so the far drawing keeps the same place
      // relative to the view as one about the origin. The fields must be filled before
      // ComputeViewVectors and BuildViewTransform run on them.
      v.viewVRP[0] = v.viewVRP[1] = v.viewVRP[2] = origin;
      v.viewProj = 1;
      v.viewZoom = 3.0;
      v.viewXAngle = 0.6;
      v.viewYAngle = -0.4;
      v.viewZAngle = 0.2;
      view.ComputeViewVectors();
      ASSERT_EQ(view.BuildViewTransform(), 1);
    }
  }

  // Whole numbers with both ends included, 121 values in all, so equal distances from a probe to
  // several entities come up often.
  double Coordinate() {
    return static_cast<double>(std::uniform_int_distribution<int>(-kLatticeHalfSize, kLatticeHalfSize)(rng));
  }
  PointRecord Lattice(bool flat) {
    PointRecord p{};
    p.x = origin + Coordinate();
    p.y = origin + Coordinate();
    // Depth is drawn in quarter steps from -15 to 15. A flat drawing takes z = 0 and draws one
    // random number fewer.
    p.z = flat ? 0.0 : origin + Coordinate() / 4.0;
    return p;
  }
  // A point near base, within spread lattice steps.
  PointRecord Near(const PointRecord& base, int spread, bool flat) {
    // A step may be 0, so the result can equal base and give zero-length pieces: with spread 1 in
    // a flat drawing that happens once in nine times on average.
    std::uniform_int_distribution<int> step(-spread, spread);
    PointRecord p = base;
    p.x += step(rng);
    p.y += step(rng);
    if (!flat) p.z += step(rng) / 2.0;
    return p;
  }

  // Takes the points by value because it stretches the vector to the full buffer size. The count
  // has to be read before that resize, or the entity would claim kCapacity points.
  void Add(unsigned type, std::vector<PointRecord> points, const std::string& text = {}) {
    const auto count = static_cast<std::int32_t>(points.size());
    points.resize(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(type, points.data(), count, text, 0), 1) << "type " << type;
  }

  // One entity of a kind chosen at random, small and near a random place, so
  // that boxes overlap and many entities compete for each probe.
  void AddRandomEntity(bool flat) {
    const PointRecord at = Lattice(flat);
    auto near = [&](int spread) { return Near(at, spread, flat); };
    // Eighteen kinds with equal chance; 17 falls to the default, a grid. The braced point lists
    // are evaluated left to right, so the random draws keep one order for a given seed.
    switch (std::uniform_int_distribution<int>(0, 17)(rng)) {
      case 0:
        Add(kEntVector, {at, near(8)});
        break;
      case 1:
        Add(kEntVector, {at, near(6), near(6), near(6), near(6)});
        break;
      case 2: {
        PointRecord rim = at;
        // Gives a radius of 1 to 9, so this two-point circle cannot shrink to a point.
        rim.x += 1 + std::uniform_int_distribution<int>(0, 8)(rng);
        Add(kEntCircleArc, {at, rim});
        break;
      }
      case 3:
        Add(kEntCircleArc, {at, near(6), near(6)});
        break;
      case 4:
        Add(kEntCurve, {at, near(8), near(8), near(8)});
        break;
      case 5:
        Add(kEntBezier, {at, near(8), near(8), near(8)});
        break;
      case 6:
        Add(kEntBezierCurve, {at, near(8), near(8), near(8), near(8), near(8), near(8)});
        break;
      case 7: {
        PointRecord major = at, minor = at;
        major.x += 6;
        minor.y += 3;
        Add(kEntEllipse, {at, major, minor});
        break;
      }
      case 8:
        Add(kEntArrow, {at, near(8), near(1), near(1)});
        break;
      case 9: {
        PointRecord b = at, c = at, d = at;
        b.x += 6;
        c.x += 6;
        c.y += 4;
        d.y += 4;
        Add(kEntHatch, {at, b, c, d, at, near(2)}, "ANSI31");
        break;
      }
      case 10: {
        PointRecord b = at, c = at, d = at;
        b.x += 5;
        c.x += 5;
        c.y += 5;
        d.y += 5;
        // Lifts one corner of four, so in a 3-D drawing the face is not quite flat.
        if (!flat) c.z += 2;
        Add(kEntPlane, {at, b, c, d, at});
        break;
      }
      case 11: {
        PointRecord width = at, height = at;
        width.x += 7;
        height.y += 2;
        Add(kEntText2D, {at, width, height}, "Text");
        break;
      }
      case 12: {
        PointRecord b = at, c = at;
        b.x += 6;
        c.x += 6;
        c.y += 4;
        Add(kEntBitmap, {at, b, c}, "photo.bmp");
        break;
      }
      case 13:
        Add(kEntPointMark, {at, near(1), near(1)});
        break;
      case 14:
        Add(kEntDimLast, {at, near(8), near(8), near(8), near(8), near(8)});
        break;
      case 15:
        Add(kEntTextArc, {at, near(6), near(6)}, "Arc");
        break;
      case 16:
        Add(kEntText3D, {at, near(5), near(5), near(5)}, "Room");
        break;
      default:
        AddGrid(at, flat);
        break;
    }
  }

  // Adds a header, whose count argument is the number of rows, followed at once by that many row
  // entities. Two rows of three columns therefore add three entities with points 3 units apart.
  void AddGrid(const PointRecord& at, bool flat) {
    const int rows = std::uniform_int_distribution<int>(2, 4)(rng);
    const int columns = std::uniform_int_distribution<int>(2, 4)(rng);
    std::vector<PointRecord> none(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(kEntGridHeader, none.data(), rows, {}, 0), 1);
    for (int row = 0; row < rows; ++row) {
      std::vector<PointRecord> points;
      for (int column = 0; column < columns; ++column) {
        PointRecord p = at;
        p.x += 3.0 * column;
        p.y += 3.0 * row;
        if (!flat) p.z += std::uniform_int_distribution<int>(0, 2)(rng);
        points.push_back(p);
      }
      Add(kEntGridRow, points);
    }
  }

  void BuildDrawing(bool flat) {
    // Counts entities, not calls, since a grid adds three to five at once: from 59, a four-row
    // grid ends at 64. The failure check also ends the loop if an add is refused and the count
    // stands still.
    while (doc.GetEntityCount() < kEntitiesPerDrawing) {
      AddRandomEntity(flat);
      if (HasFatalFailure()) return;
    }
  }

  // Probes: stored vertices (the vertex phase's exact hits), points on the
  // lattice (ties between entities) and points between lattice steps.
  std::vector<PointRecord> Probes(bool flat) {
    std::vector<PointRecord> probes;
    std::vector<PointRecord> points(PointWorkBuffer::kCapacity);
    std::uniform_int_distribution<std::int32_t> entity(0, doc.GetEntityCount() - 1);
    std::uniform_real_distribution<double> fraction(-0.5, 0.5);
    while (static_cast<int>(probes.size()) < kProbesPerDrawing) {
      // The three sorts take turns by the number already made: of 16 probes, 6 come from stored
      // vertices, 5 from the lattice and 5 from between its steps.
      switch (probes.size() % 3) {
        case 0: {
          std::int32_t n = 0;
          doc.GetEntityPoints(entity(rng), points.data(), n, PointWorkBuffer::kCapacity);
          // An entity without points gives a lattice probe instead, so each turn adds exactly one
          // probe.
          if (n > 0) {
            probes.push_back(points[static_cast<std::size_t>(std::uniform_int_distribution<int>(0, n - 1)(rng))]);
          } else {
            probes.push_back(Lattice(flat));
          }
          break;
        }
        case 1:
          probes.push_back(Lattice(flat));
          break;
        default: {
          PointRecord p = Lattice(flat);
          p.x += fraction(rng);
          p.y += fraction(rng);
          probes.push_back(p);
          break;
        }
      }
    }
    return probes;
  }

  PickOutcome Pick(const PointRecord& probe, const PickCase& c) {
    // The pick list belongs to the document and outlives a call, so it is emptied before and
    // after; otherwise one case's hits would reach the next.
    doc.ClearPickList();
    if (c.secondOfTwo) {
      // The first pick gets its own copy of the probe, so a point it moves does not shift where
      // the second one starts. Its list is deliberately left for the second pick.
      PointRecord first[3] = {probe, probe, probe};
      std::int32_t entity = -1, index = 0, part = 0;
      PickEntity({view, first, &entity, &index, &part, kFirstOfTwoPicks, 0.0, nullptr, -1});
    }
    PickOutcome o;
    o.point[0] = o.point[1] = o.point[2] = probe;
    o.result = PickEntity({view, o.point, &o.entity, &o.index, &o.part, c.flags, c.tolerance, c.letters, -1});
    o.pickListCount = doc.GetPickListCount();
    doc.ClearPickList();
    return o;
  }

  PickOutcome Snap(const PointRecord& probe) {
    PickOutcome o;
    o.point[0] = probe;
    o.result = SnapToNearestPoint(&view, o.point[0]);
    return o;
  }

  // Every answer, in the order the cases and probes are run.
  std::vector<PickOutcome> AllAnswers(const std::vector<PointRecord>& probes) {
    // Gives (10 + 1) answers a probe, 176 for a drawing's 16 probes.
    std::vector<PickOutcome> answers;
    for (const PointRecord& probe : probes) {
      for (const PickCase& c : kPickCases) answers.push_back(Pick(probe, c));
      answers.push_back(Snap(probe));
    }
    return answers;
  }

  // Overwrites the two box corners, which are stored right behind an entity's own points. The real
  // boxes are lost, so this must follow the first pass; the next SetView clears the drawing.
  void WidenEveryBox() {
    const PointRecord wide[2] = {{-kWideBox, -kWideBox, -kWideBox, 0.0, 0}, {kWideBox, kWideBox, kWideBox, 0.0, 0}};
    for (std::int32_t k = 0; k < doc.GetEntityCount(); ++k) {
      EntityRecord r;
      doc.GetEntityRecord(k, r);
      // A negative first point gives no place behind which a box could be written.
      if (r.firstPoint < 0) continue;
      ASSERT_EQ(doc.PutPoints(wide, 2, r.firstPoint + r.pointCount, 0), 1);
    }
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  std::mt19937 rng;
  double origin = 0.0;  // added to every coordinate of the drawing
};

TEST_F(FullScanTest, PassingOverFarEntitiesChangesNoAnswer) {
  for (const ViewCase& v : kViewCases) {
    for (int seed = 1; seed <= kSeeds; ++seed) {
      SetView(v.kind);
      if (HasFatalFailure()) return;
      // Seeding anew for each view gives the five 3-D views the same shapes for a given seed,
      // apart from the far drawing's shift.
      rng.seed(static_cast<std::mt19937::result_type>(seed));
      const bool flat = v.kind == ViewKind::kPlan;
      BuildDrawing(flat);
      if (HasFatalFailure()) return;
      const std::vector<PointRecord> probes = Probes(flat);
      const std::vector<PickOutcome> fast = AllAnswers(probes);
      WidenEveryBox();
      if (HasFatalFailure()) return;
      const std::vector<PickOutcome> full = AllAnswers(probes);
      ASSERT_EQ(fast.size(), full.size());
      const std::size_t perProbe = std::size(kPickCases) + 1;
      for (std::size_t i = 0; i < fast.size(); ++i) {
        // Undoes the order of AllAnswers: with 11 answers a probe, i = 27 is probe 2, case 5,
        // "grid cells". Remainder 10 is the vertex snap, which has no row in the table.
        const std::size_t c = i % perProbe;
        const std::string where = std::string(v.what) + ", seed " + std::to_string(seed) + ", probe " +
                                  std::to_string(i / perProbe) + ", " +
                                  (c < std::size(kPickCases) ? kPickCases[c].what : "vertex snap");
        ExpectSame(fast[i], full[i], where);
      }
    }
  }
}

}  // namespace
