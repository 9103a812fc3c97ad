// The selection edits of the animation mode: the entities keep their points
// and take the movement into their entity matrices instead.
//
// The animation templates: stored in the drawing and applied to it by name.
//
// Not here yet (they come with the animation): the entities' own
// positions at the current frame (the scale pivots on the first handle
// point meanwhile) and the z-buffers of the hidden-line and shaded
// animation display.

#include <string>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/selectedentities.h"
#include "core/vecmath.h"
#include "document/compounddoc.h"
#include "frame/bars/animationbar.h"
#include "frame/mainframe.h"
#include "platform/dialogs/messagebox.h"
#include "ui/dialogs/animation/templatenamedialog.h"
#include "view/halvview.h"
#include "view/pick.h"
#include "view/zoom.h"

namespace {

// Entities that do not move by an entity matrix: grid rows (their header
// carries the grid's), bitmaps, 2-D texts, attributes and hatches.
bool TakesEntityMatrix(unsigned type) {
  return type != kEntGridRow && type != kEntBitmap && type != kEntText2D && type != kEntAttribute &&
         type != kEntHatch;
}

// One slot keyed to the entity with the matrix, merged into the entity's
// earlier slot; false when the list cannot grow.
bool AddEntityMatrix(CHALVDoc& doc, std::int32_t entity, const double* matrix) {
  if (!doc.m_entityMatrices.AddSlot()) return false;
  doc.m_entityMatrices.SetLast(entity, matrix);
  doc.m_entityMatrices.MergeLast();
  return true;
}

// The views keep no picture of what lay under the dragged selection: they
// are drawn again whole, which also takes the selection away from where it
// was (drawing it alone over the old picture left it there too).
void RedrawAfterStep(CHALVDoc& doc) {
  CHALVZoom zoom(&doc);
  zoom.RegenerateAll();
}

// The template's name: the command's text when automation runs the
// command, else the name dialog's answer; false when it was cancelled.
bool AskTemplateName(CHALVDoc& doc, std::string& name) {
  CMainFrame* frame = AppMainFrame();
  if (frame && frame->m_routing.inputOrigin == kOriginAutomationCall) {
    doc.GetCommandText(name);
    return true;
  }
  CHALVApp* app = HalvApp();
  if (!app) return false;
  std::vector<std::string> names;
  for (const AnimationTemplate& t : doc.Container().AnimationTemplates()) names.push_back(t.name);
  CTemplateNameDialog dialog(app->m_messageLoop, std::move(names), doc.m_strAnimationTemplateName,
                             frame ? frame->Window() : nullptr);
  const std::int32_t modal = frame ? frame->m_nModal : 0;
  if (frame) frame->m_nModal = 1;
  const int answer = dialog.DoModal();
  if (frame) frame->m_nModal = modal;
  if (answer != platform::kIdOk) return false;
  name = dialog.m_strName;
  return true;
}

}  // namespace

int CHALVCmdExec::SaveAnimationTemplate() {
  CHALVDoc& doc = *m_pDocument;
  std::string name;
  if (!AskTemplateName(doc, name)) return 1;
  if (!doc.Container().StoreAnimationTemplate(name, doc.m_animationKeys)) return 0;
  // The templates go with the drawing's file.
  doc.SetModifiedFlag();
  return 1;
}

int CHALVCmdExec::ApplyAnimationTemplate() {
  CHALVDoc& doc = *m_pDocument;
  std::string name;
  if (!AskTemplateName(doc, name)) return 1;
  CMainFrame* frame = AppMainFrame();
  AnimationApplyHooks hooks;
  hooks.activeView = doc.ActiveDrawingView();
  hooks.showFrame = [&doc] { doc.ShowAnimationFrame(); };
  hooks.regenerateAll = [&doc] {
    CHALVZoom zoom(&doc);
    zoom.RegenerateAll();
  };
  hooks.showFrameNumber = [frame](std::int32_t f) {
    if (frame && frame->m_pAnimationBar) frame->m_pAnimationBar->SetFrameText(std::to_string(f));
  };
  const int read = doc.Container().ApplyAnimationTemplate(name, doc.m_animationKeys, hooks);
  if (frame) frame->RepaintTimeLine();
  if (!read) return 0;
  doc.m_strAnimationTemplateName = name;
  doc.SetModifiedFlag();
  return 1;
}

int CHALVCmdExec::RecordAnimationStep(std::uint16_t, const PointRecord*, std::int32_t) {
  CHALVDoc& doc = *m_pDocument;
  double matrix[16];
  doc.GetAnimationMatrix(matrix);
  const std::vector<std::int32_t> selected = SelectedEntities(doc);
  for (std::int32_t e : selected) {
    if (!TakesEntityMatrix(doc.GetEntityType(e))) continue;
    if (!AddEntityMatrix(doc, e, matrix)) return 0;
  }
  TransformPoints(matrix, m_handles.points, m_handles.points, 3);
  RedrawAfterStep(doc);
  return 1;
}

int CHALVCmdExec::AnimateScaleOrRotate(const PointRecord* pivotOrAxis, double factorOrAngle, int rotate) {
  CHALVDoc& doc = *m_pDocument;
  const PointRecord pivot = rotate || !pivotOrAxis ? m_handles.points[0] : *pivotOrAxis;
  // translate(pivot) x (scale or turn) x translate(-pivot).
  double matrix[16];
  TranslationMatrix4(Vector3{pivot.x, pivot.y, pivot.z}, matrix);
  double step[16];
  if (rotate) {
    AxisRotationMatrix4(pivotOrAxis[0], pivotOrAxis[1], factorOrAngle, step);
  } else {
    ScaleMatrix4(Vector3{factorOrAngle, factorOrAngle, factorOrAngle}, step);
  }
  MultiplyMatrix4(matrix, step);
  TranslationMatrix4(Vector3{-pivot.x, -pivot.y, -pivot.z}, step);
  MultiplyMatrix4(matrix, step);

  AnimationTransform record = ResetAnimationTransform();
  record.centre = pivot;
  if (rotate) {
    record.rotation.x = pivotOrAxis[1].x - pivotOrAxis[0].x;
    record.rotation.y = pivotOrAxis[1].y - pivotOrAxis[0].y;
    record.rotation.z = pivotOrAxis[1].z - pivotOrAxis[0].z;
    record.rotation.w = factorOrAngle;
  } else {
    record.scale = factorOrAngle;
  }
  doc.SetAnimationTransform(record);

  for (std::int32_t e : SelectedEntities(doc)) {
    if (!TakesEntityMatrix(doc.GetEntityType(e))) continue;
    if (!AddEntityMatrix(doc, e, matrix)) return 0;
  }
  return 1;
}
