// Large DXF files: the head that tells a file apart before the rest is
// read, the reading of a file a window at a time (the same groups, tables
// and walks as from memory, at every window size), and the progress calls
// that keep the window answering and may stop the open.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/dwg/dxfdrawing.h"
#include "platform/dwg/dxfgroups.h"
#include "platform/storage/inputfile.h"
#include "support/tempdir.h"

namespace {

using platform::DxfEntityData;
using platform::DxfEntityHeader;
using platform::DxfForm;
using platform::DxfGroup;
using platform::DxfGroupReader;
using platform::DxfHandle;
using platform::DxfTable;
using platform::DxfTableRecord;
using platform::DxfToolkit;

std::string Fixture(const std::string& name) {
  return testsupport::ReadFile(std::string(HALV_TEST_DATA_DIR) + "/../../exchange/fixtures/" + name);
}

// Files of every form and of what other writers put out, and a hand-made
// one of long lines, blank lines, line ends of both kinds and a comment.
std::vector<std::pair<std::string, std::string>> Files() {
  std::vector<std::pair<std::string, std::string>> files;
  for (const char* name : {"r12.dxf", "r2000.dxf", "r2018.dxf", "r2000_binary.dxf", "realfiles/arcs_reversed.dxf",
                           "realfiles/ellipse_halfturn.dxf", "realfiles/header_after_endsec.dxf",
                           "realfiles/texts.dxf", "realfiles/wide_in_block.dxf"}) {
    files.emplace_back(name, Fixture(name));
    EXPECT_FALSE(files.back().second.empty()) << name;
  }
  files.emplace_back("hand-made", "999\r\nmade by hand\r\n  0\r\nSECTION\r\n  2\r\nENTITIES\n\n \t\r\n"
                                  "  0\nTEXT\n  8\n0\n 10\n1.5\n 20\n-2\n  1\n" +
                                      std::string(5000, 'x') + "\n  0\nMTEXT\n  3\n" + std::string(300, 'a') +
                                      "\n  1\nend\n  0\nENDSEC\n  0\nEOF\n");
  return files;
}

DxfForm FormOf(const std::string& bytes) {
  return bytes.starts_with(platform::kDxfBinarySentinel) ? DxfForm::kBinary : DxfForm::kAscii;
}

std::string Describe(const DxfGroupReader::Mark& at, const DxfGroup& g) {
  return std::to_string(at.offset) + ":" + std::to_string(at.line) + " " + std::to_string(g.code) + " [" +
         std::string(g.text) + "] " + std::to_string(g.real) + " " + std::to_string(g.integer) + " " +
         std::to_string(g.line);
}

// Every group and where it starts, then the failure that ended the read.
std::vector<std::string> Groups(DxfGroupReader& reader, std::vector<DxfGroupReader::Mark>* marks = nullptr) {
  std::vector<std::string> out;
  try {
    for (;;) {
      const DxfGroupReader::Mark at = reader.Position();
      DxfGroup g;
      if (!reader.Next(g)) break;
      if (marks) marks->push_back(at);
      out.push_back(Describe(at, g));
    }
  } catch (const platform::DxfFormatError& e) {
    out.push_back(e.what());
  }
  return out;
}

// What a toolkit gives of a drawing: header, tables, and every walk, with
// each block an insert names walked while the walk of its space goes on.
std::vector<std::string> Contents(const DxfHandle& d) {
  std::vector<std::string> out;
  const platform::DxfHeader& h = d->Header();
  out.push_back(h.acadVer + " " + std::to_string(h.ltScale) + " " + std::to_string(h.extMax.x) + " " +
                std::to_string(h.pdMode));
  for (DxfTable t : {DxfTable::kLineType, DxfTable::kLayer, DxfTable::kBlockRecord}) {
    d->Rewind(t);
    DxfTableRecord r;
    while (d->NextRecord(t, r)) out.push_back(r.name + " " + std::to_string(r.color) + " " + r.lineType);
  }
  const auto entity = [&](const DxfEntityHeader& eh, const DxfEntityData& e) {
    std::string s = eh.kind + " " + eh.layer + " " + std::to_string(eh.color) + " [" + e.text + "] " + e.name;
    for (const platform::DxfPoint& p : e.point) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    for (const platform::DxfPoint& p : e.longPoints) s += " " + std::to_string(p.x);
    return s;
  };
  std::vector<std::string> lists = {"*MODEL_SPACE", "*PAPER_SPACE"};
  d->Rewind(DxfTable::kBlockRecord);
  DxfTableRecord block;
  while (d->NextRecord(DxfTable::kBlockRecord, block)) lists.push_back(block.name);
  for (const std::string& name : lists) {
    auto walk = d->EntityList(name);
    if (!walk) continue;
    out.push_back("list " + name);
    DxfEntityHeader eh;
    DxfEntityData e;
    while (walk->Next(eh, e)) {
      out.push_back(entity(eh, e));
      if (eh.kind != "INSERT") continue;
      if (auto inner = d->EntityList(e.name)) {
        DxfEntityHeader ih;
        DxfEntityData ie;
        while (inner->Next(ih, ie)) out.push_back("  " + entity(ih, ie));
      }
    }
    out.push_back(walk->Error());
  }
  return out;
}

class DxfStreamTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(toolkit.Initialise(temp.Write("adinit.dat", "LAYER.name = 0\n"))); }
  testsupport::TempDir temp;
  DxfToolkit toolkit;
};

