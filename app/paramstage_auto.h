#pragma once
// The automation parameter stage as its rows see it (halvapp_autostage*.cpp).

#include <cstdint>

class CAutoParameter;
class CHALVApp;
class CHALVDoc;

namespace paramstage {

struct AutoStage {
  CHALVApp& app;
  CHALVDoc* doc;      // the document the command starts in
  CHALVDoc* current;  // the application's current document (may differ)
  double unit;        // the drawing unit of doc
  std::uint16_t command;  // the id, changed where a row switches to a variant
  CAutoParameter& p;
};

// The rows of the dimension family and of Arrow, Pullout and Balloon;
// false when the command is not one of them.
bool TakeDimensionAutomationRow(AutoStage& s);

}  // namespace paramstage
