// Import of transfer files: what is appended, and that a file that is not exactly a transfer
// file of one new computer is refused with nothing appended and no scratch left behind.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "common/Container.h"
#include "register/ComputerOps.h"
#include "register/TransferImport.h"
#include "shared/Files.h"
#include "support/OwnMounts.h"
#include "support/Workstation.h"

namespace kvq::reg {
namespace {

namespace fs = std::filesystem;

// Identifier of the computer in the default transfer; the fixture registers only c4000000001, so a
// default transfer describes a new computer.
constexpr const char* kId = "c4123456789";
// The refusal every malformed file must get; only a duplicate, a full disk or a damaged or unfit
// table is answered with its own wording in these tests.
constexpr const char* kNotTransfer = "Выбранный файл не является файлом данных компьютера";

// The defaults describe one valid transfer: comment and the single COMP record name kId, two
// programs belong to it, and the three members come in this order. Each case breaks one rule by
// changing one field.
struct Transfer {
    std::string comment = kId;
    std::vector<std::string> compIds = {kId};
    std::vector<std::string> softIds = {kId, kId};
    std::vector<std::string> members = {"compa.dbf", "softa.dbf", "dopoa.dbf"};
    std::function<void(const fs::path& work)> spoil;  // done to the tables before they go in
};

// Each test starts from a freshly opened workstation with one computer, so COMP holds one record
// and SOFT and DOPO none before any import.
class ImportTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        ws.addComputer({"c4000000001", "INV-1", "ws-a", "0001", "", 0, ""});
    }

    // Writes the working tables as the portable mode leaves them and packs them.
    fs::path write(const Transfer& t, const std::string& name = "ws_c4123456789.pxw") {
        // dopoa.dbf is created but gets no records: the default transfer carries no devices.
        const fs::path work = ws.dir / "portable";
        fs::create_directories(work);
        dbf::Workspace::create(work / "compa.dbf", shell::shippedStructure("COMP"));
        dbf::Workspace::create(work / "softa.dbf", shell::shippedStructure("SOFT"));
        dbf::Workspace::create(work / "dopoa.dbf", shell::shippedStructure("DOPO"));
        {
            dbf::Workspace w;
            auto& c = w.open(work / "compa.dbf");
            // Every compIds entry becomes a COMP record with the same inventory number, cabinet
            // code and mark M_ = 1, so records differ only in their identifiers.
            for (const auto& id : t.compIds) {
                c.appendBlank();
                c.set("ID_", id);
                c.set("INV_N", std::string("INV-NEW"));
                c.set("CABIN_", std::string("0042"));
                c.set("M_", 1.0);
            }
            auto& s = w.open(work / "softa.dbf");
            for (const auto& id : t.softIds) {
                s.appendBlank();
                s.set("ID_COMP", id);
                s.set("NAME_", std::string("program"));
            }
        }
        // spoil runs after the valid tables are written and before they are packed, so it can
        // damage or replace a member that still goes into the file.
        if (t.spoil) {
            t.spoil(work);
        }
        std::vector<fs::path> files;
        // A listed member that was not written, such as run.sh, is made as a short text file so
        // the pack really holds it.
        for (const auto& m : t.members) {
            if (!fs::exists(work / m)) {
                std::ofstream(work / m) << "extra";
            }
            files.push_back(work / m);
        }
        const fs::path file = ws.ctx.PATHPXW / name;
        // The comment goes in exactly as given, so a case can make it disagree with the identifier
        // or start with a blank.
        EXPECT_TRUE(common::MERGEFILE(ws.ctx.PATHTMP, file, files, true, t.comment));
        return file;
    }

    struct Counts {
        uint32_t comp, soft, dopo;
        bool operator==(const Counts&) const = default;
    };
    // Record counts of the three register tables, compared before and after a refused import to
    // show that nothing was appended.
    Counts counts() {
        return {ws.ctx.db.table("COMP").recCount(), ws.ctx.db.table("SOFT").recCount(),
                ws.ctx.db.table("DOPO").recCount()};
    }
    // The import works in PATHTMP; an empty folder afterwards shows its scratch was removed on
    // that path.
    bool scratchEmpty() { return fs::is_empty(ws.ctx.PATHTMP); }

