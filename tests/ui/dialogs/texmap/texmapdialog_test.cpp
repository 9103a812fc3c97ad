// The Texture Mapping dialog in a shown main frame: what it shows for each
// kind of selection, Load Texture's first mapping, Apply's writes (one undo
// step, none when nothing changed) and its shade of the selection, Clear
// Texture, the preview's turns, the picks of commands 10663 and 10664 and
// the buttons they disable, and command 10660 itself.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/undostore.h"
#include "frame/doccommands.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/bitmap.h"
#include "platform/window/messages.h"
#include "render/texmap.h"
#include "support/tempdir.h"
#include "ui/dialogs/command/optionboxfixture.h"
#include "ui/dialogs/texmap/texmapdialog.h"
#include "ui/dialogs/texmap/texmapsettings.h"
#include "view/zoom.h"

namespace {

using D = CTexMapDialog;

PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// A 24-bit BMP of w x h pixels, each colour(x, y) (0xRRGGBB, top row first).
template <typename Colour>
void WriteBmp(const std::string& path, int w, int h, Colour colour) {
  const int row = (w * 3 + 3) / 4 * 4;
  const int size = 54 + row * h;
  std::vector<std::uint8_t> b(static_cast<std::size_t>(size), 0);
  const auto put32 = [&b](int at, std::uint32_t v) {
    for (int k = 0; k < 4; ++k) b[static_cast<std::size_t>(at + k)] = static_cast<std::uint8_t>(v >> (8 * k));
  };
  b[0] = 'B', b[1] = 'M';
  put32(2, static_cast<std::uint32_t>(size));
  put32(10, 54);
  put32(14, 40);
  put32(18, static_cast<std::uint32_t>(w));
  put32(22, static_cast<std::uint32_t>(h));
  b[26] = 1;
  b[28] = 24;
  put32(34, static_cast<std::uint32_t>(row * h));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const std::uint32_t c = colour(x, h - 1 - y);
      const std::size_t at = static_cast<std::size_t>(54 + y * row + x * 3);
      b[at] = static_cast<std::uint8_t>(c), b[at + 1] = static_cast<std::uint8_t>(c >> 8);
      b[at + 2] = static_cast<std::uint8_t>(c >> 16);
    }
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), size);
}

class TexMapDialogTest : public testsupport::OptionBoxTest {
 protected:
  void SetUp() override {
    OptionBoxTest::SetUp();
    if (IsSkipped()) return;
    app().m_startup.complete = true;
    doc.m_n2DDrawing = 0;
    doc.SetCommandFeedback(false);
    view.SetClientSize(160, 120);
    view.InitialiseViewParameters();
    // Red, green / blue, yellow quarters, twice as wide as high.
    bricks = dir.File("bricks.bmp");
    WriteBmp(bricks, 8, 4, [](int x, int y) -> std::uint32_t {
      return y < 2 ? (x < 4 ? 0xFF0000u : 0x00FF00u) : (x < 4 ? 0x0000FFu : 0xFFFF00u);
    });
    stripes = dir.File("stripes.bmp");
    WriteBmp(stripes, 4, 4, [](int x, int) -> std::uint32_t { return x % 2 ? 0xFFFFFFu : 0x000000u; });
  }
  // A closed square plane in z = height, 200 units wide, centred on x, y.
  std::int32_t AddPlane(double x, double y, double height = 0.0) {
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    const PointRecord corners[5] = {P(x - 100, y - 100, height), P(x + 100, y - 100, height),
                                    P(x + 100, y + 100, height), P(x - 100, y + 100, height),
                                    P(x - 100, y - 100, height)};
    std::copy(corners, corners + 5, b.begin());
    EXPECT_EQ(doc.AddEntity(kEntPlane, b.data(), 5, {}, 0), 1);
    ClearUndoHistory(doc);
    return doc.GetEntityCount() - 1;
  }
  std::int32_t AddVector() {
    std::vector<PointRecord> b(PointWorkBuffer::kCapacity);
    b[0] = P(-300, -300), b[1] = P(-250, -250);
    EXPECT_EQ(doc.AddEntity(kEntVector, b.data(), 2, {}, 0), 1);
    ClearUndoHistory(doc);
    return doc.GetEntityCount() - 1;
  }
  void Texture(std::int32_t e, int kind, const std::string& file) {
    texmap::TexMapSettings s;
    s.mapping = kind / 16;
    s.kind = kind;
    doc.SetEntityTexture(e, texmap::BuildDescriptor(s), file.empty() ? 0 : doc.AddString(file));
    ClearUndoHistory(doc);
  }
  void Select(std::vector<std::int32_t> entities) {
    doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox | kMarkSelected);
    for (std::int32_t e : entities) doc.OrEntityFlags(e, kMarkSelected);
    doc.RebuildSelectionList();
  }
  D& Open() {
    frame().OpenTexMapDialog();
    D* d = frame().GetVisibleTexMapDialog();
    EXPECT_NE(d, nullptr);
    return *d;
  }
  static void Click(D& d, int id) {
    const platform::WParam w = platform::MakeCommandWParam(static_cast<std::uint16_t>(id), 0);
    d.Loop()->SendMessage(d.Handle(), platform::kWmCommand, w, 0);
  }
  TextureDescriptor TextureOf(std::int32_t e) const {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    return r.texture;
  }
  std::string NameOf(std::int32_t e) const {
    std::string name;
    const std::int32_t id = doc.GetEntityStringId(e);
    if (id > 0) doc.GetStringCString(name, id);
    return name;
  }
  bool Textured(std::int32_t e) const { return (TextureOf(e).bytes[0] & 0x80) != 0; }
  // Whether a step was opened since the last call.
  bool StepTaken() {
    const bool taken = doc.m_nUndoSteps > 0;
    ClearUndoHistory(doc);
    return taken;
  }
  static bool PickButtonsEnabled(D& d) {
    for (const int id : {D::kOk, D::kApply, D::kCancel, D::kClearTexture, D::kSetPoints})
      if (!d.IsDlgItemEnabled(id)) return false;
    return true;
  }

  DrawingCommandMapHandler commands{scoped.frame};
  testsupport::TempDir dir;
  std::string bricks, stripes;
};

