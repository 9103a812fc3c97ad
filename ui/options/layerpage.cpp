/*
 * Runs the Layer page, whose list rows stand for the drawing's layers: row number and layer number
 * are the same. WindowProc sends list, edit and button notifications to the handlers, which take
 * their layers from SelectedLayers and change the document at once, not only on OK. Handlers that
 * delete entities or move them between layers wrap the change in a LayerEditStep, then rebuild the
 * selection list and redraw the views if needed. The current layer is kept visible and editable
 * throughout, and writing_ keeps the page's own writes to its controls from being taken for
 * typing.
 */
#include "ui/options/layerpage.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

#include "commands/edit/cmdexec.h"
#include "core/box.h"
#include "core/entitytypes.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/hvcontrols.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "platform/draw/dc.h"
#include "platform/system/textconvert.h"
#include "platform/window/window.h"
#include "ui/options/colorpalette.h"
#include "ui/options/movelayerdialog.h"

namespace {

constexpr unsigned kVisibleAndEditable = kLayerVisible | kLayerEditable;
// Put into an entity's flags by OnDeleteLayer so that DeleteMarkedEntities, given the same value,
// finds the entities to remove.
constexpr int kDeleteMark = 0x80;
constexpr int kKeepLinks = 0;
constexpr int kMarkersErase = 2;
constexpr int kMarkersDraw = 1;
constexpr std::uint8_t kGridHeaderType = 32;
constexpr std::uint8_t kGridRowType = 33;
// The second and third handle points of Select Layer lie this far off the
// first along x and along y.
constexpr double kHandleOffset = 10.0;
// Takes the entities whose colour finds no layer of its own in OnSeparate.
constexpr int kLastSeparateLayer = 255;
constexpr int kTextLeft = 2;
constexpr char kKeepVisibleText[] = "Warning - Current layer should always visible!";
constexpr char kKeepEditableText[] = "Warning - Current layer should always editable!";
constexpr char kCheckCaptionText[] = "Layer Visibility Check";

bool HasLayer(const std::set<int>& layers, int layer) { return layers.count(layer) != 0; }

// The state of a box as the page applies it: mixed counts as checked.
bool Checked(const platform::Dialog& page, int id) { return page.GetDlgButtonState(id) != platform::kButtonUnchecked; }

// The nearest entry of the drawing's 256-colour table.
int NearestPaletteEntry(const CHALVDoc& doc, std::int32_t color) {
  // The colour holds red in its low byte, then green, then blue: 0x0000FF is pure red.
  const int r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  int best = 0;
  long bestDistance = -1;
  // Compares squared distances in RGB. The first of equally near entries wins, because only a
  // smaller distance replaces the best, and an exact match ends the search.
  for (int i = 0; i < CHALVDoc::kPaletteEntries; ++i) {
    const std::uint8_t* e = doc.PaletteEntry(i);
    const long dr = e[0] - r, dg = e[1] - g, db = e[2] - b;
    const long distance = dr * dr + dg * dg + db * db;
    if (bestDistance < 0 || distance < bestDistance) {
      best = i;
      bestDistance = distance;
      if (distance == 0) break;
    }
  }
  return best;
}

// Entities on the layers, changed by the caller as one undo step.
class LayerEditStep {
 public:
  // The chooser picks the entities copied for undo before the caller changes them, so it must
  // cover what the caller is about to change. Callers test Saved() before the first change.
  LayerEditStep(CHALVDoc& doc, const UndoChooser& chosen)
      : doc_(doc), saved_(SaveUndoStepWhere(doc, chosen) == UndoSaveOutcome::kSaved) {}
  // Leaving the scope closes the step, including on an early return. A step whose copies failed
  // was never opened and is not finished.
  ~LayerEditStep() {
    if (saved_) FinishUndoStep(doc_);
  }
  // A copy would finish the same undo step a second time from its own destructor.
  LayerEditStep(const LayerEditStep&) = delete;
  LayerEditStep& operator=(const LayerEditStep&) = delete;
  // False when the copies could not be made: the command then changes
  // nothing, as it could not be undone.
  bool Saved() const { return saved_; }

