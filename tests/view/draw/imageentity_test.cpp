// Image entities: the picture stretched into the screen box of the corner
// points, the four-point form drawn upright, the visible-area and size
// rules, the back buffer, the coordinate limits, and erasing an image.

#include "view/draw/imageentity.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/draw/image.h"

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "platform/draw/rasterimage.h"
#include "platform/draw/recordingdc.h"
#include "support/appfixture.h"
#include "support/points.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/halvview.h"

namespace {

using platform::IntRect;
using testsupport::Pt;

constexpr double kPi = 3.1415926535898;

// A picture of four coloured quadrants (red, green / blue, yellow) as BMP
// file bytes.
std::vector<std::uint8_t> QuadrantBmp(int w, int h) {
  platform::Image image(w, h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Integer halves split the picture, so 8 by 6 gives columns 0 to 3 against 4 to 7 and rows 0
      // to 2 against 3 to 5. With four different colours, a flipped or mirrored picture shows up
      // as a wrong quadrant.
      const bool right = x >= w / 2, lower = y >= h / 2;
      image.SetPixel(x, y, !lower ? (right ? 0xFF00FF00u : 0xFFFF0000u) : (right ? 0xFFFFFF00u : 0xFF0000FFu));
    }
  std::vector<std::uint8_t> bytes;
  // EXPECT and not ASSERT, because a fatal gtest assertion needs a function that returns void. A
  // failed encode is reported and the bytes are returned all the same.
  EXPECT_TRUE(platform::ImageEncode(platform::RasterImage(image), platform::ImageFileFormat::kBmp, bytes));
  return bytes;
}

// Gives each test an empty document holding one 8 by 6 picture, and a 640 by 480 view on it. Most
// tests hand points and a bare record straight to the image functions; those that go through the
// per-entity drawer store an image with AddImage first.
class ImageEntityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The low three bytes are white, the colour the erase test looks for in the pixels.
    app.app.m_crPaperColor = 0x02FFFFFF;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    // The drawing code reaches this state through the same accessor, so tests steer it by writing
    // through the pointer. It is put back to defaults before use, so that no back buffer target or
    // origin is set unless the test sets it.
    state = GetEntityDrawState();
    ASSERT_NE(state, nullptr);
    *state = EntityDrawState{};
    const std::vector<std::uint8_t> bmp = QuadrantBmp(8, 6);
    // Stored in upper case, while tests ask for "Photo.bmp" and "photo.bmp" too: finding the
    // picture must not depend on case.
    ASSERT_EQ(doc.AddPictureFromData(bmp.data(), bmp.size(), "PHOTO.BMP"), 1);
  }

  int AddImage(std::vector<PointRecord> pts, const std::string& name = "photo.bmp") {
    for (std::size_t i = 0; i < pts.size(); ++i) buffer[static_cast<int>(i)] = pts[i];
    // Points go through the work buffer, and a new entity is the last one, so its index is the
    // count less one.
    EXPECT_EQ(doc.AddEntity(kEntBitmap, buffer.data(), static_cast<int>(pts.size()), name, 0), 1);
    return doc.GetEntityCount() - 1;
  }

  // Only the type and the point count are filled in, enough to call DrawImageEntity without
  // storing an entity.
  static EntityRecord Record(int count) {
    EntityRecord r{};
    r.entityType = kEntBitmap;
    r.pointCount = static_cast<std::uint16_t>(count);
    return r;
  }

  // The screen box the view gives two world points.
  IntRect ExpectedBox(const PointRecord& a, const PointRecord& b) const {
    PointRecord va{}, vb{};
    view.WorldToView(a, va);
    view.WorldToView(b, vb);
    // The corner and the size are truncated separately, and right is left plus the truncated size.
    // View x of 100.6 and 140.4 gives left 100 and width 39, so right is 139; truncating 140.4
    // itself would give 140 and fail the comparison.
    const int left = static_cast<int>(std::min(va.x, vb.x)), top = static_cast<int>(std::min(va.y, vb.y));
    return IntRect{left, top, left + static_cast<int>(std::fabs(vb.x - va.x)),
                   top + static_cast<int>(std::fabs(vb.y - va.y))};
  }

  static IntRect Painted(const platform::DcCall& call) {
    // The recorded call holds x, y, width and height in its first four arguments; they become
    // edges here so that they compare with ExpectedBox.
    const auto& a = call.args;
    return IntRect{static_cast<int>(a[0]), static_cast<int>(a[1]), static_cast<int>(a[0] + a[2]),
                   static_cast<int>(a[1] + a[3])};
  }

  // Declaration order matters: members are built from top to bottom and destroyed in reverse, so
  // the view is gone before the document it points to.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  PointWorkBuffer buffer;
  EntityDrawState* state = nullptr;
};

