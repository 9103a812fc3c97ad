// Selection Rotate and Slant run through the dispatch: the turn of each
// rotate mode with its handedness and pivot, the picked axes (line,
// circle, plane, grid cell), the arc repair, texture directions and 2-D
// text angles, the animation mode, the slant axes, and the tables after a
// failure and after Undo.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/tablesnapshot.h"
#include "core/curves.h"
#include "core/pointbuffer.h"
#include "core/vecmath.h"
#include "document/dispatchfixture.h"
#include "document/undostore.h"
#include "platform/memory/memory.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kRotate = 10171;
constexpr std::uint16_t kRotateAboutX = 10172;
constexpr std::uint16_t kSlant = 10607;
constexpr std::uint16_t kUndo = 57643;
constexpr double kRootHalf = 0.70710678118654752;
constexpr int kStepsPerPi = 18;
// The texture descriptor: kind byte, sign byte, |x| and |y| fractions.
constexpr int kKindByte = 3;
constexpr int kSignByte = 4;
constexpr int kXByte = 5;
constexpr int kYByte = 9;
constexpr double kFullFraction = 4294967295.0;
// Bits of the sign byte above the signs (the axis angle) stay.
constexpr std::uint8_t kAngleBits = 0x58;


std::uint32_t ReadFraction(const TextureDescriptor& t, int at) {
  return (static_cast<std::uint32_t>(t.bytes[at]) << 24) | (static_cast<std::uint32_t>(t.bytes[at + 1]) << 16) |
         (static_cast<std::uint32_t>(t.bytes[at + 2]) << 8) | t.bytes[at + 3];
}

void WriteFraction(TextureDescriptor& t, int at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) t.bytes[at + i] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// The stored texture direction as a vector.
PointRecord TextureDirection(const TextureDescriptor& t) {
  double x = ReadFraction(t, kXByte) / kFullFraction;
  double y = ReadFraction(t, kYByte) / kFullFraction;
  double z = std::sqrt(std::max(0.0, 1.0 - x * x - y * y));
  const std::uint8_t signs = t.bytes[kSignByte];
  if (signs & 1) x = -x;
  if (signs & 2) y = -y;
  if (signs & 4) z = -z;
  return Pt(x, y, z);
}

class RotateTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_n2DDrawing = 0;
    app().m_cmdOptions.rotateAngle = 90.0f;
    app().m_cmdOptions.rotateSwitch = 0;
    app().m_inputSettings.rotationAxis = CHALVCmdExec::kRotateAboutZ;
    app().m_cmdOptions.slantAxis = 0;
    app().m_cmdOptions.slantAngle = 0.0;
  }

  void SetHandles(std::vector<PointRecord> handles) {
    CHALVDoc::SelectionHandles& h = doc.Handles();
    h.count = static_cast<std::int32_t>(handles.size());
    for (std::size_t i = 0; i < handles.size(); ++i) h.points[i] = handles[i];
  }
  void OutsideHistory() {
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) SetUndoMark(doc, e, -1);
  }
  int Run(std::uint16_t id, const std::vector<PointRecord>& points) {
    Enter(id, {});
    doc.SetCommandPoints(points.data(), static_cast<std::int32_t>(points.size()));
    return doc.DispatchCommand(id, 0);
  }
  int Rotate(int mode, const std::vector<PointRecord>& points) {
    app().m_inputSettings.rotationAxis = mode;
    return Run(static_cast<std::uint16_t>(kRotateAboutX + mode), points);
  }
  std::int32_t AddLine3(const PointRecord& a, const PointRecord& b) { return Add(kEntVector, {a, b}); }
  // A grid of two rows whose first cell lies flat and whose second rises
  // to z = 10 along x.
  std::int32_t AddFoldedGrid() {
    const std::int32_t header = Add(kEntGridHeader, std::vector<PointRecord>(2));
    Add(kEntGridRow, {Pt(0, 0, 0), Pt(10, 0, 0), Pt(20, 0, 10)});
    Add(kEntGridRow, {Pt(0, 10, 0), Pt(10, 10, 0), Pt(20, 10, 10)});
    return header;
  }
};

