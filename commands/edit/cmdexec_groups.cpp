// Groups and solids of the selection, Selection Explode and Vector
// Convert, Text Convert and VRML anchors.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "commands/edit/editresults.h"
#include "core/plane.h"
#include "document/doctypes.h"
#include "document/explode.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

// The id part of the group word; the two bits above it are working bits.
constexpr std::int32_t kGroupIdBits = 0x3FFF;
// The explode source mark: deleted at the end of the command.
constexpr std::uint8_t kExplodeSourceMark = 0x80;
constexpr int kTextBoxPoints = 4;
constexpr double kDegreesPerRadian = 180.0 / kHalfTurn;

// The kinds each explode command replaces, zero-terminated.
constexpr char kSelectionExplodeTypes[] = {75, 74, 77, 80, 76, 81, 79, 78, 26, 70, 24, 32, 17, 0};
constexpr char kVectorConvertTypes[] = {16, 4, 11, 12, 2, 7, 5, 3, 13, 22, 31, 32, 17, 0};

// The selected entities other than grid rows: the list while it holds
// them all, else the table by the selected bit.
std::vector<std::int32_t> SelectedOwners(const CHALVDoc& doc) {
  if (doc.GetSelectionListCount() <= kSelectionListMax) return doc.GetSelectionListIndices();
  std::vector<std::int32_t> found;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if ((doc.GetEntityFlags(e) & kMarkSelected) && doc.GetEntityType(e) != kEntGridRow) found.push_back(e);
  return found;
}

// The entity and, for a grid header, the rows that follow it.
template <typename Each>
void ForEntityAndRows(const CHALVDoc& doc, std::int32_t e, Each&& each) {
  each(e);
  if (doc.GetEntityType(e) != kEntGridHeader) return;
  const std::int32_t rows = doc.GetEntityPointCount(e);
  for (std::int32_t row = e + 1; row <= e + rows && row < doc.GetEntityCount(); ++row) each(row);
}

}  // namespace

int CHALVCmdExec::DefineGroup() {
  CHALVDoc& doc = *m_pDocument;
  if (!doc.HasSelection()) return -1;
  // A full set gives 0: the entities then belong to no group.
  const int id = doc.GetFreeGroupId();
  doc.UseGroupId(id);
  for (const std::int32_t e : SelectedOwners(doc))
    ForEntityAndRows(doc, e, [&](std::int32_t k) { doc.SetEntityGroup(k, static_cast<std::int16_t>(id)); });
  return id;
}

void CHALVCmdExec::DefineSolid() {
  CHALVDoc& doc = *m_pDocument;
  if (!doc.HasSelection()) return;
  const int id = doc.GetFreeSolidId();
  doc.UseSolidId(id);
  for (const std::int32_t e : SelectedOwners(doc))
    ForEntityAndRows(doc, e, [&](std::int32_t k) { doc.SetEntitySolid(k, static_cast<std::int16_t>(id)); });
  // No id left: nothing became a solid, and "no solid" has no name.
  if (id == 0) return;
  char name[32];
  std::snprintf(name, sizeof name, "Solid %d", id);
  doc.SetSolidName(id, name);
}

void CHALVCmdExec::ExplodeGroup() {
  CHALVDoc& doc = *m_pDocument;
  if (!doc.HasSelection()) return;
  doc.DrawSelectionHandles(2);
  doc.SetHandlePoints(nullptr, 0);
  for (const std::int32_t e : SelectedOwners(doc)) {
    const int id = doc.GetEntityGroup(e) & kGroupIdBits;
    if (id != 0) doc.FreeGroupId(id, 1);
  }
  doc.ClearSelection(0);
}

void CHALVCmdExec::ExplodeSolid() {
  CHALVDoc& doc = *m_pDocument;
  if (!doc.HasSelection()) return;
  doc.DrawSelectionHandles(2);
  doc.SetHandlePoints(nullptr, 0);
  for (const std::int32_t e : SelectedOwners(doc)) {
    // Stored solid ids are positive; no working marker is left between
    // commands.
    const std::int16_t id = doc.GetEntitySolid(e);
    if (id > 0) doc.FreeSolidId(id, 1);
  }
  doc.ClearSelection(0);
}

