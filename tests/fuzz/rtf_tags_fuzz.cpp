// The tag cleaner against the step-by-step cleaner it replaced (same text, same questions in the
// same order), then the filler over the cleaned text.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "documents/RtfTags.h"
#include "documents/RtfTemplate.h"
#include "shared/AnsweringDialogs.h"

namespace {

using kvq::test::AnsweringDialogs;

// Builds the result in a new string, scanning left to right and resuming after each hit, so
// inserted text is never searched again; for example "aaa" with "aa" replaced by "b" gives "ba".
void replaceAll(std::string& s, const std::string& from, const std::string& to) {
    std::string out;
    size_t pos = 0;
    for (;;) {
        const size_t hit = s.find(from, pos);
        if (hit == std::string::npos)
            break;
        out.append(s, pos, hit - pos);
        out += to;
        pos = hit + from.size();
    }
    out.append(s, pos, std::string::npos);
    s = std::move(out);
}

// Each step takes the first span, from the first "[" to the first "]" after it, and replaces
// every copy of it by its name.
std::string referenceClean(std::string work, const std::vector<std::string>& known,
                           AnsweringDialogs& dialogs) {
    // The font charset is rewritten before the brackets are counted; the rewrite touches no
    // bracket, so the counts are the same as in the input.
    replaceAll(work, "fcharset0", "fcharset204");
    const auto opens = std::count(work.begin(), work.end(), '[');
    const auto closes = std::count(work.begin(), work.end(), ']');
    // A text with no "[" or no "]" at all, or with unequal counts, ends with a stop box and an
    // empty result, before any question is asked.
    if (opens == 0 || closes == 0) {
        dialogs.stop("Stop", "Этот не формат бланка документа");
        return {};
    }
    if (opens != closes) {
        dialogs.stop("Stop", "Несоответствие количества [ ] в бланке документа\r\n[ = " +
                                 std::to_string(opens) + "\r\n] = " + std::to_string(closes));
        return {};
    }
    // The loop ends when no "[" is left, or when the first "[" has no "]" after it; such a tail is
    // returned as it stands. For "a]b[NAME_]c[INV_N" only "[NAME_]" is cleaned.
    for (;;) {
        const size_t begin = work.find('[');
        if (begin == std::string::npos)
            break;
        const size_t end = work.find(']', begin + 1);
        if (end == std::string::npos)
            break;
        const std::string span = work.substr(begin, end - begin + 1);
        std::string name;
        // Only capital ASCII letters and "_" are kept, so "[NA{\b ME_}]" gives "NAME_" and a
        // nested "[[A]" gives "A".
        for (char c : span) {
            if ((c >= 'A' && c <= 'Z') || c == '_')
                name += c;
        }
        // Every copy is replaced before the name is checked, so one question covers all copies of
        // the same span; a "no" drops the whole result.
        replaceAll(work, span, name);
        if (std::find(known.begin(), known.end(), name) != known.end())
            continue;
        if (!dialogs.yesNo(
                "", "Неизвестное обозначение " + name + "\r\nПродолжить формирование документа?")) {
            return {};
        }
    }
    return work;
}

}  // namespace

// The low bit of the first byte answers every yes/no question; the remaining bytes are the
// template. Empty inputs and inputs over 65536 bytes are skipped.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > 1 << 16)
        return 0;
    static const std::vector<std::string> known = {"INV_N", "NAME_", "A", "AB", "B"};
    const bool answer = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

    AnsweringDialogs fast(answer), slow(answer);
    const std::string cleaned = kvq::documents::CLEARTAGRTF(text, known, fast);
    // Both cleaners get the same answers; a different text or a different sequence of boxes
    // aborts, which the fuzzer reports as a failure.
    if (cleaned != referenceClean(text, known, slow) || fast.boxes != slow.boxes)
        std::abort();

    kvq::documents::TagFiller filler(cleaned);
    for (const std::string& tag : known) {
        filler.fillFirst(tag, "[" + tag + "]");
        filler.fillAll(tag, tag + tag);
    }
    (void)std::move(filler).finish(known);

    // The fixed clock keeps the macro expansion the same on every run; the macro and text
    // conversions get the raw text, not the cleaned one.
    const kvq::FixedClock clock({kvq::dbf::Date{2025, 1, 9}, 1000L});
    (void)kvq::documents::MACRORTF(text, clock);
    (void)kvq::documents::RTF2TXT(text);
    return 0;
}
