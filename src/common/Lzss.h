#pragma once
// Member compression of the container file: LZSS over a 2048-byte ring of blanks, matches of 3
// to 18 bytes, eight items under a flag byte, behind a 4-byte little-endian length header.
//
// The encoder's choices (binary trees per first byte, first longest match wins) fix its output
// to the byte, so that files written by one installation are read by another.
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace kvq::common::lzss {

inline constexpr int kWindow = 2048;
inline constexpr int kMaxMatch = 18;
inline constexpr std::uint64_t kMaxLength = 0xFFFFFFFFu;  // the header holds 32 bits

enum class Unpack {
    Ok,
    NoHeader,     // fewer than the 4 header bytes
    Truncated,    // the stream ended before the length the header gives
    TooLong,      // the stream gives more bytes than the header says
    ReadFailed,   // the source could not be read
    WriteFailed,  // the destination could not be written
};

// Header and stream of data.
std::string compress(std::string_view data);

struct Decoded {
    std::string data;  // what was decoded, also when the stream ends early
    Unpack status = Unpack::Ok;
};
Decoded decompress(std::string_view packed);

// Compresses exactly `length` bytes of `in` into `out`. Returns the number of bytes written
// (header included), or nothing when the input is shorter, longer than the header can hold, or
// a write fails.
std::optional<std::uint64_t> compressStream(std::istream& in, std::uint64_t length,
                                            std::ostream& out);

// Decodes `packedLength` bytes of `in` (header included) into `out`.
Unpack decompressStream(std::istream& in, std::uint64_t packedLength, std::ostream& out);

// File to file. The destination is written whole or not at all (temporary file, then rename);
// on any failure it is left as it was.
bool compressFile(const std::filesystem::path& source, const std::filesystem::path& target);
Unpack decompressFile(const std::filesystem::path& source, const std::filesystem::path& target);

}  // namespace kvq::common::lzss
