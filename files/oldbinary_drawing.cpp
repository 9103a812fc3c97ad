// Reading a whole old binary drawing: opened as the document, merged at
// target points, or added and drawn while it is read.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/coordrange.h"
#include "core/entitytypes.h"
#include "core/olddims.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "files/coordrefusal.h"
#include "files/mergetransform.h"
#include "files/oldbinary.h"
#include "platform/system/stringtable.h"
#include "view/draw/symbol.h"

using namespace oldbinary;

namespace {

constexpr unsigned kMsgReadIncomplete = 64420;
constexpr std::string_view kMsgReadIncompleteText =
    "The drawing could not be read completely.\nOnly the part before the damage was loaded.";
// Must stay larger than kStoredTextMax, as the text cut to that length still gets a closing zero
// in this buffer.
constexpr std::size_t kAppendTextBytes = 260;

double Distance(const PointRecord& a, const PointRecord& b) {
  double dx = 0.0, dy = 0.0, dz = 0.0, d = 0.0;
  PointDelta3D(a, b, &dx, &dy, &dz, &d);
  return d;
}

// The result starts with its last two fields zero; those of p are not carried over.
PointRecord Moved(const PointRecord& p, double dx, double dy, double dz) {
  return PointRecord{p.x + dx, p.y + dy, p.z + dz, 0.0, 0};
}

// The scale from a source side onto a target side; 1 without a finite one.
double Ratio(double target, double source) {
  // The division comes before its check: a zero source gives an infinity or no number, and a zero
  // target gives 0, and each of these ends as 1. A target side of 50 on a source side of 20 gives
  // 2.5.
  const double r = target / source;
  return source > 0.0 && std::isfinite(r) && r > 0.0 ? r : 1.0;
}

}  // namespace

// The state of one ReadDrawing call.
struct OldBinaryReading {
  FileHeader header;
  OldBinaryMode mode = OldBinaryMode::kOpen;
  PointRecord targets[3]{};
  int targetCount = 0;
  MergeTransform merge;
  StickyEntityFields sticky;
  OldEntity entity;
  // The layer given to the entities that follow; it starts as the document's current layer and
  // changes with each layer switch record.
  int layer = 0;
  // True from a grid header with rows until its last expected row is stored. While it is set, the
  // entities from gridFirstEntity on may still be dropped.
  bool gridOpen = false;
  int gridRowsExpected = 0;
  int gridRowsSeen = 0;
  std::int32_t gridFirstEntity = 0;
  // Set while material settings wait for their import, which is put off until the run of settings
  // records ends.
  bool materialSettingsSeen = false;
  std::int32_t lastColor = 0x02000000;
  // Whether the document held group or solid ids before this reading. If so, the ids read are
  // renumbered at the end; if not, they are registered as they come.
  bool groupsInUse = false;
  bool solidsInUse = false;
  bool groupsRead = false;
  bool solidsRead = false;
  // The entity count before the reading: entities from this index on are the ones it added.
  std::int32_t firstEntity = 0;
  bool fitNeeded = false;
  bool stripMade = false;
  // Set when a grid was dropped for missing rows. The reading goes on after that, but can no
  // longer end as complete.
  bool damaged = false;
  // Entity records met so far, the one being read included.
  std::int64_t entityNumber = 0;
  // Those left out for points beyond the coordinate range.
  OutOfRangeEntities outOfRange;
  // The paper colour as the host's nearest colour. Entity colours are passed through the same
  // mapping before they are compared with it.
  std::int32_t paperNearest = 0;
  std::int32_t inverseColor = 0;
  std::vector<std::uint8_t> payload;
  std::vector<PointRecord> points;

  bool Open() const { return mode == OldBinaryMode::kOpen; }
  bool Placed() const { return merge.active; }