    test::Workstation ws;
};

TEST_F(ImportTest, AppendsTheComputerWithItsPrograms) {
    // The scripted dialogs answer the file picker with this file, so importTransferFile goes
    // through the picker and then imports it.
    const fs::path file = write({});
    ws.dialogs->answerOpenFile(file);
    EXPECT_EQ(importTransferFile(ws.ctx), ImportOutcome::Imported);
    ASSERT_EQ(ws.dialogs->fileRequests.size(), 1u);
    EXPECT_EQ(ws.dialogs->fileRequests[0].title, "Выбрать файл с данными");
    EXPECT_EQ(ws.dialogs->fileRequests[0].startFolder, ws.ctx.PATHPXW);
    auto& comp = ws.ctx.db.table("COMP");
    // The fixture's computer is record 1, so the appended one is record 2 and the table is left
    // positioned on it.
    EXPECT_EQ(comp.recno(), 2u);
    EXPECT_EQ(comp.getTrimmed("ID_"), kId);
    EXPECT_EQ(comp.getTrimmed("CABIN_"), "0042");  // codes as the transfer file carries them
    EXPECT_EQ(comp.getNumber("M_"), 1);
    EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", kId), 2u);
    EXPECT_TRUE(scratchEmpty());
    // The transfer file itself is left in place after a successful import.
    EXPECT_TRUE(fs::exists(file));

    // The second time it is refused, also while the filter hides the computer.
    loadReferenceLists(ws.ctx);
    // Cabinet 0 hides every record, yet the duplicate check still finds the computer that is
    // hidden.
    applyFilter(ws.ctx,
                FilterChoice{FilterOption::Cabinet, 0});  // the reserved cabinet: nobody is in it
    // count() follows the filter, so zero confirms that both computers are hidden.
    ASSERT_EQ(ws.ctx.db.table("COMP").count(), 0u);
    EXPECT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Refused);
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"stop", "Kestrova-VQ", "Этот компьютер уже в базе"}));

    // Once deleted in this run it may come in again, also while deleted records are shown.
    applyFilter(ws.ctx, std::nullopt);
    // With the filter lifted, the imported computer is deleted; a deleted record does not make the
    // file a duplicate, even inside ShowDeletedScope, where deleted records are visible.
    comp.go(2);
    comp.deleteRecord();
    {
        const dbf::ShowDeletedScope shown(ws.ctx.db);
        EXPECT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Imported);
    }
    // Outside the show-deleted scope only one record of kId is counted after the re-import.
    EXPECT_EQ(ws.countWhere("COMP", "ID_", kId), 1u);
    // The computer it appended counts as soon as it is there.
    EXPECT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Refused);
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"stop", "Kestrova-VQ", "Этот компьютер уже в базе"}));
}

TEST_F(ImportTest, NoFileChosenDoesNothing) {
    // Answering the picker with nothing cancels before any file is read.
    ws.dialogs->answerOpenFile(std::nullopt);
    EXPECT_EQ(importTransferFile(ws.ctx), ImportOutcome::Cancelled);
    EXPECT_EQ(ws.dialogs->boxes.size(), 1u);  // the picker only
}

