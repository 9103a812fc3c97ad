// The Export File dialog: its "&Save Selected Entities Only" box bound to
// the application's setting, and the name that follows the chosen type.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "exchange/export.h"
#include "platform/dwg/dxfdrawing.h"
#include "support/appfixture.h"
#include "support/tempdir.h"
#include "support/widgetapp.h"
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
  // The new extension is read from the pattern in parentheses in the type's text. Where that
  // yields none, the old extension is still removed and nothing takes its place.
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
  // Gives the document one line, which becomes entity 0, the one Select marks. The title is what
  // the dialog's suggested name is made from.
  void SetUp() override {
    PointRecord line[2] = {{0, 0, 0, 0, 0}, {1, 0, 0, 0, 0}};
    ASSERT_EQ(doc.AddEntity(kEntVector, line, 2, std::string(), 1), 1);
    doc.SetTitle("Plan.hv");
  }
  void Select() {
    // The flag has to be set before the rebuild, since the selection list is derived from the
    // entity flags.
    doc.SetEntityFlags(0, kMarkSelected);
    doc.RebuildSelectionList();
  }

  // Runs the Export command's dialog; the presenter sets the box to
  // `boxState` (when given) and answers OK or Cancel with the name.
  std::uint16_t Choose(std::optional<bool> boxState, bool confirm, const std::string& name = "/tmp/plan.dxf") {
    // The presenter stays installed in the application after this method returns. The arguments
    // are therefore captured by value, while the request's names go into members of the fixture,
    // which live as long.
    scoped.app.m_fileDialogPresenter = [&, boxState, confirm, name](const platform::FileDialogRequest& request) {
      platform::FileDialogResult result;
      templateName = request.templateName;
      initialName = request.initialName;
      // With no state given the list stays empty, which stands for a dialog in which the box was
      // never clicked.
      if (boxState) result.optionBoxes = {{kBox, *boxState}};
      result.confirmed = confirm;
      if (confirm) result.paths = {name};
      return result;
    };
    CHVExport exporter(&doc);
    // The result is the command for the extension of the answered name, or 0 when the dialog was
    // cancelled.
    return exporter.ChooseExportFile();
  }

  // Declared before the document so that the application is built first and destroyed last, and
  // exists for the document's whole life.
  testsupport::ScopedApp scoped;
  CHALVDoc doc;
  std::string templateName;
  std::string initialName;
};

}  // namespace

TEST_F(ExportDialogTest, WithoutASelectionTheBoxTakesNoClickAndTheSettingStays) {
  // Starts as true and the presenter then reports false, so a click wrongly accepted without a
  // selection would show up as a changed setting.
  scoped.app.m_exchange.exportSelectedOnly = true;
  EXPECT_EQ(Choose(false, true), CHVExport::kCmdExportDxf);
  EXPECT_EQ(templateName, CExportFileDialog::kTemplateName);
  EXPECT_TRUE(scoped.app.m_exchange.exportSelectedOnly) << "a disabled box is not clicked";
  // The document's title "Plan.hv" is offered with its extension already exchanged for the
  // upper-case DXF.
  EXPECT_EQ(initialName, "Plan.DXF");
}

TEST_F(ExportDialogTest, TheBoxWritesTheSettingAsItIsClicked) {
  Select();
  EXPECT_EQ(Choose(true, true), CHVExport::kCmdExportDxf);
  EXPECT_TRUE(scoped.app.m_exchange.exportSelectedOnly);
  // A click in a cancelled dialog still counts.
  EXPECT_EQ(Choose(false, false), 0);
  EXPECT_FALSE(scoped.app.m_exchange.exportSelectedOnly);
  // No click is reported this time, so the setting keeps the false left by the cancelled dialog,
  // while the .dwg name alone picks the command.
  EXPECT_EQ(Choose(std::nullopt, true, "/tmp/plan.dwg"), CHVExport::kCmdExportDwg);
  EXPECT_FALSE(scoped.app.m_exchange.exportSelectedOnly);
}

// The dialog's window: the box as the setting and the selection show it,
// and the name that follows the chosen type.
class ExportDialogWindowTest : public ::testing::Test {
 protected:
  void SetUp() override { HALV_REQUIRE_WIDGETS(); }
  testsupport::ScopedApp scoped;
};

