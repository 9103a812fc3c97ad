// Printing a drawing through the print road to the built-in PDF printer:
// pages, paper, panels, copies, marks and numbers read back from the PDF.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/print.h"
#include "support/appfixture.h"
#include "support/pdftools.h"
#include "support/printfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "view/halvview.h"

namespace {

constexpr int kLetter = 1;
constexpr int kA4 = 9;
constexpr int kOnePanelPerSide = 1;

class PrintRoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    ASSERT_TRUE(testsupport::HavePdfTools()) << "poppler-utils (scripts/install-deps.sh)";
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    app.frame.SetActiveChildDocument(&doc);
    app.frame.SetActiveChildView(&view);
    testsupport::AddOneOfEachPrintedKind(doc);
    app.app.SelectPrinter("PDF");
    ASSERT_TRUE(app.app.m_printer);
    pdf = out.File("drawing.pdf");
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
    app.app.m_printer->paperCode = paperCode;
    app.app.m_nPrintOrientation = orientation;
    CPrintCommandDialog dialog;
    ASSERT_EQ(app.app.LoadPrintSettings(&dialog), 1);
    edit(dialog);
    app.app.StorePrintSettings(&dialog);
  }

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
  const Case cases[] = {{kLetter, 1, "792 x 612 pts (letter)"}, {kA4, 0, "595 x 842 pts (A4)"}};
  for (const Case& c : cases) {
    Configure(c.paper, c.landscape, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
    EXPECT_EQ(app.app.m_print.panelColumns, kOnePanelPerSide);
    EXPECT_EQ(view.OnFilePrint(), 1);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
    EXPECT_EQ(testsupport::PdfInfoField(pdf, "Page size"), c.size);
    EXPECT_EQ(testsupport::PdfImageCount(pdf), 0) << "a vector drawing holds no image";
  }
  EXPECT_EQ(fileDialogs, 2);
}

TEST_F(PrintRoadTest, PanelsAndCopiesEachGiveTheirPages) {
  struct Case {
    int copies;
    int pages;
  };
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
    EXPECT_EQ(app.app.m_print.deviceCopies, 0) << "the PDF printer makes no copies";
    EXPECT_EQ(view.OnFilePrint(), 1);
    EXPECT_EQ(testsupport::PdfPageCount(pdf), c.pages);
  }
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
  for (bool modified : {false, true}) {
    doc.SetModifiedFlag(modified);
    const double zoom = view.currentView.viewZoom;
    const double origin[2] = {view.viewOrigin[0], view.viewOrigin[1]};
    EXPECT_EQ(view.OnFilePrint(), 1);
    EXPECT_EQ(doc.IsModified(), modified);
    EXPECT_EQ(view.currentView.viewZoom, zoom);
    EXPECT_EQ(view.viewOrigin[0], origin[0]);
    EXPECT_EQ(view.viewOrigin[1], origin[1]);
    EXPECT_EQ(view.printOffset[0], 0.0);
    EXPECT_EQ(app.app.m_print.printingInProgress, 0);
    EXPECT_EQ(app.app.m_crPaperColor, kGreyPaper);
  }
}

TEST_F(PrintRoadTest, AJobThatCannotStartIsReportedAndLosesNothing) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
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

TEST_F(PrintRoadTest, ACancelledFileNamePrintsNothing) {
  Configure(kLetter, 1, [](CPrintCommandDialog& d) { d.SetFitToPaper(true); });
  app.app.m_printFilePresenter = [](const platform::FileDialogRequest&) { return platform::FileDialogResult{}; };
  EXPECT_EQ(view.OnFilePrint(), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf));
}

TEST_F(PrintRoadTest, AMissingPrinterShowsTheFourCreateDcMessages) {
  app.app.m_printer = platform::PrinterRecord{"CUPS", "gone", "ipp://gone", 1, 1, 1, -4, 0};
  testsupport::RecordingMessageBox boxes;
  CPrintCommandDialog dialog;
  const PrintLayout before = dialog.Layout();
  EXPECT_EQ(app.app.LoadPrintSettings(&dialog), 0);
  ASSERT_EQ(boxes.boxes.size(), 4u);
  EXPECT_EQ(boxes.boxes[0].text, "CreateDC ERROR!");
  EXPECT_EQ(boxes.boxes[1].text, "CUPS");
  EXPECT_EQ(boxes.boxes[2].text, "gone");
  EXPECT_EQ(boxes.boxes[3].text, "ipp://gone");
  EXPECT_EQ(dialog.Layout().paperWidth, before.paperWidth);
}

TEST_F(PrintRoadTest, LoadingFillsTheLayoutInTheChosenUnit) {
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
  EXPECT_LE(l.printWidth, l.usableWidth * 1.0001f);
}

}  // namespace
