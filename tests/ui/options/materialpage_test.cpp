// The Material page and the New Material dialog on their real windows:
// the preview sphere living in the drawing for the time of the page (and
// only its own entities taken out again), the list with its built-in
// entries, values read and stepped, Delete's refusal and its selection,
// material files written and read through the file dialog, previews
// rendered into the user's preview folder, the New Material dialog's name
// check, and the start request 55.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/commandroads.h"
#include "document/materialfile.h"
#include "files/recognise.h"
#include "optionsfixture.h"
#include "platform/memory/memory.h"
#include "support/steps.h"
#include "ui/options/materialpage.h"
#include "ui/options/newmaterialdialog.h"
#include "ui/options/optionssheet.h"

namespace {

using Page = CMaterialPage;
namespace fs = std::filesystem;

constexpr int kViewWidth = 400;
constexpr int kViewHeight = 300;

// Adds to the options fixture a private data folder and a view with a real size. Previews are
// written below XDG_DATA_HOME, so the variable points at that folder while a test runs and the
// user's own previews are not touched.
class MaterialPageTest : public optionstest::OptionsPageTest {
 protected:
  void SetUp() override {
    OptionsPageTest::SetUp();
    // A skip raised in the base SetUp returns from that function alone. Without this check the
    // rest would still run on a fixture that was not set up.
    if (IsSkipped()) return;
    // The process id keeps test processes that run side by side in separate folders. Removing the
    // folder first clears what an earlier process with the same id may have left.
    dataHome_ = fs::temp_directory_path() / ("halv-material-" + std::to_string(::getpid()));
    fs::remove_all(dataHome_);
    fs::create_directories(dataHome_);
    const char* old = std::getenv("XDG_DATA_HOME");
    // Copied into a string before setenv runs, since the pointer from getenv may not stay valid
    // after it. An empty optional means the variable was not set, which is different from set to
    // nothing.
    oldDataHome_ = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    CHALVView& v = drawing.view;
    // The client size comes first, so the view is set up and its transform built for the size the
    // tests want.
    v.SetClientSize(kViewWidth, kViewHeight);
    v.InitialiseViewParameters();
    v.BuildViewTransform();
    App().m_startup.complete = true;
  }
  void TearDown() override {
    if (oldDataHome_) ::setenv("XDG_DATA_HOME", oldDataHome_->c_str(), 1);
    else ::unsetenv("XDG_DATA_HOME");
    // The error_code form does not throw, so a folder that cannot be removed does not fail the
    // test.
    std::error_code ec;
    fs::remove_all(dataHome_, ec);
  }

