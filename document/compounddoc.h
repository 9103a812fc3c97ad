#pragma once
// The document side of a drawing file: a compound file whose stream
// "Contents" holds the native drawing stream, beside it four small pictures
// ("PREVIEW" 100 x 100, "SYMBOLBMP" 40 x 40, "LARGEICON" 24 x 23,
// "SMALLICON" 16 x 15), the layout of the document's view windows
// ("VIEWDATA") and the storage "ANIMATION TEMPLATES" (one stream per
// animation template).
//
// Saving never damages an existing file: the compound file is built in
// memory and written beside the target, then renamed into place, only when
// every element was written. Any failure leaves the old file as it was and
// is reported. An open that stops early reports failure and leaves the
// document marked modified, so that a later save cannot replace the
// original by a partial drawing.
//
// Side-stream switches are read from the main settings file each time
// ("Special Settings": "SaveSymbolBmp", "SaveIconBmp", "SaveViewData",
// "RetrieveViewData", default 1); the preview follows the application's
// "SavePreviewBitmap". A switch at 0 leaves the stream out.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/animkeys.h"
#include "files/nativewrite.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/storage/compoundfile.h"
#include "platform/storage/filestate.h"

class CHALVDoc;
class CHALVView;
class NativeReadHost;
class TagSink;
class TagSource;

// ---- View windows ----------------------------------------------------------------

// One view window of the document as the frame keeps it.
struct ViewWindow {
  CHALVView* view = nullptr;     // not owned
  platform::IntRect normal{};    // the window's normal position
  std::uint8_t showState = 0;    // 0 normal, 1 maximized, 2 minimized
};

// The document's view windows in the document's view order. Without a
// frame (tests, batch use) the caller fills it; createWindow and
// destroyWindow let a read layout add and close windows.
struct ViewWindowLayout {
  platform::IntRect mdiClient{0, 0, 1024, 768};
  std::vector<ViewWindow> windows;
  std::size_t active = 0;  // index of the active view's window
  // A new window with its view for a record the document has no view for;
  // null when none can be made.
  std::function<CHALVView*()> createWindow;
  std::function<void(CHALVView*)> destroyWindow;

  CHALVView* ActiveView() const { return active < windows.size() ? windows[active].view : nullptr; }
};

// Tile mode of the views (the document's m_embedding.tileMode[0]).
enum ViewTileMode : std::int32_t { kTileNone = 0, kTileNormal = 1, kTileProportional = 2 };

// ---- Animation templates -----------------------------------------------------------

// The streams of the document's "ANIMATION TEMPLATES" storage, by name.
struct AnimationTemplate {
  std::string name;
  std::vector<std::uint8_t> data;
};

// ---- Results --------------------------------------------------------------------------

enum class ContainerStatus {
  kOk,
  kEmptyPath,
  kCreateFailed,      // the file could not be created (folder missing or read-only)
  kContentsFailed,    // "Contents" could not be created
  kDrawingFailed,     // the drawing stream could not be written
  kSideStreamFailed,  // a picture, the layout or the animation storage failed
  kCommitFailed,      // the finished file could not be written or renamed
  kNotCompoundFile,
  kNotDrawing,        // a compound file without the drawing header
  kDamaged,           // a compound file whose structure is broken, or "Contents" cut inside the header
  kOpenFailed,        // the file or "Contents" could not be opened
  kViewDataFailed,    // "VIEWDATA" could not be read
  kReadIncomplete,    // the drawing stream stopped early
  kReadCancelled,
  kNoMemory,
};

// The save switches a document save runs with.
struct ContainerSaveOptions {
  NativeSaveSwitches switches;
  const NativeSaveSources* sources = nullptr;
  NativeHiddenLinePass* hiddenLines = nullptr;
};

// ---- The document's container -------------------------------------------------------

class CompoundDocument {
 public:
  explicit CompoundDocument(CHALVDoc& doc);

  CHALVDoc& Document() { return m_doc; }
  ViewWindowLayout& Views() { return m_views; }
  std::vector<AnimationTemplate>& AnimationTemplates() { return m_templates; }
  ContainerStatus LastStatus() const { return m_status; }
  // The drawing's file as the document last opened or saved it: a save
  // under the drawing's name asks first when another program has replaced
  // or changed the file since.
  platform::FileStamp diskStamp;

  // The document's own save: "Contents", the four pictures, "VIEWDATA"
  // (unfitted) and the animation templates. 1 on success, 0 on failure (the
  // old file untouched, the modified flag kept); clears the modified flag
  // on success.
  int SaveDocument(const std::string& path, const ContainerSaveOptions& options);
  // A complete native file for the save commands and autosave: as
  // SaveDocument without the animation storage, the layout fitted when the
  // 2-D projection switch is on, named after the file. Path string 0 holds
  // the path meanwhile.
  int SaveCompoundFile(const std::string& path, const ContainerSaveOptions& options);
  // The clipboard copy: the drawing stream alone, the 2-D projection switch
  // off.
  bool WriteClipboardDrawing(TagSink& out, ContainerSaveOptions options);

