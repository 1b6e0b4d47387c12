#include "common/Lzss.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "shared/Files.h"
#include "support/TempDir.h"

using kvq::test::readFile;
using kvq::test::writeFile;

using namespace kvq::common;

namespace {

std::string bytes(std::initializer_list<int> list) {
    std::string s;
    for (int b : list) {
        s.push_back(static_cast<char>(b));
    }
    return s;
}

std::string header(std::uint32_t n) {
    return bytes({static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF),
                  static_cast<int>((n >> 16) & 0xFF), static_cast<int>(n >> 24)});
}

std::string repeat(std::string_view s, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) {
        out += s;
    }
    return out;
}

std::string hex(std::string_view s) {
    static const char* digits = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : s) {
        if (!out.empty()) {
            out += ' ';
        }
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) {
        c = static_cast<char>(gen() & 0xFF);
    }
    return s;
}

// The encoder's rules followed one byte and one comparison at a time, with no shortcut: a
// ring of blanks and its continuation, a binary tree per first byte over ring positions, the
// first longest match on the way down, an equal key taking the old node's place.
class PlainEncoder {
  public:
    std::string compress(std::string_view data) {
        static constexpr int N = 2048, F = 18, nil = N;
        std::vector<unsigned char> ring(N + F - 1, ' ');
        std::vector<int> lson(N + 257, nil), rson(N + 257, nil), dad(N + 257, nil);
        int matchPosition = 0, matchLength = 0;
        const auto insert = [&](int r) {
            int cmp = 1, p = N + 1 + ring[r];
            rson[r] = lson[r] = nil;
            matchLength = 0;
            for (;;) {
                int& child = cmp >= 0 ? rson[p] : lson[p];
                if (child == nil) {
                    child = r;
                    dad[r] = p;
                    return;
                }
                p = child;
                int i = 1;
                while (i < F && ring[r + i] == ring[p + i]) {
                    ++i;
                }
                cmp = i < F ? ring[r + i] - ring[p + i] : 0;
                if (i > matchLength) {
                    matchPosition = p;
                    matchLength = i;
                }
                if (i == F) {
                    break;
                }
            }
            dad[r] = dad[p];
            lson[r] = lson[p];
            rson[r] = rson[p];
            dad[lson[p]] = r;
            dad[rson[p]] = r;
            (rson[dad[p]] == p ? rson[dad[p]] : lson[dad[p]]) = r;
            dad[p] = nil;
        };
        const auto remove = [&](int p) {
            if (dad[p] == nil) {
                return;
            }
            int q;
            if (rson[p] == nil) {
                q = lson[p];
            } else if (lson[p] == nil) {
                q = rson[p];
            } else {
                q = lson[p];
                if (rson[q] != nil) {
                    do {
                        q = rson[q];
                    } while (rson[q] != nil);
                    rson[dad[q]] = lson[q];
                    dad[lson[q]] = dad[q];
                    lson[q] = lson[p];
                    dad[lson[p]] = q;
                }
                rson[q] = rson[p];
                dad[rson[p]] = q;
            }
            dad[q] = dad[p];
            (rson[dad[p]] == p ? rson[dad[p]] : lson[dad[p]]) = q;
            dad[p] = nil;
        };

        std::string out = header(static_cast<std::uint32_t>(data.size()));
        size_t next = 0;
        int s = 0, r = N - F, len = 0;
        for (; len < F && next < data.size(); ++len) {
            ring[r + len] = static_cast<unsigned char>(data[next++]);
        }
        if (len == 0) {
            return out;
        }
        for (int i = 1; i <= F; ++i) {
            insert(r - i);
        }
        insert(r);
        std::string group(1, '\0');
        int item = 0;
        while (len > 0) {
            matchLength = std::min(matchLength, len);
            if (matchLength <= 2) {
                matchLength = 1;
                group[0] = static_cast<char>(group[0] | (1 << item));
                group += static_cast<char>(ring[r]);
            } else {
                group += static_cast<char>(matchPosition & 0xFF);
                group += static_cast<char>(((matchPosition >> 4) & 0xF0) | (matchLength - 3));
            }
            if (++item == 8) {
                out += group;
                group.assign(1, '\0');
                item = 0;
            }
            for (int i = 0, step = matchLength; i < step; ++i) {
                remove(s);
                if (next < data.size()) {
                    ring[s] = static_cast<unsigned char>(data[next++]);
                    if (s < F - 1) {
                        ring[s + N] = ring[s];
                    }
                } else {
                    --len;
                }
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (len > 0) {
                    insert(r);
                }
            }
        }
        if (item > 0) {
            out += group;
        }
        return out;
    }
};

}  // namespace

