// The open dialog with preview and the save dialog, on their real windows
// (offscreen): the resting-selection preview, folders, the option boxes a
// presenter sets, the remembered type, and the Save As boxes.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "support/appfixture.h"
#include "support/drawingpictures.h"
#include "support/steps.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
#include "ui/dialogs/files/openfilepreview.h"
#include "ui/dialogs/files/savefiledialog.h"

namespace {

constexpr platform::ColorRef kRed = 0x0000FF;
constexpr platform::ColorRef kBlue = 0xFF0000;
constexpr int kPictureWidth = 30;
constexpr int kPictureHeight = 20;
// Descriptions and patterns alternate, each ended by a bar, so this text holds two types.
constexpr const char* kDrawingFilter = "Halvorine file|*.hv|All File|*.*|";

// Drops the top byte so that only the colour is compared. A null image gives 0xFFFFFFFF, which no
// masked pixel can equal, so a failed grab never passes for a colour.
platform::ColorRef CentreOf(const platform::Image& image) {
  if (image.IsNull()) return 0xFFFFFFFF;
  return image.Pixel(image.Width() / 2, image.Height() / 2) & 0xFFFFFF;
}

// Qt's pixels are 0xRRGGBB; ours 0x00bbggrr.
platform::ColorRef AsImagePixel(platform::ColorRef colour) {
  // Swaps the first and third bytes and keeps green: kBlue, 0xFF0000, becomes 0x0000FF. The shift
  // binds tighter than the mask, so the last term needs no inner brackets.
  return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

class FileDialogsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testsupport::EnsureWidgetApp()) GTEST_SKIP() << "needs a widget application";
    ASSERT_TRUE(testsupport::WriteDrawingWithPictures(dir.File("red.hv"), kPictureWidth, kPictureHeight, kRed));
    ASSERT_TRUE(testsupport::WriteDrawingWithPictures(dir.File("blue.hv"), kPictureWidth, kPictureHeight, kBlue));
    // The 0 x 0 size makes this the drawing without a preview picture.
    ASSERT_TRUE(testsupport::WriteDrawingWithPictures(dir.File("bare.hv"), 0, 0, 0));
    std::filesystem::create_directory(dir.File("sub"));
  }
  testsupport::ScopedApp scoped;
  testsupport::TempDir dir;
};

TEST_F(FileDialogsTest, ThePreviewIsDrawnOnlyOnceTheSelectionRests) {
  COpenFilePreviewDialog dialog;
  dialog.request.filters = platform::ParseFilterText(kDrawingFilter);
  dialog.request.startFolder = dir.path();
  // Null until the first step's condition stores the window in it, so the later steps may use it
  // only because they run after that one.
  platform::FileDialogWindow* w = nullptr;
  const auto centre = [&] { return CentreOf(w->GrabDlgItem(COpenFilePreviewDialog::kPreviewControl)); };
  // Steps run in order while Run blocks: each waits until its condition holds and then acts, and a
  // null condition has nothing to wait for.
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"window", [&] { return (w = dialog.Window()) != nullptr; }, [&] { w->SelectPath(dir.File("red.hv")); }},
      {"red chosen", [&] { return dialog.m_strPreviewPath == dir.File("red.hv"); },
       [&] {
         EXPECT_TRUE(dialog.m_bTimerRunning) << "the preview waits for the selection to rest";
         // Blue replaces red while red's wait is still running, so the check after the rest can
         // tell the resting file from the first one chosen.
         w->SelectPath(dir.File("blue.hv"));
       }},
      {"blue chosen", [&] { return dialog.m_strPreviewPath == dir.File("blue.hv"); },
       [&] { EXPECT_TRUE(dialog.m_bTimerRunning) << "a new selection starts the wait again"; }},
      {"rested", [&] { return !dialog.m_bTimerRunning; },
       [&] { EXPECT_EQ(centre(), AsImagePixel(kBlue)) << "only the file the selection rests on is drawn"; }},
      {"preview off", nullptr,
       [&] {
         // The switch changes the application's setting as well as the dialog's own flag.
         w->ClickButton(COpenFilePreviewDialog::kPreviewSwitch);
         EXPECT_FALSE(dialog.m_bPreview);
         EXPECT_FALSE(scoped.app.m_fileCommandState.previewInDialogs);
       }},
      {"blank", [&] { return centre() != AsImagePixel(kBlue); },
       [&] {
         // Turning the preview on starts the timer without a new selection. The next step waits
         // for the blue centre too, not just for the timer to stop.
         w->ClickButton(COpenFilePreviewDialog::kPreviewSwitch);
         EXPECT_TRUE(dialog.m_bTimerRunning) << "turned on, the selected file is shown again";
       }},
      {"shown again", [&] { return !dialog.m_bTimerRunning && centre() == AsImagePixel(kBlue); },
       [&] { w->SelectPath(dir.File("sub")); }},
      {"folder", [&] { return dialog.m_strPreviewPath.empty(); },
       [&] { EXPECT_EQ(w->GetDlgItemText(platform::kFileNameFieldId), "") << "a folder empties the name"; }},
      {"end", nullptr, [&] { w->EndDialog(platform::kIdCancelButton); }},
  });
  // With no presenter the real window is shown, and the last step's Cancel makes Run return false.
  EXPECT_FALSE(dialog.Run(nullptr, {}));
  EXPECT_TRUE(steps.Finished());
  // The window is gone once Run returns, so w must not be used from here on.
  EXPECT_EQ(dialog.Window(), nullptr);
}

