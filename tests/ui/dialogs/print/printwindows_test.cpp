// The print windows on the real dialogs, driven as a user drives them: the
// progress window's Cancel, the preview's pick, zoom, exclusions, margin
// drag and corner resize, the Print command dialog with its refused
// fields, Cancel and Preview, the Print Options' Cancel, and the material
// list's save and print. Every printed page goes to the built-in PDF
// printer and is read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialoginput.h"
#include "platform/print/print.h"
#include "support/appfixture.h"
#include "support/golden.h"
#include "support/later.h"
#include "support/pdftools.h"
#include "support/printfixture.h"
#include "support/recordingmessagebox.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/print/materiallist.h"
#include "ui/dialogs/print/materiallistdialog.h"
#include "ui/dialogs/print/previewdialog.h"
#include "ui/dialogs/print/printcommanddialog.h"
#include "ui/dialogs/print/printingdialog.h"
#include "ui/dialogs/print/printoptionsdialog.h"
#include "view/halvview.h"

namespace {

// Runs the print windows inside the application's own message loop and checks both the settings
// they leave and the PDF that is printed. Configure() stores the starting settings, then InModal()
// queues the user's steps and starts a command that blocks in its dialog until those steps close
// it. The Print buttons do not print at once: they leave kCmdPrintPages in m_wNextCommand, and a
// test that wants pages calls OnFilePrint afterwards. File prompts are answered by a presenter,
// which shares its answer and the last request with the tests through the fixture.
constexpr int kLetter = 1;
constexpr int kLandscape = 1;
constexpr std::uint16_t kCmdPrintPages = 10003;
constexpr int kPrintCommandTemplate = 8015;

using platform::kMkLButton;
using platform::kWmLButtonDown;
using platform::kWmLButtonUp;
using platform::kWmMouseMove;
using platform::kWmRButtonDown;
using platform::kWmRButtonUp;

class PrintWindowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Without a widget application the tests are skipped, while missing PDF tools are a failure.
    // Either one keeps the test body from running.
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    ASSERT_TRUE(testsupport::HavePdfTools()) << "poppler-utils (scripts/install-deps.sh)";
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    view.SetClientSize(640, 480);
    view.InitialiseViewParameters();
    // PrintDrawing is given no document, so the document and view of the fixture are made the
    // active ones.
    app.frame.SetActiveChildDocument(&doc);
    app.frame.SetActiveChildView(&view);
    testsupport::LoadPrintedHatchPattern(app.frame.m_patternTables, out);
    testsupport::AddOneOfEachPrintedKind(doc);
    app.app.SelectPrinter("PDF");
    // The printer record is written to just below, so a failed selection has to stop the test
    // here.
    ASSERT_TRUE(app.app.m_printer);
    app.app.m_printer->paperCode = kLetter;
    app.app.m_nPrintOrientation = kLandscape;
    pdf = out.File("drawing.pdf");
    // Stands in for the file dialog. It keeps the request for later checks and reads `answer` at
    // the moment of the call, so a test can direct each prompt to another file; an empty answer
    // means the usual PDF.
    app.app.m_printFilePresenter = [this](const platform::FileDialogRequest& request) {
      lastRequest = request;
      return platform::FileDialogResult{true, {answer.empty() ? pdf : answer}, 0};
    };
  }

  // The settings as the Print command leaves them: fitted, or over 2 x 2
  // panels.
  void Configure(bool twoByTwo) {
    // This dialog is not shown. It only carries the layout from the stored settings and back to
    // them.
    CPrintCommandDialog dialog;
    ASSERT_EQ(app.app.LoadPrintSettings(&dialog), 1);
    dialog.SetFitToPaper(!twoByTwo);
    if (twoByTwo) {
      // One and a half times the usable size rounds up to two panels each way. Fit is switched off
      // first, since it would hold the print to one panel.
      dialog.SetPrintWidth(dialog.Layout().usableWidth * 1.5f);
      dialog.SetPrintHeight(dialog.Layout().usableHeight * 1.5f);
      dialog.Layout().centreDrawing = 0;
    }
    app.app.StorePrintSettings(&dialog);
    app.app.m_nPrintFitToPaper = twoByTwo ? 0 : 1;
    app.app.m_print.scale = dialog.Layout().scale;
  }

  // Runs `steps` in the next modal dialog; they must end it.
  template <typename Run>
  auto InModal(std::function<void(platform::Dialog&)> steps, Run run) {
    // The steps are queued before run() is called, because run() does not return while the dialog
    // is open. They are reached from within the dialog's own loop.
    testsupport::Later later(app.app.m_messageLoop, [steps] {
      platform::Dialog* running = platform::Dialog::RunningModal();
      // A failed assertion leaves only the queued function; the test body goes on after run()
      // returns.
      ASSERT_NE(running, nullptr);
      steps(*running);
    });
    return run();
  }

  // A preview-area point in the dialog's client coordinates.
  static platform::IntPoint AreaPoint(const CPrintPreviewDialog& p, int x, int y) {
    const std::optional<platform::Rect> area = p.DlgItemRect(CPrintPreviewDialog::kPreviewArea);
    return {area->left + x, area->top + y};
  }
  static void Click(CPrintPreviewDialog& p, int x, int y, bool right = false) {
    const platform::IntPoint at = AreaPoint(p, x, y);
    platform::MouseAtDialogPoint(p, right ? kWmRButtonDown : kWmLButtonDown, at.x, at.y);
    platform::MouseAtDialogPoint(p, right ? kWmRButtonUp : kWmLButtonUp, at.x, at.y);
  }
  static void Drag(CPrintPreviewDialog& p, platform::IntPoint from, platform::IntPoint to) {
    const platform::IntPoint a = AreaPoint(p, from.x, from.y), b = AreaPoint(p, to.x, to.y);
    platform::MouseAtDialogPoint(p, kWmLButtonDown, a.x, a.y);
    // The drag passes through a halfway point, so that the dialog sees movement with the button
    // held before the final position arrives.
    platform::MouseAtDialogPoint(p, kWmMouseMove, (a.x + b.x) / 2, (a.y + b.y) / 2, kMkLButton);
    platform::MouseAtDialogPoint(p, kWmMouseMove, b.x, b.y, kMkLButton);
    platform::MouseAtDialogPoint(p, kWmLButtonUp, b.x, b.y);
  }
  static platform::IntPoint Middle(const platform::IntRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }
  // The middle of panel (i, j) of the grid as shown (an armed zoom shows
  // the grid at the zoom before it).
  static platform::IntPoint PanelMiddle(const CPrintPreviewDialog& p, int i, int j) {
    const PreviewGeometry& g = p.geometry;
    const int zoom = p.zoomArmed ? g.previousZoom : g.zoom;
    // The size of one panel in pixels at the zoom shown. With two columns and the grid centred at
    // 1, panel 0 has its middle half a panel left of the area's middle and panel 1 half a panel
    // right of it.
    const double q = g.layout.usableWidth / g.scale * zoom, v = g.layout.usableHeight / g.scale * zoom;
    return {static_cast<int>(g.width / 2 - q * (g.gridCentreX - i) + q / 2),
            static_cast<int>(g.height / 2 - v * (g.gridCentreY - j) + v / 2)};
  }

  testsupport::ScopedApp app;
  CHALVDoc doc;
  // Declared after the document because it is given the document's address.
  CHALVView view{&doc};
  testsupport::TempDir out;
  std::string pdf;
  std::string answer;
  platform::FileDialogRequest lastRequest;
};

