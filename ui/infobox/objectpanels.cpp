/*
 * Carries out the edits typed or clicked in four Info box panels on the selected entities of the
 * active drawing. Filling a panel resets its fields from the document; a number field that loses
 * the focus is read back through UpdateData, turned into new point coordinates and written to the
 * drawing. Scale fields hold factors, not sizes, so they return to 1 after use. The edits ask
 * EditTarget for their document at the moment of the change and do nothing when it gives none. The
 * attribute buttons of the Multiple Entities panel change nothing themselves: they post commands
 * to the frame.
 */
#include "ui/infobox/objectpanels.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "app/commandroads.h"
#include "commands/edit/editredraw.h"
#include "document/halvdoc.h"
#include "document/infocmds.h"
#include "document/measure.h"
#include "document/undostore.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/draw/bitmapresource.h"
#include "platform/draw/rasterimage.h"
#include "platform/system/stringtable.h"
#include "ui/dialogs/command/shapedialogs.h"
#include "ui/infobox/changegriddialog.h"
#include "ui/infobox/gridlines.h"
#include "ui/infobox/objecteditdialog.h"
#include "ui/infobox/panelgeometry.h"
#include "ui/infobox/panelitems.h"

namespace {

constexpr std::uint16_t kTemplateSymbol = 8139;
constexpr std::uint16_t kTemplateBitmap = 8138;
constexpr std::uint16_t kTemplateGridSolidGroup = 8144;
constexpr std::uint16_t kTemplateMultiple = 8141;

// The position in the array is the axis number that Axis takes: 0 for x, 1 for y, 2 for z. The
// bitmap template uses the first two ids again for its width and height.
constexpr int kIdScaleFields[3] = {3058, 3059, 3060};
constexpr int kIdWidth = 3058;
constexpr int kIdHeight = 3059;
constexpr int kIdSymbolFile = 4334;
constexpr int kIdBitmapFile = 4140;
constexpr int kIdBitmapInfo = 4134;
constexpr int kIdByReference = 4333;
constexpr int kIdSmooth = 2948;
constexpr int kIdChangeGrid = 4228;
constexpr int kIdObjectName = 3508;
constexpr int kIdLineStyleButton = 3175;
constexpr int kIdColorButton = 3084;

constexpr std::int8_t kLoadedByReference = 2;
// Index of the point that stays put while a symbol is scaled, so a record needs at least five
// points to be scaled.
constexpr int kSymbolBasePoint = 4;
constexpr int kBitmapCorners = 4;
// A factor nearer to 1 than this counts as no change: 1.00005 is ignored, 1.001 scales.
constexpr double kFactorThreshold = 0.0001;
constexpr double kSizeThreshold = 0.0001;
constexpr std::uint8_t kKindGroup = 0;
constexpr std::uint8_t kKindSolid = 1;
constexpr std::uint16_t kCmdLineStyleSubDialog = 3175;

// Leaves out zero and negative factors, which would flatten or mirror the points along the axis.
constexpr FieldRange kFactorRange{0.0001, 1e10};

// One row drives a button's enabling, tool tip, click and picture, so a new button needs its row
// here and a larger array size, also in the type MultiplePanelButtons returns.
constexpr std::array<MultipleButton, 6> kMultipleButtons{{
    {3454, kCmdArrowStyle, 5234, 5241, 60009, "Change Arrow "},
    {3455, kCmdTextOptions, 5235, 5242, 60010, "Change Text"},
    {3456, kCmdDimensionStyle, 5236, 5243, 60011, "Change Dimension"},
    {3182, kCmdHatchStyle, 5237, 5244, 60012, "Change Hatch Pattern"},
    {3457, kCmdPointMarkStyle, 5238, 5245, 60013, "Change Point Mark"},
    {4123, kCmdMaterialStyle, 5152, 5153, 60014, "Change Material"},
}};

// Null for an id outside the table; the panel relies on this to tell these buttons from the line
// style and colour buttons, which it handles apart.
const MultipleButton* FindMultipleButton(int controlId) {
  for (const MultipleButton& b : kMultipleButtons)
    if (b.controlId == controlId) return &b;
  return nullptr;
}

// The path shown with its end (the name) in view: selected from its last
// backslash or slash to its last character.
void ShowPath(platform::Dialog& window, int controlId, const std::string& path) {
  window.SetDlgItemText(controlId, path);
}

// For symbols and bitmaps the record's lineType tells how the picture was loaded, not a line
// style.
std::string ReferenceText(const EntityRecord& record) {
  return record.lineType == kLoadedByReference ? platform::ResString(64426, "Yes") : platform::ResString(64427, "No");
}

// Returns a reference, so the scaling loops can both read and write the coordinate. A number other
// than 0 or 1 picks z.
double& Axis(PointRecord& p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

// Starts at the first selected entity and asks for the rest of the drawing: with 100 entities and
// the first selected at 40, the walk covers 60. Nothing selected gives an empty list.
std::vector<std::int32_t> SelectedEntities(const CHALVDoc& doc) {
  std::vector<std::int32_t> selected;
  std::int32_t first = -1;
  if (!doc.FindFirstSelected(first)) return selected;
  doc.Entities().ForEach(first, doc.GetEntityCount() - first, [&](const EntityRecord& r, std::int32_t i) {
    if (r.mark & kMarkSelected) selected.push_back(i);
    return true;
  });
  return selected;
}

// A shared group is tested before a shared solid, so a selection that has both is shown as a
// group. Having neither makes it a grid.
int SubKindOfSelection(const CHALVDoc& doc) {
  const SelectionSummary& s = doc.GetSelectionSummary();
  if (s.SharedGroup() != 0) return kSubKindGroup;
  if (s.SharedSolid() != 0) return kSubKindSolid;
  return kSubKindGrid;
}

// The named-object entries of the group or solid of a record: the kind and
// the number the lists keep.
bool ObjectOf(const EntityRecord& first, std::uint8_t& kind, std::uint16_t& number) {
  // The group comes first, so an entity in both a group and a solid is known by its group. On
  // false, kind and number are left as the caller set them.
  if ((first.group & SelectionSummary::kIdBits) != 0) {
    kind = kKindGroup;
    number = static_cast<std::uint16_t>(first.group);
    return true;
  }
  if ((first.solid & SelectionSummary::kIdBits) != 0) {
    kind = kKindSolid;
    number = static_cast<std::uint16_t>(first.solid);
    return true;
  }
  return false;
}

std::string FindObjectName(const CHALVDoc& doc, std::uint8_t kind, std::uint16_t number) {
  const CHALVDoc::NamedObjectList& list = doc.m_namedObjects;
  // The three lists are parallel; the shortest one bounds the walk, so no index runs past the end
  // of another.
  const std::size_t n = std::min({list.names.size(), list.numbers.size(), list.kinds.size()});
  std::string name;
  for (std::size_t i = 0; i < n; ++i)
    if (list.kinds[i] == kind && list.numbers[i] == number) name = list.names[i];
  return name;
}

}  // namespace

const std::array<MultipleButton, 6>& MultiplePanelButtons() { return kMultipleButtons; }

bool MultipleButtonApplies(const CHALVDoc& doc, int controlId) {
  const MultipleButton* button = FindMultipleButton(controlId);
  return button && StyleButtonApplies(doc, button->styleCommand);
}

std::string SelectionObjectName(CHALVDoc& doc, const EntityRecord& first) {
  std::uint8_t kind = 0;
  std::uint16_t number = 0;
  if (!ObjectOf(first, kind, number)) return {};
  std::string name = FindObjectName(doc, kind, number);
  // An entry with an empty name counts as missing too. The refresh is tried once, and the second
  // lookup may still come back empty.
  if (name.empty()) {
    doc.RefreshNamedObjects();
    name = FindObjectName(doc, kind, number);
  }
  return name;
}

bool RenameSelectionObject(CHALVDoc& doc, const EntityRecord& first, const std::string& name) {
  std::uint8_t kind = 0;
  std::uint16_t number = 0;
  if (!ObjectOf(first, kind, number)) return false;
  CHALVDoc::NamedObjectList& list = doc.m_namedObjects;
  const std::size_t n = std::min({list.names.size(), list.numbers.size(), list.kinds.size()});
  bool renamed = false;
  for (std::size_t i = 0; i < n; ++i) {
    // Entries that already bear the name are passed over, so leaving the field without a change
    // does not mark the drawing as modified.
    if (list.kinds[i] != kind || list.numbers[i] != number || list.names[i] == name) continue;
    list.names[i] = name;
    renamed = true;
  }
  // A new name is a change of the drawing, saved with it.
  if (renamed) doc.SetModifiedFlag();
  // True means the entity belongs to a group or solid, not that a name was changed.
  return true;
}

// ---- Symbol ---------------------------------------------------------------------------

CSymbolInfoPanel::CSymbolInfoPanel(CMainFrame& frame) : CInfoPanel(kPanelSymbol, kTemplateSymbol, frame) {}

void CSymbolInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  scale_ = {1.0, 1.0, 1.0};
  if (platform::Dialog* window = Window()) {
    window->SetDlgItemText(kIdByReference, ReferenceText(record));
    std::string path;
    doc.GetEntityTextCString(entity_, path);
    ShowPath(*window, kIdSymbolFile, path);
  }
  UpdateData(false);
}

