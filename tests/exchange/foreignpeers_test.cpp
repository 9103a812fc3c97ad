// Other programs read what the exports write and agree with the imports:
// LibreCAD prints our DXF export as we draw it;
// libwmf's wmf2svg and wmf2gd read every exported metafile, wmf2gd's
// picture matches our own rendering; libwpg's wpg2raw lists our records
// and colours and wpg2svg renders them; hp2xx's DXF of each HPGL fixture,
// read by ezdxf, has the vertices our import finds. LibreOffice takes part
// where soffice is installed. A missing tool skips its test and says so.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "exchange/foreignfixtures.h"
#include "exchange/import.h"
#include "files/recognise.h"
#include "platform/draw/rasterimage.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "view/draw/entitydrawstate.h"

namespace {

// The exit status stays -1 when the pipe cannot be opened or the command is ended by a signal, so
// a test that asks for 0 fails in those cases too.
struct ToolRun {
  int status = -1;
  std::string output;  // standard output and error
};

// Hands the command to the shell through popen, so callers put single quotes round the paths they
// insert. The added redirection belongs to the last command of a chain: in "cd x && tool" it is
// the tool's error output that gets merged.
ToolRun RunCommand(const std::string& command) {
  ToolRun run;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return run;
  char buffer[4096];
  // The pipe is read to its end before pclose waits for the command; a tool that writes more than
  // the pipe holds would otherwise block and never exit.
  std::size_t n = 0;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, n);
  const int status = pclose(pipe);
  // pclose gives a wait status, not an exit code, so the code has to be unpacked. A tool the shell
  // cannot find exits with 127 here, not -1.
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// "command -v" is built into the shell and exits with 0 just when the name resolves, so the tool
// itself is not started.
bool Have(const std::string& tool) { return RunCommand("command -v " + tool).status == 0; }

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and from a helper
// function it would leave the test body running. The do-while makes it one statement, to be closed
// by a semicolon.
#define REQUIRE_TOOL(tool)                                                                  \
  do {                                                                                      \
    if (!Have(tool)) GTEST_SKIP() << tool << " is not installed (scripts/install-deps.sh)"; \
  } while (0)

// Which cells of an n x n grid over the picture's inked box hold ink.
std::vector<bool> InkGrid(const platform::Image& image, std::uint32_t paper, int n) {
  // The box starts inside out, so the first inked pixel sets all four sides. With no ink x1 stays
  // -1, which is how the empty picture is told below, and its grid has no cell set.
  int x0 = image.Width(), y0 = image.Height(), x1 = -1, y1 = -1;
  // The top byte of a pixel is masked off, so the paper has to be passed as a bare 24-bit value
  // such as 0xFFFFFF.
  const auto ink = [&](int x, int y) { return (image.Pixel(x, y) & 0xFFFFFF) != paper; };
  for (int y = 0; y < image.Height(); ++y)
    for (int x = 0; x < image.Width(); ++x)
      if (ink(x, y)) x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
  std::vector<bool> grid(static_cast<std::size_t>(n * n), false);
  if (x1 < x0) return grid;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x)
      if (ink(x, y)) {
        // The offset in the box is scaled to a column by integer division. In a box 300 pixels
        // wide with n = 12, offset 299 gives 299 * 12 / 300 = 11, the last column. A box narrower
        // than n leaves some columns empty, so the pictures compared should be well larger than
        // the grid.
        const int gx = std::min(n - 1, (x - x0) * n / std::max(1, x1 - x0 + 1));
        const int gy = std::min(n - 1, (y - y0) * n / std::max(1, y1 - y0 + 1));
        grid[static_cast<std::size_t>(gy * n + gx)] = true;
      }
  return grid;
}

