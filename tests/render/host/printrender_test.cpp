// Print As Quick Shade, Smooth Shade, Hide and Hide (Pen Plotter) through the print road to the
// built-in PDF printer: the shaded page goes out in the bands the band rule
// gives, the page read back is the page the renderer draws at the printer's
// resolution, the texts are printed over it, and a page that cannot be
// rendered ends the job with one message and no page.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/draw/image.h"
#include "platform/memory/memory.h"
#include "platform/print/print.h"
#include "render/host/hidepass.h"
#include "render/host/printrender.h"
#include "render/shade.h"
#include "renderfixture.h"
#include "support/pdftools.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/print/printcommanddialog.h"

namespace renderhosttest {
namespace {

constexpr int kLetter = 1;

struct ListedImage {
  int width = 0, height = 0;
};

// The images of `pdfimages -list`, in their order.
std::vector<ListedImage> PdfImages(const std::string& pdf) {
  std::istringstream in(testsupport::CommandOutput("pdfimages -list '" + pdf + "' 2>/dev/null"));
  std::string line;
  std::vector<ListedImage> images;
  for (int n = 0; std::getline(in, line); ++n) {
    if (n < 2) continue;  // the two heading lines
    std::istringstream fields(line);
    std::string page, number, type;
    ListedImage image;
    if (fields >> page >> number >> type >> image.width >> image.height) images.push_back(image);
  }
  return images;
}

// The grey a page reader makes of a colour (its luminance).
int Grey(std::uint32_t p) {
  return static_cast<int>(0.3 * ((p >> 16) & 0xFF) + 0.59 * ((p >> 8) & 0xFF) + 0.11 * (p & 0xFF) + 0.5);
}

// A message target whose message, when the print pumps it, calls `during`.
class DuringPrint : public platform::MessageTarget {
 public:
  DuringPrint(platform::MessageLoop& loop, std::function<void()> during)
      : MessageTarget(loop), during_(std::move(during)) {
    loop.PostMessage(Handle(), kMessage, 0, 0);
  }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam, platform::LParam) override {
    if (message == kMessage && during_) std::exchange(during_, nullptr)();
    return 0;
  }

 private:
  static constexpr platform::MsgId kMessage = 0x0400 + 78;
  std::function<void()> during_;
};

class PrintRendered : public RenderCommandTest {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    ASSERT_TRUE(testsupport::HavePdfTools()) << "poppler-utils (scripts/install-deps.sh)";
    RenderCommandTest::SetUp();
    AddTwoPlanesAtAnEdge();
    AddSphere();
    AddText("Roof", -100, -120);
    scoped.app.SelectPrinter("PDF");
    ASSERT_TRUE(scoped.app.m_printer);
    pdf = out.File("shaded.pdf");
    scoped.app.m_printFilePresenter = [this](const platform::FileDialogRequest&) {
      return platform::FileDialogResult{true, {pdf}, 0};
    };
  }

  void Configure(int printAs) {
    scoped.app.m_printer->paperCode = kLetter;
    scoped.app.m_nPrintOrientation = 1;
    CPrintCommandDialog dialog;
    ASSERT_EQ(scoped.app.LoadPrintSettings(&dialog), 1);
    dialog.SetFitToPaper(true);
    dialog.Layout().printAs = printAs;
    scoped.app.StorePrintSettings(&dialog);
    ASSERT_EQ(scoped.app.m_print.printAs, printAs);
  }

  platform::Image ReadBack() {
    const testsupport::GreyPage page = testsupport::PdfGreyPage(pdf, platform::kPdfPrinterDpi);
    platform::Image image(page.width, page.height);
    for (int y = 0; y < page.height; ++y)
      for (int x = 0; x < page.width; ++x) {
        const auto g = static_cast<std::uint32_t>(page.At(x, y));
        image.SetPixel(x, y, platform::kOpaquePixel | g << 16 | g << 8 | g);
      }
    return image;
  }

  testsupport::TempDir out;
  std::string pdf;
};

TEST_F(PrintRendered, ShadedPagesGoOutInTheBandsOfTheBandRule) {
  for (int printAs : {renderhost::kPrintQuickShade, renderhost::kPrintSmoothShade}) {
    scoped.app.m_nShadeMethod = 1;
    Configure(printAs);
    const Untouched before = Take();
    ASSERT_EQ(view.OnFilePrint(), 1) << printAs;
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    EXPECT_EQ(doc.m_nPrintOutputFormat, printAs);
    const std::vector<ListedImage> images = PdfImages(pdf);
    ASSERT_GE(images.size(), 2u) << printAs << ": a page at 300 dpi takes more than one band";
    // Each band is as wide as the drawing's box on the page less one pixel,
    // and as high as the depth buffer's room over the box's width allows;
    // the last band holds what is left.
    const int boxWidth = images.front().width + 1;
    const int bandRows = static_cast<int>(render::kBandDepthElements / boxWidth);
    for (std::size_t i = 0; i < images.size(); ++i) {
      EXPECT_EQ(images[i].width, images.front().width) << i;
      if (i + 1 < images.size()) {
        EXPECT_EQ(images[i].height, bandRows) << i;
      } else {
        EXPECT_LE(images[i].height, bandRows + 1) << "the last band";
      }
    }
    EXPECT_NE(testsupport::PdfText(pdf).find("Roof"), std::string::npos) << "the text printed over the picture";
    EXPECT_TRUE(Saved() == before.saved) << printAs;
    EXPECT_EQ(doc.GetEntityCount(), before.entities);
    EXPECT_EQ(doc.GetSerialCounter(), before.serial);
  }
}