  // Starts from the built-in General so that fields not set here hold usable values, then clears
  // the library flag, which makes the entry one the user may edit. The returned index holds until
  // a material is deleted, as entries after that one move down.
  std::uint16_t AddUserMaterial(const char* name, std::uint8_t ambient = 10, std::int32_t colour = 0x02204080) {
    MaterialRecord m{};
    Doc().GetMaterial(Doc().FindMaterial("General"), m);
    // The whole name is zeroed before at most 16 bytes are copied, because strncpy writes no end
    // mark when the source fills the count, and nothing of the old name may remain behind a
    // shorter one.
    std::memset(m.name, 0, sizeof m.name);
    std::strncpy(m.name, name, 16);
    m.libraryFlag = 0;
    m.ambient = ambient;
    // Red is the low byte: 0x02204080 gives red 0x80, green 0x40 and blue 0x20. The top byte is
    // dropped.
    m.red = static_cast<std::uint8_t>(colour & 0xFF);
    m.green = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
    m.blue = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
    EXPECT_EQ(Doc().AddMaterial(m), 1) << name;
    return Doc().FindMaterial(name);
  }
  // The entry must match exactly as listed, so a built-in material is asked for with its star, as
  // in "Brass*". Gives -1 when it is not there.
  int ListIndex(const Page& page, const std::string& entry) const {
    const auto& names = page.ListedNames();
    const auto at = std::find(names.begin(), names.end(), entry);
    return at == names.end() ? -1 : static_cast<int>(at - names.begin());
  }
  // Selects the row and sends the selection notice, on which the page stores the material it
  // showed and loads the new one. A missing entry ends this helper but not the test that called
  // it.
  void PickMaterial(Page& page, const std::string& entry) {
    const int index = ListIndex(page, entry);
    ASSERT_GE(index, 0) << entry;
    Pick(page, Page::kList, index, platform::kLbnSelChange);
  }
  void Spin(Page& page, int spinner, bool up) {
    Loop().SendMessage(page.Handle(), platform::kWmVScroll, up ? platform::kSbLineUp : platform::kSbLineDown,
                       static_cast<platform::LParam>(spinner));
  }
  void Click(platform::Dialog& d, int id) {
    Loop().SendMessage(d.Handle(), platform::kWmCommand, platform::MakeCommandWParam(static_cast<std::uint16_t>(id), 0),
                       0);
  }
  // The file carries the material's name as it is, so Copper is found at halvorine/Copper.MPV
  // below the private data folder.
  std::string PreviewFile(const std::string& name) const { return (dataHome_ / "halvorine" / (name + ".MPV")).string(); }
  // The file dialog answers with the path.
  void AnswerFileDialog(const std::string& path) {
    // The path is captured by value because the presenter stays in place after this helper
    // returns. One call therefore answers each dialog that follows, for saving as well as for
    // opening, until it is replaced.
    App().m_fileDialogPresenter = [path](const platform::FileDialogRequest& request) {
      asked.push_back(request);
      platform::FileDialogResult r;
      r.confirmed = true;
      r.paths = {path};
      return r;
    };
  }
  // The picture of a .BMP file, null when it does not read.
  static platform::Image BmpImage(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The owner holds the block for the rest of the function, and the lock is declared after it so
    // that it is released first. An unreadable file ends in a null image, which the callers test
    // with IsNull.
    platform::MemBlockOwner dib(ReadDibFile(bytes));
    if (!dib) return {};
    platform::MemLockGuard<std::uint8_t> bits(dib.get());
    platform::Image image;
    if (!bits || !platform::PackedDibToImage(bits.get(), platform::MemSize(dib.get()), &image)) return {};
    return image;
  }
  // Static, so the presenter can record requests without holding the fixture. Nothing here empties
  // it between tests, so look at the last entry and not at the first.
  static inline std::vector<platform::FileDialogRequest> asked;

