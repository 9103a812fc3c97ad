#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <system_error>
#include <utility>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/readhost.h"
#include "files/asciiread.h"
#include "files/nativeread.h"
#include "files/oldbinary.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "platform/storage/compoundfile.h"
#include "platform/memory/memory.h"
#include "platform/system/paths.h"

// ---- The document's picture operations -------------------------------------------

int CHALVDoc::AcquirePicture(std::string_view key, const std::string& file, int flags) {
  return m_linkedFiles.pictures.Acquire(key, file, flags) ? 1 : 0;
}

void CHALVDoc::RemovePicture(std::string_view name) { m_linkedFiles.pictures.Remove(name); }

int CHALVDoc::GetPicture(std::string_view name, PictureRecord& out) const {
  return m_linkedFiles.pictures.Get(name, out) ? 1 : 0;
}

void CHALVDoc::SetPictureState(std::int32_t value, const char* name) { m_linkedFiles.pictures.SetState(value, name); }

int CHALVDoc::AddPictureFromData(const std::uint8_t* data, std::size_t size, std::string_view name) {
  return m_linkedFiles.pictures.AddFromData(data, size, name) ? 1 : 0;
}

int CHALVDoc::CreateBlankPicture(int width, int height, std::string_view name) {
  return m_linkedFiles.pictures.CreateBlank(width, height, name) ? 1 : 0;
}

void CHALVDoc::MakeUniquePictureName(std::string& out) {
  std::minstd_rand random(static_cast<std::minstd_rand::result_type>(std::time(nullptr)));
  CHALVApp* app = HalvApp();
  // The stamp makes the name new for this run; the check against the cache
  // covers a run without an application object.
  do {
    const unsigned stamp = app ? app->WaitForNewTimeStamp() : 0u;
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "#%dpicture%u", static_cast<int>(random() & 0x7FFF), stamp);
    out = buffer;
  } while (m_linkedFiles.pictures.Contains(out));
}

void CHALVDoc::ClearPictureCache() { m_linkedFiles.pictures.Clear(); }

// ---- The document's symbol operations --------------------------------------------

int CHALVDoc::AcquireSymbol(std::string_view key, const std::string& file, int flags) {
  const SymbolCache::Loader load = [this](const std::string& path, SymbolRecord& out) {
    return LoadSymbolFile(out, path) != 0;
  };
  return m_linkedFiles.symbols.Acquire(key, file, flags, load) ? 1 : 0;
}

void CHALVDoc::RemoveSymbol(std::string_view name) { m_linkedFiles.symbols.Remove(name); }

void CHALVDoc::RegisterSymbol(platform::MemHandle block, std::uint32_t size, std::string_view name) {
  // The block is ours to free; the cache keeps a copy of its bytes.
  const platform::MemBlockOwner owned(block);
  if (!owned || m_linkedFiles.symbols.Contains(name)) return;
  SymbolDefinitionBytes definition;
  {
    const platform::MemLockGuard<const std::uint8_t> bytes(owned.get());
    if (!bytes || size > platform::MemSize(owned.get())) return;
    definition.assign(bytes.get(), bytes.get() + size);
  }
  m_linkedFiles.symbols.Register(std::move(definition), name);
}

int CHALVDoc::FindSymbol(std::string_view name, SymbolRecord& out) const {
  return m_linkedFiles.symbols.Find(name, out) ? 1 : 0;
}

void CHALVDoc::SetSymbolState(std::int32_t value, const char* name) { m_linkedFiles.symbols.SetState(value, name); }

// Definitions are shared: dropping the record's reference frees the bytes
// once nothing else holds them.
void CHALVDoc::FreeSymbolDefinition(SymbolRecord& record) const {
  record.definition.reset();
  record.size = 0;
}

void CHALVDoc::ClearSymbolCache() { m_linkedFiles.symbols.Clear(); }

