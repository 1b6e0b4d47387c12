/*
 * Runs the portable mode. A one-pixel frameless window keeps the event loop alive while the card
 * runs from a zero-delay timer, which fires once the loop has started. Every table is closed after
 * the loop ends.
 */
#include "shell/gui/WinSpl.h"

#include <QApplication>
#include <QIcon>

#include <QPointer>
#include <QTimer>

#include "shell/gui/Toolkit.h"
#include "ui/gui/QtText.h"

namespace kvq::shell {

WinSpl::WinSpl(Context& ctx) {
    shell::loadResources();
    setObjectName(QStringLiteral("WinSpl"));
    setWindowTitle(ui::qs(ctx.CNAMEAPP));
    setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    // No caption bar, no system menu, not resizable, at 0,0 and one pixel in size.
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setGeometry(0, 0, 1, 1);
    setFixedSize(1, 1);
}

int runPortable(Context& ctx, const std::function<void(Context&, CardMode)>& card) {
    WinSpl window(ctx);
    window.show();
    // The QPointer becomes null if the window is destroyed while the card runs, so close is only
    // called on a window that still exists.
    QPointer<WinSpl> w(&window);
    QTimer::singleShot(0, &window, [&ctx, &card, w] {
        card(ctx, CardMode::Portable);
        if (w) {
            w->close();
        }
    });
    const int code = QApplication::exec();
    // This runs after the loop has ended, whatever the card did.
    ctx.db.closeAll();
    return code;
}

}  // namespace kvq::shell
