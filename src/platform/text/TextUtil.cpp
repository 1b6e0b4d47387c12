/*
 * UTF-8 text helpers that work in characters, plus trimming, ASCII-only case handling, number
 * reading, replacement and HTML escaping. Character counts and offsets go through decodeUtf8, so a
 * broken byte counts as one character. Leading trims drop blanks, tabs, CR and LF, while rtrim and
 * rtrimView drop only blanks; trimSpace drops all four at both ends.
 */
#include "platform/text/TextUtil.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "platform/text/Cp1251.h"

namespace kvq::text {
namespace {

// Byte offset of character n, or s.size() when the text is shorter.
size_t offsetOfChar(std::string_view s, size_t n) {
    size_t pos = 0;
    // The loop stops at the end of the text, so an n past the last character gives s.size().
    for (size_t i = 0; i < n && pos < s.size(); ++i) {
        decodeUtf8(s, pos);
    }
    return pos;
}

bool isLeadingSpace(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

size_t charLength(std::string_view s) {
    size_t n = 0;
    size_t pos = 0;
    while (pos < s.size()) {
        decodeUtf8(s, pos);
        ++n;
    }
    return n;
}

std::string ltrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && isLeadingSpace(s[b])) {
        ++b;
    }
    return std::string(s.substr(b));
}

std::string rtrim(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') {
        --e;
    }
    return std::string(s.substr(0, e));
}

std::string trim(std::string_view s) {
    return rtrim(ltrim(s));
}

std::string_view rtrimView(std::string_view s) {
    // Eight blanks at a time first.
    constexpr uint64_t kBlanks = 0x2020202020202020u;
    size_t end = s.size();
    // Whole words of eight blanks are dropped from the end first, then the byte loop finishes the
    // job. For "abc" and 17 blanks (20 bytes), end goes 20, 12, 4, then 3.
    for (uint64_t w = 0; end >= 8; end -= 8) {
        std::memcpy(&w, s.data() + end - 8, 8);
        if (w != kBlanks) {
            break;
        }
    }
    while (end > 0 && s[end - 1] == ' ') {
        --end;
    }
    return s.substr(0, end);
}

std::string_view trimView(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && isLeadingSpace(s[b])) {
        ++b;
    }
    return rtrimView(s.substr(b));
}

std::string_view trimSpace(std::string_view s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string_view::npos) {
        // Empty or all-whitespace text gives an empty view.
        return {};
    }
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

std::string left(std::string_view s, size_t n) {
    return std::string(s.substr(0, offsetOfChar(s, n)));
}

std::string mid(std::string_view s, size_t start, size_t n) {
    const size_t b = offsetOfChar(s, start);
    const std::string_view rest = s.substr(b);
    // npos takes the rest of the text. Any other count cuts it to n characters.
    return n == std::string_view::npos ? std::string(rest) : left(rest, n);
}

std::string padRight(std::string_view s, size_t n, char fill) {
    std::string out = left(s, n);
    const size_t len = charLength(out);
    // After the cut, len is at most n: "ab" padded to 4 with '.' gives "ab..", while "abcdef"
    // gives "abcd".
    out.append(n - len, fill);
    return out;
}

std::string padLeft(std::string_view s, size_t n, char fill) {
    const size_t len = charLength(s);
    // A longer text keeps its first n characters: "abcdef" to 4 gives "abcd", and "7" to 3 with
    // '0' gives "007".
    if (len >= n) {
        return left(s, n);
    }
    return std::string(n - len, fill) + std::string(s);
}

char upperAscii(char c) {
    // Only a..z change. The bytes of UTF-8 Cyrillic are all 0x80 or more and pass through
    // untouched.
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

char lowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string upperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = upperAscii(c);
    }
    return out;
}

std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        c = lowerAscii(c);
    }
    return out;
}

bool equalNoCaseAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (lowerAscii(a[i]) != lowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

bool lessNoCaseAscii(std::string_view a, std::string_view b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const char ca = lowerAscii(a[i]);
        const char cb = lowerAscii(b[i]);
        if (ca != cb) {
            // Bytes compare unsigned, so a byte of 0x80 or more sorts after ASCII. When one text
            // is a prefix of the other, the shorter comes first: "ab" before "ABC".
            return static_cast<unsigned char>(ca) < static_cast<unsigned char>(cb);
        }
    }
    return a.size() < b.size();
}

bool equalTrimmed(std::string_view a, std::string_view b) {
    // Trailing blanks do not count, so "a  " equals "a".
    return rtrimView(a) == rtrimView(b);
}

unsigned long long leadingNumber(std::string_view s) {
    size_t i = 0;
    // Only blanks are skipped, and digits are read up to the first other byte. "  42abc" gives 42,
    // and text without leading digits gives 0.
    while (i < s.size() && s[i] == ' ') {
        ++i;
    }
    unsigned long long v = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        v = v * 10 + static_cast<unsigned>(s[i] - '0');
    }
    return v;
}

bool contains(std::string_view s, std::string_view part) {
    return s.find(part) != std::string_view::npos;
}

std::string replaceAll(std::string_view s, std::string_view what, std::string_view with) {
    // An empty pattern would match at every place without advancing, so the text is returned as it
    // is.
    if (what.empty()) {
        return std::string(s);
    }
    std::string out;
    out.reserve(s.size());
    size_t pos = 0;
    // Matches are found left to right without overlap. The search resumes in s after each match,
    // so inserted text is never scanned: "aaa" with "aa" replaced by "b" gives "ba".
    for (size_t hit; (hit = s.find(what, pos)) != std::string_view::npos; pos = hit + what.size()) {
        out.append(s, pos, hit - pos);
        out += with;
    }
    out.append(s, pos);
    return out;
}

std::string removeAll(std::string_view s, std::string_view what) {
    return replaceAll(s, what, {});
}

std::string htmlEscape(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (char c : s) {
        // Only these four characters change; an apostrophe is copied as it is.
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace kvq::text
