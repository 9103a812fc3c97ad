#pragma once
// The widget style of the run: the window system's own, except that the
// pictures of the bars' extension buttons (a tool bar's and the menu bar's
// arrow) come through the program's own PNG path. The toolkit's style reads
// them through its image reader, which first loads every image plug-in
// installed (a few milliseconds of the start, before the main window
// maps); the pictures are the same.

namespace platform {

// Sets the style on the window-system application once (a second call
// leaves it); nothing without one.
void InstallApplicationStyle();

}  // namespace platform
