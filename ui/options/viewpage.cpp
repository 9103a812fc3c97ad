/*
 * Runs a check list that mirrors which bars, rulers, scroll bars and custom toolboxes are showing.
 * FillRows builds rows_ from the live state, and the list box gets the same rows in the same
 * order, so a list index is also an index into rows_; code that adds or removes a row must change
 * both. A click only flips the row's checked flag through Toggle, and OnOK later compares the
 * flags with the live state and sends commands where they differ. Creating or deleting a custom
 * toolbox bypasses that path: it changes the frame directly, then updates the list and has the
 * Toolbox page refill.
 */
#include "ui/options/viewpage.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdio>

#include "commands/edit/cmdexec.h"
#include "core/numentry.h"
#include "document/halvdoc.h"
#include "frame/bars/hottoolbox.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/tools/rulersettings.h"
#include "ui/options/optionssheet.h"
#include "ui/options/toolboxdialogs.h"
#include "ui/options/toolboxpagewindow.h"
#include "view/halvview.h"

namespace {

constexpr double kSmallestZoom = 0.00001;
constexpr double kLargestZoom = 1.0;
constexpr double kDefaultZoom = 0.25;
constexpr std::uint16_t kCmdMaterialTool = 10102;
constexpr std::uint16_t kCmdLineStyleBox = 10467;
constexpr std::uint16_t kCmdRuler = 10650;
constexpr std::uint16_t kCmdScrollBars = 10321;
constexpr std::uint16_t kCmdStatusBar = 59393;
// For a row starting at x = 0 the check box spans 2 to 13 and the text starts at 17, clear of the
// box.
constexpr int kBoxWidth = 15;
constexpr int kTextLeft = 17;
constexpr std::size_t kRowTextWidth = 128;
constexpr std::size_t kToolboxNameMax = 259;
// Colours of the rows (0x00bbggrr).
constexpr platform::ColorRef kHighlight = 0x800000;
constexpr platform::ColorRef kHighlightText = 0xFFFFFF;
constexpr platform::ColorRef kInactiveCaption = 0xC0C0C0;
constexpr platform::ColorRef kInactiveCaptionText = 0x000000;

// One row that is present whatever the document. The command both asks the frame for the bar's
// state and toggles it in OnOK. FillRows puts these rows first, and OnEditToolbox counts on that
// when it compares a row with kFixedRows.
struct FixedRow {
  unsigned text;  // 0: the fallback is the text
  const char* fallback;
  std::uint16_t command;
};
// String 64143 of this table holds another message, so the coordinate
// bar's row keeps its own text.
constexpr std::array<FixedRow, CViewPage::kFixedRows> kFixedRowTable{{
    {64002, "Toolbar", 59392},
    {0, "Coordinate Bar", 10034},
    {64144, "Status Bar", kCmdStatusBar},
    {64145, "Main Toolbox", 10035},
    {64146, "View Toolbox", 10050},
    {64147, "Snap Toolbox", 10165},
    {64148, "Material Toolbox", kCmdMaterialTool},
    {64149, "Color Toolbox", 10091},
    {64249, "Line Style Toolbox", kCmdLineStyleBox},
}};

// The sizes are compared first, so std::equal cannot run past the end of b. The casts matter
// because tolower is undefined for negative char values, which bytes above 127 become where char
// is signed.
bool SameNameIgnoringCase(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

}  // namespace

// One string shared by the whole program, made on the first call. Callers get a reference and
// write through it, and the value stays until the next write.
std::string& ToolboxToEdit() {
  static std::string name;
  return name;
}

CViewPage::CViewPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageView) {
  m_zoom = {kZoom, kSmallestZoom, kLargestZoom, kEntryCoordPrecision, kPagePlainNumber, kDefaultZoom};
  SetNumbers({&m_zoom});
}

