// The chain collector: candidates, the undo step, the growing of chains by
// their end points and the join of each chain into one polyline or plane.

#include "commands/create/chain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>

#include "app/halvapp.h"
#include "commands/create/createquestions.h"
#include "core/curves.h"
#include "core/entitytypes.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"
#include "frame/curvework.h"
#include "view/halvview.h"
#include "view/pick.h"

namespace {

constexpr std::size_t kPointBlockBytes = PointWorkBuffer::kBytes;
constexpr std::size_t kIndexBlockBytes = CHALVChain::kMaxCandidates * sizeof(std::int32_t);  // 4800

// Expansion of the chainable types.
constexpr int kStepsPerHalfTurn = 18;
constexpr int kCurvePointBudget = 200;
constexpr int kBezierPoints = 36;

// Pick of a candidate by a point: line-like classes, selected only.
constexpr std::int32_t kCandidatePickFlags = 0x800D;
constexpr double kCandidatePickAperture = 20.0;

// Command-failure messages.
constexpr std::int32_t kMsgAlreadySingleLine = 64379;
constexpr std::int32_t kMsgNotAllLines = 600;

// Commands whose callers keep their own undo step.
constexpr std::uint16_t kCallersKeepingUndo[] = {10309, 10324, 10325, 10326, 10327, 10410, 10411};

constexpr std::uint8_t kConsumed = kMarkWork;
constexpr std::uint8_t kWorkingMarks = kChainCandidate | kConsumed;

// Measures the straight 3D distance and compares strictly, so ends exactly kMeetDistance apart do
// not meet.
bool Meet(const PointRecord& a, const PointRecord& b) {
  double dx = 0.0, dy = 0.0, dz = 0.0, distance = 0.0;
  PointDelta3D(a, b, &dx, &dy, &dz, &distance);
  return distance < CHALVChain::kMeetDistance;
}

// Whether two points differ by more than the meeting distance in a coordinate.
bool Differ(const PointRecord& a, const PointRecord& b) {
  // Tests each axis alone, which is looser than Meet: points 0.04 apart on all three axes are
  // about 0.069 apart, so they do not meet, yet they do not differ here either.
  return std::fabs(a.x - b.x) > CHALVChain::kMeetDistance || std::fabs(a.y - b.y) > CHALVChain::kMeetDistance ||
         std::fabs(a.z - b.z) > CHALVChain::kMeetDistance;
}

// Keeps the low eight bits of the flags, the part the working marks live in.
std::uint8_t MarkOf(const CHALVDoc& doc, std::int32_t entity) {
  return static_cast<std::uint8_t>(doc.GetEntityFlags(entity));
}

// Reads the mark and writes it back with only the given bits changed, so the selection bit and the
// other marks survive.
void SetMarkBits(CHALVDoc& doc, std::int32_t entity, std::uint8_t bits, bool on) {
  const std::uint8_t mark = MarkOf(doc, entity);
  doc.SetEntityFlags(entity, on ? (mark | bits) : (mark & ~bits));
}

}  // namespace

bool IsChainableType(unsigned type) { return IsCurveEntityType(static_cast<int>(type)) != 0; }

// Each block is asked for only when the one before was had, so a failure shows as an empty owner.
// Collect checks AllBlocks before it locks any of them.
CHALVChain::CHALVChain(CHALVDoc* document) : m_pDocument(document) {
  const unsigned flags = platform::kMemMoveable | platform::kMemZeroInit;
  // Stops at the first block that cannot be had; the rest stay empty.
  m_bufferA.reset(platform::MemAlloc(flags, kPointBlockBytes));
  if (m_bufferA) m_bufferB.reset(platform::MemAlloc(flags, kPointBlockBytes));
  if (m_bufferB) m_chainArray.reset(platform::MemAlloc(flags, kIndexBlockBytes));
  if (m_chainArray) m_candidateArray.reset(platform::MemAlloc(flags, kIndexBlockBytes));
}

CHALVChain::~CHALVChain() = default;

bool CHALVChain::AllBlocks() const {
  return m_pDocument && m_bufferA && m_bufferB && m_chainArray && m_candidateArray;
}

// The list kind follows from the overload called: kChainEntityList is forced on here and off in
// the point overload, whatever the caller passed.
int CHALVChain::CollectChain(const std::int32_t* entities, std::int32_t count, unsigned modeFlags, int drawFlag) {
  return Collect(entities, nullptr, count, modeFlags | kChainEntityList, drawFlag);
}