 private:
  CHALVDoc& doc_;
  bool saved_;
};

}  // namespace

// The star marks a layer that has entities, and the number is padded to three places so the names
// line up: layer 7 gives "*  7  " or "    7  " before its name.
std::string LayerRowText(const CHALVDoc& doc, int layer) {
  char number[16];
  std::snprintf(number, sizeof number, (doc.GetLayerStatus(layer) & kLayerHasEntities) ? "*%3d  " : " %3d  ", layer);
  return number + doc.GetLayerName(layer);
}

CLayerPage::CLayerPage(platform::MessageLoop& loop, CMainFrame& frame) : COptionsPage(loop, frame, kPageLayer) {}

// The handlers use these numbers directly as layer numbers, so rows outside 0 to kLayerCount - 1
// are dropped here. An empty result means that nothing is selected.
std::vector<int> CLayerPage::SelectedLayers() const {
  std::vector<int> rows = GetSelectedItems(kList);
  std::erase_if(rows, [](int row) { return row < 0 || row >= kLayerCount; });
  return rows;
}

void CLayerPage::OnInitDialog() {
  SetControlNotifications(true);
  SetListItemHeight(kList, kItemHeight);
  DeleteAllListViewItems(kList);
  CHALVDoc* doc = Document();
  if (doc) {
    // The rows are added blank because OnDrawItem paints their text from the document. What counts
    // is their number, one for each layer, so that a row index is a layer number.
    if (platform::ListBoxSink* list = ListBox(kList))
      for (int layer = 0; layer < kLayerCount; ++layer) list->AddString("");
    // The document's current layer is clamped first, so that an odd value still selects an
    // existing row.
    const int current = std::clamp<int>(doc->m_nLayer, 0, kLayerCount - 1);
    SetCurSel(kList, current);
    SetItemSelected(kList, current, true);
    const int status = doc->GetLayerStatus(current);
    // Setting the name below can raise the edit's change notification; with writing_ set,
    // OnNameChange returns before it renames a layer or marks the page modified.
    writing_ = true;
    SetDlgButtonState(kVisible, (status & kLayerVisible) ? platform::kButtonChecked : platform::kButtonUnchecked);
    SetDlgButtonState(kEditable, (status & kLayerEditable) ? platform::kButtonChecked : platform::kButtonUnchecked);
    SetDlgItemText(kName, doc->GetLayerName(current));
    CheckDlgButton(kMultilayer, doc->m_bMultipleLayer);
    writing_ = false;
    m_bNameChanged = false;
  }
  SetFocusToDlgItem(kList);
}

void CLayerPage::DoDataExchange(bool) {}

void PaintLayerRow(const platform::DrawItem& item, const CHALVDoc& doc, int layer) {
  if (!item.dc || layer < 0 || layer >= CLayerPage::kLayerCount) return;
  LayerComboItem entry;
  // DrawLayerComboItem is handed the layer in the bits above the low 16: layer 3 becomes 0x30000.
  // Sharing that function gives this list the colours and strike-out it works out for a layer
  // combo box.
  entry.data = static_cast<std::uintptr_t>(layer) << 16;
  entry.selected = item.pressed;
  const std::optional<platform::ListItemFace> face = DrawLayerComboItem(entry, &doc);
  if (!face) return;
  platform::DeviceContext& dc = *item.dc;
  const platform::Rect& r = item.rect;
  dc.FillRect({r.left, r.top, r.right, r.bottom}, platform::Brush{platform::kBrushSolid, face->backColor & 0xFFFFFFu});
  dc.SetBkMode(platform::kTransparent);
  dc.SetTextColor(face->textColor & 0xFFFFFFu);
  const std::string text = LayerRowText(doc, layer);
  const platform::IntPoint extent = dc.GetTextExtentUtf8(text);
  // Centres the text in the row: a row 16 high with text 12 high starts the text 2 below the row's
  // top.
  const int top = r.top + (r.Height() - extent.y) / 2;
  dc.TextOutUtf8(r.left + kTextLeft, top, text);
  if (face->strikeOut) {
    // The strike-out is a filled bar one unit high through the middle of the text, exactly as wide
    // as the text.
    const int y = top + extent.y / 2;
    dc.FillRect({r.left + kTextLeft, y, r.left + kTextLeft + extent.x, y + 1},
                platform::Brush{platform::kBrushSolid, face->textColor & 0xFFFFFFu});
  }
}

