// Large inputs to the text format's readers: a file is told apart by its
// first bytes before it is read line by line, and a long read shows its
// progress and stops at the user's word, keeping what it read.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "files/ascii_fixture.h"
#include "files/nativestreams.h"
#include "platform/memory/memory.h"

using namespace nativefixture;
using namespace asciifixture;

namespace {

// A file of `size` zero bytes that counts the bytes its lines take: the
// head is free to look at, a line costs the bytes up to its end (here the
// whole rest, as no line feed ever comes).
class ZeroFileSource final : public ascii::AsciiLineSource {
 public:
  explicit ZeroFileSource(std::uint64_t size) : m_left(size) {}
  bool ReadLine(std::string& line, std::size_t maxChars) override {
    if (m_left == 0) return false;
    line.assign(static_cast<std::size_t>(std::min<std::uint64_t>(maxChars, m_left)), '\0');
    linesRead += m_left;
    m_left = 0;
    return true;
  }
  std::uint64_t BytesLeft() const override { return m_left; }
  std::string_view Head(std::size_t n) override {
    m_head.assign(static_cast<std::size_t>(std::min<std::uint64_t>(n, m_left)), '\0');
    return m_head;
  }
  std::uint64_t linesRead = 0;

 private:
  std::uint64_t m_left;
  std::string m_head;
};

// A drawing of n lines after its extents line.
std::string Lines(int n) {
  std::string text = "0 0 100 100 0 0 0\n";
  for (int i = 0; i < n; ++i) text += "1 2 1 0 0 1\n" + std::to_string(i) + " 0 0\n" + std::to_string(i) + " 1 0\n";
  return text;
}

// The progress shown and the polls answered.
class ProgressHost final : public nativestreams::RecordingHost {
 public:
  void ShowReadProgress(CHALVDoc&, std::uint64_t done, std::uint64_t total) override {
    shown.emplace_back(done, total);
  }
  std::vector<std::pair<std::uint64_t, std::uint64_t>> shown;
};

}  // namespace

TEST(AsciiLargeInput, AFileOfZerosIsRefusedAfterItsHead) {
  // Four gigabytes of zeros were read line by line to their end before
  // the reader found no extents line in them.
  constexpr std::uint64_t kFourGigabytes = std::uint64_t{4} << 30;
  NativeEnv env;
  {
    ZeroFileSource in(kFourGigabytes);
    env.doc.m_wRunningCommand = nativeread::kCmdFileOpen;
    CHALVRetrieveAscii reader(env.doc);
    EXPECT_EQ(reader.ReadDrawing(in, nullptr, 0), AsciiReadStatus::kNotDrawing);
    EXPECT_EQ(in.linesRead, 0u);
  }
  {
    ZeroFileSource in(kFourGigabytes);
    CHALVRetrieveAscii reader(env.doc);
    InsertPreviewBlock preview;
    EXPECT_FALSE(reader.ReadDrawingExtents(in, preview));
    EXPECT_EQ(in.linesRead, 0u);
  }
  {
    ZeroFileSource in(kFourGigabytes);
    CHALVRetrieveAscii reader(env.doc);
    SymbolCacheRecord out;
    EXPECT_FALSE(reader.ReadSymbol(out, in));
    EXPECT_EQ(in.linesRead, 0u);
  }
  EXPECT_EQ(env.doc.GetEntityCount(), 0);
}

TEST(AsciiLargeInput, TheExtentsLineMustEndInTheHead) {
  const std::string drawing = Lines(1);
  const std::string blanks(ascii::kTextHeadBytes, '\n');
  const struct {
    const char* what;
    std::string text;
    AsciiReadStatus status;
  } cases[] = {
      {"plain", drawing, AsciiReadStatus::kComplete},
      {"after a title and blank lines", "HALVORINE ASCII\n\n \n" + drawing, AsciiReadStatus::kComplete},
      // The head only has to hold the first line: the rest may be long.
      {"longer than the head", Lines(4000), AsciiReadStatus::kComplete},
      {"a zero byte before it", std::string("\n\0\n", 3) + drawing, AsciiReadStatus::kNotDrawing},
      {"a zero byte in it", std::string("0 0 100\0 100 0 0 0\n", 19) + drawing.substr(18), AsciiReadStatus::kNotDrawing},
      {"after a head of blank lines", blanks + drawing, AsciiReadStatus::kNotDrawing},
      {"a first line longer than the head", std::string(ascii::kTextHeadBytes, ' ') + drawing,
       AsciiReadStatus::kNotDrawing},
      // All of a short file is its head: a last line without a line feed is
      // read, and told as cut (the writer ends every line).
      {"no line feed at all", "0 0 100 100 0 0 0", AsciiReadStatus::kIncomplete},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NativeEnv env;
    EXPECT_EQ(Open(env.doc, c.text), c.status);
  }
}

TEST(AsciiLargeInput, ALongReadShowsItsProgressAndStopsWhenCancelled) {
  // Past 4 MiB the status bar shows how far the read has come.
  const std::string big = Lines(140000);
  ASSERT_GT(big.size(), std::size_t{4} << 20);
  {
    NativeEnv env;
    ProgressHost host;
    host.strip = true;
    host.cancelAfter = 1 << 30;
    ASSERT_EQ(Open(env.doc, big, &host), AsciiReadStatus::kComplete);
    EXPECT_EQ(env.doc.GetEntityCount(), 140000);
    ASSERT_GE(host.shown.size(), 100u);
    for (std::size_t i = 0; i < host.shown.size(); ++i) {
      EXPECT_EQ(host.shown[i].second, big.size());
      EXPECT_LE(host.shown[i].first, big.size());
      if (i > 0) {
        EXPECT_GT(host.shown[i].first, host.shown[i - 1].first);
      }
    }
    EXPECT_FALSE(env.doc.IsModified());
  }
  {
    // Cancelled at the second poll: what was read before stays, and the
    // drawing is marked modified (it is not the file's whole drawing).
    NativeEnv env;
    ProgressHost host;
    host.strip = true;
    host.cancelAfter = 1;
    const std::string text = Lines(2000);
    EXPECT_EQ(Open(env.doc, text, &host), AsciiReadStatus::kCancelled);
    EXPECT_GT(env.doc.GetEntityCount(), 0);
    EXPECT_LT(env.doc.GetEntityCount(), 1000);
    EXPECT_TRUE(env.doc.IsModified());
    EXPECT_TRUE(host.shown.empty());  // a short read shows no progress
    EXPECT_TRUE(host.problems.empty());
  }
  {
    // Without a cancel strip (a paste, or a macro's read) nobody is asked.
    NativeEnv env;
    ProgressHost host;
    host.strip = false;
    host.cancelAfter = 0;
    EXPECT_EQ(Open(env.doc, Lines(2000), &host), AsciiReadStatus::kComplete);
    EXPECT_EQ(env.doc.GetEntityCount(), 2000);
  }
}
