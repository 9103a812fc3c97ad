#pragma once
// The chain collector: joins line-like entities that meet end to end into
// one new entity, an open polyline (Vector) or a closed Plane. Combine
// Lines and Make Plane use it on the selection; fillets, welds and solid
// operations hand it entity indices or picked points. A caller makes one
// on its stack, calls CollectChain once and discards it.
//
// Working marks during a call (EntityRecord::mark): kChainCandidate while a
// candidate waits for its chain, kMarkWork once a joined entity consumed it
// (the consumed sources are deleted at the end unless the caller keeps
// them). No mark outlives the call.

#include <cstdint>

#include "core/records.h"
#include "platform/memory/memory.h"

class CHALVDoc;

// Mode flags of CollectChain.
enum ChainMode : unsigned {
  kChainPlanes = 0x01,        // build closed Planes; a chain of one entity qualifies
  kChainRefuseSingle = 0x02,  // with kChainInteractive: refuse exactly one candidate
  kChainEntityList = 0x04,    // the list holds entity indices
  kChainInteractive = 0x08,   // the selection is the list; markers and dialogs shown
  kChainKeepSources = 0x10,   // keep the sources, show no dialog
};

// Mark of a candidate not yet placed in a chain.
inline constexpr std::uint8_t kChainCandidate = 0x04;

class CHALVChain {
 public:
  // At most this many candidates (and so members of one chain) per call.
  static constexpr std::int32_t kMaxCandidates = 1200;
  // Points of one joined entity at most.
  static constexpr std::int32_t kMaxJoinedPoints = 5000;
  // Ends closer than this meet.
  static constexpr double kMeetDistance = 0.05;

  explicit CHALVChain(CHALVDoc* document);
  ~CHALVChain();
  CHALVChain(const CHALVChain&) = delete;
  CHALVChain& operator=(const CHALVChain&) = delete;

  // Joins the candidates: the entities of the list (count indices), or
  // with kChainInteractive, or a count of 0, the selected line-like
  // entities. 1 when the run went through (also when nothing could be
  // joined); 0 when it stopped with the drawing unchanged: a refused single
  // line (message 64379), an entity that is no line (600), more candidates
  // than kMaxCandidates, a work block or an undo copy that could not be had.
  int CollectChain(const std::int32_t* entities, std::int32_t count, unsigned modeFlags, int drawFlag);
  // The same with picked points: each point picks its candidate (pick class
  // 0x800D, aperture 20) in the active view.
  int CollectChain(const PointRecord* points, std::int32_t count, unsigned modeFlags, int drawFlag);

  // The caller has saved the undo step of the candidates already (the
  // dispatcher's step of Combine Lines): the chain saves none of its own.
  void SetCallerKeepsUndo(bool keeps) { m_bCallerKeepsUndo = keeps; }

 private:
  int Collect(const std::int32_t* entities, const PointRecord* points, std::int32_t count, unsigned flags,
              int drawFlag);
  // Collects the selected line-like entities; -1 when they are too many.
  std::int32_t CollectSelection(std::int32_t* candidates) const;
  // Copies the candidates into the undo store and ages the rest; false
  // (the store as before) when a copy failed.
  bool SaveUndo(const std::int32_t* candidates, std::int32_t count);
  // Grows chains over the candidates and joins each.
  void BuildChains(const std::int32_t* candidates, std::int32_t count, unsigned flags, int drawFlag);
  // Joins the members (in chain order) into one entity; its add's result,
  // 0 when nothing was added.
  int JoinChain(const std::int32_t* members, std::int32_t count, unsigned flags, int drawFlag);
  // Reads the entity's points expanded by its type into buffer (room for
  // kMaxJoinedPoints); the point count.
  std::int32_t ReadExpanded(std::int32_t entity, PointRecord* buffer) const;
  void ClearMarks(const std::int32_t* entities, std::int32_t count, std::uint8_t bits) const;
  bool AllBlocks() const;
  void TellUnmatched(unsigned flags) const;

  CHALVDoc* m_pDocument;
  // Points of one source while it is examined (and the caller's list first).
  platform::MemBlockOwner m_bufferA;
  // Points of the joined chain.
  platform::MemBlockOwner m_bufferB;
  // The members of the chain being grown, in chain order.
  platform::MemBlockOwner m_chainArray;
  // The candidates of the call.
  platform::MemBlockOwner m_candidateArray;
  // The first candidate's record: the joined entities take its colour,
  // layer, marks, group, solid, material and smooth byte.
  EntityRecord m_template{};
  bool m_bCallerKeepsUndo = false;
};

// Whether the entity type can be chained (the line-like types).
bool IsChainableType(unsigned type);
