/*
 * Stores a drawing in a compound file and reads it back. A save writes the entities to the
 * contents stream first, then the pictures, the window layout and, if asked, the animation
 * templates, and commits last. An open goes through the contents header, the window layout, the
 * entities and the templates in that order, so windows are set up before entities arrive. The
 * window list in m_views is shared by both directions: its active view is the one drawn and saved,
 * and reading a layout fills, adds and closes its entries. Failures of the main save and open
 * calls are left in m_status.
 */
#include "document/compounddoc.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "app/halvapp.h"
#include "app/coresettings.h"
#include "core/saturate.h"
#include "document/halvdoc.h"
#include "document/readhost.h"
#include "files/nativeread.h"
#include "files/recognise.h"
#include "files/tagstream.h"
#include "view/halvview.h"

namespace {

constexpr std::string_view kSpecialSettings = "Special Settings";
constexpr std::uint16_t kCmdFileOpen = 57601;
// Largest animation template stream taken over from a file.
constexpr std::uint64_t kMaxTemplateBytes = 64u << 20;

bool SwitchOn(std::string_view key) { return ReadIniInt(kSpecialSettings, key, 1) != 0; }

// A value put back when the scope ends.
template <typename T>
class Restore {
 public:
  // saved_ takes the old value in the initialiser list, before the body overwrites the place. The
  // place is held by reference and must outlive this object.
  Restore(T& place, T value) : place_(place), saved_(place) { place_ = value; }
  ~Restore() { place_ = saved_; }
  Restore(const Restore&) = delete;
  Restore& operator=(const Restore&) = delete;

 private:
  T& place_;
  T saved_;
};

// Writes bytes as a new stream; on failure the stream is removed again.
bool WriteWholeStream(platform::Storage& storage, std::string_view name, const void* data, std::size_t size) {
  platform::StorageError error = platform::StorageError::kOk;
  platform::Stream stream = storage.CreateStream(name, &error);
  if (!stream.IsOpen()) return false;
  const bool ok = stream.Write(data, size) == platform::StorageError::kOk;
  // Closed before the removal below, so that the element is not still open when its storage drops
  // it.
  stream.Close();
  if (!ok) storage.Remove(name);
  return ok;
}

// The reader's services for an open through the container: the document
// counts as having a view, nothing is drawn while reading.
class ContainerReadHost : public DocumentReadHost {
 public:
  bool HasView() override { return true; }
  bool DrawWhileLoading() override { return false; }
};

// ---- Pictures of large drawings ---------------------------------------------------
// Each picture is a full drawing pass over every entity. From this many
// entities on, the drawing is drawn once, at the preview's size, and the
// smaller pictures are reduced from it.
constexpr std::int32_t kSharedPictureEntities = 20000;

// Without an application object the preview counts as on. Unlike the two switches below, this one
// comes from the application's own member and not from the settings section.
bool PreviewSwitchOn() {
  const CHALVApp* app = HalvApp();
  return !app || app->m_nSavePreviewBitmap;
}
bool SymbolBitmapSwitchOn() { return SwitchOn("SaveSymbolBmp"); }
bool IconSwitchOn() { return SwitchOn("SaveIconBmp"); }

// Returns 0 when no image could be made, its memory could not be locked or the stream could not be
// written. The lock guard is declared after the owner, so the block is unlocked before it is
// freed.
int WriteBitmapStream(platform::Storage& storage, std::string_view name, const platform::Bitmap& picture) {
  const platform::MemBlockOwner image(MakeBmpFileImage(picture));
  if (!image) return 0;
  const platform::MemLockGuard<std::uint8_t> bytes(image.get());
  return bytes && WriteWholeStream(storage, name, bytes.get(), platform::MemSize(image.get())) ? 1 : 0;
}

// How far a pixel is from the paper: the reduction keeps the most visible
// pixel of each block, so that thin lines survive it.
int Ink(std::uint32_t pixel, std::uint32_t paper) {
  // Sums the absolute differences of the three low bytes and ignores the top one, giving 0 to 765.
  // On paper 0xFFFFFF, pixel 0xFF0000 scores 0 + 255 + 255 = 510 and black scores 765.
  int sum = 0;
  for (int shift : {16, 8, 0})
    sum += std::abs(static_cast<int>((pixel >> shift) & 0xFF) - static_cast<int>((paper >> shift) & 0xFF));
  return sum;
}

// The picture of `size` cut from a larger one of the same drawing: both are
// centred on the drawing, the smaller scaled by the ratio of the shorter
// sides; each of its pixels takes the most visible pixel of the block it
// covers.
platform::Bitmap ReducePicture(const platform::Bitmap& master, PictureSize size, platform::ColorRef paperColour) {
  platform::Bitmap out(size.width, size.height, paperColour);
  if (master.IsNull() || out.IsNull()) return out;
  const platform::Image& from = master.Image();
  platform::Image& to = out.Image();
  // The paper is read back as a pixel of the new picture, so that it is compared with the master's
  // pixels in the same form, whatever the byte order of a ColorRef.
  const std::uint32_t paper = to.Pixel(0, 0);
  // The shorter sides set the scale. From a 400 x 300 master to 100 x 100 it is 300 / 100 = 3:
  // target column 0 starts at master column 200 + (0 - 50) * 3 = 50 and column 99 ends before 350,
  // so 50 master columns are cut off at either side.
  const double scale = static_cast<double>(std::min(master.Width(), master.Height())) /
                       static_cast<double>(std::min(size.width, size.height));
  const double fromCentre[2] = {static_cast<double>(master.Width() / 2), static_cast<double>(master.Height() / 2)};
  const double toCentre[2] = {static_cast<double>(size.width / 2), static_cast<double>(size.height / 2)};
  auto span = [scale](int t, double toC, double fromC, int limit, int& lo, int& hi) {
    // Turns one target pixel into the half-open master range lo to hi. The clamps keep it inside
    // the master and at least one pixel wide, so a scale below 1 or a target reaching past the
    // master still finds a pixel.
    lo = std::clamp(static_cast<int>(std::floor(fromC + (t - toC) * scale)), 0, limit - 1);
    hi = std::clamp(static_cast<int>(std::floor(fromC + (t + 1 - toC) * scale)), lo + 1, limit);
  };
  for (int ty = 0; ty < size.height; ++ty) {
    int y0 = 0, y1 = 0;
    span(ty, toCentre[1], fromCentre[1], master.Height(), y0, y1);
    for (int tx = 0; tx < size.width; ++tx) {
      int x0 = 0, x1 = 0;
      span(tx, toCentre[0], fromCentre[0], master.Width(), x0, x1);
      // Starting from paper with no ink, a block of nothing but paper stays paper. The strict
      // comparison keeps the first of several equally visible pixels.
      std::uint32_t best = paper;
      int bestInk = 0;
      for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
          const std::uint32_t p = from.Pixel(x, y);
          const int ink = Ink(p, paper);
          if (ink > bestInk) best = p, bestInk = ink;
        }
      }
      to.SetPixel(tx, ty, best);
    }
  }
  return out;
}