TEST_F(ImageEntityTest, TwoCornersStretchTheWholePictureIntoTheirBox) {
  // Corners given either way round give the same box.
  const PointRecord cases[][2] = {{Pt(-40, -30), Pt(60, 45)}, {Pt(60, 45), Pt(-40, -30)}, {Pt(-40, 45), Pt(60, -30)}};
  // The third pair names the other diagonal of the same rectangle, so the box has to come from the
  // smaller and larger coordinates and not from which point is first.
  for (const auto& c : cases) {
    platform::RecordingDC dc;
    PointRecord pts[2] = {c[0], c[1]};
    EXPECT_EQ(DrawImageEntity(&dc, &view, pts, Record(2), "Photo.bmp"), 1);
    const auto calls = dc.CallsNamed("StretchDIBits");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(Painted(calls[0]), ExpectedBox(Pt(-40, -30), Pt(60, 45)));
    // The source is the whole picture.
    EXPECT_EQ(calls[0].args[4], 0);
    EXPECT_EQ(calls[0].args[5], 0);
    EXPECT_EQ(calls[0].args[6], 8);
    EXPECT_EQ(calls[0].args[7], 6);
  }
}

TEST_F(ImageEntityTest, PixelsLandInTheirQuadrants) {
  platform::Image surface(640, 480);
  surface.Fill(0xFFFFFFFFu);
  platform::RecordingDC dc(&surface);
  PointRecord pts[2] = {Pt(-40, -30), Pt(40, 30)};
  ASSERT_EQ(DrawImageEntity(&dc, &view, pts, Record(2), "PHOTO.BMP"), 1);
  const IntRect box = ExpectedBox(pts[0], pts[1]);
  // Samples the middle of a quadrant: for a box 80 wide, fx of 1 and 3 land 20 and 60 pixels in,
  // well away from the seams where scaling could mix colours. The mask drops the alpha byte.
  auto at = [&](int fx, int fy) {
    return surface.Pixel(box.left + (box.right - box.left) * fx / 4, box.top + (box.bottom - box.top) * fy / 4) &
           0xFFFFFFu;
  };
  EXPECT_EQ(at(1, 1), 0xFF0000u);  // the picture's top left on the screen's top left
  EXPECT_EQ(at(3, 1), 0x00FF00u);
  EXPECT_EQ(at(1, 3), 0x0000FFu);
  EXPECT_EQ(at(3, 3), 0xFFFF00u);
  // Two pixels outside the corner the surface must still have its white fill.
  EXPECT_EQ(surface.Pixel(box.left - 2, box.top - 2) & 0xFFFFFFu, 0xFFFFFFu);
}

TEST_F(ImageEntityTest, FourCornersOnATurnedPlaneDrawUprightAsWideAndHighAsTheEdges) {
  // Edges of 80 and 50 units turned 30 degrees about z, then the same box
  // tilted 40 degrees out of the plan.
  const double a = 30 * kPi / 180, t = 40 * kPi / 180;
  const double ux = std::cos(a), uy = std::sin(a);
  // Both edge directions have length one and are at right angles, so the corners form a true 80 by
  // 50 rectangle in space. Seen from above, the 50 edge shrinks to 50 * cos 40, about 38.3.
  const double vx = -std::sin(a) * std::cos(t), vy = std::cos(a) * std::cos(t), vz = std::sin(t);
  const PointRecord p0 = Pt(-20, -10);
  const PointRecord p1 = Pt(p0.x + 80 * ux, p0.y + 80 * uy);
  const PointRecord p2 = Pt(p1.x + 50 * vx, p1.y + 50 * vy, 50 * vz);
  const PointRecord p3 = Pt(p0.x + 50 * vx, p0.y + 50 * vy, 50 * vz);
  view.currentView.viewZoom = 2.0;
  // The zoom is only a field; the transform has to be rebuilt before drawing and WorldToView agree
  // with it.
  view.BuildViewTransform();
  PointRecord pts[4] = {p0, p1, p2, p3};
  platform::RecordingDC dc;
  ASSERT_EQ(DrawImageEntity(&dc, &view, pts, Record(4), "PHOTO.BMP"), 1);
  const auto calls = dc.CallsNamed("StretchDIBits");
  ASSERT_EQ(calls.size(), 1u);
  const IntRect box = Painted(calls[0]);
  // Edge lengths times the zoom: 80 * 2 and 50 * 2. A height taken from the projected edge would
  // be about 77, so 100 shows that the length in space is used. One pixel of slack covers
  // truncation.
  EXPECT_NEAR(box.right - box.left, 160, 1);
  EXPECT_NEAR(box.bottom - box.top, 100, 1);
  // Placed at the first point, growing right and up on the screen.
  PointRecord first{};
  view.WorldToView(p0, first);
  EXPECT_NEAR(box.left, first.x, 1);
  EXPECT_NEAR(box.bottom, first.y, 1);
  // The caller's points are left as they were.
  EXPECT_DOUBLE_EQ(pts[1].x, p1.x);
  EXPECT_DOUBLE_EQ(pts[1].y, p1.y);
}

