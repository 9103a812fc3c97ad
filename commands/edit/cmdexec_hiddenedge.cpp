// Hidden Edge: toggles the hidden mark of the edge at a point on every plane
// and grid surface found there. A plane keeps the mark of the edge from
// point i to i + 1 in point i's flag; a grid point keeps bit 0 for the edge
// along its row to the next column and bit 1 for the edge to the same column
// of the previous row. A set bit hides the edge.

#include <vector>

#include "app/halvapp.h"
#include "commands/edit/cmdexec.h"
#include "commands/edit/editredraw.h"
#include "view/pick.h"

namespace {

constexpr int kNothingToMarkMessage = 607;
constexpr double kEdgeAperture = 5.0;
// The working mark of what this command has seen.
constexpr int kSeenMark = 0x08;
constexpr std::uint8_t kAlongRowBit = 0x01;
constexpr std::uint8_t kAcrossBit = 0x02;

// The cell edges by the corner they leave, as the cell polygon runs:
// (r, c) -> (r, c + 1), (r, c + 1) -> (r + 1, c + 1), (r + 1, c + 1) -> (r + 1, c),
// (r + 1, c) -> (r, c).
enum CellEdge { kAlongRow = 0, kAcrossNext = 1, kAlongNextRow = 2, kAcross = 3 };

bool SameXYZ(const PointRecord& a, const PointRecord& b) { return a.x == b.x && a.y == b.y && a.z == b.z; }

// Which edge of the cell between rows `row`, `row + 1` and columns
// `column`, `column + 1` the polygon's segment `segment` is (the polygon
// drops corners that repeat the one before).
CellEdge EdgeOfCellSegment(const CHALVDoc& doc, std::int32_t row, int column, int segment) {
  PointRecord lower[2], upper[2];
  doc.GetPoints(lower, 2, doc.GetEntityFirstPoint(row) + column);
  doc.GetPoints(upper, 2, doc.GetEntityFirstPoint(row + 1) + column);
  const PointRecord corner[4] = {lower[0], lower[1], upper[1], upper[0]};
  std::vector<int> kept = {0};
  for (int i = 1; i < 4; ++i)
    if (!SameXYZ(corner[i], corner[kept.back()])) kept.push_back(i);
  const int at = segment >= 0 && segment < static_cast<int>(kept.size()) ? kept[static_cast<std::size_t>(segment)] : 0;
  return static_cast<CellEdge>(at);
}

// Toggles one mark bit of a stored point, keeping the other.
void ToggleFlagBit(CHALVDoc& doc, std::int32_t pointIndex, std::uint8_t bit) {
  PointRecord p{};
  doc.GetPoints(&p, 1, pointIndex);
  p.flag ^= bit;
  doc.PutPoints(&p, 1, pointIndex, 1);
}

}  // namespace

int CHALVCmdExec::MarkHiddenEdge(PointRecord* points, std::int32_t count) {
  CHALVDoc& doc = *m_pDocument;
  CHALVView* view = doc.ActiveDrawingView();
  if (count < 1 || !view) return 0;
  doc.ClearSelection(kSeenMark);
  // The entities changed, drawn again once the marks are cleared (a marked
  // entity is not drawn).
  std::vector<std::int32_t> changed;
  {
    EditRedrawPass pass(doc, ShadingModeSetting());
    for (;;) {
      PointRecord probe[3] = {points[0], points[0], points[0]};
      std::int32_t entity = -1, index = 0, part = 0;
      const PickRequest request{*view,    probe, &entity, &index, &part,
                                kPickPlanes | kPickGridCells | kPickSkipMarked | kPickNoVertexPhase,
                                kEdgeAperture, nullptr, -1};
      if (!PickEntity(request) || entity < 0) break;
      const unsigned type = doc.GetEntityType(entity);
      if (type == kEntPlane) {
        pass.Erase(entity);
        PointRecord p{};
        const std::int32_t at = doc.GetEntityFirstPoint(entity) + index;
        doc.GetPoints(&p, 1, at);
        p.flag = p.flag == 0 ? 1 : 0;
        doc.PutPoints(&p, 1, at, 1);
        doc.OrEntityFlags(entity, kSeenMark);
        changed.push_back(entity);
      } else if (type == kEntGridRow) {
        std::int32_t header = entity;
        while (header > 0 && doc.GetEntityType(header) != kEntGridHeader) --header;
        if (doc.GetEntityType(header) != kEntGridHeader || entity + 1 >= doc.GetEntityCount()) {
          doc.OrEntityFlags(entity, kSeenMark);
          continue;
        }
        doc.OrEntityFlags(header, kSeenMark);
        pass.Erase(header);
        const std::int32_t row = entity, next = entity + 1;
        const int column = index;
        switch (EdgeOfCellSegment(doc, row, column, part)) {
          case kAlongRow: ToggleFlagBit(doc, doc.GetEntityFirstPoint(row) + column, kAlongRowBit); break;
          case kAlongNextRow: ToggleFlagBit(doc, doc.GetEntityFirstPoint(next) + column, kAlongRowBit); break;
          case kAcrossNext: ToggleFlagBit(doc, doc.GetEntityFirstPoint(next) + column + 1, kAcrossBit); break;
          case kAcross: ToggleFlagBit(doc, doc.GetEntityFirstPoint(next) + column, kAcrossBit); break;
        }
        doc.OrEntityFlags(row, kSeenMark);
        changed.push_back(header);
      } else {
        // Anything else is looked past.
        doc.OrEntityFlags(entity, kSeenMark);
      }
    }
    doc.ClearSelection(kSeenMark);
    for (std::int32_t e : changed) pass.Draw(e);
  }
  if (changed.empty()) {
    if (CHALVApp* app = HalvApp()) app->m_nExtraMessageId = kNothingToMarkMessage;
    return 0;
  }
  return 1;
}
