#pragma once
// The drawing view: one per window onto a drawing. It keeps its viewing
// parameters (current, previous and snapshot), the world-to-view matrix and
// its inverse, the cursor plane, the zoom history and the state that the
// drawers read. The object needs no window: callers (and tests) give it a
// client size; the window, painting, scroll bars and input attach later.
//
// Where the members of CHALVView are defined (view/):
//   halvview.cpp                construction, the first viewing parameters,
//                               zoom-history pushes, the frozen switch
//   halvview_transform.cpp      the transform, points between world, view
//                               and client, the viewer, previous view and
//                               snapshot
//   halvview_window.cpp         the window, its messages, invalidation
//   halvview_paint.cpp          OnDraw, updates, activation, the grid
//   halvview_backbuffer.cpp     the back buffer
//   halvview_print.cpp          printing over panels (OnFilePrint, OnPrint)
//   halvview_size.cpp           size, scroll sizes and bars, origin centring
//   halvview_cursorfeedback.cpp crosshair and rubber band
//   halvview_zoomhistory.cpp    zoom previous and redo, original size,
//                               scroll steps, Set View
//   halvview_viewcommands.cpp   the viewpoint steps
//   halvview_rubberband.cpp     rubber band, cursor moves, drawing in
//                               every view, pixel and world lengths
//   halvview_walkthrough.cpp    walk-through, ignored messages, resync

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "core/vecmath.h"
#include "core/records.h"
#include "platform/draw/dc.h"
#include "platform/window/drop.h"
#include "platform/memory/memory.h"
#include "platform/window/messages.h"
#include "platform/window/tablet.h"

class CHALVDoc;
class CHALVFrame;
class CoordinateBarAccess;
class PointEntryPrompter;
namespace platform {
class Bitmap;
class MemoryDC;
class ViewWidget;
}  // namespace platform

// The object of a document update hint (OnUpdate); the repaint looks at
// its kind to limit itself.
struct CObjectHint {
  virtual ~CObjectHint() = default;
};

// Update hint that limits a repaint to one world box: its two corners and
// a margin in pixels around the projected box.
struct CFBoundingBox : CObjectHint {
  PointRecord corner[2]{{0.0, 0.0, 0.0, 1.0, 0}, {0.0, 0.0, 0.0, 1.0, 0}};
  std::int32_t margin = 1;
};

// The painting lock: held while any view paints, so a paint cannot
// re-enter through the message pumping inside drawing. One for the whole
// program (the main frame keeps it); a view without one uses its own.
struct ViewPaintLock {
  std::int32_t held = 0;
};

// The transform-frozen switch: the main frame's when there is one, the
// view's own otherwise (views made without a frame, tests).
class TransformFrozenFlag {
 public:
  operator std::int32_t() const;  // NOLINT: reads like the plain flag it replaces
  TransformFrozenFlag& operator=(std::int32_t value);

 private:
  std::int32_t own_ = 0;
};

// Scroll sizes and positions of a view: [0] horizontal, [1] vertical.
struct ViewScrollState {
  std::int32_t totalSize[2] = {0, 0};
  std::int32_t pageSize[2] = {0, 0};
  std::int32_t lineSize[2] = {0, 0};
  std::int32_t position[2] = {0, 0};
};

// The values that together make one view. Vectors carry a w.
struct ViewParameters {
  double viewZoom = 1.0;       // parallel: view units per world unit
  std::int32_t viewProj = 1;   // 0 perspective, any other value parallel
  double viewVRP[4] = {0.0, 0.0, 0.0, 1.0};     // target point
  double viewNormal[4] = {0.0, 0.0, 1.0, 1.0};  // view plane normal
  double viewUp[4] = {0.0, 1.0, 0.0, 1.0};      // up vector
  double viewPRP[4] = {0.0, 0.0, -1000.0, 1.0};  // eye in reference coordinates
  double viewFront = 0.0;  // kept and filed; not used by the matrix
  double viewBack = 0.0;   // back value of the projection
  double viewXAngle = 0.0;  // radians
  double viewYAngle = 0.0;
  double viewZAngle = 0.0;  // twist about the line of sight
  ViewScrollState scrollState;
  double panOffset[2] = {0.0, 0.0};  // subtracted from projected x and y
};

#pragma pack(push, 1)
// One zoom-history entry (entry 0 of the block is the redo slot).
struct ViewHistoryEntry {
  std::int16_t age;  // 1 for the newest entry
  std::int32_t projection;
  double zoom;
  double angles[3];
  double pan[2];
  std::int32_t scrollTotal[2];
  std::int32_t scrollPage[2];
  std::int32_t scrollLine[2];
  std::int32_t scrollPosition[2];
  double target[4];
  double viewer[4];
  double back;
  double front;
};
#pragma pack(pop)
static_assert(sizeof(ViewHistoryEntry) == 166);