// Rebuilds rows_ from the frame, the application and the active view. The fixed rows come first,
// then ruler and scroll bar where they apply, then the custom toolboxes in slot order. The first
// custom toolbox is therefore at index 9 when embedding, 10 with the scroll bar row alone and 11
// with the ruler row too.
void CViewPage::FillRows() {
  rows_.clear();
  const CHALVApp* app = HalvApp();
  const CHALVDoc* doc = Document();
  for (const FixedRow& fixed : kFixedRowTable) {
    ListRow row;
    row.command = fixed.command;
    row.text = fixed.text ? PageString(fixed.text, fixed.fallback) : std::string(fixed.fallback);
    // The material toolbox is judged by its pointer and its own flag. OnOK repeats this same test;
    // if the two differed, an untouched row would look changed and toggle the bar.
    if (fixed.command == kCmdMaterialTool) row.checked = frame_.m_pMaterialToolbox && frame_.m_barShown.materialTool;
    else if (fixed.command == kCmdLineStyleBox) row.checked = false;  // this program has no line-style box
    else row.checked = frame_.IsBarShown(fixed.command).value_or(false);
    rows_.push_back(row);
  }
  if (doc && doc->m_n2DDrawing != 0 && !frame_.m_bEmbedding) {
    ListRow row;
    row.kind = Row::kRuler;
    row.command = kCmdRuler;
    row.text = PageString(64370, "Ruler");
    row.checked = app && app->m_nRulerShow != 0;
    rows_.push_back(row);
  }
  if (!frame_.m_bEmbedding) {
    ListRow row;
    row.kind = Row::kScrollBar;
    row.command = kCmdScrollBars;
    row.text = PageString(64150, "Scroll Bar");
    const CHALVView* view = frame_.GetActiveChildView();
    row.checked = view && view->scrollBarsShown != 0;
    rows_.push_back(row);
  }
  // Empty slots get no row, so a row's position says nothing about its slot. The slot is stored in
  // the row, and the command is derived from it: slot 3 gives kCmdShowHotToolboxFirst + 3.
  for (int slot = 0; slot < kHotSlots; ++slot) {
    const CHVHotToolBar* bar = frame_.HotToolbox(slot);
    if (!bar) continue;
    ListRow row;
    row.kind = Row::kHotToolbox;
    row.command = static_cast<std::uint16_t>(kCmdShowHotToolboxFirst + slot);
    row.text = bar->m_strName;
    row.slot = slot;
    row.checked = frame_.IsBarShown(row.command).value_or(false);
    rows_.push_back(row);
  }
}

void CViewPage::OnInitDialog() {
  SetControlNotifications(true);
  SetListItemHeight(kList, kItemHeight);
  // WindowProc toggles a row on the list's selection notification, so the check boxes depend on
  // this setting.
  SetListClickNotifies(kList, true);
  Refill();
}

// Reloads everything from the live state, so check marks, zoom, division and button choices not
// yet applied are replaced. The members are loaded before UpdateData(false), which copies them
// into the controls.
void CViewPage::Refill() {
  FillRows();
  const CHALVApp* app = HalvApp();
  if (app) m_nDivision = app->m_nRulerDivision;
  DeleteAllListViewItems(kList);
  if (platform::ListBoxSink* list = ListBox(kList))
    for (const ListRow& row : rows_) list->AddString(row.text);
  m_zoom.Load(app ? app->m_dZoomInOut : kDefaultZoom);
  SetFocusToDlgItem(kList);
  SetCurSel(kList, 0);
  singleRow_ = -1;
  if (COptionsSheet* sheet = OptionsSheet()) sheet->m_bViewPageReady = true;
  m_bLargeIcons = frame_.m_nToolbarButtonSize != 0;
  m_bColorIcons = frame_.m_nToolbarButtonColor != 0;
  UpdateData(false);
}

void CViewPage::DoDataExchange(bool save) {
  ExchangeNumber(save, m_zoom);
  if (save) {
    m_bLargeIcons = IsDlgButtonChecked(kLargeIcons);
    m_bColorIcons = IsDlgButtonChecked(kColorIcons);
  } else {
    CheckDlgButton(kLargeIcons, m_bLargeIcons);
    CheckDlgButton(kColorIcons, m_bColorIcons);
  }
}

// Looks the toolbox up by exact name in the frame as it is now, not by the row's stored slot, so a
// row whose toolbox has gone gives -1. It does not check the row's kind: a fixed row with the same
// text as a custom toolbox would find that toolbox's slot.
int CViewPage::FindHotToolbox(int row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return -1;
  for (int slot = 0; slot < kHotSlots; ++slot)
    if (const CHVHotToolBar* bar = frame_.HotToolbox(slot); bar && bar->m_strName == rows_[static_cast<std::size_t>(row)].text)
      return slot;
  return -1;
}