// Many lines: a file of about `lines` entities.
std::string ManyLines(int lines) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < lines; ++i)
    text += "  0\nLINE\n  8\nL\n 10\n" + std::to_string(i) + ".25\n 20\n0\n 11\n1\n 21\n1\n";
  return text + "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace

TEST(DxfGroupReaderWindow, AFileReadByWindowsGivesTheGroupsOfMemory) {
  testsupport::TempDir temp;
  for (const auto& [name, bytes] : Files()) {
    SCOPED_TRACE(name);
    const DxfForm form = FormOf(bytes);
    DxfGroupReader memory(bytes, form);
    std::vector<DxfGroupReader::Mark> marks;
    const std::vector<std::string> expected = Groups(memory, &marks);
    ASSERT_GT(expected.size(), 10u);
    // Cut short, the same failure comes at the same line.
    const std::string cut = bytes.substr(0, bytes.size() * 2 / 3);
    DxfGroupReader cutMemory(cut, form);
    const std::vector<std::string> cutExpected = Groups(cutMemory);
    const platform::InputFile file = platform::InputFile::Open(temp.Write("whole.dxf", bytes));
    const platform::InputFile cutFile = platform::InputFile::Open(temp.Write("cut.dxf", cut));
    ASSERT_TRUE(file.IsOpen() && cutFile.IsOpen());
    for (std::size_t window : {std::size_t{1}, std::size_t{7}, std::size_t{64}, std::size_t{4096}}) {
      SCOPED_TRACE(window);
      DxfGroupReader streamed({}, &file, form, window);
      EXPECT_EQ(Groups(streamed), expected);
      DxfGroupReader cutStreamed({}, &cutFile, form, window);
      EXPECT_EQ(Groups(cutStreamed), cutExpected);
      // Going back to where a group starts reads it again, the window
      // lying anywhere.
      DxfGroupReader seeking({}, &file, form, window);
      for (std::size_t i = marks.size(); i-- > 0;) {
        if (i % 5 != 0) continue;
        seeking.Seek(marks[i]);
        DxfGroup g;
        ASSERT_TRUE(seeking.Next(g));
        seeking.Unread();
        ASSERT_TRUE(seeking.Next(g));
        EXPECT_EQ(Describe(marks[i], g), expected[i]);
      }
    }
  }
}

