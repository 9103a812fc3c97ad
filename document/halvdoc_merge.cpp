// Merge: the first stage that reads a drawing file's outline into the drag
// box while the user places it, and the insert of the whole drawing at the
// entered points from the command's completion (Merge and the insert at
// handle points share it).
//
// A drawing that is open in a window is taken as that window shows it (its
// current entities, saved or not), not from the file on disk. Only native
// and old binary drawings are read; any other file is reported when it is
// inserted.

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "app/commandids.h"
#include "app/halvapp.h"
#include "core/inifile.h"
#include "core/pointbuffer.h"
#include "core/scopedvalue.h"
#include "document/completionbuilders.h"
#include "document/halvdoc.h"
#include "document/insertdragbox.h"
#include "document/mergestage.h"
#include "document/readhost.h"
#include "files/asciiread.h"
#include "files/nativeread.h"
#include "files/nativewrite.h"
#include "files/oldbinary.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "frame/mainframe.h"
#include "platform/storage/compoundfile.h"
#include "platform/window/messages.h"
#include "platform/system/paths.h"
#include "platform/system/stringtable.h"
#include "view/halvview.h"
#include "view/pointframes.h"
#include "view/zoom.h"

namespace {

constexpr std::uint16_t kFinishCancel = 0x0004;
// Input origin of a merge the program posted itself after a file was dropped.
constexpr std::uint16_t kOriginDroppedFile = platform::kOriginFile;
// The open dialog: its title and its flags (hide read-only, path and file
// must exist).
constexpr unsigned kOpenTitleString = 61440;
constexpr std::uint32_t kOpenDialogFlags = 0x1041;
constexpr std::size_t kMaxFileName = 260;
constexpr unsigned kDefaultExtensionString = 78;
constexpr std::string_view kDefaultExtension = ".HV";

constexpr unsigned kMsgNotFound = 64009;
constexpr std::string_view kMsgNotFoundText = "%s was not found!";
constexpr unsigned kMsgNotDrawing = 64966;
constexpr std::string_view kMsgNotDrawingText = "%s cannot be read as a Halvorine drawing.\nNothing was merged.";

void ReportWithName(unsigned id, std::string_view fallback, const std::string& name) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  std::string text = platform::ResString(id, fallback);
  if (const std::size_t at = text.find("%s"); at != std::string::npos) text.replace(at, 2, name);
  CMainFrame* frame = AppMainFrame();
  const std::int32_t modal = frame ? frame->m_nModal : 0;
  if (frame) frame->m_nModal = 1;
  app->ShowMessageBox(text);
  if (frame) frame->m_nModal = modal;
}

// The default drawing extension added to a name without one. File names
// are case-sensitive here: when only the lower-case form of the extension
// names an existing file, that one is taken.
void AddDrawingExtension(std::string& fileName) {
  const std::string extension = platform::ResString(kDefaultExtensionString, kDefaultExtension);
  const std::string bare = fileName;
  if (!AppendDefaultExtension(fileName, extension) || fileName == bare || platform::FileExists(fileName)) return;
  std::string lower = extension;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (platform::FileExists(bare + lower)) fileName = bare + lower;
}

bool SamePath(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return false;
  if (a == b) return true;
  std::error_code ea;
  std::error_code eb;
  const std::filesystem::path pa = std::filesystem::weakly_canonical(a, ea);
  const std::filesystem::path pb = std::filesystem::weakly_canonical(b, eb);
  return !ea && !eb && pa == pb;
}

// The open drawing read from or saved to the file, or null.
CHALVDoc* FindOpenDrawing(const std::string& fileName) {
  const CHALVApp* app = HalvApp();
  if (!app || !app->m_pDocTemplate) return nullptr;
  const CHALVDocTemplate& docs = *app->m_pDocTemplate;
  for (std::size_t i = 0; i < docs.DocumentCount(); ++i) {
    CHALVDoc* doc = docs.Document(i);
    if (doc && SamePath(doc->GetPathName(), fileName)) return doc;
  }
  return nullptr;
}

