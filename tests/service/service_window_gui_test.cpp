// The service window as a user reaches it: from the main window's menu, with the real form,
// question and period dialog; the table and the pages checked afterwards.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include "ServiceFixture.h"
#include "app/Actions.h"
#include "platform/text/Cp1251.h"
#include "register/gui/MainWin.h"
#include "service/gui/WinSrvc.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"
#include "ui/gui/QtDialogs.h"

namespace kvq::service {
namespace {

using test::ModalWindow;

// The workstation with the real boxes and the service items wired as the program wires them.
struct WindowSetup : test::ServiceSetup {
    // Puts the Qt dialogs into the context, so the form, the question and the period dialog come
    // up as real modal windows for GuiDriver to handle, and clears the fixture's own dialogs
    // pointer.
    WindowSetup() {
        ctx.dialogs = std::make_unique<ui::QtDialogs>();
        dialogs = nullptr;
    }
    // Closes every table first, so the main window opens them itself from a fresh state. The
    // caller owns the window and must close it.
    std::unique_ptr<reg::MainWin> start() {
        ctx.db.closeAll();
        auto w = std::make_unique<reg::MainWin>(ctx, makeMainActions());
        w->show();
        EXPECT_TRUE(w->ENTERAPP(""));
        return w;
    }
};

// Chooses an item of "Дополнительно" with the mouse, as the user does.
void chooseExtra(reg::MainWin& main, const char* itemName) {
    // Activates the main window so the mouse clicks reach it, opens menu "Men4" from the centre of
    // its menu bar entry and waits until it shows before clicking the item. Failed assertions
    // return early from this void helper.
    ASSERT_TRUE(test::activate(main));
    auto* extra = main.findChild<QMenu*>("Men4");
    ASSERT_TRUE(extra);
    QMenuBar* bar = main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(extra->menuAction()).center());
    ASSERT_SOON(extra->isVisible());
    auto* item = extra->findChild<QAction*>(itemName);
    ASSERT_TRUE(item);
    QTest::mouseClick(extra, Qt::LeftButton, {}, extra->actionGeometry(item).center());
}

// Clicks a tool bar button once the current step has returned (it may open a modal window).
void clickLater(ModalWindow& w, const char* name) {
    // The zero-delay single shot defers the click to the event loop, so the onModal handler
    // returns first; clicking directly would open the next modal window inside this handler.
    // Because the button is the context object, the call is dropped if the button is gone.
    auto* b = w.get<QToolButton>(QString::fromLatin1(name));
    ASSERT_TRUE(b);
    QTimer::singleShot(0, b, [b] { b->click(); });
}

// Triggers an item of the "Документ" menu once the current step has returned.
void documentLater(ModalWindow& w, const char* name) {
    // Looks the action up by object name under mnuDoc and defers it the same way as clickLater; a
    // missing name is printed with the failure.
    auto* menu = w.window().findChild<QMenu*>("mnuDoc");
    ASSERT_TRUE(menu);
    auto* a = menu->findChild<QAction*>(QString::fromLatin1(name));
    ASSERT_TRUE(a) << name;
    QTimer::singleShot(0, a, [a] { a->trigger(); });
}

// Reads one column's display text in the model's current row order, so after a header click it
// shows the sorted order; an empty model gives an empty list.
QStringList column(QTableView* view, int col) {
    QStringList c;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        c << view->model()->index(r, col).data().toString();
    }
    return c;
}

// Separators become "-" so that an expected list shows where they fall.
QStringList menuTexts(QMenu* menu) {
    QStringList t;
    for (QAction* a : menu->actions()) {
        t << (a->isSeparator() ? QStringLiteral("-") : a->text());
    }
    return t;
}

// Selecting all and inserting replaces any existing text. An unknown name does nothing, so a
// misspelt field shows up only in the later checks on the saved record.
void typeText(ModalWindow& m, const char* name, const QString& text) {
    if (auto* edit = m.get<QLineEdit>(QString::fromLatin1(name))) {
        edit->setFocus();
        edit->selectAll();
        edit->insert(text);
    }
}

