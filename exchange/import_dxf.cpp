// The DWG and DXF import: the driver, the header and layers, the block
// definitions and the expansion of inserts.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>

#include "app/halvapp.h"
#include "core/coordrange.h"
#include "document/doctypes.h"
#include "document/halvdoc.h"
#include "exchange/dxfimportstate.h"
#include "exchange/entitydrop.h"
#include "exchange/exchangefiles.h"
#include "exchange/import.h"
#include "files/coordrefusal.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "platform/dwg/dxfdrawing.h"
#include "platform/dialogs/filedialog.h"
#include "platform/system/paths.h"
#include "core/inifile.h"
#include "platform/system/stringtable.h"

namespace {

constexpr unsigned kMsgNotFound = 64009;
constexpr unsigned kDefaultExtensionString = 526;   // ".DWG"
constexpr unsigned kDxfExtensionString = 516;       // ".DXF"
constexpr unsigned kDwgFilterString = 64327;
constexpr unsigned kDwgImportTitle = 64328;
constexpr unsigned kDxfFilterString = 64382;
constexpr unsigned kDxfImportTitle = 64383;
constexpr std::uint16_t kCmdImportDxf = 10332;
constexpr unsigned kMsgOutOfMemory = 64385;
constexpr unsigned kImportingString = 64059;
constexpr unsigned kCreatedString = 64067;
constexpr unsigned kDwgCaption = 64329;
constexpr unsigned kDxfCaption = 64386;
constexpr int kTextCount = 3946;
constexpr unsigned kMsgNotImported = 64939;
constexpr char kOutOfMemoryText[] = "Insufficient memory";

// Marks of entities while an import runs.
constexpr int kMarkCentreLine = 16;  // the centre of a wide polyline

// Undoes what an import added when it fails: the entities from the first
// new one on, and the layers it named.
class ImportRollback {
 public:
  explicit ImportRollback(CHALVDoc& doc) : m_doc(doc), m_firstNew(doc.GetEntityCount()) {
    for (int i = 0; i < kLayerCount; ++i) {
      m_layerNames[static_cast<std::size_t>(i)] = doc.GetLayerName(i);
      m_layerStatus[static_cast<std::size_t>(i)] = doc.GetLayerStatus(i);
    }
  }
  ~ImportRollback() {
    if (!m_kept) Undo();
  }
  ImportRollback(const ImportRollback&) = delete;
  ImportRollback& operator=(const ImportRollback&) = delete;
  void Keep() { m_kept = true; }
  std::int32_t FirstNew() const { return m_firstNew; }

 private:
  void Undo() {
    DeleteEntitiesFrom(m_doc, m_firstNew);
    for (int i = 0; i < kLayerCount; ++i) {
      m_doc.SetLayerName(i, m_layerNames[static_cast<std::size_t>(i)]);
      m_doc.SetLayerStatus(i, m_layerStatus[static_cast<std::size_t>(i)]);
    }
  }

  CHALVDoc& m_doc;
  std::int32_t m_firstNew;
  bool m_kept = false;
  std::array<std::string, kLayerCount> m_layerNames;
  std::array<int, kLayerCount> m_layerStatus{};
};

// The point-mark settings of the application, replaced for an import.
class PointMarkScope {
 public:
  PointMarkScope() {
    if (CHALVApp* app = HalvApp()) {
      m_size = app->m_cmdOptions.pointMarkSize;
      m_type = app->m_cmdOptions.pointMarkType;
    }
  }
  ~PointMarkScope() {
    if (CHALVApp* app = HalvApp()) {
      app->m_cmdOptions.pointMarkSize = m_size;
      app->m_cmdOptions.pointMarkType = m_type;
    }
  }
  PointMarkScope(const PointMarkScope&) = delete;
  PointMarkScope& operator=(const PointMarkScope&) = delete;

