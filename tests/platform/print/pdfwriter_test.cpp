// The PDF writer of the printer's pages: the file's structure (objects, the
// cross-reference table, the page tree), what its pages show when a reader
// draws them, and files that cannot be written.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/print/pdfwriter.h"
#include "support/pdftools.h"
#include "support/filesizelimit.h"
#include "support/tempdir.h"

namespace {

using platform::PdfRect;
using platform::PdfRgb;
using platform::PdfStroke;
using platform::PdfWriter;

constexpr double kDashOn = 18, kDashOff = 6;
constexpr int kDpi = 100;
// Letter at kDpi: 850 x 1100 pixels.
constexpr int kWidthPt = 612, kHeightPt = 792;
constexpr PdfRgb kBlack{0, 0, 0};
constexpr int kInkBelow = 128;

std::string FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// Whether every object the cross-reference table lists starts at its
// offset, the table itself where startxref says and the trailer's size is
// the table's; a message for the first fault, "" when there is none.
std::string CrossReferenceFault(const std::string& pdf) {
  const std::size_t start = pdf.rfind("startxref\n");
  if (start == std::string::npos) return "no startxref";
  const std::size_t xref = std::stoul(pdf.substr(start + 10));
  if (pdf.compare(xref, 5, "xref\n") != 0) return "startxref does not point at the table";
  std::istringstream table(pdf.substr(xref + 5));
  std::size_t first = 0, count = 0;
  table >> first >> count;
  if (first != 0 || count < 2) return "bad table heading";
  std::string line;
  std::getline(table, line);
  const std::size_t entries = xref + 5 + static_cast<std::size_t>(table.tellg());
  for (std::size_t i = 0; i < count; ++i) {
    const std::string entry = pdf.substr(entries + 20 * i, 20);
    if (entry.size() != 20 || entry[18] != ' ' || entry[19] != '\n') return "entry " + std::to_string(i) + " is not 20 bytes";
    if (i == 0) {
      if (entry != "0000000000 65535 f \n") return "bad free entry";
      continue;
    }
    const std::size_t offset = std::stoul(entry.substr(0, 10));
    const std::string head = std::to_string(i) + " 0 obj\n";
    if (pdf.compare(offset, head.size(), head) != 0) return "object " + std::to_string(i) + " is not at its offset";
  }
  const std::size_t trailer = pdf.find("trailer", entries + 20 * count);
  if (trailer != entries + 20 * count) return "the trailer does not follow the table";
  if (pdf.find("/Size " + std::to_string(count) + " ", trailer) == std::string::npos) return "the trailer's size is not the table's";
  return "";
}

// An image of `w` x `h` pixels whose bytes do not compress.
std::vector<std::uint8_t> NoiseImage(int w, int h) {
  std::vector<std::uint8_t> rgb(static_cast<std::size_t>(w) * h * 3);
  std::uint32_t seed = 7;
  for (std::uint8_t& b : rgb) {
    seed = seed * 1103515245u + 12345u;
    b = static_cast<std::uint8_t>(seed >> 24);
  }
  return rgb;
}

class PdfWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testsupport::HavePdfTools()) << "poppler-utils (scripts/install-deps.sh)";
    pdf = dir.File("page.pdf");
  }
  testsupport::TempDir dir;
  std::string pdf;
};

TEST_F(PdfWriterTest, CrossReferenceOffsetsPointAtTheirObjectsAndPagesAreCounted) {
  PdfWriter writer(kDashOn, kDashOff);
  ASSERT_TRUE(writer.Open(pdf, "Plan (first) \xC3\xA9t\xC3\xA9"));
  const std::vector<std::uint8_t> image = NoiseImage(8, 4);
  for (int page = 0; page < 3; ++page) {
    writer.BeginPage(kWidthPt, kHeightPt, kDpi);
    writer.MoveTo(10, 10);
    writer.LineTo(-20.25, 300.5);
    writer.Stroke(PdfStroke{kBlack, 3, true, false});
    if (page == 1) writer.Image(PdfRect{100, 100, 80, 40}, 8, 4, image.data());
    if (page == 2) writer.HiddenText(100, 500, 0, 40, 200, "(a) \\ b\xE9");
    ASSERT_TRUE(writer.EndPage());
  }
  ASSERT_TRUE(writer.Finish());
  EXPECT_EQ(writer.PageCount(), 3);

  const std::string bytes = FileBytes(pdf);
  EXPECT_EQ(bytes.substr(0, 9), "%PDF-1.4\n");
  EXPECT_EQ(CrossReferenceFault(bytes), "");
  // A reader that finds a damaged table says so while it rebuilds it.
  EXPECT_EQ(testsupport::CommandOutput("pdfinfo '" + pdf + "' 2>&1 >/dev/null"), "");
  EXPECT_EQ(testsupport::PdfPageCount(pdf), 3);
  EXPECT_EQ(testsupport::PdfInfoField(pdf, "Page size"), "612 x 792 pts (letter)");
  EXPECT_EQ(testsupport::PdfInfoField(pdf, "Title"), "Plan (first) \xC3\xA9t\xC3\xA9");
  EXPECT_EQ(testsupport::PdfImageCount(pdf), 1);
  EXPECT_NE(testsupport::PdfText(pdf).find("(a) \\ b\xC3\xA9"), std::string::npos) << testsupport::PdfText(pdf);
}

