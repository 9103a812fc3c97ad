/*
 * Shows a fixed set of folders in a list the page paints itself, and edits a private copy of them.
 * OnInitDialog copies the folders from the application into m_strLocations, OnChange replaces one
 * with the chooser's answer, and OnOK writes them all back. Painting reads the private copy, so
 * the list's own strings stay empty and serve only to give it its rows.
 */
#include "ui/options/pathpage.h"

#include <filesystem>
#include <system_error>

#include "app/settingsfile.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/folders/pathbrowse.h"

namespace {

// Being negative, it cannot equal an index of the path table. It must be tested before an entry is
// cast to an unsigned index, where -1 would become a huge number.
constexpr int kSymbolLibrary = -1;
// Colours of the rows (0x00bbggrr).
constexpr platform::ColorRef kHighlight = 0x800000;
constexpr platform::ColorRef kHighlightText = 0xFFFFFF;
constexpr platform::ColorRef kWindow = 0xFFFFFF;
constexpr platform::ColorRef kWindowText = 0x000000;
constexpr int kLabelLeft = 2;
// The folder text starts at the row's width divided by this: a row 300 wide puts it 130 from the
// left edge.
constexpr double kFolderColumn = 2.3;

}  // namespace

// The labels' string ids of this table hold other texts, so the rows keep
// their own.
const std::array<CPathPage::Location, CPathPage::kRows> CPathPage::kLocations{{
    {"AVI", kAVIDir},
    {"Custom Tool", kCustomToolDir},
    {"Drawing", kDrawingDir},
    {"Executable", kExecutableDir},
    {"Export", kExportDir},
    {"Image", kBmpDir},
    {"Import", kImportDir},
    {"Macro", kMacroDir},
    {"Material", kMaterialDir},
    {"Materials List", kMatListDir},
    {"Symbol", kSymbolDir},
    {"Symbol Library", kSymbolLibrary},
    {"View", kViewDir},
}};

CPathPage::CPathPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageFileLocations) {}

void CPathPage::OnInitDialog() {
  SetControlNotifications(true);
  if (const CHALVApp* app = HalvApp())
    for (int row = 0; row < kRows; ++row) {
      const int entry = kLocations[static_cast<std::size_t>(row)].pathEntry;
      m_strLocations[static_cast<std::size_t>(row)] =
          entry == kSymbolLibrary ? app->m_strSymbolListDir[0] : app->m_strPathDir[static_cast<std::size_t>(entry)];
    }
  SetListItemHeight(kList, kItemHeight);
  Fill(0);
  ShowSaveAsDefault();
}

void CPathPage::Fill(int selected) {
  if (platform::ListBoxSink* list = ListBox(kList)) {
    // The reset discards the old rows and the selection with them, which is why the caller names
    // the row to select.
    list->ResetContent();
    for (int row = 0; row < kRows; ++row) list->AddString("");
  }
  SetCurSel(kList, selected);
}

std::string CPathPage::ShownFolder(int row) const {
  if (row < 0 || row >= kRows) return {};
  const std::string& folder = m_strLocations[static_cast<std::size_t>(row)];
  if (!folder.empty()) return folder;
  // With an error code the lookup does not throw; if it fails the path is empty and the row shows
  // no folder.
  std::error_code error;
  return std::filesystem::current_path(error).string();
}

bool CPathPage::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kList || !item.dc) return false;
  // An index outside the table, such as the -1 of an empty list, is answered as painted though
  // nothing is drawn.
  if (item.item < 0 || item.item >= kRows) return true;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  const platform::ColorRef back = item.pressed ? kHighlight : kWindow;
  dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, back});
  dc.SetBkMode(platform::kTransparent);
  dc.SetTextColor(item.pressed ? kHighlightText : kWindowText);
  dc.TextOutUtf8(r.left + kLabelLeft, r.top, kLocations[static_cast<std::size_t>(item.item)].label);
  dc.TextOutUtf8(r.left + static_cast<int>(r.Width() / kFolderColumn), r.top, ShownFolder(item.item));
  return true;
}

void CPathPage::OnChange() {
  const int row = GetCurSel(kList);
  const std::string start = row >= 0 && row < kRows ? m_strLocations[static_cast<std::size_t>(row)] : "*.*";
  std::optional<std::string> chosen;
  if (m_askFolder) {
    chosen = m_askFolder(start);
  } else {
    CPathBrowseDialog dialog(*Loop(), frame_.Window());
    dialog.SetPath(start);
    ModalScope modal(&frame_);
    // OK without a change leaves chosen empty, so the page is not marked modified.
    if (dialog.DoModal() == platform::kIdOkButton && dialog.m_bChanged) chosen = dialog.GetPath();
  }
  // The row is tested again because the chooser also runs with no row selected, starting at *.*;
  // its answer then changes nothing.
  if (!chosen || row < 0 || row >= kRows) return;
  m_strLocations[static_cast<std::size_t>(row)] = *chosen;
  Fill(row);
  SetModified();
}

void CPathPage::OnOK() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  for (int row = 0; row < kRows; ++row) {
    const int entry = kLocations[static_cast<std::size_t>(row)].pathEntry;
    // An empty folder is stored as empty; the current folder that ShownFolder puts in its place is
    // for display only.
    const std::string& folder = m_strLocations[static_cast<std::size_t>(row)];
    if (entry == kSymbolLibrary) app->SetSymbolListDir(0, folder);
    else app->m_strPathDir[static_cast<std::size_t>(entry)] = folder;
  }
  RecordLastPage();
}

void CPathPage::OnSaveAsDefault() {
  // OnOK comes first so that the application holds the new folders when it saves. A later Cancel
  // does not take them back.
  OnOK();
  if (CHALVApp* app = HalvApp()) app->SaveSettings(kSettingsPaths);
}

platform::LResult CPathPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kList && code == platform::kLbnDblClk) return OnChange(), 0;
    if (code == 0 && id == kChange) return OnChange(), 0;
    if (code == 0 && id == kSaveAsDefaultButton) return OnSaveAsDefault(), 0;
  }
  // This page registers no numeric fields, so the base class finds none to match and passes other
  // commands on.
  return COptionsPage::WindowProc(message, wParam, lParam);
}
