/*
 * Inserts or deletes one line of a grid by adding a complete new grid at the end of the drawing
 * and then deleting the old one. Both public calls go through Rebuild, which checks the grid and
 * line, opens an undo step over the selected old grid, and adds the new header and its rows. If
 * every add succeeds, the new entities take the old header's attributes and the old grid is
 * deleted; if one fails, the new entities are deleted instead. The kMarkRebuilt flag tells
 * DeleteMarkedEntities which of the two grids has to go.
 */
#include "ui/infobox/gridlines.h"

#include <string>
#include <vector>

#include "commands/edit/editredraw.h"
#include "core/pointbuffer.h"
#include "core/records.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace {

constexpr std::uint16_t kCmdSelectionMove = 10169;
constexpr std::uint8_t kMarkRebuilt = kMarkWork;  // 0x80: the old grid, deleted at the end
constexpr int kMinRowsToDelete = 3;
constexpr int kTextMax = 4095;
constexpr int kHandleCount = 2;

enum class Change { kInsert, kDelete };

// The grid's rows and their point count; false when header is no grid
// header followed by all its rows.
bool ReadGrid(const CHALVDoc& doc, std::int32_t header, int& rows, int& points) {
  if (header < 0 || header >= doc.GetEntityCount()) return false;
  EntityRecord r{};
  doc.GetEntityRecord(header, r);
  if (r.entityType != kEntGridHeader) return false;
  rows = r.pointCount;
  // The last row sits at header + rows, so a header at 10 with 4 rows needs at least 15 entities.
  if (rows < 2 || header + rows >= doc.GetEntityCount()) return false;
  EntityRecord first{};
  doc.GetEntityRecord(header + 1, first);
  points = first.pointCount;
  // AddRow copies a row into the work buffer without a check of its own, so the limit is enforced
  // here.
  if (points <= 0 || points > PointWorkBuffer::kCapacity) return false;
  for (int i = 1; i <= rows; ++i) {
    EntityRecord row{};
    doc.GetEntityRecord(header + i, row);
    if (row.entityType != kEntGridRow || row.pointCount != points || row.firstPoint < 0) return false;
  }
  return true;
}

// The caller must pass a count the row really has; ReadGrid has established it for each row.
std::vector<PointRecord> RowPoints(const CHALVDoc& doc, std::int32_t row, int points) {
  EntityRecord r{};
  doc.GetEntityRecord(row, r);
  std::vector<PointRecord> p(static_cast<std::size_t>(points));
  doc.GetPoints(p.data(), points, r.firstPoint);
  return p;
}

bool AddRow(CHALVDoc& doc, const std::vector<PointRecord>& points, PointWorkBuffer& buffer) {
  std::copy(points.begin(), points.end(), buffer.data());
  return doc.AddEntity(kEntGridRow, buffer.data(), static_cast<std::int32_t>(points.size()), std::string(), 1) == 1;
}

