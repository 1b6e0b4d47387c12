// Backups: names and comments, create, listing, delete and the restore with its refusals.
#include <gtest/gtest.h>

#include <fstream>

#include "BackupFixture.h"
#include "backup/BackupList.h"
#include "backup/BackupNames.h"
#include "backup/BackupOps.h"
#include "common/Container.h"
#include "common/Lzss.h"
#include "platform/text/Cp1251.h"
#include "support/OwnMounts.h"

namespace kvq::backup {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::snapshot;
using test::writeFile;

// A container written by hand, for archives this program would never write. Members compressed.
void writeRawContainer(const fs::path& file, const std::string& comment,
                       const std::vector<std::pair<std::string, std::string>>& members) {
    // Layout written: the descriptor length as decimal, right-aligned in 8 characters; then the
    // descriptor; then the comment bytes; then the packed members in order. The descriptor is
    // "CMNT#<comment length>^" followed by "<name>#<packed size>^" for each member. Example:
    // comment "x,T" and one member packing to 10 bytes give descriptor "CMNT#3^a#10^", 12
    // characters long, preceded by "      12".
    std::string descriptor = "CMNT#" + std::to_string(comment.size()) + "^";
    std::string body;
    for (const auto& [name, bytes] : members) {
        const std::string packed = common::lzss::compress(bytes);
        descriptor += name + "#" + std::to_string(packed.size()) + "^";
        body += packed;
    }
    std::string length = std::to_string(descriptor.size());
    writeFile(file, std::string(8 - length.size(), ' ') + length + descriptor + comment + body);
}

// Commas split the comment into fields, but a field wrapped in double or single quotes keeps its
// comma. A stray unpaired quote leaves the whole text as one field. A trailing comma adds an empty
// last field, and an empty comment is one empty field.
TEST(BackupNames, CommentFieldsAndListedNames) {
    struct Case {
        const char* comment;
        std::vector<std::string> fields;
    };
    const Case cases[] = {
        {"Перед обновлением,Kestrova-VQ", {"Перед обновлением", "Kestrova-VQ"}},
        {"\"a,b\",Kestrova-VQ", {"\"a,b\"", "Kestrova-VQ"}},
        {"'x,y',T,", {"'x,y'", "T", ""}},
        {"a,,b", {"a", "", "b"}},
        {"a\"b,Kestrova-VQ", {"a\"b,Kestrova-VQ"}},
        {"", {""}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(splitComment(c.comment), c.fields) << c.comment;
    }
    // Blanks after the title are ignored, and the listed name is the part before the title's
    // comma.
    EXPECT_EQ(listedName("Перед обновлением,Kestrova-VQ  ", "Kestrova-VQ"), "Перед обновлением");
    // The one name with a comma that is listed: the part after it is the product title.
    EXPECT_EQ(listedName("a,Kestrova-VQ,Kestrova-VQ", "Kestrova-VQ"), "a");
    // A comment whose last field is another title, or that has no comma at all, is not listed.
    EXPECT_EQ(listedName("x,Other", "Kestrova-VQ"), std::nullopt);
    EXPECT_EQ(listedName("no comma", "Kestrova-VQ"), std::nullopt);

    // Leading blanks and tabs and trailing blanks are trimmed before the comma and the title are
    // appended.
    EXPECT_EQ(backupComment(" \tПеред обновлением  ", "Kestrova-VQ"),
              "Перед обновлением,Kestrova-VQ");
    // A name can be listed only if it splits back into itself: quotes around the whole name may
    // hold a comma. A bare comma, an apostrophe or a lone double quote fails, while surrounding
    // blanks are accepted.
    const std::pair<const char*, bool> names[] = {
        {"Перед обновлением", true},
        {"  с пробелами  ", true},
        {"\"a,b\"", true},
        {"'a,b'", true},
        {"a,b", false},
        {"a,Kestrova-VQ", false},
        {"it's", false},
        {"say \"x", false},
    };
    for (const auto& [name, ok] : names) {
        EXPECT_EQ(nameCanBeListed(name, "Kestrova-VQ"), ok) << name;
    }
}

class BackupTest : public ::testing::Test {
  protected:
    fs::path data() { return ws.ctx.PATHDATA; }
    fs::path back() { return ws.ctx.PATHBACK; }

    // A backup made with the tables open; returns its row.
    BackupRow make(const std::string& name) {
        // Opens the tables only when they are closed, so make also works after ws.close().
        if (!ws.ctx.db.isOpen("COMP")) {
            ws.open();
        }
        const CreateResult r = createBackup(ws.ctx, back(), name);
        EXPECT_EQ(r.outcome, Outcome::Done) << name;
        return r.row;
    }

    test::BackupWorkstation ws;
};

TEST_F(BackupTest, NewArchiveTakesTheNextFreeSecond) {
    // An existing file with the first free name moves the numeric suffix up by one.
    EXPECT_EQ(newArchivePath(ws.ctx, back()), back() / "Kestrova-VQ-a404537815.qvt");
    writeFile(back() / "Kestrova-VQ-a404537815.qvt", "x");
    EXPECT_EQ(newArchivePath(ws.ctx, back()), back() / "Kestrova-VQ-a404537816.qvt");
}

TEST_F(BackupTest, CreateArchivesEveryFileOfTheDataFolder) {
    // The data folder gets a plain file that must be archived, plus a dot file and a subfolder
    // that must be left out.
    writeFile(data() / "notes.txt", "kept with the tables");
    writeFile(data() / ".hidden", "not a member");
    fs::create_directories(data() / "sub");
    const auto before = snapshot(data());
    const std::string ini = readFile(ws.ctx.PATHAPP / "ini.dbf");
    // The filter is set so the test can check that the create clears it.
    ws.ctx.CABOTLFILTER = "OTV_L = \"0002\"";

    // The tables were closed (a start with "V"): the create opens them.
    const CreateResult r = createBackup(ws.ctx, back(), "  Перед обновлением ");
    ASSERT_EQ(r.outcome, Outcome::Done);
    // The row keeps the name exactly as typed, blanks included. The comment stored in the archive,
    // checked below, is trimmed.
    EXPECT_EQ(r.row, (BackupRow{"  Перед обновлением ", "14.02.2024", "10:30:15",
                                back() / "Kestrova-VQ-a404537815.qvt"}));
    EXPECT_TRUE(ws.dialogs->boxes.empty());
    EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));
    // A create clears every mark (M_) and the cabinet filter, and leaves ini.dbf in the program
    // folder byte for byte.
    EXPECT_EQ(ws.marked(), 0u);
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "");
    EXPECT_EQ(readFile(ws.ctx.PATHAPP / "ini.dbf"), ini);

    EXPECT_EQ(common::EXTRFILE(r.row.path), "Перед обновлением,Kestrova-VQ");
    std::ifstream in(r.row.path, std::ios::binary);
    // Entry 0 of the descriptor is the comment, so member names start at index 1.
    const auto entries = common::READDESCR(in, *common::readDescriptorLength(in));
    ASSERT_TRUE(entries);
    std::vector<std::string> names;
    for (size_t i = 1; i < entries->size(); ++i) {
        names.push_back((*entries)[i].name);
    }
    // The snapshot is a std::map, so the expected names come out in byte-wise order, the order the
    // archive must hold them in.
    std::vector<std::string> expected;
    for (const auto& [name, bytes] : before) {
        if (name != ".hidden") {
            expected.push_back(name);
        }
    }
    EXPECT_EQ(names, expected);  // by name, no ini.dbf, no hidden file, no folder

    test::TempDir out;
    // Extracting every member into a fresh folder must reproduce the archived files' bytes.
    ASSERT_TRUE(common::EXTRFILE(r.row.path, std::nullopt, true, out.path()));
    auto members = snapshot(out.path());
    auto original = before;
    original.erase(".hidden");
    EXPECT_EQ(members, original);
}

