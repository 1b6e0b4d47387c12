#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>

#include "platform/dbf/UndoJournal.h"
#include "shared/Files.h"
#include "shell/ShippedTables.h"
#include "shell/Tables.h"
#include "support/OwnMounts.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kvq::AppType;
using kvq::appTypeLetter;
using kvq::Context;

namespace {

struct Install {
    kvq::test::TempDir dir;
    Context ctx;
    kvq::test::ScriptedDialogs* boxes;
    fs::path data;

    explicit Install(AppType mode) {
        data = dir / "DATA";
        kvq::shell::writeShippedData(data);
        auto d = std::make_unique<kvq::test::ScriptedDialogs>();
        boxes = d.get();
        ctx.dialogs = std::move(d);
        ctx.APPTYPE = mode;
        fill();
    }

    // Three computers (the second deleted, all marked), software, a device and a deleted
    // person; a deleted dictionary record too, which must stay.
    void fill() {
        kvq::dbf::Workspace ws;
        auto& comp = ws.open(data / "comp.dbf", "COMP");
        for (const char* id : {"c1000000001", "c1000000002", "c1000000003"}) {
            comp.appendBlank();
            comp.set("ID_", std::string(id));
            comp.set("M_", 1.0);
        }
        comp.go(2);
        comp.deleteRecord();
        auto& soft = ws.open(data / "soft.dbf", "SOFT");
        soft.appendBlank();
        soft.set("ID_COMP", std::string("c1000000001"));
        auto& dopo = ws.open(data / "dopo.dbf", "DOPO");
        dopo.appendBlank();
        auto& sotl = ws.open(data / "sotl.dbf", "SOTL");
        sotl.appendBlank();
        sotl.set("ID_", std::string("0001"));
        sotl.deleteRecord();
        auto& dict = ws.open(data / "compstru.dbf", "COMPSTRU");
        dict.appendBlank();
        dict.set("NAME_", std::string("Удалённая"));
        dict.set("SECT_", 1.0);
        dict.deleteRecord();
        ws.closeAll();
    }
};

}  // namespace

TEST(OpenAppData, WorkstationPacksClearsMarksAndOpensAllInOrder) {
    Install in(AppType::Workstation);
    ASSERT_TRUE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
    EXPECT_TRUE(in.boxes->boxes.empty());
    const std::vector<std::string> order = {"COMP", "SOFT", "DOPO", "SSRVC", "SRVC",    "DOPT",
                                            "DOPM", "SOTL", "SCAB", "SLIC",  "COMPSTRU"};
    EXPECT_EQ(in.ctx.db.aliases(), order);

    auto& comp = in.ctx.db.current();
    EXPECT_EQ(comp.alias(), "COMP");
    EXPECT_EQ(comp.recno(), 1u);
    EXPECT_EQ(comp.recCount(), 2u);  // the deleted computer is gone from the file
    comp.go(2);
    EXPECT_EQ(comp.getTrimmed("ID_"), "c1000000003");
    EXPECT_EQ(comp.count([](const kvq::dbf::Table& t) { return t.getNumber("M_") != 0; }), 0u);
    EXPECT_EQ(in.ctx.db.table("SOTL").recCount(), 1u);
    // The dictionary is never packed.
    EXPECT_EQ(in.ctx.db.table("COMPSTRU").recCount(), kvq::shell::shippedDictionary().size() + 1);
}

TEST(OpenAppData, WorkstationLeavesTablesWithNothingToPackOrUnmarkUntouched) {
    Install in(AppType::Workstation);
    ASSERT_TRUE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
    in.ctx.db.closeAll();
    // An old date of last change in every header shows any write, even of one record.
    std::map<std::string, std::string> before;
    for (const auto& t : kvq::shell::dataTables()) {
        const fs::path file = in.data / t.file;
        {
            std::fstream f(file, std::ios::in | std::ios::out | std::ios::binary);
            f.seekp(1);
            f.write("\x64\x01\x01", 3);  // 1 January 2000
        }
        before[t.file] = kvq::test::readFile(file);
    }
    ASSERT_TRUE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
    in.ctx.db.closeAll();
    for (const auto& t : kvq::shell::dataTables()) {
        EXPECT_EQ(kvq::test::readFile(in.data / t.file), before[t.file]) << t.file;
    }
}