  fs::path dataHome_;
  std::optional<std::string> oldDataHome_;
};

TEST_F(MaterialPageTest, TheSphereLivesInTheDrawingUntilOkWhichStoresTheShownMaterial) {
  const std::uint16_t copper = AddUserMaterial("Copper", 10);
  Doc().m_wMaterial = copper;
  AddLine(0, 0, 10, 10);
  // Adding the material and the line may have set the flag. Clearing it here leaves whatever is
  // found at the end to the page alone.
  Doc().SetModifiedFlag(false);
  const std::int32_t entities = Doc().GetEntityCount();
  const std::int32_t points = Doc().GetPointCount();

  auto page = Open<Page>();
  ASSERT_TRUE(page->Sphere().Exists());
  ASSERT_GT(Doc().GetEntityCount(), entities);
  // The sphere is appended after the drawing's own entities, so the old count is the index of its
  // first one. From there to the end each entity must carry the 0x40 mark.
  for (std::int32_t e = entities; e < Doc().GetEntityCount(); ++e) ASSERT_TRUE(Doc().GetEntityFlags(e) & 0x40) << e;
  EXPECT_EQ(Doc().GetLayerStatus(0) & kLayerHasEntities, kLayerHasEntities) << "the line's layer";
  // Built-in entries carry a star; the list is sorted without regard to case.
  EXPECT_GE(ListIndex(*page, "General*"), 0);
  EXPECT_GE(ListIndex(*page, "Copper"), 0);
  // The parameters are taken by value, so the lowering works on copies and the listed names stay
  // as they are.
  EXPECT_TRUE(std::is_sorted(page->ListedNames().begin(), page->ListedNames().end(), [](auto a, auto b) {
    std::transform(a.begin(), a.end(), a.begin(), ::tolower);
    std::transform(b.begin(), b.end(), b.begin(), ::tolower);
    return a < b;
  }));
  EXPECT_EQ(page->GetCurSel(Page::kList), ListIndex(*page, "Copper"));
  EXPECT_EQ(page->GetDlgItemText(Page::kName), "Copper");
  EXPECT_EQ(page->GetDlgItemText(Page::kAmbient), "10");
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kAmbient));

  // Leaving the field rounds to a whole percent: 50.7 becomes 51, and that is also the number OK
  // stores.
  Type(*page, Page::kAmbient, "50.7");
  Leave(*page, Page::kAmbient, Page::kDiffuse);
  EXPECT_EQ(page->GetDlgItemText(Page::kAmbient), "51");
  page->OnOK();
  EXPECT_EQ(Doc().GetMaterialAmbient(copper), 51);
  EXPECT_EQ(Doc().m_wMaterial, copper);
  // Entities and points are both compared, since a removal that took the entities and left their
  // points would go unnoticed in the first count.
  EXPECT_EQ(Doc().GetEntityCount(), entities) << "the sphere is gone";
  EXPECT_EQ(Doc().GetPointCount(), points);
  EXPECT_FALSE(Doc().IsModified()) << "the sphere's coming and going changes nothing";
  EXPECT_EQ(Frame().m_nLastOptionsPage, App().m_nPagePos[kPageMaterial]);
}

TEST_F(MaterialPageTest, ADrawingsOwnMarkedEntitiesOutliveThePageAndTheSheet) {
  // A drawing read from a file may carry the preview mark on its own
  // entities: only the page's sphere goes.
  const std::int32_t line = AddLine(0, 0, 10, 10);
  // The mark alone cannot tell the sphere from this line, so removal also has to go by where the
  // sphere begins in the table.
  Doc().SetEntityFlags(line, Doc().GetEntityFlags(line) | 0x40);
  const std::int32_t entities = Doc().GetEntityCount();
  {
    // The block ends the first page before the second one opens, so the count after it shows what
    // closing a page left behind.
    auto page = Open<Page>();
    ASSERT_TRUE(page->Sphere().Exists());
    page->OnCancel();
  }
  EXPECT_EQ(Doc().GetEntityCount(), entities);
  // The sheet's builder takes out what a page left, from the entities
  // after the drawing's own.
  auto page = Open<Page>();
  const std::int32_t points = Doc().GetPointCount();
  (void)points;
  // Takes the first entity and first point that belong to the sphere. The line sits at a lower
  // index than the given one and is kept, with its mark, although the mark matches.
  RemovePreviewEntities(Doc(), entities, page->Sphere().firstPoint);
  EXPECT_EQ(Doc().GetEntityCount(), entities);
  EXPECT_TRUE(Doc().GetEntityFlags(line) & 0x40);
}

TEST_F(MaterialPageTest, BuiltInMaterialsCannotBeEditedAndSelectionStoresTheUsersOnes) {
  const std::uint16_t copper = AddUserMaterial("Copper", 10);
  Doc().m_wMaterial = copper;
  auto page = Open<Page>();
  // The field is not left and OK is not pressed, so the 40 can reach the drawing only through the
  // selection change that follows.
  Type(*page, Page::kDiffuse, "40");
  PickMaterial(*page, "Brass*");
  EXPECT_EQ(Doc().GetMaterialDiffuse(copper), 40) << "stored at the change of selection";
  // A built-in entry locks its values, its name, Delete, the colour button and the preview button.
  // Picking Copper again must unlock them, which the second loop checks on four of them.
  for (int id : {Page::kAmbient, Page::kDiffuse, Page::kSpecular, Page::kContrast, Page::kTextureScale,
                 Page::kTextureType, Page::kName, Page::kDelete, Page::kColor, Page::kPreviewButton})
    EXPECT_FALSE(page->IsDlgItemEnabled(id)) << id;
  EXPECT_EQ(page->GetDlgItemText(Page::kName), "Brass");
  PickMaterial(*page, "Copper");
  for (int id : {Page::kAmbient, Page::kDelete, Page::kColor, Page::kPreviewButton})
    EXPECT_TRUE(page->IsDlgItemEnabled(id)) << id;
}

