// The native drawing reader: the tag loop of a whole drawing, the placement
// of merged drawings and the entity records.

#include "files/nativeread.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "app/halvapp.h"
#include "core/arcdefs.h"
#include "core/coordrange.h"
#include "core/entitytypes.h"
#include "core/entitylimits.h"
#include "core/pointbuffer.h"
#include "core/settingranges.h"
#include "document/halvdoc.h"
#include "files/nativelayout.h"
#include "files/mergetransform.h"
#include "files/nativereaditems.h"
#include "frame/mainframe.h"
#include "platform/system/stringtable.h"

namespace nl = nativelayout;
using namespace nativeread;

namespace {

constexpr unsigned kMsgReadIncomplete = 64420;
constexpr std::string_view kMsgReadIncompleteText =
    "The drawing could not be read completely.\nOnly the part before the damage was loaded.";

// Text room of the document's appends (stored text, font suffix, zero).
constexpr std::size_t kAppendTextBytes = 260;
static_assert(kStoredTextMax < kAppendTextBytes, "a stored text and its terminator fit the buffer");

// Decides in ReadDrawing whether entities may be drawn while they are read. It is not the reverse
// of OpenMode: a command in neither list still counts as reading into its own view, yet takes no
// settings from the file.
bool IsMergeLike(std::uint16_t command) {
  return command == kCmdPaste || command == kCmdMerge || command == kCmdInsertWithHandles;
}

// Moves x, y and z only; the record's other fields stay those of p.
PointRecord Offset(const PointRecord& p, double dx, double dy, double dz) {
  PointRecord r = p;
  r.x += dx;
  r.y += dy;
  r.z += dz;
  return r;
}

PointRecord Difference(const PointRecord& a, const PointRecord& b) {
  return PointRecord{a.x - b.x, a.y - b.y, a.z - b.z, 0.0, 0};
}

double Distance(const PointRecord& a, const PointRecord& b) {
  double dx = 0.0, dy = 0.0, dz = 0.0, d = 0.0;
  PointDelta3D(a, b, &dx, &dy, &dz, &d);
  return d;
}

// The third frame point: second turned a quarter turn about first in x and y.
PointRecord QuarterTurn(const PointRecord& first, const PointRecord& second) {
  // The edge from first to second, turned left, is added at second. First (0,0) and second (10,0)
  // give (10,10), so the three points make a right angle at second with two equal sides. z is that
  // of second.
  PointRecord r = second;
  r.x = second.x - (second.y - first.y);
  r.y = second.y + (second.x - first.x);
  return r;
}

bool CloseOnEveryAxis(const PointRecord& a, const PointRecord& b) {
  return std::fabs(a.x - b.x) < 0.1 && std::fabs(a.y - b.y) < 0.1 && std::fabs(a.z - b.z) < 0.1;
}

// A target point closer than 0.1 on every axis to the one before counts as
// absent (a double click gives two such points).
void MergeCloseTargets(const PointRecord* targets, int& t) {
  // When the first two targets coincide the count drops to 1, so the test below no longer applies
  // and a third target is lost as well. With three targets of which only the last two coincide,
  // two remain.
  if (t >= 2 && CloseOnEveryAxis(targets[1], targets[0])) t = 1;
  if (t >= 3 && CloseOnEveryAxis(targets[2], targets[1])) t = 2;
}

// Entities whose type draws lines: the merge scale applies to their pens.
bool ScalesLineScale(unsigned type) {
  // Wider than the rule for line thickness, which HandleEntity scales for curve types alone.
  return IsCurveEntityType(static_cast<int>(type)) || type == kEntAttribute || type == kEntHatch;
}

bool IsTexturedSurface(const EntityRecord& r) {
  return IsSurfaceEntityType(r.entityType) && r.texture.bytes[0] != 0;
}

}  // namespace

// State of one ReadDrawing call.
struct CRetrieveBinary::ReadState {
  // Taken from OpenMode at the start. When it is false, the settings, lights and working plane of
  // the file are skipped and the document keeps its own.
  bool open = false;
  bool drawing = false;
  // Set only if the host really made the strip; without it ReadLoop neither pumps messages nor
  // asks for a cancel.
  bool stripMade = false;
  // Whether the document held group ids before this read. Together with groupsRead it decides
  // whether the new entities are renumbered at the end; the two solid flags work the same way.
  bool groupsInUse = false;
  bool solidsInUse = false;
  bool groupsRead = false;
  bool solidsRead = false;
  bool rulersRefreshed = false;
  // Index of the first entity this read appends; everything from here on came from the file.
  std::int32_t firstEntity = 0;
  // A copy of the caller's points, because MapHandlesOntoTargets moves them and may add to them.
  PointRecord targets[3]{};
  int targetCount = 0;
  // The placement applied to each entity point. Unit, extents and handles sections all write to
  // it, so it only affects entities that come after them in the stream.
  MergeTransform merge;
  int paperNearest = 0;
  int inverseColor = 0;
  int selectionColor = 0;
  // The grid being read: rows still expected and where it began.
  bool gridOpen = false;
  int gridRowsLeft = 0;
  std::int32_t gridFirstEntity = 0;
  // The text of the entity being read; its room serves every entity.
  std::string text;
  // Entities met so far, the one being read included.
  std::int64_t entityNumber = 0;
};

// ---- Defaults of the services -----------------------------------------------------------