TEST(OpenAppData, PortableWorksOnEmptyCopiesAndLeavesTheTablesAlone) {
    Install in(AppType::Portable);
    const std::string comp = kvq::test::readFile(in.data / "comp.dbf");
    const std::string soft = kvq::test::readFile(in.data / "soft.dbf");
    const std::string dopo = kvq::test::readFile(in.data / "dopo.dbf");
    ASSERT_TRUE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
    const std::vector<std::string> order = {"COMP", "SOFT", "DOPO", "DOPT",    "DOPM",
                                            "SOTL", "SCAB", "SLIC", "COMPSTRU"};
    EXPECT_EQ(in.ctx.db.aliases(), order);
    for (const char* alias : {"COMP", "SOFT", "DOPO"}) {
        auto& t = in.ctx.db.table(alias);
        EXPECT_EQ(t.recCount(), 0u) << alias;
    }
    EXPECT_EQ(in.ctx.db.table("COMP").path(), in.data / "compa.dbf");
    EXPECT_EQ(in.ctx.db.table("SOFT").path(), in.data / "softa.dbf");
    EXPECT_EQ(in.ctx.db.table("DOPO").path(), in.data / "dopoa.dbf");
    EXPECT_EQ(in.ctx.db.table("COMP").structure(), kvq::shell::shippedStructure("COMP"));
    EXPECT_EQ(in.ctx.db.current().alias(), "COMP");
    in.ctx.db.closeAll();
    EXPECT_EQ(kvq::test::readFile(in.data / "comp.dbf"), comp);
    EXPECT_EQ(kvq::test::readFile(in.data / "soft.dbf"), soft);
    EXPECT_EQ(kvq::test::readFile(in.data / "dopo.dbf"), dopo);
}

TEST(OpenAppData, FailuresAreReportedByFileAndLeaveNothingOpen) {
    struct Case {
        AppType mode;
        const char* breakFile;  // made a folder (cannot be written) or removed
        bool makeFolder;
        const char* named;  // text the stop box must contain
    };
    const Case cases[] = {
        {AppType::Workstation, "slic.dbf", false, "slic.dbf"},
        {AppType::Portable, "slic.dbf", false, "slic.dbf"},
        {AppType::Portable, "softa.dbf", true, "softa.dbf"},  // working copy cannot be written
        {AppType::Portable, "soft.dbf", false, "soft.dbf"},
        {AppType::Workstation, "compstru.dbf", false, "compstru.dbf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(appTypeLetter(c.mode)) + " " + c.breakFile);
        Install in(c.mode);
        if (c.makeFolder) {
            fs::create_directory(in.data / c.breakFile);
        } else {
            fs::remove(in.data / c.breakFile);
        }
        EXPECT_FALSE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
        EXPECT_TRUE(in.ctx.db.aliases().empty());
        ASSERT_EQ(in.boxes->boxes.size(), 1u);
        EXPECT_EQ(in.boxes->boxes[0].kind, "stop");
        EXPECT_EQ(in.boxes->boxes[0].caption, "Kestrova-VQ");
        EXPECT_NE(in.boxes->boxes[0].text.find(c.named), std::string::npos)
            << in.boxes->boxes[0].text;
    }
}

TEST(OpenAppData, DamagedTableGetsOneRussianMessageAndStaysUntouched) {
    struct Case {
        AppType mode;
        const char* file;
        std::function<void(const fs::path&)> spoil;
        const char* wrong;  // what the message says is wrong
    };
    const Case cases[] = {
        {AppType::Workstation, "comp.dbf",
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 10); },  // a cut record
         "файл обрывается"},
        {AppType::Portable, "soft.dbf",
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 10); }, "файл обрывается"},
        {AppType::Workstation, "slic.dbf",
         [](const fs::path& f) { std::ofstream(f) << "not a table"; }, "нельзя прочитать"},
        // A count written too low: the records after it would be written over.
        {AppType::Workstation, "soft.dbf",
         [](const fs::path& f) {
             std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
             io.seekp(4);
             io.put(0);  // of 1 record
         },
         "есть еще целые записи"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(appTypeLetter(c.mode)) + " " + c.file);
        Install in(c.mode);
        const fs::path file = in.data / c.file;
        c.spoil(file);
        const std::string before = kvq::test::readFile(file);
        EXPECT_FALSE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
        EXPECT_TRUE(in.ctx.db.aliases().empty());
        ASSERT_EQ(in.boxes->boxes.size(), 1u);
        const std::string text = in.boxes->boxes[0].text;
        EXPECT_EQ(text.rfind("Таблица " + file.string() + " повреждена: ", 0), 0u) << text;
        EXPECT_NE(text.find(c.wrong), std::string::npos) << text;
        EXPECT_NE(text.find("Восстановите данные из резервной копии"), std::string::npos);
        EXPECT_NE(text.find("исправьте файл"), std::string::npos);
        EXPECT_EQ(text.find("reading only"), std::string::npos) << text;
        EXPECT_EQ(kvq::test::readFile(file), before);
    }
}

