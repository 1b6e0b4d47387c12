// Any bytes as the journals a start finds after a crash. The undo journal: a text it takes
// writes back the same text, and undoing it leaves the table in its folder a table. The group
// journal: only the folder's own temporary copies are renamed, nothing outside it changes.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>
#include <string_view>

#include "platform/dbf/Table.h"
#include "platform/dbf/UndoJournal.h"
#include "platform/dbf/Workspace.h"
#include "platform/files/GroupReplace.h"
#include "shared/Files.h"

namespace fs = std::filesystem;
namespace dbf = kvq::dbf;

namespace {

using kvq::test::readFile;
using kvq::test::writeFile;

// The new copy of a.dbf left by a run that ended before its rename; the starting inputs in the
// corpus name it.
constexpr const char* kStagedCopy = ".a.dbf.kvqtmp-1-seed00";

std::set<std::string> names(const fs::path& folder) {
    std::set<std::string> out;
    for (const auto& e : fs::directory_iterator(folder))
        out.insert(e.path().filename().string());
    return out;
}

// soft.dbf with three records, the second marked; the journal's table names can reach it.
void makeTable(const fs::path& folder) {
    const dbf::Structure s = {{"NAME_", dbf::FieldType::Character, 6, 0},
                              {"N_", dbf::FieldType::Numeric, 3, 0}};
    dbf::Workspace::create(folder / "soft.dbf", s, kvq::dbf::Date{2025, 1, 9});
    dbf::Workspace ws([] { return kvq::dbf::Date{2025, 1, 9}; });
    dbf::Table& t = ws.open(folder / "soft.dbf", "T");
    for (int i = 1; i <= 3; ++i) {
        t.appendBlank();
        t.set("NAME_", std::string("p") + std::to_string(i));
        t.set("N_", static_cast<double>(i));
    }
    t.go(2);
    t.deleteRecord();
    ws.closeAll();
}

void undoJournal(const fs::path& folder, std::string_view text) {
    std::string error;
    const auto journal = dbf::UndoJournal::parse(text, error);
    if (!journal)
        return;
    const std::string again = journal->text();
    std::string error2;
    const auto reparsed = dbf::UndoJournal::parse(again, error2);
    if (!reparsed || reparsed->text() != again)
        std::abort();
    try {
        journal->undo(folder);
    } catch (const dbf::DbfError&) {
        return;
    }
    dbf::Workspace ws;
    ws.setHideDeleted(false);
    dbf::Table& t = ws.open(folder / "soft.dbf", "T");
    if (t.recCount() != 3)
        std::abort();
    for (t.goTop(); !t.eof(); t.skip())
        for (int i = 0; i < t.fieldCount(); ++i)
            (void)t.get(i);
    ws.closeAll();
}

void groupJournal(const fs::path& root, std::string_view text) {
    const fs::path folder = root / "data";
    fs::create_directories(folder);
    writeFile(root / "outside.dbf", "outside");
    writeFile(folder / "a.dbf", "a");
    writeFile(folder / kStagedCopy, "new a");
    writeFile(folder / kvq::files::kGroupReplaceJournal, text);
    const std::set<std::string> before = names(root);
    std::string error;
    (void)kvq::files::finishGroupReplace(folder, error);
    if (names(root) != before || readFile(root / "outside.dbf") != "outside")
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fs::path root =
        fs::temp_directory_path() / ("kvq-fuzz-journals-" + std::to_string(getpid()));
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    fs::remove_all(root);
    fs::create_directories(root);
    makeTable(root);
    undoJournal(root, text);
    groupJournal(root, text);
    fs::remove_all(root);
    return 0;
}
