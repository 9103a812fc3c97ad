// The symbol library: tabs, thumbnails, insertion and dragging.
#include "ui/dialogs/symbols/symbollist.h"

#include <algorithm>
#include <cctype>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "files/recognise.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/bitmapresource.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/folders/pathbrowse.h"

namespace {

constexpr unsigned kDrawingExtensionString = 78;
constexpr unsigned kTabFontString = 102;
constexpr int kTabFontHeight = -11;
constexpr char kFolderTabName[] = "...";
constexpr std::uint16_t kOriginDropped = 2;

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

const platform::DialogTemplate& SymbolTemplate() {
  static const platform::DialogTemplate kEmpty;
  const platform::DialogTemplate* t = platform::FindDialogTemplate(CSymbolListDialog::kTemplateId);
  return t ? *t : kEmpty;
}

bool HoldsDrawing(const std::string& folder, std::string_view extension) {
  for (const platform::DirEntry& e : platform::ListFolder(folder, "*"))
    if ((e.attributes & platform::kAttrArchive) && !(e.attributes & platform::kAttrDirectory) &&
        HasDrawingExtension(e.name, extension))
      return true;
  return false;
}

bool SameFolder(const std::string& a, const std::string& b) {
  std::string x = WithTrailingSeparator(a);
  std::string y = WithTrailingSeparator(b);
  return x == y;
}

std::string g_shownFolder;

}  // namespace

bool HasDrawingExtension(std::string_view name, std::string_view extension) {
  if (extension.empty() || name.size() < extension.size()) return false;
  return Upper(name.substr(name.size() - extension.size())) == Upper(extension);
}

std::string LastPathComponent(std::string_view path) {
  while (!path.empty() && platform::IsPathSeparator(path.back())) path.remove_suffix(1);
  const std::size_t at = path.find_last_of("/\\");
  return std::string(at == std::string_view::npos ? path : path.substr(at + 1));
}

std::string WithTrailingSeparator(std::string folder) {
  if (folder.empty() || !platform::IsPathSeparator(folder.back())) folder += platform::kPathSeparator;
  return folder;
}

SymbolTabs BuildSymbolTabs(const std::string& folder, std::string_view extension) {
  SymbolTabs tabs;
  const std::string base = WithTrailingSeparator(folder);
  if (HoldsDrawing(base, extension)) {
    tabs.ownTab = 0;
    tabs.names.push_back(Upper(LastPathComponent(base)));
  }
  for (const platform::DirEntry& e : platform::ListFolder(base, "*")) {
    if (!(e.attributes & platform::kAttrDirectory) || e.name == "." || e.name == "..") continue;
    if (HoldsDrawing(base + e.name, extension)) tabs.names.push_back(e.name);
  }
  tabs.folderTab = static_cast<int>(tabs.names.size());
  tabs.names.push_back(kFolderTabName);
  return tabs;
}

std::vector<std::string> SymbolFilesOf(const std::string& folder, std::string_view extension) {
  std::vector<std::string> out;
  for (const platform::DirEntry& e : platform::ListFolder(WithTrailingSeparator(folder), "*"))
    if (!(e.attributes & platform::kAttrDirectory) && HasDrawingExtension(e.name, extension)) out.push_back(e.name);
  return out;
}

platform::Image MakeSymbolThumbnail(const std::string& path, platform::ColorRef background) {
  platform::ImageDC dc(kSymbolThumbnailSize, kSymbolThumbnailSize, background);
  platform::MemHandle dib = nullptr;
  if (ReadSymbolBitmap(path, dib) && dib) {
    const platform::MemBlockOwner block(dib);
    const platform::MemLockGuard<const std::uint8_t> bytes(block.get());
    platform::Image picture;
    if (bytes && platform::PackedDibToImage(bytes.get(), platform::MemSize(block.get()), &picture)) {
      const std::vector<std::uint8_t> bits = platform::ImageToDib24Bits(picture);
      dc.StretchDIBits(0, 0, kSymbolThumbnailSize, kSymbolThumbnailSize, 0, 0, picture.Width(), picture.Height(),
                       bits.data(), bits.size(), platform::MakeDib24Header(picture.Width(), picture.Height()),
                       platform::kSrcCopy);
    }
  }
  return dc.Image();
}