TEST_F(DxfStreamTest, AStreamedFileReadsAsWhenHeld) {
  for (const auto& [name, bytes] : Files()) {
    SCOPED_TRACE(name);
    const std::string path = temp.Write("drawing.dxf", bytes);
    toolkit.SetStreamLimits(platform::kDxfHeldFileBytes, platform::kDxfWindowBytes);
    const DxfHandle held = toolkit.OpenDrawing(path);
    ASSERT_TRUE(held) << toolkit.LastErrorText();
    const std::vector<std::string> expected = Contents(held);
    for (std::size_t window : {std::size_t{3}, std::size_t{500}, platform::kDxfWindowBytes}) {
      SCOPED_TRACE(window);
      toolkit.SetStreamLimits(0, window);
      const DxfHandle streamed = toolkit.OpenDrawing(path);
      ASSERT_TRUE(streamed) << toolkit.LastErrorText();
      EXPECT_EQ(Contents(streamed), expected);
    }
  }
}

TEST_F(DxfStreamTest, TheHeadTellsAFileApartBeforeItIsRead) {
  const struct {
    const char* what;
    std::string head;
    bool whole;
    const char* problem;
    long line;
  } cases[] = {
      {"zeros", std::string(4096, '\0'), false, "bad group code", 1},
      {"zeros after blank lines", "\n \r\n" + std::string(100, '\0'), false, "bad group code", 3},
      {"no line end in the head", std::string(4096, '7'), false, "a line is too long", 1},
      {"only blank lines in the head", std::string(4096, '\n'), false, "a line is too long", 4097},
      {"a group code", "  0\r\nSECTION\r\n", false, "", 0},
      {"a comment", "999\nmade by hand\n", false, "", 0},
      {"a short file without a line end", "0", true, "", 0},
      {"binary", std::string(platform::kDxfBinarySentinel) + std::string(10, '\0'), false, "", 0},
      {"DWG", "AC1015" + std::string(100, '\0'), false, "", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    long line = 0;
    EXPECT_EQ(platform::DxfHeadProblem(c.head, c.whole, line), c.problem);
    if (*c.problem) {
      EXPECT_EQ(line, c.line);
    }
  }
  // A file of zeros far larger than memory is refused from its head: held
  // whole first, it could not even be read.
  const std::string zeros = temp.File("zeros.dxf");
  {
    std::ofstream(zeros, std::ios::binary).put('\0');
  }
  std::error_code error;
  std::filesystem::resize_file(zeros, std::uint64_t{64} << 30, error);
  if (error) GTEST_SKIP() << "no sparse file of 64 GiB here: " << error.message();
  EXPECT_FALSE(toolkit.OpenDrawing(zeros));
  EXPECT_EQ(toolkit.LastError(), platform::DxfError::kInvalidFile);
  EXPECT_EQ(toolkit.LastErrorText(), "not a valid DXF file (line 1: bad group code)");
  std::filesystem::remove(zeros);
}

TEST_F(DxfStreamTest, ProgressComesInOrderAndMayStopTheOpen) {
  const std::string text = ManyLines(80000);
  ASSERT_GT(text.size(), 3 * platform::kDxfProgressStep);
  const std::string path = temp.Write("many.dxf", text);
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed);
    toolkit.SetStreamLimits(streamed ? 0 : platform::kDxfHeldFileBytes, 4096);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> calls;
    toolkit.SetProgress([&](std::uint64_t done, std::uint64_t total) {
      calls.emplace_back(done, total);
      return true;
    });
    ASSERT_TRUE(toolkit.OpenDrawing(path)) << toolkit.LastErrorText();
    ASSERT_GE(calls.size(), 3u);
    for (std::size_t i = 0; i < calls.size(); ++i) {
      EXPECT_EQ(calls[i].second, text.size());
      EXPECT_LT(calls[i].first, text.size());
      if (i > 0) {
        EXPECT_GE(calls[i].first, calls[i - 1].first + platform::kDxfProgressStep);
      }
    }
    // A false answer stops the open; nothing is kept of it.
    int answered = 0;
    toolkit.SetProgress([&](std::uint64_t, std::uint64_t) { return ++answered < 2; });
    EXPECT_FALSE(toolkit.OpenDrawing(path));
    EXPECT_EQ(answered, 2);
    EXPECT_EQ(toolkit.LastError(), platform::DxfError::kCancelled);
    EXPECT_EQ(toolkit.LastErrorText(), "the reading was cancelled");
    toolkit.SetProgress({});
  }
}

