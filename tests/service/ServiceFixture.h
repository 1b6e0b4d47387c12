/*
 * A workstation for the service tests, filled with fixed records. The constructor opens it and
 * adds three kinds of work, two equipment types and one model. computer, device and work each
 * append one record to COMP, DOPO or SRVC and return that record's number. computerWorks and
 * deviceWorks build the usual data from those helpers. january and the tests' own answerForm calls
 * are made before the call that shows the dialog. expectGoldenPage compares a written page with
 * its stored copy.
 */
#pragma once
// A workstation with kinds of work, equipment types and models, computers, devices and service
// works of both kinds, and helpers to look at SRVC and at the pages written.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "SourcePaths.h"
#include "shared/Files.h"
#include "support/Workstation.h"

namespace kvq::test {

// The values of one SRVC record, in the order work() writes them. A default date is empty, which
// gives a work with no date. A category other than 1 or 2 stands for imported data that has no
// category name.
struct Work {
    std::string type;  // ID_T
    std::string object;
    std::string name;
    std::string inv;
    dbf::Date date;
    std::string kind;  // ID_SRVC
    double category = 1;
    std::string performer;
    std::string description;
};

class ServiceSetup : public Workstation {
  public:
    // Two kind names and the block name "Сервер <main>" contain <, > and &, so the pages show how
    // such text is written. By name the kinds sort as Замена…, Профилактика, Ремонт, and the forms
    // count on that order.
    ServiceSetup() {
        open();
        addRef("SSRVC", "0001", "Ремонт");
        addRef("SSRVC", "0002", "Профилактика");
        addRef("SSRVC", "0003", "Замена <деталей> & чистка");
        addRef("DOPT", "0001", "Принтер");
        addRef("DOPT", "0002", "Монитор");
        addModel("0001", "0001", "LaserJet 1020");
    }

    // Returns the appended record's number, so the first computer is 1. The cabinet defaults to
    // "0000", which matters when COMP is filtered by CABIN_.
    uint32_t computer(const std::string& id, const std::string& block, const std::string& inv,
                      const std::string& cabinet = "0000") {
        auto& t = ctx.db.table("COMP");
        t.appendBlank();
        t.set("ID_", id);
        t.set("S_BLOK", block);
        t.set("INV_N", inv);
        t.set("CABIN_", cabinet);
        t.set("COUNT_", 1.0);
        return t.recno();
    }

    // An empty model code is allowed; the device is then named by its type alone.
    uint32_t device(const std::string& id, const std::string& type, const std::string& model,
                    const std::string& inv) {
        auto& t = ctx.db.table("DOPO");
        t.appendBlank();
        t.set("ID_DEV", id);
        t.set("ID_T", type);
        t.set("ID_M", model);
        t.set("INV_N", inv);
        t.set("COUNT_", 1.0);
        return t.recno();
    }

    // Every record gets COUNT_ 1. On a fresh setup computerWorks yields records 1 to 8, and
    // deviceWorks run after it yields 9 to 12.
    uint32_t work(const Work& w) {
        auto& t = ctx.db.table("SRVC");
        t.appendBlank();
        t.set("ID_T", w.type);
        t.set("ID_COMP", w.object);
        t.set("NAME_", w.name);
        t.set("INV_N", w.inv);
        t.set("DATE_", w.date);
        t.set("ID_SRVC", w.kind);
        t.set("ISP_TYPE", w.category);
        t.set("ISP_", w.performer);
        t.set("DESCR_", w.description);
        t.set("COUNT_", 1.0);
        return t.recno();
    }

