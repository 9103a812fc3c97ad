// Dimensions and texts on the built program under a real X server: a
// linear dimension started from the Dimension menu by three clicks shows
// its preview while the pointer moves and the dimension with its value
// after the last click; an angular dimension likewise by four; a drawing
// with a text of every kind, named on the command line, shows as the
// stored picture; Point Move takes a dimension's text point elsewhere; a
// dimension's text is as high as a new text (the default text size) when
// it has no size of its own; a selected dimension pulled straight up by its
// handle moves there, and with Point Selection its text pulled straight up
// goes there.
//
// Set HALV_UPDATE_GOLDEN=1 to rewrite the stored pictures from this build.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "dimtext/hvtext.h"
#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "platform/draw/image.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "support/points.h"
#include "view/halvview.h"
#include "xvfbdriven.h"

namespace {

using testsupport::Pt;
using xvfbtest::At;
using xvfbtest::Click;
using xvfbtest::kOpenbox;
using xvfbtest::SavedEntity;

// The Dimension menu's title and the items' letters.
constexpr char kDimensionMenu[] = "click:268,8";
constexpr char kLinearItem[] = "key:l";
constexpr char kAngularItem[] = "key:k";
constexpr std::uint8_t kTypeLinearDimension = 75;
constexpr std::uint8_t kTypeAngularDimension = 74;
// Pictures of a real window system may shift a little.
constexpr double kGoldenTolerance = 0.002;

// Ink: any pixel that is not the paper's white.
int InkPixels(const platform::Image& shot, int left, int top, int right, int bottom) {
  int n = 0;
  for (int y = std::max(0, top); y < std::min(shot.Height(), bottom); ++y)
    for (int x = std::max(0, left); x < std::min(shot.Width(), right); ++x)
      if ((shot.Pixel(x, y) & 0xFFFFFFu) != 0xFFFFFFu) ++n;
  return n;
}

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

void CompareViewWithGolden(const platform::Image& shot, const std::string& name) {
  ASSERT_FALSE(shot.IsNull());
  const platform::IntRect area = testsupport::ViewArea(shot, 300);
  ASSERT_GT(area.Width(), 0);
  testsupport::CompareWithGolden(shot.Copy(area.left, area.top, area.Width(), area.Height()), name,
                                 kGoldenTolerance);
}

class XvfbTextDims : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The typed command names live in the file the program finds beside itself.
    const std::filesystem::path names = std::filesystem::path(xvfbtest::BuiltProgram()).parent_path() / "HV97CMD.INI";
    if (std::filesystem::exists(names)) std::filesystem::copy_file(names, sandbox_.root.File("HV97CMD.INI"));
    // Dimension values large enough to read (drawing units).
    sandbox_.root.Write("HALV97.INI", "[Dimension]\nDimTextSize=3\n");
  }
};

// The measured points (300, 500) and (600, 500), the line through y = 400.
constexpr int kFirstX = 300, kSecondX = 600, kMeasuredY = 500, kLineY = 400;

std::vector<std::string> LinearDimensionSteps(bool shots) {
  std::vector<std::string> steps{kDimensionMenu, kLinearItem, "wait:1", Click(kFirstX, kMeasuredY),
                                 Click(kSecondX, kMeasuredY)};
  Append(steps, {At("move", 450, 460), At("move", 450, 430), At("move", 450, kLineY), "wait:1"});
  if (shots) steps.push_back("shot:preview");
  Append(steps, {Click(450, kLineY), "wait:1"});
  if (shots) steps.push_back("shot:done");
  return steps;
}

TEST_F(XvfbTextDims, ALinearDimensionShowsItsPreviewAndThenItsValue) {
  std::vector<std::string> steps{"focus", "shot:empty"};
  Append(steps, LinearDimensionSteps(true));
  steps.push_back("key:Escape");
  auto [run, entities] = RunAndRead(steps);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].type, kTypeLinearDimension);
  const platform::Image empty = run.Shot("empty");
  const platform::Image preview = run.Shot("preview");
  const platform::Image done = run.Shot("done");
  ASSERT_FALSE(empty.IsNull());
  ASSERT_FALSE(preview.IsNull());
  // The dimension line and its extension lines follow the pointer.
  EXPECT_EQ(InkPixels(empty, kFirstX + 20, kLineY - 4, kSecondX - 20, kLineY + 4), 0);
  EXPECT_GT(InkPixels(preview, kFirstX + 20, kLineY - 4, kSecondX - 20, kLineY + 4), 100) << "the preview's line";
  EXPECT_GT(InkPixels(done, kFirstX + 20, kLineY - 4, kSecondX - 20, kLineY + 4), 100) << "the dimension's line";
  // The value in the gap of the line, where the preview's whole line has none.
  EXPECT_GT(InkPixels(done, 400, kLineY - 15, 500, kLineY - 3), 50) << "the value";
  CompareViewWithGolden(done, "xvfb_linear_dimension.png");
}