// Runs in both directions: with save set it reads the fields into scale_ before OnScaleTyped uses
// a factor, without it the fields show scale_ again.
void CSymbolInfoPanel::DoDataExchange(bool save) {
  for (int axis = 0; axis < 3; ++axis)
    ExchangeField(save, kIdScaleFields[axis], scale_[static_cast<std::size_t>(axis)],
                  entered_[static_cast<std::size_t>(axis)], kFactorRange);
}

bool CSymbolInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  for (int axis = 0; axis < 3; ++axis) {
    if (controlId != kIdScaleFields[axis]) continue;
    if (NoteEntered(code, entered_[static_cast<std::size_t>(axis)])) return true;
    if (code != platform::kEnKillFocus) return false;
    // The field must be read first, since OnScaleTyped takes its factor from scale_.
    UpdateData(true);
    OnScaleTyped(axis);
    return true;
  }
  return false;
}

void CSymbolInfoPanel::OnScaleTyped(int axis) {
  const double factor = scale_[static_cast<std::size_t>(axis)];
  // The factor is copied out before this reset. The field therefore shows 1 again whether or not
  // the symbol could be scaled, and leaving it a second time does not scale twice.
  scale_ = {1.0, 1.0, 1.0};
  if (std::fabs(factor - 1.0) >= kFactorThreshold) {
    if (const std::optional<Target> target = EditTarget()) {
      std::vector<PointRecord> p = ReadPoints(*target->doc, target->record);
      if (static_cast<int>(p.size()) > kSymbolBasePoint) {
        const double base = Axis(p[kSymbolBasePoint], axis);
        // Distances from the base point are multiplied along the one axis: with the base at 100, a
        // point at 104 and factor 0.5, the point moves to 102. The other two coordinates keep
        // their values.
        for (std::size_t i = 0; i < p.size(); ++i)
          if (static_cast<int>(i) != kSymbolBasePoint) Axis(p[i], axis) = base + (Axis(p[i], axis) - base) * factor;
        // A factor that drives a coordinate out of range drops the whole edit before anything is
        // written.
        if (AllFinite(p)) {
          Edit edit(*target);
          target->doc->PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), target->record.firstPoint, 1);
          edit.RecomputeExtents();
        }
      }
    }
  }
  UpdateData(false);
}

