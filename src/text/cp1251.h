// Windows-1251 <-> UTF-8 conversion: logs, INI files and reports are 8-bit
// Windows-1251 text outside the program and UTF-8 inside it.
#pragma once

#include <string>
#include <string_view>

namespace vigilog {

// Appends the UTF-8 form of Windows-1251 bytes to `out` (ASCII runs are copied
// in bulk). Every byte maps to a code point, so decoding never fails; the one
// undefined byte 0x98 becomes U+0098 as Windows' own conversion makes it.
void AppendCp1251AsUtf8(std::string_view cp1251, std::string& out);
std::string Cp1251ToUtf8(std::string_view cp1251);

// Windows-1251 form of UTF-8 text; a code point the code page lacks (and any
// invalid UTF-8 sequence) becomes "?".
std::string Utf8ToCp1251(std::string_view utf8);

// Whether `bytes` is well-formed UTF-8 (no overlongs, no surrogates, <= U+10FFFF).
bool IsValidUtf8(std::string_view bytes);

// Appends the UTF-8 encoding of one code point.
void AppendUtf8(char32_t cp, std::string& out);

}  // namespace vigilog
