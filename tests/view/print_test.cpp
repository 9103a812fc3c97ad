// Printing a drawing through the print road to the built-in PDF printer:
// pages, paper, panels, copies, marks and numbers read back from the PDF.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/print/print.h"
#include "platform/draw/dc.h"
#include "platform/draw/image.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "support/pdftools.h"
#include "support/printfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "view/halvview.h"

namespace {

// Prints a small drawing to a PDF file and checks the result with external PDF tools. The fixture
// selects the PDF printer and answers its file dialog; each test then passes settings through the
// print dialog object, runs the view's print command and reads pages, text or pixels back from the
// file. Pixel tests turn the page into an image and compare its ink with a second drawing of the
// same panel, with a stored image or with a print lacking the hatch. The remaining tests cover
// failed and cancelled jobs, and the state that printing must leave as it was.
constexpr int kLetter = 1;
constexpr int kA4 = 9;
constexpr int kOnePanelPerSide = 1;
// A grey level below this is ink.
constexpr int kInkBelow = 128;

bool InkAt(const platform::Image& image, int x, int y) {
  const std::uint32_t p = image.Pixel(x, y);
  // The mean of the three colour bytes, ignoring the top byte. Grey 127 is ink and 128 is not;
  // pure red has a mean of 85 and so counts as ink.
  const int grey = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF)) / 3;
  return grey < kInkBelow;
}

platform::Image ImageOf(const testsupport::GreyPage& page) {
  platform::Image image(page.width, page.height);
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) {
      const std::uint32_t g = static_cast<std::uint32_t>(page.At(x, y));
      // The grey value goes into all three colour bytes, so the mean taken by InkAt gives back
      // exactly that value.
      image.SetPixel(x, y, platform::kOpaquePixel | g << 16 | g << 8 | g);
    }
  return image;
}

// Ink pixels of `a` with no ink of `b` at most one pixel away, and the ink
// pixels of `a`.
struct InkMiss {
  int missing = 0;
  int ink = 0;
};
// Works one way only: ink that `b` has in addition goes unnoticed, so a full comparison needs a
// second call with the images swapped.
InkMiss InkMissingFrom(const platform::Image& a, const platform::Image& b) {
  InkMiss miss;
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x) {
      if (!InkAt(a, x, y)) continue;
      ++miss.ink;
      bool near = false;
      for (int dy = -1; dy <= 1 && !near; ++dy)
        for (int dx = -1; dx <= 1 && !near; ++dx) {
          const int nx = x + dx, ny = y + dy;
          // The limits are those of `b`, which may differ in size from `a`; a neighbour outside
          // `b` counts as no ink.
          near = nx >= 0 && ny >= 0 && nx < b.Width() && ny < b.Height() && InkAt(b, nx, ny);
        }
      miss.missing += !near;
    }
  return miss;
}

class PrintRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Skipping, like a failed ASSERT, returns from SetUp, and googletest then does not run the
    // test body.
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    ASSERT_TRUE(testsupport::HavePdfTools()) << "poppler-utils (scripts/install-deps.sh)";
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildDocument(&doc);
    app.frame.SetActiveChildView(&view);
    testsupport::LoadPrintedHatchPattern(app.frame.m_patternTables, out);
    testsupport::AddOneOfEachPrintedKind(doc);
    app.app.SelectPrinter("PDF");
    // Configure dereferences the printer without a check of its own, so a missing one has to stop
    // the test here.
    ASSERT_TRUE(app.app.m_printer);
    pdf = out.File("drawing.pdf");
    // The lambda reads `pdf` when the dialog is asked for, not now. A test can therefore send the
    // output elsewhere by assigning `pdf` after set-up.
    app.app.m_printFilePresenter = [this](const platform::FileDialogRequest& request) {
      ++fileDialogs;
      EXPECT_TRUE(request.save);
      return platform::FileDialogResult{true, {pdf}, 0};
    };
  }

  // The settings as the Print command leaves them: loaded, changed by
  // `edit`, stored.
  template <typename Edit>
  void Configure(int paperCode, int orientation, Edit edit) {
    // Paper and orientation have to be in place before loading, which fills the dialog's layout
    // from them. The edit then works on that filled layout, for example on its usable width.
    app.app.m_printer->paperCode = paperCode;
    app.app.m_nPrintOrientation = orientation;
    CPrintCommandDialog dialog;
    ASSERT_EQ(app.app.LoadPrintSettings(&dialog), 1);
    edit(dialog);
    app.app.StorePrintSettings(&dialog);
  }

  // Members are built in this order and destroyed in reverse: the application outlives the
  // document and the view, and the document exists before the view takes its address.
  testsupport::ScopedApp app;
  CHALVDoc doc;
  CHALVView view{&doc};
  testsupport::TempDir out;
  std::string pdf;
  int fileDialogs = 0;
};

