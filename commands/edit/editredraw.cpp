// The redraw of the edits: one entity at a time, or one box at the end.

#include "commands/edit/editredraw.h"

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"

// Shows an edit either at once, entity by entity, or as one box that Erase, Draw and GatherBox
// widen and Finish repaints. The constructor fixes which way a pass works, and Gather and
// GatherBox do nothing when it does not gather. The destructor calls Finish, so a pass that ends
// by an early return still repaints.
bool ShadingModeSetting() {
  const CHALVApp* app = HalvApp();
  return app && app->m_nShadingMode != 0;
}

EditRedrawPass::EditRedrawPass(CHALVDoc& doc, bool shadingMode, Repaint repaint)
    : doc_(doc), view_(ActiveViewOf(doc)), shadingMode_(shadingMode), gathering_(shadingMode || repaint == kRepaintBox) {}

EditRedrawPass::~EditRedrawPass() { Finish(); }

void EditRedrawPass::Erase(std::int32_t entity) {
  if (gathering_) {
    Gather(entity);
    return;
  }
  if (view_) view_->DrawEntityInViews(entity, 1, 1, 1);
}

void EditRedrawPass::Draw(std::int32_t entity) {
  if (gathering_) {
    Gather(entity);
    return;
  }
  if (view_) view_->DrawEntityInViews(entity, 0, 1, 1);
}

void EditRedrawPass::Gather(std::int32_t entity) {
  if (!gathering_ || entity < 0 || entity >= doc_.GetEntityCount()) return;
  if (doc_.GetEntityType(entity) == kEntGridHeader) return;
  PointRecord lo{};
  PointRecord hi{};
  if (!doc_.GetEntityExtents(entity, lo, hi)) return;
  gathered_.Add(lo);
  gathered_.Add(hi);
}

void EditRedrawPass::GatherBox(const Extents& box) {
  // A box that nothing was added to has its minimum above its maximum; its corners are no real
  // points and must not widen the gathered box.
  if (!gathering_ || box.min.x > box.max.x) return;
  gathered_.Add(box.min);
  gathered_.Add(box.max);
}

void EditRedrawPass::Finish() {
  if (finished_) return;
  // Set ahead of the early return, so a pass that gathered nothing also counts as finished.
  finished_ = true;
  // Nothing gathered leaves the box empty (minimum above maximum).
  if (!gathering_ || gathered_.min.x > gathered_.max.x) return;
  if (shadingMode_) doc_.m_nShadedImageValid = 0;
  if (view_) view_->RedrawBoxInViews(gathered_.min, gathered_.max);
}