TEST_F(TexMapDialogTest, ThePreviewSaysWhatTheSelectionHolds) {
  const std::int32_t bare = AddPlane(0, 0);
  const std::int32_t line = AddVector();
  const std::int32_t brick = AddPlane(300, 0);
  Texture(brick, render::kTexPlaneWarp, bricks);
  const std::int32_t striped = AddPlane(600, 0);
  Texture(striped, render::kTexPlaneWarp, stripes);
  const std::int32_t lost = AddPlane(900, 0);
  Texture(lost, render::kTexPlaneWarp, dir.File("gone.bmp"));
  struct Case {
    const char* what;
    std::vector<std::int32_t> selected;
    std::uint8_t status;
    bool load, apply;
  };
  const Case cases[] = {
      {"nothing selected", {}, D::kNoEntity, false, false},
      {"a line only", {line}, D::kNoProperEntity, false, false},
      {"an untextured plane", {bare, line}, D::kNoTexture, true, false},
      {"a textured plane", {brick}, D::kShowImage, true, true},
      {"two pictures", {brick, striped}, D::kMultipleTextures, true, false},
      {"a picture not found", {lost}, D::kTextureMissing, true, true},
  };
  D& d = Open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Select(c.selected);
    ASSERT_EQ(d.RefreshFromSelection(), 1);
    EXPECT_EQ(d.PreviewStatusValue(), c.status);
    EXPECT_EQ(d.IsDlgItemEnabled(D::kLoadTexture), c.load);
    EXPECT_EQ(d.IsDlgItemEnabled(D::kApply), c.apply);
    EXPECT_EQ(d.IsDlgItemEnabled(D::kOk), c.apply);
  }
  Select({brick});
  d.RefreshFromSelection();
  EXPECT_EQ(d.GetDlgItemText(D::kFileName), bricks);
  EXPECT_EQ(d.PreviewImage().Width(), 8);
  EXPECT_EQ(d.Settings().mapping, texmap::kMappingPlaneWarp);
}

// The frame reads the selection again at idle when it changed.
TEST_F(TexMapDialogTest, TheDialogFollowsTheSelectionAtIdle) {
  const std::int32_t bare = AddPlane(0, 0);
  const std::int32_t brick = AddPlane(300, 0);
  Texture(brick, render::kTexPlaneWarp, bricks);
  Select({bare});
  D& d = Open();
  EXPECT_EQ(d.PreviewStatusValue(), D::kNoTexture);
  Select({brick});
  frame().RefreshTexMapDialogWhenChanged();
  EXPECT_EQ(d.PreviewStatusValue(), D::kShowImage);
}

