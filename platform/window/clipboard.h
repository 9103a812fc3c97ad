#pragma once
// The clipboard: plain text, PNG images and the program's private formats.
// A private format is registered by name and becomes a MIME type of its own
// ("application/x-halv-<name with blanks as '-'>"), so that only programs
// that know the name read it. Without a GUI application nothing is stored.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Image;

struct ClipboardFormat {
  // The format number the program keeps (0xC000 to 0xFFFF, from the name).
  std::uint16_t id = 0;
  std::string mimeType;
  bool operator==(const ClipboardFormat&) const = default;
};

// The private format of a name (the same name always gives the same format).
ClipboardFormat RegisterClipboardFormat(std::string_view name);
// PNG image files ("image/png"), the picture type other programs paste.
ClipboardFormat PngClipboardFormat();
// Windows bitmap files ("image/bmp"), for programs that paste no PNG.
ClipboardFormat BmpClipboardFormat();
// Windows metafiles ("image/wmf"), the vector picture a few programs
// offer; a metafile is also read under "image/x-wmf" and
// "application/x-wmf".
ClipboardFormat WmfClipboardFormat();
// The clipboard's metafile in the first of those types it holds.
std::optional<std::vector<std::uint8_t>> GetClipboardMetafile();
bool IsClipboardMetafileAvailable();
// The format registered in this run under that number (the PNG format
// counts as registered); nullopt for a number never handed out.
std::optional<ClipboardFormat> FindClipboardFormat(std::uint16_t id);

// Puts the bytes on the clipboard in that format (replacing the clipboard's
// contents); false without a GUI application.
bool SetClipboardData(const ClipboardFormat& format, const std::vector<std::uint8_t>& bytes);

// One format of a clipboard put; the bytes are copied by the put.
struct ClipboardItem {
  ClipboardFormat format;
  std::span<const std::uint8_t> bytes;
};
// Puts all the items on the clipboard in one step, replacing its contents,
// so that a reader finds either all of them or what was there before.
// False, and the clipboard unchanged, without a GUI application, without
// items, or when an item has no type.
bool SetClipboardItems(std::span<const ClipboardItem> items);

// The bytes in that format; nullopt when the clipboard holds none.
std::optional<std::vector<std::uint8_t>> GetClipboardData(const ClipboardFormat& format);
bool IsClipboardFormatAvailable(const ClipboardFormat& format);

// Puts the image on the clipboard as PNG and as BMP in one step, replacing
// its contents; false (clipboard unchanged) for a null image or without a
// GUI application.
bool SetClipboardImage(const Image& image);

bool SetClipboardText(std::string_view text);
std::optional<std::string> GetClipboardText();
// Empties the clipboard.
void EmptyClipboard();

// Calls `onChange` on the user-interface thread each time the clipboard's
// contents change (this program's puts and other programs' alike) for as
// long as the watch lives. Without a GUI application the watch does
// nothing.
class ClipboardWatch {
 public:
  ClipboardWatch() = default;
  explicit ClipboardWatch(std::function<void()> onChange);
  ~ClipboardWatch();
  ClipboardWatch(ClipboardWatch&& other) noexcept;
  ClipboardWatch& operator=(ClipboardWatch&& other) noexcept;
  ClipboardWatch(const ClipboardWatch&) = delete;
  ClipboardWatch& operator=(const ClipboardWatch&) = delete;

  bool IsWatching() const { return m_id != 0; }
  void Stop();

 private:
  int m_id = 0;
};

}  // namespace platform