// The open drawing's current state as a native stream, its handle points
// included; nullopt when it could not be written.
std::optional<std::vector<std::uint8_t>> CurrentDrawingStream(CHALVDoc& source) {
  NativeSaveSwitches switches = NativeSaveSwitches::FromApp(HalvApp());
  switches.selectionOnly = false;
  switches.projection2D = false;
  switches.hiddenLineRemoval = false;
  switches.saveHandles = true;
  MemoryTagSink out;
  if (!WriteNativeDrawing(out, source, nullptr, switches, nullptr, nullptr)) return std::nullopt;
  return out.bytes();
}

// Where a merge reads its drawing from: an open drawing's current state or
// the file's "Contents" stream, from its drawing header on.
class MergeSource {
 public:
  enum class Kind { kReady, kNotFound, kNotDrawing };

  explicit MergeSource(const std::string& fileName) {
    if (CHALVDoc* open = FindOpenDrawing(fileName)) {
      m_bytes = CurrentDrawingStream(*open);
      if (m_bytes) {
        m_memory.emplace(*m_bytes);
        m_kind = HasDrawingHeader(*m_bytes) ? Kind::kReady : Kind::kNotDrawing;
        return;
      }
    }
    if (!platform::FileExists(fileName)) {
      m_kind = Kind::kNotFound;
      return;
    }
    if (!IsDrawingStorage(fileName)) return;
    platform::StorageError error = platform::StorageError::kOk;
    m_file = platform::CompoundFile::Open(fileName, false, &error);
    if (!m_file.IsOpen()) return;
    m_stream = m_file.Root().OpenStream(kContentsStream, &error);
    if (!m_stream.IsOpen()) return;
    m_fileSource.emplace(m_stream);
    m_kind = Kind::kReady;
  }
  MergeSource(const MergeSource&) = delete;
  MergeSource& operator=(const MergeSource&) = delete;

  Kind kind() const { return m_kind; }
  // Valid while kind() is kReady.
  TagSource& in() { return m_memory ? static_cast<TagSource&>(*m_memory) : *m_fileSource; }

 private:
  Kind m_kind = Kind::kNotDrawing;
  std::optional<std::vector<std::uint8_t>> m_bytes;
  std::optional<MemoryTagSource> m_memory;
  platform::CompoundFile m_file;
  platform::Stream m_stream;
  std::optional<StreamTagSource> m_fileSource;
};

// The reader's services for a merge: the document's caches and the merge
// box's "Use original scale".
class MergeReadHost : public DocumentReadHost {
 public:
  bool UseOriginalScale() override {
    const CHALVApp* app = HalvApp();
    return app && app->m_inputSettings.mergeOriginalScale;
  }
};

// How a drawing of a format that is no compound file was merged.
enum class ForeignRead { kComplete, kPartly, kNotDrawing };

constexpr unsigned kMsgReadIncomplete = 64420;
constexpr std::string_view kMsgReadIncompleteText =
    "The drawing could not be read completely.\nOnly the part before the damage was loaded.";

bool NameSays2D(const std::string& fileName) {
  std::string upper = fileName;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper.size() >= 4 && upper.compare(upper.size() - 4, 4, ".HV2") == 0;
}

// The old binary reader tells the user itself of a reading that stopped
// early.
ForeignRead MergeOldBinaryDrawing(CHALVDoc& doc, const std::string& fileName, std::uint16_t commandId,
                                  const PointRecord* points, int count) {
  if (!IsOldBinaryFile(fileName)) return ForeignRead::kNotDrawing;
  OldBinaryFileSource in(fileName);
  OldBinaryReadStatus status;
  {
    const ScopedValue<std::uint16_t> running(doc.m_wRunningCommand, commandId);
    MergeReadHost host;
    CHALVRetrieveBinary reader(doc, &host);
    status = reader.ReadDrawing(in, points, count);
  }
  if (status == OldBinaryReadStatus::kComplete) return ForeignRead::kComplete;
  if (status == OldBinaryReadStatus::kRefused) return ForeignRead::kNotDrawing;
  return ForeignRead::kPartly;
}

