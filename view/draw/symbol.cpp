/*
 * Draws, explodes and measures inserts of cached symbol files. Each of the three jobs is a
 * recursive walk over the definition's byte stream: the placement is worked out from the
 * definition's handles and the insert points, then the stream is read entry by entry, each entry
 * is moved into the drawing and a visitor handles it. A nested insert arrives with its points
 * already placed, so walking it in turn combines the placements. One depth count per file name is
 * shared by the whole recursion and ends definitions that contain themselves.
 */
#include "view/draw/symbol.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

#include "app/halvapp.h"
#include "core/box.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/pointbuffer.h"
#include "document/extents.h"
#include "document/halvdoc.h"
#include "platform/draw/dc.h"
#include "view/draw/drawentity.h"
#include "view/draw/entitydrawstate.h"
#include "view/pointframes.h"

namespace {

// Keeps the low 14 bits of a group or solid number, so 0x4005 counts as id 5. The two upper bits
// are ignored when ids are reported to the document, but stay in the stored record.
constexpr std::int16_t kIdMask = 0x3FFF;
constexpr int kPictureAcquireFlags = 5;

// Starts from a copy of base, so the fields other than x, y and z are those of base.
PointRecord MovedBy(const PointRecord& base, const PointRecord& from, const PointRecord& to) {
  PointRecord p = base;
  p.x += to.x - from.x;
  p.y += to.y - from.y;
  p.z += to.z - from.z;
  return p;
}

// Compares the first sides only: a source side of 2 and a target side of 5 give 2.5. Coincident
// source points give 1.0 instead of a division by zero.
double ScaleBetween(const PointRecord* source, const PointRecord* target) {
  const double s = FrameDistance(source[0], source[1]);
  return s > 0.0 ? FrameDistance(target[0], target[1]) / s : 1.0;
}

// The plane of a frame: from three points when it has them and they give
// one, else from the first two.
void FramePlane(const PointRecord* points, int count, int orient, PlaneRotation& out) {
  if (count >= 3 && PolygonPlaneRotation(points, 3, &out, orient)) return;
  PolygonPlaneRotation(points, 2, &out, orient);
}

// Direction of the first side of a frame within its plane.
double FirstSideAngle(const PointRecord* points, const PlaneRotation& plane) {
  // A copy, because the rotation works in place and the caller still needs the frame in the
  // drawing's coordinates.
  PointRecord side[2] = {points[0], points[1]};
  RotatePointsToPlane(side, 2, plane, 1, 0.0);
  return VectorAngle(side[1].x - side[0].x, side[1].y - side[0].y, nullptr);
}

// How deep each definition is being walked right now (keyed by upper-cased
// file name): a walk of a definition that is already 7 deep in the current
// recursion, directly or through other files, is not made. The cached
// definitions are shared read-only, so the count lives with the walk.
class WalkDepths {
 public:
  // Counts one walk for as long as it lives. It remembers whether it was counted, so that a
  // refused level does not lower the count of the walks still running above it.
  class Level {
   public:
    Level(WalkDepths& depths, std::string key) : depths_(depths), key_(std::move(key)) {
      entered_ = depths_.depth_[key_] < kSymbolMaxDepth;
      if (entered_) ++depths_.depth_[key_];
    }
    ~Level() {
      if (entered_) --depths_.depth_[key_];
    }
    Level(const Level&) = delete;
    Level& operator=(const Level&) = delete;
    bool Entered() const { return entered_; }

   private:
    WalkDepths& depths_;
    std::string key_;
    bool entered_ = false;
  };

