// New arc, chamfer, diameter and radius dimensions: the stored layout the
// entry routines compute from a picked arc, line or circle and the entered
// points, the settings strings they encode, and the points they refuse.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/create/cmdsave.h"
#include "core/pointbuffer.h"
#include "dimtext/dimsettings.h"
#include "dimtext/hvdim.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "support/appfixture.h"
#include "view/halvview.h"

namespace {

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

constexpr double kTol = 1e-6;
constexpr std::uint16_t kFullDiameter = 10445;
constexpr std::uint16_t kArrowsOutside = 10446;
constexpr std::uint16_t kOneArrow = 10448;
constexpr std::uint16_t kOnTheLine = 10486;
constexpr int kLeft = 0;
constexpr int kCentred = 1;
constexpr int kRight = 2;

void ExpectPoint(const PointRecord& got, const PointRecord& want, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, kTol) << what;
  EXPECT_NEAR(got.y, want.y, kTol) << what;
  EXPECT_NEAR(got.z, want.z, kTol) << what;
}

class DimKindsEntryTest : public ::testing::Test {
 protected:
  DimKindsEntryTest() {
    app.app.m_dimStyle.m_dDimTextSize = 1.0;
    app.app.m_defaultFont.faceName = "Arial";
    doc.ResetDocument();
    doc.m_dDrawingUnit = 1.0;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
  }
  ~DimKindsEntryTest() override { app.frame.SetActiveChildView(nullptr); }

  void Add(unsigned type, std::vector<PointRecord> pts) {
    const auto n = static_cast<std::int32_t>(pts.size());
    pts.resize(PointWorkBuffer::kCapacity);
    ASSERT_EQ(doc.AddEntity(type, pts.data(), n, {}, 0), 1);
  }

  // The stored layout the kind's routine computes (draw 0) from the entered
  // points; empty when it refuses. The builder is made for the command.
  using Routine = int (CHVDim::*)(platform::DeviceContext*, PointRecord*, int, int);
  std::vector<PointRecord> Layout(std::uint16_t command, Routine routine, std::vector<PointRecord> entered,
                                  std::size_t kept, CHVDim** keep = nullptr) {
    doc.m_wRunningCommand = command;
    dim = std::make_unique<CHVDim>(&doc, &view, std::string(), nullptr);
    if (keep) *keep = dim.get();
    configure(*dim);
    const int count = static_cast<int>(entered.size());
    entered.resize(entered.size() + 12);
    if (!((*dim).*routine)(nullptr, entered.data(), count, 0)) return {};
    entered.resize(kept);
    return entered;
  }

  // Creates the dimension through the command's builder; the entity added
  // (-1 when none was).
  std::int32_t Create(std::uint16_t command, std::vector<PointRecord> entered) {
    doc.m_wRunningCommand = command;
    const std::int32_t before = doc.GetEntityCount();
    std::vector<PointRecord> work = entered;
    work.resize(PointWorkBuffer::kCapacity);
    CHALVCmdSave(&doc).Dimension(command, work.data(), static_cast<std::int32_t>(entered.size()));
    doc.m_wRunningCommand = 0;
    return doc.GetEntityCount() == before + 1 ? before : -1;
  }

  std::vector<PointRecord> Stored(std::int32_t e) {
    std::vector<PointRecord> pts(static_cast<std::size_t>(doc.GetEntityPointCount(e)));
    std::int32_t n = 0;
    doc.GetEntityPoints(e, pts.data(), n, static_cast<std::int32_t>(pts.size()));
    return pts;
  }

  std::string StoredText(std::int32_t e) {
    std::string text;
    doc.GetEntityTextCString(e, text);
    return text;
  }