bool CLayerPage::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kList || !item.dc) return false;
  if (const CHALVDoc* doc = Document()) PaintLayerRow(item, *doc, item.item);
  return true;
}

void CLayerPage::RepaintList() { RedrawDlgItem(kList); }

void CLayerPage::ShowCurrentLayerInBars(const CHALVDoc& doc) {
  if (frame_.m_pCoordBar)
    if (CLayerComboBox* combo = frame_.m_pCoordBar->LayerList()) combo->SetCurSel(doc.m_nLayer);
}

// Shows the state of a single selected layer, or mixed boxes for several. The name and Make
// Current are disabled for several rows, as both need exactly one layer. With no row selected the
// controls keep what they last showed.
void CLayerPage::OnSelectionChange() {
  const CHALVDoc* doc = Document();
  const std::vector<int> rows = SelectedLayers();
  if (!doc || rows.empty()) return;
  writing_ = true;
  if (rows.size() == 1) {
    const int status = doc->GetLayerStatus(rows.front());
    EnableDlgItem(kName, true);
    // A single layer has a definite state, so the boxes lose the third state that a selection of
    // several rows gave them.
    SetDlgButtonThreeState(kVisible, false);
    SetDlgButtonThreeState(kEditable, false);
    SetDlgButtonState(kVisible, (status & kLayerVisible) ? platform::kButtonChecked : platform::kButtonUnchecked);
    SetDlgButtonState(kEditable, (status & kLayerEditable) ? platform::kButtonChecked : platform::kButtonUnchecked);
    SetDlgItemText(kName, doc->GetLayerName(rows.front()));
    EnableDlgItem(kMakeCurrent, true);
  } else {
    SetDlgButtonState(kVisible, platform::kButtonMixed);
    SetDlgButtonState(kEditable, platform::kButtonMixed);
    EnableDlgItem(kName, false);
    EnableDlgItem(kMakeCurrent, false);
  }
  writing_ = false;
}

void CLayerPage::OnNameChange() {
  CHALVDoc* doc = Document();
  // A change made while writing_ is set comes from the page filling the field, not from the user.
  if (!doc || writing_) return;
  SetModified();
  const std::vector<int> rows = SelectedLayers();
  if (rows.size() != 1) return;
  // The row is read at the time of the change, so the name goes to the layer selected now. Each
  // change notification stores the name at once; there is no later commit on OK.
  const int row = rows.front();
  const std::string typed = GetDlgItemText(kName);
  doc->SetLayerName(row, typed.substr(0, platform::Utf8PrefixLength(typed, kNameKept)));
  doc->SetModifiedFlag();
  RepaintList();
  // The bars' layer lists show the new name when they paint next.
  if (frame_.m_pCoordBar)
    if (CLayerComboBox* combo = frame_.m_pCoordBar->LayerList()) combo->Repaint();
  m_bNameChanged = false;
}

void CLayerPage::WarnCurrentLayer(unsigned message) {
  platform::MessageBeep();
  const char* fallback = message == kMsgKeepVisible ? kKeepVisibleText : kKeepEditableText;
  ModalScope modal(&frame_);
  if (CHALVApp* app = HalvApp())
    app->ShowCaptionedMessageBox(PageString(message, fallback), PageString(kMsgCheckCaption, kCheckCaptionText));
}