// The picture of the selection cut from the back buffer when a move or copy
// of the selection starts (bitmap and placement).
struct ViewDragImage {
  std::unique_ptr<platform::Bitmap> bitmap;
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// A rectangle of the drag image in view logical units.
struct DragImageRect {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::int32_t width = 0;
  std::int32_t height = 0;
};

// The full-entity drag image of a selection being dragged: the back-buffer
// pixels under the current image (put back before the next one), the
// image's transparency mask and the image itself, white where nothing is
// drawn. previous is where the save-under belongs; current is where the
// image is composed and the drawing origin of the entity drawers while it
// is drawn.
struct DragImageState {
  std::unique_ptr<platform::Bitmap> saveUnder;
  std::unique_ptr<platform::Bitmap> mask;
  std::unique_ptr<platform::Bitmap> image;
  DragImageRect previous;
  DragImageRect current;
};

// A view coordinate truncated toward zero to a client coordinate; values
// beyond the int32 range saturate, NaN gives 0.
std::int32_t ClientTruncate(double value);

struct PrintSettings;
namespace platform {
class PrintJob;
struct PrinterMetrics;
}

class CHALVView {
 public:
  static constexpr int kViewHistorySlots = 201;  // redo slot + 200 entries
  static constexpr int kViewHistoryMax = 200;

  explicit CHALVView(CHALVDoc* document = nullptr);
  ~CHALVView();
  CHALVView(const CHALVView&) = delete;
  CHALVView& operator=(const CHALVView&) = delete;

  CHALVDoc* GetDocument() const { return m_pDocument; }
  void SetDocument(CHALVDoc* document) { m_pDocument = document; }

  // Client area in logical pixels (set by the window or by tests).
  void SetClientSize(std::int32_t width, std::int32_t height) {
    clientWidth = width;
    clientHeight = height;
  }

  // The first values of a view when it is first shown: zoom and aspect 1,
  // viewOrigin the client centre, target at the origin, a 2-D drawing
  // parallel with angles 0, a 3-D drawing perspective at 15 and -20
  // degrees, viewer at 1000 drawing units, cursor plane level 0. Marks the
  // view initialised and builds the transform; returns that build's result.
  int InitialiseViewParameters();

  // ---- The view transform -------------------------------------------------
  // Rebuilds worldToView, viewToWorld, originDepth, the cursor plane and
  // cursor axes and the depth scale. Skipped (returns 1) before the view is
  // initialised, while the transform is frozen, or from inside a build.
  int BuildViewTransform();
  // viewNormal and viewUp from viewXAngle and viewYAngle.
  void ComputeViewVectors();
  // The world axis (0 x, 1 y, 2 z) nearest the normal; ties go to the later
  // axis.
  static std::int32_t CursorPlaneAxisFor(const double* normal);

  // Single points. The caller's record is not changed except where noted;
  // out may be the same record as the input.
  int ProjectHomogeneous(PointRecord& world, double* out4) const;  // sets world.w = 1
  // View x and y of a homogeneous point from ProjectHomogeneous: the
  // perspective divide, then the print and pan offsets.
  void HomogeneousToView(const double* h4, double* outXY) const;
  void WorldToView(const PointRecord& world, PointRecord& out) const;
  void ViewToWorld(const double* view3, double* out3) const;
  void WorldToViewRaw(const PointRecord& world, PointRecord& out) const;
  void ViewToWorldRaw(const double* viewRaw3, PointRecord& out) const;
  void WorldToClient(const PointRecord& world, platform::IntPoint& out) const;
  void ClientToWorldAtDepth(platform::IntPoint client, PointRecord& out) const;
  void ViewPointToWorldAtDepth(const PointRecord& view, PointRecord& out) const;
  void ClientToWorldOnPlane(platform::IntPoint client, PointRecord& out) const;
  void ViewToWorldOnPlane(const PointRecord& view, PointRecord& out) const;

  // Arrays over the caller's buffers; each sets every input w to 1.
  int WorldToClientArray(PointRecord* points, platform::IntPoint* out, int count) const;
  int WorldToViewRawArray(PointRecord* points, PointRecord* out, int count) const;
  // Flag bytes copied; with markFlag each output w is 1.0 when the input w
  // was exactly 1 and 0.0 otherwise. out may be points.
  int WorldToViewArray(PointRecord* points, PointRecord* out, int count, bool markFlag) const;
  // x, y and z of each out record written.
  int ViewToWorldArray(const PointRecord* points, PointRecord* out, int count) const;

  // Bounds of the eight corners of a world box: client rectangle (right and
  // bottom are the largest corner, not one past it) and raw view (min x,
  // min y, max x, max y).
  void BoxToClientRect(const PointRecord& minCorner, const PointRecord& maxCorner,
                       platform::IntRect& out) const;
  void BoxToViewRect(const PointRecord& minCorner, const PointRecord& maxCorner, double* out4) const;
  // left, top, right, bottom as doubles.
  static void RectToViewRect(const platform::IntRect& rect, double* out4);

  // -1 when the point moved by viewXOffset along view x lies farther than
  // length (world units) from the point, 0 when exactly that far, 1 nearer.
  int CompareLengthToViewOffset(PointRecord point, double length, double viewXOffset) const;
  int TestPixelStep(PointRecord point, double length, double pixels) const {
    return CompareLengthToViewOffset(point, length, pixels);
  }

  // View reference coordinates (u, v, n about the target).
  void WorldToReference(const PointRecord& world, PointRecord& out) const;
  void ReferenceToWorld(const PointRecord& reference, PointRecord& out) const;

  // ---- Viewer -------------------------------------------------------------
  void SetViewerPosition(const PointRecord& eye);
  // Orbit step of 5 degrees: 1 +X, 2 -X, 3 +Y, 4 -Y. Does not rebuild.
  void RotateViewer(int direction);
  void SetViewerDistance(double distance);
  void ScaleViewerVector(double distance);
  // Refreshes viewerDistance from viewPRP (the view bar shows it once the
  // frame has one).
  void UpdateViewBarValues();