bool NativeReadHost::AcquireSymbol(CHALVDoc& doc, std::string_view name, int) {
  // The default loads nothing: it counts a use of a symbol that is already cached and otherwise
  // reports failure.
  if (!IsSymbolCached(doc, name)) return false;
  doc.SymbolLinks().Use(name);
  return true;
}
bool NativeReadHost::AcquirePicture(CHALVDoc& doc, std::string_view name, int) {
  if (!doc.PictureLinks().Contains(name)) return false;
  doc.PictureLinks().Use(name);
  return true;
}
bool NativeReadHost::FindMissingLinkedFile(CHALVDoc&, std::string&, int) { return false; }
bool NativeReadHost::FindMissingFile(CHALVDoc&, std::string&) { return false; }
void NativeReadHost::LoadSymbolReferences(CHALVDoc&, std::string_view) {}
bool NativeReadHost::IsSymbolCached(const CHALVDoc& doc, std::string_view name) { return doc.FindSymbol(name); }
void NativeReadHost::RegisterSymbol(CHALVDoc&, platform::MemHandle block, std::uint32_t, std::string_view) {
  // The callee owns the block. The default has no use for it and frees it, so an override has to
  // keep or free it itself.
  platform::MemFree(block);
}
void NativeReadHost::AddPictureFromData(CHALVDoc&, std::span<const std::uint8_t>, std::string_view) {}
void NativeReadHost::ClearLoadingSymbolSet(CHALVDoc&) {}
bool NativeReadHost::IsServingContainer(const CHALVDoc& doc) { return doc.m_pServerItem != nullptr; }
void NativeReadHost::StoreContainerView(CHALVDoc&, const ContainerViewRecord&) {}
void NativeReadHost::StoreWorkingPlane(CHALVDoc&, const NativeWorkingPlane&) {}
void NativeReadHost::StoreDrawingHandles(CHALVDoc&, const PointRecord*, int) {}
void NativeReadHost::ShowCurrentLayerInBar(CHALVDoc&) {}
void NativeReadHost::MaterialAdded(CHALVDoc&, std::string_view) {}
bool NativeReadHost::UseOriginalScale() { return false; }
void NativeReadHost::SetPrintScale(double, bool) {}
void NativeReadHost::SetExtraReal(double) {}
void NativeReadHost::OnIdle() {}
void NativeReadHost::BeginWaitCursor() {}
void NativeReadHost::EndWaitCursor() {}
bool NativeReadHost::CreateCancelStrip(CHALVDoc&) { return false; }
void NativeReadHost::DestroyCancelStrip(CHALVDoc&) {}
void NativeReadHost::PumpMessages() {}
void NativeReadHost::ShowReadProgress(CHALVDoc&, std::uint64_t, std::uint64_t) {}
bool NativeReadHost::CancelRequested() {
  // Without an application or a main window there is nobody to cancel, and the read runs on.
  const CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd && app->m_pMainWnd->m_nBreak != 0;
}
bool NativeReadHost::DrawWhileLoading() { return false; }
bool NativeReadHost::HasView() { return false; }
// With no palette to match against, a colour is its own nearest one.
int NativeReadHost::NearestColor(int color) { return color; }
void NativeReadHost::DrawEntityWhileReading(CHALVDoc&, std::int32_t, int) {}
void NativeReadHost::RefreshRulers(CHALVDoc&) {}
void NativeReadHost::ReportProblem(std::string_view message) {
  if (CHALVApp* app = HalvApp()) app->ShowMessageBox(message);
}

// ---- The reader ------------------------------------------------------------------------------

CRetrieveBinary::CRetrieveBinary(CHALVDoc& doc, NativeReadHost* host)
    : m_doc(doc), m_pHost(host ? host : &m_defaultHost), m_pApp(HalvApp()) {
  // Kept because ReadDrawing clears the document's running command while it works and puts this
  // value back at the end.
  m_wCommand = doc.m_wRunningCommand;
  // Fixed at construction, not at each read: RemapId relies on it to keep the file's ids unchanged
  // when nothing in the document can clash with them.
  m_bEmptyDocument = doc.GetEntityCount() == 0;
  // Serving a container alone is not enough: an explicit open, paste, merge or insert in such a
  // document follows the rules of its own command.
  m_bContainer = m_pHost->IsServingContainer(doc) && m_wCommand != kCmdMerge && m_wCommand != kCmdInsertWithHandles &&
                 m_wCommand != kCmdFileOpenAlias && m_wCommand != kCmdFileOpen && m_wCommand != kCmdPaste;
}

CRetrieveBinary::~CRetrieveBinary() = default;

bool CRetrieveBinary::OpenMode() const {
  return m_wCommand == kCmdFileOpen || m_wCommand == kCmdFileOpenAlias || m_bContainer;
}

// The tag goes into m_wTag, which all the section readers share and overwrite.
bool CRetrieveBinary::ReadTag(TagSource& in) { return ReadBinWord(m_wTag, in); }

bool CRetrieveBinary::SkipToEnd(TagSource& in, std::uint16_t endTag) {
  // Answering -1 disowns every item, so the section is passed over item by item until its end tag
  // and the stream stays in step.
  return nativeitems::ReadSectionItems(in, m_wTag, endTag, [](std::uint16_t) { return -1; });
}

bool CRetrieveBinary::ReadFirstTag(TagSource& in) {
  // The title is optional and its text is dropped. Either way m_wTag holds the first tag of the
  // drawing proper on success, which is why ReadLoop does not read a tag on its first pass.
  if (!ReadTag(in)) return false;
  if (m_wTag != nl::kTitle) return true;
  std::string title;
  return nativeitems::ReadText(in, title, 0) && ReadTag(in);
}

