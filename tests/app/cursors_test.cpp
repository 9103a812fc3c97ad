// The cursor of each command, the animated cursor file and the wait cursor.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "platform/window/application.h"
#include "platform/window/cursor.h"
#include "support/tempdir.h"

namespace {

using Context = CHALVApp::CommandCursorContext;

CursorChoice Res(int id) { return {CursorKind::kResource, id}; }
constexpr CursorChoice kArrow{CursorKind::kArrow, 0};
constexpr CursorChoice kHidden{CursorKind::kHidden, 0};

// The base for the contexts below. A default context has no document and would give the arrow
// before the command's own rule could show.
Context WithDocument() {
  Context c;
  c.hasDocument = true;
  return c;
}

// One row of the table. Several rows share an id and differ only in state, so the text in what
// tells which one failed.
struct CursorCase {
  int id;
  Context context;
  CursorChoice expected;
  const char* what;
};

// ChooseCommandCursor is static and gets its whole state through the context, so neither an
// application nor a window is needed and the rows do not affect each other.
TEST(CursorsForCommands, ChoiceByIdAndState) {
  Context recording = WithDocument();
  recording.recording = true;
  Context pointSelect = WithDocument();
  pointSelect.pointSelect = true;
  Context entered = WithDocument();
  entered.enteredPoints = 2;
  Context handles = WithDocument();
  handles.handleSwitch = true;
  // Copied from handles, so the switch stays on and only the point count changes: one point is
  // enough for 10176 but not for 10175.
  Context handlesOnePoint = handles;
  handlesOnePoint.enteredPoints = 1;
  Context running10341 = WithDocument();
  running10341.runningCommand = 10341;
  Context resize = WithDocument();
  resize.resizeHandle = 4;
  Context ownCrosshair = WithDocument();
  ownCrosshair.cursorMode = 1;
  Context inputOff = WithDocument();
  // The same id 10025 hides the cursor while input is live, so this row shows that inactive input
  // overrides the command's own choice.
  inputOff.inputActive = false;
  Context captured = WithDocument();
  captured.viewCaptured = true;

  const CursorCase cases[] = {
      {10025, Context{}, kArrow, "no document: the arrow"},
      {10025, ownCrosshair, kHidden, "cursor mode 1 hides"},
      {10041, WithDocument(), Res(1004), "pan"},
      {10341, WithDocument(), Res(1004), "10341 not running"},
      {10341, running10341, kHidden, "10341 while running"},
      {1007, WithDocument(), {CursorKind::kSizeWE, 0}, "size west-east"},
      {10000, recording, Res(1011), "select while recording"},
      {10000, pointSelect, Res(1015), "point select"},
      {10000, entered, kHidden, "select with entered points"},
      {10000, WithDocument(), kArrow, "plain select"},
      {10001, WithDocument(), kHidden, "3-D select"},
      {10172, WithDocument(), kHidden, "handles switch off"},
      {10172, handles, Res(1022), "handles switch on"},
      {10175, handlesOnePoint, kHidden, "10175 needs two points"},
      {10176, handlesOnePoint, Res(1022), "10176 with one point"},
      {10229, WithDocument(), {CursorKind::kZoomTool, 0}, "zoom tool"},
      {10301, captured, kHidden, "set view while captured"},
      {10301, WithDocument(), Res(1016), "set view"},
      {10452, WithDocument(), Res(1005), "take-over range"},
      {10382, resize, {CursorKind::kSizeNS, 0}, "resize handle 4"},
      {65535, WithDocument(), {CursorKind::kBusy, 0}, "wait"},
      {10020, WithDocument(), kArrow, "arrow range"},
      {57664, WithDocument(), kArrow, "about"},
      {10025, WithDocument(), kHidden, "drawing commands draw their own cursor"},
      {10025, inputOff, kArrow, "input not live: as id 0"},
  };
  for (const CursorCase& c : cases) {
    EXPECT_EQ(CHALVApp::ChooseCommandCursor(c.id, c.context), c.expected) << c.what;
  }
}

// ---- Animated cursor files ------------------------------------------------------------

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  // Lowest byte first, as RIFF and cursor files store numbers: 40 becomes 28 00 00 00 in hex.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Copies exactly four characters without the terminator, so a shorter name must be padded by the
// caller, as in "seq ".
void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}
void PutBytes(std::vector<std::uint8_t>& out, const std::vector<std::uint8_t>& data) {
  for (std::uint8_t b : data) out.push_back(b);
}
void PutChunk(std::vector<std::uint8_t>& out, const char* tag, const std::vector<std::uint8_t>& data) {
  PutTag(out, tag);
  // The size counts the data alone, not the pad byte: three bytes of data are stored with size 3
  // but take up four, which keeps the next chunk at an even offset.
  PutU32(out, static_cast<std::uint32_t>(data.size()));
  PutBytes(out, data);
  if (data.size() & 1) out.push_back(0);
}