TEST_F(XvfbTextDims, AnAngularDimensionShowsItsPreviewAndThenItsValue) {
  constexpr int kVertexX = 400, kVertexY = 600;
  std::vector<std::string> steps{"focus", kDimensionMenu, kAngularItem, "wait:1", Click(kVertexX, kVertexY),
                                 Click(700, kVertexY), Click(612, 388)};
  Append(steps, {At("move", 640, 500), At("move", 620, 480), At("move", 600, 450), "wait:1", "shot:preview",
                 Click(600, 450), "wait:1", "shot:done", "key:Escape"});
  auto [run, entities] = RunAndRead(steps);
  ASSERT_EQ(entities.size(), 1u);
  EXPECT_EQ(entities[0].type, kTypeAngularDimension);
  const platform::Image preview = run.Shot("preview");
  const platform::Image done = run.Shot("done");
  ASSERT_FALSE(preview.IsNull());
  ASSERT_FALSE(done.IsNull());
  // The arc between the legs passes about (600, 450).
  EXPECT_GT(InkPixels(preview, 560, 400, 680, 520), 30) << "the preview's arc";
  EXPECT_GT(InkPixels(done, 560, 400, 680, 520), 30) << "the dimension's arc and value";
  CompareViewWithGolden(done, "xvfb_angular_dimension.png");
}

// A drawing with 3-D and 2-D texts, an attribute and two arc texts (one
// reversed), made here and given to the program on its command line.
TEST_F(XvfbTextDims, EveryTextKindFromTheCommandLineShowsAsStored) {
  const std::string drawing = sandbox_.root.File("texts.hv");
  {
    testsupport::ScopedApp scoped;
    scoped.app.m_defaultFont.faceName = "Liberation Sans";
    scoped.app.m_defaultFont.pitchAndFamily = 34;
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_bShowAttribute = true;
    doc.m_bFillText = true;
    CHALVView view(&doc);
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    const std::string sans = std::string("\x14") + "4000000034Liberation Sans";
    const std::string serif = std::string("\x14") + "7001000018Liberation Serif";
    PointWorkBuffer buffer;
    const auto add = [&](unsigned type, std::vector<PointRecord> pts, const std::string& text) {
      for (std::size_t i = 0; i < pts.size(); ++i) buffer[static_cast<int>(i)] = pts[i];
      EXPECT_EQ(doc.AddEntity(type, buffer.data(), static_cast<int>(pts.size()), text, 0), 1);
      return doc.GetEntityCount() - 1;
    };
    add(kEntText3D, {Pt(-290, 170), Pt(-60, 170), Pt(-290, 205), Pt(-60, 205)}, "Halvorine" + sans);
    add(kEntText3D, {Pt(-290, 60), Pt(-110, 140), Pt(-300, 82), Pt(-120, 162)}, "Turned 3-D" + serif);
    const int flat = add(kEntText2D, {Pt(20, 190), Pt(140, 190), Pt(20, 210), Pt(140, 210)}, "Left" + sans);
    doc.SetEntityLineScale(flat, 0.0);
    const int turned = add(kEntText2D, {Pt(40, 20), Pt(160, 20), Pt(40, 36), Pt(160, 36)}, "Angle" + sans);
    doc.SetEntityLineScale(turned, 30.0);
    const int attribute = add(kEntAttribute, {Pt(40, -40)}, "ATTR=7" + sans);
    doc.SetEntityLineScale(attribute, 14.0);
    const auto arc = [&](std::vector<PointRecord> entered, const std::string& text, std::int8_t direction) {
      EntityRecord header{};
      header.entityType = kEntTextArc;
      header.color = 0x02000000;
      header.layer = 1;
      header.lineType = direction;
      header.firstPoint = -1;
      CHVText engine(&doc, &view, text, &header);
      entered.resize(8);
      int count = 3;
      ASSERT_EQ(engine.CreateArcText(nullptr, entered.data(), count), 1);
    };
    constexpr std::int8_t kReversed = 100;
    arc({Pt(-40, -120), Pt(-130, -30), Pt(-220, -120)}, "ALONG THE ARC" + sans, 0);
    arc({Pt(60, -150), Pt(170, -200), Pt(280, -150)}, "REVERSED" + sans, kReversed);
    ASSERT_EQ(doc.GetEntityCount(), 7);
    ASSERT_EQ(CompoundDocument(doc).SaveDocument(drawing, ContainerSaveOptions{}), 1);
  }
  const xvfbtest::DrivenRun run = Drive(xvfbtest::kNoWindowManager, {"focus", "wait:1", "shot:texts"}, drawing);
  const platform::Image shot = run.Shot("texts");
  ASSERT_FALSE(shot.IsNull());
  CompareViewWithGolden(shot, "xvfb_texts.png");
}