TEST_F(BackupTest, CreateRefusesWhatCouldNeverBeListed) {
    ws.open();
    const std::pair<const char*, const char*> cases[] = {
        {"   ", "Отсутствует наименование резервной копии."},
        {"", "Отсутствует наименование резервной копии."},
        {"до, после",
         "Наименование резервной копии не может содержать запятую или непарную кавычку."},
        {"it's", "Наименование резервной копии не может содержать запятую или непарную кавычку."},
    };
    for (const auto& [name, message] : cases) {
        ws.dialogs->boxes.clear();
        // Boxes are cleared for each case so each refusal is checked on its own: exactly one stop
        // box with the product title as caption.
        EXPECT_EQ(createBackup(ws.ctx, back(), name).outcome, Outcome::Refused) << name;
        EXPECT_EQ(ws.dialogs->boxes,
                  (std::vector<test::RecordedBox>{{"stop", "Kestrova-VQ", message}}));
    }
    // No refusal writes anything into the backup folder, and the tables stay open.
    EXPECT_TRUE(fs::is_empty(back()));
    EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));
}

TEST_F(BackupTest, FailedCreateWritesNoArchive) {
    ws.open();
    // A regular file given as the backup folder makes the archive impossible to create.
    const fs::path notAFolder = ws.dir / "file";
    writeFile(notAFolder, "x");
    const CreateResult r = createBackup(ws.ctx, notAFolder, "Копия");
    EXPECT_EQ(r.outcome, Outcome::Failed);
    ASSERT_EQ(ws.dialogs->boxes.size(), 1u);
    EXPECT_EQ(ws.dialogs->boxes[0].kind, "stop");
    // The message names the path that could not be created. The next check makes sure no English
    // system text ("cannot") reaches the user.
    EXPECT_TRUE(
        ws.dialogs->boxes[0].text.starts_with("Резервная копия не создана: не удалось "
                                              "создать " +
                                              notAFolder.string()))
        << ws.dialogs->boxes[0].text;
    EXPECT_EQ(ws.dialogs->boxes[0].text.find("cannot"), std::string::npos);
    // The file standing in the folder's place is left untouched, and the tables stay open.
    EXPECT_EQ(readFile(notAFolder), "x");
    EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));
}