TEST_F(MaterialPageTest, TheSpinnersStepByOneWithinZeroAndAHundred) {
  const std::uint16_t copper = AddUserMaterial("Copper", 0);
  MaterialRecord m{};
  Doc().GetMaterial(copper, m);
  m.diffuse = 100;
  Doc().SetMaterial(copper, m);
  Doc().m_wMaterial = copper;
  auto page = Open<Page>();
  // Ambient starts at 0 and diffuse at 100, so the first two steps push against the limits and
  // must change nothing. Two steps up from 0 then give 2, which shows the step is one.
  Spin(*page, Page::kAmbientSpin, false);
  EXPECT_EQ(page->GetDlgItemText(Page::kAmbient), "0");
  Spin(*page, Page::kDiffuseSpin, true);
  EXPECT_EQ(page->GetDlgItemText(Page::kDiffuse), "100");
  Spin(*page, Page::kAmbientSpin, true);
  Spin(*page, Page::kAmbientSpin, true);
  EXPECT_EQ(page->GetDlgItemText(Page::kAmbient), "2");
  EXPECT_EQ(page->FocusedDlgItem(), Page::kAmbient);
  EXPECT_TRUE(page->IsModified());
  page->OnOK();
  EXPECT_EQ(Doc().GetMaterialAmbient(copper), 2);
  EXPECT_EQ(Doc().GetMaterialDiffuse(copper), 100);
}

TEST_F(MaterialPageTest, DeleteRefusesAMaterialInUseAndSelectsTheEntryBefore) {
  const std::uint16_t matB = AddUserMaterial("Mat_B");
  const std::uint16_t matA = AddUserMaterial("Mat_A");  // later in the table, before it in the list
  // The two orders differ on purpose: Mat_B has the lower index in the table but comes after Mat_A
  // in the sorted list. Deleting it thus moves Mat_A down in the table while Mat_A is also the
  // entry to select next.
  ASSERT_GT(matA, matB);
  const std::int32_t line = AddLine(0, 0, 1, 1);
  Doc().SetEntityMaterial(line, matB);
  Doc().m_wMaterial = matB;
  auto page = Open<Page>();
  // The sphere uses it too, which does not count.
  Doc().SetEntityMaterial(page->Sphere().firstEntity, matB);
  Click(*page, Page::kDelete);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0], "Mat_B can not be deleted, still used by some entities!\n");
  EXPECT_NE(Doc().FindMaterial("Mat_B"), MaterialTable::kNone);

  Doc().SetEntityMaterial(line, matA);
  const std::uint16_t count = Doc().Materials().GetCount();
  Click(*page, Page::kDelete);
  // Still the one box from the first attempt, so the second Delete raised no message.
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Doc().Materials().GetCount(), count - 1);
  EXPECT_EQ(Doc().FindMaterial("Mat_B"), MaterialTable::kNone);
  EXPECT_EQ(page->GetDlgItemText(Page::kName), "Mat_A");
  // The index saved in matA is out of date after the deletion, so the material is looked up by
  // name. The page's current index and the line's material must both have followed it down.
  EXPECT_EQ(page->m_wCurrentMaterial, Doc().FindMaterial("Mat_A")) << "found again after the move down";
  EXPECT_EQ(Doc().GetEntityMaterial(line), Doc().FindMaterial("Mat_A"));

  // The first entry gone, the new first is selected.
  const std::uint16_t first = AddUserMaterial("AAA");
  (void)first;
  auto again = Open<Page>();
  PickMaterial(*again, "AAA");
  // AAA sorts to the top, so there is no entry before it to select. Row 0 is then selected again,
  // which now holds the material that followed it.
  ASSERT_EQ(again->GetCurSel(Page::kList), 0);
  Click(*again, Page::kDelete);
  EXPECT_EQ(again->GetCurSel(Page::kList), 0);
  EXPECT_EQ(Doc().FindMaterial("AAA"), MaterialTable::kNone);
}

