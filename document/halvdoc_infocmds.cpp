// The Info box and style buttons: the handlers, the style rules and the
// panel Expand opens for the selection.

#include <array>
#include <cmath>
#include <cstdio>
#include <initializer_list>

#include "app/halvapp.h"
#include "commands/edit/styleapply.h"
#include "core/plane.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/infocmds.h"
#include "document/textcontent.h"
#include "document/undostore.h"
#include "view/halvview.h"

namespace {

// Characters of a hatch's pattern name that are compared.
constexpr int kPatternNameChars = 79;
// One constant serves both directions: HatchStyleRequestOf multiplies by it and
// ApplyHatchPatternChoice divides by it, so an angle that is read, shown and applied unchanged
// comes back the same apart from rounding.
constexpr double kRadiansToDegrees = 180.0 / 3.1415926535898;
// Subtracting from 90 is its own inverse, so the same formula converts both ways: 30 is shown as
// 60, and 60 entered becomes 30 again.
constexpr double kGeographicQuarter = 90.0;

bool IsSelected(const EntityRecord& r) { return (r.mark & kMarkSelected) != 0; }

// Calls visit(index, record) for each selected entity in entity order until
// it returns true; true when it did.
template <typename Visit>
bool ScanSelected(const CHALVDoc& doc, Visit visit) {
  std::int32_t first = -1;
  if (!doc.FindFirstSelected(first)) return false;
  const std::int32_t count = doc.GetEntityCount();
  // Nothing before the first selected entity can match, so the scan starts there. Later entities
  // may be unselected, which is why each record is still tested before visit sees it.
  for (std::int32_t i = first; i < count; ++i) {
    EntityRecord r;
    doc.GetEntityRecord(i, r);
    if (IsSelected(r) && visit(i, r)) return true;
  }
  return false;
}

// Does nothing without a visible panel, so callers need not check first; the request flag and the
// focus then stay as they are.
void ClosePanel(InfoBoxHost& host) {
  if (!host.PanelVisible()) return;
  host.DestroyPanel();
  host.SetPanelRequested(false);
  host.FocusFrame();
}

void OnInfoBox(InfoBoxHost& host) {
  if (host.BarVisible()) {
    // The panel goes before the bar is hidden, so hiding the Info box never leaves its panel open.
    ClosePanel(host);
    host.ShowBar(false, false);
  } else {
    host.ShowBar(true, true);
  }
}

void OnCloseChangeMaterial(CHALVDoc& doc, InfoBoxHost& host) {
  if (!host.ChangeMaterialHasWindow()) {
    host.ForgetChangeMaterial();
    return;
  }
  // The focus has to be asked for while the window still exists. It decides below whether the
  // drawing view takes the keyboard, so closing an unfocused box leaves the focus where it is.
  const bool hadFocus = host.ChangeMaterialHasFocus();
  host.DestroyChangeMaterial();
  host.ForgetChangeMaterial();
  if (!hadFocus) return;
  if (CHALVView* view = doc.ActiveDrawingView()) {
    view->TakeKeyboardFocus();
    view->lostFocus = 0;
  }
}

void OnStyleDialog(std::uint16_t id, InfoBoxHost& host) {
  {
    // The inner block limits the modal value to the run of the dialog; the frame gets the focus
    // only after the block has ended.
    const ScopedValue<std::int32_t> modal(host.ModalSwitch(), 1);
    host.RunStyleDialog(id);
  }
  host.FocusFrame();
}

void OnHatchStyle(const CHALVDoc& doc, InfoBoxHost& host) {
  const std::vector<std::string> names = host.HatchPatternNames();
  // The index in the request refers to this list of names. Without a selected hatch there is no
  // request, and the dialog is not opened.
  const std::optional<HatchStyleRequest> request = HatchStyleRequestFor(doc, names, host.GeographicAngle());
  if (!request) return;
  const ScopedValue<std::int32_t> modal(host.ModalSwitch(), 1);
  host.RunHatchStyleDialog(*request);
}

// The dialog opens at the colour of the first selected entity; OK gives
// every selected entity the colour chosen, as one undo step, and the
// views show it.
void OnColor(CHALVDoc& doc, InfoBoxHost& host) {
  std::int32_t first = -1;
  if (!doc.FindFirstSelected(first)) return;
  // Declared outside the block so that the choice outlives the modal scope and the colour is
  // applied after it. It stays empty when no colour was chosen, and the selection is then left
  // alone.
  std::optional<std::int32_t> chosen;
  {
    const ScopedValue<std::int32_t> modal(host.ModalSwitch(), 1);
    chosen = host.RunColorDialog(doc.GetEntityColor(first));
  }
  if (!chosen) return;
  ApplyColorToSelection(doc, *chosen);
}

// The current colour to the selection, one undo step, drawn again.
void OnColorToSelection(CHALVDoc& doc) {
  const CHALVApp* app = HalvApp();
  if (!app) return;
  ApplyColorToSelection(doc, app->m_crCurrentColor);
}

// Works as a toggle: a visible panel is closed, otherwise one is opened for the selection.
void OnExpand(const CHALVDoc& doc, InfoBoxHost& host) {
  if (host.PanelVisible()) {
    ClosePanel(host);
    return;
  }
  if (!host.FrameVisible() && !host.EditedInPlace()) return;
  // Set before the mode is known, so the request stands even when nothing is selected and no panel
  // is created.
  host.SetPanelRequested(true);
  const InfoPanelMode mode = ExpandPanelMode(doc);
  if (mode == InfoPanelMode::kNone) return;
  std::int32_t first = -1;
  // The result needs no check: a mode other than kNone means that ExpandPanelMode has already
  // found a selected entity.
  doc.FindFirstSelected(first);
  EntityRecord record;
  doc.GetEntityRecord(first, record);
  host.CreatePanel(record, mode);
}

}  // namespace

