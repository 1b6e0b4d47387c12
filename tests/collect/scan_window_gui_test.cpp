/*
 * GUI tests for the WinScan window. In one test GuiDriver catches the window when READPORTABLE
 * shows it modally; in the others the window is built directly. They click scan, mark a row by
 * double click, sort by a header, save to card.ASOFT, and press Esc in each scan phase. A
 * zero-interval timer does the pressing, firing while the scan pumps events inside the click on
 * ButScan.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "collect/gui/WinScan.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/PeGenerator.h"
#include "support/ScriptedDialogs.h"
#include "support/TempDir.h"

using namespace kvq;
using namespace kvq::collect;
namespace fs = std::filesystem;

namespace {

void exe(const fs::path& p, const std::string& description) {
    fs::create_directories(p.parent_path());
    test::writeBytes(p, test::simplePe({{"FileDescription", description}}).bytes);
}

// Five executables in the root and one in sub give six rows, with "Program z" from sub last.
struct Computer {
    test::TempDir dir;
    FixedDriveList drives{{{"C:", dir.path().string()}}};
    Context ctx;
    CardState card;
    test::ScriptedDialogs* boxes = nullptr;
    Computer() {
        auto d = std::make_unique<test::ScriptedDialogs>();
        boxes = d.get();
        ctx.dialogs = std::move(d);
        // ACOMPDATA is resized first so that index 6 exists before it is assigned.
        card.ACOMPDATA.resize(7);
        card.ACOMPDATA[6].value = " C:(ext4 Tot:1.00 Free:1.00 S/N:1)  ";
        for (const char* n : {"a", "b", "c", "d", "e"}) {
            exe(dir / (std::string(n) + ".exe"), std::string("Program ") + n);
        }
        exe(dir / "sub/z.exe", "Program z");
    }
};

// Assumes an item exists at that cell.
QString cell(QTableWidget* g, int row, int col) {
    return g->item(row, col)->text();
}

}  // namespace

TEST(ScanWindow, ScanMarkSortAndAddToTheCard) {
    Computer c;
    std::vector<int> added;
    test::GuiDriver driver;
    // All checks run inside this callback while the window is modal. Closing the window at the end
    // lets READPORTABLE return.
    driver.onModal("WinScan", [&](test::ModalWindow& w) {
        auto* combo = w.get<QComboBox>("cboDrive");
        auto* grid = w.get<QTableWidget>("grid1");
        auto* save = w.get<QPushButton>("ButSave");
        auto* lbl1 = w.get<QLabel>("lbl1");
        ASSERT_TRUE(combo && grid && save && lbl1);
        EXPECT_EQ(combo->count(), 1);
        EXPECT_EQ(combo->currentText(), "C: [  ]");
        EXPECT_FALSE(save->isEnabled());
        EXPECT_FALSE(save->icon().isNull());
        EXPECT_FALSE(w.get<QPushButton>("ButScan")->icon().isNull());
        EXPECT_EQ(grid->columnCount(), 7);
        EXPECT_EQ(grid->horizontalHeaderItem(5)->text(), "Размер (kb)");

        w.click("ButScan");
        // The button stays disabled until a scan fills the grid.
        ASSERT_EQ(grid->rowCount(), 6);
        EXPECT_EQ(lbl1->text(), "Всего программ 6");
        EXPECT_TRUE(save->isEnabled());
        EXPECT_EQ(cell(grid, 5, 1), "Program z");
        // The size column is right-aligned, matching the padded text from sizeText.
        EXPECT_EQ(grid->item(0, 5)->textAlignment(), int(Qt::AlignRight | Qt::AlignVCenter));

        // No mark yet: the stop box, nothing added.
        w.click("ButSave");
        EXPECT_TRUE(c.card.ASOFT.empty());

        // Double clicks mark a row and move on to the next.
        const QPoint at = grid->visualItemRect(grid->item(1, 1)).center();
        QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(grid->currentRow(), 2);
        // Sorting by the mark column puts the unmarked rows first.
        QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(grid->horizontalHeader()->sectionPosition(0) + 5, 5));
        EXPECT_EQ(cell(grid, 5, 1), "Program b");
        EXPECT_EQ(grid->currentRow(), 0);

        // Each save appends the marked row again, and the callback receives 1 each time, which the
        // checks after driver.finish expect.
        w.click("ButSave");
        w.click("ButSave");  // again: the same rows again
        w.window().close();
    });
    READPORTABLE(c.ctx, c.card, c.drives, nullptr, [&](int n) { added.push_back(n); });
    driver.finish();

    EXPECT_EQ(c.boxes->boxes,
              (std::vector<test::RecordedBox>{{"stop", "Kestrova-VQ", "Нет отмеченных программ"}}));
    ASSERT_EQ(c.card.ASOFT.size(), 2u);
    EXPECT_EQ(c.card.ASOFT[0].name, "Program b");
    EXPECT_EQ(c.card.ASOFT[0].folder, c.dir.path().string());
    EXPECT_EQ(added, (std::vector<int>{1, 1}));
}

// Esc in each phase of a search, driven while the search runs; the window refuses to close
// meanwhile and stays open afterwards.
TEST(ScanWindow, EscInEachPhase) {
    struct Case {
        const char* what;
        // Decides from the text of lbl1 when to press Esc. Processing labels start with
        // "Обработка: ", and every other label belongs to the search.
        std::function<bool(const QString& label)> pressWhen;
        test::RecordedBox box;
    };
    const std::vector<Case> cases = {
        {"searching",
         [](const QString& l) { return !l.startsWith("Обработка: "); },
         {"information", "Kestrova-VQ", "Сканирование программ прервано! "}},
        {"processing",
         [](const QString& l) { return l.startsWith("Обработка: "); },
         {"information", "Kestrova-VQ", "Обработка программ прервана!"}},
    };
    for (const Case& k : cases) {
        Computer c;
        WinScan w(c.ctx, c.card.ASOFT, ScanSetup{&c.drives}, {"C: [  ]"});
        w.show();
        ASSERT_TRUE(test::activate(w));
        auto* lbl1 = w.findChild<QLabel*>("lbl1");
        auto* grid = w.findChild<QTableWidget*>("grid1");
        bool pressed = false;
        bool closeRefused = false;
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Acts once, only while a scan runs and the label fits the case. Closing is tried
            // first, and it must be refused with the window still visible.
            if (pressed || !w.state().scanning || !k.pressWhen(lbl1->text())) {
                return;
            }
            pressed = true;
            closeRefused = !w.close() && w.isVisible();
            QTest::keyClick(&w, Qt::Key_Escape);
        });
        watch.start();
        // The click returns only when the scan ends. The timer fires inside it because the scan
        // pumps events.
        QTest::mouseClick(w.findChild<QPushButton*>("ButScan"), Qt::LeftButton);
        watch.stop();

        EXPECT_TRUE(pressed) << k.what;
        EXPECT_TRUE(closeRefused) << k.what;
        EXPECT_EQ(c.boxes->boxes, std::vector<test::RecordedBox>{k.box}) << k.what;
        // Fewer than the six possible rows show the abort took effect, while the grid and the
        // total label still agree with the rows kept.
        EXPECT_LT(w.rows().size(), 6u) << k.what;
        EXPECT_EQ(grid->rowCount(), int(w.rows().size())) << k.what;
        EXPECT_EQ(lbl1->text(), "Всего программ " + QString::number(w.rows().size())) << k.what;
        EXPECT_TRUE(w.findChild<QPushButton*>("ButScan")->isEnabled()) << k.what;
        EXPECT_TRUE(w.findChild<QPushButton*>("ButSave")->isEnabled()) << k.what;

        // Idle, Esc does nothing and the window closes when asked.
        QTest::keyClick(&w, Qt::Key_Escape);
        // Esc while idle must not close the window; EXPECT_SOON waits for that.
        EXPECT_SOON(w.isVisible()) << k.what;
        EXPECT_TRUE(w.close()) << k.what;
    }
}

TEST(ScanWindow, NothingFoundClearsTheGrid) {
    Computer c;
    WinScan w(c.ctx, c.card.ASOFT, ScanSetup{&c.drives}, {"C: [  ]"});
    w.show();
    // readExe is called directly, with no click.
    w.readExe();
    auto* grid = w.findChild<QTableWidget*>("grid1");
    EXPECT_EQ(grid->rowCount(), 6);
    fs::remove_all(c.dir.path());
    fs::create_directory(c.dir.path());
    // A second scan of the emptied folder must clear the rows left by the first one.
    w.readExe();
    EXPECT_EQ(grid->rowCount(), 0);
    EXPECT_EQ(w.findChild<QLabel*>("lbl1")->text(), "Всего программ 0");
}