  // The settings string of a middle kind from the application's text
  // settings of table slot `kind`, the alignment letter and the tail.
  std::string Settings(int kind, char letter, const std::string& tail) {
    const DimTextSettings& t = app.app.m_dimStyle.m_text[static_cast<std::size_t>(kind)];
    std::string s;
    s += DimSettingChar(t.m_nPrecision);
    s += DimSettingChar(app.app.m_dimStyle.m_nDimArrowType);
    s += DimSettingChar(t.m_nFormat);
    s += DimSettingChar(t.m_nLocation);
    s += DimSettingChar(t.m_nOrientation);
    s += "+000050";
    s += kDimFieldAlign;
    s += letter;
    return s + tail;
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  std::unique_ptr<CHVDim> dim;
  std::function<void(CHVDim&)> configure = [](CHVDim&) {};
};

// ---- Arc -----------------------------------------------------------------------

class DimArcEntryTest : public DimKindsEntryTest {
 protected:
  void SetUp() override {
    // A quarter arc of radius 10 about the origin, counter-clockwise.
    Add(kEntCircleArc, {P(0, 0), P(10, 0), P(0, 10)});
  }
  std::vector<PointRecord> Arc(std::vector<PointRecord> entered) {
    return Layout(kCmdDimArc, &CHVDim::PreviewArc, std::move(entered), 11);
  }
};

TEST_F(DimArcEntryTest, TheDimensionArcRunsParallelToTheChordThroughTheLocation) {
  configure = [](CHVDim& d) {
    d.m_nTextLocation = 0;
    d.m_nTextOrientation = 0;
    d.m_nExtensionType = 1;
  };
  const auto p = Arc({P(10, 0), P(15, 15)});
  ASSERT_EQ(p.size(), 11u);
  const double e = std::sqrt(0.5);
  const double radius = std::hypot(20.0, 10.0);
  const PointRecord mid = P(e * radius, e * radius);
  const std::vector<PointRecord> want = {
      P(0, 0),         P(20, 10),         P(10, 20),                          // centre, dimension arc
      P(10 + e, e),    P(20 + e / 2, 10 + e / 2),                             // first extension line
      P(e, 10 + e),    P(10 + e / 2, 20 + e / 2),                             // second
      P(10, 0),        P(0, 10),                                              // the measured arc
      P(mid.x + e / 2, mid.y + e / 2), P(mid.x + 1.5 * e, mid.y + 1.5 * e),  // text above the middle
  };
  for (std::size_t i = 0; i < want.size(); ++i) ExpectPoint(p[i], want[i], "point " + std::to_string(i));
}

TEST_F(DimArcEntryTest, TextPlacementByLocationOrientationAndHalf) {
  struct Case {
    const char* what;
    int location, orientation;
    PointRecord at;        // the dimension location
    double base, top;      // along u from the arc's middle, in text heights (aligned)
    int alignment;
  };
  const Case cases[] = {
      {"aligned above, upper half", 0, 0, P(15, 15), 0.5, 1.5, kCentred},
      {"aligned below, upper half", 1, 0, P(15, 15), -1.5, -0.5, kCentred},
      {"aligned above, turned", 0, 2, P(15, 15), 1.5, 0.5, kCentred},
  };
  for (const Case& c : cases) {
    configure = [&c](CHVDim& d) {
      d.m_nTextLocation = c.location;
      d.m_nTextOrientation = c.orientation;
    };
    CHVDim* made = nullptr;
    const auto p = Layout(kCmdDimArc, &CHVDim::PreviewArc, {P(10, 0), c.at}, 11, &made);
    ASSERT_EQ(p.size(), 11u) << c.what;
    const double e = std::sqrt(0.5);
    const double r = std::hypot(p[1].x, p[1].y);
    ExpectPoint(p[9], P(e * (r + c.base), e * (r + c.base)), c.what);
    ExpectPoint(p[10], P(e * (r + c.top), e * (r + c.top)), c.what);
    EXPECT_EQ(made->m_nTextAlignment, c.alignment) << c.what;
  }
  // Horizontal text below the middle of an arc in the lower half: its top
  // half a height outside the middle, the text hanging down from there.
  Add(kEntCircleArc, {P(100, 0), P(100, -10), P(110, 0)});  // from -90 to 0 degrees
  configure = [](CHVDim& d) {
    d.m_nTextLocation = 0;
    d.m_nTextOrientation = 1;
  };
  CHVDim* made = nullptr;
  const auto p = Layout(kCmdDimArc, &CHVDim::PreviewArc, {P(100, -10), P(115, -15)}, 11, &made);
  ASSERT_EQ(p.size(), 11u);
  const double e = std::sqrt(0.5);
  const double r = std::hypot(p[1].x - 100.0, p[1].y);
  const PointRecord mid = P(100 + e * r, -e * r);
  ExpectPoint(p[9], P(mid.x - e / 2, mid.y + e / 2), "base half a height toward the centre");
  ExpectPoint(p[10], P(mid.x - e / 2, mid.y + e / 2 + 1.0), "upright text");
  EXPECT_EQ(made->m_nTextAlignment, kRight) << "the middle lies past three quarters of a turn";
}

TEST_F(DimArcEntryTest, ALongArcPutsTheTextOnItsLongSide) {
  // Three quarters of a turn, from 0 to 270 degrees.
  Add(kEntCircleArc, {P(100, 0), P(110, 0), P(100, -10)});
  const auto p = Arc({P(110, 0), P(120, -20)});
  ASSERT_EQ(p.size(), 11u);
  // The anchor is mirrored through the centre: the text lies up and left.
  EXPECT_LT(p[9].x, 100.0);
  EXPECT_GT(p[9].y, 0.0);
}

TEST_F(DimArcEntryTest, PointsThatMakeNoArcDimensionAreRefused) {
  Add(kEntCircleArc, {P(200, 0), P(210, 0), P(210 * 1.0, 0.1)});  // under one degree
  Add(kEntCircleArc, {P(300, 0), P(310, 0)});                       // a full circle
  Add(kEntVector, {P(400, 0), P(450, 0)});
  struct Case {
    const char* what;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"one point", {P(10, 0)}},
      {"inside the chord's half length", {P(10, 0), P(1, 1)}},
      {"nearer the chord's line than the gap", {P(10, 0), P(5.2, 5.2)}},
      {"no arc within reach", {P(-300, 200), P(0, 30)}},
      {"an arc under one degree", {P(210, 0), P(230, 20)}},
      {"a full circle", {P(310, 0), P(330, 20)}},
      {"a line is no arc", {P(420, 0), P(420, 20)}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Arc(c.points).empty()) << c.what;
    EXPECT_EQ(Create(kCmdDimArc, c.points), -1) << c.what;
  }
}