// ---- Progress window ------------------------------------------------------------------------

TEST_F(PrintWindowsTest, CancelBeforeTheFirstPanelPrintsNoPage) {
  Configure(false);
  std::string what, device, port;
  // The steps run while OnFilePrint below is at work. The progress window is reached through the
  // application's pointer to it.
  testsupport::Later later(app.app.m_messageLoop, [&] {
    platform::Dialog* progress = app.app.m_pPrintProgress;
    ASSERT_NE(progress, nullptr);
    EXPECT_TRUE(progress->IsVisible());
    // The texts are copied now and compared later, as the window is gone once the job has ended.
    what = progress->GetDlgItemText(CPrintingDialog::kWhatText);
    device = progress->GetDlgItemText(CPrintingDialog::kDeviceText);
    port = progress->GetDlgItemText(CPrintingDialog::kPortText);
    EXPECT_TRUE(progress->ClickButton(platform::kIdCancelButton));
  });
  EXPECT_EQ(view.OnFilePrint(), 0);
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "an aborted job leaves no file";
  EXPECT_EQ(what, doc.GetTitle());
  EXPECT_EQ(device, "PDF");
  EXPECT_EQ(port, "on FILE:");
  EXPECT_EQ(app.app.m_pPrintProgress, nullptr);
  // A cancel request left standing would stop the next job as well, which the second print below
  // makes sure of.
  EXPECT_EQ(app.frame.m_nBreak, 0) << "the request ends with its job";
  // The next job prints: a new window starts without a request.
  EXPECT_EQ(view.OnFilePrint(), 1);
  EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
}