 private:
  double m_size = 0.0;
  std::int32_t m_type = 1;
};

// The import's conversion block held in the application for the length of
// the import: its pass over the file pumps messages too.
class ConversionBlockScope {
 public:
  explicit ConversionBlockScope(const CHVImport& import) {
    if (CHALVApp* app = HalvApp()) {
      m_previous = app->m_exchange.conversionBlock;
      app->m_exchange.conversionBlock = &import;
    }
  }
  ~ConversionBlockScope() {
    if (CHALVApp* app = HalvApp()) app->m_exchange.conversionBlock = m_previous;
  }
  ConversionBlockScope(const ConversionBlockScope&) = delete;
  ConversionBlockScope& operator=(const ConversionBlockScope&) = delete;

 private:
  const CHVImport* m_previous = nullptr;
};

void ShowMessage(const std::string& text) {
  CHALVApp* app = HalvApp();
  if (!app || text.empty()) return;
  ModalScope modal(AppMainFrame());
  app->ShowMessageBox(text);
}

bool FileReadable(const std::string& path) { return static_cast<bool>(std::ifstream(path, std::ios::binary)); }

}  // namespace

DxfImportState::DxfImportState(CHVImport& import, platform::DxfDrawing& dxf)
    : imp(import), doc(*import.document), drawing(dxf), unitScale(import.unitScale) {
  const CHALVApp* app = HalvApp();
  zSign = app && app->m_nCoordSystem == -1 ? -1.0 : 1.0;
  layerColor.fill(0x02000000);
}

void CHVImport::PointMarkFromHeader(double pdSize, int pdMode, double extentX, double extentY, double& size,
                                    int& kind) {
  const double span = std::min(std::fabs(extentX), std::fabs(extentY));
  size = pdSize > 0.0 ? pdSize : pdSize == 0.0 ? 0.05 * span : -pdSize * 0.01 * span;
  if (pdMode >= 32 && pdMode <= 36) kind = 3;
  else if (pdMode >= 64 && pdMode <= 68) kind = 2;
  else if (pdMode >= 96 && pdMode <= 100) kind = 4;
  else if (pdMode >= 1 && pdMode <= 4) kind = 1;
  else {
    kind = 1;
    size = 0.005;
  }
}

bool DxfImportState::ReadDwgHeader() {
  const platform::DxfHeader& h = drawing.Header();
  headerLineTypeScale = h.ltScale;
  currentLineTypeScale = h.ltScale;
  CHVImport::PointMarkFromHeader(h.pdSize, h.pdMode, h.extMax.x - h.extMin.x, h.extMax.y - h.extMin.y,
                                 pointMarkSize, pointMarkKind);
  if (CHALVApp* app = HalvApp()) {
    app->m_cmdOptions.pointMarkSize = pointMarkSize;
    app->m_cmdOptions.pointMarkType = pointMarkKind;
  }
  return true;
}

void DxfImportState::ReadDwgLayers() {
  drawing.Rewind(platform::DxfTable::kLayer);
  platform::DxfTableRecord r;
  while (drawing.NextRecord(platform::DxfTable::kLayer, r)) {
    if (r.flagged) continue;
    // A layer switched off (negative colour) keeps the colour before it.
    if (r.color >= 0) currentColor = AciToColor(r.color);
    // By its name: a file may leave out the LTYPE record of a standard one.
    int lineType = std::max(0, LineTypeFromName(r.lineType));
    if (layerCount >= kMaxLayers) continue;
    if (lineType > 12) lineType = 0;
    // The drawing keeps 20 characters of a name (a shorter cut merged layers).
    const std::string name = r.name.substr(0, kLayerNameMax);
    bool known = false;
    for (int i = 1; i < layerCount; ++i) known |= layerNames[static_cast<std::size_t>(i)] == name;
    if (known) continue;
    const auto n = static_cast<std::size_t>(layerCount);
    layerNames[n] = name;
    layerColor[n] = currentColor;
    layerLineType[n] = lineType;
    doc.SetLayerName(layerCount, name);
    ++layerCount;
  }
}