  // Opens a drawing file into the document: "VIEWDATA" first (when
  // allowed), then "Contents" with the running command File Open, then the
  // animation templates. 1 on success; 0 when the file is no drawing or the
  // read stopped early (the document then stays marked modified).
  int OpenDocument(const std::string& path, NativeReadHost* host = nullptr);

  // The template commands: the animation stored as the named template
  // (replacing one of that name; the name a valid element name of at most
  // 31 characters), and a stored template applied to the animation. 1, or 0
  // for a bad or unknown name or a failed write or read.
  int StoreAnimationTemplate(std::string_view name, const AnimationKeys& keys);
  int ApplyAnimationTemplate(std::string_view name, AnimationKeys& keys, const AnimationApplyHooks& hooks);

  // ---- The streams, each into `storage` ----------------------------------------------
  // 1 written or switched off, 0 failed (the stream removed again).
  int WritePreviewStream(platform::Storage& storage, bool selectedOnly = false);
  int WriteSymbolBitmapStream(platform::Storage& storage, bool selectedOnly = false);
  int WriteIconStream(int large, platform::Storage& storage, bool selectedOnly = false);
  int WriteViewDataStream(platform::Storage& storage, int fitted, const char* viewName,
                          bool selectedOnly = false);
  int WriteAnimationStorage(platform::Storage& storage);

  // The layout and one view record into a tagged sink.
  bool SaveViewLayout(TagSink& out, int fitted, const char* viewName, bool selectedOnly = false);
  bool SaveViewRecord(TagSink& out, const ViewWindow& window, int fitted, const char* viewName,
                      bool selectedOnly = false);

  // Reads "VIEWDATA" of the root storage when "RetrieveViewData" allows;
  // returns the active view. `ok` becomes false on a read error.
  CHALVView* ReadViewDataStream(const platform::Storage& root, bool* ok = nullptr);
  // Restores the layout from the stream; returns the active view.
  CHALVView* LoadViewLayout(TagSource& in, bool* ok = nullptr);
  // Restores one record into the window at `index` (a new window when
  // index is past the end). 1 at the end of the record or of the data, 0
  // when a payload cannot be read or a window cannot be made. `complete`
  // becomes false when the record stopped before its end tag (the data ran
  // out or an item could not be skipped).
  int LoadViewRecord(TagSource& in, std::size_t index, bool* complete = nullptr);

 private:
  // Builds the whole file and commits it; 1, or 0 with the status set.
  int WriteFile(const std::string& path, const ContainerSaveOptions& options, int fitted, const char* viewName,
                bool withAnimation);
  int WritePictureStream(platform::Storage& storage, std::string_view name, int width, int height,
                         bool selectedOnly);
  // drawn: the large drawing's one picture when it was drawn already (beside
  // the drawing stream), else null.
  bool WriteSideStreams(platform::Storage& root, const ContainerSaveOptions& options, int fitted,
                        const char* viewName, bool withAnimation, platform::Bitmap* drawn);
  // Whether the pictures of this drawing come from one drawing pass.
  bool SharesOnePicturePass() const;
  bool ReadAnimationTemplates(const platform::Storage& root);
  // Records the status; 0.
  int Fail(ContainerStatus status);

  CHALVDoc& m_doc;
  ViewWindowLayout m_views;
  std::vector<AnimationTemplate> m_templates;
  ContainerStatus m_status = ContainerStatus::kOk;
};

// Tags of the view layout stream.
enum ViewLayoutTag : std::uint16_t {
  kLayoutStart = 124,
  kLayoutEnd = 125,
  kLayoutRecord = 126,
  kLayoutRecordEnd = 127,
  kLayoutTileMode = 4016,
  kLayoutMaximize = 4017,
};

// A layout holds at most this many view records: the writer stops there,
// and the reader skips further records of a stream from outside.
inline constexpr std::size_t kMaxLayoutRecords = 16;

// The document's two layout switches, kept in its tile mode: the drawing
// keeps its window layout (mode 1 or 2), and the layout was stored as
// fractions of the MDI client (mode 2, or the stored mark while the layout
// is not kept).
bool KeepsWindowLayout(const CHALVDoc& doc);
bool HasStoredLayout(const CHALVDoc& doc);
void SetLayoutSwitches(CHALVDoc& doc, bool keepsLayout, bool storedLayout);

// 1 when the path names the file of an open document (paths compared as
// the file system sees them) or a native drawing file; else 0.
int IsDrawingFile(const std::string& path, std::span<const std::string> openDocumentPaths = {});
