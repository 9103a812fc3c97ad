// Reading the window-layout side file of an older drawing into its
// windows: one window per section, or the four tiles.

#include "view/sidelayout.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <system_error>
#include <vector>

#include "core/entitytypes.h"
#include "document/halvdoc.h"
#include "platform/system/stringtable.h"
#include "view/halvview.h"
#include "view/viewlayout.h"
#include "view/zoom.h"

using namespace sidelayout;

namespace {

constexpr unsigned kProductNameString = 100;
constexpr std::string_view kProductName = "Halvorine";
constexpr std::string_view kTileWord = "HalvorineTile";
constexpr std::string_view kSectionWord = "VIEW";
constexpr int kLineBytes = 520;
constexpr int kMaxNumbers = 16;
constexpr int kTileCount = 4;
// The smallest window a side file may ask for.
constexpr int kMinWindowSide = 50;

std::string Upper(std::string s) {
  // The cast to unsigned char is needed because toupper is undefined for negative char values,
  // which bytes above 127 can be.
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

bool EqualNoCase(const std::string& a, const std::string& b) { return Upper(a) == Upper(b); }

// The values of one view as a section sets them.
struct ViewCodes {
  bool haveTarget = false;
  double target[3]{};
};

// v[0] holds the code and n counts it too, so the values begin at v[1]. A line with too few
// numbers leaves the view as it was.
void ApplyViewCode(CHALVView& view, int code, const double* v, int n, ViewCodes& held) {
  ViewParameters& p = view.currentView;
  switch (code) {
    case kScrolling:
      if (n < 5) return;
      // Clamping comes before the cast because converting a double outside the integer's range is
      // undefined.
      p.scrollState.totalSize[0] = static_cast<std::int32_t>(std::clamp(v[1], 0.0, 1e9));
      p.scrollState.totalSize[1] = static_cast<std::int32_t>(std::clamp(v[2], 0.0, 1e9));
      p.scrollState.position[0] = static_cast<std::int32_t>(std::clamp(v[3], 0.0, 1e9));
      p.scrollState.position[1] = static_cast<std::int32_t>(std::clamp(v[4], 0.0, 1e9));
      return;
    case kProjection:
      if (n >= 2) p.viewProj = v[1] == 0.0 ? 0 : 1;
      return;
    case kScale:
      // The line must carry three values although the first alone is used; a zero or negative
      // scale is ignored.
      if (n >= 4 && v[1] > 0.0) p.viewZoom = v[1];
      return;
    case kAngles:
      if (n < 5) return;
      p.viewXAngle = v[2];
      p.viewYAngle = v[3];
      p.viewZAngle = v[4];
      return;
    case kTarget:
      if (n < 4) return;
      std::copy_n(v + 1, 3, held.target);
      held.haveTarget = true;
      return;
    case kViewer:
      // Applied together with the target the line before gave.
      if (n < 4 || !held.haveTarget) return;
      std::copy_n(held.target, 3, p.viewVRP);
      std::copy_n(v + 1, 3, p.viewPRP);
      // Each target serves one viewer line; a second viewer line without a new target is dropped.
      held.haveTarget = false;
      return;
    case kDepths:
      if (n < 3) return;
      p.viewFront = v[1];
      p.viewBack = v[2];
      return;
    case kScrollBars:
      // This code can hide the scroll bars but not show them; a nonzero value changes nothing.
      if (n >= 2 && v[1] == 0.0) view.scrollBarsShown = 0;
      return;
    default:
      return;
  }
}

// A tile code as the window code of the same meaning, its values moved
// down by one (the tile index goes first).
int WindowCodeOfTile(int code) {
  // Scroll bars have no entry here, since the caller handles them itself; 0 marks a code that sets
  // no view value.
  switch (code) {
    case kTileProjection: return kProjection;
    case kTileScale: return kScale;
    case kTileAngles: return kAngles;
    case kTileTarget: return kTarget;
    case kTileViewer: return kViewer;
    case kTileDepths: return kDepths;
    default: return 0;
  }
}

void FinishView(CHALVView& view) {
  view.BuildViewTransform();
  view.NoteViewChanged(0);
}

}  // namespace

std::string SideLayoutFileName(const std::string& drawingPath, char letter) {
  std::string name = drawingPath;
  const std::size_t dot = name.rfind('.');
  const std::size_t slash = name.find_last_of('/');
  // The length counts the dot: "plan.hv2" has 4 and becomes "plan.A3D", while "plan.final" has 6
  // and becomes "plan.final.A3D". A dot before the last slash belongs to a folder and is not cut.
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && name.size() - dot < 5) {
    name.resize(dot);
  }
  name += letter == 'A' || letter == 'a' ? ".A3D" : ".B3D";
  std::error_code ec;
  if (std::filesystem::exists(name, ec)) return name;
  // Extensions compare without regard to case.
  const std::filesystem::path wanted(name);
  const std::filesystem::path folder = wanted.has_parent_path() ? wanted.parent_path() : std::filesystem::path(".");
  // The error_code forms keep a missing or unreadable folder from throwing; the loop then ends and
  // the name is returned as built, for the caller's open to fail on.
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (EqualNoCase(it->path().filename().string(), wanted.filename().string())) {
      return (wanted.has_parent_path() ? folder / it->path().filename() : it->path().filename()).string();
    }
  }
  return name;
}

