// Progressive chains, pullouts, balloons and text blocks on the screen: a
// drawing with one of each as their commands create them, compared pixel for
// pixel with its stored image; their previews (and the drag of a chain's
// point) drawn twice with the inverting pen leave no trace; a created chain
// draws what exploding it adds; its extents hold its text and a click on
// the text picks it.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored image from this build
// instead of comparing (then look at it before keeping it).
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "dimtext/dimexpand.h"
#include "dimtext/dimexplode.h"
#include "dimtext/dimmove.h"
#include "dimtext/hvdim.h"
#include "dimtext/hvtext.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/pick/pickindex.h"
#include "view/preview/dimpreviews.h"
#include "view/preview/previews.h"

namespace {

// Builds dimension and text entities through the creating classes, then looks at them in three
// ways: as pixels in an image, as recorded drawing calls, and through extents and picking. The
// fixture fixes the sizes, font, colours and client size that the results depend on. Point buffers
// are made larger than the number of points in them, and the count is passed separately. A
// creation therefore always takes the count before the buffer grows.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr double kTextSize = 8.0;
constexpr std::uint16_t kCmdTextBlock = 10539;
constexpr double kAperture = 20.0;

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

class DimChainsOnScreenTest : public ::testing::Test {
 protected:
  // The settings follow ResetDocument so that they hold whatever the reset puts there. The shared
  // entity draw state is reset as well, since it lives outside the fixture and could carry over
  // from an earlier test.
  void SetUp() override {
    CHALVApp& a = app.app;
    a.m_crPaperColor = 0x02FFFFFF;
    a.m_dimStyle.m_dDimTextSize = kTextSize;
    a.m_dDefTextSize = kTextSize;
    a.m_defaultFont.faceName = "Arial";
    a.m_staged.currentText = "Note 1";
    a.SetTextContent("First line\r\nSecond line");
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
    doc.m_bFillText = true;
    *GetEntityDrawState() = EntityDrawState{};
    view.SetClientSize(kWidth, kHeight);
    // Follows the client size, in the same order as for the second view of the explode test, whose
    // pixel coordinates must agree with this view's.
    view.InitialiseViewParameters();
    app.frame.SetActiveChildView(&view);
  }
  // The application is declared before the view and so outlives it; without this the frame would
  // keep a pointer to a destroyed view.
  void TearDown() override { app.frame.SetActiveChildView(nullptr); }

  // A chain as its command creates it; the entities added.
  int CreateChain(std::uint16_t command, std::uint8_t type, std::vector<PointRecord> entered) {
    // Stands in for a command started by the user, and is cleared again once the chain is made.
    doc.m_wRunningCommand = command;
    EntityRecord header{};
    header.color = 0x02000000;
    header.lineScale = 1.0f;
    header.entityType = type;
    header.layer = 1;
    CHVDim dim(&doc, &view, std::string(), &header);
    const std::int32_t before = doc.GetEntityCount();
    int count = static_cast<int>(entered.size());
    // The count was taken before this, so the 12 added records are spare room behind the entered
    // points and are not taken for points.
    entered.resize(entered.size() + 12);
    if (command == kCmdDimProgressive) dim.CreateProgressive(nullptr, entered.data(), count);
    else dim.CreateRadiusProgressive(nullptr, entered.data(), count);
    doc.m_wRunningCommand = 0;
    // In these tests n entered points give n - 2 entities, one per measured segment: four points
    // give 2 and three give 1.
    return doc.GetEntityCount() - before;
  }

  // Draws `draw` twice into an image with the inverting pen: the first
  // drawing shows, the second leaves the image as it was.
  template <typename Draw>
  void ExpectTwiceLeavesNoTrace(Draw draw) {
    platform::ImageDC image(kWidth, kHeight, 0xFFFFFF);
    view.OnPrepareDC(&image);
    // The result is NOT (pen XOR pixel). Red on white gives red, and red on that red gives white
    // again, so a second identical drawing erases the first.
    image.SetROP2(platform::kR2NotXorPen);
    image.SelectPen(platform::SolidPen(platform::Rgb(255, 0, 0)));
    const platform::Image before = image.Image();
    draw(image);
    EXPECT_FALSE(image.Image() == before) << "the preview shows";
    // Works only if both calls touch the same pixels equally often, so the callable must start
    // from the same points each time.
    draw(image);
    EXPECT_TRUE(image.Image() == before);
  }