TEST_F(DimArcEntryTest, CreationStoresElevenPointsAndTheArcString) {
  const std::int32_t e = Create(kCmdDimArc, {P(10, 0), P(15, 15)});
  ASSERT_GE(e, 0);
  EXPECT_EQ(doc.GetEntityType(e), 77u);
  EXPECT_EQ(doc.GetEntityPointCount(e), 11);
  const std::string text = StoredText(e);
  const std::string tail = std::string(1, kDimFieldGap) + "100";
  EXPECT_EQ(text.substr(0, text.find(kDimFontMarker)), Settings(3, 'C', tail));
}

TEST_F(DimArcEntryTest, AHalfCircleIsDimensionedAndDrawn) {
  Add(kEntCircleArc, {P(100, 0), P(110, 0), P(90, 0)});
  const std::int32_t e = Create(kCmdDimArc, {P(110, 0), P(100, 20)});
  ASSERT_GE(e, 0);
  // Exploding draws its arc, lines, arrows and text.
  std::vector<PointRecord> pts = Stored(e);
  pts.resize(64);
  CHVDim render(&doc, &view, StoredText(e), nullptr);
  EntityRecord r{};
  doc.GetEntityRecord(e, r);
  render.m_record = r;
  render.m_nEmitEntities = 1;
  const std::int32_t before = doc.GetEntityCount();
  render.RenderArc(nullptr, pts.data(), 11);
  EXPECT_GE(doc.GetEntityCount() - before, 6);
}

