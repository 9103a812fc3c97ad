// The extents the document keeps for its views: they must be what a fresh
// walk over the drawing gives after every kind of change, each projection
// keeps its own answer, and zoom steps and the first set-up of a view do
// not walk the drawing again.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/doctypes.h"
#include "document/undostore.h"
#include "files/nativewrite.h"
#include "support/tempdir.h"
#include "symbolfixture.h"
#include "view/draw/symbol.h"
#include "viewcmd_fixture.h"

namespace {

using viewcmdtest::Drawing;
using viewcmdtest::P;

// Extents of a fresh walk over the expanded geometry through the view's
// projection (the document's uncached query).
std::array<double, 6> WalkedExtents(const CHALVDoc& doc, const CHALVView& view, int selectedOnly = 0) {
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  // Passing the projection as a function selects the overload that walks the drawing. The result
  // is the reference with which the kept answers are compared.
  doc.ComputeDrawingExtents(
      [&view](const PointRecord& world, double* out) {
        PointRecord v;
        view.WorldToView(world, v);
        out[0] = v.x, out[1] = v.y, out[2] = v.z;
      },
      min, max, selectedOnly, 0);
  // Both helpers return the minimum x, y, z and then the maximum x, y, z, so their arrays can be
  // compared index by index.
  return {min[0], min[1], min[2], max[0], max[1], max[2]};
}

std::array<double, 6> KeptExtents(const CHALVDoc& doc, const CHALVView& view, int selectedOnly = 0) {
  double min[3] = {0, 0, 0}, max[3] = {0, 0, 0};
  // Passing the view itself selects the overload that may answer from what the document has kept.
  // Calling it also fills that store, which several tests use to plant an answer that can go
  // stale.
  doc.ComputeDrawingExtents(view, min, max, selectedOnly, 0);
  return {min[0], min[1], min[2], max[0], max[1], max[2]};
}

void ExpectNearAll(const std::array<double, 6>& a, const std::array<double, 6>& b, const std::string& what) {
  for (std::size_t i = 0; i < a.size(); ++i) {
    // The tolerance grows with the value: 1e-6 at a coordinate of 1000, and never less than 1e-9
    // near zero.
    EXPECT_NEAR(a[i], b[i], 1e-9 * std::max(1.0, std::fabs(b[i]))) << what << " coordinate " << i;
  }
}

// Starts with a line as entity 0 and an arc as entity 1, in that order; the tests address them by
// these indices, and the first entity added afterwards is number 2.
class ExtentsDrawing : public Drawing {
 public:
  explicit ExtentsDrawing(bool twoD = true) : Drawing(twoD) {
    doc.ResetDocument();
    AddLine(P(0, 0), P(100, 50));
    AddArc(P(40, 40), P(60, 40), P(40, 60));
  }
  int AddArc(PointRecord a, PointRecord b, PointRecord c) {
    PointWorkBuffer buffer;
    buffer[0] = a, buffer[1] = b, buffer[2] = c;
    return doc.AddEntity(kEntCircleArc, buffer.data(), 3, std::string(), 0);
  }
  // A 3-D view turned off every axis, parallel or in perspective.
  void Turn(int projection) {
    CHALVView& v = view();
    v.currentView.viewProj = projection;
    v.currentView.viewXAngle = 0.4;
    v.currentView.viewYAngle = -0.7;
    // The projection and angles set above take effect in the projected points only once the
    // transform is rebuilt.
    v.BuildViewTransform();
  }
};

// ---- The kept answer follows every change -------------------------------------------------

TEST(ExtentsCache, FollowsEveryChangeOfTheDrawing) {
  struct Change {
    const char* what;
    void (*apply)(ExtentsDrawing& d);
  };
  const Change changes[] = {
      {"an entity added", [](ExtentsDrawing& d) { d.AddLine(P(-300, 10), P(-250, 700)); }},
      {"an entity deleted",
       [](ExtentsDrawing& d) {
         // Deletion works on marks, not on an index: entity 0 is marked first and everything
         // carrying that mark is then removed.
         d.doc.SetEntityFlags(0, kMarkWork);
         d.doc.DeleteMarkedEntities(kMarkWork, 0);
       }},
      {"points moved and their extents rewritten",
       [](ExtentsDrawing& d) {
         PointRecord moved[2] = {P(500, 500), P(900, 650)};
         // Writing the points and refreshing the entity's extents are two separate calls, so both
         // are needed before the new position can count.
         d.doc.PutPoints(moved, 2, d.doc.GetEntityFirstPoint(0), 0);
         d.doc.UpdateEntityExtents(0, 1);
       }},
      {"an erase undone",
       [](ExtentsDrawing& d) {
         d.AddLine(P(-800, -800), P(-700, -600));
         // Closes the step that holds the added line, so that the later Undo() takes back the
         // erase alone and leaves three entities.
         d.doc.FinishUndoStep();
         d.doc.SetEntityFlags(2, kMarkSelected);
         {
           // The step covers the erase only while this scope is open, and the block ends before
           // Undo() is called.
           UndoStepScope erase(d.doc, 10111, nullptr, 0);
           ASSERT_EQ(erase.Saved(), 1);
           d.doc.DeleteMarkedEntities(kMarkSelected, 0);
         }
         // In between, the drawing without it is asked for once.
         (void)KeptExtents(d.doc, d.view());
         // The query just above left an answer without the far line, so a document that failed to
         // drop it on undo would return extents that are too small.
         ASSERT_EQ(d.doc.Undo(), 1);
         ASSERT_EQ(d.doc.GetEntityCount(), 3);
       }},
      {"the document reset and refilled",
       [](ExtentsDrawing& d) {
         // The refilled drawing has two entities again, as it had before, so an unchanged entity
         // count must not be mistaken for an unchanged drawing.
         d.doc.ResetDocument();
         d.AddLine(P(3, 4), P(5, 6));
         d.AddLine(P(7, 8), P(9, 10));
       }},
      {"a layer hidden",
       [](ExtentsDrawing& d) {
         // The arc is moved to its own layer and that layer is hidden, which leaves the line. The
         // highest y falls from the arc's 60 to the line's 50, so the extents do change.
         d.doc.SetEntityLayer(1, 7);
         d.doc.NoteExtentsChanged();
         d.doc.SetLayerStatus(7, d.doc.GetLayerStatus(7) & ~kLayerVisible);
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.what);
    ExtentsDrawing d;
    // The first query stores an answer before the change. Without it there would be nothing to go
    // stale and the test would pass trivially.
    const std::array<double, 6> before = KeptExtents(d.doc, d.view());
    ASSERT_EQ(before, WalkedExtents(d.doc, d.view()));
    c.apply(d);
    const std::array<double, 6> after = KeptExtents(d.doc, d.view());
    EXPECT_EQ(after, WalkedExtents(d.doc, d.view())) << "the kept answer is a fresh walk's";
    // Guards the table itself: a change that left the extents alone could not tell a fresh answer
    // from an old one.
    EXPECT_NE(after, before) << "the fixture's change moves the extents";
  }
}

TEST(ExtentsCache, ADrawingReadFromAFileReplacesTheKeptAnswer) {
  testsupport::TempDir dir;
  const std::string path = dir.File("extents-other.hv");
  {
    CHALVDoc other;
    other.ResetDocument();
    PointWorkBuffer buffer;
    // Much wider than the fixture's own drawing, so the extents after opening the file cannot
    // equal those before.
    buffer[0] = P(-1000, 20), buffer[1] = P(1500, 90);
    ASSERT_EQ(other.AddEntity(kEntVector, buffer.data(), 2, std::string(), 0), 1);
    CompoundDocument container(other);
    ContainerSaveOptions options;
    options.switches = NativeSaveSwitches::FromApp(HalvApp());
    ASSERT_EQ(container.SaveDocument(path, options), 1);
  }
  ExtentsDrawing d;
  // Asked before opening, so that an answer of the old drawing is kept when the file's content
  // replaces it.
  const std::array<double, 6> before = KeptExtents(d.doc, d.view());
  CompoundDocument container(d.doc);
  ASSERT_EQ(container.OpenDocument(path), 1);
  const std::array<double, 6> after = KeptExtents(d.doc, d.view());
  EXPECT_EQ(after, WalkedExtents(d.doc, d.view()));
  EXPECT_NE(after, before);
}

TEST(ExtentsCache, SelectedOnlyQueriesFollowTheSelectionWithoutAChange) {
  ExtentsDrawing d;
  d.doc.m_wRunningCommand = kCmdCopy;  // while copying only the selection counts
  d.doc.SetEntityFlags(0, kMarkSelected);
  EXPECT_EQ(KeptExtents(d.doc, d.view()), WalkedExtents(d.doc, d.view()));
  // Only entity flags change here, and nothing tells the document that its extents changed. The
  // second query must still follow the selection from the line to the arc.
  d.doc.SetEntityFlags(0, 0);
  d.doc.SetEntityFlags(1, kMarkSelected);
  EXPECT_EQ(KeptExtents(d.doc, d.view()), WalkedExtents(d.doc, d.view()));
  d.doc.m_wRunningCommand = 0;
  // No command is running now, so the explicit argument is what restricts the query to the arc,
  // which is still selected.
  EXPECT_EQ(KeptExtents(d.doc, d.view(), 1), WalkedExtents(d.doc, d.view(), 1));
}

// ---- Projections --------------------------------------------------------------------

TEST(ExtentsCache, EachProjectionGetsItsOwnAnswer) {
  Drawing d(false, 2);
  d.doc.ResetDocument();
  d.AddLine(P(0, 0, 0), P(100, 50, 30));
  d.AddLine(P(-20, 80, -40), P(10, 10, 90));
  CHALVView& plan = d.view(0);
  CHALVView& turned = d.view(1);
  plan.currentView.viewProj = 1;
  plan.BuildViewTransform();
  turned.currentView.viewProj = 1;
  turned.currentView.viewXAngle = 0.5;
  turned.currentView.viewYAngle = 0.9;
  turned.BuildViewTransform();
  // The views are asked in turn, twice. If one view's answer stood in for the other's, the second
  // round would show it.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    const std::array<double, 6> a = KeptExtents(d.doc, plan);
    const std::array<double, 6> b = KeptExtents(d.doc, turned);
    EXPECT_EQ(a, WalkedExtents(d.doc, plan));
    ExpectNearAll(b, WalkedExtents(d.doc, turned), "turned view");
    EXPECT_NE(a, b);
  }
  // Asked again, both answers come from what is kept.
  const std::int32_t walks = d.doc.ExtentsWalkCount();
  (void)KeptExtents(d.doc, plan);
  (void)KeptExtents(d.doc, turned);
  // No new walk for either view means that the answers of both projections are held at the same
  // time.
  EXPECT_EQ(d.doc.ExtentsWalkCount(), walks);
}

// ---- Zoom steps and the first set-up --------------------------------------------------

TEST(ExtentsZoomSteps, DoNotWalkTheDrawingAndKeepItsExtentsExact) {
  struct Case {
    const char* what;
    bool twoD;
    int turn;  // -1 none, else the projection of a turned 3-D view
  };
  for (const Case c : {Case{"plan view", true, -1}, Case{"turned parallel view", false, 1},
                       Case{"perspective view", false, 0}}) {
    SCOPED_TRACE(c.what);
    ExtentsDrawing d(c.twoD);
    if (c.turn >= 0) d.Turn(c.turn);
    CHALVView& v = d.view();
    CHALVZoom zoom(&d.doc);
    zoom.FitToWindow(v, 0);
    // Counted after the first fit, which is allowed to walk the drawing. The zooms, the pan and
    // the second fit must then manage without a walk.
    const std::int32_t walks = d.doc.ExtentsWalkCount();
    for (const std::uint16_t id : {kCmdZoomIn, kCmdZoomIn, kCmdZoomOut}) zoom.Zoom(v, id, nullptr, 0);
    const PointRecord a = d.ToView(P(0, 0)), b = d.ToView(P(20, 20));
    zoom.Pan(v, d.ToWorld(a.x, a.y), d.ToWorld(b.x, b.y));
    zoom.FitToWindow(v, 0);
    EXPECT_EQ(d.doc.ExtentsWalkCount(), walks) << "no walk after the first fit";
    double min[3], max[3];
    // Comes after the count has been checked, so a walk made by this query or by the reference
    // cannot disturb it. The comparison has a tolerance, unlike the exact ones for an unmoved
    // view.
    ViewDrawingExtents(v, min, max, 0);
    ExpectNearAll({min[0], min[1], min[2], max[0], max[1], max[2]}, WalkedExtents(d.doc, v), "after the steps");
  }
}

TEST(ExtentsInitialUpdate, SetsUpWithOneWalkAndPaintsOnce) {
  ExtentsDrawing d;
  for (int i = 0; i < 50; ++i) d.AddArc(P(i * 10.0, 0), P(i * 10.0 + 5, 0), P(i * 10.0, 5));
  CHALVView v(&d.doc);
  v.SetClientSize(400, 300);
  // Taken after the 50 arcs are added and the view is built, so only the walks of
  // OnInitialUpdate() are counted. None at all is accepted as well as one.
  const std::int32_t walks = d.doc.ExtentsWalkCount();
  v.OnInitialUpdate();
  EXPECT_LE(d.doc.ExtentsWalkCount() - walks, 1) << "the set-up's extents come from one walk at most";
  v.Invalidate(true);
  v.UpdateWindowNow();
  EXPECT_EQ(v.paintCounters.paints, 1);
  EXPECT_EQ(v.paintCounters.entityWalks, 1) << "the first paint draws the drawing once";
  // The scroll sizes are those of a fresh walk of the centred drawing.
  const ViewScrollState set = v.currentView.scrollState;
  double rect[4];
  d.doc.ComputeViewExtents(
      [&v](const PointRecord& world, double* out) {
        PointRecord p;
        v.WorldToView(world, p);
        out[0] = p.x, out[1] = p.y, out[2] = p.z;
      },
      rect, 0, 0);
  v.UpdateScrollSizes(CHALVView::kScrollExtentsGiven, rect[0], rect[1], rect[2], rect[3]);
  EXPECT_EQ(set.totalSize[0], v.currentView.scrollState.totalSize[0]);
  EXPECT_EQ(set.totalSize[1], v.currentView.scrollState.totalSize[1]);
  EXPECT_EQ(set.position[0], v.currentView.scrollState.position[0]);
  EXPECT_EQ(set.position[1], v.currentView.scrollState.position[1]);
  // The local view is destroyed before the drawing, so the document must let go of it first.
  d.doc.RemoveView(&v);
}

// ---- Symbol inserts --------------------------------------------------------------------

TEST(SymbolExtentsUpdate, StoresTheFrameAndExtentsOfTheCachedDrawing) {
  using symboltest::BlockBuilder;
  using symboltest::Record;
  ExtentsDrawing d;
  BlockBuilder b({symboltest::P(0, 0)});
  b.Add(Record(kEntVector), {symboltest::P(0, 0), symboltest::P(10, 5)});
  b.Register(d.doc, "extents-box.hvd");
  // An insert at (100, 100, 2) whose stored frame is still a placeholder.
  PointWorkBuffer buffer;
  // The first four points are the frame and the fifth is the insert point. With all of them equal
  // the frame has no size, and the update has to derive it from the registered 10 by 5 block.
  for (int i = 0; i < 4; ++i) buffer[i] = P(100, 100, 2);
  buffer[4] = P(100, 100, 2);
  ASSERT_EQ(d.doc.AddEntity(kEntSymbol, buffer.data(), 5, "extents-box.hvd", 0), 1);
  const std::int32_t insert = d.doc.GetEntityCount() - 1;
  const std::array<double, 6> before = KeptExtents(d.doc, d.view());

  d.doc.UpdateSymbolExtents(insert);
  PointRecord lo, hi;
  ASSERT_EQ(d.doc.GetEntityExtents(insert, lo, hi), 1);
  // The block spans (0, 0) to (10, 5), so placed at (100, 100, 2) it reaches (110, 105), with z
  // staying at 2.
  EXPECT_NEAR(lo.x, 100, 1e-9);
  EXPECT_NEAR(lo.y, 100, 1e-9);
  EXPECT_NEAR(hi.x, 110, 1e-9);
  EXPECT_NEAR(hi.y, 105, 1e-9);
  EXPECT_NEAR(hi.z, 2, 1e-9);
  PointRecord frame[4];
  d.doc.GetPoints(frame, 4, d.doc.GetEntityFirstPoint(insert));
  EXPECT_NEAR(frame[1].x, 110, 1e-9) << "the x neighbour of the frame's origin corner";
  EXPECT_NEAR(frame[2].y, 105, 1e-9) << "the y neighbour";
  PointRecord insertPoint;
  d.doc.GetEntityPoint(insert, 4, insertPoint);
  EXPECT_EQ(insertPoint.x, 100) << "the insert point stays";
  // The views' kept extents take the new frame.
  const std::array<double, 6> after = KeptExtents(d.doc, d.view());
  EXPECT_EQ(after, WalkedExtents(d.doc, d.view()));
  EXPECT_NE(after, before);
}

// No block is registered under this name, so there is no size to derive and the stored points must
// come through unchanged.
TEST(SymbolExtentsUpdate, AnUncachedSymbolKeepsItsPoints) {
  ExtentsDrawing d;
  PointWorkBuffer buffer;
  for (int i = 0; i < 5; ++i) buffer[i] = P(7, 8, 9);
  ASSERT_EQ(d.doc.AddEntity(kEntSymbol, buffer.data(), 5, "extents-missing.hvd", 0), 1);
  const std::int32_t insert = d.doc.GetEntityCount() - 1;
  // Seven points are compared although five were passed in, so the two records behind them must
  // stay as they are too.
  std::vector<PointRecord> before(7), after(7);
  d.doc.GetPoints(before.data(), 7, d.doc.GetEntityFirstPoint(insert));
  d.doc.UpdateSymbolExtents(insert);
  d.doc.GetPoints(after.data(), 7, d.doc.GetEntityFirstPoint(insert));
  for (std::size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(before[i].x, after[i].x) << i;
    EXPECT_EQ(before[i].y, after[i].y) << i;
  }
}

}  // namespace
