// The fixed registers: whole pages against their expected files, one table of cases per
// register, and where COMP stands afterwards.
#include <gtest/gtest.h>

#include <functional>

#include "ReportsFixture.h"
#include "reports/SoftwareRegisters.h"
#include "reports/SummaryRegisters.h"
#include "support/OwnMounts.h"

namespace kvq::reports {
namespace {

namespace fs = std::filesystem;
using test::ReportsData;

using Register = void (*)(Context&, const std::string&);

struct PageCase {
    const char* golden;
    Register report;
    std::function<void(ReportsData&)> setup;
};

void emptyTables(ReportsData& d) {
    for (const char* alias : {"COMP", "SOFT", "DOPO"}) {
        d.ws.ctx.db.table(alias).zap();
    }
}

class RegisterPages : public ::testing::TestWithParam<PageCase> {};

TEST_P(RegisterPages, PageIsTheExpectedFile) {
    ReportsData d;
    const PageCase& c = GetParam();
    if (c.setup) {
        c.setup(d);
    }
    c.report(d.ws.ctx, "Реестр");
    test::expectPage(d.page("Реестр"), c.golden);
    EXPECT_EQ(d.ws.desktop->opened.size(), 1u);
    EXPECT_TRUE(d.ws.dialogs->boxes.empty());
}

const PageCase kPages[] = {
    // Computers with their programs: marks, filter and order of the list.
    {"kestrova_all.html", REPKESTROVAH, {}},
    {"kestrova_marked.html", REPKESTROVAH,
     [](ReportsData& d) {
         d.mark(2);
         d.mark(4);
     }},
    // The mark on a computer the filter hides does not count; the list's order holds.
    {"kestrova_filter_sorted.html", REPKESTROVAH,
     [](ReportsData& d) {
         d.mark(2);
         d.filterCabinet(1);
         d.sortByName();
     }},
    {"kestrova_empty.html", REPKESTROVAH, emptyTables},
    // Programs of the organisation: marks and filter ignored, names differing in case apart.
    {"softh_all.html", REPSOFTH,
     [](ReportsData& d) {
         d.mark(1);
         d.filterCabinet(2);
     }},
    {"softh_empty.html", REPSOFTH, emptyTables},
    // Programs by computer: a computer hidden by the filter (or missing) has no name.
    {"softcomp_all.html", REPSOFTCOMPH, {}},
    {"softcomp_filter.html", REPSOFTCOMPH, [](ReportsData& d) { d.filterCabinet(1); }},
    {"softcomp_empty.html", REPSOFTCOMPH, emptyTables},
    // Each computer's programs one after another, as an import writes them (one computer in two
    // runs, one hidden by the filter, one not in COMP).
    {"softcomp_runs.html", REPSOFTCOMPH,
     [](ReportsData& d) {
         d.ws.ctx.db.table("SOFT").zap();
         const std::pair<const char*, std::vector<const char*>> runs[] = {
             {"c0000000001", {"Office", "Browser", "Tool & Co", "Browser", "Editor"}},
             {"c0000000002", {"Office", "office", "Editor", "Viewer"}},
             {"c0000009999", {"Orphan", "Office"}},
             {"c0000000003", {"Office", "Viewer", "Browser"}},
             {"c0000000001", {"Viewer", "Office"}},
         };
         int day = 0;
         for (const auto& [computer, programs] : runs) {
             for (const char* program : programs) {
                 ++day;
                 d.addProgram(computer, program, day % 3 == 0 ? "0002" : "0001", {2020, 1, day},
                              std::string("/opt/") + program);
             }
         }
         d.filterCabinet(2);
     }},
    // Computers with equipment: devices in DOPO's current order, unknown type and model.
    {"compdopo_all.html", REPCOMPDOPO, {}},
    {"compdopo_dopo_order.html", REPCOMPDOPO,
     [](ReportsData& d) {
         d.ws.ctx.db.table("DOPO").setOrder(
             "inv", [](const dbf::Table& t) { return dbf::Key{t.get("INV_N")}; });
     }},
    {"compdopo_marked.html", REPCOMPDOPO, [](ReportsData& d) { d.mark(3); }},
    {"compdopo_empty.html", REPCOMPDOPO, emptyTables},
    // Programs by licence: unknown and empty codes under "0000", marks and filter ignored.
    {"softlic_all.html", REPSOFTLICH,
     [](ReportsData& d) {
         d.mark(1);
         d.filterCabinet(1);
     }},
    // Without a licence list every code is unknown.
    {"softlic_no_list.html", REPSOFTLICH, [](ReportsData& d) { d.ws.ctx.ASPISLIC.clear(); }},
    {"softlic_empty.html", REPSOFTLICH, emptyTables},
    // Operating systems: the list's filter applies, the marks do not.
    {"os_all.html", REPOSH, [](ReportsData& d) { d.mark(2); }},
    {"os_filter.html", REPOSH, [](ReportsData& d) { d.filterCabinet(2); }},
    {"os_empty.html", REPOSH, emptyTables},
};

INSTANTIATE_TEST_SUITE_P(Registers, RegisterPages, ::testing::ValuesIn(kPages),
                         [](const auto& info) {
                             std::string name = info.param.golden;
                             return name.substr(0, name.find('.'));
                         });

// Under a filter of SOFT a computer's rows are found by a pass over SOFT, not through the
// records it holds by ID_COMP: the same page.
TEST(RegisterPagesUnderASoftFilter, ComputersWithProgramsIsTheSamePage) {
    ReportsData d;
    d.ws.ctx.db.table("SOFT").setFilter([](const dbf::Table&) { return true; });
    REPKESTROVAH(d.ws.ctx, "Реестр");
    test::expectPage(d.page("Реестр"), "kestrova_all.html");
}

// Where COMP stands after each register: record, order, filter and the current table.
struct StateCase {
    const char* name;
    Register report;
    uint32_t recno;     // after the register
    const char* order;  // current order of COMP after it
};

class ComputerTableAfter : public ::testing::TestWithParam<StateCase> {};

TEST_P(ComputerTableAfter, StandsWhereTheRegisterLeavesIt) {
    ReportsData d;
    auto& db = d.ws.ctx.db;
    d.filterCabinet(2);  // computers 2 and 4
    d.sortByName();
    auto& comp = db.table("COMP");
    comp.go(4);
    db.select("DOPO");
    const StateCase& c = GetParam();
    c.report(d.ws.ctx, "Реестр");
    EXPECT_EQ(comp.recno(), c.recno);
    EXPECT_EQ(comp.currentOrder(), c.order);
    EXPECT_TRUE(comp.hasFilter());
    EXPECT_EQ(db.table("SOFT").currentOrder(), "");
    if (c.report == REPSOFTLICH || c.report == REPOSH) {
        EXPECT_EQ(&db.current(), &comp);
    } else {
        EXPECT_EQ(&db.current(), &db.table("DOPO"));
    }
    // No summary table is left anywhere.
    for (const fs::path& folder : {d.ws.ctx.PATHTMP, fs::current_path()}) {
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string f = e.path().filename().string();
            EXPECT_EQ(f.find(".dbf"), std::string::npos) << e.path();
        }
    }
    EXPECT_FALSE(db.isOpen("SLI"));
    EXPECT_FALSE(db.isOpen("SC"));
}

const StateCase kStates[] = {
    {"Kestrova", REPKESTROVAH, 4, "itmp"},
    {"SoftTotals", REPSOFTH, 4, "itmp"},
    {"SoftByComputer", REPSOFTCOMPH, 4, "itmp"},
    {"Equipment", REPCOMPDOPO, 4, "itmp"},
    {"Licences", REPSOFTLICH, 4, "itmp"},
    // First record in table order under the filter; the list's sort is gone.
    {"OperatingSystems", REPOSH, 2, ""},
};

INSTANTIATE_TEST_SUITE_P(Registers, ComputerTableAfter, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(OperatingSystemRegister, TotalOfThousandIsWrittenInFull) {
    ReportsData d;
    for (int i = 0; i < 1000; ++i) {
        d.addMachine({{"c1" + std::to_string(1000000000 + i).substr(1), "", "N", "", "", 0, ""},
                      "Many",
                      "M",
                      "",
                      ""});
    }
    REPOSH(d.ws.ctx, "Реестр");
    const std::string page = text::fromCp1251(test::readFile(d.page("Реестр")));
    EXPECT_NE(page.find("> Many&nbsp;&nbsp; Всего - 1000 </td>"), std::string::npos);
    EXPECT_NE(page.find("> Linux&nbsp;&nbsp; Всего -   2 </td>"), std::string::npos);
}

// Many distinct licence codes, each a run of its own: a program whose code comes after them
// still goes under its licence's caption, in memory as through scratch files.
TEST(LicenceRegister, CodeMetAfterManyOthersKeepsItsGroup) {
    ReportsData d;
    d.ws.addRef("SLIC", "0003", "Поздняя");
    reg::loadReferenceLists(d.ws.ctx);
    constexpr int kCodes = 66000;
    for (int i = 0; i < kCodes; ++i) {
        std::string code;
        for (int v = i, digit = 0; digit < 4; ++digit, v /= 20) {
            code += static_cast<char>('A' + v % 20);
        }
        d.addProgram("c0000000001", "Many", code, {}, "");
    }
    d.addProgram("c0000000002", "Late", "0003", {}, "");
    REPSOFTLICH(d.ws.ctx, "Реестр");
    const std::string page = text::fromCp1251(test::readFile(d.page("Реестр")));
    const size_t caption = page.find("Поздняя&nbsp;&nbsp;&nbsp;&nbsp; Всего - 1 <");
    ASSERT_NE(caption, std::string::npos);
    // Its row under it, and no caption after it.
    const size_t row = page.find("Late", caption);
    ASSERT_NE(row, std::string::npos);
    EXPECT_EQ(page.find("Всего", row), std::string::npos);
    EXPECT_NE(page.find("Лицензия не определена&nbsp;&nbsp;&nbsp;&nbsp; Всего - 66004 <"),
              std::string::npos);
    // Parts of a few hundred rows each.
    writeLicenceRegister(d.ws.ctx, "Реестр", 16u << 10);
    EXPECT_EQ(text::fromCp1251(test::readFile(d.page("Реестр"))), page);
}

// With room for a few rows only the totals go through scratch files beside the page: the same
// pages, and none of those files left.
// The registers that keep their groups or totals in a room of memory and past it in scratch
// files beside the page, and the box each stops with when those cannot be written.
struct RoomCase {
    const char* name;
    Register report;
    void (*write)(Context&, const std::string&, size_t);
};
const RoomCase kRoomed[] = {
    {"licences", REPSOFTLICH, writeLicenceRegister},
    {"software totals", REPSOFTH, writeSoftwareTotals},
    {"software by computer", REPSOFTCOMPH, writeSoftwareByComputer},
};

// One text for every register, naming the folder.
std::string stopTextOf(const RoomCase&, const Context& ctx) {
    return "Не удалось записать временный файл в папку " + ctx.PATHRPT.string() +
           ". Реестр не сформирован.";
}

size_t filesIn(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// A room of 200 bytes holds a few texts: every page is made of many parts merged.
TEST(RegistersPastTheirRoom, MergedFromScratchFilesMakeTheSamePages) {
    for (const RoomCase& r : kRoomed) {
        for (const PageCase& c : kPages) {
            if (c.report != r.report) {
                continue;
            }
            SCOPED_TRACE(c.golden);
            ReportsData d;
            if (c.setup) {
                c.setup(d);
            }
            r.write(d.ws.ctx, "Реестр", 200);
            test::expectPage(d.page("Реестр"), c.golden);
            EXPECT_TRUE(d.ws.dialogs->boxes.empty());
            EXPECT_EQ(filesIn(d.ws.ctx.PATHRPT), 1u);
        }
    }
}

TEST(RegistersPastTheirRoom, ScratchFileThatCannotBeMadeStopsWithoutAPage) {
    for (const RoomCase& r : kRoomed) {
        SCOPED_TRACE(r.name);
        ReportsData d;
        d.ws.ctx.PATHRPT = d.ws.dir / "missing";
        r.write(d.ws.ctx, "Реестр", 200);
        EXPECT_FALSE(fs::exists(d.page("Реестр")));
        EXPECT_TRUE(d.ws.desktop->opened.empty());
        ASSERT_EQ(d.ws.dialogs->boxes.size(), 1u);
        EXPECT_EQ(d.ws.dialogs->boxes[0].kind, "stop");
        EXPECT_EQ(d.ws.dialogs->boxes[0].text, stopTextOf(r, d.ws.ctx));
    }
}

// The scratch files on a full disk: the register's stop box, the old page kept and nothing
// else left beside it; once there is room the page is written.
TEST(RegistersPastTheirRoom, ScratchFilesOnAFullDiskLeaveTheOldPage) {
    for (const RoomCase& r : kRoomed) {
        SCOPED_TRACE(r.name);
        ReportsData d;
        const fs::path folder = d.ws.ctx.PATHRPT;
        const fs::path page = d.page("Реестр");
        std::string why;
        const auto result = test::inOwnMounts(
            [&]() -> std::string {
                std::string error;
                if (!test::mountSmallDisk(folder, 256u << 10, error)) {
                    return "skip " + error;
                }
                test::writeFile(page, "old");
                test::fillDisk(folder);
                test::Checks note;
                r.write(d.ws.ctx, "Реестр", 200);
                const auto& boxes = d.ws.dialogs->boxes;
                note("the register's stop box", boxes.size() == 1 && boxes[0].kind == "stop" &&
                                                    boxes[0].text == stopTextOf(r, d.ws.ctx));
                note("the old page kept", test::readFile(page) == "old");
                note("nothing else left", filesIn(folder) == 2);  // the page and the filler
                note("nothing opened", d.ws.desktop->opened.empty());
                fs::remove(folder / "filler");
                d.ws.dialogs->boxes.clear();
                r.write(d.ws.ctx, "Реестр", 200);
                note("written once there is room", d.ws.dialogs->boxes.empty() &&
                                                       test::readFile(page) != "old" &&
                                                       filesIn(folder) == 1);
                return note.text();
            },
            why);
        KVQ_EXPECT_OWN_MOUNTS_CHECKS(result, why);
    }
}

// The totals need no scratch folder: one that cannot be used does not matter (the licence
// register's totals past its room go beside the page).
TEST(SummaryRegisters, NeedNoScratchFolder) {
    for (Register report : {REPSOFTLICH, REPOSH}) {
        ReportsData d;
        // A file where the scratch folder should be.
        d.ws.ctx.PATHTMP = d.ws.dir / "scratch";
        test::writeFile(d.ws.ctx.PATHTMP, "x");
        report(d.ws.ctx, "Реестр");
        EXPECT_TRUE(fs::is_regular_file(d.page("Реестр")));
        EXPECT_EQ(d.ws.desktop->opened.size(), 1u);
        EXPECT_TRUE(d.ws.dialogs->boxes.empty());
    }
}

// A table without the number to total (or a field of the key) gets the stop box, no page.
TEST(SummaryRegisters, SummaryThatCannotBeMadeStopsWithoutAPage) {
    for (const auto& [report, alias] :
         {std::pair<Register, const char*>{REPSOFTLICH, "SOFT"}, {REPOSH, "COMP"}}) {
        ReportsData d;
        Context& ctx = d.ws.ctx;
        ctx.db.close(alias);
        const fs::path file = d.ws.dir / "nocount.dbf";
        dbf::Workspace::create(file, {{"ID_LIC", dbf::FieldType::Character, 4, 0},
                                      {"NAME_", dbf::FieldType::Character, 20, 0},
                                      {"OS_NAME", dbf::FieldType::Character, 20, 0},
                                      {"OS_ID", dbf::FieldType::Character, 20, 0},
                                      {"ID_", dbf::FieldType::Character, 11, 0},
                                      {"COUNT_", dbf::FieldType::Character, 5, 0}});
        ctx.db.open(file, alias).appendBlank();
        report(ctx, "Реестр");
        EXPECT_FALSE(fs::exists(d.page("Реестр")));
        EXPECT_TRUE(d.ws.desktop->opened.empty());
        ASSERT_EQ(d.ws.dialogs->boxes.size(), 1u);
        EXPECT_EQ(d.ws.dialogs->boxes[0].kind, "stop");
        EXPECT_EQ(d.ws.dialogs->boxes[0].caption, "Kestrova-VQ");
        EXPECT_EQ(ctx.db.table("SOFT").currentOrder(), "");
        EXPECT_EQ(&ctx.db.current(), &ctx.db.table("COMP"));
    }
}

TEST(RegisterPagesWrite, FailedWriteShowsStopBoxAndOpensNothing) {
    ReportsData d;
    fs::create_directories(d.page("Реестр"));  // a folder where the page should go
    REPSOFTH(d.ws.ctx, "Реестр");
    EXPECT_TRUE(d.ws.desktop->opened.empty());
    ASSERT_EQ(d.ws.dialogs->boxes.size(), 1u);
    EXPECT_EQ(d.ws.dialogs->boxes[0].kind, "stop");
}

}  // namespace
}  // namespace kvq::reports