int CHALVChain::CollectChain(const PointRecord* points, std::int32_t count, unsigned modeFlags, int drawFlag) {
  return Collect(nullptr, points, count, modeFlags & ~kChainEntityList, drawFlag);
}

// Walks the drawing in index order, so the lowest selected index becomes the first candidate and
// with it the template. Exactly 1200 candidates are accepted; the next one found gives -1.
std::int32_t CHALVChain::CollectSelection(std::int32_t* candidates) const {
  std::int32_t found = 0;
  for (std::int32_t e = 0; e < m_pDocument->GetEntityCount(); ++e) {
    if ((MarkOf(*m_pDocument, e) & kMarkSelected) == 0 || !IsChainableType(m_pDocument->GetEntityType(e))) continue;
    if (found == kMaxCandidates) return -1;
    candidates[found++] = e;
  }
  return found;
}

void CHALVChain::ClearMarks(const std::int32_t* entities, std::int32_t count, std::uint8_t bits) const {
  for (std::int32_t i = 0; i < count; ++i) SetMarkBits(*m_pDocument, entities[i], bits, false);
}

// Runs in two stages: every candidate is copied first, and undo marks change only once all the
// copies succeeded. A failure therefore has only the store to put back. Relies on Collect having
// set kChainCandidate already, since the second stage tells candidates from the rest by that bit.
bool CHALVChain::SaveUndo(const std::int32_t* candidates, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  for (std::int32_t i = 0; i < count; ++i) {
    if (!SaveEntityToUndo(doc, candidates[i])) {
      // The copies made so far go again, so the drawing's history is as before.
      TrimUndoStore(doc, 1);
      return false;
    }
  }
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    if (MarkOf(doc, e) & kChainCandidate) {
      // Candidates start at 1 as the newest step, while other entities move one step back: 3
      // becomes 4. A mark of -1 is left alone, and 127 is the ceiling.
      SetUndoMark(doc, e, 1);
    } else if (const int mark = GetUndoMark(doc, e); mark != -1 && mark < 127) {
      SetUndoMark(doc, e, mark + 1);
    }
  }
  return true;
}

// Gathers candidates, marks them, saves undo, takes the template and only then builds chains. Each
// refusal comes before BuildChains, so a return of 0 leaves the entities as they were.
int CHALVChain::Collect(const std::int32_t* entities, const PointRecord* points, std::int32_t count,
                        unsigned flags, int drawFlag) {
  const bool interactive = (flags & kChainInteractive) != 0;
  // An empty list without kChainInteractive ends here, before any mark is touched.
  if (count == 0 && !interactive) return 0;
  if (!AllBlocks() || count < 0) return 0;
  CHALVDoc& doc = *m_pDocument;
  CHALVApp* app = HalvApp();
  CHALVView* view = doc.ActiveDrawingView();

  // A command clears its working marks before it uses them.
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e)
    if (MarkOf(doc, e) & kWorkingMarks) SetMarkBits(doc, e, kWorkingMarks, false);

  platform::MemLockGuard<std::int32_t> candidates(m_candidateArray.get());
  std::int32_t found = 0;
  if (count == 0 || interactive) {
    // In interactive mode the selection replaces whatever list the caller passed.
    found = CollectSelection(candidates.get());
    if (found < 0) return 0;
    if (found == 1 && (flags & kChainRefuseSingle)) {
      if (app) app->m_nExtraMessageId = kMsgAlreadySingleLine;
      return 0;
    }
    flags |= kChainEntityList;
  } else {
    if (count > kMaxCandidates) return 0;
    platform::MemLockGuard<PointRecord> listed(m_bufferA.get());
    for (std::int32_t i = 0; i < count; ++i) {
      std::int32_t entity = -1;
      if (entities) {
        entity = entities[i];
      } else if (view) {
        // The pick is given the address of this copy in m_bufferA, so the caller's own points are
        // not handed on.
        listed[static_cast<std::size_t>(i)] = points[i];
        std::int32_t segment = -1;
        PickEntity(PickRequest{*view, &listed[static_cast<std::size_t>(i)], &entity, &segment, nullptr,
                               kCandidatePickFlags, kCandidatePickAperture, nullptr, -1});
      }
      // One bad entry refuses the whole call. This also catches a pick that hit nothing and picked
      // points without an active view, as entity is then still -1.
      if (entity < 0 || entity >= doc.GetEntityCount() || !IsChainableType(doc.GetEntityType(entity))) {
        ClearMarks(candidates.get(), found, kChainCandidate);
        if (app) app->m_nExtraMessageId = kMsgNotAllLines;
        return 0;
      }
      candidates[static_cast<std::size_t>(found++)] = entity;
    }
  }
  // Must come before SaveUndo, which reads these bits, and before BuildChains, which takes only
  // entities that carry them.
  for (std::int32_t i = 0; i < found; ++i) SetMarkBits(doc, candidates[static_cast<std::size_t>(i)], kChainCandidate, true);

  const bool callerKeepsUndo =
      m_bCallerKeepsUndo || std::find(std::begin(kCallersKeepingUndo), std::end(kCallersKeepingUndo),
                                      doc.m_wRunningCommand) != std::end(kCallersKeepingUndo);
  // Skipped when the caller set m_bCallerKeepsUndo or the running command is in
  // kCallersKeepingUndo; saving here as well would put a second step on top of theirs.
  if (!callerKeepsUndo && !SaveUndo(candidates.get(), found)) {
    ClearMarks(candidates.get(), found, kChainCandidate);
    return 0;
  }

  if (found > 0) {
    // Read before BuildChains, which may delete this entity. Its kChainCandidate bit is set by
    // now, so the working bits are stripped or the joined entity would inherit them; a selected
    // bit stays and carries the selection over.
    doc.GetEntityRecord(candidates[0], m_template);
    m_template.mark &= static_cast<std::uint8_t>(~kWorkingMarks);
  }
  if (interactive) doc.DrawSelectionHandles(2);
  BuildChains(candidates.get(), found, flags, drawFlag);

  if (interactive) {
    // Sources may have been deleted and joined entities may carry the selected bit, so the list is
    // rebuilt before the handles are shown.
    doc.RebuildSelectionList();
    if (doc.HasSelection()) {
      doc.DrawSelectionHandles(1);
    } else {
      doc.SetHandlePoints(nullptr, 0);
    }
  }
  return 1;
}

