#pragma once
// The drawing object's side in the program for its members of one group:
// the drawing's view windows, the bars and the menus.

namespace automation {

class DocumentWindows {
 public:
  virtual ~DocumentWindows() = default;
};

}  // namespace automation
