// Any bytes, read both as a whole executable and as a bare version resource, must give a result
// without reading outside the input.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/files/VersionResource.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::vector<std::string> names = {"FileDescription", "CompanyName",
                                                   "LegalCopyright", "FileVersion"};
    const std::span<const std::uint8_t> input(data, size);

    kvq::files::VersionInfo fromImage(kvq::files::versionResourceOf(input));
    (void)kvq::files::versionValues(fromImage, names);

    kvq::files::VersionInfo bare(std::vector<std::uint8_t>(input.begin(), input.end()));
    (void)kvq::files::versionValues(bare, names);
    (void)bare.value("\\");
    (void)bare.text("\\StringFileInfo\\040904E4\\FileDescription");
    return 0;
}
