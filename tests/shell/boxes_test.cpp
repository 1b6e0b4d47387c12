// The boxes that tell why a file could not be had: each says the cause in Russian words and
// names the file; the engine's and the system's own English text stays out of them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <regex>
#include <string>

#include "backup/BackupNames.h"
#include "backup/BackupOps.h"
#include "common/Container.h"
#include "platform/text/TextUtil.h"
#include "register/TransferImport.h"
#include "reports/SummaryRegisters.h"
#include "shared/Files.h"
#include "support/OwnMounts.h"
#include "support/Workstation.h"

namespace kvq {
namespace {

namespace fs = std::filesystem;

// Closing advice shared by every access box in the cases below. It is followed either by " Файл не
// изменен." or, for the pack at the start, by a new line and the note that the tables were not
// changed.
constexpr const char* kAccessHint =
    "Проверьте права на файл и его папку, не защищен ли носитель от записи и не стоит ли под "
    "этим именем папка или другой особый файл, затем повторите.";
// Identifier of the one computer in the transfer file. It is the ID_ of its COMP row, part of the
// file name ws_c4123456789.pxw and the last argument given to MERGEFILE, so the three agree.
constexpr const char* kId = "c4123456789";

// Two Latin words in a row: a line of the engine or of the system ("Permission denied", "not a
// regular file"). The paths of the tests hold no blank.
bool hasEnglishLine(const std::string& text) {
    // Built once per process, since constructing a std::regex is costly. It needs two runs of at
    // least two Latin letters joined by a single space, so a lone abbreviation does not count and
    // Cyrillic text never matches.
    static const std::regex words("[A-Za-z]{2,}[ ][A-Za-z]{2,}");
    return std::regex_search(text, words);
}

// A transfer file of one new computer, as the portable mode writes it.
fs::path writeTransfer(test::Workstation& ws) {
    // The member tables are built in a folder of their own, so creating them leaves the data
    // tables under PATHDATA untouched.
    const fs::path work = ws.dir / "portable";
    fs::create_directories(work);
    std::vector<fs::path> members;
    for (const char* alias : {"COMP", "SOFT", "DOPO"}) {
        // Each member is named from the alias plus "a" and created with the structure the program
        // ships for that alias. members[0] is the COMP one.
        const fs::path table = work / (text::lowerAscii(alias) + "a.dbf");
        dbf::Workspace::create(table, shell::shippedStructure(alias));
        members.push_back(table);
    }
    {
        // The workspace lives only inside this block, so it is gone before MERGEFILE reads the
        // members.
        dbf::Workspace w;
        auto& c = w.open(members[0]);
        c.appendBlank();
        c.set("ID_", std::string(kId));
    }
    const fs::path file = ws.ctx.PATHPXW / "ws_c4123456789.pxw";
    // EXPECT rather than ASSERT, because gtest's ASSERT cannot be used in a function that returns
    // a value. A failed merge is reported, and the path is still returned.
    EXPECT_TRUE(common::MERGEFILE(ws.ctx.PATHTMP, file, members, true, kId));
    return file;
}

// One computer deleted: the start's pack has something to write.
void deleteAComputer(test::Workstation& ws) {
    // The record is appended and at once marked deleted in the running comp.dbf, so the table
    // holds a deleted row for the pack at the start to remove.
    dbf::Workspace w;
    auto& comp = w.open(ws.ctx.PATHDATA / "comp.dbf");
    comp.appendBlank();
    comp.set("ID_", std::string("c4000000001"));
    comp.deleteRecord();
}

// Returned by each case so the comparison happens in the test body. When a case runs in its own
// mounts, the pair travels back as one string.
struct Said {
    std::string box;       // the last box shown
    std::string expected;  // what it must say
};

// Each case builds a fresh workstation, provokes one failure and returns the last box together
// with its exact expected text. Every box must match that text and contain no two Latin words in a
// row.
TEST(Boxes, SayTheCauseInRussianAndNameTheFile) {
    struct Case {
        const char* what;
        bool withoutRights;  // run where the permissions of files stop the process
        std::function<Said(test::Workstation&)> run;
    };
    // Gives a placeholder when no box was shown, so a case that shows none fails the equality
    // check with a readable value instead of reading from an empty list.
    const auto lastBox = [](test::Workstation& ws) {
        return ws.dialogs->boxes.empty() ? std::string("(no box)") : ws.dialogs->boxes.back().text;
    };
    const Case cases[] = {
        {"a folder under a table's name", false,
         [&](test::Workstation& ws) {
             const fs::path table = ws.ctx.PATHDATA / "comp.dbf";
             fs::remove(table);
             // A directory now stands where comp.dbf was, so opening the data must fail and the
             // box must give the folder cause.
             fs::create_directory(table);
             EXPECT_FALSE(shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA));
             return Said{lastBox(ws), "Нет доступа к файлу " + table.string() +
                                          ".\nПричина: это папка, а не файл.\n" + kAccessHint +
                                          " Файл не изменен."};
         }},
        {"a channel under a table's name", false,
         [&](test::Workstation& ws) {
             const fs::path table = ws.ctx.PATHDATA / "soft.dbf";
             fs::remove(table);
             // mkfifo makes a named pipe under the table's name. Opening the data then meets a
             // special file, and the box must call it a device or channel.
             EXPECT_EQ(::mkfifo(table.c_str(), 0644), 0);
             EXPECT_FALSE(shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA));
             return Said{lastBox(ws), "Нет доступа к файлу " + table.string() +
                                          ".\nПричина: под этим именем не файл, а устройство "
                                          "или канал.\n" +
                                          kAccessHint + " Файл не изменен."};
         }},
        {"DATA out of reach (mode 000)", true,
         [&](test::Workstation& ws) {
             // Mode 000 on DATA. Full owner rights are given back right after the open, so the
             // later steps and the removal of the folder can still reach it.
             fs::permissions(ws.ctx.PATHDATA, fs::perms::none);
             const bool opened = shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA);
             fs::permissions(ws.ctx.PATHDATA, fs::perms::owner_all);
             EXPECT_FALSE(opened);
             return Said{lastBox(ws),
                         "Нет доступа к файлу " + (ws.ctx.PATHDATA / "comp.dbf").string() +
                             ".\nПричина: нет прав доступа.\n" + kAccessHint + " Файл не изменен."};
         }},
        {"DATA that may not be written at the pack", true,
         [&](test::Workstation& ws) {
             // A deleted record gives the pack at the start something to write. With DATA readable
             // and searchable only, the box must say that comp.dbf was not packed.
             deleteAComputer(ws);
             fs::permissions(ws.ctx.PATHDATA, fs::perms::owner_read | fs::perms::owner_exec);
             const bool opened = shell::OPENAPPDATA(ws.ctx, ws.ctx.PATHDATA);
             fs::permissions(ws.ctx.PATHDATA, fs::perms::owner_all);
             EXPECT_FALSE(opened);
             return Said{lastBox(ws), "Нет доступа к файлу " +
                                          (ws.ctx.PATHDATA / "comp.dbf").string() +
                                          ": таблица не сжата при запуске.\nПричина: нет прав "
                                          "доступа.\n" +
                                          kAccessHint + "\nТаблицы не изменены."};
         }},
        {"BACK that may not be written", true,
         [&](test::Workstation& ws) {
             ws.open();
             const fs::path back = ws.ctx.PATHAPP / "BACK";
             fs::create_directories(back);
             fs::permissions(back, fs::perms::owner_read | fs::perms::owner_exec);
             // The archive path is taken before createBackup, so the expected text names the file
             // the backup tries to make.
             const fs::path archive = backup::newArchivePath(ws.ctx, back);
             backup::createBackup(ws.ctx, back, "копия");
             return Said{lastBox(ws), "Резервная копия не создана: не удалось создать " +
                                          archive.string() + " (нет прав доступа)"};
         }},
        {"RPT that may not be written", true,
         [&](test::Workstation& ws) {
             ws.open();
             // RPT is left readable and searchable but not writable, so writing the report page
             // os.html fails.
             fs::permissions(ws.ctx.PATHRPT, fs::perms::owner_read | fs::perms::owner_exec);
             reports::REPOSH(ws.ctx, "os");
             return Said{lastBox(ws), "Не удалось записать файл " +
                                          (ws.ctx.PATHRPT / "os.html").string() +
                                          "\nПричина: нет прав доступа."};
         }},
        {"a folder under a page's name", false,
         [&](test::Workstation& ws) {
             ws.open();
             // A directory named os.html makes the report write meet a folder rather than a file.
             fs::create_directory(ws.ctx.PATHRPT / "os.html");
             reports::REPOSH(ws.ctx, "os");
             return Said{lastBox(ws), "Не удалось записать файл " +
                                          (ws.ctx.PATHRPT / "os.html").string() +
                                          "\nПричина: это папка, а не файл."};
         }},
        {"a file where the scratch folder goes", false,
         [&](test::Workstation& ws) {
             ws.open();
             const fs::path file = writeTransfer(ws);
             // The scratch folder is replaced by a plain file after the transfer file was written.
             // MERGEFILE therefore had its PATHTMP, while importTransfer meets a file where it
             // wants its temporary folder.
             fs::remove_all(ws.ctx.PATHTMP);
             test::writeFile(ws.ctx.PATHTMP, "a file");
             reg::importTransfer(ws.ctx, file);
             return Said{lastBox(ws), "Не удалось создать временную папку в " +
                                          ws.ctx.PATHTMP.string() +
                                          ": данные компьютера не занесены.\nПричина: в пути к "
                                          "файлу вместо папки стоит файл."};
         }},
    };
    // Each case gets its own workstation, so a spoiled table or a changed permission cannot carry
    // over into the next case.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::Workstation ws;
        std::optional<Said> said;
        // Cases that depend on permissions run in their own mounts after giving up file rights. A
        // process that keeps those rights would pass the mode checks and never see the box.
        if (!c.withoutRights) {
            said = c.run(ws);
        } else {
            std::string why;
            const auto answer = test::inOwnMounts(
                [&]() -> std::string {
                    std::string error;
                    if (!test::giveUpFileRights(error)) {
                        return "skip " + error;
                    }
                    const Said s = c.run(ws);
                    // The box and the expected text come back as one string, split at a NUL byte
                    // that neither text contains. The split below depends on this.
                    return s.box + '\0' + s.expected;
                },
                why);
            // A null answer means the mounts could not be set up, and why holds the reason. An
            // answer starting with "skip " means the rights could not be given up. Either way the
            // case is reported as skipped, not failed.
            if (!answer || answer->starts_with("skip ")) {
                std::cout << "[  SKIPPED ] " << c.what << ": " << (answer ? *answer : why) << "\n";
                continue;
            }
            const size_t split = answer->find('\0');
            said = Said{answer->substr(0, split), answer->substr(split + 1)};
        }
        EXPECT_EQ(said->box, said->expected);
        // Checked apart from the equality, so a box whose expected text itself holds an English
        // line is still caught.
        EXPECT_FALSE(hasEnglishLine(said->box)) << said->box;
    }
}

}  // namespace
}  // namespace kvq
