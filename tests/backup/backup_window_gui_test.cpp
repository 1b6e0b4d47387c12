// The backup window frmBK driven as the user drives it, from the main menu and
// from a "V" start.
#include <gtest/gtest.h>

#include <QAction>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include "BackupFixture.h"
#include "app/Actions.h"
#include "backup/BackupOps.h"
#include "register/gui/MainWin.h"
#include "support/GuiCursor.h"
#include "support/GuiDriver.h"
#include "support/LayoutChecks.h"

namespace kvq::backup {
namespace {

namespace fs = std::filesystem;

// Google Test builds a new fixture object for each test, so every test gets its own ws, with its
// own context, folders and recorded dialogs.
class BackupWindowTest : public ::testing::Test {
  protected:
    // Builds the main window on the workstation's context with the main menu actions and shows it.
    // The caller owns the window through the returned pointer.
    std::unique_ptr<reg::MainWin> mainWindow() {
        auto w = std::make_unique<reg::MainWin>(ws.ctx, makeMainActions());
        w->show();
        return w;
    }
    // The tests compare lblCount as text against the number of computers in the list: "2" at
    // first, "3" after one is added.
    static QString count(reg::MainWin& w) { return w.findChild<QLabel*>("lblCount")->text(); }
    // Status bar labels are named StatusItem followed by their number. The tests read item 2,
    // which reads " " after a restore has cleared the cabinet filter.
    static QString status(reg::MainWin& w, int item) {
        return w.findChild<QLabel*>(QStringLiteral("StatusItem%1").arg(item))->text();
    }
    // Grid1 has a fourth, hidden column. Its text is the backup's file path, which the tests read
    // back to check files on disk.
    static QTableWidget* grid(test::ModalWindow& m) { return m.get<QTableWidget>("Grid1"); }

    test::BackupWorkstation ws;
};

TEST_F(BackupWindowTest, FromTheMenuCreateDeleteAndRestore) {
    auto w = mainWindow();
    // An empty argument is the ordinary start. It must succeed before the menu can be used.
    ASSERT_TRUE(w->ENTERAPP(""));
    EXPECT_EQ(count(*w), "2");
    // Men51 is the menu action that opens frmBK. Both openings in this test trigger it.
    QAction* item = w->findChild<QAction*>("Men51");
    ASSERT_NE(item, nullptr);

    // First opening: the window as it is laid out, a new backup, a second one
    // deleted.
    test::GuiDriver driver;
    // The handler is registered before the trigger and runs while frmBK is open. driver.finish()
    // is called once the trigger returns.
    driver.onModal("frmBK", [&](test::ModalWindow& m) {
        test::expectNothingCut(m.window());
        QWidget& win = m.window();
        EXPECT_EQ(win.windowTitle(), " Операции с резервными копиями");
        EXPECT_EQ(win.size(), QSize(457, 480));
        EXPECT_EQ(m.get<QLabel>("lblPath")->text(), "Расположение резервных копий");
        EXPECT_EQ(m.get<QLineEdit>("txtPath")->size(), QSize(430, 25));
        // txtPath shows PATHBACK with exactly one trailing slash. A slash is added only when the
        // path lacks one, so /w/back becomes /w/back/.
        EXPECT_EQ(m.get<QLineEdit>("txtPath")->text().toStdString(),
                  ws.ctx.PATHBACK.string() + (ws.ctx.PATHBACK.string().ends_with('/') ? "" : "/"));
        QTableWidget* g = grid(m);
        EXPECT_EQ(g->size(), QSize(430, 260));
        EXPECT_EQ(g->horizontalHeaderItem(0)->text(), "Наименование");
        EXPECT_EQ(g->horizontalHeaderItem(1)->text(), "Дата ");
        EXPECT_EQ(g->horizontalHeaderItem(2)->text(), "Время ");
        EXPECT_EQ(g->columnWidth(0), 250);
        EXPECT_TRUE(g->isColumnHidden(3));
        // No backups exist yet, so the list starts empty.
        EXPECT_EQ(g->rowCount(), 0);
        EXPECT_EQ(m.get<QPushButton>("cmdDel")->text(), "Удалить копию");
        EXPECT_EQ(m.get<QPushButton>("cmdOk")->text(), "Восстановить данные");
        EXPECT_EQ(m.get<QLabel>("Line3")->size(), QSize(430, 1));
        EXPECT_EQ(m.get<QLabel>("lbl1")->text(), "Новая резервная копия");
        EXPECT_EQ(m.get<QLineEdit>("txtNameArh")->size(), QSize(300, 25));
        EXPECT_EQ(m.get<QPushButton>("cmdCreate")->toolTip(), "Создать новую резервную копию");

        m.type("txtNameArh", "Перед обновлением");
        m.click("cmdCreate");
        ASSERT_EQ(g->rowCount(), 1);
        EXPECT_EQ(g->item(0, 0)->text(), "Перед обновлением");
        EXPECT_EQ(g->item(0, 1)->text(), "14.02.2024");
        EXPECT_EQ(g->item(0, 2)->text(), "10:30:15");
        // The field is cleared so the second backup gets only its new name.
        m.get<QLineEdit>("txtNameArh")->clear();
        m.type("txtNameArh", "лишняя");
        m.click("cmdCreate");
        ASSERT_EQ(g->rowCount(), 2);
        // The newest backup becomes the current row, and cmdDel acts on the current row.
        EXPECT_EQ(g->currentRow(), 1);
        // The path is taken from the hidden column before deleting, because the row goes away.
        const fs::path second = g->item(1, 3)->text().toStdString();
        // This queues a yes for the confirmation that cmdDel asks for.
        ws.dialogs->answer(true);
        m.click("cmdDel");
        EXPECT_EQ(g->rowCount(), 1);
        // Deleting removes the backup file, not only its row.
        EXPECT_FALSE(fs::exists(second));
        m.window().close();
    });
    item->trigger();
    driver.finish();
    // Creating and deleting backups leaves the data alone: the count is still 2 and COMP stays
    // open.
    EXPECT_EQ(count(*w), "2");
    EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));