// Load Texture on an untextured selection: planes alone get the plane warp,
// anything of a solid the spherical mapping; the picture's shape gives the
// aspect ratio. Apply writes the texture into every selected surface as one
// step, and a second Apply without a change writes nothing.
TEST_F(TexMapDialogTest, LoadGivesTheFirstMappingAndApplyWritesItOnce) {
  struct Case {
    const char* what;
    bool solid;
    int mapping, kind;
  };
  const Case cases[] = {
      {"planes alone", false, texmap::kMappingPlaneWarp, render::kTexPlaneWarp},
      {"planes of a solid", true, texmap::kMappingSpherical, render::kTexSpherical},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    doc.ResetDocument();
    doc.m_n2DDrawing = 0;
    const std::int32_t a = AddPlane(0, 0), b = AddPlane(300, 0);
    if (c.solid) doc.SetEntitySolid(b, 7);
    Select({a, b});
    ClearUndoHistory(doc);
    D& d = Open();
    app().m_fileDialogPresenter = [&](const platform::FileDialogRequest&) {
      platform::FileDialogResult r;
      r.confirmed = true;
      r.paths = {bricks};
      return r;
    };
    Click(d, D::kLoadTexture);
    EXPECT_EQ(d.FileName(), bricks);
    EXPECT_EQ(d.PreviewStatusValue(), D::kShowImage);
    EXPECT_EQ(d.Settings().mapping, c.mapping);
    EXPECT_EQ(d.Settings().kind, c.kind);
    EXPECT_FLOAT_EQ(d.Settings().aspectRatio, 2.0f);
    EXPECT_FALSE(Textured(a)) << "nothing is written before Apply";
    EXPECT_FALSE(StepTaken());

    ASSERT_TRUE(d.ApplyToSelection());
    for (const std::int32_t e : {a, b}) {
      EXPECT_EQ(std::memcmp(TextureOf(e).bytes, d.Descriptor().bytes, 16), 0);
      EXPECT_EQ(TextureOf(e).bytes[3], c.kind);
      EXPECT_EQ(NameOf(e), bricks);
    }
    EXPECT_TRUE(doc.IsModified());
    EXPECT_TRUE(StepTaken());
    EXPECT_FALSE(d.ApplyToSelection()) << "nothing changed";
    EXPECT_FALSE(StepTaken());
    // The dialog reads what it wrote as one shared texture.
    d.RefreshFromSelection();
    EXPECT_EQ(d.PreviewStatusValue(), D::kShowImage);
    EXPECT_EQ(d.Settings().kind, c.kind);
  }
}

// Apply's write is one undo step: undone, the planes have no texture and
// no name; Clear Texture likewise, undone, gives the texture back.
TEST_F(TexMapDialogTest, ApplyAndClearAreUndoneAsOneStepEach) {
  const std::int32_t a = AddPlane(0, 0), b = AddPlane(300, 0);
  Select({a, b});
  D& d = Open();
  ASSERT_TRUE(d.UseTexture(bricks));
  ASSERT_TRUE(d.ApplyToSelection());
  const TextureDescriptor written = TextureOf(a);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_FALSE(Textured(a));
  EXPECT_FALSE(Textured(b));
  EXPECT_EQ(NameOf(a), "");
  ASSERT_EQ(Redo(doc), 1);
  EXPECT_TRUE(Textured(b));
  ClearUndoHistory(doc);

  Select({a, b});
  d.RefreshFromSelection();
  Click(d, D::kClearTexture);
  EXPECT_FALSE(Textured(a));
  EXPECT_EQ(NameOf(b), "");
  EXPECT_EQ(d.PreviewStatusValue(), D::kNoTexture);
  EXPECT_FALSE(d.IsDlgItemEnabled(D::kApply));
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_EQ(std::memcmp(TextureOf(a).bytes, written.bytes, 16), 0);
  EXPECT_EQ(NameOf(a), bricks);
  EXPECT_EQ(NameOf(b), bricks);
}

