// Printers, the paper table and print jobs through the built-in PDF printer.

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/print/print.h"
#include "support/pdftools.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"

namespace {

using platform::PaperTableSize;

// Millimetres in an inch: a length in millimetres divided by this gives inches, so 420 / 25.4 is
// about 16.54.
constexpr float kMm = 25.4f;

TEST(PaperTable, CodesGiveHeightAndWidthInInches) {
  struct Row {
    int code;
    float height;
    float width;
  };
  const Row rows[] = {
      {1, 11.0f, 8.5f},           {4, 11.0f, 17.0f},        {8, 420 / kMm, 297 / kMm}, {9, 11.692914f, 8.267716f},
      {26, 48.0f, 36.0f},         {35, 125 / kMm, 176 / kMm}, {37, 7.5f, 3.875f},      {39, 11.0f, 14.875f},
      {41, 13.0f, 8.5f},
  };
  for (const Row& r : rows) {
    const auto size = PaperTableSize(r.code);
    ASSERT_TRUE(size) << r.code;
    EXPECT_FLOAT_EQ(size->height, r.height) << r.code;
    EXPECT_FLOAT_EQ(size->width, r.width) << r.code;
  }
  // Codes without a fixed size, the custom code among them, give an empty result, so callers must
  // test it before reading a size.
  for (int code : {0, -1, 42, platform::kPaperCustom}) EXPECT_FALSE(PaperTableSize(code)) << code;
}

TEST(Printers, BuiltInPdfPrinterIsAlwaysListedFirst) {
  HALV_REQUIRE_WIDGETS();
  const auto list = platform::EnumPrinters();
  ASSERT_FALSE(list.empty());
  EXPECT_EQ(list.front().device, "PDF");
  EXPECT_EQ(list.front().port, "FILE:");
  EXPECT_TRUE(platform::IsBuiltInPdfPrinter(list.front()));
  EXPECT_TRUE(platform::FindPrinter("PDF"));
  EXPECT_FALSE(platform::FindPrinter("no such printer here"));
}

// Paper code 1 is 11 inches high and 8.5 wide. Landscape swaps the two, so the horizontal
// resolution comes from the 11 and the vertical one from the 8.5.
TEST(Printers, MetricsOfThePdfPrinterFollowPaperAndOrientation) {
  HALV_REQUIRE_WIDGETS();
  platform::PrinterRecord pdf = platform::EnumPrinters().front();
  pdf.paperCode = 1;
  pdf.orientation = platform::kOrientLandscape;
  const auto m = platform::QueryPrinterMetrics(pdf);
  ASSERT_TRUE(m);
  EXPECT_EQ(m->logPixelsX, platform::kPdfPrinterDpi);
  EXPECT_EQ(m->horzRes, 11 * platform::kPdfPrinterDpi);
  // 8.5 inches in whole numbers: eight times the resolution plus half of it.
  EXPECT_EQ(m->vertRes, 8 * platform::kPdfPrinterDpi + platform::kPdfPrinterDpi / 2);
  EXPECT_EQ(m->printingOffset, (platform::IntPoint{0, 0}));
  EXPECT_EQ(m->maxCopies, 1);  // the PDF printer makes no copies itself

  platform::PrinterRecord missing = pdf;
  // Driver and device are both changed, so the record no longer names the built-in printer and has
  // to be looked up as one that does not exist.
  missing.driver = "CUPS";
  missing.device = "no such printer here";
  EXPECT_FALSE(platform::QueryPrinterMetrics(missing));
}

// Gives each test the built-in printer set to A4 portrait and an output path in a temporary
// folder. A test that needs another paper or orientation changes its own printer record before it
// makes the job.
class PdfJobTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a widget application the test is skipped, but missing PDF tools fail it. This check
    // must come first, because the printer list is read below.
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    ASSERT_TRUE(testsupport::HavePdfTools()) << "poppler-utils (scripts/install-deps.sh)";
    printer = platform::EnumPrinters().front();
    printer.paperCode = 9;
    printer.orientation = platform::kOrientPortrait;
    pdf = dir.File("out.pdf");
  }
  testsupport::TempDir dir;
  platform::PrinterRecord printer;
  std::string pdf;
};

