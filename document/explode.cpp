#include "document/explode.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/halvapp.h"
#include "frame/curvework.h"
#include "core/entitytypes.h"
#include "core/plane.h"
#include "core/pointbuffer.h"
#include "core/primitives.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "commands/create/hatchentity.h"
#include "dimtext/dimexplode.h"
#include "dimtext/textexplode.h"
#include "frame/mainframe.h"
#include "view/draw/arrows.h"
#include "view/draw/entitydrawstate.h"
#include "view/draw/symbol.h"
#include "view/halvview.h"

namespace {

// Client size of the plan view used when the caller has no view.
constexpr std::int32_t kPlanViewSize = 1000;

// Room the store's add needs besides the defining points (the two extents
// points).
constexpr int kVectorRoom = PointWorkBuffer::kCapacity - 2;

// The longest text a source's conversion takes (one text fetch of the store).
constexpr std::size_t kExplodeTextLength = 260;

bool FilterNames(const char* filter, unsigned type) {
  if (!filter || type == 0) return false;
  for (const unsigned char* p = reinterpret_cast<const unsigned char*>(filter); *p; ++p) {
    if (*p == type) return true;
  }
  return false;
}

bool HasMainFrame() {
  const CHALVApp* app = HalvApp();
  return app && app->m_pMainWnd;
}

// What a new vector or plane takes over from its source besides the current
// settings the add gave it.
struct NewAttributes {
  std::int32_t color = 0;
  std::int8_t lineType = 0;
  float lineScale = 1.0f;
  float thickness = 0.0f;
  bool setGroup = false;
  bool setSolid = false;
  std::int16_t group = 0;
  std::int16_t solid = 0;
};

NewAttributes LineStyleOf(const EntityRecord& source) {
  NewAttributes a;
  a.color = source.color;
  a.lineType = source.lineType;
  a.lineScale = source.lineScale;
  a.thickness = source.lineThickness;
  return a;
}

class ExplodeWalk {
 public:
  ExplodeWalk(CHALVDoc& doc, CHALVView& view, PointRecord* buffer, int flags, std::uint16_t command)
      : doc_(doc), view_(view), buffer_(buffer), flags_(flags), vectorMode_(command == kCmdVectorConvert) {}

  // One entity whatever its mark and layer.
  void RunOne(std::int32_t entity) {
    EntityRecord source;
    doc_.GetEntityRecord(entity, source);
    Convert(entity, source, doc_.GetEntityCount());
  }

  void Run(const char* filter) {
    const std::int32_t count = doc_.GetEntityCount();
    for (std::int32_t entity = 0; entity < count; ++entity) {
      EntityRecord source;
      doc_.GetEntityRecord(entity, source);
      if (!TakesPart(source) || !FilterNames(filter, source.entityType)) continue;
      Convert(entity, source, count);
    }
  }

 private:
  bool TakesPart(const EntityRecord& r) const {
    if ((flags_ & kExplodeSelectedOnly) && !(r.mark & kMarkSelected)) return false;
    const int layer = doc_.GetLayerStatus(r.layer);
    if ((flags_ & kExplodeSaveLayerOnly) && !(layer & kLayerSaveMark)) return false;
    if (!(flags_ & kExplodeHiddenLayers) && !(layer & kLayerVisible)) return false;
    return true;
  }

