/*
 * Drives the about box, the splash window around the portable card and the toolkit settings
 * through real Qt widgets. A modal window is handled by a GuiDriver callback, which is registered
 * before the call that opens the window. The ..._SOON checks wait for the event loop to catch up
 * before they compare.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "shell/gui/Toolkit.h"
#include "shell/gui/WinAbout.h"
#include "shell/gui/WinSpl.h"
#include "support/GuiDriver.h"
#include "support/GuiWait.h"
#include "support/LayoutChecks.h"
#include "support/ScriptedDialogs.h"

using kvq::test::GuiDriver;
using kvq::test::ModalWindow;

TEST(WinAbout, LaidOutAndClosedByAClick) {
    kvq::Context ctx;
    GuiDriver driver;
    // The callback runs while WinAbout is open. The click at its end closes the box so that
    // ABOUTPROG can return.
    driver.onModal("WinAbout", [](ModalWindow& w) {
        kvq::test::expectNothingCut(w.window());
        QWidget& win = w.window();
        // Fixed 520 by 180 size, with no frame.
        EXPECT_EQ_SOON(win.size(), QSize(520, 180));
        EXPECT_TRUE(win.windowFlags() & Qt::FramelessWindowHint);
        auto* img = w.get<QLabel>("img1");
        ASSERT_NE(img, nullptr);
        EXPECT_EQ(img->geometry(), QRect(25, 30, 87, 87));
        EXPECT_FALSE(img->pixmap().isNull());  // the LOGO resource is there
        struct L {
            const char* name;
            QString text;
            QPoint at;
        };
        for (const L& l :
             {L{"LblVer", "Версия 2.7", {450, 10}}, L{"Tit1", "Kestrova-VQ", {140, 35}},
              L{"Lbl1", "Учет компьютеров и программного обеспечения", {140, 85}}}) {
            auto* label = w.get<QLabel>(l.name);
            ASSERT_NE(label, nullptr) << l.name;
            EXPECT_EQ(label->text(), l.text);
            EXPECT_EQ(label->pos(), l.at) << l.name;
        }
        // A click on a label closes the box like a click anywhere else.
        QTest::mouseClick(w.get<QLabel>("Tit1"), Qt::LeftButton);
    });
    // The text argument plays no part in anything checked here.
    kvq::shell::ABOUTPROG(ctx, "ignored");
    driver.finish();
}

TEST(WinSpl, RunsTheCardAndEndsWithIt) {
    kvq::Context ctx;
    auto boxes = std::make_unique<kvq::test::ScriptedDialogs>();
    auto* recorded = boxes.get();
    ctx.dialogs = std::move(boxes);
    int calls = 0;
    // The card callback runs while WinSpl is up, so the splash window can be found among the
    // top-level widgets by its object name.
    kvq::shell::runPortable(ctx, [&](kvq::Context&, kvq::CardMode mode) {
        ++calls;
        EXPECT_EQ(mode, kvq::CardMode::Portable);
        QWidget* spl = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == "WinSpl") {
                spl = w;
            }
        }
        ASSERT_NE(spl, nullptr);
        // The splash window is 1 by 1 pixel and frameless, and carries the program's name as its
        // title.
        EXPECT_EQ_SOON(spl->size(), QSize(1, 1));
        EXPECT_EQ(spl->windowTitle(), "Kestrova-VQ");
        EXPECT_TRUE(spl->windowFlags() & Qt::FramelessWindowHint);
    });
    // runPortable calls the card exactly once and shows no box of its own.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(recorded->boxes.empty());
}

TEST(Toolkit, EnterRuleIconAndResourcesInPlace) {
    // applyToolkitSettings must run first because it sets the application icon and the Return key
    // behaviour checked below.
    kvq::shell::applyToolkitSettings(*qApp);
    EXPECT_FALSE(QApplication::windowIcon().isNull());
    QWidget w;
    auto* layout = new QVBoxLayout(&w);
    auto* first = new QLineEdit(&w);
    auto* second = new QLineEdit(&w);
    layout->addWidget(first);
    layout->addWidget(second);
    ASSERT_TRUE(kvq::test::activate(w));
    first->setFocus();
    ASSERT_SOON(first->hasFocus());
    // Return in a line edit moves focus on to the next field.
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ_SOON(QApplication::focusWidget(), second);
}

TEST(Toolkit, OwnDialogsAndCalendarSpeakRussian) {
    kvq::shell::applyToolkitSettings(*qApp);
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), QStringLiteral("Отмена"));
    // The file dialog's text is translated too, so a Qt translation catalogue is installed beyond
    // the button box captions.
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "Look in:"), QStringLiteral("Look in:"));
    QCalendarWidget calendar;
    EXPECT_EQ(calendar.locale().language(), QLocale::Russian);
    EXPECT_EQ(calendar.locale().standaloneMonthName(1), QStringLiteral("январь"));
}