    // Two computers and works on them, in January 2024 and around it.
    void computerWorks() {
        // Of the eight works, January 2024 holds records 1, 2, 3, 6 and 8; its first and last day
        // are both inside. Record 3 has kind 0009, which SSRVC does not list. Record 4 falls after
        // the month, record 5 has no date and record 7 falls before.
        computer("c4000000001", "Сервер <main>", "INV-1");
        computer("c4000000002", "Бухгалтерия", "INV-2");
        // Every computer work has type 9999, the same value the form writes for computers.
        const std::string pc = "9999";
        work({pc,
              "c4000000001",
              "Сервер <main>",
              "INV-1",
              {2024, 1, 10},
              "0001",
              1,
              "Иванов И.И.",
              "Замена блока питания"});
        work({pc,
              "c4000000002",
              "Бухгалтерия",
              "INV-2",
              {2024, 1, 1},
              "0002",
              2,
              "ООО \"Сервис\"",
              "Чистка & смазка"});
        work({pc,
              "c4000000001",
              "Сервер <main>",
              "INV-1",
              {2024, 1, 31},
              "0009",
              1,
              "Петров",
              "Настройка"});
        work({pc,
              "c4000000002",
              "Бухгалтерия",
              "INV-2",
              {2024, 2, 1},
              "0001",
              2,
              "Сидоров",
              "После периода"});
        work({pc, "c4000000001", "Сервер <main>", "INV-1", {}, "0002", 1, "Петров", "Без даты"});
        work({pc,
              "c4000000002",
              "Бухгалтерия",
              "INV-2",
              {2024, 1, 15},
              "0003",
              2,
              "Сидоров",
              "Замена кулера"});
        work({pc,
              "c4000000001",
              "Сервер <main>",
              "INV-1",
              {2023, 12, 31},
              "0001",
              1,
              "Иванов",
              "До периода"});
        work({pc,
              "c4000000001",
              "Сервер <main>",
              "INV-1",
              {2024, 1, 20},
              "0001",
              1,
              "Иванов",
              "Чистка"});
    }

    // Devices of two known types and one unknown, and works on them.
    void deviceWorks() {
        // Device 2 has no model. The third work names d4000000009 with type 0007; neither appears
        // in DOPO or DOPT.
        device("d4000000001", "0001", "0001", "P-1");
        device("d4000000002", "0002", "", "M-1");
        work({"0002",
              "d4000000002",
              "Монитор ",
              "M-1",
              {2024, 1, 5},
              "0001",
              2,
              "Сервис-центр",
              "Замена матрицы"});
        work({"0001",
              "d4000000001",
              "Принтер LaserJet 1020",
              "P-1",
              {2024, 1, 12},
              "0002",
              1,
              "Иванов",
              "Чистка"});
        work({"0007",
              "d4000000009",
              "Сканер",
              "S-9",
              {2024, 1, 20},
              "0009",
              1,
              "Петров",
              "Калибровка"});
        work({"0001",
              "d4000000001",
              "Принтер LaserJet 1020",
              "P-1",
              {2024, 1, 25},
              "0001",
              2,
              "Сервис-центр",
              "Замена барабана"});
    }

    // Answers the period dialog with January 2024.
    void january() {
        // Must be set before the report that asks for the period, because the queued answer is
        // used by the next form.
        dialogs->answerForm(std::vector<FormValue>{dbf::Date{2024, 1, 1}, dbf::Date{2024, 1, 31}});
    }
};

// The expected page of tests/data/service; a differing page is left beside the build as
// <name>.actual.html for a look.
inline void expectGoldenPage(const std::filesystem::path& page, const std::string& golden) {
    const std::string actual = readFile(page);
    const std::string expected =
        readFile(std::filesystem::path(KVQ_TEST_DATA) / "service" / golden);
    // The actual page is saved before the assertions, so a failing page can still be opened and
    // compared.
    if (actual != expected) {
        writeFile(std::filesystem::current_path() / (golden + ".actual.html"), actual);
    }
    // Guards against an empty golden file matching a page that is also empty.
    ASSERT_FALSE(expected.empty()) << golden;
    EXPECT_TRUE(actual == expected) << golden << " differs from the page written";
}

}  // namespace kvq::test
