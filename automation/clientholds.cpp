/*
 * Keeps one owner name and one undo step for each hold, and runs the undo when that owner leaves.
 */
#include "automation/clientholds.h"

#include <utility>

namespace automation {

void ClientHolds::SetUndo(Hold hold, std::function<void()> undo) { slots_[Index(hold)].undo = std::move(undo); }

void ClientHolds::Take(Hold hold, const std::string& owner) { slots_[Index(hold)].owner = owner; }

void ClientHolds::GiveBack(Hold hold) { slots_[Index(hold)].owner.clear(); }

void ClientHolds::ClientGone(const std::string& owner) {
  // An empty name marks a free slot, so it would match each free hold and undo it.
  if (owner.empty()) return;
  for (Slot& slot : slots_) {
    if (slot.owner != owner) continue;
    // Cleared before the undo runs, so an undo that asks for the holder finds none.
    slot.owner.clear();
    if (slot.undo) slot.undo();
  }
}

void ShowMainWindowFor(ClientHolds& holds, const std::string& caller, bool show, bool visibleNow,
                       const std::function<void(bool show)>& showWindow) {
  constexpr ClientHolds::Hold kHidden = ClientHolds::Hold::kWindowHidden;
  // A window hidden before any client asked (a run started for automation)
  // is no client's to give back.
  if (show) holds.GiveBack(kHidden);
  else if (visibleNow || !holds.Holder(kHidden).empty()) holds.Take(kHidden, caller);
  if (show != visibleNow) showWindow(show);
}

}  // namespace automation
