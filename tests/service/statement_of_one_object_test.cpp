// The statement of works lists the works of the current record's object only, found by its
// identifier: another device of the same model (the same name in SRVC) keeps its works apart.
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "service/ServiceReports.h"

namespace kvq::service {
namespace {

TEST(ServiceStatement, ListsOnlyTheWorksOfThatDevice) {
    test::ServiceSetup s;
    s.deviceWorks();
    // A second printer of the same model, with works of its own.
    s.device("d4000000003", "0001", "0001", "P-3");
    s.work({"0001",
            "d4000000003",
            "Принтер LaserJet 1020",
            "P-3",
            {2024, 1, 7},
            "0001",
            1,
            "Петров",
            "Другой принтер"});
    ServiceSession session(s.ctx, ServiceKind::Devices);
    auto& t = session.table();
    ASSERT_TRUE(t.locate([](const dbf::Table& r) {
        return r.getTrimmed("ID_COMP") == "d4000000001" && r.getTrimmed("DESCR_") == "Чистка";
    }));
    const uint32_t current = t.recno();
    const std::filesystem::path page = REPSERVISCOMPDEV(session);
    ASSERT_FALSE(page.empty());
    test::expectGoldenPage(page, "statement-device.html");
    EXPECT_EQ(t.recno(), current);
}

}  // namespace
}  // namespace kvq::service
