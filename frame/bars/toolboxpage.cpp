/*
 * Turns the user's choices on the Toolbox page into changes of the frame's custom toolboxes, and
 * keeps the lists that the controls show. A category choice fills the available tools, either
 * command names or the files of a folder, and a toolbox choice fills the content with one text per
 * button. Adding and deleting edit the bar's button records and the content list side by side, so
 * an index into one must remain an index into the other. Tools and toolboxes are held here as
 * names and looked up again in the frame when needed. OnInitDialog has to run before the other
 * handlers, since it fills both lists and clears the modified flags.
 */
#include "frame/bars/toolboxpage.h"

#include <algorithm>
#include <cstdio>

#include "app/halvapp.h"
#include "core/inifile.h"
#include "frame/bars/buttonimages.h"
#include "frame/bars/hottoolbox.h"
#include "frame/mainframe.h"
#include "platform/dialogs/listbox.h"
#include "platform/system/profile.h"
#include "platform/system/stringtable.h"

namespace {

// Patterns by category: string id (0 for a fixed pattern) and default.
struct Pattern {
  unsigned id;
  const char* text;
};
constexpr Pattern kMacroPatterns[] = {{579, "*.H3M"}, {568, "*.TQS"}, {569, "*.TQX"}};
constexpr Pattern kExecutablePatterns[] = {{586, "*.EXE"}};
constexpr Pattern kDrawingPatterns[] = {{0, "*.HV"}, {561, "*.HW3"}, {560, "*.HV3"}, {563, "*.HW2"}, {562, "*.HV2"}};
constexpr Pattern kBitmapPatterns[] = {{571, "*.BMP"}};
constexpr Pattern kImportPatterns[] = {{0, "*.DXF"}, {0, "*.DWG"}, {0, "*.IGS"}, {0, "*.WMF"}, {0, "*.HP"},
                                       {0, "*.HPG"}, {0, "*.HGL"}, {0, "*.PLT"}, {0, "*.XYZ"}};

// The shortened form has 21 + 3 + 20 = 44 characters, so it stays within this limit. Raising the
// head or tail needs the same sum checked again.
constexpr std::size_t kShortFolderLimit = 45;
constexpr std::size_t kShortFolderHead = 21;
constexpr std::size_t kShortFolderTail = 20;
// Caps the selection both when adding and when deleting; entries past it are dropped without a
// message.
constexpr int kMaxSelected = 200;
constexpr unsigned kFileListMask = 160;

// The span points at the constant tables above, so it stays valid after the return. The command
// category has no files and gets an empty span.
std::span<const Pattern> PatternsOf(int category) {
  switch (category) {
    case kCategoryMacro: return kMacroPatterns;
    case kCategoryExecutable: return kExecutablePatterns;
    case kCategoryMergeDrawing:
    case kCategoryLoadSymbol: return kDrawingPatterns;
    case kCategoryLoadBitmap: return kBitmapPatterns;
    case kCategoryImport: return kImportPatterns;
    default: return {};
  }
}

// Accepts both kinds of slash; a path without either is returned whole, and one that ends in a
// slash gives an empty text.
std::string FilePart(std::string_view path) {
  const std::size_t cut = path.find_last_of("\\/");
  return std::string(cut == std::string_view::npos ? path : path.substr(cut + 1));
}

// The list text of one button by the content rule.
std::string ContentText(const HotToolboxButton& b) {
  // File commands and user tools are told apart by their file, so their text comes from the stored
  // path, not from the string table.
  if (CMainFrame::IsFileCommand(static_cast<std::uint32_t>(b.command)) || b.command > kUserToolFirst - 1)
    return FilePart(HotToolField(b.path));
  // A blank instead of nothing keeps a row for the button, so that content rows and button indexes
  // still match.
  if (b.command <= 0) return " ";
  const std::string name = CommandName(b.command);
  return name.empty() ? " " : name;
}

}  // namespace

// OnAddTool adds the toolbox's button count to this base to form the id of a new user tool.
std::int32_t CategoryIdBase(int category) {
  switch (category) {
    case kCategoryMacro: return kUserToolMacro;
    case kCategoryExecutable: return kUserToolExecutable;
    case kCategoryMergeDrawing: return kUserToolMerge;
    case kCategoryLoadSymbol: return kUserToolSymbol;
    case kCategoryLoadBitmap: return kUserToolImage;
    case kCategoryImport: return kUserToolImport;
    default: return 0;
  }
}

// Merged drawings and symbols are left out: OnAddTool gives them the thumbnail image kind without
// asking.
bool CategoryAsksForImage(int category) {
  return category == kCategoryMacro || category == kCategoryExecutable || category == kCategoryLoadBitmap ||
         category == kCategoryImport;
}