// Enter walks from x to y to z and stops there. Moving on takes the focus from the field, and that
// is what applies its factor.
void CSymbolInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case 3058: FocusField(3059, false); break;
    case 3059: FocusField(3060, false); break;
    default: break;
  }
}

// ---- Bitmap ------------------------------------------------------------------------------

CBitmapInfoPanel::CBitmapInfoPanel(CMainFrame& frame) : CInfoPanel(kPanelBitmap, kTemplateBitmap, frame) {}

void CBitmapInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  double c = 0.0;
  GetEntitySizeParams(doc, record, width_, height_, c);
  if (platform::Dialog* window = Window()) {
    window->SetDlgItemText(kIdByReference, ReferenceText(record));
    std::string path;
    doc.GetEntityTextCString(entity_, path);
    ShowPath(*window, kIdBitmapFile, path);
    PictureRecord picture;
    if (doc.GetPicture(path, picture) && picture.image) {
      char info[64];
      // Three ints of at most 11 characters, 9 characters between and after them and the
      // terminator make 43, which fits the 64 of info.
      std::snprintf(info, sizeof info, "%d x %d, %d bpp", picture.image->Width(), picture.image->Height(),
                    picture.image->SourceBitsPerPixel());
      window->SetDlgItemText(kIdBitmapInfo, info);
    }
  }
  UpdateData(false);
}

