#include "document/readhost.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/halvapp.h"
#include "core/entitytypes.h"
#include "document/halvdoc.h"
#include "frame/commandoptiondialog.h"
#include "frame/mainframe.h"
#include "frame/progress.h"
#include "frame/userbreak.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/storage/compoundfile.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"
#include "ui/dialogs/command/canceldialog.h"

namespace {

constexpr int kPictureList = 0;
constexpr int kSymbolList = 1;

// Takes a reference on a linked file under key. The file name comes from a
// drawing, so it is only looked for by the rules of ResolveLinkedFileName.
// When no file stands for it, a cached copy (embedded in the drawing, say)
// is kept rather than dropped by a reload that cannot succeed.
bool AcquireLinked(CHALVDoc& doc, std::string_view key, std::string_view fileName, int flags, bool symbol) {
  const std::string file = ResolveLinkedFileName(fileName, LinkedFileFolders(symbol ? kSymbolList : kPictureList));
  if (file.empty()) {
    const bool cached = symbol ? doc.Symbols().Contains(key) : doc.Pictures().Contains(key);
    if (!cached) return false;
    flags &= ~(kAcquireReload | kAcquireReloadData);
  }
  return (symbol ? doc.AcquireSymbol(key, file, flags) : doc.AcquirePicture(key, file, flags)) != 0;
}

// A found path, or the name itself when the search gives nothing.
std::string FoundPath(CHALVDoc& doc, std::string_view name, int type) {
  std::string path(name);
  doc.FindMissingLinkedFile(-1, path, type, 1, nullptr);
  return path;
}

void LoadReferenceOf(CHALVDoc& doc, const symbolblock::RecordView& view) {
  const EntityRecord& record = view.record;
  const std::string_view name = view.text;
  if (record.entityType == kEntBitmap) {
    if (record.lineType == 1) {
      AcquireLinked(doc, name, name, 5, false);
    } else {
      AcquireLinked(doc, name, FoundPath(doc, name, kEntBitmap), 9, false);
    }
  } else if (record.entityType == kEntSymbol) {
    if (record.lineType == 2) ReloadLinkedSymbol(doc, name);
    LoadSymbolReferences(doc, name);
  } else if ((record.entityType == kEntPlane || record.entityType == kEntGridHeader) &&
             record.texture.bytes[0] != 0) {
    std::string path(name);
    doc.FindMissingFile(path, 1);
  }
}

}  // namespace

bool ReloadLinkedSymbol(CHALVDoc& doc, std::string_view name) {
  return AcquireLinked(doc, name, FoundPath(doc, name, kEntSymbol), 9, true);
}

void LoadSymbolReferences(CHALVDoc& doc, std::string_view name) {
  SymbolRecord record;
  if (!doc.FindSymbol(name, record) || record.state > 0) return;
  const std::string key = LinkCache::Key(name);
  doc.SetSymbolState(record.state + 1, key.c_str());
  // The record's copy keeps the definition alive through the walk.
  symbolblock::ForEachRecord(record.Bytes(), [&](const symbolblock::RecordView& view) {
    LoadReferenceOf(doc, view);
    return true;
  });
  doc.SetSymbolState(record.state, key.c_str());
}

// ---- The reader's host ------------------------------------------------------------------------

bool DocumentReadHost::AcquireSymbol(CHALVDoc& doc, std::string_view name, int flags) {
  return AcquireLinked(doc, name, name, flags, true);
}

bool DocumentReadHost::AcquirePicture(CHALVDoc& doc, std::string_view name, int flags) {
  return AcquireLinked(doc, name, name, flags, false);
}

// The stored name is kept: it is the key the entity looks its file up by,
// and the acquire that follows finds the same file in the same folders.
bool DocumentReadHost::FindMissingLinkedFile(CHALVDoc& doc, std::string& name, int type) {
  std::string path = name;
  return doc.FindMissingLinkedFile(-1, path, type, 1, nullptr) != 0;
}

bool DocumentReadHost::FindMissingFile(CHALVDoc& doc, std::string& path) { return doc.FindMissingFile(path, 1) != 0; }