// ---- Chamfer -------------------------------------------------------------------

class DimChamferEntryTest : public DimKindsEntryTest {
 protected:
  void SetUp() override { Add(kEntVector, {P(0, 0), P(10, 10)}); }
  std::vector<PointRecord> Chamfer(std::vector<PointRecord> entered, CHVDim** made = nullptr) {
    auto p = Layout(kCmdDimChamfer, &CHVDim::PreviewChamfer, std::move(entered), 64, made);
    if (!p.empty()) p.resize(static_cast<std::size_t>(dim->m_nPointCount));
    return p;
  }
};

TEST_F(DimChamferEntryTest, TwoPointsMakeALeaderSquareOnTheLineFromItsMiddle) {
  configure = [](CHVDim& d) {
    d.m_nTextLocation = 0;
    d.m_nTextOrientation = 0;
  };
  CHVDim* made = nullptr;
  // The second point is off the perpendicular: it is carried onto it.
  const auto p = Chamfer({P(5, 5), P(12, 0)}, &made);
  ASSERT_EQ(p.size(), 6u);
  ExpectPoint(p[0], P(0, 0), "line start");
  ExpectPoint(p[1], P(10, 10), "line end");
  ExpectPoint(p[2], P(11, -1), "leader end, on the perpendicular through the middle");
  ExpectPoint(p[3], P(5, 5), "leader start, the line's middle");
  // Along the leg (1, -1) / sqrt 2 at location 0: half a height beyond the end.
  const double e = std::sqrt(0.5);
  ExpectPoint(p[4], P(11 + e / 2 - e / 2, -1 - e / 2 - e / 2), "text base");
  ExpectPoint(p[5], P(11 + e / 2 + e / 2, -1 - e / 2 + e / 2), "text top");
  EXPECT_EQ(made->m_nTextAlignment, kLeft);
}

TEST_F(DimChamferEntryTest, TheLastLegGetsAShoulderUnlessItGoesOnStraight) {
  configure = [](CHVDim& d) { d.m_nTextLocation = 0; };
  // A turn: the knee slides along its leg to the end's height.
  auto p = Chamfer({P(5, 5), P(10, 0), P(20, 1)});
  ASSERT_EQ(p.size(), 7u);
  ExpectPoint(p[2], P(20, 1), "end");
  ExpectPoint(p[3], P(9, 1), "knee on the incoming leg at the end's height");
  // Within 0.05 radians of the leg before: kept as entered.
  p = Chamfer({P(5, 5), P(10, 0), P(15, -5.1)});
  ASSERT_EQ(p.size(), 7u);
  ExpectPoint(p[3], P(10, 0), "knee kept");
}

TEST_F(DimChamferEntryTest, RepeatedClicksAtTheEndCountOnce) {
  const auto p = Chamfer({P(5, 5), P(10, 0), P(10.0004, 0.0002), P(10.0004, 0.0002)});
  ASSERT_EQ(p.size(), 6u);
  ExpectPoint(p[2], P(10, 0), "the leader ends at the first of the repeats");
}

TEST_F(DimChamferEntryTest, TextAboveTheLegIsUnderlinedByTheLengthenedLeader) {
  configure = [](CHVDim& d) {
    d.m_nTextLocation = 1;
    d.m_nTextOrientation = 0;
    d.m_nPrecision = 0;
  };
  CHVDim* made = nullptr;
  // A horizontal last leg to the right.
  const auto p = Chamfer({P(5, 5), P(10, 0), P(20, 0)}, &made);
  ASSERT_EQ(p.size(), 7u);
  // The stored value is the line's extent along x: 10.
  const double w = made->MeasureText("10", 1.0);
  ExpectPoint(p[2], P(20 + w, 0), "the leader runs on under the text");
  ExpectPoint(p[5], P(20 + w, 0.5), "base half a height above the end");
  ExpectPoint(p[6], P(20 + w, 1.5), "top");
  EXPECT_EQ(made->m_nTextAlignment, kRight);
}