 private:
  std::map<std::string, int> depth_;
};

// One entry of a definition, placed.
struct SymbolEntry {
  EntityRecord record{};
  std::string text;
  // Points into the work buffer of the walk and is overwritten by the next entry; a visitor that
  // needs the points later has to copy them.
  PointRecord* points = nullptr;
  int pointCount = 0;
};

// The walk frame the three walks share: looks the file up, guards the
// depth, places the definition on the inserts and hands out every entry.
// False when the file is not cached.
template <typename Visit>
bool WalkSymbol(CHALVDoc& doc, WalkDepths& depths, std::string_view fileName, const PointRecord* inserts,
                int insertCount, Visit&& visit) {
  SymbolRecord symbol;
  if (!doc.FindSymbol(fileName, symbol) || symbol.Bytes().empty()) return false;
  // An insert without insert points places nothing.
  if (insertCount < 1) return true;
  WalkDepths::Level level(depths, LinkCache::Key(fileName));
  // A definition that is too deep still counts as found; it just adds nothing more.
  if (!level.Entered()) return true;
  SymbolPlacement placement{};
  BuildSymbolPlacement(doc, symbol, inserts, std::min(insertCount, 3), placement);
  // Each level of the recursion has its own buffer, so a nested walk does not overwrite the points
  // of the insert it was started from.
  PointWorkBuffer work;
  if (!work.IsValid()) return true;
  SymbolStreamCursor cursor{symbol.Bytes()};
  SymbolEntry entry;
  entry.points = work.data();
  const std::span<PointRecord> room(work.data(), static_cast<std::size_t>(work.capacity()));
  for (;;) {
    const int read = NextSymbolRecord(cursor, &placement, entry.record, entry.text, room, entry.pointCount);
    if (read == kSymbolStreamEnd) break;
    // An entry with more points than the buffer holds is left out. The cursor already stands
    // behind it, so the walk goes on with the next one.
    if (read != kSymbolStreamEntry) continue;
    // The drawers and the store count by the record: it must not promise
    // more points than the entry holds.
    if (entry.record.entityType != kEntGridHeader) entry.record.pointCount = static_cast<std::uint16_t>(entry.pointCount);
    visit(entry);
  }
  return true;
}

// The stored points of an insert begin with kSymbolFramePoints frame points; the insert points
// proper follow them.
const PointRecord* InsertPoints(const PointRecord* points) { return points + kSymbolFramePoints; }
// Negative when the entity has fewer points than the frame; callers must treat any result below 1
// as no insert point.
int InsertCount(int count) { return count - kSymbolFramePoints; }

// ---- Drawing ----------------------------------------------------------------------------

// Sets the draw state's symbol marker for a walk and puts the old value back.
class SymbolMarkerScope {
 public:
  // Accepts a null state, in which case both setting and restoring do nothing.
  explicit SymbolMarkerScope(EntityDrawState* state) : state_(state) {
    if (!state_) return;
    saved_ = state_->symbolMarker;
    state_->symbolMarker = -1;
  }
  ~SymbolMarkerScope() {
    if (state_) state_->symbolMarker = saved_;
  }
  SymbolMarkerScope(const SymbolMarkerScope&) = delete;
  SymbolMarkerScope& operator=(const SymbolMarkerScope&) = delete;

