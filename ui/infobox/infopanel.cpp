/*
 * Holds the shared behaviour of the Info Box panels and the lookups from an entity type to its
 * panel kind, dialog template and caption. Create makes the window and calls Fill, which notes the
 * drawing, the entity and its serial before the panel's own OnFill runs. Window messages pass from
 * PanelWindow to OnWindowMessage, where OnControlCommand gets the first say and the common buttons
 * come after. A change to the entity starts with EditTarget, which checks the noted state against
 * the drawing, and is then wrapped in an Edit, whose constructor opens the undo step and erases
 * the entity and whose destructor draws it again.
 */
#include "ui/infobox/infopanel.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/coresettings.h"
#include "app/halvapp.h"
#include "core/format.h"
#include "core/scopedvalue.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/mainframe.h"
#include "platform/dialogs/dialog.h"
#include "platform/system/stringtable.h"
#include "platform/window/window.h"
#include "ui/dialogs/command/optionfields.h"
#include "ui/infobox/panelitems.h"
#include "view/halvview.h"

namespace {

constexpr char kPlaceSection[] = "Infobox";
constexpr char kPlaceLeft[] = "Left";
constexpr char kPlaceTop[] = "Top";
constexpr unsigned kStrInfoBox = 64236;
constexpr unsigned kStrGroup = 64097;
constexpr unsigned kStrSolid = 23;

// Ties an entity type to the string id and wording of its name. Types may share a name: both text
// types use string 16, and the grid header and rows use 64098.
struct TypeName {
  unsigned type;
  unsigned string;
  const char* text;
};
// The caption names by entity type.
constexpr TypeName kTypeNames[] = {
    {kEntVector, 14, "Vector"},           {kEntEllipse, 15, "Ellipse"},
    {kEntText3D, 16, "Text"},             {kEntCurve, 64227, "Curve"},
    {kEntEllipseArc, 64266, "Ellipse/Arc"}, {kEntBezier, 20, "Bezier"},
    {kEntBezierCurve, 64107, "Bezier Curve"}, {kEntText2D, 16, "Text"},
    {kEntAttribute, 64225, "Attribute"},  {kEntCircleArc, 64116, "Circle/Arc"},
    {kEntHatch, 64342, "Hatch"},          {kEntTextArc, 64250, "Text Arc"},
    {kEntArrow, 64226, "Arrow"},          {kEntSymbol, 64258, "Symbol"},
    {kEntPlane, 24, "Plane"},             {kEntGridHeader, 64098, "Grid"},
    {kEntGridRow, 64098, "Grid"},         {kEntPointMark, 64259, "Point Mark"},
    {kEntBitmap, 64128, "Bitmap"},
};

struct KindTemplate {
  int kind;
  std::uint16_t templateId;
};
constexpr KindTemplate kKindTemplates[] = {
    {kPanelSymbol, 8139},    {kPanelMultiple, 8141}, {kPanelVector, 8155},       {kPanelCircleArc, 8136},
    {kPanelPlane, 8142},     {kPanelText, 8146},     {kPanelBitmap, 8138},       {kPanelAttribute, 8147},
    {kPanelTextArc, 8145},   {kPanelDimension, 8143}, {kPanelPointMark, 8134},   {kPanelEllipseArc, 8135},
    {kPanelHatch, 8137},     {kPanelArrow, 8156},    {kPanelGridSolidGroup, 8144},
};

// Keeps the low 14 bits of a group or solid number, so bits set above them do not reach the
// caption: 0x4005 reads as 5.
constexpr int kIdBits = 0x3FFF;

}  // namespace