// A backup folder on a full disk: the box says that the disk is full, in Russian.
TEST_F(BackupTest, AFullDiskIsToldAsSuch) {
    const fs::path folder = ws.dir / "stick";
    std::string why;
    // The lambda's string comes back as an optional. When nothing comes back, why holds the
    // reason, and either that or a "skip " result skips the test.
    const auto text = test::inOwnMounts(
        [&]() -> std::string {
            // Opened here: tables the parent held open would stay locked by it.
            ws.open();
            std::string error;
            // A 64 KiB disk (64 << 10 bytes) is mounted at the folder and then filled, so the
            // archive cannot be written.
            if (!test::mountSmallDisk(folder, 64u << 10, error)) {
                return "skip " + error;
            }
            test::fillDisk(folder);
            const CreateResult r = createBackup(ws.ctx, folder, "Копия");
            if (r.outcome != Outcome::Failed || ws.dialogs->boxes.size() != 1) {
                return "not refused";
            }
            if (!ws.ctx.db.isOpen("COMP")) {
                return "tables closed";
            }
            return ws.dialogs->boxes[0].text;
        },
        why);
    // rfind with position 0 is a starts-with test for the "skip " prefix.
    if (!text || text->rfind("skip ", 0) == 0) {
        GTEST_SKIP() << "no small disk to fill: " << (text ? *text : why);
    }
    // The box names the folder's file first and ends by telling the user to free space and retry.
    EXPECT_TRUE(text->starts_with("Недостаточно места на диске для файла " + folder.string()))
        << *text;
    EXPECT_TRUE(
        text->ends_with(": резервная копия не создана. Освободите место на диске и "
                        "повторите."))
        << *text;
}