ForeignRead MergeAsciiDrawing(CHALVDoc& doc, const std::string& fileName, std::uint16_t commandId,
                              const PointRecord* points, int count) {
  ascii::AsciiFileSource in(fileName);
  if (!in.IsOpen()) return ForeignRead::kNotDrawing;
  AsciiReadStatus status;
  {
    const ScopedValue<std::uint16_t> running(doc.m_wRunningCommand, commandId);
    MergeReadHost host;
    CHALVRetrieveAscii reader(doc, &host);
    status = reader.ReadDrawing(in, points, count, NameSays2D(fileName));
  }
  if (status == AsciiReadStatus::kComplete) return ForeignRead::kComplete;
  if (status == AsciiReadStatus::kNotDrawing) return ForeignRead::kNotDrawing;
  if (status != AsciiReadStatus::kCancelled) ReportWithName(kMsgReadIncomplete, kMsgReadIncompleteText, fileName);
  return ForeignRead::kPartly;
}

// A file that is no compound file: each reader of the other formats is
// tried in turn until one finds a drawing in it.
ForeignRead MergeNonStorageFile(CHALVDoc& doc, const std::string& fileName, std::uint16_t commandId,
                                const PointRecord* points, int count) {
  ForeignRead read = ForeignRead::kNotDrawing;
  if (read == ForeignRead::kNotDrawing) read = MergeOldBinaryDrawing(doc, fileName, commandId, points, count);
  if (read == ForeignRead::kNotDrawing) read = MergeAsciiDrawing(doc, fileName, commandId, points, count);
  return read;
}

bool OldBinaryDrawingExtents(CHALVDoc& doc, const std::string& fileName, InsertPreviewBlock& preview) {
  if (!IsOldBinaryFile(fileName)) return false;
  OldBinaryFileSource in(fileName);
  return CHALVRetrieveBinary(doc).ReadDrawingExtents(in, preview);
}

bool AsciiDrawingExtents(CHALVDoc& doc, const std::string& fileName, InsertPreviewBlock& preview) {
  ascii::AsciiFileSource in(fileName);
  CHALVRetrieveAscii reader(doc);
  return in.IsOpen() && reader.ReadDrawingExtents(in, preview);
}

// The drag box of a file that is no compound file, from the first reader
// that finds a drawing in it.
bool NonStorageExtents(CHALVDoc& doc, const std::string& fileName, InsertPreviewBlock& preview) {
  bool read = false;
  if (!read) read = OldBinaryDrawingExtents(doc, fileName, preview);
  if (!read) read = AsciiDrawingExtents(doc, fileName, preview);
  return read;
}