// A given name wins if it is not empty. Otherwise the text after the last colon is taken, less one
// space: "a:b : Front" gives "Front", and a caption without a colon comes back whole. This undoes
// the " : " that LoadViewRecord puts between title and view name.
std::string ViewTitleName(const CHALVView& view, const char* given) {
  if (given && *given) return given;
  const std::string& caption = view.caption;
  const std::size_t colon = caption.rfind(':');
  if (colon == std::string::npos) return caption;
  std::size_t start = colon + 1;
  if (start < caption.size() && caption[start] == ' ') ++start;
  return caption.substr(start);
}

// Rounds to the nearest whole number with halves going up: 5 * 0.5 gives 3 and -5 * 0.5 gives -2.
// A product that is not finite becomes 0, and one beyond 32 bits stops at the limit.
std::int32_t Scaled(std::int32_t v, double factor) {
  const double r = std::floor(static_cast<double>(v) * factor + 0.5);
  if (!std::isfinite(r)) return 0;
  return SaturateToInt32(r);
}

// Window positions and sizes of a layout record are kept within half the
// 32-bit range, so that a right or bottom edge and the width and height
// taken back from it stay representable.
constexpr double kMaxWindowCoordinate = 1073741823.0;
// With both edges clamped, right minus left is at most 2147483646, which still fits a signed
// 32-bit value.
std::int32_t WindowCoordinate(double v) {
  return SaturateToInt32(std::clamp(v, -kMaxWindowCoordinate, kMaxWindowCoordinate));
}

// The stored word's bits are taken as signed, so 0xFFFF reads as -1. When the data ends, out keeps
// its value.
bool ReadInt16(TagSource& in, std::int16_t& out) {
  std::uint16_t w = 0;
  if (!ReadBinWord(w, in)) return false;
  out = static_cast<std::int16_t>(w);
  return true;
}
bool ReadLongs(TagSource& in, std::int32_t* out, std::size_t n) {
  return ReadBinLongs(std::span<std::int32_t>(out, n), in, n);
}
// Reads n doubles as they stand (false only when the data ends): the
// record's reader refuses a value that is not finite and reads on.
bool ReadDoubles(TagSource& in, double* out, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    std::uint8_t b[8];
    if (!ReadBinBlock(std::span<std::uint8_t>(b, sizeof b), sizeof b, in)) return false;
    std::uint64_t bits = 0;
    // The bytes are stored lowest first. Building the value from b[7] down to b[0] gives the same
    // double whatever the byte order of the machine.
    for (int k = 7; k >= 0; --k) bits = bits << 8 | b[k];
    out[i] = std::bit_cast<double>(bits);
  }
  return true;
}

bool AllFinite(const double* d, std::size_t n) { return std::all_of(d, d + n, [](double x) { return std::isfinite(x); }); }

// Reads past a view record that is not applied; false when the data ends
// or an item cannot be skipped before the record's end.
bool SkipViewRecord(TagSource& in) {
  std::uint16_t tag = 0;
  while (ReadBinWord(tag, in)) {
    if (tag == kLayoutRecordEnd) return true;
    if (!SkipTaggedItem(tag, in)) return false;
  }
  return false;
}

}  // namespace

CompoundDocument::CompoundDocument(CHALVDoc& doc) : m_doc(doc) {}

bool KeepsWindowLayout(const CHALVDoc& doc) { return doc.m_embedding.tileMode[0] != kTileNone; }

bool HasStoredLayout(const CHALVDoc& doc) {
  return doc.m_embedding.tileMode[0] == kTileProportional || doc.m_embedding.tileMode[1] != 0;
}

// The first entry holds the mode and the second the stored flag. The flag is kept separately so
// that a stored layout is remembered even when the mode is kTileNone; KeepsWindowLayout and
// HasStoredLayout then return exactly the two values given here, in all four combinations.
void SetLayoutSwitches(CHALVDoc& doc, bool keepsLayout, bool storedLayout) {
  doc.m_embedding.tileMode[0] = !keepsLayout ? kTileNone : storedLayout ? kTileProportional : kTileNormal;
  doc.m_embedding.tileMode[1] = storedLayout ? 1 : 0;
}

// Returns 0 so that a caller can record the reason and leave in one statement.
int CompoundDocument::Fail(ContainerStatus status) {
  m_status = status;
  return 0;
}

// ---- Saving -------------------------------------------------------------------------------

int CompoundDocument::WriteFile(const std::string& path, const ContainerSaveOptions& options, int fitted,
                                const char* viewName, bool withAnimation) {
  // The container is opened transacted, and a failure in any step before the commit returns
  // without committing.
  platform::StorageError error = platform::StorageError::kOk;
  platform::CompoundFile file = platform::CompoundFile::CreateTransacted(path, &error);
  if (!file.IsOpen()) return Fail(ContainerStatus::kCreateFailed);
  platform::Storage root = file.Root();
  // The pictures and the layout show the drawing itself, not its projection.
  ContainerSaveOptions side = options;
  side.switches.projection2D = false;
  // A large drawing's one picture is drawn while the writer puts the entity
  // records into the stream, where it lets it. The shading mode's pass
  // adds and removes symbol pieces in the drawing: it is drawn afterwards.
  platform::Bitmap picture;
  // Turns true only if the writer really calls drawPicture. Otherwise WriteSideStreams gets a null
  // picture and draws its own.
  bool pictureDrawn = false;
  NativeAlongside drawPicture;
  const CHALVApp* app = HalvApp();
  const bool shading = app && app->m_nShadingMode != 0;
  if (SharesOnePicturePass() && !shading) {
    // The bounds handed over cover the shown layers, not the selected entities, so a save of the
    // selection passes null in their place. The lambda refers to locals of this method and must
    // not be kept after the writer returns.
    drawPicture = [&](const PointRecord* shownBounds) {
      // The writer measured the shown layers' bounds as the picture does.
      picture = RenderDrawingPicture(m_doc, m_views.ActiveView(), kPreviewSize, side.switches.selectionOnly,
                                     side.switches.selectionOnly ? nullptr : shownBounds);
      pictureDrawn = true;
    };
  }
  {
    // The stream and its sink live only in this block, so the contents are closed before the side
    // streams are created in the same root.
    platform::Stream contents = root.CreateStream(kContentsStream, &error);
    if (!contents.IsOpen()) return Fail(ContainerStatus::kContentsFailed);
    StreamTagSink sink(contents);
    // The document's cached pictures and symbols, unless the caller gives its own.
    const DocumentSaveSources ownSources(m_doc);
    const NativeSaveSources* sources = options.sources ? options.sources : &ownSources;
    // The writer gets the caller's own switches, projection included; only the side streams use
    // the copy with the projection turned off.
    if (!WriteNativeDrawing(sink, m_doc, m_views.ActiveView(), options.switches, sources,
                            options.hiddenLines, drawPicture))
      return Fail(ContainerStatus::kDrawingFailed);
  }
  if (!WriteSideStreams(root, side, fitted, viewName, withAnimation, pictureDrawn ? &picture : nullptr))
    return Fail(ContainerStatus::kSideStreamFailed);
  if (file.Commit() != platform::StorageError::kOk) return Fail(ContainerStatus::kCommitFailed);
  // Cleared only after the commit, so no failed step in this method marks the drawing as saved.
  m_doc.SetModifiedFlag(false);
  return 1;
}

