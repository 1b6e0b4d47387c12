// The main window over a fixture DATA folder: what the user sees and what lands in the tables.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <QToolBar>

#include "app/Actions.h"
#include "platform/errors/ErrorHandler.h"
#include "platform/text/Cp1251.h"
#include "register/ComputerList.h"
#include "register/gui/MainWin.h"
#include "shared/Files.h"
#include "shell/TableCheck.h"
#include "shell/gui/Toolkit.h"
#include "support/FocusChecks.h"
#include "support/GuiCursor.h"
#include "support/GuiDriver.h"
#include "support/GuiToolTip.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"
#include "support/TempDir.h"
#include "support/Workstation.h"
#include "ui/gui/QtDialogs.h"

namespace kvq::reg {
namespace {

class MainWindowTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ws.open();
        ws.addRef("SCAB", "0001", "Склад");
        ws.addRef("SOTL", "0001", "Петров");
        ws.addRef("SOTL", "0002", "Андреев");
        ws.addComputer({"c4000000001", "INV-3", "ws-a", "0001", "0002", 1, "первый"});
        ws.addComputer({"c4000000002", "INV-1", "ws-b", "", "0001", 0, "второй"});
        ws.addComputer({"c4000000003", "INV-2", "ws-c", "0001", "0002", 0, ""});
        ws.close();
    }

    std::unique_ptr<MainWin> start() {
        auto w = std::make_unique<MainWin>(ws.ctx, MainActions{});
        w->show();
        EXPECT_TRUE(w->ENTERAPP(""));
        EXPECT_TRUE(test::activate(*w));  // the tests click into it
        return w;
    }
    QString status(MainWin& w, int item) {
        return w.findChild<QLabel*>(QStringLiteral("StatusItem%1").arg(item))->text();
    }
    QString count(MainWin& w) { return w.findChild<QLabel*>("lblCount")->text(); }
    QStringList headers(MainWin& w) {
        QStringList h;
        const QHeaderView* header = w.list()->horizontalHeader();
        for (int k = 0; k < header->count(); ++k) {
            h << w.list()->model()->headerData(header->logicalIndex(k), Qt::Horizontal).toString();
        }
        return h;
    }
    QStringList column(MainWin& w, int logical) {
        QStringList c;
        for (int r = 0; r < w.list()->model()->rowCount(); ++r) {
            c << w.list()->model()->index(r, logical).data().toString();
        }
        return c;
    }
    int logicalOf(MainWin& w, const QString& header) {
        for (int i = 0; i < w.list()->model()->columnCount(); ++i) {
            if (w.list()->model()->headerData(i, Qt::Horizontal).toString() == header) {
                return i;
            }
        }
        return -1;
    }
    void trigger(MainWin& w, const char* name) {
        QAction* a = w.findChild<QAction*>(name);
        ASSERT_NE(a, nullptr) << name;
        a->trigger();
    }

    test::Workstation ws;
};

// With the toolkit settings of a real run (an application style sheet among them).
TEST_F(MainWindowTest, StatusBarBoldAndToolBarImagesAlike) {
    shell::applyToolkitSettings(*qApp);
    auto w = start();
    for (int item = 1; item <= 3; ++item) {
        auto* label = w->findChild<QLabel*>(QStringLiteral("StatusItem%1").arg(item));
        ASSERT_TRUE(label);
        EXPECT_TRUE(label->font().bold()) << item;
    }
    auto* bar = w->findChild<QToolBar*>();
    ASSERT_TRUE(bar);
    for (QAction* a : bar->actions()) {
        if (a->isSeparator()) {
            continue;
        }
        EXPECT_EQ(a->icon().actualSize(bar->iconSize()), bar->iconSize())
            << a->text().toStdString();
    }
    test::expectNothingCut(*w);
}

