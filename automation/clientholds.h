#pragma once
// What a client has taken from the user for the time it drives the program
// (the menus locked, the main window hidden). Each hold belongs to the last
// client that took it; whoever gives it back (the menus enabled again, the
// window shown) ends it, and a client that leaves the bus with a hold has
// it undone, so that the program is never left locked or out of sight.

#include <array>
#include <functional>
#include <string>

namespace automation {

class ClientHolds {
 public:
  enum class Hold { kMenusLocked, kWindowHidden };

  // How a hold is undone when its client leaves (set once by the program).
  void SetUndo(Hold hold, std::function<void()> undo);
  // `owner` holds it now.
  void Take(Hold hold, const std::string& owner);
  // Given back: nobody holds it.
  void GiveBack(Hold hold);
  // The client left: every hold it had is undone and ends.
  void ClientGone(const std::string& owner);
  // The client holding it ("" for none).
  const std::string& Holder(Hold hold) const { return slots_[Index(hold)].owner; }

 private:
  struct Slot {
    std::string owner;
    std::function<void()> undo;
  };
  static std::size_t Index(Hold hold) { return static_cast<std::size_t>(hold); }
  std::array<Slot, 2> slots_;
};

// Shows or hides the main window for a client when that changes anything
// (`visibleNow` is the window's state): a hide is the client's hold until
// the window is shown again.
void ShowMainWindowFor(ClientHolds& holds, const std::string& caller, bool show, bool visibleNow,
                       const std::function<void(bool show)>& showWindow);

}  // namespace automation