NativeReadStatus CRetrieveBinary::ReadDrawing(TagSource& in, const PointRecord* targets, int targetCount) {
  m_pHost->ClearLoadingSymbolSet(m_doc);
  nativeitems::PointWorkBlock work;
  // Leaving here is possible without any undoing, since the wait cursor and the running command
  // have not been touched yet.
  if (!work.Allocate()) return NativeReadStatus::kNoMemory;
  m_pHost->BeginWaitCursor();

  ReadState st;
  st.open = OpenMode();
  m_doc.m_wRunningCommand = kCmdNone;
  if (st.open) {
    // Has to come before the two questions below, so that ids left over in the document do not
    // count as in use when a drawing is opened.
    m_doc.ClearGroupIds();
    m_doc.ClearSolidIds();
  }
  st.groupsInUse = m_doc.AnyGroupIdUsed();
  st.solidsInUse = m_doc.HasSolidIds() != 0;
  st.firstEntity = m_doc.GetEntityCount();
  // No target array means no targets, whatever count was passed; a count above 3 is cut to the
  // room of the state.
  st.targetCount = targets ? std::clamp(targetCount, 0, 3) : 0;
  std::copy_n(targets ? targets : st.targets, st.targetCount, st.targets);
  MergeCloseTargets(st.targets, st.targetCount);

  const CHALVApp* app = m_pApp;
  const int paper = app ? app->m_crPaperColor : 0x02FFFFFF;
  st.paperNearest = m_pHost->NearestColor(paper);
  // Each of the three low bytes is turned to 255 minus itself and the top byte is set to 02: paper
  // 02FFFFFF gives 02000000. HandleEntity uses it for entities that would vanish against the
  // paper.
  st.inverseColor = 0x02000000 | ((255 - (st.paperNearest & 0xFF)) | (255 - ((st.paperNearest >> 8) & 0xFF)) << 8 |
                                  (255 - ((st.paperNearest >> 16) & 0xFF)) << 16);
  st.selectionColor = app ? app->m_crSelectionColor : 0x02C800C8;

  // An open without a view to draw into still reads the drawing: the view
  // only shows it while it is read, and a drawing opened empty and
  // unmodified would lose its contents at the next save. Drawing while
  // reading is what needs the view.
  m_doc.SetPathString(0, "");
  const bool ownView = !m_bContainer && !IsMergeLike(m_wCommand);
  // Only the drawing on screen depends on a view; ReadLoop runs in every case.
  st.drawing = ownView && m_pHost->HasView() && m_pHost->DrawWhileLoading();
  if (st.drawing) m_doc.m_nBackBufferDrawing = 1;
  if (st.open && !m_bContainer) st.stripMade = m_pHost->CreateCancelStrip(m_doc);

  m_outOfRange = OutOfRangeEntities{};
  m_stop = ReadLoop(in, work.span(), st);

  // A cancelled read keeps the entities it has already appended, so their ids need the same care
  // as those of a full read.
  const bool finished = m_stop == ReadStop::kEnd || m_stop == ReadStop::kCancel;
  if (finished || m_stop == ReadStop::kEndOfData) {
    // Renumbering is needed only if both sides brought group ids; with ids on one side alone there
    // is nothing to keep apart.
    if (st.groupsInUse && st.groupsRead) m_doc.RenumberGroups(st.firstEntity, m_doc.GetEntityCount());
    m_doc.FreshenForeignSolidIds(st.firstEntity);
    if (st.solidsInUse && st.solidsRead) m_doc.RenumberSolids(st.firstEntity, m_doc.GetEntityCount());
  }
  if (st.gridOpen) {
    // Rows the grid announced never came: the grid is dropped, and the read
    // did not give the whole drawing (a cancelled read says so already).
    DropEntitiesFrom(st.gridFirstEntity);
    if (m_stop != ReadStop::kCancel) m_bDamaged = true;
  }

  // From here to the end of the wait cursor, everything set up before the loop is taken back,
  // whatever the reason for stopping.
  if (st.drawing) m_doc.m_nBackBufferDrawing = 0;
  if (st.stripMade) m_pHost->DestroyCancelStrip(m_doc);
  m_doc.m_wRunningCommand = m_wCommand;
  m_doc.RemoveDuplicateMaterials();
  m_pHost->EndWaitCursor();

  // Reaching the end tag is not enough: a failed section, a dropped grid or a single refused
  // entity also makes the read incomplete.
  if (m_stop == ReadStop::kEnd && !m_bDamaged && !m_outOfRange.Any()) {
    m_doc.SetModifiedFlag(false);
    return NativeReadStatus::kComplete;
  }
  // A drawing that was not read whole stays marked modified: saving it must
  // not pass silently for saving the original.
  m_doc.SetModifiedFlag(true);
  // Running out of data counts as damage even between two records, because a whole drawing closes
  // with its own end tag.
  const bool damaged = m_bDamaged || (m_stop != ReadStop::kEnd && m_stop != ReadStop::kCancel);
  std::string message;
  if (damaged) message = platform::ResString(kMsgReadIncomplete, kMsgReadIncompleteText);
  // Refused entities alone bring only their own message; after damage it follows the general one,
  // set off by an empty line.
  if (m_outOfRange.Any()) message += (message.empty() ? "" : "\n\n") + m_outOfRange.Message();
  if (!message.empty()) m_pHost->ReportProblem(message);
  // Damage outranks a cancel in the result. Refused entities do not: they are reported, and the
  // read still counts as cancelled.
  if (m_stop == ReadStop::kCancel && !m_bDamaged) return NativeReadStatus::kCancelled;
  return NativeReadStatus::kIncomplete;
}