  // Builds the source frame from three corners of the extents (lower left, lower right, upper
  // right) and fills in missing targets from the drawing's own size. Extents (0,0) to (40,30) with
  // the one target (100,50) give the targets (100,50), (140,50) and (140,80) and the scale 1. A
  // later handles record replaces these frames when there are targets.
  void SetFramesFromExtents(const PointRecord& lower, const PointRecord& upper) {
    MergeTransform& mt = merge;
    mt.source[0] = lower;
    mt.source[1] = PointRecord{upper.x, lower.y, lower.z, 0.0, 0};
    mt.source[2] = PointRecord{upper.x, upper.y, lower.z, 0.0, 0};
    const double width = upper.x - lower.x, height = upper.y - lower.y;
    mt.target[0] = targetCount >= 1 ? targets[0] : mt.source[0];
    mt.target[1] = targetCount >= 2 ? targets[1] : Moved(mt.target[0], width, 0.0, 0.0);
    if (targetCount >= 3) {
      mt.target[2] = targets[2];
    } else if (mt.target[1].x != mt.target[0].x) {
      mt.target[2] = Moved(mt.target[1], 0.0, height, 0.0);
    } else {
      mt.target[2] = Moved(mt.target[1], width, 0.0, 0.0);
    }
    // Only the first side decides the scale: a width of 40 placed on targets 80 apart gives 2.
    mt.scale = Ratio(Distance(mt.target[0], mt.target[1]), Distance(mt.source[0], mt.source[1]));
    mt.ComputeRotations(false, targetCount < 3 ? 1 : 0);
    // Without targets the frames are equal: the identity.
    mt.active = targetCount > 0;
  }
};


