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
// The drawing's single-byte text as UTF-8 (each byte the character of its number).
std::string Latin1ToUtf8(std::string_view text);

// The length of the longest start of the text of at most maxBytes bytes that
// ends between two characters (a UTF-8 sequence is never cut; a broken one
// counts byte by byte).
std::size_t Utf8PrefixLength(std::string_view text, std::size_t maxBytes);

// Font character sets (the numbers of a font description) and their code
// pages: 0 Western (and 1, the default set) Windows-1252, 238 Central
// European 1250, 204 Cyrillic 1251, 161 Greek 1253, 162 Turkish 1254, 177
// Hebrew 1255, 178 Arabic 1256, 186 Baltic 1257, 163 Vietnamese 1258, 222
// Thai 874, 128 Japanese 932, 129 Korean 949, 134 simplified Chinese 936,
// 136 traditional Chinese 950. 0 for a set without one (2, symbol: its
// bytes are glyph numbers of the face).
int CodePageOfCharSet(int charSet);

// The bytes of a text in a font character set as the drawing's single-byte
// text: characters beyond U+00FF, and bytes the set does not define,
// become '?'; a set without a code page keeps its bytes.
std::string CharSetToLatin1(std::string_view bytes, int charSet);
// The drawing's single-byte text in a font character set: characters the
// set lacks become '?'; a set without a code page keeps the bytes.
std::string Latin1ToCharSet(std::string_view text, int charSet);

}  // namespace platform
