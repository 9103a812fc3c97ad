#pragma once
// The drawing object's side in the program for its members of one group:
// the drawing's settings as properties, its print and option settings.

namespace automation {

class DocumentSettings {
 public:
  virtual ~DocumentSettings() = default;
};

}  // namespace automation