// A 2 x 2 cursor file (32 bits per pixel) with its hot spot.
std::vector<std::uint8_t> CursorImage(std::uint16_t hotX, std::uint16_t hotY) {
  // The bitmap comes to 64 bytes: a 40-byte header, 16 bytes of pixels and 8 bytes of mask.
  std::vector<std::uint8_t> bmp;
  PutU32(bmp, 40);
  PutU32(bmp, 2);
  // The height is twice the image's 2 rows because the header covers the pixels and the mask below
  // them.
  PutU32(bmp, 4);  // colour and mask halves
  PutU16(bmp, 1);
  PutU16(bmp, 32);
  PutU32(bmp, 0);
  PutU32(bmp, 0);
  PutU32(bmp, 0);
  PutU32(bmp, 0);
  PutU32(bmp, 0);
  PutU32(bmp, 0);
  for (int i = 0; i < 4; ++i) PutU32(bmp, 0xFF00FF00u);  // pixels
  // A mask row needs only 2 bits but is padded to 32, hence one full number for each row.
  for (int i = 0; i < 2; ++i) PutU32(bmp, 0);            // mask rows
  std::vector<std::uint8_t> cur;
  PutU16(cur, 0);
  // Type 2 is what makes the two 16-bit fields of the directory entry a hot spot; in an icon file
  // they hold planes and bit depth.
  PutU16(cur, 2);  // cursor
  PutU16(cur, 1);
  cur.push_back(2);
  cur.push_back(2);
  cur.push_back(0);
  cur.push_back(0);
  PutU16(cur, hotX);
  PutU16(cur, hotY);
  PutU32(cur, static_cast<std::uint32_t>(bmp.size()));
  // The bitmap starts after the 6-byte file header and the single 16-byte directory entry, 6 + 16
  // = 22.
  PutU32(cur, 22);
  PutBytes(cur, bmp);
  return cur;
}

// Builds a RIFF file of form ACON from the inside out, since each enclosing size is known only
// once its content is complete. An empty seq leaves the sequence chunk out, and the frames then
// play in file order.
std::vector<std::uint8_t> AniFile(int frames, const std::vector<std::uint32_t>& seq, std::uint32_t rate) {
  std::vector<std::uint8_t> body;
  PutTag(body, "ACON");
  std::vector<std::uint8_t> anih;
  // The header states its own length: nine 32-bit numbers, 36 bytes.
  PutU32(anih, 36);
  PutU32(anih, static_cast<std::uint32_t>(frames));
  // The step count follows the sequence, not the frames: two frames with {0, 1, 1} make three
  // steps.
  PutU32(anih, static_cast<std::uint32_t>(seq.empty() ? frames : seq.size()));
  for (int i = 0; i < 4; ++i) PutU32(anih, 0);
  PutU32(anih, rate);
  // Flag 1 says that the frames are stored as icon or cursor files, not as bare bitmaps.
  PutU32(anih, 1);
  PutChunk(body, "anih", anih);
  if (!seq.empty()) {
    std::vector<std::uint8_t> s;
    for (std::uint32_t v : seq) PutU32(s, v);
    PutChunk(body, "seq ", s);
  }
  std::vector<std::uint8_t> list;
  // The list type is part of the LIST data, so its four bytes count in that chunk's size.
  PutTag(list, "fram");
  // The frame's index becomes the vertical hot spot, which lets a test tell the otherwise
  // identical frames apart.
  for (int f = 0; f < frames; ++f) PutChunk(list, "icon", CursorImage(1, static_cast<std::uint16_t>(f)));
  PutChunk(body, "LIST", list);
  std::vector<std::uint8_t> file;
  PutTag(file, "RIFF");
  // The RIFF size covers the form type and the chunks but not the 8 bytes of the tag and the size
  // itself.
  PutU32(file, static_cast<std::uint32_t>(body.size()));
  PutBytes(file, body);
  return file;
}