// Each page goes through StartPage, drawing on the job's context and EndPage, and EndDoc completes
// the file before the tools read it. An image count of zero shows that the shapes were written as
// vectors and not as a picture of the page.
TEST_F(PdfJobTest, VectorPagesGiveTheirPageSizeAndNoImage) {
  platform::PrintJob job(printer);
  ASSERT_TRUE(job.StartDoc("drawing", pdf));
  for (int page = 0; page < 3; ++page) {
    ASSERT_TRUE(job.StartPage());
    platform::PrinterDC* dc = job.Dc();
    ASSERT_NE(dc, nullptr);
    EXPECT_TRUE(dc->IsPrinting());
    dc->SelectPen(platform::SolidPen(platform::Rgb(255, 0, 0), 3));
    const platform::IntPoint line[] = {{100, 100}, {900, 100}, {900, 700}};
    EXPECT_TRUE(dc->Polyline(line, 3));
    dc->SetPolyFillMode(platform::kWinding);
    dc->SelectBrush(platform::SolidBrush(platform::Rgb(0, 0, 255)));
    EXPECT_TRUE(dc->Polygon(line, 3));
    EXPECT_TRUE(dc->Rectangle(50, 50, 300, 200));
    EXPECT_TRUE(dc->Ellipse(400, 400, 600, 500));
    dc->IntersectClipRect(0, 0, 500, 500);
    dc->MoveTo(0, 0);
    EXPECT_TRUE(dc->LineTo(1000, 1000));
    ASSERT_TRUE(job.EndPage());
  }
  ASSERT_TRUE(job.EndDoc());
  EXPECT_EQ(testsupport::PdfPageCount(pdf), 3);
  // A4 is 210 x 297 mm; at 72 points to the inch, 297 / 25.4 * 72 gives 841.89.
  EXPECT_EQ(testsupport::PdfInfoField(pdf, "Page size"), "595.28 x 841.89 pts (A4)");
  EXPECT_EQ(testsupport::PdfImageCount(pdf), 0);
}

TEST_F(PdfJobTest, LandscapeSwapsThePageAndTextIsRealText) {
  printer.orientation = platform::kOrientLandscape;
  platform::PrintJob job(printer);
  ASSERT_TRUE(job.StartDoc("drawing", pdf));
  ASSERT_TRUE(job.StartPage());
  job.Dc()->SetBkMode(platform::kTransparent);
  job.Dc()->TextLine(100, 200, " (1,2) ");
  job.EndPage();
  ASSERT_TRUE(job.EndDoc());
  EXPECT_EQ(testsupport::PdfInfoField(pdf, "Page size"), "841.89 x 595.28 pts (A4)");
  EXPECT_NE(testsupport::PdfText(pdf).find("(1,2)"), std::string::npos);
}

TEST_F(PdfJobTest, DibsAreDrawnOnlyWhenTheirHeaderFitsTheBytes) {
  const platform::DibInfoHeader header = platform::MakeDib24Header(4, 4);
  // A row of 4 pixels at 3 bytes each is 12 bytes, already a multiple of four, so the four rows
  // take 48 bytes.
  const std::vector<std::uint8_t> bits(platform::DibRowStride(4, 24) * 4, 0x80);
  platform::DibInfoHeader lying = header;
  lying.height = 4000;  // rows the bytes do not hold
  platform::DibInfoHeader paletted = header;
  paletted.bitCount = 8;
  // At 8 bits a pixel the header calls for a colour table, and this entry count is far beyond what
  // the 48 bytes could hold.
  paletted.clrUsed = 0x7FFFFFFF;

  platform::PrintJob job(printer);
  ASSERT_TRUE(job.StartDoc("drawing", pdf));
  ASSERT_TRUE(job.StartPage());
  platform::PrinterDC* dc = job.Dc();
  EXPECT_EQ(dc->StretchDIBits(0, 0, 40, 40, 0, 0, 4, 4, bits.data(), bits.size(), lying, platform::kSrcCopy), 0);
  EXPECT_EQ(dc->StretchDIBits(0, 0, 40, 40, 0, 0, 4, 4, bits.data(), bits.size(), paletted, platform::kSrcCopy), 0);
  // The header is right here but the buffer is given as one byte short, 47 for 48, so the last row
  // is incomplete.
  EXPECT_EQ(dc->StretchDIBits(0, 0, 40, 40, 0, 0, 4, 4, bits.data(), bits.size() - 1, header, platform::kSrcCopy), 0);
  // Only this call has a header that agrees with its bytes. It returns 40 where the refused ones
  // return 0, and it accounts for the single image counted below.
  EXPECT_EQ(dc->StretchDIBits(0, 0, 40, 40, 0, 0, 4, 4, bits.data(), bits.size(), header, platform::kSrcCopy), 40);
  job.EndPage();
  ASSERT_TRUE(job.EndDoc());
  EXPECT_EQ(testsupport::PdfImageCount(pdf), 1);
}

