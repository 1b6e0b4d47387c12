/*
 * Tests COPYOLDVER, which takes the data of an older installation into the running one. Installs
 * builds both in a temporary folder: the running one with its tables open and extra COMP and DOPT
 * rows, and the older one with a narrower comp.dbf that lacks the plan fields, holds a deleted
 * record and has a cabinet of its own. Each test scripts the folder dialog and the question
 * through ScriptedDialogs and runs COPYOLDVER with a refresh counter. It then checks the recorded
 * boxes and the open tables, and uses files() to confirm that a refused or failed run leaves every
 * data file byte for byte as it was. The full-disk test runs inside its own mounts on a small
 * disk.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "platform/dbf/Workspace.h"
#include "platform/files/GroupReplace.h"
#include "platform/files/TempNames.h"
#include "shared/Files.h"
#include "shell/Import.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"
#include "support/OwnMounts.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kvq::dbf::FieldType;

namespace {

// Appends one blank record per id and sets the given field, ID_ unless another is named. An empty
// list leaves the table as it is.
void addNamed(const fs::path& file, const char* alias, const std::vector<std::string>& ids,
              const char* field = "ID_") {
    kvq::dbf::Workspace ws;
    auto& t = ws.open(file, alias);
    for (const auto& id : ids) {
        t.appendBlank();
        t.set(field, id);
    }
}

// The running installation (tables open) and an older one beside it.
struct Installs {
    // Owns the temporary folder that holds both installations. Declared first, so it is built
    // before the members that use paths inside it and destroyed after them.
    kvq::test::TempDir dir;
    kvq::Context ctx;
    // Non-owning pointer to the dialogs. ctx.dialogs owns them, so the pointer is valid as long as
    // ctx lives.
    kvq::test::ScriptedDialogs* boxes;
    // Folder of the older installation; its name holds a blank.
    fs::path old;

    Installs() {
        const fs::path app = dir / "Kestrova-VQ";
        kvq::shell::writeShippedData(app / "DATA");
        kvq::shell::writeShippedIni(app / "ini.dbf");
        addNamed(app / "DATA/comp.dbf", "COMP", {"c0000000001", "c0000000002"});
        addNamed(app / "DATA/dopt.dbf", "DOPT", {"0001"});
        ctx.setProgramFolder(app);
        // The scratch folder lies in the temporary folder, outside the program folder.
        ctx.PATHTMP = dir / "tmp";
        ctx.APPTYPE = kvq::AppType::Workstation;
        // The raw pointer is taken before the move, since d is empty after it.
        auto d = std::make_unique<kvq::test::ScriptedDialogs>();
        boxes = d.get();
        ctx.dialogs = std::move(d);

        // The older installation: a comp.dbf without the plan fields, with a narrower INV_N
        // and a field of its own, one computer deleted, cabinets with their own plan sizes.
        old = dir / "old version";
        kvq::shell::writeShippedData(old / "DATA");
        kvq::dbf::Structure older;
        // Builds the older structure: the shipped fields with INV_N cut to 20 characters and the
        // plan fields left out, plus OLDFIELD, which the current structure lacks.
        for (kvq::dbf::FieldDef f : kvq::shell::shippedStructure("COMP")) {
            if (f.name == "INV_N") {
                f.width = 20;
            }
            if (!kvq::shell::planField("COMP", f.name)) {
                older.push_back(f);
            }
        }
        older.push_back({"OLDFIELD", FieldType::Character, 5, 0});
        kvq::dbf::Workspace::create(old / "DATA/comp.dbf", older);
        {
            kvq::dbf::Workspace ws;
            auto& c = ws.open(old / "DATA/comp.dbf", "COMP");
            for (const char* id : {"c9000000001", "c9000000002", "c9000000003"}) {
                c.appendBlank();
                c.set("ID_", std::string(id));
                c.set("INV_N", std::string("INV-") + id);
                c.set("M_", 1.0);
            }
            // The second of the three records is deleted, so two of the three are live.
            c.go(2);
            c.deleteRecord();
            auto& s = ws.open(old / "DATA/scab.dbf", "SCAB");
            s.appendBlank();
            s.set("ID_", std::string("0001"));
            s.set("SIZE_W", 800.0);
            s.set("SIZE_H", 600.0);
        }
        // The running data is opened last, after both installations exist, so every test starts
        // with the tables open as in a running program.
        EXPECT_TRUE(kvq::shell::OPENAPPDATA(ctx, ctx.PATHDATA));
    }

    // Raw bytes of every data file, in the order dataTables gives them. Two such snapshots are
    // equal only if no byte of any table changed.
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const auto& t : kvq::shell::dataTables()) {
            out.push_back(kvq::test::readFile(ctx.PATHDATA / t.file));
        }
        return out;
    }
};

}  // namespace

TEST(CopyOldVer, TakesOverEveryTableFieldByField) {
    Installs in;
    // ini.dbf is read before the copy so the test can check afterwards that this file, which holds
    // the password, is left byte for byte.
    const std::string ini = kvq::test::readFile(in.ctx.PATHAPP / "ini.dbf");
    // The folder dialog is answered with the old installation and the question with OK. Exactly
    // three boxes are expected: folder, question and done.
    in.boxes->answerFolder(in.old);
    in.boxes->answer(true);
    int refreshed = 0;
    kvq::shell::COPYOLDVER(in.ctx, [&] { ++refreshed; });

    ASSERT_EQ(in.boxes->boxes.size(), 3u);
    EXPECT_EQ(in.boxes->boxes[0].kind, "folder");
    EXPECT_EQ(in.boxes->fileRequests[0].startFolder, in.ctx.PATHAPP);
    EXPECT_EQ(in.boxes->boxes[1],
              (kvq::test::RecordedBox{
                  "okcancel", "Kestrova-VQ",
                  "Перенос данных из " + in.old.string() +
                      "\r\nПри переносе данных будут заменены база данных оборудования и все "
                      "справочники."}));
    EXPECT_EQ(in.boxes->boxes[2], (kvq::test::RecordedBox{"information", "Kestrova-VQ",
                                                          "Данные перенесены в версию 2.7"}));
    // The refresh callback runs exactly once on success.
    EXPECT_EQ(refreshed, 1);

    auto& comp = in.ctx.db.current();
    EXPECT_EQ(comp.alias(), "COMP");
    // After the copy, COMP is the current table and stands on its first record, which is the old
    // file's first computer.
    EXPECT_EQ(comp.recno(), 1u);
    EXPECT_EQ(comp.getTrimmed("ID_"), "c9000000001");
    EXPECT_EQ(comp.getTrimmed("INV_N"), "INV-c9000000001");
    EXPECT_EQ(comp.getNumber("M_"), 1);  // marks as they stand in the old file
    EXPECT_EQ(comp.getTrimmed("PICT_"), "");
    // OLDFIELD is not carried over; the table keeps the current structure.
    EXPECT_EQ(comp.fieldIndex("OLDFIELD"), -1);
    EXPECT_EQ(comp.count(), 2u);  // the deleted one is not taken
    auto& cab = in.ctx.db.table("SCAB");
    // SCAB ends with two records, and each is expected to read 400 by 300, although the record
    // written into the old scab.dbf held 800 by 600.
    EXPECT_EQ(cab.count(), 2u);
    cab.scan([](kvq::dbf::Table& t) {
        EXPECT_EQ(t.getNumber("SIZE_W"), 400);
        EXPECT_EQ(t.getNumber("SIZE_H"), 300);
    });
    // The DOPT record added to the running installation does not survive the copy; the table holds
    // only what the old dopt.dbf holds.
    EXPECT_EQ(in.ctx.db.table("DOPT").count(), 0u);
    // The column dictionary ends with as many rows as the shipped dictionary.
    EXPECT_EQ(in.ctx.db.table("COMPSTRU").count(), kvq::shell::shippedDictionary().size());
    EXPECT_EQ(kvq::test::readFile(in.ctx.PATHAPP / "ini.dbf"), ini);  // the password stays
}

TEST(CopyOldVer, RefusalsChangeNothing) {
    // choose answers the folder dialog, with nullopt acting as a cancel. spoil damages one side
    // before the run. asked tells whether the question is reached and so must be scripted.
    struct Case {
        const char* what;
        std::function<std::optional<fs::path>(Installs&)> choose;
        std::function<void(Installs&)> spoil;
        bool asked;             // reaches the question
        std::string stopStart;  // start of the stop box; empty: none
        std::string says = {};  // also in the stop box
    };
    const Case cases[] = {
        {"no folder chosen", [](Installs&) { return std::nullopt; }, {}, false, ""},
        {"own folder in other case",
         [](Installs& in) { return in.dir / "KESTROVA-vq"; },
         {},
         false,
         "Нельзя копировать"},
        {"folder without data",
         [](Installs& in) {
             // An existing but empty folder, so the refusal is for missing data rather than a
             // missing folder.
             fs::create_directories(in.dir / "empty");
             return in.dir / "empty";
         },
         {},
         false,
         "Отсутствуют данные в "},
        {"cancel at the question", [](Installs& in) { return in.old; }, {}, true, ""},
        {"a later table missing", [](Installs& in) { return in.old; },
         [](Installs& in) { fs::remove(in.old / "DATA/compstru.dbf"); }, true,
         "Отсутствует таблица "},
        {"a table damaged", [](Installs& in) { return in.old; },
         [](Installs& in) { std::ofstream(in.old / "DATA/sotl.dbf") << "not a table"; }, true,
         "Таблица ", "sotl.dbf повреждена: ее нельзя прочитать"},
        // Checked as the start checks: the count against the length, whole records.
        {"a count too low", [](Installs& in) { return in.old; },
         [](Installs& in) {
             std::fstream io(in.old / "DATA/comp.dbf",
                             std::ios::in | std::ios::out | std::ios::binary);
             // In a dBASE header the record count starts at byte 4, little-endian. Writing 2 into
             // its low byte claims two records where three are stored, so the file is longer than
             // the count explains.
             io.seekp(4);
             io.put(2);  // of 3 records
         },
         true, "Таблица ", "comp.dbf повреждена: после последней записи"},
        {"a table cut short", [](Installs& in) { return in.old; },
         [](Installs& in) {
             const fs::path f = in.old / "DATA/comp.dbf";
             // Cutting 30 bytes off the end leaves the file shorter than the header's count and
             // record length require.
             fs::resize_file(f, fs::file_size(f) - 30);
         },
         true, "Таблица ", "comp.dbf повреждена: файл обрывается"},
        {"no room to keep the current tables aside", [](Installs& in) { return in.old; },
         [](Installs& in) {
             // The journal of the copies kept beside the tables cannot be written.
             fs::create_directories(in.ctx.PATHDATA / kvq::files::kGroupReplaceJournal / "x");
         },
         true, "Не удалось сохранить текущие таблицы"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Installs in;
        // spoil runs before the snapshot, so the comparison shows that the refusal itself wrote
        // nothing.
        if (c.spoil) {
            c.spoil(in);
        }
        const auto before = in.files();
        in.boxes->answerFolder(c.choose(in));
        if (c.asked) {
            // When a stop box is expected, the question is answered OK so the run gets past it and
            // meets the damage. Otherwise it is answered Cancel. Cases that never reach the
            // question get no scripted answer.
            in.boxes->answer(c.stopStart.empty() ? false : true);
        }
        int refreshed = 0;
        kvq::shell::COPYOLDVER(in.ctx, [&] { ++refreshed; });
        EXPECT_EQ(refreshed, 0);
        // Every scripted answer must have been used, so a run that stops earlier than the case
        // expects fails here.
        EXPECT_TRUE(in.boxes->allAnswered());
        const auto& last = in.boxes->boxes.back();
        if (c.stopStart.empty()) {
            EXPECT_NE(last.kind, "stop");
        } else {
            EXPECT_EQ(last.kind, "stop");
            // rfind from position 0 matches only at the start, so this checks that the text begins
            // with stopStart.
            EXPECT_EQ(last.text.rfind(c.stopStart, 0), 0u) << last.text;
            EXPECT_NE(last.text.find(c.says), std::string::npos) << last.text;
        }
        EXPECT_EQ(in.files(), before);
        EXPECT_EQ(in.ctx.db.table("COMP").count(), 2u);
        // After a refusal, no temporary file of the program may be left in DATA.
        for (const auto& e : fs::directory_iterator(in.ctx.PATHDATA)) {
            EXPECT_FALSE(kvq::files::isOwnTemporary(e.path().filename().string())) << e.path();
        }
    }
}

// A source table must hold what the program needs of the table it fills, as the start and the
// restore ask of their own, but for the cabinet plans' fields that an older version lacks.
TEST(CopyOldVer, TakesOnlyTablesWithTheFieldsTheProgramNeeds) {
    using kvq::dbf::FieldDef;
    using kvq::dbf::Structure;
    // Gives the shipped structure for alias without the named field. A name it does not hold
    // leaves the structure whole.
    const auto without = [](const char* alias, std::string_view name) {
        Structure s = kvq::shell::shippedStructure(alias);
        std::erase_if(s, [name](const FieldDef& f) { return f.name == name; });
        return s;
    };
    struct Case {
        const char* what;
        const char* file;
        Structure structure;
        std::string refusal;  // empty: taken
    };
    const Case cases[] = {
        {"programs that are a list",
         "soft.dbf",
         {{"ID_", FieldType::Character, 4, 0}, {"NAME_", FieldType::Character, 200, 0}},
         "в ней нет поля ID_COMP"},
        {"computers without their mark", "comp.dbf", without("COMP", "M_"), "в ней нет поля M_"},
        {"a column dictionary without field names", "compstru.dbf", without("COMPSTRU", "FIELD_"),
         "в ней нет поля FIELD_"},
        {"a count of programs as text", "soft.dbf",
         [] {
             Structure s = kvq::shell::shippedStructure("SOFT");
             // The last field of the shipped SOFT structure is overwritten with a character
             // COUNT_, six characters wide, so only its type differs.
             s.back() = {"COUNT_", FieldType::Character, 6, 0};
             return s;
         }(),
         "поле COUNT_ в ней другого типа"},
        {"devices without their vertical flip", "dopo.dbf", without("DOPO", "PICT_VE"), ""},
        {"computers without their vertical flip", "comp.dbf", without("COMP", "PICT_VE"), ""},
        {"cabinets without their plan size", "scab.dbf",
         [&] {
             Structure s = without("SCAB", "SIZE_W");
             s.pop_back();  // SIZE_H
             return s;
         }(),
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installs in;
        const fs::path file = in.old / "DATA" / c.file;
        // The case's table replaces the old installation's file and gets one record whose first
        // field holds a computer-like id.
        kvq::dbf::Workspace::create(file, c.structure);
        {
            kvq::dbf::Workspace ws;
            auto& t = ws.open(file, "T");
            t.appendBlank();
            t.set(c.structure.front().name, std::string("c9000000009"));
        }
        const auto before = in.files();
        in.boxes->answerFolder(in.old);
        in.boxes->answer(true);
        int refreshed = 0;
        kvq::shell::COPYOLDVER(in.ctx, [&] { ++refreshed; });
        // Three boxes either way: folder, question, then the result.
        ASSERT_EQ(in.boxes->boxes.size(), 3u);
        if (c.refusal.empty()) {
            EXPECT_EQ(in.boxes->boxes.back(),
                      (kvq::test::RecordedBox{"information", "Kestrova-VQ",
                                              "Данные перенесены в версию 2.7"}));
            EXPECT_EQ(refreshed, 1);
            for (const auto& t : kvq::shell::dataTables()) {
                if (t.file == std::string_view(c.file)) {
                    // The taken table holds just the one record written into the old file.
                    EXPECT_EQ(in.ctx.db.table(t.alias).count(), 1u);
                }
            }
            continue;
        }
        // A refusal names the old file and the missing or mistyped field, and says nothing was
        // taken.
        EXPECT_EQ(in.boxes->boxes.back(),
                  (kvq::test::RecordedBox{"stop", "Kestrova-VQ",
                                          "Таблица " + file.string() + " не подходит программе: " +
                                              c.refusal + ".\nДанные не перенесены."}));
        EXPECT_EQ(refreshed, 0);
        EXPECT_EQ(in.files(), before);
        EXPECT_EQ(in.ctx.db.table("COMP").count(), 2u);
    }
}

// A full disk: no room for the copies of the current tables kept aside, or room for them but not
// for the records taken over. The box says so, naming the file and what was not done, the
// tables are as they were and open, and once there is room the import is done.
TEST(CopyOldVer, AFullDiskIsToldAndTheTablesStayAsTheyWere) {
    struct Case {
        const char* what;
        bool roomForTheCopies;
        const char* then;  // what the box says after the full-disk sentence
    };
    const Case cases[] = {
        {"no room for the copies", false, ""},
        {"no room for the records", true, "\nТаблицы восстановлены в прежнем виде."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Installs in;
        {
            // Far more programs than the copies of the current tables take.
            kvq::dbf::Workspace ws;
            auto& soft = ws.open(in.old / "DATA/soft.dbf", "SOFT");
            // 600 records in the old soft.dbf make the import need more room than the copies of
            // the current tables.
            for (int i = 0; i < 600; ++i) {
                soft.appendBlank();
                soft.set("NAME_", "program " + std::to_string(i));
            }
        }
        std::string why;
        const auto result = kvq::test::inOwnMounts(
            [&]() -> std::string {
                const fs::path data = in.ctx.PATHDATA;
                // Tables are closed before the small disk is set up, and opened again afterwards
                // from the same path.
                in.ctx.db.closeAll();
                std::string error;
                // 2u << 20 is 2,097,152 bytes. A false result with a reason skips the case instead
                // of failing it.
                if (!kvq::test::mountSmallDiskHolding(data, 2u << 20, error)) {
                    return "skip " + error;
                }
                if (!kvq::shell::OPENAPPDATA(in.ctx, data)) {
                    return "not opened";
                }
                const auto before = in.files();
                {
                    // Every block taken but, when asked, what the copies and the journal need.
                    uintmax_t keep = 0;
                    // For each file in DATA, keeps its size rounded down to 4096-byte blocks plus
                    // two blocks, then 16 more blocks. A 10,000-byte file keeps (2 + 2) × 4096 =
                    // 16,384 bytes. With no room asked for, keep stays 0.
                    if (c.roomForTheCopies) {
                        for (const auto& e : fs::directory_iterator(data)) {
                            keep += (fs::file_size(e.path()) / 4096 + 2) * 4096;
                        }
                        keep += 16 * 4096;
                    }
                    kvq::test::fillDisk(data, keep);
                }
                // Collects named yes/no results. They travel back in the returned string and are
                // checked by the macro below.
                kvq::test::Checks note;
                in.boxes->answerFolder(in.old);
                in.boxes->answer(true);
                int refreshed = 0;
                kvq::shell::COPYOLDVER(in.ctx, [&] { ++refreshed; });
                // Copied rather than referenced, since the second run below appends more boxes to
                // the vector.
                const kvq::test::RecordedBox last = in.boxes->boxes.back();
                note("a stop box", last.kind == "stop");
                const std::string says =
                    "Недостаточно места на диске для файла " + data.string() + "/";
                note("says the disk is full", last.text.rfind(says, 0) == 0);
                note("and what was not done",
                     last.text.find(": данные не перенесены. Освободите место на диске и "
                                    "повторите.") != std::string::npos);
                // An empty then needs no particular ending.
                note("and what became of the tables", *c.then == 0 || last.text.ends_with(c.then));
                note("tables open", in.ctx.db.isOpen("COMP"));
                note("tables as they were", in.files() == before);
                // Removing the filler gives the room back. The same import is run again to show
                // that the failed one left nothing in its way.
                fs::remove(data / "filler");
                in.boxes->answerFolder(in.old);
                in.boxes->answer(true);
                kvq::shell::COPYOLDVER(in.ctx, [&] { ++refreshed; });
                note("done once there is room",
                     in.boxes->boxes.back().text == "Данные перенесены в версию 2.7" &&
                         in.ctx.db.table("SOFT").count() == 600);
                // The summary holds each check's result, then both last boxes for the failure
                // message.
                return note.text() + "box: " + last.text + "\nthen: " + in.boxes->boxes.back().text;
            },
            why);
        KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
        // Required on its own: the import must succeed once the disk has room.
        EXPECT_NE(result->find("done once there is room=yes"), std::string::npos) << *result;
    }
}
