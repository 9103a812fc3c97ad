/*
 * Counts nested long runs and queues the closes asked for meanwhile; the end of the outermost run
 * replays them.
 */
#include "frame/longrun.h"

#include <utility>
#include <vector>

#include "app/halvapp.h"
#include "frame/mainframe.h"

namespace {

int g_depth = 0;
std::vector<std::function<void()>>& Held() {
  static std::vector<std::function<void()>> held;
  return held;
}

}  // namespace

LongRunScope::LongRunScope() { ++g_depth; }

LongRunScope::~LongRunScope() {
  if (--g_depth > 0) return;
  // Emptied before the replay, so a close held by a new run joins a fresh queue, not the one being
  // walked.
  std::vector<std::function<void()>> again = std::move(Held());
  Held().clear();
  for (auto& close : again) close();
}

bool LongRunActive() { return g_depth > 0; }

bool HoldCloseForLongRun(std::function<void()> again) {
  if (g_depth == 0) return false;
  if (CHALVApp* app = HalvApp(); app && app->m_pMainWnd) app->m_pMainWnd->m_nBreak = 1;
  Held().push_back(std::move(again));
  return true;
}