// The result is an index into the application's m_strPathDir; CategoryFolderPath turns -1 into an
// empty path.
int CategoryFolder(int category) {
  switch (category) {
    case kCategoryMacro: return kMacroDir;
    case kCategoryExecutable: return kExecutableDir;
    case kCategoryMergeDrawing: return kDrawingDir;
    case kCategoryLoadSymbol: return kSymbolDir;
    case kCategoryLoadBitmap: return kBmpDir;
    case kCategoryImport: return kImportDir;
    default: return -1;
  }
}

std::vector<std::string> CategoryPatterns(int category) {
  std::vector<std::string> patterns;
  for (const Pattern& p : PatternsOf(category)) {
    std::string text;
    // The built-in text stands in when the pattern has no string id, the string cannot be loaded,
    // or it is empty, so each table entry yields one pattern.
    if (p.id == 0 || !platform::LoadResString(p.id, text) || text.empty()) text = p.text;
    patterns.push_back(text);
  }
  return patterns;
}

std::string ShortenFolderText(std::string_view path) {
  if (path.size() <= kShortFolderLimit) return std::string(path);
  // A path of 50 characters keeps its first 21 and last 20 and loses the 9 between them.
  return std::string(path.substr(0, kShortFolderHead)) + "..." +
         std::string(path.substr(path.size() - kShortFolderTail));
}

std::string CommandName(std::int32_t command) {
  std::string text;
  // The range is checked before the cast, because a negative command would become a large unsigned
  // id. An empty result means "no name", and callers use it to skip the command.
  if (command <= 0 || command > 0xFFFF || !platform::LoadResString(static_cast<unsigned>(command), text)) return {};
  const std::size_t newline = text.find('\n');
  // "Draws a line\nLine" gives "Line"; only the first break counts, so later ones stay in the
  // name.
  return newline == std::string::npos ? text : text.substr(newline + 1);
}

// ---- The page -------------------------------------------------------------------------

CToolboxPage::CToolboxPage(CMainFrame& frame) : frame_(frame) {}

bool CToolboxPage::SlotModified(int slot) const {
  return slot >= 0 && slot < static_cast<int>(slotModified_.size()) && slotModified_[static_cast<std::size_t>(slot)];
}

// The folder text is cleared here because the command category, chosen first, returns before it
// would set that text.
void CToolboxPage::OnInitDialog(const std::string& preselect) {
  OnCategorySelEndOk(kCategoryCommand);
  FillToolboxNames(preselect);
  folderText_.clear();
  slotModified_.fill(false);
  modified_ = false;
}

void CToolboxPage::OnCategorySelEndOk(int category) {
  category_ = std::clamp(category, 0, kToolboxCategoryCount - 1);
  available_.clear();
  if (category_ == kCategoryCommand) {
    // Groups are numbered from 1. Commands without a name are skipped, so an index into available_
    // does not lead back to a place in a group; FindCommandByName makes that step instead.
    for (int group = 1; group <= CMainFrame::kCommandGroupCount; ++group)
      for (std::int32_t command : frame_.CommandGroup(group)) {
        const std::string name = CommandName(command);
        if (!name.empty()) available_.push_back(name);
      }
    return;
  }
  // Only the shown text is shortened; the listing below reads the full folder path.
  folderText_ = ShortenFolderText(CategoryFolderPath());
  ListCategoryFiles();
}

std::string CToolboxPage::CategoryFolderPath() const {
  const int folder = CategoryFolder(category_);
  const CHALVApp* app = HalvApp();
  if (folder < 0 || !app) return {};
  return app->m_strPathDir[static_cast<std::size_t>(folder)];
}

void CToolboxPage::ListCategoryFiles() {
  platform::MemoryListBox list;
  const std::string folder = CategoryFolderPath();
  for (const std::string& pattern : CategoryPatterns(category_)) ListFilesInListBox(list, kFileListMask, folder, pattern);
  available_ = list.items;
}

void CToolboxPage::FillToolboxNames(const std::string& select) {
  toolboxNames_.clear();
  // Free slots are skipped, so a list index is not a slot: toolboxes in slots 0 and 3 become
  // entries 0 and 1. FindSelectedToolbox maps them back.
  for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot)
    if (const CHVHotToolBar* bar = frame_.HotToolbox(slot)) toolboxNames_.push_back(bar->m_strName);
  selectedToolbox_ = -1;
  if (toolboxNames_.empty()) {
    content_.clear();
    selectedContent_ = -1;
    return;
  }
  const auto found = std::find(toolboxNames_.begin(), toolboxNames_.end(), select);
  // A name that is not found selects entry 0. The call also fills the content list.
  OnToolboxSelEndOk(found == toolboxNames_.end() ? 0 : static_cast<int>(found - toolboxNames_.begin()));
}