void CBitmapInfoPanel::DoDataExchange(bool save) {
  ExchangeField(save, kIdWidth, width_, enteredWidth_, kSizeRange);
  ExchangeField(save, kIdHeight, height_, enteredHeight_, kSizeRange);
}

bool CBitmapInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (controlId != kIdWidth && controlId != kIdHeight) return false;
  if (NoteEntered(code, controlId == kIdWidth ? enteredWidth_ : enteredHeight_)) return true;
  if (code != platform::kEnKillFocus) return false;
  // UpdateData overwrites width_ and height_, so the old sizes are kept here for OnSizeTyped to
  // compare with.
  const double oldWidth = width_, oldHeight = height_;
  UpdateData(true);
  OnSizeTyped(oldWidth, oldHeight);
  return true;
}

void CBitmapInfoPanel::OnSizeTyped(double oldWidth, double oldHeight) {
  // Both sizes must be unchanged to stop here; a new width alone goes on and writes the height
  // again as well.
  if (std::fabs(width_ - oldWidth) < kSizeThreshold && std::fabs(height_ - oldHeight) < kSizeThreshold) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  std::vector<PointRecord> p = ReadPoints(*target->doc, target->record);
  if (static_cast<int>(p.size()) < kBitmapCorners) return;
  // Axis-aligned at corner 0: a turn of the picture in its plane is given up.
  const double w = width_ * UnitScale();
  const double h = height_ * UnitScale();
  const PointRecord c0 = p[0];
  // The other corners start as copies of corner 0, z included, and are then moved out from it.
  // With corner 0 at (2, 3), w 10 and h 5 they become (12, 3), (12, 8) and (2, 8).
  for (int i = 1; i < kBitmapCorners; ++i) p[static_cast<std::size_t>(i)] = c0;
  p[1].x += w;
  p[2].x += w;
  p[2].y += h;
  p[3].y += h;
  if (!AllFinite(p)) return;
  Edit edit(*target);
  target->doc->PutPointsRelative(p.data(), static_cast<std::int32_t>(p.size()), target->record.firstPoint, 1);
  edit.RecomputeExtents();
}

void CBitmapInfoPanel::OnOK() {
  if (FocusedControl() == kIdWidth) FocusField(kIdHeight);
}

// ---- Grid, Solid, or Group ----------------------------------------------------------

CGridSolidGroupInfoPanel::CGridSolidGroupInfoPanel(CMainFrame& frame)
    : CInfoPanel(kPanelGridSolidGroup, kTemplateGridSolidGroup, frame) {}

int CGridSolidGroupInfoPanel::SubKindOf(const CHALVDoc& doc, const EntityRecord&) const {
  return SubKindOfSelection(doc);
}

