// DXF exchange on the built program under a real X server: File > Import...
// with a typed ".dxf" name adds the file's entities selected and fits the
// view (the screen against the same import rendered without windows);
// Export with "&Save Selected Entities Only" writes only the selection;
// Escape while a large import runs leaves the drawing as it was.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "core/records.h"
#include "document/compounddoc.h"
#include "document/docfixture.h"
#include "document/halvdoc.h"
#include "exchange/exchangecases.h"
#include "exchange/import.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/image.h"
#include "support/golden.h"
#include "view/viewcmd_fixture.h"
#include "xvfbdriven.h"

namespace {

namespace fs = std::filesystem;

using xvfbtest::DrivenRun;
using xvfbtest::kFileMenu;
using xvfbtest::SavedEntity;

const fs::path kResources = fs::path(HALV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "resources" / "files";
constexpr std::uint8_t kTypeVector = 1;
// The longest run of paper a row of the drawing view has at least.
constexpr int kViewRun = 200;
// Screens of a real window system may shift a few pixels.
constexpr double kPictureTolerance = 0.003;

// "I&mportuj..." and "Eksp&ortuj..." (the second item of its letter).
std::vector<std::string> ImportSteps(const std::string& path) {
  return {kFileMenu, "key:m", "wait:1", "type:" + path, "key:Return"};
}
// The export dialog opens with a name of its own: it is replaced by the
// typed one; Alt+S is the box's key.
std::vector<std::string> ExportSelectionSteps(const std::string& path) {
  return {kFileMenu, "key:o o Return", "wait:1", "key:ctrl+a", "type:" + path, "key:alt+s space",
          "key:Return", "wait:2"};
}

void Append(std::vector<std::string>& steps, const std::vector<std::string>& more) {
  steps.insert(steps.end(), more.begin(), more.end());
}

// One DXF group: its code and value lines.
void Group(std::string& out, int code, const std::string& value) {
  out += std::to_string(code) + "\n" + value + "\n";
}
void Group(std::string& out, int code, double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", value);
  Group(out, code, std::string(text));
}
void Line(std::string& out, double x1, double y1, double x2, double y2) {
  Group(out, 0, "LINE");
  Group(out, 8, "0");
  Group(out, 10, x1);
  Group(out, 20, y1);
  Group(out, 30, 0.0);
  Group(out, 11, x2);
  Group(out, 21, y2);
  Group(out, 31, 0.0);
}

// A small drawing beside the square of the base drawing: a triangle of
// lines and a circle.
std::string SmallDxf() {
  std::string out;
  Group(out, 0, "SECTION");
  Group(out, 2, "ENTITIES");
  Line(out, 200, 0, 300, 0);
  Line(out, 300, 0, 250, 80);
  Line(out, 250, 80, 200, 0);
  Group(out, 0, "CIRCLE");
  Group(out, 8, "0");
  Group(out, 10, 250.0);
  Group(out, 20, 30.0);
  Group(out, 30, 0.0);
  Group(out, 40, 20.0);
  Group(out, 0, "ENDSEC");
  Group(out, 0, "EOF");
  return out;
}
constexpr int kSmallDxfEntities = 4;
constexpr char kProgressCaption[] = "Halvorine DXF Import";

// A file whose import runs for a while: many texts (each one is measured),
// fewer than the drawing's entity table holds, so that only a cancel stops
// the import.
std::string LargeDxf(int texts) {
  std::string out;
  Group(out, 0, "SECTION");
  Group(out, 2, "ENTITIES");
  for (int i = 0; i < texts; ++i) {
    Group(out, 0, "TEXT");
    Group(out, 8, "0");
    Group(out, 10, 10.0 * (i % 1000));
    Group(out, 20, 10.0 * (i / 1000));
    Group(out, 30, 0.0);
    Group(out, 40, 2.5);
    Group(out, 1, "T" + std::to_string(i));
  }
  Group(out, 0, "ENDSEC");
  Group(out, 0, "EOF");
  return out;
}

// The square of the base drawing (a plan drawing of four lines).
constexpr double kSquare[][4] = {{0, 0, 100, 0}, {100, 0, 100, 100}, {100, 100, 0, 100}, {0, 100, 0, 0}};

// Pixels neither paper nor black ink.
int ColouredPixels(const platform::Image& image) {
  int n = 0;
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x) {
      const std::uint32_t c = image.Pixel(x, y) & 0xFFFFFFu;
      n += c != 0xFFFFFFu && c != 0u;
    }
  return n;
}
// At least this many pixels of the selected triangle and circle.
constexpr int kSelectedInk = 500;

platform::Image ViewOf(const DrivenRun& run, const std::string& shot, platform::IntRect* where = nullptr) {
  const platform::Image image = run.Shot(shot);
  if (image.IsNull()) return image;
  const platform::IntRect area = testsupport::ViewArea(image, kViewRun);
  if (where) *where = area;
  if (area.IsEmpty()) return {};
  return image.Copy(area.left, area.top, area.Width(), area.Height());
}

class XvfbExchange : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // The exchange's data files live beside the program.
    for (const char* name : {"adinit.dat", "adinit.dwg"})
      fs::copy_file(kResources / name, sandbox_.root.File(name));
    CHALVDoc drawn;
    drawn.m_n2DDrawing = 1;
    for (const auto& l : kSquare) doctest::AddLine(drawn, l[0], l[1], l[2], l[3]);
    base = sandbox_.root.File("square.hv");
    ASSERT_EQ(CompoundDocument(drawn).SaveDocument(base, ContainerSaveOptions{}), 1);
    small = WriteText("triangle.dxf", SmallDxf());
  }

  std::string WriteText(const std::string& name, const std::string& text) {
    const std::string path = sandbox_.root.File(name);
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  // The base drawing with the DXF imported as the program does it, drawn by
  // a view of the given client size without any window.
  platform::Image HeadlessImport(const std::string& dxf, int width, int height) {
    viewcmdtest::Drawing d(true, 1, width, height);
    EXPECT_EQ(CompoundDocument(d.doc).OpenDocument(base), 1);
    d.doc.m_n2DDrawing = 1;
    const std::int32_t before = d.doc.GetEntityCount();
    int result = 0;
    {
      CHVImport import(&d.doc);
      result = import.ImportDwgDxfFile(dxf, (kResources / "adinit.dat").string());
      EXPECT_EQ(result, 1) << import.LastError();
    }
    FinishImport(d.doc, before, result);
    CHALVView& view = d.view();
    view.cursorFeedback = 0;
    view.Invalidate(true);
    view.UpdateWindowNow();
    platform::Bitmap grabbed;
    if (!view.GrabClientImage(grabbed)) return {};
    return grabbed.Image();
  }

  std::string base;
  std::string small;
};