void DxfImportState::SelectImportLayer(const std::string& fullName) {
  const std::string_view name = std::string_view(fullName).substr(0, kLayerNameMax);
  if (name == "AME_FRZ") {
    currentLayer = kMaxLayers - 1;
    return;
  }
  // The names are unique, and entities mostly come in runs of one layer:
  // the last layer found is looked at first.
  int layer = -1;
  const auto last = static_cast<std::size_t>(lastLayerFound);
  if (lastLayerFound > 0 && lastLayerFound < layerCount && layerNames[last] == name) layer = lastLayerFound;
  for (int i = 1; layer < 0 && i < layerCount; ++i)
    if (layerNames[static_cast<std::size_t>(i)] == name) layer = i;
  if (layer < 0) {
    if (layerCount < kMaxLayers) {
      layer = layerCount++;
      layerNames[static_cast<std::size_t>(layer)] = std::string(name);
      layerColor[static_cast<std::size_t>(layer)] = 0x02000000;
      layerLineType[static_cast<std::size_t>(layer)] = 0;
      doc.SetLayerName(layer, layerNames[static_cast<std::size_t>(layer)]);
    } else {
      layer = kMaxLayers - 1;
    }
  }
  lastLayerFound = layer;
  currentLayer = layer;
  if (defining) {
    currentColor = kColorByLayer;
    currentLineType = kLineTypeByLayer;
  } else {
    currentColor = layerColor[static_cast<std::size_t>(layer)];
    currentLineType = layerLineType[static_cast<std::size_t>(layer)];
  }
}

bool DxfImportState::ReadDwgBlocks() {
  // Each block record is read once, in the table's order.
  std::vector<platform::DxfTableRecord> records;
  drawing.Rewind(platform::DxfTable::kBlockRecord);
  platform::DxfTableRecord r;
  while (drawing.NextRecord(platform::DxfTable::kBlockRecord, r))
    if (!r.spaceBlock && !r.flagged) records.push_back(r);
  for (platform::DxfTableRecord& record : records) {
    if (Cancelled()) return false;
    const std::string fileName = record.name;
    if (record.flags & 1) {
      // Anonymous blocks get names of their own, in the drawing's table as
      // well, so that the inserts still find them.
      const std::string renamed = record.name + "HV(" + std::to_string(anonymousCount++) + ")";
      drawing.RenameBlockRecord(record.name, renamed);
      record.name = renamed;
    }
    std::unique_ptr<platform::DxfEntityList> list = drawing.EntityList(fileName);
    if (!list) continue;
    DxfImportBlock block;
    block.name = record.name;
    block.base = PointRecord{record.basePoint.x, record.basePoint.y, record.basePoint.z, 0.0, 0};
    defining = &block;
    const bool ok = ConvertDwgEntities(*list, &block);
    defining = nullptr;
    if (!ok) return false;
    if (!block.entities.empty()) blocks.push_back(std::move(block));
  }
  SortBlockNames();
  return true;
}

void DxfImportState::SortBlockNames() {
  blockOrder.resize(blocks.size());
  for (std::size_t i = 0; i < blocks.size(); ++i) blockOrder[i] = static_cast<int>(i);
  std::sort(blockOrder.begin(), blockOrder.end(), [&](int a, int b) {
    return blocks[static_cast<std::size_t>(a)].name < blocks[static_cast<std::size_t>(b)].name;
  });
}

DxfImportBlock* DxfImportState::FindBlockByName(const std::string& name) {
  const auto at = std::lower_bound(blockOrder.begin(), blockOrder.end(), name, [&](int index, const std::string& n) {
    return blocks[static_cast<std::size_t>(index)].name < n;
  });
  if (at == blockOrder.end() || blocks[static_cast<std::size_t>(*at)].name != name) return nullptr;
  return &blocks[static_cast<std::size_t>(*at)];
}

bool DxfImportState::ConvertSpace(const char* name) {
  std::unique_ptr<platform::DxfEntityList> list = drawing.EntityList(name);
  return !list || ConvertDwgEntities(*list, nullptr);
}

