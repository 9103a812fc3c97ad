#pragma once
// The clipboard: plain text and the program's private formats. A private
// format is registered by name and becomes a MIME type of its own
// ("application/x-halv-<name with blanks as '-'>"), so that only programs
// that know the name read it. Without a GUI application nothing is stored.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ClipboardFormat {
  // The format number the program keeps (0xC000 to 0xFFFF, from the name).
  std::uint16_t id = 0;
  std::string mimeType;
  bool operator==(const ClipboardFormat&) const = default;
};

// The private format of a name (the same name always gives the same format).
ClipboardFormat RegisterClipboardFormat(std::string_view name);

// Puts the bytes on the clipboard in that format (replacing the clipboard's
// contents); false without a GUI application.
bool SetClipboardData(const ClipboardFormat& format, const std::vector<std::uint8_t>& bytes);
// The bytes in that format; nullopt when the clipboard holds none.
std::optional<std::vector<std::uint8_t>> GetClipboardData(const ClipboardFormat& format);
bool IsClipboardFormatAvailable(const ClipboardFormat& format);

bool SetClipboardText(std::string_view text);
std::optional<std::string> GetClipboardText();
// Empties the clipboard.
void EmptyClipboard();

}  // namespace platform