// ---- Preview --------------------------------------------------------------------------------

TEST_F(PrintWindowsTest, PreviewOfAFittedDrawingPicksDragsAMarginAndPrintsThePanel) {
  Configure(false);
  float marginBefore = 0, marginAfter = 0;
  std::string valueBox;
  const int result = InModal(
      [&](platform::Dialog& d) {
        auto* p = dynamic_cast<CPrintPreviewDialog*>(&d);
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->geometry.viewMode, PreviewGeometry::kOnePanel);
        EXPECT_EQ(p->GetDlgItemText(CPrintPreviewDialog::kPanelText), "Panel: 1x1 of 1x1");
        EXPECT_EQ(p->GetDlgItemText(CPrintPreviewDialog::kPrinterText), "PDF  FILE:");
        EXPECT_TRUE(p->IsDlgItemEnabled(CPrintPreviewDialog::kZoomInButton));
        EXPECT_FALSE(p->IsDlgItemEnabled(CPrintPreviewDialog::kZoomOutButton));
        // While this is set, a left click in the area picks a panel and does not start a drag.
        EXPECT_EQ(p->pickMode, 1);
        // The picture is taken before any click, while the preview still shows the stored
        // settings.
        testsupport::CompareWithGolden(p->GrabDlgItem(CPrintPreviewDialog::kPreviewArea), "print_preview_fitted.png",
                                       0.01);
        EXPECT_GE(p->entityPassCount, 1) << "Preview Drawing draws the entities";
        // The first click picks the panel.
        Click(*p, p->geometry.width / 2, p->geometry.height / 2);
        EXPECT_EQ(p->pickMode, 0);
        EXPECT_TRUE(p->IsDlgItemShown(CPrintPreviewDialog::kShowAllButton));
        EXPECT_FALSE(p->IsDlgItemShown(CPrintPreviewDialog::kZoomInButton));
        // The left margin marker dragged 12 pixels to the right.
        marginBefore = p->geometry.layout.leftMargin;
        // The first marker belongs to the left margin. Its place is read after the pick, so that
        // it comes from the view now shown.
        const platform::IntPoint from = Middle(p->geometry.markers[0]);
        const platform::IntPoint at = AreaPoint(*p, from.x, from.y);
        // The mouse messages are sent one by one here, because the value box has to be looked at
        // between the move and the release.
        platform::MouseAtDialogPoint(*p, kWmLButtonDown, at.x, at.y);
        platform::MouseAtDialogPoint(*p, kWmMouseMove, at.x + 12, at.y, kMkLButton);
        EXPECT_TRUE(p->IsDlgItemShown(CPrintPreviewDialog::kValueBox));
        valueBox = p->GetDlgItemText(CPrintPreviewDialog::kValueBox);
        platform::MouseAtDialogPoint(*p, kWmLButtonUp, at.x + 12, at.y);
        EXPECT_FALSE(p->IsDlgItemShown(CPrintPreviewDialog::kValueBox));
        marginAfter = p->geometry.layout.leftMargin;
        // A margin moved by hand ends both fitting and centring.
        EXPECT_EQ(p->geometry.layout.fitToPaper, 0);
        EXPECT_EQ(p->geometry.layout.centreDrawing, 0);
        // Twelve pixels times the scale in inches per pixel, give or take one pixel of rounding.
        EXPECT_NEAR(marginAfter - marginBefore, 12 * p->geometry.scale, p->geometry.scale);
        char shown[32];
        std::snprintf(shown, sizeof shown, "%.2f", marginAfter);
        // The box showed the margin of the last move, and the release must not have changed it.
        EXPECT_EQ(valueBox, shown);
        EXPECT_TRUE(p->ClickButton(CPrintPreviewDialog::kPrintButton));
      },
      [&] { return app.app.PrintDrawing(); });
  EXPECT_EQ(result, 1);
  // The preview has only asked for the print; no page is written in this test.
  EXPECT_EQ(app.app.m_wNextCommand, kCmdPrintPages);
  EXPECT_EQ(app.app.m_print.panelMode, CPrintPreviewDialog::kPrintCurrentPanel);
  EXPECT_NEAR(app.app.m_fLeftMargin, marginAfter, 1e-4) << "inches in, inches out";
  EXPECT_EQ(app.app.m_nPrintFitToPaper, 0);
}