bool DxfImportState::ConvertDwgEntities(platform::DxfEntityList& list, DxfImportBlock* block) {
  platform::DxfEntityHeader h, nextHeader;
  platform::DxfEntityData d, nextData;
  bool lookahead = false;
  for (;;) {
    if (lookahead) {
      h = std::move(nextHeader);
      d = std::move(nextData);
      lookahead = false;
    } else if (!list.Next(h, d)) {
      break;
    }
    if (Cancelled()) return false;
    if (!ConvertEntity(list, h, d, block, lookahead, nextHeader, nextData)) return false;
  }
  if (!list.Error().empty()) {
    error = list.Error();
    return false;
  }
  return true;
}

bool CHVImport::ProgressDue() {
  const auto now = std::chrono::steady_clock::now();
  if (now - m_lastProgressFeed < ExchangeProgress::kPollInterval) return false;
  m_lastProgressFeed = now;
  return true;
}

bool DxfImportState::Cancelled() {
  // The window is asked now and then: often enough for Cancel to answer at
  // once, seldom enough to cost nothing.
  constexpr unsigned kPollEvery = 512;
  if (imp.progressDialog && (++pollCount % kPollEvery) == 0 && imp.ProgressDue()) {
    imp.progressDialog->SetDlgItemText(kTextCount, std::to_string(imp.entitiesAdded));
    imp.progressDialog->PumpMessages();
    if (imp.progressDialog->cancelFlag) imp.cancelRequested = true;
  }
  if (!imp.cancelRequested) return false;
  error.clear();
  return true;
}

namespace {

// Whether a copy of an arc of a block, placed by the matrix, runs the
// other way round in the program's orientation of its plane: its start
// and end then change places (a mirrored copy, or one in a frame that
// faces the other way).
bool ArcTurnsRound(const DxfCapturedEntity& e, const DxfMatrix& m) {
  const bool arc = e.type == kEntCircleArc || e.type == kEntEllipseArc || e.type == kEntEllipseArc5;
  if (!arc || e.points.size() < 3) return false;
  const std::vector<PointRecord>& p = e.points;
  // Two directions in the arc's plane: the axis ends of an ellipse, the
  // start and the plane point (or the end) of a circle.
  const PointRecord& a = e.type == kEntCircleArc ? p[1] : p.size() > 4 ? p[3] : p[1];
  const PointRecord& b = e.type == kEntCircleArc ? (p.size() > 3 ? p[3] : p[2]) : p.size() > 4 ? p[4] : p[2];
  const double u[3] = {a.x - p[0].x, a.y - p[0].y, a.z - p[0].z};
  const double v[3] = {b.x - p[0].x, b.y - p[0].y, b.z - p[0].z};
  double n[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]};
  if (n[0] == 0.0 && n[1] == 0.0 && n[2] == 0.0) n[2] = 1.0;
  if (ReversedNormal(n[0], n[1], n[2]))
    for (double& c : n) c = -c;
  TransformNormal(m, n);
  return ReversedNormal(n[0], n[1], n[2]);
}

}  // namespace

