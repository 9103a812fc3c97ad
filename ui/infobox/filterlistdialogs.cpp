/*
 * Runs the dialogs that edit a drawing's selection filter lists of colours, layers and line types.
 * The shared base class fills the list, handles Add, Delete and Cancel, and routes owner drawing,
 * while each derived dialog supplies the values on offer and how an entry looks. Edits go straight
 * into the document, and the displayed copy is read back after each one. Cancel therefore has to
 * write back the values saved when the dialog opened, whereas OK has nothing left to store.
 */
#include "ui/infobox/filterlistdialogs.h"

#include <algorithm>
#include <cstdio>
#include <unordered_set>

#include "document/halvdoc.h"
#include "document/selectionfilter.h"
#include "frame/bars/hvcontrols.h"
#include "platform/draw/dc.h"
#include "ui/dialogs/command/entityselectiondialog.h"
#include "ui/dialogs/command/linestylebox.h"

namespace {

constexpr int kSwatchPixels = 12;
constexpr int kLayerItemPixels = 16;
constexpr int kLineTypeItemPixels = 16;
// COLOR_BTNTEXT and COLOR_BTNHIGHLIGHT of the swatch frames.
constexpr platform::ColorRef kButtonTextColor = 0x000000;
constexpr platform::ColorRef kButtonHighlightColor = 0xFFFFFF;
// Keeps the low 24 bits of a stored colour, so that its top byte reaches neither the brush nor the
// six-digit text.
constexpr platform::ColorRef kRgbBits = 0x00FFFFFF;

// The Color Filter's window and its controls in client pixels.
constexpr int kColorWindowWidth = 327;
constexpr int kColorWindowHeight = 292;
struct PixelPlace {
  int id;
  platform::Rect rect;
};
// The four buttons are 72 by 24 pixels and follow each other at a pitch of 36, from 46 down to
// 154. Controls 4335 and 4336 each end where a list begins, at 25 and 156, so moving a list means
// moving its neighbour too.
constexpr PixelPlace kColorPlaces[] = {
    {4335, {20, 5, 212, 25}},    {CColorFilterDialog::kFilterList, {20, 25, 217, 126}},
    {4336, {20, 136, 212, 156}}, {CColorFilterDialog::kDrawingList, {20, 156, 217, 257}},
    {CColorFilterDialog::kAddButton, {230, 46, 302, 70}},  {CColorFilterDialog::kDeleteButton, {230, 82, 302, 106}},
    {platform::kIdOkButton, {230, 118, 302, 142}},          {platform::kIdCancelButton, {230, 154, 302, 178}},
};

// Falls back to a static empty template, so the returned reference stays valid for the base
// constructor even when the id is not found.
const platform::DialogTemplate& TemplateOf(int id) {
  static const platform::DialogTemplate kEmpty{};
  const platform::DialogTemplate* t = platform::FindDialogTemplate(id);
  return t ? *t : kEmpty;
}

// Right and bottom lie one past the frame, hence the -1: a rectangle from 0 to 12 gets its lines
// at 0 and 11. The path returns to its start to close the frame.
void FrameRectangle(platform::DeviceContext& dc, const platform::Rect& r, platform::ColorRef color) {
  dc.SelectPen(platform::Pen{platform::kPenSolid, 1, color});
  dc.MoveTo(r.left, r.top);
  dc.LineTo(r.right - 1, r.top);
  dc.LineTo(r.right - 1, r.bottom - 1);
  dc.LineTo(r.left, r.bottom - 1);
  dc.LineTo(r.left, r.top);
}

}  // namespace

// Lists each colour once, in the order the entities first use it. The callback returns false as
// soon as the limit is reached, so a large drawing need not be walked to its end.
std::vector<std::int32_t> CollectDrawingColors(const CHALVDoc& doc, std::size_t limit) {
  std::vector<std::int32_t> colors;
  std::unordered_set<std::int32_t> seen;
  doc.Entities().ForEach(0, doc.GetEntityCount(), [&](const EntityRecord& r, std::int32_t) {
    if (seen.insert(r.color).second) colors.push_back(r.color);
    return colors.size() < limit;
  });
  return colors;
}

// ---- The shared list ------------------------------------------------------------------

CFilterListDialog::CFilterListDialog(platform::MessageLoop& loop, int templateId, CHALVDoc* doc, int list,
                                     Controls controls, std::optional<platform::Rect> opener,
                                     const platform::FrameWindow* owner)
    : platform::Dialog(loop, TemplateOf(templateId), owner),
      doc_(doc),
      list_(list),
      controls_(controls),
      opener_(opener) {}