// Gives 0 for a type with no case that lies outside the dimension range. kPanelMultiple and
// kPanelGridSolidGroup are never returned, so the base ShowsType accepts no entity for a panel of
// those kinds.
int PanelKindOfType(unsigned type) {
  switch (type) {
    case kEntSymbol: return kPanelSymbol;
    case kEntVector:
    case kEntCurve:
    case kEntBezier:
    case kEntBezierCurve: return kPanelVector;
    case kEntCircleArc: return kPanelCircleArc;
    case kEntPlane: return kPanelPlane;
    case kEntText3D:
    case kEntText2D: return kPanelText;
    case kEntBitmap: return kPanelBitmap;
    case kEntAttribute: return kPanelAttribute;
    case kEntTextArc: return kPanelTextArc;
    case kEntPointMark: return kPanelPointMark;
    case kEntEllipse:
    case kEntEllipseArc: return kPanelEllipseArc;
    case kEntHatch: return kPanelHatch;
    case kEntArrow: return kPanelArrow;
    default: return type >= kEntDimFirst && type <= kEntDimLast ? kPanelDimension : 0;
  }
}

// The kind may carry sub kind bits, which the mask removes before the comparison. 0 means the
// table has no template for it.
std::uint16_t PanelTemplateOfKind(int kind) {
  for (const KindTemplate& k : kKindTemplates)
    if (k.kind == (kind & kPanelKindMask)) return k.templateId;
  return 0;
}

// An unknown type gives an empty name, which leaves a caption such as "Info Box-- (12)".
std::string EntityTypeCaptionName(unsigned type) {
  for (const TypeName& t : kTypeNames)
    if (t.type == type) return platform::ResString(t.string, t.text);
  if (type >= kEntDimFirst && type <= kEntDimLast) return platform::ResString(64228, "Dimension");
  return {};
}

// A group number wins over a solid number, and both win over the type. An entity in group 3 and
// solid 7 reads "Info Box--Group (3)"; a vector in neither, at index 12, reads "Info Box--Vector
// (12)".
std::string InfoBoxCaption(const EntityRecord& record, std::int32_t index) {
  std::string caption = platform::ResString(kStrInfoBox, "Info Box") + "--";
  char number[32];
  if (const int group = record.group & kIdBits; group != 0) {
    std::snprintf(number, sizeof number, " (%d)", group);
    return caption + platform::ResString(kStrGroup, "Group") + number;
  }
  if (const int solid = record.solid & kIdBits; solid != 0) {
    std::snprintf(number, sizeof number, " (%d)", solid);
    return caption + platform::ResString(kStrSolid, "Solid") + number;
  }
  std::snprintf(number, sizeof number, " (%ld)", static_cast<long>(index));
  return caption + EntityTypeCaptionName(record.entityType) + number;
}

std::string LengthText(double value) {
  std::string text;
  FormatTrimmed(text, value, kPrecisionFromSettings, CurrentNumberSettings());
  return text;
}

// Always two decimals, so 12.5 reads "12.50", unlike LengthText, which takes its precision from
// the settings. A text longer than 63 characters is cut.
std::string AreaText(double area) {
  char text[64];
  std::snprintf(text, sizeof text, "%1.2f", area);
  return text;
}

// Returns the selected entry counted from 0. It also returns 0 when there is no list or no point,
// so a caller has to check its count before using the result as a point index.
int RefillPointList(platform::Dialog* window, int count) {
  if (!window || !window->HasDlgItem(kIdPointList)) return 0;
  // Read before the refill, because emptying the list loses the selection.
  int chosen = window->GetCurSel(kIdPointList);
  count = std::max(count, 0);
  // Long point lists are filled again only when their length changes.
  if (window->ListViewItemCount(kIdPointList) != count) {
    if (platform::ListBoxSink* list = window->ListBox(kIdPointList)) {
      list->ResetContent();
      char text[16];
      for (int i = 1; i <= count; ++i) {
        std::snprintf(text, sizeof text, "%d", i);
        list->AddString(text);
      }
    }
  }
  if (count == 0) return 0;
  // Keeps the user's place where it can: entry 7 of a list that shrinks to 5 becomes entry 4, and
  // no selection becomes the first entry.
  chosen = std::clamp(chosen, 0, count - 1);
  window->SetCurSel(kIdPointList, chosen);
  return chosen;
}