bool DxfImportState::ExpandInsert(const DxfCapturedEntity& placeholder, const DxfMatrix& parent,
                                  const DxfInherited& inherited, int depth) {
  // Nesting stops at its limit; an unknown block or one that reaches
  // itself again is left out.
  if (depth >= kMaxNesting) return true;
  DxfImportBlock* block = FindBlockByName(placeholder.insert.blockName);
  if (!block || block->expanding) return true;
  if (Cancelled()) return false;

  // What the insert hands down.
  DxfInherited own;
  own.layer = layerNames[static_cast<std::size_t>(placeholder.layer)] == "0" || placeholder.layer == 0
                  ? inherited.layer
                  : placeholder.layer;
  own.color = placeholder.color == kColorByBlock   ? inherited.color
              : placeholder.color == kColorByLayer ? layerColor[static_cast<std::size_t>(inherited.layer)]
                                                   : placeholder.color;
  own.lineType = placeholder.lineType == kLineTypeByBlock   ? inherited.lineType
                 : placeholder.lineType == kLineTypeByLayer ? layerLineType[static_cast<std::size_t>(inherited.layer)]
                                                            : placeholder.lineType;

  const DxfInsertPlaceholder& in = placeholder.insert;
  DxfMatrix frame;
  ArbitraryAxisFrame(in.extrusion.x, in.extrusion.y, in.extrusion.z, frame);
  const DxfMatrix insertMatrix =
      MultiplyMatrix(MultiplyMatrix(MultiplyMatrix(MultiplyMatrix(frame, TranslationMatrix(in.insert.x, in.insert.y,
                                                                                            in.insert.z)),
                                                   RotationZMatrix(in.rotation)),
                                    ScaleMatrix(in.scale.x, in.scale.y, in.scale.z)),
                     TranslationMatrix(-block->base.x, -block->base.y, -block->base.z));
  if (!CountWork()) return false;
  block->expanding = true;
  struct Unmark {
    DxfImportBlock* b;
    ~Unmark() { b->expanding = false; }
  } unmark{block};
  for (int row = 0; row < in.rows; ++row) {
    for (int column = 0; column < in.columns; ++column) {
      // The steps run along the axes of the frame the insert lies in.
      const DxfMatrix step = TranslationMatrix(column * in.columnSpacing, row * in.rowSpacing, 0.0);
      if (row + column > 0 && !CountWork()) return false;
      const DxfMatrix m = MultiplyMatrix(MultiplyMatrix(parent, step), insertMatrix);
      for (const DxfCapturedEntity& e : block->entities) {
        if (Cancelled()) return false;
        if (e.placeholder) {
          if (!ExpandInsert(e, m, own, depth + 1)) return false;
          continue;
        }
        const int layer = e.layer == 0 || layerNames[static_cast<std::size_t>(e.layer)] == "0" ? own.layer : e.layer;
        const std::int32_t color = e.color == kColorByBlock   ? own.color
                                   : e.color == kColorByLayer ? layerColor[static_cast<std::size_t>(layer)]
                                                              : e.color;
        const int lineType = e.lineType == kLineTypeByBlock   ? own.lineType
                             : e.lineType == kLineTypeByLayer ? layerLineType[static_cast<std::size_t>(layer)]
                                                              : e.lineType;
        std::vector<PointRecord> points = e.points;
        if (ArcTurnsRound(e, m)) std::swap(points[1], points[2]);
        if (e.type != kEntGridHeader)
          for (PointRecord& p : points) p = TransformPoint(m, p);
        const int count = e.type == kEntGridHeader ? e.gridRows : static_cast<int>(points.size());
        if (!AddToDrawing(e.type, points.data(), count, e.text, color, layer, lineType, e.lineScale, e.markBits))
          return false;
      }
    }
  }
  return true;
}

bool DxfImportState::AddImportedEntity(unsigned type, const PointRecord* points, int count, const std::string& text,
                                       int markBits) {
  if (defining) {
    DxfCapturedEntity e;
    e.type = type;
    // A grid header has no points: its count is the number of its rows.
    if (type == kEntGridHeader) e.gridRows = count;
    else e.points.assign(points, points + count);
    e.text = text;
    e.color = currentColor;
    e.layer = currentLayer;
    e.lineType = currentLineType;
    e.lineScale = currentLineTypeScale;
    e.markBits = markBits;
    defining->entities.push_back(std::move(e));
    return true;
  }
  return AddToDrawing(type, points, count, text, currentColor, currentLayer, currentLineType, currentLineTypeScale,
                      markBits);
}

bool DxfImportState::AddGrid(const std::vector<std::vector<PointRecord>>& rows) {
  if (rows.size() < 2) return true;
  if (!AddImportedEntity(kEntGridHeader, nullptr, static_cast<int>(rows.size()), std::string())) return false;
  for (const std::vector<PointRecord>& row : rows)
    if (!AddImportedEntity(kEntGridRow, row.data(), static_cast<int>(row.size()), std::string())) return false;
  return true;
}

bool DxfImportState::CountWork() {
  if (++work <= imp.maxEntities) return true;
  error = DrawingFullMessage();
  return false;
}