TEST_F(DimChamferEntryTest, RefusalsAndTheStoredString) {
  struct Case {
    const char* what;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"one point", {P(5, 5)}},
      {"no line within reach", {P(-300, 200), P(0, 30)}},
      {"a leader of no length", {P(5, 5), P(5, 5)}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(Chamfer(c.points).empty()) << c.what;
    EXPECT_EQ(Create(kCmdDimChamfer, c.points), -1) << c.what;
  }
  const std::int32_t e = Create(kCmdDimChamfer, {P(5, 5), P(10, 0), P(20, 0)});
  ASSERT_GE(e, 0);
  EXPECT_EQ(doc.GetEntityType(e), 80u);
  EXPECT_EQ(doc.GetEntityPointCount(e), 7);
  const std::string text = StoredText(e);
  const DimTextSettings& t = app.app.m_dimStyle.m_text[4];
  EXPECT_EQ(text.substr(0, text.find(kDimFontMarker)), Settings(4, t.m_nLocation == 0 ? 'L' : 'R', ""));
}

// ---- Diameter and radius --------------------------------------------------------

class DimRadialEntryTest : public DimKindsEntryTest {
 protected:
  void SetUp() override {
    // A full circle of radius 10 about the origin (centre and a point on it).
    Add(kEntCircleArc, {P(0, 0), P(10, 0)});
  }
  std::vector<PointRecord> Radial(std::uint16_t command, std::uint16_t type, std::vector<PointRecord> entered,
                                  CHVDim** made = nullptr) {
    configure = [this, type](CHVDim& d) {
      d.m_wAlignmentType = type;
      extra(d);
    };
    const Routine routine = command == kCmdDimDiameter ? &CHVDim::PreviewDiameter : &CHVDim::PreviewRadius;
    auto p = Layout(command, routine, std::move(entered), 64, made);
    if (!p.empty()) p.resize(static_cast<std::size_t>(dim->m_nPointCount));
    return p;
  }
  std::function<void(CHVDim&)> extra = [](CHVDim& d) {
    d.m_nTextLocation = 0;
    d.m_nTextOrientation = 0;
  };
};

TEST_F(DimRadialEntryTest, PointOnSegment) {
  struct Case {
    double x1, y1, x2, y2, px, py;
    int result;
    double offset;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 0.0005, 0, 2, 0.0},   // at the start
      {0, 0, 10, 0, 20, 0, -1, 100000.0}, // outside the box
      {0, 0, 10, 2, 5, 1, 1, 0.0},        // on a flat segment
      {0, 0, 10, 2, 5, 1.01, 0, 0.01},    // just off it
      {0, 0, 2, 10, 1.01, 5, 0, 0.01},    // just off a steep one
  };
  for (const Case& c : cases) {
    double offset = -1.0;
    EXPECT_EQ(CHVDim::PointOnSegment(c.x1, c.y1, c.x2, c.y2, c.px, c.py, &offset), c.result);
    EXPECT_NEAR(offset, c.offset, 1e-9);
  }
}

