// The card window through the roads a user takes: from the main window's menu, and in the
// portable mode from the start of the program.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <vector>

#include "CardFixture.h"
#include "app/Actions.h"
#include "card/gui/WinKart.h"
#include "register/gui/MainWin.h"
#include "shell/ErrorSections.h"
#include "shell/Password.h"
#include "shell/gui/Toolkit.h"
#include "shell/gui/WinSpl.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/ImageChecks.h"
#include "support/LayoutChecks.h"
#include "support/PeGenerator.h"
#include "ui/gui/QtDialogs.h"

namespace kvq::card {
namespace {

namespace fs = std::filesystem;

// A plain click first makes the row current, and only then does the double click land on it. Both
// go to the viewport at the centre of the row's first cell, where a user's mouse would go.
void doubleClickRow(QTableWidget* grid, int row) {
    const QPoint at = grid->visualItemRect(grid->item(row, 0)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
}

// A program variable as the error log lists it.
std::string logged(Context& ctx, const std::string& name) {
    // Walks every section and every row of the error log in order and returns the value of the
    // first row whose name matches.
    for (const auto& section : shell::errorSections(ctx)) {
        for (const auto& [n, value] : section.rows) {
            if (n == name) {
                return value;
            }
        }
    }
    // No row with the name gives this marker. A variable the log lists with an empty value
    // therefore compares differently from one it does not list at all.
    return "(missing)";
}

// Collects the text of one column from top to bottom. Every row must carry an item in that column.
QStringList column(QTableWidget* grid, int col) {
    QStringList c;
    for (int r = 0; r < grid->rowCount(); ++r) {
        c << grid->item(r, col)->text();
    }
    return c;
}

// A new card of this computer, reached from the main window's menu. One stored computer makes the
// count 1 before the save and 2 after it.
TEST(KartWindow, MainRoadReadsThisComputerAndCountsOneMore) {
    test::CardSetup s(kvq::AppType::Workstation);
    s.open();
    // The SCAB reference with code 0001 is what the cabinet choice further down resolves to:
    // "Склад" in column 1 and "0001" in column 3, and CABIN_ "0001" in the saved row.
    s.addRef("SCAB", "0001", "Склад");
    auto& comp = s.ctx.db.table("COMP");
    comp.appendBlank();
    comp.set("ID_", std::string("c4000000001"));
    comp.set("COUNT_", 1.0);
    s.ctx.db.closeAll();
    // A program on drive C: for the executable scan.
    fs::create_directories(s.ctx.machineRoot / "opt/tool");
    test::writeBytes(s.ctx.machineRoot / "opt/tool/tool.exe",
                     test::simplePe({{"FileDescription", "Tool Suite"}}).bytes);

    reg::MainWin main(s.ctx, makeMainActions());
    main.show();
    // ENTERAPP must succeed before the count label shows the one stored computer.
    ASSERT_TRUE(main.ENTERAPP(""));
    auto* count = main.findChild<QLabel*>("lblCount");
    ASSERT_TRUE(count);
    EXPECT_EQ(count->text(), "1");

    // The steps below are written for the windows in the order the road shows them: the card, then
    // the scan window, then the card again. The reading window WinWMI is let run without a step of
    // its own.
    test::GuiDriver driver(15000);
    driver.letRun("WinWMI");  // reads this computer, then the card opens
    driver.onModal("WinKart", [&](test::ModalWindow& k) {
        // The size is awaited rather than read at once, since it is checked as soon as the modal
        // window comes up.
        EXPECT_EQ_SOON(k.window().size(), QSize(900, 670));
        // A new card shows no id. The id c4045378154 appears only in the saved COMP row.
        EXPECT_EQ(k.get<QLabel>("lblId")->text(), "");
        auto* tab = k.get<QTabWidget>("Tab_1");
        ASSERT_TRUE(tab);
        // Five tabs, the fourth (index 3) being the software tab that the menu step later switches
        // to.
        ASSERT_EQ(tab->count(), 5);
        EXPECT_EQ(tab->tabText(3), "  Установленное ПО");
        EXPECT_EQ(tab->currentIndex(), 0);
        auto* data = k.get<QTableWidget>("GridData");
        ASSERT_TRUE(data);
        EXPECT_EQ(data->rowCount(), 14);
        EXPECT_EQ(data->item(0, 1)->text(), "Acme Computers");
        EXPECT_EQ(data->currentRow(), 0);
        auto* soft = k.get<QTableWidget>("GridSoft");
        EXPECT_EQ(column(soft, 0), (QStringList{"Editor 2.1", "Viewer 1.5"}));
        EXPECT_EQ(column(soft, 2), (QStringList{"(не определена)", "(не определена)"}));
        EXPECT_EQ(k.get<QTableWidget>("GridDop")->rowCount(), 0);

        // The user completes the accounting rows: inventory number and cabinet.
        tab->setCurrentIndex(2);
        auto* uch = k.get<QTableWidget>("GridUch");
        s.dialogs->answerForm(std::vector<FormValue>{std::string("INV-42")});
        doubleClickRow(uch, 0);
        EXPECT_EQ(uch->item(0, 1)->text(), "INV-42");
        s.dialogs->answerForm(std::vector<FormValue>{FormChoice{2, {}}});
        doubleClickRow(uch, 2);
        EXPECT_EQ(uch->item(2, 1)->text(), "Склад");
        EXPECT_EQ(uch->item(2, 3)->text(), "0001");
        k.type("txtComent", "у окна");

        // The document of the card as it stands, before the save.
        k.click("ButDok");
        const fs::path doc = s.ctx.PATHAPP / "KART" / "WS-17.rtf";
        ASSERT_EQ(s.desktop->opened.size(), 1u);
        EXPECT_EQ(s.desktop->opened[0].document, doc);
        const std::string text = test::readFile(doc);
        EXPECT_TRUE(test::wellFormedRtf(text));
        // The text may hold no '[' at all, and the braces of the CPU line must arrive escaped as
        // \{ and \}.
        EXPECT_EQ(text.find('['), std::string::npos);
        EXPECT_NE(text.find("CPU \\{fast\\} 3.2"), std::string::npos);
        EXPECT_NE(text.find("INV-42"), std::string::npos);
        EXPECT_NE(text.find("\\ql 2\\cell Viewer 1.5"), std::string::npos);
        // Program rows are numbered in the document: with two programs, row 2 (Viewer 1.5) is
        // there and row 3 is not.
        EXPECT_EQ(text.find("\\ql 3\\cell"), std::string::npos);  // no scan row yet

        // The scan window opens from its own step.
        QTimer::singleShot(0, k.get<QPushButton>("ButScan"), &QPushButton::click);
    });
    driver.onModal("WinScan", [&](test::ModalWindow& w) {
        // The scan must find exactly the one executable. A double click on its second cell marks
        // it, and the save then carries it back to the card.
        test::expectNothingCut(w.window());
        w.click("ButScan");
        auto* grid = w.get<QTableWidget>("grid1");
        ASSERT_TRUE(grid);
        ASSERT_EQ(grid->rowCount(), 1);
        const QPoint at = grid->visualItemRect(grid->item(0, 1)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        w.click("ButSave");
        w.window().close();
    });
    driver.onModal("WinKart", [&](test::ModalWindow& k) {
        auto* soft = k.get<QTableWidget>("GridSoft");
        // Two read programs plus the scanned one. Column 5 stays empty until a licence is chosen.
        ASSERT_EQ(soft->rowCount(), 3);
        EXPECT_EQ(soft->item(2, 0)->text(), "Tool Suite");
        EXPECT_EQ(soft->item(2, 5)->text(), "");  // no licence chosen yet
        // A double click on the grid opens its menu; adding a program by hand.
        k.get<QTabWidget>("Tab_1")->setCurrentIndex(3);
        // The double click lands at the grid's left edge, 40 pixels above its bottom. The menu
        // only has to become visible there; it is then closed, and its add action is triggered
        // directly.
        QTest::mouseDClick(soft->viewport(), Qt::LeftButton, {}, QPoint(5, soft->height() - 40));
        auto* menu = k.window().findChild<QMenu*>("mnuSoft");
        ASSERT_TRUE(menu);
        EXPECT_SOON(menu->isVisible());
        menu->close();
        // The queued answer fills the add form in order: name, publisher, a choice, a date and a
        // folder. The date 1 February 2024 shows in column 3 as 01.02.2024.
        s.dialogs->answerForm(std::vector<FormValue>{std::string("Notes"), std::string("N"),
                                                     FormChoice{1, {}}, dbf::Date{2024, 2, 1},
                                                     std::string("/opt/notes")});
        menu->findChild<QAction*>("mnuSoftAdd")->trigger();
        EXPECT_EQ(soft->rowCount(), 4);
        EXPECT_EQ(soft->item(3, 3)->text(), "01.02.2024");
        k.click("ButSave");
    });
    // The user's road: the menu bar's "Операции", then its item, clicked with the mouse.
    ASSERT_TRUE(test::activate(main));
    auto* operations = main.findChild<QMenu*>("Men2");
    ASSERT_TRUE(operations);
    QMenuBar* bar = main.menuBar();
    QTest::mouseClick(bar, Qt::LeftButton, {},
                      bar->actionGeometry(operations->menuAction()).center());
    ASSERT_SOON(operations->isVisible());
    QAction* item = nullptr;
    // Finds the item by its visible text; when several actions share the text, the last one wins.
    for (QAction* a : operations->actions()) {
        if (a->text() == "Снять характеристики компьютера") {
            item = a;
        }
    }
    ASSERT_TRUE(item);
    // This click starts the road on which the steps registered above take over.
    QTest::mouseClick(operations, Qt::LeftButton, {}, operations->actionGeometry(item).center());
    // Blocks until the steps registered on the driver have run.
    driver.finish();

    // The last recorded box is the notice of the card's save to the database.
    EXPECT_EQ(s.dialogs->boxes.back(),
              (test::RecordedBox{"information", "Kestrova-VQ", "Данные сохранены в базе"}));
    EXPECT_EQ(count->text(), "2");
    EXPECT_EQ(main.list()->model()->rowCount(), 2);
    auto& saved = s.ctx.db.table("COMP");
    EXPECT_EQ(saved.count(), 2u);
    // The new computer is the last physical row, with the id the fixture's fixed clock yields.
    saved.goLastPhysical();
    EXPECT_EQ(saved.getTrimmed("ID_"), "c4045378154");
    EXPECT_EQ(saved.getTrimmed("INV_N"), "INV-42");
    EXPECT_EQ(saved.getTrimmed("CABIN_"), "0001");
    EXPECT_EQ(saved.getTrimmed("COMNT_"), "у окна");
    // Four SOFT rows for the new id: the two read programs, the scanned Tool Suite and the
    // hand-added Notes.
    EXPECT_EQ(s.ctx.db.table("SOFT").count(
                  [](const dbf::Table& t) { return t.getTrimmed("ID_COMP") == "c4045378154"; }),
              4u);
    main.close();
}

// The keyboard alone: the password at start and a card's save, each reached by Enter and pressed
// by Enter again.
TEST(KartWindow, KeyboardAloneLogsInAndSavesACard) {
    // The toolkit settings are applied first, so the size checks on the card run under them.
    shell::applyToolkitSettings(*qApp);
    test::CardSetup s(kvq::AppType::Workstation);
    s.open();
    auto& comp = s.ctx.db.table("COMP");
    comp.appendBlank();
    comp.set("ID_", std::string("c4000000001"));
    s.ctx.db.closeAll();
    {
        // The password value is written through a workspace of its own. That workspace's scope
        // ends before the main window is built.
        dbf::Workspace ws;
        auto& ini = ws.open(s.ctx.PATHAPP / "ini.dbf", "INI");
        ini.goTop();
        ini.set("P_32", shell::makePasswordValue("ключ"));
    }
    // Real dialogs replace the recording ones, so the information box after the save is a window
    // of its own with its own step.
    s.ctx.dialogs = std::make_unique<ui::QtDialogs>();
    // Keys go where a user's keys go: to the focused control of the step's own window.
    const auto focusedName = [](test::ModalWindow& w) {
        return w.focused() ? w.focused()->objectName() : QString();
    };

    reg::MainWin main(s.ctx, makeMainActions());
    main.show();
    test::GuiDriver driver(15000);
    // The password window opens inside ENTERAPP, so its step is registered before that call.
    driver.onModal("WinInPut", [&](test::ModalWindow& w) {
        ASSERT_EQ_SOON(focusedName(w), "Control_01");
        w.type("Control_01", QStringLiteral("ключ"));
        // Return in the password field moves focus to the button without pressing it; only the
        // second Return presses it.
        w.press(Qt::Key_Return);  // to "Войти"
        ASSERT_EQ(focusedName(w), "But1");
        EXPECT_EQ(w.get<QPushButton>("But1")->text(), "Войти");
        w.press(Qt::Key_Return);  // pressed
    });
    ASSERT_TRUE(main.ENTERAPP(""));
    driver.finish();
    // After the login the COMP table is open.
    ASSERT_TRUE(s.ctx.db.isOpen("COMP"));

    driver.onModal("WinKart", [&](test::ModalWindow& k) {
        // With the desktop's fonts at the window's fixed size: every tab whole, every label's
        // text inside its label, every row caption inside its column.
        auto* tab = k.get<QTabWidget>("Tab_1");
        ASSERT_TRUE(tab);
        // Each tab in turn is made current and checked, with the tab's title in the trace.
        for (int i = 0; i < tab->count(); ++i) {
            tab->setCurrentIndex(i);
            SCOPED_TRACE(tab->tabText(i).toStdString());
            test::expectNothingCut(k.window());
        }
        // Column 0 of each grid must hold its caption plus 8 pixels of room.
        for (const char* name : {"GridData", "GridOS", "GridUch"}) {
            auto* grid = k.get<QTableWidget>(name);
            const QFontMetrics fm(grid->font());
            for (int r = 0; r < grid->rowCount(); ++r) {
                EXPECT_LE(fm.horizontalAdvance(grid->item(r, 0)->text()) + 8, grid->columnWidth(0))
                    << name << ": " << grid->item(r, 0)->text().toStdString();
            }
        }
        tab->setCurrentIndex(0);
        // From the comment field, Return moves focus to "Документ" and Tab to "Сохранить", where a
        // second Return saves.
        k.get<QLineEdit>("txtComent")->setFocus();
        ASSERT_EQ_SOON(focusedName(k), "txtComent");
        k.type("txtComent", QStringLiteral("с клавиатуры"));
        k.press(Qt::Key_Return);  // to "Документ"
        ASSERT_EQ(focusedName(k), "ButDok");
        k.press(Qt::Key_Tab);
        ASSERT_EQ(focusedName(k), "ButSave");
        k.press(Qt::Key_Return);  // "Сохранить" pressed; its box answered by Enter as well
    });
    // The box's step runs once the box is the active window with the focus on its button, so
    // this Enter cannot reach "Сохранить" of the card again.
    driver.onModal("InformationBox", [&](test::ModalWindow& box) {
        ASSERT_EQ(focusedName(box), "Ok");
        box.press(Qt::Key_Return);
    });
    // Men21 opens the card of the stored computer; its step is already registered above.
    main.findChild<QAction*>("Men21")->trigger();
    driver.finish();
    auto& after = s.ctx.db.table("COMP");
    after.goTop();
    EXPECT_EQ(after.getTrimmed("COMNT_"), "с клавиатуры");
    main.close();
}

// A stored card opens with its stored values and has no scan button. A change followed by
// "ButClose" leaves the row as it was, and no box is shown.
TEST(KartWindow, OpenedCardClosesWithoutSaving) {
    test::CardSetup s(kvq::AppType::Workstation);
    s.open();
    auto& comp = s.ctx.db.table("COMP");
    comp.appendBlank();
    comp.set("ID_", std::string("c4000000001"));
    comp.set("INV_N", std::string("INV-1"));
    comp.set("COMNT_", std::string("was"));
    s.ctx.db.closeAll();

    reg::MainWin main(s.ctx, makeMainActions());
    main.show();
    ASSERT_TRUE(main.ENTERAPP(""));
    test::GuiDriver driver(15000);
    driver.onModal("WinKart", [&](test::ModalWindow& k) {
        EXPECT_EQ(k.get<QLabel>("lblId")->text(), "c4000000001");
        EXPECT_EQ(k.window().findChild<QPushButton*>("ButScan"), nullptr);
        EXPECT_EQ(k.get<QLineEdit>("txtComent")->text(), "was");
        EXPECT_EQ(k.get<QTableWidget>("GridUch")->item(0, 1)->text(), "INV-1");
        k.get<QLineEdit>("txtComent")->setText("changed");
        // Escape is sent to the card itself; the card must still be visible afterwards.
        QTest::keyClick(&k.window(), Qt::Key_Escape);  // Escape keeps the card
        EXPECT_SOON(k.window().isVisible());
        k.click("ButClose");
    });
    main.findChild<QAction*>("Men21")->trigger();
    driver.finish();
    auto& after = s.ctx.db.table("COMP");
    after.goTop();
    EXPECT_EQ(after.getTrimmed("COMNT_"), "was");
    // Closing without a save records no box at all.
    EXPECT_TRUE(s.dialogs->boxes.empty());
    main.close();
}

// The error log lists the programs the card shows, while it is open; none once it is closed.
TEST(KartWindow, ErrorLogListsTheOpenCard) {
    // Two SOFT rows for the stored computer give ASOFT "2 строк" while the card is open.
    test::CardSetup s(kvq::AppType::Workstation);
    s.open();
    auto& comp = s.ctx.db.table("COMP");
    comp.appendBlank();
    comp.set("ID_", std::string("c4000000001"));
    auto& soft = s.ctx.db.table("SOFT");
    for (const char* name : {"Alpha", "Beta"}) {
        soft.appendBlank();
        soft.set("ID_COMP", std::string("c4000000001"));
        soft.set("NAME_", std::string(name));
    }
    s.ctx.db.closeAll();

    reg::MainWin main(s.ctx, makeMainActions());
    main.show();
    ASSERT_TRUE(main.ENTERAPP(""));
    test::GuiDriver driver(15000);
    driver.onModal("WinKart", [&](test::ModalWindow& k) {
        EXPECT_EQ(logged(s.ctx, "IDCOMP"), "c4000000001");
        EXPECT_EQ(logged(s.ctx, "ASOFT"), "2 строк");
        EXPECT_EQ(logged(s.ctx, "LSAVESOFT"), ".F.");
        auto* grid = k.get<QTableWidget>("GridSoft");
        grid->selectRow(0);
        // The queued true answers the delete question, so delSoft removes the selected first row,
        // Alpha. ASOFT then drops to 1 and LSAVESOFT turns ".T.".
        s.dialogs->answer(true);
        static_cast<WinKart&>(k.window()).delSoft();
        EXPECT_EQ(column(grid, 0), (QStringList{"Beta"}));
        EXPECT_EQ(logged(s.ctx, "ASOFT"), "1 строк");
        EXPECT_EQ(logged(s.ctx, "LSAVESOFT"), ".T.");
        k.click("ButClose");
    });
    main.findChild<QAction*>("Men21")->trigger();
    driver.finish();
    // With the card closed, IDCOMP is empty and ASOFT reads "0 строк".
    EXPECT_EQ(logged(s.ctx, "IDCOMP"), "");
    EXPECT_EQ(logged(s.ctx, "ASOFT"), "0 строк");
    main.close();
}

// In the portable mode the reading window's save leads to the card, and the card's save ends the
// run with a transfer file rather than a database row.
TEST(KartWindow, PortableRoadLeavesATransferFileAndEnds) {
    test::CardSetup s(kvq::AppType::Portable);
    s.open();
    test::GuiDriver driver(15000);
    driver.onModal("WinWMI", [&](test::ModalWindow& w) { w.click("ButSave"); });
    driver.onModal("WinKart", [&](test::ModalWindow& k) {
        EXPECT_EQ(k.get<QLabel>("lblId")->text(), "");
        EXPECT_EQ(k.get<QTableWidget>("GridSoft")->rowCount(), 2);
        k.click("ButSave");
    });
    shell::runPortable(s.ctx, portableCard);
    driver.finish();

    // The transfer file is named after the computer and the new id: WS-17 joined to c4045378154 by
    // "_", with the pxw extension.
    const fs::path file = s.ctx.PATHPXW / "WS-17_c4045378154.pxw";
    EXPECT_TRUE(fs::exists(file));
    // No compa.dbf is left in PATHDATA after the export.
    EXPECT_FALSE(fs::exists(s.ctx.PATHDATA / "compa.dbf"));
    EXPECT_EQ(s.dialogs->boxes.back(),
              (test::RecordedBox{"information", "Kestrova-VQ",
                                 "Данные сохранены в файле\n" + file.string()}));
    // No visible WinSpl window may remain once the run has ended.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        EXPECT_SOON(!(w->objectName() == "WinSpl" && w->isVisible()));
    }
}

// Every tool bar and button image on the road through the windows that show them: each the
// built-in image of its name, and the same name the same image in every window.
TEST(KartWindow, EveryButtonShowsTheImageOfItsName) {
    // The main window shows 6 images. The card shows 4 on both of its visits, the scan window 2,
    // the WinDev window 5 and the WinSrvc window 4.
    test::CardSetup s(kvq::AppType::Workstation);
    s.open();
    auto& comp = s.ctx.db.table("COMP");
    comp.appendBlank();
    comp.set("ID_", std::string("c4000000001"));
    s.ctx.db.closeAll();
    fs::create_directories(s.ctx.machineRoot / "opt/tool");
    test::writeBytes(s.ctx.machineRoot / "opt/tool/tool.exe",
                     test::simplePe({{"FileDescription", "Tool Suite"}}).bytes);

    reg::MainWin main(s.ctx, makeMainActions());
    main.show();
    ASSERT_TRUE(main.ENTERAPP(""));
    EXPECT_EQ(test::expectImagesOf(main), 6);

    // The click is deferred by a zero-time timer, so the step returns before the window reacts to
    // it.
    const auto closeBy = [](const char* button) {
        return [button](test::ModalWindow& m) {
            QTimer::singleShot(0, m.get<QAbstractButton>(button), &QAbstractButton::click);
        };
    };
    const auto closeWindow = [](test::ModalWindow& m) { m.window().close(); };
    struct Step {
        const char* window;
        int images;  // of the table, in this window
        std::function<void(test::ModalWindow&)> then;
    };
    const struct {
        const char* action;
        std::vector<Step> steps;
    } cases[] = {
        {"Tbar2",
         {{"WinKart", 4, closeBy("ButScan")},
          {"WinScan", 2,
           [](test::ModalWindow& w) {
               // The marks of the found programs, unset and set.
               w.click("ButScan");
               auto* grid = w.get<QTableWidget>("grid1");
               ASSERT_TRUE(grid);
               ASSERT_GE(grid->rowCount(), 1);
               // The mark of a found program shows NU16 while unset and ST16 once a double click
               // has set it.
               test::expectShowsImage(grid->item(0, 0)->icon(), ui::Image::NU16);
               doubleClickRow(grid, 0);
               test::expectShowsImage(grid->item(0, 0)->icon(), ui::Image::ST16);
               w.window().close();
           }},
          {"WinKart", 4, closeBy("ButClose")}}},
        {"Men41", {{"WinDev", 5, closeWindow}}},
        {"Men42", {{"WinSrvc", 4, closeWindow}}},
    };
    // Each case gets a driver of its own and lets the reading window run. Its steps are registered
    // before its action is triggered.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        test::GuiDriver driver(15000);
        driver.letRun("WinWMI");
        for (const Step& step : c.steps) {
            // The step is captured by reference; it points into cases, which outlives the driver
            // of each round.
            driver.onModal(step.window, [&step](test::ModalWindow& m) {
                EXPECT_EQ(test::expectImagesOf(m.window()), step.images) << step.window;
                step.then(m);
            });
        }
        QAction* a = main.findChild<QAction*>(c.action);
        ASSERT_TRUE(a);
        a->trigger();
        driver.finish();
    }
    main.close();
}

// "Отмена" in the reading window ends the run as it began: no transfer file, no working copy.
TEST(KartWindow, PortableReadingCancelledLeavesNoWorkingCopy) {
    // The working copy compa.dbf exists before the run. Closing the reading window must remove
    // every transfer member from PATHDATA, keep comp.dbf and leave PATHPXW empty, with no box
    // shown.
    test::CardSetup s(kvq::AppType::Portable);
    s.open();
    ASSERT_TRUE(fs::exists(s.ctx.PATHDATA / "compa.dbf"));
    test::GuiDriver driver(15000);
    driver.onModal("WinWMI", [&](test::ModalWindow& w) { w.click("ButClose"); });
    shell::runPortable(s.ctx, portableCard);
    driver.finish();
    for (const char* member : kTransferMembers) {
        EXPECT_FALSE(fs::exists(s.ctx.PATHDATA / member)) << member;
    }
    EXPECT_TRUE(fs::exists(s.ctx.PATHDATA / "comp.dbf"));
    EXPECT_TRUE(fs::is_empty(s.ctx.PATHPXW));
    EXPECT_TRUE(s.dialogs->boxes.empty());
}

}  // namespace
}  // namespace kvq::card