// Replaces a curve's stored definition by points along it, so that the first and last entries are
// the ends at which it can meet others. Types without a case keep their stored points. A return of
// 0 means the shape could not be expanded, and both callers then pass the entity over.
std::int32_t CHALVChain::ReadExpanded(std::int32_t entity, PointRecord* buffer) const {
  std::int32_t n = 0;
  m_pDocument->GetEntityPoints(entity, buffer, n, kMaxJoinedPoints);
  switch (m_pDocument->GetEntityType(entity)) {
    case kEntEllipse:
    case kEntEllipseArc5:
    case kEntEllipseArc:
      if (!ExpandEllipse(static_cast<int>(m_pDocument->GetEntityType(entity)), buffer, n, kStepsPerHalfTurn)) return 0;
      break;
    case kEntCurve:
      ExpandSplineCurve(buffer, n, nullptr, kCurvePointBudget);
      break;
    case kEntBezier:
      if (!ExpandBezierPoints(buffer, n, kBezierPoints)) return 0;
      break;
    case kEntBezierCurve:
      if (!ExpandBezierChain(buffer, n, kBezierPoints)) return 0;
      break;
    case kEntCircleArc:
      ExpandArc(buffer, n, kStepsPerHalfTurn);
      break;
    default:
      break;
  }
  // Callers index the buffer by this count, so it is kept within the buffer's room.
  return std::clamp(n, 0, kMaxJoinedPoints);
}

void CHALVChain::TellUnmatched(unsigned flags) const {
  if ((flags & kChainInteractive) && !(flags & kChainKeepSources)) CurrentCreationQuestions().TellUnmatchedEndPoints();
}

