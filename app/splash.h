#pragma once
// The start-up splash window: shown early in start-up, closed when the
// main frame is built (or by command 10372). Without a window system there
// is none.
class CHALVApp;

void ShowStartupSplash(CHALVApp& app);
// Decodes the splash window's picture ahead, on any thread, for the next
// ShowStartupSplash; CloseStartupSplash drops it when no window took it.
void PrepareStartupSplash();
// Destroys the splash window when there is one; harmless when it is gone.
void CloseStartupSplash(CHALVApp& app);
