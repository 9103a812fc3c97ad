// Hatch Fill: the candidate lines, the main frame's work blocks the search
// keeps its boundary in, the nearly-closed retry and the store.

#include "commands/create/hatchfill.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include "app/halvapp.h"
#include "commands/create/hatchentity.h"
#include "core/pointbuffer.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/mainframe.h"
#include "view/halvview.h"

namespace {

// The frame's 40000-byte blocks the fill takes: x, y and z of the boundary
// and the island test polygon.
constexpr int kFirstFillBlock = 0;
constexpr int kFillBlocks = 4;
constexpr int kIslandBlock = 3;
// The island polygon's y values start at this double of its block.
constexpr int kIslandYOffset = 201;
constexpr int kMinBoundaryPoints = 3;

// The four blocks locked for the command, unlocked on every way out. A
// block another user holds locked is not taken.
class FillBlocks {
 public:
  explicit FillBlocks(const CMainFrame* frame) {
    if (!frame || !frame->HasWorkBlocks()) return;
    for (int i = 0; i < kFillBlocks; ++i) {
      const platform::MemHandle h = frame->WorkBlock(kFirstFillBlock + i);
      if (platform::MemLockCount(h) != 0 ||
          platform::MemSize(h) < CMainFrame::kWorkDoubles * sizeof(double))
        return;
    }
    for (int i = 0; i < kFillBlocks; ++i) {
      handles_[static_cast<std::size_t>(i)] = frame->WorkBlock(kFirstFillBlock + i);
      arrays_[static_cast<std::size_t>(i)] = static_cast<double*>(platform::MemLock(handles_[static_cast<std::size_t>(i)]));
    }
  }
  ~FillBlocks() {
    for (platform::MemHandle h : handles_)
      if (h) platform::MemUnlock(h);
  }
  FillBlocks(const FillBlocks&) = delete;
  FillBlocks& operator=(const FillBlocks&) = delete;

  bool IsValid() const {
    return std::all_of(arrays_.begin(), arrays_.end(), [](double* a) { return a != nullptr; });
  }
  double* Array(int i) const { return arrays_[static_cast<std::size_t>(i)]; }

 private:
  std::array<platform::MemHandle, kFillBlocks> handles_{};
  std::array<double*, kFillBlocks> arrays_{};
};

CMainFrame* MainFrame() {
  CHALVApp* app = HalvApp();
  return app ? app->m_pMainWnd : nullptr;
}

// The entity types whose outlines bound a fill besides Vectors and Planes.
bool IsCurvedBoundary(unsigned type) {
  switch (type) {
    case kEntCircleArc:
    case kEntCurve:
    case kEntBezier:
    case kEntBezierCurve:
    case kEntEllipse:
    case kEntEllipseArc:
    case kEntEllipseArc5: return true;
    default: return false;
  }
}

}  // namespace

CHatchFill::CHatchFill(CHALVDoc* document) : m_pDoc(document) {
  const CHALVView* view = document ? document->ActiveDrawingView() : nullptr;
  if (view && view->GetScale() > 0.0) m_scale = view->GetScale();
  m_tolerance = 0.05 / m_scale;
}

CHatchFill::~CHatchFill() = default;

namespace {

// v as a float not above it, and not below it.
float FloatBelow(double v) {
  if (v < -std::numeric_limits<float>::max()) return -std::numeric_limits<float>::infinity();
  const float f = v > std::numeric_limits<float>::max() ? std::numeric_limits<float>::max() : static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}
float FloatAbove(double v) { return -FloatBelow(-v); }

void StoreBox(float* box, double xmin, double ymin, double xmax, double ymax) {
  box[0] = FloatBelow(xmin);
  box[1] = FloatBelow(ymin);
  box[2] = FloatAbove(xmax);
  box[3] = FloatAbove(ymax);
}

}  // namespace

