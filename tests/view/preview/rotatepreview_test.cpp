// The rotate drag's turn and the slant's sheared box against what the
// commands then do, the drag state word and the sub-mode's one-redraw
// values of the rotate preview, and what the slant preview draws.

#include "view/preview/rotatepreview.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/vecmath.h"
#include "document/dispatchfixture.h"
#include "platform/draw/recordingdc.h"
#include "view/draw/entitydrawstate.h"

namespace dispatchtest {
namespace {

constexpr std::uint16_t kRotateAboutX = 10172;
constexpr std::uint16_t kSlant = 10607;
constexpr float kAngle = 37.0f;
constexpr double kTolerance = 1e-9;
constexpr int kBoxPoints = 10;


class RotatePreviewTest : public DispatchFixture {
 protected:
  void SetUp() override {
    DispatchFixture::SetUp();
    doc.m_n2DDrawing = 0;
    *GetEntityDrawState() = EntityDrawState{};
    app().m_cmdOptions.rotateAngle = kAngle;
    app().m_cmdOptions.rotateSwitch = 0;
    app().m_inputSettings.rotateDragMode = true;
  }
  void TearDown() override {
    doc.m_bAnimationMode = false;
    DispatchFixture::TearDown();
  }

  // The turned line, the axis line (0,0)-(0,10) and a grid whose second
  // cell rises along x; the line selected, the handle off every axis.
  std::int32_t AddScene() {
    const std::int32_t line = Add(kEntVector, {Pt(3, 1, 0.5), Pt(4, 2, 1)});
    Add(kEntVector, {Pt(0, 0, 0), Pt(0, 10, 0)});
    Add(kEntGridHeader, std::vector<PointRecord>(2));
    Add(kEntGridRow, {Pt(20, 0, 0), Pt(30, 0, 0), Pt(40, 0, 10)});
    Add(kEntGridRow, {Pt(20, 10, 0), Pt(30, 10, 0), Pt(40, 10, 10)});
    Select({line});
    doc.Handles().count = 1;
    doc.Handles().points[0] = Pt(1, 2, 3);
    return line;
  }
  int Run(std::uint16_t id, const std::vector<PointRecord>& points) {
    Enter(id, {});
    doc.SetCommandPoints(points.data(), static_cast<std::int32_t>(points.size()));
    return doc.DispatchCommand(id, 0);
  }
  void PreviewCount(std::vector<PointRecord> list, int count) {
    list.resize(PointWorkBuffer::kCapacity);
    DrawRotatePreview(&dc, &view, list.data(), count);
  }
  std::vector<double> Matrix() const { return std::vector<double>(doc.m_animationMatrix, doc.m_animationMatrix + 16); }