TEST_F(PrintRoadTest, FittedDrawingGivesOnePageOfThePaperAsOriented) {
  struct Case {
    int paper;
    int landscape;
    const char* size;
  };
  // Sizes are in points of 1/72 inch: letter on its side is 11 x 72 = 792 by 8.5 x 72 = 612, and
  // the A4 width is 210 / 25.4 x 72 = 595.28.
  const Case cases[] = {{kLetter, 1, "792 x 612 pts (letter)"}, {kA4, 0, "595.28 x 841.89 pts (A4)"}};
  for (const Case& c : cases) {
    Configure(c.paper, c.landscape, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
    EXPECT_EQ(app.app.m_print.panelColumns, kOnePanelPerSide);
    EXPECT_EQ(view.OnFilePrint(), 1);
    // Both cases write to the same path, so a single page in the second one also shows that the
    // file was replaced and not extended.
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    EXPECT_EQ(testsupport::PdfInfoField(pdf, "Page size"), c.size);
    EXPECT_EQ(testsupport::PdfImageCount(pdf), 0) << "a vector drawing holds no image";
  }
  EXPECT_EQ(fileDialogs, 2);
}

// The page read back from the PDF at the printer's resolution is the
// printing pass drawn by the raster context on a page of the same size,
// within a pixel; and it is the golden page.
TEST_F(PrintRoadTest, ThePageOnPaperIsTheRasterPassAndTheGoldenPage) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) {
    d.SetFitToPaper(true);
    d.Layout().panelMark = 2;
  });
  ASSERT_EQ(view.OnFilePrint(), 1);
  // Reading at the printer's own resolution makes one image pixel one device unit, so the page can
  // be laid over the raster drawing without scaling.
  const testsupport::GreyPage page = testsupport::PdfGreyPage(pdf, platform::kPdfPrinterDpi);
  ASSERT_GT(page.width, 0) << "pdftoppm read no page";
  const platform::Image paper = ImageOf(page);

  const std::optional<platform::PrinterMetrics> metrics = platform::QueryPrinterMetrics(*app.app.m_printer);
  ASSERT_TRUE(metrics);
  ASSERT_EQ(metrics->printingOffset.x, 0) << "the PDF printer's page has no margin";
  ASSERT_EQ(metrics->physicalSize.x, page.width);
  ASSERT_EQ(metrics->physicalSize.y, page.height);
  platform::ImageDC raster(page.width, page.height);
  // Set before drawing, so that the raster context takes part in the pass as a printing device.
  raster.SetPrinting(true);
  view.DrawPrintPanel(raster, *metrics, 0, 0);

  // Both directions are needed: the first finds ink lost on paper, the second finds ink that only
  // the paper has.
  const InkMiss fromRaster = InkMissingFrom(raster.Image(), paper);
  const InkMiss fromPaper = InkMissingFrom(paper, raster.Image());
  // With no ink the number missing would be 0 as well, and the share test below would pass on a
  // blank image.
  ASSERT_GT(fromRaster.ink, 0) << "the raster pass drew nothing";
  ASSERT_GT(fromPaper.ink, 0) << "the page is blank";
  // Glyph outlines are filled by two rasterisers: their edges may differ
  // by a pixel more in a few places.
  constexpr double kGlyphEdgeShare = 0.002;
  // The allowance grows with the ink: 100,000 ink pixels may have at most 200 without a partner.
  EXPECT_LE(fromRaster.missing, fromRaster.ink * kGlyphEdgeShare) << "of " << fromRaster.ink << " ink pixels";
  EXPECT_LE(fromPaper.missing, fromPaper.ink * kGlyphEdgeShare) << "of " << fromPaper.ink << " ink pixels";

  testsupport::CompareWithGolden(paper, "printed_page_letter_landscape.png");
}