std::string CGridSolidGroupInfoPanel::TitleOfSubKind(int subKind) const {
  switch (subKind) {
    case kSubKindSolid: return platform::ResString(23, "Solid");
    case kSubKindGroup: return platform::ResString(64097, "Group");
    default: return platform::ResString(64098, "Grid");
  }
}

// The panel stands for the whole selection, whatever its first entity is.
bool CGridSolidGroupInfoPanel::ShowsType(unsigned) const { return true; }

void CGridSolidGroupInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord& record) {
  // Kept for OnNameKillFocus, which uses it to leave grids alone.
  subKind_ = SubKindOfSelection(doc);
  scale_ = {1.0, 1.0, 1.0};
  if (platform::Dialog* window = Window()) {
    window->ShowDlgItem(kIdChangeGrid, subKind_ == kSubKindGrid);
    window->EnableDlgItem(kIdChangeGrid, subKind_ == kSubKindGrid);
    const SelectionSummary& s = doc.GetSelectionSummary();
    // A group must hold at least one grid header or plane to be smoothed; a solid or grid passes
    // without the count.
    const bool smoothable =
        subKind_ != kSubKindGroup || s.TypeCount(kEntGridHeader) + s.TypeCount(kEntPlane) > 0;
    window->SetDlgItemText(kIdSmooth, SmoothStateText(GetSelectionSmoothState(doc)));
    window->EnableDlgItem(kIdSmooth, smoothable);
    window->SetDlgItemText(kIdObjectName, subKind_ == kSubKindGrid ? std::string() : SelectionObjectName(doc, record));
  }
  UpdateData(false);
}

void CGridSolidGroupInfoPanel::DoDataExchange(bool save) {
  for (int axis = 0; axis < 3; ++axis)
    ExchangeField(save, kIdScaleFields[axis], scale_[static_cast<std::size_t>(axis)],
                  entered_[static_cast<std::size_t>(axis)], kFactorRange);
}

bool CGridSolidGroupInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  for (int axis = 0; axis < 3; ++axis) {
    if (controlId != kIdScaleFields[axis]) continue;
    if (NoteEntered(code, entered_[static_cast<std::size_t>(axis)])) return true;
    if (code != platform::kEnKillFocus) return false;
    UpdateData(true);
    OnScaleTyped(axis);
    return true;
  }
  // Code 0 is the click of a button (BN_CLICKED).
  if (controlId == kIdSmooth && code == 0) {
    OnSmooth();
    return true;
  }
  if (controlId == kIdChangeGrid && code == 0) {
    OnChangeGrid();
    return true;
  }
  if (controlId == kIdObjectName && code == platform::kEnKillFocus) {
    OnNameKillFocus();
    return true;
  }
  return false;
}