// ---- The dialog ----------------------------------------------------------------------------

platform::Rect CSymbolListDialog::s_lastRect{};
int CSymbolListDialog::s_lastTab = 0;

const std::string& CSymbolListDialog::ShownFolder() { return g_shownFolder; }

CSymbolListDialog::CSymbolListDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner)
    : Dialog(loop, SymbolTemplate(), owner) {
  if (const CMainFrame* frame = AppMainFrame()) m_strFolder = WithTrailingSeparator(frame->m_symbolLibrary.path);
  s_lastTab = 0;
}

CSymbolListDialog::~CSymbolListDialog() { RememberPlace(); }

void CSymbolListDialog::RememberPlace() {
  if (IsVisible()) s_lastRect = WindowRect();
}

void CSymbolListDialog::OnInitDialog() {
  m_strExtension = platform::ResString(kDrawingExtensionString, ".HV");
  m_tabs = BuildSymbolTabs(m_strFolder, m_strExtension);
  for (std::size_t i = 0; i < m_tabs.names.size(); ++i) InsertTab(kTabs, static_cast<int>(i), m_tabs.names[i]);
  SetListViewImageSize(kList, kSymbolThumbnailSize, kSymbolThumbnailSize);
  const CMainFrame* frame = AppMainFrame();
  if (frame && frame->GetActiveChildDocument() && m_tabs.names.size() > 1) {
    int tab = s_lastTab;
    if (tab < 0 || tab >= m_tabs.folderTab) tab = 0;
    m_nCurrentTab = tab;
    SetCurSel(kTabs, tab);
    FillSymbolList(FolderOfTab(tab));
  }
  if (s_lastRect.Width() > 0) MoveWindow(s_lastRect.left, s_lastRect.top);
}

std::string CSymbolListDialog::FolderOfTab(int tab) const {
  if (tab == m_tabs.ownTab || tab < 0 || static_cast<std::size_t>(tab) >= m_tabs.names.size()) return m_strFolder;
  return m_strFolder + m_tabs.names[static_cast<std::size_t>(tab)];
}

int CSymbolListDialog::FillSymbolList(const std::string& folder) {
  g_shownFolder = WithTrailingSeparator(folder);
  platform::ColorRef background = 0xFFFFFF;
  if (const CHALVApp* app = HalvApp()) background = static_cast<platform::ColorRef>(app->m_crPaperColor) & 0xFFFFFF;
  int added = 0;
  for (const std::string& name : SymbolFilesOf(folder, m_strExtension)) {
    const platform::Image thumbnail = MakeSymbolThumbnail(g_shownFolder + name, background);
    if (InsertListViewItem(kList, added, name, thumbnail) < 0) break;
    ++added;
  }
  return added;
}

void CSymbolListDialog::ShowFolder(const std::string& folder) {
  DeleteAllListViewItems(kList);
  FillSymbolList(folder);
}

void CSymbolListDialog::OnTabChange() {
  const int tab = GetCurSel(kTabs);
  if (tab == m_tabs.folderTab) {
    if (!BrowseFolder()) SetCurSel(kTabs, m_nCurrentTab);
    return;
  }
  if (tab == m_nCurrentTab || tab < 0) return;
  m_nCurrentTab = tab;
  ShowFolder(FolderOfTab(tab));
  s_lastTab = tab;
}

