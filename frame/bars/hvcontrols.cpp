// The edit fields and lists of the bars.

#include "frame/bars/hvcontrols.h"

#include <cstdio>

#include "app/halvapp.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"

// ---- Accelerators while a bar control has the focus ---------------------------------

AcceleratorTableSwap::AcceleratorTableSwap(platform::FrameWindow& frame, const char* tableName)
    : frame_(frame), saved_(frame.AcceleratorTables()) {
  // saved_ already holds a copy of the frame's own tables, so they can be replaced here. A name
  // that finds no table leaves the list empty, and the frame then has no accelerators until the
  // scope ends.
  std::vector<platform::AcceleratorTable> only;
  if (const platform::AcceleratorTable* table = platform::FindAcceleratorTable(tableName)) only.push_back(*table);
  frame_.SetAcceleratorTables(std::move(only));
}

AcceleratorTableSwap::~AcceleratorTableSwap() { frame_.SetAcceleratorTables(std::move(saved_)); }

bool TranslateBarControlKey(platform::FrameWindow* frame, const char* tableName, std::uint16_t key,
                            std::uint8_t modifiers) {
  if (frame == nullptr || key == 0) return false;
  // The swap needs a name: an unnamed temporary would end with its own statement, before the key
  // is translated. As a local it lasts until the answer is worked out.
  const AcceleratorTableSwap swap(*frame, tableName);
  return frame->TranslateAccelerator(key, modifiers);
}

// ---- CHVEdit ----------------------------------------------------------------------

CHVEdit::CHVEdit(platform::ControlBarWindow& bar, int id, const platform::Rect& rect, EditDoneSink parent,
                 platform::FrameWindow* frame)
    : platform::BarEditControl(bar, id, rect, true), parent_(std::move(parent)), frame_(frame) {
  SetKeyRouter([this](std::uint16_t key, std::uint8_t modifiers) { return PreTranslateMessage(key, modifiers); });
  SetKeyDownHandler([this] { OnKeyDown(); });
  SetFocusOutHandler([this] { OnKillFocus(); });
}

bool CHVEdit::PreTranslateMessage(std::uint16_t key, std::uint8_t modifiers) {
  return TranslateBarControlKey(frame_, kFieldAcceleratorTable, key, modifiers);
}

// Any key reported here marks the field, even one that leaves its text unchanged, since the text
// itself is not compared.
void CHVEdit::OnKeyDown() { typed_ = 1; }

void CHVEdit::OnKillFocus() {
  if (typed_ == 0) return;
  // Cleared first: the bar's handler may move the focus again.
  typed_ = 0;
  // The sink may be empty, and calling an empty std::function would throw.
  if (parent_) parent_(Id());
}

// ---- CHVComboBox ------------------------------------------------------------------

CHVComboBox::CHVComboBox(platform::ControlBarWindow& bar, int id, const platform::Rect& rect,
                         platform::FrameWindow* frame)
    : platform::BarComboControl(bar, id, rect), frame_(frame) {
  SetKeyRouter([this](std::uint16_t key, std::uint8_t modifiers) { return PreTranslateMessage(key, modifiers); });
}

bool CHVComboBox::PreTranslateMessage(std::uint16_t key, std::uint8_t modifiers) {
  return TranslateBarControlKey(frame_, kListAcceleratorTable, key, modifiers);
}

// ---- Layer entries ----------------------------------------------------------------

namespace {
constexpr std::uint32_t kWindowColor = 0xFFFFFF;
constexpr std::uint32_t kWindowTextColor = 0x000000;
constexpr std::uint32_t kHighlightColor = 0x800000;  // 0x00bbggrr: navy
constexpr std::uint32_t kHighlightTextColor = 0xFFFFFF;
constexpr std::uint32_t kHiddenLayerColor = 0x02C0C0C0;  // palette-relative light grey
// 256 << 16, the first value past the last layer: layer 255 is stored as 0xFF0000.
constexpr std::uintptr_t kFirstNonLayerData = 0x1000000;
constexpr std::size_t kLayerEntryWidth = 60;
}  // namespace

std::optional<platform::ListItemFace> DrawLayerComboItem(const LayerComboItem& item, const CHALVDoc* document) {
  if (document == nullptr || item.data >= kFirstNonLayerData || item.disabled) return std::nullopt;
  // The layer sits above the low 16 bits, so 0x50000 is layer 5. The check above keeps the result
  // within 0 to 255.
  const int layer = static_cast<int>(item.data >> 16);
  const int status = document->GetLayerStatus(layer);
  platform::ListItemFace face;
  const bool visible = (status & kLayerVisible) != 0;
  const bool editable = (status & kLayerEditable) != 0;
  face.backColor = item.selected ? kHighlightColor : kWindowColor;
  // Hidden is tested before selected, so a hidden layer keeps its grey text on the highlight too.
  face.textColor = !visible ? kHiddenLayerColor : item.selected ? kHighlightTextColor : kWindowTextColor;
  // A visible layer that cannot be edited keeps the normal text colours and is told apart by this
  // line alone.
  face.strikeOut = !visible || !editable;
  char number[16];
  // Layer 7 with entities gives an asterisk, two blanks, the 7 and two blanks. Either form is six
  // characters for layers up to 255.
  std::snprintf(number, sizeof number, (status & kLayerHasEntities) ? "*%3d  " : " %3d  ", layer);
  face.text = number + document->GetLayerName(layer);
  // Pads names shorter than 54 characters; a longer one is kept whole.
  if (face.text.size() < kLayerEntryWidth) face.text.resize(kLayerEntryWidth, ' ');
  return face;
}

CLayerComboBox::CLayerComboBox(platform::ControlBarWindow& bar, int id, const platform::Rect& rect,
                               CMainFrame& mainFrame)
    : CHVComboBox(bar, id, rect, mainFrame.Window()), mainFrame_(mainFrame) {
  SetItemHeight(kItemHeight);
  // The document is asked for at each paint, so the entries follow the active drawing. An entry
  // that draws nothing gets a default face.
  SetItemPainter([this](int, std::uintptr_t data, bool selected) {
    LayerComboItem item;
    item.data = data;
    item.selected = selected;
    return DrawLayerComboItem(item, mainFrame_.GetActiveChildDocument()).value_or(platform::ListItemFace{});
  });
  SetRightClickHandler([this] { OnRButtonDown(); });
}

void CLayerComboBox::OnRButtonDown() {
  if (mainFrame_.m_nModal != 0) {
    platform::MessageBeep();
    return;
  }
  const CHALVApp* app = HalvApp();
  if (!app) return;
  const std::int32_t page = app->m_nPagePos[static_cast<std::size_t>(kPageLayer)];
  if (page > 0) {
    // Stored first, because the command opens the sheet, which is to come up at this page.
    mainFrame_.m_nLastOptionsPage = page;
    mainFrame_.OnCommand(platform::MakeCommandWParam(kOptionsCommand, 0), 0);
  }
}