// What the hatch adds to the page is its pattern: thin lines rising at 45
// degrees, not a fill of its boundary.
TEST_F(PrintRoadTest, TheHatchPrintsAsItsPatternLines) {
  auto printed = [this](bool withHatch) {
    // Drops the entities added by SetUp, and those of the previous call, so the two prints differ
    // only in the hatch.
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    testsupport::AddOneOfEachPrintedKind(doc, withHatch);
    Configure(kLetter, 1, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
    EXPECT_EQ(view.OnFilePrint(), 1);
    // The image has to be taken before the next call, which prints to the same file.
    return ImageOf(testsupport::PdfGreyPage(pdf, platform::kPdfPrinterDpi));
  };
  const platform::Image with = printed(true);
  const platform::Image without = printed(false);
  ASSERT_GT(with.Width(), 0);
  ASSERT_EQ(with.Width(), without.Width());
  // Accepts ink within one pixel, which absorbs small shifts between the two prints and steps in a
  // slanted line.
  auto nearInk = [](const platform::Image& image, int x, int y) {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx) {
        const int nx = x + dx, ny = y + dy;
        if (nx >= 0 && ny >= 0 && nx < image.Width() && ny < image.Height() && InkAt(image, nx, ny)) return true;
      }
    return false;
  };
  // Ink of the hatch alone; along a line rising to the right, and along
  // one falling.
  constexpr int kStep = 4;
  long hatch = 0, rising = 0, falling = 0;
  int left = with.Width(), right = 0, top = with.Height(), bottom = 0;
  for (int y = 0; y < with.Height(); ++y)
    for (int x = 0; x < with.Width(); ++x) {
      // Ink that also occurs near this place in the print without the hatch belongs to the other
      // entities and is left out.
      if (!InkAt(with, x, y) || nearInk(without, x, y)) continue;
      ++hatch;
      // The right and bottom limits are one past the last ink pixel, so that right - left is the
      // width: ink from 10 to 19 gives 20 - 10 = 10.
      left = std::min(left, x), right = std::max(right, x + 1);
      top = std::min(top, y), bottom = std::max(bottom, y + 1);
      // Image rows count downwards, so a line rising to the right continues at y - kStep.
      rising += nearInk(with, x + kStep, y - kStep);
      falling += nearInk(with, x + kStep, y + kStep);
    }
  ASSERT_GT(hatch, 1000) << "the hatch drew nothing";
  const double area = static_cast<double>(right - left) * (bottom - top);
  // Thin lines cover little of their bounding box, while a filled boundary would cover nearly all
  // of it.
  EXPECT_LT(hatch, 0.2 * area) << "the hatch is a fill, not lines";
  // The boundary is 50 x 40 units: its lines span a box of that shape.
  EXPECT_NEAR(static_cast<double>(right - left) / (bottom - top), 50.0 / 40.0, 0.1);
  // Not all pixels can pass, because the step leads off the line near its upper end. Of 10,000
  // hatch pixels more than 8,000 must find ink up the diagonal and fewer than 2,000 down it.
  EXPECT_GT(rising, 0.8 * hatch);
  EXPECT_LT(falling, 0.2 * hatch);
}