// Streams worked out by hand from the encoder's rules: ring of blanks, write position 2030,
// first longest match wins, a match cut to the bytes left.
TEST(Lzss, CompressesToTheExactStream) {
    struct Case {
        const char* name;
        std::string input;
        std::string stream;  // after the header
    };
    const std::vector<Case> cases = {
        {"empty", "", ""},
        {"one byte", "x", bytes({0x01, 0x78})},
        {"abc", "abc", bytes({0x07, 0x61, 0x62, 0x63})},
        // One match of 18 taken from the blank window at 2012.
        {"18 blanks", std::string(18, ' '), bytes({0x00, 0xDC, 0x7F})},
        // Three blanks: the window's match cut to the 3 bytes there are.
        {"3 blanks", "   ", bytes({0x00, 0xDC, 0x70})},
        // A match at 2030 of length 15 that overlaps its own output.
        {"abc x6", repeat("abc", 6), bytes({0x07, 0x61, 0x62, 0x63, 0xEE, 0x7C})},
        {"29 a", std::string(29, 'a'), bytes({0x01, 0x61, 0xEE, 0x7F, 0xF9, 0x77})},
        // Eight literals fill a group; the ninth item opens the next one.
        {"9 literals", "abcdefghi",
         bytes({0xFF, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 0x01, 'i'})},
        // ab, then ab from 2030 twice: "abab" at 2030 len 4... worked out: literals a b, match
        // 2030 length 4 (overlapping), then nothing left.
        {"ababab", "ababab", bytes({0x03, 'a', 'b', 0xEE, 0x71})},
    };
    for (const auto& c : cases) {
        const std::string packed = lzss::compress(c.input);
        EXPECT_EQ(hex(packed), hex(header(static_cast<std::uint32_t>(c.input.size())) + c.stream))
            << c.name;
        const auto back = lzss::decompress(packed);
        EXPECT_EQ(back.status, lzss::Unpack::Ok) << c.name;
        EXPECT_EQ(back.data, c.input) << c.name;
    }
}

// The encoder takes shortcuts past the tree walk (a key met again whole, a repeat going on); its
// stream must stay the plain walk's to the byte. The inputs are the shapes where a shortcut could
// go wrong: repeats broken at any byte of a key, at the end of the input or after the window has
// turned over, runs, short periods, few letters (deep trees, many equal matches), tables.
TEST(Lzss, MakesThePlainEncodersChoices) {
    std::mt19937 gen(20261217);
    const auto pick = [&](size_t n) { return static_cast<size_t>(gen() % n); };
    // Copies of a block with a byte changed here and there.
    const auto mutated = [&](std::string block, int copies, int changes) {
        std::string out;
        for (int c = 0; c < copies; ++c) {
            for (int k = 0; k < changes; ++k) {
                block[pick(block.size())] = static_cast<char>(gen() & 0xFF);
            }
            out += block;
        }
        return out;
    };
    const auto letters = [&](size_t n, std::string_view alphabet) {
        std::string out(n, ' ');
        for (auto& c : out) {
            c = alphabet[pick(alphabet.size())];
        }
        return out;
    };
    std::string table;  // records of a few fields, numbers counting up, text from short lists
    const char* const names[] = {"Mozilla Firefox", "7-Zip", "Google Chrome", "КриптоПро CSP"};
    for (int i = 0; i < 3000; ++i) {
        std::string rec = " c40" + std::to_string(45378154 + i / 30) + names[pick(4)];
        rec.resize(40 + pick(3), ' ');
        rec += std::to_string(pick(100000)) + (pick(5) == 0 ? "C:\\Program Files" : "");
        rec.resize(200, ' ');
        table += rec;
    }
    struct Case {
        std::string name;
        std::string input;
    };
    std::vector<Case> cases = {
        {"table", table},
        {"table, cut inside", table.substr(0, 12345)},
        {"blanks broken every 37 bytes", mutated(std::string(37, ' '), 2000, 1)},
        {"record of 300 bytes, one byte changed each time", mutated(randomBytes(300, 21), 200, 1)},
        {"record of 18 bytes, changed each time", mutated(letters(18, "ab"), 3000, 1)},
        {"block longer than the window, copies changed", mutated(randomBytes(2100, 22), 6, 40)},
        {"two letters", letters(100000, "ab")},
        {"three letters and blanks", letters(100000, "ab ")},
        {"runs of random length",
         [&] {
             std::string out;
             while (out.size() < 100000) {
                 out += std::string(1 + pick(60), static_cast<char>("a b\0"[pick(4)]));
             }
             return out;
         }()},
        {"repeat ending at the end", mutated(randomBytes(500, 23), 10, 0)},
    };
    for (int period = 1; period <= 40; ++period) {
        const std::string unit = letters(static_cast<size_t>(period), "abc ");
        cases.push_back({"period " + std::to_string(period),
                         repeat(unit, 4000 / period + 7) + unit.substr(0, pick(unit.size()))});
    }
    // Keys that agree in their first 9, 16 or 17 bytes and part after.
    for (const size_t at : {8u, 9u, 15u, 16u, 17u}) {
        std::string out;
        for (int i = 0; i < 400; ++i) {
            std::string key(24, 'k');
            key[at] = static_cast<char>('a' + pick(3));
            out += key;
        }
        cases.push_back({"keys apart at byte " + std::to_string(at), out});
    }
    PlainEncoder plain;
    for (const auto& c : cases) {
        const std::string expected = plain.compress(c.input);
        const std::string packed = lzss::compress(c.input);
        if (packed != expected) {
            size_t at = 0;
            while (at < packed.size() && at < expected.size() && packed[at] == expected[at]) {
                ++at;
            }
            ADD_FAILURE() << c.name << ": streams part at byte " << at << " of " << expected.size();
        }
    }
}