// The completion of Merge (10043) and of the insert at handle points
// (10185): the application's merge file read into the document, placed so
// that its handle points land on the entered ones. 0 when the file cannot
// be found or read as a drawing (reported) or its read stopped early.
int InsertDrawingFile(CHALVDoc& doc, std::uint16_t commandId, PointRecord* points, std::int32_t count) {
  CHALVApp* app = HalvApp();
  const std::string fileName = app ? app->GetInsertFileName() : std::string();
  MergeSource source(fileName);
  if (source.kind() == MergeSource::Kind::kNotFound) {
    ReportWithName(kMsgNotFound, kMsgNotFoundText, fileName);
    return 0;
  }
  const bool foreign = source.kind() == MergeSource::Kind::kNotDrawing && !platform::IsCompoundFile(fileName);
  if (source.kind() == MergeSource::Kind::kNotDrawing && !foreign) {
    ReportWithName(kMsgNotDrawing, kMsgNotDrawingText, fileName);
    return 0;
  }

  int mapped = count;
  if (count > 0) BuildHandleTransform(doc, points, mapped, 1, app && app->m_inputSettings.mergeOriginalScale);
  const bool insertAtHandles = commandId == kCmdInsertWithHandles;
  if (insertAtHandles) {
    doc.DrawSelectionHandles(2);
    doc.ClearSelection(0);
    doc.SetHandlePoints(points, count > 0 ? mapped : 0);
  }

  if (foreign) {
    const ForeignRead read =
        MergeNonStorageFile(doc, fileName, commandId, count > 0 ? points : nullptr, count > 0 ? mapped : 0);
    if (read == ForeignRead::kNotDrawing) ReportWithName(kMsgNotDrawing, kMsgNotDrawingText, fileName);
    if (read != ForeignRead::kComplete) return 0;
  } else {
    NativeReadStatus status;
    {
      const ScopedValue<std::uint16_t> running(doc.m_wRunningCommand, commandId);
      MergeReadHost host;
      CRetrieveBinary reader(doc, &host);
      status = reader.ReadDrawing(source.in(), count > 0 ? points : nullptr, count > 0 ? mapped : 0);
    }
    if (status != NativeReadStatus::kComplete) return 0;
  }

  if (insertAtHandles) {
    if (doc.GetEntityCount() > 0) {
      doc.RebuildSelectionList();
      if (doc.Handles().count == 0) {
        PointRecord bounds[2]{};
        doc.GetDrawingBounds(bounds, 0, 1, 1);
        PointRecord centre{};
        centre.x = (bounds[0].x + bounds[1].x) / 2;
        centre.y = (bounds[0].y + bounds[1].y) / 2;
        centre.z = (bounds[0].z + bounds[1].z) / 2;
        doc.SetHandlePoints(&centre, 1);
      }
    } else {
      doc.SetHandlePoints(nullptr, 0);
    }
  }
  doc.SetModifiedFlag(true);
  doc.SetCommandFileName(fileName);
  return 1;
}

}  // namespace

int InsertSymbolFile(CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count);

void RegisterMergeCompletion() {
  SetCompletionBuilder(kCmdMerge, InsertDrawingFile);
  SetCompletionBuilder(kCmdInsertWithHandles, InsertDrawingFile);
  SetCompletionBuilder(kCmdLoadSymbol, InsertSymbolFile);
}

void CHALVApp::SetMergeFileName(std::string_view fileName) {
  m_strMergeFileName.assign(fileName.substr(0, kMaxFileName));
}

// ---- The first stage ------------------------------------------------------------------

namespace {

// The drag box of the drawing file (or of the open drawing of that path),
// relative to its lower corner; a file that is neither there nor open is
// reported and the command cancelled (-1); 0 when it is no drawing.
int ReadInsertDragBox(CHALVDoc& doc, const std::string& fileName, bool keepMergeName) {
  CHALVApp* app = HalvApp();
  MergeSource source(fileName);
  if (source.kind() == MergeSource::Kind::kNotFound) {
    ReportWithName(kMsgNotFound, kMsgNotFoundText, fileName);
    doc.ExecuteCommand(doc.m_wRunningCommand, kFinishCancel, 0, nullptr);
    return -1;
  }
  if (app && keepMergeName) app->SetMergeFileName(fileName);
  InsertPreviewBlock preview;
  if (source.kind() == MergeSource::Kind::kNotDrawing && !platform::IsCompoundFile(fileName)) {
    if (!NonStorageExtents(doc, fileName, preview)) return 0;
  } else {
    if (source.kind() != MergeSource::Kind::kReady) return 0;
    CRetrieveBinary reader(doc);
    if (!reader.ReadDrawingExtents(source.in(), preview)) return 0;
  }
  SetInsertDragBox(preview, doc.m_dragPick.box);
  return 1;
}

}  // namespace

int CHALVDoc::LoadMergeExtents(const std::string& fileName) {
  // A file that is not a drawing is reported when it is inserted.
  return ReadInsertDragBox(*this, fileName, true);
}

