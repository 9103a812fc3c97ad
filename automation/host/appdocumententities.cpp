// A drawing's entities, selection by entity and view windows for its
// automation clients.

#include <vector>

#include "app/halvapp.h"
#include "automation/host/appdocumentgroups.h"
#include "commands/edit/cmdexec.h"
#include "core/coordrange.h"
#include "core/saturate.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/textcontent.h"
#include "files/nativereaditems.h"
#include "frame/bars/coordbar.h"
#include "frame/bars/hvcontrols.h"
#include "frame/childframe.h"
#include "frame/mainframe.h"
#include "platform/window/messages.h"
#include "platform/window/window.h"
#include "view/halvview.h"
#include "view/zoom.h"

namespace automation {

namespace {

// DrawSelectionHandles' modes and ClearSelection's everything.
constexpr int kEraseMarkers = 2;
constexpr int kDrawMarkers = 1;
constexpr int kDeselectAll = 1;
// CHALVCmdExec::SelectEntity: select, with the marks of free entity or member.
constexpr int kSelect = 1;
constexpr int kMarksByMembership = -1;

class AppDocumentEntities : public DocumentEntities {
 public:
  AppDocumentEntities(CHALVApp& app, CHALVDoc& doc) : app_(app), doc_(doc) {}

  bool ReadHeader(std::int32_t index, EntityHeader& header) override {
    if (!IsEntity(index)) return false;
    EntityRecord r{};
    doc_.GetEntityRecord(index, r);
    header.color = r.color;
    header.lineThickness = r.lineThickness;
    header.lineScale = r.lineScale;
    header.firstPoint = r.firstPoint;
    header.stringId = r.stringId;
    header.group = r.group;
    header.solid = r.solid;
    header.material = static_cast<std::int16_t>(r.material);
    header.entityType = r.entityType;
    header.pointCount = static_cast<std::int16_t>(r.pointCount);
    header.layer = r.layer;
    header.mark = r.mark;
    header.smooth = r.smooth;
    header.lineType = r.lineType;
    return true;
  }

  std::string ReadText(std::int32_t index) override {
    if (!IsEntity(index) || doc_.GetEntityStringId(index) == 0) return {};
    char buffer[kMaxEntityTextBytes + 1] = {};
    doc_.GetStringChars(buffer, doc_.GetEntityStringId(index), static_cast<int>(kMaxEntityTextBytes));
    buffer[kMaxEntityTextBytes] = '\0';
    return buffer;
  }

  bool ReadPoint(std::int32_t index, int n, double xyz[3]) override {
    const std::int32_t at = PointIndex(index, n);
    if (at < 0) return false;
    PointRecord p{};
    doc_.GetPoints(&p, 1, at);
    const double* origin = doc_.GetOrigin();
    const double unit = Unit();
    xyz[0] = (p.x - origin[0]) / unit;
    xyz[1] = (p.y - origin[1]) / unit;
    xyz[2] = (p.z - origin[2]) / unit;
    return true;
  }

  EntityWrite WritePoint(std::int32_t index, int n, const double xyz[3]) override {
    if (!IsEntity(index)) return EntityWrite::kNoEntity;
    const std::int32_t at = PointIndex(index, n);
    if (at < 0) return EntityWrite::kBadValue;
    PointRecord p{};
    doc_.GetPoints(&p, 1, at);  // its flag byte stays
    const double* origin = doc_.GetOrigin();
    const double unit = Unit();
    p.x = xyz[0] * unit + origin[0];
    p.y = xyz[1] * unit + origin[1];
    p.z = xyz[2] * unit + origin[2];
    // What a read of the drawing would refuse is never stored.
    if (!InCoordinateRange(p)) return EntityWrite::kBadValue;
    if (!doc_.PutPoints(&p, 1, at, 0)) return EntityWrite::kBadValue;
    // Picking and fitting go by the extents points: they follow the point.
    doc_.UpdateEntityExtents(index, 1);
    return EntityWrite::kDone;
  }

