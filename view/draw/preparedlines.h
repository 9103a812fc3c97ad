#pragma once
// The thin lines of a large drawing pass, made ready on worker threads: the
// workers read the records and points of the entities in blocks ahead of
// the pass and make the device-point runs of every solid thin line and
// circle (MayDrawAsThinLine), so that the pass, on the program's thread, only draws
// them (DrawPreparedThinLine); every other entity it draws as before. The
// pixels are the same: the runs come from the same projection and
// rounding. Only a preview picture's pass of many entities is split
// (PassMayDrawPreparedLines); the tables are pinned while the workers read.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/clip.h"
#include "view/draw/drawentity.h"

class CHALVView;

// Below this many entities a pass is drawn as it is: starting the workers
// would cost more than they save.
inline constexpr std::int32_t kPreparedLineEntities = 20000;

class PreparedThinLines {
 public:
  // Starts the workers for a forward pass over every entity of the view's
  // document when the pass may use them and the drawing is large enough;
  // otherwise (or with no thread to be had) Active() is false.
  PreparedThinLines(platform::DeviceContext* dc, CHALVView* view);
  // Stops and joins the workers, wherever the pass ended.
  ~PreparedThinLines();
  PreparedThinLines(const PreparedThinLines&) = delete;
  PreparedThinLines& operator=(const PreparedThinLines&) = delete;

  bool Active() const { return !workers_.empty(); }
  // Draws entity i (its record r) from its runs, once its block is ready,
  // as DrawStoredEntity would; false when it is not a prepared thin line or
  // the pass may no longer draw those (then it is the caller's to draw).
  // Entities are asked for in ascending order.
  bool Draw(const DrawContext& context, platform::DeviceContext* dc, CHALVView* view, std::int32_t i,
            const EntityRecord& r);

  // Whether large passes are split at all (true unless an Off scope lives,
  // as for a comparison of the two passes), and how many were.
  static bool& Enabled();
  static std::atomic<std::uint64_t>& SplitPasses();
  class Off {
   public:
    Off() : was_(Enabled()) { Enabled() = false; }
    ~Off() { Enabled() = was_; }
    Off(const Off&) = delete;
    Off& operator=(const Off&) = delete;

   private:
    bool was_;
  };

 private:
  // The runs of one entity.
  struct Runs {
    const platform::IntPoint* points;
    const std::int32_t* lengths;
    int count;
  };
  struct Block {
    std::vector<platform::IntPoint> points;
    std::vector<std::int32_t> lengths;
    // Per entity of the block: its first run and point, or -1 when the
    // entity is drawn the usual way.
    std::vector<std::int32_t> firstRun;
    std::vector<std::int32_t> firstPoint;
    std::vector<std::int32_t> runCount;
    bool ready = false;
  };

  void Work();
  void Prepare(std::int32_t blockIndex, PointRecord* points, Block& block) const;
  void Release(std::int32_t blockIndex);
  // The runs of entity i, once its block is ready; false when it is not a
  // prepared thin line.
  bool Find(std::int32_t i, Runs& out);

  const CHALVDoc& doc_;
  std::unique_ptr<CHALVDoc::RecordPassScope> pins_;
  StoredEntityTargets targets_;  // of the pass, those the runs are made for
  std::unique_ptr<ThinLineRunMaker> maker_;
  double widthLimit_ = 0.0;
  std::int32_t count_ = 0;
  std::vector<Block> blocks_;
  std::mutex mutex_;
  std::condition_variable readyChanged_;
  std::condition_variable drawnChanged_;
  std::int32_t ahead_ = 0;       // blocks the workers may be ahead of the pass
  std::int32_t nextBlock_ = 0;   // the next block a worker takes
  std::int32_t drawnBlock_ = 0;  // the block the pass draws
  std::int32_t readyBlock_ = -1;  // the pass's block, once it found it ready (the pass's own)
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};