TEST_F(XvfbExchange, ImportSelectsTheNewEntitiesAndFitsTheViewAsTheHeadlessImportDraws) {
  std::vector<std::string> steps{"focus", "wait:1", "shot:before"};
  Append(steps, ImportSteps(small));
  Append(steps, {"wait:2", "move:1270,1010", "wait:1", "shot:imported"});
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, base);

  platform::IntRect area;
  const platform::Image before = ViewOf(run, "before", &area);
  ASSERT_FALSE(before.IsNull()) << "no drawing view";
  const platform::Image shot = run.Shot("imported");
  ASSERT_FALSE(shot.IsNull());
  const platform::Image imported = shot.Copy(area.left, area.top, area.Width(), area.Height());
  // The drawing's own square is black; the new entities show in the
  // selection colour.
  EXPECT_EQ(ColouredPixels(before), 0);
  EXPECT_GT(ColouredPixels(imported), kSelectedInk) << "the imported entities are not selected";
  const platform::Image headless = HeadlessImport(small, area.Width(), area.Height());
  ASSERT_FALSE(headless.IsNull());
  testsupport::CompareWithGolden(imported, "xvfb_import_dxf.png", kPictureTolerance);
  const double share = testsupport::DifferingPixelShare(imported, headless);
  if (share > kPictureTolerance) platform::ImageSavePng(headless, ::testing::TempDir() + "headless_import_dxf.png");
  EXPECT_LE(share, kPictureTolerance) << "the screen differs from the headless import (" << ::testing::TempDir()
                                      << "headless_import_dxf.png)";
}

