/*
 * Runs a toolbar made of a drop-down list of materials, a square sample picture and command
 * buttons, and holds the logic of a material pick list. The bar keeps no material of its own:
 * button presses and list choices are posted to the frame as commands, and PaintSample asks the
 * frame for the active document. CreateControls must run before there is a list; LayoutControls
 * then derives the rectangles of list and sample from the button size and columns_. The
 * CPickListDialog functions are static and work on what the caller passes in.
 */
#include "frame/bars/materialbar.h"

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/dialogservices.h"
#include "frame/mainframe.h"
#include "platform/dialogs/listbox.h"
#include "platform/system/stringtable.h"

namespace {

constexpr unsigned kPreviewExtensionString = 512;
constexpr unsigned kGeneralPreviewString = 64043;
constexpr platform::ColorRef kSampleWhite = 0xFFFFFF;
constexpr int kListFontHeight = -13;
constexpr int kListFontWeight = 400;

// The inset "in" moves the whole path inwards: for a rectangle 0, 0, 100, 100 and in = 1 it runs
// (1, 97), (1, 2), (98, 2), then in white (98, 97) and back to (1, 97).
void SampleFrameLine(platform::DeviceContext& dc, const platform::Rect& r, int in) {
  // Shadow up the left and across the top, white down the right and back.
  dc.SelectPen(platform::SolidPen(kSysButtonShadow));
  dc.MoveTo(r.left + in, r.bottom - 2 - in);
  dc.LineTo(r.left + in, r.top + 1 + in);
  dc.LineTo(r.right - 1 - in, r.top + 1 + in);
  // The white half has no MoveTo: it goes on from the top right corner where the shadow half
  // ended, so the order of these calls matters.
  dc.SelectPen(platform::SolidPen(kSampleWhite));
  dc.LineTo(r.right - 1 - in, r.bottom - 2 - in);
  dc.LineTo(r.left + in, r.bottom - 2 - in);
}

}  // namespace

CHVMtrlBar::CHVMtrlBar(CMainFrame& frame, int buttonWidth, int buttonHeight)
    : CHVToolBar(kBarId), frame_(frame), buttonWidth_(buttonWidth), buttonHeight_(buttonHeight) {
  SetButtons(kSlots, buttonWidth, buttonHeight);
  SetLeftButtonHandler([this](int x, int y) { return OnLButtonDown(x, y); });
  SetPaintHandler([this](platform::DeviceContext& dc, int, int) { PaintSample(dc); });
}

void CHVMtrlBar::PaintSample(platform::DeviceContext& dc) const {
  // The rectangle is empty until LayoutControls has run; a paint before that draws no sample.
  if (sampleRect_.Width() <= 0 || sampleRect_.Height() <= 0) return;
  const CHALVApp* app = HalvApp();
  DrawMaterialSample(dc, sampleRect_, frame_.GetActiveChildDocument(), app ? app->GetProgramFolder() : std::string());
}

void CHVMtrlBar::RepaintSample() { InvalidateRect(sampleRect_); }

CHVMtrlBar::~CHVMtrlBar() = default;

void CHVMtrlBar::CreateControls() {
  FontDescription description;
  if (const CHALVApp* app = HalvApp()) app->InitDefaultFont(description);
  // Only the face comes from the application's default font; height and weight are fixed for this
  // list.
  font_.face = description.faceName;
  font_.height = kListFontHeight;
  font_.weight = kListFontWeight;
  list_ = std::make_unique<CHVComboBox>(*this, kMaterialListId, platform::Rect{}, frame_.Window());
  list_->SetFont(font_);
  // The choice goes to the active drawing as the list's command.
  list_->SetSelEndOkHandler([this](int) { frame_.PostFrameCommand(kMaterialListId, 0); });
  LayoutControls();
}

void CHVMtrlBar::SetColumns(int columns) {
  // At least 1, because ItemRect and the row count below divide by it.
  columns_ = std::max(1, columns);
  // The buttons' faces lie in the same rows as the items.
  SetWrapColumns(columns_);
  // The division rounds up so that a part-filled last row gets its full height: 24 slots in 5
  // columns give 28 / 5 = 5 rows, in 7 columns 30 / 7 = 4 rows.
  SetClientSize(2 * kMarginLeftRight + columns_ * buttonWidth_,
                2 * kMarginTopBottom + (kButtonCount + columns_ - 1) / columns_ * buttonHeight_);
  Invalidate();
  if (platform::FrameWindow* window = frame_.Window()) window->RecalcLayout();
}

// Slots fill row by row from the top left: with 5 columns, slot 22 lies in column 2 of row 4, both
// counted from 0.
platform::Rect CHVMtrlBar::ItemRect(int index) const {
  const int left = kMarginLeftRight + index % columns_ * buttonWidth_;
  const int top = kMarginTopBottom + index / columns_ * buttonHeight_;
  return {left, top, left + buttonWidth_, top + buttonHeight_};
}