class ForeignPeersTest : public ::testing::Test {
 protected:
  ForeignPeersTest() {
    // White paper, since the ink grids count each pixel that is not 0xFFFFFF as ink.
    scoped.app.m_crPaperColor = 0x02FFFFFF;
    *GetEntityDrawState() = EntityDrawState{};
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    doc.m_dDrawingUnit = 1.0;
  }
  // The colour goes to the last entity, so it must be set straight after the add. A failed ASSERT
  // here returns from this helper only; the calling test carries on.
  void AddLine(double x0, double y0, double x1, double y1, std::int32_t color) {
    PointWorkBuffer b;
    b.data()[0] = PointRecord{x0, y0, 0, 0, 0};
    b.data()[1] = PointRecord{x1, y1, 0, 0, 0};
    ASSERT_EQ(doc.AddEntity(kEntVector, b.data(), 2, std::string(), 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, color);
  }
  // A frame, a cross, a circle and a text.
  void Drawing() {
    // The frame spans 200 by 100 and holds everything else, so the inked box of any rendering is
    // the frame's. The aspect check of the metafile test relies on that.
    AddLine(0, 0, 200, 0, 0x020000FF);
    AddLine(200, 0, 200, 100, 0x020000FF);
    AddLine(200, 100, 0, 100, 0x020000FF);
    AddLine(0, 100, 0, 0, 0x020000FF);
    AddLine(20, 20, 80, 80, 0x0200A000);
    AddLine(20, 80, 80, 20, 0x0200A000);
    PointWorkBuffer b;
    // Centre first, then start and end. The two coincide at (180, 50), which closes the arc to a
    // full circle of radius 30.
    b.data()[0] = PointRecord{150, 50, 0, 0, 0};
    b.data()[1] = PointRecord{180, 50, 0, 0, 0};
    b.data()[2] = PointRecord{180, 50, 0, 0, 0};
    b.data()[3] = PointRecord{150, 110, 0, 0, 0};
    ASSERT_EQ(doc.AddEntity(kEntCircleArc, b.data(), 4, std::string(), 0), 1);
    doc.SetEntityColor(doc.GetEntityCount() - 1, 0x02FF0000);
  }

  // Members are built in this order and destroyed in reverse, so the application exists before the
  // document and outlives it.
  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
  CHALVDoc doc;
};

TEST_F(ForeignPeersTest, LibwmfReadsTheMetafileAndDrawsWhatWeDraw) {
  REQUIRE_TOOL("wmf2svg");
  REQUIRE_TOOL("wmf2gd");
  Drawing();
  const std::string wmf = dir.File("drawing.wmf");
  CHVExport e(&doc);
  ASSERT_EQ(e.ExportWmfFile(wmf, nullptr), 1);
  const ToolRun svg = RunCommand("wmf2svg -o '" + dir.File("drawing.svg") + "' '" + wmf + "'");
  EXPECT_EQ(svg.status, 0) << svg.output;
  EXPECT_EQ(svg.output.find("ERROR"), std::string::npos) << svg.output;
  // The picture is fitted into 400 by 400 with its proportions kept, so its final size is known
  // only once it is loaded; our own rendering is then made at that size.
  const ToolRun gd = RunCommand("wmf2gd --maxwidth=400 --maxheight=400 --maxpect -o '" + dir.File("drawing.png") + "' '" +
                            wmf + "'");
  ASSERT_EQ(gd.status, 0) << gd.output;
  EXPECT_EQ(gd.output.find("ERROR"), std::string::npos) << gd.output;
  platform::RasterImage theirs;
  ASSERT_TRUE(platform::ImageLoadFile(theirs, dir.File("drawing.png")));
  const platform::Bitmap ours = RenderDrawingPicture(doc, nullptr, {theirs.Width(), theirs.Height()}, false);
  // The two pictures' ink, each over its own inked box, in a 12 x 12 grid.
  const std::vector<bool> a = InkGrid(theirs.Image(), 0xFFFFFF, 12), b = InkGrid(ours.Image(), 0xFFFFFF, 12);
  int same = 0, inked = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Cells that are blank in both pictures count as agreeing too, so two empty pictures would
    // score 144. The separate count of inked cells rules that out: the frame alone covers the 44
    // border cells.
    same += a[i] == b[i];
    inked += a[i];
  }
  EXPECT_GT(inked, 20);
  // Eight cells may differ, which leaves room for lines that fall just across a cell border when
  // the two programs round differently.
  EXPECT_GE(same, 136) << "of 144 cells";
  // libwmf shows the placeable header's box: the drawing without the margin.
  const double aspect = static_cast<double>(theirs.Width()) / theirs.Height();
  // The expected ratio is 1.9992. A picture of 400 by 200 pixels gives 2.0, and one row more gives
  // 1.990, still within the tolerance.
  EXPECT_NEAR(aspect, 10004.0 / 5004.0, 0.02);
}