 private:
  EntityDrawState* state_;
  std::int32_t saved_ = 0;
};

// What stays the same through the whole recursion. It holds the context by reference and must not
// outlive the call that made it.
struct DrawRequest {
  const DrawContext& context;
  CHALVView* view;
  platform::DeviceContext* dc;
  int selectionFlags;
  int erase;
  int penMode;
};

// Erasing comes before selection, and selection before the entry's own colour.
std::int32_t EntryColour(const CHALVDoc& doc, const DrawRequest& request, std::int32_t own) {
  const DrawContext& context = request.context;
  const std::int32_t paper = context.paperColor;
  if (request.erase) {
    const platform::ColorRef rgb = static_cast<platform::ColorRef>(paper) & 0xFFFFFFu;
    // Matched to the nearest colour the device has, so that erasing paints what the device can
    // really show for the paper.
    return static_cast<std::int32_t>(platform::kPaletteRelative | (request.dc->GetNearestColor(rgb) & 0xFFFFFFu));
  }
  // The selection colour needs bit 0 of the flags and loaded settings, and is not used for
  // metafile output.
  if ((request.selectionFlags & 1) && doc.m_nMetafileOutput == 0 && context.haveSettings) return context.selectionColor;
  return VisibleOnPaperColor(request.dc, own, paper);
}

void DrawWalk(CHALVDoc& doc, WalkDepths& depths, const DrawRequest& request, const PointRecord* points, int count,
              std::string_view fileName, bool& found) {
  // Kept outside the visitor because a grid row is drawn against the row before it, which arrived
  // in an earlier call. Each nested walk has its own pair, so an insert between two rows does not
  // disturb them.
  std::vector<PointRecord> previousRow;
  bool haveRow = false;
  found = WalkSymbol(doc, depths, fileName, InsertPoints(points), InsertCount(count), [&](SymbolEntry& e) {
    EntityRecord& r = e.record;
    r.color = EntryColour(doc, request, r.color);
    switch (r.entityType) {
      case kEntGridHeader:
        // A header begins a new grid, so the next row must not be joined to the last row of the
        // previous grid.
        haveRow = false;
        return;
      case kEntGridRow: {
        if (!haveRow) {
          // The first row has no row before it to join, so it is drawn as a simple vector with
          // line type and thickness zero. The record is copied to leave the entry as it is.
          EntityRecord first = r;
          first.entityType = kEntVector;
          first.lineType = 0;
          first.lineThickness = 0.0f;
          DrawEntityRecord(request.context, request.dc, request.view, nullptr, e.points, first, e.text, request.penMode,
                           request.erase, -1);
        } else {
          // The lines between rows join point i of both rows: a shorter
          // previous row is padded with this row's own points.
          for (std::size_t i = previousRow.size(); i < static_cast<std::size_t>(e.pointCount); ++i)
            previousRow.push_back(e.points[i]);
          DrawEntityRecord(request.context, request.dc, request.view, previousRow.data(), e.points, r, e.text,
                           request.penMode, request.erase, -1);
        }
        // Copied after drawing, because the next entry reuses the buffer behind e.points.
        previousRow.assign(e.points, e.points + e.pointCount);
        haveRow = true;
        return;
      }
      case kEntSymbol: {
        // Discarded on purpose: a nested file that is not cached leaves its place empty without
        // making the outer symbol count as missing.
        bool nestedFound = false;
        DrawWalk(doc, depths, request, e.points, e.pointCount, e.text, nestedFound);
        return;
      }
      default:
        DrawEntityRecord(request.context, request.dc, request.view, nullptr, e.points, r, e.text, request.penMode,
                         request.erase, -1);
        return;
    }
  });
}

// ---- Exploding --------------------------------------------------------------------------

struct ExplodeRequest {
  CHALVView* view;
  int keepIds;
  int leaveGroups;
  int leaveSolids;
};

// Gives a textured plane or grid its texture file (searched for when it
// moved) and its texture settings.
void AttachTexture(CHALVDoc& doc, std::int32_t added, EntityRecord& made, const SymbolEntry& e) {
  // The string the new entity already has is deleted before its id is replaced, or nothing would
  // refer to it any more.
  if (made.stringId >= 1) doc.DeleteString(made.stringId);
  std::string path = e.text;
  doc.FindMissingFile(path, 0);
  const std::int32_t id = doc.AddString(path);
  // An id of 0 or less from AddString is stored as 0.
  made.stringId = id > 0 ? id : 0;
  made.texture = e.record.texture;
  doc.PutEntityRecord(added, made);
}

// Adds one placed entry as an entity of its own. AddEntity gets the type, points and text; the
// remaining properties are then copied onto the stored record.
void AddExplodedEntry(CHALVDoc& doc, const ExplodeRequest& request, const SymbolEntry& e) {
  const EntityRecord& r = e.record;
  if (request.keepIds) {
    const int group = r.group & kIdMask;
    const int solid = r.solid & kIdMask;
    if (group != 0 && !request.leaveGroups) doc.UseGroupId(group);
    if (solid != 0 && !request.leaveSolids) doc.UseSolidId(solid);
  }
  if (!doc.AddEntity(r.entityType, e.points, r.pointCount, e.text, 1)) return;
  // The index relies on AddEntity appending, so nothing may be added between the two calls.
  const std::int32_t added = doc.GetEntityCount() - 1;
  EntityRecord made;
  // Read back rather than built from r, so that the fields AddEntity filled in, such as where the
  // points are stored, are kept.
  doc.GetEntityRecord(added, made);
  made.color = r.color;
  made.lineThickness = r.lineThickness;
  made.lineScale = r.lineScale;
  made.group = r.group;
  made.solid = r.solid;
  made.material = r.material;
  // Layer 0 in the symbol file means no layer of its own: the entity then takes the document's
  // m_nLayer.
  made.layer = r.layer != 0 ? r.layer : static_cast<std::uint8_t>(doc.m_nLayer);
  made.smooth = r.smooth;
  made.filled = r.filled;
  made.lineType = r.lineType;
  doc.PutEntityRecord(added, made);
  if ((r.entityType == kEntPlane || r.entityType == kEntGridHeader) && r.texture.bytes[0] != 0)
    AttachTexture(doc, added, made, e);
  else if (r.entityType == kEntBitmap)
    doc.AcquirePicture(e.text, e.text, kPictureAcquireFlags);
}

// Nested inserts are taken apart as well, so what reaches the drawing is their entries and not
// further inserts.
void ExplodeWalk(CHALVDoc& doc, WalkDepths& depths, const ExplodeRequest& request, const PointRecord* points,
                 int count, std::string_view fileName) {
  WalkSymbol(doc, depths, fileName, InsertPoints(points), InsertCount(count), [&](SymbolEntry& e) {
    if (e.record.entityType == kEntSymbol)
      ExplodeWalk(doc, depths, request, e.points, e.pointCount, e.text);
    else
      AddExplodedEntry(doc, request, e);
  });
}

// ---- Measuring --------------------------------------------------------------------------

void MeasureWalk(CHALVDoc& doc, WalkDepths& depths, const PointRecord* inserts, int insertCount,
                 std::string_view fileName, PointRecord& min, PointRecord& max, bool& found) {
  found = WalkSymbol(doc, depths, fileName, inserts, insertCount, [&](SymbolEntry& e) {
    if (e.record.entityType == kEntGridHeader) return;
    if (e.record.entityType == kEntSymbol) {
      // A nested insert is measured in the frame of this one.
      bool nestedFound = false;
      MeasureWalk(doc, depths, InsertPoints(e.points), InsertCount(e.pointCount), e.text, min, max, nestedFound);
      return;
    }
    // A copy of the count, because measuring expands curves in place and changes both the count
    // and the points in the work buffer.
    int n = e.pointCount;
    GrowExtentsByEntity(e.record.entityType, e.points, n, min, max);
  });
}

}  // namespace

