/*
 * Tests the executable scan against a fake drive built in a temporary folder. READEXE walks the
 * tree, keeps files that pass the mask, name and path rules, reads each one's version information
 * and returns one row per kept file. Progress labels and event pumps go to a Recorder, which can
 * press Esc through ScanState while the walk runs. Further tests check that ScanWalk with
 * DIRECTORYRECURSE stays on one file system, along with the text helpers, row sorting and marking,
 * and how EXETOKART appends marked rows to a program list.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collect/ExeScan.h"
#include "support/PeGenerator.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::collect;
namespace fs = std::filesystem;

namespace {

// Uses noon local time so the date shown for the file is the intended calendar day in any time
// zone. Setting tm_isdst to -1 lets mktime decide on daylight saving. For example, (2019, 3, 15)
// later shows as "15.03.2019".
std::time_t localNoon(int y, int m, int d) {
    std::tm tm{};
    tm.tm_year = y - 1900;
    tm.tm_mon = m - 1;
    tm.tm_mday = d;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    return std::mktime(&tm);
}

// Sets both the access and the modification time. AT_SYMLINK_NOFOLLOW gives a symlink its own
// times instead of its target's. ASSERT_EQ here returns only from this helper, not from the
// calling test.
void setTime(const fs::path& p, std::time_t t) {
    const timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << p;
}

// Creates missing parent folders, then writes a minimal PE whose version block holds
// FileDescription and, only when company is non-empty, CompanyName.
void exe(const fs::path& p, const std::string& description, const std::string& company = "") {
    fs::create_directories(p.parent_path());
    std::vector<test::PeString> s = {{"FileDescription", description}};
    if (!company.empty()) {
        s.push_back({"CompanyName", company});
    }
    test::writeBytes(p, test::simplePe(s).bytes);
}

// Records what the window would show, and presses Esc when told to.
struct Recorder : ScanProgress {
    std::vector<std::string> labels;
    int events = 0;
    // Called from every processEvents, so a test can press Esc at a chosen point of the scan.
    // events counts the calls, and the first Esc case uses events == 1.
    std::function<void(Recorder&)> onEvent;
    void label(const std::string& t) override { labels.push_back(t); }
    void processEvents() override {
        ++events;
        if (onEvent) {
            onEvent(*this);
        }
    }
    // Searches every label shown so far, not just the last one.
    bool saw(const std::string& t) const {
        return std::find(labels.begin(), labels.end(), t) != labels.end();
    }
};

// A drive exercising every rule of the walk.
struct Drive {
    // Members are initialised in declaration order: root reads dir, drives reads root and setup
    // points at drives, so this order must not change.
    test::TempDir dir;
    std::string root = dir.path().string();
    FixedDriveList drives{{{"C:", root}}};
    // The "/WINDOWS" string drives the folder rule the comments below describe: both "Windows" and
    // "s" are left out because their upper-case forms occur in it.
    ScanSetup setup{&drives, "/WINDOWS"};
    Context ctx;
    // Non-owning pointer to the dialogs that ctx owns, kept to inspect the boxes shown after a
    // scan.
    test::ScriptedDialogs* boxes = nullptr;

    Drive() {
        auto d = std::make_unique<test::ScriptedDialogs>();
        boxes = d.get();
        ctx.dialogs = std::move(d);
        const fs::path r = dir.path();
        exe(r / "app.exe", "Root App", "Acme");
        setTime(r / "app.exe", localNoon(2019, 3, 15));
        exe(r / "APP2.EXE", "Upper");         // the mask ignores case
        exe(r / ".hidden.exe", "Hidden");     // hidden files are left out
        exe(r / "TMPfile.exe", "Tmp upper");  // "TMP" in exact case: never examined
        exe(r / "tmpfile2.exe", "tmp lower");
        std::ofstream(r / "broken.exe") << "MZ not really";  // no version information
        // Fails the "*.exe" mask, so it never gets a label.
        std::ofstream(r / "notes.txt") << "text";
        exe(r / "setup.exe", "Setup Wizard");   // installers are left out
        exe(r / "tool.exe", "Install Helper");  // capital I: not an installer
        // A symlink to app.exe; it is not listed, otherwise "Root App" would appear twice.
        fs::create_symlink(r / "app.exe", r / "link.exe");
        ::mkfifo((r / "pipe.exe").c_str(), 0600);
        exe(r / "installer/x.exe", "In installer");  // "inst" in the path
        exe(r / "Windows/w.exe", "Win");             // the Windows folder at any depth
        exe(r / "d1/windows/w.exe", "Win deeper");
        exe(r / "s/s.exe", "Part of the Windows path");  // "S" occurs in "/WINDOWS"
        exe(r / "System/sys.exe", "Sys");
        exe(r / "{4D36E96A}/g.exe", "Braces");
        exe(r / ".cache/c.exe", "Cached");           // hidden folders are searched
        exe(r / "d1/d2/d3/d4/at4.exe", "Deep4");     // four levels below the root
        exe(r / "d1/d2/d3/d4/d5/at5.exe", "Deep5");  // five: not searched
        // A directory symlink to d1; it is not followed, otherwise "Deep4" would appear twice.
        fs::create_directory_symlink(r / "d1", r / "linkdir");
        exe(r / "dup/a.exe", "Same");
        exe(r / "dup/b.exe", "Same");  // right after the same: one row
        exe(r / "dup/c.exe", "Other");
        exe(r / "dup/d.exe", "Same");  // further apart: a row again
    }

    std::vector<ScanRow> scan(Recorder& rec, ScanState& state) {
        // The drive letter of the combo text is looked up in FixedDriveList, which maps it to the
        // temporary root.
        return READEXE(ctx, state, rec, setup, "C: [ label ]");
    }
};

std::vector<std::string> descriptions(const std::vector<ScanRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows) {
        out.push_back(r.description);
    }
    return out;
}

}  // namespace

// The expected order lists a folder's files before its subfolders, with names in case-insensitive
// alphabetical order. That is why "Sys" comes after "dup".
TEST(ScanWalk, EveryFilterOfTheWalk) {
    Drive d;
    Recorder rec;
    ScanState state;
    const auto rows = d.scan(rec, state);
    EXPECT_EQ(descriptions(rows),
              (std::vector<std::string>{"Root App", "Upper", "tmp lower", "Install Helper",
                                        "Cached", "Deep4", "Same", "Other", "Same", "Sys"}));
    ASSERT_FALSE(rows.empty());
    // The size text equals sizeText(1024) from the ScanRows test, and the date is the time set on
    // app.exe in the constructor.
    EXPECT_EQ(rows[0],
              (ScanRow{0, "Root App", "Acme", d.root, "app.exe", "         1.02", "15.03.2019"}));
    // rows[5] is "Deep4"; its folder has no trailing slash.
    EXPECT_EQ(rows[5].folder, d.root + "/d1/d2/d3/d4");
    // The last label is the total, which matches the ten rows.
    EXPECT_EQ(rec.labels.back(), "Всего программ 10");
    // broken.exe is processed and labelled even though it yields no row.
    EXPECT_TRUE(rec.saw("Обработка: " + d.root + "/broken.exe"));
    // A repeated description is passed over without a label.
    EXPECT_FALSE(rec.saw("Обработка: " + d.root + "/dup/b.exe"));
    EXPECT_TRUE(rec.saw("Обработка: " + d.root + "/dup/d.exe"));
    // Labels of the search phase name each found file, before the processing phase begins.
    EXPECT_TRUE(rec.saw("Сканирование: " + d.root + "/d1/d2/d3/d4/at4.exe"));
    // A finished scan clears the scanning flag, and a scan that ends normally shows no message
    // box.
    EXPECT_FALSE(state.scanning);
    EXPECT_TRUE(d.boxes->boxes.empty());
}

TEST(ScanWalk, EscInEachPhase) {
    struct Case {
        const char* what;
        // When to press Esc, from the labels seen so far.
        std::function<bool(const Recorder&)> press;
        std::vector<test::RecordedBox> boxes;
        std::vector<std::string> rows;
    };
    // In the first case Esc comes at the very first event pump, yet the root files and .cache are
    // still turned into rows. In the second case the file whose label was showing, APP2.EXE, is
    // still finished before the scan stops.
    const std::vector<Case> cases = {
        {"while searching: what was found is still processed",
         [](const Recorder& r) { return r.events == 1; },
         {{"information", "Kestrova-VQ", "Сканирование программ прервано! "}},
         {"Root App", "Upper", "tmp lower", "Install Helper", "Cached"}},
        {"while processing: the rows so far are shown",
         [](const Recorder& r) {
             return !r.labels.empty() && r.labels.back().ends_with("APP2.EXE");
         },
         {{"information", "Kestrova-VQ", "Обработка программ прервана!"}},
         {"Root App", "Upper"}},
    };
    for (const Case& c : cases) {
        Drive d;
        Recorder rec;
        ScanState state;
        bool pressed = false;
        // pressed makes Esc fire only once per case, even though the press condition may stay true
        // for later events.
        rec.onEvent = [&](Recorder& r) {
            if (!pressed && c.press(r)) {
                pressed = true;
                state.escape();
            }
        };
        const auto rows = d.scan(rec, state);
        EXPECT_EQ(d.boxes->boxes, c.boxes) << c.what;
        EXPECT_EQ(descriptions(rows), c.rows) << c.what;
        EXPECT_FALSE(state.scanning) << c.what;
        // The abort request is reset once the scan has reacted to it, so the same state can start
        // a new scan.
        EXPECT_FALSE(state.abortRequested) << c.what;
    }
    // Esc outside a search asks for nothing.
    ScanState idle;
    // escape only requests an abort while a scan is running.
    idle.escape();
    EXPECT_FALSE(idle.abortRequested);
}

TEST(ScanWalk, NothingFoundClearsTheRows) {
    test::TempDir empty;
    FixedDriveList drives({{"D:", empty.path().string()}});
    Context ctx;
    Recorder rec;
    ScanState state;
    struct Case {
        const char* combo;
    };
    // Covers an empty drive, a letter missing from the drive list and an empty combo text. The
    // same ScanState and Recorder serve all three, with the labels cleared between cases.
    for (const Case& c : std::vector<Case>{{"D: [  ]"}, {"Q: [ unknown ]"}, {""}}) {
        rec.labels.clear();
        // {&drives} builds a ScanSetup with only the drive list given and every other field left
        // at its default.
        EXPECT_TRUE(READEXE(ctx, state, rec, {&drives}, c.combo).empty()) << c.combo;
        EXPECT_EQ(rec.labels, std::vector<std::string>{"Всего программ 0"}) << c.combo;
    }
}

TEST(ScanWalk, StaysOnItsFileSystem) {
    // /dev/shm is a file system of its own inside /dev on most machines.
    struct stat dev {
    }, shm{};
    // The test skips unless /dev/shm has a different st_dev from /dev and is writable.
    if (::stat("/dev", &dev) != 0 || ::stat("/dev/shm", &shm) != 0 || dev.st_dev == shm.st_dev ||
        ::access("/dev/shm", W_OK) != 0) {
        GTEST_SKIP() << "no separate writable /dev/shm";
    }
    const fs::path inShm =
        fs::path("/dev/shm") / ("kvq-scan-" + std::to_string(::getpid()) + ".exe");
    exe(inShm, "Elsewhere");
    ScanState state;
    Recorder rec;
    // The walk is given the device of /dev, so it must not descend into /dev/shm.
    ScanWalk walk{state, rec, "/WINDOWS", dev.st_dev};
    std::vector<FoundFile> list;
    DIRECTORYRECURSE(walk, "/dev", "*.exe", list);
    // Started on its own file system, the same file is found.
    ScanWalk inside{state, rec, "/WINDOWS", shm.st_dev};
    std::vector<FoundFile> own;
    DIRECTORYRECURSE(inside, "/dev/shm", "*.exe", own);
    // The file is removed before the checks, so a failed expectation does not leave it behind.
    // list may still hold other .exe files found under /dev.
    fs::remove(inShm);
    for (const auto& f : list) {
        EXPECT_NE(f.path, inShm.string());
    }
    EXPECT_TRUE(std::any_of(own.begin(), own.end(),
                            [&](const FoundFile& f) { return f.path == inShm.string(); }));
}

TEST(ScanRows, SizeTextAndFolder) {
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Sizes are bytes / 1000, rounded half up to two decimals and right-aligned in 13 characters.
    // For example, 5 gives 0.005, shown as 0.01; 999995 gives 999.995, shown as 1000.00. A longer
    // value is widened, never cut: 123456789012345 shows as 15 characters.
    const std::vector<Case> sizes = {
        {0, "         0.00"},
        {4, "         0.00"},
        {5, "         0.01"},
        {1024, "         1.02"},
        {999995, "      1000.00"},
        {1234567, "      1234.57"},
        {9999999999994, "9999999999.99"},
        {123456789012345, "123456789012.35"},
    };
    for (const Case& c : sizes) {
        EXPECT_EQ(sizeText(c.bytes), c.text) << c.bytes;
    }
    // The root folder stays "/" rather than becoming empty.
    EXPECT_EQ(folderOf("/a.exe"), "/");
    EXPECT_EQ(folderOf("/mnt/d/a.exe"), "/mnt/d");
    // Upper-casing also covers Cyrillic letters, including ё.
    EXPECT_EQ(upperText("Windows Система ёж"), "WINDOWS СИСТЕМА ЁЖ");
    // The mask ignores case, matches only at the end of the name, and treats its dot literally.
    EXPECT_TRUE(matchesMask("A.ExE", "*.exe"));
    EXPECT_FALSE(matchesMask("a.exe.bak", "*.exe"));
    EXPECT_FALSE(matchesMask("aexe", "*.exe"));
}

TEST(ScanRows, SortAndMarks) {
    auto row = [](int mark, const char* d, const char* size, const char* date) {
        // Sizes are built with sizeText, so the size column holds the same right-aligned text a
        // scan produces.
        return ScanRow{mark, d, "", "", "", sizeText(std::stoull(size)), date};
    };
    std::vector<ScanRow> rows = {row(1, "b", "150000", "01.02.2020"),
                                 row(0, "a", "9000", "15.01.2021"),
                                 row(1, "c", "20000", "02.01.2019")};
    struct Case {
        int column;
        std::vector<std::string> order;
    };
    // Sizes 9.00, 20.00 and 150.00 are padded to equal width, so comparing them as text gives
    // numeric order. Dates compare as text, "01.02.2020" < "02.01.2019" < "15.01.2021", so the day
    // decides first.
    const std::vector<Case> cases = {
        {1, {"a", "b", "c"}},  // unmarked first, marked in their order
        {2, {"a", "b", "c"}},
        {6, {"a", "c", "b"}},  // right-aligned sizes sort as numbers
        {7, {"b", "c", "a"}},  // dd.mm.yyyy sorts by the day first
    };
    for (const Case& c : cases) {
        auto sorted = rows;
        sortRows(sorted, c.column);
        EXPECT_EQ(descriptions(sorted), c.order) << c.column;
    }
    EXPECT_TRUE(anyMarked(rows));
    // toggleMark returns the row that becomes current. After row 0 it is 1; after the last row, 2,
    // it stays at 2. Both toggles clear the marks set above, leaving none.
    EXPECT_EQ(toggleMark(rows, 0), 1u);
    EXPECT_EQ(toggleMark(rows, 2), 2u);  // the last row stays selected
    EXPECT_FALSE(anyMarked(rows));
}

TEST(ScanRows, MarkedRowsGoToTheCard) {
    test::TempDir dir;
    fs::create_directory(dir / "prog");
    setTime(dir / "prog", localNoon(2020, 7, 1));
    Context ctx;
    auto boxes = std::make_unique<test::ScriptedDialogs>();
    auto* b = boxes.get();
    ctx.dialogs = std::move(boxes);
    std::vector<SoftRow> programs = {{"Old", "", "0000", "01.01.2020", "/x"}};
    std::vector<ScanRow> rows = {{0, "A", "Acme", (dir / "prog").string(), "a.exe", "", ""},
                                 {0, "B", "", "/gone", "b.exe", "", ""}};

    // With no row marked, the call shows the stop box, returns an empty result and leaves programs
    // unchanged.
    EXPECT_TRUE(EXETOKART(ctx, programs, rows).empty());
    EXPECT_EQ(b->boxes,
              (std::vector<test::RecordedBox>{{"stop", "Kestrova-VQ", "Нет отмеченных программ"}}));
    EXPECT_EQ(programs.size(), 1u);

    rows[0].mark = 1;
    rows[1].mark = 1;
    // Each marked row is appended with its description, company, an empty third field, the date of
    // its folder and the folder. A folder that no longer exists gives the blank date "  .  .    ".
    EXETOKART(ctx, programs, rows);
    // Nothing is de-duplicated, so a second call appends both rows again.
    EXETOKART(ctx, programs, rows);  // again: the same rows again
    const std::vector<SoftRow> want = {
        {"Old", "", "0000", "01.01.2020", "/x"},
        {"A", "Acme", "", "01.07.2020", (dir / "prog").string()},
        {"B", "", "", "  .  .    ", "/gone"},
        {"A", "Acme", "", "01.07.2020", (dir / "prog").string()},
        {"B", "", "", "  .  .    ", "/gone"},
    };
    EXPECT_EQ(programs, want);
    // Only the earlier stop box was recorded, so a successful transfer shows no box.
    EXPECT_EQ(b->boxes.size(), 1u);
}
