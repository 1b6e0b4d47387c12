// The service documents as whole pages, the period dialog, and what they leave of SRVC.
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "service/Period.h"
#include "service/ServiceReports.h"

namespace kvq::service {
namespace {

using test::ServiceSetup;

// Both ends of the period count, a one-day period holds exactly its own day, and an empty date is
// never inside.
TEST(ServicePeriod, BothEndsBelongAndWorksWithoutADateNever) {
    const Period p{{2024, 1, 1}, {2024, 1, 31}};
    EXPECT_TRUE(p.contains({2024, 1, 1}));
    EXPECT_TRUE(p.contains({2024, 1, 31}));
    EXPECT_TRUE(p.contains({2024, 1, 15}));
    EXPECT_FALSE(p.contains({2023, 12, 31}));
    EXPECT_FALSE(p.contains({2024, 2, 1}));
    EXPECT_FALSE(p.contains({}));
    const Period day{{2024, 3, 8}, {2024, 3, 8}};
    EXPECT_TRUE(day.contains({2024, 3, 8}));
    EXPECT_FALSE(day.contains({2024, 3, 9}));
}

// Each case gets a fresh setup. Whatever the answer, the form offers 2024-01-01 to 2024-02-14. A
// start after the end, or an empty start, is refused with a stop box and gives no period. A cancel
// gives no period as well.
TEST(ServicePeriod, DialogOffersTheYearSoFarAndRefusesAWrongPeriod) {
    struct Case {
        const char* what;
        FormResult answer;
        std::optional<Period> expected;
        bool refused;
    };
    const Case cases[] = {
        {"cancel", std::nullopt, std::nullopt, false},
        {"start after end", std::vector<FormValue>{dbf::Date{2024, 2, 2}, dbf::Date{2024, 2, 1}},
         std::nullopt, true},
        {"empty start", std::vector<FormValue>{dbf::Date{}, dbf::Date{2024, 2, 1}}, std::nullopt,
         true},
        {"one day", std::vector<FormValue>{dbf::Date{2024, 2, 1}, dbf::Date{2024, 2, 1}},
         Period{{2024, 2, 1}, {2024, 2, 1}}, false},
        {"year so far", std::vector<FormValue>{dbf::Date{2024, 1, 1}, dbf::Date{2024, 2, 14}},
         Period{{2024, 1, 1}, {2024, 2, 14}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        test::ServiceSetup s;
        s.dialogs->answerForm(c.answer);
        const std::optional<Period> got = SETPERIODDATE(s.ctx);
        ASSERT_EQ(got.has_value(), c.expected.has_value());
        if (got) {
            EXPECT_EQ(got->start, c.expected->start);
            EXPECT_EQ(got->end, c.expected->end);
        }
        const FormRequest& form = s.dialogs->formRequests.at(0);
        EXPECT_EQ(form.title, "Установка периода");
        EXPECT_EQ(form.okCaption, "Применить");
        EXPECT_EQ(form.cancelCaption, "Отмена");
        ASSERT_EQ(form.fields.size(), 2u);
        EXPECT_EQ(form.fields[0].label, "Начало периода");
        EXPECT_EQ(form.fields[1].label, "Конец периода");
        EXPECT_EQ(std::get<dbf::Date>(form.fields[0].value), (dbf::Date{2024, 1, 1}));
        EXPECT_EQ(std::get<dbf::Date>(form.fields[1].value), (dbf::Date{2024, 2, 14}));
        const test::RecordedBox wrong{"stop", "Kestrova-VQ", "Неверно выбран период"};
        // Whether the answer was refused is read from the last box shown.
        EXPECT_EQ(s.dialogs->boxes.back() == wrong, c.refused);
    }
}

// One document of the computer window: its golden page, SRVC back on its record, and whether
// the window's date sort survived it.
struct DocumentCase {
    // The file name under tests/data/service that the page must match.
    const char* golden;
    std::filesystem::path (*make)(ServiceSession&);
    // If set, the document asks for the period, and january() must answer before make runs.
    bool asksPeriod;
    // False when the document leaves SRVC with no order, so the date sort set by the header click
    // is gone.
    bool keepsSort;
};

// Each document gets its own setup. Column 3 sorts by date, and record 3 (the 31 January work with
// unlisted kind 0009) is made current. The document must end with that record current again and
// exactly one page opened in PATHRPT.
TEST(ServiceReports, ComputerDocumentsAsWholePages) {
    const DocumentCase cases[] = {
        {"statement.html", REPSERVISCOMPDEV, false, true},
        {"register1.html", REPSERVIS1, true, true},
        {"register2.html", REPSERVIS2, true, true},
        {"by-category.html", REPSERVISKAT, true, false},
        {"by-kind.html", REPSERVISVIDR, true, false},
    };
    for (const DocumentCase& c : cases) {
        SCOPED_TRACE(c.golden);
        ServiceSetup s;
        s.computerWorks();
        ServiceSession session(s.ctx, ServiceKind::Computers);
        HCLICKSRVS(session, 3);
        auto& t = session.table();
        t.go(3);
        if (c.asksPeriod) {
            s.january();
        }
        const std::filesystem::path page = c.make(session);
        ASSERT_FALSE(page.empty());
        EXPECT_EQ(page.parent_path(), s.ctx.PATHRPT);
        ASSERT_EQ(s.desktop->opened.size(), 1u);
        EXPECT_EQ(s.desktop->opened[0].document, page);
        test::expectGoldenPage(page, c.golden);
        EXPECT_EQ(t.recno(), 3u);
        EXPECT_EQ(t.currentOrder().empty(), !c.keepsSort);
        EXPECT_TRUE(s.dialogs->allAnswered());
    }
}

// computerWorks runs first, so the device works are records 9 to 12. Record 11 is the work whose
// type 0007 is not in DOPT. The sort from column 1 does not survive the register.
TEST(ServiceReports, DeviceRegisterByEquipmentType) {
    ServiceSetup s;
    s.computerWorks();
    s.deviceWorks();
    ServiceSession session(s.ctx, ServiceKind::Devices);
    HCLICKSRVS(session, 1);
    auto& t = session.table();
    t.go(11);
    s.january();
    const std::filesystem::path page = REPSERVISTYPEOB(session);
    ASSERT_EQ(page, s.ctx.PATHRPT / "Реестр сервисных работ по типу оборудования.html");
    test::expectGoldenPage(page, "by-equipment-type.html");
    EXPECT_EQ(t.recno(), 11u);
    EXPECT_EQ(t.currentOrder(), "");
}

// The session shows no computer works, so the statement has no current record. The register then
// gets a cancel, and the category register gets a start after the end. None of them writes or
// opens a page.
TEST(ServiceReports, NothingIsWrittenWithoutACurrentRecordOrAPeriod) {
    ServiceSetup s;
    s.deviceWorks();
    ServiceSession session(s.ctx, ServiceKind::Computers);
    EXPECT_TRUE(REPSERVISCOMPDEV(session).empty());
    s.dialogs->answerForm(std::nullopt);
    EXPECT_TRUE(REPSERVIS1(session).empty());
    s.dialogs->answerForm(std::vector<FormValue>{dbf::Date{2024, 2, 1}, dbf::Date{2024, 1, 1}});
    EXPECT_TRUE(REPSERVISKAT(session).empty());
    EXPECT_TRUE(s.desktop->opened.empty());
    EXPECT_TRUE(std::filesystem::is_empty(s.ctx.PATHRPT));
}

// No work falls in 2020, yet the page is still written and matched against its own golden copy.
TEST(ServiceReports, AnEmptyPeriodStillWritesTitleHeaderAndClosingRows) {
    ServiceSetup s;
    s.computerWorks();
    ServiceSession session(s.ctx, ServiceKind::Computers);
    s.dialogs->answerForm(std::vector<FormValue>{dbf::Date{2020, 1, 1}, dbf::Date{2020, 12, 31}});
    const std::filesystem::path page = REPSERVISKAT(session);
    test::expectGoldenPage(page, "empty-period.html");
}

}  // namespace
}  // namespace kvq::service