// Writes the layout of the real windows, under their own titles, together with the animation
// templates, even when the projection switch is set.
int CompoundDocument::SaveDocument(const std::string& path, const ContainerSaveOptions& options) {
  m_status = ContainerStatus::kOk;
  if (path.empty()) return Fail(ContainerStatus::kEmptyPath);
  return WriteFile(path, options, 0, nullptr, true);
}

int CompoundDocument::SaveCompoundFile(const std::string& path, const ContainerSaveOptions& options) {
  m_status = ContainerStatus::kOk;
  if (path.empty()) return Fail(ContainerStatus::kEmptyPath);
  // The path string is set only while the file is written and is emptied again whether the write
  // succeeds or fails. The check for an empty path comes first, so that exit leaves the string
  // alone.
  m_doc.SetPathString(0, path);
  std::string name = path;
  StripDirAndExtension(name);
  // The file's bare name becomes the view's title, so a path ending in house plus an extension
  // gives "house". The layout is fitted only for a 2-D projection, and the animation templates are
  // left out.
  const int result = WriteFile(path, options, options.switches.projection2D ? 1 : 0, name.c_str(), false);
  m_doc.SetPathString(0, {});
  return result;
}

// Writes only the drawing data, with no pictures, layout or templates. The options come by value,
// so turning the projection off here does not reach the caller; m_status is not touched.
bool CompoundDocument::WriteClipboardDrawing(TagSink& out, ContainerSaveOptions options) {
  options.switches.projection2D = false;
  const DocumentSaveSources ownSources(m_doc);
  if (!options.sources) options.sources = &ownSources;
  return WriteNativeDrawing(out, m_doc, m_views.ActiveView(), options.switches, options.sources,
                            options.hiddenLines);
}

// Uses the same entity limit as WriteSideStreams, which takes over a picture drawn in advance only
// at or above that limit. Change the two together, or the early picture is drawn for nothing.
bool CompoundDocument::SharesOnePicturePass() const {
  return m_doc.GetEntityCount() >= kSharedPictureEntities &&
         (PreviewSwitchOn() || SymbolBitmapSwitchOn() || IconSwitchOn());
}

// Runs pictures, layout and templates in that order and stops writing at the first failure. A
// picture that is switched off counts as done, not as failed.
bool CompoundDocument::WriteSideStreams(platform::Storage& root, const ContainerSaveOptions& options, int fitted,
                                        const char* viewName, bool withAnimation, platform::Bitmap* drawn) {
  const bool selected = options.switches.selectionOnly;
  bool pictures = true;
  if (m_doc.GetEntityCount() >= kSharedPictureEntities) {
    // One drawing pass for all four pictures.
    struct Wanted {
      bool on;
      std::string_view name;
      PictureSize size;
    };
    const bool icons = IconSwitchOn();
    const Wanted wanted[] = {{PreviewSwitchOn(), kPreviewStream, kPreviewSize},
                             {SymbolBitmapSwitchOn(), kSymbolBitmapStream, kSymbolBitmapSize},
                             {icons, kLargeIconStream, kLargeIconSize},
                             {icons, kSmallIconStream, kSmallIconSize}};
    const auto paper = static_cast<platform::ColorRef>(AppPaperColor()) & 0xFFFFFF;
    // Stays empty until the first picture that is switched on, so with all switches off the
    // drawing is not rendered here.
    platform::Bitmap master;
    for (const Wanted& w : wanted) {
      if (!w.on) continue;
      // The picture drawn in advance is moved out once; clearing the pointer keeps later rounds
      // from moving the emptied bitmap over the master.
      if (drawn) {
        master = std::move(*drawn);
        drawn = nullptr;
      }
      if (master.IsNull()) master = RenderDrawingPicture(m_doc, m_views.ActiveView(), kPreviewSize, selected);
      const bool same = w.size.width == kPreviewSize.width && w.size.height == kPreviewSize.height;
      // A picture of the preview's size is written as it is and the others are reduced from the
      // master. After one failed write the test on the left keeps the rest from being written.
      pictures = pictures && WriteBitmapStream(root, w.name, same ? master : ReducePicture(master, w.size, paper));
    }
  } else {
    pictures = WritePreviewStream(root, selected) && WriteSymbolBitmapStream(root, selected) &&
               WriteIconStream(1, root, selected) && WriteIconStream(0, root, selected);
  }
  return pictures && WriteViewDataStream(root, fitted, viewName, selected) &&
         (!withAnimation || WriteAnimationStorage(root));
}

int CompoundDocument::WritePictureStream(platform::Storage& storage, std::string_view name, int width, int height,
                                         bool selectedOnly) {
  return WriteBitmapStream(
      storage, name, RenderDrawingPicture(m_doc, m_views.ActiveView(), PictureSize{width, height}, selectedOnly));
}

