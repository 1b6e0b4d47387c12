#include "platform/text/Collation.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::text {
namespace {

struct Weight {
    char32_t primary;   // the place in the order without regard to case
    unsigned caseRank;  // 0 small or caseless, 1 capital
};

// Primary weights by group: signs by code, then digits, Latin, Cyrillic, and the rest by code.
constexpr char32_t kDigits = 0x80;
constexpr char32_t kLatin = kDigits + 10;
constexpr char32_t kCyrillic = kLatin + 26;
constexpr char32_t kOther = 0x100;  // above every Cyrillic rank; plus the code point

unsigned cyrillicRank(char32_t small) {
    // а..е, ё, ж..я
    if (small == 0x0451) {
        return 6;
    }
    const unsigned i = small - 0x0430;  // а = 0
    return i <= 5 ? i : i + 1;
}

// Distinct characters always differ in primary weight or case rank, so two texts equal in both
// are the same text.
Weight weightOf(char32_t c) {
    if (c >= '0' && c <= '9') {
        return {kDigits + (c - '0'), 0};
    }
    if (c >= 'a' && c <= 'z') {
        return {kLatin + (c - 'a'), 0};
    }
    if (c >= 'A' && c <= 'Z') {
        return {kLatin + (c - 'A'), 1};
    }
    if (c >= 0x0430 && c <= 0x044F) {
        return {kCyrillic + cyrillicRank(c), 0};
    }
    if (c >= 0x0410 && c <= 0x042F) {
        return {kCyrillic + cyrillicRank(c + 0x20), 1};
    }
    if (c == 0x0451) {
        return {kCyrillic + cyrillicRank(c), 0};
    }
    if (c == 0x0401) {
        return {kCyrillic + cyrillicRank(0x0451), 1};
    }
    if (c < 0x80) {
        return {c, 0};
    }
    return {kOther + c, 0};
}

// A primary weight as 2 bytes when small (first byte below 0x80), else 3 bytes (first byte
// 0x80 or more), big-endian and never 00 00, so byte order is weight order and 00 00 can end
// the run of weights.
void appendPrimary(std::string& out, char32_t primary) {
    const char32_t w = primary + 1;
    if (w < 0x8000) {
        out += static_cast<char>(w >> 8);
        out += static_cast<char>(w & 0xFF);
    } else {
        out += static_cast<char>(0x80 | (w >> 16));
        out += static_cast<char>((w >> 8) & 0xFF);
        out += static_cast<char>(w & 0xFF);
    }
}

}  // namespace

int collate(std::string_view a, std::string_view b) {
    a = rtrimView(a);
    b = rtrimView(b);
    size_t pa = 0;
    size_t pb = 0;
    int caseDiff = 0;
    while (pa < a.size() && pb < b.size()) {
        const Weight wa = weightOf(decodeUtf8(a, pa));
        const Weight wb = weightOf(decodeUtf8(b, pb));
        if (wa.primary != wb.primary) {
            return wa.primary < wb.primary ? -1 : 1;
        }
        if (caseDiff == 0 && wa.caseRank != wb.caseRank) {
            caseDiff = wa.caseRank < wb.caseRank ? -1 : 1;
        }
    }
    if (pa < a.size() || pb < b.size()) {
        return pa < a.size() ? 1 : -1;
    }
    return caseDiff;
}

void appendCollationKey(std::string& out, std::string_view s) {
    s = rtrimView(s);
    // The primary weights, their end, then the case ranks: case decides only among texts
    // whose weights are all equal, and those have as many case ranks.
    for (size_t pos = 0; pos < s.size();) {
        appendPrimary(out, weightOf(decodeUtf8(s, pos)).primary);
    }
    out += '\0';
    out += '\0';
    for (size_t pos = 0; pos < s.size();) {
        out += static_cast<char>(weightOf(decodeUtf8(s, pos)).caseRank);
    }
}

namespace {

// The weights of the 256 bytes of Windows-1251, worked out once.
const std::array<Weight, 256>& cp1251Weights() {
    static const std::array<Weight, 256> kWeights = [] {
        std::array<Weight, 256> w{};
        for (int b = 0; b < 256; ++b) {
            w[static_cast<size_t>(b)] = weightOf(cp1251CodePoint(static_cast<unsigned char>(b)));
        }
        return w;
    }();
    return kWeights;
}

}  // namespace

void appendCollationKeyCp1251(std::string& out, std::string_view cp1251) {
    const std::array<Weight, 256>& kWeights = cp1251Weights();
    const std::string_view s = rtrimView(cp1251);
    for (const char c : s) {
        appendPrimary(out, kWeights[static_cast<unsigned char>(c)].primary);
    }
    out += '\0';
    out += '\0';
    for (const char c : s) {
        out += static_cast<char>(kWeights[static_cast<unsigned char>(c)].caseRank);
    }
}