bool Rebuild(CHALVDoc& doc, std::int32_t header, int line, Change change) {
  int rows = 0;
  int points = 0;
  if (!ReadGrid(doc, header, rows, points)) return false;
  const int highest = change == Change::kInsert ? HighestInsertLine(rows) : HighestDeleteLine(rows);
  // Up to the buffer check below nothing in the drawing has changed, so these returns need no
  // clean-up.
  if (line < 1 || line > highest) return false;
  PointWorkBuffer buffer(PointWorkBuffer::Fill::kUnfilled);
  if (!buffer.IsValid()) return false;

  EntityRecord old{};
  doc.GetEntityRecord(header, old);
  std::string text;
  if (old.stringId != 0) {
    std::vector<char> chars(kTextMax + 1, '\0');
    doc.GetStringChars(chars.data(), old.stringId, kTextMax);
    text = chars.data();
  }
  // New entities go at the end, so the old indices stay good while the rows are copied, and
  // everything from here on belongs to the new grid.
  const std::int32_t firstNew = doc.GetEntityCount();
  // The step keeps the selected entities: the whole old grid.
  for (int i = 0; i <= rows; ++i) doc.OrEntityFlags(header + i, kMarkSelected);
  // The flags were set one by one, so the list has to catch up before the undo step opens.
  doc.RebuildSelectionList();
  const UndoStepScope step(doc, kCmdSelectionMove, nullptr, 0);
  const int newRows = change == Change::kInsert ? rows + 1 : rows - 1;
  bool added = doc.AddEntity(kEntGridHeader, buffer.data(), newRows, text, 1) == 1;

  EditRedrawPass redraw(doc, ShadingModeSetting());
  doc.DrawSelectionHandles(2);
  doc.SetHandlePoints(nullptr, 0);
  for (int i = 0; i <= rows; ++i) {
    redraw.Erase(header + i);
    doc.SetEntityFlags(header + i, kMarkRebuilt);
  }
  std::vector<PointRecord> handles;
  for (int i = 1; i <= rows && added; ++i) {
    const std::vector<PointRecord> row = RowPoints(doc, header + i, points);
    if (change == Change::kDelete && i == line) continue;
    added = AddRow(doc, row, buffer);
    if (change == Change::kInsert && i == line && added) {
      std::vector<PointRecord> middle = row;
      // Row i + 1 exists because an insert stops at line rows - 1. Heights of 2 and 6 give a new
      // point at 4.
      const std::vector<PointRecord> next = RowPoints(doc, header + i + 1, points);
      for (std::size_t k = 0; k < middle.size(); ++k) {
        middle[k].x = (row[k].x + next[k].x) / 2.0;
        middle[k].y = (row[k].y + next[k].y) / 2.0;
        middle[k].z = (row[k].z + next[k].z) / 2.0;
      }
      added = AddRow(doc, middle, buffer);
      handles.assign(middle.begin(), middle.begin() + std::min(points, kHandleCount));
    }
    // After a delete the handles mark the line before it (the second line
    // when the first went).
    if (change == Change::kDelete && i == (line == 1 ? 2 : line - 1))
      handles.assign(row.begin(), row.begin() + std::min(points, kHandleCount));
  }
  if (!added) {
    // The old grid stays; what was added goes again.
    doc.ClearSelection(kMarkRebuilt);
    // The mark passes from the old grid to whatever was added before the failure, so the delete
    // below removes only that.
    for (std::int32_t e = firstNew; e < doc.GetEntityCount(); ++e) doc.SetEntityFlags(e, kMarkRebuilt);
    doc.DeleteMarkedEntities(kMarkRebuilt, 1);
    for (int i = 0; i <= rows; ++i) redraw.Draw(header + i);
    doc.RebuildSelectionList();
    return false;
  }
  // Rows take these attributes from the old header, not from the old rows they were copied from.
  for (std::int32_t e = firstNew; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    r.color = old.color;
    r.layer = old.layer;
    r.smooth = old.smooth;
    r.material = old.material;
    r.group = old.group;
    r.solid = old.solid;
    r.mark = kMarkSelected;
    // The header keeps the texture; rows are untextured.
    if (e == firstNew)
      r.texture = old.texture;
    else
      r.texture.bytes[0] = 0;
    doc.PutEntityRecord(e, r);
    redraw.Draw(e);
  }
  doc.SetHandlePoints(handles.data(), static_cast<std::int32_t>(handles.size()));
  // Comes after the new entities are written and drawn, since no index taken above is used past
  // this point.
  doc.DeleteMarkedEntities(kMarkRebuilt, 1);
  redraw.Finish();
  doc.RebuildSelectionList();
  doc.DrawSelectionHandles(1);
  return true;
}

}  // namespace

int HighestInsertLine(int rows) { return rows >= 2 ? rows - 1 : 0; }

// A grid keeps at least two rows, the fewest ReadGrid accepts: with 3 rows any line may go, with 2
// none.
int HighestDeleteLine(int rows) { return rows >= kMinRowsToDelete ? rows : 0; }

bool InsertGridLine(CHALVDoc& doc, std::int32_t header, int line) {
  return Rebuild(doc, header, line, Change::kInsert);
}

bool DeleteGridLine(CHALVDoc& doc, std::int32_t header, int line) {
  return Rebuild(doc, header, line, Change::kDelete);
}
