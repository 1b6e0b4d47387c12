#include "platform/files/SafeFileName.h"

#include "platform/text/TextUtil.h"

namespace kvq::files {

namespace {

// What FAT and NTFS refuse in a name beside the control characters: a file named here must
// copy to a stick as it is.
constexpr std::string_view kRefusedOnSticks = "/\\:<>\"|?*";

}  // namespace

std::string safeFileName(std::string_view name, std::string_view fallback) {
    std::string out;
    for (size_t i = 0; i < name.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c == '.' && i + 1 < name.size() && name[i + 1] == '.') {
            while (i + 1 < name.size() && name[i + 1] == '.') {
                ++i;
            }
            out += '_';
        } else if (c < 0x20 || c == 0x7f ||
                   kRefusedOnSticks.find(static_cast<char>(c)) != std::string_view::npos) {
            out += '_';
        } else {
            out += static_cast<char>(c);
        }
    }
    out = text::trim(out);
    if (out.empty() || out == ".") {
        return std::string(fallback);
    }
    return out;
}

bool isBareFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find('/') == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

}  // namespace kvq::files