// A row of -1, meaning no selection, returns before the page is marked as modified. A custom
// toolbox that the frame no longer has keeps its check mark. Only the flag changes here; the bar
// itself waits for OnOK.
void CViewPage::Toggle(int row) {
  if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
  SetModified();
  ListRow& r = rows_[static_cast<std::size_t>(row)];
  if (r.kind == Row::kHotToolbox && FindHotToolbox(row) < 0) return;
  r.checked = !r.checked;
  singleRow_ = row;
  RedrawListItem(kList, row);
  singleRow_ = -1;
}

bool CViewPage::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kList || !item.dc) return false;
  // Returning true without drawing still claims the item, so no other drawing is asked for when
  // there is no document or the index is stale.
  if (!frame_.GetActiveChildDocument() || item.item < 0 || static_cast<std::size_t>(item.item) >= rows_.size())
    return true;
  const ListRow& row = rows_[static_cast<std::size_t>(item.item)];
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  const bool focused = FocusedDlgItem() == kList;
  // A pressed row is white on dark blue while the list has the focus and black on grey while it
  // does not, so the selection stays visible when the focus moves to another control.
  const platform::ColorRef back = item.pressed ? (focused ? kHighlight : kInactiveCaption) : kSysWindow;
  const platform::ColorRef text = item.pressed ? (focused ? kHighlightText : kInactiveCaptionText) : kSysWindowText;
  dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, back});
  // The check box, and an X in it when the row is checked.
  const int left = r.left + 2, right = r.left + kBoxWidth - 2, top = r.top + 3, bottom = r.bottom - 3;
  // The box is white in every state, so its frame and X keep the window text colour.
  dc.SelectPen(platform::Pen{platform::kPenSolid, 1, kSysWindowText});
  dc.SelectBrush(platform::Brush{platform::kBrushSolid, kSysWindow});
  dc.Rectangle(left, top, right, bottom);
  if (row.checked) {
    // For an 18-pixel row at the origin the strokes run from (2,3) towards (13,15) and from (2,14)
    // towards (13,2). As in GDI, a line leaves out its end point, which is why the second one aims
    // one pixel above the top.
    dc.MoveTo(left, top);
    dc.LineTo(right, bottom);
    dc.MoveTo(left, bottom - 1);
    dc.LineTo(right, top - 1);
  }
  dc.SetBkMode(platform::kTransparent);
  dc.SetTextColor(text);
  std::string shown = row.text;
  // The drawn text is padded with blanks to 128 bytes, but the height is measured on the unpadded
  // text. In an 18-pixel row, text 13 pixels high starts (18 - 13) / 2 = 2 pixels down.
  if (shown.size() < kRowTextWidth) shown.resize(kRowTextWidth, ' ');
  const platform::IntPoint extent = dc.GetTextExtentUtf8(row.text);
  dc.TextOutUtf8(r.left + kTextLeft, r.top + (r.Height() - extent.y) / 2, shown);
  return true;
}

// Only the first %s is replaced, by plain text substitution, so a percent sign in a toolbox name
// is not read as a format. A text without %s is shown as it is and the argument is dropped.
void CViewPage::Message(unsigned id, const char* fallback, const std::string& argument) {
  std::string text = PageString(id, fallback);
  if (const auto at = text.find("%s"); at != std::string::npos) text.replace(at, 2, argument);
  ModalScope modal(&frame_);
  if (CHALVApp* app = HalvApp()) app->ShowMessageBox(text);
}

void CViewPage::RefillToolboxPage() {
  COptionsSheet* sheet = OptionsSheet();
  // The Toolbox page is left alone until it has reported itself ready; the cast also gives null
  // when the slot holds no such page.
  if (!sheet || !sheet->m_bToolboxPageReady) return;
  if (auto* toolbox = dynamic_cast<CToolboxPageWindow*>(sheet->SlotPage(kPageToolbox))) toolbox->Refill();
}

