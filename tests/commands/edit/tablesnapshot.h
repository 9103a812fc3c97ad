#pragma once
// The whole drawing and both stores as comparable text: every entity's
// record, points (extents points included) and text, its marks, the store
// copies with their ages, and the reference counts of linked files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "core/pointbuffer.h"
#include "document/halvdoc.h"
#include "document/undostore.h"

namespace snapshot {

inline std::string PointsText(const PointRecord* p, std::int32_t n) {
  std::string s;
  char buffer[128];
  for (std::int32_t i = 0; i < n; ++i) {
    std::snprintf(buffer, sizeof buffer, " (%g,%g,%g,%g,%u)", p[i].x, p[i].y, p[i].z, p[i].w,
                  static_cast<unsigned>(p[i].flag));
    s += buffer;
  }
  return s;
}

// A record's fields that do not depend on its place in a table.
inline std::string RecordText(const EntityRecord& r) {
  char buffer[192];
  std::snprintf(buffer, sizeof buffer, "t%u n%d c%d l%u g%d s%d m%u lt%d serial%d", static_cast<unsigned>(r.entityType),
                static_cast<int>(r.pointCount), static_cast<int>(r.color), static_cast<unsigned>(r.layer),
                static_cast<int>(r.group), static_cast<int>(r.solid), static_cast<unsigned>(r.material),
                static_cast<int>(r.lineType), static_cast<int>(r.serial));
  return buffer;
}

inline std::string MarksText(const EntityRecord& r) {
  return " | flags" + std::to_string(r.mark) + " undo" + std::to_string(r.undoMark) + " redo" +
         std::to_string(r.redoMark);
}

struct Tables {
  // Sorted (an undo re-adds at the end of the table, so order is not kept).
  std::vector<std::string> content;  // record, points, text
  std::vector<std::string> marked;   // the same with flag byte and marks
  std::vector<std::string> undoCopies;
  std::vector<std::string> redoCopies;
  std::map<std::string, int> links;  // "symbol NAME" / "picture NAME" -> uses
  int undoAvailable = 0;
  int redoAvailable = 0;
};

inline std::string CopyText(CHALVDoc& doc, bool undo, std::int32_t i) {
  StoreTables& t = undo ? doc.UndoTables() : doc.RedoTables();
  EntityRecord r{};
  if (undo)
    GetUndoRecord(doc, i, r);
  else
    GetRedoRecord(doc, i, r);
  std::string s = RecordText(r);
  if (r.firstPoint >= 0) {
    std::vector<PointRecord> pts(static_cast<std::size_t>(r.pointCount) + 2);
    t.points.Read(r.firstPoint, static_cast<std::int32_t>(pts.size()), pts.data());
    s += PointsText(pts.data(), static_cast<std::int32_t>(pts.size()));
  }
  char text[260] = {};
  if (r.stringId != 0) (undo ? GetUndoString : GetRedoString)(doc, text, r.stringId);
  s += std::string(" '") + text + "'";
  return s + " | age" + std::to_string(undo ? r.undoMark : r.redoMark) + " saved" +
         std::to_string(undo ? r.prevUndoMark : r.prevRedoMark);
}

inline Tables Take(CHALVDoc& doc, std::initializer_list<const char*> linkedFiles = {}) {
  Tables out;
  std::int32_t nextPoint = 0;
  for (std::int32_t i = 0; i < doc.GetEntityCount(); ++i) {
    EntityRecord r{};
    doc.GetEntityRecord(i, r);
    std::string s = RecordText(r);
    if (r.firstPoint >= 0) {
      EXPECT_EQ(r.firstPoint, nextPoint) << "point ranges without gaps, entity " << i;
      std::vector<PointRecord> pts(static_cast<std::size_t>(r.pointCount) + 2);
      doc.GetEntityPointRange(i, 0, static_cast<std::int32_t>(pts.size()), pts.data());
      s += PointsText(pts.data(), static_cast<std::int32_t>(pts.size()));
      nextPoint += r.pointCount + 2;
    }
    std::string text;
    if (r.stringId != 0) doc.GetEntityTextCString(i, text);
    s += " '" + text + "'";
    out.content.push_back(s);
    out.marked.push_back(s + MarksText(r));
  }
  EXPECT_EQ(doc.GetPointCount(), nextPoint);
  for (std::int32_t i = 0; i < doc.UndoTables().entityCount; ++i) out.undoCopies.push_back(CopyText(doc, true, i));
  for (std::int32_t i = 0; i < doc.RedoTables().entityCount; ++i) out.redoCopies.push_back(CopyText(doc, false, i));
  std::sort(out.content.begin(), out.content.end());
  std::sort(out.marked.begin(), out.marked.end());
  std::sort(out.undoCopies.begin(), out.undoCopies.end());
  std::sort(out.redoCopies.begin(), out.redoCopies.end());
  for (const char* file : linkedFiles) {
    out.links[std::string("symbol ") + file] = doc.SymbolLinks().UseCount(file);
    out.links[std::string("picture ") + file] = doc.PictureLinks().UseCount(file);
  }
  out.undoAvailable = doc.m_nUndoSteps;
  out.redoAvailable = doc.m_nRedoSteps;
  return out;
}

// Every entity exactly, its record's bytes (the places in the tables and
// the history marks aside: an undo re-adds at the end), all stored points
// with the extents points, and its text; sorted. withoutPointMarks: every
// point's w read as 0 (the undo store brings points back without their
// point-selection marks).
inline std::vector<std::string> RecordBytes(const CHALVDoc& doc, bool withoutPointMarks = false) {
  std::vector<std::string> all;
  for (std::int32_t e = 0; e < doc.GetEntityCount(); ++e) {
    EntityRecord r{};
    doc.GetEntityRecord(e, r);
    const std::int32_t n = r.firstPoint < 0 ? 0 : r.pointCount + 2;
    std::vector<PointRecord> pts(static_cast<std::size_t>(n));
    if (n > 0) doc.GetPoints(pts.data(), n, r.firstPoint);
    if (withoutPointMarks)
      for (PointRecord& p : pts) p.w = 0.0;
    std::string text;
    doc.GetEntityTextCString(e, text);
    r.firstPoint = 0;
    r.stringId = 0;
    r.undoMark = r.prevUndoMark = 0;
    r.redoMark = r.prevRedoMark = 0;
    std::string s(reinterpret_cast<const char*>(&r), sizeof r);
    for (const PointRecord& p : pts) s.append(reinterpret_cast<const char*>(&p), sizeof p);
    all.push_back(s + "|" + text);
  }
  std::sort(all.begin(), all.end());
  return all;
}

// Everything equal: drawing with its marks, both stores, links and flags.
inline void ExpectSame(const Tables& got, const Tables& want, const char* where) {
  EXPECT_EQ(got.marked, want.marked) << where;
  EXPECT_EQ(got.undoCopies, want.undoCopies) << where;
  EXPECT_EQ(got.redoCopies, want.redoCopies) << where;
  EXPECT_EQ(got.links, want.links) << where;
  EXPECT_EQ(got.undoAvailable, want.undoAvailable) << where;
  EXPECT_EQ(got.redoAvailable, want.redoAvailable) << where;
}

}  // namespace snapshot