void CHatchFill::CollectLines(bool selectedOnly) {
  m_candidates.clear();
  m_boxes.clear();
  m_loaded.clear();
  m_x.clear();
  m_y.clear();
  m_z.clear();
  if (!m_pDoc) return;
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) return;
  const std::int32_t entities = m_pDoc->GetEntityCount();
  m_candidates.reserve(static_cast<std::size_t>(entities));
  m_boxes.reserve(4 * static_cast<std::size_t>(entities));
  // The layer statuses once for the walk.
  std::array<bool, 256> visible{};
  for (int layer = 0; layer < 256; ++layer)
    visible[static_cast<std::size_t>(layer)] = (m_pDoc->GetLayerStatus(layer) & kLayerVisible) != 0;
  const std::int32_t walked = std::min(entities, m_pDoc->Entities().Capacity());
  m_pDoc->Entities().ForEach(0, walked, [&](const EntityRecord& r, std::int32_t e) {
    const unsigned type = r.entityType;
    if (type != kEntVector && type != kEntPlane && !IsCurvedBoundary(type)) return true;
    if (selectedOnly && !(r.mark & kMarkSelected)) return true;
    if (!visible[r.layer]) return true;
    if (type == kEntVector) {
      // Only the stored extents now: its points when a search reaches them.
      if (r.firstPoint < 0 || std::min<int>(r.pointCount, PointWorkBuffer::kCapacity) < 2) return true;
      PointRecord extents[2];
      m_pDoc->GetPoints(extents, 2, r.firstPoint + r.pointCount);
      m_candidates.push_back({e, -1});
      m_boxes.resize(m_boxes.size() + 4);
      StoreBox(&m_boxes[m_boxes.size() - 4], extents[0].x, extents[0].y, extents[1].x, extents[1].y);
      return true;
    }
    int n = 0;
    if (!ExpandHatchOutline(*m_pDoc, e, buffer.data(), n, PointWorkBuffer::kCapacity) || n < 2) return true;
    m_candidates.push_back({e, -1});
    m_boxes.resize(m_boxes.size() + 4);
    StoreLinePoints(LineCount() - 1, buffer.data(), n, false);
    return true;
  });
}

void CHatchFill::StoreLinePoints(int l, const PointRecord* points, int n, bool vector) const {
  Candidate& candidate = m_candidates[static_cast<std::size_t>(l)];
  Line& line = m_loaded.emplace_back();
  candidate.loaded = static_cast<std::int32_t>(m_loaded.size() - 1);
  line.entity = candidate.entity;
  line.vector = vector;
  const std::size_t first = m_x.size();
  double xmin = points[0].x, ymin = points[0].y, xmax = points[0].x, ymax = points[0].y;
  for (int i = 0; i < n; ++i) {
    m_x.push_back(points[i].x);
    m_y.push_back(points[i].y);
    m_z.push_back(points[i].z);
    xmin = std::min(xmin, points[i].x);
    ymin = std::min(ymin, points[i].y);
    xmax = std::max(xmax, points[i].x);
    ymax = std::max(ymax, points[i].y);
  }
  line.x = {&m_x, first, static_cast<std::size_t>(n)};
  line.y = {&m_y, first, static_cast<std::size_t>(n)};
  line.z = {&m_z, first, static_cast<std::size_t>(n)};
  StoreBox(&m_boxes[4 * static_cast<std::size_t>(l)], xmin, ymin, xmax, ymax);
  line.closed = std::fabs(points[n - 1].x - points[0].x) <= m_tolerance &&
                std::fabs(points[n - 1].y - points[0].y) <= m_tolerance;
}

CHatchFill::Line& CHatchFill::ReadLine(int l) const {
  const Candidate& candidate = m_candidates[static_cast<std::size_t>(l)];
  if (candidate.loaded < 0) {
    // Only Vectors wait to be read; curved outlines were expanded at once.
    EntityRecord r;
    m_pDoc->GetEntityRecord(candidate.entity, r);
    const int n = std::min<int>(r.pointCount, PointWorkBuffer::kCapacity);
    m_readBuffer.resize(static_cast<std::size_t>(n));
    m_pDoc->GetPoints(m_readBuffer.data(), n, r.firstPoint);
    StoreLinePoints(l, m_readBuffer.data(), n, true);
  }
  return m_loaded[static_cast<std::size_t>(candidate.loaded)];
}