// Checks the header, prepares the document, then takes one record per pass until the end record, a
// cancel, an overflow or a failed record sets stop. The clean-up after the loop runs for each of
// these, and stop and st.damaged together choose the status. The running command is set to none
// meanwhile, and both exits put it back.
OldBinaryReadStatus CHALVRetrieveBinary::ReadDrawing(TagSource& in, const PointRecord* targets, int targetCount) {
  OldBinaryReading st;
  st.mode = OldBinaryModeFor(m_wCommand);
  m_doc.m_wRunningCommand = nativeread::kCmdNone;
  // Taken before a record is read, so that materials made by the settings records can be told from
  // those the document already had.
  m_wMaterialBase = m_doc.Materials().GetCount();
  m_wOverflow = 0;
  if (!ReadFileHeader(in, st.header)) {
    m_doc.m_wRunningCommand = m_wCommand;
    return OldBinaryReadStatus::kRefused;
  }
  // Cleared before the two in-use questions below, so that ids of the former drawing do not count
  // as used.
  if (st.Open()) {
    m_doc.ClearSolidIds();
    m_doc.ClearGroupIds();
  }
  st.groupsInUse = m_doc.AnyGroupIdUsed();
  st.solidsInUse = m_doc.HasSolidIds() != 0;
  st.firstEntity = m_doc.GetEntityCount();
  // Without a target array the count is 0 whatever the caller passed; the copy below then moves
  // nothing.
  st.targetCount = targets ? std::clamp(targetCount, 0, 3) : 0;
  std::copy_n(targets ? targets : st.targets, st.targetCount, st.targets);
  st.layer = m_doc.m_nLayer;
  m_materialRemap.Clear();
  m_nMaterialsAdded = 0;
  // Sized once for the largest record plus the points a rebuilt linear dimension needs, so
  // HandleEntity can write by index without growing it.
  st.points.resize(kMaxPoints + kRebuiltLinearDimensionPoints);

  const CHALVApp* app = HalvApp();
  const std::int32_t paper = app ? app->m_crPaperColor : 0x02FFFFFF;
  st.paperNearest = m_pHost->NearestColor(paper);
  // Each colour byte is turned into 255 minus itself under the 0x02 prefix: white paper 0x02FFFFFF
  // gives black 0x02000000.
  st.inverseColor = 0x02000000 | ((255 - (st.paperNearest & 0xFF)) | (255 - ((st.paperNearest >> 8) & 0xFF)) << 8 |
                                  (255 - ((st.paperNearest >> 16) & 0xFF)) << 16);

  if (st.Open()) {
    // Taken now because the document's path is emptied below, while the window layout is still
    // looked up by it.
    const std::string path = m_doc.GetPathString(0);
    if ((m_doc.m_n2DDrawing != 0) != st.header.drawing2D) {
      m_pOpenHost->SwitchDrawingMode(m_doc, st.header.drawing2D);
      if (CHALVApp* a = HalvApp()) a->m_nStartAs2D = m_doc.m_n2DDrawing;
    }
    // The call stands first so that the layout is restored with targets too; targets only suppress
    // the fitting.
    st.fitNeeded = m_pOpenHost->RestoreWindowLayout(m_doc, path, st.header.dimensions == 2) && st.targetCount == 0;
  }
  m_doc.SetPathString(0, "");
  // Drawing while reading needs a view; the reading itself does not (a
  // drawing opened empty and unmodified would lose its contents at the next
  // save).
  const bool drawing = st.mode != OldBinaryMode::kMerge && m_pHost->HasView() && m_pHost->DrawWhileLoading();
  // HandleEntity draws only while this flag is set; it is cleared again after the loop.
  if (drawing) m_doc.m_nBackBufferDrawing = 1;
  // A paste gets no strip, and without one the loop neither pumps messages nor asks for a cancel.
  if (m_wCommand != kCmdPaste) st.stripMade = m_pHost->CreateCancelStrip(m_doc);

  enum class Stop { kEnd, kShort, kCancel, kOverflow };
  Stop stop = Stop::kEnd;
  const bool showProgress = in.TotalBytes() >= kReadProgressFromBytes;
  unsigned sinceProgress = 0;
  for (;;) {
    // Tested before the next head is read. HandleEntity returns true when an entity could not be
    // stored, so this is where such a failure ends the reading, with its message shown here and
    // not again at the end.
    if (m_wOverflow != 0) {
      ReportReadOverflow(m_wOverflow);
      m_wOverflow = 0;
      stop = Stop::kOverflow;
      break;
    }
    if (st.stripMade) {
      if (showProgress && ++sinceProgress == kRecordsPerProgress) {
        sinceProgress = 0;
        m_pHost->ShowReadProgress(m_doc, in.TakenBytes(), in.TotalBytes());
      }
      // Messages are pumped for every record, not only when progress is shown, so that a cancel is
      // noticed before the next one.
      m_pHost->PumpMessages();
      if (m_pHost->CancelRequested()) {
        stop = Stop::kCancel;
        break;
      }
    }
    std::int16_t head[2]{};
    // Input that runs out here had no end record, so it counts as cut short even at a record
    // boundary.
    if (!ReadBytes(in, head, sizeof head)) {
      stop = Stop::kShort;
      break;
    }
    const int code = head[0];
    const int length = head[1];
    // Both words must be -1. The code -1 with another length goes to the last branch and is
    // skipped by that length, or fails if it is negative.
    if (code == kCodeEnd && length == -1) break;
    // The drawing unit lies within the settings codes but is kept out, because it also sets the
    // scale of a merge.
    if (code >= kCodeSettingsFirst && code <= kCodeSettingsLast && code != kCodeDrawingUnit) {
      // Refused before the cast, which would turn -1 into an enormous size.
      if (length < 0) {
        stop = Stop::kShort;
        break;
      }
      st.payload.resize(static_cast<std::size_t>(length));
      // Read even when the mode ignores the setting, so that the source stands at the next head.
      if (!ReadBytes(in, st.payload.data(), st.payload.size())) {
        stop = Stop::kShort;
        break;
      }
      const bool material = IsMaterialSettingCode(code);
      if (material) st.materialSettingsSeen = true;
      if (st.Open() || material) ReadSettingsRecord(code, st.payload, st.header.singles);
      continue;
    }
    // The first record after the run of settings imports the gathered materials, before it is
    // handled itself, so the import precedes the entities that follow.
    if (st.materialSettingsSeen) {
      ImportSettingsMaterials(true);
      st.materialSettingsSeen = false;
    }
    bool ok = true;
    if (code == kCodeExtents) {
      PointRecord lower{}, upper{};
      ok = ReadExtentsRecord(in, st.header, length, lower, upper);
      if (ok) {
        st.SetFramesFromExtents(lower, upper);
        if (st.Open() && st.fitNeeded) m_pOpenHost->FitBoxInAllViews(m_doc, lower, upper);
      }
    } else if (code == kCodeDrawingUnit) {
      double u = 0.0;
      // A negative length only empties the buffer here; the next line then fails the record.
      st.payload.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
      ok = length >= 0 && ReadBytes(in, st.payload.data(), st.payload.size());
      // A missing, non-finite or too small unit is ignored without ending the reading, since ok
      // stays true.
      if (ok && FirstReal(st.payload, st.header, u)) {
        if (u >= kMinDrawingUnit && std::isfinite(u)) {
          const bool useOriginal = m_pHost->UseOriginalScale();
          if (st.Open()) {
            // An opened drawing takes over the file's unit, multiplied by the scale: 0.01 at scale
            // 2 becomes 0.02. In the other modes the unit becomes a scale instead: a document unit
            // of 1 and a file unit of 0.5 give 2. Two or more targets fix the size themselves, so
            // the unit is then left aside unless the original scale is wanted.
            m_doc.m_dDrawingUnit = u * st.merge.scale;
          } else if (!(st.targetCount >= 2 && !useOriginal)) {
            st.merge.scale = m_doc.m_dDrawingUnit / u;
            // A merge whose only change is its unit is placed too.
            st.merge.active = true;
          }
        }
      }
    } else if (code == kCodeMaterialTable) {
      ok = ReadMaterialTable(in, true, true);
    } else if (code == kCodeWorkingPlane) {
      // A working plane of another length is skipped, not treated as damage. The two copies below
      // must together stay within these bytes.
      if (length == kWorkingPlaneLength) {
        std::uint8_t bytes[kWorkingPlaneLength];
        ok = ReadBytes(in, bytes, sizeof bytes);
        if (ok) {
          NativeWorkingPlane plane;
          std::memcpy(&plane.origin, bytes, sizeof(PointRecord));
          std::memcpy(&plane.rotation, bytes + sizeof(PointRecord), sizeof(PlaneRotation));
          plane.set = true;
          // An origin that is not finite ends the reading in every mode, also where the plane
          // would not be stored.
          ok = std::isfinite(plane.origin.x) && std::isfinite(plane.origin.y) && std::isfinite(plane.origin.z);
          if (ok && st.Open()) m_pHost->StoreWorkingPlane(m_doc, plane);
        }
      } else {
        ok = length >= 0 && in.Discard(static_cast<std::uint64_t>(length));
      }
    } else if (code >= 0 && code <= kCodeEntityLast) {
      // Counts handles, layer switches and skipped extension records too, so the number reported
      // for a left-out entity is its position among the entity records.
      ++st.entityNumber;
      ok = HandleEntity(in, st, code, length);
    } else {
      // An unknown code is stepped over by its length; only a negative length or a failed skip
      // counts as damage.
      ok = length >= 0 && in.Discard(static_cast<std::uint64_t>(length));
    }
    if (!ok) {
      stop = Stop::kShort;
      break;
    }
  }
  // Catches settings that no other record followed before the loop ended.
  if (st.materialSettingsSeen) ImportSettingsMaterials(true);

  // A grid still waiting for rows is removed whole, header included. Damage is noted only for a
  // normal end, as the other stops already lead to a status other than complete.
  if (st.gridOpen) {
    DropReadEntitiesFrom(m_doc, st.gridFirstEntity);
    if (stop == Stop::kEnd) st.damaged = true;
  }
  // Done after the last grid was dropped, so that the range holds just the entities that stay. Ids
  // read from the file could otherwise equal ids the document already used.
  if (st.groupsInUse && st.groupsRead) m_doc.RenumberGroups(st.firstEntity, m_doc.GetEntityCount());
  m_doc.FreshenForeignSolidIds(st.firstEntity);
  if (st.solidsInUse && st.solidsRead) m_doc.RenumberSolids(st.firstEntity, m_doc.GetEntityCount());
  if (drawing) m_doc.m_nBackBufferDrawing = 0;
  if (st.stripMade) m_pHost->DestroyCancelStrip(m_doc);
  m_doc.m_wRunningCommand = m_wCommand;
  m_doc.RemoveDuplicateMaterials();
  if (st.Open()) m_pOpenHost->ShowReadDrawing(m_doc);

  const bool added = m_doc.GetEntityCount() > st.firstEntity;
  // The left-out entities are reported however the reading stopped. Only an otherwise complete
  // reading returns here; a damaged or cancelled one goes on to its own status below.
  if (st.outOfRange.Any()) {
    m_pHost->ReportProblem(st.outOfRange.Message());
    if (stop == Stop::kEnd && !st.damaged) {
      m_doc.SetModifiedFlag(true);
      return OldBinaryReadStatus::kIncomplete;
    }
  }
  if (stop == Stop::kEnd && !st.damaged) {
    // A merge that added entities changed the drawing.
    m_doc.SetModifiedFlag(!st.Open() && added);
    return OldBinaryReadStatus::kComplete;
  }
  // A drawing not read whole stays marked modified: a save must not pass
  // for saving the original.
  m_doc.SetModifiedFlag(true);
  if (stop == Stop::kCancel) return OldBinaryReadStatus::kCancelled;
  // An overflow was already reported inside the loop.
  if (stop != Stop::kOverflow) m_pHost->ReportProblem(platform::ResString(kMsgReadIncomplete, kMsgReadIncompleteText));
  return OldBinaryReadStatus::kIncomplete;
}