ReadStop CRetrieveBinary::ReadLoop(TagSource& in, std::span<PointRecord> work, ReadState& st) {
  if (!ReadFirstTag(in)) return ReadStop::kEndOfData;
  // Small drawings show no progress. For larger ones the counter below starts again at each
  // report, so one comes every kRecordsPerProgress tags.
  const bool showProgress = in.TotalBytes() >= kReadProgressFromBytes;
  unsigned sinceProgress = 0;
  for (bool first = true;; first = false) {
    if (!first && !ReadTag(in)) return ReadStop::kEndOfData;
    // Asked between records only, so a cancel never leaves a half-read entity behind.
    if (st.stripMade && !m_bContainer) {
      if (showProgress && ++sinceProgress == kRecordsPerProgress) {
        sinceProgress = 0;
        m_pHost->ShowReadProgress(m_doc, in.TakenBytes(), in.TotalBytes());
      }
      m_pHost->PumpMessages();
      if (m_pHost->CancelRequested()) return ReadStop::kCancel;
    }
    // The readers called below overwrite m_wTag, so the switch works on a copy.
    const std::uint16_t tag = m_wTag;
    bool ok = true;
    switch (tag) {
      case nl::kEndOfDrawing:
        return ReadStop::kEnd;
      case nl::kExtentsBegin: {
        PointRecord lower{}, upper{};
        // Unlike the sections that only clear ok, extents that cannot be read end the whole read.
        if (!ReadExtents(in, lower, upper)) return ReadStop::kBadSection;
        // Extents beyond the coordinate range frame nothing (the document
        // finds its extents from its entities).
        if (InCoordinateRange(lower) && InCoordinateRange(upper)) SetFramesFromExtents(st, lower, upper);
        break;
      }
      case nl::kHandlesBegin:
        ok = HandleHandlesSection(in, work, st);
        break;
      case nl::kLayersBegin:
        ok = ReadLayers(in, st.open);
        break;
      case nl::kUnitBegin:
        ok = HandleUnitSection(in, st);
        break;
      case nl::kDrawingModeBegin:
        ok = HandleDrawingModeSection(in, st);
        break;
      case nl::kWorkingPlaneBegin:
        // A section that is not wanted must still be consumed, or its contents would be taken for
        // tags of the drawing.
        ok = st.open ? ReadWorkingPlane(in) : SkipToEnd(in, nl::kWorkingPlaneEnd);
        break;
      case nl::kContainerViewBegin:
        ok = m_pHost->IsServingContainer(m_doc) ? ReadContainerView(in) : SkipToEnd(in, nl::kContainerViewEnd);
        break;
      case nl::kSettingsBegin:
        // The settings receive the scale as it stands now, so a unit section read earlier has its
        // effect on them.
        ok = st.open ? ReadSettings(in, st.merge.scale) : SkipToEnd(in, nl::kSettingsEnd);
        break;
      case nl::kLightsBegin:
        ok = st.open ? ReadLights(in) : SkipToEnd(in, nl::kLightsEnd);
        break;
      case nl::kMaterialsBegin:
        ok = ReadMaterials(in);
        break;
      case nl::kPicturesBegin:
        ok = ReadPictures(in);
        break;
      case nl::kSymbolsBegin:
        ok = ReadSymbols(in);
        break;
      case nl::kEntityBegin:
        // Counted before reading, so refused entities keep their place in the numbering and the
        // report names the position in the file.
        ++st.entityNumber;
        if (!HandleEntity(in, work, st)) return ReadStop::kBadEntity;
        break;
      // ReadEntity consumes the end tag of its own entity; a further one here carries nothing and
      // is ignored.
      case nl::kEntityEnd:
        break;
      default:
        // Tags from 100 to 999 can be skipped without being known. Any other value means that the
        // stream is out of step, and reading on would only yield garbage.
        if (tag < 100 || tag > 999) return ReadStop::kBadTag;
        if (!SkipTaggedItem(tag, in)) return ReadStop::kBadSection;
        break;
    }
    // A section that failed leaves the stream at an unknown place: what
    // follows is read on, but the drawing no longer counts as read whole.
    if (!ok) m_bDamaged = true;
  }
}

// Builds two frames of three points, one on the lower edge of the extents and one on the targets.
// Extents from (0,0) to (100,50) with targets (10,10) and (210,10) give edges of 100 and 200 for
// the scale and (210,210) as third target. With one target the edge is carried over unchanged;
// with none both frames share their first edge.
void CRetrieveBinary::SetFramesFromExtents(ReadState& st, const PointRecord& lower, const PointRecord& upper) {
  MergeTransform& mt = st.merge;
  mt.active = true;
  mt.source[0] = lower;
  mt.source[1] = PointRecord{upper.x, lower.y, lower.z, 0.0, 0};
  mt.source[2] = PointRecord{upper.x, upper.y, lower.z, 0.0, 0};
  mt.target[0] = st.targetCount >= 1 ? st.targets[0] : mt.source[0];
  const PointRecord span = Difference(mt.source[1], mt.source[0]);
  mt.target[1] = st.targetCount >= 2 ? st.targets[1] : Offset(mt.target[0], span.x, span.y, span.z);
  mt.target[2] = st.targetCount >= 3 ? st.targets[2] : QuarterTurn(mt.target[0], mt.target[1]);
  const double s = Distance(mt.source[0], mt.source[1]);
  // Replaces a scale that an earlier unit section may have set.
  mt.scale = MergeTransform::FrameRatio(Distance(mt.target[0], mt.target[1]), s);
  mt.ComputeRotations(false);
}

