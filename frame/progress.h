#pragma once
// Progress of long operations. Rendering swaps the status bar for the
// progress bar (a filled strip in pane 0, the percentage in pane 1);
// printing paints a bar into control 3613 of the print progress window.
// Both take the same four numbers, so that one operation can report its
// phases as parts of one whole: f = done / total x span / 100 + start / 100.

#include <optional>
#include <string>

#include "platform/window.h"

class CHVStatusBar;
class ContainerStatusLine;
namespace platform {
class Dialog;
}

inline constexpr int kPrintProgressControl = 3613;
// start = -100: wipe the strip (a command of the callers, not a phase).
inline constexpr int kProgressWipe = -100;

// The fraction of the whole; 0 for a total of 0.
float ProgressFraction(int done, int total, int start, int span);
// The percentages shown: the status bar rounds, the print bar truncates.
int StatusPercent(float fraction);
int PrintPercent(float fraction);

struct ProgressContext {
  CHVStatusBar* statusBar = nullptr;
  CHVStatusBar* progressBar = nullptr;
  platform::FrameWindow* frame = nullptr;  // laid out again when the bars swap
  bool editingInPlace = false;
  ContainerStatusLine* container = nullptr;
};

void BeginProgress(const ProgressContext& context);
void ShowStatusProgress(const ProgressContext& context, int done, int total, int start, int span);
void EndProgress(const ProgressContext& context);

// What the print progress bar shows.
struct PrintProgressLayout {
  std::optional<platform::Rect> done;  // blue part (none for a total of 0)
  platform::Rect rest;                 // white part
  std::string text;                    // "62%"
  int textX = 0;                       // centre of the text
  int textY = 0;                       // its top
};
// The layout in a control of the given client rectangle.
PrintProgressLayout LayoutPrintProgress(const platform::Rect& client, int done, int total, int start, int span);

// Paints the print progress into control 3613 of the print progress window;
// nothing while the drawing serves a container or without the control.
void UpdateProgress(platform::Dialog* printWindow, bool servingContainer, int done, int total, int start,
                    int span);
// The layout the control shows now (nullopt before the first update).
std::optional<PrintProgressLayout> ShownPrintProgress(platform::Dialog& printWindow);
