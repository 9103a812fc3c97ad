#include "platform/textconvert.h"

#include <QString>

namespace platform {

std::wstring Utf8ToWide(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toStdWString();
}

}  // namespace platform
