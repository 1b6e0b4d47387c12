/*
 * ReportsData builds the installation in a Workstation as soon as it is constructed. It adds the
 * reference lists and models, then the machines, each of whose OS fields and IP address are set
 * right after the computer is appended. It then appends programs and devices straight to SOFT and
 * DOPO, puts COMP on its first record and loads the reference lists. Tests then mark computers,
 * set the list's cabinet filter or name order, write pages at the paths page() gives, and hand
 * them to expectPage.
 */
#pragma once
// A small installation for the registers: reference lists with a name to escape, four
// computers, programs (one installed twice, one on a computer that is not in COMP, licence
// codes that are not in the list), devices (one of a deleted type, one standalone), and the
// comparison of a written page with its expected file in tests/data/reports.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "SourcePaths.h"
#include "platform/text/Cp1251.h"
#include "register/ComputerOps.h"
#include "shared/Files.h"
#include "support/Workstation.h"

namespace kvq::test {

// A computer plus the operating system fields that addMachine writes into COMP after appending it;
// the OS date is kept as text.
struct Machine {
    Computer c;
    std::string os, osId, osDate, osLic;
};

class ReportsData {
  public:
    ReportsData() {
        ws.open();
        // The lists and models come first so they are in place when loadReferenceLists runs at the
        // end.
        ws.addRef("SLIC", "0001", "OEM");
        ws.addRef("SLIC", "0002", "GPL & <free>");
        ws.addRef("SCAB", "0001", "Кабинет 101");
        ws.addRef("SCAB", "0002", "Бухгалтерия");
        ws.addRef("SOTL", "0001", "Иванов И.И.");
        ws.addRef("DOPT", "0001", "Принтер");
        ws.addRef("DOPT", "0002", "Монитор");
        ws.addModel("0001", "0001", "LaserJet");
        ws.addModel("0002", "0002", "ViewSonic");

        addMachine({{"c0000000001", "INV-1", "PC-ALPHA", "0002", "0001", 0, ""},
                    "Windows 10",
                    "W10-A",
                    "01.02.2020",
                    "0001"});
        // PC-<B> needs escaping on a page, and its OS licence 0009 is not in SLIC.
        addMachine({{"c0000000002", "INV-2", "PC-<B>", "0001", "", 0, ""},
                    "Linux",
                    "L-1",
                    "03.04.2021",
                    "0009"});
        // No OS licence here; the fourth machine uses 0002, the name with & and <free>.
        addMachine({{"c0000000003", "INV-3", "PC-GAMMA", "0002", "", 0, ""},
                    "Windows 10",
                    "W10-C",
                    "05.06.2022",
                    ""});
        addMachine({{"c0000000004", "INV-4", "PC-DELTA", "0001", "0001", 0, ""},
                    "Linux",
                    "L-2",
                    "07.08.2023",
                    "0002"});

        addProgram("c0000000001", "Office", "0001", {2020, 1, 10}, "/opt/office");
        addProgram("c0000000002", "Office", "0001", {2021, 2, 11}, "/opt/office");
        // Browser goes onto the first computer twice, with different dates and paths.
        addProgram("c0000000001", "Browser", "0000", {2020, 3, 12}, "/opt/browser");
        // A lower-case office under licence 0002.
        addProgram("c0000000003", "office", "0002", {2022, 4, 13}, "/usr/office");
        // Licence 0007 is not in SLIC, and the name needs escaping.
        addProgram("c0000000002", "Tool & Co", "0007", {2021, 5, 14}, "/opt/tool");
        addProgram("c0000000001", "Browser", "0000", {2020, 6, 15}, "/home/browser");
        // No computer with this identifier is in COMP; licence and date are empty.
        addProgram("c0000009999", "Orphan", "", {}, "/opt/orphan");
        addProgram("c0000000004", "Office", "0002", {2023, 7, 16}, "/opt/office");

        addDevice("d0000000001", "c0000000001", "0001", "0001", "P-2", {2020, 1, 1});
        // Type 0009 is not in DOPT.
        addDevice("d0000000002", "c0000000003", "0009", "0002", "M-1", {2022, 2, 2});
        // Standalone: no computer.
        addDevice("d0000000003", "", "0002", "0002", "M-9", {2019, 3, 3});
        // Model 0009 is not among the models, and the date is empty.
        addDevice("d0000000004", "c0000000001", "0002", "0009", "P-1", {});

        // COMP stands on its first record before the lists load, which is the state every test
        // starts from.
        ws.ctx.db.table("COMP").goTop();
        reg::loadReferenceLists(ws.ctx);
    }

