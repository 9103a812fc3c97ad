// Walk-Through, the private messages the view ignores, and the resync of
// the window's scroll bars.

#include <algorithm>
#include <array>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "view/halvview.h"
#include "view/viewcommands.h"

namespace {

// Window messages other windows send to the views of a drawing that the
// view has nothing to do with; sorted.
constexpr std::array<platform::MsgId, 11> kIgnoredMessages = {
    10051, 10351, 10352, 10356, 10357, 10358, 10360, 10488, 10506, 10520, 10598,
};
static_assert(std::is_sorted(kIgnoredMessages.begin(), kIgnoredMessages.end()));

}  // namespace

bool CHALVView::CanWalkThrough() const {
  const CHALVDoc* doc = GetDocument();
  return doc && doc->m_n2DDrawing == 0 && doc->GetEntityCount() > 0 && doc->m_bAnimationMode;
}

bool CHALVView::OnWalkThrough() {
  if (!CanWalkThrough()) return false;
  CHALVDoc* doc = GetDocument();
  CHALVApp* app = HalvApp();
  // The engine ends the running command and takes the input lock; the
  // command ends by its points (the clicks, then the dispatch).
  if (!app || app->StartCommand(doc, kCmdWalkThrough, kStartEndRunning) == 0) return false;
  ClearWalkThroughPath();
  return true;
}

void CHALVView::ClearWalkThroughPath() {
  m_walkThroughPath.clear();
  walkThroughPointCount = 0;
}

void CHALVView::AddWalkThroughPoint(const PointRecord& point) {
  m_walkThroughPath.push_back(point);
  walkThroughPointCount = static_cast<std::int32_t>(m_walkThroughPath.size());
}

bool CHALVView::IsIgnoredMessage(platform::MsgId message) {
  return std::binary_search(kIgnoredMessages.begin(), kIgnoredMessages.end(), message);
}

platform::LResult CHALVView::OnIgnoredMessage(platform::MsgId /*message*/) { return 0; }

void CHALVView::ResyncScrollBars() { SyncScrollBars(); }