// ---- Definition and placement -------------------------------------------------------------

bool ReadSymbolDefinition(std::span<const std::uint8_t> block, SymbolDefinition& out) {
  // A block that is too short leaves out untouched, so the caller should have initialised it.
  if (block.size() < sizeof(SymbolDefinition)) return false;
  std::memcpy(&out, block.data(), sizeof out);
  return true;
}

// The order of the steps matters: shift to the source origin, scale, enter the source plane, turn,
// leave through the target plane, shift to the target origin. With planes that change nothing,
// source origin (1,0,0), scale 2, a quarter turn and target origin (10,10,0), the point (3,0,0)
// becomes (4,0,0), then (0,4,0) and ends at (10,14,0).
void PlaceSymbolPoint(const SymbolPlacement& p, PointRecord& q) {
  double x = (q.x - p.sourceOrigin.x) * p.scale;
  double y = (q.y - p.sourceOrigin.y) * p.scale;
  double z = (q.z - p.sourceOrigin.z) * p.scale;
  RotateXYZToPlane(&x, &y, &z, p.source);
  // Both results are worked out before x is overwritten, since the second still needs the old x.
  const double turnedX = x * p.cosTurn - y * p.sinTurn;
  const double turnedY = x * p.sinTurn + y * p.cosTurn;
  x = turnedX;
  y = turnedY;
  RotateXYZFromPlane(&x, &y, &z, p.target);
  q.x = p.targetOrigin.x + x;
  q.y = p.targetOrigin.y + y;
  q.z = p.targetOrigin.z + z;
}