// What the opening told of a table out of reach (made so by spoil, which says why not when this
// system cannot): the tables stay closed, and the one box says there is no access and points at
// the rights or the medium, never at damage or a backup. A check a line ("what=yes"/"what=NO")
// and the box, for a parent to look at; "skip " and the reason when it could not be tried.
std::string outOfReachTold(const fs::path& data, const fs::path& table, const std::string& hint,
                           const std::function<std::string()>& spoil = {},
                           const std::function<void()>& undo = {}) {
    if (spoil) {
        if (const std::string why = spoil(); !why.empty()) {
            return "skip " + why;
        }
    }
    kvq::test::Checks note;
    Context ctx;
    auto dialogs = std::make_unique<kvq::test::ScriptedDialogs>();
    kvq::test::ScriptedDialogs& boxes = *dialogs;
    ctx.dialogs = std::move(dialogs);
    ctx.APPTYPE = AppType::Workstation;
    note("not opened", !kvq::shell::OPENAPPDATA(ctx, data));
    if (undo) {
        undo();
    }
    note("no table left open", ctx.db.aliases().empty());
    note("one box", boxes.boxes.size() == 1);
    const std::string text = boxes.boxes.empty() ? std::string() : boxes.boxes[0].text;
    note("no access to the file",
         text.starts_with("Нет доступа к файлу " + table.string() + ".\n"));
    note("points at " + hint, text.find(hint) != std::string::npos);
    note("not called damaged", text.find("повреждена") == std::string::npos);
    note("no backup asked for", text.find("резервной копии") == std::string::npos);
    return note.text() + "box: " + text;
}

#define EXPECT_TOLD(result)                                             \
    do {                                                                \
        const std::string toldBack = (result);                          \
        if (toldBack.starts_with("skip ")) {                            \
            GTEST_SKIP() << toldBack.substr(5);                         \
        }                                                               \
        EXPECT_EQ(toldBack.find("=NO"), std::string::npos) << toldBack; \
    } while (false)

