// Writes one help page or the contents file in Windows-1251, the code page CHM viewers read:
// the UTF-8 charset declaration becomes the Windows-1251 one.
//   encode_help <UTF-8 source> <output>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/text/Cp1251.h"

namespace {

const std::string kUtf8Meta = "<meta charset=\"utf-8\">";
const std::string kCp1251Meta =
    "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\">";

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: encode_help <source> <output>\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!in.good() && !in.eof()) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    for (size_t at; (at = page.find(kUtf8Meta)) != std::string::npos;) {
        page.replace(at, kUtf8Meta.size(), kCp1251Meta);
    }
    // A character the code page lacks would show as "?" in the viewer: refuse it here.
    for (size_t pos = 0; pos < page.size();) {
        const size_t start = pos;
        const char32_t cp = kvq::text::decodeUtf8(page, pos);
        if (kvq::text::cp1251Byte(cp) < 0) {
            std::fprintf(stderr, "%s: byte %zu: character not in Windows-1251\n", argv[1], start);
            return 1;
        }
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << kvq::text::toCp1251(page);
    out.close();
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