// Fills in the two planes and the turn between the first sides of the frames. Scale and origins
// are left alone and must be set by the caller. The sine and cosine are kept so that they are not
// worked out again for every point.
void SetPlacementFrames(SymbolPlacement& placement, const PointRecord* source, int sourceCount,
                        const PointRecord* target, int targetCount, int orient) {
  FramePlane(source, sourceCount, orient, placement.source);
  FramePlane(target, targetCount, orient, placement.target);
  const double turn = SweepAngle(FirstSideAngle(source, placement.source), FirstSideAngle(target, placement.target),
                                 nullptr);
  placement.cosTurn = std::cos(turn);
  placement.sinTurn = std::sin(turn);
}

// Replaces the target points by the images of the source points, so the result has the proportions
// of the source even when the entered points do not. The target array needs three readable records
// whatever nt says.
void BuildThreePointTransform(PointRecord* s, int& ns, PointRecord* t, int& nt, bool keepOriginalScale) {
  MergeCoincidentFramePoints(t, nt, kFramePointTolerance);
  // One distinct target point allows only a shift: source points (0,0) and (4,0) with target
  // (10,5) give a second target point (14,5).
  if (nt <= 1) {
    if (ns >= 2) {
      t[1] = MovedBy(t[0], s[0], s[1]);
      nt = 2;
    }
    if (ns >= 3) {
      t[2] = MovedBy(t[0], s[0], s[2]);
      nt = 3;
    }
    return;
  }
  // The entered count, after merging, later decides the orientation argument; the completed frame
  // no longer shows how many points were given.
  const int entered = nt;
  PointRecord frame[3] = {t[0], t[1], t[2]};
  int frameCount = nt;
  CompletePointFrames(s, ns, frame, frameCount);
  SymbolPlacement mapping{};
  mapping.scale = keepOriginalScale ? 1.0 : ScaleBetween(s, frame);
  mapping.sourceOrigin = s[0];
  mapping.targetOrigin = frame[0];
  SetPlacementFrames(mapping, s, 3, frame, 3, entered < 3 ? 1 : 0);
  for (int i = 0; i < 3; ++i) {
    t[i] = s[i];
    PlaceSymbolPoint(mapping, t[i]);
  }
  nt = ns;
}

int BuildSymbolPlacement(const CHALVDoc& doc, const SymbolRecord& symbol, const PointRecord* inserts,
                         int insertCount, SymbolPlacement& out) {
  SymbolDefinition def{};
  ReadSymbolDefinition(symbol.Bytes(), def);
  const int nr = std::clamp(static_cast<int>(def.handleCount), 1, 3);
  const int entered = std::clamp(insertCount, 1, 3);

  // Both frames completed, with the planes and turn of a pure placement.
  PointRecord reference[3] = {def.handles[0], def.handles[1], def.handles[2]};
  // Insert points that were not entered repeat the first one, so inserts is not read past
  // insertCount.
  PointRecord insert[3] = {inserts[0], inserts[entered > 1 ? 1 : 0], inserts[entered > 2 ? 2 : 0]};
  int referenceCount = nr;
  int completedCount = entered;
  CompletePointFrames(reference, referenceCount, insert, completedCount);
  SymbolPlacement moved{};
  moved.scale = ScaleBetween(reference, insert);
  SetPlacementFrames(moved, reference, 3, insert, 3, entered <= 2 ? 1 : 0);
  if (entered <= 1) {
    // One insert point: the ratio of the unit scales (a symbol file that
    // names no unit keeps its size).
    moved.scale = def.unitScale > 0.0 && std::isfinite(def.unitScale) ? doc.m_dDrawingUnit / def.unitScale : 1.0;
  }

  PointRecord own[3] = {def.handles[0], def.handles[1], def.handles[2]};
  int ownCount = nr;
  PointRecord images[3] = {insert[0], insert[1], insert[2]};
  int n = entered;
  BuildThreePointTransform(own, ownCount, images, n, false);

  // A single image point gives no direction to align with, so the placement made from the
  // completed frames is used, from the first handle to the first insert point.
  if (n <= 1) {
    out = moved;
    out.sourceOrigin = def.handles[0];
    out.targetOrigin = inserts[0];
    return 1;
  }
  PointRecord frame[3] = {reference[0], reference[1], reference[2]};
  // Handles the definition lacks are derived from the images, shifted back to the reference. These
  // sides then have equal length and direction in both frames.
  if (nr < 2) frame[1] = MovedBy(reference[0], images[0], images[1]);
  if (nr < 3) frame[2] = MovedBy(reference[0], images[0], images[2]);
  out = SymbolPlacement{};
  // The scale is measured again on the frames actually used, because moved.scale belongs to the
  // completed insert points.
  out.scale = ScaleBetween(frame, images);
  out.sourceOrigin = reference[0];
  out.targetOrigin = images[0];
  SetPlacementFrames(out, frame, 3, images, n, nr <= 2 ? 1 : 0);
  return 1;
}

