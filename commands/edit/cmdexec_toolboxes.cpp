// Custom toolbox files and the toolboxes named by a command text: Load
// Custom Toolbox (10405), show or hide one (10406) and delete one (10646).

#include <cstdio>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "core/inifile.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/paths.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"
#include "platform/window/controlbars.h"

namespace {

constexpr unsigned kMsgNoFreeSlot = 64164;  // "Cannot create anymore Custom Toolboxes!"
constexpr unsigned kMsgExists = 64165;      // "%s already exists!"
constexpr unsigned kStrFilter = 64234;
constexpr unsigned kStrTitle = 64235;
constexpr char kSection[] = "CustomToolbox";
constexpr std::size_t kNameMax = 20;

// Lengths must match first, then bytes are compared with only a to z folded to upper case, so
// "Tools" equals "TOOLS" while accented letters must match exactly. Two empty names count as
// equal.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto up = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    if (up(a[i]) != up(b[i])) return false;
  }
  return true;
}

// An empty text is blank too, since the search then also finds nothing.
bool Blank(std::string_view text) { return text.find_first_not_of(" \t") == std::string_view::npos; }

// For a bar the docks hold, their record decides; the bar's own state counts only when there are
// no docks or they don't hold it.
bool BarVisible(const CMainFrame& frame, const CHVHotToolBar& bar) {
  const platform::BarDocks* docks = frame.Docks();
  return docks && docks->Holds(bar) ? docks->IsVisible(bar) : bar.IsVisible();
}

}  // namespace

// Empty slots are skipped. Without an application or main frame the answer is false, so false
// alone does not prove that a name is free.
bool CHALVCmdExec::HotToolboxNameExists(std::string_view name) {
  const CHALVApp* app = HalvApp();
  const CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  if (!frame) return false;
  for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot)
    if (const CHVHotToolBar* bar = frame->HotToolbox(slot); bar && SameName(bar->m_strName, name)) return true;
  return false;
}

// Returns 0 when there is no frame or free slot, the named file is missing, the name is taken or
// the load fails. A cancelled dialog returns 1.
int CHALVCmdExec::LoadCustomToolboxFile() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  if (!frame) return 0;
  // The slot is found before a file is asked for, so a full set is reported without a needless
  // dialog. The same number later serves the fallback name and the load.
  const int slot = frame->FindFreeHotToolboxSlot();
  if (slot < 0) {
    app->ShowMessageBox(platform::ResString(kMsgNoFreeSlot, "Cannot create anymore Custom Toolboxes!"));
    return 0;
  }
  std::string path;
  if (m_pDocument->GetCommandText(path)) {
    // The extension a name leaves out is the file's own, in either case.
    std::string upper = path;
    // For the text "tools", tools.hvt is tried first and tools.HVT second, which matters where
    // file names are case-sensitive.
    AppendDefaultExtension(upper, ".HVT");
    AppendDefaultExtension(path, ".hvt");
    if (!platform::FileExists(path)) path = upper;
    if (!platform::FileExists(path)) return 0;
  } else {
    platform::FileDialogRequest request;
    request.title = platform::ResString(kStrTitle, "Load Custom Toolbox");
    request.filters = platform::ParseFilterText(
        platform::ResString(kStrFilter, "Custom Toolboxes (*.hvt)|*.hvt|All Files (*.*)|*.*||"));
    request.defaultExtension = "HVT";
    request.startFolder = app->m_strPathDir[kCustomToolDir];
    request.flags = platform::kOfnFileMustExist | platform::kOfnHideReadOnly;
    platform::FileDialogResult result;
    {
      // The inner block ends the modal scope as soon as the dialog returns, before its result is
      // handled.
      ModalScope modal(frame);
      result = platform::RunFileDialog(request, frame->Window(), app->m_fileDialogPresenter);
    }
    if (!result.confirmed || result.paths.empty()) return 1;
    path = result.paths.front();
    // The next dialog starts in this folder. A path from the command text leaves it unchanged.
    CHALVApp::GetPathDirectory(path, app->m_strPathDir[kCustomToolDir]);
  }
  // The name is looked up whatever its length; only its field is kept.
  std::string name = platform::ProfileFile(path).ReadString(kSection, "Name", "", kNameMax + 1);
  // In slot 3 a nameless file is checked as "CustomTool3"; this made-up name must pass the
  // duplicate check as well.
  if (Blank(name)) name = "CustomTool" + std::to_string(slot);
  if (HotToolboxNameExists(name)) {
    app->ShowMessageBox(platform::ResStringWith(kMsgExists, "%s already exists!", name));
    return 0;
  }
  return frame->LoadCustomToolbox(slot, path) != 0 ? 1 : 0;
}

// Returns 1 in every case, even when no toolbox has the name.
int CHALVCmdExec::ShowNamedToolbox() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  std::string name;
  if (!frame || !m_pDocument->GetCommandText(name)) return 1;
  const std::int32_t mode = app->m_staged.namedToolboxShow;
  for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = frame->HotToolbox(slot);
    if (!bar || !SameName(bar->m_strName, name)) continue;
    const bool visible = BarVisible(*frame, *bar);
    // Mode 0 acts only on a visible bar, 1 only on a hidden one, and -1 on either. The same
    // command is posted both ways, and its id is the first one plus the slot, so the ids must stay
    // consecutive in slot order.
    if ((visible && mode == 0) || (!visible && mode == 1) || mode == -1)
      frame->PostFrameCommand(static_cast<std::uint16_t>(kCmdShowHotToolboxFirst + slot), 0);
    break;
  }
  return 1;
}

// Deletes the first match only and returns 1; without a frame, a command text or a match it
// returns 0.
int CHALVCmdExec::DeleteNamedToolbox() {
  CHALVApp* app = HalvApp();
  CMainFrame* frame = app ? app->m_pMainWnd : nullptr;
  std::string name;
  if (!frame || !m_pDocument->GetCommandText(name)) return 0;
  for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot) {
    CHVHotToolBar* bar = frame->HotToolbox(slot);
    if (!bar || !SameName(bar->m_strName, name)) continue;
    // A docked bar is hidden while its pointer is still good; the bar is not touched after the
    // slot is deleted.
    if (platform::BarDocks* docks = frame->Docks(); docks && docks->Holds(*bar)) docks->Show(*bar, false);
    frame->DeleteHotToolbox(slot);
    return 1;
  }
  return 0;
}