    // Relies on addComputer leaving COMP on the appended record, so the sets below reach that
    // computer.
    void addMachine(const Machine& m) {
        ws.addComputer(m.c);
        auto& t = ws.ctx.db.table("COMP");
        t.set("OS_NAME", m.os);
        t.set("OS_ID", m.osId);
        t.set("OS_DATE", m.osDate);
        t.set("OS_LIC", m.osLic);
        // The address ends in the identifier's last character: c0000000003 gives 10.0.0.3.
        t.set("IP_ADDR", "10.0.0." + m.c.id.substr(m.c.id.size() - 1));
    }

    void addProgram(const std::string& comp, const std::string& name, const std::string& lic,
                    dbf::Date date, const std::string& path) {
        auto& t = ws.ctx.db.table("SOFT");
        // appendBlank makes the new record current for the sets; each program counts once.
        t.appendBlank();
        t.set("ID_COMP", comp);
        t.set("NAME_", name);
        t.set("ID_LIC", lic);
        t.set("DATE_", date);
        t.set("PATH_", path);
        t.set("COUNT_", 1.0);
    }

    void addDevice(const std::string& id, const std::string& comp, const std::string& type,
                   const std::string& model, const std::string& inv, dbf::Date date) {
        auto& t = ws.ctx.db.table("DOPO");
        t.appendBlank();
        t.set("ID_DEV", id);
        t.set("ID_COMP", comp);
        t.set("ID_T", type);
        t.set("ID_M", model);
        t.set("INV_N", inv);
        t.set("DATE_", date);
        t.set("COUNT_", 1.0);
    }

    // Sets the mark on the given record and goes back to the one that was current, so a test's
    // chosen position survives.
    void mark(uint32_t recno) {
        auto& t = ws.ctx.db.table("COMP");
        const uint32_t saved = t.recno();
        t.go(recno);
        t.set("M_", 1.0);
        t.go(saved);
    }
    // The list's filter on a cabinet, as the filter window sets it (index in ASPISCAB).
    void filterCabinet(int index) {
        reg::applyFilter(ws.ctx, reg::FilterChoice{reg::FilterOption::Cabinet, index});
    }
    // A header click on the computer name column.
    void sortByName() {
        // The order is named itmp; the filtered page expects COMP to still be in it after writing.
        ws.ctx.db.table("COMP").setOrder(
            "itmp", [](const dbf::Table& t) { return dbf::Key{t.get("COMP_NAME")}; });
    }

    std::filesystem::path page(const std::string& name) const {
        // Pages go under PATHRPT with .html added: page("x") is PATHRPT/x.html.
        return ws.ctx.PATHRPT / (name + ".html");
    }

    Workstation ws;
};

// The page decoded from Windows-1251 against tests/data/reports/<golden>; with
// KVQ_UPDATE_GOLDEN set the expected file is written instead.
inline void expectPage(const std::filesystem::path& written, const std::string& golden) {
    ASSERT_TRUE(std::filesystem::exists(written)) << written;
    const std::string got = text::fromCp1251(readFile(written));
    const std::filesystem::path expected =
        std::filesystem::path(KVQ_TEST_DATA) / "reports" / golden;
    // With the variable set the page overwrites the expected file, so the comparison below then
    // passes.
    if (std::getenv("KVQ_UPDATE_GOLDEN") != nullptr) {
        writeFile(expected, got);
    }
    // The expected file holds the decoded text, so it is read without conversion.
    EXPECT_EQ(readFile(expected), got) << "page differs from " << expected;
}

}  // namespace kvq::test