// Rotate turns the preview a quarter at a time (four turns are none), the
// mirrors flip it; a new picture starts unturned. Tiling off writes one
// tile each way whatever the fields hold.
TEST_F(TexMapDialogTest, TurnsMirrorsAndTilesReachThePreviewAndTheBytes) {
  const std::int32_t a = AddPlane(0, 0);
  Select({a});
  D& d = Open();
  ASSERT_TRUE(d.UseTexture(bricks));
  const platform::Image start = d.PreviewImage();
  ASSERT_EQ(start.Width(), 8);
  Click(d, D::kRotate90);
  EXPECT_EQ(d.Settings().quarterTurns, 1);
  EXPECT_EQ(d.PreviewImage().Width(), 4);
  EXPECT_EQ(d.PreviewImage().Height(), 8);
  for (int k = 0; k < 3; ++k) Click(d, D::kRotate90);
  EXPECT_EQ(d.Settings().quarterTurns, 0);
  EXPECT_TRUE(d.PreviewImage() == start);
  Click(d, D::kMirrorHorizontally);
  EXPECT_TRUE(d.Settings().mirrorHorizontally);
  EXPECT_EQ(d.PreviewImage().Pixel(0, 0) & 0xFFFFFFu, start.Pixel(7, 0) & 0xFFFFFFu);
  Click(d, D::kRotate90);
  ASSERT_TRUE(d.UseTexture(stripes));
  EXPECT_EQ(d.Settings().quarterTurns, 0);
  EXPECT_FALSE(d.Settings().mirrorHorizontally);

  d.CheckDlgButton(D::kTile, true);
  Click(d, D::kTile);
  d.SetDlgItemText(D::kAcross, "3");
  d.SetDlgItemText(D::kDown, "300");
  ASSERT_TRUE(d.ApplyToSelection());
  EXPECT_EQ(TextureOf(a).bytes[1], 3);
  EXPECT_EQ(TextureOf(a).bytes[2], 255) << "at most 255 tiles";
  d.CheckDlgButton(D::kTile, false);
  Click(d, D::kTile);
  ASSERT_TRUE(d.ApplyToSelection());
  EXPECT_EQ(TextureOf(a).bytes[1], 1);
  EXPECT_EQ(TextureOf(a).bytes[2], 1);
}

// Apply shades the selection at once: the plane shows the picture's four
// colours in the view, and the view's option box is gone afterwards.
TEST_F(TexMapDialogTest, ApplyShadesTheSelectionWithItsTexture) {
  const std::int32_t a = AddPlane(0, 0);
  CHALVZoom(&doc).FitToWindow(view, 0);
  Select({a});
  D& d = Open();
  ASSERT_TRUE(d.UseTexture(bricks));
  Click(d, D::kApply);
  EXPECT_TRUE(Textured(a));
  platform::Bitmap shown;
  ASSERT_TRUE(view.GrabClientImage(shown));
  int quarters[4] = {};
  const std::uint32_t colours[4] = {0xFF0000u, 0x00FF00u, 0x0000FFu, 0xFFFF00u};
  for (int y = 0; y < shown.Image().Height(); ++y)
    for (int x = 0; x < shown.Image().Width(); ++x) {
      const std::uint32_t p = shown.Image().Pixel(x, y) & 0xFFFFFFu;
      for (int k = 0; k < 4; ++k) {
        const int dr = static_cast<int>(p >> 16 & 255) - static_cast<int>(colours[k] >> 16 & 255);
        const int dg = static_cast<int>(p >> 8 & 255) - static_cast<int>(colours[k] >> 8 & 255);
        const int db = static_cast<int>(p & 255) - static_cast<int>(colours[k] & 255);
        // Shaded: darker or lighter, the hue the same.
        if (std::abs(dr) + std::abs(dg) + std::abs(db) < 200 && (p != 0xFFFFFFu)) ++quarters[k];
      }
    }
  for (int k = 0; k < 4; ++k) EXPECT_GT(quarters[k], 100) << "colour " << k;
  EXPECT_EQ(doc.m_engine.optionBoxes[0], nullptr);
  EXPECT_TRUE(d.IsDlgItemEnabled(D::kApply));
}

// The direction pick (command 10663): the buttons go while it runs, the
// two points give the axis, the buttons come back; so too when the pick
// box is closed without points.
TEST_F(TexMapDialogTest, TheDirectionPickSetsTheAxisAndGivesTheButtonsBack) {
  const std::int32_t a = AddPlane(0, 0), b = AddPlane(300, 0);
  doc.SetEntitySolid(b, 3);
  Select({a, b});
  D& d = Open();
  ASSERT_TRUE(d.UseTexture(bricks));
  ASSERT_EQ(d.Settings().mapping, texmap::kMappingSpherical);
  ASSERT_TRUE(PickButtonsEnabled(d));
  Click(d, D::kSetPoints);
  EXPECT_EQ(doc.m_wRunningCommand, D::kCmdPickDirection);
  EXPECT_EQ(d.PickModeValue(), D::kPickDirection);
  EXPECT_FALSE(d.IsDlgItemEnabled(D::kOk));
  EXPECT_FALSE(d.IsDlgItemEnabled(D::kSetPoints));
  // The two points as the view enters them.
  ASSERT_EQ(doc.AddCommandPoint(P(0, 0, 0)), 1);
  ASSERT_EQ(doc.AddCommandPoint(P(0, 0, 50)), 1);
  doc.ExecuteCommand(D::kCmdPickDirection, kFinishImmediate | kFinishClearStack, 0, nullptr);
  EXPECT_EQ(d.Settings().axisX, 0u);
  EXPECT_EQ(d.Settings().axisY, 0u);
  EXPECT_EQ(d.Settings().axisSigns, 0);
  EXPECT_TRUE(PickButtonsEnabled(d));
  EXPECT_FALSE(StepTaken()) << "a pick changes nothing in the drawing";

  Click(d, D::kSetPoints);
  ASSERT_FALSE(d.IsDlgItemEnabled(D::kOk));
  doc.DestroyOptionBox(0);
  EXPECT_EQ(d.PickModeValue(), D::kPickNone);
  EXPECT_TRUE(PickButtonsEnabled(d));
}