// A restore on a full disk: no room to unpack the copy, or no room for the new tables beside the
// old ones. The box says so, naming the file, the tables are as they were and open again, and
// once there is room the same copy is restored.
TEST_F(BackupTest, ARestoreOnAFullDiskIsToldAndChangesNothing) {
    struct Case {
        const char* what;
        bool dataFull;  // else the temporary folder the copy is unpacked in
    };
    const Case cases[] = {{"no room to unpack", false}, {"no room beside the tables", true}};
    // The backup is made once, before the mounts. The tables are closed so each case opens them
    // inside its own mount.
    const BackupRow row = make("перед заполнением");
    ws.close();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const auto result = test::inOwnMounts(
            [&]() -> std::string {
                // In one case the data folder itself becomes the small disk, keeping its files. In
                // the other a fresh small disk becomes PATHTMP, where the copy is unpacked.
                const fs::path disk = c.dataFull ? data() : ws.dir / "small-tmp";
                std::string error;
                if (!(c.dataFull ? test::mountSmallDiskHolding(disk, 512u << 10, error)
                                 : test::mountSmallDisk(disk, 512u << 10, error))) {
                    return "skip " + error;
                }
                if (!c.dataFull) {
                    ws.ctx.PATHTMP = disk;
                }
                ws.open();
                test::fillDisk(disk);
                const auto before = snapshot(data());
                test::Checks note;
                // Answers yes to the restore's confirmation box in advance.
                ws.dialogs->answer(true);
                note("failed", restoreBackup(ws.ctx, &row, {}) == Outcome::Failed);
                const std::string text = ws.dialogs->boxes.back().text;
                note("a stop box", ws.dialogs->boxes.back().kind == "stop");
                // The path must be followed by "/", so the message names a file inside the full
                // folder, not just the folder.
                note("says the disk is full",
                     text.rfind("Недостаточно места на диске для файла " +
                                    (c.dataFull ? data() : ws.ctx.PATHTMP).string() + "/",
                                0) == 0);
                note("and what was not done",
                     text.ends_with(": данные не восстановлены. Освободите место на диске и "
                                    "повторите.\nТаблицы остались без изменений."));
                note("tables open", ws.ctx.db.isOpen("COMP"));
                ws.close();
                // The files must match the snapshot taken before the restore: nothing was
                // replaced.
                note("tables as they were", snapshot(data()) == before);
                // Removing the filler frees the disk, and the same row must then restore.
                fs::remove(disk / "filler");
                note("nothing left in the temporary folder", fs::is_empty(ws.ctx.PATHTMP));
                ws.open();
                ws.dialogs->answer(true);
                note("restored once there is room",
                     restoreBackup(ws.ctx, &row, {}) == Outcome::Done);
                ws.close();
                return note.text() + "box: " + text;
            },
            why);
        // The lambda sends its checks back as "name=yes" text; the extra find below requires the
        // final restore in particular.
        KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
        EXPECT_NE(result->find("restored once there is room=yes"), std::string::npos) << *result;
    }
}

TEST_F(BackupTest, TwoBackupsInOneSecondAreBothKept) {
    // Two backups made back to back get different paths, and each keeps its own comment.
    const BackupRow a = make("первая");
    const BackupRow b = make("вторая");
    EXPECT_NE(a.path, b.path);
    EXPECT_EQ(common::EXTRFILE(a.path), "первая,Kestrova-VQ");
    EXPECT_EQ(common::EXTRFILE(b.path), "вторая,Kestrova-VQ");
}

TEST_F(BackupTest, ListingShowsOnlyBackupsOfThisProgram) {
    const BackupRow a = make("  первая  ");
    const BackupRow b = make("\"в кавычках, с запятой\"");
    ws.close();
    // Archives made by other means: another title and no comma are not listed; an upper-case
    // extension is listed; a hidden file and a wrong extension are not.
    common::MERGEFILE(ws.ctx.PATHTMP, back() / "other.qvt", {data() / "slic.dbf"}, true,
                      "чужая,Other");
    common::MERGEFILE(ws.ctx.PATHTMP, back() / "nocomma.qvt", {data() / "slic.dbf"}, true,
                      "без запятой");
    common::MERGEFILE(ws.ctx.PATHTMP, back() / "UPPER.QVT", {data() / "slic.dbf"}, true,
                      "заглавные,Kestrova-VQ");
    common::MERGEFILE(ws.ctx.PATHTMP, back() / ".hidden.qvt", {data() / "slic.dbf"}, true,
                      "скрытая,Kestrova-VQ");
    common::MERGEFILE(ws.ctx.PATHTMP, back() / "copy.txt", {data() / "slic.dbf"}, true,
                      "не та,Kestrova-VQ");
    // A non-container, a 20-byte cut, an oversized descriptor length and an overlong comment must
    // each be skipped without stopping the listing.
    writeFile(back() / "junk.qvt", "not a container at all");
    const std::string whole = readFile(a.path);
    writeFile(back() / "cut.qvt", whole.substr(0, 20));
    // A descriptor that claims the largest length the field holds.
    writeFile(back() / "huge.qvt", "99999999CMNT#5^");
    // A comment too large to be one of ours.
    writeRawContainer(back() / "long.qvt", std::string(kMaxListedComment + 1, 'x') + ",Kestrova-VQ",
                      {});

    const std::vector<BackupRow> rows = listBackups(back(), "Kestrova-VQ");
    std::vector<std::string> names;
    for (const BackupRow& r : rows) {
        names.push_back(r.name);
        // The date is dd.mm.yyyy (10 characters) and the time hh:mm:ss (8 characters).
        EXPECT_EQ(r.date.size(), 10u);
        EXPECT_EQ(r.time.size(), 8u);
    }
    // By file name: the two made here (the second took the next second), then UPPER.QVT.
    EXPECT_EQ(names,
              (std::vector<std::string>{"первая", "\"в кавычках, с запятой\"", "заглавные"}));
    EXPECT_EQ(rows[0].path, a.path);
    EXPECT_EQ(rows[1].path, b.path);
    // A folder that does not exist gives an empty list, not an error.
    EXPECT_TRUE(listBackups(ws.dir / "missing", "Kestrova-VQ").empty());
}