TEST_F(MaterialPageTest, MaterialFilesGoOutAndComeBackThroughTheFileDialog) {
  const std::uint16_t copper = AddUserMaterial("Copper", 29, 0x02001428);
  MaterialRecord m{};
  Doc().GetMaterial(copper, m);
  m.specular = 3;
  Doc().SetMaterial(copper, m);
  Doc().m_wMaterial = copper;
  auto page = Open<Page>();
  // The title has 23 characters and a material name takes 16, so reading it back gives "Brushed
  // Aluminiu".
  const std::string file = (dataHome_ / "Brushed Aluminium Plate.mat").string();
  AnswerFileDialog(file);
  Click(*page, Page::kSave);
  ASSERT_FALSE(asked.empty());
  EXPECT_TRUE(asked.back().save);
  EXPECT_EQ(asked.back().title, "Save Material File");
  std::ifstream in(file, std::ios::binary);
  std::string first;
  std::getline(in, first);
  // The file holds fractions with four places, so ambient 29 is written as 0.2900. The 14
  // characters compared are two such numbers and the blank after each.
  EXPECT_EQ(first.substr(0, 14), "0.2900 1.0000 ") << first;

  // Read back: a new material under the file's title, cut to 16.
  Click(*page, Page::kRetrieve);
  EXPECT_TRUE(Boxes().empty()) << Boxes()[0];
  const std::uint16_t read = Doc().FindMaterial("Brushed Aluminiu");
  ASSERT_NE(read, MaterialTable::kNone);
  // Reading has to round and not cut: 0.29 * 100 comes out just below 29 in double arithmetic, and
  // cutting it would give 28.
  EXPECT_EQ(Doc().GetMaterialAmbient(read), 29);
  EXPECT_EQ(Doc().GetMaterialSpecular(read), 3);
  EXPECT_EQ(page->m_wCurrentMaterial, read);
  EXPECT_EQ(page->GetCurSel(Page::kList), ListIndex(*page, "Brushed Aluminiu"));
  EXPECT_EQ(page->FocusedDlgItem(), Page::kName);

  struct Case {
    const char* file;
    const char* text;
    std::string message;
  };
  // A null text means a copy of the good file saved above, so general.mat can be refused only for
  // its name. It clashes with the built-in General, which shows that the check ignores case. The
  // second file stops too early, and the third does not exist when the page tries to open it.
  const Case cases[] = {
      {"general.mat", nullptr, "general already exist, try a different name!\n"},
      {"short.mat", "0.1 1 0.5 20 0 0.2 1 0.3\r\n1 49\r\n16\r\n", "Bad Material File!"},
      {"missing.mat", "", "Cannot open the material file " + (dataHome_ / "missing.mat").string() + "."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const std::string path = (dataHome_ / c.file).string();
    if (c.text) std::ofstream(path, std::ios::binary) << c.text;
    else fs::copy_file(file, path, fs::copy_options::overwrite_existing);
    // The empty text made the loop create this file as well, so it is taken away again before the
    // page looks for it.
    if (std::string(c.file) == "missing.mat") fs::remove(path);
    const std::uint16_t before = Doc().Materials().GetCount();
    // Emptied in each round, so the one message expected belongs to this case.
    boxes.boxes.clear();
    AnswerFileDialog(path);
    Click(*page, Page::kRetrieve);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], c.message);
    // A refused file must not leave a half-read material in the table.
    EXPECT_EQ(Doc().Materials().GetCount(), before);
  }
}

