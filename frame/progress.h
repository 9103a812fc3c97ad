#pragma once
// Progress of long operations. Rendering swaps the status bar for the
// progress bar (a filled strip in pane 0, the percentage in pane 1);
// printing paints a bar into control 3613 of the print progress window;
// imports and exports show the progress window CProgressDialog.
// Both take the same four numbers, so that one operation can report its
// phases as parts of one whole: f = done / total x span / 100 + start / 100.

#include <optional>
#include <string>

#include "platform/dialogs/dialog.h"
#include "platform/window/window.h"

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

// The modeless progress window of imports and exports (template 8077):
// texts 3942 to 3946, the bar on control 3941, and Cancel, which only sets
// the cancel flag; the owner polls it while it pumps messages and destroys
// the window at the end.
class CProgressDialog : public platform::Dialog {
 public:
  static constexpr int kTemplate = 8077;
  static constexpr int kBarControl = 3941;
  static constexpr int kFirstText = 3942;  // 3942 to 3946

  explicit CProgressDialog(platform::MessageLoop& loop, const platform::FrameWindow* owner = nullptr);
  // Shows the window over its owner.
  void Create();
  // Paints the bar: done / total of span percent after start percent.
  void UpdateProgress(int done, int total, int start, int span);
  // Passes the pending messages on, so that Cancel can be pressed.
  void PumpMessages();
  bool cancelFlag = false;

  platform::LResult WindowProc(platform::MsgId message, platform::WParam wParam, platform::LParam lParam) override;

 private:
  platform::MessageLoop& m_loop;
};
