// Any comment split into fields and listed; a name the listing says it can carry must come back
// as itself. The same bytes as a backup file in a folder must list without a fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "backup/BackupList.h"
#include "backup/BackupNames.h"

namespace fs = std::filesystem;
namespace backup = kvq::backup;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string title = "Kestrova-VQ";
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    (void)backup::splitComment(text);
    (void)backup::listedName(text, title);
    if (backup::nameCanBeListed(text, title)) {
        const std::string comment = backup::backupComment(text, title);
        const auto back = backup::listedName(comment, title);
        const auto fields = backup::splitComment(comment);
        if (!back || fields.size() != 2 || *back != fields[0])
            std::abort();
    }

    static const fs::path folder =
        fs::temp_directory_path() / ("kvq-fuzz-backup-" + std::to_string(getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "a.qvt", std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    (void)backup::readCommentBounded(folder / "a.qvt");
    (void)backup::listBackups(folder, title);
    fs::remove_all(folder);
    return 0;
}
