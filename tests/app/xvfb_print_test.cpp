// Printing from the built program under a real X server: File > Print...
// with the built-in "PDF" printer, Print, and a typed file name give the
// PDF of the drawing; a cancelled file name or a cancelled Print window
// prints nothing, and Esc while a job prints leaves no file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "document/compounddoc.h"
#include "document/halvdoc.h"
#include "support/pdftools.h"
#include "support/printfixture.h"
#include "xvfbdriven.h"

namespace {

using xvfbtest::DrivenRun;
using xvfbtest::kFileMenu;

// In the File menu "d" marks "Dołącz rysunek..." first, "Drukuj..." next.
constexpr char kPrintItem[] = "key:d d Return";

class XvfbPrint : public xvfbtest::XvfbDriven {
 protected:
  void SetUp() override {
    XvfbDriven::SetUp();
    if (IsSkipped()) return;
    ASSERT_TRUE(testsupport::HavePdfTools()) << "poppler-utils (scripts/install-deps.sh)";
    drawing = sandbox_.root.File("every-kind.hv");
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    testsupport::AddOneOfEachPrintedKind(doc);
    ASSERT_EQ(CompoundDocument(doc).SaveDocument(drawing, ContainerSaveOptions{}), 1);
    pdf = sandbox_.root.File("printed.pdf");
  }
  // The steps up to the file-name window of the print.
  std::vector<std::string> ToTheFileName() const {
    return {"focus", "wait:1", kFileMenu, kPrintItem, "wait:2", "screen:print", "key:Return", "wait:2"};
  }
  std::string drawing;
  std::string pdf;
};

TEST_F(XvfbPrint, PrintToThePdfPrinterWritesTheTypedFile) {
  std::vector<std::string> steps = ToTheFileName();
  for (const std::string& s : {std::string("key:ctrl+a"), "type:" + pdf, std::string("key:Return"),
                               std::string("wait:3"), std::string("screen:printed")})
    steps.push_back(s);
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, drawing);
  ASSERT_TRUE(std::filesystem::exists(pdf)) << "nothing was printed; see " << run.DumpPath("print.xwd");
  EXPECT_EQ(testsupport::PdfPageCount(pdf), 1);
  const std::string size = testsupport::PdfInfoField(pdf, "Page size");
  EXPECT_TRUE(size == "612 x 792 pts (letter)" || size == "792 x 612 pts (letter)") << size;
  EXPECT_EQ(testsupport::PdfImageCount(pdf), 0) << "a vector drawing holds no image";
  // Ink on the page: the lines, the arc, the curve and the hatch.
  const testsupport::GreyPage page = testsupport::PdfGreyPage(pdf, 72);
  ASSERT_GT(page.width, 0);
  int ink = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) ink += page.At(x, y) < 128;
  EXPECT_GT(ink, 500);
}

TEST_F(XvfbPrint, CancellingTheFileNameOrThePrintWindowPrintsNothing) {
  std::vector<std::string> steps = ToTheFileName();
  for (const char* s : {"key:Escape", "wait:2", kFileMenu, kPrintItem, "wait:2", "key:Escape", "wait:2",
                        "screen:after"})
    steps.push_back(s);
  Drive(xvfbtest::kNoWindowManager, steps, drawing);
  std::vector<std::string> pdfs;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(sandbox_.root.path()))
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path().string());
  EXPECT_TRUE(pdfs.empty()) << pdfs.front();
}

// Esc at once after the file name, while a large drawing prints: the job
// ends and leaves no file (not one unfinished page).
TEST_F(XvfbPrint, EscWhileALargeDrawingPrintsLeavesNoFile) {
  constexpr int kLines = 400'000;
  const std::string large = sandbox_.root.File("large.hv");
  {
    CHALVDoc doc;
    doc.ResetDocument();
    doc.m_n2DDrawing = 1;
    std::vector<PointRecord> line(CHALVDoc::kCommandMaxPoints);
    for (int i = 0; i < kLines; ++i) {
      line[0] = PointRecord{0.0, i * 0.001, 0, 0, 0};
      line[1] = PointRecord{10.0, i * 0.001 + 5.0, 0, 0, 0};
      ASSERT_EQ(doc.AddEntity(kEntVector, line.data(), 2, std::string(), 0), 1);
    }
    ASSERT_EQ(CompoundDocument(doc).SaveDocument(large, ContainerSaveOptions{}), 1);
  }
  std::vector<std::string> steps = ToTheFileName();
  // Return takes the name and starts the job; Esc follows at once.
  for (const std::string& s : {std::string("key:ctrl+a"), "type:" + pdf, std::string("press:Return Escape"),
                               std::string("wait:2"), std::string("screen:cancelled")})
    steps.push_back(s);
  const DrivenRun run = Drive(xvfbtest::kNoWindowManager, steps, large);
  EXPECT_FALSE(std::filesystem::exists(pdf)) << "the cancelled job left a file; see " << run.DumpPath("cancelled.xwd");
}

}  // namespace