TEST_F(FileDialogsTest, ADrawingWithoutPreviewLeavesTheAreaEmpty) {
  COpenFilePreviewDialog dialog;
  dialog.request.filters = platform::ParseFilterText(kDrawingFilter);
  dialog.request.startFolder = dir.path();
  platform::FileDialogWindow* w = nullptr;
  platform::ColorRef face = 0;
  testsupport::Steps steps(scoped.app.m_messageLoop, {
      {"window", [&] { return (w = dialog.Window()) != nullptr; },
       [&] {
         // The colour of the empty area is read before anything is selected, so the test need not
         // know it in advance. The drawing without a picture must leave the same colour.
         face = CentreOf(w->GrabDlgItem(COpenFilePreviewDialog::kPreviewControl));
         w->SelectPath(dir.File("bare.hv"));
       }},
      {"rested", [&] { return dialog.m_strPreviewPath == dir.File("bare.hv") && !dialog.m_bTimerRunning; },
       [&] { EXPECT_EQ(CentreOf(w->GrabDlgItem(COpenFilePreviewDialog::kPreviewControl)), face); }},
      {"end", nullptr, [&] { w->EndDialog(platform::kIdCancelButton); }},
  });
  dialog.Run(nullptr, {});
  EXPECT_TRUE(steps.Finished());
}

TEST_F(FileDialogsTest, SymbolModeShowsItsBoxesAndReferenceAndExplodeExcludeEachOther) {
  struct Case {
    std::vector<std::pair<int, bool>> clicks;
    bool referenceOnly;
    bool explode;
  };
  // The clicks are taken in order and the later one wins: Reference then Explode ends as false,
  // true, and the reverse order as true, false. The last row shows that Reference alone stays set.
  const Case cases[] = {
      {{{COpenFilePreviewDialog::kReferenceOnlyBox, true}, {COpenFilePreviewDialog::kExplodeBox, true}}, false, true},
      {{{COpenFilePreviewDialog::kExplodeBox, true}, {COpenFilePreviewDialog::kReferenceOnlyBox, true}}, true, false},
      {{{COpenFilePreviewDialog::kReferenceOnlyBox, true}}, true, false},
  };
  for (const Case& c : cases) {
    COpenFilePreviewDialog dialog;
    // Must be set before Run, since the boxes are already expected on the window when the
    // presenter is called.
    dialog.m_bSymbol = true;
    dialog.request.filters = platform::ParseFilterText(kDrawingFilter);
    bool shown = false;
    // The presenter stands in for the user: it is called while the window exists, inspects it, and
    // returns the choice as a result instead of clicking.
    const bool chosen = dialog.Run(nullptr, [&](const platform::FileDialogRequest& request) {
      EXPECT_EQ(request.templateName, "OPENFILEPREVIEW");
      platform::FileDialogWindow* w = dialog.Window();
      // A missing window makes shown false and fails the expectation below instead of crashing
      // here.
      shown = w && w->IsDlgItemShown(COpenFilePreviewDialog::kReferenceOnlyBox) &&
              w->IsDlgItemShown(COpenFilePreviewDialog::kExplodeBox) &&
              w->IsDlgItemShown(COpenFilePreviewDialog::kOriginalScaleBox) &&
              w->IsDlgItemShown(COpenFilePreviewDialog::kSelectWhenCreatedBox);
      platform::FileDialogResult result;
      result.confirmed = true;
      result.paths = {dir.File("red.hv")};
      // The box states travel in the result as pairs of id and state, and the dialog turns them
      // into its flags before Run returns.
      result.optionBoxes = c.clicks;
      return result;
    });
    EXPECT_TRUE(chosen);
    EXPECT_TRUE(shown) << "symbol mode shows the four boxes";
    EXPECT_EQ(dialog.m_bReferenceOnly, c.referenceOnly);
    EXPECT_EQ(dialog.m_bExplode, c.explode);
    EXPECT_EQ(dialog.fileName, dir.File("red.hv"));
  }
}