TEST_F(PrintWindowsTest, PanelGridZoomsPicksAndExcludesAndThePrintLeavesTheExcludedPanelOut) {
  Configure(true);
  // The steps below rely on a 2 x 2 grid, so a wrong setup is caught before the dialog opens.
  ASSERT_EQ(app.app.m_print.panelColumns, 2);
  const int result = InModal(
      [&](platform::Dialog& d) {
        // A cast to a reference throws if another dialog is running, so no null check is needed.
        auto& p = dynamic_cast<CPrintPreviewDialog&>(d);
        EXPECT_EQ(p.geometry.viewMode, PreviewGeometry::kAllPanels);
        EXPECT_EQ(p.GetDlgItemText(CPrintPreviewDialog::kPanelText), "Panel: All (2 x 2)");
        testsupport::CompareWithGolden(p.GrabDlgItem(CPrintPreviewDialog::kPreviewArea), "print_preview_grid.png", 0.01);
        // A right click toggles the panel under it; one outside the grid
        // still chooses to print the panels not excluded.
        const platform::IntPoint second = PanelMiddle(p, 1, 0);
        Click(p, second.x, second.y, true);
        EXPECT_EQ(p.geometry.exclusions, (std::vector<std::int32_t>{0, 0, 1, 0}));
        Click(p, second.x, second.y, true);
        EXPECT_EQ(p.geometry.exclusions, (std::vector<std::int32_t>{0, 0, 0, 0}));
        // Set to another value first, so that the change made by the click outside the grid can be
        // seen.
        p.panelPrintChoice = CPrintPreviewDialog::kPrintAllPanels;
        Click(p, 1, 1, true);
        EXPECT_EQ(p.panelPrintChoice, CPrintPreviewDialog::kPrintUnexcluded);
        // Zoom In twice before the click zooms once; the click centres on
        // the panel under it.
        EXPECT_TRUE(p.ClickButton(CPrintPreviewDialog::kZoomInButton));
        // The first press only arms the zoom, and pressing again before the click must leave it at
        // 2.
        EXPECT_TRUE(p.ClickButton(CPrintPreviewDialog::kZoomInButton));
        EXPECT_EQ(p.geometry.zoom, 2);
        // The zoom is armed but not yet drawn, so this point is worked out at the previous zoom,
        // where the user still sees the grid.
        const platform::IntPoint last = PanelMiddle(p, 1, 1);
        Click(p, last.x, last.y);
        EXPECT_EQ(p.zoomArmed, 0);
        EXPECT_EQ(p.pickMode, 1) << "the zoom click does not pick";
        // 1.5 is the middle of the second panel counted from 0, which is the one clicked.
        EXPECT_DOUBLE_EQ(p.geometry.gridCentreX, 1.5);
        EXPECT_DOUBLE_EQ(p.geometry.gridCentreY, 1.5);
        EXPECT_TRUE(p.IsDlgItemEnabled(CPrintPreviewDialog::kZoomOutButton));
        // Back out, exclude the bottom-left panel and print the rest.
        EXPECT_TRUE(p.ClickButton(CPrintPreviewDialog::kZoomOutButton));
        // Zoom Out waits for a click too. Any point will do, because at zoom 1 the whole grid is
        // centred again.
        Click(p, last.x, last.y);
        EXPECT_EQ(p.geometry.zoom, 1);
        EXPECT_FALSE(p.IsDlgItemEnabled(CPrintPreviewDialog::kZoomOutButton));
        // Worked out again because the zoom has changed since the last point. The first column's
        // lower panel has flag 0 * 2 + 1 = 1.
        const platform::IntPoint bottomLeft = PanelMiddle(p, 0, 1);
        Click(p, bottomLeft.x, bottomLeft.y, true);
        EXPECT_EQ(p.geometry.exclusions, (std::vector<std::int32_t>{0, 1, 0, 0}));
        EXPECT_TRUE(p.ClickButton(CPrintPreviewDialog::kPrintButton));
      },
      [&] { return app.app.PrintDrawing(); });
  EXPECT_EQ(result, 1);
  EXPECT_EQ(app.app.m_print.panelMode, CPrintPreviewDialog::kPrintUnexcluded);
  ASSERT_EQ(app.app.m_wNextCommand, kCmdPrintPages);
  // The test takes over the waiting command: it clears it and runs the print itself.
  app.app.m_wNextCommand = 0;
  EXPECT_EQ(view.OnFilePrint(), 1);
  EXPECT_EQ(testsupport::PdfPageCount(pdf), 3) << "four panels less the excluded one";
  const std::string text = testsupport::PdfText(pdf);
  // The excluded panel is column 1, row 2, so its label must not be found on any of the three
  // pages.
  EXPECT_EQ(text.find("(1,2)"), std::string::npos);
}