// Past its entity limit an open stops with the first entity over it: the
// walk gives the entities up to that one, and nothing after it is read (a
// cut tail is never met, the progress calls end near the start).
TEST_F(DxfStreamTest, AnOpenStopsPastItsEntityLimitWithoutReadingTheRest) {
  const std::string whole = ManyLines(200000);
  const std::string cut = whole.substr(0, whole.size() / 2);
  ASSERT_GT(cut.size(), 3 * platform::kDxfProgressStep);
  const struct {
    const char* what;
    std::string text;
    std::uint64_t most;
    std::set<std::string, std::less<>> counted;
    bool stops;
    std::size_t walked;  // entities of model space (0: the open fails)
  } cases[] = {
      {"a cut file past the limit", cut, 100, {"LINE"}, true, 101},
      {"a whole file past the limit", whole, 100, {"LINE"}, true, 101},
      {"a file within the limit", whole, 200000, {"LINE"}, false, 200000},
      {"a cut file within the limit", cut, 200000, {"LINE"}, false, 0},
      {"kinds the file has none of", whole, 100, {"CIRCLE"}, false, 200000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = temp.Write("limit.dxf", c.text);
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(streamed);
      toolkit.SetStreamLimits(streamed ? 0 : platform::kDxfHeldFileBytes, 4096);
      toolkit.SetEntityLimit(platform::DxfEntityLimit{c.most, c.counted});
      std::uint64_t furthest = 0;
      toolkit.SetProgress([&](std::uint64_t done, std::uint64_t) {
        furthest = std::max(furthest, done);
        return true;
      });
      const DxfHandle drawing = toolkit.OpenDrawing(path);
      toolkit.SetProgress({});
      if (c.walked == 0) {
        EXPECT_FALSE(drawing);
        EXPECT_EQ(toolkit.LastError(), platform::DxfError::kInvalidFile);
        continue;
      }
      ASSERT_TRUE(drawing) << toolkit.LastErrorText();
      EXPECT_EQ(drawing->StoppedAtLimit(), c.stops);
      if (c.stops) {
        EXPECT_LT(furthest, 2 * platform::kDxfProgressStep);
      }
      auto list = drawing->EntityList("*MODEL_SPACE");
      ASSERT_TRUE(list);
      DxfEntityHeader header;
      DxfEntityData data;
      std::size_t walked = 0;
      while (list->Next(header, data)) ++walked;
      EXPECT_TRUE(list->Error().empty()) << list->Error();
      EXPECT_EQ(walked, c.walked);
    }
  }
  toolkit.SetEntityLimit({});
}

// A file held in place that another program cuts while it is read fails
// with the reader's error of a file that cannot be read, not a bus error
// and not a damaged-file message about the zeros its cut pages read as:
// cut during the open's pass, or after it, before the entities are walked.
TEST_F(DxfStreamTest, AFileCutWhileReadFailsAsUnreadable) {
  const std::string text = ManyLines(80000);
  ASSERT_GT(text.size(), 3 * platform::kDxfProgressStep);
  // Held whole, and read by windows (of its mapping).
  constexpr std::uint64_t kHeldNone = 0;
  for (const std::uint64_t held : {platform::kDxfHeldFileBytes, kHeldNone}) {
    SCOPED_TRACE(held == kHeldNone ? "read by windows" : "held");
    toolkit.SetStreamLimits(held, platform::kDxfWindowBytes);
    const std::string path = temp.Write("cut.dxf", text);
    const std::string unreadable = "the file " + path + " could not be read";
    {
      toolkit.SetProgress([&](std::uint64_t, std::uint64_t) {
        std::filesystem::resize_file(path, 100);
        return true;
      });
      EXPECT_FALSE(toolkit.OpenDrawing(path));
      toolkit.SetProgress({});
      EXPECT_EQ(toolkit.LastError(), platform::DxfError::kOpenFailed);
      EXPECT_EQ(toolkit.LastErrorText(), unreadable);
    }
    temp.Write("cut.dxf", text);
    const DxfHandle drawing = toolkit.OpenDrawing(path);
    ASSERT_TRUE(drawing) << toolkit.LastErrorText();
    std::filesystem::resize_file(path, text.size() / 2);
    auto list = drawing->EntityList("*MODEL_SPACE");
    ASSERT_TRUE(list);
    DxfEntityHeader header;
    DxfEntityData data;
    while (list->Next(header, data)) {
    }
    EXPECT_EQ(list->Error(), unreadable);
  }
}