  EntityWrite WriteField(std::int32_t index, EntityField field, double value) override {
    if (!IsEntity(index)) return EntityWrite::kNoEntity;
    // Integer fields come as whole numbers within their range (checked before).
    const std::int32_t whole = SaturateToInt32(value);
    switch (field) {
      case EntityField::kMark: {
        const bool wasSelected = (doc_.GetEntityFlags(index) & kMarkSelected) != 0;
        doc_.SetEntityFlags(index, whole);
        const bool selected = (whole & kMarkSelected) != 0;
        if (selected != wasSelected) doc_.SetSelectionListMember(index, selected ? 1 : 0);
        return EntityWrite::kDone;  // the drawing stays as modified as it was
      }
      case EntityField::kSmooth: doc_.SetEntitySmooth(index, whole); break;
      case EntityField::kColor: doc_.SetEntityColor(index, whole); break;
      case EntityField::kLayer:
        doc_.SetEntityLayer(index, whole);
        doc_.UpdateLayerUsage();
        ShowCurrentLayerInBar();
        break;
      // The reader's conversion of a stored double into the record's float.
      case EntityField::kLineThickness: doc_.SetEntityThickness(index, nativeitems::ToFloat(value, 0.0f)); break;
      case EntityField::kLineScale: doc_.SetEntityLineScale(index, nativeitems::ToFloat(value, 1.0f)); break;
      case EntityField::kLineType: doc_.SetEntityLineType(index, whole); break;
      case EntityField::kMaterial:
        if (whole < 0 || whole >= doc_.Materials().GetCount()) return EntityWrite::kBadValue;
        doc_.SetEntityMaterial(index, static_cast<std::uint16_t>(whole));
        break;
    }
    doc_.SetModifiedFlag();
    return EntityWrite::kDone;
  }

  EntityWrite WriteText(std::int32_t index, const std::string& stored, std::int32_t& stringId) override {
    if (!IsEntity(index)) return EntityWrite::kNoEntity;
    if (doc_.GetEntityStringId(index) == 0) return EntityWrite::kNoText;
    CHALVView* view = doc_.ActiveDrawingView();
    if (view) view->DrawEntityInViews(index, 1, 1, 1);
    const bool replaced = ReplaceEntityString(doc_, index, stored);
    if (replaced) {
      const unsigned type = doc_.GetEntityType(index);
      // A text with its font part gets a base line as long as its content.
      if (view && stored.find(kFontSuffixMarker) != std::string::npos && (type == kEntText3D || type == kEntText2D)) {
        const double width = TextContentWidth(doc_, index);
        if (width > 0.0) SetTextBaseLength(doc_, index, width);
      }
      doc_.UpdateEntityExtents(index, 1);
      doc_.SetModifiedFlag();
      stringId = doc_.GetEntityStringId(index);
    }
    if (view) view->DrawEntityInViews(index, 0, 1, 1);
    return replaced ? EntityWrite::kDone : EntityWrite::kBadValue;
  }

  void ClearResult() override {
    doc_.m_nReturnValue = 0;
    doc_.m_nPendingInput = 0;
  }
  std::int16_t ResultWord() override { return static_cast<std::int16_t>(doc_.m_nPendingInput); }
  void SetCurrentEntityNumber(std::int32_t number) override { currentEntity_ = number; }

  std::int32_t SelectedAt(std::int32_t n) override {
    if (n < 0 || n >= doc_.GetEntityCount()) return -1;
    return doc_.FindNthSelected(n + 1) - 1;
  }

  void SelectEntity(std::int32_t index, bool add) override {
    if (index < 0) {
      doc_.DrawSelectionHandles(kEraseMarkers);
      doc_.ClearSelection(kDeselectAll);
      return;
    }
    if (index >= doc_.GetEntityCount()) return;
    Select(HeaderOf(index), add && doc_.CountSelected() > 0);
  }

  void SelectLastEntity() override {
    const std::int32_t count = doc_.GetEntityCount();
    if (count > 0) Select(HeaderOf(count - 1), false);
  }

  std::int16_t ViewCount() override { return static_cast<std::int16_t>(CHALVZoom(&doc_).CountViews()); }
  std::int16_t ActiveViewNumber() override { return static_cast<std::int16_t>(CHALVZoom(&doc_).ActiveViewNumber()); }
  void ActivateView(std::int16_t number) override { CHALVZoom(&doc_).ActivateViewByNumber(number); }
  void CloseView(std::int16_t number) override {
    const std::vector<CHALVView*> views = DocumentViews(&doc_);
    if (views.size() != 1) {
      CHALVZoom(&doc_).CloseViewByNumber(number);
      return;
    }
    // The drawing's last window takes the drawing with it: its close box
    // is posted (asking about unsaved changes as a click does), since the
    // drawing may not go while its own member runs.
    CHALVFrame* frame = number == 1 && app_.m_pDocTemplate ? app_.m_pDocTemplate->FrameOfView(views.front()) : nullptr;
    if (frame) app_.m_messageLoop.PostMessage(frame->Handle(), platform::kWmClose, 0, 0);
  }

