#pragma once
// Decoders for the binary records the Linux provider reads: the SMBIOS structure table
// (/sys/firmware/dmi/tables/DMI) and a monitor's EDID block. Both check every bound: a cut or
// malformed record gives what was read up to the fault and nothing invented.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvq::sysinfo {

struct MemoryModule {
    std::string locator;                 // device locator, "DIMM 0"
    std::optional<std::uint64_t> bytes;  // null when the table says "unknown"
};

struct OnBoardDevice {
    std::string description;
    int type = 0;  // SMBIOS device type, enabled bit removed
    bool enabled = false;
};

struct SmbiosInfo {
    std::vector<MemoryModule> memory;    // installed modules only (type 17 with a size)
    std::vector<OnBoardDevice> onBoard;  // types 10 and 41
};

SmbiosInfo parseSmbios(std::string_view table);

struct EdidInfo {
    std::string name;          // monitor name descriptor (0xFC), trimmed
    std::string manufacturer;  // three-letter PNP id
    unsigned product = 0;
};

// Nothing when the block is shorter than 128 bytes or its header is wrong.
std::optional<EdidInfo> parseEdid(std::string_view block);

}  // namespace kvq::sysinfo