// Lines are read one at a time: a section line selects the window, and the number lines after it
// change that window or a tile. Transforms are built once a view's values are all in, and
// activation and regeneration come last, after the whole file is read.
SideLayoutResult RestoreWindowLayout(DrawingWindowHost& host, const std::string& drawingPath, char letter,
                                     bool singleView) {
  SideLayoutResult result;
  CHALVView* active = host.ActiveView();
  if (!active) return result;
  CHALVDoc& doc = host.Document();
  result.activate = active;
  if (singleView) {
    host.Show(*active, kWindowMaximized);
    active->currentView.viewProj = 1;
    active->currentView.viewXAngle = active->currentView.viewYAngle = 0.0;
    active->SyncProjectionCombo();
    FinishView(*active);
    return result;
  }

  TextLineReader file(SideLayoutFileName(drawingPath, letter));
  if (!file.IsOpen()) {
    CHALVZoom(&doc).TileViews(host);
    result.tiled = true;
    return result;
  }
  const std::string product = platform::ResString(kProductNameString, kProductName);
  std::vector<char> line(kLineBytes + 1, '\0');
  // Each call overwrites the same buffer, so whatever is needed from a line must be taken before
  // the next call.
  const auto next = [&] { return ReadFileLine(file, line.data(), kLineBytes) != 0; };
  // The first line must hold the product name; the second call then loads the line that tells the
  // two forms apart. If either fails, the windows stay as they are, but the active one is still
  // activated and regenerated.
  bool haveBody = next() && std::string(line.data()).find(product) != std::string::npos && next();
  if (haveBody) {
    const bool tileForm = std::string(line.data()).find(kTileWord) != std::string::npos;
    const platform::IntRect client = host.MdiClient();
    std::vector<CHALVView*> tiles;
    if (tileForm) {
      CHALVZoom(&doc).TileViews(host);
      tiles = host.Views();
      if (!tiles.empty() && host.ActiveView()) {
        // The active (main) view first, as tiling orders them.
        std::stable_partition(tiles.begin(), tiles.end(), [&](CHALVView* v) { return v == host.ActiveView(); });
      }
      // The tile line is used up here. In the window form the line already in the buffer is the
      // first of the body, which is why the loop starts without reading.
      haveBody = next();
    } else {
      // The window form starts from the active window alone: the first section reuses it and later
      // sections create their own.
      host.Show(*active, kWindowNormal);
      for (CHALVView* v : host.Views())
        if (v != active) host.DestroyWindow(*v);
    }
    int section = -1;
    CHALVView* current = nullptr;  // the window the section's codes go to
    bool maximiseAll = false;
    ViewCodes held;
    for (bool more = haveBody; more; more = next()) {
      const std::string text(line.data());
      if (Upper(text).find(kSectionWord) != std::string::npos) {
        // A new section closes the one before it; the last section has no successor and is
        // finished after the loop.
        if (!tileForm && current) FinishView(*current);
        ++section;
        held = ViewCodes{};
        current = !tileForm && section == 0 ? active : nullptr;
        continue;
      }
      if (section < 0) continue;
      double v[kMaxNumbers]{};
      const int n = ParseDoubleList(text, v);
      if (n < 1) continue;
      const int code = static_cast<int>(v[0]);
      if (tileForm) {
        // ApplyViewCode gets the list from its second number on. For "10010 2 1" it sees v[0] = 2,
        // the tile index, v[1] = 1, the projection, and a count of 2. The held target is shared by
        // the tiles, so a tile's viewer line must come before another tile's target line.
        const int windowCode = WindowCodeOfTile(code);
        const int index = n >= 2 ? static_cast<int>(v[1]) : -1;
        if (index < 0 || index >= kTileCount || static_cast<std::size_t>(index) >= tiles.size()) continue;
        CHALVView& view = *tiles[static_cast<std::size_t>(index)];
        if (code == kTileScrollBars) {
          if (n >= 3 && (v[2] != 0.0) != (view.scrollBarsShown != 0)) view.scrollBarsShown = v[2] != 0.0 ? 1 : 0;
        } else if (windowCode != 0) {
          // Values after the index, shifted to the window code's places.
          ApplyViewCode(view, windowCode, v + 1, n - 1, held);
        }
        continue;
      }
      if (code == kWindow) {
        if (!current) {
          // A later section's window is made by its first window line.
          current = host.CreateWindow();
          // Without a window the rest of the file is dropped, but the windows restored so far are
          // still activated and regenerated.
          if (!current) break;
        }
        // When several window lines ask for activation, the last one wins; with none, the view
        // active at the start keeps it.
        if (n >= 2 && v[1] != 0.0) result.activate = current;
        if (n >= 7) {
          // The window stays on the client: its corner within it, its size
          // at least a small window.
          const int x = static_cast<int>(std::clamp(v[3], 0.0, static_cast<double>(std::max(0, client.Width() - kOnScreenMargin))));
          // In a client 600 high, a stored y of 900 becomes 500. The inner max keeps the upper
          // bound from falling below the lower one, which std::clamp requires.
          const int y = static_cast<int>(std::clamp(v[4], 0.0, static_cast<double>(std::max(0, client.Height() - kOnScreenMargin))));
          const int w = static_cast<int>(std::clamp(v[5], static_cast<double>(kMinWindowSide), static_cast<double>(std::max(kMinWindowSide, client.Width()))));
          const int h = static_cast<int>(std::clamp(v[6], static_cast<double>(kMinWindowSide), static_cast<double>(std::max(kMinWindowSide, client.Height()))));
          host.Move(*current, platform::IntRect{x, y, x + w, y + h});
        }
        const int state = n >= 3 ? static_cast<int>(v[2]) : 0;
        // Once one window is maximised, each window line after it shows its window maximised too,
        // whatever state it gives.
        if (state == kWindowMaximized) maximiseAll = true;
        host.Show(*current, maximiseAll ? kWindowMaximized : state == kWindowMinimized ? kWindowMinimized : kWindowNormal);
        continue;
      }
      if (code == kTwoDimAfterLoading) {
        if (n >= 2 && v[1] != 0.0) result.twoDimAfterLoading = true;
        continue;
      }
      // View codes of a new window before its window line are ignored.
      if (current) ApplyViewCode(*current, code, v, n, held);
    }
    if (!tileForm && current) FinishView(*current);
    if (tileForm) {
      // Tiles are finished together here because their lines may come in any order within the
      // file.
      for (std::size_t i = 0; i < tiles.size() && i < kTileCount; ++i) FinishView(*tiles[i]);
    }
  }
  if (result.activate) {
    // Activation waits until the windows have been created and shown, and the projection combo is
    // synchronised after the file's projection has been applied.
    host.Activate(*result.activate);
    result.activate->SyncProjectionCombo();
  }
  CHALVZoom(&doc).RegenerateAll();
  return result;
}

