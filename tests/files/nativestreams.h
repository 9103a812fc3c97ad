/*
 * Builds tagged drawing streams in memory, feeds them to CRetrieveBinary and captures what the
 * reader passes to its host. Stream methods append to one sink and return the builder, so the
 * order of chained calls is the order of the bytes. ReadInto then runs a reader over those bytes
 * against a document and, if given, a host. RecordingHost answers the reader's questions from
 * plain fields that a test sets beforehand, and stores what it receives in other fields to be
 * checked afterwards.
 */
#pragma once
// Hand-made native drawing streams and a recording reader host for the
// reader tests.

#include <cstring>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "document/halvdoc.h"
#include "files/nativelayout.h"
#include "files/nativeread.h"
#include "files/tagstream.h"

namespace nativestreams {

namespace nl = nativelayout;

// Builds a stream item by item.
class Stream {
 public:
  Stream& Title() {
    Mark();
    WriteTagString(sink_, nl::kTitle, nl::kTitleText);
    return *this;
  }
  Stream& Tag(std::uint16_t t) {
    Mark();
    WriteTag(sink_, t);
    return *this;
  }
  Stream& Word(std::uint16_t t, std::int16_t v) {
    Mark();
    WriteTagWord(sink_, t, v);
    return *this;
  }
  Stream& Long(std::uint16_t t, std::int32_t v) {
    Mark();
    WriteTagLong(sink_, t, v);
    return *this;
  }
  Stream& Byte(std::uint16_t t, std::uint8_t v) {
    Mark();
    WriteTagByte(sink_, t, v);
    return *this;
  }
  Stream& Double(std::uint16_t t, double v) {
    Mark();
    WriteTagDouble(sink_, t, v);
    return *this;
  }
  Stream& Point(std::uint16_t t, double x, double y, double z) {
    Mark();
    WriteTagDouble3(sink_, t, x, y, z);
    return *this;
  }
  Stream& Doubles(std::uint16_t t, std::vector<double> v) {
    Mark();
    WriteTagDoubleArray(sink_, t, v);
    return *this;
  }
  Stream& Text(std::uint16_t t, std::string_view s) {
    Mark();
    WriteTagString(sink_, t, s);
    return *this;
  }
  Stream& Points(std::uint16_t t, std::vector<PointRecord> pts) {
    Mark();
    WriteTagPointList(sink_, t, pts, nullptr);
    return *this;
  }
  Stream& Block(std::uint16_t t, std::string_view name, std::span<const std::uint8_t> data) {
    Mark();
    WriteTagBlock(sink_, t, name, data);
    return *this;
  }
  // Appends the bytes exactly as given, with no tag added. The whole span counts as one item and
  // adds a single boundary, even if it holds several tags.
  Stream& Raw(std::span<const std::uint8_t> bytes) {
    Mark();
    sink_.Put(bytes.data(), bytes.size());
    return *this;
  }
  // Being composed of other builder calls, this adds four boundaries, one for each tag or point,
  // not one for the group.
  Stream& Extents(double x0, double y0, double z0, double x1, double y1, double z1) {
    return Tag(108).Point(2200, x0, y0, z0).Point(2201, x1, y1, z1).Tag(109);
  }
  Stream& Unit(double unit) { return Tag(114).Double(1000, unit).Tag(115); }
  // One entity record with its attribute block and a 3600 point list.
  Stream& Entity(unsigned type, std::vector<PointRecord> pts, std::int16_t layer = 1, std::string_view text = {},
                 std::int32_t color = 0x02000000) {
    // With three points and default arguments the items are 100, 102, 6023, 6022 (value 3), 7000,
    // 6003 (value 1), 103, 104, 3600, 105, 101.
    Tag(100).Tag(102).Word(6023, static_cast<std::int16_t>(type));
    // The count is narrowed to 16 bits, so it matches the list only up to 32767 points.
    Word(6022, static_cast<std::int16_t>(pts.size())).Long(7000, color).Word(6003, layer);
    if (!text.empty()) Text(5001, text);
    Tag(103);
    // An empty list drops the whole 104 to 105 group, leaving a record whose 6022 count is 0.
    if (!pts.empty()) Tag(104).Points(3600, pts).Tag(105);
    return Tag(101);
  }
  // A grid header announcing rows.
  Stream& GridHeader(int rows) {
    // The row count goes in 6022, where Entity puts its point count, but no point list follows.
    // The caller appends the rows as further items.
    return Tag(100).Tag(102).Word(6023, 32).Word(6022, static_cast<std::int16_t>(rows)).Long(7000, 0x02000000)
        .Word(6003, 1).Tag(103).Tag(101);
  }
  Stream& End() { return Tag(999); }

  // The reference points into the builder, so it must not outlive the Stream.
  const std::vector<std::uint8_t>& bytes() const { return sink_.bytes(); }
  // Offsets at which an item starts.
  const std::vector<std::size_t>& boundaries() const { return boundaries_; }