// ---- The window -------------------------------------------------------------------

class CInfoPanel::PanelWindow : public platform::Dialog {
 public:
  PanelWindow(CInfoPanel& panel, platform::MessageLoop& loop, const platform::DialogTemplate& dialogTemplate,
              const platform::FrameWindow* owner)
      : Dialog(loop, dialogTemplate, owner), panel_(panel) {
    SetControlNotifications(true);
  }
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override {
    // The caption's close hides the panel as Esc does.
    if (message == platform::kWmClose)
      return panel_.OnWindowMessage(platform::kWmCommand, platform::MakeCommandWParam(platform::kIdCancelButton, 0), 0);
    // Nothing goes on to Dialog::WindowProc, so OK and Cancel do only what OnWindowMessage makes
    // of them.
    return panel_.OnWindowMessage(message, wParam, lParam);
  }

 private:
  CInfoPanel& panel_;
};

CInfoPanel::CInfoPanel(int kind, std::uint16_t templateId, CMainFrame& frame)
    : frame_(frame), kind_(kind), templateId_(templateId) {}

// Defined here, where PanelWindow is a complete type, because destroying window_ needs its full
// definition.
CInfoPanel::~CInfoPanel() = default;

platform::Dialog* CInfoPanel::Window() const { return window_.get(); }

bool CInfoPanel::IsVisible() const { return window_ && window_->IsVisible(); }

void CInfoPanel::Show() {
  // The drawing view keeps the keyboard: the panel is shown beside it.
  if (window_) window_->ShowModeless(false);
}

void CInfoPanel::Hide() {
  if (window_) window_->Hide();
}

// Returns false before any window is made when the window system, the frame's message loop or the
// template is missing.
bool CInfoPanel::Create(CHALVDoc& doc, std::int32_t& panelKind) {
  if (!platform::HaveWindowSystem() || !frame_.Loop()) return false;
  const platform::DialogTemplate* found = platform::FindDialogTemplate(templateId_);
  if (!found) return false;
  window_ = std::make_unique<PanelWindow>(*this, *frame_.Loop(), *found, frame_.Window());
  // Keys the panel leaves unused reach the frame's accelerators.
  window_->SetKeyFrame(frame_.Window());
  std::int32_t first = -1;
  doc.FindFirstSelected(first);
  // Runs after the window exists, since it may set the caption. It also writes the sub kind into
  // the caller's panelKind.
  Fill(doc, first, panelKind);
  return true;
}

void CInfoPanel::Fill(CHALVDoc& doc, std::int32_t entity, std::int32_t& panelKind) {
  doc_ = &doc;
  entity_ = entity;
  EntityRecord record{};
  doc.GetEntityRecord(entity, record);
  // An index alone does not identify an entity once others are deleted, so EditTarget compares
  // this serial too.
  serial_ = record.serial;
  color_ = record.color;
  if (const CHALVApp* app = HalvApp()) coordSystem_ = app->m_nCoordSystem;
  const int subKind = SubKindOf(doc, record) & kPanelSubKindMask;
  // The caption is touched only when the sub kind changes, and the other bits of panelKind are
  // kept.
  if ((panelKind & kPanelSubKindMask) != subKind) {
    panelKind = (panelKind & ~kPanelSubKindMask) | subKind;
    if (const std::string title = TitleOfSubKind(subKind); !title.empty() && window_) window_->SetCaption(title);
  }
  // Comes last, so that OnFill finds the drawing, entity, colour and coordinate system already
  // noted.
  OnFill(doc, record);
}

int CInfoPanel::SubKindOf(const CHALVDoc&, const EntityRecord&) const { return 0; }
std::string CInfoPanel::TitleOfSubKind(int) const { return {}; }

bool CInfoPanel::ShowsType(unsigned type) const { return PanelKindOfType(type) == kind_; }