// Takes the first waiting candidate as a seed and adds candidates at either end, pass after pass,
// until a pass places none. Repeating matters because a late candidate can open the way for an
// earlier one. With A from 0 to 10, B from 20 to 30 and C from 10 to 20, the first pass adds C to
// A and skips B; the second adds B, giving A, C, B.
void CHALVChain::BuildChains(const std::int32_t* candidates, std::int32_t count, unsigned flags, int drawFlag) {
  CHALVDoc& doc = *m_pDocument;
  platform::MemLockGuard<PointRecord> expanded(m_bufferA.get());
  platform::MemLockGuard<std::int32_t> chain(m_chainArray.get());
  std::int32_t members = 0;
  bool builtAny = false;
  PointRecord start{};
  PointRecord end{};

  for (;;) {
    bool placed = false;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t c = candidates[i];
      const std::uint8_t mark = MarkOf(doc, c);
      // The bit is cleared when a candidate is placed, so an entity listed twice enters a chain
      // only once.
      if (!(mark & kChainCandidate) || (mark & kConsumed)) continue;
      const std::int32_t n = ReadExpanded(c, expanded.get());
      if (n < 1) {
        // Nothing to join it by: it stays as it is.
        SetMarkBits(doc, c, kChainCandidate, false);
        continue;
      }
      const PointRecord& first = expanded[0];
      const PointRecord& last = expanded[static_cast<std::size_t>(n - 1)];
      if (members == 0) {
        chain[0] = c;
        members = 1;
        start = first;
        end = last;
        // The seed loses its waiting bit but is not marked consumed, so if nothing joins it, it
        // simply stays in the drawing.
        SetMarkBits(doc, c, kChainCandidate, false);
        continue;
      }
      bool front = false;
      // The new start is the candidate's far end: with start at 0, a line from 0 to -5 goes in
      // front and moves start to -5. The start is tried before the end, so a piece that closes the
      // chain goes to the front.
      if (Meet(first, start)) {
        front = true;
        start = last;
      } else if (Meet(last, start)) {
        front = true;
        start = first;
      } else if (Meet(first, end)) {
        end = last;
      } else if (Meet(last, end)) {
        end = first;
      } else {
        continue;
      }
      if (front) {
        std::memmove(chain.get() + 1, chain.get(), static_cast<std::size_t>(members) * sizeof(std::int32_t));
        chain[0] = c;
      } else {
        chain[static_cast<std::size_t>(members)] = c;
      }
      ++members;
      SetMarkBits(doc, c, kChainCandidate, false);
      placed = true;
    }
    if (placed) continue;

    // No seed was found, so no candidate is waiting. Each round clears at least its seed's bit,
    // which is why the loop ends.
    if (members == 0) break;
    if (members >= 2 || (flags & kChainPlanes)) {
      // JoinChain reads its members into m_bufferA too and overwrites expanded. That does no harm,
      // because the next pass reads each candidate afresh.
      JoinChain(chain.get(), members, flags, drawFlag);
      builtAny = true;
    }
    members = 0;
  }

  if (!builtAny) TellUnmatched(flags);
  if (flags & kChainKeepSources) {
    // The caller keeps its sources: the consumed mark goes with the call.
    ClearMarks(candidates, count, kConsumed);
  } else {
    // Deletion waits until the last chain is joined, because candidates and chain hold entity
    // indices that a deletion could shift. JoinChain takes each new entity to be the last one, so
    // adding leaves those indices valid.
    doc.DeleteMarkedEntities(kConsumed, 1);
  }
}