TEST(Lzss, RoundTripsWhateverTheContent) {
    std::string all256;
    for (int i = 0; i < 256; ++i) {
        all256.push_back(static_cast<char>(i));
    }
    std::string table;  // dbf-like: fixed-width records, mostly blanks
    for (int i = 0; i < 500; ++i) {
        std::string rec = " c4045" + std::to_string(378154 + i) + "  Иванов И.И.";
        rec.resize(120, ' ');
        table += rec;
    }
    struct Case {
        const char* name;
        std::string input;
    };
    const std::vector<Case> cases = {
        {"all 256 bytes", all256},
        {"all 256 bytes x 20", repeat(all256, 20)},
        {"run of 5000 zeros", std::string(5000, '\0')},
        {"run of 2047 blanks", std::string(2047, ' ')},
        {"run of 2049 blanks", std::string(2049, ' ')},
        {"random 1", randomBytes(1, 1)},
        {"random 2047", randomBytes(2047, 2)},
        {"random 2048", randomBytes(2048, 3)},
        {"random 2049", randomBytes(2049, 4)},
        {"random 100000", randomBytes(100000, 5)},
        {"period 2048", repeat(randomBytes(2048, 6), 4)},
        {"period 2047", repeat(randomBytes(2047, 7), 4)},
        {"period 2030", repeat(randomBytes(2030, 8), 4)},
        {"period 17", repeat(randomBytes(17, 9), 300)},
        {"table", table},
    };
    for (const auto& c : cases) {
        const std::string packed = lzss::compress(c.input);
        const auto back = lzss::decompress(packed);
        EXPECT_EQ(back.status, lzss::Unpack::Ok) << c.name;
        EXPECT_TRUE(back.data == c.input) << c.name;
    }
    // Repeats further back than the window cannot be found, nearer ones are.
    EXPECT_LT(lzss::compress(repeat(randomBytes(2000, 10), 4)).size(), 2000u + 2000u / 2);
    EXPECT_GT(lzss::compress(repeat(randomBytes(2100, 11), 4)).size(), 4u * 2100u);
}

