/*
 * Converts the basic Cyrillic letters between cases by rewriting UTF-8 byte pairs, locks a list of
 * tables all or nothing with timed retries, and masks the bytes 0x1A and 0x00 by string
 * substitution. The case helpers in the unnamed namespace serve UPPERR and LOWERR. LOCKTABLE works
 * through the context's table workspace and its dialogs.
 */
#include "common/MiscFun.h"

#include <chrono>
#include <thread>

#include "platform/dbf/Table.h"
#include "platform/text/TextUtil.h"

namespace kvq::common {

namespace {

// In UTF-8 а–п are D0 B0..BF, р–я D1 80..8F; А–П D0 90..9F, Р–Я D0 A0..AF. Only these pairs
// change, so every other byte (broken sequences too) stays as it was.
std::string upper(std::string_view s) {
    std::string out(s);
    // The bound i + 1 < size leaves a lone final byte unexamined, and the ++i after a match skips
    // the trail byte so it is never read as a lead.
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        auto lead = static_cast<unsigned char>(out[i]);
        auto next = static_cast<unsigned char>(out[i + 1]);
        if (lead == 0xD0 && next >= 0xB0 && next <= 0xBF) {
            out[i + 1] = static_cast<char>(next - 0x20);  // а–п
            ++i;
        } else if (lead == 0xD1 && next >= 0x80 && next <= 0x8F) {
            // The letter р (D1 80) becomes Р (D0 A0). The lead turns into D0 and the trail gains
            // 0x20, so я (D1 8F) becomes Я (D0 AF).
            out[i] = static_cast<char>(0xD0);  // р–я
            out[i + 1] = static_cast<char>(next + 0x20);
            ++i;
        }
    }
    return out;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (size_t i = 0; i + 1 < out.size(); ++i) {
        auto lead = static_cast<unsigned char>(out[i]);
        auto next = static_cast<unsigned char>(out[i + 1]);
        if (lead != 0xD0) {
            continue;
        }
        if (next >= 0x90 && next <= 0x9F) {
            out[i + 1] = static_cast<char>(next + 0x20);  // А–П
            ++i;
        } else if (next >= 0xA0 && next <= 0xAF) {
            // The letter Р (D0 A0) becomes р (D1 80), so Я (D0 AF) becomes я (D1 8F).
            out[i] = static_cast<char>(0xD1);  // Р–Я
            out[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return out;
}

}  // namespace

std::string UPPERR(std::string_view text) {
    return upper(text);
}

std::string LOWERR(std::string_view text) {
    return lower(text);
}

bool LOCKTABLE(Context& ctx, const std::vector<std::string>& aliases, int attempts) {
    for (int attempt = 0; attempt < attempts; ++attempt) {
        // This holds only the tables this round locked, so giveBack never releases a lock that
        // existed before the call.
        std::vector<dbf::Table*> taken;
        auto giveBack = [&taken] {
            for (dbf::Table* t : taken) {
                t->unlock();
            }
            taken.clear();
        };
        bool all = true;
        try {
            for (const std::string& alias : aliases) {
                dbf::Table& t = ctx.db.table(alias);
                if (t.locked()) {
                    continue;  // held before the call: not ours to give back
                }
                // A failed lock ends the round at once, and the tables already taken in this round
                // are released below before the pause.
                if (!t.lock(1)) {
                    all = false;
                    break;
                }
                taken.push_back(&t);
            }
        } catch (...) {
            // An exception from the table lookup or from the lock releases this round's locks
            // before it is rethrown.
            giveBack();
            throw;
        }
        if (all) {
            return true;
        }
        giveBack();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Without a dialogs service, failure shows only in the return value. With attempts at zero or
    // below, no round runs and the code comes straight here.
    if (ctx.dialogs) {
        ctx.dialogs->stop("Stop", kLockedText);
    }
    return false;
}

std::string MASKBINDATA(std::string_view data, std::string_view mark1A, std::string_view mark00) {
    // The inner call replaces 0x1A first, so any 0x00 byte that mark1A brings in is then replaced
    // by mark00 too.
    return text::replaceAll(text::replaceAll(data, std::string_view("\x1A", 1), mark1A),
                            std::string_view("\0", 1), mark00);
}

std::string UNMASKBINDATA(std::string_view data, std::string_view mark1A, std::string_view mark00) {
    // mark1A is restored first, and mark00 is then replaced in that result.
    return text::replaceAll(text::replaceAll(data, mark1A, std::string_view("\x1A", 1)), mark00,
                            std::string_view("\0", 1));
}

}  // namespace kvq::common