// The order of the tests is the precedence: a single entity wins over a shared group, a group over
// a solid, and a solid over a grid. Whatever fits none of them is kMultiple.
InfoPanelMode ExpandPanelMode(const CHALVDoc& doc) {
  std::int32_t firstIndex = -1;
  if (!doc.FindFirstSelected(firstIndex)) return InfoPanelMode::kNone;
  // Grid rows count here: a grid is its header and every row.
  const SelectionSummary& summary = doc.GetSelectionSummary();
  if (summary.Marked() == 1) return InfoPanelMode::kEntity;
  if (summary.SharedGroup() != 0) return InfoPanelMode::kGroup;
  if (summary.SharedSolid() != 0) return InfoPanelMode::kSolid;
  const std::int32_t header = summary.SoleGridHeader();
  if (header != SelectionSummary::kNone) {
    // A whole grid has one marked entity for each point of its header plus the header itself: a
    // header with 4 points needs 5 marked, and with 4 marked the result is kMultiple. The first
    // selected entity must also be a grid part, so a foreign entity ahead of the grid rules this
    // mode out.
    const unsigned firstType = doc.GetEntityType(firstIndex);
    if ((firstType == kEntGridHeader || firstType == kEntGridRow) &&
        summary.Marked() == doc.GetEntityPointCount(header) + 1)
      return InfoPanelMode::kGrid;
  }
  return InfoPanelMode::kMultiple;
}

// One matching entity is enough for a button to apply, even in a mixed selection. An id without a
// case applies to any selection.
bool StyleButtonApplies(const CHALVDoc& doc, std::uint16_t id) {
  if (!doc.HasSelection()) return false;
  const SelectionSummary& s = doc.GetSelectionSummary();
  switch (id) {
    case kCmdLineStyle:
      return s.TypeCount(kEntVector) + s.TypeCount(kEntEllipse) + s.TypeCount(kEntCurve) +
                 s.TypeCount(kEntEllipseArc) + s.TypeCount(kEntBezier) + s.TypeCount(kEntBezierCurve) +
                 s.TypeCount(kEntCircleArc) >
             0;
    case kCmdArrowStyle: return s.TypeCount(kEntArrow) > 0;
    case kCmdTextOptions:
      return s.TypeCount(kEntText3D) + s.TypeCount(kEntText2D) + s.TypeCount(kEntAttribute) +
                 s.TypeCount(kEntTextArc) >
             0;
    case kCmdDimensionStyle: return s.TypeRangeCount(kEntDimFirst, kEntDimLast) > 0;
    case kCmdHatchStyle: return s.TypeCount(kEntHatch) > 0;
    case kCmdPointMarkStyle: return s.TypeCount(kEntPointMark) > 0;
    case kCmdMaterialStyle:
      return s.TypeCount(kEntPlane) + s.TypeCount(kEntGridHeader) + s.TypeCount(kEntGridRow) + s.SolidMembers() > 0;
    default: return true;
  }
}

std::optional<HatchStyleRequest> HatchStyleRequestFor(const CHALVDoc& doc, std::span<const std::string> patternNames,
                                                      bool geographicAngle) {
  std::int32_t hatch = -1;
  // Returning false passes over other types and true stops the scan, so the first selected hatch
  // in entity order is taken.
  ScanSelected(doc, [&](std::int32_t i, const EntityRecord& record) {
    if (record.entityType != kEntHatch) return false;
    hatch = i;
    return true;
  });
  if (hatch < 0) return std::nullopt;
  return HatchStyleRequestOf(doc, hatch, patternNames, geographicAngle);
}

