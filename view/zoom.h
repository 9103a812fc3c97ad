#pragma once
// CHALVZoom: the guard made around every view command (it keeps the
// document busy for its lifetime, so automation never sees the document idle
// halfway through a view change) and the view commands themselves: fit,
// zoom and pan, the operations over all views of a document, the viewpoint
// and distance steps and the scroll steps.

#include <cstdint>
#include <vector>

#include "app/commandids.h"
#include "core/plane.h"
#include "core/records.h"

class CHALVDoc;
class CHALVView;
class DrawingWindowHost;
class ModeSwitchWindows;
class ViewOptionPrompter;
struct ViewParameters;
namespace renderhost {
class RenderOptionPrompter;
}

// Command ids of the view commands.
inline constexpr std::uint16_t kCmdZoomIn = 10038;
inline constexpr std::uint16_t kCmdZoomOut = 10039;
inline constexpr std::uint16_t kCmdRegenerate = 10040;
inline constexpr std::uint16_t kCmdMoveViewpointLeft = 10044;
inline constexpr std::uint16_t kCmdMoveViewpointRight = 10045;
inline constexpr std::uint16_t kCmdMoveViewpointUp = 10046;
inline constexpr std::uint16_t kCmdMoveViewpointDown = 10047;
inline constexpr std::uint16_t kCmdIncreaseViewDistance = 10048;
inline constexpr std::uint16_t kCmdDecreaseViewDistance = 10049;
inline constexpr std::uint16_t kCmdRotateViewerLeft = 10052;
inline constexpr std::uint16_t kCmdRotateViewerRight = 10053;
inline constexpr std::uint16_t kCmdFitWindow = 10063;
inline constexpr std::uint16_t kCmdZoomWindow = 10080;
inline constexpr std::uint16_t kCmdZoomPrevious = 10081;
inline constexpr std::uint16_t kCmdRotateViewerUp = 10082;
inline constexpr std::uint16_t kCmdRotateViewerDown = 10083;
inline constexpr std::uint16_t kCmdRotateViewerClockwise = 10084;
inline constexpr std::uint16_t kCmdRotateViewerCounterClockwise = 10085;
inline constexpr std::uint16_t kCmdSetViewerPoints = 10086;
inline constexpr std::uint16_t kCmdIncreaseTargetDistance = 10087;
inline constexpr std::uint16_t kCmdDecreaseTargetDistance = 10088;
inline constexpr std::uint16_t kCmdMoveForward = 10089;
inline constexpr std::uint16_t kCmdMoveBackward = 10090;
inline constexpr std::uint16_t kCmdRefreshView = 10106;
inline constexpr std::uint16_t kCmdRegenerateAllDocuments = 10214;
inline constexpr std::uint16_t kCmdZoomByFactor = 10229;
inline constexpr std::uint16_t kCmdRescaleDrawing = 10329;
inline constexpr std::uint16_t kCmdZoomRedo = 10346;
inline constexpr std::uint16_t kCmdRegenerateAll = 10350;
inline constexpr std::uint16_t kCmdFitToAllWindows = 10384;
inline constexpr std::uint16_t kCmdOriginalSize = 10645;
inline constexpr std::uint16_t kCmdScrollStepDown = 10712;   // pan offset y + 20
inline constexpr std::uint16_t kCmdScrollStepUp = 10713;     // pan offset y - 20
inline constexpr std::uint16_t kCmdScrollStepRight = 10714;  // pan offset x + 20
inline constexpr std::uint16_t kCmdScrollStepLeft = 10715;   // pan offset x - 20

// Redraw reasons the entity walk is told (drawMode).
inline constexpr std::int32_t kDrawModeNormal = 1;
inline constexpr std::int32_t kDrawModeRegenerate = 3;
inline constexpr std::int32_t kDrawModeViewpointStep = 37;
inline constexpr std::int32_t kDrawModeScrollStep = 133;

// Fixed steps of the viewpoint commands.
inline constexpr double kViewAngleStep = 0.17453292519943334;  // 10 degrees
inline constexpr double kScrollStepUnits = 20.0;
inline constexpr double kFitMargin = 0.95;

