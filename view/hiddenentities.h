#pragma once
// Hides the document's entities for a scope: repaints meanwhile draw the
// drawing without them (windows being moved, layouts being read).

#include <cstdint>

#include "document/halvdoc.h"

class HiddenEntitiesScope {
 public:
  explicit HiddenEntitiesScope(CHALVDoc* document)
      : document_(document), count_(document ? document->GetEntityCount() : 0) {
    if (document_) document_->SetVisibleEntityCount(0);
  }
  ~HiddenEntitiesScope() {
    if (document_) document_->SetVisibleEntityCount(count_);
  }
  HiddenEntitiesScope(const HiddenEntitiesScope&) = delete;
  HiddenEntitiesScope& operator=(const HiddenEntitiesScope&) = delete;

 private:
  CHALVDoc* document_;
  std::int32_t count_;
};