// The handles are erased first, while the selection and its handle points are still in place;
// afterwards nothing would tell where they were drawn.
void CLayerPage::DropSelection(CHALVDoc& doc) {
  doc.DrawSelectionHandles(kMarkersErase);
  doc.ClearSelection(0);
  doc.SetHandlePoints(nullptr, 0);
}

// Hiding a layer also takes away its editable state, and showing it gives both back, so the
// Editable box follows this one. The layers are changed together and the views redrawn once, only
// if some status really changed.
void CLayerPage::OnVisible() {
  CHALVDoc* doc = Document();
  const std::vector<int> rows = SelectedLayers();
  if (!doc || rows.empty()) return;
  SetModified();
  const bool checked = Checked(*this, kVisible);
  // The box leaves the mixed state once clicked.
  SetDlgButtonState(kVisible, checked ? platform::kButtonChecked : platform::kButtonUnchecked);
  // If the current layer is among the rows, the whole request is refused, not just that row: with
  // rows 2 and 5 selected and 5 current, layer 2 stays visible too.
  if (!checked && std::find(rows.begin(), rows.end(), doc->m_nLayer) != rows.end()) {
    WarnCurrentLayer(kMsgKeepVisible);
    SetDlgButtonState(kVisible, platform::kButtonChecked);
    return;
  }
  std::set<int> changed;
  for (int layer : rows) {
    // Reached for the current layer only when the box was checked; its status is left as it is.
    if (layer == doc->m_nLayer) continue;
    const int status = doc->GetLayerStatus(layer);
    const int now = checked ? (status | kVisibleAndEditable) : (status & ~kVisibleAndEditable);
    if (now != status) {
      doc->SetLayerStatus(layer, now);
      changed.insert(layer);
    }
  }
  SetDlgButtonState(kEditable, checked ? platform::kButtonChecked : platform::kButtonUnchecked);
  if (!changed.empty()) {
    if (!checked) {
      // One selected entity on a layer hidden just now is enough to drop the whole selection,
      // including entities on other layers. The scan is skipped when layers are being shown.
      bool hidesSelected = false;
      doc->Entities().ForEach(0, doc->GetEntityCount(), [&](const EntityRecord& r, std::int32_t) {
        if ((r.mark & kMarkSelected) && HasLayer(changed, r.layer)) hidesSelected = true;
        return !hidesSelected;
      });
      if (hidesSelected) DropSelection(*doc);
    }
    // One drawing of the views instead of every entity drawn or erased.
    RedrawViews(doc);
  }
  RepaintList();
}

// Making a layer editable also makes it visible, while taking the state away leaves visibility
// alone. Selected entities on the layers that stop being editable are deselected one by one, and
// the rest of the selection stays, unlike in OnVisible.
void CLayerPage::OnEditable() {
  CHALVDoc* doc = Document();
  const std::vector<int> rows = SelectedLayers();
  if (!doc || rows.empty()) return;
  SetModified();
  const bool checked = Checked(*this, kEditable);
  SetDlgButtonState(kEditable, checked ? platform::kButtonChecked : platform::kButtonUnchecked);
  if (!checked && std::find(rows.begin(), rows.end(), doc->m_nLayer) != rows.end()) {
    WarnCurrentLayer(kMsgKeepEditable);
    SetDlgButtonState(kEditable, platform::kButtonChecked);
    return;
  }
  std::set<int> layers;
  bool shown = false;
  for (int layer : rows) {
    if (layer == doc->m_nLayer) continue;
    const int status = doc->GetLayerStatus(layer);
    if (checked) {
      // Noted before the status changes, since afterwards the visible bit is set either way. It
      // decides whether the views need a redraw.
      if (!(status & kLayerVisible)) shown = true;
      doc->SetLayerStatus(layer, status | kVisibleAndEditable);
    } else {
      doc->SetLayerStatus(layer, status & ~kLayerEditable);
    }
    layers.insert(layer);
  }
  if (checked) SetDlgButtonState(kVisible, platform::kButtonChecked);
  bool deselected = false;
  if (!checked) {
    for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i) {
      if (!HasLayer(layers, doc->GetEntityLayer(i)) || !(doc->GetEntityFlags(i) & kMarkSelected)) continue;
      // The handles are erased once, before the first entity loses its mark, while the old
      // selection still stands.
      if (!deselected) doc->DrawSelectionHandles(kMarkersErase);
      doc->SetEntityFlags(i, 0);
      deselected = true;
    }
  }
  // The flags were cleared entity by entity, so the selection list has to be built again from
  // them.
  doc->RebuildSelectionList();
  if (deselected) doc->SetHandlePoints(nullptr, 0);
  if (deselected || shown) RedrawViews(doc);
  RepaintList();
}