int CompoundDocument::WritePreviewStream(platform::Storage& storage, bool selectedOnly) {
  // Reports success when switched off, because WriteSideStreams takes 0 as a failure of the whole
  // save. The symbol bitmap, the icons and the view data follow the same rule.
  if (!PreviewSwitchOn()) return 1;
  return WritePictureStream(storage, kPreviewStream, kPreviewSize.width, kPreviewSize.height, selectedOnly);
}

int CompoundDocument::WriteSymbolBitmapStream(platform::Storage& storage, bool selectedOnly) {
  if (!SymbolBitmapSwitchOn()) return 1;
  return WritePictureStream(storage, kSymbolBitmapStream, kSymbolBitmapSize.width, kSymbolBitmapSize.height,
                            selectedOnly);
}

int CompoundDocument::WriteIconStream(int large, platform::Storage& storage, bool selectedOnly) {
  if (!IconSwitchOn()) return 1;
  // Both icon sizes hang on one switch; large picks the size here and the stream name below, and
  // the two must agree.
  const PictureSize size = large ? kLargeIconSize : kSmallIconSize;
  return WritePictureStream(storage, large ? kLargeIconStream : kSmallIconStream, size.width, size.height,
                            selectedOnly);
}

int CompoundDocument::WriteViewDataStream(platform::Storage& storage, int fitted, const char* viewName,
                                          bool selectedOnly) {
  if (!SwitchOn("SaveViewData")) return 1;
  // The layout is put together in memory first, so a layout that fails part way creates no stream
  // in the file.
  MemoryTagSink sink;
  if (!SaveViewLayout(sink, fitted, viewName, selectedOnly) || sink.failed()) return 0;
  return WriteWholeStream(storage, kViewDataStream, sink.bytes().data(), sink.bytes().size()) ? 1 : 0;
}

int CompoundDocument::WriteAnimationStorage(platform::Storage& storage) {
  // With no templates the storage is not created at all, which ReadAnimationTemplates accepts as a
  // valid file.
  if (m_templates.empty()) return 1;
  platform::Storage sub = storage.CreateStorage(kAnimationStorage);
  if (!sub.IsOpen()) return 0;
  for (const AnimationTemplate& t : m_templates) {
    if (!WriteWholeStream(sub, t.name, t.data.data(), t.data.size())) {
      // The sub-storage is closed before its parent removes it, so a failed template leaves no
      // half-filled storage behind.
      sub.Close();
      storage.Remove(kAnimationStorage);
      return 0;
    }
  }
  // The sub-storage needs a commit of its own; the file's commit in WriteFile then makes it
  // permanent along with the rest.
  return sub.Commit() == platform::StorageError::kOk ? 1 : 0;
}

// ---- Animation templates ------------------------------------------------------------------

int CompoundDocument::StoreAnimationTemplate(std::string_view name, const AnimationKeys& keys) {
  // The name later becomes a stream name in WriteAnimationStorage, so it must keep to the
  // container's length limit and avoid the four characters that compound files do not allow in
  // element names.
  if (name.empty() || name.size() > platform::kMaxElementName || name.find_first_of("/\\:!") != std::string_view::npos)
    return 0;
  MemoryTagSink sink;
  // The keys are written to memory before the list is touched, so a failure leaves an earlier
  // template of the same name as it was.
  if (!WriteAnimationKeys(m_doc, keys, sink)) return 0;
  // Names are matched by the container's own comparison, because two templates it holds equal
  // would compete for one stream. Storing over a match replaces the data and keeps the first
  // spelling of the name.
  auto same = [name](const AnimationTemplate& t) { return platform::CompareElementNames(t.name, name) == 0; };
  auto found = std::find_if(m_templates.begin(), m_templates.end(), same);
  if (found == m_templates.end()) found = m_templates.insert(m_templates.end(), AnimationTemplate{std::string(name), {}});
  found->data = sink.bytes();
  return 1;
}

// Returns 0 when no template has the name; otherwise the result is that of reading the keys.
int CompoundDocument::ApplyAnimationTemplate(std::string_view name, AnimationKeys& keys,
                                             const AnimationApplyHooks& hooks) {
  for (const AnimationTemplate& t : m_templates) {
    if (platform::CompareElementNames(t.name, name) != 0) continue;
    MemoryTagSource in(t.data);
    return ReadAnimationKeys(m_doc, keys, in, hooks);
  }
  return 0;
}

// ---- The view layout ----------------------------------------------------------------------

bool CompoundDocument::SaveViewLayout(TagSink& out, int fitted, const char* viewName, bool selectedOnly) {
  if (!WriteTag(out, kLayoutStart)) return false;
  // The tile mode has to precede the view records: LoadViewRecord asks whether the layout is a
  // stored one as it starts each record. A fitted layout writes no tile mode.
  if (!fitted && KeepsWindowLayout(m_doc) &&
      !WriteTagByte(out, kLayoutTileMode, HasStoredLayout(m_doc) ? kTileProportional : kTileNormal))
    return false;
  const ViewWindow* active = m_views.active < m_views.windows.size() ? &m_views.windows[m_views.active] : nullptr;
  if ((fitted || (active && active->showState == 1)) && !WriteTagByte(out, kLayoutMaximize, 1)) return false;
  // The active window's record goes first because LoadViewLayout reads the first record into its
  // own active window. The order of the others only decides which free window they land in.
  if (active && !SaveViewRecord(out, *active, fitted, viewName, selectedOnly)) return false;
  if (!fitted) {
    // The active window counts towards the limit, so its record and the others together do not
    // exceed kMaxLayoutRecords.
    std::size_t written = active ? 1 : 0;
    for (std::size_t i = 0; i < m_views.windows.size() && written < kMaxLayoutRecords; ++i) {
      if (i == m_views.active) continue;
      if (!SaveViewRecord(out, m_views.windows[i], 0, nullptr, selectedOnly)) return false;
      ++written;
    }
  }
  return WriteTag(out, kLayoutEnd);
}

