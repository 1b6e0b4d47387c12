/*
 * Assembles a minimal PE file by hand in little-endian order, recording in a PeLayout the file
 * offset of each field it writes. buildVersionResource nests blocks from the strings up to the
 * root, filling each block's header only after its children are in place. buildPe writes a
 * 0x200-byte header area, followed by one .rsrc section at file offset 0x200 and RVA 0x1000 that
 * holds a three-level directory and the version data.
 */
#include "PeGenerator.h"

#include <fstream>
#include <stdexcept>

#include "platform/text/Cp1251.h"

namespace kvq::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

void pad4(Bytes& b) {
    while (b.size() % 4 != 0) {
        b.push_back(0);
    }
}

Bytes utf16z(const std::string& utf8, std::size_t* units = nullptr) {
    Bytes out;
    std::size_t n = 0;
    for (char32_t cp : text::toU32(utf8)) {
        auto unit = [&](std::uint32_t u) {
            out.push_back(static_cast<std::uint8_t>(u & 0xFF));
            out.push_back(static_cast<std::uint8_t>(u >> 8));
            ++n;
        };
        // Code points above U+FFFF become a surrogate pair: for U+1F600, 0xF600 is left after the
        // subtraction, giving 0xD83D and 0xDE00. units counts code units including the final NUL,
        // so "A" gives 2.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            unit(0xD800 + (cp >> 10));
            unit(0xDC00 + (cp & 0x3FF));
        } else {
            unit(cp);
        }
    }
    out.push_back(0);
    out.push_back(0);
    ++n;
    if (units != nullptr) {
        *units = n;
    }
    return out;
}

// {length, value length, type, key, padding, value, padding, children}.
Bytes block(const std::string& key, const Bytes& value, std::uint16_t valueLength,
            std::uint16_t type, const std::vector<Bytes>& children) {
    Bytes b(6, 0);
    const Bytes k = utf16z(key);
    b.insert(b.end(), k.begin(), k.end());
    pad4(b);
    b.insert(b.end(), value.begin(), value.end());
    for (const Bytes& c : children) {
        pad4(b);
        b.insert(b.end(), c.begin(), c.end());
    }
    // The header is written last because the total length, from the header through the end of the
    // last child, is known only at this point.
    put16(b, 0, static_cast<std::uint16_t>(b.size()));
    put16(b, 2, valueLength);
    put16(b, 4, type);
    return b;
}

}  // namespace

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v) {
    bytes.at(at) = static_cast<std::uint8_t>(v & 0xFF);
    bytes.at(at + 1) = static_cast<std::uint8_t>(v >> 8);
}

void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v) {
    put16(bytes, at, static_cast<std::uint16_t>(v & 0xFFFF));
    put16(bytes, at + 2, static_cast<std::uint16_t>(v >> 16));
}

std::vector<std::uint8_t> buildVersionResource(const PeVersionSpec& desc) {
    Bytes fixed(52, 0);
    put32(fixed, 0, 0xFEEF04BD);  // signature
    put32(fixed, 4, 0x00010000);  // structure version
    std::vector<Bytes> rootChildren;
    if (!desc.tables.empty()) {
        std::vector<Bytes> tables;
        for (const PeStringTable& t : desc.tables) {
            std::vector<Bytes> strings;
            for (const PeString& s : t.strings) {
                std::size_t units = 0;
                const Bytes v = utf16z(s.value, &units);
                // A negative valueLength writes the real count of UTF-16 units including the NUL.
                // Any other value is written as given, so a test can write a wrong length.
                const auto len =
                    static_cast<std::uint16_t>(s.valueLength >= 0 ? s.valueLength : int(units));
                strings.push_back(block(s.name, v, len, 1, {}));
            }
            tables.push_back(block(t.key, {}, 0, 1, strings));
        }
        rootChildren.push_back(block("StringFileInfo", {}, 0, 1, tables));
    }
    if (!desc.translations.empty()) {
        Bytes v;
        for (const auto& [lang, cp] : desc.translations) {
            // Each pair adds four bytes, the language and then the code page. The value length
            // counts bytes, so one pair gives 4.
            v.resize(v.size() + 4);
            put16(v, v.size() - 4, lang);
            put16(v, v.size() - 2, cp);
        }
        const Bytes var = block("Translation", v, static_cast<std::uint16_t>(v.size()), 0, {});
        rootChildren.push_back(block("VarFileInfo", {}, 0, 1, {var}));
    }
    return block(desc.rootKey, fixed, 52, 0, rootChildren);
}