bool DxfImportState::AddToDrawing(unsigned type, const PointRecord* points, int count, const std::string& text,
                                  std::int32_t color, int layer, int lineType, double lineScale, int markBits) {
  if (!CountWork()) return false;
  PointRecord* buffer = imp.pointBuffer.data();
  const bool header = type == kEntGridHeader;
  if (!header) {
    if (count < 1 || count > kMaxEntityPoints) return true;
    for (int i = 0; i < count; ++i) {
      PointRecord p = points[i];
      p.x *= unitScale;
      p.y *= unitScale;
      p.z *= zSign * unitScale;
      if (!InCoordinateRange(p)) {
        // Beyond what the drawing holds (or past a double in the unit's
        // scale): the import stops and names the entity.
        error = OutOfRangeEntityText(work, type);
        return false;
      }
      if (type == kEntText3D && p.z != 0.0 && p.z > -1e-10 && p.z < 1e-10) p.z = 0.0;
      buffer[i] = p;
    }
  }
  if (doc.AddEntity(type, buffer, count, text, 1) != 1) {
    // The drawing refuses in silence: the import says why it stops.
    error = EntityRefusedMessage(doc);
    return false;
  }
  // The record just appended takes the entity's own attributes in place.
  // It is still an append, not an edit: PutEntityRecord would move the
  // geometry stamp as for a changed entity, and write the record a second
  // time; the append has marked the drawing modified already.
  doc.Entities().Access(doc.GetEntityCount() - 1, [&](EntityRecord& record) {
    record.color =
        color == kColorByLayer || color == kColorByBlock ? layerColor[static_cast<std::size_t>(layer)] : color;
    record.layer = static_cast<std::uint8_t>(layer);
    if (type == kEntPointMark) {
      record.lineType = static_cast<std::int8_t>(pointMarkKind);
    } else if (type != kEntText2D) {
      const int resolved = lineType == kLineTypeByLayer || lineType == kLineTypeByBlock
                               ? layerLineType[static_cast<std::size_t>(layer)]
                               : lineType;
      record.lineType = static_cast<std::int8_t>(resolved);
    }
    record.lineScale = static_cast<float>(lineScale);
    record.mark = static_cast<std::uint8_t>(record.mark | markBits);
  });
  if (markBits != 0) marked = true;
  ++imp.entitiesAdded;
  ++pendingProgress;
  return true;
}

DxfMatrix DxfImportState::EntityFrame() const {
  DxfMatrix m;
  ArbitraryAxisFrame(extrusion.x, extrusion.y, extrusion.z, m);
  return m;
}

int CHVImport::ImportDwgDxfFile(const std::string& path, const std::string& dataFile) {
  m_lastError.clear();
  entitiesAdded = 0;
  if (!IsValid() || !document) {
    m_lastError = platform::ResString(kMsgOutOfMemory, kOutOfMemoryText);
    return 0;
  }
  DxfToolkitSession session;
  if (!session.Start(dataFile, m_lastError)) return 0;
  platform::DxfToolkit& toolkit = session.toolkit;
  toolkit.SetOptions(0);
  toolkit.SelectDefaultReaders();
  // Each of these kinds makes one entity of the drawing: once the entities
  // section holds more of them than the drawing has room for, the one over
  // cannot be kept, and the rest of the file need not be read to know it.
  const std::int64_t room =
      std::min<std::int64_t>(maxEntities, std::int64_t{EntityTable::kPerBlock} * EntityTable::kMaxBlocks -
                                              document->GetEntityCount());
  toolkit.SetEntityLimit(platform::DxfEntityLimit{
      static_cast<std::uint64_t>(std::max<std::int64_t>(room, 0)),
      {"LINE", "POINT", "TRACE", "SOLID", "RAY", "XLINE", "3DFACE"}});
  const ConversionBlockScope block(*this);
  // The pass over the file: the bar shows how far it has come, and Cancel
  // or Esc stops it.
  toolkit.SetProgress([this](std::uint64_t done, std::uint64_t total) {
    if (progressDialog && ProgressDue()) {
      progressDialog->ShowDlgItem(CProgressDialog::kBarControl, true);
      progressDialog->UpdateProgress(total > 0 ? static_cast<int>(done * 100 / total) : 0, 100, 0, 100);
      progressDialog->PumpMessages();
      if (progressDialog->cancelFlag) cancelRequested = true;
    }
    return !cancelRequested;
  });
  // The file is read once: the open checks the tables and blocks, and the
  // walk of model space checks the entities and the rest of the file as it
  // converts. Should that walk meet what only an open that checks first
  // gives in the same order, the import starts again that way.
  ImportAttempt attempt = ImportDxfOnce(toolkit, path, true);
  if (attempt == ImportAttempt::kNeedsCheckingOpen) {
    entitiesAdded = 0;
    attempt = ImportDxfOnce(toolkit, path, false);
  }
  toolkit.SetProgress({});
  return attempt == ImportAttempt::kImported;
}