SideLayoutResult RestoreWindowLayout(CHALVDoc& doc, const std::string& drawingPath, char letter, bool singleView) {
  const std::unique_ptr<DrawingWindowHost> host = MakeFrameWindowHost(doc);
  if (!host) return {};
  return RestoreWindowLayout(*host, drawingPath, letter, singleView);
}

bool SideLayoutOpenHost::RestoreWindowLayout(CHALVDoc& doc, const std::string& path, bool) {
  // The leading :: is needed because the member's own name hides the free functions.
  const SideLayoutResult r = ::RestoreWindowLayout(doc, path, m_letter, false);
  // The mode is switched after the layout is in place, and only for a drawing whose 2-D field is
  // still 0.
  if (r.twoDimAfterLoading && doc.m_n2DDrawing == 0) SwitchDrawingMode(doc, true);
  return r.tiled;
}

void SideLayoutOpenHost::FitBoxInAllViews(CHALVDoc& doc, const PointRecord& lower, const PointRecord& upper) {
  // The box is passed as the three lower coordinates followed by the three upper ones.
  const double box[6] = {lower.x, lower.y, lower.z, upper.x, upper.y, upper.z};
  CHALVZoom(&doc).FitBoxInAllViews(box);
}

void SideLayoutOpenHost::ShowReadDrawing(CHALVDoc& doc) { CHALVZoom(&doc).RegenerateAll(); }

CHALVView* SideLayoutOpenHost::ActiveView(CHALVDoc& doc) { return doc.ActiveDrawingView(); }