// The button needs exactly one selected row, while a double click takes the first of the selected
// rows. The new current layer is made visible and editable whatever its status was, which keeps
// the rule that OnVisible and OnEditable enforce.
void CLayerPage::OnMakeCurrent(bool fromDoubleClick) {
  CHALVDoc* doc = Document();
  if (!doc) return;
  const std::vector<int> rows = SelectedLayers();
  if (rows.empty() || (!fromDoubleClick && rows.size() != 1)) {
    platform::MessageBeep();
    return;
  }
  const int layer = rows.front();
  const int status = doc->GetLayerStatus(layer);
  // Must be read before the next line sets the visible bit: a redraw is needed only if the layer
  // has entities that were hidden until now.
  const bool showsEntities = (status & kLayerHasEntities) && !(status & kLayerVisible);
  doc->SetLayerStatus(layer, status | kVisibleAndEditable);
  // With multilayer editing off only the current layer is editable; the
  // other layers' editable marks wait in their multilayer bits.
  const bool single = !doc->m_bMultipleLayer;
  if (fromDoubleClick && single) doc->SetMultipleLayer(1);
  doc->m_nLayer = static_cast<std::int16_t>(layer);
  // Runs after m_nLayer has changed, so single-layer mode is set up again around the new current
  // layer, not the old one.
  if (single) doc->SetMultipleLayer(0);
  // Refreshes the enabled states and the boxes first; the writes below then set the boxes and name
  // for the new current layer.
  OnSelectionChange();
  writing_ = true;
  SetDlgButtonState(kVisible, platform::kButtonChecked);
  SetDlgButtonState(kEditable, platform::kButtonChecked);
  SetDlgItemText(kName, doc->GetLayerName(layer));
  writing_ = false;
  RepaintList();
  ShowCurrentLayerInBars(*doc);
  if (showsEntities) RedrawViews(doc);
}

void CLayerPage::OnMultilayer() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  SetModified();
  doc->SetMultipleLayer(IsDlgButtonChecked(kMultilayer) ? 1 : 0);
  // Switching the mode can change the editable state of the selected layers, so the boxes are read
  // again from the document.
  OnSelectionChange();
  RepaintList();
}

// Deletes the entities on the selected layers, not the layers themselves, which keep their names
// and their visible and editable bits. The current layer may be among them.
void CLayerPage::OnDeleteLayer() {
  CHALVDoc* doc = Document();
  const std::vector<int> rows = SelectedLayers();
  if (!doc || rows.empty()) return;
  const std::set<int> layers(rows.begin(), rows.end());
  const auto onLayers = [&](const EntityRecord& r, std::int32_t) { return HasLayer(layers, r.layer); };
  bool any = false;
  {
    // The chooser and the marking loop below use the same layer test, so the undo copies cover
    // exactly the entities that get deleted.
    LayerEditStep step(*doc, onLayers);
    if (!step.Saved()) return;
    for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i)
      if (HasLayer(layers, doc->GetEntityLayer(i))) {
        doc->SetEntityFlags(i, kDeleteMark);
        any = true;
      }
    // Marking comes first and removal follows in one call, so indices do not shift while the loop
    // runs.
    if (any) {
      doc->DeleteMarkedEntities(kDeleteMark, kKeepLinks);
      doc->RebuildSelectionList();
      doc->SetModifiedFlag();
    }
  }
  // Cleared even when no entity was found, which also puts right a mark that was out of date.
  for (int layer : rows) doc->SetLayerStatus(layer, doc->GetLayerStatus(layer) & ~kLayerHasEntities);
  if (any) RedrawViews(doc);
  RepaintList();
}