// Adds a computer work through the form, sorts by date, deletes another work and then checks SRVC.
// The table ends with 13 records: 8 computer works, 4 device works (the device-only test counts 4)
// and the new one. The deleted one stays counted, only marked.
TEST(WinSrvcWindow, ComputerWorksAddedAndDeletedFromTheMainMenu) {
    WindowSetup s;
    s.computerWorks();
    s.deviceWorks();
    auto main = s.start();
    // Record 2 of COMP is selected before the window opens; the final checks expect COMP to be
    // current again at this record.
    main->selectRecord(2);

    test::GuiDriver driver(15000);
    // Handlers are registered before the menu click because that click opens the modal window;
    // they run in order as each window appears.
    driver.onModal("WinSrvc", [&](ModalWindow& w) {
        test::expectNothingCut(w.window());
        EXPECT_EQ(w.window().windowTitle(), "Kestrova-VQ Сервисное обслуживание");
        // The size is polled because the window may reach its final size only after it is shown.
        EXPECT_EQ_SOON(w.window().size(), QSize(1200, 680));
        for (const char* name : {"tBar1", "tbar2", "tbar3", "tbar5"}) {
            EXPECT_NE(w.window().findChild<QToolButton*>(name), nullptr) << name;
        }
        // The tool bar has no "tbar4" at all, not just a hidden one.
        EXPECT_EQ(w.window().findChild<QWidget*>("tbar4"), nullptr);
        EXPECT_EQ(w.get<QToolButton>("tbar5")->text(), "Документ");
        EXPECT_EQ(w.get<QLabel>("lblTit1")->text(),
                  QString(20, ' ') + "Сервисное обслуживание и ремонт компьютеров");
        EXPECT_EQ(w.get<QLabel>("lblDescr1")->text(), "  Описание работы");
        EXPECT_EQ(
            menuTexts(w.window().findChild<QMenu*>("mnuDoc")),
            (QStringList{"Справка о проводимых работах", "-", "Реестр сервисных работ-1",
                         "Реестр сервисных работ-2", "Реестр работ по категории исполнителя"}));
        auto* brw = w.get<QTableView>("brw1");
        ASSERT_TRUE(brw);
        QStringList headers;
        for (int c = 0; c < brw->model()->columnCount(); ++c) {
            headers << brw->model()->headerData(c, Qt::Horizontal).toString();
        }
        EXPECT_EQ(headers, (QStringList{"Наименование", "Инв. №", "Дата", "Вид работы",
                                        "Категория исполнителя", "Исполнитель"}));
        EXPECT_EQ(brw->horizontalHeader()->sectionSize(0), 250);
        EXPECT_EQ(brw->model()->rowCount(), 8);  // the computer works only
        EXPECT_EQ(brw->model()->index(0, 2).data().toString(), "10.01.2024");
        EXPECT_EQ(brw->model()->index(0, 2).data(Qt::TextAlignmentRole).toInt(),
                  static_cast<int>(Qt::AlignCenter));
        EXPECT_EQ(brw->model()->index(2, 3).data().toString(), "");  // a deleted kind
        EXPECT_EQ(brw->model()->index(1, 4).data().toString(), "Ремонтная организация");
        auto* descr = w.get<QLabel>("lblDescr");
        EXPECT_EQ(descr->text(), "Замена блока питания");
        // The description label follows the selected row: row 0 shows its text at first, row 5
        // after this selection.
        brw->selectRow(5);
        EXPECT_EQ(descr->text(), "Замена кулера");
        clickLater(w, "tBar1");
    });
    // The second object entry becomes ID_COMP c4000000002 and NAME_ "Бухгалтерия" in the record
    // checked at the end. The executor and description, with "&" and "<>", must come back exactly
    // as typed.
    driver.onModal("InputForm", [&](ModalWindow& f) {
        EXPECT_EQ(f.window().windowTitle(), "Сервисное обслуживание");
        EXPECT_EQ(f.get<QLabel>("Label_3")->text(), "Вид работа");
        EXPECT_EQ(f.get<QPushButton>("But1")->text(), "Сохранить");
        EXPECT_EQ(f.get<QPushButton>("But2")->text(), "Отмена");
        auto* object = f.get<QComboBox>("Control_01");
        ASSERT_TRUE(object);
        EXPECT_EQ(object->itemText(1), "Бухгалтерия  Инв № INV-2");
        object->setCurrentIndex(1);
        f.get<QComboBox>("Control_03")->setCurrentIndex(3);  // "Ремонт"
        f.get<QComboBox>("Control_04")->setCurrentIndex(1);
        typeText(f, "Control_05", "Сервис & Ко");
        typeText(f, "Control_06", "Замена <диска>");
        f.click("But1");
    });
    // The saved work is appended as row 8 and selected, and its description is shown.
    driver.onModal("WinSrvc", [&](ModalWindow& w) {
        auto* brw = w.get<QTableView>("brw1");
        EXPECT_EQ(brw->model()->rowCount(), 9);
        EXPECT_EQ(brw->currentIndex().row(), 8);
        EXPECT_EQ(w.get<QLabel>("lblDescr")->text(), "Замена <диска>");
        // A click on "Дата" orders the rows from the oldest.
        QHeaderView* header = brw->horizontalHeader();
        // Clicking 20 pixels inside the "Дата" section sorts ascending: the empty date (the row
        // with a deleted kind) comes first and the new 14.02.2024 last.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(2) + 20, header->height() / 2));
        EXPECT_EQ(column(brw, 2).front(), "");
        EXPECT_EQ(column(brw, 2).back(), "14.02.2024");
        EXPECT_EQ(brw->currentIndex().row(), 8);  // the new work stays selected
        brw->selectRow(1);                        // 31.12.2023
        // The delete button asks the question handled next.
        clickLater(w, "tbar3");
    });
    driver.onModal("YesNoBox", [&](ModalWindow& q) {
        auto* box = qobject_cast<QMessageBox*>(&q.window());
        ASSERT_TRUE(box);
        EXPECT_EQ(box->windowTitle(), "Kestrova-VQ");
        EXPECT_EQ(box->text(), "Удалить запись сервисного обслуживания");
        q.click("Yes");
    });
    // One row fewer and no 31.12.2023 left; closing the window ends the modal chain for the
    // driver.
    driver.onModal("WinSrvc", [&](ModalWindow& w) {
        auto* brw = w.get<QTableView>("brw1");
        EXPECT_EQ(brw->model()->rowCount(), 8);
        EXPECT_FALSE(column(brw, 2).contains("31.12.2023"));
        w.window().close();
    });
    chooseExtra(*main, "Men42");
    driver.finish();

    // The window leaves SRVC without a filter or an order. Deleting only marks the record, so
    // record 7 is still counted in the 13.
    auto& srvc = s.ctx.db.table("SRVC");
    EXPECT_FALSE(srvc.hasFilter());
    EXPECT_EQ(srvc.currentOrder(), "");
    EXPECT_EQ(srvc.recCount(), 13u);
    srvc.go(7);
    EXPECT_TRUE(srvc.deleted());
    // Record 13 is the work added through the form; its fields are those typed and chosen there.
    srvc.go(13);
    EXPECT_EQ(srvc.getTrimmed("ID_T"), "9999");
    EXPECT_EQ(srvc.getTrimmed("ID_COMP"), "c4000000002");
    EXPECT_EQ(srvc.getTrimmed("NAME_"), "Бухгалтерия");
    EXPECT_EQ(srvc.getDate("DATE_"), (dbf::Date{2024, 2, 14}));
    EXPECT_EQ(srvc.getTrimmed("ID_SRVC"), "0001");
    EXPECT_EQ(srvc.getNumber("ISP_TYPE"), 2);
    EXPECT_EQ(srvc.getTrimmed("ISP_"), "Сервис & Ко");
    EXPECT_EQ(srvc.getTrimmed("DESCR_"), "Замена <диска>");
    EXPECT_EQ(s.ctx.db.current().alias(), "COMP");
    EXPECT_EQ(s.ctx.db.table("COMP").recno(), 2u);
    main->close();
}