namespace {

// The entities a walk of model space gives, then its error.
std::vector<std::string> ModelSpace(const DxfHandle& d, std::string_view list = "*MODEL_SPACE") {
  std::vector<std::string> out;
  auto walk = d->EntityList(list);
  if (!walk) return out;
  DxfEntityHeader eh;
  DxfEntityData e;
  while (walk->Next(eh, e)) {
    std::string s = eh.kind + " " + eh.layer + " [" + e.text + "] " + e.name;
    for (const platform::DxfPoint& p : e.point) s += " " + std::to_string(p.x) + "," + std::to_string(p.y);
    out.push_back(s);
  }
  out.push_back(walk->Error());
  return out;
}

}  // namespace

// An open that leaves the entities to the walk of model space: the walk
// gives what the checking open's walk gives, held or read by windows, and
// has then checked the file whole, or says that only the checking open can
// give the paper space entities of the entities section first.
TEST_F(DxfStreamTest, AWalkThatChecksGivesWhatTheCheckingOpenGives) {
  for (const auto& [name, bytes] : Files()) {
    SCOPED_TRACE(name);
    const std::string path = temp.Write("drawing.dxf", bytes);
    toolkit.SetStreamLimits(platform::kDxfHeldFileBytes, platform::kDxfWindowBytes);
    toolkit.SetCheckInWalk(false);
    const DxfHandle checked = toolkit.OpenDrawing(path);
    ASSERT_TRUE(checked) << toolkit.LastErrorText();
    const std::vector<std::string> expected = ModelSpace(checked);
    toolkit.SetCheckInWalk(true);
    for (std::size_t window : {std::size_t{3}, std::size_t{500}, platform::kDxfWindowBytes}) {
      SCOPED_TRACE(window);
      toolkit.SetStreamLimits(window == platform::kDxfWindowBytes ? platform::kDxfHeldFileBytes : 0, window);
      const DxfHandle once = toolkit.OpenDrawing(path);
      ASSERT_TRUE(once) << toolkit.LastErrorText();
      EXPECT_FALSE(once->CheckedWhole());
      const std::vector<std::string> walked = ModelSpace(once);
      if (once->NeedsCheckingOpen()) {
        EXPECT_FALSE(once->CheckedWhole());
        EXPECT_TRUE(checked->EntityList("*PAPER_SPACE"));
        continue;
      }
      EXPECT_TRUE(once->CheckedWhole());
      EXPECT_EQ(walked, expected);
    }
  }
  toolkit.SetCheckInWalk(false);
}

