#include "documents/RtfTags.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <unordered_set>

#include "core/Clock.h"
#include "core/Dialogs.h"
#include "documents/RtfTemplate.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

namespace kvq::documents {

namespace {

bool isTagChar(char c) {
    return (c >= 'A' && c <= 'Z') || c == '_';
}

// Inside a template a "]" standing before the first "[" pairs with nothing: the span runs from
// the first "[" to the first "]" after it, so every step consumes one "[" and the loop ends.
bool nextSpan(const std::string& s, char open, char close, size_t& begin, size_t& end) {
    begin = s.find(open);
    if (begin == std::string::npos)
        return false;
    end = s.find(close, begin + 1);
    return end != std::string::npos;
}

std::string tagName(std::string_view span) {
    std::string name;
    std::copy_if(span.begin(), span.end(), std::back_inserter(name), isTagChar);
    return name;
}

// A name that is not a known tag goes on only when the user says so.
bool acceptName(const std::string& name, const std::vector<std::string>& knownTags,
                Dialogs& dialogs) {
    return std::find(knownTags.begin(), knownTags.end(), name) != knownTags.end() ||
           dialogs.yesNo(
               "", "Неизвестное обозначение " + name + "\r\nПродолжить формирование документа?");
}

// True when no "[" stands between a "[" and the "]" that closes it, so every span is one pair
// and removing one pair's brackets leaves every other span as it was.
bool spansArePairs(std::string_view s) {
    bool open = false;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '[') {
            if (open)  // a "[" with no "]" after it ends the cleaning either way
                return s.find(']', i) == std::string_view::npos;
            open = true;
        } else if (s[i] == ']') {
            open = false;
        }
    }
    return true;
}

// One pass: each span becomes its name, a span text already seen is not asked about again.
// False when the user stopped.
bool cleanPairs(std::string& work, const std::vector<std::string>& knownTags, Dialogs& dialogs) {
    std::string out;
    out.reserve(work.size());
    std::unordered_set<std::string_view> seen;
    size_t pos = 0;
    for (;;) {
        const size_t begin = work.find('[', pos);
        const size_t end = begin == std::string::npos ? begin : work.find(']', begin + 1);
        if (end == std::string::npos)
            break;
        const std::string_view span(work.data() + begin, end - begin + 1);
        const std::string name = tagName(span);
        out.append(work, pos, begin - pos);
        out += name;
        pos = end + 1;
        if (!seen.insert(span).second)
            continue;
        if (!acceptName(name, knownTags, dialogs))
            return false;
    }
    out.append(work, pos, std::string::npos);
    work = std::move(out);
    return true;
}

// Brackets nested inside a span: each step replaces every copy of the first span, which can
// change the spans after it, so the steps are taken one by one.
bool cleanNested(std::string& work, const std::vector<std::string>& knownTags, Dialogs& dialogs) {
    size_t begin = 0, end = 0;
    while (nextSpan(work, '[', ']', begin, end)) {
        const std::string span = work.substr(begin, end - begin + 1);
        const std::string name = tagName(span);
        work = text::replaceAll(work, span, name);
        if (!acceptName(name, knownTags, dialogs))
            return false;
    }
    return true;
}

}  // namespace

std::string CLEARTAGRTF(std::string_view templateText, const std::vector<std::string>& knownTags,
                        Dialogs& dialogs) {
    std::string work(templateText);
    work = text::replaceAll(work, "fcharset0", "fcharset204");

    const auto opens = std::count(templateText.begin(), templateText.end(), '[');
    const auto closes = std::count(templateText.begin(), templateText.end(), ']');
    if (opens == 0 || closes == 0) {
        dialogs.stop("Stop", "Этот не формат бланка документа");
        return {};
    }
    if (opens != closes) {
        dialogs.stop("Stop", "Несоответствие количества [ ] в бланке документа\r\n[ = " +
                                 std::to_string(opens) + "\r\n] = " + std::to_string(closes));
        return {};
    }
    const bool done = spansArePairs(work) ? cleanPairs(work, knownTags, dialogs)
                                          : cleanNested(work, knownTags, dialogs);
    return done ? work : std::string();
}