bool CRetrieveBinary::HandleHandlesSection(TagSource& in, std::span<PointRecord> work, ReadState& st) {
  PointRecord handles[3]{};
  int count = 0;
  const bool ok = ReadHandles(in, work, handles, count);
  // Handles beyond the coordinate range place nothing: they are passed over.
  for (int i = 0; i < count; ++i) {
    // Lowering count also ends the loop: if the second of three handles is out of range, only the
    // first is kept, even if the third would be good.
    if (!InCoordinateRange(handles[i])) count = i;
  }
  // Having no usable handle is no failure; the placement stays as the sections before left it.
  if (count <= 0) return ok;
  if (st.open) m_pHost->StoreDrawingHandles(m_doc, handles, count);
  // Without targets the handles may be stored but move nothing.
  if (st.targetCount <= 0) return ok;
  // May raise both counts and rewrite the targets. Afterwards there are either three of each,
  // equally many of both, or one handle with one target.
  MapHandlesOntoTargets(handles, count, st.targets, st.targetCount);

  MergeTransform& mt = st.merge;
  mt.active = true;
  mt.source[0] = handles[0];
  mt.target[0] = st.targets[0];
  if (count >= 2) {
    mt.source[1] = handles[1];
    mt.target[1] = st.targetCount >= 2 ? st.targets[1] : Offset(mt.target[0], handles[1].x - handles[0].x,
                                                                   handles[1].y - handles[0].y,
                                                                   handles[1].z - handles[0].z);
  } else {
    // One handle and one target: the frame keeps the drawing's directions.
    mt.target[1] = st.targetCount >= 2 ? st.targets[1] : Offset(mt.target[0], 10.0, 0.0, 0.0);
    // The source edge copies the target edge. Target (50,20) gives a second target (60,20) and,
    // for a handle at (0,0), a second source point (10,0): equal edges in the same direction,
    // hence a pure shift.
    const PointRecord d = Difference(mt.target[1], mt.target[0]);
    mt.source[1] = Offset(mt.source[0], d.x, d.y, d.z);
  }
  mt.source[2] = count >= 3 ? handles[2] : QuarterTurn(mt.source[0], mt.source[1]);
  mt.target[2] = st.targetCount >= 3 ? st.targets[2] : QuarterTurn(mt.target[0], mt.target[1]);
  const double s = Distance(mt.source[0], mt.source[1]);
  const double ratio = MergeTransform::FrameRatio(Distance(mt.target[0], mt.target[1]), s);
  // When the original scale is kept, MapHandlesOntoTargets has already set the targets as far
  // apart as the handles, so the ratio is about 1 and the scale held so far survives. Otherwise
  // the distance between the points alone decides.
  mt.scale = m_pHost->UseOriginalScale() ? ratio * mt.scale : ratio;
  mt.ComputeRotations(true);
  return ok;
}

// Moves the targets so that they form the same figure as the handles, filling in what is missing
// on either side. Both arrays need room for three points, whatever their counts, because missing
// ones are written in place.
void CRetrieveBinary::MapHandlesOntoTargets(PointRecord* handles, int& h, PointRecord* targets, int& t) {
  MergeCloseTargets(targets, t);
  if (t >= 2) {
    // A lone handle gets a partner 10 units along x, which stands for the drawing's own x
    // direction.
    if (h < 2) handles[1] = Offset(handles[0], 10.0, 0.0, 0.0);
    if (h < 3) handles[2] = QuarterTurn(handles[0], handles[1]);
    h = 3;
    if (t < 3) targets[2] = QuarterTurn(targets[0], targets[1]);
    MergeTransform mt;
    mt.active = true;
    std::copy_n(handles, 3, mt.source);
    std::copy_n(targets, 3, mt.target);
    const double s = Distance(handles[0], handles[1]);
    const double ratio = MergeTransform::FrameRatio(Distance(targets[0], targets[1]), s);
    // With the original scale the targets give only place and direction: handles 10 apart and
    // targets (5,5) and (5,25) leave the second target at (5,15).
    mt.scale = m_pHost->UseOriginalScale() ? 1.0 : ratio;
    mt.ComputeRotations(false);
    // All three targets are computed anew from the handles, so a third target influences the
    // placement but is not met exactly if its triangle differs from theirs.
    for (int i = 0; i < 3; ++i) targets[i] = mt.Apply(handles[i]);
    t = 3;
  } else if (t == 1 && (h == 2 || h == 3)) {
    for (int i = 1; i < h; ++i) {
      targets[i] = Offset(targets[0], handles[i].x - handles[0].x, handles[i].y - handles[0].y,
                          handles[i].z - handles[0].z);
    }
    t = h;
  }
}

bool CRetrieveBinary::HandleUnitSection(TagSource& in, ReadState& st) {
  double stored = 0.0;
  if (!ReadUnitSection(in, stored)) return false;
  // A unit out of range is passed over without counting as damage, and the scale stays as it was.
  if (!settingranges::IsDrawingUnit(stored)) return true;
  if (st.open) {
    m_doc.m_dDrawingUnit = stored * st.merge.scale;
  } else if (!(st.targetCount >= 2 && !m_pHost->UseOriginalScale())) {
    // Brings the file's lengths to the document's unit: a document unit of 10 and a stored unit of
    // 5 give a scale of 2. With two or more targets and no wish for the original scale, the points
    // set the scale and the unit is ignored.
    st.merge.scale = m_doc.m_dDrawingUnit / stored;
  }
  return true;
}

// The answers 1, 0 and -1 mean read, failed and not known here; the other item handlers use them
// too. A section without the unit item leaves stored as the caller set it.
bool CRetrieveBinary::ReadUnitSection(TagSource& in, double& stored) {
  return nativeitems::ReadSectionItems(in, m_wTag, nl::kUnitEnd, [&](std::uint16_t tag) {
    if (tag != nl::kUnitScale) return -1;
    return nativeitems::ReadDouble(in, stored) ? 1 : 0;
  });
}

bool CRetrieveBinary::HandleDrawingModeSection(TagSource& in, ReadState& st) {
  return nativeitems::ReadSectionItems(in, m_wTag, nl::kDrawingModeEnd, [&](std::uint16_t tag) {
    if (tag != nl::kDrawing2D) return -1;
    std::uint8_t flag = 0;
    // The flag is read in every mode to keep the stream in step, though only an open applies it.
    if (!ReadBinByte(flag, in)) return 0;
    if (st.open) {
      m_doc.m_n2DDrawing = flag != 0 ? 1 : 0;
      m_doc.m_bDraftingMode = flag != 0;
      m_pHost->OnIdle();
    }
    return 1;
  });
}