void CLayerPage::OnSelectLayer() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  doc->ClearSelection(0);
  doc->DrawSelectionHandles(kMarkersErase);
  const std::vector<int> rows = SelectedLayers();
  if (rows.empty()) {
    RedrawViews(doc);
    return;
  }
  const std::set<int> layers(rows.begin(), rows.end());
  PointRecord low{}, high{};
  // The box starts inside out, with low above high, so the first entity's extents replace both
  // corners. It means something only once any is true, and is not used before.
  low.x = low.y = low.z = 1e30;
  high.x = high.y = high.z = -1e30;
  CHALVCmdExec exec(doc);
  bool any = false;
  for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i) {
    EntityRecord r{};
    doc->GetEntityRecord(i, r);
    // Entities on layers that are not editable are passed over even when their row is selected.
    // Grid rows are skipped as well; their header is selected and measured over its run of points
    // instead.
    if (!HasLayer(layers, r.layer) || !(doc->GetLayerStatus(r.layer) & kLayerEditable) ||
        r.entityType == kGridRowType)
      continue;
    PointRecord min{}, max{};
    if (r.entityType == kGridHeaderType) exec.GetRunExtents(i, r.pointCount, min, max);
    else doc->GetEntityExtents(i, min, max);
    WidenBox(low, high, min, max);
    exec.SelectEntity(i, 1, -1, 1);
    any = true;
  }
  doc->RebuildSelectionList();
  if (any) {
    PointRecord handles[3]{};
    // The first handle is the middle of the box: x from 0 to 20 and y from 0 to 10 give (10, 5).
    // The other two then lie at (20, 5) and (10, 15).
    handles[0].x = (low.x + high.x) / 2;
    handles[0].y = (low.y + high.y) / 2;
    handles[0].z = (low.z + high.z) / 2;
    handles[0].w = 1.0;
    handles[1] = handles[0];
    handles[1].x += kHandleOffset;
    handles[2] = handles[0];
    handles[2].y += kHandleOffset;
    doc->SetHandlePoints(handles, 3);
  }
  RedrawViews(doc);
  // Drawn after the views are redrawn, or the new picture would cover the handles.
  if (any) doc->DrawSelectionHandles(kMarkersDraw);
}

