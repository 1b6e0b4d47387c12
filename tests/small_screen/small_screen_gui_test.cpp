// Windows wider or taller than a small screen's available area (1024×768) stay with their
// left and top edges on it: "Добавить", the first column and the caption can be reached. Run
// under an X server of that size only (tests/CMakeLists.txt).
#include <gtest/gtest.h>

#include <QAction>
#include <QGuiApplication>
#include <QScreen>
#include <QTableView>
#include <QToolButton>

#include "app/Actions.h"
#include "register/gui/MainWin.h"
#include "support/GuiDriver.h"
#include "support/Workstation.h"
#include "ui/gui/WindowFrame.h"

namespace kvq {
namespace {

// The cases pin down centring in the available area, with an edge kept on the area's own left or
// top when the window is larger, e.g. 1600 minus 1200 over 2 gives x 200; with a panel, y is 30
// plus (738 minus 680) over 2, giving 59.
TEST(SmallScreen, WindowPositionsAgainstScreenSizes) {
    struct Case {
        const char* what;
        QRect area;
        QSize window;
        QPoint want;
    };
    const Case cases[] = {
        {"fits: centred", QRect(0, 0, 1600, 1200), QSize(1200, 680), QPoint(200, 260)},
        {"wider than the screen", QRect(0, 0, 1024, 768), QSize(1200, 680), QPoint(0, 44)},
        {"wider and taller", QRect(0, 0, 1024, 600), QSize(1200, 680), QPoint(0, 0)},
        {"taller only", QRect(0, 0, 1600, 600), QSize(400, 680), QPoint(600, 0)},
        {"as wide as the screen", QRect(0, 0, 1024, 768), QSize(1024, 300), QPoint(0, 234)},
        {"a panel on the left and on top", QRect(48, 30, 976, 738), QSize(1200, 680),
         QPoint(48, 59)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ui::centredPosition(c.area, c.window), c.want);
    }
}

TEST(SmallScreen, DeviceAndServiceWindowsStartOnTheScreen) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_TRUE(screen);
    const QRect area = screen->availableGeometry();
    // A screen 1200 or more wide holds the 1200-wide windows whole, so nothing about clamping
    // would be shown.
    if (area.width() >= 1200) {
        GTEST_SKIP() << "needs a screen narrower than the windows (1024x768)";
    }
    test::Workstation ws;
    ws.open();
    ws.close();
    reg::MainWin main(ws.ctx, makeMainActions());
    main.show();
    ASSERT_TRUE(main.ENTERAPP(""));
    const std::pair<const char*, const char*> windows[] = {{"Men41", "WinDev"},
                                                           {"Men43", "WinSrvc"}};
    for (const auto& [item, name] : windows) {
        SCOPED_TRACE(name);
        test::GuiDriver driver(15000);
        QRect frame;
        // Left at (-1, -1) if the widget is not found, so the containment checks below fail rather
        // than pass by default.
        QPoint addButton(-1, -1);
        QPoint firstColumn(-1, -1);
        // The handler is set before the trigger because the window is modal; it records the
        // geometry and closes the window so the trigger can return.
        driver.onModal(QString::fromLatin1(name), [&](test::ModalWindow& w) {
            frame = w.window().frameGeometry();
            if (auto* add = w.window().findChild<QToolButton*>("tBar1")) {
                addButton = add->mapToGlobal(QPoint(0, 0));
            }
            if (auto* grid = w.window().findChild<QTableView*>()) {
                firstColumn = grid->viewport()->mapToGlobal(QPoint(0, 0));
            }
            w.window().close();
        });
        QAction* action = main.findChild<QAction*>(item);
        ASSERT_TRUE(action);
        action->trigger();
        driver.finish();
        // Checking the width first makes sure the window really is wider than the small screen's
        // area.
        EXPECT_EQ(frame.width(), 1200);
        EXPECT_GE(frame.left(), area.left());
        EXPECT_GE(frame.top(), area.top());
        EXPECT_TRUE(area.contains(addButton)) << addButton.x() << "," << addButton.y();
        EXPECT_TRUE(area.contains(firstColumn)) << firstColumn.x() << "," << firstColumn.y();
    }
}

}  // namespace
}  // namespace kvq
