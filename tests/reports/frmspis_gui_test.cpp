// FrmSpis driven as the user would: columns chosen by double click, removed and chosen again,
// the register written while the dialog stays open, and the refusal without columns.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include <QAction>
#include <QMenu>

#include "ReportsFixture.h"
#include "app/Actions.h"
#include "register/gui/MainWin.h"
#include "reports/gui/FrmSpis.h"
#include "support/GuiDriver.h"
#include "support/GuiToolTip.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"

namespace kvq::reports {
namespace {

using test::ModalWindow;

// Returns the row whose caption in column 1 equals the given text; when none matches it records a
// non-fatal failure and returns row 0, so the test goes on and reports the wrong caption instead
// of crashing.
int rowOf(QTableWidget& grid, const QString& caption) {
    for (int r = 0; r < grid.rowCount(); ++r) {
        if (grid.item(r, 1)->text() == caption) {
            return r;
        }
    }
    ADD_FAILURE() << "no row " << caption.toStdString();
    return 0;
}

// The row is scrolled into view first because its rectangle is only meaningful for a visible cell.
// The single click makes the row current before the double click reaches the same point.
void doubleClick(QTableWidget& grid, int row) {
    grid.scrollToItem(grid.item(row, 1));
    const QRect cell = grid.visualItemRect(grid.item(row, 1));
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, {}, cell.center());
}

// Column 1 captions in row order; on Grid2 this is the order in which the columns were chosen.
QStringList captions(QTableWidget& grid) {
    QStringList c;
    for (int r = 0; r < grid.rowCount(); ++r) {
        c << grid.item(r, 1)->text();
    }
    return c;
}

TEST(FrmSpis, ChooseTwiceRemoveChooseAgainAndCreateTwice) {
    test::ReportsData d;
    int refreshed = 0;
    test::GuiDriver driver;
    // The handler runs once FrmSpis shows as a modal window, which happens inside the REPCOMPH
    // call below. Everything the user does in the dialog therefore runs while REPCOMPH is still
    // waiting on it.
    driver.onModal("FrmSpis", [&](ModalWindow& w) {
        test::expectNothingCut(w.window());
        EXPECT_EQ(w.window().windowTitle(), QStringLiteral(" Формирование реестра"));
        EXPECT_EQ_SOON(w.window().size(), QSize(485, 510));
        EXPECT_EQ(w.get<QLabel>("lblH")->text(), QStringLiteral("Установка колонок"));
        EXPECT_EQ(w.get<QCheckBox>("chkGr")->text(), QStringLiteral("  Группировать по значению"));
        EXPECT_FALSE(w.get<QCheckBox>("chkGr")->isChecked());
        EXPECT_EQ(w.get<QComboBox>("cboGr")->currentText(), QStringLiteral("Производитель"));
        EXPECT_EQ(w.get<QPushButton>("cmdOk")->text(), QStringLiteral("Создать"));
        auto& grid1 = *w.get<QTableWidget>("Grid1");
        auto& grid2 = *w.get<QTableWidget>("Grid2");
        EXPECT_EQ(grid1.currentRow(), 0);
        EXPECT_EQ(grid2.rowCount(), 0);

        // The same caption is chosen twice in a row, yet Grid2 holds it only once afterwards.
        doubleClick(grid1, rowOf(grid1, "Сетевое имя"));
        doubleClick(grid1, rowOf(grid1, "Сетевое имя"));
        doubleClick(grid1, rowOf(grid1, "Кабинет"));
        EXPECT_EQ(captions(grid2), (QStringList{"Сетевое имя", "Кабинет"}));
        // Column 0 of Grid1 marks a chosen caption with "1"; it goes back to "0" once the caption
        // is removed from Grid2.
        EXPECT_EQ(grid1.item(rowOf(grid1, "Сетевое имя"), 0)->text(), "1");
        // A double click on a Grid2 row removes that column from the chosen list.
        doubleClick(grid2, 0);
        EXPECT_EQ(captions(grid2), (QStringList{"Кабинет"}));
        EXPECT_EQ(grid1.item(rowOf(grid1, "Сетевое имя"), 0)->text(), "0");
        // A column chosen again goes to the end of the list, after "Кабинет", not back to its old
        // place.
        doubleClick(grid1, rowOf(grid1, "Сетевое имя"));
        EXPECT_EQ(captions(grid2), (QStringList{"Кабинет", "Сетевое имя"}));

        // After "Создать" the dialog is still visible, and the page is already written. The second
        // run writes over that same page.
        w.click("cmdOk");
        EXPECT_SOON(w.window().isVisible());
        test::expectPage(d.page("Реестр компьютеров"), "dialog_cabinet_name.html");
        // Grouped by the cabinet the second time, over the same page.
        w.get<QCheckBox>("chkGr")->setChecked(true);
        w.get<QComboBox>("cboGr")->setCurrentText("Кабинет");
        w.click("cmdOk");
        EXPECT_SOON(w.window().isVisible());
        test::expectPage(d.page("Реестр компьютеров"), "dialog_grouped.html");
        w.click("cmdCans");
    });
    // The callback counts how often the list is refreshed.
    REPCOMPH(d.ws.ctx, "Реестр компьютеров", [&] { ++refreshed; });
    driver.finish();
    EXPECT_EQ(d.ws.desktop->opened.size(), 2u);
    EXPECT_EQ(refreshed, 3);  // after each register and when the dialog closed
    EXPECT_TRUE(d.ws.dialogs->boxes.empty());
}

TEST(FrmSpis, NoColumnChosenShowsStopBoxAndStaysOpen) {
    test::ReportsData d;
    test::GuiDriver driver;
    driver.onModal("FrmSpis", [&](ModalWindow& w) {
        w.click("cmdOk");
        EXPECT_SOON(w.window().isVisible());
        EXPECT_EQ(d.ws.dialogs->boxes,
                  (std::vector<test::RecordedBox>{
                      {"stop", "Kestrova-VQ", "Не выбраны колонки реестра !"}}));
        w.click("cmdCans");
    });
    REPCOMPH(d.ws.ctx, "Реестр компьютеров", {});
    driver.finish();
    EXPECT_FALSE(std::filesystem::exists(d.page("Реестр компьютеров")));
    EXPECT_TRUE(d.ws.desktop->opened.empty());
}

// The window's tooltips are drawn on the light colour of the colour set.
TEST(FrmSpis, ToolTipsOnTheLightColour) {
    test::ReportsData d;
    test::GuiDriver driver;
    driver.onModal("FrmSpis", [&](ModalWindow& w) {
        EXPECT_EQ(test::toolTipBackground(*w.find("Grid1")), QColor(245, 245, 245));
        w.click("cmdCans");
    });
    REPCOMPH(d.ws.ctx, "Реестр компьютеров", {});
    driver.finish();
}

// The "Документы" menu runs every register under the name of its page.
TEST(DocumentsMenu, EachRegisterItemWritesItsPage) {
    test::ReportsData d;
    // The workspace is closed before the main window is built. ENTERAPP must succeed before any
    // menu item is used.
    d.ws.close();
    reg::MainWin w(d.ws.ctx, makeMainActions());
    w.show();
    ASSERT_TRUE(w.ENTERAPP(""));
    // Looks up an item of the "Men3" menu by its exact text. When the text is missing it records a
    // failure and returns nullptr.
    auto item = [&](const char* text) -> QAction* {
        for (QAction* a : w.findChild<QMenu*>("Men3")->actions()) {
            if (a->text() == QString::fromUtf8(text)) {
                return a;
            }
        }
        ADD_FAILURE() << "no item " << text;
        return nullptr;
    };
    // Each pair is a menu text and the name of the page it writes; several page names are shorter
    // than their menu texts.
    const std::vector<std::pair<const char*, const char*>> fixed = {
        {"Реестр компьютеров с установленным ПО", "Реестр компьютеров с ПО"},
        {"Реестр компьютеров с дополнительным оборудованием",
         "Реестр компьютеров с дополнительным оборудованием"},
        {"Реестр операционных систем", "Реестр операционных систем"},
        {"Общий реестр установленного ПО", "Общий реестр ПО"},
        {"Реестр установленного ПО по компьютерам", "Реестр ПО по компьютерам"},
        {"Реестр установленного ПО по лицензиям", "Реестр ПО по лицензиям"},
    };
    for (const auto& [text, file] : fixed) {
        QAction* a = item(text);
        ASSERT_NE(a, nullptr);
        a->trigger();
        EXPECT_TRUE(std::filesystem::exists(d.page(file))) << file;
    }
    // The general register asks for columns through FrmSpis, so that dialog is driven here. One
    // column is chosen, since without one the register is refused.
    test::GuiDriver driver;
    driver.onModal("FrmSpis", [](ModalWindow& m) {
        auto& grid1 = *m.get<QTableWidget>("Grid1");
        doubleClick(grid1, rowOf(grid1, "Сетевое имя"));
        m.click("cmdOk");
        m.click("cmdCans");
    });
    item("Общий реестр компьютеров")->trigger();
    driver.finish();
    EXPECT_TRUE(std::filesystem::exists(d.page("Реестр компьютеров")));
    // Seven pages were opened: the six fixed registers plus the general one, each opened once.
    EXPECT_EQ(d.ws.desktop->opened.size(), 7u);
    EXPECT_TRUE(d.ws.dialogs->boxes.empty());
    w.CLOSEBRWSP();
}

}  // namespace
}  // namespace kvq::reports