CHVImport::ImportAttempt CHVImport::ImportDxfOnce(platform::DxfToolkit& toolkit, const std::string& path,
                                                  bool checkInWalk) {
  m_lastError.clear();
  toolkit.SetCheckInWalk(checkInWalk && checkDxfInWalk);
  platform::DxfHandle drawing = toolkit.OpenDrawing(path);
  const auto hideBar = [this] {
    if (progressDialog) progressDialog->ShowDlgItem(CProgressDialog::kBarControl, false);
  };
  hideBar();
  if (!drawing) {
    // A cancel leaves no message.
    if (toolkit.LastError() != platform::DxfError::kCancelled) m_lastError = toolkit.LastErrorText();
    return ImportAttempt::kFailed;
  }

  if (drawing->StoppedAtLimit()) {
    // The open that checked first went past the room: nothing of the file
    // can be kept, and converting what comes before would only be undone.
    m_lastError = DrawingFullMessage();
    return ImportAttempt::kFailed;
  }
  ImportRollback rollback(*document);
  PointMarkScope pointMarks;
  DxfImportState state(*this, *drawing);
  bool ok = state.ReadDwgHeader();
  if (ok) state.ReadDwgLayers();
  ok = ok && state.ReadDwgBlocks() && state.ConvertSpace("*PAPER_SPACE") && state.ConvertSpace("*MODEL_SPACE");
  hideBar();
  if (drawing->NeedsCheckingOpen()) return ImportAttempt::kNeedsCheckingOpen;
  if (ok && cancelRequested) {
    // The walk's progress call took the cancel.
    state.error.clear();
    ok = false;
  }
  if (ok && state.marked) {
    // The centre lines of wide polylines go; their outlines stay. New
    // records start unmarked, so only a marked import has marks to clear.
    const std::int32_t count = document->GetEntityCount();
    bool centres = false;
    for (std::int32_t i = rollback.FirstNew(); i < count; ++i)
      centres |= (document->GetEntityFlags(i) & kMarkCentreLine) != 0;
    if (centres) DeleteNewMarkedEntities(*document, rollback.FirstNew(), kMarkCentreLine);
    for (std::int32_t i = rollback.FirstNew(); i < document->GetEntityCount(); ++i) document->SetEntityFlags(i, 0);
  }
  if (drawing->StoppedAtLimit() && !cancelRequested) {
    // The file holds more than the room (the walk may have ended before
    // the entity over it, checking ahead): that is the message, as from an
    // open that checks first, whatever the conversion met before.
    state.error = DrawingFullMessage();
    ok = false;
  }
  if (!ok) {
    m_lastError = state.error;
    if (!drawing->CheckedWhole() && !cancelRequested) {
      // The conversion stopped before the walk had checked the file: a
      // damaged file gives its own message, and one past the room the
      // drawing-full message, as an open that checks first.
      toolkit.SetCheckInWalk(false);
      const platform::DxfHandle checked = toolkit.OpenDrawing(path);
      if (!checked && toolkit.LastError() != platform::DxfError::kCancelled) m_lastError = toolkit.LastErrorText();
      if (checked && checked->StoppedAtLimit()) m_lastError = DrawingFullMessage();
      hideBar();
    }
    return ImportAttempt::kFailed;
  }
  notImportedText.clear();
  if (!state.notImported.empty()) {
    std::string list;
    for (const auto& [kind, n] : state.notImported) list += (list.empty() ? "" : ", ") + kind + " " + std::to_string(n);
    notImportedText = FormatExchangeMessage(kMsgNotImported, "Not imported: %s", list);
  }
  document->UpdateLayerUsage();
  // An import that added nothing leaves the layer names as they were.
  if (document->GetEntityCount() > rollback.FirstNew()) rollback.Keep();
  return ImportAttempt::kImported;
}