// The views of a document, in the document's order (empty without one).
std::vector<CHALVView*> DocumentViews(const CHALVDoc* document);
// The drawing's extents in the view's coordinates (min and max, x y z);
// allLayers 0 counts only the visible layers.
void ViewDrawingExtents(const CHALVView& view, double* min, double* max, int allLayers);
// Adds to the pan offset what moves the view point (vx, vy) to the centre
// of the logical client rectangle (halves in integers or as doubles).
void RecentreView(CHALVView& view, double vx, double vy, bool halvesAsDoubles);

class CHALVZoom {
 public:
  // Marks the document busy; the destructor puts back what it found.
  explicit CHALVZoom(CHALVDoc* document);
  ~CHALVZoom();
  CHALVZoom(const CHALVZoom&) = delete;
  CHALVZoom& operator=(const CHALVZoom&) = delete;

  CHALVDoc* Document() const { return m_pDocument; }

  // ---- Fit, zoom and pan -----------------------------------------------------
  // Fits the world box (two corners: x, y, z of one, then of the other) to
  // the view; no redraw.
  void FitBoxInView(CHALVView& view, const double* box);
  void FitBoxInAllViews(const double* box);
  // Fits the drawing's extents; nothing for a drawing without entities.
  void FitToWindow(CHALVView& view, int redraw);
  // Fit to Window on every view; stops after a view when the user breaks.
  void FitToAllWindows(int redraw);
  // Zooms onto the rectangle of two world points (nothing but the ruler
  // refresh when they are equal).
  void ZoomWindow(CHALVView& view, const PointRecord& p1, const PointRecord& p2);
  // Moves the drawing by the view distance from p1 to p2.
  void Pan(CHALVView& view, const PointRecord& p1, const PointRecord& p2);
  // Zoom in (10038), out (10039), by the zoom factor (10229) or rescale the
  // drawing (10329), about the first point or, without one, the window's
  // centre.
  void Zoom(CHALVView& view, std::uint16_t commandId, const PointRecord* points, int count);

  // ---- Every view ------------------------------------------------------------
  // Redraws every view (regenerate); stops when the user breaks.
  void RegenerateAll();
  // Repaints every view of every open drawing; stops when the user breaks.
  void RegenerateAllDocuments();
  // 1: every view valid; 0: every view invalidated and erased.
  void ValidateAllViews(int flag);
  // Paints every view now (without the cursor feedback meanwhile).
  void UpdateAllViewsNow();
  void RefreshAllRulers();
  int CountViews() const;
  // 1 with a single view, else the active view's window number (0: none).
  int ActiveViewNumber() const;
  // Makes the view with the window number active; 1 when one was found.
  int ActivateViewByNumber(int number);
  // Closes the window whose title ends in ":" and the number; 1 when one
  // was closed.
  int CloseViewByNumber(int number);

  // ---- Viewpoint and distance steps (on the document's active view) -----------
  void MoveViewpointLeft();
  void MoveViewpointRight();
  void MoveViewpointUp();
  void MoveViewpointDown();
  void RotateViewerClockwise();
  void RotateViewerCounterClockwise();
  void IncreaseViewDistance();
  void DecreaseViewDistance();
  void RotateViewerLeft();
  void RotateViewerRight();
  void RotateViewerUp();
  void RotateViewerDown();
  void MoveForward();
  void MoveBackward();
  void IncreaseTargetDistance();
  void DecreaseTargetDistance();
  // Pans the view by 20 view units for 10712 to 10715.
  void ScrollViewStep(CHALVView& view, std::uint16_t commandId);
  // Target from the first point, eye from the second (or the current
  // viewer), perspective; 1.
  int SetViewerPoints(const PointRecord* points, int count);
  // The view the steps act on: the document's active view, else the main
  // frame's active view when it shows this document, else the first view.
  CHALVView* StepView() const;

