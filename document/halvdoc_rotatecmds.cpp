// Selection Rotate and Slant: the start of the command and what its points
// are entered with.

#include <algorithm>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/box.h"
#include "core/scopedvalue.h"
#include "core/vecmath.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "document/rotatecmds.h"
#include "document/transformcmds.h"
#include "view/halvview.h"

namespace {

constexpr std::uint16_t kCmdSlant = 10607;
// The rotation reference kinds: record the drag start, work the turn out.
constexpr std::int32_t kRecordDragStart = -1;
constexpr std::int32_t kWorkOutTurn = 0;
// The rotate axis choice while the first band shows the selection unturned.
constexpr std::int32_t kShowUnturned = -1;
constexpr double kNoBounds = 1e30;

void OnSelectionRotate(CHALVDoc& doc, DocCommandEngine& engine) {
  if (!doc.HasSelection()) return;
  CHALVApp* app = HalvApp();
  if (!app) return;
  // A drag starts from no turn.
  if (app->m_inputSettings.rotateDragMode || doc.m_bAnimationMode) app->m_cmdOptions.rotateAngle = 0.0f;
  doc.m_input.rotationReferenceKind = kRecordDragStart;
  doc.m_nCommandDialogShown = 1;
  if (!engine.Start(doc, kCmdSelectionRotate, kStartEndRunning)) return;

  double identity[16];
  IdentityMatrix4(identity);
  doc.SetAnimationMatrix(identity);
  doc.m_input.rotationReferenceKind = kWorkOutTurn;
  CHALVDoc::RotationDragState& drag = doc.m_rotationDrag;
  drag.current = doc.m_input.rotationReference;
  drag.axisPoints[0] = PointRecord{1.0, 0.0, 0.0, 0.0, 0};
  drag.axisPoints[1] = PointRecord{0.0, 1.0, 0.0, 0.0, 0};
  drag.axisPoints[2] = PointRecord{0.0, 0.0, 1.0, 0.0, 0};
  TakeSelectionPictures(doc);

  CHALVView* view = doc.ActiveDrawingView();
  if (!view) return;
  {
    const ScopedValue<std::int32_t> unturned(app->m_inputSettings.rotationAxis, kShowUnturned);
    view->DrawRubberBand(kCmdSelectionRotate, view->cursorPoint, -1);
  }
  if (doc.IsCursorInView()) view->DrawCrossCursor(view->cursorPoint);
}

// The selection bounds from the stored extents of the selected entities.
void OnSlant(CHALVDoc& doc, DocCommandEngine& engine) {
  if (!doc.HasSelection()) return;
  CHALVDoc::SelectionHandles& handles = doc.Handles();
  handles.minCorner = PointRecord{kNoBounds, kNoBounds, kNoBounds, 0.0, 0};
  handles.maxCorner = PointRecord{-kNoBounds, -kNoBounds, -kNoBounds, 0.0, 0};
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (!(doc.GetEntityFlags(e) & kMarkSelected)) continue;
    PointRecord lo{};
    PointRecord hi{};
    if (!doc.GetEntityExtents(e, lo, hi)) continue;
    WidenBox(handles.minCorner, handles.maxCorner, lo, hi);
  }
  engine.Start(doc, kCmdSlant, kStartEndRunning);
}

}  // namespace

bool RunRotateCommand(CHALVDoc& doc, std::uint16_t id, DocCommandEngine& engine) {
  switch (id) {
    case kCmdSelectionRotate: OnSelectionRotate(doc, engine); return true;
    case kCmdSlant: OnSlant(doc, engine); return true;
    default: return false;
  }
}