TEST_F(MaterialPageTest, APreviewRendersTheSphereIntoTheUsersFolderAndLeavesTheDrawingAlone) {
  const std::uint16_t copper = AddUserMaterial("Copper", 10, 0x000000FF);
  Doc().m_wMaterial = copper;
  LightRecord light{};
  Doc().GetLight(0, light);
  // The light gets values of the test's own, so a preview that lit the sphere its own way and did
  // not put the light back would be noticed.
  light.intensity = 0.3f;
  light.horizontalAngle = 1.2f;
  Doc().SetLight(0, light);
  auto page = Open<Page>();
  const std::uint16_t materials = Doc().Materials().GetCount();
  // A copy taken before the preview, not a reference. The reference taken afterwards can then be
  // compared with the old state.
  const auto pan = drawing.view.currentView;
  Click(*page, Page::kPreviewButton);
  EXPECT_TRUE(Boxes().empty());
  EXPECT_EQ(Doc().Materials().GetCount(), materials);
  // The preview works with a material of this name for a time. Neither it nor an extra entry may
  // remain.
  EXPECT_EQ(Doc().FindMaterial("mtrlPreview"), MaterialTable::kNone);
  LightRecord after{};
  Doc().GetLight(0, after);
  EXPECT_EQ(after.intensity, 0.3f);
  EXPECT_EQ(after.horizontalAngle, 1.2f);
  // Field by field: the record has padding after its projection.
  const auto& now = drawing.view.currentView;
  EXPECT_EQ(now.viewZoom, pan.viewZoom) << "the view's zoom";
  EXPECT_EQ(now.panOffset[0], pan.panOffset[0]) << "the view's pan";
  EXPECT_EQ(now.panOffset[1], pan.panOffset[1]) << "the view's pan";
  EXPECT_EQ(now.viewProj, pan.viewProj);
  EXPECT_EQ(std::memcmp(now.viewVRP, pan.viewVRP, sizeof pan.viewVRP), 0) << "the view's target";

  const platform::Image picture = BmpImage(PreviewFile("Copper"));
  ASSERT_FALSE(picture.IsNull());
  const platform::IntPoint box = PreviewBoxSize(*page);
  EXPECT_EQ(picture.Width(), box.x);
  EXPECT_EQ(picture.Height(), box.y);
  // Red lies in bits 16 to 23 of a pixel, the other way round from the material's colour, where it
  // is the low byte. The middle must be redder than it is blue by more than 60, a margin that
  // leaves room for shading.
  const std::uint32_t middle = picture.Pixel(box.x / 2, box.y / 2) & 0xFFFFFF;
  EXPECT_GT((middle >> 16) & 0xFF, (middle & 0xFF) + 60) << std::hex << middle << " a red sphere";
  // A corner pixel lies outside the sphere, so it must show the plain background. The search for
  // the edge relies on the same colour.
  EXPECT_EQ(picture.Pixel(4, 4) & 0xFFFFFF, 0xC0C0C0u) << "the face colour";
  // The outline lies (box width / 2 - 17) pixels from the middle on the
  // sphere's middle plane; the view's perspective shows it a little wider.
  const int radius = box.x / 2 - 17;
  // Counts pixels from the middle to the right until the background begins, and stops at the
  // border of the picture if it never does. For a box 100 wide the radius is 33, and an edge from
  // 31 to 39 passes.
  int edge = 0;
  while (box.x / 2 + edge < box.x && (picture.Pixel(box.x / 2 + edge, box.y / 2) & 0xFFFFFF) != 0xC0C0C0u) ++edge;
  EXPECT_GE(edge, radius - 2);
  EXPECT_LE(edge, radius + 6);
  // The box shows it.
  const platform::Image shown = page->GrabDlgItem(kPreviewBox);
  ASSERT_FALSE(shown.IsNull());
  EXPECT_EQ(shown.Pixel(shown.Width() / 2, shown.Height() / 2) & 0xFFFFFF, middle);
}