// A table out of reach is not called damaged: the user is told to look at rights and the
// medium, never to restore a backup.
TEST(OpenAppData, ATableOutOfReachIsToldApartFromADamagedOne) {
    struct Case {
        const char* what;
        const char* file;
        std::function<bool(const fs::path& table)> spoil;
    };
    const Case cases[] = {
        {"a folder in its place", "comp.dbf",
         [](const fs::path& f) { return fs::remove(f) && fs::create_directory(f); }},
        {"a FIFO in its place", "slic.dbf",
         [](const fs::path& f) { return fs::remove(f) && mkfifo(f.c_str(), 0600) == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Install in(AppType::Workstation);
        const fs::path file = in.data / c.file;
        ASSERT_TRUE(c.spoil(file));
        const std::string told = outOfReachTold(in.data, file, "права");
        EXPECT_EQ(told.find("=NO"), std::string::npos) << told;
    }
}

TEST(OpenAppData, AnImmutableTableIsOutOfReach) {
    Install in(AppType::Workstation);
    const fs::path file = in.data / "soft.dbf";
    EXPECT_TOLD(outOfReachTold(
        in.data, file, "права",
        [&] {
            return kvq::test::setImmutable(file, true)
                       ? std::string()
                       : "the file system or the process cannot set the immutable attribute";
        },
        [&] { kvq::test::setImmutable(file, false); }));
}

// Run as a user's program runs: root's way past the permissions given up.
TEST(OpenAppData, ATableThatMayNotBeWrittenIsOutOfReach) {
    Install in(AppType::Workstation);
    const fs::path file = in.data / "dopo.dbf";
    fs::permissions(file, fs::perms::owner_read);
    std::string why;
    const auto told =
        kvq::test::asAUser([&] { return outOfReachTold(in.data, file, "права"); }, why);
    EXPECT_TOLD(told ? *told : "skip " + why);
}

// A read-only medium: DATA seen through a read-only mount.
TEST(OpenAppData, ATableOnAReadOnlyMediumIsOutOfReach) {
    Install in(AppType::Workstation);
    const std::string comp = kvq::test::readFile(in.data / "comp.dbf");
    std::string why;
    const auto told = kvq::test::inOwnMounts(
        [&] {
            return outOfReachTold(in.data, in.data / "comp.dbf", "носитель", [&] {
                std::string error;
                return kvq::test::mountReadOnly(in.data, error) ? std::string() : error;
            });
        },
        why);
    EXPECT_TOLD(told ? *told : "skip " + why);
    EXPECT_EQ(kvq::test::readFile(in.data / "comp.dbf"), comp);
}

// A pack at the start in a folder that may not be written is said in Russian, naming the file,
// and the tables stay as they were.
TEST(OpenAppData, APackInAFolderThatMayNotBeWrittenIsToldInRussian) {
    Install in(AppType::Workstation);  // a deleted computer: comp.dbf is packed
    const std::string comp = kvq::test::readFile(in.data / "comp.dbf");
    if (!kvq::test::setImmutable(in.data, true)) {
        GTEST_SKIP() << "immutable DATA: the file system or the process cannot";
    }
    EXPECT_FALSE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
    kvq::test::setImmutable(in.data, false);
    ASSERT_EQ(in.boxes->boxes.size(), 1u);
    const std::string text = in.boxes->boxes[0].text;
    EXPECT_EQ(text.rfind("Нет доступа к файлу " + (in.data / "comp.dbf").string() +
                             ": таблица не сжата при запуске.\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find((in.data / "comp.dbf").string()), std::string::npos) << text;
    EXPECT_EQ(kvq::test::readFile(in.data / "comp.dbf"), comp);
    EXPECT_TRUE(in.ctx.db.aliases().empty());
}

// A pack at the start on a full disk: the pack only tidies, so the box says so and the start
// goes on with the tables as they are (the deleted computer still hidden); the next start with
// room packs.
TEST(OpenAppData, APackOnAFullDiskGoesOnWithTheTablesAsTheyAre) {
    Install in(AppType::Workstation);
    std::string why;
    const auto result = kvq::test::inOwnMounts(
        [&]() -> std::string {
            std::string error;
            if (!kvq::test::mountSmallDiskHolding(in.data, 256u << 10, error)) {
                return "skip " + error;
            }
            kvq::test::fillDisk(in.data);
            std::map<std::string, std::string> before;
            for (const auto& e : fs::directory_iterator(in.data)) {
                before[e.path().filename().string()] = kvq::test::readFile(e.path());
            }
            kvq::test::Checks note;
            const bool opened = kvq::shell::OPENAPPDATA(in.ctx, in.data);
            note("opened", opened);
            if (!opened) {
                return note.text();
            }
            note("one box", in.boxes->boxes.size() == 1);
            const kvq::test::RecordedBox box =
                in.boxes->boxes.empty() ? kvq::test::RecordedBox{} : in.boxes->boxes[0];
            note("a warning", box.kind == "exclamation");
            note("says the pack is left for the next start",
                 box.text == "Недостаточно места на диске для файла " +
                                 (in.data / "comp.dbf").string() +
                                 ": удаленные записи не убраны из таблиц при запуске.\nТаблицы "
                                 "не изменены, программа продолжит работу с ними. Освободите "
                                 "место на диске: таблицы будут сжаты при следующем запуске.");
            note("every table open", in.ctx.db.aliases().size() == 11);
            note("the deleted computer hidden", in.ctx.db.table("COMP").count() == 2);
            note("marks cleared", in.ctx.db.table("COMP").count([](const kvq::dbf::Table& r) {
                return r.getNumber("M_") != 0;
            }) == 0);
            in.ctx.db.closeAll();
            bool same = true;
            for (const auto& [name, bytes] : before) {
                // Only the marks of comp.dbf are written: M_ back to 0.
                if (name != "comp.dbf" && kvq::test::readFile(in.data / name) != bytes) {
                    same = false;
                }
            }
            note("the other tables byte for byte", same);
            note("comp.dbf as long",
                 fs::file_size(in.data / "comp.dbf") == before["comp.dbf"].size());
            fs::remove(in.data / "filler");
            in.boxes->boxes.clear();
            note("the next start opens", kvq::shell::OPENAPPDATA(in.ctx, in.data));
            note("without a box", in.boxes->boxes.empty());
            note("and packs", in.ctx.db.table("COMP").recCount() == 2);
            in.ctx.db.closeAll();
            return note.text() + "box: " + box.text;
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
}

// The portable start on a full stick: the box says that the disk is full and names the working
// copy that did not fit; the tables stay as they were and no working copy is left to take room.
TEST(OpenAppData, APortableStartOnAFullStickIsToldAndLeavesNoWorkingCopy) {
    struct Case {
        const char* room;     // what is left free on the stick
        const char* copy;     // the working copy the box names
        const char* notDone;  // and what was not done to it
    };
    const Case cases[] = {{"none", "compa.dbf", "рабочая копия таблицы не записана"},
                          {"compa.dbf", "compa.dbf", "рабочая копия таблицы не очищена"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.room);
        Install in(AppType::Portable);
        std::string why;
        const auto text = kvq::test::inOwnMounts(
            [&]() -> std::string {
                std::string error;
                if (!kvq::test::mountSmallDiskHolding(in.data, 512u << 10, error)) {
                    return "skip " + error;
                }
                std::map<std::string, std::string> before;
                for (const auto& e : fs::directory_iterator(in.data)) {
                    before[e.path().filename().string()] = kvq::test::readFile(e.path());
                }
                // No room at all, or room for one copy of comp.dbf, in whole pages.
                kvq::test::fillDisk(in.data,
                                    std::string(c.room) == "compa.dbf"
                                        ? (fs::file_size(in.data / "comp.dbf") + 4095) / 4096 * 4096
                                        : 0);
                if (kvq::shell::OPENAPPDATA(in.ctx, in.data) || in.boxes->boxes.size() != 1) {
                    return "opened";
                }
                std::string out;
                for (const auto& e : fs::directory_iterator(in.data)) {
                    const std::string name = e.path().filename().string();
                    if (name != "filler" &&
                        (!before.count(name) || kvq::test::readFile(e.path()) != before[name])) {
                        out += "changed or new: " + name + "\n";
                    }
                }
                if (!in.ctx.db.aliases().empty()) {
                    out += "tables left open\n";
                }
                return out + in.boxes->boxes[0].text;
            },
            why);
        if (!text || text->rfind("skip ", 0) == 0) {
            GTEST_SKIP() << "full stick: " << (text ? *text : why);
        }
        EXPECT_EQ(
            text->rfind("Недостаточно места на диске для файла " + (in.data / c.copy).string() +
                            ": " + c.notDone + ". Освободите место на диске и повторите.",
                        0),
            0u)
            << *text;
        EXPECT_EQ(text->find("Переносной режим"), std::string::npos) << *text;
    }
}

// The program's own tables in another case are found, as a case-blind disk finds them.
TEST(OpenAppData, FindsATableNamedInAnotherCase) {
    Install in(AppType::Workstation);
    fs::rename(in.data / "soft.dbf", in.data / "SOFT.DBF");
    ASSERT_TRUE(kvq::shell::OPENAPPDATA(in.ctx, in.data)) << in.boxes->boxes[0].text;
    EXPECT_EQ(in.ctx.db.table("SOFT").path(), in.data / "SOFT.DBF");
    EXPECT_EQ(in.ctx.db.table("SOFT").recCount(), 1u);
}

// A table of another structure under a data table's name is refused at the opening, in
// Russian, before anything is written.
TEST(OpenAppData, ATableWithoutAFieldTheProgramNeedsIsRefused) {
    struct Case {
        const char* file;
        kvq::dbf::Structure structure;
        const char* says;
    };
    const Case cases[] = {
        {"comp.dbf", {{"ID_", kvq::dbf::FieldType::Character, 11, 0}}, "нет поля M_"},
        {"scab.dbf",
         {{"ID_", kvq::dbf::FieldType::Character, 4, 0},
          {"NAME_", kvq::dbf::FieldType::Character, 200, 0},
          {"DESCR_", kvq::dbf::FieldType::Character, 254, 0},
          {"SIZE_W", kvq::dbf::FieldType::Character, 4, 0},
          {"SIZE_H", kvq::dbf::FieldType::Numeric, 4, 0}},
         "поле SIZE_W в ней другого типа"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Install in(AppType::Workstation);
        const fs::path file = in.data / c.file;
        kvq::dbf::Workspace::create(file, c.structure);
        const std::string before = kvq::test::readFile(file);
        EXPECT_FALSE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
        EXPECT_TRUE(in.ctx.db.aliases().empty());
        ASSERT_EQ(in.boxes->boxes.size(), 1u);
        const std::string text = in.boxes->boxes[0].text;
        EXPECT_EQ(text.rfind("Таблица " + file.string() + " не подходит программе: ", 0), 0u)
            << text;
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
        EXPECT_EQ(kvq::test::readFile(file), before);
    }
}

TEST(InitArrayComp, SectionsInRecordOrderEachRowStartingWithABlank) {
    Install in(AppType::Workstation);
    {
        // A dictionary of mixed sections, a deleted record and a list-only one.
        kvq::dbf::Workspace::create(in.data / "compstru.dbf",
                                    kvq::shell::shippedStructure("COMPSTRU"));
        kvq::dbf::Workspace ws;
        auto& d = ws.open(in.data / "compstru.dbf");
        struct R {
            const char* name;
            const char* field;
            double sect;
            bool del;
        };
        for (const R& r : {R{" Учёт ", "INV_N", 3, false}, R{"ЦП", "CPU_", 1, false},
                           R{"Список", "D_READ", 0, false}, R{"Стёртая", "MOUSE_", 1, true},
                           R{"ОС", "OS_NAME", 2, false}, R{"Плата", "MBOARD", 1, false},
                           R{"Реестр", "D_READ", 4, false}, R{"Минус", "HDD_", -1, false}}) {
            d.appendBlank();
            d.set("NAME_", std::string(r.name));
            d.set("FIELD_", std::string(r.field));
            d.set("SECT_", r.sect);
            if (r.del) {
                d.deleteRecord();
            }
        }
    }
    ASSERT_TRUE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
    kvq::CardState card;
    card.ACOMPDATA.push_back({"старая", "x", "OLD", "1"});
    kvq::shell::INITARRAYCOMP(in.ctx, card);
    using kvq::CardRow;
    EXPECT_EQ(card.ACOMPDATA,
              (std::vector<CardRow>{{"ЦП", " ", "CPU_", ""}, {"Плата", " ", "MBOARD", ""}}));
    EXPECT_EQ(card.ACOMPOS, (std::vector<CardRow>{{"ОС", " ", "OS_NAME", ""}}));
    EXPECT_EQ(card.ACOMPUCH, (std::vector<CardRow>{{"Учёт", " ", "INV_N", ""}}));
}

TEST(InitArrayComp, ShippedDictionaryGivesTheSectionSizesTheReadingNeeds) {
    Install in(AppType::Workstation);
    ASSERT_TRUE(kvq::shell::OPENAPPDATA(in.ctx, in.data));
    kvq::CardState card;
    kvq::shell::INITARRAYCOMP(in.ctx, card);
    EXPECT_EQ(card.ACOMPDATA.size(), 14u);
    EXPECT_EQ(card.ACOMPOS.size(), 10u);
    EXPECT_EQ(card.ACOMPUCH.size(), 5u);
    EXPECT_EQ(card.ACOMPOS[7].field, "COMP_NAME");
}

// The journal of a card save a crash cut short: undone before the tables open; one that cannot
// be undone (damaged, or its table held by another program) stops the opening and stays.
TEST(OpenAppData, AnUnfinishedSaveIsUndoneFirstOrTheOpeningStops) {
    struct Case {
        const char* what;
        bool cut;   // the journal's last line gone
        bool held;  // comp.dbf open in another program
        bool opens;
    };
    const Case cases[] = {
        {"undone", false, false, true},
        {"journal damaged", true, false, false},
        {"table held", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Install in(AppType::Workstation);
        in.ctx.setProgramFolder(in.dir.path());
        const fs::path journal = in.dir / "savekart.jnl";
        {
            // A computer appended after the journal noted the table.
            kvq::dbf::Workspace ws;
            auto& comp = ws.open(in.data / "comp.dbf");
            kvq::dbf::UndoJournal j;
            j.noteTable(comp, 1);
            const std::string text = j.text();
            std::ofstream(journal, std::ios::binary)
                << (c.cut ? text.substr(0, text.size() - 4) : text);
            comp.appendBlank();
            comp.set("ID_", std::string("c1000000009"));
        }
        const std::string comp = kvq::test::readFile(in.data / "comp.dbf");
        kvq::dbf::Workspace other;
        if (c.held) {
            other.open(in.data / "comp.dbf", "HELD", kvq::dbf::Access::SharedReadOnly);
        }
        EXPECT_EQ(kvq::shell::OPENAPPDATA(in.ctx, in.data), c.opens);
        EXPECT_EQ(fs::exists(journal), !c.opens);
        if (c.opens) {
            EXPECT_TRUE(in.boxes->boxes.empty());
            EXPECT_EQ(in.ctx.db.table("COMP").count(), 2u);  // the third computer is gone
            continue;
        }
        EXPECT_TRUE(in.ctx.db.aliases().empty());
        ASSERT_EQ(in.boxes->boxes.size(), 1u);
        EXPECT_NE(in.boxes->boxes[0].text.find(journal.string()), std::string::npos)
            << in.boxes->boxes[0].text;
        EXPECT_EQ(kvq::test::readFile(in.data / "comp.dbf"), comp);
    }
}