// Builds one run of points by attaching members to its tail or head, reversed where their
// direction requires it. Each attached member is marked consumed, which is what later gets it
// deleted. Passes repeat until none fits; a member that never fits keeps its place in the drawing.
int CHALVChain::JoinChain(const std::int32_t* members, std::int32_t count, unsigned flags, int drawFlag) {
  CHALVDoc& doc = *m_pDocument;
  platform::MemLockGuard<PointRecord> expanded(m_bufferA.get());
  platform::MemLockGuard<PointRecord> joinedBlock(m_bufferB.get());
  PointRecord* joined = joinedBlock.get();
  std::int32_t total = 0;
  const bool planes = (flags & kChainPlanes) != 0;
  const bool mayAsk = (flags & kChainInteractive) && !(flags & kChainKeepSources);

  // Taking the consumed bits back saves the sources: BuildChains deletes whatever still carries
  // the bit, even when no joined entity was made.
  auto fail = [&] {
    ClearMarks(members, count, kConsumed);
    return 0;
  };

  for (bool placed = true; placed;) {
    placed = false;
    for (std::int32_t i = 0; i < count; ++i) {
      const std::int32_t m = members[i];
      if (MarkOf(doc, m) & kConsumed) continue;
      const std::int32_t n = ReadExpanded(m, expanded.get());
      // The shared point is stored once, so a member adds n - 1 points: 4990 with a member of 11
      // gives 5000 and fits, while one of 12 is passed over.
      if (n < 1 || total + n - 1 > kMaxJoinedPoints) continue;
      const PointRecord* p = expanded.get();
      const std::size_t moved = static_cast<std::size_t>(n - 1);
      if (total == 0) {
        std::copy(p, p + n, joined);
        total = n;
      } else if (Meet(p[0], joined[total - 1])) {
        std::copy(p + 1, p + n, joined + total);
        total += n - 1;
      } else if (Meet(p[n - 1], joined[total - 1])) {
        // The member runs backwards, so it is copied from its second last point down to its first;
        // its last point is already the tail.
        std::reverse_copy(p, p + n - 1, joined + total);
        total += n - 1;
      } else if (Meet(p[n - 1], joined[0])) {
        // Shifts the run up by n - 1 places before the copy, which would otherwise overwrite its
        // head. The member's last point is left out, since joined[0] already stands for it.
        std::memmove(joined + moved, joined, static_cast<std::size_t>(total) * sizeof(PointRecord));
        std::copy(p, p + n - 1, joined);
        total += n - 1;
      } else if (Meet(p[0], joined[0])) {
        std::memmove(joined + moved, joined, static_cast<std::size_t>(total) * sizeof(PointRecord));
        // Here the member's first point touches the head, so it is copied from the last point down
        // to the second and its far end becomes the new joined[0].
        std::reverse_copy(p + 1, p + n, joined);
        total += n - 1;
      } else {
        continue;
      }
      SetMarkBits(doc, m, kConsumed, true);
      placed = true;
    }
  }

  if (total < 2) {
    TellUnmatched(flags);
    return fail();
  }
  if (planes) {
    if (total < 3) {
      TellUnmatched(flags);
      return fail();
    }
    // A run that is not flat is refused without a question unless the call is interactive and
    // gives up its sources. When asked, kFlat moves the points into a plane and kContinue uses
    // them as they are.
    if (!IsPolygonPlanar(joined, total, 1)) {
      if (!mayAsk) return fail();
      switch (CurrentCreationQuestions().AskMakePlane()) {
        case MakePlaneAnswer::kFlat:
          if (!FlattenPolygonToPlane(joined, total)) return fail();
          break;
        case MakePlaneAnswer::kContinue:
          break;
        case MakePlaneAnswer::kCancel:
          return fail();
      }
    }
  }

  // Repeated points go: each kept point differs from the one kept before.
  std::int32_t kept = 1;
  // Comparing with the last kept point stops small steps from adding up unseen: at x = 0, 0.03 and
  // 0.06 the second is dropped, but the third is kept.
  for (std::int32_t i = 1; i < total; ++i)
    if (Differ(joined[i], joined[kept - 1])) joined[kept++] = joined[i];
  if (kept < 2) return fail();
  if (planes) {
    // An open run is closed by repeating its first point, which needs one more free place in the
    // buffer.
    if (Differ(joined[0], joined[kept - 1])) {
      if (kept >= kMaxJoinedPoints) return fail();
      joined[kept++] = joined[0];
    } else {
      // Closed within the meeting distance: closed exactly.
      joined[kept - 1] = joined[0];
    }
    // Three corners and the repeated first point are the least a plane can have. A line traced out
    // and back, A, B, A, leaves three points and fails.
    if (kept < 4) return fail();
  }

  CHALVView* view = doc.ActiveDrawingView();
  if (drawFlag && view) {
    // Members that were passed over remain in the drawing, so only the consumed ones are treated
    // here.
    for (std::int32_t i = 0; i < count; ++i)
      if (MarkOf(doc, members[i]) & kConsumed) view->DrawEntityInViews(members[i], 1, 0, 0);
  }
  const int added = doc.AddEntity(planes ? kEntPlane : kEntVector, joined, kept, std::string(), 1);
  if (added != 1) return fail();
  const std::int32_t made = doc.GetEntityCount() - 1;
  // The new entity's own record is read back and only the inherited fields are replaced, so what
  // AddEntity stored about its points and type stays.
  EntityRecord record{};
  doc.GetEntityRecord(made, record);
  record.color = m_template.color;
  record.layer = m_template.layer;
  record.mark = m_template.mark;
  record.group = m_template.group;
  record.solid = m_template.solid;
  record.material = m_template.material;
  record.smooth = m_template.smooth;
  // The same value SaveUndo gives the candidates, which puts the new entity in the same undo step
  // as its sources.
  record.undoMark = 1;
  doc.PutEntityRecord(made, record);
  if (drawFlag && view) view->DrawEntityInViews(made, 0, 0, 0);
  return added;
}