// The open's progress call and entity limit go on through a walk that
// checks: a false answer ends the walk with no error and the file not
// checked; past the limit the walk ends with the entity over it, the rest
// (a cut tail) unread.
TEST_F(DxfStreamTest, AWalkThatChecksTakesTheOpensProgressAndLimit) {
  const std::string whole = ManyLines(200000);
  const std::string cut = whole.substr(0, whole.size() / 2);
  ASSERT_GT(cut.size(), 3 * platform::kDxfProgressStep);
  const std::string wholePath = temp.Write("whole.dxf", whole);
  const std::string cutPath = temp.Write("cut.dxf", cut);
  toolkit.SetCheckInWalk(true);
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed);
    toolkit.SetStreamLimits(streamed ? 0 : platform::kDxfHeldFileBytes, 4096);
    int answered = 0;
    toolkit.SetProgress([&](std::uint64_t, std::uint64_t) { return ++answered < 2; });
    const DxfHandle cancelled = toolkit.OpenDrawing(wholePath);
    toolkit.SetProgress({});
    ASSERT_TRUE(cancelled) << toolkit.LastErrorText();
    const std::vector<std::string> partial = ModelSpace(cancelled);
    EXPECT_EQ(answered, 2);
    EXPECT_LT(partial.size(), 200000u);
    EXPECT_EQ(partial.back(), "");
    EXPECT_FALSE(cancelled->CheckedWhole());

    constexpr std::uint64_t kMost = 100;
    toolkit.SetEntityLimit(platform::DxfEntityLimit{kMost, {"LINE"}});
    std::uint64_t furthest = 0;
    toolkit.SetProgress([&](std::uint64_t done, std::uint64_t) {
      furthest = std::max(furthest, done);
      return true;
    });
    const DxfHandle limited = toolkit.OpenDrawing(cutPath);
    ASSERT_TRUE(limited) << toolkit.LastErrorText();
    const std::vector<std::string> walked = ModelSpace(limited);
    toolkit.SetProgress({});
    EXPECT_EQ(walked.size(), kMost + 2);  // the entities and the empty error
    EXPECT_EQ(walked.back(), "");
    EXPECT_TRUE(limited->StoppedAtLimit());
    EXPECT_TRUE(limited->CheckedWhole());
    EXPECT_LT(furthest, 2 * platform::kDxfProgressStep);
    // Within the limit the cut tail is the walk's error.
    toolkit.SetEntityLimit({});
    const DxfHandle unlimited = toolkit.OpenDrawing(cutPath);
    ASSERT_TRUE(unlimited);
    EXPECT_TRUE(ModelSpace(unlimited).back().starts_with("not a valid DXF file")) << ModelSpace(unlimited).back();
    EXPECT_TRUE(unlimited->CheckedWhole());
  }
  toolkit.SetCheckInWalk(false);
}

namespace {

// Lines, the one at `damagedAt` (if any) with a value that is no number,
// and then `circles` circles, which no limit below counts.
std::string LinesThenCircles(int lines, int damagedAt, int circles) {
  std::string text = "  0\nSECTION\n  2\nENTITIES\n";
  for (int i = 0; i < lines; ++i)
    text += "  0\nLINE\n  8\nL\n 10\n" + (i == damagedAt ? std::string("x") : std::to_string(i)) +
            ".25\n 20\n0\n 11\n1\n 21\n1\n";
  for (int i = 0; i < circles; ++i) text += "  0\nCIRCLE\n  8\nL\n 10\n" + std::to_string(i) + "\n 20\n0\n 40\n2\n";
  return text + "  0\nENDSEC\n  0\nEOF\n";
}

}  // namespace