TEST_F(ForeignPeersTest, LibreOfficeConvertsTheMetafile) {
  if (!Have("soffice"))
    GTEST_SKIP() << "soffice is not installed: LibreOffice (about 250 MB) is not among the project's packages";
  Drawing();
  const std::string wmf = dir.File("lo.wmf");
  CHVExport e(&doc);
  ASSERT_EQ(e.ExportWmfFile(wmf, nullptr), 1);
  // The converter writes lo.png into the current folder, hence the cd. The timeout ends a run that
  // hangs after 120 seconds, which shows as a non-zero status. The picture only has to load; its
  // content is not compared.
  const ToolRun run = RunCommand("cd '" + dir.path() + "' && timeout 120 soffice --headless --convert-to png lo.wmf");
  EXPECT_EQ(run.status, 0) << run.output;
  platform::RasterImage png;
  EXPECT_TRUE(platform::ImageLoadFile(png, dir.File("lo.png"))) << run.output;
}

TEST_F(ForeignPeersTest, LibwpgListsOurRecordsAndColours) {
  REQUIRE_TOOL("wpg2raw");
  REQUIRE_TOOL("wpg2svg");
  Drawing();
  const std::string wpg = dir.File("drawing.wpg");
  CHVExport e(&doc);
  ASSERT_EQ(e.ExportWpgFile(wpg, nullptr), 1);
  const ToolRun raw = RunCommand("wpg2raw '" + wpg + "'");
  ASSERT_EQ(raw.status, 0) << raw.output;
  // Seven shapes: six lines and the flattened circle, each a polyline in a
  // pen of our colours, resolved through the map.
  std::size_t polylines = 0;
  // The search resumes one character after each hit, so every occurrence of the word is counted
  // once.
  for (std::size_t at = raw.output.find("drawPolyline"); at != std::string::npos;
       at = raw.output.find("drawPolyline", at + 1))
    ++polylines;
  EXPECT_EQ(polylines, 7u) << raw.output.substr(0, 2000);
  const auto& map = CHVExport::WpgColorMap();
  // Builds the text to look for from the map entry nearest to the colour, not from the colour
  // itself, because the file stores an index into that map. An entry of 255, 0, 16 becomes
  // "#ff0010".
  const auto colour = [&](std::int32_t c) {
    const auto& e = map[static_cast<std::size_t>(CHVExport::WpgNearestIndex(c))];
    char text[16];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", e[0], e[1], e[2]);
    return std::string(text);
  };
  for (const std::int32_t c : {0x020000FF, 0x0200A000, 0x02FF0000})
    EXPECT_NE(raw.output.find(colour(c)), std::string::npos) << colour(c) << "\n" << raw.output.substr(0, 2000);
  const ToolRun svg = RunCommand("wpg2svg '" + wpg + "'");
  EXPECT_EQ(svg.status, 0) << svg.output;
  EXPECT_NE(svg.output.find("polyline"), std::string::npos) << svg.output.substr(0, 400);
}