TEST_F(BackupTest, DeleteAsksAndErases) {
    const BackupRow a = make("первая");
    // A "no" to the confirmation refuses the delete and keeps the file. A "yes" erases it, and the
    // box text is the fixed prefix, CR/LF, and the name.
    ws.dialogs->answer(false);
    EXPECT_EQ(deleteBackup(ws.ctx, a), Outcome::Refused);
    EXPECT_TRUE(fs::exists(a.path));
    ws.dialogs->answer(true);
    EXPECT_EQ(deleteBackup(ws.ctx, a), Outcome::Done);
    EXPECT_FALSE(fs::exists(a.path));
    EXPECT_EQ(ws.dialogs->boxes[0], (test::RecordedBox{"okcancel", "Kestrova-VQ",
                                                       "Удаление резервной копии \n\rпервая"}));
    // Gone already: the row stays and the user is told.
    ws.dialogs->answer(true);
    // Deleting a file that is already gone fails with a stop box.
    EXPECT_EQ(deleteBackup(ws.ctx, a), Outcome::Failed);
    EXPECT_EQ(ws.dialogs->boxes.back().kind, "stop");
}

TEST_F(BackupTest, RestoreRoundTrip) {
    // notes.txt is archived by make, but the restore copies back only tables.
    writeFile(data() / "notes.txt", "a member, not restored");
    const BackupRow full = make("полная");
    ws.close();
    const auto atBackup = snapshot(data());  // as the reopening after the backup left it
    // A backup without most tables: SCAB under an upper-case name only.
    const std::string scabAtBackup = readFile(data() / "scab.dbf");
    const fs::path partial = back() / "partial.qvt";
    // This archive holds SCAB only, under an upper-case member name.
    writeRawContainer(partial, "частичная,Kestrova-VQ", {{"SCAB.DBF", scabAtBackup}});

    // Work goes on: a computer more, one deleted, a mark, an index file, the notes gone.
    ws.open();
    ws.addComputer({"c4000000003", "INV-3", "ws-c", "", "", 1, "третий"});
    ws.ctx.db.table("COMP").go(1);
    ws.ctx.db.table("COMP").deleteRecord();
    ws.addRef("SOTL", "0002", "Иванов");
    ws.close();
    // Index files written after the backup must be gone once the restore is done.
    writeFile(data() / "comp.cdx", "index");
    writeFile(data() / "SOFT.CDX", "index");
    fs::remove(data() / "notes.txt");
    const std::string ini = readFile(ws.ctx.PATHAPP / "ini.dbf");
    ws.open();
    ws.ctx.CABOTLFILTER = "CABIN_ = \"0002\"";

    // The events callback runs during the restore while the tables are still open, which is
    // checked inside it.
    bool eventsRan = false;
    ws.dialogs->answer(true);
    EXPECT_EQ(
        restoreBackup(ws.ctx, &full,
                      [&] {
                          eventsRan = true;
                          EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));  // before the tables are closed
                      }),
        Outcome::Done);
    EXPECT_TRUE(eventsRan);
    // Exactly two boxes: the confirmation, then the information box at the end.
    EXPECT_EQ(ws.dialogs->boxes,
              (std::vector<test::RecordedBox>{
                  {"okcancel", "Kestrova-VQ", "Восстановление данных из копии \n\rполная"},
                  {"information", "Kestrova-VQ", "Операция завешена"}}));
    EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));
    // After the restore the tables are open again, with no marks and no cabinet filter.
    EXPECT_EQ(ws.marked(), 0u);
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "");
    ws.close();
    auto expected = atBackup;
    expected.erase("notes.txt");            // not a table: not copied back
    // Data folder, program folder and temporary folder all end up as the checks below expect.
    EXPECT_EQ(snapshot(data()), expected);  // no .cdx left
    EXPECT_EQ(readFile(ws.ctx.PATHAPP / "ini.dbf"), ini);
    EXPECT_TRUE(fs::is_empty(ws.ctx.PATHTMP));

    // The partial backup replaces scab.dbf (whatever the case) and leaves the other tables.
    ws.open();
    ws.addRef("SOTL", "0002", "Иванов");
    ws.addRef("SCAB", "0003", "Новый");
    ws.close();
    const auto beforePartial = snapshot(data());
    ws.dialogs->answer(true);
    // Only the name and the path of this row are filled; the date and time are left empty.
    const BackupRow partialRow{"частичная", "", "", partial};
    EXPECT_EQ(restoreBackup(ws.ctx, &partialRow, {}), Outcome::Done);
    ws.close();
    const auto now = snapshot(data());
    // The upper-case member replaces the existing lower-case file under the existing name, and
    // tables not in the copy keep their current bytes.
    EXPECT_EQ(now.count("SCAB.DBF"), 0u);
    EXPECT_EQ(now.at("scab.dbf"), scabAtBackup);
    EXPECT_EQ(now.at("sotl.dbf"), beforePartial.at("sotl.dbf"));
    EXPECT_EQ(now.at("comp.dbf"), beforePartial.at("comp.dbf"));
}

