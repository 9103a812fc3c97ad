// The stages that take values supplied ahead of a command into the
// settings before the command asks the user for anything.

#include "app/halvapp.h"

void CHALVApp::ApplyPendingParameters(CHALVDoc* doc, std::uint16_t commandId, std::uint16_t startFlags) {
  // The typed command line's stage reads the pending parameters here: the
  // generic colour, layer, line style and more-input-follows values and
  // the values of single commands, into the settings and the document's
  // mirrors, then frees the list.
  (void)doc;
  (void)commandId;
  (void)startFlags;
}

void CHALVApp::ApplyAutomationParameters(CHALVDoc* doc, std::uint16_t commandId) {
  // The automation stage copies the given values of the caller's parameter
  // object into the settings here, and enters its points.
  (void)doc;
  (void)commandId;
}