namespace {

// The name under which a file is marked as being read.
std::string LoadingName(const std::string& file) {
  std::error_code ec;
  const std::filesystem::path canonical = std::filesystem::weakly_canonical(file, ec);
  return ec ? file : canonical.string();
}

// A symbol block read into movable memory, as a validated shared definition.
bool TakeDefinition(SymbolCacheRecord& read, SymbolRecord& out) {
  const platform::MemBlockOwner owned(std::exchange(read.block, nullptr));
  if (!owned) return false;
  bool ok = false;
  {
    platform::MemLockGuard<std::uint8_t> bytes(owned.get());
    if (bytes.get() != nullptr && read.size <= platform::MemSize(owned.get())) {
      auto definition = std::make_shared<SymbolDefinitionBytes>(bytes.get(), bytes.get() + read.size);
      if (symbolblock::Validate(*definition)) {
        out = SymbolRecord{};
        out.size = read.size;
        out.definition = std::move(definition);
        ok = true;
      }
    }
  }
  return ok;
}

// The caches' services for a symbol file's read; its messages (entities
// left out, say) name the file.
class SymbolReadHost final : public DocumentReadHost {
 public:
  explicit SymbolReadHost(const std::string& file) : m_file(file) {}
  void ReportProblem(std::string_view message) override {
    DocumentReadHost::ReportProblem(m_file + "\n\n" + std::string(message));
  }

 private:
  const std::string& m_file;
};

bool ReadOldBinarySymbol(CHALVDoc& doc, const std::string& file, SymbolCacheRecord& read) {
  if (!IsOldBinaryFile(file)) return false;
  OldBinaryFileSource in(file);
  SymbolReadHost host(file);
  CHALVRetrieveBinary reader(doc, &host);
  return reader.ReadSymbol(read, in);
}

bool ReadAsciiSymbol(CHALVDoc& doc, const std::string& file, SymbolCacheRecord& read) {
  ascii::AsciiFileSource in(file);
  if (!in.IsOpen()) return false;
  SymbolReadHost host(file);
  CHALVRetrieveAscii reader(doc, &host);
  return reader.ReadSymbol(read, in);
}

// A reader that found no symbol leaves no block for the next one.
void ForgetPartialSymbol(SymbolCacheRecord& read) {
  if (read.block) platform::MemFree(read.block);
  read = SymbolCacheRecord{};
}

// A symbol file that is no compound file: the first reader of the other
// formats that finds a drawing in it builds the definition.
bool ReadNonStorageSymbol(CHALVDoc& doc, const std::string& file, SymbolCacheRecord& read) {
  bool built = false;
  if (!built) built = ReadOldBinarySymbol(doc, file, read);
  if (!built) ForgetPartialSymbol(read);
  if (!built) built = ReadAsciiSymbol(doc, file, read);
  if (!built) ForgetPartialSymbol(read);
  return built;
}

}  // namespace

// ---- Symbol files ---------------------------------------------------------------------------

// Native compound drawings and the files of the other drawing formats are
// read as symbols.
int CHALVDoc::LoadSymbolFile(SymbolRecord& out, const std::string& file) {
  if (m_linkedFiles.symbols.Find(file, out)) return 1;
  const std::string loading = LoadingName(file);
  if (m_linkedFiles.symbols.IsLoading(loading)) {
    out = SymbolRecord{};
    return 1;
  }
  if (!platform::FileExists(file)) return 0;
  if (!platform::IsCompoundFile(file)) {
    m_linkedFiles.symbols.MarkLoading(loading);
    SymbolCacheRecord read;
    const bool built = ReadNonStorageSymbol(*this, file, read);
    m_linkedFiles.symbols.UnmarkLoading(loading);
    return built && TakeDefinition(read, out) ? 1 : 0;
  }
  platform::StorageError error = platform::StorageError::kOk;
  platform::CompoundFile compound = platform::CompoundFile::Open(file, false, &error);
  if (!compound.IsOpen()) return 0;
  platform::Stream contents = compound.Root().OpenStream(kContentsStream, &error);
  if (!contents.IsOpen()) return 0;
  StreamTagSource in(contents);
  if (!ReadDrawingHeader(in)) return 0;

  m_linkedFiles.symbols.MarkLoading(loading);
  SymbolCacheRecord read;
  bool ok = false;
  {
    SymbolReadHost host(file);
    CRetrieveBinary reader(*this, &host);
    ok = reader.ReadSymbol(read, in);
  }
  m_linkedFiles.symbols.UnmarkLoading(loading);
  if (!ok) {
    if (read.block) platform::MemFree(read.block);
    return 0;
  }
  return TakeDefinition(read, out) ? 1 : 0;
}