void CInfoPanel::SavePosition() const {
  if (!window_) return;
  const platform::Rect placed = window_->WindowRect();
  WriteIniInt(kPlaceSection, kPlaceLeft, placed.left);
  WriteIniInt(kPlaceSection, kPlaceTop, placed.top);
}

// The window is hidden, not destroyed, so Show can bring it back. Focus moves to the drawing only
// after the panel has gone.
void CInfoPanel::OnCancel() {
  SavePosition();
  Hide();
  FocusActiveView();
}

platform::LResult CInfoPanel::OnWindowMessage(platform::MsgId message, platform::WParam wParam,
                                              platform::LParam lParam) {
  // Counts the handlers now running, nested ones included. The scope restores the earlier depth on
  // every return below.
  const ScopedValue<int> depth(handlerDepth_, handlerDepth_ + 1);
  if (message == platform::kWmDrawItem) return OnDrawItem(*reinterpret_cast<const platform::DrawItem*>(lParam)) ? 1 : 0;
  if (message != platform::kWmCommand) return 0;
  const int id = platform::CommandIdOf(wParam);
  const std::uint16_t code = platform::CommandOriginOf(wParam);
  // A true result claims the command, even one from OK or Cancel, and the common handling is then
  // skipped.
  if (OnControlCommand(id, code)) return 0;
  // Code 0 is a button click; other notifications that nobody claimed end here.
  if (code != 0) return 0;
  switch (id) {
    case platform::kIdOkButton: OnOK(); break;
    case platform::kIdCancelButton: OnCancel(); break;
    // Unlike Cancel, this leaves the keyboard focus where the hiding puts it.
    case kIdClosePanel:
      SavePosition();
      Hide();
      break;
    case kIdSameAs:
    case kIdSameAsGroupPanel:
      FocusActiveView();
      // Posted rather than called, so that this handler can finish before the command runs.
      frame_.PostFrameCommand(kCmdSameAsCommand, 0);
      break;
    default: break;
  }
  return 0;
}

bool CInfoPanel::OnControlCommand(int, std::uint16_t) { return false; }
// Paints only the two Same As buttons and returns false for other items. An override has to pass
// on what it does not draw, or these buttons stay blank.
bool CInfoPanel::OnDrawItem(const platform::DrawItem& item) {
  if (item.controlId != kIdSameAs && item.controlId != kIdSameAsGroupPanel) return false;
  DrawSameAsButton(item);
  return true;
}

void CInfoPanel::UpdateData(bool save) {
  const OptionExchangeScope guard;
  DoDataExchange(save);
}

void CInfoPanel::ExchangeField(bool save, int controlId, double& value, bool& entered, FieldRange range) {
  const NumericField field{controlId, range.minimum, range.maximum, kEntryCoordPrecision, kFieldLength};
  ExchangeNumber(window_.get(), save, field, value, &entered);
}

// A field counts as entered as soon as it gets the focus, whether or not its text changes. The
// true result lets a caller treat the notification as handled.
bool CInfoPanel::NoteEntered(std::uint16_t code, bool& entered) {
  if (code != platform::kEnSetFocus) return false;
  entered = true;
  return true;
}

// doc_ is only compared with the active drawing, not followed, because the drawing it points to
// may be closed. On null a refresh has been requested and the caller should stop.
CHALVDoc* CInfoPanel::LiveDocument() {
  if (doc_ && frame_.GetActiveChildDocument() == doc_) return doc_;
  frame_.RequestInfoBoxRefresh();
  return nullptr;
}

std::optional<CInfoPanel::Target> CInfoPanel::EditTarget() {
  // A panel whose drawing went, or whose entity was deleted or replaced,
  // shows something else after the refresh; it writes nothing now.
  const bool sameDrawing = doc_ && frame_.GetActiveChildDocument() == doc_;
  // The order matters: the drawing is confirmed before doc_ is followed, and the index is checked
  // before the record is read.
  if (sameDrawing && entity_ >= 0 && entity_ < doc_->GetEntityCount()) {
    Target target{doc_, entity_, {}};
    doc_->GetEntityRecord(entity_, target.record);
    // A different entity that has moved to the same index fails on its serial. One that was
    // deselected, or changed to a type this panel does not show, fails on the other two tests.
    if (target.record.serial == serial_ && (target.record.mark & kMarkSelected) &&
        ShowsType(target.record.entityType))
      return target;
  }
  frame_.RequestInfoBoxRefresh();
  return std::nullopt;
}

