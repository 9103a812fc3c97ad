// The redraw of the edits: one entity at a time, or one box at the end.

#include "commands/edit/editredraw.h"

#include <algorithm>

#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/pick.h"

EditRedrawPass::EditRedrawPass(CHALVDoc& doc, bool shadingMode)
    : doc_(doc), view_(ActiveViewOf(doc)), shadingMode_(shadingMode) {}

EditRedrawPass::~EditRedrawPass() { Finish(); }

void EditRedrawPass::Erase(std::int32_t entity) {
  if (shadingMode_) {
    Gather(entity);
    return;
  }
  if (view_) view_->DrawEntityInViews(entity, 1, 1, 1);
}

void EditRedrawPass::Draw(std::int32_t entity) {
  if (shadingMode_) {
    Gather(entity);
    return;
  }
  if (view_) view_->DrawEntityInViews(entity, 0, 1, 1);
}

void EditRedrawPass::Gather(std::int32_t entity) {
  if (!shadingMode_ || entity < 0 || entity >= doc_.GetEntityCount()) return;
  if (doc_.GetEntityType(entity) == kEntGridHeader) return;
  PointRecord lo{};
  PointRecord hi{};
  if (!doc_.GetEntityExtents(entity, lo, hi)) return;
  if (!gathered_) {
    min_ = lo;
    max_ = hi;
    gathered_ = true;
    return;
  }
  min_.x = std::min(min_.x, lo.x);
  min_.y = std::min(min_.y, lo.y);
  min_.z = std::min(min_.z, lo.z);
  max_.x = std::max(max_.x, hi.x);
  max_.y = std::max(max_.y, hi.y);
  max_.z = std::max(max_.z, hi.z);
}

void EditRedrawPass::Finish() {
  if (finished_) return;
  finished_ = true;
  if (!shadingMode_ || !gathered_) return;
  doc_.m_nShadedImageValid = 0;
  if (view_) view_->RedrawBoxInViews(min_, max_);
}
