/*
 * Reads two firmware byte formats with little-endian helpers. parseSmbios walks a structure table,
 * each structure being a typed formatted area followed by its string set. It collects memory
 * modules and on-board device entries until the table ends, a structure is cut short or type 127
 * appears. parseEdid checks a 128-byte block's header and takes the manufacturer letters, product
 * code and name descriptor.
 */
#include "platform/sysinfo/Firmware.h"

#include "platform/text/TextUtil.h"

namespace kvq::sysinfo {

namespace {

unsigned byteAt(std::string_view s, size_t i) {
    return static_cast<unsigned char>(s[i]);
}
unsigned wordAt(std::string_view s, size_t i) {
    // Little-endian: bytes 0x34, 0x12 give 0x1234; dwordAt joins two such words the same way.
    return byteAt(s, i) | (byteAt(s, i + 1) << 8);
}
std::uint32_t dwordAt(std::string_view s, size_t i) {
    return wordAt(s, i) | (static_cast<std::uint32_t>(wordAt(s, i + 2)) << 16);
}

}  // namespace

SmbiosInfo parseSmbios(std::string_view table) {
    SmbiosInfo info;
    size_t pos = 0;
    while (pos + 4 <= table.size()) {
        const unsigned type = byteAt(table, pos);
        const size_t len = byteAt(table, pos + 1);
        // A length under 4 cannot hold the header, and one reaching past the end means the table
        // is cut, so the walk stops.
        if (len < 4 || pos + len > table.size()) {
            break;
        }
        const std::string_view formatted = table.substr(pos, len);
        // The strings follow the formatted area up to a double NUL.
        std::vector<std::string_view> strings;
        size_t p = pos + len;
        bool closed = false;
        while (p < table.size()) {
            const size_t nul = table.find('\0', p);
            if (nul == std::string_view::npos) {
                break;
            }
            if (nul == p) {
                // An empty string ends the set; a structure without strings has two NULs.
                p = nul + 1;
                if (strings.empty() && p < table.size() && table[p] == '\0') {
                    ++p;
                }
                closed = true;
                break;
            }
            strings.push_back(table.substr(p, nul - p));
            p = nul + 1;
        }
        // A string set without its ending NUL stops the walk, since the next structure's start is
        // unknown.
        if (!closed) {
            break;
        }
        auto str = [&](size_t offset) -> std::string {
            if (offset >= formatted.size()) {
                return {};
            }
            const unsigned index = byteAt(formatted, offset);
            // String numbers count from 1; 0 or a number past the set gives an empty text.
            if (index == 0 || index > strings.size()) {
                return {};
            }
            return std::string(text::trimSpace(strings[index - 1]));
        };

        if (type == 17 && len >= 0x11) {
            const unsigned size = wordAt(formatted, 0x0C);
            // A size of 0 adds no module.
            if (size != 0) {
                MemoryModule m;
                m.locator = str(0x10);
                // 0x7FFF sends the size to the dword at 0x1C in MiB; 0xFFFF leaves bytes unset;
                // otherwise bit 15 picks KiB over MiB: 0x8010 is 16 KiB, 0x0800 is 2048 MiB.
                if (size == 0x7FFF && len >= 0x20) {
                    m.bytes = static_cast<std::uint64_t>(dwordAt(formatted, 0x1C) & 0x7FFFFFFF) *
                              1048576ULL;
                } else if (size != 0xFFFF) {
                    m.bytes = (size & 0x8000) ? static_cast<std::uint64_t>(size & 0x7FFF) * 1024
                                              : static_cast<std::uint64_t>(size) * 1048576ULL;
                }
                info.memory.push_back(std::move(m));
            }
        } else if (type == 10) {
            // Entries are byte pairs from offset 4: a type byte split into its low seven bits and
            // its top-bit flag, then a string number.
            for (size_t i = 4; i + 1 < len; i += 2) {
                const unsigned t = byteAt(formatted, i);
                info.onBoard.push_back({str(i + 1), static_cast<int>(t & 0x7F), (t & 0x80) != 0});
            }
        } else if (type == 41 && len >= 0x0B) {
            const unsigned t = byteAt(formatted, 5);
            info.onBoard.push_back({str(4), static_cast<int>(t & 0x7F), (t & 0x80) != 0});
        } else if (type == 127) {
            break;
        }
        pos = p;
    }
    return info;
}

std::optional<EdidInfo> parseEdid(std::string_view block) {
    static constexpr std::string_view header("\x00\xFF\xFF\xFF\xFF\xFF\xFF\x00", 8);
    if (block.size() < 128 || block.substr(0, 8) != header) {
        return std::nullopt;
    }
    EdidInfo info;
    const unsigned id = (byteAt(block, 8) << 8) | byteAt(block, 9);
    for (int shift : {10, 5, 0}) {
        const unsigned letter = (id >> shift) & 0x1F;
        // Three 5-bit letters, highest first, 1 for A to 26 for Z: id 0x0443 gives ABC; other
        // values add no letter.
        if (letter >= 1 && letter <= 26) {
            info.manufacturer.push_back(static_cast<char>('A' + letter - 1));
        }
    }
    // Unlike the letters, the product code is little-endian.
    info.product = wordAt(block, 10);
    // Checks the four 18-byte descriptors at 54, 72, 90 and 108; if several carry the name tag,
    // the last one wins.
    for (size_t d = 54; d + 18 <= 126; d += 18) {
        if (byteAt(block, d) == 0 && byteAt(block, d + 1) == 0 && byteAt(block, d + 3) == 0xFC) {
            std::string_view text = block.substr(d + 5, 13);
            const auto lf = text.find('\n');
            if (lf != std::string_view::npos) {
                text = text.substr(0, lf);
            }
            std::string name;
            for (char c : text) {
                // The descriptor holds printable ASCII only.
                if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F) {
                    name.push_back(c);
                }
            }
            info.name = std::string(text::trimSpace(name));
        }
    }
    return info;
}

}  // namespace kvq::sysinfo