// Has to be made before the caller writes its change, so that the undo step opens on the old state
// and the erase works from the old shape.
CInfoPanel::Edit::Edit(const Target& target, std::uint16_t undoCommand, bool handles)
    : doc_(*target.doc),
      entity_(target.entity),
      handles_(handles),
      step_(doc_, undoCommand, nullptr, 0),
      redraw_(doc_, ShadingModeSetting()) {
  if (handles_) doc_.DrawSelectionHandles(2);
  redraw_.Erase(entity_);
}

// Runs when the caller's scope ends, so the new record and points must be stored by then. The
// extents are updated before the entity is drawn, and the handles go on top at the end.
CInfoPanel::Edit::~Edit() {
  if (extents_) doc_.UpdateEntityExtents(entity_, 1);
  redraw_.Draw(entity_);
  redraw_.Finish();
  if (handles_) doc_.DrawSelectionHandles(1);
}

// A negative point count gives an empty list. With a negative firstPoint the list keeps its length
// but holds zeroed points.
std::vector<PointRecord> CInfoPanel::ReadPoints(const CHALVDoc& doc, const EntityRecord& record) {
  std::vector<PointRecord> points(static_cast<std::size_t>(std::max<std::int32_t>(record.pointCount, 0)));
  if (!points.empty() && record.firstPoint >= 0)
    doc.GetPointsRelative(points.data(), record.pointCount, record.firstPoint);
  return points;
}

// Rejects a list with one NaN or infinite coordinate in it; an empty list passes.
bool CInfoPanel::AllFinite(const std::vector<PointRecord>& points) {
  return std::all_of(points.begin(), points.end(), [](const PointRecord& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
  });
}

void CInfoPanel::FocusField(int controlId, bool selectText) {
  if (!window_) return;
  window_->SetFocusToDlgItem(controlId);
  if (selectText) window_->SelectDlgItemText(controlId);
}

int CInfoPanel::FocusedControl() const { return window_ ? window_->FocusedDlgItem() : -1; }

// Goes to the view of the drawing that is active now, which need not be the one the panel was
// filled from. Without a view nothing happens.
void CInfoPanel::FocusActiveView() {
  CHALVDoc* doc = frame_.GetActiveChildDocument();
  CHALVView* view = doc ? doc->ActiveDrawingView() : nullptr;
  if (!view) return;
  view->TakeKeyboardFocus();
  view->lostFocus = 0;
}

void CInfoPanel::FocusMainFrame() {
  if (platform::FrameWindow* window = frame_.Window(); window && window->IsVisible()) window->Activate();
}

// The result is finite and not 0, so callers can divide by it. A missing drawing or a unit of 0
// gives 1.0.
double CInfoPanel::UnitScale() const {
  const double unit = doc_ ? doc_->m_dDrawingUnit : 1.0;
  return unit != 0.0 && std::isfinite(unit) ? unit : 1.0;
}

bool CInfoPanel::GeographicAngle() {
  const CHALVApp* app = HalvApp();
  return app && app->m_nGeographicAngle != 0;
}

// Reads the type afresh at each call and gives 0 when the panel has no drawing or its entity index
// is out of range.
std::int32_t MultiplePanelEntityType(const CInfoPanel& panel) {
  const CHALVDoc* doc = panel.Document();
  if (!doc || panel.Entity() < 0 || panel.Entity() >= doc->GetEntityCount()) return 0;
  EntityRecord record{};
  doc->GetEntityRecord(panel.Entity(), record);
  return static_cast<std::int32_t>(record.entityType);
}