 private:
  // Must run before the write, while the sink size is still the offset of the coming item. The
  // first entry is therefore 0, and the end of the last item is not listed.
  void Mark() { boundaries_.push_back(sink_.bytes().size()); }
  MemoryTagSink sink_;
  std::vector<std::size_t> boundaries_;
};

// The last two PointRecord fields are set to zero.
inline PointRecord P(double x, double y, double z = 0.0) { return PointRecord{x, y, z, 0.0, 0}; }

// Records what the reader hands over and keeps symbol definitions.
class RecordingHost : public NativeReadHost {
 public:
  ~RecordingHost() override {
    // The map owns its blocks, including any that a test inserts directly.
    for (auto& [name, block] : symbols) platform::MemFree(block.first);
  }
  bool IsSymbolCached(const CHALVDoc&, std::string_view name) override { return symbols.count(std::string(name)) != 0; }
  bool AcquireSymbol(CHALVDoc&, std::string_view name, int flags) override {
    // Logged as name/flags, for example "A/2", even when the lookup fails. Pictures go into the
    // same list, in call order.
    acquired.push_back(std::string(name) + "/" + std::to_string(flags));
    return symbols.count(std::string(name)) != 0;
  }
  bool AcquirePicture(CHALVDoc&, std::string_view name, int flags) override {
    acquired.push_back(std::string(name) + "/" + std::to_string(flags));
    return true;
  }
  void RegisterSymbol(CHALVDoc&, platform::MemHandle block, std::uint32_t size, std::string_view name) override {
    // Takes ownership of the block. For a name already present, emplace keeps the first definition
    // and the new block is freed here, since nothing else would hold it.
    auto [it, added] = symbols.emplace(std::string(name), std::make_pair(block, size));
    if (!added) platform::MemFree(block);
  }
  void AddPictureFromData(CHALVDoc&, std::span<const std::uint8_t> data, std::string_view name) override {
    // Unlike symbols, a repeated name replaces the earlier data.
    pictures[std::string(name)] = std::vector<std::uint8_t>(data.begin(), data.end());
  }
  void StoreContainerView(CHALVDoc&, const ContainerViewRecord& v) override { view = v; }
  void StoreWorkingPlane(CHALVDoc&, const NativeWorkingPlane& p) override { plane = p; }
  // Copies the points and replaces any earlier set, so only the last call is visible.
  void StoreDrawingHandles(CHALVDoc&, const PointRecord* h, int count) override { handles.assign(h, h + count); }
  bool IsServingContainer(const CHALVDoc&) override { return container; }
  bool UseOriginalScale() override { return originalScale; }
  void SetPrintScale(double scale, bool fit) override {
    printScale = scale;
    fitToPaper = fit;
  }
  bool CreateCancelStrip(CHALVDoc&) override { return strip; }
  // Counts each poll before comparing: with cancelAfter at 2, the first two polls return false and
  // the third returns true. At 0 the first poll cancels.
  bool CancelRequested() override { return ++polls > cancelAfter; }
  void ReportProblem(std::string_view message) override { problems.push_back(std::string(message)); }

  std::vector<std::uint8_t> SymbolBytes(const std::string& name) const {
    const auto it = symbols.find(name);
    if (it == symbols.end()) return {};
    // The lock is held until the copy has been made. An unknown name gives an empty vector
    // instead.
    platform::MemLockGuard<const std::uint8_t> bytes(it->second.first);
    return std::vector<std::uint8_t>(bytes.get(), bytes.get() + it->second.second);
  }

  // Each entry pairs the block handle with its size in bytes.
  std::map<std::string, std::pair<platform::MemHandle, std::uint32_t>> symbols;
  std::map<std::string, std::vector<std::uint8_t>> pictures;
  std::vector<std::string> acquired;
  std::vector<std::string> problems;
  std::vector<PointRecord> handles;
  ContainerViewRecord view;
  NativeWorkingPlane plane;
  bool container = false;
  bool originalScale = false;
  bool strip = false;
  int polls = 0;
  int cancelAfter = 1 << 30;
  // Stays negative until SetPrintScale is called, which lets a test tell that no scale was
  // delivered.
  double printScale = -1.0;
  bool fitToPaper = false;
};

// Reads bytes into doc with the given running command.
inline NativeReadStatus ReadInto(CHALVDoc& doc, const std::vector<std::uint8_t>& bytes, std::uint16_t command,
                                 NativeReadHost* host = nullptr, std::vector<PointRecord> targets = {}) {
  // Set before the reader is created, and left in place on the document after the read.
  doc.m_wRunningCommand = command;
  CRetrieveBinary reader(doc, host);
  MemoryTagSource in(bytes);
  // An empty target list is passed as null with count 0. Otherwise the reader gets the local copy,
  // so changes it makes to the targets do not reach the caller.
  return reader.ReadDrawing(in, targets.empty() ? nullptr : targets.data(), static_cast<int>(targets.size()));
}

}  // namespace nativestreams