bool DocumentReadHost::CreateCancelStrip(CHALVDoc& doc) {
  CHALVApp* app = HalvApp();
  // A macro program drives the document itself; a strip of the reader's
  // own already stands.
  if (!app || doc.m_bSilentMode || dynamic_cast<CCancelOptionDialog*>(doc.m_engine.optionBoxes[0])) return false;
  m_pSetAsideBox = doc.m_engine.optionBoxes[0];
  m_bSetAsideShown = m_pSetAsideBox && m_pSetAsideBox->windowShown;
  if (m_bSetAsideShown) m_pSetAsideBox->ShowWindow(false);
  auto* strip = new CCancelOptionDialog(app->m_pMainWnd);
  // The view keeps the keyboard: the strip is there for its button.
  strip->activatesOnShow = false;
  doc.m_engine.optionBoxes[0] = strip;
  strip->Create(CCancelOptionDialog::kTemplate);
  return true;
}

namespace {

ProgressContext MainFrameProgress() {
  ProgressContext c;
  if (CMainFrame* frame = AppMainFrame()) {
    c.statusBar = frame->m_pStatusBar;
    c.progressBar = frame->m_pProgressBar;
    c.frame = frame->Window();
  }
  return c;
}

}  // namespace

void DocumentReadHost::ShowReadProgress(CHALVDoc&, std::uint64_t done, std::uint64_t total) {
  const ProgressContext progress = MainFrameProgress();
  if (!m_bProgressShown) {
    BeginProgress(progress);
    m_bProgressShown = true;
  }
  const int percent = total > 0 ? static_cast<int>(std::min(done, total) * 100 / total) : 0;
  ShowStatusProgress(progress, percent, 100, 0, 100);
}

void DocumentReadHost::DestroyCancelStrip(CHALVDoc& doc) {
  if (m_bProgressShown) {
    EndProgress(MainFrameProgress());
    m_bProgressShown = false;
  }
  if (!dynamic_cast<CCancelOptionDialog*>(doc.m_engine.optionBoxes[0])) return;
  doc.DestroyOptionBox(0);
  doc.m_engine.optionBoxes[0] = std::exchange(m_pSetAsideBox, nullptr);
  if (m_bSetAsideShown) doc.m_engine.optionBoxes[0]->ShowWindow(true);
  m_bSetAsideShown = false;
}

void DocumentReadHost::PumpMessages() { PumpPendingMessages(); }

void DocumentReadHost::LoadSymbolReferences(CHALVDoc& doc, std::string_view name) {
  ::LoadSymbolReferences(doc, name);
}

bool DocumentReadHost::IsSymbolCached(const CHALVDoc& doc, std::string_view name) {
  return doc.Symbols().Contains(name);
}

void DocumentReadHost::RegisterSymbol(CHALVDoc& doc, platform::MemHandle block, std::uint32_t size,
                                      std::string_view name) {
  doc.RegisterSymbol(block, size, name);
}

void DocumentReadHost::AddPictureFromData(CHALVDoc& doc, std::span<const std::uint8_t> data,
                                          std::string_view name) {
  doc.AddPictureFromData(data.data(), data.size(), name);
}

void DocumentReadHost::ClearLoadingSymbolSet(CHALVDoc& doc) { doc.ClearLoadingSymbolSet(); }

// ---- The writer's sources ---------------------------------------------------------------------

bool DocumentSaveSources::PictureImage(std::string_view fileName, std::vector<std::uint8_t>& out) const {
  PictureRecord record;
  if (!m_doc.GetPicture(fileName, record) || !record.image) return false;
  const auto format =
      record.image->SourceBitsPerPixel() <= 8 ? platform::ImageFileFormat::kBmp : platform::ImageFileFormat::kJpeg;
  return platform::ImageEncode(*record.image, format, out);
}

const std::vector<std::uint8_t>* DocumentSaveSources::SymbolDefinition(std::string_view fileName) const {
  return m_doc.Symbols().Definition(fileName);
}
