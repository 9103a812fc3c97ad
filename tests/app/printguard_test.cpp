// Print during a DWG or DXF import: the import pumps messages while it
// converts, and a Print that arrives then does nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "exchange/import.h"
#include "filecmdfixture.h"
#include "platform/print.h"

namespace {

constexpr std::uint16_t kCmdPrint = 10017;
constexpr std::uint16_t kCmdImportDxf = 10332;
constexpr std::uint16_t kFileNew = 57600;
// More entities than the import converts between two looks at its window.
constexpr int kLines = 2000;
constexpr char kResourceFiles[] = HALV_TEST_DATA_DIR "/../../../resources/files";

int g_printDialogs = 0;

bool CountPrintDialogs(platform::PrinterRecord*, bool pageSetup) {
  if (!pageSetup) ++g_printDialogs;
  return false;  // cancelled: nothing is printed
}

class PrintGuardTest : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    DrawingWindowsFixture::SetUp();
    if (IsSkipped()) return;
    g_printDialogs = 0;
    platform::SetPrintDialogPresenter(&CountPrintDialogs);
    app().m_strProgramFolder = kResourceFiles;
  }
  void TearDown() override {
    platform::SetPrintDialogPresenter(nullptr);
    DrawingWindowsFixture::TearDown();
  }

  std::string LinesFile() {
    const std::string path = scoped.settingsDir.path() + "/lines.dxf";
    std::ofstream out(path);
    out << "0\nSECTION\n2\nENTITIES\n";
    for (int i = 0; i < kLines; ++i) out << "0\nLINE\n8\n0\n10\n" << i << "\n20\n0\n11\n" << i << "\n21\n1\n";
    out << "0\nENDSEC\n0\nEOF\n";
    return path;
  }
  void PostPrint() {
    app().m_messageLoop.PostMessage(frame().Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCmdPrint, 0), 0);
  }
};

}  // namespace

TEST_F(PrintGuardTest, PrintDoesNothingWhileAnImportHoldsItsConversionBlock) {
  Command(kFileNew);
  Pump();
  CHALVDoc* doc = frame().GetActiveChildDocument();
  ASSERT_NE(doc, nullptr);
  // The road is open: Print shows its dialog.
  PostPrint();
  Pump();
  ASSERT_EQ(g_printDialogs, 1);

  // Posted before the import, it arrives while the import converts.
  PostPrint();
  doc->SetCommandText(LinesFile());
  CHVImport import(doc);
  ASSERT_EQ(import.ImportDwgDxf(kCmdImportDxf), 1) << import.LastError();
  EXPECT_EQ(doc->GetEntityCount(), kLines);
  EXPECT_EQ(g_printDialogs, 1) << "Print ran during the import";
  EXPECT_EQ(app().m_exchange.conversionBlock, nullptr);

  // After it Print works again.
  PostPrint();
  Pump();
  EXPECT_EQ(g_printDialogs, 2);
}
