/*
 * Tests reference-list editing for plain lists, equipment types with their models, and cabinets.
 * Each case builds a fresh RefFixture, queues dialog answers before the call, then checks the
 * return value, the dump of the table, where the record pointer ends up, and the boxes and form
 * requests the dialogs recorded. Codes run as four-digit numbers that count deleted records too,
 * and the entry with code 0001 is reserved and cannot be changed.
 */
#include <gtest/gtest.h>

#include "reflists/CabinLogic.h"
#include "reflists/ListsLogic.h"
#include "reflists/Messages.h"
#include "reflists/RefFixture.h"
#include "reflists/TypesLogic.h"

namespace kvq::test {
namespace {

using namespace reflists;
using Strings = std::vector<std::string>;

// The title every recorded message box is expected to carry.
const std::string kTitle = "Kestrova-VQ";

// ---- lists window -----------------------------------------------------------------------

struct SpisCase {
    const char* what;
    int mode;
    uint32_t current;  // record to stand on; 0 = past the end
    // Queued only when asked is true. std::nullopt stands for a cancelled form.
    FormResult answer;
    // Whether an input form is expected at all. When it is false, no box of any kind may be
    // recorded.
    bool asked;
    bool stored;
    Strings after;
};

// Lets gtest name a failing parameter by its what text.
void PrintTo(const SpisCase& c, std::ostream* os) {
    *os << c.what;
}

class Spis : public ::testing::TestWithParam<SpisCase> {};

TEST_P(Spis, EditEntry) {
    const SpisCase& c = GetParam();
    // Each case runs against every list that spisLists returns, each time with a fresh fixture.
    for (const SpisList& list : spisLists()) {
        RefFixture f;
        // The second name carries trailing blanks, which dump trims away. The third record is
        // deleted.
        dbf::Table& t =
            f.make(std::string(list.alias),
                   {{{"0001", "Не указан"}}, {{"0002", "Петров  "}}, {{"0003", "Сидоров"}, true}});
        // recCount() + 1 places the table past the last record, where there is no current row to
        // edit.
        t.go(c.current == 0 ? t.recCount() + 1 : c.current);
        if (c.asked) {
            f.dialogs->answerForm(c.answer);
        }
        // Mode 0 is treated as add and mode 1 as edit, matching EditMode::Add and EditMode::Edit
        // elsewhere in this file.
        EXPECT_EQ(EDITSPIS(f.ctx, list.alias, EditMode{c.mode}), c.stored) << c.what;
        EXPECT_EQ(f.dump(std::string(list.alias)), c.after) << c.what << " in " << list.alias;
        if (c.asked) {
            ASSERT_EQ(f.dialogs->formRequests.size(), 1u);
            const FormRequest& r = f.dialogs->formRequests[0];
            EXPECT_EQ(r.title, list.caption);
            ASSERT_EQ(r.fields.size(), 1u);
            EXPECT_EQ(r.fields[0].label, "Наименование");
            // When editing, the form is prefilled with the current name without its trailing
            // blanks. When adding, it starts empty.
            EXPECT_EQ(std::get<std::string>(r.fields[0].value), c.mode == 1 ? "Петров" : "");
            EXPECT_EQ(r.okCaption, "Сохранить");
            EXPECT_EQ(r.cancelCaption, "Отмена");
        } else {
            EXPECT_TRUE(f.dialogs->boxes.empty()) << c.what;
        }
        // A stored add leaves the table on the new record: number 4 after the three existing ones.
        if (c.stored && c.mode == 0) {
            EXPECT_EQ(t.recno(), 4u) << "the new entry is current";
        }
    }
}

const Strings kUnchanged = {"0001|Не указан", "0002|Петров", "*0003|Сидоров"};

// Adding from record 2 still gives code 0004, after the deleted 0003. Unlike types, lists store an
// empty name. Neither the reserved entry nor a position past the end opens a form.
INSTANTIATE_TEST_SUITE_P(
    Lists, Spis,
    ::testing::Values(SpisCase{"add after a deleted last record",
                               0,
                               2,
                               RefFixture::texts({"Кузнецов К.К."}),
                               true,
                               true,
                               {"0001|Не указан", "0002|Петров", "*0003|Сидоров",
                                "0004|Кузнецов К.К."}},
                      SpisCase{"add with an empty name stores it",
                               0,
                               1,
                               RefFixture::texts({""}),
                               true,
                               true,
                               {"0001|Не указан", "0002|Петров", "*0003|Сидоров", "0004|"}},
                      SpisCase{"add cancelled", 0, 2, std::nullopt, true, false, kUnchanged},
                      SpisCase{"edit keeps the code",
                               1,
                               2,
                               RefFixture::texts({"Петров П.П."}),
                               true,
                               true,
                               {"0001|Не указан", "0002|Петров П.П.", "*0003|Сидоров"}},
                      SpisCase{"edit cancelled", 1, 2, std::nullopt, true, false, kUnchanged},
                      SpisCase{"reserved entry is not edited", 1, 1, {}, false, false, kUnchanged},
                      SpisCase{"no row: nothing edited", 1, 0, {}, false, false, kUnchanged}));

// No question is ever asked. After a deletion the pointer lands on the next record, or on the
// previous one when the last record was deleted. The reserved entry is refused and stays current.
TEST(SpisDelete, NeverTheReservedEntryAndNoQuestion) {
    struct {
        uint32_t current;
        bool deleted;
        Strings after;
        uint32_t landsOn;
    } cases[] = {
        {2, true, {"0001|Не указан", "*0002|Петров", "0003|Сидоров"}, 3},
        {3, true, {"0001|Не указан", "0002|Петров", "*0003|Сидоров"}, 2},
        {1, false, {"0001|Не указан", "0002|Петров", "0003|Сидоров"}, 1},
    };
    for (const auto& c : cases) {
        RefFixture f;
        dbf::Table& t =
            f.make("SLIC", {{{"0001", "Не указан"}}, {{"0002", "Петров"}}, {{"0003", "Сидоров"}}});
        t.go(c.current);
        EXPECT_EQ(deleteListEntry(f.ctx, "SLIC"), c.deleted);
        EXPECT_EQ(f.dump("SLIC"), c.after);
        EXPECT_EQ(t.recno(), c.landsOn);
        EXPECT_TRUE(f.dialogs->boxes.empty());
    }
}

// 9999 is taken, so no code is left. A stop box is shown before any form, and no record is added.
TEST(SpisAdd, NoCodeLeftStopsBeforeAsking) {
    RefFixture f;
    f.make("SOTL", {{{"0001", "Не указан"}}, {{"9999", "Последний"}}});
    EXPECT_FALSE(EDITSPIS(f.ctx, "SOTL", EditMode::Add));
    ASSERT_EQ(f.dialogs->boxes.size(), 1u);
    EXPECT_EQ(f.dialogs->boxes[0], (RecordedBox{"stop", kTitle, std::string(msg::kNoCodeLeft)}));
    EXPECT_EQ(f.ctx.db.table("SOTL").recCount(), 2u);
}

// ---- equipment types and models ---------------------------------------------------------

struct TypesFixture : RefFixture {
    TypesFixture() {
        // Model 0004's type code has trailing blanks, yet it still belongs to type 0001, so
        // matching must ignore them. Model 0003 is deleted and must not be listed.
        make("DOPT", {{{"0001", "Принтер"}}, {{"0002", "Монитор"}}, {{"0003", "Сканер"}}});
        make("DOPM", {{{"0001", "0001", "HP 1020"}},
                      {{"0002", "0002", "Samsung"}},
                      {{"0003", "0001", "Canon"}, true},
                      {{"0004", "0001  ", "Epson"}}});
        ctx.db.table("DOPT").go(1);
    }
    ModelsList models() { return DOPTCHANGE(ctx); }
};

// Rows hold name and code in record order. A type with no models gives no rows and a selected
// index of -1.
TEST(Types, ModelsOfTheCurrentTypeInRecordOrder) {
    TypesFixture f;
    dbf::Table& t = f.ctx.db.table("DOPT");
    EXPECT_EQ(f.models().rows, (std::vector<ModelRow>{{"HP 1020", "0001"}, {"Epson", "0004"}}));
    t.go(2);
    EXPECT_EQ(f.models().rows, (std::vector<ModelRow>{{"Samsung", "0002"}}));
    t.go(3);
    EXPECT_TRUE(f.models().rows.empty());
    EXPECT_EQ(f.models().selected, -1);
}

// Unlike lists, types refuse blank names, whether added or edited. Every case shows only the input
// form and no message box.
TEST(Types, AddAndEditType) {
    struct {
        const char* what;
        int mode;
        FormResult answer;
        bool stored;
        Strings after;
    } cases[] = {
        {"add",
         0,
         RefFixture::texts({"ИБП "}),
         true,
         {"0001|Принтер", "0002|Монитор", "0003|Сканер", "0004|ИБП"}},
        {"edit the first type",
         1,
         RefFixture::texts({"Принтер лазерный"}),
         true,
         {"0001|Принтер лазерный", "0002|Монитор", "0003|Сканер"}},
        {"blank name dropped",
         0,
         RefFixture::texts({"   "}),
         false,
         {"0001|Принтер", "0002|Монитор", "0003|Сканер"}},
        {"blank edit dropped",
         1,
         RefFixture::texts({""}),
         false,
         {"0001|Принтер", "0002|Монитор", "0003|Сканер"}},
        {"cancel", 0, std::nullopt, false, {"0001|Принтер", "0002|Монитор", "0003|Сканер"}},
    };
    for (const auto& c : cases) {
        TypesFixture f;
        f.dialogs->answerForm(c.answer);
        EXPECT_EQ(EDITDOPT(f.ctx, EditMode{c.mode}), c.stored) << c.what;
        EXPECT_EQ(f.dump("DOPT"), c.after) << c.what;
        ASSERT_EQ(f.dialogs->formRequests.size(), 1u);
        EXPECT_EQ(f.dialogs->formRequests[0].title, "Тип оборудования");
        EXPECT_EQ(std::get<std::string>(f.dialogs->formRequests[0].fields[0].value),
                  c.mode == 1 ? "Принтер" : "");
        EXPECT_EQ(f.kinds(), Strings{"inputform"}) << c.what;
    }
}

TEST(Types, AddAndEditModel) {
    {
        TypesFixture f;
        ModelsList m = f.models();
        f.dialogs->answerForm(RefFixture::texts({"Xerox"}));
        // The new model takes the current type (0001) and code 0005, the next after four records,
        // the deleted one included. m gains the row in place, so it must match a fresh DOPTCHANGE.
        EXPECT_TRUE(EDITDOPM(f.ctx, EditMode::Add, m));
        EXPECT_EQ(m.rows.back(), (ModelRow{"Xerox", "0005"}));
        EXPECT_EQ(f.dump("DOPM").back(), "0005|Xerox");
        dbf::Table& dopm = f.ctx.db.table("DOPM");
        dopm.go(5);
        EXPECT_EQ(dopm.getTrimmed("ID_T"), "0001");
        EXPECT_EQ(f.dialogs->formRequests[0].title, "Модель оборудования");
        EXPECT_EQ(f.models().rows, m.rows) << "the list matches the table after adding";
    }
    {
        TypesFixture f;
        ModelsList m = f.models();
        // The selected index points into m.rows, and the form is prefilled with that row's name.
        m.selected = 1;
        f.dialogs->answerForm(RefFixture::texts({"Epson LX"}));
        EXPECT_TRUE(EDITDOPM(f.ctx, EditMode::Edit, m));
        EXPECT_EQ(m.rows[1], (ModelRow{"Epson LX", "0004"}));
        EXPECT_EQ(f.dump("DOPM")[3], "0004|Epson LX");
        EXPECT_EQ(std::get<std::string>(f.dialogs->formRequests[0].fields[0].value), "Epson");
    }
    {
        TypesFixture f;
        ModelsList m = f.models();
        m.selected = 0;
        // A blank name is refused. With no row selected, no form opens, so only one input form is
        // recorded in total.
        f.dialogs->answerForm(RefFixture::texts({"  "}));
        EXPECT_FALSE(EDITDOPM(f.ctx, EditMode::Edit, m));
        EXPECT_EQ(f.dump("DOPM")[0], "0001|HP 1020");
        m.selected = -1;
        EXPECT_FALSE(EDITDOPM(f.ctx, EditMode::Edit, m)) << "no row selected: nothing asked";
        EXPECT_EQ(f.kinds(), Strings{"inputform"});
    }
}

// With no type record, a stop box is shown and no model is written.
TEST(Types, NoModelWithoutAType) {
    RefFixture f;
    f.make("DOPT");
    f.make("DOPM");
    ModelsList m;
    EXPECT_FALSE(EDITDOPM(f.ctx, EditMode::Add, m));
    ASSERT_EQ(f.dialogs->boxes.size(), 1u);
    EXPECT_EQ(f.dialogs->boxes[0],
              (RecordedBox{"stop", kTitle, std::string(msg::kNoTypeForModel)}));
    EXPECT_EQ(f.ctx.db.table("DOPM").recCount(), 0u);
}

// A type with live models is refused with a stop box and no question. The deleted model added here
// for type 0003 does not count. Only a yes answer deletes.
TEST(Types, DeleteTypeAsksOrRefuses) {
    struct {
        const char* what;
        uint32_t type;
        std::optional<bool> answer;
        RecordedBox box;
        bool deleted;
    } cases[] = {
        {"type with models",
         1,
         std::nullopt,
         {"stop", kTitle, "Тип содержит модели. Удалять нельзя"},
         false},
        {"deleted models do not count, answer no",
         3,
         false,
         {"yesno", kTitle, "Удалить тип Сканер из справочника?"},
         false},
        {"answer yes", 3, true, {"yesno", kTitle, "Удалить тип Сканер из справочника?"}, true},
    };
    for (const auto& c : cases) {
        TypesFixture f;
        dbf::Table& dopm = f.ctx.db.table("DOPM");  // a deleted model of "Сканер"
        dopm.appendBlank();
        dopm.set("ID_", "0005");
        dopm.set("ID_T", "0003");
        dopm.set("NAME_", "Mustek");
        dopm.deleteRecord();
        dbf::Table& t = f.ctx.db.table("DOPT");
        t.go(c.type);
        if (c.answer) {
            f.dialogs->answer(*c.answer);
        }
        EXPECT_EQ(DOPTDEL(f.ctx), c.deleted) << c.what;
        EXPECT_EQ(f.dialogs->boxes, std::vector<RecordedBox>{c.box}) << c.what;
        t.go(c.type);
        EXPECT_EQ(t.deleted(), c.deleted) << c.what;
    }
}

TEST(Types, DeleteModelAsks) {
    for (bool yes : {false, true}) {
        TypesFixture f;
        ModelsList m = f.models();
        m.selected = 1;
        f.dialogs->answer(yes);
        // The queued answer is consumed by the question. With yes, the model is marked deleted and
        // its row leaves m.
        EXPECT_EQ(DOPMDEL(f.ctx, m), yes);
        const RecordedBox question{"yesno", kTitle, "Удалить модель Epson из справочника?"};
        EXPECT_EQ(f.dialogs->boxes, std::vector<RecordedBox>{question});
        EXPECT_EQ(f.dump("DOPM")[3], yes ? "*0004|Epson" : "0004|Epson");
        EXPECT_EQ(m.rows.size(), yes ? 1u : 2u);
        // Once its last model is gone, the type can be deleted.
        if (yes) {
            m.selected = 0;
            // Two answers are queued in order: DOPMDEL consumes the first and DOPTDEL the second.
            // Once type 0001 has no live models left, it can be deleted.
            f.dialogs->answer(true);
            f.dialogs->answer(true);
            EXPECT_TRUE(DOPMDEL(f.ctx, m));
            EXPECT_TRUE(DOPTDEL(f.ctx));
        }
    }
}

// ---- cabinets ---------------------------------------------------------------------------

struct CabinFixture : RefFixture {
    CabinFixture() {
        // Record 0001 is the reserved cabinet. Sizes are numeric fields, and row shows them
        // trimmed.
        make("SCAB", {{{"0001", "Не задан", "", 400.0, 300.0}},
                      {{"0002", "101", "Бухгалтерия", 640.0, 480.0}},
                      {{"0003", "102", "Склад", 400.0, 300.0}}});
    }
    std::string row(uint32_t n) {
        dbf::Table& t = ctx.db.table("SCAB");
        t.go(n);
        return t.getTrimmed("ID_") + "|" + t.getTrimmed("NAME_") + "|" + t.getTrimmed("DESCR_") +
               "|" + t.getTrimmed("SIZE_W") + "x" + t.getTrimmed("SIZE_H");
    }
};

TEST(Cabins, AddAndEdit) {
    {
        CabinFixture f;
        f.ctx.db.table("SCAB").go(2);
        // Although the table stands on a 640x480 cabinet, the new record gets 400x300, so the
        // sizes are not copied from the current record. The empty description is stored as empty.
        f.dialogs->answerForm(RefFixture::texts({"103", ""}));
        EXPECT_TRUE(EDITCABIN(f.ctx, EditMode::Add));
        EXPECT_EQ(f.ctx.db.table("SCAB").recno(), 4u);
        EXPECT_EQ(f.row(4), "0004|103||400x300");
        const FormRequest& r = f.dialogs->formRequests[0];
        EXPECT_EQ(r.title, "Справочник кабинетов");
        EXPECT_EQ(r.inputWidth, 400);
        ASSERT_EQ(r.fields.size(), 2u);
        EXPECT_EQ(r.fields[0].label, "Наименование");
        EXPECT_EQ(r.fields[1].label, "Описание");
    }
    {
        CabinFixture f;
        f.ctx.db.table("SCAB").go(2);
        f.dialogs->answerForm(RefFixture::texts({"101а", "Бухгалтерия, 2 этаж"}));
        // The edit changes the name and description but keeps the sizes. The form is prefilled
        // with the old values.
        EXPECT_TRUE(EDITCABIN(f.ctx, EditMode::Edit));
        EXPECT_EQ(f.row(2), "0002|101а|Бухгалтерия, 2 этаж|640x480");
        const FormRequest& r = f.dialogs->formRequests[0];
        EXPECT_EQ(std::get<std::string>(r.fields[0].value), "101");
        EXPECT_EQ(std::get<std::string>(r.fields[1].value), "Бухгалтерия");
    }
    {
        CabinFixture f;
        f.ctx.db.table("SCAB").go(1);
        // The reserved entry opens no form. Cancelling on record 3 changes nothing, so a single
        // input form is recorded.
        EXPECT_FALSE(EDITCABIN(f.ctx, EditMode::Edit)) << "reserved entry";
        f.ctx.db.table("SCAB").go(3);
        f.dialogs->answerForm(std::nullopt);
        EXPECT_FALSE(EDITCABIN(f.ctx, EditMode::Edit));
        EXPECT_EQ(f.row(1), "0001|Не задан||400x300");
        EXPECT_EQ(f.row(3), "0003|102|Склад|400x300");
        EXPECT_EQ(f.kinds(), Strings{"inputform"});
    }
}

// A yes deletes the cabinet and moves the pointer to the reserved record 1. A no leaves the record
// and the position as they were. The reserved entry is refused without a question.
TEST(Cabins, DeleteAsksAndSelectsTheReservedEntry) {
    struct {
        uint32_t current;
        std::optional<bool> answer;
        bool deleted;
    } cases[] = {{3, true, true}, {3, false, false}, {1, std::nullopt, false}};
    for (const auto& c : cases) {
        CabinFixture f;
        dbf::Table& t = f.ctx.db.table("SCAB");
        t.go(c.current);
        if (c.answer) {
            f.dialogs->answer(*c.answer);
        }
        EXPECT_EQ(DELCABIN(f.ctx), c.deleted);
        if (c.answer) {
            const RecordedBox question{"yesno", kTitle, "Удалить кабинет 102 из справочника?"};
            EXPECT_EQ(f.dialogs->boxes, std::vector<RecordedBox>{question});
        } else {
            EXPECT_TRUE(f.dialogs->boxes.empty());
        }
        EXPECT_EQ(t.recno(), c.deleted ? 1u : c.current);
        t.go(c.current);
        EXPECT_EQ(t.deleted(), c.deleted);
    }
}

}  // namespace
}  // namespace kvq::test