// The match is by name and the lowest slot wins, so names must differ between toolboxes;
// OnNewToolbox and OnLoadToolbox turn away a name already in use.
int CToolboxPage::FindSelectedToolbox(int index) const {
  if (index < 0 || index >= static_cast<int>(toolboxNames_.size())) return -1;
  for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = frame_.HotToolbox(slot);
    if (bar && bar->m_strName == toolboxNames_[static_cast<std::size_t>(index)]) return slot;
  }
  return -1;
}

bool CToolboxPage::ToolboxNameExists(std::string_view name) const {
  for (int slot = 0; slot < CMainFrame::kHotToolboxSlots; ++slot) {
    const CHVHotToolBar* bar = frame_.HotToolbox(slot);
    if (bar && bar->m_strName == name) return true;
  }
  return false;
}

// The search order decides between commands that share a name: first the list command toolbox,
// then the toolbox rows, then the command groups, which are numbered from 1. Zero entries are
// passed over, since 0 is also the "not found" result.
std::int32_t CToolboxPage::FindCommandByName(std::string_view name) const {
  const auto search = [&](std::span<const std::int32_t> commands) -> std::int32_t {
    for (std::int32_t c : commands)
      if (c != 0 && CommandName(c) == name) return c;
    return 0;
  };
  if (std::int32_t c = search(frame_.ToolboxCommands(kListCommandToolbox))) return c;
  for (int row = 0; row < CMainFrame::kToolboxGroupRows; ++row)
    if (std::int32_t c = search(frame_.ToolboxGroup(row))) return c;
  for (int group = 1; group <= CMainFrame::kCommandGroupCount; ++group)
    if (std::int32_t c = search(frame_.CommandGroup(group))) return c;
  return 0;
}

// Worked out anew at each call, so it follows changes in the frame's slots; -1 when no toolbox is
// chosen.
int CToolboxPage::ChosenSlot() const { return FindSelectedToolbox(selectedToolbox_); }

platform::Image CToolboxPage::AvailableToolImage(int index) const {
  if (index < 0 || index >= static_cast<int>(available_.size())) return {};
  const std::string& tool = available_[static_cast<std::size_t>(index)];
  if (category_ == kCategoryLoadSymbol) {
    // The symbol file as its button will show it once added.
    const std::string folder = CategoryFolderPath();
    return DrawingFileButtonImage(folder.empty() ? tool : folder + "/" + tool, CurrentButtonMode(HalvApp()),
                                  frame_.GetActiveChildDocument(), frame_.GetActiveChildView())
        .Image();
  }
  if (category_ != kCategoryCommand) return {};
  const std::int32_t command = FindCommandByName(tool);
  // The two -1 arguments take the places of the slot and button index that ContentToolImage
  // passes, as an available tool has neither.
  return command == 0 ? platform::Image() : frame_.ToolButtonImage(command, -1, -1);
}

platform::Image CToolboxPage::ContentToolImage(int index) const {
  const int slot = ChosenSlot();
  const CHVHotToolBar* bar = frame_.HotToolbox(slot);
  if (!bar || index < 0 || index >= std::min(bar->m_nButtonCount, kHotToolboxButtonMax)) return {};
  std::int32_t command = 0;
  {
    // The command is copied out inside this block, so the Buttons object is already gone when
    // ToolButtonImage runs.
    CHVHotToolBar::Buttons buttons(*bar);
    if (!buttons.Valid()) return {};
    command = buttons[index].command;
  }
  return command <= 0 ? platform::Image() : frame_.ToolButtonImage(command, slot, index);
}

void CToolboxPage::OnToolboxSelEndOk(int index) {
  // An index out of range leaves the previous toolbox and its content as they were.
  if (index < 0 || index >= static_cast<int>(toolboxNames_.size())) return;
  selectedToolbox_ = index;
  FillContent();
}

void CToolboxPage::FillContent() {
  content_.clear();
  selectedContent_ = -1;
  const CHVHotToolBar* bar = frame_.HotToolbox(std::max(0, ChosenSlot()));
  if (!bar) return;
  CHVHotToolBar::Buttons buttons(*bar);
  if (!buttons.Valid()) return;
  // Row i is button i. OnAddTool and OnDeleteTool rely on this when they use a content index as a
  // button index.
  for (int i = 0; i < std::clamp(bar->m_nButtonCount, 0, kHotToolboxButtonMax); ++i)
    content_.push_back(ContentText(buttons[i]));
}