TEST_F(DimRadialEntryTest, SlotsOfEveryArrangement) {
  struct Case {
    const char* what;
    std::uint16_t command, type;
    std::vector<PointRecord> slots;  // 0 to 9
  };
  const PointRecord c = P(0, 0), near = P(10, 0), far = P(-10, 0), w1 = P(20, 0);
  const Case cases[] = {
      {"diameter through the centre", kCmdDimDiameter, kFullDiameter, {c, far, c, near, far, near, c, c, near, w1}},
      {"diameter, arrows outside", kCmdDimDiameter, kArrowsOutside,
       {P(-13, 0), far, w1, near, far, near, far, far, far, near}},
      {"diameter, one arrow", kCmdDimDiameter, kOneArrow, {near, near, w1, near, near, far, near, near, w1, w1}},
      {"radius line", kCmdDimRadius, kFullDiameter, {c, c, w1, near, c, near, c, near, w1, w1}},
      {"radius, arrow outwards", kCmdDimRadius, kArrowsOutside, {c, c, c, near, c, near, c, c, near, w1}},
      {"radius, one arrow", kCmdDimRadius, kOneArrow, {near, near, w1, near, c, near, near, near, w1, w1}},
  };
  for (const Case& k : cases) {
    const auto p = Radial(k.command, k.type, {P(10, 0), w1});
    ASSERT_EQ(p.size(), 12u) << k.what;
    for (std::size_t i = 0; i < k.slots.size(); ++i)
      ExpectPoint(p[i], k.slots[i], std::string(k.what) + ", slot " + std::to_string(i));
    // The text beyond the end of the horizontal leg, left aligned.
    ExpectPoint(p[10], P(20.5, -0.5), std::string(k.what) + ", text base");
    ExpectPoint(p[11], P(20.5, 0.5), std::string(k.what) + ", text top");
  }
}

TEST_F(DimRadialEntryTest, TheTextOnTheLineAcceptsALocationInsideTheCircle) {
  EXPECT_TRUE(Radial(kCmdDimDiameter, kFullDiameter, {P(10, 0), P(5, 0)}).empty());
  CHVDim* made = nullptr;
  const auto p = Radial(kCmdDimDiameter, kOnTheLine, {P(10, 0), P(5, 0)}, &made);
  ASSERT_EQ(p.size(), 12u);
  // Both heads on the circle, the measured pair the diameter, the text
  // centred on the line between them.
  EXPECT_NEAR(std::hypot(p[5].x - p[4].x, p[5].y - p[4].y), 20.0, kTol);
  EXPECT_NEAR(std::hypot(p[1].x, p[1].y), 10.0, kTol);
  EXPECT_NEAR(std::hypot(p[3].x, p[3].y), 10.0, kTol);
  EXPECT_NEAR(p[10].x, 0.0, kTol);
  EXPECT_EQ(made->m_nTextAlignment, kCentred);
}

TEST_F(DimRadialEntryTest, TheLastLegIsSquaredAndTurnedTextStaysReadable) {
  // A knee off the line from the second point to the end squares the leg.
  auto p = Radial(kCmdDimRadius, kFullDiameter, {P(10, 0), P(20, 0), P(25, 3), P(35, 3.5)});
  ASSERT_EQ(p.size(), 13u);
  ExpectPoint(p[9], P(25, 3.5), "the knee takes the end's height");
  // A leg pointing left turns normal text half a turn, right aligned.
  CHVDim* made = nullptr;
  p = Radial(kCmdDimRadius, kFullDiameter, {P(-10, 0), P(-20, 0)}, &made);
  ASSERT_EQ(p.size(), 12u);
  ExpectPoint(p[10], P(-20.5, -0.5), "base");
  ExpectPoint(p[11], P(-20.5, 0.5), "top");
  EXPECT_EQ(made->m_nTextAlignment, kRight);
  // Orientation 4 stores base and top exchanged and the alignment mirrored.
  extra = [](CHVDim& d) {
    d.m_nTextLocation = 0;
    d.m_nTextOrientation = 4;
  };
  p = Radial(kCmdDimRadius, kFullDiameter, {P(10, 0), P(20, 0)}, &made);
  ASSERT_EQ(p.size(), 12u);
  ExpectPoint(p[10], P(20.5, 0.5), "base and top exchanged");
  EXPECT_EQ(made->m_nTextAlignment, kRight);
}

