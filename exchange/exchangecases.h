#pragma once
// The document's command cases of the imports and exports: Import (10706)
// and Export (10705), which hand over to the command of the chosen file's
// format, the DWG and DXF imports (10544, 10332) with the selection and fit
// that follow every import, and the DXF export (10331).
#include <cstdint>

struct DispatchCall;
class CHALVDoc;

namespace dispatchcases {
int ImportFile(DispatchCall& call);
int ExportFile(DispatchCall& call);
int ImportDrawing(DispatchCall& call);
int ExportDrawing(DispatchCall& call);
}  // namespace dispatchcases

// What every import does after its reader: with a result and entities in
// the drawing before, the new entities on editable layers are selected
// (the old ones lose every mark) and the last one's first point becomes
// the handle point; with a result, every view is fitted to the drawing.
void FinishImport(CHALVDoc& doc, std::int32_t countBefore, int result);