void CViewPage::OnNewToolbox() {
  int slot = -1;
  // Takes the lowest slot that is neither in use nor reserved. With 0 and 1 in use and 2 reserved
  // by a cancelled attempt, the result is 3.
  for (int s = 0; s < kHotSlots; ++s)
    if (!frame_.HotToolbox(s) && !reserved_[static_cast<std::size_t>(s)]) {
      slot = s;
      break;
    }
  if (slot < 0) return Message(kMsgNoSlot, "Cannot create anymore Custom Toolboxes!");
  // A slot tried once is not offered again while the sheet runs.
  reserved_[static_cast<std::size_t>(slot)] = true;
  std::optional<std::string> name;
  if (m_askToolboxName) {
    name = m_askToolboxName();
  } else {
    CNewToolboxDialog dialog(*Loop(), frame_.Window());
    ModalScope modal(&frame_);
    if (dialog.DoModal() == platform::kIdOkButton) name = dialog.m_strName;
  }
  // An empty optional means the dialog was cancelled, and then nothing is created. A name is cut
  // to 259 bytes before the duplicate test, so the test sees the name that would be stored.
  if (name) {
    *name = name->substr(0, kToolboxNameMax);
    bool exists = false;
    // Names have to differ because FindHotToolbox identifies a toolbox by its name and returns the
    // first match. "Tools" and "TOOLS" count as the same name here.
    for (int s = 0; s < kHotSlots; ++s)
      if (const CHVHotToolBar* bar = frame_.HotToolbox(s); bar && SameNameIgnoringCase(bar->m_strName, *name)) exists = true;
    if (exists) {
      Message(kMsgExists, "%s already exists!", *name);
    } else if (frame_.CreateHotToolbox(slot, *name)) {
      frame_.BuildHotToolbox(slot, frame_.m_barShown.toolTips);
      ListRow row;
      row.kind = Row::kHotToolbox;
      row.command = static_cast<std::uint16_t>(kCmdShowHotToolboxFirst + slot);
      row.text = *name;
      row.slot = slot;
      // The row starts checked, so OnOK will send the show command if the new toolbox is not
      // visible by then.
      row.checked = true;
      rows_.push_back(row);
      if (platform::ListBoxSink* list = ListBox(kList)) list->AddString(row.text);
      SetCurSel(kList, static_cast<int>(rows_.size()) - 1);
    }
  }
  RefillToolboxPage();
}

void CViewPage::OnDeleteToolbox() {
  const int row = GetCurSel(kList);
  if (row < 0) return Message(kMsgNoneSelected, "No custom toolbox been selected!");
  const int slot = FindHotToolbox(row);
  // Both tests are needed: the slot shows that the toolbox still exists, and the kind rejects a
  // fixed row that happens to share its name.
  if (slot < 0 || rows_[static_cast<std::size_t>(row)].kind != Row::kHotToolbox)
    return Message(kMsgOnlyCustom, "You can only delete custom toolboxes!");
  std::string question = PageString(kMsgDeleteQuestion, "Are you sure you want to delete toolbar %s?");
  if (const auto at = question.find("%s"); at != std::string::npos) question.replace(at, 2, rows_[static_cast<std::size_t>(row)].text);
  // No is the starting answer, so nothing is deleted when there is no application to ask the
  // question.
  int answer = platform::kIdNo;
  {
    ModalScope modal(&frame_);
    if (CHALVApp* app = HalvApp()) answer = app->ShowMessageBox(question, platform::kMbYesNo | platform::kMbIconQuestion);
  }
  if (answer == platform::kIdYes) {
    // The slot and the question text were taken from the row before this erase; afterwards the
    // same index means the next row. The list box is refilled from rows_ to keep the indices
    // equal.
    rows_.erase(rows_.begin() + row);
    DeleteAllListViewItems(kList);
    if (platform::ListBoxSink* list = ListBox(kList))
      for (const ListRow& r : rows_) list->AddString(r.text);
    singleRow_ = -1;
    // The bar is hidden while it still exists; the pointer is not used after DeleteHotToolbox.
    if (CHVHotToolBar* bar = frame_.HotToolbox(slot)) bar->Show(false);
    frame_.DeleteHotToolbox(slot);
  }
  RefillToolboxPage();
}

void CViewPage::OnEditToolbox() {
  const int row = GetCurSel(kList);
  // The name is stored before the Toolbox page is refilled and activated, so it is in place for
  // both. A fixed row or no selection clears it.
  ToolboxToEdit() = row >= kFixedRows && static_cast<std::size_t>(row) < rows_.size()
                        ? rows_[static_cast<std::size_t>(row)].text
                        : std::string();
  COptionsSheet* sheet = OptionsSheet();
  if (!sheet) return;
  const int toolbox = GetOptionsPageIndex(*sheet, kPageToolbox);
  if (toolbox < 0) return;
  RefillToolboxPage();
  sheet->SetActivePage(toolbox);
}