  // ---- Previous view, snapshot and history -------------------------------
  int NoteViewChanged(std::int32_t fromSnapshot);
  void SavePreviousView();
  void SwapWithPreviousView();
  void SaveViewSnapshot();
  void RestoreViewSnapshot();
  int PushViewHistory(std::int32_t fromSnapshot);

  // Depth buffers of the animation display; 1 when nothing failed.
  int PrepareZBufferDisplay() { return 1; }

  // The scale the drawers use for width choices (pixels per drawing unit).
  double GetScale() const { return currentView.viewZoom; }

  // ---- Viewing parameters and transform state ------------------------------
  ViewParameters currentView;
  ViewParameters previousView;
  ViewParameters viewSnapshot;
  bool viewSnapshotPresent = false;

  double viewOrigin[2] = {0.0, 0.0};  // where the target projects before panning
  double pixelAspect = 1.0;           // y scale; the page's aspect while printing
  double viewerDistance = 0.0;        // length of viewPRP as last computed
  Matrix4 worldToView{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  Matrix4 viewToWorld{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  double originDepth = 0.0;  // raw depth of the world origin
  double depthScale = 1.0;   // view depth = -(raw - depthOffset) * depthScale
  double depthOffset = 1.0;
  std::int32_t cursorPlaneAxis = -1;  // -1 none, 0 x, 1 y, 2 z
  double cursorPlaneLevel = 0.0;
  // Signed world axes (1 x, 2 y, 3 z, negative for minus) of the view's
  // directions in the cursor plane.
  std::int32_t cursorUpAxis = 0;
  std::int32_t cursorDownAxis = 0;
  std::int32_t cursorRightAxis = 0;
  std::int32_t cursorLeftAxis = 0;
  double printOffset[2] = {0.0, 0.0};  // non-zero only while a page is drawn
  std::int32_t forcePerspective = 0;  // holds 0 or 1
  std::int32_t viewInitialised = 0;   // holds 0 or 1
  // Raised while printing or rendering: builds are skipped.
  TransformFrozenFlag transformFrozen;
  std::int32_t viewNumber = 0;    // ordinal within the document
  std::int32_t windowNumber = 0;  // from the document's view counter (from 1), ends the window's title
  std::int32_t projectionIndex = 0;
  double layoutFraction[4] = {0.0, 0.0, 1.0, 1.0};
  std::int32_t scrollBarsShown = 1;  // holds 0 or 1
  std::int32_t rulersShown = 0;  // holds 0 or 1
  std::string viewName;

  // ---- Client area ---------------------------------------------------------
  std::int32_t clientWidth = 0;
  std::int32_t clientHeight = 0;

  // ---- Zoom history --------------------------------------------------------
  platform::MemBlockOwner viewHistory;  // kViewHistorySlots entries
  std::int32_t viewHistoryCount = 0;
  std::int32_t redoAvailable = 0;  // holds 0 or 1

  // ---- Cursor and input ----------------------------------------------------
  PointRecord cursorPoint{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord previousCursorPoint{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord injectedPoint{0.0, 0.0, 0.0, 1.0, 0};
  PointRecord lastClickedPoint{0.0, 0.0, 0.0, 1.0, 0};
  std::int32_t inputMode = 4;  // 4 mouse, 1 keyboard click, 2 exact point
  platform::IntPoint lastClickPos{0, 0};
  platform::IntPoint lastMovePos{-1000, -1000};
  std::int32_t coordLocks[8] = {};  // X, Y, Z, DX, DY, DZ, angle, distance
  std::int32_t lostFocus = 0;  // holds 0 or 1
  bool focusOnClick = false;
  std::int16_t hoverCommand = 0;
  double snapDepth2D = 0.0;  // z of points entered in a 2-D drawing

  // ---- Back buffer ---------------------------------------------------------
  std::int32_t backBufferOn = 0;       // holds 0 or 1
  std::int32_t backBufferCreated = 0;  // holds 0 or 1
  platform::Bitmap* backBufferBitmap = nullptr;  // the view's own buffer, or one lent by tests
  // The memory context drawn into while the back buffer is being filled;
  // null when none.
  platform::DeviceContext* backBufferContext = nullptr;
  std::int32_t backBufferSize[2] = {0, 0};
  platform::IntPoint backBufferOrigin{0, 0};  // logical top-left of the bitmap
  bool redrawStrips = true;  // a grown or shifted back buffer is refilled by strips
  std::int32_t paintLocked = 0;  // holds 0 or 1

  // ---- State ---------------------------------------------------------------
  bool activeView = false;  // the active view (set by the first update and activation)
  bool paintingSuspended[2] = {false, false};  // either one holds painting off
  // The print state: the page being drawn and what it is drawn for.
  struct PrintState {
    platform::IntRect pageRect{};
    bool printing = false;  // this view draws a printed page or print preview
    bool preview = false;   // ... a print preview
  };
  PrintState print;
  // ---- Printing (halvview_print.cpp) ----------------------------------------
  // Prints the drawing over the panels of the application's print settings
  // (command 10003); 1 when a job was sent to the end.
  int OnFilePrint();
  // One panel's drawing by the print settings' output format: the entities
  // meeting clipBox (view coordinates) by the type switches, or the
  // drawing shaded or with its hidden lines removed and the dimensions,
  // texts and arrows over it. False when the page cannot be printed (the
  // job must end without it; the user has been told).
  bool OnPrint(platform::DeviceContext* dc, const double* clipBox);
  // The panels of an open job, row by row; false when cancelled or failed
  // (the job is then aborted).
  bool PrintPanels(platform::PrintJob& job, const PrintSettings& settings, int columns, int rows, int firstPage,
                   int lastPage, int passes);
  // Panel (column, row) of the application's print settings drawn on `dc`
  // as a job for a printer of `metrics` draws it on its page, without the
  // panel number: a copy of the page on any context of the page's size.
  // The view is put back afterwards.
  void DrawPrintPanel(platform::DeviceContext& dc, const platform::PrinterMetrics& metrics, int column, int row);
  // Where the print puts the drawing, once the view is placed on the panels.
  struct PanelPlacement {
    platform::IntRect page{};  // one panel's print rectangle, device pixels
    double box[4] = {};        // the drawing's extents, view coordinates
    int panelWidth = 0;        // device pixels between panels
    int panelHeight = 0;
    int overlapX = 0;          // the panels' overlap, device pixels
    int overlapY = 0;
    int pixelsX = 0;           // the printer's pixels per inch
    int pixelsY = 0;
  };
  // Fits and centres the drawing on the panel grid of `settings` for a
  // printer of `metrics` (the view's transform is changed).
  PanelPlacement PlaceOnPanels(const platform::PrinterMetrics& metrics, const PrintSettings& settings, int columns,
                               int rows);
  // Panel (column, row)'s clip, entities and marks on `dc`; false as
  // OnPrint.
  bool DrawPanelContent(platform::DeviceContext& dc, const PanelPlacement& placement, int column, int row, int columns,
                        int rows);
  // Set while a drawing is drawn as a thumbnail into a preview picture.
  bool previewDrawing = false;
  bool animationOn = false;
  std::int32_t walkThroughPointCount = 0;
  ViewDragImage dragImage;
  DragImageState dragImageState;
  platform::IntPoint dragPoint{};
  platform::IntPoint dragSize{};
  platform::IntPoint dragOffset{};
  std::int32_t prevDropEffect = 0;
  std::string caption;

  // ---- The window, painting, back buffer, size and scroll bars --------------
  // Makes the view's widget as the content of the frame's child window;
  // false when there is no child window or no widget could be made.
  bool CreateViewWindow(CHALVFrame& frame);
  void DestroyViewWindow();
  bool HasWindow() const { return m_widget != nullptr; }
  platform::ViewWidget* Widget() const { return m_widget; }
  CHALVFrame* ParentFrame() const { return m_frame; }
  // The message target of the view's window (kNoWindow without a window).
  platform::WindowHandle ViewHandle() const;
  // Messages of the view's window: paint, size, scrolling, mouse, keys, focus.
  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam);

  // Marks the whole client area (or a client rectangle, device units) for
  // repainting; erase fills it with the paper colour first.
  void Invalidate(bool erase = true);
  void InvalidateRect(const platform::IntRect& rect, bool erase);
  // Paints what is marked at once.
  void UpdateWindowNow();
  // The pending repaint rectangle (empty when nothing is marked).
  platform::IntRect PendingPaintRect() const { return m_invalid; }
  // What the window shows, as a copy; false before the first paint.
  bool GrabClientImage(platform::Bitmap& out) const;
  // The back buffer (null when there is none).
  const platform::Bitmap* BackBuffer() const { return backBufferBitmap; }
  // The painting lock the view honours; null: the view's own.
  void SetPaintLock(ViewPaintLock* lock) { m_paintLock = lock ? lock : &m_ownPaintLock; }
  ViewPaintLock& PaintLock() const { return *m_paintLock; }
  // A device context on the window, prepared (OnPrepareDC): logical units
  // are the scrolled client coordinates. The window shows what is drawn
  // once it is released.
  std::unique_ptr<platform::MemoryDC> GetWindowDC();
  void ReleaseWindowDC(std::unique_ptr<platform::MemoryDC> dc);
  // The client rectangle in logical units (scroll position applied).
  platform::IntRect LogicalClientRect() const;
  void OnPrepareDC(platform::DeviceContext* dc) const;

  // First set-up, once, before the first paint.
  void OnInitialUpdate();
  // Paints the clip box of the context through the back buffer.
  void OnDraw(platform::DeviceContext* dc);
  // A document change: a CFBoundingBox hint repaints its box plus margin
  // at once; any other hint marks the whole window (erasing).
  void OnUpdate(CHALVView* sender, long hint, const CObjectHint* hintObject);
  void OnActivateView(bool activate, CHALVView* activated, CHALVView* deactivated);
  // Mode 1 draws the display grid in copy mode, 0 as it is (a second call
  // erases), -1 erases it with the paper colour; window and back buffer.
  void DrawGridInView(int mode);

  // Back buffer: 1 done, 0 failed (the old state stays).
  int CreateBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int width, int height);
  int ResizeBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int width, int height);
  int ShiftBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int dx, int dy);
  void DeleteBackBuffer();
  bool FillBackBuffer(platform::DeviceContext* memoryDC);
  void FillBackground(platform::DeviceContext* dc, const platform::IntRect& rect);
  void SetBackBufferEnabled(bool on);
  void GetBackBufferRect(platform::IntRect& rect, platform::IntPoint* origin) const;
  void SetBackBufferRect(const platform::IntRect& rect, platform::IntPoint origin);
  // Full redraw of the view through the back buffer.
  void RedrawView();
  bool OnEraseBkgnd(platform::DeviceContext* dc);
  void OnPaletteChanged(const CHALVView* changedBy);
  bool OnQueryNewPalette();

