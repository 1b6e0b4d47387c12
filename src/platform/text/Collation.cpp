#include "platform/text/Collation.h"

#include <string>

#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::text {
namespace {

struct Weight {
    unsigned primary;
    unsigned caseRank;  // 0 small or caseless, 1 capital
};

constexpr unsigned kSigns = 0x0000'0000;
constexpr unsigned kDigits = 0x0100'0000;
constexpr unsigned kLatin = 0x0200'0000;
constexpr unsigned kCyrillic = 0x0300'0000;
constexpr unsigned kOther = 0x0400'0000;

unsigned cyrillicRank(char32_t small) {
    // а..е, ё, ж..я
    if (small == 0x0451) {
        return 6;
    }
    const unsigned i = small - 0x0430;  // а = 0
    return i <= 5 ? i : i + 1;
}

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
        return {kSigns + static_cast<unsigned>(c), 0};
    }
    return {kOther + static_cast<unsigned>(c), 0};
}

}  // namespace

int collate(std::string_view a, std::string_view b) {
    const std::u32string ua = toU32(rtrim(a));
    const std::u32string ub = toU32(rtrim(b));
    const size_t n = std::min(ua.size(), ub.size());
    int caseDiff = 0;
    int pointDiff = 0;
    for (size_t i = 0; i < n; ++i) {
        const Weight wa = weightOf(ua[i]);
        const Weight wb = weightOf(ub[i]);
        if (wa.primary != wb.primary) {
            return wa.primary < wb.primary ? -1 : 1;
        }
        if (caseDiff == 0 && wa.caseRank != wb.caseRank) {
            caseDiff = wa.caseRank < wb.caseRank ? -1 : 1;
        }
        if (pointDiff == 0 && ua[i] != ub[i]) {
            pointDiff = ua[i] < ub[i] ? -1 : 1;
        }
    }
    if (ua.size() != ub.size()) {
        return ua.size() < ub.size() ? -1 : 1;
    }
    return caseDiff != 0 ? caseDiff : pointDiff;
}

}  // namespace kvq::text
