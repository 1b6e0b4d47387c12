/*
 * Converts between Windows-1251 bytes, Unicode code points and UTF-8. Bytes below 0x80 are ASCII
 * and 0xC0..0xFF are one straight run, so only the 64 bytes between come from kHigh.
 * cp1251CodePoint and cp1251Byte map in opposite directions over these ranges. The string
 * converters are built from them and from decodeUtf8 and appendUtf8.
 */
#include "platform/text/Cp1251.h"

#include <array>
#include <cstdint>
#include <cstring>

namespace kvq::text {
namespace {

// Code points of the bytes 0x80..0xBF; 0xC0..0xFF are U+0410..U+044F in order.
constexpr std::array<char16_t, 64> kHigh = {
    0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
    0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
    0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
    0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
    0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
    0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
};

}  // namespace

char32_t cp1251CodePoint(unsigned char byte) {
    if (byte < 0x80) {
        return byte;
    }
    if (byte >= 0xC0) {
        return 0x0410 + (byte - 0xC0);
    }
    // Only bytes 0x80..0xBF reach here, so the index is 0..63.
    return kHigh[byte - 0x80];
}

int cp1251Byte(char32_t cp) {
    if (cp < 0x80) {
        return static_cast<int>(cp);
    }
    if (cp >= 0x0410 && cp <= 0x044F) {
        return static_cast<int>(0xC0 + (cp - 0x0410));
    }
    // A linear search of the 64 entries. A code point outside ASCII, outside the U+0410..U+044F
    // run and absent from the table gives -1.
    for (size_t i = 0; i < kHigh.size(); ++i) {
        if (kHigh[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

char32_t decodeUtf8(std::string_view s, size_t& pos) {
    const auto b0 = static_cast<unsigned char>(s[pos]);
    if (b0 < 0x80) {
        ++pos;
        return b0;
    }
    int len = 0;
    char32_t cp = 0;
    // The lead byte's high bits set the length. A stray continuation byte (10xxxxxx), or a byte of
    // 0xF8 and above, falls to the else branch.
    if ((b0 & 0xE0) == 0xC0) {
        len = 2;
        cp = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        len = 3;
        cp = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        len = 4;
        cp = b0 & 0x07;
    } else {
        ++pos;
        return 0xFFFD;
    }
    // A sequence cut off by the end of the text gives U+FFFD and moves one byte, as every failure
    // here does. The next call then restarts on the following byte.
    if (pos + len > s.size()) {
        ++pos;
        return 0xFFFD;
    }
    for (int i = 1; i < len; ++i) {
        const auto b = static_cast<unsigned char>(s[pos + i]);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        // Example: D0 90 gives (0x10 << 6) | 0x10 = 0x410.
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms and surrogates are broken input too.
    static constexpr char32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
    // C0 80 decodes to 0, which is below kMin[2] = 0x80, so it is rejected as overlong.
    if (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += len;
    return cp;
}

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

void appendCp1251(std::string& out, std::string_view utf8) {
    size_t pos = 0;
    while (pos < utf8.size()) {
        // A run of ASCII is the same bytes in both; it is found eight bytes at a time.
        size_t end = pos;
        for (uint64_t w = 0; end + 8 <= utf8.size(); end += 8) {
            std::memcpy(&w, utf8.data() + end, 8);
            // Each 0x80 byte of the mask picks out one byte's high bit, so a word with none set is
            // eight ASCII bytes. memcpy reads the word without needing alignment.
            if ((w & 0x8080808080808080u) != 0) {
                break;
            }
        }
        while (end < utf8.size() && static_cast<unsigned char>(utf8[end]) < 0x80) {
            ++end;
        }
        out.append(utf8.data() + pos, end - pos);
        pos = end;
        // A non-ASCII sequence is decoded and mapped. A broken one decodes to U+FFFD, which the
        // code page lacks, so it becomes '?'.
        if (pos < utf8.size()) {
            const int b = cp1251Byte(decodeUtf8(utf8, pos));
            out += b < 0 ? '?' : static_cast<char>(b);
        }
    }
}

std::string toCp1251(std::string_view utf8) {
    std::string out;
    // Each input byte yields at most one output byte, so the output never outgrows this reserve.
    out.reserve(utf8.size());
    appendCp1251(out, utf8);
    return out;
}

std::string fromCp1251(std::string_view cp1251) {
    std::string out;
    // Cyrillic letters take two UTF-8 bytes each. Three-byte punctuation from kHigh can still grow
    // the string past this.
    out.reserve(cp1251.size() * 2);
    for (const char c : cp1251) {
        appendUtf8(out, cp1251CodePoint(static_cast<unsigned char>(c)));
    }
    return out;
}

std::u32string toU32(std::string_view utf8) {
    std::u32string out;
    // Every code point uses at least one byte, so the input size bounds the count.
    out.reserve(utf8.size());
    size_t pos = 0;
    while (pos < utf8.size()) {
        out += decodeUtf8(utf8, pos);
    }
    return out;
}

std::string fromU32(std::u32string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char32_t cp : s) {
        appendUtf8(out, cp);
    }
    return out;
}

}  // namespace kvq::text
