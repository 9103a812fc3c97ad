#pragma once
// The state of one DWG or DXF import (import_dxf.cpp, import_dxfents.cpp).
//
// Block definitions are kept here, in the import object, as lists of
// converted entities; inserts inside them stay placeholders until an insert
// of model or paper space expands them. Nothing of a definition enters the
// drawing, so a failed import has only its expanded copies to take back.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/records.h"
#include "exchange/dxfimport.h"
#include "exchange/import.h"
#include "platform/dwg/dxfdrawing.h"

class CHALVDoc;

// An insert of a block: where, how scaled and turned, and its array.
struct DxfInsertPlaceholder {
  std::string blockName;
  PointRecord insert{};              // insertion point
  PointRecord scale{1, 1, 1, 0, 0};  // x, y, z scale factors
  double rotation = 0.0;             // radians
  double columnSpacing = 0.0;
  double rowSpacing = 0.0;
  int columns = 1;
  int rows = 1;
  PointRecord extrusion{0, 0, 1, 0, 0};
};

// An entity converted inside a block definition, or a placeholder.
struct DxfCapturedEntity {
  unsigned type = 0;
  std::vector<PointRecord> points;  // none for a grid header, which has gridRows
  int gridRows = 0;
  std::string text;
  std::int32_t color = 256;  // colour number rules: 0 by block, 256 by layer, else palette-relative RGB
  int layer = 0;
  int lineType = 0;          // 20 by layer, 21 by block
  double lineScale = 1.0;
  int markBits = 0;          // 16: a centre line dropped after the import
  bool placeholder = false;
  DxfInsertPlaceholder insert;
};

struct DxfImportBlock {
  std::string name;
  PointRecord base{};
  std::vector<DxfCapturedEntity> entities;
  bool expanding = false;  // on the current nesting path: an insert of it is cut
};

// Attributes an expanded insert hands down to its block's entities.
struct DxfInherited {
  std::int32_t color = 0;
  int layer = 0;
  int lineType = 0;
};

struct DxfImportState {
  static constexpr int kMaxNesting = 30;
  static constexpr int kMaxLayers = 256;
  static constexpr int kColorByLayer = 256;
  static constexpr int kColorByBlock = 0;
  static constexpr int kLineTypeByLayer = 20;
  static constexpr int kLineTypeByBlock = 21;

  DxfImportState(CHVImport& import, platform::DxfDrawing& drawing);

  // The steps of the import; false stops it (error says why, empty when
  // the drawing refused an entity and said so itself, or on cancel).
  bool ReadDwgHeader();
  void ReadDwgLayers();
  bool ReadDwgBlocks();
  bool ConvertSpace(const char* name);
  bool ConvertDwgEntities(platform::DxfEntityList& list, DxfImportBlock* block);

  // Entities (import_dxfents.cpp); each false only when the drawing refused.
  bool ConvertEntity(platform::DxfEntityList& list, const platform::DxfEntityHeader& h,
                     const platform::DxfEntityData& d, DxfImportBlock* block, bool& lookahead,
                     platform::DxfEntityHeader& nextHeader, platform::DxfEntityData& nextData);
  bool ConvertDwgSimpleEntity(const platform::DxfEntityHeader& h, const platform::DxfEntityData& d);
  bool ConvertDwgArc(const platform::DxfEntityHeader& h, const platform::DxfEntityData& d);
  bool ConvertDwgText(const platform::DxfEntityHeader& h, std::string text, PointRecord p0, PointRecord p1,
                      double height, double widthFactor, double rotation, int justify, int generation,
                      int attachment);
  bool ConvertDwgMText(const platform::DxfEntityHeader& h, const platform::DxfEntityData& d);
  bool ConvertDwgAttribute(const platform::DxfEntityHeader& h, const platform::DxfEntityData& d);
  bool ConvertDwgSpline(const platform::DxfEntityData& d);
  bool ConvertDwgMline(const platform::DxfEntityData& d);
  bool ConvertDwgInsert(const platform::DxfEntityHeader& h, const platform::DxfEntityData& d, bool dimension);
  // POLYLINE with the VERTEX entities that follow it in the list.
  bool ConvertDwgPolyline(platform::DxfEntityList& list, const platform::DxfEntityHeader& h,
                          const platform::DxfEntityData& d, bool& lookahead, platform::DxfEntityHeader& nextHeader,
                          platform::DxfEntityData& nextData);
  bool FlushPolyline(std::vector<PointRecord>& points, double startWidth, double endWidth);
  bool ArcFromBulge(const PointRecord& start, const PointRecord& end, double bulge, double startWidth,
                    double endWidth);
  bool WidenPolyline(const std::vector<PointRecord>& centre, double startWidth, double endWidth);

  // Blocks and inserts (import_dxf.cpp).
  void SortBlockNames();
  DxfImportBlock* FindBlockByName(const std::string& name);
  bool ExpandInsert(const DxfCapturedEntity& placeholder, const DxfMatrix& parent, const DxfInherited& inherited,
                    int depth);
  void SelectImportLayer(const std::string& name);

  // Adds an entity with the current attributes, or keeps it in the block
  // being defined. Points are in the file's units.
  bool AddImportedEntity(unsigned type, const PointRecord* points, int count, const std::string& text,
                         int markBits = 0);
  // Adds a grid: a header and its rows.
  bool AddGrid(const std::vector<std::vector<PointRecord>>& rows);
  // Adds an entity to the drawing: scaled into its units, attributes given.
  bool AddToDrawing(unsigned type, const PointRecord* points, int count, const std::string& text,
                    std::int32_t color, int layer, int lineType, double lineScale, int markBits);
  bool Cancelled();
  // The frame of the entity's extrusion.
  DxfMatrix EntityFrame() const;

  CHVImport& imp;
  CHALVDoc& doc;
  platform::DxfDrawing& drawing;
  double unitScale = 1.0;
  double zSign = 1.0;
  std::string error;

  // Current attributes.
  std::int32_t currentColor = 0x02000000;
  int currentLayer = 0;
  int currentLineType = 0;
  double currentLineTypeScale = 1.0;
  double headerLineTypeScale = 1.0;
  platform::DxfPoint extrusion{0, 0, 1};
  double thickness = 0.0;
  double pointMarkSize = 0.005;
  int pointMarkKind = 1;

  // Imported layers: names by drawing layer (1 to layerCount - 1).
  int layerCount = 1;
  int lastLayerFound = 0;  // the layer SelectImportLayer found last
  // The line type name ConvertEntity looked up last, and its number.
  std::string lastLineTypeName;
  int lastLineType = 0;
  std::array<std::string, kMaxLayers> layerNames{};
  std::array<std::int32_t, kMaxLayers> layerColor{};
  std::array<int, kMaxLayers> layerLineType{};

  // Block definitions, and their order by name for the search.
  std::vector<DxfImportBlock> blocks;
  std::vector<int> blockOrder;
  DxfImportBlock* defining = nullptr;
  // The kinds of entity passed over, with their numbers.
  std::map<std::string, int> notImported;
  int anonymousCount = 0;
  std::int32_t pendingProgress = 0;
  unsigned pollCount = 0;
  std::int64_t work = 0;  // entities and block copies made
  bool marked = false;    // an entity was added with mark bits
  // False, with the message, once the work passes the import's limit.
  bool CountWork();
};