// A table the data folder holds under another letter case is the one the copy replaces: no
// second file of that name beside it.
TEST_F(BackupTest, ARestoreReplacesATableNamedInAnotherCase) {
    const BackupRow full = make("полная");
    ws.close();
    const std::string softAtBackup = readFile(data() / "soft.dbf");
    // The table now sits under an upper-case name. The restore must write over it there, bringing
    // back the backup's 2 software rows (Editor and Browser from the fixture) in place of 3.
    fs::rename(data() / "soft.dbf", data() / "SOFT.DBF");
    ws.open();
    ws.addSoft("c4000000002", "Player");
    ws.dialogs->answer(true);
    EXPECT_EQ(restoreBackup(ws.ctx, &full, {}), Outcome::Done);
    EXPECT_EQ(ws.ctx.db.table("SOFT").recCount(), 2u);
    ws.close();
    const auto now = snapshot(data());
    EXPECT_EQ(now.count("soft.dbf"), 0u);
    EXPECT_EQ(now.at("SOFT.DBF"), softAtBackup);
}

// The renames of a restore fail part way (the second table, compstru.dbf after comp.dbf, may
// not be replaced): the one replaced already goes back, and the computer added since the copy
// is there.
TEST_F(BackupTest, ARestoreWhoseRenamesFailPartWayPutsTheReplacedTablesBack) {
    const BackupRow full = make("полная");
    // A computer is added after the copy, so a restore that got through would drop it. Opening and
    // closing again leaves the files as the next start would.
    ws.addComputer({"c4000000003", "INV-3", "ws-c", "", "", 0, "после копии"});
    ws.close();
    ws.open();  // as the next start leaves them
    ws.close();
    const auto before = snapshot(data());
    const fs::path second = data() / "compstru.dbf";
    // compstru.dbf is made immutable, so its replacement fails after comp.dbf has been replaced.
    // The test skips when the attribute cannot be set.
    if (!test::setImmutable(second, true)) {
        GTEST_SKIP() << "the file system or the process cannot set the immutable attribute";
    }
    // Tables closed, as at a start with "V": nothing opens them between.
    ws.dialogs->answer(true);
    const Outcome outcome = restoreBackup(ws.ctx, &full, {});
    // The attribute is cleared right away so the snapshot and later file operations can touch the
    // file.
    test::setImmutable(second, false);
    EXPECT_EQ(outcome, Outcome::Failed);
    const std::string text = ws.dialogs->boxes.back().text;
    EXPECT_TRUE(text.starts_with("Данные не восстановлены: не удалось заменить таблицы: ")) << text;
    EXPECT_TRUE(text.ends_with(".\nТаблицы остались без изменений.")) << text;
    EXPECT_EQ(snapshot(data()), before);
    EXPECT_TRUE(fs::is_empty(ws.ctx.PATHTMP));
    ws.open();
    // The third computer is back, so comp.dbf was restored to its state before the restore.
    EXPECT_EQ(ws.ctx.db.table("COMP").recCount(), 3u);
}

