#pragma once
// Conversions between the program's UTF-8 texts and wide texts (the status
// text of a container, for one).

#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 sequences become replacement characters.
std::wstring Utf8ToWide(std::string_view text);

}  // namespace platform
