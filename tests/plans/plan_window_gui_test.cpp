// The plan windows under a display: the pictograms, the orientation kept through storing, and a
// plan driven from the picker to the stored placement and back.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QTableWidget>
#include <QTest>
#include <filesystem>

#include "PlanFixture.h"
#include "plans/PlanReport.h"
#include "plans/gui/CabinetPicker.h"
#include "plans/gui/Pictograms.h"
#include "plans/gui/WinAdd.h"
#include "plans/gui/WinCab.h"
#include "platform/text/Cp1251.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"
#include "support/ShownText.h"

namespace kvq::plans {
namespace {

class PlanWindowTest : public ::testing::Test, public test::PlanWorkstation {
  protected:
    void SetUp() override {
        open();
        addPlanData();
        picker = openPicker(ctx);
        ctx.db.table("SCAB").go(3);
    }
    void menu(WinCab& w, const char* prefix, const std::string& id) {
        QAction* a =
            w.findChild<QAction*>(QString::fromLatin1(prefix) + QString::fromStdString(id));
        ASSERT_NE(a, nullptr) << prefix << id;
        a->trigger();
    }
    PickerState picker;
};

TEST(Pictograms, ThirtyDistinctPicturesOf64) {
    std::vector<QImage> all;
    for (int n = 1; n <= kPictogramCount; ++n) {
        const QImage p = pictogram(n);
        ASSERT_FALSE(p.isNull()) << n;
        EXPECT_EQ(p.size(), QSize(64, 64)) << n;
        for (size_t k = 0; k < all.size(); ++k) {
            EXPECT_NE(all[k], p) << "PICT" << k + 1 << " and PICT" << n;
        }
        all.push_back(p);
    }
    EXPECT_TRUE(pictogram(0).isNull());
    EXPECT_TRUE(pictogram(31).isNull());
}

TEST_F(PlanWindowTest, ShownPictureIsTheOneRebuiltFromTheStoredFields) {
    WinCab w(ctx, picker);
    const std::string id = w.entries()[1].id;  // B: PICT2, side 64, turned 90, mirrored left-right
    // The picture as the user sees it: each operation applied to what is shown.
    QImage seen = rebuiltPicture("PICT2", 64, {90, true, false});
    ASSERT_EQ(w.shownImage(1), seen);
    const char* ops[] = {"M3_", "M2_", "M4_", "M2_", "M2_", "M3_", "M4_", "M2_", "M3_", "M2_"};
    for (const char* op : ops) {
        menu(w, op, id);
        if (std::string_view(op) == "M2_") {
            seen = turnedClockwise(seen);
        } else {
            seen = seen.mirrored(std::string_view(op) == "M3_", std::string_view(op) == "M4_");
        }
        const PlanEntry& e = w.entries()[1];
        EXPECT_EQ(w.shownImage(1), seen) << "after " << op;
        EXPECT_EQ(rebuiltPicture(e.pict, e.side, e.orientation()), seen) << "after " << op;
    }
    EXPECT_TRUE(w.entries()[1].changed);
    dialogs->answer(false);
    w.close();
}

// A plan closed untouched asks nothing and writes nothing, also when its stored size lay outside
// the limits or a picture at the move limit made it grow as it opened.
TEST_F(PlanWindowTest, UntouchedPlanAsksNothing) {
    struct Case {
        const char* what;
        double width, height;
        double pictureRow;  // of computer B, side 64
    };
    const Case cases[] = {
        {"stored size within the limits", 650, 320, 40},
        {"stored size below the limits", 300, 200, 40},
        {"stored size above the limits", 1200, 700, 40},
        {"a picture at the move limit", 650, 320, 320 - 64 - 15},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        setCabinetSize(3, c.width, c.height);
        setField("COMP", computerB, "PICT_ROW", c.pictureRow);
        ctx.db.table("SCAB").go(3);
        dialogs->boxes.clear();
        {
            WinCab w(ctx, picker);
            w.show();
            ASSERT_TRUE(test::waitUntil([&] { return w.isVisible(); }));
            w.close();
        }
        EXPECT_TRUE(dialogs->boxes.empty());
        auto& scab = ctx.db.table("SCAB");
        scab.go(3);
        EXPECT_EQ(scab.getNumber("SIZE_W"), c.width);
        EXPECT_EQ(scab.getNumber("SIZE_H"), c.height);
    }
}

// The plan's edge is drawn, so that the white plan stands apart from what lies behind it; the
// menu glyph is black again once its menu has gone.
TEST_F(PlanWindowTest, VisibleEdgeAndTheGlyphAfterItsMenu) {
    WinCab w(ctx, picker);
    ASSERT_TRUE(test::activate(w));  // the glyph is clicked
    const QImage picture = w.grab().toImage();
    const int middle = picture.height() / 2;
    for (int x : {0, 3, picture.width() - 1}) {
        EXPECT_EQ(picture.pixelColor(x, middle), QColor(164, 164, 164)) << x;
    }
    EXPECT_EQ(picture.pixelColor(4, middle), QColor(Qt::white));

    auto* glyph = w.findChild<QLabel*>("MEN");
    ASSERT_NE(glyph, nullptr);
    QCursor::setPos(w.mapToGlobal(QPoint(glyph->x() + 10, glyph->y() + 20)));
    QEnterEvent enter(QPointF(10, 20), QPointF(10, 20), QPointF(10, 20));
    QApplication::sendEvent(glyph, &enter);
    EXPECT_TRUE(glyph->styleSheet().contains("0, 0, 255"));
    QTest::mouseClick(glyph, Qt::LeftButton, {}, QPoint(10, 20));
    auto* menu = w.findChild<QMenu*>("PlanMenu");
    ASSERT_TRUE(test::waitUntil([&] { return menu->isVisible(); }));
    QCursor::setPos(w.mapToGlobal(QPoint(300, 200)));
    menu->hide();
    EXPECT_TRUE(glyph->styleSheet().contains("color: black"));
    w.close();
}

// Names from the tables are shown as they are written, markup and entities included; every line
// of a tooltip on a line of its own.
TEST_F(PlanWindowTest, NamesAreShownAsTheyAreWritten) {
    const QString name = QStringLiteral("A&B <i>PC</i> &amp; < \"x\"");
    setField("SCAB", 3, "NAME_", name.toStdString());
    setField("COMP", computerB, "S_BLOK", name.toStdString());
    WinCab w(ctx, picker);
    auto* title = w.findChild<QLabel*>("lblCab");
    ASSERT_TRUE(title);
    EXPECT_EQ(test::shownText(*title), QStringLiteral("Схема расположения - ") + name);
    auto* picture = w.findChild<QWidget*>("c4000000002");
    ASSERT_TRUE(picture);
    const QStringList lines = test::shownToolTip(*picture).split(QChar('\n'));
    ASSERT_EQ(lines.size(), 5) << test::shownToolTip(*picture).toStdString();
    EXPECT_EQ(lines[0], name);
    EXPECT_EQ(lines[1], "Инв.№ INV-B");
    EXPECT_EQ(lines[4], "второй & \"Б\"");
    WinAdd add(ctx, w);
    auto* list = add.findChild<QLabel*>("lblSI");
    ASSERT_TRUE(list);
    EXPECT_EQ(test::shownText(*list), QStringLiteral("Список оборудования в кабинете - ") + name);
    w.close();
}

TEST_F(PlanWindowTest, PickerPlanAddTurnMirrorResizeMoveStoreAndReopen) {
    test::GuiDriver driver;
    QImage shownBeforeClosing;
    Size sizeBeforeClosing;
    driver.onModal("WinCabin", [](test::ModalWindow& m) {
        test::expectNothingCut(m.window());
        auto* p = qobject_cast<CabinetPicker*>(&m.window());
        ASSERT_NE(p, nullptr);
        p->openPlan(1);  // the reserved record opens nothing
        p->openPlan(3);
    });
    driver.onModal("WinCab", [](test::ModalWindow& m) {
        test::expectNothingCut(m.window());
        m.window().findChild<QAction*>("MI1")->trigger();  // the equipment list
    });
    driver.onModal("WinAdd", [this](test::ModalWindow& m) {
        test::expectNothingCut(m.window());
        auto* grid = m.get<QTableWidget>("Grid1");
        EXPECT_EQ(grid->rowCount(), 3);
        EXPECT_EQ(grid->item(1, 0)->text(), "+");
        // B is on the plan already: refused, the list stays.
        dialogs->boxes.clear();
        grid->cellDoubleClicked(1, 1);
        ASSERT_EQ(dialogs->boxes.size(), 1u);
        EXPECT_EQ(dialogs->boxes[0],
                  (test::RecordedBox{"stop", "Kestrova-VQ", "Блок B уже на схеме"}));
        grid->cellDoubleClicked(0, 1);  // A
    });
    driver.onModal("WinSI", [](test::ModalWindow& m) {
        test::expectNothingCut(m.window());
        m.click("ButOk");  // nothing chosen: nothing happens
        ASSERT_TRUE(m.window().isVisible());
        QTest::mouseClick(m.find("Pict7"), Qt::LeftButton);
        m.click("ButOk");
    });
    driver.onModal("WinCab", [&](test::ModalWindow& m) {
        auto* w = qobject_cast<WinCab*>(&m.window());
        ASSERT_NE(w, nullptr);
        const PlanEntry& a = w->entries()[0];
        EXPECT_EQ(a.pict, "PICT7");
        EXPECT_EQ(a.row, 160 - 112);
        EXPECT_EQ(a.col, 325 - 112);
        menu(*w, "M2_", a.id);
        menu(*w, "M3_", a.id);
        menu(*w, "M5_", a.id);
        EXPECT_EQ(w->entries()[0].side, 64);
        // Move mode: the picture's corner follows 20 pixels above and left of the cursor.
        menu(*w, "M1_", a.id);
        QMouseEvent move(QEvent::MouseMove, QPointF(300, 150), w->mapToGlobal(QPointF(300, 150)),
                         Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(w, &move);
        EXPECT_EQ(w->entries()[0].row, 130);
        EXPECT_EQ(w->entries()[0].col, 280);
        EXPECT_EQ(w->findChild<QWidget*>(QString::fromStdString(a.id))->geometry(),
                  QRect(280, 130, 64, 64));
        // The report: the snapshot 10 pixels smaller than the window, the page beside it.
        w->findChild<QAction*>("MI2")->trigger();
        const QImage png(QString::fromStdString((ctx.PATHCAB / "Бухгалтерия.png").string()));
        EXPECT_EQ(png.size(), QSize(w->width() - 10, w->height() - 10));
        const std::string page = text::fromCp1251(test::readFile(ctx.PATHCAB / "Бухгалтерия.html"));
        EXPECT_NE(page.find("<img src=\"Бухгалтерия.png\"width=650 border=0"), std::string::npos);
        EXPECT_NE(page.find("<center> 3 </center>"), std::string::npos);
        shownBeforeClosing = w->shownImage(0);
        sizeBeforeClosing = {w->width(), w->height()};
        dialogs->answer(true);  // keep the placement
        m.key("", Qt::Key_Escape);
    });
    driver.onModal("WinCabin", [](test::ModalWindow& m) { m.window().close(); });
    PLANCABINET(ctx);
    driver.finish();
    EXPECT_TRUE(dialogs->allAnswered());
    EXPECT_EQ(sizeBeforeClosing, (Size{650, 320}));
    EXPECT_EQ(placementOf("COMP", computerA), (test::Placement{"PICT7", 130, 280, 64, 90, 1, 0}));

    ctx.db.table("SCAB").go(3);
    WinCab again(ctx, picker);
    EXPECT_EQ(again.shownImage(0), shownBeforeClosing);
    again.close();  // nothing changed: nothing asked
}

// A plan whose save cannot be written (here a folder stands where the journal of the change
// goes; a full disk is refused the same way): the window stays open with the placement just
// made, as a card keeps what was typed, and closes once the plan is saved.
TEST_F(PlanWindowTest, APlanThatCannotBeSavedStaysOpenWithItsPlacement) {
    WinCab w(ctx, picker);
    w.show();
    ASSERT_TRUE(test::waitUntil([&] { return w.isVisible(); }));
    menu(w, "M2_", w.entries()[1].id);  // B turned from 90 to 180
    ASSERT_EQ(w.entries()[1].rotation, 180);
    const std::filesystem::path journal = ctx.PATHAPP / "savekart.jnl";
    std::filesystem::create_directory(journal);
    dialogs->boxes.clear();
    dialogs->answer(true);  // keep the placement
    w.close();
    EXPECT_TRUE(w.isVisible());
    ASSERT_FALSE(dialogs->boxes.empty());
    EXPECT_EQ(dialogs->boxes.back(),
              (test::RecordedBox{"stop", "Kestrova-VQ",
                                 "Не удалось записать журнал изменений " + journal.string() +
                                     " (это папка, а не файл): план кабинета не сохранен."}));
    EXPECT_TRUE(w.entries()[1].changed);
    EXPECT_EQ(w.entries()[1].rotation, 180);
    EXPECT_EQ(placementOf("COMP", computerB).rot, 90);

    std::filesystem::remove(journal);
    dialogs->answer(true);
    w.close();
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(placementOf("COMP", computerB).rot, 180);
    EXPECT_TRUE(dialogs->allAnswered());
}

}  // namespace
}  // namespace kvq::plans
