#pragma once
// The windows of a drawing as layouts see them, and the drawing's window
// layout kept in files. View files, the user tile files and the temporary
// layouts of the switch between 2-D and 3-D all hold the view layout
// stream that the document's container writes and reads (the same code as
// the drawing file's own layout).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/dc.h"

class CHALVDoc;
class CHALVView;
struct ViewWindowLayout;

// Show states of a drawing window, as the layout stream files them.
inline constexpr std::uint8_t kWindowNormal = 0;
inline constexpr std::uint8_t kWindowMaximized = 1;
inline constexpr std::uint8_t kWindowMinimized = 2;

// The windows of one drawing in the main frame's MDI client: what tiling
// and the layouts read and change. The program's host works on the real
// child frames (MakeFrameWindowHost); tests may give their own.
class DrawingWindowHost {
 public:
  virtual ~DrawingWindowHost() = default;
  virtual CHALVDoc& Document() = 0;
  // The MDI client area (its top-left corner at 0, 0).
  virtual platform::IntRect MdiClient() const = 0;
  // The drawing's views in the document's order; the active one (the main
  // frame's active view when it shows this drawing, else the first; null
  // when the drawing has no view).
  virtual std::vector<CHALVView*> Views() const = 0;
  virtual CHALVView* ActiveView() const = 0;
  // The window's normal (restored) rectangle in the MDI client and its
  // show state (kWindowNormal, kWindowMaximized, kWindowMinimized).
  virtual platform::IntRect NormalRect(const CHALVView& view) const = 0;
  virtual std::uint8_t ShowState(const CHALVView& view) const = 0;
  // Moves the window (its normal rectangle when it is not shown normal).
  virtual void Move(CHALVView& view, const platform::IntRect& rect) = 0;
  virtual void Show(CHALVView& view, std::uint8_t showState) = 0;
  virtual void SetTitle(CHALVView& view, const std::string& title) = 0;
  virtual void ShowRulers(CHALVView& view, bool shown) = 0;
  // A new window of the drawing, set up; null when none can be made.
  virtual CHALVView* CreateWindow() = 0;
  virtual void DestroyWindow(CHALVView& view) = 0;
  virtual void Activate(CHALVView& view) = 0;
  virtual void BringToTop(CHALVView& view) = 0;
  // The drawing is edited in place in a container (layouts leave it alone).
  virtual bool EditingInPlace() const { return false; }
};

// The host over the program's main frame and its drawing windows; null
// when there is no main frame window.
std::unique_ptr<DrawingWindowHost> MakeFrameWindowHost(CHALVDoc& doc);

// Fills the layout's window list from the host's windows (the active one
// marked), with the host making and closing windows for a read layout.
void CollectWindows(DrawingWindowHost& host, ViewWindowLayout& layout);
// Moves and shows the host's windows as a read layout left them, titles
// them and activates the active one; the layout lets go of the host.
void ApplyWindows(DrawingWindowHost& host, ViewWindowLayout& layout);

// Every window's view takes its layout fractions from the window's normal
// rectangle divided by the client size; when the reference window (the
// layout's index) is maximised every width fraction is -1, when minimised 0.
void TakeLayoutFractions(const ViewWindowLayout& layout, std::size_t reference);

enum class LayoutFileResult {
  kRead,        // the whole layout was read
  kTruncated,   // the stream broke off: what was read before stays
  kNotLayout,   // no layout stream: nothing changed
  kCannotOpen,  // the file could not be opened: nothing changed
};

// Writes the drawing's layout (no fitting, no name) to the file; false
// when the file cannot be created or written whole (nothing is left then).
bool SaveLayoutFile(DrawingWindowHost& host, const std::string& path);
// Reads a layout file into the drawing's windows (each window restored
// first; windows no record names are closed, missing ones made).
LayoutFileResult LoadLayoutFile(DrawingWindowHost& host, const std::string& path);

// The switch between 2-D and 3-D keeps the layout of the mode it leaves in
// a temporary file of the user's own: a new file holding the layout, its
// path (empty when none could be made: no layout is kept then). The caller
// deletes the file when it no longer needs it.
std::string SaveTemporaryLayout(DrawingWindowHost& host);

// The same on the drawing's windows in the main frame (the switch's use).
std::string SaveTemporaryLayout(CHALVDoc& doc);
LayoutFileResult LoadLayoutFile(CHALVDoc& doc, const std::string& path);
