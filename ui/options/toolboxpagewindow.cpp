/*
 * Connects the controls of the toolbox page to logic_, which keeps the category, the selected
 * toolbox and the lists of tools. WindowProc passes each command to logic_ and then refills the
 * affected lists from it, so the controls only mirror its state. In the other direction, logic_
 * asks the user for a name, a file or a button image through callbacks set in the constructor.
 * logic_.OnInitDialog has to run before the lists are first shown. Deleting a toolbox goes to the
 * frame directly, after which Refill brings logic_ and the lists back in step.
 */
#include "ui/options/toolboxpagewindow.h"

#include <algorithm>
#include <cstdio>

#include "app/halvapp.h"
#include "frame/bars/hottoolbox.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/draw/dc.h"
#include "platform/dialogs/filedialog.h"
#include "platform/dialogs/messagebox.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/folders/pathbrowse.h"
#include "ui/options/optionssheet.h"
#include "ui/options/viewpage.h"
#include "ui/options/toolboxdialogs.h"

namespace {

constexpr unsigned kFilterString = 64234;
constexpr unsigned kLoadTitleString = 64235;
constexpr unsigned kOfnHideReadOnlyFileMustExist = 0x1004;
constexpr int kPreviewBevel = 2;

// Expects a string table text with one "%s". The argument takes the place of those two characters,
// so the two lengths plus a terminator are enough room.
std::string Filled(unsigned id, const std::string& argument) {
  const std::string format = platform::ResString(id);
  std::vector<char> text(format.size() + argument.size() + 1);
  std::snprintf(text.data(), text.size(), format.c_str(), argument.c_str());
  return text.data();
}

}  // namespace

// The callbacks capture this and run later, when logic_ needs an answer. As logic_ is a member,
// they belong to this one window and must not be carried over to another.
CToolboxPageWindow::CToolboxPageWindow(platform::MessageLoop& loop, CMainFrame& frame, COptionsSheet* sheet)
    : PropertyPage(loop, OptionsTemplate(kTemplateId)), frame_(frame), sheet_(sheet), logic_(frame) {
  logic_.m_assignButton = [this](const std::string&) { return AskImage(); };
  logic_.m_askToolboxName = [this]() -> std::optional<std::string> {
    CNewToolboxDialog dialog(*Loop(), frame_.Window());
    // Cancelling gives nullopt, whereas an empty name confirmed with OK comes back as an empty
    // string, so logic_ can tell the two apart.
    if (dialog.DoModal() != platform::kIdOkButton) return std::nullopt;
    return dialog.m_strName;
  };
  logic_.m_askToolboxFile = [this](const std::string& folder) -> std::optional<std::string> {
    platform::FileDialogRequest request;
    request.title = platform::ResString(kLoadTitleString, "Load Custom Toolbox");
    request.flags = kOfnHideReadOnlyFileMustExist;
    request.filters = platform::ParseFilterText(
        platform::ResString(kFilterString, "Custom Toolboxes (*.hvt)|*.hvt|All Files (*.*)|*.*||"));
    request.defaultExtension = "HVT";
    request.startFolder = folder;
    const CHALVApp* app = HalvApp();
    const platform::FileDialogResult result = platform::RunFileDialog(
        request, frame_.Window(), app ? app->m_fileDialogPresenter : platform::FileDialogPresenter());
    // A confirmed dialog without a path is treated like a cancelled one.
    if (!result.confirmed || result.paths.empty()) return std::nullopt;
    return result.paths.front();
  };
}

// Turns the button dialog's result into an ImageChoice, or nullopt on cancel. The bitmap path
// lives in m_strExternalBitmap, so it outlasts the dialog and is offered again next time; it
// enters the choice only when the external bitmap was chosen.
std::optional<CToolboxPage::ImageChoice> CToolboxPageWindow::AskImage() {
  CAssignButtonDialog dialog(*Loop(), m_strExternalBitmap, frame_.Window());
  {
    ModalScope modal(&frame_);
    if (dialog.DoModal() != platform::kIdOkButton) return std::nullopt;
  }
  CToolboxPage::ImageChoice choice;
  choice.kind = dialog.m_nMode;
  choice.imageIndex = dialog.m_nImageIndex;
  // A button keeps eight characters of its text.
  choice.text = dialog.m_strText.substr(0, kHotToolTextMax - 1);
  if (choice.kind == kHotImageFile) choice.imagePath = m_strExternalBitmap;
  return choice;
}

