// The service window without its window: lists, kinds, sort, the form and the deletion.
#include <gtest/gtest.h>

#include "ServiceFixture.h"
#include "service/ServiceForm.h"
#include "service/ServiceSession.h"

namespace kvq::service {
namespace {

using test::ServiceSetup;

// Goes through the shown records in the current order and then returns to the top. Calling it
// therefore moves the current record.
std::vector<std::string> shownNames(ServiceSession& s) {
    std::vector<std::string> names;
    s.table().scan([&](dbf::Table& t) { names.push_back(t.getTrimmed("DESCR_")); });
    s.table().goTop();
    return names;
}

// While a session lives, SRVC is the selected table and shows only its own kind of works. Closing
// it restores the selected alias and COMP's record, and drops SRVC's filter and order. All 12
// records are still there afterwards.
TEST(ServiceSession, EachKindShowsItsOwnWorksAndClosingPutsEverythingBack) {
    ServiceSetup s;
    s.computerWorks();
    s.deviceWorks();
    auto& comp = s.ctx.db.table("COMP");
    comp.go(2);
    s.ctx.db.select("SOFT");
    {
        ServiceSession c(s.ctx, ServiceKind::Computers);
        EXPECT_EQ(s.ctx.db.current().alias(), "SRVC");
        EXPECT_EQ(c.table().count(), 8u);
        c.table().goTop();
        EXPECT_EQ(c.table().recno(), 1u);
        EXPECT_EQ(c.description(), "Замена блока питания");
        HCLICKSRVS(c, 3);
    }
    EXPECT_EQ(s.ctx.db.current().alias(), "SOFT");
    EXPECT_EQ(comp.recno(), 2u);
    auto& srvc = s.ctx.db.table("SRVC");
    EXPECT_FALSE(srvc.hasFilter());
    EXPECT_EQ(srvc.currentOrder(), "");
    {
        // Whatever the type, also one that is not in DOPT.
        ServiceSession d(s.ctx, ServiceKind::Devices);
        // Device works appear in record order, including the one whose type is missing from DOPT.
        EXPECT_EQ(shownNames(d), (std::vector<std::string>{"Замена матрицы", "Чистка", "Калибровка",
                                                           "Замена барабана"}));
        EXPECT_EQ(d.description(), "Замена матрицы");
    }
    EXPECT_EQ(srvc.count(), 12u);
}

// Computers follow COMP's filter (cabinet 0001) and its S_BLOK order, come out with trimmed name
// and number, and leave COMP on record 3. A device is named by its type name, a blank, then its
// model name. An unknown model leaves "Монитор ", and an unknown type with no model leaves " ".
// The last field is the type code, and it is empty for computers.
TEST(ServiceSession, ObjectListsFollowTheComputerFilterAndNameDevicesByTypeAndModel) {
    ServiceSetup s;
    s.addRef("SCAB", "0001", "Склад");
    s.computer("c4000000001", "Сервер  ", "  INV-1", "0001");
    s.computer("c4000000002", "Бухгалтерия", "INV-2", "0000");
    s.computer("c4000000003", "Архив", "INV-3", "0001");
    s.device("d4000000001", "0001", "0001", "P-1");
    s.device("d4000000002", "0002", "0005", "M-1");
    s.device("d4000000003", "0009", "", "X-1");
    auto& comp = s.ctx.db.table("COMP");
    comp.setFilter([](const dbf::Table& t) { return t.getTrimmed("CABIN_") == "0001"; });
    comp.setOrder("itmp", [](const dbf::Table& t) { return dbf::Key{t.get("S_BLOK")}; });
    comp.go(3);

    const ServiceLists c = buildServiceLists(s.ctx, ServiceKind::Computers);
    EXPECT_EQ(serviceObjects(s.ctx, ServiceKind::Computers),
              (std::vector<ServiceObject>{{"c4000000003", "Архив", "INV-3", ""},
                                          {"c4000000001", "Сервер", "INV-1", ""}}));
    EXPECT_EQ(comp.recno(), 3u);
    EXPECT_EQ(serviceObjects(s.ctx, ServiceKind::Devices),
              (std::vector<ServiceObject>{{"d4000000001", "Принтер LaserJet 1020", "P-1", "0001"},
                                          {"d4000000002", "Монитор ", "M-1", "0002"},
                                          {"d4000000003", " ", "X-1", "0009"}}));
    // The placeholder row comes first, then the kinds sorted by name. ASPSRVC has one entry per
    // row.
    EXPECT_EQ(c.ASRVCITEMS, (std::vector<std::string>{"(не указан)", "Замена <деталей> & чистка",
                                                      "Профилактика", "Ремонт"}));
    EXPECT_EQ(s.ctx.ASPSRVC.size(), 4u);
    EXPECT_EQ(objectChoiceText("Архив", "INV-3"), "Архив  Инв № INV-3");

    // A category outside 1 and 2 (imported data) has no name.
    EXPECT_EQ(categoryName(c, 1), "Работник предприятия");
    EXPECT_EQ(categoryName(c, 2), "Ремонтная организация");
    // Only exactly 1 and 2 have names; 1.5, 0, 3, -1 and 9 all give an empty string.
    for (double bad : {0.0, 3.0, -1.0, 1.5, 9.0}) {
        EXPECT_EQ(categoryName(c, bad), "") << bad;
    }
}

// Column 3 sorts by date, oldest first with the undated record 5 ahead. Column 5 sorts by
// category: records 1, 3, 5, 7 and 8 (category 1) come first, so position 5 is record 2. Columns
// 0, 7 and -1 leave the order as it was. Record 6 stays current through the sort.
TEST(ServiceSession, HeaderClickOrdersByTheStoredValueAndKeepsTheRecord) {
    ServiceSetup s;
    s.computerWorks();
    ServiceSession c(s.ctx, ServiceKind::Computers);
    auto& t = c.table();
    t.go(6);
    HCLICKSRVS(c, 3);
    EXPECT_EQ(t.recno(), 6u);
    // From the oldest date; the work without a date first.
    EXPECT_EQ(shownNames(c), (std::vector<std::string>{"Без даты", "До периода", "Чистка & смазка",
                                                       "Замена блока питания", "Замена кулера",
                                                       "Чистка", "Настройка", "После периода"}));
    HCLICKSRVS(c, 5);  // by category number, ties in record order
    EXPECT_EQ(shownNames(c).front(), "Замена блока питания");
    EXPECT_EQ(shownNames(c)[5], "Чистка & смазка");
    const std::string order = t.currentOrder();
    for (int outside : {0, 7, -1}) {
        HCLICKSRVS(c, outside);
        EXPECT_EQ(t.currentOrder(), order);
    }
}

struct FormCase {
    const char* what;
    ServiceKind kind;
};

// Choices count from 1, and 0 means nothing chosen. Kind 4 is Ремонт (0001), after the
// placeholder, Замена and Профилактика. A computer record gets type 9999, while a device record
// takes its type from DOPO. "Монитор " is stored trimmed.
TEST(ServiceForm, AddWritesTheChosenObjectAndValues) {
    const FormCase cases[] = {{"computer", ServiceKind::Computers},
                              {"device", ServiceKind::Devices}};
    for (const FormCase& fc : cases) {
        SCOPED_TRACE(fc.what);
        ServiceSetup s;
        s.computer("c4000000001", "Сервер", "INV-1");
        s.computer("c4000000002", "Бухгалтерия", "INV-2");
        s.device("d4000000001", "0001", "0001", "P-1");
        s.device("d4000000002", "0002", "", "M-1");
        ServiceSession session(s.ctx, fc.kind);
        s.dialogs->answerForm(std::vector<FormValue>{
            FormChoice{2, {}}, dbf::Date{2024, 2, 10}, FormChoice{4, {}}, FormChoice{2, {}},
            std::string("ООО \"Ремонт\""), std::string("Замена диска")});
        ASSERT_TRUE(SRVCEDIT(session, EditMode::Add));

        const FormRequest& form = s.dialogs->formRequests.back();
        EXPECT_EQ(form.title, "Сервисное обслуживание");
        EXPECT_EQ(form.okCaption, "Сохранить");
        EXPECT_EQ(form.cancelCaption, "Отмена");
        ASSERT_EQ(form.fields.size(), 6u);
        std::vector<std::string> labels;
        for (const auto& f : form.fields) {
            labels.push_back(f.label);
        }
        EXPECT_EQ(labels, (std::vector<std::string>{"Наименование", "Дата", "Вид работа",
                                                    "Категория исполнителя", "Исполнитель",
                                                    "Описание работы"}));
        const auto& objects = std::get<FormChoice>(form.fields[0].value);
        EXPECT_EQ(objects.index, 1);
        EXPECT_EQ(objects.texts, fc.kind == ServiceKind::Computers
                                     ? (std::vector<std::string>{"Сервер  Инв № INV-1",
                                                                 "Бухгалтерия  Инв № INV-2"})
                                     : (std::vector<std::string>{"Принтер LaserJet 1020  Инв № P-1",
                                                                 "Монитор   Инв № M-1"}));
        EXPECT_EQ(std::get<dbf::Date>(form.fields[1].value), (dbf::Date{2024, 2, 14}));
        // For a new record the kind list opens on the placeholder row, and the category on its
        // first entry.
        EXPECT_EQ(std::get<FormChoice>(form.fields[2].value).index, 1);  // the fallback row
        EXPECT_EQ(std::get<FormChoice>(form.fields[3].value),
                  (FormChoice{1, {"Работник предприятия", "Ремонтная организация"}}));
        EXPECT_EQ(std::get<std::string>(form.fields[4].value), "");

        auto& t = session.table();
        ASSERT_EQ(t.count(), 1u);
        t.goTop();
        const bool pc = fc.kind == ServiceKind::Computers;
        EXPECT_EQ(t.getTrimmed("ID_T"), pc ? "9999" : "0002");
        EXPECT_EQ(t.getTrimmed("ID_COMP"), pc ? "c4000000002" : "d4000000002");
        EXPECT_EQ(t.getTrimmed("NAME_"), pc ? "Бухгалтерия" : "Монитор");
        EXPECT_EQ(t.getTrimmed("INV_N"), pc ? "INV-2" : "M-1");
        EXPECT_EQ(t.getDate("DATE_"), (dbf::Date{2024, 2, 10}));
        EXPECT_EQ(t.getTrimmed("ID_SRVC"), "0001");  // "Ремонт", fourth by name
        EXPECT_EQ(t.getNumber("ISP_TYPE"), 2);
        EXPECT_EQ(t.getTrimmed("ISP_"), "ООО \"Ремонт\"");
        EXPECT_EQ(t.getTrimmed("DESCR_"), "Замена диска");
        EXPECT_EQ(t.getNumber("COUNT_"), 1);
    }
}

// A cancel writes nothing. An object choice of 0 is refused with a stop box. Edit with no current
// record shows no form, so only two forms are asked. A device session with no DOPO records shows a
// stop box and no form. SRVC stays empty throughout.
TEST(ServiceForm, CancelWritesNothingAndWithoutObjectsNoRecordIsWritten) {
    ServiceSetup s;
    s.computer("c4000000001", "Сервер", "INV-1");
    {
        ServiceSession c(s.ctx, ServiceKind::Computers);
        s.dialogs->answerForm(std::nullopt);
        EXPECT_FALSE(SRVCEDIT(c, EditMode::Add));
        // A form answered with nothing chosen as object is refused too.
        s.dialogs->answerForm(std::vector<FormValue>{FormChoice{0, {}}, dbf::Date{2024, 2, 10},
                                                     FormChoice{1, {}}, FormChoice{1, {}},
                                                     std::string(), std::string()});
        EXPECT_FALSE(SRVCEDIT(c, EditMode::Add));
        EXPECT_EQ(s.dialogs->boxes.back().kind, "stop");
        // Nothing current: "Открыть" shows nothing.
        EXPECT_FALSE(SRVCEDIT(c, EditMode::Edit));
    }
    EXPECT_EQ(s.dialogs->formRequests.size(), 2u);
    {
        // No devices at all: a stop box instead of the form.
        ServiceSession d(s.ctx, ServiceKind::Devices);
        EXPECT_FALSE(SRVCEDIT(d, EditMode::Add));
    }
    EXPECT_EQ(s.dialogs->formRequests.size(), 2u);
    EXPECT_EQ(
        s.dialogs->boxes.back(),
        (test::RecordedBox{"stop", "Kestrova-VQ",
                           "Нет оборудования для выбора. Запись обслуживания не сохранена."}));
    EXPECT_EQ(s.ctx.db.table("SRVC").recCount(), 0u);
    EXPECT_TRUE(s.dialogs->allAnswered());
}

// Record 1 names a computer not in COMP, the unlisted kind 0009 and category 7. Its own object
// goes first in the object list, and a "not in the list" row goes ahead of the usual kinds.
// Choosing 1 in both keeps the stored object and kind, while category choice 1 writes 1.
TEST(ServiceForm, EditKeepsAnObjectAndAKindNoLongerOfferedUnlessAnotherIsPicked) {
    ServiceSetup s;
    s.computer("c4000000001", "Сервер", "INV-1");
    s.computer("c4000000002", "Бухгалтерия (новое имя)", "INV-22");
    // A computer outside the filter, a kind since deleted, an imported category.
    s.work({"9999", "c4000000077", "Старый", "OLD-7", {2023, 5, 6}, "0009", 7, "Петров", "Было"});
    s.work({"9999",
            "c4000000002",
            "Бухгалтерия",
            "INV-2",
            {2023, 6, 1},
            "0002",
            2,
            "Иванов",
            "Профилактика"});
    ServiceSession c(s.ctx, ServiceKind::Computers);
    auto& t = c.table();
    t.go(1);
    const FormValue kept[] = {FormChoice{1, {}}, dbf::Date{2023, 5, 7}, FormChoice{1, {}},
                              FormChoice{1, {}}, std::string("Петров"), std::string("Стало")};
    s.dialogs->answerForm(std::vector<FormValue>(std::begin(kept), std::end(kept)));
    ASSERT_TRUE(SRVCEDIT(c, EditMode::Edit));
    const FormRequest& form = s.dialogs->formRequests.back();
    EXPECT_EQ(std::get<FormChoice>(form.fields[0].value),
              (FormChoice{1,
                          {"Старый  Инв № OLD-7", "Сервер  Инв № INV-1",
                           "Бухгалтерия (новое имя)  Инв № INV-22"}}));
    EXPECT_EQ(std::get<FormChoice>(form.fields[2].value).texts.front(), "(код 0009 нет в списке)");
    EXPECT_EQ(std::get<FormChoice>(form.fields[2].value).index, 1);
    EXPECT_EQ(std::get<FormChoice>(form.fields[3].value).index, 1);
    EXPECT_EQ(std::get<dbf::Date>(form.fields[1].value), (dbf::Date{2023, 5, 6}));
    EXPECT_EQ(std::get<std::string>(form.fields[5].value), "Было");
    EXPECT_EQ(t.recno(), 1u);
    EXPECT_EQ(t.getTrimmed("ID_COMP"), "c4000000077");
    EXPECT_EQ(t.getTrimmed("NAME_"), "Старый");
    EXPECT_EQ(t.getTrimmed("INV_N"), "OLD-7");
    EXPECT_EQ(t.getTrimmed("ID_SRVC"), "0009");
    EXPECT_EQ(t.getNumber("ISP_TYPE"), 1);
    EXPECT_EQ(t.getTrimmed("DESCR_"), "Стало");

    // Picking another object moves the record: link, type, name and number together; picking
    // a listed kind takes its code.
    s.dialogs->answerForm(std::vector<FormValue>{FormChoice{2, {}}, dbf::Date{2023, 5, 7},
                                                 FormChoice{4, {}}, FormChoice{2, {}},
                                                 std::string("Петров"), std::string("Стало")});
    // The not-in-the-list row is still first, which shifts the kinds by one. Kind 4 is therefore
    // Профилактика (0002), and object 2 is Сервер.
    ASSERT_TRUE(SRVCEDIT(c, EditMode::Edit));
    EXPECT_EQ(t.getTrimmed("ID_COMP"), "c4000000001");
    EXPECT_EQ(t.getTrimmed("NAME_"), "Сервер");
    EXPECT_EQ(t.getTrimmed("INV_N"), "INV-1");
    EXPECT_EQ(t.getTrimmed("ID_SRVC"), "0002");  // "Профилактика", third by name
    EXPECT_EQ(t.getNumber("ISP_TYPE"), 2);

    // An unchanged record of an offered computer takes its current name and number.
    t.go(2);
    s.dialogs->answerForm(std::vector<FormValue>{
        FormChoice{2, {}}, dbf::Date{2023, 6, 1}, FormChoice{3, {}}, FormChoice{2, {}},
        std::string("Иванов"), std::string("Профилактика")});
    // Record 2's computer is offered, so the list has only the two computers, and kind 0002 is at
    // index 3. Keeping the choice rewrites NAME_ and INV_N from COMP. Editing appends nothing, so
    // recCount stays 2.
    ASSERT_TRUE(SRVCEDIT(c, EditMode::Edit));
    const auto& second = s.dialogs->formRequests.back();
    EXPECT_EQ(std::get<FormChoice>(second.fields[0].value).index, 2);
    EXPECT_EQ(std::get<FormChoice>(second.fields[2].value).index, 3);
    EXPECT_EQ(std::get<FormChoice>(second.fields[3].value).index, 2);
    EXPECT_EQ(t.getTrimmed("NAME_"), "Бухгалтерия (новое имя)");
    EXPECT_EQ(t.getTrimmed("INV_N"), "INV-22");
    EXPECT_EQ(t.recCount(), 2u);
}

// The stored type 0001 and name are replaced by those of the device record, type 0002 with no
// model.
TEST(ServiceForm, EditOfADeviceRefreshesItsTypeFromTheDevice) {
    ServiceSetup s;
    s.device("d4000000001", "0002", "", "M-1");
    s.work({"0001", "d4000000001", "Принтер", "P-0", {2024, 1, 5}, "0001", 1, "", ""});
    ServiceSession d(s.ctx, ServiceKind::Devices);
    s.dialogs->answerForm(std::vector<FormValue>{FormChoice{1, {}}, dbf::Date{2024, 1, 5},
                                                 FormChoice{4, {}}, FormChoice{1, {}},
                                                 std::string(), std::string()});
    ASSERT_TRUE(SRVCEDIT(d, EditMode::Edit));
    auto& t = d.table();
    EXPECT_EQ(t.getTrimmed("ID_T"), "0002");
    EXPECT_EQ(t.getTrimmed("NAME_"), "Монитор");
    EXPECT_EQ(t.getTrimmed("INV_N"), "M-1");
}

// A No answer leaves all 8 works. Yes deletes the work, shows the next work (record 4) and lowers
// the count to 7. Deleting the last shown work, record 8, makes record 7 current.
TEST(ServiceDelete, AsksAndDeletesOnlyOnYes) {
    ServiceSetup s;
    s.computerWorks();
    ServiceSession c(s.ctx, ServiceKind::Computers);
    auto& t = c.table();
    t.go(3);
    s.dialogs->answer(false);
    EXPECT_FALSE(SRVCDEL(c));
    EXPECT_EQ(t.count(), 8u);
    t.go(3);
    s.dialogs->answer(true);
    EXPECT_TRUE(SRVCDEL(c));
    EXPECT_EQ(
        s.dialogs->boxes.back(),
        (test::RecordedBox{"yesno", "Kestrova-VQ", "Удалить запись сервисного обслуживания"}));
    EXPECT_EQ(t.recno(), 4u);  // the next record shown
    EXPECT_EQ(t.count(), 7u);
    // The last record: the one before it becomes current.
    t.go(8);
    s.dialogs->answer(true);
    EXPECT_TRUE(SRVCDEL(c));
    EXPECT_EQ(t.recno(), 7u);
    EXPECT_EQ(c.description(), "До периода");
}

// The session has no current record, so no box is shown, nothing is deleted, and description is
// empty.
TEST(ServiceDelete, WithoutACurrentRecordNothingIsAsked) {
    ServiceSetup s;
    s.deviceWorks();
    ServiceSession c(s.ctx, ServiceKind::Computers);  // no computer works
    EXPECT_FALSE(c.hasCurrent());
    EXPECT_EQ(c.description(), "");
    EXPECT_FALSE(SRVCDEL(c));
    EXPECT_TRUE(s.dialogs->boxes.empty());
    EXPECT_EQ(s.ctx.db.table("SRVC").recCount(), 4u);
}

}  // namespace
}  // namespace kvq::service
