// Any bytes decoded from memory and from a stream give the same text and status; any bytes
// compressed decompress to themselves, by both decoders.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "common/Lzss.h"

namespace lzss = kvq::common::lzss;

namespace {

// Wraps the stream decoder so its result has the same shape as decompress, giving it the whole
// input length as the packed size.
lzss::Decoded fromStream(const std::string& packed) {
    std::istringstream in(packed);
    std::ostringstream out;
    lzss::Decoded d;
    d.status = lzss::decompressStream(in, packed.size(), out);
    d.data = out.str();
    return d;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);

    const lzss::Decoded memory = lzss::decompress(bytes);
    const lzss::Decoded stream = fromStream(bytes);
    if (memory.status != stream.status)
        std::abort();
    // The texts are compared only when both decoders report Ok; on a failing status only the
    // statuses must agree.
    if (memory.status == lzss::Unpack::Ok && memory.data != stream.data)
        std::abort();

    const std::string packed = lzss::compress(bytes);
    std::istringstream in(bytes);
    std::ostringstream out;
    // The stream compressor must return the number of bytes it wrote and write exactly what
    // compress returns.
    if (lzss::compressStream(in, bytes.size(), out) != packed.size() || out.str() != packed)
        std::abort();
    // The round trip must give back the input through both decoders; e.g. an empty input must pack
    // and unpack to empty.
    const lzss::Decoded back = lzss::decompress(packed);
    if (back.status != lzss::Unpack::Ok || back.data != bytes)
        std::abort();
    const lzss::Decoded backStream = fromStream(packed);
    if (backStream.status != lzss::Unpack::Ok || backStream.data != bytes)
        std::abort();
    return 0;
}