TEST_F(PrintRoadTest, PanelsAndCopiesEachGiveTheirPages) {
  struct Case {
    int copies;
    int pages;
  };
  // Each copy repeats all four panels: 1 x 4 = 4 pages and 2 x 4 = 8.
  for (const Case& c : {Case{1, 4}, Case{2, 8}}) {
    Configure(kLetter, 1, [&c](CPrintCommandDialog& d) {
      d.SetFitToPaper(false);
      // Twice the usable area both ways: 2 x 2 panels.
      d.SetPrintWidth(d.Layout().usableWidth * 1.5f);
      d.SetPrintHeight(d.Layout().usableHeight * 1.5f);
      d.Layout().copies = c.copies;
      d.Layout().markPanelNumber = 1;
      d.Layout().panelMark = 2;
    });
    ASSERT_EQ(app.app.m_print.panelColumns, 2);
    ASSERT_EQ(app.app.m_print.panelRows, 2);
    // The device is asked for no copies, so the extra ones have to appear as pages of the file.
    EXPECT_EQ(app.app.m_print.deviceCopies, 0) << "the PDF printer makes no copies";
    EXPECT_EQ(view.OnFilePrint(), 1);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), c.pages);
  }
  // The file now holds the last case, the one with two copies.
  const std::string text = testsupport::PdfText(pdf);
  for (const char* number : {"(1,1)", "(2,1)", "(1,2)", "(2,2)"})
    EXPECT_NE(text.find(number), std::string::npos) << number;
}

TEST_F(PrintRoadTest, APanelRangePrintsOnlyItsPanels) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) {
    d.SetFitToPaper(false);
    d.SetPrintWidth(d.Layout().usableWidth * 1.5f);
    d.SetPrintHeight(d.Layout().usableHeight * 1.5f);
    d.Layout().allPanels = 0;
    // The range includes both ends: panels 2 and 3 of the four give two pages.
    d.Layout().firstPanel = 2;
    d.Layout().lastPanel = 3;
  });
  EXPECT_EQ(view.OnFilePrint(), 1);
  EXPECT_EQ(testsupport::PdfPageCount(pdf), 2);
}

TEST_F(PrintRoadTest, PrintingKeepsTheModifiedFlagAndTheView) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
  constexpr std::int32_t kGreyPaper = 0x02C0C0C0;
  app.app.m_crPaperColor = kGreyPaper;
  // Both states are tried, since printing might either set the flag or clear it.
  for (bool modified : {false, true}) {
    doc.SetModifiedFlag(modified);
    const double zoom = view.currentView.viewZoom;
    const double origin[2] = {view.viewOrigin[0], view.viewOrigin[1]};
    EXPECT_EQ(view.OnFilePrint(), 1);
    EXPECT_EQ(doc.IsModified(), modified);
    EXPECT_EQ(view.currentView.viewZoom, zoom);
    EXPECT_EQ(view.viewOrigin[0], origin[0]);
    EXPECT_EQ(view.viewOrigin[1], origin[1]);
    // The working values of the print pass must be back at rest once the job ends.
    EXPECT_EQ(view.printOffset[0], 0.0);
    EXPECT_EQ(app.app.m_print.printingInProgress, 0);
    EXPECT_EQ(app.app.m_crPaperColor, kGreyPaper);
  }
}