  platform::RecordingDC dc{640, 480};
};

struct ModeCase {
  const char* name;
  int mode;
  bool aboutHandle;
  // The points the command ends with, then the drag's start and cursor.
  std::vector<PointRecord> axis;
};

std::vector<ModeCase> ModeCases() {
  return {
      {"about X", 0, false, {}},
      {"about Y", 1, false, {}},
      {"about Z", 2, false, {}},
      {"about 2 points", 3, false, {Pt(0, 0, 0), Pt(1, 1, 1)}},
      {"about 2 points, handle", 3, true, {Pt(0, 0, 0), Pt(1, 1, 1)}},
      {"about the picked line", 4, false, {Pt(0, 5, 0)}},
      {"about the picked line, handle", 4, true, {Pt(0, 5, 0)}},
      {"on the picked grid cell", 5, false, {Pt(35, 0, 5)}},
  };
}

// The preview's matrix moves the selection exactly where the command then
// puts it, in every mode: one axis for both.
TEST_F(RotatePreviewTest, ThePreviewTurnIsTheCommandsTurn) {
  for (const ModeCase& c : ModeCases()) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const std::int32_t line = AddScene();
    app().m_cmdOptions.rotateSwitch = c.aboutHandle ? 1 : 0;
    app().m_inputSettings.rotationAxis = c.mode;
    std::vector<PointRecord> list = c.axis;
    list.push_back(Pt(7, 7, 0));
    list.push_back(Pt(8, 9, 0));
    ASSERT_TRUE(WorkOutRotationDrag(doc, c.mode, list.data(), static_cast<int>(list.size())));
    EXPECT_EQ(doc.m_input.rotationReferenceKind, 1);
    std::vector<PointRecord> shown = PointsOf(line);
    for (PointRecord& p : shown) p.w = 1.0;
    TransformPoints(doc.m_animationMatrix, shown.data(), shown.data(), static_cast<int>(shown.size()));

    ASSERT_EQ(Run(static_cast<std::uint16_t>(kRotateAboutX + c.mode), c.axis), 1);
    const std::vector<PointRecord> turned = PointsOf(line);
    ASSERT_EQ(turned.size(), shown.size());
    for (std::size_t i = 0; i < turned.size(); ++i) ExpectNear(turned[i], shown[i]);
  }
}

// In animation mode the preview's turn is the entity matrix the command
// records (the turn about X and Y, and through two points, included).
TEST_F(RotatePreviewTest, AnimatedPreviewTurnsAsTheRecordedMatrix) {
  for (const ModeCase& c : ModeCases()) {
    if (c.mode > 3) continue;
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    doc.m_entityMatrices.Free();
    const std::int32_t line = AddScene();
    app().m_inputSettings.rotationAxis = c.mode;
    doc.m_bAnimationMode = true;
    std::vector<PointRecord> list = c.axis;
    list.push_back(Pt(7, 7, 0));
    list.push_back(Pt(8, 9, 0));
    ASSERT_TRUE(WorkOutRotationDrag(doc, c.mode, list.data(), static_cast<int>(list.size())));
    const std::vector<double> shown = Matrix();
    ASSERT_EQ(Run(static_cast<std::uint16_t>(kRotateAboutX + c.mode), c.axis), 1);
    const std::int32_t slot = doc.m_entityMatrices.Find(line);
    ASSERT_GE(slot, 0);
    double recorded[16];
    doc.m_entityMatrices.MatrixAt(slot, recorded);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(recorded[i], shown[static_cast<std::size_t>(i)], kTolerance) << i;
    doc.m_bAnimationMode = false;
  }
}

// The drag state word and the sub-mode's values of one redraw: -1 records
// the drag start only, 0 works the turn out (then 1), 1 reuses it; sub-mode
// -1 shows the selection unturned with one point, the typed-angle values
// need one point fewer; too few points or a vanishing axis draw nothing.
TEST_F(RotatePreviewTest, DragStateAndSubModesDecideWhatIsWorkedOut) {
  enum class Want { kKept, kIdentity, kTurned };
  struct Case {
    const char* name;
    std::int32_t subMode;
    std::int32_t kindBefore;
    std::vector<PointRecord> list;
    std::int32_t kindAfter;
    Want matrix;
    // The drag start afterwards (x): recorded, or the current drag point
    // once a turn is worked out.
    double startX;
  };
  const Case cases[] = {
      {"record the drag start", 2, -1, {Pt(4, 4), Pt(5, 5)}, -1, Want::kKept, 4},
      {"work the turn out", 2, 0, {Pt(4, 4), Pt(5, 5)}, 1, Want::kTurned, 5},
      {"reuse the turn", 2, 1, {Pt(4, 4), Pt(5, 5)}, 1, Want::kKept, -1},
      {"too few points", 2, 0, {Pt(4, 4)}, 0, Want::kKept, -1},
      {"unturned with one point", -1, 0, {Pt(4, 4)}, 0, Want::kIdentity, -1},
      {"typed angle about Z with one point", 12, 0, {Pt(4, 4)}, 1, Want::kTurned, 4},
      {"typed angle below the smallest", 9, 0, {Pt(4, 4)}, 0, Want::kIdentity, -1},
      {"two coinciding axis points", 3, 0, {Pt(1, 1, 1), Pt(1, 1, 1), Pt(4, 4), Pt(5, 5)}, 0, Want::kKept, -1},
      {"nothing to pick", 4, 0, {Pt(500, 500), Pt(4, 4), Pt(5, 5)}, 0, Want::kKept, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    AddScene();
    double kept[16];
    for (int i = 0; i < 16; ++i) kept[i] = 0.5 * i;
    doc.SetAnimationMatrix(kept);
    doc.m_input.rotationReferenceKind = c.kindBefore;
    doc.m_input.rotationReference = Pt(-1, -1);
    app().m_inputSettings.rotationAxis = c.subMode;
    PreviewCount(c.list, static_cast<int>(c.list.size()));
    EXPECT_EQ(app().m_inputSettings.rotationAxis, c.subMode);
    EXPECT_EQ(doc.m_input.rotationReferenceKind, c.kindAfter);
    const std::vector<double> m = Matrix();
    switch (c.matrix) {
      case Want::kKept: EXPECT_EQ(m, std::vector<double>(kept, kept + 16)); break;
      case Want::kIdentity: {
        double identity[16];
        IdentityMatrix4(identity);
        EXPECT_EQ(m, std::vector<double>(identity, identity + 16));
        break;
      }
      case Want::kTurned: {
        // About Z through the handle (1, 2, 3).
        PointRecord p = Pt(2, 2, 3, 1.0);
        TransformPoints(doc.m_animationMatrix, &p, &p, 1);
        const double a = kAngle * M_PI / 180.0;
        ExpectNear(p, Pt(1 + std::cos(a), 2 + std::sin(a), 3));
        break;
      }
    }
    EXPECT_EQ(doc.m_input.rotationReference.x, c.startX);
  }
}

// ---- Slant -------------------------------------------------------------------------------

// The corners of the previewed box land where the command puts the same
// points, for every axis: one shear for both.
TEST_F(RotatePreviewTest, TheSlantBoxIsWhatTheCommandShears) {
  struct Case {
    const char* name;
    int axis;
    double angle;
    PointRecord base, direction;
  };
  const Case cases[] = {
      {"X", 0, 0.0, Pt(1, 3, 0), Pt(2.5, 3, 0)},
      {"Y", 1, 0.0, Pt(3, 1, 0), Pt(3, -1, 0)},
      {"Z", 2, 0.0, Pt(3, 1, 0), Pt(3, 1, 2)},
      {"free 30", 3, 30.0, Pt(1, 3, 1), Pt(2, 4, 1.5)},
  };
  const PointRecord lo = Pt(-1, -2, 0);
  const PointRecord hi = Pt(4, 2, 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.ResetDocument();
    const PointRecord corners[8] = {Pt(lo.x, lo.y, lo.z), Pt(hi.x, lo.y, lo.z), Pt(hi.x, hi.y, lo.z),
                                    Pt(lo.x, hi.y, lo.z), Pt(lo.x, lo.y, hi.z), Pt(hi.x, lo.y, hi.z),
                                    Pt(hi.x, hi.y, hi.z), Pt(lo.x, hi.y, hi.z)};
    std::vector<std::int32_t> marks;
    for (const PointRecord& p : corners) marks.push_back(Add(kEntVector, {p, p}));
    for (std::int32_t e : marks) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
    doc.Handles().count = 1;
    doc.Handles().points[0] = Pt(0, 0, 0);
    doc.Handles().minCorner = lo;
    doc.Handles().maxCorner = hi;
    app().m_cmdOptions.slantAxis = c.axis;
    app().m_cmdOptions.slantAngle = c.angle;
    const PointRecord entered[2] = {c.base, c.direction};
    PointRecord box[kBoxPoints];
    ASSERT_TRUE(SlantPreviewBox(doc, entered, 2, box));
    ASSERT_EQ(Run(kSlant, {c.base, c.direction}), 1);
    const int boxIndex[8] = {0, 1, 2, 3, 5, 6, 7, 8};
    for (int k = 0; k < 8; ++k) ExpectNear(PointsOf(marks[static_cast<std::size_t>(k)])[0], box[boxIndex[k]]);
  }
}

// A flat box shows its lower rectangle only, a box with height both
// rectangles and the four edges; a base level with the reference point or
// an axis none of the four shows nothing.
TEST_F(RotatePreviewTest, SlantPreviewDrawsTheShearedBoxOrNothing) {
  struct Case {
    const char* name;
    int axis;
    double top;
    std::vector<PointRecord> list;
    std::size_t polylines;
  };
  const Case cases[] = {
      {"box", 0, 1.0, {Pt(1, 3), Pt(2, 3)}, 6},
      {"flat box", 0, 0.0, {Pt(1, 3), Pt(2, 3)}, 1},
      {"Z, base at the reference x", 2, 1.0, {Pt(0, 3), Pt(0, 3, 1)}, 0},
      {"X, base level with the reference", 0, 1.0, {Pt(3, 0.00005), Pt(4, 0)}, 0},
      {"axis 4", 4, 1.0, {Pt(1, 3), Pt(2, 3)}, 0},
      {"one point", 0, 1.0, {Pt(1, 3)}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    doc.Handles().points[0] = Pt(0, 0, 0);
    doc.Handles().minCorner = Pt(-10, -10, 0);
    doc.Handles().maxCorner = Pt(10, 10, c.top);
    app().m_cmdOptions.slantAxis = c.axis;
    dc.Clear();
    std::vector<PointRecord> list = c.list;
    list.resize(PointWorkBuffer::kCapacity);
    DrawSlantPreview(&dc, &view, list.data(), static_cast<int>(c.list.size()));
    EXPECT_EQ(dc.CallsNamed("Polyline").size(), c.polylines);
  }
}

}  // namespace
}  // namespace dispatchtest