PeFile buildPe(const PeSpec& desc) {
    PeFile f;
    PeLayout& l = f.layout;
    Bytes& b = f.bytes;
    const std::uint32_t optionalSize = desc.pe32plus ? 240 : 224;
    b.assign(0x200, 0);
    b[0] = 'M';
    b[1] = 'Z';
    l.peHeader = 0x80;
    put32(b, l.lfanew, static_cast<std::uint32_t>(l.peHeader));
    b[l.peHeader] = 'P';
    b[l.peHeader + 1] = 'E';
    const std::size_t coff = l.peHeader + 4;
    put16(b, coff, desc.pe32plus ? 0x8664 : 0x14C);
    l.sectionCount = coff + 2;
    put16(b, l.sectionCount, 1);
    l.optionalSize = coff + 16;
    put16(b, l.optionalSize, static_cast<std::uint16_t>(optionalSize));
    put16(b, coff + 18, 0x0102);  // executable, 32-bit machine
    const std::size_t opt = coff + 20;
    l.magic = opt;
    put16(b, opt, desc.pe32plus ? 0x20B : 0x10B);
    // NumberOfRvaAndSizes lies 92 (PE32) or 108 (PE32+) bytes into the optional header. The 8-byte
    // directories follow it, and the resource directory is entry 2, hence the added 16.
    l.rvaCount = opt + (desc.pe32plus ? 108 : 92);
    put32(b, l.rvaCount, 16);
    l.resourceRva = opt + (desc.pe32plus ? 112 : 96) + 2 * 8;
    // With the optional header at 0x98, the 40-byte section header starts at 0x178 (PE32) or 0x188
    // (PE32+), and either one ends before 0x200.
    l.sectionTable = opt + optionalSize;
    l.rsrc = 0x200;
    l.rsrcRva = 0x1000;

    Bytes rsrc;
    if (desc.version) {
        // Type directory -> name directory -> language directory -> data entry -> data.
        rsrc.assign(0x58, 0);
        // Each directory is a 16-byte header plus one 8-byte entry, so the three directories sit
        // at 0x00, 0x18 and 0x30. An entry holds the id at +16 and an offset at +20, and the
        // offset's high bit marks a subdirectory.
        auto dir = [&](std::size_t at, std::uint32_t id, std::uint32_t target) {
            put16(rsrc, at + 14, 1);  // one id entry
            put32(rsrc, at + 16, id);
            put32(rsrc, at + 20, target);
        };
        dir(0x00, 16, 0x80000000u | 0x18);
        dir(0x18, desc.nameId, 0x80000000u | 0x30);
        // Without the high bit, this entry points to the data entry at 0x48. The data entry holds
        // the data's RVA (0x1000 + 0x58) rather than a file offset, followed by its size.
        dir(0x30, desc.languageId, 0x48);
        put32(rsrc, 0x48, l.rsrcRva + 0x58);
        put32(rsrc, 0x4C, static_cast<std::uint32_t>(desc.version->size()));
        rsrc.insert(rsrc.end(), desc.version->begin(), desc.version->end());
        l.typeDir = l.rsrc;
        l.nameDir = l.rsrc + 0x18;
        l.languageDir = l.rsrc + 0x30;
        l.dataEntry = l.rsrc + 0x48;
        l.data = l.rsrc + 0x58;
        l.dataSize = desc.version->size();
        put32(b, l.resourceRva, l.rsrcRva);
        put32(b, l.resourceRva + 4, static_cast<std::uint32_t>(rsrc.size()));
    } else {
        rsrc.assign(16, 0);  // an empty section, no resource directory
    }
    // The raw size is rounded up to a multiple of 0x200, so both 16 bytes and 0x58 + 0x120 bytes
    // take 0x200.
    const std::size_t rawSize = (rsrc.size() + 0x1FF) & ~std::size_t{0x1FF};
    const std::size_t s = l.sectionTable;
    const char name[8] = {'.', 'r', 's', 'r', 'c', 0, 0, 0};
    for (int i = 0; i < 8; ++i) {
        b[s + i] = static_cast<std::uint8_t>(name[i]);
    }
    put32(b, s + 8, static_cast<std::uint32_t>(rsrc.size()));  // virtual size
    put32(b, s + 12, l.rsrcRva);
    put32(b, s + 16, static_cast<std::uint32_t>(rawSize));
    put32(b, s + 20, static_cast<std::uint32_t>(l.rsrc));
    put32(b, s + 36, 0x40000040u);  // initialised data, readable
    b.insert(b.end(), rsrc.begin(), rsrc.end());
    b.resize(l.rsrc + rawSize, 0);
    return f;
}

PeFile simplePe(const std::vector<PeString>& strings, bool pe32plus) {
    PeVersionSpec v;
    v.tables.push_back({"040904E4", strings});
    // The translation repeats the two halves of the table key.
    v.translations = {{0x0409, 0x04E4}};
    return buildPe({pe32plus, buildVersionResource(v)});
}

void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // A failed open also leaves the stream failed, so it throws here too.
    if (!out) {
        throw std::runtime_error("cannot write " + file.string());
    }
}

}  // namespace kvq::test