TEST_F(ExportDialogWindowTest, TheBoxShowsTheSettingOnlyWithASelection) {
  struct Case {
    const char* what;
    bool hasSelection;
    bool setting;
    bool checked;
    bool enabled;
  };
  // In the first case the setting is on, yet the box shows clear. Only the display differs: the
  // setting itself must still be true afterwards.
  const Case cases[] = {
      {"no selection: disabled and clear", false, true, false, false},
      {"a selection and the setting on", true, true, true, true},
      {"a selection and the setting off", true, false, false, true},
  };
  for (const Case& c : cases) {
    // The dialog can write to the setting it is given, so each case works on a copy that is
    // compared with the original at the end.
    bool setting = c.setting;
    CExportFileDialog dialog(setting, c.hasSelection);
    // Both values start as the opposite of what is expected. If the callback never ran or found no
    // window, the checks below would fail instead of passing by accident.
    bool checked = !c.checked;
    bool enabled = !c.enabled;
    // The controls are read inside the callback, while the dialog is running. The empty result it
    // returns counts as a cancel.
    dialog.Run(nullptr, [&](const platform::FileDialogRequest&) {
      platform::FileDialogWindow* w = dialog.Window();
      if (w) {
        checked = w->IsDlgButtonChecked(kBox);
        enabled = w->IsDlgItemEnabled(kBox);
      }
      return platform::FileDialogResult{};
    });
    EXPECT_EQ(checked, c.checked) << c.what;
    EXPECT_EQ(enabled, c.enabled) << c.what;
    EXPECT_EQ(setting, c.setting) << c.what << ": a cancelled dialog without a click keeps it";
  }
}

TEST_F(ExportDialogWindowTest, ChoosingAnotherTypeGivesTheNameItsExtension) {
  bool setting = false;
  CExportFileDialog dialog(setting, false);
  // The text holds pairs of label and pattern, so the zero-based index 1 selected below is the DWG
  // type.
  dialog.request.filters = platform::ParseFilterText("DXF Format (*.dxf)|*.dxf|AutoCAD DWG (*.dwg)|*.dwg|");
  std::string renamed;
  dialog.Run(nullptr, [&](const platform::FileDialogRequest&) {
    platform::FileDialogWindow* w = dialog.Window();
    // Leaving early keeps the renamed text empty, which fails the final comparison.
    if (!w) return platform::FileDialogResult{};
    w->SetDlgItemText(platform::kFileNameFieldId, "plan.hv");
    w->SetCurSel(platform::kFileTypeComboId, 1);
    // The name and the new type must both be in place before this notice goes out, because the
    // renaming reads them when it arrives.
    w->Loop()->SendMessage(w->Handle(), platform::kWmNotify, platform::kFileDialogPlaceId, platform::kCdnTypeChange);
    renamed = w->GetDlgItemText(platform::kFileNameFieldId);
    return platform::FileDialogResult{};
  });
  EXPECT_EQ(renamed, "plan.dwg");
}

// The Export command runs the format of the chosen name: DXF text, or DWG,
// which reads back with the line the drawing holds.
TEST_F(ExportDialogTest, ExportWritesTheFormatOfTheChosenName) {
  const std::string resources =
      (std::filesystem::path(HALV_TEST_DATA_DIR).parent_path().parent_path().parent_path() / "resources/files").string();
  // The program folder must be set before the export is dispatched. The same resources folder
  // supplies adinit.dat for reading the file back.
  scoped.app.m_strProgramFolder = resources;
  testsupport::TempDir temp;
  struct Case {
    const char* name;
    const char* starts;
  };
  // The opening bytes tell the formats apart: the text file begins with a 999 comment group, the
  // binary one with its version tag.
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
    // Runs the whole command through the document rather than calling the exporter. Nothing is
    // selected in this test, and the line is still expected in the file.
    EXPECT_EQ(doc.DispatchCommand(kCmdExport, 0), 1);
    const std::string written = testsupport::ReadFile(path);
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. Any other content gives npos, and the message shows the first 16 characters.
    EXPECT_EQ(written.rfind(c.starts, 0), 0u) << written.substr(0, 16);
    platform::DxfToolkit toolkit;
    ASSERT_TRUE(toolkit.Initialise(resources + "/adinit.dat"));
    const platform::DxfHandle back = toolkit.OpenDrawing(path);
    // Stops the test here on failure, since the handle is dereferenced next. The toolkit's own
    // error text says why the file did not open.
    ASSERT_TRUE(back) << toolkit.LastErrorText();
    auto walk = back->EntityList("*MODEL_SPACE");
    ASSERT_TRUE(walk);
    platform::DxfEntityHeader header;
    platform::DxfEntityData data;
    int lines = 0;
    // Counts by kind, so other entities in model space would not disturb the result. Exactly one
    // line must survive, neither lost nor written twice.
    while (walk->Next(header, data))
      if (header.kind == "LINE") ++lines;
    EXPECT_EQ(lines, 1);
  }
}
