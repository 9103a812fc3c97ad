/*
 * Moves bytes, pictures and text between the program and the toolkit's clipboard, with each format
 * addressed by its MIME type. Writes of bytes and images funnel into SetClipboardItems, which
 * builds one data object and hands it over whole; text goes straight to the toolkit. Two tables
 * live for the run: registered formats by number, which FindClipboardFormat consults, and change
 * connections by watch number. A ClipboardWatch holds just such a number, so moving a watch leaves
 * its connection untouched.
 */
#include "platform/window/clipboard.h"

#include <QBuffer>
#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cctype>
#include <map>
#include <memory>
#include <utility>

#include "platform/draw/image.h"
#include "platform/draw/image_qt.h"

namespace platform {

namespace {

QClipboard* Board() {
  // The cast also yields null when no application object exists, so callers test one pointer for
  // both cases.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard();
}

QString Mime(const ClipboardFormat& format) { return QString::fromStdString(format.mimeType); }

// FNV-1a of the name in the range of registered formats: the same name
// always gives the same number.
std::uint16_t FormatNumber(std::string_view name) {
  std::uint32_t hash = 2166136261u;
  for (char c : name) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  // Keeps the low 14 bits of the hash and sets the top two: low bits 0x0123 give 0xC123, and the
  // result stays within 0xC000 to 0xFFFF.
  return static_cast<std::uint16_t>(0xC000 | (hash & 0x3FFF));
}

// The formats handed out in this run, by number.
std::map<std::uint16_t, ClipboardFormat>& Registered() {
  static std::map<std::uint16_t, ClipboardFormat> formats;
  return formats;
}

// The clipboard-change connections of the live watches.
struct WatchTable {
  // Starts at 1 because 0 marks a watch without a connection.
  int next = 1;
  std::map<int, QMetaObject::Connection> connections;
};
WatchTable& Watches() {
  static WatchTable table;
  return table;
}

}  // namespace

ClipboardFormat RegisterClipboardFormat(std::string_view name) {
  ClipboardFormat format;
  std::string mime = "application/x-halv-";
  // Letters are lowered and anything but ASCII letters, digits and dots becomes '-', byte by byte:
  // "My Shapes 2" gives "application/x-halv-my-shapes-2". The number is hashed from the name as
  // given.
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
    mime += plain ? static_cast<char>(std::tolower(u)) : '-';
  }
  format.id = FormatNumber(name);
  format.mimeType = mime;
  Registered()[format.id] = format;
  return format;
}

ClipboardFormat PngClipboardFormat() {
  static const ClipboardFormat png{FormatNumber("image/png"), "image/png"};
  return png;
}

ClipboardFormat BmpClipboardFormat() {
  static const ClipboardFormat bmp{FormatNumber("image/bmp"), "image/bmp"};
  return bmp;
}

ClipboardFormat WmfClipboardFormat() {
  static const ClipboardFormat wmf{FormatNumber("image/wmf"), "image/wmf"};
  return wmf;
}

namespace {
constexpr const char* kMetafileTypes[] = {"image/wmf", "image/x-wmf", "application/x-wmf"};
}  // namespace

std::optional<std::vector<std::uint8_t>> GetClipboardMetafile() {
  for (const char* type : kMetafileTypes) {
    // The id can be 0 here because the lookup goes by MIME type alone.
    if (auto bytes = GetClipboardData(ClipboardFormat{0, type})) return bytes;
  }
  return std::nullopt;
}

bool IsClipboardMetafileAvailable() {
  for (const char* type : kMetafileTypes)
    if (IsClipboardFormatAvailable(ClipboardFormat{0, type})) return true;
  return false;
}

std::optional<ClipboardFormat> FindClipboardFormat(std::uint16_t id) {
  // The three standard formats are never entered in the table, so they are compared first.
  if (id == PngClipboardFormat().id) return PngClipboardFormat();
  if (id == BmpClipboardFormat().id) return BmpClipboardFormat();
  if (id == WmfClipboardFormat().id) return WmfClipboardFormat();
  const auto& formats = Registered();
  const auto it = formats.find(id);
  if (it == formats.end()) return std::nullopt;
  return it->second;
}

