/*
 * Splits a large forward pass between the drawing thread and a few workers. The workers take
 * blocks of entities in ascending order and turn the thin lines among them into device-point runs;
 * the drawing thread asks for an entity's runs, waits while its block is not ready and empties the
 * blocks it has left behind. One mutex guards the block counters and ready flags, with one
 * condition variable waking the workers and another the drawing thread. Entities must therefore be
 * asked for in ascending order.
 */
#include "view/draw/preparedlines.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "core/pointbuffer.h"
#include "view/draw/drawentity.h"
#include "view/halvview.h"

namespace {

// Entities per block a worker prepares at a time.
constexpr std::int32_t kBlockEntities = 4096;
// How far ahead of the pass the workers may run, in blocks per worker: what
// they made stays in memory until the pass has drawn it.
constexpr std::int32_t kBlocksAheadPerWorker = 4;
constexpr unsigned kMostWorkers = 3;

// One core stays with the pass: 8 cores give 3 workers, 2 cores give 1. An unknown core count is
// reported as 0 and gives none.
unsigned WorkerCount() {
  const unsigned cores = std::thread::hardware_concurrency();
  return cores > 1 ? std::min(kMostWorkers, cores - 1) : 0;
}

}  // namespace

bool& PreparedThinLines::Enabled() {
  static bool enabled = true;
  return enabled;
}

std::atomic<std::uint64_t>& PreparedThinLines::SplitPasses() {
  static std::atomic<std::uint64_t> passes{0};
  return passes;
}

PreparedThinLines::PreparedThinLines(platform::DeviceContext* dc, CHALVView* view)
    : doc_(*view->GetDocument()), count_(doc_.GetEntityCount()) {
  if (!Enabled() || count_ < kPreparedLineEntities || !PassMayDrawPreparedLines(dc, view)) return;
  const unsigned workers = WorkerCount();
  if (workers == 0) return;
  try {
    pins_ = std::make_unique<CHALVDoc::RecordPassScope>(doc_);
    targets_ = TargetsForStoredEntities(dc, view);
    maker_ = std::make_unique<ThinLineRunMaker>(*view, targets_.clipBox);
    // Rounded up: 20000 entities make 5 blocks, the last with 3616 of them.
    blocks_.resize(static_cast<std::size_t>((count_ + kBlockEntities - 1) / kBlockEntities));
    workers_.reserve(workers);
  } catch (const std::exception&) {
    return;  // no room: the pass draws as it is
  }
  // The workers read these two members without the lock, so they are set before the first thread
  // starts.
  widthLimit_ = ThinLineWidthLimit(*view);
  ahead_ = kBlocksAheadPerWorker * static_cast<std::int32_t>(workers);
  for (unsigned w = 0; w < workers; ++w) {
    try {
      workers_.emplace_back([this] { Work(); });
    } catch (const std::system_error&) {
      break;  // as many as there are
    }
  }
  if (Active()) ++SplitPasses();
}

PreparedThinLines::~PreparedThinLines() {
  {
    // Set under the lock, or a worker about to sleep could miss both the flag and the wake-up.
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  drawnChanged_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

void PreparedThinLines::Work() {
  std::vector<PointRecord> points;
  try {
    points.resize(static_cast<std::size_t>(PointWorkBuffer::kCapacity));
  } catch (const std::exception&) {
    points.clear();  // every block it takes is drawn the usual way
  }
  const auto blocks = static_cast<std::int32_t>(blocks_.size());
  for (;;) {
    std::int32_t index = 0;
    {
      std::unique_lock lock(mutex_);
      // With 3 workers ahead_ is 12: while the pass is in block 0, blocks 0 to 11 may be taken and
      // block 12 waits until the pass reaches block 1.
      drawnChanged_.wait(lock, [&] { return stopping_ || nextBlock_ >= blocks || nextBlock_ < drawnBlock_ + ahead_; });
      if (stopping_ || nextBlock_ >= blocks) return;
      index = nextBlock_++;
    }
    Block made;
    try {
      if (!points.empty()) Prepare(index, points.data(), made);
    } catch (const std::exception&) {
      made = Block{};  // the whole block drawn the usual way
    }
    {
      const std::lock_guard lock(mutex_);
      // The move also brings over the false ready flag of made, so the flag is set after it.
      blocks_[static_cast<std::size_t>(index)] = std::move(made);
      blocks_[static_cast<std::size_t>(index)].ready = true;
    }
    readyChanged_.notify_all();
  }
}

void PreparedThinLines::Prepare(std::int32_t blockIndex, PointRecord* points, Block& block) const {
  const std::int32_t first = blockIndex * kBlockEntities;
  const std::int32_t end = std::min(first + kBlockEntities, count_);
  const auto n = static_cast<std::size_t>(end - first);
  block.firstRun.assign(n, -1);
  block.firstPoint.assign(n, 0);
  block.runCount.assign(n, 0);
  block.lengths.reserve(n);
  block.points.reserve(2 * n);
  for (std::int32_t i = first; i < end; ++i) {
    EntityRecord r;
    doc_.GetEntityRecord(i, r);
    if (!MayDrawAsThinLine(r, widthLimit_)) continue;
    doc_.GetPoints(points, r.pointCount, r.firstPoint);
    const int polyline = ThinLinePolyline(r, points);
    if (polyline < 0) continue;
    const auto k = static_cast<std::size_t>(i - first);
    // Offsets rather than pointers, because both vectors may still grow.
    block.firstRun[k] = static_cast<std::int32_t>(block.lengths.size());
    block.firstPoint[k] = static_cast<std::int32_t>(block.points.size());
    block.runCount[k] = maker_->Make(points, polyline, block.points, block.lengths);
  }
}

void PreparedThinLines::Release(std::int32_t blockIndex) {
  Block& block = blocks_[static_cast<std::size_t>(blockIndex)];
  block.points = {};
  block.lengths = {};
  block.firstRun = {};
  block.firstPoint = {};
  block.runCount = {};
}

bool PreparedThinLines::Find(std::int32_t i, Runs& out) {
  if (!Active() || i < 0 || i >= count_) return false;
  const std::int32_t index = i / kBlockEntities;
  // readyBlock_ belongs to the drawing thread, so later entities of the same block skip the lock.
  if (index != readyBlock_) {
    std::unique_lock lock(mutex_);
    for (std::int32_t b = drawnBlock_; b < index; ++b) Release(b);
    // The window moves before the wait: workers held back by the old one would otherwise never
    // make this block.
    drawnBlock_ = std::max(drawnBlock_, index);
    drawnChanged_.notify_all();
    readyChanged_.wait(lock, [&] { return blocks_[static_cast<std::size_t>(index)].ready; });
    readyBlock_ = index;
  }
  const Block& block = blocks_[static_cast<std::size_t>(index)];
  const auto k = static_cast<std::size_t>(i - index * kBlockEntities);
  // A block whose preparation failed has no entries here, so its entities are drawn the usual way.
  if (k >= block.firstRun.size() || block.firstRun[k] < 0) return false;
  out.points = block.points.data() + block.firstPoint[k];
  out.lengths = block.lengths.data() + block.firstRun[k];
  out.count = block.runCount[k];
  return true;
}

bool PreparedThinLines::Draw(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view,
                             std::int32_t i, const EntityRecord& r) {
  Runs runs;
  return Find(i, runs) &&
         DrawPreparedThinLine(context, dc, view, i, r, targets_, runs.points, runs.lengths, runs.count) >= 0;
}