// The order matters. The saved values must be read before an edit can happen, RefillList sets the
// shown values that decide about Delete and the first selection, and LayOut may resize the window,
// so Place has to measure it afterwards.
void CFilterListDialog::OnInitDialog() {
  // Without a drawing there is no list to edit.
  if (!doc_) return;
  SetControlNotifications(true);
  saved_ = SelectionFilterValues(*doc_, list_);
  FillChoices();
  RefillList();
  EnableDlgItem(controls_.remove, !shown_.empty());
  if (!shown_.empty()) SetCurSel(controls_.list, 0);
  LayOut();
  Place();
}

// Without an opener rectangle the window stays where it is. Otherwise its current outer size and
// the screen rectangle go into the choice of position.
void CFilterListDialog::Place() {
  if (!opener_) return;
  const platform::Rect outer = WindowRect();
  const platform::ScreenPoint at = EntitySelectionPlace(*opener_, outer.Width(), outer.Height(), platform::ScreenRect());
  MoveWindow(at.x, at.y);
}

std::string CFilterListDialog::EntryText(std::int32_t value) const { return std::to_string(value); }

// Rows of the list box and indexes into the shown values must stay the same, because drawing looks
// values up by row and Delete passes the row to the document. Both are therefore rebuilt together
// from the document.
void CFilterListDialog::RefillList() {
  shown_ = doc_ ? SelectionFilterValues(*doc_, list_) : std::vector<std::int32_t>{};
  if (platform::ListBoxSink* box = ListBox(controls_.list)) {
    box->ResetContent();
    for (const std::int32_t value : shown_) box->AddString(EntryText(value));
  }
  RedrawDlgItem(controls_.list);
}

void CFilterListDialog::OnAdd() {
  if (!doc_) return;
  const std::optional<std::int32_t> value = ChosenValue();
  // No valid choice means no change, and the list is not rebuilt.
  if (!value) return;
  AddSelectionFilterValue(*doc_, list_, *value);
  RefillList();
  AfterAdd();
}

void CFilterListDialog::AfterAdd() {
  // Moves the selection to the last row, so Delete has a target right after an Add.
  if (!shown_.empty()) SetCurSel(controls_.list, static_cast<int>(shown_.size()) - 1);
  EnableDlgItem(controls_.remove, !shown_.empty());
}

void CFilterListDialog::OnDelete() {
  if (!doc_) return;
  const int chosen = GetCurSel(controls_.list);
  // The chosen row serves directly as the index in the document's list. With nothing selected, or
  // when the removal is refused, list and selection stay as they are.
  if (chosen < 0 || !RemoveSelectionFilterValue(*doc_, list_, chosen)) return;
  RefillList();
  AfterDelete();
}

void CFilterListDialog::AfterDelete() {
  // Rebuilding the box dropped its rows, so a selection is set anew: after deleting from three
  // entries, row 1 is chosen. Repeated Delete then empties the list from its end, and the button
  // goes grey with the last entry.
  if (!shown_.empty()) SetCurSel(controls_.list, static_cast<int>(shown_.size()) - 1);
  EnableDlgItem(controls_.remove, !shown_.empty());
}

// Puts the whole saved list back at once, which undoes additions and deletions alike, however many
// there were.
void CFilterListDialog::OnCancel() {
  if (doc_) SetSelectionFilterList(*doc_, list_, saved_);
  EndDialog(platform::kIdCancelButton);
}

platform::LResult CFilterListDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                platform::LParam lParam) {
  // Owner drawing: the row is turned into a value, from the filter list by its shown copy and from
  // other controls by the derived class. A negative row or one without a value returns 0 and draws
  // nothing; 1 reports the item as drawn.
  if (message == platform::kWmDrawItem) {
    auto* item = reinterpret_cast<platform::DrawItem*>(lParam);
    if (!item || item->item < 0) return 0;
    std::optional<std::int32_t> value;
    if (item->controlId == controls_.list) {
      if (static_cast<std::size_t>(item->item) < shown_.size()) value = shown_[static_cast<std::size_t>(item->item)];
    } else {
      value = ChoiceValueAt(item->controlId, item->item);
    }
    if (!value) return 0;
    DrawEntry(*item, *value);
    return 1;
  }
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    // Code 0 is a button click. Other notifications from the same controls fall through to the
    // base dialog.
    if (code == 0 && id == controls_.add) {
      OnAdd();
      return 0;
    }
    if (code == 0 && id == controls_.remove) {
      OnDelete();
      return 0;
    }
    if (code == 0 && id == platform::kIdCancelButton) {
      OnCancel();
      return 0;
    }
  }
  return platform::Dialog::WindowProc(message, wParam, lParam);
}

