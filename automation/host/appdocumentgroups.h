#pragma once
// The program's sides of a drawing's member groups (see
// automation/documentmembers.h), one file each.

#include <memory>

#include "automation/documententities.h"
#include "automation/documentinput.h"
#include "automation/documentsettings.h"
#include "automation/documentwindows.h"
#include "automation/objectregistry.h"

class CHALVApp;
class CHALVDoc;

namespace automation {

// `registry`: where the drawing's clients' new objects go (null: none are made).
std::unique_ptr<DocumentInput> MakeAppDocumentInput(CHALVApp& app, CHALVDoc& doc, ObjectRegistry* registry);
std::unique_ptr<DocumentSettings> MakeAppDocumentSettings(CHALVApp& app, CHALVDoc& doc, ObjectRegistry* registry);
std::unique_ptr<DocumentEntities> MakeAppDocumentEntities(CHALVApp& app, CHALVDoc& doc, ObjectRegistry* registry);
std::unique_ptr<DocumentWindows> MakeAppDocumentWindows(CHALVApp& app, CHALVDoc& doc, ObjectRegistry* registry);
// What undoes a client's holds when it leaves: the menus enabled (the
// automation lock off), the main window shown.
void SetClientHoldUndos(CHALVApp& app, ClientHolds& holds);

}  // namespace automation