// Every input of up to 10 bytes over {blank, a, b}: short inputs end inside a match against the
// ring's blanks or an earlier repeat, where a match must be cut to the bytes left.
TEST(Lzss, RoundTripsEveryShortInputOverThreeLetters) {
    const char letters[] = {' ', 'a', 'b'};
    int failures = 0;
    std::string input;
    for (size_t length = 0; length <= 10; ++length) {
        size_t total = 1;
        for (size_t i = 0; i < length; ++i) {
            total *= 3;
        }
        for (size_t n = 0; n < total; ++n) {
            input.clear();
            for (size_t i = 0, rest = n; i < length; ++i, rest /= 3) {
                input.push_back(letters[rest % 3]);
            }
            const auto back = lzss::decompress(lzss::compress(input));
            if (back.status != lzss::Unpack::Ok || back.data != input) {
                ADD_FAILURE() << "\"" << input << "\"";
                if (++failures == 10) {
                    return;
                }
            }
        }
    }
}

TEST(Lzss, DecoderReportsStreamsThatDoNotMatchTheirHeader) {
    const std::string packed = lzss::compress(repeat("abc", 6));  // 07 61 62 63 EE 7C
    struct Case {
        const char* name;
        std::string input;
        lzss::Unpack status;
        std::string data;  // what was decoded up to the stop
    };
    const std::vector<Case> cases = {
        {"no header", bytes({0x12, 0x00}), lzss::Unpack::NoHeader, ""},
        {"header only, length 0", header(0), lzss::Unpack::Ok, ""},
        {"header only, length 5", header(5), lzss::Unpack::Truncated, ""},
        {"ends after the flag byte", header(18) + bytes({0x07}), lzss::Unpack::Truncated, ""},
        {"ends inside a match", packed.substr(0, packed.size() - 1), lzss::Unpack::Truncated,
         "abc"},
        {"more bytes than the header", header(2) + bytes({0x07, 'a', 'b', 'c'}),
         lzss::Unpack::TooLong, "ab"},
        {"a match past the header", header(3) + bytes({0x00, 0xDC, 0x7F}), lzss::Unpack::TooLong,
         ""},
    };
    for (const auto& c : cases) {
        const auto d = lzss::decompress(c.input);
        EXPECT_EQ(d.status, c.status) << c.name;
        EXPECT_EQ(d.data, c.data) << c.name;
    }
}

TEST(Lzss, FilesAreReplacedOnlyBySuccess) {
    kvq::test::TempDir dir;
    const auto src = dir / "src.dbf";
    const auto packed = dir / "packed";
    const auto out = dir / "out.dbf";
    const std::string data = randomBytes(30000, 12) + std::string(3000, ' ');
    writeFile(src, data);
    ASSERT_TRUE(lzss::compressFile(src, packed));
    EXPECT_EQ(readFile(packed), lzss::compress(data));
    ASSERT_EQ(lzss::decompressFile(packed, out), lzss::Unpack::Ok);
    EXPECT_TRUE(readFile(out) == data);

    // A cut member leaves the existing destination alone.
    const std::string whole = readFile(packed);
    writeFile(packed, whole.substr(0, whole.size() / 2));
    writeFile(out, "old");
    EXPECT_EQ(lzss::decompressFile(packed, out), lzss::Unpack::Truncated);
    EXPECT_EQ(readFile(out), "old");

    // A missing source writes nothing.
    EXPECT_FALSE(lzss::compressFile(dir / "missing", dir / "never"));
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));
    EXPECT_EQ(lzss::decompressFile(dir / "missing", dir / "never"), lzss::Unpack::ReadFailed);
    EXPECT_FALSE(std::filesystem::exists(dir / "never"));

    // Empty file: the header alone, and back.
    writeFile(src, "");
    ASSERT_TRUE(lzss::compressFile(src, packed));
    EXPECT_EQ(readFile(packed), header(0));
    ASSERT_EQ(lzss::decompressFile(packed, out), lzss::Unpack::Ok);
    EXPECT_EQ(readFile(out), "");
    // Nothing of the temporary files is left behind.
    int files = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) {
        ++files;
    }
    EXPECT_EQ(files, 3);
}

TEST(Lzss, StreamsAgreeWithMemory) {
    const std::string data = repeat(randomBytes(3000, 13), 3);
    std::istringstream in(data);
    std::ostringstream out;
    const auto n = lzss::compressStream(in, data.size(), out);
    ASSERT_TRUE(n);
    EXPECT_EQ(out.str(), lzss::compress(data));
    EXPECT_EQ(*n, out.str().size());
    // An input shorter than announced is a failure.
    std::istringstream shortIn(data.substr(0, 100));
    std::ostringstream ignored;
    EXPECT_FALSE(lzss::compressStream(shortIn, data.size(), ignored));
}
