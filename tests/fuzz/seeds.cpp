// Writes the starting inputs of the fuzz targets: <folder>/<target>/ with a few valid inputs each
// (tables, containers, packed streams, templates).
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "common/Container.h"
#include "common/Lzss.h"
#include "platform/dbf/Table.h"
#include "platform/dbf/Workspace.h"
#include "shared/Files.h"

namespace fs = std::filesystem;
using namespace kvq;

namespace {

using kvq::test::readFile;
using kvq::test::writeFile;

// Two tables with the same four fields: one with no records, and one with three records, the
// second of them marked deleted.
void tables(const fs::path& out) {
    const dbf::Structure s = {{"NAME_", dbf::FieldType::Character, 12, 0},
                              {"COUNT_", dbf::FieldType::Numeric, 5, 1},
                              {"DATE_", dbf::FieldType::Date, 8, 0},
                              {"M_", dbf::FieldType::Logical, 1, 0}};
    dbf::Workspace ws([] { return dbf::Date{2025, 1, 9}; });
    dbf::Workspace::create(out / "empty.dbf", s, dbf::Date{2025, 1, 9});
    const fs::path three = out / "three.dbf";
    dbf::Workspace::create(three, s, dbf::Date{2025, 1, 9});
    {
        dbf::Table& t = ws.open(three, "T");
        const char* names[] = {"Кабинет", "PC-1", ""};
        // Record i gets COUNT_ 1.5 × i (0, 1.5, 3), a date from 2020-01-01 stepping a year, a
        // month and a day, M_ true for records 1 and 3, and an empty name for the last.
        for (int i = 0; i < 3; ++i) {
            t.appendBlank();
            t.set("NAME_", std::string(names[i]));
            t.set("COUNT_", 1.5 * i);
            t.set("DATE_", dbf::Date{2020 + i, 1 + i, 1 + i});
            t.set("M_", i % 2 == 0);
        }
        t.go(2);
        t.deleteRecord();
        // The tables are closed inside the block, before the seeds are used further.
        ws.closeAll();
    }
}

// Both members are written to the work folder first; the same two files go into one container with
// false and one with true as the fourth argument. The 300 repeated bytes give the packer something
// to match.
void containers(const fs::path& out, const fs::path& work) {
    writeFile(work / "a.txt", "first member");
    writeFile(work / "b.dbf", std::string(300, 'b') + "tail");
    const std::vector<fs::path> files = {work / "a.txt", work / "b.dbf"};
    common::MERGEFILE(work, out / "stored.cnt", files, false, "a comment");
    common::MERGEFILE(work, out / "packed.cnt", files, true, " ");
}

void packed(const fs::path& out) {
    writeFile(out / "empty.lz", common::lzss::compress(""));
    writeFile(out / "text.lz", common::lzss::compress("abcabcabcabc the quick brown fox"));
    writeFile(out / "blanks.lz", common::lzss::compress(std::string(5000, ' ') + "x"));
}

// The first byte is the yes/no answer bit of the tag target: "\x01" answers yes. The third seed
// needs an explicit length of 1, since a C string "\x00" would be empty.
void templates(const fs::path& out) {
    writeFile(out / "tags.rtf", std::string("\x01") +
                                    "{\\rtf1\\ansi{\\fonttbl{\\f0\\fcharset0 Arial;}}[INV_N] "
                                    "[NA{\\b ME_}] [FOO] [INV_N]\\par #DATE()^}");
    writeFile(out / "nested.rtf", std::string("\x01") + "[A]-[[A]] [B][A[B]]");
    writeFile(out / "stray.rtf", std::string("\x00", 1) + "a]b[NAME_]c[INV_N");
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds <folder>\n";
        return 2;
    }
    const fs::path root = argv[1];
    const fs::path work = root / "work";
    for (const char* d : {"dbf", "container", "lzss", "rtf_tags", "work"})
        fs::create_directories(root / d);
    tables(root / "dbf");
    containers(root / "container", work);
    packed(root / "lzss");
    // The stored container is also given as an input that was never packed, so the unpacker sees
    // bytes of arbitrary form.
    writeFile(root / "lzss" / "plain.txt", readFile(root / "container" / "stored.cnt"));
    templates(root / "rtf_tags");
    // The work folder is removed so that only seeds stay under the folder.
    fs::remove_all(work);
    return 0;
}