TEST_F(PrintWindowsTest, APickedPanelIsShownAlone) {
  Configure(true);
  InModal(
      [&](platform::Dialog& d) {
        auto& p = dynamic_cast<CPrintPreviewDialog&>(d);
        const platform::IntPoint last = PanelMiddle(p, 1, 1);
        Click(p, last.x, last.y);
        EXPECT_EQ(p.geometry.viewMode, PreviewGeometry::kOnePanel);
        // The caption counts from 1, so the panel clicked as (1, 1) reads 2x2.
        EXPECT_EQ(p.GetDlgItemText(CPrintPreviewDialog::kPanelText), "Panel: 2x2 of 2x2");
        EXPECT_TRUE(p.ClickButton(CPrintPreviewDialog::kShowAllButton));
        EXPECT_EQ(p.geometry.viewMode, PreviewGeometry::kAllPanels);
        // Going back to the grid also turns picking on again, so another panel can be chosen.
        EXPECT_EQ(p.pickMode, 1);
        EXPECT_TRUE(p.ClickButton(platform::kIdCancelButton));
      },
      [&] { return app.app.PrintDrawing(); });
  EXPECT_EQ(app.app.m_wNextCommand, 0);
}

TEST_F(PrintWindowsTest, DraggingACornerHandleScalesTheDrawingAboutTheOppositeCorner) {
  Configure(true);
  const double scaleBefore = app.app.m_print.scale;
  InModal(
      [&](platform::Dialog& d) {
        auto& p = dynamic_cast<CPrintPreviewDialog&>(d);
        // The grid without pick mode, as after Print Options changed the
        // panel count.
        p.pickMode = 0;
        const platform::IntRect box = p.geometry.drawingRect;
        const float width = p.geometry.layout.printWidth;
        // Two pixels inside the corner, so that the press lands on the small handle and not beside
        // it.
        const platform::IntPoint corner{box.right - 2, box.bottom - 2};
        // Only x moves, by two fifths of the width to the left. Three fifths remain, and the
        // height has to follow to keep the proportions.
        Drag(p, corner, {corner.x - box.Width() * 2 / 5, corner.y});
        EXPECT_EQ(p.geometry.drawingRect.left, box.left);
        EXPECT_EQ(p.geometry.drawingRect.top, box.top);
        const float factor = p.geometry.layout.printWidth / width;
        // The tolerance covers whole pixels and the two-pixel distance from the corner.
        EXPECT_NEAR(factor, 0.6f, 0.03f);
        EXPECT_EQ(p.geometry.layout.fitToPaper, 0);
        // Past the opposite corner nothing changes.
        const platform::IntRect resized = p.geometry.drawingRect;
        const platform::IntPoint handle = AreaPoint(p, resized.right - 2, resized.bottom - 2);
        const platform::IntPoint past = AreaPoint(p, resized.left - 20, resized.top - 20);
        platform::MouseAtDialogPoint(p, kWmLButtonDown, handle.x, handle.y);
        platform::MouseAtDialogPoint(p, kWmMouseMove, past.x, past.y, kMkLButton);
        // Checked while the button is still held, so the move itself must have been refused.
        EXPECT_EQ(p.geometry.drawingRect, resized);
        platform::MouseAtDialogPoint(p, kWmLButtonUp, past.x, past.y);
        EXPECT_TRUE(p.ClickButton(platform::kIdCancelButton));
      },
      [&] { return app.app.PrintDrawing(); });
  // The drag changed only the preview's own layout, which reaches the settings when it is
  // accepted.
  EXPECT_EQ(app.app.m_print.scale, scaleBefore) << "Cancel keeps the settings";
}