// What a reader draws: device pixels y down, fills by both rules, strokes,
// the clip and its removal, images with their first row on top.
TEST_F(PdfWriterTest, PagesShowWhatWasDrawnWhereItWasDrawn) {
  PdfWriter writer(kDashOn, kDashOff);
  ASSERT_TRUE(writer.Open(pdf, "shapes"));
  writer.BeginPage(kWidthPt, kHeightPt, kDpi);
  writer.Rect(100, 100, 100, 50);
  writer.Fill(kBlack, false);
  // A square with a square hole by the even-odd rule, none by winding.
  for (const bool evenOdd : {true, false}) {
    const double left = evenOdd ? 300 : 500;
    writer.Rect(left, 100, 150, 150);
    writer.Rect(left + 50, 150, 50, 50);
    writer.Fill(kBlack, evenOdd);
  }
  writer.SetClip({PdfRect{0, 400, 200, 100}, PdfRect{300, 400, 100, 100}});
  writer.Rect(0, 400, 850, 100);
  writer.Fill(kBlack, false);
  writer.ClearClip();
  writer.MoveTo(100, 600);
  writer.LineTo(700, 600);
  writer.Stroke(PdfStroke{kBlack, 9, false, false});
  // Top row black, bottom row white, shown 200 x 100 at (100, 700).
  const std::uint8_t rows[] = {0, 0, 0, 0, 0, 0, 255, 255, 255, 255, 255, 255};
  writer.Image(PdfRect{100, 700, 200, 100}, 2, 2, rows);
  writer.SetClip({});
  writer.Rect(0, 900, 850, 100);
  writer.Fill(kBlack, false);
  ASSERT_TRUE(writer.EndPage());
  ASSERT_TRUE(writer.Finish());

  const testsupport::GreyPage page = testsupport::PdfGreyPage(pdf, kDpi);
  ASSERT_EQ(page.width, 850);
  ASSERT_EQ(page.height, 1100);
  struct Probe {
    int x, y;
    bool ink;
    const char* what;
  };
  const Probe probes[] = {
      {150, 125, true, "the filled rectangle"},
      {150, 90, false, "above it (y runs down)"},
      {325, 125, true, "the even-odd square"},
      {375, 175, false, "its hole"},
      {575, 175, true, "no hole by winding"},
      {100, 450, true, "the first clip rectangle"},
      {250, 450, false, "between the clip rectangles"},
      {350, 450, true, "the second clip rectangle"},
      {600, 450, false, "beyond the clip"},
      {400, 603, true, "the wide line, after the clip is gone"},
      {400, 610, false, "beyond its width"},
      {200, 720, true, "the image's top row"},
      {200, 780, false, "its bottom row"},
      {400, 950, false, "an empty clip shows nothing"},
  };
  for (const Probe& p : probes) EXPECT_EQ(page.At(p.x, p.y) < kInkBelow, p.ink) << p.what;
}

using testsupport::FileSizeLimit;

TEST_F(PdfWriterTest, AFileThatCannotBeWrittenIsAnErrorAndLeavesNoHalfFile) {
  {
    PdfWriter writer(kDashOn, kDashOff);
    const std::string missing = dir.File("no/such/folder/page.pdf");
    EXPECT_FALSE(writer.Open(missing, "x"));
    EXPECT_NE(writer.Error().find(missing), std::string::npos) << writer.Error();
    EXPECT_FALSE(writer.Finish());
  }
  const std::vector<std::uint8_t> noise = NoiseImage(200, 200);
  auto drawNoise = [&noise](PdfWriter& writer) {
    writer.BeginPage(kWidthPt, kHeightPt, kDpi);
    writer.Image(PdfRect{0, 0, 200, 200}, 200, 200, noise.data());
    writer.EndPage();
  };
  {
    // The disk fills up: the device takes nothing and stays.
    PdfWriter writer(kDashOn, kDashOff);
    ASSERT_TRUE(writer.Open("/dev/full", "x"));
    drawNoise(writer);
    EXPECT_FALSE(writer.Finish());
    EXPECT_NE(writer.Error().find("/dev/full"), std::string::npos) << writer.Error();
    EXPECT_TRUE(std::filesystem::exists("/dev/full"));
  }
  {
    // A file that stops growing half-way is removed, not left as a PDF.
    const FileSizeLimit limit(16 * 1024);
    PdfWriter writer(kDashOn, kDashOff);
    ASSERT_TRUE(writer.Open(pdf, "x"));
    drawNoise(writer);
    EXPECT_FALSE(writer.Finish());
    EXPECT_FALSE(writer.Error().empty());
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));
  {
    PdfWriter writer(kDashOn, kDashOff);
    ASSERT_TRUE(writer.Open(pdf, "x"));
    drawNoise(writer);
    writer.Abandon();
    EXPECT_FALSE(std::filesystem::exists(pdf)) << "an abandoned file is removed";
  }
  {
    PdfWriter writer(kDashOn, kDashOff);
    ASSERT_TRUE(writer.Open(pdf, "x"));
    drawNoise(writer);
    ASSERT_TRUE(writer.Finish());
    writer.Abandon();
    EXPECT_TRUE(std::filesystem::exists(pdf)) << "a finished file stays";
  }
}

}  // namespace
