// Print during a DWG or DXF import: the import pumps messages while it
// converts, and a Print that arrives then does nothing.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "exchange/import.h"
#include "filecmdfixture.h"
#include "platform/dialogs/dialog.h"
#include "platform/window/messages.h"
#include "platform/print/print.h"

namespace {

constexpr std::uint16_t kCmdPrint = 10017;
constexpr std::uint16_t kCmdImportDxf = 10332;
constexpr std::uint16_t kFileNew = 57600;
// More entities than the import converts between two looks at its window.
constexpr int kLines = 2000;
constexpr char kResourceFiles[] = HALV_TEST_DATA_DIR "/../../../resources/files";

// Counts every print window that opens and cancels it at once, so that
// nothing is printed and no modal loop waits for a user.
class PrintWindowCloser : public platform::MessageTarget {
 public:
  static constexpr unsigned kTimerId = 77;
  static constexpr unsigned kPollMs = 5;
  explicit PrintWindowCloser(platform::MessageLoop& loop) : MessageTarget(loop) {
    loop.SetTimer(Handle(), kTimerId, kPollMs);
  }
  ~PrintWindowCloser() override {
    if (Loop()) Loop()->KillTimer(Handle(), kTimerId);
  }
  int opened = 0;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam) override {
    if (message != platform::kWmTimer || wParam != kTimerId) return 0;
    // A dialog told to end is hidden until its loop returns. A new dialog
    // can take the address of the last one, so it is known by being shown,
    // not by its address (which left a later print window open for ever).
    platform::Dialog* running = platform::Dialog::RunningModal();
    if (running && running->IsVisible()) {
      ++opened;
      running->EndDialog(platform::kIdCancelButton);
    }
    return 0;
  }
};

// The printer's own dialogs are answered with Cancel.
bool CancelPrinterDialogs(platform::PrinterRecord*, bool) { return false; }

class PrintGuardTest : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    DrawingWindowsFixture::SetUp();
    if (IsSkipped()) return;
    platform::SetPrintDialogPresenter(&CancelPrinterDialogs);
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
  PrintWindowCloser printWindows(app().m_messageLoop);
  // The road is open: Print shows its dialog.
  PostPrint();
  Pump();
  ASSERT_EQ(printWindows.opened, 1);

  // Posted before the import, it arrives while the import reads its file
  // or converts it.
  PostPrint();
  doc->SetCommandText(LinesFile());
  CHVImport import(doc);
  ASSERT_EQ(import.ImportDwgDxf(kCmdImportDxf), 1) << import.LastError();
  EXPECT_EQ(doc->GetEntityCount(), kLines);
  EXPECT_EQ(printWindows.opened, 1) << "Print ran during the import";
  EXPECT_EQ(app().m_exchange.conversionBlock, nullptr);

  // After it Print works again.
  PostPrint();
  Pump();
  EXPECT_EQ(printWindows.opened, 2);
}

// Print is offered only for a drawing that has something to print: on an
// empty drawing (or one being animated) it is greyed, and on the empty one
// it does nothing when it arrives all the same; with an entity it opens its
// dialog.
TEST_F(PrintGuardTest, PrintIsOfferedOnlyForADrawingWithEntities) {
  const struct {
    const char* drawing;
    int lines;
    bool animating;
    bool offered;
  } cases[] = {
      {"empty", 0, false, false},
      {"one line", 1, false, true},
      {"one line, animated", 1, true, false},
  };
  PrintWindowCloser printWindows(app().m_messageLoop);
  // The program's rules hold once it has started.
  const bool started = app().m_startup.complete;
  app().m_startup.complete = true;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drawing);
    Command(kFileNew);
    Pump();
    CHALVDoc* doc = frame().GetActiveChildDocument();
    ASSERT_NE(doc, nullptr);
    for (int i = 0; i < c.lines; ++i) doctest::AddLine(*doc, 0, 10.0 * i, 100, 10.0 * i + 5);
    doc->m_bAnimationMode = c.animating;
    CommandUpdateState state;
    state.id = kCmdPrint;
    ASSERT_TRUE(frame().RouteCommandUpdate(state));
    EXPECT_EQ(state.enabled, c.offered);
    const int before = printWindows.opened;
    if (c.offered || c.lines == 0) {
      PostPrint();
      Pump();
      EXPECT_EQ(printWindows.opened, before + (c.offered ? 1 : 0));
    }
    doc->m_bAnimationMode = false;
  }
  app().m_startup.complete = started;
}