bool CompoundDocument::SaveViewRecord(TagSink& out, const ViewWindow& window, int fitted, const char* viewName,
                                      bool selectedOnly) {
  const CHALVView* view = window.view;
  if (!view) return true;
  const platform::IntRect& client = m_views.mdiClient;
  const ViewParameters& v = view->currentView;
  const ViewScrollState& s = v.scrollState;
  const std::int32_t cw = view->clientWidth, ch = view->clientHeight;
  // The client rectangle comes before all else in the record. The reader derives its scale factors
  // from it and applies them to the window, scroll and pan items that follow.
  bool ok = WriteTag(out, kLayoutRecord) &&
            WriteTagLong4(out, 4702, client.left, client.top, client.right, client.bottom);
  if (!fitted) {
    // Item 4701 holds left, top, width and height, whereas 4702 above holds four edges; the reader
    // treats the two accordingly.
    const platform::IntRect& r = window.normal;
    ok = ok && WriteTagLong4(out, 4701, r.left, r.top, r.Width(), r.Height()) &&
         WriteTagByte(out, 4014, window.showState) &&
         WriteTagByte(out, 4015, static_cast<std::uint8_t>(view->scrollBarsShown ? 1 : 0)) &&
         WriteTagLong2(out, 4501, s.totalSize[0], s.totalSize[1]) &&
         WriteTagLong2(out, 4502, s.pageSize[0], s.pageSize[1]) &&
         WriteTagLong2(out, 4503, s.lineSize[0], s.lineSize[1]) &&
         WriteTagLong2(out, 4500, s.position[0], s.position[1]) &&
         WriteTagWord(out, 6034, static_cast<std::int16_t>(v.viewProj)) && WriteTagDouble(out, 1055, v.viewZoom) &&
         WriteTagDouble(out, 1056, v.viewXAngle) && WriteTagDouble(out, 1057, v.viewYAngle) &&
         WriteTagDouble(out, 1058, v.viewZAngle) &&
         WriteTagPoint(out, 2205, PointRecord{v.viewVRP[0], v.viewVRP[1], v.viewVRP[2], 1.0, 0}, &m_doc) &&
         WriteTagDouble3(out, 2204, v.viewPRP[0], v.viewPRP[1], v.viewPRP[2]) &&
         WriteTagDouble2(out, 2003, v.viewBack, v.viewFront) &&
         WriteTagDouble2(out, 2004, view->viewOrigin[0], view->viewOrigin[1]) &&
         WriteTagDouble2(out, 2005, v.panOffset[0], v.panOffset[1]);
  } else {
    // The drawing as the 2-D projection file holds it: its page extents,
    // centred and zoomed to fill 95 % of the client area.
    NativeSaveSwitches switches;
    // The switch must be set before pages is built from it, so that the mapping is set up for the
    // same selection as the extents measured below.
    switches.selectionOnly = selectedOnly;
    CSaveBinary pages(m_doc, const_cast<CHALVView*>(view), switches);
    double rect[4] = {0.0, 0.0, 0.0, 0.0};
    // The extents are measured in view coordinates and their two corners then mapped to the page,
    // which gives the rectangle the drawing takes up in the projected file.
    m_doc.ComputeViewExtents([view](const PointRecord& world, double* out3) {
      PointRecord p{};
      view->WorldToView(world, p);
      out3[0] = p.x, out3[1] = p.y, out3[2] = p.z;
    }, rect, selectedOnly ? 1 : 0, 0);
    const PointRecord a = pages.MapToPage(PointRecord{rect[0], rect[1], 0.0, 1.0, 0});
    const PointRecord b = pages.MapToPage(PointRecord{rect[2], rect[3], 0.0, 1.0, 0});
    const double width = std::fabs(b.x - a.x), height = std::fabs(b.y - a.y);
    double zoom = v.viewZoom;
    // The tighter direction decides. With a client of 800 x 600 and extents of 400 x 200 the
    // ratios are 2 and 3, so the zoom is 0.95 * 2 = 1.9. Extents without width or height, such as
    // those of one horizontal line, keep the view's zoom.
    if (width > 0.0 && height > 0.0) zoom = 0.95 * std::min(cw / width, ch / height);
    // A client of no size would give a zoom of 0, which the reader refuses, so the view's own zoom
    // is put back.
    if (!std::isfinite(zoom) || zoom <= 0.0) zoom = v.viewZoom;
    const PointRecord centre{(a.x + b.x) / 2, (a.y + b.y) / 2, 0.0, 1.0, 0};
    // The scroll range is three clients wide with the position one client in, which puts the
    // visible page in the middle. For a client 800 wide the range is 2400, the position 800 and
    // the origin 1200, the centre of that page. The angles are 0 because the file already holds
    // the projected picture.
    ok = ok && WriteTagLong4(out, 4701, client.left, client.top, client.Width(), client.Height()) &&
         WriteTagByte(out, 4014, 1) && WriteTagByte(out, 4015, 1) && WriteTagLong2(out, 4501, 3 * cw, 3 * ch) &&
         WriteTagLong2(out, 4502, cw, ch) && WriteTagLong2(out, 4503, s.lineSize[0], s.lineSize[1]) &&
         WriteTagLong2(out, 4500, cw, ch) && WriteTagWord(out, 6034, 1) && WriteTagDouble(out, 1055, zoom) &&
         WriteTagDouble(out, 1056, 0.0) && WriteTagDouble(out, 1057, 0.0) && WriteTagDouble(out, 1058, 0.0) &&
         WriteTagPoint(out, 2205, centre, &m_doc) && WriteTagDouble3(out, 2204, 0.0, 0.0, -1000.0 * m_doc.m_dDrawingUnit) &&
         WriteTagDouble2(out, 2003, v.viewBack, v.viewFront) && WriteTagDouble2(out, 2004, 1.5 * cw, 1.5 * ch) &&
         WriteTagDouble2(out, 2005, 0.0, 0.0);
  }
  // Both kinds of record end with the title, the view number and the end tag. A failed item above
  // makes ok false, and nothing more is written.
  return ok && WriteTagString(out, 5006, ViewTitleName(*view, viewName)) &&
         WriteTagWord(out, 6035, static_cast<std::int16_t>(view->viewNumber)) && WriteTag(out, kLayoutRecordEnd);
}

CHALVView* CompoundDocument::ReadViewDataStream(const platform::Storage& root, bool* ok) {
  if (ok) *ok = true;
  if (!SwitchOn("RetrieveViewData")) return m_views.ActiveView();
  platform::StorageError error = platform::StorageError::kOk;
  platform::Stream stream = root.OpenStream(kViewDataStream, &error);
  // A file without this stream, or with an empty one, opens with the windows as they are, and ok
  // stays true.
  if (!stream.IsOpen() || stream.Size() == 0) {
    // A stream that is there but whose sectors are damaged fails the layout.
    if (ok && error != platform::StorageError::kOk && error != platform::StorageError::kNotFound) *ok = false;
    return m_views.ActiveView();
  }
  StreamTagSource in(stream);
  return LoadViewLayout(in, ok);
}