// ---- The modes about X, Y and Z ----------------------------------------------------------

// Each mode's turn by 90 degrees about the entered pivot (the first handle
// point when none is entered or the rotate-about-handle switch is on): the
// turn about X runs from +Y toward -Z, about Y from +X toward +Z, about Z
// from +X toward +Y; the handle points turn with the selection.
TEST_F(RotateTest, AxisModesTurnWithTheirHandedness) {
  struct Case {
    const char* name;
    int mode;
    bool aboutHandle;
    std::vector<PointRecord> entered;
    PointRecord from[2];
    PointRecord to[2];
    PointRecord handleTo;
  };
  const PointRecord handle = Pt(5, 5, 5);
  const Case cases[] = {
      {"about Z", 2, false, {Pt(0, 0, 0)}, {Pt(1, 0, 0), Pt(2, 0, 0)}, {Pt(0, 1, 0), Pt(0, 2, 0)}, Pt(-5, 5, 5)},
      {"about X", 0, false, {Pt(0, 0, 0)}, {Pt(0, 1, 0), Pt(0, 2, 0)}, {Pt(0, 0, -1), Pt(0, 0, -2)}, Pt(5, 5, -5)},
      {"about Y", 1, false, {Pt(0, 0, 0)}, {Pt(1, 0, 0), Pt(2, 0, 0)}, {Pt(0, 0, 1), Pt(0, 0, 2)}, Pt(-5, 5, 5)},
      {"about Z through the handle without a point", 2, false, {},
       {Pt(6, 5, 5), Pt(7, 5, 5)}, {Pt(5, 6, 5), Pt(5, 7, 5)}, handle},
      {"about X through the handle by the switch", 0, true, {Pt(0, 0, 0)},
       {Pt(5, 6, 5), Pt(5, 7, 5)}, {Pt(5, 5, 4), Pt(5, 5, 3)}, handle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t line = AddLine3(c.from[0], c.from[1]);
    Select({line});
    SetHandles({handle});
    app().m_cmdOptions.rotateSwitch = c.aboutHandle ? 1 : 0;
    ASSERT_EQ(Rotate(c.mode, c.entered), 1);
    const std::vector<PointRecord> after = PointsOf(line);
    ASSERT_EQ(after.size(), 2u);
    ExpectNear(after[0], c.to[0]);
    ExpectNear(after[1], c.to[1]);
    ExpectNear(doc.Handles().points[0], c.handleTo);
    PointRecord lo{}, hi{};
    ASSERT_EQ(doc.GetEntityExtents(line, lo, hi), 1);
    ExpectNear(lo, Pt(std::min(c.to[0].x, c.to[1].x), std::min(c.to[0].y, c.to[1].y), std::min(c.to[0].z, c.to[1].z)));
  }
  EXPECT_EQ(FailureBoxes(), 0);
}

// The option box's mode decides, not the id the command runs under.
TEST_F(RotateTest, TheModeComesFromTheSettingNotTheId) {
  const std::int32_t line = AddLine3(Pt(1, 0, 0), Pt(2, 0, 0));
  Select({line});
  SetHandles({Pt(0, 0, 0)});
  app().m_inputSettings.rotationAxis = CHALVCmdExec::kRotateAboutY;
  ASSERT_EQ(Run(kRotate, {Pt(0, 0, 0)}), 1);
  ExpectNear(PointsOf(line)[1], Pt(0, 0, 2));
}

// About two points the turn is counter-clockwise looking down the axis
// from its second point: the axis +X turns +Y toward +Z (the other way
// from the mode about X), the reversed axis the other way.
TEST_F(RotateTest, TwoPointAxisTurnsCounterClockwiseAboutItsDirection) {
  struct Case {
    const char* name;
    PointRecord axis[2];
    PointRecord want;
  };
  const Case cases[] = {
      {"+X", {Pt(0, 0, 0), Pt(3, 0, 0)}, Pt(0, 0, 1)},
      {"-X", {Pt(3, 0, 0), Pt(0, 0, 0)}, Pt(0, 0, -1)},
      {"+Z through (1,1)", {Pt(1, 1, 0), Pt(1, 1, 7)}, Pt(1, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t line = AddLine3(Pt(0, 1, 0), Pt(0, 1, 0.5));
    Select({line});
    SetHandles({Pt(9, 9, 9)});
    ASSERT_EQ(Rotate(CHALVCmdExec::kRotateAbout2Points, {c.axis[0], c.axis[1]}), 1);
    ExpectNear(PointsOf(line)[0], c.want);
  }
}

// ---- Picked axes ---------------------------------------------------------------------------

// About a Line: the picked segment from its first end to its second, or a
// picked circle's centre and normal; with the switch on the axis passes
// through the first handle point instead.
TEST_F(RotateTest, PickedLineAndCircleGiveTheAxis) {
  struct Case {
    const char* name;
    bool circle;
    bool aboutHandle;
    PointRecord want;
  };
  const Case cases[] = {
      // The line (0,0)-(0,10) is the axis +Y: +X turns toward -Z.
      {"line", false, false, Pt(0, 0, -1)},
      // The circle about (20,0) faces up: +X turns toward +Y about its centre.
      {"circle", true, false, Pt(20, 1, 0)},
      {"circle, about the handle (-1,0)", true, true, Pt(-1, 22, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t axis = c.circle ? Add(kEntCircleArc, {Pt(20, 0, 0), Pt(25, 0, 0), Pt(25, 0, 0)})
                                       : AddLine3(Pt(0, 0, 0), Pt(0, 10, 0));
    const PointRecord pick = c.circle ? Pt(20, 5, 0) : Pt(0, 5, 0);
    const PointRecord start = c.circle ? Pt(21, 0, 0) : Pt(1, 0, 0);
    const std::int32_t line = AddLine3(start, Pt(start.x, 0, 0.25));
    Select({line});
    SetHandles({Pt(-1, 0, 0)});
    app().m_cmdOptions.rotateSwitch = c.aboutHandle ? 1 : 0;
    ASSERT_EQ(Rotate(CHALVCmdExec::kRotateAboutLine, {pick}), 1);
    ExpectNear(PointsOf(line)[0], c.want);
    EXPECT_EQ(PointsOf(axis).size(), c.circle ? 3u : 2u);
  }
}

// On a Plane: the normal of the picked face, which for a grid is the
// outline of the cell the pick lies on (the two cells of the folded grid
// face different ways); the pivot is the second entered point.
TEST_F(RotateTest, OnAPlaneTurnsAboutThePickedFacesNormal) {
  struct Case {
    const char* name;
    PointRecord pick;
    PointRecord normal;
  };
  const Case cases[] = {
      {"flat cell", Pt(5, 0, 0), Pt(0, 0, 1)},
      {"rising cell", Pt(15, 0, 5), Pt(-kRootHalf, 0, kRootHalf)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddFoldedGrid();
    const std::int32_t line = AddLine3(Pt(100, 0, 0), Pt(101, 0, 0));
    Select({line});
    SetHandles({Pt(50, 50, 50)});
    CHALVCmdExec::RotationAxis axis;
    const PointRecord entered[2] = {c.pick, Pt(100, 0, 0)};
    ASSERT_EQ(CHALVCmdExec(&doc).FindRotationAxis(CHALVCmdExec::kRotateOnPlane, entered, 2, false, axis),
              CHALVCmdExec::kRotationAxisFound);
    ExpectNear(axis.direction, c.normal, 1e-9);
    ExpectNear(axis.pivot, Pt(100, 0, 0));
    ASSERT_EQ(Rotate(CHALVCmdExec::kRotateOnPlane, {c.pick, Pt(100, 0, 0)}), 1);
    // The far end, +X from the pivot, turns a quarter counter-clockwise
    // about the normal n: to (n . X) n + n x X.
    const PointRecord end = PointsOf(line)[1];
    const PointRecord& n = c.normal;
    const PointRecord want = Pt(100 + n.x * n.x, n.x * n.y + n.z, n.x * n.z - n.y);
    ExpectNear(end, want, 1e-9);
  }
}

// A pick that finds nothing, a picked segment without length: the command
// fails with the message and the tables stay as they were, with no mark.
TEST_F(RotateTest, ImpossibleAxesFailWithTheTablesUnchanged) {
  struct Case {
    const char* name;
    int mode;
    std::vector<PointRecord> entered;
  };
  const Case cases[] = {
      {"nothing under the pick", CHALVCmdExec::kRotateAboutLine, {Pt(500, 500, 0)}},
      {"a point-like segment", CHALVCmdExec::kRotateAboutLine, {Pt(40, 40, 0)}},
      {"no face under the pick", CHALVCmdExec::kRotateOnPlane, {Pt(500, 500, 0), Pt(0, 0, 0)}},
      {"coinciding axis points", CHALVCmdExec::kRotateAbout2Points, {Pt(3, 3, 3), Pt(3, 3, 3)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    boxes.boxes.clear();
    const std::int32_t line = AddLine3(Pt(1, 0, 0), Pt(2, 0, 0));
    AddLine3(Pt(40, 40, 0), Pt(40, 40, 0));
    Select({line});
    OutsideHistory();
    SetHandles({Pt(0, 0, 0)});
    const snapshot::Tables before = snapshot::Take(doc);
    EXPECT_EQ(Rotate(c.mode, c.entered), 0);
    EXPECT_EQ(FailureBoxes(), 1);
    snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
    ExpectNear(doc.Handles().points[0], Pt(0, 0, 0));
  }
}

// ---- What turns besides the points ---------------------------------------------------------

// An arc or an elliptical arc turned upside down still runs over the same
// points: its ends swap so that the expansion takes the quarter the turned
// arc covers, not the three quarters through +Y.
TEST_F(RotateTest, ArcsTurnedOverKeepTheirSweep) {
  struct Case {
    const char* name;
    unsigned type;
    std::vector<PointRecord> definition;
  };
  const Case cases[] = {
      {"circular arc", kEntCircleArc, {Pt(0, 0, 0), Pt(1, 0, 0), Pt(0, 1, 0)}},
      {"elliptical arc", kEntEllipseArc,
       {Pt(0, 0, 0), Pt(2, 0, 0), Pt(0, 1, 0), Pt(2, 0, 0), Pt(0, 1, 0), Pt(2, 0, 0), Pt(0, 1, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t arc = Add(c.type, c.definition);
    Select({arc});
    SetHandles({Pt(0, 0, 0)});
    app().m_cmdOptions.rotateAngle = 180.0f;
    ASSERT_EQ(Rotate(CHALVCmdExec::kRotateAboutX, {Pt(0, 0, 0)}), 1);
    std::vector<PointRecord> pts = PointsOf(arc);
    int n = static_cast<int>(pts.size());
    pts.resize(kCurveBufferPoints);
    if (c.type == kEntCircleArc)
      ExpandArc(pts.data(), n, kStepsPerPi);
    else
      ASSERT_EQ(ExpandEllipse(static_cast<int>(c.type), pts.data(), n, kStepsPerPi), 1);
    ASSERT_GT(n, 2);
    for (int i = 0; i < n; ++i) {
      EXPECT_GT(pts[static_cast<std::size_t>(i)].x, -1e-9) << i;
      EXPECT_LT(pts[static_cast<std::size_t>(i)].y, 1e-9) << i;
    }
  }
}

// A textured plane's direction turns with it and is stored as a unit
// vector (|x|, |y| fractions and signs), the axis-angle bits kept; a
// textured grid's header turns its direction though it has no points.
TEST_F(RotateTest, TextureDirectionsTurnWithTheirSurfaces) {
  struct Case {
    const char* name;
    bool grid;
    std::uint8_t kind;
    float degrees;
    PointRecord want;
  };
  const Case cases[] = {
      {"plane, kind 0, 90", false, 0, 90.0f, Pt(0, 1, 0)},
      {"plane, kind 33, 180", false, 33, 180.0f, Pt(-1, 0, 0)},
      {"plane, kind 48, 135", false, 48, 135.0f, Pt(-kRootHalf, kRootHalf, 0)},
      {"grid header, kind 0, 90", true, 0, 90.0f, Pt(0, 1, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t surface =
        c.grid ? AddFoldedGrid() : Add(kEntPlane, {Pt(0, 0), Pt(10, 0), Pt(10, 10), Pt(0, 10), Pt(0, 0)});
    EntityRecord r{};
    doc.GetEntityRecord(surface, r);
    std::memset(r.texture.bytes, 0, sizeof r.texture.bytes);
    r.texture.bytes[0] = 0x80;
    r.texture.bytes[kKindByte] = c.kind;
    r.texture.bytes[kSignByte] = kAngleBits;
    WriteFraction(r.texture, kXByte, 4294967295u);  // (1, 0, 0)
    ASSERT_EQ(doc.PutEntityRecord(surface, r), 1);
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    SetHandles({Pt(0, 0, 0)});
    app().m_cmdOptions.rotateAngle = c.degrees;
    ASSERT_EQ(Rotate(CHALVCmdExec::kRotateAboutZ, {Pt(0, 0, 0)}), 1);
    doc.GetEntityRecord(surface, r);
    // z comes back from the stored |x| and |y|: near 0 it carries their rounding.
    ExpectNear(TextureDirection(r.texture), c.want, 1e-4);
    EXPECT_EQ(r.texture.bytes[kSignByte] & ~0x07, kAngleBits);
    EXPECT_EQ(r.texture.bytes[kKindByte], c.kind);
  }
}

// In a 2-D drawing a text of type 13 also keeps the turn in its stored
// rotation; a 3-D drawing and a turn about an axis through points leave it.
TEST_F(RotateTest, TwoDTextsKeepTheirAngle) {
  struct Case {
    const char* name;
    bool twoD;
    int mode;
    std::vector<PointRecord> entered;
    float want;
  };
  const Case cases[] = {
      {"2-D about Z", true, CHALVCmdExec::kRotateAboutZ, {Pt(0, 0)}, 35.0f},
      {"3-D about Z", false, CHALVCmdExec::kRotateAboutZ, {Pt(0, 0)}, 5.0f},
      {"2-D about two points", true, CHALVCmdExec::kRotateAbout2Points, {Pt(0, 0, 0), Pt(0, 0, 1)}, 5.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_n2DDrawing = c.twoD ? 1 : 0;
    const std::int32_t text = Add(kEntText2D, {Pt(1, 0), Pt(3, 0), Pt(3, 1), Pt(1, 1)}, "abc");
    EntityRecord r{};
    doc.GetEntityRecord(text, r);
    r.lineScale = 5.0f;
    ASSERT_EQ(doc.PutEntityRecord(text, r), 1);
    Select({text});
    SetHandles({Pt(0, 0)});
    app().m_cmdOptions.rotateAngle = 30.0f;
    ASSERT_EQ(Rotate(c.mode, c.entered), 1);
    doc.GetEntityRecord(text, r);
    EXPECT_FLOAT_EQ(r.lineScale, c.want);
    ExpectNear(PointsOf(text)[0], Pt(std::cos(M_PI / 6), std::sin(M_PI / 6)), 1e-6);
  }
}

// In animation mode the points stay: every selected entity takes the turn
// about the axis through the first handle point into its entity matrix.
TEST_F(RotateTest, AnimationModeTurnsByEntityMatrices) {
  const std::int32_t line = AddLine3(Pt(1, 0, 0), Pt(2, 0, 0));
  Select({line});
  SetHandles({Pt(1, 0, 0)});
  doc.m_bAnimationMode = true;
  ASSERT_EQ(Rotate(CHALVCmdExec::kRotateAboutZ, {Pt(0, 0, 0)}), 1);
  ExpectNear(PointsOf(line)[1], Pt(2, 0, 0));
  const std::int32_t slot = doc.m_entityMatrices.Find(line);
  ASSERT_GE(slot, 0);
  double m[16];
  doc.m_entityMatrices.MatrixAt(slot, m);
  PointRecord p = Pt(2, 0, 0, 1.0);
  TransformPoints(m, &p, &p, 1);
  ExpectNear(p, Pt(1, 1, 0));
  doc.m_bAnimationMode = false;
}

// After a rotate and after a slant one Undo gives the tables back exactly.
TEST_F(RotateTest, OneUndoGivesTheTablesBack) {
  struct Case {
    const char* name;
    std::uint16_t id;
    int mode;
    std::vector<PointRecord> entered;
  };
  const Case cases[] = {
      {"rotate about Y", kRotateAboutX + 1, CHALVCmdExec::kRotateAboutY, {Pt(0, 0, 0)}},
      {"rotate on the picked grid cell", kRotateAboutX + 5, CHALVCmdExec::kRotateOnPlane, {Pt(15, 0, 5)}},
      {"slant", kSlant, 0, {Pt(0, 2, 0), Pt(1, 2, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddLine3(Pt(1, 0, 0), Pt(2, 3, 0));
    Add(kEntCircleArc, {Pt(0, 0, 0), Pt(5, 0, 0), Pt(0, 5, 0)});
    Add(kEntText3D, {Pt(0, 0), Pt(10, 0), Pt(10, 2), Pt(0, 2)}, "label");
    AddFoldedGrid();
    for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
      if (doc.GetEntityType(e) != kEntGridHeader && doc.GetEntityType(e) != kEntGridRow) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    OutsideHistory();
    SetHandles({Pt(0, 0, 0)});
    app().m_cmdOptions.rotateSwitch = 1;
    app().m_inputSettings.rotationAxis = c.mode;
    const snapshot::Tables before = snapshot::Take(doc);
    ASSERT_EQ(Run(c.id, c.entered), 1);
    EXPECT_NE(snapshot::Take(doc).content, before.content);
    ASSERT_EQ(Run(kUndo, {}), 1);
    EXPECT_EQ(snapshot::Take(doc).content, before.content);
    EXPECT_EQ(FailureBoxes(), 0);
  }
}

// A block refused anywhere in the command: the dispatcher's roll-back
// leaves the tables as they were; with enough blocks the command runs.
TEST_F(RotateTest, AFailedBlockRollsTheCommandBack) {
  struct Case {
    const char* name;
    std::uint16_t id;
    int mode;
    std::vector<PointRecord> entered;
  };
  const Case cases[] = {
      {"rotate about a picked line", kRotateAboutX + 4, CHALVCmdExec::kRotateAboutLine, {Pt(0, 5, 0)}},
      {"rotate about Z", kRotateAboutX + 2, CHALVCmdExec::kRotateAboutZ, {Pt(0, 0, 0)}},
      {"slant", kSlant, 0, {Pt(0, 2, 0), Pt(1, 2, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bool failedSomewhere = false;
    bool doneSomewhere = false;
    for (int succeed = 0; succeed < 40 && !doneSomewhere; ++succeed) {
      SCOPED_TRACE(succeed);
      doc.ResetDocument();
      AddLine3(Pt(0, 0, 0), Pt(0, 10, 0));
      const std::int32_t arc = Add(kEntCircleArc, {Pt(5, 0, 0), Pt(8, 0, 0), Pt(5, 3, 0)});
      const std::int32_t line = AddLine3(Pt(1, 1, 0), Pt(2, 3, 0));
      Select({arc, line});
      OutsideHistory();
      SetHandles({Pt(0, 0, 0)});
      app().m_inputSettings.rotationAxis = c.mode;
      const snapshot::Tables before = snapshot::Take(doc);
      boxes.boxes.clear();
      int result = 0;
      {
        platform::ScopedAllocFailure fail(succeed, 2);
        result = Run(c.id, c.entered);
      }
      if (result) {
        doneSomewhere = true;
        EXPECT_NE(snapshot::Take(doc).content, before.content);
      } else {
        failedSomewhere = true;
        EXPECT_EQ(FailureBoxes(), 1);
        EXPECT_EQ(snapshot::Take(doc).content, before.content);
      }
    }
    EXPECT_TRUE(failedSomewhere);
    EXPECT_TRUE(doneSomewhere);
  }
}

// ---- Slant -----------------------------------------------------------------------------------

// The shear of each axis takes the base point to the direction point while
// the first handle point stays: points level with it do not move, the
// shift grows with the distance from it. The free axis at angle 0 is the X
// shear in the plane of the three points, at 90 in the XY plane the Y shear.
TEST_F(RotateTest, SlantAxesShearAwayFromTheBase) {
  struct Case {
    const char* name;
    int axis;
    double angle;
    PointRecord base, direction;
    std::vector<PointRecord> from, to;
  };
  const Case cases[] = {
      {"X", 0, 0.0, Pt(0, 2), Pt(1, 2), {Pt(5, 0), Pt(5, 1), Pt(5, 2)}, {Pt(5, 0), Pt(5.5, 1), Pt(6, 2)}},
      {"Y", 1, 0.0, Pt(2, 0), Pt(2, 1), {Pt(0, 5), Pt(1, 5), Pt(4, 5)}, {Pt(0, 5), Pt(1, 5.5), Pt(4, 7)}},
      {"Z", 2, 0.0, Pt(2, 0, 0), Pt(2, 0, 3), {Pt(0, 1, 1), Pt(1, 1, 1)}, {Pt(0, 1, 1), Pt(1, 1, 2.5)}},
      {"free 0 in XY", 3, 0.0, Pt(0, 2), Pt(1, 2), {Pt(5, 0), Pt(5, 1), Pt(5, 2)}, {Pt(5, 0), Pt(5.5, 1), Pt(6, 2)}},
      {"free 90 in XY", 3, 90.0, Pt(2, 0), Pt(2, 1), {Pt(0, 5), Pt(1, 5), Pt(4, 5)}, {Pt(0, 5), Pt(1, 5.5), Pt(4, 7)}},
      // The plane x = 0: the base (0,2,2) goes to (0,2,3), the shift
      // growing with the distance from the line through the handle.
      {"free 0 in a side plane", 3, 0.0, Pt(0, 2, 2), Pt(0, 2, 3), {Pt(0, 2, 2), Pt(0, 1, 0), Pt(0, 0, 0)},
       {Pt(0, 2, 3), Pt(0, 1, 0.5), Pt(0, 0, 0)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    std::vector<std::int32_t> lines;
    for (const PointRecord& p : c.from) lines.push_back(AddLine3(p, p));
    for (std::int32_t e : lines) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    SetHandles({Pt(0, 0, 0), c.base});
    app().m_cmdOptions.slantAxis = c.axis;
    app().m_cmdOptions.slantAngle = c.angle;
    ASSERT_EQ(Run(kSlant, {c.base, c.direction}), 1);
    for (std::size_t i = 0; i < lines.size(); ++i) ExpectNear(PointsOf(lines[i])[0], c.to[i], 1e-9);
    ExpectNear(doc.Handles().points[0], Pt(0, 0, 0), 1e-9);
    ExpectNear(doc.Handles().points[1], c.direction, 1e-9);
  }
}

// A base level with the fixed point, an axis none of the four, a single
// point: 0 with the tables as they were.
TEST_F(RotateTest, SlantWithoutAShearChangesNothing) {
  struct Case {
    const char* name;
    int axis;
    std::vector<PointRecord> entered;
  };
  const Case cases[] = {
      {"X, base level with the handle", 0, {Pt(3, 0.00005), Pt(4, 0)}},
      {"Z, base above the handle", 2, {Pt(0, 3, 0), Pt(0, 3, 1)}},
      {"free, three points on one line", 3, {Pt(1, 1, 0), Pt(2, 2, 0)}},
      {"axis 4", 4, {Pt(0, 2), Pt(1, 2)}},
      {"one point", 0, {Pt(0, 2)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    boxes.boxes.clear();
    Select({AddLine3(Pt(1, 1), Pt(2, 5))});
    OutsideHistory();
    SetHandles({Pt(0, 0, 0)});
    app().m_cmdOptions.slantAxis = c.axis;
    const snapshot::Tables before = snapshot::Take(doc);
    EXPECT_EQ(Run(kSlant, c.entered), 0);
    snapshot::ExpectSame(snapshot::Take(doc), before, c.name);
  }
}

}  // namespace
}  // namespace dispatchtest