void CHVMtrlBar::LayoutControls() {
  const platform::Rect first = ItemRect(0);
  listRect_ = {first.left, first.top, first.left + buttonWidth_ * columns_, first.top + kListHeight};
  const platform::Rect second = ItemRect(columns_);
  sampleRect_ = {second.left, second.top, second.left + buttonWidth_ * columns_,
                 second.top + buttonHeight_ * columns_};
  if (list_) {
    // The rectangle holds the opened list; closed, the list is one button
    // high and leaves the sample below it in sight.
    list_->Move(listRect_);
    list_->SetSelectionHeight(buttonHeight_);
    list_->SetItemHeight(buttonHeight_);
  }
  RepaintSample();
}

bool CHVMtrlBar::OnLButtonDown(int x, int y) {
  for (int i = 0; i < kButtonCount; ++i) {
    // A slot of 0 has no command. It is passed over, so a press there posts nothing and ends in
    // false.
    if (kSlots[static_cast<std::size_t>(i)] == 0 || !ItemRect(i).Contains(x, y)) continue;
    frame_.PostFrameCommand(static_cast<std::uint16_t>(kSlots[static_cast<std::size_t>(i)]), 0);
    return true;
  }
  return false;
}

std::string MaterialSampleFile(const CHALVDoc* doc) {
  if (!doc) return platform::ResString(kGeneralPreviewString, "general.mpv");
  char name[32] = {};
  doc->GetMaterialName(doc->m_wMaterial, name);
  return name + platform::ResString(kPreviewExtensionString, ".MPV");
}

// Pass the active drawing: the list is filled from doc, but the sample is repainted later from
// whichever document the frame then reports as active.
void RefreshMaterialBar(CMainFrame& frame, const CHALVDoc& doc) {
  CHVMtrlBar* bar = frame.m_pMaterialToolbox;
  if (!bar) return;
  if (CHVComboBox* list = bar->MaterialList()) {
    list->ResetContent();
    doc.FillMaterialCombo(*list);
  }
  bar->RepaintSample();
}

void DrawMaterialSample(platform::DeviceContext& dc, const platform::Rect& item, const CHALVDoc* doc,
                        const std::string& programFolder) {
  dc.FillRect({item.left, item.top, item.right, item.bottom}, platform::Brush{platform::kBrushSolid, kSysButtonFace});
  // Without a drawing the sample still shows the general preview.
  PaintMaterialPreviewFile(dc, item, MaterialSampleFile(doc), programFolder);
  DrawPreviewFrame(dc, item);
}

void DrawPreviewFrame(platform::DeviceContext& dc, const platform::Rect& item) {
  const platform::Pen previous = dc.GetPen();
  SampleFrameLine(dc, item, 1);
  SampleFrameLine(dc, item, 2);
  dc.SelectPen(previous);
}

// ---- The pick list -------------------------------------------------------------------------

platform::IntPoint CPickListDialog::PlaceAtCursor(platform::IntPoint cursor, int width, int height, int screenWidth,
                                                  int screenHeight) {
  int x = cursor.x;
  int y = cursor.y;
  // A width of 0 or less would keep these loops from ending. With a width of 300 on a screen of
  // 1000, a cursor at 900 gives 600. The test for negative values comes last, so the left edge
  // never ends up off the screen.
  if (width > 0) {
    while (x + width > screenWidth) x -= width;
    while (x < 0) x += width;
  }
  if (height > 0) {
    while (y + height > screenHeight) y -= height;
    while (y < 0) y += height;
  }
  return {x, y};
}

std::vector<std::string> CPickListDialog::MaterialNames(const CHALVDoc& doc, int& selected) {
  // The names are collected by the document's FillMaterialCombo, which fills the bar's list too,
  // so both take their entries from one source.
  platform::MemoryListBox list;
  doc.FillMaterialCombo(list);
  selected = -1;
  std::int32_t entity = -1;
  if (doc.FindFirstSelected(entity) && entity >= 0) {
    char name[32] = {};
    doc.GetMaterialName(doc.GetEntityMaterial(entity), name);
    const std::string wanted(name);
    // The name is compared as a prefix, so an entry may carry more text after it; the first match
    // wins.
    for (std::size_t i = 0; i < list.items.size(); ++i)
      if (list.items[i].starts_with(wanted)) {
        selected = static_cast<int>(i);
        break;
      }
  }
  return list.items;
}

int CPickListDialog::ApplyChoice(CHALVDoc& doc, std::string name) {
  if (!doc.HasSelection()) return 0;
  const std::uint16_t material = FindMaterialIndex(&doc, name);
  // Both refusals, no selection and an unknown name, come before SaveUndoForCommand, so a choice
  // that changes nothing starts no undo step.
  if (material == 0xFFFF) return 0;
  const std::int32_t color = doc.GetMaterialColor(material);
  SaveUndoForCommand(doc, kUndoCommand, nullptr, 0);
  int changed = 0;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (!(doc.GetEntityFlags(e) & kMarkSelected)) continue;
    doc.SetEntityMaterial(e, material);
    doc.SetEntityColor(e, color);
    // Only what changed joins the step: other entities of mark 0 belong to
    // no step of this choice.
    if (GetUndoMark(doc, e) == 0) SetUndoMark(doc, e, 1);
    // Entities that already had this material are counted as well.
    ++changed;
  }
  return changed;
}