TEST_F(MainWindowTest, ShowsTheRegister) {
    auto w = start();
    EXPECT_EQ(w->windowTitle(), " Kestrova-VQ");
    EXPECT_EQ(w->minimumSize(), QSize(900, 600));
    EXPECT_EQ(count(*w), "3");
    EXPECT_EQ(status(*w, 1), " первый");
    EXPECT_EQ(status(*w, 2), " ");
    EXPECT_EQ(status(*w, 3), "14.02.2024");
    EXPECT_EQ(w->findChild<QLabel*>("lblTitle")->text(),
              "Учет компьютеров и программного обеспечения");
    EXPECT_EQ(w->findChild<QLabel*>("lblTit1")->text(),
              QString(20, ' ') + "Реестр компьютеров организации  -");
    // The shipped dictionary's shown columns after the mark column, in dictionary order.
    const QStringList h = headers(*w);
    ASSERT_GE(h.size(), 3);
    EXPECT_EQ(h[0], "");
    EXPECT_TRUE(h.contains("Инвентарный номер"));
    EXPECT_EQ(column(*w, logicalOf(*w, "Кабинет")), (QStringList{"Склад", "", "Склад"}));
    EXPECT_EQ(column(*w, logicalOf(*w, "Ответственный")),
              (QStringList{"Андреев", "Петров", "Андреев"}));
    EXPECT_EQ_SOON(w->list()->geometry().top(), 85);

    for (const char* name : {"Men1", "Men2", "Men3", "Men4", "Men5", "Men6", "Men7"}) {
        EXPECT_NE(w->findChild<QMenu*>(name), nullptr) << name;
    }
    EXPECT_EQ(w->findChild<QMenu*>("Men5")->title(), " Служебные ");
    EXPECT_EQ(w->findChild<QMenu*>("Men3")->actions().size(), 10);  // 8 items, 2 separators
    for (const char* name : {"Men21", "Men22", "Men23", "Men24", "Men25", "Men26", "Men27", "Men41",
                             "Men42", "Men43", "Men44", "Men51", "Men52", "Men53", "Men62", "Men63",
                             "Men71", "Tbar1", "Tbar2", "tbar3", "tbar4", "tbar5", "tbar6"}) {
        EXPECT_NE(w->findChild<QAction*>(name), nullptr) << name;
    }
    EXPECT_EQ(w->findChild<QAction*>("tbar6")->text(), "Фильтр");
}

// The program's table: every item of the menu and tool bar runs a function of its subsystem.
TEST(MainActionsTable, EveryEntryIsFilled) {
    const MainActions a = makeMainActions();
    // One name per entry: an entry added to the table and not named here stops the build.
    const auto& [SPRSPIS, SPRDOPOB, SPRCABIN, KARTC, REPCOMPH, REPKESTROVAH, REPCOMPDOPO, REPOSH,
                 REPSOFTH, REPSOFTCOMPH, REPSOFTLICH, DOPDEVICE, SERVISECD, PLANCABINET,
                 BROWSEARHIV, COPYOLDVER, SETLOGIN, ABOUTPROG] = a;
    const std::pair<const char*, bool> entries[] = {
        {"SPRSPIS", bool(SPRSPIS)},         {"SPRDOPOB", bool(SPRDOPOB)},
        {"SPRCABIN", bool(SPRCABIN)},       {"KARTC", bool(KARTC)},
        {"REPCOMPH", bool(REPCOMPH)},       {"REPKESTROVAH", bool(REPKESTROVAH)},
        {"REPCOMPDOPO", bool(REPCOMPDOPO)}, {"REPOSH", bool(REPOSH)},
        {"REPSOFTH", bool(REPSOFTH)},       {"REPSOFTCOMPH", bool(REPSOFTCOMPH)},
        {"REPSOFTLICH", bool(REPSOFTLICH)}, {"DOPDEVICE", bool(DOPDEVICE)},
        {"SERVISECD", bool(SERVISECD)},     {"PLANCABINET", bool(PLANCABINET)},
        {"BROWSEARHIV", bool(BROWSEARHIV)}, {"COPYOLDVER", bool(COPYOLDVER)},
        {"SETLOGIN", bool(SETLOGIN)},       {"ABOUTPROG", bool(ABOUTPROG)},
    };
    for (const auto& [name, filled] : entries) {
        EXPECT_TRUE(filled) << name << " is empty";
    }
}