// The vertices of a drawing scaled into its own extents (0 to 1).
std::vector<std::pair<double, double>> Normalised(std::vector<std::pair<double, double>> v) {
  // One scale, the longer side, serves both axes, so proportions survive: a drawing of 200 by 100
  // ends at y = 0.5. The points must not all coincide, as that side is the divisor. This removes
  // the unit and origin in which two programs differ.
  double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
  for (const auto& [x, y] : v) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  const double s = std::max(x1 - x0, y1 - y0);
  for (auto& [x, y] : v) x = (x - x0) / s, y = (y - y0) / s;
  return v;
}

// The largest distance from a point of the first list to its nearest in the second. It works one
// way only: extra points in the second list go unnoticed, so callers run it in both directions.
// Repeated points do not matter.
double Farthest(const std::vector<std::pair<double, double>>& from, const std::vector<std::pair<double, double>>& to) {
  double worst = 0;
  for (const auto& [x, y] : from) {
    double best = 1e300;
    for (const auto& [u, w] : to) best = std::min(best, std::hypot(x - u, y - w));
    worst = std::max(worst, best);
  }
  return worst;
}

TEST_F(ForeignPeersTest, Hp2xxFindsTheVerticesWeFind) {
  REQUIRE_TOOL("hp2xx");
  if (RunCommand("/usr/bin/python3 -c 'import ezdxf'").status != 0) GTEST_SKIP() << "python3-ezdxf is not installed";
  for (const char* name : {"lines.plt", "pstoedit.plt"}) {
    const std::string plot = foreignfixtures::Fixture(name);
    const std::string dxf = dir.File(std::string(name) + ".dxf");
    const ToolRun conv = RunCommand("hp2xx -q -m dxf -f '" + dxf + "' '" + plot + "'");
    ASSERT_EQ(conv.status, 0) << name << ": " << conv.output;
    // Prints four numbers for each LINE, its start and its end. The newlines in the script are
    // real ones and reach Python inside the shell's double quotes, so the script itself may use
    // only single quotes.
    const ToolRun dump = RunCommand(
        "/usr/bin/python3 -c \"import ezdxf,sys\nfor e in ezdxf.readfile(sys.argv[1]).modelspace():\n"
        " if e.dxftype()=='LINE': print(e.dxf.start[0],e.dxf.start[1],e.dxf.end[0],e.dxf.end[1])\" '" +
        dxf + "'");
    ASSERT_EQ(dump.status, 0) << dump.output;
    std::vector<std::pair<double, double>> theirs;
    std::istringstream in(dump.output);
    double a, b, c, d;
    // Extraction ends at the first token that is not a number, so the script may print nothing
    // else.
    while (in >> a >> b >> c >> d) {
      theirs.emplace_back(a, b);
      theirs.emplace_back(c, d);
    }
    ASSERT_FALSE(theirs.empty()) << name;

    CHALVDoc mine;
    mine.m_dDrawingUnit = 1.0;
    CHVImport import(&mine);
    ASSERT_EQ(import.ImportHpglFile(plot), 1) << import.LastError();
    std::vector<std::pair<double, double>> ours;
    std::vector<PointRecord> pts(CHALVDoc::kCommandMaxPoints);
    for (std::int32_t i = 0; i < mine.GetEntityCount(); ++i) {
      EntityRecord r;
      mine.GetEntityRecord(i, r);
      // Only vectors are gathered, to match the LINE entities taken from the other side.
      if (r.entityType != kEntVector) continue;
      mine.GetEntityPointRange(i, 0, r.pointCount, pts.data());
      for (int k = 0; k < r.pointCount; ++k) ours.emplace_back(pts[static_cast<std::size_t>(k)].x, pts[static_cast<std::size_t>(k)].y);
    }
    ASSERT_FALSE(ours.empty()) << name;
    // An inner vertex of a polyline comes twice from separate lines and once from our vector, so
    // the lists differ in length and are compared as sets of places.
    const auto t = Normalised(theirs), o = Normalised(ours);
    EXPECT_LT(Farthest(t, o), 0.001) << name << ": each of hp2xx's vertices is one of ours";
    EXPECT_LT(Farthest(o, t), 0.001) << name << ": and each of ours one of hp2xx's";
  }
}

