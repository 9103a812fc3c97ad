// The view object: construction, the first viewing parameters and the zoom
// history. The transforms are in viewtransform.cpp.

#include "view/halvview.h"

#include <algorithm>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "frame/mainframe.h"
#include "platform/draw/bitmap.h"
#include "render/host/shadingmode.h"
#include "view/pick/pickindex.h"

namespace {
// Sets up a view's camera, records its zoom steps and takes the view out of its document at the
// end. InitialiseViewParameters fills currentView and hands over to BuildViewTransform.
// PushViewHistory copies currentView or viewSnapshot into the movable history block that the
// constructor allocates, locking it for the call. The frozen flag is shared by the views through
// the main frame while there is one.
constexpr double kInitialXAngle3D = 0.2617993877991;        // 15 degrees
constexpr double kInitialYAngle3D = -0.3490658503988667;    // -20 degrees
constexpr double kInitialViewerUnits = 1000.0;
}  // namespace

namespace {
std::int32_t* FrameFrozenFlag() {
  CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd ? &app->m_pMainWnd->transformFrozen : nullptr;
}
}  // namespace

TransformFrozenFlag::operator std::int32_t() const {
  const std::int32_t* frame = FrameFrozenFlag();
  return frame ? *frame : own_;
}

// The frame is looked up on each read and write. A value stored in own_ while there was no main
// frame is not carried over, so it is no longer read once the frame exists.
TransformFrozenFlag& TransformFrozenFlag::operator=(std::int32_t value) {
  if (std::int32_t* frame = FrameFrozenFlag()) *frame = value;
  else own_ = value;
  return *this;
}

CHALVView::CHALVView(CHALVDoc* document) : m_pDocument(document) {
  viewHistory.reset(
      platform::MemAlloc(platform::kMemMoveable | platform::kMemZeroInit, sizeof(ViewHistoryEntry) * kViewHistorySlots));
}

// The steps of a view's end: its window and back buffer go, and, when the
// view was counted in its document, the later views move up one ordinal.
CHALVView::~CHALVView() {
  renderhost::ForgetViewShading(this);
  RemoveTempFilm();
  DestroyViewWindow();
  DeleteBackBuffer();
  viewHistory.reset();
  // The drawing's last view takes its pick index along.
  if (m_pDocument && std::none_of(m_pDocument->Views().begin(), m_pDocument->Views().end(),
                                  [&](const CHALVView* other) { return other != this; }))
    PickIndex::Forget(*m_pDocument);
  // Both ordinals close the gap separately: when view 2 of 3 ends, view 3 becomes 2. The view
  // leaves the list only after the loop has walked it.
  if (m_bCountedInDocument && m_pDocument) {
    for (CHALVView* other : m_pDocument->Views()) {
      if (other != this && other->viewNumber > viewNumber) --other->viewNumber;
      if (other != this && other->windowNumber > windowNumber) --other->windowNumber;
    }
    if (m_pDocument->m_nViewCount > 0) --m_pDocument->m_nViewCount;
    m_pDocument->RemoveView(this);
  }
}

bool CHALVView::DocumentIs2D() const { return m_pDocument != nullptr && m_pDocument->m_n2DDrawing != 0; }

double CHALVView::DocumentUnit() const { return m_pDocument ? m_pDocument->m_dDrawingUnit : 1.0; }

int CHALVView::InitialiseViewParameters() {
  ViewParameters& v = currentView;
  v = ViewParameters{};
  v.viewZoom = 1.0;
  pixelAspect = 1.0;
  // Integer halves keep the origin on a whole pixel: a client width of 801 gives 400.
  viewOrigin[0] = static_cast<double>(clientWidth / 2);
  viewOrigin[1] = static_cast<double>(clientHeight / 2);
  if (DocumentIs2D()) {
    v.viewProj = 1;
    v.viewXAngle = v.viewYAngle = v.viewZAngle = 0.0;
  } else {
    v.viewProj = 0;
    v.viewXAngle = kInitialXAngle3D;
    v.viewYAngle = kInitialYAngle3D;
    v.viewZAngle = 0.0;
  }
  const double u = DocumentUnit();
  for (int i = 0; i < 3; ++i) v.viewVRP[i] = 0.0;
  v.viewVRP[3] = 1.0;
  // The viewer's z and viewerDistance below come from the same product and must stay in step. With
  // a drawing unit of 2 the viewer sits at z = -2000, the front is 2 and the back 200.
  v.viewPRP[0] = 0.0, v.viewPRP[1] = 0.0, v.viewPRP[2] = -kInitialViewerUnits * u, v.viewPRP[3] = 1.0;
  viewerDistance = kInitialViewerUnits * u;
  v.viewFront = u;
  v.viewBack = 100.0 * u;
  v.panOffset[0] = v.panOffset[1] = 0.0;
  v.scrollState = ViewScrollState{};
  printOffset[0] = printOffset[1] = 0.0;
  backBufferSize[0] = backBufferSize[1] = 0;
  cursorPlaneLevel = 0.0;
  viewInitialised = 1;
  // Built last, once the angles, projection, viewer and origin above are set; its result is also
  // this method's.
  return BuildViewTransform();
}

void CHALVView::FillHistoryEntry(ViewHistoryEntry& entry, const ViewParameters& source) const {
  entry.age = 1;
  entry.projection = source.viewProj;
  entry.zoom = source.viewZoom;
  entry.angles[0] = source.viewXAngle;
  entry.angles[1] = source.viewYAngle;
  entry.angles[2] = source.viewZAngle;
  entry.pan[0] = source.panOffset[0];
  entry.pan[1] = source.panOffset[1];
  for (int i = 0; i < 2; ++i) {
    entry.scrollTotal[i] = source.scrollState.totalSize[i];
    entry.scrollPage[i] = source.scrollState.pageSize[i];
    entry.scrollLine[i] = source.scrollState.lineSize[i];
    entry.scrollPosition[i] = source.scrollState.position[i];
  }
  for (int i = 0; i < 4; ++i) {
    entry.target[i] = source.viewVRP[i];
    entry.viewer[i] = source.viewPRP[i];
  }
  entry.back = source.viewBack;
  entry.front = source.viewFront;
}

int CHALVView::PushViewHistory(std::int32_t fromSnapshot) {
  // A full history refuses the new step and drops no old one. Slots count from 1, so the block
  // needs at least kViewHistoryMax + 1 of them.
  if (!viewHistory || viewHistoryCount >= kViewHistoryMax) return 0;
  platform::MemLockGuard<ViewHistoryEntry> entries(viewHistory.get());
  if (!entries) return 0;
  ++viewHistoryCount;
  // The count already includes the new slot, which this loop leaves out. Three pushes into an
  // empty history leave ages 3, 2, 1 in slots 1 to 3.
  for (int i = 1; i < viewHistoryCount; ++i) ++entries[static_cast<std::size_t>(i)].age;
  FillHistoryEntry(entries[static_cast<std::size_t>(viewHistoryCount)],
                   fromSnapshot ? viewSnapshot : currentView);
  // A newly recorded step ends the chance to redo; the early returns above leave both the count
  // and this flag as they were.
  redoAvailable = 0;
  return 1;
}

std::int32_t CHALVView::skipNextDragStep = 0;
