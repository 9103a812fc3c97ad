// Walk-Through, the private messages the view ignores, and the resync of
// the window's scroll bars.

#include <algorithm>
#include <array>
#include <filesystem>
#include <new>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "platform/storage/tempfile.h"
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
  walkThroughFilmValid = false;
}

const std::string& CHALVView::GetTempAviName() {
  if (tempFilmName.empty()) tempFilmName = platform::CreateUserTemporaryFile("HVF", ".avi");
  return tempFilmName;
}

void CHALVView::RemoveTempFilm() {
  if (!tempFilmName.empty()) {
    std::error_code ec;
    std::filesystem::remove(tempFilmName, ec);  // already gone is as good
  }
  tempFilmName.clear();
  keyframeFilmValid = false;
  walkThroughFilmValid = false;
}

bool CHALVView::AddWalkThroughPoint() {
  const ViewParameters& v = currentView;
  WalkThroughPosition p{};
  p.target = PointRecord{v.viewVRP[0], v.viewVRP[1], v.viewVRP[2], 0.0, 0};
  p.viewer = PointRecord{v.viewPRP[0], v.viewPRP[1], v.viewPRP[2], 0.0, 0};
  p.angles = PointRecord{v.viewXAngle, v.viewYAngle, v.viewZAngle, 0.0, 0};
  try {
    m_walkThroughPath.push_back(p);
  } catch (const std::bad_alloc&) {
    return false;
  }
  walkThroughPointCount = static_cast<std::int32_t>(m_walkThroughPath.size());
  return true;
}

bool CHALVView::TakeWalkThroughPosition(int p) {
  if (p < 0 || p >= static_cast<int>(m_walkThroughPath.size())) return false;
  const WalkThroughPosition& at = m_walkThroughPath[static_cast<std::size_t>(p)];
  ViewParameters& v = currentView;
  v.viewVRP[0] = at.target.x, v.viewVRP[1] = at.target.y, v.viewVRP[2] = at.target.z;
  v.viewPRP[0] = at.viewer.x, v.viewPRP[1] = at.viewer.y, v.viewPRP[2] = at.viewer.z;
  v.viewXAngle = at.angles.x, v.viewYAngle = at.angles.y, v.viewZAngle = at.angles.z;
  BuildViewTransform();
  return true;
}

bool CHALVView::IsIgnoredMessage(platform::MsgId message) {
  return std::binary_search(kIgnoredMessages.begin(), kIgnoredMessages.end(), message);
}

platform::LResult CHALVView::OnIgnoredMessage(platform::MsgId /*message*/) { return 0; }

void CHALVView::ResyncScrollBars() { SyncScrollBars(); }