TEST_F(BackupTest, RestoreNeedsASelectedBackupAndAYes) {
    ws.open();
    // No selected row and a row without a path are both refused with the same stop box, and no
    // confirmation is asked.
    EXPECT_EQ(restoreBackup(ws.ctx, nullptr, {}), Outcome::Refused);
    const BackupRow noPath{"имя", "", "", {}};
    EXPECT_EQ(restoreBackup(ws.ctx, &noPath, {}), Outcome::Refused);
    EXPECT_EQ(ws.dialogs->boxes, (std::vector<test::RecordedBox>{
                                     {"stop", "Kestrova-VQ", "Отсутствует файл акрхивной копии"},
                                     {"stop", "Kestrova-VQ", "Отсутствует файл акрхивной копии"}}));
    const BackupRow a = make("первая");
    // A "no" refuses the restore before the events callback runs. The tables stay open and the
    // files stay unchanged.
    ws.dialogs->answer(false);
    const auto before = snapshot(data());
    EXPECT_EQ(restoreBackup(ws.ctx, &a, [] { FAIL() << "no events after a cancel"; }),
              Outcome::Refused);
    EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));
    ws.close();
    EXPECT_EQ(snapshot(data()), before);
}

TEST_F(BackupTest, BrokenOrHostileArchivesChangeNothing) {
    const BackupRow good = make("хорошая");
    ws.close();
    const std::string comp = readFile(data() / "comp.dbf");
    // A table whose header promises more records than the file holds.
    std::string cutTable = comp;
    // Byte 4 is the low byte of the dBASE header's record count; raising it by 50 claims records
    // the file does not hold.
    cutTable[4] = static_cast<char>(cutTable[4] + 50);
    const std::string whole = readFile(good.path);

    struct Case {
        const char* what;
        std::function<void(const fs::path&)> write;
        const char* reason;
    };
    const Case cases[] = {
        {"cut archive",
         [&](const fs::path& f) { writeFile(f, whole.substr(0, whole.size() - 100)); },
         "файл не является резервной копией или повреждён"},
        {"not a container", [&](const fs::path& f) { writeFile(f, "hello"); },
         "файл не является резервной копией или повреждён"},
        {"damaged table",
         [&](const fs::path& f) {
             writeRawContainer(
                 f, "x,Kestrova-VQ",
                 {{"soft.dbf", readFile(data() / "soft.dbf")}, {"comp.dbf", cutTable}});
         },
         "таблица comp.dbf в копии повреждена"},
        {"not a table",
         [&](const fs::path& f) {
             writeRawContainer(f, "x,Kestrova-VQ", {{"comp.dbf", "just text"}});
         },
         "таблица comp.dbf в копии повреждена"},
        {"traversal",
         [&](const fs::path& f) {
             // A member name that leaves the folder through ".." is refused as not a backup.
             writeRawContainer(f, "x,Kestrova-VQ", {{"../comp.dbf", comp}});
         },
         "файл не является резервной копией или повреждён"},
        {"names equal but for case",
         [&](const fs::path& f) {
             // Two members whose names differ only in case are refused, and the message names the
             // second one.
             writeRawContainer(f, "x,Kestrova-VQ", {{"comp.dbf", comp}, {"COMP.DBF", comp}});
         },
         "в копии два файла с именем COMP.DBF"},
        {"no table",
         [&](const fs::path& f) {
             writeRawContainer(f, "x,Kestrova-VQ", {{"notes.txt", "x"}});
         },
         "в копии нет ни одной таблицы"},
        // Checked as the program's opening checks its tables, before anything is replaced.
        {"another table under the name",
         [&](const fs::path& f) {
             // sotl.dbf's bytes under the name comp.dbf lack the M_ field the program needs.
             writeRawContainer(f, "x,Kestrova-VQ", {{"comp.dbf", readFile(data() / "sotl.dbf")}});
         },
         "таблица comp.dbf в копии не подходит программе: в ней нет поля M_"},
        {"a table without a field the program needs",
         [&](const fs::path& f) {
             dbf::Structure older = shell::shippedStructure("COMP");
             // The last field of the shipped structure is dropped, and the message must name it.
             older.pop_back();  // PICT_VE
             dbf::Workspace::create(ws.ctx.PATHTMP / "older.dbf", older);
             const std::string bytes = readFile(ws.ctx.PATHTMP / "older.dbf");
             fs::remove(ws.ctx.PATHTMP / "older.dbf");
             writeRawContainer(f, "x,Kestrova-VQ", {{"COMP.DBF", bytes}});
         },
         "таблица COMP.DBF в копии не подходит программе: в ней нет поля PICT_VE"},
        {"a control character in a name",
         [&](const fs::path& f) {
             writeRawContainer(f, "x,Kestrova-VQ", {{"comp.dbf", comp}, {"a\nb.dbf", comp}});
         },
         "в копии есть файл с управляющим знаком в имени"},
    };
    // The state every refusal must keep: an index file and a marked record.
    writeFile(data() / "comp.cdx", "index");
    ws.open();
    ws.ctx.db.table("COMP").go(1);
    ws.ctx.db.table("COMP").set("M_", 1.0);
    ws.close();
    const auto before = snapshot(data());
    const auto programFolder = snapshot(ws.ctx.PATHAPP);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path archive = back() / "bad.qvt";
        c.write(archive);
        // Tables are closed before each case, so the refusal must also leave them closed.
        ws.ctx.db.closeAll();
        ws.dialogs->boxes.clear();
        ws.dialogs->answer(true);
        // Tables closed, as at a start with "V": they stay closed after a refusal.
        const BackupRow bad{"плохая", "", "", archive};
        EXPECT_EQ(restoreBackup(ws.ctx, &bad, {}), Outcome::Failed);
        // Two boxes: the confirmation, then the stop box with the case's reason.
        ASSERT_EQ(ws.dialogs->boxes.size(), 2u);
        EXPECT_EQ(ws.dialogs->boxes[1],
                  (test::RecordedBox{"stop", "Kestrova-VQ",
                                     std::string("Данные не восстановлены: ") + c.reason +
                                         ".\nТаблицы остались без изменений."}));
        EXPECT_FALSE(ws.ctx.db.isOpen("COMP"));
        EXPECT_EQ(snapshot(data()), before);
        // Neither the program folder nor the temporary folder may keep anything from a refused
        // restore.
        EXPECT_EQ(snapshot(ws.ctx.PATHAPP), programFolder);
        EXPECT_TRUE(fs::is_empty(ws.ctx.PATHTMP));
    }
    // Tables from the copy that the program's opening then refuses: the old ones go back.
    {
        const std::string soft = readFile(data() / "soft.dbf");
        std::string lowCount = soft;
        lowCount[4] = 0;  // whole records after the count: the start refuses the table
        writeFile(data() / "soft.dbf", lowCount);
        const auto broken = snapshot(data());
        // The copy's comp.dbf is sound, but reopening then fails on the broken soft.dbf in the
        // data folder, so the old comp.dbf must go back.
        writeRawContainer(back() / "bad.qvt", "x,Kestrova-VQ", {{"comp.dbf", comp}});
        ws.ctx.db.closeAll();
        ws.dialogs->boxes.clear();
        ws.dialogs->answer(true);
        const BackupRow partial{"частичная", "", "", back() / "bad.qvt"};
        EXPECT_EQ(restoreBackup(ws.ctx, &partial, {}), Outcome::Failed);
        ASSERT_FALSE(ws.dialogs->boxes.empty());
        EXPECT_EQ(ws.dialogs->boxes.back(),
                  (test::RecordedBox{"stop", "Kestrova-VQ",
                                     "Данные не восстановлены: таблицы из копии не удалось "
                                     "открыть.\nТаблицы остались без изменений."}));
        EXPECT_FALSE(ws.ctx.db.isOpen("COMP"));
        EXPECT_EQ(snapshot(data()), broken);
        EXPECT_TRUE(fs::is_empty(ws.ctx.PATHTMP));
        // Puts the intact soft.dbf back so the last check starts from working tables.
        writeFile(data() / "soft.dbf", soft);
    }
    // With the tables open a refusal opens them again.
    ws.open();
    writeFile(back() / "bad.qvt", "hello");
    ws.dialogs->answer(true);
    const BackupRow bad{"плохая", "", "", back() / "bad.qvt"};
    // With the tables open before the restore, a refusal opens them again.
    EXPECT_EQ(restoreBackup(ws.ctx, &bad, {}), Outcome::Failed);
    EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));
}

}  // namespace
}  // namespace kvq::backup