void RunMergeFirstStage(CHALVDoc& doc, std::uint16_t reachedAs) {
  CHALVApp* app = HalvApp();
  if (!app) return;
  const CMainFrame* frame = AppMainFrame();
  const bool dropped = frame && frame->m_routing.inputOrigin == kOriginDroppedFile;
  if (!dropped && app->StartCommand(&doc, kCmdInsertDrawing, kStartEndRunning) == 0) return;

  std::string fileName;
  if (doc.GetCommandText(fileName) && !fileName.empty()) {
    AddDrawingExtension(fileName);
  } else {
    char buffer[kMaxFileName + 1] = {};
    if (!app->PromptOpenDrawing(buffer, sizeof buffer, kOpenTitleString, kOpenDialogFlags)) {
      doc.ExecuteCommand(doc.m_wRunningCommand, kFinishCancel, 0, nullptr);
      return;
    }
    fileName = buffer;
    doc.SetCommandText(fileName);
    CHALVZoom(&doc).UpdateAllViewsNow();
  }
  // A file that is not there has cancelled the command.
  if (doc.LoadMergeExtents(fileName) < 0) return;
  const std::uint16_t dragging = reachedAs == kCmdInsertWithHandles ? kCmdInsertWithHandles : kCmdMerge;
  doc.m_wRunningCommand = dragging;
  if (CHALVView* view = doc.ActiveDrawingView()) view->DrawCrossCursor(view->cursorPoint);
  doc.RefreshCommandFeedback(dragging);
}

void CHALVDoc::OnMerge() { RunMergeFirstStage(*this, kCmdMerge); }

// ---- Symbols ----------------------------------------------------------------------------

namespace {

constexpr unsigned kMsgNoSymbol = 64318;
constexpr std::string_view kMsgNoSymbolText = "Only a binary file can be loaded as a symbol";
// The missing-file skip masks a symbol insert clears: pictures, symbols,
// other linked files.
constexpr std::int32_t kInsertSkipMasks = 0x16 | 0x08 | 0x64;
constexpr int kSymbolAcquireFlags = 9;
constexpr std::int8_t kSymbolEmbedded = 1;
constexpr std::int8_t kSymbolReferenced = 2;
constexpr int kSymbolFrameCount = 4;
// The symbol dialog's results.
constexpr int kChoseExploded = 2;
constexpr int kChoseSymbol = 3;

// Puts the document's missing-file skip masks back when the insert ends.
class SkipMaskScope {
 public:
  explicit SkipMaskScope(CHALVDoc& doc) : doc_(doc), saved_(doc.m_missingFiles.skipMasks) {
    doc_.m_missingFiles.skipMasks &= ~kInsertSkipMasks;
  }
  ~SkipMaskScope() {
    doc_.m_missingFiles.skipMasks = (doc_.m_missingFiles.skipMasks & ~kInsertSkipMasks) | (saved_ & kInsertSkipMasks);
  }
  SkipMaskScope(const SkipMaskScope&) = delete;
  SkipMaskScope& operator=(const SkipMaskScope&) = delete;

 private:
  CHALVDoc& doc_;
  std::int32_t saved_;
};

}  // namespace

int InsertSymbolFile(CHALVDoc& doc, std::uint16_t, PointRecord* points, std::int32_t count) {
  std::string name;
  doc.GetCommandText(name);
  return doc.InsertSymbol(name, points, count);
}

int CHALVDoc::LoadSymbolExtents(const std::string& fileName) {
  const int read = ReadInsertDragBox(*this, fileName, false);
  if (read < 0) return -1;
  if (read == 0) {
    ReportWithName(kMsgNoSymbol, kMsgNoSymbolText, fileName);
    ExecuteCommand(m_wRunningCommand, kFinishCancel, 0, nullptr);
    return 0;
  }
  return 1;
}