// A walk that checks, whose file looks to hold far more entities than its
// limit, checks the rest up to the limit at once: past it the walk ends
// there with what it gave so far, damage before the limit is its error (the
// checking open's), and where the look was wrong the walk goes on to the
// end. It always ends as the checking open says.
TEST_F(DxfStreamTest, AWalkFarPastItsLimitChecksAheadAndEndsThere) {
  constexpr int kLines = 40000;
  constexpr std::uint64_t kMost = 5000;
  constexpr int kNone = -1;
  const std::size_t looked = static_cast<std::size_t>(platform::kDxfLookAheadAfter);
  const struct {
    const char* what;
    std::string text;
    std::uint64_t most;
    std::size_t walked;  // entities the walk gives
    bool stops;
  } cases[] = {
      {"far past the limit", LinesThenCircles(kLines, kNone, 0), kMost, looked, true},
      {"damage before the limit", LinesThenCircles(kLines, 4500, 0), kMost, looked, false},
      {"damage past the limit", LinesThenCircles(kLines, 6000, 0), kMost, looked, true},
      {"damage before the look", LinesThenCircles(kLines, 100, 0), kMost, 100, false},
      {"within twice the limit", LinesThenCircles(kLines, kNone, 0), 25000, 25001, true},
      {"a long tail of other kinds", LinesThenCircles(4200, kNone, 30000), kMost, 34200, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = temp.Write("ahead.dxf", c.text);
    toolkit.SetEntityLimit(platform::DxfEntityLimit{c.most, {"LINE"}});
    toolkit.SetStreamLimits(platform::kDxfHeldFileBytes, platform::kDxfWindowBytes);
    toolkit.SetCheckInWalk(false);
    const DxfHandle checked = toolkit.OpenDrawing(path);
    const std::string checkedError = checked ? std::string() : toolkit.LastErrorText();
    if (checked) {
      EXPECT_EQ(checked->StoppedAtLimit(), c.stops);
    }
    toolkit.SetCheckInWalk(true);
    for (const bool streamed : {false, true}) {
      SCOPED_TRACE(streamed);
      toolkit.SetStreamLimits(streamed ? 0 : platform::kDxfHeldFileBytes, 4096);
      const DxfHandle once = toolkit.OpenDrawing(path);
      ASSERT_TRUE(once) << toolkit.LastErrorText();
      const std::vector<std::string> walked = ModelSpace(once);
      EXPECT_EQ(walked.size() - 1, c.walked);
      EXPECT_EQ(walked.back(), checkedError);
      EXPECT_EQ(once->StoppedAtLimit(), c.stops);
      EXPECT_TRUE(once->CheckedWhole());
    }
  }
  toolkit.SetEntityLimit({});
  toolkit.SetCheckInWalk(false);
}

// An open for a walk that checks parses the drawing's block definitions as
// it passes them, and their walks give what the checking open's walks give
// without reading the file again (here it is cut to nothing after the
// open); a definition past the kept entities' room is read again by its
// walk, and the blocks after it are kept.
TEST_F(DxfStreamTest, AnOpenForAWalkThatChecksReadsTheBlocksOnce) {
  const auto block = [](const std::string& name, const std::string& entities) {
    return "  0\nBLOCK\n  8\n0\n  2\n" + name + "\n 70\n0\n 10\n1\n 20\n2\n 30\n0\n" + entities + "  0\nENDBLK\n  8\n0\n";
  };
  const std::string line = "  0\nLINE\n  8\nL\n 10\n1.5\n 20\n2\n 11\n3\n 21\n4\n";
  std::string many;
  for (std::size_t i = 0; i <= platform::kDxfKeptBlockEntities; ++i) many += line;
  const std::string text =
      "  0\nSECTION\n  2\nBLOCKS\n" +
      block("A", line + "  0\nLWPOLYLINE\n  8\n0\n 90\n2\n 10\n0\n 20\n0\n 42\n1\n 10\n1\n 20\n0\n" +
                     "  0\nINSERT\n  8\n0\n  2\nB\n 10\n5\n 20\n5\n") +
      block("MANY", many) + block("B", "  0\nCIRCLE\n  8\n0\n 10\n0\n 20\n0\n 40\n2\n") +
      "  0\nENDSEC\n  0\nSECTION\n  2\nENTITIES\n  0\nINSERT\n  8\n0\n  2\nA\n 10\n0\n 20\n0\n" +
      "  0\nENDSEC\n  0\nEOF\n";
  const std::string path = temp.Write("blocks.dxf", text);
  toolkit.SetCheckInWalk(false);
  const DxfHandle checked = toolkit.OpenDrawing(path);
  ASSERT_TRUE(checked) << toolkit.LastErrorText();
  const std::vector<std::string> expected[] = {ModelSpace(checked, "A"), ModelSpace(checked, "B")};
  // The block, its line, the polyline's four and the insert, and no error.
  ASSERT_EQ(expected[0].size(), 8u) << testing::PrintToString(expected[0]);
  for (const bool streamed : {false, true}) {
    SCOPED_TRACE(streamed);
    temp.Write("blocks.dxf", text);
    toolkit.SetStreamLimits(streamed ? 0 : platform::kDxfHeldFileBytes, 4096);
    toolkit.SetCheckInWalk(true);
    const DxfHandle once = toolkit.OpenDrawing(path);
    ASSERT_TRUE(once) << toolkit.LastErrorText();
    std::filesystem::resize_file(path, 0);
    EXPECT_EQ(ModelSpace(once, "A"), expected[0]);
    EXPECT_EQ(ModelSpace(once, "B"), expected[1]);
    EXPECT_NE(ModelSpace(once, "MANY").back(), "") << "read again, from the cut file";
    EXPECT_NE(ModelSpace(once).back(), "");
  }
  toolkit.SetCheckInWalk(false);
}