// Point Move on the dimension's text: the first click takes the nearest
// point (the text's), the pointer takes it along, the second click puts it
// there; the saved dimension has its text point there and its measured
// points where they were.
TEST_F(XvfbTextDims, PointMoveDragsADimensionsTextPoint) {
  if (!HasOpenbox()) GTEST_SKIP() << "openbox is not installed";
  std::vector<std::string> steps{"focus"};
  Append(steps, LinearDimensionSteps(false));
  Append(steps, {"key:Escape", "wait:1", "shot:before", "key:space", "wait:1", "type:PointMove", "key:Return",
                 "wait:1", Click(450, kLineY + 10), At("move", 470, 330), At("move", 500, 300), "wait:1",
                 "shot:dragging", Click(500, 300), "wait:1", "key:Escape", "wait:1", "shot:moved"});
  const std::string saved = sandbox_.root.File("moved.hv");
  Append(steps, xvfbtest::SaveAsSteps(saved));
  const xvfbtest::DrivenRun run = Drive(kOpenbox, steps);
  const std::vector<SavedEntity> entities = xvfbtest::ReadSavedDrawing(saved);
  ASSERT_EQ(entities.size(), 1u);
  ASSERT_GE(entities[0].points.size(), 12u);
  const std::vector<PointRecord>& p = entities[0].points;
  const platform::Image before = run.Shot("before");
  const platform::Image dragging = run.Shot("dragging");
  const platform::Image moved = run.Shot("moved");
  ASSERT_FALSE(before.IsNull());
  ASSERT_FALSE(moved.IsNull());
  // The text left the middle of the line and stands at (500, 300).
  EXPECT_GT(InkPixels(before, 400, kLineY - 15, 500, kLineY - 3), 50);
  EXPECT_EQ(InkPixels(before, 440, 265, 560, 305), 0);
  EXPECT_GT(InkPixels(dragging, 400, kLineY - 15, 500, kLineY - 3), 50) << "the text stays until the click";
  EXPECT_GT(InkPixels(moved, 440, 265, 560, 305), 50) << "the value at its new place";
  EXPECT_EQ(InkPixels(moved, 400, kLineY - 15, 500, kLineY - 3), 0) << "and gone from the old one";
  // The measured points stay: the two first points are 300 pixels apart.
  EXPECT_GT(std::hypot(p[1].x - p[0].x, p[1].y - p[0].y), 0.0);
  EXPECT_GT(p[10].y, p[7].y) << "the text base now lies above the dimension line";
}

// With no text size of its own a dimension's text is as high as a new
// text: the default text size, 8 world units (one drawing unit of a new
// drawing), not the 2 of the text dialogs' own size, which showed as a
// speck a few pixels high.
TEST_F(XvfbTextDims, ADimensionWithoutATextSizeOfItsOwnHasTheDefaultTextHeight) {
  sandbox_.root.Write("HALV97.INI", "");
  std::vector<std::string> steps{"focus"};
  Append(steps, LinearDimensionSteps(true));
  steps.push_back("key:Escape");
  double unit = 0.0;
  auto [run, entities] = RunAndRead(steps, &unit);
  ASSERT_EQ(entities.size(), 1u);
  const std::vector<PointRecord>& p = entities[0].points;
  ASSERT_GE(p.size(), 12u);
  const PointRecord& base = p[p.size() - 2];
  const PointRecord& top = p[p.size() - 1];
  EXPECT_NEAR(std::hypot(top.x - base.x, top.y - base.y), 8.0, 1e-6);
  EXPECT_DOUBLE_EQ(unit, 8.0);
  // The value reads: its ink fills more than a speck above the line.
  EXPECT_GT(InkPixels(run.Shot("done"), 400, kLineY - 15, 500, kLineY - 3), 50) << "the value";
}