CHALVView* CompoundDocument::LoadViewLayout(TagSource& in, bool* ok) {
  if (ok) *ok = true;
  std::uint16_t tag = 0;
  // Data that does not begin with the start tag is taken as no layout: nothing has been changed
  // yet and ok stays true.
  if (!ReadBinWord(tag, in) || tag != kLayoutStart) return m_views.ActiveView();
  if (m_views.active < m_views.windows.size()) m_views.windows[m_views.active].showState = 0;
  // Drops the stored flag of an earlier layout but keeps the choice of whether layouts are kept; a
  // tile mode item further on can set both again.
  SetLayoutSwitches(m_doc, KeepsWindowLayout(m_doc), false);

  // Held back until all records are read, since a record's own show state would otherwise
  // overwrite it.
  std::uint8_t maximize = 0;
  std::set<std::size_t> used;
  std::size_t next = 0, records = 0;
  bool complete = false;
  while (ReadBinWord(tag, in)) {
    if (tag == kLayoutEnd) {
      complete = true;
      break;
    }
    if (tag == kLayoutTileMode) {
      std::uint8_t mode = 0;
      if (!ReadBinByte(mode, in)) break;
      // Other mode values are read past and change nothing.
      if (mode == kTileNormal || mode == kTileProportional) SetLayoutSwitches(m_doc, true, mode == kTileProportional);
    } else if (tag == kLayoutMaximize) {
      if (!ReadBinByte(maximize, in)) break;
    } else if (tag == kLayoutRecord) {
      // Records beyond the most a layout holds make no windows.
      if (records++ >= kMaxLayoutRecords) {
        if (!SkipViewRecord(in)) break;
        continue;
      }
      // The first record goes to the active window, later ones to the lowest free window, and then
      // to an index equal to the list's size, which asks LoadViewRecord for a new one. With three
      // windows and window 1 active, four records go to 1, 0, 2 and 3.
      std::size_t index = m_views.active;
      if (!used.empty() || m_views.windows.empty()) {
        while (next < m_views.windows.size() && (next == m_views.active || used.count(next))) ++next;
        index = next < m_views.windows.size() ? next : m_views.windows.size();
      }
      bool recordComplete = true;
      // The size before the call tells afterwards whether a window was added. A record read into
      // the scratch view adds none and so marks nothing as used.
      const std::size_t before = m_views.windows.size();
      const int read = LoadViewRecord(in, index, &recordComplete);
      // A record read in part keeps its window and what it received.
      if (index < before) {
        used.insert(index);
      } else if (m_views.windows.size() > before) {
        used.insert(m_views.windows.size() - 1);
      }
      // Leaving the loop here keeps complete false, so the caller learns of the damage, but the
      // clean-up of windows below still runs.
      if (!read || !recordComplete) break;
    } else if (!SkipTaggedItem(tag, in)) {
      break;
    }
  }
  if (!complete && ok) *ok = false;

  // Windows no record was read into are closed (never the active one).
  for (std::size_t i = m_views.windows.size(); i-- > 0;) {
    if (i == m_views.active || used.count(i)) continue;
    // The window is destroyed while its entry still holds the view pointer. Walking from the back
    // keeps the indices in used valid, as an erase moves only entries already visited.
    if (m_views.destroyWindow) m_views.destroyWindow(m_views.windows[i].view);
    m_views.windows.erase(m_views.windows.begin() + static_cast<std::ptrdiff_t>(i));
    // Closing a window in front of the active one moves it down a place, and the index has to
    // follow.
    if (i < m_views.active) --m_views.active;
  }
  if (maximize == 1 && m_views.active < m_views.windows.size()) m_views.windows[m_views.active].showState = 1;
  if (CHALVView* active = m_views.ActiveView()) active->SyncProjectionCombo();
  return m_views.ActiveView();
}