// The boundary pick (10664) on a plane warp: four different corners of the
// plane are kept as its point indices; a corner twice keeps none, and the
// buttons come back either way.
TEST_F(TexMapDialogTest, TheBoundaryPickKeepsCornersOnThePlaneOnly) {
  const std::int32_t a = AddPlane(0, 0);
  CHALVZoom(&doc).FitToWindow(view, 0);
  Select({a});
  D& d = Open();
  ASSERT_TRUE(d.UseTexture(bricks));
  ASSERT_EQ(d.Settings().mapping, texmap::kMappingPlaneWarp);
  EXPECT_FALSE(d.IsDlgItemEnabled(D::kSetPoints)) << "Set Boundary is off";
  d.CheckDlgButton(D::kSetBoundary, true);
  Click(d, D::kSetBoundary);
  ASSERT_TRUE(d.IsDlgItemEnabled(D::kSetPoints));
  struct Case {
    const char* what;
    std::vector<PointRecord> points;
    bool kept;
  };
  const Case cases[] = {
      {"the four corners, turned by one", {P(100, -100), P(100, 100), P(-100, 100), P(-100, -100)}, true},
      {"a corner twice", {P(100, -100), P(100, -100), P(-100, 100), P(-100, -100)}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Click(d, D::kSetPoints);
    ASSERT_EQ(d.PickModeValue(), D::kPickCorners);
    ASSERT_FALSE(d.IsDlgItemEnabled(D::kApply));
    d.PickCornerPoints(view, c.points.data(), 4);
    EXPECT_TRUE(PickButtonsEnabled(d));
    EXPECT_EQ(d.Settings().cornersSet, c.kept);
    if (c.kept) {
      const std::array<std::uint16_t, 4> expected{1, 2, 3, 0};
      EXPECT_EQ(d.Settings().corners, expected);
    }
    doc.DestroyOptionBox(0);
    doc.m_wRunningCommand = 0;
  }
}

// Command 10660 as the typed line runs it opens the dialog and changes nothing;
// OK writes (undone by one Undo) and closes, keeping the window's place.
TEST_F(TexMapDialogTest, TheCommandOpensTheDialogAndOkWritesAndCloses) {
  const std::int32_t a = AddPlane(0, 0);
  Select({a});
  ClearUndoHistory(doc);
  doc.SetModifiedFlag(false);
  // Through the frame's queue, as the menu, a button or the typed line sends it.
  frame().PostFrameCommand(texmap::kCmdTextureMapping, platform::kOriginCommandLine);
  platform::Message m;
  for (int guard = 0; guard < 100 && app().m_messageLoop.PeekMessage(m, platform::kPmRemove); ++guard)
    app().m_messageLoop.DispatchMessage(m);
  D* d = frame().GetVisibleTexMapDialog();
  ASSERT_NE(d, nullptr);
  EXPECT_FALSE(doc.IsModified());
  EXPECT_EQ(d->PreviewStatusValue(), D::kNoTexture);
  ASSERT_TRUE(d->UseTexture(stripes));
  d->MoveWindow(210, 170);
  Click(*d, D::kOk);
  EXPECT_TRUE(Textured(a));
  EXPECT_EQ(NameOf(a), stripes);
  EXPECT_EQ(frame().GetVisibleTexMapDialog(), nullptr);
  frame().RefreshTexMapDialogWhenChanged();
  D& again = Open();
  EXPECT_EQ(again.WindowRect().left, 210);
  EXPECT_EQ(again.WindowRect().top, 170);
  EXPECT_EQ(again.PreviewStatusValue(), D::kShowImage);
  ASSERT_EQ(Undo(doc), 1);
  EXPECT_FALSE(Textured(a));
  EXPECT_EQ(doc.GetEntityCount(), 1);
}

}  // namespace
