#pragma once
// The drawing object's side in the program for its members of one group:
// the drawing's entities read and written by index, selection by entity.

namespace automation {

class DocumentEntities {
 public:
  virtual ~DocumentEntities() = default;
};

}  // namespace automation
