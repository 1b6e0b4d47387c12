/*
 * Tests the text helpers: Windows-1251 conversion both ways, trimming, padding and cutting counted
 * in characters, replacing, HTML escaping and collation. Most of the collation tests check that
 * several routes agree on one order: collate itself, full sort keys, keys appended one after
 * another, and compact keys built straight from Windows-1251 bytes, along with their partial bytes
 * and common prefixes. awkwardTexts and storedTexts supply the shared inputs. storedTexts runs
 * awkwardTexts through toCp1251, so the later collation tests also depend on conversion working.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/text/Collation.h"
#include "platform/text/Cp1251.h"
#include "platform/text/TextUtil.h"

using namespace kvq::text;

// All 256 bytes must survive fromCp1251 followed by toCp1251. Whatever a byte decodes to must
// therefore map back to that same byte, so no byte value is lost.
TEST(Cp1251, EveryByteRoundTrips) {
    for (int b = 0; b < 256; ++b) {
        const std::string one(1, static_cast<char>(b));
        EXPECT_EQ(toCp1251(fromCp1251(one)), one) << "byte " << b;
    }
}

// Each pair is checked in both directions, so a table entry that is wrong in only one direction
// still fails.
TEST(Cp1251, KnownLetters) {
    struct Case {
        const char* utf8;
        const char* cp1251;
    };
    const std::vector<Case> cases = {
        {"А", "\xC0"}, {"я", "\xFF"}, {"Ё", "\xA8"}, {"ё", "\xB8"},
        {"№", "\xB9"}, {"€", "\x88"}, {"—", "\x97"}, {"Привет abc", "\xCF\xF0\xE8\xE2\xE5\xF2 abc"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toCp1251(c.utf8), c.cp1251) << c.utf8;
        EXPECT_EQ(fromCp1251(c.cp1251), c.utf8) << c.utf8;
    }
}

// Anything toCp1251 cannot map becomes '?'. A whole valid character outside the page gives a
// single '?', even when it spans four bytes. Broken input gives one '?' per bad byte, which is why
// the overlong pair gives two.
TEST(Cp1251, CharactersOutsideTheCodePageAndBrokenUtf8BecomeQuestionMarks) {
    EXPECT_EQ(toCp1251("a\xE4\xB8\xAD"
                       "b"),
              "a?b");  // a CJK character
    EXPECT_EQ(toCp1251("a\xF0\x9F\x98\x80"
                       "b"),
              "a?b");  // an emoji
    EXPECT_EQ(toCp1251("a\xFF"
                       "b"),
              "a?b");                       // not UTF-8 at all
    // A lead byte at the very end, with no continuation bytes after it, still gives exactly one
    // '?' and reads nothing past the end.
    EXPECT_EQ(toCp1251("a\xD0"), "a?");     // cut sequence
    EXPECT_EQ(toCp1251("\xC0\x80"), "??");  // overlong: each byte
}

// Runs of ASCII of any length, with other characters and broken sequences at every place
// among them, convert as one character after another does.
TEST(Cp1251, LongTextsConvertCharacterByCharacter) {
    // The inserts cover two-byte letters, a three-byte character outside the page, a byte never
    // valid in UTF-8 and a lone lead byte. Each path of the converter therefore meets long ASCII
    // on both sides.
    const std::vector<std::string> inserts = {"Ж", "ё", "€", "\xE4\xB8\xAD", "\xFF", "\xD0"};
    for (const std::string& insert : inserts) {
        // at runs from 0 to 20 over the 20 'a's. The ASCII run before the insert therefore takes
        // every length from 0 to 20, and the insert always lands before "/usr/share".
        for (size_t at = 0; at <= 20; ++at) {
            std::string utf8 = std::string(20, 'a') + "/usr/share";
            utf8.insert(at, insert);
            std::string expected;
            // The expected text is built one character at a time as a reference. decodeUtf8 must
            // move pos forward on every call, or this loop never ends. A negative result from
            // cp1251Byte means the character has no byte in the page, and it becomes '?'.
            for (size_t pos = 0; pos < utf8.size();) {
                const int b = cp1251Byte(decodeUtf8(utf8, pos));
                expected += b < 0 ? '?' : static_cast<char>(b);
            }
            EXPECT_EQ(toCp1251(utf8), expected) << at;
            // appendCp1251 must add after what the string already holds ("k") rather than replace
            // it.
            std::string appended = "k";
            appendCp1251(appended, utf8);
            EXPECT_EQ(appended, "k" + expected);
        }
    }
}

// trim and ltrim drop tabs, CR and LF at the start. rtrim drops only blanks, so "ab\t " keeps its
// tab. equalTrimmed ignores trailing blanks only, so a leading blank makes the texts differ.
TEST(TextUtil, TrimRemovesLeadingWhitespaceAndOnlyTrailingBlanks) {
    EXPECT_EQ(trim(" \t\r\nab c  "), "ab c");
    EXPECT_EQ(rtrim("ab\t "), "ab\t");
    EXPECT_EQ(ltrim("\n ab "), "ab ");
    EXPECT_TRUE(equalTrimmed("0001  ", "0001"));
    EXPECT_FALSE(equalTrimmed(" 0001", "0001"));
}

// Lengths count characters, not bytes: a four-letter Cyrillic word is 8 bytes in UTF-8, yet
// padding it to 6 adds just two blanks. Both pads cut from the right when the text is too long, so
// "1000" becomes "100". mid counts from 1, so position 2 starts at the second letter.
TEST(TextUtil, PaddingAndCuttingCountCharacters) {
    EXPECT_EQ(padRight("Иван", 6), "Иван  ");
    EXPECT_EQ(padRight("Иванов", 3), "Ива");
    EXPECT_EQ(padLeft("7", 3), "  7");
    EXPECT_EQ(padLeft("1000", 3), "100");
    EXPECT_EQ(left("Привет", 2), "Пр");
    EXPECT_EQ(mid("Привет", 2, 3), "иве");
    EXPECT_EQ(charLength("ёж"), 2u);
}

// Leading blanks are skipped and reading stops at the first non-digit, so "  0042x1" gives 42. An
// empty text or one with no digits gives 0. The largest 32-bit unsigned value comes back whole.
TEST(TextUtil, LeadingNumber) {
    EXPECT_EQ(leadingNumber("  0042x1"), 42u);
    EXPECT_EQ(leadingNumber(""), 0u);
    EXPECT_EQ(leadingNumber("abc"), 0u);
    EXPECT_EQ(leadingNumber("4294967295"), 4294967295ull);
}

// Each row feeds both functions. The "with" column is used only by replaceAll, and removeAll must
// act as a replacement by the empty text.
TEST(TextUtil, ReplaceAndRemoveEveryOccurrence) {
    struct Case {
        std::string_view s, what, with, replaced, removed;
    };
    const Case cases[] = {
        {"a-b-c", "-", "+-", "a+-b+-c", "abc"},  // the replacement is not searched again
        {"aaaa", "aa", "b", "bb", ""},           // left to right, without overlap
        {"aabb", "ab", "", "ab", "ab"},          // what removing uncovers stays
        {"text", "", "x", "text", "text"},       // an empty pattern changes nothing
        {"", "x", "y", "", ""},
        {"Onboard LAN", "Onboard", "", " LAN", " LAN"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(replaceAll(c.s, c.what, c.with), c.replaced) << c.s << " " << c.what;
        EXPECT_EQ(removeAll(c.s, c.what), c.removed) << c.s << " " << c.what;
    }
}

// Single quotes and non-ASCII letters pass through unchanged.
TEST(TextUtil, HtmlEscapeReplacesTheFourMarkupCharacters) {
    EXPECT_EQ(htmlEscape("a<b>&\"c\" 'd' Ж"), "a&lt;b&gt;&amp;&quot;c&quot; 'd' Ж");
}

// The list is strictly increasing. Blanks and punctuation come before digits, and digits before
// letters. Latin sorts before Cyrillic, ё falls between е and ж, and lower case comes before upper
// case of the same letter. Because "A" precedes "ab", case matters only once the letters tie.
TEST(Collation, FixedOrder) {
    // Each text sorts strictly before the next.
    const std::vector<std::string> sorted = {
        "",  " x", "-", "0", "9", "a", "A",      "ab",      "B", "z", "а",
        "А", "Б",  "е", "ё", "Ё", "ж", "Иванов", "Сидоров", "я", "Я",
    };
    for (size_t i = 0; i + 1 < sorted.size(); ++i) {
        EXPECT_LT(collate(sorted[i], sorted[i + 1]), 0) << sorted[i] << " / " << sorted[i + 1];
        EXPECT_GT(collate(sorted[i + 1], sorted[i]), 0) << sorted[i + 1] << " / " << sorted[i];
    }
    // The list is reversed so that stable_sort has to move every element. With a strict total
    // order, the result must equal the sorted list exactly.
    std::vector<std::string> shuffled(sorted.rbegin(), sorted.rend());
    std::stable_sort(shuffled.begin(), shuffled.end(), collateLess);
    EXPECT_EQ(shuffled, sorted);
}

// Case matters only after the letters tie over the whole text. A shorter text whose letters are a
// prefix of a longer one therefore comes first, even when it is capitalised and the longer one is
// not.
TEST(Collation, CaseComesAfterLettersAndTrailingBlanksDoNotCount) {
    EXPECT_EQ(collate("ab  ", "ab"), 0);
    EXPECT_LT(collate("Ab", "ac"), 0);  // letters first, case only on a tie
    EXPECT_LT(collate("ab", "Ab"), 0);
    EXPECT_LT(collate("Петров", "петрова"), 0);
}

namespace {

// Maps any comparison result to -1, 0 or 1, so std::string::compare and collate can be compared
// even though the sizes of their results differ.
int sign(int v) {
    return (v > 0) - (v < 0);
}

// Texts where a sort key can go wrong: prefixes, case, blanks inside and at the ends, signs,
// digits, Ё, Cyrillic outside Russian, characters above the 2-byte weights, NUL, broken UTF-8.
std::vector<std::string> awkwardTexts() {
    std::vector<std::string> texts = {
        "",         " ",        "  x",
        " x",       "a",        "a ",
        "A",        "aa",       "aA",
        "Aa",       "AA",       "ab",
        "aB",       "Ab",       "a b",
        "a-b",      "a\tb",     "ab\t",
        "abc",      "b",        "-",
        "!",        "~",        "0",
        "00",       "01",       "9",
        "9a",       "z",        "zz",
        "zя",       "яz",       "а",
        "А",        "аа",       "Аа",
        "е",        "Е",        "ё",
        "Ё",        "ёж",       "ежа",
        "Ежа",      "ж",        "я",
        "Я",        "ѐ",        "і",
        "Ї",        "№",        "€",
        "中",       "中a",      "😀",
        "x😀",       "x中",      "x\xEF\xBF\xBD",
        "x\xFF",    "\xD0",     "Петров",
        "петров",   "ПЕТРОВ",   "Петрова",
        "петрова",  "Иванов 1", "Иванов1",
        "Иванов  ",
    };
    // The (pointer, count) constructor keeps embedded NULs, giving "a", "a\0" and "a\0b". A key
    // that stopped at a NUL would make the last two tie with "a".
    for (const size_t n : {1, 2, 3}) {
        texts.emplace_back("a\0b", n);  // with NUL
    }
    // A text made of a single NUL byte, which a C string could not hold.
    texts.emplace_back(1, '\0');
    return texts;
}

}  // namespace

// For every ordered pair, byte comparison of the keys must agree in sign with collate. A key can
// then stand in for its text wherever texts are kept sorted by bytes.
TEST(Collation, KeysOrderAsCollateDoes) {
    const std::vector<std::string> texts = awkwardTexts();
    for (const std::string& a : texts) {
        const std::string ka = collationKey(a);
        for (const std::string& b : texts) {
            const std::string kb = collationKey(b);
            EXPECT_EQ(sign(ka.compare(kb)), sign(collate(a, b))) << a << " / " << b;
        }
    }
    // Broken UTF-8 reads as U+FFFD, so both forms are the same text.
    EXPECT_EQ(collate("x\xFF", "x\xEF\xBF\xBD"), 0);
}

TEST(Collation, KeysOfSeveralTextsOrderElementByElement) {
    // A key followed by more key material must still order by its own text first.
    const auto pairKey = [](const std::string& a, const std::string& b) {
        std::string k;
        appendCollationKey(k, a);
        appendCollationKey(k, b);
        return k;
    };
    const std::vector<std::string> texts = awkwardTexts();
    for (const std::string& a1 : texts) {
        for (const std::string& b1 : texts) {
            const int first = sign(collate(a1, b1));
            for (const char* a2 : {"", "a", "Б"}) {
                for (const char* b2 : {"", "a", "Б"}) {
                    // The first texts decide, unless they collate equal. Take a2 = b2 = "" with a1
                    // = "ab  " and b1 = "ab": want is 0, so the two keys must be byte-identical.
                    // Texts that collate equal therefore need identical keys, and each key must
                    // also end cleanly before the next one starts.
                    const int want = first != 0 ? first : sign(collate(a2, b2));
                    EXPECT_EQ(sign(pairKey(a1, a2).compare(pairKey(b1, b2))), want)
                        << a1 << "+" << a2 << " / " << b1 << "+" << b2;
                }
            }
        }
    }
}

// Every byte alone and beside a letter, and the awkward texts, stored in Windows-1251.
std::vector<std::string> storedTexts() {
    // These texts are already Windows-1251 bytes. Every byte appears alone, before 'z' and after
    // 'z', so each byte's weight is tested both at the end of a key and followed by more material.
    std::vector<std::string> stored = {"", " ", "a  ", " a", "ab", "aB", "Ab", "a", "a\x01"};
    for (int b = 0; b < 256; ++b) {
        stored.emplace_back(1, static_cast<char>(b));
        stored.push_back(std::string(1, static_cast<char>(b)) + "z");
        stored.push_back("z" + std::string(1, static_cast<char>(b)));
    }
    for (const std::string& t : awkwardTexts()) {
        stored.push_back(toCp1251(t));
    }
    return stored;
}

// The compact keys put stored texts in the order of the full keys, ties included.
TEST(Collation, CompactKeysOrderAsTheFullKeys) {
    const std::vector<std::string> stored = storedTexts();
    const auto sign = [](int c) { return (c > 0) - (c < 0); };
    std::vector<std::string> full;
    std::vector<std::string> compact;
    for (const std::string& s : stored) {
        appendCollationKeyCp1251(full.emplace_back(), s);
        appendCompactKeyCp1251(compact.emplace_back(), s);
    }
    // Every pair of roughly 850 texts is compared, and ASSERT stops at the first disagreement.
    // Compact and full keys may differ in their bytes but must order the same, ties included.
    for (size_t i = 0; i < stored.size(); ++i) {
        for (size_t j = 0; j < stored.size(); ++j) {
            ASSERT_EQ(sign(compact[i].compare(compact[j])), sign(full[i].compare(full[j])))
                << fromCp1251(stored[i]) << " / " << fromCp1251(stored[j]);
        }
    }
}

// Bytes of a compact key from any offset, and the prefix two keys share, are those of the
// whole keys; texts that part late, by case only or past a run of blanks included.
TEST(Collation, PartsOfCompactKeysAreThoseOfTheWholeKeys) {
    std::vector<std::string> stored = storedTexts();
    // Each text is padded to 20 characters, and some get a suffix after the padding. Texts then
    // share long prefixes and part late, by case alone or after a run of blanks.
    for (const char* t : {"Система 1", "система 1", "Система 12", "Система 1  x", "Система 1  X"}) {
        stored.push_back(toCp1251(padRight(t, 20)));
        stored.push_back(toCp1251(padRight(t, 20) + "ID 1"));
        stored.push_back(toCp1251(padRight(t, 20) + "id 1"));
    }
    std::vector<std::string> keys;
    for (const std::string& s : stored) {
        appendCompactKeyCp1251(keys.emplace_back(), s);
    }
    for (size_t i = 0; i < stored.size(); ++i) {
        // 24 zero bytes are added so that substr(at, 12) near or past the end reads zeros.
        // compactKeyBytesCp1251 must write zeros there, and part starts as 'x' so any byte left
        // unwritten shows up. at goes one past the key's size.
        const std::string padded = keys[i] + std::string(24, '\0');
        for (size_t at = 0; at <= keys[i].size() + 1; ++at) {
            std::string part(12, 'x');
            compactKeyBytesCp1251(stored[i], at, part);
            ASSERT_EQ(part, padded.substr(at, 12)) << fromCp1251(stored[i]) << " at " << at;
        }
        // The shared prefix must equal the position of the first mismatch between the whole keys,
        // and the full length when the keys are equal.
        for (size_t j = 0; j < stored.size(); ++j) {
            const auto [a, b] =
                std::mismatch(keys[i].begin(), keys[i].end(), keys[j].begin(), keys[j].end());
            ASSERT_EQ(compactKeyCommonPrefixCp1251(stored[i], stored[j]),
                      static_cast<size_t>(a - keys[i].begin()))
                << fromCp1251(stored[i]) << " / " << fromCp1251(stored[j]);
        }
    }
}

TEST(Collation, KeysFromWindows1251AreTheKeysOfTheConvertedText) {
    // "Ж" here is taken as its two UTF-8 bytes, read as two Windows-1251 characters. Every byte is
    // then tested between a letter and trailing blanks.
    std::vector<std::string> stored = {"", " ", "   ", "a  ", " a", "\x1A", std::string(1, '\0')};
    for (int b = 0; b < 256; ++b) {
        stored.emplace_back(1, static_cast<char>(b));
        stored.push_back("Ж" + std::string(1, static_cast<char>(b)) + "z  ");
    }
    for (const std::string& t : awkwardTexts()) {
        stored.push_back(toCp1251(t));
    }
    // Both keys are appended after "k", so neither route may clear its output. The direct key must
    // match the key of the converted text byte for byte.
    for (const std::string& s : stored) {
        std::string direct = "k";
        appendCollationKeyCp1251(direct, s);
        std::string converted = "k";
        appendCollationKey(converted, fromCp1251(s));
        EXPECT_EQ(direct, converted) << fromCp1251(s);
    }
}