  void CommandView(std::int16_t number, ViewCommand command) override {
    CHALVZoom zoom(&doc_);
    const std::vector<CHALVView*> views = DocumentViews(&doc_);
    CHALVView* target = nullptr;
    if (views.size() == 1) {
      if (number == 1) target = zoom.StepView();
    } else {
      // The active view is passed over: its own number acts on none.
      CHALVView* active = zoom.StepView();
      for (CHALVView* v : views)
        if (v != active && v->windowNumber == number) {
          target = v;
          break;
        }
    }
    CHALVFrame* frame = target && app_.m_pDocTemplate ? app_.m_pDocTemplate->FrameOfView(target) : nullptr;
    platform::ChildFrameWindow* window = frame ? frame->Window() : nullptr;
    if (!window) return;
    CHALVView* active = zoom.StepView();
    switch (command) {
      case ViewCommand::kMinimize: window->Minimize(); break;
      case ViewCommand::kMaximize: window->Maximize(); break;
      case ViewCommand::kRestore: window->Restore(); break;
    }
    // The window system may hand the activation to the window just changed:
    // the active one stays, or a minimised window could never be restored
    // (the active window is passed over).
    if (active && active != target && zoom.StepView() != active) zoom.ActivateViewByNumber(active->windowNumber);
  }

 private:
  bool IsEntity(std::int32_t index) const { return index >= 0 && index < doc_.GetEntityCount(); }

  // Where defining point n of the entity lies in the point table; -1 when
  // it has no such point (a grid header has none of its own).
  std::int32_t PointIndex(std::int32_t index, int n) const {
    if (!IsEntity(index) || n < 0) return -1;
    EntityRecord r{};
    doc_.GetEntityRecord(index, r);
    if (r.entityType == kEntGridHeader || r.firstPoint < 0 || n >= r.pointCount) return -1;
    return r.firstPoint + n;
  }

  double Unit() const { return doc_.m_dDrawingUnit > 0.0 ? doc_.m_dDrawingUnit : 1.0; }

  // A grid row stands for its grid: the header before it.
  std::int32_t HeaderOf(std::int32_t index) const {
    if (doc_.GetEntityType(index) != kEntGridRow) return index;
    std::int32_t at = index;
    while (at > 0 && doc_.GetEntityType(at) == kEntGridRow) --at;
    return doc_.GetEntityType(at) == kEntGridHeader ? at : index;
  }

  // Selects the entity with what belongs to it, as a pick does; afresh
  // (its first point then the one handle) unless added.
  void Select(std::int32_t index, bool add) {
    // What a pick cannot take (an entity on a locked layer) a client cannot either.
    if (!(doc_.GetLayerStatus(doc_.GetEntityLayer(index)) & kLayerEditable)) return;
    doc_.DrawSelectionHandles(kEraseMarkers);
    if (!add) doc_.ClearSelection(kDeselectAll);
    CHALVCmdExec(&doc_).SelectEntity(index, kSelect, kMarksByMembership, 0);
    if (!add) {
      // A grid's handle is the first point of its first row.
      const std::int32_t owner = doc_.GetEntityType(index) == kEntGridHeader && IsEntity(index + 1) ? index + 1 : index;
      PointRecord first{};
      if (doc_.GetEntityFirstPoint(owner) >= 0 && doc_.GetEntityPointCount(owner) > 0) {
        doc_.GetPoints(&first, 1, doc_.GetEntityFirstPoint(owner));
        doc_.SetHandlePoints(&first, 1);
      }
    }
    doc_.DrawSelectionHandles(kDrawMarkers);
  }

  void ShowCurrentLayerInBar() {
    CMainFrame* frame = app_.m_pMainWnd;
    if (frame && frame->m_pCoordBar)
      if (CLayerComboBox* combo = frame->m_pCoordBar->LayerList()) combo->SetCurSel(doc_.m_nLayer);
  }

  CHALVApp& app_;
  CHALVDoc& doc_;
  std::int32_t currentEntity_ = 0;  // Entity (number): the client's own
};

}  // namespace

std::unique_ptr<DocumentEntities> MakeAppDocumentEntities(CHALVApp& app, CHALVDoc& doc, ObjectRegistry*) {
  return std::make_unique<AppDocumentEntities>(app, doc);
}

}  // namespace automation