TEST_F(MainWindowTest, MarksAndHeaderOrder) {
    auto w = start();
    auto& comp = ws.ctx.db.table("COMP");
    // The start cleared every mark.
    EXPECT_EQ(comp.count([](const dbf::Table& t) { return t.getNumber("M_") != 0; }), 0u);

    const QModelIndex second = w->list()->model()->index(1, 1);
    const QRect cell = w->list()->visualRect(second);
    QTest::mouseClick(w->list()->viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(w->list()->viewport(), Qt::LeftButton, {}, cell.center());
    comp.go(2);
    EXPECT_EQ(comp.getNumber("M_"), 1);
    EXPECT_FALSE(w->list()->model()->index(1, 0).data(Qt::DecorationRole).isNull());

    const int inv = logicalOf(*w, "Инвентарный номер");
    QHeaderView* header = w->list()->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(inv) + 10, header->height() / 2));
    EXPECT_EQ(column(*w, inv), (QStringList{"INV-1", "INV-2", "INV-3"}));
    EXPECT_EQ(comp.currentOrder(), "itmp");

    // Selecting a row makes it the current record and shows its comment.
    w->list()->selectRow(2);
    w->list()->setCurrentIndex(w->list()->model()->index(2, 1));
    EXPECT_EQ(comp.recno(), 1u);
    EXPECT_EQ(status(*w, 1), " первый");
}

TEST_F(MainWindowTest, FilterShowsInTheStatusBar) {
    auto w = start();
    test::GuiDriver driver;
    driver.onModal("WinFilt", [](test::ModalWindow& m) {
        test::expectNothingCut(m.window());
        EXPECT_FALSE(m.get<QComboBox>("cboOtl")->isEnabled());
        m.click("optOtl");
        EXPECT_TRUE(m.get<QComboBox>("cboOtl")->isEnabled());
        EXPECT_FALSE(m.get<QComboBox>("cboCab")->isEnabled());
        m.get<QComboBox>("cboOtl")->setCurrentIndex(1);  // "Андреев", sorted by name
        m.click("ButOk");
    });
    trigger(*w, "Men26");
    driver.finish();
    EXPECT_EQ(status(*w, 2), "  Выбрано по отв.лицу - Андреев");
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "OTV_L = \"0002\"");
    EXPECT_EQ(w->list()->model()->rowCount(), 2);
    EXPECT_EQ(count(*w), "3");  // the count waits for the next rebuild

    driver.onModal("WinFilt", [](test::ModalWindow& m) { m.click("ButCancel"); });
    trigger(*w, "Men26");
    driver.finish();
    EXPECT_EQ(status(*w, 2), "");
    EXPECT_EQ(w->list()->model()->rowCount(), 3);
}

// After every item of "Документы" the highlighted computer is the one COMP stands on, the one
// "Открыть" and "Удалить" act on, also where the register moved COMP and left the rows alone.
TEST_F(MainWindowTest, TheHighlightFollowsTheComputerAfterEveryDocument) {
    const char* const items[] = {
        "Реестр компьютеров с установленным ПО",
        "Реестр компьютеров с дополнительным оборудованием",
        "Реестр операционных систем",
        "Общий реестр установленного ПО",
        "Реестр установленного ПО по компьютерам",
        "Реестр установленного ПО по лицензиям",
        "Наклейки на системный блок",
    };
    auto w = std::make_unique<MainWin>(ws.ctx, makeMainActions());
    w->show();
    ASSERT_TRUE(w->ENTERAPP(""));
    auto* menu = w->findChild<QMenu*>("Men3");
    ASSERT_TRUE(menu);
    dbf::Table& comp = ws.ctx.db.table("COMP");
    for (const char* item : items) {
        SCOPED_TRACE(item);
        QAction* action = nullptr;
        for (QAction* a : menu->actions()) {
            if (a->text() == QString::fromUtf8(item)) {
                action = a;
            }
        }
        ASSERT_TRUE(action);
        w->selectRecord(3);
        ASSERT_EQ(comp.recno(), 3u);
        action->trigger();
        if (std::string_view(item) == "Реестр операционных систем") {
            EXPECT_EQ(comp.recno(), 1u);  // the register put COMP on its first record
        }
        const int row = w->list()->currentIndex().row();
        EXPECT_EQ(w->list()->currentIndex().data(Qt::UserRole).toUInt(), comp.recno());
        EXPECT_EQ(w->list()->selectionModel()->selectedRows().size(), 1);
        EXPECT_TRUE(w->list()->selectionModel()->isRowSelected(row, {}));
        EXPECT_EQ(status(*w, 1).toStdString(), ComputerList(ws.ctx).commentOf(comp.recno()));
    }
}