TEST_F(PrintWindowsTest, PrintOptionsCancelPutsBackThePanelTableAScaleEditReplaced) {
  Configure(true);
  app.app.AllocPanelTable(2, 2);
  // One panel is marked so that the old table can be told from a new one, which would hold only
  // zeros.
  app.app.m_print.panelTable[1] = 1;
  // A copy, because the edit below replaces the table itself.
  const std::vector<std::int32_t> table = app.app.m_print.panelTable;
  InModal(
      [&](platform::Dialog& d) {
        auto& p = dynamic_cast<CPrintPreviewDialog&>(d);
        // A second set of steps for the dialog opened from the preview. The Options button blocks
        // until that dialog closes, so these steps run inside the click and the references they
        // hold stay valid.
        testsupport::Later options(app.app.m_messageLoop, [&] {
          platform::Dialog* o = platform::Dialog::RunningModal();
          ASSERT_NE(o, nullptr);
          platform::ActivateDialog(*o);
          EXPECT_EQ(o->Caption(), "Halvorine Print Options");
          o->SetFocusToDlgItem(CPrintAreaDialog::kScaleField);
          // The old number is selected so that typing replaces it and does not add to it.
          o->SelectDlgItemText(CPrintAreaDialog::kScaleField);
          platform::TypeKeys(*o, "0.01");
          // Leaving the field is what applies the number. At scale 0.01 the drawing fits on one
          // panel, hence a table with a single zero.
          o->SetFocusToDlgItem(CPrintAreaDialog::kHeightField);
          EXPECT_EQ(app.app.m_print.panelTable, (std::vector<std::int32_t>{0})) << "Scale replaced the table";
          o->ClickButton(platform::kIdCancelButton);
        });
        p.ClickButton(CPrintPreviewDialog::kOptionsButton);
        // The edit had already reached the shared settings, so Cancel has to restore the old
        // table, the marked panel included.
        EXPECT_EQ(app.app.m_print.panelTable, table);
        EXPECT_EQ(p.GetDlgItemText(CPrintPreviewDialog::kPanelText), "Panel: All (2 x 2)");
        p.ClickButton(platform::kIdCancelButton);
      },
      [&] { return app.app.PrintDrawing(); });
}

// ---- Print command dialog -----------------------------------------------------------------------