TEST_F(ImportTest, RefusesAnythingButOneNewComputer) {
    // raw writes arbitrary bytes as a .pxw file without MERGEFILE, to build files the packer would
    // not make.
    const auto raw = [&](const std::string& bytes) {
        const fs::path file = ws.ctx.PATHPXW / "raw.pxw";
        std::ofstream(file, std::ios::binary) << bytes;
        return file;
    };
    struct Case {
        const char* what;
        std::function<fs::path()> make;
        std::string message;
    } cases[] = {
        {"already in the register",
         [&] {
             Transfer t;
             t.comment = "c4000000001";
             t.compIds = {"c4000000001"};
             t.softIds = {"c4000000001"};
             return write(t);
         },
         "Этот компьютер уже в базе"},
        {"a member name that leaves the folder",
         [&] {
             // A hand-written directory: the comment entry, then three members with their sizes,
             // the first of which names a path that climbs out of the folder with ../.
             const std::string d = "CMNT#11^../compa.dbf#4^softa.dbf#4^dopoa.dbf#4^";
             // The header is d's length in decimal, right-aligned in eight characters: d has 47
             // characters, so six blanks then 47. The 11 of CMNT matches kId's 11 characters and
             // the three 4s the 12 zero bytes, so only the ../ name is wrong.
             return raw(std::string(8 - std::to_string(d.size()).size(), ' ') +
                        std::to_string(d.size()) + d + kId + std::string(12, '\0'));
         },
         kNotTransfer},
        {"a cut file",
         [&] {
             const fs::path f = write({});
             // Cutting 20 bytes from the end of a valid file leaves its directory promising more
             // than the file holds.
             fs::resize_file(f, fs::file_size(f) - 20);
             return f;
         },
         kNotTransfer},
        {"not a container", [&] { return raw("{\\rtf1 hello}"); }, kNotTransfer},
        {"a member too many",
         [&] {
             Transfer t;
             // write makes run.sh as a text file, so the pack holds a fourth member.
             t.members.push_back("run.sh");
             return write(t);
         },
         kNotTransfer},
        {"a member missing",
         [&] {
             Transfer t;
             // pop_back drops dopoa.dbf, leaving the pack without its device table.
             t.members.pop_back();
             return write(t);
         },
         kNotTransfer},
        {"two computers",
         [&] {
             Transfer t;
             // Exactly one COMP record is required: two different computers are refused.
             t.compIds = {kId, "c4123456780"};
             return write(t);
         },
         kNotTransfer},
        {"two records of the same computer",
         [&] {
             Transfer t;
             // Two records of the same identifier are refused as well, not merged into one.
             t.compIds = {kId, kId};
             return write(t);
         },
         kNotTransfer},
        {"comment and identifier with a leading blank",
         [&] {
             // Comment and identifier agree here; the leading blank alone makes the file refused.
             const std::string blankId = std::string(" ") + kId;
             Transfer t;
             t.comment = blankId;
             t.compIds = {blankId};
             t.softIds = {blankId};
             return write(t);
         },
         kNotTransfer},
        {"identifier differs from the comment",
         [&] {
             Transfer t;
             // The comment stays kId while the only record names another computer.
             t.compIds = {"c4000000009"};
             return write(t);
         },
         kNotTransfer},
        {"programs of another computer",
         [&] {
             Transfer t;
             // Every program must belong to the comment's computer; one foreign program refuses
             // the whole file.
             t.softIds = {kId, "c4000000001"};
             return write(t);
         },
         kNotTransfer},
        {"blank comment",
         [&] {
             Transfer t;
             // A comment of one blank with an empty identifier and no programs is refused like the
             // others.
             t.comment = " ";
             t.compIds = {""};
             t.softIds = {};
             return write(t);
         },
         kNotTransfer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = c.make();
        // Counts are taken per case because each case is compared with the state just before its
        // own import.
        const Counts before = counts();
        // The boxes are cleared so that exactly one box, the refusal, is compared.
        ws.dialogs->boxes.clear();
        EXPECT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Refused);
        EXPECT_EQ(ws.dialogs->boxes,
                  (std::vector<test::RecordedBox>{{"stop", "Kestrova-VQ", c.message}}));
        EXPECT_EQ(counts(), before);
        EXPECT_TRUE(scratchEmpty());
        // No member may land outside the scratch folder in the workstation folder, whatever name
        // it carries.
        EXPECT_FALSE(fs::exists(ws.dir / "compa.dbf"));
        // Eleven is the number of aliases the fixture leaves open; a table opened by the checks
        // and left open would raise it.
        EXPECT_EQ(ws.ctx.db.aliases().size(), 11u);  // the checks closed what they opened
    }
}