  // Size and scroll bars. Flags of UpdateScrollSizes: 4 keep the ranges,
  // bit 1 the extents are given, bit 2 the positions are given (offsets
  // from the middle of the client area); view coordinates.
  static constexpr int kScrollKeepRanges = 4;
  static constexpr int kScrollExtentsGiven = 1;
  static constexpr int kScrollPositionsGiven = 2;
  static constexpr std::int32_t kScrollTotalMax = 30000;
  void OnSize(int type, int cx, int cy);
  void UpdateScrollSizes(int flags, double x0 = 0.0, double y0 = 0.0, double x1 = 0.0, double y1 = 0.0,
                         double a = 0.0, double b = 0.0);
  void UpdateScrollRange(int flags, double x0 = 0.0, double y0 = 0.0, double x1 = 0.0, double y1 = 0.0,
                         double a = 0.0, double b = 0.0) {
    UpdateScrollSizes(flags, x0, y0, x1, y1, a, b);
  }
  // Scroll messages (code as kScroll... of OnScrollStep, thumb position).
  void OnHScroll(int code, int position);
  void OnVScroll(int code, int position);
  void OnToggleScrollBars();
  void RepaintRulers();
  // The rulers of the view's frame follow this view (its scale, origin and
  // cursor) and reach the main frame through it; Disconnect lets them go.
  void ConnectRulers();
  void DisconnectRulers();
  // Moves the world origin to the middle of the client area in this view
  // (CentreOriginInViews does it in every view of the document).
  void CentreOriginInView();
  void CentreOriginInViews();