// Reads one entity record, then either changes the reading's state (handles, layer) or converts,
// places, checks, stores and perhaps draws the entity. False means damage and ends the reading;
// true is also returned for a record that was skipped, left out or could not be stored.
bool CHALVRetrieveBinary::HandleEntity(TagSource& in, OldBinaryReading& st, int code, int length) {
  OldEntity& e = st.entity;
  // Leaves the coordinates and flags in m_x, m_y, m_z and m_flags, where they last until the next
  // record is read.
  if (!ReadEntity(in, st.header, code, length, st.sticky, e, true)) return false;
  if (e.code < 0) return true;  // an extension record, skipped
  EntityRecord& r = e.record;
  const int type = r.entityType;

  if (type == kTypeHandles) {
    PointRecord handles[kMaxHandles]{};
    const int n = std::min(e.pointCount, kMaxHandles);
    for (int i = 0; i < n; ++i) handles[i] = PointRecord{m_x[i], m_y[i], m_z[i], 0.0, 0};
    // Repeated points shorten the list: three handles whose second equals the first count as one.
    int count = ReduceHandles(handles, n);
    if (count <= 0) return true;
    int t = st.targetCount;
    // A working copy, so that completing the targets leaves those in st as the caller gave them.
    PointRecord targets[kMaxHandles]{};
    std::copy_n(st.targets, t, targets);
    // Completes the targets from the handles' offsets, as Merge's drag
    // box placed them.
    if (t > 0) BuildThreePointTransform(handles, count, targets, t, m_pHost->UseOriginalScale());
    if (st.Open()) {
      PointRecord stored[kMaxHandles]{};
      // Uses the placement as it stands before this record sets its own frames below.
      for (int i = 0; i < count; ++i) stored[i] = st.merge.Apply(handles[i]);
      m_pHost->StoreDrawingHandles(m_doc, stored, count);
    }
    if (count >= 1 && t >= 1) {
      MergeTransform& mt = st.merge;
      mt.source[0] = handles[0];
      mt.target[0] = targets[0];
      if (t >= 2) {
        mt.target[1] = targets[1];
        mt.target[2] = t >= 3 ? targets[2] : targets[1];
        const PointRecord d1{targets[1].x - targets[0].x, targets[1].y - targets[0].y, targets[1].z - targets[0].z, 0, 0};
        const PointRecord d2{mt.target[2].x - targets[0].x, mt.target[2].y - targets[0].y,
                             mt.target[2].z - targets[0].z, 0, 0};
        // A handle the file lacks is made from the target offsets, so that side has the ratio 1:
        // the handle (5,5) with targets (100,0) and (110,0) gets the partner (15,5). Handles 10
        // apart on targets 25 apart give 2.5.
        mt.source[1] = count >= 2 ? handles[1] : Moved(handles[0], d1.x, d1.y, d1.z);
        mt.source[2] = count >= 3 ? handles[2] : Moved(handles[0], d2.x, d2.y, d2.z);
        const double ratio = Ratio(Distance(mt.target[0], mt.target[1]), Distance(mt.source[0], mt.source[1]));
        // With the original scale, the ratio multiplies the scale left by earlier records such as
        // the drawing unit; otherwise it replaces that scale.
        mt.scale = m_pHost->UseOriginalScale() ? ratio * mt.scale : ratio;
        mt.ComputeRotations(true, count < 3 ? 1 : 0);
      } else {
        // One target: the drawing moves, keeping its size and direction.
        mt.source[1] = Moved(mt.source[0], 1.0, 0.0, 0.0);
        mt.source[2] = Moved(mt.source[0], 0.0, 1.0, 0.0);
        mt.target[1] = Moved(mt.target[0], 1.0, 0.0, 0.0);
        mt.target[2] = Moved(mt.target[0], 0.0, 1.0, 0.0);
        mt.ComputeRotations(false, 1);
      }
      mt.active = true;
    }
    return true;
  }
  if (type == kTypeLayerSwitch) {
    const int layer = e.headerWords >= 1 ? e.words[0] : 0;
    // Zero, negative and too large layers fall back to the document's current layer.
    st.layer = layer > 0 && layer < kLayerCount ? layer : m_doc.m_nLayer;
    return true;
  }

  // Colour: grid rows keep the colour of the record before.
  const CHALVApp* app = HalvApp();
  const std::int32_t paper = app ? app->m_crPaperColor : 0x02FFFFFF;
  // Because lastColor is renewed for every entity, the rows after a grid header all take the
  // header's colour.
  r.color = type == kEntGridRow ? st.lastColor : MapOldDrawingColor(st.sticky.colorWords, paper);
  st.lastColor = r.color;

  if (type == kEntGridHeader) {
    if (st.gridOpen) {
      DropReadEntitiesFrom(m_doc, st.gridFirstEntity);
      st.damaged = true;
    }
    st.gridOpen = r.pointCount > 0;
    // For a grid header the point count is the number of rows to come, not of coordinates. A
    // header with none opens no grid.
    st.gridRowsExpected = r.pointCount;
    st.gridRowsSeen = 0;
    // Must follow the drop above, which changes the entity count; this is the index the new header
    // will get.
    st.gridFirstEntity = m_doc.GetEntityCount();
  } else if (type == kEntGridRow && st.gridOpen) {
    ++st.gridRowsSeen;
  } else if (st.gridOpen) {
    // A grid cut short by another record is dropped.
    DropReadEntitiesFrom(m_doc, st.gridFirstEntity);
    st.gridOpen = false;
    st.damaged = true;
  }

  // May change the entity's type and points, so the count is taken afterwards. Below, type is the
  // type as read and finalType the converted one.
  ConvertEntity(st.header, e, true);
  int count = type == kEntGridHeader ? 0 : e.pointCount;
  for (int i = 0; i < count; ++i) {
    PointRecord p{m_x[i], m_y[i], st.header.dimensions == 2 ? 0.0 : m_z[i], 0.0, m_flags[i]};
    p = st.merge.Apply(p);
    // Rounded after placing, so the stored points have the file's own precision. The finite test
    // comes later still, as it must also catch a value too large for a float.
    if (st.header.singles) {
      p.x = static_cast<float>(p.x);
      p.y = static_cast<float>(p.y);
      p.z = static_cast<float>(p.z);
    }
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    st.points[static_cast<std::size_t>(i)] = p;
  }
  const int finalType = r.entityType;
  // Only a placed arc is fitted; otherwise the points stay as read.
  if (finalType == kEntCircleArc && st.merge.active) {
    FitArcEndToRadius(st.points.data(), count);
    // An arc far out may have a radius no double holds: its fitted end is
    // then no number, and the file is damaged here as well.
    for (int i = 0; i < count; ++i) {
      const PointRecord& p = st.points[static_cast<std::size_t>(i)];
      if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) return false;
    }
  }
  // Beyond the coordinates the drawing holds: the entity is left out and
  // named at the end; the read goes on.
  if (!std::all_of(st.points.begin(), st.points.begin() + count, [](const PointRecord& p) { return InCoordinateRange(p); })) {
    st.outOfRange.Refuse(st.entityNumber, static_cast<unsigned>(type));
    return true;
  }

  r.layer = static_cast<std::uint8_t>(st.layer != 0 ? st.layer : m_doc.m_nLayer);
  r.mark = m_wCommand == kCmdInsertWithHandles ? kMarkSelected : 0;
  r.stringId = 0;
  // In a 2-D file such a text becomes a 2-D text, and its line scale holds the direction from the
  // first point to the second in degrees: (0,0) to (10,10) gives 45. finalType keeps the type from
  // before this change for the tests below.
  if (finalType == kEntText3D && st.header.dimensions == 2) {
    r.entityType = kEntText2D;
    double angle = 0.0;
    if (count >= 2) VectorAngle(st.points[1].x - st.points[0].x, st.points[1].y - st.points[0].y, &angle);
    r.lineScale = static_cast<float>(angle * 180.0 / 3.1415926535898);
    if (st.header.singles && count >= 4) r.lineType = 0;
  } else if (finalType == kEntText2D && st.header.dimensions == 2 && count >= 4) {
    r.lineType = 0;
  }
  // A linear dimension stored as such reads with the value 0 at character 7.
  if (type == kEntDimFirst + 1 && e.text.size() >= 8) e.text[7] = '(';
  if (r.material >= m_doc.Materials().GetCount()) r.material = 0;
  // Widths and line scales grow with the placed drawing: a thickness of 0.5 at scale 2 becomes 1.
  // Without a placement they stay as read, even if the merge holds a scale.
  const double s = st.merge.active ? st.merge.scale : 1.0;
  if (IsCurveEntityType(finalType)) r.lineThickness = static_cast<float>(r.lineThickness * s);
  if (IsCurveEntityType(finalType) || finalType == kEntAttribute || finalType == kEntHatch) {
    r.lineScale = static_cast<float>(r.lineScale * s);
  }
  if ((finalType == kEntAttribute || finalType == kEntHatch) && r.lineScale == 0.0f) r.lineScale = 1.0f;
  if (r.solid != 0) {
    st.solidsRead = true;
    // Registered at once only when the document had no solid ids; otherwise ReadDrawing renumbers
    // the new entities at the end. Groups below follow the same rule.
    if (!st.solidsInUse) m_doc.UseSolidId(r.solid);
  }
  if (r.group != 0) {
    st.groupsRead = true;
    if (!st.groupsInUse) m_doc.UseGroupId(r.group);
  }
  r.filled = m_doc.m_bFilledWideLine ? 1 : 0;
  if (finalType == kEntSymbol || finalType == kEntBitmap) r.lineType = 2;

  char text[kAppendTextBytes];
  const std::size_t n = std::min(e.text.size(), kStoredTextMax);
  std::memcpy(text, e.text.data(), n);
  text[n] = '\0';
  // The count before the append is the index of the entity about to be stored.
  const std::int32_t index = m_doc.GetEntityCount();
  // A grid header passes its number of rows, although no coordinates were converted for it.
  const std::int32_t appendCount = finalType == kEntGridHeader ? r.pointCount : count;
  if (!m_doc.AppendEntityWithPoints(r, text, st.points.data(), appendCount, 0, 0)) {
    NoteStoreFailure();
    return true;
  }
  // Decided after the append, so a grid closes only once its last row is stored.
  const bool completesGrid = finalType == kEntGridRow && st.gridOpen && st.gridRowsSeen >= st.gridRowsExpected;
  if (completesGrid) st.gridOpen = false;

  bool drawable = true;
  if (finalType == kEntSymbol || finalType == kEntBitmap) {
    std::string name = e.text;
    m_pHost->FindMissingLinkedFile(m_doc, name, finalType);
    if (finalType == kEntSymbol) {
      m_pHost->AcquireSymbol(m_doc, name, 9);
      if (m_pHost->IsSymbolCached(m_doc, name)) {
        m_doc.UpdateSymbolExtents(index);
      } else {
        // The symbol stays in the drawing; it is only not drawn during this reading.
        drawable = false;
      }
    } else {
      m_pHost->AcquirePicture(m_doc, name, 9);
    }
  }
  const bool gridPart = finalType == kEntGridHeader || (finalType == kEntGridRow && st.gridOpen);
  if (st.mode != OldBinaryMode::kMerge && m_doc.m_nBackBufferDrawing && drawable && !gridPart &&
      (m_doc.GetLayerStatus(r.layer) & kLayerVisible)) {
    // The row that completes a grid draws the grid through its header.
    const std::int32_t drawn = completesGrid ? st.gridFirstEntity : index;
    int color = r.color;
    // Compared as nearest colours, so a colour that merely looks like the paper is caught too.
    // Only the drawing colour changes; the stored record keeps its own.
    if (m_pHost->NearestColor(color) == st.paperNearest) color = st.inverseColor;
    m_pHost->DrawEntityWhileReading(m_doc, drawn, color);
  }
  return true;
}