// ---- The entity stream ------------------------------------------------------------------

int NextSymbolRecord(SymbolStreamCursor& cursor, const SymbolPlacement* placement, EntityRecord& record,
                     std::string& text, std::span<PointRecord> points, int& pointCount) {
  symbolblock::RecordView view;
  if (!symbolblock::ReadRecordAt(cursor.block, cursor.offset, view)) {
    // The closing record, or an entry that does not fit: the stream ends.
    record = EntityRecord{};
    const std::size_t size = cursor.block.size();
    // The offset is compared with the size first, since the unsigned subtraction would wrap for an
    // offset beyond the end.
    if (cursor.offset <= size && size - cursor.offset >= sizeof(EntityRecord)) {
      std::memcpy(&record, cursor.block.data() + cursor.offset, sizeof record);
      cursor.offset += sizeof(EntityRecord);
    } else {
      // Parked at the end, so that a further call reports the end again.
      cursor.offset = size;
    }
    text.clear();
    pointCount = 0;
    return kSymbolStreamEnd;
  }
  record = view.record;
  text.assign(view.text);
  pointCount = view.pointCount;
  // Moved on before the room is checked, so a caller can skip an entry that is too large and read
  // on.
  cursor.offset = view.pointsOffset + sizeof(PointRecord) * view.pointCount;
  // With an empty span the points are passed over, while the record and text are still delivered.
  if (!points.empty()) {
    if (view.pointCount > points.size()) return kSymbolStreamTooLarge;
    std::memcpy(points.data(), cursor.block.data() + view.pointsOffset, sizeof(PointRecord) * view.pointCount);
    if (placement)
      for (int i = 0; i < pointCount; ++i) PlaceSymbolPoint(*placement, points[static_cast<std::size_t>(i)]);
  }
  // Sizes stored in the record follow the placement. At scale 2 a curve with thickness 0.5 and
  // line scale 1 gets 1.0 and 2, whereas an attribute or hatch has just its line scale changed.
  // For those two a line scale of 0 becomes 1.
  if (placement) {
    const auto k = static_cast<float>(placement->scale);
    const bool curve = IsCurveEntityType(record.entityType) != 0;
    const bool styled = record.entityType == kEntAttribute || record.entityType == kEntHatch;
    if (curve) record.lineThickness *= k;
    if (curve || styled) record.lineScale *= k;
    if (styled && record.lineScale == 0.0f) record.lineScale = 1.0f;
  }
  return kSymbolStreamEntry;
}

// ---- The walks --------------------------------------------------------------------------

int DrawSymbol(const DrawContext& context, CHALVDoc& doc, CHALVView* view, platform::DeviceContext* dc,
               const PointRecord* points, int count, std::string_view fileName, int selectionFlags, int erase,
               platform::DeviceContext* /*second*/, int penMode) {
  if (!dc || !points) return 0;
  // Set once around the whole recursion, so nested symbols are drawn with the same marker and the
  // old value returns at the end.
  const SymbolMarkerScope marker(context.state);
  WalkDepths depths;
  bool found = false;
  DrawWalk(doc, depths, DrawRequest{context, view, dc, selectionFlags, erase, penMode}, points, count, fileName, found);
  return found ? 1 : 0;
}

// The same drawing with the program's own draw context.
int DrawSymbol(CHALVDoc& doc, CHALVView* view, platform::DeviceContext* dc, const PointRecord* points, int count,
               std::string_view fileName, int selectionFlags, int erase, platform::DeviceContext* second, int penMode) {
  return DrawSymbol(ProgramDrawContext(), doc, view, dc, points, count, fileName, selectionFlags, erase, second,
                    penMode);
}