  // The order of the members matters: the view is built on the document, and the application has
  // to be there before both and go after them.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
};

TEST_F(DimChainsOnScreenTest, EveryKindAsCreatedInPlanView) {
  ASSERT_EQ(CreateChain(kCmdDimProgressive, 79, {P(-290, 180), P(-230, 180), P(-150, 200), P(-260, 220)}), 2);
  // Set after the first chain, so that the image holds one chain of the type set before and one of
  // this type.
  app.app.m_dimStyle.m_wDimProgressType = 10448;
  ASSERT_EQ(CreateChain(kCmdDimProgressive, 79, {P(-100, 100), P(-80, 150), P(-120, 210), P(-40, 120)}), 2);
  ASSERT_EQ(CreateChain(kCmdDimRadiusProgressive, 78, {P(40, 120), P(70, 160), P(100, 60), P(200, 120)}), 2);
  // Like CreateChain, but for pullouts and balloons: the header is given no entity type, and a
  // command other than the pullout makes a balloon.
  const auto create = [&](std::uint16_t command, std::vector<PointRecord> entered) {
    doc.m_wRunningCommand = command;
    EntityRecord header{};
    header.color = 0x02000000;
    header.lineScale = 1.0f;
    header.layer = 1;
    CHVDim dim(&doc, &view, std::string(), &header);
    int count = static_cast<int>(entered.size());
    entered.resize(entered.size() + 12);
    if (command == kCmdDimPullout) dim.CreatePullout(nullptr, entered.data(), count);
    else dim.CreateBalloon(nullptr, entered.data(), count);
    doc.m_wRunningCommand = 0;
  };
  create(kCmdDimPullout, {P(-280, -40), P(-220, 20), P(-150, 30)});
  // A pullout of two points beside the one of three above, as both forms must be drawn.
  create(kCmdDimPullout, {P(-120, -40), P(-200, -100)});
  app.app.m_cmdOptions.balloonSize = 3.0;
  create(kCmdDimBalloon, {P(20, -60), P(90, -20)});
  EntityRecord header{};
  header.entityType = kEntText3D;
  header.color = 0x02000000;
  header.firstPoint = -1;
  CHVText block(&doc, &view, std::string(), &header);
  std::vector<PointRecord> corner = {P(120, -80)};
  // Eight records of room, of which one is entered; the count passed is 1.
  corner.resize(8);
  int count = 1;
  block.CreateVectorText(nullptr, corner.data(), count);
  // Made after the creations, which got no device context, so the picture shows the stored
  // entities and not what creating them might draw.
  platform::ImageDC dc(kWidth, kHeight, 0xFFFFFF);
  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  testsupport::CompareWithGolden(dc.Image(), "dimchains_plan.png");
}

TEST_F(DimChainsOnScreenTest, PreviewsDrawnTwiceWithTheInvertingPenLeaveNoTrace) {
  struct Case {
    const char* what;
    std::uint16_t command;
    std::vector<PointRecord> points;
  };
  const Case cases[] = {
      {"progressive", kCmdDimProgressive, {P(-200, 0), P(-100, 10), P(50, -20), P(-150, 80)}},
      {"radius progressive", kCmdDimRadiusProgressive, {P(0, 0), P(30, 40), P(60, -80), P(150, 0)}},
      {"pullout", kCmdDimPullout, {P(-100, -100), P(-20, -40), P(40, -30)}},
      {"pullout, two points", kCmdDimPullout, {P(-100, -100), P(-20, -40)}},
      {"balloon", kCmdDimBalloon, {P(100, -100), P(160, -60)}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.m_wRunningCommand = c.command;
    ExpectTwiceLeavesNoTrace([&](platform::ImageDC& image) {
      // Copied afresh for each drawing, so that whatever the first one does to the buffer cannot
      // shift the second.
      std::vector<PointRecord> buffer = c.points;
      buffer.resize(PointWorkBuffer::kCapacity);
      // The count comes from the case's points, not from the buffer, which has been widened to its
      // full capacity.
      DrawDimensionPreview(&image, &view, c.command, buffer.data(), static_cast<int>(c.points.size()));
    });
  }
  SCOPED_TRACE("text block");
  doc.m_wRunningCommand = kCmdTextBlock;
  ExpectTwiceLeavesNoTrace([&](platform::ImageDC& image) {
    std::vector<PointRecord> buffer = {P(-150, 150), P(0, 180)};
    buffer.resize(8);
    DrawTextCommandPreview(&image, &view, kCmdTextBlock, buffer.data(), 2);
  });
}

TEST_F(DimChainsOnScreenTest, ChainDragsDrawnTwiceLeaveNoTraceAndStoreNothing) {
  ASSERT_EQ(CreateChain(kCmdDimProgressive, 79, {P(-200, 0), P(-100, 0), P(50, 0), P(-150, 80)}), 2);
  // Three points make a single segment, so the linear chain is entities 0 and 1 and the radius
  // chain is entity 2.
  ASSERT_EQ(CreateChain(kCmdDimRadiusProgressive, 78, {P(0, -150), P(30, -110), P(150, -150)}), 1);
  std::vector<PointRecord> before(9);
  std::int32_t n = 0;
  // Entity 0 is watched because it shares its chain with the dragged entity 1; a drag that stored
  // a change to the whole chain would show here.
  doc.GetEntityPoints(0, before.data(), n, 9);
  for (std::int32_t e : {1, 2}) {
    SCOPED_TRACE(e);
    std::vector<PointRecord> pts(9);
    doc.GetEntityPoints(e, pts.data(), n, 9);
    ExpectTwiceLeavesNoTrace([&](platform::ImageDC& image) {
      // Runs twice with the same start point. If the first call stored the moved point, the second
      // would work on another chain and leave a trace. The target is 20 to the right and 30 up.
      EXPECT_EQ(MoveDimensionPoint(doc, &view, e, pts[0], P(pts[0].x + 20, pts[0].y + 30), &image, 1), 1);
    });
  }
  std::vector<PointRecord> after(9);
  doc.GetEntityPoints(0, after.data(), n, 9);
  // The y values are compared because the drag moves the point by 30 in y.
  for (std::size_t i = 0; i < after.size(); ++i) EXPECT_EQ(after[i].y, before[i].y) << "a drag stores nothing";
}

TEST_F(DimChainsOnScreenTest, ACreatedChainDrawsWhatExplodingItAdds) {
  ASSERT_EQ(CreateChain(kCmdDimProgressive, 79, {P(-200, 0), P(-100, 0), P(50, 0), P(-150, 80)}), 2);
  ASSERT_EQ(CreateChain(kCmdDimRadiusProgressive, 78, {P(0, -150), P(30, -110), P(150, -150)}), 1);
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    SCOPED_TRACE(e);
    platform::RecordingDC drawn(kWidth, kHeight);
    view.OnPrepareDC(&drawn);
    DrawEntity(&drawn, &view, e, 0, 0, nullptr);
    EntityRecord r{};
    std::vector<PointRecord> pts(64);
    doc.GetEntity(e, r, pts.data(), nullptr, nullptr);
    std::string settings;
    doc.GetEntityTextCString(e, settings);
    // A new document for each entity, so that it holds the pieces of that entity alone. Unit, 2-D
    // flag and client size repeat the fixture's, since the comparison is in pixels.
    CHALVDoc exploded;
    exploded.ResetDocument();
    exploded.m_dDrawingUnit = 1.0;
    exploded.m_n2DDrawing = 1;
    CHALVView explodedView{&exploded};
    explodedView.SetClientSize(kWidth, kHeight);
    explodedView.InitialiseViewParameters();
    RenderDimensionForExplode(exploded, explodedView, r, pts.data(), r.pointCount, settings);
    // An explosion that added nothing would leave the piece by piece drawing below with nothing to
    // draw.
    ASSERT_GT(exploded.GetEntityCount(), 0);
    platform::RecordingDC pieces(kWidth, kHeight);
    explodedView.OnPrepareDC(&pieces);
    // The pieces all go into one recording, to be set against the single DrawEntity call of the
    // whole dimension.
    for (std::int32_t p = 0; p < exploded.GetEntityCount(); ++p) DrawEntity(&pieces, &explodedView, p, 0, 0, nullptr);
    // Straight pieces are compared point by point (arcs are flattened in
    // steps of their own).
    auto lines = [](const platform::RecordingDC& dc) {
      std::vector<std::vector<platform::IntPoint>> out;
      for (const platform::DcCall& c : dc.CallsNamed("Polyline"))
        if (c.points.size() <= 8) out.push_back(c.points);
      // Sorted by the points, x before y, because the pieces need not be drawn in the order in
      // which the dimension draws its parts.
      std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](auto p, auto q) {
          return p.x != q.x ? p.x < q.x : p.y < q.y;
        });
      });
      return out;
    };
    const auto a = lines(drawn);
    const auto b = lines(pieces);
    // Stops here on a difference, as the loops below index both lists by the size of the first.
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
      ASSERT_EQ(a[i].size(), b[i].size());
      for (std::size_t k = 0; k < a[i].size(); ++k) {
        EXPECT_EQ(a[i][k].x, b[i][k].x);
        EXPECT_EQ(a[i][k].y, b[i][k].y);
      }
    }
    // Filled shapes are left out of the line comparison, so this makes sure that the whole
    // dimension draws at least one.
    EXPECT_GT(drawn.CountOf("Polygon") + drawn.CountOf("PolyPolygon"), 0) << "the value is drawn";
  }
}