// ---- Color Filter ---------------------------------------------------------------------

CColorFilterDialog::CColorFilterDialog(platform::MessageLoop& loop, CHALVDoc* doc,
                                       std::optional<platform::Rect> opener, const platform::FrameWindow* owner)
    : CFilterListDialog(loop, kTemplate, doc, kFilterListColours, {kFilterList, kAddButton, kDeleteButton}, opener,
                        owner) {}

void CColorFilterDialog::FillChoices() {
  for (const int id : {kFilterList, kDrawingList}) {
    // Height and column width are equal, so each cell is a 12 pixel square.
    SetListItemHeight(id, kSwatchPixels);
    SetListColumnWidth(id, kSwatchPixels);
  }
  // Dereferences the document unchecked, relying on OnInitDialog having returned early when there
  // is none.
  drawingColors_ = CollectDrawingColors(*doc_, kMaxDrawingColors);
  if (platform::ListBoxSink* box = ListBox(kDrawingList)) {
    box->ResetContent();
    for (const std::int32_t color : drawingColors_) box->AddString(EntryText(color));
  }
  // No drawing colour is chosen yet, so Add waits for a selection in that list.
  EnableDlgItem(kAddButton, false);
}

void CColorFilterDialog::LayOut() {
  const platform::Rect outer = WindowRect();
  // Only the size changes here; the position is kept for Place to settle afterwards.
  MoveWindow(outer.left, outer.top, kColorWindowWidth, kColorWindowHeight);
  for (const PixelPlace& p : kColorPlaces) MoveDlgItem(p.id, p.rect);
}

// The mask limits the text to six hex digits, which fits the buffer: 255 becomes "0000FF" and -1
// becomes "FFFFFF".
std::string CColorFilterDialog::EntryText(std::int32_t value) const {
  char text[16];
  std::snprintf(text, sizeof text, "%06X", static_cast<unsigned>(value) & kRgbBits);
  return text;
}

std::optional<std::int32_t> CColorFilterDialog::ChosenValue() const {
  const int chosen = GetCurSel(kDrawingList);
  return ChoiceValueAt(kDrawingList, chosen);
}

// Serves both Add and the drawing of rows. The range check also covers a list without a selection,
// whose negative position yields no value.
std::optional<std::int32_t> CColorFilterDialog::ChoiceValueAt(int controlId, int position) const {
  if (controlId != kDrawingList || position < 0 || static_cast<std::size_t>(position) >= drawingColors_.size())
    return std::nullopt;
  return drawingColors_[static_cast<std::size_t>(position)];
}

void CColorFilterDialog::AfterAdd() {
  // The new colour is not chosen: Delete waits for a choice in the list.
}

void CColorFilterDialog::DrawEntry(const platform::DrawItem& item, std::int32_t value) {
  if (!item.dc) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  // The fill is inset by one pixel to leave room for the frame: a 12 pixel cell gets a 10 pixel
  // swatch. The frame is black while the item is pressed and white otherwise.
  dc.FillRect({r.left + 1, r.top + 1, r.right - 1, r.bottom - 1},
              platform::SolidBrush(static_cast<platform::ColorRef>(value) & kRgbBits));
  FrameRectangle(dc, r, item.pressed ? kButtonTextColor : kButtonHighlightColor);
}

// Takes selection changes before the base class sees them and keeps Add and Delete from being
// enabled together. Everything else, clicks on the two buttons included, goes on to the base
// class.
platform::LResult CColorFilterDialog::WindowProc(platform::MsgId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
  if (message == platform::kWmCommand && platform::CommandOriginOf(wParam) == platform::kLbnSelChange) {
    // A choice in one list is the other's end: Add takes a drawing colour,
    // Delete a filter colour.
    const int id = platform::CommandIdOf(wParam);
    if (id == kFilterList) {
      EnableDlgItem(kDeleteButton, !Shown().empty());
      EnableDlgItem(kAddButton, false);
      return 0;
    }
    if (id == kDrawingList) {
      EnableDlgItem(kAddButton, !drawingColors_.empty());
      EnableDlgItem(kDeleteButton, false);
      return 0;
    }
  }
  return CFilterListDialog::WindowProc(message, wParam, lParam);
}

