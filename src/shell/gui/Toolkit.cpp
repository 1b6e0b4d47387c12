#include "shell/gui/Toolkit.h"

#include <QIcon>

#include "ui/gui/EnterMovesFocus.h"

// Q_INIT_RESOURCE must be used outside any namespace.
static void initShellResources() {
    Q_INIT_RESOURCE(shell);
}

namespace kvq::shell {

void loadResources() {
    initShellResources();
}

void applyToolkitSettings(QApplication& app) {
    loadResources();
    ui::installEnterMovesFocus(app);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/MAIN")));
    app.setStyleSheet(app.styleSheet() + QStringLiteral("QToolTip { max-width: 500px; }"));
}

}  // namespace kvq::shell
