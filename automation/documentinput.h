#pragma once
// The drawing object's side in the program for its members of one group:
// points a client hands in or asks the user for, the selection and the measurements.

namespace automation {

class DocumentInput {
 public:
  virtual ~DocumentInput() = default;
};

}  // namespace automation