void CToolboxPage::Message(unsigned id, const std::string& argument) {
  std::string text = platform::ResString(id);
  if (!argument.empty()) {
    // Room for the text with the argument put in once, plus the terminator; snprintf cuts off
    // anything longer.
    std::vector<char> filled(text.size() + argument.size() + 1);
    std::snprintf(filled.data(), filled.size(), text.c_str(), argument.c_str());
    text = filled.data();
  }
  ModalScope modal(&frame_);
  // The callback goes first and the application's box is the fallback; with neither, the message
  // is dropped.
  if (m_showMessage) m_showMessage(text);
  else if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
}

void CToolboxPage::OnAddTool(const std::vector<int>& selectedTools, int selectedContent) {
  if (toolboxNames_.empty()) return Message(kMsgNoCustomToolbox);
  std::vector<int> tools;
  for (int t : selectedTools)
    if (t >= 0 && t < static_cast<int>(available_.size()) && static_cast<int>(tools.size()) < kMaxSelected)
      tools.push_back(t);
  if (tools.empty()) return Message(kMsgNoSourceSelected);
  selectedContent_ = selectedContent;
  const std::string folder = CategoryFolderPath();
  int added = 0;
  for (int t : tools) {
    // Counts the tools tried, not those that went in, so one call tries at most
    // kHotToolboxButtonMax of them.
    if (added++ >= kHotToolboxButtonMax) break;
    const int slot = ChosenSlot();
    CHVHotToolBar* bar = frame_.HotToolbox(slot);
    if (!bar) return;
    const int n = std::clamp(bar->m_nButtonCount, 0, kHotToolboxButtonMax);
    // The insertion below writes one record past the current count, so a full toolbox must be
    // passed over before it.
    if (n >= kHotToolboxButtonMax) continue;
    const std::string& tool = available_[static_cast<std::size_t>(t)];
    HotToolboxButton record{};
    if (category_ == kCategoryCommand) {
      record.command = FindCommandByName(tool);
      // ContentText shows the path of a file command, so the tool's name is stored there for it to
      // find.
      if (CMainFrame::IsFileCommand(static_cast<std::uint32_t>(record.command)) || record.command > 57344)
        SetHotToolField(record.path, tool);
    } else {
      SetHotToolField(record.path, folder.empty() ? tool : folder + "/" + tool);
      // The id follows the button count before the insertion, not the place of insertion: a macro
      // added to a toolbox of 3 buttons gets kUserToolMacro + 3, even when it lands at the front.
      record.command = CategoryIdBase(category_) + n;
      if (CategoryAsksForImage(category_)) {
        const std::optional<ImageChoice> choice = m_assignButton ? m_assignButton(tool) : std::nullopt;
        if (!choice) return;
        record.imageKind = choice->kind;
        record.imageIndex = choice->imageIndex;
        SetHotToolField(record.text, choice->text);
        SetHotToolField(record.imagePath, choice->imagePath);
      } else {
        record.imageKind = kHotImageThumbnail;
      }
    }
    // With 4 buttons, selected entry 1 gives place 2, while -1 or 4 gives place 4, the end.
    const int p = selectedContent_ < 0 || selectedContent_ >= n ? n : selectedContent_ + 1;
    {
      CHVHotToolBar::Buttons buttons(*bar);
      if (!buttons.Valid()) return;
      // The ranges overlap, so the copy runs from the back. With n = 4 and p = 2, record 3 moves
      // to 4 and 2 to 3, which frees place 2; a forward copy would overwrite record 3 before it
      // was moved.
      std::copy_backward(&buttons[p], &buttons[n], &buttons[n + 1]);
      buttons[p] = record;
    }
    bar->m_nButtonCount = n + 1;
    content_.insert(content_.begin() + p, ContentText(record));
    // The next tool goes in after this one, so several tools keep the order in which they were
    // selected.
    selectedContent_ = p;
    slotModified_[static_cast<std::size_t>(slot)] = true;
    frame_.RefreshHotToolboxButtons(slot);
  }
  modified_ = true;
}

