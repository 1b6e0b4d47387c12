// The reference list windows driven as a user would: a right click on a list, an item of its
// context menu, the real input window and message boxes; the tables checked afterwards.
#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

#include "reflists/RefFixture.h"
#include "reflists/RefList.h"
#include "reflists/gui/WinCabin.h"
#include "reflists/gui/WinDO.h"
#include "reflists/gui/WinSpis.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"
#include "ui/gui/QtDialogs.h"

namespace kvq::test {
namespace {

using namespace reflists;

// A fixture whose dialogs are the real windows.
struct WindowFixture : RefFixture {
    WindowFixture() {
        ctx.dialogs = std::make_unique<ui::QtDialogs>();
        // Dialogs now open real Qt windows, and the scripted dialogs pointer is cleared because
        // nothing here answers through it.
        dialogs = nullptr;
    }
};

QColor textColour(QWidget& window, const char* label) {
    auto* l = window.findChild<QLabel*>(QString::fromLatin1(label));
    // A missing label gives an invalid QColor, which matches none of the expected colours.
    return l ? l->palette().color(QPalette::WindowText) : QColor();
}

// Index of the first row whose first column shows text, or -1.
int rowOfText(QAbstractItemView* view, const QString& text) {
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        if (view->model()->index(r, 0).data().toString() == text) {
            return r;
        }
    }
    return -1;
}

// Right-clicks a row of a list (-1: below the rows) and chooses a context menu item by name.
void chooseFromMenu(QWidget& window, QAbstractItemView* view, int row, const char* menuName,
                    const char* item) {
    // The default point, 5 pixels in and 3 above the viewport's bottom, lies below the last row
    // when the list is short; a real row is hit at the centre of its first cell.
    QPoint pos(5, view->viewport()->height() - 3);
    if (row >= 0) {
        pos = view->visualRect(view->model()->index(row, 0)).center();
    }
    QContextMenuEvent event(QContextMenuEvent::Mouse, pos, view->viewport()->mapToGlobal(pos));
    // sendEvent delivers the event at once, so the window's handler has run before the menu is
    // looked up by object name; its visibility is still waited for.
    QApplication::sendEvent(view->viewport(), &event);
    auto* menu = window.findChild<QMenu*>(QString::fromLatin1(menuName));
    ASSERT_NE(menu, nullptr) << menuName;
    ASSERT_SOON(menu->isVisible()) << menuName;
    auto* action = menu->findChild<QAction*>(QString::fromLatin1(item));
    ASSERT_NE(action, nullptr) << item;
    menu->setActiveAction(action);
    // Making the action active and pressing Return triggers it through the menu as a keyboard user
    // would; any modal it opens is answered by the GuiDriver handler queued for it.
    QTest::keyClick(menu, Qt::Key_Return);
}

std::string boxText(ModalWindow& w) {
    // Empty when the modal is not a message box, such as an input form.
    auto* box = qobject_cast<QMessageBox*>(&w.window());
    return box ? box->text().toStdString() : std::string();
}

TEST(WinSpisWindow, ContextMenuActsOnTheListThatWasRightClicked) {
    WindowFixture f;
    f.make("SOTL", {{{"0001", "(не назначен)"}}, {{"0002", "Петров П.П."}}});
    f.make("SLIC", {{{"0001", "(не определена)"}}});
    // SSRVC's 0002 is deleted, so the next service code must go past it.
    f.make("SSRVC", {{{"0001", "(не указан)"}}, {{"0002", "Ремонт"}, true}});
    WinSpis w(f.ctx);
    w.show();
    ASSERT_TRUE(test::activate(w));
    test::expectNothingCut(w);

    EXPECT_EQ(w.windowTitle(), "Основные списки");
    EXPECT_EQ_SOON(w.size(), QSize(770, 600));
    EXPECT_EQ(w.findChild<QLabel*>("lblHS")->text(),
              "Правая кнопка мыши  на таблице - вызов контекстного меню");
    for (int n = 1; n <= 3; ++n) {
        // Each grid opens on its first record, and grid 1 is current: its label is black and grid
        // 3's is grey.
        EXPECT_EQ(w.grid(n)->selectedRecno(), 1u) << "Grid" << n;
    }
    EXPECT_EQ(w.NGRID, 1);
    EXPECT_EQ(textColour(w, "lbl1"), QColor(0, 0, 0));
    EXPECT_EQ(textColour(w, "lbl3"), QColor(128, 128, 128));

    GuiDriver driver;
    driver.onModal("InputForm", [](ModalWindow& m) {
        EXPECT_EQ(m.window().windowTitle(), "Виды проводимых работ");
        // Types the name into the form's first field and presses But1.
        m.type("Control_01", "Заправка картриджа");
        m.click("But1");
    });
    chooseFromMenu(w, w.grid(3), 0, "mnuGrid3", "actAdd");
    driver.finish();

    // Acting in grid 3 made it current and swapped the label colours.
    EXPECT_EQ(w.NGRID, 3);
    EXPECT_EQ(textColour(w, "lbl3"), QColor(0, 0, 0));
    EXPECT_EQ(textColour(w, "lbl1"), QColor(128, 128, 128));
    // The new service gets 0003, past the deleted 0002; a star marks deleted records in the dump.
    EXPECT_EQ(f.dump("SSRVC"), (std::vector<std::string>{"0001|(не указан)", "*0002|Ремонт",
                                                         "0003|Заправка картриджа"}));
    EXPECT_EQ(f.dump("SOTL"), (std::vector<std::string>{"0001|(не назначен)", "0002|Петров П.П."}));
    // Only live rows are shown, the new one after the reserved entry.
    EXPECT_EQ(w.grid(3)->model()->rowCount(), 2);
    EXPECT_EQ(rowOfText(w.grid(3), "Заправка картриджа"), 1) << "shown last";

    // The reserved entry: neither edited nor deleted, and no box appears.
    chooseFromMenu(w, w.grid(1), 0, "mnuGrid1", "actEdit2");
    chooseFromMenu(w, w.grid(1), 0, "mnuGrid1", "actDelete");
    // Row 0 is the reserved entry, so both items leave SOTL as it was.
    EXPECT_EQ(f.dump("SOTL"), (std::vector<std::string>{"0001|(не назначен)", "0002|Петров П.П."}));
    // Another entry goes at once.
    chooseFromMenu(w, w.grid(1), 1, "mnuGrid1", "actDelete2");
    // Deleted with no question box: the record is only marked, and the grid drops to one row.
    EXPECT_EQ(f.dump("SOTL"),
              (std::vector<std::string>{"0001|(не назначен)", "*0002|Петров П.П."}));
    EXPECT_EQ(w.grid(1)->model()->rowCount(), 1);
    w.close();
}

TEST(WinDOWindow, TypesModelsAndTheirQuestions) {
    WindowFixture f;
    f.make("DOPT", {{{"0001", "Принтер"}}, {{"0002", "Монитор"}}});
    // Models 0001 and 0003 belong to type 0001, and model 0002 to type 0002.
    f.make("DOPM", {{{"0001", "0001", "HP 1020"}},
                    {{"0002", "0002", "Samsung"}},
                    {{"0003", "0001", "Canon"}}});
    WinDO w(f.ctx);
    w.show();
    ASSERT_TRUE(test::activate(w));
    test::expectNothingCut(w);
    EXPECT_EQ(w.windowTitle(), "Дополнительное оборудование");
    EXPECT_EQ(w.findChild<QLabel*>("lbl2")->text(), "Модель оборудования ");
    EXPECT_EQ(w.types()->selectedRecno(), 1u);
    // With type 1 selected only its two models are listed; the second column holds the model code
    // and is hidden.
    ASSERT_EQ(w.models()->rowCount(), 2);
    EXPECT_EQ(w.models()->item(1, 0)->text(), "Canon");
    EXPECT_EQ(w.models()->item(1, 1)->text(), "0003");
    EXPECT_TRUE(w.models()->isColumnHidden(1));

    GuiDriver driver;
    driver.onModal("StopBox", [](ModalWindow& m) {
        EXPECT_EQ(m.window().windowTitle(), "Kestrova-VQ");
        EXPECT_EQ(boxText(m), "Тип содержит модели. Удалять нельзя");
        m.click("Ok");
    });
    // Type 1 still has models, so its delete is refused with a stop box.
    chooseFromMenu(w, w.types(), 0, "mnuGrid1", "actDelete2");
    driver.finish();

    driver.onModal("YesNoBox", [](ModalWindow& m) {
        EXPECT_EQ(boxText(m), "Удалить модель HP 1020 из справочника?");
        m.click("Yes");
    });
    chooseFromMenu(w, w.models(), 0, "mnuGrid2", "actDelete");
    driver.finish();
    // Answering Yes marks the model deleted; the list drops it and the models grid becomes
    // current.
    EXPECT_EQ(f.dump("DOPM")[0], "*0001|HP 1020");
    ASSERT_EQ(w.models()->rowCount(), 1);
    EXPECT_EQ(w.models()->item(0, 0)->text(), "Canon");
    EXPECT_EQ(w.NGRID, 2);

    // Selecting another type shows its models; a model added there belongs to it.
    w.types()->selectRecord(2);
    // Selecting type 2 reloads the models list with its one model.
    ASSERT_EQ(w.models()->rowCount(), 1);
    EXPECT_EQ(w.models()->item(0, 0)->text(), "Samsung");
    driver.onModal("InputForm", [](ModalWindow& m) {
        EXPECT_EQ(m.window().windowTitle(), "Модель оборудования");
        m.type("Control_01", "LG Flatron");
        m.click("But1");
    });
    // Clicked below the rows, so the add needs no selected model.
    chooseFromMenu(w, w.models(), -1, "mnuGrid2", "actAdd2");
    driver.finish();
    ASSERT_EQ(w.models()->rowCount(), 2);
    EXPECT_EQ(w.models()->item(1, 0)->text(), "LG Flatron");
    dbf::Table& dopm = f.ctx.db.table("DOPM");
    dopm.go(4);
    // The new model takes 0004, one past the largest model code, and records the selected type
    // 0002.
    EXPECT_EQ(dopm.getTrimmed("ID_"), "0004");
    EXPECT_EQ(dopm.getTrimmed("ID_T"), "0002");
    w.close();
}

TEST(WinDOWindow, NoModelWithoutAType) {
    WindowFixture f;
    f.make("DOPT");
    f.make("DOPM");
    WinDO w(f.ctx);
    w.show();
    ASSERT_TRUE(test::activate(w));
    GuiDriver driver;
    driver.onModal("StopBox", [](ModalWindow& m) {
        EXPECT_EQ(boxText(m), "Сначала добавьте и выберите тип оборудования");
        m.click("Ok");
    });
    chooseFromMenu(w, w.models(), -1, "mnuGrid2", "actAdd");
    driver.finish();
    // Without a type, the model add shows the stop box and appends nothing.
    EXPECT_EQ(f.ctx.db.table("DOPM").recCount(), 0u);

    // A blank type name is dropped; a real one becomes the current type.
    driver.onModal("InputForm", [](ModalWindow& m) {
        m.type("Control_01", "   ");
        m.click("But1");
    });
    // The whitespace-only name adds nothing, so the next add gets code 0001 and becomes the
    // selected type.
    chooseFromMenu(w, w.types(), -1, "mnuGrid1", "actAdd");
    driver.onModal("InputForm", [](ModalWindow& m) {
        m.type("Control_01", "Сканер");
        m.click("But1");
    });
    chooseFromMenu(w, w.types(), -1, "mnuGrid1", "actAdd");
    driver.finish();
    EXPECT_EQ(f.dump("DOPT"), std::vector<std::string>{"0001|Сканер"});
    EXPECT_EQ(w.types()->selectedRecno(), 1u);
    w.close();
}

TEST(WinCabinWindow, AddEditDelete) {
    WindowFixture f;
    // Record 1 is the reserved cabin, and record 2 a real one with a description and a 640 by 480
    // size.
    f.make("SCAB", {{{"0001", "(не указан)", "", 400.0, 300.0}},
                    {{"0002", "101", "Бухгалтерия", 640.0, 480.0}}});
    WinCabin w(f.ctx);
    w.show();
    ASSERT_TRUE(test::activate(w));
    test::expectNothingCut(w);
    EXPECT_EQ(w.windowTitle(), "Справочник кабинетов");
    EXPECT_EQ_SOON(w.size(), QSize(730, 600));
    // The window opens with record 2 selected, not the reserved entry.
    EXPECT_EQ(w.browse()->selectedRecno(), 2u);
    EXPECT_EQ(w.browse()->columnWidth(0), 150);
    EXPECT_EQ(w.browse()->model()->headerData(1, Qt::Horizontal).toString(), "Описание кабинета");

    GuiDriver driver;
    // The reserved entry is not edited: no input window.
    chooseFromMenu(w, w.browse(), 0, "mnuBrw1", "actEdit");
    // Queued after the edit of row 0, which opens no form, so it serves the edit of row 1.
    driver.onModal("InputForm", [](ModalWindow& m) {
        EXPECT_EQ(m.get<QLineEdit>("Control_01")->text(), "101");
        // The form opens on the stored name, and typing into the description field adds to its
        // text, giving 'Бухгалтерия, 2 этаж'.
        m.type("Control_02", ", 2 этаж");
        m.click("But1");
    });
    chooseFromMenu(w, w.browse(), 1, "mnuBrw1", "actEdit2");
    driver.onModal("InputForm", [](ModalWindow& m) {
        m.type("Control_01", "102");
        m.type("Control_02", "Склад");
        m.click("But1");
    });
    // A cabin added from below the rows gets 0003 and the default 400 by 300 size.
    chooseFromMenu(w, w.browse(), -1, "mnuBrw1", "actAdd2");
    driver.finish();
    EXPECT_EQ(w.browse()->selectedRecno(), 3u) << "the new cabinet is selected";
    dbf::Table& t = f.ctx.db.table("SCAB");
    t.go(2);
    EXPECT_EQ(t.getTrimmed("DESCR_"), "Бухгалтерия, 2 этаж");
    EXPECT_EQ(t.getNumber("SIZE_W"), 640);
    t.go(3);
    EXPECT_EQ(t.getTrimmed("ID_") + t.getTrimmed("NAME_") + t.getTrimmed("DESCR_"), "0003102Склад");
    EXPECT_EQ(t.getNumber("SIZE_W"), 400);
    EXPECT_EQ(t.getNumber("SIZE_H"), 300);

    driver.onModal("YesNoBox", [](ModalWindow& m) {
        EXPECT_EQ(boxText(m), "Удалить кабинет 102 из справочника?");
        m.click("No");
    });
    // Answers are used in the order queued: the first delete is refused with No, and the second is
    // confirmed with Yes.
    driver.onModal("YesNoBox", [](ModalWindow& m) { m.click("Yes"); });
    chooseFromMenu(w, w.browse(), 2, "mnuBrw1", "actDelete2");
    chooseFromMenu(w, w.browse(), 2, "mnuBrw1", "actDelete");
    driver.finish();
    t.go(3);
    EXPECT_TRUE(t.deleted());
    EXPECT_EQ(w.browse()->selectedRecno(), 1u) << "the reserved entry after a deletion";
    EXPECT_EQ(w.browse()->model()->rowCount(), 2);
    w.close();
}

// Whatever a reference-list window changed, the lists built from the tables show it once the
// window has closed: the registers, the filters and the forms opened next offer the new names.
TEST(ReferenceListWindows, ClosingBuildsTheListsAgain) {
    struct Case {
        const char* window;
        // Shows one reference window, which the driver meets as a modal.
        void (*open)(Context&);
    };
    const Case cases[] = {{"WinSpis", SPRSPIS}, {"WinDO", SPRDOPOB}, {"WinCabin", SPRCABIN}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        // A fresh fixture for each window, so each window must rebuild the lists itself.
        WindowFixture f;
        f.make("SOTL", {{{"0001", "(не назначен)"}}, {{"0002", "Петров П.П."}}});
        f.make("SLIC", {{{"0001", "(не определена)"}}, {{"0002", "OEM"}}});
        f.make("SSRVC", {{{"0001", "(не указан)"}}, {{"0002", "Ремонт"}}});
        f.make("SCAB", {{{"0001", "(не указан)", "", 400.0, 300.0}}});
        f.make("DOPT", {{{"0001", "Принтер"}}});
        f.make("DOPM", {{{"0001", "0001", "HP 1010"}}});
        // The context lists are built from the original rows first, so any change they show below
        // comes from closing the window.
        rebuildReferenceLists(f.ctx);
        // What the window's user did: a kind renamed, entries added.
        f.ctx.db.table("SLIC").go(2);
        f.ctx.db.table("SLIC").set("NAME_", std::string("Коробочная"));
        f.ctx.db.table("SSRVC").go(2);
        f.ctx.db.table("SSRVC").set("NAME_", std::string("Заправка"));
        f.ctx.db.table("SOTL").appendBlank();
        f.ctx.db.table("SOTL").set("ID_", std::string("0003"));
        f.ctx.db.table("SOTL").set("NAME_", std::string("Андреев А.А."));
        f.ctx.db.table("SCAB").appendBlank();
        f.ctx.db.table("SCAB").set("ID_", std::string("0002"));
        f.ctx.db.table("SCAB").set("NAME_", std::string("101"));
        f.ctx.db.table("DOPT").appendBlank();
        f.ctx.db.table("DOPT").set("ID_", std::string("0002"));
        f.ctx.db.table("DOPT").set("NAME_", std::string("Монитор"));
        f.ctx.db.table("DOPM").appendBlank();
        f.ctx.db.table("DOPM").set("ID_", std::string("0002"));
        f.ctx.db.table("DOPM").set("ID_T", std::string("0002"));
        f.ctx.db.table("DOPM").set("NAME_", std::string("Samsung 19"));

        GuiDriver driver;
        // The window is closed as soon as it is up; nothing is edited through it.
        driver.onModal(c.window, [](ModalWindow& w) { w.window().close(); });
        c.open(f.ctx);
        driver.finish();
        // Each window rebuilds all six lists, not only its own: persons keep the reserved entry
        // first with Андреев before Петров, and types, having no reserved entry, sort Монитор
        // before Принтер.
        EXPECT_EQ(f.ctx.ASPISLIC, (RefList{{"0001", "(не определена)"}, {"0002", "Коробочная"}}));
        EXPECT_EQ(f.ctx.ASPSRVC, (RefList{{"0001", "(не указан)"}, {"0002", "Заправка"}}));
        EXPECT_EQ(f.ctx.ASPISOTL, (RefList{{"0001", "(не назначен)"},
                                           {"0003", "Андреев А.А."},
                                           {"0002", "Петров П.П."}}));
        EXPECT_EQ(f.ctx.ASPISCAB, (RefList{{"0001", "(не указан)"}, {"0002", "101"}}));
        EXPECT_EQ(f.ctx.ASPISOBT, (RefList{{"0002", "Монитор"}, {"0001", "Принтер"}}));
        EXPECT_EQ(f.ctx.ASPISOBM, (RefList{{"0001", "HP 1010"}, {"0002", "Samsung 19"}}));
    }
}

}  // namespace
}  // namespace kvq::test