// Adds the entries to the document but does not remove the insert they came from; that is left to
// the caller.
void ExplodeSymbol(CHALVDoc& doc, CHALVView* view, const PointRecord* points, int count,
                   const EntityRecord& /*record*/, std::string_view fileName, int keepIds, int leaveGroups,
                   int leaveSolids) {
  if (!points) return;
  WalkDepths depths;
  ExplodeWalk(doc, depths, ExplodeRequest{view, keepIds, leaveGroups, leaveSolids}, points, count, fileName);
}

void AccumulateSymbolExtents(CHALVDoc& doc, const PointRecord* points, int count, const EntityRecord& /*record*/,
                             std::string_view fileName, PointRecord& min, PointRecord& max, PointRecord* corners) {
  if (!points) return;
  // The count may be negative for a short point list, and no more than three insert points are
  // used.
  const int n = std::clamp(InsertCount(count), 0, 3);
  PointRecord inserts[3] = {};
  std::copy(InsertPoints(points), InsertPoints(points) + n, inserts);
  // Three insert points in a plane: measure in the symbol's own orientation.
  PlaneRotation plane{};
  double turn = 0.0;
  const bool turned = n >= 3 && PolygonPlaneRotation(inserts, 3, &plane, 1);
  if (turned) {
    // The inserts are laid flat and turned so that their first side has angle 0. The walk then
    // places the symbol unrotated, and the box fits it more closely than one taken in the
    // drawing's axes.
    RotatePointsToPlane(inserts, 3, plane, 1, 0.0);
    turn = VectorAngle(inserts[1].x - inserts[0].x, inserts[1].y - inserts[0].y, nullptr);
    RotatePoints2D(inserts, 3, -turn, inserts[0].x, inserts[0].y);
  }
  WalkDepths depths;
  bool found = false;
  MeasureWalk(doc, depths, inserts, n, fileName, min, max, found);
  // When the file is not cached, corners keeps what it held. Without a turn and without corners,
  // min and max are already the result.
  if (!found || (!turned && !corners)) return;
  // One corner and its three neighbours along the axes: min (0,0,0) and max (4,2,1) give (0,0,0),
  // (4,0,0), (0,2,0) and (0,0,1).
  PointRecord box[4] = {min, min, min, min};
  box[1].x = max.x;
  box[2].y = max.y;
  box[3].z = max.z;
  if (turned) {
    // Back into the drawing: the box's world bounds are those of its frame.
    RotatePoints2D(box, 4, turn, inserts[0].x, inserts[0].y);
    RotatePointsFromPlane(box, 4, plane, 1, 0.0);
    min = box[0];
    max = box[0];
    for (const PointRecord& c : box) WidenBox(min, max, c, c);
  }
  if (corners) std::copy(box, box + 4, corners);
}

// Widens min and max by the points an entity really covers. Curves are expanded in place first, so
// points needs room for the expanded curve, and its contents and count are changed for the caller.
void GrowExtentsByEntity(unsigned type, PointRecord* points, int& count, PointRecord& min, PointRecord& max) {
  switch (type) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc: {
      // A definition the expander refuses may be left rotated: measure the
      // stored points instead.
      PointRecord stored[8];
      // Limited to the size of the local array; only this many points can be put back.
      const int kept = std::clamp(count, 0, 8);
      std::copy(points, points + kept, stored);
      if (!ExpandEllipse(static_cast<int>(type), points, count, kExtentsStepsPerHalfTurn)) {
        std::copy(stored, stored + kept, points);
        count = kept;
      }
      break;
    }
    case kEntCircleArc:
      ExpandArc(points, count, kExtentsStepsPerHalfTurn);
      break;
    case kEntHatch:
      // The last point of a hatch is not measured, so 5 stored points count as 4; an empty entity
      // stays at 0.
      count = std::max(count - 1, 0);
      break;
    case kEntArrow:
      // The last two points of an arrow are not measured: 4 stored points count as 2.
      count = std::max(count - 2, 0);
      break;
    default:
      break;
  }
  for (int i = 0; i < count; ++i) WidenBox(min, max, points[i], points[i]);
}