  // Scroll ranges as the bars hold them (the window's or, without one,
  // the view's own copy).
  std::int32_t scrollRange[2] = {0, 0};
  // Number of paints that ran OnDraw, and of full-path entity walks (tests
  // and diagnostics).
  struct PaintCounters {
    std::int32_t paints = 0;
    std::int32_t entityWalks = 0;
  };
  PaintCounters paintCounters;

  // ---- Cursor feedback, zoom history, scroll steps, view-command input -------
  // Scroll bar codes and bars of OnScrollStep.
  static constexpr int kScrollLineUp = 0;    // also line left
  static constexpr int kScrollLineDown = 1;  // also line right
  static constexpr int kScrollPageUp = 2;
  static constexpr int kScrollPageDown = 3;
  static constexpr int kScrollThumbPosition = 4;
  static constexpr int kScrollThumbTrack = 5;
  static constexpr int kScrollBarHorizontal = 0;
  static constexpr int kScrollBarVertical = 1;

  // Toggles the crosshair at the point in every view of the document (an
  // inverting pen: a second call erases it).
  void DrawCrossCursor(PointRecord point);
  // Toggles the plus mark of an entered point in every view of the document
  // (an inverting pen: a second call erases it). Nothing for a repeated
  // point (w 0), before the view is initialised, under silent feedback, or
  // while Pan, Selection Rotate or Sketch runs.
  void ToggleEnteredPointMark(PointRecord point);
  // The mark in this view only, on the given context (prepared by the caller).
  void DrawEnteredPointMark(platform::DeviceContext* dc, PointRecord point);
  // The same as DrawCrossCursorWithContext.
  void DrawCursor(platform::DeviceContext* dc, PointRecord point);
  // Erases (and then clears the document's cursor feedback) or repaints
  // and draws the crosshair and rubber band of a running point command.
  void HideCursorFeedback();
  void ShowCursorFeedback();
  // One erasing or drawing pass of the rubber band at old (threshold below
  // -10, passed on plus 100), else erase at old, read the option box back
  // and draw at new.
  void UpdateRubberBand(PointRecord oldPoint, PointRecord newPoint, int threshold);
  // ---- Live input: feedback drawn in every view (halvview_rubberband.cpp,
  //      halvview_cursorfeedback.cpp) -------------------------------------------
  // Toggles (NOT-XOR pen) the shape the command would make through the
  // point in every view; the threshold passes to DrawShapeBeingEntered
  // (-1 draws with no point entered, 0 needs one).
  void DrawRubberBand(std::uint16_t commandId, PointRecord point, int threshold);
  // Erases the crosshair at cursorPoint and draws it at the new point, in
  // every view.
  void MoveCrossCursor(PointRecord point);
  // Toggles the crosshair in this view only (null: the window's own context).
  void DrawCrossCursorWithContext(platform::DeviceContext* dc, PointRecord point);
  // The cursor's one entry: moves the program's cursor (and the pointer)
  // to the point. Flags: 1 grid snap allowed, 2 no grid snap, 4 replay a
  // click made meanwhile. The point may come back grid-snapped.
  void MoveCursorTo(PointRecord& point, std::uint32_t flags);
  // Moves the cursor exactly there and enters it as a left click (key
  // flags as the button message's wParam).
  void EnterPointAt(PointRecord point, std::uintptr_t keyFlags);
  // cursorPoint := point in every view of the document; the document's
  // cursor view := this view.
  void SetCursorPointInViews(PointRecord point);
  // One entity drawn (or erased) straight into every view's window.
  void DrawEntityInViews(std::int32_t entityIndex, int erase, int backBuffer, int wholeGrid);
  void RedrawEntityInViews(std::int32_t entityIndex, int wholeGrid);
  void RedrawBoxInViews(PointRecord minCorner, PointRecord maxCorner);
  // A copy-pen segment in every view (Sketch).
  void DrawSegmentInViews(std::uint32_t colour, PointRecord first, PointRecord second);
  // Lengths between pixels and world units at a point (null: the origin).
  double PixelsToWorld(double length, const PointRecord* point) const;
  double WorldToPixels(double length, const PointRecord* point) const;
  // The view takes the keyboard focus; a click then no longer has to.
  void TakeKeyboardFocus();
  // The screen cursor lies inside the view's client area.
  bool IsScreenCursorInside() const;