TEST_F(ImageEntityTest, NothingIsPaintedWithoutAPictureABoxOrAVisiblePlace) {
  struct Case {
    const char* name;
    std::vector<PointRecord> points;
    std::string file;
  };
  const std::vector<Case> cases = {
      {"picture not cached", {Pt(-40, -30), Pt(40, 30)}, "OTHER.BMP"},
      {"no width", {Pt(10, -30), Pt(10, 30)}, "PHOTO.BMP"},
      {"no height", {Pt(-40, 5), Pt(40, 5)}, "PHOTO.BMP"},
      {"right of the client area", {Pt(400, -30), Pt(480, 30)}, "PHOTO.BMP"},
      {"below the client area", {Pt(-40, -300), Pt(40, -260)}, "PHOTO.BMP"},
      {"one point only", {Pt(-40, -30)}, "PHOTO.BMP"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::RecordingDC dc;
    std::vector<PointRecord> pts = c.points;
    // Padding with zero points gives the function a full four-point array in each case, while the
    // record keeps the real count. The one-point case is thus turned down by its count.
    pts.resize(4);
    EXPECT_EQ(DrawImageEntity(&dc, &view, pts.data(), Record(static_cast<int>(c.points.size())), c.file), 0);
    EXPECT_EQ(dc.CountOf("StretchDIBits"), 0);
  }
}

TEST_F(ImageEntityTest, MetafileOutputPaintsEvenOutsideTheClientArea) {
  // The points are those of the "right of the client area" case, which returns 0; metafile output
  // alone makes the difference.
  doc.m_nMetafileOutput = 1;
  PointRecord pts[2] = {Pt(400, -30), Pt(480, 30)};
  platform::RecordingDC dc;
  EXPECT_EQ(DrawImageEntity(&dc, &view, pts, Record(2), "PHOTO.BMP"), 1);
  EXPECT_EQ(dc.CountOf("StretchDIBits"), 1);
}

TEST_F(ImageEntityTest, FillingTheBackBufferPaintsItShiftedByItsOrigin) {
  platform::RecordingDC backBuffer(1280, 960);
  doc.m_nBackBufferDrawing = 1;
  view.backBufferOn = 1;
  view.backBufferContext = &backBuffer;
  view.backBufferSize[0] = 1280;
  view.backBufferSize[1] = 960;
  // A buffer of 1280 by 960 has 320 spare columns and 240 spare rows on each side of the client
  // area. Buffer coordinates are view coordinates minus this origin, so view x 0 lands on buffer
  // column 320.
  view.backBufferOrigin = platform::IntPoint{-320, -240};
  PointRecord pts[2] = {Pt(-40, -30), Pt(40, 30)};
  platform::RecordingDC dc;
  ASSERT_EQ(DrawImageEntity(&dc, &view, pts, Record(2), "PHOTO.BMP"), 1);
  const IntRect direct = Painted(dc.CallsNamed("StretchDIBits").at(0));
  const IntRect buffered = Painted(backBuffer.CallsNamed("StretchDIBits").at(0));
  EXPECT_EQ(buffered, (IntRect{direct.left + 320, direct.top + 240, direct.right + 320, direct.bottom + 240}));

  // A printer never feeds the back buffer.
  backBuffer.Clear();
  // The back buffer settings from above are still on, so only the printing state of the DC can
  // keep the buffer empty.
  platform::RecordingDC printer;
  printer.SetPrinting(true);
  view.print.pageRect = IntRect{0, 0, 640, 480};
  EXPECT_EQ(DrawImageEntity(&printer, &view, pts, Record(2), "PHOTO.BMP"), 1);
  EXPECT_EQ(backBuffer.CountOf("StretchDIBits"), 0);
}

TEST_F(ImageEntityTest, HugeBoxesAreHeldWithinTheDeviceLimits) {
  // At this zoom the 200 unit box would be 200000 pixels wide. Position and size are limited
  // separately: left stops at minus the limit and the width at the limit, so the right edge comes
  // out at 0 and not at plus the limit.
  view.currentView.viewZoom = 1000.0;
  view.BuildViewTransform();
  PointRecord pts[2] = {Pt(-100, -100), Pt(100, 100)};
  const IntRect box = ImageDestinationRect(view, pts);
  EXPECT_EQ(box.left, -kImageCoordinateLimit);
  EXPECT_EQ(box.top, -kImageCoordinateLimit);
  EXPECT_EQ(box.right - box.left, kImageCoordinateLimit);
  EXPECT_EQ(box.bottom - box.top, kImageCoordinateLimit);
}

TEST_F(ImageEntityTest, PerEntityDrawerPaintsStoredImages) {
  // The rectangle is unturned and lies in the plan, so the four-point form must give the same box
  // as its two opposite corners.
  const int image = AddImage({Pt(-40, -30), Pt(40, -30), Pt(40, 30), Pt(-40, 30)});
  platform::RecordingDC dc;
  DrawEntity(&dc, &view, image, 0, 0, nullptr);
  ASSERT_EQ(dc.CountOf("StretchDIBits"), 1);
  EXPECT_EQ(Painted(dc.CallsNamed("StretchDIBits")[0]), ExpectedBox(Pt(-40, -30), Pt(40, 30)));
}

TEST_F(ImageEntityTest, ErasingFillsThePaperColourAndRedrawsWhatLiesUnderneath) {
  buffer[0] = Pt(-100, 0);
  buffer[1] = Pt(100, 0);
  ASSERT_EQ(doc.AddEntity(kEntVector, buffer.data(), 2, {}, 0), 1);
  // The colour keeps red in its low byte, while surface pixels keep it in bits 16 to 23, hence the
  // 0xFF0000 looked for below.
  doc.SetEntityColor(0, 0x020000FF);
  const int image = AddImage({Pt(-40, -30), Pt(40, -30), Pt(40, 30), Pt(-40, 30)});
  const int flagsBefore = doc.GetEntityFlags(image);

  platform::Image surface(640, 480);
  surface.Fill(0xFFFFFFFFu);
  platform::RecordingDC dc(&surface);
  doc.DrawAllEntities(&dc, &view, nullptr, 0, nullptr);
  const IntRect box = ExpectedBox(Pt(-40, -30), Pt(40, 30));
  // The box runs from world y -30 to 30, so its middle row is where the line at y 0 passes under
  // the picture. The search below allows a row either side for rounding.
  const int lineY = (box.top + box.bottom) / 2;
  ASSERT_NE(surface.Pixel(box.left + 3, box.top + 3) & 0xFFFFFFu, 0xFFFFFFu);  // the picture is there

  // Drops the calls of the full redraw, so the counts below belong to the erase alone.
  dc.Clear();
  EXPECT_EQ(DrawEntity(&dc, &view, image, 0, /*erase=*/1, nullptr), 1);
  const auto fills = dc.CallsNamed("FillRect");
  ASSERT_EQ(fills.size(), 1u);
  EXPECT_EQ(dc.CountOf("StretchDIBits"), 0);  // the image is not drawn again
  EXPECT_EQ(surface.Pixel(box.left + 3, box.top + 3) & 0xFFFFFFu, 0xFFFFFFu);
  // The line under the picture is back, in its own colour.
  bool lineSeen = false;
  for (int y = lineY - 1; y <= lineY + 1; ++y) lineSeen |= (surface.Pixel(box.left + 10, y) & 0xFFFFFFu) == 0xFF0000u;
  EXPECT_TRUE(lineSeen);
  EXPECT_EQ(doc.GetEntityFlags(image), flagsBefore);
}

TEST_F(ImageEntityTest, ErasingAlsoClearsTheBackBufferTarget) {
  platform::RecordingDC backBuffer(1280, 960);
  // Erasing finds its second target in the shared drawing state, whereas the back buffer drawing
  // test sets up the view's own fields.
  state->backBufferDC = &backBuffer;
  state->originX = -320;
  state->originY = -240;
  PointRecord pts[4] = {Pt(-40, -30), Pt(40, -30), Pt(40, 30), Pt(-40, 30)};
  platform::RecordingDC dc;
  // Unlike DrawImageEntity, this changes the caller's points: pts[1] goes from (40, -30) to the
  // opposite corner (40, 30). A caller that still needs the four corners must keep a copy.
  ASSERT_EQ(EraseImageEntity(ProgramDrawContext(), &dc, &view, pts, 4, -1), 1);
  const auto direct = dc.CallsNamed("FillRect");
  const auto buffered = backBuffer.CallsNamed("FillRect");
  ASSERT_EQ(direct.size(), 1u);
  ASSERT_EQ(buffered.size(), 1u);
  // The four-point form was turned into two corners in place.
  EXPECT_NEAR(pts[1].x, 40, 1e-6);
  EXPECT_NEAR(pts[1].y, 30, 1e-6);

  // Off the client area nothing is erased.
  PointRecord away[2] = {Pt(400, -30), Pt(480, 30)};
  platform::RecordingDC none;
  EXPECT_EQ(EraseImageEntity(ProgramDrawContext(), &none, &view, away, 2, -1), 0);
  EXPECT_EQ(none.CountOf("FillRect"), 0);
}

}  // namespace