void CToolboxPageWindow::OnInitDialog() {
  SetControlNotifications(true);
  if (platform::ListBoxSink* categories = ListBox(kCategories))
    for (unsigned id : kCategoryTexts) categories->AddString(platform::ResString(id));
  // The page starts on the command category, which has no folder. That is why the folder text is
  // hidden and the directory button disabled below, until OnCategory meets another category.
  SetCurSel(kCategories, kCategoryCommand);
  // The View page's Edit Toolbox names the toolbox to start with, once.
  logic_.OnInitDialog(ToolboxToEdit());
  ToolboxToEdit().clear();
  ShowLists();
  PlacePreview();
  ShowDlgItem(kFolderText, false);
  EnableDlgItem(kDirectory, false);
  // Set last, once the lists are filled.
  if (sheet_) sheet_->m_bToolboxPageReady = true;
}

// Gives the preview the size of a toolbar button and centres it between the two lists, keeping its
// top. If the left list ends at 100, the right one starts at 160 and a button is 24 wide, x is 100
// + (60 - 24) / 2 = 118. If a control or a usable button size is missing, the preview stays where
// it was.
void CToolboxPageWindow::PlacePreview() {
  const std::optional<platform::Rect> preview = DlgItemRect(kPreview);
  const std::optional<platform::Rect> left = DlgItemRect(kAvailable);
  const std::optional<platform::Rect> right = DlgItemRect(kContent);
  const CHALVApp* app = HalvApp();
  if (!preview || !left || !right || !app || app->m_nButtonWidth <= 0 || app->m_nButtonHeight <= 0) return;
  const int width = app->m_nButtonWidth;
  const int height = app->m_nButtonHeight;
  const int x = left->right + (right->left - left->right - width) / 2;
  MoveDlgItem(kPreview, {x, preview->top, x + width, preview->top + height});
}

// Emptying the list also drops its selection, so ShowToolboxes and ShowContent select again after
// calling this.
void CToolboxPageWindow::FillList(int id, const std::vector<std::string>& items) {
  platform::ListBoxSink* list = ListBox(id);
  if (!list) return;
  list->ResetContent();
  for (const std::string& item : items) list->AddString(item);
}

// The content list belongs to the selected toolbox, so it has to be refreshed whenever the toolbox
// list is.
void CToolboxPageWindow::ShowToolboxes() {
  FillList(kToolboxes, logic_.ToolboxNames());
  SetCurSel(kToolboxes, logic_.SelectedToolbox());
  ShowContent();
}

void CToolboxPageWindow::ShowContent() {
  FillList(kContent, logic_.Content());
  if (logic_.SelectedContent() >= 0) SetItemSelected(kContent, logic_.SelectedContent(), true);
}

void CToolboxPageWindow::ShowLists() {
  FillList(kAvailable, logic_.AvailableTools());
  ShowToolboxes();
}

// Returns -1 when nothing is selected. The callers pass that on as it is, both as the position for
// added tools and as the tool to preview.
int CToolboxPageWindow::FirstSelected(int id) const {
  const std::vector<int> selected = GetSelectedItems(id);
  return selected.empty() ? -1 : selected.front();
}

void CToolboxPageWindow::OnCategory() {
  const int category = GetCurSel(kCategories);
  if (category < 0) return;
  // logic_ must know the category first, because FolderText and AvailableTools below answer for
  // the category it holds.
  logic_.OnCategorySelEndOk(category);
  if (category != kCategoryCommand) {
    EnableDlgItem(kDirectory, true);
    SetDlgItemText(kFolderText, logic_.FolderText());
    ShowDlgItem(kFolderText, true);
  }
  FillList(kAvailable, logic_.AvailableTools());
  RedrawDlgItem(kPreview);
}