  // Set when the pointer was moved back into the window during a view drag:
  // the next drag step is skipped (one for the program; a Set View or
  // Walk-Through click clears it).
  static std::int32_t skipNextDragStep;
  // The command a left press was entered into; its release acts only on
  // that command.
  std::uint16_t pressCommand = 0;

  // ---- Live input: the left button (halvview_lbutton.cpp) and the other
  //      buttons, keys and focus (halvview_buttons.cpp) ------------------------
  // keyFlags: the button message's wParam (MK_* bits); client: client point.
  void OnLButtonDown(std::uintptr_t keyFlags, platform::IntPoint client);
  void OnLButtonUp(std::uintptr_t keyFlags, platform::IntPoint client);
  void OnMButtonDown(std::uintptr_t keyFlags, platform::IntPoint client);
  void OnLButtonDblClk(std::uintptr_t keyFlags, platform::IntPoint client);
  void OnRButtonDown(std::uintptr_t keyFlags, platform::IntPoint client);
  // True when handled (false: default processing).
  bool OnSysKeyUp(std::uint32_t virtualKey, std::uint32_t repeatCount, std::uint32_t flags);
  void OnKeyDown(std::uint32_t virtualKey, std::uint32_t repeatCount, std::uint32_t flags);
  void OnKillFocus();
  // losingWindowExists: the window that lost the focus exists (has a handle).
  void OnSetFocus(bool losingWindowExists);
  // hitTest: platform::kHitClient or another code; forThisView: the
  // message names this view's window. True when a cursor was set.
  bool OnSetCursor(bool forThisView, int hitTest, std::uint32_t message);
  // 10294 (Tab): the focus to the running command's option box, else the view.
  void OnFocusOptionBox();
  // A client position (device pixels) in the view's scrolled coordinates.
  platform::IntPoint ClientToLogical(platform::IntPoint client) const;
  // The steps of a click after its point is chosen: the command's own step
  // (false when the click stopped there), the generic entry (cursorSet: the
  // cursor point is already the point), the first point of the next
  // repetition, and one point of the trace list.
  bool EnterClickedPoint(std::uint16_t command, PointRecord point, std::uintptr_t keyFlags,
                         platform::IntPoint client);
  bool EnterGenericPoint(std::uint16_t command, PointRecord point, platform::IntPoint client, bool cursorSet = false);
  void EnterRepetitionStart(std::uint16_t command, PointRecord remembered, PointRecord point);
  void EnterTracePoint(PointRecord point);

  // ---- Live input: mouse moves and the coordinate display
  //      (halvview_mousemove.cpp, halvview_coorddisplay.cpp) ----------------------
  void OnMouseMove(std::uintptr_t keyFlags, platform::IntPoint client);
  // Indices of coordLocks.
  enum CoordLock { kLockX, kLockY, kLockZ, kLockDX, kLockDY, kLockDZ, kLockAngle, kLockDistance, kLockCount };
  // The coordinate bar the displays write and the moves take the typed
  // values from: coordinateBar, or the main frame's while it is null.
  CoordinateBarAccess* coordinateBar = nullptr;
  CoordinateBarAccess& CoordinateBar() const;
  void UpdateCoordinateDisplay(CHALVDoc* document, PointRecord point);
  void UpdateRelativeDisplay(PointRecord point);
  // Clears the eight coordinate locks and gives the view the focus.
  void ClearCoordinateLocks();
  void DragRotateView(int x, int y, int previousX, int previousY);
  void DragWalkThrough(int x, int y, int previousX, int previousY);
  void TrackRulers(int clientX, int clientY);
  // Steps of OnMouseMove (logical: the move's logical client point; w: its
  // world point): a Shift or Ctrl move as a cursor-step command posted to
  // the view, a turn of the Selection Rotate dial, a Sketch piece, a Set
  // View or Walk-Through drag.
  void PostMouseCursorStep(bool shift, bool ctrl, platform::IntPoint logical);
  void TurnRotationDial(std::uint16_t commandId, platform::IntPoint logical, PointRecord w);
  void AddSketchPoint(PointRecord previous, PointRecord w);
  void DragViewStep(std::uint16_t commandId, std::uintptr_t keyFlags, platform::IntPoint logical, PointRecord w);

