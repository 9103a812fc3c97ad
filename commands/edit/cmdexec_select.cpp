// Selection by pick: the entity under the entered point with the entities
// that belong with it.

#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "document/doctypes.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "document/selectionfilter.h"
#include "frame/mainframe.h"
#include "frame/userbreak.h"
#include "ui/infobox/objecteditdialog.h"

namespace {

constexpr std::int32_t kShiftKey = 4;  // add to the selection: toggle the hit
constexpr std::int32_t kPickAperture = 20;
constexpr std::int32_t kSelectPickFlags = kPickEditableOnly | kPickRegionFallback;
constexpr int kMemberMark = 0x10;

bool OnEditableLayer(const CHALVDoc& doc, std::int32_t entity) {
  return (doc.GetLayerStatus(doc.GetEntityLayer(entity)) & kLayerEditable) != 0;
}

// The entities that go with e: its group (first), else its solid, else
// itself with a grid header's rows.
std::vector<std::int32_t> Belonging(const CHALVDoc& doc, std::int32_t e, bool& member) {
  const std::int16_t group = doc.GetEntityGroup(e);
  const std::int16_t solid = doc.GetEntitySolid(e);
  std::vector<std::int32_t> out;
  member = group != 0 || solid != 0;
  if (member) {
    for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i)
      if (group != 0 ? doc.GetEntityGroup(i) == group : doc.GetEntitySolid(i) == solid) out.push_back(i);
    return out;
  }
  out.push_back(e);
  if (doc.GetEntityType(e) == kEntGridHeader) {
    const std::int32_t last = std::min(e + doc.GetEntityPointCount(e), doc.GetEntityCount() - 1);
    for (std::int32_t i = e + 1; i <= last; ++i) out.push_back(i);
  }
  return out;
}

// Unless the shading mode repaints by box, an entity whose selection
// changed is drawn again (a grid header with its rows).
void ShowSelectionChange(CHALVView* view, bool shadingMode, std::int32_t entity) {
  if (view && !shadingMode) view->DrawEntityInViews(entity, 0, 1, 1);
}

}  // namespace

void CHALVCmdExec::SelectEntity(std::int32_t entity, int select, int markBits, int noRebuild) {
  CHALVDoc& doc = *m_pDocument;
  if (entity < 0 || entity >= doc.GetEntityCount()) return;
  bool member = false;
  const std::vector<std::int32_t> all = Belonging(doc, entity, member);
  const int mark = markBits == -1 ? (member ? kMemberMark : 0) : markBits;
  if ((doc.GetEntityFlags(entity) & kMarkSelected) == (select & kMarkSelected)) return;
  const bool shadingMode = ShadingModeSetting();
  CHALVView* view = ActiveViewOf(doc);
  const int flagByte = (select & kMarkSelected) | mark;
  if (!member) {
    // The header's flag byte goes to its rows (Belonging lists them).
    for (std::int32_t i : all) doc.SetEntityFlags(i, flagByte);
    ShowSelectionChange(view, shadingMode, entity);
  } else {
    for (std::int32_t i : all) {
      if (!OnEditableLayer(doc, i)) {
        // A group with a locked member cannot be selected.
        for (std::int32_t j : all) doc.SetEntityFlags(j, mark);
        return;
      }
    }
    bool broken = false;
    for (std::int32_t i : all) {
      doc.SetEntityFlags(i, flagByte);
      // After a break the rest is still selected, only not drawn.
      if (!broken && PollUserBreak(kBreakOnEscape)) broken = true;
      if (!broken && doc.GetEntityType(i) != kEntGridRow) ShowSelectionChange(view, shadingMode, i);
    }
  }
  // The Object Edit dialog's member lines follow the selection.
  if (CMainFrame* frame = AppMainFrame())
    if (CObjectEditDialog* dialog = frame->GetVisibleObjectEditDialog())
      dialog->FollowSelection(entity, (select & kMarkSelected) != 0, member && doc.GetEntityGroup(entity) != 0);
  if (!noRebuild) doc.RebuildSelectionList();
}

void CHALVCmdExec::SelectMatchingEntities(std::int32_t flags) {
  CHALVDoc& doc = *m_pDocument;
  std::vector<PointRecord> points(CHALVDoc::kCommandMaxPoints);
  std::int32_t count = 0;
  doc.CopyCommandPoints(points.data(), count);
  std::int32_t found = -1;
  CHALVView* view = ActiveViewOf(doc);
  if (view && count > 0) {
    PointRecord probe[3] = {points[0], points[0], points[0]};
    std::int32_t entity = -1;
    std::int32_t index = 0;
    std::int32_t part = 0;
    const PickRequest request{*view, probe, &entity, &index, &part, kSelectPickFlags, kPickAperture, nullptr, -1};
    if (PickEntity(request) && entity >= 0 && OnEditableLayer(doc, entity)) {
      // A grid surface is selected by its header, and filtered as one.
      std::int32_t target = entity;
      while (target > 0 && doc.GetEntityType(target) == kEntGridRow) --target;
      bool member = false;
      const std::vector<std::int32_t> all = Belonging(doc, target, member);
      bool editable = true;
      for (std::int32_t i : all) editable = editable && OnEditableLayer(doc, i);
      if (editable && PassesSelectionFilter(doc, target)) found = target;
      const CHALVApp* app = HalvApp();
      if (found >= 0 && app && app->m_n2DSelect) {
        PointRecord snapped = points[0];
        snapped.x = probe[0].x;
        snapped.y = probe[0].y;
        snapped.z = probe[0].z;
        doc.SetCommandPoint(snapped, 0);
      }
    }
  }
  if (found < 0) {
    if (!(flags & kShiftKey)) doc.ClearSelection(0);
    return;
  }
  const bool selected = (doc.GetEntityFlags(found) & kMarkSelected) != 0;
  if (!(flags & kShiftKey)) {
    doc.ClearSelection(0);
    SelectEntity(found, 1, -1, 0);
  } else {
    SelectEntity(found, selected ? 0 : 1, -1, 0);
  }
  // The members' working marks end with the pick.
  doc.ClearSelection(CHALVDoc::kClearSelectionNoInfoBox | kMemberMark);
}