// The drawing after an import holds its own square and the imported
// entities, these selected: the export of the selection writes them only.
TEST_F(XvfbExchange, ExportOfTheSelectionWritesOnlyTheSelectedEntities) {
  const std::string exported = sandbox_.root.File("selection.dxf");
  std::vector<std::string> steps{"focus", "wait:1"};
  Append(steps, ImportSteps(small));
  steps.push_back("wait:2");
  Append(steps, ExportSelectionSteps(exported));
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, base);
  ASSERT_TRUE(fs::exists(exported)) << "nothing was exported";

  testsupport::ScopedApp scoped;
  CHALVDoc readBack;
  readBack.m_dDrawingUnit = 1.0;
  {
    CHVImport import(&readBack);
    ASSERT_EQ(import.ImportDwgDxfFile(exported, (kResources / "adinit.dat").string()), 1) << import.LastError();
  }
  ASSERT_EQ(readBack.GetEntityCount(), kSmallDxfEntities) << "the export holds more than the selection";
  // Every entity lies beside the square, none on it.
  for (std::int32_t i = 0; i < readBack.GetEntityCount(); ++i) {
    std::vector<PointRecord> points(CHALVDoc::kCommandMaxPoints);
    std::int32_t n = 0;
    readBack.GetEntityPoints(i, points.data(), n);
    ASSERT_GT(n, 0);
    EXPECT_GE(points[0].x, 150.0) << "entity " << i << " is the square's";
  }
}

// Escape reaches the progress window while the import still runs: the
// drawing keeps its own entities only, and nothing of the import is left.
// (Without a window manager the main window is at the screen's corner, so
// screen points are main-window points.)
TEST_F(XvfbExchange, EscapeDuringALargeImportLeavesTheDrawingAsItWas) {
  constexpr int kTexts = 1000000;
  const std::string large = WriteText("large.dxf", LargeDxf(kTexts));
  const std::string saved = sandbox_.root.File("after-escape.hv");
  std::vector<std::string> steps{"focus", "wait:1"};
  Append(steps, ImportSteps(large));
  // The Return that starts the import does not wait for the program: it is
  // busy until the import ends.
  steps.back() = "press:Return";
  // As soon as the progress window shows, Escape is pressed: the window
  // took the keys when it came up, so nothing else is needed.
  Append(steps, {"waitwindow:" + std::string(kProgressCaption), "key:Escape", "wait:3", "shot:after"});
  Append(steps, xvfbtest::SaveAsSteps(saved));
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, base);
  EXPECT_EQ(run.Value(kProgressCaption), "shown") << "the import was not running when Escape came";
  EXPECT_TRUE(run.Popups("after").empty()) << "a window is still up after Escape";

  const std::vector<SavedEntity> entities = xvfbtest::ReadSavedDrawing(saved);
  ASSERT_EQ(entities.size(), std::size(kSquare));
  for (std::size_t i = 0; i < entities.size(); ++i) {
    EXPECT_EQ(entities[i].type, kTypeVector) << i;
    ASSERT_GE(entities[i].points.size(), 2u) << i;
    EXPECT_DOUBLE_EQ(entities[i].points[0].x, kSquare[i][0]) << i;
    EXPECT_DOUBLE_EQ(entities[i].points[1].y, kSquare[i][3]) << i;
  }
}

}  // namespace