// LibreCAD's dxf2pdf prints our DXF export as we draw the drawing: its
// arcs turn the way ours do (the export writes them about -z, as the
// format allows, and a reader that ignored that would mirror them).
TEST_F(ForeignPeersTest, LibreCadPrintsTheDxfExportAsWeDrawIt) {
  REQUIRE_TOOL("librecad");
  REQUIRE_TOOL("pdftoppm");
  Drawing();
  // Arcs of each quarter, counter-clockwise from their second point.
  const PointRecord arcs[][4] = {
      {{30, 150, 0, 0, 0}, {50, 150, 0, 0, 0}, {30, 170, 0, 0, 0}, {45, 165, 0, 0, 0}},
      {{90, 150, 0, 0, 0}, {90, 170, 0, 0, 0}, {110, 150, 0, 0, 0}, {70, 130, 0, 0, 0}},
      {{150, 150, 0, 0, 0}, {150, 130, 0, 0, 0}, {150, 170, 0, 0, 0}, {170, 150, 0, 0, 0}},
  };
  // Going counter-clockwise from the second point to the third, the three arcs sweep 90, 270 and
  // 180 degrees. Drawn the other way round, the first two would cover the complementary part of
  // their circles and the third the opposite half.
  for (const auto& arc : arcs) {
    PointWorkBuffer b;
    std::copy(arc, arc + 4, b.data());
    ASSERT_EQ(doc.AddEntity(kEntCircleArc, b.data(), 4, std::string(), 0), 1);
  }
  const std::string dxf = dir.File("peer.dxf");
  CHVExport e(&doc);
  const std::filesystem::path files = foreignfixtures::kTestFolder.parent_path().parent_path() / "resources/files";
  ASSERT_EQ(e.ExportDwgDxfFile(dxf, false, (files / "adinit.dat").string(), (files / "adinit.dwg").string()), 1)
      << e.LastError();
  // HOME points to the temporary folder, so the user's own LibreCAD settings neither shape the
  // result nor get changed. The offscreen platform lets Qt run without a display.
  const ToolRun print = RunCommand("cd '" + dir.path() + "' && HOME='" + dir.path() +
                                   "' QT_QPA_PLATFORM=offscreen librecad dxf2pdf -a -t '" + dir.path() + "' peer.dxf");
  ASSERT_EQ(print.status, 0) << print.output;
  // With -singlefile the output is named peer.png without a page number, the name loaded below.
  const ToolRun raster = RunCommand("pdftoppm -r 40 -png -singlefile '" + dir.File("peer.pdf") + "' '" +
                                    dir.File("peer") + "'");
  ASSERT_EQ(raster.status, 0) << raster.output << print.output;
  platform::RasterImage theirs;
  ASSERT_TRUE(platform::ImageLoadFile(theirs, dir.File("peer.png")));
  // Our drawing need not sit on the page where LibreCAD puts it, since each grid is laid over its
  // own picture's inked box.
  const platform::Bitmap ours = RenderDrawingPicture(doc, nullptr, {theirs.Width(), theirs.Height()}, false);
  // Each picture's ink over its own inked box, in a 12 x 12 grid; at least
  // 97 in 100 cells agree.
  const std::vector<bool> a = InkGrid(theirs.Image(), 0xFFFFFF, 12), b = InkGrid(ours.Image(), 0xFFFFFF, 12);
  int same = 0, inked = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    same += a[i] == b[i];
    inked += a[i];
  }
  EXPECT_GT(inked, 20);
  // 140 of 144 is 97.2 percent; 139 would be 96.5.
  EXPECT_GE(same, 140) << "of 144 cells";
}

}  // namespace