// A full disk: the import says so, nothing of the computer stays, the program goes on, and once
// there is room the same file comes in.
TEST_F(ImportTest, AFullDiskIsToldAndNothingComesIn) {
    Transfer t;
    for (int i = 0; i < 200; ++i) {
        // Two hundred more programs give 202 SOFT records of kId, the count checked after the
        // successful retry.
        t.softIds.push_back(kId);  // programs enough to need more room than is left
    }
    const fs::path file = write(t);
    std::string why;
    const auto result = test::inOwnMounts(
        [&]() -> std::string {
            // The workstation is closed before the data folder is remounted and reopened
            // afterwards, so the tables are opened from the small disk.
            ws.close();
            std::string error;
            // 512u << 10 is 524288 bytes; when the small disk cannot be mounted, the lambda
            // returns a text starting with "skip" in place of its checks.
            if (!test::mountSmallDiskHolding(ws.ctx.PATHDATA, 512u << 10, error)) {
                return "skip " + error;
            }
            ws.open();
            // The disk is filled up with the file named filler, which is removed further on to
            // make room again.
            test::fillDisk(ws.ctx.PATHDATA);
            test::Checks note;
            ws.dialogs->boxes.clear();
            note("refused", importTransfer(ws.ctx, file) == ImportOutcome::Refused);
            const std::string text = ws.dialogs->boxes.empty() ? "" : ws.dialogs->boxes[0].text;
            // rfind with position 0 equals 0 only when the text starts with the prefix.
            note("says the disk is full",
                 text.rfind("Недостаточно места на диске для файла ", 0) == 0 &&
                     text.find("данные компьютера не занесены") != std::string::npos);
            note("nothing of it visible", ws.countWhere("COMP", "ID_", kId) == 0 &&
                                              ws.countWhere("SOFT", "ID_COMP", kId) == 0);
            // A failed import must not leave its journal file behind in PATHAPP.
            note("no journal left", !fs::exists(ws.ctx.PATHAPP / "savekart.jnl"));
            fs::remove(ws.ctx.PATHDATA / "filler");
            // Once filler is gone the same file imports with all 202 programs, so the failed
            // attempt left nothing that blocks a retry.
            note("imported once there is room",
                 importTransfer(ws.ctx, file) == ImportOutcome::Imported &&
                     ws.countWhere("SOFT", "ID_COMP", kId) == 202);
            ws.close();
            // The notes and the box text come back to the test thread, which looks in them for the
            // marker of the successful retry.
            return note.text() + "box: " + text;
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    EXPECT_NE(result->find("imported once there is room=yes"), std::string::npos) << *result;
}

// The scratch folder on a disk that fills up while the members are read out into it: the box
// says the disk is full and names the member that did not fit (not that the file is no transfer
// file), the scratch folder is gone before the box shows, and once there is room the same file
// comes in.
TEST_F(ImportTest, AFullScratchDiskIsToldAndItsFolderGoesAtOnce) {
    Transfer t;
    for (int i = 0; i < 200; ++i) {
        t.softIds.push_back(kId);
    }
    const fs::path file = write(t);
    // Whether an import's scratch folder is there while a box is up.
    struct Watching : test::ScriptedDialogs {
        fs::path folder;
        bool scratchAtTheBox = false;
        void stop(const std::string& caption, const std::string& text) override {
            for (const auto& e : fs::directory_iterator(folder)) {
                scratchAtTheBox |= e.path().filename().string().starts_with("import-");
            }
            ScriptedDialogs::stop(caption, text);
        }
    };
    // A reference is kept before ownership moves into ctx.dialogs, so the test can still read what
    // the dialogs recorded.
    auto watching = std::make_unique<Watching>();
    Watching& boxes = *watching;
    boxes.folder = ws.ctx.PATHTMP;
    ws.ctx.dialogs = std::move(watching);
    std::string why;
    const auto result = test::inOwnMounts(
        [&]() -> std::string {
            std::string error;
            // 1u << 20 is 1048576 bytes; the scratch folder gets its own small disk, which is
            // filled so reading the members out of the file fails.
            if (!test::mountSmallDisk(ws.ctx.PATHTMP, 1u << 20, error)) {
                return "skip " + error;
            }
            test::fillDisk(ws.ctx.PATHTMP);
            test::Checks note;
            note("refused", importTransfer(ws.ctx, file) == ImportOutcome::Refused);
            const std::string text = boxes.boxes.empty() ? "" : boxes.boxes.back().text;
            // The message starts with the scratch path up to import-, after which the folder's own
            // name follows.
            const std::string head =
                "Недостаточно места на диске для файла " + (ws.ctx.PATHTMP / "import-").string();
            note("says the disk is full", text.starts_with(head));
            // The message ends with the member that did not fit, compa.dbf, and not with the
            // refusal for a file that is not a transfer.
            note("names the member",
                 text.ends_with("/compa.dbf: данные компьютера не занесены. Освободите место на "
                                "диске и повторите."));
            note("no scratch folder while the box is up", !boxes.scratchAtTheBox);
            note("nothing of it visible", ws.countWhere("COMP", "ID_", kId) == 0);
            fs::remove(ws.ctx.PATHTMP / "filler");
            note("imported once there is room",
                 importTransfer(ws.ctx, file) == ImportOutcome::Imported &&
                     ws.countWhere("SOFT", "ID_COMP", kId) == 202);
            // After the successful retry the scratch disk is empty again.
            note("no scratch left", fs::is_empty(ws.ctx.PATHTMP));
            return note.text() + "box: " + text;
        },
        why);
    KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    EXPECT_NE(result->find("imported once there is room=yes"), std::string::npos) << *result;
}

// A damaged table in the transfer file is refused as the start refuses its own, naming it:
// nothing of the computer comes in.
TEST_F(ImportTest, RefusesADamagedTableNamingIt) {
    // Lowers the byte at offset 4 of the file in place; in a dBASE header bytes 4 to 7 hold the
    // record count, so softa.dbf with two records then claims one and a whole record lies beyond
    // the count.
    const auto lowerCount = [](const fs::path& f, char by) {
        std::fstream io(f, std::ios::in | std::ios::out | std::ios::binary);
        io.seekg(4);
        char n = 0;
        io.read(&n, 1);
        io.seekp(4);
        const char lowered = static_cast<char>(n - by);
        io.write(&lowered, 1);
    };
    struct Case {
        const char* what;
        const char* member;
        std::function<void(const fs::path&)> spoil;
        const char* wrong;
    } cases[] = {
        {"count too low", "softa.dbf", [&](const fs::path& f) { lowerCount(f, 1); },
         "есть еще целые записи"},
        {"cut short", "softa.dbf",
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 300); }, "файл обрывается"},
        {"computer cut short", "compa.dbf",
         [](const fs::path& f) { fs::resize_file(f, fs::file_size(f) - 10); }, "файл обрывается"},
        {"not a table", "dopoa.dbf", [](const fs::path& f) { std::ofstream(f) << "text"; },
         "нельзя прочитать"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transfer t;
        // The case's spoil runs on its member inside write, after the valid tables exist and
        // before they are packed.
        t.spoil = [&](const fs::path& work) { c.spoil(work / c.member); };
        const fs::path file = write(t);
        const Counts before = counts();
        ws.dialogs->boxes.clear();
        EXPECT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Refused);
        ASSERT_EQ(ws.dialogs->boxes.size(), 1u);
        const std::string text = ws.dialogs->boxes[0].text;
        // rfind with position 0 checks that the message starts by naming the member and the full
        // path of the transfer file.
        EXPECT_EQ(text.rfind("Таблица " + std::string(c.member) + " из файла " + file.string() +
                                 " повреждена: ",
                             0),
                  0u)
            << text;
        EXPECT_NE(text.find(c.wrong), std::string::npos) << text;
        EXPECT_NE(text.find("Данные не занесены."), std::string::npos) << text;
        EXPECT_EQ(text.find("резервной копии"), std::string::npos) << text;
        // A damaged member refuses the whole file: no record of the computer or its programs is
        // appended.
        EXPECT_EQ(counts(), before);
        EXPECT_TRUE(scratchEmpty());
        EXPECT_EQ(ws.ctx.db.aliases().size(), 11u);
    }
}