// Removes the entities from first on (an unfinished grid), with their points.
void DropReadEntitiesFrom(CHALVDoc& doc, std::int32_t first) {
  const std::int32_t count = doc.GetEntityCount();
  if (first >= count) return;
  constexpr int kDropMask = kMarkNeverDrawn | kMarkWork;
  std::vector<std::int32_t> alsoMarked;
  for (std::int32_t i = 0; i < first; ++i) {
    // Deletion goes by marks, not by index. An older entity that happens to carry both marks would
    // be deleted too, so its work mark is lifted for the moment and remembered.
    if ((doc.GetEntityFlags(i) & kDropMask) == kDropMask) {
      alsoMarked.push_back(i);
      doc.SetEntityFlags(i, doc.GetEntityFlags(i) & ~kMarkWork);
    }
  }
  for (std::int32_t i = first; i < count; ++i) doc.OrEntityFlags(i, kDropMask);
  doc.DeleteMarkedEntities(kDropMask, 1);
  // The remembered indices still hold, because only entities from first on were removed.
  for (const std::int32_t i : alsoMarked) doc.OrEntityFlags(i, kMarkWork);
}

void CRetrieveBinary::DropEntitiesFrom(std::int32_t first) { DropReadEntitiesFrom(m_doc, first); }

// ---- Entities ---------------------------------------------------------------------------------

bool CRetrieveBinary::HandleEntity(TagSource& in, std::span<PointRecord> work, ReadState& st) {
  // Done once, at the first entity, when the sections ahead of it have already changed what the
  // rulers depend on.
  if (!st.rulersRefreshed && st.open && !m_bContainer && m_wCommand != kCmdPaste && m_wCommand != kCmdMerge) {
    m_pHost->RefreshRulers(m_doc);
    st.rulersRefreshed = true;
  }
  EntityRecord record{};
  std::string& text = st.text;
  // The document's own entity limit.
  const std::span<PointRecord> points = work.first(std::min(work.size(), static_cast<std::size_t>(kMaxEntityPoints)));
  if (!ReadEntity(points, m_wCommand, record, text, in, false)) return false;

  const unsigned type = record.entityType;
  // A grid cut short by another entity is dropped; what the file announced
  // is then missing.
  if (type == kEntGridHeader) {
    if (st.gridOpen) {
      DropEntitiesFrom(st.gridFirstEntity);
      m_bDamaged = true;
    }
    // A header that announces no rows opens no grid, so nothing has to follow it.
    st.gridOpen = record.pointCount > 0;
    st.gridRowsLeft = record.pointCount;
    // The index the header itself is about to get, so dropping the grid takes the header along
    // with its rows.
    st.gridFirstEntity = m_doc.GetEntityCount();
  } else if (type != kEntGridRow && st.gridOpen) {
    DropEntitiesFrom(st.gridFirstEntity);
    st.gridOpen = false;
    m_bDamaged = true;
  }

  // A grid header's pointCount is its number of rows; the work block holds no points for it, so
  // none may be moved or checked.
  const int count = type == kEntGridHeader ? 0 : record.pointCount;
  for (int i = 0; i < count; ++i) {
    PointRecord& p = points[static_cast<std::size_t>(i)];
    p = st.merge.Apply(p);
  }
  // Comes after the placement, since the fit has to work on the final coordinates.
  if (type == kEntCircleArc) FitArcEndToRadius(points.data(), count);
  // A point beyond the coordinates the drawing holds (or one the placement
  // took there) leaves its entity out; the read goes on and names it.
  if (!std::all_of(points.begin(), points.begin() + count, [](const PointRecord& p) { return InCoordinateRange(p); })) {
    // A grid row refused here is not taken off gridRowsLeft. Its grid therefore stays open, and it
    // is dropped at the next entity of another kind or at the end of the read.
    m_outOfRange.Refuse(st.entityNumber, type);
    return true;
  }
  // An index beyond the material table falls back to material 0.
  if (record.material >= m_doc.Materials().GetCount()) record.material = 0;
  const double m = st.merge.scale;
  if (IsCurveEntityType(static_cast<int>(type))) record.lineThickness = nativeitems::ToFloat(record.lineThickness * m, 0.0f);
  if (ScalesLineScale(type)) record.lineScale = nativeitems::ToFloat(record.lineScale * m, 1.0f);
  // Attributes and hatches cannot work with a line scale of 0, whether stored that way or produced
  // by the scaling.
  if ((type == kEntAttribute || type == kEntHatch) && record.lineScale == 0.0f) record.lineScale = 1.0f;
  if (record.solid != 0) {
    st.solidsRead = true;
    // With ids already in the document, marking is left out here and RenumberSolids sorts things
    // out after the loop.
    if (!st.solidsInUse) m_doc.UseSolidId(record.solid);
  }
  if (record.group != 0) {
    st.groupsRead = true;
    if (!st.groupsInUse) m_doc.UseGroupId(record.group);
  }
  // Called before the append, because the host gets the text by reference and may change it before
  // it is stored.
  if (IsTexturedSurface(record)) m_pHost->FindMissingFile(m_doc, text);

  // Taken before the append, which puts the new entity at exactly this index.
  const std::int32_t index = m_doc.GetEntityCount();
  if (!AppendEntityWithPoints(record, text, points.first(static_cast<std::size_t>(count)))) {
    // The document refused it (a table is full): it is left out.
    return true;
  }
  // Evaluated before the next line can close the grid, so that the last row still counts as part
  // of it and is not drawn on its own.
  const bool gridPart = type == kEntGridHeader || (type == kEntGridRow && st.gridOpen);
  // A grid announced with 3 rows closes when its third row has been appended; a further row then
  // stands alone.
  if (type == kEntGridRow && st.gridOpen && --st.gridRowsLeft <= 0) st.gridOpen = false;

  bool drawable = true;
  if (type == kEntSymbol || type == kEntBitmap) {
    MakeLinkedFileAvailable(record, text);
    if (type == kEntSymbol) {
      if (m_pHost->IsSymbolCached(m_doc, text)) {
        // The extents come from the cached symbol, so they can be set only once it has been made
        // available.
        m_doc.UpdateSymbolExtents(index);
      } else {
        m_bAllSymbolsFound = false;
        drawable = false;
      }
    }
  }
  if (st.drawing && drawable && !gridPart && (m_doc.GetLayerStatus(record.layer) & kLayerVisible)) {
    int color = (m_doc.GetEntityFlags(index) & kMarkSelected) ? st.selectionColor : record.color;
    // Compared as nearest colours, because two different values can look the same on the display.
    if (m_pHost->NearestColor(color) == st.paperNearest) color = st.inverseColor;
    m_pHost->DrawEntityWhileReading(m_doc, index, color);
  }
  return true;
}