void CHALVCmdExec::ExplodeSelection(std::uint16_t commandId) {
  CHALVDoc& doc = *m_pDocument;
  const char* types = commandId == kCmdVectorConvert ? kVectorConvertTypes : kSelectionExplodeTypes;
  const std::int32_t before = doc.GetEntityCount();
  doc.ClearSelection(kExplodeSourceMark);
  // The walker marks each source whose pieces it added (a grid header with
  // its rows): one the store refused stays as it was.
  ExplodeDocumentEntities(doc, types, kExplodeSelectedOnly | kExplodeMarkSources, commandId, ActiveViewOf(doc));
  const std::int32_t after = doc.GetEntityCount();
  if (after == before) return;
  doc.DrawSelectionHandles(2);
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e = before; e < after; ++e) {
    doc.SetEntityFlags(e, kMarkSelected);
    pass.Draw(e);
  }
  for (std::int32_t e = 0; e < before; ++e)
    if (doc.GetEntityFlags(e) & kExplodeSourceMark) pass.Erase(e);
  pass.Finish();
  doc.DeleteMarkedEntities(kExplodeSourceMark, 1);
  doc.RebuildSelectionList();
  if (doc.HasSelection()) {
    doc.DrawSelectionHandles(1);
  } else {
    doc.SetHandlePoints(nullptr, 0);
  }
}

void CHALVCmdExec::ConvertText(PointRecord* work) {
  CHALVDoc& doc = *m_pDocument;
  if (!work) return;
  CHALVView* view = ActiveViewOf(doc);
  // The plane of a new 3-D text lies across the view's dominant axis.
  const std::int32_t axis = view ? CHALVView::CursorPlaneAxisFor(view->currentView.viewNormal) : 2;
  const int u = (axis + 1) % 3;
  const int v = (axis + 2) % 3;
  EditRedrawPass pass(doc, ShadingModeSetting());
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (!(doc.GetEntityFlags(e) & kMarkSelected)) continue;
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    if ((r.entityType != kEntText3D && r.entityType != kEntText2D) || r.pointCount < kTextBoxPoints) continue;
    pass.Erase(e);
    doc.GetPoints(work, kTextBoxPoints, r.firstPoint);
    if (r.entityType == kEntText3D) {
      // Around the outline: first, second, the corner across, third.
      PointRecord outline[kTextBoxPoints] = {work[0], work[1], work[3], work[2]};
      PlaneRotation rotation{};
      PolygonPlaneRotation(outline, kTextBoxPoints, &rotation, 1);
      RotatePointsToPlane(outline, kTextBoxPoints, rotation, 1, 0.0);
      const double angle = VectorAngle(outline[1].x - outline[0].x, outline[1].y - outline[0].y, nullptr);
      r.lineScale = static_cast<float>(angle * kDegreesPerRadian);
      r.entityType = kEntText2D;
    } else {
      double w = 0.0;
      double h = 0.0;
      double dx = 0.0;
      double dy = 0.0;
      double dz = 0.0;
      PointDelta3D(work[0], work[1], &dx, &dy, &dz, &w);
      PointDelta3D(work[0], work[2], &dx, &dy, &dz, &h);
      const double a = static_cast<double>(r.lineScale) / kDegreesPerRadian;
      auto along = [&](PointRecord& out, const PointRecord& from, double angle, double length) {
        double c[3] = {from.x, from.y, from.z};
        c[u] += std::cos(angle) * length;
        c[v] += std::sin(angle) * length;
        out.x = c[0];
        out.y = c[1];
        out.z = c[2];
      };
      const PointRecord origin = work[0];
      along(work[1], origin, a, w);
      along(work[2], origin, a + kHalfTurn / 2.0, h);
      along(work[3], work[2], a, w);
      doc.PutPoints(work, kTextBoxPoints, r.firstPoint, 1);
      r.entityType = kEntText3D;
    }
    r.lineType = 0;
    doc.PutEntityRecord(e, r);
    doc.UpdateEntityExtents(e, 1);
    pass.Draw(e);
  }
}

int CHALVCmdExec::DefineVrmlAnchor() {
  CHALVDoc& doc = *m_pDocument;
  std::string address;
  std::string description;
  if (!CurrentEditResultDialogs().AskVrmlAnchor(address, description)) return 0;
  const int group = DefineGroup();
  doc.m_vrmlAnchors.push_back({address, description, 0, group});
  return group;
}
