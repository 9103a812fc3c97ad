// The Auto Trace Bitmap dialog on a drawing: it opens on the first bitmap
// entity, its sliders and switches edit the drawing's trace settings within
// their ranges, a click in its preview picks the region's colour, Trace
// traces it; and the pick commands of the colour and of the bitmap in the
// drawing.

#include "ui/dialogs/tools/autotracedialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "platform/dialogs/dialoginput.h"
#include "platform/image/dib.h"
#include "platform/window/viewwidget.h"
#include "support/activedrawing.h"
#include "support/appfixture.h"
#include "support/recordingmessagebox.h"
#include "support/widgetapp.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdAutoTrace = 10651;
constexpr std::uint16_t kCmdPickColour = 10707;
constexpr std::uint16_t kCmdPickBitmap = 10708;
constexpr const char* kGone = "/nonexistent/folder/shapes.bmp";
constexpr char kNothingToTrace[] = "Nothing to Trace. Change the Color and/or Tolerance Values and try again.";
constexpr char kSelectABitmap[] =
    "A bitmap must be selected for Auto Trace.\nPlease press <Select Bitmap> button and select a bitmap.";
// The picture's block, as fractions of the picture (its middle).
constexpr double kBlockX = 0.5, kBlockY = 0.4;

class AutoTraceDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HALV_REQUIRE_WIDGETS();
    drawing.doc.m_n2DDrawing = 1;
    drawing.view.SetClientSize(400, 300);
    drawing.view.InitialiseViewParameters();
  }

  PointRecord WorldAtView(double x, double y) const {
    const double v[3] = {x, y, 0.0};
    double w[3];
    drawing.view.ViewToWorld(v, w);
    PointRecord p{};
    p.x = w[0], p.y = w[1], p.z = w[2];
    return p;
  }

  // A 40 x 30 white picture with a black block from (10, 5) to (29, 19),
  // cached as data, on a bitmap entity at twice its size from view (100, 50).
  std::int32_t AddPicture() {
    platform::Image image(40, 30, 0xFFFFFFFFu);
    for (int x = 10; x <= 29; ++x)
      for (int y = 5; y <= 19; ++y) image.SetPixel(x, y, 0xFF000000u);
    const std::vector<std::uint8_t> bmp = platform::EncodeBmpFile(image, 24, {});
    EXPECT_TRUE(drawing.doc.Pictures().AddFromData(bmp.data(), bmp.size(), kGone));
    const double xs[4] = {100, 180, 180, 100}, ys[4] = {50, 50, 110, 110};
    std::vector<PointRecord> corners(5000);
    for (int i = 0; i < 4; ++i) corners[static_cast<std::size_t>(i)] = WorldAtView(xs[i], ys[i]);
    const std::int32_t before = drawing.doc.GetEntityCount();
    EXPECT_EQ(drawing.doc.AddEntity(kEntBitmap, corners.data(), 4, kGone, 1), 1);
    FinishDrawingStep(drawing.doc, before, true);
    return before;
  }

  void AddLine() {
    std::vector<PointRecord> pts(5000);
    pts[0] = WorldAtView(10, 10);
    pts[1] = WorldAtView(60, 20);
    drawing.doc.AddEntity(kEntVector, pts.data(), 2, {}, 1);
  }

  CAutoTraceDialog* Open() {
    EXPECT_EQ(drawing.doc.DispatchCommand(kCmdAutoTrace, 0), 1);
    return ShownAutoTraceDialog();
  }

  // Runs a pick command with one entered point.
  int Pick(std::uint16_t id, PointRecord at) {
    EXPECT_EQ(drawing.doc.PushCommandEntry(id, 0), 1);
    EXPECT_EQ(drawing.doc.AddCommandPoint(at), 1);
    return drawing.doc.DispatchCommand(id, 0);
  }

  void Scroll(CAutoTraceDialog& dialog, int id, int code) {
    dialog.WindowProc(platform::kWmHScroll, static_cast<platform::WParam>(code), id);
  }

  testsupport::ScopedApp app;
  testsupport::ActiveDrawingScope drawing{app.frame};
  testsupport::RecordingMessageBox boxes;
};