void CRetrieveBinary::MakeLinkedFileAvailable(const EntityRecord& record, std::string& text) {
  const bool symbol = record.entityType == kEntSymbol;
  // Line type 2 marks a symbol or picture that is linked to a file: the host may first look for a
  // missing file and correct the name, and the acquiring then uses that name.
  if (record.lineType == 2) {
    m_pHost->FindMissingLinkedFile(m_doc, text, record.entityType);
    symbol ? m_pHost->AcquireSymbol(m_doc, text, 9) : m_pHost->AcquirePicture(m_doc, text, 9);
    return;
  }
  if (symbol) {
    m_pHost->AcquireSymbol(m_doc, text, 5);
    m_pHost->LoadSymbolReferences(m_doc, text);
  } else {
    m_pHost->AcquirePicture(m_doc, text, 5);
  }
}

void CRetrieveBinary::PrepareAppend(EntityRecord& record, const std::string& text, char* buffer) const {
  // Under the layer zero rule, entities on layer 0 go to the document's current layer.
  if (m_bLayerZeroRule && record.layer == 0) record.layer = static_cast<std::uint8_t>(m_doc.m_nLayer);
  // Longer texts are cut to kStoredTextMax bytes. The buffer must have kAppendTextBytes, which
  // leaves room for the terminator.
  const std::size_t n = std::min(text.size(), kStoredTextMax);
  std::memcpy(buffer, text.data(), n);
  buffer[n] = '\0';
}

bool CRetrieveBinary::AppendEntityWithPoints(EntityRecord record, const std::string& text,
                                             std::span<PointRecord> points) {
  char buffer[kAppendTextBytes];  // terminated by PrepareAppend
  PrepareAppend(record, text, buffer);
  // A grid header carries its row count where other entities count points.
  const std::int32_t count =
      record.entityType == kEntGridHeader ? record.pointCount : static_cast<std::int32_t>(points.size());
  return m_doc.AppendEntityWithPoints(record, buffer, points.data(), count, 0, 0) != 0;
}

// Appends the record alone, without points, and hands back the document's own answer. The record
// comes by value, so the layer change stays out of the caller's copy.
int CRetrieveBinary::AppendEntity(EntityRecord record, std::string& text, int computeExtents) {
  char buffer[kAppendTextBytes];  // terminated by PrepareAppend
  PrepareAppend(record, text, buffer);
  return m_doc.AppendEntityRecord(record, buffer, computeExtents);
}

bool CRetrieveBinary::ReadEntity(std::span<PointRecord> points, std::uint16_t command, EntityRecord& record,
                                 std::string& text, TagSource& in, bool symbolMode) {
  record = EntityRecord{};
  // Items missing from the file keep these defaults; a line scale of 1 and smooth on are the two
  // that differ from zero.
  record.lineScale = 1.0f;
  record.smooth = 1;
  text.clear();
  bool pointsRead = false;
  std::uint16_t pointsListed = 0;
  m_bPointCountRead = false;
  for (;;) {
    if (!ReadTag(in)) return false;
    const std::uint16_t tag = m_wTag;
    if (tag == nl::kEntityEnd) break;
    if (tag == nl::kAttributesBegin) {
      if (!ReadEntityAttributes(in, record, text, symbolMode)) return false;
    } else if (tag == nl::kPointsBegin) {
      // The count from the attributes is the expected length of the list, so the attributes have
      // to come before the points.
      if (!ReadEntityPoints(in, points, record.pointCount)) return false;
      pointsRead = true;
      pointsListed = record.pointCount;
    } else if (tag < 100 || tag > 999 || !SkipTaggedItem(tag, in)) {
      return false;
    }
  }
  // An entity that announces points must bring them: the work block holds
  // the previous entity's points otherwise.
  // Type 0 closes the record list of a symbol definition: no entity has it.
  if (record.entityType == 0) return false;
  // A point count changed after the list was read no longer describes it.
  // An entity stored without points is written with a point count of 0
  // and no point block.
  const bool namedNoPoints = m_bPointCountRead && record.pointCount == 0;
  // A list of 4 points followed by a count of 5 is refused, and so is an entity with no list
  // unless it named a count of 0. Grid headers are exempt because their count means rows.
  if (record.entityType != kEntGridHeader && (pointsRead ? pointsListed != record.pointCount : !namedNoPoints))
    return false;
  // Entities inserted with handles arrive selected; for other commands the mark starts at 0.
  record.mark = command == kCmdInsertWithHandles ? kMarkSelected : 0;
  record.stringId = 0;
  return true;
}