namespace {

// Each byte's primary weight as its rank among the weights of all 256 bytes, from 1: the
// bytes pair up by case, so there are far fewer than 255 ranks and 0 can end the run.
const std::array<unsigned char, 256>& cp1251Ranks() {
    static const std::array<unsigned char, 256> kRanks = [] {
        const std::array<Weight, 256>& w = cp1251Weights();
        std::array<char32_t, 256> sorted{};
        for (size_t b = 0; b < 256; ++b) {
            sorted[b] = w[b].primary;
        }
        std::sort(sorted.begin(), sorted.end());
        const auto end = std::unique(sorted.begin(), sorted.end());
        std::array<unsigned char, 256> ranks{};
        for (size_t b = 0; b < 256; ++b) {
            ranks[b] = static_cast<unsigned char>(
                1 + (std::lower_bound(sorted.begin(), end, w[b].primary) - sorted.begin()));
        }
        return ranks;
    }();
    return kRanks;
}

}  // namespace

int collateCp1251(std::string_view a, std::string_view b) {
    const std::array<unsigned char, 256>& ranks = cp1251Ranks();
    a = rtrimView(a);
    b = rtrimView(b);
    const size_t n = std::min(a.size(), b.size());
    // Equal bytes have equal weights and case ranks: a shared start is passed eight at a time.
    size_t same = 0;
    while (same + 8 <= n && std::memcmp(a.data() + same, b.data() + same, 8) == 0) {
        same += 8;
    }
    for (size_t i = same; i < n; ++i) {
        const unsigned char ra = ranks[static_cast<unsigned char>(a[i])];
        const unsigned char rb = ranks[static_cast<unsigned char>(b[i])];
        if (ra != rb) {
            return ra < rb ? -1 : 1;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    const std::array<Weight, 256>& weights = cp1251Weights();
    for (size_t i = same; i < n; ++i) {
        const unsigned ca = weights[static_cast<unsigned char>(a[i])].caseRank;
        const unsigned cb = weights[static_cast<unsigned char>(b[i])].caseRank;
        if (ca != cb) {
            return ca < cb ? -1 : 1;
        }
    }
    return 0;
}

void compactKeyBytesCp1251(std::string_view cp1251, size_t offset, std::span<char> out) {
    const std::array<unsigned char, 256>& ranks = cp1251Ranks();
    const std::array<Weight, 256>& weights = cp1251Weights();
    const std::string_view s = rtrimView(cp1251);
    const size_t n = s.size();
    char* to = out.data();
    char* const end = to + out.size();
    size_t p = offset;
    for (; to != end && p < n; ++p) {
        *to++ = static_cast<char>(ranks[static_cast<unsigned char>(s[p])]);
    }
    if (to != end && p == n) {
        *to++ = '\0';
        ++p;
    }
    for (; to != end && p <= 2 * n; ++p) {
        *to++ = static_cast<char>(weights[static_cast<unsigned char>(s[p - n - 1])].caseRank);
    }
    std::fill(to, end, '\0');
}

void appendCompactKeyCp1251(std::string& out, std::string_view cp1251) {
    const std::string_view s = rtrimView(cp1251);
    const size_t at = out.size();
    out.resize(at + 2 * s.size() + 1);
    compactKeyBytesCp1251(s, 0, std::span<char>(out).subspan(at));
}

namespace {

// The first place from `from` on, before n, where a and b differ; n when none. Eight bytes at a
// time: texts that share a long prefix share it mostly as the same bytes.
size_t firstDifference(std::string_view a, std::string_view b, size_t from, size_t n) {
    size_t p = from;
    for (uint64_t x = 0, y = 0; p + 8 <= n; p += 8) {
        std::memcpy(&x, a.data() + p, 8);
        std::memcpy(&y, b.data() + p, 8);
        if (x != y) {
            break;
        }
    }
    while (p < n && a[p] == b[p]) {
        ++p;
    }
    return p;
}

}  // namespace

size_t compactKeyCommonPrefixCp1251(std::string_view a, std::string_view b) {
    const std::array<unsigned char, 256>& ranks = cp1251Ranks();
    const std::array<Weight, 256>& weights = cp1251Weights();
    a = rtrimView(a);
    b = rtrimView(b);
    const size_t n = std::min(a.size(), b.size());
    // The ranks: the same bytes have the same rank, and bytes that differ may (by case).
    for (size_t p = firstDifference(a, b, 0, n); p < n; p = firstDifference(a, b, p + 1, n)) {
        if (ranks[static_cast<unsigned char>(a[p])] != ranks[static_cast<unsigned char>(b[p])]) {
            return p;
        }
    }
    if (a.size() != b.size()) {
        return n;  // the 0 after the shorter one's ranks against a rank
    }
    for (size_t p = firstDifference(a, b, 0, n); p < n; p = firstDifference(a, b, p + 1, n)) {
        if (weights[static_cast<unsigned char>(a[p])].caseRank !=
            weights[static_cast<unsigned char>(b[p])].caseRank) {
            return n + 1 + p;
        }
    }
    return 2 * n + 1;
}

std::string collationKey(std::string_view s) {
    std::string out;
    out.reserve(s.size() * 3 + 2);
    appendCollationKey(out, s);
    return out;
}

}  // namespace kvq::text