HatchStyleRequest HatchStyleRequestOf(const CHALVDoc& doc, std::int32_t hatch,
                                      std::span<const std::string> patternNames, bool geographicAngle) {
  EntityRecord r{};
  doc.GetEntityRecord(hatch, r);
  PointRecord first{};
  PointRecord last{};
  doc.GetPointsRelative(&first, 1, r.firstPoint);
  // With no points the offset is held at 0 instead of -1, so the read does not step before the
  // hatch's first point.
  doc.GetPointsRelative(&last, 1, r.firstPoint + (r.pointCount > 0 ? r.pointCount - 1 : 0));
  // One element longer than the characters asked for and zero-filled, so the name stays terminated
  // at full length.
  std::array<char, kPatternNameChars + 1> name{};
  doc.GetStringChars(name.data(), r.stringId, kPatternNameChars);

  HatchStyleRequest request;
  // The first equal name wins; without a match patternIndex keeps the value a new request starts
  // with.
  for (std::size_t i = 0; i < patternNames.size(); ++i) {
    if (patternNames[i] == name.data()) {
      request.patternIndex = static_cast<int>(i);
      break;
    }
  }
  // A hatch keeps its pattern angle as the direction from its first point to its last, not as a
  // number.
  request.angleDegrees = VectorAngle(last.x - first.x, last.y - first.y, nullptr) * kRadiansToDegrees;
  if (geographicAngle) request.angleDegrees = kGeographicQuarter - request.angleDegrees;
  request.scale = static_cast<double>(r.lineScale);
  return request;
}

bool ApplyHatchPatternChoice(CHALVDoc& doc, std::int32_t hatch, double angleShown, double scale,
                             const std::string& patternName, bool geographicAngle) {
  if (hatch < 0 || hatch >= doc.GetEntityCount() || doc.GetEntityType(hatch) != kEntHatch) return false;
  EntityRecord r{};
  doc.GetEntityRecord(hatch, r);
  // The last point carries the angle. With a single point it would also be the first, and the
  // write below would move the origin.
  if (r.pointCount < 2) return false;
  const double degrees = geographicAngle ? kGeographicQuarter - angleShown : angleShown;
  const double a = degrees / kRadiansToDegrees;
  // Opened after all the checks, so a refused call starts no undo step; record, point and pattern
  // name change within this one.
  const UndoStepScope step(doc, kCmdChangeContent, nullptr, 0);
  CHALVView* view = doc.ActiveDrawingView();
  // Drawn here while the document still holds the old scale, angle and name, and again after all
  // three have changed.
  if (view) view->DrawEntityInViews(hatch, 1, 1, 1);
  r.lineScale = static_cast<float>(scale);
  doc.PutEntityRecord(hatch, r);
  const std::int32_t anglePoint = r.firstPoint + r.pointCount - 1;
  PointRecord points[2];
  doc.GetPoints(&points[0], 1, r.firstPoint);
  doc.GetPoints(&points[1], 1, anglePoint);
  // The angle point is put one unit from the first and keeps its z. A geographic angle of 0
  // becomes 90 degrees, which puts it at x + 0, y + 1.
  points[1].x = points[0].x + std::cos(a);
  points[1].y = points[0].y + std::sin(a);
  doc.PutPoints(&points[1], 1, anglePoint, 1);
  ReplaceEntityString(doc, hatch, patternName);
  if (view) view->DrawEntityInViews(hatch, 0, 1, 1);
  return true;
}

std::vector<std::string> InfoBoxLayerItems(const CHALVDoc& doc) {
  std::vector<std::string> items;
  items.reserve(kLayerCount);
  for (int layer = 0; layer < kLayerCount; ++layer) {
    // Enough for any int: up to 11 characters, three spaces and the terminator make 15.
    char number[16];
    std::snprintf(number, sizeof number, "%d   ", layer);
    items.push_back(number + doc.GetLayerName(layer));
  }
  return items;
}

// True means that the id belongs here, not that something changed: a hatch style command without a
// selected hatch also returns true.
bool RunInfoBoxCommand(CHALVDoc& doc, std::uint16_t id, InfoBoxHost& host) {
  switch (id) {
    case kCmdInfoBox: OnInfoBox(host); return true;
    case kCmdCloseInfoBox: ClosePanel(host); return true;
    case kCmdCloseChangeMaterial: OnCloseChangeMaterial(doc, host); return true;
    case kCmdLineStyle:
    case kCmdArrowStyle:
    case kCmdTextOptions:
    case kCmdDimensionStyle:
    case kCmdPointMarkStyle:
    case kCmdMaterialStyle:
    case kCmdLineStyleAttributes: OnStyleDialog(id, host); return true;
    case kCmdColorToSelection: OnColorToSelection(doc); return true;
    case kCmdHatchStyle: OnHatchStyle(doc, host); return true;
    case kCmdColor: OnColor(doc, host); return true;
    case kCmdExpand: OnExpand(doc, host); return true;
    default: return false;
  }
}

// The host may be null; then only the button's state is set. Losing the selection also closes an
// open panel.
void UpdateExpandButton(const CHALVDoc& doc, InfoBoxHost* host, DocCommandUpdate& item) {
  std::int32_t first = -1;
  if (!doc.FindFirstSelected(first)) {
    item.Enable(false);
    if (host) {
      ClosePanel(*host);
      host->EnableLayerList(false);
    }
    return;
  }
  item.Enable(true);
  if (!host) return;
  // Filled only while empty, so the layer names are not read again on each update.
  if (host->LayerListCount() == 0) host->FillLayerList(InfoBoxLayerItems(doc));
  // The position passed is one above the layer number: layer 0 selects 1.
  host->SelectLayer(doc.GetEntityLayer(first) + 1);
  host->EnableLayerList(true);
}