  void Convert(std::int32_t entity, const EntityRecord& source, std::int32_t walkEnd) {
    const std::int32_t first = doc_.GetEntityCount();
    int points = 0;
    doc_.GetEntityPoints(entity, buffer_, points, PointWorkBuffer::kCapacity);
    switch (source.entityType) {
      case kEntCircleArc:
        ExpandArc(buffer_, points, kExplodeArcStepsPerPi);
        AddAndMark(entity, kEntVector, points, LineStyleOf(source), first);
        return;
      case kEntEllipse:
      case kEntEllipseArc5:
      case kEntEllipseArc:
        if (ExpandEllipse(source.entityType, buffer_, points, kExplodeArcStepsPerPi))
          AddAndMark(entity, kEntVector, points, LineStyleOf(source), first);
        return;
      case kEntCurve:
        // The spline needs the main frame's work blocks; without them it
        // would hand back its control points as if they were the curve.
        if (!HasMainFrame()) return;
        ExpandSplineCurve(buffer_, points, nullptr, kExplodeCurvePointBudget);
        AddAndMark(entity, kEntVector, points, LineStyleOf(source), first);
        return;
      case kEntBezier:
        if (ExpandBezierPoints(buffer_, points, kExplodeBezierPoints))
          AddAndMark(entity, kEntVector, points, LineStyleOf(source), first);
        return;
      case kEntBezierCurve:
        if (ExpandBezierChain(buffer_, points, kExplodeBezierPoints))
          AddAndMark(entity, kEntVector, points, LineStyleOf(source), first);
        return;
      case kEntGridHeader:
        ConvertGrid(entity, source, walkEnd);
        return;
      case kEntPlane:
        if (vectorMode_) {
          NewAttributes keep = LineStyleOf(source);  // the finish sets the rest
          AddAndMark(entity, kEntVector, points, keep, first);
          FinishExplodedEntities(doc_, first, source);
        }
        return;
      case kEntHatch:
      case kEntArrow:
      case kEntPointMark:
        ConvertByDrawer(entity, source, points, first);
        return;
      case kEntSymbol:
        ConvertSymbol(entity, source, points, first);
        return;
      case kEntText3D:
      case kEntText2D:
      case kEntAttribute:
      case kEntTextArc:
        ConvertText(entity, source, points, first);
        return;
      default:
        if (source.entityType >= kEntDimFirst && source.entityType <= kEntDimLast)
          ConvertDimension(entity, source, points, first);
        // Vectors and grid rows are simple already.
        return;
    }
  }

  // A symbol: its definition's entities, placed, with group and solid ids of
  // their own for this copy; members of a symbol without a group become one
  // new group.
  void ConvertSymbol(std::int32_t entity, const EntityRecord& source, int points, std::int32_t first) {
    if ((flags_ & kExplodeFrameSymbolsOnly) && points != kSymbolFramePoints + 1) return;
    std::string name;
    doc_.GetEntityTextCString(entity, name);
    ExplodeSymbol(doc_, &view_, buffer_, points, source, name, 1, doc_.AnyGroupIdUsed() ? 1 : 0,
                  doc_.HasSolidIds());
    const std::int32_t end = doc_.GetEntityCount();
    if (end == first) return;
    doc_.RenumberGroups(first, end);
    doc_.RenumberSolids(first, end);
    MarkSource(entity);
    if (source.group != 0) return;
    const int group = doc_.GetFreeGroupId();
    doc_.UseGroupId(group);
    for (std::int32_t e = first; e < end; ++e) doc_.SetEntityGroup(e, static_cast<std::int16_t>(group));
  }

  // A text: the text engine adds its glyph outlines. A 2-D text is first
  // given the four corners of the 3-D form.
  void ConvertText(std::int32_t entity, const EntityRecord& source, int points, std::int32_t first) {
    EntityRecord copy = source;
    copy.mark = 0;
    if (source.entityType == kEntText2D) {
      if (points < 3) return;
      TextBaseToCorners(buffer_, copy);
      copy.entityType = kEntText3D;
      points = 4;
    }
    std::string text;
    doc_.GetEntityTextCString(entity, text);
    if (text.size() > kExplodeTextLength) text.resize(kExplodeTextLength);
    RenderTextForExplode(doc_, view_, copy, source.entityType, buffer_, points, text);
    if (doc_.GetEntityCount() == first) return;
    MarkSource(entity);
    FinishExplodedEntities(doc_, first, source);
  }