TEST_F(PdfJobTest, AJobThatCannotStartOrIsAbortedLeavesNoFile) {
  {
    platform::PrintJob job(printer);
    EXPECT_FALSE(job.StartDoc("drawing", ""));  // the PDF printer needs a file name
    EXPECT_FALSE(job.StartPage());
  }
  {
    platform::PrintJob job(printer);
    EXPECT_FALSE(job.StartDoc("drawing", dir.File("no/such/folder/out.pdf")));
  }
  {
    platform::PrintJob job(printer);
    ASSERT_TRUE(job.StartDoc("drawing", pdf));
    ASSERT_TRUE(job.StartPage());
    // The abort comes while a page is still open, so it has to end both the page and the document
    // and remove the file already started.
    job.AbortDoc();
    EXPECT_FALSE(job.IsOpen());
  }
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The context's own text calls put real text on the page where the screen's
// contexts put it: at the reference point by the alignment, as wide as
// GetTextExtent says, turned by the escapement.
TEST_F(PdfJobTest, TheContextsTextCallsPutRealTextWhereTheScreenPutsIt) {
  constexpr int kX = 600, kY = 900;
  // The PDF tools measure in points, 72 to the inch, while the context draws in printer pixels.
  // This factor turns the drawn position and extent into points.
  constexpr double kPointsPerPixel = 72.0 / platform::kPdfPrinterDpi;
  platform::PrintJob job(printer);
  ASSERT_TRUE(job.StartDoc("text", pdf));
  ASSERT_TRUE(job.StartPage());
  platform::PrinterDC& dc = *job.Dc();
  platform::FontDesc font;
  font.height = -80;
  font.faceName = "Arial";
  dc.SelectFont(font);
  dc.SetTextAlign(platform::kTaLeft | platform::kTaTop);
  dc.SetBkMode(platform::kOpaque);
  ASSERT_TRUE(dc.TextOut(kX, kY, "Halvorine"));
  const platform::IntPoint extent = dc.GetTextExtent("Halvorine");
  // Escapement counts in tenths of a degree, so 900 is a quarter turn. The font must be selected
  // again for the change to reach the context.
  font.escapement = 900;
  dc.SelectFont(font);
  ASSERT_TRUE(dc.TextOut(300, 2000, "Upward"));
  job.EndPage();
  ASSERT_TRUE(job.EndDoc());
  const std::string text = testsupport::PdfText(pdf);
  EXPECT_NE(text.find("Halvorine"), std::string::npos);
  EXPECT_NE(text.find("Upward"), std::string::npos);
  EXPECT_EQ(testsupport::PdfImageCount(pdf), 0) << "text is no picture";
  // The word's left, top, right and bottom edges in points. The top gets a wider tolerance than
  // the left, and the width may differ by 5 percent from the extent.
  double box[4];
  ASSERT_TRUE(testsupport::PdfWordBox(pdf, "Halvorine", box));
  EXPECT_NEAR(box[0], kX * kPointsPerPixel, 2.0);
  EXPECT_NEAR(box[1], kY * kPointsPerPixel, 5.0);
  EXPECT_NEAR(box[2] - box[0], extent.x * kPointsPerPixel, extent.x * kPointsPerPixel * 0.05);
}

// Lines are stroked together, but a clip set after a line does not cut it,
// and a line drawn after the clip is cut.
TEST_F(PdfJobTest, GatheredLinesKeepTheClipTheyWereDrawnUnder) {
  constexpr int kDpi = 100;
  // Printer pixels to one pixel of the rendered page. Probes are written in drawing coordinates
  // and divided by this, so they can be compared with the calls above them.
  constexpr int kScale = platform::kPdfPrinterDpi / kDpi;
  platform::PrintJob job(printer);
  ASSERT_TRUE(job.StartDoc("lines", pdf));
  ASSERT_TRUE(job.StartPage());
  platform::PrinterDC& dc = *job.Dc();
  dc.SelectPen(platform::SolidPen(0, 6));
  dc.MoveTo(0, 300);
  dc.LineTo(2400, 300);  // before the clip: whole
  dc.IntersectClipRect(0, 0, 1200, 3000);
  dc.MoveTo(0, 900);
  dc.LineTo(2400, 900);  // after it: cut at x = 1200
  dc.ResetClipRegion();
  // Two level runs joined by an upright one at x = 1200. The probes at (2000, 1800) and (1200,
  // 1650) hit the last run and the middle of the upright, so a polyline that lost a segment or
  // kept the old clip would show.
  const platform::IntPoint zigzag[] = {{0, 1500}, {1200, 1500}, {1200, 1800}, {2400, 1800}};
  dc.Polyline(zigzag, 4);
  job.EndPage();
  ASSERT_TRUE(job.EndDoc());
  const testsupport::GreyPage page = testsupport::PdfGreyPage(pdf, kDpi);
  ASSERT_GT(page.width, 0);
  constexpr int kDark = 128;
  EXPECT_LT(page.At(2000 / kScale, 300 / kScale), kDark) << "the first line runs on beyond the later clip";
  EXPECT_LT(page.At(600 / kScale, 900 / kScale), kDark);
  EXPECT_GT(page.At(2000 / kScale, 900 / kScale), kDark) << "the second line is cut by its clip";
  EXPECT_LT(page.At(2000 / kScale, 1800 / kScale), kDark);
  EXPECT_LT(page.At(1200 / kScale, 1650 / kScale), kDark);
}

// Lines that lie wholly outside the page or the clip never reach the PDF;
// a line that only crosses the page, with both ends outside, is drawn.
TEST_F(PdfJobTest, LinesWhollyOutsideTheVisibleAreaAreLeftOut) {
  constexpr int kDpi = 100;
  constexpr int kScale = platform::kPdfPrinterDpi / kDpi;
  constexpr int kOutsideLines = 20000;
  // Prints the same page with or without the hidden lines, so that the two file sizes can be
  // compared. It returns nothing because the ASSERT macros need a void function; a failed one
  // leaves only this lambda.
  auto print = [this](const std::string& path, bool withOutside) {
    platform::PrintJob job(printer);
    ASSERT_TRUE(job.StartDoc("cull", path));
    ASSERT_TRUE(job.StartPage());
    platform::PrinterDC& dc = *job.Dc();
    dc.SelectPen(platform::SolidPen(0, 6));
    dc.MoveTo(-5000, -5000);
    dc.LineTo(8000, 8000);  // crosses the page corner to corner
    if (withOutside) {
      for (int i = 0; i < kOutsideLines; ++i) {
        // x runs from at most -3904 to -100, so the whole line stays left of the page edge at 0.
        // The remainders vary the lines, so they are not all one repeated line.
        const platform::IntPoint beyond[] = {{-4000 + i % 97, 100 + i % 1000}, {-100, 300 + i % 1000}};
        dc.Polyline(beyond, 2);  // left of the page
        dc.MoveTo(100 + i % 1000, 90000 + i);
        dc.LineTo(200, 90500);  // below it
      }
      // The clip ends at x = 1200 and the lines below start at 1300 or beyond, so they lie on the
      // page but outside the clip. The crossing line was drawn before it and must not be cut.
      dc.IntersectClipRect(0, 0, 1200, 3000);
      for (int i = 0; i < kOutsideLines; ++i) {
        dc.MoveTo(1300 + i % 500, 100 + i % 2000);
        dc.LineTo(2300, 200 + i % 2000);  // right of the clip
      }
    }
    job.EndPage();
    ASSERT_TRUE(job.EndDoc());
  };
  const std::string bare = dir.File("bare.pdf");
  print(bare, false);
  print(pdf, true);
  const auto bareSize = std::filesystem::file_size(bare);
  // The second file asked for 60000 more lines. An allowance of 1024 bytes leaves room for the
  // clip's own commands but not for the lines.
  EXPECT_LT(std::filesystem::file_size(pdf), bareSize + 1024) << "the hidden lines were written";
  const testsupport::GreyPage page = testsupport::PdfGreyPage(pdf, kDpi);
  ASSERT_GT(page.width, 0);
  constexpr int kDark = 128;
  EXPECT_LT(page.At(1000 / kScale, 1000 / kScale), kDark) << "the crossing line is missing";
  // This point lies off the diagonal, in the band the lines right of the clip would have covered,
  // so it must stay light.
  EXPECT_GT(page.At(1800 / kScale, 600 / kScale), kDark);
}

}  // namespace