TEST_F(MaterialPageTest, ApositionBelowZeroLeavesThePageEmptyAndOkChangesNothing) {
  // With a negative position the page does not set itself up: there is no sphere and no list. OK
  // must then have nothing to store.
  App().m_nPagePos[kPageMaterial] = -5;
  const std::uint16_t copper = AddUserMaterial("Copper");
  Doc().m_wMaterial = 0;
  const std::int32_t entities = Doc().GetEntityCount();
  auto page = Open<Page>();
  EXPECT_FALSE(page->Sphere().Exists());
  EXPECT_EQ(Doc().GetEntityCount(), entities);
  EXPECT_TRUE(page->ListedNames().empty());
  // Set after the page opened, so the check below shows that OK did not write this page's position
  // here, as it does for a page that is set up.
  Frame().m_nLastOptionsPage = 1;
  page->OnOK();
  EXPECT_EQ(Doc().m_wMaterial, 0);
  EXPECT_EQ(Frame().m_nLastOptionsPage, 1);
  (void)copper;
}

// The menu items that open the sheet at the material and light pages, New
// Material and the material to the selection are carried out (not greyed).
TEST_F(MaterialPageTest, TheMaterialCommandsHaveTheirRoad) {
  for (const std::uint16_t id : {10022, 10498, 10499, 10500}) EXPECT_TRUE(HasCommandRoad(id)) << id;
}

// New Material is a modal dialog, so the click that opens it does not return until the dialog has
// closed. What happens in the dialog has to be queued beforehand, and the tests do so through
// OnDialog.
class NewMaterialTest : public MaterialPageTest {
 protected:
  // Steps on the New Material dialog once it runs.
  std::unique_ptr<testsupport::Steps> OnDialog(std::vector<std::function<void(CNewMaterialDialog&)>> acts) {
    // Each act waits until the running modal dialog is a New Material dialog. The cast gives null
    // for another kind, such as a message box, and the step goes on waiting. The act is captured
    // by value because the vector it comes from is gone when the steps run.
    std::vector<testsupport::Steps::Step> steps;
    for (auto& act : acts)
      steps.push_back({"new material", [] { return dynamic_cast<CNewMaterialDialog*>(platform::Dialog::RunningModal()) != nullptr; },
                       [act] { act(*dynamic_cast<CNewMaterialDialog*>(platform::Dialog::RunningModal())); }});
    return std::make_unique<testsupport::Steps>(Loop(), std::move(steps));
  }
};