void CLayerPage::OnMoveLayer() {
  CHALVDoc* doc = Document();
  const std::vector<int> rows = SelectedLayers();
  if (!doc || rows.empty()) return;
  std::optional<int> target;
  // When set, this callback answers in place of the dialog. An empty target, from either source,
  // means that the move was called off.
  if (m_askTargetLayer) {
    target = m_askTargetLayer();
  } else {
    CMoveLayerDialog dialog(*Loop(), frame_.Window());
    ModalScope modal(&frame_);
    if (dialog.DoModal() == platform::kIdOkButton) target = dialog.m_nTargetLayer;
  }
  if (!target || *target < 0 || *target >= kLayerCount) return;
  const std::set<int> layers(rows.begin(), rows.end());
  const int targetStatus = doc->GetLayerStatus(*target);
  const bool targetEditable = (targetStatus & kLayerEditable) != 0;
  const auto moving = [&](const EntityRecord& r, std::int32_t) { return HasLayer(layers, r.layer) && r.layer != *target; };
  bool moved = false;
  {
    LayerEditStep step(*doc, moving);
    if (!step.Saved()) return;
    for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i) {
      const int layer = doc->GetEntityLayer(i);
      if (!HasLayer(layers, layer)) continue;
      // An entity must not stay selected on a layer that cannot be edited, so its mark goes as it
      // arrives there.
      if (!targetEditable && (doc->GetEntityFlags(i) & kMarkSelected)) doc->SetEntityFlags(i, 0);
      if (layer != *target) doc->SetEntityLayer(i, *target);
      // Also set for entities already on the target, so that the target gets its mark back below
      // if it was one of the selected rows.
      moved = true;
    }
  }
  doc->RebuildSelectionList();
  // The order matters when the target is itself selected: with rows 3 and 5 moved to 5, this loop
  // clears the mark on both layers and the next line sets it again on 5.
  for (int layer : rows) doc->SetLayerStatus(layer, doc->GetLayerStatus(layer) & ~kLayerHasEntities);
  if (moved) doc->SetLayerStatus(*target, doc->GetLayerStatus(*target) | kLayerHasEntities);
  if (moved) RedrawViews(doc);
  RepaintList();
}

void CLayerPage::OnSaveLayer() {
  CHALVDoc* doc = Document();
  if (!doc) return;
  const std::vector<int> rows = SelectedLayers();
  // The save mark tells the document's save which layers to write. It is there only for the length
  // of the call and is taken off the same rows at the end.
  for (int layer : rows) doc->SetLayerStatus(layer, doc->GetLayerStatus(layer) | kLayerSaveMark);
  // The modified state and path are taken before the save, as it may change both.
  const bool modified = doc->IsModified();
  const std::string path = doc->GetPathName();
  // The save writes a copy of the marked layers: the drawing keeps its
  // name and its modified state.
  doc->OnSaveLayer();
  doc->SetModifiedFlag(modified);
  doc->SetPathString(0, "");
  if (doc->GetPathName() != path) doc->SetPathName(path);
  for (int layer : rows) doc->SetLayerStatus(layer, doc->GetLayerStatus(layer) & ~kLayerSaveMark);
}

// Gives entities of the same palette colour the same layer, starting at layer 1 and handing out
// layers in the order the colours first appear. Palette entries 7, 12, 7 go to layers 1, 2, 1.
// Layer 0 is never a target.
void CLayerPage::OnSeparate() {
  CHALVDoc* doc = Document();
  if (!doc || doc->GetEntityCount() == 0) return;
  if (!doc->IsPaletteMade()) doc->BuildPalette(nullptr, 0);
  std::array<int, kLayerCount> taken{};
  taken.fill(-1);
  // Remembers the palette entry found for each colour, so the table is searched once per distinct
  // colour and not once per entity.
  std::map<std::int32_t, int> nearest;
  // The targets are worked out in full before anything changes, because the undo chooser below
  // needs to know which entities will move.
  std::vector<int> targets(static_cast<std::size_t>(doc->GetEntityCount()));
  for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i) {
    const std::int32_t color = doc->GetEntityColor(i);
    auto found = nearest.find(color);
    if (found == nearest.end()) found = nearest.emplace(color, NearestPaletteEntry(*doc, color) % 256).first;
    const int index = found->second;
    int layer = kLastSeparateLayer;
    for (int l = 1; l < kLayerCount; ++l) {
      // Layers are claimed from the lowest up, so reaching a free one proves that no layer yet
      // holds this palette entry. It is claimed here and matches on the next line.
      if (taken[static_cast<std::size_t>(l)] == -1) taken[static_cast<std::size_t>(l)] = index;
      if (taken[static_cast<std::size_t>(l)] == index) {
        layer = l;
        break;
      }
    }
    targets[static_cast<std::size_t>(i)] = layer;
  }
  bool redraw = false;
  {
    LayerEditStep step(*doc, [&](const EntityRecord& r, std::int32_t i) {
      return r.layer != targets[static_cast<std::size_t>(i)];
    });
    if (!step.Saved()) return;
    for (std::int32_t i = 0; i < doc->GetEntityCount(); ++i) {
      const int from = doc->GetEntityLayer(i);
      const int to = targets[static_cast<std::size_t>(i)];
      if (from == to) continue;
      const int fromStatus = doc->GetLayerStatus(from);
      const int toStatus = doc->GetLayerStatus(to);
      if (!(toStatus & kLayerEditable) && (doc->GetEntityFlags(i) & kMarkSelected)) doc->SetEntityFlags(i, 0);
      // The picture changes only if one of the two layers is visible and the other is not; moves
      // between two visible or two hidden layers need no redraw.
      if (((fromStatus ^ toStatus) & kLayerVisible) != 0) redraw = true;
      doc->SetEntityLayer(i, to);
    }
  }
  doc->RebuildSelectionList();
  // The loop moves entities without touching the layers' statuses, so the record of which layers
  // are in use is brought up to date afterwards.
  doc->UpdateLayerUsage();
  if (redraw) RedrawViews(doc);
  RepaintList();
}

