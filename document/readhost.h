#pragma once
// The document's side of the native reader and writer for linked files:
// the reader hands pictures and symbols to the document's caches through
// DocumentReadHost, the writer takes the cached pictures and symbols it
// stores in a drawing from DocumentSaveSources.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/nativeread.h"
#include "files/nativewrite.h"

class CHALVDoc;
class CCommandOptionDialog;

// Loads the pictures and nested symbols that the cached symbol name refers
// to (nothing when it is not cached). A symbol already being walked is
// not walked again.
void LoadSymbolReferences(CHALVDoc& doc, std::string_view name);

// The reader's services that the caches provide; everything else keeps the
// reader's defaults.
class DocumentReadHost : public NativeReadHost {
 public:
  bool AcquireSymbol(CHALVDoc& doc, std::string_view name, int flags) override;
  bool AcquirePicture(CHALVDoc& doc, std::string_view name, int flags) override;
  bool FindMissingLinkedFile(CHALVDoc& doc, std::string& name, int type) override;
  bool FindMissingFile(CHALVDoc& doc, std::string& path) override;
  void LoadSymbolReferences(CHALVDoc& doc, std::string_view name) override;
  bool IsSymbolCached(const CHALVDoc& doc, std::string_view name) override;
  void RegisterSymbol(CHALVDoc& doc, platform::MemHandle block, std::uint32_t size,
                      std::string_view name) override;
  void AddPictureFromData(CHALVDoc& doc, std::span<const std::uint8_t> data, std::string_view name) override;
  void ClearLoadingSymbolSet(CHALVDoc& doc) override;
  // The Cancel strip stands in for the document's option box while the
  // drawing is read; the box that was there comes back afterwards.
  bool CreateCancelStrip(CHALVDoc& doc) override;
  void DestroyCancelStrip(CHALVDoc& doc) override;
  // Lets the strip's Cancel and the other windows' painting through.
  void PumpMessages() override;
  // The main frame's progress bar stands in for its status bar from the
  // first call until the strip goes.
  void ShowReadProgress(CHALVDoc& doc, std::uint64_t done, std::uint64_t total) override;

 private:
  CCommandOptionDialog* m_pSetAsideBox = nullptr;
  bool m_bSetAsideShown = false;
  bool m_bProgressShown = false;
};

// What the writer asks for: cached pictures encoded as files and cached
// symbol definitions of one document. Handles and working plane keep the
// writer's defaults.
class DocumentSaveSources : public NativeSaveSources {
 public:
  explicit DocumentSaveSources(const CHALVDoc& doc) : m_doc(doc) {}
  bool PictureImage(std::string_view fileName, std::vector<std::uint8_t>& out) const override;
  const std::vector<std::uint8_t>* SymbolDefinition(std::string_view fileName) const override;

 private:
  const CHALVDoc& m_doc;
};

// The folders a linked file name is looked for in, in order: the current
// folder, the program's folder, then the application's search paths of the
// list (0 pictures, 1 symbols, 2 textures).
std::vector<std::string> LinkedFileFolders(int list);

// Loads a linked symbol (a symbol insert of line type 2) again into the
// symbol cache from its file, looked for when it is not where the name says;
// true when the load succeeded.
bool ReloadLinkedSymbol(CHALVDoc& doc, std::string_view name);