    // Work goes on: a third computer and a filter.
    ws.addComputer({"c4000000003", "INV-3", "ws-c", "", "", 0, "третий"});
    // ACTBROWSE refreshes the list so that the count shows the third computer.
    w->ACTBROWSE();
    EXPECT_EQ(count(*w), "3");
    ws.ctx.CABOTLFILTER = "CABIN_ = \"0002\"";
    w->setStatusFilter("  Выбрано по кабинету - Склад");

    // Second opening: the backup is listed from its file and restored.
    driver.onModal("frmBK", [&](test::ModalWindow& m) {
        QTableWidget* g = grid(m);
        // Only the first backup is left, and it is read from its file. Its row is already current,
        // so cmdOk restores it without the user picking it.
        ASSERT_EQ(g->rowCount(), 1);
        EXPECT_EQ(g->item(0, 0)->text(), "Перед обновлением");
        EXPECT_EQ(g->currentRow(), 0);
        ws.dialogs->answer(true);
        m.click("cmdOk");  // the window closes itself
    });
    item->trigger();
    driver.finish();
    // The restored tables hold the two computers the backup was made with. The restore also clears
    // both the filter and its status text, then ends with an information box.
    EXPECT_EQ(count(*w), "2");
    EXPECT_EQ(status(*w, 2), " ");
    EXPECT_EQ(ws.ctx.CABOTLFILTER, "");
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"information", "Kestrova-VQ", "Операция завешена"}));
}

// Creating and restoring run under the busy cursor: the boxes on their way note it.
TEST_F(BackupWindowTest, CreateAndRestoreShowTheBusyCursor) {
    // ws.dialogs keeps a plain pointer while ctx takes ownership, so the pointer is taken before
    // the move.
    auto noting = std::make_unique<test::CursorNotingDialogs>();
    test::CursorNotingDialogs& dialogs = *noting;
    ws.dialogs = noting.get();
    ws.ctx.dialogs = std::move(noting);
    auto w = mainWindow();
    ASSERT_TRUE(w->ENTERAPP(""));
    test::GuiDriver driver;
    driver.onModal("frmBK", [&](test::ModalWindow& m) {
        // The window's override cursor is a bitmap cursor both before and after the clicks, so
        // neither operation leaves the busy cursor behind.
        EXPECT_EQ(test::overrideCursorShape(), Qt::BitmapCursor);
        // Each click fails its check and shows a box, and the recorder notes the cursor shape at
        // that moment.
        m.click("cmdCreate");  // no name
        m.click("cmdOk");      // no backup chosen
        EXPECT_EQ(test::overrideCursorShape(), Qt::BitmapCursor);
        m.window().close();
    });
    w->findChild<QAction*>("Men51")->trigger();
    driver.finish();
    // Two boxes, both noted under WaitCursor, show that each check runs under the busy cursor.
    EXPECT_EQ(dialogs.shapes, (std::vector<Qt::CursorShape>{Qt::WaitCursor, Qt::WaitCursor}));
}