TEST_F(DimRadialEntryTest, RefusalsAndRepeatedPoints) {
  struct Case {
    const char* what;
    std::uint16_t type;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"one point", kFullDiameter, {P(10, 0)}},
      {"no circle within reach", kFullDiameter, {P(-300, 200), P(0, 30)}},
      {"a line under the point is no circle", kFullDiameter, {P(350, 0), P(360, 30)}},
      {"all points on the centre's spot", kFullDiameter, {P(10, 0), P(0, 0), P(0, 0)}},
      {"text point inside the circle", kOneArrow, {P(10, 0), P(3, 0)}},
      {"an arrangement the kind does not know", 10497, {P(10, 0), P(20, 0)}},
  };
  Add(kEntVector, {P(300, 0), P(400, 0)});
  for (const Case& c : cases) EXPECT_TRUE(Radial(kCmdDimRadius, c.type, c.points).empty()) << c.what;
  // Repeats of the last point count once.
  EXPECT_EQ(Radial(kCmdDimRadius, kFullDiameter, {P(10, 0), P(20, 0), P(20, 0), P(20, 0)}).size(), 12u);
}

TEST_F(DimRadialEntryTest, CreationTakesTheArrangementOfItsCommandAndStoresTheTolerance) {
  app.app.m_dimStyle.m_wDimDiameterType = kArrowsOutside;
  app.app.m_dimStyle.m_wDimRadiusType = kFullDiameter;
  app.app.m_dimCurrent.m_nTolerType = 1;
  app.app.m_dimCurrent.m_strToler1 = "0.02";
  const std::int32_t d = Create(kCmdDimDiameter, {P(10, 0), P(20, 0)});
  ASSERT_GE(d, 0);
  EXPECT_EQ(doc.GetEntityType(d), 76u);
  EXPECT_EQ(doc.GetEntityPointCount(d), 12);
  EXPECT_NEAR(Stored(d)[0].x, -13.0, kTol) << "the far arrow starts outside: arrows-outside arrangement";
  const std::string text = StoredText(d);
  const std::string tolerance = std::string(1, kDimFieldLower) + "\xB1" "0.02";
  const std::string settings = text.substr(0, text.find(kDimFontMarker));
  EXPECT_NE(settings.find(tolerance), std::string::npos);
  EXPECT_EQ(settings.find(std::string("\xB1\xB1")), std::string::npos) << "the sign once";
  // A text already beginning with the sign is stored unchanged.
  app.app.m_dimCurrent.m_strToler1 = "\xB1" "0.03";
  const std::int32_t r = Create(kCmdDimRadius, {P(10, 0), P(20, 0)});
  ASSERT_GE(r, 0);
  EXPECT_NE(StoredText(r).find(std::string(1, kDimFieldLower) + "\xB1" "0.03"), std::string::npos);
  EXPECT_NEAR(Stored(r)[1].x, 0.0, kTol) << "the radius line's arrangement";
}

}  // namespace

namespace {

// A text laid on the line has no arrangement a point move rebuilds: its
// points stay.
TEST_F(DimRadialEntryTest, ADimensionWithItsTextOnTheLineKeepsItsPointsWhenDragged) {
  for (std::uint16_t command : {kCmdDimDiameter, kCmdDimRadius}) {
    SCOPED_TRACE(command);
    const auto layout = Radial(command, kOnTheLine, {P(10, 0), P(5, 0)});
    ASSERT_EQ(layout.size(), 12u);
    EntityRecord r{};
    r.entityType = 76;
    r.pointCount = 12;
    const std::string settings = std::string("(,(((+000050\x05" "C") + "\x14" "400000000034Arial";
    CHVDim mover(&doc, nullptr, settings, &r);
    std::vector<PointRecord> p = layout;
    p.resize(layout.size() + 12);
    int count = 12;
    std::string text = settings;
    EXPECT_EQ(mover.MoveDefiningPoint(nullptr, p.data(), layout[1], P(0, 12), 0, count, text), 0);
    for (std::size_t i = 0; i < layout.size(); ++i) ExpectPoint(p[i], layout[i], "point " + std::to_string(i));
  }
}

}  // namespace