int CHatchFill::Fill(PointRecord picked) {
  if (!m_pDoc) return 0;
  CHALVApp* app = HalvApp();
  const bool selectedOnly = app && app->m_inputSettings.applyToSelection != 0 && m_pDoc->HasSelection();
  FillBlocks blocks(MainFrame());
  if (!blocks.IsValid()) {
    if (app) app->m_nExtraMessageId = kHatchFillNoAreaMessage;
    return 0;
  }
  double* x = blocks.Array(0);
  double* y = blocks.Array(1);
  double* z = blocks.Array(2);
  std::fill(z, z + CMainFrame::kWorkDoubles, 0.0);
  m_islandX = blocks.Array(kIslandBlock);
  m_islandY = m_islandX + kIslandYOffset;

  CollectLines(selectedOnly);
  int count = 0;
  int found = FindBoundary(picked.x, picked.y, x, y, z, count);
  if (!found) found = RetryNearlyClosed(picked, x, y, z, count);
  m_islandX = m_islandY = nullptr;
  if (!found) {
    if (app) app->m_nExtraMessageId = kHatchFillNoAreaMessage;
    return 0;
  }
  if (count < kMinBoundaryPoints) return 0;

  PointWorkBuffer points;
  if (!points.IsValid()) return 0;
  for (int i = 0; i < count; ++i) points[i] = PointRecord{x[i], y[i], z[i], 0.0, 0};
  CHALVHatch hatch(m_pDoc);
  return hatch.StoreHatch(points.data(), count);
}

// A line of the first crossing whose ends miss each other by less than one
// device unit is closed for one more search; it stays closed only when that
// search succeeds, and its open form goes to the undo store first.
int CHatchFill::RetryNearlyClosed(PointRecord picked, double* x, double* y, double* z, int& count) {
  if (m_firstCrossingLine < 0) return 0;
  const Line& first = LoadedLine(m_firstCrossingLine);
  if (!first.vector || first.Size() < 2) return 0;
  const double gap = std::hypot(first.x.back() - first.x.front(), first.y.back() - first.y.front());
  if (!(gap > 0.0 && gap < 1.0 / m_scale)) return 0;
  const std::int32_t entity = first.entity;
  const int lastIndex = m_pDoc->GetEntityPointCount(entity) - 1;
  const std::int32_t at = m_pDoc->GetEntityFirstPoint(entity) + lastIndex;
  PointRecord open{}, start{};
  m_pDoc->GetPoints(&open, 1, at);
  m_pDoc->GetPoints(&start, 1, m_pDoc->GetEntityFirstPoint(entity));

  // The search runs on the closed line alone; the document is changed only
  // once it found the area.
  Line& line = ReadLine(m_firstCrossingLine);
  const double keptX = line.x.back(), keptY = line.y.back(), keptZ = line.z.back();
  line.x.back() = line.x.front();
  line.y.back() = line.y.front();
  line.z.back() = line.z.front();
  line.closed = true;
  if (!FindBoundary(picked.x, picked.y, x, y, z, count)) {
    line.x.back() = keptX;
    line.y.back() = keptY;
    line.z.back() = keptZ;
    line.closed = false;
    return 0;
  }
  if (!SaveEntityToUndo(*m_pDoc, entity)) return 0;
  // The copy and the closed line join the step the completion finishes: it
  // ages every copy and every older entity by one as it marks the new hatch,
  // so both start below the step's mark.
  SetUndoRecordMark(*m_pDoc, m_pDoc->UndoTables().entityCount - 1, 0);
  SetUndoMark(*m_pDoc, entity, 0);
  PointRecord closed = open;
  closed.x = start.x;
  closed.y = start.y;
  closed.z = start.z;
  if (!m_pDoc->PutPoints(&closed, 1, at, 1)) return 0;
  return 1;
}