void CGridSolidGroupInfoPanel::OnScaleTyped(int axis) {
  const double factor = scale_[static_cast<std::size_t>(axis)];
  scale_ = {1.0, 1.0, 1.0};
  // EditTarget is not asked when the factor is too near 1, so merely passing through the field
  // starts no edit.
  const std::optional<Target> target =
      std::fabs(factor - 1.0) >= kFactorThreshold ? EditTarget() : std::optional<Target>{};
  if (target) {
    CHALVDoc& doc = *target->doc;
    const std::vector<std::int32_t> selected = SelectedEntities(doc);
    // The scale's fixed point: the first handle point, else the first
    // point of the first entity.
    double fixed = 0.0;
    if (doc.Handles().count > 0) {
      PointRecord h = doc.Handles().points[0];
      fixed = Axis(h, axis);
    } else {
      for (std::int32_t e : selected) {
        EntityRecord r{};
        doc.GetEntityRecord(e, r);
        // Entities without points cannot give a fixed point. If none of the selection has any,
        // fixed stays 0, but then work stays empty too and nothing is scaled.
        if (r.pointCount <= 0 || r.firstPoint < 0) continue;
        PointRecord p{};
        doc.GetPoints(&p, 1, r.firstPoint);
        fixed = Axis(p, axis);
        break;
      }
    }
    // Every point is worked out first: a scale that overflows a
    // coordinate changes nothing.
    struct Scaled {
      std::int32_t entity;
      std::int32_t firstPoint;
      std::vector<PointRecord> points;
    };
    std::vector<Scaled> work;
    bool finite = true;
    for (std::int32_t e : selected) {
      EntityRecord r{};
      doc.GetEntityRecord(e, r);
      // Grid headers and entities without points get no new points here, yet they are erased and
      // redrawn with the rest of the selection below.
      if (r.entityType == kEntGridHeader || r.pointCount <= 0 || r.firstPoint < 0) continue;
      Scaled s{e, r.firstPoint, std::vector<PointRecord>(static_cast<std::size_t>(r.pointCount))};
      doc.GetPoints(s.points.data(), r.pointCount, r.firstPoint);
      // With fixed at 10, a point at 14 and factor 2.5 the result is 4 * 2.5 + 10 = 20; a point at
      // 10 stays where it is.
      for (PointRecord& p : s.points) Axis(p, axis) = (Axis(p, axis) - fixed) * factor + fixed;
      finite = finite && AllFinite(s.points);
      work.push_back(std::move(s));
    }
    if (finite && !work.empty()) {
      // Opened before the first write, so the new points of the whole selection belong to one undo
      // step. It comes after the overflow check, so a refused scale opens no step.
      const UndoStepScope step(doc, kUndoAttributeEdit, nullptr, 0);
      EditRedrawPass redraw(doc, ShadingModeSetting());
      // The whole selection is erased while the old points still stand, and drawn again once the
      // new points and extents are in place. Mixing the loops would erase at the wrong positions.
      for (std::int32_t e : selected) redraw.Erase(e);
      for (const Scaled& s : work) {
        doc.PutPoints(s.points.data(), static_cast<std::int32_t>(s.points.size()), s.firstPoint, 1);
        doc.UpdateEntityExtents(s.entity, 1);
      }
      for (std::int32_t e : selected) redraw.Draw(e);
      redraw.Finish();
    }
  }
  // Reached after a refused or skipped scale as well, so the fields go back to 1 in those cases
  // too.
  UpdateData(false);
}

void CGridSolidGroupInfoPanel::OnSmooth() {
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  const int state = ToggleSelectionSmooth(*target->doc);
  if (platform::Dialog* window = Window()) window->SetDlgItemText(kIdSmooth, SmoothStateText(state));
}

void CGridSolidGroupInfoPanel::OnChangeGrid() {
  const std::optional<Target> target = EditTarget();
  if (!target || !Window()) return;
  CHALVDoc& doc = *target->doc;
  CChangeGridDialog dialog(*Window()->Loop(), &doc, frame_.Window());
  int result = 0;
  {
    // The inner block ends the modal scope as soon as the dialog returns, before the grid is
    // changed.
    const ModalScope modal(&frame_);
    result = dialog.DoModal();
  }
  // Cancel, or a dialog that ends with no grid header (a negative index), leaves the drawing as it
  // is.
  if (result != platform::kIdOkButton || dialog.GridHeader() < 0) return;
  if (dialog.Operation() == CChangeGridDialog::kInsert) InsertGridLine(doc, dialog.GridHeader(), dialog.Line());
  if (dialog.Operation() == CChangeGridDialog::kDelete) DeleteGridLine(doc, dialog.GridHeader(), dialog.Line());
}

void CGridSolidGroupInfoPanel::OnNameKillFocus() {
  // A grid has no entry among the named objects, so there is nothing to rename.
  if (subKind_ == kSubKindGrid || !Window()) return;
  const std::optional<Target> target = EditTarget();
  if (!target) return;
  RenameSelectionObject(*target->doc, target->record, Window()->GetDlgItemText(kIdObjectName));
  // The object edit dialog lists the same names, so an open one is brought up to date.
  if (CObjectEditDialog* dialog = frame_.GetVisibleObjectEditDialog()) dialog->UpdateButtons();
}