  // A dimension: the builder adds its lines, arrows and text outlines.
  void ConvertDimension(std::int32_t entity, const EntityRecord& source, int points, std::int32_t first) {
    EntityRecord copy = source;
    copy.mark = 0;
    std::string settings;
    doc_.GetEntityTextCString(entity, settings);
    if (settings.size() > kExplodeTextLength) settings.resize(kExplodeTextLength);
    RenderDimensionForExplode(doc_, view_, copy, buffer_, points, settings);
    if (doc_.GetEntityCount() == first) return;
    MarkSource(entity);
    FinishExplodedEntities(doc_, first, source);
  }

  // Hatches, arrows and point marks: their drawers, called without a device
  // context, add their strokes to the document as entities.
  void ConvertByDrawer(std::int32_t entity, const EntityRecord& source, int points, std::int32_t first) {
    if (source.entityType == kEntHatch) {
      if (EntityDrawState* state = GetEntityDrawState()) state->lineScale = source.lineScale;
      std::string pattern;
      doc_.GetEntityTextCString(entity, pattern);
      CHALVHatch hatch(&doc_);
      hatch.Draw(nullptr, &view_, buffer_, points, pattern);
    } else if (source.entityType == kEntArrow) {
      DrawArrow(nullptr, &view_, buffer_, points, source.lineType);
    } else {
      DrawPointMark(nullptr, &view_, buffer_, points, source.lineType);
    }
    if (doc_.GetEntityCount() == first) return;
    MarkSource(entity);
    FinishExplodedEntities(doc_, first, source);
  }

  // Adds one vector or plane from the work buffer and gives it attrs.
  bool AddPiece(unsigned type, int count, const NewAttributes& attrs) {
    if (count < 2 || count > kVectorRoom) return false;
    if (!doc_.AddEntity(type, buffer_, count, std::string(), 1)) return false;
    const std::int32_t added = doc_.GetEntityCount() - 1;
    EntityRecord r;
    doc_.GetEntityRecord(added, r);
    r.color = attrs.color;
    r.lineType = attrs.lineType;
    r.lineScale = attrs.lineScale;
    r.lineThickness = attrs.thickness;
    if (attrs.setGroup) r.group = attrs.group;
    if (attrs.setSolid) r.solid = attrs.solid;
    doc_.PutEntityRecord(added, r);
    return true;
  }

  void AddAndMark(std::int32_t entity, unsigned type, int count, const NewAttributes& attrs, std::int32_t first) {
    AddPiece(type, count, attrs);
    if (doc_.GetEntityCount() > first) MarkSource(entity);
  }

  // A source is marked only when its simple form was added, so that a
  // caller deleting the marked entities never loses one whose conversion
  // the store refused.
  void MarkSource(std::int32_t entity) {
    if (flags_ & kExplodeMarkSources) doc_.SetEntityFlags(entity, kMarkWork);
  }

  // Row entities of a grid header that exist and precede the walk's end.
  std::int32_t GridRows(std::int32_t header, const EntityRecord& r, std::int32_t walkEnd) const {
    std::int32_t rows = 0;
    while (rows < r.pointCount && header + rows + 1 < walkEnd &&
           doc_.GetEntityType(header + rows + 1) == kEntGridRow)
      ++rows;
    return rows;
  }

  void ConvertGrid(std::int32_t header, const EntityRecord& source, std::int32_t walkEnd) {
    const std::int32_t first = doc_.GetEntityCount();
    const std::int32_t rows = GridRows(header, source, walkEnd);
    if (rows == 0) return;
    // Columns every row has: the first row's count, but never more than a
    // shorter row holds, so no cell reaches into another entity's points.
    int columns = doc_.GetEntityPointCount(header + 1);
    for (std::int32_t r = 2; r <= rows; ++r) columns = std::min(columns, doc_.GetEntityPointCount(header + r));
    if (vectorMode_)
      GridToVectors(header, source, rows, columns);
    else
      GridToPlanes(header, source, rows, columns);
    if (doc_.GetEntityCount() == first) return;
    MarkSource(header);
    for (std::int32_t r = 1; r <= rows; ++r) MarkSource(header + r);
  }