// Applies the boxes to the selected rows once more. Mixed boxes count as checked, so several rows
// left in the mixed state become visible and editable.
void CLayerPage::OnOK() {
  CHALVDoc* doc = Document();
  if (doc) {
    const std::vector<int> rows = SelectedLayers();
    const bool visible = Checked(*this, kVisible);
    const bool editable = Checked(*this, kEditable);
    bool redraw = false;
    for (int layer : rows) {
      const int before = doc->GetLayerStatus(layer);
      int status = visible ? (before | kLayerVisible) : (before & ~kVisibleAndEditable);
      status = editable ? (status | kLayerEditable) : (status & ~kLayerEditable);
      // The current layer stays shown and editable.
      if (layer == doc->m_nLayer) status |= kVisibleAndEditable;
      // Compared with the status before, so OK without a change in visibility causes no redraw.
      if (((before ^ status) & kLayerVisible) != 0) redraw = true;
      doc->SetLayerStatus(layer, status);
    }
    if (!rows.empty()) doc->m_bMultipleLayer = IsDlgButtonChecked(kMultilayer);
    if (redraw) RedrawViews(doc);
  }
  RecordLastPage();
}

// Handled notifications return 0 here; the others go on to COptionsPage. Button clicks carry code
// 0, which keeps a list or edit notification from reaching the switch.
platform::LResult CLayerPage::WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) {
  if (message == platform::kWmCommand) {
    const int id = platform::CommandIdOf(wParam);
    const std::uint16_t code = platform::CommandOriginOf(wParam);
    if (id == kList && code == platform::kLbnSelChange) return OnSelectionChange(), 0;
    if (id == kList && code == platform::kLbnDblClk) return OnMakeCurrent(true), 0;
    if (id == kName && code == platform::kEnChange) return OnNameChange(), 0;
    if (code == 0) {
      switch (id) {
        case kVisible: OnVisible(); return 0;
        case kEditable: OnEditable(); return 0;
        case kMakeCurrent: OnMakeCurrent(false); return 0;
        case kMultilayer: OnMultilayer(); return 0;
        case kSetColor: {
          // The colour dialog is opened only with a document to apply the colour to.
          if (Document()) PickColor(CColorPaletteDialog::kModeLayerPage, -1);
          return 0;
        }
        case kDeleteLayer: OnDeleteLayer(); return 0;
        case kSelectLayer: OnSelectLayer(); return 0;
        case kMoveLayer: OnMoveLayer(); return 0;
        case kSaveLayer: OnSaveLayer(); return 0;
        case kSeparate: OnSeparate(); return 0;
        default: break;
      }
    }
  }
  return COptionsPage::WindowProc(message, wParam, lParam);
}