TEST_F(PrintRoadTest, AJobThatCannotStartIsReportedAndLosesNothing) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
  // The folder is never created, so the file dialog succeeds and the job fails only when the file
  // is to be opened.
  pdf = out.File("missing-folder/drawing.pdf");
  const std::size_t entities = static_cast<std::size_t>(doc.GetEntityCount());
  doc.SetModifiedFlag(true);
  testsupport::RecordingMessageBox boxes;
  EXPECT_EQ(view.OnFilePrint(), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_EQ(boxes.boxes[0].text, "Could not start print job.");
  EXPECT_EQ(boxes.boxes[0].modalFlagWhileShown, 1);
  EXPECT_TRUE(doc.IsModified());
  EXPECT_EQ(static_cast<std::size_t>(doc.GetEntityCount()), entities);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

// The disk fills up while the file is written: the print says why and
// does not count as printed.
TEST_F(PrintRoadTest, AFileThatCannotBeWrittenIsReportedAndNotPrinted) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
  // This Linux device opens normally but fails every write with "No space left on device", so the
  // error arises during writing and not at the start of the job.
  pdf = "/dev/full";
  testsupport::RecordingMessageBox boxes;
  EXPECT_EQ(view.OnFilePrint(), 0);
  ASSERT_EQ(boxes.boxes.size(), 1u);
  EXPECT_NE(boxes.boxes[0].text.find("/dev/full"), std::string::npos) << boxes.boxes[0].text;
  EXPECT_NE(boxes.boxes[0].text.find("No space"), std::string::npos) << boxes.boxes[0].text;
}

TEST_F(PrintRoadTest, ACancelledFileNamePrintsNothing) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
  // A default result stands for a dialog closed without a choice. It replaces the presenter from
  // SetUp, so `fileDialogs` is not counted here.
  app.app.m_printFilePresenter = [](const platform::FileDialogRequest&) { return platform::FileDialogResult{}; };
  EXPECT_EQ(view.OnFilePrint(), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintRoadTest, AMissingPrinterShowsTheFourCreateDcMessages) {
  app.app.m_printer = platform::PrinterRecord{"CUPS", "gone", "ipp://gone", 1, 1, 1, -4, 0};
  testsupport::RecordingMessageBox boxes;
  CPrintCommandDialog dialog;
  // A copy, not a reference, so that it keeps the values from before the failed load.
  const PrintLayout before = dialog.Layout();
  EXPECT_EQ(app.app.LoadPrintSettings(&dialog), 0);
  // Must hold before the boxes are indexed. The error text, driver, printer name and port each
  // come in a box of their own.
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes[0].text, "CreateDC ERROR!");
  EXPECT_EQ(boxes.boxes[1].text, "CUPS");
  EXPECT_EQ(boxes.boxes[2].text, "gone");
  EXPECT_EQ(boxes.boxes[3].text, "ipp://gone");
  EXPECT_EQ(dialog.Layout().paperWidth, before.paperWidth);
}

TEST_F(PrintRoadTest, LoadingFillsTheLayoutInTheChosenUnit) {
  // The unit is given as its number per inch, here millimetres, so the top margin of 12.7 is half
  // an inch and A4 on its side measures 297 by 210.
  app.app.m_dPrintUnit = 25.4;
  app.app.m_printer->paperCode = kA4;
  app.app.m_nPrintOrientation = 1;
  CPrintCommandDialog dialog;
  ASSERT_EQ(app.app.LoadPrintSettings(&dialog), 1);
  const PrintLayout& l = dialog.Layout();
  EXPECT_EQ(l.units, 3);
  EXPECT_FLOAT_EQ(l.topMargin, 12.7f);
  EXPECT_NEAR(l.paperWidth, 297.0f, 1e-3);
  EXPECT_NEAR(l.paperHeight, 210.0f, 1e-3);
  EXPECT_EQ(l.printToFile, 1) << "the PDF printer's port is FILE:";
  EXPECT_EQ(l.portIsFile, 1);
  EXPECT_EQ(l.fitToPaper, 1) << "no scale yet turns the fit on";
  EXPECT_GT(l.drawingWidth, 0.0f);
  // The small factor leaves room for float rounding when the fitted width equals the usable width.
  EXPECT_LE(l.printWidth, l.usableWidth * 1.0001f);
}

}  // namespace