TEST_F(AutoTraceDialogTest, ItOpensOnTheFirstBitmapAndKeepsTheSettingsInRange) {
  AddLine();
  const std::int32_t bitmap = AddPicture();
  AddPicture();
  CAutoTraceDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(drawing.doc.m_trace.source, bitmap);
  // A second Auto Trace while it is shown traces (here nothing is
  // selected: no source) and makes no second dialog.
  drawing.doc.DispatchCommand(kCmdAutoTrace, 0);
  EXPECT_EQ(ShownAutoTraceDialog(), dialog);
  EXPECT_EQ(dialog->GetScrollPos(CAutoTraceDialog::kLineTolerance), 2);
  // The colour tolerance stops at 1, the others at 0 and all at 5.
  struct Case {
    int id, code, want;
    int CHALVDoc::TraceSettings::*field;
  };
  const Case cases[] = {
      {CAutoTraceDialog::kColourTolerance, platform::kSbLeftEnd, 1, &CHALVDoc::TraceSettings::colourSampleSize},
      {CAutoTraceDialog::kColourTolerance, platform::kSbLineUp, 1, &CHALVDoc::TraceSettings::colourSampleSize},
      {CAutoTraceDialog::kCurveTolerance, platform::kSbLeftEnd, 0, &CHALVDoc::TraceSettings::curveTolerance},
      {CAutoTraceDialog::kLineTolerance, platform::kSbRightEnd, 5, &CHALVDoc::TraceSettings::lineTolerance},
      {CAutoTraceDialog::kLineTolerance, platform::kSbLineDown, 5, &CHALVDoc::TraceSettings::lineTolerance},
      {CAutoTraceDialog::kLineTolerance, platform::kSbLineUp, 4, &CHALVDoc::TraceSettings::lineTolerance},
  };
  for (const Case& c : cases) {
    Scroll(*dialog, c.id, c.code);
    EXPECT_EQ(drawing.doc.m_trace.*c.field, c.want) << c.id << " " << c.code;
    EXPECT_EQ(dialog->GetScrollPos(c.id), c.want);
  }
  // Curve detection off greys its slider; closing hides the dialog.
  ASSERT_TRUE(platform::ClickDlgItem(*dialog, CAutoTraceDialog::kDetectCurves));
  EXPECT_FALSE(drawing.doc.m_trace.detectCurves);
  EXPECT_FALSE(dialog->IsDlgItemEnabled(CAutoTraceDialog::kCurveTolerance));
  EXPECT_TRUE(dialog->IsDlgItemEnabled(CAutoTraceDialog::kLineTolerance));
  ASSERT_TRUE(dialog->ClickButton(platform::kIdOkButton));
  EXPECT_EQ(ShownAutoTraceDialog(), nullptr);
}

TEST_F(AutoTraceDialogTest, AColourPickedInThePreviewIsTracedOnTrace) {
  const std::int32_t bitmap = AddPicture();
  CAutoTraceDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(drawing.doc.m_trace.source, bitmap);
  // A click while not picking does nothing.
  const platform::Rect place = dialog->PicturePlace();
  ASSERT_GT(place.Width(), 0);
  const int x = place.left + static_cast<int>(kBlockX * place.Width());
  const int y = place.top + static_cast<int>(kBlockY * place.Height());
  platform::MouseAtDialogPoint(*dialog, platform::kWmLButtonDown, x, y);
  EXPECT_TRUE(drawing.doc.m_traceColours.entries.empty());
  // The swatch starts the colour pick (twice: still one pick).
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(dialog->ClickButton(CAutoTraceDialog::kSwatch));
  EXPECT_TRUE(dialog->m_bPicking);
  EXPECT_EQ(app.app.m_wDialogPickCommand, kCmdPickColour);
  platform::MouseAtDialogPoint(*dialog, platform::kWmLButtonDown, x, y);
  EXPECT_FALSE(dialog->m_bPicking);
  EXPECT_EQ(drawing.doc.m_traceColours.entries, std::vector<core::TraceColour>{0u});
  EXPECT_EQ(dialog->m_crPicked & 0xFFFFFFu, 0u);
  EXPECT_NEAR(dialog->m_fPickX, kBlockX, 0.02);
  EXPECT_NEAR(dialog->m_fPickY, kBlockY, 0.02);
  const std::int32_t before = drawing.doc.GetEntityCount();
  ASSERT_TRUE(dialog->ClickButton(CAutoTraceDialog::kTrace));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_GT(drawing.doc.GetEntityCount(), before);
  EXPECT_EQ(app.app.m_wDialogPickCommand, 0);
  EXPECT_TRUE(dialog->IsDlgItemEnabled(CAutoTraceDialog::kTrace));
}

TEST_F(AutoTraceDialogTest, TraceWithoutABitmapSaysThereIsNothingToTrace) {
  AddLine();
  CAutoTraceDialog* dialog = Open();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(drawing.doc.m_trace.source, -1);
  const std::int32_t before = drawing.doc.GetEntityCount();
  ASSERT_TRUE(dialog->ClickButton(CAutoTraceDialog::kTrace));
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, kNothingToTrace);
  EXPECT_EQ(drawing.doc.GetEntityCount(), before);
}

TEST_F(AutoTraceDialogTest, ThePicksInTheDrawingChooseTheBitmapAndTheColour) {
  AddLine();
  // No bitmap under the point, none in the drawing: the user is told.
  EXPECT_EQ(Pick(kCmdPickBitmap, WorldAtView(250, 250)), 1);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, kSelectABitmap);
  const std::int32_t bitmap = AddPicture();
  app.app.m_wDialogPickCommand = kCmdPickBitmap;
  EXPECT_EQ(Pick(kCmdPickBitmap, WorldAtView(140, 80)), 1);
  EXPECT_EQ(drawing.doc.m_trace.source, bitmap);
  EXPECT_EQ(app.app.m_wDialogPickCommand, 0);
  // The colour at the block's middle, as fractions from the top-left.
  EXPECT_EQ(Pick(kCmdPickColour, WorldAtView(100 + 80 * kBlockX, 50 + 60 * kBlockY)), 1);
  EXPECT_EQ(drawing.doc.m_traceColours.entries, std::vector<core::TraceColour>{0u});
  // Near the bottom edge: white (y runs down the picture).
  EXPECT_EQ(Pick(kCmdPickColour, WorldAtView(140, 108)), 1);
  EXPECT_EQ(drawing.doc.m_traceColours.entries, std::vector<core::TraceColour>{0xFFFFFFu});
  EXPECT_EQ(boxes.boxes.size(), 1u);
}

}  // namespace
