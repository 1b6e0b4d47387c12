#pragma once
// Writes small Windows executables (PE32 or PE32+) holding a given version resource, and
// tells where their fields lie so that tests can break them on purpose.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kvq::test {

struct PeString {
    std::string name;   // UTF-8
    std::string value;  // UTF-8
    // The value length as written; -1: the count of characters with the NUL, as usual.
    int valueLength = -1;
};

struct PeStringTable {
    std::string key = "040904E4";
    std::vector<PeString> strings;
};

struct PeVersionSpec {
    std::vector<PeStringTable> tables;
    // {language, code page}; no VarFileInfo block when empty.
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations;
    std::string rootKey = "VS_VERSION_INFO";
};

// The VS_VERSIONINFO block.
std::vector<std::uint8_t> buildVersionResource(const PeVersionSpec& desc);

struct PeSpec {
    bool pe32plus = false;
    // Raw resource data stored under RT_VERSION; no resource directory at all when absent.
    std::optional<std::vector<std::uint8_t>> version;
    std::uint32_t nameId = 1;  // the resource's id at the name level
    std::uint32_t languageId = 0x409;
};

// Offsets (in the file) of the fields tests like to break.
struct PeLayout {
    std::size_t lfanew = 0x3C;     // u32: offset of the PE header
    std::size_t peHeader = 0;      // "PE\0\0"
    std::size_t sectionCount = 0;  // u16
    std::size_t optionalSize = 0;  // u16: size of the optional header
    std::size_t magic = 0;         // u16
    std::size_t rvaCount = 0;      // u32: number of data directories
    std::size_t resourceRva = 0;   // u32
    std::size_t sectionTable = 0;  // first section header
    std::size_t rsrc = 0;          // start of the resource section's raw data
    std::uint32_t rsrcRva = 0;
    std::size_t typeDir = 0;  // resource directories (file offsets)
    std::size_t nameDir = 0;
    std::size_t languageDir = 0;
    std::size_t dataEntry = 0;
    std::size_t data = 0;  // the version resource itself
    std::size_t dataSize = 0;
};

struct PeFile {
    std::vector<std::uint8_t> bytes;
    PeLayout layout;
};

PeFile buildPe(const PeSpec& desc);

// A valid executable with one string table "040904E4" holding the given values.
PeFile simplePe(const std::vector<PeString>& strings, bool pe32plus = false);

void put16(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint16_t v);
void put32(std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t v);
void writeBytes(const std::filesystem::path& file, const std::vector<std::uint8_t>& bytes);

}  // namespace kvq::test
