#pragma once
// View files (".HVV"): the screen configuration of a drawing, each window's
// place, show state, scroll state, viewing parameters and name, in the view
// layout stream. View Open... and View Save... are CHALVZoom's
// LoadViewFile and SaveViewFile (view/zoom.h).

#include <cstdint>

inline constexpr std::uint16_t kCmdViewOpen = 10335;
inline constexpr std::uint16_t kCmdViewSave = 10336;

// Strings of the view file commands.
inline constexpr unsigned kViewFileExtensionString = 507;  // ".HVV", added to a name given as text
inline constexpr unsigned kViewFileDefaultExtString = 537;  // "HVV", the dialog's
inline constexpr unsigned kViewFileNotFoundString = 64009;
inline constexpr unsigned kViewFileFilterString = 64221;
inline constexpr unsigned kViewFileOpenTitleString = 64222;
inline constexpr unsigned kViewFileSaveTitleString = 64223;
inline constexpr unsigned kViewFileNotWrittenString = 64970;
inline constexpr unsigned kViewFileCutString = 64971;
inline constexpr unsigned kViewFileNotLayoutString = 64972;
