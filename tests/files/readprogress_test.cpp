// The progress a long read of the binary formats shows while its cancel
// strip stands: how far it has come in the bytes its source holds, rising
// to the end; short reads show none.

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "files/nativeread.h"
#include "files/nativewrite.h"
#include "files/oldbinary.h"
#include "nativefixture.h"
#include "nativestreams.h"
#include "oldbinary_fixture.h"
#include "support/tempdir.h"

namespace {

using Shown = std::vector<std::pair<std::uint64_t, std::uint64_t>>;

// Keeps the pairs in the order they arrive, so a test can judge the whole run of reports once the
// read is over.
class ProgressHost final : public nativestreams::RecordingHost {
 public:
  // Progress appears only while the cancel strip stands, so the strip is claimed before any read
  // starts.
  ProgressHost() { strip = true; }
  void ShowReadProgress(CHALVDoc&, std::uint64_t done, std::uint64_t total) override {
    shown.emplace_back(done, total);
  }
  Shown shown;
};

// Ten reports is the least that counts as steady progress. The total must be the source size in
// each report, and the bytes done must rise strictly, so a repeated value fails as well as a
// falling one.
void ExpectRising(const Shown& shown, std::uint64_t size) {
  ASSERT_GE(shown.size(), 10u);
  for (std::size_t i = 0; i < shown.size(); ++i) {
    EXPECT_EQ(shown[i].second, size);
    EXPECT_LE(shown[i].first, size);
    if (i > 0) {
      EXPECT_GT(shown[i].first, shown[i - 1].first);
    }
  }
}

// The old binary form of n lines.
std::vector<std::uint8_t> OldBinaryLines(int n) {
  oldbinfixture::Builder b;
  b.Header(1000, 4, 8);
  // Each line takes its own i, so no two lines of the drawing are alike.
  for (int i = 0; i < n; ++i) b.Line(i, 0, i, 1);
  b.End();
  return b.bytes;
}

}  // namespace

TEST(ReadProgress, ANativeReadOfManyBytesShowsItsProgress) {
  nativefixture::NativeEnv source;
  for (int i = 0; i < 45000; ++i) nativefixture::AddLine(source.doc, i, 0, i, 1);
  CSaveBinary writer(source.doc, nullptr, NativeSaveSwitches::FromApp(HalvApp()));
  MemoryTagSink sink;
  ASSERT_TRUE(writer.WriteDrawing(sink));
  // Below this size a read shows no progress, so a smaller stream would fail later for the wrong
  // reason.
  ASSERT_GE(sink.bytes().size(), kReadProgressFromBytes);

  nativefixture::NativeEnv target;
  ProgressHost host;
  ASSERT_EQ(nativestreams::ReadInto(target.doc, sink.bytes(), nativeread::kCmdFileOpen, &host),
            NativeReadStatus::kComplete);
  EXPECT_EQ(target.doc.GetEntityCount(), 45000);
  ExpectRising(host.shown, sink.bytes().size());
}

TEST(ReadProgress, AnOldBinaryReadOfManyBytesShowsItsProgress) {
  const std::vector<std::uint8_t> big = OldBinaryLines(120000);
  ASSERT_GE(big.size(), kReadProgressFromBytes);
  for (const std::size_t lines : {std::size_t{120000}, std::size_t{1000}}) {
    SCOPED_TRACE(lines);
    // The large stream is already built and is reused; only the short one is made here.
    const std::vector<std::uint8_t> bytes = lines == 120000 ? big : OldBinaryLines(static_cast<int>(lines));
    nativefixture::NativeEnv env;
    env.doc.m_wRunningCommand = nativeread::kCmdFileOpen;
    ProgressHost host;
    MemoryTagSource in(bytes);
    CHALVRetrieveBinary reader(env.doc, &host);
    ASSERT_EQ(reader.ReadDrawing(in, nullptr, 0), OldBinaryReadStatus::kComplete);
    EXPECT_EQ(static_cast<std::size_t>(env.doc.GetEntityCount()), lines);
    // The short read must still complete with all its lines, but leave the host without a single
    // report.
    if (lines == 1000) {
      EXPECT_TRUE(host.shown.empty());
    } else {
      ExpectRising(host.shown, bytes.size());
    }
  }
  // Read from its file, as File Open reads it, the same.
  testsupport::TempDir temp;
  // The size is passed explicitly because the bytes are binary and may hold zeros, which would end
  // a plain C string early.
  const std::string path =
      temp.Write("big.hw2", std::string_view(reinterpret_cast<const char*>(big.data()), big.size()));
  nativefixture::NativeEnv env;
  env.doc.m_wRunningCommand = nativeread::kCmdFileOpen;
  ProgressHost host;
  OldBinaryFileSource in(path);
  CHALVRetrieveBinary reader(env.doc, &host);
  ASSERT_EQ(reader.ReadDrawing(in, nullptr, 0), OldBinaryReadStatus::kComplete);
  ExpectRising(host.shown, big.size());
}