bool CRetrieveBinary::ReadEntityAttributes(TagSource& in, EntityRecord& record, std::string& text,
                                           bool symbolMode) {
  return nativeitems::ReadSectionItems(in, m_wTag, nl::kAttributesEnd, [&](std::uint16_t tag) {
    std::int16_t word = 0;
    std::int32_t value = 0;
    double real = 0.0;
    std::uint8_t byte = 0;
    switch (tag) {
      case nl::kEntType:
        if (!nativeitems::ReadInt16(in, word)) return 0;
        record.entityType = static_cast<std::uint8_t>(word & 0xFF);
        return 1;
      case nl::kEntPointCount:
        if (!nativeitems::ReadInt16(in, word)) return 0;
        // Read as signed and turned back: a count of 40000 arrives as -25536 and becomes 40000
        // again.
        record.pointCount = static_cast<std::uint16_t>(word);
        m_bPointCountRead = true;
        return 1;
      case nl::kEntColor:
        if (!nativeitems::ReadInt32(in, value)) return 0;
        record.color = value;
        return 1;
      case nl::kEntLineType:
        if (!nativeitems::ReadInt16(in, word)) return 0;
        record.lineType = static_cast<std::int8_t>(word & 0xFF);
        return 1;
      case nl::kEntLayer:
        if (!nativeitems::ReadInt16(in, word)) return 0;
        record.layer = static_cast<std::uint8_t>(word & 0xFF);
        return 1;
      case nl::kEntLineScale:
        if (!nativeitems::ReadDouble(in, real)) return 0;
        record.lineScale = nativeitems::ToFloat(real, 1.0f);
        return 1;
      case nl::kEntThickness:
        if (!nativeitems::ReadDouble(in, real)) return 0;
        record.lineThickness = nativeitems::ToFloat(real, 0.0f);
        return 1;
      case nl::kEntSmooth:
        if (!ReadBinByte(byte, in)) return 0;
        record.smooth = byte;
        return 1;
      case nl::kEntFilled:
        if (!ReadBinByte(byte, in)) return 0;
        record.filled = byte;
        return 1;
      case nl::kEntText:
        return nativeitems::ReadText(in, text, 0xFFFF) ? 1 : 0;
      case nl::kEntTexture: {
        std::uint16_t length = 0;
        if (!ReadBinWord(length, in)) return 0;
        // A descriptor too long for the record is discarded from the stream, and the entity goes
        // on without it.
        if (length > sizeof(record.texture)) return in.Discard(length) ? 1 : 0;
        // Starts zeroed, so a shorter descriptor from the file leaves no stray bytes at its end.
        TextureDescriptor texture{};
        if (length > 0 && !in.ReadExact(texture.bytes, length)) return 0;
        record.texture = texture;
        return 1;
      }
      case nl::kEntGroup:
      case nl::kEntSolid:
        // In symbol mode the ids stay as stored; otherwise RemapId translates them into ids of the
        // document.
        if (!nativeitems::ReadInt16(in, word)) return 0;
        (tag == nl::kEntGroup ? record.group : record.solid) =
            symbolMode ? word : RemapId(word, tag == nl::kEntSolid);
        return 1;
      case nl::kEntMaterial:
        if (!nativeitems::ReadInt16(in, word)) return 0;
        {
          // As an unsigned value, a negative index becomes a large one and falls outside the
          // table, which gives material 0.
          const auto stored = static_cast<std::uint16_t>(word);
          record.material = stored < m_materialRemap.size() ? m_materialRemap[stored] : 0;
        }
        return 1;
      default:
        return -1;
    }
  });
}

// Accepts exactly one list, in either of two point layouts, with the expected number of points and
// the end tag right after it. Anything else fails the whole entity.
bool CRetrieveBinary::ReadEntityPoints(TagSource& in, std::span<PointRecord> points, int expected) {
  if (!ReadTag(in)) return false;
  int count = 0;
  bool ok = false;
  if (m_wTag == nl::kEntPoints3) {
    ok = ReadBinPointList(points, count, in);
  } else if (m_wTag == nl::kEntPoints4) {
    ok = ReadBinPointList4(points, count, in);
  } else {
    return false;
  }
  if (!ok || count != expected) return false;
  return ReadTag(in) && m_wTag == nl::kPointsEnd;
}

std::int16_t CRetrieveBinary::RemapId(std::int16_t stored, bool solid) {
  // 0 means no group or solid and is never translated.
  if (stored == 0) return 0;
  // With nothing to clash with, the id is kept and only marked as used.
  if (m_bEmptyDocument) {
    solid ? m_doc.UseSolidId(stored) : m_doc.UseGroupId(stored);
    return stored;
  }
  std::vector<IdPair>& table = solid ? m_solidRemap : m_groupRemap;
  // The newest pairs are tried first, so a run of entities with the same new id finds its pair at
  // once.
  for (auto it = table.rbegin(); it != table.rend(); ++it) {
    if (it->file == stored) return it->doc;
  }
  const int fresh = solid ? m_doc.GetFreeSolidId() : m_doc.GetFreeGroupId();
  // With no free id left the entity stays in the drawing but loses its group or solid.
  if (fresh == 0) return 0;
  // Marked at once, or the next unknown id could be given the same number. If 3 is stored and 8 is
  // free, the pair (3, 8) sends every later 3 to 8.
  solid ? m_doc.UseSolidId(fresh) : m_doc.UseGroupId(fresh);
  table.push_back(IdPair{stored, static_cast<std::int16_t>(fresh)});
  return static_cast<std::int16_t>(fresh);
}
