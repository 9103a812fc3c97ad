/*
 * Gives a drawing its callable members for clients and carries a client's call through to the
 * program. The groups of members put their entries into one builder, which sorts them by dispatch
 * id; the result is split into an interface description and a list of work functions that share
 * one index. Invoke picks the work by that index, and the command members go on to RunForm or
 * Command, which ask the host whether it takes changes before they run a command by its number.
 * The table is built once, at first use, and is shared by all drawing objects, so what belongs to
 * one drawing must come from the object and the host passed to the work.
 */
#include "automation/documentobject.h"

#include <cstdlib>

#include <algorithm>
#include <array>
#include <utility>

#include "automation/documentmembers.h"

namespace automation {

namespace {

using platform::bus::Argument;
using platform::bus::Member;

// A name's place here fixes its dispatch id, counted from 1: "Color" is 1, "DragAsBox" 97,
// "Dummy98" 98 and "Command" 131. Inserting, removing or moving a name shifts the id of every name
// behind it, which breaks clients that stored ids; the numbered names hold 98 to 130 occupied. A
// name without an entry in the builder causes no failure and just leaves its id out of the
// interface.
constexpr std::string_view kMemberOrder[] = {
    "Color", "Material", "Layer", "LineType", "LineScale", "nDimPrecision", "MeasureUnit", "TextSize",
    "TextAngle", "GridType", "ShowGrid", "ShowSnapGrid", "GridSize", "SnapGridSize", "ShowAttribute",
    "SaveParameter", "MathematicalAngle", "Sound", "LCursorStepSize", "SCursorStepSize", "DrawingUnit",
    "nPolygonSide", "CursorMoveMode", "bMirrorText", "EnableCrosshair", "FilledWideLine", "PointType",
    "SilentMode", "DimensionType", "StaticDimension", "CoordinateSystem", "PrinterTopMargin",
    "PrinterBottomMargin", "PrinterLeftMargin", "PrinterRightMargin", "ScaleMode", "Handle1X", "Handle1Y",
    "Handle1Z", "Handle2X", "Handle2Y", "Handle2Z", "Handle3X", "Handle3Y", "Handle3Z", "XAngle", "YAngle",
    "ZAngle", "ViewDistance", "ProjectionMode", "BrushColor", "RubberbandColor", "GridColor", "PointColor",
    "BackgroundColor", "HiliteColor", "HandleColor", "CursorColor", "Cursor3DXColor", "Cursor3DYColor",
    "Cursor3DZColor", "SmoothSurface", "AngDimPrecision", "DimensionTextSize", "DimensionOvershoot",
    "DimensionGap", "ArrowSize", "DimArrowheadType", "DimArrowheadScale", "LineThickness", "MultipleLayer",
    "FontName", "ReturnValue", "ShowErrorMessage", "AutoPoint", "AutoValue", "AutoParameter", "Visible",
    "Application", "PathName", "FileName", "DraftingMode", "FillText", "RubberType", "Prompt", "AnimationMode",
    "AnimationFrameCur", "SaveEmptyFile", "PrintCentered", "PrintFitToPaper", "PrintConsiderAll",
    "PrintPanelMark", "PrintPanelNumber", "PrintOutputFormat", "SelectOnly", "PrintName", "DragAsBox",
    "Dummy98", "Dummy99", "Dummy100", "Dummy101", "Dummy102", "Dummy103", "Dummy104", "Dummy105", "Dummy106",
    "Dummy107", "Dummy108", "Dummy109", "Dummy110", "Dummy111", "Dummy112", "Dummy113", "Dummy114", "Dummy115",
    "Dummy116", "Dummy117", "Dummy118", "Dummy119", "Dummy120", "Dummy121", "Dummy122", "Dummy123", "Dummy124",
    "Dummy125", "Dummy126", "Dummy127", "Dummy128", "Dummy129", "Dummy130", "Command", "Box", "Cone", "Sphere",
    "Slice", "GetPointFromView", "SetPoint", "OrthoLine", "Arrow", "BezierCurve", "Curve", "Lines", "GetPoint",
    "Entity", "Hemisphere", "Cylinder", "Circle1", "Circle2", "Circle3", "Circle4", "Ellipse", "Arc", "Arc2",
    "Arc3", "Arc4", "Arc5", "EllipticalArc", "Polygon", "Polygon2", "Wall", "Text3D", "Text2D", "Attribute",
    "Dimension", "DimensionAngle", "PointMark", "CirCleTangent", "PerpendicularTo", "PerpendicularFrom",
    "SurfaceIntersect", "Parallel", "ParallelByDistance", "DimensionArc", "DimensionChamfer",
    "DimensionDiameter", "DimensionRadius", "DimensionCoordinate", "DimensionBase", "DimensionExtend",
    "DimensionProgress", "DimensionRadiusProgress", "Dimension2", "TextArc", "PullOut", "TangentToCircle",
    "TangentFromCircle", "TangentBetweenCircles", "Balloon", "SolidAdd", "SolidSubtract", "SolidIntersect",
    "InterferenceCheck", "Drill", "SolidDefine", "SolidExplode", "Erase", "EraseLast", "Cut", "Copy",
    "CopyImage", "Paste", "EntitySelect", "SelectAll", "Segment", "Hammer", "PointMove", "JoinEndpoints",
    "New", "TrimOneLine", "TrimTwoLines", "TrimBetweenTwoLines", "TrimDoubleLines", "Chamfer", "Fillet",
    "FilletCorner", "FilletEdge", "Stretch", "SectionDelete", "SectionCutoff", "Duplicate", "MoveObject",
    "SmoothLines", "CombineLines", "CurveToLine", "LineToCurve", "Explode", "VectorConvert", "BreakLine",
    "Mirror", "Ortho", "Rotate", "ScaleObject", "ScaleOrtho", "SetHandles", "GroupDefine", "GroupExplode",
    "Array", "CircularArray", "Sweep", "SurfacePatch", "SurfaceConnect", "Redo", "Undo", "MaterialOptions",
    "CustomColor", "LayerOptions", "CursorStepSize", "Crosshair", "SnapGrid", "SetSnapGridSize", "DisplayGrid",
    "SetGridCenter", "SelectMode2D", "SelectMode3D", "PointSelectMode", "DraftingMode2D", "SetDrawingHandles",
    "Options", "Regenerate", "RegenerateAll", "FitToWindow", "FitToAllWindows", "Zoom", "ZoomIn", "ZoomOut",
    "ZoomWindow", "ZoomPrevious", "ZoomRedo", "Pan", "ShowHide", "InfoBox", "SetView", "SetWorkplane",
    "ResetWorkplane", "PerspectiveProjection", "ParallelProjection", "IsometricView", "FrontView", "TopView",
    "SideView", "LightSource", "NewSlideTemplate", "OpenSlideTemplate", "GenerateSlides", "ShowSlide",
    "NewWindow", "Cascade", "TileHorizontal", "TileVertical", "HalvorineTile", "ArrangeIcons", "Show", "Hide",
    "MakePlane", "Extend", "SaveCurrentView", "GetEntityCount", "GetEntity", "GetSelect", "Quit",
    "IsAnythingSelected", "GetPointSetNum", "GetSelectedEntitiesNo", "GetMinX", "GetMinY", "GetMinZ",
    "GetMaxX", "GetMaxY", "GetMaxZ", "SetMultiPoints", "Open", "LoadBitmap", "SelectLastEntity",
    "SelectEntity", "GetTotalViews", "GetActiveView", "SetActiveView", "CloseView", "Plane", "ClearSelection",
    "ExportDXF", "ExportWMF", "ExportIGES", "ImportDXF", "ImportIGES", "ImportWMF", "ImportHPGL", "ImportXYZ",
    "ExportWPG", "ExportRIB", "BringToTop", "Box2D", "GetMaterialCount", "DisableMenu", "EnableMenu",
    "ResumeTarquell", "Select2D", "Select3D", "Area", "Volume", "GetCenterOfGravity", "Length",
    "PlaneSubtract", "SetLayerStatus", "SetPoints", "GetPoints", "Save", "SaveAs", "InitializeHALV", "Close",
    "SetPointRelative", "SetPointPolar", "AngleBetween2Lines", "SaveAsSpecial", "SaveSelected",
    "ShowTextAsOutline", "Origin", "ExtrudeFixed", "ExtrudeVaried", "Shade", "HideLines", "SaveBitmap",
    "Merge", "LoadSymbol", "GetNearestSegment", "GravitySnap", "LineSnap", "MidpointSnap", "Intersect1Snap",
    "Intersect2Snap", "RunTarquell", "AutoEntity", "MinimizeView", "MaximizeView", "RestoreView",
    "GetLayerName", "SetLayerName", "GetLayerNumber", "ShowWindow", "ToggleAnimationMode", "AnimationPlay",
    "AnimationStop", "AnimationBegin", "AnimationPrevious", "AnimationNext", "AnimationEnd",
    "AnimationSaveTemplate", "AnimationLoadTemplate", "AnimationSaveAvi", "IsDrawingChanged", "GetPrintHeight",
    "SetPrintHeight", "GetPrintWidth", "SetPrintWidth", "GetPrintXPanel", "GetPrintYPanel", "IsToolbarOn",
    "SetToolbarOn", "IsMainToolboxOn", "SetMainToolboxOn", "IsSnapToolboxOn", "SetSnapToolboxOn",
    "IsStatusBarOn", "SetStatusBarOn", "IsCoordinateBarOn", "SetCoordinateBarOn", "IsViewToolboxOn",
    "SetViewToolboxOn", "IsColorToolboxOn", "SetColorToolboxOn", "IsMaterialToolboxOn", "SetMaterialToolboxOn",
    "IsLineStyleToolboxOn", "SetLineStyleToolboxOn", "IsRulerOn", "SetRulerOn", "IsScrollBarOn",
    "SetScrollBarOn", "IsInfoBoxOn", "SetInfoBoxOn", "IsExtendedInfoBoxOn", "SetExtendedInfoBoxOn",
    "GetPrintDimension", "GetPrintText", "GetPrintArrow", "GetPrintLine", "SetPrintDimension", "SetPrintText",
    "SetPrintArrow", "SetPrintLine", "GetIconStyle", "SetIconStyle", "GetSelectOnCreate", "SetSelectOnCreate",
    "GetShadeOnCreate", "SetShadeOnCreate", "GetSavePreview", "SetSavePreview", "GetOldStyleCmdLine",
    "SetOldStyleCmdLine", "GetTextAsOutLine", "SetTextAsOutline", "GetGroupOnCreate", "SetGroupOnCreate",
    "GetOffscreenBitmap", "SetOffscreenBitmap", "GetShowToolTips", "SetShowToolTips", "GetWorkingPlane2D",
    "SetWorkingPlane2D", "GetAutoSave", "SetAutoSave", "GetAutoSaveTime", "SetAutoSaveTime", "GetGridPlane",
    "SetGridPlane", "GetTextUsingCurrentColor", "SetTextUsingCurrentColor", "GetTextUsingCurrentLayer",
    "SetTextUsingCurrentLayer", "GetTextDefaultColor", "SetTextDefaultColor", "GetTextDefaultLayer",
    "SetTextDefaultLayer", "GetAttributeUsingCurrentColor", "SetAttributeUsingCurrentColor",
    "GetAttributeUsingCurrentLayer", "SetAttributeUsingCurrentLayer", "GetAttributeDefaultColor",
    "SetAttributeDefaultColor", "GetAttributeDefaultLayer", "SetAttributeDefaultLayer",
    "GetDimensionUsingCurrentColor", "SetDimensionUsingCurrentColor", "GetDimensionUsingCurrentLayer",
    "SetDimensionUsingCurrentLayer", "GetDimensionDefaultColor", "SetDimensionDefaultColor",
    "GetDimensionDefaultLayer", "SetDimensionDefaultLayer", "GetTextSizeConstant", "SetTextSizeConstant",
    "GetPrintCopies", "SetPrintCopies", "GetPrintSelectOnly", "SetPrintSelectOnly", "GetPrintToFile",
    "SetPrintToFile", "GetPrintFileName", "SetPrintFileName", "ApplyFill", "ApplyWidth", "ApplyLineStyle",
    "ApplyColor", "ApplyMaterial", "ApplyArrowSize", "ApplyTextSize", "ApplyLayer", "GetViewName",
    "SetViewName", "GetViewIndex",
};

// One row makes one member: the name must stand in kMemberOrder and must not be added by another
// group, or building the table aborts. The form decides both the arguments that ArgumentsOf
// declares and how RunForm reads them, so changing a row's form changes the call that clients must
// make. The order of the rows has no effect, since the builder sorts by dispatch id.
constexpr CommandMethod kCommandMethods[] = {
    {"Box", 10029, CommandForm::kA},
    {"PerpendicularTo", 10203, CommandForm::kA},
    {"SurfaceIntersect", 10309, CommandForm::kA},
    {"Parallel", 10328, CommandForm::kA},
    {"TangentToCircle", 10480, CommandForm::kA},
    {"TangentFromCircle", 10481, CommandForm::kA},
    {"TangentBetweenCircles", 10482, CommandForm::kA},
    {"NewSlideTemplate", 10317, CommandForm::kA},
    {"OpenSlideTemplate", 10343, CommandForm::kA},
    {"GenerateSlides", 10344, CommandForm::kA},
    {"ShowSlide", 10316, CommandForm::kA},
    {"SolidAdd", 10103, CommandForm::kA},
    {"SolidSubtract", 10104, CommandForm::kA},
    {"SolidIntersect", 10108, CommandForm::kA},
    {"InterferenceCheck", 10109, CommandForm::kA},
    {"Drill", 10303, CommandForm::kA},
    {"PlaneSubtract", 10311, CommandForm::kA},
    {"SolidDefine", 10189, CommandForm::kA},
    {"SolidExplode", 10191, CommandForm::kA},
    {"Redo", 57644, CommandForm::kA},
    {"Undo", 57643, CommandForm::kA},
    {"Erase", 10111, CommandForm::kA},
    {"EraseLast", 10371, CommandForm::kA},
    {"Cut", 10005, CommandForm::kA},
    {"Copy", 10004, CommandForm::kA},
    {"CopyImage", 10131, CommandForm::kA},
    {"Paste", 10006, CommandForm::kA},
    {"EntitySelect", 10413, CommandForm::kA},
    {"SelectAll", 10133, CommandForm::kA},
    {"PointMove", 10337, CommandForm::kA},
    {"TrimBetweenTwoLines", 10461, CommandForm::kA},
    {"TrimDoubleLines", 10431, CommandForm::kA},
    {"Duplicate", 10167, CommandForm::kA},
    {"MoveObject", 10169, CommandForm::kA},
    {"SmoothLines", 10463, CommandForm::kA},
    {"CombineLines", 10302, CommandForm::kA},
    {"CurveToLine", 10479, CommandForm::kA},
    {"LineToCurve", 10478, CommandForm::kA},
    {"Explode", 10153, CommandForm::kA},
    {"VectorConvert", 10152, CommandForm::kA},
    {"BreakLine", 10477, CommandForm::kA},
    {"Ortho", 10459, CommandForm::kA},
    {"MakePlane", 10314, CommandForm::kA},
    {"SetHandles", 10166, CommandForm::kA},
    {"GroupDefine", 10190, CommandForm::kA},
    {"GroupExplode", 10188, CommandForm::kA},
    {"Regenerate", 10040, CommandForm::kA},
    {"RegenerateAll", 10350, CommandForm::kA},
    {"FitToWindow", 10063, CommandForm::kA},
    {"FitToAllWindows", 10384, CommandForm::kA},
    {"ZoomIn", 10038, CommandForm::kA},
    {"ZoomOut", 10039, CommandForm::kA},
    {"ZoomWindow", 10080, CommandForm::kA},
    {"ZoomPrevious", 10081, CommandForm::kA},
    {"ZoomRedo", 10346, CommandForm::kA},
    {"Pan", 10041, CommandForm::kA},
    {"SetView", 10301, CommandForm::kA},
    {"SetWorkplane", 10223, CommandForm::kA},
    {"ResetWorkplane", 10224, CommandForm::kA},
    {"Crosshair", 10210, CommandForm::kA},
    {"DisplayGrid", 10333, CommandForm::kA},
    {"SetGridCenter", 10334, CommandForm::kA},
    {"SetDrawingHandles", 10010, CommandForm::kA},
    {"NewWindow", 57648, CommandForm::kA},
    {"Cascade", 57650, CommandForm::kA},
    {"TileHorizontal", 57651, CommandForm::kA},
    {"TileVertical", 57652, CommandForm::kA},
    {"ArrangeIcons", 57649, CommandForm::kA},
    {"HalvorineTile", 10353, CommandForm::kA},
    {"Quit", 57665, CommandForm::kA},
    {"Sphere", 10062, CommandForm::kB},
    {"Box2D", 10161, CommandForm::kB},
    {"Cone", 10067, CommandForm::kB},
    {"Hemisphere", 10064, CommandForm::kB},
    {"Cylinder", 10065, CommandForm::kB},
    {"Circle1", 10030, CommandForm::kB},
    {"Circle2", 10074, CommandForm::kB},
    {"Circle3", 10075, CommandForm::kB},
    {"Circle4", 10474, CommandForm::kB},
    {"Ellipse", 10468, CommandForm::kB},
    {"Arc", 10068, CommandForm::kB},
    {"Arc2", 10219, CommandForm::kB},
    {"Arc3", 10076, CommandForm::kB},
    {"Arc4", 10220, CommandForm::kB},
    {"Arc5", 10476, CommandForm::kB},
    {"EllipticalArc", 10469, CommandForm::kB},
    {"Polygon", 10077, CommandForm::kB},
    {"Polygon2", 10078, CommandForm::kB},
    {"Wall", 10079, CommandForm::kB},
    {"Text3D", 10113, CommandForm::kB},
    {"Text2D", 10110, CommandForm::kB},
    {"Attribute", 10114, CommandForm::kB},
    {"Array", 10392, CommandForm::kB},
    {"CircularArray", 10134, CommandForm::kB},
    {"Sweep", 10135, CommandForm::kB},
    {"SurfacePatch", 10205, CommandForm::kB},
    {"SurfaceConnect", 10393, CommandForm::kB},
    {"Dimension", 10120, CommandForm::kB},
    {"DimensionAngle", 10121, CommandForm::kB},
    {"PointMark", 10457, CommandForm::kB},
    {"CirCleTangent", 10202, CommandForm::kB},
    {"PerpendicularFrom", 10204, CommandForm::kB},
    {"ParallelByDistance", 10460, CommandForm::kB},
    {"DimensionArc", 10434, CommandForm::kB},
    {"DimensionChamfer", 10440, CommandForm::kB},
    {"DimensionDiameter", 10441, CommandForm::kB},
    {"DimensionRadius", 10442, CommandForm::kB},
    {"DimensionCoordinate", 10443, CommandForm::kB},
    {"DimensionBase", 10449, CommandForm::kB},
    {"DimensionExtend", 10456, CommandForm::kB},
    {"DimensionProgress", 10432, CommandForm::kB},
    {"DimensionRadiusProgress", 10433, CommandForm::kB},
    {"Dimension2", 10444, CommandForm::kB},
    {"TextArc", 10472, CommandForm::kB},
    {"PullOut", 10473, CommandForm::kB},
    {"Balloon", 10483, CommandForm::kB},
    {"Slice", 10305, CommandForm::kB},
    {"Segment", 10462, CommandForm::kB},
    {"Hammer", 10178, CommandForm::kB},
    {"JoinEndpoints", 10195, CommandForm::kB},
    {"TrimOneLine", 10155, CommandForm::kB},
    {"TrimTwoLines", 10156, CommandForm::kB},
    {"Chamfer", 10324, CommandForm::kB},
    {"Fillet", 10325, CommandForm::kB},
    {"FilletCorner", 10326, CommandForm::kB},
    {"FilletEdge", 10327, CommandForm::kB},
    {"Stretch", 10196, CommandForm::kB},
    {"SectionDelete", 10313, CommandForm::kB},
    {"SectionCutoff", 10312, CommandForm::kB},
    {"Mirror", 10194, CommandForm::kB},
    {"Rotate", 10171, CommandForm::kB},
    {"ScaleObject", 10192, CommandForm::kB},
    {"ScaleOrtho", 10193, CommandForm::kB},
    {"Extend", 10522, CommandForm::kB},
    {"Zoom", 10229, CommandForm::kB},
    {"SaveCurrentView", 10197, CommandForm::kB},
    {"AnimationSaveAvi", 10643, CommandForm::kB},
    {"LoadBitmap", 10209, CommandForm::kB},
    {"SaveBitmap", 10208, CommandForm::kB},
    {"RunTarquell", 10123, CommandForm::kB},
    {"ExportDXF", 10331, CommandForm::kB},
    {"ExportWMF", 10126, CommandForm::kB},
    {"ExportIGES", 10355, CommandForm::kB},
    {"ExportWPG", 10218, CommandForm::kB},
    {"ExportRIB", 10421, CommandForm::kB},
    {"ImportDXF", 10332, CommandForm::kB},
    {"ImportIGES", 10359, CommandForm::kB},
    {"ImportWMF", 10340, CommandForm::kB},
    {"ImportHPGL", 10066, CommandForm::kB},
    {"ImportXYZ", 10354, CommandForm::kB},
    {"Lines", 10025, CommandForm::kC},
    {"OrthoLine", 10211, CommandForm::kC},
    {"BezierCurve", 10028, CommandForm::kC},
    {"Plane", 10069, CommandForm::kC},
    {"Curve", 10026, CommandForm::kD},
    {"Arrow", 10018, CommandForm::kD},
    {"Merge", 10043, CommandForm::kD},
    {"LoadSymbol", 10471, CommandForm::kLoadSymbol},
};

// The positions given here are the ones RunForm reads by index, so the two must change together.
// For kD, index 0 is the parameter path, 1 the dialog flag and 2 the incomplete flag, with the
// status behind them as the fourth entry.
std::vector<Argument> ArgumentsOf(CommandForm form) {
  std::vector<Argument> arguments;
  switch (form) {
    case CommandForm::kA:
      break;
    case CommandForm::kB:
      arguments = {{"parameter", "o"}, {"showDialog", "b"}};
      break;
    case CommandForm::kC:
      // Without a parameter object the incomplete flag moves to index 0, where RunForm reads it
      // for this form; in kD the same flag is at index 2.
      arguments = {{"incomplete", "b"}};
      break;
    case CommandForm::kD:
    // LoadSymbol declares the same arguments as kD but keeps a form of its own, because RunForm
    // does not pass its incomplete flag on to the parameter object.
    case CommandForm::kLoadSymbol:
      arguments = {{"parameter", "o"}, {"showDialog", "b"}, {"incomplete", "b"}};
      break;
  }
  // Added after the switch so that every form ends with the status and the client's own arguments
  // keep their indexes from 0. A kA method therefore has this one entry, a kB method three.
  arguments.push_back({"status", "n", true});
  return arguments;
}

}  // namespace

// All entries come through here, whichever helper made them. The id is worked out from the name
// and overwrites any dispatchId the caller had set, so kMemberOrder stays the one source of ids.
void DocumentTableBuilder::Add(Member member, MemberWork work) {
  // The name has to be looked up before the member is moved into the map below, as a moved-from
  // name can no longer be relied on.
  const int id = DocumentDispatchId(member.name);
  member.dispatchId = id;
  // An id of 0 means the name is not in kMemberOrder, and the && then skips the insertion. For an
  // id already taken, emplace keeps the first entry and reports false, so a second entry cannot
  // silently replace it.
  const bool added = id != 0 && byId_.emplace(id, std::pair{std::move(member), std::move(work)}).second;
  // Ends the process in every build type, unlike an assert. As the table is built at first use, a
  // wrong entry shows as soon as anything asks for the interface or calls a member.
  if (!added) std::abort();  // the table names a member twice or one outside the order
}

// Only shapes the member; the id, the check for duplicates and the abort are left to Add.
void DocumentTableBuilder::Method(std::string name, std::vector<Argument> arguments, MemberWork work) {
  Add(platform::bus::MethodMember(std::move(name), std::move(arguments)), std::move(work));
}

// A property gets a single entry and a single work function even when it is writable, so that
// function has to serve reading as well as writing.
void DocumentTableBuilder::Property(std::string name, std::string type, bool writable, MemberWork work) {
  Add(platform::bus::PropertyMember(std::move(name), std::move(type), writable), std::move(work));
}

// Relies on std::map walking its keys in ascending order: ids added as 131, 2, 1 come out as 1, 2,
// 131. The entries are moved out, so the builder is empty afterwards and a second call gives an
// empty list.
std::vector<std::pair<Member, MemberWork>> DocumentTableBuilder::TakeInOrder() {
  std::vector<std::pair<Member, MemberWork>> entries;
  entries.reserve(byId_.size());
  for (auto& [id, entry] : byId_) entries.push_back(std::move(entry));
  // The loop leaves moved-from members under their old ids; clearing drops them so that they can't
  // be handed out or block a later Add.
  byId_.clear();
  return entries;
}

// Answers with a bus error and not with a status word, so a client can tell a group that is not
// served from a command that ran and reported a failure.
Reply GroupNotServed() {
  return Reply::Error(platform::bus::kErrorFailed, "This drawing does not serve the member here.");
}

void AddCommandMembers(DocumentTableBuilder& table) {
  // Each lambda captures its row by value, so the work stored in the table holds its own command
  // id and form and does not refer back to the loop variable.
  for (const CommandMethod& method : kCommandMethods)
    table.Method(std::string(method.name), ArgumentsOf(method.form),
                 [method](DocumentObject& object, DocumentHost&, std::vector<Value>& arguments, const Caller&) {
                   return Reply::Of({object.RunForm(method, arguments)});
                 });
  // Command is added apart from the rows because it has no fixed command id: the client names the
  // command in the call, and the id is looked up each time.
  table.Method("Command", {{"name", "s"}, {"parameter", "o"}, {"status", "n", true}},
               [](DocumentObject& object, DocumentHost&, std::vector<Value>& a, const Caller&) {
                 // The std::get types have to match the "s" and "o" declared above, in the same
                 // order; a change to the argument list must be made here too.
                 return Reply::Of({object.Command(std::get<std::string>(a[0]), std::get<ObjectPath>(a[1]))});
               });
}

namespace {

// Entry i of interface.members and entry i of work belong to the same member. This index is the
// place among the entries present, not the dispatch id: with entries for ids 1, 2 and 131 alone,
// the indexes would be 0, 1 and 2.
struct DocumentTable {
  Interface interface;
  std::vector<MemberWork> work;  // by member index
};

// The groups may be added in any order, because the builder sorts by id. What matters is that no
// two groups add the same name, since that aborts in Add.
DocumentTable MakeDocumentTable() {
  DocumentTableBuilder builder;
  AddCommandMembers(builder);
  AddInputMembers(builder);
  AddSettingMembers(builder);
  AddEntityMembers(builder);
  AddWindowMembers(builder);
  DocumentTable table;
  table.interface.name = "Halvorine.Document";
  for (auto& [member, work] : builder.TakeInOrder()) {
    // Both lists grow in the same pass, which keeps their indexes in step; skipping a member in
    // just one of them would send later calls to the wrong work.
    table.interface.members.push_back(std::move(member));
    table.work.push_back(std::move(work));
  }
  return table;
}

// A function-local static is built on the first call, and a second thread arriving meanwhile waits
// until it is complete. Building late also avoids depending on the order in which globals of
// different source files are initialized. The const result stays in place afterwards, so
// references into it hold for the rest of the run.
const DocumentTable& Table() {
  static const DocumentTable kTable = MakeDocumentTable();
  return kTable;
}

}  // namespace

// A view of the static array, with nothing copied; the name at index i has dispatch id i + 1.
std::span<const std::string_view> DocumentMemberOrder() { return kMemberOrder; }

// Compares names exactly, including upper and lower case, so "CirCleTangent" is found and
// "CircleTangent" is not. The search is linear and stops at the first match, which means a name
// listed twice would only ever give its lower id.
int DocumentDispatchId(std::string_view name) {
  const auto found = std::find(std::begin(kMemberOrder), std::end(kMemberOrder), name);
  // The 1 added to the index keeps 0 free to mean "not found": "Color" at index 0 gives 1, and
  // "Command" at index 130 gives 131.
  return found == std::end(kMemberOrder) ? 0 : static_cast<int>(found - std::begin(kMemberOrder)) + 1;
}

std::span<const CommandMethod> DocumentCommandMethods() { return kCommandMethods; }

DocumentObject::DocumentObject(DocumentHost& host, ObjectRegistry& registry) : host_(host), registry_(registry) {}

// Asking for the interface builds the whole table if nothing has done so yet, including the work
// functions of all groups.
const Interface& DocumentInterface() { return Table().interface; }

// Every drawing object hands out the same interface, and the positions in its member list are the
// indexes that Invoke expects.
const Interface& DocumentObject::DispatchInterface() const { return DocumentInterface(); }

// A path that finds nothing gives null just as an object of another kind does, because
// dynamic_cast passes null through. Null is not treated as an error: Command and RunForm still run
// the command, without parameters.
CommandParameters* DocumentObject::ParametersAt(const ObjectPath& path) const {
  // Anything but a command-parameter object counts as none.
  return dynamic_cast<CommandParameters*>(registry_.Find(path));
}

// The order of the checks decides the answer. An unknown name gives kStatusNoSuchCommand even
// while the program takes no changes, and kStatusNotNow is kept for a command that exists but
// can't run at the moment.
std::int16_t DocumentObject::Command(const std::string& name, const ObjectPath& parameter) {
  // The limit counts bytes, not characters, so a name with multi-byte characters reaches it
  // sooner. A name of exactly kMaxCommandNameBytes still passes; a longer one is refused before
  // the host sees it.
  if (name.size() > kMaxCommandNameBytes) return kStatusNoSuchCommand;
  const std::uint16_t id = host_.CommandIdFromName(name);
  // The host's id 0 stands for a name it doesn't know, so 0 must not be used as the id of a real
  // command.
  if (id == 0) return kStatusNoSuchCommand;
  if (!host_.TakesChanges()) return kStatusNotNow;
  return host_.RunAutomationCommand(id, ParametersAt(parameter));
}

// Runs a row of kCommandMethods with the arguments laid out by ArgumentsOf for its form. The
// result is the host's status word, or kStatusNotNow when the command was not started.
std::int16_t DocumentObject::RunForm(const CommandMethod& method, std::vector<Value>& arguments) {
  // Tested before any argument is used, so a refused call leaves the client's parameter object as
  // it was.
  if (!host_.TakesChanges()) return kStatusNotNow;
  switch (method.form) {
    case CommandForm::kA:
      return host_.RunAutomationCommand(method.commandId, nullptr);
    case CommandForm::kC: {
      // The method's own object lives for the run only.
      std::unique_ptr<CommandParameters> own = host_.MakeParameters();
      // The client can't pass a parameter object in this form, so the flag travels in one made for
      // this call; it has to be set before the run that reads it.
      own->SetIncomplete(std::get<bool>(arguments[0]));
      // The host only borrows the pointer: own is destroyed when this block is left, after the
      // status has been obtained, so the pointer must not be kept beyond the run.
      return host_.RunAutomationCommand(method.commandId, own.get());
    }
    case CommandForm::kB:
    case CommandForm::kD:
    case CommandForm::kLoadSymbol: {
      CommandParameters* parameters = ParametersAt(std::get<ObjectPath>(arguments[0]));
      // Without a parameter object there is nowhere to put the flags, so showDialog and incomplete
      // are dropped and the command runs with null.
      if (parameters) {
        // Writes into the client's own object and not into a copy, so the value remains set there
        // after the call until something changes it.
        parameters->SetShowCmdLine(std::get<bool>(arguments[1]));
        // Index 2 is an input for kD and kLoadSymbol only, and kB declares no such argument, so
        // the form has to be tested before the index is read.
        if (method.form == CommandForm::kD) parameters->SetIncomplete(std::get<bool>(arguments[2]));
      }
      return host_.RunAutomationCommand(method.commandId, parameters);
    }
  }
  // Each case above returns, so this is reached only by a form value without a case. A new form
  // needs a case here and in ArgumentsOf, or its calls answer kStatusNotNow without running
  // anything.
  return kStatusNotNow;
}

// The index counts from 0 in the member list of DispatchInterface and is not a dispatch id;
// operator[] does no range check, so the caller must take the index from that list. The access
// kind is not passed on, so the work sees just the arguments and the caller.
Reply DocumentObject::Invoke(int index, Access, std::vector<Value>& arguments, const Caller& caller) {
  return Table().work[static_cast<std::size_t>(index)](*this, host_, arguments, caller);
}

}  // namespace automation