// ---- Layer Filter ---------------------------------------------------------------------

CLayerFilterDialog::CLayerFilterDialog(platform::MessageLoop& loop, CHALVDoc* doc,
                                       std::optional<platform::Rect> opener, const platform::FrameWindow* owner)
    : CFilterListDialog(loop, kTemplate, doc, kFilterListLayers, {kFilterList, kAddButton, kDeleteButton}, opener,
                        owner) {}

void CLayerFilterDialog::FillChoices() {
  SetListItemHeight(kFilterList, kLayerItemPixels);
  SetListItemHeight(kLayerChoice, kLayerItemPixels);
  if (platform::ListBoxSink* box = ListBox(kLayerChoice)) {
    box->ResetContent();
    // Rows are added in layer order from 0, which is what lets ChoiceValueAt return the row itself
    // as the layer number.
    for (int layer = 0; layer < kLayers; ++layer) box->AddString(EntryText(layer));
  }
  // Starts on layer 0, so Add has a value from the outset and needs no enabling as in the colour
  // dialog.
  SetCurSel(kLayerChoice, 0);
}

std::optional<std::int32_t> CLayerFilterDialog::ChosenValue() const {
  return ChoiceValueAt(kLayerChoice, GetCurSel(kLayerChoice));
}

std::optional<std::int32_t> CLayerFilterDialog::ChoiceValueAt(int controlId, int position) const {
  if (controlId != kLayerChoice || position < 0 || position >= kLayers) return std::nullopt;
  return position;
}

void CLayerFilterDialog::DrawEntry(const platform::DrawItem& item, std::int32_t value) {
  if (!item.dc) return;
  // The layer's number, marked when it has entities, as the bars show it.
  LayerComboItem layer;
  // The item data carries the layer number above its low 16 bits, so layer 3 is passed as 0x30000.
  layer.data = static_cast<std::uintptr_t>(value) << 16;
  layer.selected = item.pressed;
  layer.disabled = item.disabled;
  const std::optional<platform::ListItemFace> face = DrawLayerComboItem(layer, doc_);
  // Without a face the row is left unpainted, though the window procedure still reports it as
  // drawn.
  if (!face) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::SolidBrush(face->backColor & kRgbBits));
  // The background is already filled, so the text is drawn transparently over it.
  dc.SetBkMode(platform::kTransparent);
  dc.SetTextColor(face->textColor & kRgbBits);
  dc.TextOut(r.left + 2, r.top + 1, face->text);
}

// ---- Line Type Filter -----------------------------------------------------------------

CLineTypeFilterDialog::CLineTypeFilterDialog(platform::MessageLoop& loop, CHALVDoc* doc,
                                             std::optional<platform::Rect> opener,
                                             const platform::FrameWindow* owner)
    : CFilterListDialog(loop, kTemplate, doc, kFilterListLineTypes, {kFilterList, kAddButton, kDeleteButton}, opener,
                        owner) {}

void CLineTypeFilterDialog::FillChoices() {
  SetListItemHeight(kFilterList, kLineTypeItemPixels);
  SetListItemHeight(kLineTypeChoice, kLineTypeItemPixels);
  if (platform::ListBoxSink* box = ListBox(kLineTypeChoice)) {
    box->ResetContent();
    // As with layers, the row number is the line type, so the rows must be added from 0 without
    // gaps.
    for (int type = 0; type < kLineTypes; ++type) box->AddString(EntryText(type));
  }
  SetCurSel(kLineTypeChoice, 0);
}

std::optional<std::int32_t> CLineTypeFilterDialog::ChosenValue() const {
  return ChoiceValueAt(kLineTypeChoice, GetCurSel(kLineTypeChoice));
}

// Refuses positions outside 0 to kLineTypes - 1, which covers a missing selection, and answers
// only for the choice control; rows of the filter list are resolved by the base class.
std::optional<std::int32_t> CLineTypeFilterDialog::ChoiceValueAt(int controlId, int position) const {
  if (controlId != kLineTypeChoice || position < 0 || position >= kLineTypes) return std::nullopt;
  return position;
}

// Filter list and choice control share this painter, so a line type looks the same in both.
void CLineTypeFilterDialog::DrawEntry(const platform::DrawItem& item, std::int32_t value) {
  DrawLineTypeSample(item, value);
}