// Sorts the device window by name, then asks for the register by equipment type. Afterwards the
// rows are back in record order with the same work still selected, and the page carries the period
// accepted in the dialog.
TEST(WinSrvcWindow, DeviceWindowGroupedRegisterDropsTheColumnSort) {
    WindowSetup s;
    s.computerWorks();
    s.deviceWorks();
    auto main = s.start();

    test::GuiDriver driver(15000);
    driver.onModal("WinSrvc", [&](ModalWindow& w) {
        EXPECT_EQ(
            w.get<QLabel>("lblTit1")->text(),
            QString(20, ' ') + "Сервисное обслуживание и ремонт дополнительного оборудования");
        auto* menu = w.window().findChild<QMenu*>("mnuDoc");
        EXPECT_EQ(menuTexts(menu).back(), "Реестр работ по типам оборудования");
        auto* brw = w.get<QTableView>("brw1");
        EXPECT_EQ(column(brw, 0), (QStringList{"Монитор", "Принтер LaserJet 1020", "Сканер",
                                               "Принтер LaserJet 1020"}));
        // The drop-down opens under its button.
        w.click("tbar5");
        // The drop-down is polled because it opens from the tool button through the event loop.
        ASSERT_SOON(menu->isVisible());
        menu->close();
        QHeaderView* header = brw->horizontalHeader();
        // An ascending sort on the name column puts "Монитор" first and "Сканер" last, so row 1 is
        // then one of the two printers.
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                          QPoint(header->sectionViewportPosition(0) + 20, header->height() / 2));
        EXPECT_EQ(column(brw, 0).front(), "Монитор");
        EXPECT_EQ(column(brw, 0).back(), "Сканер");
        brw->selectRow(1);
        documentLater(w, "mnuDocTypeOb");
    });
    driver.onModal("InputForm", [&](ModalWindow& f) {
        EXPECT_EQ(f.window().windowTitle(), "Установка периода");
        EXPECT_EQ(f.get<QPushButton>("But1")->text(), "Применить");
        // Accepting the dialog's preset period yields the dates checked in the page below.
        f.click("But1");  // 01.01.2024 to today
    });
    driver.onModal("WinSrvc", [&](ModalWindow& w) {
        auto* brw = w.get<QTableView>("brw1");
        // Record order again, the same work still selected.
        EXPECT_EQ(column(brw, 0), (QStringList{"Монитор", "Принтер LaserJet 1020", "Сканер",
                                               "Принтер LaserJet 1020"}));
        EXPECT_EQ(brw->currentIndex().row(), 1);
        w.window().close();
    });
    chooseExtra(*main, "Men43");
    driver.finish();

    // Exactly one document is recorded as opened, the register named after the equipment type.
    ASSERT_EQ(s.desktop->opened.size(), 1u);
    EXPECT_EQ(s.desktop->opened[0].document,
              s.ctx.PATHRPT / "Реестр сервисных работ по типу оборудования.html");
    // The page is written in Cp1251 and converted before the text is searched.
    const std::string page = text::fromCp1251(test::readFile(s.desktop->opened[0].document));
    EXPECT_NE(page.find("за период с 01.01.2024г. по 14.02.2024г."), std::string::npos);
    main->close();
}

// With no computer works the window shows no rows. Edit, delete and the statement then open
// nothing over it (it stays the active modal widget), no page is opened and SRVC keeps its 4
// device works.
TEST(WinSrvcWindow, AnEmptyWindowOpensNoFormAndWritesNoStatement) {
    WindowSetup s;
    s.deviceWorks();
    auto main = s.start();
    test::GuiDriver driver(15000);
    driver.onModal("WinSrvc", [&](ModalWindow& w) {
        EXPECT_EQ(w.get<QTableView>("brw1")->model()->rowCount(), 0);
        EXPECT_EQ(w.get<QLabel>("lblDescr")->text(), "");
        // Direct clicks are used here because none of them opens a window that could block the
        // handler.
        w.click("tbar2");
        w.click("tbar3");
        w.window().findChild<QAction*>("mnuDocCompDev")->trigger();
        EXPECT_EQ(QApplication::activeModalWidget(), &w.window());
        w.window().close();
    });
    chooseExtra(*main, "Men42");
    driver.finish();
    EXPECT_TRUE(s.desktop->opened.empty());
    EXPECT_EQ(s.ctx.db.table("SRVC").recCount(), 4u);
    main->close();
}

}  // namespace
}  // namespace kvq::service