std::string MACRORTF(std::string_view text, const Clock& clock) {
    std::string work(text);
    size_t begin = 0, end = 0;
    while (nextSpan(work, '#', '^', begin, end)) {
        const std::string span = work.substr(begin, end - begin + 1);
        std::string expr = text::trim(span.substr(1, span.size() - 2));
        const size_t paren = expr.rfind(')');
        expr = paren == std::string::npos ? std::string() : expr.substr(0, paren + 1);
        for (int n = 0; n <= 20; ++n)
            expr = text::removeAll(expr, "\\f" + std::to_string(n));
        expr = text::removeAll(expr, "\\par");
        expr = text::removeAll(expr, "\r\n");

        std::string key;
        for (char c : expr) {
            if (c != ' ')
                key += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        std::string value = "ERROR";
        const LocalTime now = clock.now();
        if (key == "DATE()") {
            value = now.date.toText();
        } else if (key == "TIME()") {
            const long secs = now.millisecondsOfDay / 1000;
            char buf[16];
            std::snprintf(buf, sizeof buf, "%02ld:%02ld:%02ld", (secs / 3600) % 24,
                          (secs / 60) % 60, secs % 60);
            value = buf;
        }
        work = text::replaceAll(work, span, value);
    }
    return work;
}

std::string RTF2TXT(std::string_view text) {
    std::string work(text);
    char esc[16];
    auto convert = [&](unsigned char byte) {
        std::snprintf(esc, sizeof esc, "\\'%02x", byte);
        std::string ch;
        text::appendUtf8(ch, text::cp1251CodePoint(byte));
        work = text::replaceAll(work, esc, ch);
    };
    for (int b = 0xC0; b <= 0xFF; ++b)
        convert(static_cast<unsigned char>(b));  // А-Я, а-я
    convert(0xB9);                               // №
    return work;
}

std::string INITROWRTFT(const std::vector<int>& rightEdges, std::string_view rowHeight,
                        std::string_view borderColour) {
    std::string cell =
        "\\clvertalc\\clbrdrl\\brdrw5\\brdrs\\brdrcf1\\clbrdrt\\brdrw5\\brdrs\\brdrcf1"
        "\\clbrdrr\\brdrw5\\brdrs\\brdrcf1\\clbrdrb\\brdrw5\\brdrs\\brdrcf1 \\cellx";
    if (!borderColour.empty())
        cell = text::replaceAll(cell, "cf1", borderColour.substr(1));
    std::string s = "\\trowd\\trgaph10\\trleft-10\\trrh";
    s += rowHeight;
    s += "\\trpaddl100\\trpaddr100\\trpaddfl3\\trpaddfr3\r\n";
    for (int edge : rightEdges)
        s += cell + std::to_string(edge) + "\r\n";
    s += "\\pard\\intbl\\nowidctlpar";
    return s;
}

std::optional<std::string> INITRTFFROMFILE(const std::filesystem::path& file,
                                           std::string_view title) {
    std::optional<std::string> bytes = readRtfTemplate(file);
    if (!bytes)
        return std::nullopt;
    std::string& s = *bytes;
    if (!s.empty())
        s.pop_back();
    if (!title.empty()) {
        // The blank ends the control word, so a title that starts with a letter stays text.
        s += "\r\n\\fs28\\b ";
        s += title;
        s += "\\b0\\par ";
    }
    return s;
}

std::string rtfEscape(std::string_view value) {
    std::string s;
    size_t pos = 0;
    char esc[16];
    while (pos < value.size()) {
        const char32_t cp = text::decodeUtf8(value, pos);
        if (cp == '\\' || cp == '{' || cp == '}') {
            s += '\\';
            s += static_cast<char>(cp);
        } else if (cp < 0x80) {
            s += static_cast<char>(cp);
        } else {
            const int b = text::cp1251Byte(cp);
            if (b < 0) {
                s += '?';
            } else {
                std::snprintf(esc, sizeof esc, "\\'%02x", b);
                s += esc;
            }
        }
    }
    return s;
}

}  // namespace kvq::documents