bool CSymbolListDialog::BrowseFolder() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = AppMainFrame();
  if (!app || !frame || !Loop()) return false;
  CPathBrowseDialog chooser(*Loop(), frame->Window());
  chooser.SetPath(m_strFolder);
  int result = 0;
  {
    ModalScope modal(frame);
    result = chooser.DoModal();
  }
  if (result != platform::kIdOkButton || !chooser.m_bChanged || SameFolder(chooser.GetPath(), frame->m_symbolLibrary.path))
    return false;
  app->SetSymbolListDir(0, chooser.GetPath());
  Loop()->PostMessage(frame->Handle(), platform::kWmCommand, platform::MakeCommandWParam(kCmdSymbolLibrary, kOriginDropped), 0);
  return true;
}

std::string CSymbolListDialog::SelectedPath() const {
  const int item = GetCurSel(kList);
  if (item < 0) return {};
  return g_shownFolder + ListViewItemText(kList, item);
}

void CSymbolListDialog::OnOK() {
  const std::string path = SelectedPath();
  if (path.empty()) return;
  CHALVApp* app = HalvApp();
  CHALVDoc* doc = app ? app->GetCurrentDocument() : nullptr;
  if (!doc || doc->m_wRunningCommand == kCmdLoadSymbol || doc->m_wRunningCommand == kCmdMerge) return;
  if (app->StartCommand(doc, kCmdLoadSymbol, kStartEndRunning) == 0) return;
  doc->SetCommandPath(path);
  doc->SetCommandText(path);
  if (doc->LoadSymbolExtents(path) > 0) doc->RefreshCommandFeedback(kCmdLoadSymbol);
}

void CSymbolListDialog::OnBeginDrag() {
  const CHALVApp* app = HalvApp();
  const CHALVDoc* doc = app ? app->GetCurrentDocument() : nullptr;
  if (!doc || doc->m_wRunningCommand == kCmdLoadSymbol || doc->m_wRunningCommand == kCmdMerge) return;
  const std::string path = SelectedPath();
  if (!path.empty()) RunTextDrag(kList, path);
}

void CSymbolListDialog::DrawTab(platform::DrawItem& item) {
  if (!item.dc) return;
  if (item.item == m_tabs.folderTab) {
    const int x = item.rect.left + (item.rect.Width() - 24) / 2;
    const int y = item.rect.top + (item.rect.Height() - 22) / 2;
    platform::DrawBitmapResource(*item.dc, kFolderPicture, x, y);
    return;
  }
  if (item.item < 0 || static_cast<std::size_t>(item.item) >= m_tabs.names.size()) return;
  platform::FontDesc font;
  font.height = kTabFontHeight;
  font.faceName = platform::ResString(kTabFontString, "Arial CE");
  const platform::FontScope scope(item.dc, font);
  platform::DCStateGuard state(item.dc);
  state.SetBkMode(platform::kTransparent);
  const std::string& text = m_tabs.names[static_cast<std::size_t>(item.item)];
  const platform::IntPoint extent = item.dc->GetTextExtent(text);
  item.dc->TextOut(item.rect.left + (item.rect.Width() - extent.x) / 2,
                   item.rect.top + (item.rect.Height() - extent.y) / 2, text);
}

platform::LResult CSymbolListDialog::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  switch (message) {
    case platform::kWmNotify: {
      const int id = static_cast<int>(wParam);
      if (id == kTabs && lParam == platform::kTcnSelChange) OnTabChange();
      if (id == kList && lParam == platform::kNmDblClk) OnOK();
      if (id == kList && lParam == platform::kLvnBeginDrag) OnBeginDrag();
      return 0;
    }
    case platform::kWmDrawItem:
      if (static_cast<int>(wParam) != kTabs) return 0;
      DrawTab(*reinterpret_cast<platform::DrawItem*>(lParam));
      return 1;
    case platform::kWmCommand:
      if (platform::CommandIdOf(wParam) == platform::kIdOkButton) {
        OnOK();  // the library stays open
        return 0;
      }
      if (platform::CommandIdOf(wParam) == platform::kIdCancelButton) RememberPlace();
      break;
    default: break;
  }
  return Dialog::WindowProc(message, wParam, lParam);
}