TEST_F(PrintWindowsTest, PrintCommandDialogRefusesAZeroScaleAndCancelPutsBackTheFit) {
  Configure(false);
  // Catches the refusal's message, which would otherwise wait for a user.
  testsupport::RecordingMessageBox messages;
  InModal(
      [&](platform::Dialog& d) {
        platform::ActivateDialog(d);
        EXPECT_EQ(d.Template().id, kPrintCommandTemplate);
        EXPECT_EQ(d.GetDlgItemText(3573), "PDF");
        EXPECT_EQ(d.GetDlgItemText(CPrintAreaDialog::kUnitsCombo), "Inches");
        EXPECT_EQ(d.GetDlgItemText(3596), "1");
        EXPECT_EQ(d.GetDlgItemText(CPrintAreaDialog::kOrientationText), "Landscape");
        EXPECT_TRUE(d.IsDlgButtonChecked(CPrintAreaDialog::kPrintToFileCheck));
        EXPECT_FALSE(d.IsDlgItemEnabled(CPrintAreaDialog::kPrintToFileCheck)) << "the port is FILE:";
        EXPECT_FALSE(d.IsDlgItemEnabled(CPrintAreaDialog::kScaleField)) << "fit to paper is on";
        // Fit goes off first because the scale field is disabled while it is on.
        platform::ClickDlgItem(d, CPrintAreaDialog::kFitCheck);
        EXPECT_EQ(app.app.m_nPrintFitToPaper, 0) << "the switch reaches the settings at once";
        EXPECT_TRUE(d.IsDlgItemEnabled(CPrintAreaDialog::kScaleField));
        d.SetFocusToDlgItem(CPrintAreaDialog::kScaleField);
        d.SelectDlgItemText(CPrintAreaDialog::kScaleField);
        // Zero is refused only when the focus tries to leave for the height field, and the focus
        // then comes back.
        platform::TypeKeys(d, "0");
        d.SetFocusToDlgItem(CPrintAreaDialog::kHeightField);
        EXPECT_EQ(d.FocusedDlgItem(), CPrintAreaDialog::kScaleField) << "the refused field keeps the focus";
        EXPECT_TRUE(d.ClickButton(platform::kIdCancelButton));
      },
      [&] {
        app.app.RunPrintDialog(&doc);
        return 0;
      });
  // One message only: Cancel does not check the refused field a second time.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text, "Please enter a number between 0.000 and 10000000000.000");
  // The switch had changed this setting while the dialog was open, so Cancel must undo it and not
  // merely close.
  EXPECT_EQ(app.app.m_nPrintFitToPaper, 1) << "Cancel cancels";
  EXPECT_EQ(app.app.m_wNextCommand, 0);
}

TEST_F(PrintWindowsTest, PrintCommandDialogPrintsAndItsPreviewCanPrint) {
  Configure(false);
  InModal([&](platform::Dialog& d) { EXPECT_TRUE(d.ClickButton(platform::kIdOkButton)); },
          [&] {
            app.app.RunPrintDialog(&doc);
            return 0;
          });
  EXPECT_EQ(app.app.m_wNextCommand, kCmdPrintPages);
  // Cleared so that the check at the end can succeed only through the second dialog.
  app.app.m_wNextCommand = 0;
  // Pre&view..., and Print in the preview: the dialog closes and the
  // print is left to run.
  InModal(
      [&](platform::Dialog& d) {
        // Waits for the preview, which opens on top of the print dialog and is by then the running
        // modal one.
        testsupport::Later preview(app.app.m_messageLoop, [] {
          platform::Dialog* p = platform::Dialog::RunningModal();
          ASSERT_NE(dynamic_cast<CPrintPreviewDialog*>(p), nullptr);
          p->ClickButton(CPrintPreviewDialog::kPrintButton);
        });
        d.ClickButton(3605);
        // The click returns after the preview has closed. By then the print dialog has to be
        // closing as well, with no click on its own OK.
        EXPECT_FALSE(d.IsVisible());
      },
      [&] {
        app.app.RunPrintDialog(&doc);
        return 0;
      });
  EXPECT_EQ(app.app.m_wNextCommand, kCmdPrintPages);
}

