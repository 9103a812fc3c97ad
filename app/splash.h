#pragma once
// The start-up splash window: shown early in start-up, closed when the
// main frame is built (or by command 10372). Without a window system there
// is none.
class CHALVApp;

void ShowStartupSplash(CHALVApp& app);
// Destroys the splash window when there is one; harmless when it is gone.
void CloseStartupSplash(CHALVApp& app);
