#pragma once
// The state of one immediate command in the document's dispatch, handed to
// each case (the cases of halvdoc_dispatch*.cpp).

#include <cstdint>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/workpoints.h"

class CHALVApp;

struct DispatchCall {
  CHALVDoc& doc;
  CHALVApp& app;
  // The document's active drawing view (null when it has none) and its
  // cursor point taken at entry.
  CHALVView* view;
  PointRecord cursor;
  // The entered points of the command and their count.
  PointWorkBuffer& buffer;
  std::int32_t count;
  std::uint16_t commandId;
  std::int32_t argument;
  // Whether undo state was saved for the command (a case that saves its
  // own step sets it, so a failure rolls that step back). A case whose
  // command copies what it changes itself clears it when it ended having
  // changed and copied nothing: the frame then takes back the opening.
  int undoSaved;
  // Set by a case that hands the command over to another (Export and
  // Import name the command of the chosen file type); 0 none.
  std::uint16_t restartWith = 0;

  PointRecord* points() const { return buffer.data(); }
  // Copies the entered points into the buffer again.
  void CopyPointsAgain() { CopyEnteredPointsToWork(doc, buffer.data(), count); }
};

// The cases of halvdoc_dispatch_doc.cpp; each returns the command's result.
namespace dispatchcases {
int SelectPrevious(DispatchCall& call);
int SetSelectionHandles(DispatchCall& call);
int SetDrawingHandles(DispatchCall& call);
int ClearDrawingHandles(DispatchCall& call);
int DisplayGrid(DispatchCall& call);
int GridCentre(DispatchCall& call);
int Ruler(DispatchCall& call);
int Origin(DispatchCall& call);
int SelectByPick(DispatchCall& call);
int SelectByPickForAutomation(DispatchCall& call);
int SelectByBox(DispatchCall& call);
int SelectByBoxForAutomation(DispatchCall& call);
int SameAs(DispatchCall& call);
// halvdoc_dispatch_chain.cpp: the chain collector's commands.
int CombineLines(DispatchCall& call);
int MakePlane(DispatchCall& call);
// halvdoc_dispatch_erase.cpp: Erase, Erase Last and Select All.
int EraseSelection(DispatchCall& call);
int EraseLast(DispatchCall& call);
int SelectAll(DispatchCall& call);
// halvdoc_dispatch_transform.cpp: the selection transforms.
int MoveSelection(DispatchCall& call);
int ScaleSelection(DispatchCall& call);
// halvdoc_dispatch_clip.cpp: Copy (57634) and Cut (57635).
int CopySelection(DispatchCall& call);
int CutSelection(DispatchCall& call);
// halvdoc_dispatch_rotate.cpp: Selection Rotate (10171 to 10177) and Slant
// (10607).
int RotateSelection(DispatchCall& call);
int SlantSelection(DispatchCall& call);
// halvdoc_dispatch_dupmirror.cpp: Mirror, Join Endpoints, Stretch and Align Drawing.
int MirrorSelection(DispatchCall& call);
int JoinEndpoints(DispatchCall& call);
int Stretch(DispatchCall& call);
int AlignDrawing(DispatchCall& call);

// halvdoc_dispatch_settings.cpp: settings applied and taken, groups, solids,
// explode, text conversion, anchors and the measuring commands.
int ApplySetting(DispatchCall& call);
int ToggleFilledWideLine(DispatchCall& call);
int ApplyLineStyle(DispatchCall& call);
int TakeAttributes(DispatchCall& call);
int DefineGroup(DispatchCall& call);
int DefineSolid(DispatchCall& call);
int ExplodeGroup(DispatchCall& call);
int ExplodeSolid(DispatchCall& call);
int ExplodeSelection(DispatchCall& call);
int ConvertText(DispatchCall& call);
int DefineVrmlAnchor(DispatchCall& call);
// 10688 and 10689: the Object Edit dialog shown; it changes nothing itself,
// so the command keeps no undo step.
int ShowObjectEdit(DispatchCall& call);
int ShowLineDistance(DispatchCall& call);
int ShowAngleAndDistance(DispatchCall& call);
int ShowAngleBetweenLines(DispatchCall& call);

// halvdoc_dispatch_lines.cpp: the line edits and the line point edits.
int OrthoSelection(DispatchCall& call);
int BreakLines(DispatchCall& call);
// Line to Curve (10478) and Curve to Line (10479).
int ConvertLineCurve(DispatchCall& call);
int SmoothLine(DispatchCall& call);
int SegmentLine(DispatchCall& call);
int AddPointToLine(DispatchCall& call);
// Extend or shorten the picked line (10502) and Extend (10522).
int ExtendLine(DispatchCall& call);
int CutLine(DispatchCall& call);
int RemovePointFromLine(DispatchCall& call);
int ResizeSelection(DispatchCall& call);

// halvdoc_dispatch_points.cpp: Move Point, Move Point(s) and Hammer.
int MovePoint(DispatchCall& call);
int MovePointsOnSelection(DispatchCall& call);
int Hammer(DispatchCall& call);

// halvdoc_dispatch_fillet.cpp: Chamfer and Fillet.
int Chamfer(DispatchCall& call);
int Fillet(DispatchCall& call);
int FilletCorner(DispatchCall& call);
int FilletEdge(DispatchCall& call);
// halvdoc_dispatch_surfaces.cpp: Surface Connect.
int SurfaceConnect(DispatchCall& call);
// halvdoc_dispatch_weld.cpp: Selection Weld.
int WeldSelection(DispatchCall& call);
// halvdoc_dispatch_trims.cpp: Trim One Line (10155), Trim Two Lines (10156)
// and Trim Between Two Lines (10461).
int Trim(DispatchCall& call);

// halvdoc_dispatch_trimdouble.cpp: Trim Double Lines (10431).
int TrimDoubleLines(DispatchCall& call);

// viewfiles: halvdoc_dispatch_viewfiles.cpp: window tiling, the stored
// window layout, the user tile and the view files.
int BringViewsToFront(DispatchCall& call);
int ViewOpen(DispatchCall& call);
int ViewSave(DispatchCall& call);
int TileViews(DispatchCall& call);
int StoredWindowLayout(DispatchCall& call);
int SetAsTile(DispatchCall& call);
int RestoreTile(DispatchCall& call);

// halvdoc_dispatch_matlist.cpp: the Material List (10320).
int MaterialList(DispatchCall& call);

// halvdoc_dispatch_solids.cpp: the solid commands through the solid kernel.
// Solid Add, Solid Intersect and Interference Check.
int SolidBoolean(DispatchCall& call);
int SolidSubtract(DispatchCall& call);
int MeasureArea(DispatchCall& call);
// Slice (10305) and Slice of the selection (10306).
int Slice(DispatchCall& call);
// Surface Area, Volume and the centre of gravity for automation (10527).
int SurfaceAreaAndVolume(DispatchCall& call);
int SurfaceIntersection(DispatchCall& call);
// Cut Plane and Plane Subtract.
int CutPlane(DispatchCall& call);
// Section Cutoff and Section Delete.
int SectionCut(DispatchCall& call);
}  // namespace dispatchcases

// planes: halvdoc_dispatch_planes.cpp: the working plane, the 2-D/3-D
// switch, the point constraints, Save Current View and the display toggles.
class ViewOptionPrompter;
class ModeSwitchWindows;
namespace dispatchcases {
int SetWorkingPlane(DispatchCall& call);
int ResetWorkingPlane(DispatchCall& call);
int SwitchDrawingMode(DispatchCall& call);
int CustomAngle(DispatchCall& call);
int SameAngleAsLine(DispatchCall& call);
int SameAngleAsTwoPoints(DispatchCall& call);
int AngleAwayFromLine(DispatchCall& call);
int AngleAwayFromTwoPoints(DispatchCall& call);
int CustomDistance(DispatchCall& call);
int SaveCurrentView(DispatchCall& call);
int ToggleCrosshair(DispatchCall& call);
int ToggleAttributeDisplay(DispatchCall& call);
int ToggleTextOutline(DispatchCall& call);
}  // namespace dispatchcases
// What the cases above ask the user and how the switch arranges the
// windows: the program's by default; a test puts its own in (null puts the
// program's back).
void SetViewOptionPrompter(ViewOptionPrompter* prompter);
void SetModeSwitchWindows(ModeSwitchWindows* windows);
