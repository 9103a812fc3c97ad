// The dispatch's cases of the fillet executor: Chamfer and Fillet between
// the two entities picked at the entered points, and Fillet Corner of a
// solid at the first point, and Fillet Edge of a solid at the edge there.

#include <algorithm>
#include <vector>

#include "app/halvapp.h"
#include "commands/edit/fillet.h"
#include "document/dispatchcall.h"

namespace {

constexpr std::uint16_t kCmdChamfer = 10324;
constexpr std::uint16_t kCmdFillet = 10325;

// More entities of the newest undo step than two picks save: not the
// step of the picks.
constexpr std::size_t kMostPickedEntities = 8;

// The entities the command's undo step saved (undo mark 1): its rule made
// the fillet's own two picks, so they are among these.
std::vector<std::int32_t> SavedByPicks(const CHALVDoc& doc) {
  std::vector<std::int32_t> saved;
  bool tooMany = false;
  doc.Entities().ForEach(0, std::min(doc.GetEntityCount(), doc.GetEntityCapacity()),
                         [&](EntityRecord& r, std::int32_t i) {
                           if (r.undoMark != 1) return true;
                           if (saved.size() == kMostPickedEntities) {
                             tooMany = true;
                             return false;
                           }
                           saved.push_back(i);
                           return true;
                         });
  if (tooMany) saved.clear();
  return saved;
}

int RunFillet(DispatchCall& call, std::uint16_t commandId, double distance) {
  CHALVFillet fillet(&call.doc);
  if (call.undoSaved) fillet.SetPickCandidates(SavedByPicks(call.doc));
  std::int32_t count = call.count;
  return fillet.FilletOrChamfer(commandId, call.points(), count, distance, 0);
}

}  // namespace

namespace dispatchcases {

int Chamfer(DispatchCall& call) {
  return RunFillet(call, kCmdChamfer, call.app.m_cmdOptions.filletSize[CommandOptionValues::kChamferSlot]);
}

int Fillet(DispatchCall& call) {
  return RunFillet(call, kCmdFillet, call.app.m_cmdOptions.filletSize[CommandOptionValues::kFilletSlot]);
}

int FilletCorner(DispatchCall& call) {
  CHALVFillet fillet(&call.doc);
  return fillet.FilletCorner(call.points(), call.count);
}

int FilletEdge(DispatchCall& call) {
  CHALVFillet fillet(&call.doc);
  return fillet.FilletEdge(call.points(), call.count);
}

}  // namespace dispatchcases