// Every window of the program, reached the user's way: Tab and Shift+Tab walk its controls one
// key each (a grid is one stop) and reach every button it shows.
TEST_F(MainWindowTest, TabReachesEveryButtonOfEveryWindow) {
    test::useTabRule();
    ws.ctx.dialogs = std::make_unique<ui::QtDialogs>();
    ws.dialogs = nullptr;
    auto w = std::make_unique<MainWin>(ws.ctx, makeMainActions());
    w->show();
    ASSERT_TRUE(w->ENTERAPP(""));
    test::expectTabReachesEveryButton(*w);

    using Step = std::pair<const char*, std::function<void(test::ModalWindow&)>>;
    // The card closes by its own button only.
    const auto closeWindow = [](test::ModalWindow& m) {
        if (auto* button = m.window().findChild<QAbstractButton*>("ButClose")) {
            button->click();
        } else {
            m.window().close();
        }
    };
    const auto checkAndClose = [closeWindow](test::ModalWindow& m) {
        test::expectTabReachesEveryButton(m.window());
        closeWindow(m);
    };
    // Checks the window, then chooses one of its tool bar items once the step has returned.
    const auto checkThen = [](const char* item) {
        return [item](test::ModalWindow& m) {
            test::expectTabReachesEveryButton(m.window());
            QAction* a = m.window().findChild<QAction*>(QString::fromLatin1(item));
            ASSERT_TRUE(a) << item;
            QTimer::singleShot(0, a, [a] { a->trigger(); });
        };
    };
    const struct {
        const char* item;
        std::vector<Step> steps;
    } cases[] = {
        {"Основные списки", {{"WinSpis", checkAndClose}}},
        {"Типы оборудования", {{"WinDO", checkAndClose}}},
        {"Справочник кабинетов", {{"WinCabin", checkAndClose}}},
        {"Открыть карточку компьютера", {{"WinKart", checkAndClose}}},
        {"Установка фильтра", {{"WinFilt", checkAndClose}}},
        {"Установка колонок реестра", {{"WinStru", checkAndClose}}},
        {"Общий реестр компьютеров", {{"FrmSpis", checkAndClose}}},
        {"Дополнительное оборудование и оргтехника",
         {{"WinDev", checkThen("tBar1")},
          {"WinDEdit", checkAndClose},
          {"WinDev", checkThen("tbar4")},
          {"WinFilt", checkAndClose},
          {"WinDev", closeWindow}}},
        {"Сервисное обслуживание и ремонт компьютеров",
         {{"WinSrvc", checkThen("tBar1")}, {"InputForm", checkAndClose}, {"WinSrvc", closeWindow}}},
        {"Расположение оборудования по кабинетам", {{"WinCabin", checkAndClose}}},
        {"Резервные копии", {{"frmBK", checkAndClose}}},
        {"Установка пароля", {{"WinInPut", checkAndClose}}},
        {"О программе...", {{"WinAbout", checkAndClose}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        QAction* item = nullptr;
        for (QAction* a : w->findChildren<QAction*>()) {
            if (a->text() == QString::fromUtf8(c.item)) {
                item = a;
            }
        }
        ASSERT_TRUE(item);
        test::GuiDriver driver;
        for (const Step& step : c.steps) {
            driver.onModal(QString::fromLatin1(step.first), step.second);
        }
        item->trigger();
        driver.finish();
    }
}

TEST_F(MainWindowTest, CopyAndDeleteKeepTheCount) {
    auto w = start();
    ws.dialogs->answerForm(std::vector<FormValue>{true});
    trigger(*w, "Men25");
    EXPECT_EQ(count(*w), "4");
    EXPECT_EQ(w->list()->model()->rowCount(), 4);
    ws.dialogs->answer(true);
    trigger(*w, "tbar4");
    EXPECT_EQ(count(*w), "3");
    EXPECT_EQ(w->list()->model()->rowCount(), 3);
    EXPECT_TRUE(ws.dialogs->allAnswered());
}

// The window's tooltips are drawn on the light colour of the colour set.
TEST_F(MainWindowTest, ToolTipsOnTheLightColour) {
    auto w = start();
    EXPECT_EQ(test::toolTipBackground(*w->list()), QColor(245, 245, 245));
}

// The registers, the imports and a delete run under the busy cursor; the list after them does not.
TEST_F(MainWindowTest, LongOperationsShowTheBusyCursor) {
    auto noting = std::make_unique<test::CursorNotingDialogs>();
    test::CursorNotingDialogs& dialogs = *noting;
    ws.dialogs = noting.get();
    ws.ctx.dialogs = std::move(noting);
    std::vector<Qt::CursorShape> inActions;
    MainActions actions;
    actions.REPOSH = [&](Context&, const std::string&) {
        inActions.push_back(test::overrideCursorShape());
    };
    actions.COPYOLDVER = [&](Context&, const ListCallbacks&) {
        inActions.push_back(test::overrideCursorShape());
    };
    MainWin w(ws.ctx, actions);
    w.show();
    ASSERT_TRUE(w.ENTERAPP(""));
    EXPECT_EQ(test::overrideCursorShape(), Qt::BitmapCursor);
    for (QAction* a : w.findChild<QMenu*>("Men3")->actions()) {
        if (a->text() == "Реестр операционных систем") {
            a->trigger();
        }
    }
    trigger(w, "Men52");
    EXPECT_EQ(inActions, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
    dialogs.answer(false);
    trigger(w, "tbar4");  // the delete's question
    dialogs.answerOpenFile(std::nullopt);
    trigger(w, "tbar3");  // the transfer file's choice
    EXPECT_EQ(dialogs.shapes, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
    EXPECT_EQ(test::overrideCursorShape(), Qt::BitmapCursor);
    EXPECT_EQ(count(w), "3");
}

TEST_F(MainWindowTest, ColumnLayoutSurvivesARestart) {
    // Each way out stores the layout: the menu item, the close box, Alt+F4.
    const std::function<void(MainWin&)> exits[] = {
        [this](MainWin& w) { trigger(w, "Men71"); },
        [](MainWin& w) { w.close(); },
        [](MainWin& w) {
            ASSERT_TRUE(test::activate(w));
            QTest::keyClick(&w, Qt::Key_F4, Qt::AltModifier);
        },
    };
    int width = 150;
    for (const auto& exit : exits) {
        QString moved;
        {
            auto w = start();
            QHeaderView* header = w->list()->horizontalHeader();
            // The third data column is dragged to the front of the data columns and widened.
            const int logical = header->logicalIndex(3);
            moved = w->list()->model()->headerData(logical, Qt::Horizontal).toString();
            header->moveSection(3, 1);
            header->resizeSection(logical, ++width);
            exit(*w);
            EXPECT_TRUE(ws.ctx.db.aliases().empty());
            EXPECT_SOON(!w->isVisible());
        }
        auto w = start();
        const QStringList h = headers(*w);
        ASSERT_GE(h.size(), 2);
        EXPECT_EQ(h[1], moved);
        EXPECT_EQ(w->list()->horizontalHeader()->sectionSize(logicalOf(*w, moved)), width);
        EXPECT_EQ(w->columnOrderArray().at(1), logicalOf(*w, moved) + 1);
        w->CLOSEBRWSP();
    }

    auto w = start();
    // Switching a column on in the chooser shows it after "Установить", after the placed ones.
    test::GuiDriver driver;
    QString added;
    driver.onModal("WinStru", [&](test::ModalWindow& m) {
        test::expectNothingCut(m.window());
        auto* brw = m.get<QTableWidget>("Brw");
        ASSERT_NE(brw, nullptr);
        added = brw->item(0, 1)->text();  // "Производитель", not shown as shipped
        const QPoint at = brw->visualItemRect(brw->item(0, 1)).center();
        QTest::mouseClick(brw->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(brw->viewport(), Qt::LeftButton, {}, at);
        m.click("butSave");
    });
    trigger(*w, "Men27");
    driver.finish();
    EXPECT_EQ(headers(*w).back(), added);
}

// comp.dbf cut short underneath by another program, to its header or to half, then a move to the
// end of the list: the program ends through its error handler as every lost table does, and its
// box is shown first (the list painted again behind it reads nothing more), saying the file and
// the cause in Russian; the engine's own text goes to the log only.
using MainWindowDeathTest = MainWindowTest;
TEST_F(MainWindowDeathTest, ATableCutUnderneathThenAScrollShowsTheBoxThenEnds) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    {
        // Rows enough that the last ones lie in pages the cut takes away.
        dbf::Workspace w;
        dbf::Table& comp = w.open(ws.ctx.PATHDATA / "comp.dbf");
        std::vector<dbf::Record> rows(3000, comp.blankRecord());
        comp.append(rows);
    }
    // A folder the test and its child both see: the child runs the test again from its start.
    static std::optional<test::TempDir> ownShared;
    if (std::getenv("KVQ_CUT_SCROLL_DIR") == nullptr) {
        ownShared.emplace();
        ::setenv("KVQ_CUT_SCROLL_DIR", ownShared->path().c_str(), 1);
    }
    const std::filesystem::path shared = std::getenv("KVQ_CUT_SCROLL_DIR");
    const std::filesystem::path shown = shared / "shown.txt";
    const std::filesystem::path log = shared / "ErrorLog.htm";
    for (const bool toHeader : {true, false}) {
        SCOPED_TRACE(toHeader ? "cut to its header" : "cut to half");
        std::filesystem::remove(shown);
        std::filesystem::remove(log);
        EXPECT_EXIT(
            {
                errors::ErrorHandler handler({log, "Kestrova-VQ 2.7", 3});
                handler.setExplain(&shell::fatalText);
                ui::QtDialogs boxes;
                auto w = start();
                handler.setStopBox([&](const std::string& text) {
                    // The box stays until the user closes it; the list behind it is painted.
                    QTimer::singleShot(800, [] {
                        if (QWidget* box = QApplication::activeModalWidget()) {
                            box->close();
                        }
                    });
                    w->list()->viewport()->update();
                    boxes.stop("Kestrova-VQ", text);
                    test::writeFile(shown, text);
                });
                const std::filesystem::path comp = ws.ctx.PATHDATA / "comp.dbf";
                const std::string bytes = test::readFile(comp);
                const auto header = static_cast<unsigned char>(bytes[8]) |
                                    static_cast<unsigned char>(bytes[9]) << 8;
                const pid_t other = ::fork();
                if (other == 0) {
                    ::_exit(::truncate(comp.c_str(), toHeader ? header : bytes.size() / 2));
                }
                ::waitpid(other, nullptr, 0);
                // What the program's application object does with an error of an event.
                try {
                    QTest::keyClick(w->list(), Qt::Key_End, Qt::ControlModifier);
                    test::waitUntil([] { return false; }, 5000);
                } catch (...) {
                    handler.fatalCurrentException();
                }
                ::_exit(0);
            },
            testing::ExitedWithCode(3), "");
        // Not ASSERT: the child that runs the second cut runs the first iteration's checks too.
        EXPECT_TRUE(std::filesystem::exists(shown)) << "no box was shown";
        if (!std::filesystem::exists(shown)) {
            continue;
        }
        const std::string text = test::readFile(shown);
        EXPECT_TRUE(text.starts_with("Нет доступа к файлу ")) << text;
        EXPECT_TRUE(text.ends_with(
            "/DATA/comp.dbf: во время работы программы файл укоротила другая программа или "
            "отключился носитель, на котором он лежит.\nРабота программы будет завершена. "
            "Проверьте носитель и файл, затем запустите программу снова."))
            << text;
        const std::string entry = text::fromCp1251(test::readFile(log));
        EXPECT_NE(entry.find("TableLostError"), std::string::npos);
        EXPECT_NE(entry.find("the file was cut short"), std::string::npos) << "the engine's text";
    }
}

}  // namespace
}  // namespace kvq::reg