void CGridSolidGroupInfoPanel::OnOK() {
  switch (FocusedControl()) {
    case 3058: FocusField(3059); break;
    case 3059: FocusField(3060); break;
    default: break;
  }
}

// ---- Multiple Entities -------------------------------------------------------------------

CMultipleInfoPanel::CMultipleInfoPanel(CMainFrame& frame) : CInfoPanel(kPanelMultiple, kTemplateMultiple, frame) {}

int CMultipleInfoPanel::SubKindOf(const CHALVDoc&, const EntityRecord&) const { return 0; }

std::string CMultipleInfoPanel::TitleOfSubKind(int) const { return platform::ResString(64099, "Multiple"); }

bool CMultipleInfoPanel::ShowsType(unsigned) const { return true; }

void CMultipleInfoPanel::OnFill(CHALVDoc& doc, const EntityRecord&) {
  platform::Dialog* window = Window();
  if (!window) return;
  window->SetCaption(platform::ResString(64099, "Multiple"));
  const bool tips = frame_.m_bShowToolTips;
  for (const MultipleButton& b : kMultipleButtons) {
    // A button whose style dialog this build lacks stays greyed.
    window->EnableDlgItem(b.controlId, MultipleButtonApplies(doc, b.controlId) && HasCommandRoad(b.styleCommand));
    // With tool tips off an empty text is set instead of skipping the call, which replaces the
    // text given by an earlier fill.
    window->SetDlgItemToolTip(b.controlId, tips ? platform::ResString(b.tip, b.tipText) : std::string());
  }
  // Two commands are asked: the one the click posts must have a road, while the rule for the
  // selection is that of kCmdLineStyle.
  window->EnableDlgItem(kIdLineStyleButton,
                        HasCommandRoad(kCmdLineStyleSubDialog) && StyleButtonApplies(doc, kCmdLineStyle));
  // The colour button runs the Color command of the bar.
  window->EnableDlgItem(kIdColorButton, HasCommandRoad(kCmdColor) && doc.HasSelection());
}

bool CMultipleInfoPanel::OnControlCommand(int controlId, std::uint16_t code) {
  if (code != 0) return false;
  // The dialog of a button opens beside it.
  platform::Dialog* window = Window();
  if (const MultipleButton* b = FindMultipleButton(controlId)) {
    // The click counts as handled even when there is nothing to edit, and no command is posted.
    if (!EditTarget()) return true;
    // Stored before the command is posted, because the frame runs the command later and the dialog
    // then needs the button's place.
    if (window) frame_.m_styleDialogPanelButton = window->DlgItemScreenRect(controlId);
    FocusActiveView();
    frame_.PostFrameCommand(b->styleCommand, 0);
    return true;
  }
  if (controlId == kIdLineStyleButton) {
    if (window) frame_.m_styleDialogPanelButton = window->DlgItemScreenRect(controlId);
    FocusActiveView();
    frame_.PostFrameCommand(kCmdLineStyleSubDialog, 0);
    return true;
  }
  if (controlId == kIdColorButton) {
    FocusActiveView();
    frame_.PostFrameCommand(kCmdColor, 0);
    return true;
  }
  return false;
}

bool CMultipleInfoPanel::OnDrawItem(const platform::DrawItem& item) {
  const MultipleButton* b = FindMultipleButton(item.controlId);
  if (!b) {
    // The line style and colour buttons: a plain raised face.
    if (item.controlId == kIdLineStyleButton || item.controlId == kIdColorButton) {
      // Picture -1 stands for no picture, which leaves the bare button face.
      DrawPictureButton(item, -1);
      return true;
    }
    return false;
  }
  DrawPictureButton(item, item.disabled ? b->greyedPicture : b->picture);
  return true;
}