// Returns 0 when the data ends inside a known item or no view can be had. A record that stops
// elsewhere without its end tag returns 1 with complete set to false, and what was applied stays
// applied.
int CompoundDocument::LoadViewRecord(TagSource& in, std::size_t index, bool* complete) {
  if (complete) *complete = true;
  // A record for which no window can be had is read into a scratch view.
  CHALVView scratch(&m_doc);
  ViewWindow scratchWindow{&scratch, {}, 0};
  ViewWindow* window = &scratchWindow;
  // An existing window is used if the index names one, otherwise a new one is asked for. With no
  // way to create windows the scratch view remains, so the record's items are still consumed and
  // the next record is found.
  if (index < m_views.windows.size()) {
    window = &m_views.windows[index];
  } else if (m_views.createWindow) {
    CHALVView* made = m_views.createWindow();
    if (!made) return 0;
    m_views.windows.push_back(ViewWindow{made, {}, 0});
    // Taken only after the push, because growing the list can move its entries and leave older
    // pointers to them dangling.
    window = &m_views.windows.back();
  }
  if (!window->view) return 0;
  CHALVView& view = *window->view;
  ViewParameters& v = view.currentView;
  view.viewInitialised = 1;

  bool rescale = false;
  // The factors are the current client divided by the saved one, and stay 1 until item 4702 is
  // read. A layout saved at a width of 1000 and opened at 1500 gets sx = 1.5.
  double sx = 1.0, sy = 1.0;
  double savedWidth = 0.0, savedHeight = 0.0;
  bool fractions = false;
  double fraction[4] = {0.0, 0.0, 1.0, 1.0};
  // The show state applies unless the drawing keeps a layout it did not
  // store; a stored layout also takes the fractions.
  const bool storedLayout = HasStoredLayout(m_doc);
  // Both answers are fixed before the items are read, from the tile mode met earlier in the
  // layout.
  const bool applyShowState = !KeepsWindowLayout(m_doc) || storedLayout;

  std::uint16_t tag = 0;
  bool ended = false;
  while (ReadBinWord(tag, in)) {
    if (tag == kLayoutRecordEnd) {
      ended = true;
      break;
    }
    std::int32_t l[4];
    double d[3];
    std::int16_t w = 0;
    std::uint8_t b = 0;
    switch (tag) {
      case 4702: {
        if (!ReadLongs(in, l, 4)) return 0;
        // Subtracting as doubles keeps extreme edge values from overflowing 32 bits.
        savedWidth = static_cast<double>(l[2]) - l[0];
        savedHeight = static_cast<double>(l[3]) - l[1];
        // A client of no size gives no ratios (nor does an empty current one).
        if (savedWidth > 0.0 && savedHeight > 0.0 && !m_views.mdiClient.IsEmpty()) {
          rescale = true;
          sx = m_views.mdiClient.Width() / savedWidth;
          sy = m_views.mdiClient.Height() / savedHeight;
        }
        break;
      }
      case 4701: {
        if (!ReadLongs(in, l, 4)) return 0;
        if (l[2] <= 0 || l[3] <= 0) break;  // a window of no size is refused
        // Position and size are scaled separately and the right edge is built from the scaled
        // left. With sx = 1.5, left 100 and width 400 become 150 and 600, so the right edge is
        // 750.
        const std::int32_t left = WindowCoordinate(Scaled(l[0], sx)), top = WindowCoordinate(Scaled(l[1], sy));
        window->normal = {left, top, WindowCoordinate(static_cast<double>(left) + Scaled(l[2], sx)),
                          WindowCoordinate(static_cast<double>(top) + Scaled(l[3], sy))};
        // The fractions are parts of the saved client: left 100 and width 400 out of 1000 give 0.1
        // and 0.4. Testing rescale also makes sure that neither divisor is zero.
        if (rescale && storedLayout) {
          fractions = true;
          fraction[0] = l[0] / savedWidth, fraction[1] = l[1] / savedHeight;
          fraction[2] = l[2] / savedWidth, fraction[3] = l[3] / savedHeight;
        }
        break;
      }
      case 4014:
        if (!ReadBinByte(b, in)) return 0;
        // A show state above 2 is read but ignored, so the window keeps the state it had.
        if (applyShowState && b <= 2) window->showState = b;
        break;
      case 4015:
        if (!ReadBinByte(b, in)) return 0;
        view.scrollBarsShown = b ? 1 : 0;
        break;
      case 4501:
      case 4502:
      case 4503:
      case 4500: {
        if (!ReadLongs(in, l, 2)) return 0;
        // Sizes of nothing are refused; a position may be anywhere.
        if (tag != 4500 && (l[0] <= 0 || l[1] <= 0)) break;
        ViewScrollState& s = v.scrollState;
        std::int32_t* target = tag == 4501 ? s.totalSize : tag == 4502 ? s.pageSize : tag == 4503 ? s.lineSize : s.position;
        // The line size is a scrolling step and not an extent, so it is taken over unscaled.
        const bool scaled = tag != 4503;
        target[0] = scaled ? Scaled(l[0], sx) : l[0];
        target[1] = scaled ? Scaled(l[1], sy) : l[1];
        break;
      }
      case 6034:
        if (!ReadInt16(in, w)) return 0;
        v.viewProj = w;
        view.BuildViewTransform();
        break;
      case 1055:
      case 1056:
      case 1057:
      case 1058:
        if (!ReadDoubles(in, d, 1)) return 0;
        // Leaves only the switch: the refused value has been read, so the next item is still
        // found. Angles need only be finite, while the zoom must also be above zero.
        if (!std::isfinite(d[0]) || (tag == 1055 && d[0] <= 0.0)) break;
        (tag == 1055 ? v.viewZoom : tag == 1056 ? v.viewXAngle : tag == 1057 ? v.viewYAngle : v.viewZAngle) = d[0];
        view.BuildViewTransform();
        break;
      case 2205:
      case 2204: {
        if (!ReadDoubles(in, d, 3)) return 0;
        if (!AllFinite(d, 3)) break;
        // The target comes as stored, like the drawing's points.
        double* target = tag == 2205 ? v.viewVRP : v.viewPRP;
        // The transform is not rebuilt here; the rebuild after the loop takes in both points.
        for (int i = 0; i < 3; ++i) target[i] = d[i];
        break;
      }
      case 2003:
        if (!ReadDoubles(in, d, 2)) return 0;
        if (!AllFinite(d, 2)) break;
        v.viewBack = d[0], v.viewFront = d[1];
        view.BuildViewTransform();
        break;
      case 2004:
      case 2005: {
        if (!ReadDoubles(in, d, 2)) return 0;
        if (!AllFinite(d, 2)) break;
        // Whole numbers only when the layout is really rescaled: a pan
        // read into a client of the saved size stays as exact as it was.
        if (rescale && (sx != 1.0 || sy != 1.0))
          d[0] = std::floor(d[0] * sx + 0.5), d[1] = std::floor(d[1] * sy + 0.5);
        // Checked again because scaling can overflow: a stored 1e308 times 2 is no longer finite.
        if (!AllFinite(d, 2)) break;
        double* target = tag == 2004 ? view.viewOrigin : v.panOffset;
        target[0] = d[0], target[1] = d[1];
        // Of these two only the origin rebuilds the transform at once; a new pan offset takes
        // effect with the rebuild after the loop.
        if (tag == 2004) view.BuildViewTransform();
        break;
      }
      case 5006: {
        std::uint16_t length = 0;
        if (!ReadBinWord(length, in)) return 0;
        // One extra zero byte keeps the text terminated even at the longest length, 65535. The
        // name taken from it ends at the first zero byte.
        std::vector<char> text(static_cast<std::size_t>(length) + 1, '\0');
        if (!ReadBinString(std::span<char>(text.data(), text.size()), length, in)) return 0;
        view.viewName = text.data();
        // The drawing's title names the window (its file name before it has one).
        view.caption = (m_doc.GetTitle().empty() ? m_doc.m_strFileName : m_doc.GetTitle()) + " : " + view.viewName;
        break;
      }
      case 6035:
        if (!ReadInt16(in, w)) return 0;
        view.viewNumber = w;
        break;
      default:
        // An item that cannot be skipped ends the record where it stands.
        if (!SkipTaggedItem(tag, in)) {
          // The length of the unknown item cannot be told, so nothing after it can be read. The
          // return also passes over the rescaling below.
          if (complete) *complete = false;
          return 1;
        }
        break;
    }
  }
  // The data ended between two items, without the record's end tag.
  if (!ended && complete) *complete = false;
  view.BuildViewTransform();
  if (rescale) {
    // The target stays where the rescaled window shows it.
    PointRecord q{}, before{}, after{};
    // This point has to be taken with the old zoom, since the shift below is measured against it.
    // Changing the zoom first would make before and after describe the same scale.
    view.WorldToView(PointRecord{v.viewVRP[0], v.viewVRP[1], v.viewVRP[2], 1.0, 0}, q);
    view.ViewToWorldOnPlane(q, before);
    // The smaller factor is used so that what was visible still fits both ways: with sx = 1.5 and
    // sy = 1.2 the zoom grows by 1.2.
    const double zoom = v.viewZoom * std::min(sx, sy);
    if (std::isfinite(zoom) && zoom > 0.0) v.viewZoom = zoom;
    view.BuildViewTransform();
    view.ViewToWorldOnPlane(PointRecord{q.x * sx, q.y * sy, q.z, 1.0, 0}, after);
    const double shift[3] = {after.x - before.x, after.y - before.y, after.z - before.z};
    // If the view cannot give a finite shift the target is left alone, while the new zoom stays.
    if (AllFinite(shift, 3)) {
      for (int i = 0; i < 3; ++i) v.viewVRP[i] -= shift[i];
      view.BuildViewTransform();
    }
    if (fractions) std::copy(fraction, fraction + 4, view.layoutFraction);
  }
  return 1;
}

