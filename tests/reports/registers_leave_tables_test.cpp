// The fixed registers read the tables and change none of them: the files of DATA are the same
// bytes afterwards, unknown licence codes included (they are counted as "0000" on the page only).
#include <gtest/gtest.h>

#include <map>

#include "ReportsFixture.h"
#include "reports/SoftwareRegisters.h"
#include "reports/SummaryRegisters.h"

namespace kvq::reports {
namespace {

namespace fs = std::filesystem;

std::map<std::string, std::string> tablesOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& e : fs::directory_iterator(folder)) {
        files[e.path().filename().string()] = test::readFile(e.path());
    }
    return files;
}

TEST(Registers, LeaveEveryTableAsItWas) {
    const std::pair<const char*, void (*)(Context&, const std::string&)> registers[] = {
        {"computers with programs", REPKESTROVAH}, {"programs of the organisation", REPSOFTH},
        {"programs by computer", REPSOFTCOMPH},    {"computers with equipment", REPCOMPDOPO},
        {"programs by licence", REPSOFTLICH},      {"operating systems", REPOSH},
    };
    for (const auto& [what, report] : registers) {
        SCOPED_TRACE(what);
        test::ReportsData d;
        d.mark(2);
        d.ws.ctx.db.commit();
        const auto before = tablesOf(d.ws.ctx.PATHDATA);
        report(d.ws.ctx, "Реестр");
        d.ws.ctx.db.commit();
        EXPECT_EQ(tablesOf(d.ws.ctx.PATHDATA), before);
    }
}

}  // namespace
}  // namespace kvq::reports