// ---- Material list --------------------------------------------------------------------------

class MaterialListWindowTest : public PrintWindowsTest {
 protected:
  void SetUp() override {
    PrintWindowsTest::SetUp();
    // A skip in the base SetUp only returns from that function, so it has to be checked here
    // before the document is used.
    if (IsSkipped()) return;
    std::vector<PointRecord> b(4);
    for (const char* text : {"Oak", "Pine", "Oak"}) doc.AddEntity(kEntAttribute, b.data(), 1, text, 0);
    // Accepts the printer dialog without showing it, so that PrintList does not wait for a user.
    platform::SetPrintDialogPresenter([](platform::PrinterRecord*, bool) { return true; });
  }
  // The presenter is set for the whole process, so it is taken out again before other tests run.
  void TearDown() override { platform::SetPrintDialogPresenter(nullptr); }
};

TEST_F(MaterialListWindowTest, ListSavesReportsAnUnwritableFileAndPrints) {
  testsupport::RecordingMessageBox messages;
  std::vector<std::string> saved;
  const int shown = InModal(
      [&](platform::Dialog& d) {
        auto& list = dynamic_cast<CMaterialListDialog&>(d);
        EXPECT_TRUE(list.IsDlgItemEnabled(CMaterialListDialog::kSaveButton));
        // Directs the next file prompt. It is set anew before each of the three operations.
        answer = out.File("oak.lst");
        EXPECT_TRUE(list.SaveList());
        EXPECT_EQ(lastRequest.defaultExtension, "lst");
        EXPECT_EQ(lastRequest.title, "Save Material List");
        // The folder does not exist, so the save must fail and report it, and the dialog must stay
        // usable for the print that follows.
        answer = out.File("no-such-folder/oak.lst");
        EXPECT_FALSE(list.SaveList());
        answer = pdf;
        EXPECT_TRUE(list.PrintList());
        list.ClickButton(platform::kIdOkButton);
      },
      [&] {
        CHALVMat materials(&doc);
        return materials.ShowMaterialList();
      });
  EXPECT_EQ(shown, 1);
  // Opened in binary so that the line ends are compared as they were written.
  std::ifstream file(out.File("oak.lst"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  EXPECT_EQ(bytes, "     2,Oak\r\n     1,Pine\r\n");
  // Only the failed save reports anything; the good save and the print stay silent.
  ASSERT_EQ(messages.boxes.size(), 1u);
  EXPECT_EQ(messages.boxes[0].text,
            "The material list could not be written to " + out.File("no-such-folder/oak.lst") + ".");
  const std::string text = testsupport::PdfText(pdf);
  for (const char* word : {"Count", "Attribute", "Oak", "Pine"}) EXPECT_NE(text.find(word), std::string::npos) << word;
  // The footer "- 1 -": its narrow blanks do not read back as blanks.
  std::string packed;
  for (char c : text)
    if (c != ' ') packed.push_back(c);
  EXPECT_NE(packed.find("-1-"), std::string::npos);
  // No images means that the list was printed as text and not as a picture of it.
  EXPECT_EQ(testsupport::PdfImageCount(pdf), 0);
}

}  // namespace

namespace {

// The file a print to file proposes: the drawing's name with the PDF's
// ending in place of its own.
TEST_F(PrintWindowsTest, PrintToFileProposesTheDrawingsNameAsAPdf) {
  const struct {
    const char* title;
    // Only the last ending is replaced, so "v2" stays in the name; a title without an ending just
    // gets ".pdf" added.
    const char* proposed;
  } cases[] = {{"plan.hv", "plan.pdf"}, {"Untitled-1", "Untitled-1.pdf"}, {"site plan.v2.hv3", "site plan.v2.pdf"},
               {"Material List", "Material List.pdf"}};
  for (const auto& c : cases) {
    // The presenter of the fixture answers the prompt and keeps the request, from which the
    // proposed name is read.
    AskPrintFileName(app.app, c.title);
    EXPECT_EQ(lastRequest.initialName, c.proposed) << c.title;
  }
}

}  // namespace