  // ---- Live input: keyboard steps and point entry dialogs
  //      (halvview_keysteps.cpp) ---------------------------------------------------
  // The view's commands of the cursor steps (10215, 10397-10400 and the
  // rest of the step family), Insert clicks and Point XYZ / Relative /
  // Polar (10128-10130); true when the id is one of them.
  bool OnKeyboardPointCommand(std::uint16_t commandId);
  // out := point moved by the step along the cursor axes of the direction
  // flags (1 left, 2 right, 4 down, 8 up; a diagonal sets two), then the
  // cursor goes there with the grid snap.
  void StepCursor(std::uint32_t directionFlags, double step, PointRecord point, PointRecord& out);
  // Along the cursor plane's normal (3-D drawings only); the plane moves along.
  void StepCursorDepth(double step);
  // Enters the cursor point as a keyboard click with the button's key flags.
  void EnterCursorPointAsClick(std::uintptr_t keyFlags);
  void OnPointXyz();
  void OnPointRelative();
  void OnPointPolar();
  // 10383: the cursor exactly to the last injected point.
  void OnMoveCursorToInjected();
  // 10142: the options sheet at its cursor page.
  void OnCursorOptions();
  // Asks for the typed points; null: the program's dialogs.
  PointEntryPrompter* pointEntryPrompter = nullptr;

  // ---- Live input: projections and the view bar (halvview_projection.cpp) ----------
  // Fills the view bar's projection combo (3211) and selects this view's
  // entry; refreshes the bar's fields.
  void SyncProjectionCombo();
  // A selection in the projection combo (its index).
  void OnProjectionSelected(int index);
  // 10032: the view bar reports a typed field (the field's control id).
  void OnViewBarFieldChanged(int controlId);
  // The entries the projection list starts with (0 Perspective, 1
  // Isometric, 2 Front, 3 Top, 4 Side, 5 Parallel); stored views follow.
  static constexpr int kProjectionPresetCount = 6;
  static constexpr int kFirstStoredViewEntry = 6;
  // One preset without the list (0 to 5; automation).
  void SetProjection(int index);
  // The list's last choice applied again.
  void ApplyProjectionSelection();
  // The view bar's list: the presets, then the stored views' names.
  void FillProjectionCombo();
  // After a turn: the zoom and pan that keep the drawing's former size
  // (the mean of the width and height ratios) and centre on screen.
  void FitExtentsAfterTurn(PointRecord oldMin, PointRecord oldMax);

  // ---- Live input: a Set View or Walk-Through run (ui/dialogs/command/
  //      viewrundialogs.cpp saves and restores; the drags set the flag) -----------
  struct ViewRunBackup {
    ViewParameters view;
    std::int32_t projectionIndex = 0;
    double viewOrigin[2] = {0.0, 0.0};
    double viewerDistance = 0.0;
  };
  // Set while the run moves this view; the state before the run.
  bool viewRunChanged = false;
  ViewRunBackup viewRunBackup;

  // Zoom history: 1 done, 0 nothing to go back to (or no history block).
  int ZoomPrevious();
  int ZoomRedo();
  // Scale 1 with the drawing centred in the window; 1.
  int OriginalSize();
  // A line step past the end of the scroll range posts the matching scroll
  // step command (10712-10715) to the main frame; anything else moves the
  // scroll position. 1 when a step command was posted.
  int OnScrollStep(int bar, int code, int position);
  // Set View (10301): true when the drawing is 3-D (the command may start).
  bool OnSetView();
  bool CanSetView() const;
  // The viewpoint and distance steps (10044-10049, 10052, 10053,
  // 10082-10085, 10087-10090): in a 3-D drawing the step starts as an
  // interrupting command and runs at once; a 2-D drawing does nothing.
  void OnViewpointCommand(std::uint16_t commandId);


  // The reason of the next redraw (1 normal, 3 regenerate, 37 viewpoint
  // step, 133 scroll step) and whether the crosshair and rubber band are
  // shown. They belong to the document; kept on each view until the
  // document carries them, and set in every view of a document together.
  std::int32_t drawMode = 1;
  std::int32_t cursorFeedback = 1;

  // ---- Walk-through, ignored messages, scroll-bar resync ---------------------
  // Walk-Through (10657) may start: a 3-D drawing holding at least one
  // entity with the animation mode on.
  bool CanWalkThrough() const;
  // Starts the walk-through command on the document and empties this
  // view's path; false when it may not start.
  bool OnWalkThrough();
  // The camera path of the walk-through, one position per step while it
  // runs. Clearing it also makes the view's temporary film of it stale.
  struct WalkThroughPosition {
    PointRecord target;  // the target point
    PointRecord viewer;  // the viewer vector
    PointRecord angles;  // the three view angles
  };
  void ClearWalkThroughPath();
  // Appends the view's current target, viewer vector and angles; false when
  // memory fails (the path keeps what it had).
  bool AddWalkThroughPoint();
  const std::vector<WalkThroughPosition>& WalkThroughPath() const { return m_walkThroughPath; }
  // Puts the view's camera at path position p and rebuilds its transform;
  // false for a position out of range.
  bool TakeWalkThroughPosition(int p);
  // The view's temporary film (per-user runtime folder, removed with the
  // view) and what it holds while it is up to date: the keyframe animation
  // or the walk-through path (at most one of the two).
  std::string tempFilmName;
  bool keyframeFilmValid = false;
  bool walkThroughFilmValid = false;
  // The temporary film's name: the file is made new (the user's alone) at
  // the first call; empty when none can be made.
  const std::string& GetTempAviName();
  // Removes the temporary film (the view is going).
  void RemoveTempFilm();
  // Private messages of other windows that reach the view and mean nothing
  // to it: OnIgnoredMessage does nothing and returns 0.
  static bool IsIgnoredMessage(platform::MsgId message);
  platform::LResult OnIgnoredMessage(platform::MsgId message);
  // The window's bars (and scrollRange) take the view's scroll sizes and
  // positions again, after the parameters were replaced wholesale.
  void ResyncScrollBars();