bool SetClipboardItems(std::span<const ClipboardItem> items) {
  QClipboard* board = Board();
  if (!board || items.empty()) return false;
  // All items are checked before any data is built, so one bad item leaves the clipboard as it
  // was.
  for (const ClipboardItem& item : items)
    if (item.format.mimeType.empty()) return false;
  auto data = std::make_unique<QMimeData>();
  // The byte array constructor copies, so the spans need to stay valid only during this call.
  for (const ClipboardItem& item : items)
    data->setData(Mime(item.format), QByteArray(reinterpret_cast<const char*>(item.bytes.data()),
                                                static_cast<qsizetype>(item.bytes.size())));
  board->setMimeData(data.release());  // the clipboard owns it from here
  return true;
}

bool SetClipboardImage(const Image& image) {
  if (image.IsNull() || !Board()) return false;
  std::vector<std::uint8_t> png;
  if (!ImageEncodePng(image, png)) return false;
  QByteArray bmp;
  QBuffer buffer(&bmp);
  // Both encodings must succeed before the clipboard is touched.
  if (!buffer.open(QIODevice::WriteOnly) || !WrapAsQImage(image).save(&buffer, "BMP")) return false;
  const std::span<const std::uint8_t> bmpBytes(reinterpret_cast<const std::uint8_t*>(bmp.constData()),
                                               static_cast<std::size_t>(bmp.size()));
  // The items only borrow from the local buffers, which outlive the call below.
  const ClipboardItem items[] = {{PngClipboardFormat(), png}, {BmpClipboardFormat(), bmpBytes}};
  return SetClipboardItems(items);
}

bool SetClipboardData(const ClipboardFormat& format, const std::vector<std::uint8_t>& bytes) {
  const ClipboardItem item{format, bytes};
  return SetClipboardItems(std::span(&item, 1));
}

std::optional<std::vector<std::uint8_t>> GetClipboardData(const ClipboardFormat& format) {
  QClipboard* board = Board();
  if (!board) return std::nullopt;
  const QMimeData* data = board->mimeData();
  // A format that is present but empty gives an empty vector, not nullopt.
  if (!data || !data->hasFormat(Mime(format))) return std::nullopt;
  const QByteArray bytes = data->data(Mime(format));
  return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

bool IsClipboardFormatAvailable(const ClipboardFormat& format) {
  QClipboard* board = Board();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  return data && data->hasFormat(Mime(format));
}

bool SetClipboardText(std::string_view text) {
  QClipboard* board = Board();
  if (!board) return false;
  // The length is passed because a string_view need not end in a null character.
  board->setText(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
  return true;
}

std::optional<std::string> GetClipboardText() {
  QClipboard* board = Board();
  const QMimeData* data = board ? board->mimeData() : nullptr;
  if (!data || !data->hasText()) return std::nullopt;
  return data->text().toStdString();
}

void EmptyClipboard() {
  if (QClipboard* board = Board()) board->clear();
}

// ---- Watching for changes -------------------------------------------------------

ClipboardWatch::ClipboardWatch(std::function<void()> onChange) {
  QClipboard* board = Board();
  // Returning here leaves the number 0, so IsWatching() reports false.
  if (!board || !onChange) return;
  WatchTable& table = Watches();
  m_id = table.next++;
  table.connections[m_id] =
      QObject::connect(board, &QClipboard::dataChanged, board, [call = std::move(onChange)] { call(); });
}

ClipboardWatch::~ClipboardWatch() { Stop(); }

// The source is left with 0, so its destructor disconnects nothing.
ClipboardWatch::ClipboardWatch(ClipboardWatch&& other) noexcept : m_id(std::exchange(other.m_id, 0)) {}

ClipboardWatch& ClipboardWatch::operator=(ClipboardWatch&& other) noexcept {
  // Without this test, a self-move would stop the watch.
  if (this != &other) {
    // Ends the connection held so far; once its number is overwritten, nothing could find it in
    // the table.
    Stop();
    m_id = std::exchange(other.m_id, 0);
  }
  return *this;
}

// May be called repeatedly: the number is reset to 0, and later calls return at once.
void ClipboardWatch::Stop() {
  if (m_id == 0) return;
  WatchTable& table = Watches();
  if (const auto it = table.connections.find(m_id); it != table.connections.end()) {
    QObject::disconnect(it->second);
    table.connections.erase(it);
  }
  m_id = 0;
}

}  // namespace platform
