/*
 * Reads a file whole in 64 KiB pieces and gives nothing back as soon as more than maxBytes have
 * arrived.
 */
#include "platform/files/ReadFile.h"

#include <fstream>

namespace kvq::files {

std::optional<std::string> readFileCapped(const std::filesystem::path& file,
                                          std::uintmax_t maxBytes) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string data;
    char buf[65536];
    // The short last read fails yet leaves its bytes in gcount, so they are appended before the
    // loop stops.
    while (in.read(buf, sizeof buf) || in.gcount() > 0) {
        data.append(buf, static_cast<size_t>(in.gcount()));
        if (data.size() > maxBytes) {
            return std::nullopt;
        }
    }
    if (in.bad()) {
        return std::nullopt;
    }
    return data;
}

}  // namespace kvq::files
