// Any bytes opened as a table: every field of every record read, then a copy packed and read
// again. The engine may refuse the file (DbfError), never crash or read outside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dbf/Table.h"
#include "platform/dbf/Workspace.h"

namespace fs = std::filesystem;
namespace dbf = kvq::dbf;

namespace {

void readAll(dbf::Table& t) {
    for (t.goTop(); !t.eof(); t.skip()) {
        (void)t.deleted();
        for (int i = 0; i < t.fieldCount(); ++i) {
            (void)t.get(i);
            (void)t.getTrimmed(t.field(i).name);
        }
    }
}

void openAndRead(dbf::Workspace& ws, const fs::path& file, bool pack) {
    try {
        dbf::Table& t = ws.open(file, "T");
        readAll(t);
        if (pack) {
            t.pack();
            readAll(t);
        }
    } catch (const dbf::DbfError&) {
    }
    ws.closeAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root =
        fs::temp_directory_path() / ("kvq-fuzz-dbf-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    const fs::path file = root / "t.dbf";
    const fs::path copy = root / "c.dbf";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fs::copy_file(file, copy);

    dbf::Workspace ws([] { return kvq::dbf::Date{2025, 1, 9}; });
    ws.setHideDeleted(false);
    openAndRead(ws, file, false);
    try {
        dbf::Table& shared = ws.open(file, "S", dbf::Access::SharedReadOnly);
        readAll(shared);
    } catch (const dbf::DbfError&) {
    }
    ws.closeAll();
    openAndRead(ws, copy, true);
    fs::remove_all(root);
    return 0;
}
