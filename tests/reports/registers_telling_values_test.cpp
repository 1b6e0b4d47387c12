// The fixed registers on data that shows a slip the usual fixture hides: two computers with
// the same operating system and identifier, programs under the reserved licence entry's own
// code, and an install folder that needs escaping. Whole pages against their expected files.
#include <gtest/gtest.h>

#include <functional>

#include "ReportsFixture.h"
#include "reports/SoftwareRegisters.h"
#include "reports/SummaryRegisters.h"

namespace kvq::reports {
namespace {

using test::ReportsData;

struct TellingCase {
    const char* golden;
    void (*report)(Context&, const std::string&);
    std::function<void(ReportsData&)> setup;
};

void PrintTo(const TellingCase& c, std::ostream* os) {
    *os << c.golden;
}

void setField(ReportsData& d, const char* alias, uint32_t recno, const char* field,
              const std::string& value) {
    auto& t = d.ws.ctx.db.table(alias);
    t.go(recno);
    t.set(field, value);
}

class TellingPages : public ::testing::TestWithParam<TellingCase> {};

TEST_P(TellingPages, PageIsTheExpectedFile) {
    ReportsData d;
    const TellingCase& c = GetParam();
    c.setup(d);
    c.report(d.ws.ctx, "Реестр");
    test::expectPage(d.page("Реестр"), c.golden);
}

const TellingCase kTelling[] = {
    // One row per computer: PC-GAMMA gets PC-ALPHA's system and identifier, and both stay.
    {"os_same_name_and_id.html", REPOSH,
     [](ReportsData& d) { setField(d, "COMP", 3, "OS_ID", "W10-A"); }},
    // The same computer identifier too: one row, counted twice in its group's total.
    {"os_same_computer_id.html", REPOSH,
     [](ReportsData& d) {
         setField(d, "COMP", 3, "OS_ID", "W10-A");
         setField(d, "COMP", 3, "ID_", "c0000000001");
     }},
    // Names that differ by case only are groups of their own, though the order by name and
    // identifier puts their rows between each other's.
    {"os_names_by_case.html", REPOSH,
     [](ReportsData& d) {
         setField(d, "COMP", 3, "OS_NAME", "windows 10");
         setField(d, "COMP", 3, "OS_ID", "W10-B");
         setField(d, "COMP", 4, "OS_NAME", "Windows 10");
         setField(d, "COMP", 4, "OS_ID", "W10-C");
     }},
    // Leading blanks do not count in the group: PC-DELTA's row, first in the order, opens
    // the group of "Linux".
    {"os_name_leading_blanks.html", REPOSH,
     [](ReportsData& d) { setField(d, "COMP", 4, "OS_NAME", "  Linux"); }},
    // Without programs of an empty code the reserved entry's code "0000" opens its group,
    // which is still labelled as the kinds not determined, not with the entry's own name.
    {"softlic_reserved_code.html", REPSOFTLICH,
     [](ReportsData& d) { setField(d, "SOFT", 7, "ID_LIC", "0001"); }},
    // The install folder is text of the page, not markup.
    {"softcomp_folder_escaped.html", REPSOFTCOMPH,
     [](ReportsData& d) { setField(d, "SOFT", 1, "PATH_", "/opt/R&D <new>"); }},
};

INSTANTIATE_TEST_SUITE_P(Registers, TellingPages, ::testing::ValuesIn(kTelling),
                         [](const auto& info) {
                             std::string name = info.param.golden;
                             return name.substr(0, name.find('.'));
                         });

}  // namespace
}  // namespace kvq::reports
