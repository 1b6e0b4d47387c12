#pragma once
// Windows-1251 on disk, UTF-8 in memory.
#include <string>
#include <string_view>

namespace kvq::text {

// UTF-8 to Windows-1251. A character the code page lacks, or a broken UTF-8 sequence, becomes '?'.
std::string toCp1251(std::string_view utf8);
// The same, appended to out.
void appendCp1251(std::string& out, std::string_view utf8);

// Windows-1251 to UTF-8. Every byte has a character (0x98, unassigned, maps to U+0098).
std::string fromCp1251(std::string_view cp1251);

// The Windows-1251 byte of one code point, or -1 when the code page lacks it.
int cp1251Byte(char32_t codePoint);

// The code point of one Windows-1251 byte.
char32_t cp1251CodePoint(unsigned char byte);

// UTF-8 decoding and encoding of single code points. decodeUtf8 advances pos; a broken
// sequence yields U+FFFD and moves past one byte.
char32_t decodeUtf8(std::string_view s, size_t& pos);
void appendUtf8(std::string& out, char32_t cp);
std::u32string toU32(std::string_view utf8);
std::string fromU32(std::u32string_view s);

}  // namespace kvq::text