TEST_F(NewMaterialTest, ANameTheDrawingHasIsRefusedANewOneIsAddedWithItsPreview) {
  // The dialog starts from the page's current material, so this makes its first name one the
  // drawing already has.
  Doc().m_wMaterial = Doc().FindMaterial("General");
  auto page = Open<Page>();
  const std::uint16_t before = Doc().Materials().GetCount();
  std::string shownName;
  // The first act presses OK with the name General and is refused, so the dialog must still be
  // running for the second. The pointer has to live until the click on Add returns, as the steps
  // run inside that click.
  auto steps = OnDialog({
      [&](CNewMaterialDialog& d) {
        shownName = d.GetDlgItemText(CMaterialPage::kName);
        d.ClickButton(platform::kIdOkButton);  // General exists
      },
      [&](CNewMaterialDialog& d) {
        EXPECT_EQ(Boxes().size(), 1u);
        d.ClickButton(CMaterialPage::kPreviewButton);
        EXPECT_EQ(Doc().Materials().GetCount(), before) << "a preview adds nothing";
        d.SetDlgItemText(CMaterialPage::kName, "Copper");
        d.SetDlgItemText(CMaterialPage::kAmbient, "33");
        // Setting the text from code is followed by the change notice that typing would send, so
        // the dialog takes up the new ambient value.
        Loop().SendMessage(d.Handle(), platform::kWmCommand,
                           platform::MakeCommandWParam(CMaterialPage::kAmbient, platform::kEnChange), 0);
        d.ClickButton(platform::kIdOkButton);
      },
  });
  Click(*page, Page::kAdd);
  EXPECT_TRUE(steps->Finished());
  EXPECT_EQ(shownName, "General");
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes()[0], "General already exist, try a different name!\n");
  const std::uint16_t copper = Doc().FindMaterial("Copper");
  ASSERT_NE(copper, MaterialTable::kNone);
  EXPECT_EQ(Doc().Materials().GetCount(), before + 1);
  EXPECT_EQ(Doc().GetMaterialAmbient(copper), 33);
  // General is a built-in material, but the one made from it must belong to the user. With the
  // flag at 0 the page lets its values be edited, as the enabled ambient field shows.
  EXPECT_EQ(Doc().GetMaterialLibraryFlag(copper), 0);
  EXPECT_EQ(page->m_wCurrentMaterial, copper);
  EXPECT_EQ(page->GetDlgItemText(Page::kName), "Copper");
  EXPECT_TRUE(page->IsDlgItemEnabled(Page::kAmbient));
  // The preview button was pressed while the dialog still showed General, so a file under the new
  // name must come from accepting the dialog.
  EXPECT_FALSE(BmpImage(PreviewFile("Copper")).IsNull()) << "Copper.MPV written";
}

TEST_F(NewMaterialTest, CancelAfterAPreviewLeavesTheMaterialsAsTheyWere) {
  auto page = Open<Page>();
  const std::uint16_t before = Doc().Materials().GetCount();
  // The preview runs and the dialog is then cancelled within one step. A material added for the
  // rendering and not removed would show in the count.
  auto steps = OnDialog({[&](CNewMaterialDialog& d) {
    d.ClickButton(CMaterialPage::kPreviewButton);
    d.ClickButton(platform::kIdCancelButton);
  }});
  Click(*page, Page::kAdd);
  EXPECT_TRUE(steps->Finished());
  EXPECT_EQ(Doc().Materials().GetCount(), before);
}

TEST_F(NewMaterialTest, TheStartRequestOpensTheDialogOnceThroughTheSheet) {
  // Request 55: the sheet opens at the Material page, which starts New
  // Material at once; the request is taken.
  Frame().m_nLastOptionsPage = kNewMaterialRequest;
  bool sawDialog = false;
  std::vector<testsupport::Steps::Step> s;
  s.push_back({"new material", [] { return dynamic_cast<CNewMaterialDialog*>(platform::Dialog::RunningModal()) != nullptr; },
               [&] {
                 sawDialog = true;
                 platform::Dialog::RunningModal()->ClickButton(platform::kIdCancelButton);
               }});
  // Waits until the sheet is up and no modal dialog runs, so Cancel reaches the sheet after New
  // Material has closed. Without it the sheet would stay open and RunOptionsSheet would not
  // return.
  s.push_back({"sheet", [] { return platform::PropertySheet::Running() != nullptr && !platform::Dialog::RunningModal(); },
               [] { platform::PropertySheet::Running()->PressButton(platform::kIdCancelButton); }});
  // Made before the sheet runs, because RunOptionsSheet holds this function until the sheet has
  // closed.
  testsupport::Steps steps(Loop(), std::move(s));
  const std::int32_t entities = Doc().GetEntityCount();
  const OptionsSheetRun run = RunOptionsSheet(App(), Frame());
  EXPECT_TRUE(run.shown);
  EXPECT_TRUE(sawDialog);
  // The request value has been replaced by the Material page's position, so opening the sheet
  // again goes to that page without starting the dialog.
  EXPECT_EQ(Frame().m_nLastOptionsPage, App().m_nPagePos[kPageMaterial]);
  (void)entities;
}

}  // namespace