  // ---- tablet: digitizer packets and drops (halvview_tablet.cpp,
  //      halvview_drop.cpp) ---------------------------------------------------------
  // Message 0x7FF0 of the document's tracing context (the packet's serial
  // number, the context's handle): calibration corners while calibrating,
  // else the packet replayed as a mouse message. Returns 0.
  platform::LResult OnTabletPacket(platform::WParam serial, platform::LParam context);
  // Forgets the calibration presses and the packet counter (they are one
  // for the program).
  static void ResetTabletInput();
  // The mouse messages a packet's button change is replayed as, for the
  // button's action (platform::kAction...).
  static std::vector<platform::MsgId> TabletReplayMessages(std::uint16_t change, std::uint8_t action,
                                                           std::uint16_t button);
  // The drag over the view: each gives the drop effect (platform::
  // kDropEffect...); OnDrop is true when the drop was taken. Keys are the
  // kMk... bits with platform::kMkAlt; points are client points.
  int OnDragEnter(const platform::DropData& data, platform::WParam keys, platform::IntPoint point);
  int OnDragOver(const platform::DropData& data, platform::WParam keys, platform::IntPoint point);
  void OnDragLeave();
  bool OnDrop(const platform::DropData& data, int effect, platform::IntPoint point);

 private:
  class ViewDropTarget;
  bool RegisterDropTarget();
  void DrawDropRectangle(platform::IntPoint at);
  void CalibrateTablet(CHALVDoc& doc, platform::TabletContext& tablet, const platform::TabletPacket& second);
  void ReplayTabletButton(std::uint16_t change, std::uint8_t action, std::uint16_t button, platform::IntPoint at);
  std::unique_ptr<platform::DropTarget> m_dropTarget;  // the window's drop target while it has one

 private:
  // One point through worldToView with the perspective divide.
  void Project(const PointRecord& world, double* h4) const;
  // Raw view point (x, y, raw depth) back to world x, y, z.
  void Unproject(double x, double y, double rawDepth, double* out3) const;
  double ViewDepthToRaw(double viewDepth) const;
  // The perspective divide applies (parallel projection never divides).
  bool Divides(double w) const;
  void ComputeCursorAxes();
  void ComputeDepthScale();
  // Rotation rows (u, v, n) of the view reference frame.
  void ReferenceRotation(double* m) const;
  void ReferenceMatrix(double* m) const;
  void FillHistoryEntry(ViewHistoryEntry& entry, const ViewParameters& source) const;
  bool DocumentServesContainer() const;
  bool DocumentIs2D() const;
  double DocumentUnit() const;

  CHALVDoc* m_pDocument = nullptr;

  // Hands the window's messages to the view.
  class WindowTarget : public platform::MessageTarget {
   public:
    WindowTarget(platform::MessageLoop& loop, CHALVView& view) : platform::MessageTarget(loop), view_(view) {}
    platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam,
                                 platform::LParam lParam) override {
      return view_.WindowProc(message, wParam, lParam);
    }

   private:
    CHALVView& view_;
  };
  void PaintPending();
  void ResizeSurface(int width, int height);
  void SyncScrollBars();
  void ScrollTo(int bar, int code, int position);
  bool PaintBlocked() const;
  bool IsDocument2D() const { return DocumentIs2D(); }
  // The selection markers and the crosshair after a paint of paintBox.
  void DrawMarkers(platform::DeviceContext* dc, const platform::IntRect& paintBox);
  void DrawEntitiesInRect(platform::DeviceContext* dc, const platform::IntRect& logical);
  std::unique_ptr<platform::MemoryDC> MakeBufferContext(platform::DeviceContext* compatible);
  void EndBufferDrawing();

  CHALVFrame* m_frame = nullptr;
  platform::ViewWidget* m_widget = nullptr;  // owned by the child window
  std::unique_ptr<WindowTarget> m_target;
  std::unique_ptr<platform::Bitmap> m_surface;  // what the window shows
  bool m_surfacePainted = false;
  platform::IntRect m_invalid{};
  bool m_eraseInvalid = false;
  std::unique_ptr<platform::Bitmap> m_ownedBackBuffer;
  std::unique_ptr<platform::MemoryDC> m_backBufferDC;
  ViewPaintLock m_ownPaintLock;
  ViewPaintLock* m_paintLock = &m_ownPaintLock;
  // Re-entry guards, each set while its routine runs.
  struct Reentry {
    bool building = false;        // BuildViewTransform
    bool redrawing = false;       // RedrawView
    bool resizing = false;        // ResizeBackBuffer
    bool shifting = false;        // ShiftBackBuffer
    bool updatingScroll = false;  // UpdateScrollSizes
  };
  Reentry m_reentry;
  // The shared step of the back buffer's resize and shift.
  int ReplaceBackBuffer(CHALVDoc* document, platform::DeviceContext* dc, int width, int height, int dx, int dy,
                        bool showClient);
  // Sets one re-entry guard for the length of a scope.
  class ReentryScope {
   public:
    explicit ReentryScope(bool& flag) : flag_(flag) { flag_ = true; }
    ~ReentryScope() { flag_ = false; }
    ReentryScope(const ReentryScope&) = delete;
    ReentryScope& operator=(const ReentryScope&) = delete;

   private:
    bool& flag_;
  };
  bool m_bCountedInDocument = false;  // OnInitialUpdate took an ordinal

  std::vector<WalkThroughPosition> m_walkThroughPath;
};