  void GridToPlanes(std::int32_t header, const EntityRecord& source, std::int32_t rows, int columns) {
    NewAttributes attrs = LineStyleOf(source);
    attrs.setGroup = true;
    attrs.setSolid = true;
    attrs.group = source.group;
    attrs.solid = source.solid;
    for (std::int32_t row = header + 1; row < header + rows; ++row) {
      for (int c = 0; c + 1 < columns; ++c) {
        std::int32_t count = 0;
        doc_.GetGridCellPolygon(buffer_, count, row, c);
        AddPiece(kEntPlane, count, attrs);
      }
    }
  }

  void GridToVectors(std::int32_t header, const EntityRecord& source, std::int32_t rows, int columns) {
    NewAttributes attrs;
    attrs.color = source.color;
    attrs.setGroup = true;
    attrs.group = source.group;
    const int perRow = std::min(columns, kVectorRoom);
    for (std::int32_t r = 1; r <= rows; ++r) {
      doc_.GetEntityPointRange(header + r, 0, perRow, buffer_);
      AddPiece(kEntVector, perRow, attrs);
    }
    // A column gathers one point from every row the header counts: only
    // complete grids whose rows fit the buffer give column vectors.
    if (rows != source.pointCount || rows > kVectorRoom) return;
    for (int c = 0; c < columns; ++c) {
      std::int32_t count = 0;
      doc_.GetGridColumn(header, c, buffer_, count);
      AddPiece(kEntVector, std::min(count, rows), attrs);
    }
  }

  CHALVDoc& doc_;
  CHALVView& view_;
  PointRecord* buffer_;
  int flags_;
  bool vectorMode_;
};

}  // namespace

void ExplodeDocumentEntities(CHALVDoc& doc, const char* filter, int flags, std::uint16_t command,
                             CHALVView* view) {
  if (!filter || !*filter) return;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;
  if (view) {
    ExplodeWalk(doc, *view, buffer.data(), flags, command).Run(filter);
    return;
  }
  // Without a view of the drawing the drawers work in a plan view at scale 1.
  CHALVView plan(&doc);
  plan.SetClientSize(kPlanViewSize, kPlanViewSize);
  plan.InitialiseViewParameters();
  ExplodeWalk(doc, plan, buffer.data(), flags, command).Run(filter);
}

void ExplodeDocumentEntity(CHALVDoc& doc, std::int32_t entity, std::uint16_t command, CHALVView* view) {
  if (entity < 0 || entity >= doc.GetEntityCount()) return;
  PointWorkBuffer buffer;
  if (!buffer.IsValid()) return;
  if (view) {
    ExplodeWalk(doc, *view, buffer.data(), 0, command).RunOne(entity);
    return;
  }
  CHALVView plan(&doc);
  plan.SetClientSize(kPlanViewSize, kPlanViewSize);
  plan.InitialiseViewParameters();
  ExplodeWalk(doc, plan, buffer.data(), 0, command).RunOne(entity);
}

void ExplodeEntities(const char* filter, int flags, std::uint16_t command) {
  const CHALVApp* app = HalvApp();
  CHALVDoc* doc = app && app->m_pMainWnd ? app->m_pMainWnd->GetActiveChildDocument() : nullptr;
  if (doc) ExplodeDocumentEntities(*doc, filter, flags, command, doc->ActiveDrawingView());
}

void FinishExplodedEntities(CHALVDoc& doc, std::int32_t first, const EntityRecord& source) {
  for (std::int32_t e = std::max(first, 0); e < doc.GetEntityCount(); ++e) {
    EntityRecord r;
    doc.GetEntityRecord(e, r);
    r.color = source.color;
    r.group = source.group;
    if (IsCurveEntityType(r.entityType)) {
      r.lineType = 0;
      r.lineScale = 1.0f;
      r.lineThickness = 0.0f;
    }
    doc.PutEntityRecord(e, r);
  }
}