TEST_F(PrintRendered, ThePageOnPaperIsThePageTheRendererDraws) {
  struct Case {
    int printAs;
    bool images;
  };
  for (const Case& c : {Case{renderhost::kPrintSmoothShade, true}, Case{renderhost::kPrintHide, false}}) {
    scoped.app.m_nShadeMethod = 1;
    Configure(c.printAs);
    ASSERT_EQ(view.OnFilePrint(), 1);
    const platform::Image paper = ReadBack();
    ASSERT_GT(paper.Width(), 0) << "pdftoppm read no page";
    EXPECT_EQ(PdfImages(pdf).empty(), !c.images) << c.printAs;

    const std::optional<platform::PrinterMetrics> metrics = platform::QueryPrinterMetrics(*scoped.app.m_printer);
    ASSERT_TRUE(metrics);
    ASSERT_EQ(metrics->physicalSize.x, paper.Width());
    platform::ImageDC raster(paper.Width(), paper.Height());
    raster.SetPrinting(true);
    view.DrawPrintPanel(raster, *metrics, 0, 0);

    // Shaded: grey levels within a few steps (the page is read back through
    // a rasteriser of its own). Lines: the same ink both ways (their
    // edges are drawn by two rasterisers). Either may move a pixel.
    long differing = 0, inked = 0;
    const auto ink = [](int grey) { return grey < 200; };
    for (int pass = 0; pass < (c.images ? 1 : 2); ++pass) {
      const platform::Image& from = pass == 0 ? raster.Image() : paper;
      const platform::Image& to = pass == 0 ? paper : raster.Image();
      for (int y = 1; y + 1 < paper.Height(); ++y)
        for (int x = 1; x + 1 < paper.Width(); ++x) {
          const int want = Grey(from.Pixel(x, y));
          if (!c.images && !ink(want)) continue;
          if (want < 250) ++inked;
          bool near = false;
          for (int dy = -1; dy <= 1 && !near; ++dy)
            for (int dx = -1; dx <= 1 && !near; ++dx) {
              const int got = Grey(to.Pixel(x + dx, y + dy));
              near = c.images ? std::abs(got - want) <= 6 : ink(got);
            }
          differing += !near;
        }
    }
    ASSERT_GT(inked, 10000) << c.printAs << ": the renderer drew nothing";
    EXPECT_LE(differing, inked / 500) << c.printAs << ": of " << inked << " inked pixels";
  }
}

TEST_F(PrintRendered, APageThatCannotBeRenderedEndsTheJobWithOneMessageAndNoPage) {
  Configure(renderhost::kPrintSmoothShade);
  // Every allocation fails from the first message the print pumps on.
  std::unique_ptr<platform::ScopedAllocFailure> failing;
  DuringPrint probe(scoped.app.m_messageLoop, [&] { failing = std::make_unique<platform::ScopedAllocFailure>(0); });
  const Untouched before = Take();
  EXPECT_EQ(view.OnFilePrint(), 0);
  ASSERT_TRUE(failing) << "the print pumped no message";
  failing.reset();
  EXPECT_EQ(boxes.boxes.size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "the aborted job leaves no file";
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_FALSE(scoped.frame.m_routing.commandsLocked);
}

TEST_F(PrintRendered, PenPlotterHidePrintsVectorsWhereHidePrintsItsLines) {
  // The depth-buffer Hide's page first: the lines the exact removal must
  // match within the pen's width and a pixel of rounding.
  Configure(renderhost::kPrintHide);
  ASSERT_EQ(view.OnFilePrint(), 1);
  const platform::Image raster = ReadBack();

  Configure(renderhost::kPrintHidePenPlotter);
  const Untouched before = Take();
  ASSERT_EQ(view.OnFilePrint(), 1);
  EXPECT_EQ(doc.m_nPrintOutputFormat, renderhost::kPrintHidePenPlotter);
  EXPECT_TRUE(PdfImages(pdf).empty()) << "vectors only";
  const platform::Image vectors = ReadBack();
  ASSERT_EQ(vectors.Width(), raster.Width());
  EXPECT_TRUE(Saved() == before.saved);
  EXPECT_EQ(doc.GetEntityCount(), before.entities);
  EXPECT_EQ(doc.IsModified(), before.modified);

  const auto ink = [](const platform::Image& image, int x, int y) { return Grey(image.Pixel(x, y)) < 200; };
  const auto inkNear = [&](const platform::Image& image, int x, int y) {
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx)
        if (ink(image, x + dx, y + dy)) return true;
    return false;
  };
  // Every vector lies on a line Hide draws. (Where the roof's ridge runs
  // through the sphere the vectors still leave out a stretch that Hide
  // shows; the saves' test holds the other direction on faces that do not
  // pierce one another.)
  long inked = 0, strayVector = 0;
  for (int y = 3; y + 3 < raster.Height(); ++y)
    for (int x = 3; x + 3 < raster.Width(); ++x) {
      if (!ink(vectors, x, y)) continue;
      ++inked;
      strayVector += !inkNear(raster, x, y);
    }
  ASSERT_GT(inked, 2000) << "the plotter page holds lines";
  EXPECT_LE(strayVector, inked / 200) << "vector ink where Hide draws none";
  EXPECT_NE(testsupport::PdfText(pdf).find("Roof"), std::string::npos) << "the text printed over the lines";
}

}  // namespace
}  // namespace renderhosttest
