/*
 * Checks a table file's bytes against the dBase III layout in a fixed order (header, field
 * descriptors, total length, end byte, record flags) and returns the first mismatch as text.
 * littleEndian reads the header's counts.
 */
#include "faults/support/DbaseBytes.h"

namespace kvq::test {

uint32_t littleEndian(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    // Reads from the highest byte down, shifting each below the ones before; e.g. bytes 0x10 0x02
    // with bytes=2 give 0x0210 = 528.
    for (int i = bytes - 1; i >= 0; --i) {
        v = v << 8 | static_cast<unsigned char>(b[at + static_cast<size_t>(i)]);
    }
    return v;
}

std::string dbaseFault(const std::string& b) {
    if (b.size() < 33 || b[0] != 0x03) {
        return "no dBase III header";
    }
    const uint32_t count = littleEndian(b, 4, 4);
    const uint32_t headerLength = littleEndian(b, 8, 2);
    const uint32_t recordLength = littleEndian(b, 10, 2);
    if (headerLength < 33 || headerLength > b.size()) {
        return "header length " + std::to_string(headerLength) + " out of the file";
    }
    // Starts at 1 for each record's deletion flag byte; each 32-byte descriptor adds the width
    // stored at its offset 16.
    uint32_t widths = 1;
    size_t at = 32;
    for (; at + 1 < headerLength && b[at] != 0x0D; at += 32) {
        widths += static_cast<unsigned char>(b[at + 16]);
    }
    // The descriptors must stop exactly on the last header byte, which holds 0x0D; e.g. two
    // descriptors mean a header length of 32+64+1 = 97.
    if (at != headerLength - 1 || b[at] != 0x0D || widths != recordLength) {
        return "descriptors do not match the header";
    }
    // The 64-bit product keeps a large count times record length from wrapping; the +1 is the 0x1A
    // end byte.
    if (b.size() != headerLength + static_cast<uint64_t>(count) * recordLength + 1) {
        return "length " + std::to_string(b.size()) + " does not match " + std::to_string(count) +
               " records";
    }
    if (b.back() != 0x1A) {
        return "no end byte";
    }
    for (uint32_t r = 0; r < count; ++r) {
        const char flag = b[headerLength + static_cast<size_t>(r) * recordLength];
        if (flag != ' ' && flag != '*') {
            return "record " + std::to_string(r + 1) + " is not whole";
        }
    }
    return {};
}

}  // namespace kvq::test
