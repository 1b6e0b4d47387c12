// The busy cursor reaches the screen the moment it is set: the long work that follows runs
// without the event loop, so nothing else would send it to the X server.
#include <gtest/gtest.h>

#include <QCursor>
#include <QGuiApplication>
#include <QWidget>

#include <chrono>
#include <thread>

#include "support/GuiWait.h"
#include "ui/gui/BusyCursor.h"

// After the toolkit's headers: Xlib's macros would clash with their names.
#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>

namespace kvq::ui {
namespace {

// What the X server shows under the pointer, asked over a connection of the test's own.
class ServerCursor {
  public:
    ServerCursor() : display_(XOpenDisplay(nullptr)) {}
    ~ServerCursor() {
        if (display_ != nullptr) {
            XCloseDisplay(display_);
        }
    }
    ServerCursor(const ServerCursor&) = delete;
    ServerCursor& operator=(const ServerCursor&) = delete;

    bool usable() const {
        int event = 0, error = 0;
        return display_ != nullptr && XFixesQueryExtension(display_, &event, &error);
    }
    // The cursor's serial: it changes whenever the server shows another cursor.
    unsigned long serial() const {
        XFixesCursorImage* image = XFixesGetCursorImage(display_);
        if (image == nullptr) {
            return 0;
        }
        const unsigned long s = image->cursor_serial;
        XFree(image);
        return s;
    }

  private:
    Display* display_;
};

TEST(BusyCursor, ReachesTheScreenBeforeTheWorkStarts) {
    ServerCursor server;
    if (!server.usable()) {
        GTEST_SKIP() << "no XFIXES on this X server";
    }
    QWidget window;
    window.resize(300, 200);
    window.show();
    ASSERT_TRUE(test::waitUntil([&] { return window.isVisible(); }));
    QCursor::setPos(window.mapToGlobal(QPoint(150, 100)));
    // Let the pointer and the window's own cursor settle.
    for (int i = 0; i < 20; ++i) {
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    const unsigned long before = server.serial();
    {
        BusyCursor busy;
        // The work: no event is processed until it ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_NE(server.serial(), before) << "the busy cursor is not on the screen";
    }
}

}  // namespace
}  // namespace kvq::ui