void CToolboxPageWindow::OnDirectory() {
  const int folder = CategoryFolder(logic_.Category());
  CHALVApp* app = HalvApp();
  // A negative folder means the category has none: the chooser then starts with an empty path and
  // the choice is not stored.
  const std::string start = app && folder >= 0 ? app->m_strPathDir[static_cast<std::size_t>(folder)] : std::string();
  std::optional<std::string> chosen;
  {
    CPathBrowseDialog dialog(*Loop(), frame_.Window());
    dialog.SetPath(start);
    ModalScope modal(&frame_);
    // Pressing OK without changing the folder counts as no choice. The block ends the modal scope
    // before the flag is cleared below.
    if (dialog.DoModal() == platform::kIdOkButton && dialog.m_bChanged) chosen = dialog.GetPath();
  }
  // The chooser leaves the frame's modal flag clear.
  frame_.m_nModal = 0;
  if (!chosen) return;
  // Only the displayed text is shortened; the full path is stored. It has to be stored before
  // OnCategory, which rebuilds the folder text and the tool list.
  SetDlgItemText(kFolderText, ShortenFolderText(*chosen));
  if (app && folder >= 0) app->m_strPathDir[static_cast<std::size_t>(folder)] = *chosen;
  OnCategory();
}

// A row in the list is not the frame's slot number, so logic_ translates it. With no row selected,
// or no toolbar behind the slot, the user gets a message and nothing is deleted.
void CToolboxPageWindow::OnDeleteToolbox() {
  const int index = GetCurSel(kToolboxes);
  const int slot = logic_.FindSelectedToolbox(index);
  CHVHotToolBar* bar = frame_.HotToolbox(slot);
  if (index < 0 || !bar) {
    ModalScope modal(&frame_);
    if (CHALVApp* app = HalvApp()) app->ShowMessageBox(platform::ResString(kMsgNoToolboxSelected));
    return;
  }
  const std::string question = Filled(kMsgDeleteToolbox, bar->m_strName);
  // Starts as false, so nothing is deleted when there is no application to put the question.
  bool yes = false;
  {
    ModalScope modal(&frame_);
    if (CHALVApp* app = HalvApp())
      yes = app->ShowMessageBox(question, platform::kMbYesNo | platform::kMbIconQuestion) == platform::kIdYes;
  }
  if (!yes) return;
  // The bar is hidden while it still exists; the pointer must not be used after DeleteHotToolbox.
  bar->Show(false);
  frame_.DeleteHotToolbox(slot);
  // The lists follow: the first toolbox left, or none; the View page's
  // list loses the toolbox's row.
  Refill();
  SetModified();
  // The View page is refreshed only once it is ready. The cast gives null if the slot is empty or
  // holds another kind of page, and the step is then skipped.
  if (sheet_ && sheet_->m_bViewPageReady)
    if (auto* view = dynamic_cast<CViewPage*>(sheet_->SlotPage(kPageView))) view->Refill();
}

// Initialises logic_ again without naming a toolbox, then hands it the category the list still
// shows, or the command category if none is selected. The list of available tools is not refilled,
// since the category stays the same.
void CToolboxPageWindow::Refill() {
  logic_.OnInitDialog();
  logic_.OnCategorySelEndOk(GetCurSel(kCategories) < 0 ? kCategoryCommand : GetCurSel(kCategories));
  ShowToolboxes();
}