TEST_F(BackupWindowTest, FolderButtonListsAnotherFolder) {
    auto w = mainWindow();
    ASSERT_TRUE(w->ENTERAPP(""));
    const fs::path other = ws.dir / "elsewhere";
    fs::create_directories(other);
    test::GuiDriver driver;
    driver.onModal("frmBK", [&](test::ModalWindow& m) {
        // A nullopt answer acts as a cancelled folder dialog.
        ws.dialogs->answerFolder(std::nullopt);  // cancelled: nothing changes
        m.click("txtPathButton");
        EXPECT_TRUE(m.get<QLineEdit>("txtPath")->text().startsWith(
            QString::fromStdString(ws.ctx.PATHBACK.string())));
        ws.dialogs->answerFolder(other);
        m.click("txtPathButton");
        // The chosen folder is shown with a trailing slash. A backup created now goes into that
        // folder.
        EXPECT_EQ(m.get<QLineEdit>("txtPath")->text().toStdString(), other.string() + "/");
        m.type("txtNameArh", "там");
        m.click("cmdCreate");
        EXPECT_EQ(grid(m)->rowCount(), 1);
        m.window().close();
    });
    w->findChild<QAction*>("Men51")->trigger();
    driver.finish();
    EXPECT_EQ(ws.dialogs->fileRequests.at(0).title, "Выбор папки c резервными копиями");
    // The backup lands only in the chosen folder, and PATHBACK stays empty.
    EXPECT_EQ(listBackups(other, "Kestrova-VQ").size(), 1u);
    EXPECT_TRUE(listBackups(ws.ctx.PATHBACK, "Kestrova-VQ").empty());
}

TEST_F(BackupWindowTest, StartWithVRestoresBeforeWork) {
    // The backup is made before the third computer is added, so the tables hold three computers
    // while the backup holds two.
    ws.open();
    ASSERT_EQ(createBackup(ws.ctx, ws.ctx.PATHBACK, "утренняя").outcome, Outcome::Done);
    ws.addComputer({"c4000000003", "INV-3", "ws-c", "", "", 0, "третий"});
    ws.close();

    auto w = mainWindow();
    test::GuiDriver driver;
    driver.onModal("frmBK", [&](test::ModalWindow& m) {
        // With "V", frmBK opens before any table is opened.
        EXPECT_TRUE(ws.ctx.db.aliases().empty());  // no table is open yet
        ASSERT_EQ(grid(m)->rowCount(), 1);
        ws.dialogs->answer(true);
        m.click("cmdOk");
    });
    // ENTERAPP shows frmBK itself, so the handler is registered beforehand. A restore lets the
    // start go on and return true.
    EXPECT_TRUE(w->ENTERAPP("V"));
    driver.finish();
    EXPECT_EQ(count(*w), "2");  // the list of the restored tables
}

// Closing frmBK without a restore makes ENTERAPP return false and show a stop box. Any tables
// opened meanwhile are closed, but the backup made stays on disk.
TEST_F(BackupWindowTest, StartWithVWithoutARestoreEnds) {
    auto w = mainWindow();
    test::GuiDriver driver;
    driver.onModal("frmBK", [&](test::ModalWindow& m) {
        m.type("txtNameArh", "перед концом");
        m.click("cmdCreate");  // opens the tables
        EXPECT_TRUE(ws.ctx.db.isOpen("COMP"));
        m.window().close();
    });
    EXPECT_FALSE(w->ENTERAPP("V"));
    driver.finish();
    EXPECT_EQ(ws.dialogs->boxes.back(),
              (test::RecordedBox{"stop", "Kestrova-VQ", "Востановление данных прервано."}));
    EXPECT_TRUE(ws.ctx.db.aliases().empty());
    EXPECT_EQ(listBackups(ws.ctx.PATHBACK, "Kestrova-VQ").size(), 1u);
}

}  // namespace
}  // namespace kvq::backup