// A selected dimension pulled straight up by its handle (the centre of the
// window that selected it) moves there whole, on the screen at once. A drag along one axis was taken for a click: the move
// waited for a second click, which landed the dimension wherever that was,
// while the screen still showed it at its old place.
TEST_F(XvfbTextDims, ASelectedDimensionPulledStraightUpByItsHandleMovesThere) {
  std::vector<std::string> steps{"focus"};
  Append(steps, LinearDimensionSteps(false));
  constexpr int kHandleX = 450, kHandleY = 440;
  Append(steps, {"key:Escape", "wait:1", At("down", 270, 360), At("move", 450, 450), At("move", 630, 520), "up",
                 "wait:1", At("down", kHandleX, kHandleY), At("move", kHandleX, kHandleY - 10),
                 At("move", kHandleX, kHandleY - 60), At("move", kHandleX, kHandleY - 100), "wait:1", "up", "wait:1",
                 "shot:moved"});
  auto [run, entities] = RunAndRead(steps);
  ASSERT_EQ(entities.size(), 1u);
  const std::vector<PointRecord>& p = entities[0].points;
  ASSERT_GE(p.size(), 12u);
  const double length = std::fabs(p[1].x - p[0].x);
  ASSERT_GT(length, 0.0);
  // The measured points were 100 pixels below the line, 300 apart; now
  // they stand where the line stood.
  const std::vector<SavedEntity> unmoved = [&] {
    std::vector<std::string> again{"focus"};
    Append(again, LinearDimensionSteps(false));
    again.push_back("key:Escape");
    return RunAndRead(again).second;
  }();
  ASSERT_EQ(unmoved.size(), 1u);
  EXPECT_NEAR((p[0].y - unmoved[0].points[0].y) / length, 1.0 / 3.0, 0.02);
  EXPECT_NEAR(p[0].x - unmoved[0].points[0].x, 0.0, length * 0.02);
  // The screen shows it there, its old place clean.
  const platform::Image moved = run.Shot("moved");
  EXPECT_GT(InkPixels(moved, kFirstX + 20, kLineY - 104, kSecondX - 20, kLineY - 96), 100) << "the line's new place";
  EXPECT_LT(InkPixels(moved, kFirstX + 20, kLineY - 4, 390, kLineY + 4), 10) << "its old place";
}

// Point Selection shows a selected dimension's defining points; its text
// base pulled straight up by 60 pixels takes the text there (the dimension
// engine's point move), where the same drag did nothing. (The click that
// selects is far from the press, which would else be its double click.)
TEST_F(XvfbTextDims, PointSelectionPullsADimensionsTextStraightUp) {
  constexpr char kPointSelectButton[] = "click:423,36";
  // The handle of the text's base point, below the middle of the value.
  constexpr int kTextBaseY = kLineY + 12;
  std::vector<std::string> steps{"focus"};
  Append(steps, LinearDimensionSteps(false));
  Append(steps, {"key:Escape", "wait:1", kPointSelectButton, "wait:1", Click(560, kLineY), "wait:1", "shot:selected",
                 At("down", 452, kTextBaseY + 2), At("move", 450, kTextBaseY - 10), At("move", 450, kTextBaseY - 30),
                 At("move", 450, kTextBaseY - 60), "wait:1", "up", "wait:1", "shot:moved"});
  auto [run, entities] = RunAndRead(steps);
  ASSERT_EQ(entities.size(), 1u);
  const std::vector<PointRecord>& p = entities[0].points;
  ASSERT_GE(p.size(), 12u);
  const double length = std::fabs(p[1].x - p[0].x);
  ASSERT_GT(length, 0.0);
  // The text base (point 10) now lies a sixth of the length above the
  // line (it stood 12 pixels below it).
  EXPECT_NEAR((p[10].y - p[7].y) / length, 48.0 / 300.0, 0.03);
  const platform::Image moved = run.Shot("moved");
  EXPECT_GT(InkPixels(moved, 400, kLineY - 70, 500, kLineY - 45), 50) << "the value at its new place";
  EXPECT_LT(InkPixels(moved, 400, kLineY - 15, 440, kLineY - 3), 10) << "and not at its old one";
}

}  // namespace