TEST_F(FileDialogsTest, ImageModeShowsOnlyTheReferenceBoxAndTheRememberedTypeComesBack) {
  scoped.frame.m_fileDialogs.mode = COpenFilePreviewDialog::kModeImages;
  constexpr int kSlot = 4;
  scoped.frame.m_fileDialogs.openDialogKind = kSlot;
  // Filter indexes count from 0, so 1 is the second of the three types below, Pictures.
  scoped.frame.m_fileDialogs.fileTypes[kSlot] = {kSlot, 1, "png"};
  COpenFilePreviewDialog dialog;
  dialog.request.filters = platform::ParseFilterText("Bitmaps|*.bmp|Pictures|*.png;*.jpg|All File|*.*|");
  dialog.Run(nullptr, [&](const platform::FileDialogRequest& request) {
    EXPECT_EQ(request.templateName, "LOADIMAGEDLG");
    EXPECT_EQ(request.initialFilter, 1) << "the remembered type is chosen again";
    platform::FileDialogWindow* w = dialog.Window();
    EXPECT_TRUE(w && w->IsDlgItemShown(COpenFilePreviewDialog::kReferenceOnlyBox));
    EXPECT_FALSE(w && w->HasDlgItem(COpenFilePreviewDialog::kExplodeBox));
    // The user picks another type.
    w->SetCurSel(platform::kFileTypeComboId, 2);
    // Tells the dialog of the new type by the notification a Windows file dialog sends,
    // CDN_TYPECHANGE inside WM_NOTIFY.
    w->Loop()->SendMessage(w->Handle(), platform::kWmNotify, platform::kFileDialogPlaceId, platform::kCdnTypeChange);
    // No file is confirmed, yet the new type must still be remembered after Run.
    return platform::FileDialogResult{};
  });
  // Index 2 is All File, whose pattern *.* leaves "*" as the extension.
  EXPECT_EQ(scoped.frame.m_fileDialogs.fileTypes[kSlot].filterIndex, 2);
  EXPECT_EQ(scoped.frame.m_fileDialogs.fileTypes[kSlot].extension, "*") << "the pattern without \"*.\"";
}

class SaveDialogTest : public FileDialogsTest {
 protected:
  void SetUp() override {
    FileDialogsTest::SetUp();
    // A skip in the base SetUp returns only from that function, so without this check the lines
    // below would still run.
    if (IsSkipped()) return;
    scoped.frame.SetActiveChildDocument(&doc);
    scoped.frame.m_fileDialogs.openDialogKind = 1;
  }
  // The document belongs to this fixture and is destroyed before the base's frame, which must not
  // be left pointing at it.
  void TearDown() override { scoped.frame.SetActiveChildDocument(nullptr); }
  // Runs Save As; `act` works on the window as the user would.
  void RunSaveAs(const std::function<void(platform::FileDialogWindow&)>& act) {
    dialog.m_nKind = CSaveFileDialog::kKindSaveAs;
    dialog.request.templateName = "SAVEFILEDIALOG";
    // The position in this text is the index ChooseType takes: 0 for hv, 1 for hv3, 2 for hv2.
    dialog.request.filters = platform::ParseFilterText("Halvorine file|*.hv|Halvorine 3D ASCII|*.hv3|Halvorine 2D ASCII|*.hv2|");
    dialog.Run(nullptr, [&](const platform::FileDialogRequest&) {
      act(*dialog.Window());
      // The result confirms no file, so these tests judge only the window, the dialog's fields and
      // the remembered type.
      return platform::FileDialogResult{};
    });
  }
  // Selects the entry and then sends the type-change notification, which is what the dialog's
  // response to a new type hangs on.
  void ChooseType(platform::FileDialogWindow& w, int index) {
    w.SetCurSel(platform::kFileTypeComboId, index);
    w.Loop()->SendMessage(w.Handle(), platform::kWmNotify, platform::kFileDialogPlaceId, platform::kCdnTypeChange);
  }
  CHALVDoc doc;
  CSaveFileDialog dialog;
};