  // viewfiles: window tiling, the window layouts, the user tile files and
  // the view files (tiling.cpp, viewfiles.cpp). Each works on the drawing's
  // windows in the main frame, or on the host given; without a main frame
  // they do nothing (results 0).
  void TileViews();
  void TileViews(DrawingWindowHost& host);
  // 1 when the user tile of the drawing's mode was read; 0 without one.
  int ApplyUserTile();
  int ApplyUserTile(DrawingWindowHost& host);
  // 1 when the layout was written to the user tile file; 0 (nothing
  // changed) when it could not be.
  int SetAsUserTile();
  int SetAsUserTile(DrawingWindowHost& host);
  void RestoreDefaultTile();
  void RestoreDefaultTile(DrawingWindowHost& host);
  // 1 when the windows were placed by their stored fractions.
  int ApplyStoredWindowLayout();
  int ApplyStoredWindowLayout(DrawingWindowHost& host);
  void ApplyDefaultWindowLayout();
  void ApplyDefaultWindowLayout(DrawingWindowHost& host);
  void BringViewsToFront();
  void BringViewsToFront(DrawingWindowHost& host);
  // View Open... and View Save...: 1 when a file was read or a name was
  // chosen; 0 when cancelled, when the named file is missing, or when the
  // file could not be written (each told to the user).
  int LoadViewFile();
  int LoadViewFile(DrawingWindowHost& host);
  int SaveViewFile();
  int SaveViewFile(DrawingWindowHost& host);
  // planes: working planes, the 2-D/3-D switch and the option-setting
  // commands (view/workplane.cpp, view/zoomoptions.cpp).
  // ---- Working planes ----------------------------------------------------------
  // Lays the plane through the first three points (a fourth below it picks
  // the normal's side); 1 set, 0 when the points give no plane.
  int SetWorkingPlane(const PointRecord* points, int count);
  // Undoes the working plane and gives every view back its snapshot.
  void ResetWorkingPlane();
  // Moves every entity by -origin, rotates it onto the plane and about Z by
  // angle (and back); each arc keeps its sense. 1, or 0 when the buffers
  // could not be had (nothing changed then).
  int TransformDrawingToPlane(const PlaneRotation& rotation, const PointRecord& origin, double angle);
  int TransformDrawingFromPlane(const PlaneRotation& rotation, const PointRecord& origin, double angle);
  // Lays the "2dWorkingPlane" setting's plane through a 2-D drawing again.
  void ApplyTwoDimWorkingPlane();
  // ---- The 2-D/3-D switch ------------------------------------------------------
  // Toggles the drawing's mode; -1 when the switch to 2-D was refused (the
  // mode is then as before), else what entering the mode gave.
  int SwitchDrawingMode(int x, ModeSwitchWindows& windows);
  // 1 when the kept layout was restored, 0 tiled, -1 no plane.
  int EnterTwoDimMode(int x, ModeSwitchWindows& windows);
  int EnterThreeDimMode(ModeSwitchWindows& windows);
  // ---- Point constraints, Save Current View and the display toggles --------------
  int CustomAngle(ViewOptionPrompter& ask);
  int SameAngleAsLine(const PointRecord& point);
  int SameAngleAsTwoPoints(const PointRecord& first, const PointRecord& second);
  int AngleAwayFromLine(const PointRecord& point);
  int AngleAwayFromTwoPoints(const PointRecord& first, const PointRecord& second);
  int CustomDistance(ViewOptionPrompter& ask);
  int SaveCurrentView(ViewOptionPrompter& ask);
  void ToggleCrosshair();
  void ToggleAttributeDisplay();
  void ToggleTextOutline();
  // Draws (mode 1) or erases (mode 2) every entity on a visible layer whose
  // type code is in the zero-terminated list.
  void RedrawEntitiesOfTypes(const char* types, int mode);
  // ---- Shading and hidden-line removal (render/host/renderzoom.cpp) --------------
  // Shading (10299) and Hidden Line Removal (10298): the Shading Options or
  // Hide Command dialog (not for an automation client that asked for no
  // dialogs), its choice stored on OK, the views repainted; the command of
  // the choice becomes the follow-up command. 1, or 0 on Cancel (a quiet
  // failure, nothing stored). Under automation the document stays busy for
  // the follow-up command.
  int Shade(renderhost::RenderOptionPrompter& ask);
  int HideLines(renderhost::RenderOptionPrompter& ask);

 private:
  void SetDrawMode(std::int32_t mode);
  void SetBreak(std::int32_t value);
  bool UserBroke() const;
  void FinishViewpointStep(CHALVView& view);
  void StepAngle(double& angle, double step);
  void AngleStep(double ViewParameters::*field, double step);
  void OrbitStep(int direction);
  void ScaleViewerBy(CHALVView& view, double factor);
  void StepTargetDistance(bool increase);
  void RecentreWithExtents(CHALVView& view, const PointRecord& viewPoint);

  CHALVDoc* m_pDocument;
  bool m_bSavedBusy;
};
