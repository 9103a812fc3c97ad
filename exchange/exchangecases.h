#pragma once
// The document's command cases of the imports and exports: Import (10706)
// and Export (10705), which hand over to the command of the chosen file's
// format, the imports (DWG and DXF, XYZ, metafiles, HPGL) with the
// selection and fit that follow every import, and the exports.
#include <cstdint>

struct DispatchCall;
class CHALVDoc;

namespace dispatchcases {
int ImportFile(DispatchCall& call);
int ExportFile(DispatchCall& call);
int ImportDrawing(DispatchCall& call);
// The XYZ, metafile and HPGL imports (10354, 10340, 10066).
int ImportForeign(DispatchCall& call);
int ExportDrawing(DispatchCall& call);
// The metafile, WPG and AVI exports (10126, 10218, 10643).
int ExportForeign(DispatchCall& call);
}  // namespace dispatchcases

// What every import does after its reader: with a result and entities in
// the drawing before, the new entities on editable layers are selected
// (the old ones lose every mark) and the last one's first point becomes
// the handle point; with a result, every view is fitted to the drawing.
void FinishImport(CHALVDoc& doc, std::int32_t countBefore, int result);
