// The Cancel strip while an older binary drawing is read into a drawing
// with windows: it stands in for the running command's box and gives that
// box back afterwards, and its Cancel button stops the reading with what was
// read kept.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "document/readhost.h"
#include "filecmdfixture.h"
#include "files/oldbinary.h"
#include "files/tagstream.h"
#include "platform/window/application.h"
#include "platform/dialogs/dialog.h"
#include "ui/dialogs/command/canceldialog.h"
#include "ui/dialogs/command/registration.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kFileNew = 57600;
constexpr std::uint16_t kCmdHatch = 10540;
constexpr std::uint16_t kCmdFileOpen = 57601;
// A flat drawing of doubles.
constexpr std::int16_t kKind = 1000, kVersion = 4, kRealSize = 8;
constexpr int kLines = 6;

// An older binary drawing of `lines` 2-D lines.
std::vector<std::uint8_t> OldDrawing(int lines) {
  std::vector<std::uint8_t> bytes;
  const auto put = [&](auto v) {
    const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
    bytes.insert(bytes.end(), p, p + sizeof v);
  };
  put(kKind), put(kVersion), put(kRealSize);
  for (int i = 0; i < lines; ++i) {
    put(std::int16_t{1}), put(std::int16_t{2}), put(std::int16_t{2});
    put(0.0), put(10.0), put(double(i)), put(double(i));
  }
  put(std::int16_t{-1}), put(std::int16_t{-1});
  return bytes;
}

CCancelOptionDialog* StripOf(CHALVDoc& doc) { return dynamic_cast<CCancelOptionDialog*>(doc.m_engine.optionBoxes[0]); }

// Presses the strip's Cancel when the reader has let messages through the
// given number of times.
class CancellingHost : public DocumentReadHost {
 public:
  CancellingHost(CHALVDoc& doc, int pumpsBeforeCancel) : doc_(doc), pumpsBeforeCancel_(pumpsBeforeCancel) {}
  void PumpMessages() override {
    DocumentReadHost::PumpMessages();
    ++pumps;
    CCancelOptionDialog* strip = StripOf(doc_);
    stripSeen = stripSeen || strip != nullptr;
    if (pumps == pumpsBeforeCancel_ && strip && strip->Window())
      strip->Window()->ClickButton(platform::kIdCancelButton);
  }
  int pumps = 0;
  bool stripSeen = false;

 private:
  CHALVDoc& doc_;
  int pumpsBeforeCancel_;
};

class CancelStrip : public filecmdtest::DrawingWindowsFixture {
 protected:
  void SetUp() override {
    DrawingWindowsFixture::SetUp();
    if (IsSkipped()) return;
    RegisterCommandOptionDialogs();
    Command(kFileNew);
    Pump();
    CHALVView* view = frame().GetActiveChildView();
    ASSERT_NE(view, nullptr);
    doc = view->GetDocument();
    ASSERT_NE(doc, nullptr);
  }
  platform::ApplicationActiveOverride live{true};
  CHALVDoc* doc = nullptr;
};

TEST_F(CancelStrip, StandsInForTheRunningBoxAndGivesItBack) {
  Command(kCmdHatch, platform::kOriginMenu);
  CCommandOptionDialog* box = doc->m_engine.optionBoxes[0];
  ASSERT_NE(box, nullptr);
  ASSERT_TRUE(box->windowShown);

  DocumentReadHost host;
  ASSERT_TRUE(host.CreateCancelStrip(*doc));
  ASSERT_NE(StripOf(*doc), nullptr);
  EXPECT_FALSE(box->windowShown) << "the box is out of the way while the strip stands";
  EXPECT_FALSE(host.CancelRequested());
  EXPECT_FALSE(host.CreateCancelStrip(*doc)) << "one strip at a time";

  host.DestroyCancelStrip(*doc);
  EXPECT_EQ(doc->m_engine.optionBoxes[0], box);
  EXPECT_TRUE(box->windowShown);
}

TEST_F(CancelStrip, ItsCancelStopsTheReadingAndKeepsWhatWasRead) {
  const std::vector<std::uint8_t> bytes = OldDrawing(kLines);
  // Reads the drawing as File Open does, the strip pressed after the given
  // number of message pumps (0: never); the entities it added.
  const auto read = [&](int pumpsBeforeCancel, OldBinaryReadStatus& status, bool& stripSeen) {
    const std::int32_t before = doc->GetEntityCount();
    const std::uint16_t running = doc->m_wRunningCommand;
    doc->m_wRunningCommand = kCmdFileOpen;
    CancellingHost host(*doc, pumpsBeforeCancel);
    MemoryTagSource in(bytes);
    CHALVRetrieveBinary reader(*doc, &host);
    status = reader.ReadDrawing(in, nullptr, 0);
    doc->m_wRunningCommand = running;
    stripSeen = host.stripSeen;
    return doc->GetEntityCount() - before;
  };
  OldBinaryReadStatus status{};
  bool stripSeen = false;
  EXPECT_EQ(read(0, status, stripSeen), kLines);
  EXPECT_EQ(status, OldBinaryReadStatus::kComplete);
  EXPECT_TRUE(stripSeen);

  const std::int32_t kept = read(3, status, stripSeen);
  EXPECT_EQ(status, OldBinaryReadStatus::kCancelled);
  EXPECT_GT(kept, 0);
  EXPECT_LT(kept, kLines);
  EXPECT_EQ(StripOf(*doc), nullptr) << "the strip goes with the reading";
}

}  // namespace