void CToolboxPage::OnDeleteTool(std::vector<int> selectedContent) {
  // Ascending order without duplicates is what makes the index correction in the loop below right;
  // a repeated index would delete a neighbour as well.
  std::sort(selectedContent.begin(), selectedContent.end());
  selectedContent.erase(std::unique(selectedContent.begin(), selectedContent.end()), selectedContent.end());
  std::erase_if(selectedContent, [&](int i) { return i < 0 || i >= static_cast<int>(content_.size()); });
  if (selectedContent.size() > static_cast<std::size_t>(kMaxSelected)) selectedContent.resize(kMaxSelected);
  if (selectedContent.empty()) return Message(kMsgNoContentSelected);
  // The first selected entry goes each time; the later ones move up a place.
  for (std::size_t k = 0; k < selectedContent.size(); ++k) {
    // Each earlier deletion moved the later entries down by one: a selection of 1, 3 and 4 is
    // deleted at 1, 2 and 2.
    const int i = selectedContent[k] - static_cast<int>(k);
    const int slot = ChosenSlot();
    CHVHotToolBar* bar = frame_.HotToolbox(slot);
    if (!bar) return;
    content_.erase(content_.begin() + i);
    const int n = std::clamp(bar->m_nButtonCount, 0, kHotToolboxButtonMax);
    {
      CHVHotToolBar::Buttons buttons(*bar);
      if (!buttons.Valid()) return;
      for (int j = i; j + 1 < n; ++j) {
        buttons[j] = buttons[j + 1];
        // A user tool's id stays in its own block: the first id of a block
        // is not lowered into the block below (a program must not become
        // a macro).
        std::int32_t& command = buttons[j].command;
        // Ids of the user tools behind the gap move down with their buttons: base + 3 becomes base
        // + 2, while an id equal to its base stays.
        if (IsUserTool(command) && command > UserToolBlockBase(command)) --command;
      }
      // After the shift the last record is still a copy of the one before it, so it is blanked.
      if (n > 0) buttons[n - 1] = HotToolboxButton{};
    }
    bar->m_nButtonCount = std::max(0, n - 1);
    // The image goes at the same index as the record, and before the refresh of the slot's
    // buttons.
    bar->RemoveButtonImage(i);
    slotModified_[static_cast<std::size_t>(slot)] = true;
    frame_.RefreshHotToolboxButtons(slot);
    bar->Show(false);
    bar->Show(bar->m_bShown);
  }
  selectedContent_ = -1;
  modified_ = true;
}

void CToolboxPage::OnNewToolbox() {
  // A free slot is looked for before the dialog opens, so the user is not asked for a name that
  // could not be used.
  const int slot = frame_.FindFreeHotToolboxSlot();
  if (slot < 0) return Message(kMsgNoFreeToolboxSlot);
  std::optional<std::string> name;
  {
    // The block ends the modal scope with the dialog; Message below opens a scope of its own.
    ModalScope modal(&frame_);
    if (m_askToolboxName) name = m_askToolboxName();
  }
  if (!name) return;
  if (ToolboxNameExists(*name)) return Message(kMsgToolboxExists, *name);
  if (!frame_.CreateHotToolbox(slot, *name)) return;
  // The names are listed again only after the toolbox exists, because the list is read from the
  // frame's slots and the new name must be there to be selected.
  FillToolboxNames(*name);
  frame_.BuildHotToolbox(slot, frame_.m_barShown.toolTips);
  modified_ = true;
}

void CToolboxPage::OnLoadToolbox() {
  const int slot = frame_.FindFreeHotToolboxSlot();
  if (slot < 0) return Message(kMsgNoFreeToolboxSlot);
  CHALVApp* app = HalvApp();
  std::optional<std::string> file;
  {
    ModalScope modal(&frame_);
    if (m_askToolboxFile) file = m_askToolboxFile(app ? app->m_strPathDir[kCustomToolDir] : std::string());
  }
  if (!file) return;
  if (app) {
    const std::size_t cut = file->find_last_of("\\/");
    // The folder is remembered as soon as a file is chosen, even if the load is then refused. A
    // file name without a slash sets an empty folder.
    app->m_strPathDir[kCustomToolDir] = cut == std::string::npos ? std::string() : file->substr(0, cut);
  }
  const platform::ProfileFile profile(*file);
  std::string name = profile.ReadString(kCustomToolboxSection, "Name", "", kHotToolboxNameMax + 1);
  // A file without a name gets one from its slot: slot 4 gives "CustomTool4".
  if (name.empty()) name = "CustomTool" + std::to_string(slot);
  // The name is read from the file ahead of the load, so a clash is found before the slot is
  // filled.
  if (ToolboxNameExists(name)) return Message(kMsgToolboxExists, name);
  if (!frame_.LoadCustomToolbox(slot, *file)) return;
  // Selects by the name the loaded bar carries, since the list is built from the bars' own names.
  FillToolboxNames(frame_.HotToolbox(slot)->m_strName);
  modified_ = true;
}