// ---- Opening ------------------------------------------------------------------------------

bool CompoundDocument::ReadAnimationTemplates(const platform::Storage& root) {
  // Templates of an earlier file are dropped first, so a file without the storage leaves the list
  // empty and still succeeds.
  m_templates.clear();
  platform::Storage sub = root.OpenStorage(kAnimationStorage);
  if (!sub.IsOpen()) return true;
  for (const platform::ElementInfo& e : sub.Children()) {
    // Nested storages and streams over the limit of 67108864 bytes are passed over without failing
    // the open.
    if (e.kind != platform::ElementKind::kStream || e.size > kMaxTemplateBytes) continue;
    platform::Stream s = sub.OpenStream(e.name);
    if (!s.IsOpen()) return false;
    AnimationTemplate t{e.name, std::vector<std::uint8_t>(static_cast<std::size_t>(e.size))};
    // The buffer has the size named by the directory entry; a shorter read means damage and fails.
    // Templates read before it stay in the list.
    if (s.Read(t.data.data(), t.data.size()) != t.data.size()) return false;
    m_templates.push_back(std::move(t));
  }
  return true;
}

int CompoundDocument::OpenDocument(const std::string& path, NativeReadHost* host) {
  m_status = ContainerStatus::kOk;
  const CHALVApp* app = HalvApp();
  if (m_doc.m_embedding.createdForContainer || (app && app->m_startup.embedded)) {
    // Set before the file is touched, so the extent is in place even when the open fails.
    m_doc.m_embedding.itemExtent[0] = 200;
    m_doc.m_embedding.itemExtent[1] = 200;
  }
  platform::StorageError error = platform::StorageError::kOk;
  platform::CompoundFile file = platform::CompoundFile::Open(path, false, &error);
  if (!file.IsOpen()) {
    return Fail(error == platform::StorageError::kNotCompoundFile ? ContainerStatus::kNotCompoundFile
                : error == platform::StorageError::kCorrupt       ? ContainerStatus::kDamaged
                                                                  : ContainerStatus::kOpenFailed);
  }
  const platform::Storage root = file.Root();
  platform::Stream contents = root.OpenStream(kContentsStream, &error);
  if (!contents.IsOpen()) {
    // The stream is read when opened: damage inside it shows here.
    return Fail(error == platform::StorageError::kCorrupt       ? ContainerStatus::kDamaged
                : error == platform::StorageError::kOutOfMemory ? ContainerStatus::kNoMemory
                                                                : ContainerStatus::kNotDrawing);
  }
  StreamTagSource in(contents);
  bool headerCut = false;
  // The header is checked before the layout is read, so a file that is no drawing changes no
  // windows. It also moves the source on to where ReadDrawing continues, so both must use the same
  // source.
  if (!ReadDrawingHeader(in, &headerCut)) return Fail(headerCut ? ContainerStatus::kDamaged : ContainerStatus::kNotDrawing);

  bool layoutOk = true;
  ReadViewDataStream(root, &layoutOk);
  // The entities are not read after a damaged layout, though windows may already hold parts of it.
  if (!layoutOk) {
    m_doc.SetModifiedFlag(true);
    return Fail(ContainerStatus::kViewDataFailed);
  }

  ContainerReadHost ownHost;
  NativeReadStatus status = NativeReadStatus::kComplete;
  {
    // The read runs under the file open command id. The block's end puts the earlier id back
    // before the status is looked at, so no failure exit leaves the wrong command set.
    Restore<std::uint16_t> command(m_doc.m_wRunningCommand, kCmdFileOpen);
    // The caller's host takes precedence; ownHost is declared outside the block so that it
    // outlives the reader.
    CRetrieveBinary reader(m_doc, host ? host : &ownHost);
    status = reader.ReadDrawing(in, nullptr, 0);
  }
  if (status != NativeReadStatus::kComplete) {
    // What was read stays, but must not pass for the whole drawing.
    m_doc.SetModifiedFlag(true);
    return Fail(status == NativeReadStatus::kCancelled ? ContainerStatus::kReadCancelled
                : status == NativeReadStatus::kNoMemory ? ContainerStatus::kNoMemory
                                                        : ContainerStatus::kReadIncomplete),
           0;
  }
  if (!ReadAnimationTemplates(root)) {
    // The entities are all in by now and stay, although the open is reported as failed.
    m_doc.SetModifiedFlag(true);
    return Fail(ContainerStatus::kOpenFailed);
  }
  // Rulers belong to 2-D drawings.
  const bool rulers = m_doc.m_n2DDrawing && app && app->m_nRulerShow;
  // The setting is applied both ways: windows lose their rulers when the drawing is not 2-D or the
  // option is off.
  for (ViewWindow& w : m_views.windows)
    if (w.view) w.view->rulersShown = rulers ? 1 : 0;
  // Reached only when every part was read, so a failed open does not give the document this file's
  // path.
  m_doc.m_strPathName = path;
  return 1;
}

// A file already open in the program counts as a drawing without its contents being looked at;
// only other paths are tested by IsDrawingStorage.
int IsDrawingFile(const std::string& path, std::span<const std::string> openDocumentPaths) {
  std::error_code ec;
  // The weak form also accepts a path whose last parts do not exist. Comparing canonical paths
  // finds the same file under another spelling, such as plans/../a against a.
  const std::filesystem::path wanted = std::filesystem::weakly_canonical(path, ec);
  for (const std::string& open : openDocumentPaths) {
    if (open == path) return 1;
    std::error_code ec2;
    const std::filesystem::path other = std::filesystem::weakly_canonical(open, ec2);
    // A canonical path counts only if it was made without error; otherwise two failed, empty
    // results would compare as equal.
    if (!ec && !ec2 && other == wanted) return 1;
  }
  return IsDrawingStorage(path) ? 1 : 0;
}