// Paints background, image and border in that order, so the border stays visible over a large
// image. The image is centred: 16 pixels in a width of 24 leave 4 on each side. Without an active
// document, a focused list or an image, only the empty button is drawn.
void CToolboxPageWindow::DrawToolPreview(const platform::DrawItem& item) {
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  if (frame_.GetActiveChildDocument()) {
    // The image of the tool chosen in the list that has the focus.
    const int focused = FocusedDlgItem();
    platform::Image image;
    if (focused == kAvailable) image = logic_.AvailableToolImage(FirstSelected(kAvailable));
    else if (focused == kContent) image = logic_.ContentToolImage(FirstSelected(kContent));
    if (!image.IsNull()) {
      platform::ImageDC source(&image);
      dc.BitBlt(r.left + (r.Width() - image.Width()) / 2, r.top + (r.Height() - image.Height()) / 2, image.Width(),
                image.Height(), &source, 0, 0, platform::kSrcCopy);
    }
  }
  const unsigned state = (item.pressed ? kOdsSelected : 0u) | (item.focused ? kOdsFocus : 0u);
  DrawButtonBorder(dc, r, state, kPreviewBevel);
}

// Tool changes were passed to logic_ as they were made, so OK only records this page as the last
// one used, and only while a document is active.
void CToolboxPageWindow::OnOK() {
  const CHALVApp* app = HalvApp();
  if (app && frame_.GetActiveChildDocument()) frame_.m_nLastOptionsPage = app->m_nPagePos[kPageToolbox];
}

platform::LResult CToolboxPageWindow::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  if (message == platform::kWmDrawItem) {
    auto* item = reinterpret_cast<platform::DrawItem*>(lParam);
    // Returning 0 marks the item as not drawn here, either because it is another control or
    // because there is nothing to draw on.
    if (item->controlId != kPreview || !item->dc) return 0;
    DrawToolPreview(*item);
    return 1;
  }
  if (message != platform::kWmCommand) return PropertyPage::WindowProc(message, wParam, lParam);
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  // Commands from the lists end in this switch whatever their code. The buttons come in the second
  // switch, which is reached only with code 0, a plain click.
  switch (id) {
    case kCategories:
      if (code == platform::kCbnSelChange) OnCategory();
      return 0;
    case kToolboxes:
      if (code == platform::kCbnSelChange) {
        logic_.OnToolboxSelEndOk(GetCurSel(kToolboxes));
        ShowContent();
      }
      return 0;
    case kAvailable:
    case kContent:
      if (code == platform::kLbnSelChange) RedrawDlgItem(kPreview);
      return 0;
    default: break;
  }
  if (code != 0) return PropertyPage::WindowProc(message, wParam, lParam);
  switch (id) {
    case kAdd:
      // The selected tools are added before their selection is cleared, because the selection is
      // the input. The focus moves to the content list before the redraw, since DrawToolPreview
      // picks its image by the focused list.
      logic_.OnAddTool(GetSelectedItems(kAvailable), FirstSelected(kContent));
      for (int i : GetSelectedItems(kAvailable)) SetItemSelected(kAvailable, i, false);
      ShowContent();
      SetFocusToDlgItem(kContent);
      RedrawDlgItem(kPreview);
      if (logic_.Modified()) SetModified();
      return 0;
    case kDelete:
      logic_.OnDeleteTool(GetSelectedItems(kContent));
      ShowContent();
      if (logic_.Modified()) SetModified();
      return 0;
    case kNewToolbox:
      // The name prompt opens inside this call, through the callback set in the constructor. The
      // page is marked as changed only if logic_ reports a modification.
      logic_.OnNewToolbox();
      ShowToolboxes();
      if (logic_.Modified()) SetModified();
      return 0;
    case kLoadToolbox:
      logic_.OnLoadToolbox();
      ShowToolboxes();
      if (logic_.Modified()) SetModified();
      return 0;
    case kDeleteToolbox: OnDeleteToolbox(); return 0;
    case kDirectory: OnDirectory(); return 0;
    case kCustomizeCoordinateBar: {
      CCoordinatePage dialog(*Loop(), frame_, frame_.Window());
      ModalScope modal(&frame_);
      // The result can be ignored, because the dialog writes the frame's switches itself on OK.
      dialog.DoModal();
      return 0;
    }
    default: break;
  }
  return PropertyPage::WindowProc(message, wParam, lParam);
}