// A table of the transfer file must hold what the program needs of the table it fills, as the
// start asks of its own, but for the cabinet plans' fields that an older version lacks.
TEST_F(ImportTest, RefusesATableOfAnotherStructureNamingTheField) {
    using dbf::FieldType;
    // Returns the shipped structure of a table with one named field removed, the way an older
    // version's table would lack it.
    const auto without = [](const char* alias, std::string_view name) {
        dbf::Structure s = shell::shippedStructure(alias);
        std::erase_if(s, [name](const dbf::FieldDef& f) { return f.name == name; });
        return s;
    };
    struct Case {
        const char* what;
        const char* member;
        dbf::Structure structure;
        std::string refusal;  // empty: imported
    } cases[] = {
        {"a computer of two fields",
         "compa.dbf",
         {{"ID_", FieldType::Character, 11, 0}, {"INV_N", FieldType::Character, 50, 0}},
         "в ней нет поля M_"},
        {"programs that are a list",
         "softa.dbf",
         {{"ID_", FieldType::Character, 4, 0}, {"NAME_", FieldType::Character, 200, 0}},
         "в ней нет поля ID_COMP"},
        {"devices counted in text", "dopoa.dbf",
         [] {
             // COUNT_ keeps its name but becomes a six-character text field, so the refusal is
             // about its type, not its presence.
             dbf::Structure s = shell::shippedStructure("DOPO");
             for (dbf::FieldDef& f : s) {
                 if (f.name == "COUNT_") {
                     f = {"COUNT_", FieldType::Character, 6, 0};
                 }
             }
             return s;
         }(),
         "поле COUNT_ в ней другого типа"},
        {"a computer of an older version, without its vertical flip", "compa.dbf",
         without("COMP", "PICT_VE"), ""},
    };
    // Raw bytes of the three data tables, so a refused import is shown not to have rewritten them
    // in any way.
    const auto tables = [&] {
        std::vector<std::string> out;
        for (const char* f : {"comp.dbf", "soft.dbf", "dopo.dbf"}) {
            out.push_back(test::readFile(ws.ctx.PATHDATA / f));
        }
        return out;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Transfer t;
        // The member is replaced by an empty table of the case's structure; compa.dbf gets its kId
        // record back, because without it the file would be refused for having no computer, not
        // for its structure.
        t.spoil = [&](const fs::path& work) {
            const fs::path f = work / c.member;
            dbf::Workspace::create(f, c.structure);
            if (std::string_view(c.member) == "compa.dbf") {
                dbf::Workspace w;
                auto& comp = w.open(f);
                comp.appendBlank();
                comp.set("ID_", std::string(kId));
            }
        };
        const fs::path file = write(t);
        const Counts before = counts();
        const auto bytes = tables();
        ws.dialogs->boxes.clear();
        // An empty refusal means the import must succeed with no box; continue skips the refusal
        // checks.
        if (c.refusal.empty()) {
            EXPECT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Imported);
            EXPECT_EQ(ws.dialogs->boxes.size(), 0u);
            EXPECT_EQ(ws.countWhere("COMP", "ID_", kId), 1u);
            EXPECT_EQ(ws.countWhere("SOFT", "ID_COMP", kId), 2u);
            continue;
        }
        EXPECT_EQ(importTransfer(ws.ctx, file), ImportOutcome::Refused);
        // The message names the member, the file and the missing or different field, then states
        // that no data was entered.
        EXPECT_EQ(ws.dialogs->boxes,
                  (std::vector<test::RecordedBox>{
                      {"stop", "Kestrova-VQ",
                       "Таблица " + std::string(c.member) + " из файла " + file.string() +
                           " не подходит программе: " + c.refusal + ".\nДанные не занесены."}}));
        EXPECT_EQ(counts(), before);
        EXPECT_EQ(tables(), bytes);
        EXPECT_TRUE(scratchEmpty());
        EXPECT_EQ(ws.ctx.db.aliases().size(), 11u);
    }
}

}  // namespace
}  // namespace kvq::reg