void CViewPage::OnRulerSettings() {
  std::optional<int> division;
  if (m_askDivision) {
    division = m_askDivision(m_nDivision);
  } else {
    CRulerSettingsDialog dialog(*Loop(), m_nDivision, frame_.Window());
    ModalScope modal(&frame_);
    if (dialog.DoModal() == platform::kIdOkButton) division = dialog.m_nDivision;
  }
  // The new division waits for the page's OK.
  if (division) {
    m_nDivision = *division;
    SetModified();
  }
}

void CViewPage::OnOK() {
  // When the controls cannot be read, the function stops before any change, so a rejected zoom
  // value leaves the bars as they were too.
  if (!UpdateData(true)) return;
  CHALVApp* app = HalvApp();
  // Each change acts before the sheet closes: the bars themselves, the
  // others through their commands.
  const auto post = [this](std::uint16_t command) {
    // These commands toggle rather than set, so one sent to a bar already in the wanted state
    // would reverse it. That is why the callers compare first. What ToggleBar does not handle goes
    // through the frame's normal command path.
    if (!frame_.ToggleBar(command)) frame_.OnCommand(platform::MakeCommandWParam(command, 0), 0);
  };
  for (const ListRow& row : rows_) {
    switch (row.kind) {
      case Row::kBar:
        if (row.command == kCmdLineStyleBox) {
          if (row.checked) post(row.command);
        } else if (row.command == kCmdMaterialTool) {
          const bool shown = frame_.m_pMaterialToolbox && frame_.m_barShown.materialTool;
          if (shown != row.checked) post(row.command);
        } else if (frame_.IsBarShown(row.command).value_or(false) != row.checked) {
          post(row.command);
        }
        break;
      case Row::kRuler:
        if (!app) break;
        // The division is stored before the toggle so that a ruler being shown already finds the
        // new value. If the ruler stays visible and only the division changes, say from 4 to 8, a
        // repaint is enough; otherwise the value is just stored.
        if ((app->m_nRulerShow != 0) != row.checked) {
          app->m_nRulerDivision = m_nDivision;
          post(kCmdRuler);
        } else if (app->m_nRulerShow != 0 && app->m_nRulerDivision != m_nDivision) {
          app->m_nRulerDivision = m_nDivision;
          if (CHALVView* view = frame_.GetActiveChildView()) view->RepaintRulers();
        } else {
          app->m_nRulerDivision = m_nDivision;
        }
        break;
      case Row::kScrollBar:
        // Without an active view there is no state to compare with, so the row is ignored.
        if (const CHALVView* view = frame_.GetActiveChildView(); view && (view->scrollBarsShown != 0) != row.checked)
          frame_.OnCommand(platform::MakeCommandWParam(kCmdScrollBars, 0), 0);
        break;
      case Row::kHotToolbox:
        // A toolbox whose slot has emptied since the rows were built is skipped.
        if (frame_.HotToolbox(row.slot) && frame_.IsBarShown(row.command).value_or(false) != row.checked)
          post(row.command);
        break;
    }
  }
  // Outside a flat drawing the ruler's division is kept as chosen.
  if (app && (!Document() || Document()->m_n2DDrawing == 0)) app->m_nRulerDivision = m_nDivision;
  if (app && !m_zoom.keepStored) app->m_dZoomInOut = m_zoom.value;
  // Both settings must be stored before RefreshBars, which is what makes the bars take them up.
  frame_.m_nToolbarButtonColor = m_bColorIcons ? 1 : 0;
  frame_.m_nToolbarButtonSize = m_bLargeIcons ? 1 : 0;
  // The bars take the new look now, not at the next start.
  CHALVCmdExec(nullptr).RefreshBars();
  RecordLastPage();
}

platform::LResult CViewPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kList && code == platform::kLbnSelChange) return Toggle(GetCurSel(kList)), 0;
    // Code 0 is a plain button click. The two icon boxes only mark the page as modified here;
    // their state is read when UpdateData(true) runs.
    if (code == 0) {
      switch (id) {
        case kColorIcons:
        case kLargeIcons: SetModified(); return 0;
        case kNewToolbox: OnNewToolbox(); return 0;
        case kDeleteToolbox: OnDeleteToolbox(); return 0;
        case kEditToolbox: OnEditToolbox(); return 0;
        case kRulerSettings: OnRulerSettings(); return 0;
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