TEST(CursorsAniFile, FramesStepsAndHotSpots) {
  AppCursors::AniData ani;
  ASSERT_TRUE(AppCursors::ParseAni(AniFile(2, {0, 1, 1}, 6), ani));
  ASSERT_EQ(ani.frames.size(), 2u);
  EXPECT_EQ(ani.sequence, (std::vector<int>{0, 1, 1}));
  EXPECT_EQ(ani.jiffies, (std::vector<int>{6, 6, 6})) << "the header rate for every step";
  EXPECT_EQ(ani.frames[1].hotX, 1);
  // Frame 1 was written with hot spot (1, 1); a reader that returned frame 0 here would give 0.
  EXPECT_EQ(ani.frames[1].hotY, 1);

  // The same object is parsed into again, so the frames and sequence of the first file must be
  // replaced: 3 frames rather than 5, and no sequence left over.
  ASSERT_TRUE(AppCursors::ParseAni(AniFile(3, {}, 0), ani));
  EXPECT_EQ(ani.frames.size(), 3u);
  EXPECT_TRUE(ani.sequence.empty());
  // Even with rate 0 there is one duration for each step, and without a sequence the steps are the
  // frames.
  EXPECT_EQ(ani.jiffies.size(), 3u);
}

TEST(CursorsAniFile, DamagedFilesAreRefused) {
  AppCursors::AniData ani;
  // The damaged copies below start from this well-formed file, so each refusal comes from the one
  // thing changed.
  std::vector<std::uint8_t> good = AniFile(2, {}, 5);
  EXPECT_FALSE(AppCursors::ParseAni({}, ani));
  std::vector<std::uint8_t> notRiff = good;
  notRiff[0] = 'X';
  EXPECT_FALSE(AppCursors::ParseAni(notRiff, ani));
  // A chunk longer than the file.
  std::vector<std::uint8_t> truncated(good.begin(), good.begin() + 40);
  // The 40 bytes kept are the 12-byte RIFF header, the tag and size of "anih" and only 20 of its
  // 36 bytes.
  EXPECT_FALSE(AppCursors::ParseAni(truncated, ani));
  // A step naming a frame that does not exist.
  EXPECT_FALSE(AppCursors::ParseAni(AniFile(2, {0, 2}, 5), ani));
  // No frames.
  EXPECT_FALSE(AppCursors::ParseAni(AniFile(0, {}, 5), ani));
}

TEST(CursorsWait, FramesFromTheFileOrTheSystemCursorAndNesting) {
  testsupport::TempDir dir;
  const std::vector<std::uint8_t> bytes = AniFile(2, {0, 1}, 3);
  const std::string ani = dir.Write("Wait.ani", std::string(bytes.begin(), bytes.end()));
  int argc = 1;
  char arg0[] = "test";
  char* argv[] = {arg0, nullptr};
  platform::WindowSystemApplication qapp(argc, argv);

  AppCursors cursors;
  cursors.Load(ani);
  EXPECT_TRUE(cursors.IsLoaded());
  EXPECT_EQ(cursors.WaitCursorFrameCount(), 2);
  cursors.BeginWait();
  // Waits are counted: the second begin raises the depth to 2, so the cursor must survive the
  // first end and go with the second.
  cursors.BeginWait();
  ASSERT_TRUE(platform::IsCursorSet());
  // No standard shape is reported, because the cursor was built from an image.
  EXPECT_EQ(platform::OverrideCursorShape(), std::nullopt) << "a frame of the file";
  cursors.EndWait();
  EXPECT_TRUE(platform::IsCursorSet()) << "the outer wait still runs";
  cursors.EndWait();
  EXPECT_FALSE(platform::IsCursorSet());
  cursors.EndWait();  // an unmatched end does nothing
  EXPECT_EQ(cursors.WaitDepth(), 0);

  // A failed load also drops the frames of the earlier file, so the next wait falls back to the
  // system's cursor instead of showing old frames.
  cursors.Load(dir.File("missing.ani"));
  EXPECT_EQ(cursors.WaitCursorFrameCount(), 0);
  cursors.BeginWait();
  EXPECT_EQ(platform::OverrideCursorShape(), platform::StandardCursor::kAppStarting);
  // Called with a wait still open and no matching EndWait, so the release itself has to take the
  // cursor down.
  cursors.Release();
  EXPECT_FALSE(platform::IsCursorSet()) << "release ends the wait";
}

}  // namespace
