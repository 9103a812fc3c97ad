#pragma once
// Conversions between the program's UTF-8 texts and wide texts (the status
// text of a container, for one).

#include <string>
#include <string_view>

namespace platform {

// Invalid UTF-8 sequences become replacement characters.
std::wstring Utf8ToWide(std::string_view text);

// The single-byte form in which drawings store texts: each character up to
// U+00FF becomes its own byte; any other character, and every invalid
// sequence, becomes '?'.
std::string Utf8ToLatin1(std::string_view text);

// The length of the longest start of the text of at most maxBytes bytes that
// ends between two characters (a UTF-8 sequence is never cut; a broken one
// counts byte by byte).
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);

}  // namespace platform
