// Looking for linked files (pictures, symbols, textures) that are not where
// the drawing says, the document's drag-feedback choice and the reset of
// the linked-file state.

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "app/halvapp.h"
#include "document/halvdoc.h"
#include "document/readhost.h"
#include "files/nativeread.h"
#include "platform/system/paths.h"
#include "ui/dialogs/command/missingfiledialog.h"
#include "view/halvview.h"

namespace {

// A path that fits the 260-byte buffers of linked file names.
constexpr std::size_t kMaxLinkedPath = 259;

struct MissingKind {
  int searchList;          // search-path list of the application
  std::int32_t skipMask;   // set by Skip All
  std::int32_t searchBits; // set before the search paths are tried
};

constexpr MissingKind kPictureKind{0, 0x16, 0x04};
constexpr MissingKind kSymbolKind{1, 0x08, 0x02};
constexpr MissingKind kTextureKind{2, 0x64, 0x32};

std::string CurrentFolder() {
  std::error_code ec;
  const std::filesystem::path folder = std::filesystem::current_path(ec);
  return ec ? std::string() : folder.string();
}

// The search: path is replaced on success. With ask set the user is asked
// last; embed is set when the user asked for the file to be embedded.
bool SearchMissing(CHALVDoc& doc, std::string& path, const MissingKind& kind, bool ask, bool* embed = nullptr) {
  if (platform::FileExists(path)) return false;
  if ((doc.m_missingFiles.skipMasks & kind.skipMask) == kind.skipMask) return false;
  // The current folder and the program's folder first, then the search paths.
  const std::string nearFolders[] = {CurrentFolder(), platform::ProgramFolder()};
  std::string found = ResolveLinkedFileName(path, nearFolders);
  if (found.empty()) {
    doc.m_missingFiles.searchedBits |= kind.searchBits;
    std::vector<std::string> folders = LinkedFileFolders(kind.searchList);
    folders.erase(folders.begin(), folders.begin() + std::min<std::ptrdiff_t>(2, std::ssize(folders)));
    found = ResolveLinkedFileName(path, folders);
  }
  if (found.empty() && ask) {
    // The folder the user chose is remembered for the kind, so that the
    // drawing's later files, and the load that follows under the stored
    // name, are found there without a prompt.
    MissingFileAnswer answer;
    if (AskMissingFile(doc, kind.searchList, path, answer) && !answer.folder.empty()) {
      const std::string folders[] = {answer.folder};
      found = ResolveLinkedFileName(path, folders);
      if (!found.empty()) {
        if (CHALVApp* app = HalvApp()) app->AddSearchPath(kind.searchList, answer.folder);
        if (embed) *embed = answer.embed;
      }
    }
  }
  if (found.empty() || found.size() > kMaxLinkedPath) return false;
  path = std::move(found);
  return true;
}

}  // namespace

std::vector<std::string> LinkedFileFolders(int list) {
  std::vector<std::string> folders{CurrentFolder(), platform::ProgramFolder()};
  const CHALVApp* app = HalvApp();
  if (app && list >= 0 && list < CHALVApp::kSearchPathListCount) {
    for (const CHALVApp::SearchPathEntry& entry : app->m_searchPaths[static_cast<std::size_t>(list)]) {
      folders.push_back(entry.directory);
    }
  }
  return folders;
}

int CHALVDoc::FindMissingLinkedFile(std::int32_t entity, std::string& path, int type, int ask, EntityRecord* record) {
  if (type != kEntBitmap && type != kEntSymbol) return 0;
  bool embed = false;
  if (!SearchMissing(*this, path, type == kEntBitmap ? kPictureKind : kSymbolKind, ask != 0, &embed)) return 0;
  // The line-type field of a picture or symbol is its embed mark.
  if (embed) {
    if (record) {
      record->lineType = 1;
    } else if (entity >= 0 && entity < GetEntityCount()) {
      SetEntityLineType(entity, 1);
    }
  }
  return 1;
}

int CHALVDoc::FindMissingFile(std::string& path, int ask) {
  return SearchMissing(*this, path, kTextureKind, ask != 0) ? 1 : 0;
}

int CHALVDoc::GetDragFeedbackMode() const {
  if (const CHALVView* view = ActiveDrawingView(); view && view->backBufferOn == 0) return 1;
  return m_nUseBoundingBox;
}

void CHALVDoc::ResetLinkedFiles() {
  m_linkedFiles.pictures.Clear();
  m_linkedFiles.symbols.Clear();
  m_linkedFiles.symbols.ClearLoading();
  m_missingFiles.skipMasks = 0;
  m_missingFiles.searchedBits = 0;
}
