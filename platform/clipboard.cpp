/*
 * Puts raw bytes or text on the Qt clipboard and reads them back. A format is found by the MIME
 * type built from its name; the data functions do not look at its number. Nothing is cached, so
 * each call asks the clipboard anew. Without a QGuiApplication, setters and queries return false,
 * readers return nothing and clearing does nothing.
 */
#include "platform/clipboard.h"

#include <QByteArray>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <cctype>

namespace platform {

namespace {

QClipboard* Board() {
  // Qt's clipboard needs a GUI application; a plain QCoreApplication gives null here.
  if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return nullptr;
  return QGuiApplication::clipboard();
}

QString Mime(const ClipboardFormat& format) { return QString::fromStdString(format.mimeType); }

}  // namespace

ClipboardFormat RegisterClipboardFormat(std::string_view name) {
  ClipboardFormat format;
  std::string mime = "application/x-halv-";
  // FNV-1a of the name: the same name always gives the same number.
  std::uint32_t hash = 2166136261u;
  for (char c : name) {
    const unsigned char u = static_cast<unsigned char>(c);
    hash = (hash ^ u) * 16777619u;
    const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '.';
    // "My Data" becomes "my-data", so names differing only in case or punctuation share a MIME
    // type.
    mime += plain ? static_cast<char>(std::tolower(u)) : '-';
  }
  // Keeps 14 bits of the hash, giving 0xC000 to 0xFFFF; different names can collide.
  format.id = static_cast<std::uint16_t>(0xC000 | (hash & 0x3FFF));
  format.mimeType = mime;
  return format;
}

bool SetClipboardData(const ClipboardFormat& format, const std::vector<std::uint8_t>& bytes) {
  QClipboard* board = Board();
  if (!board || format.mimeType.empty()) return false;
  auto* data = new QMimeData;
  data->setData(Mime(format), QByteArray(reinterpret_cast<const char*>(bytes.data()),
                                         static_cast<qsizetype>(bytes.size())));
  // The clipboard takes ownership of data and drops whatever it held before, text included.
  board->setMimeData(data);
  return true;
}

std::optional<std::vector<std::uint8_t>> GetClipboardData(const ClipboardFormat& format) {
  QClipboard* board = Board();
  if (!board) return std::nullopt;
  const QMimeData* data = board->mimeData();
  if (!data || !data->hasFormat(Mime(format))) return std::nullopt;
  // A format present with no bytes gives an empty vector, not nullopt.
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

}  // namespace platform