int CHVImport::ImportDwgDxf(std::uint16_t commandId) {
  if (!document) return 0;
  CHALVApp* app = HalvApp();
  const bool dxf = commandId == kCmdImportDxf;
  std::string name;
  document->GetCommandText(name);
  if (!name.empty()) {
    AppendDefaultExtension(name, platform::ResString(dxf ? kDxfExtensionString : kDefaultExtensionString,
                                                     dxf ? ".DXF" : ".DWG"));
    if (!FileReadable(name)) {
      std::string text = platform::ResString(kMsgNotFound, "%s was not found!");
      if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
      ShowMessage(text);
      return 0;
    }
  } else {
    platform::FileDialogRequest request;
    request.title = dxf ? platform::ResString(kDxfImportTitle, "Import DXF File")
                        : platform::ResString(kDwgImportTitle, "Import DWG File");
    request.flags = platform::kOfnHideReadOnly | platform::kOfnFileMustExist;
    request.filters = platform::ParseFilterText(
        dxf ? platform::ResString(kDxfFilterString, "AutoCAD DXF (*.dxf)|*.dxf|All Files (*.*)|*.*||")
            : platform::ResString(kDwgFilterString, "AutoCAD DWG (*.dwg)|*.dwg|All Files (*.*)|*.*||"));
    request.defaultExtension = dxf ? "DXF" : "DWG";
    if (app) request.startFolder = app->m_exchange.dwgFolder;
    platform::FileDialogResult result;
    {
      ModalScope modal(AppMainFrame());
      CMainFrame* frame = AppMainFrame();
      result = platform::RunFileDialog(request, frame ? frame->Window() : nullptr,
                                       app ? app->m_fileDialogPresenter : platform::FileDialogPresenter{});
    }
    // A cancelled dialog keeps the folder it had.
    if (!result.confirmed || result.paths.empty()) {
      document->m_engine.quietFailure = true;
      return 0;
    }
    name = result.paths.front();
    if (app) CHALVApp::GetPathDirectory(name, app->m_exchange.dwgFolder);
  }
  document->SetCommandText(name);

  // The progress window, where there is a window system to show it.
  std::unique_ptr<CProgressDialog> progress;
  if (app && platform::HaveWindowSystem()) {
    CMainFrame* frame = AppMainFrame();
    progress = std::make_unique<CProgressDialog>(app->m_messageLoop, frame ? frame->Window() : nullptr);
    progress->Create();
    progress->SetCaption(dxf ? platform::ResString(kDxfCaption, "Halvorine DXF Import")
                             : platform::ResString(kDwgCaption, "Halvorine DWG Import"));
    progress->SetDlgItemText(3942, platform::ResString(kImportingString, "Importing..."));
    progress->SetDlgItemText(3943, name);
    progress->SetDlgItemText(3945, platform::ResString(kCreatedString, "Entities Created: "));
    progress->ShowDlgItem(CProgressDialog::kBarControl, false);
    progressDialog = progress.get();
  }
  const int result = ImportDwgDxfFile(name, ExchangeDataFile());
  progressDialog = nullptr;
  progress.reset();
  if (!result) {
    // A cancel leaves no message: it needs no more words.
    ShowMessage(m_lastError);
    document->m_engine.quietFailure = true;
  } else {
    ReportNotImported();
  }
  return result;
}