TEST_F(DimChainsOnScreenTest, ExtentsHoldTheTextAndAClickOnItPicksTheSegment) {
  app.app.m_n2DSelect = 1;
  ASSERT_EQ(CreateChain(kCmdDimProgressive, 79, {P(-200, 0), P(-100, 0), P(50, 0), P(-150, 80)}), 2);
  // Becomes entity 2, away from the chain, so the pick has something else in the drawing that it
  // must not return.
  std::vector<PointRecord> line = {P(250, 200), P(260, 200)};
  line.resize(PointWorkBuffer::kCapacity);
  ASSERT_EQ(doc.AddEntity(kEntVector, line.data(), 2, {}, 0), 1);
  for (std::int32_t e = 0; e < 2; ++e) {
    SCOPED_TRACE(e);
    std::vector<PointRecord> pts(PointWorkBuffer::kCapacity);
    std::int32_t n = 0;
    doc.GetEntityPoints(e, pts.data(), n, 9);
    std::string text;
    doc.GetEntityTextCString(e, text);
    // Expands in place: the buffer receives the additional points and n becomes the new count,
    // which is why the buffer has the full work capacity.
    n = ExpandDimensionEntity(&doc, doc.GetEntityType(e), text, pts.data(), n);
    // Guards the next line, which steps back four records from the end.
    ASSERT_GE(n, 4);
    // The last four expanded points are the corners of the text's frame.
    const std::vector<PointRecord> frame(pts.begin() + n - 4, pts.begin() + n);
    PointRecord lo{}, hi{};
    ASSERT_TRUE(doc.GetEntityExtents(e, lo, hi));
    for (const PointRecord& c : frame) {
      // The margin of 1e-9 allows for rounding when a corner lies exactly on the extents.
      EXPECT_GE(c.x, lo.x - 1e-9);
      EXPECT_LE(c.x, hi.x + 1e-9);
      EXPECT_GE(c.y, lo.y - 1e-9);
      EXPECT_LE(c.y, hi.y + 1e-9);
    }
    // The right-aligned text ends before the measured point's line.
    const PointRecord onText = P((frame[0].x + frame[1].x) / 2.0, (frame[0].y + frame[2].y) / 2.0);
    // The probe point is the middle of the frame: the x of corners 0 and 1 and the y of corners 0
    // and 2 are averaged, so a frame from (0, 0) to (10, 4) would give (5, 2).
    PointRecord probe[3] = {onText, onText, onText};
    // Starts at -1, which is no entity of the loop, so a pick that finds nothing fails the check.
    std::int32_t entity = -1, index = 0, part = 0;
    PickEntityBy({view, probe, &entity, &index, &part, 0, kAperture, nullptr, -1}, PickWalk::kEveryEntity);
    EXPECT_EQ(entity, e);
  }
}

}  // namespace
