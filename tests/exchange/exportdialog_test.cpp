// The Export File dialog: its "&Save Selected Entities Only" box bound to
// the application's setting, and the name that follows the chosen type.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "platform/filedialogextras.h"
#include "platform/dxfdrawing.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "ui/dialogs/exchange/exchangedialogs.h"

namespace {

constexpr int kBox = CExportFileDialog::kSelectedOnlyControl;
constexpr char kDxfType[] = "DXF Format (*.dxf)";
constexpr int kCmdExport = 10705;

TEST(ExportDialogNames, TheNameTakesTheExtensionOfTheType) {
  struct Case {
    const char* name;
    const char* type;
    const char* expected;
  };
  const Case cases[] = {
      {"part.hv", kDxfType, "part.dxf"},
      {"part", kDxfType, "part.dxf"},
      {"part.old.hv", kDxfType, "part.old.dxf"},                   // only the last extension goes
      {"/home/a.b/part.hv", kDxfType, "/home/a.b/part.dxf"},       // of the last part only
      {"part.dxf", "AutoCAD DWG (*.dwg)", "part.dwg"},
      {"part.dxf", "All Files (*.*)", "part"},                     // no wildcard extension
      {"part.dxf", "Plain", "part"},                               // a type without one
      {"part.dxf", "Broken (*.dxf", "part"},                       // no closing parenthesis
  };
  for (const Case& c : cases)
    EXPECT_EQ(CExportFileDialog::NameForType(c.name, c.type), c.expected) << c.name << " / " << c.type;
}

class ExportDialogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PointRecord line[2] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    ASSERT_EQ(doc.AddEntity(kEntVector, line, 2, std::string(), 1), 1);
    doc.SetTitle("Plan.hv");
  }
  void Select() {
    doc.SetEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
  }

  // Runs the Export command's dialog; the presenter sees the box, clicks it
  // `clicks` times and answers OK or Cancel with the name.
  std::uint16_t Choose(int clicks, bool confirm, const std::string& name = "/tmp/plan.dxf") {
    scoped.app.m_fileDialogPresenter = [&, clicks, confirm, name](const platform::FileDialogRequest& request) {
      platform::FileDialogResult result;
      if (!request.extras) return result;
      const platform::FileDialogCheckBox* box = request.extras->Find(kBox);
      if (!box) return result;
      shownChecked = box->checked;
      shownEnabled = box->enabled;
      for (int i = 0; i < clicks; ++i) request.extras->Click(kBox);
      initialName = request.initialName;
      result.confirmed = confirm;
      if (confirm) result.paths = {name};
      return result;
    };
    CHVExport exporter(&doc);
    return exporter.ChooseExportFile();
  }

  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  bool shownChecked = false;
  bool shownEnabled = false;
  std::string initialName;
};

}  // namespace

TEST_F(ExportDialogTest, WithoutASelectionTheBoxIsDisabledAndTheSettingStays) {
  scoped.app.m_exchange.exportSelectedOnly = true;
  EXPECT_EQ(Choose(1, true), CHVExport::kCmdExportDxf);
  EXPECT_FALSE(shownEnabled);
  EXPECT_FALSE(shownChecked);
  EXPECT_TRUE(scoped.app.m_exchange.exportSelectedOnly) << "a disabled box is not clicked";
  EXPECT_EQ(initialName, "Plan.DXF");
}

TEST_F(ExportDialogTest, TheBoxShowsTheSettingAndWritesItAsItIsClicked) {
  Select();
  EXPECT_EQ(Choose(1, true), CHVExport::kCmdExportDxf);
  EXPECT_TRUE(shownEnabled);
  EXPECT_FALSE(shownChecked);
  EXPECT_TRUE(scoped.app.m_exchange.exportSelectedOnly);
  // The next export shows it as it was left, and a click in a cancelled
  // dialog still counts.
  EXPECT_EQ(Choose(1, false), 0);
  EXPECT_TRUE(shownChecked);
  EXPECT_FALSE(scoped.app.m_exchange.exportSelectedOnly);
  EXPECT_EQ(Choose(0, true, "/tmp/plan.dwg"), CHVExport::kCmdExportDwg);
  EXPECT_FALSE(shownChecked);
}

// The Export command runs the format of the chosen name: DXF text, or DWG,
// which reads back with the line the drawing holds.
TEST_F(ExportDialogTest, ExportWritesTheFormatOfTheChosenName) {
  const std::string resources =
      (std::filesystem::path(HALV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "resources/files").string();
  scoped.app.m_strProgramFolder = resources;
  testsupport::TempDir temp;
  struct Case {
    const char* name;
    const char* starts;
  };
  for (const Case& c : {Case{"plan.dxf", "999\nHalvorine"}, Case{"plan.dwg", "AC1012"}}) {
    SCOPED_TRACE(c.name);
    const std::string path = temp.File(c.name);
    scoped.app.m_fileDialogPresenter = [path](const platform::FileDialogRequest&) {
      platform::FileDialogResult result;
      result.confirmed = true;
      result.paths = {path};
      return result;
    };
    doc.SetCommandText(std::string());
    EXPECT_EQ(doc.DispatchCommand(kCmdExport, 0), 1);
    const std::string written = testsupport::ReadFile(path);
    EXPECT_EQ(written.rfind(c.starts, 0), 0u) << written.substr(0, 16);
    platform::DxfToolkit toolkit;
    ASSERT_TRUE(toolkit.Initialise(resources + "/adinit.dat"));
    const platform::DxfHandle back = toolkit.OpenDrawing(path);
    ASSERT_TRUE(back) << toolkit.LastErrorText();
    auto walk = back->EntityList("*MODEL_SPACE");
    ASSERT_TRUE(walk);
    platform::DxfEntityHeader header;
    platform::DxfEntityData data;
    int lines = 0;
    while (walk->Next(header, data))
      if (header.kind == "LINE") ++lines;
    EXPECT_EQ(lines, 1);
  }
}