int CHALVDoc::InsertSymbol(const std::string& fileName, const PointRecord* points, std::int32_t count) {
  std::string name = fileName;
  AddDrawingExtension(name);
  if (name.empty() || count < 0 || count + kSymbolFrameCount > kCommandMaxPoints ||
      count + kSymbolFrameCount > PointWorkBuffer::kCapacity)
    return 0;
  const SkipMaskScope masks(*this);
  // A missing file asks again during this insert.
  ClearLoadingSymbolSet();
  if (!AcquireSymbol(name, name, kSymbolAcquireFlags)) {
    RemoveSymbol(name);
    return 0;
  }
  // The append expands the points in place: it needs a whole work buffer.
  std::vector<PointRecord> placed(static_cast<std::size_t>(PointWorkBuffer::kCapacity));
  for (std::int32_t i = 0; i < count; ++i) placed[static_cast<std::size_t>(kSymbolFrameCount + i)] = points[i];
  if (!AddEntity(kEntSymbol, placed.data(), count + kSymbolFrameCount, name, 0)) {
    // Ours was the only reference: the symbol leaves the cache with it.
    RemoveSymbol(name);
    return 0;
  }
  const std::int32_t entity = GetEntityCount() - 1;
  EntityRecord record{};
  GetEntityRecord(entity, record);
  const CHALVApp* app = HalvApp();
  record.lineType = app && app->m_fileCommandState.loadFileReferenceOnly ? kSymbolReferenced : kSymbolEmbedded;
  PutEntityRecord(entity, record);
  UpdateSymbolExtents(entity);
  if (CHALVView* view = ActiveDrawingView()) view->RedrawEntityInViews(entity, 0);
  return 1;
}

void CHALVDoc::OnInsertSymbolFile() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  char buffer[kMaxFileName + 1] = {};
  const int chosen = app->PromptLoadSymbolFile(buffer, sizeof buffer, kOpenTitleString, kOpenDialogFlags, false);
  CHALVZoom(this).UpdateAllViewsNow();
  const std::string name = buffer;
  if (chosen == kChoseSymbol) {
    if (app->StartCommand(this, kCmdLoadSymbol, kStartEndRunning) == 0) return;
    SetCommandText(name);
    if (LoadSymbolExtents(name) <= 0) return;
  } else if (chosen == kChoseExploded) {
    const CMainFrame* frame = AppMainFrame();
    const bool dropped = frame && frame->m_routing.inputOrigin == kOriginDroppedFile;
    if (!dropped && app->StartCommand(this, kCmdMerge, kStartEndRunning) == 0) return;
    SetCommandText(name);
    if (LoadMergeExtents(name) < 0) return;
  } else {
    return;
  }
  RefreshCommandFeedback(m_wRunningCommand);
}

void CHALVDoc::OnLoadSymbol() {
  CHALVApp* app = HalvApp();
  if (!app) return;
  const CMainFrame* frame = AppMainFrame();
  const std::uint16_t origin = frame ? frame->m_routing.inputOrigin : 0;
  // Keys, dropped files and user-menu symbols have started it already.
  const bool started = origin == platform::kOriginAccelerator || origin == kOriginDroppedFile ||
                       origin == platform::kOriginUserMenu;
  if (!started && app->StartCommand(this, kCmdLoadSymbol, kStartEndRunning) == 0) return;
  std::string name;
  if (GetCommandText(name) && !name.empty()) {
    AddDrawingExtension(name);
  } else {
    char buffer[kMaxFileName + 1] = {};
    if (!app->PromptLoadSymbol(buffer, sizeof buffer, kOpenTitleString, kOpenDialogFlags)) {
      ExecuteCommand(m_wRunningCommand, kFinishCancel, 0, nullptr);
      return;
    }
    name = buffer;
    SetCommandText(name);
    CHALVZoom(this).UpdateAllViewsNow();
  }
  if (LoadSymbolExtents(name) <= 0) return;
  RefreshCommandFeedback(m_wRunningCommand);
}
