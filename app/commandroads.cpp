// Which commands have their whole road today.

#include "app/commandroads.h"

#include "app/commandids.h"
#include "app/optionboxes.h"
#include "commands/create/cmdsave.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "document/halvdoc_commandmap.h"
#include "ui/dialogs/command/registration.h"
#include "view/viewcommands.h"

namespace {

// File > Print: the application's print handler runs it (halvapp_print.cpp).
constexpr std::uint16_t kCmdPrint = 10017;

// Application commands that nothing carries out here: Generate Slides, and
// the help viewer's Contents and Using Help (there is no help viewer).
constexpr std::uint16_t kWithoutRoad[] = {10344, 57666, 57668};

// A command whose start opens a box needs that box.
bool HasOptionBoxWhereNamed(std::uint16_t id) { return !IsOptionBoxCommand(id) || IsOptionBoxBuilt(id); }

// The dispatch case or the completion row that finishes the command.
bool HasFinish(std::uint16_t id, bool atOnce) {
  if (atOnce) return CHALVDoc::HasDispatchCase(id);
  return CHALVDoc::HasCompletionRow(id) || CHALVDoc::HasDispatchCase(id);
}

}  // namespace

bool HasCommandRoad(std::uint16_t commandId) {
  if (commandId == kCmdPrint) return true;
  for (const std::uint16_t id : kWithoutRoad)
    if (commandId == id) return false;
  // The view's viewpoint steps run through the dispatch.
  if (ViewCommandHandler::IsViewpointCommand(commandId)) return CHALVDoc::HasDispatchCase(commandId);
  const DocCommandEntry* entry = FindDocCommand(commandId);
  // Application and frame commands outside the drawing's map.
  if (!entry) return true;
  if (!IsDocCommandHandlerBuilt(*entry)) return false;
  switch (entry->variant) {
    case DocCommandVariant::kDoNothing:
    case DocCommandVariant::kOtherHandler:
    case DocCommandVariant::kFamily: return true;  // built: carried elsewhere
    default: break;
  }
  const std::uint16_t target = DocCommandTarget(*entry);
  return HasOptionBoxWhereNamed(target) && HasFinish(target, DocCommandExecutesAtOnce(entry->variant));
}

void RegisterCommandRoads() {
  RegisterCreationBuilders();
  RegisterPasteCompletion();
  RegisterSelectionCopyCompletion();
  RegisterTangentCompletion();
  RegisterArraysCompletion();
  RegisterParallelsCompletion();
  RegisterPerpsCompletion();
  RegisterSolidsCompletion();
  RegisterMergeCompletion();
  RegisterSurfaceCompletion();
  RegisterHatchCompletion();
  RegisterDimensionCompletion();
  RegisterImageCompletion();
  RegisterCommandOptionDialogs();
}
