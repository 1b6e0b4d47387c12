/*
 * Checks startUp and claimSingleInstance against a scratch installation. It covers argument
 * handling, the error-log notice, the folders and context values set, the mode chosen from the
 * drive type, and the cases that must stop the start. Machine builds a program folder with shipped
 * DATA and BLANK, a temporary folder and a recorded mount tree, and passes them through
 * StartupEnvironment in place of the real system. OrderDialogs records the boxes and whether a
 * watched folder existed when the notice appeared, which tests the order of startUp's steps.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "platform/files/GroupReplace.h"
#include "shell/ShippedTables.h"
#include "shell/Startup.h"
#include "support/MountTree.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

namespace fs = std::filesystem;
using kvq::shell::RunMode;

namespace {

// Notes, when the error-log notice shows, whether any folder had been created yet.
class OrderDialogs : public kvq::test::ScriptedDialogs {
  public:
    // The folder whose existence is sampled when information is called.
    fs::path watch;
    bool folderBeforeNotice = false;
    // The folder is sampled before the call is passed on, so the recorded state is the one at the
    // moment the notice appears.
    void information(const std::string& caption, const std::string& text) override {
        folderBeforeNotice = fs::exists(watch);
        ScriptedDialogs::information(caption, text);
    }
};

// A program folder with its shipped tables, a temporary folder, and a captured mount tree in
// which the program folder lies on a fixed disk or on a USB stick.
struct Machine {
    kvq::test::TempDir dir;
    kvq::Context ctx;
    OrderDialogs* boxes;
    kvq::shell::StartupEnvironment env;
    fs::path app;

    // "usb" marks the program folder's mount as removable; any other value marks it as fixed.
    explicit Machine(const char* drive) {
        app = dir / "prog";
        kvq::shell::writeShippedData(app / "DATA");
        fs::create_directories(app / "BLANK");
        fs::create_directories(dir / "tmp");
        auto d = std::make_unique<OrderDialogs>();
        // RPT is one of the folders startUp creates, so it shows whether folder creation came
        // before the notice.
        d->watch = app / "RPT";
        boxes = d.get();
        ctx.dialogs = std::move(d);

        const fs::path mounts = dir / "mounts";
        kvq::test::writeMountTree(
            mounts, app,
            std::string(drive) == "usb" ? kvq::test::Drive::Removable : kvq::test::Drive::Fixed);
        env.executable = app / "kestrova";
        env.tempFolder = dir / "tmp";
        // The blanks around the host name must be trimmed before it goes into COMPNAME.
        env.hostName = " ws-07 ";
        env.mountRoot = mounts;
        // The executable has to exist as a file.
        std::ofstream(env.executable) << "program";
    }
};

}  // namespace

TEST(StartUp, NoticeValuesFoldersAndModeInOrder) {
    struct Case {
        const char* arg;  // nullptr: no argument
        const char* drive;
        bool notice;
        RunMode mode;
    };
    // Both " d " and "D" turn the notice on, while "dd" does not. The mode follows the drive type
    // alone.
    const Case cases[] = {
        {" d ", "fixed", true, RunMode::Workstation},    {"D", "usb", true, RunMode::Portable},
        {"dd", "fixed", false, RunMode::Workstation},    {"x", "usb", false, RunMode::Portable},
        {nullptr, "fixed", false, RunMode::Workstation},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.arg ? c.arg : "(none)") + " " + c.drive);
        Machine m(c.drive);
        if (c.arg) {
            // An extra argument follows, and it does not stop the first one from being read.
            m.env.args = {c.arg, "more"};
        }
        bool menusSet = false;
        // The menu callback has to run before startUp chooses the mode.
        const RunMode mode = kvq::shell::startUp(m.ctx, m.env, [&](kvq::Context& ctx) {
            menusSet = true;
            EXPECT_EQ(ctx.APPTYPE, kvq::AppType::Unset);  // before the choice of the mode
        });
        EXPECT_EQ(mode, c.mode);
        EXPECT_TRUE(menusSet);
        if (c.notice) {
            ASSERT_EQ(m.boxes->boxes.size(), 1u);
            EXPECT_EQ(m.boxes->boxes[0],
                      (kvq::test::RecordedBox{"information", "Внимание",
                                              "Ведется запись журнала ошибок \"ErrorLog.htm\""}));
            // The notice must come before RPT is created.
            EXPECT_FALSE(m.boxes->folderBeforeNotice);
        } else {
            EXPECT_TRUE(m.boxes->boxes.empty());
        }

        const auto& ctx = m.ctx;
        EXPECT_EQ(ctx.PATHAPP, m.app);
        EXPECT_EQ(ctx.PATHDATA, m.app / "DATA");
        EXPECT_EQ(ctx.COMPNAME, "ws-07");
        // The per-user scratch folder is named from the effective uid and must have mode 0700.
        // lstat inspects the entry itself, not the target of a link.
        EXPECT_EQ(ctx.PATHTMP, m.dir / "tmp" / ("nbj-" + std::to_string(geteuid())));
        struct stat st {};
        ASSERT_EQ(lstat(ctx.PATHTMP.c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        for (const char* sub : {"RPT", "PXW", "BACK"}) {
            EXPECT_TRUE(fs::is_directory(m.app / sub)) << sub;
        }
        // KART and CAB are made by the parts that write into them.
        EXPECT_FALSE(fs::exists(m.app / "KART"));
        EXPECT_FALSE(fs::exists(m.app / "CAB"));

        if (c.mode == RunMode::Workstation) {
            EXPECT_EQ(ctx.APPTYPE, kvq::AppType::Workstation);
            EXPECT_TRUE(m.ctx.db.aliases().empty());  // the main window opens them
        } else {
            EXPECT_EQ(ctx.APPTYPE, kvq::AppType::Portable);
            // Portable mode opens DATA/compa.dbf as the current table and creates softa.dbf, but
            // leaves SRVC closed.
            EXPECT_EQ(m.ctx.db.current().path(), m.app / "DATA/compa.dbf");
            EXPECT_TRUE(fs::exists(m.app / "DATA/softa.dbf"));
            EXPECT_FALSE(m.ctx.db.isOpen("SRVC"));
        }
    }
}

TEST(StartUp, MissingInstallationPartsStopWithTheFolderNamed) {
    struct Case {
        const char* what;
        std::function<void(Machine&)> spoil;
        std::string named;
    };
    // Each case spoils one part of the installation, and the single stop box must name it.
    const Case cases[] = {
        {"no DATA", [](Machine& m) { fs::remove_all(m.app / "DATA"); }, "DATA"},
        {"no BLANK", [](Machine& m) { fs::remove_all(m.app / "BLANK"); }, "BLANK"},
        {"RPT taken by a file", [](Machine& m) { std::ofstream(m.app / "RPT") << "x"; }, "RPT"},
        {"scratch folder is a link",
         [](Machine& m) {
             // A link in place of the per-user scratch folder stops the start, even though it
             // points at an existing folder.
             fs::create_directory_symlink(m.dir.path(),
                                          m.dir / "tmp" / ("nbj-" + std::to_string(geteuid())));
         },
         "nbj-"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Machine m("fixed");
        c.spoil(m);
        EXPECT_EQ(kvq::shell::startUp(m.ctx, m.env), RunMode::Quit);
        ASSERT_EQ(m.boxes->boxes.size(), 1u);
        EXPECT_EQ(m.boxes->boxes[0].kind, "stop");
        EXPECT_NE(m.boxes->boxes[0].text.find(c.named), std::string::npos)
            << m.boxes->boxes[0].text;
        // Quitting leaves no table open.
        EXPECT_TRUE(m.ctx.db.aliases().empty());
    }
}

TEST(StartUp, SecondStartOfTheSameExecutableIsRefused) {
    Machine m("fixed");
    std::unique_ptr<kvq::sys::SingleInstance> first, second, other;
    // A second claim on the same executable fails, leaves its pointer null and shows one stop box.
    ASSERT_TRUE(kvq::shell::claimSingleInstance(m.ctx, m.env, first));
    EXPECT_FALSE(kvq::shell::claimSingleInstance(m.ctx, m.env, second));
    EXPECT_EQ(second, nullptr);
    ASSERT_EQ(m.boxes->boxes.size(), 1u);
    EXPECT_EQ(m.boxes->boxes[0],
              (kvq::test::RecordedBox{"stop", "Stop", "Program Already Running"}));
    // A copy of the executable at another path claims its own instance without conflict.
    auto elsewhere = m.env;
    elsewhere.executable = m.dir / "copy/kestrova";
    fs::create_directories(elsewhere.executable.parent_path());
    std::ofstream(elsewhere.executable) << "program";
    EXPECT_TRUE(kvq::shell::claimSingleInstance(m.ctx, elsewhere, other));
}

// A restore ended part way leaves a journal; one that cannot be carried out stops the start
// before any table is opened, and stays for the next start.
TEST(StartUp, AReplacementJournalThatCannotBeCarriedOutStopsTheStart) {
    Machine m("usb");
    const fs::path journal = m.app / "DATA" / kvq::files::kGroupReplaceJournal;
    // Plants a journal whose single line names a path beginning with "..". Its box must name DATA,
    // and the journal must stay for the next start.
    std::ofstream(journal) << "../comp.dbf\tcomp.dbf\n";
    EXPECT_EQ(kvq::shell::startUp(m.ctx, m.env), RunMode::Quit);
    ASSERT_EQ(m.boxes->boxes.size(), 1u);
    EXPECT_EQ(m.boxes->boxes[0].kind, "stop");
    EXPECT_NE(m.boxes->boxes[0].text.find((m.app / "DATA").string()), std::string::npos)
        << m.boxes->boxes[0].text;
    EXPECT_TRUE(m.ctx.db.aliases().empty());
    EXPECT_TRUE(fs::exists(journal));
}

// What an ended run left half-written goes from every folder the program writes into, the plan
// folder under RPT included; a user's file of a like name stays.
TEST(StartUp, LeftoversOfAnEndedRunGoFromEveryFolderItWrites) {
    Machine m("fixed");
    // Forks a child that exits at once and reaps it, so the leftover name can carry the pid of a
    // process that has ended.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    // A leftover is named after the page, followed by ".kvqtmp-", the pid of the ended run and a
    // suffix.
    const std::string leftover = ".page.html.kvqtmp-" + std::to_string(child) + "-abc123";
    const fs::path tmp = m.dir / "tmp" / ("nbj-" + std::to_string(geteuid()));
    const std::vector<fs::path> folders = {m.app,         m.app / "DATA",    m.app / "PXW",
                                           m.app / "RPT", m.app / "RPT/CAB", m.app / "BACK",
                                           m.app / "CAB", m.app / "KART",    tmp};
    for (const fs::path& f : folders) {
        fs::create_directories(f);
        std::ofstream(f / leftover) << "half";
        // A name without the pid part counts as the user's file and must survive.
        std::ofstream(f / "page.html.kvqtmp") << "the user's";
    }
    EXPECT_EQ(kvq::shell::startUp(m.ctx, m.env), RunMode::Workstation);
    for (const fs::path& f : folders) {
        EXPECT_FALSE(fs::exists(f / leftover)) << f;
        EXPECT_TRUE(fs::exists(f / "page.html.kvqtmp")) << f;
    }
}
