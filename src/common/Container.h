#pragma once
// The container file: several files and a comment in one file (transfer files, backups).
//
// Layout: the descriptor's length D as decimal digits right-aligned in 8 characters, the
// descriptor ("CMNT#<C>^" then "<name>#<size>^" per member), the comment's C bytes, then the
// members' stored bytes back to back. Names and the comment are Windows-1251 on disk. Members
// are stored whole or LZSS-compressed; the file does not say which, the caller knows.
//
// Every container read is treated as hostile: lengths and sizes must fit the file, names must
// be bare file names, and a container refused for any reason writes nothing.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace kvq::common {

// {name, offset, size} of one descriptor entry; the first entry is the comment "CMNT".
struct DescrEntry {
    std::string name;  // UTF-8
    std::uint64_t offset = 0;
    std::uint64_t size = 0;
    bool operator==(const DescrEntry&) const = default;
};

struct MergeResult {
    bool ok = false;
    std::string error;                // what failed, in Russian, for a message
    bool diskFull = false;            // the disk had no room for it
    std::filesystem::path file = {};  // diskFull: the file that did not fit
    explicit operator bool() const { return ok; }
};

// Writes the container from the files in order, compressed when asked, with the comment.
// Written whole or not at all: an existing container stays as it was on any failure (a missing
// or unreadable file, a name the format cannot carry, a failed write). The stored members are
// gathered in a scratch file of a unique name in `scratchFolder` (the system temporary folder
// when empty), removed afterwards.
MergeResult MERGEFILE(const std::filesystem::path& scratchFolder,
                      const std::filesystem::path& container,
                      const std::vector<std::filesystem::path>& files, bool compress,
                      std::string_view comment = " ");

// The comment of a container, or nothing when the file cannot be read as one.
std::optional<std::string> EXTRFILE(const std::filesystem::path& container);
// The same, and nothing too when the descriptor or the comment is longer than the limit.
std::optional<std::string> readComment(const std::filesystem::path& container,
                                       std::uint64_t maxDescriptor = UINT64_MAX,
                                       std::uint64_t maxComment = UINT64_MAX);

enum class ExtractStatus {
    Ok,
    NotAContainer,  // unreadable, or its layout does not hold up
    MissingMember,  // a requested name is not in the descriptor
    BadMember,      // a member does not decompress to the length its header gives
    WriteFailed,    // a file in the destination could not be written
};

struct ExtractResult {
    ExtractStatus status = ExtractStatus::Ok;
    std::string member;          // the member concerned, when there is one
    bool diskFull = false;       // WriteFailed: the disk had no room for it
    std::error_code cause = {};  // WriteFailed: the system's reason
    explicit operator bool() const { return status == ExtractStatus::Ok; }
};

// Writes members into the destination folder (the current folder when empty) under their own
// names, replacing files there: the named ones (first entry whose name equals, trailing blanks
// not counting), or every member in descriptor order when `names` is absent. Decompresses them
// when asked. All or nothing: unless every requested member reads back whole, no file is
// written or replaced.
ExtractResult EXTRFILE(const std::filesystem::path& container,
                       const std::optional<std::vector<std::string>>& names, bool decompress,
                       const std::filesystem::path& destination = {});

// The value of the 8-character length field: blanks, then at least one digit, nothing else.
std::optional<std::uint64_t> readDescriptorLength(std::istream& container);

// The entries of the descriptor of length D that follows the length field, the comment entry
// first, offsets counted from 8 + D. Nothing when it does not parse, the first entry is not the
// comment, a member name is not a bare file name, or an entry runs past the end of the file.
std::optional<std::vector<DescrEntry>> READDESCR(std::istream& container,
                                                 std::uint64_t descriptorLength);

// A name that can only mean a file directly in the destination folder.
bool isBareFileName(std::string_view name);

}  // namespace kvq::common
