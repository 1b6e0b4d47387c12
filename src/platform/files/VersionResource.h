#pragma once
// Version information of Windows executables (PE32 and PE32+), read by our own parser.
//
// Every file is treated as hostile: each offset and length is checked against the file, the
// resource tree is walked at most three levels deep (type, name, language), and at most one
// version resource (a 16-bit length) is held in memory. A file that does not parse is a file
// without version information.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kvq::files {

// The root block's length is a 16-bit field, so no version resource is longer.
inline constexpr std::size_t kMaxVersionResource = 0xFFFF;

// Random access to the bytes of one file or buffer.
class ByteSource {
  public:
    virtual ~ByteSource() = default;
    virtual std::uint64_t size() const = 0;
    // Fills out from offset; false when the range is not wholly inside the source.
    virtual bool read(std::uint64_t offset, std::span<std::uint8_t> out) const = 0;
};

class MemorySource : public ByteSource {
  public:
    explicit MemorySource(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
    std::uint64_t size() const override { return bytes_.size(); }
    bool read(std::uint64_t offset, std::span<std::uint8_t> out) const override;

  private:
    std::span<const std::uint8_t> bytes_;
};

// The raw version resource (the VS_VERSIONINFO block, cut to its own length) of a PE image,
// or an empty vector when there is none or the image is broken.
std::vector<std::uint8_t> versionResourceOf(const ByteSource& image);
std::vector<std::uint8_t> versionResourceOf(std::span<const std::uint8_t> image);
// Of a file on disk: only ordinary files are opened (no symbolic link, device or pipe), and only
// the headers and the resource itself are read.
std::vector<std::uint8_t> versionResourceOfFile(const std::filesystem::path& file);

// Lookups in a raw version resource, in the manner of the system's value query: paths such as
// "\", "\VarFileInfo\Translation" or "\StringFileInfo\040904E4\CompanyName"; keys compare
// without regard to ASCII case.
class VersionInfo {
  public:
    explicit VersionInfo(std::vector<std::uint8_t> raw);

    bool empty() const { return raw_.empty(); }
    const std::vector<std::uint8_t>& raw() const { return raw_; }

    // The value bytes of the block at path, or nothing when there is no such block.
    std::optional<std::span<const std::uint8_t>> value(std::string_view path) const;
    // The value of a text block as UTF-8 (up to its first NUL), or nothing when there is no
    // such block.
    std::optional<std::string> text(std::string_view path) const;
    // The {language, code page} pairs of "\VarFileInfo\Translation".
    std::vector<std::pair<std::uint16_t, std::uint16_t>> translations() const;

  private:
    struct Block;
    std::optional<Block> find(std::string_view path) const;
    std::vector<std::uint8_t> raw_;
};

// The string table path: from the first translation entry as "\StringFileInfo\LLLLCCCC\"
// (upper-case hexadecimal), "\StringFileInfo\040904E4\" when there is none.
std::string stringTablePath(const VersionInfo& info);

// For each value name, its text from the file's version resource, or nothing when missing or
// empty; an empty list when the file has no version resource. Texts are UTF-8.
std::vector<std::optional<std::string>> FILEVERSINFO(const std::vector<std::string>& names,
                                                     int instance,
                                                     const std::filesystem::path& path);
// Without a path: the running program's own module file.
std::vector<std::optional<std::string>> FILEVERSINFO(const std::vector<std::string>& names,
                                                     int instance = 0);
// The same over a resource already read (used by the file forms and the fuzz target).
std::vector<std::optional<std::string>> versionValues(const VersionInfo& info,
                                                      const std::vector<std::string>& names);

}  // namespace kvq::files