TEST_F(SaveDialogTest, TheTwoDimensionalTypeAsksForTheProjectionAndRenamesTheFile) {
  doc.m_n2DDrawing = 0;
  // These two are static and outlast a dialog, so they are set here to keep earlier dialogs from
  // influencing this test.
  CSaveFileDialog::s_lastSelectionSeen = -2;
  CSaveFileDialog::s_lastTypeSeen = -2;
  RunSaveAs([&](platform::FileDialogWindow& w) {
    EXPECT_FALSE(w.IsDlgItemEnabled(CSaveFileDialog::kHiddenLineBox)) << "no hidden-line removal without projection";
    EXPECT_FALSE(w.IsDlgItemEnabled(CSaveFileDialog::kSelectionOnlyBox)) << "nothing is selected";
    w.SetDlgItemText(platform::kFileNameFieldId, "house.hv");
    // Index 2 is the 2D type: it checks the projection box, which in turn enables hidden-line
    // removal, and turns house.hv into house.hv2.
    ChooseType(w, 2);
    EXPECT_TRUE(w.IsDlgButtonChecked(CSaveFileDialog::kProjectionBox));
    EXPECT_TRUE(w.IsDlgItemEnabled(CSaveFileDialog::kHiddenLineBox));
    EXPECT_EQ(w.GetDlgItemText(platform::kFileNameFieldId), "house.hv2");
    EXPECT_TRUE(dialog.m_b2DProjection);
    // Going back to the native type undoes all three effects: the projection, the enabled box and
    // the extension.
    ChooseType(w, 0);
    EXPECT_FALSE(w.IsDlgButtonChecked(CSaveFileDialog::kProjectionBox));
    EXPECT_FALSE(w.IsDlgItemEnabled(CSaveFileDialog::kHiddenLineBox));
    EXPECT_EQ(w.GetDlgItemText(platform::kFileNameFieldId), "house.hv");
    EXPECT_FALSE(dialog.m_b2DProjection);
  });
  // Slot 1 is the dialog kind set in SetUp. It holds the type chosen last, not the 2D type picked
  // in between.
  EXPECT_EQ(scoped.frame.m_fileDialogs.fileTypes[1].filterIndex, 0);
  EXPECT_EQ(scoped.frame.m_fileDialogs.fileTypes[1].extension, "hv");
}

TEST_F(SaveDialogTest, TheProjectionBoxGovernsHiddenLineRemoval) {
  RunSaveAs([&](platform::FileDialogWindow& w) {
    w.ClickButton(CSaveFileDialog::kProjectionBox);
    EXPECT_TRUE(w.IsDlgItemEnabled(CSaveFileDialog::kHiddenLineBox));
    w.ClickButton(CSaveFileDialog::kHiddenLineBox);
    // The second click clears the projection while hidden-line removal is still checked.
    w.ClickButton(CSaveFileDialog::kProjectionBox);
    EXPECT_FALSE(w.IsDlgItemEnabled(CSaveFileDialog::kHiddenLineBox));
  });
  EXPECT_FALSE(dialog.m_b2DProjection);
  // Disabling the box does not clear it: the flag stays true with the projection off, so on its
  // own it does not tell whether the box was enabled.
  EXPECT_TRUE(dialog.m_bHiddenLine);
}

}  // namespace
